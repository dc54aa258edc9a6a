/*
 * Hands a whole text to the run time's writer and turns a nonzero status into one readable
 * sentence. Lines are first joined into one text, so both kinds of write share the same error
 * path.
 */
#include "lumq_checked_write.h"

#include "runtime_units.h"

#include <filesystem>

namespace lumq_checked_write {

std::string failure(const std::string& path, const std::string& why) {
  // With an error code the directory check cannot throw on a file-system error; it just answers
  // false.
  std::error_code ignored;
  std::string reason = why.empty() ? std::string("the system refused the write") : why;
  if (std::filesystem::is_directory(path, ignored)) {
    reason = "is a directory";
  } else if (const auto colon = why.rfind(": "); colon != std::string::npos) {
    // The run time names the file before the system's reason: "cannot create "x": reason".
    reason = why.substr(colon + 2);
  }
  return "The file " + path + " cannot be written: " + reason;
}

std::string write_text(const std::string& path, std::string_view text) {
  std::string why;
  return runtime_units::write_whole_file(path, text, &why) == 0 ? std::string() : failure(path, why);
}

std::string write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return write_text(path, text);
}

}  // namespace lumq_checked_write
