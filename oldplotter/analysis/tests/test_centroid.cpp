// The centroid of the peak in view, against the moments of a Gaussian, through its command.
#include <gtest/gtest.h>

#include "lmo_calc.h"
#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QCoreApplication>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;
namespace sk = second_kit;

class LumeoCentroid : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(true);
    lumeo_settings::read_lumeo_set(false);
    lp::definition_couleurs();
    sk::initialize_realwin();
    menu_module::main_window = sk::create_window({.title = "plot", .style = sk::WindowDrawing});
    sk::testing::WindowWidget(menu_module::main_window)->resize(600, 400);
    QCoreApplication::processEvents();
    lmo_plot::install();
    lc::install();
  }
  void TearDown() override {
    lumeo_commands::installed_commands.clear();
    lumeo_commands::redraw_hook = nullptr;
    lmo_plot::centroid_hook = nullptr;
    menu_module::main_window = 0;
    lp::command_file_run = false;
    sk::testing::Reset();
    unsetenv("LUMEO");
  }
  // A Gaussian of height h, centre x0 and width sigma over a constant background, x from 10 to 30.
  static void Gaussian(double h, double x0, double sigma, double background) {
    lp::nb_patterns = 1;
    const int n = 2001;
    for (int i = 1; i <= n; ++i) {
      const double x = 10.0 + 0.01 * (i - 1);
      lp::X(i, 1) = static_cast<float>(x);
      lp::Y(i, 1) = static_cast<float>(background + h * std::exp(-0.5 * std::pow((x - x0) / sigma, 2)));
    }
    lp::nombre_de_points(1) = n;
    lp::trace_pattern(1) = 1;
  }
  suite_testing::in_scratch_dir here_;
};

TEST_F(LumeoCentroid, ASymmetricGaussianHasItsCentreAndBreadth) {
  const double sigma = 0.5;
  Gaussian(1000.0, 20.0, sigma, 0.0);
  lumeo_commands::rw_control(610, 0, 0, 0);
  EXPECT_NEAR(lc::centroid, 20.0, 1e-4);
  EXPECT_NEAR(lc::max_position, 20.0, 1e-4);
  EXPECT_NEAR(lc::centroid_height, 1000.0, 1e-2);
  EXPECT_NEAR(lc::fwhm_estimate, 2.0 * std::sqrt(2.0 * std::log(2.0)) * sigma, 1e-4);
  // The integral breadth: the integrated intensity (a sum over steps of 0.01) over the height.
  EXPECT_NEAR(lc::integrated_intensity * 0.01 / lc::centroid_height, std::sqrt(2.0 * M_PI) * sigma, 1e-4);
  ASSERT_EQ(lc::centroid_lines.size(), 12u);
  EXPECT_EQ(lc::centroid_lines[2], "   . position             =    20.0000");
  EXPECT_EQ(lc::centroid_lines[8], "   . position   =    20.0000");
  EXPECT_TRUE(sk::window_exists(lc::centroid_window));
  EXPECT_FALSE(lmo_plot::show_centroid) << "later redraws do not repeat the marks";
}

TEST_F(LumeoCentroid, ASlopingBackgroundIsTakenOutAndAFlatRangeIsRefused) {
  Gaussian(500.0, 18.0, 0.3, 0.0);
  for (int i = 1; i <= lp::nombre_de_points(1); ++i) lp::Y(i, 1) += 100.0f + 2.0f * (lp::X(i, 1) - 10.0f);
  lumeo_commands::rw_control(610, 0, 0, 0);
  // The end means stand a step inside the range: a small residual of the line pulls the centroid.
  EXPECT_NEAR(lc::centroid, 18.0, 1e-2);
  EXPECT_NEAR(lc::max_background, 100.0 + 2.0 * 8.0, 0.05) << "the line under the maximum";

  const int first = lc::centroid_window;
  for (int i = 1; i <= lp::nombre_de_points(1); ++i) lp::Y(i, 1) = 50.0f;
  lumeo_commands::rw_control(610, 0, 0, 0);
  EXPECT_FALSE(sk::window_exists(first)) << "the first list window is replaced";
  ASSERT_EQ(lc::centroid_lines.size(), 3u);
  EXPECT_EQ(lc::centroid_lines[2], "   ! No net intensity above the background in the plotted range !");
}

}  // namespace
