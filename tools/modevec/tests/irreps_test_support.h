// Runs the input reader of Modevec in-process on an input text written to the
// test's scratch directory, with the listing and block channels open there.
#ifndef IRREPS_TEST_SUPPORT_H
#define IRREPS_TEST_SUPPORT_H

#include <fstream>
#include <sstream>
#include <string>

#include "irreps_records.h"
#include "irreps_run.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace irreps_test {

namespace rec = irreps_records;

inline void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The input read as Modevec reads it; the listing and block files stay open
// until the object ends, so that the per-site steps can be run after it.
class input_run {
 public:
  explicit input_run(const std::string& text) {
    const std::string input = suite_testing::scratch_file("case.cfl");
    write_file(input, text);
    int n = 0;
    latx_string_utilities::number_lines(input, n);
    runtime_units::open_options old_file;
    old_file.status = "old";
    old_file.action = "read";
    runtime_units::open(rec::Input_Unit, input, old_file);
    runtime_units::open_options replace;
    replace.status = "replace";
    runtime_units::open(rec::Listing_Unit, suite_testing::scratch_file("case.mvb"), replace);
    runtime_units::open(rec::Block_Unit, suite_testing::scratch_file("case.qv"), replace);
    irreps_run::Read_Input(n);
  }
  ~input_run() { close(); }
  input_run(const input_run&) = delete;
  input_run& operator=(const input_run&) = delete;

  // Closes the output files; their texts.
  void close() {
    runtime_units::close(rec::Listing_Unit);
    runtime_units::close(rec::Block_Unit);
  }
  std::string listing() {
    close();
    return read_file(suite_testing::scratch_file("case.mvb"));
  }
  std::string block() {
    close();
    return read_file(suite_testing::scratch_file("case.qv"));
  }
};

}  // namespace irreps_test

#endif
