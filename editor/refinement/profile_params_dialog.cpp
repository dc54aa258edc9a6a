/*
 * Shows the profile parameters of phase n in pattern i and stores them when OK is accepted. Which
 * profile slot sits in which cell depends on whether the pattern's Uni is 1 and on the profile
 * number Npr. The fill functions therefore record the width, shape and asymmetry cells they use in
 * a Layout, and OK reads back just those, so that filling and reading cannot drift apart. Factors,
 * cell, second-wavelength and orientation cells have fixed slots and are read directly. OK reads
 * straight into the model and restores the earlier state when a cell cannot be read.
 */
#include "profile_params_dialog.h"

#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_format.h"

namespace profile_params_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;

// The axes grid has this many rows. Axis r uses profile slots 83 + 2r and 84 + 2r, so five axes
// take 85 to 94.
constexpr int Max_Axes = 5;

enum Field : int {
  Factors = 1266, Cell = 1378, Tabs = 1441, Widths = 1381, Shapes = 1380, Second_Flag = 1104, Second_Grid = 1222,
  Asymmetry = 1382, Sl_Dl = 1383, Thermal = 1384, Pref = 1068, Axes_Count = 1511, Steps = 1512, Axes = 1069,
};

// A value cell of a grid filled from a profile slot, read back into it on OK.
struct Slot_Cell {
  // The page is kept because grid calls act on the current dialog, so it must be selected again
  // before the cell is read.
  int page, grid, column, slot;
};

// Builds count pairs of a value column and a refine box. Headings may be fewer than count; the
// remaining value columns are then blank.
std::vector<GridColumn> pairs(int count, const std::vector<const char*>& headings, int width = 10) {
  std::vector<GridColumn> columns;
  for (int k = 0; k < count; ++k) {
    columns.push_back({.kind = FieldReal, .heading = k < static_cast<int>(headings.size()) ? headings[static_cast<std::size_t>(k)] : "",
                       .width = width, .format = "(f12.6)"});
    columns.push_back({.kind = FieldCheckBox});
  }
  return columns;
}

// Grids made here have one row, so a cell is found by its column alone: value k, counted from 0,
// is in column 2k + 1.
DialogField row_grid(int id, int count, std::vector<const char*> headings, int parent = 0, const char* label = "Coefficients") {
  return {.id = id, .kind = FieldGrid, .parent = parent, .height = 1, .columns = pairs(count, headings), .rows = 1,
          .row_labels = {label}};
}

void register_dialog() {
  // Widths is registered with nine pairs and Shapes with four; fill_widths then cuts, relabels or
  // locks what the chosen profile leaves over.
  WDialogRegister({.id = Width_Page, .title = "FWHM / Shape Parameters",
                   .fields = {{.id = 1300, .kind = FieldGroup, .caption = "FWHM Parameters"},
                              row_grid(Widths, 9, {"U", "V", "W", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"}, 1300),
                              {.id = 1301, .kind = FieldGroup, .caption = "Shape Parameters"},
                              row_grid(Shapes, 4, {"Shape", "Shape #1", "Shape #2", "Shape #3"}, 1301),
                              {.id = Second_Flag, .kind = FieldCheckBox, .caption = "Refine FWHM for second wavelength"},
                              row_grid(Second_Grid, 3, {"U2", "V2", "W2"})}});
  WDialogRegister({.id = Asymmetry_Page, .title = "Asymmetry Parameters",
                   .fields = {row_grid(Asymmetry, 4, {"P1", "P2", "P3", "P4"}), row_grid(Sl_Dl, 2, {"S_L", "D_L"}),
                              row_grid(Thermal, 4, {"P5", "P6", "P7", "P8"}, 0, "Coefficents")}});
  WDialogRegister(
      {.id = Orientation_Page, .title = "Preferred Orientation",
       .fields = {row_grid(Pref, 2, {"G1", "G2"}),
                  {.id = Axes_Count, .kind = FieldIntegerSpin, .caption = "N. of Preferred Orientations:", .text = "0",
                   .low = 0, .high = Max_Axes, .width = 5, .background = df::Yellow},
                  {.id = Steps, .kind = FieldIntegerSpin, .caption = "Integration Step:", .beside = true, .text = "0",
                   .low = 0, .high = 10000, .width = 6},
                  {.id = Axes, .kind = FieldGrid, .height = Max_Axes,
                   .columns = {{.kind = FieldReal, .heading = "h", .width = 7, .format = "(f6.2)"},
                               {.kind = FieldReal, .heading = "k", .width = 7, .format = "(f6.2)"},
                               {.kind = FieldReal, .heading = "l", .width = 7, .format = "(f6.2)"},
                               {.kind = FieldReal, .heading = "MD-r", .width = 10, .format = "(f12.6)"},
                               {.kind = FieldCheckBox},
                               {.kind = FieldReal, .heading = "Fraction", .width = 10, .format = "(f12.6)"},
                               {.kind = FieldCheckBox}},
                   .rows = Max_Axes}}});
  // The cell grid has a, b, c in columns 1, 3, 5 and the angles in 7, 9, 11; the choice of number
  // format depends on this order.
  WDialogRegister({.id = Profile_Id, .title = "Profile Parameters",
                   .fields = {{.id = 1302, .kind = FieldGroup, .caption = "Factors"},
                              {.id = Factors, .kind = FieldGrid, .parent = 1302, .height = 1,
                               .columns = {{.kind = FieldReal, .heading = "Scale", .width = 12, .format = "(g12.5)"},
                                           {.kind = FieldCheckBox},
                                           {.kind = FieldReal, .heading = "Overall B-factor", .width = 12, .format = "(g12.5)"},
                                           {.kind = FieldCheckBox}},
                               .rows = 1, .row_labels = {"Coefficients"}},
                              {.id = 1303, .kind = FieldGroup, .caption = "Cell Parameters"},
                              {.id = Cell, .kind = FieldGrid, .parent = 1303, .height = 1,
                               .columns = pairs(6, {"a", "b", "c", "alpha", "beta", "gamma"}), .rows = 1,
                               .row_labels = {"Coefficients"}},
                              {.id = Tabs, .kind = FieldTab, .pages = {Width_Page, Asymmetry_Page, Orientation_Page}},
                              {.id = cg::Refine_All, .kind = FieldPushButton, .caption = "Refine All"},
                              {.id = cg::Fix_All, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Names value columns from the left and leaves further ones as they were, so three headings rename
// only columns 1, 3 and 5.
void label(int grid, std::initializer_list<const char*> headings) {
  int column = -1;
  for (const char* heading : headings) WGridLabelColumn(grid, column += 2, heading);
}

// Both ends are included. A first column above the last locks nothing, which is how a start of 9
// with an end of 8 leaves the whole grid open.
void read_only(int grid, int first, int last) {
  for (int c = first; c <= last; ++c) WGridStateColumn(grid, c, FieldReadOnly);
}

// The preferred-orientation axes: rows 1..n usable, the fraction of the last one read-only.
void axes_rows(int n) {
  for (int r = 1; r <= Max_Axes; ++r)
    for (int c = 1; c <= 7; ++c) {
      // With n = 3, rows 1 and 2 are open in all seven columns, row 3 in columns 1 to 6, and rows
      // 4 and 5 not at all. With n = 0 no cell is usable.
      const bool usable = r <= n && !(r == n && c == 7);
      WGridStateCell(Axes, c, r, usable ? FieldEnabled : FieldReadOnly);
    }
}

struct Layout {
  // Held by reference, so read stores into the model, and the contribution has to outlive the
  // layout.
  Phase_Pattern_Type& kp;
  std::vector<Slot_Cell> widths, asymmetry;  // the cells of pages 143 and 266 filled from slots
  // Does not select the page itself: the caller must have done so. The page is only recorded here,
  // for read.
  void fill(std::vector<Slot_Cell>& cells, int page, int grid, int column, int slot) {
    cg::Put_Refinable(grid, column, 1, kp.Prof_Par(slot), kp.Prof_Code(slot), "(f12.6)");
    cells.push_back({page, grid, column, slot});
  }
  // Goes on after a cell that fails, so one bad cell does not keep the others from being read. It
  // leaves the page of the last cell selected.
  bool read(const std::vector<Slot_Cell>& cells) {
    bool ok = true;
    for (const Slot_Cell& c : cells) {
      WDialogSelect(c.page);
      ok = cg::Get_Refinable(c.grid, c.column, 1, kp.Prof_Par(c.slot), kp.Prof_Code(c.slot)) && ok;
    }
    return ok;
  }
};

void fill_widths(Layout& l, int uni, int npr) {
  WDialogSelect(Width_Page);
  const auto width = [&](int column, int slot) { l.fill(l.widths, Width_Page, Widths, column, slot); };
  const auto shape = [&](int column, int slot) { l.fill(l.widths, Width_Page, Shapes, column, slot); };
  // Uni 1 gives the nine width columns their own headings and slots, and returns before the choice
  // by profile number further down.
  if (uni == 1) {
    label(Widths, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
    label(Shapes, {"Extinc", "Abs1", "Abs2", " "});
    read_only(Shapes, 7, 8);
    WDialogFieldState(Second_Flag, FieldDisabled);
    WDialogFieldState(Second_Grid, FieldDisabled);
    int column = -1;
    // Nine slots for columns 1 to 17, in the order of the headings above: Z1, in column 7, is slot
    // 34.
    for (const int slot : {3, 4, 5, 34, 46, 47, 48, 49, 50}) width(column += 2, slot);
    shape(1, 17);
    // For other profile numbers these two columns are neither filled nor recorded, so OK does not
    // store them.
    if (npr == 4 || npr >= 8) {
      shape(3, 41);
      shape(5, 42);
    }
    return;
  }
  // Profile 11 keeps all nine pairs, since it fills five more slots after the first four; the
  // others are cut to columns 1 to 8, the pairs U, V, W and IG.
  if (npr == 11) {
    label(Widths, {"Ul", "Vl", "Wl"});
  } else {
    WGridColumns(Widths, 8);
  }
  struct Shape_Layout {
    std::vector<const char*> headings;
    // First locked column; 9 lies past the grid's eight columns and locks none.
    int read_only_from;
    // Slots for columns 1, 3, 5 and 7, in that order.
    std::vector<int> slots;
  };
  // Where a profile lists slots, the lock starts right after their pairs: profile 6 has three
  // slots, so columns 1 to 6 are open and 7 and 8 locked. Profiles 0 to 3 have no shape values and
  // lock the whole grid. An unlisted number keeps the registered headings and fills nothing.
  const auto layout = [](int n) -> Shape_Layout {
    switch (n) {
      case 0: case 1: case 2: case 3: return {{" ", " ", " ", " "}, 1, {}};
      case 4: return {{"Eta_0", "X", "Y", "Shp1"}, 9, {17, 15, 16, 41}};
      case 5: return {{"Eta_0", "X", " ", " "}, 5, {17, 15}};
      case 6: return {{"m_0", "X", "Y", " "}, 7, {17, 15, 16}};
      case 7: return {{"X", "Y", "SZ", " "}, 7, {15, 16, 51}};
      case 8: case 9: case 10: return {{"Shp1", "Shp2", " ", " "}, 5, {41, 42}};
      case 11: return {{"Eta_0l", "X_l", "Eta_0r", "X_r "}, 9, {17, 15, 49, 50}};
      case 12: return {{"Eta_0", "X", " ", " "}, 5, {17, 15}};
      default: return {{}, 9, {}};
    }
  };
  const Shape_Layout s = layout(npr);
  for (std::size_t k = 0; k < s.headings.size(); ++k) WGridLabelColumn(Shapes, 2 * static_cast<int>(k) + 1, s.headings[k]);
  read_only(Shapes, s.read_only_from, 8);
  int column = -1;
  for (const int slot : {3, 4, 5, 34}) width(column += 2, slot);
  if (npr == 11) {
    // Continues at column 9, as the loop before ended at 7: slots 46, 47, 48 go to columns 9, 11,
    // 13, and slots 41, 42 to columns 15 and 17.
    for (const int slot : {46, 47, 48, 41, 42}) width(column += 2, slot);
  }
  // The shape grid is a different grid, so the count starts again at column 1.
  column = -1;
  for (const int slot : s.slots) shape(column += 2, slot);
}

void fill_asymmetry(Layout& l, int uni, int npr) {
  // Selected first because the title set below is that of the current dialog, here the page and
  // not the main dialog.
  WDialogSelect(Asymmetry_Page);
  // Off unless Uni is 1 and the profile number is 10, the one case that enables and fills this
  // grid.
  WDialogFieldState(Thermal, FieldDisabled);
  if (uni == 1) {
    WDialogSetTitle("Exponential Decay Parameters");
    label(Asymmetry, {"Alph0", "Beta0", "Alph1", npr == 13 ? "kappa" : "Beta1"});
    if (npr == 10) {
      WDialogFieldState(Thermal, FieldEnabled);
      label(Thermal, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
    }
  } else {
    label(Asymmetry, {"Asym1", "Asym2", "Asym3", "Asym4"});
  }
  int column = -1;
  // The slots are the same whatever Uni is; only the headings differ.
  for (const int slot : {14, 35, 36, 37}) l.fill(l.asymmetry, Asymmetry_Page, Asymmetry, column += 2, slot);
  if (uni == 1 && npr == 10) {
    column = -1;
    for (int slot = 60; slot <= 63; ++slot) l.fill(l.asymmetry, Asymmetry_Page, Thermal, column += 2, slot);
  }
  // Slots 41 and 42 serve several other profiles as shape or width values; for 7 and 12 this page
  // shows them as S_L and D_L.
  if (npr == 7 || npr == 12) {
    l.fill(l.asymmetry, Asymmetry_Page, Sl_Dl, 1, 41);
    l.fill(l.asymmetry, Asymmetry_Page, Sl_Dl, 3, 42);
  } else {
    WDialogFieldState(Sl_Dl, FieldDisabled);
  }
}

void fill_orientation(Phase_Pattern_Type& kp, int nor) {
  WDialogSelect(Orientation_Page);
  WDialogSetRange(Axes_Count, 0, Max_Axes);
  // From Nor 2 up several axes can be given; below that the count is fixed at 1 and only h, k, l
  // of row 1 can be edited.
  if (nor >= 2) {
    // Clamped because the grid has five rows; the stored count itself does not change until OK.
    const int n = std::clamp(kp.naxes, 0, Max_Axes);
    WDialogPutInteger(Axes_Count, n);
    if (nor == 2)
      WDialogFieldState(Steps, FieldDisabled);
    else
      WDialogPutInteger(Steps, kp.N_Int_steps);
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= 3; ++c) dialog_fields::Show_Cell_Real(Axes, c, r, kp.PO_Axis(c, r), "(f6.2)");
      // Axis 1 uses slots 85 and 86, axis 2 slots 87 and 88, the first of each two for MD-r and
      // the second for the fraction.
      cg::Put_Refinable(Axes, 4, r, kp.Prof_Par(83 + 2 * r), kp.Prof_Code(83 + 2 * r), "(f12.6)");
      cg::Put_Refinable(Axes, 6, r, kp.Prof_Par(84 + 2 * r), kp.Prof_Code(84 + 2 * r), "(f12.6)");
    }
    axes_rows(n);
  } else {
    WDialogPutInteger(Axes_Count, 1);
    WDialogFieldState(Axes_Count, FieldDisabled);
    WDialogFieldState(Steps, FieldDisabled);
    for (int c = 1; c <= 3; ++c) dialog_fields::Show_Cell_Real(Axes, c, 1, kp.PO_Axis(c, 1), "(f6.2)");
    axes_rows(1);
    // Must follow axes_rows(1), which opens columns 1 to 6 of the row; this locks 4 to 7 and
    // leaves h, k, l.
    for (int c = 4; c <= 7; ++c) WGridStateCell(Axes, c, 1, FieldReadOnly);
  }
  cg::Put_Refinable(Pref, 1, 1, kp.Prof_Par(12), kp.Prof_Code(12), "(f12.6)");
  cg::Put_Refinable(Pref, 3, 1, kp.Prof_Par(13), kp.Prof_Code(13), "(f12.6)");
}

// Reads the page with the same choice by Nor as fill_orientation. A false result means that some
// cell could not be read while others are already written into kp, so the caller has to restore
// it.
bool store_orientation(Phase_Pattern_Type& kp, int nor) {
  WDialogSelect(Orientation_Page);
  bool ok = true;
  if (nor >= 2) {
    // The count is stored first because the loop below runs up to it; rows past it are not read.
    kp.naxes = std::clamp(df::Integer_Value(Axes_Count), 0, Max_Axes);
    // The step field is disabled for Nor 2, and N_Int_steps keeps its value then.
    if (nor == 3) kp.N_Int_steps = df::Integer_Value(Steps);
    for (int r = 1; r <= kp.naxes; ++r) {
      for (int c = 1; c <= 3; ++c) ok = df::Get_Cell_Real(Axes, c, r, kp.PO_Axis(c, r)) && ok;
      ok = cg::Get_Refinable(Axes, 4, r, kp.Prof_Par(83 + 2 * r), kp.Prof_Code(83 + 2 * r)) && ok;
      ok = cg::Get_Refinable(Axes, 6, r, kp.Prof_Par(84 + 2 * r), kp.Prof_Code(84 + 2 * r)) && ok;
    }
  } else {
    for (int c = 1; c <= 3; ++c) ok = df::Get_Cell_Real(Axes, c, 1, kp.PO_Axis(c, 1)) && ok;
  }
  // The reads stand left of the && and so run after an earlier failure too.
  ok = cg::Get_Refinable(Pref, 1, 1, kp.Prof_Par(12), kp.Prof_Code(12)) && ok;
  return cg::Get_Refinable(Pref, 3, 1, kp.Prof_Par(13), kp.Prof_Code(13)) && ok;
}

}  // namespace

// Fills the main dialog, then the width, asymmetry and orientation pages, and hands control to the
// handler until OK is accepted or Cancel is pressed.
void Profile_Parameters_Dialog(int& n, int& i) {
  register_dialog();
  WDialogLoad(Profile_Id);
  WDialogSetTitle(runtime_format::format_line("(a,a,i2,a,a)", "Profile Parameters: ", "Phase ", n, "  ", " ") +
                  df::Pattern_Text(i));
  Phase_Pattern_Type& kp = Phase_Patterns(n, i);
  Pattern_Type& pat = Patterns(i);
  // Both are fixed for the life of the dialog, so the cells recorded while filling still fit at
  // OK.
  const int uni = pat.Uni == 1 ? 1 : 0, npr = kp.Npr;
  cg::Put_Refinable(Factors, 1, 1, kp.Prof_Par(1), kp.Prof_Code(1), "(g12.5)");
  cg::Put_Refinable(Factors, 3, 1, kp.Prof_Par(2), kp.Prof_Code(2), "(g12.5)");
  // Cell values have their own array, while their codes sit in profile code slots 6 to 11. Lengths
  // are shown with six decimals, angles with three.
  for (int c = 1; c <= 6; ++c) cg::Put_Refinable(Cell, 2 * c - 1, 1, kp.Cell_Par(c), kp.Prof_Code(5 + c), c <= 3 ? "(f11.6)" : "(f11.3)");
  Layout layout{kp, {}, {}};
  fill_widths(layout, uni, npr);
  WDialogSelect(Width_Page);
  if (pat.Ratio_Neg != 1) WDialogFieldState(Second_Grid, FieldDisabled);
  if (pat.Ratio_Neg == 1) {
    WDialogPutCheckBox(Second_Flag, 1);
    int column = -1;
    // These cells are not recorded in the layout, since ticking the box can bring them into use
    // after filling; OK reads them separately when it is ticked.
    for (const int slot : {43, 44, 45}) cg::Put_Refinable(Second_Grid, column += 2, 1, kp.Prof_Par(slot), kp.Prof_Code(slot), "(f12.6)");
  }
  fill_asymmetry(layout, uni, npr);
  fill_orientation(kp, pat.Nor);
  WDialogSelect(Profile_Id);
  // Lives until the function returns, so it covers the whole run of the dialog; the grid and flag
  // cases below depend on this message.
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Profile_Id, uni == 1 ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged && e.value1 == e.value2) {
      switch (e.value1) {
        case Factors: cg::On_Grid_Refine_Check(2, "(g12.5)"); break;
        // From column 7 on the grid holds angles, which keep their three decimals.
        case Cell: cg::On_Grid_Refine_Check(2, e.value5 >= 7 ? "(f11.3)" : "(f11.6)"); break;
        case Widths: case Shapes: case Second_Grid: cg::On_Grid_Refine_Check(2, "(f10.3)"); break;
        case Asymmetry: case Sl_Dl: case Thermal: case Pref: cg::On_Grid_Refine_Check(2, "(f12.6)"); break;
        case Axes:
          // An axis has two refine boxes, in columns 5 and 7, and each is handled by its own call.
          cg::On_Grid_Refine_Check(5, "(f12.6)");
          cg::On_Grid_Refine_Check(7, "(f12.6)");
          break;
        case Second_Flag:
          WDialogSelect(Width_Page);
          WDialogFieldState(Second_Grid, df::Check_State(Second_Flag) ? FieldEnabled : FieldDisabled);
          break;
        case Axes_Count:
          WDialogSelect(Orientation_Page);
          // Opens or locks rows as soon as the count changes; the model's count waits for OK.
          axes_rows(df::Integer_Value(Axes_Count));
          break;
        default: break;
      }
      // Some cases select a page, so the main dialog is made current again.
      WDialogSelect(Profile_Id);
    } else if (df::Pressed(type, Profile_Id, cg::Refine_All) || df::Pressed(type, Profile_Id, cg::Fix_All)) {
      const char* state = e.value1 == cg::Refine_All ? "refin" : "fixed";
      cg::Set_All(Factors, {1, 3}, 1, state, "(g12.5)");
      cg::Set_All(Cell, 1, 11, 2, 1, state, "(f11.6)");
      // Besides factors and cell, only grids of the page in front are changed; on the orientation
      // page that is G1 and G2, not the axes.
      int page = 0;
      WDialogGetTab(Tabs, page);
      WDialogSelect(page);
      const std::vector<int> grids = page == Width_Page      ? std::vector<int>{Widths, Shapes, Second_Grid}
                                     : page == Asymmetry_Page ? std::vector<int>{Asymmetry, Sl_Dl, Thermal}
                                                              : std::vector<int>{Pref};
      // 17 is the last value column of a grid with nine pairs; the shorter grids are given the
      // same bounds.
      for (const int grid : grids) cg::Set_All(grid, 1, 17, 2, 1, state, "(f10.3)");
      WDialogSelect(Profile_Id);
    } else if (df::Pressed(type, Profile_Id, 1)) {
      // Read into the job, which a refused OK gives back as it was.
      const Phase_Pattern_Type contribution = kp;
      // The flag lives in the pattern, outside the copied contribution, so it is kept separately.
      const int ratio_neg = pat.Ratio_Neg;
      // Puts back all that OK may have written and returns false for the handler to pass on. The
      // grids are not rewritten, so the user's entries stay.
      const auto refuse = [&](const char* message) {
        latx_gui_messages::Error_Message(message);
        kp = contribution;
        pat.Ratio_Neg = ratio_neg;
        WDialogSelect(Profile_Id);
        return false;
      };
      WDialogSelect(Profile_Id);
      bool ok = cg::Get_Refinable(Factors, 1, 1, kp.Prof_Par(1), kp.Prof_Code(1));
      ok = cg::Get_Refinable(Factors, 3, 1, kp.Prof_Par(2), kp.Prof_Code(2)) && ok;
      // Each group is checked before the next is read, so the message tells which group failed
      // first.
      if (!ok) return refuse("Undefine Scale or Overall Displacement parameters");
      for (int c = 1; c <= 6; ++c) ok = cg::Get_Refinable(Cell, 2 * c - 1, 1, kp.Cell_Par(c), kp.Prof_Code(5 + c)) && ok;
      if (!ok) return refuse("Undefine Cell parameters");
      ok = layout.read(layout.widths);
      WDialogSelect(Width_Page);
      // Stored before the second-wavelength cells are read, because it decides whether they are;
      // with the box clear, slots 43 to 45 keep their values.
      pat.Ratio_Neg = df::Check_State(Second_Flag);
      if (pat.Ratio_Neg == 1) {
        int column = -1;
        for (const int slot : {43, 44, 45}) ok = cg::Get_Refinable(Second_Grid, column += 2, 1, kp.Prof_Par(slot), kp.Prof_Code(slot)) && ok;
      }
      if (!ok) return refuse("Some fields are undefined (1)");
      if (!layout.read(layout.asymmetry)) return refuse("Some fields are undefined (2)");
      // Last because it is the final group; its failure also undoes the factors, cell, widths and
      // asymmetry read before it.
      if (!store_orientation(kp, pat.Nor)) return refuse("Some fields are undefined (3)");
      return true;
    }
    return df::Pressed(type, Profile_Id, 2);
  });
}

}  // namespace profile_params_dialog
