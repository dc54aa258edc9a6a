// The system-applications dialog, the buffer file and the small services of the plot.
#include "lumeo_services.h"

#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_zoom.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_drawing.h"
#include "second_kit_system.h"

#include <array>
#include <fstream>

namespace lumeo_services {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The rows of the system-applications dialog: label, settings key, title of the Browse dialog.
struct application_row {
  const char* label;
  const char* key;
  const char* title;
};
// A row's place in this table fixes its dialog items: row r owns items 3r (label), 3r + 1 (path
// field) and 3r + 2 (Browse button). Both the dialog builder and browse_exe rely on that order.
constexpr std::array<application_row, 7> application_rows = {{
    {"Editor:", "EDITOR", "Select editor"},
    {"Browser:", "BROWSER", "Select Internet browse"},
    {"PostScript viewer:", "POSTSCRIPTVIEWER", "Select PostScript viewer"},
    {"PDF reader:", "PDFREADER", "Select PDF reader"},
    {"BMP viewer:", "BMPVIEWER", "Select BMP viewer"},
    {"HGL reader:", "HGLVIEWER", "Select HGL viewer"},
    {"CIF reader:", "CIFVIEWER", "Select CIF viewer"},
}};

// Three items for each row, then OK and Cancel: with seven rows, indices 0 to 20 belong to the
// rows, 21 is OK and 22 is Cancel.
std::array<sk::DialogItem, 3 * application_rows.size() + 2> application_items;

// Gives the stored path by reference so that the dialog can assign to it. The editor is kept in
// run_programs, apart from the other applications, hence the test on the key.
std::string& application_path(const application_row& row) {
  return std::string(row.key) == "EDITOR" ? ls::run_programs["EDITOR"] : ls::system_applications[row.key];
}

// Looks the key up with find rather than the subscript, so showing the dialog adds no entry for an
// application that has no path yet.
std::string current_path(const application_row& row) {
  if (std::string(row.key) == "EDITOR") return ls::run_program_path("EDITOR");
  const auto found = ls::system_applications.find(row.key);
  return found == ls::system_applications.end() ? std::string() : trimmed(found->second);
}

void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(line);
}

}  // namespace

// The span views the static array itself, so its contents change whenever
// define_system_applications refills the items.
std::span<sk::DialogItem> system_applications_items() { return application_items; }

void define_system_applications() {
  // Stays false unless the dialog ends with OK, so the caller can tell a cancelled dialog, which
  // leaves the stored paths as they were.
  lp::ok = false;
  auto& items = application_items;
  for (std::size_t r = 0; r < application_rows.size(); ++r) {
    const int y = 10 + 16 * static_cast<int>(r);
    sk::set_dialog_item(items[3 * r], sk::ItemStatic,
                        {.caption = application_rows[r].label, .x = 5, .y = y + 2, .width = 75});
    sk::set_dialog_item(items[3 * r + 1], sk::ItemEdit,
                        {.text = trimmed(current_path(application_rows[r])), .x = 85, .y = y, .width = 200});
    sk::set_dialog_item(items[3 * r + 2], sk::ItemPushButton,
                        {.caption = "Browse", .x = 290, .y = y, .width = 40, .height = 12, .callback = browse_exe});
  }
  // Rows are 16 units apart from 10, so seven rows put the two closing buttons at 10 + 112 + 6 =
  // 128.
  const int y = 10 + 16 * static_cast<int>(application_rows.size()) + 6;
  sk::set_dialog_item(items[items.size() - 2], sk::ItemOk, {.x = 115, .y = y});
  sk::set_dialog_item(items[items.size() - 1], sk::ItemCancel, {.x = 185, .y = y});
  if (sk::dialog_box(items, "Define system applications:", {.width = 340, .font = lp::dialog_font}) != sk::ResultOk)
    return;
  for (std::size_t r = 0; r < application_rows.size(); ++r) application_path(application_rows[r]) = trimmed(items[3 * r + 1].text);
  lp::ok = true;
}

// Button numbers count from 1 while items count from 0. The Browse button of row 1 is item 5 and
// arrives as 6: 6 / 3 - 1 gives row 1, and items[6 - 2] is its path field, item 4. The chosen name
// goes into that field only; the stored path changes when the dialog is accepted.
int browse_exe(int, std::span<sk::DialogItem> items, int button) {
  const int row = button / 3 - 1;
  if (row < 0 || row >= static_cast<int>(application_rows.size()) || button - 1 >= static_cast<int>(items.size()))
    return 1;
  std::string name = trimmed(items[button - 2].text);
  // The length test keeps front and back off an empty string and leaves a lone quote as it is.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (sk::get_open_file_name(name, application_rows[row].title, lp::last_dir, "executable file", "*",
                             sk::FileMustExist) != 0)
    sk::update_dialog_item_s(items[button - 2], {.text = name});
  return 1;
}

// Returns the buffer's name, or an empty string when the extension box is not accepted or the file
// cannot be written. The name is also returned when no file matches.
std::string create_buffer_file() {
  std::string extension = "dat";
  lmo_box0::get_extension_box(extension);
  if (!lmo_box0::read_ok) return {};
  extension = trimmed(extension);
  // Drops the first two characters, so "*.dat" gives data_dat.buf. The text must have at least two
  // characters, since substr throws beyond the end.
  const std::string buffer = "data_" + extension.substr(2) + ".buf";
  const std::vector<std::string> files = sk::get_directory_list(extension);
  const int count = static_cast<int>(files.size());
  if (count > 0) {
    std::string text;
    for (const std::string& file : files) text += file + "\n";
    if (const std::string reason = macros::write_whole_file(buffer, text); !reason.empty()) {
      macros::report_unwritten_file(buffer, reason, "Lumeo");
      return {};
    }
  }
  if (count == 0) {
    // Removes a buffer left by an earlier run, whose list would no longer match the folder.
    sk::delete_file(buffer);
    lp::message = " no data file with " + extension + " extension in the current folder !";
  } else {
    lp::message = " data.buf buffer file has been created (" + runtime_format::format_line("(I4)", count) +
                  " with files extension = " + extension + ").";
  }
  log_line(trimmed(lp::message));
  macros::show_message(trimmed(lp::message), "Lumeo", false);
  if (sk::message_box("Edit buffer file ?", "Edit buffer file ?", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultYes)
    lumeo_outside::edition_fichier(buffer);
  return buffer;
}

// Appends point i of the selected pattern to the extra pattern, stored just after the loaded ones.
// n is the running count kept by the caller: starting from 0, the first call writes point 1. It
// advances even when a check below returns without copying.
void create_selected_hkl_file(int i, int& n) {
  ++n;
  if (lmo_file::num_file_on_screen == 0) return;
  const int extra = lp::nb_patterns + 1, from = lp::selected_pattern;
  // The extra pattern needs a free column: with Max_Patterns at 15, fifteen loaded patterns leave
  // none.
  if (extra > lp::Max_Patterns || from < 1 || from > lp::nb_patterns || i < 1 || i > lp::Max_Points || n > lp::Max_Points)
    return;
  lp::extra_pattern = 1;
  lp::X(n, extra) = lp::X(i, from);
  lp::Y(n, extra) = lp::Y(i, from);
  lp::nombre_de_points(extra) = n;
  lp::style_record& style = lp::MIC_pattern_features(extra);
  // 255 is pure red as a Windows colour value, whose lowest byte is red; marker and size follow
  // the source pattern.
  style.color = 255;
  style.marker = lp::pattern_features(from).marker;
  style.size = lp::pattern_features(from).size;
  style.style = 0;
}

int use_font(int target, int font, float angle) {
  // The angle is changed in a local copy of the font's data, which new_font then receives with
  // target.
  sk::FontData data = sk::get_font_data(font);
  data.angle = angle;
  return sk::new_font(target, data);
}

// Returns the plot to the full extent of the data with automatic graduations. The data limits must
// already be set, as they are copied here.
void init_grad() {
  namespace lz = lmo_zoom;
  lz::plot_x_min = lz::data_x_min, lz::plot_x_max = lz::data_x_max;
  lz::plot_y_min = lz::data_y_min, lz::plot_y_max = lz::data_y_max;
  lz::zoom_on = false;
  lz::auto_x_graduations = lz::auto_y_graduations = true;
  lz::first_x_graduation_auto = lz::last_x_graduation_auto = true;
  lz::first_y_graduation_auto = lz::last_y_graduation_auto = true;
}

}  // namespace lumeo_services
