/*
 * Builds the editor's main window: registers its menu and panel, opens it, draws its pictures and
 * switches groups of commands and buttons on and off. Open_Main_Window fixes the order: the kit is
 * started, menu and panel are registered, the window is opened with their ids, and only then are
 * the panel's texts and picture filled in. The field and drawing calls act on whatever is
 * currently selected, so they follow Select_Panel or a selection of their own. Read_Command_Line
 * is independent of the window and leaves its result in editor_state. The About dialog is
 * registered, shown and unloaded within one call.
 */
#include "editor_main_window.h"

#include <cmath>
#include <vector>

#include "editor_state.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "main_window_upkeep.h"
#include "runtime_system.h"

namespace editor_main_window {

namespace {

using namespace gui;
namespace lsu = latx_string_utilities;

constexpr const char* Notice = "Quarvel suite: control files of refinement jobs";

// A command of a popup; hint is the status-bar help of the string table.
MenuItem entry(int id, const char* text, const char* hint = "", int level = 2) {
  return {.id = id, .text = text, .level = level, .hint = hint};
}
// Carries neither id nor text, so it cannot be addressed later to change its state.
MenuItem separator(int level = 2) { return {.level = level, .separator = true}; }

void register_menu() {
  // A flat list in which level and order make the tree: an entry belongs to the nearest entry
  // before it of a lower level, as Empty at level 3 does to User Defined at level 2. Moving a line
  // can therefore move it to another popup.
  WMenuRegister(Main_Menu, {
      {.text = "&File"},
      entry(Cmd_New, "&New", "New Data"),
      entry(Cmd_Open, "&Open ...", "Open Data File"),
      entry(Cmd_Close, "&Close"),
      separator(),
      entry(Cmd_Save, "&Save", "Save Data"),
      entry(Cmd_Save_As, "Save &As...", "Save Data as..."),
      entry(Cmd_Reload, "&Reload", "Reload Data"),
      separator(),
      entry(Cmd_Print, "&Print", "Print file"),
      separator(),
      entry(Cmd_Exit, "E&xit"),
      {.text = "&Editor"},
      entry(Cmd_View_Pcr, "Input Control File (.PCR)", "View PCR file"),
      entry(Cmd_View_Dat, "Input Data File (.DAT)"),
      entry(Cmd_View_Irf, "Instrument Resolution File (.IRF)"),
      entry(Cmd_View_Shp, "Numerical Profile File (.SHP)"),
      entry(Cmd_View_Cor, "Intensity Correction File (.COR)"),
      entry(Cmd_View_Mic, "Microstructural File (.MIC)"),
      separator(),
      entry(Cmd_Unsaved, "Unsaved Input File"),
      entry(Cmd_View_Out, "General Output File (.OUT)", "View Output file"),
      entry(Cmd_View_Sum, "Summary Information File (.SUM)"),
      entry(Cmd_View_Bac, "Background File (.BAC)"),
      entry(Cmd_View_Sub, "Profile Output File (.SUB)"),
      entry(Cmd_View_Hkl, "Reflections Output File (.HKL)"),
      entry(Cmd_View_Int, "Integrated Intensities File (.INT)"),
      entry(Cmd_View_Sym, "Symmetry Output File (.SYM)"),
      entry(Cmd_View_Atm, "Atom List File (.ATM)"),
      entry(Cmd_View_Dis, "Distances/Angles/BVS File (.DIS)"),
      entry(Cmd_View_Inp, "Fourier Input File (.INP)"),
      {.text = "T&ools"},
      entry(Cmd_Tabulo, "Tabulo", "Run Tabulo program"),
      entry(Cmd_Modevec, "Modevec", "Run Modevec profram"),
      entry(Cmd_Quarvel, "Quarvel", "Run Quarvel program"),
      entry(Cmd_Moment, "Moment", "Run Moment program"),
      separator(),
      {.text = "User Defined", .level = 2},
      entry(Cmd_Empty_Tool, "Empty", "", 3),
      separator(),
      {.text = "Conversions", .level = 2},
      entry(Cmd_Cif_To_Pcr, "CIF -> PCR", "Load CIF file", 3),
      entry(Cmd_Ins_To_Pcr, "INS -> PCR", "Load SHELX file", 3),
      {.text = "&Templates"},
      entry(Cmd_Template, "Simple Calculations ..."),
      separator(),
      entry(Cmd_Irf_Tool, "Instrumental Resolution File"),
      {.text = "&Help"},
      entry(Cmd_Manual, "Manual", "Help"),
      entry(Cmd_About, "About..."),
      entry(Cmd_Exit_Bar, "E&xit", "Exit of the Parmora program", 1),
  });
}

// A section button of the panel with its description beside it.
std::vector<DialogField> section(int button, const char* caption, int text, const char* description,
                                 bool first = false) {
  // Both fields name group 1015 as their parent, so that group has to be in the panel. The default
  // button is meant for one section only; General is the one that asks for it.
  return {{.id = button, .kind = FieldPushButton, .caption = caption, .parent = 1015, .width = 16,
           .default_button = first},
          {.id = text, .kind = FieldStatic, .caption = description, .parent = 1015, .beside = true}};
}

// Puts the picture on the left, the group with its section rows beside it, and the notice last.
// The order of the fields is part of the layout, since beside refers to the field before.
void register_panel() {
  DialogTable panel{.id = Main_Panel, .title = "Editor of PCR Files"};
  panel.fields.push_back({.id = Panel_Picture, .kind = FieldPicture, .width = 230, .height = 300});
  panel.fields.push_back({.id = 1015, .kind = FieldGroup, .caption = "Information", .beside = true});
  // Appends the button and the description of a section as a pair, so that the description
  // directly follows the button it stands beside.
  const auto add = [&](std::vector<DialogField> fields) { panel.fields.insert(panel.fields.end(), fields.begin(), fields.end()); };
  add(section(Panel_General, "General", 1010,
              "Title, type of job: Rietveld, Integrated Intensities,  Simulated Annealing, ...", true));
  add(section(Panel_Patterns, "Patterns", 1011,
              "Type of Patterns, profile, background, diffraction geometry, user-given scattering factors ..."));
  add(section(Panel_Phases, "Phases", 1012,
              "Phase name, type of calculations (JBT),  ATZ, contribution to patterns, symmetry, ..."));
  add(section(Panel_Refinement, "Refinement", 1013,
              "Number of cycles, relaxation factors, access to patterns and phases (atoms and profile) parameters"));
  add(section(Panel_Constraints, "Constraints", 1021, "Constraints definitions, adding, deleting, modifying..."));
  add(section(Panel_Restraints, "Box/Restraints", 1014,
              "Fixing range of parameters, distances, angles, magnetic moments and linear restraints"));
  add(section(Panel_Output, "Output", 1056,
              "Output options for patterns and phases:  Reflection lists, Fourier, distances, BVS..."));
  // Registered blank; Open_Main_Window writes the text once the panel exists.
  panel.fields.push_back({.id = Panel_Notice, .kind = FieldStatic, .caption = " "});
  WDialogRegister(panel);
}

// The blank captions 1351 and 1312 are filled by About_Dialog after loading. The ids 1011 to 1015
// also occur in the main panel, so the selected dialog decides which field such an id means.
void register_about() {
  WDialogRegister({.id = About_Dialog_Id, .title = "About...",
                   .fields = {{.id = 1289, .kind = FieldPicture, .width = 96, .height = 96},
                              {.id = 1351, .kind = FieldStatic, .caption = " ", .beside = true, .font_size = 14,
                               .bold = true},
                              {.id = 1312, .kind = FieldStatic, .caption = " "},
                              {.id = 1015, .kind = FieldGroup, .caption = "Authors"},
                              {.id = 1011, .kind = FieldStatic, .caption = "The developers of the Quarvel suite", .parent = 1015},
                              {.id = 1012, .kind = FieldStatic, .caption = "Control-file editor of the refinement program", .parent = 1015},
                              {.id = 1013, .kind = FieldStatic, .caption = "Its control-file model, reader and writer", .parent = 1015},
                              {.id = 1014, .kind = FieldStatic, .caption = "are those of the refinement program", .parent = 1015},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true}}});
}

// The enable group of the menu.
constexpr int File_Menu_Group[] = {Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Reload, Cmd_Print,
                                   Cmd_View_Pcr, Cmd_View_Out, Cmd_Quarvel};
// The enable group of the panel.
constexpr int Panel_Buttons[] = {Panel_General, Panel_Patterns, Panel_Phases, Panel_Refinement,
                                 Panel_Constraints, Panel_Restraints, Panel_Output};

// A small powder pattern: peaks of decreasing height over a flat background.
void draw_pattern(double x0, double x1, double y0, double y1) {
  std::vector<double> x, y;
  // Each peak is a centre, a height and a width, all as fractions of the box. Draw_Default_Picture
  // repeats the centres for its tick marks, so the two lists must be changed together.
  constexpr double peaks[][3] = {{0.12, 0.9, 0.010}, {0.21, 0.45, 0.008}, {0.30, 0.7, 0.009}, {0.42, 0.35, 0.008},
                                 {0.50, 0.55, 0.010}, {0.63, 0.25, 0.009}, {0.71, 0.4, 0.010}, {0.84, 0.2, 0.011}};
  // 401 points in steps of 0.0025, about three steps to the narrowest width of 0.008; with a much
  // coarser step the peak tops would be cut off.
  for (int i = 0; i <= 400; ++i) {
    const double t = i / 400.0;
    // The flat background, as a fraction of the box height. With it the highest peak reaches 0.05
    // + 0.9 = 0.95, so the curve stays inside the box.
    double h = 0.05;
    for (const auto& p : peaks) h += p[1] * std::exp(-std::pow((t - p[0]) / p[2], 2));
    // Maps the fractions to the caller's box: with x0 0.06 and x1 0.94, t = 0.5 falls on 0.5.
    x.push_back(x0 + t * (x1 - x0));
    y.push_back(y0 + h * (y1 - y0));
  }
  IGrPolyLine(x, y);
}

}  // namespace

void Read_Command_Line() {
  // Cleared first, so that a start without an argument leaves an empty file code.
  editor_state::Set_File_Code("");
  if (runtime_system::command_argument_count() < 1) return;
  // Takes at most the first 250 characters of the argument; folder and name are both derived from
  // this shortened text.
  std::string name = runtime_system::get_command_argument(1).substr(0, 250);
  // Must be taken before the path is cut from the name below, which would leave no folder to find.
  const std::string folder = editor_state::Folder_Of(name);
  // Accepts either kind of slash. For "jobs/pbso4.pcr" the name becomes "pbso4.pcr" and the file
  // code the name without its extension; a name without a slash is used as it is.
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string::npos) name = name.substr(separator + 1);
  // Makes the file's folder the working directory, since the file code keeps no path; skipped when
  // there is no folder to change to.
  if (!folder.empty()) IOsDirChange(folder);
  editor_state::Set_File_Code(editor_state::Without_Extension(name));
}

void Open_Main_Window() {
  // Has to come before any other call of the kit, the registrations included.
  WKitStart();
  register_menu();
  register_panel();
  // Refers to the menu and the panel by id, which is why both are registered before the window is
  // opened.
  WindowOpen(WinSysMenu + WinMinMax + WinResizable + WinStatusBar, {.width = 1000, .height = 430}, Main_Menu,
             "Editor of PCR Files", 0,
             Main_Panel);
  WindowStatusParts({6400, 900, 900, 900, 900});
  Select_Panel();
  WDialogPutString(Panel_Notice, Notice);
  // Drawn ahead of the upkeep calls, so that whatever Draw_Panel_Picture draws comes on top of it.
  Draw_Default_Picture();
  main_window_upkeep::Refresh_Main_Panel();
  main_window_upkeep::Draw_Panel_Picture();
}

namespace {
// The state last given to Set_File_Menu_State. It is not read back from the menu, so changing the
// group's items by another way would leave it out of step.
bool file_menu_on = false;
}  // namespace

bool File_Menu_State() { return file_menu_on; }

// Switches the commands that go with an open file. New, Open and Exit are not in the group and so
// are not affected.
void Set_File_Menu_State(bool on) {
  file_menu_on = on;
  // Window 0 is the main window, which owns the menu; another window may be selected when this is
  // called.
  WindowSelect(0);
  for (const int id : File_Menu_Group) WMenuSetState(id, MenuEnabled, on ? 1 : 0);
}

// Leaves the main panel selected, so a caller working in another dialog has to select that one
// again before using its fields.
void Set_Panel_Buttons_State(bool on) {
  Select_Panel();
  for (const int id : Panel_Buttons) WDialogFieldState(id, on ? FieldEnabled : FieldDisabled);
}

void Draw_Default_Picture() {
  Select_Panel();
  IGrSelect(DrawField, Panel_Picture);
  // Area and units both run from 0 to 1, so all positions below are fractions of the picture
  // field, with y growing upwards.
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColourModel(ColourRgb);
  IGrColourN(WRGB(255, 255, 255));
  IGrAreaClear();
  IGrColourN(WRGB(0, 0, 128));
  IGrLineWidth(2);
  // Leaves the lower part of the field free for the tick marks, the name and the subtitle.
  draw_pattern(0.06, 0.94, 0.42, 0.9);
  IGrLineWidth(1);
  IGrColourN(WRGB(0, 128, 0));
  // A tick under each peak, at the same centres as in draw_pattern. 0.88 is the width of the
  // curve's box, 0.94 - 0.06, so a centre of 0.12 gives x = 0.1656 for both peak and tick.
  for (const double t : {0.12, 0.21, 0.30, 0.42, 0.50, 0.63, 0.71, 0.84}) IGrJoin(0.06 + t * 0.88, 0.36, 0.06 + t * 0.88, 0.40);
  IGrColourN(WRGB(0, 0, 0));
  // The base line lies at the lower edge of the curve's box; the curve runs slightly above it
  // because of its background.
  IGrJoin(0.06, 0.42, 0.94, 0.42);
  WGrTextFont(FontHelvetica, 1, 0.09, 0.075);
  // Centres the text on the given x, so both lines are placed at 0.5 whatever their length.
  IGrCharJustify('C');
  IGrCharOut(0.5, 0.2, "Parmora");
  WGrTextFont(FontHelvetica, 0, 0.045, 0.04);
  IGrCharOut(0.5, 0.1, "PCR file editor");
}

// The window is selected before the dialog, because the panel belongs to window 0.
void Select_Panel() {
  WindowSelect(0);
  WDialogSelect(Main_Panel);
}

// Texts and picture are put in after loading and before showing, because the modal show returns
// only when the user closes the dialog. After that it is unloaded, and the next call registers and
// loads it anew.
void About_Dialog() {
  register_about();
  WDialogLoad(About_Dialog_Id);
  WDialogPutString(1351, "Parmora (version 2.00)");
  WDialogPutString(1312, "Apr-2005");
  IGrSelect(DrawField, 1289);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColourModel(ColourRgb);
  IGrColourN(WRGB(0, 0, 128));
  IGrLineWidth(2);
  // Uses nearly the whole field, as this picture has no ticks or text below the curve.
  draw_pattern(0.05, 0.95, 0.1, 0.9);
  WDialogShow(DialogModal);
  WDialogUnload(About_Dialog_Id);
}

}  // namespace editor_main_window
