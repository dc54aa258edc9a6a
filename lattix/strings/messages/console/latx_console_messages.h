// The console build of the library's message layer, latx_console_messages,
// which the console programs link in place of the GUI build. It offers the
// routines of latx_gui_messages.h under their names (Info_Message,
// Error_Message and Write_Scroll_Text with the same leading arguments, so
// library code compiles against either build) and two routines of its own.
//
// Nothing is modal; every text becomes lines:
// - Info_Message: " => " and the whole text, on the unit or standard output;
// - Error_Message: " => Error in Subroutine: " with the routine when given,
//   " => Message Error: " with the text, on the unit or standard output; a
//   fatal error then says so, waits for Enter and ends the program as failed;
// - Write_Scroll_Text: the trimmed text on standard output.
// The warning, question and confirmation boxes and the closing of the Info
// Window keep the console forms of latx_gui_messages.h for the programs that
// call them.
#ifndef LATX_CONSOLE_MESSAGES_H
#define LATX_CONSOLE_MESSAGES_H

#include <optional>
#include <string_view>

#include "latx_gui_messages.h"

namespace latx_console_messages {

using latx_gui_messages::Error_Message;
using latx_gui_messages::Info_Message;
using latx_gui_messages::Write_Scroll_Text;

// ------------------------------------------------------------------- routines

// A message line on standard output: " =>" and the trimmed text, unless the
// text's first or second character is "="; a blank text gives two blanks.
void Screen_Message(std::string_view text);
// Writes a blank line and the prompt (left open), then waits for a line of standard input.
void Wait_Message(std::optional<std::string_view> prompt = {});

}  // namespace latx_console_messages

#endif
