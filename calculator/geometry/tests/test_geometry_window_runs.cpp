// The distance window of CONN through the program: its minimum, given by MIN=,
// by the first of two numbers after the atoms or by the settings' d_min_a,
// leaves out the shorter distances in the listing of every atom as in the
// listing of one, its angles and its bond distributions with them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::read_file;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

const char* const Anglesite =
    "CELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\n"
    "ATOM Pb Pb 0.18738 0.25000 0.16728 1.510\nATOM S S 0.06480 0.25000 0.68241 0.459\n"
    "ATOM O1 O -0.09249 0.25000 0.59558 2.116\nATOM O2 O 0.19404 0.25000 0.54368 1.617\n"
    "ATOM O3 O 0.08081 0.02706 0.80929 1.432\n";

std::string connectivity(const std::string& line, const std::string& settings = "") {
  empty_folder();
  if (!settings.empty()) std::ofstream("tabulon.ini") << "[PARAMETERS]\n" << settings;
  std::ofstream("job.cfl") << Anglesite << line << "\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << line << "\n" << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  return screen.substr(screen.find("Input command: CONN"));
}

// The distances of the listing's distance lines ("( PB )-( O1 ): 2.60960(3)")
// and of the rows of its bond distributions.
std::vector<double> distances(const std::string& listing) {
  std::vector<double> found;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find("): ");
    if (colon != std::string::npos && line.find(")-(") != std::string::npos && line.find(")-(", line.find(")-(") + 1) == std::string::npos) {
      found.push_back(std::stod(line.substr(colon + 3)));
      continue;
    }
    std::istringstream row(line);
    double count = 0, d = 0;
    std::string rest;
    if (row >> count >> d && !(row >> rest) && count == static_cast<int>(count) && d > 0.5 && d < 10) found.push_back(d);
  }
  return found;
}

// CONN ALL with a window of 2.7 to 3.0 A lists no distance below 2.7 A: no
// S-O bond (1.46 A), no Pb-O below 2.7, and the bond distributions count only
// the bonds kept (Pb-O: 4 of 8), where the listing of every atom took only
// the maximum and listed S-O at 1.462 A. The window is one however it is given.
TEST(ConnectivityWindowRuns, MinimumHoldsForEveryAtom) {
  suite_testing::in_scratch_dir here;
  const std::string given = connectivity("CONN ALL MIN=2.7 MAX=3.0");
  const std::vector<double> d = distances(given);
  ASSERT_FALSE(d.empty()) << given;
  for (double x : d) EXPECT_GE(x, 2.7) << given;
  EXPECT_NE(given.find("Bond type: PB - O       Num:    4"), std::string::npos) << given;
  EXPECT_EQ(given.find("Bond type: S  - O"), std::string::npos) << given;
  const std::string body = given.substr(given.find('\n'));
  EXPECT_EQ(connectivity("CONN ALL 2.7 3.0").substr(connectivity("CONN ALL 2.7 3.0").find('\n')), body);
  EXPECT_EQ(connectivity("CONN ALL").substr(connectivity("CONN ALL").find('\n')),
            connectivity("CONN ALL MAX=3.0").substr(connectivity("CONN ALL MAX=3.0").find('\n')));
  const std::string by_settings = connectivity("CONN ALL", "d_min_a = 2.7\nd_max_a = 3.0\n");
  EXPECT_EQ(by_settings.substr(by_settings.find('\n')), body);
  // The angles of every atom keep only those of two bonds in the window.
  const std::string angles = connectivity("CONN ALL ANG MIN=2.7 MAX=3.0");
  EXPECT_EQ(angles.find("d12 = 1.4"), std::string::npos) << angles;
  EXPECT_EQ(angles.find("d23 = 2.6"), std::string::npos) << angles;
  EXPECT_NE(angles.find("d12 = 2.72257"), std::string::npos) << angles;
  // Without a minimum every distance stands.
  EXPECT_NE(connectivity("CONN ALL").find("(  S   )-( O1   ): 1.46205"), std::string::npos);
}

// The first of two numbers after the atom is the minimum (CONN FE1 0.5 2.5 of
// the manual) for one atom too, as MIN= gives it.
TEST(ConnectivityWindowRuns, TwoNumbersAreTheWindow) {
  suite_testing::in_scratch_dir here;
  for (const char* atom : {"S", "PB"}) {
    const std::string named = connectivity(std::string("CONN ") + atom + " MIN=1.47 MAX=2.7");
    const std::string numbers = connectivity(std::string("CONN ") + atom + " 1.47 2.7");
    EXPECT_EQ(numbers.substr(numbers.find('\n')), named.substr(named.find('\n'))) << atom;
    for (double x : distances(named)) EXPECT_GE(x, 1.47) << atom << "\n" << named;
  }
  // S has the two O3 at 1.496 A within 1.47 to 2.0 A, and its distribution counts them alone.
  const std::string s = connectivity("CONN S 1.47 2.0");
  EXPECT_EQ(s.find("1.46205"), std::string::npos) << s;
  EXPECT_EQ(tabulon_runs::count_of(s, "(  S   )-( O3   ): 1.49646"), 2) << s;
  EXPECT_NE(s.find("Bond type: S  - O       Num:    2"), std::string::npos) << s;
}

// A bond at the lower limit itself stays in the distance table and leaves
// the bond distribution, whose "Num:" counts the bonds of the pair that the
// table lists: Na at 0,0,0 and Cl at 1/2,0,0 in P m -3 m, a = 4 A, six Na-Cl
// at 2.000 A, all listed with MIN=2.0 and none with MIN=2.5; S of anglesite
// lists O1 at 1.46205 and the two O3 at 1.49646 from 1.462 A, three bonds,
// none at the limit. The count was that of the distribution, 0 for the six
// Na-Cl listed.
TEST(ConnectivityWindowRuns, PairCountIsOfTheBondsListed) {
  suite_testing::in_scratch_dir here;
  const std::string rock_salt = "CELL 4 4 4 90 90 90\nSPGR P m -3 m\nATOM Na1 Na+ 0 0 0 1\nATOM Cl1 Cl- 0.5 0 0 1\n";
  const struct {
    std::string structure, line;
    int listed;
    const char* pair;
  } cases[] = {
      {rock_salt, "CONN NA1 MIN=2.0 3.0", 6, "   Bond type: NA - CL      Num:    6\n"},
      {rock_salt, "CONN NA1 MIN=2.5 3.0", 0, "   Bond type: NA - CL      Num:    0\n"},
      {Anglesite, "CONN S MIN=1.462 2.0", 3, "   Bond type: S  - O       Num:    3\n"},
  };
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("job.cfl") << c.structure << c.line << "\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.line << "\n" << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    const std::string table = screen.substr(0, screen.find("{--- BONDS DISTRIBUTIONS"));
    EXPECT_EQ(tabulon_runs::count_of(table, ")-( "), c.listed) << c.line << "\n" << table;
    EXPECT_NE(screen.find(c.pair), std::string::npos) << c.line << "\n" << screen;
  }
}

}  // namespace
