// The readers of the generic graphs: generic data files of every plot type with their options,
// the files they refuse and the message of each, and sequential-refinement summaries read
// through the dialog "Generic Graphics Plots".
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "lumq_generic_graphs.h"
#include "suite_testing.h"

namespace {

namespace gg = lumq_generic_graphs;

// Checks the readers of generic data files and sequential summaries by writing small files into a
// scratch directory, reading them and inspecting the global graph record. The fixture resets that
// record and the reader state before each test, since both outlive a single read. Message boxes
// are answered by a scripted responder whose record gives the text shown, and the summary dialog
// is answered by a button message posted before the reader is called.
void write(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name);
  for (const std::string& l : lines) out << l << '\n';
}

class GenericFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scratch directory comes first, so that the files written by bare name land in it; it is
    // held until the fixture is destroyed.
    here_ = std::make_unique<suite_testing::in_scratch_dir>();
    gui::WKitStart();
    gg::Reset_Generic_Graph();
    gg::Free_Reader_State();
  }
  // Reads a .gdf file; the text of the message box shown, empty when none.
  static std::string read_gdf(const std::string& name, int& ierr) {
    // One scripted answer is enough because a refused file is expected to show a single box.
    gui::testing::Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
    gg::Read_Gdf_File(name, ierr);
    return responder.seen().empty() ? "" : responder.seen().front().text;
  }

 private:
  std::unique_ptr<suite_testing::in_scratch_dir> here_;
};

// The rows are uneven on purpose: "20 2.5" lacks the deviation, "30" also lacks y, and "1 -1 9 9"
// has a number too many. The options stand after the data, some indented or in capitals, and the
// second block is shorter, so max_points must come from the first.
const std::vector<std::string> two_curves = {
    "! two curves of different lengths",
    "TITLE  Cell volume against temperature",
    "N_PLOTS 2",
    "LEGEND_X Temperature (K)",
    "LEGEND_Y Volume",
    "PLOT_TYPE Histograms",
    "{/ Phase one",
    "N_POINTS 5",
    "10 1.5 0.2",
    "20 2.5",
    "30",
    "40 4.5 0.4",
    "50 5.5 0.5",
    "  errbar",
    "Marker and line",
    "markers",
    "/}",
    "  {/ Phase two",
    "scatter",
    "N_POINTS 3",
    "1 -1 9 9",
    "2 -2",
    "3 -3",
    "legend",
    "/}"};

TEST_F(GenericFiles, GdfFileFillsTheRecordWithItsCurvesAndOptions) {
  write("two.gdf", two_curves);
  int ierr = 1;
  EXPECT_EQ(read_gdf("two.gdf", ierr), "");
  ASSERT_EQ(ierr, 0);
  const gg::Generic_Graph_Type& g = gg::Generic_Graph;
  // The title has 31 characters; the three blanks after it check that the text is padded to a
  // fixed width.
  EXPECT_EQ(g.title.substr(0, 34), "Cell volume against temperature   ");
  // The plot type is kept as five lower-case letters, so "Histograms" becomes "histo" and
  // "PieChart" becomes "piech".
  EXPECT_EQ(g.plot_type, "histo");
  EXPECT_EQ(g.n_plots, 2);
  EXPECT_EQ(g.max_points, 5);
  EXPECT_EQ(g.n_points[0], 5);
  EXPECT_EQ(g.n_points[1], 3);
  EXPECT_EQ(g.curve_legend[0].substr(0, 10), "Phase one ");
  EXPECT_EQ(g.curve_legend[1].substr(0, 10), "Phase two ");
  // Missing numbers stay 0; numbers past the third are ignored; rows past a shorter curve stay 0.
  EXPECT_FLOAT_EQ(g.y(2, 1), 2.5f);
  EXPECT_FLOAT_EQ(g.sigma(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(g.x(3, 1), 30.0f);
  EXPECT_FLOAT_EQ(g.y(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(g.sigma(4, 1), 0.4f);
  EXPECT_FLOAT_EQ(g.sigma(1, 2), 9.0f);
  EXPECT_FLOAT_EQ(g.y(3, 2), -3.0f);
  EXPECT_FLOAT_EQ(g.x(4, 2), 0.0f);
  EXPECT_FLOAT_EQ(g.y(5, 2), 0.0f);
  // "Marker" followed by other words counts, "markers" does not; "scatter" sets the marker too.
  EXPECT_TRUE(g.errbar_on[0]);
  EXPECT_TRUE(g.marker_on[0]);
  EXPECT_FALSE(g.scatter_on[0]);
  EXPECT_FALSE(g.legend_on[0]);
  EXPECT_TRUE(g.marker_on[1]);
  EXPECT_TRUE(g.scatter_on[1]);
  EXPECT_TRUE(g.legend_on[1]);
  EXPECT_FALSE(g.errbar_on[1]);
  EXPECT_FALSE(g.marker_on[2]);

  // A file without PLOT_TYPE keeps the type of the graph before; a legend glued to "{/" is blank.
  std::vector<std::string> one = {"N_PLOTS 1", "{/glued", "N_POINTS 1", "1 2", "/}"};
  write("one.gdf", one);
  EXPECT_EQ(read_gdf("one.gdf", ierr), "");
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(g.plot_type, "histo");
  EXPECT_EQ(g.curve_legend[0], std::string(40, ' '));
  // Unlike the plot type, the title is not carried over from the file read before.
  EXPECT_TRUE(g.title.find_first_not_of(' ') == std::string::npos);
}

TEST_F(GenericFiles, PieChartTakesItsSliceLabels) {
  // In a pie chart the third word of a row is the label of the slice, not a deviation. The labels
  // fill curve_legend, one entry per slice, so three entries are used although there is a single
  // curve, and the first holds "alpha" instead of "Fractions".
  write("pie.gdf", {"TITLE Phases", "N_PLOTS 1", "PLOT_TYPE PieChart", "{/ Fractions", "N_POINTS 3", "1 1 alpha",
                    "2 1 beta", "3 2 gamma", "legend", "/}"});
  int ierr = 1;
  EXPECT_EQ(read_gdf("pie.gdf", ierr), "");
  ASSERT_EQ(ierr, 0);
  const gg::Generic_Graph_Type& g = gg::Generic_Graph;
  EXPECT_EQ(g.plot_type, "piech");
  EXPECT_FLOAT_EQ(g.y(3, 1), 2.0f);
  EXPECT_EQ(g.curve_legend[0].substr(0, 6), "alpha ");
  EXPECT_EQ(g.curve_legend[2].substr(0, 6), "gamma ");
}

TEST_F(GenericFiles, BadGdfFilesAreRefusedWithTheirMessage) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"TITLE t", "{/ a", "N_POINTS 1", "1 2", "/}"}, "Error reading the number of Plots!"},
      {{"N_PLOTS 1 2", "{/ a", "N_POINTS 1", "1 2", "/}"}, "Error reading the number of Plots!"},
      {{"N_PLOTS 0", "{/ a", "N_POINTS 1", "1 2", "/}"}, "Number of plots to draw is zero!"},
      // The second block is never closed.
      {{"N_PLOTS 2", "{/ a", "N_POINTS 1", "1 2", "/}", "{/ b", "N_POINTS 1", "1 2"},
       "Plot information incompatible with the number of curves!"},
      {{"N_PLOTS 1", "{/ a", "N_POINTS 0", "/}"}, "Error reading the maximum points for curves!"},
      {{"N_PLOTS 2", "{/ a", "N_POINTS 1", "1 2", "/}", "{/ b", "1 2", "/}"},
       "Error in the number of points for this data set"},
      {{"N_PLOTS 1", "{/ a", "N_POINTS 2", "1 2", "x y", "/}"}, "Error reading data!\nline 5 of bad.gdf: x y"},
      {{"N_PLOTS 1", "PLOT_TYPE piech", "{/ a", "N_POINTS 1", "1 b label", "/}"},
       "Error reading data!\nline 5 of bad.gdf: 1 b label"},
      // A block shorter than its N_POINTS.
      {{"N_PLOTS 1", "{/ a", "N_POINTS 3", "1 2", "/}"}, "Error reading data!\nline 5 of bad.gdf: /}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write("bad.gdf", c.lines);
    // A file without PLOT_TYPE keeps the type set before, so the piech case could otherwise change
    // how the rows of the next case are read.
    gg::Generic_Graph.plot_type = "polyl";
    // Starts at 0 so that the 1 expected below must come from the reader.
    int ierr = 0;
    EXPECT_EQ(read_gdf("bad.gdf", ierr), c.message);
    EXPECT_EQ(ierr, 1);
  }
  int ierr = 0;
  EXPECT_EQ(read_gdf("missing.gdf", ierr), "No lines could be read");
  EXPECT_EQ(ierr, 1);
}

TEST_F(GenericFiles, ExtensionIsTakenFromTheLastDotOfTheName) {
  EXPECT_EQ(gg::Generic_Extension("/data/run.GDF"), ".gdf");
  EXPECT_EQ(gg::Generic_Extension("run.seq"), ".seq");
  // The result is the last dot with up to three characters after it, even when that dot belongs to
  // a directory.
  EXPECT_EQ(gg::Generic_Extension("/data.d/run"), ".d/r");
  EXPECT_EQ(gg::Generic_Extension("run"), "");
}

// Three runs of two phases and two refined parameters.
std::vector<std::string> summary() {
  std::vector<std::string> lines;
  const float temperature[3] = {10, 20, 30}, a[3] = {5.1f, 5.2f, 5.3f};
  for (int b = 0; b < 3; ++b) {
    const std::vector<std::string> block = {
        "NEW_REFINEMENT  PbSO4 run " + std::to_string(b + 1),
        "NUMPAR 2",
        "N_PATT 1",
        "NPHASE 2",
        "! Temperature: " + std::to_string(temperature[b]),
        "GLOBAL_CHI_2 " + std::to_string(1.5 + b),
        "1 R_Bragg(%): " + std::to_string(4 + b) + " 0.0",
        "1 Unit_Cell_Volume: 316.1 0.02",
        "1 Weight_Fraction: 80.0 1.0",
        "2 R_Bragg(%): 9.0 0.0",
        "2 Unit_Cell_Volume: 100.0 0.01",
        "2 Weight_Fraction: 20.0 1.0",
        "1 Cell_A_ph1 " + std::to_string(a[b]) + " 0.001",
        "2 Scale_ph1 " + std::to_string(b + 1) + ".5 0.1"};
    lines.insert(lines.end(), block.begin(), block.end());
  }
  return lines;
}

// Reads the summary with OK pressed in the dialog at once.
int read_seq(bool reread) {
  gui::MessageRecord ok{.win = gg::Seq_Dialog, .value1 = 1};
  // The message waits in the queue until the dialog's loop takes it, and it must name Seq_Dialog
  // or the loop skips it. The fields are then read back just as they were filled, so ticks set in
  // the seq_sel_ vectors beforehand come through unchanged.
  gui::WMessagePost(gui::MsgPushButton, ok);
  int ierr = 1;
  gg::Read_Seq_File("run.seq", reread, ierr);
  return ierr;
}

TEST_F(GenericFiles, SeqSummaryGivesOneCurveOfEveryQuantityChosen) {
  write("run.seq", summary());
  ASSERT_EQ(read_seq(true), 0);
  const gg::Generic_Graph_Type& g = gg::Generic_Graph;
  ASSERT_EQ(gg::n_blocks, 3);
  EXPECT_EQ(gg::n_phases, 2);
  ASSERT_EQ(gg::n_params, 7);
  const std::vector<std::string> names = {"Temperature", "Global Chi**2", "R_Bragg(%)", "Unit_Cell_Volume",
                                          "Weight_Fraction", "Cell_A_ph1", "Scale_ph1"};
  for (std::size_t q = 0; q < names.size(); ++q) EXPECT_EQ(gg::seq_param_names[q].substr(0, names[q].size()), names[q]);
  EXPECT_EQ(g.title.substr(0, 28), "PbSO4 run 1                 ");
  EXPECT_EQ(g.n_plots, 0);  // nothing ticked for Y yet

  // The dialog shown again on the kept quantities: chi-square and the cell against temperature.
  gg::seq_sel_y[1] = 1;
  // Index 5 is quantity 6, the first refined parameter. The ticks are set after the first read
  // because a parse clears them, and the second read passes false for the same reason.
  gg::seq_sel_y[5] = 1;
  gg::seq_sel_errbar[5] = 1;
  gg::seq_sel_legend[5] = 1;
  ASSERT_EQ(read_seq(false), 0);
  EXPECT_EQ(g.plot_type, "polyl");
  ASSERT_EQ(g.n_plots, 2);
  // The count of points is set for all 40 curves, not just for the two drawn.
  for (int k = 0; k < 40; ++k) EXPECT_EQ(g.n_points[static_cast<std::size_t>(k)], 3);
  EXPECT_FLOAT_EQ(g.x(3, 1), 30.0f);
  EXPECT_FLOAT_EQ(g.x(2, 2), 20.0f);
  EXPECT_FLOAT_EQ(g.y(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(g.sigma(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(g.y(3, 2), 5.3f);
  EXPECT_FLOAT_EQ(g.sigma(3, 2), 0.001f);
  EXPECT_TRUE(g.errbar_on[1]);
  EXPECT_TRUE(g.legend_on[1]);
  // The flags go by curve: entry 0 is the chi-square, whose E was not ticked, and entry 1 the
  // cell.
  EXPECT_FALSE(g.errbar_on[0]);
  EXPECT_EQ(g.curve_legend[1].substr(0, 11), "Cell_A_ph1 ");
}

TEST_F(GenericFiles, BadSeqSummariesAreRefusedWithTheirMessage) {
  struct Case {
    int line;  // the line of the first block replaced, from 1
    std::string text;
    std::string message;
  };
  // The last two cases drop words from a line that needs four: the phase line loses its deviation,
  // and the parameter line its value and deviation.
  const std::vector<Case> cases = {
      {1, "RUN 1", "No Sequential Blocks was found!"},
      {2, "NUMPAR", "Error reading the number of Parameters!"},
      {3, "N_PATT 1 2", "Error reading the number of Patterns!"},
      {4, "NPHASE x", "Error reading the number of Phases!"},
      {8, "1 Unit_Cell_Volume: 316.1", "Error reading the Phase Parameters!"},
      {14, "2 Scale_ph1", "Error reading the Plot Parameters!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> lines = summary();
    // Every block start has to go before no block is found, so this case changes the first three
    // characters of each line. The other cases damage the first block only, as the counts and
    // names are read from there.
    if (c.line == 1)
      for (std::string& l : lines) l.replace(0, 3, "RUN");
    else
      lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    write("run.seq", lines);
    gui::testing::Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
    int ierr = 0;
    // No button is posted, because a refused summary returns before the dialog opens.
    gg::Read_Seq_File("run.seq", true, ierr);
    EXPECT_EQ(ierr, 1);
    ASSERT_FALSE(responder.seen().empty());
    EXPECT_EQ(responder.seen().front().text, c.message);
  }
}

}  // namespace
