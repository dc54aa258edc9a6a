// Eigenvalues and eigenvectors of a symmetric 3x3 matrix by cyclic Jacobi sweeps.
#include <cmath>
#include <utility>

#include "latx_math_3d.h"

namespace latx_math_3d {

namespace {

constexpr float threshold = 1.0e-7f;
constexpr float inv_sqrt2 = 0.70710677f;
constexpr int max_sweeps = 50;

// Element (i, j) of the symmetric matrix held in the upper triangle of w.
float& upper(mat3<float>& w, int i, int j) {
  if (i > j) std::swap(i, j);
  return w(i, j);
}

// The symmetric reflection R (identity but R(p,p) = c, R(p,q) = R(q,p) = s,
// R(q,q) = -c) that clears W(p,q); false when W(p,q) is already negligible.
bool choose_rotation(const mat3<float>& w, int p, int q, float& c, float& s) {
  const float d = w(p, p) - w(q, q);
  if (std::abs(d) <= threshold) {
    c = s = inv_sqrt2;
    return true;
  }
  if (std::abs(w(p, q)) <= threshold) return false;
  const float t = 2.0f * w(p, q) * (d > 0.0f ? 1.0f : -1.0f);
  const float r = std::sqrt(d * d + t * t);
  c = std::sqrt((1.0f + std::abs(d) / r) / 2.0f);
  s = t / (2.0f * c * r);
  return true;
}

// W = R W R on the upper triangle (W(p,q) is cleared by the caller), V = V R.
void apply_rotation(mat3<float>& w, mat3<float>& v, int p, int q, float c, float s) {
  const int r = 6 - p - q;
  const float wpp = w(p, p);
  const float wqq = w(q, q);
  const float wpq = w(p, q);
  w(p, p) = c * c * wpp + 2.0f * c * s * wpq + s * s * wqq;
  w(q, q) = s * s * wpp - 2.0f * c * s * wpq + c * c * wqq;
  const float wpr = upper(w, p, r);
  const float wqr = upper(w, q, r);
  upper(w, p, r) = c * wpr + s * wqr;
  upper(w, q, r) = s * wpr - c * wqr;
  for (int k = 1; k <= 3; ++k) {
    const float vkp = v(k, p);
    const float vkq = v(k, q);
    v(k, p) = c * vkp + s * vkq;
    v(k, q) = s * vkp - c * vkq;
  }
}

float diagonal_square_sum(const mat3<float>& w) {
  return w(1, 1) * w(1, 1) + w(2, 2) * w(2, 2) + w(3, 3) * w(3, 3);
}

// The sweep test 1 - S_old/S <= threshold, without forming 0/0: an all-zero
// diagonal after an all-zero one (the zero matrix) never converges.
bool converged(float s_old, float s_new) {
  if (s_new == 0.0f) return s_old != 0.0f;
  return 1.0f - s_old / s_new <= threshold;
}

}  // namespace

void matrix_diageigen(const mat3<float>& a, vec3<float>& eigenvalues, mat3<float>& eigenvectors) {
  static constexpr int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  init_err_math3d();
  mat3<float> w{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= j; ++i) w(i, j) = a(i, j);
  mat3<float> v{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  float s_old = diagonal_square_sum(w);

  for (int sweep = 1; sweep <= max_sweeps; ++sweep) {
    for (const auto& [p, q] : pairs) {
      float c = 0.0f;
      float s = 0.0f;
      if (choose_rotation(w, p, q, c, s)) apply_rotation(w, v, p, q, c, s);
      w(p, q) = 0.0f;
    }
    eigenvalues = {w(1, 1), w(2, 2), w(3, 3)};
    eigenvectors = v;
    const float s_new = diagonal_square_sum(w);
    if (converged(s_old, s_new)) return;
    s_old = s_new;
  }
  set_err_math3d(" Convergence not reached in diagonalization ");
}

}  // namespace latx_math_3d
