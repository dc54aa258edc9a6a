// Test helpers of the GUI kit layer.

#include "gui_testing.h"
#include "gui_kit_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace gui::testing {
namespace {

QMessageBox* ShownMessageBox() {
  if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return modal;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (box && box->isVisible()) return box;
  }
  return nullptr;
}

// 1 for the affirmative button, 2 for the other, 0 for none.
int ButtonNumber(const QMessageBox& box, QAbstractButton* button) {
  if (!button) return 0;
  switch (box.buttonRole(button)) {
    case QMessageBox::AcceptRole:
    case QMessageBox::YesRole: return 1;
    case QMessageBox::RejectRole:
    case QMessageBox::NoRole: return 2;
    default: return 0;
  }
}

QAbstractButton* ButtonWithNumber(const QMessageBox& box, int number) {
  for (QAbstractButton* button : box.buttons())
    if (ButtonNumber(box, button) == number) return button;
  return nullptr;
}

void Record(SeenBox& seen, const QMessageBox& box) {
  seen.title = box.windowTitle().toStdString();
  seen.text = box.text().toStdString();
  seen.icon = box.icon();
  seen.buttons = static_cast<int>(box.buttons().size());
  seen.default_button = ButtonNumber(box, box.defaultButton());
}

// The pane that receives a window's input: the main window's central pane for 0.
QWidget* InputWidget(int handle) {
  QWidget* widget = WindowWidget(handle);
  if (auto* main = qobject_cast<QMainWindow*>(widget)) return main->centralWidget();
  return widget;
}

}  // namespace

std::shared_ptr<const SeenBox> AnswerNextMessageBox(int button, int timeout_ms) {
  auto seen = std::make_shared<SeenBox>();
  auto* timer = new QTimer(QCoreApplication::instance());
  QElapsedTimer clock;
  clock.start();
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    QMessageBox* box = ShownMessageBox();
    if (!box && clock.elapsed() < timeout_ms) return;
    timer->stop();
    timer->deleteLater();
    if (!box) return;
    Record(*seen, *box);
    QAbstractButton* chosen = ButtonWithNumber(*box, button);
    seen->answered = chosen != nullptr;
    if (chosen)
      chosen->click();
    else
      box->reject();
  });
  timer->start(10);
  return seen;
}

int WaitMessageFor(MessageRecord& msg, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // keeps the wait below from blocking past the time limit
  wake.start(5);
  while (true) {
    const int type = WMessagePoll(msg);
    if (type != MsgNone || clock.elapsed() >= timeout_ms) return type;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

QWidget* WindowWidget(int handle) { return detail::WindowWidget(handle); }

QAction* MenuAction(int id) { return detail::MenuAction(id); }

std::string EditorText(int handle) { return detail::EditorText(handle); }

void SendMouse(int handle, QEvent::Type type, Qt::MouseButton button, QPointF at) {
  QWidget* target = InputWidget(handle);
  if (!target) return;
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, at, target->mapToGlobal(at), changed, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

QImage GrabWindow(int handle) {
  QWidget* widget = WindowWidget(handle);
  return widget ? widget->grab().toImage() : QImage();
}

bool GrabWindowToPng(int handle, const std::string& path) {
  const QImage image = GrabWindow(handle);
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

}  // namespace gui::testing
