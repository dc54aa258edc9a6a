// The HP-GL export of lumeo's plot.
#include "lmo_hp.h"

#include "lmo_box0.h"
#include "lmo_box_lines.h"
#include "lmo_box_styles.h"
#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"

#include "lmo_grad.h"
#include "lmo_page_axes.h"
#include "lmo_plot.h"
#include "lmo_plot_internal.h"
#include "lmo_text.h"

#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "second_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace lmo_hp {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace ls = lumeo_settings;
namespace pl = lmo_plot;
namespace sk = second_kit;
using namespace lmo_page_axes;

namespace {

// Stays null outside an export: create_hpgl_file points it at the open stream and clears it again
// before that stream goes away.
std::ostream* out_ = nullptr;

// Each record goes on its own line. With no stream set the record is dropped silently, so a
// drawing routine called outside an export writes nothing.
void put(const std::string& record) {
  if (out_) *out_ << record << '\n';
}

// A coordinate in F6.0: the whole number and a point in six columns.
std::string f6(float v) {
  // Rounds to whole plotter units: 6000.4 gives " 6000.". A number of more than five digits widens
  // the field instead of being cut.
  char text[32];
  std::snprintf(text, sizeof text, "%5.0f.", v);
  return text;
}

// Two decimals in at least six columns, for the sizes of symbols: 30 gives " 30.00".
std::string f62(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f", v);
  return text;
}

// The pen is lifted for the move to the first point, so a segment never joins what was drawn
// before it; it ends at the second point.
void segment(float x1, float y1, float x2, float y2) {
  positionnement_hp(x1, y1);
  ligne_hp(x2, y2);
}

// Applies the shared point test to the HP-GL frame instead of the screen's. When it returns true,
// callers take the page position of the point from pl::xpix and pl::ypix.
bool page_point(int i, int k) {
  return lmo_page_axes::page_point(i, k, {hp_x_left, hp_x_right, hp_y_bottom, hp_y_top, hp_x_scale, hp_y_scale});
}

// Data to page units: the axis minimum falls on the left edge of the frame. With hp_x_left 1500
// and 90 units per degree, a point 10 degrees above the minimum lands at 1500 + 900 = 2400.
float page_x(float x) { return (x - lg::x_axis_min) * hp_x_scale + hp_x_left; }
float page_y(float y) { return (y - lg::y_axis_min) * hp_y_scale + hp_y_bottom; }

}  // namespace

void set_output(std::ostream* out) { out_ = out; }

// The leading blank of the command and the fixed-width numbers give records such as " PU 6000.,
// 1200.".
void positionnement_hp(float x, float y) { put(" PU" + f6(x) + "," + f6(y)); }
void ligne_hp(float x, float y) { put(" PD" + f6(x) + "," + f6(y)); }
// HP-GL reads a label up to the ETX character (code 3). Without it the plotter would print the
// commands that follow as text.
void ecrire_hp(const std::string& text) { put(" LB " + macros::trimmed(text) + '\x03' + ";"); }

// Must run before any drawing, since all routines here read the values it sets. The width follows
// the screen frame and is centred on 6000: a frame_width of 0.7 gives 9000 units, from 1500 to
// 10500. The height is fixed.
void page_geometry() {
  hp_width = 9000.0f * lg::frame_width * 1.4285714f;
  hp_height = 5300.0f;
  hp_x_left = 6000.0f - 0.5f * hp_width;
  hp_x_right = hp_x_left + hp_width;
  hp_y_bottom = 1200.0f;
  hp_y_top = 6500.0f;
  // Dividing by the frame width turns the screen scale into a share of the frame, then into
  // plotter units: 0.007 / 0.7 * 9000 = 90 units per X unit. An empty frame gives a scale of zero
  // rather than a division by zero.
  hp_x_scale = lg::frame_width != 0.0f ? lg::x_scale_factor / lg::frame_width * hp_width : 0.0f;
  hp_y_scale = lg::frame_height != 0.0f ? lg::y_scale_factor / lg::frame_height * hp_height : 0.0f;
}

// Besides the frame and its graduations this sets the label direction (DI) and the character size
// (SI), which stay in force for the texts written later. It therefore comes before
// ecrire_texte_hp.
void trace_cadre_hp() {
  positionnement_hp(hp_x_left, hp_y_bottom);
  ligne_hp(hp_x_left, hp_y_top);
  ligne_hp(hp_x_right, hp_y_top);
  ligne_hp(hp_x_right, hp_y_bottom);
  ligne_hp(hp_x_left, hp_y_bottom);
  put(" DI1.0000, 0.0000; ");
  put(" SI 0.285, 0.375");
  // One pass per axis: along is the page position of a graduation, across the frame's other sides.
  for (const bool x_axis_pass : {true, false}) {
    const axis_view a = x_axis_pass ? x_axis(hp_x_left, hp_width) : y_axis(hp_y_bottom, hp_height);
    const bool grid = x_axis_pass ? lg::x_grid : lg::y_grid;
    // The sides the tics start from: bottom and top for the X axis, left and right for the Y axis.
    // The same tic code then serves both passes.
    const float low = x_axis_pass ? hp_y_bottom : hp_x_left, high = x_axis_pass ? hp_y_top : hp_x_right;
    const auto tic = [&](float along, float from, float to) {
      if (x_axis_pass)
        segment(along, from, along, to);
      else
        segment(from, along, to, along);
    };
    const int decimals = decimals_of(a, x_axis_pass ? 4 : 8);
    float spacing = 0.0f;
    for (int j = 0; j <= a.intervals; ++j) {
      const float offset = tic_offset(a, j);
      // Measured once, between the first two graduations, and used for the minor tics of the whole
      // axis. It stays zero when there is only one graduation.
      if (j == 1) spacing = offset - tic_offset(a, 0);
      const float along = a.origin + offset;
      if (grid) {
        tic(along, low, high);
      } else {
        // Without a grid the tics point into the frame from both sides, 80 units long, which is 2
        // mm.
        tic(along, low, low + 80.0f);
        tic(along, high, high - 80.0f);
      }
      const float value = a.first + j * a.step;
      // Negative values on the Y axis are labelled only when the setting allows it; their tics are
      // drawn in either case.
      const bool labelled = x_axis_pass ? lg::write_x_graduations
                                        : lg::write_y_graduations && (value >= 0.0f || ls::write_Y_negative_graduations);
      if (labelled) {
        const std::string text = graduation_text(value, decimals);
        const float length = static_cast<float>(text.size());
        // The label starts 100 units to the left per character: "20.0" begins 400 units before its
        // X graduation. On the Y axis the same shift, plus a margin of 250, makes labels of
        // different lengths end near the same column.
        if (x_axis_pass)
          positionnement_hp(along - 100.0f * length, hp_y_bottom - 500.0f);
        else
          positionnement_hp(hp_x_left - 250.0f - 100.0f * length, along - 50.0f);
        ecrire_hp(text);
      }
      // Minor tics are placed backwards from graduation j towards j - 1, so the first graduation
      // has none here. With minor = 5 and a spacing of 1000 they fall 200, 400, 600 and 800 units
      // before it, at half the length of a main tic.
      if (j >= 1 && a.minor > 1)
        for (int m = 1; m < a.minor; ++m) {
          const float at = along - static_cast<float>(m) / a.minor * spacing;
          tic(at, low, low + 40.0f);
          tic(at, high, high - 40.0f);
        }
    }
    // The loop fills only the gaps between graduations; this call fills what is left of the axis
    // before the first and after the last one.
    if (a.minor > 1 && a.intervals > 0) draw_hp_extra_minor_tics(x_axis_pass ? "x" : "y", spacing);
  }
}

void draw_hp_extra_minor_tics(const std::string& axis, float spacing) {
  if (axis != "x" && axis != "y") return;
  const bool x_axis_pass = axis == "x";
  const axis_view a = x_axis_pass ? x_axis(hp_x_left, hp_width) : y_axis(hp_y_bottom, hp_height);
  // A positive spacing is needed: the loops below step away from the graduations by fractions of
  // it, and the second one relies on rising positions to stop.
  if (a.minor <= 1 || a.axis_range == 0.0f || spacing <= 0.0f) return;
  const bool low_side = x_axis_pass ? lg::frame_bottom_side : lg::frame_left_side;
  const bool high_side = x_axis_pass ? lg::frame_top_side : lg::frame_right_side;
  const float low = x_axis_pass ? hp_y_bottom : hp_x_left, high = x_axis_pass ? hp_y_top : hp_x_right;
  const auto tics = [&](float at) {
    const auto one = [&](float from, float to) {
      if (x_axis_pass)
        segment(at, from, at, to);
      else
        segment(from, at, to, at);
    };
    if (low_side) one(low, low + 40.0f);
    if (high_side) one(high, high - 40.0f);
  };
  // Steps down from the first graduation and keeps what is still on the axis. With origin 1500,
  // first graduation 1950, spacing 1000 and minor 5, tics fall at 1750 and 1550, and 1350 is
  // dropped.
  const float first = a.origin + tic_offset(a, 0);
  for (int m = 1; m < a.minor; ++m) {
    const float at = first - static_cast<float>(m) / a.minor * spacing;
    if (at >= a.origin) tics(at);
  }
  const float last = a.origin + tic_offset(a, a.intervals);
  for (int m = 1; m < a.minor; ++m) {
    const float at = last + static_cast<float>(m) / a.minor * spacing;
    // Positions only rise here, so the first one past the end of the axis ends the work.
    if (at > a.origin + a.length) return;
    tics(at);
  }
}

// Draws around pl::xpix and pl::ypix, so page_point must have run for the point just before. The
// half-width is 20 units per unit of size: size 1.5 gives 30.
void trace_symbole_hp(int type, float size, int mode) {
  const float x = pl::xpix, y = pl::ypix, r = 20.0f * size;
  switch (type) {
    case 1: segment(x - r, y, x + r, y), segment(x, y - r, x, y + r); break;
    case 2: segment(x - r, y - r, x + r, y + r), segment(x - r, y + r, x + r, y - r); break;
    case 3:
      segment(x - r, y, x + r, y), segment(x, y - r, x, y + r);
      segment(x - r, y - r, x + r, y + r), segment(x - r, y + r, x + r, y - r);
      break;
    // The circle and the filled full wedge are both drawn around the current pen position, so the
    // pen is first moved to the centre, where no corner offset is needed.
    case 4: positionnement_hp(x, y), put(" CI " + f62(r) + ";"); return;
    case 5: positionnement_hp(x, y), put(" WG " + f62(r) + ", 0, 360; "); return;
    // Rectangles are given by their width and height from the pen position, so the pen starts at
    // the lower left corner to centre them on the point.
    case 6: positionnement_hp(x - r, y - r), put(" ER" + f62(2.0f * r) + "," + f62(2.0f * r)); break;
    case 7: positionnement_hp(x - r, y - r), put(" RR" + f62(2.0f * r) + "," + f62(2.0f * r)); break;
    case 8: segment(x, y - 2.0f * r, x, y + 2.0f * r); break;
    default: return;
  }
  // The mode is the line style of the curve; for mode 1 the pen is brought back, lifted, from the
  // end of the last stroke to the point itself.
  if (mode == 1) positionnement_hp(x, y);
}

// Each curve is drawn in two passes, all its markers and then its line or bars, so the strokes of
// markers never interrupt the line. Error bars come after all the curves.
void plot_hp() {
  pl::for_each_curve([](int k) {
    if (k < 1 || k > lp::nb_patterns + lp::extra_pattern || !lp::trace_pattern(k)) return;
    // The pl::cur_ values used below are those of this curve, so they have to be fetched before
    // the marker size or the style is tested.
    pl::get_plot_features(k);
    const int n = lp::nombre_de_points(k);
    if (std::abs(pl::cur_marker_size) > 1.0e-5f)
      for (int i = 1; i <= n; ++i)
        if (!skipped_point(i, k) && page_point(i, k)) trace_symbole_hp(pl::cur_marker, pl::cur_marker_size, pl::cur_style);
    // The first point drawn is reached with the pen up; otherwise the line would start from
    // wherever the last marker or curve left the pen.
    bool first = true;
    for (int i = 1; i <= n; ++i) {
      if (skipped_point(i, k) || !page_point(i, k)) continue;
      if (pl::cur_style == pl::continuous) {
        if (first)
          positionnement_hp(pl::xpix, pl::ypix);
        else
          ligne_hp(pl::xpix, pl::ypix);
        first = false;
      } else if (pl::cur_style == pl::histogram) {
        // A histogram is one vertical bar per point, down to the bottom of the frame whatever the
        // Y value there.
        segment(pl::xpix, pl::ypix, pl::xpix, hp_y_bottom);
      }
    }
  });
  if (!pl::error_bars_on || !lp::sigma.allocated()) return;
  const bool all_sigmas = lp::sigma_arrays;
  pl::for_each_curve([&](int k) {
    // With sigma_arrays each curve reads its own column. Otherwise column 1 is the only one used,
    // and only for curve pl::ipat_last; the other curves get no bars.
    const int c = all_sigmas ? k : 1;
    if (k < 1 || k > lp::nb_patterns + lp::extra_pattern || !lp::trace_pattern(k) || lp::sigma_read(k) == 0 ||
        c > lp::sigma.ubound(2) || (!all_sigmas && k != pl::ipat_last))
      return;
    for (int i = 1; i <= std::min(lp::nombre_de_points(k), lp::sigma.ubound(1)); ++i) {
      if (skipped_point(i, k) || !page_point(i, k)) continue;
      // The position is copied, then sigma is converted to the Y scale in use and to plotter
      // units. It is a length, so the frame offset of page_y is not added.
      const float x = pl::xpix, y = pl::ypix,
                  e = lp::sigma_in_y_scale(lp::sigma(i, c), lp::Y(i, k), lp::X(i, k)) * hp_y_scale;
      segment(x, y - e, x, y + e);
      segment(x - 25.0f, y + e, x + 25.0f, y + e);
      segment(x - 25.0f, y - e, x + 25.0f, y - e);
    }
  });
}

// The zero of the difference curve is drawn at -diff_shift on the Y axis, between the first and
// last difference points of pattern 3. A first point of 0 means there is nothing to draw.
void trace_zero_difference_hp() {
  if (pl::diff_first_point == 0 || lp::nb_patterns < 3) return;
  const float y = page_y(-pl::diff_shift);
  segment(page_x(lp::X(pl::diff_first_point, 3)), y, page_x(lp::X(pl::diff_last_point, 3)), y);
}

// No clipping is done here or in the vertical line: the caller tests first that the value lies on
// the axis.
void trace_ligne_horizontale_hp() { segment(hp_x_left, page_y(lmo_box::horizontal_line_y), hp_x_right, page_y(lmo_box::horizontal_line_y)); }

void trace_ligne_verticale_hp() { segment(page_x(lmo_box::vertical_line_x), hp_y_bottom, page_x(lmo_box::vertical_line_x), hp_y_top); }

void ecrire_texte_hp() {
  namespace lf = lmo_file;
  constexpr const char* across = " DI1.0000, 0.0000; ";
  constexpr const char* upwards = " DI0.0000, 1.0000; ";
  const float lambda = lmo_text::reflexion_wavelength();
  const std::string x_legend = macros::trimmed(lp::x_legend_text);
  if (!x_legend.empty()) {
    // Relies on the horizontal direction left by trace_cadre_hp, so it has to come before the Y
    // legend turns the labels upwards.
    positionnement_hp(hp_x_left + 0.75f * hp_width, hp_y_bottom - 1000.0f);
    ecrire_hp(x_legend);
  }
  const std::string y_legend = macros::trimmed(lmo_file::y_legend_text);
  if (!y_legend.empty()) {
    positionnement_hp(hp_x_left - (lg::write_x_graduations ? 1500.0f : 500.0f),
                      0.9f * hp_height + hp_y_bottom - 75.0f * static_cast<float>(y_legend.size()));
    put(upwards);
    ecrire_hp(y_legend);
  }
  // Cut to 48 characters and trimmed again, because the cut can leave a blank at the end that
  // would upset the centring.
  const std::string title = macros::trimmed(macros::trimmed(lmo_box0::main_legend).substr(0, 48));
  if (!title.empty()) {
    put(across);
    const float centre = hp_x_left + 0.5f * hp_width;
    // Centred by counting 125 units per character: a title of 10 characters starts 625 units left
    // of the middle.
    positionnement_hp(centre - static_cast<float>((125 * static_cast<int>(title.size())) / 2),
                      0.075f * hp_height + hp_y_top);
    ecrire_hp(title);
  }
  if (pl::show_file_names) {
    if ((lp::current_format >= 101 && lp::current_format <= 106) || lf::fit_file_loaded) {
      positionnement_hp(hp_x_right - 2200.0f, hp_y_top - 400.0f);
      ecrire_hp(lmo_text::result_file_name() + ":");
    }
    int n = 0;
    pl::for_each_curve([&](int k) {
      if (k < 1 || k > lp::nb_patterns + lp::extra_pattern || !lp::trace_pattern(k)) return;
      // Counts only the curves drawn, so hidden patterns leave no gap in the list; the lines are
      // 250 units apart, the first one 750 below the top.
      ++n;
      positionnement_hp(hp_x_right - 2000.0f, hp_y_top - 500.0f - 250.0f * static_cast<float>(n));
      ecrire_hp(lmo_text::curve_legend(k));
    });
  }
  const bool indices = read_pcr::reflection_texts_pattern;
  const bool positions = read_pcr::reflection_marks_pattern || lp::peak_search_write_2T;
  if (!indices && !positions) return;
  const bool profile = lf::prf_loaded || lf::jana_loaded || lf::rietan_loaded;
  // Chooses the pattern whose X values are the reflection positions: the file on screen for a
  // mic_plot, 4 for profile files, 5 for a fit file, else the one after the files on screen.
  const int r = lmo_box::mic_plot ? lf::num_file_on_screen : profile ? 4 : lf::fit_file_loaded ? 5
                                                                                : lf::nb_files_on_screen + 1;
  if (r < 1 || r > lp::Max_Patterns) return;
  const int points = std::min(lp::nombre_de_points(r), lp::X.extent(1));
  // The reflection table can be shorter than the pattern; a point beyond its end has an empty
  // label.
  const auto text_of = [](int i) { return i <= lp::H_ref.extent(1) ? macros::trimmed(lp::H_ref(i).label) : ""; };
  // Number of following points already merged into the last label and still to be passed over.
  int skip = 0;
  for (int i = 1; i <= points; ++i) {
    if (lmo_box::nb_excluded_regions > 0) {
      int flag = 0;
      pl::test_zone_exclue(i, r, flag);
      if (flag != 0) continue;
    }
    if (skip > 0) {
      --skip;
      continue;
    }
    const float position = lp::X(i, r);
    const float x = page_x(position);
    if (x < hp_x_left || x > hp_x_right) continue;
    const float y = page_y(lmo_box::mic_plot ? lp::Y(i, lf::num_file_on_screen) : lmo_text::profile_height(position));
    const int phase = i <= lp::H_ref.extent(1) ? lp::H_ref(i).phase : 0;
    std::string first, second;
    if (indices) {
      first = text_of(i);
      // Consecutive reflections closer than 1.0e-5 in X share one label, as separate ones would
      // print on top of each other. Three at the same position give one text with three sets of
      // indices, and skip becomes 2.
      for (int m = i + 1; m <= points && std::fabs(lp::X(m, r) - position) < 1.0e-5f; ++m) {
        first += " " + text_of(m);
        ++skip;
      }
      const int v = i <= lp::H_ref.extent(1) ? lp::H_ref(i).kvec_index : 0;
      if (profile && v != 0) first += " +k" + std::to_string(v);
      // A phase whose indices are switched off loses only that part of the label; the position
      // text can still be written.
      if (lf::prf_loaded && !lmo_text::phase_switch(lp::display_indices, phase)) first.clear();
    }
    if (positions) second = lmo_text::reflexion_position_text(position, phase, lambda);
    positionnement_hp(x, y);
    put(upwards);
    // The outer adjustment removes the joining blank when there are no indices, so the label still
    // starts at the profile.
    ecrire_hp(macros::left_adjusted(macros::trimmed(first) + " " + macros::trimmed(macros::left_adjusted(second))));
  }
}

// The geometry is computed afresh at each export, because the screen's frame and scales may have
// changed since the last one.
void create_hpgl_file(const std::string& mode) {
  page_geometry();
  const bool interactive = mode.substr(0, 3) != "CMD";
  std::string name;
  if (interactive) {
    name = hgl_file_name;
    if (!sk::get_save_file_name(name, "Select a file name to save as .HGL file:", lp::last_dir, "HPGL file",
                                "*.HGL;*.HPGL"))
      return;
    name = macros::trimmed(name);
    if (name.empty()) return;
    name = lmo_export_file::with_extension(name, ".HGL");
    lp::last_dir = std::filesystem::path(name).parent_path().string();
  } else {
    // Replaces the last extension only: "run.a.prf" gives "run.a.HGL". A current file without a
    // dot falls back on the fixed name.
    const std::string current = macros::trimmed(lp::current_file);
    const auto dot = current.rfind('.');
    name = dot == std::string::npos ? "lumeo_hgl.HGL" : current.substr(0, dot) + ".HGL";
  }
  const bool written = lmo_export_file::write_file(name, [](std::ostream& out) {
    set_output(&out);
    put(" IN; PS4;SP1;RO 0;");
    // The frame goes first for its label direction and size; the texts go last, over the finished
    // drawing.
    trace_cadre_hp();
    plot_hp();
    if (pl::zero_diff_line_on) trace_zero_difference_hp();
    if (lmo_box::draw_horizontal_line && pl::on_frame(lmo_box::horizontal_line_y, lg::y_axis_min, lg::y_axis_max))
      trace_ligne_horizontale_hp();
    if (lmo_box::draw_vertical_line && pl::on_frame(lmo_box::vertical_line_x, lg::x_axis_min, lg::x_axis_max))
      trace_ligne_verticale_hp();
    if (pl::single_crystal_prf && !pl::plot_intensity_stl && pl::draw_diagonal)
      segment(hp_x_left, hp_y_bottom, hp_x_right, hp_y_top);
    ecrire_texte_hp();
    // The stream belongs to write_file and is valid only during this call, so the pointer must not
    // outlive it.
    set_output(nullptr);
  });
  if (!written) return;
  // Both copies of the name change only after a successful write, in command mode too. Command
  // mode then stops before the message, the log and the viewer.
  hgl_file_name = name;
  lumeo_outside::hgl_file_name = name;
  if (!interactive) return;
  // The box names the file without its folder, the log the whole path.
  macros::show_message("HPGL " + std::filesystem::path(name).filename().string() + " file has been created",
                       "Lumeo message:", false);
  if (lp::write_log_file) menu_module::write_log_file(" > Save current plot as a HPGL file: " + name);
  lumeo_outside::launch_appli("HGL");
}

}  // namespace lmo_hp
