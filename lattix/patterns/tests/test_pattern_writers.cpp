// The pattern writers: layouts of the free, monitor and XYDATA files, excluded
// points, and XYDATA files read back by the XYSigma reader.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "patterns_test_support.h"
#include "runtime_format.h"

namespace {

using namespace patterns_test;

// A constant-step pattern of n points from 10 in steps of 0.02, y = 100 + i, variance y.
dp::Diffraction_Pattern ramp(int n) {
  // The values are chosen so that a point can be told from its text: y of point i is 100 + i, so
  // 106 in a file means point 6, at x = 10.10. Tests that later change y or ymax alone leave the
  // other as it was.
  dp::Diffraction_Pattern p;
  dp::Allocate_Diffraction_Pattern(p, n);
  for (int i = 1; i <= n; ++i) {
    p.x(i) = 10.0f + 0.02f * static_cast<float>(i - 1);
    p.y(i) = 100.0f + static_cast<float>(i);
    p.sigma(i) = p.y(i);
  }
  p.xmin = p.x(1);
  p.xmax = p.x(n);
  p.step = 0.02f;
  p.constant_step = true;
  // The ramp rises throughout, so its last point is the maximum.
  p.ymax = p.y(n);
  latx_string_utilities::assign_text(p.title, "ramp");
  return p;
}

TEST(PatternWriters, FreeFormatLayoutAndRange) {
  dp::Diffraction_Pattern p = ramp(25);
  // Two halves, one of each sign, show how whole counts are rounded: 2.5 is written as 3 and -2.5
  // as -3, away from zero. Rounding to even would give 2 and -2.
  p.y(1) = 2.5f;
  p.y(2) = -2.5f;
  const std::string path = (scratch_dir() / "ramp.dat").string();
  dp::Write_Pattern_Free(path, p);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  std::vector<std::string> lines = file_lines(path);
  // One header line, then ten values a line: 25 points fill lines of 10, 10 and 5. The header ends
  // at 10 + 24 * 0.02 = 10.48.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      10.000000       0.020000      10.480000  ramp");
  EXPECT_EQ(lines[1], "       3      -3     103     104     105     106     107     108     109     110");
  EXPECT_EQ(lines[3], "     121     122     123     124     125");

  // The lower limit falls between point 5 (10.08) and point 6 (10.10). The file must start at
  // point 6, and its header must give that point's position, not the limit asked for. The 20
  // points left fill two lines below the header.
  dp::Write_Pattern_Free(path, p, {}, 10.09f);
  lines = file_lines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 15), "      10.100000");
  EXPECT_EQ(lines[1].substr(0, 8), "     106");
}

// Points 3 and 4 are excluded together, so the nearest points kept are 2 and 5, and both take (102
// + 105) / 2 = 103.5. Averaging with the direct neighbour would mix in an excluded value. Only y
// is replaced: sigma of point 3 stays 103.
TEST(PatternWriters, ExcludedPointsTakeTheMeanOfTheirNeighbours) {
  const bool flags[6] = {false, false, true, true, false, false};
  for (const bool monitor : {false, true}) {
    // The writers change the pattern they are given, so each pass needs a fresh ramp. With a
    // shared one the second writer would find 103.5 already in place and pass without doing
    // anything.
    dp::Diffraction_Pattern p = ramp(6);
    const std::string path = (scratch_dir() / "excluded.dat").string();
    if (monitor)
      dp::Write_Pattern_Monitor_Format(path, p, std::span<const bool>(flags));
    else
      dp::Write_Pattern_Free(path, p, std::span<const bool>(flags));
    EXPECT_FLOAT_EQ(p.y(3), 0.5f * (102.0f + 105.0f));
    EXPECT_FLOAT_EQ(p.y(4), 0.5f * (102.0f + 105.0f));
    EXPECT_FLOAT_EQ(p.sigma(3), 103.0f);
  }
}

TEST(PatternWriters, MonitorFormatLayout) {
  dp::Diffraction_Pattern p = ramp(10);
  latx_string_utilities::assign_text(p.radiation_kind, "neutrons_cw");
  latx_string_utilities::assign_text(p.scat_var, "2theta");
  p.conv(1) = 1.909f;
  p.t_sample = 295.0f;
  p.monitor = 5000.0f;
  const std::string path = (scratch_dir() / "monitor.dat").string();
  const bool with_sigma = true;
  dp::Write_Pattern_Monitor_Format(path, p, {}, {}, {}, &with_sigma);
  const std::vector<std::string> lines = file_lines(path);
  // Five header lines, then the ten intensities on two lines and their ten deviations on two more.
  // The record holds variances, so the writer takes the square root on the way out.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], "neutrons_cw 2theta, Wavelength (angstroms):    1.90900");
  EXPECT_EQ(lines[3], "    10    295.000     0.000    1               0.0            5000.0");
  EXPECT_EQ(lines[4], "    10.00000     0.02000    10.18000");
  EXPECT_EQ(lines[5].substr(0, 28), "        101.00        102.00");
  EXPECT_EQ(lines[7].substr(0, 14), "         10.05");  // sqrt(101)

  // Without the request for deviations their two lines go, leaving seven, and the flag in columns
  // 28 to 32 of the fourth line, 1 above, becomes 0.
  dp::Write_Pattern_Monitor_Format(path, p);
  EXPECT_EQ(file_lines(path).size(), 7u);
  EXPECT_EQ(file_lines(path)[3].substr(27, 5), "    0");

  // Only the ymax field is raised, the counts stay small: the writer judges by the field. It
  // reports an error and still writes the file, with a warning as an extra fourth line, hence 8
  // lines instead of 7.
  p.ymax = 2.0e9f;
  dp::Write_Pattern_Monitor_Format(path, p);
  EXPECT_TRUE(dp::Err_Pattern);
  EXPECT_EQ(file_lines(path)[3].substr(0, 20), "!  Warning! Maximum ");
  EXPECT_EQ(file_lines(path).size(), 8u);
}

// A time-of-flight pattern up to a million microseconds with up to a thousand million counts:
// the three writers widen their fields where the values would not fit, and each file reads back
// through its reader as the pattern it was written from.
TEST(PatternWriters, LargeValuesAreWrittenWholeAndReadBack) {
  dp::Diffraction_Pattern p;
  const int n = 86;
  dp::Allocate_Diffraction_Pattern(p, n);
  // x runs from 150000 to 150000 + 85 * 10000 = 1000000 and y up to 1e9. All of these are
  // multiples of 10000 or 1e7 that a float holds exactly, so a difference after reading back comes
  // from the file and not from building the pattern.
  for (int i = 1; i <= n; ++i) {
    p.x(i) = 150000.0f + 10000.0f * static_cast<float>(i - 1);
    p.y(i) = 1000.0f * p.x(i);
    p.sigma(i) = p.y(i);
  }
  p.xmin = p.x(1), p.xmax = p.x(n), p.step = 10000.0f, p.ymax = p.y(n);
  p.constant_step = true;
  latx_string_utilities::assign_text(p.title, "tof");
  latx_string_utilities::assign_text(p.scat_var, "TOF");
  const bool with_sigma = true;
  struct writer_case {
    const char* file;
    const char* mode;
  };
  for (const writer_case& c : {writer_case{"tof.dat", "FreeFormat"}, writer_case{"tof.q84", "Q84"},
                               writer_case{"tof.xys", "XYSIGMA"}}) {
    SCOPED_TRACE(c.file);
    const std::string path = (scratch_dir() / c.file).string();
    // Each writer works on its own copy, because the result is compared with p and a writer may
    // alter its argument.
    dp::Diffraction_Pattern written = p;
    // One side is made a std::string so that the text is compared; two const char pointers would
    // compare addresses.
    if (c.mode == std::string("FreeFormat")) dp::Write_Pattern_Free(path, written);
    if (c.mode == std::string("Q84")) dp::Write_Pattern_Monitor_Format(path, written, {}, {}, {}, &with_sigma);
    if (c.mode == std::string("XYSIGMA")) dp::Write_Pattern_XYSigma(path, written);
    ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
    // Formatted output in the Fortran manner fills a field with asterisks when the number does not
    // fit, so a single one means a lost value.
    for (const std::string& line : file_lines(path)) EXPECT_EQ(line.find('*'), std::string::npos) << line;
    const dp::Diffraction_Pattern back = read_ok(path, c.mode);
    ASSERT_EQ(back.npts, n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_FLOAT_EQ(back.x(i), p.x(i)) << i;
      EXPECT_FLOAT_EQ(back.y(i), p.y(i)) << i;
    }
  }
}

TEST(PatternWriters, XydataFileReadsBackAsWritten) {
  dp::Diffraction_Pattern p = ramp(30);
  latx_string_utilities::assign_text(p.scat_var, "2theta");
  latx_string_utilities::assign_text(p.radiation_kind, "xrays_cw");
  p.conv(1) = 1.5406f;
  p.conv(2) = 1.5444f;
  p.conv(3) = 0.5f;
  p.t_sample = 12.5f;
  p.t_setting = 10.0f;
  const std::string path = (scratch_dir() / "ramp.xy").string();
  // The flags mark points 7, 12 and 35. The array is longer than the pattern of 30 points, so 35
  // has no point behind it, and 30 - 2 = 28 points are written.
  const bool flags[40] = {false, false, false, false, false, false, true,  false, false, false,
                          false, true,  false, false, false, false, false, false, false, false,
                          false, false, false, false, false, false, false, false, false, false,
                          false, false, false, false, true,  false, false, false, false, false};
  dp::Write_Pattern_XYSigma(path, p, std::span<const bool>(flags));
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  const std::vector<std::string> lines = file_lines(path);
  EXPECT_EQ(lines[3], "FILE: " + path + "   Wavelengths:   1.54060  1.54440  0.50000");
  EXPECT_EQ(lines[4], "TEMP    12.500    10.000");
  EXPECT_EQ(lines[5], "INTER   1.0000  1.0000  2 0.02000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
  // Excluded entries beyond the written range are listed, but the count is of the points written.
  EXPECT_EQ(lines[6], "! MONITOR & N POINTS          0.0      28");
  EXPECT_EQ(lines[8], "! Excluded points (absent in the file):     7    12    35");

  const dp::Diffraction_Pattern back = read_ok(path, "XYSIGMA");
  ASSERT_EQ(back.npts, 28);
  EXPECT_EQ(trimmed(back.title), "ramp");
  EXPECT_FLOAT_EQ(back.t_sample, 12.5f);
  EXPECT_FLOAT_EQ(back.t_setting, 12.5f);
  EXPECT_TRUE(back.constant_step);
  // i runs over the original points and j over those in the file, which closes the gaps: original
  // point 8 is read back as point 7, and point 13 as point 11.
  int j = 0;
  for (int i = 1; i <= 30; ++i) {
    if (flags[i - 1]) continue;
    ++j;
    EXPECT_NEAR(back.x(j), p.x(i), 1e-5);
    EXPECT_FLOAT_EQ(back.y(j), p.y(i));
    // Both sides are variances, 101 to 130, so the reader has to return variances as well.
    EXPECT_NEAR(back.sigma(j), p.sigma(i), 1e-3);
  }
}

// A Dtt1 of a thousand or more takes a wider field, where it was written as asterisks.
TEST(PatternWriters, XydataFileLineByScatteringVariable) {
  dp::Diffraction_Pattern p = ramp(3);
  p.conv(1) = 1000.5f;
  const std::string path = (scratch_dir() / "tof.xy").string();
  // The scattering variable selects the end of the FILE line: conv(1) and conv(2) for "TOF",
  // nothing after the path for "Distance". The whole line is compared, so a stray tail fails too.
  for (const auto& [var, tail] : {std::pair<const char*, std::string>{"TOF", "   TOF Dtt1, Dtt2:  1000.50000    0.00000"},
                                  std::pair<const char*, std::string>{"Distance", ""}}) {
    latx_string_utilities::assign_text(p.scat_var, var);
    dp::Write_Pattern_XYSigma(path, p);
    EXPECT_EQ(file_lines(path)[3], "FILE: " + path + tail);
  }
}

TEST(PatternWriters, ExcludedListKeepsItsWidth) {
  // A plain bool array, since std::vector<bool> packs its elements and cannot be viewed as a span
  // of bool. The trailing parentheses set every flag to false.
  std::unique_ptr<bool[]> flags(new bool[6400]());
  // Flag k * 100 counts from zero and so marks point k * 100 + 1: 101, 201, up to 5001. All lie
  // beyond the five points of the pattern, whose count therefore stays 5.
  for (int k = 1; k <= 50; ++k) flags[k * 100] = true;
  dp::Diffraction_Pattern p = ramp(5);
  const std::string path = (scratch_dir() / "many.xy").string();
  dp::Write_Pattern_XYSigma(path, p, std::span<const bool>(flags.get(), 6400));
  const std::vector<std::string> lines = file_lines(path);
  // 256 characters hold 42 indices of six columns and four columns of the 43rd.
  EXPECT_EQ(lines[8].size(), std::string("! Excluded points (absent in the file):").size() + 256);
  // The 43rd index is 4301, which in six columns is two blanks and four digits; the cut leaves its
  // first four columns.
  EXPECT_EQ(lines[8].substr(lines[8].size() - 4), "  43");
  EXPECT_EQ(lines[6], "! MONITOR & N POINTS          0.0       5");
}

// The count of the MONITOR line is that of the points the file holds, as the
// reader reads them back: excluded points inside the range written, across
// its ends and beyond it.
TEST(PatternWriters, XydataCountIsThatOfThePointsWritten) {
  // The range 10.1 to 10.4 covers points 6 to 21, which is 16 points. In the third case only 6, 7
  // and 21 of the six excluded points lie inside it, so 16 - 3 = 13 are written.
  const struct {
    std::vector<int> excluded;
    int written;
  } cases[] = {
      {{}, 16},
      {{8, 9, 10}, 13},            // inside the range, points 6 to 21
      {{4, 5, 6, 7, 21, 22}, 13},  // across its ends
      {{1, 2, 25, 30, 40}, 16},    // beyond it, past the pattern's points too
  };
  dp::Diffraction_Pattern p = ramp(30);
  const std::string path = (scratch_dir() / "range.xy").string();
  for (const auto& c : cases) {
    // Declared inside the loop so that each case starts with no point excluded.
    bool flags[40] = {};
    for (const int k : c.excluded) flags[k - 1] = true;
    dp::Write_Pattern_XYSigma(path, p, std::span<const bool>(flags), 10.1f, 10.4f);
    ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
    const std::vector<std::string> lines = file_lines(path);
    EXPECT_EQ(lines[6], runtime_format::format_line("(a,f12.1,i8)", "! MONITOR & N POINTS ", 0.0f, c.written));
    int point_lines = 0;
    // Lines of points begin with a blank and the header lines do not, which gives a count
    // independent of the reader. The test for an empty line must come first, before its first
    // character is read.
    for (const std::string& line : lines) point_lines += !line.empty() && line[0] == ' ';
    EXPECT_EQ(point_lines, c.written);
    EXPECT_EQ(read_ok(path, "XYSIGMA").npts, c.written);
  }
}

TEST(PatternWriters, FailuresLeaveExistingFilesAlone) {
  // The file has content beforehand, so a writer that opened it before checking for points would
  // be noticed: opening for output would have emptied it.
  const std::string path = write_file("keep.dat", "old content\n");
  dp::Diffraction_Pattern empty;
  dp::Write_Pattern_Free(path, empty);
  EXPECT_TRUE(dp::Err_Pattern);
  EXPECT_EQ(file_lines(path), std::vector<std::string>{"old content"});

  dp::Diffraction_Pattern p = ramp(3);
  // The directory is never created, so the file cannot be opened although the pattern itself is
  // valid.
  const std::string bad = (scratch_dir() / "no_such_dir" / "x.dat").string();
  dp::Write_Pattern_XYSigma(bad, p);
  EXPECT_TRUE(dp::Err_Pattern);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " Error opening the file: " + bad + " for writing!");
}

}  // namespace
