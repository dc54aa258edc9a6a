// The reading of data files into the store: the driver (comment lines and their
// header keywords, extension check, counting, naming, wavelengths, a failed
// read that leaves the store as it was) and the reader of X,Y columns, checked
// against the library's pattern reader on a real file.
#include <gtest/gtest.h>

#include "latx_diffraction_patterns.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "store_fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;

// Writes small data files, reads them through lf::lecture_fichier and checks the points, sigmas,
// titles, wavelengths and messages left in the shared store. A good read usually adds a pattern
// after the held ones, while a refused one must leave the store as it was. X and Y are indexed by
// point and pattern, but sigma(i, 1) holds the sigmas of the last good read, whatever its pattern
// number. Many checks therefore depend on the order of the reads within a test. Two real files are
// compared with the library's own readers.
class LumeoFiles : public lumeo_store_testing::LumeoStoreTest {
 protected:
  // The wavelength has to go back to 0: a pattern whose file gives none takes the plotter's
  // current one, so a value left by another test would leak into this one.
  void SetUp() override {
    LumeoStoreTest::SetUp();
    lf::nb_files_on_screen = lf::num_file_on_screen = 0;
    lf::wavelength = 0.0f;
  }
  // Writes the file and reads it in the format; the outcome of the read.
  bool read(const std::string& name, const std::string& text, int format = 1) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reader opens it. Binary mode keeps the line ends exactly as written in the test.
    std::ofstream(name, std::ios::binary) << text;
    lp::message.clear();
    lf::numero_format = format;
    lf::data_file_name = name;
    lf::lecture_fichier();
    return lp::ok;
  }
};

TEST_F(LumeoFiles, ColumnsOfXYAndSigma) {
  // Four records give three points, since X = 2 occurs twice and its Y of 12, the first one, wins.
  // The last record is separated by a TAB and the empty line at the end is no point.
  ASSERT_TRUE(read("a.xy", "1 10\n2 12\n2 13\n3\t9\n\n")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 1);
  ASSERT_EQ(lp::nombre_de_points(1), 3) << "the second of two points of the same X is dropped";
  const float y[] = {10.0f, 12.0f, 9.0f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lp::X(i, 1), static_cast<float>(i));
    EXPECT_EQ(lp::Y(i, 1), y[i - 1]);
    EXPECT_FLOAT_EQ(lp::sigma(i, 1), std::sqrt(y[i - 1]));
  }
  EXPECT_EQ(lp::QV_Format(1), 10);
  EXPECT_EQ(lp::sigma_read(1), 1);
  EXPECT_EQ(lp::sigma_kind(1), 0);
  EXPECT_EQ(lp::data_file_features(1).short_name, "a.xy");
  EXPECT_EQ(lf::saved_nb_points, 3) << "the first pattern is kept";

  // Three fields: the sigmas of the file, a sigma of 0 among them (the fits
  // take 1 there, the exports write 0); a Y of 0 whose sigma is computed, or
  // of a root of 1e-5 or less, has the sigma 1.
  ASSERT_TRUE(read("b.xy", "5 100 7\n6 0 0\n")) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 2);
  // Pattern 2 was just read, yet its sigmas are found under index 1. The kind, by contrast, is
  // kept per pattern: 1 for sigmas taken from the file, 0 for those computed as square roots.
  EXPECT_EQ(lp::sigma(1, 1), 7.0f);
  EXPECT_EQ(lp::sigma(2, 1), 0.0f);
  EXPECT_EQ(lp::sigma_kind(2), 1);
  ASSERT_TRUE(read("c.xy", "5 0\n6 4\n7 1e-10\n8 -1e-4\n")) << lp::message;
  EXPECT_EQ(lp::sigma(1, 1), 1.0f);
  EXPECT_EQ(lp::sigma(2, 1), 2.0f);
  EXPECT_EQ(lp::sigma(3, 1), 1.0f);
  // The root is taken of the size of Y: -1e-4 gives 0.01. For 1e-10 the root is 1e-5, which is at
  // the limit and becomes 1.
  EXPECT_FLOAT_EQ(lp::sigma(4, 1), 0.01f);
  // One field: X counts the points; a count of 0 has the sigma 1.
  ASSERT_TRUE(read("d.dat", "4\n0\n16\n")) << lp::message;
  EXPECT_EQ(lp::X(3, 4), 3.0f);
  EXPECT_EQ(lp::Y(3, 4), 16.0f);
  EXPECT_EQ(lp::sigma(2, 1), 1.0f);

  // Format 16: X, a skipped value, Y; the refinement code is left as it was.
  lp::QV_Format(5) = -7;
  // Pattern 5 comes next, so its code was set to -7 beforehand to show that this reader does not
  // write it.
  ASSERT_TRUE(read("e.spc", "10 99 4\n11 98 9\n", 16)) << lp::message;
  EXPECT_EQ(lp::Y(1, 5), 4.0f);
  EXPECT_EQ(lp::Y(2, 5), 9.0f);
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 3.0f);
  EXPECT_EQ(lp::QV_Format(5), -7);
  EXPECT_FALSE(lf::fit_data_available);
}

TEST_F(LumeoFiles, HeadersOfTheFile) {
  // The three numbers after WAVE are the two wavelengths and their ratio. The keyword lines are
  // comments, so only the last two lines count as points.
  ASSERT_TRUE(read("w.xy", "! WAVE = 1.54 1.544 0.5\n# Diffractometer: J4Q\n\n10 1\n11 2\n")) << lp::message;
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.54f);
  EXPECT_FLOAT_EQ(lf::wavelength, 1.54f);
  EXPECT_FLOAT_EQ(lf::lambda2, 1.544f);
  EXPECT_FLOAT_EQ(lf::ratio_l2_l1, 0.5f);
  // The text after the colon is kept with its leading blank.
  EXPECT_EQ(lp::Diffractometer(1), " J4Q");
  EXPECT_EQ(lp::nombre_de_points(1), 2);

  // After XYDATA the second line is the title and the header runs to the sixth line; comment lines
  // may still follow before the points.
  ASSERT_TRUE(read("t.xy", "XYDATA\nThe title\nl3\nl4\nl5\nl6\n! more\n1 5\n2 6\n")) << lp::message;
  EXPECT_EQ(lf::plot_title, "The title");
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  EXPECT_EQ(lp::X(1, 2), 1.0f);
  ASSERT_TRUE(read("u.xy", "2theta counts\n----------\n1 5\n2 6\n3 7\n")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(3), 3);
  // The fourth line says 2, so the pair 5 5 after the second point is ignored.
  ASSERT_TRUE(read("v.chi", "title\nx\ny\n2\n1 4\n2 9\n5 5\n")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(4), 2) << "a .chi file holds the number of its points";
  // Only the lines between BEGIN and END are points, which leaves out 7 7.
  ASSERT_TRUE(read("g.int", "IGOR\nWAVES x y\nBEGIN\n1 2\n3 4\nEND\n7 7\n")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(5), 2);
  // The title line of the refinement program's X, Y, sigma files, with the
  // comment lines after it.
  ASSERT_TRUE(read("s.dat", "PbSO4 D1A, 300 K\n! WAVE = 1.912\n\n10.00 100 10\n10.05 121 11\n")) << lp::message;
  EXPECT_EQ(lf::plot_title, "PbSO4 D1A, 300 K");
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(6), 1.912f);
  EXPECT_EQ(lp::nombre_de_points(6), 2);
  EXPECT_EQ(lp::X(1, 6), 10.0f);
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 11.0f);
  EXPECT_EQ(lp::QV_Format(6), 10);

  // Wavelengths within 0.001 of each other count as one.
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(5), 1.54f) << "the later patterns took the plotter's wavelength";
  // Setting the count to 0 empties the store for the driver, so the comparison of wavelengths
  // starts again with the next file.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("l1.xy", "! WAVE = 1.5406\n1 1\n2 2\n"));
  // 1.5409 is 0.0003 from the first wavelength and counts as the same; 1.5420 in the third file is
  // 0.0014 away and does not. The common value stays that of the first file.
  ASSERT_TRUE(read("l2.xy", "! WAVE = 1.5409\n1 1\n2 2\n"));
  EXPECT_TRUE(lf::same_wavelength);
  EXPECT_FLOAT_EQ(lf::common_wavelength, 1.5406f);
  ASSERT_TRUE(read("l3.xy", "! WAVE : 1.5420\n1 1\n2 2\n"));
  EXPECT_FALSE(lf::same_wavelength);
  ASSERT_TRUE(read("l4.xy", "1 1\n2 2\n"));
  // The plotter's wavelength is the one read last, 1.5420, not the common 1.5406.
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(4), 1.5420f) << "a pattern without a wavelength takes the plotter's";
}

// A TAB is a blank on every line, the first included: the files that spreadsheets export read
// whole, behind a comment line too. A first line is a title when its first word does not read
// whole as a number, made of the characters of numbers or not, unless the line otherwise looks
// like a point of the data after it.
TEST_F(LumeoFiles, TabsAreBlanksAndATitleBeginsWithAWordThatIsNoNumber) {
  const struct {
    const char* text;
    int points;
    // A double, because X is compared exactly: 10.1 rounded to a float would differ from the
    // stored value.
    double first_x;
    // The last Y is 144 in the two-column cases, so 12 is its computed root; the case with a third
    // column expects the 9 written in the file.
    float last_sigma;
    const char* title;  // nullptr: the title is left as it was
  } cases[] = {
      {"10.0\t100\n10.1\t121\n10.2\t144\n", 3, 10.0, 12.0f, nullptr},
      {"! exported\n10.0\t100\n10.1\t121\n10.2\t144\n", 3, 10.0, 12.0f, nullptr},
      {"10.0\t100\t7\n10.1\t121\t8\n10.2\t144\t9\n", 3, 10.0, 9.0f, nullptr},
      {"\t10.0\t100\n10.1\t121\t\n10.2 \t144\n", 3, 10.0, 12.0f, nullptr},
      {"2theta\tIntensity\n10.1\t121\n10.2\t144\n", 2, 10.1, 12.0f, "2theta Intensity"},
      {"E9 data\n10.0 100\n10.1 121\n10.2 144\n", 3, 10.0, 12.0f, "E9 data"},
      {"e5 sample\n10.0 100\n10.1 121\n10.2 144\n", 3, 10.0, 12.0f, "e5 sample"},
      {"D2B PbSO4\n10.0 100\n10.1 121\n10.2 144\n", 3, 10.0, 12.0f, "D2B PbSO4"},
      {"1e1 100\n10.1 121\n10.2 144\n", 3, 10.0, 12.0f, nullptr},
      {"2024-03-12 scan\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "2024-03-12 scan"},
      {"12.03.2024 scan\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "12.03.2024 scan"},
      {"1,2-dichloroethane 300K\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "1,2-dichloroethane 300K"},
      {"1.2.3 data\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "1.2.3 data"},
      {"-1e data\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "-1e data"},
      {".5e data\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, ".5e data"},
      {"+ data\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "+ data"},
      {". data\n! WAVE = 1.54\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, ". data"},
      {"1.2.3 10\n10.1 121 11\n10.2 144 12\n", 2, 10.1, 12.0f, "1.2.3 10"},  // no point of three fields
      {"Scan 5\n10.1 121\n10.2 144\n", 2, 10.1, 12.0f, "Scan 5"},  // a word, never a number
  };
  for (const auto& c : cases) {
    // Each case starts with an empty store, so its points are in pattern 1. The title is preset
    // because a file without one must leave it alone, which the nullptr cases check.
    lp::nb_patterns = 0;
    lf::plot_title = "kept";
    ASSERT_TRUE(read("tab.dat", c.text)) << c.text << ": " << lp::message;
    EXPECT_EQ(lp::nombre_de_points(1), c.points) << c.text;
    EXPECT_EQ(lp::X(1, 1), c.first_x) << c.text;
    EXPECT_FLOAT_EQ(lp::sigma(c.points, 1), c.last_sigma) << c.text;
    EXPECT_EQ(lf::plot_title, c.title ? c.title : "kept") << c.text;
  }
  // A line that looks like a point of the data after it, whose first word is a mistyped number or
  // a number that is not finite, stays data and is refused naming its line.
  const struct {
    // The first line is compared with the next line of data, past blank and comment lines. "1.2.3
    // 10" has two fields like "2 20" and is refused as a bad point, whereas before lines of three
    // fields, as in the cases above, it was a title. The message names the columns expected from
    // the number of fields.
    const char* text;
    const char* message;
  } refused[] = {
      {"NaN 10\n2 20\n", "Error reading X and Y data (line 1)"},
      {"1.2.3 10\n2 20\n", "Error reading X and Y data (line 1)"},
      {"-e5 10\n2 20\n", "Error reading X and Y data (line 1)"},
      {"Inf\t10\n2 20\n", "Error reading X and Y data (line 1)"},
      {"1x 10 5\n\n! note\n2 20 4\n", "Error reading X, Y and sigmas data (line 1)"},
      {"NaN\n1\n2\n", "Error reading Y data (line 1)"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(read("bad.dat", c.text)) << c.text;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.text << lp::message;
  }
}

TEST_F(LumeoFiles, MulticolumnFileGivesOnePatternPerColumn) {
  ASSERT_TRUE(read("first.xy", "1 1\n2 2\n"));
  // Five fields per line make one X and four Y columns. The new patterns replace the one already
  // held, so the count is 4 and not 5.
  ASSERT_TRUE(read("m.dat", "10 1 2 3 4\n11 5 6 7 8\n12 9 10 11 12\n")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 4);
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(lp::nombre_de_points(p), 3);
    EXPECT_EQ(lp::X(3, p), 12.0f);
    // The second line is 11 5 6 7 8, hence Y = 4 + p. The names count the X column as the first,
    // so pattern p is called column p + 1.
    EXPECT_EQ(lp::Y(2, p), static_cast<float>(4 + p));
    EXPECT_EQ(lp::sigma_read(p), 0);
  }
  EXPECT_EQ(lp::data_file_features(1).short_name, "column  2");
  EXPECT_EQ(lp::data_file_features(4).short_name, "column  5");
  // The pattern of column 5 is overwritten here: the count stays 4 and the new name appears at 4.
  ASSERT_TRUE(read("next.xy", "1 1\n2 2\n"));
  EXPECT_EQ(lp::nb_patterns, 4) << "a read after a multicolumn file takes the number of the last column";
  EXPECT_EQ(lp::data_file_features(4).short_name, "next.xy");
}

TEST_F(LumeoFiles, FailedReadsLeaveTheStoreAsItWas) {
  // This pattern is the reference for every case below: three points whose last Y is 30. It also
  // makes the store one of constant wavelength, which is why tof.xy is refused while it is held.
  ASSERT_TRUE(read("good.xy", "1 10\n2 20\n3 30\n"));
  const struct {
    const char* name;
    // A null text means that the file is not written, which is the case of a missing file. In the
    // semicolon cases the message shows how the fields were counted: "10.0;100" is one field, so
    // the error speaks of Y data alone.
    const char* text;
    int format;
    const char* message;
  } cases[] = {
      {"bad.xy", "1 10\n2 20\n3 x\n", 1, "Error reading X and Y data (line 3)"},
      {"nan.xy", "NaN 10\n2 20\n", 1, "Error reading X and Y data (line 1)"},
      {"dots.xy", "1.2.3 10\n2 20\n", 1, "Error reading X and Y data (line 1)"},
      // A field is read whole or not at all: no separator but the blank, the comma and the TAB.
      {"semi.xy", "10.0;100\n10.5;200\n", 1, "Error reading Y data (line 1)"},
      {"semi1.xy", "100\n200;5\n300\n", 1, "Error reading Y data (line 2)"},
      {"semi2.xy", "10.0 100\n10.5;200 3\n", 1, "Error reading X and Y data (line 2)"},
      {"repeat.xy", "10.0 100\n10.5 2*3\n", 1, "Error reading X and Y data (line 2)"},
      {"semi.chi", "t\nx\ny\n2\n1 4\n2 9;5\n", 1, "Error reading X and Y data (line 6)"},
      {"semi.int", "IGOR\nWAVES x y\nBEGIN\n1 2;3\nEND\n", 1, "Error reading X and Y data (line 4)"},
      {"title.xy", "Title only\n", 1, "title.xy file contains no data !!"},
      {"bad3.xy", "! head\n1 10 1\n2 20\n", 1, "Error reading X, Y and sigmas data (line 3)"},
      {"mbad.xy", "1 10 11 12\n2 20 21 22\n3 30\n", 1, "Error reading X and Y data (line 3)"},
      {"empty.xy", "! only\n# comments\n\n", 1, "empty.xy file contains no data !!"},
      {"tof.xy", "1200 5\n1300 6\n", 1, "! Constant wavelength data cannot be mixed with time of flight data !"},
      {"same.chi", "t\nx\ny\n2\n1 4\n1 9\n", 1, "!! Continuous points have same X =      1.00000 values !!"},
      {"short.chi", "t\nx\ny\n3\n1 4\n2 9\n", 1, "Error reading X and Y data (line 7)"},
      {"scan.txt", "1 2\n", 13, "Extension and data file format not compatible"},
      {"scan.udf", "1 2\n", 9, "Extension and data file format not compatible"},
      {"scan.TXT", "1 2\n", 15, "scan.TXT file contains no data !!"},
      {"noext", "1 2\n", 13, "Error reading the block header (line 1)"},
      {"absent.xy", nullptr, 1, "! ERROR OPENING THE absent.xy FILE !"},
  };
  for (const auto& c : cases) {
    if (c.text) {
      EXPECT_FALSE(read(c.name, c.text, c.format)) << c.name;
    } else {
      // The helper would create the file, so the driver is called directly here.
      lf::numero_format = c.format, lf::data_file_name = c.name;
      lf::lecture_fichier();
      EXPECT_FALSE(lp::ok);
    }
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    // A case that added a pattern would spoil the following ones too, so the whole held state is
    // checked after each.
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lf::nb_files_on_screen, 1) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 3) << c.name;
    EXPECT_EQ(lp::Y(3, 1), 30.0f) << c.name;
    // The sigmas share one place between reads, so a reader that filled it before it failed would
    // destroy those of the good pattern.
    EXPECT_FLOAT_EQ(lp::sigma(3, 1), std::sqrt(30.0f)) << c.name;
    EXPECT_EQ(lp::data_file_features(1).short_name, "good.xy") << c.name;
  }
  // A time-of-flight file into an empty store switches the plot to time of
  // flight.
  lp::nb_patterns = 0;
  // The same file was refused above; with no constant wavelength pattern held it is accepted and
  // changes the legend of the axis.
  ASSERT_TRUE(read("tof.xy", "1200 5\n1300 6\n"));
  EXPECT_TRUE(lp::tof_data);
  EXPECT_EQ(lp::x_legend_text, "t.o.f. (microsec.)");
}

TEST_F(LumeoFiles, PointLimit) {
  // The limit is a global, so it is lowered for this test and put back at the end for the others.
  const int kept = lp::Max_Points;
  lp::Max_Points = 3;
  EXPECT_TRUE(read("three.xy", "1 1\n2 2\n3 3\n")) << "a file of MaxPoints points fits";
  // The refused fourth point must not be dropped silently: the read fails as a whole and three.xy
  // remains the only pattern.
  EXPECT_FALSE(read("four.xy", "1 1\n2 2\n3 3\n4 4\n"));
  EXPECT_EQ(lp::message, "! NPTS = 4. Please increase MaxPoints in \"lumeo.set !");
  EXPECT_FALSE(read("four.chi", "t\nx\ny\n4\n1 1\n2 2\n3 3\n4 4\n"));
  EXPECT_EQ(lp::message, "! NPTS = 3. Please increase MaxPoints in \"lumeo.set !");
  EXPECT_EQ(lp::nb_patterns, 1);
  lp::Max_Points = kept;
}

// Gives n values, ten to a line, that run as i % 50. Point 49 is thus 49 and point 50 is 0, which
// the sigma checks below use.
std::string intensities(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i % 50) + (i % 10 == 0 ? "\n" : " ");
  return text + "\n";
}

TEST_F(LumeoFiles, FreeFormatGrid) {
  lf::plot_title = "kept";
  // The grid line asks for (100 - 10) / 0.05 + 1 = 1801 values, exactly as many as are written.
  ASSERT_TRUE(read("g.dat", "10.0 0.05 100.0\n" + intensities(1801), 2)) << lp::message;
  EXPECT_EQ(lf::plot_title, "kept") << "three numbers alone leave the title";
  ASSERT_TRUE(read("g.dat", "! WAVE = 1.2\n10.0 0.05 100.0 My sample\n" + intensities(1801), 2)) << lp::message;
  EXPECT_EQ(lf::plot_title, "My sample");
  ASSERT_EQ(lp::nombre_de_points(2), 1801);
  EXPECT_FLOAT_EQ(lp::X(1801, 2), 100.0f);
  EXPECT_EQ(lp::Y(49, 2), 49.0f);
  // 50 % 50 is 0, whose root would be 0, so it is raised to 1; point 49 has the root of 49, which
  // is 7.
  EXPECT_EQ(lp::sigma(50, 1), 1.0f) << "a zero intensity has sigma 1";
  EXPECT_FLOAT_EQ(lp::sigma(49, 1), 7.0f);
  EXPECT_EQ(lp::QV_Format(2), 0);
  EXPECT_EQ(lp::sigma_read(2), 1);
  EXPECT_EQ(lp::sigma_kind(2), 0);
  // Neither "title" nor "1 2" holds three numbers, so the third line is the grid: 5 to 6 by 0.1
  // makes 11 points, spread over lines of unequal length.
  ASSERT_TRUE(read("h.dat", "title\n1 2\n5 0.1 6\n1 2 3 4 5 6\n7 8 9 10 11\n", 2)) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(3), 11) << "the grid line is searched";
  // The grid has 9.99 / 0.01 + 1 = 1000 points. Such a quotient can come out just under 999 in
  // floating point, and cutting it down would lose the last point.
  ASSERT_TRUE(read("i.dat", "0 0.01 9.99\n" + intensities(1000), 2)) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(4), 1000);

  const struct {
    // Order, step and count of the grid are checked before the intensities. In the second case a
    // step of 5 does not fit between 10 and 11; in the fifth, 1 to 2 by 0.1 needs 11 values and
    // the file has 5.
    const char* text;
    const char* message;
  } failures[] = {
      {"20 0.1 10\n1 2\n", "! THmin <= THmax !"},
      {"10 5 11\n1 2\n", "! Problem with THmin, step & THmax !"},
      {"10 0 11\n1 2\n", "! Problem with THmin, step & THmax !"},
      {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\n1 0.1 2\n",
       " Error reading the \"2Theta_min step 2Theta_max\" line"},
      {"1 0.1 2\n1 2 3\n4 5\n", "Error reading the intensities: 5 of 11 values in the file"},
      {"1 0.1 2\n1 2 x\n", "Error reading the intensities (line 2)"},
  };
  for (const auto& f : failures) {
    EXPECT_FALSE(read("bad.dat", f.text, 2)) << f.text;
    EXPECT_NE(lp::message.find(f.message), std::string::npos) << f.text << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 4) << f.text;
  }
}

TEST_F(LumeoFiles, CountersAndIntensitiesOfOldJ4PFiles) {
  //          c|     I c|     I c|     I
  ASSERT_TRUE(read("j.dat", "! old J4P\n5.0 0.5\n6.0 Title\n 0     0 0   100 4   400\n", 3)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  // Intensity 0 is stored as 1 with sigma 1.
  EXPECT_EQ(lp::Y(1, 1), 1.0f);
  EXPECT_EQ(lp::sigma(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 10.0f);
  // Sigma is the root of intensity over counters: 400 / 4 gives 10. A counter of 0 counts as 1, so
  // the point before has the root of 100, also 10, and the mean number of counters is (1 + 1 + 4)
  // / 3 = 2.
  EXPECT_FLOAT_EQ(lp::sigma(3, 1), 10.0f);
  EXPECT_FLOAT_EQ(lp::X(3, 1), 6.0f);
  EXPECT_FLOAT_EQ(lf::mean_nb_counters, 2.0f);
  EXPECT_EQ(lp::sigma_kind(1), 1);
  EXPECT_EQ(lp::QV_Format(1), 1);
  ASSERT_TRUE(read("k.dat", "5.0 0.5 6.0\n 1   100 1   100\n", 3)) << "a short record reads as padded with blanks";
  // The record gives two of the three points; the third is blank and read as intensity 0, which
  // becomes 1.
  EXPECT_EQ(lp::Y(3, 2), 1.0f);
  // Drops the second pattern, so that the refusals below are checked against one held pattern.
  lp::nb_patterns = 1;
  // 5 to 10.5 by 0.5 makes 12 points. One record of 80 columns holds ten pairs even when its end
  // is blank, hence "10 of 12".
  EXPECT_FALSE(read("k.dat", "5.0 0.5 10.5\n 1   100 1   100\n", 3));
  EXPECT_NE(lp::message.find("10 of 12 points"), std::string::npos) << lp::message;
  EXPECT_FALSE(read("k.dat", "5.0 0.5 6.0\n 1   100 1   1x0 1   100\n", 3));
  EXPECT_NE(lp::message.find("(line 2)"), std::string::npos) << lp::message;
  EXPECT_FALSE(read("k.dat", "6.0 0.5 5.0\n 1   100 1   100\n", 3));
  EXPECT_NE(lp::message.find("! THmin <= THmax !"), std::string::npos) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 1);
}

TEST_F(LumeoFiles, IntensityAndSigmaRecordsOfBrookhavenFiles) {
  //                                  1       2       3       4       5       6
  //                                  7       8       9      10
  const std::string data =
      "1.0 0.5 6.5\n"
      "     100     200     300     400       0     600   "
      "  700     800     900    1000\n"
      "     100     200     300     400     500     600   "
      "  700       0     900    1000\n"
      "    1100     120\n"
      "      11    1200\n";
  // Records alternate: ten intensities, their ten sigmas, then the two remaining intensities and
  // their sigmas, which makes the 12 points from 1.0 to 6.5.
  ASSERT_TRUE(read("b.dat", data, 5)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 12);
  EXPECT_EQ(lp::Y(5, 1), 400.0f) << "a zero intensity takes the one of the point before";
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 10.0f) << "F8.1 reads the digits 100 as 10.0";
  // The sigma field holds 0 here and is raised to 1, so this format puts a floor under sigmas
  // taken from the file.
  EXPECT_EQ(lp::sigma(8, 1), 1.0f);
  EXPECT_EQ(lp::Y(12, 1), 120.0f);
  EXPECT_FLOAT_EQ(lp::sigma(12, 1), 120.0f);
  EXPECT_FLOAT_EQ(lp::X(12, 1), 6.5f);
  EXPECT_EQ(lp::QV_Format(1), 4);
  EXPECT_EQ(lp::sigma_kind(1), 1);
  // The third record holds intensities 11 and 12 but no sigma record follows it, so only the first
  // ten sigmas are there.
  EXPECT_FALSE(read("c.dat", "1.0 0.5 6.5\n     100\n     100\n     100\n", 5));
  EXPECT_NE(lp::message.find("Error reading the standard deviations: 10 of 12 points"), std::string::npos)
      << lp::message;
  EXPECT_FALSE(read("d.dat", "1.0 0.5 1.0\n     100\n     100\n", 5));
  EXPECT_NE(lp::message.find("! Problem with THmin, step & THmax !"), std::string::npos) << "a one-point grid";
  EXPECT_EQ(lp::nb_patterns, 1);
}

TEST_F(LumeoFiles, MonitorsAndSigmasOfQ84Files) {
  //                        I6 1X  F10.3     F10.3       I5     F10.1     F10.1
  const std::string head = "Q8.4 title\nl2\nl3\n     1  1.000     2.000    ";
  ASSERT_TRUE(read("q.dat", head + "0    1000.0     500.0\n1 0.5 2\n4 9 0\n", 6)) << lp::message;
  EXPECT_EQ(lf::plot_title, "Q8.4 title");
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 4.0f) << "(A / B) squared times I";
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 6.0f);
  EXPECT_EQ(lp::sigma(3, 1), 1.0f);
  EXPECT_EQ(lp::sigma_kind(1), 0);
  EXPECT_EQ(lp::QV_Format(1), 5);
  // With 0.5 in the first field the factor is not applied: intensity 4 has its plain root 2.
  ASSERT_TRUE(read("q.dat", head + "0       0.5     500.0\n1 0.5 2\n4 9 0\n", 6)) << lp::message;
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 2.0f);
  // The 1 before the two values announces a block of standard deviations after the intensities.
  // They replace the computed ones, and the kind becomes 1.
  ASSERT_TRUE(read("q.dat", head + "1       0.5     500.0\n1 0.5 2\n4 9 0\n     125     250       0\n", 6))
      << lp::message;
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 1.25f) << "F8.2 reads the digits 125 as 1.25";
  EXPECT_EQ(lp::sigma(3, 1), 0.0f) << "standard deviations read have no floor";
  EXPECT_EQ(lp::sigma_kind(3), 1);
  // The letter stands in the field of that flag, so the header line itself is refused.
  EXPECT_FALSE(read("q.dat", head + "x       0.5     500.0\n1 0.5 2\n4 9 0\n", 6));
  EXPECT_NE(lp::message.find("Error reading line 4"), std::string::npos) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 3);
}

TEST_F(LumeoFiles, CountersAndIntensitiesOfJ4QFiles) {
  std::string records;
  // 123 records of ten pairs and one of four make the 1234 points announced in the header.
  for (int r = 1; r <= 124; ++r) {
    for (int j = 1; j <= (r < 124 ? 10 : 4); ++j) records += " 4     400";
    records += "\n";
  }
  // The title starts after the 32 dashes of the second line. Nine numbers follow the third line
  // and may be spread over several lines; the third of them is the start angle, 10.0, and the
  // ninth the step, 0.05.
  const std::string head = "line 1\n" + std::string(32, '-') + "J4Q title\nline 3\n1 2 10.0 4 5\n6 7 8 0.05\n";
  ASSERT_TRUE(read("q.j4q", head + "1234\n" + records, 4)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 1234);
  EXPECT_EQ(lf::plot_title, "J4Q title");
  EXPECT_FLOAT_EQ(lp::X(1234, 1), 10.0f + 1233 * 0.05f);
  EXPECT_FLOAT_EQ(lp::sigma(1234, 1), 10.0f);
  EXPECT_EQ(lp::QV_Format(1), 3);
  EXPECT_EQ(lp::sigma_kind(1), 1);
  const struct {
    // The end angle is worked out from start, step and count: 170 with two points 20 apart ends at
    // 190, above 180. A count of 1 is refused as a grid. The nine numbers stand on one line here,
    // which shifts the line of the count to 5.
    std::string text;
    const char* message;
  } failures[] = {
      {"line 1\nt\nl3\n1 2 190 4 5 6 7 8 0.05\n2\n 4     400 4     400\n", "! Erroneous format: THmin > 180.00 !"},
      {"line 1\nt\nl3\n1 2 170 4 5 6 7 8 20\n2\n 4     400 4     400\n", "! Erroneous format: THmax > 180.00 !"},
      {"line 1\nt\nl3\n1 2 10 4 5 6 7 8 0.05\n   1\n 4     400\n", "! Problem with THmin, step & THmax !"},
      {"line 1\nt\nl3\n1 2 10 4 5 6 7 8 0.05\nxx\n 4     400\n", "Error reading line 5"},
      {"line 1\nt\nl3\n1 2 10 4\n", "Error reading line 4: 4 of 9 values in the file"},
  };
  for (const auto& f : failures) {
    EXPECT_FALSE(read("bad.j4q", f.text, 4)) << f.text;
    EXPECT_NE(lp::message.find(f.message), std::string::npos) << f.text << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1);
  }
}

TEST_F(LumeoFiles, RecordsUpToTheEndRecordOfJ5QFiles) {
  std::string records;
  // Each record has 80 columns, that is ten pairs, of which only the first is filled.
  for (int r = 1; r <= 100; ++r) records += " 2   400" + std::string(72, ' ') + "\n";
  const std::string head = "J5Q title\n                   0.050\n  10.000\n2000.0001000.000\n";
  // The negative intensity marks the end. 100 records make 1000 points, less the ten of the last
  // data record: 990.
  ASSERT_TRUE(read("q.dat", head + records + " 1 -1000\n", 7)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 990) << "the last data record before the end record is not kept";
  EXPECT_EQ(lf::plot_title, "J5Q title");
  EXPECT_FLOAT_EQ(lp::X(990, 1), 10.0f + 989 * 0.05f);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 20.0f) << "root of I f / c with f = M1 / M2 = 2";
  EXPECT_EQ(lp::Y(2, 1), 1.0f) << "a blank intensity becomes 1";
  // A blank counter counts as 1, so each record has (2 + 9 x 1) / 10 = 1.1 counters on average.
  EXPECT_FLOAT_EQ(lf::mean_nb_counters, 1.1f);
  EXPECT_EQ(lp::QV_Format(1), 6);
  // The only data record is the last before the end record and is not kept, so no points remain
  // and the grid is refused.
  EXPECT_FALSE(read("r.dat", head + " 2   400\n 1 -1000\n", 7));
  EXPECT_NE(lp::message.find("! Problem with THmin, step & THmax !"), std::string::npos) << lp::message;
  EXPECT_FALSE(read("r.dat", "t\n                   x.050\n", 7));
  EXPECT_NE(lp::message.find("Error reading the \"Step\" parameter"), std::string::npos) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 1);
}

TEST_F(LumeoFiles, TimesAndCountsOfVariableTimeFiles) {
  const std::string head = "1\n2\n3\n4\n1 0.5 2\n";
  //                            t         I     t         I     t         I
  const std::string data = head + "     1        10     2        10     3        10\n";
  ASSERT_TRUE(read("v.dat", data, 10)) << lp::message;
  // Each count is divided by its time and multiplied by 2, which equals the mean of the times 1, 2
  // and 3: 10 x 2 / 1 = 20, then 10, then 6.667. The sigma is the root of this scaled value.
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 20.0f);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), 10.0f);
  EXPECT_NEAR(lp::Y(3, 1), 6.667f, 1e-3);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), std::sqrt(20.0f));
  EXPECT_EQ(lp::QV_Format(1), 11);
  EXPECT_EQ(lp::sigma_kind(1), 1);
  // The grid from 1 to 4 by 0.5 has seven points. Five pairs fill the first record, so the zero
  // time in the second pair of the next record belongs to point 7, the one named in the message.
  EXPECT_FALSE(read("z.dat",
                    "1\n2\n3\n4\n1 0.5 4\n" + std::string(5, ' ') + "1        10" + std::string(5, ' ') +
                        "1        10" + std::string(5, ' ') + "1        10" + std::string(5, ' ') + "1        10" +
                        std::string(5, ' ') + "1        10\n" + std::string(5, ' ') + "1        10" +
                        std::string(5, ' ') + "0        10\n",
                    10));
  EXPECT_EQ(lp::message, " ! Zero time at     7point !");
  EXPECT_EQ(lp::nb_patterns, 1);
}

// A count or an angle field of the fixed-column formats that holds a sign or a point alone is no
// number: the file is refused at its line, where the fields were read as 0, and the store stays.
TEST_F(LumeoFiles, ASignOrAPointAloneInAFixedFieldIsRefused) {
  // A held pattern is needed to show that a refusal adds none and removes none.
  ASSERT_TRUE(read("held.xy", "1 5\n2 6\n3 7\n", 1)) << lp::message;
  const std::string q84 = "Q8.4 title\nl2\nl3\n     1  1.000     2.000    ";
  const std::string j5q = "J5Q title\n                   0.050\n  10.000\n2000.0001000.000\n";
  const std::string variable = "1\n2\n3\n4\n1 0.5 2\n";
  const struct {
    int format;
    // The blanks are part of the test: each sign or point has to stand inside its fixed field, so
    // adding or removing one moves it into a neighbouring field.
    std::string text, message;
  } cases[] = {
      {3, "5.0 0.5 6.0\n 1   100 1     - 1   100\n", "Error reading the counters and intensities (line 2)"},
      {3, "5.0 0.5 6.0\n 1   100 .   100 1   100\n", "Error reading the counters and intensities (line 2)"},
      {5, "1.0 0.5 2.0\n     100       -     300\n", "Error reading the intensities"},
      {6, q84 + "0         -     500.0\n1 0.5 2\n4 9 0\n", "Error reading line 4"},
      {7, "J5Q title\n                      +.\n", "Error reading the \"Step\" parameter"},
      {7, j5q + " 2   400 2     -\n 1 -1000\n", "Error reading the counters and intensities (line 5)"},
      {10, variable + "     1        10     -        10     3        10\n", "Error reading the times and counts (line 6)"},
      {10, variable + "     1        10     2         .     3        10\n", "Error reading the times and counts (line 6)"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read("bare.dat", c.text, c.format)) << c.text;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.text << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.text;
  }
}

// A real three-column file read as format 1 gives the points of the library's
// reader of X, Y and sigma; that reader takes the first line as the title, this
// one as the first point.
TEST_F(LumeoFiles, RealXYSigmaFileAgreesWithTheLibrary) {
  // The driver is called directly on the full path, because the helper would write a file of that
  // name.
  const std::string file = std::string(SUITE_TEST_DATA) + "/x3lactos.xye";
  lf::numero_format = 1;
  lf::data_file_name = file;
  lf::lecture_fichier();
  ASSERT_TRUE(lp::ok) << lp::message;
  latx_diffraction_patterns::Diffraction_Pattern pattern;
  // Passed by address, so it has to be a named variable that lives through the call. It asks the
  // library for standard deviations, which is what lp::sigma holds.
  const bool want_std_dev = true;
  latx_diffraction_patterns::Read_Pattern_File(file, pattern, "XYSIGMA", nullptr, &want_std_dev);
  ASSERT_FALSE(latx_diffraction_patterns::Err_Pattern) << latx_diffraction_patterns::Err_Pattern_Mess;
  const int n = lp::nombre_de_points(1);
  // The fixed count guards against both readers stopping early at the same point, which a
  // comparison of the two alone would not show.
  ASSERT_EQ(pattern.npts, 4776);
  ASSERT_EQ(n, pattern.npts);
  for (int i = 1; i <= pattern.npts; ++i) {
    // The file's values, as the library's single reals round them.
    ASSERT_EQ(static_cast<float>(lp::X(i, 1)), pattern.x(i)) << i;
    ASSERT_EQ(static_cast<float>(lp::Y(i, 1)), pattern.y(i)) << i;
    ASSERT_FLOAT_EQ(lp::sigma(i, 1), pattern.sigma(i)) << i;
  }
  EXPECT_EQ(lp::sigma_kind(1), 1);
}

// A real file of a grid line and intensities read as format 2 gives the points
// of the library's reader of the free format.
TEST_F(LumeoFiles, RealFreeFormatFileAgreesWithTheLibrary) {
  const std::string file = std::string(SUITE_TEST_DATA) + "/PSI_DMC.dat";
  lf::numero_format = 2;
  lf::data_file_name = file;
  lf::lecture_fichier();
  ASSERT_TRUE(lp::ok) << lp::message;
  latx_diffraction_patterns::Diffraction_Pattern pattern;
  latx_diffraction_patterns::Read_Pattern_File(file, pattern, "FreeFormat");
  ASSERT_FALSE(latx_diffraction_patterns::Err_Pattern) << latx_diffraction_patterns::Err_Pattern_Mess;
  ASSERT_EQ(pattern.npts, 3200);
  ASSERT_EQ(lp::nombre_de_points(1), pattern.npts);
  for (int i = 1; i <= pattern.npts; ++i) {
    ASSERT_NEAR(lp::X(i, 1), pattern.x(i), 1.0e-4f) << i;
    ASSERT_EQ(lp::Y(i, 1), pattern.y(i)) << i;
    // The library holds the variance here, so the sigma of the store is squared before the
    // comparison. The store has at least 1 where the intensity is 0, hence the maximum.
    ASSERT_FLOAT_EQ(lp::sigma(i, 1) * lp::sigma(i, 1), std::max(pattern.sigma(i), 1.0f)) << i;
  }
  EXPECT_EQ(lp::data_file_features(1).short_name, "PSI_DMC.dat");

  // The same file read as an HRPT file (format 8) carries the standard
  // deviations of its second block.
  lf::numero_format = 8;
  // The file name is still set, so the same file is read again and becomes pattern 2, while
  // sigma(i, 1) now holds the sigmas of this second read.
  lf::lecture_fichier();
  ASSERT_TRUE(lp::ok) << lp::message;
  latx_diffraction_patterns::Read_Pattern_File(file, pattern, "DMC");
  ASSERT_FALSE(latx_diffraction_patterns::Err_Pattern) << latx_diffraction_patterns::Err_Pattern_Mess;
  ASSERT_EQ(lp::nombre_de_points(2), pattern.npts);
  for (int i = 1; i <= pattern.npts; ++i) {
    ASSERT_NEAR(lp::X(i, 2), pattern.x(i), 1.0e-4f) << i;
    ASSERT_EQ(lp::Y(i, 2), pattern.y(i)) << i;
    // Again a variance in the library, but without the floor of 1, since these deviations come
    // from the file.
    ASSERT_FLOAT_EQ(lp::sigma(i, 1) * lp::sigma(i, 1), pattern.sigma(i)) << i;
  }
  EXPECT_EQ(lp::sigma_kind(2), 1);
  EXPECT_EQ(lp::QV_Format(2), 8);
  EXPECT_EQ(lf::plot_title, "HRPT, NdNi4MgDx_V_HI,a4=3.0,N18");
  // The grid of three points is satisfied by the first block, so the refusal comes from the
  // second, which has two values. Both good patterns must remain.
  EXPECT_FALSE(read("short.dat", "title\nline\n1 0.5 2\n1 2 3\n4 5\n", 8));
  EXPECT_NE(lp::message.find("Error reading the standard deviations: 2 of 3 values in the file"), std::string::npos)
      << lp::message;
  EXPECT_EQ(lp::nb_patterns, 2);
}

}  // namespace
