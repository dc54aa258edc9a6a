#pragma once
// The kit's frames: the main window and child windows with their panes,
// menus, toolbars and status bars.
//
// Windows are addressed by integer handles: 0 is the main window; child
// windows and the panes of a split window get handles from 1 up, never
// reused and never equal to the number of a registered dialog. Menu, toolbar,
// status-bar, editor and split calls act on the selected window (WindowSelect)
// or on the window that holds the selected pane.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- types

// One entry of a menu table. An entry followed by entries of a higher level
// is a popup holding them; level 1 entries sit on the menu bar.
struct MenuItem {
  int id = 0;             // command number of its MsgCommand; for a popup the number by which
                          // WMenuSetState reaches it (0: none); 0 for separators
  std::string text = {};  // "&" marks the accelerator letter; a tab and a key after it ("\tCtrl+O",
                          // "\tF1") make that key choose the command
  int level = 1;
  bool separator = false; // a separator line in place of an entry
  bool checked = false;   // initially carries the check mark
  bool greyed = false;    // initially disabled
  std::string hint = {};  // shown in the status bar while the entry is highlighted
};

// One button of a toolbar table; a button of number 0 is a separator.
struct ToolbarItem {
  int id = 0;               // command number of its MsgCommand
  std::string tooltip = {}; // blank: the label, else the menu text of the same number
  std::string label = {};   // up to three characters drawn on a button without an image; blank: taken
                            // from the tooltip or the menu text of the same number
  std::string image = {};   // the name of one of the kit's toolbar images (below), or an image file
                            // (PNG, BMP, SVG ...); blank, or naming neither: the label drawn
  std::string hint = {};    // shown in the status bar while the pointer is on a button that no menu
                            // entry gives a hint (a menu entry's own hint stands for both)
};

// The kit's toolbar images, drawn for its buttons, by name (case does not matter):
// - standard: new, open, save, close, print, print_preview, find, zoom, zoom_in, zoom_out, fit,
//   refine, plot, reload, edit, run, stop, export, settings, help, about, exit, cut, copy, paste,
//   undo, redo, delete, properties, replace, previous, next, first, last, up, down, view_2d,
//   view_3d, rotate, translate, contour, cell, folder, terminal;
// - the pattern plotters' named bitmaps: bas_haut, haut_bas, left_right, right_left, xmin_xmax,
//   ymin_ymax, left_arrow, right_arrow, up_arrow, down_arrow, left_stop, right_stop,
//   frame_increase, frame_decrease, hkl_plus, hkl_moins, hkl_forward, hkl_rewind, hkl_stop,
//   prf_plus, prf_moins, dist_plus, dist_moins, open_prf, profile_fit, link_exe_1 .. link_exe_5,
//   quarvel, qv_seq, qv_plot_seq, qv_plot_seq_dis, qv_plot_seq_hkl, qv_plot_seq_mic, qv_toolbar,
//   parmora, edit_pcr, gnexdist, densivue, tridraw, sgpick, celfind, view_cif, dos, run_explorer,
//   reset.

// Position and size of a window in screen pixels; an omitted position is the
// window system's choice, an omitted size half the screen's (or the size of
// the dialog that fills the window).
struct WindowGeometry {
  std::optional<int> x = std::nullopt;
  std::optional<int> y = std::nullopt;
  std::optional<int> width = std::nullopt;
  std::optional<int> height = std::nullopt;
};

// Window flags (bits, combined by adding them); other bits change nothing.
enum WindowFlag : int {
  WinSysMenu = 1,     // title bar with a close button
  WinMinMax = 2,      // minimise and maximise buttons
  WinResizable = 4,   // the user may resize the window
  WinStatusBar = 32,  // a status bar of one part (WindowStatusParts divides it)
  WinHidden = 128,    // the window is not shown
  WinOnTop = 512,     // the window stays above the other windows
};

// Options of WMenuSetState and WMenuGetState.
enum MenuOption : int {
  MenuEnabled = 1,    // value 1 enabled, 0 greyed
  MenuChecked = 2,    // value 1 checked, 0 not
};

// Items of WindowQuery.
enum WindowItem : int {
  WindowWidth = 1,        // client area of the selected window or pane, pixels
  WindowHeight = 2,
  WindowX = 3,            // screen position of the window's frame
  WindowY = 4,
  WindowFrameWidth = 5,   // size of the whole window
  WindowFrameHeight = 6,
};

// Styles of the status-bar parts.
enum StatusStyle : int {
  StatusFlat = 0,
  StatusSunken = 1,
};

// Units of the status-bar part widths.
enum StatusUnits : int {
  StatusShares = 0,   // ten-thousandths of the window width
  StatusPixels = 1,   // pixels; parts beyond the window's width are out of sight
};

// Toolbar positions of WMenuToolbar.
enum ToolbarPosition : int {
  ToolbarFirst = 1,   // top rows, one after another
  ToolbarSecond = 2,
  ToolbarThird = 3,
  ToolbarLeft = 4,    // along the left side
};

// ---------------------------------------------------------------- tables

// Registers a menu table under menu_id; a later table replaces it.
void WMenuRegister(int menu_id, std::vector<MenuItem> items);

// Registers a toolbar table under toolbar_id, its buttons button_size pixels square.
void WToolbarRegister(int toolbar_id, std::vector<ToolbarItem> items, int button_size = 16);

// ---------------------------------------------------------------- windows

// Opens the main window (handle 0), replacing an open one, and selects it: with the menu
// registered under menu_id and the toolbar under toolbar_id (0 or unknown: none), and the
// dialog dialog_id loaded into its client area (0: none).
void WindowOpen(int flags, const WindowGeometry& geometry, int menu_id, const std::string& title,
                int toolbar_id = 0, int dialog_id = 0);

// Closes the main window with its panes and child windows.
void WindowCloseMain();

// Opens a child window of the main window and returns its handle; does not select it.
int WindowOpenChild(const std::string& title, const WindowGeometry& geometry = {},
                    int flags = WinSysMenu + WinMinMax + WinResizable, int menu_id = 0,
                    int toolbar_id = 0, int dialog_id = 0);

// Closes a child window with its panes; other handles are ignored.
void WindowCloseChild(int handle);

// Makes the window or pane with this handle the selected one; unknown handles are ignored.
void WindowSelect(int handle);

// Splits the selected window into two panes and returns their handles (both 0 when no window
// is selected or the selection is a pane). Style 1 puts them side by side, any other style one
// above the other; the sizes are their relative shares.
std::array<int, 2> WindowSplit(int style, int size1, int size2);

// Gives the selected window a new title.
void WindowTitle(const std::string& title);

// Size or position of the selected window: a WindowItem; 0 without a selected window.
int WindowQuery(int item);

// ---------------------------------------------------------------- menus and toolbars

// Puts the menu registered under menu_id on the selected window, replacing its menu bar;
// 0 removes the menu bar. Entries keep the state they had; new ones take the table's.
void WMenuInstall(int menu_id);

// Sets the state of the command or popup numbered id in the selected window's menu and
// toolbars: option MenuEnabled or MenuChecked, value 1 or 0.
void WMenuSetState(int id, int option, int value);

// State of a command or popup of the selected window: option MenuEnabled or MenuChecked; 0 when there is none.
int WMenuGetState(int id, int option);

// Gives a menu entry of the selected window a new text.
void WMenuSetString(int id, const std::string& text);

// Inserts a command entry with its number and text into the selected window's menu,
// directly after the entry after_id, in the same popup.
void WMenuInsertItem(int after_id, int id, const std::string& text);

// Attaches the toolbar registered under toolbar_id to the selected window at a ToolbarPosition,
// replacing the one there; 0 removes the toolbar at that position. On a pane the toolbar sits
// above the pane's contents, whatever the position. Buttons share state with the menu entries
// of the same number.
void WMenuToolbar(int toolbar_id, int position = ToolbarFirst);

// ---------------------------------------------------------------- status bars

// Divides the selected window's status bar into parts (creating the bar when needed): widths in
// StatusUnits, -1 for the part that takes the rest; styles by part (StatusStyle, StatusSunken
// where none is given).
void WindowStatusParts(const std::vector<int>& widths, const std::vector<int>& styles = {},
                       int units = StatusShares);

// Writes a text into part (from 1) of the selected window's status bar; trailing blanks are dropped.
void WindowStatusText(int part, const std::string& text);

}  // namespace gui
