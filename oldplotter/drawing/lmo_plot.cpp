// The redraw of lumeo's main window and the extrema of the shown curves.
#include "lmo_plot.h"
#include "lmo_plot_internal.h"

#include "lmo_box.h"
#include "lmo_grad.h"
#include "lmo_bmp.h"
#include "lmo_box0.h"
#include "lmo_box_lines.h"
#include "lmo_box_offsets.h"
#include "lmo_hkl.h"
#include "lmo_ins.h"
#include "lmo_lmo.h"
#include "lmo_hp.h"
#include "lmo_pgf.h"
#include "lmo_ps.h"
#include "lmo_file.h"
#include "lmo_info.h"
#include "lmo_mous.h"
#include "lmo_text.h"
#include "lmo_yscale.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <algorithm>

namespace lmo_plot {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;
namespace lg = lmo_grad;
namespace sk = second_kit;

namespace {

// Capped at Max_Patterns so that a curve number taken from this count stays inside the pattern
// arrays, even when the extra pattern would go one past the last.
int curve_count() { return std::min(lp::nb_patterns + lp::extra_pattern, lp::Max_Patterns); }

// Both conditions are needed: a pattern can be switched on and hold no points, or hold points
// while switched off.
bool shown(int k) { return lp::trace_pattern(k) != 0 && lp::nombre_de_points(k) > 0; }

// The 10 % margins of a range, the second taken over the already widened range.
void widen_range(float& lo, float& hi) {
  // A range of 0 to 100 becomes -10 to 111: the lower margin is a tenth of 100, the upper one a
  // tenth of the 110 that lo has already opened. Swapping the two lines would change the result.
  lo -= 0.1f * (hi - lo);
  hi += 0.1f * (hi - lo);
}

// Sets the loop bounds and step for walking the curves. With three curves this gives 1, 3, 1 when
// first_to_last is 1, and 3, 1, -1 otherwise. The count is taken afresh at each call, so it must
// run again after patterns are loaded or removed.
void set_drawing_order() {
  const int n = curve_count();
  if (first_to_last == 1)
    ipat_first = 1, ipat_last = n, ipat_step = 1;
  else
    ipat_first = n, ipat_last = 1, ipat_step = -1;
}

// The margins of the data extrema that go into the plot window and the full view.
void apply_margins() {
  // Only the lower bounds go to zero; the upper bounds keep what calcul_extrema found. The return
  // skips the sequence and error bar margins.
  if (plot_file_mode) {
    lz::data_x_min = lz::data_y_min = lz::plot_x_min = lz::plot_y_min = xmin_full = ymin_full = 0.0f;
    return;
  }
  // The data range itself is widened, not just the plot window. This does not build up from one
  // redraw to the next, because dessin calls calcul_extrema first and that restarts the data range
  // from the points.
  if (seq_file_plot || seq_hkl_plot || seq_dist_plot || seq_mic_plot) {
    widen_range(lz::data_x_min, lz::data_x_max);
    lz::plot_x_min = xmin_full = lz::data_x_min;
    lz::plot_x_max = xmax_full = lz::data_x_max;
  }
  // Room for the longest error bar is added on both sides before the 10 % margins. With data from
  // 0 to 100 and sigma_max 10, the range is first -10 to 110, then -22 to 123.2. sigma_max must be
  // up to date, which is why calcul_extrema runs before.
  if (error_bars_on) {
    lz::data_y_min -= sigma_max;
    lz::data_y_max += sigma_max;
    widen_range(lz::data_y_min, lz::data_y_max);
    lz::plot_y_min = ymin_full = lz::data_y_min;
    lz::plot_y_max = ymax_full = lz::data_y_max;
  }
}

// The frame stays centred on 0.5 whatever its width: a width of 0.5 gives sides at 0.25 and 0.75.
// The plot of calculated against observed values has that fixed width instead of the user's
// setting.
void set_frame() {
  lg::frame_width = single_crystal_prf && plot_f2calc_f2obs ? 0.5f : lp::frame_width;
  lg::frame_left = 0.5f - 0.5f * lg::frame_width;
  lg::frame_right = 0.5f + 0.5f * lg::frame_width;
}

// A horizontal or vertical line of one pixel in a colour.
void line(int target, int colour, float x1, float y1, float x2, float y2) {
  sk::new_pen(target, colour);
  sk::draw_line(target, x2, y2, x1, y1);
}

// Axis value to drawing coordinate. With an axis starting at 10, a scale factor of 0.01 and the
// frame's left side at 0.1, x = 30 lands at 0.3.
float window_x(float x) { return (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left; }
// Subtracted from the bottom because drawing coordinates grow downwards while axis values grow
// upwards.
float window_y(float y) { return lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor; }

// The callback of the mouse mode in force, with its cursor: the first picking mode set, else
// the zoom with the arrow (unless the cursor is kept).
void arm_mouse() {
  const int window = menu_module::main_window;
  // Shared by every picking mode: the cross cursor, then the mode's own routine with the picking
  // events. The zoom at the end uses a different set of events.
  const auto pick = [&](const sk::MouseRoutine& routine) {
    sk::redefine_window(window, {.cursor = sk::load_cursor(sk::CursorCross)});
    sk::capture_mouse_events(window, routine, lmo_mous::picking_events);
  };
  // The order of these tests is the priority when several modes are set at once, since each one
  // returns. A new mode has to be placed with that in mind.
  if (lmo_mous::mode_background) return pick(lmo_mous::mouse_background);
  if (lmo_mous::mode_select_points) return pick(lmo_mous::selected_points_proc);
  // Both the routine and its state test are optional hooks, so each is checked for being set
  // before the test is called.
  if (lmo_mous::line_fit_picking && lmo_mous::line_fit_picking_on && lmo_mous::line_fit_picking_on())
    return pick(lmo_mous::line_fit_picking);
  if (lmo_mous::mode_integration) return pick(lmo_mous::integration_proc);
  if (lmo_mous::mode_add_peaks) return pick(lmo_mous::add_peaks_proc);
  if (lmo_mous::mode_remove_peaks) return pick(lmo_mous::remove_peaks_proc);
  if (!keep_cursor) sk::redefine_window(window, {.cursor = sk::load_cursor(sk::CursorArrow)});
  sk::capture_mouse_events(window, lmo_mous::mouse_zoom, lmo_mous::zoom_events);
}

// The number of files that the file-name legend would name: the files read, or, while one
// section of a multi-detector file is shown alone, the counters of that section shown.
int files_to_name() {
  // Outside the case of one section shown alone, the count is simply that of the files on screen.
  if (!lmo_box::mpd_file_loaded || lmo_box::n_sections_shown != 1) return lmo_file::nb_files_on_screen;
  // This local count hides the function shown() inside the body, so the loop tests trace_pattern
  // directly.
  int shown = 0;
  // A section holds ten counters: section 2 covers patterns 11 to 20. The range test on p comes
  // before trace_pattern is indexed, so a section reaching past Max_Patterns is counted only up to
  // it.
  for (int p = 10 * (lmo_box::shown_section - 1) + 1; p <= 10 * lmo_box::shown_section; ++p)
    shown += p >= 1 && p <= lp::Max_Patterns && lp::trace_pattern(p) != 0;
  return shown;
}

}  // namespace

// ---------------------------------------------------------------- extrema

void test_zone_exclue(int i, int k, int& excluded) {
  // Limited by the size of the region arrays, so a larger declared count cannot index past them.
  const int n = std::min(lmo_box::nb_excluded_regions, lp::angle_min_zone_exclue.extent(1));
  // With no region the caller's flag is left untouched, so it must be initialised before the call,
  // as calcul_extrema does for each point.
  if (n <= 0) return;
  excluded = 0;
  const float x = lp::X(i, k);
  // Both ends belong to the region: for 20 to 25, points at exactly 20 and 25 are excluded. The
  // first match ends the search, so overlapping regions do no harm.
  for (int j = 1; j <= n; ++j)
    if (lp::angle_min_zone_exclue(j) <= x && x <= lp::angle_max_zone_exclue(j)) {
      excluded = 1;
      return;
    }
}

// Works in two passes, first the extrema of each curve, then those of the whole plot, and derives
// from them the plot window, the full view, the zoom dialog's proposal and sigma_max.
void calcul_extrema() {
  set_drawing_order();
  // The ranges start inverted so that the first value met replaces both ends. A minimum above its
  // maximum is also the sign, further down, that nothing was found.
  lz::data_x_min = 1.0e9f, lz::data_x_max = -1.0e9f, lz::data_y_min = 1.0e9f, lz::data_y_max = -1.0e9f;
  // Excluded points count towards the extrema when they are displayed, otherwise they would fall
  // outside the plot.
  const bool regions = lmo_box::nb_excluded_regions > 0 && !show_excluded;
  for_each_curve([&](int k) {
    // Set before the test below, so a curve that is not shown keeps an inverted range and cannot
    // affect the overall minimum and maximum.
    lp::Xmin(k) = 1.0e9f, lp::Xmax(k) = -1.0e9f, lp::Ymin(k) = 1.0e9f, lp::Ymax(k) = -1.0e9f;
    if (!shown(k)) return;
    float x_min = lp::Xmin(k), x_max = lp::Xmax(k), y_min = lp::Ymin(k), y_max = lp::Ymax(k);
    const int n = lp::nombre_de_points(k);
    if (n >= 1) {
      // The points of a curve are read through plain pointers, which relies on the first index
      // being contiguous in memory. x[i - 1] is X(i, k), as the arrays count from 1.
      const double* x = &lp::X(1, k);
      const double* y = &lp::Y(1, k);
      for (int i = 1; i <= n; ++i) {
        int excluded = 0;
        if (regions) test_zone_exclue(i, k, excluded);
        if (excluded) continue;
        x_min = std::min(x_min, static_cast<float>(x[i - 1]));
        x_max = std::max(x_max, static_cast<float>(x[i - 1]));
        y_min = std::min(y_min, static_cast<float>(y[i - 1]));
        y_max = std::max(y_max, static_cast<float>(y[i - 1]));
      }
    }
    lp::Xmin(k) = x_min, lp::Xmax(k) = x_max, lp::Ymin(k) = y_min, lp::Ymax(k) = y_max;
  });
  for_each_curve([&](int k) {
    if (lp::trace_pattern(k) == 0) return;
    lz::data_x_min = std::min(lz::data_x_min, lp::Xmin(k));
    lz::data_x_max = std::max(lz::data_x_max, lp::Xmax(k));
    lz::data_y_min = std::min(lz::data_y_min, lp::Ymin(k));
    lz::data_y_max = std::max(lz::data_y_max, lp::Ymax(k));
  });
  // No counted point leaves X running from 1e9 to -1e9; a fixed range of -10 to 130 stands in so
  // that an axis can still be drawn.
  if (lz::data_x_max < lz::data_x_min) lz::data_x_min = -10.0f, lz::data_x_max = 130.0f;
  if (!keep_plot_limits) {
    lz::plot_x_min = lz::data_x_min, lz::plot_x_max = lz::data_x_max;
    lz::plot_y_min = lz::data_y_min, lz::plot_y_max = lz::data_y_max;
    // Both axes get the same limits so that equal values lie on the diagonal. With X from 5 to 80
    // and Y from 2 to 100, both run from 2 to 100.
    if (single_crystal_prf && plot_f2calc_f2obs) {
      lz::plot_y_min = lz::plot_x_min = std::min(lz::data_x_min, lz::data_y_min);
      if (lz::data_x_max <= lz::data_y_max)
        lz::plot_x_max = lz::data_y_max;
      else
        lz::plot_y_max = lz::data_x_max;
    }
  }
  macros::test_min_max(lz::plot_x_min, lz::plot_x_max, lz::plot_y_min, lz::plot_y_max, lz::data_x_min,
                       lz::data_x_max, lz::data_y_min, lz::data_y_max);
  macros::test_min_max(lz::data_x_min, lz::data_x_max, lz::data_y_min, lz::data_y_max, lz::data_x_min,
                       lz::data_x_max, lz::data_y_min, lz::data_y_max);
  // The full view is filled only while it is inverted, meaning unset. Later calls leave it alone,
  // so code that wants a new full view must invert it first.
  if (xmax_full < xmin_full)
    xmin_full = lz::plot_x_min, xmax_full = lz::plot_x_max, ymin_full = lz::plot_y_min, ymax_full = lz::plot_y_max;
  // Y can be unset on its own while the X full view is kept.
  if (ymax_full < ymin_full) ymin_full = lz::plot_y_min, ymax_full = lz::plot_y_max;
  // The window the zoom dialog proposes, until a window is set, is the data's.
  if (lz::zoom_x_max < lz::zoom_x_min) lz::zoom_x_min = lz::plot_x_min, lz::zoom_x_max = lz::plot_x_max;
  if (lz::zoom_y_max < lz::zoom_y_min) lz::zoom_y_min = lz::plot_y_min, lz::zoom_y_max = lz::plot_y_max;
  if (error_bars_on && lp::sigma.allocated()) {
    // Restarted at each call, so that bars of curves no longer shown do not keep the margin wide.
    sigma_max = -1.0e9f;
    for_each_curve([&](int k) {
      if (!shown(k)) return;
      // Either each pattern has its own column of deviations, or all of them share column 1.
      const int c = lp::sigma_arrays ? k : 1;
      if (c > lp::sigma.ubound(2)) return;
      // Stops at the shorter of the curve and the sigma array. The deviation is converted together
      // with its point's X and Y because the bar's length on a transformed Y scale depends on
      // them.
      for (int i = 1; i <= std::min(lp::nombre_de_points(k), lp::sigma.ubound(1)); ++i)
        sigma_max = std::max(sigma_max, static_cast<float>(lp::sigma_in_y_scale(lp::sigma(i, c), lp::Y(i, k), lp::X(i, k))));
    });
    // Without any deviation found, -1e9 would remain, and apply_margins would then move the lower
    // limit up by that amount instead of down.
    if (sigma_max < 0.0f) sigma_max = 0.0f;
  }
}

// Fits the Y window to the points inside the current X window, so plot_x_min and plot_x_max must
// be set and in ascending order. The limits are strict: a point exactly on one is not counted. If
// no point lies inside, the range stays inverted.
void calcul_yextrema_range() {
  lz::plot_y_min = 1.0e9f, lz::plot_y_max = -1.0e9f;
  for_each_curve([&](int k) {
    if (!shown(k)) return;
    for (int i = 1; i <= lp::nombre_de_points(k); ++i)
      if (const float x = lp::X(i, k); lz::plot_x_min < x && x < lz::plot_x_max) {
        lz::plot_y_min = std::min(lz::plot_y_min, static_cast<float>(lp::Y(i, k)));
        lz::plot_y_max = std::max(lz::plot_y_max, static_cast<float>(lp::Y(i, k)));
      }
  });
}

// ---------------------------------------------------------------- redraw

void dessin() {
  // Repeated here although calcul_extrema does it too, because that call is skipped under a zoom
  // or focus.
  set_drawing_order();
  // A zoom or focus has already chosen the window; recomputing the extrema would replace it with
  // the data's range.
  if (!lz::zoom_on && !lmo_box::focus_on) {
    calcul_extrema();
    if (lp::nb_patterns + lp::extra_pattern == 0) return;
    if (lp::navigation_buttons_shown == 1) menu_module::modif_powder_toolbar();
    apply_margins();
  } else if (lp::navigation_buttons_shown == 0) {
    menu_module::modif_powder_toolbar();
  }
  // Scans of single-crystal reflections held: the buttons and the menu entry that step through them.
  if (lmo_file::scan_2m5_mode) {
    menu_module::hkl_buttons_shown = 0;
    menu_module::modif_toolbar("hkl");
    if (sk::MenuItemRecord* item = menu_module::menu_item(220)) sk::update_menu_item(*item, sk::MenuItemEnabled);
  }
  set_frame();
  lg::new_graduations();
  // The axis values at the frame's sides, which the line dialogs offer.
  lp::frame_limits = {lg::x_axis_min, lg::x_axis_max, lg::y_axis_min, lg::y_axis_max};
  x_range_plot = lz::plot_x_max - lz::plot_x_min;
  y_range_plot = lz::plot_y_max - lz::plot_y_min;
  // Negative means unset: the first range plotted becomes the reference, and later redraws keep
  // it.
  if (x_range_ref < 0.0f) x_range_ref = x_range_plot;
  if (y_range_ref < 0.0f) y_range_ref = y_range_plot;
  redraw_one_pattern = false;
  background_mode_pending = false;
  // Everything above still runs without a window, so a command file can call this to prepare the
  // ranges and graduations before an export.
  if (!sk::window_exists(menu_module::main_window)) return;
  menu_module::follow_screen_colour();
  plot_handle = sk::start_autopaint(menu_module::main_window);
  plot_patterns(plot_handle);
  // Done at each redraw, so a change of picking mode takes effect with the next one.
  arm_mouse();
  sk::end_autopaint(plot_handle);
}

// Draws on whatever target it is given and takes the window, frame and scales from shared state,
// so dessin's preparation must come first.
void plot_patterns(int target) {
  const int background = lumeo_settings::background_plot_color;
  sk::new_pen(target, background);
  sk::new_brush(target, background);
  // The filled background goes first because it would cover anything drawn before it; the frame is
  // traced after the points so that it stays visible over them.
  sk::draw_rectangle(target, lg::frame_left, lg::frame_top, lg::frame_right, lg::frame_bottom);
  trace_des_points(target);
  lg::new_trace_cadre(target);
  if (single_crystal_prf && plot_f2calc_f2obs && draw_diagonal) {
    sk::new_pen(target, 255, sk::PenSolid, 0.001);
    sk::draw_line(target, lg::frame_right, lg::frame_top, lg::frame_left, lg::frame_bottom);
  }
  if (zero_diff_line_on) trace_zero_difference(target);
  // A line whose value lies outside the axis is skipped, since the conversion to drawing
  // coordinates does not clip it.
  if (lmo_box::draw_horizontal_line && on_frame(lmo_box::horizontal_line_y, lg::y_axis_min, lg::y_axis_max))
    trace_ligne_horizontale(target);
  if (lmo_box::draw_vertical_line && on_frame(lmo_box::vertical_line_x, lg::x_axis_min, lg::x_axis_max))
    trace_ligne_verticale(target);
  lmo_text::display_legendes(target);
  const bool rietveld_mode = lp::current_format >= 101 && lp::current_format <= 106;
  // Too many names switch the shared flag off, and it stays off for later redraws. For formats 101
  // to 106 the next line overrides this with the user's setting, so the order matters.
  if (files_to_name() > lumeo_settings::max_write_filenames) show_file_names = false;
  if (rietveld_mode) show_file_names = lumeo_settings::write_PRF_filename;
  if (show_file_names) lmo_text::display_file_name(target);
  // The font of the reflection texts is chosen while some are written.
  const bool reflection_texts = lmo_text::reflexion_text_on();
  if (sk::MenuItemRecord* item = menu_module::menu_item(820))
    sk::update_menu_item(*item, reflection_texts ? sk::MenuItemEnabled : sk::MenuItemGreyed);
  if (reflection_texts) lmo_text::display_reflexion_text(target);
  // The hook is optional and is tested before the call.
  if (show_centroid && centroid_hook) centroid_hook(target);
}

// The line runs under the difference curve, pattern 3, from its first to its last point. A zero
// index means that this span is not known.
void trace_zero_difference(int target) {
  if (diff_first_point == 0 || diff_last_point == 0 || lp::Max_Patterns < 3) return;
  // The same as window_y(-diff_shift), the height of a zero difference once the curve is lowered
  // by diff_shift. With an axis minimum of -100, a shift of 60 and a scale factor of 0.001, the
  // line is 0.04 above the frame's bottom.
  const float y = lg::frame_bottom + (diff_shift + lg::y_axis_min) * lg::y_scale_factor;
  line(target, lp::PRF_pattern_features(3).color, window_x(lp::X(diff_first_point, 3)), y,
       window_x(lp::X(diff_last_point, 3)), y);
}

void trace_ligne_horizontale(int target) {
  line(target, 0, lg::frame_left, window_y(lmo_box::horizontal_line_y), window_x(lg::x_axis_max),
       window_y(lmo_box::horizontal_line_y));
}

void trace_ligne_verticale(int target) {
  line(target, 0, window_x(lmo_box::vertical_line_x), lg::frame_bottom, window_x(lmo_box::vertical_line_x),
       window_y(lg::y_axis_max));
}

// Connects the plot code to the command table, the hooks and the command file keywords. Nothing is
// drawn here; the routines run when their command or hook is called.
void install() {
  lumeo_commands::redraw_hook = dessin;
  install_commands();
  // The number is captured by value, as the loop variable no longer exists when the command runs.
  for (const int command : {406, 408})
    lumeo_commands::installed_commands[command] = [command] { lmo_mous::picking_command(command); };
  for (const int command : {417, 418})
    lumeo_commands::installed_commands[command] = [command] { lmo_mous::edit_peaks_command(command); };
  lumeo_commands::installed_commands[611] = lmo_mous::integration_command;
  lmo_hkl::install();
  lmo_box0::instructions_hook = lmo_ins::lumeo_ins_text;
  lumeo_commands::installed_commands[125] = [] {
    if (lp::write_log_file) menu_module::write_log_file("> Save current plot as a Lumeo file: ");
    lmo_lmo::save_as_lmo();
  };
  lumeo_commands::installed_commands[116] = [] {
    if (lp::write_log_file) menu_module::write_log_file("> Display infos about the data files:");
    // Stops before the extrema are computed; otherwise they are refreshed first, so that the infos
    // do not show those of an earlier state.
    if (lp::nb_patterns == 0) return lmo_info::warning_no_file();
    calcul_extrema();
    lmo_info::display_file_infos();
  };
  lumeo_commands::installed_commands[134] = [] { lmo_bmp::create_bmp_file(""); };
  // The page's orientation asked, then the file written whichever button closed that dialog.
  lumeo_commands::installed_commands[132] = [] {
    lmo_box::orientation_box();
    lmo_ps::create_postscript_file("");
  };
  lumeo_commands::installed_commands[133] = [] {
    lmo_box::orientation_box();
    lmo_hp::create_hpgl_file("");
  };
  lumeo_commands::plot_file_reader = [] { return lmo_pgf::lecture_fichier_pgf("PGF"); };
  lumeo_commands::installed_commands[126] = [] {
    if (lp::write_log_file) menu_module::write_log_file("> Save current plot as a Lumeo file: ");
    lmo_pgf::save_as_pgf("save");
  };
  lumeo_commands::installed_commands[708] = [] {
    if (lp::write_log_file) menu_module::write_log_file("> Save as PRF template");
    lmo_pgf::save_as_pgf("PRF_template");
  };
  lumeo_commands::installed_commands[709] = [] {
    if (lp::write_log_file) menu_module::write_log_file("> Open and apply PRF template");
    std::string name;
    if (!sk::get_open_file_name(name, "Select a PRF template file (.TPL)", lp::last_dir, "PRF template", "*.TPL",
                                sk::FileMustExist))
      return;
    // Set before the read because the reader takes the template's name from this variable, not as
    // an argument.
    lmo_pgf::tpl_file_name = macros::trimmed(name);
    if (lp::write_log_file) menu_module::write_log_file(" PRF template file: " + lmo_pgf::tpl_file_name);
    if (!lmo_pgf::lecture_fichier_pgf("TPL")) return;
    // The scale in force is applied again: its legend wraps the template's Y legend.
    if (lp::y_sqrt)
      lmo_yscale::sqrt_y_scale("plot");
    else if (lp::y_log)
      lmo_yscale::log_y_scale("plot");
    else
      dessin();
  };
  menu_module::shutdown_hook = [] {
    // With no pattern loaded, nothing is written and an earlier last.pgf is left as it is.
    if (lp::nb_patterns > 0) lmo_pgf::save_as_pgf("last");
  };
  lumeo_commands::installed_commands[112] = [] {
    if (lp::write_log_file) menu_module::write_log_file("> Open a Lumeo graphic file:");
    std::string name;
    if (!sk::get_open_file_name(name, "Select a file:", lp::last_dir, "Lumeo file (*.PGF)", "*.PGF",
                                sk::FileMustExist))
      return;
    // The reader finds its file through this shared name, so it must be set before the call below.
    lmo_file::data_file_name = macros::trimmed(name);
    if (lp::write_log_file) {
      menu_module::write_log_file(" ");
      menu_module::write_log_file("file name: " + lmo_file::data_file_name);
    }
    // A failed read ends the command here, without a redraw or a menu update.
    if (!lmo_pgf::lecture_fichier_pgf("PGF")) return;
    dessin();
    menu_module::modification_menus();
  };
  // A command file's PostScript export: the plot redrawn, on a turned page.
  lumeo_commands::command_file_routines[lumeo_commands::file_command::postscript] =
      [](const lumeo_commands::keyword_entry&, const std::vector<std::string>&) {
        // Redrawn first so that the window and graduations in the shared state match the loaded
        // patterns when the export starts.
        dessin();
        lmo_ps::landscape_on = true;
        lmo_ps::create_postscript_file("CMD");
      };
  // A command file's bitmap export: the plot redrawn into a bitmap named after the data file. A
  // command file opens no window: the kit, when not yet started, draws off the screen.
  lumeo_commands::command_file_routines[lumeo_commands::file_command::bitmap] =
      [](const lumeo_commands::keyword_entry&, const std::vector<std::string>&) {
        // Must come before dessin, which needs the kit to draw.
        lumeo_commands::start_kit_off_screen();
        dessin();
        lmo_bmp::create_bmp_file("CMD");
      };
  // A command file's PLOT: with two limits, the X window between them in ascending order (a limit
  // that does not read is the data's) and the Y range of the points inside it; then the main window
  // on the patterns until the user closes it. Without a screen nobody could: the line is skipped.
  lumeo_commands::command_file_routines[lumeo_commands::file_command::plot] =
      [](const lumeo_commands::keyword_entry&, const std::vector<std::string>& limits) {
        if (!lumeo_commands::display_available()) {
          macros::show_message("! PLOT: no display to show the plot on: the line is skipped !", "Lumeo WARNING:",
                               false);
          return;
        }
        const bool loaded = lp::ok;
        lmo_box::focus_on = false;
        // Any other number of limits is ignored, and the plot shows the full range.
        if (limits.size() == 2) {
          float low = 0.0f, high = 0.0f;
          const bool low_read = runtime_format::read_list(limits[0], low) == 0;
          const bool high_read = runtime_format::read_list(limits[1], high) == 0;
          // Gives the default for a limit that cannot be read. It has to precede the two
          // assignments, which it could otherwise overwrite. With data from 5 to 90 and only the
          // second limit read, as 40, the window is 5 to 40.
          calcul_extrema();
          if (low_read) lz::plot_x_min = low;
          if (high_read) lz::plot_x_max = high;
          lumeo_commands::permut_real(lz::plot_x_min, lz::plot_x_max);
          // Comes after the limits are sorted, since a reversed window would contain no point.
          calcul_yextrema_range();
          // Makes dessin keep this window instead of computing the extrema again; it is cleared
          // after the plot so that later redraws follow the data.
          lmo_box::focus_on = true;
        }
        // The window's loop runs here, after the plot is drawn, not inside the window's making.
        lp::command_line_plot = true;
        lumeo_commands::plot_from_cmd(loaded);
        lp::command_line_plot = false;
        lmo_box::focus_on = false;
      };
  // Maps a scale number to its routine; a number outside 0 to 3 changes nothing.
  lumeo_commands::y_scale_hook = [](int scale) {
    if (scale == 0) lmo_yscale::linear_y_scale("no_plot");
    if (scale == 1) lmo_yscale::log_y_scale("no_plot");
    if (scale == 2) lmo_yscale::sqrt_y_scale("no_plot");
    if (scale == 3) lmo_yscale::y_q2_scale("no_plot");
  };
  for (const int command : {302, 303, 304, 305})
    lumeo_commands::installed_commands[command] = [command] { lmo_yscale::y_scale_command(command); };
}

}  // namespace lmo_plot
