// The two peak models: their derivatives against central differences, and
// fits by the library's solver of synthetic segments with Poisson noise that
// recover the truth from starting values off it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "latx_optimization_lsq.h"
#include "linefit_fixture.h"
#include "lumq_cw_profile.h"
#include "lumq_linefit_model.h"
#include "lumq_tof_profile.h"
#include "tof_profiles.h"

namespace {

namespace lf = lumq_linefit;
namespace fx = linefit_fixture;
namespace lsq = latx_optimization_lsq;
namespace cw = cw_diffraction_pv;
namespace tof = tof_diffraction;

using Point = void (*)(int, float, float&, lsq::LSQ_State_Vector_Type&);

void cw_point(int i, float x, float& y, lsq::LSQ_State_Vector_Type& vs) { cw::sum_pv_peaks(i, x, y, vs); }
void tof_point(int i, float x, float& y, lsq::LSQ_State_Vector_Type& vs) {
  tof::sum_jorgensen_vondreele_peaks(i, x, y, vs);
}

// The analytic derivative of every parameter in the list equals the central difference at the
// points given, to the relative tolerance of the largest derivative of that parameter.
// Each parameter with the step of its difference: small against the peak widths, large against
// the rounding of single precision.
struct Step {
  int param;
  float h;
};
void check_derivatives(Point point, bool tof_model, const std::vector<float>& xs, const std::vector<Step>& steps,
                       float tolerance) {
  lsq::LSQ_State_Vector_Type vs = lf::state_vector;
  for (const auto [p, h] : steps) {
    std::vector<float> analytic, numeric;
    float largest = 0.0f;
    for (std::size_t q = 0; q < xs.size(); ++q) {
      float y = 0.0f;
      // Point 1 recomputes the per-peak state of the current values.
      if (tof_model)
        tof::sum_jorgensen_vondreele_peaks(1, xs[q], y, vs, true);
      else
        cw::sum_pv_peaks(1, xs[q], y, vs, true);
      analytic.push_back(vs.derivative(p));
      largest = std::max(largest, std::abs(vs.derivative(p)));
      const float v = vs.value(p);
      float up = 0.0f, down = 0.0f;
      // The step as single precision holds it.
      const float high = v + h, low = v - h;
      vs.value(p) = high;
      point(1, xs[q], up, vs);
      vs.value(p) = low;
      point(1, xs[q], down, vs);
      vs.value(p) = v;
      numeric.push_back((up - down) / (high - low));
    }
    ASSERT_GT(largest, 0.0f) << "parameter " << p;
    for (std::size_t q = 0; q < xs.size(); ++q)
      EXPECT_NEAR(analytic[q], numeric[q], tolerance * largest)
          << "parameter " << p << " at x = " << xs[q];
  }
}

TEST(LineModels, ConstantWavelengthDerivativesAreCentralDifferences) {
  fx::cw_truth();
  auto& vs = lf::state_vector;
  // Shifts and a Z term in play so that every chain factor counts.
  vs.value(7) = 0.01f;
  vs.value(14) = 0.01f, vs.value(15) = 0.05f;
  cw::bkg_calc.assign(1, 0.0f);
  const std::vector<float> xs = {33.93f, 33.98f, 34.02f, 34.07f, 34.11f, 39.96f, 40.02f, 40.13f};
  check_derivatives(cw_point, false, xs,
                    {{1, 0.01f}, {4, 1.0e-3f}, {5, 2.0e-4f}, {6, 1.0e-4f}, {7, 2.0e-4f}, {8, 2.0e-3f}, {9, 2.0e-5f},
                     {10, 1.0f}, {11, 1.0f}, {13, 1.0f}, {14, 2.0e-4f}, {15, 2.0e-3f}, {17, 1.0f}},
                    1.0e-3f);
  // The position moves the Caglioti width and the mixing too, which its derivative leaves out:
  // with a width and mixing that do not depend on the angle the two agree.
  const lsq::LSQ_State_Vector_Type kept = vs;
  vs.value(4) = vs.value(5) = vs.value(7) = vs.value(9) = 0.0f;
  check_derivatives(cw_point, false, xs, {{12, 1.0e-3f}, {16, 1.0e-3f}}, 1.0e-3f);
  vs = kept;
  // With the axial-divergence asymmetry the library's profile derivatives by S_L and D_L leave
  // out the move of its quadrature angles: they agree to some per cent.
  vs.value(2) = 0.02f, vs.value(3) = 0.015f;
  cw::use_asym = true;
  cw::use_hps = false;
  check_derivatives(cw_point, false, xs, {{2, 1.0e-4f}, {3, 1.0e-4f}}, 0.15f);
}

// Where the Caglioti sum (U tan + V) tan + W is negative the width is taken from its absolute
// value: its derivatives by U, V and W follow it, on both sides of the sign change (where the sum
// was negative they kept the sign of a positive one and pointed a fit the wrong way).
TEST(LineModels, CagliotiDerivativesFollowTheWidthWhereTheSumIsNegative) {
  const std::vector<float> xs = {33.93f, 33.98f, 34.02f, 34.07f, 34.11f, 39.96f, 40.02f, 40.13f};
  // With U = 0.08 and V = -0.06 the sum less W is about -0.011 at the three peaks: the sum is
  // about -0.039 and +0.039.
  for (const float w : {-0.028f, 0.05f}) {
    SCOPED_TRACE(w);
    fx::cw_truth();
    auto& vs = lf::state_vector;
    vs.value(6) = w;
    vs.value(7) = 0.01f;
    cw::bkg_calc.assign(1, 0.0f);
    check_derivatives(cw_point, false, xs, {{4, 1.0e-3f}, {5, 2.0e-4f}, {6, 1.0e-4f}, {7, 2.0e-4f}}, 1.0e-3f);
  }
}

TEST(LineModels, SingleWavelengthHasNoRatioDerivativeAndNoSecondComponent) {
  fx::cw_truth();
  lf::job_type = 0;
  cw::bkg_calc.assign(1, 0.0f);
  auto& vs = lf::state_vector;
  float y = 0.0f;
  // The Kalpha2 line of the 40-degree peak lies near 40.10 degrees.
  cw::sum_pv_peaks(1, 40.10f, y, vs, true);
  EXPECT_EQ(vs.derivative(1), 0.0f);
  EXPECT_EQ(cw::peak2_int[1], 0.0f);
  float peaks = 0.0f;
  cw::sum_pv_peaks(1, 40.10f, y, vs, false, &peaks);
  lf::job_type = 1;
  float doublet = 0.0f;
  cw::sum_pv_peaks(1, 40.10f, y, vs, false, &doublet);
  EXPECT_GT(doublet, peaks);
}

TEST(LineModels, TimeOfFlightDerivativesAreCentralDifferences) {
  fx::tof_truth();
  auto& vs = lf::state_vector;
  vs.value(6) = 0.3f;  // the Lorentzian part in play
  vs.value(3) = 0.5f;
  vs.value(11) = 30.0f, vs.value(12) = 0.01f, vs.value(13) = 0.005f, vs.value(14) = 0.05f;
  const std::vector<float> xs = {22440.0f, 22480.0f, 22500.0f, 22530.0f, 22600.0f, 24990.0f, 25040.0f};
  check_derivatives(tof_point, true, xs,
                    {{1, 1.0e-4f}, {2, 1.0e-4f}, {3, 0.05f}, {4, 0.2f}, {5, 2.0f}, {6, 0.01f}, {7, 1.0f}, {8, 1.0f},
                     {10, 100.0f}, {11, 2.0f}, {12, 1.0e-4f}, {13, 1.0e-4f}, {14, 0.01f}},
                    1.0e-3f);
  // The position moves the variance through the d-spacing, which its derivative leaves out:
  // without the d-dependent terms of the law the two agree.
  // Its derivative in the Lorentzian part is the library's, checked there: the Gaussian part here.
  vs.value(3) = vs.value(4) = 0.0f;
  vs.value(6) = vs.value(14) = 0.0f;
  check_derivatives(tof_point, true, xs, {{9, 0.05f}}, 1.0e-3f);
}

// Where a peak's variance (the law's plus its shift) is negative the width is that of its absolute
// value: the derivatives by the variance coefficients and by the shift follow it, on both sides of
// the sign change (they kept the sign of a positive variance). The law gives about 526 at the
// first peak and 645 at the second; shifts of -1000 and -1300 make them about -474 and -655.
TEST(LineModels, TimeOfFlightDerivativesFollowTheWidthWhereTheVarianceIsNegative) {
  for (const auto& [shift1, shift2] : std::vector<std::pair<float, float>>{{30.0f, -20.0f}, {-1000.0f, -1300.0f}}) {
    SCOPED_TRACE(shift1);
    fx::tof_truth();
    auto& vs = lf::state_vector;
    vs.value(11) = shift1, vs.value(17) = shift2;
    const std::vector<float> xs = {22440.0f, 22480.0f, 22500.0f, 22530.0f, 22600.0f, 24990.0f, 25040.0f};
    check_derivatives(tof_point, true, xs, {{4, 0.2f}, {5, 2.0f}, {11, 2.0f}, {17, 2.0f}}, 1.0e-3f);
  }
}

TEST(LineModels, TimeOfFlightWithoutEtaIsTheGaussianPartAlone) {
  fx::tof_truth();
  auto& vs = lf::state_vector;
  float y = 0.0f;
  tof::sum_jorgensen_vondreele_peaks(1, 25010.0f, y, vs, true);
  EXPECT_FALSE(tof_profiles::tof_lorentz_on);
  EXPECT_EQ(vs.derivative(6), 0.0f);
  vs.code(6) = 1;  // refining eta switches the Lorentzian part on, even at 0
  tof::sum_jorgensen_vondreele_peaks(1, 25010.0f, y, vs, true);
  EXPECT_TRUE(tof_profiles::tof_lorentz_on);
  EXPECT_NE(vs.derivative(6), 0.0f);
}

TEST(LineModels, ParameterNamesNumberWithoutPadding) {
  lsq::LSQ_State_Vector_Type vs;
  cw::set_nampar(10, 100, vs);
  EXPECT_EQ(vs.nampar(19).substr(0, 13), "background_10");
  EXPECT_EQ(vs.nampar(9 + 10 + 4 * 99 + 1).substr(0, 13), "Bragg_Pos_100");
  EXPECT_EQ(vs.nampar(4).substr(0, 11), "U-Caglioti ");
  tof::set_nampar(10, 12, vs);
  EXPECT_EQ(vs.nampar(16).substr(0, 13), "background_10");
  EXPECT_EQ(vs.nampar(6 + 10 + 6 * 8 + 1).substr(0, 11), "TOF___Pos_9");
  EXPECT_EQ(vs.nampar(6 + 10 + 6 * 8 + 1)[11], ' ');
  EXPECT_EQ(vs.nampar(6 + 10 + 6 * 11 + 6).substr(0, 12), "Shf___Eta_12");
}

TEST(LineModels, DecompositionGivesBackTheWidthAndMixing) {
  // The pseudo-Voigt of the Gaussian and Lorentzian widths has the FWHM and mixing given.
  for (const auto& [h, eta] : std::vector<std::pair<float, float>>{{0.1f, 0.3f}, {0.25f, 0.7f}, {0.08f, 0.05f}}) {
    float hg = 0.0f, hl = 0.0f;
    cw::tch_decomposition(h, eta, hg, hl);
    const double s = std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                     4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5);
    EXPECT_NEAR(std::pow(s, 0.2), h, 1e-5 * 10);
    const double q = hl / h;
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 1e-5);
  }
}

// Fits the free parameters by the library's solver as the runs do; chi2 out.
float fit(const lsq::lm_der_model& model) {
  lsq::LSQ_Conditions_Type& c = lf::fit_conditions;
  c.tol = 1.0e-5f;
  c.ncyc = 300;
  c.nfree = 0;
  for (int p = 1; p <= lf::state_vector.npar; ++p) c.nfree += lf::state_vector.code(p) != 0 ? 1 : 0;
  float chi2 = 0.0f;
  std::string message;
  lsq::lm_der(model, lf::fit_data.n_obs, c, lf::state_vector, chi2, true, message);
  EXPECT_TRUE(c.reached) << message;
  return chi2;
}

void expect_recovered(const lsq::LSQ_State_Vector_Type& truth, const std::vector<int>& params) {
  const auto& vs = lf::state_vector;
  for (int p : params) {
    EXPECT_GT(vs.sigma(p), 0.0f) << vs.nampar(p);
    EXPECT_LE(std::abs(vs.value(p) - truth.value(p)), 3.0f * vs.sigma(p))
        << vs.nampar(p) << " " << vs.value(p) << " (" << vs.sigma(p) << ") truth " << truth.value(p);
  }
}

TEST(LineModels, ConstantWavelengthFitRecoversThreeDoublets) {
  fx::cw_truth();
  const lsq::LSQ_State_Vector_Type truth = lf::state_vector;
  fx::observe(fx::draw(30.0f, 50.0f, 0.01f, false));
  auto& vs = lf::state_vector;
  const std::vector<int> refined = {4, 5, 6, 8, 10, 11, 12, 13, 16, 17, 20, 21};
  for (int p : refined) vs.code(p) = 1;
  for (int p : {12, 16, 20}) vs.value(p) += 0.1f;  // starting positions 0.1 degree off
  for (int p : {13, 17, 21}) vs.value(p) *= 0.8f;
  vs.value(4) = 0.1f, vs.value(5) = -0.05f, vs.value(6) = 0.04f, vs.value(8) = 0.45f;
  const float chi2 = fit(cw::CW_Model_Function);
  EXPECT_NEAR(chi2, 1.0f, 0.15f);
  expect_recovered(truth, refined);
}

TEST(LineModels, TimeOfFlightFitRecoversThreePeaks) {
  fx::tof_truth();
  const lsq::LSQ_State_Vector_Type truth = lf::state_vector;
  fx::observe(fx::draw(20000.0f, 30000.0f, 4.0f, true));
  auto& vs = lf::state_vector;
  const std::vector<int> refined = {1, 2, 4, 5, 7, 8, 9, 10, 15, 16, 21, 22};
  for (int p : refined) vs.code(p) = 1;
  for (int p : {9, 15, 21}) vs.value(p) += 15.0f;  // starting positions a quarter of a width off
  for (int p : {10, 16, 22}) vs.value(p) *= 0.8f;
  vs.value(1) = 0.06f, vs.value(2) = 0.04f, vs.value(4) = 80.0f, vs.value(5) = 40.0f;
  const float chi2 = fit(tof::TOF_Model_Function);
  EXPECT_NEAR(chi2, 1.0f, 0.15f);
  expect_recovered(truth, refined);
}

// A fit whose start makes a peak's variance negative (a shift of -1000 on a law of about 526)
// refines the shift to the mirror of the true variance and recovers the peaks, where the
// derivative by the shift pointed the wrong way.
TEST(LineModels, TimeOfFlightFitFromANegativeVarianceRecoversThePeaks) {
  fx::tof_truth();
  const lsq::LSQ_State_Vector_Type truth = lf::state_vector;
  fx::observe(fx::draw(20000.0f, 30000.0f, 4.0f, true));
  auto& vs = lf::state_vector;
  const std::vector<int> refined = {7, 8, 9, 10, 15, 16, 21, 22};
  for (int p : refined) vs.code(p) = 1;
  vs.code(11) = 1;
  vs.value(11) = -1000.0f;
  const float chi2 = fit(tof::TOF_Model_Function);
  EXPECT_NEAR(chi2, 1.0f, 0.15f);
  expect_recovered(truth, refined);
  const float d = vs.value(9) / lf::d2tof, law = (vs.value(3) * d * d + vs.value(4)) * d * d + vs.value(5);
  EXPECT_NEAR(law + vs.value(11), -law, 3.0f * vs.sigma(11)) << "the variance of peak 1 as refined";
}

}  // namespace
