// Domain tests of the dichotomy searches: the Q ranges of a monoclinic
// domain bound the Q of every cell inside it, the triclinic filter and
// volume test, the guarded arccosine and an empty cubic search.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "celfind_refine.h"
#include "celfind_search.h"
#include "celfind_shared.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using namespace celfind_shared;
using namespace celfind_search;

// Checks the search routines against values worked out independently in each test. Apart from the
// monoclinic range call and the arccosine, the routines take settings and return results through
// shared state, so a test fills the limits, line arrays and flags it relies on before the call and
// reads the outcome from the same state. Q values are handled as integers scaled by 1e8. The last
// two tests also open output units first and close them after the search.
TEST(CelfindSearch, MonoclinicRangesBoundTheCellsOfTheDomain) {
  // Domain pa [6.8, 6.9], b [5.4, 5.5], pc [8.6, 8.7], beta [100, 105] degrees.
  const float a1 = 6.8f, a2 = 6.9f, c1 = 8.6f, c2 = 8.7f, b1 = 5.4f, b2 = 5.5f;
  const float beta1 = 100.0f * DEG_TO_RAD, beta2 = 105.0f * DEG_TO_RAD;
  mono_coefficients co;
  const auto coef = [](float p) { return static_cast<int>(1.0e8f / (p * p)); };
  // Q falls as a length grows, so the shorter edge gives the maximum: pa = 6.8 gives A_max of
  // about 2.16 million.
  co.A_max = coef(a1), co.A_min = coef(a2), co.B_max = coef(b1), co.B_min = coef(b2), co.C_max = coef(c1),
  co.C_min = coef(c2);
  // The first index of G picks the pa edge and the second the pc edge, 1 being the shorter.
  co.G_11 = static_cast<int>(2e8f / (c1 * a1)), co.G_21 = static_cast<int>(2e8f / (c1 * a2));
  co.G_22 = static_cast<int>(2e8f / (a2 * c2)), co.G_12 = static_cast<int>(2e8f / (c2 * a1));
  co.cb1 = std::cos(beta1), co.cb2 = std::cos(beta2);
  // MIN and MAX go by magnitude, since both cosines are negative: P_MIN is about -579000 and P_MAX
  // about -885000.
  co.P_MIN = static_cast<int>(co.cb1 * 2e8f / (a2 * c2));
  co.P_MAX = static_cast<int>(co.cb2 * 2e8f / (c1 * a1));
  co.a1 = a1, co.a2 = a2, co.c1 = c1, co.c2 = c2;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int tested = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const double pa = a1 + 0.1 * u(random), b = b1 + 0.1 * u(random), pc = c1 + 0.1 * u(random);
    const double beta = beta1 + (beta2 - beta1) * u(random);
    // Negative l is needed because the cross term changes sign with h * l; k enters only as a
    // square.
    for (int h = 0; h <= 4; ++h)
      for (int k = 0; k <= 3; ++k)
        for (int l = -4; l <= 4; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const double q = 1e8 * (h * h / (pa * pa) + k * k / (b * b) + l * l / (pc * pc) -
                                  2.0 * h * l * std::cos(beta) / (pa * pc));
          for (bool pass_b : {false, true}) {
            long long lo = 0, hi = 0;
            mono_q_range(co, h, k, l, pass_b, lo, hi);
            // Integer truncation of the coefficients allows a few units of slack.
            EXPECT_LE(static_cast<double>(lo), q + 50.0 * (h * h + k * k + l * l)) << h << k << l;
            EXPECT_GE(static_cast<double>(hi), q - 50.0 * (h * h + k * k + l * l)) << h << k << l;
            ++tested;
          }
        }
  }
  // Guards against loops that check nothing; the full count is 200 * 179 * 2 = 71600.
  EXPECT_GT(tested, 0);
}

TEST(CelfindSearch, TriclinicFilterKeepsTriplesWhoseRangeTouchesTheLine) {
  N_SEARCH = 2;
  NUNIND_LIMIT = 1;
  NUNIND(1) = 0;
  // A = 0.02, B = 0.03, C = 0.04 +- 0.001, D = E = F = 0: line 1 is (1 0 0), line 2 (0 1 1).
  const long long lo[6] = {1900000, 2900000, 3900000, 0, 0, 0}, hi[6] = {2100000, 3100000, 4100000, 0, 0, 0};
  IQ_OBS(1) = 2100000 + 100, IQ_ERR(1) = 100;  // touches Qmax + error exactly
  // The minimum of (0 1 1) is 2900000 + 3900000 = 6800000, which is also the upper end of this
  // line's window.
  IQ_OBS(2) = 6800000 - 50, IQ_ERR(2) = 50;    // touches Qmin - error exactly
  NCAND(1, 1) = NCAND(2, 1) = 0;
  append_candidate(1, 1, 1, 0, 0);
  append_candidate(1, 1, 0, 1, 0);
  append_candidate(2, 1, 0, 1, 1);
  // The final 1 is the level read; survivors and the unindexed count appear at level 2.
  TRI_FILTER(lo[0], lo[1], lo[2], lo[3], lo[4], lo[5], hi[0], hi[1], hi[2], hi[3], hi[4], hi[5], 1);
  EXPECT_EQ(NUNIND(2), 0);
  ASSERT_EQ(NCAND(1, 2), 1);
  EXPECT_EQ(HCAND(1, 1, 2), 1);
  EXPECT_EQ(NCAND(2, 2), 1);
  // One unit further and line 2 loses its triple: the domain is rejected.
  IQ_OBS(2) -= 1;
  TRI_FILTER(lo[0], lo[1], lo[2], lo[3], lo[4], lo[5], hi[0], hi[1], hi[2], hi[3], hi[4], hi[5], 1);
  EXPECT_EQ(NUNIND(2), 1);
}

TEST(CelfindSearch, TriclinicVolumeTestAndArccosine) {
  // The limits are squared volumes: 210 squared is 44100, between 10000 and 160000.
  VOL2_MAX = 400.0f * 400.0f;
  VOL2_MIN = 100.0f * 100.0f;
  VOL2_CAP = 2500.0f * 2500.0f;
  // An orthorhombic metric a = 5, b = 6, c = 7: V = 210.
  const float A = 1 / 25.0f, B = 1 / 36.0f, C = 1 / 49.0f;
  TRI_VOLUME_TEST(A * 0.999f, B * 0.999f, C * 0.999f, 0, 0, 0, A * 1.001f, B * 1.001f, C * 1.001f, 0.0001f, 0.0001f,
                  0.0001f);
  EXPECT_EQ(VOL_REJECT, 0);
  // The limit drops to 40000, below the squared volume even at the small end of the domain (about
  // 43970), so the whole domain is out.
  VOL2_MAX = 200.0f * 200.0f;
  TRI_VOLUME_TEST(A * 0.999f, B * 0.999f, C * 0.999f, 0, 0, 0, A * 1.001f, B * 1.001f, C * 1.001f, 0.0001f, 0.0001f,
                  0.0001f);
  EXPECT_EQ(VOL_REJECT, -1);
  // A domain without positive determinant is rejected whatever the shell.
  VOL2_MAX = 1e12f;
  // An off-diagonal term of at least 1 outweighs products of the diagonal terms, at most about
  // 0.0011, making the determinant negative.
  TRI_VOLUME_TEST(A, B, C, 1.0f, 0, 0, A, B, C, 1.1f, 0, 0);
  EXPECT_EQ(VOL_REJECT, -1);

  // Near -1 and 1 the result snaps to the exact end: a plain arccosine would be about 0.01 rad, or
  // 0.57 degree, away.
  EXPECT_FLOAT_EQ(SAFE_ACOS(-0.99995f), PI_CONST);
  EXPECT_FLOAT_EQ(SAFE_ACOS(0.99995f), 0.0f);
  EXPECT_NEAR(SAFE_ACOS(0.5f), 3.14159265f / 3, 1e-6f);
}

TEST(CelfindSearch, EmptyCubicSearchReportsSevenZeros) {
  runtime_units::open(OUT_UNIT, suite_testing::scratch_file("empty.ind"), {.status = "replace"});
  reset_listing_position();
  run_stopped = false;
  // A step count of 0 leaves no cell edge to try, so the seven level counters stay at zero.
  CUBIC_SEARCH(3.0f, 25.0f, 0);
  runtime_units::close(OUT_UNIT);
  std::ifstream in(suite_testing::scratch_file("empty.ind"));
  std::stringstream text;
  text << in.rdbuf();
  std::string zeros(12, ' ');
  for (int L = 1; L <= 7; ++L) zeros += "       0";
  EXPECT_EQ(text.str(), std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :\n" + zeros + "\n");
}

TEST(CelfindSearch, CubicSearchFindsItsCellAfterATriclinicSearch) {
  // Lines of a primitive cubic cell a = 4.12 A (index sums 1..10 without 7).
  const float a = 4.12f;
  const int sums[] = {1, 2, 3, 4, 5, 6, 8, 9, 10};
  // Earlier tests leave values in the shared state, so it is cleared before the lines are filled
  // in.
  job_settings = {};
  observed_lines = {};
  search_state = {};
  HALF_WAVE = 1.540598f / 2;
  TTH_TOL = 0.045f;
  for (int i = 1; i <= 9; ++i) {
    D_OBS(i) = a / std::sqrt(static_cast<float>(sums[i - 1]));
    TTH_OBS(i) = 2 * std::asin(HALF_WAVE / D_OBS(i)) * RAD_TO_DEG;
    // From Bragg's law, the error in d is d * dtheta / tan(theta), with 0.015 degree in theta; for
    // the first line it is about 0.0057.
    D_ERR(i) = D_OBS(i) * DEG_TO_RAD * 0.015f / std::tan(TTH_OBS(i) / 2 * DEG_TO_RAD);
    Q_OBS(i) = 1 / (D_OBS(i) * D_OBS(i));
    Q_ERR(i) = 2 * D_ERR(i) / (D_OBS(i) * D_OBS(i) * D_OBS(i));
    IQ_OBS(i) = static_cast<int>(1e8 * Q_OBS(i));
    IQ_ERR(i) = static_cast<int>(1e8 * Q_ERR(i));
  }
  N_LINES = N_SEARCH = N_READ = 9;
  QTOL_LAST_N = QTOL_LAST_ALL = 2 * Q_OBS(9) * TTH_TOL * DEG_TO_RAD / std::tan(TTH_OBS(9) / 2 * DEG_TO_RAD);
  FOM_MIN = 10.0f;
  VOL_SHELL_MIN = job_settings.VOLMIN = 0.0f;
  VOL_SHELL_MAX = VOL_MAX_GLOBAL = job_settings.VOLMAX = 2500.0f;
  runtime_units::open(OUT_UNIT, suite_testing::scratch_file("cubic.ind"), {.status = "replace"});
  runtime_units::open(CONDENSED_UNIT, suite_testing::scratch_file("cubic.ucp"), {.status = "replace"});
  reset_listing_position();
  celfind_refine::reset_solution_store();
  N_TRIALS = 0;
  run_stopped = false;
  CAND_COPY_FLAG = false;  // as a triclinic final stage leaves it
  // Since a = d * sqrt(sum) and the sum is at least 1, no cubic cell can have an edge below the
  // first d, less its error.
  const float a_start = D_OBS(1) - D_ERR(1);
  // Steps of 0.4 from about 4.114 to 25 give 53.2, cut to 53.
  CUBIC_SEARCH(a_start, 25.0f, static_cast<int>((25.0f - a_start) / 0.4f + 1.0f));
  runtime_units::close(OUT_UNIT);
  runtime_units::close(CONDENSED_UNIT);
  ASSERT_EQ(celfind_refine::N_STORED, 1);
  EXPECT_NEAR(celfind_refine::STORED_CELL(1, 1), a, 2e-4f);
  // The search lowers the global volume limit from 2500 to that of the cell found, about 69.93.
  EXPECT_NEAR(VOL_MAX_GLOBAL, a * a * a, 0.1f);
  celfind_refine::reset_solution_store();
}

}  // namespace
