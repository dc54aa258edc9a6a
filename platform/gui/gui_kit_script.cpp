// The event script: its lines read at start-up, carried out when the program waits for input,
// and the watch that ends a program whose script cannot go on.

#include "gui_kit_script.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "gui_testing.h"
#include "runtime_system.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gui::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnreadable = 2;   // exit status: the script or a line of it cannot be read
constexpr int kNotCarriedOut = 3; // exit status: a line was not carried out in time

enum class Kind {
  Timeout, WaitWindow, WaitDialog, WaitExit, Command, Button, Text, Check, Option, File, Mouse,
  GrabWindow, GrabDialog, CloseWindow, CloseDialog, Type, Cell, Tab, Colour, Font
};

enum class MouseAction { Press, Release, Move, Click };

// A window or dialog as a line names it: by its number, or by its title.
struct Reference {
  std::optional<int> number;
  QString title;
};

struct Line {
  int number = 0;            // in the file, from 1
  std::string text;          // as written
  Kind kind = Kind::Timeout;
  Reference target;
  int id = 0;                // command, button or field number
  int option = 0;
  int column = 0;            // cell of a grid, from 1
  int row = 0;
  double seconds = 0.0;
  double fx = 0.0;
  double fy = 0.0;
  MouseAction action = MouseAction::Click;
  Qt::MouseButton button = Qt::LeftButton;
  std::string word;          // the text typed, the file named, the font family picked
  int colour = 0;            // the colour picked: red + 256 green + 65536 blue
  bool bold = false;         // the style of the font picked
  bool italic = false;
};

struct Script {
  std::string file;
  std::vector<Line> lines;
  bool loaded = false;
  std::size_t next = 0;      // the line to carry out next
  std::size_t timed = 0;     // the line whose time runs, plus 1 (0: none yet)
  double timeout = 30.0;
  bool acting = false;       // a line's action waits to run
  QPointer<QTimer> timer;
  Qt::MouseButtons held;     // the mouse buttons the script holds down
  QPointer<QWidget> pressed; // the widget a held button was pressed on, which takes the mouse until its release
};

Script script;

// ---------------------------------------------------------------- the watch

// A thread that ends the program when the line whose time runs is not carried out in time,
// even when the program never comes back to Qt's event loop.
struct Watch {
  std::mutex mutex;
  bool armed = false;
  Clock::time_point deadline;
  std::string message;       // what the program is ended with
  std::string reason;        // why the line has not been carried out yet
};

// Never destroyed: the thread may look at it while the program ends.
Watch& watch = *new Watch;

[[noreturn]] void Fail(int status, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(status);
}

void Observe() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::lock_guard<std::mutex> lock(watch.mutex);
    if (watch.armed && Clock::now() > watch.deadline)
      Fail(kNotCarriedOut, watch.message + (watch.reason.empty() ? "" : ": " + watch.reason));
  }
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g seconds", seconds);
  return text;
}

std::string Where(const Line& line) {
  return "event script " + script.file + ", line " + std::to_string(line.number) + " (" + line.text + ")";
}

void Arm(const std::string& message, const std::string& reason) {
  static const bool started = [] {
    std::thread(Observe).detach();
    return true;
  }();
  (void)started;
  const std::lock_guard<std::mutex> lock(watch.mutex);
  watch.armed = true;
  watch.deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(script.timeout * 1000));
  watch.message = message;
  watch.reason = reason;
}

void Explain(const std::string& reason) {
  const std::lock_guard<std::mutex> lock(watch.mutex);
  watch.reason = reason;
}

void Disarm() {
  const std::lock_guard<std::mutex> lock(watch.mutex);
  watch.armed = false;
}

// ---------------------------------------------------------------- reading

struct Word {
  std::string text;
  bool quoted = false;
};

// The words of a line; false when a quote is not closed.
bool Words(const std::string& line, std::vector<Word>& words) {
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return true;
    Word word;
    if (line[i] == '"') {
      word.quoted = true;
      for (++i;; ++i) {
        if (i >= line.size()) return false;
        if (line[i] != '"') {
          word.text += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          word.text += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word.text += line[i++];
    }
    words.push_back(word);
  }
}

bool Integer(const Word& word, int& value) {
  if (word.quoted || word.text.empty()) return false;
  char* end = nullptr;
  const long read = std::strtol(word.text.c_str(), &end, 10);
  if (*end != '\0' || read < 0 || read > 2147483647L) return false;
  value = static_cast<int>(read);
  return true;
}

bool Real(const Word& word, double& value) {
  if (word.quoted || word.text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.text.c_str(), &end);
  return *end == '\0' && std::isfinite(value);
}

bool Target(const Word& word, Reference& reference) {
  if (word.quoted) {
    reference.title = QString::fromStdString(word.text);
    return true;
  }
  int number = 0;
  if (!Integer(word, number)) return false;
  reference.number = number;
  return true;
}

// Reads the words of a line into line; when they cannot be read, the reason.
std::optional<std::string> Read(const std::vector<Word>& w, Line& line) {
  const std::string& command = w[0].text;
  const auto count = [&](std::size_t n) { return w.size() == n; };
  const auto target = [&](std::size_t i, const char* what) -> std::optional<std::string> {
    if (Target(w[i], line.target)) return std::nullopt;
    return std::string(what) + " is a number or a title in quotes, not \"" + w[i].text + "\"";
  };
  const auto integer = [&](std::size_t i, int& value, const char* what) -> std::optional<std::string> {
    if (Integer(w[i], value)) return std::nullopt;
    return std::string(what) + " is a whole number, not \"" + w[i].text + "\"";
  };
  if (command == "timeout") {
    line.kind = Kind::Timeout;
    if (!count(2) || !Real(w[1], line.seconds) || !(line.seconds > 0)) return "timeout takes a number of seconds above 0";
    return std::nullopt;
  }
  if (command == "wait") {
    if (count(2) && w[1].text == "exit" && !w[1].quoted) {
      line.kind = Kind::WaitExit;
      return std::nullopt;
    }
    if (!count(3) || (w[1].text != "window" && w[1].text != "dialog")) return "wait takes window WIN, dialog DLG or exit";
    line.kind = w[1].text == "window" ? Kind::WaitWindow : Kind::WaitDialog;
    return target(2, w[1].text == "window" ? "the window" : "the dialog");
  }
  if (command == "grab" || command == "close") {
    const std::size_t words = command == "grab" ? 4 : 3;
    if (!count(words) || (w[1].text != "window" && w[1].text != "dialog"))
      return command + (command == "grab" ? " takes window WIN FILE or dialog DLG FILE" : " takes window WIN or dialog DLG");
    const bool window = w[1].text == "window";
    line.kind = command == "grab" ? (window ? Kind::GrabWindow : Kind::GrabDialog) : (window ? Kind::CloseWindow : Kind::CloseDialog);
    if (command == "grab") line.word = w[3].text;
    return target(2, window ? "the window" : "the dialog");
  }
  if (command == "type") {
    line.kind = Kind::Type;
    if (!count(3)) return "type takes WIN TEXT";
    line.word = w[2].text;
    return target(1, "the window");
  }
  if (command == "command") {
    line.kind = Kind::Command;
    if (!count(3)) return "command takes WIN ID";
    if (auto error = target(1, "the window")) return error;
    return integer(2, line.id, "the command");
  }
  if (command == "button" || command == "check") {
    line.kind = command == "button" ? Kind::Button : Kind::Check;
    if (!count(3)) return command + (command == "button" ? " takes DLG ID" : " takes DLG FIELD");
    if (auto error = target(1, "the dialog")) return error;
    return integer(2, line.id, command == "button" ? "the button" : "the field");
  }
  if (command == "text" || command == "option") {
    line.kind = command == "text" ? Kind::Text : Kind::Option;
    if (!count(4)) return command + (command == "text" ? " takes DLG FIELD TEXT" : " takes DLG FIELD N");
    if (auto error = target(1, "the dialog")) return error;
    if (auto error = integer(2, line.id, "the field")) return error;
    if (command == "text") {
      line.word = w[3].text;
      return std::nullopt;
    }
    if (auto error = integer(3, line.option, "the option")) return error;
    if (line.option < 1) return "the options count from 1";
    return std::nullopt;
  }
  if (command == "tab") {
    line.kind = Kind::Tab;
    if (!count(4)) return "tab takes DLG FIELD PAGE";
    if (auto error = target(1, "the dialog")) return error;
    if (auto error = integer(2, line.id, "the field")) return error;
    return integer(3, line.option, "the page");
  }
  if (command == "cell") {
    line.kind = Kind::Cell;
    if (!count(6)) return "cell takes DLG GRID COLUMN ROW TEXT";
    if (auto error = target(1, "the dialog")) return error;
    if (auto error = integer(2, line.id, "the grid")) return error;
    if (auto error = integer(3, line.column, "the column")) return error;
    if (auto error = integer(4, line.row, "the row")) return error;
    if (line.column < 1 || line.row < 1) return "the columns and rows count from 1";
    line.word = w[5].text;
    return std::nullopt;
  }
  if (command == "file") {
    line.kind = Kind::File;
    if (!count(2) || w[1].text.empty()) return "file takes PATH";
    line.word = w[1].text;
    return std::nullopt;
  }
  if (command == "colour") {
    line.kind = Kind::Colour;
    if (!count(5)) return "colour takes DLG RED GREEN BLUE";
    if (auto error = target(1, "the dialog")) return error;
    for (int c = 0; c < 3; ++c) {
      int component = 0;
      if (!Integer(w[2 + c], component) || component > 255)
        return "a colour's components are whole numbers from 0 to 255, not \"" + w[2 + c].text + "\"";
      line.colour += component << (8 * c);
    }
    return std::nullopt;
  }
  if (command == "font") {
    line.kind = Kind::Font;
    if (w.size() < 4 || w.size() > 6) return "font takes DLG FAMILY POINTS [bold] [italic]";
    if (auto error = target(1, "the dialog")) return error;
    line.word = w[2].text;
    if (line.word.empty()) return "the font family is a name";
    if (auto error = integer(3, line.id, "the size in points")) return error;
    if (line.id < 1) return "the size in points is above 0";
    for (std::size_t i = 4; i < w.size(); ++i) {
      if (w[i].text == "bold" && !line.bold) line.bold = true;
      else if (w[i].text == "italic" && !line.italic) line.italic = true;
      else return "the style of a font is bold or italic, not \"" + w[i].text + "\"";
    }
    return std::nullopt;
  }
  if (command == "mouse") {
    line.kind = Kind::Mouse;
    if (!count(5) && !count(6)) return "mouse takes WIN ACTION FX FY [BUTTON]";
    if (auto error = target(1, "the window")) return error;
    const std::string& action = w[2].text;
    if (action == "press") line.action = MouseAction::Press;
    else if (action == "release") line.action = MouseAction::Release;
    else if (action == "move") line.action = MouseAction::Move;
    else if (action == "click") line.action = MouseAction::Click;
    else return "the mouse action is press, release, move or click, not \"" + action + "\"";
    if (!Real(w[3], line.fx) || !Real(w[4], line.fy)) return "the mouse position is two numbers, fractions of the window";
    if (count(6)) {
      const std::string& button = w[5].text;
      if (button == "left") line.button = Qt::LeftButton;
      else if (button == "middle") line.button = Qt::MiddleButton;
      else if (button == "right") line.button = Qt::RightButton;
      else return "the mouse button is left, middle or right, not \"" + button + "\"";
    }
    return std::nullopt;
  }
  return "no command \"" + command + "\"";
}

void Load(const std::string& file) {
  script.file = file;
  std::ifstream in(runtime_system::native_path(file));
  if (!in) Fail(kUnreadable, "event script " + file + " cannot be read");
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::vector<Word> words;
    Line line;
    line.number = number;
    line.text = text;
    if (!Words(text, words))
      Fail(kUnreadable, Where(line) + ": a quote is not closed");
    if (words.empty() || (!words[0].quoted && words[0].text[0] == '#')) continue;
    if (const auto error = Read(words, line)) Fail(kUnreadable, Where(line) + ": " + *error);
    script.lines.push_back(line);
  }
  if (in.bad()) Fail(kUnreadable, "event script " + file + " cannot be read");
}

// ---------------------------------------------------------------- windows, dialogs and controls

bool Shown(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return false;
  const QWindow* window = widget->window()->windowHandle();
  return window && window->isExposed();
}

// A title without its trailing blanks, by which titles compare (a program's prompt often ends
// with one).
QString Untrailed(const QString& title) {
  qsizetype n = title.size();
  while (n > 0 && title[n - 1] == QLatin1Char(' ')) --n;
  return title.left(n);
}

// The shown top-level window or dialog of a title.
QWidget* Titled(const QString& title, bool dialog) {
  const QString wanted = Untrailed(title);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && Untrailed(widget->windowTitle()) == wanted &&
        (qobject_cast<QDialog*>(widget) != nullptr) == dialog)
      return widget;
  return nullptr;
}

QWidget* WindowOf(const Reference& reference) {
  return reference.number ? WindowWidget(*reference.number) : Titled(reference.title, false);
}

// The line in which a text window waits for a line typed by the user; null when it waits for none.
QLineEdit* TypedLine(const Reference& reference) {
  QWidget* window = WindowOf(reference);
  if (!window) return nullptr;
  for (QLineEdit* edit : window->findChildren<QLineEdit*>())
    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) return edit;
  return nullptr;
}

// The dialog's number when the layer knows it (a dialog named by its title too); 0 otherwise.
int DialogNumber(const Reference& reference) {
  if (reference.number) return *reference.number;
  const QWidget* dialog = Titled(reference.title, true);
  return dialog ? dialog->property("kitDialog").toInt() : 0;
}

QWidget* DialogOf(const Reference& reference) {
  if (const int number = DialogNumber(reference)) return DialogWidget(number);
  return reference.number ? nullptr : Titled(reference.title, true);
}

// The control of a field: of the layer's dialog, or the item of another dialog.
QWidget* Control(const Line& line) {
  if (const int number = DialogNumber(line.target)) return FieldWidget(number, line.id);
  QWidget* dialog = DialogOf(line.target);
  if (!dialog) return nullptr;
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (child->property("kitItem").toInt() == line.id) return child;
  return nullptr;
}

bool Usable(const QWidget* control) { return control && control->isVisible() && control->isEnabled(); }

bool IsChooser(const QWidget* dialog) {
  return qobject_cast<const QColorDialog*>(dialog) || qobject_cast<const QFontDialog*>(dialog);
}

// The font of a family in the style the chooser lists for the weight and slant asked (of the
// styles that fit, the one of the weight nearest to the normal or bold one), as a user picks it.
QFont StyledFont(const QString& family, int points, bool bold, bool italic) {
  QFont best(family, points);
  best.setBold(bold);
  best.setItalic(italic);
  int distance = -1;
  const int weight = bold ? QFont::Bold : QFont::Normal;
  for (const QString& style : QFontDatabase::styles(family)) {
    const QFont font = QFontDatabase::font(family, style, points);
    if (font.bold() != bold || font.italic() != italic) continue;
    if (distance < 0 || std::abs(font.weight() - weight) < distance) best = font, distance = std::abs(font.weight() - weight);
  }
  return best;
}

// Presses OK (1) or Cancel (2) of a colour or font chooser.
void PressChooserButton(QWidget* chooser, int button) {
  auto* dialog = static_cast<QDialog*>(chooser);
  const auto* buttons = dialog->findChild<QDialogButtonBox*>();
  QPushButton* pressed = buttons ? buttons->button(button == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
  if (pressed) pressed->click();
  else if (button == 1) dialog->accept();
  else dialog->reject();
}

// The edit line of a control: the control itself, or the line of a number field or spin box.
QLineEdit* EditLine(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line;
  return control ? control->findChild<QLineEdit*>() : nullptr;
}

// The command of a window's menu or toolbar that can be chosen; nullptr when there is none.
QAction* CommandOf(const Line& line) {
  QAction* action = nullptr;
  if (line.target.number) {
    action = MenuAction(*line.target.number, line.id);
  } else if (QWidget* window = Titled(line.target.title, false)) {
    for (QAction* candidate : window->findChildren<QAction*>())
      if (candidate->property("kitCommand").toInt() == line.id && !candidate->menu()) action = candidate;
  }
  return action && action->isEnabled() && !action->menu() ? action : nullptr;
}

QFileDialog* ShownFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* files = qobject_cast<QFileDialog*>(widget); files && files->isVisible()) return files;
  return nullptr;
}

// The client area of a window, which takes the mouse.
QWidget* ClientArea(QWidget* window) {
  if (auto* frame = qobject_cast<QMainWindow*>(window)) return frame->centralWidget();
  return window;
}

// Gives the focus to the control that a user's click lands on, as the window system's press does
// (Qt gives it only for the events that come from the system): its window is activated, and the
// first of the widget and its parents that takes the focus by a click gets it, so that the field
// the focus leaves is reported changed. A click on the widget that has the focus, or inside it,
// changes nothing.
void FocusAsClicked(QWidget* widget) {
  if (!widget || !widget->isEnabled()) return;
  QWidget* window = widget->window();
  if (!window->isActiveWindow()) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
  }
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    const QWidget* proxy = w->focusProxy() ? w->focusProxy() : w;
    if (proxy->hasFocus()) return;
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (w->isWindow()) return;
  }
}

// Sends what the mouse does at a point of a window's client area as Qt delivers it: to the widget
// under the point (the event goes on to its parents when it takes none), with the buttons held;
// while a button is held, to the widget it was pressed on, wherever the point is. A press gives
// the focus as a real one does.
void SendMouse(QWidget* area, QEvent::Type type, Qt::MouseButton button, QPointF at) {
  Script& s = script;
  QWidget* under = area->childAt(at.toPoint());
  QWidget* target = s.held != Qt::NoButton && s.pressed ? s.pressed.data() : under ? under : area;
  if (type == QEvent::MouseButtonPress) {
    if (s.held == Qt::NoButton) {
      s.pressed = target = under ? under : area;
      FocusAsClicked(target);
    }
    s.held |= button;
  } else if (type == QEvent::MouseButtonRelease) {
    s.held &= ~Qt::MouseButtons(button);
  }
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  const QPointF global = area->mapToGlobal(at);
  QMouseEvent event(type, target->mapFromGlobal(global), global, changed, s.held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
  if (s.held == Qt::NoButton) s.pressed = nullptr;
}

// Writes a picture as a PNG file, to a temporary name renamed into place.
bool SavePicture(const QImage& picture, const std::string& file) {
  const std::string name = runtime_system::native_path(file);
  const std::string temporary = name + ".kit-tmp";
  if (picture.isNull() || !picture.save(QString::fromStdString(temporary), "PNG")) {
    std::remove(temporary.c_str());
    return false;
  }
  return std::rename(temporary.c_str(), name.c_str()) == 0;
}

// The modal window that keeps the user's input from a widget's window, as Qt keeps a user's
// clicks and keys from it: the modal window shown last, unless the widget's window is that one
// or one opened over it; a window-modal one keeps it only from the windows it is shown over.
// Null when none keeps it.
const QWindow* BlockerOf(const QWidget* widget) {
  const QWindow* modal = QGuiApplication::modalWindow();
  const QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
  if (!modal || !window || window == modal || modal->isAncestorOf(window, QWindow::IncludeTransients)) return nullptr;
  if (modal->modality() == Qt::WindowModal && !window->isAncestorOf(modal, QWindow::IncludeTransients)) return nullptr;
  return modal;
}

std::string Named(const Reference& reference, const char* kind) {
  return std::string(kind) + " " + (reference.number ? std::to_string(*reference.number) : "\"" + reference.title.toStdString() + "\"");
}

// ---------------------------------------------------------------- carrying out

// Whether the line can be carried out now; when not, the reason.
bool Ready(const Line& line, std::string& reason) {
  switch (line.kind) {
    case Kind::Timeout:
    case Kind::WaitExit: return true;
    case Kind::WaitWindow:
    case Kind::Mouse:
    case Kind::GrabWindow:
    case Kind::CloseWindow:
      reason = Named(line.target, "window") + " is not shown";
      return Shown(WindowOf(line.target));
    case Kind::WaitDialog:
    case Kind::GrabDialog:
    case Kind::CloseDialog:
      reason = Named(line.target, "dialog") + " is not shown";
      return Shown(DialogOf(line.target));
    case Kind::Command:
      reason = Named(line.target, "window") + " has no command " + std::to_string(line.id) + " that can be chosen";
      return CommandOf(line) != nullptr;
    case Kind::File:
      reason = "no file dialog is shown";
      return ShownFileDialog() != nullptr;
    case Kind::Type:
      reason = Named(line.target, "window") + " waits for no typed line";
      return Shown(WindowOf(line.target)) && TypedLine(line.target) != nullptr;
    default: break;
  }
  reason = Named(line.target, "dialog") + " is not shown";
  QWidget* dialog = DialogOf(line.target);
  if (!Shown(dialog)) return false;
  if (line.kind == Kind::Colour || line.kind == Kind::Font) {
    reason = Named(line.target, "dialog") + " is no " + (line.kind == Kind::Colour ? "colour" : "font") + " chooser";
    return line.kind == Kind::Colour ? qobject_cast<QColorDialog*>(dialog) != nullptr
                                     : qobject_cast<QFontDialog*>(dialog) != nullptr;
  }
  if (line.kind == Kind::Button && IsChooser(dialog)) {
    reason = "a chooser has no button " + std::to_string(line.id);
    return line.id == 1 || line.id == 2;
  }
  if (line.kind == Kind::Button) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      reason = "the message box has no button " + std::to_string(line.id);
      return line.id == 1 || line.id == 2 || (line.id == 3 && box->buttons().size() == 3);
    }
  }
  reason = Named(line.target, "dialog") + " has no field " + std::to_string(line.id) + " that can be used so";
  QWidget* control = Control(line);
  if (!Usable(control)) return false;
  switch (line.kind) {
    case Kind::Button: return qobject_cast<QAbstractButton*>(control) != nullptr;
    case Kind::Check: return qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control);
    case Kind::Text: {
      if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) return !edit->isReadOnly();
      const QLineEdit* edit = EditLine(control);
      return edit && !edit->isReadOnly();
    }
    case Kind::Option: {
      reason += " (option " + std::to_string(line.option) + ")";
      if (auto* combo = qobject_cast<QComboBox*>(control)) return line.option <= combo->count();
      if (auto* list = qobject_cast<QListWidget*>(control)) return line.option <= list->count();
      return false;
    }
    case Kind::Tab: return qobject_cast<QTabWidget*>(control) != nullptr;
    case Kind::Cell: {
      reason += " (cell " + std::to_string(line.column) + ", " + std::to_string(line.row) + ")";
      auto* grid = qobject_cast<QTableWidget*>(control);
      return grid && line.column <= grid->columnCount() && line.row <= grid->rowCount();
    }
    default: return false;
  }
}

// The widget whose window takes what a line gives as a user would, by the mouse or the keys;
// null for a line that gives nothing.
QWidget* Receiver(const Line& line) {
  switch (line.kind) {
    case Kind::Timeout:
    case Kind::WaitWindow:
    case Kind::WaitDialog:
    case Kind::WaitExit:
    case Kind::GrabWindow:
    case Kind::GrabDialog: return nullptr;
    case Kind::Command: {
      const QAction* action = CommandOf(line);
      QWidget* owner = action ? qobject_cast<QWidget*>(action->parent()) : nullptr;
      return owner ? owner : WindowOf(line.target);
    }
    case Kind::Mouse:
    case Kind::CloseWindow:
    case Kind::Type: return WindowOf(line.target);
    case Kind::File: return ShownFileDialog();
    default: return DialogOf(line.target);
  }
}

// Whether the line can be carried out now, as a user could: ready, and its window not kept from
// the user's input by a modal dialog or message box shown over it; when not, the reason.
bool Takes(const Line& line, std::string& reason) {
  if (!Ready(line, reason)) return false;
  QWidget* receiver = Receiver(line);
  const QWindow* blocker = BlockerOf(receiver);
  if (!blocker) return true;
  const bool dialog = line.kind != Kind::Command && line.kind != Kind::Mouse && line.kind != Kind::CloseWindow &&
                      line.kind != Kind::Type;
  reason = (line.kind == Kind::File ? std::string("the file dialog")
                                    : Named(line.target, dialog ? "dialog" : "window")) +
           " takes no input while \"" + blocker->title().toStdString() + "\" is shown over it";
  return false;
}

void Act(const Line& line) {
  const int number = DialogNumber(line.target);
  bool done = true;
  switch (line.kind) {
    case Kind::Command:
      if (QAction* action = CommandOf(line)) action->trigger();
      break;
    case Kind::Button:
      if (QWidget* chooser = DialogOf(line.target); IsChooser(chooser)) PressChooserButton(chooser, line.id);
      else if (auto* box = qobject_cast<QMessageBox*>(DialogOf(line.target))) done = testing::ClickBoxButton(*box, line.id);
      else if (number != 0) done = testing::PressButton(number, line.id);
      else if (auto* button = qobject_cast<QAbstractButton*>(Control(line))) button->click();
      break;
    case Kind::Check:
      FocusAsClicked(Control(line));
      if (number != 0) done = testing::ClickCheck(number, line.id);
      else if (auto* button = qobject_cast<QAbstractButton*>(Control(line))) button->click();
      break;
    case Kind::Text: {
      const QString text = QString::fromStdString(line.word);
      FocusAsClicked(Control(line));  // the user clicks into the field, then types
      if (number != 0) {
        double value = 0.0;  // a spin takes the number typed
        done = testing::TypeText(number, line.id, line.word) ||
               (ReadReal(line.word, value) && testing::SetValue(number, line.id, value));
      } else if (auto* edit = qobject_cast<QPlainTextEdit*>(Control(line))) {
        edit->setPlainText(text);
      } else if (QLineEdit* edit = EditLine(Control(line))) {
        edit->setText(text);
        emit edit->textEdited(text);
      }
      break;
    }
    case Kind::Option:
      FocusAsClicked(Control(line));
      if (number != 0) done = testing::ChooseOption(number, line.id, line.option);
      else if (auto* combo = qobject_cast<QComboBox*>(Control(line))) {
        combo->setCurrentIndex(line.option - 1);
        emit combo->activated(line.option - 1);
      } else if (auto* list = qobject_cast<QListWidget*>(Control(line))) {
        list->setCurrentRow(line.option - 1);
      }
      break;
    case Kind::Tab:
      done = testing::SelectTab(number, line.id, line.option);
      break;
    case Kind::Colour:
      if (auto* colours = qobject_cast<QColorDialog*>(DialogOf(line.target))) colours->setCurrentColor(ColourOf(line.colour));
      else done = false;
      break;
    case Kind::Font:
      if (auto* fonts = qobject_cast<QFontDialog*>(DialogOf(line.target))) {
        fonts->setCurrentFont(StyledFont(FamilyFor(QString::fromStdString(line.word)), line.id, line.bold, line.italic));
        const QFont picked = fonts->currentFont();
        done = picked.bold() == line.bold && picked.italic() == line.italic && picked.pointSize() == line.id;
      } else {
        done = false;
      }
      break;
    case Kind::Cell:
      done = testing::EditCell(number, line.id, line.column, line.row, line.word);
      break;
    case Kind::File:
      if (QFileDialog* files = ShownFileDialog())
        testing::ChooseInFileDialog(*files, {QFileInfo(QString::fromStdString(line.word)).absoluteFilePath().toStdString()});
      break;
    case Kind::Mouse: {
      QWidget* area = ClientArea(WindowOf(line.target));
      if (!area) {
        done = false;
        break;
      }
      const QPointF at(line.fx * area->width(), (1.0 - line.fy) * area->height());
      if (line.action == MouseAction::Press || line.action == MouseAction::Click)
        SendMouse(area, QEvent::MouseButtonPress, line.button, at);
      if (line.action == MouseAction::Release || line.action == MouseAction::Click)
        SendMouse(area, QEvent::MouseButtonRelease, line.button, at);
      if (line.action == MouseAction::Move) SendMouse(area, QEvent::MouseMove, line.button, at);
      break;
    }
    case Kind::GrabWindow:
    case Kind::GrabDialog: {
      QWidget* shown = line.kind == Kind::GrabWindow ? WindowOf(line.target) : DialogOf(line.target);
      FlushDrawing();
      if (!SavePicture(shown ? shown->grab().toImage() : QImage(), line.word))
        Fail(kNotCarriedOut, Where(line) + ": the picture cannot be written to " + line.word);
      break;
    }
    case Kind::CloseWindow:
      if (QWidget* window = WindowOf(line.target)) window->window()->close();
      break;
    case Kind::Type:
      if (QLineEdit* edit = TypedLine(line.target)) {
        edit->setText(QString::fromStdString(line.word));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &press);
        QCoreApplication::sendEvent(edit, &release);
      } else {
        done = false;
      }
      break;
    case Kind::CloseDialog:
      if (QWidget* dialog = DialogOf(line.target)) dialog->window()->close();
      break;
    default: break;
  }
  if (!done) Fail(kNotCarriedOut, Where(line) + ": the program did not take it");
}

// Whether the program waits for input: for a message, or in a modal dialog.
bool ProgramWaits() {
  const QWidget* modal = QApplication::activeModalWidget();
  return WaitsForInput() || (modal && modal->isVisible());
}

// Carries out the next lines that can be, one action at a time: an action runs from the event
// loop after this returns, so that a dialog it opens meets the script again.
void Step() {
  Script& s = script;
  if (s.acting) return;
  if (s.next == s.lines.size() && !s.lines.empty() && s.lines.back().kind == Kind::WaitExit) {
    // What keeps the program from ending, should it not end in time.
    const QWidget* modal = QApplication::activeModalWidget();
    std::string shown;
    if (modal && modal->isVisible()) {
      shown = "\"" + Untrailed(modal->windowTitle()).toStdString() + "\" is shown";
      if (const auto* box = qobject_cast<const QMessageBox*>(modal)) shown += " (" + box->text().toStdString() + ")";
    }
    return Explain(shown);
  }
  while (s.next < s.lines.size()) {
    const Line& line = s.lines[s.next];
    if (s.timed != s.next + 1) {
      s.timed = s.next + 1;
      Arm(Where(line) + ": not carried out within " + Seconds(s.timeout), "the program did not come back for input");
    }
    if (!ProgramWaits()) return Explain("the program did not come back for input");
    std::string reason;
    if (!Takes(line, reason)) return Explain(reason);
    const std::size_t taken = s.next++;
    switch (line.kind) {
      case Kind::Timeout: s.timeout = line.seconds; continue;
      case Kind::WaitWindow:
      case Kind::WaitDialog: continue;
      case Kind::WaitExit:
        Arm(Where(line) + ": the program did not end within " + Seconds(s.timeout), "");
        return;
      default: break;
    }
    s.acting = true;
    QMetaObject::invokeMethod(s.timer, [taken] {
      script.acting = false;
      // A dialog or box shown since the line was taken puts it back, to wait within its time.
      std::string reason;
      if (!Takes(script.lines[taken], reason)) {
        script.next = taken;
        return Explain(reason);
      }
      Act(script.lines[taken]);
    }, Qt::QueuedConnection);
    return;
  }
  Disarm();
  s.timer->stop();
}

// A program that ends before its script is carried out fails, whatever it returns; ending is
// what a `wait exit` waits for.
void CheckUsedUp() {
  for (std::size_t i = script.next; i < script.lines.size(); ++i)
    if (script.lines[i].kind != Kind::WaitExit && script.lines[i].kind != Kind::Timeout)
      Fail(kNotCarriedOut, Where(script.lines[i]) + ": the program ended before it was carried out");
}

// Milliseconds between two looks at the next line: GUI_EVENT_SCRIPT_STEP, 10 when it is not set.
int StepInterval() {
  const std::optional<std::string> text = runtime_system::get_environment_variable("GUI_EVENT_SCRIPT_STEP");
  if (!text || text->empty()) return 10;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < 0 || value > 1000)
    Fail(kUnreadable, "GUI_EVENT_SCRIPT_STEP=" + *text + ": not a number of milliseconds from 0 to 1000");
  return static_cast<int>(value);
}

}  // namespace

void StartScript() {
  Script& s = script;
  if (!s.loaded) {
    const std::optional<std::string> file = runtime_system::get_environment_variable("GUI_EVENT_SCRIPT");
    if (!file || file->empty()) return;
    s.loaded = true;
    Load(*file);
    std::atexit(CheckUsedUp);
  }
  if (s.timer || s.next >= s.lines.size() || !QCoreApplication::instance()) return;
  s.timer = new QTimer(QCoreApplication::instance());
  QObject::connect(s.timer, &QTimer::timeout, s.timer, [] { Step(); });
  s.timer->start(StepInterval());
}

void PauseScript() {
  delete script.timer.data();
  script.acting = false;
}

}  // namespace gui::detail
