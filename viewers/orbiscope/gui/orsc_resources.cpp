// The menu, toolbars and dialog tables of the visualizer.
#include "orsc_resources.h"

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "gui_kit.h"

namespace orsc_resources {

using namespace gui;

namespace {

// Describes the whole user interface as data and hands it to the GUI kit: one menu, three toolbars
// and the dialogs, each built by a register function that register_resources calls in turn. Small
// helpers build the repeated menu items, buttons and fields. The dynamic cell dialog is generated
// in a loop over the six parameters, and the lookup functions at the end translate between a
// parameter index and its field numbers, so that the table and the code that drives the dialog
// share one numbering. These arrays are indexed by parameter, and their numbers do not rise in
// that order: c has 1510 and alpha 1509.
constexpr std::array<int, 6> fine_boxes = {1507, 1508, 1510, 1509, 1511, 1512};
// Two pairs are out of sequence here, c with alpha and beta with gamma, so the number cannot be
// computed as a base plus the index.
constexpr std::array<int, 6> left_labels = {1513, 1514, 1516, 1515, 1518, 1517};
// These run downwards, from 1524 for a to 1519 for gamma.
constexpr std::array<int, 6> right_labels = {1524, 1523, 1522, 1521, 1520, 1519};
const std::array<std::string, 6> parameter_labels = {"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};

// The level places an item in the tree. The default of 2 suits an entry directly under a top-level
// popup; entries of a nested popup pass 3. Members not named here keep the defaults of MenuItem.
MenuItem entry(int id, const std::string& text, int level = 2, const std::string& hint = "") {
  return {.id = id, .text = text, .level = level, .hint = hint};
}
MenuItem popup(int id, const std::string& text, int level = 1) { return {.id = id, .text = text, .level = level}; }
MenuItem separator(int level = 2) { return {.level = level, .separator = true}; }

// The menu is a flat list whose order and levels make the tree: an item belongs to the nearest
// popup above it with a lower level. Direction, at level 2, thus holds a*, b* and c* at level 3,
// and the level 2 separator after them is back in View. Moving a line can therefore move it to
// another menu. Popups use literal numbers that are not in the Command enum, so a new command must
// avoid those as well.
void register_menu() {
  WMenuRegister(main_menu, {
      popup(40001, "&File"),
      entry(CmdOpen, "&Open\tCtrl+O"),
      entry(CmdEditInput, "&Edit input CFL file"),
      entry(CmdEditFile, "Open a &file in editor"),
      entry(CmdClose, "&Close"),
      separator(),
      entry(CmdPrint, "&Print", 2, "Print current plot"),
      popup(40011, "E&xport Plot", 2),
      entry(CmdExportPs, "&PostScript File", 3, "Export current plot to PostScript File"),
      entry(CmdExportMetafile, "&Enhanced Windows Metafile", 3,
            "Export current Plot to EMF file (PostScript, PDF or SVG here)"),
      separator(),
      entry(CmdExit, "E&xit", 2, "Exit of the Orbiscope Program"),
      popup(40002, "&View"),
      popup(40015, "&Direction", 2),
      entry(CmdViewA, "a*", 3),
      entry(CmdViewB, "b*", 3),
      entry(CmdViewC, "c*", 3),
      separator(),
      popup(40016, "&Intensities", 2),
      entry(CmdIObs, "I_Obs", 3),
      entry(CmdICalc, "I_Calc", 3),
      entry(CmdIDiff, "( I_Obs - I_Calc)", 3),
      separator(),
      entry(CmdListReflections, "&List Reflections"),
      popup(40003, "&Settings"),
      entry(CmdCircles, "&Resolucion circles", 2, "Set resolution circles"),
      entry(CmdCells, "Change Unit &Cells"),
      entry(CmdDynamicCell, "&Dynamic Change of Unit Cell"),
      entry(CmdSpaceGroup, "Change &Space Group"),
      entry(CmdDmin, "Change d_&min"),
      entry(CmdLimitsXyz, "Setting &Limits in XYZ"),
      entry(CmdEdAngles, "Change &ED-planes angles"),
      popup(40026, "&Calculations"),
      entry(CmdDetermineCell, "&Determine Unit Cell"),
      popup(40004, "&Help"),
      entry(CmdAbout, "&About Reciprocal Space Visualizer"),
      entry(CmdHelp, "Reciprocal Space Visualizer &Help\tF1"),
  });
}

ToolbarItem button(int id, const std::string& tooltip, const std::string& image, const std::string& label = "") {
  return {.id = id, .tooltip = tooltip, .label = label, .image = image};
}
// A default-constructed item, without a command number, stands between groups of buttons.
ToolbarItem bar() { return {}; }

// Buttons that repeat a menu command, such as Open, Print or Exit, use the same number, so the
// number alone does not tell where the command came from. Help is the exception: its button sends
// CmdToolbarHelp, while the menu entry sends CmdHelp.
void register_toolbars() {
  WToolbarRegister(main_toolbar, {button(CmdOpen, "Open Data File", "open"), button(CmdClose, "Close Data File", "close"),
                                  bar(), button(CmdEditInput, "Edit input file", "edit"), bar(),
                                  button(CmdPrint, "Print Plot", "print"), bar(),
                                  button(Cmd2d, "2D Visualization", "view_2d"),
                                  button(Cmd3d, "3D Visualization", "view_3d"), bar(),
                                  button(CmdToolbarHelp, "Help", "help"), bar(),
                                  button(CmdExit, "Exit of the Orbiscope Program", "exit")},
                   24);
  WToolbarRegister(toolbar_2d, {button(CmdViewA, "View in a*", "", "a*"), button(CmdViewB, "View in b*", "", "b*"),
                                button(CmdViewC, "View in c*", "", "c*"), bar(),
                                button(CmdViewUser, "View on User choice", "", "uvw"), bar(),
                                button(CmdUp, "Up direction", "up"), button(CmdDown, "Down direction", "down"), bar(),
                                button(CmdCirclesOnOff, "Active the resolution circles", "", "Res"), bar(),
                                button(CmdObserved, "Observed reflections", "", "Obs"),
                                button(CmdAbsences, "Show the Systematic abscenses", "", "Abs"), bar(),
                                button(CmdRecipCell, "Plot reciprocal cell", "cell"), bar()},
                   24);
  // Observed reflections and the reciprocal cell are also on the 2D toolbar under the same
  // numbers; a change to either command affects both views.
  WToolbarRegister(toolbar_3d, {button(CmdObserved, "Observed reflections", "", "Obs"),
                                button(CmdRecipCell, "Plot reciprocal cell", "cell"), bar(),
                                button(CmdRotateXY, "Rotation on X or Y axis", "rotate"),
                                button(CmdRotateZ, "Rotation on Z axis", "", "RZ"), bar(),
                                button(CmdTranslate, "Traslation", "translate"),
                                button(CmdNewCentre, "Locate new center", "fit"), bar(),
                                button(CmdZoom, "Zoom", "zoom")},
                   24);
}

// OK and Cancel are 1 and 2 in each dialog that uses these helpers. Field numbers need to be
// unique only within a dialog, so code must know which dialog is selected before it uses one.
DialogField ok_button() { return {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true}; }
DialogField cancel_button() { return {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}; }

void register_modal_dialogs() {
  WDialogRegister({.id = DlgZoneAxis, .title = "Zone Axis Direction",
                   .fields = {{.id = FieldZoneUvw, .kind = FieldText, .caption = "Direction [uvw]:", .max_length = 40,
                               .width = 24},
                              ok_button(), cancel_button()}});
  WDialogRegister({.id = DlgSpaceGroup, .title = "Space Group",
                   .fields = {{.id = FieldSpaceGroup, .kind = FieldText, .caption = "Space Group Symbol or number",
                               .max_length = 30, .width = 24},
                              ok_button(), cancel_button()}});
  // The three values are entered with four decimals and start at zero; no limits are set on them
  // in this table, so their range has to be checked where they are read.
  WDialogRegister({.id = DlgDmin, .title = "Resolution and Wavelength",
                   .fields = {{.id = FieldDmin, .kind = FieldReal, .caption = "D_Min (Angstroms)", .text = "0.0000",
                               .format = "(f10.4)", .width = 12},
                              {.id = FieldDmax, .kind = FieldReal, .caption = "D_Max (Angstroms)", .text = "0.0000",
                               .format = "(f10.4)", .width = 12},
                              {.id = FieldWavelength, .kind = FieldReal, .caption = "Wavelength", .text = "0.0000",
                               .format = "(f10.4)", .width = 12},
                              ok_button(), cancel_button()}});
  // Each cell is one line of free text of up to 80 characters, to be parsed by the reader of the
  // field. FieldCell2 has the same number, 1043, as GridEdPlanes in the ED angles dialog.
  WDialogRegister({.id = DlgCell, .title = "Unit Cell Parameters",
                   .fields = {{.id = FieldCell1, .kind = FieldText, .caption = "Cell Parameters (1)", .max_length = 80,
                               .width = 64, .fixed_pitch = true},
                              {.id = FieldCell2, .kind = FieldText, .caption = "Cell Parameters (2)", .max_length = 80,
                               .width = 64, .fixed_pitch = true},
                              {.id = FieldCell3, .kind = FieldText, .caption = "Cell Parameters (3)", .max_length = 80,
                               .width = 64, .fixed_pitch = true},
                              {.id = FieldMultipleCells, .kind = FieldCheckBox,
                               .caption = "Use multiple unit cells for 3d representations. If not checked only the "
                                          "first cell parameters are read."},
                              ok_button(), cancel_button()}});
  // The grid has a fixed shape of three rows, X, Y and Z, by two columns, so a limit is found by
  // axis as the row and by minimum or maximum as the column.
  WDialogRegister({.id = DlgLimitsXyz, .title = "XYZ Limits",
                   .fields = {{.id = 1200, .kind = FieldStatic,
                               .caption = "Limits in reciprocal Angstroms along Cartesian XYZ axes.\n"
                                          "Default values: ( -1/dmin, +1/dmin)"},
                              {.id = GridLimits, .kind = FieldGrid,
                               .height = 3,
                               .columns = {{.kind = FieldReal, .heading = "Minimum", .width = 12, .format = "(f10.4)"},
                                           {.kind = FieldReal, .heading = "Maximum", .width = 12, .format = "(f10.4)"}},
                               .rows = 3, .max_rows = 3, .row_labels = {"X", "Y", "Z"}},
                              {.id = BoxDefaultLimits, .kind = FieldCheckBox, .caption = "Default Values"},
                              ok_button(), cancel_button()}});
  // The credit text comes from about_credit in the header, so a new wording is made there and not
  // in this table.
  WDialogRegister({.id = DlgAbout, .title = "About...",
                   .fields = {{.id = 1178, .kind = FieldStatic, .caption = "Reciprocal Space Visualizer", .font_size = 14,
                               .bold = true},
                              {.id = FieldAboutVersion, .kind = FieldStatic, .caption = " "},
                              {.id = FieldAboutDate, .kind = FieldStatic, .caption = " "},
                              {.id = FieldAboutCredit, .kind = FieldStatic, .caption = about_credit},
                              ok_button()}});
  // One radio button is registered as checked, so a format is already chosen if the user presses
  // OK at once.
  WDialogRegister({.id = DlgExport, .title = "Export Plot",
                   .fields = {{.id = FieldExportReason, .kind = FieldStatic, .caption = " "},
                              {.id = RadioExportPs, .kind = FieldRadio, .caption = "PostScript File (.ps)", .checked = true},
                              {.id = RadioExportPdf, .kind = FieldRadio, .caption = "PDF File (.pdf)"},
                              {.id = RadioExportSvg, .kind = FieldRadio, .caption = "SVG File (.svg)"},
                              ok_button(), cancel_button()}});
}

// The same five columns are added twice, which gives ten columns over five rows and so room for
// ten circles. Columns 1 to 5 serve the left half and 6 to 10 the right; the distance, for
// example, is in column 3 or column 8. A column added inside the loop shifts the numbers of the
// whole right half.
void register_circles_dialog() {
  std::vector<GridColumn> columns;
  for (int half = 0; half < 2; ++half) {
    columns.push_back({.kind = FieldText, .heading = "N", .width = 3});
    columns.push_back({.kind = FieldCheckBox, .heading = " ", .width = 3});
    columns.push_back({.kind = FieldReal, .heading = "D", .width = 8, .format = "(f6.2)", .low = 0.0});
    columns.push_back({.kind = FieldText, .heading = "Color", .width = 6});
    columns.push_back({.kind = FieldCheckBox, .heading = "Pick", .width = 4});
  }
  WDialogRegister({.id = DlgCircles, .title = "Resolution Circles Plot",
                   .fields = {{.id = FieldCirclesDmin, .kind = FieldReal, .caption = "Resolution d_min:", .text = "0.00",
                               .low = 0.0, .format = "(f6.2)", .width = 8},
                              {.id = GridCircles, .kind = FieldGrid, .height = 5, .columns = columns, .rows = 5,
                               .max_rows = 5},
                              ok_button(), cancel_button()}});
}

// The plotting and the movement grid are built from the same six checkbox columns, so they stay
// alike. The range grid has two rows per cell, minimum before maximum: cell n uses rows 2n-1 and
// 2n, so the maximum of cell 2 is in row 4.
void register_recip_cells_dialog() {
  std::vector<GridColumn> boxes;
  for (int i = 1; i <= 6; ++i) boxes.push_back({.kind = FieldCheckBox, .heading = std::to_string(i), .width = 3});
  std::vector<GridColumn> ranges;
  // Ranges are whole numbers from -25 to 25 on each axis. The limits apply to single entries;
  // nothing in the table keeps a minimum below its maximum.
  for (const char* axis : {"X", "Y", "Z"})
    ranges.push_back({.kind = FieldInteger, .heading = axis, .width = 6, .low = -25.0, .high = 25.0});
  // Both group boxes are listed before the grid that names them as parent.
  WDialogRegister({.id = DlgRecipCells, .title = "Reciprocal Cells Settings",
                   .fields = {{.id = 1201, .kind = FieldGroup, .caption = "Plotting Units Cells", .bold = true},
                              {.id = GridPlotCells, .kind = FieldGrid, .parent = 1201, .height = 1, .columns = boxes,
                               .rows = 1, .max_rows = 1},
                              {.id = 1202, .kind = FieldGroup, .caption = "Movement Selection", .bold = true},
                              {.id = GridMoveCells, .kind = FieldGrid, .parent = 1202, .height = 1, .columns = boxes,
                               .rows = 1, .max_rows = 1},
                              {.id = GridCellRanges, .kind = FieldGrid, .height = 6, .columns = ranges, .rows = 6,
                               .max_rows = 6,
                               .row_labels = {"Cell-1 (range) Min", "Cell-1 (range) Max", "Cell-2 (range) Min",
                                              "Cell-2 (range) Max", "Cell-3 (range) Min", "Cell-3 (range) Max"}},
                              {.id = ButtonExit, .kind = FieldPushButton, .caption = "Exit"}}});
}

void register_ed_angles_dialog() {
  // One label is made for each of the 40 rows; this count has to change together with rows and
  // max_rows below.
  std::vector<std::string> rows;
  for (int i = 1; i <= 40; ++i) rows.push_back(std::to_string(i));
  WDialogRegister(
      {.id = DlgEdAngles, .title = "Angles between ED reciprocal planes",
       .fields = {{.id = LabelEdPlanes, .kind = FieldStatic,
                   .caption = "Check box for visualize the plane. Change the angle at your will."},
                  {.id = GridEdPlanes, .kind = FieldGrid, .height = 10,
                   .columns = {{.kind = FieldText, .heading = "Label of the Reciprocal Plane", .width = 28},
                               {.kind = FieldText, .heading = "Basis Vectors", .width = 24},
                               {.kind = FieldCheckBox, .heading = " ", .width = 3},
                               {.kind = FieldReal, .heading = "Angle", .width = 8, .format = "(f8.2)"},
                               {.kind = FieldText, .heading = "Indices of basis vectors", .width = 30},
                               {.kind = FieldText, .heading = "Zone Axis", .width = 16}},
                   .rows = 40, .max_rows = 40, .row_labels = rows},
                  {.id = BoxCheckAll, .kind = FieldCheckBox, .caption = "Check All"},
                  {.id = BoxUncheckAllExcept, .kind = FieldCheckBox, .caption = "UnCheck all except plane #"},
                  {.id = SpinPlaneNumber, .kind = FieldIntegerSpin, .beside = true, .text = "1", .low = 1.0,
                   .high = static_cast<double>(INT_MAX), .width = 6},
                  {.id = 1216, .kind = FieldStatic, .caption = "Calculate unit cell and index all the planes"},
                  {.id = ButtonCalculateCell, .kind = FieldPushButton, .caption = "Calculate Cell", .beside = true},
                  {.id = ButtonExit, .kind = FieldPushButton, .caption = "Exit"}}});
}

// The fields of each parameter are added as value, left label, slider, right label and Fine box.
// The last four are marked beside, which keeps them on the line of the value, so the order of the
// calls is the order on screen.
void register_dynamic_cell_dialog() {
  std::vector<DialogField> fields = {
      {.id = 1203, .kind = FieldGroup, .caption = "Cell parameters"},
      {.id = 1204, .kind = FieldStatic, .caption = "0%", .parent = 1203},
  };
  for (int k = 0; k < 6; ++k) {
    const bool length = k < 3;
    // Limits and format depend on the kind of parameter: lengths go up to 1000 and angles from 1
    // to 179. Only c may go down to 0.00001, while a and b stop at 0.5. The formats are the ones
    // dynamiccell_putdialogvalues uses, so a value looks the same however it was written.
    fields.push_back({.id = value_field(k), .kind = FieldReal, .caption = parameter_labels[static_cast<std::size_t>(k)],
                      .parent = 1203, .low = k == 2 ? 0.00001 : (length ? 0.5 : 1.0), .high = length ? 1000.0 : 179.0,
                      .format = length ? "(f12.4)" : "(f10.3)", .width = 12});
    // This caption and the right one are placeholders: dynamiccell_initvalues replaces them each
    // time the dialog is opened, before it is shown.
    fields.push_back({.id = left_label(k), .kind = FieldStatic, .caption = "-40%", .parent = 1203, .beside = true});
    // The slider runs from -50 to 50 in whole steps with 0 as the unchanged value.
    // dynamiccell_slider divides the position by the current divisor, so new limits here also
    // change how far a parameter can be moved: with a divisor of 100, position 50 means one and a
    // half times the reference.
    fields.push_back({.id = slider_field(k), .kind = FieldSlider, .parent = 1203, .beside = true, .text = "0",
                      .low = -50.0, .high = 50.0, .step = 1.0, .page_step = 10.0, .width = 24});
    fields.push_back({.id = right_label(k), .kind = FieldStatic, .caption = "+40%", .parent = 1203, .beside = true});
    fields.push_back({.id = fine_box(k), .kind = FieldCheckBox, .caption = "Fine", .parent = 1203, .beside = true});
  }
  fields.push_back({.id = FieldDynSpaceGroup, .kind = FieldText, .caption = "Space group :", .max_length = 80,
                    .width = 20});
  // The Close button takes number 2, the one Cancel has in the other dialogs.
  fields.push_back({.id = 2, .kind = FieldPushButton, .caption = "Close"});
  WDialogRegister({.id = DlgDynamicCell, .title = "Dynamic Change of Unit Cell", .fields = fields});
}

}  // namespace

// This works because the value fields are numbered in parameter order from 1051, so beta, index 4,
// is 1055. The sliders follow the same rule from 1057.
int value_field(int k) { return FieldDynA + k; }
int slider_field(int k) { return SliderDynA + k; }
// The index must be 0 to 5, here and in the two label functions, because the arrays are read
// without a check.
int fine_box(int k) { return fine_boxes[static_cast<std::size_t>(k)]; }
int left_label(int k) { return left_labels[static_cast<std::size_t>(k)]; }
int right_label(int k) { return right_labels[static_cast<std::size_t>(k)]; }

// The inverse of slider_field: 1060 gives 3, alpha, while 1063, just past the last slider, gives
// -1. A caller has to rule out -1 before using the result as an index.
int parameter_of_slider(int field) { return field >= SliderDynA && field < SliderDynA + 6 ? field - SliderDynA : -1; }

int parameter_of_fine_box(int field) {
  // The table is searched because a subtraction would mix up c and alpha: 1510 is c, index 2,
  // although it lies three above the first box.
  for (int k = 0; k < 6; ++k)
    if (fine_boxes[static_cast<std::size_t>(k)] == field) return k;
  return -1;
}

// The dialogs are later loaded by number, so this has to run before the first of them is opened.
// The dynamic cell dialog, for one, is loaded as DlgDynamicCell by dialog_dynamic_cell.
void register_resources() {
  register_menu();
  register_toolbars();
  register_modal_dialogs();
  register_circles_dialog();
  register_recip_cells_dialog();
  register_ed_angles_dialog();
  register_dynamic_cell_dialog();
}

}  // namespace orsc_resources
