// The fixture of the toolbar's tests: a scratch suite folder (QUARVEL) whose
// programs are stand-ins that record what they were given, on the search path
// too, a scratch HOME and a working folder; the kit started offscreen and the
// toolbar's state from init_toolbar.
#ifndef TOOLBAR_TEST_SUPPORT_H
#define TOOLBAR_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_kit.h"
#include "suite_testing.h"
#include "toolbar.h"

namespace toolbar_test_support {

namespace fs = std::filesystem;

class Toolbar_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"suite", "home", "work"}) fs::create_directories(Scratch(folder));
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    previous_ = fs::current_path();
    setenv("HOME", Scratch("home").c_str(), 1);
    setenv("QUARVEL", Scratch("suite").c_str(), 1);
    setenv("PATH", (Scratch("suite").string() + ":" + path_).c_str(), 1);
    setenv("TQV_STAND_IN_LOG", Scratch("started.log").c_str(), 1);
    fs::current_path(Scratch("work"));
    gui::WKitStart();
    toolbar::init_toolbar();
    toolbar::read_command_line({});
  }
  void TearDown() override {
    gui::WKitShutdown();
    toolbar::edit_window_id = -1;
    fs::current_path(previous_);
    setenv("PATH", path_.c_str(), 1);
    unsetenv("QUARVEL");
  }

  static fs::path Scratch(const std::string& name) { return suite_testing::scratch_path() / name; }
  static std::string Suite() { return Scratch("suite").string() + "/"; }
  // Files of the working folder.
  static void Make(const std::vector<std::string>& names, const std::string& text = "x\n") {
    for (const std::string& name : names) std::ofstream(Scratch("work") / name) << text;
  }
  // Stand-ins for the programs, in the suite folder.
  static void Stand_In(const std::vector<std::string>& names) {
    for (const std::string& name : names) fs::create_symlink(TQV_STAND_IN, Scratch("suite") / name);
  }
  // The starts recorded so far (waiting up to 10 seconds for the count), in the
  // order the programs were started: "name|argument|..." each.
  static std::vector<std::string> Started(std::size_t count = 0) {
    std::vector<std::pair<long, std::string>> lines;
    for (int tries = 0; tries < 1000; ++tries) {
      lines.clear();
      std::istringstream text(suite_testing::read_file(Scratch("started.log")));
      for (std::string line; std::getline(text, line);) {
        const std::size_t bar = line.find('|');
        lines.emplace_back(std::stol(line.substr(0, bar)), line.substr(bar + 1));
      }
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> started;
    for (const auto& line : lines) started.push_back(line.second);
    return started;
  }

 private:
  std::string path_;
  fs::path previous_;
};

}  // namespace toolbar_test_support

#endif
