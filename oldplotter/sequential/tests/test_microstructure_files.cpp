// The microstructure files: the refinement program's table, the line fit's
// table of intrinsic components and the two-column .WHP and .ASS files, read
// into patterns, turned from one representation into the other and saved.
#include <gtest/gtest.h>

#include "lmo_box_labels.h"
#include "lmo_box_styles.h"
#include "lmo_file.h"
#include "lmo_mic.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;

const fs::path data_dir = SUITE_TEST_DATA;

// The points of the table small.mic: d*, beta* and the indices.
struct table_point {
  float d_star, beta;
  const char* label;
};
// Each beta* is d* + 2.5, a straight Williamson-Hall line of slope 1, and d* is 0.25 sqrt(h2 + k2
// + l2): for 2 1 0, 0.25 x 2.2361 = 0.5590 and beta* = 3.0590. A changed point must also be
// changed in small.mic.
constexpr table_point small_mic[] = {{0.25f, 2.75f, "(  1  0  0)"},
                                     {0.3536f, 2.8536f, "(  1  1  0)"},
                                     {0.4330f, 2.9330f, "(  1  1  1)"},
                                     {0.5f, 3.0f, "(  2  0  0)"},
                                     {0.5590f, 3.0590f, "(  2  1  0)"}};

// The plot flags, legends and patterns are globals shared by all tests, so each test starts from a
// new store with the flags off and then sets the representation it needs before it reads.
class MicrostructureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(true);  // messages recorded in `message`
    lp::message.clear();
    lmo_box::williamson_hall_plot = lmo_box::size_strain_plot = lmo_box::mic_with_hkl = lmo_box::mic_plot = false;
    lmo_file::user_legends = false;
  }
  void TearDown() override {
    lp::command_file_run = false;
    second_kit::testing::Reset();
    unsetenv("LUMEO");
  }
  // The name and the format must be set before the call, as lecture_mic_file takes no arguments;
  // its outcome comes back through lp::ok.
  static bool Read(const fs::path& file, int format) {
    lmo_file::data_file_name = file.string();
    lmo_file::numero_format = format;
    lmo_mic::lecture_mic_file();
    return lp::ok;
  }
  static fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = suite_testing::scratch_path() / name;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a reader opens it.
    std::ofstream(file) << text;
    return file;
  }
};

TEST_F(MicrostructureFiles, TheRefinementTableIsAWilliamsonHallPlotUpToItsBlankLine) {
  lmo_box::williamson_hall_plot = true;
  ASSERT_TRUE(Read(data_dir / "small.mic", 201)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 1);
  ASSERT_EQ(lp::nombre_de_points(1), 5) << "the summary after the blank line is not read";
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(lp::X(i, 1), small_mic[i - 1].d_star, 1e-4f);
    EXPECT_NEAR(lp::Y(i, 1), small_mic[i - 1].beta, 1e-4f);
    // H_ref is indexed by point alone, not by pattern, unlike X and Y.
    EXPECT_EQ(lp::H_ref(i).label, small_mic[i - 1].label);
  }
  EXPECT_TRUE(lmo_box::mic_with_hkl);
  EXPECT_EQ(lp::x_legend_text, "d* (A-1)");
  EXPECT_EQ(lmo_file::y_legend_text, "Beta* x1000 (A-1)");
  EXPECT_EQ(lp::data_file_features(1).short_name, "small.mic");
  EXPECT_EQ(lp::data_file_features(1).format_number, 201);
}

TEST_F(MicrostructureFiles, TheSizeStrainPlotTurnsBackIntoTheWilliamsonHallPlot) {
  lmo_box::size_strain_plot = true;
  ASSERT_TRUE(Read(data_dir / "small.mic", 201)) << lp::message;
  EXPECT_EQ(lp::x_legend_text, "beta* / d*2 (A)");
  for (int i = 1; i <= 5; ++i) {
    const table_point& p = small_mic[i - 1];
    // For the first point X = 2.75 / 0.0625 = 44 and Y = (2.75 / 0.25)^2 = 121. The tolerances are
    // wider than for d* and beta* because the values are that much larger.
    EXPECT_NEAR(lp::X(i, 1), p.beta / (p.d_star * p.d_star), 1e-3f);
    EXPECT_NEAR(lp::Y(i, 1), (p.beta / p.d_star) * (p.beta / p.d_star), 1e-2f);
  }
  // The way back for the first point: sqrt(121) / 44 = 0.25 and 121 / 44 = 2.75.
  lmo_mic::change_from_ass_to_whp();
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(lp::X(i, 1), small_mic[i - 1].d_star, 1e-4f);
    EXPECT_NEAR(lp::Y(i, 1), small_mic[i - 1].beta, 1e-4f);
  }
  EXPECT_EQ(lp::x_legend_text, "d* (A-1)");
  EXPECT_EQ(lmo_file::y_legend_text, "Beta* x1000 (A-1)");
  lmo_mic::change_from_whp_to_ass();
  EXPECT_NEAR(lp::X(1, 1), 2.75f / 0.0625f, 1e-3f);
  EXPECT_EQ(lmo_file::y_legend_text, "(beta* / d*)2 ");
  // A point at the origin has no other representation: it stays as it is.
  float x = 0.0f, y = 1.0f;
  // Both conversions divide by x, so a zero has to be passed over in each direction; otherwise y =
  // 1 would turn infinite.
  lmo_mic::whp_to_ass(x, y);
  lmo_mic::ass_to_whp(x, y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 1.0f);
}

TEST_F(MicrostructureFiles, ASavedFileWithIndicesReadsBackWithTheSameLabels) {
  lmo_box::williamson_hall_plot = true;
  ASSERT_TRUE(Read(data_dir / "small.mic", 201)) << lp::message;
  const fs::path saved = suite_testing::scratch_path() / "saved.WHP";
  ASSERT_TRUE(lmo_mic::write_mic_file(saved.string()));
  const std::string text = suite_testing::read_file(saved);
  // The nested finds give the third line end, so the three comment lines are compared as a whole,
  // with their order and the 64 dashes.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1),
            "! data file: small.mic\n! beta_star (A-1) = f[d_star(A-1)]\n!" + std::string(64, '-') + "\n");
  // The numbers are right-adjusted in 14 columns with five decimals, and the indices follow
  // without parentheses.
  EXPECT_NE(text.find("\n       0.25000       2.75000       1  0  0\n"), std::string::npos) << text;
  ASSERT_TRUE(Read(saved, 202)) << lp::message;
  // A second read adds a pattern beside the first, so the saved points are looked up in pattern 2.
  ASSERT_EQ(lp::nb_patterns, 2);
  ASSERT_EQ(lp::nombre_de_points(2), 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(lp::X(i, 2), small_mic[i - 1].d_star, 1e-4f);
    EXPECT_EQ(lp::H_ref(i).label, small_mic[i - 1].label);
  }
  // Without indices the file holds two columns and reads back as such.
  lmo_box::mic_with_hkl = false;
  // Only the flags are switched, no conversion is called; the checks that follow are on the
  // comment line, the columns and the number of points, not on the values.
  lmo_box::williamson_hall_plot = false, lmo_box::size_strain_plot = true;
  const fs::path two = suite_testing::scratch_path() / "two.ASS";
  ASSERT_TRUE(lmo_mic::write_mic_file(two.string()));
  EXPECT_NE(suite_testing::read_file(two).find("! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]\n"),
            std::string::npos);
  ASSERT_TRUE(Read(two, 203)) << lp::message;
  EXPECT_FALSE(lmo_box::mic_with_hkl);
  EXPECT_EQ(lp::nombre_de_points(3), 5);
}

TEST_F(MicrostructureFiles, TheIpcTableGivesColumnsOneAndFifteen) {
  lmo_box::williamson_hall_plot = true;
  std::string text = "! intrinsic profile components\n";
  for (int r = 1; r <= 3; ++r) {
    // Every column but 1 and 15 holds 9.0, so a reader that takes a neighbouring column gives a
    // wrong value. Row 3 has 0.3 in column 1, 5.0 in column 15 and the indices 3 0 2.
    for (int c = 1; c <= 19; ++c) text += " " + std::to_string(c == 1 ? 0.1 * r : c == 15 ? 2.0 + r : 9.0);
    text += " " + std::to_string(r) + " 0 " + std::to_string(r - 1) + "\n";
  }
  // A line of numbers after the blank one: read as part of the table, it would change the count of
  // points or fail the read.
  text += "\n 5 5 5\n";
  ASSERT_TRUE(Read(Write("lines.ipc", text), 204)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 3) << "the table ends at its blank line";
  EXPECT_NEAR(lp::X(3, 1), 0.3f, 1e-6f);
  EXPECT_NEAR(lp::Y(3, 1), 5.0f, 1e-6f);
  EXPECT_EQ(lp::H_ref(3).label, "(  3  0  2)");
}

TEST_F(MicrostructureFiles, BadFilesAreRefusedAndLeaveNoPattern) {
  lmo_box::williamson_hall_plot = true;
  // The first field fills exactly ten characters, so substr(10) keeps the rest of the record and a
  // new ten-character d* can be put before it without shifting the fixed columns.
  const std::string record =
      "    0.2500    0.1000    0.0800    0.0500    0.0200    1.1000    1.9250    2.7500    3.0250    363.64"
      "    0.0500     1     0     0   22.2062  0.1200  0.4000   1000.00    990.00    2.7500\n";
  const struct {
    const char* name;
    int format;
    std::string text;
    const char* message;
  } cases[] = {
      {"three.WHP", 202, "! head\n1 2 3\n4 5 6\n", "!! Erroneous format !!"},
      {"word.WHP", 202, "1 2\n3 x\n", "!! Erroneous format !! (line 2)"},
      {"bad.mic", 201, "! head\n" + record + "    0.3x00" + record.substr(10), "!! Erroneous QVMIC format !! (line 3)"},
      {"short.ipc", 204, "1 2 3\n", "!! Erroneous IPC format !! (line 1)"},
  };
  // All cases run in one store, so the count of 0 after each shows that a failed read has taken
  // its pattern back, even when a good record came before the bad one.
  for (const auto& c : cases) {
    lp::message.clear();
    EXPECT_FALSE(Read(Write(c.name, c.text), c.format)) << c.name;
    EXPECT_EQ(lp::message, c.message) << c.name;
    EXPECT_EQ(lp::nb_patterns, 0) << c.name;
  }
  EXPECT_FALSE(Read(suite_testing::scratch_path() / "none.mic", 201));
  EXPECT_EQ(lp::message, "! ERROR OPENING THE " + (suite_testing::scratch_path() / "none.mic").string() + " FILE !");
  // A record with d* = 0 ends the table: what follows it is not read.
  ASSERT_TRUE(Read(Write("zero.mic", "! head\n" + record + "    0.0000" + record.substr(10) + record), 201));
  EXPECT_EQ(lp::nombre_de_points(1), 1);
}

}  // namespace
