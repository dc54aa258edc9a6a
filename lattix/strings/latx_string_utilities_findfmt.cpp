// The free-format field reader: the next data line of a hand-written file,
// its fields tested against a field-type string and described by a read
// format; its message record; and the column count of a format string.
#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_string_utilities {

namespace {

constexpr int code_integer = -1;
constexpr int code_real = -2;
constexpr int message_width = 132;

// The texts of the result codes 0 to 12.
constexpr const char* findfmt_texts[] = {
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'D' || c == 'E' || c == 'd' || c == 'e'; }
bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// The character at position k (from 1) of a line; a blank past its end.
char at(std::string_view line, int k) {
  return k >= 1 && static_cast<std::size_t>(k) <= line.size() ? line[k - 1] : ' ';
}

// Appends a message line; the record holds five, later ones are dropped.
void add_message(std::string_view text) {
  Message_Lines_Type& m = findfmt_messages;
  if (m.nlines >= static_cast<int>(m.lines.size())) return;
  m.lines[m.nlines++] = fit_width(text, message_width);
}

// Reports the current code: its message lines, then the line number to check.
void report_error(std::string_view line, int position) {
  findfmt_err(line, position);
  add_message(runtime_format::format_line("(a,i6,a)", " => Please check your input file at line: ", findfmt_line,
                                          " !"));
}

// Stops a field scan with a code; position moves onto the offending character.
void field_error(int code, int& position) {
  ++position;
  findfmt_error = code;
}

// The next data line from unit into line: comment and blank lines are skipped
// and counted. A comment line begins with "!" or "#", after the blanks or
// tabs that indent it. False at the end of the file or on a read failure.
bool read_data_line(int unit, std::string& line, std::optional<int> echo_unit, Record_Source next) {
  std::string record;
  for (;;) {
    const int status = next != nullptr ? next(unit, record) : runtime_units::read_line(unit, record);
    if (status < 0) {
      findfmt_error = -1;
      add_message(runtime_format::format_line("(a,i4)", " => Non FATAL End of file !,  logical unit: ", unit));
      return false;
    }
    if (status > 0) {
      findfmt_error = -(100 + status);
      report_error(line, 0);
      return false;
    }
    assign_text(line, record);
    if (echo_unit && *echo_unit > 0) runtime_units::write_line(*echo_unit, trim(line));
    if (const std::size_t first = line.find_first_not_of(" \t");
        first != std::string::npos && line[first] != '!' && line[first] != '#')
      return true;
    ++findfmt_line;
  }
}

// The part of the number after its first character: digits, one point, an
// exponent letter and, in a real field, the exponent's sign. A number without
// a digit before its end or its exponent (".", "-.", ".E5") is incomplete.
void scan_number_tail(int code, std::string_view line, int length, int& position, char first) {
  bool point = first == '.';
  bool digit = is_digit(first);
  char q = first;
  while (position < length) {
    const char c = at(line, position + 1);
    if (is_blank_or_tab(c)) {
      if (is_sign(q) || !digit) field_error(12, position);
      return;
    }
    if (is_sign(c)) {
      if (is_sign(q)) return field_error(4, position);
      if (!(code == code_real && is_exponent_letter(q))) {
        if (!digit) field_error(12, position);
        return;
      }
    } else if (c == '.') {
      if (point) return field_error(4, position);
      if (code == code_integer) return field_error(3, position);
      point = true;
    } else if (is_exponent_letter(c)) {
      if (is_sign(q)) return field_error(11, position);
      if (c == q) return field_error(4, position);
      if (!digit) return field_error(12, position);
    } else if (!is_digit(c)) {
      return field_error(7, position);
    } else {
      digit = true;
    }
    ++position;
    q = c;
  }
  if (!digit) field_error(12, position);
}

// The first character of a number: a digit, or a point in a real field.
void scan_number(int code, std::string_view line, int length, int& position, bool separated) {
  const char c = at(line, position + 1);
  if (!separated) return field_error(10, position);
  if (c == '.' && code == code_integer) return field_error(3, position);
  if (is_exponent_letter(c)) return field_error(code == code_real ? 11 : 5, position);
  if (c != '.' && !is_digit(c)) return field_error(7, position);
  ++position;
  scan_number_tail(code, line, length, position, c);
}

}  // namespace

void init_findfmt(std::optional<int> n) {
  findfmt_line = n.value_or(0);
  findfmt_messages = Message_Lines_Type{};
}

void inc_linenum(int n) { findfmt_line += n; }

// Scans the fields while the line lasts; once it has ended, the remaining
// fields are still checked and get descriptors of width 1.
void FindFMT(int unit, std::string& line, std::string_view fields, std::string& fmtstring,
             std::optional<int> echo_unit, Record_Source next) {
  assign_text(fmtstring, "()");
  int last = 1;
  findfmt_error = 0;
  ++findfmt_line;
  int p = 0;
  if (is_blank(fields)) {
    findfmt_error = 1;
    return report_error(line, p);
  }
  const std::string types = u_case(fields);
  const int nf = len_trim(types);
  if (unit >= 1 && !read_data_line(unit, line, echo_unit, next)) return;
  // A tab is a blank wherever it stands: between fields, before the first and after the last.
  std::replace(line.begin(), line.end(), '\t', ' ');
  const int length = len_trim(line);
  int index = 0;
  bool line_ended = false;
  while (index < nf) {
    int code = 0;
    sgetftmfield(code, types, index, nf);
    if (findfmt_error != 0) return report_error(line, p);
    int width = 1;
    if (!line_ended) {
      if (code > 0) {
        treatmcharfield(code, line, length, p, width);
      } else {
        treatnumerfield(code, line, length, p, width);
        if (findfmt_error == 8) return;
      }
      if (findfmt_error != 0) return report_error(line, p);
    }
    buildfmt(code, width, last, fmtstring);
    if (findfmt_error != 0) return report_error(line, p);
    line_ended = p >= length;
  }
  fmtstring[last - 1] = ')';
}

void findfmt_err(std::string_view line, int position) {
  const int c = findfmt_error;
  if (c == 0 || c == -1) return;
  findfmt_messages = Message_Lines_Type{};
  if (c < -1)
    add_message(runtime_format::format_line("(a,i4)", " FindFMT: data line FORTRAN read error nber:", -c - 100));
  else if (c <= 12)
    add_message(std::string(" ") + findfmt_texts[c]);
  else
    add_message(runtime_format::format_line("(a,i2)", " FMT decode error number:", c));
  const int t = std::max(len_trim(line), 1);
  if (t <= 129) {
    add_message(" '" + fit_width(line, t) + "'");
    if (position == 1) add_message("   ^----");
    if (position >= 2) add_message(" " + std::string(std::min(position, message_width), '-') + "^");
  } else {
    add_message(" " + std::string(line));
    add_message(" " + std::string(std::clamp(position - 1, 0, message_width), '-') + "^");
  }
}

// A skip of 100 or more is written with all its digits.
void buildfmt(int code, int width, int& last, std::string& fmtstring) {
  // The descriptor goes straight into the format: "i<w>", "f<w>.0", "[tr<skip>,]a<n>".
  const auto put = [&](std::string_view text) {
    for (const char c : text) {
      if (++last > static_cast<int>(fmtstring.size())) {
        findfmt_error = 9;
        return false;
      }
      fmtstring[last - 1] = c;
    }
    return true;
  };
  const auto put_number = [&put](int n) {
    char text[16];
    const char* end = std::to_chars(text, text + sizeof text, n).ptr;
    return put(std::string_view(text, static_cast<std::size_t>(end - text)));
  };
  bool fits = true;
  if (code == code_integer)
    fits = put("i") && put_number(width);
  else if (code == code_real)
    fits = put("f") && put_number(width) && put(".0");
  else if (code > 0)
    fits = (width <= 0 || (put("tr") && put_number(width) && put(","))) && put("a") && put_number(code - 48);
  if (fits) put(",");
}

void sgetftmfield(int& code, std::string_view fields, int& index, int count) {
  if (++index > count) {
    code = 0;
    return;
  }
  const char c = at(fields, index);
  if (c == 'I') {
    code = code_integer;
  } else if (c == 'F') {
    code = code_real;
  } else if (c >= '1' && c <= '9') {
    code = c;
  } else if (c >= 'A' && c <= 'E') {
    code = 58 + (c - 'A');
  } else {
    code = 0;
    findfmt_error = 6;
  }
}

void treatmcharfield(int& code, std::string_view line, int length, int& position, int& skip) {
  findfmt_error = 0;
  skip = 0;
  if (position >= length) return;
  if (position >= 2) {
    if (!is_blank_or_tab(at(line, position + 1))) return field_error(10, position);
    ++position;
    skip = 1;
  }
  while (position < length && is_blank_or_tab(at(line, position + 1))) {
    ++position;
    ++skip;
  }
  if (position >= length) return;
  int taken = 0;
  while (taken < code - 48 && position < length && !is_blank_or_tab(at(line, position + 1))) {
    ++position;
    ++taken;
  }
  code = 48 + taken;
}

// The leading part takes blanks and tabs (each tab turned into a blank that
// the format reads: a run of them is one separator, as a run of blanks is)
// and one sign; then the number itself.
void treatnumerfield(int& code, std::string& line, int length, int& position, int& width) {
  findfmt_error = 0;
  width = 0;
  const int start = position;
  if (position + 1 > length) {
    findfmt_error = 8;
    return;
  }
  bool sign = false;
  int taken = 0;
  for (; position < length; ++position, ++taken) {
    const char c = at(line, position + 1);
    if (is_blank_or_tab(c)) {
      if (sign) return field_error(12, position);
      line[position] = ' ';
    } else if (is_sign(c)) {
      // "+-80" holds a sign after a sign, as in the number itself.
      if (sign) return field_error(4, position);
      sign = true;
    } else {
      break;
    }
  }
  // A sign that ends the line holds no number.
  if (sign && position >= length) return field_error(12, position);
  if (position < length) scan_number(code, line, length, position, start < 2 || taken > 0);
  width = position - start;
}

void NumCol_from_NumFmt(std::string_view fmt, int& ncol) {
  const auto read_integer = [](std::string_view text) {
    int n = 0;
    return runtime_format::read_list(text, n) == runtime_iostat::iostat_ok ? n : 0;
  };
  std::string text = trim(pack_string(u_case(adjustl(fmt))));
  text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
  long long columns = 0;
  bool letter_missing = false;
  for (std::size_t from = 0; from <= text.size() && !letter_missing;) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    std::string item = text.substr(from, std::min<std::size_t>(comma - from, 10));
    item = item.substr(0, item.find('.'));
    from = comma + 1;
    const std::size_t k = item.find_first_of("FIGEX");
    if (k == std::string::npos) {
      letter_missing = true;
    } else if (k == 0) {
      columns += read_integer(std::string_view(item).substr(1));
    } else if (item[k] == 'X') {
      columns += read_integer(std::string_view(item).substr(0, k));
    } else {
      item[k] = ' ';
      int r = 0;
      int w = 0;
      if (runtime_format::read_list(item, r, w) == runtime_iostat::iostat_ok) columns += 1LL * r * w;
    }
  }
  ncol = letter_missing ? 0 : static_cast<int>(std::clamp<long long>(columns, INT_MIN, INT_MAX));
  if (letter_missing || ncol == 0)
    set_err_string("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

}  // namespace latx_string_utilities
