// Atoms whose labels begin alike stay two atoms in Radiog's job: the
// library's CFL reader keeps a label whole (up to the 20 characters of an
// atom's record), and Radiog keeps apart the nine characters of a label that
// its super-cell labels hold and pairs each super-cell atom with the atom it
// was made from, so that O1_LONG and O1_LONX (which the reader once read as
// O1_LO twice), Fe_octahedral_1 and Fe_octahedral_2 (which Radiog cut to
// Fe_octahe alike) and two atoms of one label give the pair kinds of two
// atoms, the distance between them under the kind that joins them; and the
// CFL file the calculator writes of atoms whose labels its six columns would
// cut alike reaches Radiog with each atom apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// The kinds of the pair list, as its head names them ("       1      A-B").
std::vector<std::string> pair_kinds(const std::string& pairs) {
  std::vector<std::string> kinds;
  std::istringstream in(pairs);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# Label", 0) == 0) break;
    std::istringstream words(line);
    std::string count, kind;
    if (line[0] != '#' && (words >> count >> kind)) kinds.push_back(kind);
  }
  return kinds;
}

// The distances of each kind of the pair list, in the order of its kinds.
std::vector<std::vector<double>> kind_distances(const std::string& pairs) {
  std::vector<std::vector<double>> kinds;
  std::istringstream in(pairs);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# Label", 0) == 0) kinds.emplace_back();
    std::istringstream words(line);
    int number = 0;
    double rij = 0.0;
    if (!kinds.empty() && line[0] != '#' && (words >> number >> rij) && number >= 1) kinds.back().push_back(rij);
  }
  return kinds;
}

TEST(RadiogLabels, AtomsWhoseLabelsBeginAlikeArePairedAsTwo) {
  const std::vector<std::string> label_pairs[] = {
      {"O1_LONG", "O1_LONX"}, {"Fe_octahedral_1", "Fe_octahedral_2"}, {"O1", "O1"}};
  for (const auto& labels : label_pairs) {
    SCOPED_TRACE(labels[0] + " " + labels[1]);
    suite_testing::in_scratch_dir here;
    std::ofstream("lab.cfl") << "TITLE labels\nJOBTYPE X\nPDF_RANGE 0.1 0.01 6.0\nCELL 5.0 5.0 5.0 90 90 90\n"
                                "SPGR P 1\nATOM " << labels[0] << " O 0.0 0.0 0.0 0.5 1.0\nATOM " << labels[1]
                             << " O 0.5 0.5 0.5 0.5 1.0\n";
    ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"lab"}, {.output = "console.txt"}), 0)
        << read_file("console.txt");
    const std::string pairs = read_file("lab_pairs.lst");
    EXPECT_EQ(pair_kinds(pairs), (std::vector<std::string>{labels[0] + "-" + labels[0], labels[0] + "-" + labels[1],
                                                           labels[1] + "-" + labels[1]}))
        << pairs;
    // The body diagonal, 5 sqrt(3) / 2, is the distance of the two atoms, listed
    // once, under the kind that joins them; the cell edge is each atom's to its
    // own images.
    const std::string diagonal = "     1    4.330100    0.265010    16";
    ASSERT_NE(pairs.find(diagonal), std::string::npos) << pairs;
    EXPECT_EQ(pairs.find(diagonal), pairs.rfind(diagonal)) << pairs;
    EXPECT_EQ(count_of(pairs, "     1    5.000000    0.265010     6"), 2) << pairs;
    const std::vector<std::vector<double>> kinds = kind_distances(pairs);
    ASSERT_EQ(kinds.size(), 3u) << pairs;
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_FALSE(kinds[k].empty()) << k << "\n" << pairs;
      EXPECT_NEAR(kinds[k].front(), k == 1 ? 4.3301 : 5.0, 1e-4) << k << "\n" << pairs;
    }
  }
}

TEST(RadiogLabels, TheCalculatorsCflFileKeepsTheAtomsApart) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.cfl") << "TITL labels\nCELL 5.0 5.0 5.0 90 90 90\nSPGR P 1\n"
                              "ATOM O1_long O 0.0 0.0 0.0 0.5 1.0\nATOM O1_lonx O 0.5 0.5 0.5 0.5 1.0\nCREATE_CFL\n";
  ASSERT_EQ(suite_testing::run_program(TABULON_PROGRAM, {"job.cfl"}, {.output = "tabulon.txt"}), 0)
      << read_file("tabulon.txt");
  std::ofstream("lab.cfl") << "JOBTYPE X\nPDF_RANGE 0.1 0.01 6.0\n" << read_file("tabulon_.CFL");
  ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"lab"}, {.output = "console.txt"}), 0) << read_file("console.txt");
  EXPECT_EQ(pair_kinds(read_file("lab_pairs.lst")),
            (std::vector<std::string>{"O1_LON-O1_LON", "O1_LON-O1_LO1", "O1_LO1-O1_LO1"}))
      << read_file("lab_pairs.lst");
}

}  // namespace
