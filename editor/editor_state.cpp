/*
 * Gives the rest of the editor its message wait, its message switches and its file-name helpers.
 * Next_Event overwrites the one shared Event, so a value needed after another loop has run must be
 * copied first.
 */
#include "editor_state.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "latx_string_utilities.h"

namespace editor_state {

namespace {

namespace lsu = latx_string_utilities;

std::set<int> accepted;  // the message types the editor has let through

}  // namespace

int Next_Event() { return gui::WMessageWait(Event); }

Accepting::Accepting(std::initializer_list<int> types) {
  // A type already in the set belongs to an outer object, so the inner one neither records it nor
  // switches it off. Nested objects must therefore end in reverse order of creation.
  for (const int type : types)
    if (accepted.insert(type).second) {
      gui::WMessageAccept(type, true);
      switched_.push_back(type);
    }
}

Accepting::~Accepting() {
  for (const int type : switched_) {
    accepted.erase(type);
    gui::WMessageAccept(type, false);
  }
}

std::string Code() { return lsu::trim(File_Code); }

void Set_File_Code(const std::string& name) { lsu::assign_text(File_Code, name); }

std::string Without_Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t separator = name.find_last_of("/\\");
  // "/data.v2/run" comes back whole, since its last dot belongs to a folder; "run.1.pcr" gives
  // "run.1".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

std::string Folder_Of(const std::string& name) {
  const std::size_t separator = name.find_last_of("/\\");
  if (separator == std::string::npos || separator == 0) return "";
  return name.substr(0, separator);
}

bool File_Exists(const std::string& name) {
  std::error_code ignored;
  // With the error_code argument a path that cannot be examined gives false instead of an
  // exception; a folder gives false too.
  return !name.empty() && std::filesystem::is_regular_file(name, ignored);
}

}  // namespace editor_state
