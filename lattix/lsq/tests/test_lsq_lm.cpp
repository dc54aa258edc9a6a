// Levenberg-Marquardt drivers: fits of synthetic data against the truth that
// made them, the covariance against (J^T J)^-1 computed directly, the two
// kernels against each other, and refused input.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "latx_module_error.h"
#include "lsq_test_support.h"

using namespace lsq_test;
using namespace latx_optimization_lsq;

namespace {

// The order is that of the free values, so truth[k] pairs with element k of free_fit and
// free_sigma. The fixed parameter of gaussian_start has no entry here.
constexpr double truth[4] = {10.0, 0.3, 1.2, 1.0};  // amplitude, centre, width, background
constexpr double noise = 0.2;

// The Gaussian data of every fit here: 101 points with seeded noise.
const gaussian_data& data() {
  // Built on the first call and kept until the program ends, so models may hold references to it.
  // The fixed seed gives the same points in each run, which is why tight numeric bounds can be
  // used on noisy data.
  static const gaussian_data d = make_gaussian_data(truth, 101, noise, 20240611);
  return d;
}

// Weighted residuals (y - f) / noise of the points d and their Jacobian.
lm_der_model gaussian_model(const gaussian_data& d) {
  // The lambda keeps a reference to d, so the data must outlive the fit that uses the model. iflag
  // 1 fills fvec and iflag 2 fills fjac; with another value, such as 0 for a report, both are left
  // as they are.
  return [&d](int m, int, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac, int& iflag) {
    // The free values arrive as float and are widened, so that the Gaussian and its gradient are
    // worked out in double and rounded once, when the result is stored.
    const double p[4] = {x[0], x[1], x[2], x[3]};
    for (int i = 1; i <= m; ++i) {
      const double xi = d.x[i - 1];
      if (iflag == 1) fvec[i - 1] = static_cast<float>((d.y[i - 1] - gaussian(xi, p)) / d.noise);
      if (iflag == 2) {
        double g[4];
        gaussian_gradient(xi, p, g);
        // The minus sign comes from differentiating y - f rather than f. With noise 0.2, a model
        // gradient of 1 is stored as -5. fjac counts from 1 while g counts from 0.
        for (int j = 1; j <= 4; ++j) fjac(i, j) = static_cast<float>(-g[j - 1] / d.noise);
      }
    }
  };
}

void gaussian_der_model(int m, int n, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac,
                        int& iflag) {
  // Binds the model to the shared data set, for drivers that take a plain function. Building the
  // lambda on each call is harmless because data() returns a reference to a static object.
  gaussian_model(data())(m, n, x, fvec, fjac, iflag);
}

void gaussian_dif_model(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag) {
  // A report call must leave the residuals untouched, so it ends here. A nonzero iflag, whatever
  // its value, is answered with residuals.
  if (iflag == 0) return;
  // One element is enough: the call below runs with flag 1, which does not touch the Jacobian. The
  // local flag also keeps the driver's own iflag unchanged.
  latx::barray2<float> unused(1, 1);
  int flag = 1;
  gaussian_der_model(m, n, x, fvec, unused, flag);
}

// The state vector of the Gaussian fits: a fixed parameter among the free ones.
LSQ_State_Vector_Type gaussian_start() {
  // The fixed entry sits at position 3 on purpose: free parameters 3 and 4 are then state
  // positions 4 and 5, so a driver that mixes up the two numberings fails. All free entries share
  // code 1, which here just marks them as free.
  return state_vector({{"Amplitude", 8.0f, 1}, {"Centre", 0.0f, 1}, {"Fixed", 42.0f, 0}, {"Width", 1.0f, 1},
                       {"Background", 0.5f, 1}});
}

LSQ_Conditions_Type gaussian_conditions() {
  LSQ_Conditions_Type cond;
  // Must equal the number of free entries in gaussian_start; a mismatch between nfree and the
  // codes is refused by the driver, as RefusedInputLeavesTheParameters checks.
  cond.nfree = 4;
  cond.ncyc = 1000;
  cond.tol = 1.0e-5f;
  return cond;
}

// The fitted free values in free order.
std::vector<double> free_fit(const LSQ_State_Vector_Type& vs) {
  // Position 3 is skipped because it is the fixed parameter, which leaves the order of truth.
  return {vs.value(1), vs.value(2), vs.value(4), vs.value(5)};
}
std::vector<double> free_sigma(const LSQ_State_Vector_Type& vs) {
  return {vs.sigma(1), vs.sigma(2), vs.sigma(4), vs.sigma(5)};
}

// A straight line y = a + b t through five points, exact for a = 1, b = 2.
void line_model(int m, int, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac,
                int& iflag) {
  for (int i = 1; i <= m; ++i) {
    const float t = static_cast<float>(i);
    // With small whole numbers for t, the residual at a = 1, b = 2 is exactly zero in float, which
    // the exact-fit test relies on. At a = 0.5, b = 1.5 and t = 1 it is 3 - 2 = 1.
    if (iflag == 1) fvec[i - 1] = (1.0f + 2.0f * t) - (x[0] + x[1] * t);
    if (iflag == 2) {
      fjac(i, 1) = -1.0f;
      fjac(i, 2) = -t;
    }
  }
}

void line_dif_model(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag) {
  latx::barray2<float> unused(1, 1);
  int flag = 1;
  if (iflag != 0) line_model(m, n, x, fvec, unused, flag);
}

}  // namespace

TEST(LevenbergMarquardt, GaussianFitRecoversParametersAndCovariance) {
  // lsq_error, free_names, curvature and correl are shared by all fits and not returned through
  // arguments, so they are reset before the driver runs and read before another fit replaces them.
  reset_module();
  LSQ_State_Vector_Type vs = gaussian_start();
  LSQ_Conditions_Type cond = gaussian_conditions();
  float chi2 = 0.0f;
  std::string message;
  latx::barray1<float> residuals;
  lm_der(gaussian_der_model, 101, cond, vs, chi2, true, message, &residuals);

  // The remaining checks compare values at the minimum and mean nothing without convergence, so
  // the test stops here if the fit did not get there.
  ASSERT_TRUE(cond.reached) << message;
  EXPECT_EQ(message.size(), static_cast<std::size_t>(lm_message_width));
  EXPECT_EQ(message.compare(0, 13, "Initial Chi2:"), 0) << message;
  EXPECT_FALSE(lsq_error);
  const std::vector<double> p = free_fit(vs), s = free_sigma(vs);
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(s[k], 0.0);
    // The bound is in units of the fitted deviation, not absolute. Since the data are seeded, the
    // outcome does not vary by chance from run to run.
    EXPECT_LT(std::abs(p[k] - truth[k]), 2.5 * s[k]) << "parameter " << k + 1;
  }
  EXPECT_FLOAT_EQ(vs.value(3), 42.0f);
  EXPECT_FLOAT_EQ(vs.sigma(3), 0.0f);
  // Names are filed in free order: Background is state position 5 but free parameter 4.
  EXPECT_EQ(free_names(4), name40("Background"));
  // The noise is the one the residuals are weighted by: the reduced chi2 is near 1.
  EXPECT_NEAR(chi2, 1.0, 0.3);
  ASSERT_EQ(residuals.extent(1), 101);
  const double fitted[4] = {p[0], p[1], p[2], p[3]};
  // residuals counts from 1 and the data vectors from 0, so element 50 belongs to point 49 of the
  // vectors. The expected value repeats y - f over noise, which fixes both the sign and the
  // weighting of what the driver returns.
  EXPECT_NEAR(residuals(50), (data().y[49] - gaussian(data().x[49], fitted)) / noise, 1e-3);

  // curvature is J^T J at the fit; correl scaled back is its inverse, the covariance.
  const std::vector<double> jtj = gaussian_normal_matrix(data().x, fitted, noise);
  // The reference covariance is inverted in double from the gradient at the fitted values,
  // independently of the driver's own factorisation.
  const std::vector<double> cov = dense_inverse(jtj, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      // The matrices are stored row by row, so (i - 1) * 5 is the diagonal element: for i = 3 it
      // is 10, row 2 and column 2 counted from 0. Scaling by the two diagonals keeps the tolerance
      // meaningful where an off-diagonal element is close to zero.
      const double scale = std::sqrt(jtj[(i - 1) * 5] * jtj[(j - 1) * 5]);
      EXPECT_NEAR(curvature(i, j), jtj[(i - 1) * 4 + j - 1], 1e-3 * scale) << i << "," << j;
      // correl holds the inverse of the normalised matrix, so the two diagonal roots are divided
      // out to reach the covariance. With curvature diagonals 4 and 9, a correl element of 1.2
      // becomes 1.2 / 6 = 0.2.
      const double module_cov = correl(i, j) / std::sqrt(curvature(i, i) * curvature(j, j));
      const double cov_scale = std::sqrt(cov[(i - 1) * 5] * cov[(j - 1) * 5]);
      EXPECT_NEAR(module_cov, cov[(i - 1) * 4 + j - 1], 1e-2 * cov_scale) << i << "," << j;
    }
  // The deviation is the plain root of the covariance diagonal, with no factor from chi2, because
  // the residuals already carry their weights.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(s[k], std::sqrt(cov[k * 5]), 1e-2 * s[k]);

  // The same fit on a plain vector of free values gives the same result.
  std::vector<float> v{8.0f, 0.0f, 1.0f, 0.5f}, sv(6, -1.0f);
  LSQ_Conditions_Type cond_v = gaussian_conditions();
  float chi2_v = 0.0f;
  std::string message_v;
  lm_derv(gaussian_der_model, 101, cond_v, v, sv, chi2_v, false, message_v);
  EXPECT_TRUE(cond_v.reached);
  // Exact equality is meant here and in the loop below: both drivers have to carry out the same
  // arithmetic on the same free values, and a difference of one rounding would fail.
  EXPECT_EQ(chi2_v, chi2);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k], p[k]);
    EXPECT_EQ(sv[k], s[k]);
  }
  // This element lies beyond the free values; the driver has to clear it, not leave the -1 it
  // started with.
  EXPECT_EQ(sv[4], 0.0f);
}

TEST(LevenbergMarquardt, DeviationsMatchTheScatterOfRepeatedFits) {
  // Forty data sets of the same Gaussian with their own noise: the fitted
  // values scatter about the truth as their standard deviations say.
  constexpr int sets = 40;
  std::vector<int> within_two(4, 0);
  std::vector<double> pull_squares(4, 0.0);
  for (int set = 1; set <= sets; ++set) {
    // The model refers to this object, so it is declared inside the loop body and stays alive
    // until the fit of this round has returned. The seeds run from 1001 to 1040, which makes the
    // forty noise samples repeatable.
    const gaussian_data d = make_gaussian_data(truth, 101, noise, 1000 + set);
    LSQ_State_Vector_Type vs = gaussian_start();
    LSQ_Conditions_Type cond = gaussian_conditions();
    float chi2 = 0.0f;
    std::string message;
    lm_der(gaussian_model(d), 101, cond, vs, chi2, true, message);
    ASSERT_TRUE(cond.reached) << message;
    const std::vector<double> p = free_fit(vs), s = free_sigma(vs);
    for (int k = 0; k < 4; ++k) {
      // The pull is the error in units of its claimed deviation. A value off by 0.1 with a
      // deviation of 0.05 has a pull of 2 and adds 4 to the sum of squares.
      const double pull = (p[k] - truth[k]) / s[k];
      if (std::abs(pull) < 2.0) ++within_two[k];
      pull_squares[k] += pull * pull;
    }
  }
  for (int k = 0; k < 4; ++k) {
    // For normal errors about 95% of the pulls lie within 2, that is 38 of 40. Asking for 34
    // leaves room for the chance scatter of so small a sample.
    EXPECT_GE(within_two[k], 34) << "parameter " << k + 1;
    const double rms = std::sqrt(pull_squares[k] / sets);
    // The root mean square should be near 1. With forty pulls it scatters by about 1 / sqrt(80) =
    // 0.11, so the limits lie a little over two such spreads away. Below 0.75 the deviations would
    // be too large, above 1.25 too small.
    EXPECT_GT(rms, 0.75) << "parameter " << k + 1;
    EXPECT_LT(rms, 1.25) << "parameter " << k + 1;
  }
}

TEST(LevenbergMarquardt, DifferenceJacobianFindsTheSameMinimum) {
  reset_module();
  LSQ_State_Vector_Type analytic = gaussian_start(), differences = gaussian_start();
  LSQ_Conditions_Type cond_der = gaussian_conditions(), cond_dif = gaussian_conditions();
  float chi2_der = 0.0f, chi2_dif = 0.0f;
  std::string message_der, message_dif;
  lm_der(gaussian_der_model, 101, cond_der, analytic, chi2_der, true, message_der);
  listing diag("diag.txt");
  // Runs after lm_der, so the shared state checked below is that of the difference fit. The unit
  // passed last receives the diagnostics.
  lm_dif(gaussian_dif_model, 101, cond_dif, differences, chi2_dif, message_dif, nullptr, diag.unit());

  ASSERT_TRUE(cond_dif.reached) << message_dif;
  EXPECT_FALSE(lsq_error);
  EXPECT_NEAR(chi2_dif, chi2_der, 1e-4 * chi2_der);
  const std::vector<double> pa = free_fit(analytic), pd = free_fit(differences);
  const std::vector<double> sa = free_sigma(analytic), sd = free_sigma(differences);
  for (int k = 0; k < 4; ++k) {
    // The two minima may differ by the error of the difference Jacobian; 2% of a deviation is far
    // below what the data can resolve.
    EXPECT_NEAR(pd[k], pa[k], 0.02 * sa[k]) << "parameter " << k + 1;
    EXPECT_NEAR(sd[k], sa[k], 0.02 * sa[k]) << "parameter " << k + 1;
  }

  // The diagnostics: the factorisation, the curvature diagonal, the extremes
  // of correl, the inverted diagonal and the variances, which are sigma^2.
  const std::vector<std::string> lines = diag.lines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "  Output pseudo-Jacobian for     4 free parameters");
  EXPECT_EQ(lines[2].size(), 40u);
  EXPECT_EQ(lines[7], "  Diagonal of the calculated Curvature matrix for     4 free parameters");
  EXPECT_EQ(lines[10].compare(0, 39, "  Maxvalue of Correl before inversion: "), 0);
  EXPECT_EQ(lines[11].compare(0, 39, "  Minvalue of Correl before inversion: "), 0);
  EXPECT_EQ(lines[13], "  Diagonal of the Inverse Correlation matrix for     4 free parameters");
  EXPECT_EQ(lines[17], "  Variances for     4 free parameters");
  // Four fields of ten characters make 40. The loop below cuts field k out at 10 * k, so this
  // length has to be right before substr is called.
  ASSERT_EQ(lines[19].size(), 40u);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(std::stod(lines[19].substr(10 * k, 10)), sd[k] * sd[k], 6e-3 * sd[k] * sd[k]) << k + 1;
}

TEST(LevenbergMarquardt, RefusedInputLeavesTheParameters) {
  // Each case spoils one input of a two-parameter line fit and gives the full message expected for
  // it. The same text is then looked for in the returned message and in the shared error message.
  struct refused_case {
    const char* what;
    int nfree;
    int m;
    float tol;
    int ncyc;
    int extra_code;     // a code given to the fixed parameter
    int nan_at;         // observation whose residual is NaN, 0 for none
    std::string message;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first case keeps two free codes in the state vector, yet the message is the one about n, m
  // and tol: these are checked before the codes are counted. A NaN tolerance needs its own case
  // because tol < 0 is false for it. In the codes case the fixed parameter also gets code 1, which
  // makes three free codes against nfree = 2.
  const std::vector<refused_case> cases{
      {"no free parameter", 0, 5, 1e-5f, 100, 0, 0,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, number of "
       "observations:     5, tolerance:  0.0000100"},
      {"fewer points than parameters", 2, 1, 0.0f, 100, 0, 0,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     2, number of "
       "observations:     1, tolerance:  0.0000000"},
      {"negative tolerance", 2, 5, -1.0f, 100, 0, 0,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     2, number of "
       "observations:     5, tolerance: -1.0000000"},
      {"tolerance not a number", 2, 5, nan, 100, 0, 0,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     2, number of "
       "observations:     5, tolerance:        NaN"},
      {"codes against nfree", 2, 5, 1e-5f, 100, 1, 0,
       "Improper input parameters in LM-optimization: the refinement codes do not define    2 free parameters"},
      {"no model call allowed", 2, 5, 1e-5f, 0, 0, 0,
       "Improper input parameters in LM-optimization: largest number of model calls (ncyc):     0"},
      {"NaN in the data", 2, 5, 1e-5f, 100, 0, 3,
       "Improper input in LM-optimization: the residual of observation     3 at the starting point is not a finite "
       "number"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_module();
    LSQ_State_Vector_Type vs = state_vector({{"a", 0.5f, 1}, {"fixed", 3.0f, c.extra_code}, {"b", 1.5f, 1}});
    LSQ_Conditions_Type cond;
    cond.nfree = c.nfree;
    cond.tol = c.tol;
    cond.ncyc = c.ncyc;
    // Set to true beforehand, so that the false expected below proves that the driver cleared it
    // on refusal.
    cond.reached = true;
    auto model = [&c](int m, int n, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac,
                      int& iflag) {
      line_model(m, n, x, fvec, fjac, iflag);
      // The NaN is put in after line_model has filled fvec, or it would be overwritten. nan_at
      // counts from 1 like the message: 3 spoils fvec[2].
      if (c.nan_at > 0 && iflag == 1) fvec[c.nan_at - 1] = std::numeric_limits<float>::quiet_NaN();
    };
    float chi2 = 0.0f;
    std::string message;
    lm_der(model, c.m, cond, vs, chi2, true, message);
    // The returned message is padded to a fixed width, so the blanks are removed before comparing.
    EXPECT_EQ(trimmed(message), c.message);
    EXPECT_TRUE(lsq_error);
    EXPECT_EQ(lsq_error_message, latx::module_message(c.message));
    // A refused fit returns this large value as chi2 in place of the zero set above, so it cannot
    // be taken for a perfect fit.
    EXPECT_EQ(chi2, 1.0e35f);
    EXPECT_FALSE(cond.reached);
    EXPECT_FLOAT_EQ(vs.value(1), 0.5f);
    EXPECT_FLOAT_EQ(vs.value(3), 1.5f);
  }
  // The difference driver checks the data in the same way.
  reset_module();
  LSQ_State_Vector_Type vs = state_vector({{"a", 0.5f, 1}, {"b", 1.5f, 1}});
  LSQ_Conditions_Type cond;
  cond.nfree = 2;
  float chi2 = 0.0f;
  std::string message;
  // All residuals are infinite, and the message is expected to name observation 1, the first one
  // found. This also shows that infinity is refused like NaN.
  lm_dif([](int m, int, std::span<const float>, std::span<float> fvec,
            int&) { std::fill(fvec.begin(), fvec.begin() + m, std::numeric_limits<float>::infinity()); },
         5, cond, vs, chi2, message);
  EXPECT_TRUE(lsq_error);
  EXPECT_EQ(trimmed(message), "Improper input in LM-optimization: the residual of observation     1 at the "
                              "starting point is not a finite number");
}

TEST(LevenbergMarquardt, ExactFitEndsOrthogonalWithZeroTolerance) {
  const std::string orthogonal =
      "Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to machine precision";
  for (const bool differences : {false, true}) {
    SCOPED_TRACE(differences ? "lm_dif" : "lm_der");
    reset_module();
    // The start is already the exact solution, so the residual vector is zero at the first
    // evaluation and the drivers have to recognise this without dividing by its norm.
    LSQ_State_Vector_Type vs = state_vector({{"a", 1.0f, 1}, {"b", 2.0f, 1}});
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.ncyc = 50;
    // Starts at -1 so that the zero expected below must have been written by the driver.
    float chi2 = -1.0f;
    std::string message;
    if (differences)
      lm_dif(line_dif_model, 5, cond, vs, chi2, message);
    else
      lm_der(line_model, 5, cond, vs, chi2, true, message);
    EXPECT_TRUE(cond.reached);
    EXPECT_EQ(chi2, 0.0f);
    // The lead of this text is one blank shorter in lm_dif.
    EXPECT_EQ(trimmed(message), "Initial Chi2:  0.0000    " + std::string(differences ? 4 : 5, ' ') + orthogonal);
    EXPECT_FLOAT_EQ(vs.value(1), 1.0f);
    EXPECT_FLOAT_EQ(vs.value(2), 2.0f);
  }
}

TEST(LevenbergMarquardt, CallLimitRaisedWhenTooSmall) {
  struct limit_case {
    bool differences;
    int ncyc;
    int expected;
  };
  // With four free parameters a limit of 20 is kept, while smaller ones are raised: 19 to 500 in
  // lm_derv and 10 to 1000 in lm_dif.
  for (const limit_case c : {limit_case{false, 19, 500}, limit_case{false, 20, 20}, limit_case{true, 10, 1000},
                             limit_case{true, 20, 20}}) {
    SCOPED_TRACE(c.ncyc);
    auto model = [](int m, int, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac,
                    int& iflag) {
      for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= 4; ++j) {
          // The Jacobian is the first four columns of a unit matrix with six rows, so residual i
          // is x_i - i for the first four rows and zero for the last two.
          const float t = static_cast<float>(i == j);
          // The residual is summed over j, so it has to be cleared at j = 1, before the first term
          // is added; otherwise values of an earlier call would remain in it.
          if (iflag == 1 && j == 1) fvec[i - 1] = 0.0f;
          if (iflag == 1) fvec[i - 1] += t * (x[j - 1] - j);
          if (iflag == 2) fjac(i, j) = t;
        }
    };
    LSQ_Conditions_Type cond;
    cond.nfree = 4;
    cond.ncyc = c.ncyc;
    // These values make all residuals zero, so the fit ends at once and the test depends on the
    // limit alone, not on the path of the fit.
    std::vector<float> v{1, 2, 3, 4}, sv(4);
    float chi2 = 0.0f;
    std::string message;
    if (c.differences) {
      LSQ_State_Vector_Type vs = state_vector({{"a", 1, 1}, {"b", 2, 1}, {"c", 3, 1}, {"d", 4, 1}});
      lm_dif(
          [&model](int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag) {
            latx::barray2<float> unused(m, n);
            int flag = 1;
            if (iflag != 0) model(m, n, x, fvec, unused, flag);
          },
          6, cond, vs, chi2, message);
    } else {
      lm_derv(model, 6, cond, v, sv, chi2, true, message);
    }
    // The raised limit is written back into the caller's conditions, which is where it is read
    // here.
    EXPECT_EQ(cond.ncyc, c.expected);
    EXPECT_TRUE(cond.reached) << message;
  }
}

TEST(LevenbergMarquardt, DependentParametersMakeTheMatrixSingular) {
  // y = (p1 + ... + p12) t: twelve identical Jacobian columns.
  constexpr int n = 12;
  // Only the sum of the parameters matters. At the start it is 12 * 0.5 = 6, so residual i is 4 i;
  // any set of values adding up to 10 fits exactly, and single values are undetermined.
  auto residuals = [](int m, std::span<const float> x, std::span<float> fvec) {
    float sum = 0.0f;
    for (int j = 0; j < n; ++j) sum += x[j];
    for (int i = 1; i <= m; ++i) fvec[i - 1] = 10.0f * i - sum * i;
  };
  LSQ_State_Vector_Type start;
  for (int i = 1; i <= n; ++i) {
    start.value(i) = 0.5f;
    start.code(i) = 1;
    start.nampar(i) = name40("p" + std::to_string(i));
  }
  // This vector is filled by hand, not by state_vector, so the number of parameters has to be set
  // here as well.
  start.npar = n;
  LSQ_Conditions_Type cond;
  cond.nfree = n;
  cond.ncyc = 200;
  cond.tol = 1e-5f;
  float chi2 = 0.0f;
  std::string message;

  reset_module();
  LSQ_State_Vector_Type vs = start;
  lm_der(
      [&](int m, int, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac, int& iflag) {
        if (iflag == 1) residuals(m, x, fvec);
        if (iflag == 2)
          for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= n; ++j) fjac(i, j) = -static_cast<float>(i);
      },
      20, cond, vs, chi2, true, message);
  EXPECT_TRUE(lsq_error);
  EXPECT_EQ(lsq_error_message,
            latx::module_message(" Singular Matrix at the end of LM_Der for calculating std deviations ..."));
  // After a singular matrix lm_der gives no deviations at all: they are zero, not leftovers of a
  // failed inversion.
  for (int i = 1; i <= n; ++i) EXPECT_EQ(vs.sigma(i), 0.0f) << i;

  reset_module();
  // The first fit has moved the values, so the second one begins again from the untouched copy.
  vs = start;
  lm_dif([&](int m, int, std::span<const float> x, std::span<float> fvec, int&) { residuals(m, x, fvec); }, 20,
         cond, vs, chi2, message);
  EXPECT_TRUE(lsq_error);
  EXPECT_EQ(trimmed(lsq_error_message),
            " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas are dubious!");
  // Unlike lm_der, the difference driver still provides deviations and marks them as dubious in
  // its message, so a caller must look at lsq_error before using them.
  EXPECT_GT(vs.sigma(1), 0.0f);
}

TEST(LevenbergMarquardt, NumberedCodesDriveParametersThroughMultipliers) {
  reset_module();
  // p1 and p2 follow free parameter 1 in opposite directions, p3 is free parameter 2.
  LSQ_State_Vector_Type vs =
      state_vector({{"p1", 1.0f, 1, 1.0f}, {"p2", 5.0f, 1, -1.0f}, {"fixed", 9.0f, 0}, {"p3", 0.5f, 2, 1.0f}}, true);
  LSQ_Conditions_Type cond;
  cond.nfree = 2;
  cond.ncyc = 200;
  cond.tol = 1e-6f;
  auto model = [](int m, int, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac,
                  int& iflag) {
    for (int i = 1; i <= m; ++i) {
      // t runs from 0.5 to 4 over the eight points, and the data lie exactly on 2 + 0.75 t, so the
      // free values have a known exact answer.
      const float t = 0.5f * i;
      if (iflag == 1) fvec[i - 1] = (2.0f + 0.75f * t) - (x[0] + x[1] * t);
      if (iflag == 2) {
        fjac(i, 1) = -1.0f;
        fjac(i, 2) = -t;
      }
    }
  };
  float chi2 = 0.0f;
  std::string message;
  lm_der(model, 8, cond, vs, chi2, true, message);
  ASSERT_TRUE(cond.reached) << message;
  // Free parameter 1 ends at 2, a shift of +1 from p1 = 1. The multiplier -1 turns this into -1
  // for p2, which goes from 5 to 4.
  EXPECT_NEAR(vs.value(1), 2.0f, 1e-4f);
  EXPECT_NEAR(vs.value(2), 4.0f, 1e-4f);
  EXPECT_NEAR(vs.value(4), 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(vs.value(3), 9.0f);
  // Where two parameters share a code, the name filed is that of the first one, p1 and not p2.
  EXPECT_EQ(free_names(1), name40("p1"));
  EXPECT_EQ(free_names(2), name40("p3"));
  // A standard deviation is never negative, whatever the sign of the multiplier.
  EXPECT_GT(vs.sigma(1), 0.0f);
  EXPECT_FLOAT_EQ(vs.sigma(2), vs.sigma(1));
  EXPECT_EQ(vs.sigma(3), 0.0f);
}

TEST(LevenbergMarquardt, ReportCallsAndStopByTheModel) {
  reset_module();
  LSQ_State_Vector_Type vs = gaussian_start();
  LSQ_Conditions_Type cond = gaussian_conditions();
  cond.nprint = 1;
  int report_calls = 0, residual_calls = 0;
  bool report_residuals_current = true;
  auto model = [&](int m, int n, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac,
                   int& iflag) {
    // A report call must find x and fvec belonging together. The residuals are computed again at x
    // into a separate vector and compared, with a tolerance that is absolute for small values and
    // relative for large ones: 4e-4 for a residual of 3.
    if (iflag == 0) {
      ++report_calls;
      std::vector<float> check(m);
      int flag = 1;
      gaussian_der_model(m, n, x, check, fjac, flag);
      for (int i = 0; i < m; ++i)
        if (std::abs(check[i] - fvec[i]) > 1e-4f * (1.0f + std::abs(check[i]))) report_residuals_current = false;
      return;
    }
    gaussian_der_model(m, n, x, fvec, fjac, iflag);
    // The model asks for a stop by making iflag negative. The test of iflag comes first, so
    // Jacobian calls are not counted and the stop falls on the fourth residual call.
    if (iflag == 1 && ++residual_calls == 4) iflag = -3;
  };
  float chi2 = 0.0f;
  std::string message;
  lm_der(model, 101, cond, vs, chi2, true, message);
  // A stop by the model is not convergence and leaves an empty message, but chi2 and the
  // deviations must still be finite numbers.
  EXPECT_FALSE(cond.reached);
  EXPECT_EQ(trimmed(message), "");
  EXPECT_GT(report_calls, 0);
  EXPECT_TRUE(report_residuals_current);
  EXPECT_TRUE(std::isfinite(chi2));
  EXPECT_TRUE(std::isfinite(vs.sigma(1)));
}

namespace {

// Two problems of the NIST statistical reference data sets for nonlinear
// regression, with their certified values: Misra1a, y = b1 (1 - exp(-b2 x)),
// and DanWood, y = b1 x^b2, each from its two certified starting points.
struct nist_problem {
  const char* name;
  std::vector<double> x, y;
  double start[2];
  double value[2], sigma[2];
  double residual_sum;
  bool power;  // y = b1 x^b2
};

const std::vector<nist_problem>& nist_problems() {
  static const std::vector<double> misra_x{77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                                           378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
  static const std::vector<double> misra_y{10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                                           44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
  static const std::vector<double> wood_x{1.309, 1.471, 1.490, 1.565, 1.611, 1.680};
  static const std::vector<double> wood_y{2.138, 3.421, 3.597, 4.340, 4.882, 5.660};
  static const std::vector<nist_problem> problems{
      {"Misra1a start 1", misra_x, misra_y, {500.0, 1.0e-4}, {2.3894212918e+02, 5.5015643181e-04},
       {2.7070075241e+00, 7.2668688436e-06}, 1.2455138894e-01, false},
      {"Misra1a start 2", misra_x, misra_y, {250.0, 5.0e-4}, {2.3894212918e+02, 5.5015643181e-04},
       {2.7070075241e+00, 7.2668688436e-06}, 1.2455138894e-01, false},
      {"DanWood start 1", wood_x, wood_y, {1.0, 5.0}, {7.6886226176e-01, 3.8604055871e+00},
       {1.8281973860e-02, 5.1726610913e-02}, 4.3173084083e-03, true},
      {"DanWood start 2", wood_x, wood_y, {0.7, 4.0}, {7.6886226176e-01, 3.8604055871e+00},
       {1.8281973860e-02, 5.1726610913e-02}, 4.3173084083e-03, true},
  };
  return problems;
}

lm_der_model nist_model(const nist_problem& p) {
  // The reference stays valid because the problems live in a static vector. The values are
  // computed in double and rounded to float when stored.
  return [&p](int m, int, std::span<const float> b, std::span<float> fvec, latx::barray2<float>& fjac, int& iflag) {
    for (int i = 1; i <= m; ++i) {
      const double x = p.x[i - 1];
      const double b1 = b[0], b2 = b[1];
      const double f = p.power ? b1 * std::pow(x, b2) : b1 * (1.0 - std::exp(-b2 * x));
      if (iflag == 1) fvec[i - 1] = static_cast<float>(p.y[i - 1] - f);
      if (iflag == 2) {
        fjac(i, 1) = static_cast<float>(p.power ? -std::pow(x, b2) : -(1.0 - std::exp(-b2 * x)));
        // The derivative of x^b2 with respect to b2 brings in log(x), so x must be positive, as it
        // is in the data above. Both columns are negative because the residual is y - f.
        fjac(i, 2) = static_cast<float>(p.power ? -b1 * std::pow(x, b2) * std::log(x) : -b1 * x * std::exp(-b2 * x));
      }
    }
  };
}

}  // namespace

// The fits reach the certified values from both certified starting points;
// the reduced chi2 times the degrees of freedom is the certified residual sum
// of squares, and the deviations scaled by the root of the reduced chi2 are
// the certified standard deviations (the residuals here carry no weights).
// The diagonal of the correlation matrix is 1.00001 before it is inverted,
// which lowers the deviations of strongly correlated parameters a little:
// 0.4% for Misra1a, whose two parameters correlate at -0.999.
TEST(LevenbergMarquardt, NistReferenceProblemsGiveTheirCertifiedValues) {
  for (const nist_problem& p : nist_problems()) {
    SCOPED_TRACE(p.name);
    reset_module();
    const int m = static_cast<int>(p.x.size());
    std::vector<float> v{static_cast<float>(p.start[0]), static_cast<float>(p.start[1])}, sv(2, -1.0f);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.ncyc = 10000;
    // This lies just below the relative spacing of float numbers, about 1.2e-7, so the fit goes on
    // about as far as single precision allows.
    cond.tol = 1.0e-7f;
    float chi2 = 0.0f;
    std::string message;
    lm_derv(nist_model(p), m, cond, v, sv, chi2, false, message);
    ASSERT_TRUE(cond.reached) << message;
    EXPECT_FALSE(lsq_error) << message;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(v[k], p.value[k], 2.0e-4 * std::abs(p.value[k])) << "b" << k + 1;
      EXPECT_NEAR(sv[k] * std::sqrt(chi2), p.sigma[k], 6.0e-3 * p.sigma[k]) << "deviation of b" << k + 1;
      // The raised diagonal can only lower a deviation, so the upper side is held to 0.01% while
      // the check before it allows 0.6%.
      EXPECT_LE(sv[k] * std::sqrt(chi2), p.sigma[k] * (1.0 + 1.0e-4)) << "deviation of b" << k + 1;
    }
    // Two parameters are fitted, which leaves 12 degrees of freedom for the 14 points of Misra1a
    // and 4 for the 6 points of DanWood.
    EXPECT_NEAR(chi2 * (m - 2), p.residual_sum, 1.0e-3 * p.residual_sum);
  }
}
