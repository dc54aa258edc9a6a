#pragma once
// The tables of lumeo's menu tree and toolbars, from which the menu and
// button records are filled.

#include <string>
#include <vector>

namespace menu_module {

// Kinds of rows of the menu tree.
enum menu_row_kind : int {
  RowItem,
  RowPopup,
  RowSeparator,
  RowQuarvel,    // the refinement program's item: its hint names the program's path
  RowHelpFiles,  // checked when the help files are on
  RowEdits,      // the 4 user edit files
  RowUsers,      // the 12 user programs
  RowWebs,       // the 5 user web sites
};

// A row: depth (0 the menu bar), command number (0 for popups and separators; the first number of
// a user group), text, hint, state at start, kind.
struct menu_row {
  int depth;
  int id;
  const char* text;
  const char* hint;
  int state;
  menu_row_kind kind;
};

// Kinds of toolbar positions.
enum tool_row_kind : int {
  ToolShown,
  ToolHidden,
  ToolSeparator,
  ToolQuarvel,    // tooltip names the refinement program's path
  ToolPrf,        // tooltip follows the result-file format
  ToolPrfHidden,  // the same, hidden at start
  ToolLink,       // a program link of the settings
};

// A toolbar position: image (a standard image name with its index from 1, or a bitmap name with
// index 0), command number, tooltip, kind.
struct tool_row {
  const char* image;
  int index;
  int id;
  const char* tooltip;
  tool_row_kind kind;
};

const std::vector<menu_row>& menu_rows();
const std::vector<tool_row>& powder_tool_rows();
const std::vector<tool_row>& single_crystal_tool_rows();

}  // namespace menu_module
