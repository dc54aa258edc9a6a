// The guide windows of the indexing programs' front ends.
#include "lmo_tools_ins.h"

#include <string>

#include "lmo_mous.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_system.h"
#include "second_kit.h"

namespace lmo_tools {

namespace {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

struct guide {
  const char* file;
  const char* title;
  int first_line;           // the line shown at the top
  const char* message_title;
};

void show_guide(const guide& g, int& window) {
  const std::string folder = trimmed(lp::prog_dir);
  if (folder.empty()) return;
  const std::string path = lp::join_path(lp::join_path(folder, "docs"), g.file);
  close_guide_window(window);
  if (!runtime_system::file_exists(path)) {
    macros::show_message(trimmed(path) + " does not exist ", g.message_title);
    return;
  }
  window = sk::create_window({.title = g.title + path,
                              .x = 0.4,
                              .y = 0.0,
                              .width = 0.57,
                              .height = 0.4,
                              .style = sk::WindowScrollingText,
                              .icon = sk::load_icon("lumeo_icon"),
                              .font = sk::select_font("courier new", 8),
                              .file = path});
  sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
  sk::set_scroll_position(window, g.first_line, 1);
  sk::update_window(window);
  sk::flash_window(window);
}

}  // namespace

void close_guide_window(int& window) {
  if (window != 0 && sk::window_exists(window)) sk::destroy_window(window);
  window = 0;
}

void wincelfind_ins_affichage() {
  show_guide({"wcelfind04.ins", "WinCELFIND04 user's guide: ", 67, "Lumeo message:"}, celfind_guide_window);
}

void treor_ins_affichage() {
  show_guide({"treor.ins", "WinTREOR90 user's guide: ", 300, "Lumeo message"}, treor_guide_window);
}

}  // namespace lmo_tools
