// Refinement of trial cells: dual cells, reduced cells, the duplicate test,
// the least-squares refinement of a cubic trial cell and the ordered listing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "celfind_refine.h"
#include "celfind_refine_internal.h"
#include "celfind_shared.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using namespace celfind_shared;
using namespace celfind_refine;

// The dual of the dual must give the first cell back, so each case goes through DUAL_CELL_CHECK
// twice and needs no table of reciprocal values.
TEST(CelfindRefine, DualCellIsItsOwnInverse) {
  struct dual_case {
    int system, n_par;
    std::array<float, 6> cell;
  };
  // Only the free parameters of each system are given, in packed order; the remaining places of
  // the array are zero.
  const dual_case cases[] = {{1, 1, {5.431f}},
                             {2, 2, {4.2f, 7.9f}},
                             {3, 2, {5.0f, 8.0f}},
                             {4, 3, {8.48f, 6.96f, 5.40f}},
                             {5, 4, {7.0f, 5.5f, 9.0f, 105.0f}},
                             {6, 6, {6.1f, 7.3f, 8.2f, 98.0f, 84.0f, 107.0f}}};
  ALL_LINES_PASS = 0;
  for (const dual_case& c : cases) {
    for (int j = 1; j <= 6; ++j) CELL_PAR(j) = c.cell[j - 1];
    float status = 0;
    int count = 5;
    // Starts with the wrong answer, so a call that never sets the flag is noticed.
    bool diverged = true;
    DUAL_CELL_CHECK(c.system, c.n_par, status, count, diverged);
    ASSERT_FALSE(diverged);
    for (int j = 1; j <= 6; ++j) CELL_PAR(j) = DUAL_PAR(j);
    DUAL_CELL_CHECK(c.system, c.n_par, status, count, diverged);
    ASSERT_FALSE(diverged);
    // The tolerance is relative, 2e-4 of each parameter: about 0.0011 for 5.431.
    for (int j = 1; j <= c.n_par; ++j) EXPECT_NEAR(DUAL_PAR(j), c.cell[j - 1], 2e-4f * c.cell[j - 1]) << c.system;
    EXPECT_EQ(count, 5);
  }
  // The reciprocal of a hexagonal a is 2 / (sqrt(3) a).
  CELL_PAR(1) = 5.0f, CELL_PAR(2) = 8.0f;
  float status = 0;
  int count = 0;
  bool diverged = false;
  DUAL_CELL_CHECK(3, 2, status, count, diverged);
  // This pins the absolute value, 0.23094 for a = 5, which a round trip alone cannot check.
  EXPECT_NEAR(DUAL_PAR(1), 2.0f / (std::sqrt(3.0f) * 5.0f), 1e-6f);
}

TEST(CelfindRefine, DivergedAnglesRejectTheCell) {
  struct divergence_case {
    int system, n_par;
    std::array<float, 3> angles;
    bool diverged;
  };
  // Beta of 0 or 180 has a zero sine, and 60, 60, 120 is flat because alpha + beta = gamma;
  // neither has a volume. 179.9 is extreme but still a cell.
  const divergence_case cases[] = {{5, 4, {0.0f}, true},          {5, 4, {180.0f}, true},
                                   {5, 4, {179.9f}, false},       {6, 6, {60.0f, 60.0f, 120.0f}, true},
                                   {6, 6, {98.0f, 84.0f, 107.0f}, false}};
  ALL_LINES_PASS = 0;
  for (const divergence_case& c : cases) {
    CELL_PAR(1) = 5.0f, CELL_PAR(2) = 6.0f, CELL_PAR(3) = 7.0f;
    for (int j = 0; j < 3; ++j) CELL_PAR(4 + j) = c.angles[j];
    float status = 0;
    int count = 3;
    bool diverged = !c.diverged;
    DUAL_CELL_CHECK(c.system, c.n_par, status, count, diverged);
    EXPECT_EQ(diverged, c.diverged) << c.angles[0];
    // A rejected cell sets the status to -1000 and takes one off the count, 3 to 2; an accepted
    // cell leaves both alone.
    EXPECT_EQ(status, c.diverged ? -1000.0f : 0.0f);
    EXPECT_EQ(count, c.diverged ? 2 : 3);
  }
  CELL_PAR(4) = 179.9f;
  float status = 0;
  int count = 0;
  bool diverged = true;
  DUAL_CELL_CHECK(5, 4, status, count, diverged);
  // The dual angle is the supplement in degrees: 180 - 179.9 = 0.1.
  EXPECT_NEAR(DUAL_PAR(4), 0.1f, 1e-4f);
}

TEST(CelfindRefine, ReducedCellsInTheirConventionalArrangement) {
  struct reduced_case {
    std::array<float, 6> in, out;
  };
  // In turn: already conventional; oblique angle moved from gamma to beta; nearly equal pair of a
  // right-angled cell put first; mixed acute and obtuse angles made all obtuse.
  const reduced_case cases[] = {
      {{5, 6, 7, 90, 100, 90}, {5, 6, 7, 90, 100, 90}},
      {{5, 7, 6, 90, 90, 100}, {5, 6, 7, 90, 100, 90}},
      {{4.0f, 7.0f, 7.02f, 90, 90, 90}, {7.02f, 7.0f, 4.0f, 90, 90, 90}},
      {{5, 6, 7, 80, 80, 100}, {5, 6, 7, 100, 100, 100}},
  };
  // REDUCED_CELL reads both tolerances from shared state, so they are set before the loop.
  LENGTH_TOL = 0.03f;
  ANGLE_TOL = 0.15f;
  for (const reduced_case& c : cases) {
    std::array<float, 6> r{};
    float volume = 0;
    REDUCED_CELL(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5], r[0], r[1], r[2], r[3], r[4], r[5], volume);
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(r[j], c.out[j], 0.05f) << "parameter " << j << " of " << c.in[4];
  }
}

TEST(CelfindRefine, DuplicateCellsAreRecognised) {
  LENGTH_TOL = 0.03f;
  ANGLE_TOL = 0.15f;
  // Makes the given cell the only stored solution, replacing that of the step before.
  const auto store = [](std::array<float, 6> cell) {
    N_STORED = 1;
    for (int j = 1; j <= 6; ++j) STORED_CELL(j, 1) = cell[j - 1];
  };
  store({10.00f, 8.00f, 5.00f, 90, 90, 90});
  // The lengths come in another order and differ by 0.02 and 0.01, both under 0.03. In the next
  // check 8.05 is 0.05 away and fails.
  EXPECT_TRUE(detail::duplicate_of_stored({8.02f, 10.01f, 5.00f, 90, 90, 90}));
  EXPECT_FALSE(detail::duplicate_of_stored({8.05f, 10.01f, 5.00f, 90, 90, 90}));
  // a = b within the tolerance and c apart: alpha and beta may be exchanged.
  store({6.00f, 6.01f, 9.00f, 80.0f, 85.0f, 95.0f});
  EXPECT_TRUE(detail::duplicate_of_stored({6.01f, 6.00f, 9.00f, 85.0f, 80.0f, 95.0f}));
  // Adjacent lengths equal, the outer pair 0.04 apart: only the plain comparison holds.
  store({10.00f, 10.02f, 10.04f, 80.0f, 85.0f, 95.0f});
  EXPECT_FALSE(detail::duplicate_of_stored({10.00f, 10.02f, 10.04f, 85.0f, 80.0f, 95.0f}));
  EXPECT_TRUE(detail::duplicate_of_stored({10.00f, 10.02f, 10.04f, 80.0f, 85.0f, 95.0f}));
  // The store is shared between tests, so it is left empty.
  N_STORED = 0;
}

// Lines of a primitive cubic cell a = 4.12 A (index sums 1..10 without 7),
// moved by `offset` degrees 2-theta, as the search hands them over.
class CubicTrial : public testing::Test {
 protected:
  // Refinement writes to both units and counts in shared state, so each test gets fresh files, an
  // empty store and a cleared stop flag.
  void SetUp() override {
    runtime_units::open(OUT_UNIT, suite_testing::scratch_file("trial.ind"));
    runtime_units::open(CONDENSED_UNIT, suite_testing::scratch_file("trial.ucp"));
    reset_listing_position();
    reset_solution_store();
    N_TRIALS = 0;
    run_stopped = false;
  }
  void TearDown() override {
    runtime_units::close(OUT_UNIT);
    runtime_units::close(CONDENSED_UNIT);
  }

  void set_lines(float offset) {
    const float a = 4.12f, lambda = 1.540598f;
    // Sums of three squares, so d = a / sqrt(sum); 7 is left out because no three integer squares
    // add up to it.
    const int sums[] = {1, 2, 3, 4, 5, 6, 8, 9, 10};
    const std::vector<std::array<int, 3>> triples[] = {{{1, 0, 0}}, {{1, 1, 0}}, {{1, 1, 1}},
                                                       {{2, 0, 0}}, {{2, 1, 0}}, {{2, 1, 1}},
                                                       {{2, 2, 0}}, {{2, 2, 1}, {3, 0, 0}}, {{3, 1, 0}}};
    HALF_WAVE = lambda / 2;
    TTH_TOL = 0.045f;
    for (int i = 1; i <= 9; ++i) {
      const float d = a / std::sqrt(static_cast<float>(sums[i - 1]));
      const float tth = 2 * std::asin(HALF_WAVE / d) * RAD_TO_DEG + offset;
      // Differentiating Bragg's law gives dd = d * dtheta / tan(theta), here for 0.015 degrees in
      // theta.
      const float dd = d * DEG_TO_RAD * 0.015f / std::tan(tth / 2 * DEG_TO_RAD);
      TTH_OBS(i) = tth;
      // Taken from the moved angle, so the offset also reaches d and Q, as it would in measured
      // data.
      D_OBS(i) = HALF_WAVE / std::sin(tth / 2 * DEG_TO_RAD);
      D_ERR(i) = dd;
      Q_OBS(i) = 1 / (D_OBS(i) * D_OBS(i));
      // From Q = 1/d^2 follows dQ = 2 dd / d^3.
      Q_ERR(i) = 2 * dd / (D_OBS(i) * D_OBS(i) * D_OBS(i));
      // Emptied first, because the candidates below are appended.
      NCAND(i, 7) = 0;
      for (const auto& t : triples[i - 1]) append_candidate(i, 7, t[0], t[1], t[2]);
    }
    N_LINES = N_SEARCH = N_READ = 9;
    QTOL_LAST_N = QTOL_LAST_ALL = 2 * Q_OBS(9) * TTH_TOL * DEG_TO_RAD / std::tan(TTH_OBS(9) / 2 * DEG_TO_RAD);
    HMAX_N = HMAX_ALL = 3;
    NUNIND(7) = 0;
    NUNIND_LIMIT = 1;
    FOM_MIN = 10.0f;
    EXTENDED_SEARCH = 0;
    job_settings.VOLMIN = 0.0f;
    VOL_MAX_GLOBAL = job_settings.VOLMAX = 2500.0f;
    DENSITY_MODE = 1;
    CAND_COPY_FLAG = true;
    N_SOL_SYSTEM = 0;
    // The starting a is 0.0031 A too long, which leaves the refinement something to correct.
    LAST_SOL(1) = 4.1231f;
  }
};

TEST_F(CubicTrial, RefinesStoresAndReportsTheCell) {
  set_lines(0.0f);
  ZERO_REFINE = 0;
  TRIAL_CELL_REFINEMENT(1, 1, 0.0f);
  EXPECT_GT(REFINE_STATUS, 10.0f);
  EXPECT_EQ(N_STORED, 1);
  EXPECT_EQ(N_TRIALS, 1);
  EXPECT_NEAR(PREV_DIRECT(1), 4.12f, 2e-4f);
  // The volume limit comes down from 2500 to that of the cell found, about 69.93.
  EXPECT_NEAR(VOL_MAX_GLOBAL, 4.12f * 4.12f * 4.12f, 0.1f);
  EXPECT_EQ(NCAND(8, 8), 2);  // 221 and 300 both index line 8
  // Closed so that the stream below finds the complete line in the file.
  runtime_units::close(CONDENSED_UNIT);
  std::ifstream ucp(suite_testing::scratch_file("trial.ucp"));
  std::string line;
  std::getline(ucp, line);
  EXPECT_EQ(line.size(), 122u);
  EXPECT_EQ(line.substr(0, 8), "  4.1200");
  // Six fields of 8 and 4 blanks come before the system name, hence offset 52.
  EXPECT_EQ(line.substr(52, 8), "Cubic   ");
}

TEST_F(CubicTrial, RefinesAZeroShift) {
  set_lines(0.03f);
  ZERO_REFINE = 1;
  TRIAL_CELL_REFINEMENT(1, 1, 0.0f);
  // Reset before the ASSERT, which leaves the test at once on failure and would pass the setting
  // on to later tests.
  ZERO_REFINE = 0;
  ASSERT_GT(REFINE_STATUS, 10.0f);
  EXPECT_NEAR(PREV_DIRECT(1), 4.12f, 2e-4f);
  // The shift is refined in radians of theta, so it is doubled and turned into degrees. Its sign
  // is that of a correction: lines moved by +0.03 give -0.03.
  EXPECT_NEAR(2 * CELL_PAR(2) * RAD_TO_DEG, -0.03f, 0.002f);
}

TEST_F(CubicTrial, RejectsACellBelowTheFigureOfMerit) {
  set_lines(0.0f);
  ZERO_REFINE = 0;
  // No cell reaches this merit, so even the exact one must be refused without being stored or
  // counted.
  FOM_MIN = 1.0e6f;
  TRIAL_CELL_REFINEMENT(1, 1, 0.0f);
  EXPECT_EQ(REFINE_STATUS, -1000.0f);
  EXPECT_EQ(N_STORED, 0);
  EXPECT_EQ(N_TRIALS, 0);
  EXPECT_EQ(N_SOL_SYSTEM, 0);
}

TEST(CelfindRefine, OrderedListingSortsTheReportsByMerit) {
  suite_testing::in_scratch_dir here;
  // The extension is longer than three characters, so the ordered name must keep its tail:
  // sample.ord06.
  run_files.input_name = "sample.cfd06";
  ASSERT_EQ(runtime_units::open(OUT_UNIT, "sample.ind", {.status = "replace"}), 0);
  reset_listing_position();
  reset_solution_store();
  write_listing("header");
  // "header" and its line end take characters 1 to 7, so this is 7 and the first report runs from
  // 8 to 16.
  HEADER_END = listing_position() - 1;
  const float merits[] = {12.0f, 40.0f, 25.0f};
  for (int s = 1; s <= 3; ++s) {
    REC_FIRST(s) = listing_position();
    write_listing("report " + std::to_string(s));
    REC_LAST(s) = listing_position() - 1;
    STORED_FOM(s) = merits[s - 1];
  }
  N_STORED = 3;
  WRITE_ORDERED_LISTING();
  std::ifstream ord("sample.ord06");
  std::stringstream text;
  text << ord.rdbuf();
  const std::string written = text.str();
  const std::size_t first = written.find("report 2"), second = written.find("report 3"), third = written.find("report 1");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // Searching backwards from position 0 can match only at the start, so this also checks that the
  // header comes first and that the reports are renumbered.
  EXPECT_EQ(written.rfind("header\n        SOLUTION NUMBER   1 /  3\nreport 2\n", 0), 0u);
  reset_solution_store();
}

}  // namespace
