#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "latx_string_utilities.h"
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

// The text gets the whole 40-character stamp, whatever the caller's string
// held: a std::string has no width of its own, and cutting the stamp to the
// length it happened to have (an empty string would get nothing) loses it. A
// caller that keeps the stamp in a field of 20 characters assigns it there and
// keeps the date without the time.
TEST(WriteDateStamp, TextAndUnit) {
  const std::regex stamp(R"(#   Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})");
  for (std::size_t width : {0, 20, 40, 50}) {
    std::string text(width, '?');
    sys::Write_Date_Stamp(std::nullopt, &text);
    EXPECT_TRUE(std::regex_match(text, stamp)) << text;
    if (width != 20) continue;
    std::string field(20, ' ');
    latx_string_utilities::assign_text(field, text);
    EXPECT_TRUE(std::regex_match(field, std::regex(R"(#   Date: \d\d/\d\d/\d{4})"))) << field;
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

// The stamp is the local date and time, day first: with the zone pinned at
// five and a half hours east of Greenwich, it is the clock's time moved by that
// much (the date taken before and after the call, in case midnight passes; a
// second either side, as time() may read a coarser clock than the stamp's).
TEST(WriteDateStamp, LocalDateDayFirstAndTime) {
  const char* saved = std::getenv("TZ");
  const std::string old_zone = saved ? saved : "";
  setenv("TZ", "IST-5:30", 1);
  tzset();
  const auto local = [](std::time_t t, const char* format) {
    t += 5 * 3600 + 1800;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, format, &tm);
    return std::string(out);
  };
  const std::time_t before = std::time(nullptr) - 1;
  std::string text;
  sys::Write_Date_Stamp(std::nullopt, &text);
  const std::time_t after = std::time(nullptr) + 1;
  if (saved) setenv("TZ", old_zone.c_str(), 1); else unsetenv("TZ");
  tzset();
  ASSERT_EQ(text.size(), 40u) << text;
  const std::string date = text.substr(10, 10);
  EXPECT_TRUE(date == local(before, "%d/%m/%Y") || date == local(after, "%d/%m/%Y")) << text;
  const std::string hms = text.substr(28, 8), first = local(before, "%H:%M:%S"), last = local(after, "%H:%M:%S");
  EXPECT_TRUE((hms >= first && hms <= last) || last < first) << text;
}
