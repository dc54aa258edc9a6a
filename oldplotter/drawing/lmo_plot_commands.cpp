// The commands of lumeo that change how the plot looks: the options of the Plot, Rietveld plot
// options and Text menus turned over, the colours and fonts chosen, the printing of the plot, the
// viewer of a text file, and the toolbar buttons that move and zoom the plot window.
#include "lmo_plot.h"

#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_mous.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <array>
#include <string>

namespace lmo_plot {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace lz = lmo_zoom;
namespace mm = menu_module;
namespace sk = second_kit;

namespace {

void log_line(const std::string& line) {
  if (lp::write_log_file) mm::write_log_file(line);
}

// ---------------------------------------------------------------- options turned over

// An option of the plot, the lines logged for its new state, and whether its menu item carries
// its check mark.
struct toggle_entry {
  int command;
  bool* option;
  const char* on = nullptr;
  const char* off = nullptr;
  bool checked = false;
};

const std::array<toggle_entry, 8>& toggles() {
  static const std::array<toggle_entry, 8> table = {{
      {209, &hidden_part_off, "> Plot hidden parts", "> Don't plot hidden parts"},
      {213, &error_bars_on, "> Plot error barrs", "> Don't plot error barrs", true},
      {702, &zero_diff_line_on, "> Plot an horizontal line as Yobs-Ycalc = 0",
       "> Plot an horizontal line as Yobs-Ycalc = 0"},
      {704, &show_excluded, "> Plot in excluded regions", "> Don't plot in excluded regions"},
      {706, &ls::colored_tics},
      // The line is drawn while the option is set; its log lines say the opposite.
      {707, &draw_diagonal, "> Don't plot the y = x line", "> Plot the y = x line"},
      {803, &show_file_names, "> Write files names on screen", "> Don't write files names on screen", true},
      {807, &ls::write_Y_negative_graduations, "> Write Y negative graduations", "> Don't write Y negative graduations"},
  }};
  return table;
}

void toggle(const toggle_entry& entry) {
  bool& option = *entry.option;
  option = !option;
  if (entry.checked)
    if (sk::MenuItemRecord* item = mm::menu_item(entry.command))
      sk::update_menu_item(*item, option ? sk::MenuItemChecked : sk::MenuItemEnabled);
  if (entry.on) log_line(option ? entry.on : entry.off);
  // The names on screen of a result file follow the option too.
  if (entry.command == 803) ls::write_PRF_filename = show_file_names;
  dessin();
}

void reverse_order() {
  first_to_last = first_to_last == 1 ? 0 : 1;
  log_line(first_to_last == 1 ? "> Change plot order: => positive order " : "> Change plot order: => negative order ");
  dessin();
}

// ---------------------------------------------------------------- colours and fonts

// What a new colour changes beside the plot: nothing, or the main window's start screen (on a
// new brush when it is the screen colour).
enum class window_change { none, start_screen };

struct colour_entry {
  int command;
  const char* title;       // logged before the choice; nullptr none
  const char* prompt;
  int* colour;
  const char* chosen;      // logged after the choice, with the colour value; nullptr none
  window_change window = window_change::none;
};

const std::array<colour_entry, 11>& colours() {
  static const std::array<colour_entry, 11> table = {{
      {217, nullptr, "Select color for excluded regions:", &ls::excluded_region_color,
       "> Select color for the excluded regions:", window_change::start_screen},
      {312, "> Change background color:", "Select color for background:", &lp::background_screen_color, nullptr,
       window_change::start_screen},
      {313, "> Change color of the background text:", "Select color for background text:",
       &ls::background_text_color, nullptr, window_change::start_screen},
      {314, "> Change color of the background plot area:", "Select color for plot area:", &ls::background_plot_color,
       nullptr},
      {315, "> Change color of plot frame:", "Select color for the plot frame:", &ls::plot_frame_color, nullptr},
      {808, nullptr, "Select color for main legend text:", &lp::title_color, " > Select main legend color: "},
      {809, nullptr, "Select color for X legend text:", &lp::x_legend_color, " > Select X legend color: "},
      {810, nullptr, "Select color for Y legend text:", &lp::y_legend_color, " > Select Y legend color: "},
      {811, nullptr, "Select color for X graduations text:", &lp::x_graduations_color,
       " > Select X graduations color: "},
      {812, nullptr, "Select color forY graduations text:", &lp::y_graduations_color,
       " > Select Y graduations color: "},
      {813, nullptr, "Select color for (hkl) indices:", &lp::hkl_indices_color, " > Select (hkl) indices color: "},
  }};
  return table;
}

void choose_colour(const colour_entry& entry) {
  if (entry.title) log_line(entry.title);
  const int colour = sk::choose_color(entry.prompt);
  if (colour < 0) return;
  *entry.colour = colour;
  if (entry.chosen)
    log_line(entry.command >= 808 ? std::string(entry.chosen) + runtime_format::format_line("(I9)", colour)
                                  : std::string(entry.chosen));
  if (entry.window != window_change::none && sk::window_exists(mm::main_window)) {
    // The screen shows the start text on the new colours until the plot is drawn again.
    mm::follow_screen_colour();
    sk::redefine_window(mm::main_window, {.paint = mm::introduction_proc});
    sk::update_window(mm::main_window);
  }
  if (lp::nb_patterns > 0) dessin();
}

struct font_entry {
  int command;
  const char* prompt;
  int* font;
  const char* chosen;
  bool from_current = true;  // the chooser opens on the font in force
};

const std::array<font_entry, 7>& fonts() {
  static const std::array<font_entry, 7> table = {{
      {814, "Select a font for the title: ", &lp::title_font, " > Select main legend font: "},
      {815, "Select a font for X legend text: ", &lp::x_legend_font, " > Select main legend font: "},
      {816, "Select a font for the Y legend text: ", &lp::y_legend_font, " > Select main legend font: "},
      {817, "Select a font for X graduations: ", &lp::x_graduations_font, " > Select X graduations font: ", false},
      {818, "Select a font for Y graduations: ", &lp::y_graduations_font, " > Select Y graduations font: "},
      {819, "Select a font for file names: ", &lp::file_name_font, " > Select file name font: "},
      {820, "Select a font for (hkl) indices: ", &lp::hkl_indices_font, " > Select (hkl) indices font: "},
  }};
  return table;
}

void choose_font(const font_entry& entry) {
  const int font = sk::choose_font(mm::main_window, entry.prompt, entry.from_current ? *entry.font : 0);
  if (font == 0) return;
  *entry.font = font;
  log_line(runtime_format::format_line("(A,I9)", entry.chosen, font));
  dessin();
}

// ---------------------------------------------------------------- printing and the text viewer

// Command 130: the plot drawn on the printer (a PDF file of the kit).
void print_plot() {
  log_line("> Print current plot");
  if (lp::nb_patterns == 0) return lmo_info::warning_no_file();
  sk::PrinterRecord printer;
  if (sk::start_print(printer) == 0) {
    if (!printer.error.empty()) macros::report_unwritten_file(printer.path, printer.error);
    return;
  }
  lmo_grad::printing = true;
  plot_patterns(printer.target);
  lmo_grad::printing = false;
  if (sk::end_print(printer) == 0)
    return macros::report_unwritten_file(printer.path, macros::unwritten_reason(printer.path, printer.error));
  log_line(" > " + printer.path + " written");
}

// Command 115: a text file chosen by the user in a window of its own.
void view_file() {
  log_line("> Open a file to view:");
  std::string name;
  if (!sk::get_open_file_name(name, "Select a file:", lp::last_dir, "All files", "*", sk::FileMustExist)) return;
  name = macros::trimmed(name);
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  if (!macros::trimmed(directory).empty()) lp::last_dir = macros::trimmed(directory);
  const int window = sk::create_window({.title = name,
                                        .x = 0.5,
                                        .y = 0.05,
                                        .width = 0.5,
                                        .height = 0.5,
                                        .style = sk::WindowScrollingText,
                                        .icon = sk::load_icon("lumeo_icon"),
                                        .font = sk::select_font("courier new", 8),
                                        .file = name});
  log_line("file name: " + name);
  sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
}

// ---------------------------------------------------------------- the plot-window buttons

// Commands 2001 to 2012: the plot window moved, widened or narrowed by a tenth of its span, or set
// to the data; the limits changed are kept as the user's, and the plot is drawn in them.
void move_plot_window(int command) {
  if (lp::nb_patterns + lp::extra_pattern == 0) return;
  float &x_min = lz::plot_x_min, &x_max = lz::plot_x_max, &y_min = lz::plot_y_min, &y_max = lz::plot_y_max;
  const float dx = x_max - x_min, dy = y_max - y_min;
  bool x_changed = true, y_changed = false;
  switch (command) {
    case 2001: x_min = lz::data_x_min, x_max = lz::data_x_min + dx; break;
    case 2002: x_min -= 0.1f * dx, x_max -= 0.1f * dx; break;
    case 2003: x_min += 0.1f * dx, x_max += 0.1f * dx; break;
    case 2004: x_max = lz::data_x_max, x_min = lz::data_x_max - dx; break;
    case 2005:
      // A span too small to narrow keeps its limits.
      if (x_min + 0.1f * dx <= x_max - 0.1f * dx) x_min += 0.1f * dx, x_max -= 0.1f * dx;
      break;
    case 2006: x_min -= 0.1f * dx, x_max += 0.1f * dx; break;
    case 2007: x_min = lz::data_x_min, x_max = lz::data_x_max; break;
    default: x_changed = false, y_changed = true;
  }
  switch (command) {
    case 2008:
      if (y_min <= y_max - 0.1f * dy) y_max -= 0.1f * dy;
      break;
    case 2009: y_max += 0.1f * dy; break;
    case 2010: {
      // A window without points keeps its Y limits.
      const float low = y_min, high = y_max;
      calcul_yextrema_range();
      if (y_max < y_min) y_min = low, y_max = high;
      break;
    }
    case 2011: y_min += 0.1f * dy, y_max += 0.1f * dy; break;
    case 2012: y_min -= 0.1f * dy, y_max -= 0.1f * dy; break;
    default: break;
  }
  if (x_changed) lz::xmin_auto = lz::xmax_auto = false;
  if (y_changed) lz::ymin_auto = lz::ymax_auto = false;
  lz::zoom_on = true;
  lz::zoom_x_min = x_min, lz::zoom_x_max = x_max, lz::zoom_y_min = y_min, lz::zoom_y_max = y_max;
  if ((lmo_mous::mode_add_peaks || lmo_mous::mode_remove_peaks) && command != 2011) {
    mm::clear_status();
    if (sk::window_exists(mm::main_window)) sk::set_status_bar(mm::status_bar_items);
  }
  if (sk::window_exists(mm::main_window)) sk::release_mouse_events(mm::main_window);
  dessin();
}

}  // namespace

void install_commands() {
  auto& commands = lumeo_commands::installed_commands;
  for (const toggle_entry& entry : toggles()) commands[entry.command] = [&entry] { toggle(entry); };
  for (const colour_entry& entry : colours()) commands[entry.command] = [&entry] { choose_colour(entry); };
  for (const font_entry& entry : fonts()) commands[entry.command] = [&entry] { choose_font(entry); };
  commands[211] = reverse_order;
  commands[130] = print_plot;
  commands[115] = view_file;
  for (int command = 2001; command <= 2012; ++command)
    commands[command] = [command] { move_plot_window(command); };
}

}  // namespace lmo_plot
