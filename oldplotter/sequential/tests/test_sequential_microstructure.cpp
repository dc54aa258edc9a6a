// The microstructure list of a sequential run: the reflections of its first
// table, and the apparent size or maximum strain of one of them along the
// data files.
#include <gtest/gtest.h>

#include "lmo_cyc.h"
#include "lmo_file.h"
#include "lmo_seq_mic.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace st = second_kit::testing;
namespace sm = lmo_seq_mic;

class SequentialMicrostructure : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);  // the dialogs are shown, and answered by the responders
    second_kit::initialize_realwin();
    lp::command_file_run = true;  // messages recorded in `message`
    lp::message.clear();
    sm::hkl_index = 0, sm::hkl_quantity = "Size";
    lmo_cyc::seq_x_file_order = 0;
  }
  void TearDown() override {
    lp::command_file_run = false;
    st::Reset();
    unsetenv("LUMEO");
  }
  // A list file of the tables of n data files: the table small.mic, the strains of the k-th
  // raised to 0.0k + 0.04.
  static fs::path List(int n) {
    const std::string table = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "small.mic");
    std::string text = "# Sequential Quarvel: \n# Number of data files:  " + std::to_string(n) + "\n";
    for (int k = 1; k <= n; ++k) {
      std::string copy = table;
      const std::string strain = "    0.0" + std::to_string(4 + k) + "00     ";
      const std::string old = "    0.0500     ";
      for (auto at = copy.find(old); at != std::string::npos; at = copy.find(old, at + strain.size()))
        copy.replace(at, strain.size(), strain);
      text += "#\n#  PCR file: run.pcr\n#  MIC file: run" + std::to_string(k) + ".mic\n" + copy;
    }
    const fs::path file = suite_testing::scratch_path() / "run_seq.mic";
    std::ofstream(file) << text;
    return file;
  }
};

TEST_F(SequentialMicrostructure, TheChosenReflectionsStrainAndSizeAlongTheDataFiles) {
  sm::mic_list_file = List(3).string();
  lp::x_legend_text = "Temperature";
  {
    st::ItemResponder answers({{.positions = {{1, 3}}, .clicks = {3, 6}}});
    sm::lecture_seq_mic("_2.mic");
    ASSERT_TRUE(lp::ok) << lp::message;
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Select reflexion to plot for phase #2:");
  }
  EXPECT_EQ(sm::nb_hkl_seq, 5);
  EXPECT_EQ(sm::hkl_labels[2], "(   1   1   1)");
  EXPECT_EQ(sm::hkl_index, 3);
  EXPECT_EQ(sm::hkl_quantity, "Max_strain");
  ASSERT_EQ(lp::nb_patterns, 1);
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lp::X(i, 1), static_cast<float>(i));
    EXPECT_NEAR(lp::Y(i, 1), 0.04f + 0.01f * i, 1e-6f);
  }
  EXPECT_EQ(lp::data_file_features(1).short_name, "(   1   1   1)");
  EXPECT_EQ(lmo_file::plot_title, "(   1   1   1)");
  EXPECT_EQ(lmo_file::y_legend_text, "strain (%% x10000)");
  EXPECT_EQ(lp::x_legend_text, "Temperature");
  EXPECT_TRUE(sm::mic_seq_mode);
  // The size of the same reflection: only Y and its legend change.
  sm::hkl_quantity = "Size";
  ASSERT_TRUE(sm::read_qvseq_mic_file());
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(lp::Y(i, 1), 340.95f, 1e-3f);
  EXPECT_EQ(lmo_file::y_legend_text, "size (\xc3\x85)");
}

TEST_F(SequentialMicrostructure, OneDataFileIsTheFileOrderAndNoneIsRefused) {
  sm::mic_list_file = List(1).string();
  {
    st::ItemResponder answers({st::ItemAnswer{.clicks = {6}}});
    sm::lecture_seq_mic("?");
    ASSERT_TRUE(lp::ok) << lp::message;
    EXPECT_EQ(answers.seen()[0].title, "Select reflexion to plot:");
  }
  EXPECT_EQ(lp::nombre_de_points(1), 1);
  EXPECT_NEAR(lp::Y(1, 1), 363.64f, 1e-3f) << "the first reflection's size";
  EXPECT_EQ(lp::x_legend_text, "File order");
  EXPECT_EQ(lmo_cyc::seq_x_file_order, 1);
  // Cancelled: the pattern is taken back.
  {
    st::ItemResponder answers({st::ItemAnswer{.escape = true}});
    sm::lecture_seq_mic("?");
  }
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::nb_patterns, 1);
  // A table under a header that counts no data file: the message, and no pattern.
  {
    std::string text = suite_testing::read_file(List(1));
    text.replace(text.find("files:  1"), 9, "files:  0");
    std::ofstream(sm::mic_list_file) << text;
  }
  {
    st::ItemResponder answers({st::ItemAnswer{.clicks = {6}}});
    sm::lecture_seq_mic("?");
  }
  EXPECT_EQ(lp::message, "Number of data files = 0 !");
  EXPECT_EQ(lp::nb_patterns, 1);
}

}  // namespace
