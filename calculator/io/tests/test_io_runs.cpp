// Structure files read and solution files written by the calculator run on a
// keyword file: a CIF formula in each quoting that CIF allows gives the
// formula, weight and density of the file's own items, and the three
// structure-solution files hold one cell content, the SHELXS UNIT line's.
// Fixture: pbso4-start.cif (PbSO4, its formula "O4 Pb S" in double quotes,
// weight 303.26, Z 4).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

std::string run_on(const std::string& keyword_lines, int expected_status = 0) {
  std::ofstream("job.cfl") << keyword_lines;
  const int status = std::system(("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) +
                                  " job.cfl < /dev/null > run.txt 2>&1").c_str());
  EXPECT_EQ(status != 0, expected_status != 0) << keyword_lines;
  return suite_testing::read_file("run.txt");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The formula of _chemical_formula_sum is its text whatever quotes it: the
// weight is the file's own _chemical_formula_weight, the density that of its
// cell (4 x 303.26 / (0.6022 x 318.50 A3) = 6.324 g/cm3).
TEST(IoRuns, CifFormulaInAnyQuotingGivesItsWeightAndDensity) {
  const std::string cif = suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif");
  const std::string item = "_chemical_formula_sum  \"O4 Pb S\"";
  const struct {
    const char* quoting;
    const char* item;
  } cases[] = {
      {"double quotes", "_chemical_formula_sum  \"O4 Pb S\""},
      {"single quotes", "_chemical_formula_sum  'O4 Pb S'"},
      {"value on the next line", "_chemical_formula_sum\n  'O4 Pb S'"},
      {"an apostrophe inside", "_chemical_formula_sum  \"O4 Pb S\"  # it's the sum"},
      {"text field", "_chemical_formula_sum\n;\nO4 Pb\n S\n;"},
      {"triple quotes", "_chemical_formula_sum  '''O4 Pb S'''"},
      {"triple quotes on two lines", "_chemical_formula_sum  \"\"\"O4 Pb\nS\"\"\""},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("pbso4.cif") << replaced(cif, item, c.item);
    const std::string out = run_on("READ_CIF pbso4.cif\n");
    EXPECT_NE(out.find("  >> Molecular formula:  O4 Pb1 S1\n"), std::string::npos) << c.quoting << "\n" << out;
    EXPECT_NE(out.find("  >> Molecular weight:   303.26\n"), std::string::npos) << c.quoting;
    EXPECT_NE(out.find("  >> Density (g/cm3)    =     6.324\n"), std::string::npos) << c.quoting;
    EXPECT_EQ(out.find("incorrect atomic symbol"), std::string::npos) << c.quoting;
  }
}

// Symbol and count pairs of a content text: "PB 4.00 S 4.00 O 16.00".
std::map<std::string, float> pairs_of(const std::string& text) {
  std::istringstream in(text);
  std::map<std::string, float> content;
  for (std::string symbol, count; in >> symbol >> count;) {
    for (char& ch : symbol) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    content[symbol] = std::stof(count);
  }
  return content;
}

std::string line_after(const std::string& text, const std::string& head) {
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return {};
  const std::size_t start = at + head.size();
  return text.substr(start, text.find('\n', start) - start);
}

// SIR97, SHELXS and SUPERFLIP input files of one run carry one cell content,
// the formula times Z: Z given before or after the formula, or, never given,
// estimated from the volume (0.90345 V / M + 0.5 rounded: 6 for C6 H12 O6,
// 180.16 g/mol, in 1000 A3).
TEST(IoRuns, SolutionFilesHoldTheCellContentOfTheUnitLine) {
  const std::string cell = "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.71073\nFILE x.hkl\n";
  const std::string cube = "CELL 10 10 10 90 90 90\nSPGR P 21/c\nWAVE 0.71073\nFILE x.hkl\n";
  const struct {
    const char* name;
    std::string lines;
    float z;
    std::map<std::string, float> content;
  } cases[] = {
      {"CHEM then Z", cell + "CHEM Pb S O4\nZUNIT 4\nCREATE_SOLVE\n", 4, {{"PB", 4}, {"S", 4}, {"O", 16}}},
      {"Z then CHEM", cell + "ZUNIT 4\nCHEM Pb S O4\nCREATE_SOLVE\n", 4, {{"PB", 4}, {"S", 4}, {"O", 16}}},
      {"no Z", cube + "CHEM C6 H12 O6\nSOLVE\n", 6, {{"C", 36}, {"H", 72}, {"O", 36}}},
      {"Z 2", cube + "CHEM C6 H12 O6\nZ 2\nSOLVE\n", 2, {{"C", 12}, {"H", 24}, {"O", 12}}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("x.hkl") << "   1   0   0  100.00    1.00\n   0   1   0   50.00    1.00\n   0   0   0    0.00    0.00\n";
    run_on(c.lines);
    const std::string sir = suite_testing::read_file("tabulon_SIR97.in");
    const std::string shelxs = suite_testing::read_file("tabulon_SHELXS.ins");
    const std::string superflip = suite_testing::read_file("tabulon_SUPERFLIP.in");
    std::istringstream sfac(line_after(shelxs, "SFAC ")), unit(line_after(shelxs, "UNIT "));
    std::map<std::string, float> unit_line;
    for (std::string symbol, count; sfac >> symbol && unit >> count;) {
      for (char& ch : symbol) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      unit_line[symbol] = std::stof(count);
    }
    EXPECT_EQ(unit_line, c.content) << c.name << "\n" << shelxs;
    EXPECT_EQ(pairs_of(line_after(sir, "      Content      ")), c.content) << c.name << "\n" << sir;
    EXPECT_EQ(pairs_of(line_after(superflip, "composition ")), c.content) << c.name << "\n" << superflip;
    EXPECT_FLOAT_EQ(std::stof(line_after(shelxs, "ZERR ")), c.z) << c.name;
  }
}

}  // namespace
