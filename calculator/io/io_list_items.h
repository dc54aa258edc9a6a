// The items of a record as a list-directed read of texts sees them, shared by
// the readers of the file-import module.
#ifndef IO_LIST_ITEMS_H
#define IO_LIST_ITEMS_H

#include <string>
#include <string_view>
#include <vector>

namespace calc_io {

// Items separated by blanks, commas or tabs; a text between two of the quote
// characters is one item, without its quotes; a slash ends the list.
std::vector<std::string> list_items(std::string_view line, std::string_view quotes = "'\"");

}  // namespace calc_io

#endif
