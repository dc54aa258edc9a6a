// The resolution-file reader: the keyword lines it keeps, the list flags,
// and the failures that stop a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
               "LIST_SIG_GAM_ALF_BET_SHIFT    3\n 2.0 2.1 2.2 2.3 2.4 2.5\n! a comment\n 1.0 1.1 1.2 1.3 1.4 1.5\n"
               " 3.0 3.1 3.2 3.3 3.4 3.5\nEND\n");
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
  // the rows in ascending d, one column per quantity the keyword names
  const resolution_file::Irf_List_Type& list = resolution_file::Irf_Lists(1);
  EXPECT_EQ(list.Pos, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(list.Value[resolution_file::Irf_Gauss], (std::vector<float>{1.1f, 2.1f, 3.1f}));
  EXPECT_EQ(list.Value[resolution_file::Irf_Beta], (std::vector<float>{1.4f, 2.4f, 3.4f}));
  EXPECT_EQ(list.Value[resolution_file::Irf_Shift], (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_FALSE(list.Given[resolution_file::Irf_DL]);
}

TEST_F(Resolution_File, WidthTablesAndTheUvwRow) {
  // type 8: 2theta, HG, HL, S_L, D_L after the row count
  name_file(1, "D1B table  ireso 8\nWAVE 1.28 1.28 0.0\n2\n 10.0 0.10 0.01 0.02 0.03\n 90.0 0.30 0.05 0.04 0.06\n");
  Read_Resolution_File(1, 8);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  const resolution_file::Irf_List_Type& table = resolution_file::Irf_Lists(1);
  EXPECT_EQ(table.Pos, (std::vector<float>{10.0f, 90.0f}));
  EXPECT_EQ(table.Value[resolution_file::Irf_Lorentz], (std::vector<float>{0.01f, 0.05f}));
  EXPECT_EQ(table.Value[resolution_file::Irf_Shift], (std::vector<float>{0.02f, 0.04f}));
  EXPECT_EQ(table.Value[resolution_file::Irf_DL], (std::vector<float>{0.03f, 0.06f}));
  EXPECT_FALSE(table.Given[resolution_file::Irf_Alpha]);

  // type 4: three columns; a second read of another kind clears the list
  name_file(1, "table  ireso 4\n1\n 20.0 0.2 0.02\n");
  Read_Resolution_File(1, 4);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  EXPECT_EQ(resolution_file::Irf_Lists(1).Pos, (std::vector<float>{20.0f}));
  EXPECT_FALSE(resolution_file::Irf_Lists(1).Given[resolution_file::Irf_Shift]);

  name_file(1, "D2B resolution  ireso 1\n  0.0041 -0.0076 0.0063 0.1 0.2 0.3\n");
  Read_Resolution_File(1, 1);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  EXPECT_TRUE(Resolution_Data(1).Irf_Uvw_Given);
  EXPECT_FLOAT_EQ(Resolution_Data(1).Uvw_Row[1], -0.0076f);
  EXPECT_FLOAT_EQ(Resolution_Data(1).Uvw_Row[5], 0.3f);
  EXPECT_TRUE(resolution_file::Irf_Lists(1).Pos.empty());

  // a table shorter than its count, and a list whose count was never filled in
  for (const char* text : {"t  ireso 4\n3\n 10.0 0.1 0.01\n 20.0 0.2 0.02\n",
                           "t  ireso 5\nLIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number\n"}) {
    rf::Run_Error_Flag = 0;
    name_file(1, text);
    Read_Resolution_File(1, std::string(text).find("ireso 4") != std::string::npos ? 4 : 5);
    EXPECT_EQ(rf::Run_Error_Flag, -1) << text;
    EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("at line 2:"), std::string::npos) << lsu::trim(rf::Run_Error_Text);
  }
}

// The table of the line fits: its count followed by a text, and a peak whose
// widths are no Voigt function's as asterisks, a row of the count that gives
// no widths and is passed over with a note; a row that does not read is named
// by its own line.
TEST_F(Resolution_File, TheTableOfTheLineFitsReads) {
  const std::string head = "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L\n"
                           "       3    <<<< Include number of points in the following list\n";
  name_file(1, head + "    20.000000      0.100000    0.020000    0.000000    0.000000\n"
                      "    25.000000     ******    ******    0.000000    0.000000\n"
                      "    60.000000      0.200000    0.030000    0.000000    0.000000\n");
  Read_Resolution_File(1, 8);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  const resolution_file::Irf_List_Type& table = resolution_file::Irf_Lists(1);
  EXPECT_EQ(table.Pos, (std::vector<float>{20.0f, 60.0f}));
  EXPECT_EQ(table.Value[resolution_file::Irf_Gauss], (std::vector<float>{0.1f, 0.2f}));
  const std::vector<std::string>& notes = Resolution_Data(1).Irf_Notes;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(", line 4: a row of asterisks"), std::string::npos) << notes[0];

  name_file(1, head + "    20.000000      0.100000    0.020000    0.000000    0.000000\n"
                      "    25.000000      0.1x0000    0.020000    0.000000    0.000000\n");
  Read_Resolution_File(1, 8);
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("at line 4:"), std::string::npos) << lsu::trim(rf::Run_Error_Text);

  // a count with a second number is a row, not a count
  rf::Run_Error_Flag = 0;
  name_file(1, "t  ireso 8\n 20.0 0.1 0.02 0.0 0.0\n");
  Read_Resolution_File(1, 8);
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("at line 2:"), std::string::npos) << lsu::trim(rf::Run_Error_Text);
}

TEST_F(Resolution_File, FailuresSetTheRunError) {
  name_file(1, "title\nWAVE 1.54 abc\n");
  Read_Resolution_File(1, 1);
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("at line 2: WAVE 1.54 abc"), std::string::npos);

  // A value that does not read whole or is not finite is refused at its line; a note after the values is none.
  for (const char* value : {"1/0", "1.2.3", "NaN", "-Inf"}) {
    rf::Run_Error_Flag = 0;
    name_file(1, std::string("title\nWAVE 1.54 1.54 ") + value + "\n");
    Read_Resolution_File(1, 1);
    EXPECT_EQ(rf::Run_Error_Flag, -1) << value;
    EXPECT_NE(lsu::trim(rf::Run_Error_Text).find(std::string("at line 2: WAVE 1.54 1.54 ") + value), std::string::npos)
        << lsu::trim(rf::Run_Error_Text);
  }
  rf::Run_Error_Flag = 0;
  name_file(1, "title\nWAVE 1.54 1.54 0.5 ! two wavelengths\n");
  Read_Resolution_File(1, 1);
  EXPECT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  EXPECT_FLOAT_EQ(Resolution_Data(1).Ratio, 0.5f);

  // A file that gives none of the values of a pattern is refused at its first
  // line after the title that gives none, or at its title; one value is enough.
  const struct {
    const char* text;
    const char* said;  // empty: taken
  } files[] = {
      {"junk line\n", "at line 1: junk line => the file gives no value after its title"},
      {"title\n! a comment\n\n", "at line 1: title => the file gives no value after its title"},
      {"title\nJOBT NEUT\nGEOM BRAG\nEND\n", "at line 2: JOBT NEUT => no line of the file gives a value of the pattern"},
      {"title\nJOBT NEUT\nWAVE 1.54 1.54 0.5\n", ""},
      {"bank  ireso 5\nTWOTH 145.0\n", ""},
  };
  for (const auto& f : files) {
    rf::Run_Error_Flag = 0;
    name_file(1, f.text);
    Read_Resolution_File(1, 1);
    if (*f.said == '\0') {
      EXPECT_EQ(rf::Run_Error_Flag, 0) << f.text << lsu::trim(rf::Run_Error_Text);
      continue;
    }
    EXPECT_EQ(rf::Run_Error_Flag, -1) << f.text;
    EXPECT_NE(lsu::trim(rf::Run_Error_Text).find(f.said), std::string::npos) << lsu::trim(rf::Run_Error_Text);
  }

  rf::Run_Error_Flag = 0;
  lsu::assign_text(rf::Resolution_File_Name(1), suite_testing::scratch_file("missing.irf"));
  Read_Resolution_File(1, 1);
  EXPECT_EQ(rf::Run_Error_Flag, -1);
  EXPECT_EQ(lsu::trim(rf::Run_Error_Text).rfind("Error opening Instrumental Resolution File: ", 0), 0u)
      << lsu::trim(rf::Run_Error_Text);

  rf::Run_Error_Flag = 0;
  Read_Resolution_File(81, 1);
  EXPECT_EQ(lsu::trim(rf::Run_Error_Text), "The external instrumental function can be given only for 80 patterns!");
}

// The instrument's widths at a reflection, by resolution type, against the
// formulas of each type written out (t = tan(theta), T = 2theta in degrees):
// the second row of numbers serves the second wavelength; the total-width form
// (-1) splits into HG and HL that combine back (Thompson, Cox and Hastings) to
// its H and eta (to the approximation of the splitting); a table gives the square of its Gaussian FWHM.
TEST_F(Resolution_File, InstrumentalTermsOfEachType) {
  constexpr float U = 0.004f, V = -0.007f, W = 0.006f, X = 0.015f, Y = 0.008f, Z = 0.002f;
  const std::string rows = "  0.004 -0.007 0.006 0.015 0.008 0.002\n  0.008 -0.014 0.012 0.030 0.016 0.004\n";
  const double T = 60.0, th = 0.5 * T * 3.14159265358979 / 180.0, t = std::tan(th);
  struct Case {
    int type, w;
    double hg2, hl;  // expected; hl < 0: the total-width form, checked by its identity
  };
  const std::vector<Case> cases = {
      {1, 1, (U * t + V) * t + W, X * t + Y / std::cos(th) + Z},
      {1, 2, 2 * ((U * t + V) * t + W), 2 * (X * t + Y / std::cos(th) + Z)},
      {2, 1, (U * t + V) * t + W, (X * T + Y) * T + Z},
      {3, 1, (U * T + V) * T + W, (X * T + Y) * T + Z},
      {-1, 1, 0.0, -1.0},
  };
  for (const Case& c : cases) {
    // the total-width form: U, V, W, Eta0, X, Y with eta = Eta0 + X T + Y T^2
    name_file(1, "instrument  ireso " + std::to_string(c.type) + "\nJOBT NEUT\n" +
                     (c.type == -1 ? "  0.004 -0.007 0.006 0.3 0.002 0.00001\n" + rows : rows));
    Read_Resolution_File(1, c.type);
    ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
    EXPECT_TRUE(Resolution_Data(1).Irf_Uvw2_Given);
    const std::array<float, 6> v = resolution_file::Instrumental_Terms(1, c.w, static_cast<float>(T), true);
    if (c.hl >= 0.0) {
      EXPECT_NEAR(v[resolution_file::Irf_Gauss], c.hg2, 1e-6 * std::max(1.0, std::abs(c.hg2))) << c.type << " " << c.w;
      EXPECT_NEAR(v[resolution_file::Irf_Lorentz], c.hl, 1e-5 * std::max(1.0, std::abs(c.hl))) << c.type << " " << c.w;
      continue;
    }
    const double H = std::sqrt((U * t + V) * t + W), eta = 0.3 + (0.002 + 0.00001 * T) * T;
    const double hg = std::sqrt(v[resolution_file::Irf_Gauss]), hl = v[resolution_file::Irf_Lorentz];
    const double h5 = std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                      4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5);
    const double h = std::pow(h5, 0.2), q = hl / h;
    EXPECT_NEAR(h, H, 0.01 * H);
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 0.03);  // the splitting's approximation
  }

  name_file(1, "table  ireso 4\n2\n 20.0 0.2 0.02\n 40.0 0.4 0.06\n");
  Read_Resolution_File(1, 4);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  const std::array<float, 6> v = resolution_file::Instrumental_Terms(1, 1, 30.0f, true);
  EXPECT_NEAR(v[resolution_file::Irf_Gauss], 0.3 * 0.3, 1e-6);
  EXPECT_NEAR(v[resolution_file::Irf_Lorentz], 0.04, 1e-6);
}

// The ASYM line gives the instrumental S_L and D_L of a constant-wavelength
// instrument, added to those of a type-8 table; the PROF line is kept as
// given and gives no value. The width row and ASYM are of a constant-
// wavelength instrument: an energy-dispersive pattern takes a table or a
// lookup list alone, at its energy.
TEST_F(Resolution_File, AsymmetryAndTheKindOfPattern) {
  name_file(1, "instrument  ireso 1\nPROF     7      0.0000      0.0000      0.0000\nASYM      0.0210      0.0150\n"
               "  0.004 -0.007 0.006 0.015 0.008 0.002\n");
  Read_Resolution_File(1, 1);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  EXPECT_TRUE(Resolution_Data(1).Irf_Prof_Given);
  std::array<float, 6> v = resolution_file::Instrumental_Terms(1, 1, 60.0f, true);
  EXPECT_FLOAT_EQ(v[resolution_file::Irf_Shift], 0.021f);
  EXPECT_FLOAT_EQ(v[resolution_file::Irf_DL], 0.015f);
  EXPECT_GT(v[resolution_file::Irf_Gauss], 0.0f);
  EXPECT_EQ(resolution_file::Instrumental_Terms(1, 1, 60.0f, false), (std::array<float, 6>{}));

  name_file(1, "table  ireso 8\nASYM 0.01 0.02\n2\n 20.0 0.2 0.02 0.03 0.04\n 40.0 0.4 0.06 0.05 0.06\n");
  Read_Resolution_File(1, 8);
  ASSERT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
  v = resolution_file::Instrumental_Terms(1, 1, 30.0f, true);
  EXPECT_NEAR(v[resolution_file::Irf_Shift], 0.04f + 0.01f, 1e-6);
  EXPECT_NEAR(v[resolution_file::Irf_DL], 0.05f + 0.02f, 1e-6);
  v = resolution_file::Instrumental_Terms(1, 1, 30.0f, false);  // keV
  EXPECT_NEAR(v[resolution_file::Irf_Gauss], 0.3 * 0.3, 1e-6);
  EXPECT_NEAR(v[resolution_file::Irf_Shift], 0.04f, 1e-6);

  name_file(1, "no values  ireso 1\nASYM 0.01\n");
  Read_Resolution_File(1, 1);
  EXPECT_NE(lsu::trim(rf::Run_Error_Text).find("at line 2: ASYM 0.01"), std::string::npos) << lsu::trim(rf::Run_Error_Text);
}
