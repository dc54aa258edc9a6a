// Calculations > Peak detection > Save peaks: after the indexing inputs (.cfd, .ito, .inp) or the
// propagation-vector input (.sat) is written its program is offered and started on the written
// file on Yes only; ITO and TREOR are found on the search path, ITO on its copy "ito_inp.dat";
// celfind06 reads the written input with the format code of the plotted pattern.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"
#include "runtime_system.h"

namespace {

namespace fs = std::filesystem;
namespace gt = gui::testing;
namespace lcs = lumq_calc_state;
namespace lp = lumq_preferences;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;

// A stand-in program of the suite's folder that writes its name and arguments into ran.txt of
// the current folder.
void stand_in(const fs::path& path) {
  std::ofstream(path) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" > ran.txt\n";
  fs::permissions(path, fs::perms::owner_all);
}

// The line the stand-in wrote, waiting for a program not waited for (3 s at most).
std::string ran() {
  QElapsedTimer waited;
  waited.start();
  while (!fs::exists("ran.txt") && waited.elapsed() < 3000) QCoreApplication::processEvents();
  QElapsedTimer written;  // the line follows the creation of the file
  written.start();
  std::string line;
  while (line.empty() && fs::exists("ran.txt") && written.elapsed() < 1000) std::getline(std::ifstream("ran.txt"), line);
  return line;
}

TEST_F(Plotter, TheIndexingAndPropagationInputsOfferTheirProgramAndStartItOnYes) {
  write("p.xy", {"p", "10 1", "20 2", "30 1"});
  start({"p.xy"});
  ASSERT_TRUE(command(40096));  // calculation mode with peaks
  lcs::NPeaks = 2;
  lcs::Peaks(1) = {12.5f, 100.0f, 1.0f};
  lcs::Peaks(2) = {25.0f, 50.0f, 1.0f};
  lsu::assign_text(lp::Refinement_Dir, suite_.string());
  lsu::assign_text(lp::Console_Prefix, "");
  stand_in(suite_ / "celfind06");
  stand_in(suite_ / "propscan");
  // The outside indexing programs, on a search path of their own.
  const fs::path outside = suite_testing::scratch_path() / "path";
  fs::create_directories(outside);
  stand_in(outside / "ito15");
  stand_in(outside / "treor90");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (outside.string() + ":" + old_path).c_str(), 1);
  const struct {
    int command, dialog;
    const char* file;
    int answer;  // 0: no question expected
    const char *title, *text, *run;
  } cases[] = {
      {40098, 150, "p.cfd", 1, "Running CELFIND06", "Do you want to run CELFIND06?", "celfind06 "},
      {40098, 150, "q.cfd", 2, "Running CELFIND06", "Do you want to run CELFIND06?", ""},
      {40177, 164, "p.sat", 1, "Running Propscan", "Do you want to run Propscan?", "propscan "},
      {40177, 164, "q.sat", 2, "Running Propscan", "Do you want to run Propscan?", ""},
      {40160, 167, "p.ito", 1, "Running ITO15", "Do you want to run ITO15?", "ito15 ito_inp.dat"},
      {40160, 167, "q.ito", 2, "Running ITO15", "Do you want to run ITO15?", ""},
      {40191, 168, "p.inp", 1, "Running TREOR90", "Do you want to run TREOR90?", "treor90 "},
      {40191, 168, "q.inp", 2, "Running TREOR90", "Do you want to run TREOR90?", ""},
  };
  for (const auto& c : cases) {
    fs::remove("ran.txt");
    fs::remove("ito_inp.dat");
    const std::string path = suite_testing::scratch_file(c.file);
    Responses script{{.kind = gt::RespondDialog, .button = 1}, {.kind = gt::RespondFile, .paths = {path}}};
    if (c.answer) script.push_back({.kind = gt::RespondBox, .button = c.answer});
    gt::Responder answers(script);
    ASSERT_TRUE(command(c.command)) << c.file;
    ASSERT_EQ(answers.seen().size(), script.size()) << c.file;
    for (const auto& seen : answers.seen()) EXPECT_TRUE(seen.matched) << c.file << " " << seen.text;
    EXPECT_EQ(answers.seen()[0].dialog, c.dialog) << c.file;
    EXPECT_TRUE(fs::exists(path)) << c.file;
    if (c.answer) {
      EXPECT_EQ(answers.seen()[2].title, c.title);
      EXPECT_EQ(answers.seen()[2].text, c.text);
      EXPECT_EQ(answers.seen()[2].default_button, 2) << c.file;  // No is the default
    }
    const bool ito = c.command == 40160;
    if (*c.run)
      EXPECT_EQ(ran(), ito ? std::string(c.run) : c.run + path) << c.file;
    else
      EXPECT_FALSE(fs::exists("ran.txt")) << c.file;
    // ITO runs on a copy of the file written; none is made when it is not run.
    EXPECT_EQ(fs::exists("ito_inp.dat"), ito && *c.run) << c.file;
    if (ito && *c.run) { EXPECT_EQ(suite_testing::read_file("ito_inp.dat"), suite_testing::read_file(path)); }
  }
  setenv("PATH", old_path.c_str(), 1);
  lcs::NPeaks = 0;
}

// The indexing input saved by the program reads in celfind06 with the
// format code of the plotted file: XYSIGMA, code 10, where the code stood a
// column late and read as 1.
TEST_F(Plotter, TheIndexingInputReadsInCelfindWithTheFormatCodeOfThePattern) {
  write("p.xy", {"p", "10 1", "20 2", "30 1", "40 2", "50 1"});
  start({"p.xy"});
  ASSERT_TRUE(command(40096));  // calculation mode with peaks
  const float positions[] = {12.5f, 25.0f, 28.1f, 33.7f, 38.2f, 41.9f};
  lcs::NPeaks = 6;
  for (int i = 1; i <= 6; ++i) lcs::Peaks(i) = {positions[i - 1], 100.0f, 1.0f};
  const std::string path = suite_testing::scratch_file("p.cfd");
  {
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1},
                           {.kind = gt::RespondFile, .paths = {path}},
                           {.kind = gt::RespondBox, .button = 2}});
    ASSERT_TRUE(command(40098));
    ASSERT_EQ(answers.seen().size(), 3u);
  }
  lcs::NPeaks = 0;
  std::ofstream(suite_testing::scratch_file("celfind04.ini")) << "create_PCR_input_file=n\ncreate_CRY_input_file=n\n";
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(CELFIND06_PROGRAM, {"p.cfd"}, "celfind.txt", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file("celfind.txt");
  EXPECT_NE(suite_testing::read_file("p.ucp").find("\n   . INSTRM: 10\n"), std::string::npos)
      << suite_testing::read_file("p.cfd") << suite_testing::read_file("p.ucp");
}

}  // namespace
