/*
 * Runs the dialog that views, edits and writes instrumental resolution files. Both directions pass
 * through the shared Irf_Record: saving resets it, reads the page of the resolution type into it
 * and turns it into lines of text; loading resets it, parses the file into it and fills that same
 * page. Types -1 and 1 to 3 use the constant-wavelength page, 4 the table, 5 and 6 the
 * time-of-flight page, and 0 has none. Field calls act on the selected dialog, so a page is
 * selected before its controls are touched and the main dialog is selected again afterwards.
 */
#include "irf_tool.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace irf_tool {

namespace {

using namespace gui;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace fmt = runtime_format;
using latx_gui_messages::Error_Message;

constexpr int Name_Field = 1460, Browse = 1105, Save = 1458, Load = 1459, Title_Field = 1463, Type_Spin = 1488,
              Exit = 1486, Tabs = 1131;
// Check boxes and value controls of the constant-wavelength page (the JOBT pair is on both pages).
constexpr int Jobt_Box = 1501, Job_List = 1465;
constexpr int Prof_Box = 1467, Prof_List = 1470, Shape_Grid = 1461, Wave_Box = 1466, Wave_Grid = 1469;
constexpr int Geom_Box = 1496, Geom_List = 1499, Geom_Field = 1500, Cthm_Box = 1494, Cthm_Field = 1497;
constexpr int Rkk_Box = 1495, Rkk_Field = 1498, Thrg_Box = 1502, Thrg_Grid = 1503, Asym_Box = 1468, Asym_Grid = 1471;
constexpr int Uvw_Box = 1484, Uvw_Grid = 1485;
// The time-of-flight page.
constexpr int Tofrg_Box = 1504, Tofrg_Grid = 1505, Twoth_Box = 1475, Twoth_Field = 1481, D2tof_Box = 1472,
              D2tof_Grid = 1480, Sigma_Box = 1476, Sigma_Grid = 1482, Gamma_Box = 1477, Gamma_Grid = 1483,
              D2tot_Box = 1474, D2tot_Grid = 1462, Alfbe_Box = 1478, Alfbe_Grid = 1464, Alfbt_Box = 1479,
              Alfbt_Grid = 1473;
// The table page.
constexpr int Points_Spin = 1493, Table_Grid = 1489, Table_Rows = 30;

const std::vector<std::string> Profile_Items = {"Cauchy (Lorentzian)",
                                                "Gaussian",
                                                "Modified 1 Lorentzian",
                                                "Modified 2 Lorentzian",
                                                "Numerical profile",
                                                "Pearson VII",
                                                "Pseudo-Voigt",
                                                "Pseudo-Voigt * Axial divergence asymmetry",
                                                "Split pseudo-Voigt",
                                                "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                                                "Tripled pseudo-Voigt",
                                                "T.O.F. pseudo-Voigt * Exponential function",
                                                "T.O.F. pseudo-Voigt * D-Spacing"};
// The file's code for each entry of Profile_Items, in the same order, so the two lists must change
// together. Menu positions count from 1: item 8 is Profile_Codes[7], code 12, and on loading code
// 12 is looked up to give item 8 again.
constexpr std::array<int, 13> Profile_Codes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// The three shape values are neither read from the grid nor shown for this profile, and the grid
// is disabled.
constexpr int Shapeless_Profile = 7;  // its item is 10
const std::vector<std::string> Job_Items = {"X-Ray", "X-Ray - Pattern calculation", "Neutron",
                                            "Neutron - Pattern Calculation", "T.O.F.", "T.O.F. - Pattern Calculation"};
// The file's word for each entry of Job_Items: job j, from 1 to 6, is Job_Words[j - 1]. The
// time-of-flight jobs must stay at 5 and 6, because read_jobt tells them by job >= 5.
const std::array<const char*, 6> Job_Words = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
const std::vector<std::string> Geometry_Items = {"Bragg-Bretano (BB)",
                                                 "Debye-Scherrer (DS)",
                                                 "Synchroton (BB, DS)",
                                                 "Flat plate PSD Geometry",
                                                 "Transmission bisecting Geometry",
                                                 "Transmission fixed Geometry"};
// No word here may be longer than four characters: first_word cuts the file's word to four before
// the comparison, so a longer entry could not match. A file that says DEBYE is cut to DEBY and
// gives geometry 2.
const std::array<const char*, 6> Geometry_Words = {"BRAG", "DEBY", "SYNC", "PSD", "TRMB", "TRMF"};

// Type 0 satisfies neither this test nor the next and is not the table's 4, which is how
// switch_pages finds that it has no page.
bool constant_wavelength(int type) { return type == -1 || (type >= 1 && type <= 3); }
bool time_of_flight(int type) { return type == 5 || type == 6; }
// Geometries 3, 4 and 6 carry a parameter.
bool geometry_with_parameter(int g) { return g == 3 || g == 4 || g == 6; }

// The box of each keyword of a page and the value controls it enables.
struct Keyword_Box {
  // The page is part of the key because the JOBT box and its list have the same numbers on two
  // pages.
  int page, box;
  std::vector<int> values;
};
// This list drives both the disabling of the value controls when the dialog opens and their
// following of the box in page_changed. A new keyword needs its line here, or its values would
// stay enabled whatever the state of its box.
const std::vector<Keyword_Box> Boxes = {
    {Cw_Page, Jobt_Box, {Job_List}},      {Cw_Page, Prof_Box, {Prof_List, Shape_Grid}},
    {Cw_Page, Wave_Box, {Wave_Grid}},     {Cw_Page, Geom_Box, {Geom_List, Geom_Field}},
    {Cw_Page, Cthm_Box, {Cthm_Field}},    {Cw_Page, Rkk_Box, {Rkk_Field}},
    {Cw_Page, Thrg_Box, {Thrg_Grid}},     {Cw_Page, Asym_Box, {Asym_Grid}},
    {Cw_Page, Uvw_Box, {Uvw_Grid}},       {Tof_Page, Jobt_Box, {Job_List}},
    {Tof_Page, Tofrg_Box, {Tofrg_Grid}},  {Tof_Page, Twoth_Box, {Twoth_Field}},
    {Tof_Page, D2tof_Box, {D2tof_Grid}},  {Tof_Page, Sigma_Box, {Sigma_Grid}},
    {Tof_Page, Gamma_Box, {Gamma_Grid}},  {Tof_Page, D2tot_Box, {D2tot_Grid}},
    {Tof_Page, Alfbe_Box, {Alfbe_Grid}},  {Tof_Page, Alfbt_Box, {Alfbt_Grid}}};

// ---------------------------------------------------------------- the dialogs

GridColumn real_column(const std::string& heading, const char* format) {
  return {.kind = FieldReal, .heading = heading, .width = 11, .format = format};
}
// The visible height, the rows and the maximum are one number, so the user gets a fixed count of
// rows. All the columns share one number format.
DialogField row_grid(int id, std::initializer_list<const char*> headings, const char* format, int rows = 1) {
  DialogField grid{.id = id, .kind = FieldGrid, .beside = true, .height = rows, .rows = rows, .max_rows = rows};
  for (const char* h : headings) grid.columns.push_back(real_column(h, format));
  return grid;
}
DialogField box(int id, const char* caption) { return {.id = id, .kind = FieldCheckBox, .caption = caption}; }
DialogField real_field(int id) { return {.id = id, .kind = FieldReal, .beside = true, .format = "(f10.4)", .width = 11}; }
DialogField combo(int id, const std::vector<std::string>& items, int width) {
  return {.id = id, .kind = FieldCombo, .beside = true, .options = items, .width = width};
}

// Registers the three pages and then the main dialog that holds them as tabs. The reading and
// filling functions address grid cells by position, so the order of the headings here must match
// the order of the elements in the record's arrays.
void register_dialogs() {
  DialogField uvw = row_grid(Uvw_Grid, {"U_ins", "V_ins", "W_ins", "X_ins", "Y_ins", "Z_ins"}, "(f10.5)", 2);
  uvw.row_labels = {"Lambda1", "Lambda2"};
  WDialogRegister({.id = Cw_Page, .title = "X-Ray / Neutron (CW)",
                   .fields = {box(Jobt_Box, "JOBT"), combo(Job_List, Job_Items, 30),
                              box(Prof_Box, "PROF"), combo(Prof_List, Profile_Items, 30),
                              row_grid(Shape_Grid, {"Shape_1", "Shape_2", "Shape_3"}, "(f10.4)"),
                              box(Wave_Box, "WAVE"), row_grid(Wave_Grid, {"Lambda1", "Lambda2", "Ratio"}, "(f10.5)"),
                              box(Geom_Box, "GEOM"), combo(Geom_List, Geometry_Items, 30), real_field(Geom_Field),
                              box(Cthm_Box, "CTHM"), real_field(Cthm_Field), box(Rkk_Box, "RKK"),
                              real_field(Rkk_Field), box(Thrg_Box, "THRG"),
                              row_grid(Thrg_Grid, {"Th_min", "Step", "Th_max"}, "(f10.4)"), box(Asym_Box, "ASYM"),
                              row_grid(Asym_Grid, {"S_L", "D_L"}, "(f10.5)"), box(Uvw_Box, "UVW"), uvw}});
  WDialogRegister({.id = Tof_Page, .title = "T.O.F.",
                   .fields = {box(Jobt_Box, "JOBT"), combo(Job_List, Job_Items, 30), box(Tofrg_Box, "TOFRG"),
                              row_grid(Tofrg_Grid, {"TOF_min", "Step", "TOF_max"}, "(f12.4)"),
                              box(Twoth_Box, "TWOTH"), real_field(Twoth_Field), box(D2tof_Box, "D2TOF"),
                              row_grid(D2tof_Grid, {"Dtt1_i", "Dtt2_i"}, "(f12.5)"), box(Sigma_Box, "SIGMA"),
                              row_grid(Sigma_Grid, {"Sig2_i", "Sig1_i", "Sig0_i"}, "(f12.5)"),
                              box(Gamma_Box, "GAMMA"),
                              row_grid(Gamma_Grid, {"Gamma2_i", "Gamma1_i", "Gamma0_i"}, "(f12.5)"),
                              box(D2tot_Box, "D2TOT"),
                              row_grid(D2tot_Grid, {"Dtt1t_i", "Dtt2t_i", "Xcross_i", "Width"}, "(f12.5)"),
                              box(Alfbe_Box, "ALFBE"),
                              row_grid(Alfbe_Grid, {"Alfa0_i", "Beta0_i", "Alfa1_i", "Beta1_i"}, "(f12.5)"),
                              box(Alfbt_Box, "ALFBT"),
                              row_grid(Alfbt_Grid, {"Alfa0t_i", "Beta0t_i", "Alfa1t_i", "Beta1t_i"}, "(f12.5)")}});
  // Each row holds two points side by side: columns 1 to 4 are the number, angle and two widths of
  // the odd point, columns 5 to 8 those of the even one. The 30 rows therefore have room for 60
  // points, and Max_Points must not go beyond that.
  DialogField table{.id = Table_Grid, .kind = FieldGrid, .height = 8, .rows = Table_Rows, .max_rows = Table_Rows};
  for (int half = 0; half < 2; ++half) {
    table.columns.push_back({.kind = FieldText, .heading = "N", .width = 3, .max_length = 2});
    for (const char* h : {"2Theta", "HG(2Th)", "HL(2Th)"}) table.columns.push_back(real_column(h, "(f10.4)"));
  }
  WDialogRegister({.id = Table_Page, .title = "Gaussian - Lorentzian Table",
                   .fields = {{.id = Points_Spin, .kind = FieldIntegerSpin, .caption = "N. of Points:", .text = "0",
                               .low = 0, .high = Max_Points, .background = df::Yellow},
                              table}});
  // The range of Type_Spin runs from -1 to 6 and so includes 0, which has no page; the event loop
  // answers that value with a message.
  WDialogRegister(
      {.id = Dialog_Id, .title = "Visualize | Create | Modify Instrumental Resolution File",
       .fields = {{.id = 1491, .kind = FieldGroup, .caption = "IRF File"},
                  {.id = Name_Field, .kind = FieldText, .parent = 1491, .max_length = 255, .width = 50},
                  {.id = Browse, .kind = FieldPushButton, .caption = "Browse", .parent = 1491, .beside = true},
                  {.id = Save, .kind = FieldPushButton, .caption = "Save", .parent = 1491, .beside = true},
                  {.id = Load, .kind = FieldPushButton, .caption = "Load", .parent = 1491, .beside = true},
                  {.id = 1492, .kind = FieldGroup, .caption = "General"},
                  {.id = Title_Field, .kind = FieldText, .caption = "TITLE", .parent = 1492,
                   .max_length = 150, .width = 60},
                  {.id = Type_Spin, .kind = FieldIntegerSpin, .caption = "IRESO", .parent = 1492, .text = "0",
                   .low = -1, .high = 6, .background = df::Yellow},
                  {.id = Tabs, .kind = FieldTab, .pages = {Cw_Page, Tof_Page, Table_Page}},
                  {.id = Exit, .kind = FieldPushButton, .caption = "Exit"}}});
}

// ---------------------------------------------------------------- reading the dialog

// A real of a field or a cell of the current dialog; 0 when it holds no number.
float field_value(int field) {
  double v = 0.0;
  return df::Read_Real(field, v) ? static_cast<float>(v) : 0.0f;
}
float cell_value(int grid, int column, int row = 1) {
  double v = 0.0;
  return df::Read_Cell_Real(grid, column, row, v) ? static_cast<float>(v) : 0.0f;
}
template <std::size_t N>
void read_cells(int grid, std::array<float, N>& into, int row = 1) {
  // The size of the array decides how many columns are read, element c coming from grid column c +
  // 1. A cell without a number gives 0, so each element is overwritten.
  for (std::size_t c = 0; c < N; ++c) into[c] = cell_value(grid, static_cast<int>(c) + 1, row);
}
bool ticked(int box) { return df::Check_State(box) != 0; }

// The JOBT box of the page; false, after the message, when its job does not fit the type.
bool read_jobt(bool tof) {
  Irf_Tool_Record& r = Irf_Record;
  r.has_jobt = ticked(Jobt_Box);
  if (!r.has_jobt) return true;
  r.job = std::max(df::Menu_Option(Job_List), 0);
  // Jobs 5 and 6 are the time-of-flight ones, so job >= 5 has to agree with the page. Job 5 on the
  // constant-wavelength page compares true with false and is refused. Job 0, a ticked box with
  // nothing chosen, is let through, and file_lines then writes the comment line without a keyword.
  if (r.job != 0 && (r.job >= 5) != tof) {
    Error_Message("JOBT and IRESO are incompatibles!");
    return false;
  }
  return true;
}

// The assignments inside the conditions are intended: each flag takes the state of its box, and
// the values are read only if it is ticked. For an unticked box they stay as the fresh record of
// Irf_Tool_Save has them. The result is false only when the job does not fit, and then the
// remaining boxes are not read.
bool read_cw_page() {
  Irf_Tool_Record& r = Irf_Record;
  WDialogSelect(Cw_Page);
  if (!read_jobt(false)) return false;
  if ((r.has_prof = ticked(Prof_Box))) {
    const int item = df::Menu_Option(Prof_List);
    // Menu positions start at 1, hence item - 1: item 10 gives Profile_Codes[9], which is 7, the
    // profile whose shapes are skipped next.
    r.profile = item >= 1 ? Profile_Codes[static_cast<std::size_t>(item - 1)] : 0;
    if (r.profile != Shapeless_Profile) read_cells(Shape_Grid, r.shape);
  }
  if ((r.has_wave = ticked(Wave_Box))) read_cells(Wave_Grid, r.wave);
  if ((r.has_geom = ticked(Geom_Box))) {
    r.geometry = std::max(df::Menu_Option(Geom_List), 0);
    if (geometry_with_parameter(r.geometry)) r.geometry_par = field_value(Geom_Field);
  }
  if ((r.has_cthm = ticked(Cthm_Box))) r.cthm = field_value(Cthm_Field);
  if ((r.has_rkk = ticked(Rkk_Box))) r.rkk = field_value(Rkk_Field);
  if ((r.has_asym = ticked(Asym_Box))) read_cells(Asym_Grid, r.asym);
  // THRG shares the member range with TOFRG of the other page. They do not collide, since one save
  // reads only the page of its type.
  if ((r.has_thrg = ticked(Thrg_Box))) read_cells(Thrg_Grid, r.range);
  if ((r.has_uvw = ticked(Uvw_Box))) {
    read_cells(Uvw_Grid, r.uvw[0], 1);
    r.uvw_rows = 1;
    double first = 0.0;
    // The second row counts only if its first cell holds a number, while the first row is taken
    // whenever the box is ticked. uvw_rows, which ends here as 1 or 2, tells file_lines how many
    // rows to write.
    if (df::Read_Cell_Real(Uvw_Grid, 1, 2, first)) {
      read_cells(Uvw_Grid, r.uvw[1], 2);
      r.uvw_rows = 2;
    }
  }
  return true;
}

void read_table_page() {
  Irf_Tool_Record& r = Irf_Record;
  WDialogSelect(Table_Page);
  // The count bounds the indexes into r.table here and in file_lines, so it is brought into range
  // before it is stored.
  r.points = std::clamp(df::Integer_Value(Points_Spin), 0, Max_Points);
  // The odd point p and its successor share row (p + 1) / 2, and the array counts from 0. With 5
  // points p takes 1, 3 and 5, in rows 1, 2 and 3; at p = 5 the test p < r.points fails and the
  // right half of row 3 is not read.
  for (int p = 1; p <= r.points; p += 2) {
    const int row = (p + 1) / 2;
    auto& left = r.table[static_cast<std::size_t>(p - 1)];
    for (int c = 0; c < 3; ++c) left[static_cast<std::size_t>(c)] = cell_value(Table_Grid, c + 2, row);
    if (p < r.points) {
      auto& right = r.table[static_cast<std::size_t>(p)];
      for (int c = 0; c < 3; ++c) right[static_cast<std::size_t>(c)] = cell_value(Table_Grid, c + 6, row);
    }
  }
}

bool read_tof_page(int type) {
  Irf_Tool_Record& r = Irf_Record;
  WDialogSelect(Tof_Page);
  if (!read_jobt(true)) return false;
  if ((r.has_twoth = ticked(Twoth_Box))) r.twoth = field_value(Twoth_Field);
  if ((r.has_tofrg = ticked(Tofrg_Box))) read_cells(Tofrg_Grid, r.range);
  if ((r.has_d2tof = ticked(D2tof_Box))) {
    r.d2tof[0] = cell_value(D2tof_Grid, 1);
    // The second coefficient belongs to type 5 alone; for type 6 file_lines writes a single number
    // after D2TOF.
    if (type == 5) r.d2tof[1] = cell_value(D2tof_Grid, 2);
  }
  if ((r.has_sigma = ticked(Sigma_Box))) read_cells(Sigma_Grid, r.sigma);
  if ((r.has_gamma = ticked(Gamma_Box))) read_cells(Gamma_Grid, r.gamma);
  if ((r.has_d2tot = ticked(D2tot_Box))) read_cells(D2tot_Grid, r.d2tot);
  if ((r.has_alfbe = ticked(Alfbe_Box))) read_cells(Alfbe_Grid, r.alfbe);
  if ((r.has_alfbt = ticked(Alfbt_Box))) read_cells(Alfbt_Grid, r.alfbt);
  return true;
}

// ---------------------------------------------------------------- writing the file

// The lines of the file for the record and the type.
std::vector<std::string> file_lines(int type) {
  const Irf_Tool_Record& r = Irf_Record;
  std::vector<std::string> out;
  const std::string title = lsu::trim(r.title);
  // Irf_Resolution_Type finds the type by looking for lower-case ireso in the first line, so the
  // word has to be there. The title Bank 1 with type 5 becomes Bank 1 ireso    5. The title of a
  // loaded file usually has the word already, and the test keeps it from being added twice.
  out.push_back(title.find("ireso") != std::string::npos ? title : title + " ireso " + fmt::format_line("(I4)", type));
  // A type without a page gives a file of the title line alone. From here on type is -1 or 1 to 6,
  // so the last branch below is reached by 5 and 6 only.
  if (type < -1 || type > 6 || type == 0) return out;
  // Writes the comment and the keyword line as a pair, or nothing when the keyword is absent. An
  // empty keyword line stands for a ticked box without a choice: only the comment goes out, and
  // read_file skips it. The text is built before the call even for an absent keyword, so the
  // expressions passed in must be valid in that case too.
  const auto block = [&](bool present, const char* comment, const std::string& keyword_line) {
    if (!present) return;
    out.push_back(comment);
    if (!keyword_line.empty()) out.push_back(keyword_line);
  };
  if (type != 4 && r.has_jobt)
    block(true, "!       JOBT", r.job >= 1 && r.job <= 6 ? std::string("JOBT ") + Job_Words[static_cast<std::size_t>(r.job - 1)] : "");
  if (constant_wavelength(type)) {
    block(r.has_prof, "!      Profile      Shape_1     Shape_2     Shape_3",
          fmt::format_line("(A,I6,A,3F12.4)", "PROF ", r.profile, "   ", r.shape[0], r.shape[1], r.shape[2]));
    block(r.has_wave, "!         Lambda_1    Lambda_2    Ratio",
          fmt::format_line("(A,3F12.4)", "WAVE ", r.wave[0], r.wave[1], r.wave[2]));
    std::string geometry;
    if (r.geometry >= 1 && r.geometry <= 6) {
      geometry = std::string("GEOM ") + Geometry_Words[static_cast<std::size_t>(r.geometry - 1)];
      // Where the parameter starts depends on the length of the word: after GEOM SYNC and a blank
      // it is column 11, after GEOM PSD and a blank column 10. read_geometry cuts the line at
      // these same columns, so both places must change together.
      if (geometry_with_parameter(r.geometry)) geometry += fmt::format_line("(A,F12.4)", " ", r.geometry_par);
    }
    block(r.has_geom, "!   Geometry Type", geometry);
    block(r.has_thrg, "!         Th_min       Step        Th_max",
          fmt::format_line("(A,3F12.4)", "THRG ", r.range[0], r.range[1], r.range[2]));
    block(r.has_cthm, "!       Cos(TwoThetaMonochromator)^2", fmt::format_line("(A,F12.4)", "CTHM ", r.cthm));
    block(r.has_rkk, "!     Polarization factor", fmt::format_line("(A,F12.4)", "RKK ", r.rkk));
    block(r.has_asym, "!         S_L         S_D", fmt::format_line("(A,2F12.4)", "ASYM ", r.asym[0], r.asym[1]));
    if (r.has_uvw) {
      out.push_back(type == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
                               : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
      for (int row = 0; row < std::min(r.uvw_rows, Max_Rows); ++row) {
        const auto& u = r.uvw[static_cast<std::size_t>(row)];
        // These rows carry no keyword. read_file knows them by their six numbers, so a row must
        // keep exactly that many.
        out.push_back(fmt::format_line("(6F12.5)", u[0], u[1], u[2], u[3], u[4], u[5]));
      }
    }
  } else if (type == 4) {
    out.push_back("!   Points");
    // On reading, the count is recognised as a line with one number and a point as a line with
    // three, so neither may gain or lose a number.
    out.push_back(fmt::format_line("(I4)", r.points));
    out.push_back("!     2-Theta     Gaussian-HW   Lorentzian-HW");
    for (int p = 0; p < r.points; ++p) {
      const auto& t = r.table[static_cast<std::size_t>(p)];
      out.push_back(fmt::format_line("(F15.4,2F15.6)", t[0], t[1], t[2]));
    }
  } else {
    block(r.has_twoth, "!     TwoThetaBank", fmt::format_line("(A,F14.5)", "TWOTH ", r.twoth));
    block(r.has_tofrg, "!         Tof_min       Step        Tof_max",
          fmt::format_line("(A,3F12.4)", "TOFRG ", r.range[0], r.range[1], r.range[2]));
    if (type == 5)
      block(r.has_d2tof, "!      Dtt1_i         Dtt2_i", fmt::format_line("(A,2F14.5)", "D2TOF ", r.d2tof[0], r.d2tof[1]));
    else
      block(r.has_d2tof, "!      Dtt1_i", fmt::format_line("(A,F14.5)", "D2TOF ", r.d2tof[0]));
    block(r.has_sigma, "!      Sig2_i        Sig1_i        Sig0_i",
          fmt::format_line("(A,3F14.5)", "SIGMA ", r.sigma[0], r.sigma[1], r.sigma[2]));
    block(r.has_gamma, "!      Gamma2_i      Gamma1_i      Gamma0_i",
          fmt::format_line("(A,3F14.5)", "GAMMA ", r.gamma[0], r.gamma[1], r.gamma[2]));
    block(r.has_d2tot, "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i",
          fmt::format_line("(A,4F14.5)", "D2TOT ", r.d2tot[0], r.d2tot[1], r.d2tot[2], r.d2tot[3]));
    block(r.has_alfbe, "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i",
          fmt::format_line("(A,4F14.5)", "ALFBE ", r.alfbe[0], r.alfbe[1], r.alfbe[2], r.alfbe[3]));
    block(r.has_alfbt, "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i",
          fmt::format_line("(A,4F14.5)", "ALFBT ", r.alfbt[0], r.alfbt[1], r.alfbt[2], r.alfbt[3]));
  }
  return out;
}

bool write_lines(const std::string& file, const std::vector<std::string>& lines) {
  int unit = 0;
  lsu::get_logunit(unit);
  std::string why;
  // A unit below 1 means that none was obtained; it is tested first so that open is not called
  // with it, and why is then still empty. With status replace, an existing file of this name is
  // overwritten.
  if (unit < 1 || runtime_units::open(unit, file, {.status = "replace", .action = "write"}, &why) != 0) {
    Error_Message("The IRF file " + file + " cannot be written: " + lsu::trim(why));
    return false;
  }
  for (const std::string& line : lines) runtime_units::write_line(unit, line);
  // An error that shows only on closing is reported as well, so a result of true means that the
  // file was also closed without error.
  if (runtime_units::close(unit, "keep", &why) != 0) {
    Error_Message("The IRF file " + file + " cannot be written: " + lsu::trim(why));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- reading the file

std::string from_column(const std::string& line, std::size_t column) {
  // Columns count from 1: column 5 of JOBT XR gives the blank and XR. The length test keeps substr
  // from throwing on a line that ends before the column.
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// The first values.size() numbers of the text; false when fewer are there.
bool read_values(const std::string& text, std::span<float> values, int* first_integer = nullptr) {
  // The twelve places exceed what the callers ask for, at most four values. Surplus numbers are
  // ignored. With too few, the target is left untouched, so a caller can treat the keyword as
  // absent without undoing anything.
  std::array<float, 12> reals{};
  std::array<int, 12> ints{};
  int count = 0;
  lsu::getnum(text, reals, ints, count);
  if (count < static_cast<int>(values.size())) return false;
  std::copy_n(reals.begin(), values.size(), values.begin());
  if (first_integer) *first_integer = ints[0];
  return true;
}

// The first word of the text, cut to four characters and upper-cased; empty when there is none.
std::string first_word(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  // find returns npos for a word that runs to the end of the text; the minimum turns that into the
  // text's length.
  const std::size_t end = std::min(text.find(' ', start), text.size());
  return lsu::u_case(text.substr(start, std::min<std::size_t>(end - start, 4)));
}

void read_geometry(const std::string& line) {
  Irf_Tool_Record& r = Irf_Record;
  const std::string word = first_word(from_column(line, 5));
  if (word.empty()) return;
  // Any word marks the keyword as present, but only one of the six sets the geometry; otherwise it
  // keeps its value from the fresh record. PSD is compared by its beginning alone, so a fourth
  // character after it does no harm.
  r.has_geom = true;
  for (int g = 1; g <= 6; ++g)
    if (g == 4 ? word.rfind("PSD", 0) == 0 : word == Geometry_Words[static_cast<std::size_t>(g - 1)]) r.geometry = g;
  // The result is not needed: without a number on the line the parameter keeps its value from the
  // fresh record.
  if (r.geometry == 3 || r.geometry == 6) read_values(from_column(line, 11), std::span(&r.geometry_par, 1));
  if (r.geometry == 4) read_values(from_column(line, 10), std::span(&r.geometry_par, 1));
}

// The keywords of plain numbers: the column their numbers start at, the
// present flag and the values they fill (D2TOF two for type 5, else one).
struct Value_Keyword {
  const char* key;
  // Counts from 1 and is the first column after the key: RKK ends in column 3, so its numbers are
  // sought from 4, and the five letters of D2TOF put them at 6.
  std::size_t column;
  bool& present;
  std::span<float> values;
};
// The entries point into r through references and spans, so the list must not outlive the record;
// it is built anew for each line that reaches it. The size of a span is also the count of numbers
// the line must have. For D2TOF that is one unless the type is 5, since asking type 6 for two
// would reject the single number file_lines writes.
std::vector<Value_Keyword> value_keywords(Irf_Tool_Record& r, int type) {
  return {{"THRG", 5, r.has_thrg, r.range},
          {"WAVE", 5, r.has_wave, r.wave},
          {"CTHM", 5, r.has_cthm, std::span(&r.cthm, 1)},
          {"RKK", 4, r.has_rkk, std::span(&r.rkk, 1)},
          {"ASYM", 5, r.has_asym, r.asym},
          {"D2TOF", 6, r.has_d2tof, std::span(r.d2tof).first(type == 5 ? 2 : 1)},
          {"TWOTH", 6, r.has_twoth, std::span(&r.twoth, 1)},
          {"TOFRG", 6, r.has_tofrg, r.range},
          {"D2TOT", 6, r.has_d2tot, r.d2tot},
          {"SIGMA", 6, r.has_sigma, r.sigma},
          {"GAMMA", 6, r.has_gamma, r.gamma},
          {"ALFBE", 6, r.has_alfbe, r.alfbe},
          {"ALFBT", 6, r.has_alfbt, r.alfbt}};
}

// A keyword line of the file; false when its first word is no keyword of the tool.
bool read_keyword(const std::string& line, int type) {
  Irf_Tool_Record& r = Irf_Record;
  // The key has to start in column 1. RKK 0.5 is first cut to five characters, RKK 0, and then at
  // the blank to RKK. A line that begins with a blank gives an empty key, matches nothing and goes
  // on to be tried as a row of plain numbers.
  std::string key = lsu::u_case(line.substr(0, std::min<std::size_t>(5, line.size())));
  key = key.substr(0, std::min(key.find(' '), key.size()));
  if (key == "JOBT") {
    const std::string word = first_word(from_column(line, 5));
    if (word.empty()) return true;
    // As with the geometry, an unknown word still marks the keyword as present, while the job
    // number keeps its value from the fresh record.
    r.has_jobt = true;
    for (int j = 1; j <= 6; ++j)
      if (word == Job_Words[static_cast<std::size_t>(j - 1)]) r.job = j;
    return true;
  }
  if (key == "PROF") {
    std::array<float, 4> v{};
    int code = 0;
    // Four numbers are required, the code and the three shapes, which is why file_lines writes the
    // shapes for every profile. The code is taken from the integer reading of the first number.
    if (read_values(from_column(line, 5), v, &code)) {
      r.profile = code;
      r.shape = {v[1], v[2], v[3]};
      r.has_prof = true;
    }
    return true;
  }
  if (key == "GEOM") {
    read_geometry(line);
    return true;
  }
  for (const Value_Keyword& k : value_keywords(r, type))
    if (key == k.key) {
      // A known key ends the search even when its numbers are incomplete. The flag then stays
      // unset, and returning true keeps read_file from taking the rest of the line for table or U,
      // V, W data.
      if (read_values(from_column(line, k.column), k.values)) k.present = true;
      return true;
    }
  return false;
}

// Reads the lines after the title; false when the file cannot be opened or its title read.
bool read_file(const std::string& file, int type) {
  // Reset before the file is opened, so after a failure the record does not still hold the
  // previous file's values.
  Irf_Record = Irf_Tool_Record{};
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 1 || runtime_units::open(unit, file, {.status = "old", .action = "read"}) != 0) {
    Error_Message("The IRF file " + file + " cannot be opened");
    return false;
  }
  std::string line;
  if (runtime_units::read_line(unit, line) != 0) {
    runtime_units::close(unit);
    Error_Message("Error reading IRF File! ");
    return false;
  }
  const auto cut = [](std::string& l) {
    // Lines ending in carriage return and line feed would otherwise keep the return as their last
    // character. Text beyond 150 characters is dropped from the title and from the data lines
    // alike.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    l = l.substr(0, std::min<std::size_t>(150, l.size()));
  };
  cut(line);
  lsu::set_text(Irf_Record.title, line, 150);
  int points_read = 0;
  while (runtime_units::read_line(unit, line) == 0) {
    cut(line);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '!' || line[first] == '#') continue;
    // Keywords are tried first; only what is left over is judged by its count of numbers.
    if (read_keyword(line, type)) continue;
    std::array<float, 12> reals{};
    std::array<int, 12> ints{};
    int count = 0;
    lsu::getnum(line, reals, ints, count);
    Irf_Tool_Record& r = Irf_Record;
    // One number is the count of points, three are a point of the table, six a row of the UVW
    // grid. A line with another count is passed over, as are points beyond Max_Points and rows
    // beyond Max_Rows, which would run past the arrays.
    if (count == 1) {
      r.points = std::clamp(ints[0], 0, Max_Points);
    } else if (count == 3 && points_read < Max_Points) {
      std::copy_n(reals.begin(), 3, r.table[static_cast<std::size_t>(points_read++)].begin());
    } else if (count == 6 && r.uvw_rows < Max_Rows) {
      std::copy_n(reals.begin(), 6, r.uvw[static_cast<std::size_t>(r.uvw_rows++)].begin());
      r.has_uvw = true;
    }
  }
  runtime_units::close(unit);
  return true;
}

// ---------------------------------------------------------------- filling the dialog

void put_cells(int grid, std::span<const float> values, const char* format, int row = 1) {
  for (std::size_t c = 0; c < values.size(); ++c)
    df::Show_Cell_Real(grid, static_cast<int>(c) + 1, row, values[c], format);
}

// A box from its flag, its value controls enabled with it.
bool show_box(int box, bool present, std::initializer_list<int> values) {
  // The flag is handed back so that the callers can set the box and decide in one condition
  // whether to fill its values.
  WDialogPutCheckBox(box, present ? 1 : 0);
  for (const int v : values) WDialogFieldState(v, present ? FieldEnabled : FieldDisabled);
  return present;
}

void fill_jobt() {
  const Irf_Tool_Record& r = Irf_Record;
  // show_box stands first in the condition, so the box and the list get their state even when
  // there is no valid job number to show.
  if (show_box(Jobt_Box, r.has_jobt, {Job_List}) && r.job >= 1 && r.job <= 6) WDialogPutOption(Job_List, r.job);
}

void fill_cw_page() {
  const Irf_Tool_Record& r = Irf_Record;
  WDialogSelect(Cw_Page);
  // Values are put in only for keywords that are present, so without this clearing the numbers of
  // a previously loaded file would remain in the disabled controls.
  for (const int c : {Jobt_Box, Job_List, Prof_Box, Thrg_Box, Wave_Box, Asym_Box, Geom_Box, Cthm_Box, Rkk_Box, Uvw_Box,
                      Prof_List, Geom_List, Geom_Field, Shape_Grid, Thrg_Grid, Wave_Grid, Cthm_Field, Rkk_Field,
                      Asym_Grid, Uvw_Grid})
    WDialogClearField(c);
  fill_jobt();
  if (show_box(Prof_Box, r.has_prof, {Prof_List, Shape_Grid})) {
    // Entry_Of turns the file's code back into the menu position. It gives 0 for a code outside
    // the list, and then no item is chosen.
    if (const int item = df::Entry_Of(Profile_Codes, r.profile); item != 0) WDialogPutOption(Prof_List, item);
    if (r.profile == Shapeless_Profile) {
      // show_box has just enabled the grid together with the list, so this has to come after it.
      WDialogFieldState(Shape_Grid, FieldDisabled);
    } else {
      put_cells(Shape_Grid, r.shape, "(f10.4)");
    }
  }
  if (show_box(Wave_Box, r.has_wave, {Wave_Grid})) put_cells(Wave_Grid, r.wave, "(f10.5)");
  if (show_box(Thrg_Box, r.has_thrg, {Thrg_Grid})) put_cells(Thrg_Grid, r.range, "(f10.4)");
  if (show_box(Geom_Box, r.has_geom, {Geom_List, Geom_Field})) {
    if (r.geometry >= 1) WDialogPutOption(Geom_List, r.geometry);
    df::Show_Real(Geom_Field, r.geometry_par, "(f10.4)");
  }
  if (show_box(Cthm_Box, r.has_cthm, {Cthm_Field})) df::Show_Real(Cthm_Field, r.cthm, "(f10.4)");
  if (show_box(Rkk_Box, r.has_rkk, {Rkk_Field})) df::Show_Real(Rkk_Field, r.rkk, "(f10.4)");
  if (show_box(Asym_Box, r.has_asym, {Asym_Grid})) put_cells(Asym_Grid, r.asym, "(f10.5)");
  if (show_box(Uvw_Box, r.has_uvw, {Uvw_Grid}))
    for (int row = 1; row <= r.uvw_rows; ++row) put_cells(Uvw_Grid, r.uvw[static_cast<std::size_t>(row - 1)], "(f10.5)", row);
}

void fill_tof_page() {
  const Irf_Tool_Record& r = Irf_Record;
  WDialogSelect(Tof_Page);
  for (const int c : {Jobt_Box, Twoth_Box, Tofrg_Box, D2tof_Box, Sigma_Box, Gamma_Box, D2tot_Box, Alfbe_Box,
                      Alfbt_Box, Twoth_Field, Tofrg_Grid, D2tof_Grid, Sigma_Grid, Gamma_Grid, D2tot_Grid, Alfbe_Grid,
                      Alfbt_Grid})
    WDialogClearField(c);
  fill_jobt();
  if (show_box(Twoth_Box, r.has_twoth, {Twoth_Field})) df::Show_Real(Twoth_Field, r.twoth, "(f10.4)");
  if (show_box(Tofrg_Box, r.has_tofrg, {Tofrg_Grid})) put_cells(Tofrg_Grid, r.range, "(f12.4)");
  if (show_box(D2tof_Box, r.has_d2tof, {D2tof_Grid})) put_cells(D2tof_Grid, r.d2tof, "(f12.5)");
  if (show_box(Sigma_Box, r.has_sigma, {Sigma_Grid})) put_cells(Sigma_Grid, r.sigma, "(f12.5)");
  if (show_box(Gamma_Box, r.has_gamma, {Gamma_Grid})) put_cells(Gamma_Grid, r.gamma, "(f12.5)");
  if (show_box(D2tot_Box, r.has_d2tot, {D2tot_Grid})) put_cells(D2tot_Grid, r.d2tot, "(f12.5)");
  if (show_box(Alfbe_Box, r.has_alfbe, {Alfbe_Grid})) put_cells(Alfbe_Grid, r.alfbe, "(f12.5)");
  if (show_box(Alfbt_Box, r.has_alfbt, {Alfbt_Grid})) put_cells(Alfbt_Grid, r.alfbt, "(f12.5)");
}

// The rows of the table grid for n points: ceil(n/2) rows open, the rest blank and read-only.
void table_rows(int n) {
  WDialogSelect(Table_Page);
  // Without points the grid is disabled as a whole and its cells are left as they are.
  if (n < 1) {
    WDialogFieldState(Table_Grid, FieldDisabled);
    return;
  }
  WDialogFieldState(Table_Grid, FieldEnabled);
  const int open = (n + 1) / 2;
  for (int row = 1; row <= Table_Rows; ++row)
    for (int c = 1; c <= 8; ++c) {
      // With n = 5, open is 3: rows 4 to 30 are closed entirely, and in row 3 columns 5 to 8 as
      // well, because there is no sixth point. Closed cells are blanked, so numbers from a larger
      // count disappear, while open cells keep what the user typed.
      const bool closed = row > open || (row == open && n % 2 == 1 && c >= 5);
      if (closed) WGridPutCellString(Table_Grid, c, row, "");
      WGridStateCell(Table_Grid, c, row, closed ? FieldReadOnly : FieldEnabled);
    }
}

void fill_table_page() {
  const Irf_Tool_Record& r = Irf_Record;
  WDialogSelect(Table_Page);
  WDialogPutInteger(Points_Spin, r.points);
  // Must come before the cells are filled: it opens the cells for this count and blanks the
  // others, which may still show an earlier table.
  table_rows(r.points);
  for (int p = 1; p <= r.points; p += 2) {
    const int row = (p + 1) / 2;
    WGridPutCellString(Table_Grid, 1, row, fmt::format_line("(i2)", p));
    for (int c = 0; c < 3; ++c)
      df::Show_Cell_Real(Table_Grid, c + 2, row, r.table[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c)], "(f10.4)");
    if (p < r.points) {
      WGridPutCellString(Table_Grid, 5, row, fmt::format_line("(i2)", p + 1));
      for (int c = 0; c < 3; ++c)
        df::Show_Cell_Real(Table_Grid, c + 6, row, r.table[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)], "(f10.4)");
    }
  }
}

// Brings the page of the type to the front and greys the other two; false for a type of no page.
bool switch_pages(int type) {
  int shown = 0;
  if (constant_wavelength(type)) shown = Cw_Page;
  if (type == 4) shown = Table_Page;
  if (time_of_flight(type)) shown = Tof_Page;
  // Leaving here keeps the tabs as they were, so the page shown before stays usable while the
  // caller deals with the missing type.
  if (shown == 0) return false;
  WDialogSelect(Dialog_Id);
  for (const int page : {Cw_Page, Tof_Page, Table_Page}) WDialogTabState(Tabs, page, page == shown ? FieldEnabled : FieldDisabled);
  WDialogPutTab(Tabs, shown);
  return true;
}

// The name in the name field; empty, after the message, when it is blank.
std::string named_file() {
  WDialogSelect(Dialog_Id);
  std::string name;
  // The name is expected without its extension, since both Save and Load append .irf to it. The
  // main dialog stays selected on return.
  WDialogGetString(Name_Field, name);
  name = lsu::trim(name);
  if (name.empty()) Error_Message("You need introduce the name of the IRF file");
  return name;
}

void browse() {
  std::string name;
  // SelectMustExist is not passed, unlike in the choosers for structure files, because the name
  // may be that of a file still to be saved.
  gui::WSelectFile("Name of Instrumental Resolution File|*.irf|", SelectChangeDir, name, "Template Files for Quarvel");
  // The extension is dropped because Save and Load add it again. When the dialog was cancelled the
  // name field is blanked.
  name = WCommonDialogResult() == 1 ? es::Without_Extension(lsu::trim(name)) : "";
  WDialogSelect(Dialog_Id);
  WDialogPutString(Name_Field, name);
}

void load() {
  const std::string name = named_file();
  if (name.empty()) return;
  // Tested before the type is read, because Irf_Resolution_Type returns 0 both for a file it
  // cannot open and for one that states no type.
  if (!es::File_Exists(name + ".irf")) {
    Error_Message("The IRF file " + name + ".irf cannot be opened");
    return;
  }
  const int type = Irf_Resolution_Type(name + ".irf");
  // With type 0 no tab is switched. Irf_Tool_Load then shows the title and puts 0 into the spin,
  // but fills no page.
  if (type != 0) {
    WDialogSelect(Dialog_Id);
    WDialogPutInteger(Type_Spin, type);
    switch_pages(type);
  }
  Irf_Tool_Load(name, type);
}

// A change of a control of a page.
void page_changed(int page, int control) {
  WDialogSelect(page);
  // Ticking a box enables all its values here, and the conditions after the loop close those that
  // the chosen geometry or profile does not use, so they must follow it. With geometry 2 chosen,
  // ticking GEOM first enables Geom_Field and then disables it. A change of the list itself
  // matches no box and is handled by those conditions alone.
  for (const Keyword_Box& k : Boxes)
    if (k.page == page && k.box == control)
      for (const int v : k.values) WDialogFieldState(v, ticked(control) ? FieldEnabled : FieldDisabled);
  if (page == Cw_Page && (control == Geom_Box || control == Geom_List) && ticked(Geom_Box))
    WDialogFieldState(Geom_Field, geometry_with_parameter(df::Menu_Option(Geom_List)) ? FieldEnabled : FieldDisabled);
  // The comparison is with the menu position, 10, and not with the profile's code, 7.
  if (page == Cw_Page && (control == Prof_Box || control == Prof_List) && ticked(Prof_Box))
    WDialogFieldState(Shape_Grid, df::Menu_Option(Prof_List) == 10 ? FieldDisabled : FieldEnabled);
  if (page == Table_Page && control == Points_Spin) table_rows(df::Integer_Value(Points_Spin));
}

}  // namespace

// A result of 0 covers several cases: the file cannot be opened or its first line read, the line
// lacks lower-case ireso within 150 characters, or what follows does not hold exactly one number.
int Irf_Resolution_Type(const std::string& file_name) {
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 1 || runtime_units::open(unit, file_name, {.status = "old", .action = "read"}) != 0) return 0;
  std::string line;
  const bool read = runtime_units::read_line(unit, line) == 0;
  runtime_units::close(unit);
  if (!read) return 0;
  line = line.substr(0, std::min<std::size_t>(150, line.size()));
  const std::size_t at = line.find("ireso");
  if (at == std::string::npos) return 0;
  // Numbers that stand before the word must not count. In Bank 1 ireso    5 the whole line has two
  // numbers and would be refused, while the part from ireso on leaves just the 5.
  std::string rest = line.substr(at);
  lsu::cutst(rest);
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  lsu::getnum(rest, reals, ints, count);
  return count == 1 ? ints[0] : 0;
}

void Irf_Tool_Save(const std::string& name) {
  // Nothing of an earlier load or save may carry over, since the page readers leave the values of
  // unticked boxes alone.
  Irf_Record = Irf_Tool_Record{};
  WDialogSelect(Dialog_Id);
  std::string title;
  WDialogGetString(Title_Field, title);
  lsu::set_text(Irf_Record.title, title.substr(0, std::min<std::size_t>(150, title.size())), 150);
  const int type = df::Integer_Value(Type_Spin);
  bool fits = true;
  // When the job contradicts the type, fits becomes false, nothing is written and an existing file
  // stays as it was. Type 0 reads no page and so saves the title line alone.
  if (constant_wavelength(type)) fits = read_cw_page();
  if (type == 4) read_table_page();
  if (time_of_flight(type)) fits = read_tof_page(type);
  WDialogSelect(Dialog_Id);
  if (fits) write_lines(lsu::trim(name) + ".irf", file_lines(type));
}

// The type must be known before the file is parsed, as it decides how many numbers D2TOF needs; it
// is taken as given and not compared with the title. The dialog has to be loaded already. If the
// file cannot be read, the dialog keeps its contents although Irf_Record has been reset. The tabs
// are not switched here; load does that beforehand.
void Irf_Tool_Load(const std::string& name, int type) {
  if (!read_file(lsu::trim(name) + ".irf", type)) return;
  WDialogSelect(Dialog_Id);
  WDialogClearField(Title_Field);
  WDialogPutString(Title_Field, Irf_Record.title);
  WDialogPutInteger(Type_Spin, type);
  if (constant_wavelength(type)) fill_cw_page();
  if (type == 4) fill_table_page();
  if (time_of_flight(type)) fill_tof_page();
  WDialogSelect(Dialog_Id);
}

void Irf_Tool_Dialog() {
  register_dialogs();
  WDialogLoad(Dialog_Id);
  // The spin starts at 0, which has no page, so the constant-wavelength page is the one left open
  // until a type is set.
  WDialogTabState(Tabs, Tof_Page, FieldDisabled);
  WDialogTabState(Tabs, Table_Page, FieldDisabled);
  for (const Keyword_Box& k : Boxes) {
    // Selected for each entry, because the JOBT list has to be disabled on both pages under the
    // same number.
    WDialogSelect(k.page);
    for (const int v : k.values) WDialogFieldState(v, FieldDisabled);
  }
  WDialogSelect(Table_Page);
  WDialogFieldState(Table_Grid, FieldDisabled);
  WDialogSelect(Dialog_Id);
  WDialogShow(DialogSemiModeless);
  // Has to be a named object: it then lasts through the whole loop, whereas a temporary would be
  // destroyed at the end of this statement.
  const es::Accepting changes({MsgFieldChanged});
  for (bool running = true; running;) {
    const int type = es::Next_Event();
    const MessageRecord& e = es::Event;
    if (type == MsgPushButton && e.win == Dialog_Id) {
      switch (e.value1) {
        case Browse: browse(); break;
        case Save:
          // named_file has already shown its message when the name is blank, so an empty name is
          // simply passed over.
          if (const std::string name = named_file(); !name.empty()) Irf_Tool_Save(name);
          break;
        case Load: load(); break;
        case Exit: running = false; break;
        default: break;
      }
    } else if (type == MsgCloseRequest && e.win == Dialog_Id) {
      // Like Exit, this only ends the loop, so both ways out reach the unloading below.
      running = false;
    } else if (type == MsgFieldChanged && e.value1 == e.value2) {
      // Reached only when both values of the message name the same control; other field messages
      // are ignored.
      if (e.win == Dialog_Id && e.value1 == Type_Spin) {
        WDialogSelect(Dialog_Id);
        if (!switch_pages(df::Integer_Value(Type_Spin))) Error_Message("Zero value is not permitted");
      } else if (e.win == Cw_Page || e.win == Tof_Page || e.win == Table_Page) {
        page_changed(e.win, e.value1);
      }
    }
    // page_changed leaves a page selected, so the main dialog is made current again before the
    // next event. After the last one this is not needed, as the dialog is about to be unloaded.
    if (running) WDialogSelect(Dialog_Id);
  }
  WDialogUnload(Dialog_Id);
}

}  // namespace irf_tool
