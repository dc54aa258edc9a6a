// The 3-D model window: a child window with its menu, status bar and OpenGL canvas, and an
// event loop of its own nested in the root window's command; its dialogs of the eye and the
// light (each with a loop of its own), of the scale factors, the model's counts and the About box.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_kit_3d.h"
#include "gui_kit_gl.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_3dmodel.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"

namespace lumq_3dmodel {

namespace lgm = lumq_graph_modes;
namespace lgr = lumq_graphics;
namespace li = lumq_initialize;
namespace lms = lumq_main_state;
namespace lsu = latx_string_utilities;
using latx_gui_messages::Error_Message;

namespace {

// The ids from Wireframe to Phong must stay consecutive: the menu, the check marks and the command
// handler all reckon the render method as the id minus Wireframe.
enum Command : int {
  Save_As = 40032, Save_W3d = 40223, Print = 40039, Exit = 40041, Wireframe = 40050, Phong = 40055,
  Light_Position = 40046, View_Position = 40047, Scale_Factor = 40062, LowPass = 40061, Material_Colour = 40063,
  Edge_Colour = 40048, Play_High = 40040, Play_Medium = 40060, Play_Low = 40071, Clockwise = 40073,
  Anti_Clockwise = 40074, Stop = 40059, Web_Site = 40065, Info_Model = 40078, About = 40066
};
// The eye and light dialogs share this id for their close buttons, so that one control_loop can
// serve both.
constexpr int close_control = 1257;
// The place in this list is the render method number that is stored in the state and handed to
// W3dRender, so the order must not change: method 4 is Gouraud shading.
constexpr std::array<const char*, 6> render_names = {"Wireframe",          "Wireframe / Hidden lines",
                                                     "Solid / unlit",      "Lit / Flat shading",
                                                     "Lit / Gouraud shading", "Lit / Phong shading"};

// The menu is one flat list in which an entry of level 1 opens a new heading and the entries of
// level 2 after it belong to that heading, so the order of the items makes the structure. The
// headings carry the id 0, which the command handler passes over.
void register_menu() {
  using gui::MenuItem;
  const auto entry = [](int id, const char* text, int level = 2) { return MenuItem{.id = id, .text = text, .level = level}; };
  const MenuItem separator{.level = 2, .separator = true};
  std::vector<MenuItem> items = {entry(0, "&File", 1), entry(Save_As, "Save as..."), entry(Save_W3d, "Save as W3D file"),
                                 separator, entry(Print, "Print...(low quality)"), separator,
                                 entry(Exit, "Exit 3D OpenGL Model"), entry(0, "&Render", 1)};
  for (int m = 0; m <= 5; ++m) items.push_back(entry(Wireframe + m, render_names[static_cast<std::size_t>(m)]));
  for (const MenuItem& m : {entry(0, "&Options", 1), entry(Light_Position, "Light position"),
                            entry(View_Position, "View position"), entry(Scale_Factor, "Scale factor"),
                            entry(LowPass, "LowPass Filter"), separator, entry(Material_Colour, "Color of model material"),
                            entry(Edge_Colour, "Color of edge lines"), entry(0, "&Play", 1), entry(Play_High, "High"),
                            entry(Play_Medium, "Medium"), entry(Play_Low, "Low"), separator, entry(Clockwise, "Clockwise"),
                            entry(Anti_Clockwise, "Anti Clockwise"), separator, entry(Stop, "Stop"),
                            entry(0, "&Help", 1), entry(Web_Site, "Lumeo-2006 Web Site"), entry(Info_Model, "Info model"),
                            entry(About, "About...")})
    items.push_back(m);
  gui::WMenuRegister(Menu_Model3D, items);
}

// A track bar with its two end labels.
std::vector<gui::DialogField> trackbar(int id, const char* caption, int low, int high, const char* left,
                                       const char* right) {
  // The ids of the three texts are made from the bar's own: bar 1265 has 12651 for its caption and
  // 12652 and 12653 for its ends. Only the bar's own id is used to read or set a value.
  return {{.id = id * 10 + 1, .kind = gui::FieldStatic, .caption = caption},
          {.id = id * 10 + 2, .kind = gui::FieldStatic, .caption = left},
          {.id = id, .kind = gui::FieldSlider, .beside = true, .text = "0", .low = static_cast<double>(low),
           .high = static_cast<double>(high), .step = 1.0, .page_step = 10.0, .width = 220},
          {.id = id * 10 + 3, .kind = gui::FieldStatic, .caption = right, .beside = true}};
}

// The fields of a position shown read-only beside their axis names.
std::vector<gui::DialogField> position_fields(const std::array<int, 3>& ids) {
  std::vector<gui::DialogField> fields;
  const char* names[3] = {"X", "Y", "Z"};
  for (int c = 0; c < 3; ++c)
    fields.push_back({.id = ids[static_cast<std::size_t>(c)], .kind = gui::FieldText, .caption = names[c],
                      .beside = c > 0, .width = 8, .state = gui::FieldReadOnly});
  return fields;
}

// Registers the tables of all five dialogs and is called at the start of each of them. The ids
// given here are repeated as plain numbers where the dialogs are filled and read, so both places
// must change together.
void register_dialogs() {
  gui::DialogTable view{View_Dialog, "View position", {}};
  for (const auto& bars : {trackbar(1265, "Ang. Rotation", -180, 180, "-180", "+180"),
                           trackbar(1262, "Distance", 2, 30, "2", "30"),
                           trackbar(1263, "Ang. Elevation", -90, 90, "-90", "+90")})
    view.fields.insert(view.fields.end(), bars.begin(), bars.end());
  for (const auto& f : position_fields({1268, 1269, 1270})) view.fields.push_back(f);
  view.fields.push_back({.id = 1311, .kind = gui::FieldPicture, .width = 300, .height = 100});
  view.fields.push_back({.id = close_control, .kind = gui::FieldPushButton, .caption = "Close Obs. Control",
                         .default_button = true});
  gui::WDialogRegister(view);

  // The light has bars for its two angles only; its distance keeps the value that the reset state
  // gives it.
  gui::DialogTable light{Light_Dialog, "Light position", {}};
  for (const auto& f : trackbar(1258, "Elevation", -90, 90, "-90", "+90")) light.fields.push_back(f);
  for (const auto& f : trackbar(1259, "Rotation", -180, 180, "-180", "+180")) light.fields.push_back(f);
  for (const auto& f : position_fields({1271, 1272, 1293})) light.fields.push_back(f);
  light.fields.push_back({.id = 1045, .kind = gui::FieldPicture, .width = 300, .height = 100});
  light.fields.push_back({.id = close_control, .kind = gui::FieldPushButton, .caption = "Close Light Control",
                          .default_button = true});
  gui::WDialogRegister(light);

  gui::DialogTable scale{Scale_Dialog, "Scaling model 3D", {}};
  // Scale_Model_Dialog reads these fields by counting up from 1308, so the ids must stay
  // consecutive and in the order X, Y, Z.
  const std::array<std::pair<int, const char*>, 3> axes = {
      {{1308, "X Axis (Right/Left)"}, {1309, "Y Axis (Up/Down)"}, {1310, "Z Axis (Front/Back)"}}};
  for (const auto& [id, caption] : axes) {
    scale.fields.push_back({.id = id, .kind = gui::FieldReal, .caption = caption, .format = "(F6.2)", .width = 8});
    // This range is only a text; the limits themselves are checked in Scale_Model_Dialog and have
    // to be changed along with it.
    scale.fields.push_back({.id = id + 100, .kind = gui::FieldStatic, .caption = "0.2-5.0", .beside = true});
  }
  scale.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  scale.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(scale);

  gui::DialogTable info{Info_Dialog, "Info model", {}};
  const std::array<std::pair<int, const char*>, 4> counts = {{{1246, "Number of vertices"},
                                                              {1261, "Number of facets"},
                                                              {1312, "Vertex capacity"},
                                                              {1313, "Facet capacity"}}};
  for (const auto& [id, caption] : counts)
    info.fields.push_back({.id = id, .kind = gui::FieldInteger, .caption = caption, .width = 10, .state = gui::FieldReadOnly});
  info.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  gui::WDialogRegister(info);

  // The first two texts are placeholders, filled with the program's name, version and date each
  // time the box is opened.
  gui::WDialogRegister({About_Dialog,
                        "About...",
                        {{.id = 1230, .kind = gui::FieldStatic, .caption = " ", .font_size = 14, .bold = true},
                         {.id = 1231, .kind = gui::FieldStatic, .caption = " "},
                         {.id = 1232, .kind = gui::FieldStatic, .caption = "The 3-D OpenGL model of the loaded profiles"},
                         {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true}}});
}

// Selects the model window both as the current window and as the target of drawing. The dialogs
// and the hard copy move these selections elsewhere, so they end by calling this.
void select_window() {
  gui::WindowSelect(Model3D_Win);
  gui::IGrSelect(gui::DrawWin, Model3D_Win);
}

void redraw() {
  select_window();
  Redraw_Model3D();
}

// Needed after a change of the grid, the scale factors or a colour, since these go into the model
// itself. For the eye, the light or the render method redraw() is enough.
void rebuild() {
  Build_Model3D();
  redraw();
}

// Checks the chosen entry and clears the other five, so that the menu shows one method at a time.
// The method is a number from 0 to 5.
void set_render_method(int method) {
  gui::WindowSelect(Model3D_Win);
  for (int m = 0; m <= 5; ++m) gui::WMenuSetState(Wireframe + m, gui::MenuChecked, m == method ? 1 : 0);
  Model3D_State.render_method = method;
  redraw();
}

// The loop of the eye or light dialog: a track bar moved onto itself changes its angle or
// distance; the close button or Cancel ends it. Other messages wait (the played rotation pauses).
void control_loop(int dialog, const std::vector<std::pair<int, double>>& positions, void (*moved)(int field, int value),
                  void (*show)()) {
  gui::WDialogLoad(dialog);
  // The bars hold whole numbers, so a rotation of -12.7 left by a drag is shown as -12. The state
  // keeps its fraction until that bar is moved.
  for (const auto& [field, value] : positions) gui::WDialogPutInteger(field, static_cast<int>(value));
  gui::WDialogShow(gui::DialogSemiModeless);
  // Fills in the coordinates and the picture once before the first movement; this has to come
  // after the dialog is loaded.
  show();
  // Field changes are asked for only while this loop runs and are switched off again behind it.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  for (;;) {
    const int kind = lms::Take_Next_Message();
    if (kind == gui::MsgNone) break;
    const gui::MessageRecord& m = lms::Current_Message;
    // A message for another window has been taken by now and is dropped, as are timer ticks, so
    // the rotation stands still until the dialog closes.
    if (m.win != dialog) continue;
    if (kind == gui::MsgCloseRequest) break;
    if (kind == gui::MsgPushButton && (m.value1 == close_control || m.value1 == 2)) break;
    if (kind != gui::MsgFieldChanged || m.value1 != m.value2) continue;
    int value = 0;
    gui::WDialogSelect(dialog);
    gui::WDialogGetInteger(m.value1, value);
    // The order matters: moved() stores the value and derives the position, show() prints that
    // position, and redraw() comes last because show() leaves the drawing selections changed.
    moved(m.value1, value);
    show();
    redraw();
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(dialog);
  select_window();
}

void View_Position_Dialog() {
  register_dialogs();
  const Model3D_State_Type& s = Model3D_State;
  // Derives the position first, so that the coordinates shown on opening agree with the angles.
  Compute_View_Position();
  control_loop(
      View_Dialog, {{1265, s.view_rotation}, {1262, s.view_distance}, {1263, s.view_elevation}},
      [](int field, int value) {
        // The handlers are passed as plain function pointers and can capture nothing, so they
        // reach the state through its global name.
        Model3D_State_Type& t = Model3D_State;
        // The bar reaches 90, but the eye must not stand exactly above or below the model, so 90
        // is stored as 89.9.
        if (field == 1263) t.view_elevation = std::clamp(static_cast<double>(value), -89.9, 89.9);
        if (field == 1265) t.view_rotation = value;
        if (field == 1262) t.view_distance = value;
        Compute_View_Position();
      },
      [] { Show_View_Geometry(); });
}

// Works like the eye's dialog, but the elevation may reach the full 90 degrees: a lamp has only a
// position and no upward direction that could become undefined.
void Light_Position_Dialog() {
  register_dialogs();
  const Model3D_State_Type& s = Model3D_State;
  control_loop(
      Light_Dialog, {{1258, s.light_elevation}, {1259, s.light_rotation}},
      [](int field, int value) {
        Model3D_State_Type& t = Model3D_State;
        if (field == 1258) t.light_elevation = value;
        if (field == 1259) t.light_rotation = value;
        Compute_Light_Position();
      },
      [] { Show_Light_Geometry(); });
}

// Asks for the three factors and rebuilds the model with them. They are stored only after all
// three have passed the check, so Cancel or one bad value leaves both the state and the model
// unchanged.
void Scale_Model_Dialog() {
  register_dialogs();
  Model3D_State_Type& s = Model3D_State;
  gui::WDialogLoad(Scale_Dialog);
  gui::WDialogPutReal(1308, s.scale_x);
  gui::WDialogPutReal(1309, s.scale_y);
  gui::WDialogPutReal(1310, s.scale_z);
  gui::WDialogShow(gui::DialogModal);
  const bool confirmed = gui::WDialogExitButton() == 1;
  std::array<double, 3> factors = {s.scale_x, s.scale_y, s.scale_z};
  // The values are fetched before the dialog is unloaded, even after Cancel, where they are then
  // discarded.
  for (int c = 0; c < 3; ++c) gui::WDialogGetReal(1308 + c, factors[static_cast<std::size_t>(c)]);
  gui::WDialogUnload(Scale_Dialog);
  if (!confirmed) return;
  // The limits themselves are allowed: 0.2 and 5.0 pass, 0.19 does not.
  for (const double f : factors)
    if (f < 0.2 || f > 5.0) {
      Error_Message("Invalid value. Try again.");
      return;
    }
  s.scale_x = factors[0];
  s.scale_y = factors[1];
  s.scale_z = factors[2];
  rebuild();
}

// The four numbers are read once before the dialog opens. As it is modal, the model cannot be
// rebuilt by a menu command while they are shown.
void Info_Model_Dialog() {
  register_dialogs();
  gui::WDialogLoad(Info_Dialog);
  gui::WDialogPutInteger(1246, gui::W3dInfo(gui::W3dVertexCount));
  gui::WDialogPutInteger(1261, gui::W3dInfo(gui::W3dFacetCount));
  gui::WDialogPutInteger(1312, gui::W3dInfo(gui::W3dVertexRoom));
  gui::WDialogPutInteger(1313, gui::W3dInfo(gui::W3dFacetRoom));
  gui::WDialogShow(gui::DialogModal);
  gui::WDialogUnload(Info_Dialog);
}

void About_Model_Dialog() {
  register_dialogs();
  gui::WDialogLoad(About_Dialog);
  gui::WDialogPutString(1230, lsu::trim(li::Program_Name));
  gui::WDialogPutString(1231, lsu::trim(li::Version_Text) + " " + lsu::trim(li::Date_Text));
  gui::WDialogShow(gui::DialogModal);
  gui::WDialogUnload(About_Dialog);
}

// Takes a reference to one of the colours in the state but lets the user choose on a copy, so a
// cancelled choice changes nothing. The model is rebuilt because the material colours are set
// while it is being built.
void choose_colour(int& colour) {
  int chosen = colour;
  gui::WChooseColour(chosen);
  if (gui::WCommonDialogResult() != 1) return;
  colour = chosen;
  rebuild();
}

// Starts the animation or changes its speed. The menu passes positive steps, so choosing a speed
// also sets the direction back to clockwise; Anti Clockwise has to be chosen after it.
void play(double step) {
  Anim_Step = step;
  gui::WMessageTimer(30, Animation_Timer);
}

// The main window's graph mode of before, from its mode text; any other text keeps the mode.
void restore_graph_mode() {
  const std::string mode = lsu::trim(lgm::Graph_Mode);
  if (mode == "multi")
    lgm::Set_Mode_Multi();
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour")
    lgm::Set_Mode_Graph2dContour();
  else if (mode == "graph3d")
    lgm::Set_Mode_Graph3d();
  else if (mode == "graph3dsurf")
    lgm::Set_Mode_Graph3dSurf();
}

// Undoes what opening the window set up. The timer stops first, so that no further ticks are asked
// for, and OpenGL is released while its window still exists. Then the root window becomes the
// target of drawing again, before its graph mode is set anew.
void leave() {
  gui::WMessageTimer(0, Animation_Timer);
  gui::WglRelease();
  gui::WindowCloseChild(Model3D_Win);
  Model3D_Win = 0;
  gui::WindowSelect(lms::Root_Window);
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  restore_graph_mode();
}

// A command of the window's menu; false when the window is to be left.
bool command(int id) {
  Model3D_State_Type& s = Model3D_State;
  switch (id) {
    case Save_As:
      latx_gui_messages::Info_Message("This option is not working presently, please use the W3D option. ");
      break;
    case Save_W3d: Save_W3d_File(); break;
    case Print: Print_Model3D(); break;
    case Exit: return false;
    case Light_Position: Light_Position_Dialog(); break;
    case View_Position: View_Position_Dialog(); break;
    case Scale_Factor: Scale_Model_Dialog(); break;
    // Each choice smooths the present grid once more, so the effect builds up. The model has to be
    // rebuilt, as its heights were taken from the former values.
    case LowPass:
      LowPass_Grid();
      rebuild();
      break;
    case Material_Colour: choose_colour(s.material_colour); break;
    case Edge_Colour: choose_colour(s.edge_colour); break;
    case Play_High: play(5.0); break;
    case Play_Medium: play(2.0); break;
    case Play_Low: play(1.0); break;
    // The direction is the sign of the step, so only the sign changes and the speed stays. Neither
    // direction command starts the timer.
    case Clockwise: Anim_Step = std::abs(Anim_Step); break;
    case Anti_Clockwise: Anim_Step = -std::abs(Anim_Step); break;
    case Stop: gui::WMessageTimer(0, Animation_Timer); break;
    case Web_Site: {
      // The preference may hold arguments after the program. The first word is run and the page is
      // added as the last argument: "browser -new" runs browser with -new and the page. When the
      // split gives no words, nothing happens.
      const std::vector<std::string> words = gui::IOsSplitCommand(lsu::trim(lumq_preferences::Browser_Program));
      if (!words.empty()) {
        std::vector<std::string> args(words.begin() + 1, words.end());
        args.push_back(lsu::trim(li::Web_Page));
        gui::IOsCommand(words.front(), args, 0);
      }
      break;
    }
    case Info_Model: Info_Model_Dialog(); break;
    case About: About_Model_Dialog(); break;
    default:
      // The id gives the render method: 40054 - 40050 = 4. Any other id that reaches this point is
      // ignored.
      if (id >= Wireframe && id <= Phong) set_render_method(id - Wireframe);
      break;
  }
  return true;
}

}  // namespace

void Save_W3d_File() {
  gui::WMessageBox(gui::BoxOk, gui::IconInformation, 1,
                   "This option saves the image to the disk as a file with extension .w3d. The file can be "
                   "visualized with the utility: 3DView. From 3Dview you can change the orientation and save "
                   "the image in various formats",
                   "Information");
  // The file dialog starts from the name used last and works on a copy, so a cancelled choice
  // keeps the remembered name.
  std::string name = W3d_File_Name;
  gui::WSelectFile("3D model files|*.w3d|", gui::SelectSave + gui::SelectPrompt, name, "Save 3D model file");
  if (gui::WCommonDialogResult() != 1 || lsu::is_blank(name)) return;
  name = lsu::trim(name);
  // A dot counts as the start of an extension only behind the last slash or backslash. So
  // "model.dat" becomes "model.w3d", while "run.1/model" becomes "run.1/model.w3d" instead of
  // being cut inside its folder name.
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name = name.substr(0, dot + 1) + "w3d";
  else
    name += ".w3d";
  // The name is remembered before the file is written, so it is offered again even when writing
  // fails.
  W3d_File_Name = name;
  if (!gui::W3dSave(name)) Error_Message("Unable to write the file " + name);
}

// Draws the model to a PostScript file on Linux and macOS or to the printer on Windows, chosen by
// the system code. It sets the light and the view itself, since it does not go through
// Redraw_Model3D, and uses the render method of the screen.
void Print_Model3D() {
  const std::string os = lsu::trim(li::OS_Code);
  std::string name;  // the PostScript file; blank for the printer
  if (os == "LINU" || os == "MACO") {
    // The name is widened with blanks to 250 characters for the options dialog and trimmed again
    // afterwards; a name left blank ends the printing with a message.
    name = lsu::fit_width("filename.ps", 250);
    gui::IGrHardCopySelect(1, gui::HcPostScript);
    gui::WHardcopyOptions(2, &name);
    if (lsu::is_blank(name)) {
      Error_Message("Incorrect Filename ");
      return;
    }
    name = lsu::trim(name);
    // The result is dropped on purpose: an error left from earlier work must not be taken for a
    // failure of this print.
    gui::WKitLastError();
    gui::IGrHardCopy(name);
  } else if (os == "WIND") {
    gui::IGrHardCopySelect(1, gui::HcPrinter);
    gui::WHardcopyOptions(2);
    gui::WKitLastError();
    gui::IGrHardCopy(" ");
  } else {
    Error_Message("Error detecting the Operating System");
    return;
  }
  const Model3D_State_Type& s = Model3D_State;
  gui::W3dLight(s.light_position);
  gui::W3dView(s.view_position, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  gui::W3dHardcopy(s.render_method);
  lgr::Plot_Program_Label();
  // Ends the hard copy. The error is asked for only after this, so that a failure while finishing
  // the file is noticed too.
  gui::IGrHardCopy("S");
  if (gui::WKitLastError() == gui::ErrNoFile)
    Error_Message(lumq_checked_write::failure(name, gui::WHardcopyFailure()));
  select_window();
}

// Opens the window and stays in its own message loop until the window is left, so the caller waits
// here. The menu must be registered before the window that uses it, and the window must exist
// before OpenGL is selected for it.
void Model3D_Main() {
  register_menu();
  Model3D_Win = gui::WindowOpenChild(lsu::trim(li::Program_Name) + " " + lsu::trim(li::Version_Text),
                                     {.width = 800, .height = 600},
                                     gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar,
                                     Menu_Model3D);
  gui::WindowSelect(Model3D_Win);
  gui::WindowStatusParts({4500, 1500, 1500, 1500, -1});
  gui::WindowStatusText(5, "Model 3D");
  // The methods 1 and 5 cannot be chosen from the menu, though their numbers stay in use so that
  // the others keep theirs.
  gui::WMenuSetState(Wireframe + 1, gui::MenuEnabled, 0);
  gui::WMenuSetState(Phong, gui::MenuEnabled, 0);
  gui::IGrSelect(gui::DrawWin, Model3D_Win);
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  // These are the units that Drag_View reckons with and that orientation_picture restores after
  // drawing its bitmap.
  gui::IGrUnits(lgr::Units_X0, lgr::Units_Y0, lgr::Units_Width, lgr::Units_Height);
  gui::WglSelect(gui::GlWindow, Model3D_Win);
  gui::WMessageAccept(gui::MsgMouseMove, true);  // the drags of the eye
  // Each opening starts from the default eye, light and scales. The render method is chosen after
  // the reset, which would otherwise overwrite it.
  Reset_Model3D_State();
  set_render_method(4);
  LowPass_Grid();
  rebuild();

  double last_x = 0.0, last_y = 0.0;
  for (;;) {
    const int kind = lms::Take_Next_Message();
    // When no message is left to come, the loop ends without the closing steps of leave(); only
    // the window's number is cleared.
    if (kind == gui::MsgNone) {
      Model3D_Win = 0;
      return;
    }
    const gui::MessageRecord& m = lms::Current_Message;
    // Timer ticks are handled before the window is compared, so they count whichever window the
    // message names.
    if (kind == gui::MsgTimer) {
      if (m.value1 != Animation_Timer) continue;
      Animation_Step();
      redraw();
      continue;
    }
    // Messages for other windows are taken and dropped here, so the root window does not react to
    // them while the model is open.
    if (m.win != Model3D_Win) continue;
    select_window();
    switch (kind) {
      case gui::MsgCommand:
        if (!command(m.value1)) return leave();
        break;
      case gui::MsgExpose:
      case gui::MsgResize: redraw(); break;
      case gui::MsgCloseRequest: return leave();
      case gui::MsgMouseDown:
        if (m.value1 == 1) {
          last_x = m.gx;
          last_y = m.gy;
          // The release of the button is asked for only while a drag is under way; the release
          // switches it off again.
          gui::WMessageAccept(gui::MsgMouseUp, true);
          Dragging = true;
        } else if (m.value1 == 4 || m.value1 == 5) {
          // Button 4 moves the eye one unit away and button 5 one unit nearer, within the same
          // limits of 2 and 30 as the distance bar of the dialog.
          Model3D_State.view_distance = m.value1 == 4 ? std::min(Model3D_State.view_distance + 1.0, 30.0)
                                                      : std::max(Model3D_State.view_distance - 1.0, 2.0);
          Compute_View_Position();
          redraw();
        }
        break;
      case gui::MsgMouseUp:
        gui::WMessageAccept(gui::MsgMouseUp, false);
        Dragging = false;
        break;
      case gui::MsgMouseMove:
        if (!Dragging) break;
        // The difference is old minus new, so the eye moves against the mouse and the surface
        // seems to follow it. The last point is renewed after each step, so every movement adds
        // only its own part.
        Drag_View(last_x - m.gx, last_y - m.gy);
        last_x = m.gx;
        last_y = m.gy;
        redraw();
        break;
      default: break;
    }
  }
}

}  // namespace lumq_3dmodel
