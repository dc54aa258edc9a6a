// What the two readers of the generic graphs share.
#ifndef LUMQ_GENERIC_INTERNAL_H
#define LUMQ_GENERIC_INTERNAL_H

#include <string>

namespace lumq_generic_graphs::detail {

// Counts and reads the file into file_lines; false, with "No lines could be read" shown, when empty.
bool read_file_lines(const std::string& file_name);
// The count of numbers after a keyword over lines first..last, the first as an integer in value.
int key_count(const std::string& key, int first, int last, int& value);
// The text after a keyword over lines first..last.
std::string key_text(const std::string& key, int first, int last);

}  // namespace lumq_generic_graphs::detail

#endif
