// Niggli reduction of a cell (the algorithm of Krivy and Gruber with an
// absolute tolerance), its entry forms, and the search of the transformation
// from the given cell to the reduced one.
#include <cmath>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_module_error.h"

namespace latx_crystal_metrics {

namespace {

using latx_crystal_internal::dot_product;
using latx_crystal_internal::identity3;
using latx_crystal_internal::matmul;
using latx_crystal_internal::transpose;
using latx_math_general::acosd_sp;
using latx_math_general::swap_r;

// The working values A, B, C, xi, eta, zeta of the reduction.
struct niggli_state {
  float A, B, C, xi, eta, zeta;
};

// sign_eps(x): 0 within eps of zero, else the sign.
int sign_eps(float x, float eps) {
  if (std::abs(x) < eps) return 0;
  return x < -eps ? -1 : 1;
}

// One pass of steps A1 to A8; false when no step applied (converged).
bool niggli_pass(niggli_state& s, float eps) {
  if (s.B < s.A - eps || (std::abs(s.A - s.B) <= eps && std::abs(s.eta) < std::abs(s.xi) - eps)) {
    swap_r(s.A, s.B);
    swap_r(s.xi, s.eta);
  }
  if (s.B > s.C + eps || (std::abs(s.B - s.C) <= eps && std::abs(s.zeta) < std::abs(s.eta) - eps)) {
    swap_r(s.B, s.C);
    swap_r(s.eta, s.zeta);
    return true;
  }
  const float sign = (sign_eps(s.xi, eps) * sign_eps(s.eta, eps) * sign_eps(s.zeta, eps)) > 0 ? 1.0f : -1.0f;
  s.xi = sign * std::abs(s.xi);
  s.eta = sign * std::abs(s.eta);
  s.zeta = sign * std::abs(s.zeta);
  if (s.B < std::abs(s.xi) - eps || (std::abs(s.xi - s.B) <= eps && 2.0f * s.eta < s.zeta - eps) ||
      (std::abs(s.xi + s.B) <= eps && s.zeta < -eps)) {
    const float sg = s.xi < -eps ? -1.0f : 1.0f;
    s.C = s.C + s.B - s.xi * sg;
    s.eta = s.eta - s.zeta * sg;
    s.xi = s.xi - 2.0f * s.B * sg;
    return true;
  }
  if (s.A < std::abs(s.eta) - eps || (std::abs(s.eta - s.A) <= eps && 2.0f * s.xi < s.zeta - eps) ||
      (std::abs(s.eta + s.A) <= eps && s.zeta < -eps)) {
    const float sg = s.eta < -eps ? -1.0f : 1.0f;
    s.C = s.C + s.A - s.eta * sg;
    s.xi = s.xi - s.zeta * sg;
    s.eta = s.eta - 2.0f * s.A * sg;
    return true;
  }
  if (s.A < std::abs(s.zeta) - eps || (std::abs(s.zeta - s.A) <= eps && 2.0f * s.xi < s.eta - eps) ||
      (std::abs(s.zeta + s.A) <= eps && s.eta < -eps)) {
    const float sg = s.zeta < -eps ? -1.0f : 1.0f;
    s.B = s.B + s.A - s.zeta * sg;
    s.xi = s.xi - s.eta * sg;
    s.zeta = s.zeta - 2.0f * s.A * sg;
    return true;
  }
  const float f = s.A + s.B + s.xi + s.eta + s.zeta;
  if (f < -eps || (std::abs(f) < eps && 2.0f * (s.A + s.eta) + s.zeta > eps)) {
    s.C = s.A + s.B + s.C + s.xi + s.eta + s.zeta;
    s.xi = 2.0f * s.B + s.xi + s.zeta;
    s.eta = 2.0f * s.A + s.eta + s.zeta;
    return true;
  }
  return false;
}

// The cell of squared lengths (A, B, C) and doubled products (xi, eta, zeta).
void cell_of(const niggli_state& s, Cell_Type& cell) {
  const float a = std::sqrt(s.A), b = std::sqrt(s.B), c = std::sqrt(s.C);
  set_crystal_cell({a, b, c},
                   {acosd_sp(s.xi / (2.0f * b * c)), acosd_sp(s.eta / (2.0f * a * c)), acosd_sp(s.zeta / (2.0f * a * b))},
                   cell);
}

float parameter_distance(const Cell_Type& x, const Cell_Type& y) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) s += std::abs(x.lengths[i] - y.lengths[i]) + std::abs(x.angles[i] - y.angles[i]);
  return s;
}

// First matrix (elements -2..2, M(1,1) outermost, M(3,3) innermost, determinant
// 1) taking the given cell within 0.3 of the reduced one; the identity if none.
mat3<float> search_transformation(const Cell_Type& given, const Cell_Type& reduced) {
  mat3<float> m{};
  Cell_Type trial;
  const auto search = [&](auto& self, int level) -> bool {
    if (level == 9) {
      if (latx_math_3d::determ_a_r(m) != 1.0f) return false;
      transform_cell_metric(given, m, trial);
      return parameter_distance(trial, reduced) < 0.3f;
    }
    // Storage order of mat3 is column by column: (1,1), (2,1), (3,1), (1,2), ...
    for (int v = -2; v <= 2; ++v) {
      m.e[level] = static_cast<float>(v);
      if (self(self, level + 1)) return true;
    }
    return false;
  };
  return search(search, 0) ? m : identity3<float>();
}

// The Niggli matrix of a direct metric tensor.
niggli_matrix from_metric(const mat3<float>& g) {
  niggli_matrix n{};
  n(1, 1) = g(1, 1);
  n(1, 2) = g(2, 2);
  n(1, 3) = g(3, 3);
  n(2, 1) = g(2, 3);
  n(2, 2) = g(1, 3);
  n(2, 3) = g(1, 2);
  return n;
}

}  // namespace

void niggli_cell_nigglimat(niggli_matrix& n, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  niggli_state s{n(1, 1), n(1, 2), n(1, 3), 2.0f * n(2, 1), 2.0f * n(2, 2), 2.0f * n(2, 3)};
  const float eps = 1.0e-4f * std::pow(s.A * s.B * s.C, 1.0f / 6.0f);
  Cell_Type given;
  const bool with_trans = cell && trans;
  if (with_trans) cell_of(s, given);
  bool converged = false;
  for (int pass = 1; pass <= 100 && !converged; ++pass) converged = !niggli_pass(s, eps);
  n(1, 1) = s.A;
  n(1, 2) = s.B;
  n(1, 3) = s.C;
  n(2, 1) = 0.5f * s.xi;
  n(2, 2) = 0.5f * s.eta;
  n(2, 3) = 0.5f * s.zeta;
  if (!converged) {
    latx::raise_error(crys_error_flag, crys_error_message, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return;
  }
  if (point) *point = {s.A / s.C, s.B / s.C, s.xi / s.C, s.eta / s.C, s.zeta / s.C};
  if (!cell) return;
  cell_of(s, *cell);
  if (with_trans) *trans = search_transformation(given, *cell);
}

void niggli_cell_abc(std::array<float, 6>& params, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  const float a = params[0], b = params[1], c = params[2];
  niggli_matrix n{};
  n(1, 1) = a * a;
  n(1, 2) = b * b;
  n(1, 3) = c * c;
  n(2, 1) = b * c * latx_math_general::cosd_sp(params[3]);
  n(2, 2) = a * c * latx_math_general::cosd_sp(params[4]);
  n(2, 3) = a * b * latx_math_general::cosd_sp(params[5]);
  Cell_Type reduced;
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (crys_error_flag) return;
  if (cell) *cell = reduced;
  const float ra = std::sqrt(n(1, 1)), rb = std::sqrt(n(1, 2)), rc = std::sqrt(n(1, 3));
  params = {ra, rb, rc, acosd_sp(n(2, 1) / (rb * rc)), acosd_sp(n(2, 2) / (rc * ra)), acosd_sp(n(2, 3) / (ra * rb))};
}

void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  init_err_crys();
  if (alpha + 1.0f > beta + gamma || beta + 1.0f > alpha + gamma || gamma + 1.0f > alpha + beta) {
    latx::raise_error(crys_error_flag, crys_error_message, " The provided angles cannot set a unit cell!");
    return;
  }
  Cell_Type given;
  set_crystal_cell({a, b, c}, {alpha, beta, gamma}, given);
  if (crys_error_flag) return;
  niggli_matrix n = from_metric(given.GD);
  Cell_Type reduced;
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (crys_error_flag) return;
  if (cell) {
    *cell = reduced;
    return;
  }
  a = reduced.lengths[0];
  b = reduced.lengths[1];
  c = reduced.lengths[2];
  alpha = reduced.angles[0];
  beta = reduced.angles[1];
  gamma = reduced.angles[2];
}

void niggli_cell_type(Cell_Type& cell, niggli_point* point, Cell_Type* reduced, mat3<float>* trans) {
  init_err_crys();
  Cell_Type work = cell;
  niggli_matrix n = from_metric(work.GD);
  niggli_cell_nigglimat(n, point, &work, trans);
  if (crys_error_flag) return;
  (reduced ? *reduced : cell) = work;
}

void niggli_cell_vect(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c, niggli_point* point,
                      Cell_Type* cell, mat3<float>* trans) {
  if (std::abs(latx_math_3d::determ_v_r(a, b, c)) < 1.0e-4f) {
    latx::raise_error(crys_error_flag, crys_error_message, " The three input vectors are nor linearly independent!");
    return;
  }
  niggli_matrix n{};
  n(1, 1) = dot_product(a, a);
  n(1, 2) = dot_product(b, b);
  n(1, 3) = dot_product(c, c);
  n(2, 1) = dot_product(b, c);
  n(2, 2) = dot_product(a, c);
  n(2, 3) = dot_product(a, b);
  Cell_Type reduced;
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (!crys_error_flag && cell) *cell = reduced;
}

void transform_cell_metric(const Cell_Type& cell, const mat3<float>& m, Cell_Type& new_cell) {
  const mat3<float> g = matmul(m, matmul(cell.GD, transpose(m)));
  const float a = std::sqrt(g(1, 1)), b = std::sqrt(g(2, 2)), c = std::sqrt(g(3, 3));
  set_crystal_cell({a, b, c}, {acosd_sp(g(2, 3) / (b * c)), acosd_sp(g(1, 3) / (a * c)), acosd_sp(g(1, 2) / (a * b))},
                   new_cell);
}

}  // namespace latx_crystal_metrics
