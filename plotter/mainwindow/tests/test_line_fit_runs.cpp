// The constant-wavelength line fit run from the main window as the user runs
// it: the range and two peaks picked with the mouse, the set-up dialog edited
// and accepted, the fit shown, and the listing, the refined parameter file
// and the file of the individual peaks written; a parameter file loaded
// through its menu entry starts the fit from the file.
#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_calc_state.h"
#include "lumq_line_fits.h"
#include "lumq_linefit_model.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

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

class LineFit : public Plotter {
 protected:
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
  write("cw.xy", two_gaussians());
  start({"cw.xy"});
  ASSERT_TRUE(command(40095));
  click(18.0, 100.0);
  click(27.0, 100.0);
  click(20.0, 3100.0);
  click(25.0, 1600.0);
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
