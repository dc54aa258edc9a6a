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

#include <filesystem>
#include <fstream>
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

}  // namespace
