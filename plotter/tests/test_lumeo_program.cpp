// The program lumeo-2006 started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit: the
// result file of the command line, the contour of it and three copies, the PNG
// export of that graph, the SVG export of a zoomed graph, the XY data file of a
// pattern, also after its change to d spacings, and the files it leaves at its
// exit; a UXD file with letters on a data line said so.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lumq_test_support.h"
#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// Runs the program in the scratch folder with the script and the arguments; HOME and QUARVEL
// are folders of the scratch folder.
suite_testing::scripted_run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  const fs::path suite = suite_testing::scratch_path() / "suite";
  fs::create_directories(suite);
  return suite_testing::run_scripted(LUMEO_PROGRAM, script, args,
                                     {"HOME=" + suite_testing::scratch_path().string(), "QUARVEL=" + suite.string()});
}

// Opens the pattern, sets the wavelength 1.5406 in the table of wavelengths (after a click on its
// close box, which does nothing, when close_box_first), goes to d spacings and writes the XY data
// file out; the program ends.
suite_testing::scripted_run convert_to_d_and_export(const std::string& pattern, const std::string& out,
                                                    bool close_box_first) {
  return run_scripted(std::string("timeout 60\n"
                                  "wait window 0\n"
                                  "button \"Loading preferences file\" 1\n"
                                  "command 0 40017\n"
                                  "wait dialog 129\n") +
                          (close_box_first ? "close dialog 129\n" : "") +
                          "cell 129 1305 2 1 1.5406\n"
                          "button 129 1\n"
                          "command 0 40209\n"
                          "wait dialog 183\n"
                          "button 183 1\n"
                          "file " + out + "\n"
                          "close window 0\n"
                          "wait exit\n",
                      {pattern});
}

// The number of different colours of a picture.
int colours(const QImage& picture) {
  std::set<QRgb> seen;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) seen.insert(picture.pixel(x, y));
  return static_cast<int>(seen.size());
}

// The script's lines that copy the profile three times and show the four as a contour.
const std::string contour_of_four = "command 0 40102\ncommand 0 40102\ncommand 0 40102\ncommand 0 40031\n";

// The global preferences file the program saved in the folder .qvs of HOME (the scratch folder).
fs::path saved_preferences() {
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path() / ".qvs"))
    if (entry.path().filename().string().starts_with("vintra")) saved.push_back(entry.path());
  EXPECT_EQ(saved.size(), 1u);
  return saved.empty() ? fs::path() : saved[0];
}

TEST(LumeoProgram, OpensAResultFileDrawsItsContourExportsItAndEnds) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait window 0\n"
                                        "button \"Loading preferences file\" 1\n"
                                        "grab window 0 " + shots + "single.png\n" + contour_of_four +
                                        "grab window 0 " + shots + "contour.png\n"
                                        "command 0 40044\n"
                                        "check 122 1022\n"
                                        "button 122 1\n"
                                        "file " + shots + "export.png\n"
                                        "button \"Hard Copy Options\" 1\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {result});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage single(QString::fromStdString(shots + "single.png"));
  const QImage contour(QString::fromStdString(shots + "contour.png"));
  const QImage exported(QString::fromStdString(shots + "export.png"));
  ASSERT_FALSE(single.isNull());
  ASSERT_FALSE(contour.isNull());
  ASSERT_FALSE(exported.isNull());
  EXPECT_GT(colours(single), 4);
  EXPECT_GT(colours(contour), 4);  // the bands of the intensities
  EXPECT_GT(colours(exported), 4);
  EXPECT_LE(exported.width(), contour.width());
  // At its exit it remembers the folder of the file and the file among the recent ones.
  const std::string recent = suite_testing::read_file(suite_testing::scratch_path() / "lumeo.mlf");
  EXPECT_NE(recent.find("pbso4.prf"), std::string::npos) << recent;
}

// The numbers of a line; empty when a word is no number.
std::vector<double> numbers_in(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (std::string w; in >> w;) {
    std::size_t used = 0;
    try {
      v.push_back(std::stod(w, &used));
    } catch (...) {
      return {};
    }
    if (used != w.size()) return {};
  }
  return v;
}

// The line fit of the old plotter (its command file of the lead sulphate
// example) writes PBSO4_PF.PMF; lumeo-2006 opens it from its command line (it
// said "Error in number of columns", and read as a line-fit file it looked for
// the number of points a line too early) and exports the fitted points, and
// the old plotter reads the file back with its peak.
// The script that exports the profile shown as an XY data file named out, and ends.
std::string xy_export_script(const std::string& out) {
  return "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40209\nwait dialog 183\n"
         "button 183 1\nfile " + out + "\nclose window 0\nwait exit\n";
}

TEST(LumeoProgram, OpensTheLineFitFileOfTheOldPlotterAndBothPlottersReadIt) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* f : {"doublet.cmd", "PBSO4.XRA"})
    fs::copy_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / f, dir / f, fs::copy_options::overwrite_existing);
  suite_testing::program_run quiet;
  quiet.output = (dir / "fit.txt").string();
  quiet.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LUMEO"};
  quiet.directory = dir.string();
  ASSERT_EQ(suite_testing::run_program(OLD_LUMEO_PROGRAM, {"doublet.cmd"}, quiet), 0)
      << suite_testing::read_file(dir / "fit.txt");
  std::vector<std::vector<double>> points;
  std::ifstream pmf(dir / "PBSO4_PF.PMF");
  int line_number = 0;
  for (std::string line; std::getline(pmf, line);)
    if (++line_number > 7) points.push_back(numbers_in(line));
  ASSERT_EQ(points.size(), 41u);  // 29.2 to 30.2 in steps of 0.025
  ASSERT_EQ(points[0].size(), 10u);  // the peak of the fit on the first line

  const std::string out = (dir / "fitted.xys").string();
  const suite_testing::scripted_run run = run_scripted(xy_export_script(out), {"PBSO4_PF.PMF"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::vector<double>> exported;
  std::ifstream xys(out);
  for (std::string line; std::getline(xys, line);)
    if (const auto v = numbers_in(line); v.size() >= 2) exported.push_back(v);
  ASSERT_EQ(exported.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(exported[i][0], points[i][0], 1e-4) << i;
    EXPECT_NEAR(exported[i][1], points[i][1], 1e-2) << i;
  }

  // The old plotter's reader: the last of its patterns is the peak, at its position and marker height.
  std::ofstream(dir / "read.cmd") << "FILE PBSO4_PF.PMF 100\nSAVE_AS_XY\n";
  ASSERT_EQ(suite_testing::run_program(OLD_LUMEO_PROGRAM, {"read.cmd"}, quiet), 0)
      << suite_testing::read_file(dir / "fit.txt");
  std::vector<std::vector<double>> peaks;
  std::ifstream xy(dir / "PBSO4_PF_PMF.XY");
  for (std::string line; std::getline(xy, line);)
    if (!line.starts_with("!"))
      if (const auto v = numbers_in(line); v.size() == 2) peaks.push_back(v);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_NEAR(peaks[0][0], points[0][5], 1e-4);
  EXPECT_NEAR(peaks[0][1], points[0][6], 1e-2);
}

// An .xy file (XYSIGMA) opened from the command line: its first line is a
// point when the points after it continue it, one step before them, as the
// library's reader has it, and a title otherwise ("PbSO4 test", or "2 3"
// before points from 10.00): lumeo-2006's export holds the 11 points of each
// from 10.00, where a file without a title gave up its first point.
TEST(LumeoProgram, AnXySigmaFileWithoutATitleKeepsItsFirstPoint) {
  const fs::path dir = suite_testing::scratch_path();
  std::string points;
  for (int i = 0; i <= 10; ++i)
    points += "10." + std::string(2 * i < 10 ? "0" : "") + std::to_string(2 * i) + " " + std::to_string(100 + i) + " 10.0\n";
  const struct {
    const char* name;
    std::string head;
    const char* title;
  } files[] = {{"notitle.xy", "", ""}, {"titled.xy", "PbSO4 test\n", "PbSO4 test"}, {"header.xy", "2 3\n", "2 3"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::ofstream(dir / f.name) << f.head << points;
    const std::string out = (dir / "exported.dat").string();
    fs::remove(out);
    const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                                         "wait window 0\n"
                                                         "button \"Loading preferences file\" 1\n"
                                                         "command 0 40209\n"
                                                         "wait dialog 183\n"
                                                         "button 183 1\n"
                                                         "file " + out + "\n"
                                                         "close window 0\n"
                                                         "wait exit\n",
                                                         {f.name});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string written = suite_testing::read_file(out);
    EXPECT_NE(written.find(std::string("\nTITLE: ") + f.title + "\n"), std::string::npos) << written;
    std::vector<std::vector<double>> exported;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);)
      if (const auto v = numbers_in(line); v.size() >= 2) exported.push_back(v);
    ASSERT_EQ(exported.size(), 11u) << written;
    EXPECT_NEAR(exported.front()[0], 10.0, 1e-4);
    EXPECT_NEAR(exported.front()[1], 100.0, 1e-3);
  }
}

// The line fit writes its title after the label " => TITLE: " (the old plotter's command file of the
// lead sulphate example: a blank title). lumeo-2006 shows the title that follows the label: the plot
// of the file is the plot of the same file whose first line holds the title alone, no title text for
// a blank one.
TEST(LumeoProgram, ALineFitFileShowsTheTitleAfterItsLabel) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* f : {"doublet.cmd", "PBSO4.XRA"})
    fs::copy_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / f, dir / f, fs::copy_options::overwrite_existing);
  suite_testing::program_run quiet;
  quiet.output = (dir / "fit.txt").string();
  quiet.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LUMEO"};
  quiet.directory = dir.string();
  ASSERT_EQ(suite_testing::run_program(OLD_LUMEO_PROGRAM, {"doublet.cmd"}, quiet), 0)
      << suite_testing::read_file(dir / "fit.txt");
  const std::string written = suite_testing::read_file(dir / "PBSO4_PF.PMF");
  const std::size_t first_end = written.find('\n');
  ASSERT_EQ(written.substr(0, first_end), " => TITLE: ");
  const std::string body = written.substr(first_end);
  // The picture lumeo-2006 shows of the line-fit file whose first line is given.
  const auto picture = [&](const std::string& first_line) {
    std::ofstream(dir / "PBSO4_PF.PMF") << first_line << body;
    const std::string shot = (dir / "shown.png").string();
    fs::remove(shot);
    const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                                         "wait window 0\n"
                                                         "button \"Loading preferences file\" 1\n"
                                                         "grab window 0 " + shot + "\n"
                                                         "close window 0\n"
                                                         "wait exit\n",
                                                         {"PBSO4_PF.PMF"});
    EXPECT_EQ(run.status, 0) << first_line << "\n" << run.output;
    return QImage(QString::fromStdString(shot));
  };
  const QImage blank = picture(""), titled = picture("PbSO4 doublet");
  ASSERT_FALSE(blank.isNull());
  EXPECT_NE(titled, blank) << "a title is drawn";
  EXPECT_EQ(picture(" => TITLE: "), blank) << "the label of a blank title is no title";
  EXPECT_EQ(picture(" => TITLE: PbSO4 doublet"), titled);
}

// The number of pixels of a colour.
int pixels_of(const QImage& picture, QRgb colour) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += (picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return n;
}

// The contour of four profiles filled with the custom colours: "# Levels" 8 chosen in the
// preferences gives 8 bands, each with its colour, and the granularity typed 10 is stored; the
// preferences saved hold type 5, 8 levels and the granularity 10.
TEST(LumeoProgram, TheGranularityChosenGivesTheBandsOfTheCustomContour) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait window 0\n"
                                        "button \"Loading preferences file\" 1\n"
                                        "command 0 40033\n"
                                        "wait dialog 115\n"
                                        "tab 115 1075 125\n"
                                        "option 125 1281 5\n"
                                        "option 125 1442 2\n"
                                        "text 125 1484 10\n"
                                        "button 115 1\n"
                                        "button 115 1076\n"
                                        "button 115 2\n" + contour_of_four +
                                        "grab window 0 " + shots + "contour.png\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {result});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage contour(QString::fromStdString(shots + "contour.png"));
  ASSERT_FALSE(contour.isNull());
  // The eighth and the twelfth colours of the default ramp.
  EXPECT_GT(pixels_of(contour, qRgb(3, 222, 222)), 50);
  EXPECT_EQ(pixels_of(contour, qRgb(16, 248, 33)), 0);
  const std::string written = suite_testing::read_file(saved_preferences());
  EXPECT_NE(written.find("\n         5         8        10\n"), std::string::npos) << written;
}

// Started with the bare name of a result file, the background points saved name the result file
// with its folder.
TEST(LumeoProgram, TheBackgroundFileNamesTheDataFileWithItsFolder) {
  ASSERT_FALSE(lumq_test_support::pbso4_result(3, ".").empty());
  const std::string folder = suite_testing::scratch_path().string();
  const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                                       "wait window 0\n"
                                                       "button \"Loading preferences file\" 1\n"
                                                       "command 0 40138\n"
                                                       "command 0 40159\n"
                                                       "button 149 1\n"
                                                       "command 0 40002\n"
                                                       "file " + folder + "/back.bgr\n"
                                                       "close window 0\n"
                                                       "wait exit\n",
                                                       {"pbso4.prf"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string background = suite_testing::read_file(folder + "/back.bgr");
  EXPECT_EQ(background.substr(0, background.find('\n')), "! Data file : " + folder + "/pbso4.prf");
}

// The table of wavelengths asked before a pattern without one goes to d spacings: its close box
// does nothing, the wavelength typed after it is stored and the points become
// lambda / (2 sin theta).
TEST(LumeoProgram, TheCloseBoxOfTheWavelengthTableDoesNothing) {
  {
    std::ofstream pattern(suite_testing::scratch_file("scan.xy"));
    pattern << "scan\n";
    for (int i = 0; i <= 1000; ++i) pattern << 10.0 + 0.02 * i << " " << 100 + i % 5 << "\n";
  }
  const std::string out = suite_testing::scratch_file("d.xys");
  const suite_testing::scripted_run run = convert_to_d_and_export("scan.xy", out, true);
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(out);
  std::vector<double> d;
  int line_number = 0;
  for (std::string line; std::getline(in, line);)
    if (++line_number > 6) d.push_back(std::stod(line.substr(0, 14)));
  ASSERT_EQ(d.size(), 1001u);
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(d.front(), 1.5406 / (2.0 * std::sin(15.0 * pi / 180.0)), 1e-3);
  EXPECT_NEAR(d.back(), 1.5406 / (2.0 * std::sin(5.0 * pi / 180.0)), 1e-3);
}

// A pattern with its own deviation at each point goes to d spacings, which reverses the order of
// its points: the XY data file written then gives each point, at the d of its angle, its own
// intensity and deviation.
TEST(LumeoProgram, APatternConvertedToDKeepsTheDeviationOfEachPoint) {
  struct Point {
    double x, y, sigma;  // x: 2theta given, d written
  };
  const std::vector<Point> given = {{10.0, 100.0, 20.0}, {20.0, 200.0, 3.0}, {30.0, 300.0, 12.5}, {40.0, 400.0, 7.0}};
  {
    std::ofstream pattern(suite_testing::scratch_file("sigmas.xy"));
    pattern << "sigmas\n";
    for (const Point& p : given) pattern << p.x << " " << p.y << " " << p.sigma << "\n";
  }
  const std::string out = suite_testing::scratch_file("sigmas.xys");
  const suite_testing::scripted_run run = convert_to_d_and_export("sigmas.xy", out, false);
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(out);
  std::vector<Point> written;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    if (++line_number <= 6) continue;
    Point p{};
    std::istringstream(line) >> p.x >> p.y >> p.sigma;
    written.push_back(p);
  }
  ASSERT_EQ(written.size(), given.size());
  const double pi = std::acos(-1.0);
  for (std::size_t k = 0; k < written.size(); ++k) {
    const Point& at = given[given.size() - 1 - k];  // the greatest angle has the least d
    SCOPED_TRACE("2theta " + std::to_string(at.x));
    EXPECT_NEAR(written[k].x, 1.5406 / (2.0 * std::sin(at.x / 2.0 * pi / 180.0)), 1e-3);
    EXPECT_EQ(written[k].y, at.y);
    EXPECT_EQ(written[k].sigma, at.sigma);
  }
}

// A UXD file with letters on a data line: the reader names the line in a message box, no pattern
// is drawn up to that line, and the program goes on to its end.
TEST(LumeoProgram, AUxdFileWithLettersOnADataLineIsSaidSo) {
  std::ofstream(suite_testing::scratch_file("bad.uxd")) << "; test\n_WL1=1.5406\n_START=10.0\n_STEPSIZE=0.02\n"
                                                          "_STEPTIME=2.0\n\n_COUNTS\n1 2 3\n4 5\n6 7x 8\n9\n";
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait window 0\n"
                                                       "button \"Loading preferences file\" 1\n"
                                                       "wait dialog \"Error Message\"\n"
                                                       "grab dialog \"Error Message\" " + shots + "box.png\n"
                                                       "button \"Error Message\" 1\n"
                                                       "close window 0\n"
                                                       "wait exit\n",
                                                       {"bad.uxd"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(QImage(QString::fromStdString(shots + "box.png")).isNull());
}

// A file of the command line that the program does not open from there (a G(r) file, .gr) is said
// to be not opened, with the way to open it.
TEST(LumeoProgram, AFileOfTheCommandLineItDoesNotOpenIsSaidSo) {
  std::ofstream(suite_testing::scratch_file("test.gr")) << "   0.500   -0.4755690\n   0.510   -0.4850804\n";
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                                       "wait window 0\n"
                                                       "button \"Loading preferences file\" 1\n"
                                                       "wait dialog \"Lumeo-2006\"\n"
                                                       "grab dialog \"Lumeo-2006\" " + shots + "gr_box.png\n"
                                                       "button \"Lumeo-2006\" 1\n"
                                                       "close window 0\n"
                                                       "wait exit\n",
                                                       {"test.gr"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_GT(QImage(QString::fromStdString(shots + "gr_box.png")).width(), 300);
}

TEST(LumeoProgram, GeneratesTheReflectionsOfACellOverAPattern) {
  std::ofstream pattern(suite_testing::scratch_file("flat.xy"));
  pattern << "flat\n10 0\n";
  for (int i = 1; i <= 2918; ++i) pattern << 10.0 + 0.05 * i << " 100\n";
  pattern.close();
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                        "wait window 0\n"
                                        "button \"Loading preferences file\" 1\n"
                                        "command 0 40154\n"
                                        "text 157 1424 \"P n m a\"\n"
                                        "text 157 1421 1.909\n"
                                        "button 157 1\n"
                                        "wait dialog 156\n"
                                        "text 156 1423 8.478\n"
                                        "text 156 1425 5.397\n"
                                        "text 156 1427 6.958\n"
                                        "grab window 0 " + shots + "before.png\n"
                                        "button 156 1437\n"
                                        "grab window 0 " + shots + "marks.png\n"
                                        "grab dialog 156 " + shots + "hklgen.png\n"
                                        "button 156 2\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {suite_testing::scratch_file("flat.xy")});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage before(QString::fromStdString(shots + "before.png"));
  const QImage marks(QString::fromStdString(shots + "marks.png"));
  ASSERT_FALSE(before.isNull());
  ASSERT_FALSE(marks.isNull());
  ASSERT_FALSE(QImage(QString::fromStdString(shots + "hklgen.png")).isNull());
  // The green marks of the reflections appear once the generation starts.
  EXPECT_EQ(pixels_of(before, qRgb(0, 128, 0)), 0);
  EXPECT_GT(pixels_of(marks, qRgb(0, 128, 0)), 1000);
}

// HKL Gen refuses a cell parameter that its field cannot give, at or below zero, beyond the field's
// range or no number, with "Wrong cell parameters" and no reflection drawn, where the field handed
// back the value before (a = 0 drew the reflections of a = 5); the cell mended, it draws them.
TEST(LumeoProgram, HklGenRefusesACellParameterItsFieldCannotGive) {
  std::ofstream pattern(suite_testing::scratch_file("flat.xy"));
  pattern << "flat\n10 0\n";
  for (int i = 1; i <= 2918; ++i) pattern << 10.0 + 0.05 * i << " 100\n";
  pattern.close();
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const struct {
    int field;
    const char *value, *mended;
  } cells[] = {{1423, "0", "8.478"}, {1425, "x", "5.397"}, {1427, "1500", "6.958"}};
  std::string script = "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40154\n"
                       "text 157 1424 \"P n m a\"\ntext 157 1421 1.909\nbutton 157 1\nwait dialog 156\n";
  for (const auto& c : cells) {
    const std::string field = std::to_string(c.field);
    script += "text 156 " + field + " " + c.value + "\nbutton 156 1437\nwait dialog \"Error Message\"\n"
              "button \"Error Message\" 1\ngrab window 0 " + shots + field + ".png\ntext 156 " + field + " " +
              c.mended + "\n";
  }
  script += "button 156 1437\ngrab window 0 " + shots + "marks.png\nbutton 156 2\nclose window 0\nwait exit\n";
  const suite_testing::scripted_run run = run_scripted(script, {suite_testing::scratch_file("flat.xy")});
  ASSERT_EQ(run.status, 0) << run.output;
  for (const auto& c : cells) {
    const QImage refused(QString::fromStdString(shots + std::to_string(c.field) + ".png"));
    ASSERT_FALSE(refused.isNull()) << c.field;
    EXPECT_EQ(pixels_of(refused, qRgb(0, 128, 0)), 0) << c.field << ": no reflection drawn";
  }
  EXPECT_GT(pixels_of(QImage(QString::fromStdString(shots + "marks.png")), qRgb(0, 128, 0)), 1000);
}

TEST(LumeoProgram, SavesThePreferencesItReadsAtItsNextStart) {
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run first = run_scripted("timeout 60\n"
                                        "wait window 0\n"
                                        "button \"Loading preferences file\" 1\n"
                                        "command 0 40033\n"
                                        "wait dialog 115\n"
                                        "text 118 1576 \"xterm -e\"\n"
                                        "check 118 1235\n"
                                        "button 115 1\n"
                                        "button 115 1076\n"
                                        "grab dialog 115 " + shots + "preferences.png\n"
                                        "button 115 2\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {});
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_FALSE(QImage(QString::fromStdString(shots + "preferences.png")).isNull());
  const fs::path saved = saved_preferences();
  const std::string written = suite_testing::read_file(saved);
  EXPECT_NE(written.find("\nxterm -e\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n  T  T\n"), std::string::npos) << written;  // "Always save context" ticked

  // The next start finds the file (no warning) and a save without changes writes it again unchanged.
  const suite_testing::scripted_run second = run_scripted("timeout 60\n"
                                        "wait window 0\n"
                                        "command 0 40033\n"
                                        "wait dialog 115\n"
                                        "button 115 1076\n"
                                        "button 115 2\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(suite_testing::read_file(saved), written);
}

// The SVG export of a graph zoomed in across is clipped to the plot frame as the screen is: rendered
// by Qt's SVG renderer, the observed points (red) and the difference curve (blue) stop at the frame's
// edges and leave the axis labels beside it alone.
TEST(LumeoProgram, TheSvgExportOfAZoomedGraphKeepsToThePlotFrame) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  const std::string svg = suite_testing::scratch_file("zoomed.svg");
  const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                        "wait window 0\n"
                                        "button \"Loading preferences file\" 1\n"
                                        "command 0 40137\n"
                                        "command 0 40137\n"
                                        "command 0 40137\n"
                                        "command 0 40044\n"
                                        "check 122 1021\n"
                                        "button 122 1\n"
                                        "file " + svg + "\n"
                                        "button \"Hard Copy Options\" 1\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {result});
  ASSERT_EQ(run.status, 0) << run.output;
  int argc = 1;
  char name[] = "lumeo_2006_program_tests";
  char* argv[] = {name, nullptr};
  const QGuiApplication application(argc, argv);  // the renderer's fonts
  QSvgRenderer renderer(QString::fromStdString(svg));
  ASSERT_TRUE(renderer.isValid());
  QImage page(1123, 794, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  renderer.render(&painter);
  painter.end();
  QRect frame;  // the plot area, filled in light grey
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixelColor(x, y) == QColor(235, 235, 235)) frame |= QRect(x, y, 1, 1);
  ASSERT_GT(frame.width(), page.width() / 3);
  int red = 0, blue = 0, beside = 0;
  for (int y = frame.top(); y <= frame.bottom(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      const bool is_red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
      const bool is_blue = c.blue() > 200 && c.red() < 80 && c.green() < 80;
      red += is_red;
      blue += is_blue;
      if (x < frame.left() - 2 || x > frame.right() + 2) beside += is_red || is_blue;
    }
  EXPECT_GT(red, 1000) << "the observed points are drawn";
  EXPECT_GT(blue, 500) << "the difference curve is drawn";
  EXPECT_EQ(beside, 0) << "nothing of them beside the frame";
}

// The picture a hard copy gives: the SVG rendered by Qt's SVG renderer, the PostScript by
// Ghostscript, on a white page of the size given; a null picture when it cannot be rendered.
QImage rendered_hard_copy(const std::string& file, bool svg) {
  if (svg) {
    int argc = 1;
    char name[] = "lumeo_2006_program_tests";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);  // the renderer's fonts
    QSvgRenderer renderer(QString::fromStdString(file));
    if (!renderer.isValid()) return {};
    QImage page(1123, 794, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderer.render(&painter);
    painter.end();
    return page;
  }
  const std::string png = file + ".png";
  if (std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r96 -sOutputFile='" + png + "' '" + file + "'")
                      .c_str()) != 0)
    return {};
  return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// The hard copies of a graph focused on exact limits draw the pattern where those limits put it
// and nothing of it outside them: a ramp y = 2800 - 20 (x - 10) over 10 to 100 degrees, focused on
// X from 30 to 60 and Y from 1900 to 2300, shows its segment from x = 35 to 55, clipped at the
// top and the bottom of the frame, each column of it at the height the limits give that column's
// x, computed here from the frame found on the page. The SVG and PostScript exports, the SVG
// rendered by Qt's renderer, the PostScript by Ghostscript, and the PostScript file of Print...
TEST(LumeoProgram, TheHardCopiesOfAFocusedGraphDrawThePatternWhereItsLimitsPutIt) {
  std::ofstream pattern(suite_testing::scratch_file("ramp.xy"));
  pattern << "ramp\n";
  for (int i = 0; i <= 1800; ++i) pattern << 10.0 + 0.05 * i << " " << 2800.0 - 20.0 * (0.05 * i) << "\n";
  pattern.close();
  const double x_min = 30, x_max = 60, y_min = 1900, y_max = 2300;
  struct Case {
    const char* name;
    int radio;  // of the export's format; 0: printed through Print...
    bool svg;
  };
  for (const Case& c : {Case{"svg", 1021, true}, Case{"ps", 1020, false}, Case{"printed.ps", 0, false}}) {
    SCOPED_TRACE(c.name);
    if (!c.svg && std::system("command -v gs > /dev/null 2>&1") != 0) continue;  // no Ghostscript here
    const std::string file = suite_testing::scratch_file(std::string("focused.") + c.name);
    const std::string hard_copy =
        c.radio == 0 ? "command 0 40122\ntext \"Hard Copy Options\" 1001 " + file + "\n"
                     : "command 0 40044\ncheck 122 " + std::to_string(c.radio) + "\nbutton 122 1\nfile " + file + "\n";
    const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                          "wait window 0\n"
                                          "button \"Loading preferences file\" 1\n"
                                          "command 0 40036\n"
                                          "text 193 1716 30\ntext 193 1717 60\n"
                                          "text 193 1714 1900\ntext 193 1715 2300\n"
                                          "button 193 1\n" + hard_copy +
                                          "button \"Hard Copy Options\" 1\n"
                                          "close window 0\n"
                                          "wait exit\n",
                                          {suite_testing::scratch_file("ramp.xy")});
    ASSERT_EQ(run.status, 0) << run.output;
    const QImage page = rendered_hard_copy(file, c.svg);
    ASSERT_FALSE(page.isNull());
    // The plot frame: the page's light grey.
    QRect frame;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixelColor(x, y) == QColor(235, 235, 235)) frame |= QRect(x, y, 1, 1);
    ASSERT_GT(frame.width(), page.width() / 3);
    // The pattern's red, less the key of the pattern in the upper right of the frame.
    const QRect key(frame.left() + frame.width() * 6 / 10, frame.top(), frame.width(), frame.height() * 15 / 100);
    const auto red = [&](int x, int y) {
      const QColor p = page.pixelColor(x, y);
      return p.red() > 180 && p.green() < 100 && p.blue() < 100 && !key.contains(x, y);
    };
    // The x of a column and the row of a height, by the limits over the frame.
    const auto x_of = [&](double column) { return x_min + (column - frame.left()) / frame.width() * (x_max - x_min); };
    const auto row_of = [&](double y) { return frame.bottom() - (y - y_min) / (y_max - y_min) * frame.height(); };
    int first = -1, last = -1, off_line = 0, beside = 0, checked = 0;
    for (int x = 0; x < page.width(); ++x) {
      int top = -1, bottom = -1;
      for (int y = 0; y < page.height(); ++y)
        if (red(x, y)) {
          if (y < frame.top() - 1 || y > frame.bottom() + 1 || x < frame.left() - 1 || x > frame.right() + 1) {
            ++beside;
            continue;
          }
          if (top < 0) top = y;
          bottom = y;
        }
      if (top < 0) continue;
      if (first < 0) first = x;
      last = x;
      const double expected = row_of(2800.0 - 20.0 * (x_of(x) - 10.0));
      if (expected < frame.top() + 8 || expected > frame.bottom() - 8) continue;  // where the frame cuts it
      ++checked;
      if (std::abs((top + bottom) / 2.0 - expected) > 3.0) ++off_line;
    }
    EXPECT_EQ(beside, 0) << "nothing of the pattern outside the frame";
    ASSERT_GE(first, 0) << "the pattern is drawn";
    // Its segment starts where the line comes below Y 2300 (x = 35) and ends where it reaches 1900 (x = 55).
    EXPECT_NEAR(x_of(first), 35.0, 0.5);
    EXPECT_NEAR(x_of(last), 55.0, 0.5);
    EXPECT_GT(checked, frame.width() / 2);
    EXPECT_EQ(off_line, 0) << "columns whose ink is off the line, of " << checked;
  }
}

// The XY data file of the dialog's preset range holds every point of the pattern, its two ends too,
// which the dialog shows rounded to four decimals: PbSO4's refinement result, 2919 points 0.05
// degrees apart from 10 to 155.9 degrees less the zero shift (a few hundredths). A range typed
// keeps the points the dialog shows within it: 200 between 20 and 30 degrees.
TEST(LumeoProgram, ExportsAnXyDataFileOfThePresetOrATypedRange) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  struct Case {
    std::string range;  // lines typing Xmin and Xmax, or none
    int points;
    double low, high;   // where the first and the last point lie
  };
  const std::vector<Case> cases = {{"", 2919, 9.95, 155.9},
                                   {"text 183 1674 20.0\ntext 183 1681 30.0\n", 200, 20.0, 30.0}};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE("case " + std::to_string(k + 1));
    const fs::path home = suite_testing::scratch_path() / ("home" + std::to_string(k));
    fs::create_directories(home / "suite");
    const std::string out = (home / "pbso4.xys").string();
    const suite_testing::scripted_run run = suite_testing::run_scripted(
        LUMEO_PROGRAM,
        "timeout 60\n"
        "wait window 0\n"
        "button \"Loading preferences file\" 1\n"
        "command 0 40209\n"
        "wait dialog 183\n" + c.range + "button 183 1\n"
        "file " + out + "\n"
        "close window 0\n"
        "wait exit\n",
        {result}, {"HOME=" + home.string(), "QUARVEL=" + (home / "suite").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(out);
    std::vector<double> xs;
    int line_number = 0;
    for (std::string line; std::getline(in, line);)
      if (++line_number > 6) xs.push_back(std::stod(line.substr(0, 14)));
    ASSERT_EQ(static_cast<int>(xs.size()), c.points);
    EXPECT_GE(xs.front(), c.low);
    EXPECT_LT(xs.front(), c.low + 0.05);
    EXPECT_LE(xs.back(), c.high);
    EXPECT_GT(xs.back(), c.high - 0.05);
  }
}

// The IGOR waves of a run (Prf=2) opened from the command line: the export holds every point of
// the file's profile wave, its abscissa and observed intensity, where the file was refused.
TEST(LumeoProgram, OpensTheIgorWavesOfARunAndExportsTheirPoints) {
  const std::string result = lumq_test_support::pbso4_result(2);
  ASSERT_FALSE(result.empty());
  std::vector<std::vector<double>> waves;
  std::ifstream file(result);
  bool inside = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("WAVES")) inside = line.starts_with("WAVES     TwoTheta,");
    if (const auto v = numbers_in(line); inside && v.size() == 4) waves.push_back(v);
  }
  ASSERT_EQ(waves.size(), 2919u);
  const std::string out = (suite_testing::scratch_path() / "igor.xys").string();
  const suite_testing::scripted_run run = run_scripted(xy_export_script(out), {result});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::vector<double>> exported;
  std::ifstream xys(out);
  for (std::string line; std::getline(xys, line);)
    if (const auto v = numbers_in(line); v.size() >= 2) exported.push_back(v);
  ASSERT_EQ(exported.size(), waves.size());
  for (std::size_t i = 0; i < waves.size(); ++i) {
    ASSERT_NEAR(exported[i][0], waves[i][0], 1e-4) << i;
    ASSERT_NEAR(exported[i][1], waves[i][1], 1e-2) << i;
  }
}

// A buffer whose second file is missing empties the store: the window goes back to its start, the
// picture and the menus of no profile (Profiles > Show cannot be chosen, where it would find no
// profile and end the program).
TEST(LumeoProgram, ABufferWithAMissingFileLeavesTheWindowAtItsStart) {
  std::ofstream pattern(suite_testing::scratch_file("one.xy"));
  pattern << "one\n";
  for (int i = 0; i <= 400; ++i) pattern << 10.0 + 0.05 * i << " " << 100 + i % 7 << "\n";
  pattern.close();
  std::ofstream(suite_testing::scratch_file("series.buf")) << "TITLE series\none.xy\nmissing.xy\n";
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                                       "wait window 0\n"
                                                       "button \"Loading preferences file\" 1\n"
                                                       "grab window 0 " + shots + "start.png\n"
                                                       "command 0 40014\n"
                                                       "file " + shots + "one.xy\n"
                                                       "command 0 40015\n"
                                                       "file " + shots + "series.buf\n"
                                                       "wait dialog 104\n"
                                                       "check 104 1010\n"
                                                       "button 104 1\n"
                                                       "wait dialog \"Error Message\"\n"
                                                       "button \"Error Message\" 1\n"
                                                       "grab window 0 " + shots + "emptied.png\n"
                                                       "timeout 1\n"
                                                       "command 0 40023\n"
                                                       "wait exit\n",
                                                       {});
  // The script stops at the command that cannot be chosen; the program did not end by a fault.
  EXPECT_EQ(run.status, 3) << run.output;
  const QImage start(QString::fromStdString(shots + "start.png"));
  const QImage emptied(QString::fromStdString(shots + "emptied.png"));
  ASSERT_FALSE(start.isNull());
  ASSERT_EQ(emptied.size(), start.size());
  int differ = 0;
  for (int y = 0; y < start.height(); ++y)
    for (int x = 0; x < start.width(); ++x) differ += start.pixel(x, y) != emptied.pixel(x, y);
  EXPECT_LT(differ, start.width() * start.height() / 200) << "pixels that differ: " << differ;
}

// The Quick View window opened again after a directory was browsed shows its introduction screen:
// the quick view's background without the white plot area of the preview.
TEST(LumeoProgram, TheQuickViewOpenedAgainShowsItsIntroduction) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  const fs::path folder = suite_testing::scratch_path() / "qvd";
  fs::create_directories(folder);
  fs::copy_file(result, folder / "pbso4.prf", fs::copy_options::overwrite_existing);
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait window 0\n"
                                        "button \"Loading preferences file\" 1\n"
                                        "command 0 40030\n"
                                        "wait window \"Quick View PRF Window\"\n"
                                        "command \"Quick View PRF Window\" 40127\n"
                                        "wait dialog \"Select Directory to Search\"\n"
                                        "file " + folder.string() + "\n"
                                        "grab window \"Quick View PRF Window\" " + shots + "browsed.png\n"
                                        "close window \"Quick View PRF Window\"\n"
                                        "command 0 40030\n"
                                        "wait window \"Quick View PRF Window\"\n"
                                        "grab window \"Quick View PRF Window\" " + shots + "again.png\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage browsed(QString::fromStdString(shots + "browsed.png"));
  const QImage again(QString::fromStdString(shots + "again.png"));
  ASSERT_FALSE(browsed.isNull());
  ASSERT_FALSE(again.isNull());
  const QRgb white = qRgb(255, 255, 255), background = qRgb(164, 202, 246);
  EXPECT_GT(pixels_of(browsed, white), browsed.width() * browsed.height() / 10);
  EXPECT_LT(pixels_of(again, white), again.width() * again.height() / 50);
  EXPECT_GT(pixels_of(again, background), again.width() * again.height() / 3);
}

// Save peaks in the ITO and TREOR formats asks to run the program on the file written and runs it,
// found on the search path, on Yes only: ITO on its copy "ito_inp.dat", TREOR on the file itself.
TEST(LumeoProgram, ThePeakFilesOfItoAndTreorRunTheirProgramOnYes) {
  const fs::path dir = suite_testing::scratch_path();
  {
    std::ofstream xy(dir / "a.xy");
    xy << "Two peaks\n";
    for (int i = 0; i <= 1800; ++i) {
      const double x = 10.0 + 0.05 * i;
      xy << x << " " << 100.0 + 1000.0 * (std::exp(-std::pow((x - 30) / 0.3, 2)) + std::exp(-std::pow((x - 60) / 0.3, 2)))
         << " 10\n";
    }
  }
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  for (const char* name : {"ito15", "treor90"}) {
    std::ofstream(bin / name) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" << (dir / "ran.txt").string() << "\"\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  const std::string peaks = "command 0 40096\ncommand 0 40093\n"
                            "mouse 0 move 0.3 0.4\nmouse 0 click 0.3 0.4\nmouse 0 move 0.55 0.4\nmouse 0 click 0.55 0.4\n";
  const std::string script = "timeout 120\n"
                             "wait window 0\n"
                             "button \"Loading preferences file\" 1\n" + peaks +
                             "command 0 40160\nwait dialog 167\nbutton 167 1\n"
                             "wait dialog \"Ito15 Data File\"\nfile " + (dir / "no.ito").string() + "\n"
                             "wait dialog \"Running ITO15\"\nbutton \"Running ITO15\" 2\n"
                             "command 0 40160\nwait dialog 167\nbutton 167 1\n"
                             "wait dialog \"Ito15 Data File\"\nfile " + (dir / "yes.ito").string() + "\n"
                             "wait dialog \"Running ITO15\"\nbutton \"Running ITO15\" 1\n"
                             "command 0 40191\nwait dialog 168\nbutton 168 1\n"
                             "wait dialog \"Treor90 Data File\"\nfile " + (dir / "yes.inp").string() + "\n"
                             "wait dialog \"Running TREOR90\"\nbutton \"Running TREOR90\" 1\n"
                             "close window 0\n"
                             "wait exit\n";
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  const char* path = std::getenv("PATH");
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM, script, {"a.xy"},
      {"HOME=" + dir.string(), "QUARVEL=" + suite.string(), "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "no.ito"));
  EXPECT_EQ(suite_testing::read_file(dir / "ran.txt"), "ito15 ito_inp.dat\ntreor90 " + (dir / "yes.inp").string() + "\n");
  EXPECT_EQ(suite_testing::read_file(dir / "ito_inp.dat"), suite_testing::read_file(dir / "yes.ito"));
}

// A range of compressed numors with no scratch directory set: the message that says so, then the
// reader's error on the first numor ends the import (a second message of the scratch directory
// would hold the script's wait for the error box), and the compressed files stay as they were.
TEST(LumeoProgram, CompressedNumorsWithoutAScratchDirectoryEndTheImportWithAnError) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "data");
  for (const char* name : {"001234.Z", "001235.Z"}) std::ofstream(dir / "data" / name) << "compressed\n";
  const std::string script = "timeout 60\n"
                             "wait window 0\n"
                             "button \"Loading preferences file\" 1\n"
                             "command 0 40211\n"
                             "text 182 1659 " + (dir / "data").string() + "\n"
                             "text 182 1661 1234\n"
                             "text 182 1662 1235\n"
                             "check 182 1021\n"
                             "button 182 1\n"
                             "button \"Information Message\" 1\n"
                             "timeout 10\n"
                             "button \"Error Message\" 1\n"
                             "close window 0\n"
                             "wait exit\n";
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM, script, {},
      {"HOME=" + dir.string(), "QUARVEL=" + suite.string(), "TEMP=", "TMP=", "USERPROFILE="});
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"001234.Z", "001235.Z"})
    EXPECT_EQ(suite_testing::read_file(dir / "data" / name), "compressed\n") << name;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 2);
}

}  // namespace
