// The SHELXL input from a structure solution: cell and deviations from
// struct.cif, the .res file's instructions with the refinement block, atoms
// with too large a Uiso left out, repeated labels made unique; among several
// solutions, the list shown again at each prompt until a choice is in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace cs = calc_state;
namespace io = calc_io;

// The expected optional is empty for an answer that gives no temperature. A blank answer, rt,
// ambient and 0 all give 20, so 0 is not taken as zero degrees, while -150 stands as typed. A
// number followed by K is converted: 150 - 273 = -123. The values are whole numbers, which a float
// holds exactly, so plain equality is enough.
TEST(Solve_To_Ins, TemperatureAnswers) {
  struct Case {
    const char* answer;
    std::optional<float> celsius;
  } cases[] = {{"", 20},        {"rt", 20}, {"ambient", 20},   {"LT", -173},         {"150K", -123},
               {"0", 20},       {"-150", -150}, {"warm", std::nullopt}, {"abc", std::nullopt}, {"12x", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(io::solve_temperature(c.answer), c.celsius) << c.answer;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::string> lines_of(const char* name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Calls the function inside the test process, so the settings and the keyboard stream it uses are
// global state that the test has to set before the call and put back after it.
TEST(Solve_To_Ins, ResFileAndStructCifGiveTheRefinementInput) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  // Clears what an earlier test in this process may have left here; the threshold checked at the
  // end must come from this run's answers.
  calc_settings::create_ins = {};
  // The cell here has more digits than the CELL line of import.res (10.1234 against 10.12), so
  // job.ins shows which file its cell came from. A deviation counts in the last digits: 10.1234(5)
  // gives 0.0005 and 103.451(7) gives 0.0070 in ZERR.
  std::ofstream("struct.cif") << "data_struct\n_cell_length_a 10.1234(5)\n_cell_length_b 11.2345(6)\n"
                                 "_cell_length_c 12.3456(7)\n_cell_angle_alpha 90\n_cell_angle_beta 103.451(7)\n"
                                 "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21/c'\n";
  // Both carbons are called C1, to be written as C10 and C11. N1 has a Uiso of 0.12, above the 0.1
  // threshold, and must be missing from job.ins.
  std::ofstream("import.res") << "TITL import in P2(1)/c\nCELL 0.71073 10.12 11.23 12.35 90 103.5 90\n"
                                 "ZERR 4 0.01 0.01 0.01 0 0.01 0\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\nSFAC C N\n"
                                 "UNIT 48 8\nOMIT -3 50\nL.S. 10\n\nPLAN 20\nFVAR 1.00\n"
                                 "C1  1 0.1 0.2 0.3 11.0 0.03\nC1  1 0.2 0.3 0.4 11.0 0.04\n"
                                 "N1  2 0.3 0.4 0.5 11.0 0.12\nHKLF 4\nEND\n";
  // One line for each question: the temperature, yes to skipping atoms by Uiso, and a blank line
  // that takes the default threshold of 0.1.
  std::istringstream answers("150K\ny\n\n");
  cs::keyboard = &answers;
  io::create_INS_file_from_solve();
  // The stream is local to this test, so the global pointer must not outlive it.
  cs::keyboard = nullptr;
  // Done before job.ins is read back, so that no text is still waiting in an open unit.
  runtime_units::close_all_units();
  const std::vector<std::string> ins = lines_of("job.ins");
  // The whole file is compared, order and spacing included. The wavelength and the 4 of ZERR come
  // from import.res, L.S. 10 has become L.S. 4, PLAN 20 has become PLAN -20, and OMIT is gone.
  const std::vector<std::string> expected = {
      "TITL import in P2(1)/c",
      "CELL    0.71073   10.1234   11.2345   12.3456   90.0000  103.4510   90.0000",
      "ZERR         4    0.0005    0.0006    0.0007    0.0000    0.0070    0.0000",
      "LATT 1",
      "SYMM -X, 1/2+Y, 1/2-Z",
      "SFAC C N",
      "UNIT 48 8",
      "L.S. 4",
      "",
      "REM  PLAN -20  : Fourier peak list",
      "PLAN -20",
      "REM  ACTA      : create .CIF file",
      "ACTA",
      "REM  BOND $H   : include H in bond lengths / angles table",
      "BOND $H",
      "REM  HTAB      : analyse all hydrogen bonds",
      "HTAB",
      "REM  CONF      : all torsion angles except involving hydrogen",
      "CONF",
      "WPDB -2     !",
      "REM  TEMP      : temperature in celcius",
      "TEMP     -123.    ! temperature in celcius",
      "FVAR 1.00",
      "C10     1   0.10000   0.20000   0.30000  11.00000   0.03000",
      "C11     1   0.20000   0.30000   0.40000  11.00000   0.04000",
      " ",
      "HKLF    4",
      "END",
  };
  EXPECT_EQ(ins, expected);
  EXPECT_FLOAT_EQ(calc_settings::create_ins.u_threshold, 0.1f);  // kept for the rest of the run
}

// SOLVE_TO_INS in a folder of two SHELXT solutions: an answer out of the list
// (3, 0) brings the list back with the prompt, and the answer 2 takes the second.
TEST(Solve_To_Ins, ChoiceOutOfTheListShowsTheListAgain) {
  suite_testing::in_scratch_dir scratch;
  std::ofstream("struct.cif") << "data_struct\n_cell_length_a 10.1234(5)\n_cell_length_b 11.2345(6)\n"
                                 "_cell_length_c 12.3456(7)\n_cell_angle_alpha 90\n_cell_angle_beta 103.451(7)\n"
                                 "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21/c'\n";
  // The two files differ only in their TITL line, which therefore tells in job.ins which one was
  // taken. The group and R1 shown in the list stand in the REM lines.
  for (const char* name : {"sol_a", "sol_b"})
    std::ofstream(std::string(name) + ".res")
        << "TITL " << name << "\nREM SHELXT solution in P2(1)/c\nREM R1 0.112, Rweak 0.01\n"
        << "CELL 0.71073 10.12 11.23 12.35 90 103.5 90\nZERR 4 0.01 0.01 0.01 0 0.01 0\nLATT 1\n"
        << "SFAC C N\nUNIT 48 8\nL.S. 10\nPLAN 20\nFVAR 1.00\nC1  1 0.1 0.2 0.3 11.0 0.03\nHKLF 4\nEND\n";
  // The first three lines answer the choice of file; 20 is the temperature and n declines the Uiso
  // threshold.
  ASSERT_EQ(tabulon_runs::run_tabulon({"SOLVE_TO_INS"}, "3\n0\n2\n20\nn\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  // List and prompt form one string, so a match needs the prompt directly below the list.
  const std::string list = " \n      1. sol_a.res [P2(1)/c / R1 =  0.112]\n      2. sol_b.res [P2(1)/c / R1 =  0.112]\n\n"
                           "  > Select the .RES file to extract atomic positions: ";
  // Once at the start and once after each refused answer, 3 and 0. The count of the prompt alone
  // is also 3, so no prompt came without its list.
  EXPECT_EQ(tabulon_runs::count_of(screen, list), 3) << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, "Select the .RES file"), 3) << screen;
  EXPECT_NE(screen.find("  . RES file : sol_b.res\n"), std::string::npos) << screen;
  EXPECT_EQ(lines_of("job.ins").front(), "TITL sol_b");
}

// Labels that SHELX's four characters would make alike (the third C12A of a
// solution numbered C12A2, the atoms of two residues) take one SHELX name
// each, each rename said, where job.ins repeated C12A and its readers, cctbx
// among them, refused it.
TEST(Solve_To_Ins, LabelsCutToFourCharactersStayApart) {
  suite_testing::in_scratch_dir scratch;
  // The residue lines go before atoms 1 and 3 of the five atoms C12A, O1, C12A, O1, C12A. The
  // names are all those expected in job.ins, in order; the messages are only some of those
  // printed. A message adds the atom's number where its label is shared: O1_1 needs none, but
  // residue 2 holds two atoms C12A_2.
  struct Case {
    const char* residues[2];
    std::vector<std::string> names, said;
  } cases[] = {
      {{"", ""},
       {"C12A", "O10", "C121", "O11", "C122"},
       {"   > Atom O1 (atom 2) is O10 in job.ins\n", "   > Atom C12A (atom 3) is C121 in job.ins\n",
        "   > Atom C12A (atom 5) is C122 in job.ins\n"}},
      {{"RESI 1 MOL\n", "RESI 2 MOL\n"},
       {"C12A", "O11", "C121", "O12", "C122"},
       {"   > Atom O1_1 is O11 in job.ins\n", "   > Atom C12A_2 (atom 5) is C122 in job.ins\n"}},
  };
  for (const Case& c : cases) {
    // Both cases share one scratch folder, so a job.ins left by the first could otherwise pass for
    // the second's.
    tabulon_runs::empty_folder();
    std::ofstream("struct.cif") << "data_struct\n_cell_length_a 7.1234(5)\n_cell_length_b 9.8765(7)\n"
                                   "_cell_length_c 11.2233(9)\n_cell_angle_alpha 90\n_cell_angle_beta 104.321(4)\n"
                                   "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21/c'\n";
    std::ofstream("import.res") << "TITL import in P2(1)/c\nCELL 0.71073 7.12 9.88 11.22 90 104.3 90\nZERR 4 0 0 0 0 0 0\n"
                                   "LATT 1\nSYMM -X, 1/2+Y, 1/2-Z\nSFAC C O\nUNIT 16 8\nL.S. 10\nPLAN 20\nFVAR 1.0\n"
                                << c.residues[0] << "C12A 1 0.1 0.2 0.3 11.0 0.02\nO1 2 0.15 0.25 0.35 11.0 0.03\n"
                                << c.residues[1] << "C12A 1 0.6 0.2 0.3 11.0 0.02\nO1 2 0.65 0.25 0.35 11.0 0.03\n"
                                   "C12A 1 0.7 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n";
    ASSERT_EQ(tabulon_runs::run_tabulon({"SOLVE_TO_INS"}, "20\nn\n"), 0) << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& line : c.said) EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
    // The atom lines: those after the FVAR line, up to the blank line before HKLF.
    const std::vector<std::string> ins = lines_of("job.ins");
    std::vector<std::string> names;
    // The iterator moves on before each line is looked at, which skips the FVAR line itself. It is
    // tested against the end before and after that step, so a file without FVAR or without the
    // closing line of one space ends the loop.
    for (auto l = std::find(ins.begin(), ins.end(), "FVAR 1.0"); l != ins.end() && ++l != ins.end() && *l != " ";)
      names.push_back(l->substr(0, l->find(' ')));
    EXPECT_EQ(names, c.names) << suite_testing::read_file("job.ins");
    // The names are already checked by now; without the Python module only the reading by cctbx is
    // left out.
    if (!suite_testing::have_python_module("iotbx.shelx")) continue;
    std::string listed;
    // Builds the items of a Python list, where the comma left after the last one is allowed.
    for (const std::string& name : c.names) listed += "'" + name + "', ";
    const std::string check = "import sys\nimport iotbx.shelx, cctbx.xray\n"
                              "xs = cctbx.xray.structure.from_shelx(filename=sys.argv[1])\n"
                              "labels = [s.label for s in xs.scatterers()]\n"
                              "assert labels == [" + listed + "], labels\n";
    EXPECT_EQ(suite_testing::python_check(check, "job.ins"), "") << suite_testing::read_file("job.ins");
  }
}

}  // namespace
