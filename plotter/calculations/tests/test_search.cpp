// The automatic search on synthetic patterns of known peaks: every peak found
// within one step of its centre and nothing else, background points on the
// true background, K-alpha2 companions dropped, the residual of a refined
// model searched for the peaks it lacks, and the files the search writes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_string_utilities.h"
#include "lumq_search.h"
#include "suite_testing.h"

namespace {

namespace lss = lumq_search;
namespace ldp = latx_diffraction_patterns;
namespace lsu = latx_string_utilities;

struct Gaussian {
  double centre, height, fwhm;
};

double gaussian(const Gaussian& g, double x) {
  const double s = g.fwhm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  return g.height * std::exp(-0.5 * (x - g.centre) * (x - g.centre) / (s * s));
}

double sloping(double x) { return 200.0 + 2.0 * (x - 10.0); }

// A pattern from x0 in steps of step: the peaks on the sloping background, with counting
// noise of a fixed seed when noisy.
ldp::Diffraction_Pattern pattern(double x0, double step, int n, const std::vector<Gaussian>& peaks, bool noisy) {
  ldp::Diffraction_Pattern p;
  ldp::Allocate_Diffraction_Pattern(p, n);
  std::mt19937 random(12345);
  std::normal_distribution<double> unit(0.0, 1.0);
  for (int i = 1; i <= n; ++i) {
    const double x = x0 + step * (i - 1);
    double y = sloping(x);
    for (const Gaussian& g : peaks) y += gaussian(g, x);
    if (noisy) y += std::sqrt(y) * unit(random);
    p.x(i) = static_cast<float>(x);
    p.y(i) = static_cast<float>(y);
  }
  p.step = static_cast<float>(step);
  lsu::assign_text(p.source_file, "synthetic.dat");
  lsu::assign_text(p.instr_name, "XYSIGMA");
  return p;
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    lss::Peak_Threshold = 0.02f;
    lss::Shoulder_Threshold = 2.0f;
    lss::Bkg_Threshold = 0.05f;
    lss::Peak_Type = 1;
    lss::Search_Iterations = 3;
  }
  suite_testing::in_scratch_dir here_;
};

std::vector<std::string> lines_of(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST_F(Search, FindsEveryPeakWithinAStepAndTheBackgroundUnderTheCurve) {
  const std::vector<Gaussian> truth = {{20.0, 3000.0, 0.20}, {33.3, 1500.0, 0.25}, {47.1, 2400.0, 0.30},
                                       {60.0, 900.0, 0.30}};
  const double step = 0.02;
  const ldp::Diffraction_Pattern p = pattern(10.0, step, 3001, truth, true);

  // Counting noise makes small slope drops everywhere: the threshold is raised above them.
  lss::Peak_Threshold = 0.05f;
  lss::Search_Result_Type peaks;
  lss::automatic_search(p, 10.0f, 70.0f, " ", peaks);
  ASSERT_FALSE(lss::Search_Error) << lsu::trim(lss::Search_Error_Mess);
  for (const Gaussian& g : truth) {
    bool found = false;
    for (int i = 1; i <= peaks.N; ++i) found = found || std::abs(peaks.Pos(i) - g.centre) <= step;
    EXPECT_TRUE(found) << "no peak at " << g.centre;
  }
  for (int i = 1; i <= peaks.N; ++i) {
    bool on_a_peak = false;
    for (const Gaussian& g : truth) on_a_peak = on_a_peak || std::abs(peaks.Pos(i) - g.centre) < 2.0 * g.fwhm;
    EXPECT_TRUE(on_a_peak) << "a peak on the background at " << peaks.Pos(i);
    EXPECT_NEAR(peaks.Bgr(i), sloping(peaks.Pos(i)), 3.0 * std::sqrt(sloping(peaks.Pos(i))));
  }
  const std::vector<std::string> aps = lines_of("peak.aps");
  ASSERT_EQ(aps.size(), static_cast<std::size_t>(peaks.N) + 3);
  EXPECT_EQ(aps[0], "! Data file: synthetic.dat");
  EXPECT_EQ(aps[1], "! Format:    XYSIGMA");
  EXPECT_EQ(aps[2], "! peak_position   peak_intensity   background");
  EXPECT_EQ(aps[3].size(), 45u);

  lss::Search_Result_Type background;
  lss::automatic_search(p, 10.0f, 70.0f, "background", background);
  ASSERT_FALSE(lss::Search_Error) << lsu::trim(lss::Search_Error_Mess);
  ASSERT_GE(background.N, 10);
  EXPECT_LE(background.N, 54);  // one per slice at most
  EXPECT_FALSE(background.Bgr.allocated());
  for (int i = 1; i <= background.N; ++i) {
    EXPECT_NEAR(background.Int(i), sloping(background.Pos(i)), 3.0 * std::sqrt(sloping(background.Pos(i))))
        << "at " << background.Pos(i);
    if (i > 1) {
      EXPECT_GT(background.Pos(i), background.Pos(i - 1));
    }
  }
  const std::vector<std::string> xy = lines_of("background.xy");
  ASSERT_EQ(xy.size(), static_cast<std::size_t>(background.N) + 3);
  EXPECT_EQ(xy[2], "! position      background_value");
  EXPECT_EQ(xy[3].size(), 30u);
}

TEST_F(Search, ANoiselessPatternGivesItsPeaksAtTheDefaultSettings) {
  const std::vector<Gaussian> truth = {{25.0, 2000.0, 0.2}, {25.6, 700.0, 0.2}, {50.0, 100.0, 0.4}};
  const ldp::Diffraction_Pattern p = pattern(10.0, 0.02, 3001, truth, false);
  lss::Search_Result_Type peaks;
  lss::automatic_search(p, 10.0f, 70.0f, " ", peaks);
  ASSERT_FALSE(lss::Search_Error) << lsu::trim(lss::Search_Error_Mess);
  ASSERT_EQ(peaks.N, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(peaks.Pos(i), truth[i - 1].centre, 0.02);
    EXPECT_NEAR(peaks.Int(i), sloping(truth[i - 1].centre) + truth[i - 1].height, 0.02 * truth[i - 1].height);
    EXPECT_NEAR(peaks.Bgr(i), sloping(truth[i - 1].centre), 2.0);
  }
}

// Time-of-flight channels of 4 microseconds, each peak centred on a channel: the smoothed slope is
// exactly 0 at the centre, between its positive and negative values, and the peak is still found.
TEST_F(Search, APeakCentredOnAPointOfAnExactStepIsFound) {
  const std::vector<Gaussian> truth = {{22500.0, 800.0, 70.6}, {25000.0, 1200.0, 70.6}, {27500.0, 600.0, 70.6}};
  ldp::Diffraction_Pattern p = pattern(20000.0, 4.0, 2501, truth, false);
  for (int i = 1; i <= p.npts; ++i) p.y(i) = p.y(i) - static_cast<float>(sloping(p.x(i))) + 50.0f;
  lss::Search_Result_Type peaks;
  lss::automatic_search(p, 20000.0f, 30000.0f, " ", peaks);
  ASSERT_FALSE(lss::Search_Error) << lsu::trim(lss::Search_Error_Mess);
  ASSERT_EQ(peaks.N, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(peaks.Pos(i), truth[i - 1].centre, 4.0);
}

TEST_F(Search, TooFewPointsFindNothing) {
  const ldp::Diffraction_Pattern p = pattern(10.0, 0.02, 3001, {{20.0, 3000.0, 0.2}}, false);
  for (const char* mode : {" ", "background", "satellites"}) {
    lss::Search_Result_Type result;
    result.N = -7;
    lss::automatic_search(p, 20.0f, 20.03f, mode, result);  // two points in the window
    EXPECT_TRUE(lss::Search_Error);
    EXPECT_EQ(lsu::trim(lss::Search_Error_Mess),
              " The number of determined background points is too low, peak search impossible!");
    EXPECT_EQ(result.N, -7);
  }
}

// A Cu K-alpha doublet: the second line at the 2-theta of sin ratio 1.0025, half as high.
TEST_F(Search, DoubletCompanionsAreDroppedOnlyForTheirPeakType) {
  const double first = 80.0;
  const double second = 2.0 * std::asin(1.0025 * std::sin(first / 2.0 * M_PI / 180.0)) * 180.0 / M_PI;
  struct Case {
    int type;
    double second_height;
    bool kept;
  };
  for (const Case c : {Case{2, 1000.0, false}, Case{2, 2000.0, true}, Case{1, 1000.0, true}}) {
    lss::Peak_Type = c.type;
    const ldp::Diffraction_Pattern p =
        pattern(75.0, 0.005, 2001, {{first, 2000.0, 0.06}, {second, c.second_height, 0.06}}, false);
    lss::Search_Result_Type result;
    lss::automatic_search(p, 75.0f, 85.0f, " ", result);
    ASSERT_FALSE(lss::Search_Error) << lsu::trim(lss::Search_Error_Mess);
    bool has_first = false, has_second = false;
    for (int i = 1; i <= result.N; ++i) {
      has_first = has_first || std::abs(result.Pos(i) - first) < 0.01;
      has_second = has_second || std::abs(result.Pos(i) - second) < 0.01;
    }
    EXPECT_TRUE(has_first) << "type " << c.type;
    EXPECT_EQ(has_second, c.kept) << "type " << c.type << ", height " << c.second_height;
  }
}

// The refined model holds the first peak and a too high second: only the missing third is a
// satellite, the excess of the model counting as no intensity.
TEST_F(Search, SatellitesAreThePeaksTheModelLacks) {
  const std::vector<Gaussian> observed = {{20.0, 3000.0, 0.2}, {30.0, 1000.0, 0.2}, {40.0, 800.0, 0.2}};
  ldp::Diffraction_Pattern p = pattern(10.0, 0.02, 2501, observed, false);
  for (int i = 1; i <= p.npts; ++i) {
    p.bgr(i) = static_cast<float>(sloping(p.x(i)));
    p.ycalc(i) = static_cast<float>(sloping(p.x(i)) + gaussian(observed[0], p.x(i)) +
                                    gaussian({30.0, 3000.0, 0.2}, p.x(i)));
  }
  lss::Search_Result_Type result;
  lss::automatic_search(p, 10.0f, 60.0f, "satellites", result);
  ASSERT_FALSE(lss::Search_Error) << lsu::trim(lss::Search_Error_Mess);
  ASSERT_EQ(result.N, 1);
  EXPECT_NEAR(result.Pos(1), 40.0, 0.02);
}

}  // namespace
