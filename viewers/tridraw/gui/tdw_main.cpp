// The viewer's main program, event loop and file commands.
#include "tdw_main.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_box.h"
#include "tdw_cell.h"
#include "tdw_dialogs.h"
#include "tdw_document.h"
#include "tdw_files.h"
#include "tdw_magnetic.h"
#include "tdw_polyhedra.h"
#include "tdw_resources.h"
#include "tdw_shapes.h"
#include "tdw_view.h"

namespace tdw_main {

namespace {

namespace doc = tdw_document;
namespace lsu = latx_string_utilities;
namespace rs = runtime_system;
using namespace tdw_resources;

// The number given to WMessageTimer in start_viewer comes back as value1 of the timer message,
// where dispatch_message matches it.
constexpr int startup_timer = 1;
// The exported picture has this size whatever the size of the window, so its proportions are 600
// to 480 even when the drawing area is narrow.
constexpr int export_width = 600;
constexpr int export_height = 480;

// The dialogs loaded at start, which stay loaded for the life of the program.
constexpr int loaded_dialogs[] = {DlgSymmetry, DlgBox,      DlgCell, DlgAbout, DlgAxes,  DlgAtoms, DlgBonds,
                                  DlgMagneticPhase, DlgMagneticOperators, DlgGraphics, DlgLamp, DlgStartup,
                                  DlgMoment};

// A radio button or the check box of dialog 101, and Enter there.
void main_dialog_changed();

// WDialogPutString names a field but no dialog and so works on the selected one; dialog 101 is
// selected first and stays selected afterwards, as the other handlers expect.
void status_line(const std::string& text) {
  gui::WDialogSelect(DlgMain);
  gui::WDialogPutString(FieldStatusLine, text);
}

// The size is asked of the target just selected, so the select must come first. Trackball, pan and
// redraw use these two values; mouse_down and mouse_move do nothing while either is zero or less.
void select_drawing_area() {
  gui::WglSelect(gui::GlDialogField, DlgMain, FieldDrawing);
  tdw_view::drawing_width = gui::WglQuery(gui::GlWidth);
  tdw_view::drawing_height = gui::WglQuery(gui::GlHeight);
}

// The spinner steps are set again at each show, before the dialog appears. Whatever is shown,
// dialog 101 is the selected one at the end.
void show_dialog(int dialog) {
  gui::WDialogSelect(dialog);
  if (dialog == DlgBox)
    for (int f : box_fields) gui::WDialogSetSteps(f, 0.1, 0.5);
  if (dialog == DlgAtoms) {
    // The radius spinner belongs to a page, which is a dialog of its own and must be selected to
    // reach the field. The parent is then selected again, or WDialogShow would act on the page.
    gui::WDialogSelect(PageAtomDisplay);
    gui::WDialogSetSteps(FieldAtomRadius, 0.1, 0.5);
    gui::WDialogSelect(dialog);
  }
  if (dialog == DlgBonds) {
    gui::WDialogSelect(PageBondDisplay);
    gui::WDialogSetSteps(FieldBondRadius, 0.1, 0.3);
    gui::WDialogSelect(dialog);
  }
  gui::WDialogShow(gui::DialogModeless);
  gui::WDialogSelect(DlgMain);
}

// The main dialog is never hidden, so a Close button message from it has no effect.
void hide_dialog(int dialog) {
  if (dialog == DlgMain) return;
  gui::WDialogSelect(dialog);
  gui::WDialogHide();
  gui::WDialogSelect(DlgMain);
}

// The view rebuilt from the document's quaternion.
void take_view() { tdw_view::rotation_matrix = tdw_quaternions::quaternion_to_matrix(doc::view_quaternion); }

// The file dialog; the chosen name, or nothing on cancel.
bool choose_file(const std::string& filter, int flags, const std::string& title, std::string& name) {
  // The kit writes into a copy that starts as the document's name, so a cancel changes neither the
  // caller's name nor the document's.
  std::string chosen = doc::document_file_name;
  gui::WSelectFile(filter, flags, chosen, title);
  if (gui::WCommonDialogResult() != 1) return false;
  name = chosen;
  return true;
}

void write_document(const std::string& name) { tdw_files::write_structure_file(name, doc::view_quaternion); }

// Without a value for multiple the object keeps its present one: hiding the cell changes only
// nodisplay, while the two show commands also choose between single and multiple cells.
void set_cell_shown(bool shown, std::optional<bool> multiple) {
  if (!doc::cell_object) return;
  doc::cell_object->nodisplay = !shown;
  if (multiple) doc::cell_object->multiple = *multiple;
}

void set_axes_shown(bool shown) {
  if (tdw_cell::axes_object) tdw_cell::axes_object->nodisplay = !shown;
}

void atoms_shown(bool hydrogen_only, bool hide) {
  if (hydrogen_only)
    tdw_atoms::set_hydrogen_nodisplay(hide);
  else
    tdw_atoms::set_all_atoms_nodisplay(hide);
  // The pages show the display flags of the selected atom, so they are filled again after a change
  // made from the menu.
  tdw_dialogs::refresh_atom_pages();
}

void bonds_shown(bool hide) {
  tdw_bonds::set_all_bonds_nodisplay(hide);
  tdw_dialogs::refresh_bond_pages();
}

// Commands with two identifiers share one case. CmdExit does not get here, because
// dispatch_message ends the loop on it first.
void command(int id) {
  switch (id) {
    case CmdOpen: case CmdOpenFile: open_file(); break;
    case CmdClose: close_file(); break;
    case CmdSave: case CmdSaveFile: save_file(); break;
    case CmdSaveAs: case CmdSaveFileAs: save_file_as(); break;
    case CmdExportGraphics: export_graphics(); break;
    case CmdReloadFile: reload_file(); break;
    case CmdEditFile: edit_file(); break;
    case CmdSymmetry: show_dialog(DlgSymmetry); break;
    case CmdCell: show_dialog(DlgCell); break;
    case CmdAtoms: show_dialog(DlgAtoms); break;
    case CmdBonds: show_dialog(DlgBonds); break;
    case CmdKvectors: show_dialog(DlgMagneticPhase); break;
    case CmdMagneticOperators: show_dialog(DlgMagneticOperators); break;
    case CmdListMoments: list_moments(); break;
    case CmdGraphics: show_dialog(DlgGraphics); break;
    case CmdLamp: show_dialog(DlgLamp); break;
    case CmdBoxLimits: show_dialog(DlgBox); break;
    case CmdAxesOptions: show_dialog(DlgAxes); break;
    case CmdMomentOptions: show_dialog(DlgMoment); break;
    case CmdManual: show_manual(); break;
    case CmdAbout: show_dialog(DlgAbout); break;
    case CmdCellColour: case CmdBackground: choose_colour(id); break;
    case CmdMultipleCells: set_cell_shown(true, true); break;
    case CmdHideCell: set_cell_shown(false, std::nullopt); break;
    case CmdSingleCell: set_cell_shown(true, false); break;
    case CmdShowAxes: set_axes_shown(true); break;
    case CmdHideAxes: set_axes_shown(false); break;
    case CmdHideAtoms: atoms_shown(false, true); break;
    case CmdShowAtoms: atoms_shown(false, false); break;
    case CmdHideHydrogen: atoms_shown(true, true); break;
    case CmdShowHydrogen: atoms_shown(true, false); break;
    case CmdHideBonds: bonds_shown(true); break;
    case CmdShowBonds: bonds_shown(false); break;
    case CmdShowMoments: tdw_magnetic::set_moments_nodisplay(false); break;
    case CmdHideMoments: tdw_magnetic::set_moments_nodisplay(true); break;
    default: break;  // New, Magnetic atoms and New File have no action
  }
}

// Apply, Close and Help mean the same in every dialog and are sorted out by number alone; what is
// left goes to dialog_button together with the dialog it came from.
void push_button(const gui::MessageRecord& msg) {
  switch (msg.value1) {
    case ButtonApply:
      if (msg.win == DlgMain)
        main_dialog_changed();
      else
        tdw_dialogs::apply_dialog(msg.win);
      break;
    case ButtonClose: hide_dialog(msg.win); break;
    case ButtonHelp: show_manual(); break;
    // The button resets the pan only when it comes from dialog 101; the same number from another
    // dialog ends here without effect and is not passed on to dialog_button.
    case FieldResetPan:
      if (msg.win == DlgMain) tdw_view::pan_offset = {0, 0};
      break;
    default: tdw_dialogs::dialog_button(msg.win, msg.value1); break;
  }
}

// For this message value1 is the mouse button, value2 the field and value3 and value4 the pointer
// position. Buttons 1 to 3 all start the same kind of drag; mouse_mode decides what it does. Both
// start points are stored, so either the trackball or the zoom and pan branch finds its reference.
void mouse_down(const gui::MessageRecord& msg) {
  if (msg.win != DlgMain || msg.value2 != FieldDrawing || msg.value1 < 1 || msg.value1 > 3) return;
  if (tdw_view::drawing_width <= 0 || tdw_view::drawing_height <= 0) return;
  tdw_shapes::set_coarse_quality();
  trackball_start = tdw_view::trackball_point(msg.value3, msg.value4, tdw_view::drawing_width, tdw_view::drawing_height);
  last_pointer = {msg.value3, msg.value4};
  dragging = true;
}

// A release without a drag, for example after a press outside the drawing area, is ignored, so
// full quality is restored only where mouse_down had made the meshes coarse.
void mouse_up() {
  if (!dragging) return;
  dragging = false;
  tdw_shapes::set_full_quality();
}

void mouse_move(const gui::MessageRecord& msg) {
  if (!dragging || tdw_view::drawing_width <= 0 || tdw_view::drawing_height <= 0) return;
  const int x = msg.value3, y = msg.value4;
  switch (mouse_mode) {
    case 1: {
      const latx_math_3d::vec3<float> v =
          tdw_view::trackball_point(x, y, tdw_view::drawing_width, tdw_view::drawing_height);
      const tdw_quaternions::quaternion q = tdw_view::trackball_rotation(trackball_start, v);
      // The new rotation is the left factor, applied on top of the view reached so far. The
      // quaternion in the document is the master copy, which write_document saves; the matrix is
      // derived from it by take_view.
      doc::view_quaternion = tdw_quaternions::quaternion_product(q, doc::view_quaternion);
      take_view();
      // The start point moves along with the pointer, so each message adds only the turn since the
      // one before; with a fixed start the earlier part of the drag would be applied again and
      // again.
      trackball_start = v;
      break;
    }
    case 2:
      // The step depends on the direction and not on the distance: each message with a larger y
      // multiplies the scale by 1.05. One step each way gives 1.05 * 0.95 = 0.9975, not exactly
      // the old scale.
      tdw_view::zoom_scale *= y > last_pointer[1] ? 1.05f : 0.95f;
      last_pointer[1] = y;
      break;
    case 3:
      tdw_view::pan_view(last_pointer[0], last_pointer[1], x, y);
      last_pointer = {x, y};
      break;
    default: break;
  }
}

void close_request(const gui::MessageRecord& msg) {
  // Child windows have handles from 1 to below DlgMain. Window 0, the main one, is handled by
  // dispatch_message, and requests from dialogs are left alone.
  if (msg.win <= 0 || msg.win >= DlgMain) return;
  gui::WindowCloseChild(msg.win);
  // Closing a moment list must not touch the editor's state; only when the editor itself goes may
  // edit_file open a new one.
  if (msg.win == editor_handle) {
    editor_open = false;
    editor_handle = 0;
  }
  gui::WindowSelect(0);
}

// Continuous mode with no message pending: the file read again, the box of dialog 103 taken.
void idle() {
  gui::WDialogSelect(DlgMain);
  int checked = 0;
  gui::WDialogGetCheckBox(FieldContinuous, checked);
  if (checked != 1) {
    status_line(doc::document_file_name);
    return;
  }
  // The null view pointer keeps the orientation the user has turned to. The box is applied after
  // the read, so the limits in dialog 103 are the ones in force when next_message redraws.
  tdw_files::read_structure_file(doc::document_file_name, nullptr, true);
  tdw_dialogs::apply_box_dialog();
  status_line("READ CONTINUOUS");
}

void main_dialog_changed() {
  gui::WDialogSelect(DlgMain);
  int position = 0;
  gui::WDialogGetRadioButton(FieldRotate, position);
  // The radio positions 1, 2 and 3 are the mouse modes themselves; a position below 1 leaves the
  // mode as it was.
  if (position >= 1) mouse_mode = position;
  int checked = 0;
  gui::WDialogGetCheckBox(FieldContinuous, checked);
  // This flag switches next_message from waiting to polling from the next pass on.
  continuous_read = checked == 1;
  status_line(continuous_read ? "READ CONTINUOUS" : doc::document_file_name);
}

}  // namespace

// ---------------------------------------------------------------- the program

int tridraw_main(int argc, char** argv) {
  rs::set_command_line(argc, argv);
  // The name must be set before start_viewer, which loads the file it finds in document_file_name.
  if (rs::command_argument_count() >= 1) doc::document_file_name = command_line_file(rs::get_command_argument(1));
  gui::WKitStart(argc, argv);
  start_viewer();
  // The body is empty because next_message does the whole pass: fetch, action and redraw.
  while (next_message()) {
  }
  end_viewer();
  gui::WKitShutdown();
  return runtime_units::exit_status(0);
}

std::string command_line_file(std::string_view argument) {
  std::string name(argument);
  if (!name.empty() && name.front() == '"') name.front() = ' ';
  // The closing quote is looked for at the last character that is not blank. An argument that is
  // empty, or a lone quote already blanked above, has none, hence the npos test. For example, a
  // quoted "my file" becomes my file.tdw, and run1.CFL stays as it is because the test is made in
  // upper case.
  const std::size_t last = name.find_last_not_of(' ');
  if (last != std::string::npos && name[last] == '"') name[last] = ' ';
  name = lsu::trim(lsu::adjustl(name));
  const std::string upper = lsu::u_case(name);
  if (upper.find(".TDW") == std::string::npos && upper.find(".CFL") == std::string::npos) name += ".tdw";
  return name;
}

void start_viewer() {
  mouse_mode = 1;
  dragging = false;
  last_pointer = {0, 0};
  trackball_start = {0.0f, 0.0f, 0.0f};
  continuous_read = editor_open = false;
  child_handle = editor_handle = 0;
  // Position of the start-up dialog, by integer division: a screen of 1920 by 1080 gives x = 1437
  // / 2 = 718 and y = 653 / 2 + 42 = 368.
  const int x = (gui::WScreenQuery(gui::ScreenWidth) - 483) / 2;
  const int y = (gui::WScreenQuery(gui::ScreenHeight) - 427) / 2 + 42;
  os_tag = "LINU";
  path_separator = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
  // An unset variable gives an empty string, for which manual_path returns no path and the manual
  // command does nothing.
  suite_directory = rs::get_environment_variable("QUARVEL").value_or("");
  register_resources();
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable, {}, main_menu, "Tridraw Ver-2.0",
                  file_toolbar, DlgMain);
  gui::WMenuToolbar(display_toolbar, gui::ToolbarSecond);
  // The dialogs must be loaded before fill_all_dialogs writes into their controls.
  for (int d : loaded_dialogs) gui::WDialogLoad(d);
  tdw_dialogs::fill_all_dialogs();
  // The start-up picture stays for two seconds while the program goes on.
  gui::WDialogSelect(DlgStartup);
  gui::WDialogShow(gui::DialogModeless, x, y);
  gui::WMessageTimer(2000, startup_timer);
  gui::WDialogSelect(DlgMain);
  status_line("");
  // mouse_up, mouse_move and the field handlers depend on these three message types being
  // accepted.
  for (int type : {gui::MsgMouseUp, gui::MsgMouseMove, gui::MsgFieldChanged}) gui::WMessageAccept(type, true);
  // OpenGL needs a current target, so the drawing area is selected before init_gl, and the file is
  // loaded only after that because the object modules build display lists.
  select_drawing_area();
  tdw_view::init_gl();
  if (!lsu::is_blank(doc::document_file_name)) load_document(doc::document_file_name, true);
  redraw();
}

bool next_message() {
  gui::MessageRecord msg;
  // Waiting lets the program sleep between messages; polling returns at once, with MsgNone when
  // nothing is pending, and that drives idle.
  const int type = continuous_read ? gui::WMessagePoll(msg) : gui::WMessageWait(msg);
  const bool go_on = dispatch_message(type, msg);
  if (go_on) redraw();
  return go_on;
}

bool dispatch_message(int type, const gui::MessageRecord& msg) {
  switch (type) {
    case gui::MsgNone:
      if (continuous_read) idle();
      break;
    case gui::MsgCommand:
      // Exit and a close request for window 0 are the two ways out; both return false, and
      // next_message then skips the redraw.
      if (msg.value1 == CmdExit) return false;
      command(msg.value1);
      break;
    case gui::MsgPushButton: push_button(msg); break;
    case gui::MsgMouseDown: mouse_down(msg); break;
    case gui::MsgMouseUp: mouse_up(); break;
    case gui::MsgMouseMove: mouse_move(msg); break;
    case gui::MsgExpose:
    case gui::MsgResize: select_drawing_area(); break;
    case gui::MsgCloseRequest:
      if (msg.win == 0) return false;
      close_request(msg);
      break;
    case gui::MsgFieldChanged:
      if (msg.win == DlgMain)
        main_dialog_changed();
      else
        tdw_dialogs::dialog_field_changed(msg);
      break;
    case gui::MsgTimer:
      if (msg.value1 == startup_timer) {
        // The start-up dialog needs hiding only once, so its timer is set to 0 at the first tick.
        gui::WMessageTimer(0, startup_timer);
        hide_dialog(DlgStartup);
      }
      break;
    default: break;
  }
  return true;
}

void redraw() {
  // Handlers may have selected another target or the window may have a new size, so both are taken
  // afresh before each frame.
  select_drawing_area();
  tdw_view::redraw_scene();
}

void end_viewer() {
  editor_open = false;
  gui::WMessageTimer(0, startup_timer);
  gui::WglRelease();
  gui::WindowCloseMain();
}

// ---------------------------------------------------------------- commands

void load_document(const std::string& file_name, bool view) {
  const std::string previous = doc::document_file_name;
  // Cleared before the read, so that a limit message found afterwards belongs to this file and can
  // join the remarks.
  tdw_box::limit_message.clear();
  tdw_files::read_structure_file(file_name, view ? &doc::view_quaternion : nullptr);
  // After a refusal the old name is put back and the function leaves before the view and the
  // dialogs are touched.
  if (tdw_files::read_refused) {
    doc::document_file_name = previous;
    status_line(doc::document_file_name);
    latx_gui_messages::Error_Message(lsu::trim(tdw_files::read_message));
    return;
  }
  doc::document_file_name = file_name;
  // The read fills only the quaternion; the matrix used for drawing has to follow it.
  if (view) take_view();
  tdw_dialogs::fill_all_dialogs();
  std::string remarks;
  for (const std::string& r : tdw_files::read_remarks) remarks += r + "\n";
  if (!tdw_box::limit_message.empty()) remarks += lsu::trim(tdw_box::limit_message) + "\n";
  if (!remarks.empty()) latx_gui_messages::Info_Message("Lines of " + file_name + " passed over:\n" + remarks);
}

void open_file() {
  std::string name;
  if (!choose_file("Tridraw Input File (*.tdw or *.cfl))|*.tdw;*.cfl|", gui::SelectMustExist, "Open Tridraw files",
                   name))
    return;
  load_document(name, true);
}

void reload_file() {
  if (lsu::is_blank(doc::document_file_name)) return;
  // With view false the reload keeps the present orientation, unlike opening a file.
  load_document(doc::document_file_name, false);
}

void save_file() {
  // A document without a name is saved through the file dialog, where a cancel writes nothing.
  if (lsu::is_blank(doc::document_file_name)) {
    save_file_as();
    return;
  }
  write_document(doc::document_file_name);
}

void save_file_as() {
  std::string name;
  if (!choose_file("Tridraw Input File|*.tdw;*.cfl|", gui::SelectSave + gui::SelectPrompt, "Save Tridraw files",
                   name))
    return;
  // The chosen name becomes the document's, so later saves and reloads use it.
  doc::document_file_name = name;
  write_document(name);
  status_line(name);
}

void close_file() {
  if (lsu::is_blank(doc::document_file_name)) return;
  gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 1, "Do you want to save the changes ?", "Save");
  // Button 1 is Yes; any other answer drops the changes. The writing must come before the resets
  // below, which empty the document.
  if (gui::WDialogExitButton() == 1) write_document(doc::document_file_name);
  tdw_box::reset_box();
  tdw_atoms::reset_space_group();
  tdw_atoms::clear_atoms();
  tdw_bonds::clear_bonds();
  tdw_magnetic::clear_magnetic_atoms();
  tdw_polyhedra::clear_polyhedra();
  editor_open = false;
  // The dialogs hold copies of the document and would go on showing the old structure without this
  // fill.
  tdw_dialogs::fill_all_dialogs();
}

void edit_file() {
  // One editor at a time: while editor_open is set, the command does nothing.
  if (lsu::is_blank(doc::document_file_name) || editor_open) return;
  child_handle = gui::WindowOpenChild("Edition of file: " + lsu::trim(doc::document_file_name));
  gui::WindowSelect(child_handle);
  gui::WEditFile(lsu::trim(doc::document_file_name), 0, gui::EditFontFixed);
  gui::WindowSelect(0);
  // list_moments also overwrites child_handle, so the editor's handle is kept apart for
  // close_request to recognise.
  editor_handle = child_handle;
  editor_open = true;
}

void export_graphics() {
  // The structure file's name is proposed with the picture's extension, so that accepting it does
  // not put the picture in place of the structure.
  std::string picture = lsu::trim(doc::document_file_name);
  // For example, data/mno.cfl is proposed as data/mno.bmp.
  if (!picture.empty()) picture = std::filesystem::path(picture).replace_extension(".bmp").string();
  gui::WSelectFile("Bitmap file|*.bmp|", gui::SelectSave + gui::SelectPrompt, picture, "Save as Bitmap");
  if (gui::WCommonDialogResult() == 1) {
    const int bitmap = gui::WglBitmapCreate(export_width, export_height);
    if (bitmap != 0) {
      gui::WglSelect(gui::GlBitmap, bitmap);
      // redraw_scene takes its size from these two variables, so they hold the bitmap's size for
      // this one drawing and get the window's size back right after.
      const int width = tdw_view::drawing_width, height = tdw_view::drawing_height;
      tdw_view::drawing_width = export_width;
      tdw_view::drawing_height = export_height;
      tdw_view::redraw_scene();
      tdw_view::drawing_width = width;
      tdw_view::drawing_height = height;
      if (!gui::WglBitmapSave(bitmap, picture))
        latx_gui_messages::Error_Message("The picture cannot be written to " + picture);
      gui::WglBitmapDestroy(bitmap);
    }
  }
  // The OpenGL target goes back to the drawing area on every path, also after a cancel.
  gui::WDialogSelect(DlgMain);
  gui::WglRelease();
  select_drawing_area();
}

std::string manual_path() {
  if (lsu::is_blank(suite_directory)) return "";
  const std::string sep(1, path_separator);
  // With the separator / and the suite in /opt/suite, the other branch gives
  // /opt/suite/Html/tridraw.html.
  if (os_tag == "WIND") return lsu::trim(suite_directory) + sep + "Help" + sep + "tridraw.chm";
  return lsu::trim(suite_directory) + sep + "Html" + sep + "tridraw.html";
}

void show_manual() {
  const std::string path = manual_path();
  if (!path.empty()) gui::WHelpFile(path);
}

void list_moments() {
  // The list is the file temp.dat of the working folder, replaced at each listing and left there.
  moment_list_file = "temp.dat";
  // The start value -1 makes a failed search for a free unit end in the error message below
  // instead of an open.
  int unit = -1;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (unit < 0 || runtime_units::open(unit, moment_list_file, options) != 0) {
    latx_gui_messages::Error_Message("The list of the moments cannot be written to " + moment_list_file);
    return;
  }
  tdw_files::list_magnetic_moments(unit);
  // The file is closed before the window shows it, so that the listing is complete on disk; an
  // error in the last writes may appear only at the close.
  if (runtime_units::close(unit) != 0) {
    latx_gui_messages::Error_Message("The list of the moments cannot be written to " + moment_list_file);
    return;
  }
  child_handle = gui::WindowOpenChild("Tridraw Magnetic list");
  gui::WindowSelect(child_handle);
  gui::WEditFile(moment_list_file, 0, gui::EditFontFixed);
  gui::WindowSelect(0);
}

void choose_colour(int command) {
  // The chooser starts from the present colour. Without a cell object it starts from the
  // background colour, and a choice made for the cell is then dropped at the end.
  const doc::colour4& now = command == CmdBackground || !doc::cell_object ? doc::background_colour
                                                                           : doc::cell_object->colour;
  // The clamp is needed at the upper end: 1.0 * 256 is 256 and becomes 255, while 0.5 becomes 128.
  const auto byte = [](float c) { return std::clamp(static_cast<int>(c * 256.0f), 0, 255); };
  // The first component takes the lowest byte: {1.0, 0.5, 0.0} gives 255 + 256 * 128 + 0 = 33023.
  int colour = byte(now[0]) + 256 * byte(now[1]) + 65536 * byte(now[2]);
  gui::WChooseColour(colour);
  if (gui::WCommonDialogResult() != 1) return;
  // The factor is 1/256, the inverse of the scaling above: 128 returns as 0.5 exactly, and 255 as
  // 0.99609375, which packs to 255 again. The fourth component is always set to 1.
  const doc::colour4 chosen = {static_cast<float>(colour & 255) * 0.00390625f,
                               static_cast<float>((colour >> 8) & 255) * 0.00390625f,
                               static_cast<float>((colour >> 16) & 255) * 0.00390625f, 1.0f};
  if (command == CmdBackground)
    doc::background_colour = chosen;
  else if (doc::cell_object)
    doc::cell_object->colour = chosen;
}

}  // namespace tdw_main
