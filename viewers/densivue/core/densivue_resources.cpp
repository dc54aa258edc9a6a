// The menu, toolbar and dialog tables of densivue.
#include "densivue_resources.h"

#include <string>
#include <vector>

#include "gui_kit.h"

namespace densivue_resources {

namespace {

using namespace gui;

// Describes the menu, the toolbars and the dialogs as tables and hands them to the GUI kit.
// Control enters through register_resources, which runs the four register functions in turn;
// nothing here reacts to a command or reads a field back. Small builder functions return fields
// with their common members filled in, so that the tables stay short and alike. Numbers tie a
// table to the code that answers it: commands, dialogs and buttons take theirs from the header,
// while the other fields carry plain literals. The limit below bounds both the atom count and the
// atom grid.
constexpr int max_grid_atoms = 800;

// Nesting comes from order and level alone, since no entry names its parent: a level 2 entry
// belongs to the nearest heading above it. Moving a line can therefore move a command to another
// menu. Headings have id 0 and no level. Cmd_Plot and Cmd_Quit also leave the level out, but carry
// a command number, so they are commands standing among the headings.
void register_menus() {
  WMenuRegister(Main_Menu, {
      {.id = 0, .text = "&File"},
      {.id = Cmd_New, .text = "&New", .level = 2, .hint = "Interactive Input Data"},
      {.id = Cmd_Open, .text = "&Open", .level = 2, .hint = "Open an Input Data File"},
      {.level = 2, .separator = true},
      {.id = Cmd_Save, .text = "&Save", .level = 2, .hint = "Save the Current Data in a File"},
      {.level = 2, .separator = true},
      {.id = Cmd_Print_File, .text = "Print &File", .level = 2},
      {.level = 2, .separator = true},
      {.id = Cmd_Exit, .text = "E&xit", .level = 2},
      {.id = 0, .text = "&Edit"},
      {.id = Cmd_Title, .text = "&Title", .level = 2},
      {.id = Cmd_Data_Files, .text = "Data Files", .level = 2},
      {.level = 2, .separator = true},
      {.id = Cmd_Cell, .text = "&Cell Parameters", .level = 2},
      {.id = Cmd_Space_Group, .text = "&Space Group", .level = 2},
      {.level = 2, .separator = true},
      {.id = Cmd_Atoms, .text = "&Atoms", .level = 2},
      {.id = Cmd_List, .text = "&List Informations", .level = 2},
      {.level = 2, .separator = true},
      {.id = Cmd_Fourier_Procedure, .text = "&Fourier Procedure", .level = 2},
      {.id = Cmd_Reflections, .text = "&Reflections", .level = 2},
      {.level = 2, .separator = true},
      {.id = Cmd_Scan_Peaks, .text = "Scan &Peaks", .level = 2},
      {.id = 0, .text = "Calculations"},
      {.id = Cmd_Fourier_Program, .text = "Fourier Program", .level = 2, .hint = "Fourier Calculations"},
      {.level = 2, .separator = true},
      {.id = Cmd_Output_Fourier, .text = "Output Fourier", .level = 2, .hint = "View the Fourier Calculations Output"},
      {.id = Cmd_Plot, .text = "&Plot", .hint = "Plot the Fourier Maps"},
      {.id = 0, .text = "Help"},
      {.id = Cmd_Help, .text = "H&elp", .level = 2, .hint = "Help File"},
      {.id = Cmd_About, .text = "&About...", .level = 2},
      {.id = Cmd_Quit, .text = "&Quit", .hint = "Exit of the Graphic Part"},
  });
}

// Buttons send the command numbers given in the header, and an entry with id 0 and nothing else
// divides two groups of buttons.
void register_toolbars() {
  // These buttons reuse the numbers of menu commands, so one handler serves both ways in. Their
  // tooltips repeat the hints of the menu entries word for word; a changed text has to be changed
  // in register_menus too.
  WToolbarRegister(Main_Toolbar, {
      {.id = Cmd_New, .tooltip = "Interactive Input Data", .image = "new"},
      {.id = Cmd_Open, .tooltip = "Open an Input Data File", .image = "open"},
      {.id = Cmd_Save, .tooltip = "Save the Current Data in a File", .image = "save"},
      {.id = 0},
      {.id = Cmd_Fourier_Program, .tooltip = "Fourier Calculations", .image = "run"},
      {.id = Cmd_Output_Fourier, .tooltip = "View the Fourier Calculations Output", .image = "edit"},
      {.id = Cmd_Plot, .tooltip = "Plot the Fourier Maps", .image = "contour"},
      {.id = 0},
      {.id = Cmd_Help, .tooltip = "Help File", .image = "help"},
      {.id = Cmd_Quit, .tooltip = "Exit of the Graphic Part", .image = "exit"},
  });
  // Images are named, not numbered, and several names also serve the main toolbar for another
  // command: "run" is the Fourier program there and the animation here, "save" is Cmd_Save there
  // and the PostScript file here. Replacing such a picture changes both toolbars.
  WToolbarRegister(Plot_Toolbar_1, {
      {.id = Plot_Contour_2D, .tooltip = "Contour 2D", .image = "contour"},
      {.id = Plot_Fill_2D, .tooltip = "Fill Contour 2D", .image = "view_2d"},
      {.id = Plot_Contour_3D, .tooltip = "Contour 3D", .image = "view_3d"},
      {.id = Plot_Isosurface, .tooltip = "Isosurface", .image = "densivue"},
      {.id = 0},
      {.id = Plot_Next_Axis, .tooltip = "X, Y, Z Perspective", .image = "rotate"},
      {.id = Plot_Layer_Up, .tooltip = "Actual Layer +1", .image = "up"},
      {.id = Plot_Layer_Down, .tooltip = "Actual Layer -1", .image = "down"},
      {.id = Plot_Add_Layers, .tooltip = "Adding layers to one", .image = "frame_increase"},
      {.id = Plot_Animation, .tooltip = "Simulation Show", .image = "run"},
      {.id = 0},
      {.id = Plot_Pointer, .tooltip = "Active the Pointer", .image = "find"},
      {.id = Plot_Atoms, .tooltip = "Active the Atoms Representation", .image = "cell"},
      {.id = 0},
      {.id = Plot_Print, .tooltip = "Print the actual view", .image = "print"},
      {.id = Plot_Vector_File,
       .tooltip = "Create a PDF or SVG File of the actual vision (in place of a Windows Metafile)", .image = "export"},
      {.id = Plot_PostScript, .tooltip = "Create a Postscript File of the actual vision", .image = "save"},
      {.id = Plot_Ascii, .tooltip = "Create an ASCII File of the actual vision", .image = "edit"},
      {.id = 0},
      {.id = Plot_Reset, .tooltip = "Initialize all graphics parameters", .image = "reset"},
      {.id = 0},
      {.id = Plot_Leave, .tooltip = "Exit on Graphics part", .image = "exit"},
  });
  // The two colour buttons give a short label, "Bg" or "Fg", where the other buttons name an
  // image.
  WToolbarRegister(Plot_Toolbar_2, {
      {.id = Plot_Map_Limits, .tooltip = "Limits of the Fourier Map", .image = "xmin_xmax"},
      {.id = Plot_Plane, .tooltip = "Defining a Plane", .image = "fit"},
      {.id = Plot_Levels, .tooltip = "Defining Levels on Maps", .image = "settings"},
      {.id = Plot_Perspective, .tooltip = "Defining Perspective of Graphics", .image = "zoom"},
      {.id = 0},
      {.id = Plot_Legends, .tooltip = "On/OFF Legends", .image = "properties"},
      {.id = 0},
      {.id = Plot_Background, .tooltip = "Background colours", .label = "Bg"},
      {.id = Plot_Foreground, .tooltip = "Foreground Colours", .label = "Fg"},
  });
}

// Button_OK is the same number in every dialog that uses this builder, so a handler must also know
// which dialog the press came from. This is the button marked as the default one.
DialogField ok_button() { return {.id = Button_OK, .kind = FieldPushButton, .caption = "OK", .default_button = true}; }
// Differs from ok_button in number and caption, and leaves default_button unset so that a dialog
// with both has one default.
DialogField cancel_button() { return {.id = Button_Cancel, .kind = FieldPushButton, .caption = "Cancel"}; }

// Builds a number field of width 10 that accepts low to high. The format is a Fortran edit
// descriptor: "(F8.4)" means 8 characters with 4 decimals, so 200 becomes "200.0000" and just
// fits. An empty format fixes no form. Parent 0 means that the field lies in no group box, and
// beside puts it on the row of the field before it. No starting text is set; with_text adds one.
DialogField real_field(int id, const std::string& caption, double low, double high, const std::string& format,
                       int parent = 0, bool beside = false) {
  // C++ wants designated initializers in the order in which the struct declares its members, here
  // as in the tables below. A member added out of order does not compile.
  return {.id = id, .kind = FieldReal, .caption = caption, .parent = parent, .beside = beside, .low = low,
          .high = high, .format = format, .width = 10};
}

// Takes the field by value, so it changes and returns its own copy. That lets it wrap a real_field
// call inside a table, as in with_text(real_field(...), "0").
DialogField with_text(DialogField field, const std::string& text) {
  field.text = text;
  return field;
}

// Unlike real_field, it takes the starting text as a required argument. The text is a string and
// is not compared with low and high here, so the caller has to choose one inside the range.
DialogField spin(int id, const std::string& caption, double low, double high, const std::string& text, int parent = 0,
                 bool beside = false) {
  return {.id = id, .kind = FieldIntegerSpin, .caption = caption, .parent = parent, .beside = beside, .text = text,
          .low = low, .high = high};
}

// Registers the eight pages first and then Dlg_Input, whose tab field lists them. Field numbers
// are not unique across the pages: 1271 is the Browse button of both the atoms page and the
// reflections page, so code that reacts to it must know the page as well.
void register_input_dialog() {
  // The Change... button has beside set and so stands on the row of the work directory above it.
  // Putting another field between the two would attach the button to that one.
  WDialogRegister({.id = Page_Data_Files, .title = "Data Files", .fields = {
      {.id = 1028, .kind = FieldText, .caption = "Codefile:", .width = 30},
      {.id = 1078, .kind = FieldText, .caption = "Work Directory:", .width = 30},
      {.id = 1082, .kind = FieldPushButton, .caption = "Change...", .beside = true},
      {.id = 1049, .kind = FieldText, .caption = "Output file:", .width = 30},
      {.id = 1063, .kind = FieldCheckBox, .caption = "Binary file"},
  }});
  // Lengths and angles alternate so that each row shows an edge with an angle beside it. The
  // numbers run by kind instead: an edge's number plus 3 is that of the angle on its row, as 1008
  // for a and 1011 for alpha.
  WDialogRegister({.id = Page_Cell, .title = "Cell Parameters", .fields = {
      real_field(1008, "a:", 0, 200, "(F8.4)"),
      real_field(1011, "alpha:", 0, 150, "(F8.3)", 0, true),
      real_field(1009, "b:", 0, 200, "(F8.4)"),
      real_field(1012, "beta:", 0, 150, "(F8.3)", 0, true),
      real_field(1010, "c:", 0, 200, "(F8.4)"),
      real_field(1013, "gamma:", 0, 150, "(F8.3)", 0, true),
  }});
  // The three ways of giving the group are one choice: their radio buttons follow one another in
  // a box of their own, and the fields they choose stand in the box beside it, row for row.
  WDialogRegister({.id = Page_Space_Group, .title = "Space Group", .fields = {
      {.id = 1107, .kind = FieldGroup},
      {.id = 1021, .kind = FieldRadio, .caption = "Number on International Tables:", .parent = 1107},
      {.id = 1022, .kind = FieldRadio, .caption = "Hermann-Mauguin Symbol:", .parent = 1107, .checked = true},
      {.id = 1023, .kind = FieldRadio, .caption = "Hall Symbol:", .parent = 1107},
      {.id = 1108, .kind = FieldGroup, .beside = true},
      spin(1020, "", 0, 230, "0", 1108),
      {.id = 1017, .kind = FieldCombo, .parent = 1108, .width = 16},
      {.id = 1018, .kind = FieldCombo, .parent = 1108, .width = 20},
  }});
  // The synthesis settings and the grid settings have a group box each, and a field joins its box
  // through the parent number. The radio buttons 1019 and 1024 share box 1102 and form one choice,
  // with Automatic set at the start. F000 and Scale have an empty format, so their starting texts
  // "0" and "1" stand as written.
  WDialogRegister({.id = Page_Fourier, .title = "Fourier Calculations", .fields = {
      {.id = 1101, .kind = FieldGroup, .caption = "Fourier Synthesis"},
      {.id = 1016, .kind = FieldCombo, .parent = 1101,
       .options = {"Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference", "Fobs Patterson", "Fcal Patterson",
                   "A,B User defined"}, .option = 1},
      with_text(real_field(1014, "F000:", -1e9, 1e9, "", 1101), "0"),
      with_text(real_field(1015, "Scale:", -1e9, 1e9, "", 1101), "1"),
      {.id = 1102, .kind = FieldGroup, .caption = "Grid Dimensions"},
      {.id = 1019, .kind = FieldRadio, .caption = "Automatic", .parent = 1102, .checked = true},
      {.id = 1024, .kind = FieldRadio, .caption = "User defined", .parent = 1102, .beside = true},
      spin(1025, "Nx:", 0, 1000, "0", 1102),
      spin(1026, "Ny:", 0, 1000, "0", 1102, true),
      spin(1027, "Nz:", 0, 1000, "0", 1102, true),
  }});
  // Row labels for the rows that the grid shows at first: "Atom 1", "Atom 2" and "Atom 3". The
  // loop bound has to agree with .rows = 3 in the grid below; growing one without the other leaves
  // rows without a label or labels without a row.
  std::vector<std::string> atom_rows;
  for (int i = 1; i <= 3; ++i) atom_rows.push_back("Atom " + std::to_string(i));
  // Makes a real column for the grid. Occ and B use it as well as the three coordinates, so a
  // change of width or format here reaches five columns. Width 9 leaves one place more than the 8
  // characters of "(f8.4)".
  const auto coordinate = [](const std::string& heading) {
    return GridColumn{.kind = FieldReal, .heading = heading, .width = 9, .format = "(f8.4)"};
  };
  // The three radio buttons lie in no group box and follow one another directly, with "Not using
  // atoms" set at the start. The count field and the grid's max_rows both use max_grid_atoms, so
  // the user cannot ask for more atoms than the grid can hold; raise the constant, not one of its
  // uses.
  WDialogRegister({.id = Page_Atoms, .title = "Atoms List", .fields = {
      {.id = 1003, .kind = FieldRadio, .caption = "Not using atoms", .checked = true},
      {.id = 1004, .kind = FieldRadio, .caption = "Atoms in a file", .beside = true},
      {.id = 1005, .kind = FieldRadio, .caption = "Atoms list", .beside = true},
      {.id = 1006, .kind = FieldText, .caption = "Atoms file:", .width = 30},
      {.id = 1271, .kind = FieldPushButton, .caption = "Browse", .beside = true},
      spin(1268, "Number of Atoms:", 0, max_grid_atoms, "0"),
      {.id = 1007, .kind = FieldGrid, .height = 8,
       .columns = {{.kind = FieldText, .heading = "Label", .width = 6, .max_length = 10}, coordinate("x/a"),
                   coordinate("y/b"), coordinate("z/c"), coordinate("Occ"), coordinate("B")},
       .rows = 3, .max_rows = max_grid_atoms, .row_labels = atom_rows},
  }});
  // The spins give a column number for each quantity. At the start h, k, l, Fo, Fc, SFo and Ph
  // hold 1 to 7 in that order, while A and B hold 0. Their field numbers do not follow this order:
  // 1131 is Ph, 1132 is k and 1140 is SFo, so a handler cannot reach the columns by counting up
  // from 1130.
  WDialogRegister({.id = Page_Reflections, .title = "Reflections", .fields = {
      {.id = 1050, .kind = FieldText, .caption = "Reflection file:", .width = 30},
      {.id = 1271, .kind = FieldPushButton, .caption = "Browse", .beside = true},
      {.id = 1103, .kind = FieldGroup, .caption = "Column Sort"},
      spin(1130, "h", 0, 10, "1", 1103),
      spin(1132, "k", 0, 10, "2", 1103, true),
      spin(1133, "l", 0, 10, "3", 1103, true),
      spin(1134, "Fo", 0, 10, "4", 1103),
      spin(1135, "Fc", 0, 10, "5", 1103, true),
      spin(1140, "SFo", 0, 10, "6", 1103, true),
      spin(1131, "Ph", 0, 10, "7", 1103),
      spin(1136, "A", 0, 10, "0", 1103, true),
      spin(1137, "B", 0, 10, "0", 1103, true),
      {.id = 1104, .kind = FieldGroup, .caption = "Limits"},
      with_text(real_field(1077, "S min:", -1e6, 1e6, "(f8.3)", 1104), "0.000"),
      with_text(real_field(1149, "S max:", -1e6, 1e6, "(f8.3)", 1104, true), "0.000"),
      with_text(real_field(1150, "Sigma:", -1e6, 1e6, "(f8.3)", 1104, true), "0.000"),
  }});
  // The peaks file is read-only: the user sees the name but cannot type one, so its text has to be
  // set by the program.
  WDialogRegister({.id = Page_Peaks, .title = "Search Peaks", .fields = {
      {.id = 1031, .kind = FieldCheckBox, .caption = "Active search procedure"},
      spin(1030, "Numer of peaks to found:", 0, 1000, "0"),
      {.id = 1123, .kind = FieldText, .caption = "Peaks File:", .width = 30, .state = FieldReadOnly},
  }});
  // Field 1122 and field 1126 are both a "d max", one in the box for distances and one in the box
  // for angles. The parent number is what tells them apart on the screen.
  WDialogRegister({.id = Page_List, .title = "Output Information", .fields = {
      {.id = 1064, .kind = FieldCheckBox, .caption = "List atoms on Unit cell"},
      {.id = 1118, .kind = FieldCheckBox, .caption = "Geometric Calculations"},
      {.id = 1105, .kind = FieldGroup, .caption = "Interatomic distances"},
      real_field(1119, "d min (A) :", 0, 1e4, "(f8.3)", 1105),
      real_field(1122, "d max (A):", 0, 1e4, "(f8.3)", 1105, true),
      {.id = 1106, .kind = FieldGroup, .caption = "Interatomic angles"},
      real_field(1126, "d max (A) :", 0, 1e4, "(f8.3)", 1106),
  }});
  // OK and Cancel stand on the outer dialog and not on the pages, so one press covers the whole
  // input. The order of the tabs is the order of this list, not that of the page numbers: Fourier
  // is 106, Atoms 118 and Reflections 115. The title lies outside the tab and stays visible on
  // each page; it takes up to 80 characters.
  WDialogRegister({.id = Dlg_Input, .title = "Input Data", .fields = {
      {.id = 1148, .kind = FieldGroup, .caption = "Title"},
      {.id = 1147, .kind = FieldText, .parent = 1148, .max_length = 80, .width = 112},
      {.id = 1002, .kind = FieldTab, .pages = {Page_Data_Files, Page_Cell, Page_Space_Group, Page_Fourier, Page_Atoms,
                                               Page_Reflections, Page_Peaks, Page_List}},
      ok_button(),
      cancel_button(),
  }});
}

// These dialogs stand alone, so each brings its own buttons. Only Dlg_Running has none.
void register_plot_dialogs() {
  // The three points are plain text fields, so their content has to be parsed by the code that
  // reads them. The radius starts at 5.00 and moves by 0.5, so one step up gives 5.50; it stays
  // within 0.1 and 100, which keeps it above zero.
  WDialogRegister({.id = Dlg_Plane, .title = "Plane defined by 3 points", .fields = {
      {.id = 1095, .kind = FieldText, .caption = "P1:", .max_length = 80, .width = 42},
      {.id = 1096, .kind = FieldText, .caption = "P2:", .max_length = 80, .width = 42},
      {.id = 1097, .kind = FieldText, .caption = "P3:", .max_length = 80, .width = 42},
      {.id = 1059, .kind = FieldRealSpin, .caption = "Visualization radius:", .text = "5.00", .low = 0.1, .high = 100,
       .format = "(f6.2)", .step = 0.5},
      {.id = 1060, .kind = FieldStatic, .caption = "Angstroms", .beside = true},
      ok_button(),
      cancel_button(),
  }});
  // Holds a single static text and no button, so the user has nothing to answer; the program has
  // to put this notice up and take it down.
  WDialogRegister({.id = Dlg_Running, .title = "", .fields = {
      {.id = 1001, .kind = FieldStatic, .caption = "Fourier Program is running...", .font_size = 12, .bold = true},
  }});
  // From and To lie in the group box, while the three ways of summing follow outside it as one
  // choice, with Sum All set at the start.
  WDialogRegister({.id = Dlg_Add_Layers, .title = "Adding Layers", .fields = {
      {.id = 1114, .kind = FieldGroup, .caption = "Active View Direction"},
      real_field(1115, "From:", -1, 1.999, "(f6.4)", 1114),
      real_field(1173, "To:", -1, 1.999, "(f6.4)", 1114, true),
      {.id = 1098, .kind = FieldRadio, .caption = "Sum All", .checked = true},
      {.id = 1099, .kind = FieldRadio, .caption = "Sum Positive", .beside = true},
      {.id = 1100, .kind = FieldRadio, .caption = "Sum Negative", .beside = true},
      ok_button(),
      cancel_button(),
  }});
  // The rows pair a minimum with its maximum, but the numbers run by kind: the minima are 1071 to
  // 1073 and the maxima 1074 to 1076. For axis c, counted from 0, the pair is 1071 + c and 1074 +
  // c, so y has 1072 and 1075. There is no Cancel button.
  WDialogRegister({.id = Dlg_Map_Limits, .title = "Limits of Fourier Map", .fields = {
      {.id = 1070, .kind = FieldGroup, .caption = "Fourier Limits"},
      real_field(1071, "X Minimum:", -1e4, 1e4, "(f8.3)", 1070),
      real_field(1074, "Maximum:", -1e4, 1e4, "(f8.3)", 1070, true),
      real_field(1072, "Y Minimum:", -1e4, 1e4, "(f8.3)", 1070),
      real_field(1075, "Maximum:", -1e4, 1e4, "(f8.3)", 1070, true),
      real_field(1073, "Z Minimum:", -1e4, 1e4, "(f8.3)", 1070),
      real_field(1076, "Maximum:", -1e4, 1e4, "(f8.3)", 1070, true),
      ok_button(),
  }});
  // Built in a vector and not in place like the other dialogs, because the loop below appends the
  // colour fields.
  std::vector<DialogField> colours = {
      {.id = 1198, .kind = FieldRadio, .caption = "Use Set #1", .checked = true},
      {.id = 1221, .kind = FieldRadio, .caption = "Use Set #2", .beside = true},
      {.id = 1242, .kind = FieldRadio, .caption = "Use Set User", .beside = true},
      {.id = 1197, .kind = FieldStatic, .caption = "User colours of levels 1 to 20 (click a level to choose it):"},
  };
  // Makes two rows of ten: beside is false for i = 0 and i = 10, which start a row. The numbers
  // run from 1222 to 1241, so a level is its number less 1221. There is no room for more, as 1242
  // is already the "Use Set User" button.
  for (int i = 0; i < 20; ++i)
    colours.push_back({.id = 1222 + i, .kind = FieldPicture, .beside = i % 10 != 0, .width = 24, .height = 24});
  // Pushed after the loop so that the buttons follow the colour fields in the dialog.
  colours.push_back(ok_button());
  colours.push_back(cancel_button());
  WDialogRegister({.id = Dlg_Level_Colours, .title = "Levels Colours", .fields = colours});
  // Version and date are read-only text fields and not static ones, and have no text here; the
  // program fills them through the numbers 1033 and 1058.
  WDialogRegister({.id = Dlg_About, .title = "Densivue Program", .fields = {
      {.id = 1032, .kind = FieldStatic, .caption = "Densivue: a graphical tool for Fourier maps", .bold = true},
      {.id = 1034, .kind = FieldStatic, .caption = "Version:"},
      {.id = 1033, .kind = FieldText, .beside = true, .width = 8, .state = FieldReadOnly},
      {.id = 1057, .kind = FieldStatic, .caption = "Date:"},
      {.id = 1058, .kind = FieldText, .beside = true, .width = 14, .state = FieldReadOnly},
      {.id = 1035, .kind = FieldGroup, .caption = "Authors"},
      {.id = 1036, .kind = FieldStatic, .caption = "The developers of the Quarvel suite", .parent = 1035},
      ok_button(),
  }});
  // The limit of 20 levels agrees with the 20 colour fields of Dlg_Level_Colours, with the level
  // spin of Dlg_Level_Styles and with the clamp in draw_map_section; change them together. Minimum
  // and maximum have an empty format because a range of 1e30 either way does not fit a fixed form
  // such as "(f8.3)". The increment is read-only, so the program has to supply it.
  WDialogRegister({.id = Dlg_Levels, .title = "Level Density", .fields = {
      spin(1088, "Number of levels:", 1, 20, "20"),
      {.id = 1179, .kind = FieldRadio, .caption = "Density Values", .checked = true},
      {.id = 1180, .kind = FieldRadio, .caption = "Sigma Values", .beside = true},
      real_field(1089, "Minimum:", -1e30, 1e30, ""),
      real_field(1090, "Maximum:", -1e30, 1e30, ""),
      {.id = 1183, .kind = FieldReal, .caption = "Increment:", .width = 10, .state = FieldReadOnly},
      ok_button(),
      cancel_button(),
      {.id = 1243, .kind = FieldPushButton, .caption = "Colours", .beside = true},
      {.id = 1244, .kind = FieldPushButton, .caption = "Style", .beside = true},
  }});
  // Shows the style of one level at a time: the first spin picks the level, and the width and line
  // type belong to it. The radio buttons stand in the order of the line types 1 to 4 that
  // kit_line_type knows: solid, dots, dashes, dot-dash.
  WDialogRegister({.id = Dlg_Level_Styles, .title = "Levels Type", .fields = {
      spin(1246, "Level", 1, 20, "1"),
      spin(1245, "Width", 1, 5, "1", 0, true),
      {.id = 1247, .kind = FieldRadio, .caption = "Solid", .checked = true},
      {.id = 1248, .kind = FieldRadio, .caption = "Dots", .beside = true},
      {.id = 1249, .kind = FieldRadio, .caption = "Dashes", .beside = true},
      {.id = 1250, .kind = FieldRadio, .caption = "Dot/Dash", .beside = true},
      ok_button(),
      cancel_button(),
      {.id = 1254, .kind = FieldPushButton, .caption = "Finish", .beside = true},
  }});
  // The level is entered in sigma units, below zero as well as above, and there is no Cancel
  // button.
  WDialogRegister({.id = Dlg_Iso_Level, .title = "IsoSurface Level", .fields = {
      real_field(1256, "Sigma Level:", -1e4, 1e4, "(f4.1)"),
      ok_button(),
  }});
  // The bytes \xc3\x85 are the UTF-8 form of the Angstrom letter. A hex escape takes in every hex
  // digit that follows it, and the bracket ends it here; a caption with a letter from a to f
  // directly after it would need the string split in two.
  WDialogRegister({.id = Dlg_Iso_Limits, .title = "IsoSurface Limits", .fields = {
      {.id = 1264, .kind = FieldGroup, .caption = "Central Point"},
      real_field(1261, "x/a:", -10, 10, "(f8.4)", 1264),
      real_field(1262, "y/b:", -10, 10, "(f8.4)", 1264, true),
      real_field(1263, "z/c:", -10, 10, "(f8.4)", 1264, true),
      real_field(1260, "Range (\xc3\x85):", 0, 1000, "(f4.2)"),
      ok_button(),
      cancel_button(),
  }});
}

}  // namespace

// The only function here that other files can call, since the rest lie in the unnamed namespace. A
// new register function has no effect until it is called from here.
void register_resources() {
  register_menus();
  register_toolbars();
  register_input_dialog();
  register_plot_dialogs();
}

}  // namespace densivue_resources
