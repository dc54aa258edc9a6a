// The analysis of a finished refinement: effective numbers of reflections by
// the resolution rule (a reflection counts x / max(sum of x of its
// neighbours, 1)), the classes of the refined parameters, shared parameters
// and the advice texts.
#include <sstream>
#include <string>

#include "analysis_report.h"
#include "lsq_test_support.h"
#include "profile_arrays.h"

namespace {

using namespace control_model;
namespace wa = work_arrays;

class Analysis_Test : public lsq_test_support::Lsq_Test {
 protected:
  // Reflection j of pattern 1: phase, wavelength, position and FWHM.
  static void reflection(int j, int phase, int wavelength, float pos, float H) {
    wa::IREFS(j, 1) = profile_arrays::Encode_Reflection(phase, wavelength, {1, 0, 0});
    wa::REFS(j, 1, 1) = H;
    wa::REFS(j, 2, 1) = pos;
    wa::REFS(j, 4, 1) = 1.0f;
  }
  // A time-of-flight pattern of 100 points (x = 1..100), every point seeing
  // reflections 1..nref, two phases: 30 and 32 (phase 1), a second-wavelength
  // copy at 31, and a lone reflection at 70 (phase 2).
  void two_phase_pattern() {
    auto& pat = Patterns(1);
    pat.Uni = 1;
    pat.NPTS = 100;
    pat.ConstStep = 1;
    pat.Thmin = 1.0f;
    pat.Step = 1.0f;
    pat.Job = 0;
    Lsq_Patterns(1).Dsp_Constant = 1000.0f;
    Job_Options.Nph = 2;
    for (int k = 1; k <= 2; ++k) {
      Phase_Patterns(k, 1).Cont = 1;
      Phases(k).Nsym = 1;
      Lsq_Phase_Patterns(k, 1).Vol_Pat(1) = 100.0f;
    }
    Phase_Patterns(1, 1).Nref = 3;
    Phase_Patterns(2, 1).Nref = 1;
    reflection(1, 1, 1, 30.0f, 4.0f);
    reflection(2, 1, 2, 31.0f, 4.0f);
    reflection(3, 1, 1, 32.0f, 4.0f);
    reflection(4, 2, 1, 70.0f, 4.0f);
    for (int i = 1; i <= 100; ++i) {
      wa::TXV(i, 1) = static_cast<float>(i);
      wa::Y(i, 1) = wa::VAR(i, 1) = wa::YC(i, 1) = 10.0f;
      wa::KR(i, 1) = profile_arrays::Kr_Code(1, 4);
    }
    lsq_state::Stats_All(1).SumYobs = lsq_state::Stats_All(1).SumYnet = 1000.0f;
    lsq_state::Stats_Bragg(1).Pattern_Chi2 = 1.5f;
  }
  static std::vector<double> values_after(const std::string& text, const std::string& key) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find(key);
      if (at == std::string::npos) continue;
      std::istringstream rest(line.substr(at + key.size()));
      for (double x; rest >> x;) out.push_back(x);
      break;
    }
    return out;
  }
};

TEST_F(Analysis_Test, EffectiveReflectionsAndParameterClasses) {
  two_phase_pattern();
  Phases(1).Nat = 1;
  Atoms(1).Atom_Lcode(1) = 3;                 // an atom coordinate ...
  Phase_Patterns(2, 1).Prof_Lcode(5) = 3;     // ... shared with a profile slot: distinct kinds
  Patterns(1).Glb_Lcode(1) = 1;               // zero point
  Phase_Patterns(1, 1).Prof_Lcode(12) = 2;    // preferred orientation: intensity-affecting
  const float chi2i[2] = {4.0f, 2.0f}, rb[2] = {5.0f, 10.0f}, rf[2] = {3.0f, 6.0f};
  float si[2] = {700.0f, 300.0f};
  lsq_report::Refinement_Analysis(1, 2, 3, chi2i, rb, rf, si);
  EXPECT_FLOAT_EQ(si[0], 0.7f);
  const std::string text = written(8);
  // p = 1 and 1/2: the pair at 30 and 32 shares (0.7 / 1.4 each), the lone
  // reflection of the phase of fraction 0.3 counts 0.3; p = 1/4 separates the pair
  EXPECT_EQ(values_after(text, "\"independent\" reflections: "), std::vector<double>{3});
  EXPECT_NEAR(values_after(text, "at level p=1.00  :")[0], 1.3, 1e-6);
  EXPECT_NEAR(values_after(text, "at level p=0.50  :")[0], 1.3, 1e-6);
  EXPECT_NEAR(values_after(text, "at level p=0.25  :")[0], 1.7, 1e-6);
  EXPECT_NEAR(values_after(text, "Weighted Average Bragg R-factor: ")[0], 0.7 * 5 + 0.3 * 10, 1e-2);
  EXPECT_EQ(values_after(text, "Number of global  refined parameters: ")[0], 1);
  EXPECT_EQ(values_after(text, "Number of profile refined parameters: ")[0], 0);
  EXPECT_EQ(values_after(text, "Number of intensity-affecting refined parameters: ")[0], 2);
  // phase table: phase 2 has 30 %, one reflection, Enref 0.3 at every level
  std::istringstream in(text);
  std::vector<double> phase2;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("     2   30.00", 0) == 0) {
      std::istringstream r(line);
      for (double x; r >> x;) phase2.push_back(x);
    }
  ASSERT_EQ(phase2.size(), 8u) << text;
  EXPECT_EQ(phase2[4], 1);        // Nref
  EXPECT_NEAR(phase2[5], 0.3, 1e-6);  // Enref(p=1)
  EXPECT_NE(text.find("  -> The parameter:    3 appears   2 times"), std::string::npos);
  EXPECT_NE(text.find(" => WARNING!!!  Parameter:    3 -> correlation of distinct kind"), std::string::npos);
  EXPECT_NE(text.find(" => Please, check carefully what are you doing!"), std::string::npos);
  EXPECT_EQ(text.find("Your refinement"), std::string::npos);
}

// Advice by reduced chi-square N, weighted Bragg factor, eclectic ratio and warnings.
TEST_F(Analysis_Test, AdviceTexts) {
  struct Case {
    float N, Rw_B;
    int warnings;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {12, 6, 0, "  Try to improve the peak shape model!", "Your refinement"},
      {2, 4, 0, " => Your refinement seems to be very good!", "WARNING"},
      {4, 4, 0, " => Your refinement seems to be rather good!", "very good"},
      {3, 4, 0, " => Your refinement could still be improved!", "rather good"},
      {2, 10, 0, " => Chi-square is LOW but the HIGH R-Bragg factor can be due to", "NOT HIGH"},
      {2, 20, 0, " => Your Chi-square is NOT HIGH but the model could be improved", "Chi-square is LOW"},
      {4, 4, 1, " => Your refinement seems to be rather good!", "check carefully"},  // one warning
      {2, 4, 1, "", "Your refinement"},  // the very-good text needs no warning at all
      {4, 4, 2, "", "Your refinement"},
      {2, 4, 4, " => Please, check carefully what are you doing!", "Your refinement"},
      {0.5f, 4, 0, "  Reduced Chi-square  TOO LOW, probably the standard deviations", "check carefully"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.N << " Rw_B " << c.Rw_B << " warnings " << c.warnings);
    const std::size_t before = written(8).size();
    lsq_report::Analysis_Advice(c.N, c.Rw_B, 10.0f, false, c.warnings);
    const std::string text = written(8).substr(before);
    EXPECT_NE(text.find(c.present), std::string::npos) << text;
    EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
  }
}

}  // namespace
