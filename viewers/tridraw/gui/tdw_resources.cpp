// The menu, toolbars and dialog tables of the viewer.
#include "tdw_resources.h"

#include <string>
#include <vector>

#include "gui_kit.h"

namespace tdw_resources {

using namespace gui;

namespace {

// The menu is one flat list. Level 1 opens a popup and level 2 items belong to the popup before
// them, so the order of the list alone decides where an entry appears.
MenuItem popup(const std::string& text) { return {.text = text, .level = 1}; }
MenuItem entry(int id, const std::string& text, bool greyed = false) {
  return {.id = id, .text = text, .level = 2, .greyed = greyed};
}
// A separator carries no command number and sits at level 2, so it falls between entries inside a
// popup.
MenuItem separator() { return {.level = 2, .separator = true}; }

void register_menu() {
  // The ampersand marks the letter that selects an item from the keyboard. Save takes S, so "S&ave
  // as" uses its second letter. Moving an entry past a popup line moves it to another menu.
  // Polyhedra is the one entry registered greyed.
  WMenuRegister(main_menu, {
      popup("&File"),
      entry(CmdNew, "&New"),
      entry(CmdOpen, "&Open"),
      entry(CmdClose, "&Close"),
      entry(CmdSave, "&Save"),
      entry(CmdSaveAs, "S&ave as"),
      separator(),
      entry(CmdExportGraphics, "Export Graphics"),
      separator(),
      entry(CmdExit, "E&xit"),
      popup("&Structure"),
      entry(CmdSymmetry, "Symmetry"),
      entry(CmdCell, "Lattice parameters"),
      entry(CmdAtoms, "Atoms"),
      entry(CmdBonds, "Bonds"),
      entry(CmdPolyhedra, "Polyhedra", true),
      popup("&Magnetic"),
      entry(CmdKvectors, "Lattice and K vectors"),
      entry(CmdMagneticOperators, "Magnetic Operators"),
      entry(CmdMagneticAtoms, "Magnetic atoms"),
      entry(CmdListMoments, "List magnetic moments"),
      popup("&Options"),
      entry(CmdGraphics, "Graphics"),
      entry(CmdLamp, "Lamp"),
      entry(CmdBoxLimits, "Box limits"),
      entry(CmdAxesOptions, "Axes"),
      entry(CmdMomentOptions, "Magnetic moment"),
      popup("&Help"),
      entry(CmdManual, "Manual"),
      entry(CmdAbout, "&About"),
  });
}

// A toolbar button whose tooltip is the text of its own number.
ToolbarItem button(int id, const std::string& tooltip, const std::string& image, const std::string& label = "") {
  // Designated initialisers must follow the order in which the struct declares its members, here
  // and in the tables below. A button shows either an image or a short label; the argument it does
  // not use is an empty string.
  return {.id = id, .tooltip = tooltip, .label = label, .image = image};
}
// An item with all its members at their defaults, so it has no command number. It divides the
// groups of a toolbar.
ToolbarItem bar() { return {}; }

// The file buttons have their own command numbers, apart from those of the menu: New is 40115 here
// and 40002 in the menu. Code that handles one must handle the other too if both are to act alike.
void register_toolbars() {
  WToolbarRegister(file_toolbar, {button(CmdNewFile, "New File", "new"), button(CmdOpenFile, "Open File", "open"),
                                  button(CmdReloadFile, "Reload File", "reload"),
                                  button(CmdSaveFile, "Save File", "save"),
                                  button(CmdSaveFileAs, "Save as ...", "", "S.."),
                                  button(CmdEditFile, "Edit *.tdw file", "edit")},
                   24);
  // Hiding and showing are separate commands, not one toggle, so each button asks for a definite
  // state whatever is shown now. The bars split the row into background, cell, axes, atoms, bonds
  // and moments.
  WToolbarRegister(display_toolbar,
                   {button(CmdBackground, "Background color", "", "Bkg"), bar(),
                    button(CmdHideCell, "Hide Cell", "", "-C"), button(CmdSingleCell, "Display single cell", "cell"),
                    button(CmdMultipleCells, "Display multiple cells", "", "C*"),
                    button(CmdCellColour, "Change cell color", "", "CC"), bar(),
                    button(CmdHideAxes, "Hide axes", "", "-Ax"), button(CmdShowAxes, "Display axes", "", "Ax"), bar(),
                    button(CmdHideAtoms, "Hide atoms", "", "-At"), button(CmdShowAtoms, "Display atoms", "", "At"),
                    button(CmdShowHydrogen, "Display H atoms", "", "H"),
                    button(CmdHideHydrogen, "Hide H atoms", "", "-H"), bar(),
                    button(CmdHideBonds, "Hide bonds", "", "-B"), button(CmdShowBonds, "Display bonds", "", "B"), bar(),
                    button(CmdHideMoments, "Hide moments", "", "-M"),
                    button(CmdShowMoments, "Display moments", "", "M")},
                   24);
}

// Apply, Close and Help have the same numbers in every dialog that uses them, so a handler needs
// the dialog number as well to know what was pressed. Apply is the default button; the Close made
// below is not.
DialogField apply_button() {
  return {.id = ButtonApply, .kind = FieldPushButton, .caption = "Apply", .default_button = true};
}
DialogField close_button() { return {.id = ButtonClose, .kind = FieldPushButton, .caption = "Close"}; }
DialogField help_button() { return {.id = ButtonHelp, .kind = FieldPushButton, .caption = "Help"}; }

// A whole-number track bar from 0 to high, moving by 1, or by 10 for a page. It is placed beside
// the field before it, so its label must come just ahead of it in the table. A parent of 0 means
// that it belongs to no group.
DialogField slider(int id, int high, int parent = 0) {
  return {.id = id, .kind = FieldSlider, .parent = parent, .beside = true, .text = "0", .low = 0.0,
          .high = static_cast<double>(high), .step = 1.0, .page_step = 10.0, .width = 20};
}
// A label starts a new row, as it leaves beside unset. A static text that must share a row is
// therefore written out in full, like "Max." in the graphics dialog.
DialogField label(int id, const std::string& text, int parent = 0) {
  return {.id = id, .kind = FieldStatic, .caption = text, .parent = parent};
}
// The format is a Fortran edit descriptor: "(f8.4)" is eight characters wide with four decimals.
// The text is the starting value and should be written to match. The arrows move by 0.1 and a page
// by 0.5, whatever the range. The spinner starts a new row unless the caller sets beside
// afterwards.
DialogField real_spin(int id, const std::string& caption, double low, double high, const std::string& text,
                      const std::string& format, int parent = 0) {
  return {.id = id, .kind = FieldRealSpin, .caption = caption, .parent = parent, .text = text, .low = low,
          .high = high, .format = format, .step = 0.1, .page_step = 0.5, .width = 10};
}

void register_main_dialogs() {
  // The three mouse modes are radio buttons with Rotate chosen at the start. The drawing is the
  // only field allowed to stretch. The status line is read-only, so only the program writes to it.
  // Its colour, 128 * 65536, sets the third byte to 128 and leaves the two lower bytes at zero.
  WDialogRegister({.id = DlgMain, .title = "Tridraw",
                   .fields = {{.id = FieldDrawing, .kind = FieldPicture, .width = 640, .height = 480, .stretch = true},
                              {.id = FieldRotate, .kind = FieldRadio, .caption = "Rotate", .checked = true},
                              {.id = FieldZoom, .kind = FieldRadio, .caption = "Zoom", .beside = true},
                              {.id = FieldPan, .kind = FieldRadio, .caption = "Pan", .beside = true},
                              {.id = FieldResetPan, .kind = FieldPushButton, .caption = "Centre", .beside = true},
                              {.id = FieldContinuous, .kind = FieldCheckBox, .caption = "Read continuously",
                               .beside = true},
                              {.id = FieldStatusLine, .kind = FieldText, .beside = true, .width = 60,
                               .state = FieldReadOnly, .font_size = 8, .bold = true, .colour = 128 * 65536}}});
  // This dialog has only static texts and no button, so the user has nothing in it to press. The
  // numbers 1300 to 1302 have no names in the Field enum. The version text is repeated in the
  // About dialog, and both must be changed together.
  WDialogRegister({.id = DlgStartup, .title = "Tridraw",
                   .fields = {{.id = 1300, .kind = FieldStatic, .caption = "Tridraw Ver-2.0", .font_size = 24,
                               .bold = true, .colour = 128 * 65536},
                              {.id = 1301, .kind = FieldStatic,
                               .caption = "Crystal and magnetic structures in three dimensions"},
                              {.id = 1302, .kind = FieldStatic, .caption = "The Quarvel suite"}}});
  // The OK button is written out because it needs another caption and must be the default, but it
  // keeps the number of Close and so arrives as the same button.
  WDialogRegister({.id = DlgAbout, .title = "About Tridraw",
                   .fields = {{.id = 1310, .kind = FieldStatic, .caption = "Tridraw Ver-2.0", .font_size = 14,
                               .bold = true},
                              {.id = 1311, .kind = FieldStatic,
                               .caption = "The 3-D structure viewer of the Quarvel suite for crystallography and "
                                          "diffraction"},
                              {.id = 1312, .kind = FieldStatic, .caption = "By the developers of the Quarvel suite"},
                              {.id = ButtonClose, .kind = FieldPushButton, .caption = "OK", .default_button = true}}});
}

void register_structure_dialogs() {
  // Symbol is the checked choice, so the generator group and its grid start disabled; changing the
  // default choice means changing those states too. The grid starts with no rows. The last three
  // texts are read-only because they show results, not input.
  WDialogRegister(
      {.id = DlgSymmetry, .title = "Symmetry...",
       .fields = {{.id = FieldBySymbol, .kind = FieldRadio, .caption = "Symbol", .checked = true},
                  {.id = FieldByGenerators, .kind = FieldRadio, .caption = "Generators", .beside = true},
                  label(FieldSymbolLabel, "Space group symbol :"),
                  {.id = FieldSymbol, .kind = FieldText, .beside = true, .text = "P 1", .max_length = 80,
                   .width = 24},
                  {.id = FieldGeneratorBox, .kind = FieldGroup, .caption = " Generators", .state = FieldDisabled},
                  {.id = FieldOperatorGrid, .kind = FieldGrid, .parent = FieldGeneratorBox, .height = 8,
                   .state = FieldDisabled, .columns = {{.kind = FieldText, .heading = "Operator", .width = 30}},
                   .rows = 0, .row_label_width = 4},
                  {.id = FieldHmSymbol, .kind = FieldText, .caption = "Herman-Mauguin Symbol :", .width = 24,
                   .state = FieldReadOnly},
                  {.id = FieldHallSymbol, .kind = FieldText, .caption = "Hall Symbol :", .width = 24,
                   .state = FieldReadOnly},
                  {.id = FieldCrystalSystem, .kind = FieldText, .caption = "System :", .width = 24,
                   .state = FieldReadOnly},
                  apply_button(), close_button(), help_button()}});
  std::vector<DialogField> cell;
  // These captions run parallel to cell_fields: the same index must mean the same parameter in
  // both.
  const char* names[] = {"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};
  // Only i = 0 and i = 3 start a row, which puts the three lengths on the first line and the three
  // angles on the second.
  for (std::size_t i = 0; i < cell_fields.size(); ++i)
    cell.push_back({.id = cell_fields[i], .kind = FieldReal, .caption = names[i], .beside = i % 3 != 0,
                    .text = "0.0000", .format = "(f10.4)", .width = 10});
  // The buttons are added after the loop so that they come last in the dialog.
  cell.insert(cell.end(), {apply_button(), close_button(), help_button()});
  WDialogRegister({.id = DlgCell, .title = "Cell parameters...", .fields = cell});

  // The tabs name their pages by number, and each page is registered below as a dialog of its own.
  // A field on a page therefore belongs to the page's number, not to DlgAtoms. The list starts
  // with one entry that stands for a new atom, so its first row is not a real atom.
  WDialogRegister({.id = DlgAtoms, .title = "Atoms...",
                   .fields = {{.id = FieldAtomList, .kind = FieldList, .caption = "Atoms", .options = {"-New atom-"},
                               .width = 20, .height = 12},
                              {.id = FieldAtomTabs, .kind = FieldTab, .beside = true,
                               .pages = {PageAtomGeneral, PageAtomDisplay, PageAtomThermal}},
                              {.id = FieldAtomInsert, .kind = FieldPushButton, .caption = "Insert"},
                              {.id = FieldAtomDelete, .kind = FieldPushButton, .caption = "Delete", .beside = true},
                              close_button(), help_button()}});
  // The label takes up to 10 characters and the symbol 2, enough for any usual chemical symbol.
  // The multiplicity is disabled, so it can be shown but not typed.
  WDialogRegister({.id = PageAtomGeneral, .title = "General",
                   .fields = {{.id = FieldAtomLabel, .kind = FieldText, .caption = "Label:", .max_length = 10,
                               .width = 10},
                              {.id = FieldAtomSpecies, .kind = FieldText, .caption = "Symbol :", .max_length = 2,
                               .width = 4},
                              {.id = FieldAtomX, .kind = FieldReal, .caption = "x :", .text = "0.00000",
                               .format = "(f10.5)", .width = 10},
                              {.id = FieldAtomY, .kind = FieldReal, .caption = "y :", .text = "0.00000",
                               .format = "(f10.5)", .width = 10},
                              {.id = FieldAtomZ, .kind = FieldReal, .caption = "z :", .text = "0.00000",
                               .format = "(f10.5)", .width = 10},
                              {.id = FieldMultiplicity, .kind = FieldInteger, .caption = "Multiplicity :",
                               .text = "0", .width = 6, .state = FieldDisabled}}});
  // The radius limit is just under the largest 32-bit real, so in practice there is no upper bound
  // and a value at the limit still fits a float. The four sliders run from 0 to 100.
  // FieldPageDelete has the same number, 1112, as FieldKvectorDelete, so the two can be told apart
  // only by their dialog.
  WDialogRegister(
      {.id = PageAtomDisplay, .title = "Display",
       .fields = {{.id = FieldShowAtom, .kind = FieldCheckBox, .caption = "Show atom", .checked = true},
                  real_spin(FieldAtomRadius, "Radius", 0.0, 3.4028e38, "1.0000", "(f8.4)"),
                  {.id = FieldFromTable, .kind = FieldRadio, .caption = "From table", .checked = true},
                  {.id = FieldUserColour, .kind = FieldRadio, .caption = "User defined", .beside = true},
                  label(FieldAtomRedLabel, "Red"), slider(FieldAtomRed, 100),
                  label(FieldAtomGreenLabel, "Green"), slider(FieldAtomGreen, 100),
                  label(FieldAtomBlueLabel, "Blue"), slider(FieldAtomBlue, 100),
                  label(FieldAtomAlphaLabel, "Transparency"), slider(FieldAtomAlpha, 100),
                  {.id = FieldPageDelete, .kind = FieldPushButton, .caption = "Delete"}}});
  // Both choices and the six values below are registered disabled, so the page shows them without
  // taking input.
  std::vector<DialogField> thermal = {
      {.id = FieldIsotropic, .kind = FieldRadio, .caption = "Isotropic", .checked = true, .state = FieldDisabled},
      {.id = FieldAnisotropic, .kind = FieldRadio, .caption = "Anisotropic", .beside = true,
       .state = FieldDisabled}};
  const char* us[] = {"U11 :", "U22 :", "U33 :", "U12 :", "U13 :", "U23 :"};
  // The numbers go up in twos, from 1090 for U11 to 1100 for U23, and have no names in the Field
  // enum. FieldShowAtom follows at 1101, so the run cannot grow without a clash. Three values
  // share a row: the diagonal terms first, then the off-diagonal ones.
  for (int i = 0; i < 6; ++i)
    thermal.push_back({.id = 1090 + 2 * i, .kind = FieldReal, .caption = us[i], .beside = i % 3 != 0,
                       .text = "0.00000", .format = "(f10.5)", .width = 10, .state = FieldDisabled});
  WDialogRegister({.id = PageAtomThermal, .title = "Thermal par.", .fields = thermal});

  // Built like the atoms dialog: a list whose first row stands for a new bond, and two tabs whose
  // pages are registered next.
  WDialogRegister({.id = DlgBonds, .title = "Bonds...",
                   .fields = {{.id = FieldBondList, .kind = FieldList, .caption = "Bonds", .options = {"-New bond-"},
                               .width = 26, .height = 12},
                              {.id = FieldBondTabs, .kind = FieldTab, .beside = true,
                               .pages = {PageBondGeneral, PageBondDisplay}},
                              {.id = FieldBondInsert, .kind = FieldPushButton, .caption = "Insert"},
                              {.id = FieldBondDelete, .kind = FieldPushButton, .caption = "Delete", .beside = true},
                              close_button(), help_button()}});
  // The two names are read as symbols or as labels according to the radio buttons. They allow 10
  // characters because an atom label can be that long. The distances start as a window from 0 to 2
  // and cannot go above 20.
  WDialogRegister(
      {.id = PageBondGeneral, .title = "General",
       .fields = {{.id = FieldConnectBox, .kind = FieldGroup, .caption = "Connect by ..."},
                  {.id = FieldBySpecies, .kind = FieldRadio, .caption = "Symbol", .parent = FieldConnectBox,
                   .checked = true},
                  {.id = FieldByLabel, .kind = FieldRadio, .caption = "Label", .parent = FieldConnectBox,
                   .beside = true},
                  {.id = FieldBondName1, .kind = FieldText, .caption = "Atom 1", .max_length = 10, .width = 10},
                  {.id = FieldBondName2, .kind = FieldText, .caption = "Atom 2", .max_length = 10, .width = 10},
                  real_spin(FieldDmin, "Min distance", 0.0, 20.0, "0.0000", "(f8.4)"),
                  real_spin(FieldDmax, "Max distance", 0.0, 20.0, "2.0000", "(f8.4)")}});
  // Only the first label number has a name. The others are counted from it: 1159 to 1162 for red,
  // green, blue and transparency, which ends just before FieldBondRed at 1163. Another label added
  // here would collide with that slider.
  WDialogRegister(
      {.id = PageBondDisplay, .title = "Display",
       .fields = {{.id = FieldShowBond, .kind = FieldCheckBox, .caption = "Show bond", .checked = true},
                  real_spin(FieldBondRadius, "Radius", 0.0, 3.4028e38, "1.0000", "(f8.4)"),
                  {.id = FieldFromAtoms, .kind = FieldRadio, .caption = "From atoms", .checked = true},
                  {.id = FieldBondUserColour, .kind = FieldRadio, .caption = "User defined", .beside = true},
                  label(FieldBondRedLabel, "Red"), slider(FieldBondRed, 100),
                  label(FieldBondRedLabel + 1, "Green"), slider(FieldBondGreen, 100),
                  label(FieldBondRedLabel + 2, "Blue"), slider(FieldBondBlue, 100),
                  label(FieldBondRedLabel + 3, "Transparency"), slider(FieldBondAlpha, 100)}});

  // The list begins with a row for a new vector. The components kx, ky and kz share one row and
  // are edited outside the list, with Insert and Delete below them.
  WDialogRegister({.id = DlgMagneticPhase, .title = "Magnetic phase...",
                   .fields = {{.id = FieldLatticeType, .kind = FieldCombo, .caption = "Lattice type :",
                               .options = {"P", "A", "B", "C", "I", "R", "F"}, .width = 6},
                              {.id = FieldKvectorList, .kind = FieldList, .caption = "Propagation vectors",
                               .options = {"-New k vector-"}, .width = 30, .height = 6},
                              {.id = FieldKx, .kind = FieldReal, .caption = "kx :", .text = "0.0000",
                               .format = "(f8.4)", .width = 8},
                              {.id = FieldKy, .kind = FieldReal, .caption = "ky :", .beside = true, .text = "0.0000",
                               .format = "(f8.4)", .width = 8},
                              {.id = FieldKz, .kind = FieldReal, .caption = "kz :", .beside = true, .text = "0.0000",
                               .format = "(f8.4)", .width = 8},
                              {.id = FieldKvectorInsert, .kind = FieldPushButton, .caption = "Insert"},
                              {.id = FieldKvectorDelete, .kind = FieldPushButton, .caption = "Delete",
                               .beside = true},
                              close_button(), help_button()}});
  // Two lists stand side by side, each with its own text field and its own Insert and Delete
  // numbers, so an operator can be edited in one without touching the other. Unlike the atom and
  // bond lists they are registered without a first row. The texts hold 80 characters though the
  // fields are only 24 wide.
  WDialogRegister({.id = DlgMagneticOperators, .title = "Magnetic symmetry operators ...",
                   .fields = {{.id = FieldSymmList, .kind = FieldList, .caption = "SYMM", .width = 30, .height = 8},
                              {.id = FieldMsymList, .kind = FieldList, .caption = "MSYM", .beside = true,
                               .width = 30, .height = 8},
                              {.id = FieldSymmText, .kind = FieldText, .caption = "SYMM :", .max_length = 80,
                               .width = 24},
                              {.id = FieldMsymText, .kind = FieldText, .caption = "MSYM :", .beside = true,
                               .max_length = 80, .width = 24},
                              {.id = FieldSymmInsert, .kind = FieldPushButton, .caption = "Insert"},
                              {.id = FieldSymmDelete, .kind = FieldPushButton, .caption = "Delete", .beside = true},
                              {.id = FieldMsymInsert, .kind = FieldPushButton, .caption = "Insert", .beside = true},
                              {.id = FieldMsymDelete, .kind = FieldPushButton, .caption = "Delete", .beside = true},
                              close_button(), help_button()}});
}

void register_option_dialogs() {
  std::vector<DialogField> box;
  // The captions must keep the order of box_fields, minimum before maximum, since the loop below
  // tells the two apart by whether the index is odd.
  const char* names[] = {"Xmin :", "Xmax :", "Ymin :", "Ymax :", "Zmin :", "Zmax :"};
  for (std::size_t i = 0; i < box_fields.size(); ++i) {
    // Even indices are minima and start at -0.15, odd ones are maxima and start at 1.15, so the
    // first box reaches 0.15 beyond 0 to 1 on each side. For i = 3 this gives Ymax with 1.15.
    DialogField f = real_spin(box_fields[i], names[i], -50.0, 50.0, i % 2 ? "1.15" : "-0.15", "(f7.2)");
    // Set afterwards because real_spin has no argument for it. Each maximum then shares a row with
    // its minimum.
    f.beside = i % 2 != 0;
    box.push_back(f);
  }
  box.insert(box.end(), {apply_button(), close_button(), help_button()});
  WDialogRegister({.id = DlgBox, .title = "Box limits...", .fields = box});

  // The ranges differ because the values are used differently: quality up to 60 and shininess up
  // to 128 are passed on as they are, while the specular sliders are percentages divided by 100.
  // The group 1180 is listed before the fields that name it as parent.
  WDialogRegister({.id = DlgGraphics, .title = "Graphics...",
                   .fields = {label(1170, "Graphic quality"), label(1172, "Min."), slider(FieldQuality, 60),
                              {.id = 1173, .kind = FieldStatic, .caption = "Max.", .beside = true},
                              label(1174, "Shininess"), slider(FieldShininess, 128),
                              {.id = 1180, .kind = FieldGroup, .caption = "Specular color"},
                              label(1184, "Red", 1180), slider(FieldSpecularRed, 100, 1180),
                              label(1185, "Green", 1180), slider(FieldSpecularGreen, 100, 1180),
                              label(1186, "Blue", 1180), slider(FieldSpecularBlue, 100, 1180),
                              close_button(), help_button()}});
  // The lamp starts at 0, 0, 50. The sliders start at "0" only until fill_option_dialogs writes
  // the current colour and position over these texts. Apply reads the three position spinners
  // again; the colours follow their sliders.
  WDialogRegister({.id = DlgLamp, .title = "Lamp...",
                   .fields = {{.id = 1188, .kind = FieldGroup, .caption = "Position"},
                              real_spin(FieldLampX, "X", -1000.0, 1000.0, "0.00", "(f8.2)", 1188),
                              real_spin(FieldLampY, "Y", -1000.0, 1000.0, "0.00", "(f8.2)", 1188),
                              real_spin(FieldLampZ, "Z", -1000.0, 1000.0, "50.00", "(f8.2)", 1188),
                              {.id = 1195, .kind = FieldGroup, .caption = "Color"},
                              label(1192, "Red", 1195), slider(FieldLampRed, 100, 1195),
                              label(1193, "Green", 1195), slider(FieldLampGreen, 100, 1195),
                              label(1194, "Blue", 1195), slider(FieldLampBlue, 100, 1195),
                              apply_button(), close_button(), help_button()}});
  // The three sliders are percentages of an arrow of length 1. There is no Apply button, because
  // moment_changed acts on each change as it is reported. Arrow length and width concern the head,
  // and moment radius the shaft.
  WDialogRegister({.id = DlgMoment, .title = "Magnetic moment...",
                   .fields = {label(1200, "Arrow length"), slider(FieldArrowLength, 100),
                              label(1201, "Arrow width"), slider(FieldArrowWidth, 100),
                              label(1206, "Moment radius"), slider(FieldMomentRadius, 100),
                              close_button(), help_button()}});
  // The position is in fractions of the cell, so it can be negative or beyond 1; the starting
  // -0.30 puts the axes outside the cell's origin corner. RGB is the checked colour choice, and
  // Change stands beside Single in the same group.
  WDialogRegister(
      {.id = DlgAxes, .title = "Axes...",
       .fields = {{.id = 1040, .kind = FieldGroup, .caption = "Position"},
                  real_spin(FieldAxesX, "x", -50.0, 50.0, "-0.30", "(f8.2)", 1040),
                  real_spin(FieldAxesY, "y", -50.0, 50.0, "-0.30", "(f8.2)", 1040),
                  real_spin(FieldAxesZ, "z", -50.0, 50.0, "-0.30", "(f8.2)", 1040),
                  {.id = FieldAxesLabels, .kind = FieldCheckBox, .caption = "Show labels", .checked = true},
                  {.id = 1065, .kind = FieldGroup, .caption = "Color"},
                  {.id = FieldAxesRgb, .kind = FieldRadio, .caption = "RGB", .parent = 1065, .checked = true},
                  {.id = FieldAxesSingle, .kind = FieldRadio, .caption = "Single", .parent = 1065, .beside = true},
                  {.id = FieldAxesChange, .kind = FieldPushButton, .caption = "Change", .parent = 1065,
                   .beside = true},
                  close_button(), help_button()}});
}

}  // namespace

// Call this once before fill_option_dialogs or anything else that selects a dialog, since they
// refer to dialogs and fields by the numbers registered here.
void register_resources() {
  register_menu();
  register_toolbars();
  register_main_dialogs();
  register_structure_dialogs();
  register_option_dialogs();
}

}  // namespace tdw_resources
