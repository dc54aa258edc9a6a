#pragma once
// The window of the superstructure search program: one main window with a
// scrolling text area in a fixed-pitch font. Every message of the program is
// a line appended to it, and the only input the user gives there is the
// Enter that ends a run.

#include <string>
#include <string_view>

namespace window_module {

// Handle of the main window; 0 while none is open.
extern int main_window;

// The message line shared by the whole program: a report line is written
// into it and passed to mess; the line typed before Enter is stored there too.
extern std::string message_line;

// Opens the main window titled "Overlatt" with the fixed-pitch font "courier".
void open_main_window();

// Appends a line to the window: a blank text writes two blanks, any other
// text is written without its trailing blanks.
void mess(std::string_view text);

// Waits until the user presses Enter in the window; the typed line goes to
// message_line and is otherwise ignored.
void wait_enter();

// Splits a full path at its last separator ("\" or "/"): the folder keeps the
// separator, the name is the rest without trailing blanks. path and name may
// be the same variable.
void get_name_directory(const std::string& path, std::string& name, std::string& folder);

}  // namespace window_module
