// What the graphical build's message layer adds to run_messages.h: the text
// window that receives the message lines and the error box.
//
// Message lines go to the text window while Message_Unit is 6 and the window
// is open, to standard output while no window is open (a program that ends
// before its window opens), and to the unit otherwise. Stop_Warning shows its
// text in the modal box "Stop/Warning Box" and writes nothing to the message
// unit; a non-zero stop then ends the whole program (Stop_Program) once the
// box is closed.
#ifndef RUN_MESSAGES_GUI_H
#define RUN_MESSAGES_GUI_H

#include <optional>
#include <string>
#include <string_view>

namespace run_messages {

inline int Text_Window = -1;  // the kit's handle of the text window; -1 while there is none

// Shows the text in a modal box with an OK button, titled "Error Message" or by the title.
void Error_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

}  // namespace run_messages

#endif
