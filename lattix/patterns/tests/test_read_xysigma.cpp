// The XYSigma reader: a real three-column file, plain files with header
// lines, XYDATA headers with scale factors and resampling, G(r) files, and
// damaged files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "patterns_test_support.h"
#include "runtime_format.h"

namespace {

using namespace patterns_test;

TEST(XYSigmaReader, RealThreeColumnFile) {
  // No header: line 1 is a point like the lines after it, not a title; every line is a point.
  const dp::Diffraction_Pattern p = read_ok(fixture("x3lactos.xye"), "XYSIGMA");
  ASSERT_EQ(p.npts, 4776);
  // The end of the file ends the points and leaves no error state behind for the caller.
  EXPECT_EQ(latx_string_utilities::findfmt_error, 0);
  EXPECT_FLOAT_EQ(p.x(1), 3.0f);
  EXPECT_FLOAT_EQ(p.y(1), 297.0f);
  EXPECT_NEAR(p.sigma(1), 13.2f * 13.2f, 1e-3);
  EXPECT_FLOAT_EQ(p.x(2), 3.005f);
  EXPECT_FLOAT_EQ(p.y(2), 296.0f);
  EXPECT_FLOAT_EQ(p.x(4776), 26.875f);
  EXPECT_FLOAT_EQ(p.xmax, 26.875f);
  EXPECT_FLOAT_EQ(p.x(1002), 8.005f);
  EXPECT_FLOAT_EQ(p.y(1002), 300.0f);
  EXPECT_NEAR(p.sigma(1002), 13.5f * 13.5f, 1e-3);
  EXPECT_NEAR(p.sigma(4776), 16.7f * 16.7f, 1e-3);
  EXPECT_NEAR(p.step, 0.005f, 1e-6);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(trimmed(p.title), "");
  EXPECT_EQ(trimmed(p.scat_var), "2theta");
  EXPECT_EQ(trimmed(p.radiation_kind), "unknown");
  EXPECT_EQ(trimmed(p.instr_name), " 10  - XYSIGMA");
}

// Line 1 is a point when it holds as many numbers as the data lines after it
// and they continue it, one step after it; otherwise it is the title.
TEST(XYSigmaReader, TheFirstLineIsAPointOnlyInTheFormOfTheLinesAfterIt) {
  struct first_line_case {
    const char* first;
    int npts;
    const char* title;
  };
  const std::string data = "! a comment\n\n10.1 110 3\n10.2 120 4\n10.3 130 5\n";
  const first_line_case cases[] = {
      {"10.0 100 2", 4, ""},                  // a point of three numbers
      {"10.0\t100\t2", 4, ""},                // tabs between them
      {"10.0 100", 3, "10.0 100"},            // two numbers before lines of three
      {"2023 11 17", 3, "2023 11 17"},        // a date: the points rise after it, not from it
      {"9.0 100 2", 3, "9.0 100 2"},          // a step of 1.1 before steps of 0.1
      {"10.05 100 2", 3, "10.05 100 2"},      // half a step before them
      {"10.009 100 2", 4, ""},                // a step within a tenth of theirs
      {"Lactose 300 K", 3, "Lactose 300 K"},  // words
  };
  for (const first_line_case& c : cases) {
    SCOPED_TRACE(c.first);
    const dp::Diffraction_Pattern p = read_ok(write_file("first.xye", std::string(c.first) + "\n" + data), "XYSIGMA");
    ASSERT_EQ(p.npts, c.npts);
    EXPECT_EQ(trimmed(p.title), c.title);
    EXPECT_FLOAT_EQ(p.x(p.npts), 10.3f);
    EXPECT_FLOAT_EQ(p.x(1), c.npts == 4 ? std::stof(c.first) : 10.1f);
  }
}

// A header line of two numbers before the points of a scan: the numbers
// count as a title, not as a point two degrees before a scan in steps of
// 0.02, which would make the pattern start at 2 with a mean step of
// 0.020341. Points in steps that vary (a time-of-flight scan, x written
// rounded) still take a first line that the steps continue.
TEST(XYSigmaReader, AHeaderOfTwoNumbersBeforeTheScanIsNoPoint) {
  std::string scan = "2 3\n";
  for (int i = 0; i <= 5800; ++i)
    scan += runtime_format::format_line("(f7.2,f8.1)", 4.0 + 0.02 * i, 100.0 + i % 7) + "\n";
  const dp::Diffraction_Pattern p = read_ok(write_file("header.xy", scan), "XYSIGMA");
  EXPECT_EQ(p.npts, 5801);
  EXPECT_FLOAT_EQ(p.x(1), 4.0f);
  EXPECT_FLOAT_EQ(p.xmax, 120.0f);
  EXPECT_NEAR(p.step, 0.02f, 1e-6);
  EXPECT_EQ(trimmed(p.title), "2 3");

  // steps of a thousandth of x, and steps of 1/30 written to three decimals
  std::string tof, thirds;
  for (int i = 0; i < 40; ++i) {
    tof += runtime_format::format_line("(f12.3,f8.1)", 10000.0 * std::pow(1.001, i), 50.0) + "\n";
    thirds += runtime_format::format_line("(f8.3,f8.1)", 5.0 + i / 30.0, 50.0) + "\n";
  }
  EXPECT_EQ(read_ok(write_file("tof.xy", tof), "XYSIGMA").npts, 40);
  EXPECT_EQ(read_ok(write_file("thirds.xy", thirds), "XYSIGMA").npts, 40);
}

TEST(XYSigmaReader, PlainHeaderLinesGiveLabelsAndTheHeaderText) {
  std::string text = "first line\n  Scattering variable: d-spacing\nTITLE  Sample A\n! a comment\nnot numbers\n"
                     "Legend_X d (A)\n";
  // Twelve points of x and y only, one of them with a zero y, then a line of zeros that ends the data.
  for (int i = 1; i <= 12; ++i) text += std::to_string(i) + ".0 " + std::to_string(i == 4 ? 0 : 10 * i) + "\n";
  text += "0 0 0\n13.0 130\n";
  const std::string path = write_file("plain.dat", text);
  dp::Diffraction_Pattern p;
  std::string header;  // the header lines come back whole, whatever the text held
  dp::Read_Pattern_File(path, p, "xysigma", &header);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  EXPECT_EQ(p.npts, 12);
  EXPECT_EQ(trimmed(p.title), "Sample A");
  EXPECT_EQ(trimmed(p.scat_var), "d-spacing");
  EXPECT_EQ(trimmed(p.legend_x), "d (A)");
  // No uncertainties in the file: the variance of a point is its count.
  EXPECT_FLOAT_EQ(p.sigma(3), 30.0f);
  EXPECT_FLOAT_EQ(p.sigma(4), 0.0f);
  EXPECT_FLOAT_EQ(p.step, 1.0f);
  const std::string expected = std::string("Scattering variable: d-spacing") + '\0' + "TITLE  Sample A" + '\0' +
                               "! a comment" + '\0' + "not numbers" + '\0' + "Legend_X d (A)" + '\0';
  EXPECT_EQ(header, expected);
}

// A file that names its X quantity only by its legend: the pair-distribution program's G(r)
// curve ("Legend_X    Distance", no "Scattering variable:" line) is of distances, where it was
// taken for 2theta by the range of its X; a scattering variable given wins over the legend, and
// a legend that names no such quantity leaves the choice to the X range.
TEST(XYSigmaReader, TheXLegendNamesTheScatteringVariableThatTheFileLeavesBlank) {
  const std::string points = "     0.50000   -0.3417310\n     0.51000   -0.3502690\n     0.52000   -0.3518710\n";
  const struct {
    const char* what;
    std::string text;
    const char* scat_var;
  } cases[] = {
      {"G(r) curve", "XYDATA\nTITLE Calculated PDF(r) for 'pbso4'\n# R           Gcalc(R)\nNPOINTS:      3\n"
                     "Legend_X    Distance\nLegend_Y      G(R)\n" + points, "Distance"},
      {"observed and calculated", "title\nLegend_X    Distance(Angstroms)\nLegend_Y      G(R)\n" + points, "Distance"},
      {"variable given", "XYDATA\nTITLE t\nScattering variable: 2theta\nNPOINTS:      3\nLegend_X    Distance\n"
                         "Legend_Y      G(R)\n" + points, "2theta"},
      {"time of flight", "title\nLegend_X Time of flight (us)\n1000 5\n2000 6\n3000 7\n", "TOF"},
      {"angle", "title\nLegend_X 2theta (deg)\n" + points, "2theta"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trimmed(read_ok(write_file("legend.xys", c.text), "XYSIGMA").scat_var), c.scat_var) << c.what;
}

TEST(XYSigmaReader, PointRules) {
  // A zero deviation among given ones has variance 1; a line of zeros before the eleventh point is a point.
  const std::string path =
      write_file("points.dat", "title\n1 100 10\n2 200 0\n3 0 0\n4 400 20 7\n5 500 20\n! skipped\n\n6 600 20\n");
  const dp::Diffraction_Pattern p = read_ok(path, "XYSIGMA");
  ASSERT_EQ(p.npts, 6);
  EXPECT_FLOAT_EQ(p.sigma(1), 100.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 1.0f);
  EXPECT_FLOAT_EQ(p.y(3), 0.0f);
  EXPECT_FLOAT_EQ(p.ycalc(4), 7.0f);
  EXPECT_FLOAT_EQ(p.x(6), 6.0f);
}

// An XYDATA file of four points with the given INTER and TEMP lines.
std::string xydata(const std::string& inter, const std::string& temp) {
  return "XYDATA\nTITLE  scaled\nCOND: none\nFILE: x\n" + temp + "\n" + inter +
         "\n! comment\n10.0 100 10\n10.1 200 20\n10.2 300 30\n10.3 400 40\n";
}

TEST(XYSigmaReader, XydataFactorsTemperatureAndResampling) {
  // Intensity factor 0.5: intensities and deviations halved.
  dp::Diffraction_Pattern p = read_ok(write_file("half.dat", xydata("INTER 1.0 0.5 0 0.0", "TEMP 295.5 300.0")),
                                      "XYSIGMA");
  ASSERT_EQ(p.npts, 4);
  EXPECT_FLOAT_EQ(p.y(2), 100.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 100.0f);
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.t_sample, 295.5f);
  EXPECT_FLOAT_EQ(p.t_setting, 295.5f);
  EXPECT_EQ(trimmed(p.title), "scaled");

  // Factors of zero or below are 1; flag 1 resamples onto the 0.05 grid by natural splines.
  p = read_ok(write_file("grid.dat", xydata("INTER 0.0 -2.0 1 0.05", "TEMP warm")), "XYSIGMA");
  ASSERT_EQ(p.npts, 7);
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_NEAR(p.x(2), 10.05f, 1e-5);
  EXPECT_NEAR(p.xmax, 10.3f, 1e-5);
  EXPECT_NEAR(p.y(2), 150.0f, 1e-2);   // a straight line is its own spline
  EXPECT_NEAR(p.y(7), 400.0f, 1e-2);
  EXPECT_NEAR(p.sigma(3), 400.0f, 0.5f);
  EXPECT_EQ(p.t_sample, 0.0f);
}

TEST(XYSigmaReader, PairDistributionFile) {
  const std::string text =
      "# pdf\n# title= Nickel powder\n#L r(A) G(r) dr dG(r)\n1.00 0.5 0.01 0.02\n1.01 0.7 0.01 0.03\n"
      "1.02 0.9 0.01 0.04\n";
  dp::Diffraction_Pattern p;
  std::string header(5, ' ');
  dp::Read_Pattern_File(write_file("nickel.gr", text), p, "XYSIGMA", &header);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(trimmed(p.title), "Nickel powder");
  EXPECT_FLOAT_EQ(p.y(2), 0.7f);
  EXPECT_NEAR(p.sigma(2), 0.03f * 0.03f, 1e-9);
  EXPECT_EQ(trimmed(p.scat_var), "Distance");
  EXPECT_EQ(trimmed(p.legend_y), "G(R)x1000");
  EXPECT_EQ(header, std::string("# pdf") + '\0' + "# title= Nickel powder" + '\0' + "#L r(A) G(r) dr dG(r)" + '\0');
  // Only the lower-case extension, from the last dot, selects the G(r) layout.
  EXPECT_EQ(trimmed(read_ok(write_file("nickel.GR", "t\n1 2 3\n2 3 4\n"), "XYSIGMA").scat_var), "2theta");
}

// The G(r) files of the pair-distribution programs of the field: a header of text lines, not all
// of them comments, ended by the last column line "#L" however it names the columns, then r,
// G(r), dr and dG(r). Their header lines were read as points and the file refused.
TEST(XYSigmaReader, PairDistributionFilesEndTheirHeaderAtTheColumnLine) {
  const std::string rows = "1.00 0.5 0.01 0.02\n1.01 0.7 0.01 0.03\n1.02 0.9 0.01 0.04\n";
  const struct {
    const char* what;
    std::string header;
    int lines;
  } cases[] = {
      {"fit result",
       "# PDF fit\n[structure]\nscale = 1.0\nqmax = 25.0\n#### start data\n#S 1\n#L r G(r) dr dG(r)\n", 7},
      {"transformed data",
       "[DEFAULT]\nversion = 2.0\ntitle= Nickel powder\ndataformat = QA\n\n#### start data\n#S 1\n"
       "#L r($\\AA$)  G($\\AA^{-2}$)  dr($\\AA$)  dG($\\AA^{-2}$)\n",
       8},
      // Tables of the history, each under its own "#L" line, before the column line: the header
      // ended at the distance between the last two "#L" lines, and the tables' rows were points.
      {"history with tables",
       "History written: Thu Mar 15 2007\n#S 1 - Sample\n#L 2theta  I\n1.0 100.0\n1.5 90.5\n2.0 81.9\n"
       "#S 2 - Corrections\n#L Q  A(Q)  P(Q)\n1.0 100.0 200.0\n1.5 90.5 181.0\n#### start data\n#S 1 - PDF\n"
       "#L r(A)  G(r)  d_r  d_Gr\n",
       13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dp::Diffraction_Pattern p;
    std::string header(400, ' ');
    dp::Read_Pattern_File(write_file("pdf.gr", c.header + rows), p, "XYSIGMA", &header);
    ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
    ASSERT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.x(1), 1.0f);
    EXPECT_FLOAT_EQ(p.y(3), 0.9f);
    EXPECT_NEAR(p.sigma(2), 0.03f * 0.03f, 1e-9);
    EXPECT_EQ(trimmed(p.legend_x), "Distance R(Angstroms)");
    EXPECT_EQ(std::count(header.begin(), header.end(), '\0'), c.lines);
  }
  EXPECT_EQ(trimmed(read_ok(write_file("titled.gr", cases[1].header + rows), "XYSIGMA").title), "Nickel powder");
  // A "#L" comment of a file of another layout is a comment line.
  const dp::Diffraction_Pattern plain =
      read_ok(write_file("plain.dat", "title\n#L two_theta counts\n" + rows), "XYSIGMA");
  EXPECT_EQ(plain.npts, 3);
  EXPECT_EQ(trimmed(plain.scat_var), "2theta");
}

TEST(XYSigmaReader, DamagedFilesAreRefused) {
  struct bad_case {
    const char* what;
    const char* name;
    const char* text;
    const char* message;
  };
  const bad_case cases[] = {
      {"empty file", "empty.dat", "", " Error in Intensity/Profile file, Number of points negative or zero!"},
      {"header only", "header.dat", "title\n! comment\n",
       " Error reading a profile DATA file of XYSigma format"},
      {"short XYDATA header", "short.dat", "XYDATA\nTITLE t\nCOND\n",
       " Error reading a profile DATA file of XYSigma format"},
      {"text in a point line", "text.dat", "title\n1 2 3\n2 x 3\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 3: \"2 x 3\""},
      {"NaN", "nan.dat", "title\n1 2 3\n2 NaN 3\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 3: \"2 NaN 3\""},
      // a point line without the deviation that the points before it give (a cut line), or the other way round
      {"deviation missing", "cut.dat", "title\n10.1 40 6.3\n10.2  42\n10.3 44 6.6\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 3: 2 values, the points before it give a "
       "deviation: \"10.2  42\""},
      {"deviation where the others have none", "two.dat", "title\n10.1 40\n10.2 42\n10.3 44 6.6\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 4: 3 values, the points before it give none: "
       "\"10.3 44 6.6\""},
      {"abscissa alone", "alone.dat", "title\n10.1 40 6.3\n10.2\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 3: 1 value, a point takes X and Y: \"10.2\""},
      {"tab before a cut line", "tab.dat", "title\n10.1 40 6.3\n10.2\t42\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 3: 2 values, the points before it give a "
       "deviation: \"10.2\t42\""},
      {"G(r) without the deviation", "cut.gr", "#L r(A) G(r)\n1.00 0.5 0.01 0.02\n1.01 0.7 0.01\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file - line 3: 3 values, the points before it give a "
       "deviation: \"1.01 0.7 0.01\""},
      {"G(r) without points", "none.gr", "# x\n#L r(A) G(r)\n",
       " Error in Intensity/Profile file, Number of points negative or zero!"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_error(write_file(c.name, c.text), "XYSIGMA"), c.message);
  }
}

// The numbers of the points are those that the free-format field reader and
// the format it builds give (the reading through them, line by line, is the
// reference): for numbers written in every form a file may hold (signs, many
// digits, exponents E and D, values halfway between two floats once rounded
// to double, large ones, values below the normal floats), with blank
// and comment lines, tabs, numbers run together and short or long lines
// among them.
TEST(XYSigmaReader, PointsAreReadAsTheFieldReaderReadsThem) {
  std::mt19937 random(4127);
  std::uniform_int_distribution<int> pick(0, 99);
  const auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + pick(random) % 10);
    return d;
  };
  const auto number = [&] {
    std::string t;
    const int sign = pick(random);
    if (sign < 10) t += '-';
    else if (sign < 15) t += '+';
    const int form = pick(random);
    if (form < 40) t += digits(1 + pick(random) % 6) + "." + digits(pick(random) % 8);
    else if (form < 55) t += digits(1 + pick(random) % 25) + "e-" + std::to_string(10 + pick(random) % 10);
    else if (form < 65) t += "." + digits(1 + pick(random) % 22);
    else if (form < 80) t += digits(1 + pick(random) % 3) + "." + digits(pick(random) % 5) + "eEdD"[pick(random) % 4] +
                             (pick(random) < 50 ? "-" : pick(random) < 50 ? "+" : "") + digits(1);
    else if (form < 85) t += "16777217" + std::string(pick(random) % 2 ? ".0" : "");  // halfway between two floats
    else if (form < 90) t += "9.99999999e18";  // large, its square still a float
    else if (form < 95) t += "1.1e-4" + digits(1);                                    // below the normal floats
    else t += "0.0";
    return t;
  };
  std::vector<std::string> lines{"title"};
  for (int i = 0; i < 3000; ++i) {
    const int kind = pick(random);
    std::string line = kind < 3 ? "! comment" : kind < 5 ? "" : kind < 7 ? "# comment" : "";
    if (kind >= 7) {
      const int fields = 3 + pick(random) % 3;  // every point with its deviation
      line = std::string(pick(random) % 3, ' ');
      for (int f = 0; f < fields; ++f) line += (f > 0 ? std::string(1 + pick(random) % 3, ' ') : "") + number();
      // a tab between two values (one in column 1 is no field separator)
      if (kind < 9) line[line.find(' ', line.find_first_not_of(' '))] = '\t';
      if (kind == 9) line = "1.5-2.5 3";
    }
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  const std::string path = write_file("forms.dat", text);

  // The reference: each data line through FindFMT with the fields "ffff" and its format.
  std::vector<std::array<float, 3>> expected;
  for (std::size_t k = 1; k < lines.size() && expected.size() < 2999; ++k) {
    std::string line = latx_string_utilities::fit_width(lines[k], 180);
    if (latx_string_utilities::is_blank(line) || line[0] == '!' || line[0] == '#') continue;
    std::string format(180, ' ');
    latx_string_utilities::FindFMT(0, line, "ffff", format);
    ASSERT_EQ(latx_string_utilities::findfmt_error, 0) << lines[k];
    float x = 0, y = 0, s = 0, c = 0;
    ASSERT_EQ(runtime_format::read_formatted(line, latx_string_utilities::trim(format), x, y, s, c), 0) << lines[k];
    if (expected.size() >= 10 && std::abs(x) < 1.0e-6f && y < 1.0e-6f && s < 1.0e-6f) break;
    expected.push_back({x, y, s});
  }
  const dp::Diffraction_Pattern p = read_ok(path, "XYSIGMA");
  ASSERT_EQ(p.npts, static_cast<int>(expected.size()));
  for (int j = 1; j <= p.npts; ++j) {
    const std::array<float, 3>& e = expected[static_cast<std::size_t>(j - 1)];
    EXPECT_EQ(std::memcmp(&p.x(j), &e[0], sizeof(float)), 0) << j << ": " << p.x(j) << " " << e[0];
    EXPECT_EQ(std::memcmp(&p.y(j), &e[1], sizeof(float)), 0) << j << ": " << p.y(j) << " " << e[1];
  }
}

// The real three-column file: each column read by the free-format reader
// (as its intensities) gives the same numbers bit for bit.
TEST(XYSigmaReader, RealFileReadsAsTheFreeFormatReaderReadsItsColumns) {
  const dp::Diffraction_Pattern xy = read_ok(fixture("x3lactos.xye"), "XYSIGMA");
  const std::vector<std::string> lines = file_lines(fixture("x3lactos.xye"));
  ASSERT_EQ(static_cast<int>(lines.size()), xy.npts);
  std::array<std::string, 3> columns;
  for (std::string& c : columns) c = "columns\n1 1 " + std::to_string(xy.npts) + "\n";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::istringstream words(lines[k]);
    for (std::string& c : columns) {
      std::string w;
      words >> w;
      c += w + "\n";
    }
  }
  for (int c = 0; c < 3; ++c) {
    const dp::Diffraction_Pattern free = read_ok(write_file("column.dat", columns[static_cast<std::size_t>(c)]), "FreeFormat");
    ASSERT_EQ(free.npts, xy.npts);
    for (int j = 1; j <= xy.npts; ++j) {
      const float v = c == 0 ? xy.x(j) : c == 1 ? xy.y(j) : std::sqrt(xy.sigma(j));
      if (c < 2) { EXPECT_EQ(v, free.y(j)) << "column " << c + 1 << " point " << j; }
      else EXPECT_EQ(xy.sigma(j), free.y(j) * free.y(j)) << "point " << j;
    }
  }
}

}  // namespace
