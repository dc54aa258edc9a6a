// The dimension file: where it is found, how each limit line is read, and the
// warnings and standard values of the lines that cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_dimensions.h"
#include "run_test_support.h"
#include "runtime_units.h"
#include "shell_settings.h"

namespace rd = run_dimensions;
using run_test_support::printed;
using run_test_support::write_file;

namespace {

// The file as the toolbar writes it.
std::string toolbar_file(int points, int reflections, int parameters, int overlaps) {
  // Lays out one limit line: the name is padded to 10 columns before the "=", and the number is
  // right-aligned in 6. MaxPOINT with 50000 thus gets two blanks and then one: "MaxPOINT  =
  // 50000". A longer name or number would make the unsigned padding count wrap, and the string
  // constructor would throw.
  const auto line = [](const char* name, int value, const char* comment) {
    std::string text = std::string(name) + std::string(10 - std::string(name).size(), ' ') + "=";
    const std::string number = std::to_string(value);
    text += std::string(6 - number.size(), ' ') + number + "     ! " + comment + "\n";
    return text;
  };
  // The order of the four limit lines is part of the format, because the reader assigns limits by
  // position. The fifth line is there to show that text after the limits is passed over without a
  // warning.
  return line("MaxPOINT", points, "Maximum number of data points per pattern") +
         line("MaxREFLX", reflections, "Maximum number of reflections") +
         line("MaxPARAM", parameters, "Maximum number of free parameters") +
         line("MaxOVERL", overlaps, "Maximum number of reflections contributing to a point") +
         "shorten   =   0.70     ! Control the size of the window corresponding to the wqvrun program\n";
}

// The warning of a MaxPOINT line that cannot be read, with what is wrong with the line.
std::string point_warning(const std::string& fault) {
  // The whole output is compared, so every blank counts: the first line starts at the "=>", and
  // the later ones have a blank before it.
  return "=>       WARNING: error reading MaxPOINT in file quarvel.dim\n"
         " =>                   Standard value MaxPOINT = 70000 adopted\n"
         " =>                   " +
         fault +
         ", as in:\n"
         " =>                   MaxPOINT  = 70000     ! Maximum number of data points per pattern\n";
}
// The reader reports one fault per line, and a missing "!" comes first: an empty line gives this
// text, not the one about a missing value.
const std::string No_Bang = "The line needs a \"!\" after its value (within 80 columns)";
const std::string No_Value = "No value stands between the \"=\" and the \"!\" of the line";
const std::string Not_Integer = "The value between the \"=\" and the \"!\" is not an integer";

class Dimension_File : public run_test_support::In_Scratch_Directory {
 protected:
  void SetUp() override {
    In_Scratch_Directory::SetUp();
    // A QUARVEL set in the tester's own environment would otherwise supply a dimension file to the
    // tests that expect none.
    unsetenv("QUARVEL");
    shell_settings::Os_Code = "LIN";
    // No test expects -99, so a limit that the reader fails to set shows up as a mismatch.
    rd::MaxPOINT = rd::MaxREFLX = rd::MaxPARAM = rd::MaxOVERL = -99;
  }
  void TearDown() override {
    unsetenv("QUARVEL");
    // The platform code is a global shared by the whole test program, so it goes back to its
    // initial value.
    shell_settings::Os_Code = "WIN";
    In_Scratch_Directory::TearDown();
  }
  // Reads the dimension file; what it printed.
  std::string read() {
    // The limits themselves are left in the globals of run_dimensions, so expect_limits is to be
    // called after this.
    return printed([] { rd::Read_Dim_File(); });
  }
  void expect_limits(int points, int reflections, int parameters, int overlaps) {
    EXPECT_EQ(rd::MaxPOINT, points);
    EXPECT_EQ(rd::MaxREFLX, reflections);
    EXPECT_EQ(rd::MaxPARAM, parameters);
    EXPECT_EQ(rd::MaxOVERL, overlaps);
  }
};

}  // namespace

// A missing file is a normal case and prints nothing, unlike a file that exists but cannot be
// opened, which gives a warning.
TEST_F(Dimension_File, NoFileGivesTheStandardValuesSilently) {
  EXPECT_EQ(read(), "");
  expect_limits(70000, 20000, 500, 2024);
  setenv("QUARVEL", "   ", 1);  // blank counts as unset
  EXPECT_EQ(read(), "");
  expect_limits(70000, 20000, 500, 2024);
}

TEST_F(Dimension_File, TheToolbarsFileIsRead) {
  write_file("quarvel.dim", toolbar_file(50000, 20000, 300, 2000));
  EXPECT_EQ(read(), "");
  expect_limits(50000, 20000, 300, 2000);
}

TEST_F(Dimension_File, WorkingDirectoryFirstThenQuarvel) {
  std::filesystem::create_directory("suite");
  write_file("suite/quarvel.dim", toolbar_file(1000, 2000, 30, 40));
  // The value has no separator at its end here, so the reader has to add one before the file name.
  setenv("QUARVEL", (dir_ / "suite").c_str(), 1);
  read();
  expect_limits(1000, 2000, 30, 40);
  setenv("QUARVEL", ((dir_ / "suite").string() + "/").c_str(), 1);  // no second separator
  read();
  expect_limits(1000, 2000, 30, 40);
  // The same lookup has to work with the other platform code and a value that already ends in a
  // backslash.
  shell_settings::Os_Code = "WIN";
  setenv("QUARVEL", ((dir_ / "suite").string() + "\\").c_str(), 1);
  read();
  expect_limits(1000, 2000, 30, 40);
  // QUARVEL still points to the directory with 1000, 2000, 30 and 40, so reading 5, 6, 7 and 8
  // proves that the working directory takes precedence.
  write_file("quarvel.dim", toolbar_file(5, 6, 7, 8));
  read();
  expect_limits(5, 6, 7, 8);
}

TEST_F(Dimension_File, EachLimitLineIsReadAlone) {
  struct Line_Case {
    const char* line;
    int limit;
    std::string fault;  // empty when the line is read
  };
  // The value is the first item between the "=" and the "!", so "50000 60000" gives 50000. Without
  // an "=" before or after the "!", the text from the start of the line is used, as in "50000 ! no
  // name". An "=" after the "!" leaves no value. The item must be an integer as a whole, which
  // rules out 12abc and 1.5, and must fit an int, which rules out 99999999999.
  const Line_Case cases[] = {
      {"MaxPOINT  =  50000 ! points", 50000, ""},
      {"MaxPOINT  =  50000", 70000, No_Bang},
      {"MaxPOINT  =  50000 60000 ! two numbers", 50000, ""},
      {"50000 ! no name", 50000, ""},
      {"50000 ! a = in the comment comes after the !", 70000, No_Value},
      {"MaxPOINT = +123 ! signed", 123, ""},
      {"MaxPOINT = -5 ! negative limits are taken", -5, ""},
      {"MaxPOINT = ! nothing", 70000, Not_Integer},
      {"MaxPOINT ! = 50000", 70000, No_Value},  // "!" before "="
      {"MaxPOINT = abc ! text", 70000, Not_Integer},
      {"MaxPOINT = 12abc ! text", 70000, Not_Integer},
      {"MaxPOINT = 1.5 ! real", 70000, Not_Integer},
      {"MaxPOINT = 99999999999 ! too large for an integer", 70000, Not_Integer},
      {"! a comment line", 70000, No_Value},
      {"", 70000, No_Bang},
  };
  for (const Line_Case& c : cases) {
    // Only the first line varies. The fixed lines after it must still give 1 and 3 below, which
    // shows that a faulty line neither stops the reading nor shifts the later limits.
    write_file("quarvel.dim", std::string(c.line) + "\nR = 1 !\nP = 2 !\nO = 3 !\n");
    const std::string out = read();
    EXPECT_EQ(rd::MaxPOINT, c.limit) << c.line;
    EXPECT_EQ(out, c.fault.empty() ? "" : point_warning(c.fault)) << c.line;
    EXPECT_EQ(rd::MaxREFLX, 1) << c.line;
    EXPECT_EQ(rd::MaxOVERL, 3) << c.line;
  }
  // A "!" beyond column 80 counts as missing.
  write_file("quarvel.dim", "MaxPOINT = 50000" + std::string(70, ' ') + "! far\nR = 1 !\nP = 2 !\nO = 3 !\n");
  // The assignment takes 16 characters and 70 blanks follow, so the "!" stands in column 87.
  EXPECT_EQ(read(), point_warning(No_Bang));
}

TEST_F(Dimension_File, LimitsGoByLinePosition) {
  // The 30000 becomes MaxPOINT although its line says MaxREFLX. The -5 is taken for MaxPARAM
  // without a warning.
  write_file("quarvel.dim", "MaxREFLX = 30000 ! first line\nMaxPOINT = 40000 !\nMaxPARAM = -5 !\nMaxOVERL = 9 !\n");
  EXPECT_EQ(read(), "");
  expect_limits(30000, 40000, -5, 9);
}

TEST_F(Dimension_File, ShortFilesAndOverlapLimitsBelowOne) {
  const std::string short_file = " =>                   The file ends before this line: the first four lines give the four limits, as in:\n";
  // Two lines give the first two limits. Each of the other two then gets its own warning and its
  // own standard value.
  write_file("quarvel.dim", "a = 1 !\nb = 2 !\n");
  EXPECT_EQ(read(),
            "=>       WARNING: error reading MaxPARAM  in file quarvel.dim\n"
            " =>                   Standard value MaxPARAM = 500 adopted\n" +
                short_file +
                " =>                   MaxPARAM  =   500     ! Maximum number of free parameters\n"
                "=>       WARNING: error reading MaxOVERL  in file quarvel.dim\n"
                " =>                   Standard value MaxOVERL = 2024 adopted\n" +
                short_file +
                " =>                   MaxOVERL  =  2024     ! Maximum number of reflections contributing to a point\n");
  expect_limits(1, 2, 500, 2024);
  // Zero is a readable integer, but the overlap limit has a lower bound of 1. Only that limit
  // falls back to its standard value; 1, 2 and 3 are kept.
  write_file("quarvel.dim", "a = 1 !\nb = 2 !\nc = 3 !\nd = 0 !\n");
  EXPECT_EQ(read(),
            "=>       WARNING: error reading MaxOVERL  in file quarvel.dim\n"
            " =>                   Standard value MaxOVERL = 2024 adopted\n"
            " =>                   MaxOVERL must be at least 1, as in:\n"
            " =>                   MaxOVERL  =  2024     ! Maximum number of reflections contributing to a point\n");
  expect_limits(1, 2, 3, 2024);
}

TEST_F(Dimension_File, AFileThatCannotBeOpenedGivesTheStandardDimensions) {
  write_file("quarvel.dim", toolbar_file(1, 2, 3, 4));
  // The run time refuses a second open of a file that is connected to another unit, which makes an
  // existing file impossible to open. Unit 50 stays open until the base class closes all units in
  // TearDown.
  ASSERT_EQ(runtime_units::open(50, "quarvel.dim", {.status = "old", .action = "read"}), 0);  // held elsewhere
  EXPECT_EQ(read(),
            "=>       WARNING: error opening file quarvel.dim\n"
            " =>                   Standard dimensions are adopted\n");
  expect_limits(70000, 20000, 500, 2024);
}
