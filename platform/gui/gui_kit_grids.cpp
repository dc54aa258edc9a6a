// The kit's grids: typed cells with states and colours, their labels, and
// the messages of the user's changes.

#include "gui_kit.h"
#include "gui_kit_dialog_internal.h"
#include "gui_kit_internal.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace gui {
namespace detail {

// Builds dialog grids on QTableWidget, whose cells keep data of their own in the roles below, and
// gives the WGrid calls that fill and read them. A call on one cell looks up the grid with
// CurrentGrid, gets the item through Cell, which checks the position, and then checks what the
// column's kind allows. Two Qt signals, for a changed item and for a move of the current cell,
// become messages through PostFieldChange. Writes by the program run under a GridFilling guard,
// which sets the shared flag filling_ and so silences both signals. The kit counts columns and
// rows from 1 and Qt from 0, hence the conversions by one throughout.
constexpr int kStateRole = Qt::UserRole + 1;        // the FieldState of a cell
constexpr int kOptionRole = Qt::UserRole + 2;       // the chosen option of an option cell
constexpr int kHiddenCheckRole = Qt::UserRole + 3;  // the tick of a hidden check-box cell
constexpr int kTextColourRole = Qt::UserRole + 4;   // the colour of the text while the cell is not hidden

namespace {

// Edits option cells with a drop-down list of the column's options.
class OptionDelegate : public QStyledItemDelegate {
 public:
  explicit OptionDelegate(KitGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // Qt hands over a column counted from 0, while Column and Options count from 1.
    const GridColumn& column = grid_->Column(index.column() + 1);
    if (column.kind != FieldCombo) {
      QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
      // The length limit applies only where Qt's default editor is a line edit; a max_length of 0
      // leaves the text unlimited.
      if (auto* line = qobject_cast<QLineEdit*>(editor); line && column.max_length > 0)
        line->setMaxLength(column.max_length);
      return editor;
    }
    // The list is built anew each time an editor opens, so it shows the options the column has at
    // that moment. Its entries stand in the order of Options, which lets setEditorData and
    // setModelData turn an index into an option number by adding or taking 1.
    auto* combo = new QComboBox(parent);
    for (const std::string& text : grid_->Options(index.column() + 1)) combo->addItem(QString::fromStdString(text));
    return combo;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Option 2 selects index 1. A cell without a choice holds 0, which gives index -1, the combo
    // box's value for no selection.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(index.data(kOptionRole).toInt() - 1);
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }

  // Stores the choice in two steps, the option number and the text, since each setData on an item
  // can raise itemChanged. The number goes in first and quietly, so a reader that reacts to the
  // message raised by the text already finds the new option.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return QStyledItemDelegate::setModelData(editor, model, index);
    QTableWidgetItem* item = grid_->item(index.row(), index.column());
    {
      // The guard ends with this block. If it lasted over the setText below, the user's choice
      // would never be reported.
      const GridFilling quiet(grid_);
      item->setData(kOptionRole, combo->currentIndex() + 1);
    }
    item->setText(combo->currentText());  // the user's change, reported once
  }

 private:
  KitGrid* grid_;
};

// Swallows the mouse on the cells of a read-only grid.
class ReadOnlyFilter : public QObject {
 public:
  explicit ReadOnlyFilter(KitGrid* grid) : QObject(grid), grid_(grid) {}

  // The filter sits on the viewport, because that is the widget which receives an item view's
  // mouse events. Returning true stops a press, release or double click there, so no check box
  // toggles and no cell is selected by it. Other events, such as the wheel, pass on, so a
  // read-only grid still scrolls.
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    return click && grid_->GridState() == FieldReadOnly;
  }

 private:
  KitGrid* grid_;
};

// Gives the column's width in characters: the table's own width if it has one, else a default by
// kind, widened to the heading plus one. An integer column headed "Quantity" gets max(6, 8 + 1) =
// 9.
int DefaultChars(const GridColumn& column) {
  if (column.width > 0) return column.width;
  int chars = 12;
  if (column.kind == FieldInteger) chars = 6;
  if (column.kind == FieldReal) chars = 10;
  if (column.kind == FieldCheckBox) chars = 3;
  return std::max(chars, static_cast<int>(column.heading.size()) + 1);
}

// Tests a number against the column's optional limits and sets the error itself, so callers just
// return on false. Both limits are inside the range: with low 1 and high 10, both 1 and 10 pass. A
// limit that is not set does not restrict.
bool InColumnRange(const GridColumn& column, double value) {
  if ((column.low && value < *column.low) || (column.high && value > *column.high)) {
    SetError(ErrOutOfRange);
    return false;
  }
  return true;
}

}  // namespace

// Remembers the flag's earlier value instead of assuming false, so guards can nest. SetRows holds
// one while SetCellState takes another for each new cell; when the inner one ends the flag goes
// back to true and the outer one stays in force.
GridFilling::GridFilling(KitGrid* grid) : grid_(grid), before_(grid->filling_) { grid_->filling_ = true; }

GridFilling::~GridFilling() { grid_->filling_ = before_; }

// The order of the steps matters: the columns must exist before headings and widths are set on
// them, rows are made before their labels, and the size is computed from the finished column
// widths. The signals are connected last, so nothing done here is reported.
KitGrid::KitGrid(int dialog_id, const DialogField& field, QWidget* parent)
    : QTableWidget(parent), dialog_id_(dialog_id), field_id_(field.id), columns_(field.columns),
      max_rows_(field.max_rows) {
  // The grid keeps its own list of options for each column, which WGridColumnOptions can replace
  // later without touching the table's description.
  for (const GridColumn& column : columns_) options_.push_back(column.options);
  setItemDelegate(new OptionDelegate(this));
  viewport()->installEventFilter(new ReadOnlyFilter(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);  // a cell holds one line, cut at its right edge when it is too long
  setColumnCount(ColumnCount());
  QStringList headings;
  for (const GridColumn& column : columns_) headings << QString::fromStdString(column.heading);
  setHorizontalHeaderLabels(headings);
  const int char_width = fontMetrics().horizontalAdvance('0');
  // A column is as wide as its characters ask, and never narrower than its heading.
  for (int c = 0; c < ColumnCount(); ++c)
    setColumnWidth(c, std::max(DefaultChars(columns_[c]) * char_width + 12, horizontalHeader()->sectionSizeHint(c)));
  const int label_width = field.row_label_width * char_width + 8;
  if (field.row_label_width > 0) verticalHeader()->setFixedWidth(label_width);
  SetRows(field.rows);
  for (std::size_t r = 0; r < field.row_labels.size() && static_cast<int>(r) < rowCount(); ++r)
    setVerticalHeaderItem(static_cast<int>(r), new QTableWidgetItem(QString::fromStdString(field.row_labels[r])));
  // Room for every column and for the lines asked for whole; the vertical scroll bar, shown when
  // there may be more rows than lines, takes no room from the columns, and the horizontal one is
  // allowed for only when the columns are wider than the screen.
  const int lines = field.height > 0 ? field.height : 4;
  int height = horizontalHeader()->sizeHint().height() + lines * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
  // Row labels of a width given take that width, also while the grid has no rows yet.
  int width = (field.row_label_width > 0 ? label_width : verticalHeader()->sizeHint().width()) + 2 * frameWidth();
  for (int c = 0; c < ColumnCount(); ++c) width += columnWidth(c);
  // A max_rows_ of 0 means no limit, so the grid may outgrow its lines and needs room for the
  // vertical bar. With 4 lines, a limit of 4 needs none and a limit of 5 does.
  if (max_rows_ == 0 || max_rows_ > lines) width += verticalScrollBar()->sizeHint().width();
  // Nine tenths of the usable screen is the widest minimum: on 1920 pixels that is 1728. Without a
  // screen the computed width stands.
  const int widest = screen() ? screen()->availableGeometry().width() * 9 / 10 : width;
  if (width > widest) {
    width = widest;
    height += horizontalScrollBar()->sizeHint().height();
  }
  setMinimumSize(width, height);
  // A grid that shows all the rows it may have takes no more height than they need.
  if (max_rows_ != 0 && max_rows_ <= lines) setMaximumHeight(height);

  // Qt gives the row before the column and the message takes the column before the row, so the
  // arguments cross over. Qt reports -1 for a previous cell that does not exist, which arrives in
  // the message as 0.
  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int last_row, int last_column) {
    if (filling_) return;
    PostFieldChange(dialog_id_, field_id_, field_id_, last_column + 1, last_row + 1, column + 1, row + 1);
  });
  // A change stays in one cell, so the same position is sent both as the place left and as the
  // place reached.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_) return;
    const int column = item->column() + 1;
    const int row = item->row() + 1;
    PostFieldChange(dialog_id_, field_id_, field_id_, column, row, column, row);
  });
}

// Resizes the grid and gives each new cell an item, which the rest of the code relies on:
// ClearCells and WGridStateColumn use item() without a test for null. The count is held between 0
// and max_rows_, where 0 means no limit: with a limit of 10, asking for 15 gives 10 and asking for
// -1 gives 0. Rows cut off at the end lose their items, and come back empty if the grid grows
// again.
void KitGrid::SetRows(int rows) {
  const GridFilling quiet(this);
  rows = std::max(0, max_rows_ > 0 ? std::min(rows, max_rows_) : rows);
  const int before = rowCount();
  setRowCount(rows);
  for (int r = before; r < rows; ++r) {
    for (int c = 0; c < ColumnCount(); ++c) {
      auto* item = new QTableWidgetItem;
      const int kind = columns_[c].kind;
      if (kind == FieldInteger || kind == FieldReal) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The item must be in the table before SetCellState, which finds the cell's kind from its
      // column; an item outside a table has no column. The table owns the item from here on.
      setItem(r, c, item);
      SetCellState(item, FieldEnabled);
    }
  }
}

// Empties the values but leaves states, colours, labels and the number of rows alone. It sends no
// messages.
void KitGrid::ClearCells() {
  const GridFilling quiet(this);
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < ColumnCount(); ++c) {
      QTableWidgetItem* cell = item(r, c);
      cell->setText(QString());
      cell->setData(kOptionRole, 0);
      if (columns_[c].kind == FieldCheckBox) {
        cell->setData(kHiddenCheckRole, 0);
        // Setting a check state on a hidden cell would make its box appear, so there just the
        // stored tick is cleared.
        if (CellState(c + 1, r + 1) != FieldHidden) cell->setCheckState(Qt::Unchecked);
      }
    }
  }
}

// Read-only is not the same as disabled here: the grid stays enabled, so it can be scrolled and
// walked through with the keys. Taking away the edit triggers stops the editors, but not the
// toggling of check boxes, which ReadOnlyFilter stops for the mouse and keyPressEvent for the
// keyboard.
void KitGrid::SetGridState(int state) {
  state_ = state;
  setEnabled(state != FieldDisabled);
  setEditTriggers(state == FieldReadOnly ? NoEditTriggers : (DoubleClicked | EditKeyPressed | AnyKeyPressed));
}

// The common check of a cell's position, reached through CellOf by the calls that work on one
// cell. A column hidden by WGridColumns counts as absent, though its items and their values still
// exist.
QTableWidgetItem* KitGrid::Cell(int column, int row) {
  if (column < 1 || column > ColumnCount() || isColumnHidden(column - 1) || row < 1 || row > rowCount()) {
    SetError(ErrNoCell);
    return nullptr;
  }
  return item(row - 1, column - 1);
}

// Unlike Cell it sets no error and ignores whether the column is hidden; a position without an
// item reads as enabled.
int KitGrid::CellState(int column, int row) const {
  const QTableWidgetItem* cell = item(row - 1, column - 1);
  return cell ? cell->data(kStateRole).toInt() : FieldEnabled;
}

// Turns a state into Qt's flags, the check box and the text colour. Hiding loses nothing: the text
// stays in the item, drawn transparent, and a tick moves to kHiddenCheckRole until the cell is
// shown again.
void KitGrid::SetCellState(QTableWidgetItem* cell, int state) {
  const GridFilling quiet(this);
  const int kind = columns_[cell->column()].kind;
  // Read before the new state is stored, since the steps below depend on the change from one to
  // the other. A new item has no state yet, which counts as not hidden.
  const bool was_hidden = cell->data(kStateRole).isValid() && cell->data(kStateRole).toInt() == FieldHidden;
  cell->setData(kStateRole, state);
  Qt::ItemFlags flags = Qt::NoItemFlags;
  // A read-only cell gets these two flags but not the next, so it can be selected and not changed.
  if (state != FieldDisabled && state != FieldHidden) flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (state == FieldEnabled) flags |= kind == FieldCheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  cell->setFlags(flags);
  if (kind == FieldCheckBox) {
    // The test of was_hidden protects the tick when a hidden cell is hidden again. By then the
    // check state is gone and reads as unchecked, so a second pass would store 0 over a saved 1.
    if (state == FieldHidden && !was_hidden) {
      cell->setData(kHiddenCheckRole, cell->checkState() == Qt::Checked ? 1 : 0);
      // Qt draws a box for any item that has a check state, so the role is emptied rather than set
      // to unchecked.
      cell->setData(Qt::CheckStateRole, QVariant());
    } else if (state != FieldHidden && (was_hidden || !cell->data(Qt::CheckStateRole).isValid())) {
      cell->setCheckState(cell->data(kHiddenCheckRole).toInt() ? Qt::Checked : Qt::Unchecked);
    }
  }
  // The cell's own colour is kept in kTextColourRole, so it survives hiding. If none was set, the
  // empty value gives the default colour back.
  cell->setData(Qt::ForegroundRole, state == FieldHidden ? QVariant(QColor(Qt::transparent))
                                                         : cell->data(kTextColourRole));
}

// Makes the text of an option cell follow its option number; cells of other kinds are left as they
// are. With three options, 1 to 3 show their text, while 0 or a number beyond the list shows an
// empty cell.
void KitGrid::ShowCell(QTableWidgetItem* cell, int column) {
  if (columns_[column - 1].kind != FieldCombo) return;
  const std::vector<std::string>& options = Options(column);
  const int option = cell->data(kOptionRole).toInt();
  const GridFilling quiet(this);
  cell->setText(option >= 1 && option <= static_cast<int>(options.size())
                    ? QString::fromStdString(options[option - 1]) : QString());
}

void KitGrid::keyPressEvent(QKeyEvent* event) {
  const bool ticks = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
  // Space and Select toggle a check box in Qt's own handler, so a read-only grid takes them here
  // without passing them on. Other keys go through, and the arrows still move the current cell.
  if (state_ == FieldReadOnly && ticks) return event->accept();
  QTableWidget::keyPressEvent(event);
}

// Changes a cell the way a user would: the setText calls run without a guard, so a changed text
// raises itemChanged and is reported. It returns false for a check box and for a text that is no
// option of the column, and then the cell is unchanged.
bool KitGrid::EditAsUser(QTableWidgetItem* cell, const QString& text) {
  const int column = cell->column() + 1;
  if (columns_[column - 1].kind == FieldCheckBox) return false;
  if (columns_[column - 1].kind == FieldCombo) {
    // the option shown as the text, trailing blanks aside
    const auto bare = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
    const std::vector<std::string>& options = Options(column);
    const auto chosen = std::find_if(options.begin(), options.end(),
                                     [&](const std::string& option) { return bare(option) == bare(text.toStdString()); });
    if (chosen == options.end()) return false;
    {
      // As in the delegate, the option number is stored quietly, and the text that follows makes
      // the single report.
      const GridFilling quiet(this);
      cell->setData(kOptionRole, static_cast<int>(chosen - options.begin()) + 1);
    }
    cell->setText(QString::fromStdString(*chosen));
    return true;
  }
  cell->setText(text);
  return true;
}

}  // namespace detail

using namespace detail;

namespace {

// The grid and its cell; nullptr (with the error set) when there is none.
QTableWidgetItem* CellOf(int grid_field, int column, int row, KitGrid** grid) {
  *grid = CurrentGrid(grid_field);
  return *grid ? (*grid)->Cell(column, row) : nullptr;
}

// The column must already be known to exist. A kind that is not in the list sets ErrFieldKind, so
// the callers return without an error of their own.
bool IsColumn(const KitGrid& grid, int column, std::initializer_list<int> kinds) {
  if (std::find(kinds.begin(), kinds.end(), grid.Column(column).kind) != kinds.end()) return true;
  SetError(ErrFieldKind);
  return false;
}

// Stores text for the program, without a message. Trailing blanks are cut, so a padded string
// reads back without them.
void PutText(KitGrid* grid, QTableWidgetItem* cell, const std::string& text) {
  const GridFilling quiet(grid);
  cell->setText(QString::fromStdString(TrimRight(text)));
}

}  // namespace

void WGridRows(int grid, int rows) {
  if (KitGrid* found = CurrentGrid(grid)) found->SetRows(rows);
}

void WGridColumns(int grid, int columns) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  // The loop goes over all columns of the table, so a larger number later shows hidden ones again.
  // With 5 columns and a call for 3, columns 4 and 5 are hidden and keep their cells.
  for (int c = 1; c <= found->ColumnCount(); ++c) found->setColumnHidden(c - 1, c > columns);
}

void WGridDeleteRow(int grid, int row) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  if (row < 1 || row > found->rowCount()) return SetError(ErrNoCell);
  // Removing a row can move the current cell, which would otherwise be reported as a move by the
  // user.
  const GridFilling quiet(found);
  found->removeRow(row - 1);
}

void WGridLabelRow(int grid, int row, const std::string& label) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  if (row < 1 || row > found->rowCount()) return SetError(ErrNoCell);
  // The table takes ownership of the new header item and deletes the one it replaces.
  found->setVerticalHeaderItem(row - 1, new QTableWidgetItem(QString::fromStdString(TrimRight(label))));
}

void WGridLabelColumn(int grid, int column, const std::string& label) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  // Checked against all columns of the table rather than through Cell, so a hidden column can be
  // given its label before it is shown.
  if (column < 1 || column > found->ColumnCount()) return SetError(ErrNoCell);
  found->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(QString::fromStdString(TrimRight(label))));
}

void WGridStateCell(int grid, int column, int row, int state) {
  KitGrid* found = nullptr;
  if (QTableWidgetItem* cell = CellOf(grid, column, row, &found)) found->SetCellState(cell, state);
}

void WGridStateColumn(int grid, int column, int state) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  if (column < 1 || column > found->ColumnCount()) return SetError(ErrNoCell);
  // Items are taken directly, not through Cell, so this also works on a column that is hidden at
  // the time. A grid without rows has nothing to set.
  for (int r = 1; r <= found->rowCount(); ++r) found->SetCellState(found->item(r - 1, column - 1), state);
}

void WGridColourCell(int grid, int column, int row, int text_colour, int background_colour) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell) return;
  const GridFilling quiet(found);
  const QColor text = ColourOf(text_colour);
  const QColor back = ColourOf(background_colour);
  // The colour is remembered even if the cell is hidden, and the next line applies it only to a
  // visible one. Painting it at once would reveal the hidden text; SetCellState applies it when
  // the cell is shown. An invalid colour is stored as an empty value, which means the default.
  cell->setData(kTextColourRole, text.isValid() ? QVariant(text) : QVariant());
  if (found->CellState(column, row) != FieldHidden) cell->setData(Qt::ForegroundRole, cell->data(kTextColourRole));
  cell->setData(Qt::BackgroundRole, back.isValid() ? QVariant(back) : QVariant());
}

void WGridPutCellString(int grid, int column, int row, const std::string& text) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldText, FieldInteger, FieldReal, FieldCombo})) return;
  // Text for a number column is stored as given; it is read as a number, and checked against the
  // range, when a number is asked for.
  if (found->Column(column).kind != FieldCombo) return PutText(found, cell, text);
  const std::vector<std::string>& options = found->Options(column);
  const auto chosen = std::find(options.begin(), options.end(), TrimRight(text));
  if (chosen == options.end()) return SetError(ErrOutOfRange);
  // An option cell is set by its number, so the text and kOptionRole cannot disagree. The first of
  // two equal options is taken.
  WGridPutCellOption(grid, column, row, static_cast<int>(chosen - options.begin()) + 1);
}

void WGridGetCellString(int grid, int column, int row, std::string& text) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (cell && IsColumn(*found, column, {FieldText, FieldInteger, FieldReal, FieldCombo}))
    text = cell->text().toStdString();
}

void WGridPutCellInteger(int grid, int column, int row, int value) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldInteger, FieldReal, FieldText})) return;
  if (InColumnRange(found->Column(column), value)) PutText(found, cell, std::to_string(value));
}

void WGridGetCellInteger(int grid, int column, int row, int& value) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldInteger, FieldText})) return;
  // The number is read into a local variable first, so the caller's value stays as it was if the
  // text is unreadable or out of range.
  int read = 0;
  if (!ReadInteger(cell->text().toStdString(), read)) return SetError(ErrUnreadable);
  if (InColumnRange(found->Column(column), read)) value = read;
}

void WGridPutCellReal(int grid, int column, int row, double value, const std::string& format) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldReal, FieldText})) return;
  if (!InColumnRange(found->Column(column), value)) return;
  // A blank format counts as none given, and the column's own format takes its place.
  PutText(found, cell, FormatReal(value, TrimRight(format).empty() ? found->Column(column).format : format));
}

void WGridGetCellReal(int grid, int column, int row, double& value) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldReal, FieldInteger, FieldText})) return;
  double read = 0;
  if (!ReadReal(cell->text().toStdString(), read)) return SetError(ErrUnreadable);
  if (InColumnRange(found->Column(column), read)) value = read;
}

void WGridPutCellCheckBox(int grid, int column, int row, int state) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldCheckBox})) return;
  const GridFilling quiet(found);
  // A hidden cell has no box, so the tick goes where SetCellState looks for it on showing the
  // cell. Any state other than 0 ticks.
  if (found->CellState(column, row) == FieldHidden)
    cell->setData(kHiddenCheckRole, state != 0 ? 1 : 0);
  else
    cell->setCheckState(state != 0 ? Qt::Checked : Qt::Unchecked);
}

void WGridGetCellCheckBox(int grid, int column, int row, int& state) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldCheckBox})) return;
  state = found->CellState(column, row) == FieldHidden ? cell->data(kHiddenCheckRole).toInt()
                                                       : (cell->checkState() == Qt::Checked ? 1 : 0);
}

void WGridGetCheckBox(int grid, int column, std::vector<int>& states, int& count) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  if (column < 1 || column > found->ColumnCount()) return SetError(ErrNoCell);
  if (!IsColumn(*found, column, {FieldCheckBox})) return;
  // With 10 places in states and 4 rows, count is 4 and the last 6 places keep their values.
  count = std::min(static_cast<int>(states.size()), found->rowCount());
  for (int r = 1; r <= count; ++r) WGridGetCellCheckBox(grid, column, r, states[r - 1]);
}

void WGridColumnOptions(int grid, int column, const std::vector<std::string>& options) {
  KitGrid* found = CurrentGrid(grid);
  if (!found) return;
  if (column < 1 || column > found->ColumnCount()) return SetError(ErrNoCell);
  if (!IsColumn(*found, column, {FieldCombo})) return;
  std::vector<std::string> trimmed;
  for (const std::string& option : options) trimmed.push_back(TrimRight(option));
  found->SetOptions(column, std::move(trimmed));
  // Cells keep their option number and take the new text: a cell with option 2 that showed "B" of
  // A, B shows "Y" after the options become X, Y, Z.
  for (int r = 1; r <= found->rowCount(); ++r) found->ShowCell(found->item(r - 1, column - 1), column);
}

void WGridPutCellOption(int grid, int column, int row, int option) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (!cell || !IsColumn(*found, column, {FieldCombo})) return;
  // 0 is allowed and clears the choice; with three options, 4 is refused and the cell keeps the
  // one it has.
  if (option < 0 || option > static_cast<int>(found->Options(column).size())) return SetError(ErrOutOfRange);
  {
    const GridFilling quiet(found);
    cell->setData(kOptionRole, option);
  }
  found->ShowCell(cell, column);
}

void WGridGetCellOption(int grid, int column, int row, int& option) {
  KitGrid* found = nullptr;
  QTableWidgetItem* cell = CellOf(grid, column, row, &found);
  if (cell && IsColumn(*found, column, {FieldCombo})) option = cell->data(kOptionRole).toInt();
}

}  // namespace gui
