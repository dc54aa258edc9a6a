// Structure files read and solution files written by the calculator run on a
// keyword file: a CIF formula in each quoting that CIF allows gives the
// formula, weight and density of the file's own items, and the three
// structure-solution files hold one cell content, the SHELXS UNIT line's.
// SHELX files whose numbers do not read whole are refused, a SIZE line of one
// is listed, the viewer file's polyhedron is the CONN atom's, and a pattern
// asked for that is not simulated fails the run; the CIF results give the
// temperature of an import file and the value of a WAVE line as given, and
// WRITE_Z the integer part of Z. The CFL files of the suite's other programs
// run through, their own keywords passed over, and the TIDY file takes the
// coordinates into the cell as INSIDE does.
// Fixture: pbso4-start.cif (PbSO4, its formula "O4 Pb S" in double quotes,
// weight 303.26, Z 4).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;
namespace lsu = latx_string_utilities;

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

std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// READ_TIDY_OUT takes the symbol of the group line whole, up to the dash
// before the point group, the bars of -1, -3, -4 and -6 within it: each of
// the 230 groups in its standard symbol, and the rhombohedral groups on
// either axes, is the group of the number the line gives. One run reads them
// all, each file with its own group line, and lists the group it took.
TEST(IoRuns, TidyGroupLinesGiveEveryGroupWhole) {
  namespace lcs = latx_crystallographic_symmetry;
  suite_testing::in_scratch_dir here;
  struct Line {
    int number;
    std::string symbol;
  };
  std::vector<Line> lines;
  for (int n = 1; n <= 230; ++n) {
    lcs::Space_Group_Type g;
    lcs::Set_SpaceGroup(std::to_string(n), g);
    ASSERT_FALSE(lcs::err_symm) << n;
    lines.push_back({n, lsu::trim(g.HM_Symb)});
    if (lines.back().symbol[0] == 'R')
      for (const char* axes : {":R", ":H"}) lines.push_back({n, lsu::trim(g.HM_Symb.substr(0, g.HM_Symb.find(':'))) + axes});
  }
  std::string keywords;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string name = "g" + std::to_string(i + 1) + ".out";
    // As TIDY writes it: the number, the symbol, a dash and the point group.
    std::ofstream(name) << "(" << std::setw(4) << lines[i].number << ")  " << lines[i].symbol << "  - "
                        << (lines[i].symbol.find('-') != std::string::npos ? "-3m" : "2/m") << "\nATOM  Na1  1(a)  0 0 0  xxxx\n";
    keywords += "READ_TIDY_OUT " + name + "\n";
  }
  const std::string screen = run_on(keywords);
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string name = "g" + std::to_string(i + 1) + ".out";
    at = screen.find(". TIDY output file: " + name + "\n", at);
    ASSERT_NE(at, std::string::npos) << name;
    const std::size_t next = screen.find(". TIDY output file: ", at + 1);
    const std::string block = screen.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::ostringstream number;
    number << "IT # : " << std::setw(3) << lines[i].number << "\n";
    EXPECT_NE(block.find(number.str()), std::string::npos) << lines[i].symbol << "\n" << block;
    EXPECT_EQ(block.find("Unknown space-group symbol"), std::string::npos) << lines[i].symbol << "\n" << block;
    // The axes of a rhombohedral group are those the symbol names (the
    // hexagonal ones are the group's symbol alone).
    if (lines[i].symbol.ends_with(":R") || lines[i].symbol.ends_with(":H")) {
      EXPECT_EQ(block.find(":r\n") != std::string::npos, lines[i].symbol.ends_with(":R")) << lines[i].symbol << "\n" << block;
    }
  }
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
    EXPECT_NE(out.find("  >> Molecular formula:  O4 Pb S\n"), std::string::npos) << c.quoting << "\n" << out;
    EXPECT_NE(out.find("  >> Molecular weight:   303.26\n"), std::string::npos) << c.quoting;
    EXPECT_NE(out.find("  >> Density (g/cm3)    =     6.324\n"), std::string::npos) << c.quoting;
    EXPECT_EQ(out.find("incorrect atomic symbol"), std::string::npos) << c.quoting;
  }
}

// A Z of a CIF that is no number of formula units (0 or less, 100000 or more)
// is said and not taken: the atoms of the file give it, and with it the
// density of the structure.
TEST(IoRuns, CifZThatIsNoNumberOfFormulaUnitsIsNotTaken) {
  const std::string cif = suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif");
  for (const char* z : {"0", "-4", "1e30", "100000"}) {
    suite_testing::in_scratch_dir here;
    std::ofstream("pbso4.cif") << replaced(cif, "_cell_formula_units_Z  4", std::string("_cell_formula_units_Z  ") + z);
    const std::string out = run_on("READ_CIF pbso4.cif\n");
    EXPECT_NE(out.find("   > _cell_formula_units_Z of pbso4.cif: \"" + std::string(z) +
                       "\" is no number of formula units (above 0, below 100000): it is not taken\n"),
              std::string::npos)
        << z << "\n" << out;
    EXPECT_NE(out.find("  >> Density (g/cm3)    =     6.324\n"), std::string::npos) << z << "\n" << out;
  }
}

// The formula in every form the field's programs write: the dictionary's,
// with or without a count of 1, whole counts with decimals, fractional counts,
// and the count written apart from its symbol by older files of this suite,
// groups in parentheses and symbols run together. The formula only describes the structure: a
// species that is no element, or a formula that does not read, is said and
// the species and weight are those of the atoms (O4 Pb S in the cell of Z 4).
TEST(IoRuns, CifFormulaInEveryWrittenFormGivesItsWeight) {
  const std::string cif = suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif");
  const struct {
    const char* formula;
    std::vector<const char*> shown, absent;
    int status = 0;
  } cases[] = {
      {"'O4 Pb S'", {"  >> Molecular formula:  O4 Pb S\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"'O4 Pb1 S1'", {"  >> Molecular formula:  O4 Pb S\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"'O 4.00 Pb S 1.0'", {"  >> Molecular formula:  O4 Pb S\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"'O2 Pb0.5 S0.50'", {"  >> Molecular formula:  O2 Pb0.5 S0.5\n", "  >> Molecular weight:   151.63\n"}, {"!!!", "WRONG"}},
      {"'O 2.00 Pb 0.50 S0.5'", {"  >> Molecular formula:  O2 Pb0.5 S0.5\n", "  >> Molecular weight:   151.63\n"}, {"!!!", "WRONG"}},
      {"'Pb (S O4)'", {"  >> Molecular formula:  Pb S O4\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"'Pb0.5 (S O2)2'",
       {"  >> Molecular formula:  Pb0.5 S2 O4\n", "  >> Molecular weight:   231.72\n"},
       {"!!!", "WRONG"}},
      // symbols run together, each begun by a capital, quoted or not (the run failed: "PbSO: incorrect atomic symbol")
      {"'PbSO4'", {"  >> Molecular formula:  Pb S O4\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"PbSO4", {"  >> Molecular formula:  Pb S O4\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"'O4PbS'", {"  >> Molecular formula:  O4 Pb S\n", "  >> Molecular weight:   303.26\n"}, {"!!!", "WRONG"}},
      {"'O4 Pb S Xx'",
       {"   > _chemical_formula_sum of pbso4.cif names Xx, which is no element: the species are taken from the atoms\n",
        "  >> Molecular weight:   303.26\n"},
       {"!!!", "WRONG", "unknown"}},
      {"'4 O Pb S'",
       {"   > _chemical_formula_sum of pbso4.cif, '4 O Pb S', does not read: the species are taken from the atoms\n",
        "  >> Molecular weight:   303.26\n"},
       {"!!!", "WRONG"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("pbso4.cif") << replaced(cif, "_chemical_formula_sum  \"O4 Pb S\"", std::string("_chemical_formula_sum ") + c.formula);
    const std::string out = run_on("READ_CIF pbso4.cif\n", c.status);
    for (const char* text : c.shown) EXPECT_NE(out.find(text), std::string::npos) << c.formula << ": " << text << "\n" << out;
    for (const char* text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << c.formula << ": " << text;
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

// SIR97 and SHELXS input files of one run carry one cell content, the
// formula times Z, Z given before or after the formula, and SUPERFLIP's
// composition the formula itself.
TEST(IoRuns, SolutionFilesHoldTheCellContentOfTheUnitLine) {
  const std::string cell = "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.71073\nFILE x.hkl\n";
  const std::string cube = "CELL 10 10 10 90 90 90\nSPGR P 21/c\nWAVE 0.71073\nFILE x.hkl\n";
  const struct {
    const char* name;
    std::string lines;
    float z;
    std::map<std::string, float> content;
    const char* formula;
  } cases[] = {
      {"CHEM then Z", cell + "CHEM Pb S O4\nZUNIT 4\nCREATE_SOLVE\n", 4, {{"PB", 4}, {"S", 4}, {"O", 16}}, "Pb S O4"},
      {"Z then CHEM", cell + "ZUNIT 4\nCHEM Pb S O4\nCREATE_SOLVE\n", 4, {{"PB", 4}, {"S", 4}, {"O", 16}}, "Pb S O4"},
      {"Z 2", cube + "CHEM C6 H12 O6\nZ 2\nSOLVE\n", 2, {{"C", 12}, {"H", 24}, {"O", 12}}, "C6 H12 O6"},
      {"Z 1", cube + "CHEM C6 H12 O6\nZ 1\nSOLVE\n", 1, {{"C", 6}, {"H", 12}, {"O", 6}}, "C6 H12 O6"},
      // Counts of 10000 and more take the columns they need.
      {"large counts", "CELL 100 100 100 90 90 90\nSPGR P 21/c\nWAVE 0.71073\nFILE x.hkl\nCHEM C3000 H5000.5\nZ 4\nSOLVE\n",
       4, {{"C", 12000}, {"H", 20002}}, "C3000 H5000.5"},
      {"Z of five digits", "CELL 100 100 100 90 90 90\nSPGR P 1\nWAVE 0.71073\nFILE x.hkl\nCHEM C H2\nZ 12000\nSOLVE\n", 12000,
       {{"C", 12000}, {"H", 24000}}, "C H2"},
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
    EXPECT_EQ(line_after(superflip, "\ncomposition "), c.formula) << c.name << "\n" << superflip;
    EXPECT_FLOAT_EQ(std::stof(line_after(shelxs, "ZERR ")), c.z) << c.name;
    // struct.cif counts the same atoms in its atom type loop.
    const std::string cif = suite_testing::read_file("struct.cif");
    const std::size_t loop_at = cif.find("_atom_type_number_in_cell\n");
    std::istringstream types(loop_at == std::string::npos ? "" : cif.substr(loop_at));
    types.ignore(1 << 10, '\n');
    std::map<std::string, float> loop;
    for (std::string symbol, count; types >> symbol && symbol[0] != '_' && types >> count;) {
      for (char& ch : symbol) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      loop[symbol] = std::stof(count);
    }
    EXPECT_EQ(loop, c.content) << c.name;
    EXPECT_EQ(lsu::trim(lsu::adjustl(line_after(cif, "\n_cell_formula_units_Z "))), std::to_string(int(c.z))) << c.name << "\n" << cif;
  }
}

// A group that a SHELX file's operators build outside the table (B 1 21/d 1)
// has no symbol for the SIR97 input, which names the group by its symbol: the
// SIR keyword refuses it and fails the run; among the structure-solution files
// the SHELXS and SUPERFLIP inputs, which list the operators, are written
// without it. A tabulated group gives its symbol.
TEST(IoRuns, TheSirInputNeedsTheSymbolOfItsGroup) {
  suite_testing::in_scratch_dir here;
  std::ofstream("g.ins") << "TITL FeSbS\nCELL 0.71073 10.026 5.936 6.689 90 90 90\nZERR 8 0 0 0 0 0 0\nLATT 6\n"
                            "SYMM -X+1/4, Y+1/2, -Z+3/4\nSFAC FE SB S\nUNIT 8 8 8\n"
                            "FE1 1 0.1 0.0 0.3 11.0 0.01\nSB1 2 0.2 0.3 0.1 11.0 0.01\nS1 3 0.3 0.6 0.2 11.0 0.01\nEND\n";
  std::ofstream("g.hkl") << "   2   0   0   10.00    1.00\n   0   0   0    0.00    0.00\n";
  const std::string refused = "  >>> The space group was built from its operators and has no symbol: the input file "
                              "for SIR97, which names the group by its symbol, is not written <<<";
  const std::string alone = run_on("READ_INS g.ins\nFILE g.hkl\nSIR\n", 1);
  EXPECT_NE(alone.find(refused), std::string::npos) << alone;
  EXPECT_FALSE(std::filesystem::exists("tabulon_SIR97.in"));
  const std::string solve = run_on("READ_INS g.ins\nFILE g.hkl\nCHEM Fe Sb S\nZUNIT 8\nCREATE_SOLVE\n");
  EXPECT_NE(solve.find(refused), std::string::npos) << solve;
  EXPECT_FALSE(std::filesystem::exists("tabulon_SIR97.in"));
  EXPECT_NE(suite_testing::read_file("tabulon_SHELXS.ins").find("LATT      6\n"), std::string::npos);
  EXPECT_NE(suite_testing::read_file("tabulon_SUPERFLIP.in").find("-x1+1/4  x2+1/2  -x3+3/4"), std::string::npos);

  const std::string tabulated = replaced(suite_testing::read_file("g.ins"), "SYMM -X+1/4, Y+1/2, -Z+3/4", "SYMM -X, Y+1/2, -Z+1/2");
  std::ofstream("p.ins") << replaced(tabulated, "LATT 6", "LATT 1");
  run_on("READ_INS p.ins\nFILE g.hkl\nSIR\n");
  const std::string sir = suite_testing::read_file("tabulon_SIR97.in");
  EXPECT_NE(sir.find("\n      Space        P 1 21/c 1\n"), std::string::npos) << sir;
}

// A SHELX result file: a cell, the inversion and a screw axis, two free
// variables and two atoms.
const std::string shelx_res =
    "TITL job in P2(1)/c\n"
    "CELL 0.71073   5.4321   7.6543  10.9876  90.000 101.234  90.000\n"
    "ZERR    4.00   0.0005   0.0007   0.0009   0.000   0.003   0.000\n"
    "LATT 1\n"
    "SYMM -X, 0.5+Y, 0.5-Z\n"
    "SFAC C H O\n"
    "UNIT 8 16 8\n"
    "L.S. 10\n"
    "WGHT    0.045300    0.123400\n"
    "FVAR       0.54321   0.5\n"
    "O1    3    0.123456    0.234567    0.345678    11.00000    0.02345\n"
    "C1    1    0.234567    0.345678    0.456789    21.00000    0.02100\n"
    "HKLF 4\n"
    "END\n";

// A SHELX file is taken only when each of its numbers reads whole: a number
// of which only a part reads (1.2.3), in an instruction the calculator reads
// or in one it keeps, stops the run naming the file, the line and the
// number; the instructions whose words are not all numbers (restraints on
// atoms, the operators of SYMM and EQIV, comments) are taken as they stand.
// So does a real where a whole number stands, an atom line that the reader
// cannot take, and a U beyond what a B of the structure files holds.
TEST(IoRuns, ShelxNumbersThatDoNotReadWholeAreRefused) {
  const struct {
    const char* from;
    const char* to;
    const char* message;  // empty: the file is taken
  } cases[] = {
      {"ZERR    4.00", "ZERR    1.2.3", "Error in job.res at line 3: the number '1.2.3' of ZERR cannot be read"},
      {"LATT 1", "LATT 1.2.3", "Error in job.res at line 4: the number '1.2.3' of LATT cannot be read"},
      {"LATT 1", "LATT one", "Error in job.res at line 4: the number 'one' of LATT cannot be read"},
      {"0.5+Y", "1.2.3+Y", "Error in job.res at line 5: the number '1.2.3' of SYMM cannot be read"},
      {"L.S. 10", "L.S. 1.2.3", "Error in job.res at line 8: the number '1.2.3' of L.S. cannot be read"},
      {"0.123400", "0.1.2", "Error in job.res at line 9: the number '0.1.2' of WGHT cannot be read"},
      {"   0.5\n", "   0..5\n", "Error in job.res at line 10: the number '0..5' of FVAR cannot be read"},
      {"HKLF 4", "HKLF 4.0.0", "Error in job.res at line 13: the number '4.0.0' of HKLF cannot be read"},
      {"L.S. 10", "EQIV $1 1-x, 1.5.5-y, -z\nL.S. 10",
       "Error in job.res at line 8: the number '1.5.5' of EQIV cannot be read"},
      {"L.S. 10", "EQIV $1 1-x, 1/2+y, 1/2-z\nDFIX 1.54 0.02 C1 O1_$1\nREM 1.2.3 in a comment\nL.S. 10 ! ten 1.2.3", ""},
      // A lattice number and a Z are whole numbers; a number is decimal.
      {"LATT 1", "LATT 1.5", "Error in job.res at line 4: the number '1.5' of LATT is no whole number"},
      {"LATT 1", "LATT 0x1", "Error in job.res at line 4: the number '0x1' of LATT cannot be read"},
      {"ZERR    4.00", "ZERR    4.5", "Error in job.res at line 3: the number '4.5' of ZERR is no whole number"},
      {"0.045300", "inf", "Error in job.res at line 9: the number 'inf' of WGHT cannot be read"},
      // An atom line that the reader cannot take is not dropped without a word.
      {"0.345678    0.456789    21.00000    0.02100", "0.34",
       "Error in job.res at line 12: the atom line of C1 gives 3 numbers, where an atom takes its SFAC number, x, y "
       "and z at least"},
      {"21.00000    0.02100", "21.00000    0.02100 0.1 0.2",
       "Error in job.res at line 12: the atom line of C1 gives 8 numbers, where an atom line gives 4 to 7 numbers or 11"},
      // A U of a B of -10 A2 or less, or of one no float holds; a negative one is a riding atom's factor.
      {"0.02100\n", "1e37\n", "Atom C1 of job.res: its U, 0.100000E+38 A2, gives a B beyond the range of a real"},
      {"0.02100\n", "-0.2\n", "Atom C1 of job.res: its U, -0.200000 A2, is a B of -10 A2 or less"},
      {"0.02100\n", "-1.2\n", ""},
      // A calculator keyword with numbers is no atom line; nor is an atom continued on the next line.
      {"L.S. 10", "MAT 1 0 0 0 1 0 0 0 1\nL.S. 10", ""},
      // Nor are the instructions of a substructure search.
      {"L.S. 10", "FIND 160\nMIND -3.5\nNTRY 250\nSEED 1\nL.S. 10", ""},
      {"21.00000    0.02100", "21.00000 =\n   0.02100", ""},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::string text = shelx_res;
    if (const std::size_t at = text.find(c.from); at != std::string::npos) text.replace(at, std::string(c.from).size(), c.to);
    std::ofstream("job.res") << text;
    const int status = run_tabulon({"job.res"});
    const std::string out = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status != 0, *c.message != '\0') << c.to << "\n" << out;
    if (*c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << c.to << "\n" << out;
    } else {
      EXPECT_NE(out.find("     >> SPACE GROUP : P 1 21/c 1"), std::string::npos) << c.to << "\n" << out;
    }
  }
}

// A SHELX file refused is a refused request like any other, in a typed
// session and in a keyword file alike: the structure held before it stays
// (cell, atoms) and the lines after it run; the session ends 0, the keyword
// file 1. The read ended the program before, the lines after it not run.
TEST(IoRuns, ShelxFileRefusedLeavesTheStructureBeforeIt) {
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"5.4321", "abc", "Error in job.res at line 2: the number 'abc' of CELL cannot be read"},
      {"UNIT 8 16 8", "UNIT x8 16 8",
       "The UNIT line 7 of job.res cannot be taken: its field 1, \"x8\", is not a number (of the 3 species of SFAC)"},
      {"UNIT 8 16 8", "UNIT 8 16 eight",
       "The UNIT line 7 of job.res cannot be taken: its field 3, \"eight\", is not a number (of the 3 species of SFAC)"},
      {"UNIT 8 16 8", "UNIT 8 16", "The UNIT line 7 of job.res cannot be taken: it gives 2 numbers for the 3 species"},
      {"0.02100\n", "-0.2\n", "Atom C1 of job.res: its U, -0.200000 A2, is a B of -10 A2 or less"},
      // More species than the 15 held, said of the SFAC line that names the
      // 16th, where the line was cut without a word and its UNIT line refused.
      {"SFAC C H O\nUNIT 8 16 8", "SFAC C H O N S P F CL BR I NA K CA MG FE\nSFAC CU\nUNIT 8 16 8 1 1 1 1 1 1 1 1 1 1 1 1 1",
       "The SFAC line 7 of job.res cannot be taken: the SFAC lines name 16 species, more than the 15 that are held"},
      // A free variable the FVAR line does not give, said with the atom's line.
      {"21.00000", "31.00000",
       "Error in job.res: => The occupancy of atom C1 refers to free variable 3, but the file gives 2, line 12"},
  };
  const std::string before = "CELL 4 5 6\nSPGR P 1\nATOM X1 C 0.1 0.2 0.3\n";
  const std::string after = "WRITE_CELL\nLIST_ATOMS\n";
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("job.res") << replaced(shelx_res, c.from, c.to);
    for (const bool typed : {true, false}) {
      const std::string lines = before + "READ_INS job.res\n" + after;
      std::ofstream("job.cfl") << lines;
      const int status = typed ? run_tabulon({}, lines + "END\n0\n") : run_tabulon({"job.cfl"});
      const std::string out = suite_testing::read_file("screen.txt");
      const std::string way = typed ? " typed" : " in job.cfl";
      EXPECT_EQ(status, typed ? 0 : 1) << c.to << way;
      EXPECT_NE(out.find(c.message), std::string::npos) << c.to << way << "\n" << out;
      EXPECT_NE(out.find("> job.res is not read: the structure is the one held before it"), std::string::npos)
          << c.to << way << "\n" << out;
      EXPECT_EQ(out.find("Program will be stopped"), std::string::npos) << c.to << way;
      EXPECT_NE(out.find("                   .     a =      4.00000 A\n"), std::string::npos) << c.to << way << "\n" << out;
      EXPECT_NE(out.find("       1   X1       C        0.10000   0.20000   0.30000"), std::string::npos) << c.to << way;
      EXPECT_EQ(out.find("       2   "), std::string::npos) << c.to << way;
    }
  }
  // With no structure before it, none is held: the cell is not known.
  suite_testing::in_scratch_dir here;
  std::ofstream("job.res") << replaced(shelx_res, "5.4321", "abc");
  EXPECT_EQ(run_tabulon({}, "READ_INS job.res\nWRITE_CELL\nEND\n0\n"), 0);
  const std::string out = suite_testing::read_file("screen.txt");
  EXPECT_NE(out.find("> job.res is not read: no structure is held"), std::string::npos) << out;
  EXPECT_NE(out.find("Cell parameters has to be known for WRITE_CELL keyword"), std::string::npos) << out;
}

// SHELX reads 80 columns of a line: an atom line longer is counted in them,
// a continuation mark "=" past them is said to be lost with the line after
// it, and a line of numbers alone, no atom (a name begins with a letter),
// is said to be passed over, naming the file and the line.
TEST(IoRuns, ShelxLinesAreReadInTheir80Columns) {
  const std::string o1 = "O1    3    0.123456    0.234567    0.345678    11.00000    0.02345";
  // The line with its continuation mark in column 81.
  const auto marked_in_81 = [](std::string line) {
    line.resize(80, ' ');
    return line + "=";
  };
  const struct {
    std::string to;
    std::vector<std::string> said;
    bool refused;
  } cases[] = {
      {o1 + "    0.02456 0.02567 0.00123 0.00234 0.00345",
       {"Error in job.res at line 11: the atom line of O1 gives 8 numbers in the 80 columns that SHELX reads, where an "
        "atom line gives 4 to 7 numbers or 11"},
       true},
      // Its mark lost, the atom of nine words is no atom line.
      {marked_in_81("O1 3 0.123456 0.234567 0.345678 11.00000 0.02345 0.02456 0.02567") + "\n   0.00123 0.00234 0.00345",
       {"Warning: line 11 of job.res runs past the 80 columns that SHELX reads: its continuation mark \"=\" in column 81 "
        "is not read, and the line after it is not taken with it",
        "Error in job.res at line 11: the atom line of O1 gives 8 numbers in the 80 columns"},
       true},
      // One of eight words reads as an atom with its U and a peak height, the six U lost.
      {marked_in_81(o1 + "    0.02456") + "\n   0.02567 0.00123 0.00234 0.00345",
       {"Warning: line 11 of job.res runs past the 80 columns that SHELX reads: its continuation mark \"=\" in column 81"},
       false},
      {o1 + "\n   0.02 0.03 0 0 0",
       {"Warning: line 12 of job.res holds numbers alone, no SHELX instruction or atom: it is passed over (the line before "
        "it would end in \"=\" to be continued on it)"},
       false},
      // A file included by SHELXL begins with a sign and is no number.
      {o1 + "\n+include_some.dfx", {}, false},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("job.res") << replaced(shelx_res, o1, c.to);
    const int status = run_tabulon({"job.res"});
    const std::string out = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status != 0, c.refused) << c.to << "\n" << out;
    for (const std::string& text : c.said) EXPECT_NE(out.find(text), std::string::npos) << c.to << "\n" << out;
    if (c.said.empty()) {
      EXPECT_EQ(out.find("Warning: line"), std::string::npos) << c.to << "\n" << out;
    }
    if (!c.refused) {
      // The atoms of the file, O1 isotropic, and no other.
      EXPECT_NE(out.find("      1 O1   O      0.12346   0.23457   0.34568   1.00000   0.02345   4"), std::string::npos) << out;
      EXPECT_NE(out.find("      2 C1   C      0.23457   0.34568   0.45679"), std::string::npos) << out;
      EXPECT_EQ(out.find("      3 "), std::string::npos) << out;
    }
  }
}

// The control file of a SHELX file, job_INS.PCR, runs in the refinement
// program under its code, job_INS, as it would where names have no case:
// the program takes CODE.PCR when there is no CODE.pcr and rewrites it in
// place, and CODE.pcr when there is one.
TEST(IoRuns, ControlFileOfAShelxFileRunsUnderItsCode) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.res") << shelx_res;
  std::ofstream("job.cfl") << "READ_INS job.res\nCREATE_PCR\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  ASSERT_TRUE(fs::exists("job_INS.PCR"));
  ASSERT_FALSE(fs::exists("job_INS.pcr"));
  for (const char* code : {"job_INS", "job_INS.PCR"}) {
    ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {code}, {.output = "qvrun.txt", .errors_to_output = true}), 0)
        << code << "\n" << suite_testing::read_file("qvrun.txt");
    EXPECT_NE(suite_testing::read_file("job_INS.out").find("\n O1 "), std::string::npos) << code;
    EXPECT_NE(suite_testing::read_file("job_INS.PCR").find("PCR-file: job_INS"), std::string::npos) << code;
    EXPECT_FALSE(fs::exists("job_INS.pcr")) << code;
  }
  // Both there: the name in lower case is the control file.
  std::string lower = suite_testing::read_file("job_INS.PCR");
  lower.replace(0, lower.find('\n'), "COMM the lower-case file");
  std::ofstream("job_INS.pcr") << lower;
  ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"job_INS"}, {.output = "qvrun.txt", .errors_to_output = true}), 0)
      << suite_testing::read_file("qvrun.txt");
  EXPECT_NE(suite_testing::read_file("job_INS.out").find("the lower-case file"), std::string::npos);
  EXPECT_EQ(suite_testing::read_file("job_INS.PCR").find("the lower-case file"), std::string::npos);
}

// The control file writes the cell as it was typed: the SHELX file's
// 10.9876 and 101.234, which came through the reader a float below them
// (F10.6 wrote 10.987599 and 101.233994), and a CIF's angle of 89.475, whose
// float F10.6 writes 89.474998. A value of more decimals than its field is
// rounded from its float: the x of 0.362645 is 0.36265 in F8.5.
TEST(IoRuns, ControlFileWritesTheCellAsTyped) {
  suite_testing::in_scratch_dir here;
  const std::string cif = suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif");
  std::string rhombohedral = cif;
  for (const char* angle : {"_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"}) {
    const std::size_t at = rhombohedral.find(angle);
    ASSERT_NE(at, std::string::npos) << angle;
    rhombohedral.replace(at, rhombohedral.find('\n', at) - at, std::string(angle) + " 89.475");
  }
  rhombohedral.replace(rhombohedral.find("Pb   0.18820"), 12, "Pb   0.362645");
  std::ofstream("job.res") << shelx_res;
  std::ofstream("angles.cif") << rhombohedral;
  const struct {
    const char* keywords;
    const char* file;
    std::vector<const char*> lines;
  } cases[] = {{"READ_INS job.res\nCREATE_PCR\n", "job_INS.PCR",
                {"   5.432100   7.654300  10.987600  90.000000 101.234000  90.000000\n"}},
               {"READ_CIF angles.cif\nCREATE_PCR\n", "angles_CIF.PCR",
                {"  89.475000  89.475000  89.475000\n", "\nPb      Pb    0.36265  0.25000  0.16700"}}};
  for (const auto& c : cases) {
    std::ofstream("job.cfl") << c.keywords;
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
    const std::string pcr = suite_testing::read_file(c.file);
    for (const char* line : c.lines) EXPECT_NE(pcr.find(line), std::string::npos) << c.file << "\n" << line << pcr;
  }
}

// A SHELX file and a keyword file with CRLF line ends read as they do with
// LF alone: the run says and writes the same.
TEST(IoRuns, CrlfLineEndsReadAsLineEnds) {
  const std::string keywords = "TITLE PbSO4\nCELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\n"
                               "ATOM Pb Pb 0.18738 0.25 0.16728 1.51\nATOM O3 O 0.08081 0.02706 0.80929 1.432\n";
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"job.res", shelx_res}, {"job.cfl", keywords}}) {
    std::string screens[2];
    for (int crlf = 0; crlf < 2; ++crlf) {
      suite_testing::in_scratch_dir here;
      std::ofstream(name, std::ios::binary) << (crlf ? replaced_all(text, "\n", "\r\n") : text);
      EXPECT_EQ(run_tabulon({name}), 0) << name << (crlf ? " with CRLF" : "");
      screens[crlf] = suite_testing::read_file("screen.txt");
    }
    EXPECT_EQ(screens[1], screens[0]) << name;
    EXPECT_EQ(screens[1].find('\r'), std::string::npos) << name;
  }
}

// An instruction of a SHELX file is the first word of its line: a title that
// speaks of the unit cell and a remark that names instructions with numbers
// after them leave what READ_INS lists as the file without them gives.
TEST(IoRuns, InstructionWordsInTitleAndRemarkAreNoInstructions) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.ins") << shelx_res;
  const std::string plain = run_on("READ_INS job.ins\n");
  ASSERT_NE(plain.find("    . CELL:     5.4321    7.6543   10.9876   90.0000  101.2340   90.0000\n"), std::string::npos) << plain;
  const std::string text = replaced(shelx_res, "TITL job in P2(1)/c\n",
                              "TITL unit cell of NaCl\nREM CELL 0.5 1 1 1 90 90 90, LATT -1, SYMM X,-Y,Z, SFAC Fe, UNIT 9, "
                              "ZERR 9 from a cell search\n");
  std::ofstream("job.ins") << text;
  const std::string words = run_on("READ_INS job.ins\n");
  EXPECT_NE(words.find("    . TITL: unit cell of NaCl\n"), std::string::npos) << words;
  EXPECT_EQ(replaced(words, "TITL: unit cell of NaCl", "TITL: job in P2(1)/c"), plain);
}

// The calculator's own SIZE line in a SHELX file gives the crystal, listed
// as the SIZE keyword lists it, wherever the line stands: among the
// instructions, or after HKLF, before END or after it (the lines after HKLF
// were not looked at), and the CFL file written of the structure gives it.
TEST(IoRuns, SizeLineOfAShelxFileListsTheCrystal) {
  for (const char* before : {"SFAC", "END", "\n"}) {
    suite_testing::in_scratch_dir here;
    std::string text = shelx_res;
    if (*before == '\n') text += "SIZE 0.3 0.2 0.1\n";
    else text.insert(text.find(before), "SIZE 0.3 0.2 0.1\n");
    std::ofstream("job.ins") << text;
    const std::string out = run_on("READ_INS job.ins\nCREATE_CFL\n");
    for (const char* line : {"          Crystal dimensions", "            > Crystal size (mm)   :   0.300  0.200  0.100",
                             "      . Crystal volume (mm3)             :  0.00600"})
      EXPECT_NE(out.find(line), std::string::npos) << before << ": " << line << "\n" << out;
    EXPECT_NE(suite_testing::read_file("job_INS.CFL").find("\nSIZE    0.300  0.200  0.100\n"), std::string::npos) << before;
  }
}

// A wavelength or a crystal dimension of a structure file that is not above
// 0 is said with its file, line and field, or its item, and not taken, as the
// WAVE and SIZE keywords refuse theirs: the structure is read, the thetas
// use the wavelength typed before it, and the run fails. The SHELX CELL
// wavelength -1.5 gave negative thetas, and a negative dimension an
// equivalent radius NaN.
TEST(IoRuns, WavelengthAndSizeOfAStructureFileAreAbove0) {
  const std::string hkl = "HKL 1 0 0\n";
  const char* const theta = "          1.00   0.00   0.00              5.3280         0.0938         1.1793         6.4659";
  suite_testing::in_scratch_dir here;
  std::string res = replaced(shelx_res, "CELL 0.71073", "CELL -1.5");
  res.insert(res.find("SFAC"), "SIZE 0.3 -0.2 0.1\n");
  std::ofstream("job.ins") << res;
  std::string out = run_on("WAVE 1.2\nREAD_INS job.ins\n" + hkl, 1);
  for (const char* said : {"   >> job.ins, line 2, field 1 (wavelength): \"-1.500000\" is not a wavelength above 0\n",
                           "   >> job.ins, line 6, field 2: \"-0.2\" is not a crystal dimension above 0 (mm)\n", theta})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
  std::string cif = suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif");
  cif = replaced(cif, "_cell_angle_gamma  90\n",
                 "_cell_angle_gamma  90\n_diffrn_radiation_wavelength 0\n_exptl_crystal_size_max 0.3\n"
                 "_exptl_crystal_size_mid -0.2\n_exptl_crystal_size_min 0.1\n");
  std::ofstream("job.cif") << cif;
  // The line of the item's value: on the item's line, on the line after it,
  // or the first row of a loop.
  const auto line_after_gamma = [&](int k) {
    return " line " + std::to_string(std::count(cif.begin(), cif.begin() + std::ptrdiff_t(cif.find("_cell_angle_gamma")), '\n') + 1 + k);
  };
  out = run_on("WAVE 1.2\nREAD_CIF job.cif\n" + hkl, 1);
  for (const std::string& said :
       {"  > job.cif" + line_after_gamma(1) + ": _diffrn_radiation_wavelength 0 is not a wavelength above 0: it is not taken\n",
        "  > job.cif" + line_after_gamma(3) + ": _exptl_crystal_size_mid -0.2 is not a crystal dimension above 0 (mm): it is not "
                                             "taken\n"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
  cif = replaced(replaced(cif, "_diffrn_radiation_wavelength 0\n",
                          "loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n-0.71 1\n"),
                 "_exptl_crystal_size_max 0.3\n", "_exptl_crystal_size_max\n-0.3\n");
  std::ofstream("job.cif") << cif;
  out = run_on("WAVE 1.2\nREAD_CIF job.cif\n" + hkl, 1);
  for (const std::string& said :
       {"  > job.cif" + line_after_gamma(4) + ": _diffrn_radiation_wavelength -0.71 is not a wavelength above 0: it is not taken\n",
        "  > job.cif" + line_after_gamma(6) + ": _exptl_crystal_size_max -0.3 is not a crystal dimension above 0 (mm): it is not "
                                             "taken\n"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
}

// READ_NREPORT reads the report it names, nreport.html of the folder when it
// names none, and a report that is not there is named as given, where every
// report named was answered ">>> nreport.html does not exist !".
TEST(IoRuns, TheReportReadIsTheOneNamed) {
  const struct {
    const char* line;
    const char* shown;
    const char* absent;
  } cases[] = {
      {"READ_NREPORT job.rep", "    *** Crystal of job.rep ***\n", "nreport.html"},
      {"READ_NREPORT", "    *** Crystal of nreport.html ***\n", "job.rep"},
      {"READ_NREPORT missing.rep", "   >>> missing.rep does not exist !\n", "nreport.html"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    std::ofstream("job.rep") << "<HTML><H2>Crystal of job.rep</H2></HTML>\n";
    std::ofstream("nreport.html") << "<HTML><H2>Crystal of nreport.html</H2></HTML>\n";
    ASSERT_EQ(run_tabulon({}, std::string(c.line) + "\nEND\n0\n"), 0) << c.line;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.line << "\n" << screen;
    EXPECT_EQ(screen.find(c.absent, screen.find("Input command: READ_NREPORT") + 40), std::string::npos)
        << c.line << "\n" << screen;
  }
}

// The browser of READ_NREPORT is the one its line asks for, as its parser
// read it: BROWSE, or a word of it (BROWSER), opens the report named in the
// settings' browser, and a report named with its extension is the report
// whatever its name begins with, where BROWSER listed nreport.html as text
// without a word and browse.html was taken for BROWSE.
TEST(IoRuns, TheReportIsBrowsedAsItsLineAsks) {
  const struct {
    const char* lines;
    const char* opened;  // the report the browser got, or none
    const char* listed;  // a line of the report listed as text, or none
  } cases[] = {
      {"READ_NREPORT BROWSER\n", "nreport.html", nullptr},
      {"READ_NREPORT job.rep BROWSE\nWRITE_CELL\n", "job.rep", nullptr},
      {"READ_NREPORT browse.html\n", nullptr, "    *** Crystal of browse.html ***\n"},
  };
  const char* const file = "job.cfl";
  for (const auto& c : cases) {
    {
      suite_testing::in_scratch_dir here;
      tabulon_runs::empty_folder();
      for (const char* report : {"job.rep", "nreport.html", "browse.html"})
        std::ofstream(report) << "<HTML><H2>Crystal of " << report << "</H2></HTML>\n";
      std::ofstream("browser.sh") << "#!/bin/sh\necho \"$1\" >> opened.txt\n";
      fs::permissions("browser.sh", fs::perms::owner_all);
      std::ofstream("tabulon.ini") << "BROWSER = " << (fs::current_path() / "browser.sh").string() << "\n";
      std::ofstream(file) << "CELL 5 6 7\n" << c.lines;
      EXPECT_EQ(run_tabulon({file}), 0) << file << c.lines << suite_testing::read_file("screen.txt");
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_EQ(fs::exists("opened.txt") ? suite_testing::read_file("opened.txt") : std::string(),
                c.opened ? std::string(c.opened) + "\n" : std::string())
          << file << c.lines << screen;
      if (c.listed) {
        EXPECT_NE(screen.find(c.listed), std::string::npos) << file << c.lines << screen;
      }
      EXPECT_EQ(screen.find("*** Crystal of nreport.html"), std::string::npos) << file << c.lines << screen;
    }
  }
}

// An X_WAVE word that names no anode of the table is refused with its
// field, the table not listed for it, where X_WAVE ZZ listed an empty table;
// CUU is copper by its first two letters.
TEST(IoRuns, AnXWaveWordOfNoAnodeIsRefused) {
  for (const char* file : {"job.cfl", "job.txt"}) {
    suite_testing::in_scratch_dir here;
    std::ofstream(file) << "X_WAVE ZZ\nX_WAVE MO ZN\nX_WAVE CUU\n";
    EXPECT_NE(run_tabulon({file}), 0) << file;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& said : {std::string(file) + ", line 1, field 1: \"ZZ\" names no anode of the table",
                                   std::string(file) + ", line 2, field 2: \"ZN\" names no anode of the table"})
      EXPECT_NE(screen.find(said), std::string::npos) << said << "\n" << screen;
    EXPECT_EQ(tabulon_runs::count_of(screen, ">> Main Xrays wavelength (A):"), 1) << file << "\n" << screen;
    EXPECT_EQ(tabulon_runs::count_of(screen, "\n    Cu     1.54060     1.54440     1.54187     1.39220\n"), 1) << screen;
    EXPECT_EQ(screen.find("    Mo     0.70932"), std::string::npos) << screen;
  }
}

// A Z of more digits than its column holds is listed whole, where it was "Z:    ***".
TEST(IoRuns, AZOfManyDigitsIsListedWhole) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.ins") << replaced(shelx_res, "ZERR    4.00", "ZERR    1E+5");
  const std::string out = run_on("READ_INS job.ins\n");
  EXPECT_NE(out.find("    . Z:     100000\n"), std::string::npos) << out;
}

// A Z of three digits and more is written whole in the keyword file and the
// results CIF, where its four columns were asterisks, and the keyword file
// gives it back; the CIF item reads, by an independent reader, as that Z.
TEST(IoRuns, AZOfManyDigitsIsWrittenWholeAndReadBack) {
  const struct {
    const char* z;
    const char* written;  // in the ZUNIT line and in the results CIF
    const char* listed;   // by WRITE_Z and WRITE_CHEM: the integer part
  } cases[] = {{"4", " 4.0", "  4"}, {"100", "100.0", "100"}, {"2500.5", "2500.5", "2500"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    const std::string z = c.z;
    run_on("ACTA\nCELL 100 100 100 90 90 90\nSPGR P 1\nWAVE 0.71073\nZ " + z + "\nCHEM C2 H4\n"
           "ATOM C1 C 0.1 0.2 0.3\nCREATE_CFL\nCREATE_INS\nWRITE_Z\n");
    const std::string cfl = suite_testing::read_file("tabulon_.CFL");
    EXPECT_NE(cfl.find(std::string("\nZUNIT ") + c.written + "\n"), std::string::npos) << z << "\n" << cfl;
    const std::string cif = suite_testing::read_file("tabulon.cif");
    EXPECT_EQ(lsu::trim(lsu::adjustl(line_after(cif, "\n_cell_formula_units_Z "))), lsu::trim(lsu::adjustl(c.written))) << z << "\n" << cif;
    EXPECT_FLOAT_EQ(std::stof(line_after(suite_testing::read_file("tabulon.ins"), "ZERR ")), std::stof(z)) << z;
    if (suite_testing::have_python_module("gemmi")) {
      EXPECT_EQ(suite_testing::python_check("import gemmi, sys\nb = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                                            "z = gemmi.cif.as_number(b.find_value('_cell_formula_units_Z'))\n"
                                            "assert z == " + z + ", z\n",
                                            "tabulon.cif"),
                "")
          << z;
    }
    EXPECT_EQ(cfl.find('*'), std::string::npos) << z << "\n" << cfl;
    // The keyword file written, run again, has the Z it was written with.
    fs::rename("tabulon_.CFL", "back.cfl");
    std::ofstream("back.cfl", std::ios::app) << "CHEM C2 H4\nWRITE_Z\nWRITE_CHEM\n";
    const int status = std::system(("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) +
                                    " back.cfl < /dev/null > run.txt 2>&1").c_str());
    EXPECT_EQ(status, 0) << z;
    const std::string out = suite_testing::read_file("run.txt");
    for (const std::string& line : {"  > Z unit number of molecular unit) = " + std::string(c.listed) + "\n",
                                   "  . number of formula units                     : " + std::string(c.listed) + "\n"})
      EXPECT_NE(out.find(line), std::string::npos) << z << ": " << line << "\n" << out;
  }
}

// Cell contents of 10000 atoms and more are written whole by the keyword and
// instruction files and read back as written, where their six columns were
// asterisks.
TEST(IoRuns, LargeCellContentsAreWrittenAndReadWhole) {
  suite_testing::in_scratch_dir here;
  run_on("CELL 100 100 100 90 90 90\nSPGR P 1\nSFAC C H\nUNIT 12000 20002.5\nATOM C1 C 0.1 0.2 0.3\n"
         "CREATE_CFL\nCREATE_INS\n");
  for (const char* file : {"tabulon_.CFL", "tabulon.ins"}) {
    const std::string text = suite_testing::read_file(file);
    EXPECT_NE(text.find("\nUNIT  12000.0 20002.5\n"), std::string::npos) << file << "\n" << text;
  }
  fs::rename("tabulon.ins", "back.ins");
  const std::string out = run_on("READ_INS back.ins\nWRITE_CHEM\n");
  for (const char* line : {"    . UNIT:  12000.0 20002.5\n", "  . formula                                     : C12000 H20002.5\n",
                           "  . weight                                      : 164292.52\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// A negative Uiso of an atom that rides on no other is listed as the file
// gives it, and the atom takes B = 1, said. A riding code (-0.5 to -5) on
// the first atom, with no atom before it to ride on, is said to be one, and
// the atom takes B = 1, where it was taken as a U of -1.5 (B = -118.43526,
// which ran into the column before it in the atom list).
TEST(IoRuns, NegativeUisoIsListedAsGiven) {
  const struct {
    std::string file;
    std::vector<std::string> shown;
  } cases[] = {
      {replaced(shelx_res, "21.00000    0.02100", "11.00000   -0.00100"),
       {" > Atom C1 of job.ins: its Uiso, -0.00100 A2, is negative, no displacement of an atom: its B is taken as "
        "1.00000 A2\n",
        "      2 C1   C      0.23457   0.34568   0.45679   1.00000  -0.00100   4",
        "       2   C1       C        0.23457   0.34568   0.45679   1.00000   1.00000"}},
      {replaced(shelx_res, "11.00000    0.02345", "11.00000   -1.5"),
       {" > Atom O1 of job.ins: its Uiso, -1.50000, is a riding code (a multiple of the Ueq of the nearest atom before "
        "it that is not hydrogen), and no such atom with a Ueq above 0 comes before it: its B is taken as 1.00000 A2\n",
        "      1 O1   O      0.12346   0.23457   0.34568   1.00000   0.01267   4",
        "       1   O1       O        0.12346   0.23457   0.34568   1.00000   1.00000"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("job.ins") << c.file;
    const std::string out = run_on("READ_INS job.ins\nLST_ATOMS\n");
    for (const std::string& text : c.shown) EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(out.find("-118.4"), std::string::npos) << out;
  }
}

// A B that fills its column of the atom list is kept apart from the value
// before it, where a CIF's U of -2 A2 listed "0.68600-157.91368".
TEST(IoRuns, AtomListKeepsItsColumnsApart) {
  suite_testing::in_scratch_dir here;
  std::ofstream("x.cif") << "data_x\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n"
                            "_symmetry_space_group_name_H-M 'P n m a'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
                            "Pb1 Pb 0.1882 0.25 0.167 0.01\nO3 O 0.085 0.026 0.806 0.01\nS1 S 0.063 0.25 0.686 -2.0\n";
  const std::string out = run_on("READ_CIF x.cif\nLST_ATOMS\n");
  EXPECT_NE(out.find("       3   S1       S        0.06300   0.25000   0.68600 -157.91368   0.50000   1.00000      4\n"),
            std::string::npos)
      << out;
}

// CREATE_TDW POLY draws the polyhedron of the atom that the last CONN found
// ("???" before any).
TEST(IoRuns, PolyhedronLineNamesTheAtomOfConn) {
  const std::string structure = "CELL 5 6 7 90 90 90\nSPGR P 1\nATOM Ni1 Ni 0.1 0.1 0.1 1.0 1.0\n"
                                "ATOM O2 O 0.4 0.1 0.1 1.0 1.0\n";
  for (const auto& [lines, poly] : {std::pair<std::string, std::string>{structure + "CONN Ni1\n", "POLY NI1 COLOR"},
                                    {structure, "POLY ??? COLOR"}}) {
    suite_testing::in_scratch_dir here;
    EXPECT_EQ(run_tabulon({}, lines + "CREATE_TDW POLY\nEND\n0\n"), 0);
    const std::string tdw = suite_testing::read_file("tabulon.TDW");
    EXPECT_NE(tdw.find("\n" + poly + " 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0\n"), std::string::npos)
        << lines << "\n" << tdw << suite_testing::read_file("screen.txt");
  }
}

// A pattern asked for on the command line that is not simulated ends the
// run in failure and leaves no pattern file: a CIF without a wavelength, and
// a pattern whose counts pass the PRF layout (the neutron scale of the
// settings taken a billion times).
TEST(IoRuns, PatternThatIsNotSimulatedFailsTheRun) {
  const std::string data = std::string(SUITE_TEST_DATA);
  const struct {
    const char* name;
    std::string cif;
    const char* settings;
    std::string message;
  } cases[] = {
      {"no wavelength", data + "/pbso4-start.cif", "",
       " WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !"},
      // Counts too high for the columns of the PRF file are no reason to
      // refuse a pattern: it is written at a scale that fits (CalcsRuns).
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::filesystem::copy_file(c.cif, "x.cif", std::filesystem::copy_options::overwrite_existing);
    std::ofstream("tabulon.ini") << c.settings;
    const int status = run_tabulon({"x.cif", "PAT_N"});
    const std::string out = suite_testing::read_file("screen.txt");
    EXPECT_NE(status, 0) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists("x_pat.XY")) << c.name;
    EXPECT_FALSE(std::filesystem::exists("x_tabulon.PRF")) << c.name;
  }
}

// The CIF results give the values as the input gave them: the cell
// temperature of an import file read as the reflection file, and the
// wavelength of a WAVE line (0.71073), not the Mo Kalpha1 line (0.70932)
// that the lock takes it to. WRITE_Z lists Z with its fraction cut off.
TEST(IoRuns, ResultsGiveTheInputValuesAsGiven) {
  const std::string import_cif =
      "data_import\n_cell_length_a 5.4321(5)\n_cell_length_b 7.6543(7)\n_cell_length_c 10.9876(9)\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 101.234(3)\n_cell_angle_gamma 90\n"
      "_cell_measurement_temperature 150(2)\n_diffrn_radiation_wavelength 0.71073\n"
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n"
      "   1    0    0   100.00     1.00    1\n   0    1    1    50.00     2.00    1\n";
  const struct {
    const char* keywords;
    const char* file;  // the screen when empty
    std::string line;
  } cases[] = {
      {"FILE import.cif\nZ 4\nCREATE_CIF\n", "tabulon.cif", "\n_cell_measurement_temperature         150(2)\n"},
      {"ACTA\nWAVE 0.71073\n", "tabulon.cif", "\n_diffrn_radiation_wavelength               0.71073\n"},
      {"ACTA\nWAVE XMO\n", "tabulon.cif", "\n_diffrn_radiation_wavelength               0.70932\n"},
      {"Z 4.9\nWRITE_Z\n", "", "\n    > Z unit number of molecular unit) =   4\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    std::ofstream("import.cif") << import_cif;
    const std::string out = run_on(c.keywords);
    const std::string text = *c.file ? suite_testing::read_file(c.file) : out;
    EXPECT_NE(text.find(c.line), std::string::npos) << c.keywords << text << out;
  }
}

// A typed wavelength within LOCK_wave_value of an anode line takes that line
// for the thetas, as the lock is meant to, and the listing says which (it
// said nothing); an import file read by FILE that gives no wavelength is
// named as it is, where every such file was "the import.cif file".
TEST(IoRuns, WavelengthOfTheThetasAndTheFileWithoutOneAreNamed) {
  const std::string data_cif =
      "data_import\n_cell_length_a 5.4321\n_cell_length_b 7.6543\n_cell_length_c 10.9876\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 101.234\n_cell_angle_gamma 90\n"
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n"
      "   1    0    0   100.00     1.00    1\n   0    1    1    50.00     2.00    1\n";
  const struct {
    const char* keywords;
    const char* shown;
  } cases[] = {
      {"WAVE 0.71073\n",
       "  > The wavelength 0.71073 A lies within LOCK_wave_value = 0.020 A of the Mo Kalpha1 line: the thetas use "
       "0.70932 A\n"},
      {"FILE data.cif\n", "  ... No wavelength in the data.cif file !!\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("data.cif") << data_cif;
    const std::string out = run_on(c.keywords);
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.keywords << out;
  }
  suite_testing::in_scratch_dir here;
  EXPECT_EQ(run_on("WAVE 0.75\n").find("lies within LOCK_wave_value"), std::string::npos);
}

// The wavelength of an import file read by FILE, that of its reflections,
// replaces a typed one, as said, and the anode line of the typed one goes
// with it: the absorption is that of the file's wavelength alone, where WAVE
// 1.5406 was replaced by 0.71073 in silence and the absorption took the
// cross sections of the Cu line (C 89.9 barns, mu 4.85 cm-1).
TEST(IoRuns, TheWavelengthOfAnImportFileReplacesATypedOneAsSaid) {
  suite_testing::in_scratch_dir here;
  std::ofstream("data.cif") << "data_import\n_diffrn_radiation_wavelength 0.71073\n_cell_length_a 5.4321\n"
                               "_cell_length_b 7.6543\n_cell_length_c 10.9876\n_cell_angle_alpha 90\n"
                               "_cell_angle_beta 101.234\n_cell_angle_gamma 90\nloop_\n_refln_index_h\n_refln_index_k\n"
                               "_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n"
                               "   1    0    0   100.00     1.00    1\n   0    1    1    50.00     2.00    1\n";
  const std::string job = "FILE data.cif\nCHEM C6 H6\nZ 4\nABSORPTION\nWRITE_WAVE\n";
  const auto absorption = [](const std::string& out) { return out.substr(out.find("Absorption coefficient")); };
  const std::string typed = run_on("WAVE 1.5406\n" + job), alone = run_on(job);
  EXPECT_NE(typed.find("  > The wavelength of the data.cif file, 0.71073 A, is taken for its reflections: it replaces "
                       "the 1.54060 A given before\n"),
            std::string::npos)
      << typed;
  EXPECT_EQ(alone.find("it replaces"), std::string::npos) << alone;
  EXPECT_EQ(absorption(typed), absorption(alone));
  EXPECT_NE(typed.find("    > WAVELENGTH (A):   0.71073\n"), std::string::npos) << typed;
}

}  // namespace

// A CIF title given as "; ?" that no line closes is blank and hides none of the items after it:
// the cell and the space group are read from the lines that follow.
TEST(IoRuns, CifTitleThatNoLineClosesHidesNoItemAfterIt) {
  suite_testing::in_scratch_dir here;
  std::ofstream("x.cif") << "data_x\n_publ_section_title\n; ?\n_cell_length_a 8.48\n_cell_length_b 5.398\n"
                            "_cell_length_c 6.958\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "_symmetry_space_group_name_H-M 'P n m a'\n";
  run_tabulon({"x.cif"});
  const std::string out = suite_testing::read_file("screen.txt");
  EXPECT_NE(out.find("    . TITL: \n"), std::string::npos) << out;
  EXPECT_NE(out.find("    . CELL:     8.4800    5.3980    6.9580   90.0000   90.0000   90.0000\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("    . SPACE GROUP: P n m a\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("is missing"), std::string::npos) << out;
}

// The title is read by the value rules of CIF, as gemmi reads it: "?" and
// "." are no title (a "?" took the line two below it, "_cell_length_b
// 5.398", as the title), a quote ends only before a blank (the title was
// "anglesite"), and a text field gives its first line of text without its
// ";" (";Lead sulphate" kept the ";"). The listing and the CFL file's TITLE
// line give it.
TEST(IoRuns, CifTitleIsReadByTheValueRulesOfCif) {
  const struct {
    const char* value;
    const char* title;
  } cases[] = {
      {" ?", ""},
      {" .", ""},
      {" \"Lead 'anglesite' sulphate\"", "Lead 'anglesite' sulphate"},
      {"\n;Lead sulphate at 295 K\n;", "Lead sulphate at 295 K"},
      {"\n;\nThe structure of lead\nsulphate refined\n;", "The structure of lead"},
      {"\n  'Lead sulphate, PbSO4'", "Lead sulphate, PbSO4"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    tabulon_runs::empty_folder();
    std::ofstream("x.cif") << "data_x\n_publ_section_title" << c.value
                           << "\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n"
                              "_symmetry_space_group_name_H-M 'P n m a'\n";
    ASSERT_EQ(run_tabulon({}, "READ_CIF x.cif\nCREATE_CFL\nEND\n0\n"), 0) << c.value;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(std::string("    . TITL: ") + c.title + "\n"), std::string::npos) << c.value << "\n" << screen;
    const std::string cfl = suite_testing::read_file("x_CIF.CFL");
    EXPECT_NE(cfl.find(std::string("TITLE ") + c.title + "\n"), std::string::npos) << c.value << "\n" << cfl;
  }
}

// The wavelength of a CIF, on its item line or in a loop of wavelengths (the
// first), is the one its control file carries, as read (1.54184, which the
// calculator locks to the Cu K-alpha1 line), where the CFL carried the
// locked 1.54060 and a looped one was not read ("Wave has to be known").
TEST(IoRuns, CifWavelengthIsReadInALoopAndCarriedAsRead) {
  const char* cell = "data_x\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n"
                     "_symmetry_space_group_name_H-M 'P n m a'\n";
  suite_testing::in_scratch_dir here;
  for (const char* wave : {"_diffrn_radiation_wavelength 1.54184\n",
                           "loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n1.54184 1\n1.54439 2\n"}) {
    tabulon_runs::empty_folder();
    std::ofstream("x.cif") << cell << wave;
    ASSERT_EQ(run_tabulon({}, "READ_CIF x.cif\nWRITE_WAVE\nCREATE_CFL\nEND\n0\n"), 0)
        << wave << suite_testing::read_file("screen.txt");
    EXPECT_NE(suite_testing::read_file("screen.txt").find("> WAVELENGTH (A):   1.54060"), std::string::npos)
        << wave << suite_testing::read_file("screen.txt");
    EXPECT_NE(suite_testing::read_file("x_CIF.CFL").find("\nWAVE   1.54184\n"), std::string::npos)
        << wave << suite_testing::read_file("x_CIF.CFL");
  }
}

namespace sym_check {

namespace lcs = latx_crystallographic_symmetry;

// The operators of a group as rotation and translation texts brought into
// [0, 1), sorted: two groups of the same operators give the same list.
std::vector<std::string> operator_set(const lcs::Space_Group_Type& g) {
  std::vector<std::string> set;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const lcs::Sym_Oper_Type& op = g.SymOp(k);
    std::ostringstream text;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) text << op.Rot_Mat(i, j) << ' ';
    for (float t : op.Transl) text << std::lround(12.0 * (t - std::floor(t + 1e-4))) % 12 << ' ';
    set.push_back(text.str());
  }
  std::sort(set.begin(), set.end());
  return set;
}

lcs::Space_Group_Type group_of_file(const std::string& name) {
  latx_crystal_metrics::Cell_Type cell;
  lcs::Space_Group_Type g;
  latx_atoms::Atom_List_Type atoms;
  latx_structure_files::init_err_strfiles();
  latx_structure_files::Read_Structure_File(name, cell, g, atoms, name.ends_with(".cif") ? "cif" : "cfl");
  EXPECT_FALSE(latx_structure_files::err_strfiles) << name << ": " << latx_structure_files::err_strfiles_mess;
  return g;
}

}  // namespace sym_check

// A magnetic phase given by its magnetic-group lines (SYMM x,y,z,+1 and
// -x,y,-z,-1, centric) has the group of their positions, P 1 2/m 1 of 4
// operators, where the symbol of the next phase (P 1) was listed, and its
// atom the position after the Mag and Vek columns, of the element of its form
// factor: the CFL file written of it reads back with that group.
TEST(IoRuns, ControlFileOfMagneticGroupLinesGivesTheGroupOfItsPositions) {
  suite_testing::in_scratch_dir here;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/magnetic_lines.pcr", "magnetic_lines.pcr");
  ASSERT_EQ(run_tabulon({}, "READ_PCR magnetic_lines.pcr\nCREATE_CFL\nEND\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* text : {"  > Space group : P 1 2/m 1\n",
                           "  > ATOM:     Co  MCO2  0.00000  0.30000  0.00000  0.50000  0.50000\n"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  const std::string cfl = suite_testing::read_file("magnetic_lines_PCR.CFL");
  EXPECT_NE(cfl.find("\nSPGR P 1 2/m 1\n"), std::string::npos) << cfl;
  EXPECT_NE(cfl.find("\nATOM     Co    Co  0.00000  0.30000  0.00000"), std::string::npos) << cfl;
  const auto g = sym_check::group_of_file("magnetic_lines_PCR.CFL");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.SG_Num, 10);

  // Magnetic-group lines whose symbol line does not say the group give no
  // structure, as qvrun reads none of them.
  std::string text = suite_testing::read_file("magnetic_lines.pcr");
  text.replace(text.find("<--Magnetic Space group symbol"), 30, "");
  std::ofstream("no_group.pcr") << text;
  EXPECT_EQ(run_tabulon({}, "READ_PCR no_group.pcr\nEND\n0\n"), 1);
  EXPECT_NE(suite_testing::read_file("screen.txt")
                .find("    >  => Problems reading the magnetic space group on PCR file: line 28: The Magnetic Space Group "
                      "symbol is not provided in the PCR file!\n    > No structure read from no_group.pcr\n"),
            std::string::npos)
      << suite_testing::read_file("screen.txt");
}

// A control file that holds no lines gives no structure, and says so with
// its name, where READ_PCR passed it over in silence and the run ended well:
// read by the keyword of a keyword file or given on the command line, the
// request is refused and the run fails; the cell held before stays, and no
// CFL file of nothing is written. A missing file is said as before.
TEST(IoRuns, AnEmptyControlFileIsSaidAndFailsTheRun) {
  suite_testing::in_scratch_dir here;
  std::ofstream("empty.pcr").flush();
  const char* const empty_said = "    > empty.pcr holds no lines: no structure is read from it\n";
  const struct {
    std::vector<std::string> args;
    const char* keywords;  // of job.cfl
    const char* said;
  } cases[] = {
      {{"job.cfl"}, "CELL 5.1 6.2 7.3\nREAD_PCR empty.pcr\nWRITE_CELL\n", empty_said},
      {{"empty.pcr", "CREATE_CFL"}, "", empty_said},
      {{"job.cfl"}, "READ_PCR absent.pcr\n", "   >>> absent.pcr does not exist !\n"},
  };
  for (const auto& c : cases) {
    std::ofstream("job.cfl") << c.keywords;
    EXPECT_EQ(run_tabulon(c.args), 1) << c.keywords;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.said), std::string::npos) << c.keywords << "\n" << screen;
    EXPECT_NE(screen.find("the run ends in failure"), std::string::npos) << screen;
    if (std::string_view(c.keywords).starts_with("CELL")) {
      EXPECT_NE(screen.find(".     a =      5.10000 A", screen.find("Input command: WRITE_CELL")), std::string::npos)
          << screen;
    }
  }
  EXPECT_FALSE(fs::exists("empty_PCR.CFL"));
}

// A group read from operators that no table setting gives (P 21/c with its
// origin moved by a/4) is written by its operators: SYMM lines in the CFL
// file, which the structure-file reader builds the same group from and the
// calculator reads back without an error, and GENR lines in the viewer file.
// A group of the tables keeps its symbol.
TEST(IoRuns, GroupWithoutTableSymbolIsWrittenByItsOperators) {
  const std::string head = "data_x\n_cell_length_a 5.5\n_cell_length_b 6.6\n_cell_length_c 7.7\n"
                           "_cell_angle_alpha 90\n_cell_angle_beta 104.5\n_cell_angle_gamma 90\n";
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nNi1 Ni 0.25 0 0 0.005\n"
                            "Cl1 Cl 0.31 0.42 0.13 0.01\n";
  const struct {
    const char* name;
    std::string group;
    bool by_operators;
  } cases[] = {
      {"shifted", "loop_\n_space_group_symop_operation_xyz\n'x,y,z'\n'-x+1/2,y+1/2,-z+1/2'\n'-x+1/2,-y,-z'\n"
                  "'x,-y+1/2,z+1/2'\n", true},
      {"tabulated", "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n", false},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("shift.cif") << head << c.group << atoms;
    ASSERT_EQ(run_tabulon({}, "READ_CIF shift.cif\nCREATE_CFL\nCREATE_TDW\nEND\n0\n"), 0) << c.name;
    const std::string cfl = suite_testing::read_file("shift_CIF.CFL"), tdw = suite_testing::read_file("shift_CIF.TDW");
    EXPECT_EQ(cfl.find("Unknown"), std::string::npos) << c.name << "\n" << cfl;
    EXPECT_EQ(tdw.find("Unknown"), std::string::npos) << c.name << "\n" << tdw;
    EXPECT_EQ(cfl.find("\nSYMM -x+1/2,-y,-z\n") != std::string::npos, c.by_operators) << c.name << "\n" << cfl;
    EXPECT_EQ(cfl.find("\nSPGR P 1 21/c 1\n") != std::string::npos, !c.by_operators) << c.name << "\n" << cfl;
    EXPECT_EQ(sym_check::operator_set(sym_check::group_of_file("shift_CIF.CFL")),
              sym_check::operator_set(sym_check::group_of_file("shift.cif")))
        << c.name << "\n" << cfl;
    // The viewer builds its group from the GENR texts as generators.
    std::vector<std::string> generators;
    std::istringstream lines(tdw);
    for (std::string l; std::getline(lines, l);)
      if (l.starts_with("GENR ")) generators.push_back(l.substr(5));
    EXPECT_EQ(generators.size(), c.by_operators ? 4u : 0u) << c.name << "\n" << tdw;
    if (c.by_operators) {
      latx_crystallographic_symmetry::Space_Group_Type g;
      latx_crystallographic_symmetry::Set_SpaceGroup(" ", g, std::span<const std::string>(generators),
                                                     int(generators.size()), "GEN");
      EXPECT_EQ(sym_check::operator_set(g), sym_check::operator_set(sym_check::group_of_file("shift.cif")));
    }
    // The calculator reads its own CFL file back.
    EXPECT_EQ(run_tabulon({"shift_CIF.CFL"}), 0) << c.name << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_EQ(suite_testing::read_file("screen.txt").find("Erroneous"), std::string::npos) << c.name;
  }
}

namespace {

// A CIF of a cell of 8.48 x 5.398 x 6.958 A, the symmetry lines given, and two atoms.
std::string cif_of(const std::string& symmetry, bool with_atoms = true) {
  return "data_x\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
         symmetry +
         (with_atoms ? "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                       "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nPb1 Pb 0.1882 0.25 0.167 0.01\n"
                       "O3 O 0.085 0.026 0.806 0.01\n"
                     : "");
}

// The operator loop of P n m a, its eight operators listed the times given.
std::string pnma_loop(int times) {
  std::string loop = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (int k = 0; k < times; ++k)
    for (const char* op : {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2", "-x,-y,-z",
                           "x+1/2,y,-z+1/2", "x,-y+1/2,z", "-x+1/2,y+1/2,z+1/2"})
      loop += std::string("'") + op + "'\n";
  return loop + "\n";
}

}  // namespace

// A symbol is read as CIF writes it (Pnma needs no quotes; a symbol may
// stand on the line after its name; a line beginning with "#" is a comment),
// the symbol of the reference setting when no other gives the group; a file
// that gives no group is said, naming why, and its cell and atoms are read
// on without one (written to a CFL file without SPGR, the group unknown
// there too), where the run stopped before its atoms and the commands after
// it; a cell without a group is listed with the line that no operators give
// one; cell values may stand on the lines after their items; operators
// listed twice are said. The groups are gemmi's readings of the same files
// (62 P n m a, 14 P 1 21/c 1).
TEST(IoRuns, CifSymbolsAsCifWritesThemAndAtomsWithoutAGroup) {
  const std::string without_group =
      "  > The atoms of x.cif are read without a space group: what needs one says that it is not known\n";
  const std::string cell_listed = "                   .     a =     8.4800 A\n";
  const std::string group_wanted = "     SPACE GROUP has to be known for structure factor calculation ...\n";
  const struct {
    const char* name;
    std::string cif;
    int status;
    std::vector<std::string> shown, absent;
    const char* spgr;  // the SPGR line of the CFL file written, empty for none
  } cases[] = {
      {"unquoted", cif_of("_symmetry_space_group_name_H-M Pnma\n"), 0,
       {"     >> SPACE GROUP extracted from _symmetry_space_group_name_H-M CIF field\n", "  . SPACE GROUP: P n m a\n",
        "O3      O     0.08500   0.02600   0.80600   1.00000   8"},
       {"Unknown"}, "SPGR P n m a"},
      // The item is named as the file writes it.
      {"alternative item", cif_of("_space_group_name_H-M_alt 'P n m a'\n"), 0,
       {"     >> SPACE GROUP extracted from _space_group_name_H-M_alt CIF field\n", "  . SPACE GROUP: P n m a\n"},
       {"_symmetry_space_group_name"}, "SPGR P n m a"},
      {"Hall item", cif_of("_space_group_name_Hall '-P 2ac 2n'\n"), 0,
       {"     >> SPACE GROUP extracted from _space_group_name_Hall CIF field\n", "  . SPACE GROUP: P n m a\n"},
       {"_symmetry_space_group_name"}, "SPGR P n m a"},
      {"reference setting", cif_of("_space_group_name_H-M_ref\n  Pnma\n"), 0,
       {"     >> SPACE GROUP extracted from _space_group_name_H-M_ref CIF field\n", "  . SPACE GROUP: P n m a\n"},
       {"Unknown"}, "SPGR P n m a"},
      {"comment", cif_of("# _symmetry_space_group_name_H-M 'P n m a'\n_symmetry_space_group_name_Hall\n'-P 2ybc'\n"), 0,
       {"  . SPACE GROUP: P 1 21/c 1\n"}, {"P n m a"}, "SPGR P 1 21/c 1"},
      {"blanks without quotes", cif_of("_symmetry_space_group_name_H-M P n m a\n"), 0,
       {"     >> Unknown space group !!\n",
        "  > No space group in x.cif: Space-group symbol not read (a symbol holding blanks is read only in quotes): "
        "P n m a\n",
        without_group, "O3      O     0.08500   0.02600   0.80600   1.00000   0", cell_listed},
       {"Program will be stopped", "symmetry operators list"}, ""},
      // An unknown symbol is named whole, its last letter that could name a setting kept.
      {"unknown symbol", cif_of("_symmetry_space_group_name_H-M 'Q 9 z'\n"), 0,
       {"  > No space group in x.cif: Unknown space-group symbol: Q 9 z\n", without_group, cell_listed},
       {"Program will be stopped", "symmetry operators list"}, ""},
      // A file that gives neither a symbol nor operators says that no group
      // can be deduced from its list of operators, which holds none, before
      // its group is said to be unknown (the line was left out).
      {"no group", cif_of(""), 0,
       {"     >> Space group can not be deduced from symmetry operators list !!\n", "     >> Unknown space group !!\n",
        "  > No space group in x.cif: No Space Group/No Symmetry information in this file\n", without_group,
        "Pb1     Pb     0.18820   0.25000   0.16700   1.00000   0", cell_listed, group_wanted},
       {"Program will be stopped"}, ""},
      {"cell alone", cif_of("", false), 0,
       {"  . CELL:     8.4800    5.3980    6.9580   90.0000   90.0000   90.0000\n",
        "     >> Space group can not be deduced from symmetry operators list !!\n", "       >> Unknown space group !!\n",
        "  > No atoms founded in the CIF file !\n"},
       {"No space group in"}, ""},
      {"operators of no group", cif_of("loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'x+y,y,z'\n\n"), 0,
       {"     >> Space group can not be deduced from symmetry operators list !!\n", "     >> Unknown space group !!\n",
        without_group, cell_listed},
       {"Program will be stopped"}, ""},
      // The cell's values on the lines after their items.
      {"cell on the next lines",
       replaced(replaced(cif_of("_symmetry_space_group_name_H-M 'P n m a'\n"), "_cell_length_a 8.48", "_cell_length_a\n  8.48(2)"),
                "_cell_angle_beta 90", "_cell_angle_beta\n95"),
       0, {"  . CELL:     8.4800    5.3980    6.9580   90.0000   95.0000   90.0000\n",
           "              0.0200    0.0000    0.0000    0.0000    0.0000    0.0000\n"},
       {"Unknown"}, "SPGR P n m a"},
      // Operators listed twice are taken once, with a word.
      {"operators listed twice", cif_of(pnma_loop(2)), 0,
       {"   => 8 of the 16 symmetry operators of the file repeat others (up to whole cells): each is taken once\n",
        "  . SPACE GROUP: P n m a\n", "O3      O     0.08500   0.02600   0.80600   1.00000   8"},
       {"Unknown"}, "SPGR P n m a"},
      // Symbol items whose value is unknown ("?") are as items not given:
      // the line on the operators comes before the unknown group, as in "no group".
      {"symbol items of unknown value",
       cif_of("_symmetry_space_group_name_H-M ?\n_symmetry_space_group_name_Hall\n'?'\n_space_group_name_H-M_alt '?'\n"),
       0,
       {"     >> Space group can not be deduced from symmetry operators list !!\n", "     >> Unknown space group !!\n",
        without_group, cell_listed},
       {"Program will be stopped"}, ""},
      // A symbol of another group than the one its operators form (P 1 21/c 1
      // named, P 1 21/n 1 listed) gives way to them, said by name.
      {"a symbol of another group than its operators",
       cif_of("_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
              "'-x+1/2,y+1/2,-z+1/2'\n'-x,-y,-z'\n'x+1/2,-y+1/2,z+1/2'\n\n"),
       0,
       {"     >> Space group deduced from symmetry operators list !!\n",
        "   => The symmetry operators of the file are not those of P 1 21/c 1, the group of its symbol: the group they "
        "form, P 1 21/n 1, is used\n",
        "  . SPACE GROUP: P 1 21/n 1\n"},
       {"Unknown"}, "SPGR P 1 21/n 1"},
      // Iodine on 2d of P -3 m 1 as published files write it (0.3333 0.6667):
      // on its site within the rounding of its coordinates, with nothing said
      // of images closer than any bond.
      {"an atom on its site as written",
       "data_cdi2\n_cell_length_a 4.24\n_cell_length_b 4.24\n_cell_length_c 6.84\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 90\n_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P -3 m 1'\nloop_\n"
       "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
       "_atom_site_U_iso_or_equiv\nCd1 Cd 0 0 0 0.02\nI1 I 0.3333 0.6667 0.2500 0.02\n",
       0, {"I1      I     0.33330   0.66670   0.25000   1.00000   2"}, {"closer than any bond", "Unknown"},
       "SPGR P -3 m 1"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    tabulon_runs::empty_folder();
    std::ofstream("x.cif") << c.cif;
    EXPECT_EQ(run_tabulon({}, "READ_CIF x.cif\nCREATE_CFL\nWRITE_CELL\nSFAC_HKL 1 1 1\nEND\n0\n") != 0, c.status != 0)
        << c.name;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.shown) EXPECT_NE(screen.find(text), std::string::npos) << c.name << ": " << text << "\n" << screen;
    for (const std::string& text : c.absent) EXPECT_EQ(screen.find(text), std::string::npos) << c.name << ": " << text;
    if (*c.spgr == '\0') {
      // The group stays unknown in the CFL file: no SPGR or SYMM line gives one.
      const std::string cfl = suite_testing::read_file("x_CIF.CFL");
      EXPECT_EQ(cfl.find("\nSPGR"), std::string::npos) << c.name << "\n" << cfl;
      EXPECT_EQ(cfl.find("\nSYMM"), std::string::npos) << c.name << "\n" << cfl;
      continue;
    }
    const std::string cfl = suite_testing::read_file("x_CIF.CFL");
    EXPECT_NE(cfl.find(std::string("\n") + c.spgr + "\n"), std::string::npos) << c.name << "\n" << cfl;
    EXPECT_EQ(sym_check::operator_set(sym_check::group_of_file("x_CIF.CFL")),
              sym_check::operator_set(sym_check::group_of_file("x.cif")))
        << c.name;
  }
}

// The formula only describes the structure: 'V (O2 H)' reads as V O2 H, and
// one that names no element, or does not read, is said and the species are
// the atoms', where the run failed and the CFL file was not kept.
TEST(IoRuns, CifFormulaInParenthesesAndOneThatDoesNotReadKeepTheStructure) {
  const struct {
    const char* formula;
    std::vector<std::string> shown;
  } cases[] = {
      {"'V (O2 H)'", {"  >> Molecular formula:  V O2 H\n", "  >> Molecular weight:    83.95\n"}},
      {"'V Xq2 H'",
       {"  > _chemical_formula_sum of x.cif names Xq, which is no element: the species are taken from the atoms\n",
        "  >> Molecular formula:  V4 O8 H4\n"}},
      {"'V (O2 H'", {"  > _chemical_formula_sum of x.cif, 'V (O2 H', does not read: the species are taken from the atoms\n"}},
  };
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "V -0.0519 0.1424 0.25\nO1 0.293 0.1999 0.25\nO2 -0.2063 -0.0484 0.25\nH 0.39 0.16 0.25\n";
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    tabulon_runs::empty_folder();
    std::ofstream("x.cif") << "data_m\n_chemical_formula_sum " << c.formula
                           << "\n_cell_length_a 4.9\n_cell_length_b 9.4\n_cell_length_c 3.0\n"
                              "_symmetry_space_group_name_H-M 'P b n m'\n"
                           << atoms;
    EXPECT_EQ(run_tabulon({}, "READ_CIF x.cif\nCREATE_CFL\nEND\n0\n"), 0) << c.formula;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.shown) EXPECT_NE(screen.find(text), std::string::npos) << c.formula << ": " << text << "\n" << screen;
    EXPECT_EQ(screen.find("!!!"), std::string::npos) << c.formula << "\n" << screen;
    EXPECT_NE(screen.find("  >> x_CIF.CFL file has been created."), std::string::npos) << c.formula << "\n" << screen;
    EXPECT_NE(suite_testing::read_file("x_CIF.CFL").find("\nSPGR P b n m\n"), std::string::npos) << c.formula;
  }
}

// Montroseite, VO(OH) in P b n m, whose file gives its formula with the H
// that its site list leaves out and no Z: Z is that of the species the two
// have in common (V and O on three sites of multiplicity 4: Z = 4, density
// 4 x 83.95 / (0.6022 x 137.149 A3) = 4.066, the file's own), where it was
// taken as 1 (1.016 g/cm3); and atoms that give no one Z with the formula
// give no density, with a word.
TEST(IoRuns, CifFormulaOfAtomsTheSitesLackGivesZOfTheSpeciesInCommon) {
  const std::string cif = "data_montroseite\n_chemical_formula_sum 'V (O2 H)'\n_cell_length_a 4.5400\n"
                          "_cell_length_b 9.9700\n_cell_length_c 3.0300\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
                          "_cell_angle_gamma 90\n_exptl_crystal_density_diffrn 4.066\n"
                          "_symmetry_space_group_name_H-M 'P b n m'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                          "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
                          "V -0.0519 0.1424 0.25 0.005\nO1 0.2930 0.1999 0.25 0.006\nO2 -0.2063 -0.0484 0.25 0.006\n";
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> shown, absent;
  } cases[] = {
      {"the H left out",
       cif,
       {"  > The atom sites of x.cif hold no H of its _chemical_formula_sum: Z = 4 is taken from the species that the "
        "two have in common\n",
        "  >> Density (g/cm3)    =     4.066\n"},
       {"Density (g/cm3)    =     1.016"}},
      {"a third O site",
       cif + "O3 0.1 0.1 0.1 0.01\n",
       {"  > No Z in x.cif, and its atoms give none with its formula: the density is not listed\n"},
       {"Density (g/cm3)"}},
      // A formula that does not name the V of the sites does not describe
      // them: no Z is taken from its O alone, and no density is listed for
      // Fe O2 H (4.303 g/cm3 with Z = 4 before); a Z the file gives keeps the
      // formula's density, said to be the formula's.
      {"a species of the sites that the formula lacks",
       replaced(cif, "'V (O2 H)'", "'Fe O2 H'"),
       {"  > The atom sites of x.cif hold V, which its _chemical_formula_sum does not name: no Z is taken from a "
        "formula that does not describe them\n",
        "  > No Z in x.cif, and its atoms give none with its formula: the density is not listed\n"},
       {"Density (g/cm3)", "Z = 4 is taken"}},
      {"the same with a Z",
       replaced(cif, "'V (O2 H)'", "'Fe O2 H'\n_cell_formula_units_Z 4"),
       {"  > The atom sites of x.cif hold V, which its _chemical_formula_sum does not name: the weight and density "
        "are those of the formula\n",
        "  >> Density (g/cm3)    =     4.303\n"},
       {"No Z in"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("x.cif") << c.file;
    const std::string out = run_on("READ_CIF x.cif\n");
    for (const std::string& text : c.shown) EXPECT_NE(out.find(text), std::string::npos) << c.name << ": " << text << "\n" << out;
    for (const std::string& text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << c.name << ": " << text;
  }
}

// Six operators of P 63 m c, which do not form a group: the group they
// generate, as gemmi completes them, with a word in the listing and the
// multiplicities of its sites (2 for Zn1 on the three-fold axis).
TEST(IoRuns, CifOperatorsThatDoNotFormAGroupGiveTheGroupTheyGenerate) {
  suite_testing::in_scratch_dir here;
  std::ofstream("x.cif") << "data_zno\n_cell_length_a 3.2498\n_cell_length_b 3.2498\n_cell_length_c 5.2066\n"
                            "_cell_angle_gamma 120\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-y,x-y,z'\n"
                            "'-x+y,-x,z'\n'-x,-y,z+1/2'\n'-y,-x,z'\n'-x+y,y,z'\n\nloop_\n_atom_site_label\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nZn1 0.33333 0.66667 0\n"
                            "O9 0.1 0.3 0.3\n";
  ASSERT_EQ(run_tabulon({}, "READ_CIF x.cif\nCREATE_CFL\nEND\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* text :
       {"     >> Space group deduced from symmetry operators list !!\n",
        "   => The 6 symmetry operators of the file do not form a group: the group they generate, P 63 m c of 12 "
        "operators, is used\n",
        "  . SPACE GROUP: P 63 m c\n", "Zn1     Zn     0.33333   0.66667   0.00000   1.00000   2",
        "O9      O     0.10000   0.30000   0.30000   1.00000  12"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  EXPECT_NE(suite_testing::read_file("x_CIF.CFL").find("\nSPGR P 63 m c\n"), std::string::npos);
}

// A Hall symbol whose change of basis moves the origin by eighths (origin
// choice 1 of F d -3 m, as cctbx writes it) names its group, where it was
// refused as no translation in twelfths: the atom at the origin is on 8a,
// of multiplicity 8 as cctbx gives it. Operators of no crystal lattice in the
// cell (-x,-y,z+1/5, whose square translates by 2/5 of c) give no group,
// naming the operator, where the group of 10 they generate was used.
TEST(IoRuns, CifGroupsByTheRuleOfTheirOperators) {
  const std::string cell = "data_x\n_cell_length_a 8\n_cell_length_b 8\n_cell_length_c 8\n";
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "C1 0 0 0\n";
  const struct {
    const char* name;
    std::string symmetry;
    int status;
    const char* shown;
  } cases[] = {
      {"origin choice 1", "_symmetry_space_group_name_Hall '-F 4vw 2vw 3 (x+1/8,y+1/8,z+1/8)'\n", 0,
       "  . SPACE GROUP: F d -3 m:1\n"},
      {"origin choice 1", "_symmetry_space_group_name_Hall '-F 4vw 2vw 3 (x+1/8,y+1/8,z+1/8)'\n", 0,
       "C1      C     0.00000   0.00000   0.00000   1.00000   8"},
      {"a fifth", "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,z+1/5'\n", 0,
       "  > No space group in x.cif: The symmetry operator '-x,-y,z+1/5' repeated 2 times translates by (0,0,2/5), no "
       "translation of a crystal lattice in this cell (whole twelfths of its edges): it is an operator of no "
       "crystallographic space group\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("x.cif") << cell << c.symmetry << atoms;
    const std::string out = run_on("READ_CIF x.cif\n", c.status);
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.name << ": " << c.shown << "\n" << out;
  }
}

// An atom 0.029 A off the mirror of C 1 2/m 1 that the file gives it (site
// symmetry order 2, multiplicity 4, occupancy 1) was taken as a general atom
// of occupancy 1, 8 carbon atoms a cell where the file holds 4: it is taken
// on that site, said (the cell holds C8 of C31 and C33A, where it held C12),
// and its structure factors are those that cctbx gives the file (it puts the
// atom on the site its images within 0.5 A share), where they were up to 26 %
// off.
TEST(IoRuns, CifAtomOffTheSiteTheFileGivesItIsTakenThere) {
  suite_testing::in_scratch_dir here;
  std::ofstream("x.cif") << "data_c2m\n_cell_length_a 14.8\n_cell_length_b 9.6\n_cell_length_c 11.2\n"
                            "_cell_angle_beta 106.5\n_symmetry_space_group_name_H-M 'C 1 2/m 1'\nloop_\n"
                            "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
                            "_atom_site_site_symmetry_order\nCu1 Cu 0 0 0 0.020 1 4\nO1 O 0.1234 0.1345 0.2456 0.025 1 1\n"
                            "C31 C 0.3012 0 0.4123 0.030 1 2\nC33A C 0.3510 0.00297 0.3322 0.030 1 2\n";
  const std::vector<std::string> hkl = {"2 0 0", "1 1 0", "0 2 1", "3 1 2", "-4 0 2"};
  std::string job = "READ_CIF x.cif\nBEAM X\nWRITE_CHEM\n";
  for (const std::string& h : hkl) job += "SF_HKL " + h + "\n";
  const std::string out = run_on(job);
  for (const char* text : {"  => The file gives atom C33A the site of _atom_site_site_symmetry_order 2, which its images "
                           "0.057 A apart share: it is taken on that site, moving by 0.029 A\n",
                           "C33A      C     0.35100   0.00000   0.33220   1.00000   4",
                           "  . formula                                     : Cu2 O8 C8\n"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  std::ofstream("fc.py") << "import iotbx.cif, sys\nfrom cctbx import miller\nfrom cctbx.array_family import flex\n"
                            "x = list(iotbx.cif.reader(file_path='x.cif').build_crystal_structures().values())[0]\n"
                            "x.scattering_type_registry(table='it1992')\n"
                            "h = flex.miller_index([tuple(int(v) for v in a.split()) for a in sys.argv[1:]])\n"
                            "f = miller.set(x.crystal_symmetry(), h, anomalous_flag=False)"
                            ".structure_factors_from_scatterers(x, algorithm='direct').f_calc()\n"
                            "for v in f.data(): print(abs(v))\n";
  std::string args;
  for (const std::string& h : hkl) args += " '" + h + "'";
  ASSERT_EQ(std::system(("/usr/bin/python3 fc.py" + args + " > fc.txt 2>&1").c_str()), 0) << suite_testing::read_file("fc.txt");
  std::istringstream truth(suite_testing::read_file("fc.txt"));
  for (const std::string& h : hkl) {
    double f = 0.0;
    truth >> f;
    // the row of the reflection in the table after its line: number, h, k, l,
    // multiplicity, sin(theta)/lambda, d, |Fc|
    std::istringstream rows(out.substr(out.rfind("SF_HKL " + h)));
    std::vector<double> v(8);
    for (std::string line; std::getline(rows, line);) {
      std::istringstream row(line);
      for (double& x : v) row >> x;
      std::ostringstream index;
      index << v[1] << " " << v[2] << " " << v[3];
      if (row && index.str() == h) break;
      v.assign(8, 0.0);
    }
    EXPECT_NEAR(v[7], f, 1e-3 * f) << h;
  }
}

// A group of no tabulated setting given by a Hall symbol (P n m a with its
// origin moved by twelfths of the cell, 22 characters) is named by it in
// the listings, where they gave no name; it is written by its operators.
TEST(IoRuns, CifHallSymbolOfNoTabulatedSettingNamesItsGroup) {
  suite_testing::in_scratch_dir here;
  std::ofstream("x.cif") << cif_of("_symmetry_space_group_name_Hall '-P 2ac 2n (-10 -11 -7)'\n");
  ASSERT_EQ(run_tabulon({}, "READ_CIF x.cif\nWRITE_SYM_OP\nCREATE_CFL\nEND\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("  . SPACE GROUP: -P 2ac 2n (-10 -11 -7)\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  >>> SYMMETRY OPERATORS FOR: -P 2ac 2n (-10 -11 -7) <<<\n"), std::string::npos) << screen;
  EXPECT_EQ(sym_check::operator_set(sym_check::group_of_file("x_CIF.CFL")),
            sym_check::operator_set(sym_check::group_of_file("x.cif")));
}

namespace {

// The CFL files of the suite's other programs, run through tabulon as their
// names given on its command line: every keyword of theirs that tabulon does
// not read is passed over with a line naming the programs that read it, and
// the run ends well and keeps what it wrote (a CREATE_INS line added to each
// file); the file of qvrun's distance step is the one qvrun writes. A word
// that no program of the suite reads still fails the run, which keeps what
// its other lines wrote. (Each such keyword failed the run: "Unknown UVWX
// keyword !".)
TEST(IoRuns, CflFilesOfTheSuitesProgramsRunAndKeepTheirOutputs) {
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  const auto passed_over = [](const std::string& keyword, const std::string& programs) {
    return "  > " + keyword + " as written here is a keyword of " + programs + ", not a TABULON command: the line is passed over\n";
  };
  const struct {
    const char* what;
    fs::path file;  // empty: the distance step's file that qvrun writes
    std::vector<std::pair<std::string, std::string>> keywords;  // keyword, the programs named
  } cases[] = {
      {"qvrun's distance step", {},
       {{"DISTANCE", "gnexdist"}, {"RESTRAINTS", "gnexdist"}, {"DMAX", "gnexdist and Thermex"}, {"TOL", "gnexdist and Thermex"}}},
      {"Difsim", root / "tools/difsim/core/tests/data/pbso4.cfl", {{"UVWX", "difsim"}, {"BACKGD", "difsim"}, {"SIZE_LG", "difsim"}}},
      {"Radiog", root / "examples/pdf/pbso4.cfl", {{"PDF_RANGE", "Radiog"}}},
      {"Thermex", root / "examples/annealing/pbso4.cfl",
       {{"OPTI", "Thermex"}, {"DFIX", "Thermex"}, {"SIM_ANN", "Thermex"}, {"TEMPARM", "Thermex"}, {"TDW_CMD", "gnexdist and Thermex"}}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    std::string text;
    if (c.file.empty()) {
      for (const char* name : {"pbso4_distances.pcr", "PBSO4.CWN"})
        fs::copy_file(root / "refinement/exports/tests/data" / name, name);
      ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"pbso4_distances"}, {.output = "qvrun.txt"}), 0);
      text = suite_testing::read_file("pbso4_distances_1.cfl");
    } else {
      text = suite_testing::read_file(c.file);
    }
    ASSERT_FALSE(text.empty()) << c.what;
    std::ofstream("suite.cfl") << text << "CREATE_INS\n";
    EXPECT_EQ(run_tabulon({"suite.cfl"}), 0) << c.what << "\n" << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const auto& [keyword, programs] : c.keywords)
      EXPECT_NE(screen.find(passed_over(keyword, programs)), std::string::npos) << c.what << ": " << keyword << "\n" << screen;
    EXPECT_EQ(screen.find("Unknown"), std::string::npos) << c.what << "\n" << screen;
    EXPECT_TRUE(fs::exists("tabulon.ins")) << c.what;
    // A word of no program of the suite.
    fs::remove("tabulon.ins");
    std::ofstream("suite.cfl") << text << "CREATE_INS\nCELLPARAM 5 5 5\n";
    EXPECT_NE(run_tabulon({"suite.cfl"}), 0) << c.what;
    EXPECT_NE(suite_testing::read_file("screen.txt").find("  > Unknown CELLPARAM keyword !\n"), std::string::npos) << c.what;
    EXPECT_TRUE(fs::exists("tabulon.ins")) << c.what;
  }
}

// The blocks of the other programs' CFL files, each with lines that this
// program would take for its own: a MOLEX molecule of Bodyfix with its
// placement, codes, T and L tensors, comment lines and atoms labelled Z, CELL
// and SIZE with their VARY code lines; tridraw's magnetic structure with a
// SYMM line and an ATOM line, and its braced form; Modevec's given irreps
// (an irrep of negative dimension, with its lines of phases) and a
// sublattice; then sgpick's SYST line of a crystal system.
const char* const Suite_Blocks =
    "TITLE blocks of the suite's programs\nCELL 5 6 7 90 90 90\n"
    "MOLEX 3 WAT F\n! centre, angles, orientation and thermal types\n0.1 0.2 0.3 10 20 30 E TL\n0 0 0 0 0 0\n"
    "0.01 0.01 0.01 0 0 0\n0 0 0 0 0 0\n0.02 0.02 0.02 0 0 0\n0 0 0 0 0 0\n"
    "Z    O  0.10 0.10 0.10 0 0 0 1.0 1.0 VARY\n1 1 1\nCELL H  0.19 0.10 0.10 1 0 0 1.5 1.0\n"
    "SIZE H  0.10 0.19 0.13 1 2 0 1.5 1.0 vary\n0 0 0 0 0\n"
    "MAG_STRUCTURE\nLATTICE P\nK 0.5 0 0\nSYMM -x,y,-z\nMSYM u,v,w,0.0\nATOM Fe2 Fe 0.5 0.5 0.5\nEND_MAG_STRUCTURE\n"
    "{\nSYMM x,-y,z\n}\n"
    "LITTLE_GROUP 2 2 1 -1\nE        x,y,z\nG1       1\nG2       1\nG2       0\nM        -x,y,-z\nG1       1\n"
    "G2       1\nG2       0.5\n"
    "SUBL Mn 2\nPOS  0.1 0.2 0.3\nPOS  0.9 0.8 0.7\n"
    "SYST O\nATOM Fe1 Fe 0 0 0\nLST_ATOMS\n";

// A block of the CFL files of the suite's other programs is passed over
// whole, the line that opens it said (a file run line by line) or passed over
// silently (a keyword file read whole, as its other lines of no keyword of
// this program), and sgpick's SYST of a crystal system is no command to run:
// the lines after the blocks run, none inside them is taken, and the run
// ends well. The atoms of a molecule were unknown
// keywords (so4.cfl and water.cfl failed), the SYMM and ATOM lines of the
// magnetic structure were taken as this program's, and SYST O tried to
// start a program named O.
TEST(IoRuns, BlocksOfTheSuitesProgramsArePassedOverWhole) {
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  const auto opens = [](const std::string& keyword, const std::string& program) {
    return "  > " + keyword + " as written here opens a block of " + program + ", not TABULON commands: the block is passed over\n";
  };
  const std::string sgpick = "  > SYST as written here is a keyword of sgpick, not a TABULON command: the line is passed over\n";
  const struct {
    const char* what;
    std::string text, name;
    std::vector<std::string> held;
  } cases[] = {
      {"every block, run line by line", Suite_Blocks, "suite.cfl",
       {opens("MOLEX", "Bodyfix"), opens("MAG_STRUCTURE", "tridraw"), opens("{", "tridraw"),
        opens("LITTLE_GROUP", "Modevec"), opens("SUBL", "Modevec"), sgpick}},
      {"every block, read whole", Suite_Blocks, "suite.txt", {sgpick}},
      {"Bodyfix's sulphate", suite_testing::read_file(root / "examples/rigidbody/so4.cfl"), "suite.cfl",
       {opens("MOLE", "Bodyfix")}},
      {"Bodyfix's water", suite_testing::read_file(root / "tools/tests/data/water.cfl"), "suite.cfl", {opens("MOLE", "Bodyfix")}},
      {"tridraw's antiferromagnet", suite_testing::read_file(root / "viewers/tridraw/files/tests/data/afm_k_half.cfl"),
       "suite.cfl", {opens("MAG_STRUCTURE", "tridraw")}},
      {"sgpick's absences", suite_testing::read_file(root / "examples/reduction/absences.cfl"), "suite.cfl", {sgpick}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    ASSERT_FALSE(c.text.empty()) << c.what;
    fs::copy_file(root / "examples/reduction/pbso4_all.hkl", "pbso4_all.hkl");
    std::ofstream(c.name) << c.text << "WRITE_CELL\n";
    EXPECT_EQ(run_tabulon({c.name}), 0) << c.what << "\n" << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.held)
      EXPECT_EQ(tabulon_runs::count_of(screen, text), 1) << c.what << ": " << text << "\n" << screen;
    for (const char* text : {"Unknown", "Error reading", "could not be started", "Input command: SYMM",
                             "Input command: Z ", "FE2", "SYMMETRY OPERATORS", "Z (num. of molecular unit)"})
      EXPECT_EQ(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    EXPECT_EQ(tabulon_runs::count_of(screen, "  > CELL PARAMETERS:"), 1) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(">>> Direct cell parameters:"), std::string::npos) << c.what << "\n" << screen;
    if (c.text == Suite_Blocks) {
      EXPECT_NE(screen.find("\n     FE1      FE       0.00000   0.00000   0.00000"), std::string::npos) << c.what << "\n" << screen;
    }
  }
}

// A block that the file does not close is said, with the line that opened
// it, and takes the lines after it; SYST and a command is still a command to
// run, and a DIST line passed over runs no distance of the lines before it
// (it listed them again).
TEST(IoRuns, AnOpenBlockIsSaidAndCommandsOfTheSameWordsStayCommands) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("open.cfl") << "CELL 5 6 7\nATOM C1 C 0 0 0\n\nMAG_STRUCTURE\nSYMM -x,y,-z\nLST_ATOMS\n";
  EXPECT_EQ(run_tabulon({"open.cfl"}), 0) << suite_testing::read_file("screen.txt");
  std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("  > The block of tridraw that MAG_STRUCTURE opened at line 4 does not end before the end of the "
                        "file: the lines after it were passed over\n"),
            std::string::npos) << screen;
  EXPECT_EQ(screen.find("ATOMS LIST"), std::string::npos) << screen;
  const std::string typed = "CELL 5 6 7\nATOM C1 C 0 0 0\nATOM C2 C 0.1 0 0\nDIST C1 C2\nDIST\nSYST ./no-such-program\nSYST O\n";
  EXPECT_EQ(run_tabulon({}, typed + "exit\n0\n"), 0) << suite_testing::read_file("screen.txt");
  screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(tabulon_runs::count_of(screen, ". d(C1     - C2    ) =    0.50000 A"), 1) << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, "could not be started"), 1) << screen;
  EXPECT_NE(screen.find("  !! The command ./no-such-program could not be started !!\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  > SYST as written here is a keyword of sgpick"), std::string::npos) << screen;
}

// CREATE_TIDY and INSIDE bring each coordinate into [0, 1) as they write it,
// by one rule: -1.2 0 2.3 is 0.8 0 0.3 in both (the TIDY file had -0.20 0
// 1.30), and every coordinate equivalent to 0 is written 0 (-1, 1, 2 and 3,
// -1e-7, -0, and a value that the decimals written round to 1), where 2 and
// 3 were written 1, 1 stayed 1, -1e-7 was 1 and -0 was -0.
TEST(IoRuns, TidyFileAndInsideBringCoordinatesIntoTheCellAlike) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("t.cfl") << "CELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C -1.2 0 2.3\nATOM C2 C 0.25 1.0 -0.5\n"
                            "ATOM C3 C -1.0 2.0 3.0\nATOM C4 C -1e-7 -0.0 0.9999996\nATOM C5 C 0.999996 1 0\n"
                            "CREATE_TIDY\nINSIDE\n";
  ASSERT_EQ(run_tabulon({"t.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string tidy = suite_testing::read_file("tabulon_tidy.dat");
  for (const char* line : {"\nC1     0.80000   0.00000   0.30000   1.00000\n", "\nC2     0.25000   0.00000   0.50000   1.00000\n",
                           "\nC3     0.00000   0.00000   0.00000   1.00000\n", "\nC4     0.00000   0.00000   0.00000   1.00000\n",
                           "\nC5     0.00000   0.00000   0.00000   1.00000\n"})
    EXPECT_NE(tidy.find(line), std::string::npos) << line << tidy;
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* line : {"  ATOM     C1     C  0.800000  0.000000  0.300000\n", "  ATOM     C2     C  0.250000  0.000000  0.500000\n",
                           "  ATOM     C3     C  0.000000  0.000000  0.000000\n", "  ATOM     C4     C  0.000000  0.000000  0.000000\n",
                           "  ATOM     C5     C  0.999996  0.000000  0.000000\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
  EXPECT_EQ(screen.find("-0.0", screen.find("inside the unit cell")), std::string::npos) << screen;
}

}  // namespace
