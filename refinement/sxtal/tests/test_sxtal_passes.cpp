// The rules of the monochromatic intensity pass (overlap groups, excluded
// reflections, lambda/2 companions, domain fractions, the weighting schemes),
// the routing of flipping ratios, and the agreement factors with their
// listing and files, worked by hand on small reflection sets.
#include "crystal_structure_factors.h"
#include "integrated_intensities.h"
#include "sxtal_internal.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;

class Sxtal_Pass : public Sxtal_Test {
 protected:
  // A NaCl-like phase of Na and Cl in F m -3 m; its F2 by the structure-factor routine.
  void build() {
    set_phase(1, "F m -3 m", {5.64f, 5.64f, 5.64f});
    add_atom(1, "Na", "Na", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f / 48.0f);
    add_atom(1, "Cl", "Cl", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f / 48.0f);
    neutron_species(1);
  }
  static float f2(const vec3<int>& h) {
    const cm::Phase_Type& ph = cm::Phases(1);
    const vec3<float> H{float(h[0]), float(h[1]), float(h[2])};
    float F2 = 0.0f;
    crystal_structure_factors::Crystal_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, si::Ss_Of(1, 1, H), F2);
    return F2;
  }
};

TEST_F(Sxtal_Pass, OverlapGroupsExcludedReflectionsAndDroppedObservations) {
  build();
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  pp.Prof_Par(1) = 2.0f;
  pp.Prof_Lcode(1) = 1;
  pp.RMub = 1.0f;
  const int member = add_reflection(1, {1, 1, 1}, -1.0f, 1.0f);
  const int carrier = add_reflection(1, {2, 0, 0}, 50.0f, 2.0f);
  const int excluded = add_reflection(1, {2, 2, 0}, 30.0f, 1.0f, 0);
  const int dropped = add_reflection(1, {3, 1, 1}, 0.5f, 1.0f);
  const int alone = add_reflection(1, {2, 2, 2}, 40.0f, 4.0f);
  wa::CORR(excluded, 1) = 7.0f;
  cm::Job_Options.NFREE = 1;
  clear_equations(1);
  si::Sxtal_Intensities(1, 1);
  // the excluded reflection has no calculated value of its own
  EXPECT_EQ(wa::FF(excluded, 1), 0.0f);
  EXPECT_EQ(wa::CORR(excluded, 1), 1.0f);
  // one comparison for the group of two, one for the last; the dropped reflection adds nothing
  const double D1 = f2({1, 1, 1}) + f2({2, 0, 0}), D2 = f2({2, 2, 2});
  const double w1 = 1.0 / 4.0, w2 = 1.0 / 16.0;
  const double expected = w1 * D1 * (50.0 - 2.0 * D1) + w2 * D2 * (40.0 - 2.0 * D2);
  EXPECT_NEAR(vx(1), expected, 1e-4 * std::abs(expected) + 1e-3);
  EXPECT_NEAR(rjac(1, 1), w1 * D1 * D1 + w2 * D2 * D2, 1e-4 * (w1 * D1 * D1 + w2 * D2 * D2));
  EXPECT_GT(wa::FF(member, 1), 0.0f);
  EXPECT_GT(wa::FF(dropped, 1), 0.0f);
  EXPECT_GT(wa::FF(carrier, 1), 0.0f);
  EXPECT_GT(wa::FF(alone, 1), 0.0f);
}

TEST_F(Sxtal_Pass, LambdaHalfCompanionFitsAnExcludedReflectionWithoutScaleDerivative) {
  build();
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  pp.Prof_Par(1) = 1.5f;
  pp.Prof_Par(2) = 3.0f;  // Sc2, selected by the lambda/2 code 2
  pp.Prof_Lcode(1) = 1;
  pp.Prof_Lcode(35) = 2;
  pp.Prof_Par(35) = 0.1f;
  const int f = add_reflection(1, {1, 0, 0}, 20.0f, 1.0f, 0);  // forbidden in F, its (2 0 0) contaminates it
  wa::IWW(f, 1) = 2;
  cm::Job_Options.NFREE = 2;
  clear_equations(2);
  si::Sxtal_Intensities(1, 2);
  const int companion = si::First_Scratch_Row(1);
  EXPECT_NEAR(wa::FF(companion, 1), f2({2, 0, 0}), 1e-4 * f2({2, 0, 0}));
  EXPECT_EQ(wa::FF(f, 1), 0.0f);
  const double g = 3.0 * 0.1 * f2({2, 0, 0});
  // no scale derivative (code 0); the derivative by x is G F2(2H)
  EXPECT_EQ(vx(1), 0.0);
  EXPECT_NEAR(vx(2), 3.0 * f2({2, 0, 0}) * (20.0 - g), 1e-4 * std::abs(3.0 * f2({2, 0, 0}) * (20.0 - g)));
  // with x fixed at 0 the companion is never computed
  pp.Prof_Lcode(35) = 0;
  pp.Prof_Par(35) = 0.0f;
  wa::FF(companion, 1) = -5.0f;
  si::Sxtal_Intensities(1, 0);
  EXPECT_EQ(wa::FF(companion, 1), -5.0f);
}

TEST_F(Sxtal_Pass, TheLastDomainFractionDependsOnTheOthers) {
  build();
  cm::Phases(1).N_Domains = 3;
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  pp.Prof_Par(1) = 2.0f;
  pp.Prof_Par(2) = 0.5f;
  pp.Prof_Par(3) = 0.3f;
  pp.Prof_Lcode(2) = 1;
  pp.Prof_Lcode(3) = 2;
  pp.Prof_Lcode(1) = 3;
  add_reflection(1, {2, 0, 0}, 10.0f, 1.0f, 3);
  cm::Job_Options.NFREE = 3;
  clear_equations(3);
  si::Sxtal_Intensities_Domains(1, 3);
  const double F2 = f2({2, 0, 0}), g = 2.0 * 0.2 * F2;
  // d/dfrac(1) = d/dfrac(2) = -Sc1 F2, d/dSc1 = frac(3) F2, with unit weight (no pattern weight)
  EXPECT_NEAR(vx(1), -2.0 * F2 * (10.0 - g), 1e-4 * std::abs(2.0 * F2 * (10.0 - g)));
  EXPECT_NEAR(vx(2), vx(1), 1e-5 * std::abs(vx(1)));
  EXPECT_NEAR(vx(3), 0.2 * F2 * (10.0 - g), 1e-4 * std::abs(0.2 * F2 * (10.0 - g)));
  // the agreement factors scale the reflection by Sc1 x frac(3) = 0.4
  wa::FF(si::Block_Top(1, 1), 1) = 10.0f;
  wa::CORR(si::Block_Top(1, 1), 1) = 1.0f;
  observation_sums(1);
  si::Sxtal_R_Factors(1, 1, 2, 0);
  EXPECT_NEAR(pp.R_Bragg, 100.0f * (10.0f - 4.0f) / 10.0f, 1e-3f);
}

TEST_F(Sxtal_Pass, VarianceOfTheWeightingSchemes) {
  set_phase(1, "P 1", {5.0f, 5.0f, 5.0f});
  cm::Phase_Patterns(1, 1).MeanVariance = 7.0f;
  auto& w = wa::WGHT(1).Wght_Coef;
  const float coef[6] = {0.1f, 0.2f, 0.5f, 0.3f, 0.4f, 0.25f};
  for (int i = 1; i <= 6; ++i) w(i) = coef[i - 1];
  struct Case {
    int iwg;
    float factor2, sigma, obs, calc, s, variance, q;
  };
  const float P = 0.25f * 3.0f + 0.75f * 6.0f;
  const Case cases[] = {
      {0, 0.01f, 2.0f, 3.0f, 0.0f, 0.3f, 4.0f, 1.0f},
      {1, 0.01f, 2.0f, 3.0f, 0.0f, 0.3f, 7.0f, 1.0f},
      {2, 0.01f, 1.0f, 3.0f, 0.0f, 0.3f, 1.01f, 1.0f},  // (3 + 0) / 3 = 1
      {2, 0.04f, 1.0f, 3.0f, 3.0f, 0.3f, 1.0f + 0.04f * 9.0f, 1.0f},
      {3, 0.01f, 1.0f, 3.0f, 6.0f, 0.3f, 1.0f + 0.3f + 0.4f * 0.3f + 0.01f * P * P + 0.2f * P,
       std::exp(0.5f * 0.09f)},
  };
  for (const Case& c : cases) {
    cm::Patterns(1).Iwg = c.iwg;
    float q = 0.0f;
    EXPECT_NEAR(si::detail::Variance(1, 1, c.sigma, c.obs, c.calc, c.s, c.factor2, q), c.variance, 1e-5f) << c.iwg;
    EXPECT_NEAR(q, c.q, 1e-6f) << c.iwg;
  }
}

TEST_F(Sxtal_Pass, FlippingRatiosComeFromTheOrbitalRoutineUnscaledAndUncorrected) {
  build();
  cm::Phases(1).Jbt = -10;
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  pp.Itypdata = 2;
  pp.Prof_Par(1) = 5.0f;
  pp.Prof_Lcode(1) = 1;
  si::Routines.Orbital_Ff_Structure_Factor = [](int, int, int, int, int, int, int, const vec3<float>& H, float,
                                                float& F2) {
    F2 = 1.0f + 0.1f * H[0];
    work_arrays::DERIV(2) += 0.5f;
  };
  const int f = add_reflection(1, {2, 0, 0}, 1.3f, 0.1f);
  cm::Job_Options.NFREE = 2;
  clear_equations(2);
  si::Sxtal_Intensities(1, 2);
  EXPECT_FLOAT_EQ(wa::FF(f, 1), 1.2f);
  EXPECT_EQ(wa::CORR(f, 1), 1.0f);
  EXPECT_EQ(vx(1), 0.0);  // no scale derivative
  EXPECT_NEAR(vx(2), 100.0 * 0.5 * (1.3 - 1.2), 1e-3);
  // a simulation takes the calculated ratios as observations
  cm::Job_Options.Cry = 4;
  latx::barray1<float> ratio(16);
  si::Simulate_Flipping_Ratios(1, ratio);
  EXPECT_FLOAT_EQ(wa::FOBS(f, 1), 1.2f);
  EXPECT_FLOAT_EQ(ratio(1), 1.0f);
}

TEST_F(Sxtal_Pass, APhaseWithoutItsStructureFactorRoutineIsRefused) {
  build();
  cm::Phases(1).Jbt = 4;
  EXPECT_EXIT(si::Check_Integrated_Phases(), testing::ExitedWithCode(1), "");
  cm::Phases(1).Jbt = 0;
  si::Check_Integrated_Phases();  // a crystal phase needs nothing further
}

class Sxtal_Agreement : public Sxtal_Pass {
 protected:
  // Four reflections with FF set by hand: F2obs 110, 45, 10 and an excluded one.
  void fill() {
    set_phase(1, "P 1", {5.0f, 6.0f, 7.0f});
    const float obs[] = {110.0f, 45.0f, 10.0f, 30.0f};
    const float sig[] = {5.0f, 5.0f, 1.0f, 1.0f};
    const float calc[] = {100.0f, 50.0f, 10.0f, 0.0f};
    const vec3<int> hkl[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      const int f = add_reflection(1, hkl[i], obs[i], sig[i], i == 3 ? 0 : 1);
      wa::FF(f, 1) = calc[i];
      wa::CORR(f, 1) = 1.0f;
    }
    observation_sums(1);
  }
};

TEST_F(Sxtal_Agreement, FactorsOfASmallSetWorkedByHand) {
  fill();
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  const float chi2 = si::Sxtal_R_Factors(1, 1, 2, 0);
  EXPECT_NEAR(pp.R_Bragg, 100.0f * 15.0f / 165.0f, 1e-3f);
  EXPECT_NEAR(chi2, (4.0f + 1.0f + 0.0f) / 3.0f, 1e-5f);
  EXPECT_NEAR(pp.SumF2w, 110.0f * 110.0f / 25.0f + 45.0f * 45.0f / 25.0f + 100.0f, 1e-2f);
  EXPECT_FLOAT_EQ(si::Chi2_Phase(1, 1), chi2);
  // Rmuc above 0.9 rescales the variances by the previous Chi2; 0.9 exactly does not
  cm::Phase_Patterns(1, 1).RMuc = 0.9f;
  EXPECT_NEAR(si::Sxtal_R_Factors(1, 1, 2, 0), chi2, 1e-6f);
  cm::Phase_Patterns(1, 1).RMuc = 1.0f;
  EXPECT_NEAR(si::Sxtal_R_Factors(1, 1, 2, 0), 1.0f, 1e-5f);
}

TEST_F(Sxtal_Agreement, FinalPassListsSortsAndFlagsTheReflections) {
  fill();
  cm::Patterns(1).Prf = 1;
  si::Sxtal_R_Factors(1, 1, 0, 0);  // the display pass sets the largest deviation (2, of the first)
  EXPECT_NEAR(si::Max_DelSig, 2.0f, 1e-5f);
  si::Sxtal_R_Factors(1, 1, 1, 1);
  const std::vector<std::string> listing = lines_of(run_file(".out", 7));
  int excl = 0;
  for (const std::string& l : listing) excl += l.find(" Excl") != std::string::npos ? 1 : 0;
  EXPECT_EQ(excl, 1);
  EXPECT_NE(run_file(".sum", 8).find(" =>    RF2 -factor :"), std::string::npos);
  // sorted file: the three used reflections by ascending sin(theta)/lambda: (0 0 1), (0 1 0), (1 0 0)
  const std::vector<std::string> prf = lines_of(run_file(".prf", 17));
  ASSERT_EQ(prf.size(), 5u);
  EXPECT_EQ(prf[2].substr(60, 12), "   0   0   1");
  EXPECT_EQ(prf[4].substr(60, 12), "   1   0   0");
  // bad reflections: |D| > 0.6 x 2 keeps only (1 0 0) with D = 2
  const std::vector<std::string> bad = lines_of(run_file("_bad_refl.hkl", 41));
  ASSERT_EQ(bad.size(), 6u);
  EXPECT_EQ(bad[5], "   1   0   0   0     1     110.0000     100.0000        2.0000");
}

TEST_F(Sxtal_Agreement, SimulatedIntensitiesFileReadsBackAsObservations) {
  build();
  cm::Job_Options.Cry = 4;
  const vec3<int> hkl[] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
  for (const auto& h : hkl) {
    const int f = add_reflection(1, h, 0.0f, 1.0f);
    wa::GAM(f, 1) = 0.5f;
  }
  cm::Phase_Patterns(1, 1).Nref_Gen = 3;
  si::Simulate_Sxtal_Intensities(1);
  si::Sxtal_R_Factors(1, 1, 2, 0);
  std::vector<float> simulated;
  for (int f = si::Block_Top(1, 1); f >= si::Block_Bottom(1, 1); --f) simulated.push_back(wa::FOBS(f, 1));
  EXPECT_NEAR(simulated[1], f2({2, 0, 0}), 1e-3f * f2({2, 0, 0}));
  // the reflection reader of the suite takes the file as the integrated-intensity file of phase 1
  std::ofstream(code_ + "1.int") << run_file(".int");
  cm::Job_Options.Cry = 0;
  cm::Phase_Patterns(1, 1).Nref_Int = 0;
  for (int f = 1; f <= run_dimensions::MaxREFLX; ++f) wa::FOBS(f, 1) = 0.0f;
  integrated_intensities::Read_Int_File(1, 1);
  ASSERT_EQ(cm::Phase_Patterns(1, 1).Nref_Int, 3);
  for (int i = 0; i < 3; ++i) {
    const int f = si::Block_Top(1, 1) - i;
    EXPECT_NEAR(wa::FOBS(f, 1), simulated[static_cast<std::size_t>(i)], 1e-4f * simulated[static_cast<std::size_t>(i)] + 1e-4f);
    EXPECT_NEAR(wa::SIGM(f, 1), 0.1f, 1e-6f);
  }
}

}  // namespace

namespace {

using namespace sxtal_test;

class Starting_Scales : public Sxtal_Pass {};

TEST_F(Starting_Scales, OnlyARatioBeyondFiftyPercentRescalesTheRefinedScales) {
  struct Case {
    float ratio, expected_scale;
  };
  for (const Case c : {Case{1.4f, 2.0f}, Case{1.6f, 3.2f}}) {
    control_defaults::Reset_Control_Defaults();
    cm::Job_Options.Nph = 1;
    build();
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
    pp.Prof_Par(1) = 2.0f;
    pp.Prof_Lcode(1) = 1;
    pp.Prof_Par(2) = 5.0f;  // Sc2, fixed: kept
    cm::Job_Options.N_Refined = 1;
    cm::Patterns(1).Job = 1;
    const vec3<int> hkl[] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
    for (const auto& h : hkl) add_reflection(1, h, c.ratio * 2.0f * f2(h), 1.0f);
    si::Rescale_Starting_Scales();
    EXPECT_NEAR(pp.Prof_Par(1), c.expected_scale, 1e-4f) << c.ratio;
    EXPECT_EQ(pp.Prof_Par(2), 5.0f);
  }
}

// Which values the start rescales, by the phase's Jbt, the refined slots and
// the job of the pattern: observations 4 times the calculated values (ratio
// 4) give the scales times 4 or the treated moment components times 2.
TEST_F(Starting_Scales, RescaledValuesFollowTheSlotsTheJobAndTheMomentDescription) {
  struct Case {
    const char* what;
    int jbt, job, n_t;
    bool scale_refined, empty;  // empty: no scattering matter
    float scale, sc7;              // slot 1 and the seventh scale slot (12) after the start
    std::array<bool, 6> treated;   // moment slots 6 to 11 rescaled
  };
  const std::array<bool, 6> none{};
  const Case cases[] = {
      {"refined scale, nuclear", 0, 1, 0, true, false, 4.0f, 12.0f, none},
      {"calculation job: nothing", 0, 2, 0, true, false, 1.0f, 3.0f, none},
      {"nothing calculated: ratio 0 keeps the scales", 0, 1, 0, true, true, 1.0f, 3.0f, none},
      {"fixed scale, Jbt 0: nothing", 0, 1, 1, false, false, 1.0f, 3.0f, none},
      {"fixed scale, Jbt 10: the refined components", 10, 1, 1, false, false, 1.0f, 3.0f,
       {true, true, true, true, true, false}},
      {"fixed scale, Jbt -10: the two magnitudes", -10, 1, 3, false, false, 1.0f, 3.0f,
       {true, false, false, true, false, false}},
      {"fixed scale, Jbt -10, atom without moment", -10, 1, 0, false, false, 1.0f, 3.0f, none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_defaults::Reset_Control_Defaults();
    cm::Job_Options.Nph = 1;
    build();
    cm::Phases(1).Jbt = c.jbt;
    cm::Patterns(1).Job = c.job;
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
    pp.Prof_Par(1) = 1.0f;
    pp.Prof_Lcode(1) = c.scale_refined ? 1 : 0;
    pp.Prof_Par(12) = 3.0f;  // Sc7, refined
    pp.Prof_Lcode(12) = 2;
    cm::Atom_Type& atom = cm::Atoms(1);
    atom.N_t = c.n_t;
    for (int s = 6; s <= 11; ++s) {
      atom.Atom_Par(s) = 1.0f;
      atom.Atom_Lcode(s) = s == 11 ? 0 : s;  // the last component fixed
    }
    cm::Job_Options.N_Refined = 11;
    if (c.empty)
      for (int g = 1; g <= 2; ++g) cm::Atoms(g).Atom_Par(5) = 0.0f;
    const vec3<int> hkl[] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
    for (const auto& h : hkl) add_reflection(1, h, c.empty ? 10.0f : 4.0f * f2(h), 1.0f);
    si::Rescale_Starting_Scales();
    EXPECT_NEAR(pp.Prof_Par(1), c.scale, 1e-4f);
    EXPECT_NEAR(pp.Prof_Par(12), c.sc7, 1e-4f);
    for (int s = 6; s <= 11; ++s)
      EXPECT_NEAR(atom.Atom_Par(s), c.treated[static_cast<std::size_t>(s - 6)] ? 2.0f : 1.0f, 1e-4f) << "slot " << s;
  }
}

}  // namespace
