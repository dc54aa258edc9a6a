// gnexdist as a program on an X server, driven by the kit's event script:
// started on a job in a folder whose name holds a dot, it loads the job,
// runs the stand-in bond-distance program on it and shows its results. A
// line of the job that the form cannot read is shown, and asked about before
// the form writes the job back without it.
#include <gtest/gtest.h>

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

TEST(GnexdistProgram, LoadsTheJobOfItsCommandLineRunsNexdistAndShowsItsResults) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "jobs.v2");
  std::ofstream(dir / "jobs.v2" / "fe2o3.cfl") << "Title Iron oxide\nCell 5.035 5.035 13.747 90 90 120\nSpgr R -3 c\n"
                                                  "Atom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\nDIST\n";
  const suite_testing::in_scratch_dir here;
  fs::current_path(dir / "jobs.v2");
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << picture("main.png") << "\n"
                                       "command 0 40002\n"
                                       "wait window \"Nexdist Text Editor\"\n"
                                       "grab window \"Nexdist Text Editor\" " << picture("results.png") << "\n"
                                       "close window \"Nexdist Text Editor\"\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  setenv("PATH", (std::string(NEXDIST_STAND_IN) + ":" + std::getenv("PATH")).c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(GNEXDIST_PROGRAM, {(dir / "jobs.v2" / "fe2o3.cfl").string()},
                                                      (dir / "screen.log").string(), &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_NE(suite_testing::read_file(dir / "jobs.v2" / "fe2o3.bvs").find("fe2o3.cfl: 2 atoms"), std::string::npos);
  const std::string written = suite_testing::read_file(dir / "jobs.v2" / "fe2o3.cfl");
  EXPECT_NE(written.find("!   Nexdist instructions \nDISTANCE \n"), std::string::npos) << "written by Run before nexdist";
  EXPECT_NE(written.find("\nDMAX  3.200 0.000 "), std::string::npos) << "the limits the job starts with";
  EXPECT_NE(written.find("\nTOL    30.000 "), std::string::npos);
  for (const char* name : {"main.png", "results.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(name))).isNull()) << name;
}

// Each job holds a line that the form cannot read: it is shown as the job is loaded; Run asks
// before it writes the job, and No writes nothing and runs nothing (the job is loaded again, and
// the line shown again); Save as asks too, and Yes writes the form, after which Save asks no more.
TEST(GnexdistProgram, ALineTheFormCannotReadIsShownAndAskedAboutBeforeTheJobIsWritten) {
  const std::string job = "Title Iron oxide\nCell 5.035 5.035 13.747 90 90 120\nSpgr R -3 c\n"
                          "Atom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"misspelt keyword", "DISTANSE\n"},
      {"stray bytes", "DIS\x01TANCE\n"},
      {"anisotropic line", "U_ij 0.01 0.01 0.01 0.0 0.0 0.0\n"},
      {"unreadable limits", "DMAX 3.4 abc\n"},
  };
  const fs::path base = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  int n = 0;
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = base / ("case" + std::to_string(++n));
    fs::create_directories(dir / "home");
    const std::string text = job + line;
    std::ofstream(dir / "fe2o3.cfl", std::ios::binary) << text;
    std::ofstream(dir / "script.txt") << "timeout 120\n"
                                         "wait dialog \"Error Message\"\n"
                                         "button \"Error Message\" 1\n"
                                         "wait window 0\n"
                                         "command 0 40002\n"
                                         "wait dialog \"Lines not read\"\n"
                                         "button \"Lines not read\" 2\n"
                                         "wait dialog \"Error Message\"\n"
                                         "button \"Error Message\" 1\n"
                                         "command 0 40009\n"
                                         "wait dialog \"Lines not read\"\n"
                                         "button \"Lines not read\" 1\n"
                                         "file " << (dir / "other.cfl").string() << "\n"
                                         "command 0 40008\n"
                                         "command 0 40004\n"
                                         "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("PATH", (std::string(NEXDIST_STAND_IN) + ":" + std::getenv("PATH")).c_str(), 1);
    unsetenv("QUARVEL");
    fs::current_path(dir);
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(GNEXDIST_PROGRAM, {"fe2o3.cfl"}, "screen.log", &status));
    EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
    EXPECT_EQ(suite_testing::read_file(dir / "fe2o3.cfl"), text) << "No wrote nothing";
    EXPECT_FALSE(fs::exists(dir / "fe2o3.bvs")) << "and ran nothing";
    const std::string written = suite_testing::read_file(dir / "other.cfl");
    EXPECT_NE(written.find("\nAtom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\n"), std::string::npos) << written;
    EXPECT_EQ(written.find(line), std::string::npos) << written;
  }
}

// Each job opened and saved without an edit, then opened and saved again: the two saves are one
// file (the limits a job starts with too), every atom line of the job as read stands in it, and
// the bond-distance program reads those atoms from it.
TEST(GnexdistProgram, AnUneditedSaveKeepsTheJob) {
  const std::string fe2o3 = "Title Iron oxide\nCell 5.035 5.035 13.747 90 90 120\nSpgr R -3 c\n"
                            "Atom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\n";
  const std::vector<std::pair<std::string, std::string>> jobs = {
      {"pbso4", suite_testing::read_file(std::string(EXAMPLES_DIR) + "/structure/pbso4.cfl")},
      {"distances", fe2o3 + "DIST\n"},
      {"every", fe2o3 + "  bvparm fe+3 o-2 1.760 0.37\nTDW_CMD conn Fe O 0.0 2.4\nDISTANCE\nRESTRAINTS\n"
                        "RESTR_FILE fe2o3.tpcr\nRESTDA 2.6 100\nDMAX 2.8 1.5\nTOL 25\nOUTMAP dvue\n"},
      {"map", fe2o3 + "SOFTBVS\nBVEL 50 50 70 Li+1 8.0 0.2\nOUTMAP\n"},
  };
  const fs::path base = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  for (const auto& [code, text] : jobs) {
    SCOPED_TRACE(code);
    const fs::path dir = base / code;
    fs::create_directories(dir / "home");
    std::ofstream(dir / (code + ".cfl"), std::ios::binary) << text;
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40004\nwait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    unsetenv("QUARVEL");
    fs::current_path(dir);
    std::vector<std::string> saves;
    for (int k = 0; k < 2; ++k) {
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(GNEXDIST_PROGRAM, {code + ".cfl"}, "screen.log", &status));
      ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
      saves.push_back(suite_testing::read_file(dir / (code + ".cfl")));
    }
    EXPECT_EQ(saves[1], saves[0]);
    // The atom lines of the job as read, in the saved file's spelling of the keyword.
    std::istringstream lines(text);
    std::string atoms;
    int count = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 5 && (line.starts_with("ATOM ") || line.starts_with("Atom "))) {
        const std::size_t rest = line.find_first_not_of(' ', 4);
        atoms += "Atom " + line.substr(rest) + "\n";
        ++count;
      }
    EXPECT_NE(saves[0].find(atoms), std::string::npos) << saves[0];
    unsetenv("GUI_EVENT_SCRIPT");
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(std::string(NEXDIST_STAND_IN) + "/nexdist", {code}, "nexdist.log", &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(suite_testing::read_file(dir / (code + ".bvs")),
              "Stand-in bond-distance results of " + code + ".cfl: " + std::to_string(count) + " atoms\n" + atoms);
  }
  // The limits a job gives stand in its saves as it gave them.
  const std::string every = suite_testing::read_file(base / "every" / "every.cfl");
  for (const char* limits : {"\nRESTDA      2.600 100.000\n", "\nDMAX  2.800 1.500 ", "\nTOL    25.000 "})
    EXPECT_NE(every.find(limits), std::string::npos) << limits << every;
}

}  // namespace
