// lumeo's background points, their interpolation on the pattern and its subtraction.
#include "lmo_subg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "lmo_box0.h"
#include "lmo_box_search.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_math.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit.h"
#include "second_kit_dialogs.h"

namespace lmo_subg {

namespace lp = lumeo_params;
namespace lm = lmo_mous;
namespace pk = lmo_peak;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;

namespace {

// A choice between two radio buttons, as both dialogs of the background ask it.
bool two_choice_box(const char* title, const char* first, const char* second, int& choice) {
  // The first button starts selected, so OK alone gives 1. The choice is written only after OK,
  // which leaves the caller's value untouched on Cancel.
  std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemRadio, {.caption = first, .state = 1, .x = 30, .y = 10, .width = 150});
  sk::set_dialog_item(items[1], sk::ItemRadio,
                      {.flags = sk::ItemNoGroup, .caption = second, .state = 0, .x = 30, .y = 20, .width = 150});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 30, .y = 45});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 80, .y = 45});
  if (sk::dialog_box(items, title, {.width = 200, .height = 65, .font = lp::dialog_font}) != sk::ResultOk) return false;
  choice = items[1].state == 1 ? 2 : 1;
  return true;
}

void enable_point_editing() {
  if (sk::MenuItemRecord* item = menu_module::menu_item(417)) sk::update_menu_item(*item, sk::MenuItemEnabled);
}

// The automatic background search with the thresholds as they stand.
void automatic_background_points() {
  // automatic_background is what later makes the subtraction skip the collection of mouse points.
  pk::background_mode = true, automatic_background = true;
  pk::automatic_search();
  lumeo_commands::redraw_plot();
  enable_point_editing();
  pm::log_line("   . automatic background points selection");
}

// The points picked with the mouse, from the last curve, when the mode has not been ended by its
// right click; the plot shows all the data again.
void end_mouse_picking() {
  // While the mouse mode is open, the picked points are the first points of the last curve. They
  // are copied out here because the interpolation reads background_X and background_Y and then
  // overwrites that curve. If the mode was already ended, the stored points stay as they are and
  // only the flags and the status bar are reset.
  const int t = lp::nb_patterns;
  if (lm::mode_background && t >= 1) {
    std::vector<std::pair<float, float>> points;
    for (int i = 1; i <= std::min(lm::nb_background_points, lp::nombre_de_points(t)); ++i)
      points.emplace_back(lp::X(i, t), lp::Y(i, t));
    // Kept in increasing X, as the mode's right click keeps them.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lm::background_X.clear(), lm::background_Y.clear();
    for (const auto& [x, y] : points) lm::background_X.push_back(x), lm::background_Y.push_back(y);
    lm::nb_background_points = static_cast<int>(points.size());
  }
  lm::background_mode = false;
  lm::mode_background = false;
  lmo_zoom::zoom_on = false;
  menu_module::general_status_bar();
}

}  // namespace

bool background_type_box(int& choice) {
  return two_choice_box("Select your background selection:", "automatic background", "select background points",
                        choice);
}

bool interpolation_type_box(int& itype) {
  return two_choice_box("Select your interpolation type:", "Linear interpolation", "Spline interpolation", itype);
}

void background_points_selection() {
  if (lm::nb_background_points != 0) return;
  int choice = 1;
  if (!background_type_box(choice)) return;
  if (choice == 1) {
    pk::peak_list_on = false;
    // Cleared before the dialog, since its value afterwards decides whether the search runs.
    lp::ok = false;
    lmo_box::dialog_box_background_threshold();
    if (!lp::ok) {
      pk::background_mode = false, automatic_background = false;
      return;
    }
    automatic_background_points();
    return;
  }
  // The other mouse modes and the line fit's click count are reset before picking starts.
  lm::mode_integration = lm::mode_add_peaks = lm::mode_remove_peaks = lm::mode_select_points = false;
  pm::mode_line_fit = false, pm::fit_click_count = 0;
  pk::peak_list_count = 0;
  lm::picking_command(406);
  pk::peak_list_on = false, pk::background_mode = true, automatic_background = false;
  pm::log_line("   . background points selection");
}

void remove_background_contribution() {
  // This path runs the search without the threshold dialog. The count is tested again below
  // because the search can end without points.
  if (lm::nb_background_points == 0) automatic_background_points();
  if (lm::nb_background_points == 0) {
    pm::message(" You have to select background points before !", "Lumeo message:");
    return;
  }
  // Done before the interpolation is asked, so a Cancel there leaves the points sorted and ready
  // for another run.
  if (!automatic_background) end_mouse_picking();
  int itype = 1;
  if (!interpolation_type_box(itype)) return;
  const int p = std::clamp(lmo_box0::current_pattern, 1, std::max(lp::nb_patterns, 1));
  // The background curve replaces the points in the last curve; the difference goes after it.
  if (lp::nb_patterns <= p || lp::nb_patterns + 1 > lp::Max_Patterns) {
    // Two places are needed: a last curve behind the current pattern to overwrite, and a free one
    // after it. With pattern 1 current and two curves, the background goes into curve 2 and the
    // difference into curve 3.
    pm::message(" ! No room for the background and the data - background curves !", "Lumeo message:");
    return;
  }
  // The order matters: the difference reads the background from the last curve. Neither call
  // changes nb_patterns, so both address the same curve.
  interpolate_background_points(itype);
  data_moins_background();
  lumeo_commands::redraw_plot();
  menu_module::modification_menus();
}

// Needs at least one background point, and points in increasing X. The count is limited to the
// shorter of the two arrays.
void interpolate_background_points(int itype) {
  const int p = std::clamp(lmo_box0::current_pattern, 1, std::max(lp::nb_patterns, 1));
  const int t = lp::nb_patterns, n = lp::nombre_de_points(p);
  const int nb = std::min({lm::nb_background_points, static_cast<int>(lm::background_X.size()),
                           static_cast<int>(lm::background_Y.size())});
  // Numbered from 1, as the spline routines take them.
  std::vector<float> bx(nb + 1, 0.0f), by(nb + 1, 0.0f), y2(nb + 1, 0.0f);
  for (int j = 1; j <= nb; ++j) bx[j] = lm::background_X[j - 1], by[j] = lm::background_Y[j - 1];
  if (itype == 2) lumeo_math::derivee_seconde(bx, by, nb, y2);
  for (int i = 1; i <= n; ++i) {
    const float x = lp::X(i, p);
    // The first point's value serves X values at or before it, which keeps the linear background
    // flat there; beyond the last point it stays flat too. The spline is evaluated at every X,
    // also outside the points.
    float y = by[1];
    if (itype == 2 && nb >= 2) {
      lumeo_math::splint(bx, by, nb, y2, x, y);
    } else if (x > bx[nb]) {
      y = by[nb];
    } else if (x > bx[1]) {
      // There is no break, so the last segment starting below x wins. With points (20, 10), (30,
      // 30), (40, 20) and x = 35, the first segment gives 40, then the second replaces it with 30
      // - 10 * 5 / 10 = 25.
      for (int j = 1; j < nb; ++j)
        if (bx[j] < x) y = by[j] + (by[j + 1] - by[j]) * (x - bx[j]) / (bx[j + 1] - bx[j]);
    }
    lp::X(i, t) = x, lp::Y(i, t) = y;
  }
  const bool spline = itype == 2;
  pm::log_line(spline ? "   . background points determination by Spline interpolation"
                      : "   . background points determination by linear interpolation");
  const std::string legend = spline ? "background (spline interpol.)" : "background (linear interpol.)";
  // The curve may have held only a few picked points; it now has as many as the pattern.
  lp::nombre_de_points(t) = n;
  lp::trace_pattern(t) = 1;
  lp::data_file_features(t) = {.format_number = 1, .file_name = legend, .short_name = legend, .title = legend};
  lp::pattern_features(t) = {.color = 32768, .marker = 5, .size = 0.0f, .style = 1};
  // Only the count is cleared, not the arrays. At zero, the selection command can start again and
  // the next subtraction searches afresh.
  lm::nb_background_points = 0;
}

// Subtracts by index, so the last curve must already hold the background on the X values of the
// current pattern.
void data_moins_background() {
  const int p = std::clamp(lmo_box0::current_pattern, 1, std::max(lp::nb_patterns, 1));
  const int t = lp::nb_patterns, u = t + 1, n = lp::nombre_de_points(p);
  // nb_patterns is not raised: the difference lies one past the counted curves, and extra_pattern
  // marks it as present.
  lp::extra_pattern = 1;
  // The bound on the second index keeps the new deviations inside the sigma store; without room or
  // without read deviations, only the curve is made.
  const bool sigmas = lp::sigma_arrays && lp::sigma_read(p) != 0 && u <= lp::sigma.ubound(2);
  for (int i = 1; i <= n; ++i) {
    lp::X(i, u) = lp::X(i, p);
    lp::Y(i, u) = lp::Y(i, p) - lp::Y(i, t);
    if (!sigmas) continue;
    // The background counts as counts of its own; a negative background adds no variance.
    const float s = lp::sigma(i, p);
    // Variances add: a deviation of 3 over a background of 120 gives sqrt(9 + 120), about 11.4,
    // while a deviation of 2 over a background of -10 stays 2.
    lp::sigma(i, u) = std::sqrt(s * s + std::max(static_cast<float>(lp::Y(i, t)), 0.0f));
  }
  if (sigmas) lp::sigma_read(u) = 1;
  const std::string legend = "data - background";
  lp::nombre_de_points(u) = n;
  lp::trace_pattern(u) = 1;
  lp::data_file_features(u) = {.format_number = 1, .file_name = legend, .short_name = legend, .title = legend};
  lp::pattern_features(u) = {.color = 8388608, .marker = 5, .size = 0.0f, .style = 1};
  pm::log_line("   . data - background calculation");
}

void install() {
  lumeo_commands::installed_commands[621] = [] {
    pm::log_line("> Background points selection:");
    background_points_selection();
  };
  lumeo_commands::installed_commands[622] = [] {
    pm::log_line("> Remove background contribution:");
    remove_background_contribution();
  };
}

}  // namespace lmo_subg
