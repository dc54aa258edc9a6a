// Calculated patterns: every derivative class against central differences of
// the calculated pattern, the optimised paths against the general ones, the
// asymmetry's conservation of intensity, and the contributing reflections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "crystal_structure_factors.h"
#include "profile_test_support.h"
#include "profiles_internal.h"

namespace {

using namespace profile_test;

// The unoptimised pair of routines gives the reference pattern. It goes to derivative_misfit as a
// callable, so each run reads the parameters as they stand at that moment.
Pattern_Result general() { return Profile_Test::walk(pf::Reflection_Profile_Cw, pf::Point_Profile_Cw); }

// One refinable value: where it is stored and the step that derivative_misfit shifts it by. The
// steps follow the sensitivity of the pattern, from 4e-6 for the cell edge to 0.05 for the strain
// and Biso.
struct Parameter {
  const char* name;
  int kind;  // 0 profile slot, 1 global slot, 2 atom slot of atom 1
  int slot;
  float step;
};

// Returns a reference, not a copy, because derivative_misfit has to shift the model's own value
// between two patterns. Any kind other than 0 or 1 is taken as a slot of atom 1, and phase and
// pattern are always 1.
float& value_of(const Parameter& q) {
  if (q.kind == 0) return cm::Phase_Patterns(1, 1).Prof_Par(q.slot);
  if (q.kind == 1) return cm::Patterns(1).Glb_Par(q.slot);
  return cm::Atoms(1).Atom_Par(q.slot);
}

class Cw_Derivatives : public Profile_Test, public testing::WithParamInterface<int> {};

TEST_P(Cw_Derivatives, EveryClassAgreesWithCentralDifferences) {
  const int code = GetParam();
  build(code);
  cm::Patterns(1).AsyLim = 45.0f;  // the first peaks take the asymmetry correction
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(14) = 0.04f, P(36) = 0.02f;    // Asy1, Asy3
  P(34) = 0.002f;                  // GauSiz
  P(41) = 0.02f, P(42) = 0.01f;    // S_L, D_L
  P(18) = 0.5f;                    // quartic strain S_400 of the cubic class
  cm::Phases(1).Str = 1, cm::Phases(1).Strain_Model = 14;
  if (code != 7) P(15) = 0.002f;  // mixing Shape1 + X 2theta stays inside [0, 1]
  if (code == 6) P(17) = 1.4f;
  if (code == 11) {  // right-half U, V, W and mixing; slots 41, 42 are the low-angle width terms here
    P(46) = 0.03f, P(47) = -0.01f, P(48) = 0.02f, P(49) = 0.5f, P(50) = 0.002f;
    // These overwrite the 0.02 and 0.01 given above to slots 41 and 42, so they have to come after
    // them.
    P(41) = 0.002f, P(42) = 0.001f;
  }
  // A parameter's place in this list fixes its column in the derivatives: Scale is 1, Cell_A is 2
  // and Biso is 11. The entries that depend on the code are appended from 12 on, so for code 7 X
  // is 12 and D_L is 15.
  std::vector<Parameter> params = {{"Scale", 0, 1, 0.01f},   {"Cell_A", 0, 6, 4e-6f}, {"U", 0, 3, 0.008f},
                                   {"W", 0, 5, 0.002f},      {"Zero", 1, 1, 0.005f},  {"SySin", 1, 3, 0.005f},
                                   {"Asy1", 0, 14, 0.005f},  {"Asy3", 0, 36, 0.005f}, {"GauSiz", 0, 34, 0.001f},
                                   {"Strain", 0, 18, 0.05f}, {"Biso", 2, 4, 0.05f}};
  // The comma keeps both entries under the one condition; a semicolon in its place would add Y for
  // every code.
  if (code == 7) params.push_back({"X", 0, 15, 0.004f}), params.push_back({"Y", 0, 16, 0.004f});
  if (code == 5 || code == 12 || code == 6 || code == 11) params.push_back({"Shape1", 0, 17, 0.02f});
  if (code == 5 || code == 12 || code == 11) params.push_back({"X", 0, 15, 0.002f});
  if (code == 11) params.push_back({"Wr", 0, 48, 0.002f}), params.push_back({"Etar0", 0, 49, 0.02f});
  // The step shrinks with the value: code 11 starts slot 41 at 0.002 and moves it by 0.0002, while
  // codes 7 and 12 start at 0.02 and move it by 0.0005.
  if (code == 7 || code == 11 || code == 12) params.push_back({"S_L", 0, 41, code == 11 ? 0.0002f : 0.0005f});
  if (code == 7 || code == 12) params.push_back({"D_L", 0, 42, 0.0005f});
  for (std::size_t q = 0; q < params.size(); ++q) {
    // Parameter numbers start at 1, since 0 marks a value that is not refined.
    const int k = static_cast<int>(q) + 1;
    if (params[q].kind == 0) refine(params[q].slot, k);
    else if (params[q].kind == 1) refine_global(params[q].slot, k);
    else refine_atom(1, params[q].slot, k);
  }
  // All the parameters are given their numbers before the first comparison, so each derivative is
  // checked with the others being calculated beside it. EXPECT rather than ASSERT lets one run
  // report every parameter that disagrees.
  for (std::size_t q = 0; q < params.size(); ++q)
    EXPECT_LT(derivative_misfit(value_of(params[q]), params[q].step, static_cast<int>(q) + 1, general), 4e-2)
        << "profile " << code << " parameter " << params[q].name;
}

INSTANTIATE_TEST_SUITE_P(Profile_Codes, Cw_Derivatives, testing::Values(0, 5, 6, 7, 11, 12));

TEST_F(Profile_Test, AsymmetryKeepsTheIntegratedIntensity) {
  build(5, 10.0f, 40.0f, 0.01f);
  // The limit lies beyond the 40 degree end of the pattern, so no peak is left out of the
  // asymmetry by its angle.
  cm::Patterns(1).AsyLim = 90.0f;
  // The symmetric pattern has to be walked before the coefficients below are set; everything else
  // stays the same between the two.
  const Pattern_Result plain = general();
  cm::Phase_Patterns(1, 1).Prof_Par(14) = 0.08f;
  cm::Phase_Patterns(1, 1).Prof_Par(35) = 0.03f;
  const Pattern_Result skewed = general();
  // Both patterns have the same points at a constant step, so the ratio of the plain sums is the
  // ratio of the integrated intensities.
  const double a = std::accumulate(plain.yc.begin(), plain.yc.end(), 0.0);
  const double b = std::accumulate(skewed.yc.begin(), skewed.yc.end(), 0.0);
  EXPECT_GT(a, 0.0);
  EXPECT_NEAR(b / a, 1.0, 1e-4);
  // Without this second measure the test would also pass if the coefficients had no effect at all.
  // The absolute differences must add up to more than one percent of the intensity.
  double moved = 0.0;
  for (std::size_t i = 0; i < plain.yc.size(); ++i) moved += std::abs(plain.yc[i] - skewed.yc[i]);
  EXPECT_GT(moved / a, 1e-2);  // the shape did change
}

// The optimised pair against the general one on the same model.
void expect_same_pattern(const Pattern_Result& a, const Pattern_Result& b) {
  // The tolerance goes with the highest point, not with the point compared: a maximum of 1000
  // allows 0.01 everywhere, so the weak tails are not held to a relative error. A pattern of zeros
  // fails here instead of agreeing trivially.
  double scale = 0.0;
  for (float v : a.yc) scale = std::max(scale, static_cast<double>(std::abs(v)));
  ASSERT_GT(scale, 0.0);
  // Element i belongs to point i, so element 0 is passed over, and likewise column 0 of the
  // derivatives. The bounds come from the first pattern, so the second must be at least as large.
  // A failed ASSERT leaves only this function, and the calling test goes on.
  for (std::size_t i = 1; i < a.yc.size(); ++i) {
    ASSERT_NEAR(a.yc[i], b.yc[i], 1e-5 * scale) << "point " << i;
    for (std::size_t k = 1; k < a.deriv[i].size(); ++k) {
      // Derivatives of different parameters differ by orders of magnitude, so each column is
      // measured against its own largest element. For a column of zeros dscale is 0 and the 1e-9
      // is all the tolerance left.
      double dscale = 0.0;
      for (std::size_t j = 1; j < a.yc.size(); ++j) dscale = std::max(dscale, static_cast<double>(std::abs(a.deriv[j][k])));
      ASSERT_NEAR(a.deriv[i][k], b.deriv[i][k], 2e-3 * dscale + 1e-9) << "point " << i << " parameter " << k;
    }
  }
}

class Optimised_Paths : public Profile_Test, public testing::WithParamInterface<int> {};

TEST_P(Optimised_Paths, GiveTheGeneralPattern) {
  const int code = GetParam();
  build(code);
  cm::Patterns(1).AsyLim = 45.0f;
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(14) = 0.04f, P(41) = 0.02f, P(42) = 0.01f;
  // The eleven profile slots take the numbers 1 to 11, the zero shift 12 and Biso 13. They must be
  // set before the reference walk, or there would be no derivatives to compare.
  int k = 0;
  for (int slot : {1, 3, 4, 5, 6, 14, 15, 16, 17, 34, 41}) refine(slot, ++k);
  refine_global(1, ++k);
  refine_atom(1, 4, ++k);
  const Pattern_Result reference = general();
  // Code 7 has a pair of optimised routines of its own; codes 5 and 12 go through the common pair.
  const Pattern_Result fast = code == 7 && GetParam() == 7
                                  ? walk(pf::Reflection_Profile_Cw_Opt_Tch, pf::Point_Profile_Cw_Opt_Tch)
                                  : walk(pf::Reflection_Profile_Cw_Opt, pf::Point_Profile_Cw_Opt);
  expect_same_pattern(reference, fast);
  // The common pair accepts code 7 too, so that code is held to the same reference by both routes.
  if (code == 7) expect_same_pattern(reference, walk(pf::Reflection_Profile_Cw_Opt, pf::Point_Profile_Cw_Opt));
}

INSTANTIATE_TEST_SUITE_P(Profile_Codes, Optimised_Paths, testing::Values(5, 7, 12));

TEST_F(Profile_Test, OptimisedStructureFactorEqualsTheGeneralOne) {
  build(5);
  cm::Atoms(2).Atom_Par(1) = 0.27f, cm::Atoms(2).Atom_Par(2) = 0.31f, cm::Atoms(2).Atom_Par(3) = 0.13f;
  cm::Atoms(2).N_t = 2, cm::Atoms(2).Atom_Par(13) = 0.004f, cm::Atoms(2).Atom_Par(16) = 0.001f;
  // The slot serves as the parameter number as well, so the derivative for slot 13 lands in
  // DERIV(13). The numbers 2 and 3, among others, stay unused.
  for (int slot : {1, 4, 5, 13, 16}) refine_atom(2, slot, slot);
  const latx_math_3d::vec3<float> H{3, 1, 1};
  // For a cubic cell 1/d² is (h² + k² + l²)/a², and Ss is 1/(4d²); for 3 1 1 the sum is 9 + 1 + 1
  // = 11.
  const float Ss = 11.0f / (4 * Cell_A * Cell_A);
  float a = 0, b = 0;
  // Both routines write their derivatives to the same array. It is cleared before each call so
  // that nothing left behind can pass for a result, and the first set is copied out before the
  // second call.
  wa::DERIV.fill(0.0f);
  crystal_structure_factors::Crystal_Structure_Factor(1, 1, 1, cm::Phases(1).Nsym, 2, 0, cm::Phases(1).Cen, H, Ss, a);
  std::vector<float> da(wa::DERIV.begin(), wa::DERIV.begin() + 20);
  wa::DERIV.fill(0.0f);
  pf::Crystal_Structure_Factor_Opt(1, 1, 1, cm::Phases(1).Nsym, 2, 0, cm::Phases(1).Cen, H, Ss, b);
  EXPECT_NEAR(b, a, 1e-5 * std::abs(a));
  // DERIV counts from 1 and the copy from 0, hence n - 1. Running to 18 takes in the unused
  // numbers and two beyond the last refined slot, 16, so a stray write would show as well.
  for (int n = 1; n <= 18; ++n) EXPECT_NEAR(wa::DERIV(n), da[n - 1], 1e-4 * std::abs(a) + 1e-7) << n;
}

TEST_F(Profile_Test, TimeOfFlightDerivativesAgreeWithCentralDifferences) {
  build(9, 8000.0f, 16000.0f, 4.0f, 1);
  cm::Patterns(1).Dtt1_Eff = 6000.0f;
  cm::Patterns(1).Glb_Par(9) = 1.6f;
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(3) = 30.0f, P(4) = 40.0f, P(5) = 5.0f;           // Sig-2, Sig-1, Sig-0
  P(14) = 0.2f, P(36) = 0.1f, P(35) = 0.05f, P(37) = 0.01f;  // alph0, alph1, beta0, beta1
  P(46) = 2.0f, P(47) = 3.0f;                        // Gam-2, Gam-1
  std::vector<std::array<int, 3>> list;
  // Keeps one reflection of each cubic family, h >= k >= l >= 0, with indices all even or all odd,
  // as a face-centred lattice has them: 3 1 1 and 2 0 0 pass, 2 1 1 fails because 2 + 1 is odd.
  for (int h = 1; h <= 8; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l)
        if ((h + k) % 2 == 0 && (k + l) % 2 == 0) list.push_back({h, k, l});
  // Flight time grows with d, and d falls as h² + k² + l² grows, so the largest sums go first to
  // put the positions in ascending order.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] > b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  });
  set_reflections(list.size(), [&](int n, int& h, int& k, int& l) { h = list[n][0], k = list[n][1], l = list[n][2]; });
  // positions are computed by the reflection routine: order needs them first
  bool g = false, l = false;
  for (std::size_t n = 1; n <= list.size(); ++n) pf::Reflection_Profile_Tof(static_cast<int>(n), 1, g, l);
  const std::vector<Parameter> params = {{"Scale", 0, 1, 0.01f}, {"Cell_A", 0, 6, 2e-5f}, {"Sig-2", 0, 3, 2.0f},
                                         {"Sig-1", 0, 4, 2.0f},  {"Gam-1", 0, 47, 0.3f},  {"alph0", 0, 14, 0.01f},
                                         {"beta0", 0, 35, 0.002f}, {"Zero", 1, 1, 0.5f},  {"Dtt1", 1, 2, 0.5f}};
  for (std::size_t q = 0; q < params.size(); ++q) {
    // Only kinds 0 and 1 occur in this list; an atom parameter added to it would be taken for a
    // global one here.
    if (params[q].kind == 0) refine(params[q].slot, static_cast<int>(q) + 1);
    else refine_global(params[q].slot, static_cast<int>(q) + 1);
  }
  // The shift of Dtt1 is made in global slot 2, so the effective value is formed anew before each
  // walk. With slot 2 at 0.5 it becomes 6000.5; if it were formed only once, the shifted patterns
  // would not follow slot 2 through it.
  auto run = [] {
    cm::Patterns(1).Dtt1_Eff = 6000.0f + cm::Patterns(1).Glb_Par(2);
    return walk(pf::Reflection_Profile_Tof, pf::Point_Profile_Tof);
  };
  for (std::size_t q = 0; q < params.size(); ++q)
    EXPECT_LT(derivative_misfit(value_of(params[q]), params[q].step, static_cast<int>(q) + 1, run), 4e-2)
        << "parameter " << params[q].name;
}

TEST_F(Profile_Test, EnergyDispersiveDerivativesAgreeWithCentralDifferences) {
  build(5, 20.0f, 80.0f, 0.02f, 2);
  cm::Patterns(1).Dtt1_Eff = 60.0f;
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(3) = 1e-4f, P(4) = 1e-3f, P(5) = 0.02f, P(15) = 0.005f;
  std::vector<std::array<int, 3>> list;
  for (int h = 1; h <= 9; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l)
        if ((h + k) % 2 == 0 && (k + l) % 2 == 0) list.push_back({h, k, l});
  // Ascending here, the reverse of the time-of-flight order: photon energy goes as 1/d, so the
  // smallest index sums have the lowest positions.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  });
  set_reflections(list.size(), [&](int n, int& h, int& k, int& l) { h = list[n][0], k = list[n][1], l = list[n][2]; });
  bool g = false, l = false;
  for (std::size_t n = 1; n <= list.size(); ++n) pf::Reflection_Profile_Edx(static_cast<int>(n), 1, g, l);
  const std::vector<Parameter> params = {{"Scale", 0, 1, 0.01f}, {"Cell_A", 0, 6, 2e-5f}, {"U", 0, 3, 2e-5f},
                                         {"W", 0, 5, 0.002f},    {"X", 0, 15, 0.001f},    {"Shape1", 0, 17, 0.02f},
                                         {"Zero", 1, 1, 0.01f}};
  for (std::size_t q = 0; q < params.size(); ++q) {
    if (params[q].kind == 0) refine(params[q].slot, static_cast<int>(q) + 1);
    else refine_global(params[q].slot, static_cast<int>(q) + 1);
  }
  // Dtt1 is not among these parameters, so the effective value set above can stay fixed through
  // all the walks.
  auto run = [] { return walk(pf::Reflection_Profile_Edx, pf::Point_Profile_Edx); };
  for (std::size_t q = 0; q < params.size(); ++q)
    EXPECT_LT(derivative_misfit(value_of(params[q]), params[q].step, static_cast<int>(q) + 1, run), 4e-2)
        << "parameter " << params[q].name;
}

TEST_F(Profile_Test, ContributingReflectionsCoverTheirWindows) {
  build(0);
  cm::Patterns(1).Nex = 1, cm::Patterns(1).Excl_Low(1) = 0.0f, cm::Patterns(1).Excl_High(1) = 21.0f;
  bool g = false, l = false;
  const int N = cm::Phase_Patterns(1, 1).Nref;
  // Ordering works from the widths and positions that this pass leaves in REFS: element 1 is the
  // width and element 2 the position.
  for (int n = 1; n <= N; ++n) pf::Reflection_Profile_Cw(n, 1, g, l);
  pf::Order_Contributing_Reflections(1);
  const int npts = cm::Patterns(1).NPTS;
  // The points up to 21 degrees are excluded. The two reflection numbers are packed into one
  // integer, the last counted in units of MaxREFLX + 1, so 0 and 1 give 0 + 1 (MaxREFLX + 1).
  for (int i = 1; i <= 51; ++i) EXPECT_EQ(wa::KR(i, 1), run_dimensions::MaxREFLX + 1) << i;  // first 0, last 1
  for (int i = 52; i <= npts; ++i) {
    const std::int64_t K = wa::KR(i, 1);
    const int first = pa::Kr_First(K), last = pa::Kr_Last(K);
    const float x = wa::TXV(i, 1);
    for (int n = 1; n <= N; ++n) {
      // The 0.02 taken off the window keeps reflections right at its edge, where rounding decides,
      // from being demanded. With 12 widths of 0.1 the reflection must be listed up to 1.18 from
      // its position. Only a missing reflection fails; the range may hold more than are covered.
      const bool covered = std::abs(x - wa::REFS(n, 2, 1)) <= cm::Patterns(1).Wdt * wa::REFS(n, 1, 1) - 0.02f;
      if (covered) {
        EXPECT_TRUE(n >= first && n <= last) << "point " << i << " reflection " << n;
      }
    }
  }
  cm::Phase_Patterns(1, 1).Prof_Lcode(14) = 1;
  cm::Patterns(1).AsyLim = 10.0f;
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test. Here it comes
  // with asymmetry slot 14 refined while AsyLim is down at 10.
  EXPECT_EXIT(pf::Order_Contributing_Reflections(1), testing::ExitedWithCode(1), "");
  // The first cause is taken away so that the second exit can come only from the overlap: windows
  // of 60 widths put more than two reflections on a point.
  cm::Phase_Patterns(1, 1).Prof_Lcode(14) = 0;
  run_dimensions::MaxOVERL = 2;
  cm::Patterns(1).Wdt = 60.0f;
  EXPECT_EXIT(pf::Order_Contributing_Reflections(1), testing::ExitedWithCode(1), "");
}

// The peak values that apportion the observed intensities among the
// reflections (Bragg R-factors, profile matching) rebuild the calculated
// pattern: at every point, the sum over its reflections inside their windows
// of value FF Scale is YC, with the shape of each profile code; the values of
// a window at once are those of its points one by one.
class Cw_Peak_Values : public Profile_Test, public testing::WithParamInterface<int> {};

TEST_P(Cw_Peak_Values, RebuildTheCalculatedPattern) {
  const int code = GetParam();
  build(code, 20.0f, 60.0f);
  cm::Patterns(1).AsyLim = 45.0f;
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(14) = 0.04f, P(15) = 0.002f;
  if (code == 6) P(17) = 1.4f;
  if (code == 11) P(46) = 0.03f, P(47) = -0.01f, P(48) = 0.02f, P(49) = 0.5f, P(50) = 0.002f;
  const Pattern_Result r = general();
  const cm::Pattern_Type& pat = cm::Patterns(1);
  const float peak = *std::max_element(r.yc.begin(), r.yc.end());
  for (int i = 1; i <= pat.NPTS; ++i) {
    const std::int64_t K = wa::KR(i, 1);
    const int first = pa::Kr_First(K), last = pa::Kr_Last(K);
    // No reflection reaches such a point, so there is nothing to add up.
    if (first == 0 || last == 0) continue;
    float sum = 0.0f;
    for (int n = first; n <= last; ++n) {
      float value = 0.0f;
      pf::Cw_Peak_Value_At_Point(i, n, 1, value);
      // The call above leaves the distance from the peak in the shared Current_Peak, so it has to
      // be read before the next reflection overwrites it.
      const float delta = pa::Current_Peak.delta;
      // Code 11 has a width for each side: HALFL to the right of the peak, REFS to the left. The
      // other codes use REFS on both sides.
      const float W = code == 11 && delta > 0.0f ? wa::HALFL(n, 1) : wa::REFS(n, 1, 1);
      // The values do not stop at the window, so the cut is made here; squares spare the sign of
      // delta. With delta 0.5, a width of 0.1 and 4 widths, 0.25 > 0.16 and the reflection is left
      // out.
      if (delta * delta > pat.Wdt * pat.Wdt * W * W) continue;
      sum += value * wa::FF(n, 1) * P(1);
    }
    // Single precision rounds at about 1e-7 of a value, so 2e-6 of the highest point leaves room
    // for a sum over many reflections.
    ASSERT_NEAR(sum, r.yc[i], 2e-6f * peak) << "profile " << code << " point " << i;
  }
  // Every fifth reflection is tried over the same 41 points, wherever its peak lies, so values far
  // out in the tails are compared too. Equality is exact.
  for (int n = 1; n <= cm::Phase_Patterns(1, 1).Nref; n += 5) {
    std::vector<float> window(41);
    pf::Cw_Peak_Values(n, 1, 100, 140, window.data());
    for (int i = 100; i <= 140; ++i) {
      float value = 0.0f;
      pf::Cw_Peak_Value_At_Point(i, n, 1, value);
      EXPECT_EQ(window[i - 100], value) << "profile " << code << " reflection " << n << " point " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profile_Codes, Cw_Peak_Values, testing::Values(5, 6, 7, 11));

// The point loop compiled for the one profile code of every phase of the
// pattern gives, bit for bit, the values and derivatives of the loop that
// reads each reflection's code (taken when a second phase, here without
// reflections, has another code).
class One_Code_Loop : public Profile_Test, public testing::WithParamInterface<int> {};

TEST_P(One_Code_Loop, EqualsTheLoopOfEveryCode) {
  const int code = GetParam();
  build(code, 20.0f, 60.0f);
  cm::Patterns(1).AsyLim = 45.0f;
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(14) = 0.04f, P(15) = 0.002f;
  refine(1, 1), refine_global(1, 2), refine(3, 3), refine(5, 4), refine(14, 5), refine(17, 6);
  const Pattern_Result one = general();
  cm::Job_Options.Nph = 2;
  // The second phase only has to differ in code from the first: 6 beside 5, and 5 beside 7.
  cm::Phase_Patterns(2, 1).Npr = code == 5 ? 6 : 5;
  const Pattern_Result every = general();
  // Two empty patterns would be equal bit for bit, so the first must have some intensity.
  ASSERT_GT(*std::max_element(one.yc.begin(), one.yc.end()), 0.0f);
  for (std::size_t i = 1; i < one.yc.size(); ++i) {
    ASSERT_EQ(one.yc[i], every.yc[i]) << "profile " << code << " point " << i;
    for (std::size_t k = 1; k < one.deriv[i].size(); ++k)
      ASSERT_EQ(one.deriv[i][k], every.deriv[i][k]) << "profile " << code << " point " << i << " parameter " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Profile_Codes, One_Code_Loop, testing::Values(5, 7));

// The point routine takes a reflection's shape as its reflection routine left
// it; a width changed since then is followed at the point, as by the peak values.
TEST_F(Profile_Test, PointRoutineFollowsAWidthChangedAfterItsReflection) {
  build(5, 20.0f, 60.0f);
  cm::Phase_Patterns(1, 1).Prof_Par(33) = 0.3f;  // the mixing grows with the width
  const Pattern_Result r = general();
  const cm::Pattern_Type& pat = cm::Patterns(1);
  const float scale = cm::Phase_Patterns(1, 1).Prof_Par(1);
  const float peak = *std::max_element(r.yc.begin(), r.yc.end());
  // Element i of yc is point i, so the offset of the maximum serves directly as the point number.
  const int i = static_cast<int>(std::max_element(r.yc.begin(), r.yc.end()) - r.yc.begin());
  const std::int64_t K = wa::KR(i, 1);
  const int first = pa::Kr_First(K), last = pa::Kr_Last(K);
  ASSERT_GT(first, 0);
  // Only the stored widths change; the reflection routine is not run again, so whatever else it
  // kept still belongs to the old width.
  for (int n = first; n <= last; ++n) wa::REFS(n, 1, 1) *= 1.5f;
  // The point routine is called here on its own, outside a walk, so the range of reflections it is
  // to add is set by hand.
  pa::FirstRefl(1) = first, pa::LastRefl(1) = last;
  pf::Point_Profile_Cw(i, 1, wa::TXV(i, 1));
  pa::Flush_Normal_Equations();
  float sum = 0.0f;
  for (int n = first; n <= last; ++n) {
    float value = 0.0f;
    pf::Cw_Peak_Value_At_Point(i, n, 1, value);
    const float delta = pa::Current_Peak.delta, W = wa::REFS(n, 1, 1);
    // The window is taken with the widened width, so a reflection can come in here that the first
    // walk had left out at this point.
    if (delta * delta <= pat.Wdt * pat.Wdt * W * W) sum += value * wa::FF(n, 1) * scale;
  }
  EXPECT_NEAR(wa::YC(i, 1), sum, 2e-6f * peak);
  // At constant area a peak 1.5 times as wide has about 1/1.5 = 0.67 of its height; 0.9 leaves
  // room for neighbours that add more in their tails.
  EXPECT_LT(wa::YC(i, 1), 0.9f * r.yc[i]);  // the wider peaks are lower at their top
}

TEST_F(Profile_Test, NegativeWidthIsClampedWithItsFlag) {
  build(5);
  cm::Phase_Patterns(1, 1).Prof_Par(5) = -1.0f;
  // With U and V at 0 the squared width is W = -1 at every angle, so the clamp does not depend on
  // where reflection 1 lies.
  cm::Phase_Patterns(1, 1).Prof_Par(3) = cm::Phase_Patterns(1, 1).Prof_Par(4) = 0.0f;
  bool g = false, l = false;
  pf::Reflection_Profile_Cw(1, 1, g, l);
  EXPECT_TRUE(g);
  EXPECT_FALSE(l);
  EXPECT_FLOAT_EQ(wa::HALFG(1, 1), 1.0e-10f);
}

TEST_F(Profile_Test, NormalEquationsAreTheSumsOfThePointsInDoublePrecision) {
  build(5, 20.0f, 40.0f);
  refine(1, 1), refine(3, 2), refine_global(1, 3);
  // The sums are shared by the whole process, so anything gathered earlier would be added to this
  // pattern's.
  pa::Clear_Normal_Equations();
  const Pattern_Result r = general();
  for (int k = 1; k <= 3; ++k)
    for (int l = k; l <= 3; ++l) {
      double sum = 0.0, size = 0.0;  // terms of both signs: the rounding goes with their sizes
      for (std::size_t i = 1; i < r.yc.size(); ++i) {
        // The weight is divided in single precision and then widened, giving 0.00999999978. A
        // double 0.01 differs from it by 2e-8 of its size, far over the 1e-12 allowed below. The
        // first derivative is widened before multiplying so that the product is not rounded to
        // single precision.
        const double term = static_cast<double>(r.deriv[i][k]) * r.deriv[i][l] * static_cast<double>(1.0f / 100.0f);
        sum += term;
        size += std::abs(term);
      }
      // Single-precision sums would miss by about 1e-6 of the size.
      EXPECT_NEAR(pa::Normal_Work_Element(k, l), sum, 1e-12 * size) << k << " " << l;
    }
  // Leaves nothing behind for the tests that run after this one.
  pa::Clear_Normal_Equations();
}

// The same points added forwards and backwards give the same matrix to
// double rounding, a point of negative weight subtracts its terms, and
// absorbing the sums into the engine's matrix clears them.
TEST(Normal_Equations, SumsDoNotDependOnTheOrderOfThePoints) {
  constexpr int n = 7, points = 1000;
  std::vector<std::vector<float>> d(points, std::vector<float>(n));
  std::vector<double> w(points);
  for (int i = 0; i < points; ++i) {
    // The factors 1, 10, 100 and 1000 repeat over the columns, so elements of the matrix differ by
    // up to a million in size and each needs a tolerance of its own.
    for (int k = 0; k < n; ++k)
      d[i][k] = std::sin(0.37f * static_cast<float>(i * (k + 1))) * std::pow(10.0f, static_cast<float>(k % 4));
    // Points 7, 57, 107 and so on, 20 of the 1000, have negative weight; the first gets -0.5 ×
    // 1.007 = -0.5035.
    w[i] = (i % 50 == 7 ? -0.5 : 1.0) * (1.0 + 0.001 * (i % 17));
  }
  const auto gather = [&](bool forwards, std::vector<double>& matrix, std::vector<double>& vector) {
    pa::Clear_Normal_Equations();
    for (int j = 0; j < points; ++j) {
      const int i = forwards ? j : points - 1 - j;
      pa::Add_Point_To_Block(d[i].data(), w[i], n);
    }
    // The matrix and vector start from zero, so what is checked below comes from the absorbed sums
    // alone.
    matrix.assign(n * n, 0.0);
    vector.assign(n, 0.0);
    pa::Absorb_Normal_Equations(matrix.data(), n, vector.data());
  };
  std::vector<double> a, b, va, vb;
  gather(true, a, va);
  gather(false, b, vb);
  // Only the triangle with k <= l is compared, column by column: k = 2 and l = 5 is element 5 × 7
  // + 2 = 37.
  for (int l = 0; l < n; ++l)
    for (int k = 0; k <= l; ++k) {
      double sum = 0.0, size = 0.0;
      for (int i = 0; i < points; ++i) {
        const double term = w[i] * d[i][k] * d[i][l];
        sum += term;
        size += std::abs(term);
      }
      EXPECT_NEAR(a[l * n + k], sum, 1e-13 * size) << k << " " << l;
      EXPECT_NEAR(a[l * n + k], b[l * n + k], 1e-13 * size) << k << " " << l;
    }
  // Normal_Work_Element counts from 1. A diagonal element is a weighted sum of squares, far from 0
  // with these data unless absorbing has cleared it.
  for (int l = 0; l < n; ++l) EXPECT_DOUBLE_EQ(pa::Normal_Work_Element(l + 1, l + 1), 0.0);
}

}  // namespace
