// The summary of a sequential refinement: the file the refinement program
// writes over three copies of the PbSO4 pattern, and small summaries that show
// the legends of several phases, the external parameter and the errors.
#include <gtest/gtest.h>

#include "lmo_cyc.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace st = second_kit::testing;

const fs::path data_dir = SUITE_TEST_DATA;

// Fixture for the summaries: read_seq_summary is checked on its own through the curves it returns,
// lecture_seq_file through the pattern store it fills.
class SequentialResults : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);  // the dialogs are shown, and answered by the responders
    second_kit::initialize_realwin();
    lp::command_file_run = true;  // messages recorded in `message`
    lp::message.clear();
    // The earlier state matters here: nb_phases alters the legends of the first phase, as the
    // two-phase test shows, so it must start at 0.
    lmo_cyc::seq_x_file_order = 0, lmo_cyc::skip_background = 1;
    lmo_file::nb_phases = 0;
  }
  void TearDown() override {
    lp::command_file_run = false;
    st::Reset();
    unsetenv("LUMEO");
  }
  // The legends in curve order, so that one comparison checks the names, their number and their
  // sequence.
  static std::vector<std::string> Legends(const lmo_cyc::seq_summary& s) {
    std::vector<std::string> legends;
    for (const auto& c : s.curves) legends.push_back(c.legend);
    return legends;
  }
  // A file of the same name is overwritten, which lets the broken summaries share "bad.seq".
  static fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = suite_testing::scratch_path() / name;
    std::ofstream(file) << text;
    return file;
  }
};

TEST_F(SequentialResults, TheRefinementProgramsSummaryWithAndWithoutItsBackground) {
  lmo_cyc::seq_file = (data_dir / "pbso4.seq").string();
  // Item 2 of the dialog leaves the background out and item 3 keeps it. The two passes give 7 and
  // 10 curves from the same file.
  for (const bool skip : {true, false}) {
    st::ItemResponder answers(std::vector<st::ItemAnswer>{{.clicks = {skip ? 2 : 3}}});
    lmo_cyc::seq_summary summary;
    ASSERT_TRUE(lmo_cyc::read_seq_summary(summary)) << lp::message;
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Lumeo \\ Plot of SEQ file parameters:");
    std::vector<std::string> legends = {"GLOBAL_CHI_2",       "RB_1 (%)",          "RF_1 (%)", "Unit_Cell_Volume_1",
                                        "Weight_Fraction_1", "Zero_pat1"};
    // The background coefficients come between the zero shift and the scale, so the index of the
    // scale moves from 6 to 9.
    if (!skip) legends.insert(legends.end(), {"Bck_0_pat1", "Bck_1_pat1", "Bck_2_pat1"});
    legends.push_back("Scale_ph1_pat1");
    EXPECT_EQ(Legends(summary), legends);
    ASSERT_EQ(summary.parval.size(), 3u);
    // The numbers of the refinements start at 0; lecture_seq_file uses them as X when the
    // parameter cannot serve.
    EXPECT_EQ(summary.file_number, (std::vector<int>{0, 1, 2}));
    // Taken from the end because its index depends on the background answer.
    const auto& scale = summary.curves.back();
    EXPECT_NEAR(scale.y[1], 0.55388886f, 1e-7f);
    EXPECT_NEAR(scale.sigma[1], 0.010770992f, 1e-8f);
    EXPECT_NEAR(summary.curves[0].y[2], 300.709f, 1e-3f);
    EXPECT_NEAR(summary.curves[3].y[0], 318.50275f, 1e-3f);
    // The residual RB_1 has no standard deviation in the summary, the cell volume has one.
    EXPECT_FALSE(summary.curves[1].error_bars);
    EXPECT_TRUE(summary.curves[3].error_bars);
  }
  EXPECT_EQ(lmo_cyc::first_refinement_name, "pb1");
  EXPECT_EQ(lmo_cyc::last_refinement_name, "pb3");
}

TEST_F(SequentialResults, TheTickedCurvesArePlottedAgainstTheFileOrderWhenParvalIsConstant) {
  lmo_cyc::seq_file = (data_dir / "pbso4.seq").string();
  // A legend of another kind of plot, so that its replacement by "File order" can be seen.
  lp::x_legend_text = "2 Theta (deg.)";
  // Leave the background out, then tick the chi-square and the scale (curves 1 and 7) and OK.
  st::ItemResponder answers({{.clicks = {2}}, {.clicks = {1, 7, 12}}});
  // Two dialogs follow one another: the background question of read_seq_summary, then the choice
  // of curves.
  lmo_cyc::lecture_seq_file();
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].title, "SEQ file: pbso4.seq");
  // The tick boxes of the seven curves come first and six other items follow, so item 12 is the
  // confirming button and not a curve.
  EXPECT_EQ(answers.seen()[1].items, 7 + 6);
  // The seven curves are all stored as patterns; the ticks decide which are traced, here 1 and 7.
  EXPECT_EQ(lp::nb_patterns, 7);
  EXPECT_EQ(lmo_file::nb_files_on_screen, 2);
  EXPECT_EQ(lmo_file::num_file_on_screen, 1);
  EXPECT_EQ(lp::trace_pattern(1), 1);
  EXPECT_EQ(lp::trace_pattern(2), 0);
  EXPECT_EQ(lp::trace_pattern(7), 1);
  EXPECT_EQ(lp::message, " >> Unknown or erroneous external parameter values :  File order will be used !");
  EXPECT_EQ(lp::x_legend_text, "File order");
  EXPECT_EQ(lmo_file::y_legend_text, "") << "two curves ticked";
  // X is the file number counted from 0, so the three points lie at 0, 1 and 2.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lp::X(i, 7), static_cast<float>(i - 1));
  EXPECT_NEAR(lp::sigma(2, 7), 0.010770992f, 1e-8f);
  // Pattern 2 is RB_1, without errors, and pattern 4 the cell volume, with them; patterns count
  // from 1 where the curves of the summary count from 0.
  EXPECT_EQ(lp::sigma_read(2), 0);
  EXPECT_EQ(lp::sigma_read(4), 1);
  EXPECT_TRUE(lmo_cyc::seq_mode);
  EXPECT_TRUE(lmo_plot::error_bars_on);
  // Cancelled: nothing more is added.
  st::ItemResponder cancel({{.clicks = {2}}, {.escape = true}});
  lmo_cyc::lecture_seq_file();
  // A second set of curves would have made the count 14.
  EXPECT_EQ(lp::nb_patterns, 7);
}

TEST_F(SequentialResults, TwoPhasesAgainstTheTemperature) {
  std::string text;
  // Two refinements at parameters 100 and 200. The first has one refined parameter and the second
  // two, so that their scale lines differ in number.
  for (int b = 1; b <= 2; ++b) {
    text += "NEW_REFINEMENT       run" + std::to_string(b) + "\nNUMPAR     " + (b == 1 ? "1" : "2") +
            "\nN_PATT     1\nNPHASE     2\nPARVAL     " + std::to_string(b) + "    " + std::to_string(100 * b) +
            ".0000        0\nGLOBAL_CHI_2       2.5\n";
    // The R_Bragg line carries two residuals and makes two curves; the volume and weight lines
    // carry a value and its error and make one curve apiece.
    for (int k = 1; k <= 2; ++k)
      text += "     " + std::to_string(k) + "         R_Bragg(%):     4.5         3.5\n     " + std::to_string(k) +
              "   Unit_Cell_Volume:     318.5         0.01\n     " + std::to_string(k) +
              "    Weight_Fraction:     50.0         0.5\n";
    text += "     1Scale_ph1_pat1          0.55        0.01\n";
    // This second scale has no counterpart in the first block, and no curve is expected for it.
    if (b == 2) text += "     2Scale_ph2_pat1          0.25        0.01\n";
  }
  lmo_cyc::seq_file = Write("two.seq", text).string();
  lmo_cyc::seq_summary summary;
  ASSERT_TRUE(lmo_cyc::read_seq_summary(summary)) << lp::message;
  // One chi-square, four curves for either phase and one scale make ten.
  EXPECT_EQ(Legends(summary), (std::vector<std::string>{"GLOBAL_CHI_2", "RB_1 (%)", "RF_1 (%)", "Unit_Cell_Volume_1",
                                                        "Weight_Fraction_1", "RB_2 (%)", "RF_2 (%)",
                                                        "Unit_Cell_Volume_2", "Weight_Fraction_2", "Scale_ph1_pat1"}))
      << "only the first block's NUMPAR counts";
  // The parameter is the second number of the PARVAL line; the first is the number of the
  // refinement.
  EXPECT_EQ(summary.parval, (std::vector<float>{100.0f, 200.0f}));
  for (std::size_t c = 0; c < summary.curves.size(); ++c)
    EXPECT_EQ(summary.curves[c].error_bars, c != 0 && c != 1 && c != 2) << summary.curves[c].legend;
  // Curve 6 is RF_2, the second number of the R_Bragg line of phase 2, here in the second block.
  EXPECT_FLOAT_EQ(summary.curves[6].y[1], 3.5f);
  // With one phase in the last Rietveld file the first phase keeps the words of its lines.
  lmo_file::nb_phases = 1;
  // The summary filled above is passed again. Curves added behind the old ones would leave "RB_1
  // (%)" at index 1, so the check also shows that the old ones are dropped.
  ASSERT_TRUE(lmo_cyc::read_seq_summary(summary));
  EXPECT_EQ(summary.curves[1].legend, "R_Bragg(%):");
  EXPECT_EQ(summary.curves[2].legend, "RF (%):");
}

TEST_F(SequentialResults, BrokenSummariesAreRefused) {
  const std::string head = "NEW_REFINEMENT       run\nNUMPAR     1\nN_PATT     1\nNPHASE     1\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"NEW_REFINEMENT       run\nNUMPAR    -9\nNPHASE     1\n", "Unknown number of refined parameters !!"},
      {"NEW_REFINEMENT       run\nNUMPAR     1\n", "Number of phase not defined !!"},
      {head + "PARVAL     x\n", "Invalid PARVAL line ! (bad.seq, line 5)"},
      {head + "PARVAL     1  20.0   0\nGLOBAL_CHI_2  nan?\n", "Invalid GLOBAL_CHI_2 line ! (bad.seq, line 6)"},
      {head + "PARVAL     1  20.0   0\nGLOBAL_CHI_2  1.0\n     1   R_Bragg(%):  4.0\n",
       "Invalid line of phase 1 ! (bad.seq, line 7)"},
  };
  // The cases fail one stage further on in turn: the parameter count, the phase count, PARVAL, the
  // chi-square, then a phase line with one residual where two belong.
  for (const auto& c : cases) {
    lmo_cyc::seq_file = Write("bad.seq", c.text).string();
    lmo_cyc::seq_summary summary;
    EXPECT_FALSE(lmo_cyc::read_seq_summary(summary)) << c.text;
    const std::string full = suite_testing::scratch_path().string() + "/bad.seq";
    std::string expected = c.message;
    // The reader names the file by its full path, unknown when the table is written, so the seven
    // letters of "bad.seq" are exchanged here. The messages without a file name stay as they are.
    if (const auto at = expected.find("bad.seq"); at != std::string::npos) expected.replace(at, 7, full);
    EXPECT_EQ(lp::message, expected);
  }
}

}  // namespace
