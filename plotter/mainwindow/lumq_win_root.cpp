// The root window's dispatch: by message kind, the mouse by graph mode and
// MoveMode, and the commands of the File, Plot, Profiles, Options, X space,
// Calculations and Tools menus that call other routines.
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_graph_limits.h"
#include "lumq_generic_graphs.h"
#include "lumq_3dmodel.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_arith.h"
#include "lumq_hklgen.h"
#include "lumq_det2d.h"
#include "lumq_detect.h"
#include "lumq_excluded_regions.h"
#include "lumq_dialogs_play.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_io_numors.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_preferences_dialog.h"
#include "lumq_mousebehavior.h"
#include "lumq_profile_lists.h"
#include "lumq_profile_shifts.h"
#include "lumq_profiles.h"
#include "lumq_smoothing.h"
#include "lumq_win_qvprf.h"
#include "lumq_win_root.h"
#include "lumq_win_root_internal.h"
#include "lumq_xspace.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace lumq_win_root {

namespace lsu = latx_string_utilities;
namespace lms = lumq_main_state;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgm = lumq_graph_modes;
namespace lgr = lumq_graphics;
namespace lio = lumq_io_files;
namespace lmb = lumq_mousebehavior;
namespace lx = lumq_xspace;
using latx_gui_messages::Error_Message;

namespace {

// Nothing here sets this back to false, not even the reset of all profiles, so a later change of
// the working directory does not move the numor directory.
bool numor_directory_set = false;
// A reference and not a copy: what is assigned through it lands in lumq_io_files::Numor_Start_Dir
// itself.
std::string& numor_directory = lumq_io_files::Numor_Start_Dir;

// The numor data directory takes the current directory at the first numor command.
void numor_directory_setup() {
  if (numor_directory_set) return;
  std::string directory = runtime_system::current_directory();
  // The separator is added only when it is missing. With "/" as separator, "/data" becomes
  // "/data/" and the root "/" stays as it is. The test for an empty string has to come first,
  // since back() on an empty string is undefined.
  if (directory.empty() || directory.back() != lumq_initialize::Dir_Separator[0]) directory += lumq_initialize::Dir_Separator;
  lsu::assign_text(numor_directory, directory);
  numor_directory_set = true;
}

// The graph after a file was opened (or not): made anew in the graph modes of profiles; the menu
// stays open in the others, where it is drawn again.
void remake_after_opening() {
  // A buffer whose listed file cannot be read empties the store: the window is back at its start,
  // with the menus of no profile.
  if (lpr::nprof == 0 && (lgm::Mode_Is("single") || lgm::Mode_Is("multi"))) lgm::Set_Mode_None();
  // The mode is asked again because the line above may just have changed it to "none". Contour,
  // 3-D and calculation modes take the other branch.
  if (lgm::Mode_Is("none") || lgm::Mode_Is("single") || lgm::Mode_Is("multi"))
    lgr::Plot_ReMake();
  else
    lgr::Plot_Draw_Mode();
}

// The file chosen in an open-file dialog; empty when it was not confirmed.
std::string chosen_file(const char* filter, const char* title) {
  std::string name;
  gui::WSelectFile(filter, gui::SelectChangeDir + gui::SelectMultiple, name, title);
  // Only the result 1 hands the name on. Callers take an empty string as "open nothing", though
  // they still run remake_after_opening.
  return gui::WCommonDialogResult() == 1 ? name : std::string();
}

// Builds the grid of the contour and 3-D surface views; false, with its message shown, when
// the loaded profiles cannot form one.
bool grid_built(int first, int last) {
  // Starts as true, so the grid counts as built only when the builder says so.
  bool failed = true;
  std::string message;
  // The x range is that of the graph at this moment, while the caller chooses the profiles:
  // Contour_First to Contour_Last for the contour and the 3-D model, 1 to nprof for the surface.
  lgr::Build_Contour_Grid(lgl::Graph_XMin, lgl::Graph_XMax, first, last, failed, message);
  if (failed) Error_Message("ERROR: " + lsu::trim(message));
  return !failed;
}

// Shows both angles in parts 3 and 4 of the status bar, which Reset_All_Profiles blanks again. The
// format pads to eight columns, so an elevation of 22 comes as "   22.00" and is cut to "22.00".
// It reads the shared angles, so it has to follow enter_3d.
void three_d_status() {
  gui::WindowSelect(lms::Root_Window);
  gui::WindowStatusText(3, " Rotation : " + lsu::trim(lsu::adjustl(runtime_format::format_line("(F8.2)", lgr::Rotation))));
  gui::WindowStatusText(4, " Elevation : " + lsu::trim(lsu::adjustl(runtime_format::format_line("(F8.2)", lgr::Elevation))));
}

// Puts the view back to its starting angles each time a 3-D graph is chosen from the menu, so an
// earlier turn is not kept. It has to run before the plot call, which is handed both angles.
void enter_3d() {
  lgr::Rotation = 0.0f;
  lgr::Elevation = 22.0f;
}

// "Copy profile": a copy of profile 1 after the loaded ones.
void copy_profile() {
  const int n = lpr::nprof;
  // The copy goes to slot n + 1, so one slot must be free: with n = Max_Profiles - 1 it takes the
  // last one, and with n = Max_Profiles it is refused before anything is touched.
  if (n >= lpr::Max_Profiles) {
    Error_Message(lio::Store_Full_Message);
    return;
  }
  // Both records of the new slot are emptied first, so the copy does not depend on what an earlier
  // profile left there.
  lpr::Clear_Profile(lpr::profiles(n + 1));
  lpr::Clear_Profile_Refl(lpr::profile_refl(n + 1));
  lpr::Copy_Profile(lpr::profiles(1), lpr::profiles(n + 1));
  lpr::Copy_Profile_Refl(lpr::profile_refl(1), lpr::profile_refl(n + 1));
  // The texts are set after the copying, which would otherwise overwrite them. The title keeps the
  // source name of profile 1, because the copy's own source name becomes "<copy>".
  lsu::assign_text(lpr::profiles(n + 1).title, "Copy of " + lsu::trim(lpr::profile_refl(1).source_name));
  lsu::assign_text(lpr::profile_refl(n + 1).source_name, "<copy>");
  lsu::assign_text(lpr::profile_refl(n + 1).kind, "COPY");
  // The count goes up last, when the slot is filled and labelled, and before the plot is made so
  // that the copy is counted in it.
  lpr::nprof = n + 1;
  lgr::Plot_ReMake();
}

// One of the five commands of the X space menu that convert the loaded profiles.
void change_xspace(const char* target, bool angle_or_time) {
  // The menu passes true for 2theta and TOF only; d, q and s are converted even when this flag is
  // set. The return comes before the conversion, so neither the profiles nor the plot change.
  if (angle_or_time && lx::Diff_Scatvar_Loaded) {
    Error_Message("Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
    return;
  }
  bool failed = true;
  std::string message;
  lx::Change_Xspace(target, failed, message);
  // A failure is shown but does not end the command: the plot is made anew either way, so it
  // follows whatever state the conversion left.
  if (failed) Error_Message(lsu::trim(message));
  lgr::Plot_ReMake();
}

// The commands of profile arithmetic: their errors shown, the window redrawn as each needs.
void arithmetic_command(int command) {
  // Zero means success, so a routine that leaves this value alone counts as failed.
  int status = -1;
  std::string message;
  switch (command) {
    case 40100:
    case 40123: lumq_arith::Sum_Average_Profiles(command == 40100 ? 0 : 1, status, message); break;
    case 40101: lumq_arith::Difference_Profiles(status, message); break;
    case 40162: lumq_arith::Multiply_Shift_Normalize(status, message); break;
    // Reached with 40163 only, since menu_command sends just five commands here and the other four
    // have their own cases. A further command sent here without a case would run the efficiency
    // correction.
    default: lumq_arith::Apply_Efficiency_Correction(status, message); break;
  }
  const bool done = detail::completed(status != 0, message);
  // 40123 is drawn again even after a failure or a cancelled dialog, 40163 only after success.
  // 40100 and 40101 have the plot made anew when they succeed, and 40162 leads to no drawing here.
  if (command == 40123 || (done && command == 40163))
    lgr::Plot_Draw_Mode();
  else if (done && command != 40162)
    lgr::Plot_ReMake();
}

// Serves button down, button up and movement alike. MoveMode counts only in the single and multi
// modes; the calculation mode has the readout whatever MoveMode says, the contour and 3-D modes
// have handlers of their own, and in other modes, such as "none", the message is dropped.
void mouse_message() {
  if (lgm::Mode_Is("single") || lgm::Mode_Is("multi")) {
    switch (lms::MoveMode) {
      case lms::Move_Readout: lmb::MouseMovement_Readout(); break;
      case lms::Move_Drag: lmb::MouseMovement_DragPlot(); break;
      case lms::Move_Excluded_Region: lmb::MouseMovement_SelExclReg(); break;
      case lms::Move_Offset_Align: lmb::MouseMovement_OffsetAlign(lms::Move_Selection); break;
      case lms::Move_Scale_Y: lmb::MouseMovement_ScaleY(lms::Move_Selection); break;
      case lms::Move_Scale_X: lmb::MouseMovement_ScaleX(lms::Move_Selection); break;
      // A value without a case stops at a program fault instead of being ignored, so a new
      // MoveMode needs its case here.
      default: lumq_initialize::Program_Fault("Fault: /lumq_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  } else if (lgm::Mode_Is("calculation")) {
    lmb::MouseMovement_Readout();
  } else if (lgm::Mode_Is("graph2dcontour")) {
    lmb::MouseMovement_graph2dcontour();
  } else if (lgm::Mode_Is("graph3d") || lgm::Mode_Is("graph3dsurf")) {
    lmb::MouseMovement_graph3d();
  }
}

}  // namespace

// Returns true for a command of this group even when the user cancelled or the work failed,
// because false would send it on to the next groups. Routines that report a status start from -1
// here, so success has to be stated by them. The error texts go through detail::completed, which
// keeps quiet about a cancelled dialog.
bool detail::menu_command(int command) {
  switch (command) {
    // ------------------------------------------------------------ File
    case 40014: lio::Open_Pattern_Files(""); lgr::Plot_ReMake(); return true;
    case 40016: {
      const std::string name = chosen_file("Input PRF File (*.prf)|*.prf;*.pmf|", "Select PRF files to open");
      if (!name.empty()) lio::Open_Prf_File(name);
      remake_after_opening();
      return true;
    }
    case 40015: lio::Read_Buffer_File(""); remake_after_opening(); return true;
    case 40157: {
      const std::string name =
          chosen_file("Input RawData File (*.7m5,*.q88,*.7m5o)|*.7m5;*.q88|", "Select RawData file to open");
      if (!name.empty()) lio::Open_Raw_Data_File(name);
      remake_after_opening();
      return true;
    }
    case 40211:
    case 40212:
      // Comes before either numor routine, so that the start directory is filled by the time they
      // run.
      numor_directory_setup();
      if (command == 40211)
        lio::Open_Instrument_Numors();
      else
        lio::Open_Numor_Files();
      remake_after_opening();
      return true;
    case 40210: numor_directory_setup(); lio::View_Numor_Header(); return true;
    case 40208: lio::Save_FreeFormat_File(); return true;
    case 40209: lio::Save_XYS_File(); return true;
    case 40009: lio::Save_Buffer_File(); return true;
    case 40044: lgr::Export_Graphics(); return true;
    case 40030:
      // The entry is disabled before the window opens, so the menu cannot ask for a second one.
      gui::WMenuSetState(40030, gui::MenuEnabled, 0);
      lumq_win_qvprf::Open_Qvprf_Window();
      lms::Qvprf_Window_Open = true;
      return true;
    case 40169:
      lumq_det2d::Detector2D_Main();
      lgr::Plot_Intro_Screen();
      return true;
    case 40179:
      lumq_generic_graphs::GenericGraphs_Main();
      // The drawing target is set back to the root window first, so the redraw lands there
      // whatever target the generic graphs used.
      gui::IGrSelect(gui::DrawWin, lms::Root_Window);
      lgr::Plot_Draw_Mode();
      return true;
    case 40155: {
      // The routine takes a pointer, so the flag needs a named variable to point at; 40179 calls
      // the same routine without it.
      const bool open_now = true;
      lumq_generic_graphs::GenericGraphs_Main(&open_now);
      gui::IGrSelect(gui::DrawWin, lms::Root_Window);
      gui::WindowSelect(lms::Root_Window);
      return true;
    }
    case 40122: lgr::Print_Plot(); return true;
    case 40019: Reset_All_Profiles(); lgm::Set_Mode_None(); lgr::Plot_Intro_Screen(); return true;
    case 40038:
    case 40067:
    case 40068:
    case 40069:
    case 40070: {
      // Maps the five menu entries to the indices 0 to 4: 40038 gives 0 and, for example, 40069
      // gives 40069 - 40066 = 3. Recent_Files must therefore hold at least five entries.
      const int entry = command == 40038 ? 0 : command - 40066;
      lio::Open_Recent_File(lumq_initialize::Recent_Files[static_cast<std::size_t>(entry)]);
      remake_after_opening();
      return true;
    }
    case 40005: exit_program(); return true;
    // ------------------------------------------------------------ Plot
    case 40021:
      lgl::Focus_Y_Limits();
      if (!lgm::Mode_Is("single") && !lgm::Mode_Is("multi") && !lgm::Mode_Is("calculation"))
        lumq_initialize::Program_Fault("Fault: lumq_win_root/ihand_win_root/017 focus no permited");
      lgr::Plot_Draw_Mode();
      return true;
    case 40027:
      lgm::Set_Mode_Multi();
      lgr::plot_graph2d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
      return true;
    case 40028:
      lgm::Set_Mode_Graph3d();
      enter_3d();
      // The heights use the y limits of the data, not those of the graph as 40027 does, while x
      // keeps the range of the graph.
      lgr::Plot_Graph3d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Data_YMin, lgl::Data_YMax, lgr::Rotation,
                        lgr::Elevation);
      three_d_status();
      return true;
    case 40031:
      // The grid is built before the mode is changed: when it fails, the message is shown and the
      // earlier mode and its graph stay in force.
      if (!grid_built(lgl::Contour_First, lgl::Contour_Last)) return true;
      lgm::Set_Mode_Graph2dContour();
      lgr::Plot_Graph2d_Contour(lgl::Graph_XMin, lgl::Graph_XMax, lgl::Contour_First, lgl::Contour_Last);
      return true;
    case 40125:
      // The surface takes all loaded profiles, not the contour's selection.
      if (!grid_built(1, lpr::nprof)) return true;
      lgm::Set_Mode_Graph3dSurf();
      enter_3d();
      lgr::Plot_Graph3d_Surface(lgr::Rotation, lgr::Elevation);
      three_d_status();
      return true;
    case 40022:
      if (!grid_built(lgl::Contour_First, lgl::Contour_Last)) return true;
      // Works on the contour's grid but sets no graph mode here, so the redraw at the end follows
      // the mode in force.
      lumq_3dmodel::Model3D_Main();
      lio::Update_Recent_Menu();
      lgr::Plot_Draw_Mode();
      return true;
    // ------------------------------------------------------------ Profiles
    case 40141:
    case 40036:
    case 40026: {
      int status = -1;
      std::string message;
      if (command == 40141)
        lumq_profile_shifts::Shift_Profiles(status, message);
      else if (command == 40026)
        lumq_profile_shifts::Normalize_Profiles_Monitor(status, message);
      else
        lumq_profile_shifts::Focus_Profile_Limits(status, message);
      // After a failure or a cancelled dialog nothing is drawn, but the command still counts as
      // handled.
      if (!detail::completed(status != 0, message)) return true;
      if (command == 40036)
        lgr::Plot_Draw_Mode();
      else
        lgr::Plot_ReMake();
      return true;
    }
    case 40102: copy_profile(); return true;
    case 40023: lumq_profile_lists::ShowProfile_Config(); lgr::Plot_Draw_Mode(); return true;
    case 40025: lumq_profile_lists::Sort_Profiles_Dialog(); lgr::Plot_Draw_Mode(); return true;
    case 40037: lumq_profile_lists::Delete_Profiles(); lgr::Plot_ReMake(); return true;
    // ------------------------------------------------------------ Options
    case 40034: lumq_excluded_regions::Admin_Excluded_Regions(); lgr::Plot_ReMake(); return true;
    case 40151: {
      int status = -1;
      std::string message;
      lumq_excluded_regions::Insert_Excluded_Region(0.0f, 0.0f, status, message);
      if (!detail::completed(status != 0, message)) return true;
      // A region at a side changes the limits when the sides' regions are left out of them.
      if (lumq_preferences::Prefs.Excl_Ignore_Sides)
        lgr::Plot_ReMake();
      else
        lgr::Plot_Draw_Mode();
      return true;
    }
    case 40158: lumq_dialogs::Playing_Profiles(); lgr::Plot_Draw_Mode(); return true;
    case 40033: lumq_preferences_dialog::Preferences_Dialog(); return true;
    // ------------------------------------------------------------ X space
    case 40042: change_xspace("2theta", true); return true;
    case 40043: change_xspace("TOF", true); return true;
    case 40017: change_xspace("d-space", false); return true;
    case 40089: change_xspace("q-space", false); return true;
    case 40081: change_xspace("s-space", false); return true;
    case 40087: {
      bool failed = false;
      lx::Edit_Wavelengths(failed);
      return true;
    }
    case 40088: {
      bool failed = false;
      lx::Edit_Dtt1_Dtt2(failed);
      return true;
    }
    // ------------------------------------------------------------ Calculations
    case 40100:
    case 40101:
    case 40162:
    case 40123:
    case 40163: arithmetic_command(command); return true;
    case 40020:
    case 40090:
      if (command == 40090)
        lumq_smoothing::Polynomial_Smoothing();
      else
        lumq_smoothing::Fourier_Smoothing();
      // The count is read after the smoothing, so a profile added by it is included. With fewer
      // than two the mode stays as it was.
      if (lpr::nprof >= 2) lgm::Set_Mode_Multi();
      lgr::Plot_Draw_Mode();
      return true;
    case 40092:
    case 40180:
    case 40159: {
      int status = -1;
      std::string message;
      if (command == 40092)
        lumq_detect::AutoDetect_Peaks(status, message);
      else if (command == 40180)
        lumq_detect::AutoDetect_Satellites(status, message);
      else
        lumq_detect::AutoDetect_Background(status, message);
      if (detail::completed(status != 0, message)) lgr::Plot_Draw_Mode();
      return true;
    }
    case 40002: {
      int status = -1;
      std::string message;
      lio::Save_Background_File(status, message);
      // The result is not needed: the call is made for its message, and saving a file changes
      // nothing in the graph.
      detail::completed(status != 0, message);
      return true;
    }
    case 40010:
    case 40098:
    case 40160:
    case 40177:
    case 40191: {
      int status = -1;
      std::string message;
      // One routine writes all five formats and tells them apart by this word. The last branch
      // belongs to 40191, so a new command needs a branch before it.
      const char* kind = command == 40010   ? "FreeFormat"
                         : command == 40098 ? "CelfindFormat"
                         : command == 40160 ? "ItoFormat"
                         : command == 40177 ? "propscanFormat"
                                            : "TreorFormat";
      std::string written;
      lio::Save_Peaks_File(kind, status, message, &written);
      // The call to completed stands first so that errors of the free format are shown too; only
      // then is 40010 left out, as no program is offered for it. The routine fills in the name of
      // the file through the pointer.
      if (detail::completed(status != 0, message) && command != 40010) detail::offer_peak_file_run(command, written);
      return true;
    }
    // ------------------------------------------------------------ Tools
    case 40140: return true;
    case 40154: lumq_hklgen::Open_HKLGen(); return true;
    default: return false;
  }
}

// Selects the root window before anything else, because many of the calls made from here name no
// window and act on the selected one.
void ihand_winroot() {
  gui::WindowSelect(lms::Root_Window);
  switch (lms::Current_Message_Kind) {
    case gui::MsgCommand: {
      const int command = lms::Current_Message.value1;
      // Numbers outside 40002 to 40225 are dropped before any group sees them, so a command
      // numbered 40226 would do nothing until this limit is raised.
      if (command < 40002 || command > 40225) return;
      // The groups are asked in turn and the first that returns true ends the search. The answer
      // of the last one is not used, so a number that no group knows has no effect.
      if (detail::menu_command(command)) return;
      if (detail::view_and_calculation_command(command)) return;
      detail::program_command(command);
      return;
    }
    case gui::MsgMouseDown:
    case gui::MsgMouseUp:
    case gui::MsgMouseMove: mouse_message(); return;
    case gui::MsgExpose: lgr::Plot_Refresh_Overlay(); return;
    case gui::MsgResize: lgr::Plot_Draw_Mode(); return;
    // The same path as the menu's exit command 40005, so the closing files are written in both
    // cases.
    case gui::MsgCloseRequest: detail::exit_program(); return;
    default: return;
  }
}

}  // namespace lumq_win_root
