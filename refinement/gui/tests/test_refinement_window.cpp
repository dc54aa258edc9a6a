// The graphical refinement program in-process, on the bundled PbSO4 example:
// a command-line run writes what qvrun writes, "Load" runs the chosen file
// and redraws the plot after every cycle with the limits of its first
// refresh, the picture holds the points, ticks, band and difference where
// the frame's mapping puts them, a finish request ends the run after its
// cycle with the results written, and a run that stops shows its text in the
// stop box alone. (A stop ends the program; here a handler of the test's
// gives the control back instead: the program itself is run through its stops
// in wqvrun's program tests.)
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control_model.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "lsq_cycles.h"
#include "refinement_plot.h"
#include "refinement_window.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "run_messages_gui.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace {

namespace fs = std::filesystem;
namespace cm = control_model;
namespace rp = refinement_plot;
namespace rw = refinement_window;
namespace wa = work_arrays;
namespace kt = gui::testing;

using suite_testing::read_file;

// The lines of a result file without those that hold the date, the time or the run time.
std::vector<std::string> timeless_lines(const fs::path& path) {
  static const std::regex clock(R"(Date: |CPU Time:|^ +[0-9.]+ minutes$)");
  std::istringstream text(read_file(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    if (!std::regex_search(line, clock)) lines.push_back(line);
  return lines;
}

// Replaces the first occurrence of a text, which must be there.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Sets the number of cycles on the line after the "!NCY" comment.
void set_cycles(std::string& text, int cycles) {
  const std::size_t line = text.find('\n', text.find("!NCY")) + 1;
  const std::size_t number = text.find_first_not_of(' ', line);
  text.replace(number, text.find(' ', number) - number, std::to_string(cycles));
}

// Makes a directory the working directory for the object's life.
class In_Directory {
 public:
  explicit In_Directory(const fs::path& path) : previous_(fs::current_path()) { fs::current_path(path); }
  ~In_Directory() { fs::current_path(previous_); }
  In_Directory(const In_Directory&) = delete;
  In_Directory& operator=(const In_Directory&) = delete;

 private:
  fs::path previous_;
};

// What the refreshes of a run saw: the cycle and the limits after it.
std::vector<int> refreshed_cycles;
std::vector<std::array<float, 5>> refreshed_limits;
void (*installed_refresh)(int) = nullptr;

void recording_refresh(int cycle) {
  installed_refresh(cycle);
  refreshed_cycles.push_back(cycle);
  refreshed_limits.push_back({rp::Plot_Xmin, rp::Plot_Xmax, rp::Plot_Ymin, rp::Plot_Ymax, rp::Plot_Margin});
}

void post_command(int id) { gui::WMessagePost(gui::MsgCommand, {.value1 = id}); }

// The pixel of a picture of the plot pane at data units (x, y), by the
// frame's mapping: 0.15 to 0.85 of the pane, y from Plot_Ymin - 3 Plot_Margin.
QPoint frame_pixel(const QImage& image, double x, double y) {
  const double low = rp::Plot_Ymin - 3.0 * rp::Plot_Margin, high = rp::Plot_Ymax + rp::Plot_Margin;
  return QPoint(
      static_cast<int>(std::lround((0.15 + 0.7 * (x - rp::Plot_Xmin) / (rp::Plot_Xmax - rp::Plot_Xmin)) * image.width())),
      static_cast<int>(std::lround((0.85 - 0.7 * (y - low) / (high - low)) * image.height())));
}

// Whether a pixel within the radius of a point has the colour.
bool near_colour(const QImage& image, QPoint at, int radius, bool (*take)(QColor)) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (image.valid(at.x() + dx, at.y() + dy) && take(image.pixelColor(at.x() + dx, at.y() + dy))) return true;
  return false;
}

bool red(QColor c) { return c.red() > 180 && c.green() < 100 && c.blue() < 100; }
bool green(QColor c) { return c.green() > 90 && c.red() < 90 && c.blue() < 90; }
bool blue(QColor c) { return c.blue() > 180 && c.red() < 100 && c.green() < 100; }
bool white(QColor c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

class Wqvrun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"gui", "console", "home"}) fs::create_directories(Scratch(folder));
    for (const char* folder : {"gui", "console"})
      for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
        fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, Scratch(folder) / file);
    setenv("HOME", Scratch("home").c_str(), 1);
    unsetenv("QUARVEL");
    gui::WKitStart();
  }
  void TearDown() override {
    unsetenv("QUARVEL");
    run_messages::Stop_Handler = nullptr;
    run_messages::Message_Unit = run_messages::Screen_Unit;
    gui::WKitShutdown();
  }
  // The start-up with its arguments, which must end in a stop; the stop, which
  // would end the program once its units are settled, comes back here.
  static void Start_To_Stop(const std::vector<std::string>& arguments) {
    struct Program_Ended {};
    run_messages::Stop_Handler = [] { throw Program_Ended{}; };
    bool stopped = false;
    try {
      rw::Gui_Start(arguments);
    } catch (const Program_Ended&) {
      stopped = true;
    }
    run_messages::Stop_Handler = nullptr;
    EXPECT_TRUE(stopped) << "the start-up ends in a stop";
  }
  static fs::path Scratch(const std::string& name) { return suite_testing::scratch_path() / name; }
  // Rewrites the control file of the graphical run.
  static void Edit_Control(const std::function<void(std::string&)>& edit) {
    std::string text = read_file(Scratch("gui") / "pbso4.pcr");
    edit(text);
    std::ofstream(Scratch("gui") / "pbso4.pcr") << text;
  }
  // Rewrites the single-crystal control file of the graphical run.
  static void Edit_Sxtal(const std::function<void(std::string&)>& edit) {
    std::string text = read_file(Scratch("gui") / "sx.pcr");
    edit(text);
    std::ofstream(Scratch("gui") / "sx.pcr") << text;
  }
  static int Quit() {
    post_command(rw::Cmd_Exit);
    rw::Gui_Event_Loop();
    return rw::Gui_End();
  }
};

TEST_F(Wqvrun, RunFromTheCommandLineWritesWhatQvrunWrites) {
  Edit_Control([](std::string& text) { set_cycles(text, 4); });  // the same input, four cycles, for both
  fs::copy_file(Scratch("gui") / "pbso4.pcr", Scratch("console") / "pbso4.pcr", fs::copy_options::overwrite_existing);
  const std::string input = read_file(Scratch("gui") / "pbso4.pcr");
  {
    const In_Directory here(Scratch("console"));
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
    ASSERT_EQ(status, 0);
  }
  {
    const In_Directory here(Scratch("gui"));
    rw::Gui_Start({"pbso4"});
    EXPECT_NE(kt::EditorText(run_messages::Text_Window).find(" => END   Date:"), std::string::npos) << kt::EditorText(run_messages::Text_Window);
    EXPECT_EQ(Quit(), 0);
  }
  for (const char* file : {"pbso4.pcr", "pbso4.prf", "pbso4.out", "pbso4.sum"}) {
    const std::vector<std::string> console = timeless_lines(Scratch("console") / file);
    EXPECT_GT(console.size(), 10u) << file;
    EXPECT_EQ(timeless_lines(Scratch("gui") / file), console) << file;
  }
  EXPECT_NE(read_file(Scratch("gui") / "pbso4.pcr"), input) << "the refined control file";
  EXPECT_EQ(read_file(Scratch("home") / ".qvs" / "quarvel.dir"), Scratch("gui").string() + "/\npbso4\n");
}

// "Load" in normal mode on a control file with an excluded region inside its
// range: one refresh per cycle, all with the limits of the first, and a
// picture that holds what the frame's mapping says.
TEST_F(Wqvrun, LoadRunsTheFileAndDrawsThePatternAfterEachCycle) {
  Edit_Control([](std::string& text) {
    replace(text, "   1   5   0   2   0", "   1   5   0   3   0");
    replace(text, "      153.00      180.00", "      100.00      102.00\n      153.00      180.00");
    set_cycles(text, 5);
  });
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({});
  const fs::path last_directory = Scratch("home") / ".qvs" / "quarvel.dir";
  EXPECT_TRUE(fs::exists(last_directory) && fs::file_size(last_directory) == 0)
      << "started without arguments, the last-directory file is made empty";
  post_command(rw::Cmd_Edit_Pcr);  // no control file yet: nothing to edit, nothing said
  kt::WindowWidget(0)->resize(1600, 1000);  // room between the ticks
  ASSERT_EQ(lsq_cycles::Shell.Refresh_Pattern_Plot, &rp::Refresh_Pattern_Plot);
  installed_refresh = lsq_cycles::Shell.Refresh_Pattern_Plot;
  lsq_cycles::Shell.Refresh_Pattern_Plot = recording_refresh;
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {(Scratch("gui") / "pbso4.pcr").string()}}});
  post_command(rw::Cmd_Load);
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  ASSERT_EQ(responder.pending(), 0);
  EXPECT_EQ(responder.seen()[0].title, "Select input PCR file");

  EXPECT_EQ(refreshed_cycles, (std::vector<int>{1, 2, 3, 4, 5}));
  for (const auto& limits : refreshed_limits) EXPECT_EQ(limits, refreshed_limits.front());
  EXPECT_NEAR(rp::Plot_Xmin, 19.0f, 0.03f) << "the excluded region at the low end";
  EXPECT_NEAR(rp::Plot_Xmax, 153.0f, 0.06f) << "the excluded region at the high end";
  EXPECT_TRUE(rp::New_Limits_Requested);

  const QImage image = kt::GrabWindow(rp::Plot_Window);
  ASSERT_FALSE(image.isNull());
  const auto pixel = [&](double x, double y) { return frame_pixel(image, x, y); };
  const auto near = [&](QPoint at, int radius, bool (*take)(QColor)) { return near_colour(image, at, radius, take); };

  // An observed point far from the calculated curve, and the difference of a background point.
  int far = 0, flat = 0;
  float largest = -1.0f, smallest = 1e30f;
  for (int i = 1; i <= cm::Patterns(1).NPTS; ++i) {
    const float x = wa::TXV(i, 1);
    if (x < 25.0f || x > 150.0f || (x > 99.0f && x < 103.0f)) continue;
    const float d = std::abs(wa::Y(i, 1) - wa::YC(i, 1) - wa::BK(i, 1));
    if (d > largest) largest = d, far = i;
    if (d < smallest) smallest = d, flat = i;
  }
  EXPECT_TRUE(near(pixel(wa::TXV(far, 1), wa::Y(far, 1)), 2, red)) << "observed point " << far;
  const float d = wa::Y(flat, 1) - wa::YC(flat, 1) - wa::BK(flat, 1);
  EXPECT_TRUE(near(pixel(wa::TXV(flat, 1), rp::Plot_Ymin - 2.0f * rp::Plot_Margin + d), 2, blue))
      << "difference of point " << flat;

  // The ticks of the reflections at their positions plus Zero, in the row of
  // phase 1, and none in a gap between reflections.
  const int count = cm::Phase_Patterns(1, 1).Nref;
  ASSERT_GT(count, 50);
  const float zero = cm::Patterns(1).Glb_Par(1);
  EXPECT_NE(zero, 0.0f) << "the refined zero point";
  const double h = rp::Plot_Margin / 4.0;
  const int row = pixel(0, rp::Plot_Ymin - 2.0 * h).y();
  std::vector<bool> near_reflection(static_cast<std::size_t>(image.width()), false);
  for (int k = 1; k <= count; ++k) {
    const float pos = wa::REFS(k, 2, 1);
    for (int dx = -2; dx <= 2; ++dx)
      if (image.valid(pixel(pos, 0).x() + dx, row)) near_reflection[static_cast<std::size_t>(pixel(pos, 0).x() + dx)] = true;
    if (pos <= rp::Plot_Xmin || pos >= rp::Plot_Xmax || (pos > 99.5f && pos < 102.5f)) continue;
    EXPECT_TRUE(near(pixel(pos + zero, rp::Plot_Ymin - 2.0 * h), 1, green)) << "tick of reflection " << k;
  }
  int gaps = 0;
  for (int x = pixel(rp::Plot_Xmin, 0).x() + 2; x < pixel(rp::Plot_Xmax, 0).x() - 2; ++x)
    if (!near_reflection[static_cast<std::size_t>(x)]) {
      ++gaps;
      EXPECT_FALSE(green(image.pixelColor(x, row))) << "column " << x;
    }
  EXPECT_GT(gaps, 5);
  // The excluded region inside the range, white over the frame's height.
  for (const double y : {double(rp::Plot_Ymax), 0.5 * (rp::Plot_Ymin + rp::Plot_Ymax), rp::Plot_Ymin - 2.0 * h,
                         rp::Plot_Ymin - 2.0 * rp::Plot_Margin})
    EXPECT_TRUE(white(image.pixelColor(pixel(101.0, y)))) << y;
  EXPECT_EQ(rw::Gui_End(), 0);
  EXPECT_EQ(read_file(last_directory), Scratch("gui").string() + "/\npbso4\n") << "the folder of the loaded file";
}

// A finish request in quarvel.tmp, read after each cycle when the first
// pattern's Ls2 is -4, makes the first cycle the last one; the final output
// follows.
// A single-crystal job (PbSO4's integrated neutron intensities, merged by the reduction program
// from the reduction example) plots its observed and calculated intensities as points against
// sin(theta)/lambda, from 0.02 below its first reflection to 0.02 beyond its last, and from 0.
TEST_F(Wqvrun, AnIntegratedIntensityJobPlotsItsReflections) {
  for (const char* file : {"sx.pcr", "pbso4.int"}) fs::copy_file(fs::path(SXTAL_DATA) / file, Scratch("gui") / file);
  Edit_Sxtal([](std::string& text) { replace(text, "  2  0.10  1.00", "  3  0.00  1.00"); });  // three cycles, unconverged
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({"sx"});
  const int n = cm::Patterns(1).NPTS;
  EXPECT_GT(n, 150) << "the reflections observed";
  float low = 1e30f, high = -1e30f, top = 0.0f;
  int strongest = 1;
  for (int i = 1; i <= n; ++i) {
    low = std::min(low, wa::TXV(i, 1)), high = std::max(high, wa::TXV(i, 1));
    if (wa::Y(i, 1) > top) top = wa::Y(i, 1), strongest = i;
  }
  EXPECT_NEAR(rp::Plot_Xmin, low - 0.02f, 1e-5f);
  EXPECT_NEAR(rp::Plot_Xmax, high + 0.02f, 1e-5f);
  EXPECT_GT(low, 0.05f);
  EXPECT_LT(high, 0.55f);
  EXPECT_EQ(rp::Plot_Ymin, 0.0f);
  EXPECT_FLOAT_EQ(rp::Plot_Ymax, top);
  const QImage image = kt::GrabWindow(rp::Plot_Window);
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(near_colour(image, frame_pixel(image, wa::TXV(strongest, 1), wa::Y(strongest, 1)), 2, red))
      << "the strongest observation";
  // the legend gives the job's last cycle and the chi-square of the pattern, that of its one phase
  EXPECT_EQ(rp::Plot_Legend.substr(0, 9), "Cycle:  3") << rp::Plot_Legend;
  const std::string text = kt::EditorText(run_messages::Text_Window);
  const std::string head = " =>    Chi2(Intens): ";
  const std::size_t at = text.rfind(head);
  ASSERT_NE(at, std::string::npos) << text;
  const float chi2 = std::stof(text.substr(at + head.size(), 20));
  EXPECT_GT(chi2, 0.0f);
  EXPECT_NE(rp::Plot_Legend.find("Chi2:" + runtime_format::format_line("(g10.3)", chi2)), std::string::npos)
      << rp::Plot_Legend << " for " << chi2;
  EXPECT_EQ(Quit(), 0);
}

TEST_F(Wqvrun, FinishRequestEndsTheRunAfterTheCycleWithItsResults) {
  Edit_Control([](std::string& text) { replace(text, "   0   0   1   0   4   0", "   0   0   1   0  -4   0"); });
  fs::create_directories(Scratch("suite"));
  std::ofstream(Scratch("suite") / "quarvel.tmp") << "   QUARVEL FINISH REQUIRED  \n";
  setenv("QUARVEL", Scratch("suite").c_str(), 1);
  const std::string before = read_file(Scratch("gui") / "pbso4.pcr");
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({"pbso4"});
  const std::string shown = kt::EditorText(run_messages::Text_Window);
  EXPECT_NE(shown.find("Termination forced by user at cycle       1"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("CYCLE:       2"), std::string::npos);
  EXPECT_NE(shown.find(" => END   Date:"), std::string::npos);
  EXPECT_TRUE(fs::exists("pbso4.prf"));
  EXPECT_NE(read_file("pbso4.pcr"), before) << "the refined control file is written";
  EXPECT_EQ(Quit(), 0);
}

// A control file that cannot be opened: its error box, the data-file dialog,
// and the stop box, whose text is not written to the text window; nothing
// follows it.
TEST_F(Wqvrun, AnUnreadableControlFileStopsInTheStopBoxAlone) {
  const In_Directory here(Scratch("gui"));
  std::string box;
  {
    const kt::Responder responder(
        {{.kind = kt::RespondBox}, {.kind = kt::RespondFile, .confirm = false}, {.kind = kt::RespondBox}});
    Start_To_Stop({"missing.pcr"});
    ASSERT_EQ(responder.pending(), 0);
    EXPECT_EQ(responder.seen()[0].text, "! Error opening the missing.pcr file !");
    EXPECT_EQ(responder.seen()[1].title, "Select data file");
    EXPECT_EQ(responder.seen()[2].title, "Stop/Warning Box");
    box = responder.seen()[2].text;
    EXPECT_NE(box.find("missing.pcr"), std::string::npos) << box;
  }
  const std::string shown = kt::EditorText(run_messages::Text_Window);
  EXPECT_EQ(shown.find("missing.pcr"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("stopped"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists("missing.out"));
  rw::Gui_End();
}

// "Run" writes the last-directory file and runs the job again; "Edit PCR"
// starts the control-file editor on it without waiting; a resized window
// gets its plot drawn again at the new size.
TEST_F(Wqvrun, RunRepeatsTheJobEditStartsTheEditorAndAResizeRedraws) {
  Edit_Control([](std::string& text) { set_cycles(text, 1); });
  fs::create_directories(Scratch("bin"));
  const fs::path editor = Scratch("bin") / "parmora";
  std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << (Scratch("gui") / "editor.log").string() << "\n";
  fs::permissions(editor, fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (Scratch("bin").string() + ":" + path).c_str(), 1);
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({"pbso4"});
  const fs::path last_directory = Scratch("home") / ".qvs" / "quarvel.dir";
  EXPECT_EQ(read_file(last_directory), "") << "written at Run and at the end only";
  post_command(rw::Cmd_Run);
  post_command(rw::Cmd_Edit_Pcr);
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(read_file(last_directory), Scratch("gui").string() + "/\npbso4\n");
  const std::string shown = kt::EditorText(run_messages::Text_Window);
  std::size_t ends = 0;
  for (std::size_t at = shown.find(" => END   Date:"); at != std::string::npos; at = shown.find(" => END   Date:", at + 1))
    ++ends;
  EXPECT_EQ(ends, 2u) << shown;
  std::string edited;
  for (int tries = 0; tries < 1000 && edited.empty(); ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    edited = read_file(Scratch("gui") / "editor.log");
  }
  EXPECT_EQ(edited, "pbso4.pcr\n");

  const QImage before = kt::GrabWindow(rp::Plot_Window);
  kt::WindowWidget(0)->resize(kt::WindowWidget(0)->width() + 300, kt::WindowWidget(0)->height() + 200);
  QCoreApplication::processEvents();
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  const QImage after = kt::GrabWindow(rp::Plot_Window);
  ASSERT_GT(after.width(), before.width());
  // The highest observed point, where the frame's mapping puts it in the larger pane.
  int top = 1;
  for (int i = 1; i <= cm::Patterns(1).NPTS; ++i)
    if (wa::TXV(i, 1) > rp::Plot_Xmin && wa::TXV(i, 1) < rp::Plot_Xmax && wa::Y(i, 1) > wa::Y(top, 1)) top = i;
  const QPoint at = frame_pixel(after, wa::TXV(top, 1), wa::Y(top, 1));
  EXPECT_TRUE(near_colour(after, at, 3, red)) << "observed point " << top << " at " << at.x() << ", " << at.y();
  EXPECT_EQ(rw::Gui_End(), 0);
}

// How the command line names the control file (only "pcr" in any of four
// spellings, after the last ".", is an extension) and when a second argument
// or a file of the control file's code gives the data file without a dialog.
TEST_F(Wqvrun, TheCommandLineNamesTheControlAndDataFiles) {
  const In_Directory here(Scratch("gui"));
  for (const char* file : {"y.int", "w.uxd"}) std::ofstream(file) << "x\n";
  const struct {
    std::vector<std::string> arguments;
    std::string box;
    bool dialog;
  } cases[] = {
      {{"x.dat"}, "! Error opening the x.dat.pcr file !", true},
      {{"x.pcr2"}, "! Error opening the x.pcr file !", true},
      {{"x.PCr"}, "! Error opening the x.pcr file !", true},
      {{"\"x y.Pcr\""}, "! Error opening the x y.pcr file !", true},
      {{"x", "y"}, "! Error opening the x.pcr file !", false},
      {{"x", "\"y.int\""}, "! Error opening the x.pcr file !", false},
      {{"x", "z"}, "! Error opening the x.pcr file !", true},
      {{"w"}, "! Error opening the w.pcr file !", false},
  };
  for (const auto& c : cases) {
    std::vector<kt::Response> answers = {{.kind = kt::RespondBox}, {.kind = kt::RespondBox}};
    if (c.dialog) answers.insert(answers.begin() + 1, {.kind = kt::RespondFile, .confirm = false});
    const kt::Responder responder(answers);
    Start_To_Stop(c.arguments);
    ASSERT_EQ(responder.seen().size(), answers.size()) << c.arguments.back();
    EXPECT_EQ(responder.seen().front().text, c.box) << c.arguments.back();
    if (c.dialog) {
      EXPECT_EQ(responder.seen()[1].title, "Select data file") << c.arguments.back();
    }
    EXPECT_EQ(responder.seen().back().title, "Stop/Warning Box") << c.arguments.back();
    rw::Gui_End();
  }
}

// A job code of -2 (a calculation without observed data) read after "!Job"
// needs no data file on the command line; "Load", which reads the first line
// after the title that is no comment, looks for one and asks. A chosen .new
// file is copied onto the control file first.
TEST_F(Wqvrun, AJobOfMinusTwoNeedsNoDataFileOnlyOnTheCommandLine) {
  const In_Directory here(Scratch("gui"));
  std::ofstream("calc.pcr") << "A calculation\n!Job Npr Nba\n  -2   5   0\n";
  {
    const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondBox}});
    Start_To_Stop({"calc"});
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Stop/Warning Box") << "the run stops on the short file, no dialog before";
  }
  rw::Gui_End();
  rw::Gui_Start({});
  const std::string renewed = "The calculation again\n!Job Npr Nba\n  -2   5   0\n";
  std::ofstream("calc.new") << renewed;
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {(Scratch("gui") / "calc.new").string()}},
                                 {.kind = kt::RespondFile, .confirm = false}});
  post_command(rw::Cmd_Load);
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[1].title, "Select data file");
  EXPECT_EQ(responder.seen()[1].proposed, "") << "no data file was named";
  EXPECT_EQ(read_file("calc.pcr"), renewed);
  EXPECT_EQ(rw::Gui_End(), 0) << "the cancelled Load ran nothing";
}

// The zoom of the plot with the mouse: a rubber band sets the limits to its
// corners, one of no size keeps them, the right button gives the full view.
TEST_F(Wqvrun, TheMouseZoomsThePlot) {
  Edit_Control([](std::string& text) { set_cycles(text, 1); });
  fs::create_directories(Scratch("suite"));
  std::ofstream(Scratch("suite") / "quarvel.dim") << "MaxPOINT  =  50000 ! points\nshorten   =  0.5  ! window\n";
  setenv("QUARVEL", Scratch("suite").c_str(), 1);
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({"pbso4.PCR"});
  EXPECT_FLOAT_EQ(rw::Shorten_Factor, 0.5f);
  EXPECT_EQ(kt::WindowWidget(0)->width(), std::lround(0.5 * gui::WScreenQuery(gui::ScreenWidth)));
  ASSERT_EQ(rw::Last_Run_Failed, false) << kt::EditorText(run_messages::Text_Window);
  const float xmin = rp::Plot_Xmin, xmax = rp::Plot_Xmax;
  const auto mouse = [](int type, int button, double gx, double gy) {
    gui::WMessagePost(type, {.win = rp::Plot_Window, .value1 = button, .gx = gx, .gy = gy});
  };
  mouse(gui::MsgMouseDown, 1, 0.5, 0.5);
  mouse(gui::MsgMouseUp, 1, 0.5, 0.5);
  mouse(gui::MsgMouseDown, 1, 0.29, 0.3);
  mouse(gui::MsgMouseMove, 0, 0.4, 0.6);
  mouse(gui::MsgMouseUp, 1, 0.57, 0.8);
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  EXPECT_NEAR(rp::Plot_Xmin, xmin + (0.29 - 0.15) / 0.7 * (xmax - xmin), 0.05);
  EXPECT_NEAR(rp::Plot_Xmax, xmin + (0.57 - 0.15) / 0.7 * (xmax - xmin), 0.05);
  EXPECT_FLOAT_EQ(rp::Plot_Margin, 0.08f * (rp::Plot_Ymax - rp::Plot_Ymin));
  mouse(gui::MsgMouseDown, 3, 0.5, 0.5);
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  EXPECT_FLOAT_EQ(rp::Plot_Xmin, xmin);
  EXPECT_FLOAT_EQ(rp::Plot_Xmax, xmax);
  EXPECT_EQ(rw::Gui_End(), 0);
}

// A series from the command line: the control file refined once for each
// number, the messages of the jobs in the log, one line a job in the window,
// the profiles kept under the data files' names.
TEST_F(Wqvrun, SequentialModeFromTheCommandLine) {
  Edit_Control([](std::string& text) { set_cycles(text, 1); });
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({"SEQUENTIAL", "pbso4", "multi_pattern", "1", "2", "y", "n", "nnn", "-temp", "t.dat"});
  const std::string shown = kt::EditorText(run_messages::Text_Window);
  EXPECT_EQ(cm::Shell_Switches.Sequential_Mode, 1);
  EXPECT_TRUE(kt::MenuState(0, rw::Cmd_Sequential).checked);
  EXPECT_FALSE(kt::MenuState(0, rw::Cmd_Normal).checked);
  for (const char* line : {"sequential multi_pattern file number:   1", "sequential multi_pattern file number:   2",
                           " => Number of processed files:       2", " => Normal end...Details in pbso4.log file"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  EXPECT_EQ(shown.find("CYCLE:"), std::string::npos) << "the jobs' messages go to the log";
  const std::string log = read_file(Scratch("gui") / "pbso4.log");
  EXPECT_NE(log.find(" => Analysis of data files of code: multi_pattern"), std::string::npos) << log;
  EXPECT_NE(log.find("CYCLE:"), std::string::npos);
  EXPECT_TRUE(fs::exists(Scratch("gui") / "pbso4_init_save.pcr"));
  EXPECT_TRUE(fs::exists(Scratch("gui") / "PBSO4.prf")) << "the profile under the data file's name";
  EXPECT_FALSE(fs::exists(Scratch("gui") / "pbso4.out")) << "each job's listing is deleted";
  EXPECT_EQ(rw::Sequential_Arguments, "-temp t.dat") << "what followed the flag characters";
  EXPECT_EQ(Quit(), 0);
}

// "Load" in sequential mode asks for the series in the options dialog.
TEST_F(Wqvrun, SequentialModeFromTheOptionsDialog) {
  Edit_Control([](std::string& text) { set_cycles(text, 1); });
  const In_Directory here(Scratch("gui"));
  rw::Gui_Start({});
  const kt::Responder responder(std::vector<kt::Response>{
      {.kind = kt::RespondDialog, .button = 1,
       .fields = {{1007, "pbso4"}, {1009, "multi_pattern"}, {1014, "3"}, {1015, "3"}}}});
  post_command(rw::Cmd_Sequential);
  post_command(rw::Cmd_Load);
  post_command(rw::Cmd_Exit);
  rw::Gui_Event_Loop();
  ASSERT_EQ(responder.pending(), 0);
  EXPECT_EQ(responder.seen()[0].title, "Quarvel Sequential Options");
  const std::string shown = kt::EditorText(run_messages::Text_Window);
  EXPECT_NE(shown.find(" => Number of processed files:       1"), std::string::npos) << shown;
  EXPECT_NE(read_file(Scratch("gui") / "pbso4.log").find("    between  numbers    3 and    3"), std::string::npos);
  EXPECT_EQ(rw::Gui_End(), 0);
}

// A job of a series that fails (a data file of three points: a singular
// matrix) shows FAILED in its row's Chi2 field, where the text pane shows the
// values of the other rows, and is counted.
TEST_F(Wqvrun, AFailedJobOfASeriesIsMarkedInItsRow) {
  const In_Directory here(Scratch("gui"));
  for (const char* name : {"pb1.CWN", "pb3.CWN"}) fs::copy_file("PBSO4.CWN", name);
  std::ofstream("pb2.CWN") << "BANK 1 3 1 CONST 3000 5 0 0\n 1   220 1   214 1   219\n";
  const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  rw::Gui_Start({"seq", "pbso4", "pb.CWN", "1", "3", "nnnnn"});
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text, " Singular Matrix!!");
  const std::string shown = kt::EditorText(run_messages::Text_Window);
  const auto row = [&](const std::string& data) {
    const std::size_t at = shown.rfind('\n', shown.find("## Quarvel processing " + data)) + 1;
    return shown.substr(at, shown.find_first_of("\r\n", at) - at);
  };
  static const std::regex good(R"( +\d+\.\d{3})");
  for (const char* data : {"pb1.CWN", "pb3.CWN"}) {
    const std::string line = row(data);
    EXPECT_TRUE(std::regex_match(line.substr(line.find(": Chi2 = ") + 9), good)) << line;
  }
  EXPECT_TRUE(row("pb2.CWN").ends_with(": Chi2 =       FAILED")) << shown;
  EXPECT_EQ(row("pb2.CWN").size(), row("pb1.CWN").size()) << shown;
  EXPECT_NE(shown.find(" => Number of failed jobs:       1"), std::string::npos) << shown;
  EXPECT_EQ(Quit(), 1) << "a series with a failed job";
}

// A series whose command line has no numbers stops with its message and box.
TEST_F(Wqvrun, ASequentialCommandLineWithoutNumbersStops) {
  const In_Directory here(Scratch("gui"));
  const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  Start_To_Stop({"seq", "pbso4", "PBSO4.CWN"});
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text, "Quarvel stopped!");
  EXPECT_NE(kt::EditorText(run_messages::Text_Window).find("==> Error in command line! cmd_line=PBSO4.CWN"),
            std::string::npos)
      << kt::EditorText(run_messages::Text_Window);
  rw::Gui_End();
}

}  // namespace
