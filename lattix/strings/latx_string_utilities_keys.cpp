// Keyword reading over line lists, and the line files that fill such lists.
#include <algorithm>

#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace latx_string_utilities {

namespace {

constexpr int line_file_width = 256;  // the characters of a file line that count

// The first line of lines(first..last) that mentions the keyword.
struct key_match {
  int index = 0;     // the line's number; 0 when no line matches
  int position = 0;  // where the keyword starts in the left-adjusted line
  std::string line;  // the left-adjusted line
};

// The matching line: not blank, not a comment, holding the left-adjusted,
// lower-cased keyword (with its full width) anywhere in its lower-cased text.
key_match find_key(std::span<const std::string> lines, int first, int last, std::string_view keyword,
                   std::optional<char> comment) {
  const std::string key = l_case(adjustl(keyword));
  const int end = std::min(last, static_cast<int>(lines.size()));
  for (int i = std::max(first, 1); i <= end; ++i) {
    std::string line = adjustl(lines[i - 1]);
    if (is_blank(line) || line[0] == '!' || (comment && line[0] == *comment)) continue;
    if (const int d = text_index(l_case(line), key); d > 0) return {i, d, std::move(line)};
  }
  return {};
}

// The text of the matched line after the keyword's word, left-adjusted.
std::string after_keyword(const key_match& match) {
  std::string rest = match.line.substr(match.position - 1);
  cutst(rest);
  return rest;
}

// A unit of the file open for reading from its start; -1 when there is none.
int open_line_file(std::string_view filename) {
  int lun = -1;
  get_logunit(lun);
  if (lun < 0) return -1;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  return runtime_units::open(lun, trim(filename), options) == runtime_iostat::iostat_ok ? lun : -1;
}

bool file_exists(std::string_view filename) { return runtime_units::inquire_file(trim(filename)).exists; }

}  // namespace

// A first below 1 starts the search at the first line.
void read_key_str(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                  std::string& rest, std::optional<char> comment) {
  set_text(rest, "");
  const key_match match = find_key(lines, first, last, keyword, comment);
  if (match.index == 0) return;
  set_text(rest, after_keyword(match));
  first = match.index;
}

void read_key_strval(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                     std::string& rest, std::span<float> reals, std::span<int> ints, int* count,
                     std::optional<char> comment) {
  const auto clear_numbers = [&] {
    std::fill(reals.begin(), reals.end(), 0.0f);
    std::fill(ints.begin(), ints.end(), 0);
  };
  if (count) {
    clear_numbers();
    *count = 0;
  }
  read_key_str(lines, first, last, keyword, rest, comment);
  if (!count || is_blank(rest)) return;
  getnum(rest, reals, ints, *count);
  if (*count == 0) clear_numbers();
}

void read_key_value(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                    std::span<float> reals, std::span<int> ints, int& count, std::optional<char> comment,
                    std::string* line) {
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(ints.begin(), ints.end(), 0);
  count = 0;
  const key_match match = find_key(lines, first, last, keyword, comment);
  if (match.index == 0) return;
  const std::string rest = l_case(after_keyword(match));
  getnum(rest, reals, ints, count);
  if (line) set_text(*line, rest);
  if (!err_string) first = match.index;
}

void read_key_valuestd(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                       std::span<float> values, std::span<float> sigmas, int& count,
                       std::optional<char> comment) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  const key_match match = find_key(lines, first, last, keyword, comment);
  if (match.index == 0) return;
  getnum_std(l_case(after_keyword(match)), values, sigmas, count);
  if (!err_string) first = match.index;
}

void number_lines(std::string_view filename, int& n, std::optional<std::string_view> marker) {
  n = 0;
  if (!file_exists(filename)) return;
  const int lun = open_line_file(filename);
  if (lun < 0) return;
  const std::string mark = marker ? u_case(trim(*marker)) : std::string();
  std::string record;
  while (runtime_units::read_line(lun, record) == runtime_iostat::iostat_ok) {
    if (marker && u_case(adjustl(fit_width(record, line_file_width))).starts_with(mark)) break;
    ++n;
  }
  runtime_units::close(lun);
}

// Lines past the end of a shorter file are left blank.
void reading_lines(std::string_view filename, int n, std::span<std::string> lines) {
  init_err_string();
  if (!file_exists(filename)) {
    set_err_string("The file" + trim(filename) + " does not exist ");
    return;
  }
  const int lun = open_line_file(filename);
  if (lun < 0) {
    set_err_string("The file" + trim(filename) + " cannot be opened ");
    return;
  }
  const int count = std::min(n, static_cast<int>(lines.size()));
  std::string record;
  bool more = true;
  for (int k = 0; k < count; ++k) {
    more = more && runtime_units::read_line(lun, record) == runtime_iostat::iostat_ok;
    assign_text(lines[k], more ? std::string_view(record) : std::string_view());
  }
  runtime_units::close(lun);
}

}  // namespace latx_string_utilities
