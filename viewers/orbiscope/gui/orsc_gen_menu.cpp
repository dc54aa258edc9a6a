// The visualizer's event loop, its menu and toolbar commands and the rebuilds
// of the plane and 3-D views.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "orsc_gen.h"
#include "orsc_init.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "orsc_proc.h"
#include "orsc_resources.h"

namespace orsc_gen {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;
using namespace orsc_resources;

namespace {

using vec3_float = latx_math_3d::vec3<float>;

// Runs the visualizer's message loop and turns menu and toolbar commands into changes of the
// shared orsc_param state, the menu ticks and the picture. general_proc prepares the state, waits
// for messages and passes them to dispatch_message, which stores each one in current_message
// before its handler runs. A change of plane sets the plane vectors, lists the reflections, sets
// the scale limits and then draws; a failed list ends that path before the drawing. The paths that
// build the 3-D view also create a bitmap of the window's client size.
std::vector<int> editor_windows;  // the child windows of the ASCII editor

// Window 0, the main window, is selected before the menu is touched, so the result does not depend
// on the window that an earlier step left selected.
void set_state(int id, int option, int value) {
  gui::WindowSelect(0);
  gui::WMenuSetState(id, option, value);
}
void enable(int id, bool on) { set_state(id, gui::MenuEnabled, on ? 1 : 0); }
void tick(int id, bool on) { set_state(id, gui::MenuChecked, on ? 1 : 0); }
// The tick is itself state: the view, direction and reciprocal cell commands ask it what is on
// now. Code that changes one of these modes must therefore set its tick as well, or the next
// command takes the wrong branch.
bool ticked(int id) {
  gui::WindowSelect(0);
  return gui::WMenuGetState(id, gui::MenuChecked) == 1;
}

void second_toolbar(int toolbar) {
  gui::WindowSelect(0);
  gui::WMenuToolbar(toolbar, gui::ToolbarSecond);
}

int client(int item) {
  gui::WindowSelect(0);
  return gui::WindowQuery(item);
}

// Only handles from 1 up are destroyed, and the handle is then set to 0, so a second call does
// nothing.
void destroy_bitmap() {
  if (op::bitmap >= 1) gui::WBitmapDestroy(op::bitmap);
  op::bitmap = 0;
}

void create_bitmap() {
  // op::bitmap holds a single handle, so the old bitmap is released before the handle is used for
  // the new one.
  destroy_bitmap();
  gui::WBitmapCreate(op::bitmap, client(gui::WindowWidth), client(gui::WindowHeight));
}

// plane_u counts rows and columns from 1. Rows 1 and 2 are the two vectors that span the plane,
// and set_plane writes them from vectors counted from 0.
vec3_float plane_row(int r) { return {op::plane_u(r, 1), op::plane_u(r, 2), op::plane_u(r, 3)}; }

void set_plane(const vec3_float& u, const vec3_float& v) {
  for (int j = 1; j <= 3; ++j) {
    op::plane_u(1, j) = u[static_cast<std::size_t>(j - 1)];
    op::plane_u(2, j) = v[static_cast<std::size_t>(j - 1)];
  }
}

// The plane list of the current plane; false when the builder failed.
bool list_current_plane() {
  // The builder's failure is seen only in op::input_error, so the flag is read right after the
  // call.
  orsc_proc::list_reflec_plane(plane_row(1), plane_row(2), op::d_min);
  return !op::input_error;
}

void observed_on_when_reflections(bool tick_i_obs) {
  // With no observed reflections, the flag and the ticks stay as they are. Opening a file passes
  // true and ticks CmdIObs too; a switch between the views passes false and leaves the intensity
  // ticks alone.
  if (op::reflections.nref < 1) return;
  op::show_observed = true;
  tick(CmdObserved, true);
  if (tick_i_obs) tick(CmdIObs, true);
}

// The items a view of a newly opened file starts from, whatever the last file left.
void fresh_view_items() {
  // user_direction_sequence disables these three items, so a file opened while that direction is
  // on would otherwise start with them disabled.
  for (int id : {CmdUp, CmdDown, CmdRecipCell}) enable(id, true);
  for (int id : {CmdViewA, CmdViewB, CmdViewC, CmdViewUser}) tick(id, false);
  tick(CmdRecipCell, op::show_recip_cell);
  tick(CmdObserved, op::show_observed);
}

void enter_3d_from_file() {
  fresh_view_items();
  enable(CmdClose, true);
  enable(CmdPrint, true);
  enable(Cmd3d, true);
  // The plane view is not offered for a file that opens in 3-D, whereas enter_2d_from_file enables
  // both views.
  enable(Cmd2d, false);
  tick(Cmd2d, false);
  tick(Cmd3d, true);
  op::mode_2d = false;
  op::mode_3d = true;
  second_toolbar(0);
  second_toolbar(toolbar_3d);
  op::rot_xy_mode = true;
  tick(CmdRotateXY, true);
  orsc_init::write_cell_statusbar(op::cells(1));
  orsc_init::write_spgr_statusbar(op::space_group);
  // Picks the builder of the points. redo_plot_3d tests ed_data first as well, but passes
  // view_rotation to the builder so that the orientation survives the rebuild.
  if (op::ed_data) {
    op::show_observed = true;
    enable(CmdEdAngles, true);
    orsc_proc::gen_cartesian_ed(op::ed_planes, op::n_ed_planes, op::d_min);
  } else {
    orsc_proc::reflec_ang_3d();
  }
  orsc_proc::recip_cell_3d();
  orsc_plot::set_scale_limits();
  create_bitmap();
  observed_on_when_reflections(true);
  orsc_plot::draw_plot_3d();
}

void enter_2d_from_file() {
  fresh_view_items();
  enable(CmdClose, true);
  enable(CmdPrint, true);
  enable(Cmd2d, true);
  enable(Cmd3d, true);
  tick(Cmd2d, true);
  tick(Cmd3d, false);
  op::mode_2d = true;
  op::mode_3d = false;
  second_toolbar(toolbar_2d);
  tick(CmdViewC, true);
  enable(CmdEdAngles, false);
  orsc_init::write_cell_statusbar(op::cells(1));
  orsc_init::write_spgr_statusbar(op::space_group);
  // The starting plane, the tick of CmdViewC and view_mode 3 belong together: step_layer finds the
  // layer to move through view_mode, so a change of one needs the other two changed with it.
  set_plane({1, 0, 0}, {0, 1, 0});
  op::view_mode = 3;
  if (!list_current_plane()) return;
  orsc_proc::reflec_obs_limits();
  orsc_plot::set_scale_limits();
  observed_on_when_reflections(true);
  orsc_plot::draw_plot();
}

void open_sequence() {
  orsc_init::select_file();
  orsc_proc::read_input_file();
  // Returns before either enter function runs, so after a failed read the modes, menu items and
  // toolbar are not switched to a new view.
  if (op::input_error) return;
  // A geometry of -1 leads to the plane view, and any other value to the 3-D view.
  if (op::geometry != -1)
    enter_3d_from_file();
  else
    enter_2d_from_file();
}

// The file named on the command line is not opened until the user opens it,
// but one that is absent or empty is said so at once.
void check_argument_file() {
  const std::string name = lsu::trim(op::file_code);
  if (name.empty()) return;
  // The error_code overloads report through this variable instead of throwing. When file_size
  // fails it returns the largest value of its type, not 0, so a size that cannot be read is not
  // reported as an empty file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error))
    latx_gui_messages::Error_Message("The file " + name + " given on the command line does not exist");
  else if (std::filesystem::file_size(name, error) == 0)
    latx_gui_messages::Error_Message("The file " + name + " given on the command line contains nothing");
}

void close_sequence() {
  // The names are fields of 150 blanks rather than empty strings, which is why other code trims
  // them or tests them with is_blank.
  op::file_name = std::string(150, ' ');
  op::file_code = std::string(150, ' ');
  enable(CmdClose, false);
  enable(CmdPrint, false);
  tick(Cmd2d, false);
  enable(Cmd2d, false);
  tick(Cmd3d, false);
  enable(Cmd3d, false);
  second_toolbar(0);
  gui::WindowSelect(0);
  for (int part : {2, 4, 6}) gui::WindowStatusText(part, "");
  destroy_bitmap();
  orsc_plot::init_display();
  // The parameters are reset before the logo is drawn, as they are in start_event_loop.
  op::init_global_parameters();
  orsc_plot::write_logo_orbiscope();
}

// The picture the window shows, into a hard copy that the driver writes.
void hard_copy(int driver, const std::string& file) {
  // Makes the copy by drawing the current view again between the IGrHardCopy call that names the
  // file and the one with "S" that ends the copy. Whatever the draw functions put in the window
  // therefore goes into the copy.
  gui::IGrHardCopySelect(1, driver);
  gui::IGrHardCopyOptions(gui::HcOrientation, 1);
  // The result is dropped on purpose: this reads off an error left by earlier work, so that the
  // test after the copy concerns this copy.
  gui::WKitLastError();
  gui::IGrHardCopy(file);
  if (op::mode_3d)
    orsc_plot::draw_plot_3d();
  else
    orsc_plot::draw_plot();
  gui::IGrHardCopy("S");
  if (gui::WKitLastError() != gui::ErrNone)
    latx_gui_messages::Error_Message((driver == gui::HcPrinter ? std::string("The plot could not be printed")
                                                               : "The plot could not be written to " + file) +
                                     ": " + gui::WHardcopyFailure());
}

void export_sequence(int driver) {
  // Any driver other than PDF and SVG gets ".ps". The base is the trimmed file_code: "sample"
  // padded with blanks gives "sample.pdf" for the PDF driver, and a blank file_code gives
  // "orbiscope.pdf".
  const std::string extension = driver == gui::HcPdf ? ".pdf" : driver == gui::HcSvg ? ".svg" : ".ps";
  const std::string base = lsu::is_blank(op::file_code) ? std::string("orbiscope") : lsu::trim(op::file_code);
  hard_copy(driver, base + extension);
}

void print_sequence() {
  gui::IGrHardCopySelect(1, gui::HcPrinter);
  gui::WHardcopyOptions(2);
  // A print has no file name, so a blank is passed; hard_copy chooses its error text by the driver
  // and does not show the name.
  hard_copy(gui::HcPrinter, " ");
}

void editor_sequence(const std::string& name) {
  const int handle = gui::WindowOpenChild("Orbiscope ASCII Editor", {.width = 640, .height = 480});
  // The handle is kept so that a later close request can be matched to this window. Each call adds
  // one, so several editors can be open at once.
  editor_windows.push_back(handle);
  gui::WindowSelect(handle);
  gui::WEditFile(lsu::trim(name), 0, gui::EditFontFixed);
  gui::WindowSelect(0);
}

void editor_file_dialog() {
  std::string name;
  gui::WSelectFile("All files|*.*|", gui::SelectMustExist, name, "Editing-a-File");
  // A result other than 1, or an empty name, leaves op::edit_file as it was and opens no editor.
  if (gui::WCommonDialogResult() != 1 || name.empty()) return;
  lsu::set_text(op::edit_file, name, 150);
  editor_sequence(op::edit_file);
}

void after_plane_change() {
  if (!list_current_plane()) return;
  orsc_plot::set_scale_limits();
  orsc_plot::draw_plot();
}

constexpr int direction_items[] = {CmdViewA, CmdViewB, CmdViewC, CmdViewUser};

// Expects plane_u and view_mode to be set by the caller, because after_plane_change lists the
// plane at once. Exactly one of the four direction items ends up ticked.
void direction_sequence(int item) {
  for (int id : direction_items) tick(id, id == item);
  for (int id : {CmdUp, CmdDown, CmdRecipCell}) enable(id, true);
  after_plane_change();
}

void user_direction_sequence() {
  // The command is a switch: chosen again while ticked, it goes back to the plane of (1 0 0) and
  // (0 1 0) with view_mode 3 and enables the items that the other branch disables.
  if (ticked(CmdViewUser)) {
    set_plane({1, 0, 0}, {0, 1, 0});
    op::view_mode = 3;
    for (int id : {CmdViewA, CmdViewB, CmdViewUser}) tick(id, false);
    tick(CmdViewC, true);
    for (int id : {CmdUp, CmdDown, CmdRecipCell}) enable(id, true);
    if (!list_current_plane()) return;
  } else {
    for (int id : {CmdViewA, CmdViewB, CmdViewC, CmdRecipCell}) tick(id, false);
    tick(CmdViewUser, true);
    // view_mode keeps its last value in the user direction, so an enabled CmdUp or CmdDown would
    // move the layer of the earlier direction.
    enable(CmdUp, false);
    enable(CmdDown, false);
    if (op::plot_cells[0]) {
      op::plot_cells[0] = false;
      tick(CmdRecipCell, false);
    }
    enable(CmdRecipCell, false);
    if (orsc_plot::view_zone_axis() == 0) {
      // The basis vectors of the zone are integers, while plane_u holds reals, hence the
      // conversion.
      set_plane(latx_math_3d::as_real(op::zone_basis.basis1), latx_math_3d::as_real(op::zone_basis.basis2));
      if (!list_current_plane()) return;
    }
  }
  orsc_plot::set_scale_limits();
  orsc_plot::draw_plot();
}

// With neither mode on, as when no view has been entered, nothing is drawn.
void draw_view() {
  if (op::mode_2d) orsc_plot::draw_plot();
  if (op::mode_3d) orsc_plot::draw_plot_3d();
}

void recip_cell_sequence() {
  // The tick decides which way to switch. In the 3-D view, switching on also plots cell 0 and
  // opens the cells dialog; in the plane view only the flag and the tick change before the redraw.
  if (!ticked(CmdRecipCell)) {
    tick(CmdRecipCell, true);
    op::show_recip_cell = true;
    if (op::mode_3d) {
      op::plot_cells[0] = true;
      op::cells_dialog_open = true;
      orsc_plot::dialog_recip_cells();
    }
  } else {
    tick(CmdRecipCell, false);
    op::show_recip_cell = false;
    if (op::mode_3d) {
      op::plot_cells[0] = false;
      // cells_dialog_open keeps the dialog from being unloaded when it is not open.
      if (op::cells_dialog_open) {
        gui::WDialogUnload(DlgRecipCells);
        op::cells_dialog_open = false;
      }
    }
  }
  draw_view();
}

void view_3d_sequence() {
  // Choosing the view that is already ticked does nothing, so its list and bitmap are not built
  // again.
  if (ticked(Cmd3d)) return;
  op::mode_2d = false;
  op::mode_3d = true;
  tick(Cmd2d, false);
  tick(Cmd3d, true);
  second_toolbar(toolbar_3d);
  op::rot_xy_mode = true;
  tick(CmdRotateXY, true);
  orsc_proc::list_reflec_3d();
  orsc_proc::recip_cell_3d();
  orsc_plot::set_scale_limits();
  create_bitmap();
  observed_on_when_reflections(false);
  orsc_plot::draw_plot_3d();
}

void view_2d_sequence() {
  if (ticked(Cmd2d)) return;
  // The bitmap serves the 3-D view, so it is released on leaving that view; view_3d_sequence
  // creates a new one on return.
  destroy_bitmap();
  op::mode_2d = true;
  op::mode_3d = false;
  tick(Cmd2d, true);
  tick(Cmd3d, false);
  second_toolbar(toolbar_2d);
  observed_on_when_reflections(false);
  orsc_plot::init_display();
  after_plane_change();
}

// The modes of the 3-D mouse: exactly one on, its item ticked.
void mouse_mode(int item) {
  op::rot_xy_mode = item == CmdRotateXY;
  op::rot_z_mode = item == CmdRotateZ;
  op::translate_mode = item == CmdTranslate;
  op::zoom_mode = item == CmdZoom;
  for (int id : {CmdRotateXY, CmdRotateZ, CmdTranslate, CmdZoom}) tick(id, id == item);
}

// The caller must pair kind and item: 0 with CmdIObs, 1 with CmdICalc and 2 with CmdIDiff. The
// drawing goes by the kind, the ticks by the item.
void intensity(int kind, int item) {
  op::intensity_kind = kind;
  for (int id : {CmdIObs, CmdICalc, CmdIDiff}) tick(id, id == item);
  orsc_plot::draw_plot();
}

// Here the flag decides and the tick follows it, the reverse of recip_cell_sequence, which reads
// the tick.
void toggle(int item, bool& flag) {
  flag = !flag;
  tick(item, flag);
}

// After a modal settings dialog: the current view rebuilt unless it was cancelled.
void redo_view(bool cancelled) {
  if (cancelled) return;
  if (op::mode_2d) redo_plot_2d();
  else if (op::mode_3d) redo_plot_3d();
}

// The 3-D zoom taken off the drawn axes before the view is rebuilt.
void undo_3d_zoom() {
  // An axis component of 3.0 under a scale of 1.5 goes back to 2.0. The scale is then 1, so a
  // second call changes nothing. The scale must never be 0 here.
  for (float& e : op::reciprocal_axes) e /= op::scale_3d;
  op::scale_3d = 1.0f;
}

void step_layer(int step) {
  if (op::view_mode >= 1 && op::view_mode <= 3) {
    int& layer = op::layer(op::view_mode);
    // Only the sign of step counts; the layer moves by one and stays between row 1 (lowest) and
    // row 2 (highest) of layer_limits. With an upper limit of 4, a step up from 4 gives min(5, 4)
    // = 4.
    layer = step > 0 ? std::min(layer + 1, op::layer_limits(2, op::view_mode))
                     : std::max(layer - 1, op::layer_limits(1, op::view_mode));
  }
  orsc_plot::draw_plot();
}

void circles_command() {
  const float old_d_min = op::d_min;
  orsc_plot::dialog_resolution_circles();
  // The reflection list depends on d_min, so it is rebuilt when the dialog has moved the value by
  // more than 0.01: from 1.0 to 1.2 rebuilds, from 1.0 to 1.005 only redraws.
  if (std::abs(op::d_min - old_d_min) > 0.01f) {
    if (!list_current_plane()) return;
    orsc_plot::set_scale_limits();
  }
  orsc_plot::draw_plot();
}

void determine_cell() {
  bool found = false;
  orsc_proc::search_shortest_vectors(found);
}

}  // namespace

void start_event_loop() {
  op::quit_requested = false;
  op::init_global_parameters();
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  gui::WMessageAccept(gui::MsgMouseMove, true);
  orsc_plot::init_display();
  orsc_plot::write_logo_orbiscope();
  // No file is open yet, so there is nothing to close, print or view; the enter functions enable
  // these items as each kind of file allows.
  for (int id : {CmdClose, CmdPrint, Cmd2d, Cmd3d}) enable(id, false);
  op::dragging = false;
}

bool dispatch_message(int type, const gui::MessageRecord& msg) {
  current_message = msg;
  switch (type) {
    case gui::MsgCommand:
      evento_menu();
      // CmdExit only sets a flag, so the loop ends after the handler has returned and not in the
      // middle of it.
      return !op::quit_requested;
    case gui::MsgPushButton: evento_pushbutton(); break;
    case gui::MsgMouseDown: evento_mousebutdown(); break;
    case gui::MsgMouseUp: evento_mousebutup(); break;
    case gui::MsgMouseMove: evento_mousemove(); break;
    case gui::MsgExpose: evento_expose(); break;
    case gui::MsgResize: evento_resize(); break;
    case gui::MsgFieldChanged: evento_fieldchanged(); break;
    case gui::MsgCloseRequest: {
      // The test for a handle of at least 1 keeps a window that is not open from matching, since
      // -1 stands for no contour window. Child windows are closed and the loop goes on; only a
      // request for window 0 ends it.
      if (msg.win == op::contour_handle && op::contour_handle >= 1) {
        gui::WindowCloseChild(op::contour_handle);
        op::contour_handle = -1;
      } else if (msg.win >= 1 && msg.win == latx_gui_messages::scroll_window_handle) {
        latx_gui_messages::Close_Scroll_Window();
      } else if (const auto e = std::find(editor_windows.begin(), editor_windows.end(), msg.win);
                 msg.win >= 1 && e != editor_windows.end()) {
        gui::WindowCloseChild(msg.win);
        // The handle leaves the list together with its window, so a later window with the same
        // number is not mistaken for this editor.
        editor_windows.erase(e);
      } else if (msg.win == 0) {
        return false;
      }
      break;
    }
    default: break;
  }
  return true;
}

void end_event_loop() {
  gui::WMessageAccept(gui::MsgMouseMove, false);
  gui::WMessageAccept(gui::MsgFieldChanged, false);
}

void general_proc() {
  start_event_loop();
  check_argument_file();
  for (;;) {
    gui::MessageRecord msg;
    const int type = gui::WMessageWait(msg);
    // The loop has two ways out, no further message here and a false from dispatch_message, and
    // both reach end_event_loop.
    if (type == gui::MsgNone) break;
    if (!dispatch_message(type, msg)) break;
  }
  end_event_loop();
}

void evento_menu() {
  const int n = current_message.value1;
  switch (n) {
    case CmdAbout: orsc_init::about(); break;
    case CmdOpen: open_sequence(); break;
    case CmdExportPs: export_sequence(gui::HcPostScript); break;
    case CmdExportMetafile:
      // An empty result means that no format was chosen, and then nothing is exported.
      if (const auto driver = orsc_plot::dialog_export_format()) export_sequence(*driver);
      break;
    case CmdClose: close_sequence(); break;
    case CmdCircles: circles_command(); break;
    case CmdIObs: intensity(0, CmdIObs); break;
    case CmdICalc: intensity(1, CmdICalc); break;
    case CmdIDiff: intensity(2, CmdIDiff); break;
    case CmdEditFile: editor_file_dialog(); break;
    // The dialog returns true when it was cancelled, and redo_view then leaves the picture alone.
    case CmdCells: redo_view(orsc_plot::dialog_cell()); break;
    case CmdSpaceGroup: redo_view(orsc_plot::dialog_spacegroup()); break;
    case CmdDmin: {
      const bool cancelled = orsc_plot::dialog_dmin();
      undo_3d_zoom();
      redo_view(cancelled);
      break;
    }
    case CmdEdAngles:
      orsc_plot::dialog_ed_angles();
      op::ed_dialog_open = true;
      break;
    case CmdDynamicCell: orsc_plot::dialog_dynamic_cell(); break;
    case CmdLimitsXyz: {
      const bool cancelled = orsc_plot::dialog_limits_xyz();
      undo_3d_zoom();
      redo_view(cancelled);
      break;
    }
    case CmdDetermineCell: determine_cell(); break;
    case CmdViewA:
    case CmdViewB:
    case CmdViewC: {
      if (ticked(n)) break;
      // The plane and view_mode are set before direction_sequence, which lists and draws from
      // them. Each view is spanned by two unit vectors, and view_mode is the number of the axis
      // left out: CmdViewB takes axes 1 and 3, so its mode is 2.
      if (n == CmdViewA) set_plane({0, 1, 0}, {0, 0, 1});
      if (n == CmdViewB) set_plane({1, 0, 0}, {0, 0, 1});
      if (n == CmdViewC) set_plane({1, 0, 0}, {0, 1, 0});
      op::view_mode = n == CmdViewA ? 1 : n == CmdViewB ? 2 : 3;
      direction_sequence(n);
      break;
    }
    case CmdViewUser: user_direction_sequence(); break;
    case CmdUp: step_layer(1); break;
    case CmdDown: step_layer(-1); break;
    case CmdObserved:
      toggle(CmdObserved, op::show_observed);
      draw_view();
      break;
    case CmdAbsences:
      toggle(CmdAbsences, op::show_absences);
      orsc_plot::draw_plot();
      break;
    case CmdCirclesOnOff:
      toggle(CmdCirclesOnOff, op::show_resolution_circles);
      orsc_plot::draw_plot();
      break;
    case CmdRecipCell: recip_cell_sequence(); break;
    case CmdPrint: print_sequence(); break;
    case Cmd3d: view_3d_sequence(); break;
    case Cmd2d: view_2d_sequence(); break;
    case CmdExit: op::quit_requested = true; break;
    case CmdEditInput: editor_sequence(op::file_name); break;
    case CmdRotateXY:
    case CmdRotateZ:
    case CmdTranslate:
    case CmdZoom:
      if (!ticked(n)) mouse_mode(n);
      break;
    case CmdNewCentre:
      // Puts the mouse back to rotation and clears the two shifts; the scale and the orientation
      // are not reset here.
      mouse_mode(CmdRotateXY);
      op::shift_x = op::shift_y = 0.0f;
      orsc_plot::draw_plot_3d();
      break;
    default: break;
  }
}

void redo_plot_2d() {
  if (!list_current_plane()) return;
  orsc_plot::set_scale_limits();
  orsc_plot::draw_plot();
}

void redo_plot_3d() {
  // Runs first because the two builders below take op::view_rotation as their orientation.
  orsc_plot::get_rotmat();
  if (op::ed_data)
    orsc_proc::gen_cartesian_ed(op::ed_planes, op::n_ed_planes, op::d_min, op::view_rotation);
  else if (op::angles_data)
    orsc_proc::reflec_ang_3d(op::view_rotation);
  else
    orsc_proc::list_reflec_3d();
  orsc_plot::set_scale_limits();
  create_bitmap();
  orsc_plot::draw_plot_3d();
}

}  // namespace orsc_gen
