// The preferences dialog of the Options menu driven as the user drives it:
// what its pages show, what "Apply", "Exit" and the save buttons do to the
// preferences and their file, and the file read back at the next start.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_graph_modes.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "lumq_preferences_dialog.h"
#include "lumq_profiles.h"
#include "lumq_test_support.h"
#include "plotter_fixture.h"

namespace {

namespace gt = gui::testing;
namespace lp = lumq_preferences;
namespace lpd = lumq_preferences_dialog;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;
using plotter_testing::Steps;
using Prefs = lp::Graph_Preferences;

// Drives the modal preferences dialog through scripted steps and checks the widgets, the
// preferences in memory and the files on disk. Each test queues its steps, and any answers for
// colour, file or message boxes, before command(40033) opens the dialog; a step must close it
// again, and done() then tells whether the script was played. Edits travel from the page fields to
// lp::Prefs with button 1, and from lp::Prefs to a file with 1076 or 1321. lp::Prefs is shared by
// the dialog, the drawing and the tests, so the fixture resets it first.
constexpr int d = lpd::Dialog;

class PreferencesDialog : public Plotter {
 protected:
  void SetUp() override {
    Plotter::SetUp();
    // The preferences are globals that outlive a test, so without this reset the colours or line
    // styles applied by one test would be the starting values of the next.
    lp::Default_Graph_Preferences();
  }
  static std::filesystem::path global_file() {
    // HOME is looked up at each call, so the path follows a change of the environment. It must be
    // set, since a path cannot be built from a null pointer.
    return std::filesystem::path(std::getenv("HOME")) / ".qvs" / lsu::trim(lumq_initialize::Pref_File_Name);
  }
  // Meant to be called from within a step, while the dialog is open: the cast gives null for any
  // other kind of widget, and callers use the pointer unchecked.
  static QTabWidget* tabs() { return qobject_cast<QTabWidget*>(gt::FieldWidget(d, lpd::Tabs)); }
};

// Follows a set of edits through Apply, the global save and a simulated restart. The edits are
// spread over several steps because some fields become usable only after an earlier click has been
// handled.
TEST_F(PreferencesDialog, ApplyKeepsTheEditsAndTheSavedFileIsReadAtTheNextStart) {
  start();
  {
  // Answers are used in the order the colour boxes open: the first goes to the background button
  // 1059, the second to row 2's marker button 1200. Reordering those steps would swap the two
  // colours.
  gt::Responder colours(Responses{{.kind = gt::RespondColour, .colour = Prefs::rgb(10, 20, 30)},
                                  {.kind = gt::RespondColour, .colour = Prefs::rgb(200, 0, 100)}});
  const int g2d = lpd::Page_Graph2D, rows = lpd::Page_Profiles, env = lpd::Page_Environment;
  Steps steps({{d, [] { EXPECT_EQ(tabs()->currentIndex(), 0); }},  // mode "none": the environment page
               {d, [g2d] { gt::SelectTab(d, lpd::Tabs, g2d);
                  gt::TypeText(g2d, 1283, "Twelve profiles");
                  gt::ChooseOption(g2d, 1079, 3);  // title font "Times Roman"
                  gt::ChooseOption(g2d, 1091, 4);  // Y label "Top/Rot+"
                  gt::SetValue(g2d, 1297, 14);     // legend size
                  gt::PressButton(g2d, 1059);      // background colour
                }},
               {d, [rows] { gt::SelectTab(d, lpd::Tabs, rows);
                  // Frees the marker colour of row 2 from its line colour. The step that presses
                  // 1200 waits until this has enabled the button.
                  gt::ClickCheck(rows, 1117);      // row 2: Match off
                  gt::ChooseOption(rows, 1108, 3); // row 1: "Dotted"
                  gt::ChooseOption(rows, 1213, 1); // row 1: no marker
                }},
               {d, [rows] { gt::SelectTab(d, lpd::Tabs, rows); gt::PressButton(rows, 1200); },  // row 2's marker colour, now free
                [rows] { return gt::FieldState(rows, 1200) == gui::FieldEnabled; }},
               {d, [env] { gt::SelectTab(d, lpd::Tabs, env);
                  // The editor command is closed to typing while the internal editor is in use.
                  // The click below opens it, and the typing sits in a step of its own that waits
                  // for the enabled state.
                  EXPECT_EQ(gt::FieldState(env, 1233), gui::FieldDisabled);
                  gt::ClickCheck(env, 1236);  // outside editor
                }},
               {d, [env] {
                  gt::TypeText(env, 1233, "vi");
                  gt::TypeText(env, 1576, "xterm -e");
                },
                [env] { return gt::FieldState(env, 1233) == gui::FieldEnabled; }},
               {d, [] {
                  // The order matters: 1 copies the fields into the preferences, 1076 writes the
                  // preferences to the file, and 2 closes the dialog. Saving before applying would
                  // store the old values.
                  gt::PressButton(d, 1);
                  gt::PressButton(d, 1076);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
  }
  EXPECT_EQ(lsu::trim(lp::Prefs.G2D_Title_Multi), "Twelve profiles");
  EXPECT_EQ(lp::Prefs.G2D_Title.Font, 3);
  EXPECT_EQ(lp::Prefs.G2D_Label_Y.Position, 4);
  EXPECT_EQ(lp::Prefs.G2D_Legend.Size, 14);
  EXPECT_EQ(lp::Prefs.G2D_Back_Colour, Prefs::rgb(10, 20, 30));
  // A row's style list starts with "-None-", stored as -1, so the stored value is the option less
  // two: "Dotted" is option 3 and gives 3 - 2 = 1.
  EXPECT_EQ(lp::Prefs.Profile_Styles[0].Line_Style, 1);
  EXPECT_EQ(lp::Prefs.Profile_Styles[0].Marker_Type, 1);
  EXPECT_FALSE(lp::Prefs.Profile_Styles[1].Marker_Match);
  EXPECT_TRUE(lp::Prefs.Profile_Styles[2].Marker_Match);  // only the row unticked
  EXPECT_EQ(lp::Prefs.Profile_Styles[1].Marker_Colour, Prefs::rgb(200, 0, 100));
  // With Match off the two colours are independent: the new marker colour must not spill over to
  // the line, which keeps its default blue.
  EXPECT_EQ(lp::Prefs.Profile_Styles[1].Line_Colour, Prefs::rgb(0, 0, 255));
  EXPECT_FALSE(lp::Prefs.Use_Internal_Editor);
  // The program names are strings outside the Graph_Preferences structure, so comparing lp::Prefs
  // as a whole does not cover them and they need checks of their own.
  EXPECT_EQ(lsu::trim(lp::Editor_Program), "vi");
  EXPECT_EQ(lsu::trim(lp::Console_Prefix), "xterm -e");
  ASSERT_TRUE(std::filesystem::exists(global_file()));

  // The next start reads the file saved: every value as applied.
  const Prefs applied = lp::Prefs;
  // Wipes the values in memory first, so that the equality after the restart can only come from
  // the file.
  lp::Default_Graph_Preferences();
  // Blanked separately, because the editor is not a member of lp::Prefs.
  lp::Editor_Program.assign(200, ' ');
  // The restart happens within the same process: the toolkit is shut down and started again before
  // the plotter starts on it.
  gui::WKitShutdown();
  gui::WKitStart();
  lumq_win_root::Plotter_Start({});
  process();
  EXPECT_TRUE(lp::Prefs == applied);
  EXPECT_EQ(lsu::trim(lp::Editor_Program), "vi");
}

TEST_F(PreferencesDialog, ExitAndSavingWithoutApplyKeepThePreferencesAsTheyWere) {
  start();
  // A copy by value, so later changes to lp::Prefs leave it alone.
  const Prefs before = lp::Prefs;
  gt::Responder colours(Responses{{.kind = gt::RespondColour, .colour = Prefs::rgb(1, 2, 3)}});
  const int g2d = lpd::Page_Graph2D;
  Steps steps({{d, [g2d] { gt::SelectTab(d, lpd::Tabs, g2d);
                  gt::TypeText(g2d, 1301, "changed");
                  gt::PressButton(g2d, 1060);
                }},
               {d, [] {
                  // Saves while the page holds a typed text and a chosen colour that were not
                  // applied. The save takes the preferences and not the fields, so neither edit
                  // may reach the file.
                  gt::PressButton(d, 1076);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
  EXPECT_TRUE(lp::Prefs == before);
  // Puts in a value that differs from the saved one, so that the colour found after reading must
  // have come from the file.
  lp::Prefs.G2D_Fore_Colour = 0;
  // Starts as true so that a read which never sets it counts as a failure.
  bool failed = true;
  std::string message;
  lp::Read_Preferences_File(global_file().string(), failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(lp::Prefs.G2D_Fore_Colour, Prefs::rgb(235, 235, 235));  // the old colour stored
  EXPECT_TRUE(lp::Prefs == before);
}

TEST_F(PreferencesDialog, TheRowAllChangesEveryRowAndItsEmptyEntryNothing) {
  start();
  const int rows = lpd::Page_Profiles;
  // The empty entry must leave the rows as they are. Had it set a style of none, the width and
  // marker fields checked in the next step would be disabled.
  Steps steps({{d, [rows] { gt::SelectTab(d, lpd::Tabs, rows); gt::ChooseOption(rows, 1189, 1); }},  // "------"
               {d, [rows] { gt::SelectTab(d, lpd::Tabs, rows);
                  for (int width : {1109, 1209, 1181}) EXPECT_EQ(gt::FieldState(rows, width), gui::FieldEnabled);
                  // Width and marker are chosen before "-None-", because that choice disables
                  // these very fields. The list of the row "all" has the empty entry first, so
                  // option 4 stands for width 3 and marker option 3 is stored as 2.
                  gt::ChooseOption(rows, 1190, 4);  // every width 3
                  gt::ChooseOption(rows, 1193, 3);  // every marker "circle"
                  gt::ChooseOption(rows, 1189, 2);  // "-None-"
                }},
               {d, [rows] { gt::SelectTab(d, lpd::Tabs, rows);
                  for (int width : {1109, 1209, 1210, 1181, 1190}) EXPECT_EQ(gt::FieldState(rows, width), gui::FieldDisabled) << width;
                  // The row "all" falls back to its empty entry once the choice is carried out:
                  // option 2 was chosen, option 1 is shown.
                  EXPECT_EQ(gt::FieldOption(rows, 1189), 1);
                  // Row 1 shows "-None-" as option 1, one lower than in the row "all", since its
                  // own list has no empty entry.
                  EXPECT_EQ(gt::FieldOption(rows, 1108), 1);
                  gt::PressButton(d, 1);
                  gt::PressButton(d, 2);
                },
                [rows] { return gt::FieldState(rows, 1190) == gui::FieldDisabled; }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
  for (const lp::Profile_Style& s : lp::Prefs.Profile_Styles) {
    EXPECT_EQ(s.Line_Style, -1);
    // The width and marker chosen earlier are applied even though their fields are disabled by
    // now.
    EXPECT_EQ(s.Line_Width, 3);
    EXPECT_EQ(s.Marker_Type, 2);
  }
}

TEST_F(PreferencesDialog, PaletteAFillsTheLevelsAndGreysTheRest) {
  start();
  const int c2d = lpd::Page_Contour;
  // The choice has a step to itself, so that the dialog has handled it before the next step looks
  // at the level fields.
  Steps steps({{d, [c2d] { gt::SelectTab(d, lpd::Tabs, c2d); gt::ChooseOption(c2d, 1442, 2); }},  // granularity "8": 8 colours
               {d, [c2d] { gt::SelectTab(d, lpd::Tabs, c2d);
                  EXPECT_EQ(gt::FieldState(c2d, 1471), gui::FieldEnabled);   // "C" of level 8
                  EXPECT_EQ(gt::FieldState(c2d, 1472), gui::FieldDisabled);  // level 9
                  gt::PressButton(c2d, 1506);
                },
                [c2d] { return gt::FieldState(c2d, 1472) == gui::FieldDisabled; }},
               {d, [c2d] { gt::SelectTab(d, lpd::Tabs, c2d);
                  // The palette shows only as painted colour, so the test reads pixels of a
                  // picture of the page instead of a field value.
                  const QImage page = gt::GrabDialog(c2d);
                  const auto colour_of = [&](int field) {
                    QWidget* w = gt::FieldWidget(c2d, field);
                    // The picture is in the page's coordinates, so the field's centre is mapped to
                    // the page widget; mapTo requires that widget to be an ancestor of the field.
                    // The centre keeps clear of the field's border.
                    const QPoint at = w->mapTo(gt::DialogWidget(c2d), w->rect().center());
                    return plotter_testing::colour_at(page, at);
                  };
                  // The swatches are numbered by level from 1444, so level 8 is 1444 + 8 - 1 =
                  // 1451 and 1452 is the first level beyond the eight in use.
                  EXPECT_EQ(colour_of(1444), Prefs::rgb(255, 255, 192));
                  EXPECT_EQ(colour_of(1451), Prefs::rgb(255, 0, 0));
                  // The grey is only how an unused level is displayed; the stored palette entry
                  // behind it keeps its colour, as checked at the end.
                  EXPECT_EQ(colour_of(1452), Prefs::rgb(192, 192, 192));
                  EXPECT_EQ(colour_of(1463), Prefs::rgb(192, 192, 192));
                  gt::PressButton(d, 1);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
  EXPECT_EQ(lp::Prefs.C2D_Fill_Count, 8);
  EXPECT_EQ(lp::Prefs.C2D_Palette[0], Prefs::rgb(255, 255, 192));
  EXPECT_EQ(lp::Prefs.C2D_Palette[7], Prefs::rgb(255, 0, 0));
  EXPECT_EQ(lp::Prefs.C2D_Palette[8], Prefs().C2D_Palette[8]);  // beyond the eight: kept
}

TEST_F(PreferencesDialog, ThePagesFollowTheGraphModeAndTheRefinementResult) {
  start();
  const int prf = lpd::Page_Prf;
  Steps none({{d, [prf] { gt::SelectTab(d, lpd::Tabs, prf);
                 EXPECT_EQ(gt::FieldText(prf, 1241), "--- No file PRF loaded --");
                 EXPECT_EQ(gt::FieldText(prf, 1240), "---");
                 gt::PressButton(d, 2);
               }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(none.done());

  // The mode is kept in a string of fixed width, so the new name is padded to the present size. It
  // must be set before the command, because the dialog chooses its pages on opening.
  lumq_graph_modes::Graph_Mode = lsu::fit_width("graph3d", lumq_graph_modes::Graph_Mode.size());
  Steps three_d({{d, [] {
                    EXPECT_EQ(tabs()->currentIndex(), 5);  // page 3D
                    EXPECT_FALSE(tabs()->isTabEnabled(2));
                    EXPECT_FALSE(tabs()->isTabEnabled(3));
                    EXPECT_TRUE(tabs()->isTabEnabled(4));
                    // Closes the dialog by a close request instead of button 2; the command must
                    // return in this case too.
                    gt::RequestDialogClose(d);
                  }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(three_d.done());
}

// "Save local pref." writes the copy of the current folder that "Load local pref." reads, and
// leaves the global file alone (it wrote over the global file, and the load then found no copy).
TEST_F(PreferencesDialog, SaveLocalWritesTheCopyThatLoadLocalReads) {
  start();
  // The local copy belongs to the working folder, so this path holds only while the test does not
  // change folder.
  const std::filesystem::path local = std::filesystem::current_path() / lsu::trim(lumq_initialize::Pref_File_Name);
  {
    gt::Responder box(Responses{{.kind = gt::RespondBox}});
    Steps steps({{d, [] {
                    // No local copy exists yet, so the load must report that in a box and leave
                    // the dialog open for the next press.
                    gt::PressButton(d, 1393);
                    gt::PressButton(d, 2);
                  }}});
    ASSERT_TRUE(command(40033));
    // Stops the test unless exactly one box came up, since its entry is read by index below.
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].title, "Loading preferences file");
    EXPECT_EQ(box.seen()[0].text, "ERROR: Local preferences file not found");
  }
  // A 3-D title applied and saved locally: the copy holds it, the global file is not written.
  const int g3d = lpd::Page_3D;
  Steps save({{d, [g3d] { gt::SelectTab(d, lpd::Tabs, g3d);
                 gt::TypeText(g3d, 1284, "Local title");
               }},
              {d, [] {
                 // Applied first, because the local save also writes the preferences and not the
                 // page's fields.
                 gt::PressButton(d, 1);
                 gt::PressButton(d, 1321);
                 gt::PressButton(d, 2);
               }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(save.done());
  ASSERT_TRUE(std::filesystem::exists(local));
  // Relies on a HOME that holds no preferences file when the test begins.
  EXPECT_FALSE(std::filesystem::exists(global_file()));
  // Loaded back over the defaults: into the preferences and the page.
  lp::Default_Graph_Preferences();
  // The load is pressed in one step, and the next is held back until the page shows the loaded
  // title.
  Steps load({{d, [] { gt::PressButton(d, 1393); }},
              {d, [g3d] { gt::SelectTab(d, lpd::Tabs, g3d);
                 EXPECT_EQ(gt::FieldText(g3d, 1284), "Local title");
                 gt::PressButton(d, 2);
               },
               [g3d] { return gt::FieldText(g3d, 1284) == "Local title"; }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(load.done());
  // No Apply was pressed after the load, so loading itself sets the preferences.
  EXPECT_EQ(lsu::trim(lp::Prefs.G3D_Title_Multi), "Local title");
}

TEST_F(PreferencesDialog, ApplyRedrawsTheGraphWithTheNewPlotColour) {
  write("peak.xy", {"a peak", "10 0", "20 100", "30 0"});
  start({"peak.xy"});
  const int blue = Prefs::rgb(0, 0, 200);
  // The curve rises from (10, 0) to (20, 100), so at X 12 it is at Y 20. The point (12, 90) lies
  // far above it and shows the plot's background. Checking it beforehand proves that the blue
  // comes from the dialog.
  ASSERT_FALSE(plotter_testing::near_colour(picture(), pixel_of(12.0, 90.0).toPoint(), blue));
  gt::Responder colour(Responses{{.kind = gt::RespondColour, .colour = blue}});
  const int g2d = lpd::Page_Graph2D;
  Steps steps({{d, [g2d] {
                  EXPECT_EQ(tabs()->currentIndex(), 1);  // mode "single": the graph 2D page
                  gt::PressButton(g2d, 1060);
                  gt::PressButton(d, 1);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
  EXPECT_EQ(lp::Prefs.G2D_Fore_Colour, blue);
  EXPECT_EQ(lp::Prefs.Excl_Colour, blue);  // "Match color with foreground" is on
  EXPECT_TRUE(plotter_testing::near_colour(picture(), pixel_of(12.0, 90.0).toPoint(), blue));
}

TEST_F(PreferencesDialog, ALoadedResultNamesItsFileAndStyleRowOnThePrfPage) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  start({result});
  ASSERT_TRUE(lumq_profiles::prf_loaded);
  // The expected name is taken from the loaded record at prf_index, so it follows whatever name
  // the reader stored.
  const std::string name = lsu::trim(lumq_profiles::profile_refl(lumq_profiles::prf_index).source_name);
  const int prf = lpd::Page_Prf;
  Steps steps({{d, [prf, name] {
                  EXPECT_EQ(tabs()->currentIndex(), 3);  // the PRF page in front
                  EXPECT_EQ(gt::FieldText(prf, 1241), name);
                  // The row number is right-aligned in five characters, and the comparison
                  // includes the blanks.
                  EXPECT_EQ(gt::FieldText(prf, 1240), "    1");
                  EXPECT_EQ(gt::FieldState(prf, 1243), gui::FieldEnabled);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
}

TEST_F(PreferencesDialog, TheChoosersSetTheProgramsAtOnceAndAFailedSaveIsShown) {
  start();
  const std::string viewer = (std::filesystem::current_path() / "viewer").string();
  const std::string suite = (std::filesystem::current_path() / "other").string();
  std::filesystem::create_directories(suite);
  // The answers must follow the order of the presses: viewer, folder, the cancelled compression
  // program, and last the message box of the failed save.
  gt::Responder choosers(Responses{{.kind = gt::RespondFile, .paths = {viewer}},
                                   {.kind = gt::RespondDirectory, .paths = {suite}},
                                   {.kind = gt::RespondFile, .confirm = false},
                                   {.kind = gt::RespondBox}});
  const int env = lpd::Page_Environment;
  Steps steps({{d, [env] {
                  gt::PressButton(env, 1392);  // PostScript viewer
                  gt::PressButton(env, 1237);  // "Search..."
                  gt::PressButton(env, 1646);  // compression program: cancelled
                }},
               {d, [] {
                  // HOME is changed only once the dialog is open, so the start still runs with the
                  // usual folder and just the save meets the impossible one.
                  setenv("HOME", "/proc/no-such-home", 1);  // no folder can be made there
                  gt::PressButton(d, 1076);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
  EXPECT_EQ(lsu::trim(lp::Ps_Viewer_Program), viewer);  // without Apply
  EXPECT_EQ(lsu::trim(lp::Refinement_Dir), suite);
  // The cancelled chooser must leave the earlier command in place.
  EXPECT_EQ(lsu::trim(lp::Compression_Program), "gzip -d");
  const auto& seen = choosers.seen();
  // Guards the reads by index that follow.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].title, "Select Quarvel Directory");
  EXPECT_EQ(seen[2].title, "Select Compression program");
  EXPECT_NE(seen[3].text.find("Trouble saving preferences! Check file!"), std::string::npos) << seen[3].text;
}

// Each page as the user sees it, written where PREFERENCES_SHOTS names (a folder).
TEST_F(PreferencesDialog, EveryPageShows) {
  start();
  // Null when the variable is not set; the pages are then still shown and checked, but no picture
  // is written.
  const char* folder = std::getenv("PREFERENCES_SHOTS");
  Steps steps({{d, [folder] {
                  for (int page : {lpd::Page_Environment, lpd::Page_Graph2D, lpd::Page_Profiles, lpd::Page_Prf,
                                   lpd::Page_Contour, lpd::Page_3D, lpd::Page_Surface, lpd::Page_QuickView}) {
                    EXPECT_TRUE(gt::SelectTab(d, lpd::Tabs, page));
                    const QImage shot = gt::GrabDialog(d);
                    EXPECT_FALSE(shot.isNull());
                    if (folder) shot.save(QString::fromStdString(std::string(folder) + "/page" + std::to_string(page) + ".png"));
                  }
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40033));
  ASSERT_TRUE(steps.done());
}

}  // namespace
