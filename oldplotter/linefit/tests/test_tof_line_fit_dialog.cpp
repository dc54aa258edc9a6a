// The parameter dialog of the time-of-flight line fit, answered as a user would: what OK reads and
// keeps of the fields, boxes and peaks, what it refuses, and what the other buttons leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "gui_testing.h"
#include "lmo_peakmoss.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace {

namespace lp = lumeo_params;
namespace tof = tof_diffraction;
namespace tp = lmo_tempopeak;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

const std::string title = "Starting parameters for TOF data profile fitting procedure";

// Items of the dialog with three peaks (14 n + 43): d to TOF 6, the position of peak j
// 39 + 13 (j - 1), the cycles 78, OK 79, Cancel 80, "Add peak(s)" 81, "Load IRF file" 82, the keep
// box of peak j 82 + j.
class TofLineFitDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);
    lumeo_settings::read_lumeo_set(false);
    sk::initialize_realwin();
    pm::fit_npeaks = 3, pm::fit_done = false, pm::mode_line_fit = false;
    lmo_file::result_file_loaded = false;
    tp::cond.ncyc = 0, tp::tof_resolution_loaded = false;
    tp::TOF_init = 10000.0f, tp::TOF_fin = 12000.0f, tof::d_to_tof = 10000.0f;
    for (int k = 1; k <= 26; ++k) tof::vs_tof.value(k) = 0.0f, tof::vs_tof.code(k) = 0;
    for (int j = 1; j <= 3; ++j)
      tof::vs_tof.value(tof::peak_index(j)) = 10000.0f + 500.0f * j, tof::vs_tof.value(tof::peak_index(j) + 1) = 100.0f * j;
    tof::vs_tof.value(tof::peak_index(3)) = 12000.0f;
  }
  void TearDown() override {
    skt::Reset();
    unsetenv("LUMEO");
  }
  // The dialog keeps its values in the current folder.
  suite_testing::in_scratch_dir here_;
};

TEST_F(TofLineFitDialog, OkKeepsTheTickedPeaksStrictlyInsideTheRangeAndTheBoxes) {
  // Peak 3 lies on Xmax and peak 1's keep box is cleared: only peak 2 stays. Cycles 0 are shown
  // as 30 and 150 typed become 99.
  skt::ItemResponder answer({{.texts = {{78, "150"}}, .clicks = {83, 79}}});
  tp::tof_dialog_box_peakmoss_parameters();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].title, title);
  EXPECT_EQ(answer.seen()[0].items, 14 * 3 + 43);
  EXPECT_EQ(pm::fit_npeaks, 1);
  const int k = tof::peak_index(1);
  EXPECT_EQ(tof::vs_tof.value(k), 11000.0f);
  EXPECT_EQ(tof::vs_tof.value(k + 1), 200.0f);
  EXPECT_EQ(tof::vs_tof.code(k), 1) << "positions and intensities are refined at the first fit";
  EXPECT_EQ(tof::vs_tof.code(k + 1), 1);
  EXPECT_EQ(tof::vs_tof.code(k + 2), 0);
  EXPECT_EQ(tof::vs_tof.code(7), 1) << "and the backgrounds";
  EXPECT_EQ(tof::vs_tof.code(1), 0);
  EXPECT_EQ(tp::cond.ncyc, 99);
  EXPECT_EQ(tof::bkg_pos(2), 12000.0f);
  EXPECT_TRUE(pm::mode_line_fit);
  EXPECT_TRUE(tp::dialog_read_ok);
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_path() / "old_peakmoss_TOF.pik"));
}

TEST_F(TofLineFitDialog, UntickingEveryKeepBoxKeepsAllAndNoPeakInRangeIsAWarning) {
  {
    skt::ItemResponder answer({{.texts = {{4, "12500.0"}}, .clicks = {83, 84, 85, 79}}});
    tp::tof_dialog_box_peakmoss_parameters();
    EXPECT_EQ(pm::fit_npeaks, 3);
  }
  {
    gt::Responder warning(std::vector<gt::Response>{{.kind = gt::RespondBox}});
    skt::ItemResponder answer({{.texts = {{2, "20000.0"}, {4, "21000.0"}}, .clicks = {79}}});
    tp::tof_dialog_box_peakmoss_parameters();
    ASSERT_EQ(warning.seen().size(), 1u);
    EXPECT_EQ(warning.seen()[0].title, "Lumeo warning!");
    EXPECT_EQ(warning.seen()[0].text, " !! No reflexions in the TOF range !!");
    EXPECT_EQ(pm::fit_npeaks, 0);
  }
  // Without peaks the dialog has its 43 items and its OK leaves the picking on.
  skt::ItemResponder again(std::vector<skt::ItemAnswer>{{.clicks = {40}}});
  tp::tof_dialog_box_peakmoss_parameters();
  ASSERT_EQ(again.seen().size(), 1u);
  EXPECT_EQ(again.seen()[0].items, 43);
  EXPECT_TRUE(pm::mode_line_fit);
}

TEST_F(TofLineFitDialog, AMissingDToTofIsRefusedAndTheDialogAskedAgain) {
  gt::Responder warning(std::vector<gt::Response>{{.kind = gt::RespondBox}});
  skt::ItemResponder answer({{.texts = {{6, ""}}, .clicks = {79}}});
  tp::tof_dialog_box_peakmoss_parameters();
  ASSERT_EQ(warning.seen().size(), 1u);
  EXPECT_EQ(warning.seen()[0].title, "Lumeo warning!");
  EXPECT_EQ(warning.seen()[0].text, " d to TOF coefficient must absolutely be entered !");
  EXPECT_FALSE(tp::dialog_read_ok);
  EXPECT_FALSE(pm::mode_line_fit);
}

TEST_F(TofLineFitDialog, TheResolutionFileGivesTheGlobalStartValuesAtTheMiddleOfTheRange) {
  // A Gaussian resolution alone: eta 0; alpha = alpha0 + alpha1 / d, beta = beta0 + beta1 / d^4.
  tp::tof_resolution = {0.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.03f, 0.05f, 0.016f};
  tp::tof_resolution_loaded = true;
  tof::vs_tof.value(6) = 0.5f;
  skt::ItemResponder answer(std::vector<skt::ItemAnswer>{{.clicks = {80}}});
  tp::tof_dialog_box_peakmoss_parameters();
  tp::tof_resolution_loaded = false;
  EXPECT_FLOAT_EQ(tof::vs_tof.value(1), 0.1f + 0.05f / 1.1f);
  EXPECT_FLOAT_EQ(tof::vs_tof.value(2), 0.03f + 0.016f / (1.1f * 1.1f * 1.1f * 1.1f));
  EXPECT_FLOAT_EQ(tof::vs_tof.value(6), 0.0f);
}

TEST_F(TofLineFitDialog, TheOtherButtonsSetTheModeOfThePickingAndReadNothing) {
  for (const auto& [button, picking, add] :
       std::vector<std::tuple<int, bool, bool>>{{80, false, false}, {81, true, true}}) {
    skt::ItemResponder answer({{.texts = {{39, "10600.0"}}, .clicks = {button}}});
    tp::tof_dialog_box_peakmoss_parameters();
    EXPECT_EQ(pm::mode_line_fit, picking) << button;
    EXPECT_EQ(pm::mode_add_peaks, add) << button;
    EXPECT_FALSE(pm::fit_dialog_again);
    EXPECT_EQ(pm::fit_npeaks, 3) << "nothing is read";
    EXPECT_EQ(tof::vs_tof.value(tof::peak_index(1)), 10500.0f);
  }
}

}  // namespace
