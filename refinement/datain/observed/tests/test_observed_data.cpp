// The observed-data reader: the PbSO4 round-robin GSAS file read by its
// format code gives its count and range, the point layouts of other codes,
// and the files that stop the run (with their messages) instead of leaving a
// pattern with points missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "observed_data.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace cm = control_model;
namespace wa = work_arrays;
namespace rf = run_files;
namespace lsu = latx_string_utilities;
using observed_data::Read_Pattern_Data;

namespace {

class Observed_Data : public testing::Test {
 protected:
  void SetUp() override {
    control_defaults::Reset_Control_Defaults();
    run_dimensions::MaxPOINT = 4000;
    run_dimensions::MaxREFLX = 10;
    run_dimensions::MaxPARAM = 10;
    run_dimensions::MaxOVERL = 10;
    run_dimensions::NUM_PATT = 2;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    rf::Run_Error_Flag = 0;
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
  }

  // Names the file as the data file of pattern p, read in format ins.
  static void use_file(int p, const std::string& path, int ins) {
    const std::filesystem::path f(path);
    lsu::assign_text(rf::Data_File_Name(p), (f.parent_path() / f.stem()).string());
    lsu::assign_text(rf::Data_File_Ext(p), f.extension().string());
    cm::Patterns(p).Ins = ins;
  }
  static std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = suite_testing::scratch_file(name);
    std::ofstream(path) << text;
    return path;
  }
  // The read stops the run; true when its messages hold the text.
  static bool stops_with(int p, const std::string& text) {
    const std::string log = suite_testing::scratch_file("stop.log");
    EXPECT_EXIT(
        {
          runtime_units::open(34, log, {.status = "replace", .action = "write"});
          run_messages::Message_Unit = 34;
          Read_Pattern_Data(p);
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(log);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (held.find(text) == std::string::npos) ADD_FAILURE() << held;
    return held.find(text) != std::string::npos;
  }
};

const std::string PbSO4 = std::string(SUITE_TEST_DATA) + "/PBSO4.CWN";

}  // namespace

TEST_F(Observed_Data, PbSO4GsasFileGivesItsCountAndRange) {
  use_file(1, PbSO4, 12);
  Read_Pattern_Data(1);
  const cm::Pattern_Type& p = cm::Patterns(1);
  ASSERT_EQ(p.NPTS, 2919);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_NEAR(p.Thmax, 155.9f, 1.0e-4f);
  EXPECT_NEAR(p.Step, 0.05f, 1.0e-6f);
  EXPECT_EQ(p.ConstStep, 1);
  EXPECT_NEAR(wa::TXV(2919, 1), 155.9f, 1.0e-4f);
  EXPECT_FLOAT_EQ(wa::Y(1, 1), 220.0f);
  EXPECT_FLOAT_EQ(wa::Y(2, 1), 214.0f);
  EXPECT_FLOAT_EQ(wa::Y(2919, 1), 450.0f);
  EXPECT_GT(wa::VAR(1, 1), 0.0f);
  float ymax = 0.0f;
  for (int i = 1; i <= 2919; ++i) ymax = std::max(ymax, wa::Y(i, 1));
  EXPECT_FLOAT_EQ(p.Yobs_Max, ymax);
}

TEST_F(Observed_Data, TooManyPointsStopTheRun) {
  run_dimensions::MaxPOINT = 2000;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  use_file(1, PbSO4, 12);
  EXPECT_TRUE(stops_with(1, " Too many points"));
}

// Free format with its sample temperature; XYDATA with free positions; BNBL
// with the deviations squared into variances.
TEST_F(Observed_Data, LayoutsOfTheFormatCodes) {
  use_file(1, write_file("free.dat", "! TSAMP 295.5\n 10.0 0.5 16.0\n 1 2 3 4 5 6 7\n 8 9 10 11 12 13\n"), 0);
  Read_Pattern_Data(1);
  ASSERT_EQ(cm::Patterns(1).NPTS, 13);
  EXPECT_FLOAT_EQ(wa::TXV(13, 1), 16.0f);
  EXPECT_FLOAT_EQ(wa::Y(8, 1), 8.0f);
  EXPECT_EQ(cm::Patterns(1).ConstStep, 1);
  EXPECT_FLOAT_EQ(cm::Patterns(1).Temp, 295.5f);
  EXPECT_EQ(cm::Patterns(1).Temp_Flag, 1);

  use_file(2, write_file("xy.dat", "XYDATA\nTEMP 10.5\n! free positions\n!\n!\n!\n"
                                         " 10.0 100 10\n 10.1 120 11\n 10.3 90 0\n 10.35 80 9\n"),
           10);
  Read_Pattern_Data(2);
  ASSERT_EQ(cm::Patterns(2).NPTS, 4);
  EXPECT_EQ(cm::Patterns(2).ConstStep, 0);
  EXPECT_FLOAT_EQ(wa::VAR(2, 2), 121.0f);
  EXPECT_FLOAT_EQ(wa::VAR(3, 2), 1.0f);  // no deviation given: not an infinite weight
  EXPECT_FLOAT_EQ(cm::Patterns(2).Thmax, 10.35f);
  EXPECT_FLOAT_EQ(cm::Patterns(2).Temp, 10.5f);

  std::string bnbl = "  5.0  0.1  6.1\n";
  for (int block = 0; block < 2; ++block) {
    const int n = block == 0 ? 10 : 2;
    for (int i = 0; i < n; ++i) bnbl += "     " + std::to_string(100 + 10 * block + i);  // F8.0 fields
    bnbl += "\n";
    for (int i = 0; i < n; ++i) bnbl += "     2.0";
    bnbl += "\n";
  }
  use_file(1, write_file("bnbl.dat", bnbl), 4);
  Read_Pattern_Data(1);
  ASSERT_EQ(cm::Patterns(1).NPTS, 12);
  EXPECT_FLOAT_EQ(wa::Y(11, 1), 110.0f);
  EXPECT_FLOAT_EQ(wa::VAR(12, 1), 4.0f);
  EXPECT_NEAR(wa::TXV(12, 1), 6.1f, 1.0e-5f);
}

// The points lie on one step only when every gap is that step within its
// tolerance: one point, equal gaps, and a gap out of step at either end.
TEST_F(Observed_Data, ConstantStepOnlyWhenEveryGapIsTheStep) {
  struct Case {
    const char* points;
    int npts;
    int const_step;
    float step;
  };
  const Case cases[] = {
      {" 20.0 5 1\n", 1, 1, 0.0f},
      {" 20.0 5 1\n 20.1 6 1\n 20.2 7 1\n 20.3 8 1\n 20.4 9 1\n", 5, 1, 0.1f},
      {" 20.0 5 1\n 20.1 6 1\n 20.2 7 1\n 20.3 8 1\n 20.45 9 1\n", 5, 0, 0.1125f},
      {" 20.0 5 1\n 20.15 6 1\n 20.25 7 1\n 20.35 8 1\n 20.45 9 1\n", 5, 0, 0.1125f},
  };
  int at = 0;
  for (const Case& c : cases) {
    const std::string name = "steps" + std::to_string(++at) + ".dat";
    use_file(1, write_file(name, std::string("XYDATA\n!\n!\n!\n!\n!\n") + c.points), 10);
    Read_Pattern_Data(1);
    const cm::Pattern_Type& p = cm::Patterns(1);
    ASSERT_EQ(p.NPTS, c.npts) << c.points;
    EXPECT_EQ(p.ConstStep, c.const_step) << c.points;
    if (c.npts > 1) {
      EXPECT_NEAR(p.Step, c.step, 1.0e-5f) << c.points;
    }
    EXPECT_FLOAT_EQ(p.Thmin, 20.0f) << c.points;
    EXPECT_FLOAT_EQ(p.Yobs_Max, static_cast<float>(4 + c.npts)) << c.points;
  }
}

// The data file without an extension is found under the usual ones.
TEST_F(Observed_Data, ExtensionSearchFindsTheDataFile) {
  const std::string path = write_file("found.dat", " 1.0 1.0 12.0\n 1 2 3 4 5 6 7 8 9 10 11 12\n");
  lsu::assign_text(rf::Data_File_Name(1), path.substr(0, path.size() - 4));
  lsu::assign_text(rf::Data_File_Ext(1), "");
  Read_Pattern_Data(1);
  EXPECT_EQ(cm::Patterns(1).NPTS, 12);
}

TEST_F(Observed_Data, BadFilesStopTheRun) {
  use_file(1, write_file("short.dat", " 10.0 0.5 16.0\n 5 6 7\n"), 0);  // 13 points announced
  EXPECT_TRUE(stops_with(1, " => Error reading the data file: " + suite_testing::scratch_file("short.dat") +
                                "\n => Error in Intensity file, Number of intensities values is wrong!! - the file "
                                "ends at line 2 after 3 of the 13 values that line 1 announces\n"));
  use_file(1, suite_testing::scratch_file("missing.dat"), 0);
  EXPECT_TRUE(stops_with(1, "Error opening file"));
  use_file(1, PbSO4, 99);
  EXPECT_TRUE(stops_with(1, " => Invalid instr parameter for pattern:  1"));
  use_file(1, write_file("broken.gsa", "title\nBANK 1 3 1 CONST 1000 5 0 0\n 1   220 1   2x4 1   219\n"), 12);
  EXPECT_TRUE(stops_with(1, "=> Error reading the data file:"));
}

// A multi-bank time-of-flight file: the patterns of the control file that
// name it take its banks in their order, an excluded pattern keeping its
// place, so that a control file refines bank 2 alone by naming the file for
// two patterns and excluding the first.
TEST_F(Observed_Data, PatternsNamingOneFileTakeItsBanksInTheirOrder) {
  // two STD banks of constant binning: ten 8-column intensities a record
  std::string text = "two banks\n";
  for (int bank = 1; bank <= 2; ++bank) {
    text += "BANK " + std::to_string(bank) + " 10 1 CONST " + (bank == 1 ? "2000" : "3000") + " 5 0 0 STD\n";
    for (int i = 0; i < 10; ++i) {
      const std::string v = std::to_string(100 * bank + i);
      text += std::string(8 - v.size(), ' ') + v;
    }
    text += "\n";
  }
  const std::string file = write_file("two_banks.gss", text);
  for (int p = 1; p <= 2; ++p) {
    use_file(p, file, 12);
    cm::Patterns(p).Uni = 1;
  }
  cm::Head.Patt_Flag(1) = 0;
  Read_Pattern_Data(2);
  EXPECT_EQ(cm::Patterns(2).NPTS, 10);
  EXPECT_FLOAT_EQ(wa::TXV(1, 2), 3000.0f);
  EXPECT_FLOAT_EQ(wa::Y(1, 2), 200.0f);
  Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(wa::TXV(1, 1), 2000.0f);
  EXPECT_FLOAT_EQ(wa::Y(10, 1), 109.0f);
}
