// Calculations > Peak detection > Save peaks: after the indexing inputs (.cfd, .ito, .inp) or the
// propagation-vector input (.sat) is written its program is offered and started on the written
// file on Yes only; ITO and TREOR are found on the search path, ITO on its copy "ito_inp.dat".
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
    if (ito && *c.run) EXPECT_EQ(suite_testing::read_file("ito_inp.dat"), suite_testing::read_file(path));
  }
  setenv("PATH", old_path.c_str(), 1);
  lcs::NPeaks = 0;
}

}  // namespace
