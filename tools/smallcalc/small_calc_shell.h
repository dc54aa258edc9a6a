// What the small graphical calculators share: the code of a file name, the
// editor window in which they show a file until the user closes it, the
// opening and closing of the input files they write, and the account of the
// lines of a file read into a form that the form could not take in: a form
// never writes its file back with less than it read without saying so.
#ifndef SMALL_CALC_SHELL_H
#define SMALL_CALC_SHELL_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Reads values.size() numbers written out in free form, separated by blanks or one comma: each
// a whole number field (no null value, repeat count or "/" of the list-directed reader); false
// when one is missing or is not a number. Fields after them are read only when rest_allowed is
// false, and must then not be there.
bool read_free_numbers(std::string_view text, std::span<float> values, bool rest_allowed = true);

// A line of a file that a form could not take in: its number in the file (0 for the file as a
// whole), its text and why.
struct Unread_Line {
  int number = 0;
  std::string text;
  std::string why;
};

// The lines that a form could not take from the file it last read.
struct Unread_Lines {
  std::string file;
  std::vector<Unread_Line> lines;
};

// Notes a line of the file that the form does not take in.
void note_unread(Unread_Lines& unread, int number, std::string_view text, std::string why);
// Shows the lines not taken in one error box that names the file; nothing when there are none.
void show_unread_lines(const Unread_Lines& unread);
// Whether the form may be written: at once when it took its file whole; else when the user,
// asked, chooses to write it without those lines, which are then forgotten.
bool may_write_without(Unread_Lines& unread);

}  // namespace small_calc_shell

#endif
