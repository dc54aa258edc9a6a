// The numeric utilities of lumeo.
#include "lumeo_math.h"

#include <cmath>
#include <utility>

namespace lumeo_math {

namespace {

// The half-step of the derivative, kept from one call to the next.
float derivative_step = 0.0f;

// The second derivatives of the last interpolation.
std::vector<float> interpolation_y2;

}  // namespace

// Solves the spline's tridiagonal equations in one forward and one backward pass. Abscissae must
// differ, as their differences are divisors. With fewer than two points y2 is left alone;
// otherwise it grows to n + 1 elements when shorter.
void derivee_seconde(const std::vector<float>& x, const std::vector<float>& y, int n, std::vector<float>& y2) {
  if (n < 2) return;
  std::vector<float> u(static_cast<std::size_t>(n) + 1, 0.0f);
  y2.resize(std::max(y2.size(), static_cast<std::size_t>(n) + 1));
  const float s1 = (y[2] - y[1]) / (x[2] - x[1]);
  // Until the backward pass, y2 holds elimination factors and u the reduced right-hand sides. u[1]
  // comes to 0 because s1 is the slope of that same interval.
  y2[1] = -0.5f;
  u[1] = (3.0f / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - s1);
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[i] = (6.0f * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                (x[i + 1] - x[i - 1]) -
            sig * u[i - 1]) /
           p;
  }
  const float sn = (y[n] - y[n - 1]) / (x[n] - x[n - 1]);
  const float qn = 0.5f;
  const float un = (3.0f / (x[n] - x[n - 1])) * (sn - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
  y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0f);
  // Must run downwards: each value needs the finished one above it.
  for (int k = n - 1; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// Halves the index range until two neighbours enclose x_value. With abscissae 1 to 5 and 3.5, the
// range goes 1-5, 3-5, 3-4, and a = b = 0.5. Outside the points the end interval's cubic is
// extended.
void splint(const std::vector<float>& x, const std::vector<float>& y, int n, const std::vector<float>& y2,
            float x_value, float& y_value) {
  int klo = 1, khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (x[k] > x_value)
      khi = k;
    else
      klo = k;
  }
  const float h = x[khi] - x[klo];
  if (!(std::fabs(h) > 1.0e-6f)) return;
  const float a = (x[khi] - x_value) / h;
  const float b = (x_value - x[klo]) / h;
  y_value = a * y[klo] + b * y[khi] + ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * (h * h) / 6.0f;
}

// Takes the difference of the spline half a step either side of each point. The last point has no
// following interval and reuses the step before it.
void derivee_premiere(const std::vector<float>& x, const std::vector<float>& y, int n, std::vector<float>& dy,
                      const std::vector<float>& y2) {
  dy.resize(std::max(dy.size(), static_cast<std::size_t>(n) + 1));
  for (int i = 1; i <= n; ++i) {
    if (i < n) derivative_step = x[i + 1] - x[i];
    const float h = derivative_step;
    float above = 0.0f, below = 0.0f;
    splint(x, y, n, y2, x[i] + h / 2.0f, above);
    splint(x, y, n, y2, x[i] - h / 2.0f, below);
    dy[i] = h != 0.0f ? (above - below) / h : 0.0f;
  }
}

void interpolation_cubic_spline(const std::vector<float>& x, const std::vector<float>& y, int n, float x_value,
                                float& y_value) {
  interpolation_y2.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  derivee_seconde(x, y, n, interpolation_y2);
  splint(x, y, n, interpolation_y2, x_value, y_value);
}

// Inner weights are 1, 5, 10, 0, 10, 5, 1 over 32; near the ends the divisor is the sum of the
// weights that remain, 16, 26 or 31. Results go to s first, so a pass reads only old values.
void smoothing_proc(std::vector<float>& y, int n, int passes) {
  if (n < 6) return;  // the end formulas reach six points
  std::vector<float> s(static_cast<std::size_t>(n) + 1, 0.0f);
  for (int pass = 0; pass < passes; ++pass) {
    s[1] = (10 * y[2] + 5 * y[3] + y[4]) / 16.0f;
    s[2] = (10 * y[1] + 10 * y[3] + 5 * y[4] + y[5]) / 26.0f;
    s[3] = (5 * y[1] + 10 * y[2] + 10 * y[4] + 5 * y[5] + y[6]) / 31.0f;
    for (int i = 4; i <= n - 3; ++i)
      s[i] = (y[i - 3] + 5 * y[i - 2] + 10 * y[i - 1] + 10 * y[i + 1] + 5 * y[i + 2] + y[i + 3]) / 32.0f;
    s[n - 2] = (y[n - 5] + 5 * y[n - 4] + 10 * y[n - 3] + 10 * y[n - 1] + 5 * y[n]) / 31.0f;
    s[n - 1] = (y[n - 4] + 5 * y[n - 3] + 10 * y[n - 2] + 10 * y[n]) / 26.0f;
    s[n] = (y[n - 3] + 5 * y[n - 2] + 10 * y[n - 1]) / 16.0f;
    for (int i = 1; i <= n; ++i) y[i] = s[i];
  }
}

// Compares every pair, so the time grows with n squared. Keys 3, 1, 2 become 1, 3, 2 and then 1,
// 2, 3. Equal keys are not exchanged with each other but may still change order.
void classement_par_ordre_croissant(std::vector<float>& keys, std::vector<float>& companion, int n,
                                    std::vector<std::string>* texts, std::vector<int>* integers_1,
                                    std::vector<int>* integers_2) {
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      if (!(keys[i] > keys[j])) continue;
      std::swap(keys[i], keys[j]);
      std::swap(companion[i], companion[j]);
      if (texts) std::swap((*texts)[i], (*texts)[j]);
      if (integers_1) std::swap((*integers_1)[i], (*integers_1)[j]);
      if (integers_2) std::swap((*integers_2)[i], (*integers_2)[j]);
    }
}

}  // namespace lumeo_math
