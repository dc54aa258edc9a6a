// Small metric helpers on a cell: the orthogonalisation matrix, the metric
// tensor, an inverse with a singular flag, vector products and the
// transmission factor of a plate.
#include <algorithm>
#include <cmath>

#include "calc_calcs.h"
#include "calc_geometry.h"

namespace calc_calcs {

namespace {

// Gives cell and vector helpers in single precision, with angles taken in degrees and results
// handed back mostly through reference arguments.
constexpr float deg = 3.1415927f / 180.0f;

}  // namespace

void orthogonalisation_matrix(const vec3<float>& l, const vec3<float>& ang, mat3<float>& A) {
  const float ca = std::cos(ang[0] * deg), cb = std::cos(ang[1] * deg), cg = std::cos(ang[2] * deg);
  const float sa = std::sin(ang[0] * deg), sb = std::sin(ang[1] * deg);
  // Cosine of the reciprocal angle gamma*; alpha and beta must not be 0 or 180, where the sines
  // vanish.
  const float cgs = (ca * cb - cg) / (sa * sb);
  A = {};
  // The columns are a, b and c, with c along z and b in the yz plane. The max stops rounding from
  // giving a negative root.
  A(1, 1) = l[0] * sb * std::sqrt(std::max(0.0f, 1.0f - cgs * cgs));
  A(2, 1) = -l[0] * sb * cgs;
  A(3, 1) = l[0] * cb;
  A(2, 2) = l[1] * sa;
  A(3, 2) = l[1] * ca;
  A(3, 3) = l[2];
}

void metric_tensor(const vec3<float>& lengths, const vec3<float>& angles, mat3<float>& G) {
  calc_geometry::calcul_metric_tensor(lengths, angles, G);
}

void inverse_3x3_with_flag(const mat3<float>& A, mat3<float>& Ainv, int& flag) {
  const mat3<float> C = cofactor_matrix_3x3(A);
  const float det = A(1, 1) * C(1, 1) + A(1, 2) * C(1, 2) + A(1, 3) * C(1, 3);
  // On flag 1 Ainv is left untouched, so the flag must be tested first.
  if (std::fabs(det) < 1.0e-8f) {
    flag = 1;
    return;
  }
  flag = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Ainv(i, j) = C(j, i) / det;
}

void cartesian_vector_length(const mat3<float>& A, const vec3<float>& v, float& length) {
  // The Cartesian vector stays in shared state until the next call.
  last_cartesian_vector = matrix_times_vector_3x3(A, v);
  const vec3<float>& w = last_cartesian_vector;
  length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

void matrix_times_vector(const mat3<float>& A, const vec3<float>& v, vec3<float>& w) { w = matrix_times_vector_3x3(A, v); }

float dot_product_3(const vec3<float>& u, const vec3<float>& w) { return u[0] * w[0] + u[1] * w[1] + u[2] * w[2]; }

float transmission_factor(float mu, float t) {
  // mu and t need reciprocal units: 2 and 0.5 give exp(-1) = 0.368.
  const float x = mu * t;
  return std::exp(-x);
}

}  // namespace calc_calcs
