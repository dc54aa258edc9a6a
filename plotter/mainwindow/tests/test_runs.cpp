// The refinement program run from the plotter: the lead sulphate control file
// refined by the real program and its result profile loaded; the argument
// lists of the console build (a renamed .new file, a calculation job with no
// data file, a code with a blank) and of a sequential run with its script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_dialogs_runs.h"
#include "lumq_graph_modes.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lgm = lumq_graph_modes;
namespace lp = lumq_preferences;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;
using plotter_testing::Plotter;

gui::testing::Response choose(const fs::path& file) {
  return {.kind = gui::testing::RespondFile, .paths = {file.string()}};
}
gui::testing::Response box() { return {.kind = gui::testing::RespondBox, .button = 1}; }

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST_F(Plotter, TheRefinementProgramRefinesAControlFileCopyAndItsResultIsShown) {
  start();
  const fs::path run = suite_testing::scratch_path() / "run";
  fs::create_directories(run);
  fs::copy_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "PBSO4.CWN", run / "PBSO4.CWN");
  {
    // The example's control file with three cycles instead of its 25.
    std::ifstream in(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "pbso4.pcr");
    std::ofstream out(run / "pbso4.pcr");
    std::string previous;
    for (std::string line; std::getline(in, line); previous = line) {
      if (previous.rfind("!NCY", 0) == 0) line = "  3" + line.substr(line.find_first_not_of(' ') + line.substr(line.find_first_not_of(' ')).find(' '));
      out << line << "\n";
    }
  }
  // The windowed build's name in the suite's folder starts the console program.
  fs::create_symlink(QVRUN_PROGRAM, suite_ / "wqvrun");
  lsu::assign_text(lp::Refinement_Dir, suite_.string());
  lsu::assign_text(lp::Refinement_Program, "wqvrun");
  Responder responder({choose(run / "pbso4.pcr")});
  ASSERT_TRUE(command(40135));
  EXPECT_EQ(responder.pending(), 0);
  ASSERT_TRUE(fs::exists(run / "pbso4.prf"));
  ASSERT_EQ(lpr::nprof, 1);
  EXPECT_TRUE(lgm::Mode_Is("single"));
  EXPECT_TRUE(lpr::prf_loaded);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).kind), "PRF");
  // The profile holds the points of the pattern (10 to 155.9 degrees by 0.05, shifted by the refined zero)
  // with a calculated curve.
  const auto& p = lpr::profiles(1);
  EXPECT_EQ(p.npts, 2919);
  EXPECT_NEAR(p.x(p.npts) - p.x(1), 145.9f, 1e-3);
  EXPECT_TRUE(p.has_ycalc);
  EXPECT_EQ(lsu::trim(lumq_initialize::Last_Pcr_File), "pbso4.pcr");
}

TEST_F(Plotter, TheConsoleBuildGetsItsArgumentsAndAMissingResultIsReported) {
  start();
  const fs::path folder = suite_testing::scratch_path() / "jobs";
  fs::create_directories(folder);
  // The console prefix (30 characters at most) is a stand-in on the path that writes the arguments
  // it gets into launched.txt of the current folder, the folder of the control file.
  fs::copy_file(GUI_ECHO_ARGS, suite_ / "echoargs");
  setenv("PATH", (suite_.string() + ":" + std::getenv("PATH")).c_str(), 1);
  const fs::path launched = folder / "launched.txt";
  lsu::assign_text(lp::Console_Prefix, "echoargs launched.txt");
  lsu::assign_text(lp::Refinement_Program, "qvrun");
  lsu::assign_text(lp::Refinement_Dir, suite_.string());
  const struct {
    const char* file;
    std::vector<std::string> head;
    std::vector<std::string> dialogs_after;  // data file chosen, if asked
    std::vector<std::string> arguments;
  } cases[] = {
      // A calculation (Job -3) needs no data; a .new file is copied to .pcr; a blank stays inside one argument.
      {"my job.new", {"title", "!Nph", "   1", "!Job Npr", "  -3   5"}, {}, {"my job", "lprompt"}},
      // A refinement (Job 1) with its code.dat beside it.
      {"nacl.pcr", {"title", "!Job Npr", "   1   5"}, {}, {"nacl", "nacl", "lprompt"}},
      // Several patterns: no data file.
      {"multi.pcr", {"title", "NPATT 2 1 1"}, {}, {"multi", "lprompt"}},
      // No data file beside: asked for.
      {"fe.pcr", {"title", "!Job Npr", "   0   5"}, {"fe_data.xy"}, {"fe", "fe_data.xy", "lprompt"}},
      // The "!Job" comment on line 6, its job line the seventh: a calculation still.
      {"calc.pcr", {"title", "!Nph Ndat", "   1   1", "!Npr", "   5", "!Job Npr", "  -3   5"}, {},
       {"calc", "lprompt"}},
      // A "!Job" comment beyond the sixth line is not looked for: the data file is asked.
      {"late.pcr", {"t", "!a", "1", "!b", "2", "!c", "3", "!Job Npr", "  -3   5"}, {"fe_data.xy"},
       {"late", "fe_data.xy", "lprompt"}},
  };
  std::ofstream(folder / "nacl.dat") << "data\n";
  std::ofstream(folder / "fe_data.xy") << "data\n";
  for (const auto& c : cases) {
    fs::remove(launched);
    {
      std::ofstream out(folder / c.file);
      for (const std::string& l : c.head) out << l << "\n";
    }
    std::vector<gui::testing::Response> script = {choose(folder / c.file)};
    for (const std::string& d : c.dialogs_after) script.push_back(choose(folder / d));
    script.push_back(box());  // the result is missing
    script.push_back(box());  // the command's own message
    Responder responder(script);
    ASSERT_TRUE(command(40135));
    EXPECT_EQ(responder.pending(), 0) << c.file;
    ASSERT_EQ(responder.seen().size(), script.size()) << c.file;
    EXPECT_EQ(responder.seen()[script.size() - 2].text, "PRF File not found");
    EXPECT_EQ(responder.seen()[script.size() - 1].text, "Error loading PRF file ...");
    std::vector<std::string> expected = {(suite_ / "qvrun").string()};
    if (!fs::exists(suite_ / "qvrun")) expected = {"qvrun"};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(lines_of(launched), expected) << c.file;
    EXPECT_EQ(lpr::nprof, 0);
  }
  EXPECT_TRUE(fs::exists(folder / "my job.pcr"));
  EXPECT_TRUE(fs::exists(folder / "my job.new"));
}

TEST_F(Plotter, ASequentialRunGetsItsArgumentListAndScript) {
  start();
  // The stand-in writes the arguments after the first into the file the first names: "seq".
  const fs::path launched = suite_testing::scratch_path() / "seq";
  // The refinement program of the suite's folder: a stand-in that writes its arguments.
  fs::copy_file(GUI_ECHO_ARGS, suite_ / "qvrun");
  lsu::assign_text(lp::Refinement_Dir, suite_.string());
  lsu::assign_text(lp::Refinement_Program, "qvrun");
  const fs::path control = suite_testing::scratch_path() / "series.pcr";
  std::ofstream(control) << "title\n";
  lsu::assign_text(lumq_initialize::OS_Code, "LINU");
  {
    // Cancel: nothing runs.
    QTimer::singleShot(50, [] { gui::testing::PressButton(lumq_dialogs::Sequential_Dialog, 2); });
    ASSERT_TRUE(command(40161));
    EXPECT_FALSE(fs::exists(launched));
  }
  Responder files({choose(control), choose(suite_testing::scratch_path() / "temps.dat")});
  QTimer::singleShot(50, [&] {
    const int d = lumq_dialogs::Sequential_Dialog;
    gui::testing::PressButton(d, 1400);
    gui::testing::TypeText(d, 1407, "series_data");
    gui::testing::SetValue(d, 1402, 120);
    gui::testing::ClickCheck(d, 1404);
    gui::testing::ClickCheck(d, 1736);
    gui::testing::PressButton(d, 1711);
    gui::testing::PressButton(d, 1);
  });
  std::ofstream(suite_testing::scratch_file("temps.dat")) << "300\n";
  ASSERT_TRUE(command(40161));
  EXPECT_EQ(files.pending(), 0);
  const std::string stem = (suite_testing::scratch_path() / "series").string();
  const std::string args = "seq " + stem + " series_data      1    120 N Y N N N -temp temps.dat";
  ASSERT_TRUE(fs::exists(stem + "_QVseq.sh"));
  EXPECT_EQ(lines_of(stem + "_QVseq.sh"), std::vector<std::string>{"qvrun " + args});
  EXPECT_EQ(lsu::trim(lumq_dialogs::Seq_Script_Name), stem + "_QVseq.sh");
  // The program got the list word by word.
  std::vector<std::string> expected = {stem, "series_data", "1", "120", "N", "Y", "N", "N", "N", "-temp", "temps.dat"};
  EXPECT_EQ(lines_of(launched), expected);
}

}  // namespace
