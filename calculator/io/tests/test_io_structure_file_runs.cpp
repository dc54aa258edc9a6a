// Structure files read and written by tabulon run as a user runs it, each
// file it writes read back by the program it is for (tabulon itself, qvrun
// for control files, tridraw for the viewer file) or by gemmi: the SHELX
// file of a new setting carries one ZERR line, in its axes; a structure
// solution becomes a refinement input of its own wavelength, each atom once,
// and its questions take only answers that read; the TIDY output, faces,
// PowderCELL, CIF and reduction files are read whole or refused naming the
// file, line and field; the files of other programs name a group of two
// origin choices by its choice, an ion by the species the refinement
// program's tables hold, and their atoms by their species; the solution
// inputs need a Z; the viewer file is named as the others and the viewer
// beside tabulon is started on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using tabulon_runs::count_of;
using tabulon_runs::empty_folder;
using tabulon_runs::lines_holding;
using tabulon_runs::run_tabulon;

// tabulon on a keyword file of the lines given; its exit status, the screen in screen.txt.
int run_job(const std::string& lines, const std::string& typed = "") {
  std::ofstream("job.cfl") << lines;
  return run_tabulon({"job.cfl"}, typed);
}

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A small P 21/c structure as a SHELX result file: its deviations of a, b and
// c differ, so that a permutation of the axes shows in them.
std::string p21c_res(const std::string& head, const std::string& after_cell, const std::string& after_title = "") {
  return head + "TITL p21c in P2(1)/c\n" + after_title + "CELL 0.71073 5.1000 6.2000 7.3000 90 101.5 90\n" + after_cell +
         "LATT 1\nSYMM -X, 1/2+Y, 1/2-Z\nSFAC C O\nUNIT 8 8\nL.S. 4\nFVAR 1.0\n"
         "C1 1 0.10000 0.20000 0.30000 11.0 0.02500\nO1 2 0.40000 0.15000 0.35000 11.0 0.03000\nHKLF 4\nEND\n";
}

// TABULO_transf.ins has one ZERR line, that of the new axes, wherever the file
// read had its own among the lines it keeps; its other kept lines all come
// with it. Read back by tabulon, its deviations are the new cell's (of a cell
// whose axes a and b are swapped and c turned: 0.002, 0.001, 0.003, and that
// of beta, 0.01, now alpha's).
TEST(StructureFileRuns, TransformedShelxFileHasOneZerrInTheNewAxes) {
  const std::string zerr = "ZERR 4 0.0010 0.0020 0.0030 0 0.010 0\n";
  const struct {
    const char* what;
    std::string res;
    std::vector<std::string> kept;
  } cases[] = {
      {"remarks before TITL", p21c_res("REM solution 1\nREM Flack x = 0.01(2)\n", zerr),
       {"REM SOLUTION 1", "REM FLACK X = 0.01(2)"}},
      {"ZERR after other instructions, a continued one", p21c_res("", "REM refined\nSADI C1 O1 =\n   C1 O1\n" + zerr),
       {"REM REFINED", "SADI C1 O1 =", " C1 O1"}},
      // The file name and program lines that SHELXL writes indented after
      // TITL are no instructions: they are not kept.
      {"a SHELXL result file", p21c_res("", zerr, "    p.res\n    created by SHELXL-2018/3 at 10:10:49 on 05-Jan-2019\n"),
       {"L.S. 4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("p.res") << c.res;
    ASSERT_EQ(run_job("READ_INS p.res\nMATR 0 1 0 1 0 0 0 0 -1\n"), 0) << read_file("screen.txt");
    const std::vector<std::string> lines = file_lines("TABULO_transf.ins");
    const std::string zerr_lines = lines_holding(read_file("TABULO_transf.ins"), {"ZERR"});
    EXPECT_EQ(zerr_lines, "ZERR     4.00   0.0020   0.0010   0.0030   0.0100   0.0000   0.0000\n") << read_file("TABULO_transf.ins");
    for (const std::string& kept : c.kept)
      EXPECT_EQ(count_of(read_file("TABULO_transf.ins"), "\n" + kept + "\n"), 1) << kept << "\n" << read_file("TABULO_transf.ins");
    EXPECT_EQ(lines_holding(read_file("TABULO_transf.ins"), {"P.RES", "CREATED"}), "") << read_file("TABULO_transf.ins");
    ASSERT_EQ(run_job("READ_INS TABULO_transf.ins\n"), 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find("  . CELL:     6.2000    5.1000    7.3000   78.5000   90.0000   90.0000\n"
                          "                0.0020    0.0010    0.0030    0.0100    0.0000    0.0000\n"),
              std::string::npos)
        << screen;
  }
}

// A CIF whose cell does not read is refused before anything of it is listed,
// read as the structure, as a cell or on the command line, where its cell was
// listed (b of 1, the library's stand-in) before the refusal.
TEST(StructureFileRuns, CifCellThatDoesNotReadIsRefusedBeforeItIsListed) {
  suite_testing::in_scratch_dir here;
  std::ofstream("nan.cif") << "data_t\n_cell_length_a 5.4307(2)\n_cell_length_b NaN\n_cell_length_c 5.4307\n"
                              "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                              "_symmetry_space_group_name_H-M 'F d -3 m:1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                              "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nSi1 Si 0 0 0\n";
  const std::vector<std::vector<std::string>> runs = {{"read.cfl"}, {"cell.cfl"}, {"nan.cif"}};
  std::ofstream("read.cfl") << "READ_CIF nan.cif\n";
  std::ofstream("cell.cfl") << "CELL nan.cif\n";
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run_tabulon(args), 1);
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find(" > No usable cell in nan.cif: Unreadable or non-finite value of _cell_length_b: NaN (line 3)\n"),
              std::string::npos)
        << screen;
    for (const char* listed : {"CELL:", "CELL PARAMETERS", "SPACE GROUP", "Si1"}) EXPECT_EQ(screen.find(listed), std::string::npos) << screen;
  }
}

const char* const struct_cif = "data_struct\n_cell_length_a 7.1234(5)\n_cell_length_b 9.8765(7)\n_cell_length_c 11.2233(9)\n"
                               "_cell_angle_alpha 90\n_cell_angle_beta 104.321(4)\n_cell_angle_gamma 90\n"
                               "_symmetry_space_group_name_H-M 'P 21/c'\n_diffrn_radiation_wavelength 1.54178\n";

// A solution's import.res; its CELL line's wavelength and its end given.
std::string solution_res(const std::string& lambda, const std::string& end) {
  return "TITL import in P2(1)/c\nCELL " + lambda + " 7.12 9.88 11.22 90 104.3 90\nZERR 4 0 0 0 0 0 0\nLATT 1\n"
         "SYMM -X, 1/2+Y, 1/2-Z\nSFAC C H N O CU\nUNIT 24 20 4 8 2\nL.S. 10\n\nPLAN 20\nWGHT 0.1\n" + end;
}

// Three atoms, two of them sharing a site by free variable 2, and the same
// atoms fully on their sites.
const char* const solution_atoms = "CU1   5    0.000000    0.000000    0.000000    10.50000    0.05\n"
                                   "C1    1    0.123400    0.234500    0.345600    21.00000    0.04\n"
                                   "N1    3    0.432100    0.543200    0.654300   -21.00000    0.03\n";
const char* const full_atoms = "CU1   5    0.000000    0.000000    0.000000    10.50000    0.05\n"
                               "C1    1    0.123400    0.234500    0.345600    11.00000    0.04\n"
                               "N1    3    0.432100    0.543200    0.654300    11.00000    0.03\n";

// job.ins of a solution: the CELL line gives the wavelength of the solution's
// own CELL line (that of Cu, where 0.71073 stood), each atom once, and one
// FVAR line, the file's (its free variable 2 stays variable 2), where a file
// ending without FVAR, MOLE or END gave every atom twice and a blank line
// before PLAN added FVAR 1.0 before the file's own. tabulon reads job.ins
// back with that wavelength and the three atoms.
TEST(StructureFileRuns, SolutionBecomesARefinementInputOfItsOwnWavelength) {
  const struct {
    const char* what;
    std::string res;
    const char* cell;
    const char* fvar;
  } cases[] = {
      {"copper radiation, FVAR", solution_res("1.54178", std::string("FVAR 0.12345 0.75\n") + solution_atoms + "HKLF 4\nEND\n"),
       "CELL    1.54178    7.1234    9.8765   11.2233   90.0000  104.3210   90.0000", "FVAR 0.12345 0.75"},
      {"no FVAR, MOLE or END", solution_res("0.71073", full_atoms), "CELL    0.71073    7.1234    9.8765   11.2233   90.0000  104.3210   90.0000",
       "FVAR 1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("struct.cif") << struct_cif;
    std::ofstream("import.res") << c.res;
    ASSERT_EQ(run_tabulon({"SOLVE_TO_INS"}, "20\nn\n"), 0) << read_file("screen.txt");
    const std::string ins = read_file("job.ins");
    EXPECT_EQ(lines_holding(ins, {"CELL"}), std::string(c.cell) + "\n") << ins;
    EXPECT_EQ(lines_holding(ins, {"FVAR"}), std::string(c.fvar) + "\n") << ins;
    for (const char* atom : {"CU1 ", "C1 ", "N1 "}) EXPECT_EQ(count_of(ins, "\n" + std::string(atom)), 1) << atom << "\n" << ins;
    ASSERT_EQ(run_job("READ_INS job.ins\n"), 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find(std::string("  . WAVE:    ") + (std::string(c.cell).find("1.54178") != std::string::npos ? "1.54178" : "0.71073")),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("      3 N1   N "), std::string::npos) << screen;
  }
}

// The questions of SOLVE_TO_INS take answers that read: one that does not is
// said and asked again; input that ends at a question stops the run in
// failure and writes no job.ins, where it ended well with the defaults (abc
// as the temperature read 20, xyz as the skip level 0.1).
TEST(StructureFileRuns, SolutionQuestionsTakeOnlyAnswersThatRead) {
  const struct {
    const char* what;
    const char* typed;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"input ends at the temperature", "", 1, {"!! The input has ended before an answer was given: the run stops !!"}},
      {"input ends at the skip level", "20\ny\n", 1, {"!! The input has ended before an answer was given: the run stops !!"}},
      {"a temperature that does not read", "abc\n-150\nn\n", 0,
       {"  > \"abc\" is not a temperature: a number in Celsius, a number followed by K, RT or LT\n",
        "  . Temperature (C):  -150.00\n"}},
      {"a skip level that does not read", "20\ny\nxyz\n0.2\n", 0,
       {"  > \"xyz\" is not a skip level: a number (Uiso, A2)\n", "  . U_threshold:  0.20\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("struct.cif") << struct_cif;
    std::ofstream("import.res") << solution_res("0.71073", std::string("FVAR 1.0\n") + full_atoms + "HKLF 4\nEND\n");
    EXPECT_EQ(run_tabulon({"SOLVE_TO_INS"}, c.typed), c.status);
    const std::string screen = read_file("screen.txt");
    for (const std::string& text : c.said) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_EQ(fs::exists("job.ins"), c.status == 0);
  }
}

// The structure-solution inputs need the cell content: a formula whose Z was
// never given says so for each program and writes none of the three files,
// nor struct.cif, where they were written for one formula unit (Z 1 in a
// cell that holds four PbSO4). A reflection CIF is named by the file of
// SHELX layout read from it, where the CIF was named beside a SHELX format.
TEST(StructureFileRuns, SolutionInputsNeedAZAndNameTheReflectionsRead) {
  const std::string cell = "CELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\nCHEM Pb S O4\n";
  suite_testing::in_scratch_dir here;
  std::ofstream("x.hkl") << "   1   0   0  100.00    1.00\n   0   1   0   50.00    1.00\n   0   0   0    0.00    0.00\n";
  EXPECT_EQ(run_job(cell + "FILE x.hkl\nCREATE_SOLVE\n"), 1);
  const std::string screen = read_file("screen.txt");
  for (const char* program : {"SIR97", "SHELXS", "SUPERFLIP"})
    EXPECT_NE(screen.find("  >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory to create an input file " +
                          std::string(program) + " <<<\n"),
              std::string::npos)
        << screen;
  for (const char* file : {"tabulon_SIR97.in", "tabulon_SHELXS.ins", "tabulon_SUPERFLIP.in", "struct.cif"})
    EXPECT_FALSE(fs::exists(file)) << file;

  empty_folder();
  std::ofstream("x.cif") << "data_x\n_diffrn_radiation_wavelength 0.8\n_cell_length_a 8.46685\n_cell_length_b 5.38953\n"
                            "_cell_length_c 6.94872\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                            "_refln_F_squared_sigma\n2 -4 1 7.25 0.38\n3 0 -3 506.80 5.39\n-1 0 -3 297.75 3.25\n";
  ASSERT_EQ(run_job(cell + "ZUNIT 4\nFILE x.cif\nCREATE_SOLVE\n"), 0) << read_file("screen.txt");
  EXPECT_EQ(lines_holding(read_file("tabulon_SIR97.in"), {"%structure", "Reflections"}),
            "%structure x\n      Reflections  import.hkl\n");
  EXPECT_EQ(lines_holding(read_file("tabulon_SUPERFLIP.in"), {"fbegin"}), "fbegin  import.hkl\n");
  EXPECT_EQ(count_of(read_file("import.hkl"), "\n"), 3) << read_file("import.hkl");
}

// A TIDY output or faces file that cannot be read whole is refused, naming
// the file, its line and the field, and the structure (or faces) held before
// it stays, where a bad number was put on the keyword file's line 1 and the
// half-read atom kept, an atom line without its site became an atom at the
// origin, and bad CELL and FACE lines were dropped without a word.
TEST(StructureFileRuns, TidyAndFacesFilesAreReadWholeOrRefused) {
  const std::string group = "(  14)  P 1 21/c 1  -  2/m\n", cell = "CELL 5.1 6.2 7.3 98.5\n";
  const struct {
    const char* what;
    std::string file;
    const char* keyword;
    std::string said;
  } cases[] = {
      {"an atom without its site", group + cell + "ATOM C1    4(e) 0.1 0.2 0.3 1...\nATOM C2    0.4 0.5 0.6\n", "READ_TIDY_OUT",
       "   >> bad.out, line 4: gives no site of the atom, its multiplicity and Wyckoff letter as in 4(e), before its coordinates\n"},
      {"a coordinate that does not read", group + cell + "ATOM C1    4(e) 0.1 0.2 0.3 1...\nATOM C3    4(e) 0.7 abc 0.9 1...\n",
       "READ_TIDY_OUT", "   >> bad.out, line 4, field 4 (y): \"abc\" is not a decimal number in the range of a real\n"},
      {"a site that is none", group + cell + "ATOM C3    9(e) 0.7 0.8 0.9 1...\n", "READ_TIDY_OUT",
       "   >> bad.out, line 3, field 2 (site): \"9(e)\" is no site of the group"},
      {"a cell number that does not read", group + "CELL 5.1 6.2 x 98.5\n", "READ_TIDY_OUT",
       "   >> bad.out, line 2, field 3: \"x\" is not a decimal number in the range of a real\n"},
      {"a cell too short", group + "CELL 5.1 6.2 7.3\n", "READ_TIDY_OUT",
       "   >> bad.out, line 2: gives 3 of the 4 parameters of a monoclinic cell\n"},
      {"a cell before the group", cell + group, "READ_TIDY_OUT",
       "   >> bad.out, line 1: comes before the space-group line, whose crystal system tells which parameters it gives\n"},
      {"a face whose distance does not read", "FACE 1 0 0 0.1\nFACE 0 -1 0 abc\n", "READ_FACES",
       "   >> bad.out, line 2, field 4 (distance): \"abc\" is not a decimal number in the range of a real\n"},
      {"a face index that is no whole number", "FACE 1 0.5 0 0.1\n", "READ_FACES",
       "   >> bad.out, line 1, field 2 (k): \"0.5\" is no Miller index: a whole number\n"},
      {"a faces cell that does not read", "CELL 8.4668 5.3895 x 90 90 90\nFACE 1 0 0 0.1\n", "READ_FACES",
       "   >> bad.out, line 1, field 3: \"x\" is not a decimal number in the range of a real\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("bad.out") << c.file;
    std::ofstream("good.def") << "FACE 0 0 1 0.05\n";
    // A structure and a face held before the file.
    EXPECT_EQ(run_job("CELL 4 5 6\nSPGR P 1\nATOM Na1 Na 0.1 0.2 0.3\nREAD_FACES good.def\n" + std::string(c.keyword) +
                      " bad.out\nATOM_LIST\nACTA\n"),
              1);
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    EXPECT_NE(screen.find("  > bad.out is not read: "), std::string::npos) << screen;
    EXPECT_NE(screen.find("       1   NA1 "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("   C1 "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("   C2 "), std::string::npos) << screen;
  }
}

// The TIDY output gives no species: its atoms take that of their label, so
// that the CFL file written of them reads back, in tabulon and gemmi, as the
// structure it was (the lead, sulphur and two oxygens of P n m a on their
// mirror, four sites each), where the species column was blank and tabulon
// took x for the species, every atom on a general position. An atom whose
// label names no element gives no CFL file, nor a viewer file, where that
// wrote the atom with a blank species, which the viewer passes over.
TEST(StructureFileRuns, TidyAtomsTakeTheSpeciesOfTheirLabels) {
  suite_testing::in_scratch_dir here;
  std::ofstream("tidy.out") << "(  62)  P n m a  -  mmm\nCELL 8.48 5.398 6.958\n"
                               "ATOM PB1    4(c) 0.18738 0.25000 0.16728 xxxx\nATOM S1     4(c) 0.06480 0.25000 0.68241 xxxx\n"
                               "ATOM O1     4(c) -0.09249 0.25000 0.59558 xxxx\nATOM O3     8(d) 0.08081 0.02706 0.80929 xxxx\n";
  ASSERT_EQ(run_job("READ_TIDY_OUT tidy.out\nCREATE_CFL\n"), 0) << read_file("screen.txt");
  const std::string cfl = read_file("tabulon_.CFL");
  EXPECT_EQ(lines_holding(cfl, {"ATOM"}),
            "ATOM    PB1    Pb  0.18738  0.25000  0.16728  0.00000  0.50000\n"
            "ATOM     S1     S  0.06480  0.25000  0.68241  0.00000  0.50000\n"
            "ATOM     O1     O -0.09249  0.25000  0.59558  0.00000  0.50000\n"
            "ATOM     O3     O  0.08081  0.02706  0.80929  0.00000  1.00000\n")
      << cfl;
  fs::copy_file("tabulon_.CFL", "back.cfl");
  std::ofstream("back.cfl", std::ios::app) << "ATOM_LIST\n";
  ASSERT_EQ(run_tabulon({"back.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  for (const char* atom : {"PB1      PB ", "S1       S  ", "O1       O  "})
    EXPECT_NE(screen.find("   " + std::string(atom)), std::string::npos) << atom << "\n" << screen;
  EXPECT_EQ(count_of(screen, "   1.00000      4\n"), 3) << screen;
  EXPECT_EQ(count_of(screen, "   1.00000      8\n"), 1) << screen;
  if (suite_testing::have_python_module("gemmi")) {
    EXPECT_EQ(suite_testing::python_check(suite_testing::gemmi_cfl_structure + R"(
import sys
s, M, atoms, multiplicity = cfl_structure(open(sys.argv[1]).read())
assert [a[1] for a in atoms] == ['Pb', 'S', 'O', 'O'], atoms
assert multiplicity == {'PB1': 4, 'S1': 4, 'O1': 4, 'O3': 8}, multiplicity
)",
                                          "tabulon_.CFL"),
              "");
  }

  empty_folder();
  std::ofstream("tidy.out") << "(  62)  P n m a  -  mmm\nCELL 8.48 5.398 6.958\nATOM PB1    4(c) 0.2 0.25 0.1 xxxx\n"
                               "ATOM X1     4(c) 0.1 0.25 0.2 xxxx\n";
  EXPECT_EQ(run_job("READ_TIDY_OUT tidy.out\nCREATE_CFL\nCREATE_TDW\n"), 1);
  for (const char* file : {"tabulon_.CFL", "tabulon.TDW"}) {
    const std::string said = "  >>> Atom X1 has no chemical species: " + std::string(file) + " is not written <<<\n";
    EXPECT_NE(read_file("screen.txt").find(said), std::string::npos) << said << read_file("screen.txt");
    EXPECT_FALSE(fs::exists(file)) << file;
  }
}

// The CFL file gives an atom its B and occupancy whatever the occupancy: one
// of 1.5 reads back as 1.5 with its B, where its line ended after z and it
// read back full with no B.
TEST(StructureFileRuns, CflFileKeepsTheOccupancyAndBOfEveryAtom) {
  suite_testing::in_scratch_dir here;
  ASSERT_EQ(run_job("CELL 5 6 7\nSPGR P 1\nATOM C1 C 0.4 0.5 0.6 1.2 1.5\nATOM O1 O 0.7 0.8 0.9 1.0 0.5\nCREATE_CFL\n"), 0);
  EXPECT_EQ(lines_holding(read_file("tabulon_.CFL"), {"ATOM"}),
            "ATOM     C1     C  0.40000  0.50000  0.60000  1.20000  1.50000\n"
            "ATOM     O1     O  0.70000  0.80000  0.90000  1.00000  0.50000\n");
  fs::copy_file("tabulon_.CFL", "back.cfl");
  std::ofstream("back.cfl", std::ios::app) << "ATOM_LIST\n";
  ASSERT_EQ(run_tabulon({"back.cfl"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("   C1       C        0.40000   0.50000   0.60000   1.20000   1.50000"), std::string::npos)
      << read_file("screen.txt");
}

// A PowderCELL file whose number does not read is refused, naming the file,
// line and field, where the number was read as 0 with status 0 (a cell edge
// of 0, a coordinate 0, an atomic number of no element a blank species); so
// is one whose rgnr line gives no group, where its atoms were kept without
// symmetry after a bare "Erroneous space group" and written so.
TEST(StructureFileRuns, PowderCellNumbersThatDoNotReadAreRefused) {
  const std::string cell = "CELL 5.64 5.64 5.64 90 90 90\n";
  const struct {
    std::string file;
    const char* said;
  } cases[] = {
      {"CELL 5.64 5.64 abc 90 90 90\nnatom 1\nNa1 11 0 0 0\nrgnr 225\n",
       " Error reading bad.cel at line 1 (CELL), field 3 (c): \"abc\" is not a decimal number in the range of a real."},
      {cell + "natom 1\nNa1 11 0 x 0\nrgnr 225\n",
       " Error reading bad.cel at line 3, field 4 (y): \"x\" is not a decimal number in the range of a real."},
      {cell + "natom 1\nNa1 200 0 0 0\nrgnr 225\n",
       " Error reading bad.cel at line 3, field 2 (atomic number): \"200\" is the atomic number of no element of the periodic table."},
      {cell + "natom 2\nNa1 11 0 0 0 1\nCl1 17.5 0.5 0.5 0.5 1\nrgnr 225\n",
       " Error reading bad.cel at line 4, field 2 (atomic number): \"17.5\" is no atomic number."},
      {cell + "Na1 11 0 0 0 q\nrgnr 225\n",
       " Error reading bad.cel at line 2, field 6 (occupancy): \"q\" is not a decimal number in the range of a real."},
      {cell + "natom two\nNa1 11 0 0 0\nrgnr 225\n", " Error reading bad.cel at line 2, field 2 (natom): \"two\" is no number of atoms."},
      {cell + "natom 1\nNa1 11 0 0 0\nrgnr abc\n",
       " Error reading bad.cel at line 4 (rgnr): \"abc\" is no space-group number or symbol."},
      {cell + "natom 1\nNa1 11 0 0 0\nrgnr 999\n",
       " Error reading bad.cel at line 4 (rgnr): \"999\" is no space-group number or symbol."},
      {cell + "natom 1\nNa1 11 0 0 0\nrgnr 0\n", " Error reading bad.cel at line 4 (rgnr): \"0\" is no space-group number or symbol."},
      {cell + "Na1 11 0 0 0\nrgnr P 4/q\n",
       " Error reading bad.cel at line 3 (rgnr): \"P 4/q\" is no space-group number or symbol."},
      {cell + "natom 1\nNa1 11 0 0 0\nrgnr\n", " Error reading bad.cel at line 4 (rgnr): the line names no space group."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("bad.cel") << c.file;
    EXPECT_EQ(run_job("READ_CEL bad.cel\nWRITE_CELL\n"), 1);
    EXPECT_NE(read_file("screen.txt").find(c.said), std::string::npos) << read_file("screen.txt");
  }
}

// Every PowderCELL file tabulon writes reads back as the structure it was:
// one of no atom says so (natom 0), where its rgnr line was read as an atom
// line and refused ("Wrong format ?"); an ion gives its element's atomic
// number (Fe3+ 26, where it gave 0); each atom carries its B and its label,
// where the file named each atom by its element alone.
TEST(StructureFileRuns, PowderCellFilesWrittenReadBack) {
  const struct {
    const char* what;
    std::string atoms;
    std::vector<std::string> written, listed;
  } cases[] = {
      {"no atom", "", {"natom    0", "rgnr 225"}, {}},
      {"ions", "ATOM Fe1 Fe3+ 0 0 0 0.8\nATOM O1 O2- 0.5 0.5 0.5 1.2\n",
       {"natom    2", "FE1   26   0.00000   0.00000   0.00000   1.00000   0.80000", "O1    8   0.50000   0.50000   0.50000   1.00000   1.20000", "rgnr 225"},
       {"   FE1      FE       0.00000   0.00000   0.00000   0.80000", "   O1       O        0.50000   0.50000   0.50000   1.20000"}},
      // Atoms of one element keep their own labels, which the file's atom lines name.
      {"labels", "ATOM O1 O 0.1 0.2 0.3\nATOM O2 O 0.4 0.5 0.6\nATOM O3 O 0.7 0.8 0.9\n",
       {"natom    3", "O1    8   0.10000   0.20000   0.30000   1.00000   0.00000",
        "O2    8   0.40000   0.50000   0.60000   1.00000   0.00000", "O3    8   0.70000   0.80000   0.90000   1.00000   0.00000",
        "rgnr 225"},
       {"   O1       O        0.10000   0.20000   0.30000", "   O2       O        0.40000   0.50000   0.60000",
        "   O3       O        0.70000   0.80000   0.90000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("z.cif") << "data_z\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n_cell_angle_alpha 90\n"
                              "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F m -3 m'\n";
    ASSERT_EQ(run_job("READ_CIF z.cif\n" + c.atoms + "CREATE_CEL\n"), 0) << read_file("screen.txt");
    const std::vector<std::string> lines = file_lines("z_CIF.CEL");
    ASSERT_EQ(lines.size(), c.written.size() + 1) << read_file("z_CIF.CEL");
    for (std::size_t i = 0; i < c.written.size(); ++i) EXPECT_EQ(lines[i + 1], c.written[i]);
    ASSERT_EQ(run_job(std::string("READ_CEL z_CIF.CEL\n") + (c.atoms.empty() ? "" : "ATOM_LIST\n") + "WRITE_CELL\n"), 0)
        << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    for (const std::string& atom : c.listed) EXPECT_NE(screen.find(atom), std::string::npos) << atom << "\n" << screen;
    EXPECT_NE(screen.find("     . unit cell volume :          179.41 A3\n"), std::string::npos) << screen;
  }
}

// A group of two origin choices, named by its symbol alone (origin choice 2
// in this suite's tables) or by its number (choice 1), is written into the
// CFL and viewer files with its choice (P 4/n:2, P 4/n:1), which gemmi takes
// for the group tabulon holds (the operators of the results CIF), where the
// symbol alone is origin choice 1 to gemmi; tabulon reads the CFL file back
// as that group.
TEST(StructureFileRuns, GroupsOfTwoOriginChoicesAreWrittenWithTheirChoice) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  const std::vector<std::string> names = {"P 4/n", "85", "F d -3 m", "227", "I 41/a m d", "141", "P n n n", "48",
                                          "C c c a", "68", "A b a a", "P m m n", "P n -3", "201", "F d d d", "70"};
  std::ostringstream list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_EQ(run_job("ACTA\nCELL 8 9 10\nSPGR " + names[i] + "\nATOM O1 O 0.11 0.22 0.33\nCREATE_CFL\nCREATE_TDW\n"), 0)
        << read_file("screen.txt");
    const std::string spgr = lines_holding(read_file("tabulon_.CFL"), {"SPGR"});
    EXPECT_EQ(lines_holding(read_file("tabulon.TDW"), {"SPACEG"}), "SPACEG  " + spgr.substr(5));
    EXPECT_NE(read_file("screen.txt").find("        origin choice : " + spgr.substr(spgr.size() - 2, 1)), std::string::npos)
        << read_file("screen.txt");
    const std::string tag = std::to_string(i);
    fs::rename("tabulon_.CFL", "case" + tag + ".cfl");
    fs::rename("tabulon.cif", "case" + tag + ".cif");
    list << "case" << tag << "\n";
    // tabulon reads its CFL file back as the group it wrote.
    fs::copy_file("case" + tag + ".cfl", "back.cfl");
    std::ofstream("back.cfl", std::ios::app) << "ACTA\n";
    ASSERT_EQ(run_tabulon({"back.cfl"}), 0) << read_file("screen.txt");
    fs::rename("tabulon.cif", "back" + tag + ".cif");
    fs::remove("back.cfl");
  }
  std::ofstream("cases.txt") << list.str();
  EXPECT_EQ(suite_testing::python_check(suite_testing::gemmi_cfl_structure + R"(
import sys
def ops(cif):
    b = gemmi.cif.read_file(cif).sole_block()
    return sorted(gemmi.Op(gemmi.cif.as_string(t)).triplet() for t in b.find_values('_space_group_symop_operation_xyz'))
bad = []
for tag in open(sys.argv[1]).read().split():
    tag = tag[4:]
    s, M, atoms, multiplicity = cfl_structure(open('case%s.cfl' % tag).read())
    named = sorted(op.triplet() for op in gemmi.SpaceGroup(s.spacegroup_hm).operations())
    if named != ops('case%s.cif' % tag): bad.append('%s: %s is not the group held' % (tag, s.spacegroup_hm))
    if ops('back%s.cif' % tag) != ops('case%s.cif' % tag): bad.append('%s: read back as another group' % tag)
assert not bad, bad
)",
                                        "cases.txt"),
            "");
}

// The control file names an ion by the species the refinement program's
// tables hold: for X-rays FE+3, O-2 and CL-1 (typed Fe3+, O2-, Cl-), an ion
// they do not hold its element, said; for neutrons the element. qvrun runs
// each, where it stopped on FE3+ ("Scattering coefficients NOT FOUND"). A
// species of no element gives no control file, which qvrun could not run.
TEST(StructureFileRuns, ControlFileIonsAreTheRefinementProgramsSpecies) {
  const std::string structure = "CELL 5 6 7 90 100 90\nSPGR P 21/c\nATOM Fe1 Fe3+ 0.1 0.2 0.3 0.8\n"
                                "ATOM O1 O2- 0.6 0.2 0.3 0.5\nATOM Cl1 Cl- 0.3 0.7 0.1 0.6\nATOM Ni1 Ni+5 0.7 0.1 0.4 0.5\n";
  const struct {
    const char* what;
    std::string beam;
    std::vector<std::string> species;
  } cases[] = {
      {"X-rays", "", {"FE1     FE+3", "O1      O-2 ", "CL1     CL-1", "NI1     NI  "}},
      {"neutrons", "BEAM NEUTRONS\n", {"FE1     FE  ", "O1      O   ", "CL1     CL  ", "NI1     NI  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_folder();
    ASSERT_EQ(run_job(c.beam + structure + "CREATE_PCR\n"), 0) << read_file("screen.txt");
    const std::string pcr = read_file("tabulon.pcr");
    for (const std::string& species : c.species) EXPECT_NE(pcr.find("\n" + species + " "), std::string::npos) << species << "\n" << pcr;
    EXPECT_EQ(c.beam.empty(), read_file("screen.txt").find("   > Atom NI1: the ion NI+5 has no X-ray scattering factors of its own "
                                                           "in the refinement program's table: the control file gives it those "
                                                           "of NI\n") != std::string::npos)
        << read_file("screen.txt");
    fs::rename("tabulon.pcr", "ions.pcr");
    EXPECT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"ions"}, {.output = "qvrun.txt", .errors_to_output = true}), 0)
        << read_file("qvrun.txt") << read_file("ions.out");
    EXPECT_EQ(read_file("ions.out").find("NOT FOUND"), std::string::npos) << read_file("ions.out");
  }
  suite_testing::in_scratch_dir here;
  empty_folder();
  EXPECT_EQ(run_job("CELL 5 6 7 90 100 90\nSPGR P 21/c\nATOM A1 A 0.1 0.2 0.3\nCREATE_PCR\n"), 1);
  EXPECT_NE(read_file("screen.txt").find("  >>> Atom A1 is of the species 'A', of no element that the refinement program's "
                                         "tables hold: tabulon.pcr is not written <<<\n"),
            std::string::npos)
      << read_file("screen.txt");
  EXPECT_FALSE(fs::exists("tabulon.pcr"));
}

// The viewer file is named as the other files written of a structure, beside
// it, by the file's own name: sub.dir/x.cif gives sub.dir/x_CIF.TDW and
// ./y.cif ./y_CIF.TDW, where the name was cut at the first dot of the path
// (sub_CIF.TDW, _CIF.TDW in the working folder).
TEST(StructureFileRuns, ViewerFileIsNamedAsTheOthers) {
  suite_testing::in_scratch_dir here;
  fs::create_directory("sub.dir");
  const std::string cif = "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21/c'\n"
                          "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                          "_atom_site_fract_z\nNi1 Ni 0.1 0.2 0.3\n";
  std::ofstream("sub.dir/x.cif") << cif;
  std::ofstream("y.cif") << cif;
  for (const char* name : {"sub.dir/x", "./y"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run_job("READ_CIF " + std::string(name) + ".cif\nCREATE_INS\nCREATE_TDW\n"), 0) << read_file("screen.txt");
    EXPECT_TRUE(fs::exists(std::string(name) + "_CIF.INS"));
    EXPECT_TRUE(fs::exists(std::string(name) + "_CIF.TDW"));
  }
  EXPECT_FALSE(fs::exists("sub_CIF.TDW"));
  EXPECT_FALSE(fs::exists("_CIF.TDW"));
}

// The PowderCELL and CaRIne files keep the name of their structure file up
// to the last dot of its own name: sub.dir/x.y.cif and sub.dir/x.z.cif give
// files of their own, by the keywords of one keyword file and by the
// settings' switches on each file named on the command line alike, where
// both wrote sub.dir/x_CIF.CEL and x_CIF.ACE, the second over the first.
TEST(StructureFileRuns, PowderCellAndCarineFilesKeepTheNameToItsLastDot) {
  const std::string p21c = "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21/c'\n"
                           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\nNi1 Ni 0.1 0.2 0.3\n";
  const auto sources = [&] {
    empty_folder();
    fs::create_directory("sub.dir");
    fs::copy_file(fs::path(SUITE_TEST_DATA) / "pbso4-start.cif", "sub.dir/x.y.cif");
    std::ofstream("sub.dir/x.z.cif") << p21c;
  };
  const auto expect_own_files = [](const std::string& how) {
    SCOPED_TRACE(how);
    EXPECT_NE(read_file("sub.dir/x.y_CIF.CEL").find("\nrgnr  62\n"), std::string::npos) << read_file("screen.txt");
    EXPECT_NE(read_file("sub.dir/x.z_CIF.CEL").find("\nrgnr  14\n"), std::string::npos) << read_file("screen.txt");
    EXPECT_NE(read_file("sub.dir/x.y_CIF.ACE").find("Space Group Number=62\n"), std::string::npos);
    EXPECT_NE(read_file("sub.dir/x.z_CIF.ACE").find("Space Group Number=14\n"), std::string::npos);
    EXPECT_NE(read_file("sub.dir/x.y_CIF.ACE").find("Cell Standard ASCII File=sub.dir/x.y_CIF.ACE\n"), std::string::npos);
    EXPECT_FALSE(fs::exists("sub.dir/x_CIF.CEL"));
    EXPECT_FALSE(fs::exists("sub.dir/x_CIF.ACE"));
  };
  suite_testing::in_scratch_dir here;
  sources();
  ASSERT_EQ(run_job("READ_CIF sub.dir/x.y.cif\nCREATE_CEL\nCREATE_ACE\nCREATE_CFL\n"
                    "READ_CIF sub.dir/x.z.cif\nCREATE_CEL\nCREATE_ACE\n"),
            0)
      << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("   >> sub.dir/x.z_CIF.CEL file has been created.\n"), std::string::npos);
  // The control file keeps the name up to its first dot.
  EXPECT_TRUE(fs::exists("sub.dir/x_CIF.CFL"));
  expect_own_files("keywords");

  sources();
  std::ofstream("tabulon.ini") << "[COMMAND LINE ARGUMENTS]\ncreate_cel = 1\ncreate_ace = 1\n";
  for (const char* file : {"sub.dir/x.y.cif", "sub.dir/x.z.cif"}) EXPECT_EQ(run_tabulon({file}), 0) << read_file("screen.txt");
  expect_own_files("switches");
}

// CREATE_TDW RUN starts the viewer installed beside tabulon, found with
// none on the PATH (the tests' PATH holds Debian's folders alone), where
// nothing started and nothing was said: tridraw, driven by its event script,
// reads the file and saves a copy of it.
TEST(StructureFileRuns, ViewerBesideTabulonIsStartedOnTheFile) {
  suite_testing::in_scratch_dir here;
  std::ofstream("view.events") << "timeout 120\nwait window 0\ncommand 0 40120\nfile copy.tdw\nclose window 0\nwait exit\n";
  std::ofstream("job.cfl") << "CELL 8.48 5.398 6.958\nSPGR P n m a\nATOM Pb1 Pb 0.1882 0.25 0.1672\nCREATE_TDW RUN\n";
  ASSERT_EQ(tabulon_runs::run_tabulon({"job.cfl"}, "",
                                      {"GUI_EVENT_SCRIPT=" + suite_testing::scratch_file("view.events"), "PATH=/usr/bin:/bin",
                                       "QT_QPA_PLATFORM=offscreen"}),
            0)
      << read_file("screen.txt");
  const std::string copy = read_file("copy.tdw");
  EXPECT_NE(copy.find("SPACEG P n m a"), std::string::npos) << copy << read_file("screen.txt");
  EXPECT_NE(copy.find("PB1"), std::string::npos) << copy;
}

// The reduction program's control file gives its group on the rest of its
// SPGR line (SPGR P n m a, as that program writes it), in quotes too, and no
// deviations of its cell: the CELL echo gives none, where it took P alone
// and echoed the deviations of the SHELX file read before. A symbol of no
// group is said with the whole text, the file and its line, and fails the run.
TEST(StructureFileRuns, ReductionFileGivesItsGroupAndNoDeviations) {
  const std::string red = "TITLE PbSO4\nINPFIL pbso4_all.hkl\nCELL     8.480000    5.398000    6.958000     90.0000     90.0000     90.0000\n";
  const struct {
    std::string spgr;
    int status;
    const char* said;
  } cases[] = {
      {"SPGR P n m a\n", 0, "   =>  Hermann-Mauguin Symbol: P n m a\n"},
      {"SPGR 'P 21/c'\n", 0, "   =>  Hermann-Mauguin Symbol: P 21/c\n"},
      {"SPGR P21/x\n", 1, "   >>> p.red, line 4, SPGR record: Unknown space-group symbol: P21/x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spgr);
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("x.res") << p21c_res("", "ZERR 4 0.0043 0.0043 0.0085 0 0 0\n");
    std::ofstream("p.red") << red << c.spgr << "WAVE      0.80000\n";
    EXPECT_EQ(run_job("CELL x.res\nCELL p.red\nSG_INFO\n"), c.status);
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find("    > CELL PARAMETERS:      8.48000     5.39800     6.95800    90.00000    90.00000    90.00000\n"
                          "                            0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    if (c.status != 0) {
      EXPECT_NE(screen.find("P21/x"), std::string::npos) << screen;
    }
  }
}

}  // namespace

namespace {

// The files a run wrote beside its input, by name, each with its text.
std::map<std::string, std::string> files_written(const std::vector<std::string>& inputs) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (std::find(inputs.begin(), inputs.end(), name) != inputs.end()) continue;
    files[name] = read_file(name);
  }
  return files;
}

// A file for another program has one name, and one text, however it is
// asked for: by the settings' switches on a structure file named on the
// command line, or by the CREATE_ keywords after its READ_ keyword. A CIF
// gives x_CIF.CFL, and a SHELX file x.res x_INS.CFL, where the switches
// wrote x_cif.CFL and x_res.CFL beside the keywords' x_CIF.CFL and x_INS.CFL,
// the PowderCELL and CaRIne files x_cif.CEL and x_ins.CEL, and no SHELX file
// of a SHELX file, for create_ins, without a word. A keyword file named on
// the command line writes the files of the structure it holds, a typed one
// named tabulon_.CFL, tabulon.ins, tabulon.pcr and tabulon.TDW, where its
// switches were not acted on; the switches that a typed structure gives
// nothing to act on are noted by their keys and end the run well.
TEST(StructureFileRuns, AFileForAnotherProgramHasOneNameHoweverItIsAskedFor) {
  const std::string switches =
      "[COMMAND LINE ARGUMENTS]\ncreate_cfl = 1\ncreate_ins = 1\ncreate_pcr = 1\ncreate_tdw = 1\ncreate_cel = 1\n"
      "create_ace = 1\n";
  const std::string keywords = "CREATE_CFL\nCREATE_INS\nCREATE_PCR\nCREATE_TDW\nCREATE_CEL\nCREATE_ACE\n";
  const std::string data = std::string(SUITE_TEST_DATA);
  const struct {
    std::string fixture, file, read;
    const char* cfl;
  } sources[] = {{data + "/pbso4-start.cif", "x.cif", "READ_CIF", "x_CIF.CFL"},
                 {data + "/shelxl/mono_p21c.res", "x.res", "READ_INS", "x_INS.CFL"}};
  for (const auto& s : sources) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    fs::copy_file(s.fixture, s.file);
    std::ofstream("tabulon.ini") << switches;
    EXPECT_EQ(run_tabulon({s.file}), 0) << read_file("screen.txt");
    const auto by_switches = files_written({s.file, "tabulon.ini", "tabulon.log", "screen.txt", "typed.txt"});
    empty_folder();
    fs::copy_file(s.fixture, s.file);
    std::ofstream("job.cfl") << s.read << " " << s.file << "\n" << keywords;
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
    const auto by_keywords = files_written({s.file, "job.cfl", "tabulon.log", "screen.txt", "typed.txt"});
    EXPECT_TRUE(by_switches.contains(s.cfl)) << s.file;
    EXPECT_EQ(by_switches.size(), 6u) << s.file;
    for (const auto& [name, text] : by_keywords) {
      ASSERT_TRUE(by_switches.contains(name)) << s.file << ": " << name;
      EXPECT_EQ(by_switches.at(name), text) << s.file << ": " << name;
    }
    EXPECT_EQ(by_switches.size(), by_keywords.size()) << s.file;
  }
  suite_testing::in_scratch_dir here;
  std::ofstream("tabulon.ini") << switches;
  std::ofstream("job.cfl") << "CELL 8.48 5.398 6.958\nSPGR P n m a\nATOM Pb Pb 0.1882 0.25 0.167 1.5\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  for (const char* name : {"tabulon_.CFL", "tabulon.ins", "tabulon.pcr", "tabulon.TDW"})
    EXPECT_TRUE(fs::exists(name)) << name << "\n" << read_file("screen.txt");
  for (const char* note : {"  > create_CEL = 1: no structure file was read, so no CEL file is written\n",
                           "  > create_ACE = 1: no structure file was read, so no ACE file is written\n"})
    EXPECT_EQ(count_of(read_file("screen.txt"), note), 1) << note << read_file("screen.txt");
  EXPECT_EQ(read_file("screen.txt").find("! A CIF file has to be read first !"), std::string::npos);
}

// The switches on a keyword file that reads a structure file write the files
// of that structure once its lines have run, read whole as run line by line:
// the same files as the structure file named on the command line, where read
// whole they were written before its READ_ line had run, an empty
// tabulon_.CFL (CELL 0, no atom) for READ_INS and nothing for READ_CIF.
TEST(StructureFileRuns, TheSwitchesOnAKeywordFileReadWholeWriteTheFilesOfItsStructure) {
  const std::string switches = "[COMMAND LINE ARGUMENTS]\ncreate_cfl = 1\ncreate_ins = 1\ncreate_pcr = 1\n";
  const std::string data = std::string(SUITE_TEST_DATA);
  const struct {
    std::string fixture, file, read;
  } sources[] = {{data + "/pbso4-start.cif", "x.cif", "READ_CIF"}, {data + "/shelxl/mono_p21c.res", "x.res", "READ_INS"}};
  for (const auto& s : sources) {
    std::map<std::string, std::string> by_name;
    for (const char* job : {"", "job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      fs::copy_file(s.fixture, s.file);
      std::ofstream("tabulon.ini") << switches;
      if (*job) std::ofstream(job) << s.read << " " << s.file << "\n";
      EXPECT_EQ(run_tabulon({*job ? job : s.file}), 0) << job << "\n" << read_file("screen.txt");
      const auto written = files_written({s.file, job, "tabulon.ini", "tabulon.log", "screen.txt", "typed.txt",
                                          "tabulon.cfl", "tabulon.cif"});
      EXPECT_EQ(written.size(), 3u) << s.file << " " << job << "\n" << read_file("screen.txt");
      EXPECT_FALSE(written.contains("tabulon_.CFL")) << s.file << " " << job;
      if (!*job) by_name = written;
      else EXPECT_EQ(written, by_name) << s.file << " " << job;
    }
  }
}

}  // namespace
