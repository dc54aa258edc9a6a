// Refinement of a synthetic pattern through the whole cycle driver: Poisson
// counts from known Gaussian peaks, refined from perturbed starting values.
#include <cmath>
#include <string>
#include <vector>

#include "lsq_test_support.h"

namespace {

using lsq_test_support::Gaussian_Model;
using lsq_test_support::Model;

class Synthetic_Refinement : public lsq_test_support::Lsq_Test {};

// The normal matrix of the pattern at the model's current values, solved by
// Gauss-Jordan elimination without pivoting (it is positive definite): the
// diagonal of its inverse.
std::vector<double> inverse_diagonal(int npts) {
  const int n = Model.parameters();
  std::vector<double> a(static_cast<std::size_t>(n * 2 * n), 0.0), d;
  for (int i = 1; i <= npts; ++i) {
    Model.value(work_arrays::TXV(i, 1), &d);
    const double w = 1.0 / work_arrays::VAR(i, 1);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) a[j * 2 * n + k] += w * d[j] * d[k];
  }
  for (int j = 0; j < n; ++j) a[j * 2 * n + n + j] = 1.0;
  for (int c = 0; c < n; ++c) {
    const double pivot = a[c * 2 * n + c];
    for (int k = 0; k < 2 * n; ++k) a[c * 2 * n + k] /= pivot;
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r * 2 * n + c];
      for (int k = 0; k < 2 * n; ++k) a[r * 2 * n + k] -= f * a[c * 2 * n + k];
    }
  }
  std::vector<double> diag(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) diag[j] = a[j * 2 * n + n + j];
  return diag;
}

TEST_F(Synthetic_Refinement, ConvergesToTheKnownValuesWithTheirStandardDeviations) {
  const std::vector<double> truth = {5000, 30, 0.8, 3000, 55, 1.2, 8000, 70, 0.6, 40};
  const std::vector<double> start = {4000, 30.4, 1.0, 3500, 54.5, 1.0, 7000, 70.3, 0.7, 30};
  const int npts = 2000;
  lsq_test_support::make_pattern(npts, truth, start, 12345u);
  control_model::Job_Options.NCY = 30;
  control_model::Job_Options.Eps = 0.1f;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, Model.parameters());
  ASSERT_EQ(abort_flag, 0);
  const int n = Model.parameters();
  const float chi2 = lsq_state::Chi2;
  EXPECT_GT(chi2, 0.85f);
  EXPECT_LT(chi2, 1.15f);
  const std::vector<double> diag = inverse_diagonal(npts);
  for (int k = 1; k <= n; ++k) {
    const float value = control_model::Patterns(1).Glb_Par(Gaussian_Model::First + k - 1);
    const float sigma = work_arrays::SVALX(k);
    EXPECT_NEAR(value, truth[k - 1], 2.5 * sigma) << "parameter " << k;
    EXPECT_FLOAT_EQ(work_arrays::VALX(k), value);
    // sigma^2 = diag(inverse normal matrix) x max(1, Chi2)
    EXPECT_NEAR(sigma * sigma, diag[k - 1] * std::max(1.0f, chi2), 1.0e-3 * diag[k - 1] * std::max(1.0f, chi2))
        << "parameter " << k;
  }
  // the reduced chi2 of the driver is the one of the agreement factors of the pattern
  EXPECT_NEAR(lsq_state::Stats_Bragg(1).Pattern_Chi2, chi2, 1.0e-3f * chi2);
  const std::string listing = written(7);
  EXPECT_NE(listing.find(" =>  Convergence reached at this CYCLE !!!!"), std::string::npos);
  EXPECT_NE(written(8).find(" ==> RESULTS OF REFINEMENT:"), std::string::npos);
}

// NCY 0 shifts nothing: one calculation at the starting values, listed with
// their standard deviations as the final pass lists converged ones.
TEST_F(Synthetic_Refinement, NoCycleAndPatternCalculationJobsStopEarly) {
  const std::vector<double> start = {900, 50.2, 1.1, 12};
  lsq_test_support::make_pattern(200, {1000, 50, 1, 10}, start, 7u);
  control_model::Job_Options.NCY = 0;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, Model.parameters());
  EXPECT_EQ(abort_flag, 0);
  EXPECT_FALSE(lsq_cycles::Cycle_Limit_Reached);
  for (int k = 1; k <= Model.parameters(); ++k) {
    EXPECT_EQ(control_model::Patterns(1).Glb_Par(Gaussian_Model::First + k - 1), static_cast<float>(start[k - 1]));
    EXPECT_EQ(work_arrays::VALX(k), static_cast<float>(start[k - 1]));
    EXPECT_GT(work_arrays::SVALX(k), 0.0f) << "parameter " << k;
  }
  EXPECT_NE(written(7).find(" =>  NCY 0: the values of the control file, unshifted"), std::string::npos);
  EXPECT_EQ(written(7).find("Convergence reached"), std::string::npos);
  EXPECT_NE(written(8).find(" ==> RESULTS OF REFINEMENT:"), std::string::npos);
  // a pattern calculation: one calculation, no solution and no report
  const std::size_t listed = written(7).size();
  control_model::Job_Options.NCY = 5;
  control_model::Patterns(1).Job = 2;
  lsq_cycles::Refinement_Cycles(abort_flag, Model.parameters());
  EXPECT_EQ(abort_flag, 0);
  EXPECT_EQ(lsq_state::Icyc, 1);
  EXPECT_GT(work_arrays::YC(100, 1), 100.0f);
  EXPECT_EQ(written(7).substr(listed).find("CYCLE No."), std::string::npos);
}

TEST_F(Synthetic_Refinement, ParameterWithoutInformationAbortsTheRun) {
  lsq_test_support::make_pattern(200, {1000, 50, 1, 10}, {1000, 50, 1, 10}, 7u);
  // a fifth parameter that nothing depends on
  control_model::Job_Options.N_Refined = 5;
  work_arrays::NAMPAR(5) = std::string("Lost_one") + std::string(12, ' ');
  control_model::Job_Options.NCY = 3;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, 5);
  EXPECT_EQ(abort_flag, 1);
  EXPECT_NE(written(7).find(" ==> Singular matrix!!, problem with parameter no.:    5 ->Lost_one"), std::string::npos);
}

}  // namespace
