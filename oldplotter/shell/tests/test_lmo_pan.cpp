// The PANalytical and Philips readers: real CSV and XRDML files give the
// library's points and the counts of a direct parse of the XML; UDF, JCAMP-DX
// and old Philips files by their layouts; several XRDML scans, counts per
// second, and failures that leave the store as it was.
#include <gtest/gtest.h>

#include "latx_diffraction_patterns.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "store_fixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace dp = latx_diffraction_patterns;

class LumeoPanalytical : public lumeo_store_testing::LumeoReaderTest {
 protected:
  // These two switches are globals that outlive a test, and XrdmlScans turns on counts per second.
  // They are cleared after the base set-up so that raw counts are the starting point whatever ran
  // before.
  void SetUp() override {
    LumeoReaderTest::SetUp();
    lumeo_settings::data_cps_given = false;
    lf::intensity_per_second = false;
  }
  static bool read(const std::string& name, int format = 13) { return read_as(name, format); }
  static bool read(const std::string& name, const std::string& text, int format = 13) {
    return read_as(name, text, format);
  }
};

TEST_F(LumeoPanalytical, RealFilesAgreeWithTheLibrary) {
  // The point counts are written out here as well as compared with the library, so that a short
  // read made alike by both readers would still be noticed.
  const struct {
    const char* file;
    int points;
  } files[] = {{"210520step1_30min.csv", 4489}, {"empyrean.xrdml", 196}, {"test_scan.xrdml", 750}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string path = std::string(SUITE_TEST_DATA) + "/" + f.file;
    // With the count back at zero each file becomes pattern 1, which the checks below index.
    lp::nb_patterns = 0;
    ASSERT_TRUE(read(path)) << lp::message;
    dp::Diffraction_Pattern pattern;
    dp::Read_Pattern_File(path, pattern, "PANALYTICAL");
    ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
    ASSERT_EQ(pattern.npts, f.points);
    ASSERT_EQ(lp::nombre_de_points(1), f.points);
    for (int i = 1; i <= f.points; ++i) {
      // X is compared with a tolerance because it may be computed from a range and a step with
      // different rounding; the counts are compared exactly.
      ASSERT_NEAR(lp::X(i, 1), pattern.x(i), 1.0e-4f) << i;
      ASSERT_EQ(lp::Y(i, 1), pattern.y(i)) << i;
    }
    EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.540598f);
    EXPECT_EQ(lp::QV_Format(1), 13);
  }
  // The XRDML counts equal those of a direct parse of the XML.
  const std::string path = std::string(SUITE_TEST_DATA) + "/empyrean.xrdml";
  // ElementTree puts the namespace in front of a tag name, so the script compares only the end of
  // the tag.
  std::ofstream("parse.py") << "import sys, xml.etree.ElementTree as E\n"
                               "for e in E.parse(sys.argv[1]).iter():\n"
                               "    if e.tag.endswith('intensities'): print(e.text)\n";
  ASSERT_EQ(suite_testing::run_program("python3", {"parse.py", path}, {.output = "counts.txt"}), 0);
  std::istringstream counts(suite_testing::read_file("counts.txt"));
  lp::nb_patterns = 0;
  ASSERT_TRUE(read(path));
  int i = 0;
  // The index rises before each comparison because the store counts from 1. After the loop it
  // holds the number of counts parsed, which the next check holds to 196, so an empty output file
  // cannot pass.
  for (float c; counts >> c;) EXPECT_EQ(lp::Y(++i, 1), c) << i;
  EXPECT_EQ(i, 196);
  EXPECT_EQ(lp::Diffractometer(1), "EMPYREAN");
  EXPECT_FLOAT_EQ(lf::lambda2, 1.540598f) << "a K-Alpha 1 beam: no second wavelength";
  EXPECT_FLOAT_EQ(lf::ratio_l2_l1, 1.0f);
}

// Each scan has five points from 10.0 to 10.4, a step of 0.1. Only the third count differs between
// scans: 100 in the first, 200 in the second, 300 in the third. The second count is zero on
// purpose, for the sigma checks.
std::string xrdml(int scans, const char* time = "2.0") {
  std::string text = "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<usedWavelength intended=\"K-Alpha\">\n"
                     "<kAlpha1 unit=\"Angstrom\">1.54056</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.54439</kAlpha2>\n"
                     "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n</usedWavelength>\n";
  for (int s = 0; s < scans; ++s)
    text += "<scan>\n<startPosition>10.0</startPosition>\n<endPosition>10.4</endPosition>\n"
            "<commonCountingTime unit=\"seconds\">" + std::string(time) + "</commonCountingTime>\n"
            "<intensities unit=\"counts\">400 0 " + std::to_string(100 * (s + 1)) + " 9 16</intensities>\n</scan>\n";
  return text + "</xrdMeasurements>\n";
}

TEST_F(LumeoPanalytical, XrdmlScans) {
  ASSERT_TRUE(read("three.xrdml", xrdml(3), 58)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 3);
  // Point 3 of the third scan is 300, so the scans are kept apart and in file order. Format 58 is
  // what this test uses for the file of several scans; the single-scan files here go through 13.
  EXPECT_EQ(lp::Y(3, 3), 300.0f);
  EXPECT_FLOAT_EQ(lp::X(5, 2), 10.4f);
  EXPECT_FLOAT_EQ(lf::lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(lf::ratio_l2_l1, 0.5f);
  EXPECT_EQ(lp::sigma(2, 1), 1.0f) << "no counts: a standard deviation of 1, a weight that a fit can use";

  // Counts per second with a counting time of 2 s.
  lumeo_settings::data_cps_given = lumeo_settings::data_cps = true;
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("one.xrdml", xrdml(1))) << lp::message;
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 200.0f);
  // The 400 counts in 2 s become 200 per second, and their sigma is 20 / 2 = 10: the root is taken
  // from the counts before the division. The point without counts keeps a sigma of 1, which is not
  // divided by the time.
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 10.0f);
  EXPECT_EQ(lp::sigma(2, 1), 1.0f);
  // A counting time of zero cannot serve as a divisor, and it is reported with the same message as
  // a missing item.
  EXPECT_FALSE(read("zero.xrdml", xrdml(1, "0")));
  EXPECT_EQ(lp::message, " \"commonCountingTime\" item not defined in the .XRDML file !");
  lumeo_settings::data_cps_given = false;

  // Two patterns at most: the third scan is refused with the warning, the two stay.
  lp::Max_Patterns = 2;
  ASSERT_TRUE(read("three.xrdml", 58)) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 2);
  // The read succeeds although a scan was dropped, so a caller learns of the dropped scan from the
  // message and not from the result.
  EXPECT_EQ(lp::message, "!! Max_Patterns =   2 in Lumeo.set !!");
}

TEST_F(LumeoPanalytical, UdfJcampAndPhilipsLayouts) {
  std::string udf = "SampleIdent,Quartz ,/\nDiffrType,PW1710,/\nLabdaAlpha1,1.54060,/\nLabdaAlpha2,1.54439,/\n"
                    "MonochromatorUsed,YES ,/\nDataAngleRange,10.0,10.38,/\nScanStepSize,0.02,/\nRawScan\n";
  // Eight values go on a line, giving lines of 8, 8 and 4. Each value is padded with four blanks,
  // and the ones after the first on a line also get a leading blank.
  for (int i = 0; i < 20; ++i) udf += std::string(i % 8 ? " " : "") + std::to_string(1000 + i).append(4, ' ') +
                                      (i % 8 == 7 || i == 19 ? "\n" : "");
  ASSERT_TRUE(read("q.udf", udf)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 20);
  EXPECT_EQ(lp::Y(20, 1), 1019.0f);
  // Point 20 lies 19 steps of 0.02 above 10.0, which is the 10.38 of the range line.
  EXPECT_FLOAT_EQ(lp::X(20, 1), 10.38f);
  EXPECT_EQ(lf::plot_title, "Quartz ") << "the text before \",/\"";
  EXPECT_EQ(lp::Diffractometer(1), "PW1710");
  EXPECT_FLOAT_EQ(lf::lambda2, 1.5406f) << "a monochromator: one wavelength";

  // JCAMP-DX: five values a record, the X of the others from the step; 1234 reads as 1.234.
  std::string jcp = "## TITLE=scan\n##$WAVELENGTH ALPHA1=1.5406\n## FIRSTX=20.0\n## LASTX=99\n## DELTAX=0.01\n"
                    "## NPOINTS=12\n## XYDATA= X++<Y..Y>\n";
  // Three records of five values make 15, but NPOINTS is 12, so the last three values must be left
  // out.
  for (int m = 0; m < 3; ++m) {
    char record[80];
    std::snprintf(record, sizeof record, "%9.3f %11s%11s%11s%11s%11s\n", 20.0 + 0.05 * m, m == 0 ? "1234" : "5.",
                  "6.", "7.", "8.", "9.");
    jcp += record;
  }
  jcp += "## END=\n";
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("s.jcp", jcp)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 12);
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 1.234f);
  // Point 7 is the second value of the second record. Point 4 takes its X from the step, 20.0 + 3
  // * 0.01, while point 6 opens the second record and agrees with the 20.05 printed there.
  EXPECT_FLOAT_EQ(lp::Y(7, 1), 6.0f);
  EXPECT_FLOAT_EQ(lp::X(4, 1), 20.03f);
  EXPECT_FLOAT_EQ(lp::X(6, 1), 20.05f);
  EXPECT_FLOAT_EQ(lf::THmax, 10.38f) << "no blank after LASTX=: the keyword does not match, the last range stays";

  // Old Philips: one block of N + 1 points in tenths of a degree.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("philips", "3\n1\n2.5\n100\n130\n10\n20\n30\n40\n")) << lp::message;
  // The first line gives N = 3, so four intensities follow the header values, and the last of
  // them, 40, must be point 4.
  ASSERT_EQ(lp::nombre_de_points(1), 4);
  EXPECT_FLOAT_EQ(lf::THstep, 3.0f / 2.5f);
  EXPECT_EQ(lp::Moniteur(1), 2.5f);
  EXPECT_EQ(lp::Y(4, 1), 40.0f);
  EXPECT_FALSE(lf::philips_multi);
}

TEST_F(LumeoPanalytical, FailuresLeaveTheStoreAsItWas) {
  ASSERT_TRUE(read("good.csv", "K-Alpha1 wavelength,1.54\nNo. of points,2\n[Scan points]\nAngle,Intensity\n"
                               "10,5\n11,6\n"));
  // The cases cover a missing data section, a bad header value, too few points, an unclosed
  // intensities element, a missing start position and an extension that does not suit the format.
  // The checks after them look for the two points of good.csv, with its last count of 6.
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"nodata.csv", "K-Alpha1 wavelength,1.54\n", "! Erroneous format !"},
      {"value.csv", "K-Alpha1 wavelength,x\n[Scan points]\n",
       "Error reading the \"K-Alpha1 wavelength\" line (line 1)"},
      {"short.csv", "No. of points,3\n[Scan points]\nAngle,Intensity\n10,5\n", "The file ends after 1 of 3 points"},
      {"nodata.udf", "SampleIdent,x,/\n", "! Erroneous format !"},
      {"noend.jcp", "## TITLE=x\n", "! Erroneous format !"},
      {"open.xrdml", "<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                     "<commonCountingTime unit=\"s\">1</commonCountingTime>\n<intensities unit=\"counts\">1 2\n",
       "! Erroneous format !"},
      {"nostart.xrdml", "<xrdMeasurements>\n", "\"<startPosition>\" string has not been found"},
      {"scan.txt", "1 2\n", "Extension and data file format not compatible"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read(c.name, c.text)) << c.name;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 2) << c.name;
    EXPECT_EQ(lp::Y(2, 1), 6.0f) << c.name;
  }
}

}  // namespace
