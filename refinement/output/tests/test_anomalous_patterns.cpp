// Anomalous-dispersion patterns: a resonant pattern without any anomalous
// scattering (f'' = 0, the reference's structure factors) gives zero
// differences; a changed structure factor of the reference shows up at its
// own peak by the amount the peak shape gives.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "profile_arrays.h"
#include "reflection_lists.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace fo = final_output;
using work_arrays::REFS;
using work_arrays::TXV;
using work_arrays::Y;
using work_arrays::YC;

constexpr int Npts = 200, Nref = 3;

float fwhm_of_state = 1.0f;
void keep_width(const fo::Peak_Shape_State& s) { fwhm_of_state = s.fwhm; }
float gaussian(int, int, float q, float) { return 0.93943727f * std::exp(-2.7725887f * q) / fwhm_of_state; }

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The values of one block of a .pgf file (number b, 1 up), as (x, y) pairs.
std::vector<std::pair<float, float>> pgf_block(const std::vector<std::string>& lines, int b) {
  std::vector<std::pair<float, float>> v;
  const std::string head = "# >>>>>>>> PATTERN #: " + std::string(5, ' ') + std::to_string(b);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != head) ++at;
  for (at += 10; at < lines.size() && !lines[at].starts_with("#"); ++at)
    v.emplace_back(std::stof(lines[at].substr(0, 10)), std::stof(lines[at].substr(10)));
  return v;
}

// Two patterns of one phase with three Gaussian peaks on a flat background;
// pattern 2 is pattern 1 with every intensity doubled.
class Anomalous_Test : public testing::Test {
 protected:
  void SetUp() override {
    suite_testing::scratch_path();
    cm::Job_Options = {};
    cm::Job_Options.Nph = 1;
    cm::Head = {};
    cm::Head.Title = "Resonant and reference" + std::string(128, ' ');
    cm::Phases(1) = {};
    run_dimensions::NUM_PATT = 2;
    run_dimensions::MaxPOINT = 400;
    run_dimensions::MaxREFLX = 20;
    run_dimensions::MaxPARAM = 5;
    run_dimensions::MaxOVERL = 5;
    work_arrays::Allocate_Work_Arrays();
    run_files::codfil = suite_testing::scratch_file("anm");
    run_files::codfil.resize(run_files::Name_Width, ' ');
    fo::Service = {};
    fo::Service.Peak_Shape_Value = gaussian;
    fo::Service.Set_Peak_Shape = keep_width;
    for (int p = 1; p <= 2; ++p) {
      run_files::Data_File_Name(p).assign(p == 1 ? "res" : "ref");
      auto& pat = cm::Patterns(p);
      pat = {};
      pat.NPTS = Npts;
      pat.Thmin = 10.0f, pat.Step = 0.1f, pat.Thmax = 10.0f + (Npts - 1) * 0.1f;
      pat.ConstStep = 1;
      pat.Wdt = 8.0f;
      pat.Lambda(1) = 1.54f;
      cm::Phase_Patterns(1, p) = {};
      cm::Phase_Patterns(1, p).Cont = 1;
      cm::Phase_Patterns(1, p).Nref = Nref;
      cm::Phase_Patterns(1, p).Npr = 0;
      cm::Phase_Patterns(1, p).Prof_Par(1) = p == 1 ? 2.0f : 1.0f;  // scale
      for (int r = 1; r <= Nref; ++r) {
        work_arrays::IREFS(r, p) = reflection_lists::Pack_Reflection(1, 1, {r, 0, 0});
        REFS(r, 1, p) = 0.4f;
        REFS(r, 2, p) = 12.0f + 5.0f * r;
        REFS(r, 3, p) = 1.5f;
        REFS(r, 4, p) = 1.54f / (2.0f * std::sin(REFS(r, 2, p) / 2.0f / 57.29578f));
        work_arrays::FF(r, p) = 100.0f * r;
        work_arrays::CORR(r, p) = 1.0f;
      }
      for (int i = 1; i <= Npts; ++i) {
        TXV(i, p) = pat.Thmin + (i - 1) * pat.Step;
        work_arrays::BK(i, p) = p == 1 ? 20.0f : 10.0f;
        work_arrays::KR(i, p) = profile_arrays::Kr_Code(1, Nref);
        YC(i, p) = 0.0f;
        for (int r = 1; r <= Nref; ++r) YC(i, p) += peak(p, r, TXV(i, p), work_arrays::FF(r, p));
        Y(i, p) = YC(i, p) + work_arrays::BK(i, p);
      }
    }
  }
  void TearDown() override {
    runtime_units::close_all_units();
    work_arrays::Deallocate_Work_Arrays();
    fo::Service = {};
    run_dimensions::NUM_PATT = 1;
  }
  static float peak(int p, int r, float x, float f2) {
    const float d = x - REFS(r, 2, p), h = REFS(r, 1, p);
    return cm::Phase_Patterns(1, p).Prof_Par(1) * REFS(r, 3, p) * f2 * 0.93943727f * std::exp(-2.7725887f * d * d / (h * h)) / h;
  }
};

TEST_F(Anomalous_Test, PatternsWithoutAnomalousScatteringHaveNoDifference) {
  fo::Anomalous_Difference_Patterns(1, 2, Npts, Npts);
  const auto lines = lines_of(suite_testing::scratch_file("anm_12.pgf"));
  ASSERT_GT(lines.size(), 25u + 3u * (11u + Npts));
  EXPECT_EQ(lines[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(lines.back(), "# END OF FILE ");
  const auto observed = pgf_block(lines, 1), calculated = pgf_block(lines, 2);
  ASSERT_EQ(observed.size(), std::size_t(Npts));
  ASSERT_EQ(calculated.size(), std::size_t(Npts));
  // The grid runs over 2 sin(theta)/lambda of the common range.
  EXPECT_NEAR(observed.front().first, 2.0f * std::sin(5.0f / 57.29578f) / 1.54f, 2e-6f);
  EXPECT_NEAR(observed.back().first, 2.0f * std::sin(0.5f * cm::Patterns(1).Thmax / 57.29578f) / 1.54f, 2e-5f);
  // Twice the intensity on twice the background is rescaled to the reference: no difference.
  float biggest = 0.0f;
  for (int k = 0; k < Npts; ++k) {
    EXPECT_NEAR(observed[k].second, 0.0f, 5e-3f) << k;
    EXPECT_NEAR(calculated[k].second, 0.0f, 5e-3f) << k;
    biggest = std::max(biggest, std::abs(observed[k].second));
  }
  EXPECT_LT(biggest, 5e-3f);
}

TEST_F(Anomalous_Test, SimulatedReferenceUsesTheReferenceStructureFactors) {
  // Equal structure factors (no anomalous terms): the simulated non-resonant
  // profile is the resonant one, the calculated difference vanishes.
  fo::Anomalous_Simulated_Difference_Patterns(1, 2, Npts, Npts);
  auto pgf = lines_of(suite_testing::scratch_file("anm_12.pgf"));
  ASSERT_FALSE(pgf.empty());
  EXPECT_EQ(pgf[25], "# NUMBER OF PATTERNS:            4          ");
  const auto res = pgf_block(pgf, 2), nonres = pgf_block(pgf, 3);
  ASSERT_EQ(res.size(), std::size_t(Npts));
  ASSERT_EQ(nonres.size(), std::size_t(Npts));
  for (int k = 0; k < Npts; ++k) EXPECT_NEAR(res[k].second, nonres[k].second, 1e-3f) << k;
  const auto prf = lines_of(suite_testing::scratch_file("anm_12.prf"));
  ASSERT_GT(prf.size(), 5u);
  EXPECT_TRUE(prf[0].starts_with("Anomalous-Difference patterns for : Resonant and reference"));
  EXPECT_EQ(prf[1].substr(0, 13), "3111   1.0000");
  // The calculated-difference block follows the observed one: 25 lines of 8 values.
  for (int line = 5 + 25; line < 5 + 50; ++line) {
    std::istringstream in(prf[line]);
    for (float v; in >> v;) EXPECT_NEAR(v, 0.0f, 1e-3f) << prf[line];
  }
  // Half the squared structure factor of reflection 2 in the reference: the
  // difference at its peak is half the peak, on the scale of Yobs = 100.
  work_arrays::FF(2, 2) *= 0.5f;
  fo::Anomalous_Simulated_Difference_Patterns(1, 2, Npts, Npts);
  pgf = lines_of(suite_testing::scratch_file("anm_12.pgf"));
  const auto res2 = pgf_block(pgf, 2), nonres2 = pgf_block(pgf, 3);
  float top = 0.0f;
  for (int i = 1; i <= Npts; ++i) top = std::max(top, Y(i, 1) - 20.0f);
  const int at = 71;  // 17 degrees, the peak of reflection 2
  EXPECT_NEAR(res2[at - 1].second - nonres2[at - 1].second, 100.0f / top * 0.5f * peak(1, 2, TXV(at, 1), 200.0f),
              2e-2f);
}

}  // namespace
