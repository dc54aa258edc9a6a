// How the user makes the plot look, run as the program and driven by the kit's event script: the
// style, marker, pen width and colour chosen for a curve are drawn; the colours and fonts chosen
// in the standard choosers are drawn, saved in the plot file and read back from it; and a plot
// file opens again with the titles, axis legends and options it was saved with.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
  const fs::path dir = suite_testing::scratch_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  return dir;
}

// Runs lumeo in the folder with the arguments, driven by the script, which then quits it; LUMEO
// and HOME name the folder. Its exit status.
int run_lumeo(const fs::path& dir, const std::vector<std::string>& arguments, const std::string& script) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                    << script << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  return suite_testing::run_program(LUMEO_PROGRAM, arguments,
                                    {.output = (dir / "output.txt").string(),
                                     .set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(),
                                             "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
                                     .timeout_seconds = 60});
}

// A peak of 1000 over a background of 100 at 20 degrees, from 10 to 30 in steps of 0.1.
void write_peak(const fs::path& file) {
  std::ofstream xy(file);
  for (int i = 0; i <= 200; ++i) {
    const double x = 10.0 + 0.1 * i;
    xy << x << " " << 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2)) << "\n";
  }
}

QImage picture(const fs::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// The pixels of exactly the colour.
int pixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// The pixels near the colour (a text's edges blended with what lies under it).
int pixels_near(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) < 90;
    }
  return n;
}

std::string grab(const fs::path& dir, const std::string& name) {
  return "grab window 0 " + (dir / (name + ".png")).string() + "\n";
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string line_starting(const fs::path& file, const std::string& start) {
  for (const std::string& line : lines_of(file))
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

const std::string saved = "button \"Lumeo message:\" 1\n";

// The style (310), marker and size (309), pen width (311) and colour (308) confirmed with OK
// for the one curve plotted are drawn at once, each in turn; a dialog cancelled leaves the plot
// as it was, pixel for pixel.
TEST(LumeoChosenLooks, TheStyleMarkerPenWidthAndColourOfACurveAreDrawn) {
  const fs::path dir = fresh_folder("curve_looks");
  write_peak(dir / "peak.xy");
  const std::string curve = "\"  1- peak.xy\"";
  const std::string script = grab(dir, "plain") +
                             "command 0 310\ncheck " + curve + " 6\nbutton " + curve + " 8\n" + grab(dir, "histogram") +
                             "command 0 311\ntext " + curve + " 2 5\nbutton " + curve + " 3\n" + grab(dir, "wide") +
                             "command 0 308\ncolour " + curve + " 255 0 0\nbutton " + curve + " 1\n" + grab(dir, "red") +
                             "command 0 309\ncheck " + curve + " 8\ntext " + curve + " 11 5.0\nbutton " + curve +
                             " 12\n" + grab(dir, "squares") +
                             "command 0 310\ncheck " + curve + " 2\nbutton " + curve + " 9\n" +
                             "command 0 308\nbutton " + curve + " 2\n" + grab(dir, "cancelled");
  ASSERT_EQ(run_lumeo(dir, {"peak.xy"}, script), 0) << suite_testing::read_file(dir / "output.txt");
  const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
  const int plain = pixels(picture(dir / "plain.png"), blue);
  const int histogram = pixels(picture(dir / "histogram.png"), blue);
  const int wide = pixels(picture(dir / "wide.png"), blue);
  ASSERT_GT(plain, 500);
  EXPECT_GT(histogram, 2 * plain) << "a bar from each point down to the frame";
  EXPECT_GT(wide, 2 * histogram) << "bars five pixels wide";
  const QImage coloured = picture(dir / "red.png"), squares = picture(dir / "squares.png");
  EXPECT_LT(pixels(coloured, blue), plain / 50) << "the curve and its name red";
  EXPECT_GT(pixels(coloured, red), wide * 9 / 10);
  EXPECT_GT(pixels(squares, red), pixels(coloured, red) * 11 / 10) << "filled squares at the points";
  EXPECT_TRUE(picture(dir / "cancelled.png") == squares);
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find("  1" + std::string(18, ' ') + "peak.xy" + std::string(15, ' ') + "Histogram\n"), std::string::npos) << log;
}

// The colours chosen for the plot's parts (312, 314, 315, 808 to 812) and its fonts (814 to
// 819) are drawn, and the plot file saved then (125) holds them with the titles and options set;
// opened again (111), in the same run and in a new one, it shows them, the same picture in both,
// and saves the same file.
// The colour of the start screen's text (313) shows there before a plot.
TEST(LumeoChosenLooks, TheColoursAndFontsChosenAreDrawnAndKeptByThePlotFile) {
  const fs::path dir = fresh_folder("plot_looks");
  write_peak(dir / "peak.xy");
  const struct {
    int command;
    const char* prompt;
    int r, g, b;
    const char* colour_line;  // of the plot file
  } colours[] = {
      {312, "Select color for background:", 255, 255, 0, "   background screen color:  RGB(255,255,  0)"},
      {314, "Select color for plot area:", 200, 255, 200, "   background plot color  :  RGB(200,255,200)"},
      {315, "Select color for the plot frame:", 255, 0, 255, "   plot frame color       :  RGB(255,  0,255)"},
      {808, "Select color for main legend text:", 255, 0, 0, "   main title             :  RGB(255,  0,  0)"},
      {809, "Select color for X legend text:", 0, 160, 0, "   X legend               :  RGB(  0,160,  0)"},
      {810, "Select color for Y legend text:", 90, 60, 30, "   Y legend               :  RGB( 90, 60, 30)"},
      {811, "Select color for X graduations text:", 128, 0, 128, "   X graduations          :  RGB(128,  0,128)"},
      {812, "Select color forY graduations text:", 0, 128, 128, "   Y graduations          :  RGB(  0,128,128)"},
  };
  const struct {
    int command;
    const char* prompt;
    const char* font;   // as the script picks it
    const char* line;   // of the plot file
  } fonts[] = {
      {814, "Select a font for the title:", "\"DejaVu Sans Mono\" 20 bold",
       " main title   :  DejaVu Sans Mono          20          F          F          F          T"},
      {815, "Select a font for X legend text:", "\"DejaVu Sans\" 16 italic",
       " X legend     :  DejaVu Sans               16          T          F          F          F"},
      {816, "Select a font for the Y legend text:", "\"DejaVu Serif\" 18",
       " Y legend     :  DejaVu Serif              18          F          F          F          F"},
      {817, "Select a font for X graduations:", "\"DejaVu Sans\" 9 bold",
       " X graduations:  DejaVu Sans                9          F          F          F          T"},
      {818, "Select a font for Y graduations:", "\"DejaVu Sans Mono\" 8",
       " Y graduations:  DejaVu Sans Mono           8          F          F          F          F"},
      {819, "Select a font for file names:", "\"DejaVu Serif\" 14 bold italic",
       " file name    :  DejaVu Serif              14          T          F          F          T"},
  };
  // Titles and options of the first lines of the plot file: the legends, the X grid, no labels of
  // negative Ys.
  const std::string legend = "\"Enter plot legend:\"";
  std::string script = "command 0 805\ntext " + legend + " 2 Angle\ntext " + legend + " 4 Counts\ntext " + legend +
                       " 6 \"Lead sulphate\"\nbutton " + legend + " 7\n"
                       "command 0 307\ncheck \"- Plot Grid -\" 1\nbutton \"- Plot Grid -\" 3\n"
                       "command 0 807\n" +
                       grab(dir, "before");
  for (const auto& c : colours) {
    const std::string chooser = "\"" + std::string(c.prompt) + "\"";
    script += "command 0 " + std::to_string(c.command) + "\ncolour " + chooser + " " + std::to_string(c.r) + " " +
              std::to_string(c.g) + " " + std::to_string(c.b) + "\nbutton " + chooser + " 1\n" +
              grab(dir, std::to_string(c.command));
  }
  for (const auto& f : fonts) {
    const std::string chooser = "\"" + std::string(f.prompt) + "\"";
    script += "command 0 " + std::to_string(f.command) + "\nfont " + chooser + " " + f.font + "\nbutton " + chooser +
              " 1\n" + grab(dir, std::to_string(f.command));
  }
  script += "command 0 125\nfile p.lmo\n" + saved + "command 0 111\nfile p.lmo\n" + grab(dir, "reopened") +
            "command 0 125\nfile q.lmo\n" + saved;
  ASSERT_EQ(run_lumeo(dir, {"peak.xy"}, script), 0) << suite_testing::read_file(dir / "output.txt");

  QImage previous = picture(dir / "before.png");
  for (const auto& c : colours) {
    SCOPED_TRACE(c.command);
    const QImage shown = picture(dir / (std::to_string(c.command) + ".png"));
    EXPECT_EQ(pixels(previous, qRgb(c.r, c.g, c.b)), 0);
    EXPECT_GT(pixels(shown, qRgb(c.r, c.g, c.b)), c.command < 808 ? 800 : 20);
    EXPECT_EQ(line_starting(dir / "p.lmo", std::string(c.colour_line).substr(0, 27)), c.colour_line);
    previous = shown;
  }
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.command);
    const QImage shown = picture(dir / (std::to_string(f.command) + ".png"));
    EXPECT_FALSE(shown == previous) << "the text drawn in its new font";
    EXPECT_EQ(line_starting(dir / "p.lmo", std::string(f.line).substr(0, 15)), f.line);
    previous = shown;
  }
  const std::vector<std::string> plot = lines_of(dir / "p.lmo");
  ASSERT_GE(plot.size(), 13u);
  EXPECT_EQ(plot[1], "[Main legend]: Lead sulphate");
  EXPECT_EQ(plot[2], "[X legend]: Angle");
  EXPECT_EQ(plot[3], "[Y legend]: Counts");
  EXPECT_EQ(plot[8], "[Write text](X grad., Y grad. , Yneg. grad. , file_name):   1  1  0  1");
  EXPECT_EQ(plot[9], "[Grid (X and Y)]:            1  0");
  EXPECT_EQ(suite_testing::read_file(dir / "q.lmo"), suite_testing::read_file(dir / "p.lmo"));
  const QImage reopened = picture(dir / "reopened.png");
  for (const auto& c : colours)
    EXPECT_NEAR(pixels(reopened, qRgb(c.r, c.g, c.b)), pixels(previous, qRgb(c.r, c.g, c.b)),
                pixels(previous, qRgb(c.r, c.g, c.b)) / 20 + 2)
        << c.command;

  // A new run: the start screen's text in its colour, then the plot file opened and saved again.
  const std::string text = "\"Select color for background text:\"";
  ASSERT_EQ(run_lumeo(dir, {}, grab(dir, "start") + "command 0 313\ncolour " + text + " 0 200 200\nbutton " + text +
                                   " 1\n" + grab(dir, "start_text") + "command 0 111\nfile p.lmo\n" +
                                   grab(dir, "reopened_anew") + "command 0 125\nfile r.lmo\n" + saved),
            0)
      << suite_testing::read_file(dir / "output.txt");
  EXPECT_EQ(pixels(picture(dir / "start.png"), qRgb(0, 200, 200)), 0);
  EXPECT_GT(pixels(picture(dir / "start_text.png"), qRgb(0, 200, 200)), 200);
  EXPECT_EQ(suite_testing::read_file(dir / "r.lmo"), suite_testing::read_file(dir / "p.lmo"));
  // The screen colour among them: the plot file, not the session, gives every colour it holds.
  EXPECT_TRUE(picture(dir / "reopened_anew.png") == reopened);
}

// A profile file of a peak at 20 degrees whose calculated profile is the observed one less
// `difference`, and one reflection at 15 degrees.
void write_profile(const fs::path& file, double difference) {
  std::ofstream prf(file);
  char line[160];
  prf << "Profile CELL: 5 5 5 90 90 90 SPGR: P 1\n";
  std::snprintf(line, sizeof line, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, 201, 1.5406, 1.5406, 0.0, 0.0, 0.0,
                0);
  prf << line;
  std::snprintf(line, sizeof line, "%6d     0%6d\n", 1, 0);
  prf << line << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i <= 200; ++i) {
    const double x = 10.0 + 0.1 * i, y = 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2));
    std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - difference, difference, 100.0);
    prf << line;
  }
  prf << "     15.0000\t        \t        \t        \t        \t     -50\t(  1  0  0)\t  0  1\n";
}

// The reflection indices of a profile, written beside its reflection at 15 degrees, take the colour
// (813) and the font (820) chosen.
TEST(LumeoChosenLooks, TheIndicesOfAProfileTakeTheirColourAndFont) {
  const fs::path dir = fresh_folder("index_looks");
  write_profile(dir / "run.prf", 5.0);
  const std::string labels = "\"- Reflexion text -\"", colour = "\"Select color for (hkl) indices:\"",
                    font = "\"Select a font for (hkl) indices:\"";
  const std::string script = "command 0 801\ncheck " + labels + " 3\nbutton " + labels + " 6\n" + grab(dir, "labelled") +
                             "command 0 813\ncolour " + colour + " 255 0 255\nbutton " + colour + " 1\n" +
                             grab(dir, "coloured") + "command 0 820\nfont " + font + " \"DejaVu Sans\" 20 bold\nbutton " +
                             font + " 1\n" + grab(dir, "larger");
  ASSERT_EQ(run_lumeo(dir, {"run.prf"}, script), 0) << suite_testing::read_file(dir / "output.txt");
  const QRgb magenta = qRgb(255, 0, 255);
  EXPECT_EQ(pixels_near(picture(dir / "labelled.png"), magenta), 0);
  const int coloured = pixels_near(picture(dir / "coloured.png"), magenta);
  EXPECT_GT(coloured, 40);
  EXPECT_GT(pixels_near(picture(dir / "larger.png"), magenta), 2 * coloured);
}

// The rows of the picture that the colour crosses over more than half the width of the frame.
std::vector<int> rows_across(const QImage& image, QRgb colour) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    if (n > image.width() / 3) rows.push_back(y);
  }
  return rows;
}

// The heights of the lines of a PostScript export drawn in a colour, "r g b  setrgbcolor" (its
// texts left out).
std::set<std::string> heights_in(const fs::path& eps, const std::string& colour) {
  std::set<std::string> heights;
  const std::vector<std::string> lines = lines_of(eps);
  bool in_colour = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("setrgbcolor") != std::string::npos) in_colour = lines[i] == colour;
    const bool segment = lines[i].ends_with(" moveto") || lines[i].ends_with(" lineto");
    if (!in_colour || !segment || (i + 1 < lines.size() && lines[i + 1].ends_with(" show"))) continue;
    std::istringstream in(lines[i]);
    std::string x, y;
    in >> x >> y;
    heights.insert(y);
  }
  return heights;
}

// The zero line of the difference (702) lies at the difference's zero, below the profile by the
// shift the difference curve is drawn with: of a profile whose difference is zero at every point it
// is the difference curve itself, on the screen and in the PostScript export, where it was drawn at
// Y = 0 among the observed counts.
TEST(LumeoChosenLooks, TheZeroLineOfTheDifferenceLiesUnderTheDifferenceCurve) {
  const fs::path dir = fresh_folder("zero_difference");
  write_profile(dir / "run.prf", 0.0);
  const std::string script = grab(dir, "curve") + "command 0 702\n" + grab(dir, "zero_line") +
                             "command 0 132\nbutton \"      Orientation\" 3\nfile export\nbutton \"Lumeo message:\" 1\n"
                             "button \"Lumeo\" 2\nbutton \"Lumeo message:\" 1\n";
  ASSERT_EQ(run_lumeo(dir, {"run.prf"}, script), 0) << suite_testing::read_file(dir / "output.txt");
  const QRgb blue = qRgb(0, 0, 255);
  const std::vector<int> curve = rows_across(picture(dir / "curve.png"), blue);
  ASSERT_FALSE(curve.empty()) << "the flat difference curve";
  EXPECT_EQ(rows_across(picture(dir / "zero_line.png"), blue), curve);
  const std::set<std::string> heights = heights_in(dir / "export.EPS", " 0.00 0.00 1.00  setrgbcolor");
  EXPECT_EQ(heights.size(), 1u) << "the curve and its zero line at one height";
}

// The file-name heading of a profile's curves names the profile file, on the screen and in the
// PostScript and HPGL exports, whatever file was written before: an export named it instead
// ("( export.EPS:) show", and on the screen after it).
TEST(LumeoChosenLooks, TheHeadingOfAProfilesCurvesNamesTheProfileFile) {
  const fs::path dir = fresh_folder("profile_heading");
  write_profile(dir / "run.prf", 5.0);
  const std::string orientation = "button \"      Orientation\" 3\n", box = "button \"Lumeo message:\" 1\n";
  const std::string script = grab(dir, "read") + "command 0 132\n" + orientation + "file export\n" + box +
                             "button \"Lumeo\" 2\n" + box + "command 0 133\n" + orientation + "file plot\n" + box +
                             "button \"Lumeo\" 2\n" + box + "command 0 125\nfile p.lmo\n" + box +
                             "command 0 702\ncommand 0 702\n" + grab(dir, "written");
  ASSERT_EQ(run_lumeo(dir, {"run.prf"}, script), 0) << suite_testing::read_file(dir / "output.txt");
  const std::string eps = suite_testing::read_file(dir / "export.EPS");
  const std::string hpgl = suite_testing::read_file(dir / "plot.HGL");
  EXPECT_NE(eps.find("\n( run.prf:)  show\n"), std::string::npos);
  EXPECT_EQ(eps.find("export"), std::string::npos);
  EXPECT_NE(hpgl.find("LB run.prf:\x03"), std::string::npos);
  EXPECT_EQ(hpgl.find("LB export"), std::string::npos);
  EXPECT_TRUE(picture(dir / "written.png") == picture(dir / "read.png")) << "the screen's heading as read";
}

}  // namespace
