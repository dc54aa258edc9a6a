// The shell of lumeo in process: start-up and its files, the settings file,
// the menus, toolbars and their states, the command routine over every
// command number, the outside programs and the REDO button.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "gui_testing.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <tuple>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace mm = menu_module;

// Fixture that runs the program's start-up inside the test process, with a scratch folder as the
// program's folder. The parameters, settings and window handles are namespace globals that outlive
// a test, so SetUp puts a fixed set of them back and TearDown drops the windows. A test that wants
// its settings seen at start-up writes lumeo.set before it calls Start.
class LumeoShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path();
    // The folder is given with a trailing separator, which the program must strip again for
    // prog_dir. QUARVEL is removed as well, so that a value from the caller's environment cannot
    // stand in as the program's folder.
    setenv("LUMEO", (dir_.string() + "/").c_str(), 1);
    unsetenv("QUARVEL");
    // With command_file_run off, messages open as boxes. A test that provokes a message therefore
    // either queues an answer first or turns this switch on, which records the text in
    // lp::message.
    lp::command_file_run = false;
    lp::run_failed = false;
    lp::last_command.clear();
    lp::last_dir.clear();
    lp::last_file.clear();
    lp::help_files = false;
    lp::write_log_file = false;
    lp::skip_exit_message = false;
  }
  void TearDown() override {
    // The toolkit is reset first, then the two handles are zeroed, because they are globals and
    // would otherwise carry the numbers of this test's windows into the next test.
    second_kit::testing::Reset();
    mm::main_window = 0;
    mm::log_window = 0;
    unsetenv("LUMEO");
  }

  // The start-up of the program up to its main window, which opens without its loop.
  void Start(bool window = true) {
    // The order matters. The limits are read before the arrays are allocated to them, and the
    // defaults are set before the settings file is read, so that what the file says replaces a
    // default and not the other way round.
    second_kit::initialize_realwin();
    lp::read_dimensions();
    lp::allocate_arrays();
    lp::allocate_tmp_arrays();
    lp::init_param();
    // The argument false reads the settings without the start-up checks. A resolution file that
    // does not exist, for instance, keeps its name here, while a read with true drops it.
    lumeo_settings::read_lumeo_set(false);
    lp::definition_couleurs();
    if (!window) return;
    // The switch is on just while rw_main runs, where it makes the call return instead of entering
    // the event loop. It is cleared at once so that the rest of the test does not run in that
    // mode.
    lp::command_line_plot = true;
    mm::rw_main();
    lp::command_line_plot = false;
  }

  // An existing file of that name is replaced. The temporary stream closes at the end of the
  // statement, so the text is on disk before the next call reads it. A folder in the name must
  // already exist.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  fs::path dir_;
};

// ---------------------------------------------------------------- start-up

TEST_F(LumeoShell, DirectoriesAndTheLastDirectoryFile) {
  fs::create_directories(dir_ / "work");
  // The line has leading blanks and no trailing separator. The program must trim the one and add
  // the other, since last_dir is expected to end in "/".
  Write("lumeo.dir", "  " + (dir_ / "work").string() + "\n");
  Start(false);
  EXPECT_EQ(lp::prog_dir, dir_.string()) << "one trailing separator is removed";
  EXPECT_EQ(lp::last_dir, (dir_ / "work").string() + "/");
  EXPECT_EQ(lp::setting_file, (dir_ / "lumeo.set").string()) << "no settings in the last directory: the program's";
  // Now the last directory has settings of its own. A second read_dimensions must prefer them to
  // the program's folder and take the three limits from there.
  Write("work/lumeo.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 3\nMax_Points = 100\nMax_Refl = 9\n");
  lp::read_dimensions();
  EXPECT_EQ(lp::setting_file, (dir_ / "work" / "lumeo.set").string());
  EXPECT_EQ(lp::Max_Patterns, 3);
  EXPECT_EQ(lp::Max_Points, 100);
  EXPECT_EQ(lp::Max_Refl, 9);
}

// Without LUMEO the QUARVEL folder serves only to find lumeo.dir and lumeo.set at start-up: after
// the defaults the program has no folder of its own and its log is in the working folder.
TEST_F(LumeoShell, WithoutLumeoTheQuarvelFolderServesOnlyAtStartUp) {
  unsetenv("LUMEO");
  setenv("QUARVEL", dir_.c_str(), 1);
  Start(false);
  EXPECT_EQ(lp::prog_dir, "") << "after the defaults";
  EXPECT_FALSE(lp::prog_dir_defined);
  EXPECT_EQ(lp::log_file_name, "lumeo.log");
  // TearDown removes LUMEO but not this variable, so the test clears it itself before tests
  // outside this fixture can see it.
  unsetenv("QUARVEL");
}

// Without either variable the windowed start says where the settings come from, and goes on with
// the settings of the folder it starts in; a command file's run says nothing of it.
TEST_F(LumeoShell, WithoutEitherVariableTheWindowSaysWhereTheSettingsComeFrom) {
  unsetenv("LUMEO");
  // The scratch folder becomes the current one. With neither variable set, this is where the
  // program looks for lumeo.set, so the limits of 3, 100 and 9 can be found.
  suite_testing::in_scratch_dir here;
  Write("lumeo.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 3\nMax_Points = 100\nMax_Refl = 9\n");
  // Start is not used here, because the message box comes up inside read_dimensions and that call
  // has to stand alone between queueing the answer and checking it. The toolkit must be ready
  // before a box can open.
  second_kit::initialize_realwin();
  {
    // The answer is queued before the call that opens the box, as the box would otherwise wait for
    // a user. The returned object then holds the title and text that were shown.
    const auto box = gui::testing::AnswerNextMessageBox(1);
    lp::read_dimensions();
    EXPECT_TRUE(box->answered);
    EXPECT_EQ(box->title, "Lumeo message:");
    EXPECT_EQ(box->text,
              " Neither LUMEO nor QUARVEL is set: Lumeo reads its settings (lumeo.set) from the folder it starts in, "
              "or takes its defaults when there is none there. Set LUMEO to a folder to keep lumeo.set, lumeo.dir "
              "and lumeo.log in it.");
  }
  EXPECT_EQ(lp::Max_Patterns, 3) << "the settings of the folder it starts in";
  // The same read in a command file's run has to be silent on both channels, standard error and
  // lp::message, and must not mark the run as failed.
  lp::command_file_run = true;
  lp::message.clear();
  testing::internal::CaptureStderr();
  lp::read_dimensions();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lp::message, "");
  EXPECT_FALSE(lp::run_failed);
}

// The values count by their place under the title, not by the names before them. In the second
// case "Max_Points = 20000" stands first and so becomes the pattern limit, 10 becomes the point
// limit, and "many" is no number, so the reflections stay at 6000. Zero and negative values also
// give way to the defaults. Having no file at all gives 15000 points, but a file without the
// section gives 50000.
TEST_F(LumeoShell, ArrayLimitsAreTakenByPosition) {
  const struct {
    const char* settings;
    int patterns, points, reflections;
  } cases[] = {
      {nullptr, 15, 15000, 6000},
      {"[DIMENSIONS OF ARRAYS]\nMax_Points = 20000 ! more\nMax_Patterns = 10\nMax_Refl = many\n", 20000, 10, 6000},
      {"! [DIMENSIONS OF ARRAYS]\n[DIMENSIONS OF ARRAYS]\nMax_Patterns = 4\nMax_Points = 5\nMax_Refl = 6\n", 15, 50000,
       6000},
      {"[OPTIONS]\n", 15, 50000, 6000},
      {"[DIMENSIONS OF ARRAYS]\nMax_Patterns = 0\nMax_Points = -4\n", 15, 50000, 6000},
  };
  for (const auto& c : cases) {
    // The file of the previous case is deleted so that the case with nullptr really runs without
    // one. The path is then set directly, which leaves the search through the folders out of this
    // test.
    fs::remove(dir_ / "lumeo.set");
    if (c.settings) Write("lumeo.set", c.settings);
    lp::setting_file = (dir_ / "lumeo.set").string();
    lp::get_dimensions_arrays();
    EXPECT_EQ(lp::Max_Patterns, c.patterns) << (c.settings ? c.settings : "no file");
    EXPECT_EQ(lp::Max_Points, c.points) << (c.settings ? c.settings : "no file");
    EXPECT_EQ(lp::Max_Refl, c.reflections) << (c.settings ? c.settings : "no file");
  }
}

// The mode counts by its first letter, in either case. A D takes the number in parentheses, with 7
// limited to 3 and a missing or unreadable number read as 0. A W leaves the count as it was. In
// the D rows the starting value differs from the expected one, so a call that did nothing would
// fail.
TEST_F(LumeoShell, RunModesOfOutsidePrograms) {
  Start(false);
  const struct {
    const char* mode;
    int before, after;
  } cases[] = {{"DOS (7)", 0, 3},         {"dos (0)", 2, 0}, {"DOS", 2, 0},  {"W", 2, 2},
               {"windows version", 1, 1}, {"D (2)", 0, 2},   {"D (x)", 3, 0}};
  for (const auto& c : cases) {
    lp::version(1) = c.mode;
    lp::nb_dos_arg(1) = c.before;
    lp::windows_or_dos_version(1);
    EXPECT_EQ(lp::nb_dos_arg(1), c.after) << c.mode;
  }
}

// Whether a process of the toolbar's name runs on the machine.
bool toolbar_running() {
  // Given an error code, the iterator over a /proc that cannot be opened is simply empty instead
  // of throwing, and the answer is then false.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    // Entries of /proc that are not processes have no comm file, and a process may end between the
    // listing and the opening. Both show up as a stream that fails and are passed over.
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (comm && std::getline(comm, name) && (name == "tqv" || name == "tqv.exe")) return true;
  }
  return false;
}

TEST_F(LumeoShell, TheToolbarsWorkingDirectoryFromTheProcessTable) {
  Start(false);
  fs::create_directories(dir_ / ".qvs");
  Write(".qvs/tqv.set", "Program = tqv\n   LastDirectory = /data/toolbar/\n");
  // The value is copied into a string before setenv runs, since the pointer that getenv returned
  // may no longer be valid afterwards.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir_.c_str(), 1);
  // The scratch folder is also made the current one, so that a file which the search for the
  // toolbar left behind would show up in the listing at the end.
  suite_testing::in_scratch_dir here;
  lp::last_dir = "/data/mine/";
  lp::get_tqv_working_directory();
  // Other tests may run the toolbar at the same time: the folder stays only when none does.
  if (!toolbar_running()) {
    EXPECT_EQ(lp::last_dir, "/data/mine/") << "no toolbar runs";
  }
  lp::last_dir = "/data/mine/";
  // A process whose program is named tqv.
  fs::copy_file("/bin/sleep", dir_ / "tqv");
  fs::permissions(dir_ / "tqv", fs::perms::owner_all);
  // The child does nothing but replace itself. If that fails it leaves through _exit, which skips
  // the exit handlers and buffered output inherited from the test process.
  const pid_t toolbar = fork();
  if (toolbar == 0) {
    // Linux takes the name in comm from the file that is executed, not from the first argument,
    // hence the copy of sleep under the name tqv. The 30 seconds bound its life should the test
    // end before the kill.
    execl((dir_ / "tqv").c_str(), "tqv", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The child is named tqv once it has started the program.
  const auto named = [&] {
    std::string name;
    std::ifstream("/proc/" + std::to_string(toolbar) + "/comm") >> name;
    return name == "tqv";
  };
  // Until the exec succeeds, the child still carries the name of the test program, and a search
  // made too early would miss it. The wait gives up after 500 rounds of 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !named(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(named()) << "the toolbar stand-in started";
  lp::get_tqv_working_directory();
  // The child is ended and reaped, and HOME put back, before the result is checked, so a failed
  // check leaves neither a process nor a changed environment behind.
  kill(toolbar, SIGKILL);
  waitpid(toolbar, nullptr, 0);
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(lp::last_dir, "/data/toolbar/");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  // A directory is listed in no defined order, so the names are sorted before the comparison. The
  // dot of .qvs sorts before the letters.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".qvs", "tqv"})) << "nothing written in the current folder";
}

TEST_F(LumeoShell, ResetFollowsNewLimitsAndForgetsThePatterns) {
  // The first start finds no settings file, so the arrays are allocated to the default limits. The
  // new file written afterwards can therefore take effect only through reinitialisation.
  Start(false);
  lp::nb_patterns = 2;
  Write("lumeo.set",
        "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 4\nMax_Points = 321\nMax_Refl = 7\n"
        "[OPTIONS]\n sigma_arrays = y\n");
  lp::setting_file = (dir_ / "lumeo.set").string();
  lp::reinitialisation();
  // The extents run over points first and patterns second. The sigma arrays have these sizes
  // because the new file also switches sigma_arrays on.
  EXPECT_EQ(lp::sigma.extent(1), 321);
  EXPECT_EQ(lp::sigma.extent(2), 4) << "one standard-deviation array per pattern";
  EXPECT_EQ(lp::pattern_features(2), (lp::style_record{255, 4, 1.5f, 1, 1})) << "the second default colour, red";
  // A colour is packed as red + 256 * green + 65536 * blue, so 128 * 256 is a half-bright green
  // and 255 is full red.
  EXPECT_EQ(lp::PRF_pattern_features(4), (lp::style_record{128 * 256, 8, 2.5f, 0, 1}));
  EXPECT_EQ(lp::lumeo_data_file(9).pattern, "*.UXD;*.DQL");
  EXPECT_EQ(lp::nb_patterns, 0);
  EXPECT_EQ(lp::X.extent(1), 321);
  EXPECT_EQ(lp::X.extent(2), 4);
  EXPECT_EQ(lp::Y.extent(1), 321);
  EXPECT_EQ(lp::tmp_X.extent(1), 321);
  EXPECT_EQ(lp::nombre_de_points.extent(1), 4);
  EXPECT_EQ(lp::H_ref.extent(1), 7);
}

// ---------------------------------------------------------------- settings file

TEST_F(LumeoShell, SettingsAreWrittenReadBackAndBackedUp) {
  Start(false);
  lp::setting_file = (dir_ / "lumeo.set").string();
  // This text is no valid settings file. It is there to be recognised in lumeo.bak once the write
  // has replaced lumeo.set.
  Write("lumeo.set", "old settings\n");
  lp::write_log_file = true;
  lp::help_files = true;
  lp::main_window_frame = {0.05f, 0.1f, 0.75f, 0.6f};
  lp::command_line_formats = {3, 58};
  lp::rietveld_file_format = 102;
  lp::background_screen_color = 10 + 256 * 20 + 65536 * 30;
  lp::frame_width = 0.55f;
  lumeo_settings::run_programs["EDITOR"] = "/usr/bin/my editor";
  lumeo_settings::n_web_sites = 1;
  lp::web_site_name(1) = "Suite";
  lp::web_site_address(1) = "https://example.org/suite";
  lp::web_site_comment(1) = "suite pages";
  lumeo_settings::write_lumeo_set();
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.bak"), "old settings\n");

  // The values in memory are changed away from what was written, partly by the defaults and partly
  // by hand. Without this the checks below would pass even if the read did nothing.
  lp::init_param();
  lp::write_log_file = lp::help_files = false;
  lp::main_window_frame = {0.1f, 0.1f, 0.8f, 0.8f};
  lp::command_line_formats = {1, 56};
  lp::rietveld_file_format = 101;
  lp::frame_width = 0.7f;
  lumeo_settings::run_programs.clear();
  lp::web_site_name(1).clear();
  lumeo_settings::read_lumeo_set(true);
  EXPECT_TRUE(lp::write_log_file);
  EXPECT_TRUE(lp::help_files);
  EXPECT_FLOAT_EQ(lp::main_window_frame[2], 0.75f);
  EXPECT_EQ(lp::command_line_formats[0], 3);
  EXPECT_EQ(lp::command_line_formats[1], 58);
  EXPECT_EQ(lp::rietveld_file_format, 102);
  EXPECT_EQ(lp::background_screen_color, 10 + 256 * 20 + 65536 * 30);
  EXPECT_FLOAT_EQ(lp::frame_width, 0.55f);
  EXPECT_EQ(lumeo_settings::run_program_path("EDITOR"), "/usr/bin/my editor");
  EXPECT_EQ(lp::web_site_name(1), "Suite");
  EXPECT_EQ(lp::web_site_address(1), "https://example.org/suite");
  EXPECT_EQ(lp::web_site_comment(1), "suite pages");
  // A second write must give the same bytes. This catches a value whose written form drifts when
  // it is read back, even for settings not checked one by one above.
  const std::string written = suite_testing::read_file(dir_ / "lumeo.set");
  lumeo_settings::write_lumeo_set();
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.set"), written) << "written, read and written again: the same";
}

TEST_F(LumeoShell, SectionsReadByTheirRules) {
  Start(false);
  lp::setting_file = (dir_ / "lumeo.set").string();
  namespace ls = lumeo_settings;
  // The helper replaces the whole file, so a section left out of the text goes back to its
  // defaults. That is why default_formats is 1, 56, 101 again after a text that holds just the
  // command line's formats.
  const auto read = [&](const std::string& text) {
    Write("lumeo.set", text);
    ls::read_lumeo_set(false);
  };
  read(
      "[OPTIONS]\n Write_Log_File = Y\n copy_new_to_pcr_box = N\n command_file_extension = mac ! macro files\n"
      " Y_scale = SQRT\n");
  // Keys match in any case and the text after "!" is cut off. The extension gains a dot when it
  // has none and is put in lower case, so "mac" gives ".mac" and ".MCR" gives ".mcr".
  EXPECT_TRUE(lp::write_log_file);
  EXPECT_FALSE(ls::copy_new_to_pcr_box);
  EXPECT_EQ(lp::command_file_extension, ".mac");
  EXPECT_TRUE(lp::y_scale_sqrt);
  EXPECT_FALSE(lp::y_scale_linear);
  read("[OPTIONS]\nwrite_log_file = N\ncommand_file_extension = .MCR\n");
  EXPECT_FALSE(lp::write_log_file);
  EXPECT_EQ(lp::command_file_extension, ".mcr");

  read(
      "[MAIN WINDOW POSITION AND SIZE]\n 0.9 0.1 0.5 0.5\n[FRAME FEATURES]\n  1  2  3  4  5\n"
      "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n 1  56  101\n"
      "[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n 2\n");
  // A left edge of 0.9 with a width of 0.5 would end at 1.4, past the full extent of 1, so the
  // edge falls back to 0.1 while the width is kept.
  EXPECT_FLOAT_EQ(lp::main_window_frame[0], 0.1f);
  EXPECT_FLOAT_EQ(lp::main_window_frame[2], 0.5f);
  // Five numbers fill nine entries: the first is used once and the other four twice each. In the
  // next text the last number is 10, and the whole set falls back to the defaults instead of that
  // one entry.
  EXPECT_EQ(ls::frame_features, (std::array<int, 9>{1, 2, 2, 3, 3, 4, 4, 5, 5}));
  // Of the three command line numbers, the first two go to command_line_formats and the third to
  // rietveld_file_format. The default formats list gives just one number, so its other two keep 56
  // and 101.
  EXPECT_EQ(lp::command_line_formats, (std::array<int, 2>{1, 56}));
  EXPECT_EQ(lp::rietveld_file_format, 101);
  EXPECT_EQ(lp::default_formats, (std::array<int, 3>{2, 56, 101}));
  read(
      "[MAIN WINDOW POSITION AND SIZE]\n 0.1 0.1 0.95 0.8\n[FRAME FEATURES]\n 1 2 3 4 10\n"
      "[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n 20\n! a note on [GRID]\n[GRID]\n 1 1\n");
  EXPECT_FLOAT_EQ(lp::main_window_frame[2], 0.9f);
  EXPECT_EQ(ls::frame_features, (std::array<int, 9>{3, 3, 3, 1, 1, 4, 4, 3, 3}));
  EXPECT_EQ(lp::default_formats, (std::array<int, 3>{1, 56, 101}));
  EXPECT_FALSE(ls::grid_x) << "a title named first in a comment: the section counts as missing";
  // The older forms of the file: the switches of the log, help and sigma sections.
  read("[LOG FILE]\n y\n[HELP FILES]\n Y myhelp\n[SIGMA ARRAYS]\n 1\n");
  // The switches of the older sections accept y, Y or 1 as on, and n or no as off. Text after the
  // switch, like the name after the Y of the help section, does not disturb it.
  EXPECT_TRUE(lp::write_log_file);
  EXPECT_TRUE(lp::help_files);
  EXPECT_TRUE(lp::sigma_arrays);
  read("[LOG FILE]\n n\n[SIGMA ARRAYS]\n no\n");
  EXPECT_FALSE(lp::write_log_file);
  EXPECT_FALSE(lp::sigma_arrays);
  // The default formats are found by the words "DEFAULT FORMAT" in a title, not by the command line's.
  read("[DEFAULT FORMATS]\n 2 57 105\n");
  EXPECT_EQ(lp::default_formats, (std::array<int, 3>{2, 57, 105}));
  read("[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n 3 102 57\n");
  EXPECT_EQ(lp::default_formats, (std::array<int, 3>{1, 56, 101}));

  std::string rows = "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen\n";
  // Three rows more than the arrays have patterns, to check that the surplus does no harm and that
  // the last valid row is still the one stored.
  for (int k = 1; k <= lp::Max_Patterns + 3; ++k) rows += std::to_string(k) + "  RGB(1,2,3)  7  2.5  2  3\n";
  read(rows + "[DATA FILES EXTENSIONS]\n! header\n 3  *.J3P  ! my J3P files\n 17 *.X ! too far\n 4 *.Z ! not read\n");
  EXPECT_EQ(lp::pattern_features_in_setting_file(lp::Max_Patterns),
            (lp::style_record{1 + 2 * 256 + 3 * 65536, 7, 2.5f, 2, 3}));
  EXPECT_EQ(lp::lumeo_data_file(3).pattern, "*.J3P");
  EXPECT_EQ(lp::lumeo_data_file(3).text, "my J3P files");
  EXPECT_EQ(lp::lumeo_data_file(4).pattern, "*.DAT;*.J4Q") << "the section ended at format 17";

  // The resolution file named next does not exist. From here on messages are recorded, so that no
  // box can stop the test.
  lp::command_file_run = true;
  read("[MY IRF FILE (IRESO  IRF file name)]\n  4  nowhere.irf\n[MY WAVELENGTHS (A)]\n 1.5406 1.5406\n");
  EXPECT_EQ(ls::IRESO, 4);
  EXPECT_EQ(ls::irf_file_name, "nowhere.irf") << "reported only at start-up";
  // Two wavelengths are given for four places. The remaining two hold their defaults, 1.0 and 0.0.
  EXPECT_EQ(ls::my_wavelengths, (std::array<float, 4>{1.5406f, 1.5406f, 1.0f, 0.0f}));
  // The name runs to the end of its line, blanks and all, or is quoted.
  for (const auto& [line, kind, name] : {std::tuple{"  1     /data/my irf/res.irf", 1, "/data/my irf/res.irf"},
                                         std::tuple{" -2 'a b.irf' ! note", -2, "a b.irf"},
                                         std::tuple{"3,c.irf", 3, "c.irf"}, std::tuple{"  5", 5, ""}}) {
    read(std::string("[MY IRF FILE (IRESO  IRF file name)]\n") + line + "\n");
    EXPECT_EQ(ls::IRESO, kind) << line;
    EXPECT_EQ(ls::irf_file_name, name) << line;
  }
  read("[MY IRF FILE (IRESO  IRF file name)]\n  4  nowhere.irf\n");
  // The flag is cleared first so that the check below speaks of this one read. The argument true
  // turns on the start-up check that drops the missing file.
  lp::run_failed = false;
  ls::read_lumeo_set(true);
  EXPECT_EQ(ls::irf_file_name, "") << "a resolution file that does not exist is dropped";
  EXPECT_FALSE(lp::run_failed) << "a note on the settings is no failure";
}

TEST_F(LumeoShell, TextColoursFontsAndLegendPositions) {
  Start(false);
  lp::setting_file = (dir_ / "lumeo.set").string();
  // The defaults are written first to pin the layout of the file, with its column widths and
  // number formats, since the reader depends on how these lines are laid out.
  lumeo_settings::write_lumeo_set();
  const std::string written = suite_testing::read_file(dir_ / "lumeo.set");
  EXPECT_NE(written.find("[TEXT COLORS]\n  main title:      RGB(  0,  0,  0)\n"), std::string::npos) << written;
  EXPECT_NE(written.find(" main title   :  Times New Roman           16          F          F          F          T\n"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("   X legend:       0.600  0.920   0.0\n"), std::string::npos) << written;

  Write("lumeo.set",
        "[TEXT COLORS]\n  main title:      RGB(255,  0,  0)\n  X legend:        65280\n  Y legend:  nonsense\n"
        "[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold\n"
        " main title   :  Arial                     20          T          F          F          F\n"
        " X legend     :  \n"
        "[LEGENDS POSITIONS AND ROTATION]\n   X legend:      0.5 0.9 0.0\n   Y legend:  0.1\n"
        " main title:     -0.5 0.1 45.0\nfiles names:     0.8 0.3 10.0\n");
  lumeo_settings::read_lumeo_set(false);
  EXPECT_EQ(lp::title_color, 255);
  // 65280 is 255 * 256, full green in the packed form, so a plain number and an RGB(...) text are
  // both accepted as colours.
  EXPECT_EQ(lp::x_legend_color, 65280) << "a colour as a number";
  EXPECT_EQ(lp::y_legend_color, 0) << "a colour that does not read is black";
  const second_kit::FontData title = second_kit::get_font_data(lp::title_font);
  EXPECT_EQ(title.face, "Arial");
  EXPECT_EQ(title.points, 20);
  EXPECT_TRUE(title.italic);
  EXPECT_FALSE(title.bold);
  const second_kit::FontData x = second_kit::get_font_data(lp::x_legend_font);
  EXPECT_EQ(x.face, "Times New Roman") << "a font line blank after its colon keeps the default";
  EXPECT_FLOAT_EQ(lp::x_legend_position.x, 0.5f);
  EXPECT_FLOAT_EQ(lp::y_legend_position.x, 0.07f) << "fewer than three numbers: the defaults";
  EXPECT_FLOAT_EQ(lp::y_legend_position.angle, 90.0f);
  // The title is given as -0.5 0.1 45.0, and this combination is refused as a whole, so x comes
  // back as the default -1.0 and not as -0.5. The file names, turned by 10 degrees inside the
  // frame, are kept as given.
  EXPECT_FLOAT_EQ(lp::title_position.x, -1.0f) << "a title left of the frame and turned: the defaults";
  EXPECT_FLOAT_EQ(lp::file_names_position.angle, 10.0f);

  // A typeface of 20 characters, one of them a Latin-1 letter of an older file: read whole, its
  // size after it, then written in UTF-8 and read again the same.
  Write("lumeo.set",
        "[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold\n"
        " main title   :  Schrift Gro\xDF" "e Serife      20          T          F          F          F\n");
  // The first pass reads the single Latin-1 byte and writes the file anew, and the second reads
  // what the first wrote. In UTF-8 the same letter takes two bytes, so a reader that counted
  // columns in bytes would misplace the size on the second pass.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "Latin-1" : "written again");
    lumeo_settings::read_lumeo_set(false);
    const second_kit::FontData wide = second_kit::get_font_data(lp::title_font);
    EXPECT_EQ(wide.face, "Schrift Große Serife");
    EXPECT_EQ(wide.points, 20);
    EXPECT_TRUE(wide.italic);
    lumeo_settings::write_lumeo_set();
  }
  const std::string rewritten = suite_testing::read_file(dir_ / "lumeo.set");
  // The padding counts characters, not bytes: 20 letters and 6 blanks make 26 columns before the
  // size, the same as the 15 letters and 11 blanks of Times New Roman.
  EXPECT_NE(rewritten.find(" main title   :  Schrift Große Serife      20          T "), std::string::npos) << rewritten;
}

TEST_F(LumeoShell, ProgramsApplicationsAndAfterRunChoices) {
  Start(false);
  lp::setting_file = (dir_ / "lumeo.set").string();
  // A path of a line longer than the 132 characters that the settings once read.
  const std::string deep = "/opt/" + std::string(150, 'd') + "/tool";
  std::string text =
      "[RUN PROGRAMS]\n"
      "   Treor     = /opt/bin/treor90  ! TREOR90 program  !  DOS (2)\n"
      "@Mytool = /opt/t/my tool ! my tool ! Windows version\n"
      " Refine = /opt/qv/wqvrun ! Quarvel run ! Windows version\n"
      " Deep = " + deep + " ! a program of a deep folder ! Windows version\n"
      "   ITO       = /opt/bin/ito.lnk  ! ITO15 program  !  Windows version\n"
      " Late = /opt/late ! after the shortcut ! W\n"
      "[SYSTEM APPLICATIONS]\nBrowser          = /usr/bin/Browse\nBogus = x\nBMPviewer = /b\n"
      "[AFTER QUARVEL RUN]\n  no_plot_prf  edit_new  draw_tdw\n";
  Write("lumeo.set", text);
  lumeo_settings::read_lumeo_set(false);
  EXPECT_EQ(lumeo_settings::run_program_path("TREOR"), "/opt/bin/treor90");
  EXPECT_EQ(lp::nb_dos_arg(6), 2) << "the run mode of TREOR's slot";
  EXPECT_EQ(lumeo_settings::run_program_path("ITO"), "wito15") << "a shortcut ends the section";
  // The three are Mytool, Refine and Deep: a name that is not one of the built-in programs becomes
  // a user program, with or without the leading "@". Late does not count, as it stands after the
  // shortcut that ended the section.
  EXPECT_EQ(lumeo_settings::n_user_programs, 3);
  EXPECT_EQ(lp::user_progr(3), deep);
  EXPECT_EQ(lp::user_prog_name(1), "Mytool");
  EXPECT_EQ(lp::user_progr(1), "/opt/t/my tool");
  EXPECT_EQ(lp::link_exe_help(1), "Run /opt/t/my tool program");
  EXPECT_EQ(lp::quarvel_progr(2), 1) << "a comment beginning with the refinement program's name";
  EXPECT_EQ(lp::quarvel_progr(1), 0);
  EXPECT_EQ(lumeo_settings::system_applications["BROWSER"], "/usr/bin/Browse") << "paths keep their case";
  EXPECT_EQ(lumeo_settings::system_applications["BMPVIEWER"], "") << "a line of another key ends the section";
  // The words change single entries of the default 1, 0, 0, 0, 0: no_plot_prf clears the first,
  // and the other two words set the third and the fifth.
  EXPECT_EQ(lumeo_settings::after_run, (std::array<int, 5>{0, 0, 1, 0, 1}));
  lumeo_settings::write_lumeo_set();
  const std::string written = suite_testing::read_file(dir_ / "lumeo.set");
  EXPECT_NE(written.find("    Treor     = /opt/bin/treor90    ! TREOR90 program     !  DOS (2)\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("@       Mytool = /opt/t/my tool  ! my tool  !  Windows version\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("[AFTER QUARVEL RUN]\n  no_plot_prf  edit_new  draw_tdw\n"), std::string::npos) << written;
  lumeo_settings::read_lumeo_set(false);
  EXPECT_EQ(lumeo_settings::n_user_programs, 3);
  EXPECT_EQ(lp::user_progr(3), deep) << "the whole path written is read again";
  EXPECT_EQ(lp::nb_dos_arg(6), 2);

  // With the sections gone, the programs, their run modes and the choices after a run must return
  // to the defaults and not keep what the previous file set.
  Write("lumeo.set", "[OPTIONS]\n");
  lumeo_settings::read_lumeo_set(false);
  EXPECT_EQ(lumeo_settings::run_program_path("QUARVEL"), "wqvrun");
  EXPECT_EQ(lp::version(2), "DOS version");
  EXPECT_EQ(lumeo_settings::after_run, (std::array<int, 5>{1, 0, 0, 0, 0}));
}

TEST_F(LumeoShell, MissingSectionsKeepTheirDefaultsQuietly) {
  Start(false);
  Write("lumeo.set", "[OPTIONS]\n write_log_file = y\n");
  lp::setting_file = (dir_ / "lumeo.set").string();
  lp::command_file_run = true;  // messages to standard error, recorded in `message`
  lp::message.clear();
  lp::frame_width = 0.7f;
  // The read is made with true, the mode that reports problems, so an empty message shows that
  // missing sections are passed over on purpose and not merely because reporting was off.
  lumeo_settings::read_lumeo_set(true);
  EXPECT_TRUE(lp::write_log_file);
  EXPECT_FLOAT_EQ(lp::frame_width, 0.7f);
  EXPECT_EQ(lp::message, "") << "a section missing is no fault";
}

TEST_F(LumeoShell, SettingsThatCannotBeWrittenLeaveTheFileAndItsBackup) {
  Start(false);
  lp::setting_file = (dir_ / "lumeo.set").string();
  Write("lumeo.set", "good settings\n");
  Write("lumeo.bak", "older settings\n");
  lp::command_file_run = true;
  {
    // No file of more than 100 bytes may be written: the settings stop midway.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    // A write beyond the size limit raises SIGXFSZ, which would end the process by default. With
    // the signal ignored, the write fails with an error instead, and that error is what the
    // program has to handle.
    rlimit limit{}, small{};
    getrlimit(RLIMIT_FSIZE, &limit);
    small = limit;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    lumeo_settings::write_lumeo_set();
    // The limit is lifted before the checks, because it holds for the whole process and would also
    // stop the test's own output if that goes to a file.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, ignored);
  }
  // The failed write must touch neither file. The backup may not be replaced before the new
  // settings are complete, or the older good copy would be lost for nothing. The loop below checks
  // that no partly written file is left either.
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.set"), "good settings\n");
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.bak"), "older settings\n");
  EXPECT_EQ(lp::message, "! The file " + (dir_ / "lumeo.set").string() + " cannot be written: File too large !");
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".lumeo.set"), std::string::npos) << entry.path();
  // Written, the settings replaced are the backup.
  lumeo_settings::write_lumeo_set();
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.bak"), "good settings\n");
  EXPECT_NE(suite_testing::read_file(dir_ / "lumeo.set").find("[OPTIONS]"), std::string::npos);
}

// ---------------------------------------------------------------- menus and toolbars

TEST_F(LumeoShell, MenuTreeToolbarsAndUserEntries) {
  Write("lumeo.set",
        "[OPTIONS]\n help_files = y\n[RUN PROGRAMS]\n QUARVEL = /opt/qv/wqvrun\n@mytool = /opt/tool ! my tool ! W\n");
  Start();
  EXPECT_EQ(mm::main_menu.size(), 11u);
  // The number of entries in each of the eleven menus, in menu order. Adding or removing an entry
  // means changing its number here.
  const std::size_t entries[] = {25, 20, 9, 16, 14, 29, 9, 11, 22, 11, 16};
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(mm::main_menu[i].submenu->size(), entries[i]) << mm::main_menu[i].text;
  EXPECT_EQ(mm::powder_toolbar.size(), 66u) << "62 and, after a separator, the three of the 2M5 stepping";
  EXPECT_EQ(mm::single_crystal_toolbar.size(), 26u);

  const auto entry = [&](int id) {
    // This reads the state from the window itself, while mm::menu_item below looks at the
    // program's own description of the menus. A setting has to reach both.
    return gui::testing::MenuState(second_kit::testing::LayerHandle(mm::main_window), id);
  };
  EXPECT_TRUE(entry(1125).checked) << "help files on";
  EXPECT_FALSE(entry(130).enabled) << "Print needs data";
  EXPECT_TRUE(entry(101).enabled);
  EXPECT_EQ(mm::menu_item(917)->hint, "Run /opt/qv/wqvrun Rietveld program");
  EXPECT_EQ(mm::menu_item(930)->text, "mytool");
  EXPECT_EQ(mm::menu_item(930)->hint, "my tool");
  // The user entries have the numbers 930 to 941. One program is defined, so 930 carries its name
  // and the last of them exists with an empty text.
  EXPECT_EQ(mm::menu_item(941)->text, "") << "twelve user entries always";
  EXPECT_EQ(mm::menu_item(913)->hint, "Edit ");
  EXPECT_EQ(mm::menu_item(1138)->hint, "Link to the ");
  // Button 52 is the first of the user links. With a single user program it is shown, and button
  // 53, the next link, stays hidden.
  EXPECT_EQ(mm::powder_toolbar[52].state, second_kit::ButtonEnabled) << "the link of the settings is shown";
  EXPECT_EQ(mm::powder_toolbar[52].tooltip, "Run /opt/tool program");
  EXPECT_EQ(mm::powder_toolbar[53].state, second_kit::ButtonHidden);
  EXPECT_EQ(mm::powder_toolbar[29].tooltip, "Open a Quarvel .PRF file");
  EXPECT_EQ(mm::powder_toolbar[28].tooltip, "Run /opt/qv/wqvrun Rietveld program");
}

// The five web links of the Help menu are the five sites of the settings, each under its name;
// an entry that the settings give no address (none given, or a line without one) is greyed, as
// choosing it would open nothing. The settings written hold the five again.
TEST_F(LumeoShell, TheFiveWebLinksAreTheSitesOfTheSettings) {
  Write("lumeo.set",
        "[WEB SITES]\nIUCr = https://www.iucr.org ! IUCr pages\nCCP14 = http://www.ccp14.ac.uk ! CCP14\n"
        "Local = ! nowhere\nNIST = https://www.nist.gov ! NIST\nBilbao = https://www.cryst.ehu.es ! Bilbao server\n"
        "Sixth = https://example.org ! one more than the menu holds\n");
  Start();
  const auto entry = [&](int id) {
    return gui::testing::MenuState(second_kit::testing::LayerHandle(mm::main_window), id);
  };
  // The line without an address still takes its place, so the third site belongs to entry 1136 and
  // the later ones do not move up. The sixth line is dropped.
  EXPECT_EQ(lumeo_settings::n_web_sites, 5);
  EXPECT_EQ(mm::menu_item(1134)->text, "IUCr");
  EXPECT_EQ(mm::menu_item(1138)->text, "Bilbao");
  EXPECT_EQ(mm::menu_item(1138)->hint, "Link to the Bilbao server");
  EXPECT_EQ(lp::web_site_address(5), "https://www.cryst.ehu.es");
  for (const int id : {1134, 1135, 1137, 1138}) EXPECT_TRUE(entry(id).enabled) << id;
  EXPECT_FALSE(entry(1136).enabled) << "a site without an address";
  lumeo_settings::write_lumeo_set();
  const std::string written = suite_testing::read_file(dir_ / "lumeo.set");
  EXPECT_NE(written.find("\nBilbao = https://www.cryst.ehu.es ! Bilbao server\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("Sixth"), std::string::npos) << written;

  // A second start in the same test checks that the sites of the first file do not survive. The
  // helper looks up mm::main_window at each call, so it follows the new window.
  Write("lumeo.set", "[OPTIONS]\n help_files = y\n");
  Start();
  for (int id = 1134; id <= 1138; ++id) EXPECT_FALSE(entry(id).enabled) << id << ": the settings give no site";
}

TEST_F(LumeoShell, MenuStatesFollowLoadingAndReset) {
  Start();
  const auto enabled = [&](int id) {
    return gui::testing::MenuState(second_kit::testing::LayerHandle(mm::main_window), id).enabled;
  };
  lp::nb_patterns = 1;
  // A pattern must be both counted and marked as plotted. The states are worked out from these
  // values by modification_menus, so the call follows each change made here.
  lp::trace_pattern(1) = 1;
  mm::modification_menus();
  for (const int id : {115, 116, 117, 121, 122, 130, 201, 202, 213, 302, 601, 605, 612}) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_EQ(mm::powder_toolbar[22].state, second_kit::ButtonEnabled) << "profile fitting shown";
  lp::nb_patterns = 2;
  lp::trace_pattern(2) = 1;
  mm::modification_menus();
  EXPECT_TRUE(enabled(602));
  EXPECT_TRUE(enabled(113));
  EXPECT_FALSE(enabled(121)) << "an XY file of one pattern only";
  EXPECT_FALSE(enabled(605)) << "a derivative of one pattern only";
  EXPECT_EQ(mm::powder_toolbar[22].state, second_kit::ButtonHidden);
  lp::nb_patterns = 3;
  lp::trace_pattern(3) = 1;
  mm::modification_menus();
  EXPECT_FALSE(enabled(602)) << "a difference of two plotted patterns only";
  // No call of modification_menus follows here: the reset has to bring the menus and the toolbar
  // back to the state without data by itself.
  lp::reinitialisation();
  for (const int id : {127, 128, 129, 110}) EXPECT_TRUE(enabled(id)) << id;
  for (const int id : {130, 113, 121, 201, 302, 601, 701, 801}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_EQ(mm::powder_toolbar[22].state, second_kit::ButtonHidden);
}

TEST_F(LumeoShell, MainWindowWithEitherToolbar) {
  Start();
  const int layer = second_kit::testing::LayerHandle(mm::main_window);
  const std::vector<int> powder = gui::testing::ToolbarButtons(layer);
  EXPECT_NE(std::find(powder.begin(), powder.end(), 917), powder.end());
  EXPECT_EQ(std::find(powder.begin(), powder.end(), 2001), powder.end()) << "navigation buttons hidden at start";
  // With LUMEO_SHOTS set, the pictures go to that folder and can be looked at after the run;
  // otherwise they go to the scratch folder.
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir_.string();
  QWidget* window = second_kit::testing::WindowWidget(mm::main_window);
  // The test stops here without a window, as the pointer is used right below.
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->grab().save(QString::fromStdString(shots + "/lumeo_powder.png")));
  mm::set_single_crystal_toolbar();
  EXPECT_EQ(lp::powder_toolbar_shown, 0);
  const std::vector<int> single = gui::testing::ToolbarButtons(layer);
  EXPECT_EQ(std::find(single.begin(), single.end(), 917), single.end());
  EXPECT_NE(std::find(single.begin(), single.end(), 2013), single.end());
  EXPECT_TRUE(window->grab().save(QString::fromStdString(shots + "/lumeo_single_crystal.png")));
  // The choice of toolbar is kept in globals, so the powder toolbar is set again for the tests
  // that follow.
  mm::set_powder_toolbar();
}

// ---------------------------------------------------------------- log file

TEST_F(LumeoShell, LogFileAndWindow) {
  Write("lumeo.set", "[OPTIONS]\n write_log_file = y\n");
  Start();
  const std::string log = suite_testing::read_file(dir_ / "lumeo.log");
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; at < log.size(); at = next + 1) {
    next = log.find('\n', at);
    lines.push_back(log.substr(at, next - at));
  }
  // The test stops if the count is wrong, since fixed lines of the vector are read next.
  ASSERT_EQ(lines.size(), 11u) << log;
  EXPECT_EQ(lines[0], " ");
  // Each line goes to the file after one blank.
  EXPECT_EQ(lines[2], "  ******************************************");
  EXPECT_EQ(lines[4], "  *  a graphic tool for powder diffraction *");
  EXPECT_EQ(lines[9].substr(0, 8), "  Date: ");
  // The date and time change from run to run, so just the label and the length of the line are
  // compared.
  EXPECT_EQ(lines[9].size(), std::string("  Date: dd/mm/yyyy     Time: hh:mm:ss").size());
  // With the file deleted, the lines below must create it again, so its whole content is known and
  // can be compared exactly.
  fs::remove(dir_ / "lumeo.log");
  mm::write_log_file("");
  mm::write_log_file("> Zoom on plot:");
  mm::write_log_file("value = 3   ");
  // Three calls give four lines: an extra blank line stands before the heading. Every line starts
  // with one blank in the file, and the trailing blanks of the last text are cut. The window shows
  // the same texts without the leading blank.
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.log"), " \n \n > Zoom on plot:\n value = 3\n");
  const std::vector<std::string> shown = second_kit::testing::TextLines(mm::log_window);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[shown.size() - 2], "> Zoom on plot:");
  EXPECT_EQ(shown.back(), "value = 3");
}

// ---------------------------------------------------------------- commands

TEST_F(LumeoShell, EveryCommandNumberReachesItsHandlerOrSaysItIsNotAvailable) {
  Start();
  lp::command_file_run = true;  // messages recorded, not shown
  setenv("PATH", "", 1);        // no outside program is started by this test
  // A set, because a command can sit in a menu and in a toolbar as well, and one run of it is
  // enough.
  std::set<int> ids;
  for (const int id : mm::menu_command_numbers()) ids.insert(id);
  for (const auto* bar : {&mm::powder_toolbar, &mm::single_crystal_toolbar})
    for (const auto& button : *bar)
      if (button.id) ids.insert(button.id);
  ids.erase(128);                      // asks for a file: below
  for (const int id : {101, 102, 103, 114, 218, 219, 212, 316, 306, 307, 405, 705, 806, 132, 133, 203, 204, 205, 216, 507, 623, 624, 943, 1001}) ids.erase(id);  // open dialogs: tested with them
  for (const int id : {801, 805, 821}) ids.erase(id);  // the label and legend dialogs: tested with them
  ids.erase(16385);                    // ends the program: below
  // Having no answers prepared, the responder cancels the file dialogs, so a command that asks for
  // a file returns without one.
  gui::testing::Responder cancel({});  // every file dialog is cancelled
  for (const int id : ids) {
    lp::message.clear();
    // Checked apart from the call, because rw_control also returns 1 for a number without a
    // handler, as the loop further down shows.
    EXPECT_TRUE(lumeo_commands::has_command(id)) << id;
    EXPECT_EQ(lumeo_commands::rw_control(id, mm::main_window, 0, 0), 1) << id;
    // An empty message passes, as many commands act without a word. If there is a message, it must
    // be one of those known to come up with no data, no outside programs and cancelled dialogs. A
    // new wording has to be added to this list.
    const bool answered = lp::message.empty() || lp::message.find("not available yet") != std::string::npos ||
                          lp::message.find("cannot be started") != std::string::npos ||
                          lp::message.find("No data on screen") != std::string::npos ||
                          lp::message.find("adapted for multiscans data files") != std::string::npos ||
                          lp::message.find("LUMEO:") != std::string::npos ||
                          lp::message.find("Restart Lumeo") != std::string::npos ||
                          lp::message.find("No browser defined") != std::string::npos ||
                          lp::message.find("doesn't exist") != std::string::npos ||
                          lp::message.find("does not exist") != std::string::npos ||
                          lp::message.find("viewer in the Lumeo.set file") != std::string::npos ||
                          lp::message.find("Lumeo: a graphic tool") != std::string::npos;
    EXPECT_TRUE(answered) << id << ": " << lp::message;
  }
  // Numbers without a handler. They are still reported as dealt with, returning 1, and the
  // recorded message is what tells them apart.
  for (const int id : {104, 118, 124, 131, 206, 410, 1131, 2029, 2030, 135, 99, 3000}) {
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(id, mm::main_window, 0, 0), 1) << id;
    EXPECT_EQ(lp::message, "Command not yet implemented") << id;
  }
  // These values are not taken as commands at all: the routine returns 0 and stays silent, unlike
  // the unknown command numbers above.
  for (const int key : {0x4100, 0x4101, 0x4102}) {
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(key, mm::main_window, 0, 0), 0);
    EXPECT_EQ(lp::message, "");
  }
  unsetenv("PATH");
  // The search path is process-wide, so a usable one is set again for tests that start programs
  // later.
  setenv("PATH", "/usr/bin:/bin", 1);
}

TEST_F(LumeoShell, ExitAsksAndWritesTheLastDirectory) {
  Start();
  lp::last_dir = "/data/run/";
  lp::last_file = "/data/run/pbso4.xra";
  lp::current_format = 3;
  {
    // The second button is No. The window must survive and lumeo.dir must not be written, as the
    // last directory is saved on a confirmed exit.
    const auto box = gui::testing::AnswerNextMessageBox(2);
    EXPECT_EQ(lumeo_commands::rw_control(16385, mm::main_window, 0, 0), 1);
    EXPECT_TRUE(box->answered);
    EXPECT_EQ(box->text, "Do you really want to quit Lumeo?");
  }
  EXPECT_TRUE(second_kit::window_exists(mm::main_window)) << "No keeps the program running";
  EXPECT_FALSE(fs::exists(dir_ / "lumeo.dir"));
  {
    const auto box = gui::testing::AnswerNextMessageBox(1);
    lumeo_commands::rw_control(16385, mm::main_window, 0, 0);
  }
  EXPECT_FALSE(second_kit::window_exists(mm::main_window));
  // Three lines: the folder, the file name without its folder, and the format number right-aligned
  // in four columns, here three blanks and a 3.
  EXPECT_EQ(suite_testing::read_file(dir_ / "lumeo.dir"), "/data/run/\npbso4.xra\n   3\n");
}

TEST_F(LumeoShell, RedoRepeatsTheLastProgramWithItsCommandLine) {
  Start();
  // The blank in the name is deliberate. The command line has to keep its quotes through both
  // runs, or touch would create two other files.
  const std::string marker = (dir_ / "ran once").string();
  lumeo_commands::run_outside_program("/usr/bin/touch \"" + marker + "\"");
  EXPECT_EQ(lp::last_command, "/usr/bin/touch \"" + marker + "\"");
  EXPECT_EQ(mm::powder_toolbar[51].state, second_kit::ButtonEnabled);
  // the tooltip holds 128 characters, of the command line in a folder of any depth
  const std::string tooltip = ("REDO command: " + lp::last_command).substr(0, 128);
  EXPECT_EQ(mm::powder_toolbar[51].tooltip, tooltip);
  // The program runs on its own after the call returns, so its file is waited for, at most 200
  // rounds of 20 ms or about 4 seconds.
  const auto appears = [&] {
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(marker);
  };
  ASSERT_TRUE(appears());
  // The file has to be gone before the button is pressed. Otherwise the one left by the first run
  // would make the second check pass.
  fs::remove(marker);
  EXPECT_EQ(lumeo_commands::rw_control(2023, mm::main_window, 0, 0), 1);
  EXPECT_TRUE(appears()) << "the REDO button ran the same command line again";

  // A command line of blanks counts as none and hides the button, but the old tooltip is left in
  // place.
  mm::update_toolbar_redo("   ");
  EXPECT_EQ(mm::powder_toolbar[51].state, second_kit::ButtonHidden);
  EXPECT_EQ(mm::powder_toolbar[51].tooltip, tooltip) << "the tooltip is kept";
  mm::update_toolbar_redo(std::string(200, 'x'));
  // The 14 characters of "REDO command: " and 200 letters make 214, which is cut to 128, so 114 of
  // the letters remain.
  EXPECT_EQ(mm::powder_toolbar[51].tooltip.size(), 128u);

  // Messages are recorded from here on, as the failed start would otherwise open a box that
  // nothing answers.
  lp::command_file_run = true;
  lumeo_commands::run_outside_program("no-such-program-of-the-suite --help");
  EXPECT_EQ(lp::message, "! The program no-such-program-of-the-suite --help cannot be started !");
}

}  // namespace
