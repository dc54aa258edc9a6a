// Shared helpers of the Momlist tests: the data base of the build tree,
// loaded once per test process, and small file helpers.
#ifndef MOMLIST_TEST_SUPPORT_H
#define MOMLIST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "magnetic_group_data.h"

namespace momlist_test {

inline std::string database_file() { return std::string(MOMLIST_SUITE_DIR) + "/Docs/magnetic_data.txt"; }

// Loads the data base of the build tree into the tables (once per process).
inline void load_database() {
  static bool loaded = false;
  if (loaded) return;
  bool ok = false;
  std::string message(140, ' ');
  magnetic_group_data::read_magnetic_tables(database_file(), ok, message);
  ASSERT_TRUE(ok) << message;
  loaded = true;
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// The number of the group with the given BNS number text ("55.356"), 0 when none.
inline int group_by_bns(const std::string& number) {
  for (int g = 1; g <= magnetic_group_data::n_magnetic_groups; ++g)
    if (magnetic_group_data::magnetic_groups(g).bns_number_text.substr(0, number.size()) == number &&
        magnetic_group_data::magnetic_groups(g).bns_number_text.find_first_not_of(' ', number.size()) ==
            std::string::npos)
      return g;
  return 0;
}

}  // namespace momlist_test

#endif
