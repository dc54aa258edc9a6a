// Orbital and multipolar magnetic form factors: the radial integrals against
// numerical quadrature of the hydrogen-like and Slater functions, the
// normalisation at Q = 0, the published <j0>, <j2>, <j4>, <j6> combinations
// of d_z2, f_z3 and p_z orbitals, the angular constants against the design's
// tables, derivatives against central differences, and the selectors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "orbital_form_factors.h"
#include "latx_spherical_harmonics.h"
#include "orbital_gaunt_tables.h"
#include "rigid_test_support.h"

namespace {

using namespace rigid_test;
namespace off = orbital_form_factors;
namespace og = orbital_gaunt_tables;

constexpr double pi = 3.14159265358979323846;
// Bohr radius in ångström: Z / a0 is then an inverse length in the unit of Q, and Q * r in the
// quadrature is dimensionless.
constexpr double a0 = 0.52917725;

// Closed forms give j0 and j1, and the upward recurrence j(l+1) = (2l + 1) / x * j(l) - j(l-1)
// gives the rest; L = 2 takes one pass, 3 / x * j1 - j0. The recurrence magnifies rounding where x
// is small against L, but the quadrature weights those points by R^2 r^2, which for L up to 2l
// vanishes faster than the error grows.
double spherical_bessel(int L, double x) {
  // The limit at x = 0, reached at r = 0 and over the whole range when Q = 0; the closed forms
  // would divide by zero there.
  if (x < 1e-6) return L == 0 ? 1.0 : 0.0;
  double j0 = std::sin(x) / x, j1 = std::sin(x) / (x * x) - std::cos(x) / x;
  if (L == 0) return j0;
  for (int l = 1; l < L; ++l) {
    const double j2 = (2 * l + 1) / x * j1 - j0;
    j0 = j1, j1 = j2;
  }
  return j1;
}

// Integral of R(r)^2 j_L(Q r) r^2 over r by Simpson's rule.
double radial_quadrature(const std::function<double(double)>& R, int L, double Q, double rmax = 40.0) {
  // Simpson's rule needs an even number of intervals. With rmax = 40 the step is 0.001, and the
  // slowest density of these tests has fallen to about exp(-189) at the end of the range, so
  // cutting the integral off there costs nothing.
  const int n = 40000;
  const double h = rmax / n;
  double s = 0;
  for (int i = 0; i <= n; ++i) {
    // Weights 1, 4, 2, 4, ..., 4, 1; the common factor h / 3 is applied after the sum.
    const double r = i * h, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    s += w * R(r) * R(r) * spherical_bessel(L, Q * r) * r * r;
  }
  return s * h / 3;
}

// The normalised hydrogen-like radial function of n, l for Zeff.
double hydrogen(int n, int l, double Z, double r) {
  const double rho = 2 * Z * r / (n * a0);
  // Degree and order of the associated Laguerre polynomial summed below. For n = 3, l = 1 they are
  // 1 and 3, and the sum gives 4 - rho, the single radial node of 3p; for l = n - 1 the degree is
  // 0 and the sum is 1.
  const int k = n - l - 1, alpha = 2 * l + 1;
  double Lag = 0;
  for (int i = 0; i <= k; ++i)
    Lag += (i % 2 ? -1 : 1) * std::tgamma(k + alpha + 1) / (std::tgamma(k - i + 1) * std::tgamma(alpha + i + 1) * std::tgamma(i + 1)) *
           std::pow(rho, i);
  // Makes the integral of R^2 r^2 equal to 1, so the quadrature for L = 0 at Q = 0 must return 1.
  const double N = std::sqrt(std::pow(2 * Z / (n * a0), 3) * std::tgamma(k + 1) / (2 * n * std::tgamma(n + l + 1)));
  return N * std::exp(-rho / 2) * std::pow(rho, l) * Lag;
}

TEST(Radial_Integrals, Hydrogen_Like_And_Slater_Against_Quadrature) {
  struct Case {
    int n, l;
    float Z;
  };
  // The cases mix nodeless functions (3d, 4f) with functions of one node (2s, 3p, 4d), so both the
  // constant and the linear Laguerre polynomial are exercised.
  for (const Case& c : {Case{2, 0, 3.0f}, Case{3, 1, 4.5f}, Case{3, 2, 6.0f}, Case{4, 2, 7.0f}, Case{4, 3, 9.0f}}) {
    for (float Q : {0.0f, 2.0f, 6.0f, 11.0f}) {
      std::array<float, 4> j{}, dj{};
      // The third argument is the highest order L wanted; element t of the results belongs to L =
      // 2t, which is why the loop below runs to l and passes 2 * t to the quadrature.
      off::Hydrogen_Radial_Integrals(c.n, c.l, 2 * c.l, c.Z, Q, j, dj);
      for (int t = 0; t <= c.l; ++t) {
        const double expected = radial_quadrature([&](double r) { return hydrogen(c.n, c.l, c.Z, r); }, 2 * t, Q);
        EXPECT_NEAR(j[t], expected, 2e-5) << c.n << c.l << " Q " << Q << " L " << 2 * t;
        // dj is the derivative by Zeff, compared with a central difference of step 0.01. Dividing
        // the difference of two single-precision values by 0.02 magnifies their rounding fifty
        // times, hence a looser tolerance than for j itself.
        std::array<float, 4> ju{}, jd{}, dd{};
        off::Hydrogen_Radial_Integrals(c.n, c.l, 2 * c.l, c.Z + 0.01f, Q, ju, dd);
        off::Hydrogen_Radial_Integrals(c.n, c.l, 2 * c.l, c.Z - 0.01f, Q, jd, dd);
        EXPECT_NEAR(dj[t], (ju[t] - jd[t]) / 0.02, 2e-3 + 2e-3 * std::abs(dj[t]));
      }
    }
  }
  for (int m : {1, 2, 3}) {
    const float zeta = 4.0f;
    std::array<float, 4> j{}, dj{};
    off::Slater_Radial_Integrals(m, 6, zeta, 5.0f, j, dj);
    // Normalises r^m exp(-zeta r): the integral of r^(2m+2) exp(-2 zeta r) is (2m + 2)! / (2
    // zeta)^(2m+3), and tgamma(2m + 3) is that factorial.
    const double N = std::sqrt(std::pow(2 * zeta, 2 * m + 3) / std::tgamma(2 * m + 3));
    // Orders compared are limited by m: L = 0, 2 for m = 1, up to 4 for m = 2 and up to 6 for m =
    // 3, although each call asks for orders up to 6.
    for (int t = 0; t <= 3 && 2 * t <= 2 * m + 1; ++t)
      EXPECT_NEAR(j[t], radial_quadrature([&](double r) { return N * std::pow(r, m) * std::exp(-zeta * r); }, 2 * t, 5.0),
                  2e-5)
          << m << " L " << 2 * t;
  }
}

TEST(Orbital_Angular_Constants, Agree_With_The_Tables_Of_The_Design) {
  // (harmonic, k, kp, value as printed: G for k = kp, 2 G for k < kp), to the
  // single precision of the printed constants
  struct Case {
    int h, k, kp;
    double printed;
  };
  // A table entry with k < kp stands for both orders of the pair, so it is doubled before the
  // comparison: the printed -0.36044753 for harmonic 3, k = 0, kp = 4 corresponds to a stored G of
  // about -0.18022377.
  const auto find = [](const auto& table, int h, int k, int kp) {
    for (const og::Gaunt_Entry& e : table)
      if (e.h == h && e.k == k && e.kp == kp) return (k == kp ? 1.0 : 2.0) * e.G;
    // An absent entry counts as 0 and fails the comparison, since none of the printed values is 0.
    return 0.0;
  };
  for (const Case& c : {Case{0, 4, 4, 0.18022376}, Case{3, 0, 4, -0.36044753}, Case{0, 2, 2, 0.090111882},
                        Case{5, 4, 4, 0.24179556}, Case{13, 0, 1, 0.47682726}, Case{6, 2, 4, 0.44145626},
                        Case{1, 0, 2, 0.31215671}})
    EXPECT_NEAR(find(og::Gaunt_L2, c.h, c.k, c.kp), c.printed, 6e-8) << c.h << c.k << c.kp;
  for (const Case& c : {Case{0, 6, 6, 0.16820884}, Case{25, 0, 0, 0.25480059}, Case{26, 0, 1, 0.50960118},
                        Case{14, 6, 6, 0.23708792}, Case{3, 2, 6, -0.37612638}})
    EXPECT_NEAR(find(og::Gaunt_L3, c.h, c.k, c.kp), c.printed, 6e-8) << c.h << c.k << c.kp;
  for (const Case& c : {Case{0, 2, 2, 0.2523133}, Case{4, 0, 1, 0.4370194}, Case{3, 0, 0, 0.2185097}})
    EXPECT_NEAR(find(og::Gaunt_L1, c.h, c.k, c.kp), c.printed, 2e-7);
  // Pins the table's length, so an added or dropped entry is noticed even if the sampled ones
  // still agree.
  EXPECT_EQ(og::Gaunt_L3.size(), 109u);
}

// Fixture for single-atom tests. Its helpers share the atom row returned by atom(), orbital record
// 1 and tabulated record 3 of pattern 1; atom() has to come first because the others need its row.
class Orbital_Atom : public Rigid_Test {
 protected:
  // Atom 1 with key typ, N_t 4, its orbital record 1 with the model integers.
  int atom(const char* typ, std::array<int, 6> ints) {
    set_phase(1, "P 1", {5, 5, 5}, {90, 90, 90}, 10);
    const int g = add_atom(1, "M1", typ, {0, 0, 0});
    cm::Atoms(g).N_t = 4;
    cm::Form_Factors.Orbital_Count = 1;
    cm::Form_Factors.Orbital(1).Orb_Ints = ints;
    cm::Atoms(g).Spc = 1;
    return g;
  }
  // A tabulated record of the pattern for the atom: <jL> = A exp(-a s2) + ... + D.
  void tabulated(int g) {
    // One row per integral <j0>, <j2>, <j4>, <j6>, stored seven values at a time: row t fills
    // places 7t + 1 to 7t + 7 of the record. The first row sums to 1 at s2 = 0 (0.4 + 0.6 - 0.02 +
    // 0.02), as <j0> must.
    const float c[4][7] = {{0.4f, 14.0f, 0.6f, 5.0f, -0.02f, 1.0f, 0.02f},
                           {1.5f, 12.0f, 1.9f, 4.0f, 0.3f, 1.5f, 0.002f},
                           {-1.0f, 11.0f, 0.9f, 4.5f, 0.6f, 1.8f, -0.01f},
                           {-0.5f, 9.0f, 0.7f, 3.5f, 0.4f, 1.2f, -0.004f}};
    for (int t = 0; t < 4; ++t)
      for (int i = 0; i < 7; ++i) ss::SPE_FF(7 * t + i + 1, 3, 1) = c[t][i];
    // The magnetic entry of an atom lies NATS rows after its nuclear one; the negative sign marks
    // a form-factor model and the magnitude is the record filled above.
    ss::ATOM_SPE(run_dimensions::NATS + g, 1) = -3;
  }
  // Reads the record that tabulated() filled, so that call must precede it. Expected values built
  // from it take the radial part from the library and therefore test only the weights and angular
  // factors.
  static double tab(int t, float s2) {
    std::array<float, 4> j{}, dj{};
    off::Tabulated_Radial_Integrals(1, 3, s2, j, dj);
    return j[t];
  }
  // Returns a reference so that central_difference can shift the parameter in place.
  static float& par(int g, int k) { return cm::Atoms(g).Atom_Par(k); }
};

// At Q = 0 only <j0> = 1 survives, so the result must depend on slot 19 alone, whatever the
// amplitudes, phases, exponents and direction. Random values of the other slots test that the
// amplitudes are normalised.
TEST_F(Orbital_Atom, Normalisation_At_Q_Zero) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-1.0f, 1.0f);
  struct Case {
    const char* key;
    int R;
    int last;  // last amplitude or phase slot
    int zeff;
  };
  for (const Case& c : {Case{"DIPO", 2, 24, 25}, Case{"DIPO", 4, 24, 25}, Case{"DIPO", -1, 24, 25},
                        Case{"QUAD", 3, 28, 29}, Case{"QUAD", 5, 28, 29}, Case{"QUAD", -2, 28, 29},
                        Case{"HXAP", 4, 32, 33}, Case{"HXAP", -3, 32, 33}}) {
    // The framework calls SetUp once per test, so each case calls it again to start from a fresh
    // model with the atom as its only one.
    SetUp();
    const int g = atom(c.key, {0, c.R, 0, 0, 0, 0});
    par(g, 19) = 0.8f;
    // Slot 20 and the odd slots hold amplitudes; the even slots from 22 hold phases in degrees,
    // hence the factor 360.
    for (int k = 20; k <= c.last; ++k) par(g, k) = (k == 20 || k % 2 == 1) ? any(random) : 360 * any(random);
    par(g, c.zeff) = 3.5f;
    float re = 0, im = 0;
    off::Orbital_Form_Factor_Value(1, g, 0.0f, {0.3f, -0.5f, 0.81f}, re, im);
    EXPECT_NEAR(re, 0.269542f * 0.8f, 2e-6) << c.key << " R " << c.R;
    EXPECT_EQ(im, 0.0f);
  }
  for (std::array<int, 6> ints : {std::array<int, 6>{2, 2, 0, 0, 0, 0}, std::array<int, 6>{3, 2, 0, 0, 0, 0},
                                  std::array<int, 6>{1, 2, -1, 0, 0, 0}}) {
    SetUp();
    const int g = atom("DISP", ints);
    const float v[] = {0.7f, 0.3f, -0.4f, 40.0f, 0.5f, -70.0f, 0.6f, 15.0f, 4.0f, 3.0f};
    for (int k = 0; k < 10; ++k) par(g, 19 + k) = v[k];
    float re = 0, im = 0;
    off::Orbital_Form_Factor_Value(1, g, 0.0f, {0.3f, -0.5f, 0.81f}, re, im);
    EXPECT_NEAR(re, 0.269542f * 0.7f, 2e-6);
    // The s-p cross term goes with <j1>, which vanishes at Q = 0, so no imaginary part may remain.
    EXPECT_NEAR(im, 0.0f, 1e-7);
  }
  SetUp();
  const int g = atom("MULT", {2, 0, 0, 0, 0, 0});
  par(g, 19) = 0.9f, par(g, 20) = 3.0f;
  float re = 0, im = 0;
  off::Multipole_Form_Factor(g, 0.0f, {0, 0, 1}, re, im);
  const double d00 = latx_spherical_harmonics::Real_Spher_Harm_Dens(0, 0, 1, {0, 0, 1});
  EXPECT_NEAR(re, 4 * pi * 0.9 * d00, 1e-5);  // the normalised Slater density: R(0) = 1
}

// The published combinations of the radial integrals for the z orbitals.
TEST_F(Orbital_Atom, Z_Orbitals_Follow_Their_Radial_Integral_Combinations) {
  struct Case {
    const char* key;
    int amplitude;  // slot of A(l0+)
    std::array<double, 4> along_z, along_x;
  };
  // The weights along x are those along z times the Legendre polynomial P_L(0) = 1, -1/2, 3/8,
  // -5/16. For the d orbital, -10/7 becomes 5/7 and 18/7 becomes 27/28.
  const Case cases[] = {{"DIPO", 23, {1, -2, 0, 0}, {1, 1, 0, 0}},
                        {"QUAD", 27, {1, -10.0 / 7, 18.0 / 7, 0}, {1, 5.0 / 7, 27.0 / 28, 0}},
                        {"HXAP", 31, {1, -4.0 / 3, 18.0 / 11, -100.0 / 33}, {1, 2.0 / 3, 27.0 / 44, 125.0 / 132}}};
  for (const Case& c : cases) {
    SetUp();
    const int l = c.amplitude == 23 ? 1 : c.amplitude == 27 ? 2 : 3;
    // A second model integer equal to l selects the tabulated integrals, so no exponent slot is
    // set here.
    const int g = atom(c.key, {0, l, 0, 0, 0, 0});
    tabulated(g);
    par(g, 19) = 0.7f;
    // With a single non-zero amplitude the normalisation cancels its size, so 1.3 does not appear
    // in the expected value.
    par(g, c.amplitude) = 1.3f;
    for (float s2 : {0.0f, 0.05f, 0.2f}) {
      for (int axis = 0; axis < 2; ++axis) {
        const vec3<float> u = axis == 0 ? vec3<float>{0, 0, 1} : vec3<float>{1, 0, 0};
        const std::array<double, 4>& w = axis == 0 ? c.along_z : c.along_x;
        double expected = 0;
        for (int t = 0; t <= l; ++t) expected += w[t] * tab(t, s2);
        float re = 0, im = 0;
        off::Orbital_Form_Factor_Value(1, g, s2, u, re, im);
        EXPECT_NEAR(re / 0.269542, 0.7 * expected, 2e-5) << c.key << " s2 " << s2 << " axis " << axis;
      }
    }
  }
}

// Derivatives of f_re and f_im by every parameter of each model against
// central differences, through the derivative selector with all codes set.
TEST_F(Orbital_Atom, Derivatives_Agree_With_Central_Differences) {
  struct Case {
    const char* key;
    std::array<int, 6> ints;
    int last;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {"DIPO", {0, 3, 0, 0, 0, 0}, 25, {0.8f, 0.6f, -0.3f, 35.0f, 0.5f, -50.0f, 4.0f}},
      {"QUAD", {0, 3, 0, 0, 0, 0}, 29, {0.8f, 0.6f, -0.3f, 35.0f, 0.5f, -50.0f, 0.2f, 120.0f, 0.7f, 10.0f, 6.0f}},
      {"QUAD", {0, 2, 0, 0, 0, 0}, 28, {0.8f, 0.6f, -0.3f, 35.0f, 0.5f, -50.0f, 0.2f, 120.0f, 0.7f, 10.0f}},
      {"HXAP", {0, -3, 0, 0, 0, 0}, 33, {0.9f, 0.3f, 0.4f, 20.0f, -0.5f, 60.0f, 0.2f, -30.0f, 0.6f, 75.0f, 0.1f, 5.0f,
                                         0.8f, -45.0f, 5.0f}},
      {"DISP", {2, 2, 0, 0, 0, 0}, 28, {0.7f, 0.3f, -0.4f, 40.0f, 0.5f, -70.0f, 0.6f, 15.0f, 4.0f, 3.0f}},
      {"DISP", {1, 2, -1, 0, 0, 0}, 28, {0.7f, 0.3f, -0.4f, 40.0f, 0.5f, -70.0f, 0.6f, 15.0f, 4.0f, 3.0f}},
      {"MULT", {1, 2, 2, 3, 4, 4}, 50, {}}};
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(0.2f, 1.0f);
  for (const Case& c : cases) {
    SetUp();
    const int g = atom(c.key, c.ints);
    tabulated(g);
    for (int k = 19; k <= c.last; ++k) {
      // Slots beyond the listed values get random ones; MULT lists none, so all 32 of its slots,
      // 19 to 50, are drawn.
      par(g, k) = k - 19 < static_cast<int>(c.values.size()) ? c.values[static_cast<std::size_t>(k - 19)] : any(random);
      // A non-zero code marks the parameter as refined; without it the derivative would come back
      // as 0 and the comparison would fail.
      cm::Atoms(g).Atom_Lcode(k) = k;
    }
    if (c.values.empty())  // Slater exponents of the multipoles, in inverse bohr
      for (int k : {20, 22, 26, 32, 40, 50}) par(g, k) = 2.0f + any(random);
    const vec3<float> u{0.48f, -0.36f, 0.8f};
    const float s2 = 0.07f;
    off::Derivatives dr(64), di(64);
    float re = 0, im = 0;
    off::Orbital_Form_Factor(1, g, s2, u, re, im, &dr, &di);
    for (int k = 19; k <= c.last; ++k) {
      const std::string key = c.key;
      const int zeff = key == "DIPO" ? 25 : key == "QUAD" ? 29 : key == "HXAP" ? 33 : 27;
      // The bound k < zeff keeps exponents out: for DISP, 22, 24 and 26 are phases but 28 is an
      // exponent. Phases are in degrees, and a change of 0.001 degree would be lost in
      // single-precision rounding, so they take the larger step.
      const bool angle = key != "MULT" && k >= 22 && k % 2 == 0 && k < zeff;
      const float step = angle ? 0.05f : 1e-3f;
      for (int part = 0; part < 2; ++part) {
        const double fd = central_difference(par(g, k), step, [&] {
          float r = 0, i = 0;
          off::Orbital_Form_Factor_Value(1, g, s2, u, r, i);
          return double(part == 0 ? r : i);
        });
        EXPECT_NEAR((part == 0 ? dr : di)(k), fd, 1e-3 * std::abs(fd) + 2e-5) << c.key << " parameter " << k
                                                                                << " part " << part;
      }
    }
  }
}

TEST_F(Orbital_Atom, Amplitude_Scale_Phases_And_Zero_Orbital) {
  const int g = atom("QUAD", {0, 3, 0, 0, 0, 0});
  par(g, 19) = 1.0f, par(g, 20) = 1.0f, par(g, 29) = 5.0f;
  float a = 0, b = 0, im = 0;
  off::Orbital_Form_Factor_Value(1, g, 0.1f, {0.6f, 0.0f, 0.8f}, a, im);
  par(g, 20) = 2.0f;
  off::Orbital_Form_Factor_Value(1, g, 0.1f, {0.6f, 0.0f, 0.8f}, b, im);
  EXPECT_NEAR(a, b, 1e-7);
  // phases 370 and 725 are written back as 10 and 5, -725 as -5
  par(g, 22) = 370.0f, par(g, 24) = 725.0f, par(g, 26) = -725.0f;
  // The call reduces the phases in the atom table itself by whole turns and keeps their sign, so a
  // caller sees changed parameters even when it asks only for the value.
  off::Orbital_Form_Factor_Value(1, g, 0.1f, {0.6f, 0.0f, 0.8f}, a, im);
  EXPECT_FLOAT_EQ(par(g, 22), 10.0f);
  EXPECT_FLOAT_EQ(par(g, 24), 5.0f);
  EXPECT_FLOAT_EQ(par(g, 26), -5.0f);
  // the derivatives by the amplitudes are orthogonal to the amplitude vector
  const float A[5] = {0.6f, -0.3f, 0.5f, 0.2f, 0.7f};
  const int slots[5] = {20, 21, 23, 25, 27};
  for (int i = 0; i < 5; ++i) par(g, slots[i]) = A[i], cm::Atoms(g).Atom_Lcode(slots[i]) = i + 1;
  off::Derivatives dr(64), di(64);
  off::Orbital_Form_Factor(1, g, 0.1f, {0.6f, 0.0f, 0.8f}, a, im, &dr, &di);
  // Scaling all amplitudes together leaves the form factor unchanged, so the sum of A times dF/dA
  // must vanish.
  double radial = 0;
  for (int i = 0; i < 5; ++i) radial += A[i] * dr(slots[i]);
  EXPECT_NEAR(radial, 0.0, 1e-6);
  EXPECT_EQ(dr(22), 0.0f);  // unrefined parameters between 19 and 32 give 0
  for (int i = 0; i < 5; ++i) par(g, slots[i]) = 0.0f;
  // Presetting 1 shows that the call writes the zeros itself. With all amplitudes zero there is no
  // norm to divide by, and both value and derivatives must be 0.
  dr.fill(1.0f);
  off::Orbital_Form_Factor(1, g, 0.1f, {0.6f, 0.0f, 0.8f}, a, im, &dr, &di);
  EXPECT_EQ(a, 0.0f);
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(dr(k), 0.0f);
}

TEST_F(Orbital_Atom, Sp_Hybrid_Along_Its_Axis) {
  const int g = atom("DISP", {2, 2, 0, 0, 0, 0});
  par(g, 19) = 0.6f, par(g, 23) = 1.0f, par(g, 25) = 1.0f, par(g, 27) = 3.0f, par(g, 28) = 2.5f;
  // Q = 4 pi sqrt(s2), here 4 pi * 0.2, about 2.51.
  const float s2 = 0.04f, Q = static_cast<float>(4 * pi * 0.2);
  std::array<float, 2> jp{}, djp{}, js{}, djs{};
  off::Hydrogen_Radial_Integrals(2, 1, 2, 3.0f, Q, jp, djp);
  off::Hydrogen_Radial_Integrals(2, 0, 0, 2.5f, Q, js, djs);
  // <j1> of R_20 R_21 by quadrature
  const double j1 = [&] {
    const int n = 40000;
    const double h = 40.0 / n;
    double s = 0;
    for (int i = 0; i <= n; ++i) {
      const double r = i * h, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
      s += w * hydrogen(2, 0, 2.5, r) * hydrogen(2, 1, 3.0, r) * spherical_bessel(1, Q * r) * r * r;
    }
    return s * h / 3;
  }();
  float re = 0, im = 0;
  off::Sp_Hybrid_Form_Factor(g, s2, {0, 0, 1}, re, im);
  // Equal amplitudes in slots 23 and 25 are normalised to 1 / sqrt(2) each, so the s and p
  // densities count one half; along z the p part is <j0> - 2 <j2>.
  EXPECT_NEAR(re, 0.6 * (js[0] + jp[0] - 2 * jp[1]) / 2, 2e-6);
  // The cross term counts twice the product of the amplitudes, which is 1, times the angular
  // factor sqrt(3) and <j1>.
  EXPECT_NEAR(im, std::sqrt(3.0) * 0.6 * j1, 2e-5);
  float re2 = 0, im2 = 0;
  // <j1> is odd in the scattering direction and the even orders are not, so reversing it changes
  // only the sign of the imaginary part.
  off::Sp_Hybrid_Form_Factor(g, s2, {0, 0, -1}, re2, im2);
  EXPECT_NEAR(re2, re, 1e-6);
  EXPECT_NEAR(im2, -im, 1e-6);
  // A phase of 90 degrees between the s and p parts removes their interference (cos 90 = 0) but
  // leaves both densities as they were.
  par(g, 26) = 90.0f;
  off::Sp_Hybrid_Form_Factor(g, s2, {0, 0, 1}, re2, im2);
  EXPECT_NEAR(re2, re, 1e-6);
  EXPECT_NEAR(im2, 0.0f, 1e-6);
  cm::Form_Factors.Orbital(1).Orb_Ints = {2, 1, 0, 0, 0, 0};
  // The call ends the process with code 1 for these model integers; the death test runs it in a
  // child process, so the remaining tests go on.
  EXPECT_EXIT(off::Sp_Hybrid_Form_Factor(g, s2, {0, 0, 1}, re2, im2), testing::ExitedWithCode(1), "");
}

TEST_F(Orbital_Atom, Weighted_Tabulated_Form_Factor) {
  const int g = atom("MPOL", {});
  tabulated(g);
  par(g, 19) = 1.2f, par(g, 20) = 0.4f, par(g, 21) = -0.1f, par(g, 22) = 0.05f;
  cm::Atoms(g).Atom_Lcode(20) = 3;
  off::Derivatives dr(64), di(64);
  float re = 0, im = 0;
  off::Magnetic_Form_Factor(1, 3, g, 0.0f, re, im, &dr, &di);
  // The weights of slots 20 to 22 are non-zero but must not show: the higher integrals vanish at
  // s2 = 0, and <j0> is 1.
  EXPECT_NEAR(re, 0.269542 * 1.2 * (0.4 + 0.6 - 0.02 + 0.02), 1e-6);
  off::Magnetic_Form_Factor(1, 3, g, 0.1f, re, im, &dr, &di);
  double expected = 0;
  for (int t = 0; t < 4; ++t) expected += par(g, 19 + t) * tab(t, 0.1f);
  EXPECT_NEAR(re, 0.269542 * expected, 1e-6);
  EXPECT_EQ(im, 0.0f);
  EXPECT_EQ(dr(19), 0.0f);  // unrefined weight
  // The form factor is linear in its weights, so the derivative by slot 20 is just the constant
  // times <j2>.
  EXPECT_NEAR(dr(20), 0.269542 * tab(1, 0.1f), 1e-7);
}

TEST_F(Orbital_Atom, Unknown_Key_Keeps_The_Preset) {
  const int g = atom("OCTU", {});
  float re = 0.0f, im = 0.0f;
  off::Orbital_Form_Factor_Value(1, g, 0.1f, {0, 0, 1}, re, im);
  EXPECT_EQ(re, 0.0f);
  EXPECT_TRUE(off::Is_Orbital_Key("OCTU"));
  // The weighted tabulated model is not an orbital key; its test above calls Magnetic_Form_Factor
  // with the species record instead.
  EXPECT_FALSE(off::Is_Orbital_Key("MPOL"));
}

}  // namespace
