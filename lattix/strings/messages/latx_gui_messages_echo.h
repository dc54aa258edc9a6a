// The parts of the message layer that both builds share: the echo lines of
// each box, their writing to a unit, the question titles and the stop.
#ifndef LATX_GUI_MESSAGES_ECHO_H
#define LATX_GUI_MESSAGES_ECHO_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace latx_gui_messages::echo {

// The echo items of an information box.
std::vector<std::string> info_lines(std::string_view message);
// The echo items of a warning box.
std::vector<std::string> warning_lines(std::string_view message);
// The echo items of an error box, with the routine's name and the stop line.
std::vector<std::string> error_lines(std::string_view message, std::optional<std::string_view> routine,
                                     bool stop);
// Writes each item after a one-column skip; an empty item is an empty line.
void write_lines(int unit, const std::vector<std::string>& items);
// Sets a title of 80 characters to blank, then to the given title.
void set_title(std::string& title, std::optional<std::string_view> given);
// Ends the program after a stopping error message.
[[noreturn]] void stop_program();

}  // namespace latx_gui_messages::echo

#endif
