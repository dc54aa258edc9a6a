// The crystallinity rate of a polymer pattern from background points picked under it.
#include "lmo_calc.h"

#include "lmo_mous.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_calc {

namespace lp = lumeo_params;
namespace sk = second_kit;

// Compares the summed background under the points with their summed intensity. The background
// abscissae must be in increasing order, since the range test relies on the first and last of
// them; rate is left alone when false is returned.
bool crystallinity_of(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& bx,
                      const std::vector<float>& by, float& rate) {
  const std::size_t nb = std::min(bx.size(), by.size());
  if (nb < 2) return false;
  double background = 0.0, total = 0.0;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i] < bx[0] || x[i] > bx[nb - 1]) continue;
    for (std::size_t k = 0; k + 1 < nb; ++k) {
      if (!(bx[k] <= x[i] && x[i] <= bx[k + 1])) continue;
      const double width = bx[k + 1] - bx[k];
      // Interpolates along the segment: 10 at X 20 and 14 at X 24 give 11 at X 21. Two picks at
      // the same X have no width to divide by, so the left one is used.
      background += width > 0.0 ? by[k] + (by[k + 1] - by[k]) * (x[i] - bx[k]) / width : by[k];
      total += y[i];
      // Stops at the first segment found, so a point lying exactly on a shared pick is counted
      // once.
      break;
    }
  }
  if (total == 0.0) return false;
  // A background of 300 under a total of 1000 gives a rate of 0.70, a fraction and not a
  // percentage.
  rate = static_cast<float>(1.0 - background / total);
  return true;
}

void crystallinity_procedure() {
  if (lp::write_log_file) menu_module::write_log_file("> Determination of the crystallinity rate of a polymer");
  if (lp::nb_patterns == 0) {
    macros::show_message("! No data on screen!", "Lumeo message: ");
    return;
  }
  // Point selection is switched off and both counts return to zero before background picking
  // begins, so the new picks start from none.
  lmo_mous::mode_select_points = false;
  lmo_mous::mode_crystallinity = true;
  lmo_mous::nb_selected_points = 0;
  lmo_mous::mode_background = true;
  lmo_mous::nb_background_points = 0;
  menu_module::new_status();
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(menu_module::status_bar_items);
  lmo_plot::dessin();
  if (lp::write_log_file) menu_module::write_log_file("   . background points selection");
}

void crystallinity_rate() {
  // The picking mode ends here whether or not a rate can be computed.
  lmo_mous::mode_crystallinity = false;
  std::vector<float> x, y;
  for (int i = 1; i <= lp::nombre_de_points(1); ++i) x.push_back(lp::X(i, 1)), y.push_back(lp::Y(i, 1));
  float rate = 0.0f;
  const bool computed = lp::nb_patterns >= 2 &&
                        crystallinity_of(x, y, lmo_mous::background_X, lmo_mous::background_Y, rate);
  const std::string text =
      computed ? " > Estimated crystallinity rate of polymer: " + runtime_format::format_line("(F6.2)", rate)
               : " > No crystallinity rate: pick at least two background points around some intensity";
  macros::show_message(macros::trimmed(text), "Lumeo message:", !computed);
  if (sk::window_exists(lmo_mous::background_points_window)) {
    sk::write_scroll_line(lmo_mous::background_points_window, "");
    sk::write_scroll_line(lmo_mous::background_points_window, text);
  }
  lmo_plot::dessin();
}

}  // namespace lmo_calc
