// The Profiles menu's dialogs over the list of loaded profiles: deleting the
// ticked ones after the confirmation, sorting by temperature or typed keys
// (stable in both orders), and choosing the profiles drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_graph_modes.h"
#include "lumq_profile_lists.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lpl = lumq_profile_lists;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;
using plotter_testing::Steps;

// Runs the delete, sort and show dialogs over five small profiles and compares the store before
// and after. five_profiles comes first in each test: it writes the files, starts the plotter,
// loads them by command 40014 and sets the temperatures directly in the store. A test then opens a
// dialog by command, acts through queued steps and reads the result with names() or from the
// records. The store and the grid rows count from 1, the vectors from 0, so profile i is entry i -
// 1.
class Lists : public Plotter {
 protected:
  // Five profiles p1.xy .. p5.xy at the temperatures given.
  void five_profiles(std::vector<float> temperatures) {
    std::vector<std::string> paths;
    for (int k = 1; k <= 5; ++k) {
      std::vector<std::string> lines = {"profile " + std::to_string(k)};
      // Each profile gets its own range of Y, for example 300 to 309 for the third.
      for (int i = 0; i < 10; ++i) lines.push_back(std::to_string(10 + i) + " " + std::to_string(100 * k + i));
      paths.push_back(write("p" + std::to_string(k) + ".xy", lines));
    }
    start();
    gt::Responder files(Responses{{.kind = gt::RespondFile, .paths = paths}});
    ASSERT_TRUE(command(40014));
    ASSERT_EQ(lpr::nprof, 5);
    // Set after loading, as the files carry only X and Y. The vector must hold five values, since
    // the index is not checked.
    for (int i = 1; i <= 5; ++i) lpr::profiles(i).t_sample = temperatures[static_cast<std::size_t>(i - 1)];
  }
  static std::vector<std::string> names() {
    std::vector<std::string> n;
    for (int i = 1; i <= lpr::nprof; ++i) n.push_back(lsu::trim(lpr::profile_refl(i).source_name));
    return n;
  }
};

TEST_F(Lists, DeletingTheTickedProfilesKeepsTheOrderOfTheOthers) {
  five_profiles({1, 2, 3, 4, 5});
  // Names are copied beforehand, because deleting moves the records.
  const std::vector<std::string> before = names();
  const int d = lpl::Delete_Dialog;
  {
    // The first box is answered No, which must leave the list alone and return to the dialog with
    // its ticks; the second is answered Yes.
    gt::Responder boxes(Responses{{.kind = gt::RespondBox, .button = 2}, {.kind = gt::RespondBox, .button = 1}});
    // The column comes before the row: rows 2 and 4 are before[1] and before[3].
    Steps steps({{d, [d] { gt::ToggleCell(d, 1220, 2, 2); }},
                 {d, [d] { gt::ToggleCell(d, 1220, 2, 4); }},
                 {d, [d] { gt::PressButton(d, 1); }},  // No: back to the dialog
                 {d, [d] { gt::PressButton(d, 1); }}});
    ASSERT_TRUE(command(40037));
    ASSERT_TRUE(steps.done());
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[0].text, "The following profiles will be delete:\r\r" + before[1] + "\r" + before[3] +
                                        "\r\rAre you sure?");
    EXPECT_EQ(names(), (std::vector<std::string>{before[0], before[2], before[4]}));
    EXPECT_EQ(lpl::Deleted_Count, 2);
    // Three profiles remain, so slots 4 and 5 are beyond the count and must have been cleared.
    EXPECT_EQ(lpr::profiles(4).npts, 0);
    EXPECT_TRUE(lsu::is_blank(lpr::profile_refl(5).source_name));
  }

  // Every profile ticked: the store is reset.
  gt::Responder yes(Responses{{.kind = gt::RespondBox, .button = 1}});
  Steps all({{d, [d] { gt::PressButton(d, 1409); }}, {d, [d] { gt::PressButton(d, 1); }}});
  ASSERT_TRUE(command(40037));
  EXPECT_EQ(lpr::nprof, 0);
  EXPECT_TRUE(lumq_graph_modes::Mode_Is("none"));
}

TEST_F(Lists, SortingByTemperatureIsStableAndByTypedKeysLeavesTheRecords) {
  // Profiles 1 and 3 share the temperature 300, which makes a sort that swaps equal keys visible.
  five_profiles({300, 10, 300, 5, 20});
  const std::vector<std::string> n = names();
  const int d = lpl::Sort_Dialog;
  // Each run applies once and returns; what is typed is read by its Apply.
  const auto sort_with = [d](std::function<void()> choices) {
    Steps steps({{d, [d, choices] {
                    choices();
                    gt::PressButton(d, 1320);
                    gt::PressButton(d, 1);
                  }}});
    EXPECT_TRUE(command(40025));
    EXPECT_TRUE(steps.done());
    return names();
  };
  const std::vector<std::string> ascending = sort_with([] {});
  const std::vector<std::string> descending = sort_with([d] { gt::ClickCheck(d, 1291); });
  const std::vector<std::string> custom = sort_with([d] {
    gt::ClickCheck(d, 1023);
    // Rows 1 to 5 get the keys 5 to 1, so an ascending sort turns the present order round.
    for (int i = 1; i <= 5; ++i) gt::EditCell(d, 1290, 4, i, std::to_string(6 - i));  // reverses
    gt::EditCell(d, 1290, 3, 1, "-50");  // a typed temperature is no stored one
  });
  EXPECT_EQ(ascending, (std::vector<std::string>{n[3], n[1], n[4], n[0], n[2]}));   // 5, 10, 20, 300, 300
  EXPECT_EQ(descending, (std::vector<std::string>{n[0], n[2], n[4], n[1], n[3]}));  // equal keys keep their order
  // The descending run left n[0], n[2], n[4], n[1], n[3], and this is exactly that order reversed.
  EXPECT_EQ(custom, (std::vector<std::string>{n[3], n[1], n[4], n[2], n[0]}));
  // Looks at every record, since the sort has moved the one whose row was edited.
  for (int i = 1; i <= 5; ++i) EXPECT_NE(lpr::profiles(i).t_sample, -50.0f);
}

TEST_F(Lists, ShowChoosesTheProfilesDrawnAndLeavesTheResultSwitchesWithoutOne) {
  five_profiles({1, 2, 3, 4, 5});
  const int d = lpl::Show_Dialog;
  Steps steps({{d, [d] {
                  // The switches for a refinement result are disabled, as only plain profiles are
                  // loaded.
                  EXPECT_EQ(gt::FieldState(d, 1040), gui::FieldDisabled);
                  // A loaded profile is drawn by default, so the toggle below hides the second
                  // one.
                  EXPECT_EQ(gt::CellChecked(d, 1033, 3, 2), 1);
                  gt::ToggleCell(d, 1033, 3, 2);
                  gt::PressButton(d, 1);
                  gt::PressButton(d, 2);
                }}});
  ASSERT_TRUE(command(40023));
  ASSERT_TRUE(steps.done());
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lpr::shown(i), i != 2) << i;
}

}  // namespace
