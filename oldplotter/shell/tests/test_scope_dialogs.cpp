// The scope questions of the per-pattern commands and the extension of a buffer file.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "menu_module.h"
#include "lumeo_params.h"
#include "macros.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>

namespace {

namespace lp = lumeo_params;
namespace skt = second_kit::testing;
namespace b0 = lmo_box0;
using lumeo_dialog_testing::ExpectLaidOut;

// Checks how the scope questions turn a click into the flags same_for_all, only_one_pattern and
// single_pattern, and how rw_control chains them with the pattern number and the command's own
// dialog. The flags outlive a dialog, so a cancelled question has to leave the previous answer in
// place. The number of dialogs seen tells which path a command took. The extension box is checked
// apart, through the string it changes by reference.
class LumeoScopeDialogs : public lumeo_dialog_testing::LumeoDialogTest {};

// The item must be a button of some kind: a label would make the cast null.
std::string Caption(QDialog* d, int item) {
  return qobject_cast<QAbstractButton*>(skt::ItemWidget(d, item))->text().toStdString();
}

TEST_F(LumeoScopeDialogs, TheScopeOfAPerPatternValue) {
  struct Case {
    const char* text;
    int click;  // 0: none, Cancel
    const char* first;
    const char* second;
  };
  // Captions end at 32 characters. With the 19-character text, "same ... for all files" loses "
  // files", and "one file, one ..." loses the last letter of the text; the shorter texts fit
  // whole.
  const Case cases[] = {
      {"offset value", 1, "same offset value for all files", "one file, one offset value"},
      {"color", 3, "same color for all files", "one file, one color"},
      {"a quantity of 19 ch", 2, "same a quantity of 19 ch for all", "one file, one a quantity of 19 c"},
      {"color", 0, "same color for all files", "one file, one color"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string first, second;
    // Taken before the dialog opens, because the Cancel row must find the flags as the row before
    // left them.
    const bool was_same = b0::same_for_all, was_one = b0::only_one_pattern;
    skt::ItemAnswer answer{.look = [&](QDialog* d) {
      ExpectLaidOut(d, 5);
      first = Caption(d, 1);
      second = Caption(d, 2);
    }};
    // A choice is confirmed with item 4; without one, item 5 cancels.
    answer.clicks = c.click ? std::vector<int>{c.click, 4} : std::vector<int>{5};
    skt::ItemResponder responder({answer});
    b0::dialog_box_same_for_all(c.text);
    EXPECT_EQ(responder.seen().at(0).title, std::string("Select ") + c.text);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(lp::ok, c.click != 0);
    // Item 1 sets only same_for_all and item 3 only only_one_pattern. Item 2 clears both, which is
    // how "one value per file" is told from the other two.
    EXPECT_EQ(b0::same_for_all, c.click ? c.click == 1 : was_same);
    EXPECT_EQ(b0::only_one_pattern, c.click ? c.click == 3 : was_one);
  }
  // Item 1 comes last so that single_pattern ends false. The Cancel below clicks item 2 first, and
  // would turn it true if the click were taken.
  for (const int click : {2, 1}) {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 4); }, .clicks = {click, 3}}});
    b0::dialog_box_select_every_or_single();
    EXPECT_EQ(responder.seen().at(0).title, "Multiply data");
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(b0::single_pattern, click == 2);
  }
  skt::ItemResponder responder({{.clicks = {2, 4}}});
  b0::dialog_box_select_every_or_single();
  EXPECT_FALSE(lp::ok);
  EXPECT_FALSE(b0::single_pattern) << "Cancel keeps the last answer";
}

TEST_F(LumeoScopeDialogs, APerPatternCommandAsksItsScopeThenThePattern) {
  lp::command_file_run = true;  // messages recorded, not shown
  lp::nb_patterns = 3;
  b0::n_patterns_shown = 3;
  // Starts at 1 so that the 2 checked below can only come from the number typed.
  lp::selected_pattern = 1;
  {
    // Offsets for a particular pattern: pattern 2, then the offsets' dialog.
    for (int i = 1; i <= 3; ++i) lp::trace_pattern(i) = 1;
    // Three dialogs in a row: the scope with item 3, the number of the pattern, then the offsets,
    // left with item 6.
    skt::ItemResponder responder({{.clicks = {3, 4}}, {.texts = {{2, "2"}}, .clicks = {3}}, {.clicks = {6}}});
    lumeo_commands::rw_control(205, menu_module::main_window, 0, 0);
    // Fatal on failure, as the third entry is indexed just below.
    ASSERT_EQ(responder.seen().size(), 3u);
    EXPECT_EQ(lp::selected_pattern, 2);
    EXPECT_EQ(responder.seen()[2].title.substr(0, 4), "  2-");
  }
  for (const int command : {309, 501}) {
    // The number cancelled: the markers' command ends, the wavelength's goes on to the pattern's dialog.
    skt::ItemResponder responder({{.clicks = {3, 4}}, {.clicks = {4}}});
    lumeo_commands::rw_control(command, menu_module::main_window, 0, 0);
    // Only two answers are scripted, so the third dialog of 501 opens without one and is still
    // counted.
    EXPECT_EQ(responder.seen().size(), command == 309 ? 2u : 3u) << command;
  }
  // With one pattern shown there is nothing to choose between, so the command goes straight to its
  // dialog. The trace flags are set to agree with this count.
  b0::n_patterns_shown = 1;
  {
    lp::trace_pattern(1) = 1;
    lp::trace_pattern(2) = lp::trace_pattern(3) = 0;
    lp::data_file_features(1).file_name = "a.dat";
    b0::only_one_pattern = false;
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{{.clicks = {4}}});
    lumeo_commands::rw_control(311, menu_module::main_window, 0, 0);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "  1- a.dat") << "one pattern plotted: no scope, its pen width";
  }
  // The fixture has no TearDown of its own, so the counts are put back here.
  lp::nb_patterns = b0::n_patterns_shown = 0;
}

TEST_F(LumeoScopeDialogs, TheExtensionOfABufferFileBecomesAPattern) {
  // Leading blanks are dropped, the text ends at the first semicolon, and "*." is put in front
  // where it is not complete already. A star without a dot counts as part of the extension, so
  // "*dat" gives "*.*dat". Blank text is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"dat", "*.dat"}, {".dat", "*.dat"}, {"*.dat", "*.dat"},  {"dat;txt", "*.dat"},
      {"   xy", "*.xy"}, {"*dat", "*.*dat"}, {"", nullptr}, {"  ", nullptr},
  };
  for (const auto& [typed, pattern] : cases) {
    SCOPED_TRACE(typed);
    std::string extension = "old";
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 4); },
                                   .texts = {{2, typed}},
                                   .clicks = {3}}});
    b0::get_extension_box(extension);
    EXPECT_EQ(responder.seen().at(0).title, "Lumeo: create buffer file");
    EXPECT_EQ(b0::read_ok, pattern != nullptr);
    // Refused text must leave "old" in the string.
    EXPECT_EQ(macros::trimmed(extension), pattern ? pattern : "old");
    if (pattern) {
      // An accepted pattern is padded to 256 characters, which is why it is trimmed before the
      // comparison above.
      EXPECT_EQ(extension.size(), 256u);
    }
  }
  std::string extension = "dat";
  skt::ItemResponder responder({{.texts = {{2, "xy"}}, .clicks = {4}}});
  b0::get_extension_box(extension);
  EXPECT_FALSE(b0::read_ok);
  // Compared untrimmed: Cancel adds neither the "*." nor the padding.
  EXPECT_EQ(extension, "dat");
}

}  // namespace
