// The curves of lumeo's plot: lines, markers, error bars, hidden parts, 3-D lines.
#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lmo_plot_internal.h"

#include "lmo_box.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lmo_plot {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace ls = lumeo_settings;
namespace sk = second_kit;

namespace {

bool format_in_force(std::initializer_list<int> formats) {
  return std::find(formats.begin(), formats.end(), lp::current_format) != formats.end();
}
bool profile_file() { return format_in_force({101, 102, 103, 105}); }

int background_color() { return ls::background_plot_color; }

// Whether point i of curve k lies in an excluded region (always false without regions).
bool excluded_point(int i, int k) {
  // The result starts at 0 because test_zone_exclue leaves its argument untouched when there are
  // no regions, so the answer is then false.
  int excluded = 0;
  test_zone_exclue(i, k, excluded);
  return excluded != 0;
}

// The pen colour of an excluded point: hidden, or the exclusion colour when they are shown.
int excluded_pen_color(bool keep_hidden) {
  // An excluded stretch is still drawn, in the plot background colour, rather than skipped. It
  // therefore covers whatever lies beneath it.
  return show_excluded && !keep_hidden ? ls::excluded_region_color : background_color();
}

int kit_pen_style(int style) {
  // Only dashed and dotted have a kit pen of their own; every other style, histogram and filled
  // area included, falls back to a solid pen.
  return style == dashed ? sk::PenDash : style == dotted ? sk::PenDot : sk::PenSolid;
}

void curve_pen(int target, int colour, int style) {
  sk::new_pen(target, colour, kit_pen_style(style), std::nullopt, std::max(cur_pen_width, 1));
}

void draw_lines(int target, int k) {
  const bool regions = lmo_box::nb_excluded_regions > 0;
  // These curves keep their excluded stretches in the background colour even while show_excluded
  // is on. The style must come from get_plot_features(k) beforehand.
  const bool keep_hidden = (cur_style <= dotted && format_in_force({101, 102, 103})) ||
                           (lp::current_format == 105 && k == 3);
  const bool tracks_difference = format_in_force({101, 102}) || (lp::current_format == 103 && k == 3);
  curve_pen(target, cur_color, cur_style);
  bool previous_excluded = false;
  bool first = true;
  for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
    const bool excluded = regions && excluded_point(i, k);
    // The pen changes only when the previous point was not excluded, so the segment leaving a
    // region still has the region's pen. With point 5 alone excluded, the segments 4-5 and 5-6
    // take the excluded pen, and the curve's pen returns at point 7.
    if (regions && !previous_excluded)
      curve_pen(target, excluded ? excluded_pen_color(keep_hidden) : cur_color,
                cur_style == histogram ? continuous : cur_style);
    previous_excluded = excluded;
    // A point outside the horizontal span is passed over without resetting first, so the next
    // drawn point is joined to the last drawn one.
    if (!map_point(i, k)) continue;
    // A histogram is one separate vertical bar per point, from the frame bottom up to the point,
    // so it needs no starting position and records no difference range.
    if (cur_style == histogram) {
      sk::draw_line(target, xpix, lg::frame_bottom, xpix, ypix);
      continue;
    }
    // The zero-length line sets the starting position; later calls give only an end point and
    // continue from there.
    if (first)
      sk::draw_line(target, xpix, ypix, xpix, ypix);
    else
      sk::draw_line(target, xpix, ypix);
    first = false;
    if (tracks_difference) {
      // Zero means unset, so the first index is stored once while the last one moves on with each
      // drawn point.
      if (diff_first_point == 0) diff_first_point = i;
      diff_last_point = i;
    }
  }
}

void draw_markers(int target, int k) {
  const bool regions = lmo_box::nb_excluded_regions > 0;
  const bool coloured_ticks = k == 4 && format_in_force({101, 102, 103}) && ls::colored_tics;
  sk::new_pen(target, cur_color, sk::PenSolid, std::nullopt, std::max(cur_pen_width, 1));
  for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
    const bool excluded = regions && excluded_point(i, k);
    if (!map_point(i, k)) continue;
    int colour = cur_color;
    if (regions) {
      if (excluded) colour = excluded_pen_color(false);
      sk::new_pen(target, colour, sk::PenSolid, std::nullopt, std::max(cur_pen_width, 1));
    }
    // Tick i of curve 4 belongs to reflection i of H_ref, whose phase selects the colour. This
    // comes after the exclusion test, so the phase colour wins over the excluded one; a phase
    // outside 1 to Max_Patterns keeps the colour chosen above.
    if (coloured_ticks && i <= lp::H_ref.extent(1)) {
      const int phase = lp::H_ref(i).phase;
      if (phase >= 1 && phase <= lp::Max_Patterns) colour = lp::pattern_features(phase).color;
      sk::new_pen(target, colour);
    }
    trace_symbole(target, cur_marker, cur_marker_size, colour);
  }
}

void draw_error_bars(int target) {
  if (!lp::sigma.allocated()) return;
  const bool regions = lmo_box::nb_excluded_regions > 0;
  const auto bars = [&](int k) {
    // With sigma_arrays each curve reads its own column of sigma; otherwise column 1 is the only
    // one used, and it serves the last curve alone.
    const int c = lp::sigma_arrays ? k : 1;
    if (lp::sigma_read(k) == 0 || lp::trace_pattern(k) == 0 || c > lp::sigma.ubound(2)) return;
    const lp::style_record& features = lp::pattern_features(k);
    sk::new_pen(target, features.color, sk::PenSolid, std::nullopt, std::max(features.pen_width, 1));
    bool previous_excluded = false;
    for (int i = 1; i <= std::min(lp::nombre_de_points(k), lp::sigma.ubound(1)); ++i) {
      const bool excluded = regions && excluded_point(i, k);
      if (regions && !previous_excluded)
        sk::new_pen(target, excluded ? excluded_pen_color(false) : features.color, sk::PenSolid, std::nullopt,
                    excluded ? 1 : std::max(features.pen_width, 1));
      previous_excluded = excluded;
      // The deviation is first converted to the Y scale at this point, then multiplied by the axis
      // scale to give a half length in window units, as plot_error_bar expects.
      if (map_point(i, k))
        plot_error_bar(target, lp::sigma_in_y_scale(lp::sigma(i, c), lp::Y(i, k), lp::X(i, k)) * lg::y_scale_factor);
    }
  };
  if (lp::sigma_arrays)
    for_each_curve(bars);
  else if (ipat_last >= 1)
    bars(ipat_last);
}

// Whether curve k is left out of this redraw.
bool skipped(int k) {
  if (lp::trace_pattern(k) == 0 || lp::nombre_de_points(k) <= 0) return true;
  // Redrawing one curve narrows the plot only for the formats tested here. In a profile file curve
  // 4 stays beside the chosen one; with other formats the remaining curves are still drawn.
  if (redraw_one_pattern && k != one_pattern_index) {
    if (profile_file() && k != 4) return true;
    if (single_crystal_prf && (plot_f2calc_f2obs || plot_intensity_stl || plot_flipping_ratio)) return true;
  }
  if ((background_mode_pending || select_points_pending) && k != lp::nb_patterns) return true;
  return false;
}

}  // namespace

bool map_point(int i, int k) {
  // Read once into locals: the stores below could otherwise be taken to change the frame.
  const float left = lg::frame_left, right = lg::frame_right, top = lg::frame_top, bottom = lg::frame_bottom;
  // In single reals, as the frame and its scale are.
  const float x = (static_cast<float>(lp::X(i, k)) - lg::x_axis_min) * lg::x_scale_factor + left;
  const float y = bottom - (static_cast<float>(lp::Y(i, k)) - lg::y_axis_min) * lg::y_scale_factor;
  xpix = x;
  // Written as a negated test so that an x that is not a number is also refused. ypix is still
  // stored, unclamped, because filled_polygone uses the position whatever the result.
  if (!(x >= left && x <= right)) {
    ypix = y;
    return false;
  }
  // A point above or below the frame is moved to its edge instead of dropped, so lines stay
  // connected and run along the border.
  ypix = std::clamp(y, top, bottom);
  return true;
}

// ---------------------------------------------------------------- curves

void trace_des_points(int target) {
  if (ipat_step > 0 && single_crystal_prf && !user_styles && lp::extra_pattern == 0)
    for (int k = 1; k <= std::min(3, lp::Max_Patterns); ++k) {
      // This writes into the shared feature records, not a local copy, and must come before the
      // loop because get_plot_features reads them there.
      lp::PRF_pattern_features(k).style = non_continuous;
      if (!user_markers) lp::PRF_pattern_features(k).marker = 4, lp::PRF_pattern_features(k).size = 2.5f;
    }
  diff_first_point = diff_last_point = 0;
  for_each_curve([&](int k) {
    if (skipped(k)) return;
    get_plot_features(k);
    // The mask goes down before the curve's own line and markers: it hides what earlier curves
    // left below this one, and would erase the curve itself if drawn later.
    if (!hidden_part_off) gestion_parties_cachees(target, k);
    if (cur_style >= continuous && cur_style <= histogram) draw_lines(target, k);
    if (cur_style == filled_area) gestion_parties_cachees(target, k);
    if (std::fabs(cur_marker_size) > 1.0e-5f) draw_markers(target, k);
    // The range recorded by draw_lines is kept after curve 3 only when the zero line is switched
    // on; 0 tells later steps there is none.
    if (k == 3 && format_in_force({101, 102, 103, 105}) && !zero_diff_line_on) diff_first_point = diff_last_point = 0;
  });
  if (lines_3d_on) trace_3dlines(target);
  if (error_bars_on) draw_error_bars(target);
}

void trace_symbole(int target, int marker, float size, int colour) {
  // Size is scaled to window units: 2.5 gives s = 0.005, so marker 4 is a circle of radius 0.005
  // and marker 8 a vertical tick reaching 0.01 each way.
  const double s = 0.002 * size;
  const double x = xpix, y = ypix;
  const auto plus = [&] {
    sk::draw_line(target, x, y + s, x, y - s);
    sk::draw_line(target, x + 0.8 * s, y, x - 0.8 * s, y);
  };
  const auto cross = [&] {
    sk::draw_line(target, x + 0.8 * s, y + s, x - 0.8 * s, y - s);
    sk::draw_line(target, x + 0.8 * s, y - s, x - 0.8 * s, y + s);
  };
  switch (marker) {
    case 1:
      plus();
      break;
    case 2:
      cross();
      break;
    case 3:
      plus();
      cross();
      break;
    case 4:
      sk::draw_circle(target, x, y, s);
      break;
    case 5:
      sk::new_brush(target, colour);
      sk::draw_circle(target, x, y, s);
      // The background brush is put back after every filled shape, since open shapes and the
      // hidden-part mask use the brush in force without setting one.
      sk::new_brush(target, background_color());
      break;
    case 6:
      sk::draw_rectangle(target, x - s, y - s, std::nullopt, y + s);
      break;
    case 7:
      sk::new_brush(target, colour);
      sk::draw_rectangle(target, x - s, y - s, std::nullopt, y + s);
      sk::new_brush(target, background_color());
      break;
    case 8:
      sk::draw_line(target, x, y + 2 * s, x, y - 2 * s);
      break;
    default:
      break;
  }
}

void plot_error_bar(int target, float h) {
  const double x = xpix, y = ypix;
  sk::draw_line(target, x, y + h, x, y - h);
  sk::draw_line(target, x + 0.005, y + h, x - 0.005, y + h);
  sk::draw_line(target, x + 0.005, y - h, x - 0.005, y - h);
}

void gestion_parties_cachees(int target, int k) {
  int count = 0;
  // This test must match the one in plot_polygone, which stops after count vertices; a smaller
  // count would cut off the end of the curve.
  for (int i = 1; i <= lp::nombre_de_points(k); ++i)
    if ((show_excluded || !excluded_point(i, k)) && map_point(i, k)) ++count;
  if (cur_style == filled_area) {
    // The area takes the curve's own pen as its outline, not whatever pen was in force.
    sk::new_pen(target, cur_color, sk::PenSolid, std::nullopt, std::max(cur_pen_width, 1));
    sk::new_brush(target, cur_color);
    plot_polygone(target, count, k);
    sk::new_brush(target, background_color());
    return;
  }
  sk::new_pen(target, background_color());
  plot_polygone(target, count, k);
}

void plot_polygone(int target, int count, int k) {
  if (count <= 0) return;
  std::vector<sk::Vertex> vertices;
  vertices.reserve(count + 3);
  for (int i = 1; i <= lp::nombre_de_points(k) && static_cast<int>(vertices.size()) < count; ++i)
    if ((show_excluded || !excluded_point(i, k)) && map_point(i, k)) vertices.push_back({xpix, ypix});
  if (vertices.empty()) return;
  const sk::Vertex first = vertices.front();
  // The outline drops from the last point to the frame bottom, runs back under the first point and
  // closes on it. Points (0.2, 0.5) and (0.4, 0.3) with the bottom at 0.9 add (0.4, 0.9), (0.2,
  // 0.9) and (0.2, 0.5).
  vertices.push_back({vertices.back().x, lg::frame_bottom});
  vertices.push_back({first.x, lg::frame_bottom});
  vertices.push_back(first);
  sk::draw_polygon(target, vertices, static_cast<int>(vertices.size()));
}

void filled_polygone(int k, int n, int i1, int i2) {
  const int extra = lp::nb_patterns + 1;
  if (n <= 0 || i2 < i1 || extra > lp::Max_Patterns || lp::nombre_de_points(extra) < 2) return;
  std::vector<sk::Vertex> vertices;
  vertices.reserve(n + 3);
  for (int i = i1; i <= i2; ++i) {
    map_point(i, k);
    vertices.push_back({xpix, ypix});
  }
  // The background segment is taken backwards, from point 2 to point 1, so the outline returns
  // towards i1 without crossing itself.
  for (const int b : {2, 1}) {
    map_point(b, extra);
    vertices.push_back({xpix, ypix});
  }
  vertices.push_back(vertices.front());
  const int target = sk::restart_autopaint(menu_module::main_window);
  sk::new_brush(target, macros::rgb_value(192, 192, 192));
  sk::draw_polygon(target, vertices, static_cast<int>(vertices.size()));
  sk::new_brush(target, background_color());
  sk::end_autopaint(target);
}

void trace_3dlines(int target) {
  if (ipat_last < 1) return;
  sk::new_pen(target, ls::plot_3d_color, sk::PenSolid, std::nullopt, std::max(ls::plot_3d_pen_width, 1));
  // A step below 1 would keep the loop from advancing. With a step of 5 the lines join points 1,
  // 6, 11 and so on.
  const int step = std::max(lines_3d_step, 1);
  for (int i = 1; i <= lp::nombre_de_points(ipat_last); i += step) {
    bool first = true;
    for_each_curve([&](int k) {
      // A curve with fewer than i points is passed over, and the line goes straight on to the next
      // curve that has one.
      if (lp::trace_pattern(k) == 0 || lp::nombre_de_points(k) < i) return;
      if (!show_excluded && excluded_point(i, k)) return;
      if (!map_point(i, k)) return;
      if (first)
        sk::draw_line(target, xpix, ypix, xpix, ypix);
      else
        sk::draw_line(target, xpix, ypix);
      first = false;
    });
  }
}

void plot_continuous_line(int target, int k) {
  const bool regions = lmo_box::nb_excluded_regions > 0;
  std::vector<sk::Vertex> run;
  bool run_excluded = false;
  const auto flush = [&] {
    // A run of one point has no segment and is dropped. Without regions the caller's pen is left
    // as it is.
    if (run.size() >= 2) {
      if (regions)
        sk::new_pen(target, run_excluded ? ls::excluded_region_color : cur_color, sk::PenSolid, std::nullopt,
                    std::max(cur_pen_width, 1));
      sk::draw_polyline(target, run, static_cast<int>(run.size()));
    }
    run.clear();
  };
  for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
    const bool excluded = regions && excluded_point(i, k);
    if (excluded != run_excluded) {
      // The run is drawn before the flag changes, because flush takes its colour from
      // run_excluded. With points 4 to 6 of 10 excluded, the runs are 1-3, 4-6 and 7-10, the
      // middle one only if shown, and nothing joins them.
      flush();
      run_excluded = excluded;
    }
    if (excluded && !show_excluded) continue;
    if (map_point(i, k)) run.push_back({xpix, ypix});
  }
  flush();
}

void get_plot_features(int k) {
  const auto take = [](const lp::style_record& r) {
    cur_color = r.color, cur_marker = r.marker, cur_marker_size = r.size, cur_style = r.style,
    cur_pen_width = r.pen_width;
  };
  const auto name_part = [&] {
    std::string directory;
    macros::get_name_directory(lp::data_file_features(k).file_name, cur_file_name, directory);
  };
  // The sources are tried in order: profile features for the leading curves of result files, then
  // the MIC features in plot_file_mode, then the general ones. The first two return early, so the
  // user_ switches below do not affect them.
  if (ipat_step > 0 && ((profile_file() && k <= 4) || (format_in_force({104, 106}) && k <= 3))) {
    name_part();  // the profile file, which each of its curves names
    take(lp::PRF_pattern_features(k));
    return;
  }
  if (ipat_step > 0 && plot_file_mode) {
    name_part();
    take(lp::MIC_pattern_features(k));
    return;
  }
  name_part();
  take(lp::pattern_features(k));
  // With a computed curve present the general features stand as they are. Otherwise each feature
  // the user has not chosen is replaced by the one from the setting file, independently of the
  // others.
  if (lp::extra_pattern != 0) return;
  const lp::style_record& set = lp::pattern_features_in_setting_file(k);
  if (!user_markers) cur_marker = set.marker, cur_marker_size = set.size;
  if (!user_colors) cur_color = set.color;
  if (!user_styles) cur_style = set.style;
  if (!user_pen_widths) cur_pen_width = set.pen_width;
}

}  // namespace lmo_plot
