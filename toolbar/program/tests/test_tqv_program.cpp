// tqv as a program on an X server, driven by the kit's event script: it opens
// on the working file of its command line, takes a switch in its settings
// dialog, shows its dimension dialog, and quits from its File menu, writing
// its settings file, after a close box answered No and the two buttons that
// say why they start nothing; "Run Quarvel" starts the refinement program on the
// working code, waits for it, and then starts the follow-up programs that its
// settings file switches on.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "stand_in_log.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(TqvProgram, ShowsItsDialogsAndQuits) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "work");
  std::ofstream(dir / "work" / "sample.pcr") << "Title\n";
  const auto png = [&](const char* name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "grab window 0 " << png("toolbar.png") << "\n"
                                       "command 0 40010\n"
                                       "wait dialog 108\n"
                                       "grab dialog 108 " << png("settings.png") << "\n"
                                       "check 108 1011\n"
                                       "button 108 1\n"
                                       "command 0 40071\n"
                                       "wait dialog 101\n"
                                       "grab dialog 101 " << png("dimensions.png") << "\n"
                                       "button 101 2\n"
                                       "command 0 40119\n"
                                       "wait dialog \"Information Message\"\n"
                                       "button \"Information Message\" 1\n"
                                       "command 0 40108\n"
                                       "wait dialog \"Information Message\"\n"
                                       "button \"Information Message\" 1\n"
                                       "close window 0\n"
                                       "wait dialog \"Exit\"\n"
                                       "button \"Exit\" 2\n"
                                       "command 0 40009\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("QUARVEL", dir.c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(TQV_PROGRAM, {(dir / "work" / "sample.pcr").string()},
                                                      "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  for (const char* picture : {"toolbar.png", "settings.png", "dimensions.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(png(picture))).isNull()) << picture;
  const std::string settings = suite_testing::read_file(dir / "home" / ".qvs" / "tqv.set");
  EXPECT_NE(settings.find("  LastDirectory = " + (dir / "work").string() + "\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nr_fourier     !Run Fourier after Quarvel\n"), std::string::npos)
      << "the box checked in the settings dialog";
  EXPECT_FALSE(fs::exists(dir / "quarvel.dim")) << "the dimension dialog was cancelled";
}

TEST(TqvProgram, RunsTheRefinementAndTheFollowUpsItsSettingsSwitchOn) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* folder : {"home/.qvs", "work", "bin"}) fs::create_directories(dir / folder);
  for (const char* file : {"sample.pcr", "sample.dat", "sample.inp", "sample.prf", "sample.tdw"})
    std::ofstream(dir / "work" / file) << "x\n";
  for (const char* program : {"wqvrun", "fourier", "lumeo-2006", "lumeo", "tridraw"})
    fs::create_symlink(TQV_STAND_IN, dir / "bin" / program);
  std::ofstream(dir / "home" / ".qvs" / "tqv.set") << "! Behaviour of programs after running Quarvel from the Toolbar\n"
                                                       "r_fourier     !Run Fourier after Quarvel\n"
                                                       "r_tdw         !Run Tridraw after Quarvel\n"
                                                       "r_l2006       !Run Lumeo -2006 after Quarvel\n";
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "command 0 40104\n"
                                       "command 0 40009\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("QUARVEL", (dir / "bin").c_str(), 1);
  setenv("TQV_STAND_IN_LOG", (dir / "started.log").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  const suite_testing::in_scratch_dir here;
  int status = -1;
  // The toolbar runs from the folder of the stand-ins, which it starts as the suite's programs beside it.
  const bool ran = runtime_system::execute_program_to_file(suite_testing::program_in_folder(TQV_PROGRAM, dir / "bin"),
                                                           {(dir / "work" / "sample.pcr").string()}, "screen.log",
                                                           &status);
  ASSERT_TRUE(ran);
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_EQ(stand_in_log::starts(dir / "started.log", 4), (std::vector<std::string>{"wqvrun|sample", "fourier|sample.inp",
                                                                        "lumeo-2006|sample.prf", "tridraw|sample.tdw"}));
}

// A working file named on the command line is the one of the folder tqv starts in, or of the
// folder its path names from there, whatever folder tqv.set remembers: the refinement runs on it
// and that folder is the one remembered at the end. A bare name worked on the remembered folder,
// where the file is not.
TEST(TqvProgram, TheFileOfTheCommandLineIsOfTheFolderItStartsIn) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* folder : {"home/.qvs", "work", "elsewhere", "bin"}) fs::create_directories(dir / folder);
  for (const char* file : {"sample.pcr", "sample.dat"}) std::ofstream(dir / "work" / file) << "x\n";
  fs::create_symlink(TQV_STAND_IN, dir / "bin" / "wqvrun");
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40104\ncommand 0 40009\nwait exit\n";
  const struct {
    const char* start;  // the folder tqv starts in
    std::string argument;
  } cases[] = {{"work", "sample.pcr"}, {"", "work/sample.pcr"}, {"elsewhere", (dir / "work" / "sample.pcr").string()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const fs::path settings = dir / "home" / ".qvs" / "tqv.set";
    std::ofstream(settings) << "! Last Working Directory\n  LastDirectory = " << (dir / "elsewhere").string() << "\n";
    fs::remove(dir / "started.log");
    const suite_testing::program_run how{
        .output = (dir / "screen.log").string(),
        .set = {"HOME=" + (dir / "home").string(), "QUARVEL=" + (dir / "bin").string(),
                "TQV_STAND_IN_LOG=" + (dir / "started.log").string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
        .directory = (dir / c.start).string()};
    EXPECT_EQ(suite_testing::run_program(suite_testing::program_in_folder(TQV_PROGRAM, dir / "bin"), {c.argument}, how), 0)
        << suite_testing::read_file(how.output);
    EXPECT_EQ(stand_in_log::starts(dir / "started.log", 1), std::vector<std::string>{"wqvrun|sample"});
    EXPECT_NE(suite_testing::read_file(settings).find("  LastDirectory = " + (dir / "work").string() + "\n"),
              std::string::npos)
        << suite_testing::read_file(settings);
  }
}

// The console prefix that tqv.set holds is the one the console programs start behind: on Linux
// none by default (a console program inherits the toolbar's terminal, and no terminal program
// need be installed), written as a blank Prefix line; a terminal command given there is kept and
// put before them.
TEST(TqvProgram, TheConsolePrefixWrittenIsTheOneConsoleProgramsStartBehind) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* folder : {"home/.qvs", "work", "bin"}) fs::create_directories(dir / folder);
  for (const char* file : {"sample.pcr", "sample.dat"}) std::ofstream(dir / "work" / file) << "x\n";
  for (const char* program : {"qvrun", "xterm"}) fs::create_symlink(TQV_STAND_IN, dir / "bin" / program);
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40104\ncommand 0 40009\nwait exit\n";
  const std::string terminal = (dir / "bin" / "xterm").string() + " -e";
  const struct {
    std::string prefix;  // of tqv.set
    std::string started;
  } cases[] = {{"", "qvrun|sample|sample|lprompt"},
               {terminal, "xterm|-e|" + (dir / "bin" / "qvrun").string() + "|sample|sample|lprompt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    const fs::path settings = dir / "home" / ".qvs" / "tqv.set";
    std::ofstream(settings) << "r_qvrun       !Run the console refinement program\n"
                               "! Prefix for launching console programs\n  Prefix = "
                            << c.prefix << "\n";
    fs::remove(dir / "started.log");
    const suite_testing::program_run how{
        .output = (dir / "screen.log").string(),
        .set = {"HOME=" + (dir / "home").string(), "QUARVEL=" + (dir / "bin").string(),
                "TQV_STAND_IN_LOG=" + (dir / "started.log").string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
        .directory = (dir / "work").string()};
    EXPECT_EQ(suite_testing::run_program(suite_testing::program_in_folder(TQV_PROGRAM, dir / "bin"), {"sample.pcr"}, how), 0)
        << suite_testing::read_file(how.output);
    EXPECT_EQ(stand_in_log::starts(dir / "started.log", 1), std::vector<std::string>{c.started});
    EXPECT_NE(suite_testing::read_file(settings).find("\n  Prefix = " + c.prefix + "\n"), std::string::npos)
        << suite_testing::read_file(settings);
  }
}

// Behind a prefix, a console program is the one that starts without it: the suite's program
// beside the toolbar, named to the prefix by its path, where the prefix was handed the bare name
// and found the program on its own search path, or none. So are the refinement, a console program
// of the External Programs menu and a program named in the "Run a Script" dialog.
TEST(TqvProgram, AConsoleProgramBehindThePrefixIsTheOneBesideTheToolbar) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* folder : {"home/.qvs", "work", "bin", "elsewhere"}) fs::create_directories(dir / folder);
  for (const char* file : {"sample.pcr", "sample.dat"}) std::ofstream(dir / "work" / file) << "x\n";
  for (const char* program : {"qvrun", "Momlist", "fourier"}) fs::create_symlink(TQV_STAND_IN, dir / "bin" / program);
  const fs::path wrap = dir / "wrap.sh";
  std::ofstream(wrap) << "#!/bin/sh\necho \"$1\" >> " << (dir / "wrap.log").string() << "\nexec \"$@\"\n";
  fs::permissions(wrap, fs::perms::owner_all);
  std::ofstream(dir / "home" / ".qvs" / "tqv.set") << "r_qvrun       !Run the console refinement program\n"
                                                       "! Prefix for launching console programs\n  Prefix = "
                                                    << wrap.string() << "\n";
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "command 0 40104\n"
                                       "command 0 40125\n"
                                       "command 0 40070\n"
                                       "wait dialog 103\n"
                                       "text 103 1046 \"fourier -x\"\n"
                                       "button 103 1\n"
                                       "command 0 40009\n"
                                       "wait exit\n";
  const suite_testing::program_run how{
      .output = (dir / "screen.log").string(),
      .unset = {"QUARVEL"},
      .set = {"HOME=" + (dir / "home").string(), "PATH=" + (dir / "elsewhere").string() + ":/usr/bin:/bin",
              "TQV_STAND_IN_LOG=" + (dir / "started.log").string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
      .directory = (dir / "work").string()};
  EXPECT_EQ(suite_testing::run_program(suite_testing::program_in_folder(TQV_PROGRAM, dir / "bin"), {"sample.pcr"}, how), 0)
      << suite_testing::read_file(how.output);
  std::vector<std::string> started = stand_in_log::starts(dir / "started.log", 3);
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"Momlist", "fourier|-x", "qvrun|sample|sample|lprompt"}));
  std::istringstream named(suite_testing::read_file(dir / "wrap.log"));
  std::vector<std::string> programs;
  for (std::string line; std::getline(named, line);) programs.push_back(line);
  std::sort(programs.begin(), programs.end());
  EXPECT_EQ(programs, (std::vector<std::string>{(dir / "bin" / "Momlist").string(), (dir / "bin" / "fourier").string(),
                                                (dir / "bin" / "qvrun").string()}));
}

// The user tools of the settings file, started from the External Programs
// menu: a command of a program and its arguments (a quoted one holding a
// blank) starts that program with them, without a shell; a command that is
// one program's path holding a blank starts that program.
TEST(TqvProgram, UserToolsStartTheirProgramsWithTheirArguments) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* folder : {"home/.qvs", "work", "bin", "my tools"}) fs::create_directories(dir / folder);
  std::ofstream(dir / "work" / "sample.pcr") << "x\n";
  fs::create_symlink(TQV_STAND_IN, dir / "bin" / "toolA");
  fs::create_symlink(TQV_STAND_IN, dir / "my tools" / "tool B");
  std::ofstream(dir / "home" / ".qvs" / "tqv.set")
      << "! External Programs\n"
         "  Tools Defined = toolA -a \"two words\" Text= Tool A\n"
         "  Tools Defined = ../my tools/tool B Text= Tool B\n";  // from the working folder
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "command 0 40117\n"
                                       "command 0 40112\n"
                                       "command 0 40009\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("QUARVEL", (dir / "bin").c_str(), 1);
  setenv("TQV_STAND_IN_LOG", (dir / "started.log").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(suite_testing::program_in_folder(TQV_PROGRAM, dir / "bin"),
                                                      {(dir / "work" / "sample.pcr").string()}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_EQ(stand_in_log::starts(dir / "started.log", 2), (std::vector<std::string>{"toolA|-a|two words", "tool B"}));
}

}  // namespace
