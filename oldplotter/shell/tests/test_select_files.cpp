// The choice of the patterns plotted: the two layouts of the selection, what
// OK and Cancel leave, and the "Select files" command.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>

#include <cstdlib>

namespace {

namespace lp = lumeo_params;
namespace skt = second_kit::testing;
namespace b0 = lmo_box0;
using lumeo_dialog_testing::ExpectLaidOut;

// Holds made-up patterns, runs the selection dialogs on them and checks the trace flags, the
// number shown, the current pattern and the legend. Dialogs called directly take their size from
// lmo_box::nb_item, so a test sets it after Hold; command 113 works it out itself. The labelled
// layouts need one item per pattern plus OK and Cancel. Calling Hold again ticks every pattern and
// restores the legend, which gives the next step a fresh start.
class LumeoSelectFiles : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  // n patterns held, all plotted, pattern i named "p<i>.dat" (pattern 7 "sample.dat   ", 9 blank).
  void Hold(int n, int extra = 0) {
    // Set before allocate_arrays, which has to run before any flag or name is written. 80 is more
    // than any test here holds.
    lp::Max_Patterns = 80;
    lp::allocate_arrays();
    lp::nb_patterns = n;
    // Computed patterns are numbered after the loaded ones: with 21 loaded and one computed, the
    // latter is 22.
    lp::extra_pattern = extra;
    for (int i = 1; i <= n + extra; ++i) {
      lp::trace_pattern(i) = 1;
      lp::data_file_features(i).short_name = "p" + std::to_string(i) + ".dat";
    }
    // Trailing blanks and an empty name, to show that labels are trimmed: "  7- sample.dat" and "
    // 9-".
    if (n >= 7) lp::data_file_features(7).short_name = "sample.dat   ";
    if (n >= 9) lp::data_file_features(9).short_name = "";
    b0::multi_columns = b0::qvseq_hkl_plot = false;
    // A start other than 2 or 7, so that a change to the first ticked pattern can be seen.
    b0::current_pattern = 5;
    b0::main_legend = "legend";
  }
  void TearDown() override {
    lp::nb_patterns = lp::extra_pattern = 0;
    LumeoDialogTest::TearDown();
  }
  int Shown(int i) const { return lp::trace_pattern(i); }
};

TEST_F(LumeoSelectFiles, LabelledBoxesInColumnsOfTwentyAndWhatOkAndCancelLeave) {
  int width20 = 0, width21 = 0;
  std::string label7, label9;
  Hold(20);
  lmo_box::nb_item = 22;
  {
    // The width is read while the dialog is open; it is that of one full column and the measure
    // for the next showing.
    skt::ItemResponder responder({{.look = [&](QDialog* d) { width20 = d->width(); }, .escape = true}});
    b0::new_dialog_box_select_files();
  }
  Hold(21, 1);
  // 21 loaded, one computed and two buttons: item 22 is the computed pattern, 23 OK and 24 Cancel.
  lmo_box::nb_item = 24;
  {
    // Unticks 1, 3 and the computed pattern 22, then OK.
    skt::ItemResponder responder({{.look =
                                       [&](QDialog* d) {
                                         ExpectLaidOut(d, 24);
                                         width21 = d->width();
                                         label7 = qobject_cast<QAbstractButton*>(skt::ItemWidget(d, 7))
                                                      ->text().toStdString();
                                         label9 = qobject_cast<QAbstractButton*>(skt::ItemWidget(d, 9))
                                                      ->text().toStdString();
                                       },
                                   .clicks = {1, 3, 22, 23}}});
    b0::new_dialog_box_select_files();
    EXPECT_EQ(responder.seen()[0].title, "Select files to plot -");
  }
  EXPECT_NEAR(width21, 2 * width20, 2) << "a 21st pattern opens a second column";
  EXPECT_EQ(label7, "  7- sample.dat");
  EXPECT_EQ(label9, "  9-");
  EXPECT_TRUE(b0::select_files_ok);
  // 22 patterns less the three unticked.
  EXPECT_EQ(b0::n_patterns_shown, 19);
  // Pattern 5 is still ticked, yet the first ticked one, 2, becomes current.
  EXPECT_EQ(b0::current_pattern, 2);
  EXPECT_EQ(Shown(1) + Shown(3) + Shown(22), 0);
  EXPECT_EQ(Shown(2) + Shown(21), 2);
  EXPECT_EQ(b0::main_legend, "legend");

  // Cancel after clicks: nothing changes, and the count is of the loaded patterns.
  {
    skt::ItemResponder responder({{.clicks = {2, 4, 24}}});
    b0::new_dialog_box_select_files();
  }
  EXPECT_FALSE(b0::select_files_ok);
  // Counts the 21 loaded patterns without the computed one, even though 1 and 3 are still off.
  EXPECT_EQ(b0::n_patterns_shown, 21);
  // Patterns 2 and 4 stay on in spite of the clicks, and 1 stays off from the OK before.
  EXPECT_EQ(Shown(2) + Shown(4) + Shown(1), 2);
  EXPECT_EQ(b0::current_pattern, 2);

  // Only pattern 7 left: it names the legend, unless an hkl list is plotted; none left.
  for (const bool hkl : {false, true}) {
    Hold(21);
    lmo_box::nb_item = 23;
    // Must come after Hold, which clears this flag.
    b0::qvseq_hkl_plot = hkl;
    std::vector<int> clicks;
    // Unticks all but 7; item 22 is then OK, as there is no computed pattern here.
    for (int i = 1; i <= 21; ++i)
      if (i != 7) clicks.push_back(i);
    clicks.push_back(22);
    skt::ItemResponder responder({{.clicks = clicks}});
    b0::new_dialog_box_select_files();
    EXPECT_EQ(b0::n_patterns_shown, 1);
    EXPECT_EQ(b0::current_pattern, 7);
    // The name is held with trailing blanks, so the legend is trimmed before it is compared.
    EXPECT_EQ(macros::trimmed(b0::main_legend), hkl ? "legend" : "sample.dat");
  }
  Hold(21);
  {
    std::vector<int> clicks;
    for (int i = 1; i <= 21; ++i) clicks.push_back(i);
    clicks.push_back(22);
    skt::ItemResponder responder({{.clicks = clicks}});
    b0::new_dialog_box_select_files();
  }
  EXPECT_EQ(b0::n_patterns_shown, 0);
  EXPECT_EQ(b0::current_pattern, 5) << "no pattern ticked: the current one stays";
}

TEST_F(LumeoSelectFiles, BareBoxesWithLabelsForTheColumnsOfAFile) {
  Hold(25);
  // Set after Hold, which resets it; it also changes the title from files to columns.
  b0::multi_columns = true;
  // Each of the 25 patterns takes two items, a box and a label, and the buttons two more. The box
  // of pattern i is item 2i - 1, so items 1 and 49 are patterns 1 and 25, and 51 is OK.
  lmo_box::nb_item = 52;
  skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 52); }, .clicks = {1, 49, 51}}});
  b0::dialog_box_select_files();
  EXPECT_EQ(responder.seen()[0].title, "Select columns to plot -");
  EXPECT_EQ(responder.seen()[0].items, 52);
  EXPECT_EQ(Shown(1) + Shown(25), 0);
  EXPECT_EQ(b0::n_patterns_shown, 23);
  EXPECT_EQ(b0::current_pattern, 2);
  EXPECT_EQ(b0::main_legend, "legend") << "this layout leaves the legend";
}

TEST_F(LumeoSelectFiles, TheCommandChoosesTheDialogByTheNumberOfPatterns) {
  lp::command_file_run = true;  // messages recorded, not shown
  Hold(35);
  {
    skt::ItemResponder responder({{.clicks = {1, 36}}});
    lp::message.clear();
    lumeo_commands::rw_control(113, menu_module::main_window, 0, 0);
    EXPECT_EQ(responder.seen().size(), 1u);
    // Set by the command itself: 35 patterns and two buttons, which makes item 36 OK.
    EXPECT_EQ(lmo_box::nb_item, 37);
    EXPECT_EQ(Shown(1), 0);
    // Hold had put "legend" there; the command empties it, while the dialogs called directly leave
    // it when several patterns remain.
    EXPECT_TRUE(b0::main_legend.empty());
    EXPECT_NE(lp::message.find("not available yet"), std::string::npos) << "then the plot is drawn";
  }
  // A single pattern leaves nothing to choose, so no dialog opens. With five, the dialog gets no
  // scripted answer and ends as a Cancel.
  for (const int n : {1, 5}) {
    Hold(n);
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{});
    lp::message.clear();
    lumeo_commands::rw_control(113, menu_module::main_window, 0, 0);
    EXPECT_EQ(responder.seen().size(), n == 5 ? 1u : 0u) << n;
    if (n == 5) {
      EXPECT_EQ(responder.seen()[0].items, 7);
    }
    EXPECT_EQ(lp::message, "") << "a cancelled choice draws nothing";
  }
}

TEST_F(LumeoSelectFiles, TheFixedSelectionsOfTwoToThirtyOnePatterns) {
  // 31 patterns: two columns, 20 rows and 11, as wide as two columns of the list-made selection.
  Hold(31);
  lmo_box::nb_item = 33;
  int width = 0;
  {
    skt::ItemResponder responder({{.look =
                                       [&](QDialog* d) {
                                         ExpectLaidOut(d, 33);
                                         width = d->width();
                                         // Items 21 and 31 share the second column, and item 21 is
                                         // level with item 1 at its top.
                                         EXPECT_EQ(skt::ItemWidget(d, 21)->x(), skt::ItemWidget(d, 31)->x());
                                         EXPECT_EQ(skt::ItemWidget(d, 21)->y(), skt::ItemWidget(d, 1)->y());
                                         if (const char* shots = std::getenv("LUMEO_SHOTS"))
                                           d->grab().save(QString(shots) + "/lumeo_select_31.png");
                                       },
                                   .clicks = {31, 32}}});
    b0::dialob_box_select_files_nb_item();
    EXPECT_EQ(responder.seen().at(0).items, 33);
  }
  EXPECT_EQ(Shown(31), 0);
  EXPECT_EQ(b0::n_patterns_shown, 30);
  Hold(21);
  lmo_box::nb_item = 23;
  {
    skt::ItemResponder responder({{.look = [&](QDialog* d) { EXPECT_NEAR(d->width(), width, 2); }, .escape = true}});
    b0::new_dialog_box_select_files();
  }

  // One loaded pattern and a computed one, Cancel: the loaded one is counted and names the legend;
  // the next showing starts from the flags, not from the boxes clicked before the Cancel.
  Hold(1, 1);
  b0::current_pattern = 1;
  // One loaded pattern, one computed and two buttons, so item 4 is Cancel.
  lmo_box::nb_item = 4;
  bool fresh = false;
  {
    // One responder serves both showings: the first unticks box 1 and cancels, the second looks at
    // that box again.
    skt::ItemResponder responder({{.clicks = {1, 4}},
                                  {.look =
                                       [&](QDialog* d) {
                                         fresh = qobject_cast<QAbstractButton*>(skt::ItemWidget(d, 1))->isChecked();
                                       },
                                   .escape = true}});
    b0::dialob_box_select_files_nb_item();
    // The computed pattern is left out of the count, which would otherwise be 2.
    EXPECT_EQ(b0::n_patterns_shown, 1);
    EXPECT_EQ(b0::main_legend, "p1.dat");
    b0::dialob_box_select_files_nb_item();
  }
  // Starts false, so it also fails if the second dialog never opened.
  EXPECT_TRUE(fresh);
  EXPECT_EQ(Shown(1), 1);

  // Outside 4 to 33 items nothing opens and nothing changes.
  for (const int items : {3, 34}) {
    // The patterns held match the item count, 1 for 3 items and 32 for 34, so only the range can
    // keep the dialog shut.
    Hold(items - 2);
    lmo_box::nb_item = items;
    // No selection can give -1, so finding it again proves that the count was not written.
    b0::n_patterns_shown = -1;
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{});
    b0::dialob_box_select_files_nb_item();
    EXPECT_TRUE(responder.seen().empty()) << items;
    EXPECT_EQ(b0::n_patterns_shown, -1) << items;
  }
}

}  // namespace
