// Tests of the second kit's dialogs built item by item (their layout in
// dialog units, the records copied back only on OK, Yes and No, push buttons,
// scroll bars and number fields) and of its standard dialogs.

#include "second_kit.h"
#include "second_kit_testing.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace second_kit;
namespace st = second_kit::testing;
namespace kt = gui::testing;
namespace fs = std::filesystem;

// Each test fills an array of DialogItem records with set_dialog_item, installs a responder
// holding prepared answers, and then calls dialog_box or one of the standard dialogs. The
// responder must exist before the call, because the modal dialog is answered while the call is
// still running. Tests then check the returned result, what the responder saw and what was written
// back into the caller's records. Items are numbered from 1 in clicks, positions, texts and
// ItemWidget, while the arrays count from 0, so item 1 is items[0]. The fixture gives every test a
// main window and two fonts, and resets the kit afterwards.
class SecondKitDialogs : public ::testing::Test {
 protected:
  // The kit is initialized before the window and the fonts are made. The two font handles serve
  // the tests that need a layout tied to a known font; the other tests leave the dialog's font to
  // its default.
  void SetUp() override {
    initialize_realwin();
    create_main_window({.title = "Main", .frame = {0.1, 0.1, 0.6, 0.6}});
    dialog_font_ = select_font("Times New Roman", 12);
    bold_font_ = select_font("Times New Roman", 11, false, false, false, true);
  }
  void TearDown() override { st::Reset(); }

  // Texts copied back from a dialog are filled with blanks, so they are cut after the last
  // character that is not one: "1" and 255 blanks gives position 0 and a length of 1. For an empty
  // or wholly blank text find_last_not_of returns npos, and adding 1 wraps to 0, which gives an
  // empty string.
  static std::string Trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

  int dialog_font_ = 0;
  int bold_font_ = 0;
};

// The pixel rectangle of an item at a place and size in dialog units of the dialog's font.
QRect Expected(const QDialog* dialog, int x, int y, int width, int height) {
  // A horizontal unit is a quarter of the average character width and a vertical unit an eighth of
  // the font height. Taking both from the font the dialog really has keeps the tests independent
  // of the fonts installed. Each number is rounded by itself: with an average width of 6 pixels a
  // unit is 1.5, so a width of 25 units is 37.5 and becomes 38.
  const QFontMetricsF metrics(dialog->font());
  const double unit_x = metrics.averageCharWidth() / 4.0;
  const double unit_y = metrics.height() / 8.0;
  return {static_cast<int>(std::lround(x * unit_x)), static_cast<int>(std::lround(y * unit_y)),
          static_cast<int>(std::lround(width * unit_x)), static_cast<int>(std::lround(height * unit_y))};
}

// Covers given and omitted places and sizes together. An item without a y goes below the one
// before it, and OK and Cancel without a size take 40 by 12 units.
TEST_F(SecondKitDialogs, ItemsStandAtTheirDialogUnitPositionsForTheFontInUse) {
  std::vector<DialogItem> items(7);
  set_dialog_item(items[0], ItemStatic, {.caption = "Number of iterations for smoothing procedure:", .x = 5,
                                         .y = 10, .width = 250, .font = bold_font_});
  // No y is given: the caption above starts at 10 and is 8 units high, and the field is expected
  // at 20, so 2 units lie between them. No text is given either; the integer field shows its
  // state, which comes back as the text "1".
  set_dialog_item(items[1], ItemEdit, {.flags = ItemNoGroup, .state = 1, .x = 50, .width = 25,
                                       .value_type = ValueInteger, .low = 0, .high = 100});
  set_dialog_item(items[2], ItemGroup, {.caption = "Choice", .x = 5, .y = 40, .width = 150});
  set_dialog_item(items[3], ItemRadio, {.caption = "first", .state = 1, .width = 125});
  set_dialog_item(items[4], ItemRadio, {.caption = "second", .width = 125});
  set_dialog_item(items[5], ItemOk, {.x = 25, .y = 90});
  set_dialog_item(items[6], ItemCancel, {.x = 75, .y = 90});
  // The checks inside the look function count only if it runs, so this flag is tested after the
  // dialog has closed; otherwise a look that was never called would pass unnoticed.
  bool looked = false;
  // The look function runs while the dialog is open, the only time at which its widgets can be
  // measured. After it the answer clicks item 5, the second radio button, and then item 6, OK,
  // which closes the dialog.
  const st::ItemResponder responder({{.look = [&](QDialog* dialog) {
                                        looked = true;
                                        EXPECT_EQ(st::ItemWidget(dialog, 1)->geometry(), Expected(dialog, 5, 10, 250, 8));
                                        EXPECT_EQ(st::ItemWidget(dialog, 2)->geometry(), Expected(dialog, 50, 20, 25, 12));
                                        EXPECT_EQ(st::ItemWidget(dialog, 6)->geometry(), Expected(dialog, 25, 90, 40, 12));
                                        EXPECT_EQ(st::ItemWidget(dialog, 7)->geometry(), Expected(dialog, 75, 90, 40, 12));
                                        // The width is the 200 units passed to dialog_box,
                                        // although the first caption is 250 wide. The height is
                                        // not given: the buttons end at 90 + 12 = 102, and a
                                        // margin of 7 makes 109.
                                        EXPECT_EQ(dialog->size(), Expected(dialog, 0, 0, 200, 109).size());
                                        // Buttons placed under the group box stay inside it, one under the other.
                                        const QRect group = st::ItemWidget(dialog, 3)->geometry();
                                        // The radio buttons have no position of their own, so only
                                        // their relation to the group box and to each other is
                                        // checked. QRect::bottom() is top + height - 1, so two
                                        // buttons that touch without a gap also pass.
                                        const QRect first = st::ItemWidget(dialog, 4)->geometry();
                                        const QRect second = st::ItemWidget(dialog, 5)->geometry();
                                        EXPECT_TRUE(group.contains(first));
                                        EXPECT_TRUE(group.contains(second));
                                        EXPECT_GE(second.top(), first.bottom());
                                        EXPECT_EQ(second.left(), first.left());
                                        EXPECT_EQ(static_cast<QAbstractButton*>(st::ItemWidget(dialog, 6))->text(), "OK");
                                        EXPECT_EQ(static_cast<QAbstractButton*>(st::ItemWidget(dialog, 7))->text(), "Cancel");
                                        EXPECT_TRUE(dialog->grab().save(QString::fromStdString(
                                            suite_testing::scratch_file("enter_integer.png"))));
                                      },
                                      .clicks = {5, 6}}});
  EXPECT_EQ(dialog_box(items, "", {.width = 200, .font = dialog_font_}), ResultOk);
  EXPECT_TRUE(looked);
  EXPECT_EQ(items[3].state, 0);  // the radio buttons of one group exclude each other
  EXPECT_EQ(items[4].state, 1);
  EXPECT_EQ(Trimmed(items[1].text), "1");
}

// A check box or radio button without a width is as wide as its caption, so that none is cut.
TEST_F(SecondKitDialogs, CheckBoxesWithoutAWidthShowTheirWholeCaption) {
  std::vector<DialogItem> items(4);
  set_dialog_item(items[0], ItemCheck, {.caption = "Subtract background before the peak search", .x = 10, .y = 10});
  set_dialog_item(items[1], ItemRadio, {.caption = "Observed minus calculated intensities", .x = 10, .y = 24});
  set_dialog_item(items[2], ItemCheck, {.caption = "Sort", .x = 10, .y = 38, .width = 30});
  set_dialog_item(items[3], ItemOk, {.x = 10, .y = 52});
  bool looked = false;
  const st::ItemResponder responder({{.look = [&](QDialog* dialog) {
                                        looked = true;
                                        // Only these two items leave out their width. The size
                                        // hint is the width Qt wants for the whole caption, and
                                        // the right edge must still lie within the dialog, so the
                                        // dialog has to grow with its items.
                                        for (const int item : {1, 2}) {
                                          const QWidget* box = st::ItemWidget(dialog, item);
                                          EXPECT_GE(box->width(), box->sizeHint().width()) << item;
                                          EXPECT_LE(box->geometry().right(), dialog->width()) << item;
                                        }
                                        // A width that is given is kept as it is, here 30 units;
                                        // the omitted height becomes 10.
                                        EXPECT_EQ(st::ItemWidget(dialog, 3)->geometry(), Expected(dialog, 10, 38, 30, 10));
                                      },
                                      .clicks = {4}}});
  EXPECT_EQ(dialog_box(items, "Peaks", {.font = dialog_font_}), ResultOk);
  EXPECT_TRUE(looked);
}

// A dialog of every kind of item that keeps a value.
std::vector<DialogItem> ValueItems() {
  // Items 1 to 6 hold values and 7 to 9 close the dialog. The starting values differ from those
  // the answers set later, so that a record which was copied can be told from one left alone.
  std::vector<DialogItem> items(9);
  set_dialog_item(items[0], ItemEdit, {.text = "old text", .x = 10, .y = 5, .width = 100});
  set_dialog_item(items[1], ItemCheck, {.caption = "Sort data", .x = 10, .y = 20});
  set_dialog_item(items[2], ItemRadio, {.caption = "F2calc = F2obs plot", .state = 1, .x = 10, .y = 32});
  set_dialog_item(items[3], ItemRadio, {.caption = "Flipping ratio", .x = 10, .y = 44});
  set_dialog_item(items[4], ItemScrollBar, {.state = 3, .x = 10, .y = 58, .low = 0, .high = 9, .step = 1});
  // List lines count from 1: state 1 selects the first line, and position 3 in the answers is the
  // last of the three.
  set_dialog_item(items[5], ItemList, {.state = 1, .x = 10, .y = 72, .lines = {"#1 (1 0 0)", "#2 (1 1 0)", "#3 (1 1 1)"}});
  set_dialog_item(items[6], ItemOk, {.x = 10, .y = 120});
  set_dialog_item(items[7], ItemCancel, {.x = 60, .y = 120});
  set_dialog_item(items[8], ItemYes, {.x = 110, .y = 120});
  return items;
}

// Runs the same dialog once for each way of closing it. The controls are changed identically every
// time, so the closing alone decides whether the records change.
TEST_F(SecondKitDialogs, OnlyOkYesAndNoCopyTheControlsIntoTheRecords) {
  struct Case {
    std::vector<int> closing;
    bool escape;
    int result;
    bool copied;
  };
  // Items 7, 8 and 9 are OK, Cancel and Yes. The third case clicks no closing button and leaves by
  // Escape, which must give the same result as Cancel and copy nothing.
  const std::vector<Case> cases = {{{7}, false, ResultOk, true},     {{8}, false, ResultCancel, false},
                                   {{}, true, ResultCancel, false},  {{9}, false, ResultYes, true}};
  for (const Case& c : cases) {
    std::vector<DialogItem> items = ValueItems();
    // Item 2 is the check box and item 4 the second radio button. The closing click is appended
    // after them, since nothing can be clicked once the dialog is gone.
    std::vector<int> clicks = {2, 4};
    clicks.insert(clicks.end(), c.closing.begin(), c.closing.end());
    const st::ItemResponder responder(
        {{.texts = {{1, "new text"}}, .positions = {{5, 7}, {6, 3}}, .clicks = clicks, .escape = c.escape}});
    EXPECT_EQ(dialog_box(items, "Select your plot type:", {.font = dialog_font_}), c.result);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Select your plot type:");
    EXPECT_EQ(responder.seen()[0].items, 9);
    if (c.copied) {
      // A copied text is filled with blanks to 256 characters, so it has to be trimmed before it
      // is compared.
      EXPECT_EQ(items[0].text.size(), 256u);
      EXPECT_EQ(Trimmed(items[0].text), "new text");
      EXPECT_EQ(items[1].state, 1);
      // This radio button was on at the start and was never clicked; choosing item 4 switched it
      // off.
      EXPECT_EQ(items[2].state, 0);
      EXPECT_EQ(items[3].state, 1);
      EXPECT_EQ(items[4].state, 7);
      EXPECT_EQ(items[5].state, 3);
    } else {
      // Compared without trimming: after a cancelled dialog the text is not even filled with
      // blanks.
      EXPECT_EQ(items[0].text, "old text");
      EXPECT_EQ(items[1].state, 0);
      EXPECT_EQ(items[2].state, 1);
      EXPECT_EQ(items[3].state, 0);
      EXPECT_EQ(items[4].state, 3);
      EXPECT_EQ(items[5].state, 1);
    }
  }
}

// Three kinds of push button are told apart. One with a callback runs it and leaves the dialog
// open, one without a callback closes the dialog with 1024 plus its item number, and one with a
// control number closes it with that number.
TEST_F(SecondKitDialogs, PushButtonsRunTheirCallbacksOrCloseWithTheirNumber) {
  std::vector<DialogItem> items(6);
  int browsed = 0;
  set_dialog_item(items[0], ItemEdit, {.text = "\"c:\\editor.exe\"", .x = 60, .y = 5, .width = 150});
  // The callback receives the dialog's window number, the records being shown and its own item
  // number counted from 1. It returns 1 here and the dialog stays open, so the answer can still
  // click OK or Cancel afterwards.
  set_dialog_item(items[1], ItemPushButton, {.caption = "Browse", .x = 215, .y = 5,
                                             .callback = [&](int dialog, std::span<DialogItem> shown, int item) {
                                               ++browsed;
                                               EXPECT_EQ(item, 2);
                                               EXPECT_TRUE(window_exists(dialog));
                                               // Changes the field on the screen. The caller's
                                               // record gets the new text only if the dialog is
                                               // then closed with OK, as the first two answers
                                               // show.
                                               update_dialog_item_s(shown[0], {.text = "/usr/bin/editor"});
                                               return 1;
                                             }});
  set_dialog_item(items[2], ItemPushButton, {.caption = "Add peak(s)", .x = 10, .y = 30});
  set_dialog_item(items[3], ItemPushButton, {.caption = "Load IRF file", .x = 60, .y = 30, .control = 3});
  set_dialog_item(items[4], ItemOk, {.x = 110, .y = 30});
  set_dialog_item(items[5], ItemCancel, {.x = 160, .y = 30});

  // One answer for each of the four dialog_box calls below, used in order: Browse then OK, Browse
  // then Cancel, the plain push button, and the one with a control number.
  const st::ItemResponder responder({{.clicks = {2, 5}}, {.clicks = {2, 6}}, {.clicks = {3}}, {.clicks = {4}}});
  EXPECT_EQ(dialog_box(items, "Define system applications:"), ResultOk);
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(Trimmed(items[0].text), "/usr/bin/editor");
  // The first dialog left the new path in this record, so it is set again before the cancelled
  // one; otherwise a wrongly copied text could not be noticed.
  set_dialog_item(items[0], ItemEdit, {.text = "old", .x = 60, .y = 5, .width = 150});
  EXPECT_EQ(dialog_box(items, "Define system applications:"), ResultCancel);
  EXPECT_EQ(items[0].text, "old");  // what the callback showed is taken only on OK
  // Item 3 has neither a callback nor a control number, so the result is 1024 + 3 = 1027. The next
  // call returns 3 from the control number, although that button is item 4.
  EXPECT_EQ(dialog_box(items, "Starting parameters"), 1024 + 3);
  EXPECT_EQ(dialog_box(items, "Starting parameters"), 3);
  // Still exactly "old", without the blanks a copied text would carry: these push buttons close
  // the dialog without copying the fields.
  EXPECT_EQ(items[0].text, "old");
}

TEST_F(SecondKitDialogs, ScrollBarCallbackSeesTheNewPositionAndShowsItInTheTextAfterIt) {
  std::vector<DialogItem> items(4);
  std::vector<std::string> shown;
  // Since k counts from 1, list[k - 1] is the scroll bar itself, list[k] the text after it, and k
  // + 1 the number of that text's widget. The new position is already in state when the routine is
  // called. The text item must therefore follow its scroll bar directly.
  const ItemRoutine horiz_scroll_proc = [&](int dialog, std::span<DialogItem> list, int k) {
    // Four places for the number, one blank and the closing null fill the six bytes exactly;
    // snprintf would cut a longer number short instead of writing past the end.
    char text[6];
    std::snprintf(text, sizeof text, "%4d ", list[k - 1].state);
    update_dialog_item_s(list[k], {.caption = text});
    // Reads the label back from the open dialog, to check what is displayed and not just the
    // record. If the widget is not a QLabel the cast gives null, an empty string is stored, and
    // the comparison at the end fails without a crash.
    auto* label = qobject_cast<QLabel*>(st::ItemWidget(qobject_cast<QDialog*>(st::WindowWidget(dialog)), k + 1));
    shown.push_back(label ? label->text().toStdString() : "");
    return 1;
  };
  set_dialog_item(items[0], ItemScrollBar, {.state = 2, .x = 10, .y = 5, .callback = horiz_scroll_proc,
                                            .low = 0, .high = 9, .step = 1});
  set_dialog_item(items[1], ItemStatic, {.caption = "   2 ", .x = 95, .y = 6, .width = 20});
  set_dialog_item(items[2], ItemOk, {.x = 10, .y = 25});
  set_dialog_item(items[3], ItemCancel, {.x = 60, .y = 25});
  // Two positions for the same item move the bar twice, to 6 and then to 9, so the routine runs
  // twice before OK is clicked.
  const st::ItemResponder responder({{.positions = {{1, 6}, {1, 9}}, .clicks = {3}}});
  EXPECT_EQ(dialog_box(items, "Select frame features:"), ResultOk);
  // The label shows the text without its trailing blank, while the caption in the record keeps it.
  EXPECT_EQ(shown, (std::vector<std::string>{"   6", "   9"}));
  EXPECT_EQ(items[0].state, 9);
  EXPECT_EQ(items[1].caption, "   9 ");
}

TEST_F(SecondKitDialogs, NumberFieldsStepWithinTheirBoundsAndKeepWhatIsTyped) {
  std::vector<DialogItem> items(4);
  // The field moves by 0.01 between 0.2 and 0.8, and the format gives two decimals, so the upper
  // bound reads "0.80" and not "0.8".
  set_dialog_item(items[0], ItemEdit, {.x = 10, .y = 5, .width = 40, .value_type = ValueReal, .low = 0.2,
                                       .high = 0.8, .step = 0.01, .format = "(F4.2)", .value = 0.77});
  // Without a step an integer field moves by 1, and without a text it shows its state, 5.
  set_dialog_item(items[1], ItemEdit, {.state = 5, .x = 10, .y = 20, .width = 40, .value_type = ValueInteger,
                                       .low = 0, .high = 100});
  set_dialog_item(items[2], ItemOk, {.x = 10, .y = 40});
  set_dialog_item(items[3], ItemCancel, {.x = 60, .y = 40});
  std::vector<std::string> steps;
  // Steps a field as its arrows would and stores the text shown afterwards. The static_cast is
  // unchecked, so item must be the number of a numeric field.
  const auto step = [&](QDialog* dialog, int item, int by) {
    auto* field = static_cast<QAbstractSpinBox*>(st::ItemWidget(dialog, item));
    field->stepBy(by);
    steps.push_back(field->text().toStdString());
  };
  const st::ItemResponder responder({{.look = [&](QDialog* dialog) {
                                        EXPECT_EQ(static_cast<QAbstractSpinBox*>(st::ItemWidget(dialog, 1))->text(), "0.77");
                                        EXPECT_EQ(static_cast<QAbstractSpinBox*>(st::ItemWidget(dialog, 2))->text(), "5");
                                        step(dialog, 1, 2);
                                        step(dialog, 1, 2);
                                        step(dialog, 2, -10);
                                        step(dialog, 2, 3);
                                      },
                                      .texts = {{1, "abc"}},
                                      .clicks = {3}}});
  // The first field goes from 0.77 to 0.79, then stops at 0.80 where two more steps would give
  // 0.81. The second goes from 5 to 0, where ten steps down would give -5, and then up to 3.
  EXPECT_EQ(dialog_box(items, "Frame width [0.2-0.8]:"), ResultOk);
  EXPECT_EQ(steps, (std::vector<std::string>{"0.79", "0.80", "0", "3"}));
  EXPECT_EQ(Trimmed(items[0].text), "abc");  // the program reads and judges the text itself
  EXPECT_EQ(Trimmed(items[1].text), "3");
  // An integer field returns its number in state as well as in its text.
  EXPECT_EQ(items[1].state, 3);
}

// With modeless set, dialog_box returns at once with the number of the new window and not with a
// result, so no responder is needed. The box stays until destroy_window is called with that
// number, which is no longer valid afterwards.
TEST_F(SecondKitDialogs, ModelessBoxStaysUntilItsWindowIsDestroyed) {
  const int parent = create_window({.title = "", .style = WindowDrawing});
  std::vector<DialogItem> items(1);
  ASSERT_EQ(set_dialog_item(items[0], ItemStatic, {.caption = "Lumeo is reading the data", .width = 200}), 0);
  const int box = dialog_box(items, "data.dat:", {.width = 250, .parent = parent, .modeless = true});
  EXPECT_TRUE(window_exists(box));
  ASSERT_NE(st::WindowWidget(box), nullptr);
  EXPECT_TRUE(st::WindowWidget(box)->isVisible());
  EXPECT_EQ(st::WindowWidget(box)->windowTitle().toStdString(), "data.dat:");
  destroy_window(box);
  EXPECT_FALSE(window_exists(box));
  // set_dialog_item returns 0 when it accepts an item, as above, and 1 for a kind it does not
  // know.
  EXPECT_EQ(set_dialog_item(items[0], 99), 1);
}

// The answers name the button by its place, counted from 1, and are used in the order of the
// calls. Button 1 means OK in a box with one button and Yes in a box with Yes and No.
TEST_F(SecondKitDialogs, MessageBoxesGiveTheButtonPressed) {
  const kt::Responder responder({{.kind = kt::RespondBox, .button = 1},
                                 {.kind = kt::RespondBox, .button = 2},
                                 {.kind = kt::RespondBox, .button = 1}});
  EXPECT_EQ(message_box("Command not yet implemented", "Lumeo message: "), ResultOk);
  // The flags for buttons and icon are added together; the next call passes the sum as a plain
  // number.
  EXPECT_EQ(message_box("Do you really want to quit Lumeo?", "Lumeo message: ", BoxYesNo + BoxIconQuestion), ResultNo);
  EXPECT_EQ(message_box("Edit buffer file ?", "Edit buffer file ?", 0x24), ResultYes);
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[0].buttons, 1);
  EXPECT_EQ(responder.seen()[0].icon, QMessageBox::NoIcon);
  // The title was given with a trailing blank, which the box does not show.
  EXPECT_EQ(responder.seen()[0].title, "Lumeo message:");
  EXPECT_EQ(responder.seen()[1].buttons, 2);
  EXPECT_EQ(responder.seen()[1].icon, QMessageBox::Question);
  EXPECT_EQ(responder.seen()[1].text, "Do you really want to quit Lumeo?");
}

TEST_F(SecondKitDialogs, FileDialogsStartInTheDirectoryWithTheirOneFilter) {
  const fs::path folder = suite_testing::scratch_path();
  const std::string data = (folder / "run.dat").string();
  // The temporary stream is closed at the end of this statement, so the file exists by the time
  // the dialog that demands an existing file is answered.
  std::ofstream(data) << "1 2\n";
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {data}},
                                 {.kind = kt::RespondFile, .confirm = false},
                                 {.kind = kt::RespondFile, .paths = {(folder / "plot.bmp").string()}}});
  // The name carries a pattern into the call and is replaced by the chosen path when the dialog is
  // confirmed.
  std::string name = "*.dat";
  EXPECT_EQ(get_open_file_name(name, "Select a data file:", folder.string(), "Data files", "*.dat;*.xy", FileMustExist), 1);
  EXPECT_EQ(name, data);
  // A cancelled dialog returns 0 and must leave the caller's name as it was.
  std::string kept = "kept";
  EXPECT_EQ(get_open_file_name(kept, "Select a file:", folder.string(), "", "*"), 0);
  EXPECT_EQ(kept, "kept");
  std::string bmp;
  EXPECT_EQ(get_save_file_name(bmp, "Select a file name to save as Bitmap file:", folder.string(), "Bitmap file", "*.BMP"), 1);
  EXPECT_EQ(bmp, (folder / "plot.bmp").string());
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(fs::path(responder.seen()[0].directory), folder);
  // The patterns, separated by semicolons, are turned into one Qt filter: the description followed
  // by the patterns in brackets, separated by blanks.
  EXPECT_EQ(responder.seen()[0].filters, (std::vector<std::string>{"Data files (*.dat *.xy)"}));
  EXPECT_TRUE(responder.seen()[0].must_exist);
  EXPECT_EQ(responder.seen()[0].title, "Select a data file:");
  EXPECT_TRUE(responder.seen()[2].save);
}

// A number longer than its edit field shows from its first digits, as it opens and when the program
// writes another one into it.
TEST_F(SecondKitDialogs, ALongNumberShowsFromItsStart) {
  std::array<DialogItem, 3> items;
  set_dialog_item(items[0], ItemEdit, {.text = "14.28571415", .width = 20});
  set_dialog_item(items[1], ItemPushButton, {.caption = "Other", .callback = [&](int, std::span<DialogItem> all, int) {
                                               update_dialog_item_s(all[0], {.text = "999.43115234"});
                                               return 1;
                                             }});
  set_dialog_item(items[2], ItemOk);
  // QLineEdit scrolls to keep its cursor in view, so a cursor at position 0 means that the first
  // digits are visible.
  const auto start = [](QDialog* d) { return qobject_cast<QLineEdit*>(st::ItemWidget(d, 1))->cursorPosition(); };
  const st::ItemResponder responder({{.look = [&](QDialog* d) {
                                         EXPECT_EQ(start(d), 0);
                                         // The click runs the callback above while the dialog is
                                         // open, so the next two lines see the text it wrote and
                                         // where the cursor was left.
                                         qobject_cast<QAbstractButton*>(st::ItemWidget(d, 2))->click();
                                         EXPECT_EQ(qobject_cast<QLineEdit*>(st::ItemWidget(d, 1))->text(), "999.43115234");
                                         EXPECT_EQ(start(d), 0);
                                       },
                                       .clicks = {3}}});
  EXPECT_EQ(dialog_box(items, "Numbers"), ResultOk);
}

// A file dialog and a message box asked right after a dialog was closed are not made children of
// that dialog, whose deletion is still pending: they would be deleted with it while they are shown.
TEST_F(SecondKitDialogs, StandardDialogsRightAfterAClosedDialogOutliveIt) {
  std::array<DialogItem, 9> items;
  for (int k = 0; k < 7; ++k) set_dialog_item(items[k], ItemCheck, {.caption = "section " + std::to_string(k + 1)});
  set_dialog_item(items[7], ItemOk);
  set_dialog_item(items[8], ItemCancel);
  for (int round = 0; round < 2; ++round) {
    const st::ItemResponder closed(std::vector<st::ItemAnswer>{});  // closed as by Escape
    EXPECT_EQ(dialog_box(items, "- Select sections to plot - "), ResultCancel);
    // Answers the file dialog by cancelling it and the message box with its first button. It is
    // set up only after dialog_box has returned, so the closing of the first dialog does not touch
    // it.
    const kt::Responder cancel({{.kind = kt::RespondFile, .confirm = false}, {.kind = kt::RespondBox, .button = 1}});
    std::string name;
    EXPECT_EQ(get_save_file_name(name, "Select a file name to save as PostScript file:", "", "PostScript file", "*.PS"), 0);
    EXPECT_EQ(message_box("next", "Lumeo message:"), ResultOk);
    // Both dialogs were really shown and answered in this round.
    ASSERT_EQ(cancel.seen().size(), 2u);
  }
}

// With FileCreatePrompt, choosing a file that does not exist brings up a message box, so each call
// uses two answers. Button 2 refuses: the call returns 0 without showing the file dialog again,
// and the name stays empty. Button 1 accepts the path.
TEST_F(SecondKitDialogs, OpenDialogAsksBeforeANewFileIsNamed) {
  const std::string fresh = suite_testing::scratch_file("new.pik");
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {fresh}}, {.kind = kt::RespondBox, .button = 2},
                                 {.kind = kt::RespondFile, .paths = {fresh}}, {.kind = kt::RespondBox, .button = 1}});
  std::string name;
  EXPECT_EQ(get_open_file_name(name, "Select a PIK file", "", "PIK files", "*.pik", FileCreatePrompt), 0);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(get_open_file_name(name, "Select a PIK file", "", "PIK files", "*.pik", FileCreatePrompt), 1);
  EXPECT_EQ(name, fresh);
}

// Expects that no colour was chosen before it starts. The first two answers serve the colour
// chooser, the last two the font chooser.
TEST_F(SecondKitDialogs, ColourChooserStartsOnGreyThenOnTheLastChoice) {
  const kt::Responder responder({{.kind = kt::RespondColour, .colour = 255},
                                 {.kind = kt::RespondColour, .confirm = false},
                                 {.kind = kt::RespondFont, .font = {.family = "DejaVu Serif", .size = 14, .bold = true}},
                                 {.kind = kt::RespondFont, .confirm = false}});
  EXPECT_EQ(choose_color("Select color for all curves"), 255);
  // Cancelling gives -1, since 0 is itself a colour, black.
  EXPECT_EQ(choose_color("Select color for all curves"), -1);
  ASSERT_EQ(responder.seen().size(), 2u);
  // 8421504 is 128 * 65536 + 128 * 256 + 128, a middle grey. The second chooser opens on 255, the
  // colour confirmed in the first.
  EXPECT_EQ(responder.seen()[0].colour, 8421504);
  EXPECT_EQ(responder.seen()[1].colour, 255);

  // The starting font is underlined and turned by 90 degrees but not bold. The chosen font takes
  // face, size and bold from the answer, and underline and angle from this one.
  const int italic = select_font("Times New Roman", 12, true, true, false, false, 90.0);
  const int chosen = choose_font(0, "Select a font for the title: ", italic);
  ASSERT_NE(chosen, 0);
  const FontData font = get_font_data(chosen);
  EXPECT_EQ(font.face, "DejaVu Serif");
  EXPECT_EQ(font.points, 14);
  EXPECT_TRUE(font.bold);
  EXPECT_TRUE(font.underline);  // what the chooser does not show is kept
  EXPECT_EQ(font.angle, 90.0);
  EXPECT_EQ(responder.seen()[2].font.size, 12);
  // A cancelled font chooser returns 0 and not the number of a font.
  EXPECT_EQ(choose_font(0, "Select a font for X graduations: "), 0);
}

}  // namespace
