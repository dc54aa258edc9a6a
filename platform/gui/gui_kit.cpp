// The kit's application object, message queue and message boxes.

#include "gui_kit.h"
#include "gui_kit_internal.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <deque>

namespace gui {
namespace {

struct QueuedMessage {
  int type;
  MessageRecord record;
};

struct Application {
  std::vector<std::string> args;  // the command line, kept for the life of the QApplication
  std::vector<char*> argv;
  int argc = 0;
  QApplication* app = nullptr;  // deleted by WKitShutdown only, never during static destruction
};

Application application;
std::deque<QueuedMessage> queue;
int exit_button = 0;

bool Started() { return QApplication::instance() != nullptr; }

bool Coalesces(int type) {
  return type == MsgMouseMove || type == MsgExpose || type == MsgResize;
}

int TakeNext(MessageRecord& msg) {
  if (queue.empty()) return MsgNone;
  const QueuedMessage next = queue.front();
  queue.pop_front();
  msg = next.record;
  return next.type;
}

QMessageBox::Icon BoxIconOf(int icon_type) {
  switch (icon_type) {
    case IconExclamation: return QMessageBox::Warning;
    case IconQuestion: return QMessageBox::Question;
    case IconStop: return QMessageBox::Critical;
    case IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void WKitStart(int argc, char** argv) {
  if (Started()) return;
  application.args.assign(argv, argv + (argv ? argc : 0));
  if (application.args.empty()) application.args.emplace_back("quarvel");
  application.argv.clear();
  for (std::string& arg : application.args) application.argv.push_back(arg.data());
  application.argv.push_back(nullptr);
  application.argc = static_cast<int>(application.args.size());
  application.app = new QApplication(application.argc, application.argv.data());
}

void WKitShutdown() {
  detail::ResetWindows();
  queue.clear();
  exit_button = 0;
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

int WMessageWait(MessageRecord& msg) {
  if (!Started()) return TakeNext(msg);
  while (queue.empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return TakeNext(msg);
}

int WMessagePoll(MessageRecord& msg) {
  if (Started()) QCoreApplication::processEvents();
  return TakeNext(msg);
}

void WMessagePost(int type, const MessageRecord& msg) { queue.push_back({type, msg}); }

void detail::PostFromWindow(int type, const MessageRecord& msg) {
  const bool same_at_tail =
      !queue.empty() && queue.back().type == type && queue.back().record.win == msg.win;
  if (same_at_tail && Coalesces(type))
    queue.back().record = msg;
  else
    WMessagePost(type, msg);
}

void WMessageBox(int button_type, int icon_type, int default_button,
                 const std::string& message, const std::string& title) {
  WKitStart();
  QMessageBox box(BoxIconOf(icon_type), QString::fromStdString(detail::TrimRight(title)),
                  QString::fromStdString(detail::TrimRight(message)), QMessageBox::NoButton,
                  detail::DialogParent());
  box.setTextFormat(Qt::PlainText);
  const bool asks = button_type == BoxYesNo;
  QPushButton* first = box.addButton(asks ? QMessageBox::Yes : QMessageBox::Ok);
  QPushButton* second = asks ? box.addButton(QMessageBox::No) : nullptr;
  box.setEscapeButton(asks ? second : first);
  box.setDefaultButton(asks && default_button == 2 ? second : first);
  box.exec();
  exit_button = asks && box.clickedButton() == second ? 2 : 1;
}

int WDialogExitButton() { return exit_button; }

std::string detail::TrimRight(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace gui
