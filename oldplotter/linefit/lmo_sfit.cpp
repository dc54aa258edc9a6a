// lumeo's automatic single-peak and K-alpha doublet fit.
#include "lmo_sfit.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "cw_diffraction_pv.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"

namespace lmo_sfit {

namespace cw = cw_diffraction_pv;
namespace lc = lumeo_commands;
namespace lf = lmo_file;
namespace lg = lmo_grad;
namespace lp = lumeo_params;
namespace pm = lmo_peakmoss;

namespace {

void refuse(const std::string& text) { pm::message(text, "Lumeo message:", true); }

// The pattern the fit reads, with all its points, and the kept copy of pattern 1 that the fit
// reads the data back from, while the fit runs on the region.
struct saved_pattern {
  int pattern = 0, points = 0, kept_points = 0;
  std::vector<float> x = {}, y = {}, s = {}, kept_x = {}, kept_y = {}, kept_s = {};
};

int sigma_column(int p) { return lp::sigma_arrays ? p : 1; }
bool has_sigmas(int p, int points) { return lp::sigma.extent(2) >= sigma_column(p) && lp::sigma.extent(1) >= points; }

saved_pattern shrink(int p, int first, int last) {
  saved_pattern saved{.pattern = p, .points = lp::nombre_de_points(p), .kept_points = lf::saved_nb_points};
  const int column = sigma_column(p);
  const bool sigmas = has_sigmas(p, saved.points);
  for (int i = 1; i <= saved.points; ++i)
    saved.x.push_back(lp::X(i, p)), saved.y.push_back(lp::Y(i, p)),
        saved.s.push_back(sigmas ? lp::sigma(i, column) : 0.0f);
  const int kept = std::min(saved.kept_points, lp::tmp_X.extent(1));
  for (int i = 1; i <= kept; ++i)
    saved.kept_x.push_back(lp::tmp_X(i)), saved.kept_y.push_back(lp::tmp_Y(i)), saved.kept_s.push_back(lp::tmp_sigY(i));
  const int m = last - first + 1;
  for (int i = first; i <= last; ++i) {
    const int k = i - first + 1;
    lp::X(k, p) = saved.x[i - 1], lp::Y(k, p) = saved.y[i - 1];
    if (sigmas) lp::sigma(k, column) = saved.s[i - 1];
    if (k <= lp::tmp_X.extent(1))
      lp::tmp_X(k) = lp::X(k, p), lp::tmp_Y(k) = lp::Y(k, p), lp::tmp_sigY(k) = sigmas ? saved.s[i - 1] : 0.0f;
  }
  lp::nombre_de_points(p) = m;
  if (m <= lp::tmp_X.extent(1)) lf::saved_nb_points = m;
  return saved;
}

void restore(const saved_pattern& saved) {
  const int p = saved.pattern, column = sigma_column(p);
  const bool sigmas = has_sigmas(p, saved.points);
  for (int i = 1; i <= saved.points; ++i) {
    lp::X(i, p) = saved.x[i - 1], lp::Y(i, p) = saved.y[i - 1];
    if (sigmas) lp::sigma(i, column) = saved.s[i - 1];
  }
  lp::nombre_de_points(p) = saved.points;
  for (std::size_t i = 0; i < saved.kept_x.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    lp::tmp_X(k) = saved.kept_x[i], lp::tmp_Y(k) = saved.kept_y[i], lp::tmp_sigY(k) = saved.kept_s[i];
  }
  lf::saved_nb_points = saved.kept_points;
}

}  // namespace

void fit_single_peak_procedure(const std::string& mode) {
  if (lp::nb_patterns < 1) return;
  // The fit reads the last pattern loaded, which is the data file when one is loaded.
  const int p = lp::nb_patterns;
  const int n = lp::nombre_de_points(p);
  const float low = lg::x_axis_min, high = lg::x_axis_max;
  const auto X = [p](int i) { return static_cast<float>(lp::X(i, p)); };
  const auto Y = [p](int i) { return static_cast<float>(lp::Y(i, p)); };

  // The region is the points of the plotted range, its two limits included as in the other fits'
  // windows: a point at the lower limit given (29.2 of a command file) is the first.
  int first = 0;
  for (int i = 1; i <= n && first == 0; ++i)
    if (X(i) >= low) first = i;
  if (first == 0) {
    refuse("No point of the pattern in the plotted range: zoom on the peak to fit");
    return;
  }
  int last = n;
  for (int j = first + 1; j <= n; ++j)
    if (X(j) > high) {
      last = j - 1;
      break;
    }
  if (last - first + 1 < 3 || X(last) <= X(first)) {
    refuse("Too few points in the plotted range to fit a peak");
    return;
  }
  const float slope = (Y(last) - Y(first)) / (X(last) - X(first));
  const auto background = [&](float x) { return Y(first) - X(first) * slope + slope * x; };
  float top = 1.0e-9f, top_x = peak_top_x;
  for (int i = first; i <= last; ++i)
    if (Y(i) > top) top = Y(i), top_x = X(i);
  double m2 = 0.0, m0 = 0.0;
  for (int i = first; i <= last; ++i) {
    const double above = Y(i) - background(X(i));
    m2 += (X(i) - top_x) * (X(i) - top_x) * above, m0 += above;
  }
  if (!(std::abs(m0) > 0.0) || !(top > background(top_x))) {
    refuse("No peak above the background line in the plotted range");
    return;
  }
  const float width = std::sqrt(2.0f * std::numbers::ln2_v<float>) * static_cast<float>(std::sqrt(std::abs(m2 / m0)));
  if (!(width > 0.0f) || !std::isfinite(width)) {
    refuse("No peak above the background line in the plotted range");
    return;
  }
  region_first = first, region_last = last, peak_top_x = top_x;

  // The one-peak model on two background points at the ends of the region.
  const auto& record = lp::data_file_features(std::max(lf::num_file_on_screen, 1));
  cw::title = record.file_name;
  pm::fit_file_name = record.file_name, pm::fit_data_format = record.format_number;
  // The parameter file the fit writes names the instrument code of these data, for its reuse.
  cw::Inst = pm::inst_of_format(record.format_number);
  cw::Nbac = 2;
  cw::Ang_init = cw::bkg_pos(1) = X(first), cw::Ang_fin = cw::bkg_pos(2) = X(last);
  auto& v = cw::vs;
  v.value(10) = Y(first), v.value(11) = Y(last);
  v.value(6) = 0.0f;
  pm::fit_npeaks = 1;
  const int k = cw::peak_index(1);
  v.value(k) = top_x, v.value(k + 1) = width * (top - background(top_x)), v.value(k + 2) = width;
  cw::fwhm_ka1(1) = width;
  pm::mode_add_peaks = false;
  const std::string anode = mode.size() >= 2 ? mode.substr(mode.size() - 2) : "";
  if (mode.empty() || mode == "CMD") {
    cw::lambda_ratio = 1.0f, cw::Jobt = 2;
  } else {
    static constexpr std::array<const char*, 4> anodes = {"CU", "MO", "CO", "FE"};
    for (std::size_t a = 0; a < anodes.size(); ++a)
      if (anode == anodes[a]) {
        cw::Lambda1 = lp::reference_wavelengths[2 * a], cw::Lambda2 = lp::reference_wavelengths[2 * a + 1];
        break;
      }
    v.code(1) = 1, v.value(1) = 0.5f;
    cw::lambda_ratio = cw::Lambda2 / cw::Lambda1, cw::Jobt = 1;
    pm::wave = {cw::Lambda1, cw::Lambda2, 0.5f};
  }
  const saved_pattern saved = shrink(p, first, last);
  pm::cwl_peakmoss_procedure("fit_auto_single_peak");
  restore(saved);
}

void install() {
  static const std::array<std::pair<int, const char*>, 5> commands = {
      {{616, ""}, {617, "CU"}, {618, "MO"}, {619, "CO"}, {620, "FE"}}};
  static const std::array<const char*, 5> log_lines = {
      "> Automatic fit of a single peak:", "> Automatic fit of a cupper Kalpha doublet:",
      "> Automatic fit of a molybenum Kalpha doublet:", "> Automatic fit of a cobalt Kalpha doublet:",
      "> Automatic fit of a iron Kalpha doublet:"};
  for (std::size_t c = 0; c < commands.size(); ++c) {
    const auto [command, mode] = commands[c];
    const char* log = log_lines[c];
    lc::installed_commands[command] = [mode, log] {
      pm::log_line(log);
      fit_single_peak_procedure(mode);
    };
  }
  const auto from_file = [](const lc::keyword_entry& entry, const std::vector<std::string>& args) {
    // Two numbers after the keyword are the X range of the fit, in either order; words that are no
    // numbers there are refused, not passed over for the range plotted before. A note ("!") may
    // follow the keyword or the range.
    if (args.size() >= 2 && !args[0].starts_with('!') && !args[1].starts_with('!')) {
      float low = 0.0f, high = 0.0f;
      if (runtime_format::read_list(args[0], low) != 0 || runtime_format::read_list(args[1], high) != 0) {
        refuse("! The X limits of " + std::string(entry.keyword) + ", \"" + args[0] + "\" and \"" + args[1] +
               "\", are not two numbers !");
        return;
      }
      if (low > high) std::swap(low, high);
      lg::x_axis_min = low, lg::x_axis_max = high;
    }
    fit_single_peak_procedure(entry.from);
  };
  lc::command_file_routines[lc::file_command::fit_single_peak] = from_file;
  lc::command_file_routines[lc::file_command::fit_doublet] = from_file;
}

}  // namespace lmo_sfit
