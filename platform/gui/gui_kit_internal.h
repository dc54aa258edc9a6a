#pragma once
// What the sources of the GUI kit layer share among themselves and with its
// test helpers; programs use gui_kit.h only.

#include "gui_kit.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTableWidget>

#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QWidget;

namespace gui::detail {

// ---------------------------------------------------------------- core (gui_kit.cpp)

// Appends a message from a Qt event; a mouse move, expose, resize, timer or repeated field
// change replaces the same message of the same window at the tail of the queue.
void PostFromWindow(int type, const MessageRecord& msg);

// Appends a message that is dropped when the program comes to take it unless it accepts the type
// by then: the release of a button whose press was queued before the program, taking the press,
// asked for releases.
void PostIfAcceptedWhenTaken(int type, const MessageRecord& msg);

// Whether messages of the type reach the queue (WMessageAccept).
bool Accepts(int type);

// Records an error for WKitLastError.
void SetError(int code);

// Records the exit button for WDialogExitButton.
void SetExitButton(int button);

// The text without its trailing blanks.
std::string TrimRight(const std::string& text);

// The colour of red + 256 green + 65536 blue; invalid for -1.
QColor ColourOf(int rgb);

// The number red + 256 green + 65536 blue of a colour.
int NumberOf(const QColor& colour);

// ---------------------------------------------------------------- fonts (gui_kit_fonts.cpp)

// The families the kit draws with, those of the font packages of scripts/packages-build.txt.
QString SansFamily();
QString SerifFamily();
QString FixedFamily();

// The family that text asked for in a family of that name is drawn with: for the standard
// names (Courier, Courier New, monospace, Helvetica, Arial, sans-serif, Times, Times New Roman,
// serif, Symbol; in any case) the kit's family of that kind, the sans-serif one for a blank
// name, any other name as it is.
QString FamilyFor(const QString& asked);

// The kit's fixed-pitch font, at the size of the platform's.
QFont FixedFont();

// Makes the application's font (that of every widget) the kit's sans-serif family at the
// platform's size; the kit's start calls it.
void UseKitFonts();

// ---------------------------------------------------------------- numbers (gui_kit_dialog_fields.cpp)

// A real written with an edit-descriptor format (blanks around it dropped), or with six
// significant digits when the format is blank or malformed.
std::string FormatReal(double value, const std::string& format);

// The number a field's text holds: false when it holds none (blank, not a number, an integer
// field with a fraction).
bool ReadReal(const std::string& text, double& value);
bool ReadInteger(const std::string& text, int& value);

// ---------------------------------------------------------------- windows (gui_kit_windows.cpp)

// Closes every window and forgets menus, toolbars and selection.
void ResetWindows();

// The frame of a window (the main window for 0) or the pane; nullptr for unknown handles.
QWidget* WindowWidget(int handle);

// The action of a command or popup in a window's menu and toolbars; nullptr when there is none.
QAction* MenuAction(int handle, int id);

// The handle of the selected window or pane.
int SelectedHandle();

// Whether the handle is a child window (not the main window, not a pane).
bool IsChildWindow(int handle);

// Puts content into the client area of the selected window or pane, replacing what was there;
// false when nothing is selected.
bool SetSelectedContent(QWidget* content);

// The content widget of a window or pane; nullptr when it has none.
QWidget* Content(int handle);

// Parent for dialogs: the active window, else the main window, else none.
QWidget* DialogParent();

// One of the kit's toolbar images (gui_kit_toolbar_images.cpp, generated): its name and its SVG
// text on a 16 by 16 grid.
struct ToolbarImage {
  const char* name;
  const char* svg;
};
const std::vector<ToolbarImage>& ToolbarImages();

// The SVG text of the kit's toolbar image of a name (case and surrounding blanks ignored); nullptr
// when there is none.
const char* ToolbarImageSvg(const std::string& name);

// The image of a toolbar button size pixels square: the kit's image of that name, else the image
// file of that name, else the label drawn on a blank button.
QIcon ButtonImage(const std::string& image, const std::string& label, int size);

// ---------------------------------------------------------------- editor (gui_kit_editor.cpp)

// The text of a window's editor with "\r\n" line ends; empty without an editor.
std::string EditorText(int handle);

// ---------------------------------------------------------------- dialogs (gui_kit_dialogs.cpp)

// Unloads every dialog and forgets the tables.
void ResetDialogs();

// Whether a table of that number is registered.
bool DialogRegistered(int dialog_id);

// The numbers of the registered tables, in order, and the table of one (nullptr when none).
std::vector<int> RegisteredDialogs();
const DialogTable* DialogTableOf(int dialog_id);

// The number of the current dialog; 0 when none.
int CurrentDialog();

// The top widget of a loaded dialog; nullptr when it is not loaded.
QWidget* DialogWidget(int dialog_id);

// The widget of a field of a loaded dialog; nullptr when there is none.
QWidget* FieldWidget(int dialog_id, int field);

// Reports a field change of a dialog when field changes are accepted.
void PostFieldChange(int dialog_id, int left, int entered, int left_column = 0, int left_row = 0,
                     int entered_column = 0, int entered_row = 0);

// The room a window has on its screen: the screen's area less the window's title bar and borders
// (before it is shown, kFrameAllowance).
inline const QSize kFrameAllowance(8, 36);
QRect ScreenArea(const QWidget* window);

// Makes a window ask its dialogs again for the room of their fields, unbounded, before it is sized.
void RefreshFields(QWidget* window);

// Keeps a window that is larger than its screen's room within it: the fields of its dialogs
// scroll then. A window that fits keeps its size.
void FitOnScreen(QWidget* window);

// Moves a window as little as it takes to bring it onto its screen's room.
void KeepOnScreen(QWidget* window);

// The number of the dialog in the innermost modal show; 0 when none.
int ModalDialog();

// The number of modal shows of dialogs begun since start-up.
int ModalShows();

// The grid field of the current dialog; nullptr (with the error set) when there is none.
class KitGrid;
KitGrid* CurrentGrid(int field);

// ---------------------------------------------------------------- grids (gui_kit_grids.cpp)

// The widget of a grid field: typed columns, cells with states and colours, and its messages.
class KitGrid : public QTableWidget {
 public:
  KitGrid(int dialog_id, const DialogField& field, QWidget* parent);

  int DialogId() const { return dialog_id_; }
  int FieldId() const { return field_id_; }
  const GridColumn& Column(int column) const { return columns_[column - 1]; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  // Sets rows (capped at the table's maximum) keeping the cells of the rows that stay.
  void SetRows(int rows);
  // Empties every cell, keeping rows, labels, states and colours.
  void ClearCells();
  // The field state of the whole grid.
  void SetGridState(int state);
  int GridState() const { return state_; }
  // The item of a cell from 1; nullptr (with ErrNoCell) outside the grid.
  QTableWidgetItem* Cell(int column, int row);
  // The options of a column.
  const std::vector<std::string>& Options(int column) const { return options_[column - 1]; }
  void SetOptions(int column, std::vector<std::string> options) { options_[column - 1] = std::move(options); }
  // The state of a cell.
  int CellState(int column, int row) const;
  void SetCellState(QTableWidgetItem* item, int state);
  // Shows the text of a cell as its column's kind shows it.
  void ShowCell(QTableWidgetItem* item, int column);
  // Changes a cell's text (an option cell: chooses the option of that text) as the user would.
  bool EditAsUser(QTableWidgetItem* item, const QString& text);

  // A grid asks for the room of its columns and of the lines its table gives, no more.
  QSize sizeHint() const override { return minimumSize(); }

 protected:
  // A read-only grid takes no tick from the keyboard either.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int dialog_id_;
  int field_id_;
  std::vector<GridColumn> columns_;
  std::vector<std::vector<std::string>> options_;
  int max_rows_;
  int state_ = FieldEnabled;
  bool filling_ = false;  // changes made by the kit itself, not reported
  friend class GridFilling;
};

// Marks the changes a kit call makes to a grid, which are not reported as the user's.
class GridFilling {
 public:
  explicit GridFilling(KitGrid* grid);
  ~GridFilling();
  GridFilling(const GridFilling&) = delete;
  GridFilling& operator=(const GridFilling&) = delete;

 private:
  KitGrid* grid_;
  bool before_;
};

// ---------------------------------------------------------------- standard dialogs (gui_kit_standard.cpp)

// Closes the help viewer and forgets the results of the standard dialogs.
void ResetStandard();

// The file and topic shown last by the help viewer, and its window.
std::string HelpFileShown();
std::string HelpTopicShown();
QWidget* HelpViewer();

}  // namespace gui::detail
