// A phase whose space group is given by its operators (text lines, Isy -1,
// or numeric lines, Isy 1) is the phase of the same group given by its
// symbol: qvrun calculates the same reflections with the same
// multiplicities and structure factors in every crystal family, with
// centring and centre given by the symbol's lattice and Cen 2 or written out,
// and refines the measured PbSO4 pattern to the same result.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

// The numeric line of an operator written as text (x, y, z with signs and a
// fraction): the rows of its rotation, each with its translation.
std::string numeric_line(const std::string& op) {
  std::ostringstream line;
  std::istringstream rows(op);
  std::string row;
  while (std::getline(rows, row, ',')) {
    std::array<int, 3> r{};
    double t = 0;
    for (std::size_t i = 0; i < row.size();) {
      const int sign = row[i] == '-' ? -1 : 1;
      if (row[i] == '-' || row[i] == '+') ++i;
      if (row[i] >= 'x' && row[i] <= 'z') {
        r[static_cast<std::size_t>(row[i] - 'x')] = sign;
        ++i;
      } else {
        const std::size_t slash = row.find('/', i);
        t = sign * std::stod(row.substr(i, slash - i)) / std::stod(row.substr(slash + 1, 1));
        i = slash + 2;
      }
    }
    line << Fixed(r[0], 0, 4) << Fixed(r[1], 0, 4) << Fixed(r[2], 0, 4) << Fixed(t, 5, 9);
  }
  return line.str();
}

// The symmetry block of a phase given by operators: the symbol line (its
// lattice letter gives the centring), the header line and one line per
// operator, as text (Isy -1) or as numbers (Isy 1).
std::string operator_block(const std::string& symbol, int isy, int cen, int laue, const std::vector<std::string>& ops) {
  std::ostringstream b;
  b << symbol << std::string(25 - symbol.size(), ' ') << "<--Space group symbol\n!Nsym Cen Laue MagMat\n"
    << Fixed(double(ops.size()), 0, 4) << Fixed(cen, 0, 4) << Fixed(laue, 0, 4) << "   0";
  for (const std::string& op : ops) b << "\n" << (isy == 1 ? numeric_line(op) : "SYMM " + op);
  return b.str();
}

struct Operator_Form {
  int isy, cen;
  std::vector<std::string> ops;
};

struct Group_Case {
  std::string symbol;
  int laue;
  std::string system, laue_class;  // as the listing of the operators names them
  std::array<double, 6> cell;
  std::vector<Operator_Form> forms;
  std::vector<std::array<double, 3>> kvectors;
};

// Two atoms in general positions (the occupancy of a general position is 1).
std::vector<std::string> general_atoms() {
  return {"Pb     PB      0.13000  0.27000  0.41000  0.50000   1.00000   0   0   0    0",
          "                  0.00     0.00     0.00     0.00      0.00",
          "O1     O       0.35000  0.08000  0.22000  0.60000   1.00000   0   0   0    0",
          "                  0.00     0.00     0.00     0.00      0.00"};
}

// A reflection of the final list of a one-phase calculation: its
// propagation vector, multiplicity, position and calculated intensity.
struct Calculated {
  int ivk = 0, mult = 0;
  double position = 0, icalc = 0;
};

// The final reflection list of the listing, in both layouts (with a column
// of propagation vectors or without).
std::vector<Calculated> final_list(const std::string& listing) {
  std::vector<Calculated> list;
  std::istringstream lines(listing);
  std::string line;
  bool table = false, vectors = false;
  while (std::getline(lines, line)) {
    if (line.find("No.  Code     H   K   L") != std::string::npos) {
      table = true;
      vectors = line.find("IVK") != std::string::npos;
      continue;
    }
    std::istringstream words(line);
    int n = 0, code = 0, h = 0, k = 0, l = 0;
    double hw = 0, eta = 0;
    Calculated r;
    if (table && words >> n >> code >> h >> k >> l && (!vectors || words >> r.ivk) &&
        words >> r.mult >> hw >> eta >> r.position >> r.icalc)
      list.push_back(r);
    else if (line.find_first_not_of(' ') != std::string::npos)
      table = false;
  }
  return list;
}

// The calculated neutron pattern of the phase under the symmetry block
// given: the final reflection list, ordered by position (and intensity among
// equal positions, where the representatives of two sets may differ).
std::vector<Calculated> calculated(const Group_Case& c, const std::string& symmetry, int isy, const std::string& code) {
  Job job;
  job.patterns[0].job = 3;
  job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.5;
  job.patterns[0].data = "range.dat";
  job.phases[0].name = c.symbol;
  job.phases[0].isy = isy;
  job.phases[0].symmetry = symmetry;
  job.phases[0].atoms = general_atoms();
  job.phases[0].cell = c.cell;
  job.phases[0].kvectors = c.kvectors;
  std::ofstream(suite_testing::scratch_file("range.dat")) << "   10.0 0.05 120.0\n";
  Write_Job(code, job);
  EXPECT_EQ(Run_Qvrun({code}, code + ".log"), 0) << Scratch(code + ".log");
  std::vector<Calculated> list = final_list(Scratch(code + ".out"));
  std::sort(list.begin(), list.end(), [](const Calculated& a, const Calculated& b) {
    return std::abs(a.position - b.position) > 2e-3 ? a.position < b.position : a.icalc < b.icalc;
  });
  return list;
}

const std::vector<std::string> pnma_half{"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2"};
const std::vector<std::string> pnma_all{"x,y,z",    "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2",
                                        "-x,-y,-z", "x+1/2,y,-z+1/2",  "x,-y+1/2,z",  "-x+1/2,y+1/2,z+1/2"};
const std::vector<std::string> hexagonal_half{"x,y,z",        "-y,x-y,z",     "-x+y,-x,z",     "-x,-y,z+1/2",
                                              "y,-x+y,z+1/2", "x-y,x,z+1/2",  "y,x,-z",        "x-y,-y,-z",
                                              "-x,-x+y,-z",   "-y,-x,-z+1/2", "-x+y,y,-z+1/2", "x,x-y,-z+1/2"};
const std::vector<std::string> cubic_rotations{"x,y,z",    "-x,-y,z",  "-x,y,-z", "x,-y,-z", "z,x,y",   "z,-x,-y",
                                               "-z,-x,y",  "-z,x,-y",  "y,z,x",   "-y,z,-x", "y,-z,-x", "-y,-z,x",
                                               "y,x,-z",   "-y,-x,-z", "y,-x,z",  "-y,x,z",  "x,z,-y",  "-x,z,y",
                                               "-x,-z,-y", "x,-z,y",   "z,y,-x",  "z,-y,x",  "-z,y,x",  "-z,-y,-x"};

// Each family once, with a centred lattice, a glide and a screw among them;
// P n m a also by all its operators, in numbers, and with a propagation vector.
TEST(QvrunSymmetryOperators, OperatorsGiveTheReflectionsOfTheSymbol) {
  const std::vector<Group_Case> cases{
      {"P n m a",
       3,
       "Orthorhombic",
       "mmm",
       {8.48, 5.398, 6.958, 90, 90, 90},
       {{-1, 2, pnma_half}, {-1, 1, pnma_all}, {1, 2, pnma_half}},
       {}},
      {"P n m a", 3, "Orthorhombic", "mmm", {8.48, 5.398, 6.958, 90, 90, 90}, {{-1, 2, pnma_half}}, {{0.5, 0.0, 0.0}}},
      {"P 1 21/c 1",
       2,
       "Monoclinic",
       "2/m",
       {5.1, 6.2, 7.3, 90, 104.5, 90},
       {{-1, 2, {"x,y,z", "-x,y+1/2,-z+1/2"}}},
       {}},
      {"C 1 2/c 1", 2, "Monoclinic", "2/m", {9.1, 6.2, 7.3, 90, 101.5, 90}, {{-1, 2, {"x,y,z", "-x,y,-z+1/2"}}}, {}},
      {"P 63/m m c", 12, "Hexagonal", "6/mmm", {3.2, 3.2, 5.2, 90, 90, 120}, {{-1, 2, hexagonal_half}}, {}},
      {"R -3 m",
       9,
       "Trigonal",
       "-3m1",
       {4.9, 4.9, 13.9, 90, 90, 120},
       {{-1, 2, {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}}},
       {}},
      {"F m -3 m", 14, "Cubic", "m-3m", {5.4, 5.4, 5.4, 90, 90, 90}, {{-1, 2, cubic_rotations}}, {}},
  };
  int run = 0;
  for (const Group_Case& c : cases) {
    const std::string by_symbol = c.symbol + std::string(25 - c.symbol.size(), ' ') + "<--Space group symbol";
    const std::vector<Calculated> truth = calculated(c, by_symbol, 0, "sym" + std::to_string(run));
    ASSERT_GT(truth.size(), 5u) << c.symbol;
    const std::string symbol_listing = Scratch("sym" + std::to_string(run) + ".out");
    for (const Operator_Form& f : c.forms) {
      const std::string code = "ops" + std::to_string(++run);
      const std::string what = c.symbol + " by " + std::to_string(f.ops.size()) + " operators, Isy " +
                               std::to_string(f.isy) + ", Cen " + std::to_string(f.cen) +
                               (c.kvectors.empty() ? "" : ", one propagation vector");
      const std::vector<Calculated> list =
          calculated(c, operator_block(c.symbol, f.isy, f.cen, c.laue, f.ops), f.isy, code);
      const std::string listing = Scratch(code + ".out");
      EXPECT_EQ(Last_Line(listing, "Crystal System:"), " =>          Crystal System: " + c.system) << what;
      EXPECT_EQ(Last_Line(listing, "Laue Class:"), " =>              Laue Class: " + c.laue_class) << what;
      // the group record is the symbol's
      for (const char* line : {" -> The multiplicity of the general position is:", "Number of Space group:",
                               "Hermann-Mauguin Symbol:", "Point Group:", "Reduced Number of S.O.:",
                               "General multiplicity:", "Centrosymmetry:", "Bravais Lattice:"})
        EXPECT_EQ(Last_Line(listing, line), Last_Line(symbol_listing, line)) << what;
      ASSERT_EQ(list.size(), truth.size()) << what << "\n" << Scratch(code + ".log");
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_NEAR(list[i].position, truth[i].position, 2e-3) << what << ", reflection " << i + 1;
        EXPECT_EQ(list[i].ivk, truth[i].ivk) << what << ", reflection " << i + 1;
        EXPECT_EQ(list[i].mult, truth[i].mult) << what << ", reflection " << i + 1;
        EXPECT_NEAR(list[i].icalc, truth[i].icalc, 0.11 + 1e-4 * truth[i].icalc) << what << ", reflection " << i + 1;
      }
    }
  }
}

// The summary up to its time of computing, without its lines of date and file code.
std::string summary_body(const std::string& summary) {
  std::istringstream lines(summary);
  std::string line, body;
  while (std::getline(lines, line) && line.find("CPU Time") == std::string::npos)
    if (line.find("Date:") == std::string::npos && line.find("PCR file code") == std::string::npos) body += line + "\n";
  return body;
}

// The measured PbSO4 pattern of the example, its phase given by its symbol
// and by its operators: every form builds the same group record (listed
// alike, the same atom-coordinates file, the same site multiplicities) and
// refines to the same agreement factors and the same cell (the operators
// once stopped the run with no reflection).
TEST(QvrunSymmetryOperators, MeasuredPatternRefinesAlikeUnderEveryForm) {
  const std::string example = suite_testing::read_file(std::string(PBSO4_EXAMPLE) + "/pbso4.pcr");
  std::filesystem::copy_file(std::string(PBSO4_EXAMPLE) + "/PBSO4.CWN", suite_testing::scratch_file("PBSO4.CWN"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::string header = "   5   0   0   0   0   0   0       1213.0400   0   0";
  const std::string symbol = "P n m a                  <--Space group symbol";
  ASSERT_NE(example.find(header), std::string::npos);
  ASSERT_NE(example.find(symbol), std::string::npos);
  // with an atom-coordinates file (Jdi 1)
  const auto run = [&](const std::string& code, int isy, const std::string& block) {
    std::string pcr = example;
    pcr.replace(pcr.find(header), header.size(),
                "   5   0   0   0" + Fixed(isy, 0, 4) +
                    "   0   0       1213.0400   0   1\n!Jvi Jdi Hel Sol Mom Ter N_Domains\n   0   1   0   0   0   0   0");
    pcr.replace(pcr.find(symbol), symbol.size(), block);
    std::ofstream(suite_testing::scratch_file(code + ".pcr")) << pcr;
    EXPECT_EQ(Run_Qvrun({code}, code + ".log"), 0) << Scratch(code + ".log");
    return std::pair{R_Factors(Scratch(code + ".log")), Scratch(code + ".out")};
  };
  const auto [r_symbol, by_symbol] = run("bysymbol", 0, symbol);
  ASSERT_EQ(r_symbol.size(), 3u) << Scratch("bysymbol.log");
  const std::string atoms = Scratch("bysymbol1.atm");
  ASSERT_NE(atoms.find("O3_4 "), std::string::npos) << atoms;
  for (const auto& [code, isy, cen, ops] : {std::tuple{"half", -1, 2, pnma_half}, std::tuple{"all", -1, 1, pnma_all},
                                            std::tuple{"numeric", 1, 2, pnma_half}}) {
    const auto [r, listing] = run(code, isy, operator_block("P n m a", isy, cen, 3, ops));
    EXPECT_EQ(r, r_symbol) << code << "\n" << Scratch(std::string(code) + ".log");
    for (const char* name : {"Zero_pat1", "Scale_ph1_pat1"})
      EXPECT_EQ(Refined(listing, name), Refined(by_symbol, name)) << code << " " << name;
    for (const char* line : {" -> The multiplicity of the general position is:", "Reduced Number of S.O.:",
                             "General multiplicity:", "Centrosymmetry:", "Hermann-Mauguin Symbol:"})
      EXPECT_EQ(Last_Line(listing, line), Last_Line(by_symbol, line)) << code;
    EXPECT_EQ(Scratch(std::string(code) + "1.atm"), atoms) << code;
    // the summary, its atoms with their multiplicities and its agreement factors
    EXPECT_EQ(summary_body(Scratch(std::string(code) + ".sum")), summary_body(Scratch("bysymbol.sum"))) << code;
  }
}

// The multiplicity that the atom listing of the set-up gives the atom (the
// last number of its first line); 0 when the listing has no such line.
int listed_multiplicity(const std::string& listing, const std::string& label) {
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != label) continue;
    const std::size_t end = line.find_last_not_of(' ');
    return std::stoi(line.substr(line.find_last_of(' ', end) + 1));
  }
  return 0;
}

// C 1 2/m 1 by all its operators, the copies by its C centring among them
// (one of them written -x-1/2,-y-1/2,-z, the copy of -x,-y,-z modulo the
// cell), under its own symbol, whose lattice letter gives the centring
// again, as text, as numbers and with Cen 2; and under P, which gives none.
// Each atom has the multiplicity of its site as cctbx gives it (2a, 4i, 8j),
// the cell the same content, and the pattern is that of the symbol alone,
// where the copies under the letter C stopped the run (an operator
// repeating another).
TEST(QvrunSymmetryOperators, CentringCopiesAmongTheOperatorsCountOnce) {
  const std::vector<std::string> all{"x,y,z",         "-x,y,-z",          "-x,-y,-z",         "x,-y,z",
                                     "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z", "-x-1/2,-y-1/2,-z", "x+1/2,-y+1/2,z"};
  const std::vector<std::string> half{"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z"};
  const std::vector<std::pair<std::string, int>> sites{{"Fe", 2}, {"O1", 4}, {"O2", 8}};
  const auto run = [](const std::string& code, int isy, const std::string& symmetry) {
    Job job;
    job.patterns[0].job = 3;
    job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.5;
    job.patterns[0].data = "range.dat";
    job.phases[0].isy = isy;
    job.phases[0].symmetry = symmetry;
    job.phases[0].atoms = {"Fe     FE      0.00000  0.00000  0.00000  0.50000   0.25000   0   0   0    0",
                           "                  0.00     0.00     0.00     0.00      0.00",
                           "O1     O       0.10000  0.00000  0.30000  0.60000   0.50000   0   0   0    0",
                           "                  0.00     0.00     0.00     0.00      0.00",
                           "O2     O       0.20000  0.30000  0.40000  0.70000   1.00000   0   0   0    0",
                           "                  0.00     0.00     0.00     0.00      0.00"};
    job.phases[0].cell = {9.0, 5.0, 4.0, 90.0, 105.0, 90.0};
    std::ofstream(suite_testing::scratch_file("range.dat")) << "   10.0 0.05 120.0\n";
    Write_Job(code, job);
    EXPECT_EQ(Run_Qvrun({code}, code + ".log"), 0) << code << "\n" << Scratch(code + ".log");
    return Scratch(code + ".out");
  };
  const std::string by_symbol = run("bysymbol", 0, "C 1 2/m 1                <--Space group symbol");
  const std::vector<Listed_Reflection> truth = Final_Reflections(by_symbol);
  ASSERT_GT(truth.size(), 20u);
  const std::string content = " => The chemical content of the unit cell is: ";
  const std::string cell_content = by_symbol.substr(by_symbol.find(content), 120);
  ASSERT_NE(cell_content.find("2.0000 FE   +   4.0000 O    +   8.0000 O"), std::string::npos) << cell_content;
  for (const auto& [code, isy, cen, symbol, ops] :
       {std::tuple{"all", -1, 1, "C 1 2/m 1", all}, std::tuple{"numeric", 1, 1, "C 1 2/m 1", all},
        std::tuple{"centred", -1, 2, "C 1 2/m 1", half}, std::tuple{"primitive", -1, 1, "P", all}}) {
    const std::string listing = run(code, isy, operator_block(symbol, isy, cen, 2, ops));
    for (const auto& [label, mult] : sites) EXPECT_EQ(listed_multiplicity(listing, label), mult) << code << " " << label;
    EXPECT_EQ(Last_Line(listing, " -> The multiplicity of the general position is:"),
              " -> The multiplicity of the general position is:   8")
        << code;
    ASSERT_NE(listing.find(content), std::string::npos) << code;
    EXPECT_EQ(listing.substr(listing.find(content), 120), cell_content) << code;
    const std::vector<Listed_Reflection> list = Final_Reflections(listing);
    ASSERT_EQ(list.size(), truth.size()) << code;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].mult, truth[i].mult) << code << ", reflection " << i + 1;
      EXPECT_NEAR(list[i].position, truth[i].position, 2e-3) << code << ", reflection " << i + 1;
      EXPECT_NEAR(list[i].icalc, truth[i].icalc, 0.11 + 1e-4 * truth[i].icalc) << code << ", reflection " << i + 1;
    }
  }
}

}  // namespace
