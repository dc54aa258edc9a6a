// Lists of patterns: buffer files that name the data files to load together
// (read back from the single scans the plotter writes), and XYY tables of
// several Y columns on one X column.
#include <gtest/gtest.h>

#include "lmo_file.h"
#include "lmo_fout.h"
#include "lmo_xyy.h"
#include "lumeo_params.h"
#include "store_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lf = lmo_file;

// The two helpers write a file, name it in the shared data_file_name and call the reader, which
// reports through lp::ok. Tests that need a file already on disk set the same variable and call
// the reader themselves.
class LumeoLists : public lumeo_store_testing::LumeoReaderTest {
 protected:
  bool buffer(const std::string& name, const std::string& text) {
    // The stream is a temporary that is destroyed at the end of the statement, so the text is
    // flushed and the file closed before the reader opens it.
    std::ofstream(name) << text;
    lf::data_file_name = name;
    lf::read_buffer_files(0);
    return lp::ok;
  }
  bool xyy(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
    lf::data_file_name = name;
    lmo_xyy::lecture_fichier_xyy();
    return lp::ok;
  }
};

TEST_F(LumeoLists, BufferFileLoadsTheFilesItLists) {
  fs::create_directory("d");
  std::ofstream("d/a.xy") << "1 10\n2 20\n";
  std::ofstream("d/b.xy") << "1 11\n2 21\n3 31\n";
  std::ofstream("d/c.dat") << "5 50\n6 60\n";
  // The list ends at the line of dashes: d.xy does not exist, and the read still succeeds. The
  // number after b.xy is not taken as part of the name, and of the two blanks after TITLE one
  // stays in the title.
  ASSERT_TRUE(buffer("d/list.buf", "! three files\nTITLE  My title\n# more\na.xy\nb.xy 295.0\nc.dat\n----\nd.xy\n"))
      << lp::message;
  EXPECT_EQ(lf::buffer_title, " My title");
  ASSERT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lf::nb_files_on_screen, 3);
  EXPECT_EQ(lp::nombre_de_points(2), 3);
  EXPECT_EQ(lp::Y(3, 2), 31.0f);
  EXPECT_EQ(lp::Y(2, 3), 60.0f);
  EXPECT_EQ(lp::data_file_features(2).file_name, "d/b.xy") << "names relative to the buffer file's folder";
  EXPECT_EQ(lp::data_file_features(3).short_name, "c.dat");
  EXPECT_FALSE(lf::caller_counts);

  // Empty lists succeed with no file.
  for (const char* text : {"", "! header\n\na.xy\n"}) {
    lp::nb_patterns = 0;
    EXPECT_TRUE(buffer("empty.buf", text));
    EXPECT_EQ(lf::nb_files_on_screen, 0);
    EXPECT_EQ(lp::nb_patterns, 0);
  }
  // A file that cannot be read ends the list; the files before it stay.
  std::ofstream("d/bad.xy") << "1 x\n";
  lp::nb_patterns = 0;
  // The unreadable second file makes the whole read report failure, but a.xy stays loaded and
  // counted. b.xy, which is readable, is not reached.
  EXPECT_FALSE(buffer("d/bad.buf", "a.xy\nbad.xy\nb.xy\n"));
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lf::nb_files_on_screen, 1);
  lf::data_file_name = "absent.buf";
  lf::lecture_fichier_tampon();
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, "! ERROR OPENING THE absent.buf FILE !");
}

TEST_F(LumeoLists, SingleScansReadBackThroughTheirBufferFile) {
  for (int k = 1; k <= 3; ++k) {
    // The same file name is rewritten and loaded three times, so the store ends with three
    // patterns whose middle counts are 9, 18 and 27. These differing counts tell the scans apart
    // after they are read back.
    std::ofstream("multi.xy") << "10 " << 100 * k << "\n10.5 " << 9 * k << "\n11 " << k << "\n";
    lf::numero_format = 1, lf::data_file_name = "multi.xy";
    lf::lecture_fichier();
    ASSERT_TRUE(lp::ok);
  }
  lp::Temperature(3) = 10.0f;
  lmo_fout::save_as_single_scans();
  ASSERT_TRUE(lp::ok);
  // The intensities are copied out before the store is reset, because reading the buffer file
  // writes over the same arrays. Scan k, point i lands at index (k - 1) * 3 + i - 1, so scan 2,
  // point 3 is element 5.
  std::vector<float> y;
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) y.push_back(lp::Y(i, k));
  lp::nb_patterns = 0;
  lf::data_file_name = "multi_scans.buf";
  lf::read_buffer_files(0);
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 3);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lp::Y(i, k), y[(k - 1) * 3 + i - 1]) << k << " " << i;
  EXPECT_EQ(lp::data_file_features(3).short_name, "multi_s3.dat");
  // Pattern 1 has a count of 9 at its second point, yet the sigma found is the root of 27, the
  // count of scan 3 at that point.
  EXPECT_NEAR(lp::sigma(2, 1), std::sqrt(27.0f), 1.0e-5f) << "the sigmas of the last scan file";
}

TEST_F(LumeoLists, XyyColumnsAndRuns) {
  // A, its sigmas and B, each line filling one of them.
  ASSERT_TRUE(xyy("a.xyy", "a table\n!2theta\tA\tsig(A)\tB\n10.0\t100\t10\t\n10.0\t\t\t55\n")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::data_file_features(1).short_name, "A");
  EXPECT_EQ(lp::data_file_features(2).short_name, "B");
  EXPECT_EQ(lp::sigma(1, 1), 10.0f);
  EXPECT_EQ(lp::sigma_read(1), 1);
  EXPECT_EQ(lp::sigma_read(2), 0);
  EXPECT_EQ(lp::Y(1, 2), 55.0f);
  EXPECT_TRUE(lmo_xyy::draw_error_bars);
  EXPECT_EQ(lp::x_legend_text, "2theta");
  EXPECT_TRUE(lf::user_legends);

  // Column 2, then 3, then 2 again: three patterns.
  ASSERT_TRUE(xyy("b.xyy", "X\tP\tQ\n1\t5\t\n2\t6\t\n1\t\t7\n1\t8\t\n"));
  ASSERT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::nombre_de_points(1), 2);
  EXPECT_EQ(lp::Y(1, 3), 8.0f);
  EXPECT_EQ(lp::data_file_features(3).short_name, "P");

  // A full table of four columns: three patterns on one X.
  ASSERT_TRUE(xyy("c.xyy", "X\tY1\tY2\tY3\n1\t10\t20\t30\n2\t11\t21\t31\n3\t12\t22\t32\n"));
  ASSERT_EQ(lp::nb_patterns, 3);
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(lp::nombre_de_points(p), 3);
    EXPECT_EQ(lp::X(3, p), 3.0f);
    // Row 2 holds 11, 21 and 31, that is 10p + 1 for pattern p, so a column stored under the wrong
    // pattern would show.
    EXPECT_EQ(lp::Y(2, p), 10.0f * p + 1.0f);
  }
  EXPECT_EQ(lp::data_file_features(3).short_name, "Y3");
}

TEST_F(LumeoLists, XyyFailuresLeaveTheStoreAsItWas) {
  ASSERT_TRUE(xyy("good.xyy", "X\tY\n1\t2\n2\t3\n"));
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"notab.xyy", "X Y\n1 2\n", "No TAB-separated header line of column labels"},
      {"x.xyy", "X\tY\n1\t2\nz\t3\n", "Error reading X (line 3)"},
      {"y.xyy", "X\tY\tZ\n1\t2\t\n2\t\t3q\n", "Error reading column 3 (line 3)"},
      {"none.xyy", "X\tY\n", "none.xyy file contains no data !!"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(xyy(c.name, c.text)) << c.name;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lp::Y(2, 1), 3.0f) << c.name;
  }
}

}  // namespace
