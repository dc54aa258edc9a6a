// The picking of the constant-wavelength line fit: clicks at data positions on the plot of a
// pattern, through the mouse callback that the redraw arms; the right click turns the picks
// into start values and opens the parameter dialog (cancelled here).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "cw_diffraction_pv.h"
#include "gui_testing.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace cw = cw_diffraction_pv;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
namespace skt = second_kit::testing;

class LineFitPicking : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);
    lumeo_settings::read_lumeo_set(false);
    lp::definition_couleurs();
    sk::initialize_realwin();
    menu_module::main_window = sk::create_window({.title = "plot", .style = sk::WindowDrawing});
    skt::WindowWidget(menu_module::main_window)->resize(600, 400);
    QCoreApplication::processEvents();
    lmo_plot::install();
    pm::install();
    // Two peaks of height 1000 at 20 and 25 degrees on a background of 100.
    lp::nb_patterns = 1;
    for (int i = 1; i <= 1001; ++i) {
      const double x = 15.0 + 0.015 * (i - 1);
      lp::X(i, 1) = static_cast<float>(x);
      lp::Y(i, 1) = static_cast<float>(
          100.0 + 1000.0 * (std::exp(-std::pow((x - 20.0) / 0.2, 2)) + std::exp(-std::pow((x - 25.0) / 0.2, 2))));
    }
    lp::nombre_de_points(1) = 1001;
    lp::trace_pattern(1) = 1;
    lumeo_commands::rw_control(612, 0, 0, 0);
    // The size of the plot's client area in pixels.
    double fx = 0.0, fy = 0.0;
    sk::point_to_portion(menu_module::main_window, {1000, 1000}, fx, fy);
    width_ = 1000.0 / fx, height_ = 1000.0 / fy;
  }
  void TearDown() override {
    lumeo_commands::installed_commands.clear();
    lumeo_commands::redraw_hook = nullptr;
    lmo_mous::line_fit_picking = nullptr;
    lmo_mous::line_fit_picking_on = nullptr;
    pm::mode_line_fit = pm::fit_done = false;
    menu_module::main_window = 0;
    skt::Reset();
    unsetenv("LUMEO");
  }
  // A click of the button at the data position (x, y).
  void Click(int event, float x, float y) {
    const double fx = (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left;
    const double fy = lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor;
    pm::cwl_peakmoss_proc(event,
                          {static_cast<int>(std::lround(fx * width_)), static_cast<int>(std::lround(fy * height_))}, {},
                          menu_module::main_window, {}, 0);
  }
  double width_ = 0.0, height_ = 0.0;
};

TEST_F(LineFitPicking, PicksBecomeStartValuesOfThePeaksAndTheirWidthLaw) {
  ASSERT_TRUE(pm::mode_line_fit) << "the command starts the picking";
  const float pixel = 1.0f / lg::x_scale_factor / static_cast<float>(width_);
  Click(sk::MouseLeftClick, lg::x_axis_min - 1.0f, 500.0f);
  EXPECT_EQ(pm::fit_click_count, 0) << "a click outside the axes is not counted";
  Click(sk::MouseLeftClick, 17.0f, 150.0f);
  Click(sk::MouseLeftClick, 28.0f, 260.0f);
  EXPECT_NEAR(cw::Ang_init, 17.0f, 2 * pixel);
  EXPECT_NEAR(cw::Ang_fin, 28.0f, 2 * pixel);
  // Peak 1: top, then a point on its left flank 0.15 away; peak 2: top, then its right flank 0.25 away.
  Click(sk::MouseLeftClick, 20.0f, 1000.0f);
  Click(sk::MouseLeftClick, 19.85f, 600.0f);
  Click(sk::MouseLeftClick, 25.0f, 1050.0f);
  Click(sk::MouseLeftClick, 25.25f, 600.0f);
  EXPECT_EQ(pm::fit_npeaks, 2);
  EXPECT_EQ(pm::fit_click_count, 6);
  const int k1 = cw::peak_index(1), k2 = cw::peak_index(2);
  // The picks, within two pixels: the heights above the background line from (17, 150) to
  // (28, 260), the widths twice the distance of the half-height points.
  const float height_pixel = 1.0f / lg::y_scale_factor / static_cast<float>(height_);
  EXPECT_NEAR(cw::vs.value(k1), 20.0f, 2 * pixel);
  EXPECT_NEAR(cw::vs.value(k1 + 1), 1000.0f - 180.0f, 2 * height_pixel + 2 * pixel * 10.0f);
  EXPECT_NEAR(cw::fwhm_ka1(1), 0.3f, 4 * pixel);
  EXPECT_NEAR(cw::fwhm_ka1(2), 0.5f, 4 * pixel);
  const float h1 = cw::vs.value(k1 + 1), h2 = cw::vs.value(k2 + 1), w1 = cw::fwhm_ka1(1), w2 = cw::fwhm_ka1(2);
  skt::ItemResponder cancel(std::vector<skt::ItemAnswer>{{.escape = true}});
  // The first fit asks for a resolution file: cancelled, the fit goes on without one.
  gui::testing::Responder no_irf(
      std::vector<gui::testing::Response>{{.kind = gui::testing::RespondFile, .confirm = false}});
  Click(sk::MouseRightClick, 22.0f, 500.0f);
  ASSERT_EQ(no_irf.seen().size(), 1u);
  EXPECT_EQ(no_irf.seen()[0].title, "Select an IRF file:");
  EXPECT_EQ(cancel.seen().size(), 1u);
  EXPECT_EQ(cancel.seen()[0].title, "Starting parameters for CWL data profile fitting procedure");
  EXPECT_EQ(cancel.seen()[0].items, 55 + 10 * 2);
  // Two peaks: W is the square of the mean picked width, the start intensity height x width.
  EXPECT_FLOAT_EQ(cw::vs.value(6), std::pow((w1 + w2) / 2.0f, 2.0f));
  EXPECT_FLOAT_EQ(cw::vs.value(k1 + 1), h1 * w1);
  EXPECT_FLOAT_EQ(cw::vs.value(k2 + 1), h2 * w2);
  EXPECT_EQ(cw::vs.value(k1 + 2), 0.0f);
  EXPECT_EQ(cw::vs.value(k2 + 2), 0.0f);
  EXPECT_FALSE(pm::mode_line_fit) << "cancelled";
}

TEST_F(LineFitPicking, OnePeakCarriesItsWidthAndASixteenthIsRefused) {
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{17, 150}, {28, 260}, {20, 1000}, {20.2f, 600}})
    Click(sk::MouseLeftClick, x, y);
  ASSERT_EQ(pm::fit_npeaks, 1);
  skt::ItemResponder cancel(std::vector<skt::ItemAnswer>{{.escape = true}});
  const float width = cw::fwhm_ka1(1);
  {
    gui::testing::Responder no_irf(
        std::vector<gui::testing::Response>{{.kind = gui::testing::RespondFile, .confirm = false}});
    Click(sk::MouseRightClick, 22.0f, 500.0f);
  }
  EXPECT_EQ(cw::vs.value(6), 0.0f) << "W";
  EXPECT_FLOAT_EQ(cw::vs.value(cw::peak_index(1) + 2), width) << "the FWHM shift carries the width";

  pm::mode_line_fit = true, pm::fit_npeaks = 15, pm::fit_click_count = 32;
  gui::testing::Responder box(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
  Click(sk::MouseLeftClick, 21.0f, 800.0f);
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "!! Maximum peaks number = 15 !!");
  EXPECT_EQ(box.seen()[0].title, "Lumeo message: Profile fitting procedure");
  EXPECT_EQ(pm::fit_click_count, 32);
}

TEST_F(LineFitPicking, TheFitNeedsThePlotIn2Theta) {
  pm::mode_line_fit = false;
  lp::X_space = 3;
  gui::testing::Responder box(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
  lumeo_commands::rw_control(612, 0, 0, 0);
  lp::X_space = 1;
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "=> Plot in 2Theta space !");
  EXPECT_EQ(box.seen()[0].title, "Lumeo message: PEAKMOSS not available");
  EXPECT_FALSE(pm::mode_line_fit);
}

}  // namespace
