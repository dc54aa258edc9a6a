// The zoom mode of lumeo's plot window and its coordinate read-outs.
#include "lmo_mous.h"

#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_prf_cif.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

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
  // Indices into bar.fields count from 0, so the six-field bar takes entries 4 and 5 and the
  // three-field one entries 1 and 2. A bar of another size is left untouched.
  const int first = bar.count == 6 ? 4 : bar.count == 3 ? 1 : -1;
  if (first < 0) return;
  sk::set_status_item(bar.fields[first], x_text);
  sk::set_status_item(bar.fields[first + 1], y_text);
  // The texts are stored in the shared record even while the main window does not exist; just the
  // display is skipped.
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(bar);
}

// The Y read-out: the plotted value and, on a logarithmic or square-root scale, the intensity;
// the numbers left-adjusted when asked.
std::string left_adjusted(const std::string& text) {
  // For a blank text find_first_not_of gives npos, and substr would throw on it. The min turns it
  // into the text's length, which yields an empty string.
  return macros::trimmed(text.substr(std::min(text.find_first_not_of(' '), text.size())));
}

std::string y_read_out(float y, bool left = false) {
  const auto number = [&](float v) {
    const std::string text = rf::format_line("(G12.5)", v);
    return left ? left_adjusted(text) : text;
  };
  std::string text = "Y = " + number(y);
  // The intensity is recovered by inverting the scale: a plotted 2 on the natural-log scale reads
  // I = 7.389, a plotted 12 on the square-root scale reads I = 144.
  if (lp::y_log) text += " / I = " + number(std::exp(y));
  if (lp::y_sqrt) text += " / I = " + number(y * y);
  return text;
}

// Whether the data point (x, y) lies strictly inside the axes.
bool inside_axes(float x, float y) {
  return !(x <= lg::x_axis_min || x >= lg::x_axis_max || y <= lg::y_axis_min || y >= lg::y_axis_max);
}

// The data point of window fractions; outside the axes the read-out is emptied and false returned.
bool read_out_point(float x_position, float y_position, float& x, float& y) {
  // x and y are set before the test, so the caller gets them even when false is returned.
  get_position_curseur("X", x_position, x);
  get_position_curseur("Y", y_position, y);
  if (inside_axes(x, y)) return true;
  write_read_out("X = ", "Y = ");
  return false;
}

// A changed profile file is read again and redrawn: a refinement that rewrites it is followed.
void follow_profile_file() {
  namespace lf = lmo_file;
  // With the error_code form a file that is missing or being replaced does not throw: the call
  // returns early and the stored time stays as it was.
  std::error_code error;
  const std::string file = lp::data_file_features(1).file_name;
  const auto time = std::filesystem::last_write_time(file, error);
  if (error || time == lf::prf_file_time) return;
  // Stored before the reading, so that a file that fails to read is not read again at every mouse
  // move.
  lf::prf_file_time = time;
  // The reader stores nothing when it fails (a file caught half-written): the plot shown stays,
  // and follows the file again at its next change.
  const int shown = lp::nb_patterns, on_screen = lf::nb_files_on_screen;
  const bool single_crystal = lf::sc_plot, pair_distribution = lf::gr_profile;
  // The counts start from zero for the reader, as for a first file; the failure branch puts the
  // saved ones back.
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::data_file_name = file;
  lf::numero_format = lp::current_format;
  lf::lecture_rietveld_file();
  if (!lp::ok) {
    lp::nb_patterns = shown, lf::nb_files_on_screen = on_screen;
    // prf_loaded can go back to plain true because mouse_zoom calls this function under that very
    // condition.
    lf::prf_loaded = true, lf::sc_plot = single_crystal, lf::gr_profile = pair_distribution;
    return;
  }
  lmo_plot::dessin();
}

// Resets the plot to its full view, with automatic graduations.
void unzoom() {
  // This changes the state alone; the caller has to call dessin() to show it.
  lz::zoom_on = false;
  lz::auto_x_graduations = lz::auto_y_graduations = true;
  lz::first_x_graduation_auto = lz::last_x_graduation_auto = true;
  lz::first_y_graduation_auto = lz::last_y_graduation_auto = true;
}

void box_zoom(int window, const sk::Rect& rect) {
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  sk::point_to_portion(window, {rect.left, rect.top}, left, top);
  sk::point_to_portion(window, {rect.right, rect.bottom}, right, bottom);
  // Inverse of the axis scaling: with the frame's left at 0.1, 0.008 of the window per unit and an
  // axis starting at 10, a box edge at 0.3 gives 0.2 / 0.008 + 10 = 35.
  lz::plot_x_min = static_cast<float>((left - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min);
  lz::plot_x_max = static_cast<float>((right - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min);
  // Window fractions grow downwards, so the box's bottom gives the lower Y limit and its top the
  // upper one.
  lz::plot_y_min = static_cast<float>((lg::frame_bottom - bottom) / lg::y_scale_factor + lg::y_axis_min);
  lz::plot_y_max = static_cast<float>((lg::frame_bottom - top) / lg::y_scale_factor + lg::y_axis_min);
  // F2calc against F2obs keeps one range for both axes, the union of the two: X 10 to 40 with Y 20
  // to 60 becomes 10 to 60 on both.
  if (lmo_plot::single_crystal_prf && lmo_plot::plot_f2calc_f2obs) {
    lz::plot_y_min = lz::plot_x_min = std::min(lz::plot_x_min, lz::plot_y_min);
    lz::plot_y_max = lz::plot_x_max = std::max(lz::plot_y_max, lz::plot_x_max);
  }
  macros::test_min_max(lz::plot_x_min, lz::plot_x_max, lz::plot_y_min, lz::plot_y_max, lz::data_x_min,
                       lz::data_x_max, lz::data_y_min, lz::data_y_max);
  // Has to come before zoom_on is set, since unzoom() clears that flag.
  unzoom();
  lz::zoom_on = true;
  lz::zoom_x_min = lz::plot_x_min, lz::zoom_x_max = lz::plot_x_max;
  lz::zoom_y_min = lz::plot_y_min, lz::zoom_y_max = lz::plot_y_max;
}

}  // namespace

// Inverse of get_position_curseur for values within the axes. Y is clamped, so a value beyond the
// Y axis lands on the frame's edge and does not convert back; X is not clamped and may fall
// outside the frame. The clamp needs frame_top <= frame_bottom.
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

void modif_curseur_type(float x, float y) {
  const auto show = [](int cursor) {
    sk::redefine_window(menu_module::main_window, {.cursor = sk::load_cursor(cursor)});
    plot_cursor = cursor;
  };
  // The sides are tested first, so near a corner the horizontal cursor wins. The window is
  // redefined just when the cursor differs from the one shown, not at every move.
  if (std::fabs(x - lg::frame_left) < pick_tol_x() || std::fabs(x - lg::frame_right) < pick_tol_x()) {
    if (plot_cursor != sk::CursorSizeHorizontal) show(sk::CursorSizeHorizontal);
    resize_cursor_shown = true;
  } else if (std::fabs(y - lg::frame_top) < pick_tol_y() || std::fabs(y - lg::frame_bottom) < pick_tol_y()) {
    if (plot_cursor != sk::CursorSizeVertical) show(sk::CursorSizeVertical);
    resize_cursor_shown = true;
  } else if (resize_cursor_shown) {
    // The arrow is given once, on leaving the frame's edge; later moves leave the cursor alone.
    show(sk::CursorArrow);
    resize_cursor_shown = false;
  }
}

void affichage_coordonnees(float x_position, float y_position) {
  float x = 0.0f, y = 0.0f;
  if (!read_out_point(x_position, y_position, x, y)) return;
  std::string x_text = "X = " + rf::format_line("(F12.5)", x);
  if (lp::X_space == 1 && lp::cw_data && lp::nb_patterns >= 1) {
    const float wavelength = lp::longueur_d_onde(1);
    bool same = wavelength > 0.0f;
    // One pattern with another wavelength, or a first wavelength that is not positive, falls back
    // to the plain X read-out, as a single d would not hold for all the curves.
    for (int j = 2; j <= lp::nb_patterns; ++j) same = same && lp::longueur_d_onde(j) == wavelength;
    if (same) {
      // Bragg's law, d = wl / (2 sin(theta)): x is 2theta in degrees, so x * pi / 360 is theta in
      // radians. With wl = 1.54 and x = 60, sin(30 degrees) = 0.5 and d = 1.54. Up to 0.1 degree d
      // is shown as 99, which keeps the division away from a zero sine.
      const float d = x <= 0.1f ? 99.0f : static_cast<float>(wavelength / (2.0 * std::sin(x * M_PI / 360.0)));
      x_text = "2Th = " + rf::format_line("(F12.5)", x) + " (\u00b0)  [d=" + rf::format_line("(F10.5)", d) +
               " A (wl = " + rf::format_line("(F10.5)", wavelength) + " A)]";
    }
  }
  write_read_out(x_text, y_read_out(y));
}

void affichage_coordonnees_point(int window, float x_position, float y_position) {
  float x = 0.0f, y = 0.0f;
  // locked_cursor_routine passes fractions made from a data point by get_coord_pixel; they are
  // turned back into data values here, so a point above the Y axis reads as lying on its end.
  get_position_curseur("X", x_position, x);
  get_position_curseur("Y", y_position, y);
  // A point on the axes' ends (the highest of a plot without margins, say) shows the bare labels,
  // in the status bar and at the frame's corner alike.
  const bool inside = inside_axes(x, y);
  const std::string x_text = inside ? "X = " + left_adjusted(rf::format_line("(F12.5)", x)) : "X = ";
  const std::string y_text = inside ? y_read_out(y, true) : "Y = ";
  write_read_out(x_text, y_text);
  const int target = sk::start_direct_draw(window);
  sk::write_text(target, x_text, lg::frame_left + 0.025, lg::frame_top + 0.025, lp::x_legend_color,
                 lumeo_settings::background_plot_color);
  sk::write_text(target, y_text, lg::frame_left + 0.025, lg::frame_top + 0.045, lp::x_legend_color,
                 lumeo_settings::background_plot_color);
  sk::end_direct_draw(target);
}

int mouse_zoom(int event, sk::Point point, sk::Point, int window, sk::Rect rect, int) {
  namespace lf = lmo_file;
  double cx = 0.0, cy = 0.0;
  float x = 0.0f;
  // The cursor is locked to a curve just while a single file is on screen.
  const bool locked = lf::nb_files_on_screen == 1 && lumeo_settings::locked_cursor;
  switch (event) {
    case sk::MouseLeftClick:
      sk::point_to_portion(window, point, cx, cy);
      zoom_left_click(window, point, static_cast<float>(cx), static_cast<float>(cy));
      break;
    case sk::MouseRightClick:
      zoom_pick_shown = false;
      if (pick_popup_count > 0) sk::destroy_menu(pick_popup, pick_popup_count);
      // The count is cleared with the menu, so that the next click does not destroy it a second
      // time.
      pick_popup_count = 0;
      unzoom();
      menu_module::general_status_bar();
      lmo_plot::dessin();
      break;
    case sk::MouseMove:
      sk::point_to_portion(window, point, cx, cy);
      // With the locked cursor the read-out belongs to the curve's point, written by
      // locked_cursor_routine, not to the free cursor position.
      if (!locked) affichage_coordonnees(static_cast<float>(cx), static_cast<float>(cy));
      get_position_curseur("X", static_cast<float>(cx), x);
      // Beyond the ends of the X axis nothing is followed, highlighted or marked; Y is not tested
      // here.
      if (x < lg::x_axis_min || x > lg::x_axis_max) break;
      if (lf::prf_loaded) {
        // Comes before the highlight, so that the marks are looked up in the reflections and axes
        // of the file just read.
        follow_profile_file();
        int count = 0;
        // The action "move" highlights the marks without filling the information window or the
        // pop-up.
        affichage_hkl(window, "move", count, static_cast<float>(cx), static_cast<float>(cy), pick_popup);
      }
      if (locked) locked_cursor_routine(window, static_cast<float>(cx), static_cast<float>(cy));
      break;
    case sk::MouseLeftBox:
      // box_zoom sets the limits and flags; the redraw that follows applies them.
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
