// The reflection lists of lumeo's plot and the steps from one reflection to the next.
#include "lmo_hkl.h"

#include "lmo_2m5.h"

#include "lmo_box.h"
#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_mous.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace lmo_hkl {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lg = lmo_grad;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

// Serves both as the smallest wavelength counted as known and as the margin between positions when
// stepping.
constexpr float eps = 1.0e-6f;

void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(line);
}

bool excluded(int j, int r) {
  int flag = 0;
  lmo_plot::test_zone_exclue(j, r, flag);
  return flag != 0;
}

// The limits are the axis ends left by lmo_grad::new_graduations, both included, so the lists
// follow the present zoom.
bool in_view(int j, int r) {
  const float x = lp::X(j, r);
  return x >= lg::x_axis_min && x <= lg::x_axis_max;
}

// A curve can hold more points than there are reflection records, so an index outside H_ref gets a
// shared blank record. It is static so that the returned reference stays valid.
const lp::reflection_record& record(int j) {
  static const lp::reflection_record none;
  return j >= 1 && j <= lp::H_ref.extent(1) ? lp::H_ref(j) : none;
}

// Cuts or pads to exactly 24 characters, which keeps the columns after the label aligned from line
// to line.
std::string first_24(const std::string& text) {
  std::string t = text.substr(0, 24);
  t.resize(24, ' ');
  return t;
}

// The branches follow those of bragg_line, so a column changed in one has to be changed in the
// other. An X_space outside 1 to 5 takes the Bragg position header, which also keeps the array
// index in range.
std::string bragg_header() {
  if (lf::sc_plot) {
    if (lf::f2_vs_f2_plot) return " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
    if (lf::stl_axis) return " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
    return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
  }
  static const std::array<const char*, 5> headers = {
      " number  Bragg position     ( h k l)             phase    kx  ky  kz",
      " number  Q (\u00c5-1)            ( h k l)             phase    kx  ky  kz",
      " number  d (\u00c5)              ( h k l)             phase    kx  ky  kz",
      " number  sinTheta/lambda    ( h k l)             phase    kx  ky  kz",
      " number  1/d (\u00c5-1)          ( h k l)             phase    kx  ky  kz"};
  return lp::X_space >= 1 && lp::X_space <= 5 ? headers[lp::X_space - 1] : headers[0];
}

// Single crystal plots read position and values from curves 1 and 2; the others take the position
// from curve 4. Format 105 is tested before gr_profile, so its lines carry the structure factors
// and phase even when both hold.
std::string bragg_line(int j) {
  const lp::reflection_record& h = record(j);
  const std::string hkl = first_24(h.label), k = lmo_info::propagation_vector_text(h);
  if (lf::sc_plot) {
    if (lf::f2_vs_f2_plot)
      return rf::format_line("(1X,I6,2(1X,F12.4),3X,A24,1X,I2,4X,A)", j, lp::X(j, 1), lp::Y(j, 1), hkl, h.phase, k);
    if (lf::stl_axis)
      return rf::format_line("(1X,I6,3(1X,F12.4),3X,A24,1X,I2,4X,A)", j, lp::X(j, 1), lp::Y(j, 1), lp::Y(j, 2), hkl,
                             h.phase, k);
    return rf::format_line("(1X,3(1X,F12.4),3X,A24,1X,I2,4X,A)", lp::X(j, 1), lp::Y(j, 1), lp::Y(j, 2), hkl, h.phase,
                           k);
  }
  if (lp::current_format == 105)
    return rf::format_line("(1X,I6,1X,F12.4,3X,A24,1X,I2,4X,A,3F10.5)", j, lp::X(j, 4), hkl, h.phase, k, h.F2obs,
                           h.F2calc, h.phase_calc);
  if (lf::gr_profile) return rf::format_line("(1X,I6,1X,F12.4,3X,A24)", j, lp::X(j, 4), hkl);
  return rf::format_line("(1X,I6,1X,F12.4,3X,A24,1X,I2,4X,A)", j, lp::X(j, 4), hkl, h.phase, k);
}

// Shows a list file in its window, replacing the one shown before.
void show_list(int& window, const std::string& file, const std::string& title, double x, double width,
               double height) {
  // `window` refers to the caller's stored handle, so the new window is known to the next call,
  // which closes it in turn.
  if (sk::window_exists(window)) sk::destroy_window(window);
  window = sk::create_window({.title = title,
                              .x = x,
                              .y = 0.05,
                              .width = width,
                              .height = height,
                              .style = sk::WindowScrollingText,
                              .icon = sk::load_icon("lumeo_icon"),
                              .file = file});
  sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
}

// The wavelength of the positions list: the current pattern's, or the first shown one's.
float list_wavelength() {
  // The pattern number is checked against nb_patterns before it is used as an index. When no
  // pattern is shown, the first one's wavelength serves.
  if (lf::nb_files_on_screen == 1 && lf::num_file_on_screen >= 1 && lf::num_file_on_screen <= lp::nb_patterns)
    return lp::longueur_d_onde(lf::num_file_on_screen);
  for (int k = 1; k <= lp::nb_patterns; ++k)
    if (lp::trace_pattern(k) != 0) return lp::longueur_d_onde(k);
  return lp::longueur_d_onde(1);
}

// ---------------------------------------------------------------- stepping

// The curve of the reflections to step through, 0 when the plot has none.
int reflection_curve() {
  // The order of the tests decides when several hold: the calculated profile's reflections on
  // curve 4 come first, then single crystal data, fitted peaks and a plain plot file. Max_Patterns
  // is compared before trace_pattern is read, so a small store is not indexed past its end.
  const int format = lp::current_format;
  const bool profile = format == 101 || format == 102 || format == 103 || format == 105;
  if (lp::Max_Patterns >= 4 && lp::trace_pattern(4) != 0 && profile && !lf::sc_plot) return 4;
  if (lf::sc_plot && format == 101) return 1;
  if (lp::Max_Patterns >= 5 && lp::trace_pattern(5) != 0 && lf::fit_file_loaded) return 5;
  if (lmo_plot::plot_file_mode) return 1;
  return 0;
}

// The line of reflection j of curve r, into the reflections' or the fitted peaks' window.
void list_step(int j, int r) {
  const lp::reflection_record& h = record(j);
  const std::string label = trimmed(h.label), k = trimmed(lmo_info::propagation_vector_text(h));
  if (r == 5 && lf::fit_file_loaded) {
    // Fitted peaks may be fewer than the points of the curve; a point without one is listed with a
    // default record.
    const lf::profile_parameter_record p = j <= static_cast<int>(lf::Profile_parameter.size())
                                               ? lf::Profile_parameter[j - 1]
                                               : lf::profile_parameter_record{};
    lmo_info::affichage_info_reflexions_pmf(
        rf::format_line("(1X,I6,1X,F10.4,3X,F10.2,2F8.4)", j, lp::X(j, 5), p.intensity, p.fwhm, p.eta));
    return;
  }
  std::string line;
  // The first condition that holds sets the columns. Only the sinTheta/lambda plot needs a second
  // value, read from the curve after r.
  if (lf::sc_plot && lf::stl_axis)
    line = rf::format_line("(1X,I6,3(1X,F12.4),3X,A,1X,I2,4X,A)", j, lp::X(j, r), lp::Y(j, r), lp::Y(j, r + 1), label,
                           h.phase, k);
  else if (lf::sc_plot)
    line = rf::format_line("(1X,I6,2(1X,F12.4),3X,A,1X,I2,4X,A)", j, lp::X(j, r), lp::Y(j, r), label, h.phase, k);
  else if (lmo_plot::plot_file_mode && r == 1)
    line = rf::format_line("(1X,I6,2(1X,F12.4),5X,A)", j, lp::X(j, 1), lp::Y(j, 1), label);
  else if (lp::current_format == 105)
    line = rf::format_line("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,3F10.5)", j, lp::X(j, r), label, h.phase, k, h.F2obs,
                           h.F2calc, h.phase_calc);
  else
    line = rf::format_line("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A)", j, lp::X(j, r), label, h.phase, k);
  // Lines are held to 128 characters, as in liste_hkl.
  if (line.size() > 128) line.resize(128);
  lmo_info::affichage_info_reflexions(line);
}

// The reflection j of curve r marked as the single point of the curve after the patterns.
void mark_step(int j, int r) {
  // The mark takes the slot just after the patterns without counting it in nb_patterns. The caller
  // must have checked that this slot exists, as step does.
  const int m = lp::nb_patterns + 1;
  lp::extra_pattern = 1;
  lp::X(1, m) = lp::X(j, r), lp::Y(1, m) = lp::Y(j, r);
  lp::longueur_d_onde(m) = lp::longueur_d_onde(1);
  lp::nombre_de_points(m) = 1;
  lp::trace_pattern(m) = 1;
  // step recognises an earlier mark by this very title, so the text must stay the same in both
  // places.
  lp::data_file_features(m).title = "selected_(hkl)";
  lp::style_record& marker = lp::pattern_features(m);
  const lp::style_record* own = &lp::pattern_features(r);
  if (lf::sc_plot && !lf::stl_axis) {
    // The style table can be shorter than the pattern store, so the slot is checked before it is
    // written.
    if (m <= lp::PRF_pattern_features.extent(1)) {
      lp::PRF_pattern_features(m).marker = 5;
      lp::PRF_pattern_features(m).size = lp::PRF_pattern_features(r).size;
    }
    own = &lp::PRF_pattern_features(r);
  } else {
    // Takes the style the reflections are drawn with: fitted peaks, plot file and calculated
    // profile each keep their own table. Marker and size are copied so that the mark covers its
    // reflection.
    own = lf::fit_file_loaded && r == 5      ? &lp::PMF_pattern_features(r)
          : lmo_plot::plot_file_mode && r == 1 ? &lp::MIC_pattern_features(r)
                                               : &lp::PRF_pattern_features(r);
    marker.marker = own->marker, marker.size = own->size;
  }
  // Red, unless the reflections themselves are drawn in red.
  if (own->color != 0xFF) marker.color = 0xFF;
  // One point has no curve to join.
  marker.style = lmo_plot::non_continuous;
  // Asks for the mark alone to be painted over the existing plot; the index and the pattern limits
  // must be set before trace_des_points is called.
  lmo_plot::redraw_one_pattern = true;
  lmo_plot::one_pattern_index = m;
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = m, lmo_plot::ipat_step = 1;
  const int target = sk::restart_autopaint(menu_module::main_window);
  lmo_plot::trace_des_points(target);
  sk::end_autopaint(target);
}

// One step: direction +1 the next reflection, -1 the previous one.
void step(int direction) {
  // mark_step writes into pattern nb_patterns + 1, so a full store ends the step before anything
  // is touched.
  const int r = reflection_curve();
  if (r == 0 || !lf::room_for_patterns || lp::nb_patterns + 1 > lp::Max_Patterns) return;
  const int m = lp::nb_patterns + 1, n = lp::nombre_de_points(r);
  // Positions run the other way in d spacings.
  const int sense = lp::X_space == 3 ? -direction : direction;
  // An earlier mark is the only memory of where the stepping stands; both the point count and the
  // title must agree before its position is used.
  const bool marked = lp::nombre_de_points(m) >= 1 && lp::data_file_features(m).title == "selected_(hkl)";
  // Without a mark the start lies beyond all positions, on the side the search comes from, so the
  // first visible reflection is taken.
  const float x0 = marked ? lp::X(1, m) : sense > 0 ? -std::numeric_limits<float>::max()
                                                    : std::numeric_limits<float>::max();
  // Reflections in excluded regions are passed over only while those regions are hidden.
  const bool test_regions = lmo_box::nb_excluded_regions > 0 && !lmo_plot::show_excluded;
  const auto candidate = [&](int j) {
    if ((test_regions && excluded(j, r)) || !in_view(j, r)) return false;
    const float x = lp::X(j, r);
    return sense > 0 ? x >= x0 + eps : x <= x0 - eps;
  };
  // The search starts from the end of the list each time, because the mark keeps a position and
  // not an index.
  int j = direction > 0 ? 1 : n;
  while (j >= 1 && j <= n && !candidate(j)) j += direction;
  // With nothing further in view, the list and the mark stay as they are.
  if (j < 1 || j > n) return;
  list_step(j, r);
  const int format = lp::current_format;
  // Reflections that share the position are listed in the same step: three neighbours at 31.25
  // give three lines and one mark. The equality is exact and looks only at adjacent entries.
  if (format == 101 || format == 102 || format == 103 || format == 105)
    while (j + direction >= 1 && j + direction <= n && lp::X(j + direction, r) == lp::X(j, r)) {
      j += direction;
      list_step(j, r);
    }
  mark_step(j, r);
}

}  // namespace

// Writes the reflections in view to bragg.hkl, sending each line to the log as well when that is
// on, then opens the file in its window.
void liste_hkl() {
  const int r = lf::sc_plot ? 1 : 4;
  const bool regions = lmo_box::nb_excluded_regions > 0;
  const bool written = lmo_export_file::write_file("bragg.hkl", [&](std::ostream& out) {
    for (int j = 1; j <= lp::nombre_de_points(r); ++j) {
      if ((regions && excluded(j, r)) || !in_view(j, r)) continue;
      std::string line = bragg_line(j);
      if (line.size() > 128) line.resize(128);
      out << trimmed(line) << "\n";
      log_line(trimmed(line));
    }
  });
  // The window reads its text from the file, so it is opened only after a successful write.
  if (written) show_list(hkl_list_window, "bragg.hkl", bragg_header(), 0.4, 0.57, 0.35);
}

// Lists position, d, Q, sinTheta/lambda and 1/d for each reflection in view. Without a known
// wavelength these cannot be derived, and only position and intensity are written.
void display_liste_reflexions() {
  const float lambda = list_wavelength();
  const std::string header =
      lambda < eps         ? " number  2Theta(deg.)        intensity"
      : lf::prf_loaded     ? " number  2Theta(deg.)             d(Å)           Q(Å-1)   sin_Th/l (A-1)        "
                             "1/d (A-1)        wave"
                           : " number  2Theta(deg.)             d(Å)           Q(Å-1)   sin_Th/l (A-1)        "
                             "i/d (A-1)        intensity";
  // Each test overwrites the one before, so the last that holds supplies the message.
  std::string refusal;
  if (lf::sc_plot) refusal = "! Option not available with single crystal data !";
  if (lp::current_format == 103) refusal = "! Option not available with Rietan2000 data !";
  if (lp::current_format == 102) refusal = "! Option not available with Jana2000/Jana2006 data !";
  // The loaded data choose the curve: 4 for a calculated profile, 5 for fitted peaks, 2 for the
  // automatic peak search. 0 means there is nothing to list.
  const int r = lf::prf_loaded ? 4 : lf::fit_file_loaded ? 5 : lmo_mous::auto_peak_list ? 2 : 0;
  const bool regions = lmo_box::nb_excluded_regions > 0;
  const bool written = lmo_export_file::write_file("reflections_positions.lst", [&](std::ostream& out) {
    out << header << "\n" << std::string(110, '-') << "\n";
    // A refused or empty list still gets its header and rule in the file.
    if (!refusal.empty() || r == 0) return;
    for (int j = 1; j <= lp::nombre_de_points(r); ++j) {
      if ((regions && excluded(j, r)) || !in_view(j, r)) continue;
      const float x = lp::X(j, r);
      const float intensity = lf::fit_file_loaded && j <= static_cast<int>(lf::Profile_parameter.size())
                                  ? lf::Profile_parameter[j - 1].intensity
                                  : lp::Y(j, r);
      float wave = lambda;
      // A reflection with a wavelength of its own is converted with that instead of the list's.
      if (lf::prf_loaded && record(j).lambda > eps) wave = record(j).lambda;
      std::string line;
      if (lambda >= eps) {
        // x is 2theta in degrees, so dividing by 360 gives theta in radians. At 30 degrees with a
        // wavelength of 1.5406, s is 0.2588, d about 2.976, Q about 2.111 and sinTheta/lambda
        // 0.168.
        const double s = std::sin(x * std::numbers::pi / 360.0);
        const float d = static_cast<float>(wave / (2.0 * s)), stl = static_cast<float>(s / wave);
        const float q = static_cast<float>(4.0 * std::numbers::pi * s / wave);
        line = rf::format_line("(1X,I3,6(1X,F16.5))", j, x, d, q, stl, 1.0f / d,
                               lp::current_format == 101 ? wave : intensity);
      } else {
        line = rf::format_line("(1X,I3,2(1X,F16.5))", j, x, intensity);
      }
      out << trimmed(line) << "\n";
      log_line(trimmed(line));
    }
  });
  // The refusal is shown after the file has been written, and no window is opened for it.
  if (!refusal.empty()) {
    macros::show_message(refusal, "Lumeo message:", false);
    return;
  }
  if (!written) return;
  show_list(positions_list_window, "reflections_positions.lst", "Reflections positions list:", 0.3, 0.65, 0.45);
  macros::show_message("! Position list is stored in the \"reflections_positions.lst\" file", "Lumeo message:",
                       false);
}

void affichage_reflexion_suivante() { step(+1); }
void affichage_reflexion_precedente() { step(-1); }

// Fills the shared command table, replacing what stood under the same numbers.
void install() {
  auto& commands = lumeo_commands::installed_commands;
  commands[804] = lmo_info::filenames_window_command;
  commands[701] = [] {
    log_line("> Display the Bragg reflexions");
    // Closed before the file is rewritten, so an old list does not stay on screen when the writing
    // fails.
    if (sk::window_exists(hkl_list_window)) sk::destroy_window(hkl_list_window);
    liste_hkl();
  };
  commands[802] = [] {
    log_line("> Display the reflexions list");
    if (sk::window_exists(positions_list_window)) sk::destroy_window(positions_list_window);
    display_liste_reflexions();
  };
  // The scans of single reflections (format 57) step from one reflection to the next; the
  // sequential plots step through their reflections themselves.
  for (const int command : {2013, 2014})
    commands[command] = [command] {
      // 2014 steps forward and 2013 back. The number is captured by value, as the loop variable is
      // gone by the time the command runs.
      const int direction = command == 2014 ? +1 : -1;
      // Tested first, because in this mode the scan itself is changed and no reflection is marked
      // on the plot.
      if (lmo_file::scan_2m5_mode) {
        int not_found = 0;
        lmo_2m5::plot_another_hkl(direction, not_found);
        return;
      }
      if (lmo_plot::seq_hkl_plot || lmo_plot::seq_mic_plot) return;
      step(direction);
    };
}

}  // namespace lmo_hkl
