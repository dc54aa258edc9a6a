// The shared pieces of the small graphical calculators.
#include "small_calc_shell.h"

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace small_calc_shell {

std::string code_of(std::string_view name) {
  const std::size_t folder_end = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (folder_end != std::string_view::npos && dot < folder_end)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string file_part(std::string_view code, char separator) {
  const std::size_t sep = code.find_last_of(separator);
  return std::string(sep == std::string_view::npos ? code : code.substr(sep + 1));
}

void view_in_editor_window(const std::string& title, const std::string& file) {
  const int child = gui::WindowOpenChild(title, {}, gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar);
  gui::WindowSelect(child);
  gui::WEditFile(file, 0, gui::EditFontFixed);
  gui::MessageRecord message;
  while (gui::WMessageWait(message) != gui::MsgCloseRequest) {
  }
  gui::WindowCloseChild(child);
  gui::WindowSelect(0);
}

int open_for_writing(const std::string& file) {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  std::string message;
  if (unit < 0 ||
      runtime_units::open(unit, file, {.status = "replace", .action = "write"}, &message) != runtime_iostat::iostat_ok) {
    latx_gui_messages::Error_Message("The file " + file + " cannot be written: " + message);
    return -1;
  }
  return unit;
}

void close_written(int unit, const std::string& file) {
  std::string message;
  if (runtime_units::close(unit, "keep", &message) != runtime_iostat::iostat_ok)
    latx_gui_messages::Error_Message("The file " + file + " could not be written: " + message);
}

}  // namespace small_calc_shell
