// Helpers of the reduction's tests: files in the test's scratch folder, a
// whole run of the reduction in-process (its screen and keyboard on files),
// and the reading of one reflection file with the settings a test gives.
#ifndef REDUCTION_TEST_SUPPORT_H
#define REDUCTION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "corrinta_reduction.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace reduction_test {

namespace cr = corrinta_reduction;

inline void write(const std::string& name, const std::string& text) {
  std::ofstream(suite_testing::scratch_file(name)) << text;
}

inline std::string read(const std::string& name) { return suite_testing::read_file(suite_testing::scratch_file(name)); }

inline std::string trimmed(std::string_view text) { return latx_string_utilities::trim(text); }

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A whole run on <code>.red of the scratch folder; the screen goes to
// screen.txt, the keyboard is the text given. Returns the run's status.
inline int run_reduction(const std::string& code, const std::string& keyboard = "") {
  suite_testing::in_scratch_dir here;
  std::ofstream("keyboard.txt") << keyboard;
  const char* argv[] = {"Corrinta", code.c_str()};
  runtime_system::set_command_line(code.empty() ? 1 : 2, argv);
  runtime_units::open(cr::Keyboard_Unit, "keyboard.txt", {.status = "old", .action = "read"});
  runtime_units::open(cr::Screen_Unit, "screen.txt", {.status = "replace", .action = "write"});
  const int status = cr::Corrinta_Main();
  runtime_units::close_all_units();
  return status;
}

// Reads the text as a reflection file of the data type, after the settings
// were given by the caller; the reflection file and the screen are files of
// the scratch folder. True when the reading stopped the run.
inline bool read_as(int type, const std::string& text,
                    const std::function<void()>& configure = [] {}) {
  cr::reset_run();
  cr::settings.hkl_type = type;
  configure();
  latx_math_general::set_epsg(cr::settings.epsilon);
  cr::raw_reflection_table.allocate(latx::bounds{1, 1000});
  write("input.txt", text);
  const std::string folder = suite_testing::scratch_path().string() + "/";
  cr::settings.input_file = "input.txt";
  runtime_units::open(cr::Input_Unit, folder + "input.txt", {.status = "old", .action = "read"});
  runtime_units::open(cr::Reflex_Unit, folder + "run.int", {.status = "replace", .action = "write"});
  runtime_units::open(cr::Screen_Unit, folder + "screen.txt", {.status = "replace", .action = "write"});
  bool stopped = false;
  try {
    cr::read_reflections();
  } catch (const cr::Run_Stop&) {
    stopped = true;
  }
  runtime_units::close(cr::Input_Unit);
  runtime_units::close(cr::Reflex_Unit);
  runtime_units::close(cr::Screen_Unit);
  return stopped;
}

// Gives the run a cell and a wavelength.
inline void cell_and_wavelength(float a, float b, float c, float lambda) {
  cr::settings.cell_given = cr::settings.wavelength_given = true;
  cr::settings.wavelength = lambda;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {90.0f, 90.0f, 90.0f}, cr::cell);
}

}  // namespace reduction_test

#endif
