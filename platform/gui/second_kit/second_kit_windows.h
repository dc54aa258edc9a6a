#pragma once
// The second kit's windows: the main window built from menu, toolbar and
// status-bar records, the message loop that hands every command to the
// program's command routine, text and drawing windows, cursors, icons and
// brushes, mouse capture with callbacks, pop-up menus and the clipboard.
//
// Windows are addressed by handles from 1 up, never reused; 0 and -1 denote
// no window. Positions and sizes of windows are fractions of the screen;
// points inside a window are client pixels (x to the right, y downward) or
// window fractions (0 to 1 across the client area, y downward).
//
// The records belong to the program; the kit reads them when it builds a
// window and keeps its own numbers in them, and the update routines change
// the record and what the window shows together.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace second_kit {

// ---------------------------------------------------------------- types

// States of a menu item (bits): a checked item is also enabled.
enum MenuItemState : int {
  MenuItemEnabled = 0,
  MenuItemGreyed = 1,
  MenuItemChecked = 8,
  MenuItemSeparator = 2048,
};

// One entry of a menu: a command, a popup holding the record array of its
// submenu, or a separator.
struct MenuItemRecord {
  std::string text = {};          // "&" marks the mnemonic letter
  std::string hint = {};          // shown in the status bar while the entry is highlighted
  std::string accelerator = {};
  std::vector<MenuItemRecord>* submenu = nullptr;  // popups only
  int id = 0;                     // command number handed to the command routine; 0 for popups
  int state = MenuItemEnabled;    // MenuItemState bits
  int number = 0;                 // kit: the number by which it reaches the entry
};

// States and styles of a toolbar button.
enum ButtonState : int {
  ButtonEnabled = 4,
  ButtonHidden = 8,
};
enum ButtonStyle : int {
  ButtonPush = 0,
  ButtonSeparator = 1,
};

// The source of a button's image: the standard image set (index 0 cut, 1 copy, 2 paste, 3 undo,
// 4 redo, 5 delete, 6 new, 7 open, 8 save, 9 print preview, 10 properties, 11 help, 12 find,
// 13 replace, 14 print), or a bitmap by handle.
struct ToolBitmapItem {
  std::optional<int> standard_set = std::nullopt;
  int bitmap = 0;
  int images = 1;
};

// One position of a toolbar.
struct ToolbarButtonRecord {
  std::string tooltip = {};       // at most 128 characters are kept
  int image = 0;                  // index (from 0) into the bitmap item's images
  int id = 0;                     // command number
  int style = ButtonPush;
  int state = ButtonEnabled;      // ButtonState bits
  const ToolBitmapItem* bitmap = nullptr;
  bool defined = false;           // kit: set by set_toolbar_item
};

// Style of the status-bar field that shows a text.
enum StatusFieldStyle : int {
  StatusFieldText = 12,
};

// A field of the status bar: width as a fraction of the window width, style and text.
struct StatusField {
  double width = 0.0;
  int style = StatusFieldText;
  std::string text = {};
};

// The status bar: the first count fields are shown.
struct StatusBarRecord {
  int count = 0;
  std::array<StatusField, 6> fields = {};
};

// Kinds of windows.
enum WindowStyle : int {
  WindowDrawing = 0,        // shows what is drawn into it (recorded drawing or its paint routine)
  WindowScrollingText = 1,  // shows lines of text, appended or read from a file
};

// Standard cursors of load_cursor.
enum StandardCursor : int {
  CursorArrow = 32512,
  CursorCross = 32515,
  CursorSizeHorizontal = 32644,
  CursorSizeVertical = 32645,
};

// Mouse events handed to a mouse routine; an event set is the sum of the events wanted.
enum MouseEventCode : int {
  MouseLeftClick = 0x200,     // the left button was released without a drag
  MouseRightClick = 0x800,    // the right button was released without a drag
  MouseMove = 0x1000,         // the mouse moved over the window
  MouseLeftBox = 0x8000,      // the left button was dragged and released: the rectangle holds the box
  MouseTextMark = 0x20000,    // text of a text window was marked by dragging
};

// The kit's own command that it carries out when the command routine returns 0: it closes the
// main window through its close routine.
enum KitCommand : int {
  CommandExit = 0x4001,
};

// A point in client pixels and a rectangle (left, top, right, bottom).
struct Point {
  int x = 0;
  int y = 0;
};
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The program's command routine: command number, window, and the message's two parameters;
// it returns 1 when it handled the command, 0 to leave it to the kit.
using CommandRoutine = std::function<int(int command, int window, int wparam, int lparam)>;
// A paint routine draws a window's contents; a close routine returns 0 to keep the window open.
using WindowRoutine = std::function<int(int window)>;
// A mouse routine: event code, the point, the point where the button went down, the window,
// the rectangle of a box and the key state; it returns 0.
using MouseRoutine = std::function<int(int event, Point point, Point second, int window, Rect rect, int keys)>;

// What create_main_window builds.
struct MainWindowDefinition {
  std::string title = {};
  std::vector<MenuItemRecord>* menu = nullptr;          // the menu bar's records
  StatusBarRecord* status = nullptr;
  std::vector<ToolbarButtonRecord>* toolbar = nullptr;
  int style = WindowDrawing;                             // WindowScrollingText: a text console
  std::array<double, 4> frame = {0.1, 0.1, 0.8, 0.8};   // left, top, width, height as screen fractions
  int icon = 0;
  int cursor = 0;
  int brush = 0;                                         // background; 0: white
  int font = 0;                                          // text console: its font; 0: fixed pitch
  WindowRoutine paint = {};                              // draws the contents while nothing is recorded
  WindowRoutine close = {};                              // asked before the window closes
  CommandRoutine command = {};                           // every menu, toolbar and key command
};

// What create_window builds.
struct WindowDefinition {
  std::string title = {};
  double x = 0.0;              // left, top, width and height as screen fractions
  double y = 0.0;
  double width = 0.5;
  double height = 0.5;
  int style = WindowScrollingText;
  int icon = 0;
  int font = 0;                // text windows: their font; 0: fixed pitch
  std::string file = {};       // text windows: the file whose lines they show
  int brush = 0;
  WindowRoutine paint = {};
};

// What redefine_window changes; what is not given stays.
struct WindowChanges {
  std::optional<WindowRoutine> paint = std::nullopt;  // a paint routine replaces the recorded drawing
  std::optional<int> brush = std::nullopt;
  std::optional<int> cursor = std::nullopt;
  std::optional<int> text_colour = std::nullopt;      // text windows: colour of the lines written next
};

// ---------------------------------------------------------------- menus, toolbars, status bar

// Fills a menu record; what is not given is blank or 0.
void set_menu_item(MenuItemRecord& item, const std::string& text, const std::string& hint = "",
                   std::vector<MenuItemRecord>* submenu = nullptr, int id = 0, int state = MenuItemEnabled);

// Gives a menu entry a new state (MenuItemState), in its record and in the window.
void update_menu_item(MenuItemRecord& item, int state);

// A bitmap of the program's by name, for toolbar images: the layer's toolbar image of that name
// (gui_kit_frames.h lists them; the programs' bitmap names), else an image file of that name; never 0.
int load_bitmap(const std::string& name);

// Fills a bitmap item: the standard image set, or a bitmap handle.
void set_tool_bitmap_item(ToolBitmapItem& item, std::optional<int> standard_set, int bitmap = 0);

// Fills a button record: bitmap item, image index from 1 (absent: 0), command number, style,
// state (absent: ButtonEnabled) and tooltip (cut to 128 characters).
void set_toolbar_item(ToolbarButtonRecord& button, const ToolBitmapItem* bitmap, std::optional<int> image,
                      int id, int style = ButtonPush, std::optional<int> state = std::nullopt,
                      const std::string& tooltip = "");

// Attaches the buttons to the main window in place of its toolbar; hidden buttons are not shown.
void set_toolbar(std::vector<ToolbarButtonRecord>& buttons);

// Gives a defined button a new state and, when given, tooltip; the window shows it when the
// button belongs to the toolbar attached.
void update_toolbar_item(ToolbarButtonRecord& button, int state,
                         const std::optional<std::string>& tooltip = std::nullopt);

// Sets a status field's text and, when given, style and width.
void set_status_item(StatusField& field, const std::string& text, std::optional<int> style = std::nullopt,
                     std::optional<double> width = std::nullopt);

// Shows the fields of the record in the main window's status bar.
void set_status_bar(const StatusBarRecord& bar);

// ---------------------------------------------------------------- main window and loop

// Opens the main window with its menu, status bar and toolbar and returns its handle.
int create_main_window(const MainWindowDefinition& definition);

// Runs the message loop until the main window is closed: commands go to the command routine
// (with the busy cursor shown), mouse events to the mouse routines, close requests to the close
// routines. Returns 0. The layer's event script (gui_kit_script.h) drives it as a user would.
int realwin_loop();

// Whether the kit itself knows the command: its own commands and the forwarded key messages.
bool realwin_knows_command(int command);

// ---------------------------------------------------------------- windows

// Opens a window (a text window, or a drawing window) and returns its handle.
int create_window(const WindowDefinition& definition);

// Whether a handle denotes an open window (false for 0 and -1).
bool window_exists(int window);

// Closes a window; 0, -1 and closed windows are ignored. Closing the main window ends the loop.
void destroy_window(int window);

// Changes a window's paint routine, background brush, cursor or text colour.
void redefine_window(int window, const WindowChanges& changes);

// Draws the window again at once.
void update_window(int window);

// Brings a window to the front.
void set_foreground(int window);

// Draws the user's attention to a window.
void flash_window(int window);

// Appends a line (trailing blanks dropped) to a text window and shows it.
void write_scroll_line(int window, const std::string& text);

// Waits for a line typed into a text window and ended by Enter; empty when the window closes.
std::string read_scroll_line(int window);

// Scrolls a text window so that line (from 1) stands at the top and column (from 1) at the left.
void set_scroll_position(int window, int line, int column = 1);

// An icon of the program by name, a standard cursor (StandardCursor) and a solid brush; never 0.
int load_icon(const std::string& name);
int load_cursor(int cursor);
int create_brush(int colour, int style = 0);

// ---------------------------------------------------------------- mouse and coordinates

// Hands the mouse events of the set (MouseEventCode sum) over the window to the routine,
// replacing its earlier routine.
void capture_mouse_events(int window, MouseRoutine routine, int events);

// Stops handing mouse events of the window to a routine.
void release_mouse_events(int window);

// A client-pixel point as window fractions.
void point_to_portion(int window, Point point, double& x, double& y);

// One client-pixel coordinate of the main window as a window fraction.
double x_pixel_to_portion(int x);
double y_pixel_to_portion(int y);

// The window's rectangle on the screen: kind 1 its client area, else its frame.
void get_rect(int window, int kind, Rect& rect);

// ---------------------------------------------------------------- pop-up menus and clipboard

// Shows the first count entries of the records as a pop-up menu at the screen position; returns
// at once. flags: add_bit_3 of the menu flags (unused).
void pop_up_menu(std::vector<MenuItemRecord>& menu, int window, int x, int y, int flags, int count);

// Releases the entries of a pop-up menu (and closes it when it is shown).
void destroy_menu(std::vector<MenuItemRecord>& menu, int count);

// Copies the text marked in a text window to the clipboard; removes the mark.
void copy_to_clipboard(int window);
void cancel_drag_mark(int window);

}  // namespace second_kit
