// The legend-text and legend-position dialogs, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit_drawing.h"
#include "second_kit_testing.h"

#include <QDialog>

#include <array>
#include <cstdlib>

namespace {

namespace lp = lumeo_params;
namespace skt = second_kit::testing;
namespace sk = second_kit;
using lumeo_dialog_testing::ExpectLaidOut;

// The legend tests fill in two dialogs, one for the texts (command 805) and one for positions and
// rotations (command 821), and compare the global legends, positions and fonts afterwards. Place
// gives the positions known values and Positions flattens them to twelve numbers, so a partly
// stored answer can be checked field by field. The text test also calls definition_legendes as a
// data file read would, to see who owns the legends after OK and after Cancel. Pictures are saved
// only when LUMEO_SHOTS is set.
void Shot(QDialog* d, const char* name) {
  if (const char* shots = std::getenv("LUMEO_SHOTS")) d->grab().save(QString(shots) + "/" + name);
}

class LumeoLegendDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::message.clear();
    Place();
  }
  // These values lie inside the accepted ranges, and the table test restores them before each row,
  // because a refused answer can still have stored some of its fields.
  static void Place() {
    lp::x_legend_position = {0.6f, 0.92f, 0.0f};
    lp::y_legend_position = {0.07f, 0.5f, 90.0f};
    lp::title_position = {0.4f, 0.05f, 0.0f};
    lp::file_names_position = {0.7f, 0.25f, 0.0f};
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
  // The twelve position fields, row by row.
  static std::array<float, 12> Positions() {
    // The order of this table fixes the field numbers used below: X legend, Y legend, title, file
    // names, each as x, y, angle. Index 5 is thus the Y legend's rotation.
    const lp::position_record* r[4] = {&lp::x_legend_position, &lp::y_legend_position, &lp::title_position,
                                       &lp::file_names_position};
    std::array<float, 12> v{};
    for (int k = 0; k < 4; ++k) v[3 * k] = r[k]->x, v[3 * k + 1] = r[k]->y, v[3 * k + 2] = r[k]->angle;
    return v;
  }
};

TEST_F(LumeoLegendDialogs, TextsOnOkAndTheReaderKeepsThemUntilACancel) {
  lp::x_legend_text = "2 Theta (deg.)";
  lmo_file::y_legend_text = "Intensity (arb. units)";
  lmo_box0::main_legend = "old";
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) {
                                     ExpectLaidOut(d, 8);
                                     Shot(d, "lumeo_legend_texts.png");
                                   },
                                   .texts = {{2, "Angle  "}, {4, ""}, {6, "PbSO4 at 300 K"}},
                                   .clicks = {7}}});
    Run(805);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Enter plot legend:");
  }
  EXPECT_TRUE(lmo_file::user_legends);
  // Legend texts are stored padded with blanks to 256 characters, here 5 + 251, which is why the
  // other checks trim before comparing.
  EXPECT_EQ(lp::x_legend_text, "Angle" + std::string(251, ' '));
  EXPECT_EQ(lmo_file::y_legend_text, std::string(256, ' ')) << "a cleared field gives a blank legend";
  EXPECT_EQ(macros::trimmed(lmo_box0::main_legend), "PbSO4 at 300 K");
  // With user_legends set by the OK, this call must leave the typed texts alone.
  lmo_file::definition_legendes();
  EXPECT_EQ(macros::trimmed(lp::x_legend_text), "Angle") << "a data file read keeps the user's legends";

  skt::ItemResponder responder({{.texts = {{2, "other"}}, .clicks = {8}}});
  Run(805);
  EXPECT_EQ(macros::trimmed(lp::x_legend_text), "Angle") << "Cancel keeps the texts";
  // Cancel has a side effect: the texts stay for now, but the flag that protects them is dropped,
  // so the next definition_legendes call replaces them.
  EXPECT_FALSE(lmo_file::user_legends);
  lmo_file::definition_legendes();
  EXPECT_EQ(lp::x_legend_text, "2 Theta (deg.)") << "but the next file read gives its own legends";
  EXPECT_EQ(lmo_file::y_legend_text, "Intensity (arb. units)");
}

TEST_F(LumeoLegendDialogs, PositionsAreStoredOneByOneUpToTheFirstRefusedValue) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> typed;  // item, text
    // Counts the fields stored before the refusal; 12 means all were accepted. A bad item 7 is the
    // third field, so 2 are stored. The centred and turned title gives 9, since its three fields
    // are stored before their combination is refused.
    int stored;                                       // fields stored, in order
    const char* message;
  };
  // Fields are items 5-7, 9-11, 13-15 and 17-19.
  const Case cases[] = {
      {"all in range, centred title", {{5, "0"}, {7, "360"}, {13, "-1"}, {15, "0"}, {19, "0"}}, 12, ""},
      {"X rotation above 360", {{7, "360.5"}}, 2, "!! Rotation value 0. - 360. range !!"},
      {"Y legend's rotation", {{11, "-1"}}, 5, "!! Rotation value in the 0. - 360. range !!"},
      {"centred and turned title", {{13, "-0.5"}, {15, "90"}}, 9,
       "!! Centered format and non zero rotation value are incompatible !!"},
      {"title beyond the right edge", {{13, "1.2"}}, 6, "!! X < 1. !!"},
      {"file names cannot be centred", {{17, "-0.1"}}, 9, "!! X position in the 0. - 1. range !!"},
      {"file names' Y", {{18, "1.01"}}, 10, "!! Y position in the 0. - 1. range !!"},
      {"empty field", {{10, ""}}, 4, ""},
      {"not a number", {{6, "high"}}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place();
    std::array<float, 12> typed = Positions();
    // Without the shift, a field that was stored could not be told from one that was left alone.
    for (auto& v : typed) v += 0.01f;  // every field moved a little, within its range
    skt::ItemAnswer answer{.clicks = {20}};
    // Each row takes four items, three of them fields, hence the jump over items 8, 12 and 16.
    // Index 5 gives 5 + 4 * 1 + 2 = item 11.
    for (int f = 0; f < 12; ++f) answer.texts.push_back({5 + 4 * (f / 3) + f % 3, std::to_string(typed[f])});
    for (const auto& [item, text] : c.typed) {
      // The inverse of the mapping above: item 11 gives 6 / 4 * 3 + 6 % 4 = 3 + 2 = index 5.
      const int f = (item - 5) / 4 * 3 + (item - 5) % 4;
      answer.texts[f].second = text;
      // std::stof would throw on these two texts. Their expected value is not needed, because the
      // field they stand in is the first one not stored.
      if (!text.empty() && text != "high") typed[f] = std::stof(text);
    }
    const std::array<float, 12> before = Positions();
    const int fonts = lp::x_legend_font;
    skt::ItemResponder responder({answer});
    Run(821);
    const std::array<float, 12> after = Positions();
    for (int f = 0; f < 12; ++f)
      EXPECT_FLOAT_EQ(after[f], f < c.stored ? typed[f] : before[f]) << "field " << f + 1;
    // ok and the redraw message come only with a complete answer; a partly stored one leaves ok
    // false.
    EXPECT_EQ(lp::ok, c.stored == 12);
    EXPECT_EQ(lp::message, c.stored == 12 ? "! Drawing of the plot: not available yet in this version of Lumeo !"
                                          : c.message);
    if (c.stored < 12) {
      EXPECT_EQ(lp::x_legend_font, fonts) << "the fonts keep their angles";
    }
    // Cleared for the next row, since a text that is not a number is expected to leave the message
    // empty.
    lp::message.clear();
  }
}

TEST_F(LumeoLegendDialogs, FontsAreRemadeAtTheNewAnglesAndCancelStoresNothing) {
  // The font data is read before the dialog runs, so that everything except the angle can be
  // compared with the fonts made afterwards.
  const sk::FontData x = sk::get_font_data(lp::x_legend_font), symbol = sk::get_font_data(lp::symbol_font);
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) {
                                     ExpectLaidOut(d, 21);
                                     Shot(d, "lumeo_legend_positions.png");
                                   },
                                   .texts = {{7, "90"}, {19, "45"}},
                                   .clicks = {20}}});
    Run(821);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Enter positions and rotation values:");
  }
  ASSERT_TRUE(lp::ok);
  // The X legend's rotation, item 7, turns the symbol font too. Face, size, italic and bold must
  // come through the remake unchanged.
  for (const auto& [font, was] : {std::pair{lp::x_legend_font, x}, std::pair{lp::symbol_font, symbol}}) {
    const sk::FontData now = sk::get_font_data(font);
    EXPECT_EQ(now.angle, 90.0);
    EXPECT_EQ(now.face, was.face);
    EXPECT_EQ(now.points, was.points);
    EXPECT_EQ(now.italic, was.italic);
    EXPECT_EQ(now.bold, was.bold);
  }
  // The file names' font follows item 19, while the Y legend keeps the 90 degrees that Place gave
  // it.
  EXPECT_EQ(sk::get_font_data(lp::file_name_font).angle, 45.0);
  EXPECT_EQ(sk::get_font_data(lp::y_legend_font).angle, 90.0);

  const std::array<float, 12> before = Positions();
  skt::ItemResponder responder({{.texts = {{5, "0.2"}}, .clicks = {21}}});
  Run(821);
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(Positions(), before);
}

}  // namespace
