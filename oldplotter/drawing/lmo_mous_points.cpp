// The point-picking modes of lumeo's plot window: background points and selected points.
#include "lmo_mous.h"

#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <utility>

namespace lmo_mous {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace sk = second_kit;

namespace {

// What distinguishes the two modes.
struct picking {
  // The members are references to the shared state of a mode, so a picking passed by value, or
  // even a const one, still changes the globals behind it.
  bool& mode;
  bool& clicked;
  int& count;
  std::vector<float>& xs;
  std::vector<float>& ys;
  int& window;
  const char* label;
  const char* window_title;
  double window_y;
  const char* line_format;
};

picking background() {
  // The values must follow the order of the fields in picking, since the braces fill them by
  // position.
  return {mode_background, background_mode, nb_background_points, background_X, background_Y,
          background_points_window, "background_points", "Selected background points", 0.0, "(1X,I6,2(2X,F12.5))"};
}
picking selection() {
  return {mode_select_points, selection_mode, nb_selected_points, select_point_X, select_point_Y,
          selected_points_window, "selected_points", "Selected points:", 0.02, "(2(2X,F12.5))"};
}

void list_point(picking& m, int n, float x, float y) {
  // The first point of a new series closes the old window, so the list starts empty. Later points
  // reopen the window only if it has been closed meanwhile.
  if (n == 1 && sk::window_exists(m.window)) sk::destroy_window(m.window);
  if (!sk::window_exists(m.window)) {
    m.window = sk::create_window({.title = m.window_title,
                                  .x = 0.75,
                                  .y = m.window_y,
                                  .width = 0.25,
                                  .height = 0.3,
                                  .style = sk::WindowScrollingText,
                                  .icon = sk::load_icon("lumeo_icon")});
    sk::capture_mouse_events(m.window, drag_proc, sk::MouseTextMark);
  }
  // The second character of the format tells the two layouts apart: "(1X,I6..." also prints the
  // point's number, "(2(2X..." only X and Y. A changed format must keep this, or the arguments no
  // longer match it.
  const std::string line = m.line_format[1] == '1' ? runtime_format::format_line(m.line_format, n, x, y)
                                                   : runtime_format::format_line(m.line_format, x, y);
  sk::write_scroll_line(m.window, line);
}

void left_click(picking m, int window, sk::Point point) {
  double cx = 0.0, cy = 0.0;
  sk::point_to_portion(window, point, cx, cy);
  float x = 0.0f, y = 0.0f;
  get_position_curseur("X", static_cast<float>(cx), x);
  get_position_curseur("Y", static_cast<float>(cy), y);
  // A click outside the axes is ignored without a message; the limits themselves are inside.
  if (x < lg::x_axis_min || x > lg::x_axis_max || y < lg::y_axis_min || y > lg::y_axis_max) return;
  // A curve holds at most Max_Points points: a click beyond them is refused.
  if (m.count >= lp::Max_Points || (m.count == 0 && lp::nb_patterns + 1 > lp::Max_Patterns)) {
    macros::show_message("! No more points can be picked (Max_Points = " + std::to_string(lp::Max_Points) +
                             " in lumeo.set) !",
                         "Lumeo message:");
    return;
  }
  m.clicked = true;
  const int n = ++m.count;
  // Only the first click adds a pattern; later ones extend the last. With 2 patterns loaded,
  // clicks go to points 1, 2, 3 of pattern 3, so nb_patterns must not change during picking.
  if (n == 1) ++lp::nb_patterns;
  const int p = lp::nb_patterns;
  lp::extra_pattern = 0;
  lp::X(n, p) = x, lp::Y(n, p) = y;
  lp::nombre_de_points(p) = n;
  lp::trace_pattern(p) = 1;
  lp::data_file_features(p).title = m.label;
  // The mode is recognised by the address of the flag it refers to, not by the flag's value.
  const bool is_background = &m.mode == &mode_background;
  lp::pattern_features_in_setting_file(p) = is_background ? lp::style_record{32768, 5, 3.0f, 1, 1}
                                                          : lp::style_record{32768, 1, 0.0f, 4, 1};
  // The style is kept in both records, so the setting-file copy can restore the live one after an
  // edit has changed it, as add_click does.
  lp::pattern_features(p) = lp::pattern_features_in_setting_file(p);
  if (lp::current_format == 101 && p > 1) lp::longueur_d_onde(p) = lp::longueur_d_onde(1);
  lmo_plot::first_to_last = 1;
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = p, lmo_plot::ipat_step = 1;
  const int target = sk::restart_autopaint(window);
  lmo_plot::trace_des_points(target);
  sk::end_autopaint(target);
  list_point(m, n, x, y);
}

void right_click(picking m) {
  m.clicked = false;
  m.mode = false;
  // The lists are sized to the count, which also empties them when nothing was picked.
  m.xs.assign(m.count, 0.0f);
  m.ys.assign(m.count, 0.0f);
  if (m.count > 0) {
    // The copy is kept in increasing X, whatever the order of the clicks.
    std::vector<std::pair<float, float>> points;
    // Only the copy is sorted: clicks at X = 30, 10, 20 are stored as 10, 20, 30, while the drawn
    // pattern keeps the order of the clicks. Pairs keep each Y with its X.
    for (int i = 1; i <= m.count; ++i) points.emplace_back(lp::X(i, lp::nb_patterns), lp::Y(i, lp::nb_patterns));
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < m.count; ++i) m.xs[i] = points[i].first, m.ys[i] = points[i].second;
  }
  menu_module::general_status_bar();
  // The hook runs after the sorted lists are filled, and then takes the place of the redraw here.
  if (&m.mode == &mode_background && mode_crystallinity && crystallinity_hook) return crystallinity_hook();
  lmo_plot::dessin();
}

int picking_proc(picking m, int event, sk::Point point, int window) {
  double cx = 0.0, cy = 0.0;
  switch (event) {
    case sk::MouseLeftClick:
      left_click(m, window, point);
      break;
    case sk::MouseRightClick:
      right_click(m);
      break;
    case sk::MouseMove:
      sk::point_to_portion(window, point, cx, cy);
      affichage_coordonnees(static_cast<float>(cx), static_cast<float>(cy));
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

int mouse_background(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  return picking_proc(background(), event, point, window);
}

int selected_points_proc(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  return picking_proc(selection(), event, point, window);
}

void picking_command(int command) {
  if (lp::nb_patterns == 0) {
    macros::show_message("! No data on screen!", "Lumeo message: ");
    return;
  }
  if (lp::write_log_file) menu_module::write_log_file(command == 406 ? "> Select background points" : "> Select points");
  // A count of 0 makes the next click open a new pattern instead of extending the last one.
  if (command == 406) mode_background = true, nb_background_points = 0, background_points_found = false;
  if (command == 408) mode_select_points = true, nb_selected_points = 0;
  menu_module::new_status();
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(menu_module::status_bar_items);
  lmo_plot::dessin();
}

void end_picking(int command) {
  const picking m = command == 406 ? background() : selection();
  // Only a mode without any point is ended here; once a point is picked, the right click must
  // finish it, since that is what fills the sorted lists.
  if (!m.mode || m.count != 0) return;
  // Both flags are cleared before the redraw, so the plot is drawn with the picking mode off.
  m.mode = m.clicked = false;
  // The crystallinity rate waits on a right click that no longer comes.
  if (command == 406) mode_crystallinity = false;
  menu_module::general_status_bar();
  if (sk::window_exists(menu_module::main_window)) lmo_plot::dessin();
}

}  // namespace lmo_mous
