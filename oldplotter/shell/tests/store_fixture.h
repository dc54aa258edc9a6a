#pragma once
// What the tests of lumeo's command files and data files share: the store allocated and set to
// its starting values, the settings read, and messages recorded in `message` so that nothing
// waits for a user.
#include <gtest/gtest.h>

#include "lmo_file.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumeo_store_testing {

// The lines of a text file.
inline std::vector<std::string> lines_of(const std::filesystem::path& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LumeoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace lp = lumeo_params;
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::command_file_run = true;  // messages recorded in `message`, nothing waits for a user
    lp::read_dimensions();
    lp::allocate_arrays();
    lp::allocate_tmp_arrays();
    lp::init_param();
    lp::command_file_run = true;
    lumeo_settings::read_lumeo_set(false);
    lp::message.clear();
  }
  void TearDown() override {
    lumeo_params::command_file_run = false;
    second_kit::testing::Reset();
    unsetenv("LUMEO");
  }
  suite_testing::in_scratch_dir here_;
};

// The tests of the data-file readers: nothing on screen, no counts handed over by a caller, an
// empty store; `read_as` reads a file in a format, first writing the given text into it.
class LumeoReaderTest : public LumeoStoreTest {
 protected:
  void SetUp() override {
    LumeoStoreTest::SetUp();
    lmo_file::nb_files_on_screen = lmo_file::num_file_on_screen = 0;
    lmo_file::caller_counts = false;
    lumeo_params::nb_patterns = 0;
  }
  static bool read_as(const std::string& name, int format) {
    lmo_file::numero_format = format;
    lmo_file::data_file_name = name;
    lmo_file::lecture_fichier();
    return lumeo_params::ok;
  }
  static bool read_as(const std::string& name, const std::string& text, int format) {
    std::ofstream(name, std::ios::binary) << text;
    return read_as(name, format);
  }
};

}  // namespace lumeo_store_testing
