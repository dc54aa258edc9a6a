// Niggli reduction of a cell by the algorithm of Krivy and Gruber, and its
// entry forms. The reduction runs in double precision with a tolerance
// relative to the scale of the lattice, and follows every step with the
// integer matrix of its change of basis, so that the transformation from the
// given cell to the reduced one comes out of the reduction itself.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_module_error.h"

namespace latx_crystal_metrics {

namespace {

using latx_crystal_internal::dot_product;
using latx_crystal_internal::identity3;
using latx_crystal_internal::matmul;
using latx_crystal_internal::norm;
using latx_crystal_internal::transpose;
using latx_math_general::acosd_sp;

constexpr int max_passes = 100;
// The tolerance of the Niggli conditions, of the scale V^(2/3): above the
// rounding of the reduction in double precision, far below that of the
// single-precision cell returned, so that no step is left out for a
// difference the returned cell shows.
constexpr double relative_tolerance = 1.0e-9;

using basis3 = vec3<vec3<double>>;

// The working basis of the reduction: its vectors (rows of a Cartesian
// basis), the matrix m whose rows are the same vectors in components of the
// given basis (integers, held exactly as doubles), and the values the steps
// test, A = a.a, B = b.b, C = c.c, xi = 2 b.c, eta = 2 a.c, zeta = 2 a.b,
// recomputed from the vectors after every step. Working on the vectors keeps
// the rounding of a skewed basis at the size of its vectors; working on the
// metric alone would square it.
struct niggli_state {
  basis3 v{};
  mat3<double> m = identity3<double>();
  double A = 0, B = 0, C = 0, xi = 0, eta = 0, zeta = 0;
};

// The tested values of the current vectors.
void refresh(niggli_state& s) {
  s.A = dot_product(s.v[0], s.v[0]);
  s.B = dot_product(s.v[1], s.v[1]);
  s.C = dot_product(s.v[2], s.v[2]);
  s.xi = 2.0 * dot_product(s.v[1], s.v[2]);
  s.eta = 2.0 * dot_product(s.v[0], s.v[2]);
  s.zeta = 2.0 * dot_product(s.v[0], s.v[1]);
}

// The state of a basis given by its vectors.
niggli_state state_of(const basis3& v) {
  niggli_state s;
  s.v = v;
  refresh(s);
  return s;
}

// The state of a basis with the metric of the six values (a.a, b.b, c.c, b.c,
// a.c, a.b), its vectors by the Cholesky factor of the metric; nothing when
// the metric is not positive definite or not finite.
std::optional<niggli_state> state_of_metric(double aa, double bb, double cc, double bc, double ac, double ab) {
  const double a1 = std::sqrt(aa);
  const double b1 = ab / a1;
  const double b2 = std::sqrt(bb - b1 * b1);
  const double c1 = ac / a1;
  const double c2 = (bc - c1 * b1) / b2;
  const double c3 = std::sqrt(cc - c1 * c1 - c2 * c2);
  // Written so that NaN, from a non-positive pivot or from the values, fails.
  if (!(a1 > 0.0 && b2 > 0.0 && c3 > 0.0) || !std::isfinite(a1 * b2 * c3) || !std::isfinite(b1 + c1 + c2))
    return std::nullopt;
  return state_of({vec3<double>{a1, 0.0, 0.0}, vec3<double>{b1, b2, 0.0}, vec3<double>{c1, c2, c3}});
}

// The state of six cell parameters (angles in degrees).
std::optional<niggli_state> state_of_parameters(const vec3<float>& lengths, const vec3<float>& angles) {
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const auto cosd = [](float angle) { return std::cos(double{angle} * std::numbers::pi / 180.0); };
  return state_of_metric(a * a, b * b, c * c, b * c * cosd(angles[0]), a * c * cosd(angles[1]),
                         a * b * cosd(angles[2]));
}

// sign_eps(x): 0 within eps of zero, else the sign.
int sign_eps(double x, double eps) {
  if (std::abs(x) < eps) return 0;
  return x < -eps ? -1 : 1;
}

// Row r plus k times row q, of the basis and of m.
void add_row(niggli_state& s, int r, double k, int q) {
  for (int j = 0; j < 3; ++j) s.v[r - 1][j] += k * s.v[q - 1][j];
  for (int j = 1; j <= 3; ++j) s.m(r, j) += k * s.m(q, j);
}

// Row r negated, of the basis and of m.
void negate_row(niggli_state& s, int r) {
  for (double& x : s.v[r - 1]) x = -x;
  for (int j = 1; j <= 3; ++j) s.m(r, j) = -s.m(r, j);
}

// Rows r and q exchanged, of the basis and of m.
void swap_rows(niggli_state& s, int r, int q) {
  std::swap(s.v[r - 1], s.v[q - 1]);
  for (int j = 1; j <= 3; ++j) std::swap(s.m(r, j), s.m(q, j));
}

// A3/A4: xi, eta and zeta all positive when the product of their signs is,
// else all zero or negative. The signs change by inverting two axes, which
// keeps the determinant 1: inverting the two axes other than k keeps their
// product (xi for k = 1, eta for 2, zeta for 3) and negates the two products
// with axis k. Values within eps of zero follow as far as the parity of the
// inversions allows, so one of them may keep a sign below eps.
void normalise_signs(niggli_state& s, double eps) {
  const int sign_xi = sign_eps(s.xi, eps), sign_eta = sign_eps(s.eta, eps), sign_zeta = sign_eps(s.zeta, eps);
  const bool positive = sign_xi * sign_eta * sign_zeta > 0;
  int kept_axis = 0;  // 0: no inversion
  int best_count = -1;
  for (int k = 0; k <= 3; ++k) {
    const std::pair<double, int> products[] = {{k == 0 || k == 1 ? s.xi : -s.xi, sign_xi},
                                               {k == 0 || k == 2 ? s.eta : -s.eta, sign_eta},
                                               {k == 0 || k == 3 ? s.zeta : -s.zeta, sign_zeta}};
    int count = 0;
    bool allowed = true;
    for (const auto& [value, sign] : products) {
      const bool wanted = positive ? value > 0.0 : value <= 0.0;
      if (wanted) ++count;
      if (sign != 0 && !wanted) allowed = false;
    }
    if (allowed && count > best_count) {
      kept_axis = k;
      best_count = count;
    }
  }
  if (kept_axis == 0) return;
  for (int axis = 1; axis <= 3; ++axis)
    if (axis != kept_axis) negate_row(s, axis);
  refresh(s);
}

// The multiple of a vector of squared length `square` that takes the most
// from another vector with doubled product `twice_product`: at least 1.
double multiple(double twice_product, double square) {
  return std::max(1.0, std::floor(std::abs(twice_product) / (2.0 * square) + 0.5));
}

// One pass of the steps A1 to A8; false when no step applies (reduced). The
// steps A5 to A7 subtract at once the multiple that the single step would
// take in as many passes.
bool niggli_pass(niggli_state& s, double eps) {
  if (s.B < s.A - eps || (std::abs(s.A - s.B) <= eps && std::abs(s.eta) < std::abs(s.xi) - eps)) {
    swap_rows(s, 1, 2);  // A1: (a, b, c) -> (b, a, -c)
    negate_row(s, 3);
    refresh(s);
  }
  if (s.B > s.C + eps || (std::abs(s.B - s.C) <= eps && std::abs(s.zeta) < std::abs(s.eta) - eps)) {
    swap_rows(s, 2, 3);  // A2: (a, b, c) -> (-a, c, b)
    negate_row(s, 1);
    refresh(s);
    return true;
  }
  normalise_signs(s, eps);
  if (s.B < std::abs(s.xi) - eps || (std::abs(s.xi - s.B) <= eps && 2.0 * s.eta < s.zeta - eps) ||
      (std::abs(s.xi + s.B) <= eps && s.zeta < -eps)) {  // A5: c -> c - n b
    add_row(s, 3, -(s.xi < -eps ? -1.0 : 1.0) * multiple(s.xi, s.B), 2);
  } else if (s.A < std::abs(s.eta) - eps || (std::abs(s.eta - s.A) <= eps && 2.0 * s.xi < s.zeta - eps) ||
             (std::abs(s.eta + s.A) <= eps && s.zeta < -eps)) {  // A6: c -> c - n a
    add_row(s, 3, -(s.eta < -eps ? -1.0 : 1.0) * multiple(s.eta, s.A), 1);
  } else if (s.A < std::abs(s.zeta) - eps || (std::abs(s.zeta - s.A) <= eps && 2.0 * s.xi < s.eta - eps) ||
             (std::abs(s.zeta + s.A) <= eps && s.eta < -eps)) {  // A7: b -> b - n a
    add_row(s, 2, -(s.zeta < -eps ? -1.0 : 1.0) * multiple(s.zeta, s.A), 1);
  } else if (const double f = s.A + s.B + s.xi + s.eta + s.zeta;
             f < -eps || (std::abs(f) < eps && 2.0 * (s.A + s.eta) + s.zeta > eps)) {  // A8: c -> a + b + c
    add_row(s, 3, 1.0, 1);
    add_row(s, 3, 1.0, 2);
  } else {
    return false;
  }
  refresh(s);
  return true;
}

// arccos in degrees of a cosine that rounding may have put just beyond 1.
float angle_of(double cosine) {
  return static_cast<float>(std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi);
}

// The six parameters of a state: lengths, then angles in degrees.
std::array<float, 6> parameters_of(const niggli_state& s) {
  const double a = std::sqrt(s.A), b = std::sqrt(s.B), c = std::sqrt(s.C);
  return {static_cast<float>(a),
          static_cast<float>(b),
          static_cast<float>(c),
          angle_of(s.xi / (2.0 * b * c)),
          angle_of(s.eta / (2.0 * a * c)),
          angle_of(s.zeta / (2.0 * a * b))};
}

// The cell of a state.
void cell_of(const niggli_state& s, Cell_Type& cell) {
  const std::array<float, 6> p = parameters_of(s);
  set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
}

// Reduces s, the basis given or nothing for a metric that is no lattice (then
// refused with the message of impossible angles, n left as it was). The
// reduced values go to n whether or not the reduction ends; when it does, s
// holds the reduced basis and point and trans receive the Niggli point and
// the matrix whose rows are the reduced basis in the given one.
bool reduce(std::optional<niggli_state>& given, niggli_matrix* n, niggli_point* point, mat3<float>* trans) {
  if (!given) {
    latx::raise_error(crys_error_flag, crys_error_message, " The provided angles cannot set a unit cell!");
    return false;
  }
  niggli_state& s = *given;
  const double volume = std::abs(dot_product(s.v[0], latx_math_3d::cross_product(s.v[1], s.v[2])));
  const double eps = relative_tolerance * std::cbrt(volume * volume);
  bool reduced = false;
  for (int pass = 1; pass <= max_passes && !reduced; ++pass) reduced = !niggli_pass(s, eps);
  if (n) {
    (*n)(1, 1) = static_cast<float>(s.A);
    (*n)(1, 2) = static_cast<float>(s.B);
    (*n)(1, 3) = static_cast<float>(s.C);
    (*n)(2, 1) = static_cast<float>(0.5 * s.xi);
    (*n)(2, 2) = static_cast<float>(0.5 * s.eta);
    (*n)(2, 3) = static_cast<float>(0.5 * s.zeta);
  }
  if (!reduced) {
    latx::raise_error(crys_error_flag, crys_error_message, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return false;
  }
  if (point)
    *point = {static_cast<float>(s.A / s.C), static_cast<float>(s.B / s.C), static_cast<float>(s.xi / s.C),
              static_cast<float>(s.eta / s.C), static_cast<float>(s.zeta / s.C)};
  if (trans)
    for (int k = 0; k < 9; ++k) trans->e[k] = static_cast<float>(s.m.e[k]);
  return true;
}

// The state of six parameters as set_crystal_cell takes them; nothing, with
// its error raised, when it refuses them.
std::optional<niggli_state> state_of_cell(const vec3<float>& lengths, const vec3<float>& angles) {
  if (!detail::takes_cell(lengths, angles)) return std::nullopt;
  return state_of_parameters(lengths, detail::kept_angles(angles));
}

}  // namespace

void niggli_cell_nigglimat(niggli_matrix& n, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  init_err_crys();
  std::optional<niggli_state> s = state_of_metric(n(1, 1), n(1, 2), n(1, 3), n(2, 1), n(2, 2), n(2, 3));
  if (reduce(s, &n, point, trans) && cell) cell_of(*s, *cell);
}

void niggli_cell_abc(std::array<float, 6>& params, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  init_err_crys();
  std::optional<niggli_state> s = state_of_parameters({params[0], params[1], params[2]}, {params[3], params[4], params[5]});
  if (!reduce(s, nullptr, point, trans)) return;
  if (cell) cell_of(*s, *cell);
  params = parameters_of(*s);
}

void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  init_err_crys();
  // Angles that define no cell: one at or above the sum of the other two, or
  // a sum at or above 360 degrees. A metric that is not positive definite is
  // refused by the reduction with the same message.
  const bool no_cell = !(alpha < beta + gamma && beta < alpha + gamma && gamma < alpha + beta &&
                         alpha + beta + gamma < 360.0f);
  if (no_cell) {
    latx::raise_error(crys_error_flag, crys_error_message, " The provided angles cannot set a unit cell!");
    return;
  }
  std::optional<niggli_state> s = state_of_cell({a, b, c}, {alpha, beta, gamma});
  if (crys_error_flag || !reduce(s, nullptr, point, trans)) return;
  if (cell) {
    cell_of(*s, *cell);
    return;
  }
  const std::array<float, 6> p = parameters_of(*s);
  a = p[0];
  b = p[1];
  c = p[2];
  alpha = p[3];
  beta = p[4];
  gamma = p[5];
}

void niggli_cell_type(Cell_Type& cell, niggli_point* point, Cell_Type* reduced, mat3<float>* trans) {
  init_err_crys();
  std::optional<niggli_state> s = state_of_parameters(cell.lengths, cell.angles);
  if (!reduce(s, nullptr, point, trans)) return;
  cell_of(*s, reduced ? *reduced : cell);
}

void niggli_cell_vect(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c, niggli_point* point,
                      Cell_Type* cell, mat3<float>* trans) {
  init_err_crys();
  const vec3<double> ad{a[0], a[1], a[2]}, bd{b[0], b[1], b[2]}, cd{c[0], c[1], c[2]};
  // Dependent: a volume below 1e-4 that is also small against |a| |b| |c|,
  // so that a cell of short edges is not taken for a flat one.
  const double volume = std::abs(dot_product(ad, latx_math_3d::cross_product(bd, cd)));
  if (!std::isfinite(volume) || !(volume >= std::min(1.0e-4, 1.0e-6 * norm(ad) * norm(bd) * norm(cd)))) {
    latx::raise_error(crys_error_flag, crys_error_message, " The three input vectors are nor linearly independent!");
    return;
  }
  std::optional<niggli_state> s = state_of({ad, bd, cd});
  if (reduce(s, nullptr, point, trans) && cell) cell_of(*s, *cell);
}

void transform_cell_metric(const Cell_Type& cell, const mat3<float>& m, Cell_Type& new_cell) {
  const mat3<float> g = matmul(m, matmul(cell.GD, transpose(m)));
  const float a = std::sqrt(g(1, 1)), b = std::sqrt(g(2, 2)), c = std::sqrt(g(3, 3));
  set_crystal_cell({a, b, c}, {acosd_sp(g(2, 3) / (b * c)), acosd_sp(g(1, 3) / (a * c)), acosd_sp(g(1, 2) / (a * b))},
                   new_cell);
}

}  // namespace latx_crystal_metrics
