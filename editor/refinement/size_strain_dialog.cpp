/*
 * Edits the anisotropic size and strain model of one phase in one pattern through nested tab
 * pages. Size_Strain_Dialog first refuses models the pages cannot show, then fill loads the
 * numbers, the change handlers relabel and enable pages as menus change, and store writes back on
 * OK. Str, Strain_Model and Size_Model decide which page owns which slots of Prof_Par and
 * Prof_Code. Slots are shared: 18 to 32 serve the strain pages, 33 the mixing coefficient and 51
 * to 59 the size pages, so a slot has meaning only together with the models. The menu tables,
 * label lists and column counts must therefore agree.
 */
#include "size_strain_dialog.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_format.h"

namespace size_strain_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;

// This bounds the rows of the rules grid, the lowest Size_Model for rules (-9) and the slots they
// use, 51 to 59.
constexpr int Max_Size_Rules = 9;

enum Field : int {
  Model = 1413, Tabs = 1208, Strain_Grid = 1385, Mixing_Grid = 1414, Strain_Model_Box = 1310, Strain_Tabs = 1410,
  Axial_Grid = 1247, Additional_Grid = 1398, Laue_Strain = 1392, Quartic_Grid = 1402, Size_Model_Box = 1255,
  Size_Tabs = 1290, Platelet_Grid = 1294, Rules_Grid = 1387, Laue_Size = 1393, Harmonics_Grid = 1391,
  Generalized_Grid = 1394,
};

// The three tables turn a menu entry, counted from 1, into the number kept in the model, at index
// entry - 1. Their order must match the options registered below: entry 4 of the formulation menu,
// the quadratic form, is Str -1 and entry 5 is Str 3.
constexpr std::array<int, 5> Str_Of_Entry = {0, 1, 2, -1, 3};
// Entry 3, "1 1 2/m", is -2, so from entry 4 on the model number is one less than the entry:
// "mmm", entry 4, is model 3.
constexpr std::array<int, 15> Strain_Of_Entry = {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
// 17, 19 and 21 each stand at two entries: "m3" and "m3m" both store 17. The number alone cannot
// tell which of the two was chosen.
constexpr std::array<int, 11> Size_Of_Entry = {22, 15, 16, 17, 17, 18, 19, 19, 20, 21, 21};

// The quartic-form coefficients of a strain model, in slot order from slot 18.
std::vector<const char*> strain_labels(int m) {
  // The length of the list is also the number of slots fill and store move, so a label added or
  // dropped shifts what is read. Model 1 has 15 labels and fills slots 18 to 32, just short of the
  // mixing coefficient in 33. A model without a quartic form gives an empty list.
  switch (m) {
    case 1: return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301",
                    "S_130", "S_103", "S_013", "S_031"};
    case 2: return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"};
    case -2: return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"};
    case 3: return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"};
    case 4: case 5: return {"S_400", "S_004", "S_220", "S_202"};
    case 6: case 7: return {"S_400", "S_004", "S_112", "S_211"};
    case 8: case 9: case 10: case 11: case 12: return {"S_400", "S_004", "S_112"};
    case 13: case 14: return {"S_400", "S_220"};
    default: return {};
  }
}

// The spherical-harmonics coefficients of a size model, in slot order from slot 51.
std::vector<const char*> harmonic_labels(int m) {
  // Here too the length sets how many slots are moved. The longest list, for 15, has 9 labels and
  // reaches slot 59, which matches the 9 pairs registered for the grid.
  switch (m) {
    case 22: return {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"};
    case 15: return {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"};
    case 16: return {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"};
    case 17: return {"K00", "K41", "K61", "K62", "K81"};
    case 18: return {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"};
    case 19: return {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"};
    case 20: return {"Y00", "Y20", "Y40", "Y43+", "Y43-"};
    case 21: return {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"};
    default: return {};
  }
}

// A refinable number takes two columns, the value and its tick box. Pair k has its value in column
// 2k - 1 and its tick in column 2k, and the column arithmetic in the rest of the file relies on
// this.
std::vector<GridColumn> pair_columns(int pairs, const std::string& format) {
  std::vector<GridColumn> columns;
  for (int k = 1; k <= pairs; ++k) {
    columns.push_back({.kind = FieldReal, .heading = "", .width = 10, .format = format});
    columns.push_back({.kind = FieldCheckBox});
  }
  return columns;
}

// With pairs left at 0 the headings decide the width; a given count makes room for columns that
// are labelled later. There may be no more headings than pairs, since heading k is written to
// index 2k of the columns.
DialogField pair_grid(int id, std::initializer_list<const char*> headings, const char* row_label, int pairs = 0,
                      int parent = 0) {
  std::vector<GridColumn> columns = pair_columns(pairs ? pairs : static_cast<int>(headings.size()), "(f14.5)");
  int k = 0;
  for (const char* heading : headings) columns[static_cast<std::size_t>(2 * k++)].heading = heading;
  return {.id = id, .kind = FieldGrid, .parent = parent, .height = 1, .columns = columns, .rows = 1,
          .row_labels = {row_label}};
}

// A vector has no tick columns, so its components sit in columns 1 to 3 and carry no codeword.
DialogField vector_grid(int id, std::initializer_list<const char*> headings) {
  std::vector<GridColumn> columns;
  for (const char* heading : headings) columns.push_back({.kind = FieldReal, .heading = heading, .width = 10, .format = "(f14.5)"});
  return {.id = id, .kind = FieldGrid, .height = 1, .columns = columns, .rows = 1, .row_labels = {"Vector"}};
}

// Registered from the inside out: the sub-pages come before Strain_Page and Size_Page, whose tabs
// name them, and those two before the outer dialog. The grids get their largest width here, and
// the labelling functions narrow them afterwards.
void register_dialog() {
  WDialogRegister({.id = Axial_Page, .title = "Axial Vector", .fields = {vector_grid(Axial_Grid, {"Ax1", "Ax2", "Ax3"})}});
  WDialogRegister({.id = Additional_Page, .title = "Additional Parameters",
                   .fields = {pair_grid(Additional_Grid, {"Str4", "Str5", "Str6", "Str7", "Str8", "Str9", "Str10", "Str11", "Str12"},
                                        "Coefficients", 12)}});
  WDialogRegister({.id = Quartic_Page, .title = "Broadening model (Quartic form)",
                   .fields = {{.id = Laue_Strain, .kind = FieldCombo, .caption = "Laue class:",
                               .options = {"-1", "1 2/m 1", "1 1 2/m", "mmm", "4/m", "4/mmm", "-3R", "-3mR", "-3", "-3m1",
                                           "-31m", "6/m", "6/mmm", "m3", "m3m"},
                               .option = 1},
                              pair_grid(Quartic_Grid, {}, "Coefficients", 15)}});
  WDialogRegister(
      {.id = Strain_Page, .title = "Strain",
       .fields = {{.id = 1300, .kind = FieldGroup, .caption = "Anisotropic strain parameters"},
                  pair_grid(Strain_Grid, {"Str1", "Str2", "Str3"}, "Coefficients", 0, 1300),
                  {.id = 1301, .kind = FieldGroup, .caption = "Lorentzian strain mixing coefficient", .beside = true},
                  pair_grid(Mixing_Grid, {"XI"}, "Coefficient", 0, 1301),
                  {.id = Strain_Model_Box, .kind = FieldCombo, .caption = "Model:",
                   .options = {"None", "Axial Vector", "Additional Strain Parameters", "Broadening Model (Quartic form)"},
                   .option = 1},
                  {.id = Strain_Tabs, .kind = FieldTab, .pages = {Axial_Page, Additional_Page, Quartic_Page}}}});
  WDialogRegister({.id = Platelet_Page, .title = "Platelets Vector", .fields = {vector_grid(Platelet_Grid, {"V1", "V2", "V3"})}});
  // A rule row has seven columns: n1 to n5 as integers in 1 to 5, the size in 6 and its tick in 7.
  // fill, store, set_all and the grid check use these positions.
  std::vector<GridColumn> rules;
  for (const char* n : {"n1", "n2", "n3", "n4", "n5"}) rules.push_back({.kind = FieldInteger, .heading = n, .width = 4});
  rules.push_back({.kind = FieldReal, .heading = "Sz", .width = 11, .format = "(f14.5)"});
  rules.push_back({.kind = FieldCheckBox});
  std::vector<std::string> labels;
  for (int r = 1; r <= Max_Size_Rules; ++r) labels.push_back("#" + std::to_string(r));
  WDialogRegister({.id = Rules_Page, .title = "Broadening rules on reflections",
                   .fields = {{.id = Rules_Grid, .kind = FieldGrid, .height = 4, .columns = rules, .rows = Max_Size_Rules,
                               .row_labels = labels},
                              {.id = 1302, .kind = FieldStatic, .caption = "n1 H + n2 K + n3 L = n4 N + n5"}}});
  WDialogRegister({.id = Harmonics_Page, .title = "Broadening Size (SH)",
                   .fields = {{.id = Laue_Size, .kind = FieldCombo, .caption = "Laue class:",
                               .options = {"-1", "2/m", "-3mH", "m3", "m3m", "mmm", "6/m", "6/mmm", "-3H", "4/m", "4/mmm"},
                               .option = 1},
                              pair_grid(Harmonics_Grid, {}, "Coefficients", 9)}});
  WDialogRegister({.id = Generalized_Page, .title = "Generalized Size Parameters",
                   .fields = {pair_grid(Generalized_Grid, {"Sz1", "Sz2", "Sz3", "Sz4", "Sz5", "Sz6"}, "Coefficients")}});
  WDialogRegister({.id = Size_Page, .title = "Size",
                   .fields = {{.id = Size_Model_Box, .kind = FieldCombo, .caption = "Model:",
                               .options = {"None", "Platelets Vector Size", "Rules for Broadening on reflections",
                                           "Anisotropic Lorentzian size broadening (Spherical Harmonic)"},
                               .option = 1},
                              {.id = Size_Tabs, .kind = FieldTab,
                               .pages = {Platelet_Page, Rules_Page, Harmonics_Page, Generalized_Page}}}});
  WDialogRegister({.id = Size_Strain_Id, .title = "Anisotropic Microestructure Information",
                   .fields = {{.id = Model, .kind = FieldCombo, .caption = "Model:",
                               .options = {"Strain/Size parameters according to selected models", "General Strain formulation",
                                           "General Size formulation",
                                           "General Size and Strain formulation (Quadratic form)",
                                           "General Size and Strain formulation"},
                               .option = 1},
                              {.id = Tabs, .kind = FieldTab, .pages = {Strain_Page, Size_Page}},
                              {.id = cg::Refine_All, .kind = FieldPushButton, .caption = "Refine All"},
                              {.id = cg::Fix_All, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Labels the value columns of a grid of pairs, sets its column count and the read-only tail.
void label_pairs(int grid, const std::vector<const char*>& labels, int columns, int first_read_only) {
  WGridColumns(grid, columns);
  // Every column up to the count is set again, so columns locked for an earlier model open up when
  // the new one needs them. A first_read_only of columns + 1 locks none.
  for (int c = 1; c <= columns; ++c) WGridStateColumn(grid, c, c >= first_read_only ? FieldReadOnly : FieldEnabled);
  for (std::size_t k = 0; k < labels.size(); ++k) WGridLabelColumn(grid, 2 * static_cast<int>(k) + 1, labels[k]);
  // Headings left from a longer list are blanked. With 2 labels in 8 columns, the value columns 5
  // and 7 lose theirs.
  for (int c = 2 * static_cast<int>(labels.size()) + 1; c <= columns; c += 2) WGridLabelColumn(grid, c, " ");
}

void pages_state(int tabs, std::initializer_list<int> pages, int state) {
  for (const int page : pages) WDialogTabState(tabs, page, state);
}

// Ties the grids to the model by reference: get writes straight into Prof_Par and Prof_Code, with
// no copy to fall back on. mixing is set by fill and read by store, so fill must run first.
struct Context {
  Phase_Type& ph;
  Phase_Pattern_Type& kp;
  bool mixing = false;  // the Lorentzian mixing coefficient is offered
  void put(int grid, int column, int row, int slot, const char* format) {
    cg::Put_Refinable(grid, column, row, kp.Prof_Par(slot), kp.Prof_Code(slot), format);
  }
  bool get(int grid, int column, int row, int slot) { return cg::Get_Refinable(grid, column, row, kp.Prof_Par(slot), kp.Prof_Code(slot)); }
  // Slots first..first+count-1 into (or from) the value columns of a one-row grid.
  void put_run(int grid, int first, int count, const char* format) {
    // Slot first + k goes to column 2k + 1: with first 21, slot 23 lands in column 5. The grid
    // must already have at least 2 * count columns.
    for (int k = 0; k < count; ++k) put(grid, 2 * k + 1, 1, first + k, format);
  }
  bool get_run(int grid, int first, int count) {
    bool read = true;
    // Reading stops at the first cell that fails; the slots before it already hold their new
    // values.
    for (int k = 0; k < count && read; ++k) read = get(grid, 2 * k + 1, 1, first + k);
    return read;
  }
};

void additional_columns(int pairs) {
  WDialogSelect(Additional_Page);
  WGridColumns(Additional_Grid, 2 * pairs);
  // Both widths hold slots from 21 on and differ in their headings: 5 pairs run from Str4 to Str8,
  // 12 pairs from Str1 to Str12.
  for (int k = 1; k <= pairs; ++k)
    WGridLabelColumn(Additional_Grid, 2 * k - 1, "Str" + std::to_string(pairs == 12 ? k : k + 3));
}

void fill(Context& c) {
  Phase_Type& ph = c.ph;
  const int str = ph.Str, strain = ph.Strain_Model, size = ph.Size_Model;
  WDialogSelect(Size_Strain_Id);
  if (const int e = df::Entry_Of(Str_Of_Entry, str)) WDialogPutOption(Model, e);
  WDialogSelect(Strain_Page);
  // Slots 18 to 20 are Str1 to Str3 only under these models. Under the quartic form (Str 1 with a
  // strain model) they are its first three coefficients, so the grid shows a fixed 0 instead.
  // store applies the same test before it writes them.
  const bool three = str == 0 || str == 3 || (str == 1 && strain == 0);
  for (int k = 0; k < 3; ++k) {
    if (three)
      c.put(Strain_Grid, 2 * k + 1, 1, 18 + k, "(f10.5)");
    else
      cg::Put_Grid_Refinable(Strain_Grid, 2 * k + 1, 1, 0.0f, "fixed", "(f10.5)");
  }
  // The coefficient is offered when Npr is at least 7 and there is either a strain model or Str 1
  // or 3. Otherwise its grid is disabled and store skips slot 33.
  c.mixing = !((strain == 0 && str != 1 && str != 3) || c.kp.Npr < 7);
  if (c.mixing)
    c.put(Mixing_Grid, 1, 1, 33, "(f14.5)");
  else
    WDialogFieldState(Mixing_Grid, FieldDisabled);
  // All sub-pages start disabled and the branches below open the one the model uses. The order of
  // the tests matters, as Str 1 with strain model 0 must be caught before the general Str 1
  // branch.
  pages_state(Strain_Tabs, {Axial_Page, Additional_Page, Quartic_Page}, FieldDisabled);
  WDialogPutOption(Strain_Model_Box, 1);
  if (str == 0 && strain == 7) {
    WDialogPutOption(Strain_Model_Box, 2);
    WDialogTabState(Strain_Tabs, Axial_Page, FieldEnabled);
    WDialogPutTab(Strain_Tabs, Axial_Page);
    WDialogSelect(Axial_Page);
    for (int k = 1; k <= 3; ++k) dialog_fields::Show_Cell_Real(Axial_Grid, k, 1, ph.Strain_Axis(k), "(f8.4)");
  } else if (str == 0 && strain >= 9) {
    WDialogPutOption(Strain_Model_Box, 3);
    WDialogTabState(Strain_Tabs, Additional_Page, FieldEnabled);
    WDialogPutTab(Strain_Tabs, Additional_Page);
    // The width is set before the values go in. Five values fill slots 21 to 25, and store reads
    // back five for Str 0.
    additional_columns(5);
    c.put_run(Additional_Grid, 21, 5, "(f14.5)");
  } else if (str == 3 || (str == 1 && strain == 0)) {
    WDialogPutOption(Strain_Model_Box, 3);
    WDialogSelect(Additional_Page);
    WDialogSetTitle("General Parameters");
    WDialogSelect(Strain_Page);
    if (str == 1) WDialogTabState(Strain_Tabs, Additional_Page, FieldEnabled);
    WDialogPutTab(Strain_Tabs, Additional_Page);
    // The general parameters take twelve values, slots 21 to 32, and so end just before the mixing
    // coefficient.
    additional_columns(12);
    c.put_run(Additional_Grid, 21, 12, "(f14.5)");
  } else if (str == 1) {
    WDialogPutOption(Strain_Model_Box, 4);
    WDialogTabState(Strain_Tabs, Quartic_Page, FieldEnabled);
    WDialogPutTab(Strain_Tabs, Quartic_Page);
    // Labelling comes first because it sets the column count and the Laue entry for this model;
    // put_run then fills as many pairs as there are labels.
    Label_Strain_Coefficients(strain);
    WDialogSelect(Quartic_Page);
    c.put_run(Quartic_Grid, 18, static_cast<int>(strain_labels(strain).size()), "(f14.5)");
  } else if (str == 0) {
    WDialogPutTab(Strain_Tabs, Axial_Page);
    WDialogSelect(Axial_Page);
    WDialogFieldState(Axial_Grid, FieldDisabled);
  }
  WDialogSelect(Size_Page);
  pages_state(Size_Tabs, {Platelet_Page, Rules_Page, Harmonics_Page, Generalized_Page}, FieldDisabled);
  WDialogPutOption(Size_Model_Box, 1);
  // These three formulations use slots 51 to 56 as general size parameters. They correspond to
  // entries 3, 4 and 5 of the outer menu, which is why the event handler tests for entry 3 or
  // more.
  const bool generalized = str == -1 || str == 2 || str == 3;
  if (generalized) WDialogTabState(Size_Tabs, Generalized_Page, FieldEnabled);
  if (generalized) {
    WDialogPutTab(Size_Tabs, Generalized_Page);
    WDialogSelect(Generalized_Page);
    c.put_run(Generalized_Grid, 51, 6, "(f14.5)");
    WDialogSelect(Size_Page);
  }
  // The negated model is the number of rules: -4 shows four rows with sizes from slots 51 to 54.
  // The range starts at -2 because -1 belongs to the platelets below.
  if (size <= -2 && size >= -Max_Size_Rules) {
    WDialogTabState(Size_Tabs, Rules_Page, FieldEnabled);
    WDialogPutOption(Size_Model_Box, 3);
    WDialogPutTab(Size_Tabs, Rules_Page);
    WDialogSelect(Rules_Page);
    for (int r = 1; r <= -size; ++r) {
      // The coefficients are kept as floats but edited as integers, so they are rounded to the
      // nearest one rather than cut.
      for (int k = 1; k <= 5; ++k) WGridPutCellInteger(Rules_Grid, k, r, static_cast<int>(std::lround(ph.Size_Cond_N(k, r))));
      c.put(Rules_Grid, 6, r, 50 + r, "(f14.5)");
    }
  } else if (size == 1 || size == -1) {
    WDialogTabState(Size_Tabs, Platelet_Page, FieldEnabled);
    WDialogPutOption(Size_Model_Box, 2);
    WDialogPutTab(Size_Tabs, Platelet_Page);
    WDialogSelect(Platelet_Page);
    for (int k = 1; k <= 3; ++k) dialog_fields::Show_Cell_Real(Platelet_Grid, k, 1, ph.Size_Axis(k), "(f14.5)");
  } else if (size >= 15 && size <= 22) {
    WDialogTabState(Size_Tabs, Harmonics_Page, FieldEnabled);
    WDialogPutOption(Size_Model_Box, 4);
    WDialogPutTab(Size_Tabs, Harmonics_Page);
    Label_Size_Harmonics(size);
    WDialogSelect(Harmonics_Page);
    c.put_run(Harmonics_Grid, 51, static_cast<int>(harmonic_labels(size).size()), "(f14.5)");
  } else {
    WDialogPutTab(Size_Tabs, Platelet_Page);
    WDialogSelect(Platelet_Page);
    WDialogFieldState(Platelet_Grid, FieldDisabled);
  }
  WDialogSelect(Size_Strain_Id);
}

// Stores the dialog; false, with its message shown, at the first group that cannot be read.
bool store(Context& c) {
  Phase_Type& ph = c.ph;
  const auto refuse = [](const char* message) {
    latx_gui_messages::Error_Message(message);
    return false;
  };
  WDialogSelect(Size_Strain_Id);
  if (const int e = df::Menu_Option(Model); e >= 1) ph.Str = Str_Of_Entry[static_cast<std::size_t>(e - 1)];
  // Taken after the menu is stored, so the decisions below follow the formulation just chosen and
  // not the one the dialog opened with.
  const int str = ph.Str;
  WDialogSelect(Strain_Page);
  // The three strain values are read into local arrays first. Slots 18 to 20 may belong to the
  // quartic form, and which use applies is known only once Strain_Model is settled further down.
  std::array<float, 3> values{}, codes{};
  for (int k = 0; k < 3; ++k) codes[static_cast<std::size_t>(k)] = c.kp.Prof_Code(18 + k);
  for (int k = 0; k < 3; ++k)
    if (!cg::Get_Refinable(Strain_Grid, 2 * k + 1, 1, values[static_cast<std::size_t>(k)], codes[static_cast<std::size_t>(k)]))
      return refuse("Undefine Values parameters");
  if (c.mixing && !c.get(Mixing_Grid, 1, 1, 33)) return refuse("Lorentzian Strain mixing is undefined");
  switch (df::Menu_Option(Strain_Model_Box)) {
    case 1: ph.Strain_Model = 0; break;
    case 2:
      ph.Strain_Model = 7;
      WDialogSelect(Axial_Page);
      for (int k = 1; k <= 3; ++k)
        if (!df::Get_Cell_Real(Axial_Grid, k, 1, ph.Strain_Axis(k))) return refuse("Axial vector is undefined");
      break;
    case 3:
      // Under Str 0 the additional parameters are strain model 9 with five values. Under the other
      // formulations the model stays 0 and twelve are read, the same split strain_model_changed
      // uses for the width.
      ph.Strain_Model = str == 0 ? 9 : 0;
      WDialogSelect(Additional_Page);
      if (!c.get_run(Additional_Grid, 21, str == 0 ? 5 : 12)) return refuse("Additional Strain Parameters are undefined");
      break;
    case 4: {
      WDialogSelect(Quartic_Page);
      const int e = df::Menu_Option(Laue_Strain);
      // The model is set before the cells are read because its label list gives their number:
      // "mmm" is model 3, with six labels, so slots 18 to 23 are read. With no entry chosen the
      // present model stays.
      ph.Strain_Model = e >= 1 ? Strain_Of_Entry[static_cast<std::size_t>(e - 1)] : ph.Strain_Model;
      if (!c.get_run(Quartic_Grid, 18, static_cast<int>(strain_labels(ph.Strain_Model).size())))
        return refuse("Broadening model was not completly fill");
      break;
    }
    default: break;
  }
  // By now a quartic form has put its own coefficients into slots 18 to 20, and this test keeps
  // the local copies from overwriting them.
  if (str == 0 || str == 3 || (str == 1 && ph.Strain_Model == 0))
    for (int k = 0; k < 3; ++k) {
      c.kp.Prof_Par(18 + k) = values[static_cast<std::size_t>(k)];
      c.kp.Prof_Code(18 + k) = codes[static_cast<std::size_t>(k)];
      cg::Take_User_Tick(Strain_Grid, 2 * k + 2, 1, c.kp.Prof_Code(18 + k));
    }
  WDialogSelect(Size_Page);
  switch (df::Menu_Option(Size_Model_Box)) {
    case 1: ph.Size_Model = 0; break;
    case 2:
      ph.Size_Model = 1;
      WDialogSelect(Platelet_Page);
      for (int k = 1; k <= 3; ++k)
        if (!df::Get_Cell_Real(Platelet_Grid, k, 1, ph.Size_Axis(k))) return refuse("Platelets vector is undefined");
      break;
    case 3:
      WDialogSelect(Rules_Page);
      for (int r = 1; r <= Max_Size_Rules; ++r) {
        // The number of rules is found by reading. The model is set to -r on trust and stepped
        // back at the first row that is not complete: with rows 1 to 3 filled and row 4 blank it
        // ends at -3. Rows after a gap are not looked at.
        ph.Size_Model = -r;
        bool row = true;
        for (int k = 1; k <= 5 && row; ++k) {
          int v = 0;
          // The result is dropped on purpose: the call clears an earlier error, so that the test
          // after the read speaks of this cell alone.
          WKitLastError();
          WGridGetCellInteger(Rules_Grid, k, r, v);
          row = WKitLastError() == ErrNone;
          if (row) ph.Size_Cond_N(k, r) = static_cast<float>(v);
        }
        if (!row || !c.get(Rules_Grid, 6, r, 50 + r)) {
          ph.Size_Model = -(r - 1);
          break;
        }
      }
      // Fewer than two rules cannot be stored, since a model of -1 would be taken for the platelet
      // vector and 0 for no model.
      if (ph.Size_Model > -2) return refuse("Incorrect number of rules");
      break;
    case 4: {
      WDialogSelect(Harmonics_Page);
      const int e = df::Menu_Option(Laue_Size);
      // As with the quartic form, the model comes first because it fixes the number of cells: 16
      // reads seven, into slots 51 to 57.
      ph.Size_Model = e >= 1 ? Size_Of_Entry[static_cast<std::size_t>(e - 1)] : ph.Size_Model;
      if (!c.get_run(Harmonics_Grid, 51, static_cast<int>(harmonic_labels(ph.Size_Model).size())))
        return refuse("Broadening Spherical Model are undefined");
      break;
    }
    default: break;
  }
  // Read after the size model, so under these formulations slots 51 to 56 end up with the numbers
  // of this page.
  if (str == -1 || str == 2 || str == 3) {
    WDialogSelect(Generalized_Page);
    if (!c.get_run(Generalized_Grid, 51, 6)) return refuse("Generalized Size Parameters undefined");
  }
  return true;
}

// The strain sub-pages as the strain model chosen makes them.
void strain_model_changed() {
  WDialogSelect(Strain_Page);
  const int e = df::Menu_Option(Strain_Model_Box);
  pages_state(Strain_Tabs, {Axial_Page, Additional_Page, Quartic_Page}, FieldDisabled);
  // Indexed by entry - 1. "None" and the axial vector share the first page; for "None" the tab is
  // not enabled and the grid is locked.
  const int pages[] = {Axial_Page, Axial_Page, Additional_Page, Quartic_Page};
  if (e < 1) return;
  const int page = pages[e - 1];
  if (e > 1) WDialogTabState(Strain_Tabs, page, FieldEnabled);
  WDialogPutTab(Strain_Tabs, page);
  if (e <= 2) {
    WDialogSelect(Axial_Page);
    WDialogFieldState(Axial_Grid, e == 2 ? FieldEnabled : FieldDisabled);
  } else if (e == 3) {
    WDialogSelect(Size_Strain_Id);
    // Entry 1 is Str 0, which has five additional parameters; the other formulations have twelve.
    // The menu is asked instead of the model because Str is not updated until OK.
    const int str_entry = df::Menu_Option(Model);
    additional_columns(str_entry == 1 ? 5 : 12);
    WDialogFieldState(Additional_Grid, FieldEnabled);
  } else {
    WDialogSelect(Quartic_Page);
    WDialogFieldState(Laue_Strain, FieldEnabled);
    WDialogFieldState(Quartic_Grid, FieldEnabled);
    const int entry = df::Menu_Option(Laue_Strain);
    // Without a chosen Laue class the labels of model 1, the one of menu entry 1, are used.
    Label_Strain_Coefficients(entry >= 1 ? Strain_Of_Entry[static_cast<std::size_t>(entry - 1)] : 1);
  }
}

// The size sub-pages (not the generalized parameters) as the size model chosen makes them.
void size_model_changed() {
  WDialogSelect(Size_Page);
  const int e = df::Menu_Option(Size_Model_Box);
  // The generalized page is left out because it follows the formulation menu and not the size
  // model.
  pages_state(Size_Tabs, {Platelet_Page, Rules_Page, Harmonics_Page}, FieldDisabled);
  const int pages[] = {Platelet_Page, Platelet_Page, Rules_Page, Harmonics_Page};
  if (e < 1) return;
  const int page = pages[e - 1];
  if (e > 1) WDialogTabState(Size_Tabs, page, FieldEnabled);
  WDialogPutTab(Size_Tabs, page);
  if (e <= 2) {
    WDialogSelect(Platelet_Page);
    WDialogFieldState(Platelet_Grid, e == 2 ? FieldEnabled : FieldDisabled);
  } else if (e == 3) {
    WDialogSelect(Rules_Page);
    WDialogFieldState(Rules_Grid, FieldEnabled);
  } else {
    WDialogSelect(Harmonics_Page);
    WDialogFieldState(Laue_Size, FieldEnabled);
    WDialogFieldState(Harmonics_Grid, FieldEnabled);
    const int entry = df::Menu_Option(Laue_Size);
    // 22 is the model of menu entry 1, used when no Laue class is chosen.
    Label_Size_Harmonics(entry >= 1 ? Size_Of_Entry[static_cast<std::size_t>(entry - 1)] : 22);
  }
}

// Refine All or Fix All on the page in front.
void set_all(const char* state) {
  // Only the strain or the size side, whichever tab is open, is touched, and within it the
  // sub-page in front. The strain and mixing grids stand on Strain_Page itself, so they change
  // with either of its refinable sub-pages.
  WDialogSelect(Size_Strain_Id);
  int page = 0;
  WDialogGetTab(Tabs, page);
  if (page == Strain_Page) {
    WDialogSelect(Strain_Page);
    cg::Set_All(Strain_Grid, {1, 3, 5}, 1, state, "(f10.5)");
    cg::Set_All(Mixing_Grid, {1}, 1, state, "(f10.5)");
    int sub = 0;
    WDialogGetTab(Strain_Tabs, sub);
    WDialogSelect(sub);
    // The numbers are the first and last value column and the step: 1 to 23 by 2 covers 12 pairs.
    // Likewise 29 stands for the 15 quartic pairs, 17 for the 9 harmonics and 11 for the 6 general
    // sizes.
    if (sub == Additional_Page) cg::Set_All(Additional_Grid, 1, 23, 2, 1, state, "(f10.5)");
    if (sub == Quartic_Page) cg::Set_All(Quartic_Grid, 1, 29, 2, 1, state, "(f10.5)");
  } else {
    WDialogSelect(Size_Page);
    int sub = 0;
    WDialogGetTab(Size_Tabs, sub);
    WDialogSelect(sub);
    // Rules have their value in column 6 of each row, so one column is named and the row count is
    // 9.
    if (sub == Rules_Page) cg::Set_All(Rules_Grid, {6}, Max_Size_Rules, state, "(f10.5)");
    if (sub == Harmonics_Page) cg::Set_All(Harmonics_Grid, 1, 17, 2, 1, state, "(f10.5)");
    if (sub == Generalized_Page) cg::Set_All(Generalized_Grid, 1, 11, 2, 1, state, "(f10.5)");
  }
  WDialogSelect(Size_Strain_Id);
}

}  // namespace

void Label_Strain_Coefficients(int m) {
  const std::vector<const char*> labels = strain_labels(m);
  // An unknown model returns before a page is selected or the menu changed, so the grid keeps its
  // former labels.
  if (labels.empty()) return;
  // The grid keeps at least 8 columns even for models with two or three coefficients; the spare
  // ones are locked below.
  const int columns = m == 1 ? 30 : (m == 2 || m == -2) ? 18 : m == 3 ? 12 : 8;
  WDialogSelect(Quartic_Page);
  if (const int e = df::Entry_Of(Strain_Of_Entry, m)) WDialogPutOption(Laue_Strain, e);
  // The first locked column follows from the label count: models 13 and 14 have two labels, so
  // locking starts at 5; 8 to 12 have three, so at 7. For the rest it lies past the last column
  // and nothing is locked.
  const int read_only = m >= 13 ? 5 : m >= 8 ? 7 : columns + 1;
  label_pairs(Quartic_Grid, labels, columns, read_only);
}

void Label_Size_Harmonics(int m) {
  const std::vector<const char*> labels = harmonic_labels(m);
  if (labels.empty()) return;
  WDialogSelect(Harmonics_Page);
  if (const int e = df::Entry_Of(Size_Of_Entry, m)) WDialogPutOption(Laue_Size, e);
  // Here the grid is cut to exactly two columns per label, so there is no tail to lock.
  label_pairs(Harmonics_Grid, labels, 2 * static_cast<int>(labels.size()), 2 * static_cast<int>(labels.size()) + 1);
}

namespace {

// True when the dialog offers the formulation, strain and size models of the
// phase; the refinement program knows more (harmonic strain, Str 4, and the
// size model 30 among them), which a confirmed dialog would drop.
bool offered(const Phase_Type& ph) {
  const int str = ph.Str, strain = ph.Strain_Model, size = ph.Size_Model;
  // Matches the branches of fill: no model, platelets with either sign, 2 to 9 rules, and the
  // harmonics 15 to 22.
  const bool sizes = size == 0 || std::abs(size) == 1 || (size <= -2 && size >= -9) || (size >= 15 && size <= 22);
  switch (str) {
    // Strain models are limited by formulation: model 3 is accepted with Str 1 as a quartic form
    // but refused with Str 0, where only 0, 7 and 9 upwards have a page.
    case 0: return sizes && (strain == 0 || strain == 7 || strain >= 9);
    case 1: return sizes && (strain == -2 || (strain >= 0 && strain <= 14));
    case -1:
    case 2:
    case 3: return sizes && strain == 0;
    default: return false;
  }
}

}  // namespace

void Size_Strain_Dialog(int& n, int& i) {
  // The test comes before anything is registered or loaded, so a refused phase leaves the dialog
  // unopened and its model unchanged.
  if (const Phase_Type& ph = Phases(n); !offered(ph)) {
    df::Model_Not_Offered(runtime_format::format_line("(a,i0,a,i0,a,i0,a,i0,a)", "The size-strain model of phase ", n,
                                                      " (Str ", ph.Str, ", strain model ", ph.Strain_Model,
                                                      ", size model ", ph.Size_Model, ")"));
    return;
  }
  register_dialog();
  WDialogLoad(Size_Strain_Id);
  WDialogSetTitle("Size / Strain Information: " + df::Phase_Text(n) + " " + df::Pattern_Text(i));
  // c refers to the model itself and must outlive the handler below, which captures it by
  // reference.
  Context c{Phases(n), Phase_Patterns(n, i)};
  fill(c);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Size_Strain_Id, "dialog_refphapatmicrostruct.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    // Only a message that names the same field in both values is handled; one with two different
    // fields is passed over.
    if (type == MsgFieldChanged && e.value1 == e.value2) {
      switch (e.value1) {
        case Model: {
          WDialogSelect(Size_Strain_Id);
          const int entry = df::Menu_Option(Model);
          WDialogSelect(Size_Page);
          // Entries 3 to 5 are Str 2, -1 and 3, the formulations for which fill and store use the
          // generalized page.
          WDialogTabState(Size_Tabs, Generalized_Page, entry >= 3 ? FieldEnabled : FieldDisabled);
          break;
        }
        case Strain_Model_Box: strain_model_changed(); break;
        case Size_Model_Box: size_model_changed(); break;
        case Laue_Strain: {
          WDialogSelect(Quartic_Page);
          const int entry = df::Menu_Option(Laue_Strain);
          if (entry >= 1) Label_Strain_Coefficients(Strain_Of_Entry[static_cast<std::size_t>(entry - 1)]);
          break;
        }
        case Laue_Size: {
          WDialogSelect(Harmonics_Page);
          const int entry = df::Menu_Option(Laue_Size);
          if (entry >= 1) Label_Size_Harmonics(Size_Of_Entry[static_cast<std::size_t>(entry - 1)]);
          break;
        }
        // The argument is the width of one group of columns ending in its tick: 7 for a rule row,
        // 2 for the grids of pairs.
        case Rules_Grid: cg::On_Grid_Refine_Check(7, "(f12.5)"); break;
        case Strain_Grid: case Mixing_Grid: case Additional_Grid: case Quartic_Grid: case Harmonics_Grid:
        case Generalized_Grid: cg::On_Grid_Refine_Check(2, "(f12.5)"); break;
        default: break;
      }
      WDialogSelect(Size_Strain_Id);
    } else if (df::Pressed(type, Size_Strain_Id, cg::Refine_All) || df::Pressed(type, Size_Strain_Id, cg::Fix_All)) {
      // Changes cells in the grids only; the codes in the model follow when store reads them.
      set_all(e.value1 == cg::Refine_All ? "refin" : "fixed");
    } else if (df::Pressed(type, Size_Strain_Id, 1)) {
      // store may stop on any sub-page, so the outer dialog is selected again before returning. A
      // false result keeps the dialog open for correction.
      const bool stored = store(c);
      WDialogSelect(Size_Strain_Id);
      return stored;
    }
    return df::Pressed(type, Size_Strain_Id, 2);
  });
}

}  // namespace size_strain_dialog
