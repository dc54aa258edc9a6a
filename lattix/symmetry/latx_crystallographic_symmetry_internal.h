// Text helpers shared by the sources of the symmetry module; not part of its
// interface.
#ifndef LATX_CRYSTALLOGRAPHIC_SYMMETRY_INTERNAL_H
#define LATX_CRYSTALLOGRAPHIC_SYMMETRY_INTERNAL_H

#include <string>
#include <string_view>

namespace latx_crystallographic_symmetry::internal {

// The text without its trailing blanks.
inline std::string_view trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// The text without its leading and trailing blanks.
inline std::string_view stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : trimmed(text.substr(first));
}

// Writes value left-adjusted into field, blank-padded or cut to the field's width.
inline void put_text(std::string& field, std::string_view value) {
  const std::size_t width = field.size();
  field.assign(value.substr(0, width));
  field.resize(width, ' ');
}

}  // namespace latx_crystallographic_symmetry::internal

#endif
