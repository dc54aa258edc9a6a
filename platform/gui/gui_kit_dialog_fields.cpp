// The kit's dialog fields: putting and getting values by field number,
// states, ranges, colours, tab pages and tree views.

#include "gui_kit.h"
#include "gui_kit_dialog_internal.h"
#include "gui_kit_internal.h"
#include "runtime_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <sstream>

namespace gui {
namespace detail {

// Trims blanks at both ends of the formatted text, so a fixed-width result such as "   1.50"
// becomes "1.50". A blank format, a format that raises the error flag and a result of nothing but
// blanks all fall through to the general form below.
std::string FormatReal(double value, const std::string& format) {
  if (!TrimRight(format).empty()) {
    const std::string text = runtime_format::format_line(format, value);
    const auto first = text.find_first_not_of(' ');
    // The flag belongs to the format_line call just above, so it has to be read after that call
    // and before any other formatting.
    if (!runtime_format::err_format && first != std::string::npos)
      return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  // A fresh stream writes up to six significant digits and drops trailing zeros: 2.50 gives "2.5",
  // 1234567 gives "1.23457e+06".
  std::ostringstream general;
  general << value;
  return general.str();
}

// Reads into a local and assigns value only at the end, so a caller keeps its old number when the
// text is blank, unreadable, infinite or not a number.
bool ReadReal(const std::string& text, double& value) {
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  double read = 0;
  const int status = runtime_format::read_list(text, read);
  if (status != 0 || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool ReadInteger(const std::string& text, int& value) {
  double read = 0;
  if (!ReadReal(text, read) || read != std::floor(read) || std::fabs(read) > 2147483647.0) return false;
  value = static_cast<int>(read);
  return true;
}

}  // namespace detail

using namespace detail;

namespace {

// Drops trailing blanks but keeps leading ones, and takes the bytes as UTF-8.
QString FromText(const std::string& text) { return QString::fromStdString(TrimRight(text)); }

// Puts a text into an edit field showing its start, as a user reads it, when it is wider than the field.
void ShowFromStart(QLineEdit* line, const QString& text) {
  // setText leaves the cursor at the end, which scrolls a long text to its tail; the cursor can
  // therefore only be moved back after it.
  line->setText(text);
  line->setCursorPosition(0);
}

// The pairs must be replaced first: with the single returns done first, "\r\n" would turn into two
// line breaks. "a\r\nb\rc" becomes "a\nb\nc".
QString WithNewlines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// The text a field shows: edit fields, captions, list choices.
bool TextOf(const Field& field, std::string& text) {
  // The first matching cast wins, and base classes such as QAbstractSpinBox and QAbstractButton
  // serve several field kinds at once. Multi-line text goes out with "\r\n" ends, the reverse of
  // WithNewlines. A list without a current row gives an empty text; a widget that matches no
  // branch gives false and leaves text alone.
  QWidget* widget = field.widget;
  if (auto* line = qobject_cast<QLineEdit*>(widget)) text = line->text().toStdString();
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
    text = edit->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n")).toStdString();
  else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) text = spin->text().toStdString();
  else if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text().toStdString();
  else if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text().toStdString();
  else if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title().toStdString();
  else if (auto* combo = qobject_cast<QComboBox*>(widget)) text = combo->currentText().toStdString();
  else if (auto* list = qobject_cast<QListWidget*>(widget))
    text = list->currentItem() ? list->currentItem()->text().toStdString() : std::string();
  else return false;
  return true;
}

// Runs a change of a field that is the kit's, not the user's: it posts no message.
void Quietly(QWidget* widget, const std::function<void()>& change) {
  // The blocker silences this one widget and restores its earlier signal state when the function
  // ends, even if the change throws.
  const QSignalBlocker quiet(widget);
  change();
}

// Walks the whole tree, parents before their children, and returns the first match, so of several
// items with the same id only the topmost can be reached.
QTreeWidgetItem* TreeItem(QTreeWidget* tree, int id) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == id) return *it;
  return nullptr;
}

// The static cast rests on the kind check before it; callers need to test only for null, which
// covers both a field that is not found and one of another kind.
QTreeWidget* TreeField(int field) {
  Field* found = CurrentField(field);
  return found && IsKind(*found, {FieldTree}) ? static_cast<QTreeWidget*>(found->widget) : nullptr;
}

// Works as TreeField does, for tab fields.
QTabWidget* TabField(int field) {
  Field* found = CurrentField(field);
  return found && IsKind(*found, {FieldTab}) ? static_cast<QTabWidget*>(found->widget) : nullptr;
}

// A page is known by the number in its widget's "kitDialog" property, not by its position among
// the tabs. A page that is not found sets ErrNoDialog, so callers only have to stop at -1.
int PageIndex(QTabWidget* tabs, int page) {
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->property("kitDialog").toInt() == page) return i;
  SetError(ErrNoDialog);
  return -1;
}

// Puts a number into a field of a number kind: spins, sliders and progress bars take the
// value, edit fields its text.
void PutNumber(Field& field, double value, const std::string& text) {
  // Two checks guard a value: the field's own range here, then the limits of the widget in each
  // branch. The second is needed because Qt's setters would otherwise quietly clamp the value or
  // ignore it instead of reporting an error.
  if (!InRange(field, value)) return;
  QWidget* widget = field.widget;
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    if (value < spin->minimum() || value > spin->maximum()) return SetError(ErrOutOfRange);
    Quietly(spin, [&] { spin->setValue(static_cast<int>(value)); });
  } else if (auto* reals = qobject_cast<QDoubleSpinBox*>(widget)) {
    if (value < reals->minimum() || value > reals->maximum()) return SetError(ErrOutOfRange);
    // The spin box rounds to its number of decimals, so reading the field back may give a slightly
    // different value.
    Quietly(reals, [&] { reals->setValue(value); });
  } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
    if (value < slider->minimum() || value > slider->maximum()) return SetError(ErrOutOfRange);
    Quietly(slider, [&] { slider->setValue(static_cast<int>(value)); });
  } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
    if (value < bar->minimum() || value > bar->maximum()) return SetError(ErrOutOfRange);
    bar->setValue(static_cast<int>(value));
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    // Only edit fields use the text; the value has served just for the range check.
    ShowFromStart(line, QString::fromStdString(text));
  }
}

// Gets the number of a field of a number kind; false (with the error set) when it holds none.
bool GetNumber(const Field& field, double& value) {
  // Spins, sliders and bars hand over their value directly, while an edit field has to be parsed.
  // The result goes through a local, so value changes only on success.
  QWidget* widget = field.widget;
  double read = 0;
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) read = spin->value();
  else if (auto* reals = qobject_cast<QDoubleSpinBox*>(widget)) read = reals->value();
  else if (auto* slider = qobject_cast<QSlider*>(widget)) read = slider->value();
  else if (auto* bar = qobject_cast<QProgressBar*>(widget)) read = bar->value();
  else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    const bool whole = field.def.kind == FieldInteger;
    int integer = 0;
    // The field's kind picks the parser: "2.5" fails in a FieldInteger but passes in the other
    // edit fields. ReadReal fills read itself; ReadInteger fills integer, which is copied over
    // below.
    if (whole ? !ReadInteger(line->text().toStdString(), integer) : !ReadReal(line->text().toStdString(), read)) {
      SetError(ErrUnreadable);
      return false;
    }
    if (whole) read = integer;
  }
  // Typed text can lie outside the field's range, so the range is checked on reading as well as on
  // writing.
  if (!InRange(field, read)) return false;
  value = read;
  return true;
}

// The kinds that the integer and real calls accept. Real fields are absent from the first list:
// WDialogPutInteger forwards them to WDialogPutReal, while WDialogGetInteger does not read them.
const std::initializer_list<int> kIntegerKinds = {FieldInteger, FieldIntegerSpin, FieldSlider, FieldProgress, FieldText};
const std::initializer_list<int> kRealKinds = {FieldReal, FieldRealSpin, FieldInteger, FieldText};

}  // namespace

void WDialogFieldState(int field, int state) {
  if (Field* found = CurrentField(field)) ApplyState(*found, state);
}

void WDialogClearField(int field) {
  Field* found = CurrentField(field);
  if (!found) return;
  QWidget* widget = found->widget;
  // Spins and sliders go to zero, or to their minimum when that is above zero: a range of 5 to 10
  // clears to 5, one of -10 to 10 to 0. In combos and lists, index -1 means that nothing is
  // chosen.
  Quietly(widget, [&] {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) line->clear();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) edit->clear();
    else if (auto* spin = qobject_cast<QSpinBox*>(widget)) spin->setValue(std::max(0, spin->minimum()));
    else if (auto* reals = qobject_cast<QDoubleSpinBox*>(widget)) reals->setValue(std::max(0.0, reals->minimum()));
    else if (auto* slider = qobject_cast<QSlider*>(widget)) slider->setValue(std::max(0, slider->minimum()));
    else if (auto* bar = qobject_cast<QProgressBar*>(widget)) bar->setValue(bar->minimum());
    else if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setChecked(false);
    else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      QButtonGroup* group = radio->group();
      // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
      // the one call and then restored.
      if (group) group->setExclusive(false);
      radio->setChecked(false);
      if (group) group->setExclusive(true);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setCurrentIndex(-1);
    else if (auto* list = qobject_cast<QListWidget*>(widget)) list->setCurrentRow(-1);
    else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) tree->clear();
    else if (auto* grid = dynamic_cast<KitGrid*>(widget)) grid->ClearCells();
    else if (auto* label = qobject_cast<QLabel*>(widget)) label->clear();
  });
}

void WDialogSetRange(int field, double low, double high) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldInteger, FieldReal, FieldIntegerSpin, FieldRealSpin, FieldSlider, FieldProgress}))
    return;
  // The limits are kept in the field as well as in the widget, because an edit field has no
  // numeric range of its own.
  found->low = low;
  found->high = high;
  QWidget* widget = found->widget;
  // Qt moves a current value that falls outside the new range to the nearest limit; run quietly,
  // that move posts no message. Whole-number widgets get the limits cut toward zero, so 0.5 to 9.9
  // becomes 0 to 9.
  Quietly(widget, [&] {
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) spin->setRange(static_cast<int>(low), static_cast<int>(high));
    if (auto* reals = qobject_cast<QDoubleSpinBox*>(widget)) reals->setRange(low, high);
    if (auto* slider = qobject_cast<QSlider*>(widget)) slider->setRange(static_cast<int>(low), static_cast<int>(high));
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) bar->setRange(static_cast<int>(low), static_cast<int>(high));
  });
}

void WDialogSetSteps(int field, double step, double page_step) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldIntegerSpin, FieldRealSpin, FieldSlider})) return;
  QWidget* widget = found->widget;
  // The cast goes to the kit's own spin class because QSpinBox offers no way to set a page step;
  // RealSpin below is used for the same reason.
  if (auto* spin = dynamic_cast<IntegerSpin*>(widget)) {
    // Whole-number steps are cut to an integer and kept at 1 or more, since 0.25 would otherwise
    // become 0 and the arrows would do nothing.
    spin->setSingleStep(std::max(1, static_cast<int>(step)));
    spin->SetPageStep(std::max(1, static_cast<int>(page_step)));
  }
  if (auto* reals = dynamic_cast<RealSpin*>(widget)) {
    reals->setSingleStep(step);
    reals->SetPageStep(page_step);
  }
  if (auto* slider = qobject_cast<QSlider*>(widget)) {
    slider->setSingleStep(std::max(1, static_cast<int>(step)));
    slider->setPageStep(std::max(1, static_cast<int>(page_step)));
  }
}

void WDialogSetColour(int field, int text_colour, int background_colour) {
  Field* found = CurrentField(field);
  if (!found) return;
  found->background = background_colour;
  ApplyColours(found->widget, text_colour, background_colour);
  // A negative background stands for no colour of its own; the field's state is then applied
  // again, after the new background has been stored and the colours set.
  if (background_colour < 0) ApplyState(*found, found->state);
}

// Takes fewer kinds than WDialogGetString: spins, combos and lists can be read as text but not set
// by it. A label is accepted only as FieldStatic, because setting a text on a picture's label
// would replace the image.
void WDialogPutString(int field, const std::string& text) {
  Field* found = CurrentField(field);
  if (!found) return;
  QWidget* widget = found->widget;
  const QString value = FromText(text);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) ShowFromStart(line, value);
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) edit->setPlainText(WithNewlines(value));
  else if (auto* label = qobject_cast<QLabel*>(widget); label && found->def.kind == FieldStatic) label->setText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(value);
  else if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(value);
  else SetError(ErrFieldKind);
}

void WDialogGetString(int field, std::string& text) {
  const Field* found = CurrentField(field);
  if (!found) return;
  // When the kind has no text, the caller's string stays as it was.
  if (!TextOf(*found, text)) SetError(ErrFieldKind);
}

void WDialogPutInteger(int field, int value) {
  Field* found = CurrentField(field);
  // Goes through WDialogPutReal so that a whole number appears in the real field's own format.
  if (found && (found->def.kind == FieldReal || found->def.kind == FieldRealSpin)) return WDialogPutReal(field, value);
  if (found && IsKind(*found, kIntegerKinds)) PutNumber(*found, value, std::to_string(value));
}

void WDialogGetInteger(int field, int& value) {
  const Field* found = CurrentField(field);
  double read = 0;
  if (!found || !IsKind(*found, kIntegerKinds) || !GetNumber(*found, read)) return;
  // A FieldText is parsed as a real, so "2.5" gets this far and is refused here; in a FieldInteger
  // it has already failed in GetNumber.
  if (read != std::floor(read)) return SetError(ErrUnreadable);
  value = static_cast<int>(read);
}

void WDialogPutReal(int field, double value, const std::string& format) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, kRealKinds)) return;
  // The caller's format comes first, then the one in the field's definition; if both are blank,
  // FormatReal uses its general form.
  PutNumber(*found, value, FormatReal(value, TrimRight(format).empty() ? found->def.format : format));
}

void WDialogGetReal(int field, double& value) {
  const Field* found = CurrentField(field);
  double read = 0;
  if (found && IsKind(*found, kRealKinds) && GetNumber(*found, read)) value = read;
}

void WDialogPutCheckBox(int field, int state) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldCheckBox})) return;
  static_cast<QCheckBox*>(found->widget)->setChecked(state != 0);
}

void WDialogGetCheckBox(int field, int& state) {
  const Field* found = CurrentField(field);
  if (found && IsKind(*found, {FieldCheckBox})) state = static_cast<QCheckBox*>(found->widget)->isChecked() ? 1 : 0;
}

void WDialogPutRadioButton(int field) {
  Field* found = CurrentField(field);
  // Within an exclusive group, checking one button unchecks the others.
  if (found && IsKind(*found, {FieldRadio})) static_cast<QRadioButton*>(found->widget)->setChecked(true);
}

void WDialogGetRadioButton(int field, int& position, int* chosen_field) {
  const Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldRadio})) return;
  // Position counts from 1 within the group and stays 0 when no button is checked: with the second
  // of three checked, it is 2 and chosen_field receives that button's id.
  position = 0;
  const auto* dialog = LoadedDialog(CurrentDialog());
  for (std::size_t i = 0; i < found->group.size(); ++i) {
    const Field& member = dialog->fields.at(found->group[i]);
    if (!static_cast<QRadioButton*>(member.widget)->isChecked()) continue;
    position = static_cast<int>(i) + 1;
    if (chosen_field) *chosen_field = member.def.id;
  }
  if (position == 0 && chosen_field) *chosen_field = 0;
}

void WDialogPutOption(int field, int option) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldCombo, FieldList})) return;
  QWidget* widget = found->widget;
  const int count = qobject_cast<QComboBox*>(widget) ? static_cast<QComboBox*>(widget)->count()
                                                     : static_cast<QListWidget*>(widget)->count();
  // Options count from 1 and Qt's rows from 0. Option 0 is allowed and becomes index -1, no
  // choice; with three entries, 3 selects the last and 4 is an error.
  if (option < 0 || option > count) return SetError(ErrOutOfRange);
  Quietly(widget, [&] {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setCurrentIndex(option - 1);
    if (auto* list = qobject_cast<QListWidget*>(widget)) list->setCurrentRow(option - 1);
  });
}

void WDialogPutMenu(int field, const std::vector<std::string>& options, int option) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldCombo, FieldList})) return;
  QWidget* widget = found->widget;
  Quietly(widget, [&] {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      combo->clear();
      for (const std::string& text : options) combo->addItem(FromText(text));
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      list->clear();
      for (const std::string& text : options) list->addItem(FromText(text));
    }
  });
  // Must follow the filling, since the option is checked against the new count. It also settles
  // the choice, because a combo makes its first added entry current by itself. An option out of
  // range sets the error but leaves the new entries in place.
  WDialogPutOption(field, option);
}

void WDialogGetMenu(int field, int& option, std::string* text) {
  const Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldCombo, FieldList})) return;
  QWidget* widget = found->widget;
  // Reverses the shift of WDialogPutOption, so index -1, no choice, comes back as 0.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) option = combo->currentIndex() + 1;
  if (auto* list = qobject_cast<QListWidget*>(widget)) option = list->currentRow() + 1;
  if (text) TextOf(*found, *text);
}

void WDialogPutImage(int field, const std::string& filename) {
  Field* found = CurrentField(field);
  if (!found || !IsKind(*found, {FieldPicture})) return;
  auto* picture = static_cast<QLabel*>(found->widget);
  QPixmap image(FromText(filename));
  // Scales only when the definition gives both a width and a height, keeping the proportions: a
  // 400 by 200 image in a 100 by 100 label becomes 100 by 50. A file that cannot be loaded gives a
  // null image, which leaves the label without a picture.
  if (found->def.width > 0 && found->def.height > 0 && !image.isNull())
    image = image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  picture->setPixmap(image);
  ApplyState(*found, found->state);
}

void WDialogPutTab(int tab, int page) {
  QTabWidget* tabs = TabField(tab);
  const int index = tabs ? PageIndex(tabs, page) : -1;
  if (index < 0) return;
  Quietly(tabs, [&] { tabs->setCurrentIndex(index); });
  // The switch above sends no signal, so the page is recorded here directly.
  tabs->setProperty("kitLastPage", page);
}

void WDialogGetTab(int tab, int& page) {
  QTabWidget* tabs = TabField(tab);
  if (tabs && tabs->currentWidget()) page = tabs->currentWidget()->property("kitDialog").toInt();
}

void WDialogTabState(int tab, int page, int state) {
  QTabWidget* tabs = TabField(tab);
  const int index = tabs ? PageIndex(tabs, page) : -1;
  // Every state other than FieldDisabled enables the tab.
  if (index >= 0) tabs->setTabEnabled(index, state != FieldDisabled);
}

void WDialogTreeClear(int field) {
  if (QTreeWidget* tree = TreeField(field)) Quietly(tree, [&] { tree->clear(); });
}

void WDialogTreeInsert(int field, int id, const std::string& text, int relative, int place) {
  QTreeWidget* tree = TreeField(field);
  if (!tree) return;
  auto* item = new QTreeWidgetItem(QStringList(FromText(text)));
  item->setData(0, Qt::UserRole, id);
  // Relative 0 means no reference item, so an item with id 0 cannot serve as one. An id that is
  // not found is treated the same way.
  QTreeWidgetItem* other = relative == 0 ? nullptr : TreeItem(tree, relative);
  const QSignalBlocker quiet(tree);
  // There are three outcomes: last child of the reference item, first at the top level when there
  // is none, or directly after the reference item at its own level. Items inserted one after
  // another without a reference therefore end up in reverse order. The tree owns the item once it
  // is inserted.
  if (place == TreeChild && other) {
    other->addChild(item);
  } else if (!other) {
    tree->insertTopLevelItem(0, item);
  } else if (QTreeWidgetItem* parent = other->parent()) {
    parent->insertChild(parent->indexOfChild(other) + 1, item);
  } else {
    tree->insertTopLevelItem(tree->indexOfTopLevelItem(other) + 1, item);
  }
}

void WDialogTreeSelected(int field, int& id, std::string* text) {
  QTreeWidget* tree = TreeField(field);
  if (!tree) return;
  const QTreeWidgetItem* item = tree->currentItem();
  // With no current item the id is -1 and the text, if asked for, is empty.
  id = item ? item->data(0, Qt::UserRole).toInt() : -1;
  if (text) *text = item ? item->text(0).toStdString() : std::string();
}

void WDialogTreePutText(int field, int id, const std::string& text) {
  QTreeWidget* tree = TreeField(field);
  QTreeWidgetItem* item = tree ? TreeItem(tree, id) : nullptr;
  if (item)
    item->setText(0, FromText(text));
  else if (tree)
    SetError(ErrOutOfRange);
}

void WDialogTreeExpand(int field, int id, int open) {
  QTreeWidget* tree = TreeField(field);
  QTreeWidgetItem* item = tree ? TreeItem(tree, id) : nullptr;
  if (item) item->setExpanded(open != 0);
}

int WDialogTreeExpanded(int field, int id) {
  QTreeWidget* tree = TreeField(field);
  const QTreeWidgetItem* item = tree ? TreeItem(tree, id) : nullptr;
  // Gives 0 for a closed item and also when the field or the item is not found.
  return item && item->isExpanded() ? 1 : 0;
}

}  // namespace gui
