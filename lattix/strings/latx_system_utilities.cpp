// Directory test and date stamp.
#include "latx_system_utilities.h"

#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace latx_system_utilities {

namespace lsu = latx_string_utilities;

namespace {

constexpr std::size_t name_width = 512;  // longer directory names are cut

}  // namespace

// The name gets a trailing separator, so that a plain file of that name is no
// directory.
bool Directory_Exists(std::string_view directory) {
  std::string name = lsu::trim(lsu::fit_width(lsu::trim(directory), name_width));
  if (name.empty()) return false;
  if (name.back() != '\\' && name.back() != '/') name += '/';
  return runtime_system::directory_exists(name);
}

void Write_Date_Stamp(std::optional<int> unit, std::string* text) {
  const runtime_system::date_time now = runtime_system::date_and_time();
  const std::string date = now.date.substr(6, 2) + "/" + now.date.substr(4, 2) + "/" + now.date.substr(0, 4);
  const std::string time = now.time.substr(0, 2) + ":" + now.time.substr(2, 2) + ":" + now.time.substr(4, 6);
  if (unit) {
    runtime_units::write_line(*unit, "");
    runtime_units::write_line(*unit, " => Date: " + date + "  Time: " + time);
  }
  if (text) lsu::set_text(*text, "#   Date: " + date + "  Time: " + time);
}

}  // namespace latx_system_utilities
