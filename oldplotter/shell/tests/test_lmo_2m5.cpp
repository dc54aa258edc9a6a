// The 2M5 scan files: Q scans along the index that moves, normalised to the
// mean monitor, 2theta and omega scans, the store made for a file of several
// scans, the stepping between reflections (patterns or numbered files) and
// the files that cannot be read.
#include <gtest/gtest.h>

#include "lmo_2m5.h"
#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "runtime_format.h"
#include "second_kit_system.h"
#include "second_kit_testing.h"
#include "store_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace l2 = lmo_2m5;
using runtime_format::format_line;

// A scan block: its FILE line, the header of seven lines and its point lines.
std::string block(int type, const char* hkl, const std::vector<std::string>& points, int number = 1) {
  // The reader depends on this layout: the second header line starts with the point count, the
  // fourth has the scan type after a colon, and the seventh has the reflection's indices after
  // four other numbers.
  std::string text = "FILE scan" + std::to_string(number) + "\ncomment\n" + std::to_string(points.size()) +
                     " points\nline 3\nscan type: " + std::to_string(type) + "\nline 5\nline 6\n0 0 0 0 " + hkl + "\n";
  for (const auto& p : points) text += p + "\n";
  return text;
}

std::string q_point(float h, float k, float l, float counts, float monitor) {
  // Fixed columns: three indices of 7 characters, then counts in 6 and monitor in 7.
  return format_line("(3F7.3,F6.0,F7.0)", h, k, l, counts, monitor);
}

class Lumeo2M5 : public lumeo_store_testing::LumeoReaderTest {
 protected:
  void SetUp() override {
    LumeoReaderTest::SetUp();
    lf::scan_2m5_mode = false;
    lf::counts_by_2m5 = false;
  }
  void TearDown() override {
    // Reading a scan changes these globals, for instance plot_type to 7 and cw_data to false for a
    // Q scan, so the defaults are put back for other tests.
    lf::scan_2m5_mode = lf::counts_by_2m5 = lf::user_legends = lf::other_scan_axis = false;
    lf::plot_type = 1;
    lp::cw_data = true;
    LumeoReaderTest::TearDown();
  }
  // Compares with the counts saved by hold(), which must be called first; the store need not be
  // empty.
  void expect_empty_store_kept() {
    EXPECT_EQ(lp::nb_patterns, held_);
    EXPECT_EQ(lp::Max_Patterns, patterns_);
  }
  int held_ = 0, patterns_ = 0;
  void hold() { held_ = lp::nb_patterns, patterns_ = lp::Max_Patterns; }
};

TEST_F(Lumeo2M5, TwoThetaAndQScans) {
  const int patterns = lp::Max_Patterns;
  ASSERT_TRUE(read_as("t.001", block(1, "1 0 2", {"1250 0 0 0 57", "1260 0 0 0 0", "1270 0 0 0 9"}), 57))
      << lp::message;
  EXPECT_EQ(lp::Max_Patterns, patterns) << "one scan keeps the store's limits";
  ASSERT_EQ(lp::nb_patterns, 1);
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  // Angles are in hundredths of a degree: 1250 becomes 12.5.
  EXPECT_FLOAT_EQ(lp::X(1, 1), 12.5f);
  EXPECT_EQ(lp::Y(1, 1), 57.0f);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), std::sqrt(57.0f));
  // A point with no counts gets a sigma of 1 instead of the square root 0.
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 1.0f);
  EXPECT_EQ(lp::data_file_features(1).short_name, "#1 (   1   0   2)");
  EXPECT_EQ(lp::data_file_features(1).title, "FILE scan1");
  EXPECT_EQ(lf::plot_title, "FILE scan1");
  EXPECT_EQ(lf::plot_type, 1);

  // A Q scan along Qh, its counts brought to the mean monitor 1333.3.
  ASSERT_TRUE(read_as("q.001",
                      block(0, "1 0 2",
                            {q_point(1.02f, 0.0f, 2.0f, 10, 1000), q_point(1.03f, 0.0f, 2.0f, 40, 2000),
                             q_point(1.04f, 0.0f, 2.0f, 10, 1000)}),
                      57))
      << lp::message;
  // A further read adds a pattern beside the first one, so the Q scan is pattern 2 and the omega
  // scan below pattern 3.
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::x_legend_text, " Qh (r.l.u.)");
  EXPECT_EQ(lf::plot_type, 7);
  EXPECT_FALSE(lp::cw_data);
  EXPECT_FLOAT_EQ(lp::X(2, 2), 1.03f);
  // The mean monitor is (1000 + 2000 + 1000) / 3 = 1333.3, so 10 counts at 1000 become 13.333 and
  // 40 counts at 2000 become 26.667.
  EXPECT_NEAR(lp::Y(1, 2), 13.333f, 1.0e-3f);
  EXPECT_NEAR(lp::Y(2, 2), 26.667f, 1.0e-3f);
  EXPECT_NEAR(lp::Y(3, 2), 13.333f, 1.0e-3f);
  // Sigma comes from the raw counts and is then scaled like them: sqrt(40) * 0.6667, about 4.22.
  EXPECT_NEAR(lp::sigma(2, 2), std::sqrt(40.0f) * 1333.333f / 2000.0f, 1.0e-3f);
  // The offset from the reflection, 1.02 - 1 = 0.02. The scans list counts from 0, so entry 1
  // belongs to pattern 2.
  EXPECT_NEAR(l2::scans[1].dq[0], 0.02f, 1.0e-5f);

  // An omega scan: X from the second integer.
  ASSERT_TRUE(read_as("w.001", block(2, "0 0 4", {"0 1500 0 0 7", "0 1510 0 0 8"}), 57)) << lp::message;
  EXPECT_FLOAT_EQ(lp::X(1, 3), 15.0f);
  EXPECT_EQ(lp::x_legend_text, " Omega (deg.)");
  EXPECT_EQ(lf::plot_type, 6);
}

TEST_F(Lumeo2M5, SeveralScansMakeTheirStoreAndStepBetweenThem) {
  std::string file = "a comment line\n";
  for (int s = 1; s <= 5; ++s) {
    std::vector<std::string> points;
    // Scan 3 gets 41 points and the others 10, so the store has to be sized by the longest scan
    // and not by the first.
    for (int i = 0; i < (s == 3 ? 41 : 10); ++i) points.push_back(std::to_string(1000 + 10 * i) + " 0 0 0 " + std::to_string(s));
    file += block(1, (std::to_string(s) + " 0 0").c_str(), points, s) + "between scans\n";
  }
  ASSERT_TRUE(read_as("many.2m5", file, 57)) << lp::message;
  // The new limits are twice what the file holds: 2 * 5 scans and 2 * 41 points.
  EXPECT_EQ(lp::Max_Patterns, 10);
  EXPECT_EQ(lp::Max_Points, 82);
  ASSERT_EQ(lp::nb_patterns, 5);
  EXPECT_EQ(lp::nombre_de_points(3), 41);
  EXPECT_EQ(lp::data_file_features(5).short_name, "#5 (   5   0   0)");
  EXPECT_EQ(lf::num_file_on_screen, 1);
  // All five scans are loaded, but only the one on screen is traced; stepping moves this mark.
  EXPECT_EQ(lp::trace_pattern(1), 1);
  EXPECT_EQ(lp::trace_pattern(2), 0);
  int not_found = -1;
  l2::plot_another_hkl(-1, not_found);
  EXPECT_EQ(lf::num_file_on_screen, 1) << "stepping back from scan 1 stays";
  // The toolbar's next-reflection button, then the stepping itself.
  EXPECT_EQ(lumeo_commands::rw_control(2014, 0, 0, 0), 1);
  EXPECT_EQ(lf::num_file_on_screen, 2);
  // From scan 2, three steps reach scan 5 and the other three must change nothing.
  for (int k = 0; k < 6; ++k) l2::plot_another_hkl(1, not_found);
  EXPECT_EQ(lf::num_file_on_screen, 5) << "stepping forward from the last scan stays";
  EXPECT_EQ(lp::trace_pattern(5), 1);
  EXPECT_EQ(lp::trace_pattern(4), 0);
  EXPECT_EQ(lf::saved_nb_points, 10);
  EXPECT_EQ(lf::plot_title, "FILE scan5");

  // The reflection chosen in the list: scan 4 while scan 2 is shown.
  second_kit::initialize_realwin();
  // The current scan is set directly, without stepping, so the choice of row 4 in the list has to
  // update number and title by itself.
  lf::num_file_on_screen = 2;
  {
    second_kit::testing::ItemResponder list({{.positions = {{1, 4}}, .clicks = {2}}});
    l2::select_hkl_reflexion();
  }
  EXPECT_EQ(lf::num_file_on_screen, 4);
  EXPECT_EQ(lf::plot_title, "FILE scan4");
}

TEST_F(Lumeo2M5, NumberedFilesOfSingleScans) {
  // With one scan per file there is no other pattern to step to, so stepping goes to the
  // neighbouring file number instead, from s.009 to s.010.
  for (const char* name : {"s.009", "s.010", "s.001"})
    std::ofstream(name) << block(1, "1 1 1", {"1000 0 0 0 1", "1010 0 0 0 2"});
  // It has a FILE line but no header, so the file exists and still cannot be read.
  std::ofstream("s.011") << "FILE broken\n";
  ASSERT_TRUE(read_as("s.009", 57)) << lp::message;
  int not_found = -1;
  l2::plot_another_hkl(1, not_found);
  EXPECT_EQ(not_found, 0);
  EXPECT_EQ(lf::data_file_name, "s.010");
  // The file stepped to replaces the pattern shown; it is not added as a second one.
  EXPECT_EQ(lp::nb_patterns, 1);
  // The next file cannot be read: the one shown is read again.
  l2::plot_another_hkl(1, not_found);
  EXPECT_EQ(not_found, 1);
  EXPECT_EQ(lf::data_file_name, "s.010");
  EXPECT_EQ(lp::nb_patterns, 1);
  ASSERT_TRUE(read_as("s.001", 57));
  // Set by hand so that the step starts from a single held pattern, whatever the read before it
  // left.
  lp::nb_patterns = 1;
  l2::plot_another_hkl(-1, not_found);
  EXPECT_EQ(not_found, 1) << "s.000 does not exist";
  EXPECT_EQ(lf::data_file_name, "s.001");
}

TEST_F(Lumeo2M5, FilesThatCannotBeReadLeaveTheStore) {
  // A readable file fills the store first; its second Y value, 3, is the witness that failed reads
  // do not touch the data.
  ASSERT_TRUE(read_as("held.xy", "1 2\n2 3\n", 1));
  hold();
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"no scan here\n", "=> Erroneous format !"},
      {"FILE a\n1\nnone\n", "=> Erroneous format !"},
      {"FILE a\n1\n2\n3\nno colon\n5\n6\n0 0 0 0 1 0 0\n1000 0 0 0 1\n", "=> Erroneous format !"},
      {block(0, "1 0 2", {q_point(1.02f, 0, 2, 10, 0.0f)}), "! Problem with monitor value !"},
      {block(0, "1 0 2", {q_point(1.0f, 0, 2.005f, 10, 100)}), "! Problem with Q scan"},
      {block(1, "1 0 2", {"1000 0 x 0 1"}), "! Problem !"},
      // Several scans, the second unreadable: the store is not replaced.
      {block(1, "1 0 0", {"1000 0 0 0 1"}) + block(0, "1 0 2", {q_point(1.02f, 0, 2, 1, 0)}),
       "! Problem with monitor value !"},
  };
  for (const auto& c : cases) {
    // Each row expects its exact message, so the one from the row before must be gone.
    lp::message.clear();
    EXPECT_FALSE(read_as("bad.2m5", c.text, 57)) << c.text;
    EXPECT_EQ(lp::message, c.message) << c.text;
    expect_empty_store_kept();
    EXPECT_EQ(lp::Y(2, 1), 3.0f);
  }
}

}  // namespace
