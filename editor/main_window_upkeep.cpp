/*
 * Keeps what the main window shows in step with the run named by the editor's file code and with
 * the files on disk. The status bar, picture and menu are each rebuilt from the current code when
 * called, with no memory of earlier calls except the picture's name. The check for an outside
 * rewrite compares a fresh stamp of the control file with the one held in the editor state, and
 * may reload the model.
 */
#include "main_window_upkeep.h"

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_format.h"
#include "run_dimensions.h"

namespace main_window_upkeep {

namespace {

using namespace gui;
namespace es = editor_state;

// The file was written after the stamp: at the first of year, month, day,
// hour, minute and second that differs its value is larger; with all equal,
// its size differs.
bool is_later(const std::array<int, 7>& file, const std::array<int, 7>& stamp) {
  // Element 0 is the size, so the dates start at 1. Stamp 2024-5-31 against file 2024-6-1: the
  // month decides (6 > 5) and the smaller day is not looked at.
  for (int i = 1; i < 7; ++i)
    if (file[i] != stamp[i]) return file[i] > stamp[i];
  // Catches a second write within the same second, if it changed the size.
  return file[0] != stamp[0];
}

}  // namespace

void Refresh_Main_Panel() {
  WindowSelect(0);
  const std::string code = es::Code();
  WindowStatusText(1, code.empty() ? " " : code);
  WindowStatusText(2, runtime_format::format_line("(a,i2)", "Profiles: ", run_dimensions::NUM_PATT));
  WindowStatusText(3, runtime_format::format_line("(a,i2)", "Phases: ", control_model::Job_Options.Nph));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  IOsDate(year, month, day);
  IOsTime(hour, minute, second);
  WindowStatusText(4, runtime_format::format_line("(i2,a,i2,a,i4)", day, "/", month, "/", year));
  WindowStatusText(5, runtime_format::format_line("(i2,a,i2,a,i2)", hour, ":", minute, ":", second));
}

void Draw_Panel_Picture() {
  // Cleared first so that the name stays blank on both early returns below.
  Picture_Name.clear();
  const std::string code = es::Code();
  if (code.empty()) return;
  for (const char* ext : {".png", ".bmp"})
    if (es::File_Exists(code + ext)) {
      Picture_Name = code + ext;
      break;
    }
  if (Picture_Name.empty()) return;
  editor_main_window::Select_Panel();
  IGrSelect(DrawField, editor_main_window::Panel_Picture);
  IGrArea(0, 0, 1, 1);
  IGrLoadImage(Picture_Name);
}

std::vector<std::string> Matching_Files(const std::string& stem, const std::string& ext) {
  const std::string folder = es::Folder_Of(stem);
  // Skips the folder and its slash: "run/job" with "out" searches "run" for "job*.out", and the
  // folder is put back before each name found.
  const std::string name = folder.empty() ? stem : stem.substr(folder.size() + 1);
  std::vector<std::string> names;
  int count = 0;
  IOsDirInfo(folder, name + "*." + ext, names, count);
  if (!folder.empty())
    for (std::string& n : names) n = folder + "/" + n;
  return names;
}

void Update_Editor_Menu() {
  WindowSelect(0);
  for (const Viewer_Type& viewer : Viewers)
    WMenuSetState(viewer.Menu_Id, MenuEnabled, Matching_Files(es::Code(), viewer.Extension).empty() ? 0 : 1);
}

std::array<int, 7> File_Stamp_Of(const std::string& name) {
  long long size = -1;
  std::array<int, 6> changed{};
  IOsFileInfo(name, size, changed);
  // The mask keeps the low 31 bits, so a large size cannot turn negative and be taken for the -1
  // of a missing file.
  return {static_cast<int>(size < 0 ? -1 : size & 0x7fffffff), changed[0], changed[1], changed[2],
          changed[3], changed[4], changed[5]};
}

void Check_External_Change() {
  const std::string code = es::Code();
  if (code.empty()) return;
  const std::array<int, 7> file = File_Stamp_Of(code + ".pcr");
  // No question for a missing or empty file, or while no usable stamp is held.
  if (file[0] <= 0 || es::File_Stamp[0] <= 0) return;
  if (!is_later(file, es::File_Stamp)) return;
  const int answer =
      latx_gui_messages::Question_Message("The PCR File was modified by external program\r\nRe-load PCR File?");
  if (answer == 1) control_file_commands::Load_Control_File();
  // Stored whatever the answer, so a declined change is not asked about again. It was taken before
  // the question, so a later write while the box is open still counts as new.
  es::File_Stamp = file;
}

}  // namespace main_window_upkeep
