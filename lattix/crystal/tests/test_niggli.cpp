// Niggli reduction and its transformation matrix.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_test_support.h"
#include "latx_crystal_metrics.h"

using namespace latx_crystal_metrics;
using namespace crystal_test;

namespace {

// A row of tests/data/niggli_cases.txt: a lattice given by six parameters
// (reals, or typed with six decimals and reduced in double precision) or by
// three basis vectors, its reduced cell from an independent reduction, and
// the tolerance of that reduction relative to V^(2/3).
struct niggli_case {
  std::string name;
  bool by_vectors = false, typed = false;
  std::vector<double> given;
  std::array<double, 6> reduced{};
  double tolerance = 1e-5;
};

std::vector<niggli_case> read_niggli_cases() {
  std::ifstream in(SUITE_TEST_DATA "/niggli_cases.txt");
  std::vector<niggli_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string form, given, reduced, tolerance;
    niggli_case c;
    std::getline(row, c.name, '|');
    std::getline(row, form, '|');
    std::getline(row, given, '|');
    std::getline(row, reduced, '|');
    std::getline(row, tolerance);
    c.by_vectors = form == "vectors";
    c.typed = form == "typed";
    std::istringstream g(given), r(reduced);
    for (double x; g >> x;) c.given.push_back(c.typed ? x : static_cast<float>(x));
    for (double& x : c.reduced) r >> x;
    if (!tolerance.empty()) c.tolerance = std::stod(tolerance);
    cases.push_back(c);
  }
  return cases;
}

using metric_ld = std::array<std::array<long double, 3>, 3>;

// The cell parameters of a metric.
std::array<double, 6> parameters_of(const metric_ld& g) {
  const auto angle = [&](int i, int j) {
    return static_cast<double>(std::acos(g[i][j] / std::sqrt(g[i][i] * g[j][j])) * 180.0L / std::numbers::pi_v<long double>);
  };
  return {static_cast<double>(std::sqrt(g[0][0])), static_cast<double>(std::sqrt(g[1][1])),
          static_cast<double>(std::sqrt(g[2][2])), angle(1, 2), angle(0, 2), angle(0, 1)};
}

// The metric of the given lattice in the basis of the rows of m.
metric_ld transformed_metric(const niggli_case& c, const mat3<float>& m) {
  metric_ld g{};
  if (c.by_vectors) {
    std::array<std::array<long double, 3>, 3> v{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) v[i][k] += static_cast<long double>(m(i + 1, j + 1)) * c.given[3 * j + k];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] = v[i][0] * v[j][0] + v[i][1] * v[j][1] + v[i][2] * v[j][2];
    return g;
  }
  metric_ld g0{};
  const auto cosd = [](long double x) { return std::cos(x * std::numbers::pi_v<long double> / 180.0L); };
  for (int i = 0; i < 3; ++i) g0[i][i] = static_cast<long double>(c.given[i]) * c.given[i];
  g0[1][2] = g0[2][1] = static_cast<long double>(c.given[1]) * c.given[2] * cosd(c.given[3]);
  g0[0][2] = g0[2][0] = static_cast<long double>(c.given[0]) * c.given[2] * cosd(c.given[4]);
  g0[0][1] = g0[1][0] = static_cast<long double>(c.given[0]) * c.given[1] * cosd(c.given[5]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) g[i][j] += static_cast<long double>(m(i + 1, k + 1)) * g0[k][l] * m(j + 1, l + 1);
  return g;
}

// Determinant of an integer matrix, exactly.
__int128 integer_determinant(const mat3<float>& m) {
  const auto e = [&](int i, int j) { return static_cast<__int128>(m(i, j)); };
  return e(1, 1) * (e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2)) - e(1, 2) * (e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1)) +
         e(1, 3) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1));
}

// Lengths agree within 1e-5 of their size, angles within 1e-3 degree: the
// same cell, up to the rounding of 32-bit results.
void expect_same_cell(const std::array<double, 6>& got, const std::array<double, 6>& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5 * want[i]) << "length " << i + 1;
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "angle " << i - 2;
}

// A, B, C, xi = 2 b c cos alpha, eta = 2 a c cos beta, zeta = 2 a b cos gamma.
std::array<double, 6> metric_values(const std::array<double, 6>& p) {
  const double d = std::numbers::pi / 180.0;
  return {p[0] * p[0],
          p[1] * p[1],
          p[2] * p[2],
          2 * p[1] * p[2] * std::cos(p[3] * d),
          2 * p[0] * p[2] * std::cos(p[4] * d),
          2 * p[0] * p[1] * std::cos(p[5] * d)};
}

// The volume of a cell from its six parameters, in double precision.
double cell_volume(const std::array<double, 6>& p) {
  const double d = std::numbers::pi / 180.0;
  const double ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cg = std::cos(p[5] * d);
  return p[0] * p[1] * p[2] * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
}

// The tolerance of the Niggli conditions, 1e-5 V^(2/3) or the relative one given.
double tolerance_of(const std::array<double, 6>& p, double relative = 1e-5) {
  return relative * std::cbrt(cell_volume(p) * cell_volume(p));
}

// Two reduced cells of one lattice: every element of the metric within twice
// the tolerance of the Niggli conditions, which leaves open the side of a
// condition that the lattice meets within it (two reductions need not take
// it alike) and is far below any difference between two reduced forms.
void expect_same_reduced_cell(const std::array<double, 6>& got, const std::array<double, 6>& want,
                              double relative = 1e-5) {
  const std::array<double, 6> g = metric_values(got), w = metric_values(want);
  const double eps = tolerance_of(want, relative);
  const char* names[] = {"A", "B", "C", "xi", "eta", "zeta"};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g[i], w[i], 2 * eps) << names[i];
}

// Two reduced cells of one lattice up to the choices that the tolerance
// leaves open where the lattice lies within it of a special metric (which
// of nearly equal edges comes first, which of nearly equal vectors are the
// edges, on which side of zero a product within it lies, and with it the
// type of the cell): the edges and the magnitudes of the products, each in
// increasing order, within four times the tolerance, as each of the two
// cells may lie twice the tolerance from the special metric.
bool same_up_to_order(const std::array<double, 6>& got, const std::array<double, 6>& want, double relative) {
  std::array<double, 6> g = metric_values(got), w = metric_values(want);
  for (std::array<double, 6>* v : {&g, &w}) {
    for (int i = 3; i < 6; ++i) (*v)[i] = std::abs((*v)[i]);
    std::sort(v->begin(), v->begin() + 3);
    std::sort(v->begin() + 3, v->end());
  }
  const double eps = tolerance_of(want, relative);
  for (int i = 0; i < 6; ++i)
    if (std::abs(g[i] - w[i]) > 4 * eps) return false;
  return true;
}

// Whether two reduced cells agree element by element as expect_same_reduced_cell asks.
bool same_reduced_cell(const std::array<double, 6>& got, const std::array<double, 6>& want, double relative) {
  const std::array<double, 6> g = metric_values(got), w = metric_values(want);
  const double eps = tolerance_of(want, relative);
  for (int i = 0; i < 6; ++i)
    if (std::abs(g[i] - w[i]) > 2 * eps) return false;
  return true;
}

std::array<double, 6> parameters_of(const Cell_Type& cell) {
  return {cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0], cell.angles[1], cell.angles[2]};
}

std::string broken_condition(const Cell_Type& cell, double relative);
std::string broken_test_condition(const Cell_Type& cell);

// The tolerance at which a reduced cell of a row meets the conditions: the
// row's own where it is below the first tolerance of the reduction (a
// lattice whose bases meet none at 1e-5 V^(2/3)), else 1e-5, also for the
// parameters typed with six decimals that are reduced first with a wider
// tolerance covering their rounding.
double conditions_tolerance(const niggli_case& c) { return std::min(c.tolerance, 1e-5); }

// The tolerance of the test of a Niggli cell, 1e-4 V^(1/3), relative to V^(2/3).
double test_relative(const Cell_Type& cell) { return 1e-4 / std::cbrt(double{cell.volume}); }

// The rows whose lattice has no basis near the reduced cell that meets the
// conditions at 1e-4 V^(1/3): a product within that tolerance of zero and
// another beyond it, of the same sign, in every such basis (a reduction of
// the metric alone at that tolerance makes the type of the cell by changing
// the sign of the one product alone, which no change of basis does). Their
// reduced cells meet the conditions at the tolerance of the reduction's
// steps.
bool no_nearby_niggli_basis(const niggli_case& c) {
  return c.name == "typed_oC_0161" || c.name == "typed_twice_hP_12";
}

// The first condition that the reduced cell of a row breaks: at 1e-4 V^(1/3),
// else, for a lattice of no such basis, at the tolerance of the steps.
std::string broken_niggli_condition(const niggli_case& c, const Cell_Type& reduced) {
  return no_nearby_niggli_basis(c) ? broken_condition(reduced, conditions_tolerance(c))
                                    : broken_test_condition(reduced);
}

// Reduces the lattice of a row by the entry of its form: three vectors, six
// reals, or six typed parameters in double precision (whose reduced
// parameters come back in typed).
void reduce_case(const niggli_case& c, Cell_Type& reduced, mat3<float>* trans = nullptr,
                 std::array<double, 6>* typed = nullptr) {
  const std::vector<double>& v = c.given;
  init_err_crys();
  if (c.by_vectors) {
    const auto row = [&](int i) { return vec3<float>{float(v[3 * i]), float(v[3 * i + 1]), float(v[3 * i + 2])}; };
    niggli_cell_vect(row(0), row(1), row(2), nullptr, &reduced, trans);
  } else if (c.typed) {
    std::array<double, 6> params = {v[0], v[1], v[2], v[3], v[4], v[5]};
    niggli_cell_abc(params, nullptr, &reduced, trans);
    if (typed) *typed = params;
  } else {
    float a = v[0], b = v[1], cc = v[2], alpha = v[3], beta = v[4], gamma = v[5];
    niggli_cell_params(a, b, cc, alpha, beta, gamma, nullptr, &reduced, trans);
  }
}

// A deliberately skewed primitive basis of the cubic F lattice with a = 4:
// rows combine the primitive vectors (0,1/2,1/2), (1/2,0,1/2), (1/2,1/2,0).
vec3<vec3<float>> skewed_f_basis() {
  const vec3<float> p1 = {0, 2, 2}, p2 = {2, 0, 2}, p3 = {2, 2, 0};
  const auto comb = [&](float x, float y, float z) {
    return vec3<float>{x * p1[0] + y * p2[0] + z * p3[0], x * p1[1] + y * p2[1] + z * p3[1],
                       x * p1[2] + y * p2[2] + z * p3[2]};
  };
  return {comb(1, 0, 0), comb(1, 1, 0), comb(-1, 1, 1)};  // determinant 1
}

}  // namespace

TEST(Niggli, SkewedCubicFBasisReducesToRhombohedralCell) {
  const vec3<vec3<float>> b = skewed_f_basis();
  Cell_Type reduced;
  niggli_point point{};
  init_err_crys();
  niggli_cell_vect(b[0], b[1], b[2], &point, &reduced);
  ASSERT_FALSE(crys_error_flag) << crys_error_message;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(reduced.lengths[i], 2.8284271f, 1e-4);
  // The Niggli cell of cF has three equal edges at 60 degrees.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(reduced.angles[i], 60.0f, 1e-3);
  EXPECT_NEAR(reduced.volume, 16.0f, 1e-3);
  // Point: A/C = B/C = 1, xi/C = 2 cos 60 = 1.
  for (float v : point) EXPECT_NEAR(v, 1.0f, 1e-4);
}

TEST(Niggli, TransformationReproducesTheReducedCell) {
  const vec3<vec3<float>> b = skewed_f_basis();
  mat3<float> g{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      g(i, j) = b[i - 1][0] * b[j - 1][0] + b[i - 1][1] * b[j - 1][1] + b[i - 1][2] * b[j - 1][2];
  std::array<float, 6> params = {std::sqrt(g(1, 1)), std::sqrt(g(2, 2)), std::sqrt(g(3, 3)),
                                 static_cast<float>(std::acos(g(2, 3) / std::sqrt(g(2, 2) * g(3, 3))) * 180 / M_PI),
                                 static_cast<float>(std::acos(g(1, 3) / std::sqrt(g(1, 1) * g(3, 3))) * 180 / M_PI),
                                 static_cast<float>(std::acos(g(1, 2) / std::sqrt(g(1, 1) * g(2, 2))) * 180 / M_PI)};
  const std::array<float, 6> given = params;
  Cell_Type reduced;
  mat3<float> trans{};
  niggli_cell_abc(params, nullptr, &reduced, &trans);
  ASSERT_FALSE(crys_error_flag);
  EXPECT_NEAR(params[0], 2.8284271f, 1e-4);
  EXPECT_NEAR(latx_math_3d::determ_a_r(trans), 1.0f, 1e-6);
  Cell_Type start, check;
  set_crystal_cell({given[0], given[1], given[2]}, {given[3], given[4], given[5]}, start);
  transform_cell_metric(start, trans, check);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(check.lengths[i], reduced.lengths[i], 0.3);
    EXPECT_NEAR(check.angles[i], reduced.angles[i], 0.3);
  }
}

TEST(Niggli, ReducedTriclinicCellIsItsOwnNiggliCell) {
  float a = 5.3f, b = 6.1f, c = 7.7f, alpha = 81, beta = 84, gamma = 77;
  Cell_Type reduced;
  mat3<float> trans{};
  niggli_cell_params(a, b, c, alpha, beta, gamma, nullptr, &reduced, &trans);
  ASSERT_FALSE(crys_error_flag) << crys_error_message;
  // With a cell argument the six numbers are left unchanged.
  EXPECT_EQ(a, 5.3f);
  EXPECT_EQ(gamma, 77.0f);
  EXPECT_EQ(trans, identity3());
  EXPECT_NEAR(reduced.lengths[0], 5.3f, 1e-4);
  EXPECT_NEAR(reduced.angles[2], 77.0f, 1e-3);
}

TEST(Niggli, ParamsFormOverwritesWithoutCell) {
  float a = 4, b = 4, c = 4, alpha = 90, beta = 90, gamma = 90;
  niggli_cell_params(a, b, c, alpha, beta, gamma);
  EXPECT_FALSE(crys_error_flag);
  EXPECT_NEAR(a, 4.0f, 1e-5);
  EXPECT_NEAR(alpha, 90.0f, 1e-3);
}

// Angles that define no cell: one at or above the sum of the other two, a
// sum at or above 360 degrees, a metric that is not positive definite.
TEST(Niggli, ImpossibleAnglesAreRefused) {
  for (const std::array<float, 3> ang : {std::array<float, 3>{30, 30, 90}, std::array<float, 3>{100, 50, 49},
                                         std::array<float, 3>{120, 120, 120}, std::array<float, 3>{170, 100, 100},
                                         std::array<float, 3>{0, 60, 60}, std::array<float, 3>{std::nanf(""), 90, 90}}) {
    SCOPED_TRACE(std::to_string(ang[0]) + " " + std::to_string(ang[1]) + " " + std::to_string(ang[2]));
    float a = 5, b = 6, c = 7, alpha = ang[0], beta = ang[1], gamma = ang[2];
    niggli_cell_params(a, b, c, alpha, beta, gamma);
    EXPECT_TRUE(crys_error_flag);
    EXPECT_EQ(trimmed(crys_error_message), " The provided angles cannot set a unit cell!");
    EXPECT_EQ(a, 5.0f);
  }
}

// Skewed cells whose largest angle comes within a degree of the sum of the
// other two (or whose sum comes near 360 degrees) are cells all the same: each
// of 10,000 such cells is reduced to one of the same volume, as
// niggli_cell_abc reduces it.
TEST(Niggli, SkewedValidCellsAreReduced) {
  std::mt19937 random(20261219);
  std::uniform_real_distribution<float> length(3.0f, 12.0f), angle(20.0f, 160.0f), gap(0.05f, 1.0f);
  int reduced_count = 0;
  for (int n = 0; n < 10000; ++n) {
    float a = length(random), b = length(random), c = length(random);
    std::array<float, 3> ang{angle(random), angle(random), 0.0f};
    // The third angle just below the sum of the other two, or just below their difference's bound.
    ang[2] = n % 2 == 0 ? ang[0] + ang[1] - gap(random) : std::abs(ang[0] - ang[1]) + gap(random);
    if (ang[0] + ang[1] + ang[2] >= 359.0f || ang[2] <= 0.5f || ang[2] >= 179.0f) continue;
    std::rotate(ang.begin(), ang.begin() + n % 3, ang.end());
    const double volume = cell_volume({a, b, c, ang[0], ang[1], ang[2]});
    if (!(volume > 1e-3 * a * b * c)) continue;  // flatter than single precision can hold
    float alpha = ang[0], beta = ang[1], gamma = ang[2];
    Cell_Type reduced;
    niggli_cell_params(a, b, c, alpha, beta, gamma, nullptr, &reduced);
    ASSERT_FALSE(crys_error_flag) << a << " " << b << " " << c << " " << alpha << " " << beta << " " << gamma;
    const double v = cell_volume(parameters_of(reduced));
    EXPECT_NEAR(v / volume, 1.0, 2e-3) << a << " " << b << " " << c << " " << alpha << " " << beta << " " << gamma;
    std::array<float, 6> params{a, b, c, alpha, beta, gamma};
    Cell_Type by_abc;
    niggli_cell_abc(params, nullptr, &by_abc);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(by_abc.lengths[i], reduced.lengths[i], 1e-4f);
    ++reduced_count;
  }
  EXPECT_GT(reduced_count, 7000);
}

TEST(Niggli, TypeFormOverwritesTheRecord) {
  const vec3<vec3<float>> b = skewed_f_basis();
  Cell_Type cell;
  niggli_cell_vect(b[0], b[1], b[2], nullptr, &cell);
  Cell_Type skewed;
  change_setting_cell(cell, rows<float>({1, 0, 0}, {1, 1, 0}, {1, 1, 1}), skewed);
  ASSERT_GT(skewed.lengths[2], 3.0f);
  niggli_cell_type(skewed);
  ASSERT_FALSE(crys_error_flag);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(skewed.lengths[i], 2.8284271f, 1e-4);
}

TEST(Niggli, CoplanarVectorsAreRefused) {
  Cell_Type cell;
  niggli_cell_vect({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &cell);
  EXPECT_TRUE(crys_error_flag);
  EXPECT_EQ(trimmed(crys_error_message), " The three input vectors are nor linearly independent!");
}

// Reduced cells of a table of lattices (already reduced, on the boundaries
// of the Niggli conditions, angles near 60, 90 and 120 degrees, scales from
// 1e-2 to 1e3 angstrom, bases and cells made very skewed by integer
// matrices, and the centred lattices on skewed primitive bases, whose special
// metric the reduced cell shows: cF at 60 degrees, hP at 90 and 120, and
// thousands of them given by the parameters of a cell line with six
// decimals, reduced in double precision with a tolerance that covers their
// rounding) agree with those of two independent reductions, and the returned
// transformation is an integer matrix of determinant +-1 that takes the
// given basis to the reduced one.
TEST(Niggli, ReducedCellsAgreeWithAnIndependentReduction) {
  const std::vector<niggli_case> cases = read_niggli_cases();
  ASSERT_GE(cases.size(), 3200u);
  for (const niggli_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double>& v = c.given;
    Cell_Type reduced;
    mat3<float> trans{};
    std::array<double, 6> typed{};
    reduce_case(c, reduced, &trans, &typed);
    ASSERT_FALSE(crys_error_flag) << crys_error_message;
    if (!same_reduced_cell(parameters_of(reduced), c.reduced, c.tolerance)) {
      // Another Niggli cell of the lattice, of a choice the tolerance leaves open.
      // Or the reference, a reduction at a smaller tolerance, is itself no
      // Niggli cell at 1e-4 V^(1/3) (two edges equal there, or a product
      // zero, that it takes for different), and the cell returned is one.
      if (!same_up_to_order(parameters_of(reduced), c.reduced, std::max(c.tolerance, test_relative(reduced)))) {
        Cell_Type reference;
        set_crystal_cell({float(c.reduced[0]), float(c.reduced[1]), float(c.reduced[2])},
                         {float(c.reduced[3]), float(c.reduced[4]), float(c.reduced[5])}, reference);
        EXPECT_NE(broken_test_condition(reference), "");
      }
      EXPECT_EQ(broken_niggli_condition(c, reduced), "");
    }
    if (c.typed) expect_same_reduced_cell(typed, parameters_of(reduced), 1e-6);
    for (const float e : trans.e) EXPECT_EQ(e, std::round(e));
    const __int128 det = integer_determinant(trans);
    EXPECT_TRUE(det == 1 || det == -1);
    expect_same_cell(parameters_of(transformed_metric(c, trans)), parameters_of(reduced));
    if (!c.by_vectors && !c.typed) {
      std::array<float, 6> params = {float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5])};
      niggli_cell_abc(params);
      ASSERT_FALSE(crys_error_flag) << crys_error_message;
      expect_same_reduced_cell({params[0], params[1], params[2], params[3], params[4], params[5]}, c.reduced);
    }
  }
}

namespace {

// The first Niggli condition that a cell breaks by more than delta, blank
// when none. The main conditions: the edges in order, the three products all
// positive or none, each product within its edges, and the sum A + B + xi +
// eta + zeta not negative. The special conditions, of a cell that meets an
// equality within `equal`: the products in order where two edges are equal,
// and the conditions of the equalities of each type, for the products all
// positive (|xi| = B: zeta <= 2 eta; |eta| = A: zeta <= 2 xi; |zeta| = A:
// eta <= 2 xi) and for the others (|xi| = B or |eta| = A: zeta = 0; |zeta| =
// A: eta = 0; a sum of 0: 2 (A + eta) + zeta <= 0).
std::string broken_condition(const Cell_Type& cell, double delta, double equal) {
  const double d = std::numbers::pi / 180.0;
  const double a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
  const double A = a * a, B = b * b, C = c * c;
  const double xi = 2 * b * c * std::cos(cell.angles[0] * d), eta = 2 * a * c * std::cos(cell.angles[1] * d),
               zeta = 2 * a * b * std::cos(cell.angles[2] * d);
  if (A > B + delta || B > C + delta) return "edges out of order";
  // All products above the tolerance (type I) or none, each within the rounding.
  const bool positive = std::min({xi, eta, zeta}) > delta - 2 * equal;
  if (!positive && std::max({xi, eta, zeta}) > delta) return "products of mixed signs";
  if (std::abs(xi) > B + delta) return "|xi| > B by " + std::to_string(std::abs(xi) - B);
  if (std::abs(eta) > A + delta) return "|eta| > A by " + std::to_string(std::abs(eta) - A);
  if (std::abs(zeta) > A + delta) return "|zeta| > A by " + std::to_string(std::abs(zeta) - A);
  const double sum = A + B + xi + eta + zeta;
  if (sum < -delta) return "A + B + xi + eta + zeta < 0";
  const auto is = [&](double x, double y) { return std::abs(x - y) <= equal; };
  if (is(A, B) && std::abs(xi) > std::abs(eta) + delta) return "A = B and |xi| > |eta|";
  if (is(B, C) && std::abs(eta) > std::abs(zeta) + delta) return "B = C and |eta| > |zeta|";
  if (positive) {
    if (is(xi, B) && zeta > 2 * eta + delta) return "xi = B and zeta > 2 eta";
    if (is(eta, A) && zeta > 2 * xi + delta) return "eta = A and zeta > 2 xi";
    if (is(zeta, A) && eta > 2 * xi + delta) return "zeta = A and eta > 2 xi";
  } else {
    if (is(xi, -B) && zeta < -delta) return "xi = -B and zeta < 0";
    if (is(eta, -A) && zeta < -delta) return "eta = -A and zeta < 0";
    if (is(zeta, -A) && eta < -delta) return "zeta = -A and eta < 0";
    if (is(sum, 0) && 2 * (A + eta) + zeta > delta) return "sum 0 and 2 (A + eta) + zeta > 0";
  }
  return {};
}

// Rounding of the single-precision cell returned: 1e-6 of the cell's scale V^(2/3).
double rounding_of(const Cell_Type& cell) { return 1e-6 * std::cbrt(double{cell.volume} * cell.volume); }

// The first condition a reduced cell breaks beyond the tolerance (1e-5 or
// the relative one given) and the rounding of its parameters; the special
// ones of the equalities it meets within that rounding.
std::string broken_condition(const Cell_Type& cell, double relative = 1e-5) {
  return broken_condition(cell, tolerance_of(parameters_of(cell), relative) + rounding_of(cell), rounding_of(cell));
}

// The first condition a cell breaks at the tolerance of the test of a Niggli
// cell, 1e-4 V^(1/3), and the rounding of its parameters, the equalities
// too taken within that tolerance (the test's own reading: two edges within
// it are equal and the order of their products then counts), less the
// rounding, which may carry a pair across it.
std::string broken_test_condition(const Cell_Type& cell) {
  const double tolerance = tolerance_of(parameters_of(cell), test_relative(cell));
  return broken_condition(cell, tolerance + rounding_of(cell), tolerance - rounding_of(cell));
}

}  // namespace

// No reduced cell breaks the Niggli conditions, main or special, at the
// tolerance of the test of a Niggli cell, 1e-4 V^(1/3), beyond the rounding
// of its parameters (two rows of the table, whose lattice has no such
// basis, at the tolerance of the reduction's steps): the cells of the table,
// among them centred lattices typed on bases skewed twice that came back as
// cF at 119.99952, 119.99978 and 89.99998 degrees with three edges equal
// within that tolerance, and random cells and skewed bases.
TEST(Niggli, ReducedCellsMeetTheNiggliConditions) {
  for (const niggli_case& c : read_niggli_cases()) {
    Cell_Type reduced;
    reduce_case(c, reduced);
    ASSERT_FALSE(crys_error_flag) << c.name << ": " << crys_error_message;
    EXPECT_EQ(broken_niggli_condition(c, reduced), "") << c.name;
  }
  std::mt19937 random(20260501);
  std::uniform_real_distribution<float> length(2.0f, 40.0f), angle(50.0f, 130.0f);
  std::uniform_int_distribution<int> entry(-2, 2);
  int reduced_count = 0;
  for (int n = 0; n < 20000; ++n) {
    const vec3<float> ang{angle(random), angle(random), angle(random)};
    if (ang[0] >= ang[1] + ang[2] || ang[1] >= ang[0] + ang[2] || ang[2] >= ang[0] + ang[1] ||
        ang[0] + ang[1] + ang[2] >= 360.0f)
      continue;  // no cell
    Cell_Type cell;
    set_crystal_cell({length(random), length(random), length(random)}, ang, cell);
    if (crys_error_flag || !(cell.volume > 0.05f * cell.lengths[0] * cell.lengths[1] * cell.lengths[2])) continue;
    Cell_Type reduced;
    if (n % 2 == 0) {
      float a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
      float alpha = cell.angles[0], beta = cell.angles[1], gamma = cell.angles[2];
      niggli_cell_params(a, b, c, alpha, beta, gamma, nullptr, &reduced);
    } else {  // the cell's basis times an integer matrix of determinant 1
      mat3<float> m{};
      do
        for (float& e : m.e) e = static_cast<float>(entry(random));
      while (integer_determinant(m) != 1);
      vec3<vec3<float>> basis{};
      for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 3; ++k)
          for (int j = 1; j <= 3; ++j) basis[i - 1][k - 1] += m(i, j) * cell.Cr_Orth_cel(k, j);
      niggli_cell_vect(basis[0], basis[1], basis[2], nullptr, &reduced);
    }
    ASSERT_FALSE(crys_error_flag) << n << ": " << crys_error_message;
    EXPECT_EQ(broken_test_condition(reduced), "")
        << n << ": " << reduced.lengths[0] << " " << reduced.lengths[1] << " " << reduced.lengths[2] << " "
        << reduced.angles[0] << " " << reduced.angles[1] << " " << reduced.angles[2];
    ++reduced_count;
  }
  EXPECT_GT(reduced_count, 15000);
}

// A reduced cell is its own reduced cell: each reduced cell of the table,
// given again in the form it came back in (six reals, or the parameters in
// double precision of the typed rows), comes back as it is with the identity
// for its transformation, where one that met the conditions at 1e-4 V^(1/3)
// but not at the smaller tolerance of the steps was taken to another of the
// lattice's Niggli cells (2.97266 2.97267 2.97268 119.99952 119.99978
// 89.99998 to 2.97266 2.97268 2.97267 119.9995 90.00002 119.99978).
TEST(Niggli, TheReductionOfAReducedCellGivesItBack) {
  for (const niggli_case& c : read_niggli_cases()) {
    SCOPED_TRACE(c.name);
    Cell_Type reduced;
    std::array<double, 6> typed{};
    reduce_case(c, reduced, nullptr, &typed);
    ASSERT_FALSE(crys_error_flag) << crys_error_message;
    niggli_case again = c;
    again.by_vectors = false;
    const std::array<double, 6> first = c.typed ? typed : parameters_of(reduced);
    again.given.assign(first.begin(), first.end());
    Cell_Type twice;
    mat3<float> trans{};
    std::array<double, 6> typed_twice{};
    reduce_case(again, twice, &trans, &typed_twice);
    ASSERT_FALSE(crys_error_flag) << crys_error_message;
    EXPECT_EQ(trans, identity3());
    const std::array<double, 6> second = c.typed ? typed_twice : parameters_of(twice);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(second[i], first[i], 1e-9 * first[i]) << "length " << i + 1;
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(second[i], first[i], 1e-7) << "angle " << i - 2;
  }
}

// A cubic F lattice given on a skewed basis whose rounding to 32-bit reals
// leaves its metric about the tolerance away from the cubic one: with that
// tolerance the steps of the reduction go round in a cycle, as cctbx's and
// spglib's do. The reduction still ends, with a cell that meets the
// conditions, cctbx's reduced cell with the tolerance of 1e-6 V^(2/3).
TEST(Niggli, AReductionThatGoesRoundInACycleEnds) {
  niggli_case c;
  c.by_vectors = true;
  for (const float x : {-9.25030613f, 55.5018387f, -39.2740517f, -9.25030613f, 46.2515297f, -26.1827011f,
                        13.8754597f, -13.8754597f, -32.7283783f})
    c.given.push_back(x);
  Cell_Type reduced;
  mat3<float> trans{};
  reduce_case(c, reduced, &trans);
  ASSERT_FALSE(crys_error_flag) << crys_error_message;
  expect_same_reduced_cell(parameters_of(reduced),
                           {9.250270843506694, 9.250308991017311, 9.253596351022543, 119.9878434655821,
                            119.98760594386897, 90.00060842025775});
  EXPECT_EQ(broken_condition(reduced), "");
  expect_same_cell(parameters_of(transformed_metric(c, trans)), parameters_of(reduced));
}

// The core gives the transformation on its own, without a cell.
TEST(Niggli, CoreGivesTheTransformationAlone) {
  const vec3<vec3<float>> b = skewed_f_basis();
  niggli_matrix n{};
  const auto dot = [](const vec3<float>& x, const vec3<float>& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  n(1, 1) = dot(b[0], b[0]);
  n(1, 2) = dot(b[1], b[1]);
  n(1, 3) = dot(b[2], b[2]);
  n(2, 1) = dot(b[1], b[2]);
  n(2, 2) = dot(b[0], b[2]);
  n(2, 3) = dot(b[0], b[1]);
  mat3<float> trans{};
  init_err_crys();
  niggli_cell_nigglimat(n, nullptr, nullptr, &trans);
  ASSERT_FALSE(crys_error_flag) << crys_error_message;
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(n(1, i), 8.0f, 1e-5) << i;
  const __int128 det = integer_determinant(trans);
  EXPECT_TRUE(det == 1 || det == -1);
  for (int r = 1; r <= 3; ++r) {
    vec3<float> row{};
    for (int j = 1; j <= 3; ++j)
      for (int k = 0; k < 3; ++k) row[k] += trans(r, j) * b[j - 1][k];
    EXPECT_NEAR(dot(row, row), 8.0f, 1e-4) << r;
  }
}

// A metric that is no lattice is refused, not reduced: three angles of 150
// degrees (not positive definite), a negative squared length, a NaN.
TEST(Niggli, MetricsOfNoLatticeAreRefused) {
  std::array<float, 6> params = {5, 5, 5, 150, 150, 150};
  const std::array<float, 6> before = params;
  niggli_cell_abc(params);
  EXPECT_TRUE(crys_error_flag);
  EXPECT_EQ(trimmed(crys_error_message), " The provided angles cannot set a unit cell!");
  EXPECT_EQ(params, before);
  for (const float aa : {-25.0f, std::nanf("")}) {
    niggli_matrix n{};
    n(1, 1) = aa;
    n(1, 2) = 25;
    n(1, 3) = 36;
    const niggli_matrix unchanged = n;
    init_err_crys();
    niggli_cell_nigglimat(n);
    EXPECT_TRUE(crys_error_flag) << aa;
    EXPECT_EQ(trimmed(crys_error_message), " The provided angles cannot set a unit cell!");
    EXPECT_EQ(std::memcmp(&n, &unchanged, sizeof n), 0);
  }
}
