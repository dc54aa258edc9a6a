// What the small graphical calculators share: the code of a file name, the
// editor window in which they show a file until the user closes it, and the
// opening and closing of the input files they write.
#ifndef SMALL_CALC_SHELL_H
#define SMALL_CALC_SHELL_H

#include <string>
#include <string_view>

namespace small_calc_shell {

// The name without the extension of its last part ("job.v2/abc.smb" gives "job.v2/abc"); the
// whole name when that part has none.
std::string code_of(std::string_view name);
// The part of a code after its last separator, or the whole code.
std::string file_part(std::string_view code, char separator);

// Shows the file in a child window of that title holding the kit's editor, takes the messages
// until a close request, and closes the window again.
void view_in_editor_window(const std::string& title, const std::string& file);

// Opens a text file for writing (replacing one there) on a free unit; -1 when it cannot be, said
// in an error box.
int open_for_writing(const std::string& file);
// Closes a unit that open_for_writing opened; a failed write is said in an error box.
void close_written(int unit, const std::string& file);

}  // namespace small_calc_shell

#endif
