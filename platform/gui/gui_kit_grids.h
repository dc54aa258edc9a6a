#pragma once
// The kit's grids: dialog fields of rows and columns of typed cells (text,
// integer, real, check box, option), with row and column labels, cell states
// and colours.
//
// A grid is a field of the current dialog; columns and rows count from 1.
// Its columns are those of its table (GridColumn); a cell is read as its
// column's kind. A cell that holds no value of that kind (an empty number
// cell), a row or column outside the grid and a number outside the column's
// range set the kit's error (WKitLastError) and leave the variable as it was.
// A click on a check-box cell, a change of a cell's value and a move to
// another cell are reported as MsgFieldChanged of the grid when accepted.

#include <string>
#include <vector>

namespace gui {

// Sets the number of rows (at most the table's max_rows); the rows that stay keep their cells.
void WGridRows(int grid, int rows);

// Shows the first columns of the table, the others hidden.
void WGridColumns(int grid, int columns);

// Removes a row; the rows below it move up.
void WGridDeleteRow(int grid, int row);

// Labels of a row and of a column.
void WGridLabelRow(int grid, int row, const std::string& label);
void WGridLabelColumn(int grid, int column, const std::string& label);

// FieldState of a cell, and of every cell of a column.
void WGridStateCell(int grid, int column, int row, int state);
void WGridStateColumn(int grid, int column, int state);

// Text and background colour of a cell (red + 256 green + 65536 blue; -1 the default).
void WGridColourCell(int grid, int column, int row, int text_colour, int background_colour);

// Cells of any kind, as text.
void WGridPutCellString(int grid, int column, int row, const std::string& text);
void WGridGetCellString(int grid, int column, int row, std::string& text);

// Integer and real cells; format: edit-descriptor format, else the column's, else six significant digits.
void WGridPutCellInteger(int grid, int column, int row, int value);
void WGridGetCellInteger(int grid, int column, int row, int& value);
void WGridPutCellReal(int grid, int column, int row, double value, const std::string& format = "");
void WGridGetCellReal(int grid, int column, int row, double& value);

// Check-box cells: 1 ticked, 0 not.
void WGridPutCellCheckBox(int grid, int column, int row, int state);
void WGridGetCellCheckBox(int grid, int column, int row, int& state);

// The ticks of a check-box column from row 1 down, as many as states holds or the grid has;
// count = the number of rows read.
void WGridGetCheckBox(int grid, int column, std::vector<int>& states, int& count);

// Option cells: the options of a column, and the chosen option of a cell (from 1; 0 none).
void WGridColumnOptions(int grid, int column, const std::vector<std::string>& options);
void WGridPutCellOption(int grid, int column, int row, int option);
void WGridGetCellOption(int grid, int column, int row, int& option);

}  // namespace gui
