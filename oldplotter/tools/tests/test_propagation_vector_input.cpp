// The Propscan input through lumeo's command: the keyword lines from the dialog's first use, the
// peak lines of the search, the parts of a calculated profile's title line, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lmo_kvec.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_peakmoss.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "tools_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lm = lmo_mous;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

constexpr int ok = 19, cancel = 20;

class PropagationVectorInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path();
    lumeo_tools_testing::start_lumeo(dir_.string());
    lmo_kvec::install();
    lmo_kvec::propscan_module = {};
    lmo_kvec::prf_file_name.clear(), lmo_kvec::prf_title.clear();
    lmo_kvec::prf_cell_text.clear(), lmo_kvec::prf_spgr_text.clear();
    lmo_kvec::propscan_file_name.clear();
    // Two peaks of a search, the last curve of the plot.
    lp::nb_patterns = 2, lp::nombre_de_points(2) = 2, lp::longueur_d_onde(1) = 2.4526f;
    lm::position_pic = {12.5f, 20.25f}, lm::intensite_pic = {300.0f, 150.0f}, lm::background_pic = {10.0f, 11.0f};
    lmo_peak::peak_list_count = 2, lmo_peak::peaks_on_profile = false;
  }
  void TearDown() override {
    lmo_peak::peak_list_count = 0, lm::nb_selected_points = 0;
    lmo_peakmoss::fit_npeaks = 0, lmo_peakmoss::peaks_from_search = false;
    lm::position_pic.clear(), lm::intensite_pic.clear(), lm::background_pic.clear();
    lumeo_tools_testing::stop_lumeo();
  }
  // Command 416 with its dialog answered, the file chosen (or the choice cancelled) and both
  // questions answered No; the lines of the file.
  std::vector<std::string> Run(const skt::ItemAnswer& dialog, bool save = true) {
    const fs::path file = dir_ / "kvec.sat";
    fs::remove(file);
    gt::Responder boxes({{.kind = gt::RespondFile, .confirm = save, .paths = {file.string()}},
                         {.kind = gt::RespondBox, .button = 2},
                         {.kind = gt::RespondBox, .button = 2}});
    skt::ItemResponder responder({dialog});
    lumeo_commands::installed_commands[416]();
    seen_ = boxes.seen();
    std::vector<std::string> lines;
    std::istringstream in(fs::exists(file) ? suite_testing::read_file(file) : std::string());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path dir_;
  std::vector<gt::Seen> seen_;
};

TEST_F(PropagationVectorInput, TheFirstUseWritesTheDefaultKeywordsAndThePeaks) {
  // The search prepared the line fit of its peaks, which were then edited as selected points.
  lmo_peakmoss::fit_npeaks = 2, lmo_peakmoss::peaks_from_search = true, lm::nb_selected_points = 2;
  const auto lines = Run({.clicks = {ok}});
  ASSERT_EQ(lines.size(), 15u);
  const std::vector<std::string> keywords(lines.begin() + 2, lines.end());
  EXPECT_EQ(keywords, (std::vector<std::string>{"! PRF data file : ", "TITLE ", "SPGR  ", "CELL  ", "SHORT-OUTPUT",
                                                "K_COMMENSURATE", "CWTOL 2.4526    0.3",
                                                "K_RANGE 0.0  0.5   0.0  0.5   0.0  0.5", "K_DIV   100  100  100",
                                                "! peak_position  peak_intensity  peak_background",
                                                "2THETA_LIST     2", "       12.50000      300.00000       10.00000",
                                                "       20.25000      150.00000       11.00000"}));
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[1].text, "Edit Propscan input file ?");
  EXPECT_EQ(seen_[2].text, "Run Propscan ?");
  EXPECT_EQ(lp::message, "kvec.sat has been created ");
  EXPECT_EQ(lmo_peak::peak_list_count, 0) << "the list is used up";
  EXPECT_EQ(lm::nb_selected_points, 0) << "the points are used up";
  // Now the command is refused until a new list exists, the fit prepared of the search's peaks
  // kept for the fit.
  EXPECT_TRUE(Run({.clicks = {ok}}).empty());
  EXPECT_EQ(lp::message, "!No selected points !");
  EXPECT_EQ(lmo_peakmoss::fit_npeaks, 2);
  // The peaks picked for a line fit are a list of their own.
  lmo_peakmoss::peaks_from_search = false;
  EXPECT_EQ(Run({.clicks = {ok}}).size(), 15u);
}

TEST_F(PropagationVectorInput, TheTitleLineOfACalculatedProfileFillsTheBoxes) {
  std::ofstream(dir_ / "run.prf") << "PbSO4 neutrons  CELL:   8.47800   5.39700   6.95800   90.0000   90.0000   90.0000"
                                     "   SPGR: P n m a                  TEMP:    300.00\nnext\n";
  lp::current_format = 101, lp::nb_patterns = 5;
  lp::data_file_features(1).file_name = (dir_ / "run.prf").string();
  lp::nombre_de_points(5) = 2;
  // Long output, no special vectors; a changed title.
  const auto lines = Run({.texts = {{2, "satellites"}}, .clicks = {16, 18, ok}});
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[2], "! PRF data file : " + (dir_ / "run.prf").string());
  EXPECT_EQ(lines[3], "TITLE satellites");
  EXPECT_EQ(lines[4], "SPGR  P n m a");
  EXPECT_EQ(lines[5], "CELL  8.47800   5.39700   6.95800   90.0000   90.0000   90.0000");
  EXPECT_EQ(lines[6], "LONG-OUTPUT");
  EXPECT_EQ(lines[7].substr(0, 6), "CWTOL ") << "no K_COMMENSURATE";
  EXPECT_EQ(lmo_kvec::propscan_module.title, "satellites");
  lp::current_format = 0;
}

TEST_F(PropagationVectorInput, CancelKeepsTheListAndNoFileIsWritten) {
  EXPECT_TRUE(Run({.clicks = {cancel}}).empty());
  EXPECT_EQ(lmo_peak::peak_list_count, 2);
  EXPECT_TRUE(seen_.empty());
  // Cancel in the save dialog: no file, the questions still asked, the list used up.
  EXPECT_TRUE(Run({.clicks = {ok}}, false).empty());
  EXPECT_EQ(seen_.size(), 3u);
  EXPECT_EQ(lmo_peak::peak_list_count, 0);
}

}  // namespace
