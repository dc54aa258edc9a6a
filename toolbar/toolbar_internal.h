// What the toolbar's sources share besides toolbar.h: the menu, button and
// dialog tables, and small helpers of texts and files.
#ifndef TOOLBAR_INTERNAL_H
#define TOOLBAR_INTERNAL_H

#include <string>
#include <vector>

namespace toolbar::detail {

// One file type of the File menu: its pattern, command and item text.
struct File_Type {
  const char* pattern;
  int command;
  const char* text;
};

// The 36 file types of update_file_menu, in the order of the menu.
const std::vector<File_Type>& file_types();

// Registers the menu bar 30001 and the button bar 30101.
void register_frame_tables();

// The text without leading and trailing blanks.
std::string trimmed(const std::string& text);
// The directory with the separator at its end (blank stays blank).
std::string with_separator(const std::string& directory);
// Whether a file (not a folder) of that name exists.
bool file_exists(const std::string& name);
// A free unit with the file open for reading; -1 when it cannot be opened.
int open_to_read(const std::string& name);
// Writes the lines as the file's whole new text (the old one stays until the
// last line is written); false when the file cannot be written.
bool write_lines(const std::string& name, const std::vector<std::string>& lines);
// The working code: code_file.
const std::string& code();
// Starts a command line as the kit's process start splits it (nothing when it
// is blank); a program that cannot be started is named in a box.
void start(const std::string& command_line, int process_flags);
// The user tool of a menu item: 1 for 40117, 2 for 40112, 3 for 40114, 0 for other commands.
int tool_of_command(int command);

}  // namespace toolbar::detail

#endif
