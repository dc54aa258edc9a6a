// The cell read from a file through the program: the lattice of a P4P file
// read (by P4P or CELL) chooses the centred group of the crystal-system words
// of RINT and FRIEDEL, a cell file read after another gives its own
// deviations, none when it has none, and a cell file that gives no cell is
// named by its line and field and leaves the cell held before.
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

// A cell file that gives no cell (a record whose number does not read, a
// record cut short, none at all, no file) is said by its file, line and
// field as the P4P reader says it, after it the reader's own line, and leaves
// the cell held before, typed or run line by line; with none before, none is
// held, where a cell of zeros was echoed and blamed on the keyword line
// ("a = 0.000000 is not a length above 0").
TEST(CellSourceRuns, ACellFileThatGivesNoCellKeepsTheOneBefore) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* file;
    const char* text;  // nullptr: no file
    const char* said;
    const char* problem;
  } cases[] = {
      {"bad.red", "TITLE y\n\nCELL 8.48 5.39x8 6.958 90 90 90\nWAVE 0.8\n",
       " !! bad.red, line 3: field 3 of the CELL record, \"5.39x8\", is not a number !!", ">>> Problem reading CORRINTA .red file"},
      {"wave.red", "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.8.0\n",
       " !! wave.red, line 2: field 2 of the WAVE record, \"0.8.0\", is not a number !!",
       ">>> Problem reading CORRINTA .red file"},
      {"none.red", "SPGR P n m a\nWAVE 0.7\n", " !! none.red has no CELL record !!", ">>> Problem reading CORRINTA .red file"},
      {"bad.x", "unit cell 8 8 8 90 9o 90\n", " !! bad.x, line 1: field 6 of the unit cell record, \"9o\", is not a number !!",
       ">>> Problem reading DENZO .x file"},
      {"short.rmat", "CELL 8 8 8 90 90\n", " !! short.rmat, line 1: the CELL record ends before its field 7 !!",
       ">>> Problem reading DIRAX .rmat file"},
      {"bad.m50", "cell 8.4 abc 9 90 90 90\nlambda 0.7\n",
       " !! bad.m50, line 1: field 3 of the cell record, \"abc\", is not a number !!", ">>> Problem reading M50 file <<<"},
      {"missing.x", nullptr, ">>> missing.x does not exist !", ">>> Problem reading DENZO .x file"},
  };
  for (const auto& c : cases)
    for (const std::string before : {"", "CELL 5 6 7 90 90 90\n"})
      for (const bool typed : {false, true}) {
        empty_folder();
        if (c.text) std::ofstream(c.file) << c.text;
        const std::string lines = before + "CELL " + c.file + "\nWRITE_CELL\n";
        std::ofstream("job.cfl") << lines;
        const int status = typed ? run_tabulon({}, lines + "END\n0\n") : run_tabulon({"job.cfl"});
        EXPECT_EQ(status, typed ? 0 : 1) << c.file;
        const std::string screen = read_file("screen.txt");
        const std::size_t said = screen.find(c.said);
        EXPECT_NE(said, std::string::npos) << c.file << "\n" << screen;
        EXPECT_GT(screen.find(c.problem), said) << c.file << "\n" << screen;
        EXPECT_EQ(screen.find("CELL PARAMETERS:      0.00000"), std::string::npos) << c.file << "\n" << screen;
        EXPECT_EQ(screen.find("is not a length above 0"), std::string::npos) << c.file << "\n" << screen;
        // WRITE_CELL lists the cell held: the one typed before, or none.
        const std::size_t write = screen.find("Input command: WRITE_CELL");
        ASSERT_NE(write, std::string::npos) << c.file << "\n" << screen;
        EXPECT_EQ(screen.find(".     a =      5.00000 A", write) != std::string::npos, !before.empty())
            << c.file << " " << before << "\n" << screen;
        EXPECT_EQ(screen.find(".     b =      8.00000 A", write), std::string::npos) << c.file << "\n" << screen;
      }
}

}  // namespace
