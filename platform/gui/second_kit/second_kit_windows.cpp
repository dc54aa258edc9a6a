// The second kit's windows: the main window from the program's records, the
// message loop that calls the program's routines back, text and drawing
// windows, mouse capture, pop-up menus and the clipboard.

#include "second_kit.h"
#include "second_kit_internal.h"

#include "gui_kit.h"
#include "gui_kit_internal.h"
#include "gui_kit_script.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace second_kit {
namespace {

// Keeps the kit's windows in one static Kit, keyed by handle, and connects them with the windows
// of the layer beneath. Creating a window opens it in the layer, registers it, then puts a Canvas
// or a TextView in its client area. realwin_loop takes messages from the layer and Dispatch turns
// them into calls of the program's command, close and mouse routines. Those routines may close
// windows or replace themselves, so handles and routines are often copied before a call. Calls
// that act on the layer's selected window restore the earlier selection afterwards.
constexpr int kMenuTable = 1;          // the layer's tables of the main window's menu and toolbar
constexpr int kToolbarTable = 1;
constexpr int kFirstPopupNumber = 0x100000;  // numbers of popups, above every command number
// Added to the number of a toolbar button whose command a menu entry also carries, so that the
// button has an action of its own: a button is shown or hidden, never greyed with that entry.
constexpr int kOwnButton = 0x1000000;
// Both set_toolbar_item and update_toolbar_item cut to this length, so that an unchanged long
// tooltip compares equal.
constexpr int kTooltipLength = 128;

struct Kit {
  std::map<int, detail::Window> windows;
  // Handles start at 1, which leaves 0 free to mean none or the default.
  int next_handle = 1;
  int main = 0;
  int next_popup = kFirstPopupNumber;
  // Points to the program's own vector, which must outlive the attachment; destroying the main
  // window clears it.
  std::vector<ToolbarButtonRecord>* toolbar = nullptr;   // the toolbar attached
  std::map<int, std::string> menu_hints;                 // the menu's commands: their hints
  std::map<int, std::string> bitmaps;                    // handle: the name load_bitmap was given
  std::map<int, QColor> brushes;
  std::map<int, int> cursors;                           // handle: standard cursor
  QPointer<QMenu> popup;
};

Kit kit;

// Only trailing blanks go. For a text all of blanks find_last_not_of gives npos, npos + 1 wraps to
// 0 and the result is empty.
std::string Trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Ends a wait for a typed line when the close box of the window watched is clicked.
class CloseBoxWatch : public QObject {
 public:
  explicit CloseBoxWatch(QEventLoop& loop) : loop_(loop) {}
  bool clicked = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    // The close is refused and kept from the window, so the window still stands when the waiting
    // loop ends; read_scroll_line then passes the request on in the normal way.
    event->ignore();
    clicked = true;
    loop_.quit();
    return true;
  }

 private:
  QEventLoop& loop_;
};

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

gui::WindowGeometry GeometryOf(double x, double y, double width, double height) {
  const QSize screen = ScreenSize();
  // Positions and sizes are fractions of the primary screen: on one 1920 wide, x = 0.25 gives 480.
  // Sizes are at least one pixel, so a fraction of 0 still makes a window.
  return {.x = static_cast<int>(std::lround(x * screen.width())),
          .y = static_cast<int>(std::lround(y * screen.height())),
          .width = std::max(1, static_cast<int>(std::lround(width * screen.width()))),
          .height = std::max(1, static_cast<int>(std::lround(height * screen.height())))};
}

// The part of a window where it shows its contents and takes the mouse.
QWidget* ClientArea(const detail::Window& window) {
  // A main window has its menu, toolbar and status bar around the central widget, so only that
  // widget counts; for other windows the frame itself is the client area.
  if (auto* frame = qobject_cast<QMainWindow*>(window.frame.data())) return frame->centralWidget();
  return window.frame;
}

Qt::CursorShape QtCursorOf(int cursor) {
  switch (cursor) {
    case CursorCross: return Qt::CrossCursor;
    case CursorSizeHorizontal: return Qt::SizeHorCursor;
    case CursorSizeVertical: return Qt::SizeVerCursor;
    // Also taken for 0, which a lookup of an unknown cursor handle in kit.cursors yields.
    default: return Qt::ArrowCursor;
  }
}

QFont TextFont(int font) {
  if (font != 0) return detail::QtFont(detail::FontOf(font));
  return detail::QtFont({.face = "Courier New", .points = 9});
}

// Puts content into the client area of a window of the layer, keeping the layer's selection.
void PutContent(int layer, QWidget* content) {
  // SetSelectedContent acts on the selected window, hence the switch to the layer's window and
  // back.
  const int selected = gui::detail::SelectedHandle();
  gui::WindowSelect(layer);
  gui::detail::SetSelectedContent(content);
  gui::WindowSelect(selected);
}

// ---------------------------------------------------------------- menus and toolbars

void AddEntries(std::vector<MenuItemRecord>& records, int level, std::vector<gui::MenuItem>& items) {
  // Walks the records depth first and appends them to one flat list, in which the level alone
  // tells the nesting: an entry of a submenu follows its parent with level + 1. The numbers given
  // are written back to the program's records, where update_menu_item finds them.
  for (MenuItemRecord& record : records) {
    if (record.state & MenuItemSeparator) {
      items.push_back({.level = level, .separator = true});
      continue;
    }
    const bool checked = (record.state & MenuItemChecked) != 0;
    // A check mark wins over grey: an entry with both flags is shown checked and enabled, as in
    // update_menu_item.
    const bool greyed = (record.state & MenuItemGreyed) != 0 && !checked;
    if (record.submenu) {
      // A submenu has no command of its own and gets a number from the popup range. One numbered
      // earlier keeps it, so building the menu again from the same records does not use up new
      // numbers.
      if (record.number < kFirstPopupNumber) record.number = kit.next_popup++;
      items.push_back({.id = record.number, .text = Trimmed(record.text), .level = level, .greyed = greyed,
                       .hint = Trimmed(record.hint)});
      AddEntries(*record.submenu, level + 1, items);
      continue;
    }
    record.number = record.id;
    // ShowToolbar looks here to learn whether a button's command is also in the menu, and borrows
    // the hint.
    kit.menu_hints[record.id] = Trimmed(record.hint);
    items.push_back({.id = record.id, .text = Trimmed(record.text), .level = level, .checked = checked,
                     .greyed = greyed, .hint = Trimmed(record.hint)});
  }
}

// The layer's image of a button: the image of the standard set at its index (the set's order: cut,
// copy, paste, undo, redo, delete, new, open, save, print preview, properties, help, find, replace,
// print), or the bitmap loaded by name.
std::string ImageOf(const ToolbarButtonRecord& button) {
  static const std::vector<std::string> standard = {"cut",    "copy", "paste",         "undo",       "redo",
                                                    "delete", "new",  "open",          "save",       "print_preview",
                                                    "properties", "help", "find", "replace", "print"};
  if (!button.bitmap) return {};
  // The index counts from 0 here, since set_toolbar_item has already taken 1 off: image 4 in the
  // program is index 3, "undo". An index outside the set gives no image.
  if (button.bitmap->standard_set)
    return button.image >= 0 && button.image < static_cast<int>(standard.size()) ? standard[button.image] : "";
  const auto found = kit.bitmaps.find(button.bitmap->bitmap);
  return found == kit.bitmaps.end() ? std::string() : found->second;
}

// Shows the attached toolbar's records on the main window: its shown buttons and separators.
void ShowToolbar() {
  // Builds the whole toolbar anew from the records at each call. Without an attached toolbar or a
  // main window it does nothing.
  if (!kit.toolbar || !detail::MainWindow()) return;
  std::vector<gui::ToolbarItem> items;
  for (const ToolbarButtonRecord& button : *kit.toolbar) {
    if (!button.defined || (button.state & ButtonHidden)) continue;
    if (button.style == ButtonSeparator) {
      items.push_back({});
      continue;
    }
    const auto entry = kit.menu_hints.find(button.id);
    // A command also found in the menu is registered under a shifted number: 100 becomes
    // 0x1000064. The loop at the end sets the action's kitCommand back to 100 once the layer has
    // built the buttons.
    const bool own = entry != kit.menu_hints.end();
    items.push_back({.id = own ? button.id + kOwnButton : button.id, .tooltip = Trimmed(button.tooltip),
                     .image = ImageOf(button), .hint = own ? entry->second : std::string()});
  }
  gui::WToolbarRegister(kToolbarTable, std::move(items), 16);
  const int selected = gui::detail::SelectedHandle();
  // The toolbar belongs to the main window, whose layer handle is 0.
  gui::WindowSelect(0);
  gui::WMenuToolbar(kToolbarTable, gui::ToolbarFirst);
  gui::WindowSelect(selected);
  // The buttons answer to the program's numbers, as its menu entries do.
  if (QWidget* frame = gui::detail::WindowWidget(0))
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
      for (QAction* action : bar->actions())
        if (const int id = action->property("kitCommand").toInt(); id >= kOwnButton)
          action->setProperty("kitCommand", id - kOwnButton);
}

bool Attached(const ToolbarButtonRecord& button) {
  if (!kit.toolbar || kit.toolbar->empty()) return false;
  // A record is attached when its address lies within the vector's elements; a copy with equal
  // contents is not. The address is taken afresh each time, as the vector may have moved its
  // elements.
  const ToolbarButtonRecord* first = kit.toolbar->data();
  return &button >= first && &button < first + kit.toolbar->size();
}

// ---------------------------------------------------------------- the loop

void CloseMain() {
  detail::Window* main = detail::MainWindow();
  if (!main) return;
  // Copied first because the close routine may destroy the window itself; destroy_window then
  // finds no such handle and returns.
  const int handle = main->handle;
  // A close routine that returns 0 keeps the window open; without a routine it closes at once.
  if (main->close && main->close(handle) == 0) return;
  destroy_window(handle);
}

void RunCommand(int command) {
  detail::Window* main = detail::MainWindow();
  if (!main) return;
  int result = 0;
  if (main->command) {
    gui::WCursorShape(gui::CursorBusy);
    result = main->command(command, main->handle, command, 0);
    gui::WCursorShape(gui::CursorArrow);
  }
  // The exit command closes the window only when the command routine is absent or returned 0, so a
  // program can handle it alone by returning another value. CloseMain looks the main window up
  // again, as the routine may have destroyed it.
  if (result == 0 && command == CommandExit) CloseMain();
}

void Mouse(int type, const gui::MessageRecord& message, detail::Window& window) {
  const QWidget* area = ClientArea(window);
  if (!window.mouse || !area) return;
  // The layer gives fractions of the client area with y counted from the bottom, while the program
  // wants pixels from the top: with a height of 400, gy = 0.75 gives y = 100.
  const Point point = {static_cast<int>(std::lround(message.gx * area->width())),
                       static_cast<int>(std::lround((1.0 - message.gy) * area->height()))};
  const int button = message.value1;
  int event = 0;
  Rect box;
  if (type == gui::MsgMouseMove) {
    event = MouseMove;
  } else if (type == gui::MsgMouseDown) {
    // A press is only remembered; whether it was a click or a drag is decided when the same button
    // is released. Other buttons are ignored.
    if (button == 1 || button == 3) {
      window.pressed = button;
      window.press = point;
    }
  } else if (window.pressed == button) {
    window.pressed = 0;
    // The distance is the sum of both directions. A press at (60, 40) released at (10, 20) has
    // moved 70: at or above Qt's drag distance, the left button reports the box 10, 20, 60, 40,
    // with its corners in order whichever way the drag went. A right drag reports nothing.
    const int moved = std::abs(point.x - window.press.x) + std::abs(point.y - window.press.y);
    if (moved < QApplication::startDragDistance()) {
      event = button == 1 ? MouseLeftClick : MouseRightClick;
    } else if (button == 1) {
      event = MouseLeftBox;
      box = {std::min(point.x, window.press.x), std::min(point.y, window.press.y),
             std::max(point.x, window.press.x), std::max(point.y, window.press.y)};
    }
  }
  // The pressed state above is kept up to date even for events the program did not ask for; only
  // the call is left out.
  if (event == 0 || !(window.events & event)) return;
  const MouseRoutine routine = window.mouse;  // the routine may replace itself
  // Clicks and boxes report the point of the press, not of the release.
  routine(event, point, type == gui::MsgMouseMove ? point : window.press, window.handle, box, 0);
}

}  // namespace

// ---------------------------------------------------------------- shared with the other sources

namespace detail {

Canvas::Canvas(int handle, QWidget* parent) : QWidget(parent), handle_(handle) {
  // Without tracking Qt reports moves only while a button is held. The opaque attribute stops Qt
  // from clearing the widget before a paint, so paintEvent must cover the whole area itself.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::DrawShown(QPainter& painter) {
  // Without a paint routine the recorded operations are drawn. With one, the recording is left
  // alone and the routine's drawing is collected in a picture of its own, afresh at each painting.
  if (!paint_) return Replay(recording_, painter, size());
  Picture drawn;
  BeginPaintRoutine(handle_, &drawn);
  // The routine may call redefine_window and so replace paint_ while it runs; the copy keeps the
  // running one alive.
  const WindowRoutine paint = paint_;
  paint(handle_);
  EndPaintRoutine();
  Replay(drawn, painter, size());
}

QImage Canvas::Render() {
  // Fills with the background before drawing, as paintEvent does, but leaves the pending repaint
  // request untouched.
  QImage image(size(), QImage::Format_RGB32);
  image.fill(background_);
  QPainter painter(&image);
  DrawShown(painter);
  return image;
}

void Canvas::paintEvent(QPaintEvent*) {
  // Cleared before the drawing, so that a call of Changed during the paint routine asks for
  // another painting instead of being lost.
  repaint_asked_ = false;
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  DrawShown(painter);
}

TextView::TextView(int handle, QWidget* parent)
    : QWidget(parent), handle_(handle), lines_(new QPlainTextEdit(this)), input_(new QLineEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(lines_);
  layout->addWidget(input_);
  lines_->setReadOnly(true);
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Without this the document would keep an undo step for appended text, though the view is
  // read-only.
  lines_->setUndoRedoEnabled(false);
  // Mouse events in a QPlainTextEdit go to its viewport, so the filter has to sit there and not on
  // the editor.
  lines_->viewport()->installEventFilter(this);
  // The input line appears only while read_scroll_line waits.
  input_->hide();
}

void TextView::Append(const QString& line, QColor colour) {
  QTextCursor cursor(lines_->document());
  cursor.movePosition(QTextCursor::End);
  // A new document already has one empty block, which the first line fills; each later line starts
  // a new block. The count is kept as a property because an empty first line would look the same
  // as no line.
  if (lines_->property("kitLines").toInt() > 0) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(colour);
  cursor.insertText(line, format);
  lines_->setProperty("kitLines", lines_->property("kitLines").toInt() + 1);
  // Keeps the newest line in view, whatever the user had scrolled to.
  lines_->verticalScrollBar()->setValue(lines_->verticalScrollBar()->maximum());
}

bool TextView::eventFilter(QObject* watched, QEvent* event) {
  // Reports a finished text mark to the program. The result is false on every path, so the editor
  // still handles the release itself.
  if (watched != lines_->viewport() || event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  Window* window = FindWindow(handle_);
  if (mouse->button() != Qt::LeftButton || !window || !window->mouse || !(window->events & MouseTextMark) ||
      !lines_->textCursor().hasSelection())
    return false;
  const Point point = {static_cast<int>(mouse->position().x()), static_cast<int>(mouse->position().y())};
  // Copied because the routine may replace itself or close the window while it runs.
  const MouseRoutine routine = window->mouse;
  routine(MouseTextMark, point, point, handle_, {}, 0);
  return false;
}

Window* FindWindow(int handle) {
  const auto found = kit.windows.find(handle);
  // An entry whose top-level widget has been destroyed counts as no window, so callers may use
  // frame of a found window without a test.
  return found == kit.windows.end() || !found->second.frame ? nullptr : &found->second;
}

Window* WindowOfLayer(int layer) {
  for (auto& [handle, window] : kit.windows)
    if (window.layer == layer && window.frame) return &window;
  return nullptr;
}

Window* MainWindow() { return kit.main != 0 ? FindWindow(kit.main) : nullptr; }

// A number is not given out twice until ResetWindows starts again at 1, so a stale handle does not
// come to mean another object.
int NewHandle() { return kit.next_handle++; }

int AddWindow(Window window) {
  window.handle = NewHandle();
  // Read before the move, after which window must not be relied on.
  const int handle = window.handle;
  kit.windows[handle] = std::move(window);
  return handle;
}

QColor ColourOf(int rgb) { return gui::detail::ColourOf(rgb); }

QWidget* ParentWidget(int window) {
  if (const Window* found = FindWindow(window)) return found->frame;
  if (const Window* main = MainWindow()) return main->frame;
  return nullptr;
}

QColor BrushColour(int brush) {
  const auto found = kit.brushes.find(brush);
  return found == kit.brushes.end() ? QColor(Qt::white) : found->second;
}

void Dispatch(int type, const gui::MessageRecord& message) {
  switch (type) {
    case gui::MsgCommand:
      // Takes the shifted number of a toolbar button as well as the program's own, so both run the
      // same command.
      RunCommand(message.value1 >= kOwnButton ? message.value1 - kOwnButton : message.value1);
      break;
    case gui::MsgCloseRequest: {
      Window* window = WindowOfLayer(message.win);
      // Only the main window has its close routine asked here; any other window is destroyed at
      // once.
      if (window && window->handle == kit.main)
        CloseMain();
      else if (window)
        destroy_window(window->handle);
      break;
    }
    case gui::MsgMouseDown:
    case gui::MsgMouseUp:
    case gui::MsgMouseMove:
      if (Window* window = WindowOfLayer(message.win)) Mouse(type, message, *window);
      break;
    default: break;
  }
}

void ResetWindows() {
  // The handles are gathered first because destroy_window erases from the map, which would break a
  // loop running over it.
  std::vector<int> handles;
  for (const auto& [handle, window] : kit.windows) handles.push_back(handle);
  for (const int handle : handles) destroy_window(handle);
  delete kit.popup.data();
  // Comes last, as destroying the windows still needs the entries and the main handle.
  kit = {};
}

}  // namespace detail

// ---------------------------------------------------------------- menus, toolbars, status bar

void set_menu_item(MenuItemRecord& item, const std::string& text, const std::string& hint,
                   std::vector<MenuItemRecord>* submenu, int id, int state) {
  // Replaces the whole record, so nothing of an earlier use remains. An entry that opens a submenu
  // gets id 0, whatever id was passed.
  item = {.text = text, .hint = hint, .submenu = submenu, .id = submenu ? 0 : id, .state = state};
}

void update_menu_item(MenuItemRecord& item, int state) {
  // Stored even when nothing is on screen yet, so that a menu built later starts from this state.
  item.state = state;
  if (!detail::MainWindow() || item.number == 0) return;
  const int selected = gui::detail::SelectedHandle();
  gui::WindowSelect(0);
  const bool checked = (state & MenuItemChecked) != 0;
  // An entry is enabled when it is checked or not greyed: checked and greyed together give enabled
  // with a check mark. Submenus carry no check mark, so only their enabling is set.
  gui::WMenuSetState(item.number, gui::MenuEnabled, checked || !(state & MenuItemGreyed) ? 1 : 0);
  if (!item.submenu) gui::WMenuSetState(item.number, gui::MenuChecked, checked ? 1 : 0);
  gui::WindowSelect(selected);
}

int load_bitmap(const std::string& name) {
  const int handle = detail::NewHandle();
  // Only the name is kept; ImageOf passes it to the layer when the toolbar is built.
  kit.bitmaps[handle] = name;
  return handle;
}

void set_tool_bitmap_item(ToolBitmapItem& item, std::optional<int> standard_set, int bitmap) {
  item = {.standard_set = standard_set, .bitmap = bitmap};
}

void set_toolbar_item(ToolbarButtonRecord& button, const ToolBitmapItem* bitmap, std::optional<int> image,
                      int id, int style, std::optional<int> state, const std::string& tooltip) {
  // The program counts images from 1: image 3 is stored as 2, while a missing image or 0 becomes
  // 0. The bitmap is kept as a pointer and must live as long as the button is in use.
  button = {.tooltip = tooltip.substr(0, kTooltipLength), .image = image ? std::max(0, *image - 1) : 0,
            .id = id, .style = style, .state = state.value_or(ButtonEnabled), .bitmap = bitmap,
            .defined = true};
}

void set_toolbar(std::vector<ToolbarButtonRecord>& buttons) {
  // Keeps the vector itself rather than a copy, so later changes of its records show at the next
  // ShowToolbar.
  kit.toolbar = &buttons;
  ShowToolbar();
}

void update_toolbar_item(ToolbarButtonRecord& button, int state, const std::optional<std::string>& tooltip) {
  if (!button.defined) return;
  const std::string shown_tooltip = tooltip ? tooltip->substr(0, kTooltipLength) : button.tooltip;
  // Skips the rebuild of the entire toolbar, which each shown change costs. The tooltip was cut
  // before this comparison, as the stored one was.
  if (button.state == state && button.tooltip == shown_tooltip) return;  // the toolbar shows it already
  button.state = state;
  button.tooltip = shown_tooltip;
  if (Attached(button)) ShowToolbar();
}

void set_status_item(StatusField& field, const std::string& text, std::optional<int> style,
                     std::optional<double> width) {
  // The text is replaced each time; a style or width not given keeps its value.
  field.text = text;
  if (style) field.style = *style;
  if (width) field.width = *width;
}

void set_status_bar(const StatusBarRecord& bar) {
  if (!detail::MainWindow()) return;
  // The count comes from the program and may be negative or exceed the fields, so it is held
  // within the array before it is used as an index.
  const int count = std::clamp(bar.count, 0, static_cast<int>(bar.fields.size()));
  std::vector<int> widths;
  // The layer gets widths in ten-thousandths, so 0.25 becomes 2500.
  for (int i = 0; i < count; ++i) widths.push_back(static_cast<int>(std::lround(bar.fields[i].width * 10000)));
  const int selected = gui::detail::SelectedHandle();
  gui::WindowSelect(0);
  gui::WindowStatusParts(widths, std::vector<int>(count, gui::StatusSunken));
  // The layer numbers the parts of the status bar from 1.
  for (int i = 0; i < count; ++i) gui::WindowStatusText(i + 1, bar.fields[i].text);
  gui::WindowSelect(selected);
}

// ---------------------------------------------------------------- main window and loop

int create_main_window(const MainWindowDefinition& definition) {
  initialize_realwin();
  // An earlier main window is replaced without asking its close routine.
  if (detail::Window* old = detail::MainWindow()) destroy_window(old->handle);
  // Emptied before AddEntries fills it, or buttons would take hints from the previous menu.
  kit.menu_hints.clear();
  std::vector<gui::MenuItem> items;
  if (definition.menu) AddEntries(*definition.menu, 1, items);
  // The menu table has to be registered before the window that refers to it is opened.
  gui::WMenuRegister(kMenuTable, std::move(items));
  const auto& [left, top, width, height] = definition.frame;
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + (definition.status ? gui::WinStatusBar : 0),
                  GeometryOf(left, top, width, height), definition.menu ? kMenuTable : 0, definition.title);
  detail::Window window{.style = definition.style, .layer = 0, .frame = gui::detail::WindowWidget(0),
                        .close = definition.close, .command = definition.command};
  const int handle = detail::AddWindow(std::move(window));
  // References into a std::map stay valid when other entries are added, so made can be used to the
  // end.
  detail::Window& made = kit.windows[handle];
  if (definition.style == WindowScrollingText) {
    made.text = new detail::TextView(handle, nullptr);
    made.text->Lines()->setFont(TextFont(definition.font));
    PutContent(0, made.text);
  } else {
    made.canvas = new detail::Canvas(handle, nullptr);
    made.canvas->SetPaint(definition.paint);
    made.canvas->SetBackground(detail::BrushColour(definition.brush));
    if (definition.cursor != 0) made.canvas->setCursor(QtCursorOf(kit.cursors[definition.cursor]));
    PutContent(0, made.canvas);
  }
  // Must be set before the toolbar and status bar are attached, since both do nothing while
  // MainWindow finds none.
  kit.main = handle;
  if (definition.toolbar) set_toolbar(*definition.toolbar);
  if (definition.status) set_status_bar(*definition.status);
  return handle;
}

int realwin_loop() {
  // Runs until the main window is gone, whichever routine destroyed it. MsgNone ends the loop only
  // when the application object no longer exists; otherwise Dispatch ignores it and the wait
  // starts again.
  while (detail::MainWindow()) {
    gui::MessageRecord message;
    const int type = gui::WMessageWait(message);
    if (type == gui::MsgNone && !QApplication::instance()) break;
    detail::Dispatch(type, message);
  }
  return 0;
}

bool realwin_knows_command(int command) { return (command & 0x4000) != 0; }

// ---------------------------------------------------------------- windows

int create_window(const WindowDefinition& definition) {
  initialize_realwin();
  const int layer = gui::WindowOpenChild(definition.title,
                                         GeometryOf(definition.x, definition.y, definition.width, definition.height));
  detail::Window window{.style = definition.style, .layer = layer, .frame = gui::detail::WindowWidget(layer)};
  const int handle = detail::AddWindow(std::move(window));
  detail::Window& made = kit.windows[handle];
  if (definition.style == WindowScrollingText) {
    made.text = new detail::TextView(handle, nullptr);
    made.text->Lines()->setFont(TextFont(definition.font));
    PutContent(layer, made.text);
    QFile file(QString::fromStdString(gui::detail::TrimRight(definition.file)).replace('\\', '/'));
    if (!definition.file.empty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      // A line that is not UTF-8 is in the code page of the older files (Latin-1).
      while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // readLine keeps the line end, which would otherwise show as an extra break; a last line
        // without one is taken whole.
        if (bytes.endsWith('\n')) bytes.chop(1);
        // A decoder remembers errors, so each line gets its own and only the faulty line falls
        // back. A line holding byte E9 followed by a blank is not UTF-8 and is read again as
        // Latin-1, where the byte is é.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString line = utf8(bytes);
        if (utf8.hasError()) line = QString::fromLatin1(bytes);
        made.text->Append(line, made.text_colour);
      }
      // Append scrolls to the end with each line, so the view is brought back to the start of the
      // file.
      set_scroll_position(handle, 1);
    }
  } else {
    made.canvas = new detail::Canvas(handle, nullptr);
    made.canvas->SetPaint(definition.paint);
    made.canvas->SetBackground(detail::BrushColour(definition.brush));
    PutContent(layer, made.canvas);
  }
  return handle;
}

bool window_exists(int window) { return window != 0 && window != -1 && detail::FindWindow(window) != nullptr; }

void destroy_window(int window) {
  const auto found = kit.windows.find(window);
  if (found == kit.windows.end()) return;
  // The copy keeps the frame and the routines at hand while the entry is erased before anything
  // closes. A second call for the same window, made during the closing, then finds nothing and
  // returns.
  const detail::Window closing = found->second;
  kit.windows.erase(found);
  detail::ForgetTarget(window);
  if (window == kit.main) {
    // With main at 0 MainWindow finds none, which ends realwin_loop.
    kit.main = 0;
    kit.toolbar = nullptr;
    if (closing.frame) gui::WindowCloseMain();
  } else if (closing.layer > 0) {
    gui::WindowCloseChild(closing.layer);
  } else if (closing.frame) {
    // Windows outside the layer, such as dialogs, vanish at once but are deleted only from the
    // event loop, since the call may come from one of their own event handlers.
    closing.frame->hide();
    closing.frame->deleteLater();
  }
}

void redefine_window(int window, const WindowChanges& changes) {
  detail::Window* found = detail::FindWindow(window);
  if (!found) return;
  if (found->canvas) {
    if (changes.paint) {
      // A new paint routine replaces what was drawn before, so the recording is emptied. Settings
      // left out of changes stay as they are.
      found->canvas->Recording().clear();
      found->canvas->SetPaint(*changes.paint);
    }
    if (changes.brush) found->canvas->SetBackground(detail::BrushColour(*changes.brush));
    if (changes.cursor) found->canvas->setCursor(QtCursorOf(kit.cursors[*changes.cursor]));
    found->canvas->update();
  }
  // Applies to lines written from now on; those already shown keep their colour.
  if (changes.text_colour) found->text_colour = detail::ColourOf(*changes.text_colour);
}

void update_window(int window) {
  detail::Window* found = detail::FindWindow(window);
  if (!found) return;
  // repaint draws before it returns, unlike update, so the window is current even if the program
  // goes on without reaching its loop.
  if (found->canvas) found->canvas->repaint();
  if (found->text) found->text->Lines()->viewport()->repaint();
}

void set_foreground(int window) {
  if (detail::Window* found = detail::FindWindow(window)) {
    found->frame->raise();
    found->frame->activateWindow();
  }
}

void flash_window(int window) {
  if (detail::Window* found = detail::FindWindow(window)) QApplication::alert(found->frame);
}

void write_scroll_line(int window, const std::string& text) {
  detail::Window* found = detail::FindWindow(window);
  if (found && found->text) found->text->Append(QString::fromStdString(Trimmed(text)), found->text_colour);
}

std::string read_scroll_line(int window) {
  detail::Window* found = detail::FindWindow(window);
  if (!found || !found->text) return {};
  // The nested loop below runs other events, which may destroy the window; the view is therefore
  // watched, and found is not used after the loop.
  QPointer<detail::TextView> view = found->text;
  QLineEdit* input = view->Input();
  input->clear();
  input->show();
  input->setFocus();
  QEventLoop loop;
  QObject::connect(input, &QLineEdit::returnPressed, &loop, &QEventLoop::quit);
  // Without this connection the wait would not end when the window is destroyed before a line is
  // entered.
  QObject::connect(view.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  const int layer = found->layer;
  QPointer<QWidget> frame = found->frame;
  CloseBoxWatch close_box(loop);
  frame->installEventFilter(&close_box);
  {
    const gui::detail::InputWait waiting;  // an event script may type the line
    loop.exec();
  }
  // Taken off before the request is dispatched, or a close event caused by destroying the window
  // would be swallowed as well.
  if (frame) frame->removeEventFilter(&close_box);
  // The close box clicked while the line was awaited closes the window as its close request
  // would in the message loop, which the program does not reach while it waits here.
  if (close_box.clicked) detail::Dispatch(gui::MsgCloseRequest, {.win = layer});
  // A closed window gives an empty text, the same as an empty line; window_exists tells the two
  // apart.
  if (!view || close_box.clicked) return {};
  const QString typed = input->text();
  input->clear();
  input->hide();
  // The typed line joins the others in black, not in the window's text colour.
  view->Append(typed, Qt::black);
  return typed.toStdString();
}

void set_scroll_position(int window, int line, int column) {
  detail::Window* found = detail::FindWindow(window);
  if (!found || !found->text) return;
  QPlainTextEdit* lines = found->text->Lines();
  const QTextBlock block = lines->document()->findBlockByNumber(std::max(0, line - 1));
  if (block.isValid()) lines->setTextCursor(QTextCursor(block));
  lines->verticalScrollBar()->setValue(std::max(0, line - 1));
  // Columns count from 1 and are measured in average character widths: column 11 at 7 pixels each
  // scrolls by 70.
  lines->horizontalScrollBar()->setValue(std::max(0, column - 1) * lines->fontMetrics().averageCharWidth());
}

// The name is not used; the handle merely gives the program a distinct value to pass on.
int load_icon(const std::string&) { return detail::NewHandle(); }

int load_cursor(int cursor) {
  const int handle = detail::NewHandle();
  kit.cursors[handle] = cursor;
  return handle;
}

int create_brush(int colour, int) {
  const int handle = detail::NewHandle();
  kit.brushes[handle] = detail::ColourOf(colour);
  return handle;
}

// ---------------------------------------------------------------- mouse and coordinates

void capture_mouse_events(int window, MouseRoutine routine, int events) {
  detail::Window* found = detail::FindWindow(window);
  if (!found) return;
  found->mouse = std::move(routine);
  found->events = events;
  // Asks the layer for releases and moves, without which Mouse could not complete a click. The
  // setting is not tied to one window, and release_mouse_events leaves it on; Mouse drops events
  // of windows without a routine.
  gui::WMessageAccept(gui::MsgMouseUp, true);
  gui::WMessageAccept(gui::MsgMouseMove, true);
}

void release_mouse_events(int window) {
  if (detail::Window* found = detail::FindWindow(window)) {
    found->mouse = {};
    found->events = 0;
    // Forgets a button still held, so its release is not taken for a click if the mouse is
    // captured again meanwhile.
    found->pressed = 0;
  }
}

void point_to_portion(int window, Point point, double& x, double& y) {
  const detail::Window* found = detail::FindWindow(window);
  const QWidget* area = found ? ClientArea(*found) : nullptr;
  // x and y keep their values when there is no such window; the two functions below rely on this
  // and return the 0.0 they start with.
  if (!area) return;
  // The width is taken as at least 1 to avoid dividing by zero. Pixel 160 of an area 640 wide
  // gives 0.25.
  x = static_cast<double>(point.x) / std::max(1, area->width());
  y = static_cast<double>(point.y) / std::max(1, area->height());
}

double x_pixel_to_portion(int x) {
  double fx = 0.0, fy = 0.0;
  if (const detail::Window* main = detail::MainWindow()) point_to_portion(main->handle, {x, 0}, fx, fy);
  return fx;
}

double y_pixel_to_portion(int y) {
  double fx = 0.0, fy = 0.0;
  if (const detail::Window* main = detail::MainWindow()) point_to_portion(main->handle, {0, y}, fx, fy);
  return fy;
}

void get_rect(int window, int kind, Rect& rect) {
  const detail::Window* found = detail::FindWindow(window);
  if (!found) return;
  const QWidget* area = ClientArea(*found);
  QRect shown = found->frame->frameGeometry();
  // Kind 1 asks for the client area, moved to screen coordinates to match the frame's geometry;
  // other kinds give the frame with its borders.
  if (kind == 1 && area) shown = QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
  // Right and bottom lie just past the last pixel: left 100 and width 200 give 300, where
  // QRect::right() would say 299.
  rect = {shown.left(), shown.top(), shown.left() + shown.width(), shown.top() + shown.height()};
}

// ---------------------------------------------------------------- pop-up menus and clipboard

void pop_up_menu(std::vector<MenuItemRecord>& menu, int window, int x, int y, int, int count) {
  // Only one pop-up menu exists at a time. The pointer clears itself when a closed menu is
  // deleted, so this is harmless after the user has dismissed it.
  delete kit.popup.data();
  auto* popup = new QMenu(detail::ParentWidget(window));
  popup->setAttribute(Qt::WA_DeleteOnClose);
  // The smaller of count and the vector's size bounds the loop, so a count too large does not read
  // past the records.
  for (int i = 0; i < std::min<int>(count, static_cast<int>(menu.size())); ++i) {
    MenuItemRecord& record = menu[i];
    if (record.state & MenuItemSeparator) {
      popup->addSeparator();
      continue;
    }
    QAction* action = popup->addAction(QString::fromStdString(Trimmed(record.text)));
    action->setEnabled(!(record.state & MenuItemGreyed));
    record.number = record.id;
  }
  kit.popup = popup;
  // Shows the menu and returns at once, without waiting for a choice; x and y are screen
  // coordinates.
  popup->popup(QPoint(x, y));
}

void destroy_menu(std::vector<MenuItemRecord>& menu, int count) {
  delete kit.popup.data();
  // With number 0 a later update_menu_item stores the state but leaves the layer alone.
  for (int i = 0; i < std::min<int>(count, static_cast<int>(menu.size())); ++i) menu[i].number = 0;
}

void copy_to_clipboard(int window) {
  const detail::Window* found = detail::FindWindow(window);
  if (!found || !found->text) return;
  QString marked = found->text->Lines()->textCursor().selectedText();
  // Qt's selectedText separates lines with the Unicode paragraph separator, which other programs
  // would not take as a line end. An empty selection leaves the clipboard as it was.
  marked.replace(QChar::ParagraphSeparator, '\n');
  if (!marked.isEmpty()) QGuiApplication::clipboard()->setText(marked);
}

void cancel_drag_mark(int window) {
  const detail::Window* found = detail::FindWindow(window);
  if (!found || !found->text) return;
  // textCursor returns a copy, so the cleared selection shows only once the cursor is set back.
  QTextCursor cursor = found->text->Lines()->textCursor();
  cursor.clearSelection();
  found->text->Lines()->setTextCursor(cursor);
}

}  // namespace second_kit
