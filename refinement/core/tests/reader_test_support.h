// Helpers of the control-file tests: each test in its own scratch directory,
// fixtures copied there, a control file read through unit 1 and the reader's
// error report as text.
#ifndef READER_TEST_SUPPORT_H
#define READER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace reader_test_support {

inline std::string fixture_path(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// The reader's error report, one line per message line, trailing blanks removed.
inline std::string error_report() {
  std::string text;
  const auto& m = latx_string_utilities::findfmt_messages;
  for (int i = 0; i < m.nlines; ++i) text += latx_string_utilities::trim(m.lines[i]) + "\n";
  return text;
}

// Runs each test in its scratch directory, with the code of files "test".
class Reader_Test : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(suite_testing::scratch_path());
    control_reader::Ask_Data_File = false;
    latx_string_utilities::findfmt_error = 0;
    latx_string_utilities::findfmt_messages = latx_string_utilities::Message_Lines_Type{};
    control_model::Shell_Switches = control_model::Shell_Switches_Type{};
    latx_string_utilities::assign_text(run_files::codfil, "test");
    latx_string_utilities::assign_text(run_files::Data_File_Name(1), "test");
    latx_string_utilities::assign_text(run_files::Data_File_Ext(1), ".dat");
  }
  void TearDown() override {
    runtime_units::close_all_units();
    std::filesystem::current_path(home_);
  }

  // Copies fixtures into the scratch directory.
  static void copy_fixtures(std::initializer_list<const char*> names) {
    for (const char* name : names)
      std::filesystem::copy_file(fixture_path(name), name, std::filesystem::copy_options::overwrite_existing);
  }

  // Reads a control file of the scratch directory; the reader's error code.
  static int read_control(const std::string& name) {
    runtime_units::open(1, name, {.status = "old", .action = "read"});
    control_reader::Read_Control_File();
    runtime_units::close(1);
    return latx_string_utilities::findfmt_error;
  }

  // Reads a control file given as text.
  static int read_text(const std::string& text) {
    write_file("test.pcr", text);
    return read_control("test.pcr");
  }

  // Reads a fixture copied into the scratch directory.
  static int read_fixture(const std::string& name) {
    copy_fixtures({name.c_str()});
    return read_control(name);
  }

 private:
  std::filesystem::path home_;
};

}  // namespace reader_test_support

#endif
