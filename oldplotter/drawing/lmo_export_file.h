#pragma once
// The writing of an export file of lumeo's plot: the text goes to a scratch name beside the file
// and is renamed into place, so that an export that fails leaves nothing of itself.
#include "macros.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace lmo_export_file {

// The name with the extension appended when its file name (its folder left aside) has none.
inline std::string with_extension(const std::string& name, const std::string& extension) {
  const auto slash = name.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return file.find('.') == std::string::npos ? name + extension : name;
}

// Writes the file through `write`; false, after the message, when it cannot be created or written.
inline bool write_file(const std::string& name, const std::function<void(std::ostream&)>& write) {
  const std::string scratch = name + ".part";
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    macros::show_message("! Error opening the " + name + " file: " + macros::write_failure_reason(name) + " !",
                         "Lumeo message:");
    return false;
  }
  errno = 0;
  std::ofstream out(scratch);
  if (!out) {
    macros::show_message("! Error opening the " + name + " file: " + macros::write_failure_reason(scratch) + " !",
                         "Lumeo message:");
    return false;
  }
  write(out);
  out.close();
  const int written = out ? 0 : errno;
  if (out) std::filesystem::rename(scratch, name, error);
  if (!out || error) {
    const std::string reason = error ? macros::write_failure_reason(name, error.value())
                                     : macros::write_failure_reason(scratch, written);
    std::filesystem::remove(scratch, error);
    macros::show_message("! Error writing the " + name + " file: " + reason + " !", "Lumeo message:");
    return false;
  }
  return true;
}

}  // namespace lmo_export_file
