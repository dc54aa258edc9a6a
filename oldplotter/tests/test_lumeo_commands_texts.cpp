// lumeo's commands as its window runs them by the event script: the lines each writes to its log,
// the titles of the dialogs and choosers it opens (the script waits for each by its title, so a
// title that is not shown ends the run), and what the open commands refuse before they ask for a
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs lumeo in the scratch folder, LUMEO naming it, driven by the script; its exit status.
int run_script(const std::vector<std::string>& arguments, const std::string& script) {
  const fs::path dir = suite_testing::scratch_path();
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the program starts. The case's commands sit between the wait for the main window and
  // the exit command with its message box. A fragment must therefore end in a newline, or its last
  // line would run into "command 0 16385", and it must leave no dialog waiting for an answer.
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                    << script << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  // Held until the return, so that errors.txt and relative arguments such as a.xy resolve in the
  // scratch folder while the program runs.
  suite_testing::in_scratch_dir here;
  // With sh -c the word after the command text becomes $0, so LUMEO_PROGRAM has to come directly
  // after it, and the arguments appended below become "$@", each kept as one word. {"a.xy"} thus
  // runs the program with a.xy alone. The exec replaces the shell, so the status returned is
  // lumeo's own.
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // No program of the machine is started: the viewers and the browser are not defined either.
  return suite_testing::run_program("/bin/sh", args,
                                    {.set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(),
                                             "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
                                     .timeout_seconds = 60});
}

// The line as the log file holds it: a line written after a blank one when it begins with ">",
// each after one blank.
std::string logged(const std::string& line) {
  // The newlines at both ends make a search match a whole line, not the start of a longer one. ">
  // Zoom on plot:" is sought as "\n \n > Zoom on plot:\n". " > Hkl list generation:" begins with a
  // blank, so it takes the short form, "\n  > Hkl list generation:\n".
  return (line[0] == '>' ? "\n \n " : "\n ") + line + "\n";
}

// One run of the program and what its log must hold. "<dir>" is replaced in the script and the
// lines only; the arguments and the settings are used as written.
struct logged_case {
  const char* what;
  std::vector<std::string> arguments;  // the command line
  std::string script;                  // what the user does between the start and the exit
  std::vector<std::string> lines;      // lines of the log, "<dir>" standing for the scratch folder
  // Last and with a default, so that most cases can leave it out. The text lands below the
  // [OPTIONS] section, so settings of another section bring their own header.
  std::string settings = {};           // further lines of lumeo.set
};

TEST(LumeoCommandsTexts, EachCommandLogsItsLinesAndTitlesItsDialogs) {
  const fs::path dir = suite_testing::scratch_path();
  // The two patterns share their positions 20, 21 and 22, and the limits 20.5 and 21.5 of the
  // excluded region case enclose the middle point.
  std::ofstream(dir / "a.xy") << "! WAVE = 1.5406\n20 100\n21 300\n22 200\n";
  std::ofstream(dir / "b.xy") << "! WAVE = 1.5406\n20 90\n21 250\n22 150\n";
  std::ofstream(dir / "tof.xy") << "1000 10\n1010 30\n1020 20\n";
  // The reading box case opens the file by its bare name and expects the scratch path in the
  // title. Without overwrite_existing, copy_file throws when an earlier run has left a copy.
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA",
                fs::copy_options::overwrite_existing);
  // The quotes are part of the string, since the script needs a title with blanks as one word, and
  // the leading blanks belong to the title. Titles held this way go into a script directly, not
  // through the two helpers below, which add quotes themselves.
  const std::string format = "\"      Format of the data file\"";
  // The main window named by its title: its toolbar's buttons, where its menu greys their entries.
  const std::string main = "\"Lumeo [Quarvel suite: pattern plotter]\"";
  const std::string colours = "\"Select color for background:\"", font = "\"Select a font for the title:\"";
  // Takes the bare title and sends no command, so it goes after the line that opens the dialog.
  // Closing without a choice lets a case check the title and the log line without loading a file.
  const auto closed = [](const std::string& title) {
    return "wait dialog \"" + title + "\"\nclose dialog \"" + title + "\"\n";
  };
  const auto answered = [](const char* box) { return "button \"" + std::string(box) + "\" 1\n"; };
  // Each case is a fresh process, so nothing loaded in one is there in the next. The first names
  // no file and so meets the "No data" warnings. The excluded region is typed as 21.5 then 20.5
  // and expected as 20.5 then 21.5. Command 1125 is sent twice because it toggles: one log line
  // for on, one for off. With Max_Patterns = 1, a.xy alone fills the room, so the open command is
  // refused.
  const logged_case cases[] = {
      {"the print, focus and zoom buttons of the toolbar at start: enabled, saying there is no data",
       {},
       "command " + main + " 130\n" + answered("LUMEO WARNING !") + "command " + main + " 201\n" +
           answered("LUMEO WARNING !") + "command " + main + " 202\n" + answered("LUMEO WARNING !"),
       {"> Print current plot", "> Focus on plot:", "> Zoom on plot:", " => ! No data on screen!"}},
      {"a pattern opened: its format and its file",
       {"a.xy"},
       "command 0 101\nbutton " + format + " 19\nfile b.xy\n",
       {"> Open a data file:", "          format:     1. X,Y data + INSTRM=10", "          file name: <dir>/b.xy"}},
      {"the raw and result formats cancelled",
       {"a.xy"},
       "command 0 102\nbutton \"      Format of the raw data file\" 12\ncommand 0 103\n"
       "button \"      Format of Rietveld data file\" 11\n",
       {"> Open a raw data file:", "> Open a Rietveld file:"}},
      {"the open dialogs of the microstructure, graphic and settings files",
       {"a.xy"},
       "command 0 105\n" + closed("Select a .MIC file (created by Quarvel)") + "command 0 108\n" +
           closed("Select a .IPC file (created by Lumeo)") + "command 0 106\n" + closed("Select a WHP file:") +
           "command 0 112\n" + closed("Select a file:") + "command 0 128\n" + closed("Select a Lumeo setting file:"),
       {"> Open a .MIC file (created by Quarvel)", "> Open a .IPC file (created by Lumeo)", "> Open a WHP file:",
        "> Open a Lumeo graphic file:", "> Select and load a Lumeo settings file"}},
      {"the files plotted after a choice",
       {"a.xy"},
       "command 0 101\nbutton " + format + " 19\nfile b.xy\ncommand 0 113\ncheck \"Select files to plot -\" 2\n"
       "button \"Select files to plot -\" 3\ncommand 0 116\n",
       {"> Select files to plot:", "          a.xy                            : Y",
        "          b.xy                            : N", "> Display infos about the data files:"}},
      {"a difference of two patterns, its two orders named by the patterns' legends",
       {"a.xy"},
       "command 0 101\ncheck " + format + " 3\nbutton " + format + " 19\nfile b.xy\ncommand 0 602\n"
       "check \"- Difference curve -\" 2\nbutton \"- Difference curve -\" 3\n",
       {"> Plot difference curve", "          b.xy - a.xy"}},
      {"an excluded region, its limits in order",
       {"a.xy"},
       "command 0 216\ntext \"\" 2 1\nbutton \"\" 3\ntext \"Enter excluded regions limits:\" 4 21.5\n"
       "text \"Enter excluded regions limits:\" 5 20.5\nbutton \"Enter excluded regions limits:\" 6\n",
       {"> Excluded regions:       1", "   20.5000   21.5000"}},
      {"the exports of points with none picked",
       {"a.xy"},
       "command 0 407\n" + answered("Lumeo message:") + "command 0 409\n" + answered("Lumeo message:") +
           "command 0 411\n" + answered("Lumeo message:") + "command 0 414\n" + answered("Lumeo message:") +
           "command 0 415\n" + answered("Lumeo message:") + "command 0 416\n" + answered("Lumeo message:"),
       {"> Save background points", "> Save selected points", "> Save selected points for CELFIND06",
        "> Save selected points for McMaille (black box mode", "> Save selected points as Overlatt points",
        "> Save selected points as Propscan points"}},
      {"the integration, its results beside the data",
       {"a.xy"},
       "command 0 611\nmouse 0 click 0.5 0.5 right\n",
       {"> Integration calculation"}},
      {"the colour and font choosers, titled with their prompts",
       {"a.xy"},
       "command 0 312\nwait dialog " + colours + "\nclose dialog " + colours + "\ncommand 0 814\nwait dialog " +
           font + "\nclose dialog " + font + "\n",
       {"> Change background color:"}},
      {"the editors, viewers, tools and help",
       {"a.xy"},
       "command 0 903\n" + closed("Select a file to edit") + "command 0 904\n" +
           closed("Select Quarvel input file to edit") + "command 0 945\n" + answered("Lumeo message:") +
           "command 0 1006\n" + closed("Enter HKL generation parameters:") + "command 0 1105\n" +
           answered("Lumeo message:") + "command 0 1125\ncommand 0 1125\n",
       {" Select and edit a file", "> Select and edit a PCR file", "> Run PostScript viewer.",
        " > Hkl list generation:", "> Display QV_frame.HTML", "> Display Help Files in windows",
        "> Don't display Help Files in windows"}},
      {"a program of the user's, named with its rank",
       {"a.xy"},
       "command 0 930\n",
       {"> Run 1st program defined by the user: Mytool"},
       "[RUN PROGRAMS]\n@Mytool = /bin/true ! my tool ! Windows version\n"},
      {"the reading box named after the file it reads",
       {},
       "command 0 101\ncheck " + format + " 13\nbutton " + format + " 19\nfile PBSO4.XRA\n" +
           "wait dialog \"      Type of GSAS data\"\nwait dialog \"<dir>/PBSO4.XRA:\"\n"
           "button \"      Type of GSAS data\" 3\n",
       {"> Open a data file:", "          format:    11. GSAS data"}},
      {"no room for one more pattern: said before any format is asked",
       {"a.xy"},
       "command 0 101\n" + answered("Lumeo Warning!"),
       {"> Open a data file:", " => WARNING: !! Max_Patterns =   1 in Lumeo.set !!"},
       "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 1\n Max_Points = 1000\n Max_Refl = 100\n"},
      {"a format that cannot join time-of-flight data: said, and the format asked again",
       {"tof.xy"},
       "command 0 101\ncheck " + format + " 4\nbutton " + format + " 19\n" + answered("Lumeo message:") +
           "button " + format + " 20\n",
       {"> Open a data file:", " => ! Constant wavelength data cannot be mixed with time of flight data !"}},
  };
  for (const logged_case& c : cases) {
    // The cases share the expectations below, so a failure needs the case's description to tell
    // which one it belongs to.
    SCOPED_TRACE(c.what);
    // Replaces the first "<dir>" only, 5 being its length; a text without it comes back unchanged,
    // and a second one in the same text would stay.
    const auto placed = [&dir](std::string text) {
      if (const auto at = text.find("<dir>"); at != std::string::npos) text.replace(at, 5, dir.string());
      return text;
    };
    // Written anew before each run, so one case's settings, such as Max_Patterns = 1, do not reach
    // the next. The log option stays on in all of them, since the checks read lumeo.log.
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n\n" << c.settings;
    const int status = run_script(c.arguments, placed(c.script));
    EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "errors.txt");
    const std::string log = suite_testing::read_file(dir / "lumeo.log");
    // Each line is sought from the start of the log, so neither order nor repeats are checked: the
    // "No data" line is listed once though three commands lead to it.
    for (const std::string& line : c.lines)
      EXPECT_NE(log.find(logged(placed(line))), std::string::npos) << line << "\n" << log;
    // The end of the run: its date, four blanks and " Time: ".
    EXPECT_TRUE(std::regex_search(
        log, std::regex("> Quit Lumeo\n  Date: \\d\\d/\\d\\d/\\d{4}     Time: \\d\\d:\\d\\d:\\d\\d\n")))
        << log;
  }
  // Checked once after the loop, as it concerns the integration case alone, where a.xy is the
  // pattern loaded.
  EXPECT_TRUE(fs::exists(dir / "a_INT")) << "the integration's results: the file's name up to its point, and _INT";
}

}  // namespace
