// Support of the tests of fourier's run: files written into the test's
// scratch directory and whole runs of the program in this process.
#ifndef FOURIER_TEST_SUPPORT_H
#define FOURIER_TEST_SUPPORT_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fourier_run.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace fourier_test {

// Writes a text file in the working directory.
inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// Runs fourier with the arguments, in this process; its result (0 ok, 1 failed).
inline int run_fourier(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"fourier"};
  for (const auto& a : args) argv.push_back(a.c_str());
  runtime_system::set_command_line(static_cast<int>(argv.size()), argv.data());
  return fourier_run::fourier_main();
}

// The whole text of a file of the working directory.
inline std::string text_of(const std::string& name) { return suite_testing::read_file(name); }

// The lines of a file.
inline std::vector<std::string> lines_of(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A control file of a cell, a group and a synthesis of the reflection file one.fou.
inline std::string control_file(const std::string& cell, const std::string& group, const std::string& kind,
                                const std::string& extra = "") {
  return "Title test map\nCell " + cell + "\nSpgr " + group + "\nFourier " + kind + "\nFile fou one.fou\n" + extra +
         "End\n";
}

}  // namespace fourier_test

#endif
