// lumeo's automatic peak and background search.
#include "lmo_peak.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "cw_diffraction_pv.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_search.h"
#include "lmo_fout.h"
#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_subg.h"
#include "lumeo_commands.h"
#include "lumeo_math.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_peak {

namespace cw = cw_diffraction_pv;
namespace lm = lumeo_math;
namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
using macros::trimmed;
using runtime_format::format_line;
using vec = std::vector<float>;

namespace {

// A search command sets the mode flags, asks for thresholds and calls automatic_search, which
// resamples the pattern, differentiates it and finds background points first, because the noise
// limit for shoulders and the background under each peak depend on them. Candidate peaks are then
// filtered, written, drawn, copied to the other modules and turned into a starting model for the
// line fit. The stages share the arrays numbered from 1, whose valid length is the count passed
// along, not their size. peak_list_on goes in as the requested mode and comes back false when a
// peak search fails.
constexpr float big = 1.0e30f;

void message(const std::string& text, const std::string& title) { pm::message(trimmed(text), title); }

// The background points found, in the list that the mouse modes and the writers read (numbered
// from 0), and in their window.
void write_background_window(int nbg) {
  // The source arrays are sized for the segments asked, not the points found, so the copy stops
  // after nbg values and leaves out the unused element 0 and the zero tail.
  lmo_mous::background_X.assign(background_X.begin() + 1, background_X.begin() + 1 + nbg);
  lmo_mous::background_Y.assign(background_Y.begin() + 1, background_Y.begin() + 1 + nbg);
  lmo_mous::nb_background_points = nbg;
  lmo_mous::background_points_found = true;
  lmo_info::write_background_window(nbg);
}

// The lines of a small result file, replacing an old one whole; false when it cannot be written.
bool write_file(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  if (const std::string reason = macros::write_whole_file(name, text); !reason.empty()) {
    macros::report_unwritten_file(name, reason, "Lumeo message: Automatic peaks search procedure:");
    return false;
  }
  return true;
}

// Stores n points as a new curve of the plot with its legend and style; false when the plot has
// no room for it.
bool add_curve(const vec& x, const vec& y, int n, const std::string& file, const std::string& legend,
               const lp::style_record& style) {
  // Both limits are tested before anything is stored, so a refusal leaves the plot unchanged.
  // nb_patterns is raised last, once the new slot is complete.
  const int p = lp::nb_patterns + 1;
  if (p > lp::Max_Patterns || n > lp::X.extent(1)) return false;
  for (int i = 1; i <= n; ++i) lp::X(i, p) = x[i], lp::Y(i, p) = y[i];
  lp::nombre_de_points(p) = n;
  lp::data_file_features(p) = {.format_number = 1, .file_name = file, .short_name = legend,
                               .title = legend};
  lp::trace_pattern(p) = 1;
  // The curve's look is its own, also where the settings give the curves theirs.
  lp::pattern_features(p) = lp::pattern_features_in_setting_file(p) = style;
  lp::nb_patterns = p;
  return true;
}

// Sorts the first n peaks by position, carrying their intensities.
void sort_peaks(int n) {
  // background_pic is not carried along, so sorting must come before bruit_de_fond_pic fills it.
  if (n > 0) lm::classement_par_ordre_croissant(position_pic, intensite_pic, n);
}

// Compacts the peaks whose keep flag is set; returns their number.
int compact(const std::vector<bool>& keep, int npeaks) {
  // The write position n never passes the read position k, so no peak is overwritten before it is
  // read. With peaks 1 and 3 of three kept, peak 3 moves to place 2 and 2 is returned; the old
  // values beyond stay in the arrays and only the returned count excludes them.
  int n = 0;
  for (int k = 1; k <= npeaks; ++k)
    if (keep[k]) ++n, position_pic[n] = position_pic[k], intensite_pic[n] = intensite_pic[k],
                      background_pic[n] = background_pic[k];
  return n;
}

// The line fit's starting model from the peaks found (100 at most).
void prepare_line_fit(const vec& xdom, int m, int nbg, int npeaks) {
  cw::Ang_init = xdom[1], cw::Ang_fin = xdom[m];
  std::vector<std::pair<float, float>> points;
  // Up to ten points, the model's background is the straight line between the first and the last.
  // Above that, the lowest point of each group of five is taken: 23 points give four groups from
  // points 1 to 20, and the last three are left out.
  if (nbg <= 10) {
    points = {{background_X[1], background_Y[1]}, {background_X[nbg], background_Y[nbg]}};
  } else {
    for (int g = 0; g < nbg / 5 && points.size() < 100; ++g) {
      int lowest = 5 * g + 1;
      for (int b = 5 * g + 2; b <= 5 * g + 5; ++b)
        if (background_Y[b] < background_Y[lowest]) lowest = b;
      points.emplace_back(background_X[lowest], background_Y[lowest]);
    }
  }
  cw::Nbac = static_cast<int>(points.size());
  auto& v = cw::vs;
  for (int b = 1; b <= cw::Nbac; ++b)
    cw::bkg_pos(b) = points[b - 1].first, v.value(9 + b) = points[b - 1].second, v.code(9 + b) = 0;
  // Slots 4 to 7 are those that caglioti_formula reads as U, V, W and Z, so a search replaces the
  // values left by an FWHM calculation. Background values start at slot 10, behind these nine.
  const float globals[9] = {0.0f, 0.0f, 0.0f, 0.2f, -0.1f, 0.2f, 0.0f, 0.1f, 0.0f};
  for (int k = 1; k <= 9; ++k) v.value(k) = globals[k - 1], v.code(k) = 0;
  for (int j = 1; j <= npeaks; ++j) {
    const int k = cw::peak_index(j);
    // The model takes the height above the background. The profile offset has by then been taken
    // from both values, so it does not affect the difference.
    v.value(k) = position_pic[j], v.value(k + 1) = intensite_pic[j] - background_pic[j];
    v.value(k + 2) = v.value(k + 3) = 0.0f;
    v.code(k) = 0, v.code(k + 1) = 1, v.code(k + 2) = v.code(k + 3) = 0;
  }
  pm::fit_npeaks = npeaks;
  const int choice = lmo_box::peaks_search_type;
  // Choices 2 to 5 are tubes with two wavelengths, stored as consecutive pairs: choice 3 reads
  // entries 2 and 3. Any other choice gives a single wavelength with ratio 1.
  if (choice <= 1 || choice > 5) {
    cw::Jobt = 2, cw::lambda_ratio = 1.0f;
  } else {
    cw::Jobt = 1, v.value(1) = 0.5f;
    cw::Lambda1 = lp::reference_wavelengths[2 * (choice - 2)];
    cw::Lambda2 = lp::reference_wavelengths[2 * (choice - 2) + 1];
    cw::lambda_ratio = cw::Lambda2 / cw::Lambda1;
  }
  cw::Cont = 0;
  pm::peaks_from_search = true;
}

}  // namespace

// Flatness is judged relative to the pattern: the limit is a fraction of the largest change of
// slope found between values two apart. Where the slope never changes, the limit is 0 and no
// segment passes, since the test below rejects values equal to it.
int recherche_du_bruit_de_fond(const vec& x, const vec& y, int n, const vec& d1, int nd, int nbg) {
  float dmax = -big;
  for (int i = 2; i <= nd - 1; ++i) dmax = std::max(dmax, std::abs(d1[i - 1] - d1[i + 1]));
  const float limit = dmax * ls::background_threshold;
  background_X.assign(nbg + 1, 0.0f), background_Y.assign(nbg + 1, 0.0f);
  int found = 0, start = 2, imin = 2;
  for (int k = 1; k <= nbg; ++k) {
    // The segments have equal width in x, not equal numbers of points. For x from 10 to 110 and
    // ten segments they end at 20, 30 and so on.
    const float end = x[1] + static_cast<float>(k) * (x[n] - x[1]) / static_cast<float>(nbg);
    float lowest = big;
    // The scan stays between the second and the last but one point, so the mean of three below has
    // both neighbours. In a segment without points imin keeps its former value, which the
    // duplicate test further down catches.
    int i = start;
    for (; i <= n - 1 && x[i] < end; ++i)
      if (y[i] < lowest) lowest = y[i], imin = i;
    if (i <= n - 1) start = i;
    // Data point i sits at place 2i - 1 of the grid with half the spacing: point 5 is tested with
    // d1[8] to d1[10]. The match is exact for evenly spaced data.
    const int f = 2 * imin - 1;
    if (f - 1 < 1 || f + 1 > nd) continue;
    const float a = d1[f - 1], b = d1[f], c = d1[f + 1];
    if (std::max({a, b, c}) - std::min({a, b, c}) >= limit) continue;
    // The same lowest point may close several segments that end in one gap of the data.
    if (found > 0 && background_X[found] == x[imin]) continue;
    ++found;
    background_X[found] = x[imin];
    // The height is averaged with both neighbours, as the lowest reading of a segment alone would
    // lie too deep in the noise: 4, 3, 5 gives 4. The position stays that of the lowest point.
    background_Y[found] = (y[imin - 1] + y[imin] + y[imin + 1]) * static_cast<float>(1.0 / 3.0);
  }
  if (found < 2)
    message("! Not enough data points to determine correctly background points !\n"
            "   ==> Increase number of data points or change the background threshold",
            std::string("Lumeo message: ") +
                (peak_list_on ? "Peak search procedure:" : "Background points search procedure"));
  return found;
}

// A spline through the background points is evaluated at each peak. The value -1 is a mark:
// verif_intensite reports and drops a peak whose background is negative, whether marked here or
// because the spline itself dips below zero.
void bruit_de_fond_pic(int npeaks, int nbg) {
  vec y2(nbg + 1, 0.0f);
  lm::derivee_seconde(background_X, background_Y, nbg, y2);
  background_pic.assign(npeaks + 1, 0.0f);
  for (int k = 1; k <= npeaks; ++k) {
    if (position_pic[k] <= background_X[1]) {
      background_pic[k] = -1.0f;
      continue;
    }
    lm::splint(background_X, background_Y, nbg, y2, position_pic[k], background_pic[k]);
  }
}

int new_recherche_de_pics(const vec& x, const vec& y, const vec& d1, const vec& d2, int n, int nbg) {
  // Measures a peak by its steepest rise minus its steepest fall, walking outwards from the zero
  // crossing as long as the slope grows in size. For slopes 1, 4, 2, -3, -1 with the crossing
  // between 2 and -3, the swing is 4 - (-3) = 7.
  const auto swing = [&](int i) {
    float rising = d1[i], falling = d1[i + 1];
    for (int j = i; j - 1 >= 2 && d1[j - 1] > d1[j]; --j) rising = d1[j - 1];
    for (int j = i + 1; j + 1 < n && d1[j + 1] < d1[j]; ++j) falling = d1[j + 1];
    return rising - falling;
  };
  // The strongest crossing sets the scale, so all swings must be known before any peak is
  // accepted. With a threshold of 0.05 and a largest swing of 200, a peak needs more than 10.
  float largest = -big;
  for (int i = 2; i <= n - 2; ++i)
    if (d1[i] > 0.0f && d1[i + 1] < 0.0f) largest = std::max(largest, swing(i));
  int count = 0;
  const auto add = [&](float position, float intensity) {
    // The caller sizes the lists to the number of data points in the window; candidates beyond
    // that are dropped without notice.
    if (count + 1 >= static_cast<int>(position_pic.size())) return;
    ++count, position_pic[count] = position, intensite_pic[count] = intensity;
  };
  const float peak_threshold = ls::peak_detection_thresholds[0];
  for (int i = 2; i <= n - 2; ++i) {
    if (!(d1[i] > 0.0f && d1[i + 1] < 0.0f) || !(swing(i) > largest * peak_threshold)) continue;
    // The top is placed where the straight line between the two slopes crosses zero. Slopes of 2
    // and -3 over a step of 0.1 give a line slope of -50 and a position 0.04 past x[i]; the
    // intensity is interpolated at the same place.
    const float slope = (d1[i + 1] - d1[i]) / (x[i + 1] - x[i]);
    const float position = x[i] - d1[i] / slope;
    add(position, y[i] + (y[i + 1] - y[i]) * (position - x[i]) / (x[i + 1] - x[i]));
  }
  // The noise is the widest spread of the first derivative within seven values around any
  // background point, where no peak should bend the curve. The place is held at n - 3 at most so
  // that the window does not run past the end.
  float noise = -big;
  for (int k = 1; k <= nbg; ++k) {
    int i = n - 2;
    for (int j = 4; j <= n - 3; ++j)
      if (x[j] > background_X[k]) {
        i = j;
        break;
      }
    if (i == n - 2) i = n - 3;
    float lo = big, hi = -big;
    for (int j = i - 3; j <= i + 3; ++j) lo = std::min(lo, d1[j]), hi = std::max(hi, d1[j]);
    noise = std::max(noise, hi - lo);
  }
  const float limit = noise * ls::peak_detection_thresholds[1];
  // Shoulders on a falling flank: the slope rises for three steps to a negative maximum and then
  // falls for three, so the curve flattens without turning upwards.
  for (int i = 4; i <= n - 3; ++i) {
    if (!(d1[i] < 0.0f && d1[i - 3] < d1[i - 2] && d1[i - 2] < d1[i - 1] && d1[i - 1] < d1[i] &&
          d1[i] > d1[i + 1] && d1[i + 1] > d1[i + 2] && d1[i + 2] > d1[i + 3]))
      continue;
    // The drop from this maximum to the next minimum of the slope must exceed the noise limit. The
    // shoulder is then placed where the second derivative stops falling, on a grid point without
    // interpolation.
    int j = i;
    while (j < n - 2 && !(d1[j + 1] > d1[j])) ++j;
    if (!(std::abs(d1[j] - d1[i]) > limit)) continue;
    int j2 = i;
    while (j2 < n - 2 && d2[j2 + 1] <= d2[j2]) ++j2;
    add(x[j2], y[j2]);
  }
  // The mirror case on a rising flank: a positive minimum of the slope, with both walks going to
  // the left, down to place 3 at the lowest.
  for (int i = 4; i <= n - 3; ++i) {
    if (!(d1[i] > 0.0f && d1[i - 3] > d1[i - 2] && d1[i - 2] > d1[i - 1] && d1[i - 1] > d1[i] &&
          d1[i] < d1[i + 1] && d1[i + 1] < d1[i + 2] && d1[i + 2] < d1[i + 3]))
      continue;
    int j = i;
    while (j > 3 && !(d1[j - 1] < d1[j])) --j;
    if (!(std::abs(d1[j] - d1[i]) > limit)) continue;
    int j2 = i;
    while (j2 > 3 && d2[j2 - 1] <= d2[j2]) --j2;
    add(x[j2], y[j2]);
  }
  // The three passes append main peaks, right shoulders and left shoulders one after the other.
  // search_doublets compares neighbours and therefore needs them in order of position.
  sort_peaks(count);
  return count;
}

int verif_intensite(const vec& x, const vec& y, int n, int npeaks) {
  std::vector<bool> keep(npeaks + 1, false);
  // The same threshold that selects main peaks serves as the margin over the background: at 0.05,
  // a background of 200 asks for more than 210.
  const float factor = 1.0f + ls::peak_detection_thresholds[0];
  for (int k = 1; k <= npeaks; ++k) {
    if (background_pic[k] < 0.0f) {
      lmo_info::write_peaks_window_line(
          format_line("(A,F15.5,A)", "  X= ", position_pic[k], " :   >> negative background value !"));
      continue;
    }
    // Finds the last point at or below the peak, held between 3 and n - 2 so that two points exist
    // on either side.
    int i = n - 2;
    if (x[4] > position_pic[k]) {
      i = 3;
    } else {
      for (int j = 4; j <= n - 2; ++j)
        if (x[j] <= position_pic[k]) i = j;
    }
    bool clear = true;
    // All five points must exceed the margin, so a single high reading is not enough to keep a
    // peak.
    for (int j = i - 2; j <= i + 2; ++j) clear = clear && y[j] > factor * background_pic[k];
    keep[k] = clear;
  }
  return compact(keep, npeaks);
}

int search_doublets(int npeaks) {
  static constexpr float ratios[6] = {0.0f, 0.0f, 1.0025f, 1.006f, 1.0022f, 1.0022f};
  const int choice = lmo_box::peaks_search_type;
  if (choice < 2 || choice > 5 || npeaks < 2) return npeaks;
  // By Bragg's law two wavelengths reflected by the same planes have sines of theta in the ratio
  // of the wavelengths, so the expected ratio holds at every angle.
  const float r = ratios[choice];
  std::vector<bool> keep(npeaks + 1, true);
  const float to_theta = std::numbers::pi_v<float> / 360.0f;
  for (int k = 2; k <= npeaks; ++k) {
    // Each peak is compared with the one just before it, even if that one has itself been marked
    // for removal. For a ratio of 1.0025, a peak at 60 degrees has its companion near 60.165; with
    // net intensities of 1000 and 480 the quotient 0.48 lies within 0.2 of 0.5, and the second
    // peak goes.
    const float s = std::sin(position_pic[k] * to_theta) / std::sin(position_pic[k - 1] * to_theta);
    const float net = (intensite_pic[k] - background_pic[k]) / (intensite_pic[k - 1] - background_pic[k - 1]);
    if (std::abs(s - r) < 0.005f && std::abs(net - 0.5f) < 0.2f) keep[k] = false;
  }
  return compact(keep, npeaks);
}

static void publish_peaks(int npeaks);

bool calculated_profile_shown() {
  return lp::current_format >= 101 && lp::current_format <= 106 && lp::nb_patterns >= 3 &&
         lp::nombre_de_points(3) > 0 && lp::nombre_de_points(3) <= lp::nombre_de_points(1);
}

void automatic_search() {
  position_pic.clear(), intensite_pic.clear(), background_pic.clear();
  // On a calculated profile the search runs on the difference curve, raised to the level of the
  // observed pattern's minimum; every value written out is lowered by that offset again.
  const bool rietveld_mode = calculated_profile_shown();
  // The inner maximum keeps the upper bound of the clamp from falling below the lower one when no
  // pattern is loaded.
  const int p = rietveld_mode ? 3 : std::clamp(lmo_box0::current_pattern, 1, std::max(lp::nb_patterns, 1));
  if (rietveld_mode) {
    float lowest = lp::Y(1, 1);
    for (int i = 2; i <= lp::nombre_de_points(1); ++i) lowest = std::min(lowest, static_cast<float>(lp::Y(i, 1)));
    // The shift the difference curve is drawn lowered by.
    const float difference_shift = lp::Y(1, 1) - lp::Y(1, 2) - lp::Y(1, 3);
    // With observed 120, calculated 100 and a drawn difference of -230, the shift is 250. If the
    // observed minimum is 50, the offset is 300, and the drawn -230 becomes 70: the minimum plus
    // the true difference of 20.
    profile_offset = lowest + difference_shift;
  }
  const float offset = rietveld_mode ? profile_offset : 0.0f;
  const int n_all = lp::nombre_de_points(p);
  vec xdom(1, 0.0f), ydom(1, 0.0f);
  for (int i = 1; i <= n_all; ++i)
    if (const float x = lp::X(i, p); x >= lmo_grad::x_axis_min && x <= lmo_grad::x_axis_max)
      xdom.push_back(lp::X(i, p)), ydom.push_back(lp::Y(i, p) + offset);
  const int m = static_cast<int>(xdom.size()) - 1;
  // The derivative windows of the search reach seven values of the fine grid.
  if (m < 4) {
    message("! Not enough data points in the X range for the automatic search (" + std::to_string(m) +
                ", at least 4) !",
            "Lumeo message: Automatic peaks search procedure:");
    peak_list_on = false;
    return;
  }
  position_pic.assign(m + 1, 0.0f), intensite_pic.assign(m + 1, 0.0f);
  // The number of background segments grows with the square root of the points: 2500 points give
  // 50.
  int nbg = static_cast<int>(std::sqrt(static_cast<float>(m)));
  // The spline needs increasing positions, and the intensities must move with them.
  if (lp::X_space == 3) lm::classement_par_ordre_croissant(xdom, ydom, m);
  vec y2(m + 1, 0.0f);
  lm::derivee_seconde(xdom, ydom, m, y2);
  // With 101 points from 10 to 20 the step is 0.05, and the fine grid has 201 points over the same
  // range.
  data_step = 0.5f * (xdom[m] - xdom[1]) / static_cast<float>(m - 1);
  const int m2 = 2 * m - 1;
  vec xi(m2 + 1, 0.0f), yi(m2 + 1, 0.0f);
  for (int i = 1; i <= m2 - 1; ++i) {
    xi[i] = xdom[1] + static_cast<float>(i - 1) * data_step;
    lm::splint(xdom, ydom, m, y2, xi[i], yi[i]);
  }
  // The last point is copied instead of being reached by adding steps, so rounding cannot move it
  // off the end of the data.
  xi[m2] = xdom[m], yi[m2] = ydom[m];
  vec y2i(m2 + 1, 0.0f);
  lm::derivee_seconde(xi, yi, m2, y2i);
  const int nf = m2 - 1;
  vec y1(m2 + 1, 0.0f);
  lm::derivee_premiere(xi, yi, nf, y1, y2i);
  lm::smoothing_proc(y1, nf, lmo_box::smoothing_iterations);
  // From here on nbg is the number of points found, no longer the number of segments asked for.
  nbg = recherche_du_bruit_de_fond(xdom, ydom, m, y1, nf, nbg);
  if (nbg < 2) {
    peak_list_on = false;
    return;
  }
  const std::string legend = trimmed(lp::data_file_features(p).file_name);
  std::vector<std::string> lines = {"! Data file: " + legend,
                                    format_line("(A,I4)", "! Format:    ", lp::data_file_features(p).format_number),
                                    "! position      background_value"};
  for (int k = 1; k <= nbg; ++k) lines.push_back(format_line("(2F15.5)", background_X[k], background_Y[k] - offset));
  if (!write_file("background.xy", lines)) {
    peak_list_on = background_mode = false;
    return;
  }
  write_background_window(nbg);
  // Background mode ends here; the points file and window above are produced in both modes.
  if (background_mode) {
    add_curve(background_X, background_Y, nbg, "background.xy", "background",
              {.color = 32768, .marker = 5, .size = 3.0f, .style = 1});
    return;
  }
  // This waits until now because the first derivative above is calculated from the unsmoothed
  // second derivative.
  lm::smoothing_proc(y2i, nf, lmo_box::smoothing_iterations);
  int npeaks = new_recherche_de_pics(xi, yi, y1, y2i, nf, nbg);
  if (npeaks > 0) {
    bruit_de_fond_pic(npeaks, nbg);
    // On the difference curve the five-point test runs on the measured points, otherwise on the
    // fine grid, where the same five points cover half the width.
    npeaks = rietveld_mode ? verif_intensite(xdom, ydom, m, npeaks) : verif_intensite(xi, yi, nf, npeaks);
    if (lmo_box::peaks_search_type != 1) npeaks = search_doublets(npeaks);
  }
  if (npeaks == 0) {
    message(" ! No peak detected !", "Lumeo message: Automatic peaks search results:");
    peak_list_on = false;
    if (sk::window_exists(lmo_info::points_window)) sk::destroy_window(lmo_info::points_window);
    peak_list_count = 0;
    return;
  }
  // The offset comes off only after the filters: they compare intensities with a multiple of the
  // background, which has a meaning only at the raised level.
  for (int k = 1; k <= npeaks; ++k) intensite_pic[k] -= offset, background_pic[k] -= offset;
  lines = {"! " + legend, "! peak_position   peak_intensity   background"};
  for (int k = 1; k <= npeaks; ++k)
    lines.push_back(format_line("(3F15.5)", position_pic[k], intensite_pic[k], background_pic[k]));
  if (!write_file("peak.aps", lines)) {
    peak_list_on = background_mode = false;
    return;
  }
  add_curve(position_pic, intensite_pic, npeaks, trimmed(lp::last_dir) + "peak.aps", "peaks.aps",
            {.color = 32768, .marker = 1, .size = 0.0f, .style = 4});
  publish_peaks(npeaks);
  lmo_info::write_peaks_window(npeaks);
  peaks_on_profile = rietveld_mode;
  message(format_line("(I3,A)", npeaks, " peaks have been found"), "Lumeo message: Automatic peaks search results:");
  // Above 100 peaks the list, file and curve remain, but no starting model is prepared and menu
  // entry 612 is greyed.
  if (npeaks > 100) {
    message("! Number of peaks is greater than 100: automatic fit will not be allowed !", "Lumeo Warning !");
    if (sk::MenuItemRecord* item = menu_module::menu_item(612)) sk::update_menu_item(*item, sk::MenuItemGreyed);
    peak_list_count = npeaks;
    return;
  }
  prepare_line_fit(xdom, m, nbg, npeaks);
  peak_list_count = npeaks;
}

static void publish_peaks(int npeaks) {
  // The peak list that the list editors, the listings and the writers read, numbered from 0.
  for (auto* list : {&lmo_mous::position_pic, &lmo_fout::position_pic})
    list->assign(position_pic.begin() + 1, position_pic.begin() + 1 + npeaks);
  for (auto* list : {&lmo_mous::intensite_pic, &lmo_fout::intensite_pic})
    list->assign(intensite_pic.begin() + 1, intensite_pic.begin() + 1 + npeaks);
  for (auto* list : {&lmo_mous::background_pic, &lmo_fout::background_pic})
    list->assign(background_pic.begin() + 1, background_pic.begin() + 1 + npeaks);
  lmo_mous::nb_peaks = npeaks;
}

namespace {

// The menu entries that edit, cancel and label the peaks or background points found.
void enable_found_points_entries(bool peaks) {
  std::vector<int> ids = {113, 417, 418, 419};
  if (peaks) ids.push_back(801);
  if (peaks && lp::X_space == 1 && lp::cw_data) ids.push_back(802);
  for (const int id : ids)
    if (sk::MenuItemRecord* item = menu_module::menu_item(id)) sk::update_menu_item(*item, sk::MenuItemEnabled);
}

// The thresholds asked, the curve of an earlier search (after the first curves) removed, then the
// search in peak mode and the plot redrawn when it found peaks.
void peak_search_command(int first_curves) {
  // Cleared before the dialog, so the search goes on only if the dialog sets it.
  lp::ok = false;
  lmo_box::dialog_box_peak_thresholds();
  if (!lp::ok) return;
  // Removes the curve of the earlier search but never one of the first curves: with first_curves =
  // 4, five patterns become four, and four stay four.
  if (peak_list_on || background_mode) lp::nb_patterns = std::max(lp::nb_patterns - 1, first_curves);
  peak_list_on = true, background_mode = false;
  automatic_search();
  if (!peak_list_on) return;
  lumeo_commands::redraw_plot();
  enable_found_points_entries(true);
}

// Command 419: the peaks or points shown are given up, with the curve that holds them.
void cancel_points_display() {
  namespace mo = lmo_mous;
  pm::log_line("> Cancel display of peak/background points");
  // The last curve holds the peaks or points only while a search or a picking made it.
  const bool points_curve = peak_list_on || background_mode || mo::background_mode || mo::selection_mode;
  mo::nb_edited_peaks = 0, lp::extra_pattern = 0;
  mo::nb_selected_points = mo::nb_background_points = 0;
  mo::mode_select_points = mo::mode_background = false;
  mo::selection_mode = mo::background_mode = false;
  if (lp::nb_patterns <= 1) return;
  // The answer was taken before the flags were cleared; without it, a pattern of the user's own
  // could be removed in place of a points curve.
  if (points_curve) --lp::nb_patterns;
  if (lp::nb_patterns == 1) lp::selected_pattern = 1;
  peak_list_on = background_mode = false;
  for (const int id : {113, 417, 418, 419})
    if (sk::MenuItemRecord* item = menu_module::menu_item(id)) sk::update_menu_item(*item, sk::MenuItemGreyed);
  lumeo_commands::redraw_plot();
}

}  // namespace

void install() {
  lmo_subg::install();
  lumeo_commands::installed_commands[401] = [] {
    pm::log_line("> Automatic peak search procedure:");
    // The curve of an earlier search goes first; the search runs on one plotted pattern.
    if (peak_list_on || background_mode) {
      // A curve of found points is itself marked as plotted, so it must go before the count below,
      // or a repeated search would see two patterns and stop. Clearing the flags keeps
      // peak_search_command from removing a second curve.
      lp::nb_patterns = std::max(lp::nb_patterns - 1, 1);
      peak_list_on = background_mode = false;
    }
    int plotted = 0;
    for (int k = 1; k <= lp::nb_patterns; ++k) plotted += lp::trace_pattern(k) == 1;
    if (plotted != 1) return;
    peak_search_command(1);
  };
  lumeo_commands::installed_commands[402] = [] {
    pm::log_line("> Automatic satellite  search procedure:");
    if (!calculated_profile_shown()) {
      message("! The satellite search works on a calculated profile (.PRF file): none is shown !",
              "Lumeo message: Automatic peaks search procedure:");
      return;
    }
    // The peak curve of an earlier search follows the four curves of the profile.
    peak_search_command(4);
  };
  lumeo_commands::installed_commands[405] = [] {
    pm::log_line("> Automatic search for background points:");
    lp::ok = false;
    lmo_box::dialog_box_background_threshold();
    if (!lp::ok) return;
    if (peak_list_on || background_mode) lp::nb_patterns = std::max(lp::nb_patterns - 1, 1);
    // The flags must be set before the call, because automatic_search reads background_mode to
    // decide where to stop.
    peak_list_on = false, background_mode = true, lmo_subg::automatic_background = true;
    automatic_search();
    lumeo_commands::redraw_plot();
    enable_found_points_entries(false);
  };
  lumeo_commands::installed_commands[419] = cancel_points_display;
  // A reset forgets the peaks and background points found or picked, and the curve that showed
  // them (the reset command has saved the picked lists still pending).
  lp::reset_hook = [other = lp::reset_hook] {
    peak_list_on = background_mode = false;
    lmo_mous::nb_edited_peaks = lmo_mous::nb_background_points = lmo_mous::nb_selected_points = 0;
    // The hook installed earlier was captured when install ran and is called last, so the resets
    // of other modules still take place.
    if (other) other();
  };
}

}  // namespace lmo_peak
