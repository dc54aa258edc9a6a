// Merging of the numors of the two multi-detector powder instruments, J4P
// (detectors moved in 2theta over the frames of a numor) and J8 (nine banks of
// 64 cells), into one pattern: every detector or bank curve is put on a common
// regular 2theta grid by cubic splines, and the curves that cover a grid point
// are averaged there.
//
// Curves that cannot be normalised (a numor monitor of zero) and detector cells
// of zero efficiency are left out rather than turned into infinite values; a
// J4P curve needs two frames for its spline. Curves are taken in ascending
// order of their positions, as the splines need them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_math_general.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
namespace lmg = latx_math_general;
namespace ldp = latx_diffraction_patterns;

namespace {

constexpr float j4p_spacing = 6.0f;
constexpr float j8_bank_spacing = 15.0f;
constexpr float j8_cell_step = 0.125f;
constexpr int j8_cells = 64;
constexpr int j8_banks = 9;

// One detector (J4P) or bank (J8) curve of one numor, ready for splines.
struct curve {
  int bank = 0;                 // J8: its bank
  std::vector<float> x, y, d2;  // ascending positions, values, second derivatives
  std::vector<float> weight;    // factor of the variance of a value at each point
  float lo = 0.0f, hi = 0.0f;   // first and last position
};

int nint(double x) { return latx::saturated_int(x < 0.0 ? x - 0.5 : x + 0.5); }

// The active positions (1..n) of the list; an empty list raises the error state.
bool active_numors(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                   std::vector<int>& index) {
  index.clear();
  if (n < 1) {
    detail::fail(" Number of Numors in the List was zero!");
    return false;
  }
  const int last = std::min({n, static_cast<int>(numors.size()), static_cast<int>(active.size())});
  for (int i = 1; i <= last; ++i)
    if (active[static_cast<std::size_t>(i - 1)]) index.push_back(i);
  if (index.empty()) {
    detail::fail(" Number of active Numors in the List was zero!");
    return false;
  }
  return true;
}

float value_or_zero(const latx::barray2<float>& a, int i, int j) {
  return a.allocated() && i >= 1 && i <= a.extent(1) && j >= 1 && j <= a.extent(2) ? a(i, j) : 0.0f;
}

// The curve ordered by ascending position, its spline, its bounds, and the
// grid bounds widened to it.
void finish_curve(curve& c, float& x_min, float& x_max) {
  const int n = static_cast<int>(c.x.size());
  std::vector<std::size_t> order(c.x.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c.x[a] < c.x[b]; });
  curve sorted;
  for (const std::size_t k : order) {
    sorted.x.push_back(c.x[k]);
    sorted.y.push_back(c.y[k]);
    sorted.weight.push_back(c.weight[k]);
  }
  c.x = std::move(sorted.x);
  c.y = std::move(sorted.y);
  c.weight = std::move(sorted.weight);
  c.d2.assign(c.x.size(), 0.0f);
  lmg::second_derivative(c.x, c.y, n, c.d2);
  c.lo = *std::min_element(c.x.begin(), c.x.end());
  c.hi = *std::max_element(c.x.begin(), c.x.end());
  x_min = std::min(x_min, c.lo);
  x_max = std::max(x_max, c.hi);
}

// The grid from x_min in steps of step over n_points points, each the mean of
// the curves (of the bank, when given) that cover it; the pattern's header.
void fill_grid(Diffraction_Pattern& pattern, const std::vector<curve>& curves, float x_min, float x_max,
               float step, int n_points, std::optional<int> bank, const Powder_Numor_Type& first,
               float monitor, float time, const char* instrument) {
  ldp::Allocate_Diffraction_Pattern(pattern, n_points);
  if (!ldp::Err_Pattern) {
    pattern.y.fill(0.0f);
    pattern.sigma.fill(0.0f);
    pattern.n_contrib.fill(0);
    for (int i = 1; i <= pattern.npts; ++i) {
      const float x = x_min + step * static_cast<float>(i - 1);
      pattern.x(i) = x;
      int k = 0;
      float y = 0.0f, variance = 0.0f;
      for (const curve& c : curves) {
        if (bank && c.bank != *bank) continue;
        const int n = static_cast<int>(c.x.size());
        if (x < c.lo || x > c.hi) continue;
        const int p = lmg::locate_r(c.x, n, x);
        if (p < 1 || p > n) continue;
        float v = 0.0f;
        lmg::splint(c.x, c.y, c.d2, n, x, v);
        ++k;
        y += v;
        variance += v * c.weight[static_cast<std::size_t>(p - 1)];
      }
      pattern.y(i) = k >= 1 ? y / static_cast<float>(k) : 0.0f;
      pattern.sigma(i) = k >= 1 ? std::abs(variance) / static_cast<float>(k * k) : 1.0f;
      pattern.n_contrib(i) = k;
    }
  }
  const std::span<const float> y(pattern.y.data(), pattern.y.size());
  pattern.ymin = y.empty() ? std::numeric_limits<float>::max() : *std::min_element(y.begin(), y.end());
  pattern.ymax = y.empty() ? -std::numeric_limits<float>::max() : *std::max_element(y.begin(), y.end());
  lsu::assign_text(pattern.radiation_kind, "neutrons_cw");
  lsu::assign_text(pattern.scat_var, "2theta");
  lsu::assign_text(pattern.instr_name, instrument);
  pattern.monitor = monitor;
  pattern.count_time = time;
  pattern.xmin = x_min;
  pattern.xmax = x_max;
  pattern.step = step;
  pattern.t_setting = first.environment(1);
  pattern.t_sample = first.environment(3);
  pattern.conv(1) = first.wavelength;
  lsu::assign_text(pattern.title, lsu::trim(first.title) + ", Instr: " + lsu::trim(first.instrm) +
                                      ", Header:" + lsu::trim(first.header));
}

// Efficiency and use of point p of detector d of the calibration (1 and used
// beyond its tables).
float efficiency(const Calibration_Type& cal, int p, int d) { return value_or_zero(cal.effic, p, d); }
bool in_use(const Calibration_Type& cal, int p, int d) {
  return cal.active.allocated() && p >= 1 && p <= cal.active.extent(1) && d >= 1 && d <= cal.active.extent(2) &&
         cal.active(p, d);
}
float position(const Calibration_Type& cal, int d) {
  return cal.positions.allocated() && d >= 1 && d <= cal.positions.extent(1) ? cal.positions(d) : 0.0f;
}

}  // namespace

void Merge_Bank_Numors(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                       Diffraction_Pattern& pattern, std::optional<float> ref_monitor, std::optional<int> bank,
                       const Calibration_Type* calibration) {
  pattern = Diffraction_Pattern{};
  lmg::init_err_mathgen();
  std::vector<int> index;
  if (!active_numors(numors, n, active, index)) return;
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(index.front() - 1)];
  const float monitor = ref_monitor.value_or(first.monitor);

  float time = 0.0f;
  float x_min = 1.0e10f, x_max = -1.0e-10f;
  std::vector<curve> curves;
  for (const int j : index) {
    const Powder_Numor_Type& num = numors[static_cast<std::size_t>(j - 1)];
    time += num.time;
    if (num.monitor == 0.0f) continue;
    const float f = monitor / num.monitor;
    const float t0 = value_or_zero(num.frame_values, 3, 1);
    for (int b = 1; b <= j8_banks; ++b) {
      curve c;
      c.bank = b;
      const float start = t0 + j8_bank_spacing * static_cast<float>(b - 1) +
                          (calibration ? position(*calibration, b) : 0.0f);
      for (int cell = 1; cell <= j8_cells; ++cell) {
        const float e = calibration ? efficiency(*calibration, cell, b) : 1.0f;
        if (calibration && (!in_use(*calibration, cell, b) || e == 0.0f)) continue;
        c.x.push_back(start + j8_cell_step * static_cast<float>(cell - 1));
        c.y.push_back(value_or_zero(num.counts, cell, b) * f / e);
        c.weight.push_back(f / std::abs(e));
      }
      if (c.x.empty()) continue;
      finish_curve(c, x_min, x_max);
      curves.push_back(std::move(c));
    }
  }
  const int n_points = nint((static_cast<double>(x_max) - x_min) * 8.0) + 1;
  fill_grid(pattern, curves, x_min, x_max, j8_cell_step, n_points, bank, first, monitor, time, "J8");
}

void Merge_Scan_Numors(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                       Diffraction_Pattern& pattern, std::optional<float> ref_monitor,
                       const Calibration_Type* calibration) {
  pattern = Diffraction_Pattern{};
  lmg::init_err_mathgen();
  std::vector<int> index;
  if (!active_numors(numors, n, active, index)) return;
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(index.front() - 1)];
  const float monitor = ref_monitor.value_or(value_or_zero(first.frame_values, 2, 1));
  const int detectors = numors[0].n_pixels;

  if (first.n_frames < 2 || value_or_zero(first.frame_values, 3, 1) == value_or_zero(first.frame_values, 3, 2)) {
    detail::fail(" Impossible to merge the numors: the first active numor has no two frames at different angles");
    return;
  }
  const float step = std::abs(value_or_zero(first.frame_values, 3, 1) - value_or_zero(first.frame_values, 3, 2));

  float time = 0.0f;
  float x_min = 1.0e10f, x_max = -1.0e-10f;
  std::vector<curve> curves;
  for (const int h : index) {
    const Powder_Numor_Type& num = numors[static_cast<std::size_t>(h - 1)];
    time += num.time;
    const int frames = num.n_frames;
    if (frames < 2) continue;
    if (calibration) {
      bool normalisable = true;
      for (int f = 1; f <= frames; ++f) normalisable = normalisable && value_or_zero(num.frame_values, 2, f) != 0.0f;
      if (!normalisable) continue;
    }
    for (int d = 1; d <= detectors; ++d) {
      const float e = calibration ? efficiency(*calibration, 1, d) : 1.0f;
      if (calibration && (!in_use(*calibration, 1, detectors + 1 - d) || e == 0.0f)) continue;
      curve c;
      for (int f = 1; f <= frames; ++f) {
        const float first_detector = value_or_zero(num.frame_values, 3, f) + (calibration ? position(*calibration, 1) : 0.0f);
        const float offset = calibration ? (d >= 2 ? position(*calibration, d) : 0.0f)
                                         : -j4p_spacing * static_cast<float>(d - 1);
        const float count = value_or_zero(num.counts, d, f);
        c.x.push_back(first_detector + offset);
        c.y.push_back(calibration ? monitor * count / (value_or_zero(num.frame_values, 2, f) * e) : count);
        c.weight.push_back(1.0f / std::abs(e));
      }
      finish_curve(c, x_min, x_max);
      curves.push_back(std::move(c));
    }
  }
  const int n_points = nint((static_cast<double>(x_max) - x_min) / step) + 1;
  fill_grid(pattern, curves, x_min, x_max, step, n_points, std::nullopt, first, monitor, time, "J4P");
}

}  // namespace latx_instrument_data
