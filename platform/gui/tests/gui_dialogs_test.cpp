// Tests of the kit's dialogs declared as tables: layout, values put and got
// by field number, ranges, states, modal and semi-modeless shows and their
// messages, tab pages and tree views.

#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace gui;
namespace kt = gui::testing;

// The refinement program's sequential options dialog.
const DialogTable kSequentialOptions = {
    .id = 101,
    .title = "Quarvel Sequential Options",
    .fields = {
        {.id = 1010, .kind = FieldGroup, .caption = "Starting PCR File"},
        {.id = 1007, .kind = FieldText, .parent = 1010},
        {.id = 1002, .kind = FieldPushButton, .caption = "Browse", .parent = 1010, .beside = true},
        {.id = 1006, .kind = FieldGroup, .caption = "Data File Code"},
        {.id = 1009, .kind = FieldText, .parent = 1006},
        {.id = 1008, .kind = FieldStatic, .caption = "Extension:", .parent = 1006},
        {.id = 1011, .kind = FieldText, .parent = 1006, .beside = true, .max_length = 6},
        {.id = 1012, .kind = FieldStatic, .caption = "First:", .parent = 1006},
        {.id = 1014, .kind = FieldIntegerSpin, .parent = 1006, .beside = true, .text = "0", .low = 0, .high = 99999999},
        {.id = 1013, .kind = FieldStatic, .caption = "Last:", .parent = 1006, .beside = true},
        {.id = 1015, .kind = FieldIntegerSpin, .parent = 1006, .beside = true, .text = "0", .low = 0, .high = 99999999},
        {.id = 1016, .kind = FieldGroup, .caption = "Options"},
        {.id = 1017, .kind = FieldCheckBox, .caption = "Save PRF files", .parent = 1016},
        {.id = 1018, .kind = FieldCheckBox, .caption = "Save HKL files of each phase", .parent = 1016},
        {.id = 1019, .kind = FieldCheckBox, .caption = "Save MIC/STR/SIZ files of each phase", .parent = 1016},
        {.id = 1020, .kind = FieldCheckBox, .caption = "Save DIS files of each phase", .parent = 1016},
        {.id = 1001, .kind = FieldCheckBox, .caption = "Save CALC files", .parent = 1016},
        {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
        {.id = 2, .kind = FieldPushButton, .caption = "Cancel"},
    }};

// One field of every kind, with a tab control of two pages.
const DialogTable kEveryKind = {
    .id = 300,
    .title = "Every Kind",
    .fields = {
        {.id = 1001, .kind = FieldText, .caption = "Title:", .max_length = 80},
        {.id = 1002, .kind = FieldInteger, .caption = "Cycles:", .low = 0, .high = 100},
        {.id = 1003, .kind = FieldReal, .caption = "a:", .low = 0.5, .high = 1000.0, .format = "(f12.4)"},
        {.id = 1004, .kind = FieldIntegerSpin, .caption = "Atoms:", .low = 0, .high = 10},
        {.id = 1005, .kind = FieldRealSpin, .caption = "Radius:", .low = 0, .high = 5, .format = "(f6.2)", .step = 0.1},
        {.id = 1006, .kind = FieldCheckBox, .caption = "Optimize calculations"},
        {.id = 1007, .kind = FieldRadio, .caption = "X-Rays", .checked = true},
        {.id = 1008, .kind = FieldRadio, .caption = "Neutrons", .beside = true},
        {.id = 1009, .kind = FieldRadio, .caption = "Electrons", .beside = true},
        {.id = 1010, .kind = FieldCombo, .caption = "Algorithm:",
         .options = {"Conventional", "Corana, whole interval", "Corana, user interval"}, .option = 1},
        {.id = 1011, .kind = FieldList, .caption = "Profiles:", .options = {"one.dat", "two.dat", "three.dat"}, .height = 3},
        {.id = 1012, .kind = FieldStatic, .caption = "Example: Fe-a  Fe+3  0.2311(2)  0.00  0.1234(2)"},
        {.id = 1013, .kind = FieldGroup, .caption = "Progress"},
        {.id = 1017, .kind = FieldProgress, .caption = "Read:", .parent = 1013, .low = 1, .high = 40},
        {.id = 1018, .kind = FieldSlider, .caption = "Speed:", .parent = 1013, .low = 2, .high = 100},
        {.id = 1014, .kind = FieldPicture},
        {.id = 1015, .kind = FieldGrid, .caption = "Atoms:",
         .columns = {{.kind = FieldText, .heading = "Label", .max_length = 6},
                     {.kind = FieldInteger, .heading = "Mult", .low = 1, .high = 192},
                     {.kind = FieldReal, .heading = "x/a", .format = "(f10.5)"},
                     {.kind = FieldCheckBox, .heading = ""},
                     {.kind = FieldCombo, .heading = "Therm. Fact.", .options = {"Isotropic", "Anisotropic"}}},
         .rows = 3, .max_rows = 10},
        {.id = 1016, .kind = FieldTab, .pages = {301, 302}},
        {.id = 1019, .kind = FieldTree, .caption = "Regions:", .height = 4},
        {.id = 9, .kind = FieldPushButton, .caption = "Help"},
        {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
        {.id = 2, .kind = FieldPushButton, .caption = "Cancel"},
    }};

// A page of tab field 1016 in kEveryKind, which lists its pages by their ids 301 and 302. Both
// pages use the field numbers 1094 and 1125, so a field number has to be unique only within its
// own dialog.
const DialogTable kPattern1 = {
    .id = 301,
    .title = "Pattern 1",
    .fields = {{.id = 1094, .kind = FieldIntegerSpin, .caption = "Reduction factor:", .low = 0, .high = 1000},
               {.id = 1125, .kind = FieldPushButton, .caption = "Background"}}};

// Second in the pages list of field 1016, so its tab has index 1; TabPagesReportButtonsAndChanges
// reads the caption there.
const DialogTable kPattern2 = {
    .id = 302,
    .title = "Pattern 2",
    .fields = {{.id = 1094, .kind = FieldIntegerSpin, .caption = "Reduction factor:", .low = 0, .high = 1000},
               {.id = 1125, .kind = FieldPushButton, .caption = "Background"}}};

// Each test starts with a fresh kit, the four tables above registered but none of them loaded, and
// a main window open. A test therefore has to call WDialogLoad before it touches a field, and no
// value carries over from one test to the next.
class GuiDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before anything else runs, so that TearDown has the directory the test began in.
    start_ = std::filesystem::current_path();
    WKitStart();
    // The braced list holds copies of the tables that end with the loop, so a registration cannot
    // rest on references into them.
    for (const DialogTable& table : {kSequentialOptions, kEveryKind, kPattern1, kPattern2}) WDialogRegister(table);
    WindowOpen(WinSysMenu + WinMinMax + WinResizable, {.width = 640, .height = 480}, 0, "Main");
  }
  void TearDown() override {
    WKitShutdown();
    std::filesystem::current_path(start_);  // file dialogs may move it
  }

  // Drops the messages Qt produced so far.
  static void Drain() {
    // Every poll overwrites this record and nothing reads it. Tests drain after showing a dialog
    // or moving the focus, because a leftover message would otherwise be taken for the answer to
    // the next action.
    MessageRecord ignored;
    while (WMessagePoll(ignored) != MsgNone) {
    }
  }

  // The next message of a type within a second, skipping others; MsgNone when none came.
  static int Next(int type, MessageRecord& msg) {
    // The 1000 milliseconds apply to each wait, so every skipped message starts the time anew.
    // Skipped messages are taken off the queue and cannot be read later; a test that cares about
    // their order calls WMessagePoll itself.
    for (int got = kt::WaitMessageFor(msg, 1000); got != MsgNone; got = kt::WaitMessageFor(msg, 1000))
      if (got == type) return got;
    return MsgNone;
  }

  // Working directory at the start of the test, restored by TearDown.
  std::filesystem::path start_;
};

// All puts come before the first get, so a put that disturbed another field would show up as a
// wrong value below. Every field gets a value that differs from the one its table gives it.
TEST_F(GuiDialogs, EveryKindRoundTripsWhatIsPut) {
  WDialogLoad(300);
  ASSERT_EQ(WKitLastError(), ErrNone);
  // The three trailing blanks are not part of what is read back: the get below expects the 21
  // characters up to the K.
  WDialogPutString(1001, "Nickel oxide at 300 K   ");
  WDialogPutInteger(1002, 42);
  // The field's format (f12.4) keeps four decimals, so 4.17686 is shown as 4.1769. The get returns
  // the number as shown, 4.1769, and not the one that was put.
  WDialogPutReal(1003, 4.17686);
  WDialogPutInteger(1004, 7);
  WDialogPutReal(1005, 1.25);
  WDialogPutCheckBox(1006, 1);
  WDialogPutRadioButton(1009);
  WDialogPutOption(1010, 3);
  WDialogPutOption(1011, 2);
  WDialogPutString(1012, "Another example");
  WDialogPutInteger(1017, 12);
  WDialogPutInteger(1018, 60);
  WDialogSelect(302);
  WDialogPutInteger(1094, 5);
  WDialogSelect(300);
  WDialogPutTab(1016, 302);
  // An error stays set until it is queried, so this one check covers every put above it.
  ASSERT_EQ(WKitLastError(), ErrNone);

  std::string text;
  int integer = 0;
  double real = 0;
  WDialogGetString(1001, text);
  EXPECT_EQ(text, "Nickel oxide at 300 K");
  WDialogGetInteger(1002, integer);
  EXPECT_EQ(integer, 42);
  WDialogGetString(1003, text);
  EXPECT_EQ(text, "4.1769") << "shown with its format";
  WDialogGetReal(1003, real);
  EXPECT_DOUBLE_EQ(real, 4.1769);
  WDialogGetInteger(1004, integer);
  EXPECT_EQ(integer, 7);
  WDialogGetReal(1005, real);
  EXPECT_DOUBLE_EQ(real, 1.25);
  WDialogGetCheckBox(1006, integer);
  EXPECT_EQ(integer, 1);
  int chosen = 0;
  // The group is named by its first button, 1007. The first result is the position counted from 1,
  // so 1009, the third button, gives 3; the second result is the field number of that button.
  WDialogGetRadioButton(1007, integer, &chosen);
  EXPECT_EQ(integer, 3);
  EXPECT_EQ(chosen, 1009);
  WDialogGetMenu(1010, integer, &text);
  EXPECT_EQ(integer, 3);
  EXPECT_EQ(text, "Corana, user interval");
  WDialogGetMenu(1011, integer, &text);
  EXPECT_EQ(integer, 2);
  EXPECT_EQ(text, "two.dat");
  WDialogGetString(1012, text);
  EXPECT_EQ(text, "Another example");
  WDialogGetInteger(1017, integer);
  EXPECT_EQ(integer, 12);
  WDialogGetInteger(1018, integer);
  EXPECT_EQ(integer, 60);
  int page = 0;
  WDialogGetTab(1016, page);
  EXPECT_EQ(page, 302);
  WDialogSelect(302);
  WDialogGetInteger(1094, integer);
  EXPECT_EQ(integer, 5);
  WDialogSelect(301);
  WDialogGetInteger(1094, integer);
  EXPECT_EQ(integer, 0) << "each page holds its own fields";
  EXPECT_EQ(WKitLastError(), ErrNone);

  WDialogSelect(300);
  WDialogShow(DialogModeless);
  // Lets Qt lay out and paint the dialog that was just shown before its picture is taken.
  QCoreApplication::processEvents();
  const std::string path = suite_testing::scratch_file("every_kind.png");
  EXPECT_TRUE(kt::GrabDialogToPng(300, path));
}

// Two ways for a bad number to reach a field: the program puts it, and the put is refused while
// the old value stays; or the user types it, which the field accepts, and the get is refused
// instead.
TEST_F(GuiDialogs, NumbersOutsideTheirRangeAreRefused) {
  WDialogLoad(300);
  WDialogPutInteger(1002, 40);
  WDialogPutReal(1003, 2.5);
  WDialogPutInteger(1004, 3);
  // Called for its side effect: the query clears the error, so the first case below starts from
  // ErrNone.
  WKitLastError();
  // An empty shown skips the check of the field's text, as the row for the progress bar does.
  struct Case {
    const char* what;
    std::function<void()> put;
    int field;
    std::string shown;
  };
  // Each value lies just outside the range in kEveryKind: 0 to 100 for 1002, 0.5 to 1000 for 1003,
  // 0 to 10 for 1004 and 1 to 40 for 1017. The text that must survive is the value put above, in
  // the field's format: 2.5 stands as 2.5000 under (f12.4).
  const Case puts[] = {
      {"integer above its range", [] { WDialogPutInteger(1002, 101); }, 1002, "40"},
      {"integer below its range", [] { WDialogPutInteger(1002, -1); }, 1002, "40"},
      {"real below its range", [] { WDialogPutReal(1003, 0.4); }, 1003, "2.5000"},
      {"spin above its range", [] { WDialogPutInteger(1004, 11); }, 1004, "3"},
      {"progress outside its range", [] { WDialogPutInteger(1017, 41); }, 1017, ""},
  };
  for (const Case& c : puts) {
    c.put();
    EXPECT_EQ(WKitLastError(), ErrOutOfRange) << c.what;
    if (!c.shown.empty()) {
      EXPECT_EQ(kt::FieldText(300, c.field), c.shown) << c.what;
    }
  }
  WDialogPutInteger(1002, 100);  // the bounds themselves are inside
  WDialogPutReal(1003, 0.5);
  EXPECT_EQ(WKitLastError(), ErrNone);

  struct Typed {
    int field;
    std::string text;
    int error;
  };
  // Text that is no number of the field's kind is unreadable, and a readable number beyond the
  // bounds is out of range: in the integer field 1002, 12.5 is the first case and -3 the second.
  // The last row has to stay last for field 1003, because the get after the loop expects its 1.2e2
  // as 120.
  const Typed typed[] = {
      {1003, "1500", ErrOutOfRange}, {1003, "abc", ErrUnreadable}, {1003, "  ", ErrUnreadable},
      {1002, "12.5", ErrUnreadable}, {1002, "-3", ErrOutOfRange},  {1003, "1.2e2", ErrNone},
  };
  for (const Typed& t : typed) {
    ASSERT_TRUE(kt::TypeText(300, t.field, t.text));
    // The value -7 lies outside the ranges of both fields, so no successful read can produce it,
    // and finding it unchanged proves that the refused get did not write.
    double real = -7;
    WDialogGetReal(t.field, real);
    EXPECT_EQ(WKitLastError(), t.error) << t.text;
    if (t.error != ErrNone) {
      EXPECT_EQ(real, -7) << "a refused read leaves the variable: " << t.text;
    }
  }
  double real = 0;
  WDialogGetReal(1003, real);
  EXPECT_DOUBLE_EQ(real, 120.0);

  // Field 1002 still holds the typed -3 here. The new range replaces the 0 to 100 of the table, so
  // 500, which the old one would refuse, is now taken.
  WDialogSetRange(1002, 0, 1000);
  WDialogPutInteger(1002, 500);
  EXPECT_EQ(WKitLastError(), ErrNone);
  int cycles = 0;
  WDialogGetInteger(1002, cycles);
  EXPECT_EQ(cycles, 500);
}

// The viewer's radius spinner steps by 0.1 with the arrow keys and by 0.5 with Page Up and Down.
TEST_F(GuiDialogs, SpinsStepByTheirSteps) {
  WDialogLoad(300);
  // The third argument is the small step and the fourth the large one. The keys below then lead
  // from 1.0 to 1.1, 1.6, 2.1 and back to 2.0.
  WDialogSetSteps(1005, 0.1, 0.5);
  WDialogPutReal(1005, 1.0);
  QWidget* spin = kt::FieldWidget(300, 1005);
  for (const Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Down}) {
    // sendEvent delivers at once and does not take ownership, so an event on the stack will do. It
    // goes straight to the widget, which is why the dialog need not be shown or have the focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(spin, &press);
  }
  double radius = 0;
  WDialogGetReal(1005, radius);
  // Tenths have no exact binary form, so the sum of the steps is compared with a tolerance.
  EXPECT_NEAR(radius, 2.0, 1e-9);
}

// Every query of the error also clears it, so each step starts clean and sees only its own
// failure. Fixture tables are registered from the start, yet the first get fails: registering
// alone does not make a dialog usable.
TEST_F(GuiDialogs, CallsOnMissingDialogsFieldsAndKindsSetTheError) {
  std::string text;
  WDialogGetString(1001, text);
  EXPECT_EQ(WKitLastError(), ErrNoDialog) << "no dialog loaded yet";
  WDialogLoad(999);
  EXPECT_EQ(WKitLastError(), ErrNoDialog);
  WDialogLoad(300);
  WDialogPutString(4242, "x");
  EXPECT_EQ(WKitLastError(), ErrNoField);
  WDialogPutCheckBox(1001, 1);
  EXPECT_EQ(WKitLastError(), ErrFieldKind);
  // Options count from 1 and the combo has three, so 4 is the first number past the end.
  WDialogPutOption(1010, 4);
  EXPECT_EQ(WKitLastError(), ErrOutOfRange);
  EXPECT_EQ(WKitLastError(), ErrNone) << "the query clears the error";
  // Sets ErrFieldKind, since 1001 is a text field. The successful put after it must not reset that
  // error, which is what lets a program check once after a run of calls.
  WDialogPutCheckBox(1001, 1);
  WDialogPutString(1001, "fine");
  EXPECT_EQ(WKitLastError(), ErrFieldKind) << "a later good call keeps the error until queried";
  // The table stays registered after this, but the select needs a loaded dialog and fails.
  WDialogUnload(300);
  WDialogSelect(300);
  EXPECT_EQ(WKitLastError(), ErrNoDialog);
}

// The modal show holds the program until a push button; the responder presses it.
TEST_F(GuiDialogs, ModalDialogEndsWithTheButtonPressed) {
  // The answers have to be in place before the show, because WDialogShow in modal form does not
  // return until a button is pressed. They are used in order, one per show: OK for the first and
  // Cancel for the second.
  const kt::Responder responder({
      {.kind = kt::RespondDialog, .button = 1, .fields = {{1007, "nacl"}, {1011, ".xye"}}},
      {.kind = kt::RespondDialog, .button = 2, .fields = {{1007, "kcl"}}},
  });
  std::string text;
  WDialogLoad(101);
  WDialogShow(DialogModal, PlaceCentred);
  EXPECT_EQ(WDialogExitButton(), 1);
  EXPECT_FALSE(kt::DialogShown(101)) << "hidden, still loaded";
  WDialogGetString(1007, text);
  EXPECT_EQ(text, "nacl");
  WDialogGetString(1011, text);
  EXPECT_EQ(text, ".xye");

  WDialogShow(DialogModal);
  // Leaving with button 2 does not bring the earlier text back: the field holds kcl, typed before
  // Cancel, and not nacl from the first show. A program that wants Cancel to undo has to restore
  // the values itself.
  EXPECT_EQ(WDialogExitButton(), 2);
  WDialogGetString(1007, text);
  EXPECT_EQ(text, "kcl") << "what was typed stays until the dialog is unloaded";
  WDialogUnload();
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_TRUE(responder.seen()[0].matched);
  EXPECT_EQ(responder.seen()[0].dialog, 101);
  EXPECT_EQ(responder.seen()[0].title, "Quarvel Sequential Options");
  EXPECT_EQ(responder.pending(), 0);
}

// The options dialog of sequential mode as its event loop runs it: semi-modeless, waiting for
// push buttons, with Browse opening the file dialog.
struct SequentialOptions {
  // The path of the starting file without its extension, as Browse leaves it in field 1007.
  std::string control, data, extension;
  int first = 0, last = 0;
  // Ticks in the order of the boxes array in RunSequentialOptions: 1017, 1018, 1019, 1020, 1001.
  int save[5] = {};
  // 0 after OK, -1 after Cancel, and -99 when no message came for two seconds.
  int cancelled = 0;
};

// Shows the dialog without blocking and handles its messages until a button ends it. Only OK
// reaches the gets at the end; Cancel and the time limit return the defaults of the struct. The
// gets have to come before the unload, which takes the fields with it.
SequentialOptions RunSequentialOptions() {
  SequentialOptions got;
  // The tests load 101 and fill it before they call this function. They rely on the second load
  // keeping the typed values and on button presses made earlier still waiting in the queue.
  WDialogLoad(101);
  WDialogShow(DialogSemiModeless, PlaceCentred);
  MessageRecord msg;
  while (true) {
    const int type = kt::WaitMessageFor(msg, 2000);
    if (type == MsgNone) {  // the test's own guard
      got.cancelled = -99;
      return got;
    }
    // Other kinds of message are passed over, and a push button other than 1, 2 and 1002 falls
    // through the tests below, so the loop simply goes on waiting.
    if (type != MsgPushButton) continue;
    if (msg.value1 == 1) break;
    if (msg.value1 == 2) {
      WDialogUnload(101);
      got.cancelled = -1;
      return got;
    }
    if (msg.value1 == 1002) {
      std::string name;
      WSelectFile("Starting PCR File (*.pcr)|*.pcr|", 40, name, "Select PCR file");
      // Cuts the name at its last dot, so that nacl.pcr becomes nacl. A name without a dot stays
      // whole, because rfind then gives npos and substr takes everything. When the file dialog was
      // left without a choice, field 1007 keeps its text.
      if (WCommonDialogResult() == 1) WDialogPutString(1007, name.substr(0, name.rfind('.')));
    }
  }
  WDialogGetString(1007, got.control);
  WDialogGetString(1009, got.data);
  WDialogGetString(1011, got.extension);
  WDialogGetInteger(1014, got.first);
  WDialogGetInteger(1015, got.last);
  // The position in this array is the index in save: 1018 goes to save[1], and 1001 to save[4] in
  // spite of its lower number.
  const int boxes[5] = {1017, 1018, 1019, 1020, 1001};
  for (int i = 0; i < 5; ++i) WDialogGetCheckBox(boxes[i], got.save[i]);
  WDialogUnload(101);
  return got;
}

// The user's whole session is played before the loop starts: Browse, the entries, then OK. Their
// messages wait in the queue and are handled in that order. OK has to be pressed last, since the
// loop ends at it and would never come to a Browse queued behind it.
TEST_F(GuiDialogs, SemiModelessDialogReportsItsButtonsToTheProgramsLoop) {
  const std::string pcr = suite_testing::scratch_file("nacl.pcr");
  // An empty file is enough: the dialog has something on disk to choose, and the program uses only
  // its name.
  std::FILE* file = std::fopen(pcr.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {pcr}}});
  WDialogLoad(101);
  ASSERT_TRUE(kt::PressButton(101, 1002));
  ASSERT_TRUE(kt::TypeText(101, 1009, "nacl_"));
  ASSERT_TRUE(kt::SetValue(101, 1014, 3));
  ASSERT_TRUE(kt::SetValue(101, 1015, 12));
  ASSERT_TRUE(kt::ClickCheck(101, 1018));
  ASSERT_TRUE(kt::PressButton(101, 1));
  const SequentialOptions got = RunSequentialOptions();
  EXPECT_EQ(got.cancelled, 0);
  // Four characters fewer: the .pcr that the loop strips from the chosen name.
  EXPECT_EQ(got.control, pcr.substr(0, pcr.size() - 4));
  EXPECT_EQ(got.data, "nacl_");
  EXPECT_EQ(got.extension, "");
  EXPECT_EQ(got.first, 3);
  EXPECT_EQ(got.last, 12);
  EXPECT_EQ(got.save[0], 0);
  EXPECT_EQ(got.save[1], 1);
  ASSERT_EQ(responder.seen().size(), 1u);
  const kt::Seen& seen = responder.seen()[0];
  EXPECT_TRUE(seen.matched);
  EXPECT_EQ(seen.title, "Select PCR file");
  EXPECT_EQ(seen.filters, std::vector<std::string>{"Starting PCR File (*.pcr)"});
  EXPECT_TRUE(seen.multiple) << "flags 40: several files may be chosen";

  // The first run unloaded 101, so this load starts from the table again, without the entries made
  // above.
  WDialogLoad(101);
  ASSERT_TRUE(kt::PressButton(101, 2));
  EXPECT_EQ(RunSequentialOptions().cancelled, -1);
  EXPECT_EQ(kt::DialogWidget(101), nullptr) << "unloaded by Cancel";
}

// A semi-modeless show returns at once like a modeless one, but the dialog still blocks input to
// the program's other windows. The mode belongs to the show and not to the dialog: hidden and
// shown again as modeless, the same dialog lets the others work.
TEST_F(GuiDialogs, SemiModelessDialogKeepsTheOtherWindowsFromInput) {
  WDialogLoad(101);
  WDialogShow(DialogSemiModeless);
  EXPECT_EQ(kt::DialogWidget(101)->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(kt::DialogShown(101));
  WDialogHide();
  EXPECT_FALSE(kt::DialogShown(101));
  WDialogShow(DialogModeless);
  EXPECT_EQ(kt::DialogWidget(101)->windowModality(), Qt::NonModal);
}

TEST_F(GuiDialogs, CloseBoxPressesCancelOrAsksToClose) {
  // This dialog has no button 2; its Close button is 1267. The close box therefore has no Cancel
  // to press, in contrast to dialog 101, and the request reaches the program as a message of its
  // own.
  const DialogTable clipboard = {
      .id = 128, .title = "Lumeo ClipBoard",
      .fields = {{.id = 1264, .kind = FieldText, .multi_line = true},
                 {.id = 1266, .kind = FieldPushButton, .caption = "Clear"},
                 {.id = 1267, .kind = FieldPushButton, .caption = "Close", .beside = true, .default_button = true}}};
  WDialogRegister(clipboard);
  WDialogLoad(128);
  WDialogShow(DialogModeless);
  WDialogLoad(101);
  WDialogShow(DialogModeless);
  // The checks below poll directly and do not skip messages as Next does, so anything left over
  // from the two shows would make them fail.
  Drain();
  MessageRecord msg;
  kt::RequestDialogClose(101);
  ASSERT_EQ(WMessagePoll(msg), MsgPushButton) << "a dialog with a Cancel button presses it";
  EXPECT_EQ(msg.win, 101);
  EXPECT_EQ(msg.value1, 2);
  // Nothing is closed by the kit itself in this case: the dialog must still be shown after the
  // message was read.
  kt::RequestDialogClose(128);
  ASSERT_EQ(WMessagePoll(msg), MsgCloseRequest);
  EXPECT_EQ(msg.win, 128);
  EXPECT_TRUE(kt::DialogShown(128)) << "the program decides";
}

// Both a changed value and a moved focus arrive as MsgFieldChanged. They differ in the two field
// numbers: equal for a change within one field, and different when the focus goes from value1 to
// value2.
TEST_F(GuiDialogs, FieldChangesArriveOnlyWhenAccepted) {
  WDialogLoad(300);
  WDialogShow(DialogModeless);
  Drain();
  MessageRecord msg;
  ASSERT_TRUE(kt::ClickCheck(300, 1006));
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "field changes are off at start";

  WMessageAccept(MsgFieldChanged, true);
  struct Change {
    const char* what;
    std::function<bool()> act;
    int left;
    int entered;
  };
  // Each action gives its field a new value within its range or options, for instance the combo
  // goes from option 1 to 2. Acting may also move the focus, so the loop below passes over
  // messages whose two numbers differ.
  const Change changes[] = {
      {"tick", [] { return kt::ClickCheck(300, 1006); }, 1006, 1006},
      {"radio", [] { return kt::ClickCheck(300, 1008); }, 1008, 1008},
      {"combo", [] { return kt::ChooseOption(300, 1010, 2); }, 1010, 1010},
      {"list", [] { return kt::ChooseOption(300, 1011, 3); }, 1011, 1011},
      {"spin", [] { return kt::SetValue(300, 1004, 9); }, 1004, 1004},
      {"slider", [] { return kt::SetValue(300, 1018, 30); }, 1018, 1018},
  };
  for (const Change& c : changes) {
    ASSERT_TRUE(c.act()) << c.what;
    int type = WMessagePoll(msg);
    while (type == MsgFieldChanged && msg.value1 != msg.value2) type = WMessagePoll(msg);  // focus moves
    ASSERT_EQ(type, MsgFieldChanged) << c.what;
    EXPECT_EQ(msg.win, 300) << c.what;
    EXPECT_EQ(msg.value1, c.left) << c.what;
    EXPECT_EQ(msg.value2, c.entered) << c.what;
  }
  Drain();
  // The combo goes from 2 back to 1, the spin from 9 to 2 and the slider from 30 to 10, so values
  // do change here, and still no message may come. A program can thus fill fields while it handles
  // a change without setting off further changes.
  WDialogPutCheckBox(1006, 0);
  WDialogPutOption(1010, 1);
  WDialogPutInteger(1004, 2);
  WDialogPutInteger(1018, 10);
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "the program's own puts are not reported";

  // Puts the focus in a known field first. The message this may cause is drained, so that the next
  // one can only be the move from 1001 to 1002.
  ASSERT_TRUE(kt::FocusField(300, 1001));
  Drain();
  ASSERT_TRUE(kt::FocusField(300, 1002));
  ASSERT_EQ(WMessagePoll(msg), MsgFieldChanged);
  EXPECT_EQ(msg.value1, 1001) << "the field left";
  EXPECT_EQ(msg.value2, 1002) << "the field entered";
}

TEST_F(GuiDialogs, EnterPressesTheDefaultButton) {
  WDialogLoad(101);
  WDialogShow(DialogModeless);
  Drain();
  // The key goes to a text field and not to a button, so the press that follows can only come from
  // the default_button mark on field 1 in the table.
  ASSERT_TRUE(kt::FocusField(101, 1009));
  auto* edit = qobject_cast<QLineEdit*>(kt::FieldWidget(101, 1009));
  ASSERT_NE(edit, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(edit, &press);
  MessageRecord msg;
  ASSERT_EQ(Next(MsgPushButton, msg), MsgPushButton);
  EXPECT_EQ(msg.value1, 1);
}

TEST_F(GuiDialogs, HelpKeyAndPictureClicksArriveAsMessages) {
  WDialogRegister({.id = 400, .title = "Colours",
                   .fields = {{.id = 1222, .kind = FieldPicture, .width = 24, .height = 16, .background = 255},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK"}}});
  WDialogLoad(400);
  WDialogShow(DialogModeless);
  ASSERT_TRUE(kt::FocusField(400, 1));
  Drain();
  // Qt announces a real key press with a ShortcutOverride before the KeyPress. Events sent by hand
  // skip that step, so the test sends both in Qt's order.
  QKeyEvent help(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(kt::FieldWidget(400, 1), &help);
  QApplication::sendEvent(kt::FieldWidget(400, 1), &press);
  MessageRecord msg;
  ASSERT_EQ(Next(MsgPushButton, msg), MsgPushButton);
  EXPECT_EQ(msg.win, 400);
  // Dialog 400 has no field 9. The number stands for the request for help, and a program handles
  // it like a press of a Help button numbered 9.
  EXPECT_EQ(msg.value1, 9) << "F1 is the help request";
  QWidget* swatch = kt::FieldWidget(400, 1222);
  // The point lies 6 pixels from the left and 12 from the top of a picture of 24 by 16. The
  // message gives fractions of the picture with y counted from the bottom: 6/24 is 0.25, and (16 -
  // 12)/16 is 0.25, where counting from the top would give 0.75.
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(6, 12), swatch->mapToGlobal(QPointF(6, 12)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(swatch, &click);
  ASSERT_EQ(Next(MsgMouseDown, msg), MsgMouseDown);
  EXPECT_EQ(msg.win, 400);
  // For a click in a picture, value2 is the number of the picture field.
  EXPECT_EQ(msg.value2, 1222);
  EXPECT_DOUBLE_EQ(msg.gx, 0.25);
  EXPECT_DOUBLE_EQ(msg.gy, 0.25);
}

TEST_F(GuiDialogs, AStretchingPictureTakesTheRoomOfItsWindow) {
  WDialogRegister({.id = 401, .title = "Scene",
                   .fields = {{.id = 1001, .kind = FieldPicture, .width = 120, .height = 90, .stretch = true},
                              {.id = 1002, .kind = FieldRadio, .caption = "Rotate", .checked = true},
                              {.id = 1003, .kind = FieldRadio, .caption = "Zoom", .beside = true}}});
  WindowOpen(WinSysMenu + WinResizable, {.width = 400, .height = 300}, 0, "Scene", 0, 401);
  QWidget* picture = kt::FieldWidget(401, 1001);
  QWidget* radio = kt::FieldWidget(401, 1002);
  // One pass over the events can post further layout requests, so several passes are made before
  // sizes are read.
  const auto settle = [] { for (int i = 0; i < 5; ++i) QApplication::processEvents(); };
  settle();
  const QSize small = picture->size();
  EXPECT_GT(small.width(), 300) << "it takes the width of the window";
  EXPECT_GT(small.height(), 150) << "and the height the other fields leave";
  // Both positions are mapped to the main window, because coordinates relative to different
  // parents could not be compared. A larger y is further down, so the radio buttons stand below
  // the picture.
  EXPECT_GT(radio->mapTo(kt::WindowWidget(0), QPoint()).y(), picture->mapTo(kt::WindowWidget(0), QPoint()).y());
  // The window grows by 300 pixels each way, from 400 by 300 to 700 by 600. The picture has to
  // take at least 250 of them, which leaves some play for the other parts.
  kt::WindowWidget(0)->resize(700, 600);
  settle();
  EXPECT_GT(picture->width(), small.width() + 250);
  EXPECT_GT(picture->height(), small.height() + 250);
  // Too small for the picture and the radio buttons together. The width and height in the table,
  // 120 by 90, then act as the least size of a stretching picture.
  kt::WindowWidget(0)->resize(150, 120);
  settle();
  EXPECT_GE(picture->width(), 120) << "never below its least size";
  EXPECT_GE(picture->height(), 90);
  WindowCloseMain();
}

TEST_F(GuiDialogs, FieldStatesDecideWhatTheUserCanDo) {
  WDialogLoad(300);
  WDialogShow(DialogModeless);
  // Covers the three restrictions on several kinds of field. The helpers in kt act as the user
  // would and return false when the field does not let them, so each false below means that the
  // state was honoured.
  WDialogFieldState(1006, FieldDisabled);
  WDialogFieldState(1001, FieldReadOnly);
  WDialogFieldState(1008, FieldReadOnly);
  WDialogFieldState(1010, FieldHidden);
  WDialogFieldState(1, FieldDisabled);
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_FALSE(kt::ClickCheck(300, 1006));
  EXPECT_FALSE(kt::TypeText(300, 1001, "changed"));
  EXPECT_FALSE(kt::ClickCheck(300, 1008));
  EXPECT_FALSE(kt::ChooseOption(300, 1010, 2));
  EXPECT_FALSE(kt::PressButton(300, 1));
  EXPECT_EQ(kt::FieldState(300, 1001), FieldReadOnly);
  EXPECT_FALSE(kt::FieldWidget(300, 1010)->isVisible());
  EXPECT_TRUE(kt::FieldWidget(300, 1001)->isVisible());
  // A state binds the user alone: the program's put into a read-only field still takes effect.
  WDialogPutString(1001, "the program still writes");
  EXPECT_EQ(kt::FieldText(300, 1001), "the program still writes");

  // FieldEnabled undoes each of the other states, and for 1010 it also brings the hidden field
  // back into view.
  WDialogFieldState(1006, FieldEnabled);
  WDialogFieldState(1001, FieldEnabled);
  WDialogFieldState(1008, FieldEnabled);
  WDialogFieldState(1010, FieldEnabled);
  EXPECT_TRUE(kt::ClickCheck(300, 1006));
  EXPECT_TRUE(kt::TypeText(300, 1001, "changed"));
  EXPECT_TRUE(kt::ClickCheck(300, 1008));
  EXPECT_TRUE(kt::ChooseOption(300, 1010, 2));
  EXPECT_TRUE(kt::FieldWidget(300, 1010)->isVisible());
}

TEST_F(GuiDialogs, ClearFieldEmptiesEachKind) {
  WDialogLoad(300);
  WDialogPutString(1001, "text");
  WDialogPutReal(1003, 3.0);
  WDialogPutCheckBox(1006, 1);
  WDialogPutOption(1010, 2);
  WDialogPutOption(1011, 2);
  WDialogPutInteger(1004, 5);
  // 1007 stands for its whole radio group. The table has this button checked, so after the clear
  // the group has no choice at all, which the get reports as position 0.
  for (const int field : {1001, 1003, 1006, 1010, 1011, 1004, 1007}) WDialogClearField(field);
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(kt::FieldText(300, 1001), "");
  double real = -1;
  // An emptied real field has no text to read, so the get fails. The spin 1004 always holds a
  // number and goes to 0 instead, which reads without an error.
  WDialogGetReal(1003, real);
  EXPECT_EQ(WKitLastError(), ErrUnreadable) << "a cleared number field holds no number";
  EXPECT_EQ(kt::FieldChecked(300, 1006), 0);
  // Options count from 1, so 0 means that none is chosen.
  EXPECT_EQ(kt::FieldOption(300, 1010), 0);
  EXPECT_EQ(kt::FieldOption(300, 1011), 0);
  int atoms = -1;
  WDialogGetInteger(1004, atoms);
  EXPECT_EQ(atoms, 0);
  int position = -1;
  WDialogGetRadioButton(1007, position);
  EXPECT_EQ(position, 0) << "no radio button of the group chosen";
}

TEST_F(GuiDialogs, TabPagesReportButtonsAndChanges) {
  WDialogLoad(300);
  WDialogShow(DialogModeless);
  WDialogTabState(1016, 302, FieldDisabled);
  EXPECT_FALSE(kt::SelectTab(300, 1016, 302)) << "a greyed tab cannot be chosen";
  WDialogTabState(1016, 302, FieldEnabled);
  // Tab changes, like field changes, are switched on before the test expects them. The message
  // carries the tab field, the page now in front and the page that was left.
  WMessageAccept(MsgTabChanged, true);
  Drain();
  ASSERT_TRUE(kt::SelectTab(300, 1016, 302));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgTabChanged);
  EXPECT_EQ(msg.win, 300);
  EXPECT_EQ(msg.value1, 1016);
  EXPECT_EQ(msg.value2, 302);
  EXPECT_EQ(msg.value3, 301);
  ASSERT_TRUE(kt::PressButton(302, 1125));
  ASSERT_EQ(Next(MsgPushButton, msg), MsgPushButton);
  // Button 1125 exists on both pages, so the dialog number in the message is what tells the
  // program which page was meant.
  EXPECT_EQ(msg.win, 302) << "the page's own number";
  EXPECT_EQ(msg.value1, 1125);
  WDialogSelect(302);
  // A page's title is also the caption of its tab, so a new title for dialog 302 shows at index 1
  // of the tab control in dialog 300.
  WDialogSetTitle("Pattern 2 (TOF)");
  EXPECT_EQ(static_cast<QTabWidget*>(kt::FieldWidget(300, 1016))->tabText(1).toStdString(), "Pattern 2 (TOF)");
  WDialogUnload(300);
  WDialogSelect(302);
  EXPECT_EQ(WKitLastError(), ErrNoDialog) << "pages go with their dialog";
}

TEST_F(GuiDialogs, TreeItemsGoWhereTheyAreInserted) {
  WDialogLoad(300);
  // The last number names the item to insert after, and 0 puts the new item at the head of the top
  // level. So nacl.dat comes first, kcl.dat follows it, and first.dat, inserted later with 0, goes
  // in front of both.
  WDialogTreeInsert(1019, 1, "nacl.dat", 0);
  WDialogTreeInsert(1019, 2, "kcl.dat", 1);
  // With TreeChild the same number names the parent instead, so both regions go below nacl.dat and
  // the top level keeps three items.
  WDialogTreeInsert(1019, 1001, "Region 1: 10.0 12.0", 1, TreeChild);
  WDialogTreeInsert(1019, 1002, "Region 2: 30.0 31.5", 1, TreeChild);
  WDialogTreeInsert(1019, 3, "first.dat", 0);
  WDialogTreeExpand(1019, 1, 1);
  EXPECT_EQ(WKitLastError(), ErrNone);
  int id = 0;
  std::string text;
  WDialogTreeSelected(1019, id);
  EXPECT_EQ(id, -1) << "none selected";
  ASSERT_TRUE(kt::SelectTreeItem(300, 1019, 1002));
  WDialogTreeSelected(1019, id, &text);
  EXPECT_EQ(id, 1002);
  EXPECT_EQ(text, "Region 2: 30.0 31.5");
  // Only the text changes: the item keeps its number and stays selected, so the next query finds
  // it with the new wording.
  WDialogTreePutText(1019, 1002, "Region 2: 30.0 32.0");
  WDialogTreeSelected(1019, id, &text);
  EXPECT_EQ(text, "Region 2: 30.0 32.0");
  EXPECT_EQ(WDialogTreeExpanded(1019, 1), 1);
  EXPECT_EQ(WDialogTreeExpanded(1019, 2), 0);
  const auto* tree = kt::FieldWidget(300, 1019);
  ASSERT_NE(tree, nullptr);
  const auto* widget = static_cast<const QTreeWidget*>(tree);
  ASSERT_EQ(widget->topLevelItemCount(), 3);
  EXPECT_EQ(widget->topLevelItem(0)->text(0).toStdString(), "first.dat");
  EXPECT_EQ(widget->topLevelItem(1)->text(0).toStdString(), "nacl.dat");
  EXPECT_EQ(widget->topLevelItem(2)->text(0).toStdString(), "kcl.dat");
  EXPECT_EQ(widget->topLevelItem(1)->childCount(), 2);
  WDialogTreeClear(1019);
  EXPECT_EQ(widget->topLevelItemCount(), 0);
}

// The layout of a dialog reads top-down: labels in a column before their fields, the
// buttons OK and Cancel in the right corner below everything, Help at the left.
TEST_F(GuiDialogs, LayoutPutsLabelsBeforeFieldsAndButtonsInTheirRow) {
  WDialogLoad(101);
  WDialogShow(DialogModeless);
  QCoreApplication::processEvents();
  QWidget* dialog = kt::DialogWidget(101);
  // Gives a field's rectangle in the coordinates of the dialog. Fields inside group boxes have
  // other parents, so their own positions could not be compared with those of the buttons.
  const auto at = [dialog](int field) {
    QWidget* widget = kt::FieldWidget(101, field);
    return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
  };
  EXPECT_LT(at(1007).right(), at(1002).left()) << "Browse beside its field";
  // Compares middles with a little tolerance, since a text field and a button in one row may
  // differ in height.
  EXPECT_LT(std::abs(at(1007).center().y() - at(1002).center().y()), 4);
  EXPECT_LT(at(1011).top(), at(1014).top()) << "rows top-down";
  EXPECT_LT(at(1014).right(), at(1015).left());
  const QRect ok = at(1);
  const QRect cancel = at(2);
  EXPECT_LT(ok.right(), cancel.left());
  EXPECT_GT(cancel.right(), dialog->width() - 30);
  EXPECT_GT(ok.top(), at(1001).bottom()) << "below the last check box";
  // The label is found by its Qt object name, the word field and the number from the table, so the
  // kit's naming of its widgets must stay as it is.
  const auto* label = dialog->findChild<QLabel*>("field1008");
  ASSERT_NE(label, nullptr);
  EXPECT_LT(QRect(label->mapTo(dialog, QPoint(0, 0)), label->size()).right(), at(1011).left());
  EXPECT_TRUE(kt::GrabDialogToPng(101, suite_testing::scratch_file("sequential.png")));
}

}  // namespace

namespace {

// A dialog of rows rows of one wide text field each, with OK and Cancel.
DialogTable TallTable(int id, int rows, int width) {
  // The text fields are numbered from 1001 up to 1000 + rows, the range that callers hand to
  // AllFieldsReachable.
  DialogTable table{.id = id, .title = "Tall"};
  for (int r = 1; r <= rows; ++r)
    table.fields.push_back({.id = 1000 + r, .kind = FieldText, .caption = "Row " + std::to_string(r) + ":", .width = width});
  table.fields.push_back({.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true});
  table.fields.push_back({.id = 2, .kind = FieldPushButton, .caption = "Cancel"});
  return table;
}

// Whether the scroll bars of the dialog's fields reach every field of first..last: each lies
// within the part of the fields that the view can be scrolled over.
bool AllFieldsReachable(int dialog, int first, int last) {
  QWidget* window = kt::DialogWidget(dialog)->window();
  // Found by object name; a dialog without this area counts as not reachable, and so does one
  // field that is hidden.
  auto* area = window->findChild<QScrollArea*>("kitFieldsArea");
  if (!area) return false;
  const QSize view = area->viewport()->size();
  // The far end of the scrolling plus the size of the view is all that can be brought into sight:
  // a view 400 high whose bar runs to 1200 reaches down to 1600. Fields are mapped to the widget
  // inside the area, so the present scroll position plays no part.
  const QRect reach(0, 0, area->horizontalScrollBar()->maximum() + view.width(),
                    area->verticalScrollBar()->maximum() + view.height());
  for (int field = first; field <= last; ++field) {
    QWidget* widget = kt::FieldWidget(dialog, field);
    if (!widget->isVisible() || !reach.contains(QRect(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size())))
      return false;
  }
  return true;
}

}  // namespace

// A dialog larger than the screen is kept on it and scrolls over its fields, with its buttons in
// view; its window does as much when it holds the dialog. A dialog that fits is as large as it asks.
TEST_F(GuiDialogs, DialogsLargerThanTheScreenScrollOnIt) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  // The width counts characters, a quarter as many as the screen has pixels across: 200 for a
  // screen of 800. A row thus becomes wider than the screen as soon as a character takes more than
  // four pixels; sixty rows see to the height.
  WDialogRegister(TallTable(401, 60, 2 * screen.width() / 8));
  WDialogLoad(401);
  WDialogShow(DialogModeless);
  const kt::ScreenFit tall = kt::DialogFit(401);
  // The size the fields ask for, taken from the widget inside the scroll area and so not cut down
  // to the screen. The two checks that follow make sure the dialog really is too large in both
  // directions, without which the rest would prove nothing.
  const QSize fields = kt::DialogWidget(401)->window()->findChild<QScrollArea*>("kitFieldsArea")->widget()->minimumSizeHint();
  EXPECT_GT(fields.height(), screen.height());
  EXPECT_GT(fields.width(), screen.width());
  EXPECT_TRUE(tall.on_screen) << tall.size.width() << " x " << tall.size.height();
  EXPECT_TRUE(tall.scrolls);
  EXPECT_TRUE(kt::FieldWidget(401, 1)->isVisible());
  EXPECT_TRUE(AllFieldsReachable(401, 1001, 1060));
  // Unloaded so that the main window opened next can hold the same dialog.
  WDialogUnload(401);

  WindowOpen(WinSysMenu + WinResizable + WinStatusBar, {.x = 20, .y = 125}, 0, "Tall window", 0, 401);
  const kt::ScreenFit window = kt::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_TRUE(window.scrolls);
  EXPECT_TRUE(AllFieldsReachable(401, 1001, 1060));

  // The opposite case: a dialog that fits gets no scroll bars and exactly the size it asks for.
  WDialogLoad(101);
  WDialogShow(DialogModeless);
  const kt::ScreenFit small = kt::DialogFit(101);
  EXPECT_TRUE(small.on_screen);
  EXPECT_FALSE(small.scrolls);
  EXPECT_EQ(small.size, kt::DialogWidget(101)->window()->sizeHint());
}

// A field filled to its declared number of characters shows them all, whatever the pitch of its
// font's digits (7.19 pixels, say, where whole pixels give 7), with its frame and margins: a cell
// line of 64 characters in a fixed-pitch font ending in gamma 93.456, long texts, reals and spins
// in the dialog's font, bold and large, and a short real beside others.
TEST_F(GuiDialogs, AFieldFilledToItsDeclaredWidthShowsItWhole) {
  struct Case {
    DialogField def;
    std::string text;
  };
  const std::string cell = "  5.43210    6.54321    7.65432     90.000     91.234     93.456";
  // Guards the literal: the first case declares a width of 64, and a lost blank would leave the
  // field with room to spare.
  ASSERT_EQ(cell.size(), 64u);
  // Each text comes close to its declared width or fills it: the bold one has exactly 30
  // characters, the spin's -888888888888.888 has 17 of 18. Where width is given it decides the
  // size and max_length only limits the text, as with 64 and 80 in the first row. Spin values also
  // lie within their ranges, so they can be set.
  const std::vector<Case> cases = {
      {{.kind = FieldText, .caption = "Cell Parameters (1)", .max_length = 80, .width = 64, .fixed_pitch = true}, cell},
      {{.kind = FieldText, .max_length = 40}, std::string(40, '8')},
      {{.kind = FieldText, .width = 30, .bold = true}, "-8888.8888 -8888.8888 -8888.88"},
      {{.kind = FieldReal, .format = "(f20.10)", .width = 20}, "-8888888.8888888888"},
      {{.kind = FieldReal, .format = "(f7.3)", .width = 7}, "-93.456"},
      {{.kind = FieldReal, .caption = "gamma", .beside = true, .format = "(f7.3)", .width = 7}, " 93.456"},
      {{.kind = FieldInteger, .width = 24, .font_size = 14}, std::string(24, '8')},
      {{.kind = FieldIntegerSpin, .low = 0, .high = 2e9, .width = 10}, "1888888888"},
      {{.kind = FieldRealSpin, .low = -1e12, .high = 1e12, .format = "(f18.3)", .width = 18}, "-888888888888.888"},
  };
  DialogTable table{.id = 310, .title = "Widths"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A copy, because the cases are const and the number is given only here. Numbers follow the
    // order of the cases from 1001, and the loops below count the same way to find each field
    // again.
    DialogField def = cases[i].def;
    def.id = 1001 + static_cast<int>(i);
    table.fields.push_back(def);
  }
  table.fields.push_back({.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true});
  WDialogRegister(table);
  WDialogLoad(310);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int id = 1001 + static_cast<int>(i);
    QWidget* widget = kt::FieldWidget(310, id);
    ASSERT_NE(widget, nullptr);
    // Line edits get the text directly, so it stands in the field character for character. A spin
    // is no QLineEdit and forms its own text, so it gets the number instead.
    if (auto* line = qobject_cast<QLineEdit*>(widget))
      line->setText(QString::fromStdString(cases[i].text));
    else
      ASSERT_TRUE(kt::SetValue(310, id, std::stod(cases[i].text))) << id;
  }
  WDialogShow(DialogModeless);
  QCoreApplication::processEvents();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int id = 1001 + static_cast<int>(i);
    // An expectation and not an assertion, so that one run reports every field that is too narrow.
    EXPECT_TRUE(kt::FieldShownWhole(310, id)) << "field " << id << " \"" << cases[i].text << "\"";
  }
  EXPECT_TRUE(kt::GrabDialogToPng(310, suite_testing::scratch_file("widths.png")));
}
