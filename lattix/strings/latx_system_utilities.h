// Operating-system helpers of the library: whether a directory exists, and the
// date-and-time stamp that listings and structure files carry.
//
// Directory names may use "/" or "\" as separators. Neither routine reports
// an error: a name that cannot be inquired is no directory, and a write error
// on the unit is the run time's.
#ifndef LATX_SYSTEM_UTILITIES_H
#define LATX_SYSTEM_UTILITIES_H

#include <optional>
#include <string>
#include <string_view>

namespace latx_system_utilities {

// True when the directory exists; false for a blank name.
bool Directory_Exists(std::string_view directory);
// Writes " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss" after an empty line to the unit,
// and/or sets text to the 40 characters of "#   Date: dd/mm/yyyy  Time: hh:mm:ss.sss".
void Write_Date_Stamp(std::optional<int> unit = {}, std::string* text = nullptr);

}  // namespace latx_system_utilities

#endif
