// The Y scales: each one away from the linear values, undone before the next, with its legend.
#include "plot_fixture.h"

#include "lmo_file.h"
#include "lmo_yscale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace lumeo_plot_testing;
namespace ys = lmo_yscale;

class LumeoYScale : public LumeoPlotTest {
 protected:
  void SetUp() override {
    LumeoPlotTest::SetUp();
    lmo_file::y_legend_text = "Intensity (arb. units)";
  }
  static std::vector<float> Values(int k) {
    std::vector<float> y;
    for (int i = 1; i <= lp::nombre_de_points(k); ++i) y.push_back(lp::Y(i, k));
    return y;
  }
};

TEST_F(LumeoYScale, ScalesTransformTheStoredValuesAndComeBack) {
  const int k = AddCurve({1, 2, 3}, {-4, 0, 9}, {255, 0, 0.0f, 1, 1});
  ys::sqrt_y_scale("no_plot");
  EXPECT_EQ(Values(k), (std::vector<float>{-2, 0, 3}));
  EXPECT_TRUE(lp::y_sqrt && !lp::y_linear);
  EXPECT_EQ(ys::y_legend, "SQRT[Intensity (arb. units)]");
  ys::linear_y_scale("no_plot");
  EXPECT_EQ(Values(k), (std::vector<float>{-4, 0, 9}));
  EXPECT_EQ(ys::y_legend, "Intensity (arb. units)");

  // A logarithm of the negative value is refused: nothing changes.
  lmo_plot::calcul_extrema();
  ys::log_y_scale("no_plot");
  EXPECT_NE(lp::message.find("LOG(Y) can not be calculated"), std::string::npos) << lp::message;
  EXPECT_TRUE(lp::y_linear);
  EXPECT_EQ(Values(k), (std::vector<float>{-4, 0, 9}));

  // Values at or below 1e-5 become 0 and come back as 1; the square root is undone first.
  lp::Y(1, k) = 0.0f, lp::Y(2, k) = 1.0e-6f, lp::Y(3, k) = static_cast<float>(std::exp(1.0));
  lmo_plot::calcul_extrema();
  ys::log_y_scale("no_plot");
  EXPECT_EQ(ys::y_legend, "log[Intensity (arb. units)]");
  EXPECT_EQ(Values(k)[0], 0.0f);
  EXPECT_EQ(Values(k)[1], 0.0f);
  EXPECT_NEAR(Values(k)[2], 1.0f, 1e-6);
  ys::linear_y_scale("no_plot");
  EXPECT_EQ(Values(k)[0], 1.0f);
  EXPECT_NEAR(Values(k)[2], std::exp(1.0), 1e-5);
  lp::Y(1, k) = 4.0f;
  ys::sqrt_y_scale("no_plot");
  ys::log_y_scale("no_plot");
  EXPECT_NEAR(Values(k)[0], std::log(4.0), 1e-6) << "the square is restored before the logarithm";
  EXPECT_EQ(lmo_plot::ymax_full, lmo_zoom::data_y_max) << "the full view follows the new values";
}

TEST_F(LumeoYScale, YTimesXSquaredComesBackWhereXIsNotZero) {
  const int k = AddCurve({2, 0, 0.5f}, {3, 5, 8}, {255, 0, 0.0f, 1, 1});
  ys::y_q2_scale("no_plot");
  EXPECT_EQ(Values(k), (std::vector<float>{12, 0, 2}));
  EXPECT_EQ(ys::y_legend, "Y(Q).Q**2");
  ys::linear_y_scale("no_plot");
  // At X = 0 the linear value is lost; the point keeps its stored value instead of 0/0.
  EXPECT_EQ(Values(k), (std::vector<float>{3, 0, 8}));
  for (const float y : Values(k)) EXPECT_FALSE(std::isnan(y));
}

TEST_F(LumeoYScale, TheCommandsRedrawInTheScaleAskedFor) {
  OpenWindow();
  lmo_plot::install();
  const int k = AddCurve({10, 15, 20}, {0, 100, 25}, {255, 0, 0.0f, 1, 3});
  lmo_plot::dessin();
  lumeo_commands::rw_control(304, 0, 0, 0);
  EXPECT_TRUE(lp::y_sqrt);
  EXPECT_FLOAT_EQ(lp::Y(3, k), 5.0f);
  EXPECT_FLOAT_EQ(lmo_zoom::plot_y_max, 10.0f) << "the redraw takes the new extrema";
  // Point (20, 5) on the square-root scale 0..10 sits at half the frame height.
  EXPECT_TRUE(Near(Grab(), 0.85, 0.5, pixel_of(255), 2));
  lumeo_commands::rw_control(305, 0, 0, 0);
  EXPECT_TRUE(lp::y_sqrt) << "Y.X^2 only for curves in Q";
  lumeo_commands::rw_control(302, 0, 0, 0);
  EXPECT_FLOAT_EQ(lp::Y(3, k), 25.0f);
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// The limits over the whole array are those of one pass from the first value on, whatever the
// array's length: values that are not numbers are passed over, and of two zeros the first counts.
TEST(LumeoYLimits, AreThoseOfOnePassOverEveryValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto one_pass = [](const std::vector<float>& values) {
    float low = std::numeric_limits<float>::max(), high = -std::numeric_limits<float>::max();
    for (const float y : values) low = std::min(low, y), high = std::max(high, y);
    return std::make_pair(low, high);
  };
  std::vector<std::vector<float>> cases = {
      {}, {3.0f}, {nan}, {nan, -2.0f, 7.5f}, {0.0f, -0.0f}, {-0.0f, 0.0f, 5.0f}, {-3.0f, 0.0f, -0.0f},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-1.0e4f, 1.0e4f);
  for (const std::size_t n : {15, 16, 17, 1000, 100003}) {
    std::vector<float> values(n);
    for (float& y : values) y = spread(random);
    cases.push_back(values);
    values[n / 2] = nan;
    values[n - 1] = -2.0e4f;
    cases.push_back(values);
    std::vector<float> zeros(n, 0.0f);  // unused slots past a curve
    zeros[n / 3] = -0.0f;
    cases.push_back(zeros);
    zeros[0] = -0.0f;
    cases.push_back(zeros);
  }
  for (const std::vector<float>& values : cases) {
    const std::vector<double> stored(values.begin(), values.end());
    const auto [low, high] = ys::extremes(stored);
    const auto [expected_low, expected_high] = one_pass(values);
    EXPECT_EQ(low, expected_low) << values.size();
    EXPECT_EQ(high, expected_high) << values.size();
    EXPECT_EQ(std::signbit(low), std::signbit(expected_low)) << values.size();
    EXPECT_EQ(std::signbit(high), std::signbit(expected_high)) << values.size();
  }
}

}  // namespace
