// Support of the visualizer's processing tests: fixture files, input files
// written into the test's scratch folder and read there, and what the
// processing wrote to the output screen meanwhile.
#ifndef ORSC_TEST_SUPPORT_H
#define ORSC_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "suite_testing.h"

namespace orsc_test {

// A fixture file of tests/data.
inline std::string data_file(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// Copies fixture files into the scratch folder.
inline void copy_data(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    std::filesystem::copy_file(data_file(name), suite_testing::scratch_path() / name,
                               std::filesystem::copy_options::overwrite_existing);
}

// Writes a file of the scratch folder.
inline void write_scratch(const std::string& name, const std::string& text) {
  std::ofstream(suite_testing::scratch_path() / name) << text;
}

// The state of no file loaded, with the processing's own values as at start-up.
inline void fresh_state() {
  orsc_param::init_global_parameters();
  orsc_param::input_error = false;
  orsc_param::n_ed_planes = 0;
  orsc_param::camera_constant = 1.0f;
  orsc_param::angular_tolerance = 0.5f;
  for (auto& plane : orsc_param::ed_planes) plane = orsc_param::ED_Plane_Type{};
}

// Reads an input file of the scratch folder (written from text when text is
// given) from that folder as the working directory; returns the output screen.
inline std::string read_input(const std::string& name, const std::string& text = "") {
  if (!text.empty()) write_scratch(name, text);
  suite_testing::in_scratch_dir here;
  orsc_param::file_name = latx_string_utilities::fit_width(name, 150);
  testing::internal::CaptureStdout();
  orsc_proc::read_input_file();
  return testing::internal::GetCapturedStdout();
}

// The output screen of a call.
template <class F>
std::string screen_of(F&& call) {
  testing::internal::CaptureStdout();
  call();
  return testing::internal::GetCapturedStdout();
}

}  // namespace orsc_test

#endif
