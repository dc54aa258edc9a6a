// Every command number of lumeo's menus and of its two toolbars, carried out by the command routine
// with every part of the plotter installed as the program installs them, each on a plot of one
// pattern drawn, zoomed and refocused, with the log on: none says that it is not available, each
// answers the user (a line logged, a dialog, a message, a window or a plot drawn anew, or the state
// the table names) unless the table names it as one that does nothing on such a plot, and the
// dialogs it opens hold what the table of dialogs says. Then the menu states, the layout of the
// cell dialogs and the graduations of the settings.
#include "program_fixture.h"

#include "dialog_fixture.h"

#include "lmo_mous.h"
#include "lmo_zoom.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace lumeo_program_testing;

// The commands that do nothing on a plot of one pattern of plain data, and why.
const std::map<int, const char*> silent = {
    {302, "the linear scale is already in force"},
    {801, "writes the reflection texts: plain data have none"},
    {403, "saves the peaks of a search: there are none"},
    {404, "saves the peaks of a search: there are none"},
    {508, "turns a microstructure plot: none is shown"},
    {509, "saves a microstructure plot: none is shown"},
    {510, "turns a microstructure plot: none is shown"},
    {511, "saves a microstructure plot: none is shown"},
    {1134, "opens the user's first web link: the settings give none"},
    {1135, "opens the user's second web link: the settings give none"},
    {1136, "opens the user's third web link: the settings give none"},
    {1137, "opens the user's fourth web link: the settings give none"},
    {1138, "opens the user's fifth web link: the settings give none"},
    {2013, "steps through the reflections: plain data have none"},
    {2014, "steps through the reflections: plain data have none"},
    {2015, "steps through a series of result files: none is shown"},
    {2016, "steps through a series of result files: none is shown"},
    {2031, "steps through single-reflection scans: none are loaded"},
    {2032, "stops stepping through single-reflection scans: none are loaded"},
    {2033, "steps through single-reflection scans: none are loaded"},
};

// The commands whose answer is a state rather than a line logged or something shown.
const std::map<int, std::function<bool()>> answers = [] {
  std::map<int, std::function<bool()>> table;
  // The plot-window buttons log nothing; the window they set is the user's.
  for (int id = 2001; id <= 2012; ++id) table[id] = [] { return lmo_zoom::zoom_on; };
  table[706] = [] { return lumeo_settings::colored_tics; };
  return table;
}();

// The command ranges of the menus and toolbars, one test each (Exit, which ends the program, has the
// shell's tests).
struct command_range {
  const char* name;
  int first, last;
};
const command_range ranges[] = {{"File", 101, 134},       {"Plot", 201, 220},          {"Options", 302, 316},
                                {"Points", 401, 419},     {"XSpace", 501, 512},        {"Calculations", 601, 627},
                                {"Rietveld", 701, 709},   {"Text", 800, 821},          {"Applications", 901, 949},
                                {"Tools", 1001, 1009},    {"Help", 1101, 1139},        {"Toolbar", 2001, 2033}};

// What a dialog holds as it opens: its title, the texts of some of its items (leading and trailing
// blanks aside; "<dir>" stands for the scratch folder) and the states of some check boxes and radio
// buttons.
struct opened_dialog {
  int command;
  const char* title;
  std::vector<std::pair<int, std::string>> texts;
  std::vector<std::pair<int, int>> states = {};
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The pattern runs from 20 to 25 in steps of 0.05 (101 points), from 107.143 (as written) to 1000;
// the frame as drawn after the focus spans 21.5 to 23.5 and, its Y graduations rounded, 100 to 1000.
const opened_dialog opened[] = {
    {201, "Select X plot extrema:", {{1, "Xmin (20) :"}, {2, "21.5"}, {3, "Xmax (25) :"}, {4, "23.5"}}},
    {202,
     "Select plot extrema and graduations:",
     {{2, "Xmin (20) :"}, {3, "21"}, {5, "Xmax (25) :"}, {6, "24"}, {9, "0"}, {17, "Ymin (107.14299774) :"},
      {18, "150"}, {20, "Ymax (1000) :"}, {21, "900"}, {33, "5"}, {36, "5"}},
     {{10, 1}, {13, 1}, {16, 1}, {25, 1}, {28, 1}, {31, 1}}},  // automatic graduations
    {218, "Draw horizontal line:", {{1, "Enter Y value (100 - 1000) :"}, {2, "0"}, {3, "Draw horizontal line"}}, {{3, 0}}},
    {219, "Draw vertical line:", {{1, "Enter X value (21.5 - 23.5) :"}, {2, "0"}, {3, "Draw vertical line"}}, {{3, 0}}},
    {121,
     "Save data as XY file in a selected X range:",
     {{1, "2Theta_min (  20.00000 deg.) :"}, {2, "20.00000"}, {3, "2Theta_max (  25.00000 deg.) :"}, {4, "25.00000"}},
     {{5, 1}, {6, 0}}},
    {122,
     "Create INSTRM_0 file:",
     {{1, "2theta_min (   20.000000 deg.) :"}, {2, "20.000000"}, {4, "25.000000"},
      {5, "Step in 2theta (    0.050000 deg.):"}, {6, "0.050000"}},
     {{7, 1}, {8, 0}}},
    {212, "", {{1, "Frame width [0.2-0.8]:"}, {2, "0.70"}}},
    {501, " Enter wavelength (\u00c5):", {{1, "1- pattern.dat"}, {2, "1.54059803"}}},
    {512, " Enter new wavelength (\u00c5):", {{1, "2-"}, {2, "0"}}},
    {604, "  1- pattern.dat", {{1, "X multiplying coefficient:"}, {2, "1"}, {3, "Y multiplying coefficient:"}, {4, "1"}}},
    {608, "Normalization:", {{1, "Enter normalization rate: [100]:"}, {2, "100"}}},
    {401,
     "",
     {{1, "Peak threshold: [default= 0.02]:"}, {2, "0.02"}, {3, "Shoulder threshold: [default= 2.]:"}, {4, "2"},
      {5, "Background threshold: [default= 0.05]:"}, {6, "0.05"}, {13, "3"}},
     {{7, 1}, {8, 0}}},
    {405, "", {{1, "Background threshold: [default= 0.05]:"}, {2, "0.05"}, {4, "3"}}},
    {805,
     "Enter plot legend:",
     {{1, "X legend:"}, {2, "2 Theta (deg.)"}, {3, "Y legend:"}, {4, "Intensity (arb. units)"}, {6, ""}}},
    {203,
     "Enter 2theta zero shift values:",
     {{1, "Constant zero shift (z1):"}, {2, "0"}, {3, "Cos(Theta) dependent shift (z2):"}, {4, "0"},
      {5, "Sin(Theta) dependent shift (z3):"}, {6, "0"}}},
    {204, "Enter X and Y shift values:", {{1, "X shift:"}, {2, "0"}, {3, "Y shift:"}, {4, "0"}}},
    {216, "", {{1, "Number of excluded regions (<10):"}, {2, "0"}}},
    {606, "", {{1, "Number of iterations for smoothing procedure:"}, {2, "1"}}},
    {607, "", {{1, "Number of points in window for Fourier filtering:"}, {2, "0"}}},
    {310, "  1- <dir>/pattern.dat", {{1, "Select pattern style:"}}},
    {311, "  1- <dir>/pattern.dat", {{1, "Select pen width:"}, {2, "1"}}},
    {1006,
     "Enter HKL generation parameters:",
     // (the cell and wavelength are the last ones given in the run, from a control file edited say)
     {{1, "TITLE :"}, {3, "a (A):"}, {15, "Enter wavelength (A):"}, {18, "0"}, {20, "180"}}},
};

// Compares what a dialog showed as it opened with what the table says it holds.
void ExpectOpenedAsSaid(const opened_dialog& want, const skt::SeenDialog& seen, const fs::path& dir) {
  const auto placed = [&dir](std::string text) {
    if (const auto at = text.find("<dir>"); at != std::string::npos) text.replace(at, 5, dir.string());
    return text;
  };
  EXPECT_EQ(seen.title, placed(want.title));
  for (const auto& [item, text] : want.texts) {
    ASSERT_LE(item, seen.items);
    EXPECT_EQ(Trimmed(seen.texts[item - 1]), placed(text)) << "item " << item;
  }
  for (const auto& [item, state] : want.states) EXPECT_EQ(seen.states[item - 1], state) << "item " << item;
}

class LumeoEveryCommand : public LumeoProgramTest, public ::testing::WithParamInterface<command_range> {};

TEST_P(LumeoEveryCommand, NoneIsUnavailableAndEachAnswers) {
  const command_range& range = GetParam();
  Start();
  setenv("PATH", "", 1);  // no outside program is started by this test
  std::set<int> ids;
  for (const int id : mm::menu_command_numbers()) ids.insert(id);
  for (const auto* bar : {&mm::powder_toolbar, &mm::single_crystal_toolbar})
    for (const auto& button : *bar)
      if (button.id) ids.insert(button.id);
  int tried = 0;
  for (const int id : ids) {
    if (id < range.first || id > range.last) continue;
    ++tried;
    DrawZoomAndFocus();
    ASSERT_EQ(lp::nb_patterns, 1) << id;
    ASSERT_FLOAT_EQ(lmo_zoom::plot_x_min, 21.5f) << "the focus kept";
    lp::message.clear();
    const std::size_t logged = LogSize();
    const auto windows = QApplication::topLevelWidgets().size();
    const QImage before = skt::GrabCanvas(mm::main_window);
    std::vector<std::string> shown = Run(id);
    if (!lp::message.empty()) shown.push_back(lp::message);
    for (const std::string& text : shown) EXPECT_EQ(text.find("not available"), std::string::npos) << id << ": " << text;
    // The dialog it opens holds what the plot as it stands gives it.
    const auto want = std::find_if(std::begin(opened), std::end(opened), [id](const auto& o) { return o.command == id; });
    if (want != std::end(opened)) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(dialogs_.empty()) << "no dialog";
      if (!dialogs_.empty()) ExpectOpenedAsSaid(*want, dialogs_.front(), dir_);
    }
    const bool answered = LogSize() != logged || !shown.empty() || seen_dialogs_ > 0 ||
                          QApplication::topLevelWidgets().size() != windows || skt::GrabCanvas(mm::main_window) != before;
    if (const auto quiet = silent.find(id); quiet != silent.end())
      EXPECT_FALSE(answered) << id << " " << quiet->second;
    else if (const auto answer = answers.find(id); answer != answers.end())
      EXPECT_TRUE(answer->second()) << id << " does nothing";
    else
      EXPECT_TRUE(answered) << id << " does nothing";
  }
  EXPECT_GT(tried, 5) << range.name;
  setenv("PATH", "/usr/bin:/bin", 1);
}

INSTANTIATE_TEST_SUITE_P(Menus, LumeoEveryCommand, ::testing::ValuesIn(ranges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class LumeoDialogsOpened : public LumeoProgramTest {};

// The dialogs of the hkl generation and of the cell volume: none of their items overlaps another,
// their texts are whole, and the list of the space groups stays clear of the buttons.
TEST_F(LumeoDialogsOpened, TheCellDialogsAreLaidOut) {
  Start();
  for (const auto& [command, items] : {std::pair{1006, 24}, {1007, 14}}) {
    Run(command, {}, {{.look = [items](QDialog* d) { lumeo_dialog_testing::ExpectLaidOut(d, items); }, .escape = true}});
    EXPECT_EQ(dialogs_.size(), 1u) << command;
  }
}

// Before any window is set, the zoom dialog proposes the data's.
TEST_F(LumeoDialogsOpened, TheZoomDialogOfAFreshPlotProposesTheData) {
  Start();
  Plot();
  Run(202);
  ASSERT_EQ(dialogs_.size(), 1u);
  for (const auto& [item, value] : {std::pair{3, "20"}, {6, "25"}, {18, "107.14299774"}, {21, "1000"}})
    EXPECT_EQ(Trimmed(dialogs_[0].texts[item - 1]), value) << item;
}

// The linear fit asks in a dialog of its own whether all points are fitted; on No, one check box
// per point, all ticked; on Yes, nothing more.
TEST_F(LumeoDialogsOpened, TheLinearFitAsksForAllPointsThenForEach) {
  Start();
  Plot();
  const std::vector<std::string> shown = Run(626);
  EXPECT_TRUE(shown.empty()) << shown.front();
  ASSERT_EQ(dialogs_.size(), 2u);
  EXPECT_EQ(dialogs_[0].title, "Fit all points ?");
  EXPECT_EQ(dialogs_[0].items, 2);
  EXPECT_EQ(dialogs_[1].title, "Select points for the linear fit");
  ASSERT_EQ(dialogs_[1].items, 101 + 2);
  EXPECT_EQ(Trimmed(dialogs_[1].texts[100]), "101:");
  EXPECT_EQ(dialogs_[1].states[0], 1);
  Run(626, {}, {{.clicks = {1}}});
  EXPECT_EQ(dialogs_.size(), 1u) << "Yes fits all points";
}

// The menu entries as the plot of one pattern of plain data leaves them (enabled, or greyed), after
// an automatic peak search has found its peaks, and after a reset.
TEST_F(LumeoDialogsOpened, TheMenusFollowWhatIsPlotted) {
  Start();
  const auto state_of = [](int id) {
    const second_kit::MenuItemRecord* item = mm::menu_item(id);
    return item ? item->state & second_kit::MenuItemGreyed : -1;
  };
  const auto expect = [&](std::initializer_list<std::pair<int, int>> ranges, int state, const char* when) {
    for (const auto& [first, last] : ranges)
      for (int id = first; id <= last; ++id)
        if (id != 118 && id != 124 && id != 131 && id != 206 && id != 410) {
          EXPECT_EQ(state_of(id), state) << id << " " << when;
        }
  };
  constexpr int on = 0, off = second_kit::MenuItemGreyed;
  Plot();
  expect({{110, 110}, {115, 117}, {119, 122}, {125, 130}, {132, 134}, {201, 203}, {205, 205}, {212, 213}, {216, 219},
          {302, 311}, {316, 316}, {401, 401}, {403, 409}, {411, 416}, {501, 507}, {512, 512}, {601, 612}, {616, 622},
          {627, 627}, {800, 800}, {803, 819}, {821, 821}},
         on, "one pattern plotted");
  expect({{113, 113}, {204, 204}, {207, 211}, {402, 402}, {417, 419}, {508, 511}, {613, 613}, {626, 626}, {701, 709},
          {801, 802}, {820, 820}},
         off, "one pattern plotted");
  EXPECT_EQ(mm::menu_item(803)->state, second_kit::MenuItemChecked) << "the file names are written on the plot";
  // A second pattern read: the commands of one plotted pattern are greyed until the choice of the
  // files plotted leaves one.
  lmo_file::open_chosen_file(101, (dir_ / "pattern.dat").string(), 1);
  expect({{605, 605}, {610, 612}}, off, "two patterns plotted");
  Run(113, {}, {{.clicks = {2, 3}}});
  expect({{605, 605}, {610, 612}}, on, "one of two patterns plotted");
  Plot();
  Run(401, {}, {{.clicks = {16}}});
  expect({{417, 419}, {801, 801}}, on, "after the peak search");
  // A refinement profile read is of its kind: its curves keep their order and carry no error bars,
  // excluded regions or wavelength of the user's. The reset before the next plot forgets the kind.
  WriteProfile("profile.prf", 20.0);
  Plot("profile.prf", 101);
  expect({{211, 211}, {213, 213}, {216, 216}, {501, 501}}, off, "a refinement profile");
  Plot();
  expect({{213, 213}, {216, 216}, {501, 501}}, on, "a pattern after a refinement profile");
  // A multi-detector file of seven sections of ten counters: its sections are chosen, its sigmas
  // are of no one pattern's.
  {
    std::string file;
    for (int k = 1; k <= 7; ++k) file += "header " + std::to_string(k) + "\n";
    for (int r = 0; r < 3; ++r) {
      file += "1 0.5";
      for (int g = 0; g < 7; ++g) file += " " + std::to_string(10 + 20 * g + r);
      file += "\n";
      for (int c = 1; c <= 70; ++c) file += std::to_string(1000 * r + c) + (c % 10 == 0 ? "\n" : " ");
    }
    std::ofstream(dir_ / "q85.mpd") << file;
  }
  Plot("q85.mpd", 53);
  ASSERT_EQ(lp::nb_patterns, 70);
  expect({{114, 114}}, on, "a multi-detector file");
  expect({{213, 213}}, off, "a multi-detector file");
  Run(127);
  expect({{110, 110}, {127, 129}}, on, "after a reset");
  expect({{113, 113}, {116, 117}, {119, 123}, {125, 126}, {130, 130}, {132, 134}, {201, 205}, {207, 211}, {213, 213},
          {216, 218}, {302, 311}, {316, 316}, {401, 409}, {411, 419}, {501, 512}, {601, 613}, {616, 622}, {626, 626},
          {701, 709}, {800, 821}},
         off, "after a reset");
}

// What the commands of a plot of one pattern say when they lack what they work on: the exports of
// points without points, or with fewer than the indexing programs need, or not in 2theta, each in
// a warning box with its exclamation icon, the warning logged; and a difference, which needs two
// plotted curves, does nothing.
TEST_F(LumeoDialogsOpened, TheRefusalsSayWhatIsMissing) {
  Start();
  const struct {
    int command;
    int points;   // points selected with the mouse
    int x_space;  // the plot's X space
    const char* said;
  } cases[] = {
      {407, 0, 1, "!No selected background points !"},
      {409, 0, 1, "!No selected points !"},
      {411, 0, 1, "!No selected peaks !"},
      {412, 0, 1, "!No selected peaks !"},
      {413, 0, 1, "!No selected peaks !"},
      {413, 5, 1, "!20 selected peaks are necessary to run ITO!"},
      {414, 0, 1, "!No selected peaks !"},
      {414, 5, 3, "! Data have to be displayed in 2theta!"},
      {414, 5, 1, "!20 selected peaks are necessary to run McMaille!"},
      {415, 0, 1, "!No selected points !"},
      {416, 0, 1, "!No selected points !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Plot();
    for (int k = 0; k < c.points; ++k) lmo_mous::select_point_X.push_back(21.0f + 0.2f * k);
    lmo_mous::select_point_Y.assign(lmo_mous::select_point_X.size(), 500.0f);
    lmo_mous::nb_selected_points = c.points;
    lp::X_space = c.x_space;
    lp::message.clear();
    const std::size_t logged = LogSize();
    Run(c.command, {{.kind = gui::testing::RespondBox, .button = 1}});
    EXPECT_EQ(lp::message, c.said);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, "Lumeo message:");
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Warning);
    EXPECT_NE(Log().substr(logged).find(" => " + std::string(c.said) + "\n \n"), std::string::npos)
        << Log().substr(logged);
    lmo_mous::select_point_X.clear(), lmo_mous::select_point_Y.clear();
    lmo_mous::nb_selected_points = 0;
    lp::X_space = 1;
  }
  Plot();
  lp::message.clear();
  Run(602);
  EXPECT_EQ(lp::message, "") << "no difference of one curve";
  EXPECT_EQ(lp::extra_pattern, 0);
}

// An averaged curve of two plotted patterns is offered to "save Sup file" (117), which two plotted
// patterns alone leave greyed.
TEST_F(LumeoDialogsOpened, TheAveragedCurveCanBeSavedAsASupFile) {
  Start();
  const auto enabled = [](int id) {
    const second_kit::MenuItemRecord* item = mm::menu_item(id);
    return item && (item->state & second_kit::MenuItemGreyed) == 0;
  };
  Plot();
  std::filesystem::copy_file(dir_ / "pattern.dat", dir_ / "second.dat", std::filesystem::copy_options::overwrite_existing);
  lmo_file::open_chosen_file(101, (dir_ / "second.dat").string(), 1);
  mm::modification_menus();
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_FALSE(enabled(117));
  Run(603);
  EXPECT_EQ(lp::extra_pattern, 1);
  EXPECT_TRUE(enabled(117));
}

// The reflection-text entries as what is plotted leaves them: "Write reflexions text" (801) reaches
// the per-phase dialog of a refinement profile, and the font of the (hkl) indices (820) is offered
// while reflection texts are written, a reflections file read or a box of that dialog ticked.
TEST_F(LumeoDialogsOpened, TheReflectionTextEntriesFollowWhatIsPlotted) {
  Start();
  WriteProfile("profile.prf", 20.0);
  std::ofstream(dir_ / "refl.txt") << "21.5 (1 0 0)\n23.0 (1 1 0)\n";
  const auto enabled = [](int id) {
    const second_kit::MenuItemRecord* item = mm::menu_item(id);
    return item && (item->state & second_kit::MenuItemGreyed) == 0;
  };
  const struct {
    const char* plotted;
    std::function<void()> plot;
    bool text_entry, font_entry;  // 801, 820
  } cases[] = {
      {"a pattern", [&] { Plot(); }, false, false},
      {"a refinement profile", [&] { Plot("profile.prf", 101); }, true, false},
      {"a reflections file over a pattern",
       [&] {
         Plot();
         Run(800, {{.kind = gui::testing::RespondFile, .paths = {(dir_ / "refl.txt").string()}}});
       },
       true, true},
      {"a refinement profile, the indices of its phase ticked",
       [&] {
         Plot("profile.prf", 101);
         Run(801, {}, {{.clicks = {3, 6}}});
       },
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plotted);
    c.plot();
    EXPECT_EQ(enabled(801), c.text_entry);
    EXPECT_EQ(enabled(820), c.font_entry);
  }
  // The per-phase dialog of the refinement profile: its header and the row of its one phase.
  Plot("profile.prf", 101);
  Run(801);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "- Reflexion text -");
  ASSERT_EQ(dialogs_[0].items, 7);
  EXPECT_EQ(dialogs_[0].texts[0], " Phase      Write indices     Write position     Write d(A)");
  EXPECT_EQ(dialogs_[0].texts[1], " 1:");
}

// The numbers of graduations of the settings file are those the plot and its dialogs use, and those
// chosen in the graduations dialog are saved with the settings.
TEST_F(LumeoDialogsOpened, TheGraduationsOfTheSettingsAreThoseOfThePlot) {
  std::ofstream(dir_ / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n\n[GRADUATIONS]\n 2 3 4 2\n";
  Start();
  Plot();
  Run(306);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Select numbers of X and Y graduations:");
  for (const auto& [item, value] : {std::pair{3, "2"}, {6, "3"}, {9, "4"}, {12, "2"}})
    EXPECT_EQ(Trimmed(dialogs_[0].texts[item - 1]), value) << item;
  Run(202);
  EXPECT_EQ(Trimmed(dialogs_[0].texts[8]), "2") << "the zoom dialog's major X intervals";
  EXPECT_EQ(dialogs_[0].states[9], 0) << "not automatic";
  EXPECT_EQ(Trimmed(dialogs_[0].texts[32]), "4");
  // Automatic X graduations from the zoom dialog, saved.
  Run(202, {}, {{.clicks = {10, 38}}});
  Run(129, {{.kind = gui::testing::RespondBox, .button = 1}, {.kind = gui::testing::RespondBox, .button = 1}});
  const std::string saved = suite_testing::read_file(dir_ / "lumeo.set");
  EXPECT_NE(saved.find("[GRADUATIONS]\n   0  3\n"), std::string::npos) << saved;
  // A description of the formats is written as it stands, its leading blank kept.
  EXPECT_NE(saved.find("\n       1     *.XY;*.DAT;*.BGR;*.EPF;*.XYN        !  1. X,Y data + INSTRM=10\n"),
            std::string::npos)
      << saved;
}

}  // namespace
