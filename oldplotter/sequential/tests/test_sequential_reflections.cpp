// One reflection along a sequential refinement: the list file gathers the
// reflection file of every data file; the intensity, position or width of the
// chosen reflection is plotted against the files' external parameter.
#include <gtest/gtest.h>

#include "lmo_cyc.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "runtime_format.h"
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

// Fixture for the reflection list: the tests write a list file with List, answer the dialog
// through an ItemResponder and then check the pattern store and the legends.
class SequentialReflections : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);
    second_kit::initialize_realwin();
    lp::command_file_run = true;
    lp::message.clear();
    // These variables outlive a test, so the choice made in one would otherwise be the starting
    // point of the next.
    lmo_cyc::hkl_index = 0, lmo_cyc::hkl_quantity = "intensity", lmo_cyc::hkl_seq_mode = false;
    lmo_cyc::seq_x_file_order = 0;
  }
  void TearDown() override {
    lp::command_file_run = false;
    st::Reset();
    unsetenv("LUMEO");
  }
  // A list file of data files at the given external parameters, each with reflections 1 0 0,
  // 0 2 0 and 1 0 2 (intensity 100 k + 10 r, sigma r, position 20 r + k, width 0.1 r for the
  // r-th reflection of the k-th file); the first block carries a temperature line; with vectors
  // the reflections belong to vector 1.
  static void List(const std::vector<double>& parameters, bool vectors) {
    // The count takes five columns, so two files give "    2" after the colon.
    std::string text = "# Sequential Quarvel: \n# Number of data files: " +
                       runtime_format::format_line("(I5)", static_cast<int>(parameters.size())) + "\n";
    const int hkl[3][3] = {{1, 0, 0}, {0, 2, 0}, {1, 0, 2}};
    for (std::size_t k = 1; k <= parameters.size(); ++k) {
      text += "#\n#  PCR file: run.pcr\n#  DAT file: run" + std::to_string(k) + ".dat\n#  HKL file: run" +
              std::to_string(k) + "_1.hkl\n";
      if (k == 1) text += "#  TEMPERATURE:  100.00\n";
      // Below the phase line stand the number of reflections, a zero and the external parameter
      // that becomes X.
      text += " Pattern#  1 Phase No.:  1 Anglesite\n    3    0 " + std::to_string(parameters[k - 1]) + "\n";
      if (vectors) text += " Number of propagation vectors:  1\n  1     0.50000   0.00000   0.00000\n";
      // For k = 2 and r = 2 the line reads 0 2 0 with intensity 220, sigma 2, position 42 and
      // width 0.2. The values differ with both k and r, so a point taken from the wrong file or
      // reflection shows.
      for (int r = 1; r <= 3; ++r)
        text += runtime_format::format_line("(4I4,I5,2F15.3,2F13.4)", hkl[r - 1][0], hkl[r - 1][1], hkl[r - 1][2],
                                            vectors ? 1 : 0, 2, 100.0 * k + 10.0 * r, 1.0 * r, 20.0 * r + k,
                                            0.1 * r) +
                "\n";
    }
    const fs::path file = suite_testing::scratch_path() / "run_qvseq.hkl";
    std::ofstream(file) << text;
    lmo_cyc::hkl_list_file = file.string();
  }
};

TEST_F(SequentialReflections, TheChosenReflectionAlongTheDataFiles) {
  List({150.0, 300.0}, false);
  {
    // The list, item 1, is set to its second line and item 7 then accepts the choice; the quantity
    // stays the "intensity" of SetUp.
    st::ItemResponder answers({{.positions = {{1, 2}}, .clicks = {7}}});
    lmo_cyc::lecture_qvseq_hkl_list("_1.hkl");
    ASSERT_TRUE(lp::ok) << lp::message;
    EXPECT_EQ(answers.seen()[0].title, "Select reflexion to plot for phase #1:");
  }
  EXPECT_EQ(lmo_cyc::hkl_labels, (std::vector<std::string>{"(   1   0   0)", "(   0   2   0)", "(   1   0   2)"}));
  ASSERT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 2);
  // Reflection r = 2 gives 100 i + 20, so 120 and 220, at X = 150 and 300, both with sigma 2.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i, 1), 150.0f * i);
    EXPECT_FLOAT_EQ(lp::Y(i, 1), 100.0f * i + 20.0f);
    EXPECT_FLOAT_EQ(lp::sigma(i, 1), 2.0f);
  }
  EXPECT_EQ(lmo_file::plot_title, "(   0   2   0)");
  EXPECT_EQ(lmo_file::y_legend_text, "Intensity (arb. units)");
  EXPECT_EQ(lp::sigma_read(1), 1);

  // The next reflection, its widths: no error bars.
  lmo_cyc::hkl_quantity = "fwhm";
  // The step goes from index 2 to 3 and plots without a dialog; the width 0.1 r is 0.3 in both
  // files.
  lmo_cyc::plot_following_hkl(+1);
  EXPECT_EQ(lmo_cyc::hkl_index, 3);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), 0.3f);
  EXPECT_EQ(lp::sigma_read(1), 0);
  EXPECT_EQ(lmo_file::y_legend_text, "FWHM (\xc2\xb0)");
  // Past either end the index stays and nothing is read again.
  lp::Y(2, 1) = -1.0f;
  // The -1 just put into the store is a marker: reading the list again would overwrite it with
  // 0.3.
  lmo_cyc::plot_following_hkl(+1);
  EXPECT_EQ(lmo_cyc::hkl_index, 3);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), -1.0f);
  // The index is set by hand without a plot, so the store still holds the marker when the step
  // below the first reflection is tried.
  lmo_cyc::hkl_index = 1;
  lmo_cyc::plot_following_hkl(-1);
  EXPECT_EQ(lmo_cyc::hkl_index, 1);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), -1.0f);
}

TEST_F(SequentialReflections, PropagationVectorsAndEqualParameters) {
  // Two equal parameters would put both points at the same X, so the file order, 1 and 2, has to
  // take their place.
  List({20.0, 20.0}, true);
  {
    // Item 3 switches the quantity to the position before item 7 accepts the third reflection.
    st::ItemResponder answers({{.positions = {{1, 3}}, .clicks = {3, 7}}});
    lmo_cyc::lecture_qvseq_hkl_list("?");
    ASSERT_TRUE(lp::ok) << lp::message;
    EXPECT_EQ(answers.seen()[0].title, "Select reflexion to plot:");
  }
  // The vector number is a fourth index in the label of the list, while the plot title sets it
  // apart behind "k#".
  EXPECT_EQ(lmo_cyc::hkl_labels[2], "(   1   0   2   1)");
  EXPECT_EQ(lmo_file::plot_title, "(   1   0   2  \\ k#   1)");
  EXPECT_EQ(lmo_cyc::hkl_quantity, "position");
  EXPECT_EQ(lmo_cyc::seq_x_file_order, 1);
  EXPECT_EQ(lp::x_legend_text, "File order");
  // The position is 20 r + k with r = 3, so 61 and 62.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i, 1), static_cast<float>(i));
    EXPECT_FLOAT_EQ(lp::Y(i, 1), 60.0f + i);
  }
}

TEST_F(SequentialReflections, AnEmptySeriesAndACancelledChoice) {
  List({1.0}, false);
  {
    // Leaving the dialog must clear lp::ok and undo the pattern count, or an empty pattern would
    // stay behind.
    st::ItemResponder answers({st::ItemAnswer{.escape = true}});
    lmo_cyc::lecture_qvseq_hkl_list("?");
  }
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::nb_patterns, 0) << "the pattern added for the plot is taken back";
  // The header counts no file, yet one reflection table follows, so there is still a reflection to
  // choose and the refusal comes from the count alone.
  std::ofstream(lmo_cyc::hkl_list_file) << "# Sequential Quarvel: \n# Number of data files:     0\n"
                                           " Pattern#  1\n    1    0 1.0\n   1   0   0   0    2    1.0  1.0  1.0  1.0\n";
  {
    st::ItemResponder answers({st::ItemAnswer{.clicks = {7}}});
    lmo_cyc::lecture_qvseq_hkl_list("?");
  }
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, "Number of data files = 0 !");
}

}  // namespace
