// Test helpers of the second kit.

#include "second_kit_testing.h"
#include "second_kit_internal.h"

#include "gui_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace second_kit::testing {
namespace {

// The line of an edit item: the item itself, or the line of its number field.
QLineEdit* EditLine(QWidget* control) {
  // A null control passes through both steps and gives nullptr, so callers may hand over the
  // result of ItemWidget unchecked.
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line;
  return control ? control->findChild<QLineEdit*>() : nullptr;
}

void Answer(QDialog* dialog, const ItemAnswer& answer) {
  if (answer.look) answer.look(dialog);
  for (const auto& [item, text] : answer.texts) {
    if (QLineEdit* line = EditLine(ItemWidget(dialog, item))) {
      line->setText(QString::fromStdString(text));
      // setText emits textChanged but not textEdited, which Qt keeps for typing by the user; it is
      // emitted here so that code listening for typing runs too.
      emit line->textEdited(line->text());
    }
  }
  for (const auto& [item, position] : answer.positions) {
    // One list of positions serves both kinds of control, and the cast that succeeds decides. A
    // scroll bar takes the value as it is, a list counts its rows from 0: position 3 selects row
    // 2, and position 0 selects none.
    if (auto* bar = qobject_cast<QScrollBar*>(ItemWidget(dialog, item))) bar->setValue(position);
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(dialog, item))) list->setCurrentRow(position - 1);
  }
  // A click may close and destroy the dialog, so it is watched from here on; once it is gone the
  // remaining clicks and the Escape are skipped.
  const QPointer<QDialog> open = dialog;
  for (const int item : answer.clicks)
    if (auto* button = open ? qobject_cast<QAbstractButton*>(ItemWidget(open, item)) : nullptr) button->click();
  if (answer.escape && open) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(open, &escape);
  }
}

}  // namespace

ItemResponder::ItemResponder(std::vector<ItemAnswer> script) : script_(std::move(script)) {
  // Polling works while a modal dialog blocks the caller, because the dialog's own event loop runs
  // the timer. The application object must exist before a responder is made.
  timer_ = new QTimer(QCoreApplication::instance());
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Poll(); });
  timer_->start(5);
}

// The timer is the context of the connection and of the queued answers, so deleting it also drops
// an answer still waiting and no Poll reaches a dead responder.
ItemResponder::~ItemResponder() { delete timer_; }

void ItemResponder::Poll() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible() || !dialog->property("kitItemDialog").toBool()) return;
  // Destroyed dialogs are removed from the list; each dialog still alive in it has had its entry,
  // so a later tick passes over it.
  std::erase_if(answered_, [](const QPointer<QDialog>& seen) { return seen.isNull(); });
  for (const QPointer<QDialog>& seen : answered_)
    if (seen == dialog) return;
  answered_.emplace_back(dialog);
  SeenDialog seen{.title = dialog->windowTitle().toStdString(), .items = 0, .matched = next_ < script_.size()};
  // Item widgets are recognised by their kitItem property. Their count sizes both vectors, which
  // assumes that items are numbered from 1 without gaps; a missing number keeps an empty text and
  // state 0.
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (child->property("kitItem").isValid()) ++seen.items;
  seen.texts.resize(seen.items);
  seen.states.resize(seen.items);
  for (int item = 1; item <= seen.items; ++item) {
    QWidget* control = ItemWidget(dialog, item);
    std::string& text = seen.texts[item - 1];
    int& state = seen.states[item - 1];
    // The edit line is looked for first because a number field is a compound control that merely
    // contains one.
    if (QLineEdit* line = EditLine(control))
      text = line->text().toStdString();
    else if (auto* label = qobject_cast<QLabel*>(control))
      text = label->text().toStdString();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
      text = group->title().toStdString();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
      text = button->text().toStdString(), state = button->isChecked() ? 1 : 0;
    else if (auto* list = qobject_cast<QListWidget*>(control))
      state = list->currentRow() + 1;
  }
  seen_.push_back(seen);
  if (!seen.matched) {
    dialog->reject();
    return;
  }
  // The answer is copied and queued rather than given here, so that Poll has returned before any
  // click runs. A click that opens another modal dialog then does not hold up the timer, which can
  // meet that dialog with the next script entry.
  const ItemAnswer answer = script_[next_++];
  const QPointer<QDialog> target = dialog;
  QMetaObject::invokeMethod(timer_, [target, answer] {
    if (target) Answer(target, answer);
  }, Qt::QueuedConnection);
}

QWidget* ItemWidget(QDialog* dialog, int item) {
  if (!dialog) return nullptr;
  // A child without the property reads as 0, so item has to be 1 or more to find only real items.
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (child->property("kitItem").toInt() == item) return child;
  return nullptr;
}

int DispatchPending() {
  int count = 0;
  gui::MessageRecord message;
  // Messages that a routine queues while it runs are taken in the same pass and counted too; the
  // loop ends when the poll finds nothing waiting.
  for (int type = gui::WMessagePoll(message); type != gui::MsgNone; type = gui::WMessagePoll(message)) {
    detail::Dispatch(type, message);
    ++count;
  }
  return count;
}

int LayerHandle(int window) {
  const detail::Window* found = detail::FindWindow(window);
  return found ? found->layer : -1;
}

QWidget* WindowWidget(int window) {
  const detail::Window* found = detail::FindWindow(window);
  return found ? found->frame.data() : nullptr;
}

QImage GrabCanvas(int window) {
  const detail::Window* found = detail::FindWindow(window);
  // grab paints the widget through its paintEvent, so a window with a paint routine has that
  // routine called once more.
  return found && found->canvas ? found->canvas->grab().toImage() : QImage();
}

QImage BitmapImage(int bitmap) { return detail::BitmapImage(bitmap); }

std::vector<std::string> TextLines(int window) {
  std::vector<std::string> lines;
  const detail::Window* found = detail::FindWindow(window);
  // An empty document still holds one empty block, so the count kept by TextView::Append tells no
  // lines from a single blank one.
  if (!found || !found->text || found->text->Lines()->property("kitLines").toInt() == 0) return lines;
  for (QTextBlock block = found->text->Lines()->document()->begin(); block.isValid(); block = block.next())
    lines.push_back(block.text().toStdString());
  return lines;
}

bool MarkText(int window, int from, int length) {
  const detail::Window* found = detail::FindWindow(window);
  if (!found || !found->text) return false;
  QPlainTextEdit* lines = found->text->Lines();
  // Positions run through the whole text, with one position for each line break: after the lines
  // "abc" and "def", from 4 and length 2 mark "de". The selection must be set before the release
  // is sent, since TextView::eventFilter reports a mark only when there is one.
  QTextCursor cursor(lines->document());
  cursor.setPosition(from);
  cursor.setPosition(from + length, QTextCursor::KeepAnchor);
  lines->setTextCursor(cursor);
  QWidget* viewport = lines->viewport();
  const QPointF at(5, 5);
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &release);
  return true;
}

void TypeLineLater(int window, const std::string& line) {
  // The work waits for an event loop, normally that of read_scroll_line, which clears the input
  // line before it starts looping. The window is looked up then, as it may be gone by that time.
  QTimer::singleShot(0, [window, line] {
    const detail::Window* found = detail::FindWindow(window);
    if (!found || !found->text) return;
    QLineEdit* input = found->text->Input();
    input->setText(QString::fromStdString(line));
    emit input->returnPressed();
  });
}

void Reset() {
  // The layer is shut down last because closing the windows still calls into it.
  detail::ResetDialogs();
  detail::ResetWindows();
  detail::ResetDrawing();
  gui::WKitShutdown();
}

}  // namespace second_kit::testing
