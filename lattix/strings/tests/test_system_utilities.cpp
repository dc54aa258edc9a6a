#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "latx_system_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace sys = latx_system_utilities;
namespace fs = std::filesystem;

TEST(DirectoryExists, SeparatorsAndBlankNames) {
  const fs::path dir = suite_testing::scratch_path() / "dir";
  fs::create_directories(dir);
  const std::string name = dir.string();
  std::string backslashed = name;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  EXPECT_TRUE(sys::Directory_Exists(name));
  EXPECT_TRUE(sys::Directory_Exists(name + "/   "));
  EXPECT_TRUE(sys::Directory_Exists(backslashed));
  EXPECT_TRUE(sys::Directory_Exists(backslashed + "\\"));
  EXPECT_FALSE(sys::Directory_Exists("    "));
  EXPECT_FALSE(sys::Directory_Exists(name + "/missing"));
  std::ofstream((dir / "plain").string()) << "x\n";
  EXPECT_FALSE(sys::Directory_Exists((dir / "plain").string()));  // a file is no directory
  fs::remove_all(dir);
}

TEST(WriteDateStamp, TextAndUnit) {
  const std::regex stamp(R"(#   Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})");
  for (std::size_t width : {0, 20, 40, 50}) {  // the stamp is whole, whatever the text held
    std::string text(width, '?');
    sys::Write_Date_Stamp(std::nullopt, &text);
    EXPECT_TRUE(std::regex_match(text, stamp)) << text;
  }

  const fs::path file = suite_testing::scratch_path() / "date_stamp.txt";
  ASSERT_EQ(runtime_units::open(41, file.string(), {.status = "replace"}), 0);
  sys::Write_Date_Stamp(41);
  runtime_units::close(41);
  std::ifstream in(file);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "");
  EXPECT_TRUE(std::regex_match(second, std::regex(R"( => Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})")))
      << second;
  fs::remove(file);
}
