// Tests of the GUI kit layer, run on the offscreen platform.

#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWheelEvent>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace gui;
using gui::testing::AnswerNextMessageBox;
using gui::testing::EditorText;
using gui::testing::MenuAction;
using gui::testing::SendMouse;
using gui::testing::WaitMessageFor;
using gui::testing::WindowWidget;

// Drives the GUI kit through its own calls and checks each effect from two sides: the messages and
// queries the kit returns, and the Qt widgets behind its window numbers. The main window is number
// 0, and edit calls act on the window selected last, so a test selects a window before it writes
// to it or asks about it. Tests that expect an exact message first empty the queue of what opening
// the windows left there. The locale test stands outside the fixture because it must change the
// environment before the kit starts.
constexpr int kMainMenu = 30001;

// The menu of the refinement program's main window: commands on the bar and a "Mode" popup.
const std::vector<MenuItem> kMainMenuTable = {
    {.id = 40001, .text = "&Load", .level = 1},
    {.id = 40007, .text = "&Edit PCR", .level = 1, .greyed = true},
    {.id = 0, .text = "&Mode", .level = 1},
    {.id = 40005, .text = "&Sequential", .level = 2},
    {.level = 2, .separator = true},
    {.id = 40006, .text = "&Normal", .level = 2, .checked = true},
    {.id = 40003, .text = "&Run", .level = 1},
    {.id = 40004, .text = "E&xit", .level = 1},
};

// Each test runs between a start and a shutdown of the kit, so it begins with a new application
// object and no windows from the test before.
class GuiKit : public ::testing::Test {
 protected:
  void SetUp() override { WKitStart(); }
  void TearDown() override { WKitShutdown(); }

  // Opens the main window with the table above, 640 x 480 pixels.
  static void OpenMainWindow() {
    // The table is registered under the same number that WindowOpen then receives as its menu.
    WMenuRegister(kMainMenu, kMainMenuTable);
    // The title ends in blanks, which MenuTableBuildsTheMenuBar expects to be gone from the
    // window.
    WindowOpen(WinSysMenu + WinMinMax + WinResizable, {.width = 640, .height = 480}, kMainMenu,
               "Quarvel Program   ");
  }

  // Drops the messages Qt produced so far (expose, resize).
  static void DrainMessages() {
    MessageRecord ignored;
    // Polling answers MsgNone once the queue is empty, which ends the loop.
    while (WMessagePoll(ignored) != MsgNone) {
    }
  }

  // Waits for the next message of the given type, skipping others.
  static int WaitForType(int type, MessageRecord& msg) {
    // The limit of 1000 holds for each wait and starts again after every skipped message. Skipped
    // messages have left the queue, so a later wait can't find them.
    for (int got = WaitMessageFor(msg, 1000); got != MsgNone; got = WaitMessageFor(msg, 1000))
      if (got == type) return got;
    return MsgNone;
  }
};

// SetUp has already started the kit, so the first start in the body is a repeated one and must
// keep the existing application object.
TEST_F(GuiKit, StartIsIdempotentAndShutdownEndsTheApplication) {
  QCoreApplication* first = QCoreApplication::instance();
  ASSERT_NE(first, nullptr);
  char name[] = "guitest";
  char* argv[] = {name, nullptr};
  WKitStart(1, argv);
  EXPECT_EQ(QCoreApplication::instance(), first);

  WKitShutdown();
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  MessageRecord msg;
  // Without an application nothing could ever arrive, so the wait has to return MsgNone instead of
  // blocking.
  EXPECT_EQ(WMessageWait(msg), MsgNone);
  EXPECT_EQ(WScreenQuery(ScreenHeight), 0);

  // This start follows a shutdown and so must build a new application, which takes its arguments
  // from this call. TearDown then ends it.
  WKitStart(1, argv);
  EXPECT_EQ(QCoreApplication::arguments().value(0), "guitest");
}

// Qt takes the C library's locale from the user's language as the application starts; the
// programs still read and write numbers with a decimal point.
TEST(GuiKitLocale, NumbersKeepTheDecimalPointInAUsersLanguage) {
  // Systems spell the encoding part of a locale name differently, so most languages are listed in
  // both forms.
  const char* comma_locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  const char* chosen = nullptr;
  // setlocale returns null for a locale that is not installed. The decimal point is checked as
  // well, so that the chosen locale really writes a comma.
  for (const char* name : comma_locales)
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  // The probing has changed the locale of the whole process. Going back to "C" means that a comma
  // seen later can only come from starting the kit.
  std::setlocale(LC_ALL, "C");
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  // LC_ALL outranks LANG and the other LC_ variables, so it alone decides which locale the
  // application start picks up.
  setenv("LC_ALL", chosen, 1);
  WKitStart();
  char text[16];
  // With a decimal comma in force this would print "1,25", and strtod below would stop at the
  // point and return 1.
  std::snprintf(text, sizeof text, "%.2f", 1.25);
  EXPECT_STREQ(text, "1.25");
  EXPECT_DOUBLE_EQ(std::strtod("1.25", nullptr), 1.25);
  // QLocale keeps its own settings apart from the C library's, so it needs a check of its own.
  EXPECT_EQ(QLocale().decimalPoint(), QString("."));
  WKitShutdown();
  // The environment and the C locale belong to the process, so without these two lines the tests
  // that follow would run in the comma locale.
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C");
}

TEST_F(GuiKit, ScreenQueryGivesThePrimaryScreenSize) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_GT(screen.width(), 0);
  EXPECT_EQ(WScreenQuery(ScreenWidth), screen.width());
  EXPECT_EQ(WScreenQuery(ScreenHeight), screen.height());
  // Item 7 is expected to give 0, the same answer a size query gives after shutdown.
  EXPECT_EQ(WScreenQuery(7), 0);
}

TEST_F(GuiKit, PostedMessagesComeBackInOrderThroughTheWait) {
  OpenMainWindow();
  DrainMessages();
  // Every field has a different value, so two fields swapped on the way through the queue would
  // show up.
  WMessagePost(MsgTimer, {.win = 3, .value1 = 11, .value2 = -2, .value3 = 5, .value4 = 7,
                          .gx = 0.25, .gy = 0.75});
  WMessagePost(MsgKeyPress, {.value1 = 'q'});

  MessageRecord msg;
  ASSERT_EQ(WMessageWait(msg), MsgTimer);
  EXPECT_EQ(msg.win, 3);
  EXPECT_EQ(msg.value1, 11);
  EXPECT_EQ(msg.value2, -2);
  EXPECT_EQ(msg.value3, 5);
  EXPECT_EQ(msg.value4, 7);
  EXPECT_DOUBLE_EQ(msg.gx, 0.25);
  EXPECT_DOUBLE_EQ(msg.gy, 0.75);
  ASSERT_EQ(WMessageWait(msg), MsgKeyPress);
  EXPECT_EQ(msg.value1, 'q');
  // A poll finds the queue empty, so the two posts produced exactly two messages.
  EXPECT_EQ(WMessagePoll(msg), MsgNone);
}

TEST_F(GuiKit, MenuTableBuildsTheMenuBar) {
  OpenMainWindow();
  // The cast gives null both for a missing window and for one that is not a QMainWindow, and the
  // assertion stops the test before the pointer is used.
  auto* main = qobject_cast<QMainWindow*>(WindowWidget(0));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle(), "Quarvel Program");
  // QWidget::size leaves out the window frame, so the requested size is that of the area inside
  // it.
  EXPECT_EQ(main->size(), QSize(640, 480));

  const QList<QAction*> bar = main->menuBar()->actions();
  // The table has five entries of level 1, which go on the bar, and three of level 2, which go
  // into the popup of the level 1 entry before them. "&Mode" is the third on the bar, hence index
  // 2.
  ASSERT_EQ(bar.size(), 5);
  EXPECT_EQ(bar[0]->text(), "&Load");
  EXPECT_EQ(bar[3]->text(), "&Run");
  QMenu* mode = bar[2]->menu();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->title(), "&Mode");
  const QList<QAction*> popup = mode->actions();
  ASSERT_EQ(popup.size(), 3);
  // Comparing pointers shows that the lookup by number returns the very action that sits in the
  // popup, not a copy.
  EXPECT_EQ(popup[0], MenuAction(40005));
  EXPECT_TRUE(popup[1]->isSeparator());
  EXPECT_EQ(popup[2], MenuAction(40006));

  EXPECT_TRUE(MenuAction(40006)->isChecked());
  EXPECT_FALSE(MenuAction(40005)->isChecked());
  EXPECT_FALSE(MenuAction(40007)->isEnabled());
  EXPECT_TRUE(MenuAction(40001)->isEnabled());
  EXPECT_EQ(MenuAction(12345), nullptr);
}

TEST_F(GuiKit, MenuCommandPostsItsNumberAndKeepsCheckMarks) {
  OpenMainWindow();
  DrainMessages();
  MessageRecord msg;
  // 40006 starts out checked. The greyed 40007 is left out because Qt does not trigger a disabled
  // action.
  for (const int id : {40001, 40006, 40004}) {
    MenuAction(id)->trigger();
    ASSERT_EQ(WMessageWait(msg), MsgCommand) << id;
    EXPECT_EQ(msg.value1, id);
    EXPECT_EQ(msg.win, 0);
  }
  // Qt flips the mark of a checkable action when it is triggered, so 40006 would end up unchecked
  // if the kit did not keep the mark as it was.
  EXPECT_TRUE(MenuAction(40006)->isChecked()) << "only the program moves check marks";
  EXPECT_FALSE(MenuAction(40001)->isChecked());
}

TEST_F(GuiKit, MenuSetStateMovesCheckMarksAndGreysItems) {
  OpenMainWindow();
  // The table gives these four items the opposite states at first, so each of the next four calls
  // has to change something.
  WMenuSetState(40006, MenuChecked, 0);
  WMenuSetState(40005, MenuChecked, 1);
  WMenuSetState(40007, MenuEnabled, 1);
  WMenuSetState(40003, MenuEnabled, 0);
  // No item has this number, and the call must pass without effect.
  WMenuSetState(99999, MenuChecked, 1);
  EXPECT_FALSE(MenuAction(40006)->isChecked());
  EXPECT_TRUE(MenuAction(40005)->isChecked());
  EXPECT_TRUE(MenuAction(40007)->isEnabled());
  EXPECT_FALSE(MenuAction(40003)->isEnabled());
}

TEST_F(GuiKit, WindowFlagsDecideResizingAndVisibility) {
  struct Case {
    int flags;
    bool resizable;
    bool visible;
  };
  const Case cases[] = {
      {WinSysMenu + WinMinMax + WinResizable, true, true},
      {WinSysMenu + WinMinMax, false, true},
      {WinHidden + WinSysMenu, false, false},
  };
  for (const Case& c : cases) {
    // Each pass opens a main window while the one before is still open, and number 0 must then
    // lead to the new one.
    WindowOpen(c.flags, {.width = 400, .height = 300}, 0, "Flags");
    const QWidget* main = WindowWidget(0);
    ASSERT_NE(main, nullptr);
    // Qt fixes a window's size by making its minimum and maximum equal, so a difference between
    // them means that the user can resize it.
    EXPECT_EQ(main->minimumSize() != main->maximumSize(), c.resizable) << "flags " << c.flags;
    EXPECT_EQ(main->isVisible(), c.visible) << "flags " << c.flags;
    EXPECT_EQ(main->size(), QSize(400, 300));
    // QMainWindow::menuBar() creates an empty bar when there is none, so asking it would never
    // give null. Searching the children changes nothing.
    EXPECT_EQ(main->findChild<QMenuBar*>(), nullptr) << "menu 0 gives no menu bar";
  }
}

TEST_F(GuiKit, CloseRequestPostsAndTheWindowStaysUntilClosed) {
  OpenMainWindow();
  const int child = WindowOpenChild("Child");
  DrainMessages();

  MessageRecord msg;
  // close() returns false when the window refuses the close event. The request reaches the program
  // as a message instead, and the program decides what happens.
  EXPECT_FALSE(WindowWidget(0)->close());
  ASSERT_EQ(WMessageWait(msg), MsgCloseRequest);
  EXPECT_EQ(msg.win, 0);
  EXPECT_FALSE(WindowWidget(child)->close());
  ASSERT_EQ(WMessageWait(msg), MsgCloseRequest);
  EXPECT_EQ(msg.win, child);
  EXPECT_TRUE(WindowWidget(0)->isVisible());
  EXPECT_TRUE(WindowWidget(child)->isVisible());

  WindowCloseMain();
  EXPECT_EQ(WindowWidget(0), nullptr);
  EXPECT_EQ(WindowWidget(child), nullptr) << "child windows close with the main window";
}

// The message layer's Info Window: a child window with a read-only editor
// to which each call appends one line at the end of the text.
TEST_F(GuiKit, InfoWindowCollectsAppendedLines) {
  OpenMainWindow();
  // Half the screen height, rounded up: 769 gives 770 / 2 = 385.
  const int height = (WScreenQuery(ScreenHeight) + 1) / 2;
  const int info = WindowOpenChild("Info Window", {.height = height});
  ASSERT_GE(info, 1);
  WindowSelect(info);
  // A blank file name gives an empty editor instead of loading a file.
  WEditFile(" ", 8388652, 4);
  for (const std::string line : {"First line", "Second line"}) {
    // The loop selects the main window at the end of each pass, so the editor's window has to be
    // selected again before the edit calls.
    WindowSelect(info);
    // One more than the length is the position just after the last character: 1 for the empty
    // text, then 13, because "First line" and its line end take 12.
    WEditPutTextPart(line + "\r\n", WEditQuery(EditTextLength) + 1);
    WindowSelect(0);
  }

  EXPECT_EQ(EditorText(info), "First line\r\nSecond line\r\n");
  WindowSelect(info);
  // 12 characters for the first line and 13 for the second, each line end counting as two.
  EXPECT_EQ(WEditQuery(EditTextLength), 25);
  QWidget* window = WindowWidget(info);
  // For the kit this is a child window, but in Qt it is a top-level window of its own and not a
  // part of the main window.
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowTitle(), "Info Window");
  EXPECT_EQ(window->height(), height);
  auto* editor = window->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isReadOnly());

  WindowCloseChild(info);
  EXPECT_EQ(WindowWidget(info), nullptr);
  EXPECT_EQ(WEditQuery(EditTextLength), 0) << "the selection falls back to the main window";
  const int again = WindowOpenChild("Info Window");
  // The closed window's number is not given out again at once, so a number still held for it does
  // not reach the new window.
  EXPECT_NE(again, info);
}

// Positions count characters from 1 with every line end as "\r\n".
TEST_F(GuiKit, PutTextPartInsertsAtCharacterPositions) {
  struct Case {
    int position;
    std::string text;
    std::string expected;
  };
  // The characters are a = 1, b = 2, the first line end = 3 and 4, c = 5, d = 6, the second line
  // end = 7 and 8. Position 9 therefore appends, 99 is taken back to the end and 0 is moved up to
  // the start.
  const std::string start = "ab\r\ncd\r\n";
  const Case cases[] = {
      {1, "X", "Xab\r\ncd\r\n"},
      {3, "X", "abX\r\ncd\r\n"},
      {4, "X", "abX\r\ncd\r\n"},  // between "\r" and "\n": before the line end
      {5, "X", "ab\r\nXcd\r\n"},
      {9, "X", "ab\r\ncd\r\nX"},
      {99, "X\ny\r", "ab\r\ncd\r\nX\r\ny\r\n"},
      {0, "X", "Xab\r\ncd\r\n"},
  };
  const int child = WindowOpenChild("Editor");
  WindowSelect(child);
  for (const Case& c : cases) {
    // Opening a blank file again empties the editor, so no case sees the text of the one before.
    WEditFile(" ", EditViewOnly);
    WEditPutTextPart(start, 1);
    ASSERT_EQ(WEditQuery(EditTextLength), 8);
    WEditPutTextPart(c.text, c.position);
    EXPECT_EQ(EditorText(child), c.expected) << "position " << c.position;
    // size() counts bytes, which equals the number of characters here because the texts are plain
    // ASCII.
    EXPECT_EQ(WEditQuery(EditTextLength), static_cast<int>(c.expected.size()));
  }
}

TEST_F(GuiKit, EditFileLoadsANamedFile) {
  const QString path = QString::fromStdString(suite_testing::scratch_file("edit_file.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file is open in binary mode, so the two different line ends reach the disk as written. The
  // editor's text must show both as "\r\n".
  file.write("line 1\r\nline 2\n");
  file.close();
  const int child = WindowOpenChild("Editor");
  WindowSelect(child);
  // The blanks after the path must be dropped, or no such file would be found.
  WEditFile(path.toStdString() + "   ");
  EXPECT_EQ(EditorText(child), "line 1\r\nline 2\r\n");
  EXPECT_FALSE(WindowWidget(child)->findChild<QPlainTextEdit*>()->isReadOnly());
}

TEST_F(GuiKit, MessageBoxesAnswerWithTheirExitButton) {
  struct Case {
    int button_type;
    int icon_type;
    int default_button;
    int answer;
    QMessageBox::Icon icon;
    int buttons;
    int exit_button;
  };
  // The second row presses the button that is not the default, and the third makes button 2 the
  // default but presses 1, so the exit button must follow the press and not the default.
  const Case cases[] = {
      {BoxYesNo, IconQuestion, 1, 1, QMessageBox::Question, 2, 1},
      {BoxYesNo, IconExclamation, 1, 2, QMessageBox::Warning, 2, 2},
      {BoxYesNo, IconQuestion, 2, 1, QMessageBox::Question, 2, 1},
      {BoxOk, IconInformation, 1, 1, QMessageBox::Information, 1, 1},
      {BoxOk, IconStop, 1, 1, QMessageBox::Critical, 1, 1},
  };
  OpenMainWindow();
  EXPECT_EQ(WDialogExitButton(), 0);
  for (const Case& c : cases) {
    // The answer has to be arranged first, because WMessageBox returns only after the box has been
    // closed.
    const auto seen = AnswerNextMessageBox(c.answer);
    WMessageBox(c.button_type, c.icon_type, c.default_button, "Re-load PCR File?  ", "Title  ");
    ASSERT_TRUE(seen->answered) << "box " << c.button_type << "/" << c.icon_type;
    EXPECT_EQ(WDialogExitButton(), c.exit_button);
    EXPECT_EQ(seen->text, "Re-load PCR File?");
    EXPECT_EQ(seen->title, "Title");
    EXPECT_EQ(seen->icon, c.icon);
    EXPECT_EQ(seen->buttons, c.buttons);
    EXPECT_EQ(seen->default_button, c.default_button);
  }
}

TEST_F(GuiKit, SplitGivesTwoPanesThatReportTheMouse) {
  OpenMainWindow();
  const auto [text_pane, plot_pane] = WindowSplit(1, 1024, 1024);
  EXPECT_GE(text_pane, 1);
  EXPECT_GE(plot_pane, 1);
  EXPECT_NE(text_pane, plot_pane);
  WindowSelect(text_pane);
  WEditFile(" ", 8388644, 4);
  // Qt lays out the new panes while it handles events, so their geometry is read only after this.
  QCoreApplication::processEvents();
  const QWidget* left = WindowWidget(text_pane);
  QWidget* right = WindowWidget(plot_pane);
  EXPECT_LT(left->geometry().right(), right->geometry().left()) << "side by side";
  EXPECT_NEAR(left->width(), right->width(), 10);
  DrainMessages();

  MessageRecord msg;
  // A quarter of the way from the left and from the top. The message gives 0.25 and 0.75, because
  // gy runs upwards from the bottom edge while Qt counts down from the top.
  const QPointF at(right->width() / 4.0, right->height() / 4.0);
  SendMouse(plot_pane, QEvent::MouseButtonPress, Qt::RightButton, at);
  SendMouse(plot_pane, QEvent::MouseMove, Qt::RightButton, at);
  SendMouse(plot_pane, QEvent::MouseButtonRelease, Qt::RightButton, at);
  ASSERT_EQ(WMessagePoll(msg), MsgMouseDown);
  EXPECT_EQ(msg.win, plot_pane);
  EXPECT_EQ(msg.value1, 3);
  EXPECT_DOUBLE_EQ(msg.gx, 0.25);
  EXPECT_DOUBLE_EQ(msg.gy, 0.75);
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "move and release only once accepted";

  WindowSelect(0);
  // The main window is selected while these types are accepted, yet the messages of the plot pane
  // arrive.
  WMessageAccept(MsgMouseUp, true);
  WMessageAccept(MsgMouseMove, true);
  SendMouse(plot_pane, QEvent::MouseMove, Qt::LeftButton, {1, 1});
  // This second move replaces the waiting one at (1, 1), so the message below carries gx = 0.25
  // and not a value near 0.
  SendMouse(plot_pane, QEvent::MouseMove, Qt::LeftButton, at);
  SendMouse(plot_pane, QEvent::MouseButtonRelease, Qt::LeftButton, at);
  ASSERT_EQ(WMessagePoll(msg), MsgMouseMove) << "consecutive moves arrive as the last one";
  EXPECT_DOUBLE_EQ(msg.gx, 0.25);
  ASSERT_EQ(WMessagePoll(msg), MsgMouseUp);
  EXPECT_EQ(msg.value1, 1);
  EXPECT_EQ(WMessagePoll(msg), MsgNone);

  // The keys and buttons held, and the pixel under the pointer.
  SendMouse(plot_pane, QEvent::MouseMove, Qt::LeftButton, {7, 11}, Qt::ControlModifier);
  ASSERT_EQ(WMessagePoll(msg), MsgMouseMove);
  // The left button is held in this move and the next and adds 4 to each. Control adds 1 here, and
  // Shift adds 2 below.
  EXPECT_EQ(msg.value2, 1 + 4);
  EXPECT_EQ(msg.value3, 7);
  EXPECT_EQ(msg.value4, 11);
  SendMouse(plot_pane, QEvent::MouseMove, Qt::LeftButton, {7, 11}, Qt::ShiftModifier);
  ASSERT_EQ(WMessagePoll(msg), MsgMouseMove);
  EXPECT_EQ(msg.value2, 2 + 4);

  // The wheel arrives as a mouse press: button 4 for a turn forward, 5 for a turn back. 120 is
  // Qt's angle for one usual notch.
  for (const auto& [delta, button] : {std::pair{120, 4}, std::pair{-120, 5}}) {
    QWheelEvent wheel(at, right->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(right, &wheel);
    ASSERT_EQ(WMessagePoll(msg), MsgMouseDown);
    EXPECT_EQ(msg.value1, button);
  }

  WMessageAccept(MsgMouseUp, false);
  SendMouse(plot_pane, QEvent::MouseButtonRelease, Qt::LeftButton, at);
  EXPECT_EQ(WMessagePoll(msg), MsgNone);
}

TEST_F(GuiKit, ResizeReportsTheNewSize) {
  const int child = WindowOpenChild("Plot", {.width = 300, .height = 200});
  // Opening the window may have queued a resize to 300 x 200, which WaitForType would otherwise
  // return first.
  DrainMessages();
  WindowWidget(child)->resize(320, 240);
  MessageRecord msg;
  ASSERT_EQ(WaitForType(MsgResize, msg), MsgResize);
  EXPECT_EQ(msg.win, child);
  EXPECT_EQ(msg.value1, 320);
  EXPECT_EQ(msg.value2, 240);
}

TEST_F(GuiKit, GrabbedWindowShowsTheTextWhereItIs) {
  OpenMainWindow();
  const auto panes = WindowSplit(1, 1024, 1024);
  WindowSelect(panes[0]);
  WEditFile(" ", 8388644, 4);
  QPlainTextEdit* editor = WindowWidget(panes[0])->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setCursorWidth(0);  // a blinking caret would change pixels of its own
  const std::string shown = "****  MULTI-PATTERN  ****";
  const auto grab = [&](const std::string& text) {
    WindowSelect(panes[0]);
    // Each call puts its line at the top and pushes the earlier text down.
    WEditPutTextPart(text + "\r\n", 1);
    QCoreApplication::processEvents();
    const std::string path = suite_testing::scratch_file("grab.png");
    EXPECT_TRUE(gui::testing::GrabWindowToPng(0, path));
    return QImage(QString::fromStdString(path));
  };
  // The blank line is as long as the text. In the second picture it has moved to the second line,
  // where it leaves no ink, so the pictures differ only on the first line.
  const QImage blank = grab("  " + std::string(shown.size(), ' '));
  const QImage image = grab("  " + shown);
  ASSERT_FALSE(image.isNull());
  // The picture is counted in device pixels and the widgets in logical ones, so the measurements
  // below are divided by this ratio.
  const qreal ratio = WindowWidget(0)->devicePixelRatio();
  EXPECT_EQ(image.size(), WindowWidget(0)->size() * ratio);

  // The pixels that the text changes lie on its line, from the end of the two
  // leading blanks, and span the width the editor's font gives the text.
  QRect changed;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != blank.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  ASSERT_FALSE(changed.isNull()) << "the text changes no pixel";
  const QFontMetrics metrics(editor->font());
  const QPoint origin = editor->viewport()->mapTo(WindowWidget(0), QPoint(0, 0));
  const double left = origin.x() + editor->document()->documentMargin() + metrics.horizontalAdvance("  ");
  const double width = metrics.horizontalAdvance(QString::fromStdString(shown));
  EXPECT_NEAR(changed.left() / ratio, left, 3.0);
  EXPECT_NEAR(changed.width() / ratio, width, 4.0);
  EXPECT_GE(changed.top() / ratio, origin.y());
  // A text wrapped onto a second line, or ink changed on another line, would make the box taller
  // than one line of the font.
  EXPECT_LE(changed.height() / ratio, metrics.height() + 1.0);
  EXPECT_TRUE(gui::testing::GrabWindow(4242).isNull());
}

}  // namespace
