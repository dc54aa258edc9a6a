// File import and export of the calculator: a CIF read into the current
// structure, written as SHELX, CFL and control-file template and read back
// gives the same crystal; the template passes the refinement program's
// control-file reader; the writers' line layouts and names.
// Fixture: pbso4-start.cif, the PbSO4 starting structure of the converter
// tests (tools/converters/tests/data), whose atom loop lists each site's
// multiplicity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "control_model.h"
#include "control_reader.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace io = calc_io;
namespace lsu = latx_string_utilities;
using calc_shell::flag;

// The name is taken relative to the test data folder, so a file in a subfolder is given as
// "readers/special.cif". Wrapping SUITE_TEST_DATA in std::string makes the + a string
// concatenation rather than pointer arithmetic.
std::string fixture(const char* name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// A file that can't be opened gives an empty vector, not an error, so a test that indexes the
// result should first assert its size. Lines come without their newline, and the last one counts
// whether or not a newline ends it.
std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A copy by value of the structure held in the calculator's globals, so that it outlives the
// resets between a write and a read back. The four vectors run in parallel, one entry per atom,
// from index 0, whereas current_atoms counts from 1.
struct Crystal {
  std::array<float, 6> cell;
  int group;
  std::vector<std::string> labels;
  std::vector<std::array<float, 3>> x;
  std::vector<int> mult;
  std::vector<float> occ;
};

// Reads the globals as they stand at the call. Labels are trimmed because they are held padded
// with blanks, and the multiplicity comes from atom_extra, a table beside the atom list with the
// same numbering.
Crystal snapshot() {
  Crystal c{cs::current_cell.par, cs::current_space_group.SG_Num, {}, {}, {}, {}};
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    c.labels.push_back(lsu::trim(cs::current_atoms(i).label));
    c.x.push_back({cs::current_atoms(i).x[0], cs::current_atoms(i).x[1], cs::current_atoms(i).x[2]});
    c.mult.push_back(io::atom_extra(i).mult);
    c.occ.push_back(cs::current_atoms(i).occ);
  }
  return c;
}

// The tolerances allow for the rounding of the written files, whose coordinates have five
// decimals. Labels are compared in upper case, since a format may change their case without
// changing the atom.
void expect_same(const Crystal& a, const Crystal& b, const char* what) {
  SCOPED_TRACE(what);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a.cell[std::size_t(i)], b.cell[std::size_t(i)], 1e-3);
  EXPECT_EQ(a.group, b.group);
  // Has to be an ASSERT: the loop below indexes both crystals with the first one's size, so a
  // shorter second one would be read past its end. It leaves this function alone, and the calling
  // test goes on.
  ASSERT_EQ(a.labels.size(), b.labels.size());
  for (std::size_t i = 0; i < a.labels.size(); ++i) {
    EXPECT_EQ(lsu::u_case(a.labels[i]), lsu::u_case(b.labels[i]));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.x[i][std::size_t(k)], b.x[i][std::size_t(k)], 1e-4);
    EXPECT_EQ(a.mult[i], b.mult[i]);
    EXPECT_NEAR(a.occ[i], b.occ[i], 1e-4);
  }
}

// The calculator keeps its state in globals shared by the tests of one process, so each test of
// this fixture starts from defaults set anew and works on files of a scratch folder.
class Io_Test : public testing::Test {
 protected:
  // Some tests also call this directly, at the head of a loop pass, to return to the defaults
  // between cases. It must therefore stay fit to run several times in one folder.
  void SetUp() override {
    calc_shell::init_global_defaults();
    calc_settings::init_settings_defaults();
    io::register_io_handlers();
    cs::input_errors = 0;
    // Overwriting is needed for those repeated calls: without the option, copy_file throws when
    // pbso4.cif is already there.
    std::filesystem::copy_file(fixture("pbso4-start.cif"), "pbso4.cif",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A failed ASSERT can leave a test between the opening and the closing of a unit, and the unit
  // would then stay open for the next test.
  void TearDown() override { runtime_units::close_all_units(); }
  // As a member it is built before SetUp copies the CIF and destroyed after TearDown has closed
  // the units.
  suite_testing::in_scratch_dir scratch_;

  // Sets the source name, its kind and the READ_CIF flag by hand, because the reader is called
  // directly and not through a keyword. The CEL and ACE writers take no file name, so the "pbso4"
  // and "CIF" of their output names have to come from this state.
  void read_pbso4() {
    cs::CIF_file_name = cs::structure_source_name = "pbso4.cif";
    cs::structure_source_kind = "CIF";
    flag("READ_CIF") = true;
    io::READ_CIF_INPUT_FILE("pbso4.cif", "?");
  }
};

TEST_F(Io_Test, CifGivesCellGroupAtomsAndTheFileMultiplicities) {
  read_pbso4();
  const Crystal c = snapshot();
  EXPECT_FLOAT_EQ(c.cell[0], 8.48f);
  EXPECT_FLOAT_EQ(c.cell[2], 6.958f);
  EXPECT_EQ(c.group, 62);  // P n m a
  EXPECT_TRUE(flag("SPGR") && flag("CELL"));
  // The order M of the general position of P n m a, by which the occupation factors below are
  // divided.
  EXPECT_EQ(cs::current_space_group.Multiplicity, 8);
  EXPECT_EQ(c.labels, (std::vector<std::string>{"Pb", "S", "O1", "O2", "O3"}));
  // The file's own _atom_site_symmetry_multiplicity column.
  EXPECT_EQ(c.mult, (std::vector<int>{4, 4, 4, 4, 8}));
  // The chemical occupancy as the file gives it, and the site occupation factor m / M.
  EXPECT_NEAR(cs::current_atoms(1).occ, 1.0f, 1e-6);
  // Pb sits on a site of multiplicity 4, so m / M = 4 / 8 = 0.5; O3, the fifth atom, is on the
  // general position, 8 / 8 = 1.
  EXPECT_NEAR(cs::current_atoms(1).atom_occ_file, 0.5f, 1e-6);
  EXPECT_NEAR(cs::current_atoms(5).atom_occ_file, 1.0f, 1e-6);
  // B = 8 pi^2 U with 8 pi^2 = 78.95684, so the U of 0.010 becomes a B of about 0.790.
  EXPECT_NEAR(cs::current_atoms(1).biso, 0.010f * 78.95684f, 1e-4);
  ASSERT_EQ(cs::current_formula.formula_n_elements, 3);
  // The species stand in the order O, Pb, S, not in that of the atom list. The UNIT and SFAC lines
  // of the SHELX file follow the same order.
  EXPECT_EQ(lsu::trim(cs::current_formula.formula_element(2)), "Pb");
}

// The cell contents of PbSO4 (Z = 4): 4 Pb, 4 S and 16 O, from the sites'
// multiplicities and occupancies, whether the species come from the CIF's
// formula or, in a control file, from the atoms alone.
TEST_F(Io_Test, CellContentsFromTheSitesOfCifAndControlFile) {
  read_pbso4();
  // Reads the globals when called, so the same lambda serves after the CIF and after the control
  // file. The map is keyed by the species name, which makes the comparison independent of the
  // order in which a reader lists them.
  auto contents = [] {
    std::map<std::string, float> n;
    for (int j = 1; j <= cs::current_formula.formula_n_elements; ++j)
      n[lsu::trim(cs::current_formula.formula_element(j))] = cs::current_formula.cell_content(j);
    return n;
  };
  // Oxygen adds up over three sites: 4 (O1) + 4 (O2) + 8 (O3) = 16.
  const std::map<std::string, float> expected{{"O", 16.0f}, {"Pb", 4.0f}, {"S", 4.0f}};
  EXPECT_EQ(contents(), expected);
  io::create_INS_file("pbso4.cif", "CIF");
  // Remembers that a UNIT line was met at all; without it a file lacking the line would pass, as
  // the comparison in the loop would not run.
  bool unit_line = false;
  for (const std::string& l : file_lines("pbso4_CIF.INS"))
    if (l.rfind("UNIT", 0) == 0) {
      unit_line = true;
      EXPECT_EQ(l, "UNIT    16.0    4.0    4.0");
    }
  EXPECT_TRUE(unit_line);

  io::create_PCR_file("pbso4.cif", "CIF");
  // Clears what the CIF left, formula and atoms included, so that the contents compared next can
  // come from the control file alone.
  calc_shell::init_global_defaults();
  io::read_PCR_input_file("pbso4_CIF.PCR");
  EXPECT_EQ(contents(), expected);
}

// A control file's atoms are listed as its lines give them (label, species,
// x, y, z, B, Occ; an atom with anisotropic lines keeps its B), before its
// space group.
TEST_F(Io_Test, ControlFileAtomsAreListedAsWrittenBeforeTheGroup) {
  // Zn has 2 under N_t and three lines of numbers after its own, O has 0 and one line, so the O
  // line is found only if the reader follows N_t. The occupancy 0.16667 is 2 / 12, the
  // multiplicity of the site over that of the general position of P 63 m c.
  std::ofstream("zno.pcr") << R"(COMM Zinc oxide
! Current global Chi2 (Bragg contrib.) =      0.0000
! Files => DAT-file: zno,  PCR-file: zno
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   6   1   1   0   0   1   1
!
! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.544390  0.50000   70.000  6.0000  0.7899  0.0000  160.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  1  0.10  1.00  1.00  1.00  1.00     10.0000     0.0200   120.0000   0.000   0.000
!
   0    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
    10.000       0.000       0.000       0.000       0.000       0.000
      0.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
ZnO
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0
!
P 63 m c                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Zn     ZN      0.33333  0.66667  0.00000  0.50000  0.16667   0   0   2    0
                  0.00     0.00     0.00     0.00      0.00
                  0.00     0.00     0.00     0.00      0.00
                  0.00     0.00     0.00     0.00      0.00
O      O       0.33333  0.66667  0.38200  0.60000  0.16667   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma
   3.249800   3.249800   5.206600  90.000000  90.000000 120.000000
)";
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before the program is started on it. The other input files of these tests are written
  // the same way.
  std::ofstream("job.cfl") << "READ_PCR zno.pcr\n";
  // The program runs as a child process because the check is on the order of its screen output.
  // The shell puts standard output and standard error into one file, and a status other than 0
  // ends the test here.
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " job.cfl > run.txt 2>&1").c_str()), 0);
  std::ifstream in("run.txt");
  const std::string screen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The text looked for includes the end of the line, so extra columns after the occupancy would
  // fail too. The offset found is kept for the comparison of order below.
  const std::size_t zn = screen.find("  > ATOM:     Zn    ZN  0.33333  0.66667  0.00000  0.50000  0.16667\n");
  const std::size_t o = screen.find("  > ATOM:      O     O  0.33333  0.66667  0.38200  0.60000  0.16667\n");
  const std::size_t group = screen.find("  > Space group : P 63 m c");
  // The three ASSERTs must come before the comparisons: npos is the largest size_t, so a missing
  // space group line would otherwise count as coming last and pass.
  ASSERT_NE(zn, std::string::npos) << screen;
  ASSERT_NE(o, std::string::npos) << screen;
  ASSERT_NE(group, std::string::npos) << screen;
  EXPECT_LT(zn, o);
  EXPECT_LT(o, group);
}

// The three files are written from the one CIF state before the first reset, then each is read
// into cleared globals and compared with the snapshot taken at the start.
TEST_F(Io_Test, CifWrittenAsShelxCflAndTemplateReadsBackTheSame) {
  read_pbso4();
  const Crystal original = snapshot();
  io::create_INS_file("pbso4.cif", "CIF");
  io::create_CFL_file("pbso4.cif", "CIF");
  io::create_PCR_file("pbso4.cif", "CIF");
  for (const char* f : {"pbso4_CIF.INS", "pbso4_CIF.CFL", "pbso4_CIF.PCR"}) ASSERT_TRUE(std::filesystem::exists(f)) << f;

  // Without a reset before each read, a value the reader fails to set would keep that of the
  // structure read before and the comparison would pass all the same.
  calc_shell::init_global_defaults();
  io::read_INS_input_file("pbso4_CIF.INS", "ALL");
  expect_same(original, snapshot(), "SHELX");

  calc_shell::init_global_defaults();
  io::read_PCR_input_file("pbso4_CIF.PCR");
  expect_same(original, snapshot(), "control file");

  calc_shell::init_global_defaults();
  // READ_CFL_INPUT_FILE takes a unit and not a name, so the test opens the file on the keyword
  // unit and closes it itself.
  runtime_units::open(cs::keyword_unit, "pbso4_CIF.CFL", {.status = "old"});
  calc_shell::READ_CFL_INPUT_FILE(cs::keyword_unit);
  runtime_units::close(cs::keyword_unit);
  Crystal cfl = snapshot();
  // After the keyword lines the test works out the group from the symbol itself. This comes before
  // the multiplicities, because site_multiplicity is given a position alone and depends on the
  // current group for the rest.
  latx_crystallographic_symmetry::Set_SpaceGroup(lsu::trim(cs::current_space_group_symbol), cs::current_space_group);
  cfl.group = cs::current_space_group.SG_Num;
  // The snapshot has already filled this vector from atom_extra; it is emptied so that the
  // computed multiplicities replace those entries instead of following them.
  cfl.mult.clear();
  for (int i = 1; i <= cs::nb_atoms; ++i) cfl.mult.push_back(io::site_multiplicity(cs::current_atoms(i).x));
  expect_same(original, cfl, "CFL");
}

TEST_F(Io_Test, TemplateIsReadByTheRefinementControlReader) {
  read_pbso4();
  io::create_PCR_file("pbso4.cif", "CIF");
  control_reader::Ask_Data_File = false;
  // The error code is a global that an earlier read may have set, and it is the one tested after
  // this read.
  lsu::findfmt_error = 0;
  // The names go into the reader's own variables through assign_text, the file stem and the data
  // file's name and extension separately, since Read_Control_File takes no arguments.
  lsu::assign_text(run_files::codfil, "pbso4_CIF");
  lsu::assign_text(run_files::Data_File_Name(1), "pbso4_CIF");
  lsu::assign_text(run_files::Data_File_Ext(1), ".dat");
  // The control file must be open on unit 1 before the call, for the same reason: the reader can
  // be given neither a name nor a unit.
  runtime_units::open(1, "pbso4_CIF.PCR", {.status = "old", .action = "read"});
  control_reader::Read_Control_File();
  runtime_units::close(1);
  EXPECT_EQ(lsu::findfmt_error, 0);
  // An error code of 0 alone would not show that the phase was read; the five atoms of PbSO4 show
  // that the reader got as far as the phase's atom count.
  EXPECT_EQ(control_model::Phases(1).Nat, 5);
}

TEST_F(Io_Test, TemplateLinesFollowTheBeam) {
  read_pbso4();
  // Both passes write to the same name, so the second also checks that the file is replaced and
  // that the job number follows a change of beam within one run.
  for (bool xrays : {true, false}) {
    cs::current_beam.beam_xrays = xrays;
    io::create_PCR_file("tabulon.pcr", "");
    const auto lines = file_lines("tabulon.pcr");
    // Guards the fixed line numbers used below, up to lines[28], against a file cut short.
    ASSERT_GT(lines.size(), 40u);
    // The first field is the job type, four columns wide: 2 for X-rays, 3 for neutrons. The writer
    // also leaves it in current_pattern.job, checked at the end of the pass.
    EXPECT_EQ(lines[2].substr(0, 4), xrays ? "   2" : "   3");
    // Three fields of ten columns: start, step and end of the pattern. X-rays get 0 to 120 in
    // steps of 0.01, neutrons 0 to 140 in steps of 0.025.
    EXPECT_EQ(lines[11].substr(33, 30), xrays ? "    0.0000    0.0100  120.0000" : "    0.0000    0.0250  140.0000");
    EXPECT_EQ(lines[28], "P n m a             <--Space group symbol");
    EXPECT_EQ(io::current_pattern.job, xrays ? 2 : 3);
  }
}

TEST_F(Io_Test, InsLayoutAndDefaults) {
  read_pbso4();
  // A zero B makes the writer fall back on U = 0.03 and store the matching B in the atom: 0.03 x
  // 78.95684 = 2.3687, as tested below. Writing this file can thus change the current structure.
  cs::current_atoms(1).biso = 0.0f;
  // The type field is four characters wide, hence the blanks. Zz is no species of the formula,
  // which forces the choice by the label.
  cs::current_atoms(2).type = "Zz  ";
  io::create_INS_file("pbso4.cif", "CIF");
  const auto lines = file_lines("pbso4_CIF.INS");
  EXPECT_EQ(lines[1].substr(0, 14), "CELL  0.71073 ");
  EXPECT_EQ(lines[2], "LATT      1");  // Pnma is centric, primitive; no ZUNIT given
  int symm = 0;
  // Each match adds 1, the bool turned into an int. A compare from position 0 is valid for an
  // empty line too.
  for (const auto& l : lines) symm += l.compare(0, 4, "SYMM") == 0;
  // Of the 8 operators of P n m a the centre, given by the positive LATT, accounts for half; of
  // the 4 left the identity is not written, which makes 3.
  EXPECT_EQ(symm, 3);  // the reduced set of Pnma less the identity
  const auto pb = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.compare(0, 2, "Pb") == 0; });
  ASSERT_NE(pb, lines.end());
  // The 2 is the place of Pb among O, Pb, S. The occupation 10.50000 is 4 / 8 = 0.5 plus 10, the
  // SHELX way of holding a parameter fixed, and the last number is the default U.
  EXPECT_EQ(*pb, "Pb          2   0.18820   0.25000   0.16700  10.50000   0.03000");
  EXPECT_FLOAT_EQ(cs::current_atoms(1).biso, 2.3687053f);
  // An atom whose type is no species is of its label's: S, the third of SFAC.
  const auto s = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.compare(0, 2, "S ") == 0; });
  // Columns 10 to 13 hold the species number. The search above is for "S " with its blank, so that
  // the SFAC and SYMM lines are not taken for the sulphur atom.
  EXPECT_EQ(s->substr(9, 4), "   3");
  EXPECT_EQ(lines.back(), "END");
}

TEST_F(Io_Test, LattNumbersOfTheGroups) {
  // The SHELX convention: the number gives the lattice (1 P, 2 I, 3 R, 4 F, 7 C) and a negative
  // sign a group without a centre. So C 2/c, centred, gives 7 and F d d 2, without a centre, gives
  // -4.
  const std::pair<const char*, int> table[] = {{"P 21/c", 1}, {"P 21 21 21", -1}, {"C 2/c", 7}, {"F d d 2", -4},
                                               {"I 41", -2},  {"P 1", -1},        {"R -3", 3}};
  for (const auto& [symbol, latt] : table) {
    latx_crystallographic_symmetry::Set_SpaceGroup(symbol, cs::current_space_group);
    EXPECT_EQ(io::get_SHELX_nlatt(), latt) << symbol;
  }
}

TEST_F(Io_Test, OutputNames) {
  // The stem ends at the first dot of the name, not the last: "a.b.cif" gives "a", to which the
  // kind and the ending are added.
  EXPECT_EQ(io::output_name("a.b.cif", "CIF", ".CFL", "tabulon_.CFL"), "a_CIF.CFL");
  EXPECT_EQ(io::output_name("", "", ".CFL", "tabulon_.CFL"), "tabulon_.CFL");
  // A name that begins with its dot has an empty stem but still counts as a name, so the result is
  // "_CIF.CFL"; the fallback is for no name at all or, as in the next case, for one without a dot.
  EXPECT_EQ(io::output_name(".cif", "CIF", ".CFL", "tabulon_.CFL"), "_CIF.CFL");
  EXPECT_EQ(io::output_name("x", "CIF", "_tidy.dat", "tabulon_tidy.dat"), "tabulon_tidy.dat");
  // The INS writer treats a name without a dot differently from output_name above: it takes the
  // stem as empty and gives "_CIF.INS", not a default name.
  io::create_INS_file("noext", "CIF");
  EXPECT_EQ(io::INS_output_file, "_CIF.INS");
}

TEST_F(Io_Test, CflLines) {
  cs::current_title = "Test";
  // The atoms are set directly in the globals, with no file read. Fields not assigned below, such
  // as the position and B of the second atom, keep the zeros of the defaults and are written as
  // such.
  cs::nb_atoms = 3;
  // Labels are eight characters and types four, padded with blanks. The writer sets them
  // right-aligned in their columns, "    O1     O".
  cs::current_atoms(1).label = "O1      ", cs::current_atoms(1).type = "O   ";
  cs::current_atoms(1).x = {0.1f, 0.25f, 0.5f}, cs::current_atoms(1).occ = 1.0f, cs::current_atoms(1).biso = 0.8f;
  cs::current_atoms(2).label = "C10A_b12", cs::current_atoms(2).type = "C   ", cs::current_atoms(2).occ = 1.5f;
  cs::current_atoms(3).label = "Fe1     ", cs::current_atoms(3).type = "Fe  ", cs::current_atoms(3).occ = 0.5f;
  cs::current_cell.par = {1000.0f, 5, 6, 90, 100, 90};
  // The flag, not the cell values, tells the writer that a cell is known. SPGR is left unset, and
  // no space group line is expected among the six.
  flag("CELL") = true;
  io::create_CFL_file("", "");
  const auto lines = file_lines("tabulon_.CFL");
  // Two head lines, the CELL line and three ATOM lines. As an ASSERT it also guards the indexing
  // that follows.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].rfind("!  Automatically generated CFL file", 0), 0u) << lines[1];
  // An edge too long for its eight columns takes the nine it needs, not asterisks.
  EXPECT_EQ(lines[2], "CELL   1000.0000   5.0000   6.0000   90.000  100.000   90.000");
  // B before the occupancy, as the ATOM keyword reads them.
  EXPECT_EQ(lines[3], "ATOM     O1     O  0.10000  0.25000  0.50000  0.80000  1.00000");
  // An occupancy above 1 is the atom's as given, written with its B.
  EXPECT_EQ(lines[4], "ATOM C10A_b     C  0.00000  0.00000  0.00000  0.00000  1.50000");
  EXPECT_EQ(lines[5].substr(lines[5].size() - 9), "  0.50000");
}

TEST_F(Io_Test, ShelxResStopsAtEndAndRepeatedLabelsBecomeUnique) {
  // The file is built around its edges: two atoms named C1, ZERR as the one instruction kept
  // before FVAR, and a Q1 peak after END that must not become a third atom. The 11.0 is an
  // occupation of 1 held fixed.
  std::ofstream("x.res") << "TITL x\nCELL 0.71073 5 5 5 90 90 90\nZERR 2 0.001 0.001 0.001 0 0 0\nLATT -1\nSFAC C\n"
                            "UNIT 2\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.02\nC1 1 0.3 0.2 0.1 11.0 0.02\nHKLF 4\nEND\n"
                            "Q1 1 0.5 0.5 0.5 11.0 0.05 1.2\n";
  io::read_INS_input_file("x.res", "ALL");
  EXPECT_EQ(cs::nb_atoms, 2);
  // LATT -1 says primitive without a centre, and with no SYMM line nothing but the identity is
  // left, which is P 1.
  EXPECT_EQ(cs::current_space_group.SG_Num, 1);
  // The first number after ZERR is the number of formula units in the cell.
  EXPECT_FLOAT_EQ(cs::current_z_unit, 2.0f);
  // Labels have to differ for later look-ups by name, so the second C1 gets a suffix.
  EXPECT_EQ(lsu::trim(cs::current_atoms(2).label), "C1_2");
  io::read_INS_SHELX_lines("x.res");
  ASSERT_EQ(io::shelx.nb_lines, 1);  // ZERR: the only other instruction before FVAR
  EXPECT_EQ(io::shelx.lines[0].substr(0, 4), "ZERR");
  // The mode changes how repeated labels are made unique: with NO_OUT the atoms become C10 and
  // C11, where ALL gave the second one C1_2. The atoms replace those of the first read, as the
  // labels at 1 and 2 show.
  io::read_INS_input_file("x.res", "NO_OUT");
  EXPECT_EQ(lsu::trim(cs::current_atoms(1).label), "C10");
  EXPECT_EQ(lsu::trim(cs::current_atoms(2).label), "C11");
}

TEST_F(Io_Test, PowderCellRoundTripAndWrongFormat) {
  read_pbso4();
  // Makes the type of the first atom differ from its label Pb, so that the read back shows whether
  // the file carries the type itself. It returns in upper case, as FE.
  cs::current_atoms(1).type = "Fe  ";
  io::CREATE_CEL_FROM_CIF();
  ASSERT_EQ(cs::CEL_file_name, "pbso4_CIF.CEL");
  // Taken after the change of type and after the write, and before the reset that clears the
  // atoms; the coordinates of the fifth atom are compared with it.
  const Crystal written = snapshot();
  calc_shell::init_global_defaults();
  io::read_CEL_input_file("pbso4_CIF.CEL");
  EXPECT_EQ(cs::nb_atoms, 5);
  EXPECT_EQ(lsu::trim(cs::current_atoms(1).type), "FE");
  EXPECT_EQ(lsu::trim(cs::current_atoms(2).type), "S");
  EXPECT_EQ(cs::current_space_group.SG_Num, 62);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(cs::current_atoms(5).x[std::size_t(k)], written.x[4][std::size_t(k)], 1e-5);

  // No atoms: the file says it has none (natom 0), so that its rgnr line is
  // not read as an atom line, and reads back as the cell and group alone.
  flag("READ_CIF") = true;
  // The reset above has cleared the source name and kind from which this writer makes its file
  // name, so they are set again before the second write.
  cs::CIF_file_name = cs::structure_source_name = "pbso4.cif";
  cs::structure_source_kind = "CIF";
  cs::nb_atoms = 0;
  io::CREATE_CEL_FROM_CIF();
  // The first line is compared with itself, so its text is left open. What is tested is that
  // exactly two lines follow it, natom 0 and the group number.
  EXPECT_EQ(file_lines("pbso4_CIF.CEL"), (std::vector<std::string>{file_lines("pbso4_CIF.CEL")[0], "natom    0", "rgnr  62"}));
  // A value the reader has to overwrite: had the count been left at 0, the test below would pass
  // even if natom were ignored.
  cs::nb_atoms = 5;
  // The counter of input errors is kept to show that a file without atoms is accepted without
  // being counted as an error.
  const int errors = cs::input_errors;
  EXPECT_TRUE(io::read_CEL_input_file("pbso4_CIF.CEL"));
  EXPECT_EQ(cs::nb_atoms, 0);
  EXPECT_EQ(cs::current_space_group.SG_Num, 62);
  EXPECT_EQ(cs::input_errors, errors);
}

TEST_F(Io_Test, CarineFileLines) {
  read_pbso4();
  // Values chosen for the format: the occupancy is written with two decimals, 0.333 as 0.33, and
  // the negative coordinate is written as it is, not moved into the cell.
  cs::current_atoms(1).occ = 0.333f;
  cs::current_atoms(1).x[0] = -0.1f;
  io::CREATE_ACE_FROM_CIF();
  const auto lines = file_lines("pbso4_CIF.ACE");
  // The literal is split after \xEF because a hexadecimal escape takes all the hex digits that
  // follow, and the "e" of "ev" would be read as one of them.
  EXPECT_EQ(lines[4], "Colors Refered to: Mendele\xEF" "ev Table");
  EXPECT_EQ(lines[11], "a=8.48000\tb=5.39800\tc=6.95800");
  EXPECT_EQ(lines[15], "Space Group Number=62");
  EXPECT_EQ(lines[20], "Pb\t0+\t-0.10000\t0.25000\t0.16700\t1\t0.33");
}

TEST_F(Io_Test, TidyBringsCoordinatesIntoTheCell) {
  cs::nb_atoms = 1;
  cs::current_atoms(1).label = "C1011   ";
  // One coordinate for each case, brought into 0 to 1 by whole cells: -0.25 + 1 = 0.75, 1.3 - 1 =
  // 0.3 and -1.5 + 2 = 0.5.
  cs::current_atoms(1).x = {-0.25f, 1.3f, -1.5f};
  cs::current_atoms(1).occ = 1.0f;
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21/c", cs::current_space_group);
  flag("CELL") = true;
  io::create_TIDY_file("x.cif", "CIF");
  const auto lines = file_lines("x_CIF_tidy.dat");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " P 21/C");
  // The label has four columns here, so C1011 is cut to C101.
  EXPECT_EQ(lines[3], "C101   0.75000   0.30000   0.50000   1.00000");
}

}  // namespace

namespace {

TEST_F(Io_Test, ViewerFileLinesAndBonds) {
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21/c", cs::current_space_group);
  cs::current_space_group_symbol = "P 21/c";
  flag("SPGR") = true;
  cs::current_cell.par = {10.234f, 5.678f, 12.0f, 90.0f, 105.3f, 90.0f};
  flag("CELL") = true;
  // Each atom tests a rule of the writer: a label in lower case with a charged type, a label
  // longer than six characters, a plain atom, a hydrogen with its smaller radius, and a Q peak,
  // which is left out.
  const std::pair<const char*, const char*> atoms[] = {{"ni1", "Ni2+"}, {"C1A_B2X", "C"}, {"O1", "O"}, {"H1", "H"},
                                                     {"Q12", "O"}};
  cs::nb_atoms = 5;
  for (int i = 1; i <= 5; ++i) {
    cs::current_atoms(i).label = lsu::fit_width(atoms[i - 1].first, 8);
    cs::current_atoms(i).type = lsu::fit_width(atoms[i - 1].second, 4);
    // All the atoms share one position, so the bonds expected below can't come from distances: the
    // writer lists pairs of species with a range of lengths for the viewer to search.
    cs::current_atoms(i).x = {0.0f, 0.5f, 0.25f};
  }
  io::TDW_NO_H = false;
  io::create_tdw_file("x.cif", "CIF");
  auto lines = file_lines("x_CIF.TDW");
  EXPECT_EQ(lines[2], "SPACEG  P 21/c");
  EXPECT_EQ(lines[3], "CELL    10.2340   5.6780  12.0000   90.000  105.300   90.000   DISPLAY MULTIPLE");
  // The label is put in upper case and the type Ni2+ loses its charge, giving NI.
  EXPECT_EQ(lines[5], "ATOM NI1   NI    0.00000  0.50000  0.25000  RADIUS 1.");
  EXPECT_EQ(lines[6].substr(0, 16), "ATOM C1A_B2 C   ") << "a six-character label apart from its species";
  EXPECT_EQ(lines[8].substr(lines[8].size() - 10), "RADIUS 0.3");
  // Five head lines and four atoms come first, 9 in all, Q12 having no line; the last line of the
  // file is not a bond and is dropped as well.
  const std::vector<std::string> bonds(lines.begin() + 9, lines.end() - 1);
  EXPECT_EQ(bonds, (std::vector<std::string>{"CONN C   C   0.   1.7 RADIUS 1.", "CONN C   O   0.   1.7 RADIUS 1.",
                                             "CONN C   H   0.   1.4 RADIUS 0.5", "CONN NI  C   0.   2.6 RADIUS 1.",
                                             "CONN NI  O   0.   2.6 RADIUS 1.", "CONN O   H   0.   1.4 RADIUS 0.5"}));
  // Both switches are globals that the writer reads when called. With no source name the file gets
  // the default name, tabulon.TDW.
  io::TDW_NO_H = io::TDW_POLY = true;
  io::create_tdw_file("", "");
  lines = file_lines("tabulon.TDW");
  EXPECT_EQ(lines.size(), 5u + 3u + 4u + 1u);  // head, three atoms (no Q, no H), four heavy bonds, polyhedron
  EXPECT_EQ(lines.back(), "POLY ??? COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
  // Put back because the switches belong to the process and not to the fixture, and a later test
  // would otherwise write its viewer file without hydrogen atoms.
  io::TDW_NO_H = io::TDW_POLY = false;
}

// The functions tested here turn text into text and need no structure or file, so the test does
// without the fixture.
TEST(Io_Text, ChargesAndReportLines) {
  // The sign may come before or after the digit. A charge with no species in front of it leaves an
  // empty string, and a name without a charge comes back unchanged.
  const std::pair<const char*, const char*> charges[] = {{"Fe3+", "Fe"}, {"Fe+3", "Fe"}, {"O2-", "O"}, {"+", ""},
                                                       {"3+", ""},     {"Cl", "Cl"}};
  for (const auto& [in, out] : charges) EXPECT_EQ(io::remove_ion_charge(in), out) << in;
  EXPECT_EQ(lsu::trim(io::HTML_TO_TEXT("<H2>Refinement</H2>")), "*** Refinement ***");
  EXPECT_EQ(io::HTML_TO_TEXT("<TD>12.5&deg;</TD>"), "  12.5 deg.");
  // Tags are known in upper case only; in lower case the line is passed through as it stands. A
  // line holding ADDRESS, as in the next check, is blanked as a whole, text outside the tag
  // included.
  EXPECT_EQ(io::HTML_TO_TEXT("<td>x</td>"), "<td>x</td>");
  EXPECT_TRUE(lsu::is_blank(io::HTML_TO_TEXT("a <ADDRESS> b")));
}

}  // namespace

namespace {

TEST_F(Io_Test, CellsOfOtherProgramsFiles) {
  // The second line repeats the keyword in upper case with a cell of ones, which must not replace
  // the values of the first. The lambda line stands after esdcell to show that reading has ended
  // there.
  std::ofstream("a.m50") << "cell 5.1 6.2 7.3 90 100 90\nCELL 1 1 1 90 90 90\nesdcell 0.001 0.002 0.003 0 0.01 0\n"
                            "lambda 0.7107\n";
  bool ok = false;
  io::READ_M50_FILE("a.m50", ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(cs::current_cell.par[1], 6.2f);
  EXPECT_FLOAT_EQ(cs::current_cell.esd[2], 0.003f);
  EXPECT_FALSE(flag("WAVE"));  // after esdcell nothing more is read

  // The line "Cell 4 4 4" in mixed case and two CELL records around the other keywords: the values
  // kept must be those of the record in last place.
  std::ofstream("a.red") << "Cell 4 4 4 90 90 90\nWAVE 1.5406\nSPGR 'P 21/c'\nCELL 3 4 5 90 91 90\n";
  io::READ_RED_INPUT_FILE("a.red", ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(cs::current_cell.par[4], 91.0f);  // the last CELL record wins
  EXPECT_FLOAT_EQ(cs::current_wavelength, 1.5406f);
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);

  std::ofstream("a.x") << "unit cell 10 11 12 90 90 120\nwavelength 0.9\n";
  io::READ_X_INPUT_FILE("a.x", ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(cs::current_cell.par[5], 120.0f);
  EXPECT_FLOAT_EQ(cs::current_wavelength, 0.9f);

  std::ofstream("a.rmat") << "cell 1 2 3 90 90 90\n";
  io::READ_RMAT_INPUT_FILE("a.rmat", ok);
  // The flag is still true from the .x file read before, so the false found here has been set by
  // the reader itself.
  EXPECT_FALSE(ok);  // the keyword is upper case there
}

}  // namespace

namespace {

// A CELL line naming a file: the reader of the recorded kind fills the cell;
// a file it can't read, of any kind, stops the line (no echo, no cell), where
// a .x, .rmat or .red file went on to echo a cell of zeros.
TEST_F(Io_Test, CellLineReadsTheFileItNames) {
  struct Case {
    const char* line;
    const char* file;  // nullptr: no file on disk
    // Null with a file name given means that the file is already on disk: pbso4.cif, copied by
    // SetUp.
    const char* text;
    // Does two jobs: its sign says whether the CELL flag and the echo are expected, and a value of
    // 0 or more is compared with the first cell edge.
    float a;  // < 0: no cell known after the line
    const char* problem;
  };
  // The lines name the files in upper case while those on disk are in lower case, so the rows that
  // succeed also show that the name is found in spite of its case.
  const Case cases[] = {
      {"CELL A.M50", "a.m50", "cell 5.1 6.2 7.3 90 100 90\n", 5.1f, nullptr},
      {"CELL BAD.M50", "bad.m50", "nothing here\n", -1.0f, "   >>> Problem reading M50 file <<<"},
      {"CELL MISSING.P4P", nullptr, "", -1.0f, "   >>> Problem reading P4P file <<<"},
      {"CELL MISSING.M50", nullptr, "", -1.0f, "   >>> Problem reading M50 file <<<"},
      {"CELL MISSING.RED", nullptr, "", -1.0f, "   >>> Problem reading CORRINTA .red file"},
      {"CELL A.P4P", "a.p4p", "CELL   10.1234  11.2345  12.3456  90.000 103.451  90.000  1371.5\n", 10.1234f, nullptr},
      {"CELL BAD.X", "bad.x", "nothing\n", -1.0f, "   >>> Problem reading DENZO .x file"},
      {"CELL A.RMAT", "a.rmat", "CELL 1 2 3 90 90 90\n", 1.0f, nullptr},
      {"CELL BAD.RMAT", "bad.rmat", "cell 1 2 3 90 90 90\n", -1.0f, "   >>> Problem reading DIRAX .rmat file"},
      {"CELL A.RED", "a.red", "CELL 3 4 5 90 91 90\n", 3.0f, nullptr},
      {"CELL BAD.RED", "bad.red", "\n", -1.0f, "   >>> Problem reading CORRINTA .red file"},
      {"CELL PBSO4.CIF", "pbso4.cif", nullptr, 8.48f, nullptr},
  };
  for (const Case& c : cases) {
    // Clears the cell and the flags of the case before; a cell left over would otherwise hide a
    // failed read. The files of earlier cases stay in the folder, so the MISSING names must not be
    // used by any other row.
    SetUp();
    if (c.file && c.text) std::ofstream(c.file) << c.text;
    // The capture is ended before the first check, so the messages of failed checks go to the
    // console and not into the captured text.
    testing::internal::CaptureStdout();
    calc_shell::IDENTIFICATION_CFL_KEYWORDS(c.line);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(flag("CELL"), c.a >= 0.0f) << c.line << "\n" << out;
    // The echo of the cell must agree with the flag: present after a read that worked, absent
    // after one that failed.
    EXPECT_EQ(out.find("  > CELL PARAMETERS: ") != std::string::npos, c.a >= 0.0f) << c.line << "\n" << out;
    if (c.a >= 0.0f) {
      EXPECT_FLOAT_EQ(cs::current_cell.par[0], c.a) << c.line;
    }
    if (c.problem) {
      EXPECT_NE(out.find(c.problem), std::string::npos) << c.line << "\n" << out;
    }
  }

  // The recorded kind chooses the reader, whatever the name's extension; the
  // extension of the CELL word serves when no kind was recorded.
  struct Recorded {
    int kind;  // -1: none recorded
    const char* recorded_name;
    // The file word of the CELL line; in the first two rows it names a file that doesn't exist, so
    // the right cell can come only from the recorded name.
    const char* word;
    float a;
  };
  // In the second row cell.x is recorded as RMAT and holds a "CELL" line, which only the reader of
  // the recorded kind expects. In the last row cell.txt does exist, but its extension belongs to
  // no reader and the cell stays at zero.
  const Recorded recorded[] = {
      {cs::cell_M50, "cell.txt", "OTHER.RMAT", 5.1f},
      {cs::cell_RMAT, "cell.x", "OTHER.M50", 1.0f},
      {-1, "", "REAL.X", 10.0f},
      {-1, "", "CELL.TXT", 0.0f},
  };
  for (const Recorded& r : recorded) {
    SetUp();
    std::ofstream("cell.txt") << "cell 5.1 6.2 7.3 90 100 90\n";
    std::ofstream("cell.x") << "CELL 1 2 3 90 90 90\n";
    std::ofstream("real.x") << "unit cell 10 11 12 90 90 120\n";
    if (r.kind >= 0) {
      // Marks both the kind and the fact that a file was given, as the parsing of a CELL line
      // would leave them; the handler is run directly below, without that parsing.
      cs::cell_source.kind[std::size_t(r.kind)] = cs::cell_source.from_file = true;
      cs::cell_source_file[std::size_t(r.kind)] = r.recorded_name;
    }
    cs::cfl_arg_string(1) = r.word;
    testing::internal::CaptureStdout();
    calc_shell::run_handler("reading the cell from a file");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(cs::current_cell.par[0], r.a) << r.word << "\n" << out;
  }
}

TEST_F(Io_Test, TidyOutputAndFacesFiles) {
  struct Case {
    const char* group;
    const char* cell;
    std::array<float, 6> expected;
  };
  // The CELL line gives just the free parameters of the system, and the reader fills in the rest:
  // a, b, c, beta for the monoclinic group, a and c on hexagonal axes, a and alpha on rhombohedral
  // ones. The :R or :H after the symbol decides between the last two.
  const Case cases[] = {{"(  14)  P 21/c   - monoclinic", "CELL 5.1 6.2 7.3 98.5", {5.1f, 6.2f, 7.3f, 90, 98.5f, 90}},
                        {"(  194)  P 63/m m c  - hexagonal", "CELL 4.9 5.4", {4.9f, 4.9f, 5.4f, 90, 90, 120}},
                        // A trigonal group: on hexagonal axes a and c, on rhombohedral ones a and alpha.
                        {"(  152)  P 31 2 1  - trigonal", "CELL 4.9 5.4", {4.9f, 4.9f, 5.4f, 90, 90, 120}},
                        {"(  160)  R 3 m:H  - trigonal", "CELL 4.9 5.4", {4.9f, 4.9f, 5.4f, 90, 90, 120}},
                        {"(  160)  R 3 m:R  - trigonal", "CELL 5.0 60.0", {5, 5, 5, 60, 60, 60}},
                        {"(  155)  R 3 2:R  - trigonal", "CELL 5.4 56.2", {5.4f, 5.4f, 5.4f, 56.2f, 56.2f, 56.2f}}};
  for (const Case& c : cases) {
    // The atom after TRANS must not be read. The same file name is written anew in each pass, and
    // the globals are not reset between passes, so the reader has to start its atom count afresh.
    std::ofstream("stidy.out") << c.group << "\n" << c.cell << "\nATOM  Na1    4(e)   0.1 0.2 0.3  xxxx\nTRANS\nATOM X 1(a) 0 0 0 zzzz\n";
    io::read_TIDY_out_input_file("stidy.out");
    for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(cs::current_cell.par[k], c.expected[k]) << c.group;
    ASSERT_EQ(cs::nb_atoms, 1);  // reading ends at TRANS
    EXPECT_EQ(lsu::trim(cs::current_atoms(1).label), "NA1");
    // The multiplicity is the number in front of the Wyckoff letter, "4(e)".
    EXPECT_EQ(io::atom_extra(1).mult, 4);
    EXPECT_FLOAT_EQ(cs::current_atoms(1).x[2], 0.3f);
  }
  // Through the program: the rhombohedral cell of a = 5, alpha = 60 holds
  // a^3 (1 - 3 cos^2 alpha + 2 cos^3 alpha)^1/2 = 88.39 A3.
  std::ofstream("stidy.out") << "(  160)  R 3 m:R  - trigonal\nCELL 5.0 60.0\nATOM  Na1    1(a)   0.1 0.1 0.1  xxxx\n";
  std::ofstream("job.cfl") << "READ_TIDY_OUT stidy.out\nWRITE_CELL\n";
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " job.cfl > run.txt 2>&1").c_str()), 0);
  // With cos 60 = 0.5 the root is (1 - 0.75 + 0.25)^1/2 = 0.7071, and 125 x 0.7071 = 88.39. Had 5
  // and 60 been taken as a and c, the volume would be another.
  EXPECT_NE(suite_testing::read_file("run.txt").find("     . unit cell volume :           88.39 A3\n"), std::string::npos)
      << suite_testing::read_file("run.txt");

  // Four face lines of which one is in lower case and not counted, a comment line, and a CELL line
  // that the same reader also takes up.
  std::ofstream("faces.def") << "# habit\nFACE 1 0 0 0.1\nFACE -1 0 0 0.1\nface 0 1 0 0.2\nFACE 0 0 1 0.05\n"
                                "CELL 1 2 3 90 90 90\n";
  io::read_faces_file("faces.def");
  EXPECT_EQ(io::nb_faces, 3);
  // Faces are numbered from 0, unlike the atoms, so index 1 is the second face and index 2 the one
  // of the fourth face line, the lower-case line between them having been passed over.
  EXPECT_EQ(io::face_hkl[1], (std::array<int, 3>{-1, 0, 0}));
  EXPECT_FLOAT_EQ(io::face_dist[2], 0.05f);
  EXPECT_FLOAT_EQ(cs::current_cell.par[2], 3.0f);

  // Through the program, with CIF results: the faces and the crystal of
  // SIZE (largest dimension first) reach tabulon.cif, read by python3-gemmi.
  std::ofstream("job.cfl") << "ACTA\nREAD_FACES faces.def\nSIZE 0.1 0.3 0.2\n";
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " job.cfl > run.txt 2>&1").c_str()), 0);
  // The skip leaves the test at this point; the checks above have already run and don't depend on
  // Python.
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  // The script does its checks with Python asserts, so any difference ends it with a status other
  // than 0. Distances are expected with four decimals and sizes with three, the sizes sorted from
  // 0.1 0.3 0.2 to 0.3, 0.2, 0.1.
  std::ofstream("check.py") << "import gemmi\n"
                               "b = gemmi.cif.read_file('tabulon.cif').sole_block()\n"
                               "t = b.find('_exptl_crystal_face_', ['index_h', 'index_k', 'index_l', 'perp_dist'])\n"
                               "rows = [[r[0], r[1], r[2], r[3]] for r in t]\n"
                               "assert rows == [['1','0','0','0.1000'], ['-1','0','0','0.1000'], ['0','0','1','0.0500']], rows\n"
                               "assert [b.find_value('_exptl_crystal_size_' + s) for s in ('max', 'mid', 'min')] == "
                               "['0.300', '0.200', '0.100']\n";
  EXPECT_EQ(std::system("/usr/bin/python3 check.py"), 0) << suite_testing::read_file("tabulon.cif");
}

}  // namespace

namespace {

// The handler below is a lambda without captures, so what it sees of the state leaves through
// these two variables.
float generated_max = 0.0f;
std::string generated_beam;

TEST_F(Io_Test, PatternAfterStructureInputTakesTheBeamRange) {
  // Takes the place of the reflection generation: no pattern is calculated, and the range and beam
  // are recorded at the moment the generation would start.
  calc_shell::register_handler("generate_HKL", [] {
    generated_max = cs::hkl_generation.x_max;
    generated_beam = lsu::trim(cs::current_beam.beam_type);
  });
  // Neutrons come first and X-rays second, so the second pass shows that the wider range of the
  // first doesn't stay in force.
  for (const auto& [beam, xmax] : {std::pair<const char*, float>{"neutrons", 140.0f}, {"x-rays", 120.0f}}) {
    io::pdp_beam = beam;
    io::create_PAT_PRF_file();
    EXPECT_FLOAT_EQ(generated_max, xmax);
    EXPECT_EQ(generated_beam, beam);
    EXPECT_TRUE(cs::hkl_generation.range == cs::Hkl_Range::two_theta && cs::hkl_generation.pattern && cs::hkl_generation.out);
  }
  EXPECT_FLOAT_EQ(cs::current_wavelength, io::pdp_wave);
}

// The calculator run on a keyword file that reads a CIF and asks for the
// writers: every file is made and the run ends without failure.
TEST_F(Io_Test, TabulonRunWritesTheRequestedFiles) {
  std::ofstream("job.cfl") << "READ_CIF pbso4.cif\nCREATE_INS\nCREATE_CFL\nCREATE_PCR\nCREATE_TDW\nCREATE_CEL\n"
                              "CREATE_ACE\nCREATE_TIDY\n";
  const int status = std::system((std::string(TABULON_PROGRAM) + " job.cfl > run.txt 2>&1").c_str());
  EXPECT_EQ(status, 0);
  for (const char* f : {"pbso4_CIF.INS", "pbso4_CIF.CFL", "pbso4_CIF.PCR", "pbso4_CIF.TDW", "pbso4_CIF.CEL",
                        "pbso4_CIF.ACE", "pbso4_CIF_tidy.dat"})
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

// A CIF named on the command line with PAT_N: one neutron pattern at the
// settings' wavelength over the neutron range, without the listings (the
// settings keep none), and the run ends there.
TEST_F(Io_Test, PatternOfAStructureFileEndsTheRun) {
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/readers/special.cif", "special.cif");
  EXPECT_EQ(std::system((std::string(TABULON_PROGRAM) + " special.cif PAT_N > run.txt 2>&1").c_str()), 0);
  const auto out = file_lines("run.txt");
  // Counts the lines that contain the text, not its occurrences, so two on one line would count
  // once.
  auto count = [&](const char* text) {
    return std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  // Exactly one line, because a second would mean that a second pattern was generated in the same
  // run.
  EXPECT_EQ(count("     ... generation of hkl reflections ..."), 1);
  EXPECT_EQ(count("hkl list generation"), 0);
  EXPECT_EQ(count("ATOM LIST"), 0);
  const auto xy = file_lines("special_pat.XY");
  ASSERT_FALSE(xy.empty());
  EXPECT_EQ(xy[0], "! Simulation of neutron diffraction pattern. XY file created by TABULON");
  EXPECT_EQ(xy[2], "! Wavelength  (A)            =      1.54060");
  EXPECT_EQ(xy[4], "! 2theta_max  (deg.)         =  140.000");
  EXPECT_TRUE(std::filesystem::exists("special_tabulon.PRF"));
}

// The beam of a structure file's pattern given two ways, PAT_N on the
// command line or pdp_beam = N in the settings' [OPTIONS] with PAT, gives one
// pattern; the command line's PAT_X or PAT_N decides over the settings, as
// NO_HKL and INCLUDE_HKL do; a pdp_beam under [PATTERN SIMULATION] is no key
// of that section: it is said not to be used, and the pattern is of X-rays.
TEST_F(Io_Test, PatternBeamOfTheCommandLineOrOfTheSettings) {
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/readers/special.cif", "special.cif");
  // Runs the program once with the given beam word and settings and returns both output files
  // joined, so that one string comparison covers the pattern and the profile file. An empty
  // settings text still empties the tabulon.ini of the run before.
  const auto pattern = [](const char* beam, const char* settings) {
    std::ofstream("tabulon.ini") << settings;
    // Removes the pattern of the previous run, so that a run which writes none can't pass with the
    // old one.
    std::filesystem::remove("special_pat.XY");
    // The environment is set so that the settings come from the scratch folder and not from the
    // user's own: TABULON is unset, and HOME and XDG_CONFIG_HOME point to the current folder, $PWD
    // being expanded by the shell.
    const int status = std::system(("env -u TABULON HOME=\"$PWD\" XDG_CONFIG_HOME=\"$PWD\" " +
                                    std::string(TABULON_PROGRAM) + " special.cif " + beam + " > run.txt 2>&1").c_str());
    EXPECT_EQ(status, 0) << beam << " " << settings;
    return suite_testing::read_file("special_pat.XY") + suite_testing::read_file("special_tabulon.PRF");
  };
  const std::string neutrons = pattern("PAT_N", ""), xrays = pattern("PAT_X", "");
  // The two reference patterns are first shown to be of different beams; otherwise the equalities
  // below would say nothing about which beam was used.
  EXPECT_TRUE(neutrons.starts_with("! Simulation of neutron diffraction pattern.")) << neutrons.substr(0, 80);
  EXPECT_TRUE(xrays.starts_with("! Simulation of X-ray diffraction pattern.")) << xrays.substr(0, 80);
  EXPECT_EQ(pattern("PAT", "[OPTIONS]\npdp_beam = N\n"), neutrons);
  EXPECT_EQ(pattern("PAT_X", "[OPTIONS]\npdp_beam = N\n"), xrays);
  EXPECT_EQ(pattern("PAT", "[PATTERN SIMULATION]\nx_profile_u = 0.0055\npdp_beam = N\n"), xrays);
  const std::string said = "  > tabulon.ini, line 3: \"pdp_beam\" is no key of [PATTERN SIMULATION]: the line is not "
                           "used (pdp_beam and pdp_wave are keys of [OPTIONS])\n";
  EXPECT_NE(suite_testing::read_file("run.txt").find(said), std::string::npos) << suite_testing::read_file("run.txt");
  EXPECT_NE(suite_testing::read_file("tabulon.log").find(said), std::string::npos);
}

// The pattern of a structure file is simulated at the wavelength and over the
// range of the settings file, for either beam: the (1 1 0) line of the C 2/c
// cell (a 9.75, b 8.9, beta 105.8) lies where Bragg's law puts it at 1.9 A,
// and not at the wavelength of the CIF (0.71073) or the default 1.5406.
TEST_F(Io_Test, PatternOfAStructureFileTakesTheSettings) {
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/readers/special.cif", "special.cif");
  // The program is given config as XDG_CONFIG_HOME below and finds its settings in the tabulon
  // folder under it.
  std::filesystem::create_directories("config/tabulon");
  std::ofstream("config/tabulon/tabulon.ini") << "[OPTIONS]\npdp_wave = 1.9\n[PATTERN SIMULATION]\n"
                                                  "X_pattern_xmin = 5\nX_pattern_xmax = 100\n"
                                                  "N_pattern_xmin = 10\nN_pattern_xmax = 130\n";
  const double pi = std::acos(-1.0), beta = 105.8 * pi / 180.0;
  // For l = 0 in a monoclinic cell, 1/d^2 = h^2 / (a sin beta)^2 + k^2 / b^2, so c isn't needed.
  // This gives d = 6.46 and, at 1.9 A, a 2theta of about 16.9 degrees; at 1.5406 A it would be
  // about 13.7, far outside the tolerance.
  const double d_110 = 1.0 / std::sqrt(1.0 / std::pow(9.75 * std::sin(beta), 2) + 1.0 / (8.9 * 8.9));
  const double two_theta_110 = 2.0 * std::asin(1.9 / (2.0 * d_110)) * 180.0 / pi;
  // The range is held twice, as the ten-column text of the header lines and as numbers for the
  // data points.
  const struct {
    const char *beam, *range_min, *range_max;
    double x_min, x_max, step;
  } cases[] = {{"PAT_X", "    5.000", "  100.000", 5.0, 100.0, 0.01}, {"PAT_N", "   10.000", "  130.000", 10.0, 130.0, 0.025}};
  for (const auto& c : cases) {
    const int status = std::system(("env -u TABULON HOME=\"$PWD\" XDG_CONFIG_HOME=\"$PWD/config\" " +
                                    std::string(TABULON_PROGRAM) + " special.cif " + c.beam + " > run.txt 2>&1").c_str());
    ASSERT_EQ(status, 0) << c.beam;
    const auto xy = file_lines("special_pat.XY");
    // Guards xy[14], the first data line, which follows the header.
    ASSERT_GT(xy.size(), 16u) << c.beam;
    EXPECT_EQ(xy[2], "! Wavelength  (A)            =      1.90000") << c.beam;
    EXPECT_EQ(xy[3], std::string("! 2theta_min  (deg.)         =") + c.range_min) << c.beam;
    EXPECT_EQ(xy[4], std::string("! 2theta_max  (deg.)         =") + c.range_max) << c.beam;
    EXPECT_NEAR(std::stod(xy[14]), c.x_min, 1e-4) << c.beam;
    // The last point lies one step before the upper limit: 99.99 for X-rays and 129.975 for
    // neutrons.
    EXPECT_NEAR(std::stod(xy.back()), c.x_max - c.step, 1e-4) << c.beam;
    const auto prf = file_lines("special_tabulon.PRF");
    ASSERT_GT(prf.size(), 2u) << c.beam;
    // The wavelength stands twice, for the first and the second line of a doublet, followed by a
    // ratio of 0: the pattern has a single wavelength.
    EXPECT_NE(prf[1].find("     1.90000     1.90000     0.00000"), std::string::npos) << c.beam << ": " << prf[1];
    const auto line_110 = std::find_if(prf.begin(), prf.end(),
                                       [](const std::string& l) { return l.find("(  1  1  0)") != std::string::npos; });
    ASSERT_NE(line_110, prf.end()) << c.beam;
    // std::stod reads the number at the head of the line, the 2theta of the reflection, and stops
    // at the first character that is no part of it.
    EXPECT_NEAR(std::stod(*line_110), two_theta_110, 1e-3) << c.beam << ": " << *line_110;
  }
}

// The settings' file switches: a CIF named on the command line, in a folder
// whose name holds a dot, is written as the files they ask for, beside it,
// and the run stops after the conversion (no keyword run follows, whose
// banner is a line of "%").
TEST_F(Io_Test, SettingsFileSwitchesConvertAStructureFileAndStop) {
  // The dot in the folder name tests that the stem is cut at a dot of the file name and not of the
  // path, which would give "in" and files outside the folder.
  std::filesystem::create_directory("in.dir");
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/readers/special.cif", "in.dir/special.cif");
  std::ofstream("tabulon.ini") << "[COMMAND LINE ARGUMENTS]\ncreate_pcr = 1\ncreate_cfl = 1\n";
  EXPECT_EQ(std::system((std::string(TABULON_PROGRAM) + " in.dir/special.cif > run.txt 2>&1").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists("in.dir/special_CIF.PCR"));
  EXPECT_TRUE(std::filesystem::exists("in.dir/special_CIF.CFL"));
  // No switch asks for the SHELX file, so its absence shows that the settings choose the files,
  // and not a fixed set.
  EXPECT_FALSE(std::filesystem::exists("in.dir/special_CIF.INS"));
  const auto out = file_lines("run.txt");
  EXPECT_EQ(std::find(out.begin(), out.end(), "  " + std::string(68, '%')), out.end());
}

// CREATE_TDW with NO_H and MOLE in a keyword file and typed at the keyboard
// writes the same viewer file: no hydrogen atom, the group line commented.
TEST_F(Io_Test, ViewerFileOptionsInAKeywordFileAndTyped) {
  const std::string lines = "CELL 5 6 7 90 100 90\nSPGR P 1 21/n 1\nATOM O1 O 0.1 0.2 0.3\nATOM H1 H 0.2 0.2 0.3\n"
                            "CREATE_TDW NO_H MOLE\n";
  // The old viewer file is removed before each run, so the text returned is of this run. The
  // command is what follows the program's name: an argument or a redirected input.
  auto viewer_file = [](const std::string& command) {
    std::filesystem::remove("tabulon.TDW");
    EXPECT_EQ(std::system((std::string(TABULON_PROGRAM) + command + " > run.txt 2>&1").c_str()), 0) << command;
    std::ifstream in("tabulon.TDW");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::ofstream("job.cfl") << lines;
  // The typed run gets the same keyword lines and then X and 0, which bring the session to its
  // end; it too must return a status of 0.
  std::ofstream("typed.txt") << lines << "X\n0\n";
  const std::string from_file = viewer_file(" job.cfl"), typed = viewer_file(" < typed.txt");
  // The oxygen is checked first: without it, the missing hydrogen and the equality of the two
  // texts would also hold for files without any atoms.
  EXPECT_NE(from_file.find("ATOM O1 "), std::string::npos) << from_file;
  EXPECT_EQ(from_file.find("ATOM H1"), std::string::npos) << from_file;
  EXPECT_NE(from_file.find("!SPACEG  P 1 21/N 1"), std::string::npos) << from_file;
  EXPECT_EQ(from_file, typed);
}

}  // namespace

namespace {

// READ_NREPORT BROWSE opens the report in the settings' browser when it
// exists; otherwise the report is listed as text.
TEST(Nreport, BrowseOpensTheBrowserElseTheTextIsListed) {
  // This test is outside the fixture and makes its own scratch folder and defaults. The io
  // handlers are not registered, since the report reader is called directly.
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  std::ofstream("nreport.html") << "<HTML><B>Unit cell</B></HTML>\n";
  // A script in place of the browser: it writes its first argument to opened.txt, from which the
  // test learns what was opened. It needs the execute permission given on the next line.
  std::ofstream("browser.sh") << "#!/bin/sh\necho \"$1\" > opened.txt\n";
  std::filesystem::permissions("browser.sh", std::filesystem::perms::owner_all);
  // The absolute path makes the call independent of PATH. The found flag is set by hand next to
  // it, as no search for applications is made here.
  calc_settings::applications.browser = (std::filesystem::current_path() / "browser.sh").string();
  calc_settings::applications.BROWSER_found = true;
  calc_io::NREPORT_BROWSE = true;
  calc_io::READ_NREPORT_HTML();
  std::ifstream opened("opened.txt");
  std::string target;
  // The file is read as soon as the call returns, so this counts on the reader waiting for the
  // script to finish.
  ASSERT_TRUE(std::getline(opened, target));
  EXPECT_EQ(target, "nreport.html");

  // Has to go before the second run, whose check is that no opened.txt appears.
  std::filesystem::remove("opened.txt");
  // The path is still set and the script still exists; the flag alone must turn the reader to the
  // text listing, although NREPORT_BROWSE is still true.
  calc_settings::applications.BROWSER_found = false;
  testing::internal::CaptureStdout();
  calc_io::READ_NREPORT_HTML();
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("opened.txt"));
  EXPECT_NE(screen.find("Unit cell"), std::string::npos) << screen;
  // A global again, put back so that a later reading of a report in this process lists it as text.
  calc_io::NREPORT_BROWSE = false;
}

}  // namespace
