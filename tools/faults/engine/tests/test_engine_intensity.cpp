// The intensity chain against closed forms: layer form factors from the
// atomic tables, the infinite and finite stacking of one layer, the
// Hendricks-Teller intensity of a random two-layer stacking, explicit
// sequences as direct sums, and integrals along l.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "engine_model.h"
#include "faults_engine.h"

namespace {

namespace fe = faults_engine;
namespace em = engine_model;
using em::screen_of;
using complex = std::complex<double>;
constexpr double two_pi = 2.0 * std::numbers::pi;

// The form factor of a list of atoms at (h, k, l), X-rays or neutrons, from the tables.
complex direct_ff(const std::vector<em::atom>& atoms, int h, int k, double l) {
  // This is (sin theta / lambda)^2, a quarter of the squared reciprocal length. recip_hk
  // multiplies h * k directly, so it already holds the factor 2 of the cross term.
  const double q2 = 0.25 * (h * h * fe::recip_aa + k * k * fe::recip_bb + l * l * fe::recip_cc + h * k * fe::recip_hk);
  complex f = 0.0;
  for (const em::atom& a : atoms) {
    const double sf = fe::radiation_kind == fe::NEUTRON ? em::neutron_b(a.label) : em::xray_f(a.label, q2);
    // The positions come from the test's own list, in cell fractions, so the engine's scaling of
    // its stored coordinates does not reach this sum.
    f += a.occ * sf * std::exp(-a.B * q2) * std::exp(complex(0.0, two_pi * (h * a.x + k * a.y + l * a.z)));
  }
  return f;
}

// The factor (1 + cos^2 2theta) / 2 for X-rays, with cos 2theta taken from 1 - 2 sin^2 theta. For
// sin theta = 0.5 it is 0.625.
double polarisation(int h, int k, double l) {
  const double s2 = h * h * fe::recip_aa + k * k * fe::recip_bb + l * l * fe::recip_cc + h * k * fe::recip_hk;
  const double sin_theta = 0.5 * fe::lambda * std::sqrt(s2);
  const double c = 1.0 - 2.0 * sin_theta * sin_theta;
  return 0.5 * (1.0 + c * c);
}

// Two elements with different B values, an occupancy below 1 and general positions, so a mix-up of
// these quantities changes the sum.
const std::vector<em::atom> layer_a = {{"O", 0.1, 0.2, 0.05, 0.6, 1.0}, {"Si", 0.45, 0.3, -0.1, 0.4, 0.8}};
const std::vector<em::atom> layer_b = {{"O", 0.7, 0.1, 0.02, 0.5, 1.0}};

// Sets the direct cell alone; the reciprocal constants follow when the test calls
// RECIP_CELL_CONSTANTS or prepare.
void hexagonal_cell(double a, double c) {
  fe::cell_a = fe::cell_b = a;
  fe::cell_c = c;
  fe::cell_gamma = 2.0 * fe::pi / 3.0;
}

// Compares the engine's layer factors with direct sums for a plain layer, a centrosymmetric one
// and a layer type that shares the first one's atoms.
TEST(EngineFormFactors, AgreeWithTheAtomicTablesAndTheirSymmetries) {
  em::reset();
  hexagonal_cell(3.1, 4.2);
  em::add_layer(layer_a);
  em::add_layer(layer_a, fe::CENTRO);
  fe::n_layer_types = 3;
  fe::layer_unique(3) = 1;  // a copy of unique layer 1
  // The layers must be in place by now, because reading the file resolves their atom labels.
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  fe::RECIP_CELL_CONSTANTS();
  fe::SCALE_LAYER_COORDS();
  // Cleared by hand because this test does not go through prepare. The atoms of layer_a have
  // different B values and need a Debye-Waller factor each.
  fe::layer_same_B.fill(false);

  latx::barray1<complex> ff(20);
  fe::ATOM_HK_PHASES(0, 0);
  fe::LAYER_FORM_FACTORS(ff, 0.0, 0.0);
  // At the origin every factor is a1+a2+a3+a4+c of its type: the centrosymmetric layer doubles the sum.
  const double f0 = em::xray_f("O", 0.0) + 0.8 * em::xray_f("Si", 0.0);
  EXPECT_NEAR(ff(1).real(), f0, 1e-5);
  EXPECT_NEAR(ff(2).real(), 2.0 * f0, 1e-5);

  for (const auto& [h, k, l] : {std::tuple{1, 0, 0.3}, {2, -1, 1.7}, {-1, 3, -0.8}}) {
    // The phases for h and k are set first; LAYER_FORM_FACTORS then receives just the squared
    // length and l.
    fe::ATOM_HK_PHASES(h, k);
    const double s2 = h * h * fe::recip_aa + k * k * fe::recip_bb + l * l * fe::recip_cc + h * k * fe::recip_hk;
    fe::LAYER_FORM_FACTORS(ff, s2, l);
    // The engine reads coefficients written with six decimals, while direct_ff takes them straight
    // from the tables, hence a relative tolerance.
    EXPECT_LT(std::abs(ff(1) - direct_ff(layer_a, h, k, l)), 2e-5 * std::abs(ff(1)) + 1e-9);
    std::vector<em::atom> inverted = layer_a;
    // Writes out the inverted atoms, so the direct sum covers the full list that the CENTRO layer
    // implies.
    for (const em::atom& a : layer_a) inverted.push_back({a.label, -a.x, -a.y, -a.z, a.B, a.occ});
    EXPECT_LT(std::abs(ff(2) - direct_ff(inverted, h, k, l)), 2e-5 * std::abs(ff(2)) + 1e-9);
    // Atoms at r and -r cancel each other's sine terms. The exact comparison requires a true zero,
    // not a small remainder.
    EXPECT_EQ(ff(2).imag(), 0.0);
    EXPECT_EQ(ff(3), ff(1));
  }
}

// With one B of 0.8 for both atoms, a factor per atom and a common factor per layer must give the
// same result. The flag is switched by hand to take both routes on the same layer.
TEST(EngineFormFactors, OneDebyeWallerFactorPerLayerWhenTheBsAreEqual) {
  em::reset();
  fe::cell_a = fe::cell_b = 3.0;
  fe::cell_c = 5.0;
  em::add_layer({{"O", 0.1, 0.2, 0.05, 0.8, 1.0}, {"O", 0.4, 0.3, 0.2, 0.8, 0.5}});
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O"})));
  fe::RECIP_CELL_CONSTANTS();
  fe::SCALE_LAYER_COORDS();
  latx::barray1<complex> per_atom(20), per_layer(20);
  fe::ATOM_HK_PHASES(1, 2);
  fe::layer_same_B(1) = false;
  fe::LAYER_FORM_FACTORS(per_atom, 0.6, 1.3);
  fe::layer_same_B(1) = true;
  fe::LAYER_FORM_FACTORS(per_layer, 0.6, 1.3);
  EXPECT_LT(std::abs(per_atom(1) - per_layer(1)), 1e-12);
}

// One layer type stacking on itself with probability 1 and vector R.
void single_layer_model(bool infinite, float layers) {
  // The reset makes each call start from unscaled coordinates. Neutrons are used so that the
  // closed forms need no polarisation factor.
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  hexagonal_cell(3.1, 4.2);
  fe::infinite = infinite;
  fe::num_layers = layers;
  em::add_layer(layer_a);
  em::transition(1, 1, 1.0, 0.1, 0.2, 1.0);
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
}

TEST(EngineIntensity, SingleLayerInfiniteAndFiniteStacking) {
  single_layer_model(true, 0.0f);
  bool ok = false;
  for (const auto& [h, k, l] : {std::tuple{1, 0, 0.9}, {1, 1, 2.55}, {0, 0, 1.0}}) {
    // The phase between neighbouring layers, from the stacking vector (0.1, 0.2, 1.0).
    const double phi = two_pi * (0.1 * h + 0.2 * k + 1.0 * l);
    const double F2 = std::norm(direct_ff(layer_a, h, k, l));
    // Layers m apart contribute 0.999^m exp(i m phi). Summed over both directions, the geometric
    // series gives 2 Re(1 / (1 - z)) - 1, where the -1 removes the second count of m = 0.
    const double expected = F2 * (2.0 * (1.0 / (1.0 - 0.999 * std::exp(complex(0, phi)))).real() - 1.0);
    EXPECT_NEAR(fe::PNTINT(h, k, l, ok), expected, 1e-5 * expected);
    EXPECT_TRUE(ok);
  }
  // On the Bragg condition the peak is 1999 |F|^2.
  const double bragg = fe::PNTINT(0, 0, 2.0, ok);
  // All phases are 1 here, so 1 / (1 - 0.999) = 1000 and the series gives 2 * 1000 - 1.
  EXPECT_NEAR(bragg / std::norm(direct_ff(layer_a, 0, 0, 2.0)), 1999.0, 1e-2);

  for (float N : {1.0f, 7.0f, 40.0f}) {
    single_layer_model(false, N);
    for (const auto& [h, k, l] : {std::tuple{1, 0, 0.9}, {0, 0, 1.0}}) {
      const double phi = two_pi * (0.1 * h + 0.2 * k + 1.0 * l);
      // In a stack of N layers there are N - m pairs at distance m, hence the weight 1 - m / N.
      // For N = 1 just the term m = 0 is left and the intensity is |F|^2.
      complex sum = 0.0;
      for (int m = 0; m < static_cast<int>(N); ++m)
        sum += (1.0 - m / static_cast<double>(N)) * std::pow(0.999 * std::exp(complex(0, phi)), m);
      const double expected = std::norm(direct_ff(layer_a, h, k, l)) * (2.0 * sum.real() - 1.0);
      EXPECT_NEAR(fe::PNTINT(h, k, l, ok), expected, 1e-5 * std::abs(expected)) << N << " " << l;
    }
  }
}

TEST(EngineIntensity, RandomTwoLayerStackingFollowsHendricksAndTeller) {
  // After a layer A the next layer is displaced by R_A, after B by R_B, whatever it is;
  // the next layer is A with probability pA.
  const double pA = 0.3, pB = 0.7;
  const double RA[3] = {1.0 / 3.0, 2.0 / 3.0, 0.8}, RB[3] = {0.0, 0.5, 1.1};
  em::reset();
  hexagonal_cell(3.1, 4.2);
  em::add_layer(layer_a);
  em::add_layer(layer_b);
  // The vector depends on the layer being left and the probability on the layer being entered,
  // which makes successive choices independent.
  for (int to : {1, 2}) {
    em::transition(1, to, to == 1 ? pA : pB, RA[0], RA[1], RA[2]);
    em::transition(2, to, to == 1 ? pA : pB, RB[0], RB[1], RB[2]);
  }
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
  // Both layers lead to A with probability 0.3, so the stationary share of A is 0.3 as well.
  EXPECT_NEAR(fe::layer_prob(1), pA, 1e-14);
  for (const auto& [h, k, l] : {std::tuple{0, 0, 0.37}, {1, 0, 0.5}, {1, 1, 1.93}, {2, -1, 3.1}, {0, 1, 2.0}}) {
    const complex FA = direct_ff(layer_a, h, k, l), FB = direct_ff(layer_b, h, k, l);
    const complex eA = std::exp(complex(0, two_pi * (h * RA[0] + k * RA[1] + l * RA[2])));
    const complex eB = std::exp(complex(0, two_pi * (h * RB[0] + k * RB[1] + l * RB[2])));
    const double r = 0.999;  // the engine's factor on every transition probability
    const complex mean_F = pA * FA + pB * FB;
    const complex G = pA * eA + pB * eB;
    // W pairs the conjugate factor of a layer with the phase of the step that leaves it. Each
    // further layer in between multiplies by r * G, so the sum over all distances is r * W *
    // mean_F / (1 - r * G).
    const complex W = pA * std::conj(FA) * eA + pB * std::conj(FB) * eB;
    // The cell keeps the X-rays chosen by reset, so the polarisation factor belongs in the closed
    // form.
    const double expected =
        (pA * std::norm(FA) + pB * std::norm(FB) + 2.0 * r * (W * mean_F / (1.0 - r * G)).real()) *
        polarisation(h, k, l);
    bool ok = false;
    EXPECT_NEAR(fe::PNTINT(h, k, l, ok), expected, 2e-5 * std::abs(expected)) << h << " " << k << " " << l;
    EXPECT_TRUE(ok);
  }
}

// The same structure is described once by half the atoms with CENTRO and once by the full list,
// with a second, uncentred layer mixed in.
TEST(EngineIntensity, CentrosymmetricLayersAgreeWithTheirFullAtomLists) {
  auto model = [](bool centro) {
    em::reset();
    hexagonal_cell(3.1, 4.2);
    std::vector<em::atom> atoms = layer_a;
    if (!centro)
      for (const em::atom& a : layer_a) atoms.push_back({a.label, -a.x, -a.y, -a.z, a.B, a.occ});
    em::add_layer(atoms, centro ? fe::CENTRO : fe::NONE);
    em::add_layer(layer_b, fe::NONE);
    // The probabilities leaving each layer add up to 1: 0.6 + 0.4 here and 0.5 + 0.5 below.
    em::transition(1, 1, 0.6, 0, 0, 1.0);
    em::transition(1, 2, 0.4, 1.0 / 3, 2.0 / 3, 1.0);
    em::transition(2, 1, 0.5, 2.0 / 3, 1.0 / 3, 0.9);
    em::transition(2, 2, 0.5, 0, 0, 0.9);
    EXPECT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
    EXPECT_TRUE(em::prepare());
  };
  std::vector<double> centro, full;
  bool ok = false;
  // model resets the engine, so the intensities of the first description are collected before the
  // second is built.
  model(true);
  for (double l : {0.2, 1.0, 1.6}) centro.push_back(fe::PNTINT(1, 0, l, ok));
  model(false);
  for (double l : {0.2, 1.0, 1.6}) full.push_back(fe::PNTINT(1, 0, l, ok));
  // Both results come from the engine with the same file, so rounding of the coefficients drops
  // out and the tolerance can be tight.
  for (std::size_t i = 0; i < centro.size(); ++i) EXPECT_NEAR(centro[i], full[i], 1e-9 * full[i]);
}

TEST(EngineIntensity, SingularStackingIsReportedAndGivesZero) {
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  fe::cell_a = fe::cell_b = 3.0;
  fe::cell_c = 5.0;
  em::add_layer(layer_b);
  em::add_layer(layer_b);
  // The two layers alternate strictly, with half a cell per step.
  em::transition(1, 2, 1.0, 0, 0, 0.5);
  em::transition(2, 1, 1.0, 0, 0, 0.5);
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O"})));
  ASSERT_TRUE(em::prepare());
  fe::alpha_scale.fill(1.0);  // without the damping the ordered stacking is singular on its Bragg rods
  bool ok = true;
  double I = 1.0;
  // At (0, 0, 0) the phases are 1. The matrix of the recursion, one minus the transitions, is then
  // (1, -1; -1, 1), whose determinant is zero.
  const std::string written = screen_of([&] { I = fe::PNTINT(0, 0, 0.0, ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(I, 0.0);
  EXPECT_NE(written.find(" GET_S: Solving for sequence produces a singular matrix.\n h =   0 k =   0 l =      0.00000\n"
                         "      f( 1) = ("),
            std::string::npos)
      << written;
  EXPECT_NE(written.find(" ERROR returned from INTENS in subroutine PNTINT\n h,k,l =   0,  0,     0.00000\n"),
            std::string::npos);
}

TEST(EngineIntensity, ExplicitSequencesAreDirectSums) {
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  hexagonal_cell(3.1, 4.2);
  fe::recursive = false;
  fe::explicit_seq = true;
  em::add_layer(layer_a);
  em::add_layer(layer_b);
  // R[i - 1][j - 1] is the step from layer i to layer j, the same order of arguments as in
  // transition.
  const double R[2][2][3] = {{{0, 0, 1.0}, {1.0 / 3, 2.0 / 3, 0.9}}, {{2.0 / 3, 1.0 / 3, 1.1}, {0.1, 0, 1.0}}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) em::transition(i, j, 0.5, R[i - 1][j - 1][0], R[i - 1][j - 1][1], R[i - 1][j - 1][2]);
  // The neighbours in this sequence include all four pairs 1-1, 1-2, 2-1 and 2-2, so each vector
  // of R enters the sum.
  const std::vector<int> sequence = {1, 2, 2, 1, 1, 2, 1};
  fe::num_layers = static_cast<float>(sequence.size());
  for (std::size_t p = 0; p < sequence.size(); ++p) fe::layer_sequence(static_cast<int>(p) + 1) = sequence[p];
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
  EXPECT_FALSE(fe::same_layer_seq);
  for (const auto& [h, k, l] : {std::tuple{1, 0, 0.3}, {0, 0, 1.45}, {2, -1, 2.2}}) {
    complex A = 0.0;
    double r[3] = {0, 0, 0};
    for (std::size_t p = 0; p < sequence.size(); ++p) {
      const std::vector<em::atom>& atoms = sequence[p] == 1 ? layer_a : layer_b;
      // Each layer adds its form factor with the phase of its accumulated offset r. No factor
      // 0.999 appears, since a given sequence is summed directly.
      A += direct_ff(atoms, h, k, l) * std::exp(complex(0, two_pi * (h * r[0] + k * r[1] + l * r[2])));
      // Seven layers have six steps between them; the condition also keeps sequence[p + 1] inside
      // the vector.
      if (p + 1 < sequence.size())
        for (int c = 0; c < 3; ++c) r[c] += R[sequence[p] - 1][sequence[p + 1] - 1][c];
    }
    bool ok = false;
    // The intensity is per layer, so |A|^2 is divided by the seven layers.
    const double expected = std::norm(A) / sequence.size();
    EXPECT_NEAR(fe::PNTINT(h, k, l, ok), expected, 2e-5 * expected + 1e-9);
  }

  // One repeated layer: the geometric sum, N |F|^2 on the Bragg condition, the real count in the exponent.
  fe::layer_sequence.fill(0);
  for (int p = 1; p <= 10; ++p) fe::layer_sequence(p) = 1;
  // Ten entries are filled while the count is 10.4, which shows whether the fraction survives in
  // the result.
  fe::num_layers = 10.4f;
  // The coordinates were scaled by the first prepare, and calling it again would scale them a
  // second time.
  ASSERT_TRUE(em::reoptimize());
  EXPECT_TRUE(fe::same_layer_seq);
  bool ok = false;
  const double F2 = std::norm(direct_ff(layer_a, 0, 0, 1.0));
  // On the Bragg condition the amplitude is N times F, and N^2 / N leaves N = 10.4.
  EXPECT_NEAR(fe::PNTINT(0, 0, 1.0, ok), 10.4 * F2, 1e-5 * F2);
  const double phi = two_pi * 0.37;
  // Taken from the float so that it carries the same rounding as num_layers.
  const double N = 10.4f;
  const double expected = std::norm(direct_ff(layer_a, 0, 0, 0.37)) *
                          std::norm((1.0 - std::exp(complex(0, N * phi))) / (1.0 - std::exp(complex(0, phi)))) / N;
  EXPECT_NEAR(fe::PNTINT(0, 0, 0.37, ok), expected, 1e-5 * expected);
}

// ---------------------------------------------------------------- integration along l

TEST(EngineIntegration, IntervalsAndAConstantIntegrand) {
  // One flat layer in an explicit crystal of one layer: |F|^2 along the whole rod.
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  fe::cell_a = fe::cell_b = 3.0;
  fe::cell_c = 5.0;
  fe::recursive = false;
  fe::explicit_seq = true;
  fe::num_layers = 1.0f;
  fe::layer_sequence(1) = 1;
  // With z = 0 and B = 0 nothing in the neutron factor depends on l, so an integral is simply
  // |F|^2 times the length of the interval.
  em::add_layer({{"O", 0.1, 0.2, 0.0, 0.0, 1.0}, {"Si", 0.3, 0.6, 0.0, 0.0, 1.0}});
  em::transition(1, 1, 1.0, 0, 0, 1);
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
  // GLQ16 and AGLQ16 are called directly here, so the phases for (1, 0) are prepared beforehand.
  fe::ATOM_HK_PHASES(1, 0);
  fe::HK_TRANSITION_PHASES(1, 0);
  const double F2 = std::norm(direct_ff({{"O", 0.1, 0.2, 0.0, 0.0, 1.0}, {"Si", 0.3, 0.6, 0.0, 0.0, 1.0}}, 1, 0, 0.0));
  bool ok = false;
  EXPECT_NEAR(fe::GLQ16(1, 0, 0.3, 1.7, ok), 1.4 * F2, 1e-6 * F2);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(fe::AGLQ16(1, 0, 0.3, 1.7, ok), 1.4 * F2, 1e-6 * F2);
  // An interval of zero length is accepted and gives exactly 0; the reversed interval below is
  // refused and reported by both routines.
  EXPECT_EQ(fe::GLQ16(1, 0, 0.5, 0.5, ok), 0.0);
  EXPECT_TRUE(ok);
  const std::string written = screen_of([&] { EXPECT_EQ(fe::AGLQ16(1, 0, 0.6, 0.5, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(written,
            " GLQ16: Illegal integration interval!\n h =    1, k =    0, l0 =      0.60000, l1 =      0.50000\n"
            " GLQ16 returned an error to AGLQ16.\n   at: h =   1 k =   0 l1 =      0.60000 l2 =      0.50000\n");
}

TEST(EngineIntegration, NevilleInterpolation) {
  const double xa[3] = {0.0, 0.5, 2.0};
  // Three points determine a quadratic, so interpolation must return both parts exactly up to
  // rounding, even at x = -0.4 outside the points.
  const complex ya[3] = {{1.0, -1.0}, {1.75, -0.5}, {7.0, 7.0}};  // 1 + x + x^2 and -1 + 2 x^2
  complex y, dy;
  bool ok = true;
  for (double x : {0.25, 1.3, -0.4}) {
    fe::POLINT(xa, ya, 3, x, y, dy, ok);
    EXPECT_NEAR(y.real(), 1 + x + x * x, 1e-13);
    EXPECT_NEAR(y.imag(), -1 + 2 * x * x, 1e-13);
  }
  // At a tabulated x the stored value must come back exactly, and a single point acts as a
  // constant.
  fe::POLINT(xa, ya, 3, 0.5, y, dy, ok);
  EXPECT_EQ(y, ya[1]);
  fe::POLINT(xa, ya, 1, 3.0, y, dy, ok);
  EXPECT_EQ(y, ya[0]);
  // Two equal abscissae make the difference in the denominator zero.
  const double same[2] = {1.0, 1.0};
  const std::string written = screen_of([&] { fe::POLINT(same, ya, 2, 0.3, y, dy, ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(written, " ERROR: Zero denominator in POLINT.\n");
}

TEST(EngineIntegration, IntegralOverAStreakDoesNotDependOnTheFaultProbability) {
  // Two stackings of the same flat layer, A -> B shifted by (1/3, 2/3) and A -> A unshifted,
  // every step one c: over a whole period of l the interference terms vanish and the
  // integral is |F|^2 whatever the probability of the fault.
  const std::vector<em::atom> atoms = {{"Pb", 0, 0, 0, 0, 1}, {"Pb", 0.1, 0.2, 0, 0, 1}, {"Pb", 0.3, 0.1, 0, 0, 1}};
  std::vector<double> integrals;
  for (const auto& [fault, infinite] : {std::pair{0.02, true}, {0.2, true}, {0.5, true}, {0.2, false}}) {
    em::reset();
    fe::radiation_kind = fe::NEUTRON;
    hexagonal_cell(3.0, 3.0);
    fe::infinite = infinite;
    fe::num_layers = 20.0f;
    em::add_layer(atoms);
    em::add_layer(atoms);
    // add_layer created two unique layers; both layer types are now pointed at the first, so the
    // second differs in its transitions alone.
    fe::n_unique_layers = 1;
    fe::layer_unique(2) = 1;
    em::transition(1, 1, fault, 0, 0, 1);
    em::transition(1, 2, 1 - fault, 1.0 / 3, 2.0 / 3, 1);
    em::transition(2, 2, fault, 0, 0, 1);
    em::transition(2, 1, 1 - fault, 2.0 / 3, 1.0 / 3, 1);
    ASSERT_TRUE(em::read_sfc(em::write_sfc({"Pb"})));
    ASSERT_TRUE(em::prepare());
    fe::ATOM_HK_PHASES(1, 0);
    fe::HK_TRANSITION_PHASES(1, 0);
    bool ok = false;
    // Layers m apart contribute a term with exp(2 pi i m l), whose integral from 0 to 1 vanishes
    // unless m is 0. That leaves |F|^2 for the infinite and the finite stack alike.
    integrals.push_back(fe::AGLQ16(1, 0, 0.0, 1.0, ok));
    EXPECT_TRUE(ok);
  }
  // The atoms lie at z = 0 with B = 0, so the factor at l = 0 holds along the whole rod.
  const double F2 = std::norm(direct_ff(atoms, 1, 0, 0.0));
  for (double integral : integrals) EXPECT_NEAR(integral, F2, 2e-3 * F2);
}

}  // namespace
