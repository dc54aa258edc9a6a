// Tests of the kit's frames: menus with checks, greying and changing texts,
// toolbars, status bars, windows holding dialogs and panes, message
// switches, timers and the cursor.

#include "gui_kit.h"
#include "gui_kit_internal.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QSvgRenderer>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <string>
#include <vector>

namespace {

using namespace gui;
namespace kt = gui::testing;

// SetUp registers kPlotterMenu under this number; windows and WMenuInstall name the menu by it,
// and 0 in its place means no menu.
constexpr int kMainMenu = 30001;

// Part of the pattern plotter's main menu: popups carrying numbers of their own.
const std::vector<MenuItem> kPlotterMenu = {
    {.id = 40001, .text = "&File", .level = 1},
    {.id = 40014, .text = "Open Pattern file (*.dat)", .level = 2, .hint = "Open pattern files"},
    {.id = 40030, .text = "Quick View PRF", .level = 2},
    {.level = 2, .separator = true},
    {.id = 40005, .text = "E&xit", .level = 2},
    {.id = 40006, .text = "&X space", .level = 1},
    {.id = 40042, .text = "2theta", .level = 2, .checked = true},
    {.id = 40043, .text = "Time (TOF)", .level = 2},
    {.id = 40007, .text = "&Calculations", .level = 1},
    {.id = 40024, .text = "Profile fitting", .level = 2},
    {.id = 40095, .text = "Enable", .level = 3},
    {.id = 40099, .text = "Disabled", .level = 3, .greyed = true},
    {.id = 40140, .text = "Crystalographic Calc", .level = 2, .greyed = true},
};

// The Quick View window's toolbar and the plotter's main toolbars.
const std::vector<ToolbarItem> kQuickViewToolbar = {
    {.id = 40127}, {}, {.id = 40103}, {.id = 40131}, {},
    {.id = 40126, .tooltip = "Set PRF file to Main Window"}, {},
    {.id = 40114, .tooltip = "Close QuickView PRF window"}};
// An empty item stands for a gap, which kt::ToolbarButtons reports as 0. Numbers 40014 and 40005
// are also entries of kPlotterMenu, while 40044 exists only as a button.
const std::vector<ToolbarItem> kNoProfileToolbar = {
    {.id = 40014, .tooltip = "Open pattern file"}, {.id = 40044, .tooltip = "Save graphic"}, {},
    {.id = 40005, .tooltip = "Exit"}};
// Both buttons have menu entries of the same number, so each shares its state with its entry.
const std::vector<ToolbarItem> kOneProfileToolbar = {
    {.id = 40014, .tooltip = "Open pattern file"}, {}, {.id = 40095, .tooltip = "Enable profile fitting"}};
// None of these numbers is in kPlotterMenu, so the buttons stand on their own.
const std::vector<ToolbarItem> kNavigationToolbar = {
    {.id = 40133, .tooltip = "All left"}, {.id = 40106, .tooltip = "Left"}, {}, {.id = 40021, .tooltip = "Focus option"}};

// Starts the kit afresh for each test and registers the menu and toolbars that the tests then name
// by number. The main window has handle 0; child windows and panes get handles above it.
class GuiFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    // Registering opens nothing. The tables have to be in place before a test opens a window,
    // because WindowOpen is given only their numbers.
    WMenuRegister(kMainMenu, kPlotterMenu);
    WToolbarRegister(30101, kNoProfileToolbar);
    WToolbarRegister(30102, kOneProfileToolbar);
    WToolbarRegister(30104, kNavigationToolbar);
    WToolbarRegister(30105, kQuickViewToolbar);
  }
  // Ends the kit after each test, so that the next one starts from its beginning.
  // HandlesNeverEqualADialogNumber counts on this when it expects the first child to get handle 1.
  void TearDown() override { WKitShutdown(); }

  static void OpenPlotter() {
    // WinStatusBar is needed by the tests that divide the status bar of window 0 into parts.
    WindowOpen(WinSysMenu + WinMinMax + WinResizable + WinStatusBar, {.width = 800, .height = 500}, kMainMenu,
               "Lumeo-2006 Version: 0.50-2012", 30101);
  }

  // Empties the message queue. Tests call it just before they trigger something, so that the next
  // WMessagePoll returns the message they caused and not one left over from opening windows.
  static void Drain() {
    MessageRecord ignored;
    while (WMessagePoll(ignored) != MsgNone) {
    }
  }
};

TEST_F(GuiFrames, MenuTableShowsChecksGreyingAndPopupNumbers) {
  OpenPlotter();
  struct Expect {
    int id;
    bool enabled;
    bool checked;
    std::string text;
  };
  // The texts are expected without the "&" that marks the access key. The last row, 40006, is a
  // popup and not a command, and it answers to its number in the same way.
  const Expect shown[] = {
      {40014, true, false, "Open Pattern file (*.dat)"}, {40042, true, true, "2theta"},
      {40043, true, false, "Time (TOF)"},                {40099, false, false, "Disabled"},
      {40140, false, false, "Crystalographic Calc"},     {40006, true, false, "X space"},
  };
  for (const Expect& e : shown) {
    const kt::MenuEntry entry = kt::MenuState(0, e.id);
    EXPECT_TRUE(entry.exists) << e.id;
    EXPECT_EQ(entry.enabled, e.enabled) << e.id;
    EXPECT_EQ(entry.checked, e.checked) << e.id;
    EXPECT_EQ(entry.text, e.text) << e.id;
  }
  // The hint of a menu item becomes the status tip of its action.
  EXPECT_EQ(kt::MenuAction(40014)->statusTip().toStdString(), "Open pattern files");

  WMenuSetState(40006, MenuEnabled, 0);  // a popup greyed by its number
  WMenuSetState(40042, MenuChecked, 0);
  WMenuSetState(40043, MenuChecked, 1);
  WMenuSetState(40099, MenuEnabled, 1);
  EXPECT_FALSE(kt::MenuState(0, 40006).enabled);
  EXPECT_NE(kt::MenuAction(40006)->menu(), nullptr);
  EXPECT_EQ(WMenuGetState(40042, MenuChecked), 0);
  EXPECT_EQ(WMenuGetState(40043, MenuChecked), 1);
  EXPECT_EQ(WMenuGetState(40099, MenuEnabled), 1);
  EXPECT_EQ(WMenuGetState(40006, MenuEnabled), 0);
  // An unknown number reads as 0, the same answer as for a greyed entry.
  EXPECT_EQ(WMenuGetState(99999, MenuEnabled), 0);

  Drain();
  EXPECT_FALSE(kt::TriggerCommand(0, 40140)) << "a greyed entry cannot be chosen";
  // Entry 40043 was checked above by the program, and choosing it must neither clear nor toggle
  // that mark.
  ASSERT_TRUE(kt::TriggerCommand(0, 40043));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgCommand);
  EXPECT_EQ(msg.value1, 40043);
  EXPECT_EQ(WMenuGetState(40043, MenuChecked), 1) << "only the program moves check marks";
  // The opposite case: 40042 was unchecked above and has to stay so when chosen.
  ASSERT_TRUE(kt::TriggerCommand(0, 40042));
  EXPECT_EQ(WMenuGetState(40042, MenuChecked), 0);
}

// The editor's user tools: the first takes over entry 40043, the others are inserted after it.
TEST_F(GuiFrames, TheKeyAfterATabChoosesTheEntry) {
  // The text before the tab is the caption, and the text after it names the shortcut. The first
  // item gives neither number nor level and still becomes the popup that holds the level 2
  // entries.
  WMenuRegister(7, {{.text = "&File"}, {.id = 501, .text = "&Open\tCtrl+O", .level = 2},
                    {.id = 502, .text = "&Help\tF1", .level = 2}, {.id = 503, .text = "&Close", .level = 2}});
  WindowOpen(WinSysMenu + WinResizable, {.width = 300, .height = 200}, 7, "Keys");
  EXPECT_EQ(kt::MenuAction(501)->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(kt::MenuAction(502)->shortcut(), QKeySequence(Qt::Key_F1));
  // Without a tab in its text an entry gets no shortcut.
  EXPECT_TRUE(kt::MenuAction(503)->shortcut().isEmpty());
}

TEST_F(GuiFrames, MenuEntriesChangeTextAndGrow) {
  // The two popups have number 0, so they cannot be addressed; the test reaches the inner one
  // through its entry 40043.
  WMenuRegister(1, {{.id = 0, .text = "T&ools"},
                    {.id = 0, .text = "User Defined", .level = 2},
                    {.id = 40043, .text = "Empty", .level = 3},
                    {.id = 40044, .text = "Last", .level = 3}});
  WindowOpen(WinSysMenu, {.width = 400, .height = 300}, 1, "Editor of PCR Files");
  const std::vector<std::string> tools = {"A", "B", "C"};
  WMenuSetString(40043, tools[0]);
  // Each new entry goes directly after 40043, so later ones push earlier ones down. k = 2 inserts
  // 40145 "B", then k = 3 inserts 40146 "C" before it, which gives A, C, B, Last.
  for (int k = 2; k <= 3; ++k) WMenuInsertItem(40043, 40143 + k, tools[k - 1]);
  // Finds the popup through the objects that hold the action. The list is tested first because
  // front() on an empty list is undefined, and the cast gives null when the first holder is not a
  // menu.
  QMenu* user = kt::MenuAction(40043)->associatedObjects().isEmpty()
                    ? nullptr : qobject_cast<QMenu*>(kt::MenuAction(40043)->associatedObjects().front());
  ASSERT_NE(user, nullptr);
  std::vector<std::string> texts;
  std::vector<int> ids;
  for (const QAction* action : user->actions()) {
    texts.push_back(action->text().toStdString());
    // The kit keeps the command number in this property of the action.
    ids.push_back(action->property("kitCommand").toInt());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "C", "B", "Last"}));
  EXPECT_EQ(ids, (std::vector<int>{40043, 40146, 40145, 40044}));
  Drain();
  // An inserted entry must send its own number, not that of the entry it was placed after.
  ASSERT_TRUE(kt::TriggerCommand(0, 40146));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgCommand);
  EXPECT_EQ(msg.value1, 40146);
}

TEST_F(GuiFrames, ToolbarButtonsShareStateWithMenuEntries) {
  OpenPlotter();
  // The 0 is the gap between the second and third button.
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{40014, 40044, 0, 40005}));
  // The tooltip comes from the toolbar item, yet it is read through the menu state, since entry
  // and button are one action.
  EXPECT_EQ(kt::MenuState(0, 40014).tooltip, "Open pattern file");
  WMenuSetState(40014, MenuEnabled, 0);
  auto* main = qobject_cast<QMainWindow*>(kt::WindowWidget(0));
  // Only one bar may exist at this point, so the first action of the first bar is surely the
  // button of 40014.
  const QList<QToolBar*> bars = main->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  QAction* button = bars.front()->actions().front();
  EXPECT_EQ(button, kt::MenuAction(40014)) << "one action for the entry and the button";
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(button->icon().isNull()) << "a labelled button image";
  EXPECT_FALSE(kt::TriggerCommand(0, 40014));

  // Graph mode "single": the one-profile toolbar and the navigation toolbar at the left.
  WMenuToolbar(30102);
  // A bar at the left joins the one set before, while the call without a side replaced the
  // window's first toolbar. The list below runs through both bars: 40014, gap, 40095, then a 0
  // between the bars, then 40133, 40106, gap, 40021.
  WMenuToolbar(30104, ToolbarLeft);
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{40014, 0, 40095, 0, 40133, 40106, 0, 40021}));
  EXPECT_EQ(main->toolBarArea(main->findChildren<QToolBar*>().back()), Qt::LeftToolBarArea);
  EXPECT_FALSE(kt::MenuState(0, 40014).enabled) << "the state stays with the command";
  // Number 0 takes away the bar on the named side only; the other one stays.
  WMenuToolbar(0, ToolbarLeft);
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{40014, 0, 40095}));
  Drain();
  ASSERT_TRUE(kt::TriggerCommand(0, 40095));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgCommand);
  EXPECT_EQ(msg.value1, 40095);
}

// The Quick View PRF window: a second window with a toolbar, greyed buttons and four status parts.
TEST_F(GuiFrames, ChildWindowHasItsOwnToolbarAndStatusBar) {
  OpenPlotter();
  const int quick = WindowOpenChild("Quick View PRF Window", {.width = 400, .height = 300}, 39, 0, 30105);
  // The calls for status parts, menu states and status text carry no window number and act on the
  // selected window, so the child has to be selected first.
  WindowSelect(quick);
  // With StatusPixels the measures are pixels and not shares of the row. The -1 still stands for
  // the part that takes what is left.
  WindowStatusParts({750, 80, 100, -1}, {}, StatusPixels);
  for (const int id : {40103, 40131, 40126}) WMenuSetState(id, MenuEnabled, 0);
  EXPECT_EQ(kt::WindowTitle(quick), "Quick View PRF Window");
  EXPECT_EQ(kt::ToolbarButtons(quick), (std::vector<int>{40127, 0, 40103, 40131, 0, 40126, 0, 40114}));
  EXPECT_EQ(kt::MenuState(quick, 40126).tooltip, "Set PRF file to Main Window");
  EXPECT_FALSE(kt::MenuState(quick, 40103).enabled);
  EXPECT_TRUE(kt::MenuState(quick, 40114).enabled);
  // Requires that entry 40005 exists in window 0, although the child has no such command. The next
  // line checks the reverse: the child's 40126 is unknown to the main window.
  EXPECT_FALSE(kt::MenuState(0, 40005).exists == false) << "the main window keeps its own";
  EXPECT_FALSE(kt::MenuState(0, 40126).exists);
  EXPECT_EQ(kt::StatusParts(quick), 4);
  WindowStatusText(2, "( 002 / 012 )   ");
  // Trailing blanks are dropped from a status text, and blanks inside it are kept.
  EXPECT_EQ(kt::StatusText(quick, 2), "( 002 / 012 )");
  // The layout is worked out while events are processed, so the widths can be read only after
  // this.
  QCoreApplication::processEvents();
  // Widths in pixels are not scaled down: the part keeps its 750 although the window was opened
  // 400 wide.
  EXPECT_EQ(kt::StatusPartWidth(quick, 1), 750) << "at 400 pixels the first part fills the bar";
  EXPECT_EQ(kt::StatusPartWidth(quick, 3), 100);

  Drain();
  ASSERT_TRUE(kt::TriggerCommand(quick, 40114));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgCommand);
  EXPECT_EQ(msg.win, quick) << "the command names its window";
  EXPECT_EQ(msg.value1, 40114);
  // Moves the selection back to the main window, so that the child is not the current window when
  // it closes.
  WindowSelect(0);
  WMenuSetState(40030, MenuEnabled, 1);
  WindowCloseChild(quick);
  EXPECT_EQ(kt::WindowWidget(quick), nullptr);
}

TEST_F(GuiFrames, StatusPartsTakeTheirShareOfTheWidth) {
  OpenPlotter();
  // Without StatusPixels the numbers are ten-thousandths of the row. The first four add up to
  // 9000, so the last part gets 1000: a row of 800 pixels would divide into 360, 120, 120, 120 and
  // 80.
  WindowStatusParts({4500, 1500, 1500, 1500, -1});
  WindowStatusText(5, "single");
  // Parts count from 1. A text for a part that does not exist is ignored and adds no part.
  WindowStatusText(9, "no such part");
  QCoreApplication::processEvents();
  EXPECT_EQ(kt::StatusParts(0), 5);
  EXPECT_EQ(kt::StatusText(0, 5), "single");
  // The shares are compared with the sum of the parts and not with the window's width, which may
  // include space that no part covers.
  int row = 0;
  for (int part = 1; part <= 5; ++part) row += kt::StatusPartWidth(0, part);
  EXPECT_GT(row, 700);
  EXPECT_EQ(kt::StatusPartWidth(0, 1), row * 4500 / 10000);
  EXPECT_EQ(kt::StatusPartWidth(0, 2), row * 1500 / 10000);
  EXPECT_EQ(kt::StatusPartWidth(0, 4), row * 1500 / 10000);
  // The last part also takes the pixels lost by rounding down. Each of the four others loses less
  // than one, hence the tolerance of 4.
  EXPECT_NEAR(kt::StatusPartWidth(0, 5), row / 10, 4) << "the rest";

  QWidget* window = kt::WindowWidget(0);
  // Widening first lays the parts out for a long row. If those widths became minimum widths, the
  // window could not go down to 500 afterwards.
  window->resize(1200, 500);
  QCoreApplication::processEvents();
  window->resize(500, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->width(), 500) << "the parts leave the window free to shrink";
}

// A part whose text needs more than its share takes the room from the parts that spare it, the
// smallest lack first: the toolbar's labels ("Working Directory:", "Code File:") show whole at 800
// pixels, where their shares are 96 and 52, and the row keeps its width.
TEST_F(GuiFrames, StatusPartsGiveTheirTextsTheRoomTheyNeed) {
  OpenPlotter();
  // The first seven shares add up to 8995, which leaves 1005 for the date. In a row of 800 pixels
  // the first part has 800 * 1200 / 10000 = 96 and the third 52.
  WindowStatusParts({1200, 4350, 650, 1400, 410, 560, 425, -1}, {0, 1, 0, 1, 0, 1, 0, 1});
  const std::vector<std::string> texts = {"Working Directory:", "/tmp/work/", "Code File:", "", "Type:", "", "Date:",
                                          "03/01/2027"};
  for (std::size_t part = 0; part < texts.size(); ++part) WindowStatusText(static_cast<int>(part) + 1, texts[part]);
  QCoreApplication::processEvents();
  int row = 0;
  for (int part = 1; part <= 8; ++part) row += kt::StatusPartWidth(0, part);
  ASSERT_GT(row, 700);
  const QFontMetrics metrics(QApplication::font());
  for (std::size_t part = 0; part < texts.size(); ++part) {
    const int width = kt::StatusPartWidth(0, static_cast<int>(part) + 1);
    // An empty text needs no room, so its part may have given up its share.
    if (texts[part].empty()) continue;
    EXPECT_GE(width, metrics.horizontalAdvance(QString::fromStdString(texts[part]))) << texts[part];
  }
  EXPECT_LT(kt::StatusPartWidth(0, 2), row * 4350 / 10000) << "the wide part of a short path gave room";
  int after = 0;
  for (int part = 1; part <= 8; ++part) after += kt::StatusPartWidth(0, part);
  EXPECT_EQ(after, row);
  // A text that grows takes its room at once.
  WindowStatusText(4, "a_long_code_file_name.cfl");
  QCoreApplication::processEvents();
  // The share of part 4 is 1400, or 112 pixels in a row of 800; a longer text has to take the
  // difference from other parts.
  EXPECT_GE(kt::StatusPartWidth(0, 4), metrics.horizontalAdvance("a_long_code_file_name.cfl"));
}

// The powder-pattern calculator: its window holds dialog 102, whose fields report with the dialog's number.
TEST_F(GuiFrames, WindowHoldsADialogAsItsContents) {
  WDialogRegister({.id = 102, .title = "Difsim",
                   .fields = {{.id = 1002, .kind = FieldText, .caption = "Title:"},
                              {.id = 1044, .kind = FieldPushButton, .caption = "Browse..."}}});
  WToolbarRegister(30101, {{.id = 40004, .tooltip = "New File"}, {.id = 40002, .tooltip = "Open file"}}, 24);
  // No width or height is given, so the window takes its size from dialog 102, the last argument.
  WindowOpen(WinSysMenu + WinMinMax + WinResizable, {.x = 20, .y = 125}, kMainMenu, "Difsim Calculator", 30101, 102);
  // The call names only the field, so it works on the current dialog; opening the window must have
  // made 102 current.
  WDialogPutString(1002, "Default Difsim (neutrons)");
  EXPECT_EQ(WKitLastError(), ErrNone) << "the window's dialog is the current one";
  EXPECT_TRUE(kt::DialogShown(102));
  QWidget* window = kt::WindowWidget(0);
  EXPECT_GE(window->height(), kt::DialogWidget(102)->sizeHint().height()) << "sized to its dialog";
  EXPECT_LT(window->height(), QGuiApplication::primaryScreen()->geometry().height() / 2);
  Drain();
  ASSERT_TRUE(kt::PressButton(102, 1044));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgPushButton);
  // The message carries the dialog's number, not handle 0 of the window around it, and value1
  // holds the field.
  EXPECT_EQ(msg.win, 102);
  EXPECT_EQ(msg.value1, 1044);
  const std::string path = suite_testing::scratch_file("difsim.png");
  EXPECT_TRUE(kt::GrabWindowToPng(0, path));
}

// The 2-D detector window: a child window split into a panel dialog and a graphics pane that
// carries a toolbar of checkable buttons.
TEST_F(GuiFrames, SplitChildWindowHoldsAPanelAndAToolbarPane) {
  WDialogRegister({.id = 165, .title = "Panel",
                   .fields = {{.id = 1577, .kind = FieldCombo, .caption = "Instrument:", .options = {"D19", "D10"}},
                              {.id = 1597, .kind = FieldPushButton, .caption = "Preferences"}}});
  WToolbarRegister(30107, {{.id = 40189, .tooltip = "Contour Plot"}, {.id = 40190, .tooltip = "Omega Scan"}});
  const int detector = WindowOpenChild("Graphics in 2D", {.width = 1000, .height = 650}, 7);
  WindowSelect(detector);
  // Each half gets a handle of its own, which can be selected like a window.
  const auto [panel, graphics] = WindowSplit(1, 300, 700);
  ASSERT_GT(panel, 0);
  ASSERT_GT(graphics, panel);
  // DialogInWindow puts the dialog into the selected window, so the panel has to be selected
  // before the dialog is loaded and shown. The graphics pane is selected next for the same reason,
  // before its toolbar is set.
  WindowSelect(panel);
  WDialogLoad(165);
  WDialogShow(DialogInWindow);
  WindowSelect(graphics);
  WMenuToolbar(30107);
  WMenuSetState(40189, MenuChecked, 1);
  EXPECT_EQ(WMenuGetState(40189, MenuChecked), 1);
  EXPECT_EQ(WMenuGetState(40190, MenuChecked), 0);
  EXPECT_EQ(kt::ToolbarButtons(graphics), (std::vector<int>{40189, 40190}));
  EXPECT_TRUE(kt::FieldWidget(165, 1577)->isVisible());
  Drain();
  // The button sits in the graphics pane but is reached through the window around it, and the
  // message names that window too.
  ASSERT_TRUE(kt::TriggerCommand(detector, 40189));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgCommand);
  EXPECT_EQ(msg.win, detector);
  EXPECT_EQ(WMenuGetState(40189, MenuChecked), 1) << "a click leaves the check to the program";
  WindowCloseChild(detector);
  EXPECT_EQ(kt::DialogWidget(165), nullptr) << "the panel goes with its window";
}

// The picture of a toolbar button at its size, one pixel a pixel.
QImage ButtonPicture(int win, int id, int size = 16) {
  const QAction* action = kt::MenuAction(win, id);
  // A ratio of 1.0 gives exactly size by size pixels, whatever the screen's scaling. The fixed
  // format lets pictures be compared with ==. An unknown command gives a null image, in which
  // PixelsNear counts 0.
  return action ? action->icon().pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32)
                : QImage();
}

// The pixels of a picture within a distance of a colour.
int PixelsNear(const QImage& image, QColor colour, int distance = 24) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The distance is the sum of the three channel differences: 8, 6 and 10 make 24 and still
      // count at the default. Pixels with an alpha of 200 or less never count, so faint edges are
      // left out.
      count += c.alpha() > 200 && std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                          std::abs(c.blue() - colour.blue()) <= distance;
    }
  return count;
}

// A toolbar button shows its own status text only where no menu entry of its number gives one.
TEST_F(GuiFrames, ToolbarButtonWithoutAMenuEntryShowsItsHint) {
  // Only 40014 has an entry in the main menu, and the entry's hint wins over the button's. 40199
  // shows its own hint, and 40198, which has none, gets an empty status tip.
  WToolbarRegister(30106, {{.id = 40014, .tooltip = "Open pattern file", .hint = "not this one"},
                           {.id = 40199, .tooltip = "View results", .hint = "View Calculations"},
                           {.id = 40198, .tooltip = "Edit"}});
  WindowOpen(WinSysMenu + WinResizable + WinStatusBar, {.width = 600, .height = 300}, kMainMenu, "Results", 30106);
  EXPECT_EQ(kt::MenuAction(40014)->statusTip().toStdString(), "Open pattern files");
  EXPECT_EQ(kt::MenuAction(40199)->statusTip().toStdString(), "View Calculations");
  EXPECT_EQ(kt::MenuAction(40198)->statusTip().toStdString(), "");
  EXPECT_EQ(kt::MenuState(0, 40199).tooltip, "View results");

  // A command on the menu bar itself lends its hint to its button.
  WMenuRegister(30009, {{.id = 40298, .text = "&File", .level = 1},
                        {.id = 40297, .text = "&New", .level = 2, .hint = "New Data"},
                        {.id = 40299, .text = "&Run", .level = 1, .hint = "Run Calculations"}});
  WToolbarRegister(30108, {{.id = 40297, .tooltip = "New"}, {.id = 40299, .tooltip = "Run the program"}});
  const int child = WindowOpenChild("Run", {.width = 400, .height = 200}, WinStatusBar, 30009, 30108);
  // Goes through all actions of the child, so that if entry and button are separate actions, both
  // have to show the hint.
  for (QAction* action : kt::WindowWidget(child)->findChildren<QAction*>())
    if (action->property("kitCommand").toInt() == 40299) {
      EXPECT_EQ(action->statusTip().toStdString(), "Run Calculations") << action->text().toStdString();
    }
  EXPECT_EQ(kt::MenuAction(child, 40297)->statusTip().toStdString(), "New Data");
}

// Buttons show the kit's image of their name (any case) or an image file; a name of neither gives
// the label drawn; a button without a tooltip takes its label as one.
TEST_F(GuiFrames, ToolbarButtonsShowTheirImages) {
  const std::string file = suite_testing::scratch_file("mine.png");
  QImage mine(16, 16, QImage::Format_RGB32);
  mine.fill(QColor(255, 0, 255));
  ASSERT_TRUE(mine.save(QString::fromStdString(file)));
  // One button for each source of a picture: a name of the kit's set, the same in capitals with a
  // label and no tooltip, a file path, and a name that is neither.
  WToolbarRegister(30110, {{.id = 40201, .tooltip = "Open a generic graphics file", .image = "open"},
                           {.id = 40202, .label = "Save the plot", .image = "SAVE"},
                           {.id = 40203, .tooltip = "Mine", .image = file},
                           {.id = 40204, .tooltip = "Reload Information for plots", .image = "no such image"}});
  WindowOpen(WinSysMenu + WinResizable, {.width = 400, .height = 200}, 0, "Generic Graphics", 30110);

  // The open folder is yellow, the disk blue; both as the image's own drawing gives them.
  const QImage open = ButtonPicture(0, 40201);
  // The two yellows lie 8 + 26 + 61 = 95 apart, more than twice the distance of 24, so no pixel is
  // counted in both sums.
  EXPECT_GT(PixelsNear(open, QColor(0xf0, 0xbf, 0x48)) + PixelsNear(open, QColor(0xf8, 0xd9, 0x85)), 40);
  EXPECT_GT(PixelsNear(ButtonPicture(0, 40202), QColor(0x2f, 0x6d, 0xb5)), 30);
  QImage drawn(16, 16, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; without this fill the comparison below could fail around
  // the drawing.
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  QSvgRenderer(QByteArray(detail::ToolbarImageSvg("save"))).render(&painter, QRectF(0, 0, 16, 16));
  // The painter has to be finished before the image it draws on is read.
  painter.end();
  EXPECT_EQ(ButtonPicture(0, 40202), drawn);
  EXPECT_EQ(kt::MenuState(0, 40202).tooltip, "Save the plot");

  // With distance 0 each of the 16 * 16 = 256 pixels must have exactly the file's colour.
  EXPECT_EQ(PixelsNear(ButtonPicture(0, 40203), QColor(255, 0, 255), 0), 256) << "the file's image";
  // With no usable image the button shows a drawn label, here "RI" for the tooltip "Reload
  // Information for plots".
  EXPECT_EQ(ButtonPicture(0, 40204), detail::ButtonImage("", "RI", 16).pixmap(QSize(16, 16), 1.0).toImage()
                                          .convertToFormat(QImage::Format_ARGB32)) << "the label drawn";
  EXPECT_TRUE(kt::GrabWindowToPng(0, suite_testing::scratch_file("toolbar_images.png")));
}

// Every image that the programs' toolbars name, the standard ones and the pattern plotters'
// bitmaps, is in the kit's set and draws.
TEST_F(GuiFrames, ToolbarImagesHoldEveryNameTheProgramsUse) {
  const std::vector<std::string> names = {
      "new", "open", "save", "close", "print", "print_preview", "find", "zoom", "fit", "refine", "plot", "reload",
      "help", "exit", "delete", "cut", "copy", "paste", "undo", "redo", "properties", "replace",
      "BAS_HAUT", "CELFIND", "DENSIVUE", "DIST_MOINS", "DIST_PLUS", "DOS", "DOWN_ARROW", "EDIT_PCR", "FRAME_DECREASE",
      "FRAME_INCREASE", "GNEXDIST", "HAUT_BAS", "HKL_FORWARD", "HKL_MOINS", "HKL_PLUS", "HKL_REWIND", "HKL_STOP",
      "LEFT_ARROW", "LEFT_RIGHT", "LEFT_STOP", "LINK_EXE_1", "LINK_EXE_2", "LINK_EXE_3", "LINK_EXE_4", "LINK_EXE_5",
      "OPEN_PRF", "PARMORA", "PRF_MOINS", "PRF_PLUS", "PROFILE_FIT", "QUARVEL", "QV_PLOT_SEQ", "QV_PLOT_SEQ_DIS",
      "QV_PLOT_SEQ_HKL", "QV_PLOT_SEQ_MIC", "QV_SEQ", "QV_TOOLBAR", "REDO", "RESET", "RIGHT_ARROW", "RIGHT_LEFT",
      "RIGHT_STOP", "RUN_EXPLORER", "SGPICK", "TRIDRAW", "UP_ARROW", "VIEW_CIF", "XMIN_XMAX", "YMIN_YMAX"};
  for (const std::string& name : names) {
    const char* svg = detail::ToolbarImageSvg(name);
    // Stops at the first missing name, because the steps after it need the drawing's text.
    ASSERT_NE(svg, nullptr) << name;
    // The braces matter: with round brackets this line would declare a function instead of
    // creating a renderer.
    QSvgRenderer renderer{QByteArray(svg)};
    ASSERT_TRUE(renderer.isValid()) << name;
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int inked = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) inked += qAlpha(image.pixel(x, y)) > 128;
    // Counts pixels that are more than half opaque, so a valid but empty drawing fails; 40 is a
    // small part of the 576 pixels.
    EXPECT_GT(inked, 40) << name;
  }
  // Compares pointers, not texts: blanks around a name and its case are ignored, and both
  // spellings lead to the same stored drawing.
  EXPECT_EQ(detail::ToolbarImageSvg(" Open "), detail::ToolbarImageSvg("open"));
  EXPECT_EQ(detail::ToolbarImageSvg("no_such_image"), nullptr);
}

TEST_F(GuiFrames, MenuBarComesAndGoesKeepingStates) {
  OpenPlotter();
  WMenuSetState(40014, MenuEnabled, 0);
  // Menu number 0 removes the bar, and the next line expects it to be gone at once, without events
  // being processed in between.
  WMenuInstall(0);
  EXPECT_EQ(qobject_cast<QMainWindow*>(kt::WindowWidget(0))->findChild<QMenuBar*>(), nullptr);
  WMenuInstall(kMainMenu);
  // The greying was set before the bar was removed and has to survive its return.
  EXPECT_FALSE(kt::MenuState(0, 40014).enabled);
  EXPECT_TRUE(kt::MenuState(0, 40006).exists);
  // Trailing blanks are cut from a title as they are from a status text.
  WindowTitle("Densivue Program  ");
  EXPECT_EQ(kt::WindowTitle(0), "Densivue Program");
  WindowSelect(0);
  EXPECT_GT(WindowQuery(WindowWidth), 0);
  EXPECT_GE(WindowQuery(WindowFrameHeight), WindowQuery(WindowHeight));
}

// The message switches hold for every window of the program.
TEST_F(GuiFrames, MouseSwitchesHoldForEveryWindow) {
  OpenPlotter();
  const int quick = WindowOpenChild("Quick View PRF Window", {.width = 400, .height = 300});
  Drain();
  MessageRecord msg;
  kt::SendMouse(quick, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
  ASSERT_EQ(WMessagePoll(msg), MsgMouseDown) << "presses arrive from the start";
  EXPECT_EQ(msg.win, quick);
  WindowSelect(quick);
  // Switched while the child is selected, yet the presses sent to window 0 must stop as well.
  WMessageAccept(MsgMouseDown, false);
  for (const int win : {0, quick}) kt::SendMouse(win, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "switched off for all windows";
  // Moves are switched on here before one is expected; presses needed no such call.
  WMessageAccept(MsgMouseMove, true);
  kt::SendMouse(0, QEvent::MouseMove, Qt::NoButton, {20, 20});
  ASSERT_EQ(WMessagePoll(msg), MsgMouseMove);
  EXPECT_EQ(msg.win, 0);
}

TEST_F(GuiFrames, TimerRepeatsUntilStopped) {
  OpenPlotter();
  Drain();
  // Starts timer 3 with an interval of 10; the timer's number comes back in value1.
  WMessageTimer(10, 3);
  MessageRecord msg;
  for (int tick = 0; tick < 2; ++tick) {
    // Other messages may arrive between ticks and are passed over. MsgNone ends the loop when the
    // wait runs out, so a dead timer fails the test and does not hang it.
    int type = kt::WaitMessageFor(msg, 1000);
    while (type != MsgTimer && type != MsgNone) type = kt::WaitMessageFor(msg, 1000);
    ASSERT_EQ(type, MsgTimer);
    EXPECT_EQ(msg.value1, 3);
  }
  // An interval of 0 stops the timer of that number. Ticks already queued are drained before the
  // wait, which is five times the interval.
  WMessageTimer(0, 3);
  Drain();
  EXPECT_NE(kt::WaitMessageFor(msg, 50), MsgTimer);
}

TEST_F(GuiFrames, CursorShapeCoversThePrograms) {
  OpenPlotter();
  WCursorShape(CursorBusy);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  WCursorShape(CursorMove);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
  // Qt stacks override cursors, so a single call that leaves none shows that CursorMove replaced
  // the busy cursor and was not put on top of it.
  WCursorShape(CursorArrow);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GuiFrames, HandlesNeverEqualADialogNumber) {
  // Numbers 2 and 3 are taken by dialogs before any child opens. The first child gets 1, and the
  // second passes over 2 and 3 to get 4, so the win field of a message cannot mean both a window
  // and a dialog.
  WDialogRegister({.id = 2, .title = "Two"});
  WDialogRegister({.id = 3, .title = "Three"});
  OpenPlotter();
  const int first = WindowOpenChild("One");
  const int second = WindowOpenChild("Two");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 4);
  WindowOpen(WinSysMenu + WinOnTop, {.width = 200, .height = 100}, 0, "On top");
  EXPECT_TRUE(kt::WindowWidget(0)->windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
