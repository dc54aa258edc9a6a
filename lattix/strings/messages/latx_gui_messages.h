// Message layer of the programs: message boxes for information, warnings,
// errors, questions and confirmations, each optionally echoed as marked lines
// to an open text unit (a listing or log file), and the scrolling "Info Window"
// to which a program appends progress lines.
//
// Two builds share this interface. lattix_gui_messages shows the boxes and the
// window on the GUI kit. lattix_console_messages, for console programs, turns
// every box into message lines on standard output or the unit given, answers a
// question from standard input (an empty answer or the end of the input takes
// the first, affirmative button; an answer starting with "n" or "N" the
// second) and writes the Info Window's lines on standard output; its header
// latx_console_messages.h gives the exact lines.
#ifndef LATX_GUI_MESSAGES_H
#define LATX_GUI_MESSAGES_H

#include <optional>
#include <string>
#include <string_view>

namespace latx_gui_messages {

// ---------------------------------------------------------------- module state

inline bool scroll_window_open = false;      // from the first Write_Scroll_Text until Close_Scroll_Window
inline int scroll_window_handle = -1;        // the kit's handle of the Info Window; -1 when none
inline std::string question_title(80, ' ');  // title of the last question box
inline std::string confirm_title(80, ' ');   // title of the last confirmation box

// ---------------------------------------------------------------- message boxes

// Shows an information box, then echoes the message to the unit.
void Info_Message(std::string_view message, std::optional<int> unit = {});
// Shows a warning box, then echoes the message to the unit.
void Warning_Message(std::string_view message, std::optional<int> unit = {});
// Shows an error box, echoes it with the routine's name to the unit; stop (with a unit) ends the run.
void Error_Message(std::string_view message, std::optional<int> unit = {},
                   std::optional<std::string_view> routine = {}, bool stop = false);
// Asks a question in a yes/no box; returns the button chosen: 1 yes, 2 no.
int Question_Message(std::string_view message, std::optional<std::string_view> title = {});
// Asks for a confirmation in a yes/no box; returns the button chosen: 1 yes, 2 no.
int Confirm_Message(std::string_view message, std::optional<std::string_view> title = {});

// ---------------------------------------------------------------- Info Window

// Appends the trimmed line to the Info Window, opened on first use read-only (mode 0) or editable (1).
void Write_Scroll_Text(std::string_view line, std::optional<int> mode = {});
// Closes the Info Window when it is open; the next line opens a new one.
void Close_Scroll_Window();

}  // namespace latx_gui_messages

#endif
