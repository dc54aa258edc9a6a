// Playing the loaded profiles: steps with Keep accumulate the profiles and the
// wrap starts again with one, a play without repeat stops by itself on the
// last profile, and closing gives back the profiles shown and the styles.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_dialogs_play.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
using plotter_testing::Plotter;

constexpr int dialog = lumq_dialogs::Playing_Dialog;

std::vector<int> shown() {
  std::vector<int> list;
  for (int i = 1; i <= lpr::nprof; ++i)
    if (lpr::shown(i)) list.push_back(i);
  return list;
}

// Runs the actions one after another, each some milliseconds after the one before.
void later(std::vector<std::pair<int, std::function<void()>>> actions, std::size_t k = 0) {
  if (k >= actions.size()) return;
  QTimer::singleShot(actions[k].first, [actions, k] {
    actions[k].second();
    later(actions, k + 1);
  });
}

TEST_F(Plotter, PlayingStepsKeepsWrapsStopsAndGivesTheGraphBack) {
  write("a.xy", {"a", "10 1", "20 2", "30 1"});
  start({"a.xy"});
  ASSERT_TRUE(command(40102));  // two copies of it
  ASSERT_TRUE(command(40102));
  ASSERT_EQ(lpr::nprof, 3);
  const std::vector<int> before = shown();
  auto& styles = lumq_preferences::Prefs.Profile_Styles;
  styles[1].Line_Colour = 12345;
  const auto styles_before = styles;
  std::vector<std::vector<int>> seen;
  bool same_style = false, play_enabled = false;
  const auto step = [] { gui::testing::PressButton(dialog, 1354); };
  later({{50, [&] {
            seen.push_back(shown());
            same_style = styles[1] == styles[0];
            gui::testing::ClickCheck(dialog, 1734);  // Keep
            step();
          }},
         {50, [&] { seen.push_back(shown()); step(); }},
         {50, [&] { seen.push_back(shown()); step(); }},
         {50, [&] {
            seen.push_back(shown());  // the wrap: one profile again
            gui::testing::ClickCheck(dialog, 1734);
            gui::testing::ClickCheck(dialog, 1353);  // no repeat
            gui::testing::SetValue(dialog, 1347, 100);  // 100 ms a profile
            gui::testing::PressButton(dialog, 1348);
          }},
         {800, [&] {
            seen.push_back(shown());
            play_enabled = gui::testing::FieldState(dialog, 1348) == gui::FieldEnabled;
            gui::testing::PressButton(dialog, 1351);
          }}});
  ASSERT_TRUE(command(40158));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], std::vector<int>{1});
  EXPECT_EQ(seen[1], (std::vector<int>{1, 2}));
  EXPECT_EQ(seen[2], (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(seen[3], std::vector<int>{1});
  EXPECT_EQ(seen[4], std::vector<int>{3});
  EXPECT_TRUE(same_style);
  EXPECT_TRUE(play_enabled);  // stopped by itself at the end
  EXPECT_EQ(shown(), before);
  EXPECT_TRUE(styles == styles_before);
}

}  // namespace
