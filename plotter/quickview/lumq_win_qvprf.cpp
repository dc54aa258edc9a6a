// The Quick View PRF window: its opening, message handler, directory scan,
// browsing, zoom and the hand-over of a file to the main window.
#include "lumq_win_qvprf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_main_state.h"
#include "lumq_prf_reader.h"
#include "lumq_xspace.h"
#include "runtime_format.h"

namespace lumq_win_qvprf {

namespace lsu = latx_string_utilities;
namespace lms = lumq_main_state;
namespace lpr = lumq_profiles;
namespace lgr = lumq_graphics;
namespace lgm = lumq_graph_modes;
namespace li = lumq_initialize;
using latx_gui_messages::Error_Message;

namespace {

// The window's own resize when it opens comes before any message of the user: the introduction
// screen drawn at the opening stays, drawn again at the size the window got.
bool Opening_Resize = false;

// These ids tie the tool bar to the handler: register_toolbar gives them to the buttons, enable
// switches them on and off, and ihand_winqvprf receives them as value1 of a command message.
enum Command : int { Choose_Dir = 40127, Previous = 40103, Next = 40131, Set_To_Main = 40126, Close = 40114 };
constexpr int quick_view_entry = 40030;  // "Quick View PRF" of the root window's menu

// A position in the units of the mouse message, not in data coordinates; to_data makes the
// conversion.
struct Point {
  double gx = 0.0, gy = 0.0;
};
// True from start_band to finish_band. While it is true, corner holds the corner of the rectangle
// last drawn, which is needed to erase it.
bool band_active = false;
Point anchor, corner;

void register_toolbar() {
  gui::WToolbarRegister(lgm::Toolbar_Quickview, {{Choose_Dir, " ", "Dir", "folder"},
                                                 {0},
                                                 {Previous, " ", "<", "previous"},
                                                 {Next, " ", ">", "next"},
                                                 {0},
                                                 {Set_To_Main, "Set PRF file to Main Window", "Set", "open_prf"},
                                                 {0},
                                                 {Close, "Close QuickView PRF window", "X", "close"}});
}

// Leaves the Quick View window selected, so a caller that goes on to work on the root window has
// to select that one again.
void enable(int id, bool on) {
  gui::WindowSelect(lms::Qvprf_Window);
  gui::WMenuSetState(id, gui::MenuEnabled, on ? 1 : 0);
}

void status(int part, const std::string& text) {
  gui::WindowSelect(lms::Qvprf_Window);
  gui::WindowStatusText(part, text);
}

void end_browsing() {
  for (const int id : {Previous, Next, Set_To_Main}) enable(id, false);
}

// Pads with leading zeros, so 7 becomes "007".
std::string three_digits(int n) { return runtime_format::format_line("(I3.3)", n); }

// Reads file i of the list into the profile on show, with its status texts and full limits.
void show_file(int i) {
  bool error = true;
  std::string message;
  // The index i counts from 1, as Qvprf_Current does, while the vectors count from 0.
  lumq_prf_reader::Read_Prf_Pmf_File(lsu::trim(Qvprf_Dir) + li::Dir_Separator + lsu::trim(Qvprf_Files[i - 1]),
                                     Qvprf_Profile, Qvprf_Refl, error, message);
  status(1, lsu::trim(Qvprf_Refl.source_dir) + li::Dir_Separator + lsu::trim(Qvprf_Refl.source_name) +
                lsu::trim(Qvprf_Temps[i - 1]));
  const float ymin = Qvprf_Profile.ymin, ymax = Qvprf_Profile.ymax;
  // Adds a fifth of the height below the data: with ymin 0 and ymax 1000 the range starts at -200.
  Full_Limits = {Qvprf_Profile.xmin, Qvprf_Profile.xmax, ymin - 0.2f * (ymax - ymin), ymax};
  View_Limits = Full_Limits;
}

void draw(const Limits& l) { Draw_Prf_Preview(l.xmin, l.xmax, l.ymin, l.ymax); }

// The candidate files of the directory: the .prf names, then the .pmf names.
std::vector<std::string> candidates(const std::string& directory) {
  std::vector<std::string> prf, pmf;
  int n = 0;
  gui::IOsDirInfo(directory, "*.prf", prf, n);
  gui::IOsDirInfo(directory, "*.pmf", pmf, n);
  prf.insert(prf.end(), pmf.begin(), pmf.end());
  return prf;
}

void register_progress_dialog() {
  // The range 0 to 1 is only a start value; scan_directory sets it to 1 up to the number of
  // candidates once the dialog is loaded.
  gui::WDialogRegister({Progress_Dialog,
                        "Analizing directory for PRF files",
                        {{.id = 1221, .kind = gui::FieldProgress, .low = 0.0, .high = 1.0, .width = 40}}});
}

void scan_directory() {
  // Must be cleared before a plot exists, otherwise the next resize would still count as the
  // opening one and put the introduction screen over the plot.
  Opening_Resize = false;
  std::string directory;
  gui::WSelectDir(gui::SelectChangeDir, directory, "Select Directory to Search");
  // A cancelled choice leaves the previous list, its position and the profile on show as they
  // were.
  if (gui::WCommonDialogResult() != 1) return;
  // Trailing separators go because one is added before each file name: "/data/run//" becomes
  // "/data/run". The loop stops at one character, so a bare "/" is kept.
  std::string chosen = lsu::trim(directory);
  while (chosen.size() > 1 && (chosen.back() == '/' || chosen.back() == '\\')) chosen.pop_back();
  lsu::assign_text(Qvprf_Dir, chosen);
  // From here until a file is accepted, the count of zero makes the mouse and resize branches of
  // the handler behave as if there is no plot.
  Qvprf_Count = 0;
  lsu::assign_text(Qvprf_Unknown, "");
  const std::vector<std::string> names = candidates(chosen);
  const int total = static_cast<int>(names.size());
  // The upper bound also protects the two lists below, which have exactly Max_Candidates slots and
  // are filled by index.
  if (total == 0 || total > Max_Candidates) {
    Error_Message(total == 0 ? "No PRF/PMF file in the selected directory "
                             : "Too many PRF/PMF (> 2000) files in the selected directory ");
    end_browsing();
    return;
  }
  Qvprf_Files.assign(Max_Candidates, std::string(200, ' '));
  Qvprf_Temps.assign(Max_Candidates, std::string(40, ' '));
  register_progress_dialog();
  gui::WDialogLoad(Progress_Dialog);
  gui::WDialogSetRange(1221, 1, total);
  gui::WDialogShow(gui::DialogSemiModeless);
  std::string unknown;
  // Here l runs over the candidates and Qvprf_Count over the accepted files, so the lists stay
  // without gaps: with the third of five unreadable, the fourth goes into slot 2 and the count
  // ends at 4.
  for (int l = 1; l <= total; ++l) {
    gui::WDialogSelect(Progress_Dialog);
    gui::WDialogPutInteger(1221, l);
    bool error = true;
    std::string message;
    const std::string& name = names[static_cast<std::size_t>(l - 1)];
    // Each read goes into the profile on show, which serves as work space during the scan; this is
    // why show_file(1) has to read the first file again afterwards.
    lumq_prf_reader::Read_Prf_Pmf_File(chosen + li::Dir_Separator + name, Qvprf_Profile, Qvprf_Refl, error, message);
    if (error) {
      // Each name starts on a new line of the message box. The text is cut at 250 characters, the
      // width of Qvprf_Unknown, so a long list loses its last names.
      unknown = (unknown + "\r" + name).substr(0, 250);
      continue;
    }
    const float t = Qvprf_Profile.t_sample;
    Qvprf_Files[static_cast<std::size_t>(Qvprf_Count)] = lsu::fit_width(name, 200);
    // The format fills the 40 characters exactly (16 + 8 + 6 + 8 + 2), so a longer label would cut
    // the end of the line. A sample at 300 K is shown as 26.84 C.
    Qvprf_Temps[static_cast<std::size_t>(Qvprf_Count)] =
        lsu::fit_width(runtime_format::format_line("(A,F8.2,A,F8.2,A)", "   Temperature: ", t, " K -- ", t - 273.16f, " C"), 40);
    ++Qvprf_Count;
  }
  lsu::assign_text(Qvprf_Unknown, unknown);
  gui::WDialogUnload(Progress_Dialog);
  // The drawing target is set to the window again before the stored picture is put back, now that
  // the dialog is unloaded.
  gui::IGrSelect(gui::DrawWin, lms::Qvprf_Window);
  gui::WBitmapPut(lms::Qvprf_Bitmap, 0, 0);
  if (Qvprf_Count != total)
    gui::WMessageBox(gui::BoxOk, gui::IconInformation, 1, ("Unkown format files:\r" + unknown).substr(0, 250), "Attention");
  // This comes after the message about unknown formats, so a directory without one readable file
  // shows both boxes.
  if (Qvprf_Count == 0) {
    end_browsing();
    Error_Message("No valid PRF file in the selected directory");
    return;
  }
  Qvprf_Current = 1;
  enable(Previous, false);
  enable(Next, Qvprf_Count > 1);
  enable(Set_To_Main, true);
  show_file(1);
  status(2, "( 1 / " + lsu::trim(three_digits(Qvprf_Count)) + " )");
  draw(Full_Limits);
  // Moves and presses are wanted only now that there is a plot. Releases stay off until start_band
  // asks for them.
  gui::WMessageAccept(gui::MsgMouseMove, true);
  gui::WMessageAccept(gui::MsgMouseDown, true);
  gui::WMessageAccept(gui::MsgMouseUp, false);
}

// Moves one file back or forward. A step one way means there is a file the other way, so that
// button is enabled without a test, and the button of the direction taken goes off at the end of
// the list. From 2 of 5, step(-1) enables Next, moves to 1 and disables Previous.
void step(int by) {
  if (by < 0) {
    enable(Next, true);
    --Qvprf_Current;
    enable(Previous, Qvprf_Current != 1);
  } else {
    enable(Previous, true);
    ++Qvprf_Current;
    enable(Next, Qvprf_Current != Qvprf_Count);
  }
  // The inner max keeps the upper bound at 1 or more, because std::clamp is undefined when its
  // upper bound is below its lower one.
  Qvprf_Current = std::clamp(Qvprf_Current, 1, std::max(Qvprf_Count, 1));
  show_file(Qvprf_Current);
  status(2, "( " + three_digits(Qvprf_Current) + " / " + three_digits(Qvprf_Count) + " )");
  // show_file has just set the view to the full limits of the new file, but the range last drawn
  // is used here, so a zoom is kept while browsing and files can be compared over the same range.
  draw(Drawn_Limits);
}

// The data coordinates of a point of the preview.
void to_data(const Point& p, float& x, float& y) {
  // The conversion depends on the plot area and units in force, so both are set again first, with
  // the limits of the plot actually on screen.
  lgr::Window_Units();
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IPgUnits(Drawn_Limits.xmin, Drawn_Limits.ymin, Drawn_Limits.xmax, Drawn_Limits.ymax);
  double dx = 0.0, dy = 0.0;
  gui::IPgUnitsFromGrUnits(p.gx, p.gy, dx, dy);
  x = static_cast<float>(dx);
  y = static_cast<float>(dy);
}

// Reads the message being handled, so it is meaningful only during a mouse message.
Point pointer() { return {lms::Current_Message.gx, lms::Current_Message.gy}; }

// Draws the outline only, so that drawing the same rectangle twice in XOR mode restores the
// picture under it.
void band(const Point& a, const Point& b) {
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrRectangle(a.gx, a.gy, b.gx, b.gy);
}

// Selects the window as drawing target again as well, since the status texts written before it
// change the selected window.
void xor_mode() {
  gui::IGrSelect(gui::DrawWin, lms::Qvprf_Window);
  lgr::Window_Units();
  gui::IGrPlotMode(gui::PlotXor);
}

void readout() {
  float x = 0.0f, y = 0.0f;
  to_data(pointer(), x, y);
  const Limits& d = Drawn_Limits;
  // The edges count as inside. Outside the plot a blank is written, which removes the last
  // reading.
  const bool inside = d.xmin <= x && x <= d.xmax && d.ymin <= y && y <= d.ymax;
  status(3, inside ? "X= " + lsu::trim(runtime_format::format_line("(F12.4)", x)) : std::string(" "));
  status(4, inside ? "Y= " + lsu::trim(runtime_format::format_line("(F12.1)", y)) : std::string(" "));
  if (!band_active) return;
  xor_mode();
  gui::IGrColour("Yellow");
  // The first call erases the old rectangle by drawing it again, the second draws the new one. The
  // corner must then be stored, or the next move would erase the wrong rectangle.
  band(anchor, corner);
  band(anchor, pointer());
  corner = pointer();
}

void start_band() {
  gui::WMessageAccept(gui::MsgMouseUp, true);
  band_active = true;
  anchor = corner = pointer();
  xor_mode();
  gui::IGrColour("Yellow");
  // Draws a rectangle of no size, so that the first move has something to cancel when it erases
  // the old one.
  band(anchor, corner);
}

void finish_band() {
  // A release without a press before it in the plot is ignored.
  if (!band_active) return;
  band_active = false;
  gui::WMessageAccept(gui::MsgMouseUp, false);
  xor_mode();
  gui::IGrColour("Yellow");
  band(anchor, corner);
  // XOR mode has to end here, before the preview is drawn again.
  gui::IGrPlotMode(gui::PlotNormal);
  band(anchor, pointer());
  corner = pointer();
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  to_data(anchor, x1, y1);
  to_data(corner, x2, y2);
  // A drag no wider than 0.02 in X counts as a click and keeps the range. Otherwise the limits are
  // sorted, so a drag from X 30 back to 25 gives 25 to 30.
  if (std::abs(x1 - x2) > 0.02f)
    View_Limits = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
  else
    View_Limits = Drawn_Limits;
  draw(View_Limits);
}

// Copies the profile on show into the store of the main window, after checks on the graph mode,
// the X space and the space left. Each refusal returns before the store is changed.
void set_to_main_window() {
  if (!lgm::Mode_Is("single") && !lgm::Mode_Is("multi") && !lgm::Mode_Is("none")) {
    gui::WMessageBox(gui::BoxOk, gui::IconStop, 1,
                     "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
    return;
  }
  gui::WindowSelect(lms::Root_Window);
  bool refused = true;
  std::string message;
  lumq_xspace::Check_Profile_Xspace(Qvprf_Profile, Qvprf_Refl, refused, message);
  gui::WindowSelect(lms::Qvprf_Window);
  if (refused) {
    Error_Message(lsu::trim(message));
    return;
  }
  if (lpr::prf_loaded) {
    const int slot = lpr::prf_index;
    // Slots count from 1, so 0 contradicts prf_loaded and is treated as a program fault.
    if (slot == 0) li::Program_Fault("Fault /lumq_win_qvprf/ihand_winqvprf/20");
    gui::WMessageBox(gui::BoxYesNo, gui::IconExclamation, 2,
                     "The main window contain a PRF profile:\r\r" + lsu::trim(lpr::profile_refl(slot).source_name) +
                         "\r\rDo you want overwrite this profile?",
                     "Warning");
    // Any answer but button 1 leaves the stored profile as it is. On a yes the slot is overwritten
    // in place and nprof does not change.
    if (gui::WDialogExitButton() != 1) return;
    lpr::Copy_Profile(Qvprf_Profile, lpr::profiles(slot));
    lpr::Copy_Profile_Refl(Qvprf_Refl, lpr::profile_refl(slot));
  } else {
    // Checked before nprof grows, since the new count is also the slot written to.
    if (lpr::nprof >= lpr::Max_Profiles) {
      Error_Message(lumq_io_files::Store_Full_Message);
      return;
    }
    ++lpr::nprof;
    lpr::prf_loaded = true;
    lpr::Copy_Profile(Qvprf_Profile, lpr::profiles(lpr::nprof));
    lpr::Copy_Profile_Refl(Qvprf_Refl, lpr::profile_refl(lpr::nprof));
  }
  gui::WindowSelect(lms::Root_Window);
  lgr::Plot_ReMake();
}

void close_window(bool close_request) {
  if (close_request && lgm::Mode_Is("none"))
    for (const int kind : {gui::MsgMouseMove, gui::MsgMouseUp, gui::MsgMouseDown}) gui::WMessageAccept(kind, false);
  // The menu entry belongs to the root window, which must be selected before its state is set.
  gui::WindowSelect(lms::Root_Window);
  gui::WMenuSetState(quick_view_entry, gui::MenuEnabled, 1);
  gui::WindowCloseChild(lms::Qvprf_Window);
  lms::Qvprf_Window_Open = false;
}

}  // namespace

void Open_Qvprf_Window() {
  // The tool bar has to be registered first, because the window is opened with its id.
  register_toolbar();
  lms::Qvprf_Window =
      gui::WindowOpenChild("Quick View PRF Window", {.width = 400, .height = 300},
                           gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar, 0,
                           lgm::Toolbar_Quickview);
  gui::WindowSelect(lms::Qvprf_Window);
  gui::WindowStatusParts({750, 80, 100, -1}, {}, gui::StatusPixels);
  // There is no list yet, so the three buttons that need one start disabled.
  end_browsing();
  Draw_Qvprf_Intro();
  Opening_Resize = true;
}

void ihand_winqvprf() {
  // Drawing goes to this window whatever was selected before, as the branches below rely on it.
  gui::IGrSelect(gui::DrawWin, lms::Qvprf_Window);
  const gui::MessageRecord& m = lms::Current_Message;
  switch (lms::Current_Message_Kind) {
    case gui::MsgCommand:
      switch (m.value1) {
        case Choose_Dir: scan_directory(); break;
        // The guards here and on Next keep step inside the list even if a command arrives at one
        // of its ends.
        case Previous: if (Qvprf_Current > 1) step(-1); break;
        case Next: if (Qvprf_Current < Qvprf_Count) step(1); break;
        case Set_To_Main: set_to_main_window(); break;
        case Close: close_window(false); break;
        default: break;
      }
      break;
    case gui::MsgMouseDown:
      if (Qvprf_Count == 0) break;  // the introduction screen has no plot
      if (m.value1 == 1) start_band();
      // Button 3 undoes the zoom by going back to the full limits of the file on show.
      if (m.value1 == 3) {
        View_Limits = Full_Limits;
        draw(View_Limits);
      }
      break;
    case gui::MsgMouseUp:
      if (m.value1 == 1) finish_band();
      break;
    case gui::MsgMouseMove:
      if (Qvprf_Count != 0) readout();
      break;
    // The stored picture is enough to repaint an uncovered window; nothing is computed again.
    case gui::MsgExpose: gui::WBitmapPut(lms::Qvprf_Bitmap, 0, 0); break;
    case gui::MsgResize:
      // The exchange reads and clears the flag in one go, so only the first resize after the
      // opening takes this branch.
      if (std::exchange(Opening_Resize, false))
        Draw_Qvprf_Intro();
      else if (Qvprf_Count != 0)
        draw(View_Limits);
      else
        Draw_Qvprf_Intro();
      break;
    case gui::MsgCloseRequest: close_window(true); break;
    default: break;
  }
}

}  // namespace lumq_win_qvprf
