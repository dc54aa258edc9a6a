// Listing helpers shared by the sources of the geometry module.
#ifndef CALC_GEOMETRY_INTERNAL_H
#define CALC_GEOMETRY_INTERNAL_H

#include <string>
#include <string_view>

namespace calc_geometry {

// One listing line with its trailing blanks removed.
void line(const std::string& text);
void empty_line();
// A debug trace at level 2 or 3 when the debug level allows it.
void trace(int level, std::string_view text);

}  // namespace calc_geometry

#endif
