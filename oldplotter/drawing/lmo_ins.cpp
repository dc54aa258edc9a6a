// The sections of lumeo's guide in the instructions window.
#include "lmo_ins.h"

#include "lmo_box0.h"
#include "lmo_mous.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_system.h"
#include "second_kit.h"

#include <fstream>

namespace lmo_ins {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The guide's lines are records of 120 characters.
constexpr std::size_t record_length = 120;

// Compares over the marker's length alone, so whatever follows the marker is ignored, a line
// shorter than it does not match, and an empty marker matches any line.
bool begins_with(const std::string& line, const std::string& marker) {
  return macros::left_adjusted(line).compare(0, marker.size(), marker) == 0;
}

// Clears the handle even when the window is already gone, so that no later call works on a stale
// one.
void close_window() {
  int& window = lmo_box0::instructions_window;
  if (window != 0 && sk::window_exists(window)) sk::destroy_window(window);
  window = 0;
}

}  // namespace

std::string guide_path() {
  const std::string folder = trimmed(lp::prog_dir);
  return folder.empty() ? "lumeo.ins" : lp::join_path(lp::join_path(folder, "docs"), "lumeo.ins");
}

void lumeo_ins_text(const std::string& begin, const std::string& end) {
  // Closing comes before the guide is looked for: without the guide no earlier section stays on
  // screen, and with it the new window replaces the old one.
  close_window();
  const std::string path = guide_path();
  if (!runtime_system::file_exists(path)) return;
  std::ifstream in(path);
  if (!in) return;
  int& window = lmo_box0::instructions_window;
  window = sk::create_window({.title = "Lumeo.ins: " + path,
                              .x = 0.4,
                              .y = 0.05,
                              .width = 0.57,
                              .height = 0.4,
                              .style = sk::WindowScrollingText,
                              .icon = sk::load_icon("lumeo_icon"),
                              .font = sk::select_font("courier new", 8)});
  sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
  std::string line, read;
  const auto next = [&] {
    if (!std::getline(in, read)) return false;
    // In a file with CR LF ends getline leaves the CR on the line; it goes before the cut, so that
    // it never counts among the 120 characters.
    if (!read.empty() && read.back() == '\r') read.pop_back();
    if (read.size() > record_length) read.resize(record_length);
    // `line` changes only after a successful read and so still holds the last line at the end of
    // the guide, where the code below shows it.
    line = read;
    return true;
  };
  // The copying loop reads on before it tests `end`, so the opening line is never taken for the
  // closing one and both markers may be the same.
  bool found = false;
  while (!found && next()) found = begins_with(line, begin);
  // Without the section the guide's last line read stays shown.
  sk::write_scroll_line(window, trimmed(line));
  while (found && next() && !begins_with(line, end)) sk::write_scroll_line(window, trimmed(line));
  sk::set_scroll_position(window, 1, 1);
  sk::update_window(window);
  sk::flash_window(window);
}

}  // namespace lmo_ins
