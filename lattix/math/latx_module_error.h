// The error state that every module of the library keeps: a flag that the
// last failing routine raised and its message, blank-padded to a fixed width.
#ifndef LATX_MODULE_ERROR_H
#define LATX_MODULE_ERROR_H

#include <cstddef>
#include <string>
#include <string_view>

namespace latx {

// Width of a module's error message.
inline constexpr std::size_t module_message_width = 150;

// The text blank-padded to the width of a module message. A longer text is
// kept whole: a message that names a file in a deep folder would otherwise
// lose the end of its path and what it says of the file.
inline std::string module_message(std::string_view text) {
  std::string message(text);
  if (message.size() < module_message_width) message.resize(module_message_width, ' ');
  return message;
}

// Lowers the flag and blanks the message.
inline void clear_error(bool& flag, std::string& message) {
  flag = false;
  message.assign(module_message_width, ' ');
}

// Raises the flag and stores the text as the message.
inline void raise_error(bool& flag, std::string& message, std::string_view text) {
  flag = true;
  message = module_message(text);
}

}  // namespace latx

#endif
