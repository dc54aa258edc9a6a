// The zoom mode of lumeo's plot window and its coordinate read-outs.
#include "lmo_mous.h"

#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>

namespace lmo_mous {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace lz = lmo_zoom;
namespace sk = second_kit;
namespace rf = runtime_format;

namespace {

// The read-out fields of the status bar: 5 and 6 of the six-field bar, 2 and 3 of a three-field one.
void write_read_out(const std::string& x_text, const std::string& y_text) {
  sk::StatusBarRecord& bar = menu_module::status_bar_items;
  const int first = bar.count == 6 ? 4 : bar.count == 3 ? 1 : -1;
  if (first < 0) return;
  sk::set_status_item(bar.fields[first], x_text);
  sk::set_status_item(bar.fields[first + 1], y_text);
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(bar);
}

std::string y_read_out(float y) {
  std::string text = "Y = " + rf::format_line("(G12.5)", y);
  if (lp::y_log) text += " / I = " + rf::format_line("(G12.5)", std::exp(y));
  if (lp::y_sqrt) text += " / I = " + rf::format_line("(G12.5)", y * y);
  return text;
}

// Resets the plot to its full view, with automatic graduations.
void unzoom() {
  lz::zoom_on = false;
  lz::auto_x_graduations = lz::auto_y_graduations = true;
  lz::first_x_graduation_auto = lz::last_x_graduation_auto = true;
  lz::first_y_graduation_auto = lz::last_y_graduation_auto = true;
}

void box_zoom(int window, const sk::Rect& rect) {
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  sk::point_to_portion(window, {rect.left, rect.top}, left, top);
  sk::point_to_portion(window, {rect.right, rect.bottom}, right, bottom);
  lz::plot_x_min = static_cast<float>((left - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min);
  lz::plot_x_max = static_cast<float>((right - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min);
  lz::plot_y_min = static_cast<float>((lg::frame_bottom - bottom) / lg::y_scale_factor + lg::y_axis_min);
  lz::plot_y_max = static_cast<float>((lg::frame_bottom - top) / lg::y_scale_factor + lg::y_axis_min);
  if (lmo_plot::single_crystal_prf && lmo_plot::plot_f2calc_f2obs) {
    lz::plot_y_min = lz::plot_x_min = std::min(lz::plot_x_min, lz::plot_y_min);
    lz::plot_y_max = lz::plot_x_max = std::max(lz::plot_y_max, lz::plot_x_max);
  }
  macros::test_min_max(lz::plot_x_min, lz::plot_x_max, lz::plot_y_min, lz::plot_y_max, lz::data_x_min,
                       lz::data_x_max, lz::data_y_min, lz::data_y_max);
  unzoom();
  lz::zoom_on = true;
  lz::zoom_x_min = lz::plot_x_min, lz::zoom_x_max = lz::plot_x_max;
  lz::zoom_y_min = lz::plot_y_min, lz::zoom_y_max = lz::plot_y_max;
}

}  // namespace

void get_coord_pixel(const std::string& axis, float value, float& position) {
  if (axis == "X") position = (value - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left;
  if (axis == "Y")
    position = std::clamp(lg::frame_bottom - (value - lg::y_axis_min) * lg::y_scale_factor, lg::frame_top,
                          lg::frame_bottom);
}

void get_position_curseur(const std::string& axis, float position, float& value) {
  if (axis.empty()) return;
  if (axis[0] == 'X') value = (position - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min;
  if (axis[0] == 'Y') value = (lg::frame_bottom - position) / lg::y_scale_factor + lg::y_axis_min;
}

void affichage_coordonnees(float x_position, float y_position) {
  float x = 0.0f, y = 0.0f;
  get_position_curseur("X", x_position, x);
  get_position_curseur("Y", y_position, y);
  if (x <= lg::x_axis_min || x >= lg::x_axis_max || y <= lg::y_axis_min || y >= lg::y_axis_max) {
    write_read_out("X = ", "Y = ");
    return;
  }
  std::string x_text = "X = " + rf::format_line("(F12.5)", x);
  if (lp::X_space == 1 && lp::cw_data && lp::nb_patterns >= 1) {
    const float wavelength = lp::longueur_d_onde(1);
    bool same = wavelength > 0.0f;
    for (int j = 2; j <= lp::nb_patterns; ++j) same = same && lp::longueur_d_onde(j) == wavelength;
    if (same) {
      const float d = x <= 0.1f ? 99.0f : static_cast<float>(wavelength / (2.0 * std::sin(x * M_PI / 360.0)));
      x_text = "2Th = " + rf::format_line("(F12.5)", x) + " (\xB0)  [d=" + rf::format_line("(F10.5)", d) +
               " A (wl = " + rf::format_line("(F10.5)", wavelength) + " A)]";
    }
  }
  write_read_out(x_text, y_read_out(y));
}

int mouse_zoom(int event, sk::Point point, sk::Point, int window, sk::Rect rect, int) {
  double cx = 0.0, cy = 0.0;
  switch (event) {
    case sk::MouseLeftClick:
      zoom_pick_shown = true;
      break;
    case sk::MouseRightClick:
      zoom_pick_shown = false;
      unzoom();
      menu_module::general_status_bar();
      lmo_plot::dessin();
      break;
    case sk::MouseMove:
      sk::point_to_portion(window, point, cx, cy);
      affichage_coordonnees(static_cast<float>(cx), static_cast<float>(cy));
      break;
    case sk::MouseLeftBox:
      box_zoom(window, rect);
      lmo_plot::dessin();
      break;
    default:
      break;
  }
  return 0;
}

int drag_proc(int event, sk::Point, sk::Point, int window, sk::Rect, int) {
  if (event == sk::MouseTextMark) sk::copy_to_clipboard(window);
  return 0;
}

}  // namespace lmo_mous
