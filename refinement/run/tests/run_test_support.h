// Helpers of the run tests: a fresh working directory per test, files written
// and read back, and what a call prints on standard output.
#ifndef RUN_TEST_SUPPORT_H
#define RUN_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace run_test_support {

// Runs each test in its own scratch directory, left afterwards.
class In_Scratch_Directory : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    dir_ = suite_testing::scratch_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    runtime_units::close_all_units();
    std::filesystem::current_path(home_);
  }
  std::filesystem::path dir_;

 private:
  std::filesystem::path home_;
};

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

inline std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a call writes on standard output.
template <class Call>
std::string printed(Call call) {
  testing::internal::CaptureStdout();
  call();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace run_test_support

#endif
