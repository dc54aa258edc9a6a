// Marquardt curve fitting: both variants on a known model, their standard
// deviations against (J^T W J)^-1 computed directly and their minimum
// against the MINPACK fit, the trial limits of one cycle, and failures.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "latx_module_error.h"
#include "lsq_test_support.h"

using namespace lsq_test;
using namespace latx_optimization_lsq;

namespace {

constexpr double truth[4] = {10.0, 0.3, 1.2, 1.0};  // amplitude, centre, width, background
constexpr double noise = 0.2;
constexpr int nobs = 101;

const gaussian_data& data() {
  // One seeded data set, built on first use, serves both variants and minpack_fit, so their minima
  // can be compared directly.
  static const gaussian_data d = make_gaussian_data(truth, nobs, noise, 77);
  return d;
}

// The Gaussian of variant 1: a holds the four free values in order.
void gaussian_v1(int, float xi, float& yi, std::span<const float> a, std::span<float>* der) {
  const double p[4] = {a[0], a[1], a[2], a[3]};
  yi = static_cast<float>(gaussian(xi, p));
  // A null der means that just the value is wanted, as in the trial steps, and the gradient is
  // skipped.
  if (!der) return;
  double g[4];
  gaussian_gradient(xi, p, g);
  // These are derivatives of the model itself, so they keep their sign; the MINPACK model below
  // differentiates the residual and needs a minus.
  for (int k = 0; k < 4; ++k) (*der)[k] = static_cast<float>(g[k]);
}

// The Gaussian of variant 2 on the state vector of gaussian_start (parameter 3 fixed).
void gaussian_v2(int, float xi, float& yi, LSQ_State_Vector_Type& vsw, const bool* with_der) {
  const double p[4] = {vsw.value(1), vsw.value(2), vsw.value(4), vsw.value(5)};
  yi = static_cast<float>(gaussian(xi, p));
  // The pointer itself is the request for derivatives; the value behind it is not read.
  if (!with_der) return;
  double g[4];
  gaussian_gradient(xi, p, g);
  vsw.derivative(1) = static_cast<float>(g[0]);
  vsw.derivative(2) = static_cast<float>(g[1]);
  // Derivatives are filed by state position, not by free order: the width is free parameter 3 but
  // position 4. Position 3 is fixed and is not written.
  vsw.derivative(4) = static_cast<float>(g[2]);
  vsw.derivative(5) = static_cast<float>(g[3]);
}

LSQ_State_Vector_Type gaussian_start() {
  // The free parameters are numbered 1 to 4 here, skipping the fixed one, so code and state
  // position differ from the width onwards.
  return state_vector({{"Amplitude", 8.0f, 1}, {"Centre", 0.0f, 2}, {"Fixed", 42.0f, 0}, {"Width", 1.0f, 3},
                       {"Background", 0.5f, 4}});
}

std::vector<double> free_fit(const LSQ_State_Vector_Type& vs) {
  return {vs.value(1), vs.value(2), vs.value(4), vs.value(5)};
}
std::vector<double> free_sigma(const LSQ_State_Vector_Type& vs) {
  return {vs.sigma(1), vs.sigma(2), vs.sigma(4), vs.sigma(5)};
}

// The weight is the inverse variance, 1 / 0.04 = 25 for each point. This matches dividing the
// residuals by the noise in the MINPACK fit, so both methods minimise the same sum.
std::vector<float> weights() { return std::vector<float>(nobs, static_cast<float>(1.0 / (noise * noise))); }

LSQ_Data_Type data_record() {
  LSQ_Data_Type d;
  d.nobs = nobs;
  // The arrays of the record count from 1 while the data vectors count from 0, hence the shift in
  // the loop. y_calc gets its space but no values, since the fit computes them.
  d.x.allocate(latx::bounds{1, nobs});
  d.y_obs.allocate(latx::bounds{1, nobs});
  d.weight.allocate(latx::bounds{1, nobs});
  d.y_calc.allocate(latx::bounds{1, nobs});
  for (int i = 1; i <= nobs; ++i) {
    d.x(i) = data().x[i - 1];
    d.y_obs(i) = data().y[i - 1];
    d.weight(i) = weights()[i - 1];
  }
  return d;
}

// The MINPACK fit of the same data, to compare the minimum with.
std::vector<double> minpack_fit() {
  LSQ_State_Vector_Type vs = gaussian_start();
  LSQ_Conditions_Type cond;
  cond.nfree = 4;
  cond.ncyc = 1000;
  cond.tol = 1e-6f;
  float chi2 = 0.0f;
  std::string message;
  lm_der(
      [](int m, int, std::span<const float> x, std::span<float> fvec, latx::barray2<float>& fjac, int& iflag) {
        const double p[4] = {x[0], x[1], x[2], x[3]};
        for (int i = 1; i <= m; ++i) {
          double g[4];
          gaussian_gradient(data().x[i - 1], p, g);
          if (iflag == 1) fvec[i - 1] = static_cast<float>((data().y[i - 1] - gaussian(data().x[i - 1], p)) / noise);
          if (iflag == 2)
            for (int j = 1; j <= 4; ++j) fjac(i, j) = static_cast<float>(-g[j - 1] / noise);
        }
      },
      nobs, cond, vs, chi2, true, message);
  // EXPECT is used because a fatal assertion cannot leave a function that returns a value; the
  // calling test goes on and compares with whatever was reached.
  EXPECT_TRUE(cond.reached) << message;
  return free_fit(vs);
}

}  // namespace

TEST(Marquardt, VariantOneRecoversTheModel) {
  reset_module();
  std::vector<float> w = weights(), yc(nobs, 0.0f);
  LSQ_State_Vector_Type vs = gaussian_start();
  LSQ_Conditions_Type cond;
  cond.ncyc = 20;
  float chi2 = 0.0f;
  // One element per allowed cycle and one more for the closing message: 21 for 20 cycles.
  latx::barray1<std::string> lines = blank_texts(cond.ncyc + 1, 100);
  listing out("marquardt_v1.txt");
  marquardt_fit_v1(gaussian_v1, data().x, data().y, w, yc, nobs, cond, vs, out.unit(), chi2, &lines);

  ASSERT_TRUE(cond.reached);
  // The test does not set nfree; the fit has to count it from the codes of the state vector.
  EXPECT_EQ(cond.nfree, 4);
  EXPECT_FALSE(lsq_error);
  const std::vector<double> p = free_fit(vs), s = free_sigma(vs);
  const double fitted[4] = {p[0], p[1], p[2], p[3]};
  const std::vector<double> cov = dense_inverse(gaussian_normal_matrix(data().x, fitted, noise), 4);
  // This runs lm_der, which works on the same shared state, so lsq_error of the Marquardt fit is
  // checked before it.
  const std::vector<double> reference = minpack_fit();
  for (int k = 0; k < 4; ++k) {
    EXPECT_LT(std::abs(p[k] - truth[k]), 2.5 * s[k]) << "parameter " << k + 1;
    // The final pass at zero lambda gives the deviations of (J^T W J)^-1.
    EXPECT_NEAR(s[k], std::sqrt(cov[k * 5]), 1e-2 * s[k]) << "parameter " << k + 1;
    // Both methods find the same minimum.
    EXPECT_NEAR(p[k], reference[k], 0.02 * s[k]) << "parameter " << k + 1;
  }
  EXPECT_FLOAT_EQ(vs.value(3), 42.0f);
  EXPECT_EQ(vs.sigma(3), 0.0f);
  EXPECT_NEAR(chi2, 1.0, 0.3);

  const std::vector<std::string> listed = out.lines();
  ASSERT_GE(listed.size(), 8u);
  EXPECT_EQ(listed[1], " -------------------------------------------------");
  EXPECT_EQ(listed[2], " => Marquardt Least Squares Fitting for  20 cycles");
  EXPECT_EQ(listed[5], " => Number of observations   :    101");
  EXPECT_EQ(listed[6], " => Number of free parameters:      4");
  EXPECT_EQ(listed[7], " => Range of variable X      : (     -5.0000,      5.0000)");
  EXPECT_GE(find_line(listed, "  Final value of Marquardt F-Lambda =            0.000"), 0);
  EXPECT_GE(find_line(listed, "    4    Background"), 0);

  // One status line per cycle, then the convergence; each as long as it needs,
  // whatever the element held, and the elements not written empty.
  EXPECT_EQ(lines(1).compare(0, 27, " => Cycle No.:    1  Chi2 ="), 0) << lines(1);
  EXPECT_EQ(lines(1), trimmed(lines(1)));
  // Walks to the last element before the first empty one, stopping at the end of the list. The
  // closing message must stand there, and the empty last element shows that fewer than 20 cycles
  // were needed.
  int last = 1;
  while (last < lines.extent(1) && !lines(last + 1).empty()) ++last;
  EXPECT_EQ(lines(last), " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
  EXPECT_EQ(lines(lines.extent(1)), "");
}

TEST(Marquardt, VariantTwoFitsTheStateVector) {
  reset_module();
  LSQ_Data_Type d = data_record();
  LSQ_State_Vector_Type vs = gaussian_start();
  LSQ_Conditions_Type cond;
  // More than 50 cycles are asked for on purpose, to check that the listing then leaves the cycles
  // out and still reports convergence.
  cond.ncyc = 60;
  float chi2 = 0.0f;
  // A list with fewer elements than lines.
  latx::barray1<std::string> lines(2);
  listing out("marquardt_v2.txt");
  marquardt_fit_v2(gaussian_v2, d, cond, vs, out.unit(), chi2, &lines);

  ASSERT_TRUE(cond.reached);
  const std::vector<double> p = free_fit(vs), s = free_sigma(vs);
  const std::vector<double> reference = minpack_fit();
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(s[k], 0.0);
    EXPECT_NEAR(p[k], reference[k], 0.05 * s[k]) << "parameter " << k + 1;
  }
  EXPECT_EQ(free_names(3), name40("Width"));
  EXPECT_EQ(lines(1).compare(0, 27, " => Cycle No.:    1  Chi2 ="), 0) << lines(1);
  EXPECT_EQ(lines(1), trimmed(lines(1)));
  // More than 50 cycles requested: the cycles are not listed.
  const std::vector<std::string> listed = out.lines();
  // find_line gives a negative number when no line matches, so this asks for the absence of cycle
  // lines.
  EXPECT_LT(find_line(listed, " => Cycle No.:"), 0);
  EXPECT_GE(find_line(listed, " => Convergence reached!"), 0);
}

TEST(Marquardt, TrialLimitsOfOneCycle) {
  // A model exact in the derivative pass and off by 1 at every trial but the
  // one numbered good_trial, where it is exact again.
  struct trial_case {
    int nobs;
    int good_trial;
    int ifail;
    int ntrials;
  };
  const std::vector<trial_case> cases{
      {2000, 0, 1, 25},   // lambda passes 1e20 at the 25th trial, before the limit of 40
      {2001, 0, 1, 20},   // above 2000 observations the limit is 20 trials
      {2001, 20, 1, 20},  // the last trial allowed fails even when it is no worse
      {2001, 19, 0, 19},  // an unchanged chi2 is an accepted step
  };
  for (const trial_case& c : cases) {
    // Joins both numbers into one label: 2001 observations with good trial 19 give 200119.
    SCOPED_TRACE(c.nobs * 100 + c.good_trial);
    reset_module();
    std::vector<float> x(c.nobs), y(c.nobs, 3.0f), w(c.nobs, 1.0f), yc(c.nobs);
    for (int i = 0; i < c.nobs; ++i) x[i] = static_cast<float>(i);
    int trial = 0;
    // The branch on der separates the two kinds of pass: exact values and a derivative of 1 when
    // derivatives are wanted, otherwise a value that depends on the trial number.
    auto model = [&](int i, float, float& yi, std::span<const float>, std::span<float>* der) {
      if (der) {
        yi = 3.0f;
        (*der)[0] = 1.0f;
        return;
      }
      // Trials are counted by the visit to observation 1, so the model relies on each trial pass
      // starting there.
      if (i == 1) ++trial;
      yi = trial == c.good_trial ? 3.0f : 4.0f;
    };
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    std::vector<float> a{1.0f}, sa{0.0f};
    float lambda = 0.001f, chi2 = 0.0f;
    // Both start at -1, a value no case expects, so the checks below fail if curfit_v1 leaves them
    // unset.
    int ifail = -1, ntrials = -1;
    curfit_v1(model, x, y, w, c.nobs, cond, a, sa, lambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, c.ifail);
    EXPECT_EQ(ntrials, c.ntrials);
    // A bad trial misses each point by 1 with weight 1, so chi2 is nobs / (nobs - 1), for example
    // 2000 / 1999. If the exact trial is also the last one allowed, chi2 is 0 although ifail is 1.
    EXPECT_EQ(chi2, c.ifail == 0 || c.good_trial == c.ntrials ? 0.0f : static_cast<float>(c.nobs) / (c.nobs - 1));
  }
}

TEST(Marquardt, SingularNormalMatrixStopsTheFit) {
  // y = 2x fitted by a x with a second parameter the model does not depend on.
  const std::string singular = " => Singular matrix!!, problem with parameter no.:    2 -> Width";
  for (const bool second_variant : {false, true}) {
    SCOPED_TRACE(second_variant ? "variant 2" : "variant 1");
    reset_module();
    std::vector<float> x{1, 2, 3, 4, 5}, y{2, 4, 6, 8, 10}, w(5, 1.0f), yc(5);
    // The slope starts at 1, not at its solution 2, so there is a step to be made and the singular
    // matrix is what prevents it.
    LSQ_State_Vector_Type vs = state_vector({{"Slope", 1.0f, 1}, {"Width", 3.0f, 2}});
    LSQ_Conditions_Type cond;
    cond.ncyc = 5;
    float chi2 = 0.0f;
    latx::barray1<std::string> lines = blank_texts(6, 132);
    listing out("singular.txt");
    if (second_variant) {
      LSQ_Data_Type d;
      d.nobs = 5;
      d.x = d.y_obs = d.weight = d.y_calc = latx::barray1<float>(5);
      std::copy(x.begin(), x.end(), d.x.begin());
      std::copy(y.begin(), y.end(), d.y_obs.begin());
      d.weight.fill(1.0f);
      auto model = [](int, float xi, float& yi, LSQ_State_Vector_Type& vsw, const bool* with_der) {
        yi = vsw.value(1) * xi;
        if (with_der) {
          vsw.derivative(1) = xi;
          vsw.derivative(2) = 0.0f;
        }
      };
      marquardt_fit_v2(model, d, cond, vs, out.unit(), chi2, &lines);
      // The model is evaluated again at the values kept: chi2 = 55 / (5 - 2).
      EXPECT_EQ(trimmed(lines(2)), " => Marquardt convergence not reached! Cycle No.:    1  Last Chi2 =     18.333334"
                                   "  Marquardt-Lambda:       0.001000  Ntrials:   0");
    } else {
      auto model = [](int, float xi, float& yi, std::span<const float> a, std::span<float>* der) {
        yi = a[0] * xi;
        if (der) {
          (*der)[0] = xi;
          (*der)[1] = 0.0f;
        }
      };
      marquardt_fit_v1(model, x, y, w, yc, 5, cond, vs, out.unit(), chi2, &lines);
      // The two variants close differently: this one gives a fixed sentence, while variant 2
      // reports the cycle, chi2 and lambda.
      EXPECT_EQ(trimmed(lines(2)),
                " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    }
    EXPECT_FALSE(cond.reached);
    EXPECT_TRUE(lsq_error);
    EXPECT_EQ(lsq_error_message, latx::module_message(singular));
    EXPECT_EQ(trimmed(lines(1)), " => IFAIL /= 0 :   2 " + singular);
    // Five cycles were allowed, but the third element stays blank: the fit gives up in the first
    // cycle and does not try again.
    EXPECT_EQ(trimmed(lines(3)), "");
    EXPECT_FLOAT_EQ(vs.value(1), 1.0f);
    const std::vector<std::string> listed = out.lines();
    const int diag = find_line(listed, " =>  Diagonal elements of LSQ-matrix before inversion");
    ASSERT_GE(diag, 0);
    // The diagonal element is the sum of x squared with unit weights, 1 + 4 + 9 + 16 + 25 = 55.
    // That of Width is zero because its derivative is zero everywhere, and this is what makes the
    // matrix singular.
    EXPECT_EQ(listed[diag + 2], std::string(22, ' ') + "Slope  (  1,  1)       55.000000");
    EXPECT_EQ(listed[diag + 3], std::string(22, ' ') + "Width  (  2,  2)        0.000000");
  }
}

TEST(Marquardt, BoxConstraintRestoresDivergingParameters) {
  for (const bool second_variant : {false, true}) {
    SCOPED_TRACE(second_variant ? "variant 2" : "variant 1");
    reset_module();
    LSQ_State_Vector_Type vs = gaussian_start();
    LSQ_Conditions_Type cond;
    cond.ncyc = 5;
    cond.constr = true;
    // For the amplitude 1% of the start 8 is 0.08, while the data pull it towards 10, so the limit
    // is certain to act.
    cond.percent = 1.0f;
    float chi2 = 0.0f;
    latx::barray1<std::string> lines = blank_texts(6, 132);
    listing out("box.txt");
    if (second_variant) {
      LSQ_Data_Type d = data_record();
      marquardt_fit_v2(gaussian_v2, d, cond, vs, out.unit(), chi2, &lines);
    } else {
      std::vector<float> w = weights(), yc(nobs);
      marquardt_fit_v1(gaussian_v1, data().x, data().y, w, yc, nobs, cond, vs, out.unit(), chi2, &lines);
    }
    const std::vector<std::string> listed = out.lines();
    const int restored = find_line(listed, " => Some parameters have been restored to their initial value ");
    // The two lines after the match are read next, so the test stops here if the heading was not
    // found.
    ASSERT_GE(restored, 0);
    EXPECT_EQ(listed[restored + 1], "    because of local divergence (change >  1%)");
    EXPECT_EQ(listed[restored + 2], "    Look at the above list for parameters having a '*'");
    // Variant 1 files the names again after the final pass; variant 2 keeps
    // the marks, and its values those of the last constrained cycle: the
    // amplitude, which moves by far more than 1 %, is held at its start.
    ASSERT_TRUE(cond.reached);
    if (second_variant) {
      EXPECT_EQ(free_names(1).compare(0, 11, "Amplitude-*"), 0) << free_names(1);
      EXPECT_FLOAT_EQ(vs.value(1), 8.0f);
    } else {
      EXPECT_EQ(free_names(1), name40("Amplitude"));
    }
  }
}

TEST(Marquardt, RefusedInputReportsTheReason) {
  struct refused_case {
    const char* what;
    int nobs;
    std::vector<int> codes;
    float y3;
    std::string message;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the second case the two points would leave nobs - nfree = 0 degrees of freedom, by which
  // chi2 could not be divided. In the third nobs is 8 while the arrays hold five points, so going
  // on would read past their end.
  const std::vector<refused_case> cases{
      {"no free parameter", 5, {0, 0}, 6.0f,
       "Improper input parameters in Marquardt fitting (nfree,nobs): nb of free (refined) parameters:     0, number "
       "of observations:      5"},
      {"no more points than parameters", 2, {1, 2}, 6.0f,
       "Improper input parameters in Marquardt fitting (nfree,nobs): nb of free (refined) parameters:     2, number "
       "of observations:      2"},
      {"arrays shorter than nobs", 8, {1, 2}, 6.0f,
       "Improper input parameters in Marquardt fitting: an array of observations holds fewer points than     8"},
      {"NaN in the data", 5, {1, 2}, nan,
       "Improper input in Marquardt fitting: observation     3 holds a value that is not a finite number"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_module();
    std::vector<float> x{1, 2, 3, 4, 5}, y{2, 4, c.y3, 8, 10}, w(5, 1.0f), yc(5);
    LSQ_State_Vector_Type vs = state_vector({{"a", 1.0f, c.codes[0]}, {"b", 0.5f, c.codes[1]}});
    LSQ_Conditions_Type cond;
    cond.ncyc = 5;
    cond.reached = true;
    // A refused Marquardt fit leaves chi2 as the caller set it, so 7 must come back; the
    // Levenberg-Marquardt drivers put 1.0e35 there instead.
    float chi2 = 7.0f;
    int calls = 0;
    auto model = [&calls](int, float xi, float& yi, std::span<const float> a, std::span<float>* der) {
      ++calls;
      yi = a[0] * xi + a[1];
      if (der) {
        (*der)[0] = xi;
        (*der)[1] = 1.0f;
      }
    };
    latx::barray1<std::string> lines = blank_texts(3, 150);
    listing out("refused.txt");
    marquardt_fit_v1(model, x, y, w, yc, c.nobs, cond, vs, out.unit(), chi2, &lines);
    EXPECT_TRUE(lsq_error);
    EXPECT_EQ(lsq_error_message, latx::module_message(c.message));
    EXPECT_EQ(trimmed(lines(1)), " => " + c.message);
    EXPECT_FALSE(cond.reached);
    // The refusal must come before the first model evaluation, and the counter shows that the
    // model was not called at all.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(chi2, 7.0f);
    EXPECT_FLOAT_EQ(vs.value(1), 1.0f);
  }
}

TEST(Marquardt, NoCycleRequestedListsHeaderAndReport) {
  reset_module();
  LSQ_Data_Type d = data_record();
  LSQ_State_Vector_Type vs = gaussian_start();
  LSQ_Conditions_Type cond;
  // With no cycle to run, the fit goes straight from the header to the final report and leaves the
  // parameters at their starting values.
  cond.ncyc = 0;
  float chi2 = 2.5f;
  listing out("nocycle.txt");
  // The list of messages is optional, and this call passes none, so the output is checked through
  // the listing alone.
  marquardt_fit_v2(gaussian_v2, d, cond, vs, out.unit(), chi2, nullptr);
  EXPECT_FALSE(cond.reached);
  const std::vector<std::string> listed = out.lines();
  ASSERT_GE(listed.size(), 12u);
  EXPECT_EQ(listed[2], " => Marquardt Least Squares Fitting for   0 cycles");
  // Lambda is still at its starting value of 0.001. After a converged fit of variant 1 the listing
  // shows 0.000 here, from the final pass.
  EXPECT_EQ(listed[11], "  Final value of Marquardt F-Lambda =            0.001");
  // No chi2 was computed, so the report repeats the 2.5 passed in by the caller.
  EXPECT_EQ(listed.back(), " => Final value of Chi2:    2.5000    ");
  EXPECT_FLOAT_EQ(vs.value(1), 8.0f);
}
