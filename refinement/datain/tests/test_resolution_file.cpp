// The resolution-file reader: the keyword lines it keeps, the list flags,
// and the failures that stop a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace rf = run_files;
namespace lsu = latx_string_utilities;
using resolution_file::Read_Resolution_File;
using resolution_file::Resolution_Data;

namespace {

class Resolution_File : public testing::Test {
 protected:
  void SetUp() override {
    rf::Run_Error_Flag = 0;
    lsu::assign_text(rf::Run_Error_Text, "");
  }
  void TearDown() override { runtime_units::close_all_units(); }

  // Writes the file in the scratch directory and names it for pattern p.
  static void name_file(int p, const std::string& text) {
    const std::string path = suite_testing::scratch_file("bank.irf");
    std::ofstream(path) << text;
    lsu::assign_text(rf::Resolution_File_Name(p), path);
  }
};

}  // namespace

TEST_F(Resolution_File, ConstantWavelengthKeywords) {
  name_file(2, "D2B resolution  ireso 1\n! comment\nJOBT NEUT\nwave 1.5940 1.5940 0.0\nCTHM 0.8\nRKK 0.5\n"
               "THRG 5.0 0.05 160.0\nGEOM PSD 1.2\n  0.0041 -0.0076 0.0063 0.0 0.0 0.0\n");
  Read_Resolution_File(2, 1);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  const resolution_file::Resolution_Type& r = Resolution_Data(2);
  EXPECT_EQ(r.Ireso, 1);
  EXPECT_EQ(r.Kind, 1);
  EXPECT_TRUE(r.Irf_Lambda_Given);
  EXPECT_FLOAT_EQ(r.Lambda[0], 1.594f);
  EXPECT_TRUE(r.Irf_Cthm_Given);
  EXPECT_FLOAT_EQ(r.Cthm, 0.8f);
  EXPECT_TRUE(r.Irf_Rpolarz_Given);
  EXPECT_FLOAT_EQ(r.Rpolarz, 0.5f);
  EXPECT_TRUE(r.Irf_Range_Given);
  EXPECT_FLOAT_EQ(r.Thmax, 160.0f);
  EXPECT_TRUE(r.Irf_Psd_Given);
  EXPECT_FLOAT_EQ(r.PSD, 1.2f);
}

TEST_F(Resolution_File, TimeOfFlightKeywordsAndLists) {
  name_file(1, "bank 1  ireso 5\nTOFRG 3000 5 19000\nZD2TOF -5.1 7463.2 -3.1\nTWOTH 145.0\n"
               "SIGMA 0 12.5 0\nGAMMA 0 1.2 0\nALFBE 0 0.029 0.21 0.0045\nD2TOT 1 2 3 4\n"
               "LIST_SIG_GAM_ALF_BET_SHIFT    3\n 1.0 2.0 3.0 4.0 5.0 6.0\n");
  Read_Resolution_File(1, 5);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  const resolution_file::Resolution_Type& r = Resolution_Data(1);
  EXPECT_FALSE(r.Irf_Lambda_Given);
  EXPECT_FLOAT_EQ(r.Thmin, 3000.0f);
  EXPECT_FLOAT_EQ(r.Irf_Zero, -5.1f);
  EXPECT_FLOAT_EQ(r.Irf_Dtt1, 7463.2f);
  EXPECT_FLOAT_EQ(r.Irf_2Theta_Bank, 145.0f);
  EXPECT_FLOAT_EQ(r.Sigma[1], 12.5f);
  EXPECT_FLOAT_EQ(r.Alfbe[3], 0.0045f);
  EXPECT_FLOAT_EQ(r.Irf_Wcross, 4.0f);
  EXPECT_TRUE(r.Sig_Gam_From_List);
  EXPECT_TRUE(r.Alf_Bet_From_List);
}

TEST_F(Resolution_File, FailuresSetTheRunError) {
  name_file(1, "title\nWAVE 1.54 abc\n");
  Read_Resolution_File(1, 1);
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("at line 2: WAVE 1.54 abc"), std::string::npos);

  rf::Run_Error_Flag = 0;
  lsu::assign_text(rf::Resolution_File_Name(1), suite_testing::scratch_file("missing.irf"));
  Read_Resolution_File(1, 1);
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("Error opening the resolution file"), std::string::npos);

  rf::Run_Error_Flag = 0;
  Read_Resolution_File(81, 1);
  EXPECT_EQ(lsu::trim(rf::Run_Error_Text), "The external instrumental function can be given only for 80 patterns!");
}
