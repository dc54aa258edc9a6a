// The kit's dialogs: tables, loading and layout, showing, and the messages
// of their push buttons, field changes and tab changes.

#include "gui_kit.h"
#include "gui_kit_dialog_internal.h"
#include "gui_kit_internal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace gui {
namespace detail {
namespace {

// Tags on the widgets lead from a widget back to its numbers. BuildBody puts kitDialog on the
// bodies and on each control, and kitField on controls alone, so a valid kitField marks a widget
// as a field.
const char* const kDialogProperty = "kitDialog";
const char* const kFieldProperty = "kitField";
const char* const kFocusProperty = "kitFocus";  // the focus policy a control has when not read-only
// Number of the page a tab control showed last. The tab handler needs it because Qt reports just
// the new index, while the message also names the page that was left.
const char* const kLastPageProperty = "kitLastPage";

// State shared by the functions below. Both maps keep their entries in place when others are
// added, so a Dialog reference stays good while pages are loaded beside it. It ends when that
// entry is erased. Tables stay registered when a dialog is unloaded.
struct Dialogs {
  std::map<int, DialogTable> tables;
  std::map<int, Dialog> loaded;
  int current = 0;
  bool tracking_focus = false;
  std::vector<int> modal;  // the dialogs in modal shows, the innermost last
  int modal_shows = 0;     // modal shows begun
};

Dialogs dialogs;

// Null for an unregistered number. Registering the number again overwrites the table in place, so
// the pointer then shows the new contents.
const DialogTable* TableOf(int dialog_id) {
  const auto found = dialogs.tables.find(dialog_id);
  return found == dialogs.tables.end() ? nullptr : &found->second;
}

// The kinds whose caption becomes a separate label in front of the control. Buttons, check boxes,
// radio buttons, static texts and group boxes draw their caption themselves. BuildContainer also
// uses this to find a static text that serves as a label.
bool IsInput(int kind) {
  switch (kind) {
    case FieldText: case FieldInteger: case FieldReal: case FieldIntegerSpin: case FieldRealSpin:
    case FieldCombo: case FieldList: case FieldGrid: case FieldProgress: case FieldSlider: case FieldTree:
      return true;
    default:
      return false;
  }
}

// A field that grows down gives its grid row a stretch, so it takes spare height. When no row of a
// container has one, BuildContainer adds an empty stretching row instead.
bool GrowsDown(const Field& field) {
  const int kind = field.def.kind;
  return kind == FieldGrid || kind == FieldTab || kind == FieldTree || kind == FieldList ||
         (kind == FieldText && field.def.multi_line) || (kind == FieldPicture && field.def.stretch);
}

// A field that grows across takes the spare width of its row. A text field with no width and a
// max_length of 30 does so; with a max_length of 10 it keeps its minimum width and the row is
// filled up with blank space.
bool GrowsAcross(const Field& field) {
  const DialogField& def = field.def;
  switch (def.kind) {
    case FieldText: return def.width == 0 && (def.max_length == 0 || def.max_length > 24);
    case FieldList: case FieldGrid: case FieldProgress: case FieldSlider: case FieldTree: case FieldGroup:
    case FieldTab:
      return true;
    // The same limit of 40 bytes turns on word wrap in MakeControl. The two belong together, as a
    // wrapped text needs the full row to spread its lines.
    case FieldStatic: return def.caption.size() > 40;
    case FieldPicture: return def.stretch;
    default: return false;
  }
}

// The standard buttons that form the button row: OK, Cancel and Help.
bool InButtonRow(const DialogField& field) {
  return field.kind == FieldPushButton && field.parent == 0 && (field.id == 1 || field.id == 2 || field.id == 9);
}

int HolderOf(const DialogTable& table, const DialogField& field);

// The dialog and field numbers of a control or of the control holding a widget.
std::pair<int, int> FieldOfWidget(const QWidget* widget) {
  // Focus may sit in an inner part of a control, such as the line edit inside a spin, so the
  // search climbs the parents until one carries a field number. The window itself is still looked
  // at before the climb stops.
  for (; widget; widget = widget->parentWidget()) {
    const QVariant field = widget->property(kFieldProperty);
    if (field.isValid()) return {widget->property(kDialogProperty).toInt(), field.toInt()};
    if (widget->isWindow()) break;
  }
  return {0, 0};
}

// The current cell (column, row from 1) of a grid field; 0, 0 for other fields.
std::pair<int, int> CellOf(int dialog_id, int field) {
  const auto* grid = dynamic_cast<KitGrid*>(FieldWidget(dialog_id, field));
  if (!grid || grid->currentRow() < 0) return {0, 0};
  return {grid->currentColumn() + 1, grid->currentRow() + 1};
}

// Reports focus moving between two fields of one dialog. Moves to another window, to a widget
// outside the fields, or between a tab page and the dialog around it give no message, since a page
// has a dialog number of its own. Moves between the inner parts of one control have left equal to
// entered and are dropped too.
void OnFocusChanged(QWidget* old, QWidget* now) {
  const auto [old_dialog, left] = FieldOfWidget(old);
  const auto [now_dialog, entered] = FieldOfWidget(now);
  if (old_dialog == 0 || old_dialog != now_dialog || left == entered) return;
  const auto [left_column, left_row] = CellOf(old_dialog, left);
  const auto [entered_column, entered_row] = CellOf(now_dialog, entered);
  PostFieldChange(old_dialog, left, entered, left_column, left_row, entered_column, entered_row);
}

void TrackFocus() {
  // A second connection would post each move of the focus twice.
  if (dialogs.tracking_focus) return;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, &OnFocusChanged);
  dialogs.tracking_focus = true;
}

// Whether the dialog, or the dialog holding the page, is shown modal.
Dialog* ModalOwner(Dialog* dialog) {
  while (dialog && !dialog->modal_loop) dialog = LoadedDialog(dialog->owner);
  // Null when neither the dialog nor a dialog above it runs a modal loop. A page has no loop of
  // its own, so a field on a page reaches the modal show through its owner.
  return dialog;
}

// The dialog must have a modal loop. Quitting does not return to the caller of WDialogShow at
// once: the loop ends after the current event, and WDialogShow then reads modal_button. If two
// buttons arrive before that, the later one counts.
void EndModal(Dialog& dialog, int button) {
  dialog.modal_button = button;
  dialog.modal_loop->quit();
}

// In a modal show a button ends the show and becomes its result instead of a message. A button on
// a tab page ends the show of the dialog holding the page, with the number the button has on its
// page.
void OnPushButton(int dialog_id, int button) {
  Dialog* dialog = LoadedDialog(dialog_id);
  if (!dialog) return;
  if (Dialog* modal = ModalOwner(dialog)) {
    EndModal(*modal, button);
    return;
  }
  WMessagePost(MsgPushButton, {.win = dialog_id, .value1 = button});
}

// The close box or Escape of a dialog window: button 2 when it has one, else a close request;
// nothing when its table says so.
void OnCloseAsked(int dialog_id) {
  Dialog* dialog = LoadedDialog(dialog_id);
  if (!dialog) return;
  // This comes before the modal test, so a dialog with this setting cannot be left by Escape or
  // the close box even while it is modal. The table is read at each request, so registering it
  // again changes the answer for a loaded dialog.
  if (const DialogTable* table = TableOf(dialog_id); table && table->close_box_does_nothing) return;
  // A modal show ends with 2 here whether or not the dialog has a button of that number.
  if (dialog->modal_loop) {
    EndModal(*dialog, 2);
    return;
  }
  // A disabled button 2 counts as none, and the request is then posted as a close request for the
  // program to decide.
  const auto cancel = dialog->fields.find(2);
  if (cancel != dialog->fields.end() && cancel->second.def.kind == FieldPushButton && cancel->second.widget->isEnabled())
    OnPushButton(dialog_id, 2);
  else
    PostFromWindow(MsgCloseRequest, {.win = dialog_id});
}

// Reports the mouse presses on a picture field as MsgMouseDown of the dialog, with the field's
// number as value2 and the position in the field's graphics units.
class PictureMouse : public QObject {
 public:
  // The picture is the parent, so the filter is deleted together with it and nobody else has to
  // keep it.
  PictureMouse(QWidget* picture, int dialog_id, int field) : QObject(picture), dialog_id_(dialog_id), field_(field) {
    picture->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || !Accepts(MsgMouseDown)) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    const auto* picture = static_cast<QWidget*>(watched);
    const int button = press->button() == Qt::LeftButton ? 1 : press->button() == Qt::MiddleButton ? 2
                       : press->button() == Qt::RightButton ? 3 : 0;
    // Other mouse buttons are ignored, and so are presses during a modal show, when the program is
    // waiting inside WDialogShow.
    if (button == 0 || ModalOwner(LoadedDialog(dialog_id_))) return false;
    // The position is a fraction of the picture's size, with y counted from the bottom. A press at
    // pixel (50, 25) of a picture 200 wide and 100 high gives gx 0.25 and gy 0.75. The lower limit
    // of 1 prevents a division by zero.
    PostFromWindow(MsgMouseDown, {.win = dialog_id_, .value1 = button, .value2 = field_,
                                  .gx = press->position().x() / std::max(1, picture->width()),
                                  .gy = 1.0 - press->position().y() / std::max(1, picture->height())});
    return false;
  }

 private:
  int dialog_id_;
  int field_;
};

// The fields of a dialog's top level: as large as they ask to be, and scrolled when the window
// that holds them is kept smaller to fit the screen (FitOnScreen lowers their least size then).
class FieldsArea : public QScrollArea {
 public:
  FieldsArea() {
    setObjectName("kitFieldsArea");
    setFrameShape(QFrame::NoFrame);
    // The fields fill the area when it is larger than they need. Without this they would stay at
    // their own size and the stretches in their layout would do nothing.
    setWidgetResizable(true);
  }

  // QScrollArea caps its own size hint, which would open a large dialog with scroll bars although
  // the screen has room for it.
  QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
  // With no bound set this is the full least size, so the user cannot shrink the window until
  // fields are scrolled. A smaller bound is what permits scrolling.
  QSize minimumSizeHint() const override { return Least().boundedTo(bound_); }

  // The least size of the fields themselves, with the height their wrapped texts take at that width.
  QSize Least() const {
    if (!widget()) return {0, 0};
    QSize least = widget()->minimumSizeHint();
    // A least size of 300 by 200 whose wrapped texts need 240 at a width of 300 becomes 300 by
    // 240.
    if (widget()->hasHeightForWidth()) least.setHeight(std::max(least.height(), widget()->heightForWidth(least.width())));
    return least;
  }

  void Bound(QSize bound) {
    bound_ = bound;
    updateGeometry();
  }

  // Asks the window again for the room of the fields, as they are now.
  void Refresh() {
    // Layouts keep the sizes they have worked out, so each one between the area and the window has
    // to be told to drop them. A widget that is not a window has a parent, so parentWidget() is
    // not null inside the loop.
    for (QWidget* holder = this; !holder->isWindow(); holder = holder->parentWidget()) {
      holder->updateGeometry();
      if (holder->parentWidget()->layout()) holder->parentWidget()->layout()->invalidate();
    }
  }

 protected:
  // Fields that change their size (rows added, fields shown) change the room they ask for.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // QScrollArea::setWidget installs the area as event filter of its widget, which is how these
    // events arrive here. The base filter still has to run, as it adjusts the widget and the
    // scroll bars.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) Refresh();
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  QSize bound_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// The window of a dialog shown on its own: its close box and Escape do what OnCloseAsked says.
class DialogWindow : public QDialog {
 public:
  DialogWindow(int dialog_id, QWidget* parent) : QDialog(parent), dialog_id_(dialog_id) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  }

  // QDialog calls this for Escape. The base version is left out on purpose of the rule above: the
  // window stays open until the show ends or the program hides or unloads the dialog.
  void reject() override { OnCloseAsked(dialog_id_); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the window open. OnCloseAsked may do nothing or merely post a
    // message, and the body has to live on in either case.
    event->ignore();
    OnCloseAsked(dialog_id_);
  }

 private:
  int dialog_id_;
};

void SetFont(QWidget* widget, const DialogField& def) {
  // A field without font settings gets no font of its own and goes on following the font of its
  // surroundings.
  if (def.font_size <= 0 && !def.bold && !def.fixed_pitch) return;
  QFont font = def.fixed_pitch ? detail::FixedFont() : widget->font();
  if (def.font_size > 0) font.setPointSize(def.font_size);
  font.setBold(def.bold);
  widget->setFont(font);
}

int CharWidth(const QWidget* widget) { return widget->fontMetrics().horizontalAdvance('0'); }

// The width of an edit field that shows chars characters whole: their advance in the field's font,
// a digit's each (the pitch is fractional, so the whole text is measured), with the margins its
// line keeps on both sides of the text and the cursor, and the frame and buttons of its style.
int FieldWidth(const QWidget* widget, int chars) {
  constexpr int line_margins = 2 * 2 + 1;  // QLineEdit's two pixels each side of its text, the cursor's one
  // With digits 7.3 pixels wide, eight of them measure 58.4, rounded up to 59. Adding up whole
  // pixel widths would give 56 and cut off the last digit.
  const int text = static_cast<int>(std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(QString(chars, u'0'))));
  const int height = widget->sizeHint().height();
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
    const QMargins inside = line->textMargins() + line->contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(line);
    option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
    option.state |= QStyle::State_Sunken;
    const QSize contents(text + line_margins + inside.left() + inside.right(), height);
    // The style adds its own frame and padding, which differ between platforms, so the option has
    // to describe this very control before it is asked.
    return line->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, line).width();
  }
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    // The style is told that both buttons are there, so that it can add their width to that of the
    // text.
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    return spin->style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(text + line_margins, height), spin).width();
  }
  // One pixel for the cursor, then the frame and the document margin on both sides. A frame of 1
  // and a margin of 4 make the text width plus 11.
  if (const auto* lines = qobject_cast<const QPlainTextEdit*>(widget))
    return text + 1 + 2 * lines->frameWidth() + static_cast<int>(std::ceil(2 * lines->document()->documentMargin()));
  return text + line_margins;
}

// The width in characters of an edit field: the table's, else from its kind and length.
int FieldChars(const DialogField& def) {
  switch (def.kind) {
    case FieldInteger: case FieldIntegerSpin: return def.width > 0 ? def.width : 8;
    case FieldReal: case FieldRealSpin: return def.width > 0 ? def.width : 11;
    // Without a table width, a max_length of 2 gives 4 characters, 100 gives 40, and no limit at
    // all gives 24.
    case FieldText: return def.width > 0 ? def.width : def.max_length > 0 ? std::clamp(def.max_length, 4, 40) : 24;
    // Zero tells BuildBody to set no minimum width from characters.
    default: return 0;
  }
}

// The digits after the first point count: "10.2" gives 2, a format without a point gives 4, and
// one ending in its point gives 0. Results above 12 are cut to 12.
int DecimalsOf(const std::string& format) {
  const auto dot = format.find('.');
  if (dot == std::string::npos) return 4;
  return std::clamp(std::atoi(format.c_str() + dot + 1), 0, 12);
}

QWidget* MakeSpin(const DialogField& def) {
  if (def.kind == FieldIntegerSpin) {
    auto* spin = new IntegerSpin;
    // The value is set after the range, as a spin forces it into the range in force at that
    // moment. If the text cannot be read, the spin stays at 0 or at the limit nearest to it.
    spin->setRange(static_cast<int>(def.low.value_or(INT_MIN + 1.0)), static_cast<int>(def.high.value_or(INT_MAX)));
    // The cast drops the fraction, so a step of 0.5 would become 0 and the arrows would do
    // nothing; the least step is therefore 1.
    spin->setSingleStep(std::max(1, static_cast<int>(def.step)));
    spin->SetPageStep(std::max(1, static_cast<int>(def.page_step)));
    // The change is reported when the entry is finished, not after every digit typed. Typing 125
    // gives one message instead of three.
    spin->setKeyboardTracking(false);
    spin->setAlignment(Qt::AlignRight);
    int value = 0;
    if (ReadInteger(def.text, value)) spin->setValue(value);
    return spin;
  }
  auto* spin = new RealSpin;
  spin->setDecimals(DecimalsOf(def.format));
  // The decimals must be settled before the range and the value, since QDoubleSpinBox rounds both
  // to them. With two decimals in the format and typed decimals kept, the spin holds six: 1.5
  // shows as 1.50 and 1.2345 shows whole.
  if (def.typed_decimals) spin->KeepTypedDecimals(DecimalsOf(def.format));
  spin->setRange(def.low.value_or(-1e38), def.high.value_or(1e38));
  spin->setSingleStep(def.step);
  spin->SetPageStep(def.page_step);
  spin->setKeyboardTracking(false);
  spin->setAlignment(Qt::AlignRight);
  double value = 0;
  if (ReadReal(def.text, value)) spin->setValue(value);
  return spin;
}

// A multi-line text field asks for the height of the lines its table gives, no more.
class LinesEdit : public QPlainTextEdit {
 public:
  QSize sizeHint() const override {
    // MakeEdit's minimum height stands for the wanted lines. A Qt hint 192 high with a minimum of
    // 106 becomes 106; with a minimum of 300 the second step raises it to 300.
    return QPlainTextEdit::sizeHint().boundedTo(QSize(QWIDGETSIZE_MAX, minimumHeight())).expandedTo(minimumSize());
  }
};

QWidget* MakeEdit(const DialogField& def) {
  if (def.kind == FieldText && def.multi_line) {
    auto* edit = new LinesEdit;
    edit->setPlainText(QString::fromStdString(def.text));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int lines = def.height > 0 ? def.height : 6;
    // Six lines of 16 pixels with a frame of 1 give 96 + 2 + 8 = 106 pixels.
    edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * lines + 2 * edit->frameWidth() + 8);
    return edit;
  }
  auto* edit = new QLineEdit(QString::fromStdString(def.text));
  if (def.max_length > 0) edit->setMaxLength(def.max_length);
  if (def.kind != FieldText) edit->setAlignment(Qt::AlignRight);
  if (def.upper_case) {
    // textEdited comes from typing and not from setText, so the handler does not call itself. The
    // cursor is put back because setText moves it to the end, which would disturb typing in the
    // middle of a text.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
      const int cursor = edit->cursorPosition();
      edit->setText(text.toUpper());
      edit->setCursorPosition(cursor);
    });
  }
  return edit;
}

// Makes the control of a field and connects its messages.
QWidget* MakeControl(Dialog& dialog, Field& field) {
  const DialogField& def = field.def;
  const int id = def.id;
  const int dialog_id = dialog.id;
  // The same field as both left and entered means that the field changed without the focus moving.
  // The numbers are captured rather than the Dialog or Field, so a late signal looks the dialog up
  // again.
  const auto changed = [dialog_id, id] { PostFieldChange(dialog_id, id, id); };
  const QString caption = QString::fromStdString(def.caption);
  switch (def.kind) {
    case FieldPushButton: {
      auto* button = new QPushButton(caption);
      // Qt makes push buttons in a dialog auto-default, and Enter would then press whichever
      // button has the focus instead of the one the table names.
      button->setAutoDefault(false);
      button->setDefault(def.default_button);
      QObject::connect(button, &QPushButton::clicked, button, [dialog_id, id] { OnPushButton(dialog_id, id); });
      return button;
    }
    case FieldCheckBox: {
      auto* box = new QCheckBox(caption);
      box->setChecked(def.checked);
      // clicked reports the user's action alone; setting the box from code gives no message.
      QObject::connect(box, &QCheckBox::clicked, box, changed);
      return box;
    }
    case FieldRadio: {
      auto* radio = new QRadioButton(caption);
      radio->setChecked(def.checked);
      QObject::connect(radio, &QRadioButton::clicked, radio, changed);
      return radio;
    }
    // These fields are not connected to the change message. Leaving them is reported through
    // OnFocusChanged, so a change is not announced while it is being typed.
    case FieldText: case FieldInteger: case FieldReal: {
      QWidget* edit = MakeEdit(def);
      if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        QObject::connect(line, &QLineEdit::returnPressed, line, [line, dialog_id] {
          if (qobject_cast<QDialog*>(line->window())) return;  // the dialog window presses its default button
          const Dialog* owner = LoadedDialog(dialog_id);
          if (!owner) return;
          // A dialog shown inside a window has no QDialog to handle Enter, so its default button
          // is looked up here. A disabled one is passed over.
          for (const auto& [number, other] : owner->fields)
            if (other.def.default_button && other.widget->isEnabled()) OnPushButton(dialog_id, number);
        });
      }
      return edit;
    }
    case FieldIntegerSpin: case FieldRealSpin: {
      QWidget* spin = MakeSpin(def);
      // Connected after MakeSpin has set the first value, so loading a dialog posts no change for
      // it. Unlike clicked, valueChanged also fires when code changes the value.
      if (auto* ints = qobject_cast<QSpinBox*>(spin))
        QObject::connect(ints, &QSpinBox::valueChanged, ints, changed);
      if (auto* reals = qobject_cast<QDoubleSpinBox*>(spin))
        QObject::connect(reals, &QDoubleSpinBox::valueChanged, reals, changed);
      return spin;
    }
    case FieldCombo: {
      auto* combo = new QComboBox;
      for (const std::string& option : def.options) combo->addItem(QString::fromStdString(option));
      // Table options count from 1 and Qt from 0. Option 0 becomes index -1, which clears the
      // first entry that Qt selects by itself.
      combo->setCurrentIndex(def.option - 1);
      QObject::connect(combo, &QComboBox::activated, combo, changed);
      return combo;
    }
    case FieldList: {
      auto* list = new QListWidget;
      for (const std::string& option : def.options) list->addItem(QString::fromStdString(option));
      list->setCurrentRow(def.option - 1);
      // The height is in lines: none given means 5, and 1 is raised to 2.
      const int lines = std::max(2, def.height > 0 ? def.height : 5);
      list->setMinimumHeight((list->fontMetrics().lineSpacing() + 3) * lines + 2 * list->frameWidth());
      QObject::connect(list, &QListWidget::currentRowChanged, list, changed);
      return list;
    }
    case FieldStatic: {
      auto* label = new QLabel(caption);
      label->setWordWrap(def.caption.size() > 40);
      // Without this Qt might take a caption with angle brackets for rich text and hide parts of
      // it.
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case FieldGroup:
      return new QGroupBox(caption);
    case FieldPicture: {
      auto* picture = new QLabel;
      picture->setAlignment(Qt::AlignCenter);
      if (def.width > 0 && def.height > 0) {
        if (def.stretch)
          picture->setMinimumSize(def.width, def.height);
        else
          picture->setFixedSize(def.width, def.height);
        picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      }
      // A file that cannot be read leaves an empty pixmap. Shows then keeps the picture hidden
      // unless the table gives it a size.
      if (!def.image.empty()) picture->setPixmap(QPixmap(QString::fromStdString(def.image)));
      new PictureMouse(picture, dialog_id, id);
      return picture;
    }
    case FieldGrid:
      return new KitGrid(dialog_id, def, nullptr);
    case FieldTab: {
      auto* tabs = new QTabWidget;
      QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, dialog_id, id](int index) {
        const int page = tabs->widget(index) ? tabs->widget(index)->property(kDialogProperty).toInt() : 0;
        const int last = tabs->property(kLastPageProperty).toInt();
        // The page is noted even when no message goes out, so the next message names the right
        // page as left. Going from page 21 to page 22 posts value2 22 and value3 21.
        tabs->setProperty(kLastPageProperty, page);
        if (Accepts(MsgTabChanged) && !ModalOwner(LoadedDialog(dialog_id)))
          WMessagePost(MsgTabChanged, {.win = dialog_id, .value1 = id, .value2 = page, .value3 = last});
      });
      return tabs;
    }
    case FieldProgress: {
      auto* bar = new QProgressBar;
      bar->setRange(static_cast<int>(def.low.value_or(0)), static_cast<int>(def.high.value_or(100)));
      // A new progress bar stands before its minimum and shows no percentage; this makes it start
      // at the minimum.
      bar->setValue(bar->minimum());
      return bar;
    }
    case FieldSlider: {
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setRange(static_cast<int>(def.low.value_or(0)), static_cast<int>(def.high.value_or(100)));
      slider->setSingleStep(std::max(1, static_cast<int>(def.step)));
      slider->setPageStep(std::max(1, static_cast<int>(def.page_step)));
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setTickInterval(slider->pageStep());
      slider->setMinimumWidth(CharWidth(slider) * 16);
      int value = 0;
      if (ReadInteger(def.text, value)) slider->setValue(value);
      QObject::connect(slider, &QSlider::valueChanged, slider, changed);
      return slider;
    }
    case FieldTree: {
      auto* tree = new QTreeWidget;
      tree->setHeaderHidden(true);
      tree->setMinimumHeight(tree->fontMetrics().lineSpacing() * std::max(4, def.height > 0 ? def.height : 8));
      QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, changed);
      return tree;
    }
    default:
      return new QLabel(caption);
  }
}

// The group box that holds a field: its parent when that is a group box of the table, else 0.
int HolderOf(const DialogTable& table, const DialogField& field) {
  for (const DialogField& other : table.fields)
    if (other.id == field.parent && other.kind == FieldGroup && other.id != field.id) return other.id;
  return 0;
}

// Lays out the fields of one container (the dialog's body or a group box) in rows.
void BuildContainer(Dialog& dialog, const DialogTable& table, int parent, QWidget* host, bool top_level) {
  // Column 0 holds the labels and column 1 the controls, so labels line up down the container. A
  // row without a leading label spans both columns.
  auto* grid = new QGridLayout(host);
  std::vector<std::vector<int>> rows;
  for (const DialogField& def : table.fields) {
    // The standard buttons are left out at the top level of a dialog, where ButtonRow places them.
    // A tab page has no such row, and its buttons are laid out like other fields.
    if (HolderOf(table, def) != parent || (top_level && InButtonRow(def))) continue;
    // "Beside" joins the previous field of the same container, whatever lies between them in the
    // table. The first field of a container starts a row in any case.
    if (def.beside && !rows.empty())
      rows.back().push_back(def.id);
    else
      rows.push_back({def.id});
  }
  int r = 0;
  bool any_grows = false;
  for (const std::vector<int>& row : rows) {
    Field& first = dialog.fields[row.front()];
    // A static text in front of an input field without caption acts as its label and moves to the
    // label column. If the input has its own caption, the text stays an ordinary field of the row.
    const bool static_label = first.def.kind == FieldStatic && row.size() > 1 &&
                              IsInput(dialog.fields[row[1]].def.kind) && !dialog.fields[row[1]].label;
    const bool labelled = static_label || first.label;
    auto* line = new QHBoxLayout;
    bool across = false;
    bool down = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
      Field& item = dialog.fields[row[i]];
      down = down || GrowsDown(item);
      if (i == 0 && labelled) {
        QWidget* label = static_label ? item.widget : item.label;
        // Next to a tall control the label stays at the top, level with the first line, instead of
        // being centred.
        grid->addWidget(label, r, 0, GrowsDown(dialog.fields[row[static_label ? 1 : 0]]) ? Qt::AlignTop : Qt::Alignment());
        if (static_label) continue;  // a text in the label column: the row's fields keep their widths
      } else if (item.label) {
        line->addWidget(item.label);
      }
      across = across || GrowsAcross(item);
      // The group box gets its own fields before it is placed, by the same rules one level down,
      // where the standard buttons are ordinary fields.
      if (item.def.kind == FieldGroup) BuildContainer(dialog, table, item.def.id, item.widget, false);
      line->addWidget(item.widget, GrowsAcross(item) ? 1 : 0);
    }
    // With nothing to take the spare width, a stretch at the end keeps the fields to the left at
    // their own widths.
    if (!across) line->addStretch(1);
    grid->addLayout(line, r, labelled ? 1 : 0, 1, labelled ? 1 : 2);
    if (down) grid->setRowStretch(r, 1);
    any_grows = any_grows || down;
    ++r;
  }
  grid->setColumnStretch(1, 1);
  // Here r is one past the last row. With three rows, 0 to 2, the empty row 3 takes the spare
  // height.
  if (!any_grows) grid->setRowStretch(r, 1);  // the rows keep to the top
}

// The row of OK, Cancel and Help at the foot of a dialog.
QHBoxLayout* ButtonRow(Dialog& dialog, const DialogTable& table) {
  auto* row = new QHBoxLayout;
  const auto add = [&](int id) {
    for (const DialogField& def : table.fields)
      if (def.id == id && InButtonRow(def)) row->addWidget(dialog.fields[id].widget);
  };
  // Help stands at the left, OK and Cancel at the right, whatever their order in the table. A
  // button the table lacks is skipped.
  add(9);
  row->addStretch(1);
  add(1);
  add(2);
  return row;
}

// Declared ahead because BuildBody and LoadPage call each other: a page may hold a tab control
// with pages of its own.
void LoadPage(Dialog& owner, int page_id, QTabWidget* tabs);

void BuildBody(Dialog& dialog, const DialogTable& table, bool page) {
  auto* body = new QWidget;
  body->setProperty(kDialogProperty, dialog.id);
  dialog.body = body;
  // The shortcut of the outer dialog also covers the pages within it. With another one on a page,
  // Qt would find the key ambiguous and activate neither.
  if (!page) {
    auto* help = new QShortcut(QKeySequence::HelpContents, body, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, body, [id = dialog.id] { OnPushButton(id, 9); });
  }
  std::vector<int> radios;
  int last_radio_parent = -1;
  bool last_was_radio = false;
  for (const DialogField& def : table.fields) {
    if (dialog.fields.count(def.id)) continue;  // a number given twice: the first field holds it
    Field& field = dialog.fields[def.id];
    field.def = def;
    field.low = def.low;
    field.high = def.high;
    field.background = def.background;
    field.widget = MakeControl(dialog, field);
    field.widget->setProperty(kDialogProperty, dialog.id);
    field.widget->setProperty(kFieldProperty, def.id);
    field.widget->setObjectName(QString("field%1").arg(def.id));
    // Saved before any state is applied, because ApplyState takes the policy away from read-only
    // fields and later restores it from here.
    field.widget->setProperty(kFocusProperty, QVariant::fromValue(field.widget->focusPolicy()));
    // The font has to be set before FieldWidth measures the digits in it.
    SetFont(field.widget, def);
    if (const int chars = FieldChars(def); chars > 0) field.widget->setMinimumWidth(FieldWidth(field.widget, chars));
    if (IsInput(def.kind) && !def.caption.empty()) {
      field.label = new QLabel(QString::fromStdString(def.caption));
      field.label->setBuddy(field.widget);
    }
    if (def.colour >= 0 || def.background >= 0) ApplyColours(field.widget, def.colour, def.background);
    const bool radio = def.kind == FieldRadio;
    // Radio buttons that follow each other in the table under the same parent form a group, kept
    // at its first button. Radios 10 and 11, a text field 12, then radios 13 and 14 make two
    // groups, {10, 11} and {13, 14}.
    if (radio && !(last_was_radio && last_radio_parent == def.parent)) radios.push_back(def.id);
    if (radio) dialog.fields[radios.back()].group.push_back(def.id);
    last_was_radio = radio;
    last_radio_parent = def.parent;
  }
  for (const int first : radios) {
    // Without groups Qt lets radio buttons of one parent exclude each other, so two sets in the
    // same box would switch each other off.
    auto* group = new QButtonGroup(body);
    // Each member gets the full list, so the group can be found from any of its buttons.
    const std::vector<int> members = dialog.fields[first].group;
    for (const int member : members) {
      group->addButton(static_cast<QRadioButton*>(dialog.fields[member].widget));
      dialog.fields[member].group = members;
    }
  }
  auto* layout = new QVBoxLayout(body);
  auto* fields = new QWidget;
  fields->setProperty(kDialogProperty, dialog.id);
  BuildContainer(dialog, table, 0, fields, !page);
  for (const DialogField& def : table.fields)
    if (def.kind == FieldTab)
      for (const int page_id : def.pages) LoadPage(dialog, page_id, static_cast<QTabWidget*>(dialog.fields[def.id].widget));
  if (page) {
    layout->addWidget(fields, 1);
  } else {  // with its pages in it, so that the area learns their room
    auto* area = new FieldsArea;
    area->setWidget(fields);
    layout->addWidget(area, 1);
    layout->addLayout(ButtonRow(dialog, table));
  }
  // States come last, when the layouts have given each control a parent. Making a control without
  // a parent visible would open it as a window of its own.
  for (auto& [id, field] : dialog.fields)
    if (field.def.state != FieldEnabled || !Shows(field)) ApplyState(field, field.def.state);
}

void LoadPage(Dialog& owner, int page_id, QTabWidget* tabs) {
  const DialogTable* table = TableOf(page_id);
  // An unregistered page, or one already loaded elsewhere, is left out without an error, so a page
  // is held in one place at a time.
  if (!table || dialogs.loaded.count(page_id)) return;
  // The page is entered before its body is built. A page that names itself, or a page around it,
  // among its tabs is then found as loaded, and the recursion ends.
  Dialog& page = dialogs.loaded[page_id];
  page.id = page_id;
  page.owner = owner.id;
  BuildBody(page, *table, true);
  // Adding the first tab makes it current and would post a tab change while loading. As the
  // handler is silenced, the last page is recorded by hand below.
  const QSignalBlocker quiet(tabs);
  tabs->addTab(page.body, QString::fromStdString(TrimRight(table->title)));
  if (tabs->count() == 1) tabs->setProperty(kLastPageProperty, page_id);
  owner.pages.push_back(page_id);
}

// Drops the records of a dialog and its pages but deletes no widgets; that is left to the callers.
// A page that was unloaded earlier is simply not found.
void Forget(int dialog_id) {
  const auto found = dialogs.loaded.find(dialog_id);
  if (found == dialogs.loaded.end()) return;
  // Copied because erasing the entry destroys the list.
  const std::vector<int> pages = found->second.pages;
  // The loop must be told to quit while the record still points to it. WDialogShow then finds the
  // dialog gone and sets no exit button.
  if (found->second.modal_loop) EndModal(found->second, 0);
  dialogs.loaded.erase(found);
  for (const int page : pages) Forget(page);
  if (dialogs.current == dialog_id || !LoadedDialog(dialogs.current)) dialogs.current = 0;
}

void PlaceWindow(QDialog* window, int x, int y) {
  // Bounds from an earlier showing are lifted first, so that the window takes its natural size
  // again before it is fitted to the screen.
  RefreshFields(window);
  window->adjustSize();
  FitOnScreen(window);
  // Both coordinates must be 0 or more to count as a position; otherwise the window is centred.
  if (x >= 0 && y >= 0) {
    window->move(x, y);
  } else {
    const QWidget* active = QApplication::activeWindow();
    const QWidget* over = active && active != window ? active : window->parentWidget();
    // Centred over the active window, or over the parent when the active window is this one or
    // there is none. PlaceCentred, or no visible window to centre on, chooses the primary screen.
    const QRect area = (x == PlaceCentred || !over || !over->isVisible())
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : over->window()->frameGeometry();
    window->move(area.center() - window->rect().center());
  }
  KeepOnScreen(window);
}

// The window of a dialog shown on its own, with the body back in it.
QDialog* WindowOf(Dialog& dialog) {
  if (!dialog.window) {
    dialog.window = new DialogWindow(dialog.id, WindowWidget(0));  // lives as long as the main window
    dialog.window->setProperty(kDialogProperty, dialog.id);
    if (const DialogTable* table = TableOf(dialog.id))
      dialog.window->setWindowTitle(QString::fromStdString(TrimRight(table->title)));
  }
  // The body may have been in a pane of another window since the last showing; it moves back here
  // and its fields keep their contents.
  if (dialog.body->parentWidget() != dialog.window) {
    dialog.body->setParent(dialog.window);
    dialog.window->layout()->addWidget(dialog.body);
  }
  return dialog.window;
}

}  // namespace

// A lookup can change the maps: when Qt has destroyed the body, the record and its pages are
// dropped here. A Dialog pointer from an earlier call is therefore not to be used once a lookup of
// that number has returned null.
Dialog* LoadedDialog(int dialog_id) {
  const auto found = dialogs.loaded.find(dialog_id);
  if (found == dialogs.loaded.end()) return nullptr;
  if (!found->second.body) {  // its window or pane was closed with it
    Forget(dialog_id);
    return nullptr;
  }
  return &found->second;
}

// Fields are looked up in the selected dialog alone. Those of a tab page belong to the page's
// number, so the page has to be selected before they can be reached.
Field* CurrentField(int field) {
  Dialog* dialog = LoadedDialog(dialogs.current);
  if (!dialog) {
    SetError(ErrNoDialog);
    return nullptr;
  }
  const auto found = dialog->fields.find(field);
  if (found == dialog->fields.end()) {
    SetError(ErrNoField);
    return nullptr;
  }
  return &found->second;
}

bool IsKind(const Field& field, std::initializer_list<int> kinds) {
  if (std::find(kinds.begin(), kinds.end(), field.def.kind) != kinds.end()) return true;
  SetError(ErrFieldKind);
  return false;
}

bool InRange(const Field& field, double value) {
  // The limits themselves are allowed: a range of 1 to 10 accepts 1 and 10. A limit that is not
  // set is not tested.
  if ((field.low && value < *field.low) || (field.high && value > *field.high)) {
    SetError(ErrOutOfRange);
    return false;
  }
  return true;
}

void ApplyColours(QWidget* widget, int text_colour, int background_colour) {
  // A default colour is taken afresh from the application's palette for this kind of widget, which
  // undoes a colour given earlier.
  const QPalette standard = QApplication::palette(widget);
  QPalette palette = widget->palette();
  const QColor text = ColourOf(text_colour);
  const QColor back = ColourOf(background_colour);
  // Text colours leave the disabled group alone, so a coloured field still turns grey when it is
  // disabled.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      palette.setColor(group, role, text.isValid() ? text : standard.color(group, role));
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
    palette.setColor(role, back.isValid() ? back : standard.color(role));
  widget->setPalette(palette);
  // A label does not paint its background by itself. With the default colour this is off again,
  // and what lies behind the label shows through.
  if (qobject_cast<QLabel*>(widget)) widget->setAutoFillBackground(back.isValid());
}

void ApplyState(Field& field, int state) {
  field.state = state;
  QWidget* widget = field.widget;
  const bool read_only = state == FieldReadOnly;
  // A picture with neither image nor size stays hidden even when enabled, while the requested
  // state is still recorded.
  widget->setVisible(state != FieldHidden && Shows(field));
  if (field.label) field.label->setVisible(state != FieldHidden);
  // Hiding leaves the enabled and read-only settings as they were. The next state other than
  // hidden sets them afresh.
  if (state == FieldHidden) return;
  widget->setEnabled(state != FieldDisabled);
  if (field.label) field.label->setEnabled(state != FieldDisabled);
  const bool edits = qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                     qobject_cast<QAbstractSpinBox*>(widget);
  // A background given to the field takes precedence, so such a field does not change colour when
  // it becomes read-only.
  if (edits && field.background < 0) {  // a read-only edit field shows so, on the dialog's colour
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QApplication::palette(widget).color(read_only ? QPalette::Window : QPalette::Base));
    widget->setPalette(palette);
  }
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setReadOnly(read_only);
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
    text->setReadOnly(read_only);
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
    spin->setReadOnly(read_only);
  } else if (auto* grid = dynamic_cast<KitGrid*>(widget)) {
    grid->SetGridState(state);
  } else {
    // These controls have no read-only mode in Qt. They keep their normal look but let the mouse
    // through and refuse the focus, and the saved policy returns when the state changes.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, read_only);
    widget->setFocusPolicy(read_only ? Qt::NoFocus : widget->property(kFocusProperty).value<Qt::FocusPolicy>());
  }
}

bool Shows(const Field& field) {
  if (field.def.kind != FieldPicture) return true;
  const auto* picture = static_cast<const QLabel*>(field.widget);
  return !picture->pixmap().isNull() || (field.def.width > 0 && field.def.height > 0);
}

void PostFieldChange(int dialog_id, int left, int entered, int left_column, int left_row, int entered_column,
                     int entered_row) {
  // During a modal show the program waits inside WDialogShow, so changes in that dialog or its
  // pages are not posted.
  if (!Accepts(MsgFieldChanged) || ModalOwner(LoadedDialog(dialog_id))) return;
  PostFromWindow(MsgFieldChanged, {.win = dialog_id, .value1 = left, .value2 = entered, .value3 = left_column,
                                   .value4 = left_row, .value5 = entered_column, .value6 = entered_row});
}

void ResetDialogs() {
  std::vector<QPointer<QWidget>> widgets;
  for (const auto& [id, dialog] : dialogs.loaded) {
    widgets.emplace_back(dialog.window.data());
    widgets.emplace_back(dialog.body.data());
  }
  // The records go first, so signals sent while the widgets are being deleted find no dialog.
  // Deleting a window also deletes a body inside it; the QPointer is then null and the second
  // delete does nothing.
  dialogs.loaded.clear();
  for (const QPointer<QWidget>& widget : widgets) delete widget.data();
  dialogs.tables.clear();
  dialogs.current = 0;
  dialogs.tracking_focus = false;
  dialogs.modal.clear();
}

void RefreshFields(QWidget* window) {
  window->ensurePolished();
  for (FieldsArea* area : window->findChildren<FieldsArea*>()) {
    // A bound left by FitOnScreen would otherwise hold the window at its reduced size even when
    // the fields need less room or the screen offers more.
    area->Bound(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    area->Refresh();
  }
  if (window->layout()) window->layout()->activate();
}

QRect ScreenArea(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  QSize frame = window->frameGeometry().size() - window->size();
  if (!window->isVisible() || frame.isEmpty()) frame = kFrameAllowance;  // the title bar and borders to come
  // The area a window may fill without its frame. An available area of 1920 by 1040 and a frame of
  // 16 by 39 leave 1904 by 1001. The top left corner stays, since a window's position includes its
  // frame.
  return screen->availableGeometry().adjusted(0, 0, -frame.width(), -frame.height());
}

void FitOnScreen(QWidget* window) {
  const QSize limit = ScreenArea(window).size();
  window->ensurePolished();
  if (window->layout()) window->layout()->activate();
  const QSize natural = window->size().expandedTo(window->minimumSizeHint());
  if (natural.width() <= limit.width() && natural.height() <= limit.height()) return;
  // A scroll bar takes room across the other way: the window takes it as far as the screen lets it.
  const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
  // With a limit of 1000 by 700 and a bar of 16, a window of 600 by 900 is widened to 616 for the
  // vertical bar and then cut to 616 by 700.
  QSize size = natural;
  if (size.height() > limit.height()) size.rwidth() += bar;
  if (size.width() > limit.width()) size.rheight() += bar;
  size = size.boundedTo(limit);
  // What the window's least size exceeds the target by has to come from the fields. A least size
  // of 600 by 900 against 616 by 700 gives 0 by 200, so an area needing 580 by 840 is bound to 580
  // by 640.
  const QSize excess = (window->minimumSizeHint() - size).expandedTo(QSize(0, 0));
  for (FieldsArea* area : window->findChildren<FieldsArea*>()) {
    // Dialog windows are children of the main window, so the search also finds areas inside them,
    // which must keep their bounds.
    if (area->window() != window) continue;
    area->Bound((area->Least() - excess).expandedTo(QSize(4 * bar, 4 * bar)));
    area->Refresh();
  }
  // The layout has to take up the lower least size before the resize, or the old minimum would
  // hold the window larger than the screen.
  if (window->layout()) window->layout()->activate();
  window->resize(size);
}

void KeepOnScreen(QWidget* window) {
  const QRect area = ScreenArea(window);
  // QRect::right() is the last pixel inside, hence the + 1. In an area 1920 wide from 0, a window
  // 400 wide at 1700 moves to 1520. The inner max keeps the upper limit from falling below the
  // lower one, so a window that is too wide starts at the left edge.
  const int x = std::clamp(window->x(), area.left(), std::max(area.left(), area.right() + 1 - window->width()));
  const int y = std::clamp(window->y(), area.top(), std::max(area.top(), area.bottom() + 1 - window->height()));
  if (x != window->x() || y != window->y()) window->move(x, y);
}

int ModalDialog() { return dialogs.modal.empty() ? 0 : dialogs.modal.back(); }

// ResetDialogs does not set this back, so two readings differ when a modal show has begun between
// them.
int ModalShows() { return dialogs.modal_shows; }

bool DialogRegistered(int dialog_id) { return dialogs.tables.count(dialog_id) != 0; }

std::vector<int> RegisteredDialogs() {
  std::vector<int> ids;
  for (const auto& [id, table] : dialogs.tables) ids.push_back(id);
  return ids;
}

const DialogTable* DialogTableOf(int dialog_id) { return TableOf(dialog_id); }

int CurrentDialog() { return LoadedDialog(dialogs.current) ? dialogs.current : 0; }

// The window when the body is inside it, else the body itself, as for a tab page or a dialog shown
// in a pane.
QWidget* DialogWidget(int dialog_id) {
  Dialog* dialog = LoadedDialog(dialog_id);
  if (!dialog) return nullptr;
  return dialog->window && dialog->body->parentWidget() == dialog->window ? dialog->window.data()
                                                                            : dialog->body.data();
}

// Sets no error for a missing dialog or field, unlike CurrentField, so it can be used merely to
// look.
QWidget* FieldWidget(int dialog_id, int field) {
  Dialog* dialog = LoadedDialog(dialog_id);
  if (!dialog) return nullptr;
  const auto found = dialog->fields.find(field);
  return found == dialog->fields.end() ? nullptr : found->second.widget;
}

KitGrid* CurrentGrid(int field) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldGrid})) return nullptr;
  return static_cast<KitGrid*>(found->widget);
}

}  // namespace detail

using namespace detail;

void WDialogRegister(DialogTable table) {
  const int id = table.id;
  // A loaded dialog keeps its fields, which hold copies of their entries; new fields take effect
  // at the next load.
  dialogs.tables[id] = std::move(table);
}

void WDialogLoad(int dialog_id) {
  WKitStart();
  // A dialog already loaded, also as a page of another, is just selected. Its fields keep what
  // they hold.
  if (LoadedDialog(dialog_id)) {
    dialogs.current = dialog_id;
    return;
  }
  const DialogTable* table = TableOf(dialog_id);
  if (!table) {
    SetError(ErrNoDialog);
    return;
  }
  TrackFocus();
  Dialog& dialog = dialogs.loaded[dialog_id];
  dialog.id = dialog_id;
  BuildBody(dialog, *table, false);
  WindowOf(dialog);
  dialogs.current = dialog_id;
}

void WDialogSelect(int dialog_id) {
  if (LoadedDialog(dialog_id))
    dialogs.current = dialog_id;
  else
    SetError(ErrNoDialog);
}

void WDialogShow(int type, int x, int y) {
  Dialog* dialog = LoadedDialog(dialogs.current);
  if (!dialog) {
    SetError(ErrNoDialog);
    return;
  }
  if (dialog->owner != 0) return;  // a page shows with its tab control
  if (type == DialogInWindow) {
    if (dialog->window) dialog->window->hide();
    // The body leaves its own window before it is offered to the selected one. If that one does
    // not take it, WindowOf puts it back, so that the show below does not open it as a bare
    // window.
    dialog->body->setParent(nullptr);
    if (!SetSelectedContent(dialog->body)) WindowOf(*dialog);
    dialog->body->show();
    return;
  }
  QDialog* window = WindowOf(*dialog);
  const Qt::WindowModality modality = type == DialogModeless ? Qt::NonModal : Qt::ApplicationModal;
  // Qt applies a new modality when a window is shown, so a visible one is hidden first. It then
  // counts as not yet placed and is positioned again.
  if (window->isVisible() && window->windowModality() != modality) window->hide();
  window->setWindowModality(modality);
  const bool placed = !window->isVisible();
  if (placed) PlaceWindow(window, x, y);
  window->show();
  if (placed) {  // showing lays the window out once more, which may have made it larger
    FitOnScreen(window);
    KeepOnScreen(window);
  }
  window->raise();
  window->activateWindow();
  // Other types return at once, with the window left open. DialogModal waits here until a button,
  // the close box or an unload ends the loop.
  if (type != DialogModal) return;
  QEventLoop loop;
  dialog->modal_loop = &loop;
  dialog->modal_button = 0;
  // The dialog may be unloaded while the loop runs, which destroys the record, so the number is
  // kept to look it up again.
  const int id = dialog->id;
  dialogs.modal.push_back(id);
  ++dialogs.modal_shows;
  loop.exec();
  dialogs.modal.erase(std::find(dialogs.modal.begin(), dialogs.modal.end(), id));
  if ((dialog = LoadedDialog(id)) == nullptr) return;
  // The loop is a local variable, so the pointer must be cleared before returning; ModalOwner
  // would otherwise still take the dialog for modal.
  dialog->modal_loop = nullptr;
  SetExitButton(dialog->modal_button);
  if (dialog->window) dialog->window->hide();
}

void WDialogHide() {
  Dialog* dialog = LoadedDialog(dialogs.current);
  if (!dialog) {
    SetError(ErrNoDialog);
    return;
  }
  // A dialog in a pane hides its body alone, and a tab page is left as it is, since its tab
  // control decides what shows.
  if (dialog->window && dialog->body->parentWidget() == dialog->window)
    dialog->window->hide();
  else if (dialog->owner == 0)
    dialog->body->hide();
}

void WDialogUnload(int dialog_id) {
  const int id = dialog_id == 0 ? dialogs.current : dialog_id;
  Dialog* dialog = LoadedDialog(id);
  if (!dialog) {
    SetError(ErrNoDialog);
    return;
  }
  // Taken before Forget erases the record. A body inside the window is deleted with it and its
  // pointer turns null; a body in a pane or a tab needs the second delete.
  const QPointer<QWidget> window = dialog->window.data();
  const QPointer<QWidget> body = dialog->body.data();
  Forget(id);
  delete window.data();
  delete body.data();
}

void WDialogSetTitle(const std::string& title) {
  Dialog* dialog = LoadedDialog(dialogs.current);
  if (!dialog) {
    SetError(ErrNoDialog);
    return;
  }
  const QString text = QString::fromStdString(TrimRight(title));
  if (dialog->window) dialog->window->setWindowTitle(text);
  // The title of a page is the text of its tab, so the tab control holding it is looked for among
  // the owner's fields.
  if (Dialog* owner = LoadedDialog(dialog->owner))
    for (auto& [number, field] : owner->fields)
      if (auto* tabs = qobject_cast<QTabWidget*>(field.widget); tabs && tabs->indexOf(dialog->body) >= 0)
        tabs->setTabText(tabs->indexOf(dialog->body), text);
}

}  // namespace gui
