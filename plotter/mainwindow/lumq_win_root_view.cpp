// The commands whose work is done in the root window's handler: view
// navigation, the mouse modes, the calculation sub-modes and the spectral lines.
#include <algorithm>
#include <string>

#include "gui_kit.h"
#include "lumq_dialogs_spectral.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_detect.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_line_fits.h"
#include "lumq_linefit_model.h"
#include "lumq_main_state.h"
#include "lumq_profile_shifts.h"
#include "lumq_profiles.h"
#include "lumq_win_root.h"
#include "lumq_win_root_internal.h"

namespace lumq_win_root {

namespace lsu = latx_string_utilities;
namespace lms = lumq_main_state;
namespace lcs = lumq_calc_state;
namespace lgl = lumq_graph_limits;
namespace lgm = lumq_graph_modes;
namespace lgr = lumq_graphics;
namespace lpr = lumq_profiles;
using latx_gui_messages::Error_Message;

namespace {

// Selects the root window before writing, so the text is set with that window as the current one.
// The root window stays selected when this returns.
void status(const std::string& text) {
  gui::WindowSelect(lms::Root_Window);
  gui::WindowStatusText(1, text);
}

void enable(int id, bool on) { gui::WMenuSetState(id, gui::MenuEnabled, on ? 1 : 0); }

// Moves or zooms the view; the tool bars offer it only in the 2-D graph modes.
void navigate(float xmin, float xmax, float ymin, float ymax, const char* fault) {
  lgl::Graph_XMin = xmin;
  lgl::Graph_XMax = xmax;
  lgl::Graph_YMin = ymin;
  lgl::Graph_YMax = ymax;
  // Being asked to move the view in another graph mode counts as a program fault and is not shown
  // as a user error. The limits above are already stored when the fault is raised.
  if (!lgm::Mode_Is("single") && !lgm::Mode_Is("multi") && !lgm::Mode_Is("calculation"))
    lumq_initialize::Program_Fault(fault);
  lgr::Plot_Draw_Mode();
}

bool navigation(int command) {
  // Both new ends are worked out from one reading of the old window, so a pan keeps its width.
  // With x from 10 to 20, w is 10 and 40106 gives 9 to 19, while 40109 gives 11 to 21.
  const float x1 = lgl::Graph_XMin, x2 = lgl::Graph_XMax, y1 = lgl::Graph_YMin, y2 = lgl::Graph_YMax;
  const float w = x2 - x1, h = y2 - y1;
  const char* permitted = "/Fault: /lumq_win_root/ihand_winroot/035 Op. not permitted";
  const char* permited = "/Fault: /lumq_win_root/ihand_winroot/035 Op. not permited";
  switch (command) {
    case 40106: navigate(x1 - 0.1f * w, x2 - 0.1f * w, y1, y2, permitted); return true;
    case 40109: navigate(x1 + 0.1f * w, x2 + 0.1f * w, y1, y2, permitted); return true;
    // Jumps to the start of the data with the width kept: a window of 10 to 20 over data starting
    // at 5 becomes 5 to 15.
    case 40133: navigate(lgl::Data_XMin, lgl::Data_XMin + w, y1, y2, permitted); return true;
    // The left end moves by the same distance as the right one. With data ending at 100, a window
    // of 10 to 20 becomes 90 to 100.
    case 40116: navigate(x1 + (lgl::Data_XMax - x2), lgl::Data_XMax, y1, y2, permitted); return true;
    case 40118: navigate(x1, x2, y1 - 0.05f * h, y2 - 0.05f * h, permited); return true;
    case 40119: navigate(x1, x2, y1 + 0.05f * h, y2 + 0.05f * h, permited); return true;
    // Widens by a twentieth of the current width at each end, 10 to 20 becoming 9.5 to 20.5. The
    // next command narrows by the same rule, but from the width it finds, so it gives 10.05 to
    // 19.95 and not the first window again.
    case 40136: navigate(x1 - 0.05f * w, x2 + 0.05f * w, y1, y2, permited); return true;
    case 40137: navigate(x1 + 0.05f * w, x2 - 0.05f * w, y1, y2, permited); return true;
    default: return false;
  }
}

// The selection dialog of an offset or scaling: the mouse mode when it is left to the mouse.
void selection_step(int command) {
  // One zeroed entry for each loaded profile, so a selection made for an earlier command is not
  // carried over.
  lms::Move_Selection.assign(static_cast<std::size_t>(lpr::nprof), 0);
  // The failure flag starts non-zero, so the step counts as failed unless the dialog routine sets
  // it to 0.
  int manual = 0, failed = -1;
  std::string message;
  namespace lps = lumq_profile_shifts;
  if (command == 40149)
    lps::Select_Profiles_OffsetAlign(manual, lms::Move_Selection, failed, message);
  else if (command == 40124)
    lps::Select_Profiles_ScalingX(manual, lms::Move_Selection, failed, message);
  else
    lps::Select_Profiles_ScalingY(manual, lms::Move_Selection, failed, message);
  // MoveMode changes only when the dialog succeeded and returned -1 for manual; otherwise the
  // earlier mouse mode stays in force. The redraw below happens in either case.
  if (detail::completed(failed != 0, message) && manual == -1) {
    lms::MoveMode = command == 40149 ? lms::Move_Offset_Align : command == 40124 ? lms::Move_Scale_X : lms::Move_Scale_Y;
    if (command != 40149)
      status(std::string("Select pivot reference point to scaling ") + (command == 40124 ? "X" : "Y"));
  }
  lgr::Plot_Draw_Mode();
}

bool mouse_mode(int command) {
  switch (command) {
    case 40105:
      gui::WCursorShape(gui::CursorMove);
      // 40105 and 40113 are switched as a pair, here and in the 40113 case, so that the mode just
      // chosen is greyed and the other one can be picked.
      enable(40113, true);
      enable(40105, false);
      lms::MoveMode = lms::Move_Drag;
      return true;
    case 40113:
      gui::WCursorShape(gui::CursorArrow);
      enable(40113, false);
      enable(40105, true);
      lms::MoveMode = lms::Move_Readout;
      return true;
    case 40110:
      enable(40110, false);
      lms::MoveMode = lms::Move_Excluded_Region;
      return true;
    case 40111:
      lms::Target_At_Centre = !lms::Target_At_Centre;
      // The tick is copied from the flag after the flag is flipped, so the menu follows the
      // program's state.
      gui::WMenuSetState(40111, gui::MenuChecked, lms::Target_At_Centre ? 1 : 0);
      lgr::Plot_Draw_Mode();
      return true;
    case 40149:
    case 40124:
    case 40115: selection_step(command); return true;
    default: return false;
  }
}

// "Start/Repeat Refinement" and the fit of a loaded peak file.
void run_the_fit(bool from_first_step) {
  // The search needs at least two background points and one peak, and is skipped once the peaks
  // are marked ready.
  if (from_first_step && !lcs::Fit_Peaks_Ready && lcs::NBack_Points >= 2 && lcs::NPeaks >= 1)
    lumq_detect::AutoDetect_Fit_Peaks();
  // The line fits.
  if (from_first_step) lumq_linefit::Take_Main_Window_Picks();
  // Set before the data type is checked, so a repeated run skips the search even if this one ends
  // in the error below.
  lcs::Fit_Peaks_Ready = true;
  const std::string scat_var = lsu::l_case(lsu::trim(lpr::profiles(1).scat_var));
  const bool cw = scat_var == "2theta" || scat_var == "distance";
  if (!cw && scat_var != "tof") {
    Error_Message("Fitting procedure is not available for this type of data");
    return;
  }
  const lpr::Profile_Refl_Type& config = lpr::profile_refl(1);
  const std::string dir = lsu::trim(config.source_dir);
  // The slash is added only when there is a directory: "data" and "a.dat" give "data/a.dat", while
  // an empty directory gives plain "a.dat".
  const std::string data_file = (dir.empty() ? "" : dir + "/") + lsu::trim(config.source_name);
  bool failed = false;
  int run_failed = 0;
  namespace llf = lumq_line_fits;
  if (cw) {
    llf::CW_Fit_Setup(failed);
    if (!failed) llf::CW_Fit_Run(data_file, lpr::profiles(1), run_failed);
  } else {
    llf::TOF_Fit_Setup(failed);
    if (!failed) llf::TOF_Fit_Run(data_file, lpr::profiles(1), run_failed);
  }
}

void single_after_calculation(bool keep_fit) {
  lgm::Set_Calculation_Mode(0);
  // The option is passed by address, with null standing for not given, so this local must outlive
  // the call.
  const bool keep = true;
  lgm::Set_Mode_Single(keep_fit ? &keep : nullptr);
}

bool profile_fitting(int command) {
  switch (command) {
    case 40095:
      // 40146 leaves this flag set. The fit peaks are then cleared once more on the next entry
      // here, and later entries keep them.
      if (lcs::Fit_Reset_Pending) {
        lcs::Reset_Fit_Peaks();
        lcs::Fit_Reset_Pending = false;
      }
      lgm::Set_Calculation_Mode(1);
      status("Select the range for fitting procedure on two Background points");
      lgr::Plot_Draw_Mode();
      return true;
    case 40099:
      if (gui::WMenuGetState(40194, gui::MenuChecked) == 1) gui::WMenuSetState(40194, gui::MenuChecked, 0);
      single_after_calculation(true);
      lcs::Fit_Result_Shown = false;
      lpr::prf_loaded = false;
      latx_gui_messages::Close_Scroll_Window();
      status(" ");
      lgr::Plot_Draw_Mode();
      return true;
    case 40194:
      // The peaks found are the fit's start peaks: the user may insert or delete some before the
      // fit, which does not search again.
      gui::WMenuSetState(40194, gui::MenuChecked, 1);
      status("Insert or delete peaks can be done before fitting procedure");
      lumq_detect::AutoDetect_Fit_Peaks();
      lcs::Fit_Peaks_Ready = true;
      lcs::Peaks_Detected = true;
      lgr::Plot_Draw_Mode();
      return true;
    case 40224: {
      std::string name;
      gui::WSelectFile("Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|", gui::SelectChangeDir + gui::SelectMustExist, name,
                       "Select PIK/NEW file to open");
      // Returning true means the command was recognised, not that it succeeded, so a cancelled
      // file choice returns true as well.
      if (gui::WCommonDialogResult() != 1) return true;
      bool failed = false;
      lumq_linefit::Read_Pik_File(name, failed);
      if (failed) {
        Error_Message("Error Reading the PIK file!");
        return true;
      }
      run_the_fit(false);
      return true;
    }
    case 40146:
      if (gui::WMenuGetState(40194, gui::MenuChecked) == 1) gui::WMenuSetState(40194, gui::MenuChecked, 0);
      // Keeps at most the first profile: 4 becomes 1, and 0 stays 0.
      lpr::nprof = std::min(lpr::nprof, 1);
      lpr::prf_loaded = false;
      lcs::Peaks_Detected = false;
      lcs::NBack_Points = 0;
      latx_gui_messages::Close_Scroll_Window();
      lcs::Reset_Fit_Peaks();
      status("Select the range for fitting procedure on two Background points");
      lcs::Fit_Reset_Pending = true;
      lgr::Plot_Draw_Mode();
      return true;
    case 40150: run_the_fit(true); return true;
    default: return false;
  }
}

bool peaks_and_background(int command) {
  switch (command) {
    case 40096:
      // With both flags off, entering the mode neither inserts nor deletes until 40093 or 40094 is
      // chosen.
      lcs::Peak_Insert = lcs::Peak_Delete = false;
      lgm::Set_Calculation_Mode(2);
      status("Peaks allocation: ");
      lgr::Plot_Draw_Mode();
      return true;
    case 40138:
      lcs::Back_Insert = lcs::Back_Delete = false;
      lgm::Set_Calculation_Mode(3);
      status("Background allocation: ");
      lgr::Plot_Draw_Mode();
      return true;
    case 40097:
    case 40139:
      single_after_calculation(false);
      gui::WCursorShape(gui::CursorArrow);
      status(" ");
      lgr::Plot_Draw_Mode();
      return true;
    case 40093:
    case 40094:
      // Setting both flags from the one command keeps insert and delete from being on together.
      lcs::Peak_Insert = command == 40093;
      lcs::Peak_Delete = command == 40094;
      gui::WCursorShape(gui::CursorCross);
      status(command == 40093 ? "Peaks allocation: Insert peak" : "Peaks allocation: Delete peak");
      return true;
    case 40144:
    case 40145:
      lcs::Back_Insert = command == 40144;
      lcs::Back_Delete = command == 40145;
      gui::WCursorShape(gui::CursorCross);
      status(command == 40144 ? "Background allocation: Insert point" : "Background allocation: Delete point");
      return true;
    case 40147:
      lcs::NPeaks = 0;
      lcs::Peaks_Detected = false;
      lgr::Plot_Draw_Mode();
      return true;
    case 40148:
      lcs::NBack_Points = 0;
      lgr::Plot_Draw_Mode();
      return true;
    default: return false;
  }
}

bool spectral_lines(int command) {
  constexpr int lines[] = {40216, 40217, 40218, 40219};
  // Same order as the ids in lines, because the toggle below finds its flag by position. Keep both
  // lists in step.
  int* const shows[] = {&lms::Show_Kalpha1, &lms::Show_Kalpha2, &lms::Show_Kbeta, &lms::Show_Lalpha1};
  switch (command) {
    case 40220: {
      lms::Spectral_Lines_Enabled = true;
      enable(40220, false);
      enable(40221, true);
      for (const int id : lines) enable(id, true);
      gui::WMenuSetState(40215, gui::MenuChecked, 1);
      const lpr::Diffraction_Pattern& p = lpr::profiles(1);
      // Opens the settings when entry 1, 2 or 4 is below 0.1; entry 3 is not tested.
      if (p.conv(1) < 0.1f || p.conv(2) < 0.1f || p.conv(4) < 0.1f) lumq_dialogs::SpectralLines_Settings();
      return true;
    }
    case 40221:
      lms::Spectral_Lines_Enabled = false;
      enable(40220, true);
      enable(40221, false);
      for (const int id : lines) {
        // Ticks and show flags are both cleared, so switching the lines on again starts with none
        // shown.
        gui::WMenuSetState(id, gui::MenuChecked, 0);
        enable(id, false);
      }
      gui::WMenuSetState(40215, gui::MenuChecked, 0);
      for (int* show : shows) *show = 0;
      return true;
    case 40216:
    case 40217:
    case 40218:
    case 40219: {
      // For example, 40218 gives k = 2, which is Show_Kbeta.
      const int k = command - 40216;
      // Here the menu tick holds the state: 1 becomes 0 and 0 becomes 1, and the show flag is
      // copied from it.
      const int state = 1 - gui::WMenuGetState(command, gui::MenuChecked);
      gui::WMenuSetState(command, gui::MenuChecked, state);
      *shows[k] = state;
      return true;
    }
    case 40222: lumq_dialogs::SpectralLines_Settings(); return true;
    default: return false;
  }
}

}  // namespace

// Each group returns false for an id it does not know, and the first to return true ends the
// chain. No id occurs in two groups, so their order does not matter. False means that none of them
// handled the command.
bool detail::view_and_calculation_command(int command) {
  return navigation(command) || mouse_mode(command) || profile_fitting(command) || peaks_and_background(command) ||
         spectral_lines(command);
}

}  // namespace lumq_win_root
