// The peak models of the line fits: their parameter names, their derivatives
// against central differences, and fits of synthetic patterns with the
// library's Marquardt solver that recover the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "cw_diffraction_pv.h"
#include "latx_powderprofiles_finger.h"
#include "lmo_peakmoss.h"
#include "lumeo_params.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "tof_diffraction.h"
#include "tof_profiles.h"

namespace {

namespace cw = cw_diffraction_pv;
namespace tof = tof_diffraction;
namespace lsq = latx_optimization_lsq;

using model_fn = std::function<void(int, float, float &, std::span<const float>, std::span<float> *)>;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(PeakModels, ParameterNamesTakeTwoDigitsFromTheTenthPeak) {
  cw::Nbac = 3;
  cw::set_nampar(3, 12);
  const std::vector<std::pair<int, const char *>> cw_names = {
      {1, "Ka2/Ka1-ratio"}, {7, "Z-parameter"},  {9, "X-PV"},          {12, "background_3"}, {13, "Bragg_Pos_1"},
      {16, "Shf_EtaPV_1"},  {45, "Bragg_Pos_9"}, {49, "Bragg_Pos_10"}, {60, "Shf_EtaPV_12"}, {61, ""}};
  for (const auto &[k, name] : cw_names) EXPECT_EQ(trimmed(cw::vs.nampar(k)), name) << k;
  EXPECT_EQ(cw::vs.nampar(1).size(), 40u);
  tof::set_nampar(10, 2);
  const std::vector<std::pair<int, const char *>> tof_names = {
      {1, "Global-alpha"},   {6, "Global-eta"},   {15, "background_9"},
      {16, "background_10"}, {17, "Bragg_Pos_1"}, {21, "Shf__Beta_1"},
      {22, "Shf___Eta_1"},   {28, "Shf___Eta_2"}, {29, ""}};
  for (const auto &[k, name] : tof_names) EXPECT_EQ(trimmed(tof::vs_tof.nampar(k)), name) << k;
}

// Every parameter refined but the skipped ones; the model's derivatives against
// central differences of its value by the five-point stencil, each within the
// tolerance times the largest derivative of that parameter over the points.
void check_derivatives(lsq::LSQ_State_Vector_Type &vs, const model_fn &model, const std::vector<float> &x,
                       const std::vector<float> &steps, float tolerance, const std::vector<int> &skipped = {}) {
  const int np = vs.npar;
  for (int k = 1; k <= np; ++k) vs.code(k) = 1;
  for (int k : skipped) vs.code(k) = 0;
  std::vector<float> a;
  for (int k = 1; k <= np; ++k)
    if (vs.code(k) != 0) a.push_back(vs.value(k));
  const auto values = [&](const std::vector<float> &p) {
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) model(static_cast<int>(i) + 1, x[i], y[i], p, nullptr);
    return y;
  };
  std::vector<std::vector<float>> der(x.size(), std::vector<float>(a.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    float y = 0.0f;
    std::span<float> d(der[i]);
    model(static_cast<int>(i) + 1, x[i], y, a, &d);
  }
  std::size_t q = 0;
  for (int k = 1; k <= np; ++k) {
    if (vs.code(k) == 0) continue;
    // The five-point stencil, whose steps can stay well above the rounding of
    // single precision. A power of two, so that the moved values are exact.
    const float h = std::exp2(std::round(std::log2(10.0f * steps[static_cast<std::size_t>(k - 1)])));
    const auto moved = [&](float by) {
      std::vector<float> p = a;
      p[q] += by;
      return values(p);
    };
    const std::vector<float> y1 = moved(h), y_1 = moved(-h), y2 = moved(2.0f * h), y_2 = moved(-2.0f * h);
    double largest = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) largest = std::max(largest, std::abs(double(der[i][q])));
    EXPECT_GT(largest, 0.0) << trimmed(vs.nampar(k));
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double numeric = (8.0 * (double(y1[i]) - y_1[i]) - (double(y2[i]) - y_2[i])) / (12.0 * double(h));
      // The library's profile derivative by the peak position is itself good to
      // about 1e-3.
      const bool position = vs.nampar(k).starts_with("Bragg_Pos_");
      EXPECT_NEAR(der[i][q], numeric, (position ? 2.0e-3f : tolerance) * largest + 1.0e-3)
          << trimmed(vs.nampar(k)) << " at x = " << x[i];
    }
    ++q;
  }
}

// Two doublets on a sloping background from 28 to 34 degrees, copper
// wavelengths.
void cw_state(float S_L, float D_L) {
  cw::Jobt = 1;
  cw::Lambda1 = 1.540598f, cw::Lambda2 = 1.544390f;
  cw::lambda_ratio = cw::Lambda2 / cw::Lambda1;
  cw::Nbac = 3, cw::Npeak = 2;
  cw::bkg_pos(1) = 28.0f, cw::bkg_pos(2) = 31.0f, cw::bkg_pos(3) = 34.0f;
  cw::use_asym = S_L > 0.0f || D_L > 0.0f, cw::use_hps = D_L <= 1.0e-6f;
  const std::vector<float> p = {0.5f,   S_L,   D_L,   0.0f,   0.0f,  0.012f, 0.0f,  0.4f,   0.0f,  120.0f,
                                100.0f, 80.0f, 30.0f, 900.0f, 0.01f, 0.05f,  32.2f, 500.0f, 0.02f, -0.03f};
  cw::vs.npar = static_cast<int>(p.size());
  for (int k = 1; k <= cw::vs.npar; ++k) cw::vs.value(k) = p[static_cast<std::size_t>(k - 1)], cw::vs.code(k) = 0;
  cw::set_nampar(cw::Nbac, cw::Npeak);
}

std::vector<float> grid(float from, float to, float step) {
  std::vector<float> x;
  for (float v = from; v <= to + 1.0e-4f; v += step) x.push_back(v);
  return x;
}

// The central-difference steps of the parameters of cw_state.
const std::vector<float> cw_steps = {1e-3f, 1e-3f, 1e-3f, 1e-4f, 1e-4f, 1e-4f, 0,     1e-3f, 1e-5f, 1e-1f,
                                     1e-1f, 1e-1f, 2e-4f, 1e-1f, 2e-4f, 1e-3f, 2e-4f, 1e-1f, 2e-4f, 1e-3f};

TEST(PeakModels, ConstantWavelengthDerivativesEqualCentralDifferences) {
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
  // Z at 0 gets no derivative and stays fixed (skipped); U, V and X at 0 keep
  // the width and mixing independent of the position, whose derivative the
  // model takes at fixed width.
  const std::vector<float> &steps = cw_steps;
  for (const auto &[S_L, D_L, tolerance] :
       std::vector<std::tuple<float, float, float>>{{0.0f, 0.0f, 1.0e-4f}, {0.03f, 0.01f, 2.0e-4f}}) {
    SCOPED_TRACE(S_L);
    cw_state(S_L, D_L);
    // With the axial divergence the library's derivatives by S_L, D_L and the
    // position come from its quadrature and follow the value only roughly: the
    // chain rule is checked on the others.
    std::vector<int> skipped = {2, 3, 7};
    if (S_L > 0.0f) skipped.insert(skipped.end(), {13, 17});
    check_derivatives(cw::vs, cw::sum_pv_peaks, grid(28.3f, 33.9f, 0.037f), steps, tolerance, skipped);
  }
}

// Where the Caglioti sum (U t + V) t + W is negative the width is that of its
// absolute value (it was NaN, and the peaks dropped out of the model): the
// widths of both components and the derivatives by U, V and W, whose sign
// follows the sum's, on both sides of the sign change, with the doublet and
// with Kalpha1 alone.
TEST(PeakModels, CagliotiWidthOfANegativeSumIsThatOfItsAbsoluteValue) {
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
  // With U = 0.08 and V = -0.06 the sum less W is about -0.0105 at both peaks:
  // the sum is about -0.010 and +0.010.
  constexpr float U = 0.08f, V = -0.06f;
  for (const int job : {1, 2})
    for (const float W : {0.0005f, 0.0205f}) {
      SCOPED_TRACE(testing::Message() << "Jobt " << job << ", W " << W);
      cw_state(0.0f, 0.0f);
      cw::Jobt = job;
      if (job == 2) cw::lambda_ratio = 1.0f, cw::vs.value(1) = 0.0f;
      cw::vs.value(4) = U, cw::vs.value(5) = V, cw::vs.value(6) = W;
      float y = 0.0f;
      cw::sum_pv_peaks(1, 30.0f, y, {}, nullptr);
      ASSERT_TRUE(std::isfinite(y));
      const auto width = [&](double two_theta) {
        const double t = std::tan(two_theta * std::numbers::pi / 360.0);
        return std::sqrt(std::abs((U * t + V) * t + W));
      };
      for (int j = 1; j <= cw::Npeak; ++j) {
        const float shift = cw::vs.value(cw::peak_index(j) + 2);
        EXPECT_NEAR(cw::fwhm_ka1(j), width(cw::vs.value(cw::peak_index(j))) + shift, 2.0e-6) << j;
        if (job == 1) {
          EXPECT_NEAR(cw::fwhm_ka2(j), width(cw::pos_ka2(j)) + shift, 2.0e-6) << j;
        }
      }
      // The positions, whose derivative the model takes at fixed width, and
      // the ratio of a single wavelength are skipped, as S_L, D_L and Z at 0.
      std::vector<int> skipped = {2, 3, 7, 13, 17};
      if (job == 2) skipped.push_back(1);
      check_derivatives(cw::vs, cw::sum_pv_peaks, grid(28.3f, 33.9f, 0.037f), cw_steps, 1.0e-3f, skipped);
    }
}

// A Gaussian noise of the counting statistics with a fixed seed.
std::vector<float> noisy(const std::vector<float> &y, unsigned seed) {
  std::mt19937 engine(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<float> out(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) out[i] = static_cast<float>(y[i] + std::sqrt(y[i]) * normal(engine));
  return out;
}

struct fit_result {
  std::vector<float> truth;
  std::vector<int> refined;
};

// Fits the synthetic observations from the truth moved by the offsets; every
// refined parameter must come back within three standard deviations.
void fit_and_check(lsq::LSQ_State_Vector_Type &vs, const model_fn &model, const std::vector<float> &x,
                   const fit_result &case_, const std::vector<std::pair<int, float>> &offsets, int cycles) {
  for (int k = 1; k <= vs.npar; ++k) vs.value(k) = case_.truth[static_cast<std::size_t>(k - 1)], vs.code(k) = 0;
  std::vector<float> ytrue(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) model(static_cast<int>(i) + 1, x[i], ytrue[i], {}, nullptr);
  const std::vector<float> yobs = noisy(ytrue, 20261228u);
  std::vector<float> w(x.size()), yc(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) w[i] = 1.0f / std::max(yobs[i], 1.0f);
  for (int k : case_.refined) vs.code(k) = 1;
  for (const auto &[k, offset] : offsets) vs.value(k) += offset;
  lsq::LSQ_Conditions_Type cond;
  cond.ncyc = cycles;
  cond.percent = 50.0f;
  suite_testing::in_scratch_dir here;
  ASSERT_EQ(runtime_units::open(7, "fit.out", {.status = "replace"}), 0);
  float chi2 = 0.0f;
  latx::barray1<std::string> lines(cycles + 2);
  lsq::marquardt_fit_v1(model, x, yobs, w, yc, static_cast<int>(x.size()), cond, vs, 7, chi2, &lines);
  runtime_units::close(7);
  EXPECT_TRUE(cond.reached) << lines(1);
  EXPECT_LT(chi2, 1.5f);
  for (int k : case_.refined) {
    const float truth = case_.truth[static_cast<std::size_t>(k - 1)];
    EXPECT_GT(vs.sigma(k), 0.0f) << trimmed(vs.nampar(k));
    EXPECT_NEAR(vs.value(k), truth, 3.0f * vs.sigma(k)) << trimmed(vs.nampar(k));
  }
}

TEST(PeakModels, ConstantWavelengthFitRecoversASyntheticDoublet) {
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
  cw_state(0.0f, 0.0f);
  // Ratio 0.5, U = 0.01, V = -0.008, W = 0.012, Eta0 0.4; two peaks, shifts 0.
  const std::vector<float> truth = {0.5f,   0.0f,  0.0f,  0.01f,  -0.008f, 0.012f, 0.0f,  0.4f,   0.0f, 120.0f,
                                    100.0f, 80.0f, 30.0f, 900.0f, 0.0f,    0.0f,   32.2f, 500.0f, 0.0f, 0.0f};
  const fit_result case_{truth, {4, 5, 6, 8, 10, 11, 12, 13, 14, 17, 18}};
  fit_and_check(cw::vs, cw::sum_pv_peaks, grid(28.0f, 34.0f, 0.01f), case_,
                {{13, 0.05f}, {17, -0.05f}, {6, 0.004f}, {14, 150.0f}, {8, -0.1f}}, 30);
}

// Two peaks of a TOF pattern near d = 1.5 and 1.6 A (d to TOF 5000).
void tof_state() {
  tof::d_to_tof = 5000.0f;
  tof::Nbac = 2, tof::Npeak = 2;
  tof::bkg_pos(1) = 7200.0f, tof::bkg_pos(2) = 8300.0f;
  tof::set_nampar(2, 2);
}

const std::vector<float> tof_truth = {0.08f, 0.03f, 2.0f, 40.0f, 60.0f,   0.3f,   50.0f, 40.0f, 7500.0f, 2.0e4f,
                                      0.0f,  0.0f,  0.0f, 0.0f,  8000.0f, 1.2e4f, 0.0f,  0.0f,  0.0f,    0.0f};

TEST(PeakModels, TimeOfFlightDerivativesEqualCentralDifferences) {
  tof_state();
  tof::vs_tof.npar = static_cast<int>(tof_truth.size());
  std::vector<float> values = tof_truth;
  // Shifts away from 0 so that each moves the peak it belongs to.
  values[10] = 5.0f, values[11] = 0.01f, values[12] = -0.005f, values[13] = 0.05f;
  values[16] = -3.0f, values[17] = -0.01f, values[18] = 0.004f, values[19] = -0.05f;
  for (int k = 1; k <= tof::vs_tof.npar; ++k) tof::vs_tof.value(k) = values[static_cast<std::size_t>(k - 1)];
  const std::vector<float> steps = {1e-4f, 1e-4f, 1e-2f, 1e-1f, 1e-1f, 1e-3f, 1e-1f, 1e-1f, 1e-2f, 10.0f,
                                    1e-1f, 1e-4f, 1e-4f, 1e-3f, 1e-2f, 10.0f, 1e-1f, 1e-4f, 1e-4f, 1e-3f};
  // The variances of the law are about 160 and 176 at the two peaks; shifts of -330 and -360 make
  // them about -170 and -185, whose width is that of their absolute value and whose derivatives
  // change sign with them (they kept the sign of a positive variance).
  for (const auto &[shift1, shift2] : std::vector<std::pair<float, float>>{{5.0f, -3.0f}, {-330.0f, -360.0f}}) {
    SCOPED_TRACE(shift1);
    values[10] = shift1, values[16] = shift2;
    for (int k = 1; k <= tof::vs_tof.npar; ++k) tof::vs_tof.value(k) = values[static_cast<std::size_t>(k - 1)];
    check_derivatives(tof::vs_tof, tof::sum_jorgensen_vondreele_peaks, grid(7250.0f, 8250.0f, 4.7f), steps, 1.0e-4f);
  }
}

TEST(PeakModels, TimeOfFlightFitRecoversSyntheticPeaks) {
  tof_state();
  tof::vs_tof.npar = static_cast<int>(tof_truth.size());
  const fit_result case_{tof_truth, {2, 5, 6, 7, 8, 9, 10, 15, 16}};
  fit_and_check(tof::vs_tof, tof::sum_jorgensen_vondreele_peaks, grid(7200.0f, 8300.0f, 2.0f), case_,
                {{9, 4.0f}, {15, -4.0f}, {5, 20.0f}, {10, 3000.0f}}, 40);
}

TEST(PeakModels, GaussianTimeOfFlightModelHasUnitAreaPeaks) {
  // The five-parameter model: the area over the peak is its intensity, and the
  // Lorentzian switch of the library is left as it is.
  tof_state();
  const std::vector<float> p = {0.08f,  0.03f, 2.0f, 40.0f, 60.0f,   0.7f,   10.0f, 10.0f, 7500.0f,
                                2.0e4f, 0.0f,  0.0f, 0.0f,  8000.0f, 1.0e4f, 0.0f,  0.0f,  0.0f};
  tof::vs_tof.npar = static_cast<int>(p.size());
  for (int k = 1; k <= tof::vs_tof.npar; ++k)
    tof::vs_tof.value(k) = p[static_cast<std::size_t>(k - 1)], tof::vs_tof.code(k) = 0;
  tof_profiles::tof_lorentz_on = true;
  double area = 0.0;
  for (int i = 1; i <= 1100; ++i) {
    float y = 0.0f;
    tof::sum_jorgensen_peaks(i, 7200.0f + float(i - 1), y, {}, nullptr);
    area += y - 10.0;
  }
  EXPECT_NEAR(area, 3.0e4, 3.0e4 * 2e-3);
  EXPECT_TRUE(tof_profiles::tof_lorentz_on);
}

TEST(PeakModels, ThompsonCoxHastingsWidthsInvertTheForwardRelations) {
  // FWHM and mixing from chosen Gaussian and Lorentzian widths by the forward relations, then
  // split back into the two widths; a failure is reported on the standard error, not in a box.
  lumeo_params::command_file_run = true;
  for (const auto &[hg, hl] :
       std::vector<std::pair<double, double>>{{0.08, 0.02}, {0.05, 0.05}, {0.02, 0.1}, {0.1, 0.0}}) {
    const double h =
        std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                     4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                 0.2);
    const double q = hl / h, eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    float g = 0.0f, l = 0.0f;
    ASSERT_TRUE(lmo_peakmoss::tch_widths(static_cast<float>(h), static_cast<float>(eta), g, l)) << hg << " " << hl;
    EXPECT_NEAR(g, hg, 2e-6) << hg << " " << hl;
    EXPECT_NEAR(l, hl, 2e-6) << hg << " " << hl;
  }
  lumeo_params::command_file_run = false;
}

TEST(PeakModels, TheVoigtBreadthOfAPureComponentIsItsOwn) {
  EXPECT_FLOAT_EQ(lmo_peakmoss::calcul_beta(0.05f, 0.0f), 0.05f);
  EXPECT_FLOAT_EQ(lmo_peakmoss::calcul_beta(0.0f, 0.03f), 0.03f) << "no division by a zero Gaussian breadth";
  // Between the two, above the larger part and below their sum.
  const float beta = lmo_peakmoss::calcul_beta(0.05f, 0.03f);
  EXPECT_GT(beta, 0.05f);
  EXPECT_LT(beta, 0.08f);
}

}  // namespace
