// The integration and peak-editing modes of lumeo's plot window: two clicks give the limits of an
// integration; clicks add peaks or points to a list, or mark those to remove, and the right
// click stores the edited list in increasing X.
#include "lmo_mous.h"

#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numeric>

namespace lmo_mous {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lg = lmo_grad;
namespace lz = lmo_zoom;
namespace sk = second_kit;

namespace {

// Colours are packed with red in the low byte and green in the next, so 0x8000 is half-strength
// green.
constexpr int red = 0xFF, green = 0x8000;
// Written over the X of a removed point. The loops test for X <= -1.9e20, a little above this
// value, so float rounding cannot hide the mark.
constexpr float removed = -2.0e20f;

// The data point of a click, when it lies inside the axes.
bool clicked_point(int window, sk::Point point, float& x, float& y) {
  // The click goes from pixels to a portion of the window, then to axis values. x and y are
  // written even when the result is false, so callers must test it first. Points exactly on an
  // axis limit count as inside.
  double cx = 0.0, cy = 0.0;
  sk::point_to_portion(window, point, cx, cy);
  get_position_curseur("X", static_cast<float>(cx), x);
  get_position_curseur("Y", static_cast<float>(cy), y);
  return x >= lg::x_axis_min && x <= lg::x_axis_max && y >= lg::y_axis_min && y <= lg::y_axis_max;
}

void cursor_read_out(int window, sk::Point point) {
  double cx = 0.0, cy = 0.0;
  sk::point_to_portion(window, point, cx, cy);
  affichage_coordonnees(static_cast<float>(cx), static_cast<float>(cy));
}

// The slot after the loaded patterns, when there is room for it.
int extra_slot() {
  // With 3 patterns loaded the slot is 4, provided Max_Patterns allows it. Callers take 0 as
  // "nothing can be drawn". The slot is not counted in nb_patterns; extra_pattern is set to 1
  // while it is in use.
  const int n = lp::nb_patterns + 1;
  return lf::room_for_patterns && n <= lp::Max_Patterns ? n : 0;
}

// The curves up to `last` drawn again into the plot's recording.
void patterns_redraw(int window, int last) {
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = last, lmo_plot::ipat_step = 1;
  const int target = sk::start_autopaint(window);
  lmo_plot::plot_patterns(target);
  sk::end_autopaint(target);
}

// The pattern chosen, else the first one shown.
int current_pattern() {
  // The inner max keeps the upper bound of clamp from falling below 1 when nothing is loaded, so
  // the result is then 1, not 0.
  if (lp::selected_pattern >= 1 && lp::selected_pattern <= lp::nb_patterns) return lp::selected_pattern;
  return std::clamp(lf::num_file_on_screen, 1, std::max(lp::nb_patterns, 1));
}

// The first point of pattern k beyond x; 0 when there is none.
int first_point_beyond(int k, float x) {
  // The comparison is strict, so a point exactly at x is not beyond it. X is narrowed to float to
  // compare at the precision of the click. The scan goes by index, so "first" means leftmost only
  // for data in increasing X.
  for (int i = 1; i <= lp::nombre_de_points(k); ++i)
    if (static_cast<float>(lp::X(i, k)) > x) return i;
  return 0;
}

// The list that the add and remove modes edit.
enum class edited_list { none, background, selected, peaks };
edited_list list_edited() {
  // Line fitting takes precedence: background_list_edit matters only when line_fit_mode is off.
  if (line_fit_mode) return auto_peak_list ? edited_list::peaks : edited_list::selected;
  return background_list_edit ? edited_list::background : edited_list::none;
}

// The edited list written into its window.
void write_list_window(edited_list list, int count) {
  if (list == edited_list::background) lmo_info::write_background_window(count);
  if (list == edited_list::selected) lmo_info::write_selected_points_window(count);
  if (list == edited_list::peaks) lmo_info::write_peaks_window(count);
}

// Pattern t becomes the points given, sorted by increasing X, and the edited list with them.
void store_list(edited_list list, int t, std::vector<float> xs, std::vector<float> ys, std::vector<float> backgrounds) {
  // Indices are sorted instead of values so that X and Y move together: xs of 30, 10, 20 give the
  // order 1, 2, 0. The stable sort leaves points of equal X in their former order.
  std::vector<std::size_t> order(xs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
  std::vector<float> sx, sy;
  for (std::size_t k : order) sx.push_back(xs[k]), sy.push_back(ys[k]);
  const int count = static_cast<int>(sx.size());
  // Pattern points count from 1 and the vectors from 0, hence i - 1. With edited_list::none only
  // pattern t is changed and no list or window is touched.
  for (int i = 1; i <= count; ++i) lp::X(i, t) = sx[i - 1], lp::Y(i, t) = sy[i - 1];
  lp::nombre_de_points(t) = count;
  if (list == edited_list::background) background_X = sx, background_Y = sy;
  if (list == edited_list::selected) select_point_X = sx, select_point_Y = sy;
  // The background of a peak stays with its place in the list, as the search gave it.
  if (list == edited_list::peaks) position_pic = sx, intensite_pic = sy, background_pic = backgrounds;
  write_list_window(list, count);
}

// The background of each peak of the list: kept for the old ones, the mean of them for the new.
std::vector<float> peak_backgrounds(int old, int count) {
  // The smaller of the two sizes is taken because background_pic may hold fewer values than the
  // list has points. Old backgrounds 10 and 20 with a count of 3 give 10, 20, 15; with no old
  // background, the new peaks get 0.
  std::vector<float> b(background_pic.begin(), background_pic.begin() + std::min<std::size_t>(old, background_pic.size()));
  const float mean = b.empty() ? 0.0f : std::accumulate(b.begin(), b.end(), 0.0f) / static_cast<float>(b.size());
  b.resize(count, mean);
  return b;
}

// ---------------------------------------------------------------- integration

void integration_click(int window, sk::Point point) {
  float x = 0.0f, y = 0.0f;
  if (!clicked_point(window, point, x, y)) return;
  // c is 1 for the first limit and 2 for the second. The click is counted even when no slot is
  // free, so the pair still completes and the count returns to 0.
  const int c = ++nb_selected_points;
  const int n = extra_slot();
  if (n > 0) {
    lp::extra_pattern = 1;
    const int k = current_pattern();
    // The first limit is the last point at or below the click, the second the first beyond it;
    // a click outside the data takes the pattern's end.
    int i = first_point_beyond(k, x);
    // For points at X = 10, 20, 30, a first click at 25 finds point 3 and steps back to 2; at 35
    // nothing is beyond, so 3 + 1 steps back to 3; at 5 the max holds it at 1. A second click at
    // 15 gives point 2, and at 35 point 3.
    if (i == 0) i = lp::nombre_de_points(k) + (c == 1 ? 1 : 0);
    if (c == 1) i = std::max(i - 1, 1);
    (c == 1 ? integration_first : integration_second) = i;
    // The limit snaps to the X of the data point found, while its height stays where the user
    // clicked.
    lp::X(c, n) = lp::X(i, k), lp::Y(c, n) = y;
    // The first click of a new pair sets the length back to 1, which drops the limits of the
    // previous pair from the curve.
    lp::nombre_de_points(n) = c;
    lp::data_file_features(n).title = "integration_limits";
    lp::style_record& style = lp::pattern_features(n);
    if (!lmo_plot::user_markers) style.marker = 5, style.size = 2.5f;
    if (!lmo_plot::user_colors) style.color = red;
    style.style = lmo_plot::continuous;
    lp::trace_pattern(lp::nb_patterns + 1) = 1;
    patterns_redraw(window, lp::nb_patterns + lp::extra_pattern);
  }
  if (c < 2) return;
  // The hook receives point indices, not X values, in the order of the clicks, and is called only
  // when the limits could be stored.
  if (n > 0 && integration_hook) integration_hook(integration_first, integration_second);
  // The mode stays on: the next left click starts another pair, until a right click ends the
  // integration.
  nb_selected_points = 0;
}

void integration_end() {
  // The plotted range goes back to the full range of the data, so a zoom made before or during the
  // integration is lost.
  lz::plot_x_min = lz::data_x_min, lz::plot_x_max = lz::data_x_max;
  lz::plot_y_min = lz::data_y_min, lz::plot_y_max = lz::data_y_max;
  lz::zoom_on = false;
  mode_select_points = mode_integration = false;
  // The limits curve is dropped before the redraw at the end. The results file closed below is the
  // one integration_command opened, so it stays open across several pairs of clicks.
  lp::extra_pattern = 0;
  if (integration_results.is_open()) integration_results.close();
  if (sk::window_exists(integration_window)) sk::destroy_window(integration_window);
  menu_module::general_status_bar();
  lmo_plot::dessin();
}

// ---------------------------------------------------------------- add peaks

int add_target() { return lf::fit_file_loaded ? 5 : edit_pattern_2 ? 2 : lp::nb_patterns; }

// New points gather in the extra slot only. The target pattern is left alone until add_end merges
// them on the right click.
void add_click(int window, sk::Point point) {
  float x = 0.0f, y = 0.0f;
  if (!clicked_point(window, point, x, y)) return;
  const int t = add_target(), n = extra_slot();
  if (n > 0) {
    // Tested before the increment, so that m never exceeds Max_Points as an index into the slot.
    if (nb_edited_peaks >= lp::Max_Points) {
      macros::show_message("! No more points can be picked (Max_Points = " + std::to_string(lp::Max_Points) +
                               " in lumeo.set) !",
                           "Lumeo message:");
      return;
    }
    lp::extra_pattern = 1;
    const int m = ++nb_edited_peaks;
    lp::X(m, n) = x, lp::Y(m, n) = y;
    lp::data_file_features(n).title = "_";
    lp::trace_pattern(n) = 1;
    lp::style_record& style = lp::pattern_features(n);
    style.style = lp::pattern_features(t).style;
    if (line_fit_mode || background_list_edit) {
      // The last loaded pattern gets back the style kept for it in the setting-file record,
      // undoing changes such as those remove_click makes to it.
      lp::pattern_features(lp::nb_patterns) = lp::pattern_features_in_setting_file(lp::nb_patterns);
      style.style = line_fit_mode ? lmo_plot::histogram : lmo_plot::non_continuous;
    }
    // While a fit file is loaded, the target's marker, size and pen width come from the separate
    // PMF styles.
    const lp::style_record& from = lf::fit_file_loaded ? lp::PMF_pattern_features(t) : lp::pattern_features(t);
    style.color = red, style.marker = from.marker, style.size = from.size, style.pen_width = from.pen_width;
    lp::nombre_de_points(n) = m;
    patterns_redraw(window, n);
    if (sk::window_exists(background_points_window))
      sk::write_scroll_line(background_points_window,
                            runtime_format::format_line("(1X,I6,2(2X,F12.5))", m, x, y));
  }
  // A running count; add_end replaces it with the length of the target once the points are merged.
  ++nb_peaks;
}

void add_end() {
  const int t = add_target(), n = lp::nb_patterns + 1;
  // Read before store_list changes the target's length, since both the copy and the peak
  // backgrounds depend on it.
  const int old = lp::nombre_de_points(t);
  // The merge is all or nothing: 3 old points and 2 new ones need Max_Points of at least 5,
  // otherwise the target keeps its old list.
  if (nb_edited_peaks > 0 && n <= lp::Max_Patterns && lp::nombre_de_points(n) + old <= lp::Max_Points) {
    std::vector<float> xs, ys;
    // Old points go in first and new ones after them, the order peak_backgrounds relies on when it
    // keeps the first `old` values and fills the rest with the mean.
    for (int i = 1; i <= old; ++i) xs.push_back(lp::X(i, t)), ys.push_back(lp::Y(i, t));
    for (int k = 1; k <= lp::nombre_de_points(n); ++k) xs.push_back(lp::X(k, n)), ys.push_back(lp::Y(k, n));
    const edited_list list = list_edited();
    const std::vector<float> backgrounds =
        list == edited_list::peaks ? peak_backgrounds(old, static_cast<int>(xs.size())) : std::vector<float>{};
    store_list(list, t, xs, ys, backgrounds);
    nb_peaks = lp::nombre_de_points(t);
  }
  menu_module::general_status_bar();
  mode_add_peaks = false;
  nb_selected_points = lp::nb_patterns >= 1 ? lp::nombre_de_points(lp::nb_patterns) : 0;
  lp::extra_pattern = 0;
  lmo_plot::dessin();
}

// ---------------------------------------------------------------- remove peaks

int remove_target() { return lf::jana_loaded || lf::prf_loaded || lf::fit_file_loaded ? 5 : 2; }

// The points marked for removal: their index in the target and their X there.
std::vector<std::pair<int, float>> marked_points;

// Only the horizontal distance counts, so the user may click at any height, and one click marks
// each point whose X lies within the tolerance.
void remove_click(int window, sk::Point point) {
  double cx = 0.0, cy = 0.0;
  sk::point_to_portion(window, point, cx, cy);
  const int t = remove_target(), n = extra_slot();
  if (n == 0 || t > lp::Max_Patterns) return;
  bool marked = false;
  for (int i = 1; i <= lp::nombre_de_points(t); ++i) {
    // Points already marked are skipped, so a second click at the same place does not record them
    // twice.
    if (lp::X(i, t) <= -1.9e20f) continue;
    float px = 0.0f;
    get_coord_pixel("X", lp::X(i, t), px);
    // Both positions are compared on the window's scale, not in data units, so the reach of a
    // click does not depend on the zoom through the X values. The negated test also skips a
    // distance that is NaN.
    if (!(std::fabs(static_cast<float>(cx) - px) < pick_tol_x()) || nb_edited_peaks >= lp::Max_Points) continue;
    lp::extra_pattern = 1;
    const int m = ++nb_edited_peaks;
    lp::X(m, n) = lp::X(i, t), lp::Y(m, n) = lp::Y(i, t);
    lp::style_record& style = lp::pattern_features(n);
    style.color = lumeo_settings::background_plot_color;  // the marked points vanish from the screen
    lp::data_file_features(n).title = "_";
    lp::trace_pattern(n) = 1;
    lp::style_record& shown = lp::pattern_features(lp::nb_patterns);
    const edited_list list = list_edited();
    if (list == edited_list::background) {
      // The braces replace the whole style record, in the order colour, marker, size, style, pen
      // width; the pen width is passed back in to keep it.
      shown = {green, 5, 3.0f, lmo_plot::continuous, shown.pen_width};
      style.style = lmo_plot::non_continuous;
    } else if (list != edited_list::none) {
        shown.color = green, shown.size = 0.0f, shown.style = lmo_plot::histogram;
      style.style = lmo_plot::histogram;
    } else {
      style.style = lp::pattern_features(t).style;
    }
    const lp::style_record& from = lf::fit_file_loaded ? lp::PMF_pattern_features(t) : lp::pattern_features(t);
    style.marker = from.marker, style.size = from.size, style.pen_width = from.pen_width;
    lp::nombre_de_points(n) = m;
    // The X must be saved before the next line overwrites it: remove_end puts it back from here
    // when no point would be left.
    marked_points.emplace_back(i, lp::X(i, t));
    lp::X(i, t) = removed;
    marked = true;
  }
  // One redraw serves all the points marked by this click.
  if (marked) patterns_redraw(window, lp::nb_patterns + lp::extra_pattern);
}

void remove_end() {
  menu_module::general_status_bar();
  const int t = remove_target();
  std::vector<float> xs, ys, backgrounds;
  if (t <= lp::Max_Patterns)
    for (int i = 1; i <= lp::nombre_de_points(t); ++i) {
      if (lp::X(i, t) <= -1.9e20f) continue;
      xs.push_back(lp::X(i, t));
      // For a fitted file the intensity comes from the profile parameters, because the Y of the
      // target is set to 0 further down for drawing and no longer holds it.
      ys.push_back(lf::fit_file_loaded && i <= static_cast<int>(lf::Profile_parameter.size())
                       ? lf::Profile_parameter[i - 1].intensity
                       : lp::Y(i, t));
      // Taken by the point's old index, so values stay with the points kept: backgrounds 10, 20,
      // 30 with point 2 removed become 10, 30.
      if (i <= static_cast<int>(background_pic.size())) backgrounds.push_back(background_pic[i - 1]);
    }
  // From here the counter holds the number of points kept, no longer the number marked.
  nb_edited_peaks = static_cast<int>(xs.size());
  const edited_list list = list_edited();
  if (!xs.empty()) {
    lp::trace_pattern(t) = 1;
    lp::style_record& style = lp::pattern_features(t);
    if (list == edited_list::background) {
      const lp::style_record& shown = lp::pattern_features(lp::nb_patterns);
      style = {shown.color, 5, shown.size, shown.style, style.pen_width};
    } else if (line_fit_mode) {
      style = {red, 1, 0.0f, lmo_plot::histogram, style.pen_width};
    }
    store_list(list, t, xs, ys, backgrounds);
    // The fitted peaks are drawn as positions on the axis.
    if (lf::fit_file_loaded)
      for (int i = 1; i <= lp::nombre_de_points(t); ++i) lp::Y(i, t) = 0.0f;
    nb_peaks = lp::nombre_de_points(t);
  } else {
    // Nothing kept: the list stays as it was, its points given back their places.
    for (const auto& [i, x] : marked_points) lp::X(i, t) = x;
    lp::nb_patterns = std::max(lp::nb_patterns - 1, 0);
  }
  // The saved indices refer to the list as it was before the removal, so they must not outlive it.
  marked_points.clear();
  mode_remove_peaks = false;
  lp::extra_pattern = 0;
  menu_module::general_status_bar();
  nb_selected_points = nb_edited_peaks;
  lmo_plot::dessin();
}

// The shared event handling of the three modes: `click` serves each left click, `end` the right
// click that closes the mode, and moving the mouse only updates the coordinates.
int mode_proc(int event, sk::Point point, int window, void (*click)(int, sk::Point), void (*end)()) {
  if (event == sk::MouseLeftClick) click(window, point);
  if (event == sk::MouseRightClick) end();
  if (event == sk::MouseMove) cursor_read_out(window, point);
  return 0;
}

}  // namespace

int integration_proc(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  return mode_proc(event, point, window, integration_click, integration_end);
}

int add_peaks_proc(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  return mode_proc(event, point, window, add_click, add_end);
}

int remove_peaks_proc(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  return mode_proc(event, point, window, remove_click, remove_end);
}

void integration_command() {
  if (lp::write_log_file) menu_module::write_log_file("> Integration calculation");
  // Checked before any state changes, so a refused command leaves the mode off and the results
  // file as it was.
  if (lp::nb_patterns == 0) {
    macros::show_message("! No data on screen!", "Lumeo message: ");
    return;
  }
  mode_integration = true, nb_selected_points = 0;
  integration_first = integration_second = 0;
  // The results beside the data: the file's short name up to its last "." and "_INT"; a 2M5 scan
  // of a name without one takes its file's name; any other "lmo_integration.int".
  const lp::pattern_record& record = lp::data_file_features(current_pattern());
  std::string name = "lmo_integration.int", file, directory;
  macros::get_name_directory(macros::trimmed(record.file_name), file, directory);
  const std::string short_name = macros::trimmed(record.short_name);
  // Only the last dot counts: "scan.01.xy" gives "scan.01_INT".
  if (const std::size_t point = short_name.rfind('.'); point != std::string::npos)
    name = short_name.substr(0, point) + "_INT";
  else if (record.format_number == 57 && !macros::trimmed(directory).empty() && !file.empty())
    name = file + "_INT";
  if (!macros::trimmed(directory).empty()) name = lp::join_path(directory, name);
  // Opening a stream that is still open fails, so a file left from an earlier integration is
  // closed first.
  if (integration_results.is_open()) integration_results.close();
  // Cleared so that an older error is not taken for the reason this open failed.
  errno = 0;
  integration_results.open(name);
  const std::string header =
      "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part";
  if (integration_results) {
    integration_results << header << "\n";
    if (lp::write_log_file) menu_module::write_log_file(header);
  } else {
    // A file that cannot be written is reported, but the integration mode goes on without it.
    macros::report_unwritten_file(name, macros::write_failure_reason(name));
  }
  menu_module::new_status();
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(menu_module::status_bar_items);
  lmo_plot::dessin();
}

void edit_peaks_command(int command) {
  // 417 adds; any other command number removes.
  const bool add = command == 417;
  if (lp::write_log_file)
    menu_module::write_log_file(add ? "> Add reflexions to the automatic peaks list:"
                                    : "> Remove reflexions from the automatic peaks list:");
  // Exactly one mode is on while new_status and dessin run; both are off again on return.
  mode_add_peaks = add, mode_remove_peaks = !add;
  menu_module::new_status();
  sk::StatusBarRecord& bar = menu_module::status_bar_items;
  sk::set_status_item(bar.fields[0],
                      add ? "Mouse: Left: select position & intensity  / Right: Valid & exit"
                          : "Mouse: Left: select peak to remove / Right: Valid & exit",
                      sk::StatusFieldText, 0.5);
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(bar);
  // Numbering in the extra slot restarts at 1, and marks from an earlier edit are forgotten before
  // the plot is drawn.
  nb_edited_peaks = 0;
  marked_points.clear();
  lmo_plot::dessin();
  mode_add_peaks = mode_remove_peaks = false;
}

}  // namespace lmo_mous
