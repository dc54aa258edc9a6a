/*
 * Checks Legendre functions, real spherical harmonics and cubic harmonics by known values, by
 * agreement between the polar and direction forms, and by properties they must have.
 * Orthonormality and normalisation are tested by integrating over the sphere with a quadrature
 * built here. Cubic symmetry is tested by generating the 48 operations of the full group,
 * filtering them by point group and comparing harmonic values at rotated and unrotated probe
 * directions. The resulting invariance decides which (l, j) pairs the listing routine should
 * return; its printing, array handling and error state are tested last.
 */
#include "latx_spherical_harmonics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace sh = latx_spherical_harmonics;
using sh::direction;

namespace {

constexpr double pi = std::numbers::pi;

// Gauss-Legendre nodes and weights on [-1, 1] by Newton's method on P_n.
struct quadrature {
  // The node x[i] belongs to the weight w[i]; the two vectors grow together.
  std::vector<double> x, w;
};

quadrature gauss_legendre(int n) {
  quadrature q;
  for (int i = 1; i <= n; ++i) {
    // This estimate lies close enough to the i-th root for Newton's method to settle on that root
    // and not on a neighbour.
    double x = std::cos(pi * (i - 0.25) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        // The three-term recurrence leaves P_n in p1 and P_(n-1) in p0; for n = 1 the loop is
        // skipped and the starting values are already right.
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // The derivative follows from the same two polynomials. The roots lie strictly inside (-1,
      // 1), so the divisor is not zero there.
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-15) break;
    }
    q.x.push_back(x);
    // For n = 2 the roots are at x^2 = 1/3 with dp^2 = 3, so each weight is 2 / ((2/3) 3) = 1, and
    // together they give the interval length 2.
    q.w.push_back(2.0 / ((1.0 - x * x) * dp * dp));
  }
  return q;
}

// The cosine must lie in [-1, 1], otherwise the square root is a NaN. The components are narrowed
// to float, which limits how closely the tests can compare.
direction unit(double cos_th, double phi) {
  const double sin_th = std::sqrt(1.0 - cos_th * cos_th);
  return {static_cast<float>(sin_th * std::cos(phi)), static_cast<float>(sin_th * std::sin(phi)),
          static_cast<float>(cos_th)};
}

// Integral over the sphere of f(u), exact for harmonics up to degree 2 n_theta - 1.
template <class F>
double sphere_integral(int n_theta, F f) {
  const quadrature q = gauss_legendre(n_theta);
  // Equally spaced longitudes integrate cosines and sines of m phi exactly as long as m stays
  // below n_phi; 2 n_theta + 2 covers the degrees the latitude rule can handle.
  const int n_phi = 2 * n_theta + 2;
  double sum = 0.0;
  for (int i = 0; i < n_theta; ++i)
    for (int k = 0; k < n_phi; ++k) sum += q.w[i] * f(unit(q.x[i], 2.0 * pi * k / n_phi));
  // The factor is the longitude step. For f = 1 the weights sum to 2 on each of the n_phi
  // meridians, so the result is 4 pi.
  return sum * 2.0 * pi / n_phi;
}

// Degree l, order m and parity p, where p = 1 selects the cosine harmonic and p = -1 the sine.
struct harm_id {
  int l, m, p;
};

}  // namespace

TEST(AssocLegendre, PublishedValuesAndDomain) {
  struct legendre_case {
    int l, m;
    float x, expected;
  };
  // The value -0.8 for l = m = 1 at x = 0.6 fixes the sign convention: odd orders carry a factor
  // -1. Arguments outside the domain, such as m > l, m < 0 or x just above 1, answer 0.
  const legendre_case cases[] = {
      {1, 1, 0.6f, -0.8f},
      {2, 0, 0.5f, -0.125f},
      {3, 4, 0.2f, 0.0f},
      {1, 0, 1.0000001f, 0.0f},
      {2, -1, 0.3f, 0.0f},
      {0, 0, -0.7f, 1.0f},
      {2, 2, 0.3f, 3.0f * (1.0f - 0.09f)},
      {3, 2, 0.4f, 15.0f * 0.4f * (1.0f - 0.16f)},
      {3, 3, 0.5f, -15.0f * std::pow(0.75f, 1.5f)},
      {4, 0, 0.3f, (35.0f * 0.0081f - 30.0f * 0.09f + 3.0f) / 8.0f},
      {5, 1, -0.2f, -15.0f / 8.0f * std::sqrt(0.96f) * (21.0f * 0.0016f - 14.0f * 0.04f + 1.0f)},
  };
  for (const legendre_case& c : cases)
    EXPECT_NEAR(sh::Assoc_Legendre(c.l, c.m, c.x), c.expected, 2e-6f)
        << "l=" << c.l << " m=" << c.m << " x=" << c.x;
}

TEST(RealSphericalHarmonics, PublishedValuesAlongDirections) {
  struct ang_case {
    int l, m, p;
    direction u;
    float expected;
  };
  // The direction need not have unit length: (0, 0, 2) gives sqrt(3 / (4 pi)). A very short vector
  // counts as having no direction and gives 0, except for l = 0, which is constant and accepts
  // even the zero vector. The case with p = 0 shows that it selects the sine harmonic.
  const ang_case cases[] = {
      {0, 0, 1, {0, 0, 0}, 0.28209478f},
      {0, 0, -1, {3, -1, 2}, 0.28209478f},
      {1, 0, 1, {0, 0, 2}, 0.48860252f},
      {1, 1, 1, {0, 0, 1}, 0.0f},
      {2, 1, 1, {0.001f, 0, 0.002f}, 0.0f},
      {1, 1, 1, {1, 0, 0}, -0.48860252f},
      {1, 1, 0, {0, 1, 0}, -0.48860252f},
      {2, 0, 1, {0, 0, 1}, 0.63078313f},
      {2, 3, 1, {1, 0, 0}, 0.0f},
      {2, -1, 1, {1, 0, 0}, 0.0f},
  };
  for (const ang_case& c : cases)
    EXPECT_NEAR(sh::Real_Spher_Harm_Ang(c.l, c.m, c.p, c.u), c.expected, 1e-7f)
        << "l=" << c.l << " m=" << c.m << " p=" << c.p;
}

TEST(RealSphericalHarmonics, PolarFormAgreesWithDirectionForm) {
  EXPECT_NEAR(sh::Real_Spher_Harm_Polar(2, 0, 1, 0.0f, 0.0f), std::sqrt(5.0 / (4.0 * pi)), 1e-7);
  EXPECT_EQ(sh::Real_Spher_Harm_Polar(1, 3, 1, 40.0f, 10.0f), 0.0f);
  // Theta and phi are in degrees; the pairs include the pole, where phi has no meaning, a negative
  // phi and one beyond 180.
  const float angles[][2] = {{0.0f, 0.0f}, {30.0f, 45.0f}, {73.0f, -120.0f}, {135.0f, 200.0f}};
  for (const auto& [theta, phi] : angles) {
    const double th = theta * pi / 180.0, ph = phi * pi / 180.0;
    const direction u = unit(std::cos(th), ph);
    for (int l = 0; l <= 10; ++l)
      for (int m = 0; m <= l; ++m)
        for (int p : {1, -1}) {
          // The direction form answers 1/sqrt(4 pi) for l = 0 whatever p selects.
          if (l == 0 && p < 0) continue;
          EXPECT_NEAR(sh::Real_Spher_Harm_Polar(l, m, p, theta, phi),
                      sh::Real_Spher_Harm_Ang(l, m, p, u), 2e-5f)
              << "l=" << l << " m=" << m << " p=" << p << " theta=" << theta;
        }
  }
}

// The cosine and sine harmonics up to degree 6 are orthonormal on the sphere.
TEST(RealSphericalHarmonics, OrthonormalOnTheSphere) {
  std::vector<harm_id> ids;
  for (int l = 0; l <= 6; ++l) {
    // Order 0 has no sine partner, so a degree adds 2l + 1 entries, which makes 49 up to degree 6.
    ids.push_back({l, 0, 1});
    for (int m = 1; m <= l; ++m) {
      ids.push_back({l, m, 1});
      ids.push_back({l, m, -1});
    }
  }
  for (std::size_t a = 0; a < ids.size(); ++a)
    for (std::size_t b = a; b < ids.size(); ++b) {
      const harm_id& i = ids[a];
      const harm_id& k = ids[b];
      // Ten latitudes are exact up to degree 19, while the product of two harmonics here has
      // degree 12 at most, so the error left is that of float arithmetic.
      const double gram = sphere_integral(10, [&](const direction& u) {
        return double(sh::Real_Spher_Harm_Ang(i.l, i.m, i.p, u)) *
               sh::Real_Spher_Harm_Ang(k.l, k.m, k.p, u);
      });
      EXPECT_NEAR(gram, a == b ? 1.0 : 0.0, 2e-5)
          << "(" << i.l << "," << i.m << "," << i.p << ") (" << k.l << "," << k.m << "," << k.p
          << ")";
    }
}

TEST(RealSphericalHarmonics, DensityNormalisationEdgeCases) {
  const direction u{0.3f, -0.4f, 0.5f};
  // For l = 0 the density constant is 1 / (4 pi), so the function integrates to 1, and the
  // direction again plays no part.
  EXPECT_NEAR(sh::Real_Spher_Harm_Dens(0, 0, 1, u), 0.07957747f, 1e-8f);
  EXPECT_NEAR(sh::Real_Spher_Harm_Dens(0, 0, 1, {0, 0, 0}), 0.07957747f, 1e-8f);
  // The constants stop at degree 10, so degree 11 gives 0, as does a sine harmonic of order 0.
  EXPECT_EQ(sh::Real_Spher_Harm_Dens(11, 0, 1, u), 0.0f);
  EXPECT_EQ(sh::Real_Spher_Harm_Dens(3, 0, -1, u), 0.0f);
  EXPECT_EQ(sh::Real_Spher_Harm_Dens(3, 4, 1, u), 0.0f);
  // Outside the table: no row for negative m, no column beyond p = 2.
  EXPECT_EQ(sh::Real_Spher_Harm_Dens(3, -1, 1, u), 0.0f);
  EXPECT_EQ(sh::Real_Spher_Harm_Dens(3, 1, 3, u), 0.0f);
  // p = 2 is the cosine harmonic with the sine-column constant.
  EXPECT_NEAR(sh::Real_Spher_Harm_Dens(3, 2, 2, u), sh::Real_Spher_Harm_Dens(3, 2, 1, u), 1e-6f);
  EXPECT_EQ(sh::Real_Spher_Harm_Dens(3, 0, 2, u), 0.0f);
}

// Each density-normalised harmonic integrates in absolute value to 2 (1 for l = 0).
TEST(RealSphericalHarmonics, DensityNormalisedIntegralOfAbsoluteValue) {
  const harm_id ids[] = {{0, 0, 1}, {1, 0, 1},  {1, 1, -1}, {2, 2, 1},  {3, 1, 1},
                         {4, 3, -1}, {6, 0, 1}, {7, 5, 1},  {9, 9, -1}, {10, 4, 1}};
  for (const harm_id& h : ids) {
    // The absolute value has creases where the harmonic changes sign, so no number of nodes makes
    // the rule exact; hence 200 latitudes and a tolerance of 2e-3.
    const double integral = sphere_integral(200, [&](const direction& u) {
      return std::fabs(double(sh::Real_Spher_Harm_Dens(h.l, h.m, h.p, u)));
    });
    EXPECT_NEAR(integral, h.l == 0 ? 1.0 : 2.0, 2e-3) << "l=" << h.l << " m=" << h.m;
  }
}

// ------------------------------------------------------------ cubic harmonics

namespace {

// One of the 48 operations of the cubic group: (Ru)_i = sign_i u_perm(i).
struct cubic_op {
  std::array<int, 3> perm;
  std::array<int, 3> sign;
  // Even permutations of three items are the cyclic ones, and checking two entries is enough: (2,
  // 0, 1) passes since 0 = (2 + 1) % 3, while (0, 2, 1) fails since 2 is not 1.
  bool even_perm() const { return perm[1] == (perm[0] + 1) % 3; }
  // The determinant is the parity of the permutation times the signs: +1 for a rotation, -1 for an
  // operation that includes a reflection or inversion.
  int det() const { return (even_perm() ? 1 : -1) * sign[0] * sign[1] * sign[2]; }
  direction apply(const direction& u) const {
    direction r;
    // With perm (1, 2, 0) and signs (-1, 1, 1) the direction (a, b, c) becomes (-b, c, a).
    for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(sign[i]) * u[perm[i]];
    return r;
  }
};

std::vector<cubic_op> cubic_ops() {
  // Six permutations times eight sign patterns give 48 operations. The bits of s choose the
  // negated components, so s = 5 flips the first and third.
  std::vector<cubic_op> ops;
  const std::array<std::array<int, 3>, 6> perms = {
      {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
  for (const auto& perm : perms)
    for (int s = 0; s < 8; ++s)
      ops.push_back({perm, {s & 1 ? -1 : 1, s & 2 ? -1 : 1, s & 4 ? -1 : 1}});
  return ops;
}

// Membership of an operation in the five cubic point groups.
bool in_group(const std::string& group, const cubic_op& op) {
  // The tests select 48 operations for m3m, 24 each for 432, m3 and -43m, and 12 for 23. A name
  // not matched above the last line is treated as -43m, so callers must pass one of the five
  // spellings.
  if (group == "m3m") return true;
  if (group == "432") return op.det() == 1;
  if (group == "m3") return op.even_perm();
  if (group == "23") return op.even_perm() && op.det() == 1;
  return op.even_perm() == (op.det() == 1);  // -43m
}

// The three components of each probe differ in size and none is 0, which keeps the probes off the
// symmetry planes, where a harmonic lacking the symmetry could still appear unchanged.
const std::vector<direction> probe_directions = {
    {0.3f, -0.5f, 0.81f}, {0.9f, 0.2f, -0.1f}, {-0.25f, 0.6f, 0.4f}, {0.1f, 0.15f, -0.95f}};

// True when the cubic harmonic (l, j) keeps its value under op for every probe.
bool invariant(int l, int j, const cubic_op& op) {
  // One probe that differs by more than float noise is enough to reject the operation.
  for (const direction& u : probe_directions)
    if (std::fabs(sh::Cubic_Harm_Ang(l, j, op.apply(u)) - sh::Cubic_Harm_Ang(l, j, u)) > 2e-5f)
      return false;
  return true;
}

}  // namespace

// A pair is listed for a group exactly when its harmonic is invariant under every
// operation of the group.
TEST(CubicHarmonics, AllowedPairsAreTheInvariantHarmonics) {
  const std::vector<cubic_op> ops = cubic_ops();
  latx::barray2<int> all;
  int n_all = 0;
  // Group 23 is contained in the other four, so a harmonic invariant under one of them is also
  // invariant under 23. Its list therefore serves as the set of candidates for every group.
  sh::pikout_lj_cubic("23", all, n_all);
  for (const std::string group : {"23", "m3", "432", "-43m", "m3m"}) {
    latx::barray2<int> lj;
    int n = 0;
    sh::pikout_lj_cubic(group, lj, n);
    ASSERT_FALSE(sh::err_spher) << group;
    for (int c = 1; c <= n_all; ++c) {
      const int l = all(1, c), j = all(2, c);
      bool listed = false;
      // Each column holds one pair, with l in row 1 and j in row 2, both counted from 1.
      for (int i = 1; i <= n; ++i) listed = listed || (lj(1, i) == l && lj(2, i) == j);
      bool inv = true;
      for (const cubic_op& op : ops)
        if (in_group(group, op)) inv = inv && invariant(l, j, op);
      // Comparing the two flags catches a pair that is listed without being invariant as well as
      // an invariant pair that is left out.
      EXPECT_EQ(listed, inv) << group << " (" << l << "," << j << ")";
    }
  }
}

// The harmonics of degrees 12 to 20, beyond the tables of pairs, are invariant
// under the full cubic group.
TEST(CubicHarmonics, HighDegreesInvariantUnderFullCubicGroup) {
  for (const cubic_op& op : cubic_ops())
    for (int l : {12, 14, 16, 18, 20})
      for (int j : {1, 2}) EXPECT_TRUE(invariant(l, j, op)) << "(" << l << "," << j << ")";
}

// Cubic harmonics of one degree are orthonormal on the sphere.
TEST(CubicHarmonics, OrthonormalOnTheSphere) {
  for (int l : {0, 3, 4, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20}) {
    // These degrees have two independent cubic harmonics; for the others only j = 1 is integrated.
    const bool two = l == 6 || l == 9 || l == 10 || l == 12 || l == 16 || l == 18 || l == 20;
    for (int j1 = 1; j1 <= (two ? 2 : 1); ++j1)
      for (int j2 = j1; j2 <= (two ? 2 : 1); ++j2) {
        // Products reach degree 40 for l = 20, and 24 latitudes are exact up to degree 47.
        const double gram = sphere_integral(24, [&](const direction& u) {
          return double(sh::Cubic_Harm_Ang(l, j1, u)) * sh::Cubic_Harm_Ang(l, j2, u);
        });
        EXPECT_NEAR(gram, j1 == j2 ? 1.0 : 0.0, 2e-4) << "l=" << l << " j=" << j1 << "," << j2;
      }
  }
}

TEST(CubicHarmonics, EdgeCasesAndPolarForm) {
  const direction u{0.3f, -0.5f, 0.81f};
  // Along a cube axis only the order 0 part contributes: sqrt(7/12) sqrt(9 / (4 pi)), about
  // 0.64636.
  EXPECT_NEAR(sh::Cubic_Harm_Ang(4, 1, {0, 0, 1}), 0.6463603f, 1e-6f);
  // Degree 0 ignores both j and the direction, whereas a very short vector gives 0 for degree 6.
  // Degree 5 has no cubic harmonic and also gives 0.
  EXPECT_NEAR(sh::Cubic_Harm_Ang(0, 5, {0, 0, 0}), 0.28209478f, 1e-7f);
  EXPECT_EQ(sh::Cubic_Harm_Ang(6, 2, {0.001f, 0.0f, 0.002f}), 0.0f);
  EXPECT_EQ(sh::Cubic_Harm_Ang(5, 1, u), 0.0f);
  // A j other than 1 behaves as 2 here, so 7 is not an error.
  EXPECT_EQ(sh::Cubic_Harm_Ang(6, 7, u), sh::Cubic_Harm_Ang(6, 2, u));
  // The polar form stops at degree 10 and answers 0 for 12, a degree the direction form does
  // support.
  EXPECT_EQ(sh::Cubic_Harm_Polar(12, 1, 30.0f, 40.0f), 0.0f);
  EXPECT_EQ(sh::Cubic_Harm_Polar(5, 1, 30.0f, 40.0f), 0.0f);
  const float theta = 54.0f, phi = -73.0f;
  const direction v = unit(std::cos(theta * pi / 180.0), phi * pi / 180.0);
  for (int l : {0, 3, 4, 6, 7, 8, 9, 10})
    for (int j : {1, 2})
      EXPECT_NEAR(sh::Cubic_Harm_Polar(l, j, theta, phi), sh::Cubic_Harm_Ang(l, j, v), 2e-5f)
          << "l=" << l << " j=" << j;
}

// -------------------------------------------------------------- pikout_lj_cubic

TEST(PikoutLjCubic, ListsThePairsOfEachGroup) {
  // For each group, the number of pairs and the last one; the first is (0, 1) for all five.
  const struct {
    const char* group;
    int count;
    int last_l, last_j;
  } cases[] = {{"23", 11, 10, 2}, {"m3", 7, 10, 2}, {"432", 6, 10, 1}, {"-43m", 8, 10, 1},
               {"m3m", 5, 10, 1}};
  for (const auto& c : cases) {
    latx::barray2<int> lj;
    int n = -1;
    sh::pikout_lj_cubic(c.group, lj, n);
    EXPECT_FALSE(sh::err_spher);
    ASSERT_EQ(n, c.count) << c.group;
    EXPECT_EQ(lj(1, 1), 0);
    EXPECT_EQ(lj(2, 1), 1);
    EXPECT_EQ(lj(1, n), c.last_l);
    EXPECT_EQ(lj(2, n), c.last_j);
  }
  // The array already has room for 11 pairs and 432 needs only 6, so its bounds must survive the
  // call and n alone tells how many columns are valid.
  latx::barray2<int> lj(latx::bounds{1, 2}, latx::bounds{1, 11});
  int n = 0;
  sh::pikout_lj_cubic("432", lj, n);
  EXPECT_EQ(lj.ubound(2), 11);  // a large enough array is kept
  EXPECT_EQ(lj(1, 5), 9);
  EXPECT_EQ(lj(2, 5), 2);
}

TEST(PikoutLjCubic, ListingOnUnitSix) {
  latx::barray2<int> lj;
  int n = 0;
  testing::internal::CaptureStdout();
  // Trailing blanks in the group name are ignored, and unit 6 writes to standard output, where the
  // capture picks it up.
  sh::pikout_lj_cubic("m3m  ", lj, n, 6);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            " => Allowed cubic harmonics for point group < Oh, m3m >\n"
            " => Five coefficients\n"
            "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
  // Without a unit, or with unit 0, nothing is printed but the pairs are still counted.
  for (std::optional<int> unit : {std::optional<int>{}, std::optional<int>{0}}) {
    testing::internal::CaptureStdout();
    sh::pikout_lj_cubic("-43m", lj, n, unit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(n, 8);
  }
}

TEST(PikoutLjCubic, RejectsOtherSpellings) {
  // Leading blanks, capitals, another notation, an empty name and extra characters are all
  // refused; only trailing blanks are forgiven.
  for (const char* group : {" m3m", "M3M", "m-3m", "", "m3m3"}) {
    latx::barray2<int> lj(latx::bounds{1, 2}, latx::bounds{1, 3});
    // Preset contents and n = 42 reveal whether a refused call touches its outputs, which it must
    // not.
    lj.fill(-7);
    int n = 42;
    testing::internal::CaptureStdout();
    sh::pikout_lj_cubic(group, lj, n, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << '"' << group << '"';
    EXPECT_TRUE(sh::err_spher);
    // The message is padded with blanks to 150 characters, and its last visible character is at
    // index 61, just before the blank that ends the compared prefix.
    EXPECT_EQ(sh::err_spher_mess.size(), 150u);
    EXPECT_EQ(sh::err_spher_mess.substr(0, 63),
              " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
    EXPECT_EQ(sh::err_spher_mess.find_last_not_of(' '), 61u);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(lj.ubound(2), 3);
    EXPECT_EQ(lj(1, 1), -7);
  }
  // Resetting clears the flag and leaves the message at full length, all blanks rather than empty.
  sh::init_err_spher();
  EXPECT_FALSE(sh::err_spher);
  EXPECT_EQ(sh::err_spher_mess, std::string(150, ' '));
}
