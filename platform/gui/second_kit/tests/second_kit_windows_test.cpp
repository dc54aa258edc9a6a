// Tests of the second kit's main window and loop, menus, toolbars, status
// bar, mouse capture, text windows and the clipboard.

#include "second_kit.h"
#include "second_kit_testing.h"
#include "gui_testing.h"
#include "gui_kit_internal.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolBar>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace second_kit;
namespace st = second_kit::testing;
namespace kt = gui::testing;

// Drives the kit's windows as a user would and compares the Qt widgets with the records behind
// them. SetUp fills the menu, toolbar and status records but opens nothing; a test calls Open with
// its own routines, or creates another main window. Triggered commands and sent mouse events are
// queued, and the tests run them with DispatchPending or the loop before looking at what the
// routines got. The main window is opened with pointers to the fixture's records, so TearDown
// resets the kit while they still exist.
class SecondKitWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    initialize_realwin();
    // The bar entries hold the addresses of file_ and plot_, so the popups may be filled
    // afterwards, as long as that happens before Open.
    set_menu_item(bar_[0], "&File", "File menu", &file_);
    set_menu_item(bar_[1], "&Plot", "Plot menu", &plot_, 0, MenuItemGreyed);
    set_menu_item(file_[0], "&Open pattern file", "Open pattern file", nullptr, 101);
    set_menu_item(file_[1], "", "", nullptr, 0, MenuItemSeparator);
    set_menu_item(file_[2], "Help Files (ON/OFF)", "Display or not help files", nullptr, 1125, MenuItemChecked);
    set_menu_item(file_[3], "E&xit", "Exit", nullptr, CommandExit);
    set_menu_item(plot_[0], "&Zoom", "Zoom", nullptr, 202, MenuItemGreyed);
    // A button's picture comes either from the standard set, by the index given in the button's
    // record, or from a bitmap loaded by name, which needs no index.
    set_tool_bitmap_item(standard_, 0);
    set_tool_bitmap_item(arrow_, std::nullopt, load_bitmap("left_arrow"));
    set_toolbar_item(powder_[0], &standard_, 8, 101, ButtonPush, std::nullopt, "Open a file");
    set_toolbar_item(powder_[1], nullptr, std::nullopt, 0, ButtonSeparator);
    // A hidden button keeps its place in the records, so once enabled it appears between the
    // separator and the exit button.
    set_toolbar_item(powder_[2], &arrow_, std::nullopt, 2002, ButtonPush, ButtonHidden, "Move left");
    set_toolbar_item(powder_[3], &standard_, 6, CommandExit, ButtonPush, std::nullopt, "Exit the program");
    set_toolbar_item(crystal_[0], &standard_, 8, 101, ButtonPush, std::nullopt, "Open a file");
    set_toolbar_item(crystal_[1], nullptr, std::nullopt, 2023, ButtonPush, ButtonHidden, "REDO button");
    for (StatusField& field : status_.fields) field = {.width = 0.25, .style = StatusFieldText, .text = " "};
    // The count decides how many of the record's fields the bar shows; four at 0.25 fill the
    // width.
    status_.count = 4;
  }
  void TearDown() override { st::Reset(); }

  // Returns the handle without storing it in main_. A test whose routines compare against main_
  // must assign it before messages are dispatched.
  int Open(CommandRoutine command = {}, WindowRoutine close = {}) {
    return create_main_window({.title = "Lumeo [test]", .menu = &bar_, .status = &status_, .toolbar = &powder_,
                               .frame = {0.1, 0.1, 0.5, 0.5}, .close = std::move(close),
                               .command = std::move(command)});
  }

  std::vector<MenuItemRecord> bar_ = std::vector<MenuItemRecord>(2);
  std::vector<MenuItemRecord> file_ = std::vector<MenuItemRecord>(4);
  std::vector<MenuItemRecord> plot_ = std::vector<MenuItemRecord>(1);
  ToolBitmapItem standard_;
  ToolBitmapItem arrow_;
  std::vector<ToolbarButtonRecord> powder_ = std::vector<ToolbarButtonRecord>(4);
  std::vector<ToolbarButtonRecord> crystal_ = std::vector<ToolbarButtonRecord>(2);
  StatusBarRecord status_;
  // Routines passed to Open cannot capture the handle Open has yet to return, so they read it from
  // here when they run.
  int main_ = 0;
};

// The action of the toolbar button of a command.
QAction* ButtonAction(int id) {
  // Handle 0 is the main window in the layer below, as in the kt calls of the tests.
  QWidget* window = gui::detail::WindowWidget(0);
  if (!window) return nullptr;
  // The first button whose kitCommand property holds the number is returned, or null if there is
  // none. Separators are skipped because a missing property reads as 0 and would match an id of 0.
  for (const QToolBar* toolbar : window->findChildren<QToolBar*>())
    for (QAction* action : toolbar->actions())
      if (!action->isSeparator() && action->property("kitCommand").toInt() == id) return action;
  return nullptr;
}

TEST_F(SecondKitWindows, MenuRecordsBecomeTheMenuBarAndCommandsReachTheCommandRoutine) {
  std::vector<int> commands;
  const int main = Open([&](int command, int window, int, int) {
    commands.push_back(command);
    EXPECT_EQ(window, main_);
    // The wait cursor is in force while the routine runs and is gone again after the dispatch, as
    // checked below.
    EXPECT_TRUE(QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
    return 1;
  });
  main_ = main;
  EXPECT_EQ(kt::WindowTitle(0), "Lumeo [test]");
  // The ampersand that marks the access key in the record is not part of the text reported.
  EXPECT_EQ(kt::MenuState(0, 101).text, "Open pattern file");
  EXPECT_TRUE(kt::MenuState(0, 1125).checked);
  // The state is a single value, so a checked entry counts as enabled too.
  EXPECT_TRUE(kt::MenuState(0, 1125).enabled);
  EXPECT_FALSE(kt::MenuState(0, 202).enabled);
  EXPECT_FALSE(kt::MenuState(0, bar_[1].number).enabled);  // the greyed popup
  EXPECT_FALSE(kt::TriggerCommand(0, 202));

  // Triggering only queues the command; the list fills when DispatchPending runs the routine, in
  // the order of the triggers.
  ASSERT_TRUE(kt::TriggerCommand(0, 101));
  ASSERT_TRUE(kt::TriggerCommand(0, 1125));
  st::DispatchPending();
  EXPECT_EQ(commands, (std::vector<int>{101, 1125}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // A new state replaces the old one whole: MenuItemEnabled takes the check mark off 1125, and
  // MenuItemChecked makes the greyed 202 both checked and enabled.
  update_menu_item(file_[2], MenuItemEnabled);
  update_menu_item(plot_[0], MenuItemChecked);
  update_menu_item(bar_[1], MenuItemEnabled);
  EXPECT_FALSE(kt::MenuState(0, 1125).checked);
  EXPECT_TRUE(kt::MenuState(0, 202).checked);
  EXPECT_TRUE(kt::MenuState(0, 202).enabled);
  EXPECT_TRUE(kt::MenuState(0, bar_[1].number).enabled);
  EXPECT_EQ(plot_[0].state, MenuItemChecked);
  EXPECT_TRUE(window_exists(main));
}

// A button shows the layer's image of the standard set's index, or of the bitmap's name.
TEST_F(SecondKitWindows, ToolbarButtonsShowTheImagesOfTheirBitmaps) {
  Open();
  // Button 2002 starts hidden, so it has to be shown before its action is looked up.
  update_toolbar_item(powder_[2], ButtonEnabled);
  // Both sides are rendered at the same size, pixel ratio and format, so that comparing them
  // compares pixels.
  const auto picture = [](const QIcon& icon) {
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const auto shown = [&](int id) { return picture(ButtonAction(id)->icon()); };
  const auto layer = [&](const std::string& name) { return picture(gui::detail::ButtonImage(name, "", 16)); };
  EXPECT_EQ(shown(101), layer("open")) << "index 8 of the standard set";
  EXPECT_EQ(shown(CommandExit), layer("delete")) << "index 6";
  EXPECT_EQ(shown(2002), layer("left_arrow")) << "the bitmap loaded by its name";
  // Guards against the checks above passing because every name yields one and the same picture.
  EXPECT_NE(shown(101), shown(2002));
}

TEST_F(SecondKitWindows, ToolbarShowsItsShownButtonsAndFollowsItsRecords) {
  Open();
  // A separator is reported as 0; the hidden 2002 is left out.
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{101, 0, CommandExit}));
  EXPECT_EQ(ButtonAction(CommandExit)->toolTip().toStdString(), "Exit the program");

  update_toolbar_item(powder_[2], ButtonEnabled);
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{101, 0, 2002, CommandExit}));
  update_toolbar_item(crystal_[1], ButtonEnabled, "REDO command: tridraw");  // not attached: nothing shown
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{101, 0, 2002, CommandExit}));

  // Attaching the other records shows the state and tooltip that crystal_[1] was given while it
  // was detached.
  set_toolbar(crystal_);
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{101, 2023}));
  EXPECT_EQ(ButtonAction(2023)->toolTip().toStdString(), "REDO command: tridraw");
  // An update without a text changes the state and leaves the tooltip as it was.
  update_toolbar_item(crystal_[1], ButtonHidden);
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{101}));
  EXPECT_EQ(crystal_[1].tooltip, "REDO command: tridraw");

  set_toolbar(powder_);  // the records kept their states across the switch
  EXPECT_EQ(kt::ToolbarButtons(0), (std::vector<int>{101, 0, 2002, CommandExit}));

  const std::string long_text(300, 'x');
  update_toolbar_item(powder_[2], ButtonEnabled, long_text);
  // A tooltip is cut to 128 characters, here from 300.
  EXPECT_EQ(powder_[2].tooltip.size(), 128u);
}

// A button is shown or hidden, never greyed: the menu entry of its command greyed, the button still
// sends the command's number.
TEST_F(SecondKitWindows, AButtonStaysEnabledWhenTheMenuEntryOfItsCommandIsGreyed) {
  std::vector<int> commands;
  Open([&](int command, int, int, int) {
    commands.push_back(command);
    return 1;
  });
  // The menu entry and the button share number 101 but not their state.
  update_menu_item(file_[0], MenuItemGreyed);
  EXPECT_FALSE(kt::MenuState(0, 101).enabled);
  ASSERT_NE(ButtonAction(101), nullptr);
  EXPECT_TRUE(ButtonAction(101)->isEnabled());
  // The button's status tip comes from the menu entry with its number, while "Open a file" from
  // its own record is the tooltip.
  EXPECT_EQ(ButtonAction(101)->statusTip().toStdString(), "Open pattern file") << "the entry's hint";
  ButtonAction(101)->trigger();
  st::DispatchPending();
  EXPECT_EQ(commands, (std::vector<int>{101}));
  EXPECT_FALSE(kt::TriggerCommand(0, 101)) << "the menu entry stays greyed";
}

TEST_F(SecondKitWindows, StatusBarShowsTheFieldsOfItsRecord) {
  Open();
  EXPECT_EQ(kt::StatusParts(0), 4);
  status_.count = 3;
  set_status_item(status_.fields[0], "Mouse: Left : select point / Right: Valid & exit", StatusFieldText, 0.5);
  set_status_bar(status_);
  EXPECT_EQ(kt::StatusParts(0), 3);
  // Parts are numbered from 1 here, the record's fields from 0.
  EXPECT_EQ(kt::StatusText(0, 1), "Mouse: Left : select point / Right: Valid & exit");
  EXPECT_EQ(status_.fields[0].width, 0.5);
  const std::string shot = suite_testing::scratch_file("main.png");
  ASSERT_TRUE(kt::GrabWindowToPng(0, shot));
}

TEST_F(SecondKitWindows, ExitCommandGoesThroughTheCloseRoutineAndEndsTheLoop) {
  int asked = 0;
  int answer = 0;
  // Returning 0 leaves a command to the kit, so the exit command goes on to the close routine
  // below. The program's own commands return 1.
  const int main = Open([](int command, int, int, int) { return realwin_knows_command(command) ? 0 : 1; },
                        [&](int window) {
                          ++asked;
                          EXPECT_EQ(window, main_);
                          // The answer is read at the time of each call: 0 keeps the window open,
                          // 1 lets it close.
                          return answer;
                        });
  main_ = main;
  ASSERT_TRUE(kt::TriggerCommand(0, CommandExit));
  st::DispatchPending();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window_exists(main));  // the close routine declined

  kt::RequestClose(0);  // the close box asks the same routine
  st::DispatchPending();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(window_exists(main));

  answer = 1;
  ASSERT_TRUE(kt::TriggerCommand(0, CommandExit));
  // No DispatchPending here: the loop itself takes the queued exit command, closes the window and
  // then returns. Were the answer still 0, it would go on running.
  EXPECT_EQ(realwin_loop(), 0);
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(window_exists(main));
}

TEST_F(SecondKitWindows, KitKnowsItsOwnCommandsAndKeyMessages) {
  // A command routine can use this test to tell which numbers to leave to the kit, as the exit
  // test does.
  for (const int command : {0x4001, 0x4005, 0x4100, 0x4101, 0x4102}) EXPECT_TRUE(realwin_knows_command(command));
  for (const int command : {101, 1139, 2033, 0x2000}) EXPECT_FALSE(realwin_knows_command(command));
}

// What a mouse routine was called with, kept so that it can be checked after the dispatch. The
// tests read rect for box events and point for clicks and moves.
struct Seen {
  int event;
  Point point;
  Rect rect;
};

TEST_F(SecondKitWindows, MouseRoutineGetsClicksBoxesAndMovesOfItsEventSet) {
  const int main = Open();
  std::vector<Seen> seen;
  // The event set is the sum of the wanted kinds; what is not in it brings no call, such as the
  // move in the middle of the drag below.
  capture_mouse_events(main, [&](int event, Point point, Point, int window, Rect rect, int) {
    EXPECT_EQ(window, main);
    seen.push_back({event, point, rect});
    return 0;
  }, MouseLeftClick + MouseRightClick + MouseLeftBox);
  const int layer = st::LayerHandle(main);
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::LeftButton, {40, 30});
  // Released one pixel from the press, this still counts as a click, reported at the release
  // point, hence x = 41.
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::LeftButton, {41, 30});
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::LeftButton, {120, 90});
  kt::SendMouse(layer, QEvent::MouseMove, Qt::LeftButton, {70, 40});
  // The drag runs up and to the left, from (120, 90) to (60, 20), and the box comes out ordered:
  // left 60, top 20, right 120, bottom 90.
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::LeftButton, {60, 20});
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::RightButton, {10, 12});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::RightButton, {10, 12});
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::RightButton, {10, 12});  // a right drag: nothing
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::RightButton, {90, 80});
  st::DispatchPending();
  // Nine mouse events make three calls: the click, the box and the right click.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].event, MouseLeftClick);
  EXPECT_EQ(seen[0].point.x, 41);
  EXPECT_EQ(seen[0].point.y, 30);
  EXPECT_EQ(seen[1].event, MouseLeftBox);
  EXPECT_EQ(seen[1].rect.left, 60);
  EXPECT_EQ(seen[1].rect.top, 20);
  EXPECT_EQ(seen[1].rect.right, 120);
  EXPECT_EQ(seen[1].rect.bottom, 90);
  EXPECT_EQ(seen[2].event, MouseRightClick);

  double x = 0.0, y = 0.0;
  // Portions are measured on the central widget, without the menu, toolbar and status bar around
  // it.
  const QWidget* area = static_cast<QMainWindow*>(st::WindowWidget(main))->centralWidget();
  point_to_portion(main, {area->width() / 2, area->height() / 4}, x, y);
  // Halving an odd width drops half a pixel, so the result may be off by up to one pixel's share.
  EXPECT_NEAR(x, 0.5, 1.0 / area->width());
  EXPECT_NEAR(y, 0.25, 1.0 / area->height());
  EXPECT_NEAR(x_pixel_to_portion(area->width()), 1.0, 1e-12);

  seen.clear();
  // A second capture replaces the first with its event set, so the press and release below bring
  // no call and just the move is seen.
  capture_mouse_events(main, [&](int event, Point point, Point, int, Rect rect, int) {
    seen.push_back({event, point, rect});
    return 0;
  }, MouseMove);
  kt::SendMouse(layer, QEvent::MouseMove, Qt::NoButton, {33, 44});
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::LeftButton, {33, 44});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::LeftButton, {33, 44});
  st::DispatchPending();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, MouseMove);
  EXPECT_EQ(seen[0].point.x, 33);

  release_mouse_events(main);
  kt::SendMouse(layer, QEvent::MouseMove, Qt::NoButton, {34, 44});
  st::DispatchPending();
  // The count stays at 1, so the routine is no longer called after the release.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SecondKitWindows, TextWindowsShowFilesAndLinesAndCopyWhatIsMarked) {
  Open();
  const std::string path = suite_testing::scratch_file("bragg.hkl");
  // Line ends are mixed on purpose. The carriage return must not show up in the text, the blanks
  // ending the second line are kept, and the last newline adds no empty line.
  std::ofstream(path) << " number  Bragg position\r\n      1   20.1234   \n      2   30.5000\n";
  const int list = create_window({.title = "bragg.hkl", .x = 0.4, .y = 0.05, .width = 0.57, .height = 0.35,
                                  .file = path});
  EXPECT_EQ(st::TextLines(list),
            (std::vector<std::string>{" number  Bragg position", "      1   20.1234   ", "      2   30.5000"}));
  const int log = create_window({.title = "Log file:", .font = select_font("courier", 8)});
  EXPECT_TRUE(st::TextLines(log).empty());
  write_scroll_line(log, "");
  write_scroll_line(log, " > Zoom on plot:   ");
  // Unlike lines read from a file, a written line loses its trailing blanks; an empty one still
  // takes up a line.
  EXPECT_EQ(st::TextLines(log), (std::vector<std::string>{"", " > Zoom on plot:"}));
  EXPECT_EQ(kt::WindowTitle(st::LayerHandle(log)), "Log file:");

  int marked = 0;
  capture_mouse_events(list, [&](int event, Point, Point, int window, Rect, int) {
    EXPECT_EQ(event, MouseTextMark);
    ++marked;
    // The copy has to come before the mark is cancelled, since it takes the marked text.
    copy_to_clipboard(window);
    cancel_drag_mark(window);
    return 0;
  }, MouseTextMark);
  // Position 24 is the start of the second line: the first has 23 characters and one line end. The
  // 18 characters from there end with one blank after 20.1234. The routine has run by the time
  // MarkText returns, with no dispatch needed.
  ASSERT_TRUE(st::MarkText(list, 24, 18));
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "      1   20.1234 ");
  ASSERT_TRUE(st::MarkText(list, 0, 0));  // nothing marked: no call
  EXPECT_EQ(marked, 1);

  kt::RequestClose(st::LayerHandle(log));  // the user closes a text window
  st::DispatchPending();
  EXPECT_FALSE(window_exists(log));
  destroy_window(list);
  EXPECT_FALSE(window_exists(list));
  destroy_window(list);  // again: ignored
  // Values that are no window of the kit are ignored, although 0 names the main window in the
  // layer below.
  destroy_window(0);
  destroy_window(-1);
  EXPECT_FALSE(window_exists(0));
  EXPECT_FALSE(window_exists(-1));
}

TEST_F(SecondKitWindows, PopUpMenuShowsTheFirstEntriesAtTheScreenPoint) {
  const int main = Open();
  std::vector<MenuItemRecord> picks(12);
  set_menu_item(picks[0], "     12     20.1234   ( 1 0 0)", "", nullptr, 1);
  set_menu_item(picks[1], "     13     20.5000   ( 1 1 0)", "", nullptr, 2);
  set_menu_item(picks[2], "unused", "", nullptr, 3);
  Rect client;
  get_rect(main, 1, client);
  // The last argument limits the menu to the first two of the twelve records, so the filled third
  // one must not appear.
  pop_up_menu(picks, main, client.left + 50, client.top + 40, add_bit_3(0, 0, 256), 2);
  // pop_up_menu returns while the menu is still open, which lets the test look at it. A popup's
  // position is in screen coordinates, so the comparison below shows that the point was taken as
  // such.
  const auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->actions().size(), 2);
  EXPECT_EQ(popup->actions()[1]->text().toStdString(), "     13     20.5000   ( 1 1 0)");
  EXPECT_EQ(popup->pos(), QPoint(client.left + 50, client.top + 40));
  destroy_menu(picks, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(SecondKitWindows, TextWindowScrollsToTheLineAsked) {
  const std::string path = suite_testing::scratch_file("quarvel.ins");
  {
    // The inner block closes the file, so that its lines are written out before the window reads
    // them.
    std::ofstream guide(path);
    for (int line = 1; line <= 600; ++line) guide << "line " << line << "\n";
  }
  const int window = create_window({.title = "Quarvel user's guide: " + path, .file = path});
  set_scroll_position(window, 492);
  const auto* lines = st::WindowWidget(window)->findChild<QPlainTextEdit*>();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->verticalScrollBar()->value(), 491);
  EXPECT_EQ(st::TextLines(window).size(), 600u);
  // Only the text colour is given: 255 is red, the lowest byte. Lines can still be added
  // afterwards.
  redefine_window(window, {.text_colour = 255});
  write_scroll_line(window, "red line");
  EXPECT_EQ(st::TextLines(window).back(), "red line");
}

TEST_F(SecondKitWindows, TextConsoleReadsTheLineTypedIntoIt) {
  // The main window is itself the text window here, so the handle serves for writing and reading
  // lines.
  const int console = create_main_window({.title = "Overlatt", .style = WindowScrollingText,
                                          .font = select_font("courier")});
  write_scroll_line(console, " ==> Results stored in the x.sup file ... press <enter> to close");
  // The typing is scheduled before the read, because read_scroll_line does not return until a line
  // has been entered.
  st::TypeLineLater(console, "done");
  EXPECT_EQ(read_scroll_line(console), "done");
  // The typed line stays in the window below the prompt, as well as being returned.
  EXPECT_EQ(st::TextLines(console).back(), "done");
  EXPECT_EQ(st::TextLines(console).front(), " ==> Results stored in the x.sup file ... press <enter> to close");
}

}  // namespace
