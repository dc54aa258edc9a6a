// The opening of a Python check that reads an HTML page with the tests' HTML
// reader (tests/data/html_reader.py, on Python's own HTML parser): the script
// then has html_reader.Page.
#ifndef CALC_CIFOUT_HTML_READER_CHECK_H
#define CALC_CIFOUT_HTML_READER_CHECK_H
#include <string>

inline std::string html_reader_check() {
  return "import sys\nsys.dont_write_bytecode = True\nsys.path.insert(0, '" + std::string(SUITE_TEST_DATA) +
         "')\nimport html_reader\n";
}

#endif
