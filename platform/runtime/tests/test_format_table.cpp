// The formatter against the table of cases that gfortran's run time wrote and
// read (tests/data/format_cases.txt, made by scripts/gen_format_cases.sh);
// where that run time reads a value that is not finite, ours refuses it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_format.h"

namespace {

using namespace runtime_format;

// The fields of a row split at '|'; a field in brackets keeps its blanks
// (and may hold '|').
std::vector<std::string> split_row(const std::string& line) {
  // The scan keeps i at the start of the next field, and each branch moves it past that field and
  // its separator.
  std::vector<std::string> fields;
  std::size_t i = 0;
  // The bound takes in i equal to the size, so a row that ends in '|' still yields its empty last
  // field: "a|" gives "a" and then "" at i = 2.
  while (i <= line.size()) {
    if (i < line.size() && line[i] == '[') {
      // Only the pair "]|" ends a bracketed field, which lets '|' stand inside it: "[a|b]|c" gives
      // "a|b" and "c". In the last field no '|' follows, so the final character of the line is
      // taken as the closing bracket.
      std::size_t close = line.find("]|", i);
      if (close == std::string::npos) close = line.size() - 1;
      fields.push_back(line.substr(i + 1, close - i - 1));
      // Steps over both ']' and '|'. After a bracketed last field this is size + 1, which ends the
      // loop without an extra empty field.
      i = close + 2;
    } else {
      std::size_t bar = line.find('|', i);
      if (bar == std::string::npos) bar = line.size();
      fields.push_back(line.substr(i, bar - i));
      i = bar + 1;
    }
  }
  return fields;
}

// Picks the rows by the first character of the line, which stays in field 0, so the data of a row
// starts at field 1. A table that cannot be opened gives no rows, and the minimum counts asserted
// in the tests then fail.
std::vector<std::vector<std::string>> rows(char kind) {
  std::ifstream in(SUITE_TEST_DATA "/format_cases.txt");
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == kind) out.push_back(split_row(line));
  return out;
}

// The table holds reals as hexadecimal bit patterns, so no decimal rounding enters a comparison:
// 3FF0000000000000 is 1.0. "ERR" must be set aside before the call, because its E would be read as
// a hexadecimal digit.
double r8(const std::string& hex) { return std::bit_cast<double>(std::stoull(hex, nullptr, 16)); }
// std::stoul may return 64 bits, while std::bit_cast needs a source of the same size as float,
// hence the cast to 32 bits first.
float r4(const std::string& hex) { return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16))); }

// Inverse of r8. The zero fill to 16 digits and the upper case matter because results are first
// compared with the table as text.
std::string hex8(double x) {
  std::ostringstream s;
  s << std::hex << std::uppercase;
  // The width holds for the next insertion only, unlike the base and the fill.
  s.width(16);
  s.fill('0');
  s << std::bit_cast<std::uint64_t>(x);
  return s.str();
}

std::string hex4(float x) {
  std::ostringstream s;
  s << std::hex << std::uppercase;
  s.width(8);
  s.fill('0');
  s << std::bit_cast<std::uint32_t>(x);
  return s.str();
}

// True for a value of the table that is not finite in its kind: our readers
// refuse such a value (a bad field) where the table's run time takes it.
bool non_finite(const std::string& kind, const std::string& value) {
  if (value == "ERR") return false;
  if (kind == "r8") return !std::isfinite(r8(value));
  if (kind == "r4") return !std::isfinite(r4(value));
  return false;
}

// NaNs compare by kind, not by payload or sign.
bool same_value(const std::string& kind, const std::string& expected, const std::string& got) {
  // Equal text settles integers, logicals and strings, and reals with the same bits. Zeros of
  // opposite sign stay different, since their patterns differ in the top bit.
  if (expected == got) return true;
  if (expected == "ERR" || got == "ERR") return false;
  if (kind == "r8") return std::isnan(r8(expected)) && std::isnan(r8(got));
  if (kind == "r4") return std::isnan(r4(expected)) && std::isnan(r4(got));
  return false;
}

// A 'W' row holds kind, value, format and expected line in fields 1 to 4. The C++ type given to
// format_line follows the kind, so the casts to 32 and 64 bits are part of the case; a kind not
// named here goes through as text.
std::string written(const std::vector<std::string>& row) {
  const std::string& kind = row[1];
  const std::string& value = row[2];
  const std::string& fmt = row[3];
  if (kind == "r8") return format_line(fmt, r8(value));
  if (kind == "r4") return format_line(fmt, r4(value));
  if (kind == "i4") return format_line(fmt, static_cast<std::int32_t>(std::stol(value)));
  if (kind == "i8") return format_line(fmt, static_cast<std::int64_t>(std::stoll(value)));
  if (kind == "l") return format_line(fmt, value == "T");
  return format_line(fmt, value);
}

TEST(FormatTable, WritesAsTheFortranRunTime) {
  const auto cases = rows('W');
  ASSERT_GT(cases.size(), 100u);
  int failures = 0;
  for (const auto& row : cases) {
    const std::string got = written(row);
    // The count goes up for each mismatch but only the first 40 are printed, so the final check
    // still shows the full number.
    if (got != row[4] && ++failures <= 40)
      ADD_FAILURE() << row[3] << " of " << row[1] << " " << row[2] << ": expected [" << row[4] << "] got [" << got << "]";
  }
  EXPECT_EQ(failures, 0);
}

// An 'R' row holds kind, format, record and expected value. The result is spelled as in the table,
// with "ERR" for any nonzero status, so that it can be compared as text.
std::string read_back(const std::vector<std::string>& row) {
  const std::string& kind = row[1];
  const std::string& fmt = row[2];
  const std::string& record = row[3];
  if (kind == "i4") {
    std::int32_t n = 0;
    return read_formatted(record, fmt, n) == 0 ? std::to_string(n) : "ERR";
  }
  if (kind == "r8") {
    double x = 0.0;
    return read_formatted(record, fmt, x) == 0 ? hex8(x) : "ERR";
  }
  if (kind == "r4") {
    float x = 0.0f;
    return read_formatted(record, fmt, x) == 0 ? hex4(x) : "ERR";
  }
  if (kind == "l") {
    bool b = false;
    return read_formatted(record, fmt, b) == 0 ? (b ? "T" : "F") : "ERR";
  }
  std::string s(8, ' ');
  return read_formatted(record, fmt, s) == 0 ? s : "ERR";
}

TEST(FormatTable, ReadsAsTheFortranRunTime) {
  const auto cases = rows('R');
  ASSERT_GT(cases.size(), 50u);
  int failures = 0;
  for (const auto& row : cases) {
    const std::string got = read_back(row);
    // A table value such as 7FF0000000000000, infinity as r8, turns into "ERR" here, while the
    // failure message still shows what the table holds.
    const std::string expected = non_finite(row[1], row[4]) ? "ERR" : row[4];
    if (!same_value(row[1], expected, got) && ++failures <= 40)
      ADD_FAILURE() << row[2] << " reading [" << row[3] << "] as " << row[1] << ": expected " << row[4] << " got " << got;
  }
  EXPECT_EQ(failures, 0);
}

// The status word of a list-directed read as the table writes it.
std::string status_word(int iostat) {
  return iostat == 0 ? "OK" : iostat == runtime_iostat::iostat_end ? "END" : "ERR";
}

// Status and values of one list-directed read, laid out as the table's row.
std::vector<std::string> list_read(const std::vector<std::string>& row) {
  // An 'L' row holds kind, item count, record and status in fields 1 to 4, and the values from
  // field 5 on.
  const std::string& kind = row[1];
  const auto n = static_cast<std::size_t>(std::stoul(row[2]));
  const std::string& record = row[3];
  std::vector<std::string> out;
  if (kind == "i4") {
    // The items start from a recognisable value, so one that the read leaves untouched appears as
    // -999 in the result.
    std::vector<std::int32_t> v(n, -999);
    out.push_back(status_word(read_list(record, v)));
    for (auto x : v) out.push_back(std::to_string(x));
  } else if (kind == "r8") {
    std::vector<double> v(n, -999.0);
    out.push_back(status_word(read_list(record, v)));
    for (auto x : v) out.push_back(hex8(x));
  } else if (kind == "a6") {
    std::vector<std::string> v(n, "none  ");
    out.push_back(status_word(read_list(record, v)));
    for (const auto& x : v) out.push_back(x);
  } else {
    // std::vector<bool> packs its elements and cannot supply a span of bool, so a plain array is
    // used; make_unique sets it to false.
    auto v = std::make_unique<bool[]>(n);
    out.push_back(status_word(read_list(record, std::span<bool>(v.get(), n))));
    for (std::size_t i = 0; i < n; ++i) out.push_back(v[i] ? "T" : "F");
  }
  return out;
}

TEST(FormatTable, ReadsListDirectedAsTheFortranRunTime) {
  const auto cases = rows('L');
  ASSERT_GT(cases.size(), 20u);
  int failures = 0;
  for (const auto& row : cases) {
    const auto got = list_read(row);
    bool refused = false;
    // One value that is not finite is enough to expect an error for the whole read.
    for (std::size_t i = 5; i < row.size(); ++i) refused = refused || non_finite(row[1], row[i]);
    const std::string status = refused ? "ERR" : row[4];
    bool same = got[0] == status;
    // After an error the values are the run time's own business.
    for (std::size_t i = 1; same && status != "ERR" && i < got.size(); ++i) same = same_value(row[1], row[4 + i], got[i]);
    if (!same && ++failures <= 40) {
      std::string text;
      for (const auto& g : got) text += g + "|";
      ADD_FAILURE() << "list input [" << row[3] << "] as " << row[2] << " " << row[1] << ": got " << text;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
