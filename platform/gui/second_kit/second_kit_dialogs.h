#pragma once
// The second kit's dialogs, built item by item, and its standard dialogs:
// message boxes, file, colour and font choice.
//
// A dialog is an array of item records that the program fills with
// set_dialog_item and shows with dialog_box. Positions and sizes are in
// dialog units of the dialog's font: a horizontal unit is a quarter of its
// average character width, a vertical unit an eighth of its height. An item
// without a position is placed under the item before it; an item without a
// size takes the size of its kind; a group box without a height encloses the
// items that follow it. Items are numbered from 1 in array order, which is
// also the keyboard order.
//
// Every item but a radio button starts a group unless it carries
// ItemNoGroup; the radio buttons of a group are exclusive.
//
// A modal dialog returns the number of the button that closed it: 1 OK,
// 2 Cancel (also the close box and Escape), 6 Yes, 7 No, or the control
// number of a push button. Only after 1, 6 and 7 are the controls' contents
// copied into the records (edit texts blank-padded to 256 characters, states
// of check boxes, radio buttons, scroll bars and lists); after any other
// ending the records are as the program set them up.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace second_kit {

// ---------------------------------------------------------------- types

// Kinds of dialog items.
enum ItemKind : int {
  ItemOk = 1,           // caption "OK" unless one is given, 40 x 12
  ItemCancel = 2,       // caption "Cancel" unless one is given, 40 x 12
  ItemYes = 6,          // caption "YES", 40 x 12
  ItemNo = 7,           // caption "NO", 40 x 12
  ItemGroup = 8,        // a frame with a caption
  ItemPushButton = 9,   // runs its callback; without one it closes the dialog with its control number
  ItemRadio = 11,       // state 1 when on; 80 x 10, or as wide as its caption needs when no width is given
  ItemCheck = 12,       // state 1 when ticked; sized as a radio button
  ItemEdit = 15,        // one line, 80 x 12; with a value type a number field with a spinner
  ItemList = 16,        // list of lines; state = the chosen line (from 1; 0 none), 80 x 40
  ItemStatic = 20,      // a text, left-aligned, 80 x 8
  ItemScrollBar = 26,   // horizontal; state = position within the bounds, 80 x 10
};

// Flags of dialog items.
enum ItemFlag : int {
  ItemNoGroup = 0x10000,  // the item does not start a group
};

// Value types of number fields.
enum ValueType : int {
  ValueText = 0,
  ValueInteger = 1,
  ValueReal = 2,
};

// The buttons' numbers as dialog_box returns them.
enum DialogResult : int {
  ResultOk = 1,
  ResultCancel = 2,
  ResultYes = 6,
  ResultNo = 7,
};

// Styles of message_box (the box's buttons plus its icon) and its results (DialogResult).
enum BoxStyle : int {
  BoxOk = 0,
  BoxOkCancel = 1,
  BoxYesNo = 4,
  BoxIconStop = 0x10,
  BoxIconQuestion = 0x20,
  BoxIconExclamation = 0x30,
  BoxIconInformation = 0x40,
};

// Flags of get_open_file_name.
enum FileFlag : int {
  FileMustExist = 1,      // only an existing file is taken
  FileCreatePrompt = 2,   // the user is asked before a new file is named
};

struct DialogItem;

// A callback of a push button or scroll bar: the dialog's window, its items and the number
// (from 1) of the item used. A push button's callback returns non-zero to keep the dialog open.
using ItemRoutine = std::function<int(int dialog, std::span<DialogItem> items, int item)>;

// What set_dialog_item puts into a record; what is not given takes its default.
struct ItemSettings {
  int flags = 0;                       // ItemFlag bits
  std::string caption = {};            // static texts, buttons, check boxes, radio buttons, group boxes
  std::string text = {};               // the edit text
  int state = 0;                       // check box, radio button, scroll bar, list, integer field
  std::optional<int> x = std::nullopt; // position and size in dialog units
  std::optional<int> y = std::nullopt;
  std::optional<int> width = std::nullopt;
  std::optional<int> height = std::nullopt;
  ItemRoutine callback = {};
  int font = 0;                        // a font handle; 0: the dialog's font
  int value_type = ValueText;          // number fields
  double low = 0.0;                    // bounds and step of number fields and scroll bars
  double high = 0.0;
  double step = 1.0;
  std::string format = {};             // edit-descriptor format of a number field, such as "(F4.2)"
  std::optional<double> value = std::nullopt;  // number fields: shown when the text is blank
  std::vector<std::string> lines = {};         // lists
  std::optional<int> control = std::nullopt;   // push buttons: the number that closes the dialog
};

// One item of a dialog, as the program reads it back.
struct DialogItem {
  int kind = 0;
  int flags = 0;
  std::string caption = {};
  std::string text = {};
  int state = 0;
  std::optional<int> x = std::nullopt;
  std::optional<int> y = std::nullopt;
  std::optional<int> width = std::nullopt;
  std::optional<int> height = std::nullopt;
  ItemRoutine callback = {};
  int font = 0;
  int value_type = ValueText;
  double low = 0.0;
  double high = 0.0;
  double step = 1.0;
  std::string format = {};
  std::optional<double> value = std::nullopt;
  std::vector<std::string> lines = {};
  int control = 0;                     // 1 OK, 2 Cancel, 6 YES, 7 NO, else 1024 + the item's number
  int live = 0;                        // kit: the control showing the item while its dialog is open
};

// Where and how dialog_box shows a dialog.
struct DialogPlacement {
  double x = 0.0;                 // top-left corner as fractions of the parent's width and height
  double y = 0.0;
  int width = 0;                  // dialog units; 0: from the items
  std::optional<int> height = std::nullopt;  // absent: from the items
  int font = 0;                   // the dialog font; 0: the kit's
  int parent = 0;                 // a window; 0: the main window
  bool modeless = false;          // returns at once with the dialog's window
};

// A change of an item of an open dialog.
struct ItemUpdate {
  std::optional<std::string> caption = std::nullopt;
  std::optional<std::string> text = std::nullopt;
  std::optional<int> state = std::nullopt;
};

// ---------------------------------------------------------------- dialogs

// Defines a record completely; returns 0, or 1 for an unknown kind (the record is then empty).
int set_dialog_item(DialogItem& item, int kind, const ItemSettings& settings = {});

// Shows the items as a dialog titled title. Modal: returns the closing button's number (DialogResult
// or a push button's control number). Modeless: returns the dialog's window at once.
int dialog_box(std::span<DialogItem> items, const std::string& title, const DialogPlacement& placement = {});

// Changes an item of the open dialog and shows it at once; the record follows.
void update_dialog_item_s(DialogItem& item, const ItemUpdate& update);

// ---------------------------------------------------------------- standard dialogs

// A modal message box in front of the main window; returns the button pressed (DialogResult).
int message_box(const std::string& text, const std::string& title, int style = BoxOk);

// Lets the user choose a file to open in directory, with one filter (description and patterns
// separated by ";"); name is the proposed name in, the chosen path out. Returns 0 when cancelled.
int get_open_file_name(std::string& name, const std::string& title, const std::string& directory,
                       const std::string& description, const std::string& pattern, int flags = 0);

// The same for a file to save; the user is asked before a file is replaced.
int get_save_file_name(std::string& name, const std::string& title, const std::string& directory,
                       const std::string& description, const std::string& pattern);

// Lets the user choose a colour (red + 256 green + 65536 blue) in a chooser titled title; -1 when
// cancelled. The chooser opens on grey the first time and on the last choice afterwards.
int choose_color(const std::string& title);

// Lets the user choose a font starting from font (0: the kit's) in a chooser titled title; the new
// font's handle, 0 when cancelled.
int choose_font(int window, const std::string& title, int font = 0);

}  // namespace second_kit
