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
// Nor do labels that differ only after their ninth character change a pair
// kind or G(r).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

// The head of the pair list: the number of distances and the name of each
// kind ("       1      A-B").
std::vector<std::pair<int, std::string>> pair_head(const std::string& pairs) {
  std::vector<std::pair<int, std::string>> head;
  std::istringstream in(pairs);
  for (std::string line; std::getline(in, line) && line.rfind("# Label", 0) != 0;) {
    std::istringstream words(line);
    int count = 0;
    std::string kind;
    if (line[0] != '#' && (words >> count >> kind)) head.emplace_back(count, kind);
  }
  return head;
}

std::vector<std::string> pair_kinds(const std::string& pairs) {
  std::vector<std::string> kinds;
  for (const auto& kind : pair_head(pairs)) kinds.push_back(kind.second);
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

// Lead sulphate (the PDF example) with its lead and sulphur labelled as given.
std::string pbso4_job(const std::string& lead, const std::string& sulphur) {
  return "TITLE PbSO4\nJOBTYPE N\nPDF_RANGE 0.5 0.01 10.0\nCELL 8.46685 5.38953 6.94872 90.0 90.0 90.0\n"
         "SPGR P n m a\nATOM " + lead + " Pb 0.18738 0.25000 0.16728 1.510 0.5\nATOM " + sulphur +
         " S 0.06480 0.25000 0.68241 0.459 0.5\nATOM O1 O -0.09249 0.25000 0.59558 2.116 0.5\n"
         "ATOM O2 O 0.19404 0.25000 0.54368 1.617 0.5\nATOM O3 O 0.08081 0.02706 0.80929 1.432 1.0\n";
}

TEST(RadiogLabels, LabelsThatDifferOnlyAtTheirEndGiveTheSameKindsAndCurve) {
  suite_testing::in_scratch_dir here;
  std::string reference_curve;
  for (const auto& [lead, sulphur] : {std::pair<std::string, std::string>{"Pb", "S"}, {"Atom_numb1", "Atom_numb2"},
                                      {"Lead_sulphate_atom_1", "Lead_sulphate_atom_2"}}) {
    SCOPED_TRACE(lead + " " + sulphur);
    std::ofstream("pbso4.cfl") << pbso4_job(lead, sulphur);
    ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"pbso4"}, {.output = "console.txt"}), 0)
        << read_file("console.txt");
    const std::vector<std::pair<int, std::string>> head = pair_head(read_file("pbso4_pairs.lst"));
    ASSERT_EQ(head.size(), 15u);
    // The distances of each kind as the short labels have them: the lead
    // pairs, lead and sulphur, the sulphur pairs, sulphur and O1.
    using kind = std::pair<int, std::string>;
    EXPECT_EQ(head[0], kind(21, lead + "-" + lead));
    EXPECT_EQ(head[1], kind(36, lead + "-" + sulphur));
    EXPECT_EQ(head[5], kind(23, sulphur + "-" + sulphur));
    EXPECT_EQ(head[6], kind(38, sulphur + "-O1"));
    const std::string xys = read_file("pbso4.xys");
    const std::string curve = xys.substr(xys.find("\n       0.500"));
    if (reference_curve.empty()) reference_curve = curve;
    EXPECT_EQ(curve, reference_curve);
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
