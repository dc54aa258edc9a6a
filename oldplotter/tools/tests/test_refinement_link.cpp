// lumeo's link to the refinement program through its dispatcher: the control file's .new copy,
// the job line after comments, NPATT and W_PAT lines, the data file found by its code, and the
// command line started; a stand-in program records the arguments it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui_testing.h"
#include "lmo_tools.h"
#include "lumeo_commands.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "suite_testing.h"
#include "tools_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lt = lmo_tools;

class LumeoRefinementLink : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path() / "link";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "qvs");
    setenv("QUARVEL", (dir_ / "qvs").c_str(), 1);
    lumeo_tools_testing::start_lumeo(dir_.string());
    lt::multi_pattern_run = false;
    lt::npatt_count = 1;
    std::ofstream(dir_ / "qvs" / "quarvel.dir") << "/nowhere/\nold\n";
    // The refinement program: writes its arguments, fails when the code is "fail".
    // A profile prepared as <code>_1.src becomes the run's <code>_1.PRF.
    std::ofstream(dir_ / "refine.sh") << "#!/bin/sh\necho \"$@\" > args.txt\n"
                                         "[ -f \"$1_1.src\" ] && cp \"$1_1.src\" \"$1_1.PRF\"\n[ \"$1\" != fail ]\n";
    fs::permissions(dir_ / "refine.sh", fs::perms::owner_all);
    lumeo_settings::run_programs["QUARVEL"] = (dir_ / "refine.sh").string();
  }
  void TearDown() override {
    lumeo_tools_testing::stop_lumeo();
    unsetenv("QUARVEL");
  }
  // Runs the command on the chosen control file; the arguments the program got, or "(no run)".
  std::string run(const std::string& chosen) {
    fs::remove(dir_ / "args.txt");
    gui::testing::Responder files({{.kind = gui::testing::RespondFile, .paths = {(dir_ / chosen).string()}}});
    lumeo_commands::rw_control(917, menu_module::main_window, 0, 0);
    const std::string args = suite_testing::read_file(dir_ / "args.txt");
    return args.empty() ? "(no run)" : args.substr(0, args.find('\n'));
  }
  fs::path dir_;
  suite_testing::in_scratch_dir here_;
};

TEST_F(LumeoRefinementLink, TheControlFileGivesTheCodeAndTheDataFile) {
  const std::string job = "Title\n! comment\n   0   5   0\n";
  std::ofstream(dir_ / "abc.pcr") << job;
  std::ofstream(dir_ / "abc.xrdml") << "x\n";
  std::ofstream(dir_ / "abc1.int") << "x\n";
  EXPECT_EQ(run("abc.pcr"), "abc abc1.int");
  std::ofstream(dir_ / "abc.dat") << "x\n";
  EXPECT_EQ(run("abc.pcr"), "abc abc.dat") << ".dat comes first";
  EXPECT_EQ(suite_testing::read_file(dir_ / "qvs" / "quarvel.dir"), dir_.string() + "/\nabc\n");

  // A .new file is copied over the .pcr file first.
  std::ofstream(dir_ / "abc.NEW") << "Title of the new one\n   0   5   0\n";
  lp::message.clear();
  EXPECT_EQ(run("abc.NEW"), "abc abc.dat");
  EXPECT_EQ(suite_testing::read_file(dir_ / "abc.pcr"), "Title of the new one\n   0   5   0\n");
  EXPECT_TRUE(lt::new_copied);
  EXPECT_EQ(lp::message, "Quarvel input file .NEW is copied to .PCR file before launching Quarvel");
  EXPECT_EQ(run("abc.pcr"), "abc abc.dat");
  EXPECT_FALSE(lt::new_copied);

  // Several patterns (or job 2): no data file; only comments: no run.
  std::ofstream(dir_ / "two.pcr") << "Title\n! c\nNPATT 2 1 1\nW_PAT 1.0 1.0\n! c\n   1   5   0\n";
  EXPECT_EQ(run("two.pcr"), "two");
  EXPECT_TRUE(lt::multi_pattern_run);
  EXPECT_EQ(lt::npatt_count, 2);
  lt::multi_pattern_run = false;
  std::ofstream(dir_ / "job2.pcr") << "Title\n   2   5   0\n";
  EXPECT_EQ(run("job2.pcr"), "job2");
  std::ofstream(dir_ / "empty.pcr") << "Title\n! only\n! comments\n";
  EXPECT_EQ(run("empty.pcr"), "(no run)");
}

TEST_F(LumeoRefinementLink, AFailedRunIsReportedAndNotPlotted) {
  std::ofstream(dir_ / "fail.pcr") << "Title\n   2   5   0\n";
  std::ofstream(dir_ / "fail.prf") << "an earlier profile\n";
  lp::message.clear();
  EXPECT_EQ(run("fail.pcr"), "fail");
  EXPECT_EQ(lp::message, "! The refinement of fail ended in failure (exit status 1): no profile is plotted !");
  EXPECT_NE(lp::current_format, 101) << "nothing read";

  // A run that ends well but leaves only an older profile: that one is not plotted either.
  std::ofstream(dir_ / "old.pcr") << "Title\n   2   5   0\n";
  std::ofstream(dir_ / "old.prf") << "an earlier profile\n";
  fs::last_write_time(dir_ / "old.prf", fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(run("old.pcr"), "old");
  EXPECT_NE(lp::message.find("The refinement wrote no new profile:"), std::string::npos) << lp::message;
  EXPECT_NE(lp::current_format, 101);
}

// A profile file of three points and no reflection, in the refinement program's layout.
void small_profile(const fs::path& file) {
  std::ofstream(file) << "Small profile    CELL:    4.00000   4.00000   4.00000   90.0000   90.0000   90.0000  SPGR: P m -3 m\n"
                         "  1      3     1.54060     1.54060     0.00000     0.00000     0.00000    0\n"
                         "     0     0     0\n"
                         " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
                         "     10.0000\t  220.00\t  210.00\t  -90.00\t  157.50\n"
                         "     10.0500\t  214.00\t  210.00\t  -96.00\t  157.50\n"
                         "     10.1000\t  230.00\t  210.00\t  -80.00\t  157.50\n";
}

TEST_F(LumeoRefinementLink, AMultiPatternRunShowsItsResultPatternButtons) {
  std::ofstream(dir_ / "two.pcr") << "Title\n! c\nNPATT 2 1 1\nW_PAT 1.0 1.0\n! c\n   1   5   0\n";
  small_profile(dir_ / "two_1.src");
  menu_module::prf_buttons_shown = 0;
  EXPECT_EQ(run("two.pcr"), "two");
  EXPECT_EQ(lp::current_format, 101) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 3);
  EXPECT_EQ(menu_module::prf_buttons_shown, 1);
}

TEST_F(LumeoRefinementLink, AUsersRefinementProgramHasItsProfilePlotted) {
  // The user's program 1 is a refinement program; the last run recorded is "one".
  small_profile(dir_ / "one.PRF");
  std::ofstream(dir_ / "qvs" / "quarvel.dir") << dir_.string() << "/\none\n";
  lp::user_progr(1) = (dir_ / "refine.sh").string();
  lp::quarvel_progr(1) = 1;
  fs::remove(fs::current_path() / "args.txt");
  lumeo_outside::run_progr(1);
  EXPECT_TRUE(fs::exists(fs::current_path() / "args.txt")) << "the program ran";
  EXPECT_EQ(lp::current_format, 101) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 3);
}

}  // namespace
