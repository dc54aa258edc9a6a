// Reflection lists: the packed code, the generated list of PbSO4 against a
// brute-force enumeration with the library's absence test, the order by
// position, the reflection file, and the Lorentz-polarisation factors at
// angles worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "latx_reflections_utilities.h"
#include "reflection_lists.h"
#include "reflections_test_support.h"

namespace rl = reflection_lists;
using reflections_test::Reflections_Test;
namespace cm = control_model;
namespace wa = work_arrays;
using latx_math_3d::vec3;

namespace {

constexpr double Degree = 0.017453292519943295;

// 2theta of h in the orthorhombic cell at the wavelength; 0 beyond 180 degrees.
double two_theta(const vec3<int>& h, const vec3<double>& abc, double lambda) {
  const double inv_d2 =
      h[0] * h[0] / (abc[0] * abc[0]) + h[1] * h[1] / (abc[1] * abc[1]) + h[2] * h[2] / (abc[2] * abc[2]);
  const double s = 0.5 * lambda * std::sqrt(inv_d2);
  return s < 1.0 ? 2.0 * std::asin(s) / Degree : 0.0;
}

}  // namespace

TEST(Packed_Codes, RoundTripOverPhasesWavelengthsAndIndexLimits) {
  struct Case {
    int phase, w;
    vec3<int> h;
  };
  for (const Case& c : {Case{1, 1, {0, 0, 1}}, Case{8, 2, {-128, 127, -5}}, Case{9, 1, {3, -2, 1}},
                        Case{16, 2, {127, -128, 0}}, Case{5, 1, {-1, -1, -1}}}) {
    const int code = rl::Pack_Reflection(c.phase, c.w, c.h);
    EXPECT_EQ(code > 0, c.phase <= 8) << c.phase;
    const int q = c.phase <= 8 ? c.phase : c.phase - 8;
    EXPECT_EQ(std::abs(code), q * (1 << 27) + c.w * (1 << 24) + (c.h[0] + 128) * 65536 + (c.h[1] + 128) * 256 +
                                  (c.h[2] + 128));
    EXPECT_EQ(rl::Reflection_Phase(code), c.phase);
    EXPECT_EQ(rl::Reflection_Wavelength(code), c.w);
    EXPECT_EQ(rl::Reflection_Indices(code), c.h);
  }
}

// PbSO4, Pnma, 1.909 A, 10 to 155 degrees: the list holds one reflection per
// set of equivalents (h, k, l up to sign in mmm) of the allowed reflections,
// with multiplicities that add up to the allowed reflections of the sphere.
TEST_F(Reflections_Test, PbSO4ListMatchesBruteForceEnumeration) {
  const vec3<double> abc{8.48, 5.40, 6.96};
  const double lambda = 1.909;
  set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f});
  set_cw_pattern(static_cast<float>(lambda), 10.0f, 155.0f, 0.001f);
  rl::Generate_Reflections(1, run_dimensions::MaxREFLX, 1);
  const int n = cm::Phase_Patterns(1, 1).Nref;

  // brute force: every h with 2theta in range that the group does not extinguish
  const double margin = 1.0e-3;  // wider than Wdt times the FWHM of the pattern (1e-5 degrees)
  std::map<std::tuple<int, int, int>, int> sets;  // (|h|, |k|, |l|) -> members
  for (int h = -12; h <= 12; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -10; l <= 10; ++l) {
        const vec3<int> hkl{h, k, l};
        const double tt = two_theta(hkl, abc, lambda);
        if (tt == 0.0 || latx_reflections_utilities::hkl_absenti(hkl, cm::Phases(1).Space_Group)) continue;
        ASSERT_TRUE(std::abs(tt - 155.0) > margin) << "fixture too close to the range end";
        if (tt > 155.0) continue;
        ++sets[{std::abs(h), std::abs(k), std::abs(l)}];
      }
  ASSERT_EQ(n, static_cast<int>(sets.size()));
  int sum = 0, total = 0;
  std::set<std::tuple<int, int, int>> seen;
  for (int i = 1; i <= n; ++i) {
    const vec3<int> h = rl::Reflection_Indices(wa::IREFS(i, 1));
    EXPECT_EQ(rl::Reflection_Phase(wa::IREFS(i, 1)), 1);
    const auto key = std::make_tuple(std::abs(h[0]), std::abs(h[1]), std::abs(h[2]));
    ASSERT_TRUE(sets.count(key)) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_TRUE(seen.insert(key).second);
    EXPECT_EQ(wa::MLT(i, 1), sets[key]);
    EXPECT_NEAR(wa::REFS(i, 2, 1), two_theta(h, abc, lambda), 1.0e-3);
    EXPECT_NEAR(wa::REFS(i, 4, 1), lambda / (2.0 * std::sin(0.5 * wa::REFS(i, 2, 1) * Degree)), 1.0e-3);
    if (i > 1) {
      EXPECT_GE(wa::REFS(i, 2, 1), wa::REFS(i - 1, 2, 1));
    }
    sum += wa::MLT(i, 1);
  }
  for (const auto& [key, members] : sets) total += members;
  EXPECT_EQ(sum, total);
}

TEST_F(Reflections_Test, TooManyReflectionsStopsTheRun) {
  set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f});
  set_cw_pattern(1.909f, 10.0f, 155.0f);
  run_dimensions::MaxREFLX = 50;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  EXPECT_TRUE(stops_with([] { rl::Generate_Reflections(1, run_dimensions::MaxREFLX, 1); }, " Too many reflections"));
}

// Two phases generated one after the other, then sorted together: positions
// ascend, and every per-reflection value moved with its reflection.
TEST_F(Reflections_Test, SortMovesEveryArrayWithItsReflection) {
  set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f});
  set_phase(2, "F m -3 m", {5.43f, 5.43f, 5.43f});
  set_cw_pattern(1.909f, 10.0f, 120.0f);
  rl::Generate_Reflections(1, run_dimensions::MaxREFLX, 1);
  rl::Generate_Reflections(1, run_dimensions::MaxREFLX, 2);
  const int n1 = cm::Phase_Patterns(1, 1).Nref, n = n1 + cm::Phase_Patterns(2, 1).Nref;
  EXPECT_EQ(rl::First_Reflection(2, 1), n1);
  EXPECT_EQ(rl::Reflection_Phase(wa::IREFS(n1 + 1, 1)), 2);
  for (int i = 1; i <= n; ++i) wa::FOBS(i, 1) = wa::REFS(i, 2, 1);  // a tag that must travel along
  rl::Sort_Reflections(1, run_dimensions::MaxREFLX, 1000);
  int phase2 = 0;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      EXPECT_GE(wa::REFS(i, 2, 1), wa::REFS(i - 1, 2, 1));
    }
    EXPECT_EQ(wa::FOBS(i, 1), wa::REFS(i, 2, 1));
    const int k = rl::Reflection_Phase(wa::IREFS(i, 1));
    const vec3<int> h = rl::Reflection_Indices(wa::IREFS(i, 1));
    const vec3<double> abc = k == 1 ? vec3<double>{8.48, 5.40, 6.96} : vec3<double>{5.43, 5.43, 5.43};
    EXPECT_NEAR(wa::REFS(i, 2, 1), two_theta(h, abc, 1.909), 1.0e-3);
    phase2 += k == 2;
  }
  EXPECT_EQ(phase2, cm::Phase_Patterns(2, 1).Nref);
  EXPECT_GT(phase2, 0);
}

// The second phase's list takes the entries after the first's, with its
// reflections' starting values; the entries of the first phase and those past
// the lists keep what they held.
TEST_F(Reflections_Test, SecondPhaseFillsOnlyItsOwnEntries) {
  set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f});
  set_phase(2, "F m -3 m", {5.43f, 5.43f, 5.43f});
  set_cw_pattern(1.909f, 10.0f, 120.0f);
  rl::Generate_Reflections(1, run_dimensions::MaxREFLX, 1);
  const int n1 = cm::Phase_Patterns(1, 1).Nref;
  const int last = run_dimensions::MaxREFLX;
  for (int i = 1; i <= last; ++i) {
    wa::FOBS(i, 1) = wa::CORR(i, 1) = wa::HALFG(i, 1) = wa::FF(i, 1) = 7.0f;
    wa::ICOD(i, 1) = wa::MLT(i, 1) = 7;
    wa::SPEC_REF(i, 1) = true;
  }
  rl::Generate_Reflections(1, run_dimensions::MaxREFLX, 2);
  const int n = n1 + cm::Phase_Patterns(2, 1).Nref;
  ASSERT_GT(n, n1);
  ASSERT_LT(n, last);
  for (int i = 1; i <= last; ++i) {
    const bool second = i > n1 && i <= n;
    EXPECT_EQ(wa::FOBS(i, 1), second ? 0.0f : 7.0f) << i;
    EXPECT_EQ(wa::CORR(i, 1), second ? 1.0f : 7.0f) << i;
    EXPECT_EQ(wa::FF(i, 1), second ? 0.0f : 7.0f) << i;
    EXPECT_EQ(wa::ICOD(i, 1), second ? 0 : 7) << i;
    EXPECT_EQ(wa::SPEC_REF(i, 1), !second) << i;
    if (!second) {
      EXPECT_EQ(wa::HALFG(i, 1), 7.0f) << i;
      EXPECT_EQ(wa::MLT(i, 1), 7) << i;
      continue;
    }
    EXPECT_EQ(rl::Reflection_Phase(wa::IREFS(i, 1)), 2) << i;
    const vec3<int> h = rl::Reflection_Indices(wa::IREFS(i, 1));
    EXPECT_NEAR(wa::REFS(i, 2, 1), two_theta(h, {5.43, 5.43, 5.43}, 1.909), 1.0e-3) << i;
    EXPECT_TRUE(std::set<int>({6, 8, 12, 24, 48}).contains(wa::MLT(i, 1))) << i;  // the forms of m-3m
  }
}

// Reflections read from the phase's file take the places the generator would
// give them; lines that are not reflections are passed over.
TEST_F(Reflections_Test, ReflectionFileGivesTheListAndItsValues) {
  set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f});
  set_cw_pattern(1.909f, 10.0f, 155.0f);
  cm::Phase_Patterns(1, 1).Irf = 2;
  cm::Phases(1).Jbt = -2;  // F2 given
  const std::string base = suite_testing::scratch_file("pbso4");
  latx_string_utilities::assign_text(run_files::codfil, base);
  write_file("pbso41.hkl", "PbSO4 reflections\n! h k l mult F2\n 2 0 0 2 150.5\n 1 0 1 4 10.25\n"
                           " 40 0 0 2 1.0\n");
  rl::Read_Reflection_List(1, run_dimensions::MaxREFLX, 1);
  ASSERT_EQ(cm::Phase_Patterns(1, 1).Nref, 2);  // (40 0 0) lies beyond 180 degrees
  EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(1, 1)), (vec3<int>{1, 0, 1}));
  EXPECT_FLOAT_EQ(wa::FF(1, 1), 10.25f);
  EXPECT_EQ(wa::MLT(1, 1), 4);
  EXPECT_FLOAT_EQ(wa::FF(2, 1), 150.5f);
}

// International Tables Vol. C 6.2: L = 1 / (2 sin^2 theta cos theta), the
// monochromator factor (1 + Cthm cos^2 2theta) / (1 + Cthm), and for a
// synchrotron beam of linear polarisation tau ((1 + tau) + (1 - tau) cos^2 2theta) / 2.
TEST_F(Reflections_Test, LorentzPolarisationAtAnglesWorkedByHand) {
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.Cthm = 0.8f;
  pat.Rpolarz = 0.0f;
  struct Case {
    int ilo;
    float theta;
    bool xrays;
    float rpolarz;
    double expected;
  };
  // theta 30: sin^2 = 0.25, cos = 0.8660254, cos^2(60) = 0.25; theta 45: cos 90 = 0
  const Case cases[] = {
      {0, 30.0f, false, 0.0f, 1.0 / (2.0 * 0.25 * 0.8660254)},                            // neutrons
      {0, 30.0f, true, 0.0f, (1.0 + 0.8 * 0.25) / (1.8 * 2.0 * 0.25 * 0.8660254)},        // monochromator
      {0, 45.0f, true, 0.0f, 1.0 / (1.8 * 2.0 * 0.5 * 0.70710678)},                      // cos 2theta = 0
      {3, 30.0f, true, 0.9f, (1.9 + 0.1 * 0.25) / 2.0 / (2.0 * 0.25 * 0.8660254)},        // synchrotron
      {-1, 30.0f, true, 0.0f, 1.0},
  };
  for (const Case& c : cases) {
    pat.Ilo = c.ilo;
    pat.Rpolarz = c.rpolarz;
    EXPECT_NEAR(rl::Lorentz_Polarisation(1, c.theta, c.xrays), c.expected, 1.0e-5 * c.expected)
        << "Ilo " << c.ilo << " theta " << c.theta;
  }
}

// Thompson, Cox & Hastings: the pure Gaussian and pure Lorentzian limits.
TEST(Tch_Width, PureLimitsGiveTheirOwnWidthAndMixing) {
  float h = 0.0f, eta = 0.0f;
  rl::Tch_Width(0.2f, 0.0f, h, eta);
  EXPECT_NEAR(h, 0.2f, 1.0e-6f);
  EXPECT_NEAR(eta, 0.0f, 1.0e-6f);
  rl::Tch_Width(0.0f, 0.3f, h, eta);
  EXPECT_NEAR(h, 0.3f, 1.0e-6f);
  EXPECT_NEAR(eta, 1.0f, 1.0e-4f);
}
