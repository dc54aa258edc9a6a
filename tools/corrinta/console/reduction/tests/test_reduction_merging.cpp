// The merge of equivalent reflections against cctbx: a PbSO4 data set with
// every equivalent, Friedel mate and absence, in two layouts, merged with
// the propagation-error sigma, gives cctbx's merged intensities, sigmas and
// R-internal; and the rules of the averaging on small tables worked by hand.
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "reduction_test_support.h"

namespace {

using namespace reduction_test;
using Key = std::tuple<int, int, int>;

struct Merged {
  double intensity, sigma;
  int members;
};

TEST(ReductionMerging, EqualsTheMergeOfCctbxInTwoLayouts) {
  std::map<Key, Merged> oracle;
  double rint = 0.0;
  int absences = 0;
  for (const std::string& line : lines_of(suite_testing::read_file(std::string(CORRINTA_TEST_DATA) +
                                                                   "/pbso4_merged.txt"))) {
    std::istringstream in(line);
    std::string first;
    in >> first;
    if (first == "rint") {
      in >> rint;
    } else if (first == "absent") {
      ++absences;
    } else if (first != "#") {
      int k, l;
      Merged m{};
      in >> k >> l >> m.intensity >> m.sigma >> m.members;
      oracle[{std::stoi(first), k, l}] = m;
    }
  }
  for (const auto& [file, type] : {std::pair<std::string, int>{"pbso4_all.hkl", 0}, {"pbso4_all.col", 4}}) {
    SCOPED_TRACE(file);
    std::filesystem::copy_file(std::string(CORRINTA_TEST_DATA) + "/" + file, suite_testing::scratch_file(file),
                               std::filesystem::copy_options::overwrite_existing);
    write("pbso4.red", "TITLE PbSO4\nINPFIL " + file + "\nOUTFIL pbso4\nCELL 8.48 5.398 6.958 90 90 90\n" +
                           "SPGR P n m a\nWAVE 0.8\nHKL_T " + std::to_string(type) + "\nSTATI\n");
    ASSERT_EQ(run_reduction("pbso4"), 0) << read("screen.txt");
    EXPECT_NEAR(cr::statistics.r_internal, rint, 1e-4 * rint);
    EXPECT_EQ(cr::absent_count, absences);
    ASSERT_EQ(cr::independent_count, static_cast<int>(oracle.size()));
    for (int i = 1; i <= cr::independent_count; ++i) {
      const cr::Independent_Reflection_Type& g = cr::independent_reflection_table(i);
      const latx_math_3d::vec3<int> h = cr::rounded(cr::raw_reflection_table(g.Ini).hkl);
      const auto found = oracle.find({std::abs(h[0]), std::abs(h[1]), std::abs(h[2])});
      ASSERT_NE(found, oracle.end());
      EXPECT_NEAR(g.intensity, found->second.intensity, 1e-4 * found->second.intensity);
      EXPECT_NEAR(g.sigma, found->second.sigma, 1e-4 * found->second.sigma);
      EXPECT_EQ(g.NEqv, found->second.members);
    }
  }
}

// A free-format file of the reflections "h k l I sigma" given, merged in P 2/m (Laue 2/m) with the settings.
void merge(const std::string& reflections, const std::string& extra = "") {
  write("run.red", "TITLE small\nINPFIL small.hkl\nOUTFIL run\nCELL 5 6 7 90 90 90\nSPGR P 1 2/m 1\nWAVE 1.0\n"
                   "HKL_T 1\n" + extra);
  write("small.hkl", reflections);
  ASSERT_EQ(run_reduction("run"), 0) << read("screen.txt");
}

TEST(ReductionMerging, GroupsMeansAndSigmasFollowTheirRules) {
  // (1 0 0) and its equivalent (-1 0 0): sigmas 3 and 4 give weights 16/25 and 9/25
  merge("1 0 0 100 3\n-1 0 0 140 4\n0 1 0 50 2\n");
  ASSERT_EQ(cr::independent_count, 2);
  const cr::Independent_Reflection_Type* g = &cr::independent_reflection_table(1);
  if (g->NEqv != 2) g = &cr::independent_reflection_table(2);
  ASSERT_EQ(g->NEqv, 2);
  EXPECT_NEAR(g->intensity, (16.0 * 100.0 + 9.0 * 140.0) / 25.0, 1e-3);
  // without STATI: max of the mean sigma (3.5) and the weighted spread
  const double mean = (16.0 * 100.0 + 9.0 * 140.0) / 25.0;
  const double spread = std::sqrt(16.0 / 25.0 * (mean - 100) * (mean - 100) + 9.0 / 25.0 * (mean - 140) * (mean - 140));
  EXPECT_NEAR(g->sigma, std::max(3.5, spread), 1e-4);
  EXPECT_FALSE(g->dubious);  // |114.4 - 140| / 114.4 = 0.22
  // the single member keeps its own intensity and sigma
  const cr::Independent_Reflection_Type& single =
      &cr::independent_reflection_table(1) == g ? cr::independent_reflection_table(2) : cr::independent_reflection_table(1);
  EXPECT_FLOAT_EQ(single.intensity, 50.0f);
  EXPECT_FLOAT_EQ(single.sigma, 2.0f);

  // with STATI three members of sigmas 3, 4 and 12: sqrt(9 + 16 + 144) / 3
  merge("1 1 0 100 3\n-1 1 0 101 4\n1 -1 0 99 12\n", "STATI\n");
  ASSERT_EQ(cr::independent_count, 1);
  EXPECT_NEAR(cr::independent_reflection_table(1).sigma, 13.0 / 3.0, 1e-5);

  // WARN 0.25: 100 and 200 of equal sigmas give 150 and 0.333: dubious, marked in the listing
  merge("1 0 1 100 5\n-1 0 -1 200 5\n0 0 1 10 1\n");
  int dubious = 0;
  for (int i = 1; i <= cr::independent_count; ++i) dubious += cr::independent_reflection_table(i).dubious;
  EXPECT_EQ(dubious, 1);
  EXPECT_NE(read("run.out").find("     150.000      50.000 <- Dubious reflection"), std::string::npos) << read("run.out");
}

TEST(ReductionMerging, AGroupOfMoreThan256MembersIsMergedWhole) {
  // 300 measurements of (1 0 0) and (-1 0 0), intensities 100 and 102 alternating, sigma 2
  std::string reflections;
  for (int n = 0; n < 300; ++n) reflections += n % 2 ? "-1 0 0 102 2\n" : "1 0 0 100 2\n";
  merge(reflections);
  ASSERT_EQ(cr::independent_count, 1);
  EXPECT_EQ(cr::independent_reflection_table(1).NEqv, 300);
  EXPECT_NEAR(cr::independent_reflection_table(1).intensity, 101.0, 1e-3);
  EXPECT_NEAR(cr::independent_reflection_table(1).sigma, 2.0, 1e-4);  // mean sigma above the spread of 1
}

TEST(ReductionMerging, EquivalentsFarApartInTwoThetaAndAbsencesAreNotMerged) {
  // Equivalents of (1 1 1) whose two-theta differs by more than 0.2 degrees
  // (a wrong cell in a SHELX-like file with two-theta as read is not possible;
  // in the layout of integer indices two-theta is read as given).
  write("run.red", "TITLE far\nINPFIL far.col\nOUTFIL run\nSPGR P 1 21/c 1\nHKL_T 4\n");
  write("far.col", "     1   1   1   1    100.00      5.00   20.00   10.00    0.00    0.00\n"
                   "     2  -1   1  -1    110.00      5.00   20.10   10.00    0.00    0.00\n"
                   "     3   1  -1   1    120.00      5.00   20.30   10.00    0.00    0.00\n"
                   "     4   0   1   0     30.00      5.00   10.00    5.00    0.00    0.00\n"
                   "     5   1   0   1     40.00      5.00   15.00    7.50    0.00    0.00\n");
  ASSERT_EQ(run_reduction("run"), 0) << read("screen.txt");
  // (0 1 0) is absent in P 21/c, (1 0 1) too (c glide: h0l with l odd)
  EXPECT_EQ(cr::absent_count, 2);
  const std::vector<std::string> rejected = lines_of(read("run.rej"));
  ASSERT_EQ(rejected.size(), 2u);
  EXPECT_EQ(rejected[0], "   0   1   0      30.000       5.000   10.00    5.00    0.00    0.00           4");
  // 20.0 and 20.1 group; 20.3 lies 0.3 from the opener and opens a group of its own
  ASSERT_EQ(cr::independent_count, 2);
  EXPECT_EQ(cr::independent_reflection_table(1).NEqv, 2);
  EXPECT_EQ(cr::independent_reflection_table(2).NEqv, 1);
  EXPECT_EQ(cr::statistics.with_equivalents, 2);
}

TEST(ReductionMerging, RunsWithoutPairsHaveZeroAgreementFactorsAndAllAbsentRunsNoAverages) {
  merge("1 0 0 100 3\n0 1 0 100 3\n0 0 1 100 3\n");
  EXPECT_EQ(cr::statistics.r_internal, 0.0f);
  EXPECT_EQ(cr::statistics.r_weighted, 0.0f);
  write("run.red", "TITLE absent\nINPFIL absent.hkl\nOUTFIL run\nCELL 5 6 7 90 90 90\nSPGR P 1 21/c 1\nWAVE 1.0\n"
                   "HKL_T 1\n");
  write("absent.hkl", "0 1 0 10 1\n0 3 0 10 1\n1 0 1 10 1\n");
  ASSERT_EQ(run_reduction("run"), 0);
  EXPECT_EQ(cr::independent_count, 0);
  EXPECT_NE(read("screen.txt").find(" => Average Intensity of reflections         :  no reflections kept"),
            std::string::npos)
      << read("screen.txt");
  EXPECT_EQ(read("screen.txt").find("nan"), std::string::npos);
}

}  // namespace
