// One interatomic distance along a sequential refinement: the distance list
// gathers the distance file of every data file; the chosen distance is plotted
// along the data files with its standard deviation.
#include <gtest/gtest.h>

#include "lmo_cyc.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace st = second_kit::testing;

const fs::path data_dir = SUITE_TEST_DATA;

class SequentialDistances : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(false);
    second_kit::initialize_realwin();
    lp::command_file_run = true;
    lp::message.clear();
    lmo_cyc::dist_index = 0, lmo_cyc::dis_seq_mode = false, lmo_cyc::seq_x_file_order = 0;
    lmo_cyc::dis_list_file = (data_dir / "pb_1_seq.dis").string();
  }
  void TearDown() override {
    lp::command_file_run = false;
    st::Reset();
    unsetenv("LUMEO");
  }
};

// The Pb - O1 distance of each block from the refined Pb of that block's atom table and the O1 of
// the table's first line (x+1/2, -y+1/2, -z+1/2 of O1, in the same cell), in the orthorhombic cell.
std::vector<double> lead_oxygen_distances() {
  std::ifstream in(data_dir / "pb_1_seq.dis");
  std::vector<double> distances;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("    Pb         Pb ", 0) != 0) continue;
    std::istringstream words(line.substr(18));
    double x = 0, y = 0, z = 0;
    words >> x >> y >> z;
    const double dx = (0.405 - x) * 8.48, dy = (0.25 - y) * 5.398, dz = (-0.1 - z) * 6.958;
    distances.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return distances;
}

TEST_F(SequentialDistances, TheChosenDistanceAlongTheDataFiles) {
  {
    st::ItemResponder answers({st::ItemAnswer{.clicks = {4}}});
    lmo_cyc::lecture_seq_dist("_1.dis");
    ASSERT_TRUE(lp::ok) << lp::message;
    EXPECT_EQ(answers.seen()[0].title, "Select calculated distance to plot for phase #1:");
  }
  // The list is the first block's: Pb's 8 neighbours, S's 4, O1's 8 ...; the translations of the
  // table's last column.
  ASSERT_GE(lmo_cyc::nb_dist_seq, 13);
  EXPECT_EQ(lmo_cyc::dist_list[0], "(Pb   - O1_555)");
  EXPECT_EQ(lmo_cyc::dist_list[2], "(Pb   - O3_554)");
  EXPECT_EQ(lmo_cyc::dist_list[3], "(Pb   - O3_556)");
  EXPECT_EQ(lmo_cyc::dist_list[8], "(S    - O1_555)");
  const std::vector<double> truth = lead_oxygen_distances();
  ASSERT_EQ(truth.size(), 2u);
  ASSERT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i, 1), static_cast<float>(i));
    EXPECT_NEAR(lp::Y(i, 1), truth[i - 1], 6e-4);
    EXPECT_NEAR(lp::sigma(i, 1), 0.008, 1e-6) << "2.60x(8)";
  }
  EXPECT_EQ(lp::sigma_read(1), 1);
  EXPECT_EQ(lmo_file::plot_title, "dist_(Pb   - O1_555)");
  EXPECT_EQ(lmo_file::y_legend_text, "distance (\xc3\x85)");
  EXPECT_TRUE(lmo_cyc::dis_seq_mode);

  // The next distance, then past both ends: the index stays and the pattern is not read again.
  lmo_cyc::plot_next_dist(+1);
  EXPECT_EQ(lmo_cyc::dist_index, 2);
  EXPECT_EQ(lp::data_file_features(1).title, "(Pb   - O2_555)");
  lmo_cyc::dist_index = lmo_cyc::nb_dist_seq;
  lp::Y(1, 1) = -1.0f;
  lmo_cyc::plot_next_dist(+1);
  EXPECT_EQ(lmo_cyc::dist_index, lmo_cyc::nb_dist_seq);
  EXPECT_FLOAT_EQ(lp::Y(1, 1), -1.0f);
  lmo_cyc::dist_index = 1;
  lmo_cyc::plot_next_dist(-1);
  EXPECT_EQ(lmo_cyc::dist_index, 1);
  EXPECT_FLOAT_EQ(lp::Y(1, 1), -1.0f);
}

TEST_F(SequentialDistances, LabelsOfBothTranslationLayouts) {
  // Atoms in columns 17-22 and 26-31; the translation in columns 48-49, 53-54, 58-59 after a "("
  // in column 47, else after the first "(" from column 72 up to its ")".
  const std::string head = "    1   3   2  ( Fe1  )-( O2   ): 2.0123(4)";
  struct row {
    std::string line, label;
  } rows[] = {
      {head + std::string(28, ' ') + "(0,0,1)   x,y,z", "(Fe1  - O2_556)"},
      {head + std::string(28, ' ') + "(-1,0,0)   x,y,z", "(Fe1  - O2_455)"},
      {head + "   ( 0,  -1,   1)", "(Fe1  - O2_546)"},
      {"    1   3   2  (  S   )-( O3   ): 1.469(12)    0.0850  0.0260  0.8060  (0,0,0)      x,y,z",
       "(S    - O3_555)"},
      // a distance wider than its twelve columns moves the translation over
      {"    1   2   1  (  S   )-( O1   ): 1.462053(18) -0.0925  1.2500  0.5956  (0,1,0)     x,y,z",
       "(S    - O1_565)"},
  };
  for (const row& r : rows) {
    std::string label;
    ASSERT_TRUE(lmo_cyc::seq_distance_label(r.line, label)) << r.line;
    EXPECT_EQ(label, r.label) << r.line;
  }
  std::string label;
  EXPECT_FALSE(lmo_cyc::seq_distance_label(head, label)) << "no translation";
}

TEST_F(SequentialDistances, AnEmptySeriesAndACancelledChoice) {
  {
    st::ItemResponder answers({st::ItemAnswer{.escape = true}});
    lmo_cyc::lecture_seq_dist("?");
  }
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::nb_patterns, 0) << "the pattern added for the plot is taken back";
  // A list saying 0 data files.
  const fs::path file = suite_testing::scratch_path() / "empty_seq.dis";
  {
    std::ifstream in(data_dir / "pb_1_seq.dis");
    std::ofstream out(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) out << (++n == 2 ? "# Number of data files:     0" : line) << "\n";
  }
  lmo_cyc::dis_list_file = file.string();
  {
    st::ItemResponder answers({st::ItemAnswer{.clicks = {4}}});
    lmo_cyc::lecture_seq_dist("?");
  }
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, "Number of data files = 0 !");
}

}  // namespace
