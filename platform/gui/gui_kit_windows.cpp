// The kit's windows: the main window with its menu bar and panes, child
// windows, and the text editors that fill them.

#include "gui_kit.h"
#include "gui_kit_internal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

namespace gui {
namespace {

class Pane;
class MainWindow;

struct Windows {
  QPointer<MainWindow> main;
  std::map<int, Pane*> panes;                  // every window and pane by handle; 0 the main window's
  std::map<int, std::vector<MenuItem>> menus;  // registered menu tables by menu id
  std::map<int, QAction*> actions;             // the main window's menu entries by id
  int selected = 0;
  int next_handle = 1;
};

Windows windows;

Pane* PaneOf(int handle) {
  const auto found = windows.panes.find(handle);
  return found == windows.panes.end() ? nullptr : found->second;
}

int ButtonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
  }
}

// A window or a pane of the main window: it turns Qt's events into messages
// and holds one content widget (an editor, or the splitter of its panes).
class Pane : public QWidget {
 public:
  // owner: the window whose accepted messages also count for this pane.
  Pane(int handle, int owner, QWidget* parent) : QWidget(parent), handle_(handle), owner_(owner) {
    windows.panes[handle] = this;
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }

  ~Pane() override {
    windows.panes.erase(handle_);
    if (windows.selected == handle_) windows.selected = 0;
  }

  void SetContent(QWidget* content) {
    delete content_;
    content_ = content;
    layout()->addWidget(content);
  }

  QPlainTextEdit* Editor() const { return qobject_cast<QPlainTextEdit*>(content_.data()); }

  void Accept(int type, bool on) {
    if (on)
      accepted_.insert(type);
    else
      accepted_.erase(type);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    PostMouse(MsgMouseDown, ButtonNumber(event->button()), event->position());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (Accepts(MsgMouseUp)) PostMouse(MsgMouseUp, ButtonNumber(event->button()), event->position());
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (Accepts(MsgMouseMove)) PostMouse(MsgMouseMove, 0, event->position());
  }

  void wheelEvent(QWheelEvent* event) override {
    PostMouse(MsgMouseDown, event->angleDelta().y() > 0 ? 4 : 5, event->position());
  }

  void resizeEvent(QResizeEvent* event) override {
    const QSize size = event->size();
    detail::PostFromWindow(MsgResize, {.win = handle_, .value1 = size.width(), .value2 = size.height()});
  }

  void showEvent(QShowEvent*) override { detail::PostFromWindow(MsgExpose, {.win = handle_}); }

  // Reached only by child windows: the program decides when to close them.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    detail::PostFromWindow(MsgCloseRequest, {.win = handle_});
  }

 private:
  bool Accepts(int type) const {
    const Pane* owner = PaneOf(owner_);
    return accepted_.count(type) || (owner && owner->accepted_.count(type));
  }

  void PostMouse(int type, int button, QPointF at) {
    if (type != MsgMouseMove && button == 0) return;
    const double gx = at.x() / std::max(1, width());
    const double gy = 1.0 - at.y() / std::max(1, height());
    detail::PostFromWindow(type, {.win = handle_, .value1 = button, .gx = gx, .gy = gy});
  }

  int handle_;
  int owner_;
  QPointer<QWidget> content_;
  std::set<int> accepted_;
};

class MainWindow : public QMainWindow {
 public:
  MainWindow() { setCentralWidget(new Pane(0, 0, this)); }
  ~MainWindow() override { windows.actions.clear(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    detail::PostFromWindow(MsgCloseRequest, {.win = 0});
  }
};

Qt::WindowFlags QtFlagsOf(int flags) {
  Qt::WindowFlags qt = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (flags & WinSysMenu) qt |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (flags & WinMinMax) qt |= Qt::WindowMinMaxButtonsHint;
  return qt;
}

// Sizes, places and shows a new window as its flags and geometry say.
void Place(QWidget* window, int flags, const WindowGeometry& geometry) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  window->resize(geometry.width.value_or(screen.width() / 2),
                 geometry.height.value_or(screen.height() / 2));
  if (geometry.x || geometry.y)
    window->move(geometry.x.value_or(window->x()), geometry.y.value_or(window->y()));
  if (!(flags & WinResizable)) window->setFixedSize(window->size());
  if (!(flags & WinHidden)) window->show();
}

void SetCheckMark(QAction* action, bool on) {
  action->setCheckable(on);
  action->setChecked(on);
}

// A menu command: it posts its id, and its check mark changes only by WMenuSetState.
QAction* CommandAction(const MenuItem& item, QWidget* menu) {
  auto* action = new QAction(QString::fromStdString(item.text), menu);
  SetCheckMark(action, item.checked);
  QObject::connect(action, &QAction::triggered, action, [action, id = item.id] {
    if (action->isCheckable()) action->setChecked(true);
    WMessagePost(MsgCommand, {.win = 0, .value1 = id});
  });
  return action;
}

// The action of one table entry, added to target; a popup entry opens a new menu.
QAction* EntryAction(const MenuItem& item, bool popup, QWidget* target,
                     std::vector<QMenu*>& open_popups) {
  if (item.separator) {
    auto* separator = new QAction(target);
    separator->setSeparator(true);
    return separator;
  }
  if (!popup) return CommandAction(item, target);
  auto* menu = new QMenu(QString::fromStdString(item.text), target);
  open_popups.push_back(menu);
  return menu->menuAction();
}

void BuildMenuBar(QMenuBar* bar, const std::vector<MenuItem>& items) {
  std::vector<QMenu*> open_popups;  // open_popups[k] holds the entries of level k + 2
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    const int depth = std::clamp(item.level - 1, 0, static_cast<int>(open_popups.size()));
    open_popups.resize(depth);
    QWidget* target = open_popups.empty() ? static_cast<QWidget*>(bar) : open_popups.back();
    const bool popup = i + 1 < items.size() && items[i + 1].level > item.level;
    QAction* action = EntryAction(item, popup, target, open_popups);
    action->setEnabled(!item.greyed);
    target->addAction(action);
    if (item.id != 0) windows.actions[item.id] = action;
  }
}

QString WithNewlines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Length of the text as callers count it: every line end is "\r\n".
int CallerLength(const QTextDocument& doc) {
  return doc.characterCount() - 1 + doc.blockCount() - 1;
}

// Position in the document of the caller's 0-based character offset.
int DocumentPosition(const QTextDocument& doc, int offset) {
  const int end = doc.characterCount() - 1;
  if (offset >= CallerLength(doc)) return end;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const int line = block.length() - 1;
    if (offset <= line) return block.position() + offset;
    offset -= line + 2;
    if (offset < 0) return block.position() + line;  // between "\r" and "\n"
  }
  return end;
}

QPlainTextEdit* SelectedEditor() {
  const Pane* pane = PaneOf(windows.selected);
  return pane ? pane->Editor() : nullptr;
}

}  // namespace

void WMessageAccept(int type, bool on) {
  if (Pane* pane = PaneOf(windows.selected)) pane->Accept(type, on);
}

void WMenuRegister(int menu_id, std::vector<MenuItem> items) {
  windows.menus[menu_id] = std::move(items);
}

void WindowOpen(int flags, const WindowGeometry& geometry, int menu_id, const std::string& title) {
  WKitStart();
  WindowCloseMain();
  windows.main = new MainWindow;
  windows.main->setWindowFlags(QtFlagsOf(flags));
  windows.main->setWindowTitle(QString::fromStdString(detail::TrimRight(title)));
  const auto menu = windows.menus.find(menu_id);
  if (menu != windows.menus.end()) BuildMenuBar(windows.main->menuBar(), menu->second);
  Place(windows.main, flags, geometry);
  windows.selected = 0;
}

void WindowCloseMain() { delete windows.main.data(); }

int WindowOpenChild(const std::string& title, const WindowGeometry& geometry, int flags) {
  WKitStart();
  const int handle = windows.next_handle++;
  auto* child = new Pane(handle, handle, windows.main);
  child->setWindowFlags(QtFlagsOf(flags));
  child->setWindowTitle(QString::fromStdString(detail::TrimRight(title)));
  Place(child, flags, geometry);
  return handle;
}

void WindowCloseChild(int handle) {
  Pane* pane = PaneOf(handle);
  if (handle != 0 && pane && pane->isWindow()) delete pane;
}

void WindowSelect(int handle) {
  if (PaneOf(handle)) windows.selected = handle;
}

std::array<int, 2> WindowSplit(int style, int size1, int size2) {
  Pane* whole = PaneOf(0);
  if (!whole) return {0, 0};
  auto* splitter = new QSplitter(style == 1 ? Qt::Horizontal : Qt::Vertical);
  splitter->setChildrenCollapsible(false);
  const std::array<int, 2> handles = {windows.next_handle, windows.next_handle + 1};
  windows.next_handle += 2;
  for (const int handle : handles) splitter->addWidget(new Pane(handle, 0, splitter));
  splitter->setSizes({size1, size2});
  whole->SetContent(splitter);
  return handles;
}

void WMenuSetState(int id, int option, int value) {
  const auto found = windows.actions.find(id);
  if (found == windows.actions.end()) return;
  if (option == MenuEnabled) found->second->setEnabled(value != 0);
  if (option == MenuChecked) SetCheckMark(found->second, value == 1);
}

void WEditFile(const std::string& filename, int flags, int font) {
  Pane* pane = PaneOf(windows.selected);
  if (!pane) return;
  auto* editor = new QPlainTextEdit;
  editor->setReadOnly(flags & EditViewOnly);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  if (font == EditFontFixed) editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QFile file(QString::fromStdString(detail::TrimRight(filename)).trimmed());
  if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
    editor->setPlainText(WithNewlines(QString::fromUtf8(file.readAll())));
  pane->SetContent(editor);
}

void WEditPutTextPart(const std::string& text, int position) {
  QPlainTextEdit* editor = SelectedEditor();
  if (!editor) return;
  const QTextDocument& doc = *editor->document();
  const int offset = std::max(0, position - 1);
  const bool appends = offset >= CallerLength(doc);
  QTextCursor cursor(editor->document());
  cursor.setPosition(DocumentPosition(doc, offset));
  cursor.insertText(WithNewlines(QString::fromStdString(text)));
  if (appends) {
    editor->moveCursor(QTextCursor::End);
    editor->ensureCursorVisible();
  }
}

int WEditQuery(int item) {
  const QPlainTextEdit* editor = SelectedEditor();
  if (!editor || item != EditTextLength) return 0;
  return CallerLength(*editor->document());
}

void detail::ResetWindows() {
  WindowCloseMain();
  std::vector<QPointer<Pane>> children;
  for (const auto& [handle, pane] : windows.panes) children.emplace_back(pane);
  for (const QPointer<Pane>& child : children) delete child.data();
  windows.menus.clear();
  windows.selected = 0;
  windows.next_handle = 1;
}

QWidget* detail::WindowWidget(int handle) {
  if (handle == 0) return windows.main;
  return PaneOf(handle);
}

QAction* detail::MenuAction(int id) {
  const auto found = windows.actions.find(id);
  return found == windows.actions.end() ? nullptr : found->second;
}

std::string detail::EditorText(int handle) {
  const Pane* pane = PaneOf(handle);
  if (!pane || !pane->Editor()) return {};
  return pane->Editor()->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n")).toStdString();
}

QWidget* detail::DialogParent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return windows.main;
}

}  // namespace gui
