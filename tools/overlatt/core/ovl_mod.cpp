/*
 * Sends the program's text through one shared window handle; open_main_window has to run first,
 * because mess and wait_enter pass main_window on unchecked, and it is 0 until then.
 */
#include "latx_string_utilities.h"
#include "ovl_mod.h"

#include "second_kit.h"

namespace window_module {

int main_window = 0;
std::string message_line;

namespace {


}  // namespace

void open_main_window() {
  second_kit::initialize_realwin();
  second_kit::MainWindowDefinition definition;
  definition.title = "Overlatt";
  definition.style = second_kit::WindowScrollingText;
  definition.font = second_kit::select_font("courier");
  main_window = second_kit::create_main_window(definition);
}

void mess(std::string_view text) {
  const std::string line = latx_string_utilities::trim(text);
  second_kit::write_scroll_line(main_window, line.empty() ? std::string("  ") : line);
}

void wait_enter() {
  std::string typed = second_kit::read_scroll_line(main_window);
  // Caps the shared line at 128 characters; shorter input is not padded.
  if (typed.size() > 128) typed.resize(128);
  message_line = typed;
}

void get_name_directory(const std::string& path, std::string& name, std::string& folder) {
  // folder is assigned before name is cut, so the copy keeps the text intact when path is also one
  // of the outputs.
  const std::string full = path;
  const auto last = full.find_last_of("\\/");
  // "/a/b/c.sat" has its last separator at 4, so i = 5 gives "/a/b/" and "c.sat"; with no
  // separator, i = 0 leaves folder empty.
  const std::size_t i = last == std::string::npos ? 0 : last + 1;
  folder = full.substr(0, i);
  name = latx_string_utilities::trim(std::string_view(full).substr(i));
}

}  // namespace window_module
