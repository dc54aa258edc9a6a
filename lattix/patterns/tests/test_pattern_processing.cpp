// Peak width, averaging of patterns, backgrounds and noisy points.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "patterns_test_support.h"
#include "suite_testing.h"

namespace {

using namespace patterns_test;

// A pattern of n points from x0 in steps of dx with y = f(x) and variance y.
dp::Diffraction_Pattern pattern_of(int n, float x0, float dx, const std::function<float(float)>& f) {
  dp::Diffraction_Pattern p;
  dp::Allocate_Diffraction_Pattern(p, n);
  for (int i = 1; i <= n; ++i) {
    p.x(i) = x0 + dx * static_cast<float>(i - 1);
    p.y(i) = f(p.x(i));
    p.sigma(i) = p.y(i);
  }
  p.xmin = p.x(1);
  p.xmax = p.x(n);
  p.step = dx;
  p.constant_step = true;
  p.ymax = *std::max_element(p.y.begin(), p.y.end());
  p.ymin = *std::min_element(p.y.begin(), p.y.end());
  return p;
}

TEST(PeakWidth, TriangleAndGaussianPeaks) {
  // A triangle of half width 0.2 at x = 10: its full width at half height is 0.2.
  const auto triangle = [](float x) { return std::max(0.0f, 100.0f * (1.0f - std::abs(x - 10.0f) / 0.2f)); };
  const dp::Diffraction_Pattern t = pattern_of(101, 9.0f, 0.02f, triangle);
  EXPECT_NEAR(dp::Peak_Fwhm(t, 10.0f, 100.0f, 0.0f), 0.2f, 1e-4);
  // A Gaussian of sigma 0.1 on a background of 10: FWHM 2.3548 sigma, to the linear interpolation.
  const auto gauss = [](float x) { return 10.0f + 90.0f * std::exp(-0.5f * std::pow((x - 10.0f) / 0.1f, 2.0f)); };
  const dp::Diffraction_Pattern g = pattern_of(201, 9.0f, 0.01f, gauss);
  EXPECT_NEAR(dp::Peak_Fwhm(g, 10.0f, 100.0f, 10.0f), 0.23548f, 2e-3);
  // A window smaller than the half width: both crossings fall back to the interval below the peak.
  EXPECT_NEAR(dp::Peak_Fwhm(t, 10.0f, 100.0f, 0.0f, 0.04f), 0.0f, 1e-4);
  // A peak at the first point stays inside the pattern.
  EXPECT_TRUE(std::isfinite(dp::Peak_Fwhm(t, 8.0f, 100.0f, 0.0f)));
  EXPECT_FALSE(dp::Err_Pattern);

  const dp::Diffraction_Pattern empty;
  EXPECT_EQ(dp::Peak_Fwhm(empty, 10.0f, 1.0f, 0.0f), -1.0f);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), "The index for X(i1) <= x < X(i1+1) was zero!");
}

TEST(PeakWidth, DefaultWindowOf25PointsAtStep002) {
  // Triangles at x = 10 on a step of 0.02 whose first point below half height lies 25 or 26
  // points from the apex. Found within the window, the width is exact; beyond it both
  // crossings fall back to the interval below the apex and the width is 0.
  struct Case {
    float half_steps;                 // half width at half height, in steps
    std::optional<float> half_window;  // absent: 0.5, i.e. 25 points
    float width;
  };
  for (const Case& c : {Case{24.5f, {}, 0.98f}, Case{25.5f, {}, 0.0f}, Case{25.5f, 0.52f, 1.02f},
                        Case{24.5f, 0.48f, 0.0f}}) {
    const float base = 2.0f * c.half_steps * 0.02f;
    const auto triangle = [&](float x) { return std::max(0.0f, 100.0f * (1.0f - std::abs(x - 10.0f) / base)); };
    const dp::Diffraction_Pattern t = pattern_of(301, 7.0f, 0.02f, triangle);
    EXPECT_NEAR(dp::Peak_Fwhm(t, 10.001f, 100.0f, 0.0f, c.half_window), c.width, 2e-4)
        << c.half_steps << " " << c.half_window.value_or(-1.0f);
    EXPECT_FALSE(dp::Err_Pattern);
  }
}

TEST(PatternAveraging, MeanOnTheCommonGrid) {
  std::vector<dp::Diffraction_Pattern> patterns = {
      pattern_of(11, 10.0f, 0.1f, [](float x) { return 100.0f + x; }),
      pattern_of(11, 10.0f, 0.1f, [](float x) { return 120.0f - x; }),
      pattern_of(11, 10.0f, 0.1f, [](float) { return 500.0f; })};
  patterns[1].ymax = patterns[0].ymax;  // equal maxima: no rescaling
  const bool all[3] = {true, true, false};
  dp::Diffraction_Pattern mean;
  dp::Add_Diffraction_Patterns(patterns, 3, all, mean);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(mean.npts, 11);
  for (int j = 1; j <= 11; ++j) {
    EXPECT_NEAR(mean.y(j), 110.0f, 1e-3) << j;
    EXPECT_EQ(mean.n_contrib(j), 2);
  }
  EXPECT_FLOAT_EQ(mean.monitor, patterns[0].ymax);
  EXPECT_NEAR(mean.sigma(1), (110.0f + 110.0f) / 4.0f, 1e-3);
  EXPECT_FLOAT_EQ(mean.xmax, 11.0f);

  patterns[0].step = 1.0e-6f;
  dp::Add_Diffraction_Patterns(patterns, 2, all, mean);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), "Step size in the new Pattern was close to zero!");
  EXPECT_EQ(mean.npts, 0);
  EXPECT_FALSE(mean.has_y);
}

TEST(PatternAveraging, NoPointsToAverage) {
  const std::vector<dp::Diffraction_Pattern> filled = {pattern_of(5, 1.0f, 1.0f, [](float) { return 10.0f; }),
                                                       pattern_of(5, 2.0f, 1.0f, [](float) { return 20.0f; })};
  const std::vector<dp::Diffraction_Pattern> empty(2);
  const bool none[2] = {false, false};
  const bool all[2] = {true, true};
  struct Case {
    const std::vector<dp::Diffraction_Pattern>* patterns;
    int n_patt;
    const bool* active;
    bool error;
  };
  // Nothing active, or active patterns without points: the points error; no pattern: no error.
  for (const Case& c : {Case{&filled, 2, none, true}, Case{&empty, 2, all, true}, Case{&filled, 0, all, false}}) {
    dp::Diffraction_Pattern result = filled[0];
    dp::Add_Diffraction_Patterns(*c.patterns, c.n_patt, std::span<const bool>(c.active, 2), result);
    EXPECT_EQ(dp::Err_Pattern, c.error) << c.n_patt;
    EXPECT_EQ(dp::Err_Pattern_Mess,
              c.error ? "Number of Points in the new Pattern was zero! " + std::string(150 - 46, ' ')
                      : std::string(150, ' '));
    // The result is reset whatever it held.
    EXPECT_EQ(result.npts, 0);
    EXPECT_FALSE(result.has_x || result.has_y || result.has_sigma);
    EXPECT_EQ(result.y.size(), 0u);
    EXPECT_EQ(result.xmax, 0.0f);
    EXPECT_EQ(result.monitor, 0.0f);
  }
}

TEST(PatternBackground, EstimatedFromTheData) {
  // Without passes the background is the data capped at mean + 2 (mean - smallest).
  dp::Diffraction_Pattern p = pattern_of(21, 1.0f, 1.0f, [](float x) { return x == 11.0f ? 1000.0f : 10.0f; });
  dp::Estimate_Background(p, 0, 2);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  const float mean = (20 * 10.0f + 1000.0f) / 21.0f;
  EXPECT_FLOAT_EQ(p.bgr(11), mean + 2.0f * (mean - 10.0f));
  EXPECT_FLOAT_EQ(p.bgr(1), 10.0f);
  // Window passes never rise above the data: a flat pattern keeps its level.
  dp::Diffraction_Pattern flat = pattern_of(30, 1.0f, 1.0f, [](float) { return 50.0f; });
  dp::Estimate_Background(flat, 5, 3);
  for (int i = 1; i <= 30; ++i) EXPECT_FLOAT_EQ(flat.bgr(i), 50.0f);
  dp::Estimate_Background(p, 20, 3);
  EXPECT_LT(p.bgr(11), 20.0f);
  // A range: points outside it get zero; a lower bound between points is refused.
  dp::Estimate_Background(flat, 1, 1, 5.0f, 10.5f);
  EXPECT_EQ(flat.bgr(4), 0.0f);
  EXPECT_FLOAT_EQ(flat.bgr(10), 50.0f);
  dp::Estimate_Background(flat, 1, 1, 5.5f, 10.0f);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), "Error in total numbers of points into the defined range");
  dp::Estimate_Background(flat, 1, 1, 50.0f, 60.0f);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), "No background points was determined into the range");
}

TEST(PatternBackground, FilesAndFills) {
  dp::Diffraction_Pattern p = pattern_of(21, 5.0f, 1.0f, [](float) { return 1.0f; });
  // Points joined by straight lines, the last value held to xmax; xmax itself keeps its value.
  const std::string points = write_file("bgr.int", "! Position      Background_value\n10 100\n\n20 200\n");
  p.bgr.fill(-1.0f);
  dp::Read_Background_File(points, "int", p);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(p.bgr(1), 100.0f);
  EXPECT_FLOAT_EQ(p.bgr(6), 100.0f);
  EXPECT_FLOAT_EQ(p.bgr(11), 150.0f);
  EXPECT_FLOAT_EQ(p.bgr(20), 200.0f);
  EXPECT_FLOAT_EQ(p.bgr(21), -1.0f);
  // Two positions closer than 1e-4 give a flat piece.
  const float values[2] = {100.0f, 300.0f};
  const float close[2] = {10.0f, 10.00005f};
  dp::Fill_Background_From_Points(p, values, close, 2);
  EXPECT_FLOAT_EQ(p.bgr(6), 100.0f);
  EXPECT_FLOAT_EQ(p.bgr(8), 300.0f);

  // A polynomial in x/50 - 1; a file of one line "100.0 0" is a constant.
  dp::Read_Background_File(write_file("bgr.pol", "100.0 0\n"), "POL", p);
  EXPECT_FLOAT_EQ(p.bgr(21), 100.0f);
  const float c[2] = {100.0f, 50.0f};
  dp::Fill_Background_Polynomial(p, 10.0f, c, 2);
  EXPECT_FLOAT_EQ(p.bgr(6), 100.0f);   // x = 10
  EXPECT_FLOAT_EQ(p.bgr(16), 150.0f);  // x = 20
  dp::Fill_Background_Polynomial(p, 10.0f, c, 0);
  EXPECT_EQ(p.bgr(16), 0.0f);

  EXPECT_FALSE(dp::Err_Pattern);
  dp::Read_Background_File(points, "SPL", p);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " Not a valid mode");
  dp::Read_Background_File(write_file("bad.int", "10 100\n20 abc\n"), "INT", p);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " Error reading background file!");
  dp::Read_Background_File(write_file("none.int", "! nothing\n"), "INT", p);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " Error reading background file: no background points");
  dp::Read_Background_File(points + "x", "INT", p);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " The file " + points + "x doesn't exist");
}

TEST(NoisyPoints, SpikesAreReplacedAndReported) {
  std::vector<float> y = {100, 100, 200, 100, 100, 100, 130, 100, 100, 0, 300, 0, 100, 1, 2, 3, 4, 500};
  dp::Diffraction_Pattern p = pattern_of(static_cast<int>(y.size()), 1.0f, 1.0f,
                                         [&](float x) { return y[static_cast<std::size_t>(x) - 1]; });
  latx_string_utilities::assign_text(p.title, "spiky");
  int n = 0;
  std::vector<std::string> report;
  {
    const suite_testing::in_scratch_dir cd;
    dp::Check_Noisy_Points(p, n, true);
    report = file_lines("NoisyPoints.inf");
  }
  // 200 among 100s is a spike (sc = 80, both differences 100); 130 is not; zeros suppress the test.
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(p.y(3), 100.0f);
  EXPECT_FLOAT_EQ(p.y(7), 130.0f);
  EXPECT_FLOAT_EQ(p.y(11), 300.0f);
  EXPECT_FLOAT_EQ(p.y(18), 500.0f);
  ASSERT_EQ(report.size(), 24u);
  EXPECT_EQ(report[0], " => Analysis of Noisy points of Pattern spiky");
  EXPECT_EQ(report[21], "   Counts-left:    100   100 Counts:    200 (   100) Counts-right:    100   100");
  EXPECT_EQ(report[23], " => Only one noisy point was found for this Pattern!");

  dp::Diffraction_Pattern empty;
  dp::Check_Noisy_Points(empty, n);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), "No Pattern points are defined");
}

TEST(NoisyPoints, ReportAndShortPatterns) {
  // The explanation that opens every report, line by line.
  const std::vector<std::string> explanation = {
      " => Analysis of Noisy points of Pattern spiky",
      "",
      "",
      " => A Noisy point means the following:",
      "",
      "        NoMono .and. Iosci = .true. ",
      "",
      " where:",
      "",
      "     ci2 : counts at          left-left position",
      "     ci1 : counts at               left position",
      "     cc  : counts at            current position",
      "     cd1 : counts at              right position",
      "     cd2 : counts at              right position",
      "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
      "     dif1: cc -2.0*ci1+ci2",
      "     dif2: cc -2.0*cd1+cd2",
      "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
      "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
      "  cc(new): 0.5*(ci1+cd1)",
      "",
  };
  struct Case {
    std::vector<float> y, after;
    std::vector<std::string> listed;  // the lines of the points replaced, then the summary
  };
  const Case cases[] = {
      // Fewer than five points are never tested.
      {{100, 100, 500, 100}, {100, 100, 500, 100}, {"", " => No noisy points were found for this Pattern!"}},
      // The spike at point 4 becomes 30; point 6, whose window then holds 30 instead of 100, is a
      // spike too (with 100 there its right difference, 100, would stay below sc = 102).
      {{100, 100, 10, 100, 50, 800, 400, 100},
       {100, 100, 10, 30, 50, 225, 400, 100},
       {"   Counts-left:    100    10 Counts:    100 (    30) Counts-right:     50   800",
        "   Counts-left:     30    50 Counts:    800 (   225) Counts-right:    400   100", "",
        " => A   2 noisy points were found for this Pattern!"}},
  };
  for (const Case& c : cases) {
    dp::Diffraction_Pattern p = pattern_of(static_cast<int>(c.y.size()), 1.0f, 1.0f,
                                           [&](float x) { return c.y[static_cast<std::size_t>(x) - 1]; });
    latx_string_utilities::assign_text(p.title, "spiky");
    int n = -1;
    std::vector<std::string> report;
    {
      const suite_testing::in_scratch_dir cd;
      dp::Check_Noisy_Points(p, n, true);
      report = file_lines("NoisyPoints.inf");
    }
    EXPECT_FALSE(dp::Err_Pattern);
    EXPECT_EQ(n, static_cast<int>(c.listed.size()) - 2);
    EXPECT_EQ(std::vector<float>(p.y.begin(), p.y.end()), c.after);
    std::vector<std::string> expected = explanation;
    expected.insert(expected.end(), c.listed.begin(), c.listed.end());
    EXPECT_EQ(report, expected);
  }
}

}  // namespace
