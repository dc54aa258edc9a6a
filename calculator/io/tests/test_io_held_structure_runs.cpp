// The structure the calculator holds and the files it writes of it, through
// tabulon run on keyword files: the writers of other programs' files need a
// cell; a Z goes with the structure it came with; a keyword file read whole
// says the READ_INS and READ_CIF lines it does not run; an atom of a SHELX
// file whose SFAC number names no species is refused; the CIF for PyMOL has
// one name whichever way it is asked for; a PowderCELL file reads back in
// the setting of its group; and every atom has a label of its own in the
// CIF files, as SHELX residues and repeated labels give them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using tabulon_runs::count_of;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

// One strontium atom in a cube of 4 A, P m -3 m, its formula given and no Z:
// one formula unit, 87.62 / (0.6022141 x 64) = 2.273 g/cm3.
const char* const strontium_cif =
    "data_sr\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m -3 m'\n"
    "_chemical_formula_sum 'Sr'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nSr1 Sr 0 0 0 0.01\n";

// Two residues of P -1 that name their atoms alike (O1 and C1 in each), the
// oxygens anisotropic, each of its own U.
const char* const residues_res =
    "TITL two residues in P-1\nCELL 0.71073 7.0000 8.0000 9.0000 90.000 100.000 90.000\n"
    "ZERR 2 0.001 0.001 0.001 0.000 0.010 0.000\nLATT 1\nSFAC C O\nUNIT 4 4\nL.S. 4\nFVAR 1.0\nRESI 1 MOL\n"
    "O1    2  0.10000  0.20000  0.30000 11.00000 0.02000 0.03000 =\n      0.04000 0.00100 0.00200 0.00300\n"
    "C1    1  0.15000  0.25000  0.35000 11.00000 0.01100\nRESI 2 MOL\n"
    "O1    2  0.60000  0.70000  0.80000 11.00000 0.05000 0.06000 =\n      0.07000 0.00400 0.00500 0.00600\n"
    "C1    1  0.65000  0.75000  0.85000 11.00000 0.01900\nRESI 0\nHKLF 4\nEND\n";

const char* const sodium_chloride_ins =
    "TITL two species\nCELL 0.71073 5.0 5.0 5.0 90 90 90\nZERR 1 0.001 0.001 0.001 0 0 0\nLATT -1\n"
    "SFAC Na Cl\nUNIT 1 1\nFVAR 1.0\nNa1 1 0.0 0.0 0.0 11.0 0.01\nCl1 2 0.5 0.5 0.5 11.0 0.01\n";

fs::path fixture(const char* name) { return fs::path(SUITE_TEST_DATA) / name; }

// The six U of an atom of the WRITE_ADP listing, U11 ... U12; empty when it is not listed.
std::vector<double> listed_u(const std::string& screen, const std::string& label) {
  const std::size_t at = screen.find("\n     " + label + " ");
  if (at == std::string::npos) return {};
  std::istringstream line(screen.substr(at, screen.find('\n', at + 1) - at));
  std::string name, species;
  line >> name >> species;
  std::vector<double> u(6);
  for (double& v : u) line >> v;
  return u;
}

void expect_u(const std::vector<double>& u, const std::vector<double>& expected, const std::string& screen) {
  ASSERT_EQ(u.size(), expected.size()) << screen;
  // The control file holds betas of five decimals: U within 2e-5.
  for (std::size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], expected[k], 2e-5) << k << screen;
}

// The writers of the files for other programs refuse a structure of no
// cell, a CELL refused among them (beta 190), each saying so and writing
// nothing, where they said "created" and wrote beta 190 (or a cell of
// zeros) while DIST and CONN refused; with the cell they write every file.
// A PowderCELL file whose cell closes none is refused as such a CELL line is.
TEST(HeldStructure, FilesForOtherProgramsNeedACell) {
  const std::string atoms = "SPGR F m -3 m\nATOM Na Na 0 0 0\nATOM Cl Cl 0.5 0.5 0.5\n";
  const std::string writers = "CREATE_INS\nCREATE_PCR\nCREATE_CFL\nCREATE_TDW\nCREATE_TIDY\nCREATE_CEL\nCREATE_ACE\n";
  const struct {
    const char* what;
    std::string job;
    std::vector<const char*> files;  // written with a cell, else refused
    bool cell;
  } cases[] = {
      {"a refused cell", "CELL 5.64 5.64 5.64 90 190 90\n" + atoms + writers,
       {"tabulon.ins", "tabulon.pcr", "tabulon_.CFL", "tabulon.TDW", "tabulon_tidy.dat"}, false},
      {"no cell", atoms + writers, {"tabulon.ins", "tabulon.pcr", "tabulon_.CFL", "tabulon.TDW", "tabulon_tidy.dat"}, false},
      {"a cell refused after a CIF", "READ_CIF s.cif\nCELL 5 5 5 90 190 90\n" + writers,
       {"s_CIF.INS", "s_CIF.PCR", "s_CIF.CFL", "s_CIF.TDW", "s_CIF_tidy.dat", "s_CIF.CEL", "s_CIF.ACE"}, false},
      {"a cell", "CELL 5.64 5.64 5.64 90 90 90\n" + atoms + "CREATE_INS\nCREATE_PCR\nCREATE_CFL\nCREATE_TDW\nCREATE_TIDY\n",
       {"tabulon.ins", "tabulon.pcr", "tabulon_.CFL", "tabulon.TDW", "tabulon_tidy.dat"}, true},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_folder();
    fs::copy_file(fixture("pbso4-start.cif"), "s.cif");
    std::ofstream("j.cfl") << c.job;
    EXPECT_EQ(run_tabulon({"j.cfl"}) != 0, !c.cell);
    const std::string screen = read_file("screen.txt");
    for (const char* file : c.files) {
      EXPECT_EQ(fs::exists(file), c.cell) << file;
      EXPECT_EQ(count_of(screen, "  >>> No cell is known: " + std::string(file) + " is not written <<<\n"), c.cell ? 0 : 1)
          << file << screen;
    }
  }

  empty_folder();
  std::ofstream("bad.cel") << "CELL 5.0 5.0 5.0 90 190 90\nnatom 2\nNa1 11 0 0 0\nCl1 17 0.5 0.5 0.5\nrgnr 225\n";
  std::ofstream("j.cfl") << "READ_CEL bad.cel\nCREATE_CFL\n";
  EXPECT_NE(run_tabulon({"j.cfl"}), 0);
  EXPECT_NE(read_file("screen.txt").find(" Error reading bad.cel at line 1 (CELL): beta = 190.0000 is not an angle "
                                         "between 0 and 180 degrees."),
            std::string::npos)
      << read_file("screen.txt");
  EXPECT_FALSE(fs::exists("bad_CEL.CFL"));
}

// A Z belongs to the structure held when it is given: a structure file read
// after it that gives none takes the Z of its own atoms and formula, where
// the Z 4 of the structure before was kept (Z 4 and the density of four Sr
// for one). A Z typed after the file is that file's, and a Z of a keyword
// file read whole is the one of the file that it reads.
TEST(HeldStructure, AZGoesWithTheStructureItWasGivenWith) {
  const std::string typed = "TITL first\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\nATOM Sr Sr 0 0 0\n";
  const struct {
    const char* file;
    std::string job;
    const char* z;        // the WRITE_ZUNIT line's number and the CIF's Z
    const char* density;  // g/cm3
  } cases[] = {
      {"j.cfl", typed + "Z 4\nREAD_CIF sr.cif\n", "1", "2.273"},
      {"j.cfl", "CHEM Sr O\nZ 4\nREAD_CIF sr.cif\n", "1", "2.273"},
      {"j.cfl", "READ_CIF sr.cif\nZ 4\n", "4", "9.094"},
      {"j.inp", "Z 4\nREAD_CIF sr.cif\n", "4", "9.094"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    empty_folder();
    std::ofstream("sr.cif") << strontium_cif;
    std::ofstream(c.file) << c.job << "WRITE_ZUNIT\nACTA\n";
    EXPECT_EQ(run_tabulon({c.file}), 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt"), cif = read_file("tabulon.cif");
    EXPECT_NE(screen.find("  > Z unit number of molecular unit) =   " + std::string(c.z) + "\n"), std::string::npos)
        << screen;
    EXPECT_NE(cif.find("\n_cell_formula_units_Z                 " + std::string(c.z) + "\n"), std::string::npos) << cif;
    EXPECT_NE(cif.find("\n_exptl_crystal_density_diffrn             " + std::string(c.density) + "\n"),
              std::string::npos)
        << cif;
  }
}

// A PowderCELL or control file gives no deviations of its cell: read after a
// SHELX file, its cell is written without the SHELX file's (5.0000(10) for
// the a of 5 of a PowderCELL file, after a SHELX file of a of deviation
// 0.001).
TEST(HeldStructure, ACellReadWithoutDeviationsTakesNoneOfTheStructureBefore) {
  suite_testing::in_scratch_dir here;
  for (const char* read : {"READ_CEL special.cel", "READ_PCR special.pcr"}) {
    SCOPED_TRACE(read);
    empty_folder();
    for (const char* name : {"readers/special.ins", "readers/special.cel", "readers/special.pcr"})
      fs::copy_file(fixture(name), fs::path(name).filename());
    std::ofstream("j.cfl") << "READ_INS special.ins\n" << read << "\nACTA\n";
    ASSERT_EQ(run_tabulon({"j.cfl"}), 0) << read_file("screen.txt");
    const std::string cif = read_file("tabulon.cif");
    for (const auto& [item, value] : {std::pair{"_cell_length_a", "9.75000"}, std::pair{"_cell_angle_beta", "105.80000"},
                                      std::pair{"_cell_volume", "438.35642"}}) {
      const std::size_t at = cif.find("\n" + std::string(item) + " ");
      ASSERT_NE(at, std::string::npos) << item << cif;
      const std::string line = cif.substr(at + 1, cif.find('\n', at + 1) - at - 1);
      EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), value) << line;
    }
  }
}

// A keyword file read whole runs one READ_INS and one READ_CIF, of its last
// line of each: an earlier line of another file is said and fails the run,
// where it was dropped without a word.
TEST(HeldStructure, AFileReadWholeSaysTheStructureFileLinesItDoesNotRun) {
  const struct {
    std::string lines;
    const char* said;  // empty: nothing to say
    const char* atom;  // an atom of the structure held
  } cases[] = {
      {"READ_INS a.ins\nREAD_INS b.ins\n",
       " > READ_INS a.ins is not run in a keyword file read whole: its one READ_INS step reads the file of the last "
       "READ_INS line, b.ins\n",
       " Na1 "},
      {"READ_CIF c.cif\nREAD_CIF sr.cif\n",
       " > READ_CIF c.cif is not run in a keyword file read whole: its one READ_CIF step reads the file of the last "
       "READ_CIF line, sr.cif\n",
       " Sr1 "},
      {"READ_INS b.ins\nREAD_INS b.ins\n", "", " Na1 "},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    empty_folder();
    fs::copy_file(fixture("readers/special.ins"), "a.ins");
    fs::copy_file(fixture("readers/special.cif"), "c.cif");
    std::ofstream("b.ins") << sodium_chloride_ins << "HKLF 4\nEND\n";
    std::ofstream("sr.cif") << strontium_cif;
    std::ofstream("job.inp") << c.lines << "LST_ATOMS\n";
    EXPECT_EQ(run_tabulon({"job.inp"}) != 0, *c.said != 0);
    const std::string screen = read_file("screen.txt");
    if (*c.said) {
      EXPECT_EQ(count_of(screen, c.said), 1) << screen;
    } else {
      EXPECT_EQ(screen.find("is not run in a keyword file read whole"), std::string::npos) << screen;
    }
    EXPECT_NE(screen.find(c.atom), std::string::npos) << screen;
  }
}

// An atom whose SFAC number names none of the species of the SFAC line (3
// of two, or 0) is refused, naming the file, line and field, in tabulon and
// pcrmake alike, where tabulon took it with a blank species and no word.
TEST(HeldStructure, AShelxAtomOfNoSpeciesIsRefused) {
  const struct {
    const char* atom;
    const char* said;
  } cases[] = {
      {"X1  3 0.25 0.25 0.25 11.0 0.01",
       " > Atom X1 of a.ins, line 10, field 2 (SFAC number): \"3\": it names none of the 2 species of the SFAC line "
       "(Na, Cl)\n"},
      {"X1  0 0.25 0.25 0.25 11.0 0.01",
       " > Atom X1 of a.ins, line 10, field 2 (SFAC number): \"0\": it names none of the 2 species of the SFAC line "
       "(Na, Cl)\n"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atom);
    empty_folder();
    std::ofstream("a.ins") << sodium_chloride_ins << c.atom << "\nHKLF 4\nEND\n";
    std::ofstream("j.cfl") << "READ_INS a.ins\nCREATE_CFL\n";
    EXPECT_NE(run_tabulon({"j.cfl"}), 0);
    EXPECT_EQ(count_of(read_file("screen.txt"), c.said), 1) << read_file("screen.txt");
    EXPECT_FALSE(fs::exists("a_INS.CFL"));
    EXPECT_NE(run_tabulon({"a.ins"}), 0);
    EXPECT_EQ(count_of(read_file("screen.txt"), c.said), 1) << read_file("screen.txt");

    std::ofstream("a.buf") << "a.ins\n";
    EXPECT_EQ(suite_testing::run_program(PCRMAKE_PROGRAM, {"a.buf"}, {.output = "pcrmake.txt"}), 1);
    EXPECT_NE(read_file("pcrmake.txt").find("a.ins: the atom X1 of line 10 has an SFAC number (field 2) that names no "
                                            "species of the SFAC line"),
              std::string::npos)
        << read_file("pcrmake.txt");
    EXPECT_FALSE(fs::exists("a.pcr"));
  }
}

// The CIFs for PyMOL in the working folder.
int pymol_files() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(".")) n += entry.path().string().find("_pml.") != std::string::npos;
  return n;
}

// The CIF for PyMOL of the structure of readers/special, written once, said
// once and read back by gemmi with the six sites and the cell of the structure.
void expect_one_pymol_cif(const std::string& file) {
  EXPECT_EQ(count_of(read_file("screen.txt"), "   >> " + file + " CIF file for Pymol has been created.\n"), 1)
      << read_file("screen.txt");
  EXPECT_EQ(pymol_files(), 1);
  if (!suite_testing::have_python_module("gemmi")) return;
  EXPECT_EQ(suite_testing::python_check("import gemmi, sys\n"
                                        "s = gemmi.make_small_structure_from_block(gemmi.cif.read(sys.argv[1]).sole_block())\n"
                                        "assert len(s.sites) == 6 and abs(s.cell.beta - 105.8) < 1e-3, s\n",
                                        file),
            "");
}

// The CIF for PyMOL of a structure file has one name, whether the file is
// read by its keyword or named on the command line: x.cif gives x_pml.cif
// (the CIF keyword gave x_cif_pml.CIF), X.res gives X_res_pml.CIF (READ_INS
// gave X_ins_pml.CIF), a PowderCELL file P.CEL gives P_CEL_pml.CIF.
TEST(HeldStructure, ThePymolCifHasOneName) {
  const struct {
    std::vector<std::string> arguments;
    const char* lines;  // of the keyword file named first
    const char* file;
  } cases[] = {
      {{"j.cfl"}, "READ_CIF STRUCT PYMOL\n", "STRUCT_pml.CIF"},
      {{"STRUCT.CIF", "pymol"}, "", "STRUCT_pml.CIF"},
      {{"j.cfl"}, "READ_CIF s.cif PYMOL\n", "s_pml.cif"},
      {{"s.cif", "pymol"}, "", "s_pml.cif"},
      {{"j.cfl"}, "READ_INS X.res PYMOL\n", "X_res_pml.CIF"},
      {{"X.res", "pymol"}, "", "X_res_pml.CIF"},
      {{"j.cfl"}, "READ_CEL P PYMOL\n", "P_CEL_pml.CIF"},
      // READ_PCR takes PYMOL as the other readers do (it was dropped without a word).
      {{"j.cfl"}, "READ_PCR Q.pcr PYMOL\n", "Q_pcr_pml.CIF"},
      {{"Q.pcr", "pymol"}, "", "Q_pcr_pml.CIF"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.lines);
    empty_folder();
    fs::copy_file(fixture("readers/special.cif"), "STRUCT.CIF");
    fs::copy_file(fixture("readers/special.cif"), "s.cif");
    fs::copy_file(fixture("readers/special.res"), "X.res");
    fs::copy_file(fixture("readers/special.cel"), "P.CEL");
    fs::copy_file(fixture("readers/special.pcr"), "Q.pcr");
    if (*c.lines) std::ofstream(c.arguments[0]) << c.lines;
    EXPECT_EQ(run_tabulon(c.arguments), 0) << read_file("screen.txt");
    expect_one_pymol_cif(c.file);
  }
}

// The CIF for PyMOL asked for by the settings (create_CIF_PYMOL = 1) or by
// the word PYMOL of the command line is written after every structure file
// read, by each reader's keyword and as the input file alike; the word
// PYMOL of a keyword line asks for it for that line alone. The setting and
// the command line reached READ_PCR alone, and a control file named on the
// command line got none.
TEST(HeldStructure, ThePymolCifOfTheSettingsAndOfTheCommandLine) {
  const struct {
    std::vector<std::string> arguments;
    const char* lines;  // of the keyword file named first
    const char* file;   // empty: none is written
  } cases[] = {
      {{"j.cfl"}, "READ_CIF s.cif\n", "s_pml.cif"},
      {{"j.cfl"}, "READ_INS X.res\n", "X_res_pml.CIF"},
      {{"j.cfl"}, "READ_CEL P.CEL\n", "P_CEL_pml.CIF"},
      {{"j.cfl"}, "READ_PCR p.pcr\n", "p_pcr_pml.CIF"},
      {{"p.pcr"}, "", "p_pcr_pml.CIF"},
      {{"X.res"}, "", "X_res_pml.CIF"},
      {{"s.cif"}, "", "s_pml.cif"},
  };
  suite_testing::in_scratch_dir here;
  for (const char* asked : {"setting", "command line", "nothing"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(asked) + ": " + c.arguments[0] + " " + c.lines);
      empty_folder();
      fs::copy_file(fixture("readers/special.cif"), "s.cif");
      fs::copy_file(fixture("readers/special.res"), "X.res");
      fs::copy_file(fixture("readers/special.cel"), "P.CEL");
      fs::copy_file(fixture("readers/special.pcr"), "p.pcr");
      if (*c.lines) std::ofstream(c.arguments[0]) << c.lines;
      if (std::string(asked) == "setting") std::ofstream("tabulon.ini") << "[COMMAND LINE ARGUMENTS]\ncreate_CIF_PYMOL = 1\n";
      std::vector<std::string> arguments = c.arguments;
      if (std::string(asked) == "command line") arguments.push_back("pymol");
      EXPECT_EQ(run_tabulon(arguments), 0) << read_file("screen.txt");
      if (std::string(asked) == "nothing") EXPECT_EQ(pymol_files(), 0);
      else expect_one_pymol_cif(c.file);
    }
  }
  // The word of a line asks for the file of that line alone.
  empty_folder();
  fs::copy_file(fixture("readers/special.cif"), "s.cif");
  fs::copy_file(fixture("readers/special.res"), "X.res");
  std::ofstream("j.cfl") << "READ_CIF s.cif PYMOL\nREAD_INS X.res\n";
  EXPECT_EQ(run_tabulon({"j.cfl"}), 0) << read_file("screen.txt");
  EXPECT_TRUE(fs::exists("s_pml.cif"));
  EXPECT_FALSE(fs::exists("X_res_pml.CIF"));
}

// A PowderCELL file names its group by its number where the number gives the
// group's own setting, and by its symbol where the number gives another (P
// 4/n of origin choice 2, whose number reads back as origin choice 1, its 14
// sites a cell then 24; P 1 21/n 1, whose number gives P 1 21/c 1): read
// back, the file is the structure it was, the multiplicities of its sites
// those of cctbx's site_symmetry (2, 4, 8 in P 4/n :2; 4, 2, 8 in :1). The
// CaRIne file, which names the group by its number alone, says that it gives
// the structure in the number's setting, and the files of a group that no
// number or symbol gives are not written.
TEST(HeldStructure, APowderCellFileReadsBackInTheSettingOfItsGroup) {
  const std::string head = "data_x\n_cell_length_a 6.0\n_cell_length_b 6.0\n_cell_length_c 4.0\n_cell_angle_alpha 90\n"
                           "_cell_angle_beta 90\n_cell_angle_gamma 90\n";
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\nCa1 Ca 0.25 0.25 0.0\nTi1 Ti 0.0 0.0 0.5\nO1 O 0.1 0.2 0.3\n";
  const struct {
    std::string group;     // the CIF's group item
    const char* rgnr;      // the rgnr line
    const char* hall;      // the group listed of the file read back
    const char* mult;      // the multiplicities of the three sites
    bool carine_says;
  } cases[] = {
      {"_symmetry_space_group_name_Hall '-P 4a'\n", "rgnr P 4/n", "-P 4a", "248", true},
      {"_symmetry_space_group_name_Hall 'P 4ab -1ab'\n", "rgnr  85", "P 4ab -1ab", "428", false},
      {"_symmetry_space_group_name_H-M 'P 1 21/n 1'\n", "rgnr P 1 21/n 1", "-P 2yn", "", true},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgnr);
    empty_folder();
    std::ofstream("x.cif") << head << c.group << atoms;
    std::ofstream("j.cfl") << "READ_CIF x.cif\nCREATE_CEL\nCREATE_ACE\n";
    ASSERT_EQ(run_tabulon({"j.cfl"}), 0) << read_file("screen.txt");
    EXPECT_NE(read_file("x_CIF.CEL").find("\n" + std::string(c.rgnr) + "\n"), std::string::npos) << read_file("x_CIF.CEL");
    EXPECT_EQ(read_file("screen.txt").find("x_CIF.ACE gives the space group by its number") != std::string::npos,
              c.carine_says)
        << read_file("screen.txt");
    std::ofstream("r.cfl") << "READ_CEL x_CIF.CEL\nLST_ATOMS\nSG_INFO\n";
    ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find("Hall Symbol: " + std::string(c.hall) + "\n"), std::string::npos) << screen;
    std::string mult;
    for (const char* atom : {"   Ca1      CA ", "   Ti1      TI ", "   O1       O  "}) {
      const std::size_t at = screen.find(atom);
      ASSERT_NE(at, std::string::npos) << atom << screen;
      const std::string line = screen.substr(at, screen.find('\n', at) - at);
      mult += line.back();
    }
    if (*c.mult) {
      EXPECT_EQ(mult, c.mult) << screen;
    }
  }

  // A group of no tabulated setting (P -1 with its centre at 1/4, 0, 0, from
  // the CIF's operators) has no number or symbol that gives it: the
  // PowderCELL and control files, which name their group so, are refused,
  // where they wrote "rgnr   2" and the symbol "Unknown".
  empty_folder();
  std::ofstream("x.cif") << head << "loop_\n_space_group_symop_operation_xyz\n'x,y,z'\n'-x+1/2,-y,-z'\n" << atoms;
  std::ofstream("j.cfl") << "READ_CIF x.cif\nCREATE_CEL\nCREATE_PCR\nCREATE_CFL\n";
  EXPECT_NE(run_tabulon({"j.cfl"}), 0);
  for (const char* said : {"x_CIF.CEL, which names its group so, is not written <<<",
                           "x_CIF.PCR, which names its group by its symbol, is not written <<<"})
    EXPECT_EQ(count_of(read_file("screen.txt"), said), 1) << said << read_file("screen.txt");
  EXPECT_FALSE(fs::exists("x_CIF.CEL"));
  EXPECT_FALSE(fs::exists("x_CIF.PCR"));
  EXPECT_NE(read_file("x_CIF.CFL").find("\nSYMM -x+1/2,-y,-z\n"), std::string::npos) << read_file("x_CIF.CFL");
}

// A CaRIne file names its group by its number alone, which stands for one
// setting: a structure held in another (P b n m, I 1 2/a 1, origin choice 2
// of F d d d and P 4/n) is written carried into the number's setting, said,
// and it is the structure it was: its powder pattern, by cctbx, is that of
// the CIF read (the number read as the setting it stands for, origin choice
// 1), where the file gave the number with the coordinates of the setting
// held. A rhombohedral group on rhombohedral axes is written as held, the
// file saying so; a group of no tabulated setting (-P 4ab, P 4/m with its
// origin moved) is refused, named, and the run ends in failure, where the
// file gave the number 0.
TEST(HeldStructure, ACarineFileGivesTheStructureInTheSettingOfItsNumber) {
  const struct {
    const char* group;    // the CIF's group item
    const char* cell;     // a b c alpha beta gamma
    int number;
    const char* setting;  // the setting the number stands for, for cctbx
    const char* said;     // the change of setting said, empty for none
  } cases[] = {
      {"_symmetry_space_group_name_H-M 'P b n m'", "6.1 7.2 9.3 90 90 90", 62, "P n m a",
       "(a'=b, b'=c, c'=a  -> Origin: (0,0,0))"},
      {"_symmetry_space_group_name_H-M 'I 1 2/a 1'", "6.1 7.2 9.3 90 95 90", 15, "C 1 2/c 1",
       "held in I 1 2/a 1, is written in that setting"},
      {"_symmetry_space_group_name_H-M 'F d d d :2'", "6.1 7.2 9.3 90 90 90", 70, "F d d d :1",
       "(a'=a, b'=b, c'=c  -> Origin: (-1/8,-1/8,-1/8))"},
      {"_symmetry_space_group_name_H-M 'P 4/n :2'", "6.1 6.1 9.3 90 90 90", 85, "P 4/n :1",
       "held in P 4/n:2, is written in that setting"},
      {"_symmetry_space_group_name_H-M 'P n m a'", "6.1 7.2 9.3 90 90 90", 62, "P n m a", ""},
      {"_symmetry_space_group_name_H-M 'R -3 m :R'", "6.1 6.1 6.1 80 80 80", 166, "R -3 m :R", ""},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    empty_folder();
    const bool rhombohedral = c.number == 166;
    std::istringstream cell(c.cell);
    std::ofstream x("x.cif");
    x << "data_x\n";
    for (const char* item : {"length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"}) {
      std::string value;
      cell >> value;
      x << "_cell_" << item << " " << value << "\n";
    }
    x << c.group << "\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nC1 C 0.1234 0.2345 0.3456\nO1 O 0.05 0.25 0.5\n";
    x.close();
    std::ofstream("j.cfl") << "READ_CIF x.cif\nCREATE_ACE\n";
    ASSERT_EQ(run_tabulon({"j.cfl"}), 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt"), ace = read_file("x_CIF.ACE");
    EXPECT_NE(ace.find("\nSpace Group Number=" + std::to_string(c.number) + "\n"), std::string::npos) << ace;
    EXPECT_EQ(ace.find("\nTrigonal description\n") != std::string::npos, rhombohedral) << ace;
    const std::string said = "x_CIF.ACE gives the space group by its number, " + std::to_string(c.number);
    EXPECT_EQ(count_of(screen, said), *c.said ? 1 : 0) << screen;
    if (*c.said) {
      EXPECT_EQ(count_of(screen, c.said), 1) << screen;
    }
    if (!suite_testing::have_python_module("cctbx")) continue;
    const std::string check = std::string(R"(import sys
from cctbx import xray, crystal
from cctbx.array_family import flex
import iotbx.cif
lines = open('x_CIF.ACE', encoding='latin-1').read().split('\n')
value = dict(part.split('=', 1) for line in lines for part in line.split('\t') if '=' in part)
cell = [float(value[k]) for k in ('a', 'b', 'c', 'alpha', 'beta', 'gamma')]
ace = xray.structure(crystal_symmetry=crystal.symmetry(unit_cell=cell, space_group_symbol=')") +
                              c.setting + R"('))
first = lines.index('Atom\tOxi.\tX\tY\tZ\tR(\xc5)\tOcc.') + 1
ace.add_scatterers(flex.xray_scatterer([xray.scatterer(label=f[0] + str(i), site=tuple(float(v) for v in f[2:5]),
    u=0.01, occupancy=float(f[6]), scattering_type=f[0]) for i, f in enumerate(l.split('\t') for l in lines[first:] if l)]))
cif = list(iotbx.cif.reader(file_path='x.cif').build_crystal_structures().values())[0]
for s in cif.scatterers(): s.u_iso = 0.01
def pattern(xs):
    i = xs.structure_factors(d_min=1.0, algorithm='direct').f_calc().expand_to_p1().as_intensity_array()
    return sorted((round(d, 3), round(v, 1)) for d, v in zip(i.d_spacings().data(), i.data()) if d > 1.05)
a, b = pattern(ace), pattern(cif)
assert len(a) == len(b) and all(abs(x[0] - y[0]) < 2e-3 and abs(x[1] - y[1]) <= max(0.5, 1e-3 * y[1])
                                for x, y in zip(a, b)), (len(a), len(b))
)";
    EXPECT_EQ(suite_testing::python_check(check, "x_CIF.ACE"), "") << ace;
  }

  empty_folder();
  std::ofstream("x.cif") << "data_x\n_cell_length_a 6.0\n_cell_length_b 6.0\n_cell_length_c 4.0\n_cell_angle_alpha 90\n"
                            "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_Hall '-P 4ab'\n"
                            "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\nO1 O 0.1 0.2 0.3\n";
  std::ofstream("j.cfl") << "READ_CIF x.cif\nCREATE_ACE\nCREATE_CEL\n";
  EXPECT_EQ(run_tabulon({"j.cfl"}), 1);
  for (const char* said : {">>> The space group -P 4ab is of no tabulated setting: x_CIF.ACE, which names its group by "
                           "its number, is not written <<<",
                           ">>> The space group -P 4ab is in a setting that neither its number nor a symbol gives: "
                           "x_CIF.CEL, which names its group so, is not written <<<"})
    EXPECT_EQ(count_of(read_file("screen.txt"), said), 1) << said << read_file("screen.txt");
  EXPECT_FALSE(fs::exists("x_CIF.ACE"));
}

// Atoms of two SHELX residues that share their names (O1 and C1 in each)
// are held, listed and written under names of their own, O1_1 ... C1_2, each
// rename said: the results CIF, read by gemmi and by tabulon itself, gives
// each oxygen its own U, where its loops held O1, C1, O1, C1 and the second
// O1 took the first one's U on reading. The control files of tabulon and
// pcrmake name the atoms apart too. A CIF that repeats its labels (Ni, Ni,
// S, S, as a published file gives them) gives one label to each atom in
// tabulon's CIF.
TEST(HeldStructure, EveryAtomHasALabelOfItsOwnInTheCif) {
  suite_testing::in_scratch_dir here;
  std::ofstream("resi.res") << residues_res;
  std::ofstream("j.cfl") << "READ_INS resi.res\nACTA\nCREATE_PCR\n";
  ASSERT_EQ(run_tabulon({"j.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  for (const char* note : {"   > Atom O1 of residue 1 is O1_1: atoms of more than one residue are named O1\n",
                           "   > Atom C1 of residue 2 is C1_2: atoms of more than one residue are named C1\n"})
    EXPECT_EQ(count_of(screen, note), 1) << note << screen;
  for (const char* name : {"\nO1_1 ", "\nC1_1 ", "\nO1_2 ", "\nC1_2 "})
    EXPECT_NE(read_file("resi_INS.PCR").find(name), std::string::npos) << name << read_file("resi_INS.PCR");
  fs::copy_file("tabulon.cif", "back.cif");
  std::ofstream("b.cfl") << "READ_CIF back.cif\nWRITE_ADP\n";
  ASSERT_EQ(run_tabulon({"b.cfl"}), 0) << read_file("screen.txt");
  expect_u(listed_u(read_file("screen.txt"), "O1_1"), {0.02, 0.03, 0.04, 0.001, 0.002, 0.003}, read_file("screen.txt"));
  expect_u(listed_u(read_file("screen.txt"), "O1_2"), {0.05, 0.06, 0.07, 0.004, 0.005, 0.006}, read_file("screen.txt"));

  std::ofstream("made.buf") << "resi.res\n";
  ASSERT_EQ(suite_testing::run_program(PCRMAKE_PROGRAM, {"made.buf"}, {.output = "pcrmake.txt"}), 0)
      << read_file("pcrmake.txt");
  EXPECT_NE(read_file("pcrmake.txt").find(" => resi.res: Atom O1 of residue 2 is O1_2: atoms of more than one residue "
                                          "are named O1\n"),
            std::string::npos)
      << read_file("pcrmake.txt");
  std::ofstream("m.cfl") << "READ_PCR made.pcr\nWRITE_ADP\n";
  ASSERT_EQ(run_tabulon({"m.cfl"}), 0) << read_file("screen.txt");
  expect_u(listed_u(read_file("screen.txt"), "O1_1"), {0.02, 0.03, 0.04, 0.001, 0.002, 0.003}, read_file("screen.txt"));
  expect_u(listed_u(read_file("screen.txt"), "O1_2"), {0.05, 0.06, 0.07, 0.004, 0.005, 0.006}, read_file("screen.txt"));

  fs::copy_file(fixture("real_compact_hm_Cm.cif"), "nis.cif");
  fs::copy_file("tabulon.cif", "resi.cif");
  fs::remove("tabulon.cif");
  std::ofstream("n.cfl") << "READ_CIF nis.cif\nACTA\n";
  ASSERT_EQ(run_tabulon({"n.cfl"}), 0) << read_file("screen.txt");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(suite_testing::python_check(
                "import gemmi, sys\n"
                "b = gemmi.cif.read(sys.argv[1]).sole_block()\n"
                "labels = list(b.find_loop('_atom_site_label'))\n"
                "assert labels == ['O1_1', 'C1_1', 'O1_2', 'C1_2'], labels\n"
                "aniso = dict(zip(b.find_loop('_atom_site_aniso_label'), b.find_loop('_atom_site_aniso_U_11')))\n"
                "assert aniso == {'O1_1': '0.02000', 'O1_2': '0.05000'}, aniso\n",
                "resi.cif"),
            "");
  EXPECT_EQ(suite_testing::python_check("import gemmi, sys\n"
                                        "b = gemmi.cif.read(sys.argv[1]).sole_block()\n"
                                        "labels = list(b.find_loop('_atom_site_label'))\n"
                                        "assert labels == ['Ni', 'Ni_2', 'S', 'S_2'], labels\n",
                                        "tabulon.cif"),
            "");
}

// The atom listings give each label whole, the columns after it as wide as
// the longest label asks: the three atoms named C12A in two residues are
// listed C12A_1, C12A_2 and C12A_2_2, where all three were listed C12A.
// Run line by line and read whole alike; a listing of short labels keeps
// its columns.
TEST(HeldStructure, AtomListingsGiveEachLabelWhole) {
  const std::string res =
      "TITL import in P2(1)/c\nCELL 0.71073 7.12 9.88 11.22 90 104.3 90\nZERR 4 0 0 0 0 0 0\nLATT 1\n"
      "SYMM -X, 1/2+Y, 1/2-Z\nSFAC C O\nUNIT 16 8\nFVAR 1.0\nRESI 1 MOL\nC12A 1 0.1 0.2 0.3 11.0 0.02\n"
      "O1 2 0.15 0.25 0.35 11.0 0.03\nRESI 2 MOL\nC12A 1 0.6 0.2 0.3 11.0 0.02\n"
      "O1 2 0.65 0.25 0.35 11.0 0.03 0.04 0.05 0.001 0.002 0.003\nC12A 1 0.7 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n";
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("r.res") << res;
  std::ofstream("j.cfl") << "READ_INS r.res\nATOM_LIST\nWRITE_ADP\n";
  ASSERT_EQ(run_tabulon({"j.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  for (const char* row : {"\n           NAME         LABEL          x         y         z       Beq      Occ     Occ(%)   Mult\n",
                          "\n       1   C12A_1       C        0.10000   0.20000   0.30000",
                          "\n       3   C12A_2       C        0.60000   0.20000   0.30000",
                          "\n       5   C12A_2_2     C        0.70000   0.20000   0.30000",
                          "\n       4   O1_2         O        0.65000   0.25000   0.35000",
                          "\n     NAME         LABEL    U_11      U_22      U_33      U_23      U_13      U_12",
                          "\n     O1_2         O        0.03000   0.04000   0.05000"})
    EXPECT_NE(screen.find(row), std::string::npos) << row << screen;
  EXPECT_EQ(screen.find(" C12A     "), std::string::npos) << screen;
  // The same lines of a keyword file read whole list the same rows.
  std::ofstream("j.txt") << "READ_INS r.res\nATOM_LIST\n";
  ASSERT_EQ(run_tabulon({"j.txt"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("\n       5   C12A_2_2     C        0.70000   0.20000   0.30000"), std::string::npos)
      << read_file("screen.txt");

  // Labels of four characters or fewer are listed in the columns of before.
  std::ofstream("s.cfl") << "CELL 5 5 5 90 90 90\nSPGR P m -3 m\nATOM Na1 Na 0 0 0\nATOM Cl Cl 0.5 0.5 0.5\nATOM_LIST\n";
  ASSERT_EQ(run_tabulon({"s.cfl"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("\n           NAME     LABEL          x         y         z       Beq      Occ     "
                                         "Occ(%)   Mult\n   \n       1   NA1      NA       0.00000"),
            std::string::npos)
      << read_file("screen.txt");
}

}  // namespace
