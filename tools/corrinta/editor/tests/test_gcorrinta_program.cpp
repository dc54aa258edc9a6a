// The program gcorrinta started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit:
// the file of its command line, Run, which starts Corrinta and shows its
// listing, Save under a new name, a start on a file that is not there or
// that holds no line of a control file, an Open that fails, a Save that
// cannot write, the lines a save keeps (a WARN line that Corrinta stops on
// said so on load, the lines of a twin block), what typing into the form
// enables and what an edit of the twin law rewrites.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

// Runs the editor in the scratch folder with the script and the arguments, HOME the scratch folder.
suite_testing::scripted_run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  return suite_testing::run_scripted(GCORRINTA_PROGRAM, script, args, {"HOME=" + suite_testing::scratch_path().string()});
}

// The number of pixels that differ from the colour of the picture's top left corner.
int inked(const std::string& png) {
  const QImage picture(QString::fromStdString(png));
  if (picture.isNull()) return 0;
  const QColor background = picture.pixelColor(0, 0);
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y) != background;
  return n;
}

// The number of dark pixels of a picture: the ink of the text a window shows.
int dark(const std::string& png) {
  const QImage picture(QString::fromStdString(png));
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y).lightness() < 100;
  return n;
}

// Corrinta run in `folder` on <code>.red: its exit status, listing and reflection file.
std::vector<std::string> corrinta_results(const fs::path& folder, const std::string& code) {
  suite_testing::program_run how;
  how.directory = folder.string();
  const int status = suite_testing::run_program(CORRINTA_PROGRAM, {code}, how);
  return {std::to_string(status), read_file(folder / (code + ".out")), read_file(folder / (code + ".int"))};
}

TEST(GcorrintaProgram, RunsCorrintaOnItsFileShowsTheListingAndSavesUnderANewName) {
  const fs::path folder = suite_testing::scratch_path() / "crystal";
  fs::create_directories(folder);
  fs::copy_file(std::string(EDITOR_TEST_DATA) + "/pbso4.red", folder / "pbso4.red");
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_all.hkl", folder / "pbso4_all.hkl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait window 0\n"
                                        "grab window 0 " + shots + "form.png\n"
                                        "command 0 40008\n"
                                        "wait window \"Corrinta Text Editor\"\n"
                                        "grab window \"Corrinta Text Editor\" " + shots + "listing.png\n"
                                        "close window \"Corrinta Text Editor\"\n"
                                        "text 102 1002 \"PbSO4 saved again\"\n"
                                        "command 0 40005\n"
                                        "file again.red\n"
                                        "command 0 40007\n"
                                        "wait exit\n",
                                        {(folder / "pbso4.red").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // Corrinta ran in the folder of the file
  EXPECT_NE(read_file(folder / "pbso4.out").find(" Control file: pbso4.red"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "pbso4.int"));
  EXPECT_GT(inked(shots + "form.png"), 20000);
  EXPECT_GT(inked(shots + "listing.png"), 5000);
  const std::string saved = read_file(folder / "again.red");
  EXPECT_EQ(saved.substr(0, saved.find("CELL")), "TITLE PbSO4 saved again\nINPFIL pbso4_all.hkl\nOUTFIL again\n");
}

// Saved under a new name with its scale edited, the file is the one Corrinta runs on, and Run
// shows the listing of that run (edited.out, scale 3.0000), where it showed pbso4.out, the
// listing of an earlier run named by the file opened. A run that fails writes no listing: an
// error box says so, and no listing of an earlier run is shown as its own.
TEST(GcorrintaProgram, RunShowsTheListingOfTheRunItStarted) {
  const fs::path folder = suite_testing::scratch_path() / "run";
  fs::create_directories(folder);
  fs::copy_file(std::string(EDITOR_TEST_DATA) + "/pbso4.red", folder / "pbso4.red");
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_all.hkl", folder / "pbso4_all.hkl");
  std::ofstream(folder / "pbso4.out") << "an earlier run\n";
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait window 0\n"
                                                       "text 102 1045 3.0\n"
                                                       "command 0 40005\n"
                                                       "file edited.red\n"
                                                       "command 0 40008\n"
                                                       "wait window \"Corrinta Text Editor\"\n"
                                                       "grab window \"Corrinta Text Editor\" " + shots + "run.png\n"
                                                       "close window \"Corrinta Text Editor\"\n"
                                                       "command 0 40003\n"
                                                       "file pbso4.red\n"
                                                       "command 0 40012\n"
                                                       "wait window \"Corrinta Text Editor\"\n"
                                                       "grab window \"Corrinta Text Editor\" " + shots + "earlier.png\n"
                                                       "close window \"Corrinta Text Editor\"\n"
                                                       "command 0 40007\n"
                                                       "wait exit\n",
                                                       {(folder / "pbso4.red").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(read_file(folder / "edited.red").find("\nOUTFIL edited\nCELL"), std::string::npos);
  const std::string listing = read_file(folder / "edited.out");
  EXPECT_NE(listing.find(" Control file: edited.red"), std::string::npos);
  EXPECT_NE(listing.find("A scale factor   3.0000 has been applied"), std::string::npos);
  EXPECT_EQ(read_file(folder / "pbso4.out"), "an earlier run\n");
  // the window showed the run's listing of many lines, not the one line of the earlier run,
  // which the view of the output of pbso4.red, opened again, shows
  EXPECT_GT(dark(shots + "earlier.png"), 0);
  EXPECT_GT(dark(shots + "run.png"), 20 * dark(shots + "earlier.png"));

  fs::remove(folder / "pbso4_all.hkl");
  const suite_testing::scripted_run failed = run_scripted("timeout 60\n"
                                                          "wait window 0\n"
                                                          "command 0 40008\n"
                                                          "wait dialog \"Error Message\"\n"
                                                          "button \"Error Message\" 1\n"
                                                          "command 0 40007\n"
                                                          "wait exit\n",
                                                          {(folder / "edited.red").string()});
  EXPECT_EQ(failed.status, 0) << failed.output;
  EXPECT_EQ(read_file(folder / "edited.out"), listing);
}

// A reflection file deep in folders, its name typed into the form, is saved whole in a line of
// more than 132 characters, which Corrinta, run from the editor, reads whole: it reduces the file
// as it reduces the same file beside the control file; the editor opens the saved file and
// saves it again unchanged.
TEST(GcorrintaProgram, AReflectionFileDeepInFoldersIsSavedAndRunWhole) {
  const fs::path dir = suite_testing::scratch_path();
  fs::path deep = dir;
  // a name of 200 to 220 characters, wherever the scratch folder lies
  for (int n = 10; (deep / "pbso4_all.hkl").string().size() < 200; ++n) deep /= "long_folder_name_" + std::to_string(n);
  fs::create_directories(deep);
  for (const fs::path& to : {dir / "pbso4_all.hkl", deep / "pbso4_all.hkl"})
    fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_all.hkl", to, fs::copy_options::overwrite_existing);
  fs::copy_file(std::string(EDITOR_TEST_DATA) + "/pbso4.red", dir / "pbso4.red", fs::copy_options::overwrite_existing);
  const std::string reflections = (deep / "pbso4_all.hkl").string();
  ASSERT_GT(reflections.size(), 200u);
  ASSERT_EQ(corrinta_results(dir, "pbso4")[0], "0");
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait window 0\n"
                                                       "text 102 1011 " + reflections + "\n"
                                                       "command 0 40005\n"
                                                       "file deep.red\n"
                                                       "command 0 40008\n"
                                                       "wait window \"Corrinta Text Editor\"\n"
                                                       "close window \"Corrinta Text Editor\"\n"
                                                       "command 0 40003\n"
                                                       "file deep.red\n"
                                                       "command 0 40005\n"
                                                       "file again.red\n"
                                                       "command 0 40007\n"
                                                       "wait exit\n",
                                                       {"pbso4.red"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string saved = read_file(dir / "deep.red");
  EXPECT_NE(saved.find("\nINPFIL " + reflections + "\nOUTFIL deep\n"), std::string::npos) << saved;
  std::string again = saved;
  again.replace(again.find("OUTFIL deep"), 11, "OUTFIL again");
  EXPECT_EQ(read_file(dir / "again.red"), again);
  for (const char* ext : {".int", ".rej"})
    EXPECT_EQ(read_file(dir / ("deep" + std::string(ext))), read_file(dir / ("pbso4" + std::string(ext)))) << ext;
}

TEST(GcorrintaProgram, AStartFileThatIsNotThereIsSaidSoAndEndsTheProgram) {
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait dialog \"Error Message\"\n"
                                        "button \"Error Message\" 1\n"
                                        "wait exit\n",
                                        {"missing"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, 3) << run.output;  // the script was carried out
}

TEST(GcorrintaProgram, AStartFileOfNoControlFileLineIsSaidSoAndEndsTheProgram) {
  std::ofstream(suite_testing::scratch_file("garbage.red"), std::ios::binary) << std::string("\x7f\x45\x4c\x46\x02\x01", 6)
                                                                              << "\nno keyword here\n";
  const std::string shot = suite_testing::scratch_file("box.png");
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait dialog \"Error Message\"\n"
                                                       "grab dialog \"Error Message\" " + shot + "\n"
                                                       "button \"Error Message\" 1\n"
                                                       "wait exit\n",
                                                       {"garbage.red"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, 3) << run.output;  // the script was carried out
  EXPECT_GT(inked(shot), 500);
}

// An Open whose file the reader refuses shows the reader's message and keeps the editor open: the
// script goes on to New and Exit, and the program ends well; Save, Print and Run are disabled.
TEST(GcorrintaProgram, AnOpenThatFailsKeepsTheEditorOpen) {
  struct Case {
    std::string name, text;
  };
  for (const Case& c : {Case{"badk.red", "TITLE t\nKVEC 0.5 0\n"},
                        Case{"typ5.red", "TITLE t\nTWIN\nTWIN_typ 5\nTWIN_end\n"},
                        Case{"none.red", "! nothing an editor reads\n"}}) {
    std::ofstream(suite_testing::scratch_file(c.name)) << c.text;
    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                         "wait window 0\n"
                                                         "command 0 40003\n"
                                                         "file " + c.name + "\n"
                                                         "wait dialog \"Error Message\"\n"
                                                         "button \"Error Message\" 1\n"
                                                         "command 0 40002\n"
                                                         "command 0 40007\n"
                                                         "wait exit\n",
                                                         {});
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
  }
  // Save, Print and Run, enabled by the file of the command line, cannot be chosen after it: the
  // script stops at the command and says why.
  fs::copy_file(std::string(EDITOR_TEST_DATA) + "/pbso4.red", suite_testing::scratch_path() / "pbso4.red");
  for (const int command : {40005, 40006, 40008}) {
    const std::string line = "command 0 " + std::to_string(command);
    std::ofstream(suite_testing::scratch_file("script.txt")) << "timeout 120\n"
                                                                "wait window 0\n"
                                                                "command 0 40003\n"
                                                                "file badk.red\n"
                                                                "wait dialog \"Error Message\"\n"
                                                                "button \"Error Message\" 1\n"
                                                                "timeout 2\n"
                                                             << line << "\n"
                                                             << "wait exit\n";
    suite_testing::program_run how;
    how.output = suite_testing::scratch_file("screen.txt");
    how.errors_to_output = true;
    how.set = {"HOME=" + suite_testing::scratch_path().string(),
               "GUI_EVENT_SCRIPT=" + suite_testing::scratch_file("script.txt")};
    const suite_testing::in_scratch_dir here;
    EXPECT_EQ(suite_testing::run_program(GCORRINTA_PROGRAM, {"pbso4.red"}, how), 3) << line;
    const std::string said = read_file(how.output);
    EXPECT_NE(said.find("(" + line + "): not carried out within 2 seconds: window 0 has no command " +
                        std::to_string(command) + " that can be chosen"),
              std::string::npos)
        << said;
  }
}

// A Save that cannot write its file says so and ends the program with a status that says it failed.
TEST(GcorrintaProgram, ASaveThatCannotWriteEndsTheProgramWithAFailure) {
  fs::copy_file(std::string(EDITOR_TEST_DATA) + "/pbso4.red", suite_testing::scratch_path() / "pbso4.red");
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait window 0\n"
                                                       "command 0 40005\n"
                                                       "file /sys/nowhere.red\n"
                                                       "wait dialog \"Error Message\"\n"
                                                       "button \"Error Message\" 1\n"
                                                       "wait exit\n",
                                                       {"pbso4.red"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_FALSE(fs::exists("/sys/nowhere.red"));
}

// The lines the form has no field for (WARN and the statistics key) are saved as they were read,
// in their order, after the other keywords.
TEST(GcorrintaProgram, ASaveKeepsTheLinesTheFormHasNoFieldFor) {
  struct Case {
    std::string kept;  // the lines of the file that the form does not show
  };
  for (const Case& c : {Case{"WARN 0.3\nSTATISTICS\n"}, Case{"stati\nWARN 0.1\nWARN 0.35\n"}}) {
    std::ofstream(suite_testing::scratch_file("kept.red"))
        << "TITLE kept\nINPFIL pbso4_all.hkl\nOUTFIL kept\n" << c.kept
        << "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T 0\n";
    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                         "wait window 0\n"
                                                         "command 0 40005\n"
                                                         "file again.red\n"
                                                         "command 0 40007\n"
                                                         "wait exit\n",
                                                         {"kept.red"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_file(suite_testing::scratch_file("again.red")),
              "TITLE kept\nINPFIL pbso4_all.hkl\nOUTFIL again\n"
              "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T    0\n" + c.kept);
  }
}

// A control file that Corrinta runs opens in the editor and is saved unedited as it was, with
// the lines the form has no field for (a WARN whose value stands in column 6, a comment, a key
// the editor does not know): "WARN 2" ended the load with "Error reading the value of WARN".
// Corrinta, run from the editor on the saved file, gives what it gives on the file as written.
TEST(GcorrintaProgram, AFileThatCorrintaRunsOpensAndIsSavedAsItWas) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* f : {"pbso4.red", "pbso4_all.hkl"})
    fs::copy_file(fs::path(REDUCTION_EXAMPLE) / f, dir / f, fs::copy_options::overwrite_existing);
  for (const std::string& added : {std::string("WARN 2\n"), std::string("! the threshold\nWARN 0.05\nLATER 1 2\n")}) {
    SCOPED_TRACE(added);
    const std::string red = read_file(fs::path(REDUCTION_EXAMPLE) / "pbso4.red") + added;
    std::ofstream(dir / "pbso4.red") << red;
    // what Corrinta gives on the file as written
    const fs::path first = dir / "as_written";
    fs::create_directories(first);
    fs::copy_file(dir / "pbso4.red", first / "pbso4.red", fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "pbso4_all.hkl", first / "pbso4_all.hkl", fs::copy_options::overwrite_existing);
    suite_testing::program_run corrinta;
    corrinta.output = (first / "screen.txt").string();
    corrinta.directory = first.string();
    ASSERT_EQ(suite_testing::run_program(CORRINTA_PROGRAM, {"pbso4"}, corrinta), 0) << read_file(first / "screen.txt");

    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                         "wait window 0\n"
                                                         "command 0 40003\n"
                                                         "file pbso4.red\n"
                                                         "command 0 40005\n"
                                                         "file pbso4.red\n"
                                                         "command 0 40008\n"
                                                         "wait window \"Corrinta Text Editor\"\n"
                                                         "close window \"Corrinta Text Editor\"\n"
                                                         "command 0 40007\n"
                                                         "wait exit\n",
                                                         {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_file(dir / "pbso4.red"), red);
    for (const char* out : {"pbso4.out", "pbso4.int", "pbso4.rej"}) {
      ASSERT_TRUE(fs::exists(dir / out)) << out;
      EXPECT_EQ(read_file(dir / out), read_file(first / out)) << out;
    }
  }
}

// A WARN line whose value Corrinta cannot read (a word, or no value at all) stops Corrinta; the
// editor opens the file, says so in a warning box, and keeps the line as it is through a save. A
// WARN that Corrinta takes gives no box.
TEST(GcorrintaProgram, AWarnLineThatCorrintaRefusesIsSaidSoOnLoadAndKept) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(REDUCTION_EXAMPLE) / "pbso4_all.hkl", dir / "pbso4_all.hkl",
                fs::copy_options::overwrite_existing);
  for (const std::string warn : {"WARN abc", "WARN", "WARN 0.3", "WARN  2"}) {
    SCOPED_TRACE(warn);
    const std::string red = read_file(fs::path(REDUCTION_EXAMPLE) / "pbso4.red") + warn + "\n";
    std::ofstream(dir / "pbso4.red") << red;
    suite_testing::program_run corrinta;
    corrinta.output = (dir / "corrinta.txt").string();
    corrinta.directory = dir.string();
    const bool refused = suite_testing::run_program(CORRINTA_PROGRAM, {"pbso4"}, corrinta) != 0;
    EXPECT_EQ(refused, read_file(dir / "corrinta.txt").find("line 9: WARN needs a number") != std::string::npos)
        << read_file(dir / "corrinta.txt");
    EXPECT_EQ(refused, warn == "WARN abc" || warn == "WARN");

    const std::string box = refused ? "wait dialog \"Warning Message\"\nbutton \"Warning Message\" 1\n" : "";
    const suite_testing::scripted_run run = run_scripted("timeout 60\n" + box +
                                                             "wait window 0\n"
                                                             "command 0 40005\n"
                                                             "file saved.red\n"
                                                             "command 0 40007\n"
                                                             "wait exit\n",
                                                         {"pbso4.red"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string saved = read_file(dir / "saved.red");
    EXPECT_NE(saved.find("\n" + warn + "\n"), std::string::npos) << saved;
  }
}

// After New, text typed into a field and left for the next one (by typing there, or by a click
// into it) enables Save and Run, as every change of the form does; the save holds what was typed.
// A K-vector of three numbers left for the "Average K-domains" box lets the box be ticked; one of
// two numbers clears the tick again, and the box stays clear when three numbers are typed after.
TEST(GcorrintaProgram, TypingIntoTheFormEnablesSaveAndRun) {
  struct Case {
    std::string typed;   // script lines that type into the form, the cell among them
    std::string line;    // the line of the saved file that holds it
    std::string absent{};  // a line that the saved file must not hold
  };
  const std::string cell = "text 102 1006 \"5 5 5 90 90 90\"\n";
  for (const Case& c : {Case{"text 102 1002 \"typed title\"\n" + cell, "TITLE typed title\n"},
                        Case{"text 102 1016 1.54\n" + cell, "WAVE      1.54000\n"},
                        Case{"text 102 1045 2.5\n" + cell, "SCALE    2.500    \n"},
                        Case{"text 102 1008 \"P n m a\"\n" + cell, "SPGR P n m a\n"},
                        Case{"text 102 1011 data.hkl\n" + cell, "INPFIL data.hkl\n"},
                        // left by a click into the title field (the window on the tests' screen of 1280 x 1024)
                        Case{cell + "mouse 0 click 0.5 0.927\n", "TITLE \n"},
                        Case{"text 102 1021 \"0.5 0 0\"\ncheck 102 1022\n" + cell,
                             "KVEC       0.5000      0.0000      0.0000\nDOMAIN \n"},
                        Case{"text 102 1021 \"0.5 0\"\ncheck 102 1022\ntext 102 1021 \"0.5 0 0\"\n" + cell,
                             "KVEC       0.5000      0.0000      0.0000\n", "DOMAIN"}}) {
    fs::remove(suite_testing::scratch_file("typed.red"));
    const suite_testing::scripted_run run = run_scripted("timeout 60\n"
                                                         "wait window 0\n"
                                                         "command 0 40002\n" +
                                                             c.typed +
                                                             "command 0 40008\n"
                                                             "wait dialog \"Information Message\"\n"
                                                             "button \"Information Message\" 1\n"
                                                             "command 0 40005\n"
                                                             "file typed.red\n"
                                                             "command 0 40007\n"
                                                             "wait exit\n",
                                                         {});
    ASSERT_EQ(run.status, 0) << c.typed << run.output;
    const std::string saved = read_file(suite_testing::scratch_file("typed.red"));
    EXPECT_NE(saved.find("CELL     5.000000    5.000000    5.000000     90.0000     90.0000     90.0000\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find(c.line), std::string::npos) << c.typed << saved;
    if (!c.absent.empty()) {
      EXPECT_EQ(saved.find(c.absent), std::string::npos) << c.typed << saved;
    }
  }
}

// Each reduction file opened and saved without an edit, then opened and saved again: the two saves
// are one file, the examples' own layout is kept line for line, a line of values keeps the text
// the file gave (digits beyond those the form shows among them), and Corrinta reduces the saved
// file as it reduces the file as read. A file without the wavelength or the scale, which the form
// shows as 1.0, is saved without them: Corrinta asks for the wavelength the file does not give.
// A twin block keeps every line as the file gave it, in its order: a TWIN_rot domain, which the
// form has no field for, where a save dropped it and Corrinta found one matrix in place of two;
// comments, trailing notes and leading blanks of its items; a block that the file ends without
// TWIN_end gets one; a law of the fourth type, which the editor refused, keeps its rotations.
TEST(GcorrintaProgram, AnUneditedSaveKeepsTheJob) {
  struct Case {
    const char* code;
    std::string text;
    bool own_layout;  // written in the editor's layout
    bool reduces;     // Corrinta reduces it (the others name no reflection file there or no wavelength)
  };
  const std::string hand = "TITLE hand written\nINPFIL pbso4_all.hkl\nOUTFIL hand\nWARN 0.3\nSTATISTICS\n"
                           "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T 0\n";
  const std::string bare = "TITLE no wavelength\nINPFIL pbso4_all.hkl\nOUTFIL bare\nCELL 8.48 5.398 6.958 90 90 90\n"
                           "SPGR P n m a\nHKL_T 0\n";
  // Values of more digits than the editor's fields show, which the reduction would use rounded,
  // a twin matrix among them.
  const std::string fine = "TITLE fine values\nINPFIL pbso4_all.hkl\nOUTFIL fine\n"
                           "CELL 8.4801234 5.3980005 6.958 90 90 90.00001\nSPGR P n m a\nWAVE 0.712345\nHKL_T 0\n"
                           "TRANSF 1 0 0 0 1 0 0 0 1.0000001\nSCALE 1.2345678\nEPSIL 0.00005\n"
                           "TWIN\nTWIN_nam a made-up law\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
                           "TWIN_mat 0.3333333 0 0 0 -1 0 0 0 -1\nTWIN_end\n";
  // The head of a file reducing the PbSO4 reflections under the code given.
  const auto pbso4 = [](const std::string& title, const std::string& code) {
    return "TITLE " + title + "\nINPFIL pbso4_all.hkl\nOUTFIL " + code +
           "\nCELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nHKL_T 0\n";
  };
  // A type-1 law whose second domain is a rotation (the matrix of the law's domain 2 is the zero
  // matrix, so that every reflection is written for it as well).
  const std::string rot = pbso4("twinned by a rotation", "rot") + "WAVE 0.8\nTWIN\nTWIN_nam twofold about c\n"
                          "TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_rot 0 0 1 180\nTWIN_end\n";
  // Every item, a rotation between the matrices, comments, notes after the values, blanks before
  // the name and the diffractometer, and the wavelength after the block.
  const std::string forms = pbso4("every form of a twin block", "forms") +
                            "TWIN\n! a superlattice of two domains\nTWIN_nam    named after blanks\n"
                            "TWIN_typ 2 ! a superlattice\n# a second comment\nTWIN_trf 1 0 0 0 1 0 0 0 1.0000001\n"
                            "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_rot 1 0 0 90\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\n"
                            "TWIN_ubm 0.1179245 0 0 0 0.1852538 0 0 0 0.1437194\nTWIN_mac   D9  ! the diffractometer\n"
                            "TWIN_spg P n m a\nTWIN_end\nWAVE 0.8\n";
  // A rotation twin of the fourth type, whose domains are its TWIN_rot lines alone.
  const std::string rotations = pbso4("rotation twin", "rotations") + "WAVE 0.8\nTWIN\n"
                                "TWIN_nam  Rotation twin of PbSO4 about [110]\nTWIN_typ   4\n"
                                "TWIN_rot   1.0  1.0  0.0  180.0\nTWIN_rot   0.0  0.0  1.0   90.0\n"
                                "TWIN_mac  D9\nTWIN_spg  P n m a\nTWIN_end\n";
  const std::string open = pbso4("a twin block to the end of the file", "open") + "WAVE 0.8\nTWIN\n"
                           "TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 1 0 1 0 0 0 0 -1\n";
  const std::vector<Case> cases = {
      {"pbso4", read_file(std::string(EXAMPLES_DIR) + "/reduction/pbso4.red"), true, true},
      {"fine", fine, false, true},
      {"every", read_file(std::string(EDITOR_TEST_DATA) + "/every.red"), true, false},
      {"twin", read_file(std::string(EDITOR_TEST_DATA) + "/twin.red"), true, false},
      {"hand", hand, false, true},
      {"bare", bare, false, false},
      {"rot", rot, false, true},
      {"forms", forms, false, true},
      {"open", open, false, true},
      {"rotations", rotations, false, true},
  };
  for (const Case& c : cases) {
    const fs::path folder = suite_testing::scratch_path() / c.code, as_read = folder / "as read";
    fs::create_directories(as_read);
    const std::string file = (folder / (std::string(c.code) + ".red")).string();
    for (const fs::path& f : {folder, as_read})
      fs::copy_file(std::string(EXAMPLES_DIR) + "/reduction/pbso4_all.hkl", f / "pbso4_all.hkl");
    std::ofstream(file) << c.text;
    std::ofstream(as_read / (std::string(c.code) + ".red")) << c.text;
    std::vector<std::string> saves;
    for (int k = 0; k < 2; ++k) {
      const suite_testing::scripted_run run =
          run_scripted("timeout 60\nwait window 0\ncommand 0 40005\nfile \"" + file + "\"\ncommand 0 40007\nwait exit\n", {file});
      ASSERT_EQ(run.status, 0) << c.code << run.output;
      saves.push_back(read_file(file));
    }
    EXPECT_EQ(saves[1], saves[0]) << c.code;
    if (c.own_layout) {
      EXPECT_EQ(saves[0], c.text) << c.code;
    }
    for (const char* keyword : {"WAVE", "SCALE"})
      EXPECT_EQ(saves[0].find(keyword) == std::string::npos, c.text.find(keyword) == std::string::npos) << c.code << " " << keyword;
    // A value line of the file, a line of its twin block and a comment are saved as the file gave them.
    std::istringstream lines(c.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("CELL") || line.starts_with("WAVE") || line.starts_with("TRANSF") || line.starts_with("SCALE") ||
          line.starts_with("EPSIL") || line.starts_with("TWIN") || line.starts_with("!") || line.starts_with("#")) {
        EXPECT_NE(saves[0].find("\n" + line + "\n"), std::string::npos) << c.code << ": " << line << "\n" << saves[0];
      }
    }
    const std::vector<std::string> results = corrinta_results(as_read, c.code);
    EXPECT_EQ(results[0] == "0", c.reduces) << c.code << results[1];
    EXPECT_EQ(corrinta_results(folder, c.code), results) << c.code;
  }
}

// A twin law edited in the form: the item edited is written in the editor's layout where its line
// stood, a domain added before the block's end, an item cleared dropped, and every other line of
// the block, the TWIN_rot domain among them, stays as the file gave it. Corrinta reads the edit:
// the name, the three matrices of the added domain, the law without its UB matrix. A cancelled
// Open leaves the document with the form: a save then writes the file as it was, where it wrote
// zero matrices for the domains.
TEST(GcorrintaProgram, AnEditOfTheTwinLawRewritesTheItemEditedAndKeepsTheOtherLines) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EXAMPLES_DIR) + "/reduction/pbso4_all.hkl", dir / "pbso4_all.hkl");
  const std::string head = "TITLE twinned by a rotation\nINPFIL pbso4_all.hkl\nOUTFIL edit\n"
                           "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T 0\n";
  const std::string name = "TWIN_nam twofold about c\n", mat = "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_rot 0 0 1 180\n",
                    ub = "TWIN_ubm 0.1179245 0 0 0 0.1852538 0 0 0 0.1437194\n";
  std::ofstream(dir / "edit.red") << head << "TWIN\n" << name << "TWIN_typ 1\n" << mat << ub << "TWIN_end\n";
  struct Case {
    std::string edit;   // script lines
    std::string block;  // the twin block saved
    std::string listed; // a line of Corrinta's listing of the saved file
  };
  const std::string added = "TWIN_mat       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000"
                            "      0.0000      0.0000     -1.0000\n";
  for (const Case& c :
       {Case{"text 102 1027 \"a new name\"\n", "TWIN\nTWIN_nam a new name\nTWIN_typ 1\n" + mat + ub + "TWIN_end\n",
             " => Name of the twin-law:  a new name\n"},
        Case{"text 102 1037 2\ncell 102 1038 1 2 \"0 1 0 1 0 0 0 0 -1\"\n",
             "TWIN\n" + name + "TWIN_typ 1\n" + mat + ub + added + "TWIN_end\n",
             " => Number of matrices describing the twin-law:   3\n"},
        Case{"text 102 1042 \"\"\n", "TWIN\n" + name + "TWIN_typ 1\n" + mat + "TWIN_end\n",
             " => Number of matrices describing the twin-law:   2\n"},
        Case{"command 0 40003\nwait dialog \"Open Corrinta Files\"\nclose dialog \"Open Corrinta Files\"\n",
             "TWIN\n" + name + "TWIN_typ 1\n" + mat + ub + "TWIN_end\n", " => Input UB-Matrix:   \n"}}) {
    SCOPED_TRACE(c.edit);
    fs::remove(dir / "saved.red");
    const suite_testing::scripted_run run =
        run_scripted("timeout 60\nwait window 0\n" + c.edit + "command 0 40005\nfile saved.red\ncommand 0 40007\nwait exit\n",
                     {"edit.red"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string saved = read_file(dir / "saved.red");
    const std::size_t twin = saved.find("TWIN\n");
    ASSERT_NE(twin, std::string::npos) << saved;
    EXPECT_EQ(saved.substr(twin), c.block);
    const std::vector<std::string> results = corrinta_results(dir, "saved");
    EXPECT_EQ(results[0], "0") << results[1];
    EXPECT_NE(results[1].find(c.listed), std::string::npos) << results[1];
  }
}

// A rotation twin of the fourth type opens with its type in the form; a new name is written where
// the name stood and the rotations stay, and Corrinta reads the law of three domains and the name.
TEST(GcorrintaProgram, AnEditOfARotationTwinKeepsItsRotations) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EXAMPLES_DIR) + "/reduction/pbso4_all.hkl", dir / "pbso4_all.hkl");
  const std::string rotations = "TWIN_typ   4\nTWIN_rot   1.0  1.0  0.0  180.0\nTWIN_rot   0.0  0.0  1.0   90.0\n";
  std::ofstream(dir / "rot.red") << "TITLE rotation twin\nINPFIL pbso4_all.hkl\nOUTFIL rot\n"
                                    "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T 0\n"
                                    "TWIN\nTWIN_nam about [110]\n" << rotations << "TWIN_end\n";
  const suite_testing::scripted_run run =
      run_scripted("timeout 60\nwait window 0\ntext 102 1027 \"a new name\"\ncommand 0 40005\nfile saved.red\n"
                   "command 0 40007\nwait exit\n",
                   {"rot.red"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string saved = read_file(dir / "saved.red");
  EXPECT_NE(saved.find("\nTWIN\nTWIN_nam a new name\n" + rotations + "TWIN_end\n"), std::string::npos) << saved;
  const std::vector<std::string> results = corrinta_results(dir, "saved");
  ASSERT_EQ(results[0], "0") << results[1];
  for (const char* listed : {" => Name of the twin-law:  a new name\n", " => Type of the twin-law:  TWIN_typ=4",
                             " => Number of matrices describing the twin-law:   3\n"})
    EXPECT_NE(results[1].find(listed), std::string::npos) << listed << "\n" << results[1];
}

}  // namespace
