// The main program, its event loop, the two small handlers of the text editor
// and the clipboard dialog, the reset of all profiles and the exit path.
#include <algorithm>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_calc_state.h"
#include "lumq_det2d.h"
#include "lumq_generic_graphs.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_hklgen.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_io_irf.h"
#include "lumq_line_fits.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_preferences_dialog.h"
#include "lumq_profiles.h"
#include "lumq_resources.h"
#include "lumq_win_qvprf.h"
#include "lumq_win_root.h"
#include "lumq_win_root_internal.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_win_root {

namespace lsu = latx_string_utilities;
namespace lms = lumq_main_state;
namespace lpr = lumq_profiles;
namespace lcs = lumq_calc_state;
namespace li = lumq_initialize;
namespace lp = lumq_preferences;
namespace lgm = lumq_graph_modes;
namespace lgr = lumq_graphics;
namespace lio = lumq_io_files;

namespace {

// Plotter_Start takes it before Init_Directories runs, and open_command_line_file goes back to it,
// so a relative file name means the same as where the program was started.
std::string start_directory;

// The first argument without the double quotes around it, left-justified.
std::string cleaned_file(std::string text) {
  // Padding to at least 256 characters makes text[0] valid for an empty argument too; a longer
  // name keeps its full length.
  text = lsu::fit_width(text, std::max<std::size_t>(256, text.size()));
  // Quotes are turned into blanks, each end on its own, and the final shift closes the gap on the
  // left. Blanks inside the name stay, so "my file.dat" in quotes gives my file.dat with blanks
  // after it, which the caller trims.
  if (text[0] == '"') text[0] = ' ';
  const int last = lsu::len_trim(text);
  if (last > 0 && text[static_cast<std::size_t>(last - 1)] == '"') text[static_cast<std::size_t>(last - 1)] = ' ';
  return lsu::adjustl(text);
}

// A window size from a command-line argument; the default when it is no integer.
int size_argument(const std::string& text, int fallback) {
  int value = fallback;
  // A nonzero result returns the default, whatever the reading left in value: "1024" gives 1024,
  // while "wide" gives the fallback.
  if (runtime_format::read_list(lsu::fit_width(text, 30), value) != 0) return fallback;
  return value;
}

// Reads the preferences file; 0 when there is none, 1 when read, -1 when reading failed.
int read_preferences(std::string& error) {
  const std::string path = lsu::trim(li::OS_Code) == "WIND"
                               ? [] {
                                   const std::string local = runtime_system::current_directory() + li::Dir_Separator +
                                                             lsu::trim(li::Pref_File_Name);
                                   // A preferences file in the current directory goes before the
                                   // one in the refinement folder, so a working folder can have
                                   // its own settings.
                                   return runtime_system::file_exists(local)
                                              ? local
                                              : lsu::trim(lp::Refinement_Dir) + li::Dir_Separator +
                                                    lsu::trim(li::Pref_File_Name);
                                 }()
                               : runtime_system::get_environment_variable("HOME").value_or("") + li::Dir_Separator +
                                     ".qvs" + li::Dir_Separator + lsu::trim(li::Pref_File_Name);
  if (!runtime_system::file_exists(path)) {
    lp::Default_Graph_Preferences();
    return 0;
  }
  bool failed = true;
  lp::Read_Preferences_File(path, failed, error);
  // A failed reading may already have changed some settings, so all defaults are put back. The -1
  // makes Plotter_Start show the error text once the window exists.
  if (failed) {
    lp::Default_Graph_Preferences();
    return -1;
  }
  Window_Width = lp::MainWin_Width;
  Window_Height = lp::MainWin_Height;
  return 1;
}

// Opens the file named at the start, if there is one. It runs at the very end of the start-up,
// since it needs the window for its plot and an empty store for the profile.
void open_command_line_file() {
  const std::string file = lsu::trim(Command_Line_File);
  if (file.empty()) return;
  // The start-up may have moved to another directory, where a relative name would not be found.
  runtime_system::change_directory(start_directory);
  // The last dot counts, so "run.2.dat" has the extension "dat".
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    gui::WMessageBox(gui::BoxOk, 0, 1, "ERROR: Unkown Data File format", "Lumeo-2006");
    return;
  }
  // Six characters are taken although the longest known extension has five: "xrdmls" keeps its
  // last letter and so does not pass for "xrdml". Lower case lets "DAT" match as well.
  const std::string extension = lsu::trim(lsu::l_case(file.substr(dot + 1, 6)));
  if (extension == "prf" || extension == "pmf") {
    lio::Open_Prf_File(file);
    lgr::Plot_ReMake();
    return;
  }
  // Whole extensions are compared, so "xy" does not match "xys" or "xye" and the order of the list
  // does not matter. A kind added here also belongs in the text of the message below.
  for (const char* pattern : {"dat", "xys", "xy", "uxd", "xrdml", "csv", "xye", "udf"})
    if (extension == pattern) {
      lio::Open_Pattern_Files(file);
      lgr::Plot_ReMake();
      return;
    }
  // A file of another kind is not opened, and the user is told so and where it opens.
  gui::WMessageBox(gui::BoxOk, 0, 1,
                   "The file " + file + " is not opened: from the command line " + lsu::trim(li::Program_Name) +
                       " opens the files of extensions prf, pmf, dat, xys, xy, uxd, xrdml, csv, xye and udf, and \"." +
                       extension + "\" is none of them.\rOpen it from the File menu: Open Pattern file, with its format" +
                       (extension == "gr" ? " (XYSIGMA for a G(r) file)." : "."),
                   "Lumeo-2006");
}

// The line fits' "Load IRF file" reads through the plotter's resolution-file reader, which
// reports its own failures.
bool read_irf_for_line_fits(const std::string& name, lumq_line_fits::IRF_Values& values) {
  int error = 0;
  lio::Read_IRF_File(name, error);
  // On failure values is left as the caller had it.
  if (error != 0) return false;
  // This is the one shared record that the reader fills, so its contents are copied out at once,
  // before another reading can replace them.
  const lio::Irf_Record& r = lio::Irf_Data;
  // The numeric marks become true only for 1. Each value is copied whether its mark is set or not,
  // so users have to look at the has_ field first.
  values.has_wave = r.Has_Wave == 1, values.wave = r.Wave;
  values.has_asym = r.Has_Asym == 1, values.asym = r.Asym;
  // Only the first element is taken, here and from Rows6 below.
  values.has_d2tof = r.Has_D2tof == 1, values.d2tof = r.D2tof[0];
  values.has_sigma = r.Has_Sigma == 1, values.sigma = r.Sigma;
  values.has_alfbe = r.Has_Alfbe == 1, values.alfbe = r.Alfbe;
  values.has_alfbt = r.Has_Alfbt == 1, values.alfbt = r.Alfbt;
  values.has_widths = r.Has_Rows6 == 1, values.widths = r.Rows6[0], values.ireso = r.Ireso;
  return true;
}

}  // namespace

void Not_Available(const std::string& what) {
  latx_gui_messages::Info_Message(what + " is not available yet in this version of " + lsu::trim(li::Program_Name) + ".");
}

// Only the exact word counts as cancelled once the blanks around it are trimmed; "cancelled by
// user" would be shown. A cancelled routine still gives false, so callers skip their redraw.
bool detail::completed(bool failed, const std::string& message) {
  if (failed && lsu::trim(message) != "Cancelled") latx_gui_messages::Error_Message(lsu::trim(message));
  return !failed;
}

// The files are written before the windows close. Setting Program_Ended does not stop anything by
// itself: Plotter_Main sees it when the current message has been handled.
void detail::exit_program() {
  lsu::assign_text(li::Last_Work_Dir, runtime_system::current_directory());
  // Without a settings folder the directory file is skipped, but the recent files routine is still
  // called.
  if (!lsu::is_blank(li::Settings_Dir)) {
    const std::string failure = lumq_checked_write::write_text(
        lsu::trim(li::Settings_Dir) + li::Dir_Separator + "lumeo.dir", lsu::trim(li::Last_Work_Dir) + "\n");
    // A failed write is reported and the program ends all the same.
    if (!failure.empty()) latx_gui_messages::Error_Message(failure);
  }
  lio::Save_Recent_Files();
  gui::WindowCloseMain();
  lms::Editor_Windows.clear();
  Program_Ended = true;
}

// The order matters here. The preferences are read before the window opens because they give its
// size, the messages about them wait until the window is there, and the reset comes after the menu
// and the status bar that it changes. The data file is opened last.
void Plotter_Start(const std::vector<std::string>& arguments) {
  // The flag outlives a run, so without this line a second start in the same process would leave
  // the event loop at once.
  Program_Ended = false;
  // These callbacks are set before the event loop begins, so they are in place before a menu
  // command can need them.
  lumq_line_fits::Read_IRF_File = read_irf_for_line_fits;
  // The 2-D detector viewer's "Preferences" opens the dialog of the graph mode it has set.
  lumq_det2d::Det2D_Preferences = [] { lumq_preferences_dialog::Preferences_Dialog(); };
  // So does the generic graphs window's.
  lumq_generic_graphs::GenericGraphs_Preferences = [] { lumq_preferences_dialog::Preferences_Dialog(); };
  Command_Line_File = arguments.empty() ? std::string() : cleaned_file(arguments[0]);
  li::init_configure();
  Window_Width = lp::MainWin_Width;
  Window_Height = lp::MainWin_Height;
  // Width and height count only together: with a file name and one number, the number is ignored.
  if (arguments.size() >= 3) {
    Window_Width = size_argument(arguments[1], 800);
    Window_Height = size_argument(arguments[2], 500);
  }
  start_directory = runtime_system::current_directory();
  li::Init_Directories();
  // Gives every graph preference a value before the file is looked for.
  lp::Default_Graph_Preferences();
  std::string error;
  const int preferences = read_preferences(error);
  lumq_resources::Register_Resources();
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar,
                  {.width = Window_Width, .height = Window_Height}, lgm::Main_Menu,
                  lsu::trim(li::Program_Name) + " " + lsu::trim(li::Version_Text) + "-2012", lgm::Toolbar_None);
  // Has to come before Reset_All_Profiles, which writes to parts 3 and 4.
  gui::WindowStatusParts({4500, 1500, 1500, 1500, -1});
  gui::WMenuInstall(lgm::Main_Menu);
  // The list is read first, as the next line builds the menu entries from it.
  lio::Read_Recent_Files();
  lio::Update_Recent_Menu();
  // The value 1, a file that was read, leads to no message.
  if (preferences == 0)
    gui::WMessageBox(gui::BoxOk, 0, 1,
                     "WARNING: No preferences file.\rDefault preferences will be used\rGo to <Options> menu, click on "
                     "<Preferences>\rand then on <Save global preferences>",
                     "Loading preferences file");
  else if (preferences < 0)
    gui::WMessageBox(gui::BoxOk, 0, 1,
                     "ERROR: loading preferences file.\r" + lsu::trim(error) + "\rDefault preferences will be used",
                     "Loading preferences file");
  lgr::Plot_Intro_Screen();
  Reset_All_Profiles();
  lgm::Set_Mode_None();
  lgr::Plot_Intro_Screen();
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  open_command_line_file();
}

// The loop ends in two ways: exit_program has set Program_Ended, or no message is left to take.
// Take_Next_Message puts the message into the shared state, from which the dispatch and the
// handlers read it, so one message must be finished before the next is taken.
int Plotter_Main(const std::vector<std::string>& arguments) {
  Plotter_Start(arguments);
  while (!Program_Ended) {
    if (lms::Take_Next_Message() == gui::MsgNone) break;
    Dispatch_Current_Message();
  }
  return 0;
}

// The Qvprf window is compared only when its number is at least 1 and the HKLGen dialog only while
// it is shown, so an old number cannot catch a message. A message of a window that matches none is
// dropped.
void Dispatch_Current_Message() {
  const int window = lms::Current_Window;
  if (window == lms::Root_Window)
    ihand_winroot();
  else if (lms::Qvprf_Window >= 1 && window == lms::Qvprf_Window)
    lumq_win_qvprf::ihand_winqvprf();
  else if (std::find(lms::Editor_Windows.begin(), lms::Editor_Windows.end(), window) != lms::Editor_Windows.end())
    ihand_wineditor();
  else if (window == lms::Clipboard_Dialog)
    ihand_clipboard();
  else if (window == lms::HKLGen_Dialog && lms::HKLGen_Shown)
    lumq_hklgen::ihand_hklgen();
}

// One handler serves all open editor windows, so it works on the window of the message and not on
// Editor_Window, which names only the latest one.
void ihand_wineditor() {
  const int window = lms::Current_Window;
  gui::WindowSelect(window);
  if ((lms::Current_Message_Kind == gui::MsgPushButton && lms::Current_Message.value1 == 2) ||
      lms::Current_Message_Kind == gui::MsgCloseRequest) {
    gui::WindowCloseChild(window);
    // Once the number is out of the list, the dispatch no longer sends messages here for it.
    // Editor_Window becomes -1 only when it was this window, so closing an older editor leaves the
    // latest one known.
    std::erase(lms::Editor_Windows, window);
    if (window == lms::Editor_Window) lms::Editor_Window = -1;
  }
}

void ihand_clipboard() {
  const int kind = lms::Current_Message_Kind;
  const int button = lms::Current_Message.value1;
  // Button 1267 and the close request do the same. The button number is read for each kind of
  // message but means something only for a push button.
  if ((kind == gui::MsgPushButton && button == 1267) || kind == gui::MsgCloseRequest) {
    gui::WDialogSelect(lms::Clipboard_Dialog);
    gui::WDialogUnload(lms::Clipboard_Dialog);
    // Keeps Reset_All_Profiles from unloading the dialog a second time.
    lms::Clipboard_Shown = false;
  } else if (kind == gui::MsgPushButton && button == 1266) {
    // The text call names no dialog, so the right one has to be selected first.
    gui::WDialogSelect(lms::Clipboard_Dialog);
    gui::WDialogPutString(1264, " ");
  }
}

// Needs the root window with its menu and status bar. It neither sets the graph mode nor draws;
// the start-up and the menu command 40019 do that after it.
void Reset_All_Profiles() {
  for (int i = 1; i <= lpr::nprof; ++i) {
    lpr::Clear_Profile(lpr::profiles(i));
    lpr::Clear_Profile_Refl(lpr::profile_refl(i));
  }
  // Set to zero only after the loop, which needs the old count to clear the slots.
  lpr::nprof = 0;
  lpr::prf_loaded = false;
  lpr::prf_index = 0;
  // Profiles loaded later start out as shown, and without a calculated curve until one is marked.
  lpr::shown.fill(true);
  lpr::has_calc.fill(false);
  lcs::Show_Ycalc = lcs::Show_Diff = lcs::Show_Refl = true;
  lio::Raw_Efficiency_On = false;
  lcs::Peak_Insert = lcs::Peak_Delete = lcs::Back_Insert = lcs::Back_Delete = false;
  lcs::NBack_Points = 0;
  lms::Target_At_Centre = false;
  // The menu and status calls that follow name no window, so the root window must be the selected
  // one.
  gui::WindowSelect(lms::Root_Window);
  gui::WMenuSetState(40111, gui::MenuChecked, 0);
  gui::WindowStatusText(3, " ");
  gui::WindowStatusText(4, " ");
  lcs::Last_Shift_X = lcs::Last_Shift_Y = 0.0f;
  lms::Mode2D_Used = false;
  lms::Qvprf_Window_Open = false;
  lp::Prefs.Qvprf_Mask_Excluded = true;
  lcs::HKLGen_Count = 0;
  // The flag guards the unloading, so a dialog that is not open is left alone. Both HKLGen flags
  // are cleared with it, and the dispatch then ignores the dialog's number.
  if (lms::HKLGen_Shown) {
    gui::WDialogSelect(lms::HKLGen_Dialog);
    gui::WDialogUnload(lms::HKLGen_Dialog);
    lms::HKLGen_Shown = false;
    lcs::HKLGen_Active = false;
  }
  if (lms::Clipboard_Shown) {
    gui::WDialogSelect(lms::Clipboard_Dialog);
    gui::WDialogUnload(lms::Clipboard_Dialog);
    lms::Clipboard_Shown = false;
  }
  latx_gui_messages::Close_Scroll_Window();
}

}  // namespace lumq_win_root
