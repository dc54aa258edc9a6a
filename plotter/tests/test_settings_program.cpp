// What lumeo-2006 keeps between its runs, driven by the kit's event script from
// its start to its exit: the local copy of the preferences, saved and loaded in
// the working folder, and the working folder remembered in the settings folder
// $HOME/.qvs (the toolbar's tqv.set, else lumeo.dir), whether or not QUARVEL
// names the suite's folder; the toolbar's tqv.set, written as tqv ends, read by
// lumeo-2006 as it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

const std::string start_box = "button \"Loading preferences file\" 1\n";

// The script's lines that open peak.xy of the working folder and export it as an XY data file out.
std::string open_and_export(const std::string& out) {
  return "command 0 40014\nfile peak.xy\ncommand 0 40209\nwait dialog 183\nbutton 183 1\nfile " + out + "\n";
}

void write_peak(const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "peak.xy") << "a peak\n10 0\n20 100\n30 0\n";
}

// "Save local pref." writes the preferences into the working folder, and the global file
// is not written; the next run in that folder loads that copy with "Load local pref." (which
// said it found none) and saves it as the global file, which is then the same file.
TEST(LumeoSettings, TheLocalPreferencesSavedAreTheOnesLoaded) {
  const fs::path home = suite_testing::scratch_path() / "home";
  fs::create_directories(home);
  const std::vector<std::string> environment = {"HOME=" + home.string()};
  const suite_testing::scripted_run save = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\n" + start_box +
          "command 0 40033\nwait dialog 115\ntab 115 1075 112\ntext 112 1284 \"Local title\"\nbutton 115 1\n"
          "button 115 1321\nbutton 115 2\nclose window 0\nwait exit\n",
      {}, environment);
  ASSERT_EQ(save.status, 0) << save.output;
  const fs::path local = suite_testing::scratch_path() / "vintra050.set";
  const fs::path global = home / ".qvs" / "vintra050.set";
  ASSERT_TRUE(fs::exists(local));
  EXPECT_FALSE(fs::exists(global));
  const std::string saved = suite_testing::read_file(local);
  EXPECT_NE(saved.find("\nLocal title"), std::string::npos) << saved;

  const suite_testing::scripted_run load = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\n" + start_box +
          "command 0 40033\nwait dialog 115\nbutton 115 1393\nbutton 115 1076\nbutton 115 2\nclose window 0\n"
          "wait exit\n",
      {}, environment);
  ASSERT_EQ(load.status, 0) << load.output;
  EXPECT_EQ(suite_testing::read_file(global), saved);
}

// A working folder remembered in the settings folder, by the toolbar's tqv.set or by
// lumeo.dir, is the one lumeo-2006 opens files in, with QUARVEL set and without (it then read
// neither file); at its exit lumeo.dir names that folder. A file of the command line is still
// the one of the folder it starts in.
TEST(LumeoSettings, TheRememberedFolderIsTheWorkingFolderWithOrWithoutQuarvel) {
  const fs::path scratch = suite_testing::scratch_path();
  const fs::path lab = scratch / "lab", home = scratch / "home";
  write_peak(lab);
  fs::create_directories(scratch / "suite");
  const struct {
    const char* what;
    const char* file;  // the settings file that remembers the folder
    std::string line;
  } remembered[] = {{"tqv.set", "tqv.set", "! Last Directory\n  LastDirectory = " + lab.string() + "\n"},
                    {"lumeo.dir", "lumeo.dir", lab.string() + "\n"}};
  std::string first;
  for (const auto& r : remembered)
    for (const bool quarvel : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + (quarvel ? " with QUARVEL" : " without QUARVEL"));
      fs::remove_all(home);
      fs::create_directories(home / ".qvs");
      std::ofstream(home / ".qvs" / r.file) << r.line;
      std::vector<std::string> environment = {"HOME=" + home.string()};
      if (quarvel) environment.push_back("QUARVEL=" + (scratch / "suite").string());
      const std::string out = (scratch / "peak.xys").string();
      fs::remove(out);
      const suite_testing::scripted_run run = suite_testing::run_scripted(
          LUMEO_PROGRAM, "timeout 60\nwait window 0\n" + start_box + open_and_export(out) + "close window 0\nwait exit\n",
          {}, environment);
      ASSERT_EQ(run.status, 0) << run.output;
      const std::string exported = suite_testing::read_file(out);
      EXPECT_NE(exported.find("100"), std::string::npos) << exported;
      if (first.empty()) first = exported;
      EXPECT_EQ(exported, first);
      EXPECT_EQ(suite_testing::read_file(home / ".qvs" / "lumeo.dir"), lab.string() + "\n");
    }
  // A file named on the command line without its folder is the one of the folder the program
  // starts in, not of the folder remembered.
  std::ofstream(scratch / "start.xy") << "the start folder's\n10 0\n20 7777\n30 0\n";
  const std::string out = (scratch / "start.xys").string();
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\n" + start_box +
          "command 0 40209\nwait dialog 183\nbutton 183 1\nfile " + out + "\nclose window 0\nwait exit\n",
      {"start.xy"}, {"HOME=" + home.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(suite_testing::read_file(out).find("7777"), std::string::npos);
}

// tqv started on a file of its folder writes that folder into tqv.set as it ends; lumeo-2006,
// started elsewhere without QUARVEL, then opens the files of that folder.
TEST(LumeoSettings, TheFolderTheToolbarLeavesIsTheOneLumeoOpens) {
  const fs::path scratch = suite_testing::scratch_path();
  const fs::path lab = scratch / "lab", home = scratch / "home";
  write_peak(lab);
  fs::create_directories(home);
  std::ofstream(scratch / "tqv.txt") << "timeout 60\nwait window 0\ncommand 0 40009\nwait exit\n";
  suite_testing::program_run toolbar{.output = (scratch / "tqv.log").string(),
                                     .unset = {"QUARVEL"},
                                     .set = {"HOME=" + home.string(), "GUI_EVENT_SCRIPT=" + (scratch / "tqv.txt").string()},
                                     .directory = lab.string()};
  ASSERT_EQ(suite_testing::run_program(TQV_PROGRAM, {"peak.xy"}, toolbar), 0) << suite_testing::read_file(toolbar.output);
  ASSERT_NE(suite_testing::read_file(home / ".qvs" / "tqv.set").find("LastDirectory = " + lab.string() + "\n"),
            std::string::npos);
  const std::string out = (scratch / "peak.xys").string();
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM, "timeout 60\nwait window 0\n" + start_box + open_and_export(out) + "close window 0\nwait exit\n", {},
      {"HOME=" + home.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(suite_testing::read_file(out).find("100"), std::string::npos);
}

}  // namespace
