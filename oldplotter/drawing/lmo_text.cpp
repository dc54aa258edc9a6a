// The legends, title and curve names of lumeo's plot.
#include "lmo_text.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_labels.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lmo_yscale.h"
#include "lumeo_params.h"
#include "lumeo_services.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "read_pcr.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace lmo_text {

namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

// The kit shows UTF-8: the Latin-1 texts of older files are converted.
std::string shown(const std::string& text) { return macros::utf8_text(text); }

// Whether the legend's text is a leading part of a standard legend.
bool is_legend(const std::string& legend, const std::string& standard) {
  return !legend.empty() && standard.compare(0, legend.size(), legend) == 0;
}

// Writes the text at (x, y) in the font turned by the angle.
void write(int target, const std::string& text, float x, float y, int colour, int font, float angle) {
  sk::write_text(target, shown(text), x, y, colour, -1, lumeo_services::use_font(target, font, angle));
}

// Writes the texts one after another from (x, y), in the font turned by the angle.
void write_texts(int target, const std::vector<std::string>& texts, float x, float y, int colour, int font,
                 float angle) {
  const int turned = lumeo_services::use_font(target, font, angle);
  double at = x;
  for (const std::string& text : texts) {
    sk::write_text(target, text, at, y, colour, -1, turned);
    at += sk::get_text_extent(target, text);
  }
}

}  // namespace

void display_legendes(int target) {
  const std::string x_legend = macros::trimmed(lp::x_legend_text);
  const lp::position_record& xp = lp::x_legend_position;
  if (!x_legend.empty()) {
    // The Greek letters of the standard legends are written as such in the legend's own font.
    if (is_legend(x_legend, "2 Theta (deg.)"))
      write_texts(target, {"2\u03b8 (\u00b0)"}, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font, xp.angle);
    else if (is_legend(x_legend, "t.o.f. (microsec.)"))
      write_texts(target, {"t.o.f. (\u03bcsec.)"}, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font, xp.angle);
    else if (is_legend(x_legend, "sinTheta / lambda (\u00c5-1)"))
      write_texts(target, {"sin\u03b8 /\u03bb (\u00c5-1)"}, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font,
                  xp.angle);
    else
      write(target, x_legend, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font, xp.angle);
  }
  const std::string y_legend = shown(macros::trimmed(lmo_file::shown_y_legend()));
  if (!y_legend.empty()) {
    const lp::position_record& yp = lp::y_legend_position;
    const int font = lumeo_services::use_font(target, lp::y_legend_font, yp.angle);
    // A legend turned up the window begins low enough for its end to show (one turned down high
    // enough), and one beside the frame's left side stands clear of the Y graduations' labels.
    constexpr float margin = 0.01f;
    const auto [wide, high] = sk::get_text_box(target, y_legend);
    const double turn = std::sin(yp.angle * std::numbers::pi / 180.0);
    float x = yp.x, y = yp.y;
    if (turn > 0.5 && y - high < margin) y = std::min(1.0f - margin, static_cast<float>(high) + margin);
    if (turn < -0.5 && y + high > 1.0f - margin) y = std::max(margin, 1.0f - margin - static_cast<float>(high));
    const float labels = lmo_grad::y_labels_left - margin;
    if (turn > 0.5 && x < lmo_grad::frame_left && x + wide > labels) x = std::max(0.0f, labels - static_cast<float>(wide));
    sk::write_text(target, y_legend, x, y, lp::y_legend_color, -1, font);
  }
  const std::string title = macros::trimmed(lmo_box0::main_legend);
  if (title.empty()) return;
  const lp::position_record& tp = lp::title_position;
  float x = tp.x;
  if (x < 0.0f) {
    sk::new_font(target, sk::get_font_data(lp::title_font));
    x = static_cast<float>(0.5 - 0.5 * sk::get_text_extent(target, shown(title)));
  }
  write(target, title, x, tp.y, lp::title_color, lp::title_font, tp.angle);
}

std::string curve_legend(int k) {
  // A curve read without a title is named by its file.
  const std::string title = macros::trimmed(lp::data_file_features(k).title);
  return title.empty() ? macros::trimmed(lp::data_file_features(k).short_name) : title;
}

namespace {

// The curves that the file-name legend names, in the drawing order: the shown ones but the
// reflection texts of a plot graphic file, which are labels, not a curve of their own.
std::vector<int> named_curves() {
  namespace pl = lmo_plot;
  std::vector<int> curves;
  for (int k = pl::ipat_first; pl::ipat_step > 0 ? k <= pl::ipat_last : k >= pl::ipat_last; k += pl::ipat_step) {
    if (lp::trace_pattern(k) == 0) continue;
    if (read_pcr::hkl_texts_loaded && read_pcr::reflection_texts_pattern && k == read_pcr::hkl_pattern) continue;
    curves.push_back(k);
  }
  return curves;
}

// The margins kept between the file-name legend and the right side of the window, and of the
// frame (clear of the ticks on its inner side).
constexpr double legend_margin = 0.01, frame_margin = 0.02;

}  // namespace

std::string result_file_name() {
  // The result file by its name, as the printed pages give it, whatever folder it was opened from:
  // the file of the first curve, which a result file's reading gives each of its curves.
  std::string name, folder;
  if (lp::data_file_features.extent(1) >= 1)
    macros::get_name_directory(macros::trimmed(lp::data_file_features(1).file_name), name, folder);
  return name;
}

void display_file_name(int target) {
  namespace pl = lmo_plot;
  const lp::position_record& fp = lp::file_names_position;
  const std::string heading =
      lp::current_format >= 101 && lp::current_format <= 106 ? shown(result_file_name() + ":") : std::string();
  const std::vector<int> curves = named_curves();
  std::vector<std::string> entries;
  for (const int k : curves)
    entries.push_back(shown(runtime_format::format_line("(I6,2A)", k, ". ", curve_legend(k))));
  // A legend written across the window whose right end (a long file name, or the name in a narrow
  // window, where the text takes more of the width) would cross the frame it begins in is moved
  // left by its measured width until it ends within the frame, as far as the frame's left side
  // allows; one that the window would still cut is moved on until it ends within the window, as
  // far as the window's left side allows.
  float x = fp.x;
  if (fp.angle == 0.0f) {
    lumeo_services::use_font(target, lp::file_name_font, fp.angle);
    double right = heading.empty() ? 0.0 : fp.x - 0.025 + sk::get_text_extent(target, heading);
    for (const std::string& entry : entries) right = std::max(right, fp.x + sk::get_text_extent(target, entry));
    const double indent = heading.empty() ? 0.0 : 0.025;
    const auto move_left = [&](double end, double leftmost) {
      if (right <= end) return;
      const double moved = std::max(x - (right - end), std::min<double>(x, leftmost + indent));
      right -= x - moved;
      x = static_cast<float>(moved);
    };
    if (fp.x >= lmo_grad::frame_left && fp.x < lmo_grad::frame_right)
      move_left(lmo_grad::frame_right - frame_margin, lmo_grad::frame_left + frame_margin);
    move_left(1.0 - legend_margin, legend_margin);
  }
  if (!heading.empty())
    write(target, heading, x - 0.025f, fp.y - 0.025f, lp::title_color, lp::file_name_font, fp.angle);
  for (std::size_t line = 0; line < curves.size(); ++line) {
    const int k = curves[line];
    const float y = fp.y + 0.025f * static_cast<float>(line);
    pl::get_plot_features(k);
    write(target, entries[line], x, y, pl::cur_color, lp::file_name_font, fp.angle);
    if (curve_legend(k) == "_") continue;
    pl::xpix = x, pl::ypix = y + 0.01f;
    sk::new_pen(target, pl::cur_color, sk::PenSolid, std::nullopt, std::max(pl::cur_pen_width, 1));
    pl::trace_symbole(target, pl::cur_marker, pl::cur_marker_size, pl::cur_color);
    if (pl::cur_style >= pl::continuous && pl::cur_style <= pl::dotted) {
      sk::new_pen(target, pl::cur_color,
                  pl::cur_style == pl::dashed  ? sk::PenDash
                  : pl::cur_style == pl::dotted ? sk::PenDot
                                                : sk::PenSolid,
                  std::nullopt, std::max(pl::cur_pen_width, 1));
      sk::draw_line(target, pl::xpix + 0.01, pl::ypix, pl::xpix - 0.01, pl::ypix);
    }
  }
}

// ---------------------------------------------------------------- reflection texts

namespace {

namespace lf = lmo_file;
namespace lg = lmo_grad;

constexpr float coincidence = 1.0e-5f, eps = 1.0e-6f;

bool quarvel_profile() { return lp::current_format == 101; }

// The curve of the reflections labelled.
int labelled_curve() {
  if (read_pcr::hkl_texts_loaded) return read_pcr::hkl_pattern;
  if (lmo_plot::plot_file_mode) return lf::num_file_on_screen;
  if (lf::cif_profile_loaded || lf::jana_loaded || lf::rietan_loaded || quarvel_profile())
    return read_pcr::refl_file_loaded ? lf::nb_files_on_screen + 1 : 4;
  if (lmo_box::peak_list_shown) return lp::nb_patterns;
  if (lf::pmf_loaded) return 5;
  return lf::nb_files_on_screen + 1;
}

const lp::reflection_record& record(int j) {
  static const lp::reflection_record none;
  return j >= 1 && j <= lp::H_ref.extent(1) ? lp::H_ref(j) : none;
}

bool excluded(int j, int r) {
  int flag = 0;
  lmo_plot::test_zone_exclue(j, r, flag);
  return flag != 0;
}

std::string position_of(float x) { return runtime_format::format_line("(F12.4)", x); }

// The d part of a label, empty when d is not a number (a reflection at 0).
std::string d_part(float x, float lambda) {
  const double d = lambda / (2.0 * std::sin(x * std::numbers::pi / 360.0));
  if (!std::isfinite(d)) return {};
  return "[d = " + macros::trimmed(macros::left_adjusted(runtime_format::format_line("(F12.4)", d))) + " A]";
}

}  // namespace

float reflexion_wavelength() {
  static int remembered = 1;
  int first = 0;
  for (int i = 1; i <= std::min(lp::nb_patterns, lp::Max_Patterns) && first == 0; ++i)
    if (lp::trace_pattern(i) != 0) first = remembered = i;
  if (lf::nb_files_on_screen == 1 && lf::num_file_on_screen >= 1 && lf::num_file_on_screen <= lp::Max_Patterns)
    return lp::longueur_d_onde(lf::num_file_on_screen);
  return lp::longueur_d_onde(remembered);
}

float profile_height(float x) {
  const int n = std::max(lp::nombre_de_points(1), 1);
  int k = n;
  for (int i = 2; i <= n; ++i)
    if (static_cast<float>(lp::X(i, 1)) > x) {
      k = i;
      break;
    }
  float h = static_cast<float>(std::max({lp::Y(k, 1), lp::Y(std::max(k - 1, 1), 1), lp::Y(std::max(k - 2, 1), 1)}));
  if (lp::Max_Patterns >= 2) h = std::max(h, static_cast<float>(lp::Y(k, 2)));
  return h;
}

bool phase_switch(const latx::barray1<int>& table, int phase) {
  if (read_pcr::refl_file_loaded || read_pcr::hkl_texts_loaded || phase < 1) return true;
  return phase <= table.extent(1) && table(phase) != 0;
}

std::string reflexion_position_text(float x, int phase, float lambda) {
  if (lambda < eps || lp::X_space != 1) return position_of(x);
  const bool at = phase_switch(lp::display_position, phase), d = phase_switch(lp::display_d, phase);
  const std::string dp = d_part(x, lambda);
  if (at && d) return position_of(x) + (dp.empty() ? "" : " " + dp);
  if (at) return position_of(x);
  if (d) return dp.empty() ? "" : " " + dp;
  return {};
}

bool reflexion_text_on() { return lmo_box::reflexion_texts_written(); }

std::vector<reflexion_label> reflexion_labels() {
  std::vector<reflexion_label> labels;
  const int r = labelled_curve();
  if (r < 1 || r > lp::Max_Patterns) return labels;
  const bool indices = read_pcr::reflection_texts_pattern, positions = lp::peak_search_write_2T;
  const bool d_asked = lumeo_settings::peak_search_write_d, peaks = lmo_box::peak_list_shown;
  // The texts of a plot graphic file are labels as they were read, at the heights of their points.
  const bool plot_file_texts = read_pcr::hkl_texts_loaded;
  const bool reflections_file = read_pcr::refl_file_loaded || plot_file_texts, quarvel = quarvel_profile();
  const int format = lp::current_format;
  const bool vectors_named = !reflections_file && ((format >= 101 && format <= 103) || format == 105);
  const float lambda = reflexion_wavelength();
  const bool d_possible = lambda >= eps && lp::X_space == 1;
  // The heights are kept on the curve after the reflections, when it exists.
  const bool keep_heights = (indices || positions) && r + 1 <= lp::Max_Patterns && !plot_file_texts;
  const int n = std::min(lp::nombre_de_points(r), lp::X.extent(1));
  int skip = 0;
  for (int j = 1; j <= n; ++j) {
    const lp::reflection_record& h = record(j);
    if (h.lambda_index == 2) continue;
    if (quarvel && !reflections_file && !phase_switch(lp::display_indices, h.phase) && !positions) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (lmo_box::nb_excluded_regions > 0 && excluded(j, r)) continue;
    const float x = lp::X(j, r);
    const float xpix = (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left;
    if (xpix < lg::frame_left || xpix > lg::frame_right) continue;
    float ypix = 0.0f;
    if (!lmo_plot::plot_file_mode) {
      const float height = plot_file_texts ? lp::Y(j, r) : profile_height(x);
      if (keep_heights) lp::Y(j, r + 1) = height;
      ypix = lg::frame_bottom - (height - lg::y_axis_min) * lg::y_scale_factor;
      if (ypix < lg::frame_top) ypix = lg::frame_top * 1.2f;
    } else {
      ypix = lg::frame_bottom - (static_cast<float>(lp::Y(j, r)) - lg::y_axis_min) * lg::y_scale_factor;
    }
    std::string text;
    if (!indices) {
      const std::string d = d_part(x, lambda);
      if (!positions)
        text = peaks && d_asked ? d : "";
      else if (!d_possible)
        text = position_of(x);
      else if (peaks)
        text = position_of(x) + (d_asked && !d.empty() ? " " + d : "");
      else
        text = reflexion_position_text(x, h.phase, lambda);
    } else {
      std::string hkl = macros::trimmed(h.label);
      // Reflections at the same place share the label; those of the second wavelength, never
      // labelled, are left out of it.
      for (int m = j + 1; m <= n && std::fabs(lp::X(m, r) - x) < coincidence; ++m)
        if (record(m).lambda_index != 2 && phase_switch(lp::display_indices, record(m).phase)) {
          hkl += "  " + macros::trimmed(record(m).label);
          ++skip;
        }
      if (vectors_named && h.kvec_index != 0) hkl += " + k" + std::to_string(h.kvec_index);
      if (!reflections_file && !phase_switch(lp::display_indices, h.phase)) hkl.clear();
      text = hkl;
      if (positions) text += "  " + reflexion_position_text(x, h.phase, lambda);
    }
    if (quarvel && !indices && !positions) text.clear();
    text = macros::trimmed(text);
    if (!text.empty()) labels.push_back({xpix - 0.01f, ypix - 0.025f, text});
  }
  return labels;
}

void display_reflexion_text(int target) {
  lumeo_services::use_font(target, lp::hkl_indices_font, lp::hkl_indices_angle);
  for (const reflexion_label& label : reflexion_labels())
    sk::write_text(target, shown(label.text), label.x, label.y, lp::hkl_indices_color, -1, 0);
}

}  // namespace lmo_text
