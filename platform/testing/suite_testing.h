// Test support shared by every test executable of the suite: a scratch
// directory of the running test's own, so that tests never share a fixed
// temporary name and two builds can run their tests at the same time, and a
// scoped change of the working directory into it.
#ifndef SUITE_TESTING_H
#define SUITE_TESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace suite_testing {

namespace detail {

// The scratch directory of the running test, empty until first asked for.
inline std::filesystem::path current_scratch;

// Removes the running test's scratch directory when the test ends.
class scratch_cleaner : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (current_scratch.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(current_scratch, ignored);
    current_scratch.clear();
  }
};

inline const bool cleaner_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new scratch_cleaner);
  return true;
}();

}  // namespace detail

// The running test's own directory, made empty on the first call of a test,
// under TMPDIR (or the system's temporary directory) and named after the
// test and the process; it and all it holds are removed when the test ends.
inline const std::filesystem::path& scratch_path() {
  if (detail::current_scratch.empty()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("suite");
    for (char& c : name)
      if (c == '/' || c == ' ') c = '_';
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base =
        tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
    detail::current_scratch = base / (name + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(detail::current_scratch);
    std::filesystem::create_directories(detail::current_scratch);
  }
  return detail::current_scratch;
}

// The path of a file in the running test's scratch directory, as a text.
inline std::string scratch_file(const std::string& name) { return (scratch_path() / name).string(); }

// Makes the running test's scratch directory the working directory for the
// object's lifetime, for code that writes files by bare names.
class in_scratch_dir {
 public:
  in_scratch_dir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(scratch_path()); }
  in_scratch_dir(const in_scratch_dir&) = delete;
  in_scratch_dir& operator=(const in_scratch_dir&) = delete;
  ~in_scratch_dir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

// The whole content of a file, bytes as they are; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// True when the system's Python 3 imports the module: the independent readers
// (gemmi and others) that some tests check written files with.
inline bool have_python_module(const std::string& module) {
  return std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
}

// Runs a Python check on a file (given to the script as its argument, by the
// path the caller uses); empty when every assertion holds, else the check's
// output. The script and its output are kept in the test's scratch directory.
inline std::string python_check(const std::string& script, const std::string& file) {
  const std::string program = scratch_file("check.py"), output = scratch_file("check.out");
  std::ofstream(program) << script;
  const int status = std::system(("/usr/bin/python3 " + program + " " + file + " > " + output + " 2>&1").c_str());
  return status == 0 ? std::string() : "python check failed:\n" + read_file(output);
}

}  // namespace suite_testing

#endif  // SUITE_TESTING_H
