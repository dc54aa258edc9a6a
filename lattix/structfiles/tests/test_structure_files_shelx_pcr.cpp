#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "suite_testing.h"

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;

namespace {

std::vector<std::string> lines_of(std::initializer_list<const char*> texts) {
  std::vector<std::string> v;
  for (const char* t : texts) v.push_back(lsu::fit_width(t, 132));
  return v;
}

std::string fixture(const char* name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

struct Crystal {
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
};

Crystal shelx(const std::vector<std::string>& lines) {
  Crystal c;
  sf::Read_SHELX_Structure(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
  return c;
}

}  // namespace

TEST(ShelxReading, LatticeCodesGiveTheGenerators) {
  struct Case {
    const char* latt;
    int multiplicity;
  };
  for (const Case& c : {Case{"LATT -1", 2}, Case{"LATT 0", 2}, Case{"LATT 1", 4}, Case{"LATT 4", 16}, Case{"LATT -4", 8}}) {
    const Crystal x = shelx(lines_of({"TITL t", "CELL 0.71 5 6 7 90 90 90", c.latt, "SYMM -X,-Y,Z"}));
    EXPECT_EQ(x.spg.Multiplicity, c.multiplicity) << c.latt;
  }
  EXPECT_EQ(shelx(lines_of({"CELL 0.71 5 6 7 90 90 90", "LATT 1"})).spg.Multiplicity, 2);  // P-1
}

TEST(ShelxReading, ItemReadersFollowTheFileOrder) {
  std::array<float, 6> cell{};
  std::array<float, 6> sigmas{};
  float lambda = 0;
  int z = 0;
  int n = 1;
  sf::Read_SHELX_Cell(lines_of({"ZERR 4 0.001 0.001 0.001 0 0 0", "CELL 1.54 5 6 7 90 95 90"}), n, 2, cell, &sigmas,
                      &lambda, &z);
  EXPECT_FLOAT_EQ(cell[4], 95.0f);
  EXPECT_FLOAT_EQ(lambda, 1.54f);
  EXPECT_EQ(z, 0);  // a ZERR ahead of CELL is not found
  EXPECT_FLOAT_EQ(sigmas[0], 0.0f);

  std::array<std::string, 15> elements;
  elements.fill(std::string(2, ' '));
  std::array<float, 15> units{};
  int ne = 0;
  n = 1;
  sf::Read_SHELX_Cont(lines_of({"SFAC C H N", "UNIT 12 10 2"}), n, 2, ne, elements, units);
  EXPECT_EQ(ne, 3);
  EXPECT_EQ(elements[2], "N");
  EXPECT_FLOAT_EQ(units[1], 10.0f);
  // A note after the counts ends them; a count that does not read whole is an error.
  sf::init_err_strfiles();
  n = 1;
  sf::Read_SHELX_Cont(lines_of({"SFAC C H N", "UNIT 12 10 2 ! the cell"}), n, 2, ne, elements, units);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(units[2], 2.0f);
  n = 1;
  sf::Read_SHELX_Cont(lines_of({"SFAC C H N", "UNIT 12 1/2 2"}), n, 2, ne, elements, units);
  EXPECT_TRUE(sf::err_strfiles);
  sf::init_err_strfiles();
  std::array<float, 4> fvar{};
  int nf = 0;
  n = 1;
  sf::Read_SHELX_FVAR(lines_of({"SFAC C"}), n, 1, nf, fvar);
  EXPECT_EQ(nf, 1);
  EXPECT_FLOAT_EQ(fvar[3], 1.0f);
  std::vector<std::string> ops(1, std::string(40, ' '));
  int no = 0;
  n = 1;
  sf::Read_SHELX_Symm(lines_of({"SYMM -X,Y,Z", "SYMM X,-Y,Z"}), n, 2, no, ops);
  EXPECT_EQ(no, 2);  // counted; the second finds no room
  EXPECT_EQ(lsu::trim(ops[0]), "-X,Y,Z");
  EXPECT_EQ(n, 3);
}

// An instruction is the first word of its line, in any case: the same word
// in a title or a remark is none, wherever the line stands.
TEST(ShelxReading, InstructionWordsInTitlesAndRemarksAreNoInstructions) {
  const char* remark = "REM CELL 1 2 3 4 5 6 7, LATT -1, SYMM X,-Y,Z, SFAC Fe, UNIT 9, ZERR 9: a cell search";
  for (const bool remark_first : {true, false}) {
    std::vector<std::string> lines = lines_of({"TITL unit cell of NaCl", "cell 0.71 5.64 5.64 5.64 90 90 90",
                                               "ZERR 4 0.001 0.001 0.001 0 0 0", "LATT 4", "SFAC Na Cl", "UNIT 4 4",
                                               "NA1 1 0 0 0 11 0.01", "CL1 2 0.5 0.5 0.5 11 0.02", "HKLF 4"});
    lines.insert(lines.begin() + (remark_first ? 1 : 6), lsu::fit_width(remark, 132));
    SCOPED_TRACE(remark_first ? "remark after the title" : "remark after UNIT");
    const Crystal x = shelx(lines);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_FLOAT_EQ(x.cell.lengths[0], 5.64f);
    EXPECT_FLOAT_EQ(x.cell.angles[2], 90.0f);
    EXPECT_EQ(x.spg.Multiplicity, 8);  // F -1: the centring of LATT 4 and the inversion, no SYMM
    ASSERT_EQ(x.atoms.natoms, 2);
    EXPECT_EQ(lsu::trim(x.atoms.atoms(1).chem_symbol), "Na");
    EXPECT_EQ(lsu::trim(x.atoms.atoms(2).chem_symbol), "Cl");

    std::string title;
    int n = 1;
    sf::Read_SHELX_Titl(lines, n, static_cast<int>(lines.size()), title);
    EXPECT_EQ(lsu::trim(title), "unit cell of NaCl");
    std::array<float, 6> cell{}, sigmas{};
    float lambda = 0;
    int z = 0;
    n = 1;
    sf::Read_SHELX_Cell(lines, n, static_cast<int>(lines.size()), cell, &sigmas, &lambda, &z);
    EXPECT_FLOAT_EQ(lambda, 0.71f);
    EXPECT_EQ(z, 4);
    std::array<std::string, 15> elements;
    std::array<float, 15> units{};
    int ne = 0;
    n = 1;
    sf::Read_SHELX_Cont(lines, n, static_cast<int>(lines.size()), ne, elements, units);
    EXPECT_EQ(ne, 2);
    EXPECT_FLOAT_EQ(units[0], 4.0f);
    EXPECT_FLOAT_EQ(units[2], 0.0f);
  }
}

TEST(ShelxReading, AtomLinesAndParameterCodes) {
  const Crystal x = shelx(lines_of({"TITL t", "CELL 0.71 5 6 7 90 90 90", "LATT -1", "SFAC C H", "C0 1 0 0 0",
                                    "FVAR 1.0 0.6", "C1 1 10.25 0.2 0.3 11.0 0.05 1.23",
                                    "C2 1 0.1 0.2 0.3 10.5 0.01 0.02 =", "  0.03 0.001 0.002 0.003",
                                    "H2 2 0.1 0.2 0.3 21.0 -1.2", "H3 2 0.1 0.2 0.3 -21.0 0.05",
                                    "C44444 9 0.1 0.2 0.3 -10.5 0.05", "C5 1 0.1 0.2 0.3 11 0.01 0.02 =",
                                    "  0.03 0.001 0.002 0.003 0.1", "C6 1 0.1 0.2 0.3 11 0.01 0.02 ="}));
  // C0 precedes FVAR; C5, whose continuation holds five numbers, is skipped, and its
  // continuation is not taken for an atom of its own; C6 has no continuation.
  ASSERT_EQ(x.atoms.natoms, 5);
  for (int k = 1; k <= x.atoms.natoms; ++k) EXPECT_NE(lsu::trim(x.atoms.atoms(k).label), "0.03");
  const auto& c1 = x.atoms.atoms(1);
  EXPECT_EQ(lsu::trim(c1.label), "C1");
  EXPECT_FLOAT_EQ(c1.x[0], 0.25f);
  EXPECT_FLOAT_EQ(c1.occ, 1.0f);
  EXPECT_FLOAT_EQ(c1.u_eq, 0.05f);
  EXPECT_EQ(c1.thermal_kind, "isotr");
  const auto& c2 = x.atoms.atoms(2);
  EXPECT_EQ(c2.thermal_kind, "aniso");
  EXPECT_EQ(c2.u_kind, "beta");
  EXPECT_FLOAT_EQ(c2.occ, 0.5f);
  EXPECT_NEAR(c2.u_eq, 0.02f, 1e-6);
  EXPECT_NEAR(c2.u[3], 19.739208f * 0.003f / 30.0f, 1e-7);  // U12 from the fourth continuation value
  const auto& h2 = x.atoms.atoms(3);
  EXPECT_EQ(h2.chem_symbol, "H ");
  EXPECT_FLOAT_EQ(h2.occ, 0.6f);
  EXPECT_NEAR(h2.u_eq, 1.2f * 0.02f, 1e-6);
  EXPECT_NEAR(x.atoms.atoms(4).occ, 0.4f, 1e-6);
  const auto& c4 = x.atoms.atoms(5);
  EXPECT_EQ(lsu::trim(c4.label), "C444");
  EXPECT_EQ(c4.chem_symbol, "  ");  // SFAC number beyond the table
  EXPECT_FLOAT_EQ(c4.occ, -10.5f);
  // The scattering symbol is the element's, which the form factors are found by.
  EXPECT_EQ(c1.scat_symbol, "C   ");
  EXPECT_EQ(h2.scat_symbol, "H   ");

  // A hydrogen riding on an isotropic atom takes m times that atom's U (it took
  // m times the equivalent U of its zero U_ij: 0).
  const Crystal riding = shelx(lines_of({"CELL 0.71 5 6 7 90 90 90", "SFAC C H", "C1 1 0.1 0.2 0.3 11.0 0.02",
                                         "H1 2 0.15 0.25 0.35 11.0 -1.2", "H2 2 0.15 0.25 0.35 11.0 -1.5"}));
  ASSERT_EQ(riding.atoms.natoms, 3);
  EXPECT_NEAR(riding.atoms.atoms(2).u_eq, 1.2f * 0.02f, 1e-7);
  EXPECT_NEAR(riding.atoms.atoms(3).u_eq, 1.5f * 0.02f, 1e-7);
  EXPECT_NEAR(riding.atoms.atoms(3).biso, 78.95683f * 1.5f * 0.02f, 1e-5);
}

// Elements may be given on several SFAC lines, one line of symbols after
// another or one line per element with its coefficients; only the first line
// was read, so that the atoms of the later elements had no symbol, or a
// coefficient for one.
TEST(ShelxReading, ElementsOfEverySfacLine) {
  const struct {
    std::vector<const char*> sfac;
    std::vector<const char*> symbols;
  } cases[] = {
      {{"SFAC C H"}, {"C ", "H "}},
      {{"SFAC C H", "SFAC N O"}, {"C ", "H ", "N ", "O "}},
      {{"SFAC C 2.31 20.84 1.02 10.21 1.59 0.57 0.87 51.65 0.22 =", "   0.0033 0.0016 1.15 0.77 12.011",
        "SFAC O 3.05 13.28 2.29 5.70 1.55 0.32 0.87 32.91 0.25 =", "   0.0106 0.0060 3.25 0.66 15.999", "SFAC H"},
       {"C ", "O ", "H "}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> text{"TITL t", "CELL 0.71 5 6 7 90 90 90", "LATT -1"};
    text.insert(text.end(), c.sfac.begin(), c.sfac.end());
    for (const char* atom : {"A1 1 0.1 0.2 0.3", "A2 2 0.2 0.3 0.4", "A3 3 0.3 0.4 0.5", "A4 4 0.4 0.5 0.6"})
      text.push_back(atom);
    std::vector<std::string> lines;
    for (const char* t : text) lines.push_back(lsu::fit_width(t, 132));
    Crystal x;
    sf::init_err_strfiles();
    sf::Read_SHELX_Structure(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    ASSERT_EQ(x.atoms.natoms, 4) << c.sfac[0];
    for (std::size_t k = 0; k < 4; ++k) {
      const std::string expected = k < c.symbols.size() ? c.symbols[k] : "  ";
      EXPECT_EQ(x.atoms.atoms(static_cast<int>(k) + 1).chem_symbol, expected) << c.sfac[0] << " atom " << k + 1;
    }
  }
}

// Scattering-factor numbers no int holds name no element; the atom is kept.
TEST(ShelxReading, HugeScatteringFactorNumbers) {
  for (const char* atom : {"C1 1e20 0.1 0.2 0.3", "C1 -1e20 0.1 0.2 0.3 11.0 0.05", "C1 3E38 0.1 0.2 0.3"}) {
    const Crystal x = shelx(lines_of({"TITL t", "CELL 0.71 5 6 7 90 90 90", "SFAC C H", atom}));
    ASSERT_EQ(x.atoms.natoms, 1) << atom;
    EXPECT_EQ(x.atoms.atoms(1).chem_symbol, "  ") << atom;
    EXPECT_FLOAT_EQ(x.atoms.atoms(1).x[1], 0.2f) << atom;
  }
}

// A ZERR count that no int holds gives Z 0; the deviations are still read. A
// count beyond the range of a real is no number: the line is not read.
TEST(ShelxReading, HugeZerrCounts) {
  for (const auto& [zerr, sigma] : {std::pair<const char*, float>{"ZERR 1E38 0.001 0.002 0.003 0 0 0", 0.002f},
                                    {"ZERR -3.4E38 0.001 0.002 0.003 0 0 0", 0.002f},
                                    {"ZERR 9E9999 0.001 0.002 0.003 0 0 0", 0.0f}}) {
    std::array<float, 6> cell{};
    std::array<float, 6> sigmas{};
    float lambda = 0;
    int z = 7;
    int n = 1;
    sf::Read_SHELX_Cell(lines_of({"CELL 0.71 5 6 7 90 90 90", zerr}), n, 2, cell, &sigmas, &lambda, &z);
    EXPECT_EQ(z, 0) << zerr;
    EXPECT_FLOAT_EQ(sigmas[1], sigma) << zerr;
  }
}

namespace {

// The lines of a one-pattern control file before its phase, as the
// refinement reads them: the job line given, the output flags, the
// wavelengths (the origin line of time of flight, none for a single-crystal
// job), the cycles, the number of refined parameters and, but for a
// single-crystal job, the zero and background lines.
std::vector<std::string> control_head(const std::string& job) {
  std::array<int, 19> codes{};
  std::istringstream values(job);
  for (int& v : codes)
    if (!(values >> v)) break;
  const int cry = codes[14], uni = codes[15];
  std::vector<std::string> lines = lines_of({"COMM x", "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni"});
  lines.push_back(lsu::fit_width(job, 132));
  const auto add = [&](const char* line) { lines.push_back(lsu::fit_width(line, 132)); };
  add("   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0");
  if (cry == 0)
    add(uni == 1 ? "  5000.000    10.00   0"
                 : " 1.540560 1.544390  0.50000   40.000  8.0000  0.8000  0.0000   40.00    0.0000  0.0000");
  add("  1  0.10  1.00  1.00  1.00  1.00   10.0000   0.0500  120.0000   0.000   0.000");
  add("       0    !Number of refined parameters");
  if (cry == 0) {
    add("  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
    add("    10.000       0.000       0.000       0.000       0.000       0.000");
    add("      0.00        0.00        0.00        0.00        0.00        0.00");
  }
  return lines;
}

// A control file of one phase in the single-pattern layout: the lines before
// it, its name, its control line (and the line of More) and the lines after
// them.
std::vector<std::string> single_phase(const std::string& job, const std::string& control,
                                      std::initializer_list<const char*> rest) {
  std::vector<std::string> lines = control_head(job);
  for (const char* l : {"phase", "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More"})
    lines.push_back(lsu::fit_width(l, 132));
  std::istringstream control_lines(control);
  for (std::string l; std::getline(control_lines, l);) lines.push_back(lsu::fit_width(l, 132));
  for (const char* l : rest) lines.push_back(lsu::fit_width(l, 132));
  return lines;
}

// The profile lines of a phase up to its cell (a 5, b 6, c 7, beta 100).
void add_profile_to_cell(std::vector<std::string>& lines) {
  for (const char* l : {"  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0",
                        "     0.00000     0.000     0.000     0.000     0.000     0.000",
                        "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0",
                        "      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
                        "     5.000000   6.000000   7.000000  90.000000 100.000000  90.000000"})
    lines.push_back(lsu::fit_width(l, 132));
}

// The number (from 1) of the first line holding the text; 0 when none.
int line_holding(const std::vector<std::string>& lines, std::string_view text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

const std::string one_phase_job = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";

}  // namespace

// The phases of a control file are found by the lines the refinement reads
// in turn, whatever its comments: the file without its comment lines and
// without the marks of its symbol lines gives the same two phases. A file
// that ends before a phase, or whose lines before it are not the refinement's,
// is refused, saying where.
TEST(PcrReading, PhasesOfAControlFile) {
  sf::File_List_Type flist;
  sf::init_err_strfiles();
  sf::Read_File_Lines(fixture("two_phases.pcr"), flist);
  const std::vector<std::string> file(flist.line.begin(), flist.line.begin() + flist.nlines);
  std::vector<std::string> bare;
  for (const std::string& line : file)
    if (lsu::adjustl(line)[0] != '!') bare.push_back(line.substr(0, std::min(line.find("<--"), line.size())));
  for (const std::vector<std::string>* lines : {&file, static_cast<const std::vector<std::string>*>(&bare)}) {
    SCOPED_TRACE(lines == &file ? "as written" : "without comments");
    Crystal c;
    sf::Read_PCR_Phase(*lines, static_cast<int>(lines->size()), c.cell, c.spg, c.atoms);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_FLOAT_EQ(c.cell.lengths[2], 12.992f);
    EXPECT_EQ(c.spg.Multiplicity, 36);
    ASSERT_EQ(c.atoms.natoms, 2);
    EXPECT_EQ(c.atoms.atoms(1).chem_symbol, "Al");
    EXPECT_EQ(c.atoms.atoms(1).thermal_kind, "aniso");
    EXPECT_FLOAT_EQ(c.atoms.atoms(1).u[3], 0.0005f);
    EXPECT_EQ(c.atoms.atoms(2).chem_symbol, "O-");  // letter by letter
    EXPECT_FLOAT_EQ(c.atoms.atoms(2).x[0], 0.30624f);
    EXPECT_EQ(c.atoms.atoms(2).site_mult, 18);

    sf::Read_PCR_Phase(*lines, static_cast<int>(lines->size()), c.cell, c.spg, c.atoms, std::nullopt, 2);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_FLOAT_EQ(c.cell.lengths[0], 5.431f);
    EXPECT_EQ(c.spg.Multiplicity, 192);
    EXPECT_EQ(c.atoms.atoms(1).site_mult, 8);
  }

  const std::vector<std::string> before_scale(file.begin(), file.begin() + line_holding(file, "# oxygen") + 1);
  const struct {
    std::vector<std::string> lines;
    int phase;
    const char* message;
  } refused[] = {
      {lines_of({"COMM x"}), 1, " => The PCR file ends before its job line"},
      {lines_of({"COMM x", "   0   7   1   0   0"}), 1, " => The PCR file ends before the output flags"},
      {lines_of({"COMM x", "   0   7   1   0   0", "Corundum"}), 1,
       " => Problems reading the PCR file: line 3 'Corundum' does not give the output flags"},
      {before_scale, 1, " => The PCR file ends before the scale line of a phase (phase 1)"},
      {file, 3, " => The PCR file has no phase 3: its job gives 2"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    Crystal c;
    sf::init_err_strfiles();
    sf::Read_PCR_Phase(r.lines, static_cast<int>(r.lines.size()), c.cell, c.spg, c.atoms, std::nullopt, r.phase);
    EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), r.message);
  }
}

// A phase given by its operator lines has the group of those lines, as qvrun
// reads them, whatever its symbol, a blank one among them: text lines (Isy
// -1) or numeric lines of the rotation's rows and translations (Isy 1), Cen
// 2 adding the inversion; an operator that repeats another by the centring
// of the symbol's lattice letter is left out. Lines that form no group, or
// that do not read, are refused naming them.
TEST(PcrReading, PhaseOfOperatorLines) {
  const auto phase = [](int isy, const char* symbol, const char* head, const char* first, const char* second) {
    const std::string control =
        "   1   0   0 0.0 0.0 0.0   0   0  " + std::to_string(isy) + "   0   0         0.000   0   7   0";
    std::vector<std::string> lines = single_phase(
        one_phase_job, control,
        {symbol, "!Nsym Cen Laue MagMat", head, first, second, "!", "!Atom   Typ       X        Y        Z     Biso",
         "Na1    Na      0.10000  0.20000  0.30000  0.50000   1.00000   0   0   0    0",
         "                  0.00     0.00     0.00     0.00      0.00"});
    add_profile_to_cell(lines);
    return lines;
  };
  const char* c_symbol = "C                        <--Space group symbol";
  const char* blank = "                         <--Space group symbol";
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int multiplicity, number, site;
  } cases[] = {
      {"text lines", phase(-1, c_symbol, "   2   1   3   0", "SYMM x,y,z", "SYMM -x+1/4,y,-z"), 4, 0, 4},
      {"a copy by the centring", phase(-1, c_symbol, "   2   1   3   0", "SYMM x,y,z", "SYMM x-1/2,y+1/2,z"), 2, 1, 2},
      {"numeric lines, centric", phase(1, blank, "   2   2   3   0", "1 0 0 0.0 0 1 0 0.0 0 0 1 0.0",
                                       "-1 0 0 0.0 0 1 0 0.5 0 0 -1 0.5"), 4, 14, 4},
      {"text lines under a blank symbol", phase(-1, blank, "   2   2   3   0", "SYMM x,y,z", "SYMM -x,y,-z"), 4, 10, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Crystal x;
    sf::init_err_strfiles();
    sf::Read_PCR_Phase(c.lines, static_cast<int>(c.lines.size()), x.cell, x.spg, x.atoms);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_EQ(x.spg.Multiplicity, c.multiplicity);
    EXPECT_EQ(x.spg.SG_Num, c.number);
    EXPECT_EQ(x.atoms.atoms(1).site_mult, c.site);
    EXPECT_FLOAT_EQ(x.cell.angles[1], 100.0f);
  }
  Crystal x;
  auto lines = phase(-1, c_symbol, "   2   1   3   0", "SYMM x,y,z", "SYMM x+y,y,z");
  sf::init_err_strfiles();
  sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
  EXPECT_NE(sf::err_strfiles_mess.find("The symmetry operators on PCR file do not form a space group"), std::string::npos)
      << sf::err_strfiles_mess;
  lines = phase(-1, c_symbol, "   2   1   3   0", "SYMM x,y,z", "SYMM x,y,w");
  sf::init_err_strfiles();
  sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " => Problems reading the symmetry operators on PCR file: line " +
                                                  std::to_string(line_holding(lines, "SYMM x,y,w")));
}

// A magnetic phase given by its magnetic-group lines (Jbt 10, Isy 2): the
// positions have the group of all its operators (P 2'/m' lines, centric: P 1
// 2/m 1 of 4), and its atom lines the Mag and Vek integers before x, with the
// moment and code lines after them; a moment's form factor (MCO2) is of its
// element. Lines that give no magnetic group are refused, naming their line.
TEST(PcrReading, PhaseOfMagneticGroupLines) {
  const auto phase = [](const char* second, const char* control, const char* symbol,
                        std::initializer_list<const char*> group) {
    std::vector<std::string> lines = single_phase(one_phase_job, control, {symbol});
    for (const char* l : group) lines.push_back(lsu::fit_width(l, 132));
    if (second) lines.push_back(lsu::fit_width(second, 132));
    for (const char* l : {"!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc",
                          "Co     MCO2      1  0   0.00000   0.30000   0.00000   0.50000   0.50000    1    0",
                          "                          0.00      0.00      0.00      0.00      0.00",
                          "     1.00000   2.00000   0.50000   0.00000   0.00000   0.00000   0.00000 <-MagPar",
                          "        1.00      1.00      1.00      0.00      0.00      0.00      0.00",
                          "O1     O         0  0   0.10000   0.20000   0.30000   0.70000   1.00000    0    0",
                          "                          0.00      0.00      0.00      0.00      0.00"})
      lines.push_back(lsu::fit_width(l, 132));
    add_profile_to_cell(lines);
    return lines;
  };
  const char* control = "   2   0   0 0.0 0.0 1.0  10   0   2   0   0         0.000   0   5   0";
  const char* symbol = "P 2'/m'        number: 10.46   <--Magnetic Space group symbol";
  const std::initializer_list<const char*> group = {"!Nsym   Cen  N_Clat N_Ant", "   2     2     0      0",
                                                    "!  Symmetry operators", "SYMM  x,y,z,+1"};
  Crystal c;
  auto lines = phase("SYMM -x,y,-z,-1", control, symbol, group);
  sf::init_err_strfiles();
  sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(c.spg.Multiplicity, 4);
  EXPECT_EQ(c.spg.SG_Num, 10);
  EXPECT_FLOAT_EQ(c.cell.angles[1], 100.0f);
  ASSERT_EQ(c.atoms.natoms, 2);
  const struct {
    const char* symbol;
    std::array<float, 3> x;
    float biso, occ;
    int mult;
  } atoms[] = {{"Co", {0.0f, 0.3f, 0.0f}, 0.5f, 0.5f, 2}, {"O", {0.1f, 0.2f, 0.3f}, 0.7f, 1.0f, 4}};
  for (int k = 1; k <= 2; ++k) {
    const auto& a = c.atoms.atoms(k);
    const auto& e = atoms[k - 1];
    EXPECT_EQ(lsu::trim(a.chem_symbol), e.symbol) << k;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a.x[std::size_t(i)], e.x[std::size_t(i)]) << k;
    EXPECT_FLOAT_EQ(a.biso, e.biso) << k;
    EXPECT_FLOAT_EQ(a.occ, e.occ) << k;
    EXPECT_EQ(a.site_mult, e.mult) << k;
  }
  lines = phase("SYMM -x,y,-z", control, symbol, group);
  sf::init_err_strfiles();
  sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
  EXPECT_NE(sf::err_strfiles_mess.find("Problems reading the magnetic space group on PCR file: line " +
                                       std::to_string(line_holding(lines, "<--Magnetic Space"))),
            std::string::npos)
      << sf::err_strfiles_mess;

  // The crystal group with time reversals that the control-file writer marks
  // "Magnetic symmetry below": the symbol of its first 20 columns.
  lines = phase(nullptr, "   2   0   0 0.0 0.0 1.0  10   0   0   0   0         0.000   0   5   0",
                "P 2/m                Magnetic symmetry below",
                {"! Time Reversal Operations on Crystal Space Group", "  1 -1  1 -1"});
  sf::init_err_strfiles();
  sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(c.spg.Multiplicity, 4);
  EXPECT_EQ(c.atoms.atoms(1).site_mult, 2);
}

// The atom lines of every kind of phase are read by the lines that each
// atom of its kind takes (its codes, moments, betas, form factors, SASH and
// orbital lines, the second line of a rigid group's atom, dependent sets),
// so that every atom after them is read; the betas of an atom are those of
// its beta line, a note after them passed over; a type that names a form
// factor and no element gives the element of the label, a magnetic form
// factor the element after its M.
TEST(PcrReading, AtomLinesOfEveryKindOfPhase) {
  const std::string job = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  const auto control = [](int nat, int jbt) {
    return "   " + std::to_string(nat) + "   0   0 0.0 0.0 1.0  " + std::to_string(jbt) + "   0   0   0   0  0.000   1   5   0";
  };
  const char* codes = "                  0.00     0.00     0.00     0.00     0.00";
  const char* seven = "     0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000";
  struct Expected {
    const char* label;
    const char* element;
    float x;
    float beta11;  // 0 for an isotropic atom
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Expected> atoms;
  } cases[] = {
      {"nuclear, form factors and SASH lines",
       single_phase(job, control(2, 0),
                    {"P 1                      <--Space group symbol", "!Atom   Typ       X        Y        Z",
                     "Ni1    SASH    0.10000  0.00000  0.00000  0.50000   1.00000   0   0   5    0", codes, seven,
                     seven, seven, seven, "ylmp  1  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0", "   2  0  1",
                     "  0.00100  0.00200  0.00300  0.00000  0.00000  0.00000", codes,
                     "O1     O       0.30000  0.00000  0.00000  0.50000   1.00000   0   0   0    0", codes}),
       {{"Ni1", "Ni", 0.1f, 0.001f}, {"O1", "O", 0.3f, 0.0f}}},
      {"mixed, moments, betas, multipoles and orbitals",
       single_phase(job, control(3, 10),
                    {"P 1                      <--Space group symbol", "!Atom   Typ    Mag Vek      X         Y",
                     "Fe1    MFE3      1  0   0.10000   0.00000   0.00000   0.50000   0.50000    3    0", codes,
                     "     1.00000   2.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar", seven,
                     "     0.00100   0.00200   0.00300   0.00000   0.00040   0.00000 <-Betas", seven,
                     "Fe2    MULT      0  0   0.20000   0.00000   0.00000   0.50000   0.50000    4    0", codes,
                     seven, seven, seven, seven, seven, seven, seven, seven, seven, seven, "  2  2  2  2  4  4",
                     "  1  2  Fe2   O1    Fe2   O2",
                     "O1     O         0  0   0.30000   0.50000   0.00000   0.50000   0.50000    0    0", codes}),
       {{"Fe1", "Fe", 0.1f, 0.001f}, {"Fe2", "Fe", 0.2f, 0.0f}, {"O1", "O", 0.3f, 0.0f}}},
      {"magnetic with dependent sets",
       single_phase(job, control(2, 15),
                    {"P 1                      <--Space group symbol", "!Atom Typ  Mag Vek    X      Y      Z",
                     "Mn   MMN3   1  1  0.10000 0.00000 0.00000 0.50000 1.00000   1   1", codes, seven, seven,
                     "  0.1 0.0 0.0 0.0 0.0 0.0 0.0   1   1", seven,
                     "O    O      0  0  0.30000 0.00000 0.00000 0.50000 1.00000   2   0", codes,
                     "  0.00400  0.00200  0.00300  0.00000  0.00000  0.00000", codes}),
       {{"Mn", "Mn", 0.1f, 0.0f}, {"O", "O", 0.3f, 0.004f}}},
      {"magnetic",
       single_phase(job, control(2, 1),
                    {"P 1                      <--Space group symbol", "!Atom   Typ  Mag Vek    X      Y      Z",
                     "Mn     MMN2   1  1 0.10000 0.00000 0.00000 0.50000 1.00000   2.000   0.000   0.000", codes,
                     "     0.000   2.000   0.000   0.000   0.000   0.000  0.00000", codes,
                     "V1     MV3    1  1 0.30000 0.00000 0.00000 0.50000 1.00000   2.000   0.000   0.000", codes,
                     "     0.000   2.000   0.000   0.000   0.000   0.000  0.00000", codes}),
       {{"Mn", "Mn", 0.1f, 0.0f}, {"V1", "V", 0.3f, 0.0f}}},
      {"rigid groups",
       single_phase(job, control(4, 4),
                    {"P 1                      <--Space group symbol", "!Atom   Typ       x        y        z",
                     "C1     C       0.10000  0.10000  0.10000  1.00000  1.00000  1.00000   40.000   25.000  0", codes,
                     "    0.00000    0.000    0.000  0.10000  0.10000  0.10000   15.000    0.000     1     0", codes,
                     "C2     C       0.12881  0.23047  0.03182  1.00000  1.00000   0   0   0   0", codes,
                     "    1.50000   90.000   30.000", codes,
                     "Fe     FE      0.40000  0.40000  0.40000  0.50000  1.00000  2.00000  0.00000  0.00000  0", codes,
                     "    0.00400  0.00500  0.00600  0.00100  0.00000  0.00000", codes,
                     "Cu     CU      0.80000  0.20000  0.40000  0.70000  1.00000  0.00000  0.00000  0.00000  0", codes}),
       {{"C1", "C", 0.1f, 0.0f}, {"C2", "C", 0.12881f, 0.0f}, {"Fe", "Fe", 0.4f, 0.004f}, {"Cu", "Cu", 0.8f, 0.0f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.lines;
    add_profile_to_cell(lines);
    Crystal x;
    sf::init_err_strfiles();
    sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    ASSERT_EQ(x.atoms.natoms, static_cast<int>(c.atoms.size()));
    for (int k = 1; k <= x.atoms.natoms; ++k) {
      const auto& a = x.atoms.atoms(k);
      const Expected& e = c.atoms[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(lsu::trim(a.label), e.label);
      EXPECT_EQ(lsu::trim(a.chem_symbol), e.element) << e.label;
      EXPECT_FLOAT_EQ(a.x[0], e.x) << e.label;
      EXPECT_EQ(a.thermal_kind, e.beta11 != 0.0f ? "aniso" : "isotr") << e.label;
      EXPECT_FLOAT_EQ(a.u[0], e.beta11) << e.label;
    }
  }
}

// The cell line is found by the order of the lines after the atoms, as the
// refinement reads them, with or without the comment above it: after the scale and
// the widths with their codes, and the widths of the right side for profile
// 11 and time of flight; for integrated intensities after the extinction,
// and the further scale factors that the scale line asks for; after the
// vectors and amplitudes of symmetry modes and a cell transformation (Jdi
// 2); and for a phase without atoms after its symbol line.
TEST(PcrReading, CellLineByTheOrderOfTheLines) {
  const std::string job = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  const std::string tof = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0";
  const std::string cry4 = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0";
  const char* symbol = "P 1                      <--Space group symbol";
  const char* atom = "Cu     CU      0.00000  0.00000  0.00000  0.50000   1.00000   0   0   0    0";
  const char* codes = "                  0.00     0.00     0.00     0.00     0.00";
  const char* scale = "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0";
  const char* six = "     0.00000     0.000     0.000     0.000     0.000     0.000";
  const char* widths = "   0.200000  -0.300000   0.200000   0.000000   0.000000   0.000000   0.000000    0";
  const char* seven = "       0.000     0.000     0.000     0.000     0.000     0.000     0.000";
  const char* five = "   0.01000   0.00000   0.00000   0.00000   0.00000";
  const char* cell = "   5.000000   6.000000   7.000000  90.000000 100.000000  90.000000";
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"profile", single_phase(job, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   5   0",
                               {symbol, "!Atom Typ", atom, codes, scale, six, widths, seven, cell, six})},
      {"profile 11", single_phase(job, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0  11   0",
                                  {symbol, "!Atom Typ", atom, codes, scale, six, widths, seven, five, five, cell, six})},
      {"time of flight", single_phase(tof, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   5   0",
                                      {symbol, "!Atom Typ", atom, codes, scale, six, widths, seven, five, five, cell, six})},
      {"integrated, 8 scale factors",
       single_phase(job, "   1   0   0 0.0 0.0 1.0   0   4   0   0   0  0.000   0   5   0",
                    {symbol, "!Atom Typ", atom, codes, "  1.000  0.000  0.000  0.000  0.000  0.000   8", six,
                     "  1.000  0.000  0.000  0.000  0.000  0.000", six, widths, seven, cell, six})},
      {"integrated by Cry 4", single_phase(cry4, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   5   0",
                                           {symbol, "!Atom Typ", atom, codes, scale, six, widths, seven, cell, six})},
      {"symmetry modes and a cell transformation",
       single_phase(job,
                    "   1   0   0 0.0 0.0 1.0   6   0   0   0   0  0.000   0   5   1\n"
                    "   0   2   0   0   0   0 1.0000  0.0000  0.0000  0.0000    0      0      0      0",
                    {symbol, "!Atom Typ", atom, codes, "V_MODES    1", "   1  Cu      GM4-   0.0  0.0  1.0  0.5",
                     "A_MODES    1    1", "Max_Amplitude    1.5000", "      A1_GM4-           0.100000      0.000000",
                     "   1.0   0.0   0.0   0.0000", "   0.0   1.0   0.0   0.0000", "   0.0   0.0   2.0   0.5000", scale,
                     six, widths, seven, cell, six})},
      {"profile matching without atoms",
       single_phase(job, "   0   0   0 0.0 0.0 1.0   2   0   0   0   0  0.000   0   5   0",
                    {symbol, scale, six, widths, seven, cell, six})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Crystal x;
    sf::init_err_strfiles();
    sf::Read_PCR_Phase(c.lines, static_cast<int>(c.lines.size()), x.cell, x.spg, x.atoms);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_FLOAT_EQ(x.cell.lengths[0], 5.0f);
    EXPECT_FLOAT_EQ(x.cell.lengths[2], 7.0f);
    EXPECT_FLOAT_EQ(x.cell.angles[1], 100.0f);
  }
}

// A symbol line that begins with the word HALL, in any case, gives the group
// of the Hall symbol after it, as the refinement reads it.
TEST(PcrReading, HallSymbolOfTheSymbolLine) {
  for (const char* line : {"HALL -P 2ybc             <--Space group symbol", "hall  -C 2y              <--Space group symbol"}) {
    SCOPED_TRACE(line);
    std::vector<std::string> lines =
        single_phase(one_phase_job, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   5   0",
                     {line, "!Atom Typ", "Cl     CL      0.31000  0.42000  0.13000  0.50000   1.00000   0   0   0    0",
                      "                  0.00     0.00     0.00     0.00      0.00"});
    add_profile_to_cell(lines);
    Crystal x;
    sf::init_err_strfiles();
    sf::Read_PCR_Phase(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_EQ(x.spg.SG_Num, line[0] == 'H' ? 14 : 12);
    EXPECT_EQ(x.atoms.atoms(1).site_mult, line[0] == 'H' ? 4 : 8);
  }
}

TEST(PhaseLists, DataBlocksAndControlFilePhases) {
  std::vector<std::string> names(1, std::string(20, ' '));
  latx::barray2<int> ranges(latx::bounds{1, 2}, latx::bounds{1, 1});
  int n = 0;
  sf::Get_Phases_File(fixture("rutile.cif"), n, names, ranges);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_EQ(n, 2);  // data_global is passed over; the second block does not fit the arrays
  EXPECT_EQ(lsu::trim(names[0]), "rutile");
  EXPECT_EQ(ranges(1, 1), 7);
  EXPECT_EQ(ranges(2, 1), 28);

  names.assign(2, std::string(20, ' '));
  ranges.allocate(latx::bounds{1, 2}, latx::bounds{1, 2});
  sf::Get_Phases_File(fixture("two_phases.pcr"), n, names, ranges);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(n, 2);
  EXPECT_EQ(lsu::trim(names[1]), "Silicon");
  EXPECT_EQ(ranges(2, 1), ranges(1, 2) - 1);
  EXPECT_EQ(ranges(2, 2), 75);

  sf::Get_Phases_File("no_extension", n, names, ranges);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), "No extension was found in the name of the file!");
  sf::Get_Phases_File("x.txt", n, names, ranges);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), "Extension for this file not valid!");
  sf::Get_Phases_CIF(fixture("none.cif"), n, names, ranges);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), "No lines were readen for " + fixture("none.cif") + " !!");
}

TEST(StructureDispatch, ModesAndLineLists) {
  Crystal c;
  sf::File_List_Type flist;
  sf::Read_Structure_File(fixture("rutile.cif"), c.cell, c.spg, c.atoms, "Cif", std::nullopt, nullptr, &flist);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_EQ(flist.nlines, 44);
  EXPECT_EQ(c.atoms.natoms, 2);
  sf::Read_Structure_File("not read", c.cell, c.spg, c.atoms, "cif", std::nullopt, nullptr, &flist);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_EQ(c.atoms.natoms, 2);
  sf::Read_Structure_File(fixture("rutile.cif"), c.cell, c.spg, c.atoms);  // CFL reader: no CELL keyword
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Bad Cell Parameters...");
  sf::Read_Structure_File(fixture("empty.txt") + "  ", c.cell, c.spg, c.atoms, "cif");
  EXPECT_EQ(sf::err_strfiles_mess, lsu::fit_width("The file " + fixture("empty.txt") + " contains nothing", 150));
  EXPECT_EQ(c.atoms.natoms, 0);
}

// Every reader takes the occupancies by one rule. A CFL, control or SHELX
// file gives the site fraction m/M times a factor common to the file times
// the chemical occupancy, the fullest site full: lead on 4c of P n m a and O3
// on 8d with 1.0 and 2.0 (SHELX 11.0 and 12.0) carry the factor 2, which is
// said with the site. A CIF gives the chemical occupancies, 1 for a full
// site: the factor is 1 for sites all full or partly occupied, and only a
// fullest site fuller than full is said. A negative occupancy is refused,
// naming the atom and its line (the CIF reader takes it for the whole site
// still, as one of 0).
TEST(StructureDispatch, EveryKindTakesTheOccupanciesByOneRule) {
  using sf::Occupancy_Form;
  const auto cfl = [](const char* pb, const char* o3) {
    return std::string("TITLE lead and oxygen\nCELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\n") +
           "ATOM Pb Pb 0.1882 0.25 0.167 1.0 " + pb + "\nATOM O3 O 0.085 0.026 0.806 1.0 " + o3 + "\n";
  };
  const auto cif = [](const char* pb, const char* o3) {
    return std::string("data_lead\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n") +
           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P n m a'\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\nPb 0.1882 0.25 0.167 " + pb + " 0.01\n"
           "O3 0.085 0.026 0.806 " + o3 + " 0.01\n";
  };
  const auto pcr = [](const char* pb, const char* o3) {
    std::string text;
    for (const std::string& line : control_head(one_phase_job)) text += lsu::trim(line) + "\n";
    return text + "Lead\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n" +
           "   2   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   7   0\n"
           "P n m a                  <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Pb     PB+2  0.18820  0.25000  0.16700  1.00000  " + pb + "   0   0   0    0\n"
           "                0.00     0.00     0.00     0.00      0.00\n"
           "O3     O-2   0.08500  0.02600  0.80600  1.00000  " + o3 + "   0   0   0    0\n"
           "                0.00     0.00     0.00     0.00      0.00\n"
           "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n";
  };
  const auto shx = [](const char* pb, const char* o3) {
    return std::string("TITL lead and oxygen\nCELL 1.5 8.48 5.398 6.958 90 90 90\nLATT 1\n") +
           "SYMM x+1/2,-y+1/2,-z+1/2\nSYMM -x,y+1/2,-z\nSYMM -x+1/2,-y,z+1/2\nSFAC PB O\nFVAR 1.0\n"
           "Pb 1 0.1882 0.25 0.167 " + pb + " 0.01\nO3 2 0.085 0.026 0.806 " + o3 + " 0.01\nHKLF 4\nEND\n";
  };
  const std::string doubled = "The occupancies are the site fraction m/M times 2.00000 times the chemical occupancy: "
                              "the fullest site, of Pb, is taken as full";
  const struct {
    const char* name;
    const char* mode;
    std::string text;
    Occupancy_Form form;
    std::string note, refusal;
  } cases[] = {
      {"cfl as m/M", "cfl", cfl("0.5", "1.0"), Occupancy_Form::site_fraction, "", ""},
      {"cfl doubled", "cfl", cfl("1.0", "2.0"), Occupancy_Form::site_fraction, doubled, ""},
      {"cfl negative", "cfl", cfl("0.5", "-0.5"), Occupancy_Form::site_fraction, "",
       "Atom O3 (line 5) has a negative occupancy (the occupancy -0.50000 on its site of m/M = 8/8)"},
      {"pcr doubled", "pcr", pcr("1.00000", "2.00000"), Occupancy_Form::site_fraction, doubled, ""},
      {"pcr negative", "pcr", pcr("0.50000", "-1.0000"), Occupancy_Form::site_fraction, "",
       "Atom O3 (line 18) has a negative occupancy (the occupancy -1.00000 on its site of m/M = 8/8)"},
      {"shx as m/M", "shx", shx("10.5", "11.0"), Occupancy_Form::site_fraction, "", ""},
      {"shx doubled", "shx", shx("11.0", "12.0"), Occupancy_Form::site_fraction, doubled, ""},
      {"shx negative", "shx", shx("10.5", "-10.5"), Occupancy_Form::site_fraction, "",
       "Atom O3 (line 10) has a negative occupancy (the occupancy -10.50000 on its site of m/M = 8/8)"},
      {"cif full", "cif", cif("1.0", "1.0"), Occupancy_Form::chemical, "", ""},
      {"cif partly occupied", "cif", cif("0.5", "0.5"), Occupancy_Form::chemical, "", ""},
      {"cif doubled", "cif", cif("2.0", "2.0"), Occupancy_Form::chemical,
       "The chemical occupancies fill the site of Pb 2.00000 times, more than full: they are taken as 2.00000 times "
       "the chemical occupancy, that site as full",
       ""},
      {"cif negative", "cif", cif("1.0", "-0.5"), Occupancy_Form::chemical, "",
       "Atom O3 (line 17) has a negative occupancy (the chemical occupancy -0.50000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = suite_testing::scratch_file(std::string("lead.") + c.mode);
    std::ofstream(file) << c.text;
    Crystal x;
    sf::Read_Structure_File(file, x.cell, x.spg, x.atoms, c.mode);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    ASSERT_EQ(x.atoms.natoms, 2);
    if (c.note.empty()) {
      EXPECT_TRUE(sf::cfl_occupancy_notes.empty()) << sf::cfl_occupancy_notes.front();
    } else {
      ASSERT_EQ(sf::cfl_occupancy_notes.size(), 1u);
      EXPECT_EQ(sf::cfl_occupancy_notes[0], " => " + c.note);
    }
    if (c.refusal.empty()) {
      EXPECT_EQ(sf::cfl_occupancy_refusal, "");
    } else {
      EXPECT_EQ(sf::cfl_occupancy_refusal, c.refusal + ", where no site holds less than nothing");
      if (c.form == Occupancy_Form::chemical) {
        EXPECT_FLOAT_EQ(x.atoms.atoms(2).occ, 1.0f);
      }
    }
    const latx_atoms::Occupancy_Factor factor = sf::File_Occupancy_Factor(x.spg, x.atoms, c.form);
    EXPECT_FLOAT_EQ(factor.Q, c.note.empty() ? 1.0f : 2.0f);
  }
}
