// The main window of densivue: start-up, event loop, command table, menu
// states, start screen, help, about and exit.
#include "densivue_main_window.h"

#include <array>

#include "densivue_input.h"
#include "densivue_maps.h"
#include "densivue_plot.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace densivue_main_window {

namespace {

using namespace densivue_state;
using namespace densivue_resources;
namespace lsu = latx_string_utilities;

// The position in this list is also the index into flags.saved_menu_state, so saving and restoring
// must both walk it, and that array needs a place for each entry.
constexpr std::array<int, 4> kept_commands{Cmd_Plot, Cmd_Save, Cmd_Print_File, Cmd_Fourier_Program};

std::string trim(std::string_view text) { return lsu::trim(text); }

// The three parts of the status bar and the date of the start.
void start_status_bar() {
  gui::WindowStatusParts({5000, 3000, -1});
  int year = 0, month = 0, day = 0;
  gui::IOsDate(year, month, day);
  // The i2 fields pad with a blank, so the seventh of March shows as " 7- 3-" and the year.
  gui::WindowStatusText(3, "Date: " + runtime_format::format_line("(i2,a,i2,a,i4)", day, "-", month, "-", year));
}

// The Edit commands: the input dialog on one page, and the menu states after an accepted OK.
void edit_command(int id) {
  switch (id) {
    case Cmd_Title: densivue_input::edit_title(); break;
    case Cmd_Data_Files: densivue_input::edit_data_files(); break;
    case Cmd_Cell: densivue_input::edit_cell(); break;
    case Cmd_Space_Group: densivue_input::edit_space_group(); break;
    case Cmd_Atoms: densivue_input::edit_atoms(); break;
    case Cmd_List: densivue_input::edit_list_information(); break;
    case Cmd_Fourier_Procedure: densivue_input::edit_fourier_procedure(); break;
    case Cmd_Reflections: densivue_input::edit_reflections(); break;
    // Cmd_Scan_Peaks is the one command that arrives here, because main_window_command passes on
    // no others beyond the cases above.
    default: densivue_input::edit_peaks_search(); break;
  }
}

// The plot window, and the start screen again when it is left.
void plot_and_back() {
  densivue_plot::run_plot_window();
  draw_start_screen();
}

}  // namespace

// Does not stop the caller: it returns after the message, and the caller has to leave by itself.
// The flag stays up until some later step lowers it, so commands that test it clear it before they
// begin.
void fail(std::string_view message) {
  latx_gui_messages::Error_Message(message);
  flags.error_flag = true;
}

// Selects the main window first, as the menu belongs to it, and leaves it selected; a caller
// working in another window must select that again.
void set_command(int id, bool enabled) {
  gui::WindowSelect(0);
  gui::WMenuSetState(id, gui::MenuEnabled, enabled ? 1 : 0);
}

void save_menu_state() {
  gui::WindowSelect(0);
  for (std::size_t i = 0; i < kept_commands.size(); ++i)
    flags.saved_menu_state[i] = gui::WMenuGetState(kept_commands[i], gui::MenuEnabled);
}

// Needs an earlier save_menu_state, since it copies whatever the saved array holds back to the
// menu.
void restore_menu_state() {
  for (std::size_t i = 0; i < kept_commands.size(); ++i) set_command(kept_commands[i], flags.saved_menu_state[i] != 0);
}

// Runs at start-up and again before a file chosen in Open is taken over, so that nothing of the
// former job remains. program_dir is not among the cleared names, and show_help can go on using
// it.
void init_job() {
  job.platform = "UNIX";
  job.path_separator = '/';
  for (std::string* text : {&job.work_dir, &job.code, &job.input_file, &job.atom_file, &job.reflection_file,
                            &job.output_file, &job.binary_file, &job.wmf_file, &job.ps_file, &job.ascii_file,
                            &job.toolbar_dir, &job.settings_dir})
    text->clear();
  flags.error_flag = flags.settings_changed = flags.dialog_cancelled = flags.job_modified = flags.map_ready = false;
  plot_view.cell_atoms_ready = false;
  job.input_kind = Input_Control;
  job.title = lsu::fit_width(default_title, 80);
  job.npeaks_wanted = 0;
  job.grid = {0, 0, 0};
  job.f000 = 0.0f;
  // One rather than zero like its neighbours, being a factor.
  job.f000_factor = 1.0f;
  job.list_mode = 0;
  job.col_h = job.col_k = job.col_l = job.col_fo = job.col_fc = job.col_sigma = job.col_phase = job.col_a =
      job.col_b = 0;
  job.dist_min = job.dist_max = job.dist_third = 0.0f;
  density_map.map_limits = {};
  density_map.map_step = {};
}

// Sets the drawing area to the full window with units from 0 to 1, which the positions in
// draw_start_screen rely on; the plot uses other units, so they are set anew each time.
void reset_graphics_area() {
  gui::IGrSelect(gui::DrawWin, 0);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(0, 0, 1, 1);
  gui::IGrAreaClear();
}

// Clears the graphics area at its end, so the main window must be open before it is called.
// start_main_window therefore calls it last.
void init_plot_state() {
  Plot_View_Type& p = plot_view;
  // Leaving the isosurface kind here also matters for show_isosurface, which does nothing while
  // view_kind is 4.
  p.view_kind = 1;
  p.add_layers = p.legends_on = p.pointer_on = p.atoms_on = p.peaks_on = p.plane_mode = false;
  // Dropping bonds_loaded keeps the bond list of the former job from being drawn over, or from
  // centring, the next map.
  p.levels_in_sigma = p.levels_user = p.user_colours_defined = p.bonds_loaded = p.iso_limited = false;
  for (auto& text : p.plane_points_text) text = std::string(40, ' ');
  p.n_add_ranges = 1;
  p.layer = {1, 1, 1};
  density_map.oblique = {false, false, false};
  p.view_axis = 1;
  p.n_levels = 20;
  p.iso_sigma = 1.5f;
  p.surface_rotation = -90.0f;
  p.surface_tilt = 22.5f;
  reset_graphics_area();
}

void draw_start_screen() {
  reset_graphics_area();
  gui::IGrCharJustify('C');
  gui::IGrColour("Blue");
  gui::WGrTextFont(103, 3, 0.04, 0.10);
  // The text is centred on x = 0.5 because of the justification set above.
  gui::IGrCharOut(0.5, 0.6, "Densivue Program " + version);
  gui::WGrTextFont(103, 2, 0.018, 0.05);
  gui::IGrCharOut(0.5, 0.5, "A graphical tool for Fourier Maps");
  gui::IGrCharOut(0.5, 0.45, "(X-ray & Neutron Data)");
  gui::WGrTextFont(101, 0, 0.013333, 0.04);
  gui::IGrColour("Black");
}

// The order matters: the toolkit starts first, the resources are registered before the window
// names its menu and toolbar, and the palette model is chosen before colours are put into it.
void start_main_window() {
  gui::WKitStart();
  register_resources();
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar,
                  {.width = 900, .height = 640}, Main_Menu, "Densivue Program", Main_Toolbar);
  // Nothing is loaded yet, so the commands that need a job, a map or a listing start disabled.
  for (const int id : {Cmd_Plot, Cmd_Save, Cmd_Fourier_Program, Cmd_Output_Fourier}) set_command(id, false);
  start_status_bar();
  gui::IGrColourModel(gui::ColourPalette);
  densivue_plot::set_fixed_palette();
  plot_view.colour_set = 1;
  load_level_colour_set(1);
  // The 20 levels take the colour numbers 197 to 216 in order.
  for (int i = 0; i < 20; ++i) plot_view.level_style[i] = {196 + i + 1, 0, 1};
  read_settings("QUARVEL");
  init_plot_state();
}

void show_help() {
  // Without a program folder no path can be built, so the command does nothing.
  if (lsu::is_blank(job.program_dir)) return;
  gui::WHelpFile(trim(job.program_dir) + job.path_separator + "Html" + job.path_separator + "fourier.html");
}

void show_about() {
  gui::WDialogLoad(Dlg_About);
  gui::WDialogPutString(1033, version);
  gui::WDialogPutString(1058, "March - 2007");
  gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
  gui::WDialogUnload(Dlg_About);
}

// A question is asked only when its flag is up, and the answer 1 means yes. The last directory is
// written in either case. It does not close the window: its callers return false, which ends the
// loop in densivue_main.
void exit_sequence() {
  if (flags.job_modified &&
      latx_gui_messages::Question_Message("Do you want to save the last modifications?") == 1)
    densivue_input::write_fourier_input();
  if (flags.settings_changed && latx_gui_messages::Question_Message("Do you want to save the present settings?") == 1)
    write_settings("DENSIVUE");
  last_directory("write");
}

// Returns false only for Exit and Quit; the other commands, unknown ones included, keep the event
// loop running.
bool main_window_command(int id) {
  switch (id) {
    case Cmd_New: new_fourier_job(); break;
    case Cmd_Open:
      open_input_file();
      // Files that already hold a map go straight to the plot; a control file has to be run
      // through Fourier Program first.
      if (!flags.error_flag && job.input_kind != Input_Control) plot_and_back();
      break;
    case Cmd_Save: save_fourier_job(); break;
    case Cmd_Print_File: print_fourier_file(); break;
    case Cmd_Exit:
    case Cmd_Quit: exit_sequence(); return false;
    case Cmd_Title:
    case Cmd_Data_Files:
    case Cmd_Cell:
    case Cmd_Space_Group:
    case Cmd_Atoms:
    case Cmd_List:
    case Cmd_Fourier_Procedure:
    case Cmd_Reflections:
    case Cmd_Scan_Peaks: edit_command(id); break;
    case Cmd_Fourier_Program:
      run_fourier_program();
      // True only after a run that started and ended with status zero, so an older map is not
      // plotted after a failure.
      if (flags.map_ready) {
        densivue_maps::load_fourier_map(true);
        if (!flags.error_flag) plot_and_back();
      }
      break;
    case Cmd_Output_Fourier: view_fourier_output(); break;
    case Cmd_Plot: plot_and_back(); break;
    case Cmd_Help: show_help(); break;
    case Cmd_About: show_about(); break;
    default: break;
  }
  return true;
}

bool main_window_message(int type) {
  switch (type) {
    case gui::MsgCommand: return main_window_command(event.value1);
    case gui::MsgPushButton:
      if (event.value1 == Button_Help && !lsu::is_blank(job.program_dir)) show_help();
      break;
    case gui::MsgExpose:
    // What was drawn in the window is lost or has the wrong size after these events, so the start
    // screen is drawn again.
    case gui::MsgResize: draw_start_screen(); break;
    case gui::MsgCloseRequest:
      // Window 0 is the main window, and closing it ends the program the same way as Exit does.
      if (event.win == 0) {
        exit_sequence();
        return false;
      }
      // The test for a positive number keeps the "no window" values of output_window from
      // matching. Setting -1 makes show_listing open a new window next time.
      if (event.win > 0 && event.win == flags.output_window) {
        gui::WindowCloseChild(flags.output_window);
        flags.output_window = -1;
      }
      break;
    default: break;
  }
  return true;
}

// With a file on the command line the program goes to the plot before it enters the event loop;
// each step runs only while error_flag is down.
int densivue_main() {
  init_job();
  start_main_window();
  if (runtime_system::command_argument_count() >= 1)
    job.code = runtime_system::get_command_argument(1);
  if (!lsu::is_blank(job.code)) {
    open_command_line_file();
    if (!flags.error_flag) densivue_maps::load_fourier_map();
    if (!flags.error_flag) densivue_plot::run_plot_window();
    // Reached after success and failure alike, so the loop starts from the same screen in both
    // cases.
    draw_start_screen();
  } else {
    last_directory();
    draw_start_screen();
  }
  while (true) {
    // The event goes into shared state, where main_window_message and main_window_command read its
    // window and value.
    event_type = gui::WMessageWait(event);
    if (!main_window_message(event_type)) break;
  }
  gui::WindowCloseMain();
  gui::WKitShutdown();
  return 0;
}

}  // namespace densivue_main_window
