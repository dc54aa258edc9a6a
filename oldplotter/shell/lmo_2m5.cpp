// The 2M5 scan files and the stepping between their reflections.
#include "lmo_2m5.h"

#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"
#include "second_kit_system.h"
#include "second_kit_windows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace lmo_2m5 {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace sk = second_kit;
using macros::trimmed;
using lmo_file::root_sigma;

namespace {

// One scan as read, before it goes into the store.
struct scan {
  // The FILE line itself, later the title of the plot.
  std::string title;
  scan_indices indices;
  std::vector<double> x, y, s;
  int plot_type = 1;
  std::string x_legend;  // empty: unchanged
  // False for a Q or omega scan; store_scan then clears the flags of the X space.
  bool cw = true;
};

// Shows the message, logs it with a blank line when logging is on and clears lp::ok. It returns
// false so that a reader can report and leave in one statement.
bool fail(const std::string& text, const std::string& title, const std::string& log) {
  macros::show_message(text, title);
  if (lp::write_log_file) menu_module::write_log_file(log), menu_module::write_log_file(" ");
  lp::ok = false;
  return false;
}

bool erroneous() { return fail("=> Erroneous format !", "Lumeo message: 2M5 data", " => Erroneous format !"); }
bool problem() { return fail("! Problem !", "Lumeo message: " + trimmed(lf::data_file_name), " => ! Problem !"); }


// The first count list-directed numbers of a line (what follows them is not read); false when
// the line holds fewer.
bool numbers_of(const std::string& line, std::vector<double>& values, std::size_t count = 1) {
  // The values are emptied first, so a vector can be used again from line to line. After a failure
  // it may hold the numbers read before the bad word.
  values.clear();
  std::vector<std::string> words;
  if (!macros::read_words(line, words)) return false;
  for (const std::string& word : words) {
    // Stopping before the next word is converted lets text follow the numbers: "25 points" gives
    // 25 for a count of 1.
    if (values.size() == count) break;
    double v = 0.0;
    if (runtime_format::read_list(word, v) != 0 || !lp::real_value(v)) return false;
    values.push_back(v);
  }
  return values.size() == count;
}

// The legend of scan p: "#", its number and the nominal indices.
std::string legend(int p, const float hkl[3]) {
  // Scan 12 at 1 0 2 gives "#12 (   1   0   2)". select_hkl_dialog_box reads the number back from
  // the first word, so the "#" and the blank behind the number must stay. From 100000 on the
  // legend is empty.
  if (p >= 100000) return {};
  return "#" + std::to_string(p) + " (" +
         runtime_format::format_line("(3I4)", static_cast<int>(std::lround(hkl[0])),
                                     static_cast<int>(std::lround(hkl[1])), static_cast<int>(std::lround(hkl[2]))) +
         ")";
}

// Reads the scan whose FILE line is lines[f]; false, with the message, when it cannot be read.
bool read_scan(const std::vector<std::string>& lines, std::size_t f, scan& out) {
  // Lines are addressed by their distance from the FILE line; past the end of the file the result
  // is null, which the callers test.
  const auto line = [&](std::size_t k) -> const std::string* { return f + k < lines.size() ? &lines[f + k] : nullptr; };
  out.title = lines[f];
  std::vector<double> values;
  // The point count is the first number two lines below the FILE line; a negative one is refused.
  if (!line(2) || !numbers_of(*line(2), values) || values[0] < 0.0f) return erroneous();
  const int npts = static_cast<int>(values[0]);
  if (!line(4)) return erroneous();
  const auto colon = line(4)->find(':');
  if (colon == std::string::npos) return erroneous();
  int type = 0;
  // The scan type follows the colon. Without a readable number there it stays 0, a Q scan.
  if (std::vector<double> t; numbers_of(line(4)->substr(colon + 1), t)) type = static_cast<int>(t[0]);
  // Seven numbers are required, and the last three are the nominal indices of the reflection.
  if (!line(7) || !numbers_of(*line(7), values, 7)) return erroneous();
  float* hkl = out.indices.hkl;
  for (int k = 0; k < 3; ++k) hkl[k] = values[4 + k];
  std::vector<double> monitors;
  int axis = -1;
  for (int i = 0; i < npts; ++i) {
    const std::string* point = line(8 + i);
    if (type == 0) {
      double q[3] = {0, 0, 0}, counts = 0.0, monitor = 0.0;
      // Q scan points stand in fixed columns, so neighbouring numbers may touch and cannot be
      // split into words.
      if (point && macros::read_fields(*point, "(3F7.3,F6.0,F7.0)", q[0], q[1], q[2], counts, monitor) != 0)
        return problem();
      // A missing point line has no monitor either.
      if (!point || monitor < 0.01f)
        return fail("! Problem with monitor value !", "Lumeo message:" + trimmed(lf::data_file_name),
                    " => ! Problem with monitor value!");
      // The first point settles the scan axis: the first component more than 0.01 away from the
      // nominal index. With indices 1 0 2 and a first point at 0.95 0 2 the differences are 0.05 0
      // 0 and the axis is Qh. A first point at the nominal position shows no axis and is refused.
      if (i == 0) {
        for (int k = 0; k < 3; ++k) out.indices.dq[k] = std::fabs(hkl[k] - q[k]);
        for (int k = 0; k < 3 && axis < 0; ++k)
          if (out.indices.dq[k] > 0.01f) axis = k;
        if (axis < 0)
          return fail("! Problem with Q scan", "Lumeo message: " + trimmed(lf::data_file_name), " => ! Problem !");
      }
      // Overwritten at every point, so the last point's position remains.
      std::copy(q, q + 3, out.indices.q);
      out.x.push_back(q[axis]), out.y.push_back(counts), out.s.push_back(root_sigma(counts));
      monitors.push_back(monitor);
    } else if (type == 1 || type == 2) {
      if (!point) break;  // the end of the file ends the scan
      if (!numbers_of(*point, values, 5)) return problem();
      // Angles are in hundredths of a degree, 1250 being 12.5. A type 1 scan takes X from the
      // first column, a type 2 scan from the second, and both take the counts from the fifth.
      out.x.push_back(0.01 * values[type == 1 ? 0 : 1]), out.y.push_back(values[4]);
      out.s.push_back(root_sigma(values[4]));
    }
  }
  if (type == 0) {
    // Counts brought to the mean monitor.
    double sum = 0.0;
    for (const double m : monitors) sum += m;
    if (sum > 0.0 && !monitors.empty()) {
      const double mean = sum / static_cast<double>(monitors.size());
      // Monitors 1000 and 3000 have the mean 2000, so counts of 100 and 120 become 200 and 80. The
      // errors, taken from the raw counts, are scaled by the same factor. No monitor is zero here,
      // since values below 0.01 were refused above.
      for (std::size_t i = 0; i < monitors.size(); ++i) out.y[i] *= mean / monitors[i], out.s[i] *= mean / monitors[i];
    }
    static const char* const axes[3] = {" Qh (r.l.u.)", " Qk (r.l.u.)", " Ql (r.l.u.)"};
    // Without points the axis is still -1, and the maximum keeps the index inside the table.
    out.plot_type = 7, out.x_legend = axes[std::max(axis, 0)], out.cw = false;
  } else if (type == 2) {
    out.plot_type = 6, out.x_legend = " Omega (deg.)", out.cw = false;
  }
  return true;
}

// Copies a scan into pattern p, counted from 1. The caller must have made room for the pattern and
// its points. When several scans are stored, the plot type and a legend given by the last of them
// remain.
void store_scan(int p, const scan& s) {
  const int n = static_cast<int>(s.x.size());
  for (int i = 1; i <= n; ++i) lp::X(i, p) = s.x[i - 1], lp::Y(i, p) = s.y[i - 1], lp::sigma(i, p) = s.s[i - 1];
  lp::nombre_de_points(p) = n;
  lp::sigma_read(p) = 1, lp::sigma_kind(p) = 1;
  auto& features = lp::data_file_features(p);
  features.title = s.title;
  features.short_name = legend(p, s.indices.hkl);
  features.file_name = lf::data_file_name;
  features.format_number = 57;
  // The list of indices only grows here, so the entries of other patterns are kept; pattern p sits
  // at p - 1.
  if (static_cast<int>(scans.size()) < p) scans.resize(p);
  scans[p - 1] = s.indices;
  lf::plot_type = s.plot_type;
  if (!s.x_legend.empty()) lp::x_legend_text = s.x_legend;
  // A 2theta scan keeps the X legend, or has the 2theta one when there is none (a new store).
  if (trimmed(lp::x_legend_text).empty()) lp::x_legend_text = "2 Theta (deg.)";
  // A Q or omega scan takes the plot out of 2theta; a 2theta scan leaves the X space as it is.
  if (!s.cw) lp::cw_data = lp::tof_data = lp::ed_data = false;
}

}  // namespace

// The scans are all read into memory before the store is touched, so a file with a broken scan
// leaves the plotted patterns as they were and clears lp::ok.
void read_2m5() {
  const std::vector<std::string>& lines = lf::data_unit.lines;
  // First pass: the scans and their largest point count.
  std::vector<std::size_t> starts;
  int largest = 0;
  // The search starts at the unit's next line, not at the top. It collects the FILE lines and the
  // largest point count, which sizes the store.
  for (std::size_t k = lf::data_unit.next; k < lines.size(); ++k) {
    if (lines[k].substr(0, 4) != "FILE") continue;
    starts.push_back(k);
    std::vector<double> values;
    if (k + 2 >= lines.size() || !numbers_of(lines[k + 2], values)) {
      erroneous();
      return;
    }
    largest = std::max(largest, static_cast<int>(values[0]));
  }
  if (starts.empty()) {
    erroneous();
    return;
  }
  std::vector<scan> read(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k)
    if (!read_scan(lines, starts[k], read[k])) return;
  const bool several = starts.size() > 1;
  if (several) {
    // Room for twice the scans and twice the largest point count: 5 scans of at most 40 points get
    // 10 patterns of 80 points.
    lf::fresh_store(2 * static_cast<int>(starts.size()), std::max(2 * largest, 2), true);
    lf::counts_by_2m5 = true;
    lf::scan_2m5_mode = lf::user_legends = lf::other_scan_axis = true;
    lf::room_for_patterns = true;
    scans.clear();
    // Counted up again from 0, so that pattern numbers, legends and the list of indices agree.
    lp::nb_patterns = 0;
    for (const scan& s : read) store_scan(++lp::nb_patterns, s);
    lf::num_file_on_screen = 1;
  } else {
    if (static_cast<int>(read[0].x.size()) > lp::Max_Points) return lf::increase_maxpoints(static_cast<int>(read[0].x.size()));
    lf::full_sigma_store();
    // A single scan goes into the current last pattern, whose number is not raised here, and the
    // other patterns stay.
    store_scan(lp::nb_patterns, read[0]);
    lf::num_file_on_screen = lp::nb_patterns;
  }
  lf::y_legend_text = "Neutrons count (a.u.)";
  get_num_file_on_screen_features();
  lp::ok = true;
}

// Makes the pattern num_file_on_screen the current one: its title, its limits and a copy of its
// points in the temporary arrays. A number outside the stored patterns changes nothing.
void get_num_file_on_screen_features() {
  const int c = lf::num_file_on_screen;
  if (c < 1 || c > lp::nb_patterns) return;
  if (lf::counts_by_2m5) {
    lf::nb_files_on_screen = 1;
    lp::pattern_features(c).color = 255;
    lf::features_color_given = true;
    // With several scans in the store one is shown at a time, so the traces are all switched off
    // before the chosen one is switched on.
    for (int p = 1; p <= lp::nb_patterns; ++p) lp::trace_pattern(p) = 0;
    lp::trace_pattern(c) = 1;
  }
  lp::sigma_read(c) = 1;
  lf::plot_title = lp::data_file_features(c).title;
  const int n = lp::nombre_de_points(c);
  if (n >= 1) lf::THmin = static_cast<float>(lp::X(1, c)), lf::THmax = static_cast<float>(lp::X(n, c));
  // The step is the mean one: 11 points from 10 to 20 give 1. Fewer than two points leave the
  // former step.
  if (n >= 2) lf::THstep = (lf::THmax - lf::THmin) / static_cast<float>(n - 1);
  for (int i = 1; i <= n; ++i) lp::tmp_X(i) = lp::X(i, c), lp::tmp_Y(i) = lp::Y(i, c), lp::tmp_sigY(i) = lp::sigma(i, c);
  lf::saved_nb_points = n;
  lf::saved_tof = lp::tof_data, lf::saved_cw = lp::cw_data;
  lf::saved_title = lf::plot_title;
  lf::saved_format = lp::data_file_features(c).format_number;
  lf::saved_file_name = lp::data_file_features(c).file_name;
}

// Moves by step reflections, either among the scans in the store or, when the file held one scan,
// to the file whose number extension is that much higher or lower. not_found returns 1 when there
// is no such file or it cannot be read.
void plot_another_hkl(int step, int& not_found) {
  if (lf::counts_by_2m5) {
    // At either end the number stays where it is and not_found is still 0.
    lf::num_file_on_screen = std::clamp(lf::num_file_on_screen + step, 1, std::max(lp::nb_patterns, 1));
    get_num_file_on_screen_features();
    lumeo_commands::redraw_plot();
    not_found = 0;
    return;
  }
  // Set first, so that the early returns below all report it.
  not_found = 1;
  const std::string shown = trimmed(lf::data_file_name);
  const auto point = shown.rfind('.');
  if (point == std::string::npos) return;
  const std::string extension = shown.substr(point + 1);
  // Only a number extension has neighbours.
  if (extension.empty() || extension.find_first_not_of("0123456789") != std::string::npos || extension.size() > 6)
    return;
  // At most six digits have passed the test above, so the conversion cannot overflow an int.
  const int number = std::stoi(extension) + step;
  if (number < 0 || number > 999) return;
  // Three digits with leading zeros, so "scan.009" is followed by "scan.010"; this is why the
  // number must lie within 0 and 999.
  const std::string name = shown.substr(0, point + 1) + runtime_format::format_line("(I3.3)", number);
  if (!std::filesystem::exists(name)) return;
  not_found = 0;
  const int kept = lp::nb_patterns;
  // The counts are reset before the reading, so the new file replaces the one shown instead of
  // being added to it.
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::numero_format = 57;
  lf::data_file_name = name;
  lf::lecture_fichier();
  if (!lp::ok) {
    // The file shown is read again.
    lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
    lf::data_file_name = shown;
    lf::lecture_fichier();
    // When even the former file cannot be read, at least the former pattern count is put back.
    if (!lp::ok) lp::nb_patterns = kept;
    not_found = 1;
    return;
  }
  lf::nb_calculated_curves = 0;
  lumeo_commands::redraw_plot();
  if (lumeo_commands::file_infos_hook) lumeo_commands::file_infos_hook();
}

// Offers the legends of the patterns. selected is changed and lp::ok set only when a line was
// chosen and its number could be read; otherwise lp::ok is false.
void select_hkl_dialog_box(int& selected) {
  std::vector<std::string> entries;
  for (int p = 1; p <= lp::nb_patterns; ++p) entries.push_back(trimmed(lp::data_file_features(p).short_name));
  std::array<sk::DialogItem, 3> items;
  sk::set_dialog_item(items[0], sk::ItemList, {.x = 10, .y = 10, .width = 120, .height = 100, .lines = entries});
  sk::set_dialog_item(items[1], sk::ItemOk, {.x = 15, .y = 118});
  sk::set_dialog_item(items[2], sk::ItemCancel, {.x = 80, .y = 118});
  lp::ok = false;
  if (sk::dialog_box(items, "Select reflexion to plot:", {.width = 140, .font = lp::dialog_font}) != sk::ResultOk) return;
  // The state of the list is the chosen line counted from 1, and anything below means no choice.
  const int chosen = items[0].state;
  if (chosen < 1 || chosen > static_cast<int>(entries.size())) return;
  std::vector<std::string> words;
  if (!macros::read_words(entries[chosen - 1], words) || words.empty() || words[0].size() < 2) return;
  std::vector<double> number;
  // The number behind "#" is the pattern number: "#12" gives 12.
  if (!numbers_of(words[0].substr(1), number)) return;
  selected = static_cast<int>(number[0]);
  lp::ok = true;
}

void select_hkl_reflexion() {
  int selected = 0;
  select_hkl_dialog_box(selected);
  if (!lp::ok) return;
  int not_found = 0;
  // The chosen number is turned into a step: from scan 2 on screen to scan 5 is +3.
  plot_another_hkl(selected - lf::num_file_on_screen, not_found);
}

namespace {

// The direction of the stepping, kept between calls, and its Stop window and dialog.
int hklrama_step = 0;
// Zero stands for no window. Both handles are tested with window_exists before they are destroyed,
// because the Stop button may have removed the dialog already.
int hklrama_window = 0;
int hklrama_dialog = 0;

void close_hklrama_window() {
  if (sk::window_exists(hklrama_dialog)) sk::destroy_window(hklrama_dialog);
  if (sk::window_exists(hklrama_window)) sk::destroy_window(hklrama_window);
  hklrama_dialog = hklrama_window = 0;
}

void open_hklrama_window() {
  // A window left from an earlier stepping goes first, or its handle would be lost when
  // overwritten.
  close_hklrama_window();
  hklrama_window = sk::create_window(
      {.title = "HKLrama", .x = 0.02, .y = 0.02, .width = 0.12, .height = 0.06, .style = sk::WindowScrollingText});
  // Static because the dialog is modeless and is still in use after this function has returned.
  static std::array<sk::DialogItem, 1> item;
  sk::set_dialog_item(item[0], sk::ItemPushButton,
                      {.caption = "Stop HKLrama", .x = 5, .y = 5, .width = 70, .height = 14,
                       .callback = [](int, std::span<sk::DialogItem>, int) {
                         proc_stop_hklrama();
                         return 1;  // the dialog is closed already
                       }});
  // Modeless, so the call returns and the stepping goes on while the button is shown.
  hklrama_dialog = sk::dialog_box(
      item, "HKLrama", {.width = 80, .font = lp::dialog_font, .parent = hklrama_window, .modeless = true});
}

}  // namespace

void proc_stop_hklrama() {
  // The dialog goes at once; its window, which holds the button pressed, when the stepping ends.
  if (sk::window_exists(hklrama_dialog)) sk::destroy_window(hklrama_dialog);
  hklrama_dialog = 0;
  // The loop in hklrama tests this flag after a step and then closes the window itself.
  hklrama_stop_request = true;
}

// The action is recognised by its beginning. One that is none of the three keeps the direction of
// the last call, which is 0 at the start and after a stop.
void hklrama(const std::string& action) {
  hklrama_stop_request = false;
  if (action.rfind("stop", 0) == 0) {
    hklrama_step = 0;
    return;
  }
  if (action.rfind("rewind", 0) == 0) hklrama_step = -1;
  if (action.rfind("forward", 0) == 0) hklrama_step = 1;
  int not_found = 0;
  for (bool first = true;; first = false) {
    plot_another_hkl(hklrama_step, not_found);
    // Opened after the first plot and not again, so the following steps keep the same button.
    if (first) open_hklrama_window();
    // Tested before the wait, so a missing neighbour file or a stop request ends the stepping
    // without a further pause.
    if (hklrama_stop_request || not_found != 0) break;
    sk::wait(1.0);
  }
  close_hklrama_window();
}

}  // namespace lmo_2m5
