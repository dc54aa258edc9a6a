// The powder pattern of a structure run through the program: the fields of
// no decimals end with their decimal point, in the header of the .xy file and
// in the point lines of a strong pattern's .prf file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

TEST(CalcsRuns, PatternFieldsWithoutDecimalsEndWithThePoint) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << "CELL   8.46685 5.38953 6.94872  90.000   90.000   90.000\nSPGR   P n m a\nWAVE 1.5406\n"
                              "ATOM   Pb    Pb    0.18738    0.25000    0.16728    1.510    1.0\n"
                              "ATOM   S     S     0.06480    0.25000    0.68241    0.459    1.0\n"
                              "ATOM   O1    O    -0.09249    0.25000    0.59558    2.116    1.0\n"
                              "ATOM   O2    O     0.19404    0.25000    0.54368    1.617    1.0\n"
                              "ATOM   O3    O     0.08081    0.02706    0.80929    1.432    1.0\n"
                              "GEN_HKL 2THETA_MIN=10 2THETA_MAX=40 OUT PAT\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0);
  EXPECT_NE(suite_testing::read_file("tabulon_pat.xy").find("! Constant background value  =    50.\n"), std::string::npos);
  // The points above 100000 are written with F8.0.
  std::istringstream prf(suite_testing::read_file("tabulon_pat.prf"));
  const std::regex point("^ +[0-9]+\\.[0-9]{4}\t +[0-9]+\\.\t +[0-9]+\\.\t +-?[0-9]+\\.\t +50\\.$");
  int strong = 0;
  for (std::string line; std::getline(prf, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != 12 || line.find("(") != std::string::npos) continue;
    if (std::stod(line.substr(tab + 1)) < 100000.0) continue;
    ++strong;
    EXPECT_TRUE(std::regex_match(line, point)) << line;
  }
  EXPECT_GT(strong, 10);
}

}  // namespace
