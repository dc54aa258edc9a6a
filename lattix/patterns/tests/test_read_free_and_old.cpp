// The free-format reader and the older instrument formats (old J4P, HRPT and
// NLS), on a real HRPT file and on small files of each layout.
#include <string>

#include "patterns_test_support.h"
#include "runtime_format.h"

namespace {

using namespace patterns_test;
using runtime_format::format_line;

TEST(FreeFormatReader, RealHrptFileReadsAsFreeFormatAndAsHrpt) {
  // Free format: the intensities that follow the range line; their variance is the count.
  const dp::Diffraction_Pattern free = read_ok(fixture("PSI_DMC.dat"), "FreeFormat");
  ASSERT_EQ(free.npts, 3200);
  EXPECT_FLOAT_EQ(free.x(1), 2.948f);
  EXPECT_NEAR(free.x(3200), 162.898f, 1e-3);
  EXPECT_FLOAT_EQ(free.y(1), 7444.0f);
  EXPECT_FLOAT_EQ(free.y(2000), 7863.0f);
  EXPECT_FLOAT_EQ(free.y(3200), 8561.0f);
  EXPECT_FLOAT_EQ(free.sigma(2000), 7863.0f);
  EXPECT_EQ(trimmed(free.title), "18000000., sample=\"NdNi4MgDx_V10mm_HI,a4=3.0,N18\"");
  EXPECT_EQ(trimmed(free.instr_name), "  0  - Free format");
  EXPECT_EQ(trimmed(free.legend_x), "2theta(degrees)");
  EXPECT_TRUE(free.constant_step);

  // HRPT: the block of standard deviations follows the intensities.
  const dp::Diffraction_Pattern hrpt = read_ok(fixture("PSI_DMC.dat"), "DMC");
  ASSERT_EQ(hrpt.npts, 3200);
  EXPECT_FLOAT_EQ(hrpt.y(2000), 7863.0f);
  EXPECT_FLOAT_EQ(hrpt.sigma(1), 81.5f * 81.5f);
  EXPECT_FLOAT_EQ(hrpt.sigma(2000), 87.7f * 87.7f);
  EXPECT_FLOAT_EQ(hrpt.sigma(3200), 89.7f * 89.7f);
  EXPECT_EQ(trimmed(hrpt.title), "HRPT, NdNi4MgDx_V_HI,a4=3.0,N18");
  EXPECT_EQ(trimmed(hrpt.instr_name), "  8  - DMC");
  EXPECT_EQ(trimmed(hrpt.radiation_kind), "neutrons_cw");
}

TEST(FreeFormatReader, RangeLinesAndHeaders) {
  std::string counts;
  for (int i = 1; i <= 11; ++i) counts += " 10" + std::string(i % 4 == 0 ? "\n" : ",");
  // Comments set labels and the temperature; the words after the range replace any earlier title.
  dp::Diffraction_Pattern p = read_ok(
      write_file("a.dat", "! TITLE: from comment\n# TSAMP 295.5\n! Scattering variable: d-spacing\n! Legend_X d (A)\n"
                          "first text\n"
                          "1000 5 1050 Sample A\n" + counts),
      "");
  EXPECT_EQ(p.npts, 11);
  EXPECT_EQ(trimmed(p.title), "Sample A");
  EXPECT_FLOAT_EQ(p.t_sample, 295.5f);
  EXPECT_EQ(p.t_setting, 0.0f);
  EXPECT_EQ(trimmed(p.scat_var), "d-spacing");
  EXPECT_FLOAT_EQ(p.x(2), 1005.0f);

  // Time of flight is recognised by the last abscissa; a BANK line gives count, start and step.
  std::string bank = "BANK 1 11" + std::string(32, ' ') + "     " + " 1000.0 5.0\n" + counts;
  p = read_ok(write_file("b.dat", bank), "");
  EXPECT_EQ(p.npts, 11);
  EXPECT_FLOAT_EQ(p.xmax, 1050.0f);
  EXPECT_EQ(trimmed(p.scat_var), "TOF");
  EXPECT_EQ(trimmed(p.legend_x), "TOF(micro-seconds)");

  // Seven text lines are allowed, the first is the title.
  p = read_ok(write_file("c.dat", "t1\nt2\nt3\nt4\nt5\nt6\nt7\n10 1 20\n" + counts), "");
  EXPECT_EQ(trimmed(p.title), "t1");
}

TEST(FreeFormatReader, DamagedFilesAreRefused) {
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += " 5";
  struct bad_case {
    const char* what;
    std::string text;
    const char* message;
  };
  const bad_case cases[] = {
      {"empty file", "", " End of file *.dat"},
      {"eight text lines", "1\n2\n3\n4\n5\n6\n7\n8\n10 1 20\n" + eleven,
       " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"},
      {"range as start, end, step", "10.0 110.0 0.05\n" + eleven,
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! - line 1: the first x, step and last "
       "x give no range of points"},
      {"ten points", "10 1 19\n" + eleven,
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! - line 1: the first x, step and last "
       "x give no range of points"},
      {"a range value that does not read whole", "title\n10 1/0 20\n" + eleven,
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! - line 2: value 2, \"1/0\", is not "
       "a number"},
      {"zero step", "10 0 19\n" + eleven,
       " Error in Intensity file, Step value was zero! - line 1: value 2, \"0\", is not a step"},
      {"missing intensity", "10 1 20\n 5 5 5 5 5 5 5 5 5 5\n",
       " Error in Intensity file, Number of intensities values is wrong!! - the file ends at line 2 after 10 of the "
       "11 values that line 1 announces"},
      {"text among intensities", "10 1 20\n 5 5 5 5 5 five 5 5 5 5 5\n",
       " Error in Intensity file, Number of intensities values is wrong!! - line 2: value 6, \"five\", is not a "
       "number"},
      {"NaN intensity", "10 1 20\n 5 5 5 5 5 NaN 5 5 5 5 5\n",
       " Error in Intensity file, Number of intensities values is wrong!! - line 2: value 6, \"NaN\", is not a number"},
      {"a slash ends the values early", "10 1 20\n 5 5 5 / 5 5 5 5 5 5 5\n",
       " Error in Intensity file, Number of intensities values is wrong!! - line 2: a \"/\" ends the values after 3 of "
       "the 11"},
      {"BANK line without numbers", "BANK one\n" + eleven,
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    dp::Diffraction_Pattern p;
    latx_string_utilities::assign_text(p.legend_x, "kept");
    dp::Read_Pattern_File(write_file("bad.dat", c.text), p);
    EXPECT_TRUE(dp::Err_Pattern);
    EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), c.message);
    // A rejected free-format file leaves the header texts as they were.
    EXPECT_EQ(trimmed(p.instr_name), "");
    EXPECT_EQ(trimmed(p.legend_x), "kept");
  }
}

// Lines of ten (count, intensity) pairs in the I2,F6.0 layout.
std::string pair_lines(int n, int count, int intensity) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += format_line("(i2,f6.0)", i == 2 ? 0 : count, static_cast<float>(intensity));
    if (i % 10 == 0 || i == n) text += "\n";
  }
  return text;
}

TEST(OldFormatReaders, OldJ4pHrptAndNls) {
  // Old J4P: the range line 10 0.05 150 gives 2801 points; a count of 0 counts as 1.
  dp::Diffraction_Pattern p = read_ok(write_file("old.j4p", "10 0.05 150\n" + pair_lines(2801, 2, 500)), "J4POLD");
  ASSERT_EQ(p.npts, 2801);
  EXPECT_FLOAT_EQ(p.sigma(1), 250.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 500.0f);
  EXPECT_FLOAT_EQ(p.xmax, 150.0f);
  EXPECT_EQ(trimmed(p.title), " No title: data format -> old J4P");
  EXPECT_EQ(trimmed(p.instr_name), "  1  - J4POLD");

  // HRPT: 20 points are enough; without a block of deviations the variance is the intensity.
  std::string hrpt = "title\nsecond\n1.0 0.1 2.9\n";
  for (int i = 1; i <= 20; ++i) hrpt += format_line("(f8.0)", 100.0f * i) + (i % 10 == 0 ? "\n" : "");
  p = read_ok(write_file("twenty.hrpt", hrpt), "HRPT");
  ASSERT_EQ(p.npts, 20);
  EXPECT_FLOAT_EQ(p.sigma(20), 2000.0f);
  EXPECT_EQ(read_error(write_file("nineteen.hrpt", "title\nsecond\n1.0 0.1 2.8\n" + std::string(80, '1') + "\n"),
                       "HRPT"),
            " Number of points too low! check your instr parameter!");
  const std::string first_line = hrpt.substr(0, hrpt.find('\n', 25) + 1);
  EXPECT_EQ(read_error(write_file("short.hrpt", first_line), "HRPT"),
            " Error in Intensity file (intensities), check your instr parameter! - the file ends at line 4 after 10 of "
            "the 20 values that line 3 announces");

  // NLS: two comment lines, then the range; 12 points in two blocks, the second holding two.
  const std::string nls = "! first comment\n! second\n1.0 0.5 6.5\n" + format_line("(10f8.0)", 1.f, 2.f, 3.f, 4.f, 5.f,
                                                                                    6.f, 7.f, 8.f, 9.f, 10.f) +
                          "\n" + format_line("(10f8.0)", 0.f, 2.f, 2.f, 2.f, 2.f, 2.f, 2.f, 2.f, 2.f, 2.f) + "\n" +
                          format_line("(2f8.0)", 11.f, 12.f) + "\n" + format_line("(2f8.0)", 3.f, 0.f) + "\n";
  p = read_ok(write_file("a.nls", nls), "NLS");
  ASSERT_EQ(p.npts, 12);
  EXPECT_EQ(trimmed(p.title), "! first comment");
  EXPECT_FLOAT_EQ(p.sigma(1), 1.0f);  // a zero deviation counts as 1, the first point included
  EXPECT_FLOAT_EQ(p.sigma(2), 4.0f);
  EXPECT_FLOAT_EQ(p.y(12), 12.0f);
  EXPECT_FLOAT_EQ(p.sigma(11), 9.0f);
  EXPECT_FLOAT_EQ(p.sigma(12), 1.0f);
  EXPECT_EQ(trimmed(p.radiation_kind), "xrays_cw");
  EXPECT_EQ(read_error(write_file("b.nls", nls.substr(0, nls.rfind(format_line("(2f8.0)", 3.f, 0.f)))), "NLS"),
            " Error in (NLS) Intensity file, check your instr parameter!2 - the file ends at line 6 after 10 of the 12 "
            "values that line 3 announces");
}

}  // namespace
