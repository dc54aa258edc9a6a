// The excluded regions of several profiles: a band swept with the mouse and the
// Options command proposing their range in the insertion dialog, the profiles
// ticked getting it and a full one reported, and the administration dialog's
// tree, deletions with their confirmations, and insertion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "lumq_excluded_regions.h"
#include "lumq_graphics.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lgr = lumq_graphics;
namespace ler = lumq_excluded_regions;
using plotter_testing::Plotter;
using plotter_testing::Responses;
using plotter_testing::Steps;

// The text of a tree item, selected for it.
std::string tree_text(int id) {
  // Works through the selection, not by reading the item directly: the item is selected, then the
  // dialog is made the current one, because the query that follows names only the tree field. An
  // id that is not in the tree leaves another item, or -1, in `selected`, and the marker text
  // makes the comparison fail with the id in its message. Several steps call this only for the
  // selection it leaves, on which the Delete button then acts.
  gt::SelectTreeItem(ler::Admin_Dialog, ler::Regions_Tree, id);
  gui::WDialogSelect(ler::Admin_Dialog);
  int selected = -1;
  std::string text;
  gui::WDialogTreeSelected(ler::Regions_Tree, selected, &text);
  return selected == id ? text : "<no item " + std::to_string(id) + ">";
}

class Regions : public Plotter {
 protected:
  // Three profiles of X 10 to 39 (the first read, two copies of it), without regions.
  void three_profiles() {
    // A title line and 30 points: X runs from 10 to 39 in steps of 1, Y repeats 100, 110, 120,
    // 130, 140.
    std::vector<std::string> a = {"first"};
    for (int i = 0; i < 30; ++i) a.push_back(std::to_string(10 + i) + " " + std::to_string(100 + 10 * (i % 5)));
    write("a.xy", a);
    start({"a.xy"});
    // Each call adds one copy of the profile, so two calls give the three that the rest of the
    // fixture counts on.
    ASSERT_TRUE(command(40102));
    ASSERT_TRUE(command(40102));
    ASSERT_EQ(lpr::nprof, 3);
    for (int k = 1; k <= 3; ++k) lpr::profile_refl(k).nexcl = 0;
  }
  static void add(int k, float low, float high) {
    lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
    // The count is raised first because the regions are numbered from 1 and the new count is the
    // new region's index. Nothing here checks Max_Excluded, so callers must stay within it.
    ++r.nexcl;
    r.excl_low(r.nexcl) = low;
    r.excl_high(r.nexcl) = high;
  }
};

TEST_F(Regions, ASweptBandGoesToTheTickedProfilesAndAFullOneIsReported) {
  three_profiles();
  // Fills profile 2 to its limit with narrow regions, 1 to 1.5, 2 to 2.5 and so on, so that one
  // more cannot be taken.
  for (int j = 1; j <= lpr::Max_Excluded; ++j) add(2, j, j + 0.5f);
  ASSERT_TRUE(command(40110));
  // The middle of the Y range keeps the pointer within the plot's height for the whole sweep; only
  // X matters to the band.
  const float y = 0.5f * (lgr::Last_YMin + lgr::Last_YMax);
  double from = 0.0, to = 0.0;
  // Set up ahead of the mouse events, since the dialog comes up during the sweep. The range is
  // copied out here because it is compared after the dialog has been left.
  Steps steps({{ler::Insert_Dialog, [&] {
                  const int d = ler::Insert_Dialog;
                  gui::WDialogSelect(d);
                  gui::WDialogGetReal(1225, from);
                  gui::WDialogGetReal(1224, to);
                  EXPECT_EQ(gt::GridRows(d, 1228), 3);
                  // Cells are addressed by column, then row: this is the first column of the
                  // second profile, the next line the second column of the first.
                  EXPECT_EQ(gt::CellText(d, 1228, 1, 2), "<copy>");
                  EXPECT_EQ(gt::CellText(d, 1228, 2, 1), "DATA");
                  // Ticks all three profiles, the full one included, which is what brings up the
                  // report for profile 2.
                  gt::PressButton(d, 1332);
                  gt::PressButton(d, 1);
                }}});
  gt::Responder box(Responses{{.kind = gt::RespondBox}});
  mouse(QEvent::MouseButtonPress, pixel_of(25.0, y));  // right to left
  mouse(QEvent::MouseMove, pixel_of(15.0, y));
  mouse(QEvent::MouseButtonRelease, pixel_of(15.0, y));
  ASSERT_TRUE(steps.done());
  // The sweep began at 25 and ended at 15, yet the lower end must stand in the first field: the
  // dialog gets the ends in order, whatever the direction.
  EXPECT_LT(from, to);
  EXPECT_NEAR(from, 15.0, 0.1);
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Profile No     2 has too many Excluded Regions");
  EXPECT_EQ(lpr::profile_refl(2).nexcl, 100);
  // The full profile does not hold up the others: 1 before it and 3 after it both get the region.
  // The limits are compared with the dialog's values, as pixels give 15 and 25 only roughly.
  for (const int k : {1, 3}) {
    ASSERT_EQ(lpr::profile_refl(k).nexcl, 1) << k;
    EXPECT_FLOAT_EQ(lpr::profile_refl(k).excl_low(1), static_cast<float>(from));
    EXPECT_FLOAT_EQ(lpr::profile_refl(k).excl_high(1), static_cast<float>(to));
  }
}

TEST_F(Regions, TheInsertCommandRefusesAnEmptyRangeAndProfilesNotTicked) {
  three_profiles();
  // Each case breaks one rule alone. Equal limits are refused although a profile is ticked, and a
  // good range of 12 to 14 is refused because none is.
  for (const auto& [low, high, tick, expected] :
       std::vector<std::tuple<std::string, std::string, bool, std::string>>{
           {"12", "12", true, "ERROR: minimal X value >= maximal X value"},
           {"12", "14", false, "ERROR: No profile selected to add excluded region"}}) {
    Steps steps({{ler::Insert_Dialog, [&] {
                    gt::TypeText(ler::Insert_Dialog, 1225, low);
                    gt::TypeText(ler::Insert_Dialog, 1224, high);
                    if (tick) gt::ToggleCell(ler::Insert_Dialog, 1228, 3, 1);
                    gt::PressButton(ler::Insert_Dialog, 1);
                  }}});
    gt::Responder box(Responses{{.kind = gt::RespondBox}});
    ASSERT_TRUE(command(40151));
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, expected);
  }
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(lpr::profile_refl(k).nexcl, 0);
}

TEST_F(Regions, TheAdministrationTreeDeletesAndInsertsRegions) {
  three_profiles();
  add(1, 10.0f, 12.0f);
  add(1, 20.0f, 21.0f);
  add(1, 30.0f, 31.5f);
  add(2, 5.0f, 6.0f);
  // A profile's item has the id k * Item_Base, its regions that id plus their number, and the
  // placeholder of an empty profile that id plus No_Region.
  const int p1 = ler::Item_Base, p2 = 2 * ler::Item_Base, p3 = 3 * ler::Item_Base;
  const int d = ler::Admin_Dialog;
  const auto press = [d](int button) { return [d, button] { gt::PressButton(d, button); }; };
  // The answers are used in the order the questions come: Cancel, OK, OK. Another confirmation
  // earlier in the steps would shift them all.
  gt::Responder boxes(Responses{{.kind = gt::RespondBox, .button = 2}, {.kind = gt::RespondBox, .button = 1},
                                {.kind = gt::RespondBox, .button = 1}});
  // Makes a condition that holds a step back until the given number of confirmations has been
  // seen, so the second Delete is not pressed while the first question is still open.
  const auto after = [&boxes](std::size_t asked) { return [&boxes, asked] { return boxes.seen().size() == asked; }; };
  // Each step names a dialog, what to do in it and, where needed, a condition to wait for. The
  // order is fixed, as each step relies on the tree and selection left by the one before.
  Steps steps({
      {d,
       [&] {
         EXPECT_EQ(tree_text(p1), "a.xy");
         EXPECT_EQ(tree_text(p1 + 1), "( 1)     10.0000 /     12.0000");
         EXPECT_EQ(tree_text(p3 + ler::No_Region), "No excluded regions");
         // Called for its selection alone: region 2 becomes the item that Delete asks about, here
         // and in the next step.
         tree_text(p1 + 2);
         gt::PressButton(d, 1322);  // Cancel keeps region 2
       }},
      {d, press(1322), after(1)},  // OK deletes it
      {d, [&] { EXPECT_EQ(tree_text(p1 + 2), "( 2)     30.0000 /     31.5000"); },
       [&] { return !gt::SelectTreeItem(d, ler::Regions_Tree, p1 + 3); }},  // the tree rebuilt
      {d, [&] { tree_text(p2); gt::PressButton(d, 1322); }},                // all regions of profile 2
      {d, [&] { EXPECT_EQ(tree_text(p2 + ler::No_Region), "No excluded regions"); gt::PressButton(d, 1324); },
       [&] { return gt::SelectTreeItem(d, ler::Regions_Tree, p2 + ler::No_Region); }},
      {ler::Insert_Dialog,
       [&] {
         EXPECT_EQ(gt::FieldText(ler::Insert_Dialog, 1225), gt::FieldText(ler::Insert_Dialog, 1224));  // 0 and 0
         // Only the upper limit is typed; the lower one keeps its 0, which gives the region 0 to
         // 3.5 checked at the end.
         gt::TypeText(ler::Insert_Dialog, 1224, "3.5");
         gt::ToggleCell(ler::Insert_Dialog, 1228, 3, 3);
         gt::PressButton(ler::Insert_Dialog, 1);
       }},
      // Delete on the "No excluded regions" item of a profile asks nothing.
      {d, [&] { tree_text(p2 + ler::No_Region); gt::PressButton(d, 1322); gt::PressButton(d, 1); },
       [] { return !gt::DialogShown(ler::Insert_Dialog); }},
  });
  ASSERT_TRUE(command(40034));
  ASSERT_TRUE(steps.done());
  // Three questions for four presses of Delete: the press on the placeholder item added none.
  ASSERT_EQ(boxes.seen().size(), 3u);
  EXPECT_EQ(boxes.seen()[0].text, "Do you want to delete the excluded region\rNo   2 of profile: a.xy ?");
  EXPECT_EQ(boxes.seen()[2].text, "Do you want to delete ALL excluded regions\rof profile: <copy> ?");
  // Deleting region 2 of three closes the gap: 30 to 31.5 moves from place 3 to place 2.
  ASSERT_EQ(lpr::profile_refl(1).nexcl, 2);
  EXPECT_FLOAT_EQ(lpr::profile_refl(1).excl_low(2), 30.0f);
  EXPECT_FLOAT_EQ(lpr::profile_refl(1).excl_high(2), 31.5f);
  EXPECT_EQ(lpr::profile_refl(2).nexcl, 0);
  // Deleting all regions also clears the stored limits: the upper limit 6 of the former region
  // reads 0, not just the count.
  EXPECT_EQ(lpr::profile_refl(2).excl_high(1), 0.0f);
  ASSERT_EQ(lpr::profile_refl(3).nexcl, 1);
  EXPECT_FLOAT_EQ(lpr::profile_refl(3).excl_low(1), 0.0f);
  EXPECT_FLOAT_EQ(lpr::profile_refl(3).excl_high(1), 3.5f);
}

}  // namespace
