// Readers of laboratory X-ray formats: Socabim UXD, PANalytical CSV, UDF,
// JCP and XRDML, on real files and on small files of each layout.
#include <string>

#include "patterns_test_support.h"
#include "runtime_format.h"

namespace {

using namespace patterns_test;
using runtime_format::format_line;

// The readers here select by the mode name passed to read_ok and report through a
// Diffraction_Pattern whose points count from 1 and whose sigma holds the variance, not the
// deviation. That is why the tests compare sigma with the counts themselves.
TEST(SocabimReader, RealFiles) {
  // Angle and counts, tab-separated, no _STEPCOUNT: the arrays sized up to 160 degrees hold the data.
  dp::Diffraction_Pattern p = read_ok(fixture("BT86_.UXD"), "SOCABIM");
  ASSERT_EQ(p.npts, 2374);
  EXPECT_FLOAT_EQ(p.x(1), 3.0f);
  EXPECT_NEAR(p.x(2374), 39.999816f, 1e-4);
  EXPECT_NEAR(p.xmax, 39.999816f, 1e-4);
  EXPECT_FLOAT_EQ(p.y(1), 187.0f);
  EXPECT_FLOAT_EQ(p.y(1000), 340.0f);
  EXPECT_FLOAT_EQ(p.sigma(1000), 340.0f);
  EXPECT_FLOAT_EQ(p.y(2374), 269.0f);
  EXPECT_FLOAT_EQ(p.conv(1), 1.5406f);
  EXPECT_FLOAT_EQ(p.conv(2), 1.54439f);
  EXPECT_FLOAT_EQ(p.conv(3), 0.5f);
  EXPECT_EQ(trimmed(p.instr_name), "  9  - SOCABIM");

  // Count rates of 68 ranges: the first range is read; it holds more values
  // than the arrays sized up to 160 degrees; _2THETA comes after _START.
  p = read_ok(fixture("bruker.UXD"), "SOCABIM");
  // 72 points in steps of 5 from 34.4 end at 34.4 + 71 * 5 = 389.4, so the checks of x(72) and of
  // the count hold each other in place. An angle past 360 is valid input here.
  ASSERT_EQ(p.npts, 72);
  EXPECT_NEAR(p.x(1), 34.4f, 1e-5);
  EXPECT_NEAR(p.x(72), 389.4f, 1e-3);
  EXPECT_FLOAT_EQ(p.y(1), 2436.0f);
  EXPECT_FLOAT_EQ(p.y(11), 2314.0f);
  EXPECT_FLOAT_EQ(p.y(72), 2461.0f);
  // The variance of a rate is the rate divided by the step time, so a time of 1 s leaves it equal
  // to the rate and this file alone would not show the division. The _STEPTIME=2.0 of uxd() does.
  EXPECT_FLOAT_EQ(p.sigma(72), 2461.0f);  // step time 1 s
}

std::string uxd(const std::string& block, const std::string& data, const std::string& header) {
  return "; test\n_WL1=1.5406\n" + header + "_START=10.0\n_STEPSIZE=0.02\n_STEPTIME=2.0\n\n" + block + "\n" + data;
}

TEST(SocabimReader, DataModesAndSeparators) {
  const std::string count = "_STEPCOUNT=5\n";
  dp::Diffraction_Pattern p = read_ok(write_file("a.uxd", uxd("_CPS", "10 20 30 40 50\n", count)), "SOCABIM");
  ASSERT_EQ(p.npts, 5);
  // A rate of 30 counts per second over 2 s has variance 30 / 2 = 15. The same numbers under
  // _COUNTS, in the next file, keep the variance 30.
  EXPECT_FLOAT_EQ(p.sigma(3), 15.0f);
  // Five points from 10.0 in steps of 0.02 end at 10.0 + 4 * 0.02 = 10.08.
  EXPECT_NEAR(p.xmax, 10.08f, 1e-5);
  p = read_ok(write_file("b.uxd", uxd("_COUNTS", "10 20 30 40 50\n", count)), "SOCABIM");
  EXPECT_FLOAT_EQ(p.sigma(3), 30.0f);
  // Under _2THETACPS the first number of a line is its angle and the rest are rates, so each text
  // gives 2 * 3 = 6 points whatever separates the numbers. The third text has a blank line that
  // must not end the data; the last has a second range whose values must not be added.
  for (const char* data : {"10.00;1;2;3\n10.06;4;5;6\n", "10.00\t1\t2\t3\n10.06\t4\t5\t6\n",
                           "10.00,1,2,3\n\n10.06,4,5,6\n", "10.00 1 2 3\n10.06 4 5 6\n_2THETA=40\n7 8 9 10\n"}) {
    SCOPED_TRACE(data);
    p = read_ok(write_file("c.uxd", uxd("_2THETACPS", data, "")), "SOCABIM");
    ASSERT_EQ(p.npts, 6);
    // Point 4 is the first rate after the angle 10.06. Its variance is 4 / 2 = 2, by the step time
    // of 2 s.
    EXPECT_FLOAT_EQ(p.y(4), 4.0f);
    EXPECT_FLOAT_EQ(p.sigma(4), 2.0f);
  }
  // Without _STEPCOUNT and _STEPSIZE the point count is unknown.
  EXPECT_EQ(read_error(write_file("d.uxd", "_START=10\n_COUNTS\n1 2 3\n"), "SOCABIM"),
            " Error in Intensity file, Number of points negative or zero!");
  // No data keyword at all gives the message about the mode. A keyword with no values after it, as
  // in the next file, gives the one about the instrument instead.
  EXPECT_EQ(read_error(write_file("e.uxd", "_START=10\n_STEPSIZE=0.1\n"), "SOCABIM"),
            " Error on Socabim UXD Intensity file, check your mode parameter!");
  EXPECT_EQ(read_error(write_file("f.uxd", "_STEPSIZE=0.1\n_COUNTS\n\n"), "SOCABIM"),
            " Error on Socabim UXD Intensity file, check your instr parameter!");
  // Rates need the step time for their variance, so the file is refused rather than read with a
  // made-up time.
  EXPECT_EQ(read_error(write_file("g.uxd", "_STEPSIZE=0.1\n_CPS\n1 2 3\n"), "SOCABIM"),
            " Error on Socabim UXD Intensity file, count rates without a positive _STEPTIME");
  EXPECT_EQ(read_error(write_file("h.uxd", "_STEPSIZE=0.1\n_COUNTS\nNaN 2\n"), "SOCABIM"),
            " Error on Socabim UXD Intensity file, check your instr parameter!");
  // The data end at the header of a further range or a comment line; any other line that is not
  // numbers is an error of its line, not the end of the pattern.
  for (const char* end : {"_2THETA=40\n7 8\n", "; range 2\n7 8\n"}) {
    p = read_ok(write_file("i.uxd", uxd("_COUNTS", std::string("1 2 3\n4 5\n") + end, "")), "SOCABIM");
    EXPECT_EQ(p.npts, 5) << end;
  }
  EXPECT_EQ(read_error(write_file("j.uxd", uxd("_COUNTS", "1 2 3\n4 5\n6 7x 8\n9\n", "")), "SOCABIM"),
            " Error on Socabim UXD Intensity file, line 10: \"7x\" is not a number");
  // With an angle leading each line, a lone 10.02 is an angle without data and must not pass for a
  // count.
  EXPECT_EQ(read_error(write_file("k.uxd", uxd("_2THETACOUNTS", "10.00 1\n10.02\n", "")), "SOCABIM"),
            " Error on Socabim UXD Intensity file, line 9: no intensity in \"10.02\"");
}

TEST(PanalyticalReaders, RealCsvFile) {
  // The header has no "Data angle range": the range comes from the points.
  const dp::Diffraction_Pattern p = read_ok(fixture("210520step1_30min.csv"), "PANALYTICAL");
  ASSERT_EQ(p.npts, 4489);
  EXPECT_FLOAT_EQ(p.x(1), 5.00835563f);
  EXPECT_FLOAT_EQ(p.x(4489), 80.0085308f);
  EXPECT_FLOAT_EQ(p.xmin, 5.00835563f);
  EXPECT_FLOAT_EQ(p.xmax, 80.0085308f);
  EXPECT_FLOAT_EQ(p.y(1), 1719.0f);
  EXPECT_FLOAT_EQ(p.y(2001), 744.0f);
  EXPECT_FLOAT_EQ(p.sigma(2001), 744.0f);
  EXPECT_FLOAT_EQ(p.y(4489), 288.0f);
  // The mean spacing, (80.0085308 - 5.00835563) / 4488, is about 0.01671127. It lies more than the
  // four units in the last place that EXPECT_FLOAT_EQ allows from 0.0167113, so replacing the step
  // by that mean would fail here.
  EXPECT_FLOAT_EQ(p.step, 0.0167113f);
  EXPECT_FLOAT_EQ(p.conv(1), 1.540598f);
  EXPECT_FLOAT_EQ(p.conv(2), 1.544426f);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(trimmed(p.instr_name), " 13  - PANALYTICAL");
  EXPECT_EQ(trimmed(p.radiation_kind), "xrays_cw");
}

TEST(PanalyticalReaders, CsvLayoutAndDamage) {
  const std::string head = "Title 1,Quartz\nK-Alpha1 wavelength,1.5406\nData angle range,10.0,10.04\n"
                           "No. of points,3\n[Scan points]\nAngle,Intensity\n";
  // The second point uses a blank where the others use a comma; both must separate angle from
  // intensity.
  dp::Diffraction_Pattern p = read_ok(write_file("a.csv", head + "10.00,100\n10.02 200\n10.04,300\n"), "PANALYTICAL");
  ASSERT_EQ(p.npts, 3);
  // The comma after the key "Title 1" stays in the title.
  EXPECT_EQ(trimmed(p.title), ",Quartz");
  EXPECT_FLOAT_EQ(p.y(2), 200.0f);
  EXPECT_FLOAT_EQ(p.x(2), 10.02f);
  EXPECT_EQ(
      read_error(write_file("b.csv", head + "10.00,100\n10.02,200\n"), "PANALYTICAL"),
      " Error reading a profile CSV-DATA file: end of file - the file ends at line 8 after 2 of the 3 values that "
      "line 4 announces");
  EXPECT_EQ(read_error(write_file("c.csv", head + "10.00,100\n10.02,abc\n10.04,300\n"), "PANALYTICAL"),
            " Error reading a profile CSV-DATA file: the point 2, line 8, is not a pair of numbers: \"10.02,abc\"");
  EXPECT_EQ(read_error(write_file("d.csv", "[scan points]\nAngle,Intensity\n"), "PANALYTICAL"),
            " Error reading a profile CSV-DATA file: end of file");
  // A count of 0 that the file states has its own message, apart from the end-of-file one given
  // when the header or the points break off.
  EXPECT_EQ(read_error(write_file("e.csv", "No. of points,0\n[Scan points]\nAngle,Intensity\n"), "PANALYTICAL"),
            " Error in (Csv)Intensity file, Number of points negative or zero!");
  EXPECT_EQ(read_error(write_file("f.csv", "No. of points,3\n[Scan points]\n"), "PANALYTICAL"),
            " Error reading a profile CSV-DATA file: end of file");
}

TEST(PanalyticalReaders, UdfLayout) {
  // Range 10 to 10.2 in steps of 0.02: 11 points, one full line of eight counts and one of three.
  const std::string head = "UDF title\nLabdaAlpha1,          1.54060,/\nRatioAlpha21, 0.5,/\nDataAngleRange, 10.0, 10.2,/\n"
                           "ScanStepSize, 0.02,/\nRawScan\n";
  // Each count takes eight columns and a comma follows it, so a full line is 8 * 9 = 72
  // characters.
  const std::string line1 = format_line("(7(i8,','),i8,',')", 1, 2, 3, 4, 5, 6, 7, 8);
  dp::Diffraction_Pattern p =
      read_ok(write_file("a.udf", head + line1 + "\n" + format_line("(3(i8,','))", 9, 10, 11) + "/\n"),
              "PANALYTICAL");
  ASSERT_EQ(p.npts, 11);
  EXPECT_FLOAT_EQ(p.y(11), 11.0f);
  EXPECT_FLOAT_EQ(p.sigma(8), 8.0f);
  EXPECT_NEAR(p.x(11), 10.2f, 1e-5);
  EXPECT_FLOAT_EQ(p.conv(1), 1.5406f);
  EXPECT_FLOAT_EQ(p.conv(3), 0.5f);
  EXPECT_EQ(trimmed(p.title), "UDF title");
  EXPECT_TRUE(p.constant_step);
  EXPECT_EQ(
      read_error(write_file("b.udf", head + line1 + "\n"), "PANALYTICAL"),
      " Error reading a profile UDF-DATA file: end of file - the file ends at line 7 after 8 of the 11 values that "
      "line 5 announces");
  // Without a DataAngleRange line the count still comes out as 1, and the file is refused because
  // no value follows RawScan, not because the range is absent.
  EXPECT_EQ(read_error(write_file("c.udf", "title\nScanStepSize, 0.02,/\nRawScan\n"), "PANALYTICAL"),
            " Error reading a profile UDF-DATA file: end of file - the file ends at line 3 after 0 of the 1 values that "
            "line 2 announces");
}

TEST(PanalyticalReaders, JcpLayout) {
  const std::string head = "JCP title\n##$WAVELENGTH ALPHA1=1.5406\n## FIRSTX= 10.0\n## LASTX= 10.45\n"
                           "## LASTX=99\n## DELTAX= 0.05\n## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n";
  // The abscissa of a line is that of its first point; ordinates carry three implied decimals.
  const std::string data = "   10.000 " + format_line("(5i11)", 12345, 2000, 3000, 4000, 5000) + "\n" +
                           "   10.300 " + format_line("(5i11)", 6000, 7000, 0, 0, 0) + "\n## END=\n";
  const dp::Diffraction_Pattern p = read_ok(write_file("a.jcp", head + data), "PANALYTICAL");
  // NPOINTS decides the count. The range and step alone would give 0.45 / 0.05 + 1 = 10 points.
  ASSERT_EQ(p.npts, 7);
  EXPECT_FLOAT_EQ(p.y(1), 12.345f);
  // 7000 with three implied decimals is 7.0. The three zeros that fill up the second line lie
  // beyond the seventh point and are dropped.
  EXPECT_FLOAT_EQ(p.y(7), 7.0f);
  EXPECT_NEAR(p.x(5), 10.2f, 1e-5);
  // Point 6 opens the second line and takes that line's abscissa, 10.3. Counting on from 10.0
  // would give 10.0 + 5 * 0.05 = 10.25.
  EXPECT_NEAR(p.x(6), 10.3f, 1e-5);
  EXPECT_NEAR(p.xmax, 10.45f, 1e-5);  // "## LASTX=99" lacks the blank and is not read
  EXPECT_FLOAT_EQ(p.sigma(2), 2.0f);
  // Cutting 8 characters removes exactly the line "## END=" and its newline. All seven points are
  // still there, yet the file is refused: the end line is required.
  EXPECT_EQ(read_error(write_file("b.jcp", head + data.substr(0, data.size() - 8)), "PANALYTICAL"),
            " Error reading a profile JCP-DATA file: end of file");
  EXPECT_EQ(read_error(write_file("c.jcp", "t\n## NPOINTS= 0\n## END=\n"), "PANALYTICAL"),
            " Error reading a profile XRDML-DATA file: end of file");
  EXPECT_EQ(read_error(write_file("d.jcp", "t\n##$WAVELENGTH ALPHA1=x\n"), "PANALYTICAL"),
            " Error reading a profile  file: end of file");
  EXPECT_EQ(read_error(write_file("e.jcp", "t\n## NPOINTS= 3\n## END=\n"), "PANALYTICAL"),
            " Error reading a profile JCP-DATA file: end of file");
}

TEST(XrdmlReader, RealFiles) {
  struct xrdml_case {
    const char* file;
    int npts;
    float first_x;
    float last_x;
    float y1, y2, y_last;
    float ratio;
  };
  // test_area.xrdml holds 76 scans over the same range; their counts are summed. Version 2.1
  // (m54313_om2th_10.xrdml) writes the counts of its scan in a <counts> element.
  const xrdml_case cases[] = {
      {"empyrean.xrdml", 196, 30.05f, 41.75f, 8, 11, 6, 0.5f},
      {"test_scan.xrdml", 750, 15.01f, 29.99f, 9, 6, 13, 0.0f},
      {"test_area.xrdml", 75, 73.04f, 78.96f, 1554, 1807, 419, 0.5f},
      {"m54313_om2th_10.xrdml", 1800, 26.025f, 79.995f, 0, 0, 0, 0.5f},
  };
  for (const xrdml_case& c : cases) {
    SCOPED_TRACE(c.file);
    const dp::Diffraction_Pattern p = read_ok(fixture(c.file), "PANALYTICAL");
    ASSERT_EQ(p.npts, c.npts);
    EXPECT_NEAR(p.x(1), c.first_x, 1e-5);
    EXPECT_NEAR(p.x(p.npts), c.last_x, 1e-4);
    EXPECT_FLOAT_EQ(p.y(1), c.y1);
    EXPECT_FLOAT_EQ(p.y(2), c.y2);
    EXPECT_FLOAT_EQ(p.y(p.npts), c.y_last);
    // The variance is the count, summed over the scans where there are several. For the last file
    // this also pins that a count of 0 keeps variance 0.
    EXPECT_FLOAT_EQ(p.sigma(2), c.y2);
    EXPECT_FLOAT_EQ(p.conv(1), 1.540598f);
    EXPECT_FLOAT_EQ(p.conv(4), 1.39225f);
    EXPECT_FLOAT_EQ(p.conv(3), c.ratio);
  }
  // The first two counts and the last one of this file are 0, so the loop above would pass even if
  // no count were read. These points and the maximum show that the data arrived.
  const dp::Diffraction_Pattern p = read_ok(fixture("m54313_om2th_10.xrdml"), "PANALYTICAL");
  EXPECT_FLOAT_EQ(p.y(7), 2.0f);
  EXPECT_FLOAT_EQ(p.y(1336), 14602.0f);
  EXPECT_FLOAT_EQ(p.ymax, 14602.0f);
}

std::string xrdml(const std::string& wavelengths, const std::string& scans) {
  return "<xrdMeasurement>\n" + wavelengths +
         "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n"
         "<endPosition>20</endPosition>\n</positions>\n" +
         scans + "</xrdMeasurement>\n<intensities unit=\"counts\">1 1 1</intensities>\n";
}

const std::string block =
    "<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.55</kAlpha2>\n"
    "<kBeta unit=\"Angstrom\">1.39</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n";

TEST(XrdmlReader, ScansWavelengthsAndDamage) {
  const std::string two = "<intensities unit=\"counts\">  5   6 7</intensities>\n"
                          "<intensities unit=\"counts\">10 20 30</intensities>\n";
  // The wavelength lines must follow one another: a first kAlpha1 line alone is passed over.
  const dp::Diffraction_Pattern p =
      read_ok(write_file("a.xrdml", xrdml("<kAlpha1 unit=\"Angstrom\">9</kAlpha1>\n<other/>\n" + block, two)),
              "PANALYTICAL");
  // The two scans add up to 15, 26 and 37. Had the line after the measurement been added too, y(1)
  // would be 16. Three points from 10 to 20 give a step of 10 / 2 = 5.
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.y(1), 15.0f);
  EXPECT_FLOAT_EQ(p.sigma(3), 37.0f);
  EXPECT_FLOAT_EQ(p.step, 5.0f);
  EXPECT_FLOAT_EQ(p.conv(1), 1.54f);
  EXPECT_FLOAT_EQ(p.conv(2), 1.55f);

  const std::string eof = " Error reading a profile XRDML-DATA file: end of file while trying to read ";
  // Cutting the block at its last line leaves the three wavelengths without the ratio. The group
  // is read whole or not at all.
  EXPECT_EQ(read_error(write_file("b.xrdml", xrdml(block.substr(0, block.rfind("<ratio")), two)), "PANALYTICAL"),
            eof + "Wavelength");
  // The measurement holds no scan, and the one that follows it must not be taken in its place.
  EXPECT_EQ(read_error(write_file("c.xrdml", xrdml(block, "")), "PANALYTICAL"),
            eof + "<intensities unit=\"counts\">");
  EXPECT_EQ(read_error(write_file("d.xrdml", xrdml(block, "<intensities unit=\"counts\">1 2 3</intensities>\n"
                                                          "<intensities unit=\"counts\">1 2.5 3</intensities>\n")),
                       "PANALYTICAL"),
            " Error reading a profile XRDML-DATA file: the counts of scan 2 - line 11: a count is not a whole number");
  // Scans are summed point by point, so a later one must have as many counts as the first; a
  // shorter one is refused, not padded.
  EXPECT_EQ(read_error(write_file("e.xrdml", xrdml(block, "<intensities unit=\"counts\">1 2 3</intensities>\n"
                                                          "<intensities unit=\"counts\">1 2</intensities>\n")),
                       "PANALYTICAL"),
            " Error reading a profile XRDML-DATA file: the counts of scan 2 - line 11: 2 counts, where scan 1 has 3");
  EXPECT_EQ(read_error(write_file("f.xrdml", block), "PANALYTICAL"), eof + "positions axis=\"2Theta\"");
  EXPECT_EQ(read_error(write_file("g.raw", block), "PANALYTICAL"),
            " No PANalytical reader for the extension of the file: " + (scratch_dir() / "g.raw").string());
  // The extension selects the reader whatever its case, while an extension that has no reader, as
  // in g.raw above, is refused by name.
  EXPECT_EQ(read_ok(write_file("h.XRDML", xrdml(block, two)), "PANALYTICAL").npts, 3);
  // The scans of version 2 are <counts> elements, summed as the others are.
  const dp::Diffraction_Pattern v2 = read_ok(
      write_file("v2.xrdml", xrdml(block, "<counts unit=\"counts\">1 2 3</counts>\n"
                                          "<counts unit=\"counts\">10 20 30</counts>\n")),
      "PANALYTICAL");
  ASSERT_EQ(v2.npts, 3);
  EXPECT_FLOAT_EQ(v2.y(3), 33.0f);  // the <intensities> scan after </xrdMeasurement> is not one
  // A scan of 60000 counts stands on one line of 420000 characters.
  std::string counts;
  for (int i = 0; i < 60000; ++i) counts += "100000 ";
  const dp::Diffraction_Pattern wide = read_ok(
      write_file("wide.xrdml", xrdml(block, "<intensities unit=\"counts\">" + counts + "</intensities>\n")),
      "PANALYTICAL");
  EXPECT_EQ(wide.npts, 60000);
  // Checking the last count shows that the long line was read to its end and not cut at some
  // buffer width.
  EXPECT_FLOAT_EQ(wide.y(60000), 100000.0f);
}

}  // namespace
