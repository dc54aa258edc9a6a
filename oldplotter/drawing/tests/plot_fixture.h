#pragma once
// What the tests of lumeo's plot engine share: the store allocated and set to its starting values,
// the settings and plot styles read, a drawing window standing as the main window, curves put into the store, and
// the pixel of the drawn window at a window fraction.
#include <gtest/gtest.h>

#include "lmo_box.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace lumeo_plot_testing {

namespace lp = lumeo_params;
namespace sk = second_kit;

// A colour of the kit (red in the low byte) as Qt's pixel value.
inline QRgb pixel_of(int colour) { return qRgb(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255); }

class LumeoPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(true);  // messages recorded in `message`, nothing waits for a user
    lumeo_settings::read_lumeo_set(false);
    lp::definition_couleurs();
    lp::message.clear();
    lmo_zoom::zoom_on = false;
    lmo_box::nb_excluded_regions = 0;
    lmo_mous::mode_background = lmo_mous::mode_select_points = false;
    lmo_mous::nb_background_points = lmo_mous::nb_selected_points = 0;
    lmo_plot::xmin_full = lmo_plot::ymin_full = 1.0e9f;
    lmo_plot::xmax_full = lmo_plot::ymax_full = -1.0e9f;
  }
  void TearDown() override {
    menu_module::main_window = 0;
    lp::command_file_run = false;
    sk::testing::Reset();
    unsetenv("LUMEO");
  }

  // A drawing window of width x height pixels as the main window.
  void OpenWindow(int width = 600, int height = 400) {
    sk::initialize_realwin();
    menu_module::main_window = sk::create_window({.title = "plot", .style = sk::WindowDrawing});
    sk::testing::WindowWidget(menu_module::main_window)->resize(width, height);
    QCoreApplication::processEvents();
  }

  // Puts a shown curve as the next pattern of the store, drawn with the features given.
  static int AddCurve(const std::vector<float>& x, const std::vector<float>& y, lp::style_record features) {
    const int k = ++lp::nb_patterns;
    for (std::size_t i = 0; i < x.size(); ++i) {
      lp::X(static_cast<int>(i) + 1, k) = x[i];
      lp::Y(static_cast<int>(i) + 1, k) = y[i];
    }
    lp::nombre_de_points(k) = static_cast<int>(x.size());
    lp::trace_pattern(k) = 1;
    lp::pattern_features(k) = lp::pattern_features_in_setting_file(k) = features;
    return k;
  }

  static QImage Grab() { return sk::testing::GrabCanvas(menu_module::main_window); }

  static QRgb At(const QImage& image, double x, double y) {
    return image.pixel(static_cast<int>(x * image.width()), static_cast<int>(y * image.height()));
  }

  // Whether a pixel of the colour lies within `reach` pixels of the window fraction (x, y).
  static bool Near(const QImage& image, double x, double y, QRgb colour, int reach = 1) {
    const int px = static_cast<int>(x * image.width()), py = static_cast<int>(y * image.height());
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) == colour) return true;
    return false;
  }

  suite_testing::in_scratch_dir here_;
};

}  // namespace lumeo_plot_testing
