// The cell read from a file through the program: the lattice of a P4P file
// read (by P4P or CELL) chooses the centred group of the crystal-system words
// of RINT and FRIEDEL, and a cell file read after another gives its own
// deviations, none when it has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

// The reflections of PbSO4 of the reduction program's fixtures.
const fs::path reflections = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() / "tools" /
                             "corrinta" / "tests" / "data" / "pbso4_all.hkl";

std::string p4p(const std::string& bravais) {
  return "FILEID test\nTITLE  test\nCELL   8.480   5.398   6.958  90.000  90.000  90.000  318.50\n"
         "CELLSD  0.001   0.001   0.001   0.000   0.000   0.000   0.05\nBRAVAIS " +
         bravais + "\nSOURCE  MO   0.71073\n";
}

// The group of RINT and FRIEDEL for a crystal system is the one of the P4P
// file's lattice, read by P4P or by CELL (C 2 for Monoclinic C), where it was
// the primitive one whatever the file; a cell typed after the file has no
// lattice of its own.
TEST(CellSourceRuns, LatticeOfAP4pFileChoosesTheGroupOfTheSystem) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* bravais;
    const char* words;
    const char* group;
    const char* typed_group;  // after a cell typed
  } cases[] = {{"Monoclinic C", "RINT MONO\nFRIEDEL MONOCLINIC", "C 2", "P 2"},
               {"Orthorhombic F", "RINT ORTHO", "F 2 2 2", "P 2 2 2"},
               {"Cubic I", "RINT CUBIC", "I 2 3", "P 2 3"},
               {"Monoclinic P", "RINT MONO", "P 2", "P 2"}};
  for (const auto& c : cases)
    for (const char* reading : {"P4P", "CELL"}) {
      empty_folder();
      fs::copy_file(reflections, "pbso4_all.hkl");
      std::ofstream("LATT.P4P") << p4p(c.bravais);
      for (const char* typed : {"", "CELL 8.48 5.398 6.958 90 90 90\n"}) {
        std::ofstream("job.cfl") << reading << " LATT.P4P\n" << typed << "FILE pbso4_all.hkl NO_STAT\n" << c.words << "\n";
        EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.bravais << reading << read_file("screen.txt");
        const std::string screen = read_file("screen.txt");
        const std::string group = *typed ? c.typed_group : c.group;
        EXPECT_NE(screen.find("... R_internal calculation in " + group + " ..."), std::string::npos)
            << c.bravais << " " << reading << " " << typed << "\n" << screen;
        if (std::string(c.words).find("FRIEDEL") != std::string::npos) {
          EXPECT_NE(screen.find("... Get Friedel pairs number in " + group + " ..."), std::string::npos) << screen;
        }
      }
    }
}

// A cell file read after another echoes its own deviations: none for a .red
// file after a SHELX file of deviations 0.0043 0.0043 0.0085, where the echo
// gave the SHELX file's; the SHELX file read after gives its own again.
TEST(CellSourceRuns, CellFileGivesItsOwnDeviations) {
  suite_testing::in_scratch_dir here;
  std::ofstream("X.RES") << "TITL x\nCELL 0.71073 12.5067 12.5067 24.5615 90 90 120\n"
                            "ZERR 2 0.0043 0.0043 0.0085 0 0 0\nLATT -1\nSFAC C\nUNIT 8\n"
                            "C1 1 0.1 0.2 0.3 11.0 0.02\nEND\n";
  std::ofstream("PBSO4.RED") << "TITLE PbSO4\nINPFIL pbso4_all.hkl\nOUTFIL pbso4\n"
                                "CELL     8.480000    5.398000    6.958000     90.0000     90.0000     90.0000\n"
                                "SPGR P n m a\nWAVE      0.80000\nHKL_T    0\nSCALE    1.000\n";
  std::ofstream("job.cfl") << "CELL X.RES\nCELL PBSO4.RED\nCELL X.RES\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  const std::string with = "                            0.00430     0.00430     0.00850     0.00000     0.00000     0.00000\n";
  const std::string none = "                            0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
  const std::size_t red = screen.find("  > CELL PARAMETERS:      8.48000     5.39800     6.95800");
  ASSERT_NE(red, std::string::npos) << screen;
  EXPECT_EQ(screen.substr(screen.find('\n', red) + 1, none.size()), none) << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, with), 2) << screen;
}

}  // namespace
