// The kit's application object, message queue, timers, error indicator and cursor.

#include "gui_kit.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "gui_kit_script.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <thread>

namespace gui {
namespace {

struct QueuedMessage {
  int type;
  MessageRecord record;
  bool if_accepted = false;  // dropped when it is taken unless its type is accepted by then
};

struct Application {
  std::vector<std::string> args;  // the command line, kept for the life of the QApplication
  std::vector<char*> argv;
  int argc = 0;
  QApplication* app = nullptr;  // deleted by WKitShutdown only, never during static destruction
};

Application application;
std::deque<QueuedMessage> queue;
std::set<int> accepted = {MsgMouseDown};
std::map<int, QTimer*> timers;
int exit_button = 0;
int last_error = ErrNone;
int waiting_for_input = 0;  // WMessageWait runs Qt's event loop with no message queued
int idling = 0;             // WMessageIdle runs Qt's event loop, the queued messages kept
bool cursor_overridden = false;

bool Started() { return QApplication::instance() != nullptr; }

bool Coalesces(int type) {
  return type == MsgMouseMove || type == MsgExpose || type == MsgResize || type == MsgTimer;
}

bool SameRecord(const MessageRecord& a, const MessageRecord& b) {
  return a.win == b.win && a.value1 == b.value1 && a.value2 == b.value2 && a.value3 == b.value3 &&
         a.value4 == b.value4 && a.value5 == b.value5 && a.value6 == b.value6;
}

// Whether a message is queued for the program, once those it no longer accepts are dropped.
bool Queued() {
  while (!queue.empty() && queue.front().if_accepted && !accepted.count(queue.front().type)) queue.pop_front();
  return !queue.empty();
}

int TakeNext(MessageRecord& msg) {
  if (!Queued()) return MsgNone;
  const QueuedMessage next = queue.front();
  queue.pop_front();
  msg = next.record;
  return next.type;
}

Qt::CursorShape QtShapeOf(int shape) {
  switch (shape) {
    case CursorBusy: return Qt::WaitCursor;
    case CursorCross: return Qt::CrossCursor;
    case CursorPointer: return Qt::PointingHandCursor;
    case CursorMove: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

void StopTimers() {
  for (const auto& [number, timer] : timers) delete timer;
  timers.clear();
}

// A window kit started with nothing to show its windows on would abort in Qt
// (with a core dump): without a display, and with no platform chosen that
// needs none (QT_QPA_PLATFORM, or Qt's -platform argument), the program says
// so in one line and ends with status 1.
void ExitWithoutADisplay(int argc, char** argv) {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return;
  for (int i = 1; argv != nullptr && i < argc; ++i)
    if (argv[i] != nullptr && std::string_view(argv[i]) == "-platform") return;
  std::string program = argv != nullptr && argc > 0 && argv[0] != nullptr ? argv[0] : "";
  program = program.substr(program.find_last_of('/') + 1);
  std::fprintf(stderr, "%s: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set; "
               "QT_QPA_PLATFORM=offscreen runs without one)\n", program.empty() ? "quarvel" : program.c_str());
  std::exit(1);
}

}  // namespace

void WKitStart(int argc, char** argv) {
  if (Started()) return;
  ExitWithoutADisplay(argc, argv);
  application.args.assign(argv, argv + (argv ? argc : 0));
  if (application.args.empty()) application.args.emplace_back("quarvel");
  application.argv.clear();
  for (std::string& arg : application.args) application.argv.push_back(arg.data());
  application.argv.push_back(nullptr);
  application.argc = static_cast<int>(application.args.size());
  application.app = new QApplication(application.argc, application.argv.data());
  // Qt takes the user's locale for the C library as it starts; the programs read and write their
  // files with the point as the decimal sign whatever the user's language.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  detail::UseKitFonts();
  detail::StartScript();
}

void WKitShutdown() {
  detail::PauseScript();
  WCursorShape(CursorArrow);
  StopTimers();
  detail::ResetHardcopy();
  detail::ResetStandard();
  detail::ResetDialogs();
  detail::ResetWindows();
  detail::ResetGraphics();
  detail::ResetPresentation();
  queue.clear();
  accepted = {MsgMouseDown};
  exit_button = 0;
  last_error = ErrNone;
  delete application.app;
  application.app = nullptr;
}

int WScreenQuery(int item) {
  const QScreen* screen = Started() ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return 0;
  switch (item) {
    case ScreenWidth: return screen->geometry().width();
    case ScreenHeight: return screen->geometry().height();
    default: return 0;
  }
}

int WKitLastError() {
  const int error = last_error;
  last_error = ErrNone;
  return error;
}

void WCursorShape(int shape) {
  if (!Started()) return;
  if (cursor_overridden) QGuiApplication::restoreOverrideCursor();
  cursor_overridden = QtShapeOf(shape) != Qt::ArrowCursor;
  if (cursor_overridden) QGuiApplication::setOverrideCursor(QCursor(QtShapeOf(shape)));
}

int WMessageWait(MessageRecord& msg) {
  if (!Started()) return TakeNext(msg);
  detail::FlushDrawing();
  ++waiting_for_input;
  while (!Queued()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  --waiting_for_input;
  return TakeNext(msg);
}

int WMessagePoll(MessageRecord& msg) {
  if (Started()) QCoreApplication::processEvents();
  return TakeNext(msg);
}

void WMessageIdle(double seconds) {
  if (!(seconds > 0.0)) return;
  const auto limit = static_cast<qint64>(seconds * 1000.0 + 0.5);
  if (!Started()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(limit));
    return;
  }
  detail::FlushDrawing();
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // keeps each wait below from blocking past the time limit
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  ++idling;
  for (qint64 left = limit; left > 0; left = limit - clock.elapsed()) {
    wake.start(static_cast<int>(left));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  --idling;
}

bool detail::WaitsForInput() { return (waiting_for_input > 0 && !Queued()) || idling > 0; }

detail::InputWait::InputWait() { ++idling; }
detail::InputWait::~InputWait() { --idling; }

void WMessagePost(int type, const MessageRecord& msg) { queue.push_back({type, msg}); }

void WMessageAccept(int type, bool on) {
  if (on)
    accepted.insert(type);
  else
    accepted.erase(type);
}

void WMessageTimer(int interval_ms, int number) {
  const auto found = timers.find(number);
  if (found != timers.end()) {
    delete found->second;
    timers.erase(found);
  }
  if (interval_ms <= 0 || !Started()) return;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer,
                   [number] { detail::PostFromWindow(MsgTimer, {.value1 = number}); });
  timer->start(interval_ms);
  timers[number] = timer;
}

void detail::PostFromWindow(int type, const MessageRecord& msg) {
  const bool same_at_tail =
      !queue.empty() && queue.back().type == type && queue.back().record.win == msg.win;
  if (same_at_tail && Coalesces(type) && (type != MsgTimer || queue.back().record.value1 == msg.value1))
    queue.back().record = msg;
  else if (same_at_tail && type == MsgFieldChanged && SameRecord(queue.back().record, msg))
    return;
  else
    WMessagePost(type, msg);
}

void detail::PostIfAcceptedWhenTaken(int type, const MessageRecord& msg) {
  queue.push_back({type, msg, true});
}

bool detail::Accepts(int type) { return accepted.count(type) != 0; }

void detail::SetError(int code) { last_error = code; }

void detail::SetExitButton(int button) { exit_button = button; }

int WDialogExitButton() { return exit_button; }

std::string detail::TrimRight(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

QColor detail::ColourOf(int rgb) {
  if (rgb < 0) return {};
  return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

int detail::NumberOf(const QColor& colour) {
  return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

}  // namespace gui
