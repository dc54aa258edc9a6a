// Tests of the kit's grids: typed cells put and got, rows and labels, cell
// states and colours, and the field changes of the user's clicks.

#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gui;
namespace kt = gui::testing;

// An atoms page of the control-file editor: label, type, refinable pairs of value and box,
// the thermal-factor kind and the species.
const DialogTable kAtoms = {
    .id = 174,
    .title = "Atoms Information",
    .fields = {
        {.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"},
        {.id = 1356, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .parent = 1015, .low = 0, .high = 500,
         .background = 65535},
        {.id = 1353, .kind = FieldGrid, .parent = 1015,
         .columns = {{.kind = FieldText, .heading = "Label", .max_length = 6},
                     {.kind = FieldText, .heading = "Ntyp", .max_length = 4},
                     {.kind = FieldReal, .heading = "X", .format = "(f10.5)"},
                     {.kind = FieldCheckBox},
                     {.kind = FieldReal, .heading = "B", .format = "(f10.5)", .low = 0},
                     {.kind = FieldCheckBox},
                     {.kind = FieldCombo, .heading = "Therm. Fact.",
                      .options = {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"}},
                     {.kind = FieldInteger, .heading = "Species", .low = 0, .high = 20}},
         .rows = 3, .max_rows = 500},
        {.id = 1343, .kind = FieldPushButton, .caption = "Fix All"},
        {.id = 1269, .kind = FieldPushButton, .caption = "Refine Positions", .beside = true},
        {.id = 1, .kind = FieldPushButton, .caption = "OK"},
        {.id = 2, .kind = FieldPushButton, .caption = "Cancel"},
    }};

// The bond-distance front end's atom grid: one text column, at most 10 rows.
const DialogTable kBonds = {
    .id = 101,
    .title = "Nexdist",
    .fields = {
        {.id = 1020, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .low = 0, .high = 450000},
        {.id = 1013, .kind = FieldGrid,
         .columns = {{.kind = FieldText, .heading = "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ",
                      .max_length = 130}},
         .rows = 5, .max_rows = 10,
         .row_labels = {"Atom #1", "Atom #2", "Atom #3", "Atom #4", "Atom #5"}},
    }};

// Starts the kit afresh for each test and registers both tables, but loads only dialog 174, so a
// test that uses the bonds grid must load 101 itself. The kit's grid calls name just the field,
// while the kt helpers name dialog and field. Both give the column before the row and count from
// 1, so (1353, 4, 2) is the first check box column in the second row.
class GuiGrids : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    WDialogRegister(kAtoms);
    WDialogRegister(kBonds);
    WDialogLoad(174);
  }
  void TearDown() override { WKitShutdown(); }

  // Polls until MsgNone, so that the next message a test polls can only come from what it does
  // afterwards.
  static void Drain() {
    MessageRecord ignored;
    while (WMessagePoll(ignored) != MsgNone) {
    }
  }
};

// A grid of nine columns, wider than 90 characters and narrower than the screen (in a small font, on
// the small screen of the tests), asked to show 8 of its 20 rows: every column shows whole, "Refine"
// and "Mult" included, and 8 rows whole beside the vertical scroll bar.
TEST_F(GuiGrids, GridShowsTheRowsAskedForAndAllItsColumns) {
  const QFont font = QApplication::font();
  // The font belongs to the whole application, not to the dialog, so the earlier one is kept in
  // font to be set again after the dialog is unloaded. The small one is set before the load, so
  // that the grid is built and measured with it.
  QFont small = font;
  small.setPointSize(7);
  QApplication::setFont(small);
  WDialogRegister({.id = 175,
                   .title = "Atoms",
                   .fields = {{.id = 1400, .kind = FieldGrid,
                               .height = 8,
                               .columns = {{.kind = FieldText, .heading = "Atom", .width = 8},
                                           {.kind = FieldText, .heading = "Type", .width = 6},
                                           {.kind = FieldReal, .heading = "X"},
                                           {.kind = FieldReal, .heading = "Y"},
                                           {.kind = FieldReal, .heading = "Z"},
                                           {.kind = FieldReal, .heading = "Biso"},
                                           {.kind = FieldReal, .heading = "Occ"},
                                           {.kind = FieldCheckBox, .heading = "Refine"},
                                           {.kind = FieldInteger, .heading = "Mult"}},
                               .rows = 20, .max_rows = 100},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK"}}});
  WDialogLoad(175);
  WDialogShow(DialogModeless);
  // Lets the pending layout and show events run, since the widths, heights and scroll bar state
  // read below are meaningful only once the dialog has its final geometry.
  QApplication::processEvents();
  auto* grid = qobject_cast<QTableWidget*>(kt::FieldWidget(175, 1400));
  ASSERT_NE(grid, nullptr);
  // Qt counts columns from 0, so 8 is the ninth column, Mult. Its left edge within the viewport
  // plus its width gives the right edge of the whole row of columns, which must not pass the
  // viewport's width.
  const int right = grid->columnViewportPosition(8) + grid->columnWidth(8);
  EXPECT_LE(right, grid->viewport()->width()) << "the last column, Mult, shows whole";
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  // The viewport leaves out the header and the scroll bars, so its height is the room for rows
  // alone. The first row's height stands for the others: at 20 pixels a row, 8 rows would need
  // 160.
  EXPECT_GE(grid->viewport()->height(), 8 * grid->rowHeight(0)) << "8 rows show whole";
  EXPECT_TRUE(kt::GrabDialogToPng(175, suite_testing::scratch_file("atoms_grid.png")));
  WDialogUnload(175);
  QApplication::setFont(font);
}

// A grid made without rows whose row labels have a given width (the editor's excluded regions): once
// it has rows, both of its columns show whole beside the labels.
TEST_F(GuiGrids, LabelsOfAGivenWidthTakeNoRoomFromTheColumns) {
  WDialogRegister({.id = 176,
                   .title = "Regions",
                   .fields = {{.id = 1181, .kind = FieldIntegerSpin, .caption = "Number:", .low = 0, .high = 25},
                              {.id = 1182, .kind = FieldGrid, .height = 8,
                               .columns = {{.kind = FieldReal, .heading = "Lower limit", .width = 12, .format = "(f12.2)"},
                                           {.kind = FieldReal, .heading = "Upper limit", .width = 12, .format = "(f12.2)"}},
                               .rows = 0, .max_rows = 25, .row_label_width = 10},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK"}}});
  WDialogLoad(176);
  // The table starts with 0 rows, so the rows are made first and then labelled. This happens
  // before the dialog is shown, and the layout must still leave both columns their full width
  // beside labels of the given width.
  WGridRows(1182, 3);
  for (int r = 1; r <= 3; ++r) WGridLabelRow(1182, r, "Region " + std::to_string(r));
  WDialogShow(DialogModeless);
  QApplication::processEvents();
  auto* grid = qobject_cast<QTableWidget*>(kt::FieldWidget(176, 1182));
  ASSERT_NE(grid, nullptr);
  // Index 1 is the second column, Upper limit, as Qt counts from 0; its right edge is the end of
  // the grid's contents.
  EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width())
      << "the upper limits show whole";
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  WDialogUnload(176);
}

// Fills row 2 with one put for each kind of cell, then reads the cells back both by their own kind
// and as text. The text shows what the user sees, including the effect of the formats.
TEST_F(GuiGrids, CellsOfEveryKindRoundTrip) {
  // The trailing blanks are dropped: six characters go in and "Fe1" comes back.
  WGridPutCellString(1353, 1, 2, "Fe1   ");
  WGridPutCellString(1353, 2, 2, "FE");
  WGridPutCellReal(1353, 3, 2, 0.123456);
  WGridPutCellCheckBox(1353, 4, 2, 1);
  // A format given with the put takes precedence over the column's (f10.5), so the cell shows
  // "0.50" and not "0.50000".
  WGridPutCellReal(1353, 5, 2, 0.5, "(f6.2)");
  // Options count from 1, so 2 picks "Anisotropic", the second in the column's list. Putting an
  // option's text works as well: "SpecFormFactor" further down reads back as 3.
  WGridPutCellOption(1353, 7, 2, 2);
  WGridPutCellInteger(1353, 8, 2, 3);
  ASSERT_EQ(WKitLastError(), ErrNone);

  std::string text;
  double real = 0;
  int integer = 0;
  WGridGetCellString(1353, 1, 2, text);
  EXPECT_EQ(text, "Fe1");
  WGridGetCellString(1353, 3, 2, text);
  EXPECT_EQ(text, "0.12346") << "the column's format";
  // The number comes back as the cell shows it, not as it was put: 0.123456 was rounded to five
  // decimals, so 0.12346 is read. A put followed by a get can therefore lose digits.
  WGridGetCellReal(1353, 3, 2, real);
  EXPECT_DOUBLE_EQ(real, 0.12346);
  WGridGetCellCheckBox(1353, 4, 2, integer);
  EXPECT_EQ(integer, 1);
  WGridGetCellString(1353, 5, 2, text);
  EXPECT_EQ(text, "0.50") << "the format given";
  WGridGetCellOption(1353, 7, 2, integer);
  EXPECT_EQ(integer, 2);
  WGridGetCellString(1353, 7, 2, text);
  EXPECT_EQ(text, "Anisotropic");
  WGridGetCellInteger(1353, 8, 2, integer);
  EXPECT_EQ(integer, 3);
  WGridPutCellString(1353, 7, 3, "SpecFormFactor");
  WGridGetCellOption(1353, 7, 3, integer);
  EXPECT_EQ(integer, 3) << "an option cell takes the option of its text";
  EXPECT_EQ(WKitLastError(), ErrNone);
}

TEST_F(GuiGrids, UnreadableAndOutOfRangeCellsSetTheError) {
  struct Case {
    const char* what;
    int column;
    int row;
    std::string typed;
    int error;
  };
  // The order matters: the first case needs the cell at column 3, row 1 still empty, and the
  // second then types into it. The grid has 8 columns and 3 rows, so column 9 and row 4 are the
  // first ones outside. Column 5 has a lower limit of 0 and column 8 takes 0 to 20, so -0.1 and 21
  // fall just beyond.
  const Case cases[] = {
      {"empty number cell", 3, 1, "", ErrUnreadable},
      {"text in a number cell", 3, 1, "abc", ErrUnreadable},
      {"below the column's range", 5, 1, "-0.1", ErrOutOfRange},
      {"fraction in an integer cell", 8, 1, "2.5", ErrUnreadable},
      {"above the column's range", 8, 1, "21", ErrOutOfRange},
      {"row outside the grid", 3, 4, "", ErrNoCell},
      {"column outside the grid", 9, 1, "", ErrNoCell},
  };
  for (const Case& c : cases) {
    // An empty text means that nothing is typed. The cases outside the grid rely on this, as they
    // have no cell to edit. Text out of range can be typed; it is the later get that reports the
    // error.
    if (!c.typed.empty()) {
      ASSERT_TRUE(kt::EditCell(174, 1353, c.column, c.row, c.typed)) << c.what;
    }
    // No case types -9, so a changed value would show that a failed get had written to its
    // variable.
    double real = -9;
    int integer = -9;
    if (c.column == 8)
      WGridGetCellInteger(1353, c.column, c.row, integer);
    else
      WGridGetCellReal(1353, c.column, c.row, real);
    EXPECT_EQ(WKitLastError(), c.error) << c.what;
    EXPECT_EQ(real, -9) << "the variable stays: " << c.what;
    EXPECT_EQ(integer, -9) << "the variable stays: " << c.what;
  }
  // The cell still holds the "-0.1" typed by the third case above. The refused put leaves that
  // text alone, neither replacing it with -1 nor rewriting it in the column's format.
  WGridPutCellReal(1353, 5, 1, -1.0);
  EXPECT_EQ(WKitLastError(), ErrOutOfRange) << "a put outside the range is refused";
  EXPECT_EQ(kt::CellText(174, 1353, 5, 1), "-0.1") << "the cell as it was";
  WGridPutCellCheckBox(1353, 3, 1, 1);
  EXPECT_EQ(WKitLastError(), ErrFieldKind) << "a tick on a number cell";
  int state = 0;
  WGridGetCellCheckBox(4242, 1, 1, state);
  EXPECT_EQ(WKitLastError(), ErrNoField);
}

// Rows follow the count; cells of the rows that stay keep their texts, and the grid holds no
// more rows than its table allows.
TEST_F(GuiGrids, RowsFollowTheCountUpToTheGridsCapacity) {
  WDialogLoad(101);
  for (int row = 1; row <= 3; ++row) WGridPutCellString(1013, 1, row, "Atom line " + std::to_string(row));
  WGridRows(1013, 5);
  for (int row = 4; row <= 5; ++row) WGridLabelRow(1013, row, "Atom #" + std::to_string(row));
  EXPECT_EQ(kt::GridRows(101, 1013), 5);
  EXPECT_EQ(kt::CellText(101, 1013, 1, 3), "Atom line 3");
  EXPECT_EQ(kt::CellText(101, 1013, 1, 5), "");
  EXPECT_EQ(kt::RowLabel(101, 1013, 4), "Atom #4");
  WGridRows(1013, 2);
  WGridRows(1013, 3);
  EXPECT_EQ(kt::CellText(101, 1013, 1, 2), "Atom line 2");
  EXPECT_EQ(kt::CellText(101, 1013, 1, 3), "") << "a row dropped and made again is new";

  // The count is cut to the table's max_rows of 10 instead of being refused, so row 11 is the
  // first that cannot be read.
  WGridRows(1013, 12000);
  EXPECT_EQ(kt::GridRows(101, 1013), 10) << "capacity";
  std::string text;
  WGridGetCellString(1013, 1, 11, text);
  EXPECT_EQ(WKitLastError(), ErrNoCell) << "rows beyond the capacity cannot be read";

  // The rows below move up by one: the text of row 2 is now in row 1, and 10 rows become 9.
  WGridDeleteRow(1013, 1);
  EXPECT_EQ(kt::GridRows(101, 1013), 9);
  EXPECT_EQ(kt::CellText(101, 1013, 1, 1), "Atom line 2");
  WGridLabelColumn(1013, 1, "Atom lines");
  EXPECT_EQ(kt::ColumnLabel(101, 1013, 1), "Atom lines");
}

TEST_F(GuiGrids, CellStatesDecideWhatTheUserCanChange) {
  WGridStateCell(1353, 4, 1, FieldReadOnly);
  WGridStateCell(1353, 4, 2, FieldDisabled);
  WGridStateCell(1353, 6, 3, FieldHidden);
  // The cell is already hidden here. States restrict the user, not the program, so the put is
  // accepted and the tick reads back as 1 below.
  WGridPutCellCheckBox(1353, 6, 3, 1);
  WGridStateColumn(1353, 8, FieldReadOnly);
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_FALSE(kt::ToggleCell(174, 1353, 4, 1)) << "read-only";
  EXPECT_FALSE(kt::ToggleCell(174, 1353, 4, 2)) << "disabled";
  EXPECT_FALSE(kt::ToggleCell(174, 1353, 6, 3)) << "hidden";
  EXPECT_TRUE(kt::ToggleCell(174, 1353, 4, 3));
  EXPECT_FALSE(kt::EditCell(174, 1353, 8, 2, "5")) << "a read-only column";
  EXPECT_EQ(kt::CellState(174, 1353, 8, 3), FieldReadOnly);
  int tick = 0;
  WGridGetCellCheckBox(1353, 6, 3, tick);
  EXPECT_EQ(tick, 1) << "a hidden cell keeps its value";
  WGridStateCell(1353, 6, 3, FieldEnabled);
  EXPECT_EQ(kt::CellChecked(174, 1353, 6, 3), 1);
  EXPECT_TRUE(kt::ToggleCell(174, 1353, 6, 3));
  EXPECT_EQ(kt::CellChecked(174, 1353, 6, 3), 0);

  // The state of the whole field overrides that of its cells: the box at column 4, row 3 could be
  // toggled before, cannot be while the grid is disabled, and can be again once it is enabled.
  WDialogFieldState(1353, FieldDisabled);
  EXPECT_FALSE(kt::ToggleCell(174, 1353, 4, 3)) << "the whole grid greyed";
  WDialogFieldState(1353, FieldEnabled);
  EXPECT_TRUE(kt::ToggleCell(174, 1353, 4, 3));
}

TEST_F(GuiGrids, ColoursOfCellsAndTheirDefault) {
  // Colours hold red in the lowest byte and blue in the highest: 255 is red, 0xff0000 is blue, and
  // 0x00ffff, red with green, is yellow. A -1 stands for the grid's own colour, and putting it
  // removes a colour set earlier.
  WGridColourCell(1353, 3, 1, 255, -1);
  WGridColourCell(1353, 5, 1, 0xff0000, 0x00ffff);
  EXPECT_EQ(kt::CellTextColour(174, 1353, 3, 1), 255) << "red";
  EXPECT_EQ(kt::CellBackground(174, 1353, 3, 1), -1) << "the grid's own";
  EXPECT_EQ(kt::CellTextColour(174, 1353, 5, 1), 0xff0000) << "blue";
  EXPECT_EQ(kt::CellBackground(174, 1353, 5, 1), 0x00ffff) << "yellow";
  WGridColourCell(1353, 5, 1, -1, -1);
  EXPECT_EQ(kt::CellTextColour(174, 1353, 5, 1), -1);
  EXPECT_EQ(kt::CellBackground(174, 1353, 5, 1), -1);
}

TEST_F(GuiGrids, ColumnOfTicksIsReadUpToTheRowsItHas) {
  WGridPutCellCheckBox(1353, 4, 1, 1);
  WGridPutCellCheckBox(1353, 4, 3, 1);
  // The vector is longer than the grid has rows, so count is 3 and the other four elements stay at
  // -1. Row 2 was never ticked and reads as 0. With the vector of two below, the vector's size is
  // the limit and count is 2.
  std::vector<int> ticks(7, -1);
  int count = 0;
  WGridGetCheckBox(1353, 4, ticks, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(ticks.begin(), ticks.begin() + 3), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(ticks[3], -1);
  std::vector<int> two(2, -1);
  WGridGetCheckBox(1353, 4, two, count);
  EXPECT_EQ(count, 2);
}

TEST_F(GuiGrids, ClicksAndMovesArriveAsFieldChangesWithTheirCells) {
  WDialogShow(DialogSemiModeless);
  WMessageAccept(MsgFieldChanged, true);
  // Puts the current cell at a known place and drops the messages of getting there, so the next
  // move has a definite cell to leave.
  ASSERT_TRUE(kt::SelectCell(174, 1353, 3, 1));
  Drain();
  MessageRecord msg;
  ASSERT_TRUE(kt::SelectCell(174, 1353, 5, 2));
  ASSERT_EQ(WMessagePoll(msg), MsgFieldChanged);
  EXPECT_EQ(msg.win, 174);
  EXPECT_EQ(msg.value1, 1353);
  EXPECT_EQ(msg.value2, 1353);
  // The first pair is the cell left and the second the cell entered, each as column and row: from
  // (3, 1) to (5, 2).
  EXPECT_EQ((std::vector<int>{msg.value3, msg.value4, msg.value5, msg.value6}), (std::vector<int>{3, 1, 5, 2}));
  Drain();
  ASSERT_TRUE(kt::ToggleCell(174, 1353, 6, 2));
  ASSERT_EQ(WMessagePoll(msg), MsgFieldChanged);
  EXPECT_EQ((std::vector<int>{msg.value3, msg.value4, msg.value5, msg.value6}), (std::vector<int>{6, 2, 6, 2}))
      << "the same cell left and entered: a click on the box";
  ASSERT_TRUE(kt::EditCell(174, 1353, 7, 1, "Anisotropic"));
  ASSERT_EQ(WMessagePoll(msg), MsgFieldChanged);
  EXPECT_EQ(msg.value5, 7);
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "one change is one message";
  // Because puts and row changes made by the program send no message, a handler can write to the
  // grid without setting off further field changes.
  WGridPutCellReal(1353, 3, 1, 0.25);
  WGridPutCellCheckBox(1353, 4, 1, 1);
  WGridRows(1353, 4);
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "the program's puts are not reported";
}

// The editor's refinable pair: a click on the box of a value recolours the value by its state
// (blue refined, black fixed) and rewrites it with its format.
TEST_F(GuiGrids, RefineBoxClickRecoloursItsValue) {
  WDialogShow(DialogSemiModeless);
  WMessageAccept(MsgFieldChanged, true);
  WGridPutCellReal(1353, 3, 1, 0.125);
  Drain();
  ASSERT_TRUE(kt::ToggleCell(174, 1353, 4, 1));
  MessageRecord msg;
  ASSERT_EQ(WMessagePoll(msg), MsgFieldChanged);
  // A click on a box leaves and enters the same cell, here 4, 1, 4, 1, and the boxes of this grid
  // stand in the even columns 4 and 6.
  ASSERT_EQ(msg.value3 == msg.value5 && msg.value4 == msg.value6 && msg.value5 % 2 == 0, true);
  // The grid calls that follow name only the field, so the dialog that sent the message is
  // selected first.
  WDialogSelect(msg.win);
  int tick = 0;
  double value = 0;
  WGridGetCellCheckBox(msg.value1, msg.value5, msg.value6, tick);
  // The value stands one column to the left of its box, so the click in column 4 leads to column
  // 3. The tick is 1 after the click, which gives blue, and putting 0.125 back writes it as
  // "0.12500".
  WGridGetCellReal(msg.value1, msg.value5 - 1, msg.value6, value);
  WGridColourCell(msg.value1, msg.value5 - 1, msg.value6, tick ? 0xff0000 : 0, -1);
  WGridPutCellReal(msg.value1, msg.value5 - 1, msg.value6, value);
  ASSERT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(kt::CellTextColour(174, 1353, 3, 1), 0xff0000);
  EXPECT_EQ(kt::CellText(174, 1353, 3, 1), "0.12500");
  QCoreApplication::processEvents();
  EXPECT_TRUE(kt::GrabDialogToPng(174, suite_testing::scratch_file("atoms.png")));
}

}  // namespace
