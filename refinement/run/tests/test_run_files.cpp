// Run files by code: the names built for each code, the fallbacks, the error
// texts, and the replacement of a file only when the run completes it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "latx_string_utilities.h"
#include "run_files.h"
#include "run_messages.h"
#include "run_test_support.h"
#include "runtime_units.h"

namespace rf = run_files;
namespace lsu = latx_string_utilities;
using run_test_support::read_file;
using run_test_support::write_file;

namespace {

class Run_Files : public run_test_support::In_Scratch_Directory {
 protected:
  void SetUp() override {
    In_Scratch_Directory::SetUp();
    lsu::assign_text(rf::codfil, "xx");
    // The file tables are globals that outlast a test, and some tests change names, extensions or
    // the reflection switch, so the three patterns used here are set afresh each time.
    for (int n = 1; n <= 3; ++n) {
      lsu::assign_text(rf::Data_File_Name(n), "scan");
      lsu::assign_text(rf::Data_File_Ext(n), ".dat");
      rf::Hkl_From_Data_File(n) = false;
    }
    rf::Run_Error_Flag = 0;
    rf::Pattern_Suffix_On = false;
    rf::Hkl_Fallback_Used = 0;
  }
  // Opens by code and closes again; the name opened, or the error text.
  std::string opened(int code, int n, int k) {
    // The opener sets the flag on failure but does not clear it, so an earlier error would
    // otherwise be taken for this call's.
    rf::Run_Error_Flag = 0;
    rf::Open_File_By_Code(code, n, k);
    // Closing puts a newly written file in place under its own name and frees the unit for the
    // next call.
    runtime_units::close_all_units();
    // Most messages begin with a blank of their own, hence the two blanks after "error:" in many
    // expected texts; the resolution file's message has none.
    return rf::Run_Error_Flag == 0 ? lsu::trim(rf::Opened_File_Name) : "error: " + lsu::trim(rf::Run_Error_Text);
  }
};

// The unit is compared only in the single-pattern test; the per-pattern test compares names alone.
struct Name_Case {
  int code, n, k;
  const char* name;
  int unit;
};

}  // namespace

TEST_F(Run_Files, NamesByCodeInASinglePatternRun) {
  write_file("xx.pcr", "title\n");
  EXPECT_EQ(opened(1, 1, 0), "xx.pcr");
  // For code 11 a phase of 1 or -1 leaves the name plain, while -3 puts a 3 into it. For code 17
  // the pattern decides the extension: 0 gives .ins and 1 gives .inp.
  const Name_Case cases[] = {
      {2, 1, 0, "xx.sum", 8},      {3, 1, 0, "xx.sym", 3},    {4, 1, 0, "xx.rpa", 2},
      {7, 1, 0, "xx.fou", 9},      {8, 1, 0, "xx.hkl", 10},   {9, 1, 0, "xx.sav", 11},
      {11, 1, 1, "xx.prf", 17},    {11, 1, -1, "xx.prf", 17}, {11, 1, -3, "xx3.prf", 17},
      {14, 1, 0, "xx.sim", 14},    {15, 1, 2, "xx2.sch", 18}, {16, 1, 0, "xx.new", 19},
      {17, 0, 0, "xx.ins", 21},    {17, 1, 0, "xx.inp", 21},  {18, 1, 3, "xx3.atm", 22},
      {19, 1, 4, "xx4.sub", 23},   {22, 1, 1, "xx1_cltr.int", 26}, {24, 1, 5, "xx5.mic", 29},
      {25, 0, 0, "xx.spf", 31},    {26, 0, 0, "edma.input", 32}, {10, 1, 16, "xx16.hkl", 16}};
  for (const Name_Case& c : cases) {
    EXPECT_EQ(opened(c.code, c.n, c.k), c.name) << "code " << c.code;
    EXPECT_EQ(rf::Opened_Unit, c.unit) << "code " << c.code;
  }
  // Code 2 opens two files, and the helper reports only the last one, xx.sum on unit 8, so the
  // listing is checked separately.
  EXPECT_TRUE(std::filesystem::exists("xx.out"));
}

TEST_F(Run_Files, PerPatternNamesHoldForTheRestOfTheRun) {
  write_file("xx.pcr", "title\n");
  EXPECT_EQ(opened(1, 1, 0), "xx.pcr");
  EXPECT_EQ(opened(2, 1, 0), "xx.sum");  // the listing and summary carry no suffix
  // This call only switches the suffix on; its 99 does not enter the names, which take the pattern
  // number of each later call.
  rf::Open_File_By_Code(1000, 99, 0);
  // The place of the suffix depends on the code. Pattern 2 with phase -3 gives xx_23.prf, suffix
  // first, but pattern 3 with phase 2 gives xx2_3.sub, phase first. Code 22 leaves the suffix out
  // for pattern 1.
  const Name_Case cases[] = {{11, 2, 1, "xx_2.prf", 17},        {11, 1, 1, "xx_1.prf", 17},
                             {11, 2, -3, "xx_23.prf", 17},      {22, 1, 1, "xx1_cltr.int", 26},
                             {22, 2, 1, "xx1_2_cltr.int", 26},  {17, 0, 0, "xx.ins", 21},
                             {17, 2, 0, "xx_2.inp", 21},        {8, 3, 0, "xx_3.hkl", 10},
                             {19, 3, 2, "xx2_3.sub", 23},       {24, 2, 12, "xx12_2.mic", 29},
                             {7, 0, 0, "xx_.fou", 9}};
  for (const Name_Case& c : cases) EXPECT_EQ(opened(c.code, c.n, c.k), c.name) << "code " << c.code;
  // The next run opens its control file first: one pattern, no suffix.
  EXPECT_EQ(opened(1, 1, 0), "xx.pcr");
  // Pattern 1 gave xx_1.prf before the control file was opened again, so the plain name shows that
  // code 1 has switched the suffix off.
  EXPECT_EQ(opened(11, 1, 1), "xx.prf");
}

TEST_F(Run_Files, ControlFileIsNeverCreated) {
  EXPECT_EQ(opened(1, 1, 0), "error:  => Error opening file: xx.pcr Unit: 1 (file \"xx.pcr\" does not exist)");
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_FALSE(std::filesystem::exists("xx.pcr"));
  // Code -1 reads xx.new on the control file's unit and needs it to exist, while code 16 creates
  // the same name on unit 19.
  EXPECT_EQ(opened(-1, 1, 0), "error:  => Error opening file: xx.new Unit: 1 (file \"xx.new\" does not exist)");
}

// The error names the file and the unit, and says why the run time refused
// the open.
TEST_F(Run_Files, OpenErrorsNameTheFileTheUnitAndTheReason) {
  lsu::assign_text(rf::codfil, "no_such_directory/xx");
  EXPECT_EQ(opened(3, 1, 0), "error:  => Error opening file: no_such_directory/xx.sym Unit: 3"
                             " (cannot create \"no_such_directory/xx.sym\": No such file or directory)");
  // The first of the two files already fails, so the name and unit are those of the listing,
  // xx.out on 7, not of the summary as after success.
  EXPECT_EQ(opened(2, 1, 0), "error:  => Error opening file: no_such_directory/xx.out Unit: 7"
                             " (cannot create \"no_such_directory/xx.out\": No such file or directory)");
  EXPECT_EQ(rf::Opened_Unit, 7);
  // a folder given as the control file, a folder that is a file
  std::filesystem::create_directory("dir.pcr");
  write_file("plain", "x\n");
  lsu::assign_text(rf::codfil, "dir");
  EXPECT_EQ(opened(1, 1, 0), "error:  => Error opening file: dir.pcr Unit: 1 (\"dir.pcr\" is a directory)");
  lsu::assign_text(rf::codfil, "plain/xx");
  EXPECT_EQ(opened(2, 1, 0), "error:  => Error opening file: plain/xx.out Unit: 7"
                             " (cannot create \"plain/xx.out\": Not a directory)");
  // Unused numbers inside the range, such as 23, are refused just like those outside it, and the
  // message carries the code as given.
  for (const int code : {0, 23, 29, 999, -5, 1001})
    EXPECT_EQ(opened(code, 1, 0), "error:  => Illegal option nopf:" + std::to_string(code));
}

TEST_F(Run_Files, DataFileFindsItsExtension) {
  lsu::assign_text(rf::Data_File_Ext(1), " ");
  write_file("scan.dat", "1\n");
  EXPECT_EQ(opened(5, 1, 0), "scan.dat");
  // The extension that was found is stored in the table, so later uses of the pattern's file name
  // see it.
  EXPECT_EQ(lsu::trim(rf::Data_File_Ext(1)), ".dat");

  // A given extension is tried first, then the usual ones, never ".dat".
  lsu::assign_text(rf::Data_File_Ext(1), ".xy");
  write_file("scan.csv", "1\n");
  // The file scan.dat is still there from the step above, so getting scan.csv shows that .dat is
  // not tried once another extension was given.
  EXPECT_EQ(opened(5, 1, 0), "scan.csv");
  EXPECT_EQ(lsu::trim(rf::Data_File_Ext(1)), ".csv");
  write_file("scan.xy", "1\n");
  lsu::assign_text(rf::Data_File_Ext(1), ".xy");
  EXPECT_EQ(opened(5, 1, 0), "scan.xy");

  lsu::assign_text(rf::Data_File_Name(2), "missing");
  lsu::assign_text(rf::Data_File_Ext(2), ".xy");
  EXPECT_EQ(opened(5, 2, 0),
            "error:  ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=missing Unit: 4");
  // After a failed search the table holds the last extension tried, not the .xy that was given; a
  // caller must set it again before a new attempt.
  EXPECT_EQ(lsu::trim(rf::Data_File_Ext(2)), ".xrdml");
}

TEST_F(Run_Files, ReflectionFileFallbacksDecideTheOutputName) {
  // The text lists the three names in the order of the search: the run's own name, the general hkl
  // name, both with the phase number, and the data file's name with .int.
  EXPECT_EQ(opened(6, 1, 2), "error:  => Error opening a (hkl)-file: xx2.hkl,hkl2.hkl,scan.int Unit:15");
  write_file("hkl1.hkl", "1 0 0\n");
  EXPECT_EQ(opened(6, 1, 1), "hkl1.hkl");
  EXPECT_EQ(rf::Hkl_Fallback_Used, 1);
  // Since the reflections came from a fallback name, the output goes to a separate name and leaves
  // hkl1.hkl alone.
  EXPECT_EQ(opened(10, 1, 1), "hkl_out1.hkl");
  write_file("xx1.hkl", "1 0 0\n");
  EXPECT_EQ(opened(6, 1, 1), "xx1.hkl");
  // Finding the run's own file resets the mark, so code 10 goes back to the xx1.hkl name. The two
  // codes therefore have to be called in this order.
  EXPECT_EQ(rf::Hkl_Fallback_Used, 0);
  EXPECT_EQ(opened(10, 1, 1), "xx1.hkl");
  // With this switch on, the data file is used even though xx1.hkl exists.
  rf::Hkl_From_Data_File(1) = true;
  write_file("scan.dat", "1 0 0\n");
  EXPECT_EQ(opened(6, 1, 1), "scan.dat");
}

TEST_F(Run_Files, BackgroundAndResolutionFiles) {
  EXPECT_EQ(opened(12, 1, 0), "error:  => Error opening a BAC-file: xx.bac   - or - scan.bac");
  write_file("scan.bac", "10 100\n");
  EXPECT_EQ(opened(12, 1, 0), "scan.bac");
  EXPECT_EQ(opened(-12, 1, 0), "xx.bac");  // created for writing
  // Both background files exist now, and the one under the run's own name is preferred to
  // scan.bac.
  EXPECT_EQ(opened(12, 1, 0), "xx.bac");

  lsu::assign_text(rf::Resolution_File_Name(1), "inst/d1a.irf");
  EXPECT_EQ(opened(13, 1, 0), "error: Error opening Instrumental Resolution File: inst/d1a.irf"
                              " (file \"inst/d1a.irf\" does not exist)");
  // a folder of the name exists but is no file
  std::filesystem::create_directory("res.irf");
  lsu::assign_text(rf::Resolution_File_Name(1), "res.irf");
  EXPECT_EQ(opened(13, 1, 0), "error: Error opening Instrumental Resolution File: res.irf (\"res.irf\" is a directory)");
  write_file("d1a.irf", "! resolution\n");
  lsu::assign_text(rf::Resolution_File_Name(1), "d1a.irf");
  EXPECT_EQ(opened(13, 1, 0), "d1a.irf");
}

TEST_F(Run_Files, RefinementArchivesAreExtended) {
  write_file("xx.rpa", "run 1\n");
  // The opener is called directly because the helper would close the unit before anything could be
  // written.
  rf::Open_File_By_Code(4, 1, 0);
  runtime_units::write_line(2, "run 2");
  runtime_units::close(2);
  EXPECT_EQ(read_file("xx.rpa"), "run 1\nrun 2\n");
  // There is no xx.sav yet, so this shows that a file of the appending kind is created when
  // missing.
  rf::Open_File_By_Code(9, 1, 0);
  runtime_units::write_line(11, "saved");
  runtime_units::close(11);
  EXPECT_EQ(read_file("xx.sav"), "saved\n");
}

TEST_F(Run_Files, AFileIsReplacedOnlyWhenTheRunCompletesIt) {
  write_file("xx.out", "good listing\n");
  write_file("xx.sum", "good summary\n");

  // Killed while writing: the old files stay.
  const pid_t child = fork();
  if (child == 0) {
    rf::Open_File_By_Code(2, 1, 0);
    runtime_units::write_line(7, "half a listing");
    // The flush pushes the partial text out of the buffer, so the old listing must survive even
    // when output has already been written.
    runtime_units::flush(7);
    // Leaving with _exit skips exit handlers and static destructors, so nothing gets a chance to
    // close the units and complete the files.
    _exit(9);
  }
  int status = 0;
  // The parent has to wait for the child to end, or it could read the listing before the child had
  // opened it.
  waitpid(child, &status, 0);
  EXPECT_EQ(read_file("xx.out"), "good listing\n");

  // Stopped by a failure: the old files stay.
  EXPECT_EXIT(
      {
        rf::Open_File_By_Code(2, 1, 0);
        runtime_units::write_line(7, "half a listing");
        runtime_units::write_line(8, "half a summary");
        run_messages::Stop_Program();
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file("xx.out"), "good listing\n");
  EXPECT_EQ(read_file("xx.sum"), "good summary\n");

  // Completed: the new files take their place.
  rf::Open_File_By_Code(2, 1, 0);
  runtime_units::write_line(7, "new listing");
  // The new listing is written but its unit is still open, so readers still see the old file; the
  // close below makes the change.
  EXPECT_EQ(read_file("xx.out"), "good listing\n");
  runtime_units::close(7);
  runtime_units::close(8);
  EXPECT_EQ(read_file("xx.out"), "new listing\n");
  // Nothing was written to unit 8, yet closing it still replaces the old summary, here with an
  // empty file.
  EXPECT_EQ(read_file("xx.sum"), "");
}
