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
  double y = 0.0;           // the window's top, a fraction of the screen
};

// The guide in the docs folder of the folder given; in the working folder when `here` and the
// folder is not known, else nothing.
void show_guide(const guide& g, int& window, const std::string& folder, bool here = false) {
  if (folder.empty() && !here) return;
  const std::string path = folder.empty() ? std::string(g.file) : lp::join_path(lp::join_path(folder, "docs"), g.file);
  close_guide_window(window);
  if (!runtime_system::file_exists(path)) {
    macros::show_message(trimmed(path) + " does not exist ", g.message_title);
    return;
  }
  window = sk::create_window({.title = g.title + path,
                              .x = 0.4,
                              .y = g.y,
                              .width = 0.57,
                              .height = 0.4,
                              .style = sk::WindowScrollingText,
                              .icon = sk::load_icon("lumeo_icon"),
                              .font = sk::select_font("courier new", 8),
                              .file = path});
  sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
  if (g.first_line > 0) sk::set_scroll_position(window, g.first_line, 1);
  sk::update_window(window);
  sk::flash_window(window);
}

std::string lumeo_folder() { return trimmed(lp::prog_dir); }

}  // namespace

void close_guide_window(int& window) {
  if (window != 0 && sk::window_exists(window)) sk::destroy_window(window);
  window = 0;
}

void quarvel_ins_affichage() {
  // The folder as the environment gives it now, one trailing separator removed.
  std::string folder = trimmed(runtime_system::get_environment_variable("QUARVEL").value_or(std::string()));
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  show_guide({"quarvel.ins", "Quarvel user's guide: ", 492, "Lumeo message:", 0.05}, quarvel_guide_window, folder,
             true);
}

void wincelfind_ins_affichage() {
  show_guide({"wcelfind04.ins", "WinCELFIND04 user's guide: ", 67, "Lumeo message:"}, celfind_guide_window,
             lumeo_folder());
}

void treor_ins_affichage() {
  show_guide({"treor.ins", "WinTREOR90 user's guide: ", 300, "Lumeo message"}, treor_guide_window, lumeo_folder());
}

void overlatt_ins_affichage() {
  show_guide({"overlatt.ins", "Overlatt user's guide: ", 0, "Lumeo message"}, overlatt_guide_window, lumeo_folder());
}

}  // namespace lmo_tools
