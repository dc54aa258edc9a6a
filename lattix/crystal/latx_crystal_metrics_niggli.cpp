// Niggli reduction of a cell by the algorithm of Krivy and Gruber, and its
// entry forms. The reduction runs in double precision in two stages: the
// basis vectors are first shortened by the steps of the main conditions
// alone, each of which shortens the basis, with the metric taken afresh from
// the vectors after every step; the full reduction, main and special
// conditions, then runs on the metric of that basis with a tolerance
// relative to the scale of the lattice. Both stages follow every step with
// the integer matrix of its change of basis, so that the transformation from
// the given cell to the reduced one comes out of the reduction itself, and
// the reduced cell returned is that of the reduced vectors. Parameters given
// in double precision are taken as typed, with six decimals: the reduction
// first takes a tolerance that covers their rounding as the change to the
// reduced basis grows it. A reduced cell is returned only once the metric of
// its vectors meets every condition at the first tolerance of the ladder
// below, or, for a lattice of which no basis near it does, at a smaller one;
// the cell returned then meets them at the tolerance of the test of a Niggli
// cell too, 1e-4 V^(1/3), where a basis near it does, and a cell given that
// meets them there is returned as it is.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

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
// The tolerances of the Niggli conditions, of the scale V^(2/3). The first is
// above the rounding of a basis given in single precision (1e-7 of its
// vectors, grown by the change of basis), so that a lattice whose metric is
// special within that rounding (cF, hP, a C-centred cell) is given the
// reduced cell of its special metric, and far below any difference a cell of
// measured parameters is meant to show. With a tolerance, steps that the
// special conditions call for may lengthen the basis by less than it, and
// for a lattice whose metric differs from a special one by about the
// tolerance, such steps and one that shortens it can follow each other
// round for ever; the reduction then runs again with the next, smaller
// tolerance, at which the difference is no longer taken for equality.
constexpr std::array<double, 5> relative_tolerances = {1.0e-5, 1.0e-6, 1.0e-7, 1.0e-8, 1.0e-9};
// The tolerance of the shortening, the last of those and above the rounding
// of the scalar products of the vectors in double precision.
constexpr double shortening_tolerance = relative_tolerances.back();
// The tolerance of the test that a reduced cell is a Niggli cell, of the
// lattice's length V^(1/3): a cell that meets every condition at it is
// returned as it is given, and a reduced cell that breaks one takes the
// nearest basis that meets them all there.
constexpr double niggli_cell_tolerance = 1.0e-4;
// The rounding of parameters typed with six decimals (angstrom and degrees),
// which the entry in double precision takes as they are given.
constexpr double typed_rounding = 0.5e-6;

using basis3 = vec3<vec3<double>>;

// The working basis of the reduction: its vectors (rows of a Cartesian
// basis), the matrix m whose rows are the same vectors in components of the
// given basis (integers, held exactly as doubles), and the metric g that the
// steps test and change. The shortening takes g afresh from the vectors
// after every step: working on the vectors keeps the rounding of a skewed
// basis at the size of its vectors, where the metric alone would square it.
// The reduction proper carries g through the steps, as the algorithm is
// written, so that a value it has taken for zero stays zero.
struct niggli_state {
  basis3 v{};
  mat3<double> m = identity3<double>();
  mat3<double> g{};
};

// The values the steps test: A = a.a, B = b.b, C = c.c, xi = 2 b.c,
// eta = 2 a.c, zeta = 2 a.b.
struct niggli_values {
  double A, B, C, xi, eta, zeta;
};

niggli_values values_of(const niggli_state& s) {
  return {s.g(1, 1), s.g(2, 2), s.g(3, 3), 2.0 * s.g(2, 3), 2.0 * s.g(1, 3), 2.0 * s.g(1, 2)};
}

// The metric of the current vectors.
void refresh(niggli_state& s) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s.g(i, j) = dot_product(s.v[i - 1], s.v[j - 1]);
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
std::optional<niggli_state> state_of_parameters(const vec3<double>& lengths, const vec3<double>& angles) {
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const auto cosd = [](double angle) { return std::cos(angle * std::numbers::pi / 180.0); };
  return state_of_metric(a * a, b * b, c * c, b * c * cosd(angles[0]), a * c * cosd(angles[1]),
                         a * b * cosd(angles[2]));
}

std::optional<niggli_state> state_of_parameters(const vec3<float>& lengths, const vec3<float>& angles) {
  return state_of_parameters(vec3<double>{lengths[0], lengths[1], lengths[2]},
                             vec3<double>{angles[0], angles[1], angles[2]});
}

// sign_eps(x): 0 within eps of zero, else the sign.
int sign_eps(double x, double eps) {
  if (std::abs(x) < eps) return 0;
  return x < -eps ? -1 : 1;
}

// Row r plus k times row q, of the basis, of m and of the metric.
void add_row(niggli_state& s, int r, double k, int q) {
  for (int j = 0; j < 3; ++j) s.v[r - 1][j] += k * s.v[q - 1][j];
  for (int j = 1; j <= 3; ++j) s.m(r, j) += k * s.m(q, j);
  const double grr = s.g(r, r) + 2.0 * k * s.g(r, q) + k * k * s.g(q, q);
  for (int j = 1; j <= 3; ++j)
    if (j != r) s.g(j, r) = s.g(r, j) = s.g(r, j) + k * s.g(q, j);
  s.g(r, r) = grr;
}

// Row r negated, of the basis, of m and of the metric.
void negate_row(niggli_state& s, int r) {
  for (double& x : s.v[r - 1]) x = -x;
  for (int j = 1; j <= 3; ++j) s.m(r, j) = -s.m(r, j);
  for (int j = 1; j <= 3; ++j)
    if (j != r) s.g(j, r) = s.g(r, j) = -s.g(r, j);
}

// Rows r and q exchanged, of the basis, of m and of the metric.
void swap_rows(niggli_state& s, int r, int q) {
  std::swap(s.v[r - 1], s.v[q - 1]);
  for (int j = 1; j <= 3; ++j) std::swap(s.m(r, j), s.m(q, j));
  for (int j = 1; j <= 3; ++j) std::swap(s.g(r, j), s.g(q, j));
  for (int i = 1; i <= 3; ++i) std::swap(s.g(i, r), s.g(i, q));
}

// The two stages of the reduction: the main conditions alone on the metric
// of the vectors, and every condition on the metric the steps carry.
enum class niggli_stage { shortening, reduction };

// A3/A4: xi, eta and zeta all positive when the product of their signs is,
// else all zero or negative. The signs change by inverting two axes, which
// keeps the determinant 1: inverting the two axes other than k keeps their
// product (xi for k = 1, eta for 2, zeta for 3) and negates the two products
// with axis k. Values within eps of zero follow as far as the parity of the
// inversions allows; one left positive is a zero of the metric, and the
// reduction proper writes it as -|x| in the metric it carries (the vectors
// keep it as it is, less than eps away).
void normalise_signs(niggli_state& s, double eps, niggli_stage stage) {
  const niggli_values t = values_of(s);
  const int sign_xi = sign_eps(t.xi, eps), sign_eta = sign_eps(t.eta, eps), sign_zeta = sign_eps(t.zeta, eps);
  const bool positive = sign_xi * sign_eta * sign_zeta > 0;
  int kept_axis = 0;  // 0: no inversion
  int best_count = -1;
  for (int k = 0; k <= 3; ++k) {
    const std::pair<double, int> products[] = {{k == 0 || k == 1 ? t.xi : -t.xi, sign_xi},
                                               {k == 0 || k == 2 ? t.eta : -t.eta, sign_eta},
                                               {k == 0 || k == 3 ? t.zeta : -t.zeta, sign_zeta}};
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
  if (kept_axis != 0)
    for (int axis = 1; axis <= 3; ++axis)
      if (axis != kept_axis) negate_row(s, axis);
  if (stage == niggli_stage::reduction && !positive)
    for (const auto& [i, j] : {std::pair{2, 3}, std::pair{1, 3}, std::pair{1, 2}})
      s.g(j, i) = s.g(i, j) = -std::abs(s.g(i, j));
}

// The multiple of a vector of squared length `square` that takes the most
// from another vector with doubled product `twice_product`: at least 1.
double multiple(double twice_product, double square) {
  return std::max(1.0, std::floor(std::abs(twice_product) / (2.0 * square) + 0.5));
}

// One pass of the steps A1 to A8; false when no step applies. The shortening
// tests the main conditions alone, each of whose steps shortens the basis by
// more than eps, and subtracts at once the multiple that the single step
// would take in as many passes; the reduction tests every condition.
bool niggli_pass(niggli_state& s, double eps, niggli_stage stage) {
  const bool all = stage == niggli_stage::reduction;
  niggli_values t = values_of(s);
  if (t.B < t.A - eps || (all && std::abs(t.A - t.B) <= eps && std::abs(t.eta) < std::abs(t.xi) - eps)) {
    swap_rows(s, 1, 2);  // A1: (a, b, c) -> (b, a, -c)
    negate_row(s, 3);
    t = values_of(s);
  }
  if (t.B > t.C + eps || (all && std::abs(t.B - t.C) <= eps && std::abs(t.zeta) < std::abs(t.eta) - eps)) {
    swap_rows(s, 2, 3);  // A2: (a, b, c) -> (-a, c, b)
    negate_row(s, 1);
    return true;
  }
  normalise_signs(s, eps, stage);
  t = values_of(s);
  if (t.B < std::abs(t.xi) - eps ||
      (all && ((std::abs(t.xi - t.B) <= eps && 2.0 * t.eta < t.zeta - eps) ||
               (std::abs(t.xi + t.B) <= eps && t.zeta < -eps)))) {  // A5: c -> c - n b
    add_row(s, 3, -(t.xi < -eps ? -1.0 : 1.0) * multiple(t.xi, t.B), 2);
  } else if (t.A < std::abs(t.eta) - eps ||
             (all && ((std::abs(t.eta - t.A) <= eps && 2.0 * t.xi < t.zeta - eps) ||
                      (std::abs(t.eta + t.A) <= eps && t.zeta < -eps)))) {  // A6: c -> c - n a
    add_row(s, 3, -(t.eta < -eps ? -1.0 : 1.0) * multiple(t.eta, t.A), 1);
  } else if (t.A < std::abs(t.zeta) - eps ||
             (all && ((std::abs(t.zeta - t.A) <= eps && 2.0 * t.xi < t.eta - eps) ||
                      (std::abs(t.zeta + t.A) <= eps && t.eta < -eps)))) {  // A7: b -> b - n a
    add_row(s, 2, -(t.zeta < -eps ? -1.0 : 1.0) * multiple(t.zeta, t.A), 1);
  } else if (const double f = t.A + t.B + t.xi + t.eta + t.zeta;
             f < -eps || (all && std::abs(f) < eps && 2.0 * (t.A + t.eta) + t.zeta > eps)) {  // A8: c -> a + b + c
    add_row(s, 3, 1.0, 1);
    add_row(s, 3, 1.0, 2);
  } else {
    return false;
  }
  if (!all) refresh(s);
  return true;
}

// Runs the passes of a stage to its end; false when max_passes do not reach it.
bool run_stage(niggli_state& s, double eps, niggli_stage stage) {
  for (int pass = 1; pass <= max_passes; ++pass)
    if (!niggli_pass(s, eps, stage)) return true;
  return false;
}

// Whether values meet every Niggli condition, main and special, within eps:
// the edges in order, the products xi, eta, zeta all above eps (type I) or
// none (type II), each product within its edges, a sum A + B + xi + eta +
// zeta of type II not below zero; where two edges are equal, the products in
// the same order; and the conditions of the equalities |xi| = B, |eta| = A,
// |zeta| = A and of a sum of zero.
bool meets_conditions(const niggli_values& t, double eps) {
  const auto equal = [eps](double x, double y) { return std::abs(x - y) <= eps; };
  if (t.A > t.B + eps || t.B > t.C + eps) return false;
  if (std::abs(t.xi) > t.B + eps || std::abs(t.eta) > t.A + eps || std::abs(t.zeta) > t.A + eps) return false;
  const bool type_one = t.xi > eps && t.eta > eps && t.zeta > eps;
  if (!type_one && (t.xi > eps || t.eta > eps || t.zeta > eps)) return false;
  const double f = t.A + t.B + t.xi + t.eta + t.zeta;
  if (f < -eps) return false;
  if (equal(t.A, t.B) && std::abs(t.xi) > std::abs(t.eta) + eps) return false;
  if (equal(t.B, t.C) && std::abs(t.eta) > std::abs(t.zeta) + eps) return false;
  if (type_one)
    return !((equal(t.xi, t.B) && t.zeta > 2.0 * t.eta + eps) || (equal(t.eta, t.A) && t.zeta > 2.0 * t.xi + eps) ||
             (equal(t.zeta, t.A) && t.eta > 2.0 * t.xi + eps));
  return !((equal(t.xi, -t.B) && t.zeta < -eps) || (equal(t.eta, -t.A) && t.zeta < -eps) ||
           (equal(t.zeta, -t.A) && t.eta < -eps) || (equal(f, 0.0) && 2.0 * (t.A + t.eta) + t.zeta > eps));
}

// Where the reduction ends below the first tolerance only, a basis of the
// lattice that meets the conditions at the first may still exist: the steps
// go round between bases on either side of a condition that the tolerance
// leaves open, such as two equal edges whose order decides it. The bases
// whose rows combine the reduced ones with coefficients -1, 0 and 1
// (determinant 1) are tried, and s takes the one that meets the conditions
// at eps with the least change of the metric, one that also meets them at
// `also` (when above 0) before any other; false, s unchanged, when none
// does. A basis that meets them has the squared lengths of the reduced one,
// in order, to a few times the tolerance, so that each row is taken only
// among the combinations whose squared length is within 16 times it of the
// row's own.
bool take_nearby_basis(niggli_state& s, double eps, double also = 0.0) {
  const double margin = 16.0 * std::max(eps, also);
  std::array<std::vector<vec3<int>>, 3> rows;
  for (int code = 0; code < 27; ++code) {
    const vec3<int> u = {code % 3 - 1, code / 3 % 3 - 1, code / 9 - 1};
    double square = 0.0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) square += u[i - 1] * s.g(i, j) * u[j - 1];
    for (int r = 1; r <= 3; ++r)
      if (std::abs(square - s.g(r, r)) <= margin) rows[r - 1].push_back(u);
  }
  double least = 0.0;
  bool best_also = false;
  std::optional<mat3<double>> best;
  for (const vec3<int>& w : rows[2])
    for (const vec3<int>& v : rows[1])
      for (const vec3<int>& u : rows[0]) {
        const int det = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                        u[2] * (v[0] * w[1] - v[1] * w[0]);
        if (det != 1) continue;
        mat3<double> m{};
        for (int j = 1; j <= 3; ++j) {
          m(1, j) = u[j - 1];
          m(2, j) = v[j - 1];
          m(3, j) = w[j - 1];
        }
        const mat3<double> g = matmul(m, matmul(s.g, transpose(m)));
        const niggli_values t = {g(1, 1), g(2, 2), g(3, 3), 2.0 * g(2, 3), 2.0 * g(1, 3), 2.0 * g(1, 2)};
        if (!meets_conditions(t, eps)) continue;
        double change = 0.0;
        for (int k = 0; k < 9; ++k) change += std::abs(g.e[k] - s.g.e[k]);
        const bool meets_also = also > 0.0 && meets_conditions(t, also);
        if (!best || (meets_also && !best_also) || (meets_also == best_also && change < least)) {
          best = m;
          least = change;
          best_also = meets_also;
        }
      }
  if (!best) return false;
  basis3 v{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 0; k < 3; ++k) v[i - 1][k] += (*best)(i, j) * s.v[j - 1][k];
  s.v = v;
  s.m = matmul(*best, s.m);
  refresh(s);
  return true;
}

// arccos in degrees of a cosine that rounding may have put just beyond 1.
double angle_of(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi; }

// The six parameters of a state, lengths then angles in degrees, in the
// precision asked for.
template <typename Real>
std::array<Real, 6> parameters_of(const niggli_state& s) {
  const niggli_values t = values_of(s);
  const double a = std::sqrt(t.A), b = std::sqrt(t.B), c = std::sqrt(t.C);
  const std::array<double, 6> p = {a, b, c, angle_of(t.xi / (2.0 * b * c)), angle_of(t.eta / (2.0 * a * c)),
                                   angle_of(t.zeta / (2.0 * a * b))};
  std::array<Real, 6> r{};
  for (std::size_t k = 0; k < 6; ++k) r[k] = static_cast<Real>(p[k]);
  return r;
}

// The cell of a state.
void cell_of(const niggli_state& s, Cell_Type& cell) {
  const std::array<float, 6> p = parameters_of<float>(s);
  set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
}

// The moves of the given metric that the rounding of each given value makes
// (to first order), one matrix per value.
using metric_moves = std::vector<mat3<double>>;

// The moves of the metric of edges a_i and angles gamma_i (degrees, gamma_i
// between the two other edges j and k) typed with six decimals, each rounded
// by d = typed_rounding: a_i^2 moves by 2 a_i d and a_i a_j cos gamma_k by
// a_j cos gamma_k d; a_j a_k cos gamma_i by a_j a_k sin gamma_i d (radians).
metric_moves typed_moves(const vec3<double>& lengths, const vec3<double>& angles) {
  const double d = typed_rounding, radian = std::numbers::pi / 180.0;
  metric_moves moves;
  for (int i = 1; i <= 3; ++i) {
    const int j = i % 3 + 1, k = j % 3 + 1;
    mat3<double> edge{}, angle{};
    edge(i, i) = 2.0 * lengths[i - 1] * d;
    edge(i, j) = edge(j, i) = lengths[j - 1] * std::cos(angles[k - 1] * radian) * d;
    edge(i, k) = edge(k, i) = lengths[k - 1] * std::cos(angles[j - 1] * radian) * d;
    angle(j, k) = angle(k, j) = lengths[j - 1] * lengths[k - 1] * std::sin(angles[i - 1] * radian) * d * radian;
    moves.push_back(edge);
    moves.push_back(angle);
  }
  return moves;
}

// How far the rounding of the given values can move one of the values the
// conditions compare (A, B, C, xi = 2 b.c, ...) of the basis whose rows m
// gives in the given one, twice over since a condition compares two of them:
// the moves of the metric m g m^T by each given value, added. A short basis
// taken from a skewed one grows it (a centred lattice on a skewed basis,
// whose special metric the rounding of its parameters blurs); the first
// tolerance of the reduction covers it.
double rounding_of(const mat3<double>& m, const metric_moves& moves) {
  double largest = 0.0;
  for (int k = 1; k <= 3; ++k)
    for (int l = k; l <= 3; ++l) {
      double sum = 0.0;
      for (const mat3<double>& move : moves) {
        double element = 0.0;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) element += m(k, i) * move(i, j) * m(l, j);
        sum += std::abs(element);
      }
      largest = std::max(largest, k == l ? sum : 2.0 * sum);
    }
  return 2.0 * largest;
}

// Reduces s, the basis given or nothing for a metric that is no lattice (then
// refused with the message of impossible angles, n left as it was). The
// reduced values go to n whether or not the reduction ends; when it does, s
// holds the reduced basis, with the metric of its vectors, and point and
// trans receive the Niggli point and the matrix whose rows are the reduced
// basis in the given one.
bool reduce(std::optional<niggli_state>& given, niggli_matrix* n, niggli_point* point, mat3<float>* trans,
            const metric_moves& moves = {}) {
  if (!given) {
    latx::raise_error(crys_error_flag, crys_error_message, " The provided angles cannot set a unit cell!");
    return false;
  }
  niggli_state& s = *given;
  const double volume = std::abs(dot_product(s.v[0], latx_math_3d::cross_product(s.v[1], s.v[2])));
  const double scale = std::cbrt(volume * volume);
  const double last = niggli_cell_tolerance * volume / scale;  // 1e-4 V^(1/3)
  // A Niggli cell is its own reduced cell: the reduction of a reduced cell
  // gives it back, where the steps at a smaller tolerance could take another
  // basis of the lattice that is as much a Niggli cell.
  bool reduced = meets_conditions(values_of(s), last);
  if (!reduced && run_stage(s, shortening_tolerance * scale, niggli_stage::shortening)) {
    refresh(s);
    // The steps carry their own metric, in which a value taken for zero
    // stays zero, so that the reduced vectors may end up to about eps from
    // it, on the wrong side of a condition; and a result of the wider
    // tolerance of the rounding need not meet the conditions at the first
    // tolerance of the ladder. Each result is checked on the metric of its
    // vectors, at the first tolerance or at its own, and where it breaks the
    // conditions the reduction goes on from it at the next tolerance; where
    // the steps go round in a cycle, the next tolerance starts where the
    // cycle started.
    niggli_state start = s;
    const double rounding = rounding_of(s.m, moves);
    const double first = relative_tolerances.front() * scale;
    reduced = false;
    if (rounding > first && run_stage(s, rounding, niggli_stage::reduction)) {
      refresh(s);
      reduced = meets_conditions(values_of(s), first);
      start = s;
    }
    for (std::size_t k = 0; k < relative_tolerances.size() && !reduced; ++k) {
      s = start;
      const double eps = relative_tolerances[k] * scale;
      const bool ended = run_stage(s, eps, niggli_stage::reduction);
      refresh(s);
      reduced = ended && meets_conditions(values_of(s), eps);
      if (ended) start = s;
      if (reduced && k > 0) take_nearby_basis(s, first);
    }
    // A cell that meets the conditions at the tolerances of the steps may
    // still break them at that of the test, such as two edges equal within
    // the one but not within the other (the order of their products then
    // decides the cell) or a product taken for nonzero at the one and for
    // zero at the other (then the type of the cell): the basis nearest to it
    // that meets them there is taken, one that also meets them at the first
    // tolerance of the steps where there is one, or the cell kept where none
    // does.
    if (reduced && !meets_conditions(values_of(s), last)) take_nearby_basis(s, last, first);
  }
  refresh(s);
  const niggli_values t = values_of(s);
  if (n) {
    (*n)(1, 1) = static_cast<float>(t.A);
    (*n)(1, 2) = static_cast<float>(t.B);
    (*n)(1, 3) = static_cast<float>(t.C);
    (*n)(2, 1) = static_cast<float>(0.5 * t.xi);
    (*n)(2, 2) = static_cast<float>(0.5 * t.eta);
    (*n)(2, 3) = static_cast<float>(0.5 * t.zeta);
  }
  if (!reduced) {
    latx::raise_error(crys_error_flag, crys_error_message, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return false;
  }
  if (point)
    *point = {static_cast<float>(t.A / t.C), static_cast<float>(t.B / t.C), static_cast<float>(t.xi / t.C),
              static_cast<float>(t.eta / t.C), static_cast<float>(t.zeta / t.C)};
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

// The six parameters reduced in place, in their own precision; typed: as
// parameters typed with six decimals, whose rounding the tolerance covers.
template <typename Real>
void reduce_parameters(std::array<Real, 6>& params, bool typed, niggli_point* point, Cell_Type* cell,
                       mat3<float>* trans) {
  init_err_crys();
  const vec3<double> lengths{params[0], params[1], params[2]}, angles{params[3], params[4], params[5]};
  std::optional<niggli_state> s = state_of_parameters(lengths, angles);
  if (!reduce(s, nullptr, point, trans, typed ? typed_moves(lengths, angles) : metric_moves{})) return;
  if (cell) cell_of(*s, *cell);
  params = parameters_of<Real>(*s);
}

}  // namespace

void niggli_cell_nigglimat(niggli_matrix& n, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  init_err_crys();
  std::optional<niggli_state> s = state_of_metric(n(1, 1), n(1, 2), n(1, 3), n(2, 1), n(2, 2), n(2, 3));
  if (reduce(s, &n, point, trans) && cell) cell_of(*s, *cell);
}

void niggli_cell_abc(std::array<float, 6>& params, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  reduce_parameters(params, false, point, cell, trans);
}

void niggli_cell_abc(std::array<double, 6>& params, niggli_point* point, Cell_Type* cell, mat3<float>* trans) {
  reduce_parameters(params, true, point, cell, trans);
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
  const std::array<float, 6> p = parameters_of<float>(*s);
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
