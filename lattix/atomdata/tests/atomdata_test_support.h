// Helpers of the atomic-data tests: the fixture lines of tests/data/ and the
// row of a table whose key equals a text.
#ifndef ATOMDATA_TEST_SUPPORT_H
#define ATOMDATA_TEST_SUPPORT_H

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "latx_bounded_array.h"

namespace atomdata_test {

// The fields of every line of a fixture that is neither blank nor a comment.
inline std::vector<std::vector<std::string>> fixture(const std::string& name) {
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    rows.push_back(fields);
  }
  return rows;
}

// The text blank-filled to a width.
inline std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The text without its trailing blanks.
inline std::string trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The first row (from 1) of a table whose key field equals key exactly; 0 when none.
template <class Row, class Field>
int find_row(const latx::barray1<Row>& table, Field key_field, const std::string& key) {
  for (int i = table.lbound(1); i <= table.ubound(1); ++i)
    if (table(i).*key_field == key) return i;
  return 0;
}

// The values of a row's list 1..n as a vector.
template <class List>
auto values(const List& a) {
  return std::vector<std::decay_t<decltype(*a.begin())>>(a.begin(), a.end());
}

}  // namespace atomdata_test

#endif  // ATOMDATA_TEST_SUPPORT_H
