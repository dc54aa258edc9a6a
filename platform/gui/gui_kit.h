#pragma once
// The GUI kit layer of the graphical programs, on Qt 6 Widgets.
//
// Windows are addressed by integer handles: 0 is the main window; child
// windows and the panes of a split main window get handles from 1 up, never
// reused. Editor calls and message acceptance act on the selected window
// (WindowSelect), so a program selects a window and then works in it.
//
// The programs' event loops poll: Qt events and signals fill a queue of
// messages, and WMessageWait runs Qt's event loop until one is there.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- types

// Message types as the event loops receive them.
enum MessageType : int {
  MsgNone = 0,          // no message (WMessagePoll found none)
  MsgKeyPress = 1,
  MsgCommand = 2,       // menu or toolbar command: value1 = command number
  MsgPushButton = 3,
  MsgMouseDown = 4,     // value1 = button: 1 left, 2 middle, 3 right, 4/5 wheel away/toward
  MsgMouseUp = 5,       // value1 = button; delivered only once accepted
  MsgMouseMove = 6,     // delivered only once accepted
  MsgExpose = 7,        // the window was shown and must be drawn again
  MsgResize = 8,        // value1, value2 = new width, height in pixels
  MsgCloseRequest = 9,  // the user asked to close; the window stays open
  MsgFieldChanged = 10, // delivered only once accepted
  MsgTimer = 13,
};

// One message: the window it concerns, its values and, for mouse messages,
// the position in graphics units (0..1 across the window, y upward).
struct MessageRecord {
  int win = 0;
  int value1 = 0;
  int value2 = 0;
  int value3 = 0;
  int value4 = 0;
  double gx = 0.0;
  double gy = 0.0;
};

// One entry of a menu table. An entry followed by entries of a higher level
// is a popup holding them; level 1 entries sit on the menu bar.
struct MenuItem {
  int id = 0;             // command number of its MsgCommand; 0 for popups and separators
  std::string text = {};  // "&" marks the accelerator letter
  int level = 1;
  bool separator = false; // a separator line in place of an entry
  bool checked = false;   // initially carries the check mark
  bool greyed = false;    // initially disabled
};

// Position and size of a window in screen pixels; an omitted position is the
// window system's choice, an omitted size half the screen's.
struct WindowGeometry {
  std::optional<int> x = std::nullopt;
  std::optional<int> y = std::nullopt;
  std::optional<int> width = std::nullopt;
  std::optional<int> height = std::nullopt;
};

// Window flags (bits, combined by adding them).
enum WindowFlag : int {
  WinSysMenu = 1,     // title bar with a close button
  WinMinMax = 2,      // minimise and maximise buttons
  WinResizable = 4,   // the user may resize the window
  WinHidden = 128,    // the window is not shown
};

// Button types of WMessageBox; any other type acknowledges like BoxOk.
enum BoxButtons : int {
  BoxOk = 0,          // one OK button: exit button 1
  BoxYesNo = 3,       // Yes (exit button 1) and No (exit button 2, also on Escape)
};

// Icon types of WMessageBox; any other type shows no icon.
enum BoxIcon : int {
  IconExclamation = 1,
  IconQuestion = 2,
  IconStop = 3,
  IconInformation = 4,
};

// Editor flags (bits) of WEditFile; the other bits callers pass change nothing here.
enum EditFlag : int {
  EditViewOnly = 8,   // the user cannot change the text
};

// Editor fonts of WEditFile; any other number is the general font.
enum EditFont : int {
  EditFontFixed = 4,  // fixed pitch, so columns of numbers line up
};

// Items of WEditQuery.
enum EditItem : int {
  EditTextLength = 2, // characters of the text, each line end counted as "\r\n"
};

// Items of WScreenQuery.
enum ScreenItem : int {
  ScreenWidth = 1,    // pixels
  ScreenHeight = 2,   // pixels
};

// Options of WMenuSetState.
enum MenuOption : int {
  MenuEnabled = 1,    // value 1 enabled, 0 greyed
  MenuChecked = 2,    // value 1 checked, 0 not
};

// ---------------------------------------------------------------- application

// Starts the kit (the Qt application) with the program's command line; later calls do nothing.
void WKitStart(int argc = 0, char** argv = nullptr);

// Closes every window, forgets menus and messages, and ends the Qt application.
void WKitShutdown();

// Size of the primary screen: item ScreenWidth or ScreenHeight; 0 for others or before start-up.
int WScreenQuery(int item);

// ---------------------------------------------------------------- messages

// Waits for the next message, running Qt's event loop meanwhile; returns its type and fills msg.
// Returns MsgNone at once when the queue is empty and the kit is not started.
int WMessageWait(MessageRecord& msg);

// Takes the next message after handling pending Qt events; MsgNone when there is none.
int WMessagePoll(MessageRecord& msg);

// Appends a message to the queue.
void WMessagePost(int type, const MessageRecord& msg);

// Lets messages of type MsgMouseUp, MsgMouseMove or MsgFieldChanged reach the queue
// from the selected window (and, for the main window, from its panes), or stops them.
void WMessageAccept(int type, bool on);

// ---------------------------------------------------------------- message boxes

// Shows a modal message box and keeps the exit button (1 first, 2 second) for WDialogExitButton.
// default_button 2 makes the second button the default, anything else the first.
void WMessageBox(int button_type, int icon_type, int default_button,
                 const std::string& message, const std::string& title);

// Exit button of the last message box: 1 the first (affirmative) button, 2 the second; 0 before any.
int WDialogExitButton();

// ---------------------------------------------------------------- windows and menus

// Registers a menu table under menu_id for WindowOpen; a later table replaces it.
void WMenuRegister(int menu_id, std::vector<MenuItem> items);

// Opens the main window (handle 0), replacing an open one, with the menu registered
// under menu_id (0 or unknown: no menu bar); selects it.
void WindowOpen(int flags, const WindowGeometry& geometry, int menu_id, const std::string& title);

// Closes the main window with its panes and child windows.
void WindowCloseMain();

// Opens a child window of the main window and returns its handle; does not select it.
int WindowOpenChild(const std::string& title, const WindowGeometry& geometry = {},
                    int flags = WinSysMenu + WinMinMax + WinResizable);

// Closes a child window; other handles are ignored.
void WindowCloseChild(int handle);

// Makes the window or pane with this handle the selected one; unknown handles are ignored.
void WindowSelect(int handle);

// Splits the main window into two panes and returns their handles (both 0 without a main window).
// Style 1 puts them side by side, any other style one above the other; the sizes are their
// relative shares.
std::array<int, 2> WindowSplit(int style, int size1, int size2);

// Sets a menu item's state: option MenuEnabled or MenuChecked, value 1 or 0.
void WMenuSetState(int id, int option, int value);

// Fills the selected window with a scrolling text editor, holding the named file's text;
// a blank name gives an empty editor. flags: EditFlag bits; font: EditFont.
void WEditFile(const std::string& filename, int flags = 0, int font = 0);

// Inserts text into the selected window's editor before character position (from 1;
// past the end appends). "\r\n", "\n" and "\r" all end a line.
void WEditPutTextPart(const std::string& text, int position);

// Queries the selected window's editor: item EditTextLength; 0 for others or without an editor.
int WEditQuery(int item);

}  // namespace gui
