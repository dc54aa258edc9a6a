// Helpers shared by the pattern tests: fixture paths, scratch files and a
// reader that goes through the pattern file reader.
#ifndef PATTERNS_TEST_SUPPORT_H
#define PATTERNS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_string_utilities.h"

namespace patterns_test {

namespace dp = latx_diffraction_patterns;

// A real file copied into the test data (see tests/data/SOURCES).
inline std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// The scratch directory of the running test (each test has its own).
inline std::filesystem::path scratch_dir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("lattix_patterns_" + std::string(info->test_suite_name()) + "_" + info->name());
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes the text as a file of the scratch directory, byte for byte; its path.
inline std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = (scratch_dir() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// The lines of a text file, without their line ends.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The pattern of a file read by the format keyword; the test fails on an error.
inline dp::Diffraction_Pattern read_ok(const std::string& path, const std::string& mode) {
  dp::Diffraction_Pattern p;
  dp::Read_Pattern_File(path, p, mode);
  EXPECT_FALSE(dp::Err_Pattern) << mode << " " << path << ":" << dp::Err_Pattern_Mess;
  return p;
}

// The message of a file rejected by the reader of the format keyword; the
// test fails when the file is accepted.
inline std::string read_error(const std::string& path, const std::string& mode) {
  dp::Diffraction_Pattern p;
  dp::Read_Pattern_File(path, p, mode);
  EXPECT_TRUE(dp::Err_Pattern) << mode << " " << path << " was accepted";
  return latx_string_utilities::trim(dp::Err_Pattern_Mess);
}

inline std::string trimmed(const std::string& text) { return latx_string_utilities::trim(text); }

}  // namespace patterns_test

#endif
