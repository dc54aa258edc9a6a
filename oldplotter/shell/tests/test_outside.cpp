// The outside programs of lumeo started as real processes: a recording
// program stands in for the editor, the browser, the viewers and the user's
// programs and keeps the arguments it was given.
#include <gtest/gtest.h>

#include "gui_testing.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lo = lumeo_outside;

// Starts outside programs through the lumeo_outside functions and checks which arguments reach
// them, or which message appears when they cannot be started. The recorder is a shell script that
// writes its arguments, one to a line, into a file beside itself, and Recorded() waits for that
// file, returns its text and removes it. Tests point the editor, browser, viewer or user program
// slot 1 at a script and queue the file selections in a Responder before the call that asks for
// them. Settings, messages and the working folder live in globals, so steps inside a test depend
// on the ones before.
class LumeoOutside : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path();
    // The environment is fixed before init_param runs below; a QUARVEL folder set on the machine
    // running the tests must not get in.
    setenv("LUMEO", dir_.c_str(), 1);
    unsetenv("QUARVEL");
    second_kit::initialize_realwin();
    lp::command_file_run = false;
    // The limits have to be known before the arrays they size are allocated.
    lp::read_dimensions();
    lp::allocate_arrays();
    lp::allocate_tmp_arrays();
    lp::init_param();
    lumeo_settings::read_lumeo_set(false);
    lp::last_dir = dir_.string() + "/";
    // The script names its output after $0, so the arguments land in "recorder.args" beside it and
    // follow the script when a test renames it.
    recorder_ = (dir_ / "recorder").string();
    // The arguments written whole under another name, then renamed: the file is complete once it is there.
    std::ofstream(recorder_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
    // Without the execute permission the script could not be started as a program.
    fs::permissions(recorder_, fs::perms::owner_all);
    // Set after the setup calls rather than before them; the guides test likewise sets it again
    // after its own init_param.
    lp::command_file_run = true;  // messages recorded in `message`
    lp::message.clear();
  }
  void TearDown() override {
    lp::command_file_run = false;
    second_kit::testing::Reset();
    unsetenv("LUMEO");
  }

  // The arguments the recorder was started with, once it has written them.
  std::string Recorded() {
    const fs::path args = recorder_ + ".args";
    // Programs may be started without being waited for, so this polls for up to 250 * 20 ms = 5 s
    // before giving up.
    for (int i = 0; i < 250 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string text = suite_testing::read_file(args);
    // Removed so that the next call waits for a new start instead of returning these arguments
    // again.
    fs::remove(args);
    return text;
  }

  fs::path dir_;
  // Recorded() looks beside this path, so a test that moves the script has to update it or read
  // the arguments file itself.
  std::string recorder_;
};

TEST_F(LumeoOutside, TheEditorGetsTheFileAsOneArgument) {
  lumeo_settings::run_programs["EDITOR"] = recorder_;
  // The blank in the name is the point: passed unquoted, it would arrive as two arguments and be
  // recorded on two lines. The file itself need not exist.
  const std::string file = (dir_ / "my data.pcr").string();
  lo::edition_fichier(file);
  EXPECT_EQ(Recorded(), file + "\n");
  EXPECT_EQ(lp::last_command, "\"" + recorder_ + "\" \"" + file + "\"");

  std::ofstream(dir_ / "job.pcr") << "x\n";
  // Has to be in place before edit_file, which asks for the file while it runs.
  gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "job.pcr").string()}}});
  lo::edit_file("*.pcr");
  EXPECT_EQ(Recorded(), (dir_ / "job.pcr").string() + "\n");
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Select Quarvel input file to edit");
}

TEST_F(LumeoOutside, ConsoleProgramsAreAskedForTheirArgumentFiles) {
  fs::create_directories(dir_ / "inputs");
  std::ofstream(dir_ / "inputs" / "a.dat") << "1\n";
  std::ofstream(dir_ / "inputs" / "b.cal") << "2\n";
  lp::user_progr(1) = recorder_;
  lp::user_prog_name(1) = "recorder";
  // Entry 9 holds the run mode of user program 1, and the call below evaluates it. The digit is
  // the number of argument files asked for: two here, hence two answers in the responder.
  lp::version(9) = "DOS (2)";
  lp::windows_or_dos_version(9);
  lp::quarvel_progr(1) = 1;  // waited for
  gui::testing::Responder answers(
      {{.kind = gui::testing::RespondFile, .paths = {(dir_ / "inputs" / "a.dat").string()}},
       {.kind = gui::testing::RespondFile, .paths = {(dir_ / "inputs" / "b.cal").string()}}});
  lo::run_progr(1);
  // Checked before Recorded(), whose polling would also succeed for a program that was not waited
  // for.
  EXPECT_TRUE(fs::exists(recorder_ + ".args")) << "a refinement program of the user's is waited for";
  // Bare names are enough because the folder of the chosen files has become the working folder.
  EXPECT_EQ(Recorded(), "a.dat\nb.cal\n");
  EXPECT_EQ(lp::last_dir, (dir_ / "inputs").string() + "/") << "the working folder follows the files chosen";
  EXPECT_EQ(lp::last_command, "\"" + recorder_ + "\" \"a.dat\" \"b.cal\"");
  EXPECT_FALSE(fs::exists(dir_ / "lmo_temp.bat")) << "started with its arguments, without a batch file";
}

// McMaille reads the reflection files of the seven crystal systems from the working folder: the
// first one missing is named and the program is not started.
TEST_F(LumeoOutside, McMailleIsStartedOnlyBesideItsReflectionFiles) {
  fs::create_directories(dir_ / "mc");
  std::ofstream(dir_ / "mc" / "data.xy") << "1\n";
  lp::user_progr(1) = recorder_;
  lp::user_prog_name(1) = "MCMAILLE";
  lp::version(9) = "DOS(1)";
  lp::windows_or_dos_version(9);
  lp::quarvel_progr(1) = 0;
  // In the order in which the files are looked for, since the message names the first one missing.
  const std::vector<const char*> systems = {"cub", "hex", "mon", "ort", "rho", "tet", "tri"};
  // Pass 0 starts with no reflection file and each later pass adds one. With present = 2, cub and
  // hex are there and the message has to name mon.hkl; in pass 7 all seven are there and the
  // program starts.
  for (std::size_t present = 0; present <= systems.size(); ++present) {
    if (present > 0) std::ofstream(dir_ / "mc" / (std::string(systems[present - 1]) + ".hkl")) << "\n";
    lp::message.clear();
    // Cleared in each pass, so that an empty value afterwards proves that nothing was started in
    // this one.
    lp::last_command.clear();
    const std::string data = (dir_ / "mc" / "data.xy").string();
    gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {data}}});
    lo::run_progr(1);
    if (present < systems.size()) {
      EXPECT_EQ(lp::message, std::string("! ") + systems[present] + ".hkl file is missing in the current directory!");
      // A program started is kept for the REDO button as it starts.
      EXPECT_EQ(lp::last_command, "") << present << ": the program is not started";
    } else {
      EXPECT_EQ(Recorded(), "data\n") << "started on its argument without extension";
    }
  }
}

TEST_F(LumeoOutside, BrowserAndViewers) {
  // Three kinds of input: a known short name gives its address, a full address only loses the
  // blanks around it, and a page name is placed in the docs folder of quarvel_dir.
  EXPECT_EQ(lo::browser_address("ccp14"), "http://www.ccp14.ac.uk");
  EXPECT_EQ(lo::browser_address("  https://example.org/x"), "https://example.org/x");
  lp::quarvel_dir = "/opt/quarvel";
  EXPECT_EQ(lo::browser_address("qv_frame.htm"), "/opt/quarvel/docs/qv_frame.htm");

  lo::launch_browser("ccp14");
  EXPECT_EQ(lp::message, " No browser defined in the Lumeo.Set file!");
  // This entry comes after the first launch on purpose, as that launch needs the browser to be
  // undefined.
  lumeo_settings::system_applications["BROWSER"] = "'" + recorder_ + "'";
  lo::launch_browser("iucr_powder");
  EXPECT_EQ(Recorded(), "https://www.iucr.org/iucr-top/comm/cpd\n") << "a quoted path is used without its quotes";
  // A path that is set but leads to no file gives a different message from a browser that is not
  // set at all.
  lumeo_settings::system_applications["BROWSER"] = recorder_ + "-missing";
  lo::launch_browser("ccp14");
  EXPECT_EQ(lp::message, recorder_ + "-missing doesn't exist !");

  lo::run_viewer("CIF");
  EXPECT_EQ(lp::message, " Please define a CIF viewer in the Lumeo.set file!");
  lumeo_settings::system_applications["CIFVIEWER"] = recorder_;
  std::ofstream(dir_ / "pbso4.cif") << "data_x\n";
  gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "pbso4.cif").string()}}});
  lo::run_viewer("CIF");
  EXPECT_EQ(Recorded(), (dir_ / "pbso4.cif").string() + "\n");

  // With no folder defined the name is looked for as given, so the message shows it without a
  // path.
  lp::quarvel_dir_defined = false;
  lo::run_pdf_reader("nowhere.pdf");
  EXPECT_EQ(lp::message, "nowhere.pdf doesn't exist !");
}

// The guides of the help menu open in the editor: quarvel.ins from the docs folder of the QUARVEL
// folder, the others from that of the LUMEO folder, each from the working folder when its
// variable is not set.
TEST_F(LumeoOutside, GuidesOpenInTheEditorFromTheirFolders) {
  lumeo_settings::run_programs["EDITOR"] = recorder_;
  const fs::path quarvel = dir_ / "suite";
  fs::create_directories(dir_ / "docs");
  fs::create_directories(quarvel / "docs");
  // Both guides exist in a docs folder and in the working folder, so the path recorded tells which
  // copy was opened.
  for (const fs::path& file : {dir_ / "docs" / "lumeo.ins", quarvel / "docs" / "quarvel.ins", dir_ / "quarvel.ins",
                               dir_ / "lumeo.ins"})
    std::ofstream(file) << "guide\n";
  // Has to live as long as the loop: the bare names expected below are found only while dir_ is
  // the current folder.
  const suite_testing::in_scratch_dir here;
  struct Case {
    const char* guide;
    bool lumeo, suite;
    std::string opened;  // empty: not there
  };
  // With QUARVEL unset, quarvel.ins falls back to the working folder even though LUMEO is set. The
  // last row is a guide that exists nowhere, and it is looked for under LUMEO although both
  // variables are set.
  const Case cases[] = {
      {"lumeo.ins", true, false, (dir_ / "docs" / "lumeo.ins").string()},
      {"quarvel.ins", true, true, (quarvel / "docs" / "quarvel.ins").string()},
      {"quarvel.ins", true, false, "quarvel.ins"},
      {"lumeo.ins", false, false, "lumeo.ins"},
      {"treor.ins", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.guide) + (c.lumeo ? " LUMEO" : "") + (c.suite ? " QUARVEL" : ""));
    c.lumeo ? setenv("LUMEO", dir_.c_str(), 1) : unsetenv("LUMEO");
    // The trailing slash is deliberate: the path expected has a single slash before "docs".
    c.suite ? setenv("QUARVEL", (quarvel.string() + "/").c_str(), 1) : unsetenv("QUARVEL");
    // Run again in each case so that the changed variables take effect before the guide is opened.
    lp::init_param();
    lp::command_file_run = true;  // messages recorded in `message`
    lp::message.clear();
    lo::edit_user_guide(c.guide);
    if (c.opened.empty()) {
      EXPECT_EQ(lp::message, (dir_ / "docs" / c.guide).string() + " does not exist");
      // No editor was started, so Recorded() would wait its full 5 s for nothing.
      continue;
    }
    EXPECT_EQ(lp::message, "");
    EXPECT_EQ(Recorded(), c.opened + "\n");
  }
}

// Help > Settings: the settings file in a window, or without one a message and the array limits
// and sigma choice in force; a reset closes the window.
TEST_F(LumeoOutside, TheSettingsWindowShowsTheFileOrTheDefaults) {
  lp::setting_file = (dir_ / "lumeo.set").string();
  std::ofstream(lp::setting_file) << "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 15\n";
  lo::lumeo_set();
  // Copied before the reset, so that this same window can be looked up afterwards.
  const int window = lp::secondary_windows[0];
  EXPECT_EQ(second_kit::testing::TextLines(window),
            (std::vector<std::string>{"[DIMENSIONS OF ARRAYS]", " Max_Patterns = 15"}));
  EXPECT_EQ(second_kit::testing::WindowWidget(window)->windowTitle().toStdString(), "Lumeo.set: " + lp::setting_file);
  lp::reinitialisation();
  EXPECT_FALSE(second_kit::window_exists(window)) << "a reset closes it";

  fs::remove(lp::setting_file);
  // Set by hand so that the text expected below does not depend on what earlier setup left in
  // these values.
  lp::Max_Patterns = 15, lp::Max_Points = 15000, lp::Max_Refl = 6000, lp::sigma_arrays = false;
  lo::lumeo_set();
  EXPECT_EQ(lp::message, "Lumeo setting file (lumeo.set) does not exist. Default parameters values will be used");
  EXPECT_EQ(second_kit::testing::WindowWidget(lp::secondary_windows[0])->windowTitle().toStdString(),
            "Lumeo settings:");
  // Numbers are right-aligned in seven characters after the equals sign: 15 gets five blanks
  // before it and 15000 gets two. The N stands for sigma_arrays = false.
  EXPECT_EQ(second_kit::testing::TextLines(lp::secondary_windows[0]),
            (std::vector<std::string>{"!", "! dimensions of arrays", " Max_Patterns =     15! max. number of patterns",
                                      " Max_Points   =  15000! max. number of data points",
                                      " Max_Refl     =   6000! max. number of Bragg reflexions", "!",
                                      "! Sigma arrays: N", "!"}));
}

TEST_F(LumeoOutside, EnvironmentAndBlankLines) {
  // Given with a trailing slash, which must be gone from both the message and prog_dir.
  setenv("LUMEO", (dir_.string() + "/").c_str(), 1);
  lo::get_environment_variables();
  EXPECT_EQ(lp::message, "\n      LUMEO:   " + dir_.string() + "\n      QUARVEL:  not defined");
  EXPECT_EQ(lp::prog_dir, dir_.string());

  // Of the five lines, the two empty ones and the one of three blanks are dropped, and "one  "
  // loses its trailing blanks.
  std::ofstream(dir_ / "notes.txt") << "one  \n\n   \ntwo\n\n";
  gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "notes.txt").string()}}});
  lo::remove_empty_lines();
  EXPECT_EQ(suite_testing::read_file(dir_ / "notes_noemptylines.txt"), "one\ntwo\n");
  EXPECT_EQ(lp::message,
            (dir_ / "notes_noemptylines.txt").string() + " has been created (all empty lines have been removed).");
}

TEST_F(LumeoOutside, BlankLinesThatCannotBeWrittenAreSaidSo) {
  std::ofstream(dir_ / "notes.txt") << "one\n\ntwo\n";
  // A folder takes the place of the output file. As it is not empty, it cannot simply be removed
  // or renamed over, and it has to be intact afterwards.
  std::filesystem::create_directories(dir_ / "notes_noemptylines.txt" / "in_the_way");
  gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "notes.txt").string()}}});
  lo::remove_empty_lines();
  EXPECT_EQ(lp::message,
            "! The file " + (dir_ / "notes_noemptylines.txt").string() + " cannot be written: is a directory !");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "notes_noemptylines.txt" / "in_the_way"));
}

// A user program given by its path, with the run mode of its slot.
void UserProgram(const std::string& path, const std::string& name, const std::string& mode) {
  lp::user_progr(1) = path;
  lp::user_prog_name(1) = name;
  lp::version(9) = mode;
  lp::windows_or_dos_version(9);
  // Not marked as a refinement program, so the wait that pattern tools get must come from
  // elsewhere than this flag.
  lp::quarvel_progr(1) = 0;
}

// A program that runs the shell line given, standing in for a pattern tool.
std::string Tool(const fs::path& path, const std::string& line) {
  // The folder must exist before the script is written, as opening the stream does not create it.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << line << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

// Loading a file ends in a redraw, so this message also marks a load that went through to its end.
const char* const not_drawn = "! Drawing of the plot: not available yet in this version of Lumeo !";

TEST_F(LumeoOutside, PatternToolsAreWaitedForAndTheFileTheyMadeIsLoaded) {
  {
    SCOPED_TRACE("x_stack names its file and format in sum_dat.tmp of the plotter folder");
    // The tool writes two lines into sum_dat.tmp, the data file's name and format 1. It sleeps 0.2
    // s first, so loading without waiting would find no sum_dat.tmp.
    std::ofstream(dir_ / "stacked.dat") << "10 100\n10.5 200\n11 150\n";
    UserProgram(Tool(dir_ / "bin" / "x_stack",
                     "sleep 0.2; printf '%s\\n1\\n' '" + (dir_ / "stacked.dat").string() + "' > '" +
                         (dir_ / "sum_dat.tmp").string() + "'"),
                "Stack", "W");
    lo::run_progr(1);
    ASSERT_EQ(lp::nb_patterns, 1) << lp::message;
    EXPECT_EQ(lp::nombre_de_points(1), 3);
    EXPECT_EQ(lp::X(3, 1), 11.0f);
    EXPECT_EQ(lp::current_file, (dir_ / "stacked.dat").string());
    EXPECT_EQ(lp::message, not_drawn);
  }
  {
    SCOPED_TRACE("rowcut: the .txt file next to its argument, free format");
    fs::create_directories(dir_ / "cut");
    std::ofstream(dir_ / "cut" / "scan.dat") << "raw\n";
    // The tool does nothing itself, so its result is put in place beforehand. The 3200 points can
    // only come from scan.txt, since scan.dat holds no data.
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/PSI_DMC.dat", dir_ / "cut" / "scan.txt");
    UserProgram(Tool(dir_ / "bin" / "rowcut", "true"), "Rowcut", "DOS (1)");
    gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "cut" / "scan.dat").string()}}});
    lo::run_progr(1);
    ASSERT_EQ(lp::nb_patterns, 1) << lp::message;
    EXPECT_EQ(lp::nombre_de_points(1), 3200);
    EXPECT_EQ(lp::current_format, 2);
  }
  {
    SCOPED_TRACE("inel: its arguments without extension, the .uxd it writes read in");
    fs::create_directories(dir_ / "inel");
    std::ofstream(dir_ / "inel" / "a.dat") << "1\n";
    std::ofstream(dir_ / "inel" / "b.cal") << "2\n";
    // Start 10.0 and step 0.5 with three counts give X = 10, 10.5 and 11, the last of which is
    // checked below.
    std::ofstream(dir_ / "inel" / "a.uxd") << "_START=10.0\n_STEPSIZE=0.5\n_STEPTIME=1.0\n_COUNTS\n5 6 7\n";
    UserProgram(recorder_, "INEL", "DOS (2)");
    // The recorder moves but recorder_ keeps the old path, so the arguments are read from
    // inel.args directly below. That read does not poll and therefore also shows that the program
    // was waited for.
    fs::rename(recorder_, dir_ / "inel" / "inel");
    lp::user_progr(1) = (dir_ / "inel" / "inel").string();
    gui::testing::Responder answers({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "inel" / "a.dat").string()}},
                                     {.kind = gui::testing::RespondFile, .paths = {(dir_ / "inel" / "b.cal").string()}}});
    lo::run_progr(1);
    EXPECT_EQ(suite_testing::read_file(dir_ / "inel" / "inel.args"), "a\nb\n");
    ASSERT_EQ(lp::nb_patterns, 1) << lp::message;
    EXPECT_EQ(lp::nombre_de_points(1), 3);
    EXPECT_EQ(lp::X(3, 1), 11.0f);
    EXPECT_EQ(lp::current_format, 9);
    // Back to zero so that the next block can tell that nothing was loaded.
    lp::nb_patterns = 0;
  }
  {
    SCOPED_TRACE("detjoin: the multi-detector file handed over; no sum_dat.tmp loads nothing");
    // The first block left this file behind, and it would be taken for the result of this tool.
    fs::remove(dir_ / "sum_dat.tmp");
    UserProgram(Tool(dir_ / "bin" / "detjoin", "true"), "Detjoin", "W");
    // The format and file name stand for a multi-detector file already read in. Only the name is
    // handed over, through q85_mpd.tmp, and its blank must survive.
    lp::current_format = 53;
    lp::current_file = "/data/run 7.mpd";
    lo::run_progr(1);
    EXPECT_EQ(suite_testing::read_file(dir_ / "q85_mpd.tmp"), "/data/run 7.mpd\n");
    EXPECT_EQ(lp::message, "! Problem !");
    EXPECT_EQ(lp::nb_patterns, 0);
  }
}

TEST_F(LumeoOutside, TheStructureSolutionProgramWorksInTheWorkingFolder) {
  const fs::path expo = dir_ / "expo" / "expo";
  fs::create_directories(expo.parent_path());
  fs::rename(recorder_, expo);
  // Keeps Recorded() looking beside the script at its new place.
  recorder_ = expo.string();
  std::ofstream(dir_ / "expo" / "sirware.cfg") << "first\nold dir\nold.in\nold.out\nfifth  \n";
  UserProgram(expo.string(), "Expo", "W");
  lp::last_dir = "/work/phase/";
  lo::run_progr(1);
  // With no arguments the script's printf still writes one empty line, so "\n" means started with
  // none, while an empty text would mean not started.
  EXPECT_EQ(Recorded(), "\n") << "started without arguments";
  EXPECT_EQ(suite_testing::read_file(dir_ / "expo" / "sirware.cfg"), "first\n/work/phase/\nexpo.in\nexpo.out\nfifth\n");
  EXPECT_EQ(lp::last_command, "\"" + expo.string() + "\"");
}

}  // namespace
