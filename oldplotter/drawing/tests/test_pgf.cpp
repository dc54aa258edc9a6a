// The plot graphic files: a file the calculator writes for the plotter loads with its legends,
// pattern and points; files with a missing line or a short data block load nothing.
#include "plot_fixture.h"

#include "calc_atomdata.h"
#include "gui_testing.h"
#include "lmo_box0.h"
#include "lmo_box_lines.h"
#include "lmo_file.h"
#include "lmo_export_file.h"
#include "lmo_pgf.h"
#include "lmo_prf_cif.h"
#include "lmo_text.h"
#include "read_pcr.h"
#include "lmo_yscale.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace lumeo_plot_testing;
namespace fs = std::filesystem;

using LumeoPlotFile = LumeoPlotTest;

// Checks plot files in both directions through globals: a test puts text or a saved plot in the
// scratch folder, names it in lmo_file::data_file_name, or in tpl_file_name for a template, and
// calls the reader with the kind of file. The reader returns false on failure and leaves its
// reason in lp::message, which the assertions print. Round trips fill the store, save it,
// overwrite settings and load the file again, so that what returns can be traced to the file.
// Since that state is shared, tests set what they depend on, and several put changed values back
// at their end.
TEST_F(LumeoPlotFile, TheCalculatorsPlotFileLoadsWithItsLegendsAndPoints) {
  const fs::path file = suite_testing::scratch_path() / "f0.pgf";
  const std::vector<float> x = {0.0f, 0.25f, 0.5f, 0.75f};
  const std::vector<float> y = {26.0f, 20.5f, 14.25f, 10.125f};
  const std::vector<std::string> comments(4, "Fe");
  // The legends, the marker and the size checked below are not among these arguments as such: the
  // writer and the reader supply them.
  calc_atomdata::write_PGF_file(file.string(), x, y, comments, 4, "f0:Fe");
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i + 1, 1), x[i]);
    // X must come back to float precision, while Y may lose digits in the file's text form, within
    // 1e-4.
    EXPECT_NEAR(lp::Y(i + 1, 1), y[i], 1e-4);
  }
  EXPECT_EQ(lmo_box0::main_legend, "X ray scattering factor for Fe");
  EXPECT_EQ(lp::x_legend_text, "sin(Theta)/lambda (A-1)");
  EXPECT_EQ(lmo_file::y_legend_text, "f0");
  EXPECT_EQ(lp::data_file_features(1).title, "Fe");
  EXPECT_EQ(lp::pattern_features(1).marker, 4);
  EXPECT_FLOAT_EQ(lp::pattern_features(1).size, 1.5f);

  // The loaded plot is drawn.
  OpenWindow(600, 400);
  lmo_plot::dessin();
  EXPECT_GT(lmo_grad::x_axis_max, lmo_grad::x_axis_min);
}

TEST_F(LumeoPlotFile, ABrokenFileNamesItsLineAndLoadsNothing) {
  const std::string good = "# .PGF\n# MAIN LEGEND TEXT: t\n# NUMBER OF PATTERNS: 1\n# >>>>>>>> PATTERN #: 1\n"
                           "#  NUMBER OF POINTS : 2\n#   DATA: X Y \n 1.0 2.0\n 2.0 3.0\n# END OF FILE\n";
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {good.substr(0, good.find("# END OF FILE")), "END OF FILE line missing (" },
      // The two texts the readers share stand as they are.
      {"#  NUMBER OF POINTS : 2\n" + good, "PATTERN NUMBER NOT DEFINED !"},
      {good.substr(0, good.find(" 2.0 3.0")) + "# END OF FILE\n", "line 8)"},
      {good.substr(0, good.find(" 2.0 3.0")), "Missing data points: 1 of 2 read"},
      {"# PATTERN #: 1\n#   DATA: X Y \n1 2\n# END OF FILE\n", "NUMBER OF POINTS NOT DEFINED !"},
  };
  const fs::path file = suite_testing::scratch_path() / "bad.pgf";
  lmo_file::data_file_name = file.string();
  for (const auto& c : cases) {
    lp::nb_patterns = 1;
    // Seven points can come from none of the texts, so finding 7 after the failed load shows that
    // the count was not touched.
    lp::nombre_de_points(1) = 7;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reader opens the file.
    std::ofstream(file) << c.text;
    // Cleared so that a message from the preceding case cannot satisfy this one.
    lp::message.clear();
    EXPECT_FALSE(lmo_pgf::lecture_fichier_pgf("PGF")) << c.text;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << "the store is left as it was";
    EXPECT_EQ(lp::nombre_de_points(1), 7);
  }
  // The uncut text must load from the same path, which ties the failures above to the changes made
  // in each case.
  std::ofstream(file) << good;
  EXPECT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 2);
}

// The plotted range that a file gives (xmin <= xmax) is the plot's through its redraws and is
// written again by a save; a range reversed gives the points' range.
TEST_F(LumeoPlotFile, ThePlottedRangeOfTheFileStaysThroughTheRedraws) {
  const std::string points = "# NUMBER OF PATTERNS: 1\n# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 5\n"
                             "#   DATA: X Y \n 10 5\n 12 40\n 15 90\n 18 30\n 20 8\n# END OF FILE\n";
  // The points span X 10 to 20 and Y 5 to 90. The third case gives X alone: Y then comes from all
  // the points, 5 to 90, not just from those between 12 and 15, whose lowest Y is 40. The second
  // case carries four more numbers after each range, and they must not change the result.
  const struct {
    const char* ranges;
    float x_min, x_max, y_min, y_max;
  } cases[] = {
      {"# XMIN XMAX: 12.0 15.0\n# YMIN YMAX: 0.0 100.0\n", 12.0f, 15.0f, 0.0f, 100.0f},
      {"# XMIN XMAX: 12.0 15.0 12.0 15.0 1 1\n# YMIN YMAX: 0.0 100.0 0.0 100.0 1 1\n", 12.0f, 15.0f, 0.0f, 100.0f},
      {"# XMIN XMAX: 12.0 15.0\n", 12.0f, 15.0f, 5.0f, 90.0f},
      {"# XMIN XMAX: 15.0 12.0\n# YMIN YMAX: 100.0 0.0\n", 10.0f, 20.0f, 5.0f, 90.0f},
  };
  const fs::path file = suite_testing::scratch_path() / "range.pgf";
  OpenWindow(600, 400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ranges);
    lp::nb_patterns = 0;
    // A zoom or focus left on would have its own say in the range, so both are off before each
    // load.
    lmo_zoom::zoom_on = lmo_box::focus_on = false;
    std::ofstream(file) << c.ranges << points;
    lmo_file::data_file_name = file.string();
    ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
    lmo_plot::dessin();
    // The second drawing matters: a range honoured once and then recomputed from the points would
    // pass after a single one.
    lmo_plot::dessin();
    EXPECT_FLOAT_EQ(lmo_zoom::plot_x_min, c.x_min);
    EXPECT_FLOAT_EQ(lmo_zoom::plot_x_max, c.x_max);
    EXPECT_FLOAT_EQ(lmo_zoom::plot_y_min, c.y_min);
    EXPECT_FLOAT_EQ(lmo_zoom::plot_y_max, c.y_max);
    lmo_plot::ipat_first = 1, lmo_plot::ipat_last = 1, lmo_plot::ipat_step = 1;
    lmo_pgf::save_as_pgf("last");
    const std::string saved = suite_testing::read_file(suite_testing::scratch_path() / "last.pgf");
    char x_line[80];
    // The saved line carries the range in use, not the text that was read: for the reversed case
    // it is 10 to 20, although the file said 15 to 12.
    std::snprintf(x_line, sizeof x_line, "# XMIN XMAX:           %17.5f%17.5f", c.x_min, c.x_max);
    EXPECT_NE(saved.find(x_line), std::string::npos) << x_line << "\n" << saved;
  }
}

}  // namespace

namespace {

using LumeoPlotFileRoundTrip = lumeo_plot_testing::LumeoPlotTest;

TEST_F(LumeoPlotFileRoundTrip, AWrittenPlotFileReadsBackAsTheSamePlot) {
  namespace lp = lumeo_params;
  // 12345678 is exact in a float but takes 16 characters as "%15.7f", one more than its column. It
  // therefore follows its X without a blank, as 12.000000012345678.0000000, and the load below
  // must still succeed with that line in the file.
  lumeo_plot_testing::LumeoPlotTest::AddCurve({10, 11.1f, 12}, {5, 50, 12345678.0f}, {255, 4, 2.5f, 1, 2});
  lumeo_plot_testing::LumeoPlotTest::AddCurve({10.5f, 11.5f}, {-3.25f, 8.125f}, {65280, 6, 3.0f, 4, 1});
  lp::data_file_features(1).file_name = "scan1.dat", lp::data_file_features(1).title = "first scan";
  lp::data_file_features(2).title = "second";
  lmo_box0::main_legend = "Two scans";
  lp::x_legend_text = "2 Theta (deg.)";
  lmo_file::y_legend_text = "Counts";
  // Just the flags are set here, so the points stay as they were added; -3.25 could not come from
  // a square root and must return unchanged.
  lp::y_linear = false, lp::y_sqrt = true;
  lmo_zoom::plot_x_min = 9.5f, lmo_zoom::plot_x_max = 12.5f, lmo_zoom::plot_y_min = -4.0f, lmo_zoom::plot_y_max = 60.0f;
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = 2, lmo_plot::ipat_step = 1;
  lmo_pgf::save_as_pgf("last");
  const std::filesystem::path file = suite_testing::scratch_path() / "last.pgf";
  ASSERT_TRUE(std::filesystem::exists(file)) << lp::message;
  // The points as "%15.7f" writes them, a number wider than its column too.
  const std::string text = suite_testing::read_file(file.string());
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
      char line[80];
      // The newlines at both ends make the search match a whole line, so a point with extra text
      // around it is not accepted.
      std::snprintf(line, sizeof line, "\n%15.7f%15.7f\n", lp::X(i, k), lp::Y(i, k));
      EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }

  // Everything changed, then read back.
  lp::nb_patterns = 0;
  // The styles, texts and scale flags get values unlike the saved ones, so a field that the reader
  // skips shows up in the checks below.
  lp::pattern_features(1) = lp::pattern_features(2) = {};
  lmo_box0::main_legend.clear(), lp::x_legend_text.clear(), lmo_file::y_legend_text.clear();
  lp::y_linear = true, lp::y_sqrt = false;
  lmo_zoom::plot_x_min = lmo_zoom::plot_x_max = 0.0f;
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  // The record is compared as a whole, so a field that is written but not read, or read into its
  // neighbour, fails here.
  EXPECT_EQ(lp::pattern_features(1), (lp::style_record{255, 4, 2.5f, 1, 2}));
  EXPECT_EQ(lp::pattern_features(2), (lp::style_record{65280, 6, 3.0f, 4, 1}));
  EXPECT_EQ(lp::data_file_features(1).file_name, "scan1.dat");
  EXPECT_EQ(lp::data_file_features(1).title, "first scan");
  EXPECT_EQ(lp::data_file_features(2).title, "second");
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(lp::X(2, 2), 11.5f);
  EXPECT_FLOAT_EQ(lp::Y(1, 2), -3.25f);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), 50.0f);
  EXPECT_EQ(lmo_box0::main_legend, "Two scans");
  EXPECT_EQ(lp::x_legend_text, "2 Theta (deg.)");
  EXPECT_EQ(lmo_file::y_legend_text, "Counts");
  EXPECT_TRUE(lp::y_sqrt);
  EXPECT_FALSE(lp::y_linear);
  EXPECT_FLOAT_EQ(lmo_zoom::plot_x_min, 9.5f);
  EXPECT_FLOAT_EQ(lmo_zoom::plot_y_max, 60.0f);
}

}  // namespace

namespace {

namespace kt = gui::testing;
using LumeoPlotSettings = lumeo_plot_testing::LumeoPlotTest;

// The plot's settings (legend places, graduations, excluded regions, texts, grid, frame, error bars,
// colours, the eight fonts) go round a plot file; a PRF template keeps the styles of a result file's
// curves without its points and gives them to the curves of another.
TEST_F(LumeoPlotSettings, SettingsGoRoundThePlotFileAndATemplateRestylesAResultFile) {
  namespace lp = lumeo_params;
  namespace lg = lmo_grad;
  namespace ls = lumeo_settings;
  OpenWindow();
  lumeo_plot_testing::LumeoPlotTest::AddCurve({10, 11.1f, 12}, {5, 50, 12345678.0f}, {255, 4, 2.5f, 1, 2});
  lp::y_legend_position = {0.05f, 0.45f, 90.0f};
  lmo_box::nb_excluded_regions = 2;
  lp::angle_min_zone_exclue(1) = 10.2f, lp::angle_max_zone_exclue(1) = 10.4f;
  lp::angle_min_zone_exclue(2) = 11.6f, lp::angle_max_zone_exclue(2) = 11.8f;
  lmo_zoom::auto_x_graduations = false, lmo_zoom::x_major_intervals = 4, lmo_zoom::x_minor_intervals = 2;
  lg::y_grid = true;
  ls::write_Y_negative_graduations = false;
  // The frame is centred, so this width also fixes its sides: 0.6 gives a left edge of (1 - 0.6) /
  // 2 = 0.2, which is checked after the load.
  lp::frame_width = 0.6f;
  ls::frame_features = {2, 3, 3, 1, 1, 5, 5, 2, 2};
  lmo_plot::error_bars_on = true;
  lp::title_color = 0x00FF00;
  ls::background_plot_color = 0xF0F0F0;
  // The file holds the four flags in the order of this call: true, false, false, true is written
  // as T F F T. The flags are not all alike, so a lost flag can be noticed.
  lp::hkl_indices_font = second_kit::select_font("DejaVu Sans Mono", 13, true, false, false, true, 90.0);
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = 1, lmo_plot::ipat_step = 1;
  lmo_pgf::save_as_pgf("last");
  const std::filesystem::path file = suite_testing::scratch_path() / "last.pgf";
  const std::string text = suite_testing::read_file(file);
  EXPECT_NE(text.find("\n#        EXCLUDED REGION  2:        11.60000       11.80000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n# FRAME FEATURES:           0.60    2    3    3    1    1    5    5    2    2\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n# MAIN TITLE COLOR       :  RGB(  0,255,  0)\n"), std::string::npos);
  // The font block of eight lines, the (hkl) indices' among them, whatever the plot shows.
  const auto fonts = text.find("\n# TEXT FONTS:");
  // Needed before the scan: with npos, fonts + 1 would wrap to 0 and the labels would be collected
  // from the start of the file.
  ASSERT_NE(fonts, std::string::npos) << text;
  std::vector<std::string> labels;
  // Steps from newline to newline, beginning after the TEXT FONTS title, and stops at the line
  // that starts with "# NUMB" or at the end of the text. The first 18 characters of a line are its
  // label with the colon and two blanks, so the font's name and values stay out of the comparison.
  for (auto at = text.find('\n', fonts + 1); at + 1 < text.size() && text.compare(at + 1, 6, "# NUMB") != 0;
       at = text.find('\n', at + 1))
    labels.push_back(text.substr(at + 1, 18));
  EXPECT_EQ(labels, (std::vector<std::string>{"#    MAIN TITLE:  ", "#      X LEGEND:  ", "#      Y LEGEND:  ",
                                               "# X GRADUATIONS:  ", "# Y GRADUATIONS:  ", "#     FILE NAME:  ",
                                               "# (hkl) INDICES:  ", "#  DIALOG BOXES:  "}));
  EXPECT_NE(text.find("\n# (hkl) INDICES:  DejaVu Sans Mono          13          T          F          F          T\n"),
            std::string::npos)
      << text;

  // Every setting from here to the font differs from its saved value, so a reader that ignored one
  // would leave the wrong value in place.
  lp::y_legend_position = {0.1f, 0.5f, 90.0f};
  lmo_box::nb_excluded_regions = 0;
  lmo_zoom::auto_x_graduations = true, lmo_zoom::x_major_intervals = 0;
  lg::y_grid = false;
  ls::write_Y_negative_graduations = true;
  lp::frame_width = 0.7f;
  ls::frame_features = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  lmo_plot::error_bars_on = false;
  lp::title_color = 0;
  ls::background_plot_color = 0xFFFFFF;
  lp::hkl_indices_font = second_kit::select_font("Times New Roman", 10, false, false, false, false, 90.0);
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  // The font is compared through its data, because the loaded font need not be the same object or
  // number as the one saved.
  const second_kit::FontData hkl = second_kit::get_font_data(lp::hkl_indices_font);
  EXPECT_EQ(hkl.face, "DejaVu Sans Mono");
  EXPECT_EQ(hkl.points, 13);
  EXPECT_TRUE(hkl.italic && hkl.bold && !hkl.underline && !hkl.strikeout);
  EXPECT_FLOAT_EQ(lp::y_legend_position.x, 0.05f);
  ASSERT_EQ(lmo_box::nb_excluded_regions, 2);
  EXPECT_FLOAT_EQ(lp::angle_max_zone_exclue(2), 11.8f);
  EXPECT_FALSE(lmo_zoom::auto_x_graduations);
  EXPECT_EQ(lmo_zoom::x_major_intervals, 4);
  EXPECT_EQ(lmo_zoom::x_minor_intervals, 2);
  EXPECT_TRUE(lg::y_grid);
  EXPECT_FALSE(ls::write_Y_negative_graduations);
  EXPECT_FLOAT_EQ(lp::frame_width, 0.6f);
  // Nothing above set frame_left to 0.2; it must follow from the width that was read.
  EXPECT_FLOAT_EQ(lg::frame_left, 0.2f);
  EXPECT_EQ(ls::frame_features, (std::array<int, 9>{2, 3, 3, 1, 1, 5, 5, 2, 2}));
  EXPECT_TRUE(lmo_plot::error_bars_on);
  EXPECT_EQ(lp::title_color, 0x00FF00);
  EXPECT_EQ(ls::background_plot_color, 0xF0F0F0);

  // A template of a four-curve result file, its points left out, restyles the curves of another.
  lp::nb_patterns = 0;
  for (int k = 1; k <= 4; ++k) {
    lumeo_plot_testing::LumeoPlotTest::AddCurve({10, 11}, {1, 2}, {0, 0, 0.0f, 1, 1});
    // Set after AddCurve, which gave the four curves one common style. Now each differs: curve 3
    // gets {3000, 3, 4.0, 1, 1}, the record expected back from the template.
    lp::pattern_features(k) = {k * 1000, k, 1.0f + k, k % 2, 1};
  }
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = 4;
  {
    // The template save asks for a file name, so the answer must be queued before the call. No
    // pending answer afterwards proves that the question was asked. The bare name ends up in the
    // scratch folder.
    kt::Responder responder({{.kind = kt::RespondFile, .paths = {"styles.TPL"}}});
    lmo_pgf::save_as_pgf("PRF_template");
    EXPECT_EQ(responder.pending(), 0);
  }
  const std::string tpl = suite_testing::read_file(suite_testing::scratch_path() / "styles.TPL");
  // rfind with position 0 can match nowhere but at the start, so this checks the file's first
  // line.
  EXPECT_EQ(tpl.rfind("# PRF template file created by Lumeo:\n", 0), 0u);
  EXPECT_EQ(tpl.find("NUMBER OF POINTS"), std::string::npos);
  EXPECT_EQ(tpl.find("DATA:"), std::string::npos);
  // The template's styles arrive in this separate table, not in pattern_features. Clearing it
  // first makes the record of curve 3 below come from the file.
  for (int k = 1; k <= 4; ++k) lp::PRF_pattern_features(k) = {};
  lmo_pgf::tpl_file_name = (suite_testing::scratch_path() / "styles.TPL").string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("TPL")) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 4) << "the store keeps its curves";
  EXPECT_EQ(lp::PRF_pattern_features(3), (lp::style_record{3000, 3, 4.0f, 1, 1}));
  // These settings are globals that outlive the test, so they are put back for the tests that run
  // after it. The frame's edges go with its width: 0.7 centred runs from 0.15 to 0.85.
  lg::y_grid = false;
  ls::write_Y_negative_graduations = true;
  ls::frame_features = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  lmo_plot::error_bars_on = false;
  lmo_box::nb_excluded_regions = 0;
  lmo_zoom::auto_x_graduations = true, lmo_zoom::x_major_intervals = 0, lmo_zoom::x_minor_intervals = 1;
  lp::frame_width = 0.7f, lg::frame_left = 0.15f, lg::frame_right = 0.85f;
}

}  // namespace

namespace {

namespace kt = gui::testing;

// The Rietveld plot option that applies a template, chosen while the square-root scale is on: the
// template keeps the Y legend as the scale shows it, the template's legend is shown wrapped once as
// that scale's legend, and the points keep their values.
TEST_F(LumeoPlotFileRoundTrip, ATemplateAppliedUnderASquareRootScaleKeepsTheScale) {
  namespace lp = lumeo_params;
  OpenWindow(600, 400);
  // The commands 708 and 709 are looked up below with at(), which throws if they have not been
  // installed.
  lmo_plot::install();
  lp::current_format = 101;
  for (int k = 1; k <= 4; ++k) AddCurve({10, 11}, {4, 16}, {0, 0, 0.0f, 1, 1});
  lmo_file::y_legend_text = "Counts";
  // Switching to the square-root scale converts the stored points: 4 and 16 become 2 and 4.
  lmo_yscale::y_scale_command(304);
  ASSERT_TRUE(lp::y_sqrt);
  {
    kt::Responder responder({{.kind = kt::RespondFile, .paths = {"styles.TPL"}}});
    lumeo_commands::installed_commands.at(708)();
  }
  const std::filesystem::path tpl = suite_testing::scratch_path() / "styles.TPL";
  std::string text = suite_testing::read_file(tpl);
  const std::string written = "# Y LEGEND TEXT   : SQRT[Counts]\n";
  const auto at = text.find(written);
  // Replacing at npos would throw, so the test stops here and prints the text when the legend line
  // is not as expected.
  ASSERT_NE(at, std::string::npos) << text;
  // A legend other than the plot's own shows that the template's text is the one used. It is
  // already wrapped, so wrapping it again would give SQRT[SQRT[Intensity]].
  text.replace(at, written.size(), "# Y LEGEND TEXT   : SQRT[Intensity]\n");
  std::ofstream(tpl) << text;
  {
    kt::Responder responder({{.kind = kt::RespondFile, .paths = {tpl.string()}}});
    lumeo_commands::installed_commands.at(709)();
  }
  lp::current_format = 1;
  EXPECT_TRUE(lp::y_sqrt);
  EXPECT_EQ(lmo_yscale::y_legend, "SQRT[Intensity]");
  // The second point was 16 and is now 4. A scale applied again would make it 2, and one undone
  // would make it 16.
  EXPECT_NEAR(lp::Y(2, 1), 4.0f, 1e-5f) << "the points stay on the square-root scale";
}

}  // namespace

namespace {

namespace lt = lmo_text;
using LumeoPlotFileTexts = lumeo_plot_testing::LumeoPlotTest;

// The labels of a reflections file go round a plot file as a text pattern of their own: read back,
// the plot writes the same labels at the same places, pixel for pixel, and a second round gives
// the same file.
TEST_F(LumeoPlotFileTexts, TheReflectionTextsGoRoundThePlotFile) {
  namespace lp = lumeo_params;
  OpenWindow(600, 400);
  AddCurve({10, 15, 20, 25, 30}, {100, 150, 300, 250, 200}, {255, 0, 0.0f, 1, 1});
  lp::data_file_features(1).file_name = lp::data_file_features(1).short_name = "scan.xy";
  lp::data_file_features(1).format_number = 1;
  lmo_file::nb_files_on_screen = 1, lmo_file::num_file_on_screen = 1;
  // The reflections are put straight into curve 2's place while nb_patterns stays at 1. Just their
  // X is given, since the height of a label comes from the profile.
  lp::X(1, 2) = 12.5f, lp::X(2, 2) = 25.0f, lp::nombre_de_points(2) = 2;
  lp::H_ref(1) = {.label = "(1 0 0)"}, lp::H_ref(2) = {.label = "(2 0 0)"};
  read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = true;
  // The labels are read after a drawing, both here and after the reload, so that the two lists and
  // the two images describe the same state.
  lmo_plot::dessin();
  const std::vector<lt::reflexion_label> before = lt::reflexion_labels();
  ASSERT_EQ(before.size(), 2u);
  const QImage drawn = Grab();
  lmo_pgf::save_as_pgf("last");
  const std::filesystem::path file = suite_testing::scratch_path() / "last.pgf";
  const std::string text = suite_testing::read_file(file);
  // One curve is in the store, yet the file counts two patterns, because the texts are saved as a
  // pattern of their own.
  EXPECT_NE(text.find("# NUMBER OF PATTERNS:            2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n#        FILE_NAME  : scan.xy\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("FORMAT"), std::string::npos) << "a pattern has no format line";
  // The second label at the profile's height there: the highest of the points about 25.
  EXPECT_NE(text.find("#   DATA: X Y TEXT\n     12.5000000    150.0000000     (1 0 0)\n"
                      "     25.0000000    300.0000000     (2 0 0)\n# END OF FILE\n"),
            std::string::npos)
      << text;

  // The labels are wiped as well as the count, so those drawn next must have come from the file.
  lp::nb_patterns = 0, lp::H_ref(1) = lp::H_ref(2) = {};
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_TRUE(read_pcr::hkl_texts_loaded && read_pcr::reflection_texts_pattern);
  EXPECT_FALSE(read_pcr::refl_file_loaded) << "the reflections file went with the patterns replaced";
  EXPECT_EQ(read_pcr::hkl_pattern, 2);
  EXPECT_EQ(lp::H_ref(2).label, "(2 0 0)");
  lmo_plot::dessin();
  const std::vector<lt::reflexion_label> after = lt::reflexion_labels();
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].text, before[k].text);
    EXPECT_FLOAT_EQ(after[k].x, before[k].x);
    EXPECT_FLOAT_EQ(after[k].y, before[k].y);
  }
  const QImage redrawn = Grab();
  // The loops below take their bounds from the first image, so the second must have the same size
  // before its pixels are read.
  ASSERT_EQ(redrawn.size(), drawn.size());
  int differ = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) differ += drawn.pixel(x, y) != redrawn.pixel(x, y);
  EXPECT_EQ(differ, 0) << "the same plot";

  lmo_pgf::save_as_pgf("last");
  const std::string again = suite_testing::read_file(file);
  // Both texts are compared from the first line holding just "#", which leaves out the heading
  // with the date. The save reuses the name "last" and overwrites the first file, so the earlier
  // text must already be in memory.
  EXPECT_EQ(again.substr(again.find("\n#\n")), text.substr(text.find("\n#\n"))) << "the same file but its date";
  read_pcr::hkl_texts_loaded = read_pcr::reflection_texts_pattern = false;
}

// A result file's reflections: their block comments each with its label, phase and propagation
// vector, and the texts shown go after them as a text pattern at the profile's heights, its
// labels followed by the positions asked for.
TEST_F(LumeoPlotFileTexts, AResultFilesReflectionsCarryTheirLabelsPhasesAndVectors) {
  namespace lp = lumeo_params;
  OpenWindow(600, 400);
  for (int k = 1; k <= 4; ++k) AddCurve({20, 21, 22}, {10, 40, 20}, {0, 0, 0.0f, 1, 1});
  // Curve 4 carries the reflections: two of its three points count, at X 20 and 21, matching the
  // two H_ref entries below.
  lp::nombre_de_points(4) = 2;
  lp::H_ref(1) = {.kvec_index = 1, .phase = 1, .label = "(1 1 0)"};
  // No kvec_index is given here, so this reflection's line ends with its phase, while the first
  // goes on to the text stored in vecteur_k.
  lp::H_ref(2) = {.phase = 2, .label = "(2 0 0)"};
  lp::vecteur_k(1, 1) = "k = (0.5 0 0)";
  lp::longueur_d_onde(1) = 1.5406f;
  lp::X_space = 1;
  lmo_file::prf_loaded = true;
  read_pcr::reflection_texts_pattern = read_pcr::reflection_marks_pattern = true;
  // Positions are asked for and d values are not, so a single number, such as 20.0000, follows
  // each shown text.
  lp::display_position.fill(1), lp::display_d.fill(0);
  lmo_pgf::save_as_pgf("last");
  lmo_file::prf_loaded = false;
  read_pcr::reflection_texts_pattern = read_pcr::reflection_marks_pattern = false;
  const std::string text = suite_testing::read_file(suite_testing::scratch_path() / "last.pgf");
  // The four curves and the added text pattern make five.
  EXPECT_NE(text.find("# NUMBER OF PATTERNS:            5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#   DATA: X Y COMMENT\n     20.0000000     10.0000000     (1 1 0)  1    k = (0.5 0 0)\n"
                      "     21.0000000     40.0000000     (2 0 0)  2\n"),
            std::string::npos)
      << text;
  // The same reflection has two heights: at X = 20 the comment block keeps the curve's own Y of
  // 10, while the text pattern takes 40, the higher of the neighbouring profile points at 20 and
  // 21.
  EXPECT_NE(text.find("#   DATA: X Y TEXT\n     20.0000000     40.0000000     (1 1 0)  1    k = (0.5 0 0)"
                      "  20.0000\n     21.0000000     40.0000000     (2 0 0)  2  21.0000\n"),
            std::string::npos)
      << text;
}

// The reader's pattern lines: a comment block loads its labels without showing them, FORMAT gives
// the file's format and FILE NAME names the file in the folder of the plot's files; a text block
// longer than the reflection list is cut to it.
TEST_F(LumeoPlotFileTexts, CommentBlocksFormatsAndFileNamesAreRead) {
  namespace lp = lumeo_params;
  const std::filesystem::path file = suite_testing::scratch_path() / "texts.pgf";
  // The first FILE NAME line stands before any pattern and describes a font, so it must not become
  // a curve's file name. Within pattern 2, a line with the same words does name the file. The
  // second data line of that pattern has no comment at all.
  std::ofstream(file) << "# NUMBER OF PATTERNS: 2\n# FILE NAME:  Arial                   10         F          F"
                         "          F          F\n"
                         "# >>>>>>>> PATTERN #: 1\n#        FILE_NAME  : /data/run/scan.xy\n#  FORMAT : 9\n"
                         "#  NUMBER OF POINTS : 2\n#   DATA: X Y \n 1 2\n 2 3\n"
                         "# >>>>>>>> PATTERN #: 2\n#     FILE NAME : calc.xy extra\n#  NUMBER OF POINTS : 3\n"
                         "#   DATA: X Y COMMENT\n 1.5 2  (1 1 1)  1\n 1.75 2.5\n 1.8 2.6   (3 1 1)\n# END OF FILE\n";
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  EXPECT_EQ(lp::data_file_features(1).file_name, "/data/run/scan.xy");
  EXPECT_EQ(lp::data_file_features(1).format_number, 9);
  // The bare name takes the folder of the file named in pattern 1, and the word after it is
  // dropped: "calc.xy extra" becomes /data/run/calc.xy.
  EXPECT_EQ(lp::data_file_features(2).file_name, "/data/run/calc.xy");
  EXPECT_TRUE(read_pcr::hkl_texts_loaded);
  EXPECT_FALSE(read_pcr::reflection_texts_pattern) << "comments are not shown";
  EXPECT_EQ(read_pcr::hkl_pattern, 2);
  // The blanks before a comment go but those inside it stay, so the phase remains part of the
  // label.
  EXPECT_EQ(lp::H_ref(1).label, "(1 1 1)  1");
  // A point without a comment keeps its place with an empty label; otherwise the third label would
  // slide onto the second point.
  EXPECT_EQ(lp::H_ref(2).label, "");
  EXPECT_EQ(lp::H_ref(3).label, "(3 1 1)");
  EXPECT_FLOAT_EQ(lp::X(3, 2), 1.8f);

  const int room = lp::Max_Refl;
  // With room for two reflections, the block of three still loads: the reader returns true, keeps
  // two points and reports the cut in lp::message. The limit is a global, so its old value is kept
  // in room and put back.
  lp::Max_Refl = 2;
  lp::message.clear();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  lp::Max_Refl = room;
  EXPECT_NE(lp::message.find("Increase MaxRefl and MaxPoints"), std::string::npos) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  read_pcr::hkl_texts_loaded = false;
}

}  // namespace

namespace {

namespace kt = gui::testing;
using LumeoExportNames = lumeo_plot_testing::LumeoPlotTest;

// A name typed without an extension gets the file's own, whatever dots its folders hold.
TEST_F(LumeoExportNames, ANameWithoutExtensionGetsTheFilesOwnInADottedFolder) {
  namespace lp = lumeo_params;
  struct Case {
    const char *name, *named;
  };
  // Just a dot after the last separator starts an extension: "run.1/plot" gets .PGF although its
  // folder has a dot. A backslash counts as a separator too, and an extension already typed stays
  // as it is, lower case included.
  for (const Case& c : {Case{"plot", "plot.PGF"}, Case{"run.1/plot", "run.1/plot.PGF"},
                        Case{"/data/run.1/plot.pgf", "/data/run.1/plot.pgf"}, Case{"c:\\run.1\\plot", "c:\\run.1\\plot.PGF"}})
    EXPECT_EQ(lmo_export_file::with_extension(c.name, ".PGF"), c.named);
  // The folder is made beforehand, so the check at the end depends on the name given to the file
  // and not on whether saving creates folders.
  std::filesystem::create_directories(suite_testing::scratch_path() / "run.1");
  OpenWindow();
  AddCurve({1, 2}, {3, 4}, {255, 0, 0.0f, 1, 1});
  {
    kt::Responder responder({{.kind = kt::RespondFile, .paths = {"run.1/labels"}}});
    // Unlike "last", which the other tests save without any answer queued, "save" takes its name
    // from the file dialog, here a name with no extension in a dotted folder.
    lmo_pgf::save_as_pgf("save");
  }
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_path() / "run.1" / "labels.PGF")) << lp::message;
}

}  // namespace
