// The front end of a sequential refinement: the numbering of the data files,
// the command line handed to the refinement program, and the list files that
// gather the per-file results.
#include <gtest/gtest.h>

#include "lmo_cyc.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;

// A number and the count of digits that forma should report for it.
struct forma_case {
  int n, digits;
};

TEST(SequentialRuns, FormaGivesTheDigitsOfTheNumber) {
  // Both sides of several powers of ten are tried. Up to 99999999 the result is the true digit
  // count; larger numbers, zero and negative ones all get the width 9.
  for (const forma_case c : {forma_case{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {9999, 4}, {12345678, 8},
                             {99999999, 8}, {100000000, 9}, {0, 9}, {-3, 9}}) {
    std::string descriptor;
    int digits = 0;
    lmo_cyc::forma(c.n, descriptor, digits);
    EXPECT_EQ(digits, c.digits) << c.n;
    // The descriptor is a Fortran format with the same width, for example "(a,i2,a)" for 10.
    EXPECT_EQ(descriptor, "(a,i" + std::to_string(c.digits) + ",a)") << c.n;
  }
}

// A fresh folder of empty data files of the given names.
fs::path folder_with(const std::string& name, std::initializer_list<std::string> files) {
  const fs::path dir = suite_testing::scratch_path() / name;
  // Files left by an earlier run would change the result, because the numbering is found by
  // looking for files on disk.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const std::string& f : files) std::ofstream(dir / f) << "data\n";
  return dir;
}

TEST(SequentialRuns, TheNumberingIsFoundFromTheLowerNumber) {
  {
    // Plain numbers, run downwards.
    const fs::path dir = folder_with("plain", {"xyz3.dat", "xyz4.dat", "xyz5.dat"});
    // The series runs from 5 down to 3, so the search has to start from xyz3.dat; the result 0
    // stands for numbers without leading zeros.
    const lmo_cyc::seq_run_fields run{.first = 5, .last = 3, .code = (dir / "xyz").string(), .extension = ".dat"};
    std::string tried;
    EXPECT_EQ(lmo_cyc::seq_numbering(run, tried), 0);
    EXPECT_EQ(lmo_cyc::seq_count(run, 0), 3);
  }
  {
    // Four digits with leading zeros: file 12 is xyz0012.dat.
    const fs::path dir = folder_with("padded", {"xyz0001.dat", "xyz0002.dat", "xyz0012.dat"});
    // xyz1.dat does not exist but xyz0001.dat does, which gives a width of 4. The same width then
    // has to be used to name and count the files.
    const lmo_cyc::seq_run_fields run{.first = 1, .last = 12, .code = (dir / "xyz").string(), .extension = ".dat"};
    std::string tried;
    EXPECT_EQ(lmo_cyc::seq_numbering(run, tried), 4);
    EXPECT_EQ(lmo_cyc::seq_data_file(run.code, 12, 4, run.extension), (dir / "xyz0012.dat").string());
    EXPECT_EQ(lmo_cyc::seq_count(run, 4), 3) << "the series lacks files 3 to 11";
  }
  {
    // No first file in any numbering: the last name tried has two digits.
    const fs::path dir = folder_with("none", {"abc1.dat"});
    // Neither the code nor the extension matches the one file present. The result is -1, and the
    // last name tried is handed back for a message.
    const lmo_cyc::seq_run_fields run{.first = 1, .last = 2, .code = (dir / "xyz").string(), .extension = ".xy"};
    std::string tried;
    EXPECT_EQ(lmo_cyc::seq_numbering(run, tried), -1);
    EXPECT_EQ(tried, (dir / "xyz01.xy").string());
  }
}

TEST(SequentialRuns, TheCommandLineCarriesTheSeriesAndTheSaveAnswers) {
  // Both numbers are right-aligned in nine columns, and the five save answers, given as one word,
  // are spread out with blanks.
  lmo_cyc::seq_run_fields run{.first = 1, .last = 20, .code = "pb", .extension = ".CWN"};
  EXPECT_EQ(lmo_cyc::seq_command_line("/opt/qv/qvrun", "pbso4", run, "ynnnn"),
            "\"/opt/qv/qvrun\" cyc pbso4 pb.CWN        1       20 y n n n n");
  run.temperature_file = "temps.txt";
  // The last argument, true, goes with a sixth answer "n" behind the five, and the temperature
  // file is added at the end.
  EXPECT_EQ(lmo_cyc::seq_command_line("qvrun", "pbso4", run, "nyyny", "seq", true),
            "\"qvrun\" seq pbso4 pb.CWN        1       20 n y y n y n -temp temps.txt");
}

TEST(SequentialRuns, TheListFileGathersTheResultsOfTheSeries) {
  setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
  lp::start_store(false);
  second_kit::initialize_realwin();
  const fs::path dir = folder_with("lists", {"xyz1.dat", "xyz2.dat", "xyz3.dat"});
  // The blanks behind "Pattern# 1" are there on purpose: the list file is expected without them.
  std::ofstream(dir / "xyz1_2.hkl") << "Pattern# 1   \n 2  0  300.0\n";
  std::ofstream(dir / "xyz3_2.hkl") << "Pattern# 1\n 2  0  0.0\n";
  lp::Temperature(1) = 300.0f;  // data file 3 has no temperature, file 2 no result
  lmo_cyc::control_file_name = "xyz.pcr";
  const lmo_cyc::seq_run_fields run{
      .first = 1, .last = 3, .found = 3, .code = (dir / "xyz").string(), .extension = ".dat"};
  const fs::path list = dir / "xyz_qvseq.hkl";
  ASSERT_TRUE(lmo_cyc::write_seq_list(list.string(), "HKL", "_2.hkl", run, 0));
  const std::string d = dir.string() + "/";
  // The header counts the three data files found, but file 2 has no result and gets no block. The
  // temperature line appears for file 1 and is left out for file 3.
  EXPECT_EQ(suite_testing::read_file(list),
            "# Sequential Quarvel: \n# Number of data files:     3\n"
            "#\n#  PCR file: xyz.pcr\n#  DAT file: " + d + "xyz1.dat\n#  HKL file: " + d + "xyz1_2.hkl\n"
            "#  TEMPERATURE:  300.00\nPattern# 1\n 2  0  300.0\n"
            "#\n#  PCR file: xyz.pcr\n#  DAT file: " + d + "xyz3.dat\n#  HKL file: " + d + "xyz3_2.hkl\n"
            "Pattern# 1\n 2  0  0.0\n");
  // The folder "no" does not exist, so the list cannot be opened and the function has to return
  // false.
  EXPECT_FALSE(lmo_cyc::write_seq_list((dir / "no" / "where.hkl").string(), "HKL", "_2.hkl", run, 0));
  second_kit::testing::Reset();
  unsetenv("LUMEO");
}

}  // namespace
