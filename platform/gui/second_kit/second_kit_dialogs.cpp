// The second kit's dialogs built item by item, laid out in dialog units of
// their font, and its message boxes and file, colour and font choice over the
// layer's standard dialogs.

#include "second_kit.h"
#include "second_kit_internal.h"

#include "gui_kit.h"
#include "gui_kit_internal.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace second_kit {
namespace {

// Padded counts this length in UTF-8 bytes, and a longer text is kept whole.
constexpr int kEditTextLength = 256;  // edit texts come back blank-padded to this length
constexpr int kMargin = 7;            // dialog units around the items
constexpr int kGap = 2;               // dialog units between items placed one under another
// The number is red + 256 green + 65536 blue: 128 + 256 * 128 + 65536 * 128 = 8421504, half of
// full strength in each part.
constexpr int kGreyColour = 8421504;  // where the colour chooser starts the first time

// Shows the arrow over a dialog while the busy cursor of a running command is up.
class ArrowWhileAsking {
 public:
  // Qt keeps override cursors on a stack. The arrow is pushed only when a cursor is already there,
  // and busy_ remembers it, so the destructor pops exactly what was pushed and the busy cursor
  // comes back.
  ArrowWhileAsking() : busy_(QGuiApplication::overrideCursor() != nullptr) {
    if (busy_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileAsking() {
    if (busy_) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would pop the cursor stack a second time, so the object stays in the scope that asks
  // the question.
  ArrowWhileAsking(const ArrowWhileAsking&) = delete;
  ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

 private:
  bool busy_;
};

struct Dialogs {
  // Keyed by DialogItem::live. The QPointer turns null when Qt destroys the widget, so a lookup
  // after that gives null and not a dangling pointer.
  std::map<int, QPointer<QWidget>> controls;   // live number: the control of an item
  // Starts at 1 and only counts up, so a record with live 0 matches no control and a number from
  // an earlier dialog does not find a newer one.
  int next_live = 1;
  // The innermost modal dialog in progress. dialog_box saves the previous one and puts it back,
  // because a callback may open a further dialog.
  QPointer<QDialog> modal;
  int last_colour = kGreyColour;
};

Dialogs dialogs;

// An item's place and size in dialog units.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The buttons whose kind is also the number dialog_box returns. Layout also ends an open group box
// at one of them.
bool IsButton(int kind) { return kind == ItemOk || kind == ItemCancel || kind == ItemYes || kind == ItemNo; }

// Sizes in dialog units; Layout replaces the zero position. A group's height of 0 is filled in by
// Layout's second pass unless the item gives one, and the 80 of radio buttons and check boxes is a
// minimum that dialog_box may widen.
Box DefaultSize(int kind) {
  switch (kind) {
    case ItemOk:
    case ItemCancel:
    case ItemYes:
    case ItemNo:
    case ItemPushButton: return {0, 0, 40, 12};
    case ItemGroup: return {0, 0, 100, 0};
    case ItemRadio:
    case ItemCheck: return {0, 0, 80, 10};
    case ItemEdit: return {0, 0, 80, 12};
    case ItemList: return {0, 0, 80, 40};
    case ItemScrollBar: return {0, 0, 80, 10};
    default: return {0, 0, 80, 8};
  }
}

// The places of the items: given, or under the item before (inside a group box whose height is
// left to the kit); a group box without a height encloses the items up to the next group box or
// dialog button.
std::vector<Box> Layout(std::span<DialogItem> items) {
  std::vector<Box> boxes;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const DialogItem& item = items[k];
    Box box = DefaultSize(item.kind);
    // Only a group without a height takes the next item inside its frame; under a group with a
    // given height the next item goes below the frame.
    const bool open_group = k > 0 && items[k - 1].kind == ItemGroup && !items[k - 1].height;
    if (k == 0) {
      box.x = kMargin;
      box.y = kMargin;
    } else if (open_group) {
      box.x = boxes.back().x + 6;
      box.y = boxes.back().y + 11;
    } else {
      box.x = boxes.back().x;
      box.y = boxes.back().y + boxes.back().height + kGap;
    }
    // Each given value replaces only its own default, so an item may fix x and still flow
    // downwards in y. Later items follow from the resulting box.
    if (item.x) box.x = *item.x;
    if (item.y) box.y = *item.y;
    if (item.width) box.width = *item.width;
    if (item.height) box.height = *item.height;
    boxes.push_back(box);
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].kind != ItemGroup || items[k].height) continue;
    // The smallest height of an open group is 12, which is what a group with nothing in it gets.
    int bottom = boxes[k].y + 12;
    for (std::size_t m = k + 1; m < items.size() && items[m].kind != ItemGroup && !IsButton(items[m].kind); ++m)
      bottom = std::max(bottom, boxes[m].y + boxes[m].height + 4);
    boxes[k].height = bottom - boxes[k].y;
  }
  return boxes;
}

std::string Padded(const QString& text) {
  std::string padded = text.toStdString();
  if (padded.size() < kEditTextLength) padded.resize(kEditTextLength, ' ');
  return padded;
}

// Removes the blanks that Padded added, so a record read back from one dialog can be shown again
// without a long blank tail in the field.
QString Shown(const std::string& text) { return QString::fromStdString(gui::detail::TrimRight(text)); }

// A number field: a line of free text with a spinner whose arrows step the number it holds
// within the bounds; what the user types is kept as typed.
class NumberField : public QAbstractSpinBox {
 public:
  // The first text comes from the record's text, then from value, and for an integer field finally
  // from state. An integer field with blank text and value 2.6 shows "3"; a real field with
  // neither text nor value starts empty.
  NumberField(const DialogItem& item, QWidget* parent)
      : QAbstractSpinBox(parent), integer_(item.value_type == ValueInteger), low_(item.low), high_(item.high),
        step_(item.step), format_(item.format) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QString text = Shown(item.text).trimmed();
    if (text.isEmpty() && item.value) text = Written(*item.value);
    if (text.isEmpty() && integer_) text = QString::number(item.state);
    lineEdit()->setText(text);
  }

  // Makes the base class's protected line edit reachable for EditLine.
  QLineEdit* Line() const { return lineEdit(); }

  // Accepting everything keeps the spin box from refusing keystrokes. Bounds apply only when an
  // arrow is used.
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

  // Steps from the number in the line, or from the lower bound when ReadReal cannot read it. With
  // bounds 0 to 1 and step 0.4, one step up from 0.8 gives 1.2, which is held at 1.
  void stepBy(int steps) override {
    double value = 0.0;
    if (!gui::detail::ReadReal(lineEdit()->text().toStdString(), value)) value = low_;
    value += steps * step_;
    // Bounds count only when high lies above low, so the default 0 and 0 means no limit. The test
    // also keeps std::clamp within its requirement that low is not above high.
    if (high_ > low_) value = std::clamp(value, low_, high_);
    lineEdit()->setText(Written(value));
  }

 protected:
  // Both arrows stay active even at a bound; stepBy holds the number there.
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  QString Written(double value) const {
    if (integer_) return QString::number(std::lround(value));
    return QString::fromStdString(gui::detail::FormatReal(value, format_));
  }

  bool integer_;
  double low_;
  double high_;
  double step_;
  std::string format_;
};

// Gives the line of either edit control, and null for other kinds. NumberField needs dynamic_cast
// because it has no Q_OBJECT of its own for qobject_cast to recognise.
QLineEdit* EditLine(QWidget* control) {
  if (auto* number = dynamic_cast<NumberField*>(control)) return number->Line();
  return qobject_cast<QLineEdit*>(control);
}

QString DefaultCaption(int kind) {
  switch (kind) {
    case ItemOk: return "OK";
    case ItemCancel: return "Cancel";
    case ItemYes: return "YES";
    case ItemNo: return "NO";
    default: return {};
  }
}

// Makes the control of an item; finish closes the dialog with a number.
QWidget* MakeControl(std::span<DialogItem> items, int k, QDialog* dialog, int dialog_handle,
                     const std::function<void(int)>& finish) {
  DialogItem& item = items[k - 1];
  const QString caption = item.caption.empty() ? DefaultCaption(item.kind) : Shown(item.caption);
  switch (item.kind) {
    case ItemOk:
    case ItemCancel:
    case ItemYes:
    case ItemNo: {
      auto* button = new QPushButton(caption, dialog);
      // Qt makes a push button in a dialog an auto-default button, which would take the Enter key
      // when focused. Switched off, Enter goes to the OK button.
      button->setAutoDefault(false);
      button->setDefault(item.kind == ItemOk);
      QObject::connect(button, &QPushButton::clicked, dialog, [finish, control = item.control] { finish(control); });
      return button;
    }
    case ItemPushButton: {
      auto* button = new QPushButton(caption, dialog);
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, dialog, [items, k, dialog_handle, finish] {
        const DialogItem& pressed = items[k - 1];
        // Read from the record at each press, so a callback replaced while the dialog is open
        // takes effect. The local copy keeps the routine alive should it change its own record
        // while running.
        const ItemRoutine routine = pressed.callback;
        if (!routine || routine(dialog_handle, items, k) == 0) finish(pressed.control);
      });
      return button;
    }
    case ItemGroup: return new QGroupBox(caption, dialog);
    case ItemRadio: {
      auto* radio = new QRadioButton(caption, dialog);
      radio->setChecked(item.state == 1);
      return radio;
    }
    case ItemCheck: {
      auto* check = new QCheckBox(caption, dialog);
      check->setChecked(item.state == 1);
      return check;
    }
    case ItemEdit: {
      if (item.value_type != ValueText) return new NumberField(item, dialog);
      // A text longer than its field shows from its start, where a number's first digits are.
      auto* line = new QLineEdit(Shown(item.text), dialog);
      line->setCursorPosition(0);
      return line;
    }
    case ItemList: {
      auto* list = new QListWidget(dialog);
      for (const std::string& line : item.lines) list->addItem(Shown(line));
      // Records count lines from 1, Qt counts rows from 0. A state of 0 or beyond the last line
      // selects nothing here.
      if (item.state >= 1 && item.state <= list->count()) list->setCurrentRow(item.state - 1);
      return list;
    }
    case ItemScrollBar: {
      auto* bar = new QScrollBar(Qt::Horizontal, dialog);
      // The range must be set before the value, since the bar forces its value into the current
      // range.
      bar->setRange(static_cast<int>(item.low), static_cast<int>(item.high));
      bar->setSingleStep(1);
      // A step below 1 would truncate to 0 and leave page clicks without effect, so 1 is the
      // least.
      bar->setPageStep(std::max(1, static_cast<int>(item.step)));
      bar->setValue(item.state);
      // Connected after setValue, so the initial position does not call the routine. Each later
      // move writes the state first, which lets the routine read the new position from the record;
      // its return value is ignored.
      QObject::connect(bar, &QScrollBar::valueChanged, dialog, [items, k, dialog_handle](int position) {
        items[k - 1].state = position;
        const ItemRoutine routine = items[k - 1].callback;
        if (routine) routine(dialog_handle, items, k);
      });
      return bar;
    }
    default: {
      auto* label = new QLabel(caption, dialog);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
  }
}

// Copies what the controls show into the records.
void CopyBack(std::span<DialogItem> items) {
  for (DialogItem& item : items) {
    QWidget* control = detail::ItemControl(item);
    if (!control) continue;
    if (QLineEdit* line = EditLine(control)) {
      item.text = Padded(line->text());
      int integer = 0;
      // A text that does not read as an integer leaves state as it was, while the text is still
      // returned as typed. For a real field only the text comes back; value is not updated.
      if (item.value_type == ValueInteger && gui::detail::ReadInteger(line->text().toStdString(), integer))
        item.state = integer;
    } else if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
      item.state = button->isChecked() ? 1 : 0;
    } else if (auto* bar = qobject_cast<QScrollBar*>(control)) {
      item.state = bar->value();
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      // Qt reports row -1 when no line is chosen, which becomes state 0.
      item.state = list->currentRow() + 1;
    }
  }
}

// Places the dialog at fractions of its parent's width and height from the parent's corner.
void Place(QDialog* dialog, const DialogPlacement& placement) {
  const QWidget* parent = detail::ParentWidget(placement.parent);
  const QRect area = parent ? parent->frameGeometry() : QGuiApplication::primaryScreen()->geometry();
  dialog->move(area.left() + static_cast<int>(std::lround(placement.x * area.width())),
               area.top() + static_cast<int>(std::lround(placement.y * area.height())));
}

}  // namespace

// ---------------------------------------------------------------- shared with the other sources

namespace detail {

QDialog* ModalItemDialog() { return dialogs.modal; }

// Null when the item is not on display: its live number is 0 or unknown, or the widget has been
// destroyed.
QWidget* ItemControl(const DialogItem& item) {
  const auto found = dialogs.controls.find(item.live);
  return found == dialogs.controls.end() ? nullptr : found->second.data();
}

QFont DialogFont(int font) { return font != 0 ? QtFont(FontOf(font)) : QApplication::font(); }

// Rejecting the innermost modal dialog ends its exec, so the waiting dialog_box call returns
// ResultCancel. next_live is not reset, so numbers still held in old records cannot match a
// control made later.
void ResetDialogs() {
  if (dialogs.modal) dialogs.modal->reject();
  dialogs.controls.clear();
  dialogs.last_colour = kGreyColour;
}

}  // namespace detail

// ---------------------------------------------------------------- dialogs

int set_dialog_item(DialogItem& item, int kind, const ItemSettings& settings) {
  static const std::vector<int> kinds = {ItemOk, ItemCancel, ItemYes, ItemNo, ItemGroup, ItemPushButton,
                                         ItemRadio, ItemCheck, ItemEdit, ItemList, ItemStatic, ItemScrollBar};
  // An unknown kind empties the record, so nothing from an earlier use of it remains.
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
    item = {};
    return 1;
  }
  // The whole record is replaced, which also sets live to 0: redefining an item cuts its link to a
  // control on display.
  item = {.kind = kind, .flags = settings.flags, .caption = settings.caption, .text = settings.text,
          .state = settings.state, .x = settings.x, .y = settings.y, .width = settings.width,
          .height = settings.height, .callback = settings.callback, .font = settings.font,
          .value_type = settings.value_type, .low = settings.low, .high = settings.high, .step = settings.step,
          .format = settings.format, .value = settings.value, .lines = settings.lines};
  item.control = kind == ItemOk || kind == ItemCancel || kind == ItemYes || kind == ItemNo ? kind : 0;
  // A push button given the number 1, 6 or 7 ends the dialog like OK, Yes or No, including the
  // copying back of contents. Left at 0, it is numbered by dialog_box.
  if (kind == ItemPushButton && settings.control) item.control = *settings.control;
  return 0;
}

int dialog_box(std::span<DialogItem> items, const std::string& title, const DialogPlacement& placement) {
  initialize_realwin();
  // Gives a number to items that have none: the third item gets 1024 + 3 = 1027. A number of 0
  // could not close a modal dialog distinguishably, as Qt uses 0 for a rejected one.
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k].control == 0) items[k].control = 1024 + static_cast<int>(k) + 1;
  // Taken after numbering, so restoring the records keeps their control numbers while undoing
  // changes made by callbacks and scroll bars.
  const std::vector<DialogItem> before(items.begin(), items.end());

  auto* dialog = new QDialog(detail::ParentWidget(placement.parent));
  if (placement.modeless) {
    // A modeless dialog outlives the call: its controls work on records of their own.
    auto* kept = new std::vector<DialogItem>(before);
    // The copy is owned by the dialog in effect: it is freed when the dialog is destroyed, not
    // when this call returns.
    QObject::connect(dialog, &QObject::destroyed, [kept] { delete kept; });
    items = *kept;
  }
  dialog->setWindowTitle(Shown(title));
  dialog->setProperty("kitItemDialog", true);
  const QFont font = detail::DialogFont(placement.font);
  dialog->setFont(font);
  const QFontMetricsF metrics(font);
  // With an average character width of 6 pixels and a height of 16, the units are 1.5 and 2
  // pixels, so a 40 x 12 button becomes 60 x 24 pixels.
  const double unit_x = metrics.averageCharWidth() / 4.0;
  const double unit_y = metrics.height() / 8.0;
  const auto pixels_x = [unit_x](int units) { return static_cast<int>(std::lround(units * unit_x)); };
  const auto pixels_y = [unit_y](int units) { return static_cast<int>(std::lround(units * unit_y)); };
  const int handle = detail::AddWindow({.frame = dialog});

  // Ending a modal dialog hands the number to exec below. A modeless dialog has no waiting caller,
  // so its window is destroyed and the number is dropped.
  const std::function<void(int)> finish = [dialog, modeless = placement.modeless, handle](int control) {
    if (modeless)
      destroy_window(handle);
    else
      dialog->done(control);
  };
  std::vector<Box> boxes = Layout(items);
  QButtonGroup* radios = nullptr;
  int right = 0;
  int bottom = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    DialogItem& item = items[k];
    QWidget* control = MakeControl(items, static_cast<int>(k) + 1, dialog, handle, finish);
    // Must come before the size hint is asked for, so that the width is measured in the item's own
    // font.
    if (item.font != 0) control->setFont(detail::QtFont(detail::FontOf(item.font)));
    Box& box = boxes[k];
    // Rounded up so that the caption is not cut: a hint of 130 pixels at 1.5 pixels a unit needs
    // 87 units. The box is widened before right is computed, so the dialog grows with it.
    if ((item.kind == ItemCheck || item.kind == ItemRadio) && !item.width)  // as wide as its text needs
      box.width = std::max(box.width, static_cast<int>(std::ceil(control->sizeHint().width() / unit_x)));
    control->setGeometry(pixels_x(box.x), pixels_y(box.y), pixels_x(box.width), pixels_y(box.height));
    // A group box is a sibling of the items it frames, not their parent. Sent to the back, it
    // cannot cover controls or take their mouse clicks.
    if (item.kind == ItemGroup) control->lower();
    // Radio buttons join the current button group until another item without ItemNoGroup ends it;
    // the next radio button then opens a new one. Without explicit groups Qt would make all radio
    // buttons of the dialog exclusive, since they share one parent.
    if (item.kind == ItemRadio) {
      if (!radios) radios = new QButtonGroup(dialog);
      radios->addButton(static_cast<QRadioButton*>(control));
    } else if (!(item.flags & ItemNoGroup)) {
      radios = nullptr;
    }
    control->setProperty("kitItem", static_cast<int>(k) + 1);
    // Links record and control, which lets update_dialog_item_s and CopyBack find the widget from
    // the record alone.
    item.live = dialogs.next_live++;
    dialogs.controls[item.live] = control;
    right = std::max(right, box.x + box.width);
    bottom = std::max(bottom, box.y + box.height);
  }
  const int width = placement.width > 0 ? placement.width : right + kMargin;
  const int height = placement.height ? *placement.height : bottom + kMargin;
  dialog->setFixedSize(pixels_x(width), pixels_y(height));
  Place(dialog, placement);

  // For a modeless dialog the live numbers are in the kept copy, which callbacks receive; the
  // caller's own records are not linked to the controls.
  if (placement.modeless) {
    dialog->show();
    return handle;
  }
  const QPointer<QDialog> previous = dialogs.modal;
  dialogs.modal = dialog;
  const ArrowWhileAsking arrow;
  const int code = dialog->exec();
  dialogs.modal = previous;
  // Escape and the close box reject the dialog, which Qt reports as 0; the Cancel button already
  // ends it with 2. Both become ResultCancel.
  const int result = code == QDialog::Rejected ? ResultCancel : code;
  // The contents must be read while the widgets exist and the live numbers are still set, so this
  // comes before both are cleared below.
  if (result == ResultOk || result == ResultYes || result == ResultNo)
    CopyBack(items);
  else
    std::copy(before.begin(), before.end(), items.begin());
  for (DialogItem& item : items) {
    dialogs.controls.erase(item.live);
    item.live = 0;
  }
  destroy_window(handle);
  return result;
}

// The record changes even when no control shows the item. The casts pick the action that fits the
// control and give null for a null pointer, so a field without meaning for the kind changes only
// the record.
void update_dialog_item_s(DialogItem& item, const ItemUpdate& update) {
  QWidget* control = detail::ItemControl(item);
  if (update.caption) {
    item.caption = *update.caption;
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(Shown(item.caption));
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(Shown(item.caption));
    if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(Shown(item.caption));
  }
  if (update.text) {
    item.text = *update.text;
    if (QLineEdit* line = control ? EditLine(control) : nullptr) {
      line->setText(Shown(item.text));
      line->setCursorPosition(0);
    }
  }
  if (update.state) {
    item.state = *update.state;
    // Keeps a scroll bar from reporting the change through valueChanged, which would call the
    // item's routine again from within its own update.
    const QSignalBlocker quiet(control);
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable())
      button->setChecked(item.state == 1);
    if (auto* bar = qobject_cast<QScrollBar*>(control)) bar->setValue(item.state);
    if (auto* list = qobject_cast<QListWidget*>(control)) list->setCurrentRow(item.state - 1);
  }
  // Paints immediately rather than on return to the event loop, so changes made during a long
  // callback are visible while it runs.
  if (control) control->repaint();
}

// ---------------------------------------------------------------- standard dialogs

int message_box(const std::string& text, const std::string& title, int style) {
  // The lowest hexadecimal digit selects the buttons and the next one the icon: BoxYesNo +
  // BoxIconQuestion is 0x24, split into 4 and 0x20. Other button values give a plain OK box, other
  // icon values no icon number.
  const int buttons = style & 0xf;
  const int icons = style & 0xf0;
  const int box = buttons == BoxYesNo ? gui::BoxYesNo : buttons == BoxOkCancel ? gui::BoxOkCancel : gui::BoxOk;
  const int icon = icons == BoxIconStop ? gui::IconStop
                   : icons == BoxIconQuestion ? gui::IconQuestion
                   : icons == BoxIconExclamation ? gui::IconExclamation
                   : icons == BoxIconInformation ? gui::IconInformation : 0;
  const ArrowWhileAsking arrow;
  gui::WMessageBox(box, icon, 1, text, title);
  // Any ending other than the first button counts as No or Cancel; a box with only OK returns
  // ResultOk however it ends.
  const bool first = gui::WDialogExitButton() == 1;
  if (box == gui::BoxYesNo) return first ? ResultYes : ResultNo;
  if (box == gui::BoxOkCancel) return first ? ResultOk : ResultCancel;
  return ResultOk;
}

namespace {

// The proposed name with its folder: the name's own, else the directory.
std::string Proposed(const std::string& name, const std::string& directory) {
  const std::string file = gui::detail::TrimRight(name);
  std::string folder = gui::detail::TrimRight(directory);
  if (file.find_first_of("/\\") != std::string::npos || folder.empty()) return file;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + file;
}

// Works on a copy and writes name only after a choice is confirmed, so cancelling leaves the
// caller's proposal intact.
int ChooseFile(std::string& name, const std::string& title, const std::string& directory,
               const std::string& description, const std::string& pattern, int flags) {
  std::string chosen = Proposed(name, directory);
  const ArrowWhileAsking arrow;
  gui::WSelectFile(gui::detail::TrimRight(description) + "|" + gui::detail::TrimRight(pattern) + "|", flags,
                   chosen, title);
  if (!gui::WCommonDialogResult()) return 0;
  name = chosen;
  return 1;
}

}  // namespace

int get_open_file_name(std::string& name, const std::string& title, const std::string& directory,
                       const std::string& description, const std::string& pattern, int flags) {
  initialize_realwin();
  // A second copy is needed here because the user can still decline after choosing; name changes
  // only once the question about creating the file is settled.
  std::string chosen = name;
  if (!ChooseFile(chosen, title, directory, description, pattern,
                  flags & FileMustExist ? gui::SelectMustExist : 0))
    return 0;
  // Forward slashes serve only the existence test; the caller receives the path as it was chosen.
  const QString path = QString::fromStdString(chosen).replace('\\', '/');
  if ((flags & FileCreatePrompt) && !QFileInfo::exists(path) &&
      message_box("The file " + chosen + " does not exist. Create it?", gui::detail::TrimRight(title),
                  BoxYesNo + BoxIconQuestion) != ResultYes)
    return 0;
  name = chosen;
  return 1;
}

int get_save_file_name(std::string& name, const std::string& title, const std::string& directory,
                       const std::string& description, const std::string& pattern) {
  initialize_realwin();
  return ChooseFile(name, title, directory, description, pattern, gui::SelectSave + gui::SelectPrompt);
}

// The colour and font choosers are titled with the program's prompt.
int choose_color(const std::string& title) {
  initialize_realwin();
  const ArrowWhileAsking arrow;
  QColorDialog dialog(gui::detail::ColourOf(dialogs.last_colour), gui::detail::DialogParent());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(Shown(title));
  // Cancelling leaves last_colour alone, so the next chooser still opens on the last confirmed
  // colour. -1 cannot be mistaken for a colour, as those start at 0.
  if (dialog.exec() != QDialog::Accepted) return -1;
  dialogs.last_colour = gui::detail::NumberOf(dialog.selectedColor());
  return dialogs.last_colour;
}

// The first argument is not used. An empty face or a size of 0 in the starting font leaves that
// part of the application font in place.
int choose_font(int, const std::string& title, int font) {
  initialize_realwin();
  const FontData start = detail::FontOf(font);
  QFont shown = QApplication::font();
  if (!start.face.empty()) shown.setFamily(gui::detail::FamilyFor(QString::fromStdString(start.face)));
  if (start.points > 0) shown.setPointSize(start.points);
  shown.setBold(start.bold);
  shown.setItalic(start.italic);
  const ArrowWhileAsking arrow;
  QFontDialog dialog(shown, gui::detail::DialogParent());
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(Shown(title));
  if (dialog.exec() != QDialog::Accepted) return 0;
  const QFont chosen = dialog.selectedFont();
  // Family, size, italic and bold come from the chooser; underline, strikeout and angle are
  // carried over from the starting font.
  return select_font(chosen.family().toStdString(), chosen.pointSize(), chosen.italic(), start.underline,
                     start.strikeout, chosen.bold(), start.angle);
}

}  // namespace second_kit
