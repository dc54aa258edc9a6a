// Cell constraints: for a group of every Laue class, the constrained cell has
// the metric of the class (1/d^2 is the same for every reflection equivalent
// under the group's rotations) and the codes of the cell slots follow it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "cell_constraints.h"
#include "control_defaults.h"
#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace cc = cell_constraints;
namespace sym = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using namespace control_model;

namespace {

// The codes of the six cell slots before the constraints: parameters 6 to 11.
constexpr std::array<float, 6> free_codes{61, 71, 81, 91, 101, 111};

struct Laue_Case {
  const char* group;
  int laue;
  std::array<float, 6> cell;   // a, b, c, alpha, beta, gamma after the constraints
  std::array<float, 6> codes;  // codes of the slots after the constraints
};

// The cell read for every case: no symmetry at all.
constexpr std::array<float, 6> read_cell{5.0f, 5.3f, 7.1f, 88.0f, 93.0f, 97.0f};

// 1/d^2 of a reflection by the coefficients of the reciprocal metric.
double inverse_d2(const mat3<float>& m, const std::array<int, 3>& h) {
  double q = 0.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = i; j <= 3; ++j) q += double(m(i, j)) * h[i - 1] * h[j - 1];
  return q;
}

void constrain(int phase, int pattern, const std::array<float, 6>& cell) {
  for (int e = 1; e <= 6; ++e) {
    Calc.Cell_Work(e) = cell[e - 1];
    Phase_Patterns(phase, pattern).Prof_Code(cc::Cell_A_Slot - 1 + e) = free_codes[e - 1];
  }
  cc::Apply_Cell_Constraints(phase, pattern);
}

class Cell_Constraints : public testing::Test {
 protected:
  void SetUp() override { control_defaults::Reset_Control_Defaults(); }
};

}  // namespace

TEST_F(Cell_Constraints, EveryLaueClass) {
  const float a = 5.0f, al = 88.0f;
  const Laue_Case cases[] = {
      {"P -1", 1, read_cell, free_codes},
      {"P 1 2/m 1", 2, {a, 5.3f, 7.1f, 90, 93, 90}, {61, 71, 81, 0, 101, 0}},
      {"P 1 1 2/m", 2, {a, 5.3f, 7.1f, 90, 90, 97}, {61, 71, 81, 0, 0, 111}},
      {"P 2/m 1 1", 2, {a, 5.3f, 7.1f, 88, 90, 90}, {61, 71, 81, 91, 0, 0}},
      {"P n m a", 3, {a, 5.3f, 7.1f, 90, 90, 90}, {61, 71, 81, 0, 0, 0}},
      {"P 4/m", 4, {a, a, 7.1f, 90, 90, 90}, {61, 61, 81, 0, 0, 0}},
      {"P 4/m m m", 5, {a, a, 7.1f, 90, 90, 90}, {61, 61, 81, 0, 0, 0}},
      {"R -3:R", 6, {a, a, a, al, al, al}, {61, 61, 61, 91, 91, 91}},
      {"R -3 m:R", 7, {a, a, a, al, al, al}, {61, 61, 61, 91, 91, 91}},
      {"P -3", 8, {a, a, 7.1f, 90, 90, 120}, {61, 61, 81, 0, 0, 61}},
      {"P -3 m 1", 9, {a, a, 7.1f, 90, 90, 120}, {61, 61, 81, 0, 0, 61}},
      {"P -3 1 m", 10, {a, a, 7.1f, 90, 90, 120}, {61, 61, 81, 0, 0, 61}},
      {"P 6/m", 11, {a, a, 7.1f, 90, 90, 120}, {61, 61, 81, 0, 0, 61}},
      {"P 6/m m m", 12, {a, a, 7.1f, 90, 90, 120}, {61, 61, 81, 0, 0, 61}},
      {"P m -3", 13, {a, a, a, 90, 90, 90}, {61, 61, 61, 0, 0, 0}},
      {"F m -3 m", 14, {a, a, a, 90, 90, 90}, {61, 61, 61, 0, 0, 0}},
  };
  const std::array<std::array<int, 3>, 4> reflections{{{1, 2, 3}, {-2, 1, 4}, {3, -1, 2}, {1, 1, -5}}};
  for (const Laue_Case& c : cases) {
    Phase_Type& phase = Phases(1);
    sym::Set_SpaceGroup(c.group, phase.Space_Group);
    ASSERT_FALSE(sym::err_symm) << c.group;
    phase.Laue = sym::get_laue_num(phase.Space_Group.Laue_Symb);
    ASSERT_EQ(phase.Laue, c.laue) << c.group;
    Cells.Phase_Cell_Set(1) = false;
    constrain(1, 1, read_cell);
    for (int e = 1; e <= 6; ++e) {
      EXPECT_FLOAT_EQ(Calc.Cell_Work(e), c.cell[e - 1]) << c.group << " cell entry " << e;
      EXPECT_EQ(Phase_Patterns(1, 1).Prof_Code(cc::Cell_A_Slot - 1 + e), c.codes[e - 1]) << c.group << " code " << e;
    }
    // The metric of the class: equivalent reflections have the same d-spacing.
    const mat3<float>& m = Calc.Metric_Coefficients;
    for (const auto& h : reflections)
      for (int n = 1; n <= phase.Space_Group.Multiplicity; ++n) {
        const mat3<int>& r = phase.Space_Group.SymOp(n).Rot_Mat;
        std::array<int, 3> hr{};
        for (int j = 1; j <= 3; ++j) hr[j - 1] = h[0] * r(1, j) + h[1] * r(2, j) + h[2] * r(3, j);
        EXPECT_NEAR(inverse_d2(m, hr), inverse_d2(m, h), 2e-6 * inverse_d2(m, h)) << c.group << " operator " << n;
      }
    // The cell record stored for the phase has the same reciprocal metric.
    EXPECT_FLOAT_EQ(Cells.Phase_Cell(1).GR(1, 1), m(1, 1)) << c.group;
    EXPECT_FLOAT_EQ(2 * Cells.Phase_Cell(1).GR(2, 3), m(2, 3)) << c.group;
  }
}

TEST_F(Cell_Constraints, MonoclinicAxisAfterAMinusSign) {
  Phases(1).Laue = 2;
  lsu::assign_text(Phases(1).Space_Group.Setting_Choice, "-b2");
  constrain(1, 1, read_cell);
  EXPECT_EQ(Calc.Cell_Work(4), 90.0f);
  EXPECT_EQ(Calc.Cell_Work(5), 93.0f);
  EXPECT_EQ(Calc.Cell_Work(6), 90.0f);
  lsu::assign_text(Phases(1).Space_Group.Setting_Choice, "x");  // no axis: nothing constrained
  constrain(1, 1, read_cell);
  EXPECT_EQ(Calc.Cell_Work(6), 97.0f);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Code(11), 111.0f);
}

TEST_F(Cell_Constraints, TheFirstPatternGivesThePhaseItsCell) {
  Phases(2).Laue = 4;
  constrain(2, 1, {4.0f, 4.1f, 6.0f, 90, 90, 89.5f});
  EXPECT_EQ(Calc.Cell_Work(2), 4.0f);
  EXPECT_EQ(Calc.Cell_Work(6), 90.0f);
  constrain(2, 2, {4.2f, 4.1f, 6.0f, 90, 90, 90});
  EXPECT_TRUE(Cells.Phase_Cell_Set(2));
  EXPECT_FLOAT_EQ(Cells.Phase_Cell(2).lengths[0], 4.0f);  // kept from the first pattern
  EXPECT_FLOAT_EQ(Calc.Cell_Work(2), 4.2f);               // the second is still constrained
  EXPECT_FLOAT_EQ(Calc.Metric_Coefficients(1, 1), 1.0f / (4.2f * 4.2f));
  EXPECT_EQ(Phase_Patterns(2, 2).Prof_Code(7), 61.0f);
  EXPECT_EQ(Phase_Patterns(2, 1).Prof_Code(7), 61.0f);
}

TEST_F(Cell_Constraints, SiteStabilisers) {
  sym::Space_Group_Type group;
  sym::Set_SpaceGroup("P -1", group);
  latx::barray1<int> operators;
  latx::barray2<float> translations;
  int count = 0;
  cc::Find_Site_Stabiliser({0.13f, 0.27f, 0.41f}, group, count, operators, translations);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(operators(1), 1);
  cc::Find_Site_Stabiliser({0.0f, 0.0f, 0.0f}, group, count, operators, translations);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(group.SymOp(operators(2)).Rot_Mat(1, 1), -1);  // the inversion
  cc::Find_Site_Stabiliser({0.5f, 0.0f, 0.5f}, group, count, operators, translations);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(translations(1, 2), 1.0f);  // -x + 1 = x at x = 1/2
  EXPECT_EQ(translations(2, 2), 0.0f);
  EXPECT_EQ(translations(3, 2), 1.0f);
}
