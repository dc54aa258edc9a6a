// The symmetry keywords run through the program: the site of an atom on,
// near and just off a special position (site group, multiplicity and orbit
// one from the other), the kind of every operator of the 530 settings of
// cctbx as WRITE_SYM_OP lists it, APPLY_OP on the operators as typed, in a
// file read line by line and read whole, the operators of SYMM lines and of
// a group kept by a refused SPGR and by a space-group listing, the groups
// that GEN lines make, and the lattice of rhombohedral axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using tabulon_runs::count_of;
using tabulon_runs::empty_folder;
using tabulon_runs::run_job;
using tabulon_runs::run_tabulon;

// What SITE_INFO reports of one atom.
struct Site_Report {
  int multiplicity = 0, general = 0, operators = 0, orbit = 0;
  std::string adp_codes;
};

// The reports of a listing, atom by atom.
std::vector<Site_Report> site_reports(const std::string& screen) {
  std::vector<Site_Report> reports;
  std::istringstream in(screen);
  const std::regex multiplicity(R"(\. site multiplicity:\s+(\d+))"), occupancy(R"(\. site occupancy   :\s+\d+ /\s*(\d+))"),
      orbit(R"(^\s+\S+_\d+:\s+-?\d+\.\d{5})");
  bool codes = false;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, multiplicity)) reports.push_back({std::stoi(m[1]), 0, 0, 0, {}});
    else if (reports.empty()) continue;
    else if (std::regex_search(line, m, occupancy)) reports.back().general = std::stoi(m[1]);
    else if (line.find("        Operator ") != std::string::npos) ++reports.back().operators;
    else if (std::regex_search(line, orbit)) ++reports.back().orbit;
    else if (line.find("Constraints on anisotropic ADP") != std::string::npos) codes = true;
    else if (codes && line.find('.') != std::string::npos) reports.back().adp_codes = line, codes = false;
  }
  return reports;
}

// Atoms just off special positions, where one operator moves them by about
// the tolerance and two together by more, in the groups of the most orbits:
// each report's site group, multiplicity and orbit agree, and the run ends
// well (where the orbit listing read past the positions it had found).
TEST(SymmetryRuns, SitesJustOffSpecialPositionsAgreeWithTheirOrbits) {
  suite_testing::in_scratch_dir here;
  const char* groups[] = {"P 4 2 2", "P m -3 m", "F m -3 m", "I a -3 d", "P 63/m m c", "R -3 m"};
  const char* sites[] = {"0.3205 0.3195 0.5", "0.2005 0.1995 0.2005", "0.0005 -0.0005 0.0005",
                         "0.2505 0.2495 0.2505", "0.3338 0.6662 0.2505", "0.1255 0.1245 0.3755",
                         "0.5005 0.2495 0.0005", "0.1005 -0.0005 0.2505"};
  for (const char* group : groups) {
    std::string job = "SPGR " + std::string(group) + "\n";
    int n = 0;
    for (const char* x : sites) job += "ATOM A" + std::to_string(++n) + " C " + x + "\n";
    const tabulon_runs::Job_Run r = run_job(job + "SITE_INFO\n");
    ASSERT_EQ(r.status, 0) << group << r.screen;
    const std::vector<Site_Report> reports = site_reports(r.screen);
    ASSERT_EQ(reports.size(), std::size(sites)) << group << r.screen;
    for (const Site_Report& s : reports) {
      EXPECT_EQ(s.multiplicity * s.operators, s.general) << group << r.screen;
      EXPECT_EQ(s.orbit, s.multiplicity) << group << r.screen;
    }
  }
}

// An atom within the tolerance of a special position has the site of the
// position: 0.0001 off the centre of P -1, the site -1 of multiplicity 1
// (where it had the identity alone beside a multiplicity of 1), and 0.0002
// off the twofold axis x,x,0 of P 4 2 2 the report of the atom on it.
TEST(SymmetryRuns, AnAtomNearASpecialPositionHasItsSite) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::Job_Run r = run_job("SPGR P -1\nATOM A1 C 0.0001 -0.0001 0.0001\nSITE_INFO\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(". site occupancy   :   1 /   2 =   0.50000000"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("Operator   2: -x,-y,-z"), std::string::npos) << r.screen;
  std::vector<Site_Report> reports = site_reports(r.screen);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].operators, 2);
  EXPECT_EQ(reports[0].orbit, 1);

  r = run_job("SPGR P 4 2 2\nATOM On C 0.32 0.32 0\nATOM Near C 0.3202 0.3198 0.0002\nSITE_INFO\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  reports = site_reports(r.screen);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].multiplicity, 4);
  EXPECT_EQ(reports[1].multiplicity, reports[0].multiplicity);
  EXPECT_EQ(reports[1].operators, reports[0].operators);
  EXPECT_EQ(reports[1].adp_codes, reports[0].adp_codes);
  EXPECT_NE(reports[0].adp_codes.find("11.00   11.00   31.00   41.00   51.00  -51.00"), std::string::npos);
}

// The kind of every operator of cctbx's 530 settings, typed on SYMM lines,
// as WRITE_SYM_OP lists it, against the kind of cctbx's analysis of its
// rotation and screw or glide part (tests/data/operator_kinds.txt).
TEST(SymmetryRuns, OperatorKindsAreThoseOfTheirRotationAndScrewOrGlidePart) {
  suite_testing::in_scratch_dir here;
  std::ifstream in(SUITE_TEST_DATA "/operator_kinds.txt");
  std::vector<std::pair<std::string, std::string>> operators;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    operators.push_back({line.substr(0, blank), line.substr(blank + 1)});
  }
  ASSERT_GT(operators.size(), 1600u);
  std::map<std::string, int> wrong;
  const std::regex listed(R"(\. SYMM #\s*(\d+):.*==> (.*)$)");
  for (std::size_t first = 0; first < operators.size(); first += 200) {
    const std::size_t last = std::min(operators.size(), first + 200);
    std::string job;
    for (std::size_t k = first; k < last; ++k) job += "SYMM " + operators[k].first + "\n";
    const tabulon_runs::Job_Run r = run_job(job + "WRITE_SYM_OP\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    std::istringstream lines(r.screen);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, listed)) continue;
      const std::size_t k = first + std::stoul(m[1]) - 1;
      ASSERT_LT(k, last) << line;
      ++count;
      if (m[2] != operators[k].second) ++wrong[operators[k].second + " listed " + std::string(m[2])];
      EXPECT_EQ(m[2], operators[k].second) << operators[k].first;
    }
    EXPECT_EQ(count, last - first);
  }
  for (const auto& [what, n] : wrong) ADD_FAILURE() << n << " operators of the kind " << what;
}

// The lines of an APPLY_OP listing: each operator with the position it gives.
std::string applied(const std::string& screen) {
  return tabulon_runs::lines_holding(screen, {". SYMM #", "ATOM:    FE1_"});
}

// SYMM lines that make a group stay the operators APPLY_OP applies, as typed
// and in their order, in a file run line by line and in one read whole, the
// group they make taken all the same; in a file read whole APPLY_OP is
// carried out and the run ends well (where it was said not run and the run
// failed, and the group's own order took the place of the lines).
TEST(SymmetryRuns, ApplyOpAppliesTheOperatorsAsTyped) {
  suite_testing::in_scratch_dir here;
  const std::string job = "SYMM x,-y+1/2,z+1/2\nSYMM -x,-y,-z\nSYMM -x,y+1/2,-z+1/2\nSYMM x,y,z\n"
                          "ATOM Fe1 Fe 0.1 0.2 0.3\nAPPLY_OP\n";
  std::map<std::string, std::string> listings;
  for (const char* file : {"job.cfl", "job.txt"}) {
    empty_folder();
    std::ofstream(file) << job;
    ASSERT_EQ(run_tabulon({file}), 0) << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(">> Space group deduced from the SYMM lines: P 1 21/c 1"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("not run"), std::string::npos) << screen;
    listings[file] = applied(screen);
  }
  EXPECT_EQ(listings["job.cfl"], listings["job.txt"]);
  const std::string& lines = listings["job.txt"];
  EXPECT_NE(lines.find("SYMM #  1:    x,-y+1/2,z+1/2\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("ATOM:    FE1_1    FE  0.10000  0.30000  0.80000"), std::string::npos) << lines;
  EXPECT_NE(lines.find("SYMM #  4:    x,y,z\n"), std::string::npos) << lines;
  EXPECT_EQ(count_of(lines, "ATOM:    FE1_"), 4);

  // Two lines that make no group, in a file read whole.
  empty_folder();
  std::ofstream("apply.txt") << "SYMM x+1/2, -y+1/2, -z\nSYMM -x,y+1/2,-z+1/2\nATOM Fe1 Fe 0.1 0.2 0.3\nAPPLY_OP\n";
  ASSERT_EQ(run_tabulon({"apply.txt"}), 0) << suite_testing::read_file("screen.txt");
  EXPECT_NE(suite_testing::read_file("screen.txt").find("ATOM:    FE1_1    FE  0.60000  0.30000 -0.30000"),
            std::string::npos);
}

// APPLY_OP that a file read whole does not carry out is said, and fails the
// run: with the operators of a space group (its SYMM step applies those of
// SYMM lines alone), and with no operator at all.
TEST(SymmetryRuns, ApplyOpNotCarriedOutInAFileReadWholeIsSaid) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* job;
    const char* said;
  } cases[] = {
      {"SPGR P 21/c\nATOM Fe1 Fe 0.1 0.2 0.3\nAPPLY_OP\n", "> APPLY_OP is not run in a keyword file read whole with a space group"},
      {"ATOM Fe1 Fe 0.1 0.2 0.3\nAPPLY_OP\n", "no SYMM line has given an operator: there is none to apply."},
      {"SYMM -x,-y,-z\nAPPLY_OP\n", "> No input atoms !"},
  };
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("job.txt") << c.job;
    EXPECT_EQ(run_tabulon({"job.txt"}), 1) << c.job;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.said), std::string::npos) << c.job << screen;
    EXPECT_EQ(screen.find("ATOM:    FE1_"), std::string::npos) << c.job << screen;
  }
}

// A refused SPGR keeps the operators of SYMM lines, given before it or
// behind a group's (where it emptied the list), and those of the group
// before it (where it dropped them).
TEST(SymmetryRuns, ARefusedGroupKeepsTheOperatorsOfSymmLines) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* job;
    const char* kept;
    int count;
  } cases[] = {
      {"SYMM x,-y,z\nSPGR Q 7 7\nWRITE_SYM_OP\n", "SYMM #  1:    x           -y          z  ", 1},
      {"SPGR P 21/c\nSYMM x+1/2,y,z\nSPGR Q 7 7\nWRITE_SYM_OP\n", "SYMM #  5:    x+1/2       y           z  ", 5},
  };
  for (const auto& c : cases) {
    const tabulon_runs::Job_Run r = run_job(c.job);
    EXPECT_EQ(r.status, 1) << r.screen;
    EXPECT_NE(r.screen.find(">>> Erroneous space group !!!"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find(c.kept), std::string::npos) << r.screen;
    EXPECT_EQ(count_of(r.screen, ". SYMM #"), c.count) << r.screen;
  }
}

// A refused SPGR after a good one changes nothing, in a keyword file run
// line by line or read whole and typed: the results CIF and the operators
// listed are those of the run without it (where the group, its operators
// and the CIF's space-group items were dropped), and the run fails.
TEST(SymmetryRuns, ARefusedGroupAfterAGoodOneChangesNothing) {
  suite_testing::in_scratch_dir here;
  const std::string head = "CIF\nCELL 5 6 7 90 100 90\nSPGR P 21/c\n", tail = "WRITE_SYM_OP\nSG_INFO\n";
  for (const std::string way : {"job.cfl", "job.txt", "typed"}) {
    SCOPED_TRACE(way);
    std::string cif[2], listed[2];
    for (const bool refused : {false, true}) {
      empty_folder();
      const std::string job = head + (refused ? "SPGR Q 7 7\n" : "") + tail;
      int status = 0;
      if (way == "typed") {
        status = run_tabulon({}, job + "exit\n0\n");
      } else {
        std::ofstream(way) << job;
        status = run_tabulon({way});
      }
      const std::string screen = suite_testing::read_file("screen.txt");
      if (way != "typed") EXPECT_EQ(status, refused ? 1 : 0) << screen;
      EXPECT_EQ(screen.find(">>> Erroneous space group !!!") != std::string::npos, refused) << screen;
      cif[refused] = suite_testing::read_file("tabulon.cif");
      listed[refused] = tabulon_runs::lines_holding(screen, {". SYMM #", "Hall Symbol:", "General multiplicity:"});
    }
    EXPECT_NE(cif[1].find("_space_group_name_Hall                   '-P 2ybc'"), std::string::npos) << cif[1];
    EXPECT_EQ(cif[1], cif[0]);
    EXPECT_EQ(count_of(listed[1], ". SYMM #"), 4) << listed[1];
    EXPECT_EQ(listed[1], listed[0]);
  }
}

// The operators WRITE_SYM_OP lists, each by its rotation and its translation
// in 24ths of the cell edges reduced into 0..23, as "r11 ... r33 t1 t2 t3".
std::vector<std::string> listed_operators(const std::string& screen) {
  std::vector<std::string> ops;
  std::istringstream in(screen);
  const std::string mark = "* Matrix (r+t):";
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    std::istringstream values(line.substr(at + mark.size()));
    std::array<double, 12> m{};
    for (double& v : m) values >> v;
    std::string op;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) op += std::to_string(std::lround(m[std::size_t(4 * row + col)])) + " ";
    for (int row = 0; row < 3; ++row)
      op += std::to_string(((std::lround(24.0 * m[std::size_t(4 * row + 3)]) % 24) + 24) % 24) + (row < 2 ? " " : "");
    ops.push_back(op);
  }
  return ops;
}

// GEN lines make the group that cctbx makes of them (tests/data/
// generator_groups.txt), in a keyword file run line by line and read whole:
// every operator once modulo whole cells and the general multiplicity its
// order, where a group of more than 24 operators modulo the lattice (P m -3 m
// of -y,x,z, z,x,y and x,y,-z; F and I cubic groups, R -3 c, F d d d,
// I 41/a c d) was not built, its generators listed as its operators, and a
// centring typed a cell away (x+3/2,y+3/2,z) was a centring of its own,
// repeating operators (6 for the 4 of C 1 2 1).
TEST(SymmetryRuns, GeneratorLinesMakeTheGroupOfTheirProducts) {
  suite_testing::in_scratch_dir here;
  std::ifstream in(SUITE_TEST_DATA "/generator_groups.txt");
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find(" | "), second = line.find(" | ", bar + 3);
    std::string job;
    std::istringstream generators(line.substr(0, bar));
    for (std::string g; std::getline(generators, g, ';');) job += "GEN " + g + "\n";
    const int order = std::stoi(line.substr(bar + 3, second - bar - 3));
    std::vector<std::string> expected;
    std::istringstream ops(line.substr(second + 3));
    for (std::string op; std::getline(ops, op, ';');) expected.push_back(op);
    ASSERT_EQ(static_cast<int>(expected.size()), order) << line;
    ++cases;
    for (const std::string way : {"job.cfl", "job.txt"}) {
      SCOPED_TRACE(way + ": " + line.substr(0, bar));
      empty_folder();
      std::ofstream(way) << job + "WRITE_SYM_OP\nSG_INFO\n";
      EXPECT_EQ(run_tabulon({way}), 0);
      const std::string screen = suite_testing::read_file("screen.txt");
      std::vector<std::string> listed = listed_operators(screen);
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, expected) << screen;
      char multiplicity[40];
      std::snprintf(multiplicity, sizeof multiplicity, "General multiplicity: %3d\n", order);
      EXPECT_NE(screen.find(multiplicity), std::string::npos);
    }
  }
  EXPECT_GT(cases, 50);
}

// Generator lines that make no group within the 192 operators of the table
// (a four-fold screw of a twelfth and the cubic three-fold: 27 translations
// of a third times 48 rotations) fail the run, saying why, typed, run line
// by line and read whole (where they were listed as the operators and the
// run ended well).
TEST(SymmetryRuns, GeneratorLinesOfNoGroupFailTheRun) {
  suite_testing::in_scratch_dir here;
  const std::string job = "GEN -y,x,z+1/12\nGEN z,x,y\nGEN -x,-y,-z\nWRITE_SYM_OP\n";
  for (const std::string way : {"job.cfl", "job.txt", "typed"}) {
    SCOPED_TRACE(way);
    empty_folder();
    int status = 0;
    if (way == "typed") {
      status = run_tabulon({}, job + "END\n");
    } else {
      std::ofstream(way) << job;
      status = run_tabulon({way});
    }
    const std::string screen = suite_testing::read_file("screen.txt");
    if (way != "typed") EXPECT_EQ(status, 1) << screen;
    EXPECT_NE(screen.find("     >> The generator lines make no space group: Dimension of Table exceeded (II):   193\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Space group built from the generator lines"), std::string::npos) << screen;
  }
}

// A group of more operators than the operator list holds (200): a sub-cell
// of I a -3 d, 384 operators of 8 lattice points, one of them the origin.
// WRITE_SYM_OP lists the 200 held and says the rest are not, and the count of
// the non-conventional centring vectors is that of the vectors listed, where
// 200 were listed without a word and "Centring vectors:  8" stood over 7; a
// group the list holds whole (F m -3 m, 192) is listed without the note.
TEST(SymmetryRuns, AGroupLargerThanTheOperatorListIsSaidAndItsCentringsCounted) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* generators;
    int order, listed;
    const char* centrings;  // the count line of a group the library does not name, 7 vectors listed
    const char* note;
  } cases[] = {
      {"GEN -x+1/2,-y,z+1/2\nGEN z,x,y\nGEN y+3/4,x+1/4,-z+1/4\nGEN -x,-y,-z+1/2\n", 384, 200,
       " => Non-conventional Centring vectors:  7\n",
       "!! The group has 384 operators: the first 200 are listed, the 184 after them are not held !!"},
      {"GEN x,y+1/2,z+1/2\nGEN x+1/2,y,z+1/2\nGEN -y,x,z\nGEN z,x,y\nGEN -x,-y,-z\n", 192, 192,
       nullptr, nullptr},
  };
  for (const auto& c : cases) {
    for (const std::string way : {"job.cfl", "job.txt"}) {
      SCOPED_TRACE(way + ": " + c.generators);
      empty_folder();
      std::ofstream(way) << "CELL 5 6 7 90 90 90\n" << c.generators << "WRITE_SYM_OP\nSG_INFO\n";
      EXPECT_EQ(run_tabulon({way}), 0);
      const std::string screen = suite_testing::read_file("screen.txt");
      char multiplicity[40];
      std::snprintf(multiplicity, sizeof multiplicity, "General multiplicity: %3d\n", c.order);
      EXPECT_NE(screen.find(multiplicity), std::string::npos) << screen;
      EXPECT_EQ(static_cast<int>(listed_operators(screen).size()), c.listed) << screen;
      if (c.centrings) {
        const std::size_t at = screen.find(c.centrings);
        ASSERT_NE(at, std::string::npos) << screen;
        EXPECT_EQ(count_of(screen.substr(at), " => Latt("), 7) << screen;
      }
      if (c.note) EXPECT_EQ(count_of(screen, c.note), 1) << screen;
      else EXPECT_EQ(screen.find("operators: the first"), std::string::npos) << screen;
    }
  }
}

// LST_SG leaves the current group the one SITE_INFO and WRITE_SYM_OP work
// in (where SITE_INFO reported on the last group listed, I a -3 d, with a
// multiplicity of 96), a hexagonal group among them; filters without a
// crystal system filter every system.
TEST(SymmetryRuns, SpaceGroupListsLeaveTheCurrentGroup) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::Job_Run r = run_job("SPGR P 21/c\nATOM Fe1 Fe 0.1 0.2 0.3\nLST_SG cubic\nSITE_INFO\nWRITE_SYM_OP\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find("IT# 230."), std::string::npos);
  EXPECT_NE(r.screen.find(". site occupancy   :   4 /   4 =   1.00000000"), std::string::npos) << r.screen;
  EXPECT_EQ(count_of(r.screen, ". SYMM #"), 4);

  r = run_job("SPGR P 6/m m m\nATOM Fe1 Fe 0.1 0.25 0.3\nATOM Fe2 Fe 0.3333 0.6667 0\nLST_SG cubic\nSITE_INFO\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<Site_Report> reports = site_reports(r.screen);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].multiplicity, 24);
  EXPECT_EQ(reports[1].multiplicity, 2);
  EXPECT_EQ(reports[1].operators, 12);

  const struct {
    const char* filters;
    int groups;
  } lists[] = {{"i", 38}, {"r", 7}, {"cubic f", 11}, {"chiral polar", 20}};
  for (const auto& l : lists) {
    r = run_job("LST_SG " + std::string(l.filters) + "\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(count_of(r.screen, " IT# "), l.groups) << l.filters << r.screen;
  }
}

// The seven settings on rhombohedral axes have the rhombohedral lattice, as
// their settings on hexagonal axes do (where they had hP and P).
TEST(SymmetryRuns, RhombohedralAxesHaveTheRhombohedralLattice) {
  suite_testing::in_scratch_dir here;
  for (const char* axes : {":R", ":H"}) {
    std::string job;
    for (const char* g : {"R 3", "R -3", "R 3 2", "R 3 m", "R 3 c", "R -3 m", "R -3 c"})
      job += "SPGR " + std::string(g) + axes + "\nSG_INFO\n";
    const tabulon_runs::Job_Run r = run_job(job);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(count_of(r.screen, "=>          Lattice Symbol: hR\n"), 7) << axes << r.screen;
    EXPECT_EQ(count_of(r.screen, "=>         Bravais Lattice: R\n"), 7) << axes << r.screen;
  }
}

// WRITE_SYM_OP ONE_LINE typed before SYMM lines without a group: the SYMM
// step lists the operators with their matrices (where it said that no group
// is defined), the blank line before the rotational part.
TEST(SymmetryRuns, SymmLinesAfterAFormOfAGroupAreListed) {
  suite_testing::in_scratch_dir here;
  ASSERT_EQ(run_tabulon({}, "WRITE_SYM_OP ONE_LINE\nSYMM -x,-y,z\nEND\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find(". SYMM #  1:    -x          -y          z                  ==> Pure rotation"),
            std::string::npos)
      << screen;
  // The screen's two blanks before each line, and the heading's seven.
  EXPECT_TRUE(std::regex_search(screen, std::regex("Matrix \\(r\\+t\\):.*\n *\n {9}> rotational part:\n"))) << screen;
}

// The numbers of the conditions SG_EXTI lists ("     #nn: ...").
std::vector<int> listed_conditions(const std::string& screen) {
  std::vector<int> rows;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);)
    if (std::smatch m; std::regex_search(line, m, std::regex(R"(^ +#([ \d]\d): \()"))) rows.push_back(std::stoi(m[1]));
  return rows;
}

// SG_EXTI names the glide planes and screw axes that the group holds, each
// with the reflections it makes absent, and every absence of the group comes
// from a condition listed: P 1 21/c 1 and C 1 2/c 1 without the 21 axis along
// c, the a glide or the n glide normal to c that the absences of their zones
// were taken for, I 41/a m d without a 42 axis, C 4 2 21 with its 21 axes
// along [110] and [1-10] ((h h 0), h odd absent) and C -4 B 2 with its glide
// planes normal to them ((h h l), h odd absent), which had no condition for
// these absences and listed glides and axes in their place that they lack.
TEST(SymmetryRuns, SgExtiNamesTheGlidePlanesAndScrewAxesOfTheGroup) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* group;
    std::vector<int> rows;
  } cases[] = {
      {"P 1 21/c 1", {12, 44}},
      {"C 1 2/c 1", {1, 12, 13, 44}},
      {"I 41/a m d", {4, 9, 13, 15, 16, 29, 31, 40, 44, 50, 51}},
      {"C 4 2 21", {1, 40, 44, 61, 62}},
      {"C -4 B 2", {1, 59, 60, 40, 44}},
      {"P 21 21 21", {40, 44, 48}},
  };
  for (const auto& c : cases) {
    const tabulon_runs::Job_Run r = run_job("SPGR " + std::string(c.group) + "\nSG_EXTI\n");
    ASSERT_EQ(r.status, 0) << c.group << r.screen;
    EXPECT_EQ(listed_conditions(r.screen), c.rows) << c.group << r.screen;
  }
  const tabulon_runs::Job_Run r = run_job("SPGR C 4 2 21\nSG_EXTI\n");
  EXPECT_NE(r.screen.find("     #61: (h h 0)      h=2n : screw axis // [110] with (a+b)/4 translation (21)"),
            std::string::npos)
      << r.screen;
}

}  // namespace
