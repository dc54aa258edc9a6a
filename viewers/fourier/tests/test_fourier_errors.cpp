// fourier's errors reach the terminal: a job that fails ends with status 1 and
// its error line (with the notes that explain it) on standard error, as in the
// listing, and a run that succeeds writes nothing there. A job that fails leaves
// no map, peaks or export of an earlier map beside its listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// The bundled map job of PbSO4 with one line changed; the run's status, and its
// standard error in error.txt, its standard output in screen.txt.
int run_job(const std::string& from, const std::string& to) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(EXAMPLES) / "fourier" / "pbso4.fou", dir / "pbso4.fou", fs::copy_options::overwrite_existing);
  std::string job = suite_testing::read_file(fs::path(EXAMPLES) / "fourier" / "pbso4.inp");
  if (!from.empty()) job.replace(job.find(from), from.size(), to);
  std::ofstream(dir / "job.inp") << job;
  suite_testing::program_run how;
  how.output = (dir / "screen.txt").string();
  const suite_testing::in_scratch_dir here;
  return suite_testing::run_program("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2> error.txt", FOURIER_PROGRAM, "job.inp"},
                                    how);
}

TEST(FourierErrors, ReachStandardErrorAsWellAsTheListing) {
  const struct {
    const char* from;
    const char* to;
    const char* error;
  } cases[] = {
      {"Spgr P n m a", "Spgr Q 9 z", " => Message Error:  Unknown space-group symbol: Q 9 Z\n"},
      {"pbso4.fou", "missing.fou", " => Message Error: Opening the HKL - F's Data File: missing.fou (does not exist)\n"},
      {"Cell      8.4669    5.3895    6.9487   90.0000   90.0000   90.0000", "Cell 8.4 5.3",
       " => Message Error: Cell Parameters in Input File\n"},
  };
  const fs::path dir = suite_testing::scratch_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(run_job(c.from, c.to), 1);
    const std::string error = suite_testing::read_file(dir / "error.txt");
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_NE(suite_testing::read_file(dir / "job.fout").find(c.error), std::string::npos);
  }
  EXPECT_EQ(run_job("", ""), 0);
  EXPECT_EQ(suite_testing::read_file(dir / "error.txt"), "");
}

// An export that cannot be written (a folder stands in its place) fails the
// job with the writer's message and the name of the file; the others are written.
TEST(FourierErrors, AnExportThatCannotBeWrittenFailsTheJob) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* blocked : {"job.vts", "job.pdb", "job.pgrid"}) {
    SCOPED_TRACE(blocked);
    for (const char* name : {"job.vts", "job.pdb", "job.pgrid"}) fs::remove_all(dir / name);
    fs::create_directory(dir / blocked);
    EXPECT_EQ(run_job("", ""), 1);
    const std::string error = suite_testing::read_file(dir / "error.txt");
    EXPECT_TRUE(error.starts_with(" => Message Error: Error opening the file: " + std::string(blocked) + "\n")) << error;
    EXPECT_NE(suite_testing::read_file(dir / "job.fout").find("The file " + std::string(blocked) + " is not written"),
              std::string::npos);
    for (const char* name : {"job.vts", "job.pdb", "job.pgrid"})
      EXPECT_TRUE(std::string(name) == blocked || fs::is_regular_file(dir / name)) << name;
    fs::remove_all(dir / blocked);
  }
}

// A job that fails, at the checks of its control file, at its reflection file or at the
// map it computes, removes the binary map, the peaks and the exports that its last good run
// wrote (a viewer would show them as this run's map), says so in its listing and on standard
// error, and writes no such line when there were none. A file that the failed run wrote itself
// (its peaks, before its binary map could not be written), or one that is no file, stays.
TEST(FourierErrors, AJobThatFailsRemovesTheMapFilesOfItsLastGoodRun) {
  const fs::path dir = suite_testing::scratch_path();
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"Spgr P n m a", "Spgr Q 9 z"},
      {"pbso4.fou", "missing.fou"},
      {"Form    h k l fo fc phase", "Form    h k l fo fc phase\nF000 0 100000"},
  };
  const char* const files[] = {"job.bin", "job.pks", "job.vts", "job.pdb", "job.pgrid"};
  const std::string note = " => The files of an earlier map, job.bin, job.pks, job.vts, job.pdb and job.pgrid, are "
                           "removed: a failed run leaves none that a viewer could take for its map\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ASSERT_EQ(run_job("", ""), 0);
    for (const char* name : files) ASSERT_TRUE(fs::is_regular_file(dir / name)) << name;
    EXPECT_EQ(run_job(c.from, c.to), 1);
    for (const char* name : files) EXPECT_FALSE(fs::exists(dir / name)) << name;
    const std::string listing = suite_testing::read_file(dir / "job.fout");
    EXPECT_NE(listing.find(note), std::string::npos) << listing;
    EXPECT_LT(listing.find(note), listing.find("Fourier Program finished in Error"));
    EXPECT_NE(suite_testing::read_file(dir / "error.txt").find(note), std::string::npos);
    EXPECT_EQ(run_job(c.from, c.to), 1);
    EXPECT_EQ(suite_testing::read_file(dir / "job.fout").find("earlier map"), std::string::npos);
  }
  ASSERT_EQ(run_job("", ""), 0);
  const std::string peaks = suite_testing::read_file(dir / "job.pks");
  fs::remove(dir / "job.bin");
  fs::create_directory(dir / "job.bin");
  EXPECT_EQ(run_job("", ""), 1);
  EXPECT_TRUE(fs::is_directory(dir / "job.bin"));
  EXPECT_EQ(suite_testing::read_file(dir / "job.pks"), peaks);
  EXPECT_NE(suite_testing::read_file(dir / "job.fout")
                .find(" => The files of an earlier map, job.vts, job.pdb and job.pgrid, are removed"),
            std::string::npos)
      << suite_testing::read_file(dir / "job.fout");
  fs::remove_all(dir / "job.bin");
}

// A control file or listing that cannot be opened (missing, or a folder in its
// place) is named with the message, and the run fails.
TEST(FourierErrors, AJobOrListingThatCannotBeOpenedIsNamed) {
  const fs::path dir = suite_testing::scratch_path();
  const auto run = [&](const char* job) {
    suite_testing::program_run how;
    how.output = (dir / "screen.txt").string();
    const suite_testing::in_scratch_dir here;
    return suite_testing::run_program(FOURIER_PROGRAM, {job}, how);
  };
  EXPECT_EQ(run("none.inp"), 1);
  EXPECT_NE(suite_testing::read_file(dir / "screen.txt").find(" => Message Error: Input Control File does not exist: none.inp\n"),
            std::string::npos);
  fs::create_directory(dir / "folder.inp");
  EXPECT_EQ(run("folder.inp"), 1);
  EXPECT_NE(suite_testing::read_file(dir / "screen.txt").find(" => Message Error: Opening the Input Control File: folder.inp ("),
            std::string::npos)
      << suite_testing::read_file(dir / "screen.txt");
  ASSERT_EQ(run_job("", ""), 0);
  fs::remove(dir / "job.fout");
  fs::create_directory(dir / "job.fout");
  EXPECT_EQ(run_job("", ""), 1);
  EXPECT_TRUE(suite_testing::read_file(dir / "error.txt").starts_with(" => Message Error: Opening the Output File: job.fout ("))
      << suite_testing::read_file(dir / "error.txt");
  fs::remove_all(dir / "job.fout");
}

// Two atoms on one site (here an atom given twice) are no triangle with a
// neighbour: the listing of distances and angles gives no angle of the pair,
// where it gave two angles of NaN, and holds only finite numbers.
TEST(FourierErrors, NeighboursOnOneSiteGiveNoAngle) {
  const fs::path dir = suite_testing::scratch_path();
  EXPECT_EQ(run_job("List   dist  0.6  2.6",
                    "Atom  O3       0.08081   0.02706   0.80929   1.00000\nList   dist  0.6  3.2  3.2"),
            0);
  const std::string listing = suite_testing::read_file(dir / "job.fout");
  EXPECT_NE(listing.find("(O3   )-(Pb   )-(O3   )"), std::string::npos);
  EXPECT_EQ(listing.find("d13 =  0.0000"), std::string::npos);
  EXPECT_FALSE(std::regex_search(listing, std::regex("\\b(nan|inf|infinity)\\b", std::regex::icase))) << listing;
}

}  // namespace
