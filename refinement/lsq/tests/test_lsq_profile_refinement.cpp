// Refinement through the real profile calculation: a constant-wavelength
// neutron pattern of a cubic phase is calculated with known parameters, given
// Poisson counts with a fixed seed, and refined back from perturbed starting
// values by the cycle driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "lsq_agreement.h"
#include "lsq_cycles.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "run_dimensions.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

constexpr float Cell_A = 5.4f;

// A refined value of the model: where it is, its true and its starting value.
struct Refined {
  float* value;
  float* code;
  int* lcode;
  float truth, start;
};

class Profile_Refinement : public testing::Test {
 protected:
  void SetUp() override {
    control_defaults::Reset_Control_Defaults();
    run_dimensions::MaxPOINT = 4000;
    run_dimensions::MaxREFLX = 400;
    run_dimensions::MaxPARAM = 40;
    run_dimensions::MaxOVERL = 300;
    run_dimensions::NUM_PATT = 1;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    latx_atomic_tables::Fill_Periodic_Table();
    latx_atomic_tables::Fill_Xray_FF_Table();
    latx_atomic_tables::Fill_Anomalous_Table();
    runtime_units::open_options replace;
    replace.status = "replace";
    runtime_units::open(7, suite_testing::scratch_file("profile.out"), replace);
    runtime_units::open(8, suite_testing::scratch_file("profile.sum"), replace);
    profile_arrays::Services = {};
    lsq_cycles::Choose_Profile_Routines = lsq_cycles::Profile_Calculation_Routines;
    build();
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
  }

  // NaCl (F m -3 m) in neutrons, profile code 7, 2theta 20 to 80 in steps of
  // 0.02, a flat polynomial background.
  static void build() {
    cm::Job_Options.Nph = 1;
    cm::Job_Options.Codes_Decoded = true;
    cm::Head.Patt_Flag(1) = 1;
    cm::Phase_Type& ph = cm::Phases(1);
    latx_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", ph.Space_Group);
    ph.Nsym = ph.Space_Group.Num_Red_Ops;
    ph.Cen = ph.Space_Group.Centre_Kind == 2 ? 2 : 1;
    ph.SFMULT = static_cast<float>(ph.Space_Group.Num_Latt * ph.Cen);
    ph.F2MULT = static_cast<int>(ph.SFMULT * ph.SFMULT);
    ph.Laue = 14;
    latx_crystal_metrics::set_crystal_cell({Cell_A, Cell_A, Cell_A}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
    cm::Cells.Phase_Cell_Set(1) = true;
    add_atom("Na", 0.0f, 0.8f);
    add_atom("Cl", 0.5f, 0.6f);
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
    kp.Cont = 1, kp.Npr = 7, kp.Jtyp = 1;
    for (int i = 1; i <= 3; ++i) kp.Cell_Par(i) = Cell_A, kp.Cell_Par(3 + i) = 90.0f;
    latx::barray1<float>& P = kp.Prof_Par;
    P(1) = 2.0f;
    P(3) = 0.02f, P(4) = -0.01f, P(5) = 0.015f;
    P(6) = P(7) = P(8) = 1.0f / (Cell_A * Cell_A);
    P(15) = 0.02f, P(16) = 0.03f;
    cm::Pattern_Type& pat = cm::Patterns(1);
    pat.Uni = 0, pat.Job = 3, pat.Lambda(1) = pat.Lambda(2) = 1.54f, pat.Wdt = 12.0f, pat.AsyLim = 0.0f;
    pat.Nba = 0, pat.Bkpos = 50.0f, pat.Glb_Par(14) = 40.0f;
    pat.Thmin = 20.0f, pat.Step = 0.02f, pat.Thmax = 80.0f, pat.ConstStep = 1;
    pat.NPTS = 3001;
    for (int i = 1; i <= pat.NPTS; ++i) {
      wa::TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
      wa::Y(i, 1) = 1.0f, wa::VAR(i, 1) = 1.0f, wa::IWW(i, 1) = 1;
    }
    pat.Yobs_Max = 1.0e9f;
    scattering_species::Set_Scattering_Factors(1, 1, ph.Nat, 0, 0, 1);
    reflections();
  }

  static void add_atom(const char* symbol, float x, float biso) {
    cm::Phase_Type& ph = cm::Phases(1);
    cm::Atom_Type& atom = cm::Atoms(++ph.Nat);
    atom.Atom = std::string(symbol) + "    ";
    atom.Typ = std::string(symbol) + "  ";
    for (int i = 1; i <= 3; ++i) atom.Atom_Par(i) = x;
    atom.Atom_Par(4) = biso, atom.Atom_Par(5) = 1.0f / 48.0f;
  }

  // The reflections h >= k >= l >= 0 of the F lattice near the range, by ascending 2theta.
  static void reflections() {
    struct R {
      float tt;
      int h, k, l;
    };
    std::vector<R> list;
    const cm::Pattern_Type& pat = cm::Patterns(1);
    for (int h = 0; h <= 12; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          if ((h + k) % 2 || (k + l) % 2 || h + k + l == 0) continue;
          const float s = pat.Lambda(1) * std::sqrt(static_cast<float>(h * h + k * k + l * l)) / (2 * Cell_A);
          if (s >= 1.0f) continue;
          const float tt = 2.0f * std::asin(s) * 57.29578f;
          if (tt > pat.Thmin - 2.0f && tt < pat.Thmax + 2.0f) list.push_back({tt, h, k, l});
        }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.tt < b.tt; });
    for (std::size_t n = 0; n < list.size(); ++n) {
      const int m = static_cast<int>(n) + 1;
      wa::IREFS(m, 1) = profile_arrays::Encode_Reflection(1, 1, {list[n].h, list[n].k, list[n].l});
      // the multiplicity of {hkl} in m -3 m
      const int zeros = (list[n].h == 0) + (list[n].k == 0) + (list[n].l == 0);
      const int equal = (list[n].h == list[n].k) + (list[n].k == list[n].l);
      const int mult = zeros == 2 ? 6 : zeros == 1 ? (equal ? 12 : 24) : equal == 2 ? 8 : equal == 1 ? 24 : 48;
      wa::REFS(m, 3, 1) = static_cast<float>(mult);
      wa::CORR(m, 1) = 1.0f;
      wa::REFS(m, 1, 1) = 0.3f, wa::REFS(m, 2, 1) = list[n].tt;
    }
    cm::Phase_Patterns(1, 1).Nref = static_cast<int>(list.size());
  }
};

TEST_F(Profile_Refinement, RecoversScaleWidthZeroAndBackgroundFromPoissonCounts) {
  auto& kp = cm::Phase_Patterns(1, 1);
  auto& pat = cm::Patterns(1);
  std::vector<Refined> refined = {
      {&kp.Prof_Par(1), &kp.Prof_Code(1), &kp.Prof_Lcode(1), 2.0f, 1.7f},     // scale
      {&kp.Prof_Par(5), &kp.Prof_Code(5), &kp.Prof_Lcode(5), 0.015f, 0.025f}, // W
      {&pat.Glb_Par(1), &pat.Glb_Code(1), &pat.Glb_Lcode(1), 0.0f, 0.03f},    // zero point
      {&pat.Glb_Par(14), &pat.Glb_Code(14), &pat.Glb_Lcode(14), 40.0f, 35.0f} // background B0
  };
  // the pattern calculated with the true values
  cm::Job_Options.NCY = 1;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, 0);
  ASSERT_EQ(abort_flag, 0);
  std::mt19937 random(2024u);
  float ymax = 0.0f, ynet_max = 0.0f;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float expected = wa::YC(i, 1) + wa::BK(i, 1);
    ynet_max = std::max(ynet_max, wa::YC(i, 1));
    std::poisson_distribution<int> counts(expected);
    wa::Y(i, 1) = static_cast<float>(counts(random));
    wa::VAR(i, 1) = std::max(expected, 1.0f);
    ymax = std::max(ymax, wa::Y(i, 1));
  }
  ASSERT_GT(ynet_max, 1000.0f) << "the phase gives strong peaks";
  pat.Yobs_Max = ymax;

  const int npar = static_cast<int>(refined.size());
  for (int n = 1; n <= npar; ++n) {
    Refined& r = refined[n - 1];
    *r.value = r.start;
    *r.code = 1.0f;
    *r.lcode = n;
  }
  pat.Job = 1;
  cm::Job_Options.N_Refined = cm::Job_Options.NFREE = npar;
  cm::Job_Options.NCY = 25;
  cm::Job_Options.Eps = 0.05f;
  lsq_cycles::Refinement_Cycles(abort_flag, npar);
  ASSERT_EQ(abort_flag, 0);
  // the reduced chi2 of the pattern over its points is near 1; the global
  // (Bragg) Chi2 divides the same residual by the points with reflections
  const auto& all = lsq_state::Stats_All(1);
  EXPECT_GT(all.Pattern_Chi2, 0.9f);
  EXPECT_LT(all.Pattern_Chi2, 1.1f);
  const float chi2 = lsq_state::Chi2;
  EXPECT_NEAR(chi2, all.Residual / static_cast<float>(lsq_state::Pattern_Nfit(1) - npar), 1.0e-4f * chi2);
  ASSERT_LT(lsq_state::Pattern_Nfit(1), lsq_state::Pattern_Nused(1));
  // the standard deviations carry the factor sqrt(max(1, Chi2)); without it
  // each value lies within 2.5 of its deviations of the truth
  const float inflation = std::sqrt(std::max(1.0f, chi2));
  for (int n = 1; n <= npar; ++n) {
    const Refined& r = refined[n - 1];
    const float sigma = wa::SVALX(n) / inflation;
    EXPECT_GT(sigma, 0.0f) << "parameter " << n;
    EXPECT_NEAR(*r.value, r.truth, 2.5f * sigma) << "parameter " << n;
    EXPECT_FLOAT_EQ(wa::VALX(n), *r.value) << "parameter " << n;
  }
}

// A cycle whose normal equations take the reflection route refines as one
// that gathers them point by point: scale, width, zero, background and the
// atoms' displacements from a distorted pattern.
TEST_F(Profile_Refinement, BothRoutesOfTheNormalEquationsRefineAlike) {
  auto& kp = cm::Phase_Patterns(1, 1);
  auto& pat = cm::Patterns(1);
  cm::Job_Options.NCY = 1;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, 0);
  ASSERT_EQ(abort_flag, 0);
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float expected = wa::YC(i, 1) * (1.0f + 0.1f * std::sin(0.003f * static_cast<float>(i))) + wa::BK(i, 1);
    wa::Y(i, 1) = expected, wa::VAR(i, 1) = std::max(expected, 1.0f);
  }
  std::vector<Refined> refined = {
      {&kp.Prof_Par(1), &kp.Prof_Code(1), &kp.Prof_Lcode(1), 0.0f, 1.7f},
      {&kp.Prof_Par(5), &kp.Prof_Code(5), &kp.Prof_Lcode(5), 0.0f, 0.025f},
      {&pat.Glb_Par(1), &pat.Glb_Code(1), &pat.Glb_Lcode(1), 0.0f, 0.03f},
      {&pat.Glb_Par(14), &pat.Glb_Code(14), &pat.Glb_Lcode(14), 0.0f, 35.0f},
      {&cm::Atoms(1).Atom_Par(4), &cm::Atoms(1).Atom_Code(4), &cm::Atoms(1).Atom_Lcode(4), 0.0f, 1.1f},
      {&cm::Atoms(2).Atom_Par(4), &cm::Atoms(2).Atom_Code(4), &cm::Atoms(2).Atom_Lcode(4), 0.0f, 0.3f}};
  const int npar = static_cast<int>(refined.size());
  pat.Job = 1;
  cm::Job_Options.N_Refined = cm::Job_Options.NFREE = npar;
  cm::Job_Options.NCY = 4;
  cm::Job_Options.Eps = 0.001f;
  // Both runs lay the windows of the first cycle by the same widths and positions.
  const int nref = kp.Nref;
  std::vector<float> widths(nref + 1), positions(nref + 1);
  for (int j = 1; j <= nref; ++j) widths[j] = wa::REFS(j, 1, 1), positions[j] = wa::REFS(j, 2, 1);
  std::vector<float> values[2], sigmas[2];
  const profile_arrays::Normal_Route routes[2] = {profile_arrays::Normal_Route::points,
                                                  profile_arrays::Normal_Route::reflections};
  for (int r = 0; r < 2; ++r) {
    for (int n = 1; n <= npar; ++n) {
      Refined& q = refined[n - 1];
      *q.value = q.start, *q.code = 1.0f, *q.lcode = n;
    }
    for (int j = 1; j <= nref; ++j) wa::REFS(j, 1, 1) = widths[j], wa::REFS(j, 2, 1) = positions[j];
    profile_arrays::Normal_Route_Choice = routes[r];
    lsq_cycles::Refinement_Cycles(abort_flag, npar);
    profile_arrays::Normal_Route_Choice = profile_arrays::Normal_Route::automatic;
    ASSERT_EQ(abort_flag, 0);
    for (int n = 1; n <= npar; ++n) values[r].push_back(*refined[n - 1].value), sigmas[r].push_back(wa::SVALX(n));
  }
  for (int n = 0; n < npar; ++n) {
    EXPECT_NEAR(values[1][n], values[0][n], 1e-3f * sigmas[0][n]) << "parameter " << n + 1;
    EXPECT_NEAR(sigmas[1][n], sigmas[0][n], 1e-4f * sigmas[0][n]) << "parameter " << n + 1;
  }
}

}  // namespace

namespace {

// Observed net intensities (1 + e) times the calculated ones: every apportioned
// intensity is (1 + e) Icalc, so RB = 100 e / (1 + e) and RF = 100 (1 - 1 /
// sqrt(1 + e)) by their definitions, and a profile-matching phase takes
// (1 + e) FF as its new squared structure factors.
TEST_F(Profile_Refinement, BraggFactorsOfAUniformlyScaledPatternFollowTheirDefinitions) {
  cm::Job_Options.NCY = 1;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, 0);
  ASSERT_EQ(abort_flag, 0);
  const auto& pat = cm::Patterns(1);
  constexpr float e = 0.1f;
  float ymax = 0.0f;
  for (int i = 1; i <= pat.NPTS; ++i) {
    wa::Y(i, 1) = wa::BK(i, 1) + (1.0f + e) * wa::YC(i, 1);
    ymax = std::max(ymax, wa::Y(i, 1));
  }
  cm::Patterns(1).Yobs_Max = ymax;
  lsq_agreement::Bragg_R_Factors(true, 1);
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).R_Bragg, 100.0f * e / (1.0f + e), 0.02f);
  // a perfect fit has no disagreement at all
  for (int i = 1; i <= pat.NPTS; ++i) wa::Y(i, 1) = wa::BK(i, 1) + wa::YC(i, 1);
  lsq_agreement::Bragg_R_Factors(false, 2);
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).R_Bragg, 0.0f, 1.0e-3f);

  for (int i = 1; i <= pat.NPTS; ++i) wa::Y(i, 1) = wa::BK(i, 1) + (1.0f + e) * wa::YC(i, 1);
  cm::Phases(1).Jbt = 2;
  const int nref = cm::Phase_Patterns(1, 1).Nref;
  std::vector<float> before(static_cast<std::size_t>(nref) + 1);
  for (int j = 1; j <= nref; ++j) before[j] = wa::FF(j, 1);
  lsq_agreement::Bragg_R_Factors(false, 3);
  int checked = 0;
  for (int j = 1; j <= nref; ++j) {
    const float tt = wa::REFS(j, 2, 1);
    if (tt < pat.Thmin + 2.0f || tt > pat.Thmax - 2.0f || before[j] < 1.0e-3f) continue;
    EXPECT_NEAR(wa::FF(j, 1), (1.0f + e) * before[j], 2.0e-3f * before[j]) << "reflection " << j;
    ++checked;
  }
  EXPECT_GT(checked, 5);
}

TEST_F(Profile_Refinement, RfFactorAndExcludedRegionsFollowTheirDefinitions) {
  cm::Job_Options.NCY = 1;
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, 0);
  auto& pat = cm::Patterns(1);
  constexpr float e = 0.44f;
  pat.Yobs_Max = 0.0f;
  for (int i = 1; i <= pat.NPTS; ++i) {
    wa::Y(i, 1) = wa::BK(i, 1) + (1.0f + e) * wa::YC(i, 1);
    pat.Yobs_Max = std::max(pat.Yobs_Max, wa::Y(i, 1));
  }
  lsq_agreement::Bragg_R_Factors(true, 1);
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).R_Bragg, 100.0f * e / (1.0f + e), 0.05f);
  runtime_units::flush(7);
  std::ifstream in(suite_testing::scratch_file("profile.out"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // RF = 100 (1 - 1/1.2) = 16.7
  EXPECT_NE(text.find(" =>    RF-factor     :  16.7"), std::string::npos) << text;
  EXPECT_NE(text.find(" => ---------> Pattern#  1"), std::string::npos);

  // a wrongly scaled region excluded: with the peaks left out, the agreement is perfect again
  for (int i = 1; i <= pat.NPTS; ++i) wa::Y(i, 1) = wa::BK(i, 1) + wa::YC(i, 1);
  const int n1 = 1;  // the first reflection, scaled wrong, then excluded
  const float tt = wa::REFS(n1, 2, 1);
  for (int i = 1; i <= pat.NPTS; ++i)
    if (std::abs(wa::TXV(i, 1) - tt) < 1.0f) wa::Y(i, 1) = wa::BK(i, 1) + 2.0f * wa::YC(i, 1);
  lsq_agreement::Bragg_R_Factors(false, 2);
  EXPECT_GT(cm::Phase_Patterns(1, 1).R_Bragg, 1.0f);
  pat.Nex = 1, pat.Excl_Low(1) = tt - 0.05f, pat.Excl_High(1) = tt + 0.05f;
  lsq_agreement::Bragg_R_Factors(false, 3);
  EXPECT_LT(cm::Phase_Patterns(1, 1).R_Bragg, 0.05f);
}

}  // namespace
