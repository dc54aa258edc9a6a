// Files of several patterns: the banks of ISIS profile files.
#include <string>
#include <vector>

#include "patterns_test_support.h"

namespace {

using namespace patterns_test;

const std::string three_banks =
    "Three banks\nheader line\nBANK 1\n1000 1 0.5\n1010 2 0.5\n! comment\n1020 3 0.5\n"
    "BANK 2\n2000 4 0.5\n2010 5 0.5\n0 0 0\n2020 9 9\nBANK 3\n3000 6 0.5\n3010 7 0.5\n";

TEST(MultiPatternFile, IsisBanks) {
  std::vector<dp::Diffraction_Pattern> patterns(5);
  int n = 5;
  dp::Read_Multi_Pattern_File(write_file("banks.dat", three_banks), patterns, n, "isis");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(n, 3);
  // Without "fac_y" the intensities are multiplied by 1000; a line of zeros ends a bank.
  EXPECT_EQ(patterns[0].npts, 3);
  EXPECT_FLOAT_EQ(patterns[0].y(3), 3000.0f);
  EXPECT_FLOAT_EQ(patterns[0].sigma(3), 250000.0f);
  EXPECT_FLOAT_EQ(patterns[0].step, 10.0f);
  EXPECT_EQ(patterns[1].npts, 2);
  EXPECT_FLOAT_EQ(patterns[1].xmax, 2010.0f);
  EXPECT_EQ(patterns[2].npts, 2);
  EXPECT_EQ(trimmed(patterns[2].title), "Three banks");
  EXPECT_EQ(trimmed(patterns[2].scat_var), "TOF");
  EXPECT_EQ(trimmed(patterns[4].instr_name), " 14  - isis");
  EXPECT_FALSE(patterns[0].constant_step);

  n = 2;
  dp::Read_Multi_Pattern_File(write_file("banks.dat", three_banks), patterns, n, "ISIS");
  EXPECT_TRUE(dp::Err_Pattern);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " Error in Intensity file, wrong number of patterns !");
}

TEST(MultiPatternFile, RalfBinsAndMissingSigmas) {
  // Bin edges 1, 2, 4, 8: three bins of width 1, 2 and 4; the sigma column is all zero.
  std::vector<dp::Diffraction_Pattern> patterns(1);
  int n = 1;
  dp::Read_Multi_Pattern_File(
      write_file("ralf.dat", "title\nfac_y 1\nBANK 1 RALF\n1 10 0\n2 20 0\n4 40 0\n8 0 0\n"), patterns, n, "ISIS");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  const dp::Diffraction_Pattern& p = patterns[0];
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.y(1), 10.0f);
  EXPECT_FLOAT_EQ(p.y(2), 10.0f);
  EXPECT_FLOAT_EQ(p.y(3), 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 4.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 10.0f);
}

TEST(MultiPatternFile, ModesAndDamage) {
  std::vector<dp::Diffraction_Pattern> patterns(3);
  const std::string path = write_file("banks.dat", three_banks);
  int n = 3;
  dp::Read_Multi_Pattern_File(path, patterns, n, "XYSIGMA");
  EXPECT_FALSE(dp::Err_Pattern);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(trimmed(patterns[2].source_file), path);
  n = 3;
  dp::Read_Multi_Pattern_File(path, patterns, n, "FXYE");
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), "Invalid Mode");
  n = 3;
  dp::Read_Multi_Pattern_File(path + "x", patterns, n, "ISIS");
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " The file " + path + "x doesn't exist");

  // A blank line inside a bank of points, or a line that is not three numbers, is a read error of its line.
  const std::pair<const char*, const char*> damaged[] = {
      {"t\nBANK 1\n1 2 3\n\n2 3 4\n", "a blank line among the points of the bank"},
      {"t\nBANK 1\n1 2 3\n2 3\n", "\"2 3\" is not a position, a count and its deviation"},
      {"t\nBANK 1\n1 2 3\n2 x 4\n", "\"2 x 4\" is not a position, a count and its deviation"},
      // several points a line, as in the banks of the GSAS layouts other than FXYE
      {"t\nBANK 1 4 1 RALF 1 2 1 0 ALT\n32 10 1\n96 30 1 128 40 1\n",
       "\"96 30 1 128 40 1\" holds more numbers than one point, a position, a count and its deviation"}};
  for (const auto& [text, detail] : damaged) {
    n = 3;
    dp::Read_Multi_Pattern_File(write_file("bad.dat", text), patterns, n, "ISIS");
    EXPECT_EQ(trimmed(dp::Err_Pattern_Mess),
              " Error reading an ISIS profile DATA file - line 4: " + std::string(detail))
        << text;
  }
  // Words after the three numbers are no further point.
  n = 3;
  dp::Read_Multi_Pattern_File(write_file("noted.dat", "t\nBANK 1\n1 2 3 first\n2 3 4\n"), patterns, n, "ISIS");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  EXPECT_EQ(patterns[0].npts, 2);
  // A bank without lines is an empty pattern.
  n = 3;
  dp::Read_Multi_Pattern_File(write_file("empty_bank.dat", "t\nBANK 1\nBANK 2\n1 2 3\n"), patterns, n, "ISIS");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  EXPECT_EQ(n, 2);
  EXPECT_EQ(patterns[0].npts, 0);
  EXPECT_FALSE(patterns[0].has_y);
  EXPECT_EQ(patterns[1].npts, 1);
}

}  // namespace
