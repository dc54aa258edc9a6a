// The kit's frames: the main window and child windows, the panes they are
// split into, their menus, toolbars and status bars.

#include "gui_kit.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "runtime_system.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

namespace gui {
namespace {

class Pane;
class Frame;

struct ToolbarTable {
  std::vector<ToolbarItem> items;
  int button_size = 16;
};

struct Windows {
  std::map<int, Frame*> frames;                 // the main window (0) and the child windows
  std::map<int, Pane*> panes;                   // every pane; a window's whole pane has its handle
  std::map<int, std::vector<MenuItem>> menus;   // registered menu tables
  std::map<int, ToolbarTable> toolbars;         // registered toolbar tables
  int selected = 0;
  int next_handle = 1;
};

Windows windows;

Pane* PaneOf(int handle) {
  const auto found = windows.panes.find(handle);
  return found == windows.panes.end() ? nullptr : found->second;
}

int NewHandle() {
  while (detail::DialogRegistered(windows.next_handle) || PaneOf(windows.next_handle))
    ++windows.next_handle;
  return windows.next_handle++;
}

int ButtonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
  }
}

// The parts of a status bar, placed by their shares of the width; a part whose text needs more
// than its share takes the room from the parts that have more than their texts need, the
// smallest lack first, so that a label is not cut while another part stands half empty. They set
// no minimum width, so that the window stays free to shrink.
class StatusParts : public QWidget {
 public:
  explicit StatusParts(QWidget* parent) : QWidget(parent) {}

  void SetParts(const std::vector<int>& widths, const std::vector<int>& styles, int units) {
    for (QLabel* part : parts_) delete part;
    parts_.clear();
    widths_ = widths.empty() ? std::vector<int>{-1} : widths;
    pixels_ = units == StatusPixels;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
      auto* part = new QLabel(this);
      part->setObjectName("kitStatusPart");
      const int style = i < styles.size() ? styles[i] : StatusSunken;
      part->setFrameStyle(style == StatusFlat ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
      part->show();
      parts_.push_back(part);
    }
    Arrange();
  }

  QLabel* Part(int part) const {
    return part >= 1 && part <= static_cast<int>(parts_.size()) ? parts_[part - 1] : nullptr;
  }

  void SetText(int part, const QString& text) {
    if (QLabel* label = Part(part)) {
      label->setText(text);
      Arrange();
    }
  }

  QSize sizeHint() const override { return {0, fontMetrics().height() + 6}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }

 private:
  void Arrange() {
    int used = 0;
    std::vector<int> shares(parts_.size());
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (widths_[i] < 0) continue;
      shares[i] = pixels_ ? widths_[i] : static_cast<int>(static_cast<long long>(width()) * widths_[i] / 10000);
      used += shares[i];
    }
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (widths_[i] < 0) shares[i] = std::max(0, width() - used);
    // Parts that run past the bar's end show nothing more for a share moved.
    if (used <= width()) Fit(shares);
    int x = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      parts_[i]->setGeometry(x, 0, shares[i], height());
      x += shares[i];
    }
  }

  // Moves width from the parts with room to spare to those whose texts lack it.
  void Fit(std::vector<int>& shares) const {
    const std::size_t n = parts_.size();
    std::vector<int> room(n);  // what a part spares (positive) or lacks (negative)
    std::vector<std::size_t> lacking;
    long long spare = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int need = parts_[i]->text().isEmpty() ? 0 : parts_[i]->sizeHint().width() + 2;
      room[i] = shares[i] - need;
      if (room[i] < 0) lacking.push_back(i);
      else spare += room[i];
    }
    if (lacking.empty() || spare == 0) return;
    std::sort(lacking.begin(), lacking.end(), [&](std::size_t a, std::size_t b) { return room[a] > room[b]; });
    long long given = 0;
    for (const std::size_t i : lacking) {
      const long long grant = std::min<long long>(-room[i], spare - given);
      shares[i] += static_cast<int>(grant);
      given += grant;
    }
    // The parts with room give it up in proportion to what they spare, the rounding by the last.
    long long taken = 0;
    std::size_t last = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (room[i] <= 0) continue;
      const long long cut = room[i] * given / spare;
      shares[i] -= static_cast<int>(cut);
      taken += cut;
      last = i;
    }
    if (last < n) shares[last] = std::max(0, shares[last] - static_cast<int>(given - taken));
  }

  std::vector<QLabel*> parts_;
  std::vector<int> widths_;
  bool pixels_ = false;
};

// The status bar of a window: its parts, and the hints of menu entries over them.
class StatusBar : public QStatusBar {
 public:
  explicit StatusBar(QWidget* parent) : QStatusBar(parent), parts_(new StatusParts(this)) {
    setSizeGripEnabled(false);
    addWidget(parts_, 1);
    parts_->SetParts({-1}, {}, StatusShares);
  }

  void SetParts(const std::vector<int>& widths, const std::vector<int>& styles, int units) {
    parts_->SetParts(widths, styles, units);
  }
  QLabel* Part(int part) const { return parts_->Part(part); }
  void SetText(int part, const QString& text) { parts_->SetText(part, text); }

 private:
  StatusParts* parts_;
};

// A window or a pane of one: it turns Qt's events into messages and holds
// one content widget (an editor, a dialog, or the splitter of its panes),
// below a toolbar when one is attached to the pane.
class Pane : public QWidget {
 public:
  Pane(int handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    windows.panes[handle] = this;
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

  ~Pane() override {
    windows.panes.erase(handle_);
    if (windows.selected == handle_) windows.selected = 0;
  }

  int Handle() const { return handle_; }

  void SetContent(QWidget* content) {
    if (content_ && content_ != content && content_->parentWidget() == this) delete content_;
    content_ = content;
    if (!content) return;
    layout()->addWidget(content);
    content->show();
  }

  QWidget* Content() const { return content_; }

  void SetToolbar(QToolBar* toolbar) {
    delete toolbar_;
    toolbar_ = toolbar;
    if (!toolbar) return;
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, toolbar);
    toolbar->show();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    const int button = ButtonNumber(event->button());
    if (!detail::Accepts(MsgMouseDown) || button == 0) return;
    pressed_ |= 1 << button;
    PostMouse(MsgMouseDown, button, event->position(), Held(event->buttons(), event->modifiers()));
  }

  // A program asks for releases when it takes a press; a release that comes before it has taken
  // the press (both read in one batch, or while it was busy) is queued all the same and kept if
  // the program asks for releases by the time it comes to it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int button = ButtonNumber(event->button());
    const bool press_queued = button != 0 && (pressed_ & (1 << button)) != 0;
    if (button != 0) pressed_ &= ~(1 << button);
    if (detail::Accepts(MsgMouseUp))
      PostMouse(MsgMouseUp, button, event->position(), Held(event->buttons(), event->modifiers()));
    else if (press_queued)
      PostMouse(MsgMouseUp, button, event->position(), Held(event->buttons(), event->modifiers()), true);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (detail::Accepts(MsgMouseMove))
      PostMouse(MsgMouseMove, 0, event->position(), Held(event->buttons(), event->modifiers()));
  }

  void wheelEvent(QWheelEvent* event) override {
    if (detail::Accepts(MsgMouseDown))
      PostMouse(MsgMouseDown, event->angleDelta().y() > 0 ? 4 : 5, event->position(),
                Held(event->buttons(), event->modifiers()));
  }

  void resizeEvent(QResizeEvent* event) override {
    const QSize size = event->size();
    detail::PostFromWindow(MsgResize, {.win = handle_, .value1 = size.width(), .value2 = size.height()});
  }

  void showEvent(QShowEvent*) override { detail::PostFromWindow(MsgExpose, {.win = handle_}); }

 private:
  // The keys and buttons held, as MessageRecord's value2 counts them.
  static int Held(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
    return (keys & Qt::ControlModifier ? 1 : 0) + (keys & Qt::ShiftModifier ? 2 : 0) +
           (buttons & Qt::LeftButton ? 4 : 0) + (buttons & Qt::MiddleButton ? 8 : 0) +
           (buttons & Qt::RightButton ? 16 : 0);
  }

  void PostMouse(int type, int button, QPointF at, int held, bool if_accepted_when_taken = false) {
    if (type != MsgMouseMove && button == 0) return;
    const QPointF units = detail::WindowUnits(handle_, at.x() / std::max(1, width()), 1.0 - at.y() / std::max(1, height()));
    const MessageRecord msg{.win = handle_, .value1 = button, .value2 = held,
                            .value3 = static_cast<int>(std::floor(at.x())),
                            .value4 = static_cast<int>(std::floor(at.y())), .gx = units.x(), .gy = units.y()};
    if (if_accepted_when_taken)
      detail::PostIfAcceptedWhenTaken(type, msg);
    else
      detail::PostFromWindow(type, msg);
  }

  int handle_;
  int pressed_ = 0;  // bit n: the press of button n was queued, its release not yet come
  QPointer<QWidget> content_;
  QPointer<QToolBar> toolbar_;
};

// The main window or a child window: its whole pane, menu bar, toolbars,
// status bar and the actions of its commands.
class Frame : public QMainWindow {
 public:
  Frame(int handle, QWidget* parent) : QMainWindow(parent), handle_(handle) {
    windows.frames[handle] = this;
    setCentralWidget(new Pane(handle, this));
  }

  ~Frame() override {
    windows.frames.erase(handle_);
    if (windows.selected == handle_) windows.selected = 0;
  }

  int Handle() const { return handle_; }
  Pane* Whole() const { return static_cast<Pane*>(centralWidget()); }

  // The action of a command of the popups and toolbars, made on first use with the state given.
  QAction* Command(int id, const std::string& text, bool checked, bool greyed) {
    return Made(commands_, id, text, checked, greyed);
  }

  // The action of a command on the menu bar itself, apart from the toolbar's, which shows an image.
  QAction* BarCommand(int id, const std::string& text, bool checked, bool greyed) {
    return Made(bar_commands_, id, text, checked, greyed);
  }

  QAction* Made(std::map<int, QAction*>& actions, int id, const std::string& text, bool checked, bool greyed) {
    const auto found = actions.find(id);
    if (found != actions.end()) return found->second;
    auto* action = new QAction(QString::fromStdString(text), this);
    action->setProperty("kitCommand", id);
    action->setIconVisibleInMenu(false);
    SetCheckMark(action, checked);
    action->setEnabled(!greyed);
    QObject::connect(action, &QAction::triggered, action, [action, id, handle = handle_] {
      if (action->isCheckable()) action->setChecked(true);  // only the program moves check marks
      WMessagePost(MsgCommand, {.win = handle, .value1 = id});
    });
    actions[id] = action;
    return action;
  }

  QAction* Find(int id) const {
    const std::vector<QAction*> all = All(id);
    return all.empty() ? nullptr : all.front();
  }

  // Every action of the number: the command of popups and toolbars, that of the bar, the popup.
  std::vector<QAction*> All(int id) const {
    std::vector<QAction*> all;
    if (const auto command = commands_.find(id); command != commands_.end()) all.push_back(command->second);
    if (const auto command = bar_commands_.find(id); command != bar_commands_.end()) all.push_back(command->second);
    if (const auto popup = popups_.find(id); popup != popups_.end() && popup->second) all.push_back(popup->second);
    return all;
  }

  void InstallMenu(const std::vector<MenuItem>* items) {
    setMenuBar(nullptr);  // the old bar goes, with its popups
    popups_.clear();
    if (!items) return;
    auto* bar = new QMenuBar(this);
    BuildMenuBar(bar, *items);
    setMenuBar(bar);
  }

  void AttachToolbar(int position, const ToolbarTable* table) {
    QPointer<QToolBar>& slot = toolbars_[position];
    delete slot.data();
    if (!table) return;
    auto* toolbar = MakeToolbar(*table, this);
    slot = toolbar;
    QToolBar* before = nullptr;
    for (const auto& [later, other] : toolbars_)
      if (!before && later > position && later != ToolbarLeft && other) before = other;
    if (position == ToolbarLeft)
      addToolBar(Qt::LeftToolBarArea, toolbar);
    else if (before)
      insertToolBar(before, toolbar);
    else
      addToolBar(Qt::TopToolBarArea, toolbar);
    toolbar->show();
  }

  QToolBar* MakeToolbar(const ToolbarTable& table, QWidget* parent) {
    auto* toolbar = new QToolBar(parent);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(table.button_size, table.button_size));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolbarItem& item : table.items) {
      if (item.id == 0) {
        toolbar->addSeparator();
        continue;
      }
      QAction* action = Command(item.id, item.tooltip, false, false);
      const std::string tooltip = !item.tooltip.empty() ? item.tooltip
                                  : !item.label.empty() ? item.label
                                                        : action->text().remove('&').toStdString();
      action->setToolTip(QString::fromStdString(tooltip));
      // A button shows the hint of its command's menu entry, on the menu bar itself too; its own
      // hint where no entry gives one.
      if (action->statusTip().isEmpty()) {
        const auto bar = bar_commands_.find(item.id);
        if (bar != bar_commands_.end()) action->setStatusTip(bar->second->statusTip());
        if (action->statusTip().isEmpty()) action->setStatusTip(QString::fromStdString(item.hint));
      }
      action->setIcon(detail::ButtonImage(item.image, ButtonLabel(item, action), table.button_size));
      toolbar->addAction(action);
    }
    return toolbar;
  }

  StatusBar* Status(bool make) {
    if (!status_ && make) {
      status_ = new StatusBar(this);
      setStatusBar(status_);
    }
    return status_;
  }

  void InsertAfter(int after_id, int id, const std::string& text) {
    QAction* after = Find(after_id);
    if (!after) return;
    for (QObject* holder : after->associatedObjects()) {
      auto* menu = qobject_cast<QMenu*>(holder);
      if (!menu) continue;
      const QList<QAction*> entries = menu->actions();
      const qsizetype at = entries.indexOf(after);
      QAction* action = Command(id, text, false, false);
      menu->insertAction(at + 1 < entries.size() ? entries[at + 1] : nullptr, action);
      return;
    }
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    detail::PostFromWindow(MsgCloseRequest, {.win = handle_});
  }

 private:
  static void SetCheckMark(QAction* action, bool on) {
    action->setCheckable(on);
    action->setChecked(on);
  }

  std::string ButtonLabel(const ToolbarItem& item, const QAction* action) const {
    if (!item.label.empty()) return item.label;
    std::string source = item.tooltip.empty() ? action->text().remove('&').toStdString() : item.tooltip;
    if (source.empty()) source = std::to_string(item.id % 100);
    return Abbreviation(source);
  }

  // Two letters for a text: the first two of a word in capitals, else the initials of its first
  // two words that are not small words, else the first two letters of its only word.
  static std::string Abbreviation(const std::string& text) {
    static const std::vector<std::string> small = {"a", "an", "the", "of", "to", "on", "in", "for", "and", "as"};
    const auto capital = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        word += c;
      } else if (!word.empty()) {
        std::string lower = word;
        for (char& l : lower) l = static_cast<char>(std::tolower(static_cast<unsigned char>(l)));
        if (std::find(small.begin(), small.end(), lower) == small.end()) words.push_back(word);
        word.clear();
      }
    }
    if (words.empty()) return text.substr(0, 2);
    for (const std::string& w : words)
      if (w.size() >= 2 && std::all_of(w.begin(), w.end(), capital)) return w.substr(0, 2);
    std::string label(1, static_cast<char>(std::toupper(static_cast<unsigned char>(words[0][0]))));
    if (words.size() > 1)
      label += static_cast<char>(std::toupper(static_cast<unsigned char>(words[1][0])));
    else if (words[0].size() > 1)
      label += static_cast<char>(std::tolower(static_cast<unsigned char>(words[0][1])));
    return label;
  }

  // The action of one table entry, added to target; a popup entry opens a new menu.
  QAction* EntryAction(const MenuItem& item, bool popup, QWidget* target, std::vector<QMenu*>& open_popups) {
    if (item.separator) {
      auto* separator = new QAction(target);
      separator->setSeparator(true);
      return separator;
    }
    if (!popup && item.id == 0) return new QAction(QString::fromStdString(item.text), target);  // does nothing
    if (!popup) {
      const bool on_bar = qobject_cast<QMenuBar*>(target) != nullptr;
      QAction* action = on_bar ? BarCommand(item.id, item.text, item.checked, item.greyed)
                               : Command(item.id, item.text, item.checked, item.greyed);
      action->setText(QString::fromStdString(item.text));
      action->setStatusTip(QString::fromStdString(item.hint));
      if (const auto button = commands_.find(item.id);
          on_bar && button != commands_.end() && !item.hint.empty())
        button->second->setStatusTip(QString::fromStdString(item.hint));
      // The text after a tab names the entry's accelerator key ("&Open\tCtrl+O").
      if (const std::size_t tab = item.text.find('\t'); tab != std::string::npos)
        action->setShortcut(QKeySequence(QString::fromStdString(item.text.substr(tab + 1))));
      return action;
    }
    auto* menu = new QMenu(QString::fromStdString(item.text), target);
    open_popups.push_back(menu);
    QAction* action = menu->menuAction();
    action->setEnabled(!item.greyed);
    action->setStatusTip(QString::fromStdString(item.hint));
    if (item.id != 0) popups_[item.id] = action;
    return action;
  }

  void BuildMenuBar(QMenuBar* bar, const std::vector<MenuItem>& items) {
    std::vector<QMenu*> open_popups;  // open_popups[k] holds the entries of level k + 2
    for (std::size_t i = 0; i < items.size(); ++i) {
      const MenuItem& item = items[i];
      const int depth = std::clamp(item.level - 1, 0, static_cast<int>(open_popups.size()));
      open_popups.resize(depth);
      QWidget* target = open_popups.empty() ? static_cast<QWidget*>(bar) : open_popups.back();
      const bool popup = i + 1 < items.size() && items[i + 1].level > item.level;
      target->addAction(EntryAction(item, popup, target, open_popups));
    }
  }

  int handle_;
  std::map<int, QAction*> commands_;
  std::map<int, QAction*> bar_commands_;
  std::map<int, QPointer<QAction>> popups_;
  std::map<int, QPointer<QToolBar>> toolbars_;
  StatusBar* status_ = nullptr;
};

// The window that holds a window or pane.
Frame* FrameOf(int handle) {
  if (const auto found = windows.frames.find(handle); found != windows.frames.end()) return found->second;
  const Pane* pane = PaneOf(handle);
  return pane ? dynamic_cast<Frame*>(pane->window()) : nullptr;
}

Frame* SelectedFrame() { return FrameOf(windows.selected); }

Qt::WindowFlags QtFlagsOf(int flags) {
  Qt::WindowFlags qt = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (flags & WinSysMenu) qt |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (flags & WinMinMax) qt |= Qt::WindowMinMaxButtonsHint;
  if (flags & WinOnTop) qt |= Qt::WindowStaysOnTopHint;
  return qt;
}

// Sizes, places and shows a new window as its flags and geometry say; a window holding a dialog
// without a given size takes the dialog's. It is kept on its screen, smaller when it has to be.
void Place(Frame* frame, int flags, const WindowGeometry& geometry) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  detail::RefreshFields(frame);
  if (!geometry.width && !geometry.height && frame->Whole()->Content()) {
    frame->adjustSize();
  } else {
    frame->resize(geometry.width.value_or(screen.width() / 2), geometry.height.value_or(screen.height() / 2));
  }
  detail::FitOnScreen(frame);
  if (geometry.x || geometry.y) frame->move(geometry.x.value_or(frame->x()), geometry.y.value_or(frame->y()));
  detail::KeepOnScreen(frame);
  if (!(flags & WinResizable)) frame->setFixedSize(frame->size());
  if (!(flags & WinHidden)) {
    frame->show();
    detail::FitOnScreen(frame);  // showing lays the window out once more, which may have made it larger
    detail::KeepOnScreen(frame);
  }
}

// Opens the furniture of a new window: menu, toolbar, status bar and dialog.
void Furnish(Frame* frame, int flags, int menu_id, int toolbar_id, int dialog_id) {
  const auto menu = windows.menus.find(menu_id);
  if (menu != windows.menus.end()) frame->InstallMenu(&menu->second);
  const auto toolbar = windows.toolbars.find(toolbar_id);
  if (toolbar != windows.toolbars.end()) frame->AttachToolbar(ToolbarFirst, &toolbar->second);
  if (flags & WinStatusBar) frame->Status(true);
  if (dialog_id != 0) {
    const int selected = windows.selected;
    windows.selected = frame->Handle();
    WDialogLoad(dialog_id);
    WDialogShow(DialogInWindow);
    windows.selected = selected;
  }
}

}  // namespace

void WMenuRegister(int menu_id, std::vector<MenuItem> items) { windows.menus[menu_id] = std::move(items); }

void WToolbarRegister(int toolbar_id, std::vector<ToolbarItem> items, int button_size) {
  windows.toolbars[toolbar_id] = {std::move(items), button_size};
}

void WindowOpen(int flags, const WindowGeometry& geometry, int menu_id, const std::string& title,
                int toolbar_id, int dialog_id) {
  WKitStart();
  WindowCloseMain();
  auto* frame = new Frame(0, nullptr);
  frame->setWindowFlags(QtFlagsOf(flags));
  frame->setWindowTitle(QString::fromStdString(detail::TrimRight(title)));
  Furnish(frame, flags, menu_id, toolbar_id, dialog_id);
  Place(frame, flags, geometry);
  windows.selected = 0;
}

void WindowCloseMain() { delete FrameOf(0); }

int WindowOpenChild(const std::string& title, const WindowGeometry& geometry, int flags, int menu_id,
                    int toolbar_id, int dialog_id) {
  WKitStart();
  const int handle = NewHandle();
  auto* frame = new Frame(handle, FrameOf(0));
  frame->setWindowFlags(QtFlagsOf(flags));
  frame->setWindowTitle(QString::fromStdString(detail::TrimRight(title)));
  Furnish(frame, flags, menu_id, toolbar_id, dialog_id);
  Place(frame, flags, geometry);
  return handle;
}

void WindowCloseChild(int handle) {
  if (handle == 0) return;
  const auto found = windows.frames.find(handle);
  if (found != windows.frames.end()) delete found->second;
}

void WindowSelect(int handle) {
  if (!PaneOf(handle)) return;
  windows.selected = handle;
  detail::FollowWindow(handle);
}

std::array<int, 2> WindowSplit(int style, int size1, int size2) {
  Frame* frame = windows.frames.count(windows.selected) ? windows.frames[windows.selected] : nullptr;
  if (!frame) return {0, 0};
  auto* splitter = new QSplitter(style == 1 ? Qt::Horizontal : Qt::Vertical);
  splitter->setChildrenCollapsible(false);
  const std::array<int, 2> handles = {NewHandle(), NewHandle()};
  for (const int handle : handles) splitter->addWidget(new Pane(handle, splitter));
  splitter->setSizes({size1, size2});
  frame->Whole()->SetContent(splitter);
  return handles;
}

void WindowTitle(const std::string& title) {
  if (Frame* frame = SelectedFrame()) frame->setWindowTitle(QString::fromStdString(detail::TrimRight(title)));
}

int WindowQuery(int item) {
  const Pane* pane = PaneOf(windows.selected);
  const Frame* frame = SelectedFrame();
  if (!pane || !frame) return 0;
  switch (item) {
    case WindowWidth: return pane->width();
    case WindowHeight: return pane->height();
    case WindowX: return frame->frameGeometry().x();
    case WindowY: return frame->frameGeometry().y();
    case WindowFrameWidth: return frame->width();
    case WindowFrameHeight: return frame->height();
    default: return 0;
  }
}

void WMenuInstall(int menu_id) {
  Frame* frame = SelectedFrame();
  if (!frame) return;
  const auto menu = windows.menus.find(menu_id);
  frame->InstallMenu(menu == windows.menus.end() ? nullptr : &menu->second);
}

void WMenuSetState(int id, int option, int value) {
  Frame* frame = SelectedFrame();
  if (!frame) return;
  for (QAction* action : frame->All(id)) {
    if (option == MenuEnabled) action->setEnabled(value != 0);
    if (option == MenuChecked && !action->menu()) {
      action->setCheckable(value == 1);
      action->setChecked(value == 1);
    }
  }
}

int WMenuGetState(int id, int option) {
  const Frame* frame = SelectedFrame();
  const QAction* action = frame ? frame->Find(id) : nullptr;
  if (!action) return 0;
  if (option == MenuEnabled) return action->isEnabled() ? 1 : 0;
  if (option == MenuChecked) return action->isChecked() ? 1 : 0;
  return 0;
}

void WMenuSetString(int id, const std::string& text) {
  Frame* frame = SelectedFrame();
  if (!frame) return;
  for (QAction* action : frame->All(id)) action->setText(QString::fromStdString(detail::TrimRight(text)));
}

void WMenuInsertItem(int after_id, int id, const std::string& text) {
  if (Frame* frame = SelectedFrame()) frame->InsertAfter(after_id, id, detail::TrimRight(text));
}

void WMenuToolbar(int toolbar_id, int position) {
  Frame* frame = SelectedFrame();
  if (!frame) return;
  const auto table = windows.toolbars.find(toolbar_id);
  const ToolbarTable* found = table == windows.toolbars.end() ? nullptr : &table->second;
  if (windows.frames.count(windows.selected)) {
    frame->AttachToolbar(position, found);
    return;
  }
  Pane* pane = PaneOf(windows.selected);
  pane->SetToolbar(found ? frame->MakeToolbar(*found, pane) : nullptr);
}

void WindowStatusParts(const std::vector<int>& widths, const std::vector<int>& styles, int units) {
  if (Frame* frame = SelectedFrame()) frame->Status(true)->SetParts(widths, styles, units);
}

void WindowStatusText(int part, const std::string& text) {
  Frame* frame = SelectedFrame();
  StatusBar* status = frame ? frame->Status(true) : nullptr;
  if (status) status->SetText(part, QString::fromStdString(detail::TrimRight(text)));
}

void detail::ResetWindows() {
  WindowCloseMain();
  std::vector<QPointer<Frame>> children;
  for (const auto& [handle, frame] : windows.frames) children.emplace_back(frame);
  for (const QPointer<Frame>& child : children) delete child.data();
  windows.menus.clear();
  windows.toolbars.clear();
  windows.selected = 0;
  windows.next_handle = 1;
}

QWidget* detail::WindowWidget(int handle) {
  if (const auto found = windows.frames.find(handle); found != windows.frames.end()) return found->second;
  return PaneOf(handle);
}

QAction* detail::MenuAction(int handle, int id) {
  const Frame* frame = FrameOf(handle);
  return frame ? frame->Find(id) : nullptr;
}

int detail::SelectedHandle() { return windows.selected; }

bool detail::IsChildWindow(int handle) { return handle != 0 && windows.frames.count(handle) != 0; }

bool detail::SetSelectedContent(QWidget* content) {
  Pane* pane = PaneOf(windows.selected);
  if (!pane) return false;
  pane->SetContent(content);
  return true;
}

QWidget* detail::Content(int handle) {
  const Pane* pane = PaneOf(handle);
  return pane ? pane->Content() : nullptr;
}

QWidget* detail::DialogParent() {
  // A dialog just closed may still be the active window while its deletion is pending; a dialog
  // made its child would be deleted with it.
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
  return FrameOf(0);
}

const char* detail::ToolbarImageSvg(const std::string& name) {
  std::string key = TrimRight(name);
  key.erase(0, key.find_first_not_of(' '));
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<ToolbarImage>& images = ToolbarImages();
  const auto found = std::lower_bound(images.begin(), images.end(), key,
                                      [](const ToolbarImage& image, const std::string& k) { return image.name < k; });
  return found != images.end() && found->name == key ? found->svg : nullptr;
}

QIcon detail::ButtonImage(const std::string& image, const std::string& label, int size) {
  // Toolbars are made again whenever a button is shown or hidden: the images of the set and the
  // labelled ones are drawn once (a file's image is read each time, as it may change).
  static std::map<std::tuple<std::string, std::string, int>, QIcon> drawn;
  const auto key = std::make_tuple(image, label, size);
  const auto kept = drawn.find(key);
  const char* svg = ToolbarImageSvg(image);
  if (kept != drawn.end() && svg) return kept->second;
  if (svg) {
    QSvgRenderer renderer{QByteArray(svg)};
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {  // the button's pixels, and finer ones for high-density screens
      QPixmap pixmap(QSize(size, size) * ratio);
      pixmap.setDevicePixelRatio(ratio);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      renderer.render(&painter, QRectF(0, 0, size, size));
      icon.addPixmap(pixmap);
    }
    return drawn.emplace(key, icon).first->second;
  }
  const QString file = QString::fromStdString(runtime_system::native_path(TrimRight(image)));
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    const QIcon icon(file);
    if (!icon.pixmap(size).isNull()) return icon;
  }
  if (kept != drawn.end()) return kept->second;
  const qreal ratio = 2.0;  // drawn finer than the button, for high-density screens
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
  QLinearGradient shade(box.topLeft(), box.bottomLeft());
  shade.setColorAt(0, QColor(250, 250, 255));
  shade.setColorAt(1, QColor(190, 200, 225));
  painter.setBrush(shade);
  painter.setPen(QColor(90, 100, 130));
  painter.drawRoundedRect(box, size / 6.0, size / 6.0);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::max(6, static_cast<int>(size * (label.size() > 2 ? 0.38 : 0.5))));
  painter.setFont(font);
  painter.setPen(QColor(20, 30, 80));
  painter.drawText(box, Qt::AlignCenter, QString::fromStdString(label));
  painter.end();
  return drawn.emplace(key, QIcon(pixmap)).first->second;
}

}  // namespace gui
