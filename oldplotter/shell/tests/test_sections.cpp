// The section and detector dialogs of multi-detector files.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box0.h"
#include "lmo_box_sections.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Takes a file of seven sections with ten counters each through command 114, which chooses
// sections, and command 113, which chooses counters within the section shown. Section n owns
// counters 10(n-1)+1 to 10n, and the trace flags of the counters follow those of the sections. A
// click toggles a box whose state comes from the preceding block, so the blocks depend on their
// order.
class LumeoSectionDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::Max_Patterns = 72;        // the seventy counters of a multi-detector file
    // Must follow the new Max_Patterns and precede the trace flags, which are written into these
    // arrays.
    lp::allocate_arrays();
    lp::nb_patterns = 70;
    for (int p = 1; p <= 70; ++p) lp::trace_pattern(p) = 1;
    for (int n = 1; n <= 7; ++n) lp::trace_section(n) = 1;
    b::mpd_file_loaded = true;
    lp::message.clear();
  }
  // These are globals that a later test would otherwise inherit, so they go back to no file loaded
  // before the base class tears down.
  void TearDown() override {
    lp::nb_patterns = 0;
    b::mpd_file_loaded = false;
    b::n_sections_shown = 0;
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
};

TEST_F(LumeoSectionDialogs, SectionsThenTheCountersOfTheOneShown) {
  {
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 9);
                                         for (int k = 1; k <= 7; ++k)
                                           EXPECT_TRUE(qobject_cast<QAbstractButton*>(skt::ItemWidget(d, k))->isChecked());
                                       },
                                   .clicks = {9}}});
    Run(114);
    // Even a cancelled dialog writes the legend, here with all seven sections still ticked.
    EXPECT_EQ(lmo_box0::main_legend, "Sections no: 1,2,3,4,5,6,7") << "Cancel at the first showing";
    EXPECT_EQ(lp::message, "") << "no redraw";
  }
  {
    skt::ItemResponder responder({{.clicks = {1, 3, 4, 6, 7, 8}}});  // leaves 2 and 5
    Run(114);
    EXPECT_EQ(b::n_sections_shown, 2);
    EXPECT_EQ(lmo_box0::main_legend, "Sections no: 2,5");
    // Both edges are tested: section 2 starts at 11 and section 5 ends at 50, so their neighbours
    // 10 and 51 must be off.
    EXPECT_TRUE(lp::trace_pattern(11) && lp::trace_pattern(50));
    EXPECT_FALSE(lp::trace_pattern(10) || lp::trace_pattern(51));
  }
  {
    // Sections 2 and 5 were ticked, so their clicks untick them while the click on 3 ticks it. A
    // single section also changes the legend to the singular and sets shown_section.
    skt::ItemResponder responder({{.clicks = {2, 3, 5, 8}}});  // section 3 alone
    Run(114);
    EXPECT_EQ(b::shown_section, 3);
    EXPECT_EQ(lmo_box0::main_legend, "Section no:  3");
  }
  {
    // Select files now lists the counters 21 to 30.
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         EXPECT_EQ(qobject_cast<QAbstractButton*>(skt::ItemWidget(d, 1))->text(),
                                                   "counter 21");
                                       },
                                   .clicks = {2, 7, 11}}});
    // Emptied so that the message checked below can only come from command 113.
    lp::message.clear();
    Run(113);
    // Items 2 and 7 of this list are counters 20 + 2 and 20 + 7; eight of the ten remain.
    EXPECT_EQ(lmo_box0::n_patterns_shown, 8);
    EXPECT_FALSE(lp::trace_pattern(22) || lp::trace_pattern(27));
    EXPECT_EQ(lp::message, "! Drawing of the plot: not available yet in this version of Lumeo !");
  }
}

}  // namespace
