// The numerical pieces of the engine against independent truth: the solution
// of the normal equations, box limits, restraints, the cell from the metric,
// background models, agreement factors by their published definitions and
// Berar's factor.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "cycle_report.h"
#include "lsq_agreement.h"
#include "lsq_background.h"
#include "lsq_cell.h"
#include "lsq_restraints.h"
#include "lsq_shifts.h"
#include "lsq_solver.h"
#include "lsq_test_support.h"
#include "profile_arrays.h"

namespace {

using namespace control_model;
using work_arrays::RJAC;
using work_arrays::VX;

class Lsq_Numerics : public lsq_test_support::Lsq_Test {};

TEST_F(Lsq_Numerics, SolutionInverseAndConditionOfTheNormalEquations) {
  // A = [[4,2,0],[2,5,1],[0,1,3]], b = A (1,-1,2)
  lsq_state::Begin_Normal_Equations(3);
  const double A[3][3] = {{4, 2, 0}, {2, 5, 1}, {0, 1, 3}};
  for (int j = 1; j <= 3; ++j)
    for (int k = j; k <= 3; ++k) lsq_state::Add_Matrix_Element(j, k, A[j - 1][k - 1]);
  const double x[3] = {1, -1, 2};
  for (int j = 1; j <= 3; ++j) lsq_state::Add_Vector_Element(j, A[j - 1][0] * x[0] + A[j - 1][1] * x[1] + A[j - 1][2] * x[2]);
  float condition = 0.0f;
  ASSERT_TRUE(lsq_solver::Invert_Normal_Matrix(3, condition));
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(VX(j), x[j - 1], 1e-6);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      double product = 0.0;
      for (int j = 1; j <= 3; ++j) product += A[i - 1][j - 1] * RJAC(j, k);
      EXPECT_NEAR(product, i == k ? 1.0 : 0.0, 1e-6);
    }
  // ||A|| = 8, ||A^-1|| = max row sum of the inverse (det 44): rows (14,-6,2), (-6,12,-4), (2,-4,16) / 44
  EXPECT_NEAR(condition, 8.0 * 22.0 / 44.0, 1e-5);
  // one parameter: the element inverted directly, condition 1
  lsq_state::Begin_Normal_Equations(1);
  lsq_state::Add_Matrix_Element(1, 1, 4.0);
  lsq_state::Add_Vector_Element(1, 2.0);
  ASSERT_TRUE(lsq_solver::Invert_Normal_Matrix(1, condition));
  EXPECT_FLOAT_EQ(RJAC(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(VX(1), 0.5f);
  EXPECT_FLOAT_EQ(condition, 1.0f);
}

TEST_F(Lsq_Numerics, SingularMatricesAreRefused) {
  // two parameters with identical derivatives
  lsq_state::Begin_Normal_Equations(2);
  const std::vector<float> d = {1.0f, 1.0f};
  for (int i = 0; i < 10; ++i) lsq_state::Add_Observation(1.0, 1.0, d);
  float condition = 0.0f;
  EXPECT_FALSE(lsq_solver::Invert_Normal_Matrix(2, condition));
  EXPECT_EQ(lsq_solver::Dependent_Parameters(2), (std::vector<int>{1, 2}));
  // parameter 4 is the sum of parameters 1 and 3, parameter 2 stands apart
  // (columns of very different sizes, sums exact in binary); parameter 5
  // follows the dependency
  lsq_state::Begin_Normal_Equations(5);
  std::mt19937 random(7u);
  std::uniform_int_distribution<int> u(-64, 64);
  for (int i = 0; i < 40; ++i) {
    const float d1 = u(random) / 64.0f, d2 = 128.0f * u(random), d3 = u(random) / 8192.0f;
    lsq_state::Add_Observation(1.0, 1.0, std::vector<float>{d1, d2, d3, d1 + d3, u(random) / 64.0f});
  }
  EXPECT_FALSE(lsq_solver::Invert_Normal_Matrix(5, condition));
  EXPECT_EQ(lsq_solver::Dependent_Parameters(5), (std::vector<int>{1, 3, 4}));
  // an invertible matrix has no dependency
  lsq_state::Begin_Normal_Equations(2);
  lsq_state::Add_Observation(1.0, 1.0, std::vector<float>{1.0f, 0.0f});
  lsq_state::Add_Observation(1.0, 1.0, std::vector<float>{0.0f, 1.0f});
  EXPECT_TRUE(lsq_solver::Dependent_Parameters(2).empty());
  // a zero diagonal is found by number; exactly 1e-30 passes
  lsq_state::Begin_Normal_Equations(3);
  lsq_state::Add_Matrix_Element(1, 1, 1.0);
  lsq_state::Add_Matrix_Element(2, 2, 1.0e-30);
  EXPECT_EQ(lsq_solver::Singular_Parameter(3), 3);
}

TEST_F(Lsq_Numerics, BlockedAccumulationEqualsTheSumOverPoints) {
  // sparse and dense blocks, in two orders, against a plain double sum
  const int n = 6, points = 700;
  std::vector<std::vector<float>> rows;
  std::mt19937 random(3u);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < points; ++i) {
    std::vector<float> r(n, 0.0f);
    for (int j = 0; j < n; ++j)
      if (i < 300 ? j < 2 : true) r[j] = u(random);
    rows.push_back(r);
  }
  std::vector<double> plain(n * n, 0.0), rhs(n, 0.0);
  for (int i = 0; i < points; ++i) {
    const double w = 1.0 + i % 3, delta = 0.5 - (i % 7);
    for (int j = 0; j < n; ++j) {
      rhs[j] += w * rows[i][j] * delta;
      for (int k = j; k < n; ++k) plain[k * n + j] += w * rows[i][j] * rows[i][k];
    }
  }
  for (int order = 0; order < 2; ++order) {
    lsq_state::Begin_Normal_Equations(n);
    for (int c = 0; c < points; ++c) {
      const int i = order == 0 ? c : points - 1 - c;
      lsq_state::Add_Observation(1.0 + i % 3, 0.5 - (i % 7), rows[i]);
    }
    for (int j = 1; j <= n; ++j) {
      EXPECT_NEAR(lsq_state::Normal_Element(j, j), plain[(j - 1) * n + j - 1], 1e-9);
      for (int k = j; k <= n; ++k) EXPECT_NEAR(lsq_state::Normal_Element(j, k), plain[(k - 1) * n + j - 1], 1e-9);
      EXPECT_NEAR(lsq_state::Normal_Vector[j - 1], rhs[j - 1], 1e-9);
    }
  }
}

// A shift that reverses the last one without shrinking below 0.75 of it is
// halved and the last one is kept. The previous shift starts at 0, whose sign
// is +1: a negative shift is halved, cycle after cycle, until a positive one
// is taken.
TEST_F(Lsq_Numerics, DampingHalvesOscillatingShifts) {
  std::vector<float> prev = {0.0f, 0.0f, 1.0f, 1.0f};
  VX(1) = -1.0f;  // first cycle, negative: halved
  VX(2) = 2.0f;   // first cycle, positive: kept
  VX(3) = -0.8f;  // sign change keeping 0.8 of the last shift: halved, Shift_Prev kept
  VX(4) = -0.7f;  // sign change shrinking below 0.75: kept
  lsq_solver::Damp_Shifts(4, prev);
  EXPECT_FLOAT_EQ(VX(1), -0.5f);
  EXPECT_FLOAT_EQ(VX(2), 2.0f);
  EXPECT_FLOAT_EQ(VX(3), -0.4f);
  EXPECT_FLOAT_EQ(VX(4), -0.7f);
  EXPECT_FLOAT_EQ(prev[0], 0.0f);
  EXPECT_FLOAT_EQ(prev[1], 2.0f);
  EXPECT_FLOAT_EQ(prev[2], 1.0f);
  EXPECT_FLOAT_EQ(prev[3], -0.7f);
  // the next cycle: the negative shift is halved again, Shift_Prev still 0;
  // the shift that reverses the positive one is halved; an oscillating
  // parameter is halved again
  VX(1) = -0.9f;
  VX(2) = -1.9f;
  VX(3) = -0.9f;
  lsq_solver::Damp_Shifts(3, prev);
  EXPECT_FLOAT_EQ(VX(1), -0.45f);
  EXPECT_FLOAT_EQ(VX(2), -0.95f);
  EXPECT_FLOAT_EQ(VX(3), -0.45f);
  EXPECT_FLOAT_EQ(prev[0], 0.0f);
  EXPECT_FLOAT_EQ(prev[1], 2.0f);
  EXPECT_FLOAT_EQ(prev[2], 1.0f);
  // a positive shift is taken whole and stands as the previous one
  VX(1) = 0.3f;
  lsq_solver::Damp_Shifts(1, prev);
  EXPECT_FLOAT_EQ(VX(1), 0.3f);
  EXPECT_FLOAT_EQ(prev[0], 0.3f);
}

TEST_F(Lsq_Numerics, BoxLimitsStopTheFirstValueAndMoveTheOthersAlike) {
  using namespace work_arrays;
  Job_Options.Nre = 1;
  Job_Options.N_Refined = 3;
  NUMPAR(2) = 1;
  VLIM1(2) = 0.0f;
  VLIM2(2) = 1.0f;
  lsq_shifts::Clear_Shift_Flags(3);
  int count = 0;
  float first = 0.8f, second = 0.5f, free_value = 5.0f, on_bound = 0.5f;
  lsq_shifts::Apply_Shift(first, 0.5f, 1.0f, 2, count);  // clipped at 1.0, shift 0.2
  lsq_shifts::Apply_Shift(second, 9.0f, -1.0f, 2, count);  // moves by -0.2, untested
  lsq_shifts::Apply_Shift(free_value, 3.0f, 1.0f, 1, count);
  EXPECT_FLOAT_EQ(first, 1.0f);
  EXPECT_FLOAT_EQ(second, 0.3f);
  EXPECT_FLOAT_EQ(free_value, 8.0f);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(JPOUT(1), 2);
  lsq_shifts::Clear_Shift_Flags(3);
  lsq_shifts::Apply_Shift(on_bound, -0.5f, 1.0f, 2, count);  // exactly on the bound: inside
  EXPECT_FLOAT_EQ(on_bound, 0.0f);
  EXPECT_EQ(count, 1);
  lsq_shifts::List_Out_Of_Limits(true, count);
  EXPECT_NE(written(7).find("  -> Parameter no.:   2 Fixed to:     1.0000"), std::string::npos);
  EXPECT_NE(written(8).find(" => WARNING!! the following parameters have gone out of limits!"), std::string::npos);
}

TEST_F(Lsq_Numerics, RestraintsPullByTheAmountTheWeightsGive) {
  // Linear restraint 2 p1 = 3 with sigma 0.5, chi2 2: w = 8 on the diagonal times 4.
  Job_Options.N_Refined = 1;
  Job_Options.NLI = 1;
  auto& lr = Lin_Restraints(1);
  lr.Lin_N_Coef = 1;
  lr.Lin_Value = 3.0f;
  lr.Lin_Sigma = 0.5f;
  lr.Lin_Coef(1) = 2.0f;
  lr.Lin_Par(1) = 1;
  work_arrays::VALX(1) = 1.0f;
  lsq_state::Begin_Normal_Equations(1);
  lsq_restraints::Linear_Restraints(2.0f);
  EXPECT_DOUBLE_EQ(lsq_state::Normal_Element(1, 1), 8.0 * 4.0);
  EXPECT_DOUBLE_EQ(lsq_state::Normal_Vector[0], 2.0 * 8.0 * 1.0);
  EXPECT_FLOAT_EQ(lsq_state::Lin_Chi2, 8.0f);
  Job_Options.NLI = 0;

  // Distance from atom 1 (x refined) to the image (-x, -y, z + 1) of atom 2 at
  // the origin, cubic cell of 10 A: d = 10 |x1 - 0| ... with operator 2 and t = 0.
  Job_Options.Nph = 1;
  auto& phase = Phases(1);
  phase.Nat = 2;
  phase.Dis = 1;
  latx_crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, Cells.Phase_Cell(1), "A");
  Atoms(1).Atom_Par(1) = 0.2f;
  Atoms(1).Atom_Lcode(1) = 1;
  Atoms(1).Atom_Code(1) = 1.0f;
  auto& r = phase.Dist_Restraints(1);
  r.Dist_Atom1 = 1;
  r.Dist_Atom2 = 2;
  r.Dist_Int = 2;
  r.Dist_Value = 2.5f;
  r.Dist_Sigma = 0.1f;
  // a prior observation of x = 0.2 with weight w0, then the restraint (w = 1/0.01 = 100, g = 10)
  const double w0 = 40000.0;
  lsq_state::Begin_Normal_Equations(1);
  lsq_state::Add_Observation(w0, 0.0, std::vector<float>{1.0f});
  lsq_restraints::Soft_Restraints(1.0f);
  EXPECT_FLOAT_EQ(lsq_state::Dis_Calc(1, 1), 2.0f);
  EXPECT_EQ(lsq_state::Dis_Used(1), 1);
  float condition = 0.0f;
  ASSERT_TRUE(lsq_solver::Invert_Normal_Matrix(1, condition));
  const double w = 100.0, g = 10.0, delta = 0.5;
  EXPECT_NEAR(VX(1), w * g * delta / (w0 + w * g * g), 1e-6);
  // an unresolved atom is skipped, and so is an operator number outside the table
  for (const int op : {0, 37, -37}) {
    r.Dist_Int = op;
    lsq_restraints::Soft_Restraints(1.0f);
    EXPECT_EQ(lsq_state::Dis_Used(1), 0) << op;
  }
  r.Dist_Int = 2;
  r.Dist_Atom2 = 0;
  lsq_restraints::Soft_Restraints(1.0f);
  EXPECT_EQ(lsq_state::Dis_Used(1), 0);
}

TEST(Lsq_Rotation_Texts, SignedOperatorsAsImagesOfXyz) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{1, "x,y,z"},   {-1, "-x,-y,-z"}, {-3, "x,-y,z"}, {26, "-y,x-y,z"}, {-27, "x-y,x,-z"},
               {-33, "x,x-y,z"}, {-36, "-x,-x+y,z"}, {0, ""},       {37, ""},         {-37, ""}};
  for (const auto& c : cases) EXPECT_EQ(lsq_restraints::Rotation_Text(c.n), c.text) << c.n;
}

TEST_F(Lsq_Numerics, AngleRestraintAndRotationTable) {
  EXPECT_EQ(lsq_restraints::Rotation_Table(26)(2, 1), 1);  // -y, x-y, z: row 2 is (1, -1, 0)
  EXPECT_EQ(lsq_restraints::Rotation_Table(26)(2, 2), -1);
  Job_Options.Nph = 1;
  Job_Options.N_Refined = 0;
  auto& phase = Phases(1);
  phase.Nat = 3;
  phase.Ang = 1;
  latx_crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, Cells.Phase_Cell(1), "A");
  Atoms(1).Atom_Par(1) = 0.2f;  // (1, 0, 0) A from the vertex
  Atoms(3).Atom_Par(2) = 0.2f;  // (0, 1, 0) A from the vertex
  auto& r = phase.Ang_Restraints(1);
  r.Ang_Atom1 = 1;
  r.Ang_Atom2 = 2;
  r.Ang_Atom3 = 3;
  r.Ang_Int = {1, 1};
  r.Ang_Value = 95.0f;
  r.Ang_Sigma = 1.0f;
  lsq_state::Begin_Normal_Equations(0);
  lsq_restraints::Soft_Restraints(1.0f);
  EXPECT_NEAR(lsq_state::Ang_Calc(1, 1), 90.0f, 1e-4f);
  EXPECT_NEAR(lsq_state::Ang_Chi2(1), 25.0f, 1e-2f);
}

TEST_F(Lsq_Numerics, CellFromMetricCoefficients) {
  auto& pp = Phase_Patterns(1, 1);
  lsq_cell::Cell_Covariance cov{};
  lsq_cell::Cell_Values cell{};
  const float a0 = 5.0f, c0 = 8.0f;
  for (int l = 6; l <= 8; ++l) pp.Prof_Par(l) = 1.0f / (a0 * a0);
  for (int l = 6; l <= 8; ++l) {
    pp.Prof_Lcode(l) = 1;
    pp.Prof_Code(l) = 1.0f;
  }
  RJAC(1, 1) = 1.0e-10f;
  lsq_cell::Cell_From_Metric(1, cov, cell, 1);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(cell[j], a0, 1e-5f);
  for (int j = 3; j < 6; ++j) EXPECT_FLOAT_EQ(cell[j], 90.0f);
  // sigma(a) from d a / d A = -a^3 / 2 per coefficient, three fully correlated coefficients
  EXPECT_NEAR(cov(1, 1), 3.0f * 0.5f * a0 * a0 * a0 * 1.0e-5f / 3.0f, 2e-6f);
  EXPECT_FLOAT_EQ(cov(4, 4), 0.0f);
  // hexagonal: A = B = F = 4/(3 a^2), C = 1/c^2
  for (int l = 6; l <= 11; ++l) pp.Prof_Lcode(l) = 0;
  pp.Prof_Par(6) = pp.Prof_Par(7) = pp.Prof_Par(11) = 4.0f / (3.0f * a0 * a0);
  pp.Prof_Par(8) = 1.0f / (c0 * c0);
  pp.Prof_Par(9) = pp.Prof_Par(10) = 0.0f;
  lsq_cell::Cell_From_Metric(1, cov, cell, 1);
  EXPECT_NEAR(cell[0], a0, 1e-5f);
  EXPECT_NEAR(cell[1], a0, 1e-5f);
  EXPECT_NEAR(cell[2], c0, 1e-5f);
  EXPECT_NEAR(cell[3], 90.0f, 1e-4f);
  EXPECT_NEAR(cell[4], 90.0f, 1e-4f);
  EXPECT_NEAR(cell[5], 120.0f, 1e-3f);
  EXPECT_FLOAT_EQ(cov(1, 1), 0.0f);
}

TEST_F(Lsq_Numerics, BackgroundModels) {
  auto& pat = Patterns(1);
  pat.NPTS = 6;
  pat.Job = 0;
  pat.Thmin = 0.0f;
  pat.Step = 2.0f;
  pat.Thmax = 10.0f;
  pat.ConstStep = 1;
  pat.Yobs_Max = 1000.0f;
  for (int i = 1; i <= 6; ++i) work_arrays::TXV(i, 1) = 2.0f * (i - 1);
  // points at 3 and 7 with heights 10 and 30: flat before 3 and after 7
  pat.Nba = 2;
  pat.Nba_Sign = 1;
  pat.Bck_Pos(1) = 3.0f;
  pat.Bck_Pos(2) = 7.0f;
  pat.Glb_Par(14) = 10.0f;
  pat.Glb_Par(15) = 30.0f;
  lsq_background::Set_Background_Flags();
  lsq_background::Compute_Background(1);
  const float expected[6] = {10, 10, 15, 25, 30, 30};
  for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(work_arrays::BK(i, 1), expected[i - 1]) << i;
  // polynomial: B0 + B1 t with t = max(x, 0.1)/Bkpos - 1 (a pattern calculation keeps every value)
  pat.Nba = 0;
  pat.Job = 2;
  pat.Bkpos = 5.0f;
  pat.Glb_Par(14) = 100.0f;
  pat.Glb_Par(15) = 200.0f;
  lsq_background::Set_Background_Flags();
  lsq_background::Compute_Background(1);
  EXPECT_FLOAT_EQ(work_arrays::BK(1, 1), 100.0f + 200.0f * (0.1f / 5.0f - 1.0f));
  EXPECT_FLOAT_EQ(work_arrays::BK(6, 1), 300.0f);
  // the inverse powers B9/x + B10/x^2 + B11/x^3 (at x = 6, point 4), each alone and together
  const float x6 = 6.0f, t6 = x6 / 5.0f - 1.0f;
  const struct {
    float b9, b10, b11;
  } inverse[] = {{40.0f, 0.0f, 0.0f}, {0.0f, -30.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, {40.0f, -30.0f, 20.0f}};
  for (const auto& c : inverse) {
    pat.Glb_Par(23) = c.b9, pat.Glb_Par(24) = c.b10, pat.Glb_Par(25) = c.b11;
    lsq_background::Compute_Background(1);
    EXPECT_FLOAT_EQ(work_arrays::BK(4, 1), 100.0f + 200.0f * t6 + c.b9 / x6 + c.b10 / (x6 * x6) + c.b11 / (x6 * x6 * x6))
        << c.b9 << " " << c.b10 << " " << c.b11;
  }
  pat.Glb_Par(23) = pat.Glb_Par(24) = pat.Glb_Par(25) = 0.0f;
  // in a refinement negative values and values above Ymax become 0
  pat.Job = 0;
  pat.Glb_Par(15) = -200.0f;
  pat.Yobs_Max = 250.0f;
  lsq_background::Compute_Background(1);
  EXPECT_FLOAT_EQ(work_arrays::BK(1, 1), 0.0f);    // 100 + 196 = 296 is above Ymax
  EXPECT_FLOAT_EQ(work_arrays::BK(6, 1), 0.0f);    // negative
  EXPECT_FLOAT_EQ(work_arrays::BK(4, 1), 100.0f - 200.0f * 0.2f);
  // and so do those of the whole store beyond the points (a NaN stays as it is)
  const int top = work_arrays::BK.extent(1);
  work_arrays::BK(top, 1) = 500.0f, work_arrays::BK(top - 1, 1) = std::nanf(""), work_arrays::BK(top - 5, 1) = 20.0f;
  work_arrays::BK(top - 6, 1) = -1.0f;
  lsq_background::Compute_Background(1);
  EXPECT_FLOAT_EQ(work_arrays::BK(top, 1), 0.0f);
  EXPECT_TRUE(std::isnan(work_arrays::BK(top - 1, 1)));
  EXPECT_FLOAT_EQ(work_arrays::BK(top - 5, 1), 20.0f);
  EXPECT_FLOAT_EQ(work_arrays::BK(top - 6, 1), 0.0f);
  // a store of many pages, as the standard limits make it: values alone in
  // its middle, between pages never touched, are cleared as well
  work_arrays::BK.deallocate();
  work_arrays::BK.allocate(latx::bounds{1, run_dimensions::Standard_MaxPOINT}, latx::bounds{1, 1});
  const int middle = run_dimensions::Standard_MaxPOINT / 2;
  work_arrays::BK(middle, 1) = -3.0f, work_arrays::BK(middle + 1, 1) = 300.0f, work_arrays::BK(middle + 2, 1) = 7.0f;
  lsq_background::Compute_Background(1);
  EXPECT_FLOAT_EQ(work_arrays::BK(middle, 1), 0.0f);
  EXPECT_FLOAT_EQ(work_arrays::BK(middle + 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(work_arrays::BK(middle + 2, 1), 7.0f);
}

// A small pattern: five points, point 2 inside an excluded region and point 4 without reflection.
class Agreement : public lsq_test_support::Lsq_Test {
 protected:
  void SetUp() override {
    Lsq_Test::SetUp();
    auto& pat = Patterns(1);
    pat.NPTS = 5;
    pat.Thmin = 10.0f;
    pat.Step = 1.0f;
    pat.ConstStep = 1;
    pat.Nex = 1;
    pat.Excl_Low(1) = 10.8f;
    pat.Excl_High(1) = 11.2f;
    for (int i = 1; i <= 5; ++i) {
      work_arrays::TXV(i, 1) = 9.0f + i;
      work_arrays::Y(i, 1) = yo[i - 1];
      work_arrays::YC(i, 1) = yc[i - 1];
      work_arrays::BK(i, 1) = yb[i - 1];
      work_arrays::VAR(i, 1) = var[i - 1];
      work_arrays::KR(i, 1) = i == 4 ? 0 : profile_arrays::Kr_Code(1, 1);
    }
    Job_Options.N_Refined = 1;
    Job_Options.NCY = 5;
    lsq_state::Pattern_Nused(1) = 4;
    lsq_state::Pattern_Nfit(1) = 3;
  }
  const float yo[5] = {120, 999, 260, 95, 180}, yc[5] = {15, 0, 150, 0, 70}, yb[5] = {100, 0, 100, 100, 100},
              var[5] = {120, 999, 260, 95, 180};
};

TEST_F(Agreement, FactorsEqualTheirDefinitions) {
  lsq_agreement::Agreement_Sums(1, 1, 0);
  lsq_agreement::Pattern_Statistics(1);
  const int set_a[4] = {1, 3, 4, 5}, set_b[3] = {1, 3, 5};
  auto check = [&](const lsq_state::Point_Set_Statistics& s, const int* pts, int n) {
    double ydif = 0, yobs = 0, wyobs2 = 0, res = 0, ynet = 0, wynet2 = 0;
    for (int k = 0; k < n; ++k) {
      const int i = pts[k] - 1;
      const double D = yo[i] - yb[i] - yc[i];
      ydif += std::abs(D);
      yobs += yo[i];
      wyobs2 += yo[i] * yo[i] / var[i];
      res += D * D / var[i];
      ynet += yo[i] - yb[i];
      wynet2 += (yo[i] - yb[i]) * (yo[i] - yb[i]) / var[i];
    }
    const double rp = 100 * ydif / yobs, rwp = 100 * std::sqrt(res / wyobs2), rexp = 100 * std::sqrt((n - 1) / wyobs2);
    EXPECT_NEAR(s.Rp, rp, 1e-4 * rp);
    EXPECT_NEAR(s.Rwp, rwp, 1e-4 * rwp);
    EXPECT_NEAR(s.Rexp, rexp, 1e-4 * rexp);
    EXPECT_NEAR(s.Pattern_Chi2, res / (n - 1), 1e-4 * res);
    EXPECT_NEAR(s.cRp, 100 * ydif / ynet, 1e-3);
    EXPECT_NEAR(s.cRwp, 100 * std::sqrt(res / wynet2), 1e-3);
    EXPECT_NEAR(s.Residual, res, 1e-4 * res);
  };
  check(lsq_state::Stats_All(1), set_a, 4);
  check(lsq_state::Stats_Bragg(1), set_b, 3);
  // Durbin-Watson over consecutive points of set A: 1-3-4-5, across the excluded point
  double num = 0, prev = 0, res = 0;
  for (int k = 0; k < 4; ++k) {
    const int i = set_a[k] - 1;
    const double d = (yo[i] - yb[i] - yc[i]) / std::sqrt(var[i]);
    if (k > 0) num += (d - prev) * (d - prev);
    prev = d;
    res += d * d;
  }
  EXPECT_NEAR(lsq_state::Stats_All(1).DW, num / res, 1e-5);
  std::vector<std::string> tags(80, "L.S.");
  lsq_agreement::List_Agreement_Factors(1, true, true, 5, tags);
  EXPECT_NE(written(7).find(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
  EXPECT_NE(written(8).find(" => N-P+C:     3"), std::string::npos);
}

TEST_F(Agreement, BerarFactorOfAlternatingResiduals) {
  // residuals +r, -r, +r ... over the Bragg points 2..N: S is the sum of all but the last D^2/V
  auto& pat = Patterns(1);
  pat.Nex = 0;
  pat.NPTS = 7;
  const float d[7] = {0, 3, -3, 3, -3, 3, -3};
  for (int i = 1; i <= 7; ++i) {
    work_arrays::Y(i, 1) = 100.0f + d[i - 1];
    work_arrays::YC(i, 1) = 0.0f;
    work_arrays::BK(i, 1) = 100.0f;
    work_arrays::VAR(i, 1) = 1.0f;
    work_arrays::KR(i, 1) = profile_arrays::Kr_Code(1, 1);
  }
  lsq_agreement::Agreement_Sums(1, 5, 0);  // the last cycle: Berar's factor too
  const double residual_b = 6 * 9.0;      // points 1..7 but point 1 adds 0
  EXPECT_NEAR(lsq_state::SCOR(1), std::sqrt(5 * 9.0 / residual_b), 1e-5);
  EXPECT_NE(written(8).find(" => Scor:"), std::string::npos);
}

TEST_F(Lsq_Numerics, SharedBetasOfAFormFactorAtomAreShiftedOnce) {
  // A form-factor phase: the anisotropic and form-factor groups both cover slot 13.
  Job_Options.Nph = 1;
  Job_Options.N_Refined = 1;
  Job_Options.NCY = 1;
  Head.Patt_Flag(1) = 0;
  Phases(1).Nat = 1;
  Phases(1).Jbt = 0;
  Phases(1).Aniso_Level = 3;
  Atoms(1).N_t = 4;
  Atoms(1).Atom_Par(13) = 0.01f;
  Atoms(1).Atom_Lcode(13) = 1;
  Atoms(1).Atom_Code(13) = 1.0f;
  VX(1) = 0.002f;
  RJAC(1, 1) = 1.0e-6f;
  // the final cycle hands the betas and their deviations (times 10000) to the eigen-analysis
  static int eigen_phase = 0;
  static std::vector<float> eigen_values;
  lsq_cycles::Shell.Adp_Eigen_Listing = [](int phase, const float* values) {
    eigen_phase = phase;
    eigen_values.assign(values, values + 12);
  };
  lsq_report::Cycle_Report(1, 0);
  lsq_cycles::Shell.Adp_Eigen_Listing = nullptr;
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(13), 0.012f);
  EXPECT_FLOAT_EQ(work_arrays::DVX(1), 0.002f);
  EXPECT_EQ(eigen_phase, 1);
  ASSERT_EQ(eigen_values.size(), 12u);
  EXPECT_FLOAT_EQ(eigen_values[0], 120.0f);
  EXPECT_FLOAT_EQ(eigen_values[6], 10.0f);
}

// One point's terms into the apportioned sums: on whole vectors and one by
// one, the same bits as each term added alone in the order of the points,
// zero peak values (of either sign) adding nothing, odd values (NaN,
// infinity, subnormal) carried as a single term carries them, and no entry
// past the last one touched. The sums are never -0, as in the apportioning.
TEST_F(Lsq_Numerics, ApportionedTermsOfAPointAreThoseOfEachTermAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float odd[] = {0.0f, -0.0f, 1.0e-40f, nan, inf, -3.5f, 7.25e30f};
  struct Point {
    float width, net, yc;
  };
  const Point points[] = {{0.02f, 153.7f, 160.1f}, {-0.01f, -12.0f, 3.0e-3f}, {0.05f, inf, 41.0f},
                          {0.03f, 0.0f, -7.0f}};
  constexpr int Guard = 8;
  for (int count = 0; count <= 21; ++count)
    for (bool with_odd : {false, true}) {
      std::vector<float> v(static_cast<std::size_t>(count));
      for (int n = 0; n < count; ++n)
        v[n] = n % 3 == 1 ? 0.0f : 0.37f * static_cast<float>(n + 1) - 1.9f;
      if (with_odd)
        for (int n = 0; n < count; ++n) v[n] = n % 2 == 0 ? odd[(n / 2) % 7] : v[n];
      for (const Point& pt : points) {
        std::vector<float> expected_total(count + Guard, 1.5f), expected_sum(count + Guard, -2.5f);
        for (int n = 0; n < count; ++n) expected_total[n] = 0.125f * n, expected_sum[n] = 0.5f - 0.5f * n;
        for (int pass = 0; pass < 2; ++pass)  // sums already under way, then added to again
          for (int n = 0; n < count; ++n) {
            if (v[n] == 0.0f) continue;
            const float a = pt.width * v[n];
            expected_total[n] += a;
            expected_sum[n] += a * pt.net / pt.yc;
          }
        for (bool vector : {false, true}) {
          std::vector<float> total(count + Guard, 1.5f), sum(count + Guard, -2.5f);
          for (int n = 0; n < count; ++n) total[n] = 0.125f * n, sum[n] = 0.5f - 0.5f * n;
          for (int pass = 0; pass < 2; ++pass)
            lsq_agreement::Add_Apportioned_Terms(vector, v.data(), count, pt.width, pt.net, pt.yc, total.data(),
                                                 sum.data());
          EXPECT_EQ(std::memcmp(total.data(), expected_total.data(), total.size() * sizeof(float)), 0)
              << "count " << count << " odd " << with_odd << " vector " << vector << " width " << pt.width;
          EXPECT_EQ(std::memcmp(sum.data(), expected_sum.data(), sum.size() * sizeof(float)), 0)
              << "count " << count << " odd " << with_odd << " vector " << vector << " width " << pt.width;
        }
      }
    }
}

}  // namespace
