#pragma once
// The main window of lumeo: its menu records, status bar and the two
// toolbars (powder and single crystal), the window's opening and message
// loop, the menu states that follow what is loaded, the log file and window,
// the start screen and the exit.

#include "second_kit.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace menu_module {

// ---------------------------------------------------------------- records

inline int main_window = 0;
inline int background_brush = 0;  // of the screen colour in force; see follow_screen_colour
inline int log_window = 0;
inline second_kit::StatusBarRecord status_bar_items;
inline std::vector<second_kit::ToolbarButtonRecord> powder_toolbar(66);
inline std::vector<second_kit::ToolbarButtonRecord> single_crystal_toolbar(26);
inline std::vector<second_kit::MenuItemRecord> main_menu(11);
// The records of the 34 submenus, in the order of the tree, depth first.
inline std::array<std::vector<second_kit::MenuItemRecord>, 34> submenus;

// Flags of the button groups shown: (hkl) pair, result-file pair, distance pair.
inline int hkl_buttons_shown = 0, prf_buttons_shown = 0, dist_buttons_shown = 0;

// The window title.
inline const std::string window_title = "Lumeo [Quarvel suite: pattern plotter]";

// ---------------------------------------------------------------- main window

// Builds the menus, status bar and toolbars, opens the main window and, unless the program was
// started on a file, runs the message loop. Returns 0.
int rw_main();

// Fills the menu bar and every submenu from the settings read.
int menu_definition();

// The menu record of a command number; nullptr when no item carries it.
second_kit::MenuItemRecord* menu_item(int id);

// Every command number of the menus, in the order of the tree.
std::vector<int> menu_command_numbers();

// ---------------------------------------------------------------- toolbars

int powder_toolbar_definition();
int single_crystal_toolbar_definition();
int set_powder_toolbar();
int set_single_crystal_toolbar();

// Shows the REDO button with the command as its tooltip, or hides it for a blank command.
int update_toolbar_redo(const std::string& command);

// Shows or hides the plot-window buttons (positions 10 to 22) and flips their flag.
int modif_powder_toolbar();

// Shows or hides a button pair ("hkl", "prf" or "dist") and flips its flag.
int modif_toolbar(const std::string& kind);

// ---------------------------------------------------------------- menu states and status bar

// The menu states after a reset: the items that need data greyed.
int redefinition_menus();

// The menu states after a load, a calculation or a change of X space.
int modification_menus();

int general_status_bar();
int new_status();
int clear_status();

// ---------------------------------------------------------------- drawing, log and exit

// Draws the start screen of the empty main window.
int introduction_proc(int window);

// Gives the main window a brush of the screen colour in force when that colour is no longer the
// one its brush was made of (chosen, or read from a plot file, a plot graphic file or the
// settings).
void follow_screen_colour();

// Clears the plot and hides the buttons that follow the plot.
int effacer_ecran(int window = 0);

// Appends a line to the log file and to the log window (callers test the setting).
void write_log_file(const std::string& text);

// The close routine of the main window: asks, writes the last-directory file, returns 1 to close
// or 0 when the user declines.
int shutdown_check(int window);

// What the parts above the shell keep when the program ends (the last plot), installed by the program.
inline std::function<void()> shutdown_hook;

}  // namespace menu_module
