#pragma once
// The writing of an export file of lumeo's plot: the text is put in place whole by the run time's
// checked writer, so that an export that fails leaves nothing of itself.
#include "macros.h"

#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace lmo_export_file {

// The name with the extension appended when its file name (its folder left aside) has none.
inline std::string with_extension(const std::string& name, const std::string& extension) {
  const auto slash = name.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return file.find('.') == std::string::npos ? name + extension : name;
}

// Writes the file through `write`, put in place whole; false, after the message, when it cannot be
// written (an earlier file of that name is then kept).
inline bool write_file(const std::string& name, const std::function<void(std::ostream&)>& write) {
  std::ostringstream text;
  write(text);
  if (const std::string reason = macros::write_whole_file(name, text.view()); !reason.empty()) {
    macros::report_unwritten_file(name, reason);
    return false;
  }
  return true;
}

}  // namespace lmo_export_file
