// What lumeo's plot lists under the cursor: the reflection marks of a result file highlighted and
// listed, the points of a single-crystal plot and the fitted peaks of a line-fit file picked by a
// left click of the zoom mode, the pop-up of a listing, and the locked cursor.
#include "lmo_mous.h"

#include "latx_math_general.h"
#include "lmo_box_labels.h"
#include "lmo_box_styles.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace lmo_mous {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lg = lmo_grad;
namespace ls = lumeo_settings;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

constexpr int red = 0xFF, blue = 0xFF0000;

// A listed line holds at most 128 characters.
std::string line_of(std::string text) {
  if (text.size() > 128) text.resize(128);
  return text;
}

const lp::reflection_record& record(int i) {
  static const lp::reflection_record none;
  return i >= 1 && i <= lp::H_ref.extent(1) ? lp::H_ref(i) : none;
}

bool excluded(int i, int k) {
  int flag = 0;
  lmo_plot::test_zone_exclue(i, k, flag);
  return flag != 0;
}

// The slot after the loaded patterns, when there is room for it.
int extra_slot() {
  const int n = lp::nb_patterns + 1;
  return lf::room_for_patterns && n <= lp::Max_Patterns ? n : 0;
}

// The wavelength or time-of-flight constants of the extra curve, as a copy of the reflections.
void extra_curve_constants(int n) {
  lp::longueur_d_onde(n) = lp::longueur_d_onde(1);
  if (lp::cw_data) {
    lp::longueur_d_onde(n) = lp::longueur_d_onde(lp::nb_patterns);
    lf::wavelength_given = true;
  } else if (lp::tof_data || lp::ed_data) {
    lp::p1(n) = lf::GLB8, lp::p2(n) = lf::GLB9;
    lf::tof_constants_given = true;
  }
}

// The line of reflection i of pattern 4, laid out for the result file plotted.
std::string reflection_line(int i) {
  const lp::reflection_record& r = record(i);
  const std::string label = trimmed(r.label);
  const float x = lp::X(i, 4);
  if (lf::cif_profile_loaded)
    return rf::format_line("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,3F10.5)", i, x, label, r.phase, lmo_info::propagation_vector_text(r), r.F2obs,
                           r.F2calc, r.phase_calc);
  if (lf::xnd_loaded) return rf::format_line("(1X,I6,1X,F12.4,3X,A,2X,I3,2X,I3)", i, x, label, r.phase, r.lambda_index);
  if (lf::gr_profile) return rf::format_line("(1X,I6,1X,F12.4,3X,A)", i, x, label);
  return rf::format_line("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,I3)", i, x, label, r.phase, lmo_info::propagation_vector_text(r), r.lambda_index);
}

// The normal colour of a reflection mark of a phase, and its highlight colour.
int mark_colour(int phase) {
  if (ls::colored_tics && phase >= 1 && phase <= lp::Max_Patterns) return lp::pattern_features(phase).color;
  return lp::PRF_pattern_features(4).color;
}
int highlight_colour(int phase, int n) {
  if (ls::colored_tics && phase + 1 >= 1 && phase + 1 <= lp::Max_Patterns) return lp::pattern_features(phase + 1).color;
  return n > 0 ? lp::pattern_features(n).color : (lp::PRF_pattern_features(4).color == red ? blue : red);
}

void mark_at(int target, float x, float y, int colour) {
  const lp::style_record& style = lp::PRF_pattern_features(4);
  float px = 0.0f, py = 0.0f;
  get_coord_pixel("X", x, px);
  get_coord_pixel("Y", y, py);
  lmo_plot::xpix = px, lmo_plot::ypix = py;
  sk::new_pen(target, colour);
  lmo_plot::trace_symbole(target, style.marker, style.size, colour);
}

// Puts a listed line as entry count of the pop-up, while it has room.
void popup_entry(std::vector<sk::MenuItemRecord>& popup, int count, const std::string& line) {
  if (count > static_cast<int>(popup.size())) return;
  const std::string text = trimmed(line);
  sk::set_menu_item(popup[count - 1], text.substr(std::min(text.find_first_not_of(' '), text.size())));
}

// The line of a fitted peak of a line-fit result file, with the Gaussian and Lorentzian widths of
// its pseudo-Voigt and the integral breadths.
std::string fitted_peak_line(int i) {
  const lf::profile_parameter_record p =
      i >= 1 && i <= static_cast<int>(lf::Profile_parameter.size()) ? lf::Profile_parameter[i - 1]
                                                                     : lf::profile_parameter_record{};
  const float H = p.fwhm, eta = p.eta;
  if (H < 1.0e-6f || eta > 1.0f)
    return rf::format_line("(1X,I6,1X,F10.4,3X,F10.2,2F8.4,2A)", i, lp::X(i, 5), p.intensity, H, eta, "  ******",
                           "  ******");
  const auto feta = [eta](float q) { return 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q - eta; };
  const float q = latx_math_general::brent_root(feta, 0.0f, 1.0f, 1.0e-6f);
  const float HL = q * H;
  const auto fgau = [H, HL](float HG) {
    return std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL + 2.42843f * std::pow(HG, 3.0f) * HL * HL +
           4.47163f * HG * HG * std::pow(HL, 3.0f) + 0.07842f * HG * std::pow(HL, 4.0f) + std::pow(HL, 5.0f) -
           std::pow(H, 5.0f);
  };
  const float HG = latx_math_general::brent_root(fgau, 0.0f, H, 1.0e-6f);
  const double pi = std::numbers::pi, ln2 = std::numbers::ln2;
  const float beta_G = static_cast<float>(HG / 2.0 * std::sqrt(pi / ln2));
  const float beta_L = static_cast<float>(HL * pi / 2.0);
  const float beta = static_cast<float>((pi * H / 2.0) / (eta + (1.0 - eta) * std::sqrt(pi * ln2)));
  return rf::format_line("(1X,I6,1X,F10.4,3X,F10.2,7F8.4)", i, lp::X(i, 5), p.intensity, H, eta, HG, HL, beta_G,
                         beta_L, beta);
}

// What a zoom-mode click lists: the points of a single-crystal plot (F2calc against F2obs, or
// against sin(theta)/lambda or the flipping ratio), the fitted peaks of a line-fit file, the
// reflections of a microstructure plot or the reflection texts of a plot graphic file.
enum class pick_kind { f2_plot, stl_plot, fitted_peaks, microstructure, plot_file_texts };

// The points scanned, the test, the line, the style of the copies.
struct listing {
  pick_kind kind = pick_kind::f2_plot;
  int pattern = 0;                      // the pattern scanned
  bool test_y = true;                   // the pick tests Y too
  bool full_redraw = false;             // the copies are shown by a full redraw, else added
  lp::style_record style = {};          // the style of the copies
  std::string label = "selected_(hkl)";
};

bool single_crystal(const listing& l) { return l.kind == pick_kind::f2_plot || l.kind == pick_kind::stl_plot; }

std::string point_line(const listing& l, int i) {
  const lp::reflection_record& r = record(i);
  const std::string label = trimmed(r.label);
  const int p = l.pattern;
  switch (l.kind) {
    case pick_kind::fitted_peaks:
      return fitted_peak_line(i);
    case pick_kind::f2_plot:
      return rf::format_line("(1X,I6,1X,F12.4,1X,F12.4,3X,A,1X,I2,4X,A)", i, lp::X(i, 1), lp::Y(i, 1), label,
                             r.phase, lmo_info::propagation_vector_text(r));
    case pick_kind::stl_plot:
      return rf::format_line("(1X,I6,3(1X,F12.4),3X,A,1X,I2,4X,A)", i, lp::X(i, 1), lp::Y(i, 1), lp::Y(i, 2),
                             label, r.phase, lmo_info::propagation_vector_text(r));
    case pick_kind::microstructure:
      return rf::format_line("(1X,I6,2(1X,F12.4),5X,A)", i, lp::X(i, p), lp::Y(i, p), label);
    case pick_kind::plot_file_texts:
      return rf::format_line("(1X,I6,1X,F12.4,3X,A)", i, lp::X(i, p), label);
  }
  return {};
}

// The style records the redraw takes for pattern k of a microstructure plot.
lp::style_record& microstructure_style(int k) {
  return lmo_plot::plot_file_mode ? lp::MIC_pattern_features(k) : lp::pattern_features(k);
}

// The listing of a click, when the plot offers one.
std::optional<listing> click_listing() {
  if (lf::sc_plot && lf::f2_vs_f2_plot) {
    const lp::style_record& first = lp::PRF_pattern_features(1);
    return listing{.kind = pick_kind::f2_plot, .pattern = 1, .style = {red, 5, first.size, 0, first.pen_width}};
  }
  if (lf::sc_plot && (lf::stl_axis || lf::flipping_ratio_plot)) {
    const lp::style_record& first = lp::PRF_pattern_features(1);
    return listing{.kind = pick_kind::stl_plot,
                   .pattern = 1,
                   .test_y = false,
                   .full_redraw = true,
                   .style = {red, 5, first.size, 0, first.pen_width}};
  }
  if (lp::Max_Patterns >= 5 && lp::trace_pattern(5) != 0 && lf::fit_file_loaded) {
    const lp::style_record& fitted = lp::PMF_pattern_features(5);
    return listing{.kind = pick_kind::fitted_peaks,
                   .pattern = 5,
                   .style = {fitted.color == red ? blue : red, fitted.marker, fitted.size, 0, fitted.pen_width}};
  }
  const int current = std::max(lf::num_file_on_screen, 1);
  if (lf::nb_files_on_screen == 1 && lmo_box::mic_plot && lmo_box::mic_with_hkl && current <= lp::nb_patterns) {
    const lp::style_record& shown = microstructure_style(current);
    return listing{.kind = pick_kind::microstructure,
                   .pattern = current,
                   .test_y = false,
                   .style = {red, shown.marker, shown.size, 0, shown.pen_width}};
  }
  const int texts = read_pcr::hkl_pattern;
  if (read_pcr::hkl_texts_loaded && texts >= 1 && texts <= lp::nb_patterns) {
    if (lf::f2_vs_f2_plot || lf::stl_axis || lf::flipping_ratio_plot)
      return listing{.kind = pick_kind::plot_file_texts,
                     .pattern = texts,
                     .style = {red, 5, lp::pattern_features(texts).size, 0, lp::pattern_features(texts).pen_width},
                     .label = "selected_point"};
    const lp::style_record& shown = lp::pattern_features(texts);
    return listing{.kind = pick_kind::plot_file_texts,
                   .pattern = texts,
                   .style = {shown.color == red ? blue : red, shown.marker, shown.size, shown.style, shown.pen_width},
                   .label = "selected_point"};
  }
  return std::nullopt;
}

// Whether the reflection marks of a result file are on the plot.
bool result_reflections_shown() {
  return lp::Max_Patterns >= 4 && lp::trace_pattern(4) != 0 &&
         (lf::prf_loaded || lf::jana_loaded || lf::rietan_loaded || lf::cif_profile_loaded ||
          (lf::xnd_loaded && lf::xnd_hkl_file_present));
}

// The first n of first .. last (stepping by step) for which the indices of b are n times those
// of a; 0 when none. Indices all 0 are the multiple of nothing.
int order_of(const lp::reflection_record& a, const lp::reflection_record& b, int first, int last, int step) {
  if (a.h == 0 && a.k == 0 && a.l == 0) return 0;
  for (int n = first; step > 0 ? n <= last : n >= last; n += step)
    if (b.h == n * a.h && b.k == n * a.k && b.l == n * a.l) return n;
  return 0;
}

// The reflections of a microstructure plot related to reflection i: its multiples, then the
// multiples of the reflection it is a multiple of, each line with its order.
std::vector<std::pair<int, std::string>> related_reflections(int p, int i) {
  std::vector<std::pair<int, std::string>> lines;
  const int n_points = std::min(lp::nombre_de_points(p), lp::H_ref.extent(1));
  const lp::reflection_record& picked = record(i);
  const auto line = [p](int j, int n) {
    return rf::format_line("(1X,I6,2(1X,F12.4),5X,A,5X,A,I1)", j, lp::X(j, p), lp::Y(j, p), trimmed(record(j).label),
                           " << n = ", n);
  };
  for (int j = 1; j <= n_points; ++j)
    if (const int n = order_of(picked, record(j), 2, 8, 1); n > 0) lines.emplace_back(j, line(j, n));
  int base = 0, m = 0;
  for (int j = 1; j <= n_points && base == 0; ++j)
    if ((m = order_of(record(j), picked, 8, 2, -1)) > 0) base = j;
  if (base == 0) return lines;
  for (int j = 1; j <= n_points; ++j) {
    const int n = order_of(record(base), record(j), 1, 8, 1);
    if (n > 0 && record(j).label != picked.label) lines.emplace_back(j, line(j, n) + "/" + std::to_string(m));
  }
  return lines;
}

void list_points(int window, sk::Point point, float cx, float cy, const listing& l) {
  const int n = extra_slot();
  const int p = l.pattern;
  int count = 0;
  // One listed point: its line in the information window and the pop-up, its copy in the extra curve.
  const auto list = [&](int i, const std::string& text) {
    ++count;
    const std::string line = line_of(text);
    if (l.kind == pick_kind::fitted_peaks)
      lmo_info::affichage_info_reflexions_pmf(line);
    else
      lmo_info::affichage_info_reflexions(line);
    popup_entry(pick_popup, count, line);
    if (n == 0 || count > lp::Max_Points) return;
    lp::extra_pattern = 1;
    lp::X(count, n) = lp::X(i, p), lp::Y(count, n) = lp::Y(i, p);
    if (single_crystal(l)) {
      if (n <= lp::PRF_pattern_features.extent(1)) lp::PRF_pattern_features(n) = l.style;
      lp::longueur_d_onde(n) = lp::longueur_d_onde(1);
    } else if (l.kind == pick_kind::microstructure) {
      microstructure_style(n) = l.style;
    } else {
      lp::pattern_features(n) = l.style;
    }
  };
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    float px = 0.0f, py = 0.0f;
    get_coord_pixel("X", lp::X(i, p), px);
    get_coord_pixel("Y", lp::Y(i, p), py);
    if (!(std::fabs(cx - px) < pick_tol_x()) || (l.test_y && !(std::fabs(cy - py) < pick_tol_y()))) continue;
    list(i, point_line(l, i));
    if (l.kind == pick_kind::microstructure)
      for (const auto& [j, line] : related_reflections(p, i)) list(j, line);
  }
  if (l.kind == pick_kind::microstructure) lmo_info::affichage_info_reflexions("");
  if (n == 0) return;
  lp::nombre_de_points(n) = std::min(count, lp::Max_Points);
  lp::trace_pattern(n) = 1;
  lp::data_file_features(n).title = l.label;
  if (single_crystal(l)) sc_selection_pattern = n;
  if (count == 0) return;
  // The (hkl) buttons show: the points picked can be stepped through.
  menu_module::hkl_buttons_shown = 0;
  menu_module::modif_toolbar("hkl");
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = lp::nb_patterns + lp::extra_pattern, lmo_plot::ipat_step = 1;
  if (l.full_redraw) {
    lmo_plot::dessin();
  } else {
    const int target = sk::restart_autopaint(window);
    lmo_plot::trace_des_points(target);
    sk::end_autopaint(target);
    if (single_crystal(l)) lmo_plot::dessin();
  }
  show_pick_popup(window, point.x + 10, point.y, count);
}

}  // namespace

float pick_tol_x() { return 0.005f * (lg::frame_right - lg::frame_left); }
float pick_tol_y() { return 0.01f * (lg::frame_bottom - lg::frame_top); }

int affichage_hkl(int window, const std::string& action, int& count, float x, float y,
                  std::vector<sk::MenuItemRecord>& popup) {
  count = 0;
  const bool click = trimmed(action) == "click";
  const int n = extra_slot();
  std::vector<float> found_X, found_Y;
  std::vector<int> found_phase;
  for (int i = 1; i <= lp::nombre_de_points(4); ++i) {
    float px = 0.0f, py = 0.0f;
    get_coord_pixel("X", lp::X(i, 4), px);
    get_coord_pixel("Y", lp::Y(i, 4), py);
    if (excluded(i, 4)) continue;
    if (std::fabs(x - px) > pick_tol_x() || std::fabs(y - py) > pick_tol_y()) continue;
    ++count;
    const std::string line = line_of(reflection_line(i));
    if (click) {
      lmo_info::affichage_info_reflexions(line);
      popup_entry(popup, count, line);
    }
    found_X.push_back(lp::X(i, 4)), found_Y.push_back(lp::Y(i, 4)), found_phase.push_back(record(i).phase);
    if (n > 0 && count <= lp::Max_Points) {
      lp::X(count, n) = lp::X(i, 4), lp::Y(count, n) = lp::Y(i, 4);
      const lp::style_record& ticks = lp::PRF_pattern_features(4);
      lp::pattern_features(n) = {ticks.color == red ? blue : red, ticks.marker, ticks.size, 0,
                                 lp::pattern_features(n).pen_width};
      extra_curve_constants(n);
    }
  }
  if (count == 0) return 0;
  const int target_window = window;
  if (nb_marks_drawn > 0) {
    const int target = sk::start_direct_draw(target_window);
    for (int k = 0; k < nb_marks_drawn && k < static_cast<int>(marks_X.size()); ++k) {
      mark_at(target, marks_X[k], marks_Y[k], ls::background_plot_color);
      mark_at(target, marks_X[k], marks_Y[k], mark_colour(marks_phase[k]));
    }
    sk::end_direct_draw(target);
  }
  const int target = sk::start_direct_draw(target_window);
  for (std::size_t k = 0; k < found_X.size(); ++k)
    mark_at(target, found_X[k], found_Y[k], highlight_colour(found_phase[k], n));
  sk::end_direct_draw(target);
  marks_X = found_X, marks_Y = found_Y, marks_phase = found_phase;
  nb_marks_drawn = count;
  return 0;
}

void show_pick_popup(int window, int x, int y, int count) {
  pick_popup_count = std::min(count, pick_popup_room);
  if (count > pick_popup_room) {
    // No room for the rest: the last entry says where the whole listing is.
    sk::set_menu_item(pick_popup[pick_popup_room - 1],
                      "... " + std::to_string(count - pick_popup_room + 1) + " more: see the information window",
                      "", nullptr, 0, sk::MenuItemGreyed);
  }
  sk::Rect client;
  sk::get_rect(window, 1, client);
  sk::pop_up_menu(pick_popup, window, client.left + x, client.top + y, 256, pick_popup_count);
}

void zoom_left_click(int window, sk::Point point, float cx, float cy) {
  zoom_pick_shown = true;
  if (pick_popup_count > 0) sk::destroy_menu(pick_popup, pick_popup_count);
  pick_popup_count = 0;
  for (sk::MenuItemRecord& entry : pick_popup) entry = {};
  if (result_reflections_shown() && !lf::sc_plot) {
    int count = 0;
    affichage_hkl(window, "click", count, cx, cy, pick_popup);
    if (count > 0 && extra_slot() > 0) show_pick_popup(window, point.x, point.y + 60, count);
    return;
  }
  if (const std::optional<listing> l = click_listing()) list_points(window, point, cx, cy, *l);
}

void locked_cursor_routine(int window, float x, float) {
  const int k = std::max(lf::num_file_on_screen, 1);
  if (k > lp::nb_patterns) return;
  int found = 0;
  for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
    float px = 0.0f;
    get_coord_pixel("X", lp::X(i, k), px);
    if (std::fabs(x - px) <= 0.25f * pick_tol_x()) found = i;  // the last match wins
  }
  if (found == 0) return;
  const lp::style_record& current = lp::pattern_features(k);
  // A curve drawn without markers would leave the locked cursor's mark invisible: it gets a size.
  const float size = current.size >= 1.0f ? current.size : 3.0f;
  const lp::style_record mark = {current.color == red ? blue : red, 5, size, current.style, current.pen_width};
  const int n = extra_slot();
  if (n > 0) {
    lp::X(1, n) = lp::X(found, k), lp::Y(1, n) = lp::Y(found, k);
    lp::pattern_features(n) = {mark.color, mark.marker, mark.size, lp::pattern_features(n).style, mark.pen_width};
    extra_curve_constants(n);
  }
  const float fx = lp::X(found, k), fy = lp::Y(found, k);
  if (nb_marks_drawn > 0 && !marks_X.empty()) {
    const lp::style_record& last = lp::pattern_features(lp::nb_patterns);
    const int target = sk::start_direct_draw(window);
    const auto draw = [&](float dx, float dy, int marker, float size, int colour) {
      get_coord_pixel("X", dx, lmo_plot::xpix);
      get_coord_pixel("Y", dy, lmo_plot::ypix);
      sk::new_pen(target, colour);
      lmo_plot::trace_symbole(target, marker, size, colour);
    };
    draw(marks_X[0], marks_Y[0], mark.marker, mark.size, ls::background_plot_color);
    draw(marks_X[0], marks_Y[0], last.marker, last.size, last.color);
    draw(fx, fy, mark.marker, mark.size, mark.color);
    sk::end_direct_draw(target);
    float wx = 0.0f, wy = 0.0f;
    get_coord_pixel("X", fx, wx);
    get_coord_pixel("Y", fy, wy);
    affichage_coordonnees_point(window, wx, wy);
  }
  marks_X = {fx}, marks_Y = {fy}, marks_phase = {0};
  nb_marks_drawn = 1;
}

}  // namespace lmo_mous
