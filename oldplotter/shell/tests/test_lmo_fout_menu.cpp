// The writers run from the menu: the X range, header and sigma of an .XY
// file and the grid and layout of an INSTRM=0 file asked in their dialogs,
// the .XY file of one pattern, the multicolumn .XYN and .XYY files of the
// patterns ticked, and the point lists picked on the plot (.BGR, .PIC, .APS)
// with their questions. What they write is read back by the library's pattern
// readers and by the plotter's own.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "gui_testing.h"
#include "latx_diffraction_patterns.h"
#include "lmo_box0.h"
#include "lmo_box_export.h"
#include "lmo_file.h"
#include "lmo_fout.h"
#include "lmo_xyy.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "store_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lo = lmo_fout;
namespace dp = latx_diffraction_patterns;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

using lumeo_store_testing::lines_of;

// One save-file answer: the path chosen, or a cancel.
gt::Response save_as(const fs::path& path) { return {.kind = gt::RespondFile, .paths = {path.string()}}; }
gt::Response cancel() { return {.kind = gt::RespondFile, .confirm = false}; }
// In the point-list tests button 1 accepts the question, so the file dialog comes next, and button
// 2 declines it.
gt::Response box(int button) { return {.kind = gt::RespondBox, .button = button}; }

// The writers take their patterns, limits and file names from globals in several namespaces, so
// SetUp puts the ones used here back to a known state before each test. pattern() then fills the
// next free slot, and a test answers the dialogs in advance through responder objects that live in
// a small scope around the call.
class LumeoMenuWriters : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    // The .XY, INSTRM=0 and scan files are written under bare names, so they land in the working
    // directory; the tests read those back by bare name and the ones saved through a file dialog
    // by their path under dir_.
    fs::current_path(dir_);
    lp::command_file_run = true;  // messages recorded, questions answered Yes
    lp::nb_patterns = 0, lp::extra_pattern = 0, lp::X_space = 1;
    lp::cw_data = true, lp::tof_data = lp::ed_data = false;
    lf::nb_files_on_screen = 1, lf::num_file_on_screen = 1;
    // Equal limits stand for no frame. The multicolumn test sets 2 and 3 here, and points outside
    // them then come out as missing cells.
    lmo_zoom::plot_x_min = lmo_zoom::plot_x_max = 0.0f;
    lmo_xyy::draw_error_bars = false;
    lf::wavelength = 0.0f, lf::lambda2 = 0.0f, lf::ratio_l2_l1 = 0.5f;
    lo::sup_file_name = lo::xyn_file_name = lo::xyy_file_name = lo::bgr_file_name = lo::pic_file_name = "";
    lo::aps_file_name = lo::prn_file_name = "";
    // The column dialogs keep state from one use to the next. The item clicks in the tests assume
    // clear boxes, so the state is dropped here and again before a test changes its set of
    // columns.
    lmo_box::reset_column_dialogs();
  }
  void TearDown() override {
    // Step out of dir_ before the base class tears down: on Windows a directory cannot be removed
    // while it is a process's working directory.
    fs::current_path(fs::temp_directory_path());
    LumeoDialogTest::TearDown();
  }
  // A pattern of n points from x0 by step with Y = f(x) and sigma sqrt(Y), named name.
  int pattern(const std::string& name, int n, float x0, float step, float (*f)(float), bool sigmas = true) {
    // Slots count from 1 and nb_patterns is the last one in use, so adding a pattern means raising
    // the count first. A test that sets the count to 0 starts again at slot 1.
    const int p = ++lp::nb_patterns;
    for (int i = 1; i <= n; ++i) {
      // X is computed from the index instead of adding step repeatedly, so rounding errors do not
      // build up along the pattern.
      lp::X(i, p) = x0 + step * static_cast<float>(i - 1);
      lp::Y(i, p) = f(lp::X(i, p));
      // Without sigma_arrays only pattern 1 is given sigmas, so a test may rely on the sigmas of
      // the first pattern alone. f must not be negative, or sqrt gives NaN.
      if (lp::sigma_arrays || p == 1) lp::sigma(i, p) = std::sqrt(lp::Y(i, p));
    }
    lp::nombre_de_points(p) = n;
    lp::sigma_read(p) = sigmas ? 1 : 0;
    lp::trace_pattern(p) = 0;  // the column dialogs then start with every box clear
    // Both names matter to the expected texts: the .XYN and .BGR headers print the full path, the
    // column titles and the .aps header the short name.
    lp::data_file_features(p) = {.format_number = 1, .file_name = (dir_ / name).string(), .short_name = name};
    // The data limits and the current pattern are those of pattern 1, even when a later one is
    // added, so the main pattern of a test has to be made first.
    lmo_zoom::data_x_min = lp::X(1, 1), lmo_zoom::data_x_max = lp::X(lp::nombre_de_points(1), 1);
    lmo_box0::current_pattern = 1;
    return p;
  }
  // A peak of 1000 at x = 20 on a background of 100. Ten units away the exponential is below
  // 1e-40, so Y(10) prints as exactly 100.00000.
  static float peak(float x) { return 100.0f + 900.0f * std::exp(-(x - 20.0f) * (x - 20.0f)); }
  // A straight line makes the expected values readable, 50 at x = 5, and linear interpolation
  // between its points gives the line itself.
  static float slope(float x) { return 10.0f * x; }
};

TEST_F(LumeoMenuWriters, XYFileInTheRangeAskedWithOrWithoutHeaderAndSigmas) {
  pattern("scan.dat", 201, 10.0f, 0.1f, peak);
  {
    // Range 15 .. 25, header kept, sigmas ticked.
    skt::ItemResponder dialog({{.texts = {{2, "15"}, {4, "25"}}, .clicks = {6, 7}}});
    // In this dialog items 2 and 4 take the X limits, 5 switches the header, 6 the sigmas, and 7
    // accepts.
    EXPECT_EQ(lumeo_commands::rw_control(121, menu_module::main_window, 0, 0), 1);
  }
  ASSERT_TRUE(lp::ok) << lp::message;
  // 15 to 25 by 0.1 with both ends included gives 101 points. X = 15 is point 51 of the pattern,
  // hence the offset of 50 in the comparison below.
  EXPECT_EQ(lo::NPTS, 101);
  dp::Diffraction_Pattern read;
  const bool want_std_dev = true;
  dp::Read_Pattern_File("scan_dat.XY", read, "XYSIGMA", nullptr, &want_std_dev);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(read.npts, 101);
  for (int i = 1; i <= 101; ++i) {
    ASSERT_NEAR(read.x(i), lp::X(i + 50, 1), 1.0e-4f) << i;
    ASSERT_NEAR(read.y(i), lp::Y(i + 50, 1), 1.0e-4f) << i;
    ASSERT_NEAR(read.sigma(i), lp::sigma(i + 50, 1), 1.0e-4f) << i;
  }
  {
    // No header, no sigmas: only the data lines, a blank, X in 10 columns, Y in 15.
    skt::ItemResponder dialog({{.texts = {{2, "10"}, {4, "10.25"}}, .clicks = {5, 7}}});
    // The blank first argument brings up the dialog. Only the header box is clicked this time and
    // no sigmas come out, so the sigma tick of the previous dialog was not carried over.
    lo::save_as_xy_file(" ", " ", 1.0f);
  }
  const auto lines = lines_of("scan_dat.XY");
  // The points at 10.0, 10.1 and 10.2 lie in the range; 10.3 is past 10.25.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "    10.0000      100.00000");
  // A cancelled dialog writes nothing.
  fs::remove("scan_dat.XY");
  {
    skt::ItemResponder dialog(std::vector<skt::ItemAnswer>{{.escape = true}});
    lo::save_as_xy_file(" ", " ", 1.0f);
  }
  // A cancelled dialog leaves ok false, just as a failed write does.
  EXPECT_FALSE(lp::ok);
  EXPECT_FALSE(fs::exists("scan_dat.XY"));
}

TEST_F(LumeoMenuWriters, InstrmZeroOnTheGridAskedInEitherLayout) {
  pattern("grid.dat", 101, 10.0f, 0.2f, slope);
  {
    skt::ItemResponder dialog({{.texts = {{2, "12"}, {4, "20"}, {6, "0.5"}}, .clicks = {9}}});
    EXPECT_EQ(lumeo_commands::rw_control(122, menu_module::main_window, 0, 0), 1);
  }
  ASSERT_TRUE(lp::ok) << lp::message;
  // (20 - 12) / 0.5 + 1 = 17 grid points. The pattern's own step is 0.2, so a grid point such as
  // 12.5 falls between 12.4 and 12.6 and its count has to be interpolated.
  EXPECT_EQ(lo::NPTS, 17);
  dp::Diffraction_Pattern read;
  dp::Read_Pattern_File("grid_INSTRM0.dat", read, "FreeFormat");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(read.npts, 17);
  for (int i = 1; i <= 17; ++i) {
    ASSERT_NEAR(read.x(i), 12.0 + 0.5 * (i - 1), 1.0e-4) << i;
    // Counts are written as integers, with halves rounded up. The exact values here are already
    // whole (120, 125, ... 200), and the tolerance of one count covers float rounding in the
    // interpolation.
    ASSERT_NEAR(read.y(i), std::floor(10.0 * (12.0 + 0.5 * (i - 1)) + 0.5), 1.0) << i;
  }
  EXPECT_EQ(lines_of("grid_INSTRM0.dat")[0], "! INSTRM_0 file created by Lumeo:");
  // The other layout: four empty lines before the grid line.
  {
    skt::ItemResponder dialog({{.texts = {{2, "12"}, {4, "20"}, {6, "0.5"}}, .clicks = {8, 9}}});
    lo::save_as_instrm_0_file(" ");
  }
  const auto lines = lines_of("grid_INSTRM0.dat");
  // Four empty lines, the grid line, then 17 values at ten to a line, which take two lines.
  ASSERT_EQ(lines.size(), 7u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[k], "") << k;
  // Three fields of 15 columns in the order start, step, end. Whatever follows them on the line is
  // not compared.
  EXPECT_EQ(lines[4].substr(0, 45), "      12.000000       0.500000      20.000000");
}

TEST_F(LumeoMenuWriters, SupFileOfOnePatternWithItsHeader) {
  pattern("calc.dat", 5, 1.0f, 1.0f, slope, false);
  lo::calculated_curve_text = "calc.dat * 2";
  {
    gt::Responder files({save_as(dir_ / "sum")});
    EXPECT_EQ(lumeo_commands::rw_control(117, menu_module::main_window, 0, 0), 1);
    ASSERT_FALSE(files.seen().empty());
    EXPECT_TRUE(files.seen()[0].save);
  }
  ASSERT_TRUE(lp::ok) << lp::message;
  const auto lines = lines_of(dir_ / "sum.XY");
  // Six header lines and five points. The name given had no extension, so the writer added .XY.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "! calc.dat * 2");
  EXPECT_EQ(lines[2], "! Saved as Sup. File in Lumeo");
  EXPECT_EQ(lines[4], "! File: sum.XY");
  EXPECT_EQ(lines[5], "!" + std::string(80, '-'));
  EXPECT_EQ(lines[6], std::string(10, ' ') + "          1.00000         10.00000");
  dp::Diffraction_Pattern read;
  dp::Read_Pattern_File((dir_ / "sum.XY").string(), read, "XYSIGMA");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(read.npts, 5);
  EXPECT_FLOAT_EQ(read.y(5), 50.0f);
}

TEST_F(LumeoMenuWriters, MulticolumnFileOfTheTickedColumns) {
  pattern("a.dat", 4, 1.0f, 1.0f, slope);
  pattern("b.dat", 2, 1.5f, 1.0f, slope);
  {
    // X and Y of a, Y of b.
    skt::ItemResponder dialog({{.clicks = {3, 4, 7, 8}}});
    gt::Responder files({save_as(dir_ / "both")});
    EXPECT_EQ(lumeo_commands::rw_control(119, menu_module::main_window, 0, 0), 1);
    ASSERT_FALSE(files.seen().empty());
    // The proposed name comes from the first pattern. The subtraction needs a name of at least
    // five characters; a shorter one would wrap around and make substr throw.
    EXPECT_EQ(files.seen()[0].proposed.substr(files.seen()[0].proposed.size() - 5), "a.xyn");
  }
  ASSERT_TRUE(lp::ok) << lp::message;
  const auto lines = lines_of(dir_ / "both.XYN");
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "! XYN file created by Lumeo");
  EXPECT_EQ(lines[1], "! Initial file:   " + (dir_ / "a.dat").string());
  EXPECT_EQ(lines[6], "!" + std::string(80, '-'));
  EXPECT_EQ(lines[7], "!" + std::string(10, ' ') + "  X_1" + std::string(11, ' ') + "a.dat" + std::string(11, ' ') +
                          "b.dat");
  // Rows while pattern a has points; b's missing values as a cell of zeros.
  ASSERT_EQ(lines.size(), 12u);
  // Rows go by point number, not by X: the 15.00000 of b belongs to its first point at x = 1.5,
  // yet stands in the row of a's x = 1.
  EXPECT_EQ(lines[8], "         1.00000        10.00000        15.00000");
  // b has two points, so rows 3 and 4 have nothing for it. The cell of zeros keeps the columns in
  // place, but a numeric reader takes it as the value 0.
  EXPECT_EQ(lines[11], "         4.00000        40.00000 000000000000000");
  // One pattern's X and Y read back by the library's XY reader.
  lp::nb_patterns = 1;
  // Lowering the count hides b without erasing its slot, so setting it back to 2 further down
  // brings b back with its data.
  lmo_box::reset_column_dialogs();
  {
    // The accepting button comes after the pattern boxes, so its number depends on the number of
    // patterns: item 5 with one, item 8 with two.
    skt::ItemResponder dialog({{.clicks = {3, 4, 5}}});
    gt::Responder files({save_as(dir_ / "one.xyn")});
    lo::save_as_multi_file();
  }
  dp::Diffraction_Pattern read;
  dp::Read_Pattern_File((dir_ / "one.xyn").string(), read, "XYSIGMA");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(read.npts, 4);
  EXPECT_FLOAT_EQ(read.x(3), 3.0f);
  EXPECT_FLOAT_EQ(read.y(3), 30.0f);
  // Cancelled column dialog: nothing asked, nothing written.
  {
    skt::ItemResponder dialog(std::vector<skt::ItemAnswer>{{.escape = true}});
    gt::Responder files({});
    lo::save_as_multi_file();
    EXPECT_TRUE(files.seen().empty());
  }
  // A frame from 2 to 3: the points at its ends are in it, those outside take the missing cell,
  // and every row keeps its columns.
  lp::nb_patterns = 2;
  lmo_box::reset_column_dialogs();
  lmo_zoom::plot_x_min = 2.0f, lmo_zoom::plot_x_max = 3.0f;
  lp::frame_limits[0] = 2.0f, lp::frame_limits[1] = 3.0f;
  {
    skt::ItemResponder dialog({{.clicks = {3, 4, 7, 8}}});
    gt::Responder files({save_as(dir_ / "framed.xyn")});
    lo::save_as_multi_file();
  }
  const auto framed = lines_of(dir_ / "framed.xyn");
  ASSERT_EQ(framed.size(), 12u);
  // Each value is tested against the frame by its own X: a's point at 1 and b's at 1.5 are both
  // outside. The X cell is still written, so the row is not lost.
  EXPECT_EQ(framed[8], "         1.00000 000000000000000 000000000000000");
  EXPECT_EQ(framed[9], "         2.00000        20.00000        25.00000");
  // a's point at 3 is on the upper end and is kept. b's cell is missing for another reason: it has
  // no third point.
  EXPECT_EQ(framed[10], "         3.00000        30.00000 000000000000000");
  lmo_zoom::plot_x_min = lmo_zoom::plot_x_max = 0.0f;
  // SetUp clears plot_x_min and plot_x_max but does not touch frame_limits, so the test has to put
  // these back itself.
  lp::frame_limits[0] = lp::frame_limits[1] = -1.0f;
}

TEST_F(LumeoMenuWriters, XyyFileReadsBackAsTheSamePatterns) {
  lmo_xyy::draw_error_bars = true;
  lp::x_legend_text = "2Theta";
  pattern("PAT", 3, 1.0f, 1.0f, slope);
  pattern("LONGER_THAN_TEN", 2, 4.0f, 1.0f, slope);
  lf::nb_files_on_screen = 2;
  {
    skt::ItemResponder dialog({{.clicks = {3, 5, 6}}});
    gt::Responder files({save_as(dir_ / "two")});
    EXPECT_EQ(lumeo_commands::rw_control(120, menu_module::main_window, 0, 0), 1);
  }
  ASSERT_TRUE(lp::ok) << lp::message;
  const auto lines = lines_of(dir_ / "two.XYY");
  // Two header lines, then one row per point of each pattern in turn, 3 + 2, all sharing the X
  // column.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "! XYY file created by Lumeo");
  // Title cells are 15 wide with a leading blank, so a long name is cut to 14 characters, and to 9
  // inside sig( ) to leave room for the five characters around it.
  EXPECT_EQ(lines[1], "!         2Theta\t" + std::string(12, ' ') + "PAT\t" + std::string(7, ' ') + "sig(PAT)\t" +
                          " LONGER_THAN_TE\t sig(LONGER_TH)");
  // A missing value is a blank cell here, not the zeros of an .XYN file, so the reader can tell it
  // from a zero count and gives back 3 and 2 points instead of 5 each.
  const std::string empty = "\t" + std::string(15, ' ');
  EXPECT_EQ(lines[2], "         1.00000\t       10.00000\t        3.16228" + empty + empty);
  // 64 characters cover X, the two blank cells of the first pattern and Y of the second. Its sigma
  // is left out, since pattern() fills that only when sigma_arrays is set.
  EXPECT_EQ(lines[6].substr(0, 64), "         5.00000" + empty + empty + "\t       50.00000");

  // The multicolumn reader gives back both patterns with their sigmas.
  lp::nb_patterns = 0;
  lf::data_file_name = (dir_ / "two.XYY").string();
  lmo_xyy::lecture_fichier_xyy();
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  ASSERT_EQ(lp::nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(lp::Y(3, 1), 30.0f);
  EXPECT_FLOAT_EQ(lp::X(2, 2), 5.0f);
  EXPECT_FLOAT_EQ(lp::Y(2, 2), 50.0f);
}

// A time-of-flight pattern up to a million microseconds with up to a thousand million counts:
// every writer puts each value whole (a field too narrow once wrote asterisks, or ran a value into
// the one before it), so that the numbers of each data line, read back, are the pattern's.
TEST_F(LumeoMenuWriters, EveryWriterWritesLargeValuesWhole) {
  lp::cw_data = false, lp::tof_data = true;
  lmo_xyy::draw_error_bars = true;
  const auto counts = [](float x) { return 1.0e3f * x; };  // 1.5e8 .. 1e9
  pattern("tof.dat", 86, 150000.0f, 10000.0f, counts);
  pattern("tof2.dat", 86, 150000.0f, 10000.0f, counts);
  // tof2.dat stays in slot 2 but out of the count, so the single-pattern writers below see one
  // pattern until the count goes back to 2.
  lp::nb_patterns = 1;
  // The numbers of the lines that are not "!" header lines.
  const auto data_lines = [](const fs::path& file) {
    std::vector<std::vector<double>> rows;
    const auto lines = lines_of(file);
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].empty() || lines[l][0] == '!') continue;
      EXPECT_EQ(lines[l].find('*'), std::string::npos) << file << ": " << lines[l];
      std::istringstream words(lines[l]);
      std::vector<double> row;
      // Extraction stops at the first word that is not a number and skips blanks. Two values run
      // together therefore give a shorter row, which the size checks catch, and the blank cells of
      // an .XYY file leave no gap.
      for (double v = 0; words >> v;) row.push_back(v);
      rows.push_back(row);
    }
    return rows;
  };
  // The relative part suits float data, which holds about seven digits: at 1e9 it allows 1000. The
  // fixed 1e-3 keeps the test usable for small values.
  const auto same = [](double written, double held) { EXPECT_NEAR(written, held, 1e-6 * std::fabs(held) + 1e-3); };
  {
    skt::ItemResponder dialog({{.texts = {{2, "150000"}, {4, "2000000"}}, .clicks = {6, 7}}});
    lo::save_as_xy_file(" ", " ", 1.0f);
  }
  auto rows = data_lines("tof_dat.XY");
  ASSERT_EQ(rows.size(), 86u);
  for (int i = 1; i <= 86; ++i) {
    ASSERT_EQ(rows[i - 1].size(), 3u) << i;
    same(rows[i - 1][0], lp::X(i, 1)), same(rows[i - 1][1], lp::Y(i, 1)), same(rows[i - 1][2], lp::sigma(i, 1));
  }
  {
    skt::ItemResponder dialog({{.texts = {{2, "150000"}, {4, "1000000"}, {6, "50000"}}, .clicks = {9}}});
    lo::save_as_instrm_0_file(" ");
  }
  dp::Diffraction_Pattern grid;
  dp::Read_Pattern_File("tof_INSTRM0.dat", grid, "FreeFormat");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  // (1000000 - 150000) / 50000 + 1 = 18. The grid step is five times the pattern's, so each grid
  // point falls on a measured one.
  ASSERT_EQ(grid.npts, 18);
  for (int i = 1; i <= 18; ++i) same(grid.y(i), 1.0e3 * (150000.0 + 50000.0 * (i - 1)));
  {
    gt::Responder files({save_as(dir_ / "sup")});
    lo::save_as_sup_file(1);
  }
  rows = data_lines(dir_ / "sup.XY");
  ASSERT_EQ(rows.size(), 86u);
  for (int i = 1; i <= 86; ++i) same(rows[i - 1][0], lp::X(i, 1)), same(rows[i - 1][1], lp::Y(i, 1));
  lp::nb_patterns = 2;
  {
    skt::ItemResponder dialog({{.clicks = {3, 4, 7, 8}}});
    gt::Responder files({save_as(dir_ / "big.xyn")});
    lo::save_as_multi_file();
  }
  rows = data_lines(dir_ / "big.xyn");
  ASSERT_EQ(rows.size(), 86u);
  for (int i = 1; i <= 86; ++i) {
    // With draw_error_bars set, each Y ticked brings its sigma: X, Y and sigma of the first, Y and
    // sigma of the second, which puts the second Y at index 3.
    ASSERT_EQ(rows[i - 1].size(), 5u) << i;
    same(rows[i - 1][0], lp::X(i, 1)), same(rows[i - 1][1], lp::Y(i, 1)), same(rows[i - 1][3], lp::Y(i, 2));
  }
  lmo_box::reset_column_dialogs();
  {
    skt::ItemResponder dialog({{.clicks = {3, 5, 6}}});
    gt::Responder files({save_as(dir_ / "big.xyy")});
    lo::save_as_xyy_file();
  }
  rows = data_lines(dir_ / "big.xyy");
  // 86 rows for each pattern although their X values are the same: rows are not merged, and the
  // first 86 belong to pattern 1.
  ASSERT_EQ(rows.size(), 172u);
  for (int i = 1; i <= 86; ++i) same(rows[i - 1][0], lp::X(i, 1)), same(rows[i - 1][1], lp::Y(i, 1));
  lf::data_file_name = "tof.dat";
  lp::data_file_features(1).file_name = "tof.dat";
  lo::save_as_single_scans();
  // The scan number is the pattern number, so this file is compared with slot 2. It has a single
  // digit because there are fewer than ten patterns.
  rows = data_lines("tof_s2.dat");
  ASSERT_EQ(rows.size(), 86u);
  for (int i = 1; i <= 86; ++i) same(rows[i - 1][0], lp::X(i, 2)), same(rows[i - 1][1], lp::Y(i, 2));
}

// Points picked on the plot: the list is the last pattern counted.
class LumeoPointLists : public LumeoMenuWriters {
 protected:
  // Stores a list as the plot does, in a new slot after the data patterns, so the data must be
  // made first. The writer finds the coordinates through nb_patterns and gets only the count and
  // the picking mode from list().
  void pick(std::vector<std::pair<float, float>> points) {
    const int s = ++lp::nb_patterns;
    for (std::size_t i = 0; i < points.size(); ++i) lp::X(i + 1, s) = points[i].first, lp::Y(i + 1, s) = points[i].second;
    lp::nombre_de_points(s) = static_cast<int>(points.size());
    count = static_cast<int>(points.size());
    mode = true;
  }
  // Refers to the fixture's own count and mode, so the writer can reset them, and the tests see it
  // do so.
  lo::picked_points list() { return {count, mode}; }
  int count = 0;
  bool mode = false;
};

TEST_F(LumeoPointLists, BackgroundPointsAppendedBlockAfterBlock) {
  pattern("scan.dat", 11, 10.0f, 1.0f, slope);
  for (int round = 0; round < 2; ++round) {
    pick({{11.0f, 5.5f}, {12.5f, 6.25f}});
    gt::Responder files({save_as(dir_ / "points")});
    lo::save_background_points(list());
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(mode);
    EXPECT_EQ(lp::nb_patterns, 1) << "the list's slot given back";
  }
  const auto lines = lines_of(dir_ / "points.BGR");
  // Two blocks of five header lines and two points. The second round adds to the file of the
  // first.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "! Data file : " + (dir_ / "scan.dat").string());
  EXPECT_EQ(lines[1], "! Format:       1");
  EXPECT_EQ(lines[2], "! Number of background points:      2");
  EXPECT_EQ(lines[5], "         11.00000          5.50000");
  EXPECT_EQ(lines[5].size(), 34u);
  EXPECT_EQ(lines[7], lines[0]) << "the second block has its own header";
  // The plotter reads a block of a .BGR file back with its generic reader.
  {
    std::ofstream one(dir_ / "one.BGR");
    for (int k = 0; k < 7; ++k) one << lines[k] << "\n";
  }
  lf::numero_format = 1;
  lf::data_file_name = (dir_ / "one.BGR").string();
  lf::lecture_fichier();
  ASSERT_TRUE(lp::ok) << lp::message;
  // The picked list gave its slot back, so the file just read becomes pattern 2.
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(lp::Y(2, 2), 6.25f);
}

// A background point of a thousand million counts at a million microseconds is written whole, in
// a field wider than the others, where it came out as asterisks.
TEST_F(LumeoPointLists, LargeValuesAreWrittenWhole) {
  pattern("tof.dat", 11, 150000.0f, 10000.0f, slope);
  pick({{1.0e6f, 1.5e9f}, {1.1e6f, 5.5f}});
  gt::Responder files({save_as(dir_ / "big")});
  lo::save_background_points(list());
  const auto lines = lines_of(dir_ / "big.BGR");
  ASSERT_EQ(lines.size(), 7u);
  // Both values take 18 columns on this line and 17 on the next, so the width is chosen line by
  // line and widens for X and Y together.
  EXPECT_EQ(lines[5], "     1000000.00000  1500000000.00000");
  EXPECT_EQ(lines[6], "    1100000.00000          5.50000");
}

TEST_F(LumeoPointLists, DecliningDropsTheListCancellingKeepsTheBackground) {
  // SetUp has questions answered Yes without asking. Turning that off makes the writer really ask,
  // so the answers must come from the responder.
  lp::command_file_run = false;
  pattern("scan.dat", 11, 10.0f, 1.0f, slope);
  pick({{11.0f, 5.5f}});
  {
    gt::Responder answers({box(1), cancel()});
    lo::save_background_points(list());
  }
  EXPECT_EQ(count, 1) << "a cancelled file dialog keeps the points";
  EXPECT_EQ(lp::nb_patterns, 2);
  {
    gt::Responder answers({box(2)});
    lo::save_background_points(list());
    // A single question was seen, so declining does not go on to the file dialog.
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Save background points ?");
  }
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lp::nb_patterns, 1);
  // Selected points are dropped when the file dialog is cancelled too; then nothing is asked.
  pick({{11.0f, 5.5f}});
  {
    gt::Responder answers({box(1), cancel()});
    lo::save_selected_points(list());
  }
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lp::nb_patterns, 1);
  {
    gt::Responder answers({});
    lo::save_selected_points(list());
    EXPECT_TRUE(answers.seen().empty());
  }
}

TEST_F(LumeoPointLists, SelectedPointsConvertedToTheOtherVariables) {
  constexpr float pi = std::numbers::pi_v<float>;
  const float lambda = 1.5406f;
  struct Case {
    int plot_type;
    float wavelength;
    float x;
    const char* header;
    std::vector<float> values;  // after the point number
  };
  // Sine of theta for a 2theta of 40 degrees: halving the angle and converting to radians gives 40
  // * pi / 360.
  const float s = std::sin(40.0f * pi / 360.0f);
  // The columns follow d = lambda / (2 sin theta) and Q = 2 pi / d. For Q = 2, d is pi and 2theta
  // is about 28.39. In the last case lambda / (2d) = 1.5406 / 1.4 = 1.10, which has no arcsine, so
  // 180 is expected.
  const Case cases[] = {
      {1, 0.0f, 40.0f, "#     2Theta(deg.)   intensity", {40.0f, 7.0f}},
      {1, lambda, 40.0f, "#     2Theta(deg.)        d(Å)       Q(Å-1)      sinTh/l    intensity",
       {40.0f, lambda / (2 * s), 4 * pi * s / lambda, s / lambda, 7.0f}},
      {2, lambda, 2.0f, "#          Q(Å-1)        d(Å)      sinTh/l 2Theta(deg.) intensity",
       {2.0f, pi, 2.0f / (4 * pi), 2 * std::asin(lambda / (2 * pi)) * 180 / pi, 7.0f}},
      // d shorter than lambda / 2: 2theta 180.
      {3, lambda, 0.7f, "#            d(Å)      Q(Å-1)      sinTh/l 2Theta(deg.) intensity",
       {0.7f, 2 * pi / 0.7f, 0.5f / 0.7f, 180.0f, 7.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    lp::nb_patterns = 0;
    pattern("scan.dat", 11, 10.0f, 1.0f, slope);
    lp::longueur_d_onde(1) = c.wavelength;
    lf::wavelength = c.wavelength;
    lp::X_space = c.plot_type;
    pick({{c.x, 7.0f}});
    // Starting without a file makes the line count and the last line belong to this case alone.
    fs::remove(dir_ / "points.PIC");
    {
      gt::Responder files({save_as(dir_ / "points")});
      lo::save_selected_points(list());
    }
    const auto lines = lines_of(dir_ / "points.PIC");
    ASSERT_FALSE(lines.empty());
    const bool wave = c.plot_type == 1 && c.wavelength > 0.0f;
    // A 2theta list with a known wavelength has three lines more, the wavelengths among them,
    // ahead of the column titles.
    ASSERT_EQ(lines.size(), wave ? 6u : 3u);
    if (wave) {
      EXPECT_EQ(lines[1], "# Wave (A):      1.54060     0.00000     0.50000");
    }
    const std::string& header = lines[wave ? 3 : 0];
    // size() counts bytes, and in UTF-8 the letter Å takes two, so a header with it shows fewer
    // than 128 characters.
    EXPECT_EQ(header.size(), 128u);
    EXPECT_EQ(header.substr(0, header.find_last_not_of(' ') + 1), c.header);
    const std::string& data = lines.back();
    ASSERT_EQ(data.size(), 4 + 16 * c.values.size()) << data;
    EXPECT_EQ(data.substr(0, 4), "   1");
    for (std::size_t k = 0; k < c.values.size(); ++k)
      EXPECT_NEAR(std::stof(data.substr(4 + 16 * k, 16)), c.values[k], 2.0e-5f) << k;
  }
  lf::wavelength = 0.0f;
}

TEST_F(LumeoPointLists, PeakListsAppendedWithOrWithoutHeader) {
  pattern("scan.dat", 11, 10.0f, 1.0f, slope);
  lo::position_pic = {12.0f, 15.5f}, lo::intensite_pic = {100.0f, 250.0f}, lo::background_pic = {10.0f, 11.0f};
  // The command number only selects peak_results_prn here; the writer is called directly. The .aps
  // file has three header lines before the two peaks, the .prn file the two peaks alone.
  for (const int command : {403, 404}) {
    gt::Responder files({save_as(dir_ / "peaks")});
    lo::peak_results_prn = command == 404;
    lo::save_peak_search_results();
  }
  lo::peak_results_prn = false;
  const auto aps = lines_of(dir_ / "peaks.aps");
  ASSERT_EQ(aps.size(), 5u);
  EXPECT_EQ(aps[0], "! data file: scan.dat");
  EXPECT_EQ(aps[2], "!" + std::string(76, '-'));
  EXPECT_EQ(aps[4], std::string(10, ' ') + "         15.50000        250.00000         11.00000");
  EXPECT_EQ(lines_of(dir_ / "peaks.prn").size(), 2u);
  // SetUp does not reset the peak vectors or peak_results_prn, so the test leaves them empty and
  // off for those after it.
  lo::position_pic.clear(), lo::intensite_pic.clear(), lo::background_pic.clear();
}

}  // namespace
