// The value-only crystal structure factor against the least-squares
// structure factor of the same model (an independent sum), with anomalous
// scattering: the exact |F(h)|^2 of single-crystal data, the Friedel average
// of peak clusters, a centric group, stored known parts; and the annealing
// cost over clusters of integrated intensities and over the points of a
// profile-intensity file.
#include <gtest/gtest.h>

#include <cmath>

#include "annealing_cost.h"
#include "control_reader.h"
#include "crystal_structure_factors.h"
#include "search_common.h"
#include "search_test_support.h"
#include "structure_factor_value.h"

namespace {

namespace sc = search_common;
namespace wa = work_arrays;
namespace cm = search_test::cm;
namespace lsu = latx_string_utilities;
using latx_math_3d::vec3;
using search_test::Model_Test;
using structure_factor_value::Crystal_Structure_Factor_Value;

class Value_Test : public Model_Test {
 protected:
  // Phase 1 of the group with three atoms and X-ray species (Cu anomalous terms).
  void build(const char* group) {
    set_phase(1, group, {5.1f, 6.2f, 7.3f});
    add_atom(1, "Fe1", "FE", {0.11f, 0.23f, 0.37f}, 0.5f);
    add_atom(1, "O1", "O", {0.31f, 0.07f, 0.61f}, 0.8f, 0.7f);
    const int g = add_atom(1, "O2", "O", {0.71f, 0.43f, 0.19f}, 0.6f);
    cm::Atoms(g).Atom_Par(13) = 0.004f, cm::Atoms(g).Atom_Par(14) = 0.003f, cm::Atoms(g).Atom_Par(18) = 0.001f;
    scattering_species::Set_Scattering_Factors(1, 1, 3, 0, 3, 0);
    cm::Phase_Patterns(1, 1).Irf = 4;
    for (const vec3<int>& h : hkl) add_reflection(1, h, 1.0f);
    block = sc::Phase_Reflection_Block(1, 1);
    annealing_cost::Annealing_Form_Factor_Table(1, 1, 0, block.first_all, block.last);
  }
  // Both intensities of reflection i.
  std::pair<float, float> both(int i) {
    const cm::Phase_Type& ph = cm::Phases(1);
    const vec3<float> H = sc::Reflection_Vector(1, 1, i);
    const float s = wa::REFS(i, 4, 1), Ss = s * s;
    float value = 0.0f, lsq = 0.0f;
    Crystal_Structure_Factor_Value(1, block.last, i, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, Ss, value);
    crystal_structure_factors::Crystal_Structure_Factor(1, i, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, Ss, lsq);
    return {value, lsq};
  }
  std::vector<vec3<int>> hkl{{1, 0, 0}, {-1, 0, 0}, {1, 2, 3}, {-1, -2, -3}, {2, -1, 4}, {-2, 1, -4}, {3, 3, 1}};
  sc::Reflection_Block block;
};

TEST_F(Value_Test, AgreesWithTheLeastSquaresStructureFactor) {
  for (int ipow : {0, 2}) {
    for (const char* group : {"P 21 21 21", "P -1"}) {
      SCOPED_TRACE(std::string(group) + " ipow " + std::to_string(ipow));
      Model_Test::TearDown();
      Model_Test::SetUp();
      build(group);
      cm::Phase_Patterns(1, 1).ipow = ipow;
      for (int i = block.last; i >= block.first_all; --i) {
        const auto [value, lsq] = both(i);
        EXPECT_NEAR(value, lsq, 2e-4 * lsq + 1e-4) << "reflection " << block.last - i + 1;
      }
      // h and -h: equal for peak clusters (ipow 2) and in the centric group, different otherwise
      const float Ih = both(block.last - 2).first, Iminus = both(block.last - 3).first;
      if (ipow == 2 || std::string(group) == "P -1")
        EXPECT_NEAR(Ih, Iminus, 1e-4 * Ih);
      else
        EXPECT_GT(std::abs(Ih - Iminus), 1e-3 * Ih);
    }
  }
}

TEST_F(Value_Test, CentricGroupHasNoSineSumsAndStoredPartsAreAdded) {
  build("P -1");
  const int i = block.last - 2;
  const vec3<float> H = sc::Reflection_Vector(1, 1, i);
  const float s = wa::REFS(i, 4, 1);
  float value = 0.0f;
  Crystal_Structure_Factor_Value(1, block.last, i, 1, cm::Phases(1).Nsym, 3, 0, 2, H, s * s, value);
  const float A = wa::ASFA(i, 1), B = wa::BSFA(i, 1);  // A1 and A2: B1 = B2 = 0
  EXPECT_NEAR(value, cm::Phases(1).F2MULT * (A * A + B * B), 1e-4 * value);

  cm::Phases(1).Nat = 0;  // only the known part of Irf -4
  cm::Phase_Patterns(1, 1).Irf = -4;
  wa::ASFA(i, 1) = 3.0f, wa::BSFA(i, 1) = 4.0f;
  float first = 0.0f, second = 0.0f;
  Crystal_Structure_Factor_Value(1, block.last, i, 1, cm::Phases(1).Nsym, 0, 0, 2, H, 0.01f, first);
  Crystal_Structure_Factor_Value(1, block.last, i, 1, cm::Phases(1).Nsym, 0, 0, 2, H, 0.01f, second);
  EXPECT_FLOAT_EQ(first, cm::Phases(1).F2MULT * 25.0f);
  EXPECT_FLOAT_EQ(second, first);
  cm::Phase_Patterns(1, 1).Irf = 4;
  Crystal_Structure_Factor_Value(1, block.last, i, 1, cm::Phases(1).Nsym, 0, 0, 2, H, 0.01f, first);
  EXPECT_FLOAT_EQ(first, 0.0f);
  EXPECT_FLOAT_EQ(wa::ASFA(i, 1), 0.0f);
}

// The cost of one atom in P 1 over hand-made clusters.
class Cost_Test : public Model_Test {
 protected:
  void SetUp() override {
    Model_Test::SetUp();
    set_phase(1, "P 1", {4.0f, 4.0f, 4.0f});
    add_atom(1, "C1", "C", {0.0f, 0.0f, 0.0f});
    scattering_species::Set_Scattering_Factors(1, 1, 1, 0, 3, 0);
    cm::Phase_Patterns(1, 1).Irf = 4;
  }
  float cost(float sum_obs) {
    const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
    annealing_cost::Annealing_Form_Factor_Table(1, 1, 0, b.first_all, b.last);
    float c = -1.0f;
    annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, sum_obs, c);
    return c;
  }
};

TEST_F(Cost_Test, ClustersCloseOnTheirObservationAndExcludedReflectionsAreSkipped) {
  const int r1 = add_reflection(1, {1, 0, 0}, 20.0f);
  const int r2 = add_reflection(1, {0, 1, 0}, 50.0f, 0);  // excluded: neither counts nor closes
  const int r3 = add_reflection(1, {1, 1, 0}, -1.0f);
  const int r4 = add_reflection(1, {1, 1, 1}, -1.0f);
  const int r5 = add_reflection(1, {2, 0, 0}, 30.0f);  // closes r3, r4, r5
  const int r6 = add_reflection(1, {2, 1, 0}, -1.0f);  // after the last closing one: dropped
  const float R = cost(50.0f);
  const auto FF = [](int i) { return wa::FF(i, 1); };
  const double expected = 100.0 * (std::abs(20.0 - FF(r1)) + std::abs(30.0 - (FF(r3) + FF(r4) + FF(r5)))) / 50.0;
  EXPECT_NEAR(R, expected, 1e-4 * expected);
  (void)r2, (void)r6;

  cm::Search.Accept_Neg = true;  // reduced chi-squared, Iwg 2
  cm::Patterns(1).Iwg = 2;
  cm::Phase_Patterns(1, 1).Nobserv = 2;
  const float chi2 = cost(50.0f);
  const auto term = [](double O, double G) {
    const double P = (O + 2 * G) / 3;
    return (O - G) * (O - G) / (1.0 + 0.04 * P * P);
  };
  EXPECT_NEAR(chi2, (term(20, FF(r1)) + term(30, FF(r3) + FF(r4) + FF(r5))) / 2, 1e-3 * chi2);
}

TEST_F(Cost_Test, AutomaticScaleMakesTheTotalsAgree) {
  for (const vec3<int>& h : {vec3<int>{1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {2, 0, 1}}) add_reflection(1, h, 10.0f);
  cm::Job_Options.Nscalef = 1;
  for (int slot : sc::Scale_Slots) cm::Phase_Patterns(1, 1).Prof_Par(slot) = 2.0f;
  cost(40.0f);
  const float S = cm::Phase_Patterns(1, 1).Prof_Par(1);
  double total = 0.0;
  const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
  for (int i = b.last; i >= b.first_all; --i) total += S * wa::CORR(i, 1) * wa::FF(i, 1);
  EXPECT_NEAR(total, 40.0, 1e-3);
  for (int slot : sc::Scale_Slots) EXPECT_FLOAT_EQ(cm::Phase_Patterns(1, 1).Prof_Par(slot), S);

  float empty = -1.0f;  // first above last: nothing evaluated
  annealing_cost::Annealing_Cost(1, 1, 0, b.first_all, b.last, 40.0f, empty);
  EXPECT_FLOAT_EQ(empty, 0.0f);
}

// The profile branch over the points of a profile-intensity file read by the
// control-file reader: three groups of which the last one reaches beyond the
// reflections of the search and is dropped by the reader.
TEST_F(Cost_Test, ProfilePointsSumTheirReflectionsWithTheProfileValues) {
  for (const vec3<int>& h : {vec3<int>{1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {2, 0, 1}}) add_reflection(1, h, 10.0f);
  search_test::write_file("points.spr",
                          "profile points\n    3    4\n\n\n"
                          "    1    1    1    2   30.0   0.0   0.5   4.0   10.0\n"
                          "                              0.6000      0.3000\n"
                          "    1    1    2    4   50.0   0.0   0.5   9.0   12.0\n"
                          "                              0.2000      0.5000      0.7000\n"
                          "    1    1    3    6 1000.0   0.0   0.5   1.0   14.0\n"
                          "                              1.0000      1.0000      1.0000      1.0000\n");
  lsu::assign_text(cm::Pattern_Inputs(1).Spr_File, "points");
  cm::Job_Options.Num_Ref = 4;
  control_reader::Read_Spr_File(1);
  ASSERT_EQ(control_reader::Spr_Count, 2);
  cm::Patterns(1).Ipr = -1;
  cm::Phase_Patterns(1, 1).Prof_Par(1) = 2.0f;
  cm::Phase_Patterns(1, 1).Prof_Par(2) = 3.0f;
  const auto FF = [](int file_row) { return double(wa::FF(run_dimensions::MaxREFLX - file_row + 1, 1)); };
  const auto ycalc = [&](double S) {
    return std::pair{S * (0.6 * FF(1) + 0.3 * FF(2)), S * (0.2 * FF(2) + 0.5 * FF(3) + 0.7 * FF(4))};
  };

  const float R = cost(0.0f);
  auto [y1, y2] = ycalc(2.0);
  EXPECT_NEAR(R, 100.0 * (std::abs(30.0 - y1) + std::abs(50.0 - y2)) / 80.0, 1e-4 * R);
  ASSERT_EQ(annealing_cost::Profile_Ycalc.size(), 2u);
  EXPECT_NEAR(annealing_cost::Profile_Ycalc[1], y2, 1e-5 * y2);

  // reduced chi-squared over Np - Nre points; Iwg 2 adds 0.04 P^2, Iwg 1 takes the mean variance
  cm::Search.Accept_Neg = true;
  cm::Job_Options.Nre = 1;
  cm::Patterns(1).Iwg = 2;
  const auto term = [](double yo, double yc, double v) {
    const double P = (yo + 2 * yc) / 3;
    return (yo - yc) * (yo - yc) / (v + 0.04 * P * P);
  };
  const float chi2 = cost(0.0f);
  EXPECT_NEAR(chi2, term(30, y1, 4) + term(50, y2, 9), 1e-4 * chi2);
  cm::Patterns(1).Iwg = 1;
  const float chi2_mean = cost(0.0f);
  EXPECT_NEAR(chi2_mean, ((30 - y1) * (30 - y1) + (50 - y2) * (50 - y2)) / 6.5, 1e-4 * chi2_mean);

  // automatic scale: only slot 1 changes and the calculated points add up to the observed ones
  cm::Job_Options.Nscalef = 1;
  float plotted = 0.0f;
  const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
  annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, 0.0f, plotted, "plot");
  const float S = cm::Phase_Patterns(1, 1).Prof_Par(1);
  std::tie(y1, y2) = ycalc(S);
  EXPECT_NEAR(y1 + y2, 80.0, 1e-3);
  EXPECT_FLOAT_EQ(cm::Phase_Patterns(1, 1).Prof_Par(2), 3.0f);
  EXPECT_EQ(cm::Patterns(1).NPTS, 2);
  EXPECT_FLOAT_EQ(wa::Y(2, 1), 50.0f);
  EXPECT_NEAR(wa::YC(1, 1), y1, 1e-4 * y1);
  EXPECT_FLOAT_EQ(wa::TXV(2, 1), 12.0f);
}

}  // namespace
