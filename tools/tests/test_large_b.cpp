// One rule for a large B across the programs that read ATOM lines: tabulon
// writes a CFL file with a B of 157.9 A2 from a CIF's U_iso of 2.0, and each
// program reads that file, takes the B and says that it is unusually large;
// a B of -10 is refused by each, naming the file, the line and the field, and
// Radiog refuses a B of 1e38, whose pair widths its steps of r cannot count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

const char* const nacl_cif =
    "data_nacl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
    "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
    "Na1 Na 0.1 0.1 0.1 2.0 Uiso 1\nCl1 Cl 0.5 0.5 0.5 0.02 Uiso 1\n";

// The program's exit status, its console in console.txt of the scratch folder.
int run(const std::string& program, const std::vector<std::string>& args) {
  std::ofstream(suite_testing::scratch_file("stdin.txt")) << "\n";
  return suite_testing::run_program(program, args,
                                    {.input = suite_testing::scratch_file("stdin.txt"),
                                     .output = suite_testing::scratch_file("console.txt"),
                                     .unset = {"QUARVEL", "DISPLAY"},
                                     .set = {"HOME=" + suite_testing::scratch_path().string()},
                                     .directory = suite_testing::scratch_path().string(),
                                     .errors_to_output = true});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The ATOM lines of tabulon's CFL file of the CIF, each after the keywords of a program's job.
TEST(LargeB, TabulonsCflWithABOf158IsTakenBySaidByAndItsBadValuesRefusedByEachProgram) {
  suite_testing::in_scratch_dir here;
  std::ofstream("nacl.cif") << nacl_cif;
  std::ofstream("job.cfl") << "ACTA\nREAD_CIF nacl.cif\nCREATE_CFL\n";
  ASSERT_EQ(run(TABULON_PROGRAM, {"job.cfl"}), 0) << read_file("console.txt");
  std::string structure = read_file("nacl_CIF.CFL");
  ASSERT_NE(structure.find(" 157.91368 "), std::string::npos) << structure;
  structure = replaced(structure, "TITL", "!TITL");

  // Thermex's job: the structure of tabulon's file, charges given, and a
  // bond-valence annealing of a few cycles.
  const std::string thermex_job = replaced(replaced(structure, "    Na  ", "    NA+1  "), "    Cl  ", "    CL-1  ") +
                                  "OPTI  bond-valence 1.0\nDMAX  3.4\nvary xyz 0.0 1.0 0.1 1\n\nSIM_ANN\n"
                                  "TEMPARM   100.0  0.75  3\nALGOR_T   0  1  10  0  0.01\nSEEDVAL   2015\n";
  const struct {
    const char* program_name;
    std::string program;
    std::string file;  // the job file written
    std::string job;
    std::vector<std::string> args;
    std::string note;  // the note of the B on the console
  } programs[] = {
      {"tabulon", TABULON_PROGRAM, "again.cfl", "ACTA\n" + structure, {"again.cfl"},
       "  Note: the B of atom NA1, 157.91368 A2, is unusually large"},
      {"Radiog", RADIOG_PROGRAM, "pdf.cfl", "TITLE NaCl\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\n" + structure, {"pdf"},
       " => Note: the B of atom Na1, 157.91367 A2, is unusually large"},
      {"Thermex", THERMEX_PROGRAM, "anneal.cfl", thermex_job, {"anneal"},
       " => Note: the B of atom Na1, 157.91367 A2, is unusually large"},
  };
  for (const auto& p : programs) {
    std::ofstream(p.file) << p.job;
    EXPECT_EQ(run(p.program, p.args), 0) << p.program_name << "\n" << read_file("console.txt");
    const std::string console = read_file("console.txt");
    EXPECT_NE(console.find(p.note), std::string::npos) << p.program_name << "\n" << console;
    // No value is a row of asterisks; Thermex's listing holds the B in its atom list, whole.
    EXPECT_FALSE(std::regex_search(console, std::regex(R"([0-9.-]\*|  \*\*\*\*\*\*\*\*\* )"))) << p.program_name << "\n" << console;
    if (p.program_name == std::string("Thermex")) {
      EXPECT_NE(read_file("anneal.out").find(" 157.9137 "), std::string::npos) << read_file("anneal.out");
    }
    // A B of -10 and, for Radiog, one of 1e38 are refused by line and field.
    std::vector<std::pair<std::string, std::string>> bad = {{"-10", "-10 or less"}};
    if (p.program_name == std::string("Radiog")) bad.push_back({"1e38", "is 1E+06 A2 or more"});
    for (const auto& [value, why] : bad) {
      std::ofstream(p.file) << replaced(p.job, "157.91368", value);
      EXPECT_EQ(run(p.program, p.args), 1) << p.program_name << " " << value << "\n" << read_file("console.txt");
      const std::string refused = read_file("console.txt");
      EXPECT_NE(refused.find(why), std::string::npos) << p.program_name << " " << value << "\n" << refused;
      EXPECT_NE(refused.find(p.file), std::string::npos) << p.program_name << " " << value << "\n" << refused;
      const std::string job = p.job.substr(0, p.job.find("157.91368"));
      const std::string line = "line " + std::to_string(std::count(job.begin(), job.end(), '\n') + 1);
      EXPECT_NE(refused.find(line), std::string::npos) << p.program_name << " " << value << " " << line << "\n" << refused;
    }
  }
}

// Bodyfix's molecules follow the same rule: a B of 157.9 taken and said, one of -10 refused by line.
TEST(LargeB, BodyfixTakesABOf158AndRefusesOneOfMinus10) {
  suite_testing::in_scratch_dir here;
  const std::string molecule =
      "TITLE water\nCELL 10.0 10.0 10.0 90 90 90\nMOLE 3 WAT F\nO1  O  0.10 0.10 0.10 0 0 0 157.91368 1.0\n"
      "H1  H  0.19 0.10 0.10 1 0 0 1.5 1.0\nH2  H  0.10 0.19 0.13 1 2 0 1.5 1.0\n"
      "XYZ_Frame 0.19 0.10 0.10  0.10 0.19 0.13  0.10 0.10 0.10\n";
  std::ofstream("wat.cfl") << molecule;
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"wat"}), 0) << read_file("console.txt");
  EXPECT_NE(read_file("console.txt").find(" => Note: the B of atom O1, 157.91367 A2, is unusually large (wat.cfl, line 4)"),
            std::string::npos)
      << read_file("console.txt");
  EXPECT_NE(read_file("wat.tpcr").find("157.91"), std::string::npos) << read_file("wat.tpcr");
  std::ofstream("wat.cfl") << replaced(molecule, "157.91368", "-10");
  EXPECT_EQ(run(BODYFIX_PROGRAM, {"wat"}), 1);
  EXPECT_NE(read_file("console.txt").find(" => Error in wat.cfl, line 4: Biso of atom O1, \"-10\", is -10 or less"),
            std::string::npos)
      << read_file("console.txt");
}

}  // namespace
