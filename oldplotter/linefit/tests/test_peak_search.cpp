// The automatic peak and background searches through their commands with the threshold dialogs
// answered, on synthetic Gaussians over a curved background.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cw_diffraction_pv.h"
#include "gui_testing.h"
#include "linefit_testing.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_search.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace cw = cw_diffraction_pv;
namespace pk = lmo_peak;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

// Item numbers that Run passes on as dialog clicks; in each click list below the OK item comes
// last, after any choice of mode.
constexpr int peaks_ok = 16, background_ok = 6, single_peaks = 7, cu_doublets = 8;

// A parabola that is still rising at 60: 119 at x = 10, 151 at 30 and 184 at 60.
double background(double x) { return 100.0 + 2.0 * x - 0.01 * x * x; }
// The factor 4 ln 2 makes fwhm the full width at half height: at x0 + fwhm / 2, u is 0.5 and the
// exponential gives exactly one half.
double gaussian(double x, double x0, double height, double fwhm = 0.3) {
  const double u = (x - x0) / fwhm;
  return height * std::exp(-4.0 * std::log(2.0) * u * u);
}

// Starts the program in its own directory for each test. Pattern fills the global arrays the
// commands read, Run then sends one command, and the tests check what it left in the globals and
// in files under dir_. Pattern must come before Run.
class PeakSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = linefit_testing::start_lumeo();
    fs::current_path(dir_);
    // These are globals, so a value left by an earlier test in the same process would otherwise
    // carry over.
    pk::peak_list_on = pk::background_mode = false;
    pm::peaks_from_search = false;
  }
  void TearDown() override {
    pm::peaks_from_search = false;
    // Moves the process out of dir_ before the program is stopped, so that the working directory
    // is not the one being given up.
    fs::current_path(fs::temp_directory_path());
    linefit_testing::stop_lumeo();
  }
  // Pattern 1 from 10 to 60 degrees in steps of 0.02 with the peaks (position, height) given,
  // all of it in the plotted range.
  void Pattern(const std::vector<std::pair<double, double>>& peaks, double low = 10.0, double high = 60.0,
               double step = 0.02, double fwhm = 0.3) {
    int n = 0;
    // The slack keeps the last point despite the rounding that repeated addition builds up: 10 to
    // 60 by 0.02 gives 2501 points.
    for (double x = low; x <= high + 1e-9; x += step) {
      double y = background(x);
      for (const auto& [x0, h] : peaks) y += gaussian(x, x0, h, fwhm);
      // n is raised before it is used, since points and patterns count from 1.
      ++n, lp::X(n, 1) = static_cast<float>(x), lp::Y(n, 1) = static_cast<float>(y);
    }
    // Back to one pattern, so a curve that a search adds becomes pattern 2.
    lp::nombre_de_points(1) = n, lp::nb_patterns = 1, lp::trace_pattern(1) = 1;
    lp::data_file_features(1) = {.format_number = 1, .file_name = "synthetic.dat"};
    lmo_box0::current_pattern = 1, lmo_box0::n_patterns_shown = 1;
    lmo_grad::x_axis_min = static_cast<float>(low), lmo_grad::x_axis_max = static_cast<float>(high);
  }
  // Runs the command with its dialog answered (extra clicks before OK); the messages shown.
  std::vector<std::string> Run(int command, std::vector<int> clicks) {
    // Both responders must exist before the command runs, because it opens its dialog and boxes
    // inside rw_control. Two box answers are held ready, though the tests expect one message at
    // most.
    gt::Responder boxes({{.kind = gt::RespondBox}, {.kind = gt::RespondBox}});
    skt::ItemResponder dialog(std::vector<skt::ItemAnswer>{{.clicks = clicks}});
    lumeo_commands::rw_control(command, 0, 0, 0);
    // An EXPECT, as the ASSERT macros can't be used in a function that returns a value.
    EXPECT_EQ(dialog.seen().size(), 1u);
    std::vector<std::string> texts;
    for (const gt::Seen& s : boxes.seen()) texts.push_back(s.text);
    return texts;
  }
  fs::path dir_;
};

TEST_F(PeakSearch, GaussiansOnACurvedBackgroundAreFoundWithinOneStep) {
  const std::vector<std::pair<double, double>> truth = {{20.0, 1000.0}, {30.0, 600.0}, {45.0, 300.0}};
  Pattern(truth);
  const auto messages = Run(401, {peaks_ok});
  ASSERT_EQ(messages, (std::vector<std::string>{"  3 peaks have been found"}));
  // Stops the test here on a wrong count, as the loop reads entries 1 to 3; the list counts from 1
  // and truth from 0.
  ASSERT_EQ(pk::peak_list_count, 3);
  for (std::size_t k = 0; k < truth.size(); ++k) {
    EXPECT_NEAR(pk::position_pic[k + 1], truth[k].first, 0.02) << k;
    EXPECT_NEAR(pk::background_pic[k + 1], background(truth[k].first), 0.02 * background(truth[k].first)) << k;
  }
  EXPECT_NEAR(pk::data_step, 0.01, 1e-5) << "half the step of the data";
  // The background points lie on the background, away from the peaks.
  ASSERT_GE(pk::background_X.size(), 3u);
  // Entry 0 is skipped and an X of zero ends the list; the size check covers a list without such
  // an entry.
  for (std::size_t b = 1; b < pk::background_X.size() && pk::background_X[b] != 0.0f; ++b)
    EXPECT_NEAR(pk::background_Y[b], background(pk::background_X[b]), 0.5) << pk::background_X[b];
  // The peak file, the peak curve and the line fit's starting model.
  const std::string aps = suite_testing::read_file(dir_ / "peak.aps");
  EXPECT_EQ(aps.find("! synthetic.dat\n! peak_position   peak_intensity   background\n"), 0u) << aps;
  // Two header lines and one line for each of the three peaks.
  EXPECT_EQ(std::count(aps.begin(), aps.end(), '\n'), 5);
  EXPECT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::nombre_de_points(2), 3);
  EXPECT_EQ(lp::pattern_features(2).style, 4) << "drawn as a histogram";
  EXPECT_TRUE(fs::exists(dir_ / "background.xy"));
  EXPECT_EQ(pm::fit_npeaks, 3);
  EXPECT_EQ(cw::Jobt, 2);
  int found = 0;
  for (std::size_t b = 1; b < pk::background_X.size() && pk::background_X[b] != 0.0f; ++b) ++found;
  // Integer division, so an incomplete last group adds no point: 43 points would give 8.
  EXPECT_EQ(cw::Nbac, found / 5) << "the lowest of each group of five background points";
  // The background of about 136 at 20 degrees must be gone: a height of 1136 would miss the
  // tolerance.
  EXPECT_NEAR(cw::vs.value(cw::peak_index(1) + 1), 1000.0, 20.0) << "the net height";
  EXPECT_EQ(cw::vs.code(cw::peak_index(1) + 1), 1);
  EXPECT_TRUE(pm::peaks_from_search);
  EXPECT_EQ(lmo_mous::position_pic.size(), 3u) << "the list the list editors take";
  EXPECT_EQ(lmo_mous::position_pic[0], pk::position_pic[1]);
}

TEST_F(PeakSearch, TheKalpha2CompanionsOfACopperTubeAreDropped) {
  // Each Kalpha1 line with its Kalpha2 companion of half its height.
  std::vector<std::pair<double, double>> lines;
  for (const double position : {60.0, 90.0, 120.0}) {
    // Bragg's law at equal spacing: the sine of half the angle grows by the wavelength ratio. The
    // line at 60 gets its companion near 60.16, the one at 120 near 120.49.
    const double companion = 2.0 * std::asin(1.544390 / 1.540598 * std::sin(position * M_PI / 360.0)) * 180.0 / M_PI;
    lines.push_back({position, 800.0}), lines.push_back({companion, 400.0});
  }
  // Narrow peaks on a fine step, so that even the closest pair, 0.16 apart, is two widths apart
  // and shows two maxima.
  Pattern(lines, 50.0, 130.0, 0.01, 0.08);
  const auto messages = Run(401, {cu_doublets, peaks_ok});
  ASSERT_EQ(messages, (std::vector<std::string>{"  3 peaks have been found"}));
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(pk::position_pic[k], 30.0 + 30.0 * k, 0.01) << k;
  EXPECT_EQ(cw::Jobt, 1) << "the doublet model";
  EXPECT_FLOAT_EQ(cw::Lambda2 / cw::Lambda1, 1.544390f / 1.540598f);
  EXPECT_EQ(cw::vs.value(1), 0.5f);
  // the pattern takes copper's K-alpha2 wavelength, as a search of another tube takes that tube's
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(lmo_box0::current_pattern), 1.54439f);
  // Searched as single peaks, the companions stay.
  EXPECT_EQ(Run(401, {single_peaks, peaks_ok}), (std::vector<std::string>{"  6 peaks have been found"}));
  EXPECT_EQ(cw::Jobt, 2);
}

TEST_F(PeakSearch, TheBackgroundSearchWritesItsPointsAndDrawsThem) {
  Pattern({{30.0, 500.0}});
  const auto messages = Run(405, {background_ok});
  EXPECT_TRUE(messages.empty());
  std::istringstream in(suite_testing::read_file(dir_ / "background.xy"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "! Data file: synthetic.dat");
  std::getline(in, line);
  EXPECT_EQ(line, "! Format:       1");
  std::getline(in, line);
  int points = 0;
  // Reads pairs until extraction fails at the end of the file; the count is compared below with
  // the plotted curve and the stored total.
  for (double x = 0.0, y = 0.0; in >> x >> y; ++points) {
    EXPECT_GT(x, 10.0) << "the first point of the window is never a background point";
    EXPECT_LT(x, 60.0);
    // The tolerance also keeps points off the peak: its tail still adds 0.5 at about 0.47 degrees
    // from 30.
    EXPECT_NEAR(y, background(x), 0.5) << x;
  }
  EXPECT_GE(points, 40) << "most of the 50 segments of 2501 points are flat";
  EXPECT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::nombre_de_points(2), points);
  EXPECT_EQ(lp::pattern_features(2).marker, 5);
  EXPECT_EQ(lmo_mous::nb_background_points, points);
}

TEST_F(PeakSearch, TooFewPointsOrNoPeakAreReported) {
  Pattern({{30.0, 500.0}});
  // Set after Pattern, which would overwrite the limits. The window holds only the points at
  // 30.00, 30.02 and 30.04.
  lmo_grad::x_axis_min = 30.0f, lmo_grad::x_axis_max = 30.05f;
  auto messages = Run(401, {peaks_ok});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "! Not enough data points in the X range for the automatic search (3, at least 4) !");
  EXPECT_FALSE(pk::peak_list_on);
  // A search that stops early must not add a curve.
  EXPECT_EQ(lp::nb_patterns, 1);

  // A smooth background alone has no flat stretch of its derivative: fewer than two background
  // points, the search stops with its message.
  Pattern({});
  messages = Run(401, {peaks_ok});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "! Not enough data points to determine correctly background points !\n"
            "   ==> Increase number of data points or change the background threshold");
  EXPECT_FALSE(pk::peak_list_on);
  EXPECT_EQ(lp::nb_patterns, 1);
}

}  // namespace
