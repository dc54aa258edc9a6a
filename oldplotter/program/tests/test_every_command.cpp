// Every command number of lumeo's menus and of its two toolbars, carried out by the command routine
// with every part of the plotter installed as the program installs them, each on a fresh plot of
// one pattern with the log on: none says that it is not available, and each answers the user (a
// line logged, a dialog, a message, a window or a plot drawn anew, or the state the table names)
// unless the table names it as one that does nothing on such a plot.
#include "program_fixture.h"

#include "lmo_zoom.h"

#include <QImage>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace lumeo_program_testing;

// The commands that do nothing on a plot of one pattern of plain data, and why.
const std::map<int, const char*> silent = {
    {302, "the linear scale is already in force"},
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
    {2018, "steps through sequential distances: none are plotted"},
    {2019, "steps through sequential distances: none are plotted"},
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
    Plot();
    ASSERT_EQ(lp::nb_patterns, 1) << id;
    lp::message.clear();
    const std::size_t logged = LogSize();
    const auto windows = QApplication::topLevelWidgets().size();
    const QImage before = skt::GrabCanvas(mm::main_window);
    std::vector<std::string> shown = Run(id);
    if (!lp::message.empty()) shown.push_back(lp::message);
    for (const std::string& text : shown) EXPECT_EQ(text.find("not available"), std::string::npos) << id << ": " << text;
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
