// Reading: fixed fields by a format, and list-directed values.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <limits>
#include <string>

#include "runtime_format.h"

namespace runtime_format {

namespace {

using runtime_iostat::iostat_bad_field;
using runtime_iostat::iostat_bad_format;
using runtime_iostat::iostat_end;
using runtime_iostat::iostat_ok;

constexpr long long exponent_cap = 100000;  // exponents beyond this give zero or infinity anyway

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper(x) == upper(y);
         });
}

// "Inf", "Infinity" or "NaN" with an optional sign, as the C library reads them.
bool special_text(std::string_view t, std::string& out) {
  const bool minus = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (equal_nocase(t, "inf") || equal_nocase(t, "infinity")) {
    out = minus ? "-inf" : "inf";
    return true;
  }
  if (equal_nocase(t, "nan")) {
    out = "nan";
    return true;
  }
  return false;
}

// What a real read refuses although its text is a number: the values read
// are the inputs of computations, which a NaN, an infinity or a value beyond
// the range of the item's type would carry into every result.
constexpr const char* not_finite = "real number (not finite, or beyond range)";

// How a numeric text is to be read: decimals implied when it has no point
// (Fw.d), the scale factor kP, blanks as zeros (BZ), and whether a text
// without any digit is a zero (fixed fields) or an error (list input).
struct number_rules {
  int implied = 0;
  int scale = 0;
  bool blank_zero = false;
  bool empty_is_zero = true;
};

// Turns a Fortran real text into "[-]digits e exponent" for strtod; false when
// the text is not a number.
bool real_text(std::string_view t, const number_rules& rules, std::string& out) {
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    out = "0";
    return rules.empty_is_zero;
  }
  t.remove_prefix(first);
  if (!rules.blank_zero) t = t.substr(0, t.find_last_not_of(" \t") + 1);
  if (special_text(t, out)) return true;
  out.clear();
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') {
    if (t[0] == '-') out += '-';
    ++i;
  }
  const std::size_t digits_start = out.size();
  int decimals = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (is_blank(c)) {
      if (!rules.blank_zero) continue;
      c = '0';
    }
    if (is_digit(c)) {
      out += c;
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const bool any_digit = out.size() > digits_start;
  long long exponent = 0;
  const bool has_exponent = i < t.size();
  if (has_exponent) {
    const char c = upper(t[i]);
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    while (i < t.size() && is_blank(t[i]) && !rules.blank_zero) ++i;
    bool minus = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
    bool exponent_digit = false;
    for (; i < t.size(); ++i) {
      char d = t[i];
      if (is_blank(d)) {
        if (!rules.blank_zero) continue;
        d = '0';
      }
      if (!is_digit(d)) return false;
      exponent = std::min(exponent * 10 + (d - '0'), exponent_cap);
      exponent_digit = true;
    }
    if (!exponent_digit) return false;
    if (minus) exponent = -exponent;
  }
  if (!any_digit) {
    if (!rules.empty_is_zero) return false;
    out += '0';
  }
  if (!point) decimals = rules.implied;
  if (!has_exponent) exponent -= rules.scale;
  out += 'e';
  out += std::to_string(exponent - decimals);
  return true;
}

// The value of a text of real_text, rounded as strtod and strtof round it
// (to nearest from the exact decimal value): by from_chars for a finite value
// in range, by the C library for the rest (infinities, NaN, overflow and
// underflow), which from_chars reports apart.
template <class T>
T text_value(const std::string& text) {
  T x{};
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, x);
  if (ec == std::errc{} && stop == end && std::isfinite(x)) return x;
  if constexpr (std::same_as<T, float>)
    return std::strtof(text.c_str(), nullptr);
  else
    return std::strtod(text.c_str(), nullptr);
}

// The value of a plain fixed field read by F, E, D, ES, EN or G without BZ:
// blanks, an optional sign, digits with at most one point, blanks, and no
// exponent, in a field whose significand and power of ten are exact in T.
// One multiplication or division of the two exact values then rounds as
// from_chars rounds the decimal value. False for any other text, which takes
// the general route.
template <class T>
bool plain_value(std::string_view t, int implied, int scale, T& x) {
  // The powers of ten exact in T: 10^10 in a float, 10^22 in a double.
  constexpr int max_power = std::same_as<T, float> ? 10 : 22;
  constexpr std::uint64_t max_significand = std::uint64_t{1} << (std::same_as<T, float> ? 24 : 53);
  static constexpr T powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = t.data();
  const char* const end = p + t.size();
  while (p < end && is_blank(*p)) ++p;
  if (p == end) {
    x = T(0);
    return true;
  }
  const bool minus = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // The digits' value wraps past 19 digits, which are refused below.
  std::uint64_t m = 0;
  const char* const first = p;
  for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  long digits = p - first, decimals = 0;
  const bool point = p < end && *p == '.';
  if (point) {
    const char* const after = ++p;
    for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    decimals = p - after;
    digits += decimals;
  }
  if (digits == 0 || digits > 19) return false;
  for (; p < end; ++p)
    if (!is_blank(*p)) return false;
  const long power = -static_cast<long>(scale) - (point ? decimals : implied);
  if (m > max_significand || power > max_power || power < -max_power) return false;
  const T v = static_cast<T>(m);
  x = power >= 0 ? v * powers[power] : v / powers[-power];
  if (minus) x = -x;
  return true;
}

// An integer text with an optional sign; blanks skipped or, with BZ, zeros
// after the first non-blank. A text without digits is zero; a lone sign is not.
bool integer_text(std::string_view t, bool blank_zero, __int128& value) {
  const auto first = t.find_first_not_of(" \t");
  value = 0;
  if (first == std::string_view::npos) return true;
  t.remove_prefix(first);
  bool minus = false;
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') minus = t[i++] == '-';
  bool any_digit = false;
  const __int128 cap = static_cast<__int128>(1) << 100;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (is_blank(c)) {
      if (!blank_zero) continue;
      c = '0';
    }
    if (!is_digit(c)) return false;
    value = std::min(value * 10 + (c - '0'), cap);
    any_digit = true;
  }
  if (minus) value = -value;
  return any_digit || i == 0;
}

// The text assigned to a string: a fixed-width text (non-empty) keeps its
// width, the value cut or blank-padded; an empty one takes the value.
void assign_text(std::string& s, std::string_view value, bool rightmost) {
  if (s.empty()) {
    s.assign(value);
  } else if (value.size() >= s.size()) {
    s.assign(rightmost ? value.substr(value.size() - s.size()) : value.substr(0, s.size()));
  } else {
    const std::size_t width = s.size();
    s.assign(value);
    s.resize(width, ' ');
  }
}

bool logical_text(std::string_view t, bool& b) {
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  std::size_t i = first;
  if (t[i] == '.') ++i;
  if (i >= t.size()) return false;
  const char c = upper(t[i]);
  if (c != 'T' && c != 'F') return false;
  b = c == 'T';
  return true;
}

}  // namespace

// ---------------------------------------------------------------- records

record_input::record_input(std::string_view single_record, const record_source* record_supply)
    : source(record_supply), single(single_record) {}

bool record_input::advance(int& iostat) {
  if (source != nullptr) {
    if (!(*source)(buffer)) {
      iostat = iostat_end;
      return false;
    }
    if (!buffer.empty() && buffer.back() == '\r') buffer.pop_back();
    rec = buffer;
    return true;
  }
  if (!first_pending) {
    iostat = iostat_end;
    return false;
  }
  first_pending = false;
  rec = single;
  return true;
}

// ----------------------------------------------------------- record reader

record_reader::record_reader(const parsed_format& fmt, std::string_view single, const record_source* source)
    : input(single, source) {
  cursor.fmt = &fmt;
}

bool record_reader::fail(int status, std::string text) {
  if (iostat == iostat_ok) {
    iostat = status;
    message = std::move(text);
  }
  return false;
}

bool record_reader::bad_field(const edit_descriptor& ed, std::string_view field, const char* what) {
  return fail(iostat_bad_field, std::string("Bad ") + what + " in field " + describe(ed) + " at column " +
                                    std::to_string(field_column) + ": '" + std::string(field) + "'");
}

bool record_reader::tab_in_field(const edit_descriptor& ed, std::string_view field) {
  const std::size_t tab = field.find('\t');
  if (tab == std::string_view::npos) return false;
  fail(iostat_bad_field, "Tab in field " + describe(ed) + " at column " + std::to_string(field_column + tab) +
                             ", read by columns: a tab holds no columns of its own");
  return true;
}

bool record_reader::next_record() {
  pos = 0;
  if (input.advance(iostat)) return true;
  message = "End of file";
  return false;
}

const edit_descriptor* record_reader::next_data() {
  if (iostat != iostat_ok) return nullptr;
  for (;;) {
    const edit_descriptor* ed = cursor.next();
    if (ed == nullptr) {
      if (!data_seen) return fail(iostat_bad_format, "Format error: no data edit descriptor for the items"), nullptr;
      if (!next_record()) return nullptr;
      cursor.revert();
      data_seen = false;
      continue;
    }
    switch (ed->kind) {
      case edit::literal:
      case edit::colon: break;
      case edit::X:
      case edit::TR: pos += ed->n; break;
      case edit::T: pos = ed->n - 1; break;
      case edit::TL: pos = std::max(0, pos - ed->n); break;
      case edit::slash:
        if (!next_record()) return nullptr;
        break;
      default:
        if (ed->w == 0) return fail(iostat_bad_format, "Format error: zero width on input: " + describe(*ed)), nullptr;
        data_seen = true;
        return ed;
    }
  }
}

void record_reader::finish() {
  for (;;) {
    const edit_descriptor* ed = cursor.next();
    if (ed == nullptr || ed->kind <= edit::A || ed->kind == edit::colon) return;
    if (ed->kind == edit::slash && !next_record()) return;
  }
}

std::string_view record_reader::take_field(int width) {
  const std::size_t size = input.rec.size();
  const std::size_t start = std::min(static_cast<std::size_t>(pos), size);
  const std::size_t length = width < 0 ? size - start : std::min(static_cast<std::size_t>(width), size - start);
  field_column = pos + 1;
  pos = width < 0 ? static_cast<int>(size) : pos + width;
  return input.rec.substr(start, length);
}

bool record_reader::get_integer(__int128 lo, __int128 hi, __int128& value) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return false;
  if (ed->kind != edit::I && ed->kind != edit::G) return fail(iostat_bad_field, "Integer item on edit descriptor " + describe(*ed));
  const std::string_view field = take_field(ed->w);
  if (tab_in_field(*ed, field)) return false;
  if (!integer_text(field, cursor.blank_zero, value)) return bad_field(*ed, field, "integer");
  if (value < lo || value > hi) return bad_field(*ed, field, "integer (out of range)");
  return true;
}

// Takes a real field: a plain number straight into x, any other text into
// `scratch` in the form strtod reads (the field is then read from there).
template <class T>
bool record_reader::real_field(T& x) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return false;
  if (ed->kind <= edit::I || ed->kind >= edit::L) return fail(iostat_bad_field, "Real item on edit descriptor " + describe(*ed));
  const std::string_view field = take_field(ed->w);
  if (tab_in_field(*ed, field)) return false;
  const int implied = std::max(ed->d, 0);
  if (!cursor.blank_zero && plain_value(field, implied, cursor.scale, x)) return true;
  const number_rules rules{implied, cursor.scale, cursor.blank_zero, true};
  if (!real_text(field, rules, scratch)) return bad_field(*ed, field, "real number");
  const T v = text_value<T>(scratch);
  if (!std::isfinite(v)) return bad_field(*ed, field, not_finite);
  x = v;
  return true;
}

bool record_reader::get_real(double& x) { return real_field(x); }

bool record_reader::get_real(float& x) { return real_field(x); }

bool record_reader::get_logical(bool& b) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return false;
  if (ed->kind != edit::L && ed->kind != edit::G) return fail(iostat_bad_field, "Logical item on edit descriptor " + describe(*ed));
  const std::string_view field = take_field(ed->w);
  if (tab_in_field(*ed, field)) return false;
  if (!logical_text(field, b)) return bad_field(*ed, field, "logical");
  return true;
}

bool record_reader::get_text(std::string& s) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return false;
  if (ed->kind != edit::A && ed->kind != edit::G) return fail(iostat_bad_field, "Text item on edit descriptor " + describe(*ed));
  const int width = ed->w > 0 ? ed->w : (s.empty() ? -1 : static_cast<int>(s.size()));
  const std::string_view field = take_field(width);
  if (s.empty() && width > 0) s.assign(static_cast<std::size_t>(width), ' ');
  assign_text(s, field, true);
  return true;
}

bool record_reader::get_char(char& c) {
  std::string s(1, c);
  if (!get_text(s)) return false;
  c = s[0];
  return true;
}

bool read_fixed_real(std::string_view field, int d, float& x) {
  if (field.find('\t') != std::string_view::npos) return false;
  const int implied = std::max(d, 0);
  if (plain_value(field, implied, 0, x)) return true;
  thread_local std::string text;
  if (!real_text(field, {implied, 0, false, true}, text)) return false;
  const float v = text_value<float>(text);
  if (!std::isfinite(v)) return false;
  x = v;
  return true;
}

std::vector<record_field> record_fields(std::string_view record, const parsed_format& fmt, std::size_t count) {
  std::vector<record_field> fields;
  if (fmt.iostat != iostat_ok) return fields;
  record_reader r(fmt, record, nullptr);
  if (!r.next_record()) return fields;
  while (fields.size() < count) {
    const edit_descriptor* ed = r.next_data();
    if (ed == nullptr) break;
    const std::string_view text = r.take_field(ed->w);
    fields.push_back({*ed, r.field_column, std::string(text)});
  }
  return fields;
}

std::string two_word_field(std::string_view record, const parsed_format& fmt, std::span<const char* const> names) {
  const std::vector<record_field> fields = record_fields(record, fmt, names.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const record_field& f = fields[i];
    if (f.descriptor.kind > edit::G || f.descriptor.kind == edit::L) continue;  // a text or logical field
    const std::size_t first = f.text.find_first_not_of(" \t");
    if (first == std::string::npos) continue;  // blank, or past the end of the record: 0
    const std::string word = f.text.substr(first, f.text.find_last_not_of(" \t") + 1 - first);
    if (word.find_first_of(" \t") == std::string::npos) continue;
    const std::string columns = "columns " + std::to_string(f.column) + "-" +
                                std::to_string(f.column + f.descriptor.w - 1) + ", " + describe(f.descriptor);
    return std::string("the field of the ") + names[i] + " (" + columns + ") holds '" + word +
           "', two numbers where one is read: the line does not keep the columns of its format";
  }
  return {};
}

// ------------------------------------------------------------- list reader

list_reader::list_reader(std::string_view single, const record_source* source) : input(single, source) {}

bool list_reader::fail(int status, std::string text) {
  if (iostat == iostat_ok) {
    iostat = status;
    message = std::move(text);
  }
  return false;
}

bool list_reader::next_value(char mode) {
  ++item;
  if (stopped || iostat != iostat_ok) return false;
  if (repeat_left > 0) {
    --repeat_left;
    value_null = repeat_null;
    return true;
  }
  return scan_value(mode);
}

bool list_reader::scan_value(char mode) {
  for (;;) {
    if (!begun || pos >= static_cast<int>(input.rec.size())) {
      begun = true;
      if (!input.advance(iostat)) {
        message = "End of file: list input ended before item " + std::to_string(item);
        return false;
      }
      pos = 0;
      continue;
    }
    const std::string_view rec = input.rec;
    const char c = rec[pos];
    if (is_blank(c)) {
      ++pos;
      continue;
    }
    if (c == ',' || c == ';') {
      ++pos;
      if (separator_due) {
        separator_due = false;
        continue;
      }
      value_null = true;
      return true;
    }
    if (c == '/') {
      stopped = true;
      return false;
    }
    break;
  }
  const std::string_view rec = input.rec;
  const auto ends_value = [&](std::size_t i) {
    return i >= rec.size() || is_blank(rec[i]) || rec[i] == ',' || rec[i] == ';' || rec[i] == '/';
  };
  std::size_t i = static_cast<std::size_t>(pos);
  long long repeat = 1;
  std::size_t j = i;
  while (j < rec.size() && is_digit(rec[j])) ++j;
  if (j > i && j < rec.size() && rec[j] == '*') {
    repeat = std::strtoll(std::string(rec.substr(i, j - i)).c_str(), nullptr, 10);
    if (repeat <= 0) return fail(iostat_bad_field, "Bad repeat count for item " + std::to_string(item) + " of list input: '" + std::string(rec.substr(i, j - i + 1)) + "'");
    i = j + 1;
  }
  value_null = ends_value(i);
  value.clear();
  if (!value_null) {
    const char q = rec[i];
    if (mode == 't' && (q == '\'' || q == '"')) {
      for (++i;; ++i) {
        if (i >= rec.size()) break;  // the end of the record closes the text
        if (rec[i] == q) {
          if (i + 1 < rec.size() && rec[i + 1] == q) {
            value += q;
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += rec[i];
      }
    } else if (mode == 'c' && q == '(') {
      const auto close = rec.find(')', i);
      if (close == std::string_view::npos) return fail(iostat_bad_field, "Bad complex value for item " + std::to_string(item) + " of list input: '" + std::string(rec.substr(i)) + "'");
      value.assign(rec.substr(i, close + 1 - i));
      i = close + 1;
    } else {
      const std::size_t start = i;
      while (!ends_value(i)) ++i;
      // A slash that ends the read stands apart from the number before it or
      // ends the record; one glued to a number with more after it ("1/0",
      // "1/2") makes a word that is no number, whose first part is not its value.
      if (mode == 'n' && i + 1 < rec.size() && rec[i] == '/' && !is_blank(rec[i + 1]) && rec[i + 1] != ',' &&
          rec[i + 1] != ';')
        while (i < rec.size() && !is_blank(rec[i]) && rec[i] != ',' && rec[i] != ';') ++i;
      value.assign(rec.substr(start, i - start));
    }
  }
  pos = static_cast<int>(i);
  repeat_left = static_cast<int>(std::min<long long>(repeat - 1, std::numeric_limits<int>::max()));
  repeat_null = value_null;
  separator_due = true;
  return true;
}

// A value that is not of its item's type.
bool list_reader::bad_value(const char* what) {
  return fail(iostat_bad_field, std::string("Bad ") + what + " for item " + std::to_string(item) +
                                    " of list input: '" + value + "'");
}

bool list_reader::get_integer(__int128 lo, __int128 hi, __int128& v) {
  if (!next_value('n')) return false;
  if (value_null) {
    v = std::numeric_limits<__int128>::min();
    return true;
  }
  if (value.empty() || !integer_text(value, false, v) || value == "+" || value == "-") return bad_value("integer");
  if (v < lo || v > hi) return bad_value("integer (out of range)");
  return true;
}

bool list_reader::real_value() {
  if (!next_value('n')) return false;
  if (value_null) return true;
  if (!real_text(value, {0, 0, false, false}, scratch)) return bad_value("real number");
  return true;
}

bool list_reader::get_real(double& x) {
  if (!real_value()) return false;
  if (value_null) return true;
  const double v = text_value<double>(scratch);
  if (!std::isfinite(v)) return bad_value(not_finite);
  x = v;
  return true;
}

bool list_reader::get_real(float& x) {
  if (!real_value()) return false;
  if (value_null) return true;
  const float v = text_value<float>(scratch);
  if (!std::isfinite(v)) return bad_value(not_finite);
  x = v;
  return true;
}

bool list_reader::get_complex(double& re, double& im, bool single) {
  if (!next_value('c')) return false;
  if (value_null) return true;
  const auto comma = value.find(',');
  if (value.size() < 2 || value.front() != '(' || value.back() != ')' || comma == std::string::npos)
    return bad_value("complex value");
  const std::string_view inside(value);
  const number_rules rules{0, 0, false, false};
  if (!real_text(inside.substr(1, comma - 1), rules, scratch)) return bad_value("complex value");
  const double x = single ? std::strtof(scratch.c_str(), nullptr) : std::strtod(scratch.c_str(), nullptr);
  if (!real_text(inside.substr(comma + 1, inside.size() - comma - 2), rules, scratch)) return bad_value("complex value");
  const double y = single ? std::strtof(scratch.c_str(), nullptr) : std::strtod(scratch.c_str(), nullptr);
  if (!std::isfinite(x) || !std::isfinite(y)) return bad_value(not_finite);
  re = x;
  im = y;
  return true;
}

bool list_reader::get_logical(bool& b) {
  if (!next_value('l')) return false;
  if (value_null) return true;
  if (!logical_text(value, b)) return bad_value("logical");
  return true;
}

bool list_reader::get_text(std::string& s) {
  if (!next_value('t')) return false;
  if (!value_null) assign_text(s, value, false);
  return true;
}

bool list_reader::get_char(char& c) {
  std::string s(1, c);
  if (!get_text(s)) return false;
  c = s[0];
  return true;
}

}  // namespace runtime_format
