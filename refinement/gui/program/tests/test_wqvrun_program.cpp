// wqvrun as a program on an X server, driven by the kit's event script: it
// refines the bundled PbSO4 example named on its command line, shows the fit
// in its plot pane, zooms it with a rubber band of the mouse and goes back to
// the full view with the right button, and ends with status 0 when the script
// asks it to exit. At its default size on the 1280-pixel screen its text pane
// shows the 80 columns of the listing's lines. A run that stops ends the whole
// program after OK on its stop box, with status 1, and nothing is shown after
// the box; a stop request only shows its box, and the run goes on. The
// control file it writes is the one qvrun writes, and a second run writes it
// again but for the refined values.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

using suite_testing::read_file;

// Replaces the first occurrence of a text, which must be there.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Works in a folder while it lives.
struct in_folder {
  explicit in_folder(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }
  ~in_folder() { fs::current_path(previous); }
  in_folder(const in_folder&) = delete;
  in_folder& operator=(const in_folder&) = delete;
  fs::path previous;
};

int count(const QImage& picture, bool (*take)(QColor)) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += take(picture.pixelColor(x, y));
  return n;
}

TEST(WqvrunProgram, RefinesTheExampleOnTheScreenAndExits) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / file);
  fs::create_directories(dir / "home");
  const std::string main = (dir / "main.png").string(), plot = (dir / "plot.png").string();
  const std::string zoomed = (dir / "zoomed.png").string(), full = (dir / "full.png").string();
  const std::string text = (dir / "text.png").string();
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << main << "\n"
                                       "grab window 1 " << text << "\n"
                                       "grab window 2 " << plot << "\n"
                                       "mouse 2 press 0.29 0.3\n"
                                       "mouse 2 move 0.4 0.6\n"
                                       "mouse 2 release 0.57 0.8\n"
                                       "grab window 2 " << zoomed << "\n"
                                       "mouse 2 click 0.5 0.5 right\n"
                                       "grab window 2 " << full << "\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(WQVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_TRUE(fs::exists(dir / "pbso4.prf"));
  const QImage pane(QString::fromStdString(plot));
  ASSERT_FALSE(pane.isNull());
  EXPECT_GT(count(pane, [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }), 500) << "observed";
  EXPECT_GT(count(pane, [](QColor c) { return c.green() > 90 && c.red() < 90 && c.blue() < 90; }), 100) << "ticks";
  EXPECT_GT(count(pane, [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }), 500) << "difference";
  EXPECT_FALSE(QImage(QString::fromStdString(main)).isNull());
  // the longest message line (a blank and 80 columns) in the fixed font of the screen the
  // program ran on, besides the editor's scroll bar
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  const QGuiApplication app(argc, argv);
  const double columns = QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                             .horizontalAdvance(QString(81, QLatin1Char('0')));
  const QImage text_pane(QString::fromStdString(text));
  ASSERT_FALSE(text_pane.isNull());
  EXPECT_GE(text_pane.width(), columns + 12) << "the text pane holds 80 columns";
  const QImage zoom(QString::fromStdString(zoomed));
  ASSERT_EQ(zoom.size(), pane.size());
  EXPECT_NE(zoom, pane) << "the rubber band zooms";
  EXPECT_EQ(QImage(QString::fromStdString(full)), pane) << "the right button gives the full view again";
}

// The stops through the program, each in a folder of its own with the
// example: after OK on the stop box the script has only "wait exit" left, so a
// window, box or dialog shown after it would hold the program past the limit
// (status 3). The listing and summary keep what the run wrote before the stop
// (an older listing is replaced), the control file stays as it was, and a
// series ends at the job that stops. A stop request shows its box and the run
// goes on to its end.
TEST(WqvrunProgram, AStopEndsTheProgramAfterItsBox) {
  const std::string ok_box = "button \"Stop/Warning Box\" 1\n";
  const std::string stop_box = "wait dialog \"Stop/Warning Box\"\n" + ok_box;
  const std::string example = read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
  const std::string bad = replaced(example, "   1   0   0   0   0   0   1", "   1   0   0   0   x   0   1");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string script;
    int status;
    std::vector<std::string> made;     // files the run leaves
    std::vector<std::string> missing;  // files it does not
  } cases[] = {
      {"open", {"x.dat"},
       "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\nwait dialog \"Select data file\"\n"
       "close dialog \"Select data file\"\n" + stop_box,
       1, {}, {"x.dat.out", "x.dat.sum"}},
      {"reader", {"bad"}, stop_box, 1, {"bad.out", "bad.sum"}, {"bad.prf"}},
      {"command line", {"seq", "pbso4", "PBSO4.CWN"}, stop_box, 1, {"pbso4_init_save.pcr"}, {"pbso4.log", "pbso4.out"}},
      {"series", {"seq", "bad", "multi_pattern", "1", "2", "nnnnn"}, stop_box, 1, {"bad.log", "bad_init_save.pcr"},
       {"bad.prf"}},
      {"stop request", {"pbso4"}, stop_box + "command 0 40004\n", 0, {"pbso4.prf", "pbso4.out"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::create_directories(dir / "home");
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "bad.pcr") << bad;
    std::ofstream(dir / "bad.out") << "an older listing\n";
    // the example with its first pattern's plot switch at -4 (the stop-request file read after each
    // cycle) and one cycle
    std::string pcr = replaced(example, "   0   0   1   0   4   0", "   0   0   1   0  -4   0");
    const std::size_t line = pcr.find('\n', pcr.find("!NCY")) + 1, number = pcr.find_first_not_of(' ', line);
    pcr.replace(number, pcr.find(' ', number) - number, "1");
    std::ofstream(dir / "pbso4.pcr") << pcr;
    std::ofstream(dir / "quarvel.tmp") << "QUARVEL STOP REQUIRED\n";
    std::ofstream(dir / "script.txt") << "timeout 60\n" << c.script << "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("QUARVEL", dir.c_str(), 1);
    fs::current_path(dir);
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(WQVRUN_PROGRAM, c.arguments, "screen.log", &status));
    EXPECT_EQ(status, c.status) << read_file(dir / "screen.log");
    for (const std::string& file : c.made) EXPECT_TRUE(fs::exists(dir / file)) << file;
    for (const std::string& file : c.missing) EXPECT_FALSE(fs::exists(dir / file)) << file;
    EXPECT_EQ(read_file(dir / "bad.pcr"), bad) << "the control file is not rewritten";
  }
  unsetenv("QUARVEL");
  const fs::path reader = suite_testing::scratch_path() / "reader";
  const std::string listing = read_file(reader / "bad.out");
  EXPECT_NE(listing.find(" => PCR file code: bad"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("older"), std::string::npos) << listing;
  EXPECT_NE(read_file(reader / "bad.sum").find(" => PCR file code: bad"), std::string::npos);
  const std::string log = read_file(suite_testing::scratch_path() / "series" / "bad.log");
  EXPECT_NE(log.find(" Error reading the PCR file:"), std::string::npos) << log;
  EXPECT_EQ(log.find(std::string(80, '-')), std::string::npos) << "the series ends in its first job";
  const std::string request = read_file(suite_testing::scratch_path() / "stop request" / "pbso4.out");
  EXPECT_NE(request.find("Run finished at:"), std::string::npos) << "the run went on after the request's box";
}


// The control files that wqvrun writes for the example (a refinement) and
// for a phase of symmetry modes whose amplitude flags are given one by one
// (a calculation) are those that qvrun writes; run again on what it wrote,
// it writes the same file, the refined values of the converged example moved
// by no more than its convergence test allows.
TEST(WqvrunProgram, ItWritesTheControlFileOfQvrunAndASecondRunKeepsIt) {
  std::string modes = read_file(fs::path(CONTROL_TEST_DATA) / "modes.pcr");
  const std::size_t job = modes.find_first_not_of(' ', modes.find('\n', modes.find("!Job")) + 1);
  modes[job] = modes[job] == '0' ? '2' : '3';
  modes = replaced(modes, "A_MODES    5    3    1   -3    4", "A_MODES    5      1 -1 -1 -1 -1");
  const fs::path dir = suite_testing::scratch_path();
  fs::current_path(dir);  // the folder of a test before may be gone
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  unsetenv("QUARVEL");
  const auto run = [](const char* program, const std::string& code) {
    int status = -1;
    EXPECT_TRUE(runtime_system::execute_program_to_file(program, {code}, "screen.log", &status));
    EXPECT_EQ(status, 0) << read_file(fs::current_path() / "screen.log");
  };
  for (const std::string code : {"pbso4", "modes"}) {
    SCOPED_TRACE(code);
    for (const char* folder : {"console", "window"}) {
      fs::create_directories(dir / folder);
      if (code == "pbso4")
        for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
          fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / folder / file, fs::copy_options::overwrite_existing);
      else
        std::ofstream(dir / folder / "modes.pcr") << modes;
    }
    std::ofstream(dir / "script.txt") << "timeout 120\nwait window 0\ncommand 0 40004\nwait exit\n";
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    std::vector<std::string> written;
    {
      const in_folder there(dir / "window");
      for (int n = 0; n < 2; ++n) {
        run(WQVRUN_PROGRAM, code);
        written.push_back(read_file(dir / "window" / (code + ".pcr")));
      }
    }
    unsetenv("GUI_EVENT_SCRIPT");
    {
      const in_folder there(dir / "console");
      run(QVRUN_PROGRAM, code);
    }
    EXPECT_EQ(written[0], read_file(dir / "console" / (code + ".pcr")));
    if (code == "modes") {
      EXPECT_EQ(written[1], written[0]);
      EXPECT_NE(written[1].find("A_MODES    5      1 -1 -1 -1 -1"), std::string::npos) << written[1];
    } else {
      // the lines of the refined values and of the agreement they give
      const std::vector<std::string> moved = {"! Current global Chi2", "  0.0", "     285.", "!  Data for PHASE",
                                              "   5   0   0   0   0   0   0       1213.", " 0.55"};
      std::istringstream first(written[0]), second(written[1]);
      std::string a, b;
      int line = 0;
      while (std::getline(first, a) && std::getline(second, b)) {
        ++line;
        bool refined = false;
        for (const std::string& start : moved) refined = refined || (a.rfind(start, 0) == 0 && b.rfind(start, 0) == 0);
        if (!refined) { EXPECT_EQ(b, a) << "line " << line; }
      }
      EXPECT_FALSE(std::getline(second, b)) << "the second file is longer";
    }
  }
}

// A series whose second data file (three points) makes its job fail on a
// singular matrix, the stop box of that job answered OK: the program counts
// the failed job and ends with status 1, its log says the control file is
// unchanged and that the next job starts from the first job's values, and the
// control file it leaves is that of the three good jobs chained by qvrun.
TEST(WqvrunProgram, AFailedJobOfASeriesPassesNothingOn) {
  const fs::path dir = suite_testing::scratch_path();
  fs::current_path(dir);
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / file);
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  unsetenv("QUARVEL");
  const std::string start = read_file(dir / "pbso4.pcr");
  int status = -1;
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
    ASSERT_EQ(status, 0) << read_file(dir / "screen.log");
  }
  const std::string by_hand = read_file(dir / "pbso4.pcr");
  std::ofstream(dir / "pbso4.pcr") << start;
  for (const char* name : {"pb1.CWN", "pb3.CWN", "pb4.CWN"}) fs::copy_file(dir / "PBSO4.CWN", dir / name);
  std::ofstream(dir / "pb2.CWN") << "BANK 1 3 1 CONST 3000 5 0 0\n 1   220 1   214 1   219\n";
  std::ofstream(dir / "script.txt") << "timeout 120\nwait dialog \"Stop/Warning Box\"\nbutton \"Stop/Warning Box\" 1\n"
                                       "wait window 0\ncommand 0 40004\nwait exit\n";
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  ASSERT_TRUE(runtime_system::execute_program_to_file(WQVRUN_PROGRAM, {"seq", "pbso4", "pb.CWN", "1", "4", "nnnnn"},
                                                      "screen.log", &status));
  unsetenv("GUI_EVENT_SCRIPT");
  EXPECT_EQ(status, 1) << read_file(dir / "screen.log");
  const std::string log = read_file(dir / "pbso4.log");
  EXPECT_NE(log.find("Singular matrix!!"), std::string::npos) << log;
  EXPECT_NE(log.find(" => The job of data file pb2.CWN FAILED"), std::string::npos) << log;
  EXPECT_NE(log.find(" => pbso4.pcr is unchanged: the next job starts from the values of the job of data file pb1.CWN\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("put back"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir / "pb2.new"));
  EXPECT_EQ(read_file(dir / "pbso4.pcr"), by_hand);
}

}  // namespace
