// Test helpers of the GUI kit layer.

#include "gui_testing.h"
#include "gui_kit_dialog_internal.h"
#include "gui_kit_gl_internal.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "runtime_system.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace gui::testing {
namespace {

// The active modal widget is asked first, because the box that blocks input is the one a user
// would answer. If that is no message box, the first visible one among the top-level windows is
// taken, which also finds a box shown without being modal.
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
  // A box without a default button hands in null here, so "no default" is recorded as 0.
  if (!button) return 0;
  switch (box.buttonRole(button)) {
    case QMessageBox::AcceptRole:
    case QMessageBox::YesRole: return 1;
    case QMessageBox::NoRole: return 2;
    // In an OK/Cancel box Cancel is 2; in a Yes/No/Cancel box No already holds 2, so Cancel
    // becomes 3.
    case QMessageBox::RejectRole: {
      // Cancel is the third button of a box that also asks Yes or No.
      for (QAbstractButton* other : box.buttons())
        if (box.buttonRole(other) == QMessageBox::NoRole) return 3;
      return 2;
    }
    // Roles outside the numbering, such as Help or Apply, share 0, so 0 does not identify one
    // particular button.
    default: return 0;
  }
}

// Inverse of ButtonNumber: the first button in the box's own order that carries the number, or
// null when the box has no such button.
QAbstractButton* ButtonWithNumber(const QMessageBox& box, int number) {
  for (QAbstractButton* button : box.buttons())
    if (ButtonNumber(box, button) == number) return button;
  return nullptr;
}

// Copies the values out instead of keeping the box, because the record is read after the click has
// closed it. Whether the box was answered is not set here but by the caller.
void Record(SeenBox& seen, const QMessageBox& box) {
  seen.title = box.windowTitle().toStdString();
  seen.text = box.text().toStdString();
  seen.icon = box.icon();
  seen.buttons = static_cast<int>(box.buttons().size());
  seen.default_button = ButtonNumber(box, box.defaultButton());
}

// The pane that receives a window's input: the window's whole pane for a frame.
QWidget* InputWidget(int handle) {
  // A handle without a window gives null, and so does a frame that has no central widget;
  // SendMouse then sends nothing.
  QWidget* widget = WindowWidget(handle);
  if (auto* main = qobject_cast<QMainWindow*>(widget)) return main->centralWidget();
  return widget;
}

// A field of a dialog that the user can reach: shown, enabled and not read-only.
template <class Widget>
Widget* Usable(int dialog, int field) {
  // Three things must hold: the dialog is loaded, the field's recorded state is FieldEnabled, and
  // the widget is of the type asked for and enabled in Qt. The widget's own flag matters as well
  // because Qt also disables a child when its parent is disabled. Callers use the null for a wrong
  // type to try one widget type after another.
  const detail::Dialog* loaded = detail::LoadedDialog(dialog);
  if (!loaded) return nullptr;
  const auto found = loaded->fields.find(field);
  if (found == loaded->fields.end() || found->second.state != FieldEnabled) return nullptr;
  auto* widget = qobject_cast<Widget*>(found->second.widget);
  return widget && widget->isEnabled() ? widget : nullptr;
}

// The grid counterpart of Usable, used by the helpers that act on cells. Those that just read a
// grid go through detail::FieldWidget instead, so they also work on a grid the user cannot reach.
detail::KitGrid* UsableGrid(int dialog, int grid) {
  const detail::Dialog* loaded = detail::LoadedDialog(dialog);
  if (!loaded) return nullptr;
  const auto found = loaded->fields.find(grid);
  if (found == loaded->fields.end() || found->second.state != FieldEnabled) return nullptr;
  return dynamic_cast<detail::KitGrid*>(found->second.widget);
}

// Runs a kit call on a dialog without changing the current dialog or the error indicator.
template <class Call>
void OnDialog(int dialog, Call call) {
  // Both values are taken before WDialogSelect, since the selection and the call itself may change
  // them. The error is put back as the last step, after the earlier dialog has been selected
  // again, so that the reselection cannot disturb it.
  const int current = detail::CurrentDialog();
  const int error = WKitLastError();
  WDialogSelect(dialog);
  call();
  WKitLastError();
  if (current != 0) WDialogSelect(current);
  detail::SetError(error);
}

// Columns and rows count from 1 and the column comes first, while Qt counts from 0 with the row
// first: column 2, row 3 becomes item(2, 1). Null means out of range, not a grid, or a cell for
// which the table holds no item.
QTableWidgetItem* GridCell(int dialog, int grid, int column, int row) {
  auto* widget = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  if (!widget || column < 1 || column > widget->columnCount() || row < 1 || row > widget->rowCount()) return nullptr;
  return widget->item(row - 1, column - 1);
}

// The parts of a window's status bar, in order.
QList<QLabel*> StatusLabels(int win) {
  // The bar is searched for rather than fetched with QMainWindow::statusBar(), which would create
  // one in a window that has none. Limiting the search to direct children keeps out a status bar
  // nested inside the window's pane.
  auto* window = qobject_cast<QMainWindow*>(WindowWidget(win));
  const QStatusBar* bar = window ? window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  return bar ? bar->findChildren<QLabel*>("kitStatusPart") : QList<QLabel*>();
}

std::vector<std::string> Strings(const QStringList& list) {
  std::vector<std::string> strings;
  for (const QString& text : list) strings.push_back(text.toStdString());
  return strings;
}

// Gives one scripted answer to a box or dialog.
void Answer(QWidget* modal, const Response& answer, int kind, int dialog) {
  // Tested by kind before the casts below, because this dialog is recognised by Poll through its
  // object name or as a print dialog. The static_cast relies on that classification.
  if (kind == RespondHardcopy) {
    auto* options = static_cast<QDialog*>(modal);
    auto* name = options->findChild<QLineEdit*>("kitHardcopyFile");
    // Without a path in the answer the proposed file name stays as it is.
    if (name && !answer.paths.empty()) name->setText(QString::fromStdString(answer.paths.front()));
    answer.confirm ? options->accept() : options->reject();
  } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    // A number the box does not have still closes it; otherwise the code that opened the box would
    // go on waiting.
    if (!ClickBoxButton(*box, answer.button)) box->reject();
  } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    // Confirming without a path counts as cancelling, since there is nothing to choose.
    if (!answer.confirm || answer.paths.empty()) return files->reject();
    ChooseInFileDialog(*files, answer.paths);
  } else if (auto* colours = qobject_cast<QColorDialog*>(modal)) {
    if (!answer.confirm) return colours->reject();
    colours->setCurrentColor(detail::ColourOf(answer.colour));
    colours->accept();
  } else if (auto* fonts = qobject_cast<QFontDialog*>(modal)) {
    if (!answer.confirm) return fonts->reject();
    QFont font(QString::fromStdString(answer.font.family), answer.font.size);
    font.setBold(answer.font.bold);
    font.setItalic(answer.font.italic);
    fonts->setCurrentFont(font);
    fonts->accept();
  } else {
    // A spin takes the number typed, as it does from the event script.
    for (const auto& [field, text] : answer.fields)
      if (!TypeText(dialog, field, text)) SetValue(dialog, field, std::atof(text.c_str()));
    // The fields are filled before this press, as the button may end the dialog and its handler
    // reads what was entered. If the button cannot be pressed, the dialog is asked to close, so
    // that a wrong number in the script does not leave it open.
    if (!PressButton(dialog, answer.button)) RequestDialogClose(dialog);
  }
}

}  // namespace

// ---------------------------------------------------------------- responder

Responder::Responder(std::vector<Response> script) : script_(std::move(script)) {
  // The timer needs an existing application object, so a Responder must be created after the
  // application.
  timer_ = new QTimer(QCoreApplication::instance());
  // The lambda holds this, so the Responder has to stay at the same address for as long as the
  // timer lives.
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Poll(); });
  // Modal dialogs run a nested event loop in which this timer keeps firing. That is how a dialog
  // gets its answer while the call that opened it is still blocked.
  timer_->start(5);
}

// Deleting the timer ends the polling and also discards an answer still queued, because Poll posts
// its answers with the timer as receiver.
Responder::~Responder() { delete timer_; }

// One poll handles at most one modal widget: it skips those already dealt with, records what the
// widget shows, compares its kind with the next script entry, and then either queues the scripted
// answer or dismisses the widget.
void Responder::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  // A modal widget without this property reads as 0, which below stands for "not a kit dialog".
  const int dialog = modal->property("kitDialog").toInt();
  if (dialog != 0 && dialog != detail::ModalDialog()) return;  // a semi-modeless dialog: the program's own
  // The QPointer of a destroyed widget turns null, so entries of closed dialogs drop out and the
  // list stays short.
  std::erase_if(answered_, [](const auto& answered) { return answered.first.isNull(); });
  // The timer fires again while a handled widget is still open, and this keeps it from being
  // answered twice. A kit dialog can be shown again with the same widget, so it is also compared
  // by ModalShows(): handled at 3 and met again at 4, it counts as new. For other widgets the
  // widget alone decides.
  for (const auto& [widget, show] : answered_)
    if (widget == modal && (dialog == 0 || show == detail::ModalShows())) return;
  // The casts below also act as the classification. Their order matters for the last branches: a
  // kit dialog is recognised by its number after the more specific kinds have been ruled out.
  Seen seen;
  auto* box = qobject_cast<QMessageBox*>(modal);
  auto* files = qobject_cast<QFileDialog*>(modal);
  auto* colours = qobject_cast<QColorDialog*>(modal);
  auto* fonts = qobject_cast<QFontDialog*>(modal);
  if (box) {
    seen.kind = RespondBox;
    seen.text = box->text().toStdString();
    seen.icon = box->icon();
    seen.buttons = static_cast<int>(box->buttons().size());
    seen.default_button = ButtonNumber(*box, box->defaultButton());
  } else if (files) {
    const bool directory = files->fileMode() == QFileDialog::Directory;
    seen.kind = directory ? RespondDirectory : RespondFile;
    seen.filters = Strings(files->nameFilters());
    seen.directory = files->directory().absolutePath().toStdString();
    // "fileNameEdit" is the object name Qt gives the name field of its own file dialog. Where that
    // field is absent, the proposed name is recorded as empty.
    seen.proposed = files->findChild<QLineEdit*>("fileNameEdit")
                        ? files->findChild<QLineEdit*>("fileNameEdit")->text().toStdString() : std::string();
    seen.save = files->acceptMode() == QFileDialog::AcceptSave;
    seen.multiple = files->fileMode() == QFileDialog::ExistingFiles;
    // Picking several existing files implies that they must exist; for a directory or a free file
    // name this stays false.
    seen.must_exist = files->fileMode() == QFileDialog::ExistingFile || seen.multiple;
  } else if (colours) {
    seen.kind = RespondColour;
    seen.colour = detail::NumberOf(colours->currentColor());
  } else if (modal->objectName() == "kitHardcopyOptions" || qobject_cast<QPrintDialog*>(modal)) {
    seen.kind = RespondHardcopy;
    if (auto* name = modal->findChild<QLineEdit*>("kitHardcopyFile")) seen.proposed = name->text().toStdString();
  } else if (fonts) {
    seen.kind = RespondFont;
    const QFont font = fonts->currentFont();
    // pointSize() is -1 for a font whose size was set in pixels.
    seen.font = {font.family().toStdString(), font.pointSize(), font.bold(), font.italic()};
  } else if (dialog != 0) {
    seen.kind = RespondDialog;
    seen.dialog = dialog;
  } else {
    // An unknown modal widget is neither recorded nor marked as handled, so it stays open and is
    // looked at again on the next poll.
    return;
  }
  seen.title = modal->windowTitle().toStdString();
  // Marked before anything is answered or rejected, since both can run a nested event loop in
  // which Poll is entered again for the same widget.
  answered_.emplace_back(modal, detail::ModalShows());
  // Just the kind is compared, and the script does not advance on a mismatch. With a script of
  // box, then file, an unexpected colour dialog is recorded as unmatched and dismissed, and the
  // box that follows still meets the first entry.
  seen.matched = next_ < script_.size() && script_[next_].kind == seen.kind;
  seen_.push_back(seen);
  if (!seen.matched) {
    if (box) {
      // Clicking the escape button gives the caller the same result as the Esc key; a box without
      // one is rejected directly.
      box->escapeButton() ? box->escapeButton()->click() : box->reject();
    } else if (auto* window = qobject_cast<QDialog*>(modal)) {
      // Dismissing an unexpected dialog lets the blocked caller return, so the test can go on and
      // find the mismatch in the record.
      window->reject();
    }
    return;
  }
  // The answer runs after this poll returns, so that a box it raises (the question before a
  // file is replaced) meets the poll again.
  const Response answer = script_[next_++];
  // The widget may be destroyed before the queued call runs; the QPointer then reads null and the
  // answer is dropped.
  const QPointer<QWidget> target = modal;
  const int kind = seen.kind;
  QMetaObject::invokeMethod(timer_, [target, answer, kind, dialog] {
    if (target) Answer(target, answer, kind, dialog);
  }, Qt::QueuedConnection);
}

// Returns at once, so it must be called before the step that opens the box. The caller reads the
// record afterwards; the lambda shares its ownership, so the record outlives whichever side
// finishes first. One call deals with one box at most, and a box already on screen counts.
std::shared_ptr<const SeenBox> AnswerNextMessageBox(int button, int timeout_ms) {
  auto seen = std::make_shared<SeenBox>();
  auto* timer = new QTimer(QCoreApplication::instance());
  QElapsedTimer clock;
  clock.start();
  // Everything is captured by value because the function has returned by the time the timer fires.
  // The copied clock keeps its starting point.
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    QMessageBox* box = ShownMessageBox();
    // The time limit applies just while no box is there: a box found on the first tick after the
    // limit is still answered.
    if (!box && clock.elapsed() < timeout_ms) return;
    // Stopped before the click, which may run further event loops in which the timer would
    // otherwise fire again. It is deleted later because this code runs from its own signal.
    timer->stop();
    timer->deleteLater();
    // After a timeout the record keeps its initial values.
    if (!box) return;
    // Recorded before the click, as the box may be gone once it returns.
    Record(*seen, *box);
    QAbstractButton* chosen = ButtonWithNumber(*box, button);
    // False when the box lacks the requested button; it is then rejected, so the program does not
    // hang.
    seen->answered = chosen != nullptr;
    if (chosen)
      chosen->click();
    else
      box->reject();
  });
  timer->start(10);
  return seen;
}

// Leaves the box open and untouched when no button has the number; closing it is then up to the
// caller, as in Answer.
bool ClickBoxButton(QMessageBox& box, int button) {
  QAbstractButton* chosen = ButtonWithNumber(box, button);
  if (!chosen) return false;
  chosen->click();
  return true;
}

// Works by moving the dialog to the directory of the first path and typing the names there. The
// other paths contribute just their file names, so all paths must lie in the same directory.
void ChooseInFileDialog(QFileDialog& dialog, const std::vector<std::string>& paths) {
  if (paths.empty()) return dialog.reject();
  const bool directory = dialog.fileMode() == QFileDialog::Directory;
  const QFileInfo first(QString::fromStdString(paths.front()));
  // In directory mode the dialog enters the chosen directory itself and the name stays empty:
  // /tmp/out opens /tmp/out. For the file /tmp/a.txt it opens /tmp and a.txt is typed.
  dialog.setDirectory(directory ? first.absoluteFilePath() : first.absolutePath());
  // Several names are quoted and separated by blanks, the form Qt's file dialog splits again:
  // /d/a.txt and /d/b.txt become "a.txt" "b.txt". A single name is typed without quotes.
  QString typed;
  for (const std::string& path : paths)
    typed += QString(paths.size() > 1 ? "\"%1\" " : "%1").arg(QFileInfo(QString::fromStdString(path)).fileName());
  // The names typed are the choice, as when a user types them: the list's selection (the file
  // first proposed, when it is there) goes, which the dialog leaves while its name field has not
  // had the focus yet.
  if (auto* list = dialog.findChild<QAbstractItemView*>("listView"); list && list->selectionModel())
    list->selectionModel()->clear();
  if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) name->setText(directory ? QString() : typed.trimmed());
  // accept() is protected in QFileDialog but public in QDialog. Calling it through the base still
  // reaches the file dialog's own override, because it is virtual.
  static_cast<QDialog&>(dialog).accept();
}

// ---------------------------------------------------------------- what the user does

bool TriggerCommand(int win, int id) {
  // An entry that opens a submenu is refused like a disabled one, since choosing it runs no
  // command.
  QAction* action = detail::MenuAction(win, id);
  if (!action || !action->isEnabled() || action->menu()) return false;
  action->trigger();
  return true;
}

bool PressButton(int dialog, int button) {
  auto* push = Usable<QPushButton>(dialog, button);
  // isHidden() is true for a button hidden explicitly, not for one whose dialog is not on screen
  // yet, so such a button can still be pressed.
  if (!push || push->isHidden()) return false;
  push->click();
  return true;
}

// Activates the window first, because a widget gets the keyboard focus when its window is the
// active one. The events are then processed so that the change has arrived before the result is
// read.
bool FocusField(int dialog, int field) {
  QWidget* widget = detail::FieldWidget(dialog, field);
  if (!widget || !widget->isEnabled()) return false;
  widget->window()->activateWindow();
  QApplication::setActiveWindow(widget->window());
  // The reason matters: a line edit selects its whole text when it is entered by Tab, unlike with
  // a plain setFocus().
  widget->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  // The focus may sit in an inner widget, such as the line edit of a spin box, which counts as the
  // field having it.
  return widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget());
}

// Replaces the whole content instead of adding to it. Spin boxes are neither of the two types
// tried, so they give false, on which Answer falls back to SetValue.
bool TypeText(int dialog, int field, const std::string& text) {
  const QString typed = QString::fromStdString(text);
  if (auto* line = Usable<QLineEdit>(dialog, field)) {
    line->setText(typed);
    // setText() emits textChanged but not textEdited, the signal of a user's edit, so it is
    // emitted by hand.
    emit line->textEdited(typed);
    return true;
  }
  if (auto* edit = Usable<QPlainTextEdit>(dialog, field)) {
    edit->setPlainText(typed);
    return true;
  }
  return false;
}

bool ClickCheck(int dialog, int field) {
  auto* button = Usable<QAbstractButton>(dialog, field);
  // Push buttons are abstract buttons too; they are turned away here and belong to PressButton.
  if (!button || !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))) return false;
  button->click();
  return true;
}

// Options count from 1, in combo boxes and lists alike; a number out of range changes nothing and
// gives false.
bool ChooseOption(int dialog, int field, int option) {
  if (auto* combo = Usable<QComboBox>(dialog, field)) {
    if (option < 1 || option > combo->count()) return false;
    combo->setCurrentIndex(option - 1);
    // setCurrentIndex() does not emit activated, which Qt reserves for a user's choice. Emitting
    // it here also reports choosing the option that was already current, as Qt does for a user.
    emit combo->activated(option - 1);
    return true;
  }
  if (auto* list = Usable<QListWidget>(dialog, field)) {
    if (option < 1 || option > list->count()) return false;
    list->setCurrentRow(option - 1);
    return true;
  }
  return false;
}

// Integer widgets take the value cut towards zero, so 2.9 becomes 2, and Qt then limits it to the
// widget's range.
bool SetValue(int dialog, int field, double value) {
  if (auto* spin = Usable<QSpinBox>(dialog, field)) spin->setValue(static_cast<int>(value));
  else if (auto* reals = Usable<QDoubleSpinBox>(dialog, field)) reals->setValue(value);
  else if (auto* slider = Usable<QSlider>(dialog, field)) slider->setValue(static_cast<int>(value));
  else return false;
  return true;
}

// The cell must have an item in the table, not just lie within range, as GridCell returns null
// without one.
bool SelectCell(int dialog, int grid, int column, int row) {
  detail::KitGrid* found = UsableGrid(dialog, grid);
  if (!found || !GridCell(dialog, grid, column, row)) return false;
  found->setCurrentCell(row - 1, column - 1);
  return true;
}

bool ToggleCell(int dialog, int grid, int column, int row) {
  detail::KitGrid* found = UsableGrid(dialog, grid);
  QTableWidgetItem* cell = found ? GridCell(dialog, grid, column, row) : nullptr;
  if (!cell || !(cell->flags() & Qt::ItemIsUserCheckable) || !(cell->flags() & Qt::ItemIsEnabled)) return false;
  // A partly checked cell becomes checked, since Unchecked follows from Checked alone.
  cell->setCheckState(cell->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  return true;
}

bool EditCell(int dialog, int grid, int column, int row, const std::string& text) {
  detail::KitGrid* found = UsableGrid(dialog, grid);
  QTableWidgetItem* cell = found ? GridCell(dialog, grid, column, row) : nullptr;
  if (!cell || !(cell->flags() & Qt::ItemIsEditable)) return false;
  // The edit goes through the grid rather than straight into the item, and the grid's answer is
  // the result.
  return found->EditAsUser(cell, QString::fromStdString(text));
}

// The page is named by the dialog number stored on the tab's widget, not by its position, so the
// order of the tabs does not matter. A disabled tab is passed over as if it were not there.
bool SelectTab(int dialog, int tab, int page) {
  auto* tabs = Usable<QTabWidget>(dialog, tab);
  if (!tabs) return false;
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->widget(i)->property("kitDialog").toInt() != page || !tabs->isTabEnabled(i)) continue;
    tabs->setCurrentIndex(i);
    return true;
  }
  return false;
}

// The iterator visits the items of all levels, so collapsed branches are searched too. The id is
// the user data of column 0.
bool SelectTreeItem(int dialog, int tree, int id) {
  auto* widget = Usable<QTreeWidget>(dialog, tree);
  if (!widget) return false;
  for (QTreeWidgetItemIterator it(widget); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() != id) continue;
    widget->setCurrentItem(*it);
    return true;
  }
  return false;
}

void RequestClose(int win) {
  // close() sends a close event as the window's close button does, so the program can still refuse
  // or ask first.
  if (QWidget* window = WindowWidget(win)) window->close();
}

void RequestDialogClose(int dialog) {
  QWidget* widget = detail::DialogWidget(dialog);
  // A dialog embedded as a tab page is not a window of its own and is left alone.
  if (widget && widget->isWindow()) widget->close();
}

// The position is relative to the receiving pane. Delivery is synchronous: the handlers have run
// when this returns.
void SendMouse(int handle, QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers keys) {
  QWidget* target = InputWidget(handle);
  if (!target) return;
  // Qt reports a move with no changed button, and a release with the state after it, when the
  // button is no longer held. A drag with the left button is thus press (left, left), move (none,
  // left), release (left, none), as changed and held.
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, at, target->mapToGlobal(at), changed, held, keys);
  QCoreApplication::sendEvent(target, &event);
}

int WaitMessageFor(MessageRecord& msg, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // keeps the wait below from blocking past the time limit
  wake.start(5);
  while (true) {
    // Polled before the clock is checked, so even a limit of 0 picks up a message already waiting.
    // After the limit the result is MsgNone.
    const int type = WMessagePoll(msg);
    if (type != MsgNone || clock.elapsed() >= timeout_ms) return type;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// ---------------------------------------------------------------- what windows show

QWidget* WindowWidget(int handle) { return detail::WindowWidget(handle); }

QAction* MenuAction(int id) { return detail::MenuAction(0, id); }

QAction* MenuAction(int win, int id) { return detail::MenuAction(win, id); }

// A missing command gives a default entry. The text comes without mnemonic marks: "&Open" reads
// "Open". Qt derives the tooltip from the text when none was set.
MenuEntry MenuState(int win, int id) {
  const QAction* action = detail::MenuAction(win, id);
  if (!action) return {};
  return {.exists = true, .enabled = action->isEnabled(), .checked = action->isChecked(),
          .text = action->text().remove('&').toStdString(), .tooltip = action->toolTip().toStdString()};
}

// Lists command numbers with 0 as divider, both for separators and between toolbars: a bar with 1
// and 2 followed by one with 3, a separator and 4 gives 1, 2, 0, 3, 0, 4.
std::vector<int> ToolbarButtons(int win) {
  std::vector<int> buttons;
  QWidget* window = WindowWidget(win);
  if (!window) return buttons;
  for (const QToolBar* toolbar : window->findChildren<QToolBar*>()) {
    // Visibility is judged relative to the window, so the toolbars count even while the window
    // itself is not shown.
    if (!toolbar->isVisibleTo(window)) continue;
    if (!buttons.empty()) buttons.push_back(0);
    for (const QAction* action : toolbar->actions()) {
      if (action->isSeparator()) {
        buttons.push_back(0);
        continue;
      }
      buttons.push_back(action->property("kitCommand").toInt());
    }
  }
  return buttons;
}

std::string WindowTitle(int win) {
  const QWidget* window = WindowWidget(win);
  return window ? window->windowTitle().toStdString() : std::string();
}

int StatusParts(int win) { return static_cast<int>(StatusLabels(win).size()); }

std::string StatusText(int win, int part) {
  const QList<QLabel*> parts = StatusLabels(win);
  // Parts count from 1; a part the bar does not have reads as empty text, and its width below as
  // 0.
  return part >= 1 && part <= parts.size() ? parts[part - 1]->text().toStdString() : std::string();
}

int StatusPartWidth(int win, int part) {
  const QList<QLabel*> parts = StatusLabels(win);
  return part >= 1 && part <= parts.size() ? parts[part - 1]->width() : 0;
}

std::string EditorText(int handle) { return detail::EditorText(handle); }

bool DialogShown(int dialog) {
  const QWidget* widget = detail::DialogWidget(dialog);
  return widget && widget->isVisible();
}

std::string DialogTitle(int dialog) {
  const QWidget* widget = detail::DialogWidget(dialog);
  // Goes through window(), so a dialog embedded as a tab page reports the title of the window
  // around it.
  return widget ? widget->window()->windowTitle().toStdString() : std::string();
}

QWidget* DialogWidget(int dialog) { return detail::DialogWidget(dialog); }

QWidget* FieldWidget(int dialog, int field) { return detail::FieldWidget(dialog, field); }

namespace {

// Measures the window that contains the widget, so a page inside a tab is judged by the whole
// dialog around it. A null widget gives a default result.
ScreenFit FitOf(QWidget* widget) {
  if (!widget) return {};
  QWidget* window = widget->window();
  // Lets pending layout and resize events take effect, as the sizes read below would otherwise be
  // those from before them.
  QApplication::processEvents();
  ScreenFit fit;
  fit.size = window->size();
  fit.on_screen = window->isVisible() && detail::ScreenArea(window).contains(QRect(window->pos(), window->size()));
  // findChildren also descends into windows owned by this one, hence the check that an area
  // belongs to this very window. A scroll bar whose maximum is above 0 means that the fields do
  // not fit in the area.
  for (const QScrollArea* area : window->findChildren<QScrollArea*>("kitFieldsArea"))
    if (area->window() == window && area->isVisible())
      fit.scrolls = fit.scrolls || area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
  return fit;
}

}  // namespace

ScreenFit WindowFit(int handle) { return FitOf(detail::WindowWidget(handle)); }

ScreenFit DialogFit(int dialog) { return FitOf(detail::DialogWidget(dialog)); }

bool FieldShownWhole(int dialog, int field) {
  QWidget* widget = detail::FieldWidget(dialog, field);
  if (!widget) return false;
  QApplication::processEvents();
  auto* line = qobject_cast<QLineEdit*>(widget);
  // For a spin box the inner line edit is measured, so the width taken by the arrows is not
  // counted as room for the text.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) line = spin->findChild<QLineEdit*>();
  if (line) {
    // The room of the text: the line less its frame and the margins QLineEdit keeps on each side.
    const int frame = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, line) : 0;
    const QMargins margins = line->textMargins();
    const int room = line->width() - 2 * (frame + 2) - margins.left() - margins.right();
    return line->fontMetrics().horizontalAdvance(line->text()) <= room;
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    const QSize text = label->fontMetrics().size(Qt::TextSingleLine, label->text());
    return text.width() <= label->contentsRect().width() && text.height() <= label->contentsRect().height();
  }
  // Other widgets are judged by the width they ask for; their height is not considered.
  return widget->width() >= widget->sizeHint().width();
}

bool CellShownWhole(int dialog, int grid, int column, int row) {
  auto* table = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  if (!table || row < 1 || row > table->rowCount() || column < 1 || column > table->columnCount()) return false;
  QApplication::processEvents();
  const QModelIndex index = table->model()->index(row - 1, column - 1);
  // The size is asked of the cell's own delegate, which also allows for things like a check box
  // beside the text, so the result is not a matter of text width alone.
  QStyleOptionViewItem option;
  option.initFrom(table->viewport());
  option.font = table->font();
  option.features |= QStyleOptionViewItem::HasDisplay;
  const QSize need = table->itemDelegateForIndex(index)->sizeHint(option, index);
  return need.width() <= table->columnWidth(column - 1) && need.height() <= table->rowHeight(row - 1);
}

bool HeadingShownWhole(int dialog, int grid, int column) {
  auto* table = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  if (!table || column < 1 || column > table->columnCount()) return false;
  QApplication::processEvents();
  const QHeaderView* header = table->horizontalHeader();
  QStyleOptionHeader option;
  option.initFrom(header);
  option.text = table->model()->headerData(column - 1, Qt::Horizontal).toString();
  option.section = column - 1;
  // The style works out the size from the text in the option, including its own margins. Just the
  // width is compared, as the columns are what can be too narrow.
  const QSize need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
  return need.width() <= header->sectionSize(column - 1);
}

// Create it before the kit starts its application: Qt reads the platform variable at that moment
// and not later. The process id in the file name keeps test programs running side by side from
// overwriting each other's configuration.
SmallScreen::SmallScreen()
    : platform_(runtime_system::get_environment_variable("QT_QPA_PLATFORM")),
      configuration_(QDir::temp().filePath(QString("kit-small-screen-%1.json").arg(QCoreApplication::applicationPid()))
                         .toStdString()) {
  WKitShutdown();
  // The unnamed stream is destroyed at the end of this statement, which closes the file, so it is
  // complete before the variable points to it.
  std::ofstream(configuration_) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1366, "height": 768, )"
                                   R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configuration_).c_str(), 1);
}

SmallScreen::~SmallScreen() {
  // A variable that was not set before is removed instead of being left empty, so later starts see
  // the environment as it was.
  if (platform_) setenv("QT_QPA_PLATFORM", platform_->c_str(), 1);
  else unsetenv("QT_QPA_PLATFORM");
  std::remove(configuration_.c_str());
}

// Shows each registered dialog that is not on screen, measures it and puts it back as it was
// found: hidden if it was loaded, unloaded if not. Dialogs already visible are measured in place.
std::vector<std::pair<int, ScreenFit>> RegisteredDialogFits() {
  std::vector<std::pair<int, ScreenFit>> fits;
  const std::vector<int> tables = detail::RegisteredDialogs();
  // Tab pages are registered as dialogs too, but they appear inside another dialog. They are
  // collected over all tables first, since a page may come before the dialog that holds it.
  std::set<int> pages;
  for (const int id : tables)
    for (const DialogField& field : detail::DialogTableOf(id)->fields)
      if (field.kind == FieldTab) pages.insert(field.pages.begin(), field.pages.end());
  const int current = detail::CurrentDialog();
  for (const int id : tables) {
    if (pages.count(id)) continue;
    const QWidget* loaded = detail::DialogWidget(id);
    if (loaded && loaded->isVisible()) {
      fits.emplace_back(id, DialogFit(id));
      continue;
    }
    WDialogLoad(id);
    WDialogShow(DialogModeless);
    fits.emplace_back(id, DialogFit(id));
    // The pointer was taken before the load, so it tells whether the dialog existed earlier.
    if (loaded) WDialogHide();
    else WDialogUnload(id);
  }
  if (current != 0) WDialogSelect(current);
  return fits;
}


// Reads through the kit's own call, so a test sees what the program would get; the text stays
// empty if that call writes nothing.
std::string FieldText(int dialog, int field) {
  std::string text;
  OnDialog(dialog, [&] { WDialogGetString(field, text); });
  return text;
}

int FieldChecked(int dialog, int field) {
  const auto* button = qobject_cast<QAbstractButton*>(detail::FieldWidget(dialog, field));
  return button && button->isChecked() ? 1 : 0;
}

int FieldOption(int dialog, int field) {
  int option = 0;
  OnDialog(dialog, [&] { WDialogGetMenu(field, option); });
  return option;
}

// Gives the state the kit has recorded, not the widget's flags; -1 means that the dialog is not
// loaded or has no such field.
int FieldState(int dialog, int field) {
  const detail::Dialog* loaded = detail::LoadedDialog(dialog);
  if (!loaded || !loaded->fields.count(field)) return -1;
  return loaded->fields.at(field).state;
}

int GridRows(int dialog, int grid) {
  const auto* widget = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  return widget ? widget->rowCount() : 0;
}

std::string CellText(int dialog, int grid, int column, int row) {
  const QTableWidgetItem* cell = GridCell(dialog, grid, column, row);
  return cell ? cell->text().toStdString() : std::string();
}

int CellChecked(int dialog, int grid, int column, int row) {
  int state = 0;
  OnDialog(dialog, [&] { WGridGetCellCheckBox(grid, column, row, state); });
  return state;
}

int CellState(int dialog, int grid, int column, int row) {
  const auto* widget = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  // GridCell serves as the range check here, so a cell without an item also gives -1.
  return widget && GridCell(dialog, grid, column, row) ? widget->CellState(column, row) : -1;
}

// -1 says that the cell has no colour of its own and is drawn in the default one.
int CellTextColour(int dialog, int grid, int column, int row) {
  const QTableWidgetItem* cell = GridCell(dialog, grid, column, row);
  const QVariant colour = cell ? cell->data(Qt::ForegroundRole) : QVariant();
  return colour.isValid() ? detail::NumberOf(colour.value<QBrush>().color()) : -1;
}

int CellBackground(int dialog, int grid, int column, int row) {
  const QTableWidgetItem* cell = GridCell(dialog, grid, column, row);
  const QVariant colour = cell ? cell->data(Qt::BackgroundRole) : QVariant();
  return colour.isValid() ? detail::NumberOf(colour.value<QBrush>().color()) : -1;
}

std::string RowLabel(int dialog, int grid, int row) {
  const auto* widget = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  if (!widget || row < 1 || row > widget->rowCount()) return {};
  const QTableWidgetItem* label = widget->verticalHeaderItem(row - 1);
  // Without a header item Qt shows the row's number, so that number is returned: row 3 reads "3".
  return label ? label->text().toStdString() : std::to_string(row);
}

std::string ColumnLabel(int dialog, int grid, int column) {
  const auto* widget = dynamic_cast<detail::KitGrid*>(detail::FieldWidget(dialog, grid));
  if (!widget || column < 1 || column > widget->columnCount()) return {};
  const QTableWidgetItem* label = widget->horizontalHeaderItem(column - 1);
  return label ? label->text().toStdString() : std::string();
}

std::string HelpFile() { return detail::HelpFileShown(); }

std::string HelpTopic() { return detail::HelpTopicShown(); }

// Plain text without the page's markup; empty when there is no viewer or it has no browser of that
// name.
std::string HelpText() {
  const QWidget* viewer = detail::HelpViewer();
  const auto* browser = viewer ? viewer->findChild<QTextBrowser*>("helpBrowser") : nullptr;
  return browser ? browser->toPlainText().toStdString() : std::string();
}

// ---------------------------------------------------------------- images and printing

void PrintToFile(const std::string& pdf) { detail::SetPrinterFile(pdf); }

// Renders the widget itself rather than copying the screen, so windows lying over it do not appear
// in the picture. An unknown handle gives a null image.
QImage GrabWindow(int handle) {
  QWidget* widget = WindowWidget(handle);
  return widget ? widget->grab().toImage() : QImage();
}

// False covers both an unknown window and a file that could not be written.
bool GrabWindowToPng(int handle, const std::string& path) {
  const QImage image = GrabWindow(handle);
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

QImage GrabDialog(int dialog) {
  QWidget* widget = detail::DialogWidget(dialog);
  return widget ? widget->grab().toImage() : QImage();
}

bool GrabDialogToPng(int dialog, const std::string& path) {
  const QImage image = GrabDialog(dialog);
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

// ---------------------------------------------------------------- OpenGL canvas

std::string GlBackEnd() { return detail::GlBackEnd(); }

QImage GlPicture(int target, int handle, int field) { return detail::TargetPicture(target, handle, field); }

QWidget* GlCanvas(int target, int handle, int field) { return detail::TargetCanvas(target, handle, field); }

// Sends to the canvas itself, not to the pane around it as SendMouse does; the position is
// relative to the canvas.
void SendCanvasMouse(int target, int handle, int field, QEvent::Type type, Qt::MouseButton button, QPointF at) {
  QWidget* canvas = detail::TargetCanvas(target, handle, field);
  if (!canvas) return;
  if (type == QEvent::Wheel) {  // a step towards the user
    // Qt counts wheel movement in eighths of a degree, so 120 is one usual notch of 15 degrees.
    // The button passed in is ignored for a wheel event.
    QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &event);
    return;
  }
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, at, canvas->mapToGlobal(at), changed, held, Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &event);
}

}  // namespace gui::testing
