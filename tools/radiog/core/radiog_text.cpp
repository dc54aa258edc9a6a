// Text and number utilities of the pair distribution function program.
#include "radiog_text.h"

#include <cmath>
#include <limits>

#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace radiog_text {

namespace {

namespace lsu = latx_string_utilities;

// The result given back at the width of the caller's text (its content when it was empty).
void give_back(std::string& text, std::string_view result) {
  // An empty text has no width to keep and takes the whole result; otherwise its size rules. At
  // width 5, "ab" becomes "ab" and three blanks. Callers that want the full length therefore pass
  // an empty string.
  const std::size_t width = text.size();
  text = width > 0 ? lsu::fit_width(result, width) : std::string(result);
}

std::string left_adjusted(std::string_view text) {
  // Only blanks are skipped, not tabs, and the result gets shorter instead of being padded at the
  // end.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

bool is_delimiter(char c, std::string_view delimiters) { return delimiters.find(c) != std::string_view::npos; }

// Reads a field off the front of work (already squeezed): escapes kept, the
// first delimiter ends it (a blank delimiter followed by another delimiter
// counts as one); work keeps what follows, left-adjusted.
void take_field(std::string& work, std::string_view delimiters, std::string& field, char* separator) {
  std::size_t i = 0;
  field.clear();
  bool found = false;
  while (i < work.size()) {
    const char c = work[i];
    // The backslash and its character are copied as a pair, so an escaped delimiter cannot end the
    // field. The backslash stays in the field until remove_escapes is called. A lone one at the
    // end is kept and ends the loop.
    if (c == '\\') {
      field += c;
      if (i + 1 < work.size()) field += work[i + 1];
      i += 2;
      continue;
    }
    if (is_delimiter(c, delimiters)) {
      found = true;
      char sep = c;
      // Squeezing leaves at most one blank before a delimiter. With " ," as delimiters, "a , b"
      // gives the field "a", the separator "," and the rest "b", instead of an empty field between
      // blank and comma.
      if (c == ' ' && i + 1 < work.size() && is_delimiter(work[i + 1], delimiters)) {
        ++i;
        sep = work[i];
      }
      if (separator) *separator = sep;
      ++i;
      break;
    }
    field += c;
    ++i;
  }
  // Without a delimiter the whole text was the field, and the emptied work is what stops the loop
  // in split_fields.
  work = found ? left_adjusted(work.substr(i)) : std::string();
}

template <class T>
void format_value(T value, std::string& text, std::string_view descriptor) {
  // The bare descriptor becomes a full format, "f10.4" turning into "(f10.4)"; the blanks that pad
  // the number on the left are then removed.
  const std::string written = runtime_format::format_line("(" + lsu::trim(descriptor) + ")", value);
  give_back(text, left_adjusted(written));
}

template <class T>
void write_named(int unit, T value, std::string_view name, std::string_view descriptor) {
  // Starting empty lets give_back store the number at its full length.
  std::string number;
  format_value(value, number, descriptor);
  strip_trailing_zeros(number);
  runtime_units::write_line(unit, " " + lsu::trim(name) + " = " + lsu::trim(number));
}

}  // namespace

// ------------------------------------------------------------------- texts

void squeeze_blanks(std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank is only noted here and written when the next printable character arrives, so
      // leading and trailing ones vanish and a run counts once: "  a   b " gives "a b" before
      // padding.
      blank = !out.empty();
    } else if (static_cast<unsigned char>(c) >= 32) {
      if (blank) out += ' ';
      blank = false;
      out += c;
    }
  }
  give_back(text, out);
}

void remove_blanks(std::string& text) {
  // The cast to unsigned char in the test keeps bytes above 127, which would compare as negative
  // where char is signed.
  std::string out;
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 32) out += c;
  give_back(text, out);
}

void keep_letters(std::string& text) {
  std::string out;
  for (const char c : text)
    if (is_ascii_letter(c)) out += c;
  give_back(text, out);
}

void remove_escapes(std::string& text) {
  const std::string work = left_adjusted(text);
  std::string out;
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (work[i] == '\\') {
      // The following character is taken unseen, so a doubled backslash leaves one. A backslash at
      // the very end is dropped.
      if (i + 1 < work.size()) out += work[++i];
    } else {
      out += work[i];
    }
  }
  give_back(text, left_adjusted(out));
}

void split_fields(std::string_view text, std::string_view delimiters, std::span<std::string> fields, int& count) {
  std::string work(text);
  squeeze_blanks(work);
  // Each field is blanked at its own width first, so fields beyond the last one found hold no old
  // content.
  for (std::string& f : fields) f = std::string(f.size(), ' ');
  count = 0;
  std::string field;
  // The loop ends when nothing but blanks is left, so a delimiter at the end adds no field: with
  // ",", "a,,b" counts 3 with an empty second field, and "a," counts 1.
  while (!lsu::is_blank(work)) {
    ++count;
    work = left_adjusted(work);
    squeeze_blanks(work);
    // squeeze_blanks pads back to the old width, and that padding must go before a field is taken.
    work = lsu::trim(work);
    take_field(work, delimiters, field, nullptr);
    remove_escapes(field);
    // Counting goes on past the end of the array, so a caller can see from count that fields were
    // left out.
    if (count <= static_cast<int>(fields.size())) give_back(fields[count - 1], lsu::trim(field));
  }
}

void split_first_word(std::string& text, std::string_view delimiters, std::string& word, char* separator) {
  // Blank stands for "no delimiter found". With a blank text the function returns early, leaving
  // word and text as they were.
  if (separator) *separator = ' ';
  std::string work(text);
  squeeze_blanks(work);
  work = lsu::trim(work);
  if (work.empty()) return;
  std::string field;
  take_field(work, delimiters, field, separator);
  // Unlike in split_fields, escapes stay in the word.
  give_back(word, field);
  give_back(text, work);
}

void shift_text(std::string& text, int n) {
  const int width = static_cast<int>(text.size());
  if (n == 0) return;
  // A shift by the whole width or more leaves only blanks; handling it here keeps the lengths
  // below from going negative. For "abcde", n = 2 gives "  abc" and n = -2 gives "cde  ".
  if (std::abs(n) >= width) {
    text = std::string(text.size(), ' ');
  } else if (n > 0) {
    text = std::string(static_cast<std::size_t>(n), ' ') + text.substr(0, static_cast<std::size_t>(width - n));
  } else {
    text = text.substr(static_cast<std::size_t>(-n)) + std::string(static_cast<std::size_t>(-n), ' ');
  }
}

void insert_text(std::string& text, std::string_view piece, int position) {
  const std::size_t width = text.size();
  // Positions count from 1 and are clamped to the text, so 0 inserts at the front and a large
  // value at the end. The width stays fixed: "XY" at position 3 of "abcdef" gives "abXYcd", and
  // "ef" is lost.
  const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(position, 1) - 1), width);
  const std::string joined = text.substr(0, at) + lsu::trim(piece) + text.substr(at);
  text = lsu::fit_width(joined, width);
}

void delete_first(std::string& text, std::string_view piece) {
  if (piece.empty()) return;
  const std::size_t at = text.find(piece);
  if (at == std::string::npos) return;
  const std::size_t width = text.size();
  // The search uses the piece with its trailing blanks, but only its trimmed length is erased: "ab
  // " in "xab cd" leaves "x cd", padded to the old width.
  text.erase(at, static_cast<std::size_t>(lsu::len_trim(piece)));
  text = lsu::fit_width(text, width);
}

void delete_all_occurrences(std::string& text, std::string_view piece) {
  // A blank piece would erase nothing and the loop would never end. Otherwise each pass shortens
  // the content and the search restarts, so occurrences formed by a removal go too: "ab" empties
  // "aabb".
  if (lsu::len_trim(piece) == 0) return;
  while (text.find(piece) != std::string::npos) delete_first(text, piece);
}

namespace {

std::string case_unquoted(std::string_view text, bool upper) {
  std::string out = lsu::trim(text);
  // Holds the quote character that is open, or 0 outside quotes. Only the same character closes
  // it, so an apostrophe inside double quotes is plain text, and an unclosed quote protects the
  // rest of the text.
  char quote = 0;
  for (char& c : out) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (upper && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace

std::string upper_case_unquoted(std::string_view text) { return case_unquoted(text, true); }
std::string lower_case_unquoted(std::string_view text) { return case_unquoted(text, false); }

bool find_matching_delimiter(std::string_view text, int position, int& match) {
  // The two lists run in the same order, so one index gives a delimiter and its partner.
  constexpr std::string_view open = "([{<", close = ")]}>";
  const auto say = [](char c, std::string_view what) { runtime_units::write_line(6, std::string(1, c) + std::string(what)); };
  // A position outside the text fails silently; the other failures print a message. In each of
  // them match keeps its old value.
  if (position < 1 || position > static_cast<int>(text.size())) return false;
  const char c = text[static_cast<std::size_t>(position - 1)];
  const std::size_t o = open.find(c), k = close.find(c);
  if (o == std::string_view::npos && k == std::string_view::npos) {
    say(c, " is not a valid delimiter");
    return false;
  }
  // An opening delimiter is searched to the right, a closing one to the left.
  const bool forward = o != std::string_view::npos;
  const char partner = forward ? close[o] : open[k];
  const int last = lsu::len_trim(text);
  int depth = 1;
  for (int p = forward ? position + 1 : position - 1; forward ? p <= last : p >= 1; p += forward ? 1 : -1) {
    const char x = text[static_cast<std::size_t>(p - 1)];
    // Only the delimiter's own kind is counted; other brackets are passed over. In "(a(b)c)" from
    // position 1, depth goes to 2 at position 3, back to 1 at 5 and to 0 at 7, which is the match.
    if (x == c) ++depth;
    if (x == partner && --depth == 0) {
      match = p;
      return true;
    }
  }
  say(c, " has no matching delimiter");
  return false;
}

void read_data_line(int unit, std::string& line, int& status) {
  std::string record;
  while (true) {
    status = runtime_units::read_line(unit, record);
    // End of file or a read error goes to the caller in status, with line unchanged.
    if (status != runtime_iostat::iostat_ok) return;
    // Left-adjusting first lets an indented "!" count as a comment line.
    std::string work = left_adjusted(record);
    if (!work.empty() && work[0] == '!') continue;
    if (const std::size_t bang = work.find('!'); bang != std::string::npos) work.resize(bang);
    if (lsu::is_blank(work)) continue;
    give_back(line, work);
    status = 0;
    return;
  }
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// ----------------------------------------------------------------- numbers

void text_to_real8(std::string_view text, double& value, int& status) {
  const std::string content = lsu::trim(text);
  // A text with an exponent letter must end in a digit, so "1.5E" and "1.5E+" are refused with
  // status 3 before the read. Value is set only on success.
  if (content.find_first_of("Ee") != std::string::npos && !content.empty() && !is_decimal_digit(content.back())) {
    status = 3;
    return;
  }
  double x = 0.0;
  status = runtime_format::read_list(content, x);
  if (status != runtime_iostat::iostat_ok) {
    // Callers take 0 as success, so a failed read must not leave with that status.
    if (status == 0) status = runtime_iostat::iostat_bad_field;
    return;
  }
  value = x;
}

void text_to_real4(std::string_view text, float& value, int& status) {
  double x = 0.0;
  text_to_real8(text, x, status);
  if (status != 0) return;
  // Checked while still a double, because casting a value beyond the float range is undefined.
  if (std::abs(x) > static_cast<double>(std::numeric_limits<float>::max())) {
    status = 15;
    return;
  }
  value = static_cast<float>(x);
}

void text_to_int8(std::string_view text, std::int64_t& value, int& status) {
  double x = 0.0;
  text_to_real8(text, x, status);
  if (status != 0) return;
  // The limit is 2^63, the first double too large for the type, hence ">=". The number passes
  // through a double, so whole numbers are exact up to 2^53.
  if (std::abs(x) >= 9.223372036854776e18) {
    status = 15;
    return;
  }
  // Fractions round to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  value = static_cast<std::int64_t>(std::round(x));
}

void text_to_int4(std::string_view text, int& value, int& status) {
  double x = 0.0;
  text_to_real8(text, x, status);
  if (status != 0) return;
  // Tested before rounding, so the rounded value always fits. The limit is the same for both
  // signs, which refuses -2147483648 too.
  if (std::abs(x) > 2147483647.0) {
    status = 15;
    return;
  }
  value = static_cast<int>(std::round(x));
}

void format_real8(double value, std::string& text, std::string_view descriptor) { format_value(value, text, descriptor); }
void format_real4(float value, std::string& text, std::string_view descriptor) { format_value(value, text, descriptor); }
void format_int8(std::int64_t value, std::string& text, std::string_view descriptor) {
  format_value(value, text, descriptor);
}
void format_int4(int value, std::string& text, std::string_view descriptor) { format_value(value, text, descriptor); }

void write_named_real8(int unit, double value, std::string_view name, std::string_view descriptor) {
  write_named(unit, value, name, descriptor);
}
void write_named_real4(int unit, float value, std::string_view name, std::string_view descriptor) {
  write_named(unit, value, name, descriptor);
}
void write_named_int8(int unit, std::int64_t value, std::string_view name, std::string_view descriptor) {
  write_named(unit, value, name, descriptor);
}
void write_named_int4(int unit, int value, std::string_view name, std::string_view descriptor) {
  write_named(unit, value, name, descriptor);
}

void strip_trailing_zeros(std::string& text) {
  std::string work = lsu::trim(text);
  std::string exponent;
  if (const std::size_t e = work.find_first_of("Ee"); e != std::string::npos) {
    // The exponent is set aside so that its zeros survive: "1.500E+10" becomes "1.5E+10".
    exponent = work.substr(e, 10);
    work.resize(e);
  }
  // Without a point the zeros belong to the whole number, so "100" stays as it is. "2.000" is cut
  // to "2." and gets one zero back, "2.0".
  if (work.find('.') != std::string::npos) {
    while (!work.empty() && work.back() == '0') work.pop_back();
    if (!work.empty() && work.back() == '.') work += '0';
  }
  give_back(text, work + exponent);
}

// -------------------------------------------------------------- pair codes

Pair_Code_Fields unpack_pair_code(std::int64_t code) {
  // Each shift brings a field down to bit 0 and the mask cuts off those above it, so jat and iat
  // reach 1023, itr 1048575 and fourth 16383. For example 5244931 = 3 + 2 * 1024 + 5 * 1048576
  // gives jat 3, iat 2, itr 5 and fourth 0.
  return {static_cast<int>(code & 1023), static_cast<int>((code >> 10) & 1023),
          static_cast<int>((code >> 20) & 1048575), static_cast<int>((code >> 40) & 16383)};
}

std::vector<std::array<int, 4>> unpack_pair_codes(std::span<const std::int64_t> codes) {
  std::vector<std::array<int, 4>> rows;
  rows.reserve(codes.size());
  for (const std::int64_t c : codes) {
    const Pair_Code_Fields f = unpack_pair_code(c);
    // Rows keep the order of the codes, and the columns run from the lowest bits up.
    rows.push_back({f.jat, f.iat, f.itr, f.fourth});
  }
  return rows;
}

}  // namespace radiog_text
