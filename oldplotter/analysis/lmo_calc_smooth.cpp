// Smoothing, Fourier filtering and derivative of lumeo's current pattern.
#include "lmo_calc.h"

#include "lmo_box.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lumeo_math.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace rf = runtime_format;

namespace {

// Stores X of the current pattern with the values y(1..n) as the extra curve.
void store_extra(int c, const std::vector<float>& y, int n, const char* title) {
  // The curve takes the column after the loaded patterns without raising nb_patterns;
  // filtering_command checks beforehand that the column exists. Setting extra_pattern to 1 tells
  // it that a curve was made.
  const int e = lp::nb_patterns + 1;
  lp::extra_pattern = 1;
  for (int i = 1; i <= n; ++i) lp::X(i, e) = lp::X(i, c), lp::Y(i, e) = y[i];
  lp::nombre_de_points(e) = n;
  lp::data_file_features(e).title = title;
}

void log_result() {
  if (lp::write_log_file) menu_module::write_log_file(macros::trimmed(rf::format_line("(10X,A)", result_title)));
}

// Element 0 stays unused so that the indices match the 1-based tables.
std::vector<float> current_values(int c, const latx::barray2<double>& values) {
  std::vector<float> v(lp::nombre_de_points(c) + 1, 0.0f);
  for (int i = 1; i <= lp::nombre_de_points(c); ++i) v[i] = static_cast<float>(values(i, c));
  return v;
}

}  // namespace

// Transforms nn complex numbers in place, stored as real and imaginary pairs in data[1..2 nn]; nn
// must be a power of two. Nothing is normalised: a forward and a backward pass multiply the data
// by nn.
void fourier(std::vector<float>& data, int nn, int isign) {
  const int n = 2 * nn;
  // Puts the pairs in bit-reversed order, which the passes below rely on. For nn = 4, j takes 1,
  // 5, 3, 7 while i takes 1, 3, 5, 7; the test j > i swaps the second and third pairs once instead
  // of twice.
  for (int i = 1, j = 1; i < n; i += 2) {
    if (j > i) std::swap(data[j], data[i]), std::swap(data[j + 1], data[i + 1]);
    int m = nn;
    while (m >= 2 && j > m) j -= m, m /= 2;
    j += m;
  }
  for (int mmax = 2; n > mmax;) {
    const int step = 2 * mmax;
    const double theta = 2.0 * std::numbers::pi / (isign * mmax);
    // wpr is cos(theta) - 1, written so that small angles lose no digits; the recurrence below
    // turns the factor by theta at each step.
    const double wpr = -2.0 * std::pow(std::sin(0.5 * theta), 2), wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += step) {
        const int j = i + mmax;
        const float tr = static_cast<float>(wr * data[j] - wi * data[j + 1]);
        const float ti = static_cast<float>(wr * data[j + 1] + wi * data[j]);
        data[j] = data[i] - tr, data[j + 1] = data[i + 1] - ti;
        data[i] += tr, data[i + 1] += ti;
      }
      const double w = wr;
      wr = w * wpr - wi * wpi + wr;
      wi = wi * wpr + w * wpi + wi;
    }
    mmax = step;
  }
}

// Transforms n real values as n / 2 complex ones and then separates the mixed spectra; n must be a
// power of two. The constant term ends in data[1] and the highest frequency in data[2]. The
// backward direction undoes this packing first and returns the data times n / 2.
void realft(std::vector<float>& data, int n, int isign) {
  const double theta = std::numbers::pi / (n / 2) * (isign == 1 ? 1.0 : -1.0);
  const float c1 = 0.5f, c2 = isign == 1 ? -0.5f : 0.5f;
  if (isign == 1) fourier(data, n / 2, 1);
  const double wpr = -2.0 * std::pow(std::sin(0.5 * theta), 2), wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float h1r = c1 * (data[i1] + data[i3]), h1i = c1 * (data[i2] - data[i4]);
    const float h2r = -c2 * (data[i2] + data[i4]), h2i = c2 * (data[i1] - data[i3]);
    data[i1] = static_cast<float>(h1r + wr * h2r - wi * h2i);
    data[i2] = static_cast<float>(h1i + wr * h2i + wi * h2r);
    data[i3] = static_cast<float>(h1r - wr * h2r + wi * h2i);
    data[i4] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    const double w = wr;
    wr = w * wpr - wi * wpi + wr;
    wi = wi * wpr + w * wpi + wi;
  }
  if (isign == 1) {
    const float h1r = data[1];
    data[1] = h1r + data[2];
    data[2] = h1r - data[2];
  } else {
    const float h1r = data[1];
    data[1] = c1 * (h1r + data[2]);
    data[2] = c1 * (h1r - data[2]);
    fourier(data, n / 2, -1);
  }
}

bool smooft(std::vector<float>& y, int n, float pts, int nmax) {
  // For 1000 points and a window of 10 the caller passes n = 2000, so m becomes 2048 and l 1024.
  // realft then works on the 1000 points followed by 24 zeros, which keep the two ends from mixing
  // through the periodicity of the transform.
  int m = 2;
  while (m < n + 2.0f * pts) m *= 2;
  // Refused before y is changed; y must have elements up to m, and nmax is the size the caller
  // provides.
  if (m > nmax) {
    macros::show_message(rf::format_line("(2(A,I6))", " M is too big! ....m = ", m, "  Maximun: ", nmax),
                         "Lumeo message:");
    return false;
  }
  const float c0 = (pts / m) * (pts / m);
  for (int j = n + 1; j <= m; ++j) y[j] = 0.0f;
  const int l = m / 2;
  realft(y, l, 1);
  y[1] /= l;
  float f = 1.0f;
  for (int j = 1; j <= l - 1; ++j) {
    const int k = 2 * j + 1;
    if (std::fabs(f) > 1.0e-8f) {
      // The weight falls as a parabola to zero at j = m / pts: with m = 2048 and pts = 10,
      // frequencies from 205 on are removed.
      f = std::max(0.0f, (1.0f - c0 * j * j) / l);
      y[k] *= f, y[k + 1] *= f;
    } else {
      y[k] = y[k + 1] = 0.0f;
    }
  }
  // The highest frequency is packed beside the constant term, so it is weighted apart from the
  // loop; a window of 2 or more removes it.
  y[2] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / l);
  realft(y, l, -1);
  return true;
}

void calcul_smoothing() {
  const int c = current_pattern();
  const int n = lp::nombre_de_points(c);
  std::vector<float> w = current_values(c, lp::Y);
  lmo_box::dialog_box_enter_integer("iterations", lmo_box::smoothing_iterations);
  // Leaving here keeps extra_pattern at 0, so filtering_command draws nothing new.
  if (!lp::ok || lmo_box::smoothing_iterations == 0) return;
  lumeo_math::smoothing_proc(w, n, lmo_box::smoothing_iterations);
  store_extra(c, w, n, "smoothed_curve");
  result_title = rf::format_line("(2A,I2,A)", macros::trimmed(lp::data_file_features(c).title),
                                 " smoothed_curve with ", lmo_box::smoothing_iterations, " iterations:");
  log_result();
}

void calcul_fourier_filtering() {
  const int c = current_pattern();
  const int n = lp::nombre_de_points(c);
  std::vector<float> w(4 * n + 1, 0.0f);
  for (int i = 1; i <= n; ++i) w[i] = lp::Y(i, c);
  lmo_box::dialog_box_enter_integer("points in window", fft_window_points);
  if (!lp::ok || fft_window_points == 0) return;
  if (!smooft(w, 2 * n, static_cast<float>(fft_window_points), 4 * n)) return;
  // realft returns the data times l / 2 and smooft divides by l, which leaves half the true
  // height.
  for (int i = 1; i <= n; ++i) w[i] *= 2.0f;
  store_extra(c, w, n, "Fourier_smoothed_curve");
  result_title = rf::format_line("(2A,I2,A)", macros::trimmed(lp::data_file_features(c).title),
                                 " smoothed_curve with a window of ", fft_window_points, " points");
  log_result();
}

void calcul_derivative() {
  const int c = current_pattern();
  const int n = lp::nombre_de_points(c);
  if (n < 3) return;
  const std::vector<float> x = current_values(c, lp::X), y = current_values(c, lp::Y);
  std::vector<float> y2(n + 1, 0.0f), dy(n + 1, 0.0f);
  // The second derivatives come first because derivee_premiere takes them as input.
  lumeo_math::derivee_seconde(x, y, n, y2);
  lumeo_math::derivee_premiere(x, y, n, dy, y2);
  store_extra(c, dy, n, "derivative_curve");
  result_title = macros::trimmed(lp::data_file_features(c).title) + " derivative_curve";
  log_result();
}

void filtering_command(int command) {
  static const char* const logs[3] = {"> Plot derivatived curve", "> Plot smoothed curve",
                                      "> Plot Fourier filtered curve"};
  if (command < 605 || command > 607 || lp::nb_patterns != 1 || lp::nb_patterns + 1 > lp::Max_Patterns) return;
  if (lp::write_log_file) menu_module::write_log_file(logs[command - 605]);
  // Cleared so that a cancelled or refused calculation can be told from one that stored its curve.
  lp::extra_pattern = 0;
  if (command == 605) calcul_derivative();
  if (command == 606) calcul_smoothing();
  if (command == 607) calcul_fourier_filtering();
  if (lp::extra_pattern != 1) return;
  lp::trace_pattern(lp::nb_patterns + 1) = 1;
  lmo_plot::dessin();
}

}  // namespace lmo_calc
