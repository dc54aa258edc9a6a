// The style, pen-width, marker and colour dialogs of the plotted curves, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "gui_testing.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_styles.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QDialog>

#include <cstdlib>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace b0 = lmo_box0;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Runs the curve dialogs end to end: a test queues the answers a user would give, sends the menu
// command, then reads the stored features, the modified flags and the recorded message. SetUp
// loads three patterns and plots the first two. With two curves plotted, a scope question comes
// first (item 1 the same for all, item 2 each its own, item 4 OK), so its answer leads the queue;
// with one curve it is skipped. Blocks inside a test share the globals, so later ones build on
// values stored by earlier ones.
class LumeoStyleDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::nb_patterns = 3;
    // Clears the flag of every possible pattern, not just the three loaded, so that no plotted
    // curve is left over from elsewhere.
    for (int i = 1; i <= lp::Max_Patterns; ++i) lp::trace_pattern(i) = 0;
    for (int i = 1; i <= 3; ++i) {
      lp::data_file_features(i).file_name = "p" + std::to_string(i) + ".dat";
      // Colour equals the curve's number, so a value left untouched can be told from one copied
      // from a neighbour.
      lp::pattern_features(i) = {.color = i, .marker = 1, .size = 1.0f, .style = 1, .pen_width = 2};
      // Curve 3 is loaded but not plotted: it is the witness that "for all" means the plotted
      // curves. The count of curves shown below must agree with these flags.
      lp::trace_pattern(i) = i != 3;  // curves 1 and 2 plotted
    }
    b0::n_patterns_shown = 2;
    b0::only_one_pattern = false;
    lp::message.clear();
  }
  // Runs after a failed ASSERT too, so the profile mode switched on inside a test does not leak
  // into the next one.
  void TearDown() override {
    lp::nb_patterns = b0::n_patterns_shown = 0;
    b0::rietveld_plot = false;
    LumeoDialogTest::TearDown();
  }
  // The dialogs open and close inside this call, so the responders must already exist when it is
  // made.
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
  // The text a redraw request leaves in lp::message. The tests take it as the sign that a redraw
  // was asked for, and an empty message as the sign that none was.
  static constexpr const char* not_drawn = "! Drawing of the plot: not available yet in this version of Lumeo !";
};

TEST_F(LumeoStyleDialogs, StylesCurveByCurveOrForAll) {
  {
    // Each curve: curve 1 dashed, curve 2 cancelled; the last dialog decides the redraw.
    skt::ItemResponder responder({{.clicks = {2, 4}},  // scope: each file its own
                                  {.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 9, 1);
                                         // Saves a picture of the dialog when the variable names a
                                         // folder; unset, the test runs the same checks without
                                         // it.
                                         if (const char* shots = std::getenv("LUMEO_SHOTS"))
                                           d->grab().save(QString(shots) + "/lumeo_style.png");
                                       },
                                   .clicks = {4, 8}},
                                  {.clicks = {9}}});
    Run(310);
    // Fatal on purpose: the lines below index the second and third dialogs seen.
    ASSERT_EQ(responder.seen().size(), 3u);
    EXPECT_EQ(responder.seen()[1].title, "  1- p1.dat");
    EXPECT_EQ(responder.seen()[2].title, "  2- p2.dat");
    // Item 4 is style 2, as item 7 is style 5 in the next block. Curve 1 keeps its new style
    // although curve 2's dialog was cancelled afterwards.
    EXPECT_EQ(lp::pattern_features(1).style, 2);
    EXPECT_EQ(lp::pattern_features(2).style, 1);
    // The flag follows the last dialog, not the sum of them: curve 1 did change, yet the cancel on
    // curve 2 leaves it false.
    EXPECT_FALSE(b::style_modified);
    EXPECT_EQ(lp::message, "") << "no redraw after a cancelled last dialog";
  }
  {
    skt::ItemResponder responder({{.clicks = {1, 4}}, {.clicks = {7, 8}}});  // same for all: filled area
    Run(310);
    EXPECT_EQ(responder.seen()[1].title, "Same style for all curves");
    EXPECT_EQ(lp::pattern_features(1).style, 5);
    EXPECT_EQ(lp::pattern_features(2).style, 5);
    EXPECT_EQ(lp::pattern_features(3).style, 1) << "a curve not plotted keeps its style";
    EXPECT_TRUE(b::style_modified);
    EXPECT_EQ(lp::message, not_drawn);
  }
  {
    // A refinement profile: curves 1 to 4 are its own.
    b0::rietveld_plot = true;
    // One curve shown and one flag on, so no scope question opens and the single answer below goes
    // to the style dialog itself.
    b0::n_patterns_shown = 1;
    lp::trace_pattern(2) = 0;
    lp::PRF_pattern_features(1).style = 9;  // outside the codes: no button on, OK keeps it
    skt::ItemResponder responder({{.look = [](QDialog* d) {
                                     for (int k = 2; k <= 7; ++k)
                                       EXPECT_FALSE(qobject_cast<QAbstractButton*>(skt::ItemWidget(d, k))->isChecked());
                                   },
                                   .clicks = {8}}});
    Run(310);
    EXPECT_EQ(lp::PRF_pattern_features(1).style, 9);
    // While the profile mode is on, the dialog works on the PRF table; the ordinary curve 1 still
    // has the 5 stored by the block before.
    EXPECT_EQ(lp::pattern_features(1).style, 5);
  }
}

TEST_F(LumeoStyleDialogs, MarkersAndTheirSizes) {
  // A single plotted curve again, so each answer in this test goes straight to the marker dialog.
  b0::n_patterns_shown = 1;
  lp::trace_pattern(2) = 0;
  {
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 13, 1);
                                         if (const char* shots = std::getenv("LUMEO_SHOTS"))
                                           d->grab().save(QString(shots) + "/lumeo_marker.png");
                                       },
                                   .texts = {{11, "2.5"}},
                                   .clicks = {6, 12}}});
    Run(309);
    // Item 6 is marker 5 and, below, item 9 is marker 8: the code is the item less one. Item 11
    // holds the size, 12 is OK and 13 Cancel.
    EXPECT_EQ(lp::pattern_features(1).marker, 5);
    EXPECT_EQ(lp::pattern_features(1).size, 2.5f);
    EXPECT_TRUE(b::marker_modified);
  }
  {
    // A size that is not a number: the kind is stored, the size is not.
    skt::ItemResponder responder({{.texts = {{11, "abc"}}, .clicks = {9, 12}}});
    Run(309);
    EXPECT_EQ(lp::pattern_features(1).marker, 8);
    // Still the size from the first block; the kind and the size are stored independently, so bad
    // text in one does not hold back the other.
    EXPECT_EQ(lp::pattern_features(1).size, 2.5f);
    EXPECT_NE(b::ios, 0);
  }
  {
    // Both a new kind and a valid size are entered before Cancel, so a dialog that stored values
    // as they were changed would be caught.
    skt::ItemResponder responder({{.texts = {{11, "4.0"}}, .clicks = {2, 13}}});
    Run(309);
    EXPECT_EQ(lp::pattern_features(1).marker, 8) << "Cancel stores nothing";
    EXPECT_FALSE(b::marker_modified);
  }
}

TEST_F(LumeoStyleDialogs, PenWidthsOpenAtOne) {
  // Differs from the opening value checked below, which shows that the dialog starts from 1 and
  // not from the curve's own width.
  lp::pattern_features(1).pen_width = 4;
  {
    skt::ItemResponder responder({{.clicks = {2, 4}},
                                  {.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 4);
                                         // Read through the Qt property, so the check does not
                                         // depend on the widget's class, and trimmed so that
                                         // padding does not matter.
                                         EXPECT_EQ(skt::ItemWidget(d, 2)->property("text").toString().trimmed(), "1");
                                       },
                                   .texts = {{2, "3"}},
                                   .clicks = {3}},
                                  {.clicks = {3}}});
    Run(311);
    EXPECT_EQ(lp::pattern_features(1).pen_width, 3);
    // Curve 2 had width 2 and its dialog was accepted untouched: OK stores the opening 1 over it.
    EXPECT_EQ(lp::pattern_features(2).pen_width, 1);
  }
  {
    skt::ItemResponder responder({{.clicks = {1, 4}}, {.texts = {{2, "5"}}, .clicks = {3}}});
    Run(311);
    EXPECT_EQ(responder.seen()[1].title, "For all curves:");
    EXPECT_EQ(lp::pattern_features(1).pen_width, 5);
    EXPECT_EQ(lp::pattern_features(2).pen_width, 5);
    EXPECT_EQ(lumeo_settings::plot_3d_pen_width, 5) << "the 3-D lines follow";
  }
  {
    // Nothing plotted: no dialog.
    lp::trace_pattern(1) = lp::trace_pattern(2) = 0;
    b0::n_patterns_shown = 0;
    // No answers are queued; a dialog that opened would show up in seen().
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{});
    Run(311);
    EXPECT_TRUE(responder.seen().empty());
  }
}

TEST_F(LumeoStyleDialogs, ColoursOfEachCurveOrOfAll) {
  namespace gt = gui::testing;
  {
    // Each curve: the first chooser cancelled, the second answered.
    skt::ItemResponder scope({{.clicks = {2, 4}}});
    // Two responders work side by side here: one answers the scope dialog, this one the colour
    // choosers. Both must live through the command.
    gt::Responder colours({{.kind = gt::RespondColour, .confirm = false},
                           {.kind = gt::RespondColour, .colour = 0x00ff00}});
    Run(308);
    ASSERT_EQ(colours.seen().size(), 2u);
    EXPECT_EQ(lp::pattern_features(1).color, 1);
    EXPECT_EQ(lp::pattern_features(2).color, 0x00ff00);
    // Unlike the style test, the cancel comes first and the confirmed chooser last, so the flag
    // ends up true.
    EXPECT_TRUE(b::color_modified);
  }
  {
    skt::ItemResponder scope({{.clicks = {1, 4}}});
    gt::Responder colours({{.kind = gt::RespondColour, .colour = 0x0000ff}});
    Run(308);
    // One chooser serves both plotted curves, where the block above needed one for each.
    EXPECT_EQ(colours.seen().size(), 1u);
    EXPECT_EQ(lp::pattern_features(1).color, 0x0000ff);
    EXPECT_EQ(lp::pattern_features(3).color, 3);
    EXPECT_EQ(lumeo_settings::plot_3d_color, 0x0000ff);
  }
  {
    // A result file: curves beyond the profile's four get no colour, though they are asked.
    b0::n_patterns_shown = 1;
    b::result_file_plot = true;
    // Pattern 5 lies just past the four curves of the profile and is the one plotted here, so the
    // chooser asked for can only be its own.
    lp::nb_patterns = 5;
    lp::trace_pattern(5) = 1;
    lp::trace_pattern(1) = lp::trace_pattern(2) = 0;
    gt::Responder colours({{.kind = gt::RespondColour, .colour = 0x123456}});
    Run(308);
    EXPECT_EQ(colours.seen().size(), 1u);
    EXPECT_NE(lp::pattern_features(5).color, 0x123456);
    EXPECT_NE(lp::PRF_pattern_features(5).color, 0x123456);
    // TearDown does not reset this flag, so the test does. The checks above are EXPECTs, which let
    // the test run on to this line after a failure.
    b::result_file_plot = false;
  }
}

}  // namespace
