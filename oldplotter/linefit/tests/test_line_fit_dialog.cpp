// The parameter dialog of the constant-wavelength line fit, answered as a user would: what OK
// reads and keeps of the fields, boxes and peaks, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "cw_diffraction_pv.h"
#include "gui_testing.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace {

namespace lp = lumeo_params;
namespace cw = cw_diffraction_pv;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
namespace skt = second_kit::testing;

const std::string title = "Starting parameters for CWL data profile fitting procedure";

// Items of the dialog with three peaks: Xmin 2, Xmax 4, lambda2 8, the box of U 26, the keep box
// of peak j 48 + 10 (j - 1), the cycles 78, OK 82.
class LineFitDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);
    lumeo_settings::read_lumeo_set(false);
    sk::initialize_realwin();
    pm::fit_npeaks = 3, pm::fit_done = false, pm::mode_line_fit = false, pm::irf_loaded = false;
    pm::wave = {1.540598f, 1.544390f, 0.5f};
    cw::cond.ncyc = 0;
    cw::Ang_init = 29.0f, cw::Ang_fin = 31.0f;
    for (int k = 1; k <= 23; ++k) cw::vs.value(k) = 0.0f, cw::vs.code(k) = 0;
    cw::vs.value(10) = 100.0f, cw::vs.value(11) = 90.0f;
    for (int j = 1; j <= 3; ++j)
      cw::vs.value(8 + 4 * j) = 29.5f + 0.5f * static_cast<float>(j), cw::vs.value(9 + 4 * j) = 100.0f * j;
  }
  void TearDown() override {
    skt::Reset();
    unsetenv("LUMEO");
  }
};

TEST_F(LineFitDialog, OkKeepsTheTickedPeaksInsideTheWindowAndTheBoxesItTakes) {
  // Peak 3 lies on Xmax (31.0) and peak 1's keep box is cleared: only peak 2 stays. A second
  // wavelength of 0 makes the fit single-wavelength; cycles above 99 become 99; the box of U is
  // shown but not taken.
  skt::ItemResponder answer({{.texts = {{8, "0.0"}, {78, "150"}}, .clicks = {48, 26, 82}}});
  pm::cwl_dialog_box_peakmoss_parameters();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].title, title);
  EXPECT_EQ(answer.seen()[0].items, 55 + 10 * 3);
  EXPECT_EQ(pm::fit_npeaks, 1);
  EXPECT_EQ(pm::fit_click_count, 4);
  EXPECT_EQ(cw::vs.value(cw::peak_index(1)), 30.5f);
  EXPECT_EQ(cw::vs.value(cw::peak_index(1) + 1), 200.0f);
  EXPECT_EQ(cw::cond.ncyc, 99);
  EXPECT_EQ(cw::Jobt, 2);
  EXPECT_EQ(cw::lambda_ratio, 1.0f);
  EXPECT_EQ(cw::vs.code(4), 0) << "U stays fixed";
  EXPECT_EQ(cw::vs.code(10), 1) << "the backgrounds are refined at the first fit";
  EXPECT_EQ(cw::vs.code(6), 1) << "W is refined with several peaks";
  EXPECT_TRUE(pm::mode_line_fit);
  EXPECT_TRUE(cw::use_hps) << "D_L of 0";
}

TEST_F(LineFitDialog, NoPeakInsideTheWindowIsAWarningAndAnUnreadableFieldEndsTheDialog) {
  {
    gui::testing::Responder warning(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
    skt::ItemResponder answer({{.texts = {{2, "35.0"}, {4, "36.0"}}, .clicks = {82}}});
    pm::cwl_dialog_box_peakmoss_parameters();
    ASSERT_EQ(warning.seen().size(), 1u);
    EXPECT_EQ(warning.seen()[0].title, "Lumeo warning:");
    EXPECT_EQ(warning.seen()[0].text, " !! No reflexions in the angular range !!");
    EXPECT_EQ(pm::fit_npeaks, 0);
    EXPECT_EQ(cw::Ang_init, 35.0f) << "the other results of OK are kept";
  }
  pm::fit_npeaks = 3, pm::mode_line_fit = false;
  skt::ItemResponder answer({{.texts = {{2, "29.2"}, {4, "thirty"}}, .clicks = {82}}});
  pm::cwl_dialog_box_peakmoss_parameters();
  EXPECT_EQ(cw::Ang_init, 29.2f) << "read before the bad field";
  EXPECT_EQ(cw::Ang_fin, 36.0f);
  EXPECT_FALSE(pm::mode_line_fit) << "the mode flags keep their values";
  EXPECT_EQ(pm::fit_npeaks, 3);
}

TEST_F(LineFitDialog, TheOtherButtonsSetTheModeOfThePicking) {
  // Items 83 Cancel and 84 "Add peak(s)" of the dialog with three peaks.
  for (const auto& [button, picking, add] :
       std::vector<std::tuple<int, bool, bool>>{{83, false, false}, {84, true, true}}) {
    skt::ItemResponder answer(std::vector<skt::ItemAnswer>{{.clicks = {button}}});
    pm::cwl_dialog_box_peakmoss_parameters();
    EXPECT_EQ(pm::mode_line_fit, picking) << button;
    EXPECT_EQ(pm::mode_add_peaks, add) << button;
    EXPECT_FALSE(pm::fit_dialog_again);
    EXPECT_EQ(pm::fit_npeaks, 3) << "nothing is read";
  }
}

}  // namespace

namespace {

// The backup file of the dialog's values: the fit's ratio, S_L, D_L, U .. X and background heights
// are the file's P2 .. P12; the file keeps the backgrounds, S_L, D_L, Eta0 with their codes and the
// mean FWHM of the peaks from the width law and their shifts. A width law negative at the peaks
// gives the width of its absolute value, as the fit's model does (it gave Z / cos alone).
TEST_F(LineFitDialog, TheBackupFileTakesTheGlobalsByTheirMeaning) {
  suite_testing::in_scratch_dir here;
  for (const double W : {0.0081, -0.0081}) {
    SCOPED_TRACE(W);
    auto& v = cw::vs;
    const float values[11] = {0.5f, 0.02f, 0.03f, 0.004f, -0.002f, static_cast<float>(W), 0.001f, 0.4f, 0.0f,
                              99.0f, 79.0f};
    for (int k = 1; k <= 11; ++k) v.value(k) = values[k - 1], v.code(k) = 0;
    for (const int k : {2, 8, 11}) v.code(k) = 1;
    pm::fit_npeaks = 2;
    cw::Nbac = 2, cw::Inst = 10, cw::Jobt = 1, cw::Inte = 1, cw::Cont = 0, cw::cond.ncyc = 30;
    cw::Lambda1 = 1.540598f, cw::Lambda2 = 1.544390f;
    v.value(cw::peak_index(2) + 2) = 0.01f;
    pm::save_cwl_parameters();
    const auto width = [W](double two_theta) {
      const double theta = two_theta * M_PI / 360.0, t = std::tan(theta);
      return 0.001 / std::cos(theta) + std::sqrt(std::abs(W - 0.002 * t + 0.004 * t * t));
    };
    char expected[128];
    std::snprintf(expected, sizeof expected, "%12.6f%12.6f%12.6f%12.6f%12.6f%12.6f%12.6f%12.6f", 1.540598, 1.544390,
                  99.0, 79.0, 0.02, 0.03, (width(30.0) + width(30.5) + 0.01) / 2.0, 0.4);
    const std::string file = suite_testing::read_file("old_peakmoss_CWL.pik");
    EXPECT_NE(file.find(std::string("\n") + expected + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\n" + std::string(24, ' ') + "         0         1       1       0       1       1\n"),
              std::string::npos)
        << file;
  }
}

}  // namespace
