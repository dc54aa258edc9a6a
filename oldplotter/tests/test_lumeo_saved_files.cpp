// The files lumeo writes from its menus and its command files, run as the program: the header
// lines, sigma columns and range of the multicolumn files, the plot graphic file and the plot file
// of a profile read back, the counts dialogs and single scans of the laboratory multi-scan files,
// and the deviations of a difference of two files.
#include <gtest/gtest.h>

#include <QImage>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs lumeo in the folder with the arguments, driven by the script when there is one; LUMEO and
// HOME name the folder. Its exit status.
int run_lumeo(const fs::path& dir, const std::vector<std::string>& arguments, const std::string& script = {}) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  std::vector<std::string> set = {"LUMEO=" + dir.string(), "HOME=" + dir.string()};
  if (!script.empty()) {
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                      << script << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
    set.push_back("GUI_EVENT_SCRIPT=" + (dir / "script.txt").string());
  }
  return suite_testing::run_program(LUMEO_PROGRAM, arguments,
                                    {.output = (dir / "output.txt").string(), .set = set, .timeout_seconds = 60});
}

fs::path fresh_folder(const std::string& name) {
  const fs::path dir = suite_testing::scratch_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  return dir;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line of the file that begins with the text; empty when none does.
std::string line_starting(const fs::path& file, const std::string& start) {
  for (const std::string& line : lines_of(file))
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

// How many times the text holds the part.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether two grabs of the main window show the same below its menu and toolbar and above its
// status bar (the toolbar of a plot file opened differs by the buttons of its kind).
bool same_plot(const fs::path& one, const fs::path& other) {
  const QImage a(QString::fromStdString(one.string())), b(QString::fromStdString(other.string()));
  if (a.isNull() || a.size() != b.size()) return false;
  const QRect plot(0, 50, a.width(), a.height() - 75);
  return a.copy(plot) == b.copy(plot);
}

// A 2theta pattern of 38 points from 10.3 to 17.7 with sigmas: its frame runs from 10 to 18.
void write_pattern(const fs::path& file) {
  std::ofstream out(file);
  out << "! WAVE = 1.5406\n";
  char line[64];
  for (int i = 0; i < 38; ++i) {
    std::snprintf(line, sizeof line, "%.2f %d %d\n", 10.3 + 0.2 * i, 100 + 10 * i, 10 + i);
    out << line;
  }
}

TEST(LumeoSavedFiles, TheMenuWritersKeepTheFramesPointsTheirSigmasInUtf8) {
  const fs::path dir = fresh_folder("menu");
  write_pattern(dir / "a.xy");
  const std::string columns = "\"Select X and Y columns to save:\"", y_columns = "\"Select Y columns to save:\"";
  const std::string created = "button \"Lumeo message:\" 1\n";
  // Error bars on: the multicolumn files, then the plot graphic file, read back and written again;
  // in Q the multicolumn file once more.
  const std::string script = "command 0 213\n"
                             "command 0 119\nwait dialog " + columns + "\nbutton " + columns + " 5\nfile a.xyn\n" +
                             created + "command 0 120\nwait dialog " + y_columns + "\nbutton " + y_columns +
                             " 4\nfile a.xyy\n" + created + "command 0 126\nfile p1.pgf\n" + created +
                             "command 0 112\nfile p1.pgf\ncommand 0 126\nfile p2.pgf\n" + created +
                             "command 0 503\ncommand 0 119\nwait dialog " + columns + "\nbutton " + columns +
                             " 5\nfile q.xyn\n" + created;
  ASSERT_EQ(run_lumeo(dir, {"a.xy"}, script), 0) << suite_testing::read_file(dir / "output.txt");

  // Every point of the frame (10 to 18) with its sigma, the first and last points among them.
  const std::vector<std::string> xyn = lines_of(dir / "a.xyn");
  ASSERT_GE(xyn.size(), 9u);
  EXPECT_EQ(xyn[7], "!            X_1            a.xy       sig(a.xy)");
  EXPECT_EQ(xyn[8], "        10.30000       100.00000        10.00000");
  EXPECT_EQ(xyn.back(), "        17.70000       470.00000        47.00000");
  EXPECT_EQ(xyn.size(), 8u + 38u);
  const std::vector<std::string> xyy = lines_of(dir / "a.xyy");
  ASSERT_GE(xyy.size(), 9u);
  EXPECT_EQ(xyy[7], "! 2 Theta (deg.)\t           a.xy\t      sig(a.xy)");
  EXPECT_EQ(xyy[8], "        10.30000\t      100.00000\t       10.00000");

  // The plot graphic file: the 2theta legend for the Symbol typeface with the degree sign,
  // the curve's legend, the sigmas of the single pattern drawn with its error bars; read back, the
  // legend is the 2theta legend again and the file is written the same.
  const fs::path p1 = dir / "p1.pgf", p2 = dir / "p2.pgf";
  EXPECT_EQ(line_starting(p1, "# X LEGEND TEXT"), "# X LEGEND TEXT   : 2q (°)");
  EXPECT_EQ(trimmed(line_starting(p1, "#            TITLE")), "#            TITLE  : a.xy");
  EXPECT_EQ(trimmed(line_starting(p1, "#   DATA:")), "#   DATA: X Y SIGY");
  std::vector<std::string> first = lines_of(p1), second = lines_of(p2);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 2; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "line " << i + 1;

  // In Q the legend's angstrom sign is written in UTF-8, as every text of these files.
  EXPECT_EQ(trimmed(line_starting(dir / "q.xyn", "! X_data")), "! X_data : Q (Å-1)");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const QByteArray bytes = QByteArray::fromStdString(suite_testing::read_file(entry.path()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = utf8(bytes);
    EXPECT_FALSE(utf8.hasError()) << entry.path().filename();
  }
}

// A pattern from 10 to 12.25 degrees changed to Q (command 507), whose first and last Q,
// 0.7109122 and 0.8703139, the XY dialog shows rounded down to 0.71091 and 0.87031: OK on the
// range offered saves every point. It offers that range after an XY file was saved in 2theta
// too, where it offered the range of that save, 10 to 12.25, which it then refused in Q.
TEST(LumeoSavedFiles, TheXyDialogTakesTheRangeItOffersInQ) {
  const fs::path dir = fresh_folder("q_range");
  {
    std::ofstream out(dir / "a.xy");
    out << "! WAVE = 1.5406\n";
    for (int i = 0; i < 46; ++i) out << 10.0 + 0.05 * i << " " << 100 + i << "\n";
  }
  const std::string xy = "\"Save data as XY file in a selected X range:\"";
  const std::string save = "command 0 121\nwait dialog " + xy + "\nbutton " + xy + " 7\nbutton \"Lumeo message:\" 1\n";
  const std::string to_q = "command 0 507\nbutton \"X space transformation\" 13\n";
  for (const std::string& before : {std::string(), save}) {
    SCOPED_TRACE(before);
    fs::remove(dir / "a_xy.XY");
    // The file of the first save is replaced (Yes), then said written.
    const std::string replace = before.empty() ? "" : "button \"Lumeo message:\" 1\n";
    ASSERT_EQ(run_lumeo(dir, {"a.xy"}, before + to_q + save + replace), 0)
        << suite_testing::read_file(dir / "output.txt");
    const std::vector<std::string> saved = lines_of(dir / "a_xy.XY");
    ASSERT_EQ(saved.size(), 8u + 46u) << suite_testing::read_file(dir / "lumeo.log");
    EXPECT_EQ(saved[8], "     0.7109      100.00000");
    EXPECT_EQ(saved.back(), "     0.8703      145.00000");
  }
}

// The constant-time normalisation of two UXD scans (command 609), 10 to 20 degrees at 1 s a step
// and 19 to 30 degrees at 4 s: the window then shows the merged pattern read back, as it shows
// that file opened by itself, no longer the two scans.
TEST(LumeoSavedFiles, TheNormalisedScansAreDrawnInPlaceOfTheRawOnes) {
  const fs::path dir = fresh_folder("normalised");
  {
    std::ofstream out(dir / "two.uxd");
    out << "_STEPSIZE=0.25\n_START=10.0\n_STEPTIME=1.0\n_COUNTS\n";
    for (int i = 1; i <= 41; ++i) out << 100 + i % 5 * 3 << "\n";
    out << "; (Data for Range number 2)\n_START=19.0\n_STEPTIME=4.0\n_COUNTS\n";
    for (int i = 1; i <= 45; ++i) out << 400 + i % 5 * 12 << "\n";
  }
  const std::string before = (dir / "before.png").string(), after = (dir / "after.png").string(),
                    alone = (dir / "alone.png").string();
  ASSERT_EQ(run_lumeo(dir, {"two.uxd", "56"},
                      "grab window 0 " + before + "\ncommand 0 609\nbutton \"Lumeo message:\" 1\ngrab window 0 " +
                          after + "\n"),
            0)
      << suite_testing::read_file(dir / "output.txt");
  ASSERT_EQ(run_lumeo(dir, {"two_INSTRM10.dat", "1"}, "grab window 0 " + alone + "\n"), 0)
      << suite_testing::read_file(dir / "output.txt");
  const QImage raw(QString::fromStdString(before)), merged(QString::fromStdString(after)),
      opened(QString::fromStdString(alone));
  ASSERT_FALSE(merged.isNull());
  EXPECT_NE(merged, raw);
  EXPECT_EQ(merged, opened);
}

// The multicolumn file of a square-root plot holds the counts under the linear Y legend, and the
// plot file names each curve by its legend.
TEST(LumeoSavedFiles, TheFilesOfAScaledPlotHoldTheCountsAndNameTheCurves) {
  const fs::path dir = fresh_folder("legends");
  write_pattern(dir / "a.xy");
  const std::string columns = "\"Select X and Y columns to save:\"";
  const std::string script = "command 0 304\ncommand 0 119\nwait dialog " + columns + "\nbutton " + columns +
                             " 5\nfile sq.xyn\nbutton \"Lumeo message:\" 1\ncommand 0 302\n"
                             "command 0 125\nfile a.lmo\nbutton \"Lumeo message:\" 1\n";
  ASSERT_EQ(run_lumeo(dir, {"a.xy"}, script), 0) << suite_testing::read_file(dir / "output.txt");
  EXPECT_EQ(trimmed(line_starting(dir / "sq.xyn", "! Y_data")), "! Y_data : Intensity (arb. units)");
  const std::string plot = suite_testing::read_file(dir / "a.lmo");
  EXPECT_EQ(plot.find("''"), std::string::npos) << plot;
  EXPECT_NE(plot.find(" a.xy"), std::string::npos) << plot;
}

// A plot file saved from the menu opens again as it was saved; the same file with a number glued
// to a slash ("1/0") in one of its fields is refused with the reading failure's message, rather
// than read as the number before the slash.
TEST(LumeoSavedFiles, APlotFileOpensAgainAndAFieldGluedToASlashIsRefused) {
  const fs::path dir = fresh_folder("plot_file");
  write_pattern(dir / "a.xy");
  const std::string saved = "button \"Lumeo message:\" 1\n";
  ASSERT_EQ(run_lumeo(dir, {"a.xy"}, "command 0 125\nfile a.lmo\n" + saved), 0)
      << suite_testing::read_file(dir / "output.txt");
  const std::string plot = suite_testing::read_file(dir / "a.lmo");
  ASSERT_NE(plot.find("[X_space]:   1  0\n"), std::string::npos) << plot;
  ASSERT_EQ(run_lumeo(dir, {}, "command 0 111\nfile a.lmo\ncommand 0 125\nfile b.lmo\n" + saved), 0)
      << suite_testing::read_file(dir / "output.txt");
  EXPECT_EQ(suite_testing::read_file(dir / "b.lmo"), plot);

  const struct {
    const char *from, *to;
  } glued[] = {{"[X_space]:   1  0", "[X_space]:   1/0  0"},
               {"step]:         0", "step]:         1/0"},
               {"0.70    3", "0.70/1    3"}};
  for (const auto& g : glued) {
    SCOPED_TRACE(g.to);
    std::string bad = plot;
    const std::size_t at = bad.find(g.from);
    ASSERT_NE(at, std::string::npos) << plot;
    std::ofstream(dir / "bad.lmo") << bad.replace(at, std::string(g.from).size(), g.to);
    // The script goes on only past the failure's box.
    EXPECT_EQ(run_lumeo(dir, {}, "command 0 111\nfile bad.lmo\nbutton \"Lumeo message:\" 1\n"), 0)
        << suite_testing::read_file(dir / "output.txt");
  }
}

// Runs the program in the folder with the arguments; its exit status, what it wrote in output.txt.
int run_in(const fs::path& dir, const std::string& program, const std::vector<std::string>& arguments) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  return suite_testing::run_program(program, arguments, {.output = (dir / "output.txt").string()});
}

// The plot file of a profile, the G(r) file of Radiog on the PbSO4 example and the profile of one
// cycle of the refinement program on it, names the profile file in each of its curve lines, as
// the name in the plot file's folder, and opens again with the profile's curves read from it,
// saved again the same, the profile's name heading its curves as it did; it named the plot file
// being written, with its folder, which the reading took for the profile and failed on, and once
// opened again the heading was the profile's whole path.
TEST(LumeoSavedFiles, APlotFileOfAProfileNamesItAndOpensAgainWithItsCurves) {
  const struct {
    const char* name;
    std::vector<std::string> inputs;  // of the examples
    std::string program, read;
  } profiles[] = {{"g_of_r", {"pdf/pbso4.cfl"}, RADIOG_PROGRAM, "pbso4.prf read: 951 points, 594 reflections"},
                  {"refinement", {"pbso4/pbso4.pcr", "pbso4/PBSO4.CWN"}, QVRUN_PROGRAM,
                   "pbso4.prf read: 2919 points, 216 reflections"}};
  for (const auto& profile : profiles) {
    SCOPED_TRACE(profile.name);
    const fs::path dir = fresh_folder(std::string("profile_") + profile.name);
    for (const std::string& input : profile.inputs)
      fs::copy_file(fs::path(LUMEO_EXAMPLES) / input, dir / fs::path(input).filename());
    if (fs::exists(dir / "pbso4.pcr")) {
      std::string job = suite_testing::read_file(dir / "pbso4.pcr");
      job.replace(job.find("\n 25  0.10"), 4, "\n  1");
      std::ofstream(dir / "pbso4.pcr") << job;
    }
    ASSERT_EQ(run_in(dir, profile.program, {"pbso4"}), 0) << suite_testing::read_file(dir / "output.txt");
    const std::string saved = "button \"Lumeo message:\" 1\n";
    const std::string first = "grab window 0 " + (dir / "p.png").string() + "\n";
    ASSERT_EQ(run_lumeo(dir, {"pbso4.prf"}, first + "command 0 125\nfile p.lmo\n" + saved), 0)
        << suite_testing::read_file(dir / "output.txt");
    const std::vector<std::string> plot = lines_of(dir / "p.lmo");
    ASSERT_GT(plot.size(), 20u);
    EXPECT_EQ(plot[12], "[Data directory]:                 " + dir.string() + "/");
    for (std::size_t line = 15; line < 19; ++line) EXPECT_EQ(plot[line].substr(0, 28), "  pbso4.prf                 ");
    EXPECT_EQ(plot[19], std::string(180, '-'));
    fs::remove(dir / "lumeo.log");
    const std::string again = "grab window 0 " + (dir / "q.png").string() + "\n";
    ASSERT_EQ(run_lumeo(dir, {}, "command 0 111\nfile p.lmo\n" + again + "command 0 125\nfile q.lmo\n" + saved), 0)
        << suite_testing::read_file(dir / "output.txt");
    EXPECT_TRUE(same_plot(dir / "p.png", dir / "q.png")) << "the profile file's name heads its curves as before";
    EXPECT_EQ(count_of(suite_testing::read_file(dir / "lumeo.log"), "> " + (dir / profile.read).string() + "\n"), 1)
        << suite_testing::read_file(dir / "lumeo.log");
    EXPECT_EQ(suite_testing::read_file(dir / "q.lmo"), suite_testing::read_file(dir / "p.lmo"));
  }
}

// A plot file opened draws each curve as the file holds it: a curve made dashed (310), of squares of
// size 3 (309), 3 pixels wide (311) and red (308), saved (125), is drawn so again by the plot file
// opened in the same run and in a new one (111), where it came back in the settings' look, blue
// circles.
TEST(LumeoSavedFiles, APlotFileOpensWithTheLooksItHolds) {
  const fs::path dir = fresh_folder("curve_looks");
  write_pattern(dir / "a.xy");
  const std::string curve = "\"  1- a.xy\"", saved = "button \"Lumeo message:\" 1\n";
  const auto grab = [&](const char* name) { return "grab window 0 " + (dir / name).string() + "\n"; };
  const std::string looks = "command 0 310\ncheck " + curve + " 4\nbutton " + curve + " 8\n"
                            "command 0 309\ncheck " + curve + " 7\ntext " + curve + " 11 3.0\nbutton " + curve + " 12\n"
                            "command 0 311\ntext " + curve + " 2 3\nbutton " + curve + " 3\n"
                            "command 0 308\ncolour " + curve + " 255 0 0\nbutton " + curve + " 1\n";
  ASSERT_EQ(run_lumeo(dir, {"a.xy"}, looks + grab("chosen.png") + "command 0 125\nfile p.lmo\n" + saved +
                                         "command 0 111\nfile p.lmo\n" + grab("same_run.png")),
            0)
      << suite_testing::read_file(dir / "output.txt");
  const std::vector<std::string> plot = lines_of(dir / "p.lmo");
  ASSERT_GT(plot.size(), 15u);
  std::istringstream entry(plot[15]);
  std::string name, format, colour, marker, size, style, pen;
  entry >> name >> format >> colour;
  for (std::string part; colour.find(')') == std::string::npos && entry >> part;) colour += part;
  entry >> marker >> size >> style >> pen;
  EXPECT_EQ(colour + " " + marker + " " + size + " " + style + " " + pen, "RGB(255,0,0) 6 3.00 2 3") << plot[15];
  ASSERT_EQ(run_lumeo(dir, {}, "command 0 111\nfile p.lmo\n" + grab("new_run.png")), 0)
      << suite_testing::read_file(dir / "output.txt");
  EXPECT_TRUE(same_plot(dir / "chosen.png", dir / "same_run.png"));
  EXPECT_TRUE(same_plot(dir / "chosen.png", dir / "new_run.png"));
}

// One section of a multi-detector file of 70 counters shown alone by the sections dialog is
// plotted with the names of its ten counters, and its plot file says so; all seven sections shown
// again, the 70 names are too many to write. The names stayed off after the dialog, the 70
// counters read counting against the 15 names a plot writes.
// Its plot file opened again read the file once for each counter listed, which gave counters 1
// to 10 outside the range saved in place of 21 to 30, and lost the title.
TEST(LumeoSavedFiles, OneSectionOfAMultidetectorFileIsPlottedWithTheNamesOfItsCounters) {
  const fs::path dir = fresh_folder("sections");
  {
    std::ofstream out(dir / "q85.mpd");
    for (int k = 1; k <= 7; ++k) out << "header " << k << "\n";
    for (int r = 0; r < 3; ++r) {
      out << "1 0.5";
      for (int g = 0; g < 7; ++g) out << " " << 10 + 20 * g + r;
      out << "\n";
      for (int c = 1; c <= 70; ++c) out << 1000 * r + c << (c % 10 == 0 ? "\n" : " ");
    }
  }
  const std::string sections = "\"- Select sections to plot -\"", saved = "button \"Lumeo message:\" 1\n";
  std::string alone = "command 0 114\nwait dialog " + sections + "\n";
  for (int n : {1, 2, 4, 5, 6, 7}) alone += "check " + sections + " " + std::to_string(n) + "\n";
  alone += "button " + sections + " 8\ngrab window 0 " + (dir / "three.png").string() + "\ncommand 0 125\nfile three.lmo\n" +
           saved;
  std::string all = "command 0 114\nwait dialog " + sections + "\n";
  for (int n : {1, 2, 4, 5, 6, 7}) all += "check " + sections + " " + std::to_string(n) + "\n";
  all += "button " + sections + " 8\ncommand 0 125\nfile all.lmo\n" + saved;
  ASSERT_EQ(run_lumeo(dir, {"q85.mpd", "53"}, alone + all), 0) << suite_testing::read_file(dir / "output.txt");
  const std::string names = "[Write text](X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  ";
  EXPECT_EQ(line_starting(dir / "three.lmo", "[Main legend]"), "[Main legend]: Section no:  3");
  EXPECT_EQ(line_starting(dir / "three.lmo", "[Write text]"), names + "1");
  EXPECT_EQ(count_of(suite_testing::read_file(dir / "three.lmo"), "\n  q85.mpd "), 10);  // its ten curves
  EXPECT_EQ(trimmed(line_starting(dir / "all.lmo", "[Main legend]")), "[Main legend]:");
  EXPECT_EQ(line_starting(dir / "all.lmo", "[Write text]"), names + "0");

  // Opened again, the plot file of the one section shows its ten counters under its title, as
  // when it was saved, and saves again the same.
  const std::string again = "command 0 111\nfile three.lmo\ngrab window 0 " + (dir / "again.png").string() +
                            "\ncommand 0 125\nfile again.lmo\n" + saved;
  ASSERT_EQ(run_lumeo(dir, {}, again), 0) << suite_testing::read_file(dir / "output.txt");
  EXPECT_EQ(suite_testing::read_file(dir / "again.lmo"), suite_testing::read_file(dir / "three.lmo"));
  EXPECT_TRUE(same_plot(dir / "three.png", dir / "again.png"));
}

// A plot graphic file whose X range lies inside its points' range, given by two numbers or with
// its graduations, opens on that range and is saved with it; a range reversed gives the points'.
TEST(LumeoSavedFiles, APlotFileOpensOnItsRangeAndIsSavedWithIt) {
  const fs::path dir = fresh_folder("plot_range");
  write_pattern(dir / "a.xy");
  const auto save_as = [](const std::string& name) {
    return "command 0 126\nfile " + name + "\nbutton \"Lumeo message:\" 1\n";
  };
  ASSERT_EQ(run_lumeo(dir, {"a.xy"}, save_as("p.pgf")), 0) << suite_testing::read_file(dir / "output.txt");
  const std::string x_line = line_starting(dir / "p.pgf", "# XMIN XMAX");
  ASSERT_EQ(x_line.substr(23, 34), "         10.30000         17.70000") << x_line;
  const std::string plot = suite_testing::read_file(dir / "p.pgf");
  const struct {
    const char *name, *range, *saved;
  } cases[] = {
      {"two", "12.0 15.0", "         12.00000         15.00000"},
      {"six", "12.0 15.0 12.0 15.0 0 0", "         12.00000         15.00000"},
      {"reversed", "15.0 12.0", "         10.30000         17.70000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    std::string text = plot;
    text.replace(text.find(x_line), x_line.size(), std::string("# XMIN XMAX: ") + c.range);
    std::ofstream(dir / (std::string(c.name) + ".pgf")) << text;
    const std::string saved = std::string(c.name) + "_saved.pgf";
    ASSERT_EQ(run_lumeo(dir, {std::string(c.name) + ".pgf"}, save_as(saved)), 0)
        << suite_testing::read_file(dir / "output.txt");
    const std::string saved_x_line = line_starting(dir / saved, "# XMIN XMAX");
    EXPECT_EQ(saved_x_line.substr(0, 57), "# XMIN XMAX:           " + std::string(c.saved)) << saved_x_line;
  }
}

// The settings saved from the menu are in UTF-8: those of an older file in Latin-1 converted line
// by line, a line in UTF-8 among them kept as it is, and a text cut at the width of its field cut
// between two characters, not inside one.
TEST(LumeoSavedFiles, TheSettingsAreSavedInUtf8) {
  const fs::path dir = fresh_folder("settings");
  const std::string save = "command 0 129\nbutton \"Lumeo message:\" 1\nbutton \"Save Lumeo settings:\" 1\n";
  // The e acute of the web site's line, then that of the other lines.
  const auto settings = [](const std::string& web_e, const std::string& e_acute) {
    return "[OPTIONS]\n write_log_file = y\n\n"
           "[WEB SITES]\nCaf" + web_e + " = https://example.org/cafe ! caf" + web_e + " pages\n\n"
           "[DATA FILES EXTENSIONS]\n! format_number   extension                            type\n"
           "       1     *.XY;*.DAT                                  ! 1. Donn" + e_acute + "es X,Y\n"
           "       2     *.DAT                                       ! ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" +
           e_acute + " and more\n\n";
  };
  const std::string latin1 = "\xE9", utf8 = "\xC3\xA9";
  for (const auto& [web_e, e_acute] : {std::pair{latin1, latin1}, std::pair{utf8, utf8}, std::pair{utf8, latin1}}) {
    SCOPED_TRACE(e_acute.size() == 1 ? (web_e.size() == 1 ? "Latin-1" : "Latin-1 with a line in UTF-8") : "UTF-8");
    std::ofstream(dir / "lumeo.set", std::ios::binary) << settings(web_e, e_acute);
    ASSERT_EQ(run_lumeo(dir, {}, save), 0) << suite_testing::read_file(dir / "output.txt");
    const QByteArray bytes = QByteArray::fromStdString(suite_testing::read_file(dir / "lumeo.set"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    EXPECT_FALSE(utf8.hasError()) << bytes.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("\nCafé = https://example.org/cafe ! café pages\n")))
        << bytes.toStdString();
    EXPECT_EQ(trimmed(line_starting(dir / "lumeo.set", "       1")).substr(49), "! 1. Données X,Y");
    EXPECT_EQ(trimmed(line_starting(dir / "lumeo.set", "       2")).substr(49),
              "! ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789é")
        << "the description's 37 characters";
  }
}

TEST(LumeoSavedFiles, TheCountsDialogsNameTheFileAndTheSingleScansTheirOrigin) {
  const fs::path dir = fresh_folder("scans");
  std::ofstream(dir / "S.XRDML")
      << "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n <xrdMeasurement>\n"
         "  <usedWavelength intended=\"K-Alpha 1\">\n   <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
         "   <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n   <ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
         "  </usedWavelength>\n  <scan>\n   <dataPoints>\n    <positions axis=\"2Theta\" unit=\"deg\">\n"
         "     <startPosition>10.0</startPosition>\n     <endPosition>10.4</endPosition>\n    </positions>\n"
         "    <commonCountingTime unit=\"seconds\">2.0</commonCountingTime>\n"
         "    <intensities unit=\"counts\">400 0 100 225 900</intensities>\n   </dataPoints>\n  </scan>\n"
         " </xrdMeasurement>\n</xrdMeasurements>\n";
  {
    std::ofstream uxd(dir / "M.UXD");
    for (const char* start : {"10.0", "20.0"}) {
      uxd << "; a scan\n_SAMPLE=My sample\n_DATEMEASURED=01-Jan-2020\n_WL1=1.5406\n_WL2=1.5444\n_WLRATIO=0.5\n";
      uxd << "_START=" << start << "\n_STEPSIZE=0.25\n_STEPTIME=1.0\n_COUNTS\n";
      for (int i = 0; i < 5; ++i) uxd << 100 + i << "\n";
    }
  }
  // The counts dialog of each file is titled with the file's name alone: a script that waits for
  // another title ends the run. The XRDML intensities are taken per second.
  const std::string xrdml = "\"S.XRDML :\"", uxd = "\"M.UXD !\"", range = "\"Save data as XY file in a selected X range:\"";
  const std::string first =
      "command 0 101\nwait dialog \"      Format of the data file\"\ncheck \"      Format of the data file\" 15\n"
      "button \"      Format of the data file\" 19\nfile S.XRDML\nwait dialog " + xrdml + "\ncheck " + xrdml +
      " 2\nbutton " + xrdml + " 3\ncommand 0 121\nwait dialog " + range + "\nbutton " + range +
      " 7\nbutton \"Lumeo message:\" 1\n";
  const std::string second =
      "command 0 102\nwait dialog \"      Format of the raw data file\"\n"
      "check \"      Format of the raw data file\" 8\nbutton \"      Format of the raw data file\" 11\nfile M.UXD\n"
      "wait dialog " + uxd + "\nbutton " + uxd + " 3\nwait dialog " + uxd + "\nbutton " + uxd + " 3\n"
      "command 0 123\nbutton \"Lumeo message:\" 1\n";
  ASSERT_EQ(run_lumeo(dir, {}, first), 0);
  ASSERT_EQ(run_lumeo(dir, {}, second), 0);
  EXPECT_EQ(trimmed(line_starting(dir / "S_XRDML.XY", "! Y_data")), "! Y_data : Intensity (arb. units /s)");
  EXPECT_NE(suite_testing::read_file(dir / "S_XRDML.XY").find("    10.0000      200.00000"), std::string::npos);
  // Each single scan names the file that held it and the date it was measured.
  for (const char* scan : {"M_s1.dat", "M_s2.dat"}) {
    SCOPED_TRACE(scan);
    EXPECT_EQ(line_starting(dir / scan, "! INITIAL .UXD FILE:"), "! INITIAL .UXD FILE: " + (dir / "M.UXD").string());
    EXPECT_EQ(line_starting(dir / scan, "! DATE:"), "! DATE:              01-Jan-2020");
  }
}

TEST(LumeoSavedFiles, TheDifferenceOfTwoFilesCarriesTheDeviationsOfBoth) {
  const fs::path dir = fresh_folder("difference");
  // sigma 10 and 6 of the two files: sqrt(136) = 11.6619 times the factor, in 2theta and in t.o.f.
  const auto write = [&](const char* name, double first, double step, int y, int sigma, bool wave) {
    std::ofstream out(dir / name);
    if (wave) out << "! WAVE = 1.5406\n";
    for (int i = 0; i < 5; ++i) out << first + step * i << " " << y + i << " " << sigma << "\n";
  };
  write("A.DAT", 10.0, 0.1, 1000, 10, true);
  write("B.DAT", 10.0, 0.1, 100, 6, true);
  write("T1.DAT", 1000.0, 10.0, 1000, 10, false);
  write("T2.DAT", 1000.0, 10.0, 100, 6, false);
  std::ofstream(dir / "d.cmd") << "SUBSTRACT A.DAT B.DAT 1 2.0\nSUBSTRACT T1.DAT T2.DAT 1 1.0\n";
  ASSERT_EQ(run_lumeo(dir, {"d.cmd"}), 0) << suite_testing::read_file(dir / "output.txt");
  EXPECT_EQ(lines_of(dir / "A-B.xy").back(), "    10.4000     1800.00000       23.32381");
  EXPECT_EQ(lines_of(dir / "T1-T2.xy").back(), "      1040.00000      900.00000000       11.66190379");

  // The second file one step later, deviations that change from point to point: each point of the
  // difference takes those of the two points it is made of (sqrt(11^2 + 6^2) = 12.52996 first).
  {
    std::ofstream c(dir / "C.DAT"), d(dir / "D.DAT");
    c << "! WAVE = 1.5406\n";
    d << "! WAVE = 1.5406\n";
    for (int i = 0; i < 5; ++i) {
      c << 10.0 + 0.1 * i << " " << 1000 + i << " " << 10 + i << "\n";
      d << 10.1 + 0.1 * i << " " << 100 + i << " " << 6 + i << "\n";
    }
  }
  std::ofstream(dir / "e.cmd") << "SUBSTRACT C.DAT D.DAT 1 1.0\n";
  ASSERT_EQ(run_lumeo(dir, {"e.cmd"}), 0) << suite_testing::read_file(dir / "output.txt");
  const std::vector<std::string> shifted = lines_of(dir / "C-D.xy");
  EXPECT_NE(std::find(shifted.begin(), shifted.end(), "    10.1000      901.00000       12.52996"), shifted.end())
      << suite_testing::read_file(dir / "C-D.xy");
  EXPECT_EQ(shifted.back(), "    10.4000      901.00000       16.64332");
}

// The X, Y, deviation lines of a saved file.
std::vector<std::array<double, 3>> saved_points(const fs::path& file) {
  std::vector<std::array<double, 3>> points;
  for (const std::string& line : lines_of(file)) {
    std::array<double, 3> p{};
    if (line.rfind('!', 0) != 0 && (std::istringstream(line) >> p[0] >> p[1] >> p[2])) points.push_back(p);
  }
  return points;
}

// A command file run on the square-root or logarithmic Y scale of the settings saves the counts
// and their deviations on the linear scale, as the refinement program and the readers take them:
// the lines of the linear scale (the logarithm's 0, whose linear value that scale loses, as 1), and
// a difference of two files that of their counts, with the deviations of its two points. A file
// that an earlier lumeo saved on a scale, whose header names it, still reads back to the linear
// values and deviations; the same lines without that header read as written.
TEST(LumeoSavedFiles, AFileSavedOnAYScaleHoldsTheLinearCountsAndDeviations) {
  const fs::path dir = fresh_folder("scaled_deviations");
  const std::vector<std::array<double, 2>> a = {{100, 10}, {400, 20}, {0, 1}}, b = {{36, 6}, {100, 10}, {4, 2}};
  for (const auto& [name, points] : {std::pair{"a.xy", a}, std::pair{"b.xy", b}}) {
    std::ofstream out(dir / name);
    for (std::size_t i = 0; i < points.size(); ++i) out << 10 + i << " " << points[i][0] << " " << points[i][1] << "\n";
  }
  std::ofstream(dir / "save.cmd") << "FILE a.xy 1\nSAVE_AS_XY\n";
  std::ofstream(dir / "difference.cmd") << "SUBSTRACT a.xy b.xy 1\n";
  for (const char* setting : {"lin", "sqrt", "log"}) {
    SCOPED_TRACE(setting);
    const bool log = std::string(setting) == "log";
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n y_scale = " << setting << "\n";
    ASSERT_EQ(run_lumeo(dir, {"save.cmd"}), 0) << suite_testing::read_file(dir / "output.txt");
    ASSERT_EQ(run_lumeo(dir, {"difference.cmd"}), 0) << suite_testing::read_file(dir / "output.txt");
    const auto saved = saved_points(dir / "a_xy.XY"), difference = saved_points(dir / "a-b.xy");
    ASSERT_EQ(saved.size(), a.size());
    ASSERT_EQ(difference.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      const double count = log && a[i][0] <= 1.0e-5 ? 1.0 : a[i][0];
      EXPECT_NEAR(saved[i][1], count, 1e-5 * std::max(1.0, count)) << i;
      EXPECT_NEAR(saved[i][2], a[i][1], 1e-5 * a[i][1]) << i;
      EXPECT_NEAR(difference[i][1], count - b[i][0], 1e-5 * std::max(1.0, count)) << i;
      EXPECT_NEAR(difference[i][2], std::hypot(a[i][1], b[i][1]), 1e-5) << i;
    }
    EXPECT_EQ(trimmed(line_starting(dir / "a_xy.XY", "! Y_data")), "! Y_data : Intensity (arb. units)");
  }

  // The square roots and their deviations as an earlier lumeo saved them on that scale.
  const std::vector<std::string> header = {"! Initial file:   a.xy", "! Initial format:   1",
                                           "! X_data : 2 Theta (deg.)", "! Y_data : SQRT[Intensity (arb. units)]",
                                           "!     X         Y        sig_Y"};
  const auto save_again = [&](bool with_scale) {
    std::ofstream out(dir / "again.xy");
    for (const std::string& line : header)
      if (with_scale || line.rfind("! Y_data", 0) != 0) out << line << "\n";
    for (std::size_t i = 0; i < 2; ++i)
      out << 10 + i << " " << std::sqrt(a[i][0]) << " "
          << 0.5 * (std::sqrt(a[i][0] + a[i][1]) - std::sqrt(a[i][0] - a[i][1])) << "\n";
    out.close();
    std::ofstream(dir / "again.cmd") << "FILE again.xy 1\nSAVE_AS_XY\n";
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n y_scale = lin\n";
    EXPECT_EQ(run_lumeo(dir, {"again.cmd"}), 0) << suite_testing::read_file(dir / "output.txt");
    return saved_points(dir / "again_xy.XY");
  };
  const auto linear = save_again(true);
  ASSERT_EQ(linear.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(linear[i][1], a[i][0], 1e-3 * a[i][0]) << i;
    EXPECT_NEAR(linear[i][2], a[i][1], 1e-3 * a[i][1]) << i;
  }
  const auto as_written = save_again(false);
  ASSERT_EQ(as_written.size(), 2u);
  EXPECT_NEAR(as_written[1][1], 20.0, 1e-5) << "no header names the scale";
}

// The counts of a GSAS file of constant steps: after its title and its BANK line, which gives
// their number, ten fields of eight columns a line, each the number of counters (I2) and the
// count (I6).
std::vector<double> gsas_counts(const fs::path& file) {
  std::vector<double> counts;
  const std::vector<std::string> lines = lines_of(file);
  std::string bank;
  std::size_t number = 0;
  std::istringstream(lines.at(1)) >> bank >> number >> number;
  for (std::size_t l = 2; l < lines.size() && counts.size() < number; ++l)
    for (std::size_t at = 0; at + 8 <= std::min<std::size_t>(lines[l].size(), 80); at += 8)
      if (const std::string field = lines[l].substr(at + 2, 6); field.find_first_not_of(' ') != std::string::npos)
        counts.push_back(std::stod(field));
  counts.resize(std::min(counts.size(), number));
  return counts;
}

// The numbers of the lines after the first `skip` lines, one list.
std::vector<double> numbers_after(const fs::path& file, std::size_t skip) {
  std::vector<double> numbers;
  const std::vector<std::string> lines = lines_of(file);
  for (std::size_t l = skip; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    for (double v; in >> v;) numbers.push_back(v);
  }
  return numbers;
}

// The Rp figures of a summary of the refinement program.
std::vector<std::string> rp_figures(const fs::path& summary) {
  std::vector<std::string> figures;
  for (const std::string& line : lines_of(summary))
    if (const std::size_t at = line.find("Rp:"); at != std::string::npos) figures.push_back(line.substr(at, 10));
  return figures;
}

// A pattern saved by a command file keeps its points and holds its counts on the linear scale,
// whatever Y scale the settings show it on: the 2919 points of PbSO4, from 10 to 155.9 in steps of
// 0.05, each count as the GSAS file gives it, in the INSTRM=0 file (where its grid had 2909 points
// of a step of range/(n - 11), the counts interpolated) and in the XY file, and the same files on
// the square-root and logarithmic scales (which wrote whole square roots and logarithms). The
// refinement program reads the INSTRM=0 file as it reads the data file: the same Rp of the
// starting model.
TEST(LumeoSavedFiles, APatternIsSavedWithItsPointsAndItsCountsOnEveryScale) {
  const fs::path examples = fs::path(LUMEO_EXAMPLES) / "pbso4";
  const std::vector<double> counts = gsas_counts(examples / "PBSO4.CWN");
  ASSERT_EQ(counts.size(), 2919u);
  std::string instrm0, xy;
  for (const char* setting : {"lin", "sqrt", "log"}) {
    SCOPED_TRACE(setting);
    const fs::path dir = fresh_folder(std::string("counts_") + setting);
    fs::copy_file(examples / "PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n y_scale = " << setting << "\n";
    std::ofstream(dir / "save.cmd") << "FILE PBSO4.CWN 11\nSAVE_AS_INSTRM_0\nSAVE_AS_XY\n";
    ASSERT_EQ(run_lumeo(dir, {"save.cmd"}), 0) << suite_testing::read_file(dir / "output.txt");
    const std::vector<std::string> grid = lines_of(dir / "PBSO4_INSTRM0.dat");
    ASSERT_GT(grid.size(), 7u);
    EXPECT_EQ(grid[7].substr(0, 45), "      10.000000       0.050000     155.900009");
    EXPECT_EQ(numbers_after(dir / "PBSO4_INSTRM0.dat", 8), counts);
    const auto points = saved_points(dir / "PBSO4_CWN.XY");
    ASSERT_EQ(points.size(), counts.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i][0], 10.0 + 0.05 * static_cast<double>(i), 1e-4) << i;
      EXPECT_NEAR(points[i][1], counts[i], 1e-5) << i;
    }
    if (instrm0.empty()) {
      instrm0 = suite_testing::read_file(dir / "PBSO4_INSTRM0.dat");
      xy = suite_testing::read_file(dir / "PBSO4_CWN.XY");
      continue;
    }
    EXPECT_EQ(suite_testing::read_file(dir / "PBSO4_INSTRM0.dat"), instrm0);
    EXPECT_EQ(suite_testing::read_file(dir / "PBSO4_CWN.XY"), xy);
  }

  // The starting model (no cycle) against the GSAS file and against the INSTRM=0 file.
  const fs::path dir = suite_testing::scratch_path() / "counts_log";
  std::string job = suite_testing::read_file(examples / "pbso4.pcr");
  job.replace(job.find("\n 25  0.10"), 4, "\n  0");
  std::ofstream(dir / "gsas.pcr") << job;
  job.replace(job.find("\nPBSO4.CWN\n"), 11, "\nPBSO4_INSTRM0.dat\n");
  const std::string instrument = "   0   0   1   0   4   0   3  12";
  job.replace(job.find(instrument), instrument.size(), "   0   0   1   0   4   0   3   0");
  std::ofstream(dir / "free.pcr") << job;
  ASSERT_EQ(run_in(dir, QVRUN_PROGRAM, {"gsas"}), 0) << suite_testing::read_file(dir / "output.txt");
  ASSERT_EQ(run_in(dir, QVRUN_PROGRAM, {"free"}), 0) << suite_testing::read_file(dir / "output.txt");
  const std::vector<std::string> rp = rp_figures(dir / "gsas.sum");
  ASSERT_FALSE(rp.empty());
  EXPECT_EQ(rp_figures(dir / "free.sum"), rp);
}

// The menu's writers of a square-root plot save what they save of the linear plot: the counts and
// their deviations on the linear scale, in the INSTRM=0, XY, multicolumn and XYY files alike.
TEST(LumeoSavedFiles, TheMenuWritersOfAScaledPlotSaveTheLinearCounts) {
  const std::string box = "button \"Lumeo message:\" 1\n", columns = "\"Select X and Y columns to save:\"",
                    y_columns = "\"Select Y columns to save:\"";
  const std::string script = "command 0 213\ncommand 0 122\n" + box + "button \"Create INSTRM_0 file:\" 9\n" + box +
                             "command 0 121\nbutton \"Save data as XY file in a selected X range:\" 7\n" + box +
                             "command 0 119\nwait dialog " + columns + "\nbutton " + columns + " 5\nfile a.xyn\n" +
                             box + "command 0 120\nwait dialog " + y_columns + "\nbutton " + y_columns +
                             " 4\nfile a.xyy\n" + box;
  const std::vector<std::string> files = {"a_INSTRM0.dat", "a_xy.XY", "a.xyn", "a.xyy"};
  std::vector<std::string> linear;
  for (const char* setting : {"lin", "sqrt"}) {
    SCOPED_TRACE(setting);
    const fs::path dir = fresh_folder(std::string("menu_counts_") + setting);
    write_pattern(dir / "a.xy");
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n y_scale = " << setting << "\n";
    ASSERT_EQ(run_lumeo(dir, {"a.xy"}, script), 0) << suite_testing::read_file(dir / "output.txt");
    if (linear.empty()) {
      const std::vector<double> grid = numbers_after(dir / "a_INSTRM0.dat", 8);
      ASSERT_EQ(grid.size(), 38u);
      for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(grid[i], 100.0 + 10.0 * static_cast<double>(i)) << i;
      EXPECT_EQ(lines_of(dir / "a.xyn").back(), "        17.70000       470.00000        47.00000");
      for (const std::string& f : files) linear.push_back(suite_testing::read_file(dir / f));
      continue;
    }
    for (std::size_t f = 0; f < files.size(); ++f)
      EXPECT_EQ(suite_testing::read_file(dir / files[f]), linear[f]) << files[f];
  }
}

}  // namespace
