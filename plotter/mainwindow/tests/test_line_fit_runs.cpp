// The constant-wavelength line fit run from the main window as the user runs
// it: the range and two peaks picked with the mouse, the set-up dialog edited
// and accepted, the fit shown, and the listing, the refined parameter file
// and the file of the individual peaks written; a parameter file loaded
// through its menu entry starts the fit from the file.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_calc_state.h"
#include "lumq_line_fits.h"
#include "lumq_linefit_model.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"
#include "tof_profiles.h"

namespace {

namespace lf = lumq_linefit;
namespace lcs = lumq_calc_state;
namespace fs = std::filesystem;
using gui::testing::Responder;
using plotter_testing::Plotter;

// Two Gaussian peaks 0.2 degree wide at half height (W = 0.04 of the Caglioti law) at 20 and
// 25 degrees on a flat background of 100.
std::vector<std::string> two_gaussians() {
  std::vector<std::string> lines = {"two gaussians"};
  const double s = 0.2 / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  for (int i = 0; i <= 1200; ++i) {
    const double x = 17.0 + 0.01 * i;
    const double y = 100.0 + 3000.0 * std::exp(-0.5 * std::pow((x - 20.0) / s, 2)) +
                     1500.0 * std::exp(-0.5 * std::pow((x - 25.0) / s, 2));
    lines.push_back(std::to_string(x) + " " + std::to_string(y));
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Three back-to-back-exponential peaks (alpha 0.08, beta 0.03 per microsecond, Gaussian
// variance 100 d^2 + 20 with d = t / 10000) at 22500, 25000 and 27500 microseconds on a flat
// background of 50.
std::vector<std::string> three_tof_peaks() {
  std::vector<std::string> lines = {"three tof peaks"};
  const double pos[3] = {22500.0, 25000.0, 27500.0}, area[3] = {30000.0, 60000.0, 40000.0};
  tof_profiles::tof_lorentz_on = false;
  for (int i = 0; i <= 2500; ++i) {
    const double x = 20000.0 + 4.0 * i;
    double y = 50.0;
    for (int k = 0; k < 3; ++k) {
      const double d = pos[k] / 10000.0;
      const float h = static_cast<float>(2.35482 * std::sqrt(100.0 * d * d + 20.0));
      float value = 0.0f;
      tof_profiles::tof_jorgensen_vondreele(static_cast<float>(x - pos[k]), 0.08f, 0.03f, h, 0.0f, value);
      y += area[k] * value;
    }
    lines.push_back(std::to_string(x) + " " + std::to_string(y));
  }
  return lines;
}

class LineFit : public Plotter {
 protected:
  // The fit's model as the program starts: a resolution file loaded by an earlier test in this
  // process would otherwise hand its wavelengths to the next fit.
  void SetUp() override {
    Plotter::SetUp();
    lf::Reset_Model();
  }
  // The plotter on the two Gaussians, the range from 18 to 27 and both peaks picked.
  void pick_two_gaussians() {
    write("cw.xy", two_gaussians());
    start({"cw.xy"});
    ASSERT_TRUE(command(40095));
    click(18.0, 100.0);
    click(27.0, 100.0);
    click(20.0, 3100.0);
    click(25.0, 1600.0);
  }
  void click(double x, double y) {
    mouse(QEvent::MouseMove, pixel_of(x, y));
    mouse(QEvent::MouseButtonPress, pixel_of(x, y));
    mouse(QEvent::MouseButtonRelease, pixel_of(x, y));
  }
  // Once the set-up dialog is up: W typed in and refined, the FWHM shifts fixed, the individual
  // peaks asked for, the dialog's picture kept, and OK; without edit OK alone.
  static void answer_setup(const std::string& picture, bool edit = true) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, picture, edit, tries = 0]() mutable {
      namespace gt = gui::testing;
      if (!gt::DialogShown(lumq_line_fits::CW_Dialog) && ++tries < 1000) return;
      poll->stop();
      poll->deleteLater();
      ASSERT_TRUE(gt::DialogShown(lumq_line_fits::CW_Dialog));
      if (!edit) {
        EXPECT_TRUE(gt::PressButton(170, 1));
        return;
      }
      EXPECT_EQ(gt::GridRows(170, 1625), 5);
      EXPECT_EQ(gt::CellState(170, 1625, 2, 4), gui::FieldReadOnly);  // rows past the two peaks are locked
      EXPECT_TRUE(gt::EditCell(170, 1615, 5, 1, "0.03"));
      EXPECT_TRUE(gt::ToggleCell(170, 1615, 6, 1));
      EXPECT_TRUE(gt::ClickCheck(170, 1738));
      if (!picture.empty()) gt::GrabDialogToPng(170, picture);
      EXPECT_TRUE(gt::PressButton(170, 1730));
      EXPECT_TRUE(gt::PressButton(170, 1726));  // the measured widths out of the shifts
      EXPECT_TRUE(gt::PressButton(170, 1));
    });
    poll->start();
  }
};

TEST_F(LineFit, PickedPeaksAreFittedAndTheResultsWritten) {
  pick_two_gaussians();
  ASSERT_EQ(lcs::NFit_Peaks, 2);
  // The dialog's picture goes to the folder named by SCREENSHOT_DIR when it is set.
  const char* shots = std::getenv("SCREENSHOT_DIR");
  answer_setup(shots ? std::string(shots) + "/dialog170.png" : suite_testing::scratch_file("dialog170.png"));
  {
    // The result box, and no question: the fit converges.
    Responder responder(plotter_testing::Responses{{.kind = gui::testing::RespondBox}});
    ASSERT_TRUE(command(40150));
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_NE(responder.seen()[0].text.find(" => Final   Chi2:"), std::string::npos);
    EXPECT_NE(responder.seen()[0].text.find("Convergence reached"), std::string::npos) << responder.seen()[0].text;
  }
  // The refined model: the two positions and the Caglioti W of the truth.
  EXPECT_TRUE(lf::fit_done);
  ASSERT_EQ(lf::n_peak, 2);
  EXPECT_NEAR(lf::fit_peaks(1).pos, 20.0f, 2e-3f);
  EXPECT_NEAR(lf::fit_peaks(2).pos, 25.0f, 2e-3f);
  EXPECT_NEAR(lf::glob[2], 0.04f, 2e-3f);
  // Areas of the Gaussians: height times FWHM times sqrt(pi / (4 ln 2)).
  EXPECT_NEAR(lf::fit_peaks(1).intens, 3000.0f * 0.2f * 1.0644677f, 10.0f);
  EXPECT_NEAR(lf::fit_peaks(2).intens, 1500.0f * 0.2f * 1.0644677f, 5.0f);
  if (shots) picture().save(QString::fromStdString(std::string(shots) + "/fit.png"));
  // The fit is on display with its two tick marks.
  EXPECT_TRUE(lcs::Fit_Result_Shown);
  EXPECT_TRUE(lumq_profiles::prf_loaded);
  EXPECT_EQ(lumq_profiles::profile_refl(1).nref, 2);
  EXPECT_NEAR(lumq_profiles::profiles(1).ycalc(301), 3100.0f, 30.0f);  // x = 20
  // The listing, the parameter file and the curves of the individual peaks.
  const std::vector<std::string> listing = lines_of("cw_pf.out");
  ASSERT_GT(listing.size(), 20u);
  EXPECT_EQ(listing[3], "     --- PROGRAM: PEAKMOSS (Embedded in Lumeo-2006 ---");
  EXPECT_EQ(listing[7], " => TITLE: two gaussians" + std::string(180 - 13, ' '));
  EXPECT_EQ(listing[13], " => Number of background points :     3");
  bool final_chi2 = false;
  for (const std::string& l : listing) final_chi2 = final_chi2 || l.rfind(" => Final   Chi2:", 0) == 0;
  EXPECT_TRUE(final_chi2);
  ASSERT_TRUE(fs::exists("cw-0180-0270.pik"));
  const std::vector<std::string> xyy = lines_of("peakmoss_obscalc.xyy");
  ASSERT_EQ(xyy.size(), 1201u);
  EXPECT_EQ(xyy[300].size(), 12u * 5u);  // x, observed, calculated and the two peaks at x = 20
  EXPECT_EQ(lumq_profiles::nprof, 3);

  // The refined file loaded through its menu entry starts the fit again from the file.
  const float w = lf::glob[2];
  lf::glob[2] = 0.0f;
  answer_setup("", false);
  {
    Responder responder({{.kind = gui::testing::RespondFile, .paths = {"cw-0180-0270.pik"}},
                         {.kind = gui::testing::RespondBox}});
    ASSERT_TRUE(command(40224));
    EXPECT_EQ(responder.pending(), 0);
  }
  EXPECT_TRUE(lf::pik_loaded);
  EXPECT_NEAR(lf::glob[2], w, 1e-3f);
  EXPECT_EQ(lf::n_peak, 2);
}

TEST_F(LineFit, TimeOfFlightPeaksAreFittedWithTheirProfileParameters) {
  write("tof.xy", three_tof_peaks());
  start({"tof.xy"});
  ASSERT_EQ(lumq_linefit::Base_Name("tof.xy"), "tof");
  ASSERT_TRUE(command(40095));
  click(20400.0, 50.0);
  click(29600.0, 50.0);
  for (const double x : {22500.0, 25000.0, 27500.0}) click(x, 400.0);
  ASSERT_EQ(lcs::NFit_Peaks, 3);
  const char* shots = std::getenv("SCREENSHOT_DIR");
  const std::string picture = shots ? std::string(shots) + "/dialog178.png" : suite_testing::scratch_file("dialog178.png");
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, picture, tries = 0]() mutable {
    namespace gt = gui::testing;
    if (!gt::DialogShown(lumq_line_fits::TOF_Dialog) && ++tries < 1000) return;
    poll->stop();
    poll->deleteLater();
    ASSERT_TRUE(gt::DialogShown(lumq_line_fits::TOF_Dialog));
    // Every background box is ticked; alpha and beta below 1e-4 are offered as 0.7 and 0.3.
    EXPECT_EQ(gt::CellChecked(178, 1052, 3, 1), 1);
    EXPECT_EQ(gt::CellText(178, 1053, 1, 1).find("0.7"), 0u) << gt::CellText(178, 1053, 1, 1);
    EXPECT_TRUE(gt::TypeText(178, 1631, "10000"));
    const std::vector<std::pair<int, std::string>> starts = {{1, "0.06"}, {3, "0.04"}, {7, "80"}, {9, "20"}};
    for (const auto& [column, text] : starts) EXPECT_TRUE(gt::EditCell(178, 1053, column, 1, text));
    for (const int column : {2, 4, 8}) EXPECT_TRUE(gt::ToggleCell(178, 1053, column, 1));
    // Picked peaks hold their heights: areas typed as a user types them.
    for (int row = 1; row <= 3; ++row) EXPECT_TRUE(gt::EditCell(178, 1630, 4, row, std::to_string(20000 * row)));
    gt::GrabDialogToPng(178, picture);
    EXPECT_TRUE(gt::PressButton(178, 1722));  // no shifts refined
    EXPECT_TRUE(gt::PressButton(178, 1));
  });
  poll->start();
  {
    Responder responder(plotter_testing::Responses{{.kind = gui::testing::RespondBox}});
    ASSERT_TRUE(command(40150));
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_NE(responder.seen()[0].text.find(" => Final   Chi2:"), std::string::npos);
  }
  EXPECT_FLOAT_EQ(lf::d2tof, 10000.0f);
  EXPECT_NEAR(lf::glob[0], 0.08f, 1e-3f);
  EXPECT_NEAR(lf::glob[1], 0.03f, 1e-3f);
  EXPECT_NEAR(lf::glob[3], 100.0f, 1.0f);
  const float pos[3] = {22500.0f, 25000.0f, 27500.0f}, area[3] = {30000.0f, 60000.0f, 40000.0f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(lf::fit_peaks(k).pos, pos[k - 1], 0.1f);
    EXPECT_NEAR(lf::fit_peaks(k).intens, area[k - 1], 0.002f * area[k - 1]);
  }
  // The listing, and a parameter file that never replaces an older one.
  const std::vector<std::string> listing = lines_of("tof_pf.out");
  EXPECT_EQ(listing[2], "                  --- PROGRAM: TEMPOPEAK ---");
  // A peak of the echo: six values, five blanks and the six flags (position and intensity refined).
  const auto heading = std::find_if(listing.begin(), listing.end(),
                                    [](const std::string& l) { return l.find("Shift-Eta       Flags") != std::string::npos; });
  ASSERT_GT(listing.end() - heading, 2);
  EXPECT_EQ(heading[2].size(), 101u) << heading[2];
  EXPECT_EQ(heading[2].substr(84), "      1 1 0 0 0 0") << heading[2];
  EXPECT_TRUE(fs::exists("tof.pik"));
  lf::Reset_Model();
  bool failed = false;
  lf::Read_Pik_File("tof.pik", failed);
  ASSERT_FALSE(failed);
  EXPECT_NEAR(lf::glob[3], 100.0f, 1.0f);
  EXPECT_EQ(lf::n_peak, 3);
}

TEST_F(LineFit, AnUnfinishedFitAsksToGoOn) {
  write("cw.xy", two_gaussians());
  write("one.pik", {"one peak", "! Ang_init   Ang_fin", "18.0 23.0 2 1 30 0 0 0 0 0 0 0", "0.0 0.0", "0.0 0", "0.0 0",
                    "0.0 0", "0.0 0", "0.0 0", "0.03 1", "0.0 0", "0.0 0", "0.0 0", "18.0 100.0 0", "23.0 100.0 0",
                    "20.05 300.0 0.0 0.0 1 1 0 0"});
  start({"cw.xy"});
  ASSERT_TRUE(command(40095));
  // One model call allowed: the fit is not finished and the user is asked; No ends it.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, tries = 0]() mutable {
    namespace gt = gui::testing;
    if (!gt::DialogShown(lumq_line_fits::CW_Dialog) && ++tries < 1000) return;
    poll->stop();
    poll->deleteLater();
    EXPECT_TRUE(gt::SetValue(170, 1612, 1));
    EXPECT_TRUE(gt::PressButton(170, 1));
  });
  poll->start();
  Responder responder({{.kind = gui::testing::RespondFile, .paths = {"one.pik"}},
                       {.kind = gui::testing::RespondBox, .button = 2},
                       {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40224));
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[1].text, "Convergence not reached!. Do you want continue?");
  EXPECT_NE(responder.seen()[2].text.find("Convergence NOT reached"), std::string::npos) << responder.seen()[2].text;
  EXPECT_EQ(lf::fit_conditions.ncyc, 1);
  EXPECT_TRUE(fs::exists("cw-0180-0230.pik"));
}

// A model with every parameter fixed is refused by the solver: the result box says so with the
// chi2 of the model as it stands (not the solver's start value), and no question is asked.
TEST_F(LineFit, AFitWithEveryParameterFixedShowsTheChi2OfTheModelWithoutAsking) {
  write("cw.xy", two_gaussians());
  write("fixed.pik", {"one peak", "! Ang_init   Ang_fin", "18.0 23.0 2 1 30 0 0 0 0 0 0 0", "0.0 0.0", "0.0 0", "0.0 0",
                      "0.0 0", "0.0 0", "0.0 0", "0.03 0", "0.0 0", "0.0 0", "0.0 0", "18.0 100.0 0", "23.0 100.0 0",
                      "20.05 300.0 0.0 0.0 0 0 0 0"});
  start({"cw.xy"});
  ASSERT_TRUE(command(40095));
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, tries = 0]() mutable {
    if (!gui::testing::DialogShown(lumq_line_fits::CW_Dialog) && ++tries < 1000) return;
    poll->stop();
    poll->deleteLater();
    EXPECT_TRUE(gui::testing::PressButton(170, 1));
  });
  poll->start();
  Responder responder({{.kind = gui::testing::RespondFile, .paths = {"fixed.pik"}},
                       {.kind = gui::testing::RespondBox},
                       {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40224));
  ASSERT_EQ(responder.seen().size(), 2u);
  const std::string& result = responder.seen()[1].text;
  EXPECT_NE(result.find("Improper input parameters"), std::string::npos) << result;
  const std::size_t at = result.find(" => Final   Chi2:");
  ASSERT_NE(at, std::string::npos) << result;
  const double chi2 = std::stod(result.substr(at + 17));
  EXPECT_TRUE(std::isfinite(chi2) && chi2 > 0.0 && chi2 < 1.0e30) << result;
}

// Answers the next showing of a set-up dialog by the steps given, run once it is up.
void when_shown(int dialog, std::function<void()> steps) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, dialog, steps, tries = 0]() mutable {
    if (!gui::testing::DialogShown(dialog) && ++tries < 1000) return;
    poll->stop();
    poll->deleteLater();
    steps();
  });
  poll->start();
}

// A parameter file with two background points, the ends of its range, is fitted with those two
// points as they are: their heights and flags from the file are the background's start, refined
// to the flat 100 of the pattern, and the fit of the clean peaks ends with a small chi2.
TEST_F(LineFit, AParameterFileKeepsItsOwnTwoBackgroundPoints) {
  write("cw.xy", two_gaussians());
  write("two.pik", {"two peaks", "! Ang_init   Ang_fin", "18.0 27.0 2 2 30 0 0 0 0 0 0 0", "1.5406 1.5406",
                    "0.0 0", "0.0 0", "0.0 0", "0.0 0", "0.0 0", "0.035 1", "0.0 0", "0.0 0", "0.0 0",
                    "18.0 90.0 1", "27.0 110.0 1", "20.01 600.0 0.0 0.0 1 1 0 0", "24.99 300.0 0.0 0.0 1 1 0 0"});
  start({"cw.xy"});
  ASSERT_TRUE(command(40095));
  std::vector<std::string> shown;
  when_shown(lumq_line_fits::CW_Dialog, [&] {
    namespace gt = gui::testing;
    shown = {std::to_string(gt::GridRows(170, 1624)), gt::CellText(170, 1624, 1, 1), gt::CellText(170, 1624, 2, 1),
             gt::CellText(170, 1624, 1, 2), gt::CellText(170, 1624, 2, 2)};
    EXPECT_TRUE(gt::PressButton(170, 1));
  });
  Responder responder({{.kind = gui::testing::RespondFile, .paths = {"two.pik"}}, {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40224));
  ASSERT_EQ(responder.seen().size(), 2u);
  const std::string result = responder.seen()[1].text;
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "18.00000", "90.00", "27.00000", "110.00"}));
  ASSERT_EQ(lf::n_bac, 2);
  EXPECT_NEAR(lf::bac_y(1), 100.0f, 0.5f);
  EXPECT_NEAR(lf::bac_y(2), 100.0f, 0.5f);
  const std::size_t at = result.find(" => Final   Chi2:");
  ASSERT_NE(at, std::string::npos) << result;
  EXPECT_LT(std::stod(result.substr(at + 17)), 1.0) << result;
  EXPECT_NEAR(lf::fit_peaks(1).pos, 20.0f, 2e-3f);
  EXPECT_NEAR(lf::fit_peaks(1).intens, 3000.0f * 0.2f * 1.0644677f, 10.0f);
}

TEST_F(LineFit, RunsWithAResolutionFileAppendTheirWidthsUnderOneHeader) {
  namespace gt = gui::testing;
  pick_two_gaussians();
  // A Gaussian fit: its mixing is outside the accepted range, the widths are not written.
  for (const char* eta : {"0", "0.5"}) {
    when_shown(170, [eta] {
      EXPECT_TRUE(gt::ClickCheck(170, 1622));
      EXPECT_TRUE(gt::EditCell(170, 1615, 5, 1, "0.04"));
      EXPECT_TRUE(gt::EditCell(170, 1615, 9, 1, eta));
      EXPECT_TRUE(gt::PressButton(170, 1726));
      EXPECT_TRUE(gt::PressButton(170, 1730));
      EXPECT_TRUE(gt::PressButton(170, 1));
    });
    Responder responder(plotter_testing::Responses{{.kind = gui::testing::RespondBox}});
    ASSERT_TRUE(command(40150));
  }
  const std::vector<std::string> irf = lines_of("cw_pf.irf");
  ASSERT_EQ(irf.size(), 6u);
  EXPECT_EQ(irf[0], "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
  EXPECT_EQ(irf[1], "       2    <<<< Include number of points in the following list");
  EXPECT_NE(irf[2].find("     ******    ******"), std::string::npos) << irf[2];
  // The mixing 0.5 of a width 0.2 as Gaussian and Lorentzian widths.
  std::istringstream words(irf[4]);
  float pos = 0, hg = 0, hl = 0;
  words >> pos >> hg >> hl;
  EXPECT_NEAR(pos, 20.0f, 0.01f);
  const double q = hl / 0.2;
  EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, 0.5, 0.05);
  EXPECT_GT(hg, 0.05f);
}

TEST_F(LineFit, TheTimeOfFlightSetUpEstimatesSigma1FromAnAutomaticSearch) {
  namespace gt = gui::testing;
  write("tof.xy", three_tof_peaks());
  start({"tof.xy"});
  ASSERT_TRUE(command(40096));
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1}});
    ASSERT_TRUE(command(40092));
  }
  ASSERT_GE(lcs::NPeaks, 3);
  ASSERT_TRUE(command(40097));
  ASSERT_TRUE(command(40095));
  ASSERT_TRUE(command(40194));
  ASSERT_GE(lcs::NFit_Peaks, 3);
  const float m = 10000.0f / (lcs::Fit_Range.X2 - lcs::Fit_Range.X1) / 2.35482f;
  float sum = 0.0f;
  for (int k = 1; k <= lcs::NFit_Peaks; ++k) sum += lcs::Fit_Peaks(k).Fwhm;
  const float expected = m * m * sum / static_cast<float>(lcs::NFit_Peaks);
  float shown = -1.0f;
  int ticked = -1, shift_ticked = -1;
  when_shown(178, [&] {
    shown = std::stof(gt::CellText(178, 1053, 7, 1));
    ticked = gt::CellChecked(178, 1053, 8, 1);
    shift_ticked = gt::CellChecked(178, 1630, 7, 1);
    EXPECT_TRUE(gt::PressButton(178, 2));
  });
  ASSERT_TRUE(command(40150));
  EXPECT_NEAR(shown, expected, 1e-4f * expected + 1e-5f);
  EXPECT_EQ(ticked, 1);
  EXPECT_EQ(shift_ticked, 0);
  EXPECT_FLOAT_EQ(lf::d2tof, 5000.0f);  // cancelled: the estimate's coefficient stays
  EXPECT_FALSE(lf::peaks_auto_detected);
}

TEST_F(LineFit, AFitWithoutBackgroundOrPeaksIsRefused) {
  write("cw.xy", two_gaussians());
  start({"cw.xy"});
  ASSERT_TRUE(command(40095));
  Responder responder(plotter_testing::Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40150));
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text, "ERROR: The background line is not yet selected!");
  EXPECT_FALSE(gui::testing::DialogShown(lumq_line_fits::CW_Dialog));
}

}  // namespace

TEST_F(LineFit, TheResolutionFileGivesTheSetUpItsWavelengthsAsymmetryAndWidths) {
  namespace gt = gui::testing;
  pick_two_gaussians();
  write("d1a.irf", {"Resolution of a neutron diffractometer", "JOBT neutron", "WAVE 1.9110 1.9150 0.25",
                    "ASYM 0.015 0.025", "  0.30 -0.40 0.20 0.0 0.06 0.01"});
  std::string wave, lambda2, asym, u;
  // "Load IRF file", then, once the dialog shows the file's name, the grids read and Cancel.
  when_shown(170, [&] {
    EXPECT_TRUE(gt::PressButton(170, 1050));
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&, poll, tries = 0]() mutable {
      if (gt::FieldText(170, 1632).find("d1a.irf") == std::string::npos && ++tries < 1000) return;
      poll->stop();
      poll->deleteLater();
      wave = gt::CellText(170, 1614, 1, 1);
      lambda2 = gt::CellText(170, 1614, 2, 1);
      asym = gt::CellText(170, 1619, 1, 1);
      u = gt::CellText(170, 1615, 1, 1);
      EXPECT_TRUE(gt::PressButton(170, 2));
    });
    poll->start();
  });
  Responder responder({{.kind = gui::testing::RespondFile, .paths = {"d1a.irf"}}});
  command(40150);
  EXPECT_NEAR(std::stod(wave), 1.911, 1e-4) << wave;
  EXPECT_NEAR(std::stod(lambda2), 1.915, 1e-4) << lambda2;
  EXPECT_NEAR(std::stod(asym), 0.015, 1e-5) << asym;
  EXPECT_NEAR(std::stod(u), 0.30, 1e-4) << u;  // the first of the six instrumental widths
}

// Every value of a resolution file that the time-of-flight set-up takes, each
// changed alone, is shown in the dialog as its formula says: d to TOF from
// D2TOF, Sig-2, Sig-1, Sig-0 from SIGMA, and Alpha and Beta from the laws
// alpha0 + alpha1 / d and beta0 + beta1 / d^4 of ALFBE (of ALFBT when given)
// at the d of the middle of the range, where they were alpha1 and beta0
// alone, whatever alpha0, beta1 and d.
TEST_F(LineFit, TheTimeOfFlightSetUpTakesEachValueOfTheResolutionFile) {
  namespace gt = gui::testing;
  struct values {
    float d2tof = 10000.0f;
    std::array<float, 3> sigma = {1.0f, 20.0f, 80.0f};
    std::array<float, 4> alfbe = {0.01f, 0.03f, 0.08f, 0.005f};
    std::array<float, 4> alfbt = {};
  };
  const struct {
    const char* what;
    std::function<void(values&)> change;
  } cases[] = {
      {"as written", [](values&) {}},
      {"D2TOF", [](values& v) { v.d2tof = 9000.0f; }},
      {"Sig-2", [](values& v) { v.sigma[0] = 2.0f; }},
      {"Sig-1", [](values& v) { v.sigma[1] = 30.0f; }},
      {"Sig-0", [](values& v) { v.sigma[2] = 90.0f; }},
      {"alpha0", [](values& v) { v.alfbe[0] = 0.02f; }},
      {"beta0", [](values& v) { v.alfbe[1] = 0.04f; }},
      {"alpha1", [](values& v) { v.alfbe[2] = 0.1f; }},
      {"beta1", [](values& v) { v.alfbe[3] = 0.02f; }},
      {"ALFBT", [](values& v) { v.alfbt = {0.02f, 0.05f, 0.06f, 0.01f}; }},
  };
  write("tof.xy", three_tof_peaks());
  start({"tof.xy"});
  ASSERT_TRUE(command(40095));
  click(20400.0, 50.0);
  click(29600.0, 50.0);
  click(25000.0, 400.0);
  // The set-up of the same picking, cancelled after each file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    values v;
    c.change(v);
    std::ostringstream file;
    file << "Time of flight  ireso 5\nD2TOF " << v.d2tof << "\nSIGMA " << v.sigma[0] << " " << v.sigma[1] << " "
         << v.sigma[2] << "\nALFBE " << v.alfbe[0] << " " << v.alfbe[1] << " " << v.alfbe[2] << " " << v.alfbe[3] << "\n";
    if (v.alfbt[2] > 0.0f) file << "ALFBT " << v.alfbt[0] << " " << v.alfbt[1] << " " << v.alfbt[2] << " " << v.alfbt[3] << "\n";
    write("bank.irf", {file.str()});
    std::array<std::string, 6> shown;
    std::string d2tof;
    when_shown(178, [&] {
      EXPECT_TRUE(gt::PressButton(178, 1050));
      auto* poll = new QTimer;
      poll->setInterval(10);
      QObject::connect(poll, &QTimer::timeout, [&, poll, tries = 0]() mutable {
        if (gt::FieldText(178, 1035).find("bank.irf") == std::string::npos && ++tries < 1000) return;
        poll->stop();
        poll->deleteLater();
        for (int k = 0; k < 5; ++k) shown[std::size_t(k)] = gt::CellText(178, 1053, 2 * k + 1, 1);
        d2tof = gt::FieldText(178, 1631);
        EXPECT_TRUE(gt::PressButton(178, 2));
      });
      poll->start();
    });
    Responder responder({{.kind = gui::testing::RespondFile, .paths = {"bank.irf"}}});
    command(40150);
    ASSERT_FALSE(shown[0].empty());
    const std::array<float, 4>& laws = v.alfbt[2] > 0.0f ? v.alfbt : v.alfbe;
    const double d = 0.5 * (lf::x_init + lf::x_fin) / v.d2tof;
    EXPECT_NEAR(std::stod(d2tof), v.d2tof, 1e-3);
    EXPECT_NEAR(std::stod(shown[0]), laws[0] + laws[2] / d, 1e-5) << "alpha";
    EXPECT_NEAR(std::stod(shown[1]), laws[1] + laws[3] / std::pow(d, 4), 1e-5) << "beta";
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(shown[std::size_t(2 + k)]), v.sigma[std::size_t(k)], 1e-4);
  }
}

// Every value that the constant-wavelength set-up takes, each changed alone:
// the wavelengths and ratio of WAVE, S_L and D_L of ASYM, and the values of
// the first row of widths that the refinement program reads as the fit's law
// holds them for the type the title names: U, V, W, and of type -1 the
// fourth as Eta0 and the fifth as X. The others (the 2theta-squared term of
// the mixing of type -1, the Lorentzian widths of the other types, all three
// of a file that names no type) reach nothing: the grid shows the values it
// showed with the file unchanged. The fourth was taken as X, the fifth as
// Eta0 and the sixth as Z whatever the type.
TEST_F(LineFit, TheConstantWavelengthSetUpTakesEachValueOfTheResolutionFile) {
  namespace gt = gui::testing;
  const std::array<float, 3> wave = {1.911f, 1.915f, 0.25f};
  const std::array<float, 2> asym = {0.015f, 0.025f};
  const std::array<float, 6> row = {0.3f, -0.4f, 0.2f, 0.01f, 0.06f, 0.02f};
  pick_two_gaussians();
  const struct {
    const char* title;
    std::array<int, 6> place_of_row;  // the place among U, V, W, Z, Eta0, X of each value of the row; -1 none
  } types[] = {{"Resolution  ireso -1", {0, 1, 2, 4, 5, -1}}, {"Resolution  ireso 1", {0, 1, 2, -1, -1, -1}},
               {"Resolution", {0, 1, 2, -1, -1, -1}}};
  for (const auto& type : types) {
    SCOPED_TRACE(type.title);
    std::array<std::string, 11> unchanged;
    for (int changed = -1; changed < 11; ++changed) {
      SCOPED_TRACE(changed);
      std::array<float, 11> v{};
      std::copy(wave.begin(), wave.end(), v.begin());
      std::copy(asym.begin(), asym.end(), v.begin() + 3);
      std::copy(row.begin(), row.end(), v.begin() + 5);
      if (changed >= 0) v[std::size_t(changed)] += 0.005f;
      std::ostringstream file;
      file << type.title << "\nWAVE " << v[0] << " " << v[1] << " " << v[2] << "\nASYM " << v[3] << " " << v[4] << "\n";
      for (int k = 5; k < 11; ++k) file << " " << v[std::size_t(k)];
      write("d1a.irf", {file.str()});
      std::array<std::string, 11> shown;
      when_shown(170, [&] {
        EXPECT_TRUE(gt::PressButton(170, 1050));
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [&, poll, tries = 0]() mutable {
          if (gt::FieldText(170, 1632).find("d1a.irf") == std::string::npos && ++tries < 1000) return;
          poll->stop();
          poll->deleteLater();
          for (int c = 0; c < 3; ++c) shown[std::size_t(c)] = gt::CellText(170, 1614, c + 1, 1);
          for (int c = 0; c < 2; ++c) shown[std::size_t(3 + c)] = gt::CellText(170, 1619, 2 * c + 1, 1);
          // The profile grid: U, V, W, Z, Eta0, X, each before its check box.
          for (int k = 0; k < 6; ++k) shown[std::size_t(5 + k)] = gt::CellText(170, 1615, 2 * k + 1, 1);
          EXPECT_TRUE(gt::PressButton(170, 2));
        });
        poll->start();
      });
      Responder responder({{.kind = gui::testing::RespondFile, .paths = {"d1a.irf"}}});
      command(40150);
      if (changed < 0) unchanged = shown;
      for (std::size_t k = 0; k < v.size(); ++k) {
        ASSERT_FALSE(shown[k].empty()) << k;
        const bool taken = k < 5 || type.place_of_row[k - 5] >= 0;
        if (taken) {
          const std::size_t place = k < 5 ? k : std::size_t(5 + type.place_of_row[k - 5]);
          EXPECT_NEAR(std::stod(shown[place]), v[k], 1e-4) << "value " << k + 1 << " of the file";
        } else if (changed == int(k)) {
          EXPECT_EQ(shown, unchanged) << "value " << k + 1 << " of the file reaches nothing";
        }
      }
    }
  }
}
