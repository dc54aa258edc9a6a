/*
 * Inverts a reciprocal metric given by six coefficients into the direct cell and carries their
 * covariances through to the six cell values. The gradients of the metric's determinant and minors
 * are written out by hand, and each variance is the quadratic form of a gradient with the
 * covariance matrix. It reads RJAC, so it must run while RJAC holds covariances and not normal
 * equations.
 */
#include "lsq_cell.h"

#include <algorithm>
#include <cmath>

#include "control_model.h"
#include "work_arrays.h"

namespace lsq_cell {

namespace {

using Gradient = std::array<float, 6>;

constexpr float Degrees = 180.0f / 3.1415927f;

float quadratic_form(const Gradient& u, const Cell_Covariance& cov) {
  float s = 0.0f;
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k <= 6; ++k) s += u[j - 1] * cov(j, k) * u[k - 1];
  return s;
}

}  // namespace

void Cell_From_Metric(int Ipat, Cell_Covariance& Cell_Cov, Cell_Values& Cell_New, int Iph) {
  const auto& pp = control_model::Phase_Patterns(Iph, Ipat);
  std::array<float, 6> c{};
  std::array<int, 6> n{};
  std::array<float, 6> m{};
  for (int j = 1; j <= 6; ++j) {
    c[j - 1] = pp.Prof_Par(5 + j);
    n[j - 1] = pp.Prof_Lcode(5 + j);
    m[j - 1] = pp.Prof_Code(5 + j);
  }
  // Coefficients that share a parameter number come out fully correlated, scaled by their
  // multipliers; a coefficient with number 0 is fixed and gets zero rows and columns.
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k <= 6; ++k)
      Cell_Cov(j, k) = n[j - 1] != 0 && n[k - 1] != 0
                           ? m[j - 1] * m[k - 1] * work_arrays::RJAC(n[j - 1], n[k - 1])
                           : 0.0f;
  // G_i = c[i - 1], O_i = c[i + 2]; the gradients index the coefficients the same way.
  auto G = [&](int i) { return c[i - 1]; };
  auto O = [&](int i) { return c[i + 2]; };
  // Cyclic step through 1, 2, 3: next(3, 1) is 1 and next(2, 2) is 1.
  auto next = [](int i, int s) { return (i - 1 + s) % 3 + 1; };
  // Four times the determinant of the reciprocal metric. For A = B = C = 0.01 and D = E = F = 0 it
  // is 4e-6, num(1) is 4e-4, and the edge is sqrt(100) = 10.
  const float den = 4.0f * G(1) * G(2) * G(3) - G(1) * O(1) * O(1) - G(2) * O(2) * O(2) - G(3) * O(3) * O(3) +
                    O(1) * O(2) * O(3);
  Gradient dden{};
  for (int i = 1; i <= 3; ++i) {
    const int j = next(i, 1), k = next(i, 2);
    dden[i - 1] = 4.0f * G(j) * G(k) - O(i) * O(i);
    dden[i + 2] = -2.0f * G(i) * O(i) + O(j) * O(k);
  }
  // num_i = 4 G_j G_k - O_i^2 and its gradient
  auto num = [&](int i) { return 4.0f * G(next(i, 1)) * G(next(i, 2)) - O(i) * O(i); };
  auto dnum = [&](int i) {
    Gradient g{};
    g[next(i, 1) - 1] = 4.0f * G(next(i, 2));
    g[next(i, 2) - 1] = 4.0f * G(next(i, 1));
    g[i + 2] = -2.0f * O(i);
    return g;
  };
  Cell_Values sigma{};
  for (int i = 1; i <= 3; ++i) {
    const int j = next(i, 1), k = next(i, 2);
    const float f = num(i) / den;
    const float length = std::sqrt(std::abs(f));
    Gradient u{};
    const Gradient dn = dnum(i);
    for (int q = 0; q < 6; ++q) u[q] = (dn[q] * den - num(i) * dden[q]) / (den * den);
    Cell_New[i - 1] = length;
    sigma[i - 1] = std::sqrt(std::max(0.0f, quadratic_form(u, Cell_Cov))) / (2.0f * length);
    // the angle opposite: cos^2 = t^2 / (num_j num_k)
    const float t = O(j) * O(k) - 2.0f * G(i) * O(i);
    const float p = num(j) * num(k);
    const float r = t * t / p;
    float angle = 90.0f, sigma_angle = 0.0f;
    if (std::abs(r) > 1.0e-10f) {
      // The square root drops the sign of the cosine, so this angle is acute: r = 0.25 gives 60
      // degrees, which a negative t below turns into 120.
      angle = std::atan(std::sqrt(std::abs(1.0f - r) / r)) * Degrees;
      Gradient dt{};
      dt[i - 1] = -2.0f * O(i);
      dt[i + 2] = -2.0f * G(i);
      dt[j + 2] = O(k);
      dt[k + 2] = O(j);
      const Gradient dj = dnum(j), dk = dnum(k);
      Gradient v{};
      for (int q = 0; q < 6; ++q) {
        const float dp = dj[q] * num(k) + num(j) * dk[q];
        v[q] = (2.0f * t * dt[q] * p - t * t * dp) / (p * p);
      }
      sigma_angle = std::sqrt(std::max(0.0f, quadratic_form(v, Cell_Cov))) /
                    (2.0f * std::sqrt(std::abs(r * (1.0f - r)))) * Degrees;
    }
    if (t < 0.0f) angle = 180.0f - angle;
    if (std::abs(Cell_Cov(3 + i, 3 + i)) <= 1.0e-30f) sigma_angle = 0.0f;
    Cell_New[i + 2] = angle;
    sigma[i + 2] = sigma_angle;
  }
  if (std::abs(Cell_New[0] - Cell_New[1]) < 1.0e-9f) sigma[0] = sigma[1];
  // Must stay last: the loop above still needs the variances on this diagonal.
  for (int j = 1; j <= 6; ++j) Cell_Cov(j, j) = sigma[j - 1];
}

}  // namespace lsq_cell
