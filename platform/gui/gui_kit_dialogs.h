#pragma once
// The kit's dialogs, declared by the programs as tables and laid out by the
// kit.
//
// A table gives the dialog's number, its title and its fields in order; each
// field has a number, a kind, a caption and what its kind needs (range,
// format, options, grid columns, tab pages). Fields follow one another in
// rows from top to bottom; a field with `beside` continues the row of the
// field before it, and a field with a `parent` sits in that group box. A
// caption of an input field is shown as its label in front of it, and so is
// a static text followed in its row by an input field; labels form a column
// before the fields. Push buttons 1, 2 and 9 of a dialog's top level form its
// button row (OK, Cancel, Help). The pages of a tab control are dialogs of
// their own, loaded and unloaded with it.
//
// A dialog is loaded from its table, which makes it the current dialog;
// every put, get and state call acts on the current dialog (WDialogSelect
// changes it) and reports a failure through WKitLastError. Texts put into a
// field lose their trailing blanks. Numbers outside a field's range are
// refused: a put leaves the field as it was, a get leaves the variable as it
// was, and both set ErrOutOfRange.
//
// Shown modal, a dialog holds the program until one of its push buttons is
// pressed, whose number WDialogExitButton then gives (closing it counts as
// button 2); it is then hidden, still loaded. Shown modeless or semi-modeless
// (the other windows then take no input), or in a window, it reports push
// buttons as MsgPushButton, field changes as MsgFieldChanged and tab changes
// as MsgTabChanged (when accepted), each with the number of the dialog or tab
// page in win, and stays until hidden or unloaded. A field change is a move
// of the keyboard focus from one field to another, or a change of a check
// box, radio button, combo, list, spin, slider, tree or grid cell by the user
// (the field left and entered are then the same); the program's own puts are
// not reported. Enter presses the default button. The close box and Escape
// press button 2 when the dialog has one, else post MsgCloseRequest with the
// dialog's number (unless its table says they do nothing).
// F1 in a dialog presses button 9, the help request. A mouse press on a
// picture field posts MsgMouseDown of the dialog with the field's number as
// value2 (when mouse presses are accepted).

#include <optional>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- types

// Kinds of dialog fields and of grid columns.
enum FieldKind : int {
  FieldPushButton = 1,
  FieldCheckBox = 2,
  FieldRadio = 3,        // consecutive radio buttons of one parent form one group
  FieldText = 4,         // one line, or several with multi_line
  FieldInteger = 5,      // an edit field for an integer
  FieldReal = 6,         // an edit field for a real, shown with its format
  FieldIntegerSpin = 7,
  FieldRealSpin = 8,
  FieldCombo = 9,        // drop-down list of options; also a grid column of option cells
  FieldList = 10,        // list box of options
  FieldStatic = 11,      // a text
  FieldGroup = 12,       // a group box holding the fields whose parent it is
  FieldPicture = 13,     // an image file
  FieldGrid = 14,
  FieldTab = 15,         // tab control whose pages are other dialogs
  FieldProgress = 16,    // progress bar
  FieldSlider = 17,      // track bar of integer positions
  FieldTree = 18,        // tree view of items with numbers
};

// States of fields and grid cells.
enum FieldState : int {
  FieldDisabled = 0,     // greyed
  FieldEnabled = 1,
  FieldReadOnly = 2,     // shown normally, not to be changed by the user
  FieldHidden = 3,
};

// One column of a grid.
struct GridColumn {
  int kind = FieldText;                 // FieldText, FieldInteger, FieldReal, FieldCheckBox or FieldCombo
  std::string heading = {};
  int width = 0;                        // in characters; 0: from the heading and the kind
  std::string format = {};              // reals: edit-descriptor format such as "(f10.5)"
  std::optional<double> low = std::nullopt;   // range of numbers
  std::optional<double> high = std::nullopt;
  std::vector<std::string> options = {};      // option cells
  int max_length = 0;                   // texts: the longest text (0: no limit)
};

// One field of a dialog table.
struct DialogField {
  int id = 0;
  int kind = FieldStatic;
  std::string caption = {};       // text of a button, check box, radio button, static text or group
                                  // box; label in front of the other kinds
  int parent = 0;                 // the group box holding the field; 0: the dialog itself
  bool beside = false;            // continues the row of the field before it
  std::string text = {};          // initial content of an edit field or spin, position of a slider
  bool checked = false;           // check boxes and radio buttons: initially set
  std::vector<std::string> options = {};  // combos and lists
  int option = 0;                 // initially chosen option (from 1; 0: none)
  std::optional<double> low = std::nullopt;   // range of numbers, spins, sliders and progress bars
  std::optional<double> high = std::nullopt;
  std::string format = {};        // reals: edit-descriptor format such as "(f8.3)"
  double step = 1.0;              // spins and sliders: the step of an arrow key
  double page_step = 10.0;        // spins and sliders: the step of Page Up and Page Down
  bool typed_decimals = false;    // real spins: a value keeps up to 6 decimals, typed or put, and
                                  // shows those beyond the format's when it has them
  int max_length = 0;             // texts: the longest text (0: no limit)
  bool upper_case = false;        // typed letters turn to upper case
  bool multi_line = false;
  int width = 0;                  // edit fields: in characters; pictures: in pixels (0: from the kind)
  int height = 0;                 // lines shown of lists, multi-line texts, trees and grids; pictures:
                                  // pixels (0: from the kind)
  bool default_button = false;    // pressed by Enter
  int state = FieldEnabled;       // initial FieldState
  int font_size = 0;              // points; 0: the dialog's font
  bool bold = false;
  bool fixed_pitch = false;
  int colour = -1;                // text colour red + 256 green + 65536 blue; -1: default
  int background = -1;            // background colour; -1: default
  // grids
  std::vector<GridColumn> columns = {};
  int rows = 0;                   // initial rows
  int max_rows = 0;               // most rows; 0: no limit
  std::vector<std::string> row_labels = {};   // initial labels of the first rows
  int row_label_width = 0;        // in characters; 0: from the labels
  // tab controls
  std::vector<int> pages = {};    // numbers of the page dialogs, whose titles are the tab texts
  // pictures
  std::string image = {};         // file name of the picture
  bool stretch = false;           // takes the room the dialog leaves it, across and down; width and
                                  // height are then its least size
};

// A dialog table.
struct DialogTable {
  int id = 0;
  std::string title = {};
  std::vector<DialogField> fields = {};
  bool close_box_does_nothing = false;  // its close box and Escape neither press button 2 nor post
                                        // MsgCloseRequest: only its buttons end it
};

// Ways of showing a dialog (WDialogShow).
enum DialogShowType : int {
  DialogModal = 1,
  DialogModeless = 2,
  DialogSemiModeless = 3,
  DialogInWindow = 4,    // fills the client area of the selected window or pane
};

// Places of WDialogShow.
enum DialogPlace : int {
  PlaceDefault = -1,     // the window system's choice, over the window it belongs to
  PlaceCentred = -2,     // centred on the screen
};

// Positions of WDialogTreeInsert.
enum TreePlace : int {
  TreeAfter = 0,         // after the sibling `relative` (0: first among the top-level items)
  TreeChild = 1,         // last child of the item `relative`
};

// ---------------------------------------------------------------- tables and life

// Registers a dialog table under its number; a later table replaces it.
void WDialogRegister(DialogTable table);

// Loads the dialog from its table (with the dialogs of its tab pages) and makes it current;
// a loaded dialog is only made current. ErrNoDialog when no table is registered.
void WDialogLoad(int dialog_id);

// Makes a loaded dialog (or tab page) the current one.
void WDialogSelect(int dialog_id);

// Shows the current dialog (a DialogShowType) at screen pixel x, y or a DialogPlace; a modal
// show returns when a push button ends it.
void WDialogShow(int type, int x = PlaceDefault, int y = PlaceDefault);

// Hides the current dialog; it stays loaded.
void WDialogHide();

// Unloads a dialog (0: the current one) with its pages.
void WDialogUnload(int dialog_id = 0);

// Gives the current dialog a new title.
void WDialogSetTitle(const std::string& title);

// ---------------------------------------------------------------- fields

// Sets a field's FieldState (of a grid: the whole grid's; of a tab control: the control's).
void WDialogFieldState(int field, int state);

// Empties a field: no text, no tick, no option, blank cells (rows kept), no tree items.
void WDialogClearField(int field);

// Sets the range of a number field, spin, slider or progress bar.
void WDialogSetRange(int field, double low, double high);

// Sets the steps of a spin or slider: step for an arrow key, page_step for Page Up and Down.
void WDialogSetSteps(int field, double step, double page_step);

// Sets a field's text and background colours (red + 256 green + 65536 blue; -1 the default).
void WDialogSetColour(int field, int text_colour, int background_colour);

// Text of an edit field, or caption of a static text, button, check box, radio button or group.
void WDialogPutString(int field, const std::string& text);
// Text of an edit or number field, caption of the kinds above, or text of a list's chosen option.
// Multi-line texts come with "\r\n" line ends.
void WDialogGetString(int field, std::string& text);

// Integer of a number or text field, spin, slider or progress bar.
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);

// Real of a number or text field or spin; format: edit-descriptor format, else the field's own,
// else six significant digits.
void WDialogPutReal(int field, double value, const std::string& format = "");
void WDialogGetReal(int field, double& value);

// Tick of a check box: 1 ticked, 0 not.
void WDialogPutCheckBox(int field, int state);
void WDialogGetCheckBox(int field, int& state);

// Chooses a radio button of a group.
void WDialogPutRadioButton(int field);
// Position (from 1; 0 none) of the chosen button in the group of the radio button field,
// and the number of that button.
void WDialogGetRadioButton(int field, int& position, int* chosen_field = nullptr);

// Chooses option (from 1; 0 none) of a combo or list.
void WDialogPutOption(int field, int option);
// Replaces the options of a combo or list and chooses one (0 none).
void WDialogPutMenu(int field, const std::vector<std::string>& options, int option = 0);
// The chosen option (0 none) of a combo or list, and its text.
void WDialogGetMenu(int field, int& option, std::string* text = nullptr);

// Shows an image file in a picture field.
void WDialogPutImage(int field, const std::string& filename);

// ---------------------------------------------------------------- tab controls

// Brings a page (dialog number) of a tab control to the front.
void WDialogPutTab(int tab, int page);
// The page in front.
void WDialogGetTab(int tab, int& page);
// Enables (state FieldEnabled) or greys (FieldDisabled) a page's tab.
void WDialogTabState(int tab, int page, int state);

// ---------------------------------------------------------------- tree views

// Removes every item.
void WDialogTreeClear(int field);
// Inserts an item with its number and text at a TreePlace relative to the item `relative`.
void WDialogTreeInsert(int field, int id, const std::string& text, int relative, int place = TreeAfter);
// The selected item's number (-1 when none) and its text.
void WDialogTreeSelected(int field, int& id, std::string* text = nullptr);
// Replaces an item's text.
void WDialogTreePutText(int field, int id, const std::string& text);
// Opens (1) or closes (0) an item's children.
void WDialogTreeExpand(int field, int id, int open);
// 1 when an item's children are shown, 0 when not or when there is no such item.
int WDialogTreeExpanded(int field, int id);

}  // namespace gui
