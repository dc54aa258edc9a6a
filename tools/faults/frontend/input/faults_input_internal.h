// The reading conventions that every section reader of the input file
// follows: prepared lines, keywords and value texts, list-directed numbers,
// the codes line under a keyword, and the two ways of reporting an error.
#ifndef FAULTS_INPUT_INTERNAL_H
#define FAULTS_INPUT_INTERNAL_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <string>
#include <utility>
#include <string_view>

#include "faults_input.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace faults_input::detail {

namespace lsu = latx_string_utilities;

// Line i of the file (1..n_flts_lines) as read, or an empty line beyond the file.
inline std::string raw_line(int i) { return i >= 1 && i <= n_flts_lines ? flts_lines(i) : std::string(); }

// The line moved to the left and upper-cased.
inline std::string prepared(std::string_view line) { return lsu::u_case(lsu::trim(lsu::adjustl(line))); }

// An empty prepared line, or one beginning with "!" or "{".
inline bool is_comment(const std::string& prepared) {
  return prepared.empty() || prepared[0] == '!' || prepared[0] == '{';
}

// The keyword of a line and its value text, upper-cased and as written.
struct keyword_line {
  std::string keyword;  // the text before the first blank, upper case
  std::string value;    // the rest after that blank, moved to the left, upper case
  std::string written;  // the same rest as written
};

inline keyword_line split(std::string_view line) {
  const std::string raw = lsu::trim(lsu::adjustl(line));
  const std::size_t blank = raw.find(' ');
  keyword_line k;
  k.keyword = lsu::u_case(raw.substr(0, blank));
  if (blank != std::string::npos) {
    k.written = lsu::trim(lsu::adjustl(std::string_view(raw).substr(blank + 1)));
    k.value = lsu::u_case(k.written);
  }
  return k;
}

// The line of the input file being read, which an error names; 0 between lines.
inline int reading_line = 0;

// Marks line i as the one being read for as long as it lives.
struct at_line {
  explicit at_line(int i) { reading_line = i; }
  ~at_line() { reading_line = 0; }
  at_line(const at_line&) = delete;
  at_line& operator=(const at_line&) = delete;
};

// Whether a value read holds only finite numbers.
template <class T>
bool finite_value(const T& item) {
  if constexpr (std::is_floating_point_v<std::remove_cvref_t<T>>)
    return std::isfinite(item);
  else if constexpr (requires { std::begin(item); })
    return std::all_of(std::begin(item), std::end(item), [](const auto& v) { return finite_value(v); });
  else
    return true;
}

// Reads values list-directed from a text; true when every item got its value
// and no number read is NaN or infinite.
template <class... Items>
bool read_values(std::string_view text, Items&&... items) {
  return runtime_format::read_list(text, std::forward<Items>(items)...) == runtime_iostat::iostat_ok &&
         (finite_value(items) && ...);
}

// Whether a refinement code (10 times its parameter number plus its
// multiplier) names a parameter number the refinable list can hold.
inline bool code_in_range(float code) { return std::abs(code) < 10.0f * (max_refinable + 1); }

// The codes line under line i, as written: consumed (i moves to it) and read;
// false also when a code names a parameter beyond the list.
template <class... Items>
bool read_codes(int& i, Items&... items) {
  ++i;
  reading_line = i;
  if (i > n_flts_lines) return false;
  return read_values(lsu::trim(lsu::adjustl(raw_line(i))), items...) && (code_in_range(items) && ...);
}

// An error reported through ERR_TEXT and ERR_FLAG; ok becomes false. A message
// longer than the 120 characters of the text is kept whole, the path of a file
// that it names among it.
inline void fail(bool& ok, std::string_view message) {
  lsu::set_text(ERR_TEXT, message, std::max<std::size_t>(message.size(), 120));
  ERR_FLAG = -1;
  ERR_LINE = reading_line;
  ok = false;
}

// An error reported on standard output; ERR_TEXT is left as it was.
inline void report(bool& ok, std::string_view message) {
  runtime_units::write_line(6, message);
  ERR_LINE = reading_line;
  ok = false;
}

// The nearest integer of a count, halves away from zero.
inline int nint_layers(float x) { return static_cast<int>(std::lround(x)); }

// Writes one line to standard output.
inline void say(std::string_view line) { runtime_units::write_line(6, line); }

// Whether the text holds the word.
inline bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace faults_input::detail

#endif
