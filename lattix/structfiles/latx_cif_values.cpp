// Values of CIF lines: words with their quotes and numbers with standard deviations.
#include "latx_cif_values.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace latx_cif_values {

namespace {

// Cuts a CIF line into words and turns a word into a number, with no state kept between calls.
// cif_words marks which words stood in quotes, and cif_number uses that mark to tell an unknown
// value from a quoted "?". Both scan left to right with one index, and the digit counts taken on
// the way give the scale of a standard deviation.
bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits from position i on; i moves past them.
std::string_view digits_at(std::string_view s, std::size_t& i) {
  const std::size_t from = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  return s.substr(from, i - from);
}

}  // namespace

Cif_Number cif_number(const Cif_Word& word, float& value, float& sigma) {
  value = 0.0f;
  sigma = 0.0f;
  const std::string_view s = word.text;
  if (!word.quoted && (s == "?" || s == ".")) return Cif_Number::unknown;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t mantissa_start = i;
  const std::size_t whole = digits_at(s, i).size();
  std::size_t decimals = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    decimals = digits_at(s, i).size();
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while "+" and an empty
  // text are bad. The reading of s[0] further down relies on this.
  if (whole + decimals == 0) return Cif_Number::bad;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negative = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::string_view e = digits_at(s, j);
    if (e.empty() || e.size() > 4) return Cif_Number::bad;
    std::from_chars(e.data(), e.data() + e.size(), exponent);
    if (negative) exponent = -exponent;
    i = j;
  }
  const std::size_t number_end = i;
  double su = 0.0;
  if (i < s.size() && s[i] == '(') {
    ++i;
    const std::string_view d = digits_at(s, i);
    if (d.empty() || i >= s.size() || s[i] != ')') return Cif_Number::bad;
    ++i;
    std::from_chars(d.data(), d.data() + d.size(), su);
  }
  if (i != s.size()) return Cif_Number::bad;

  // from_chars reads the sign "-" but not "+"; the sign is applied afterwards.
  double v = 0.0;
  const char* first = s.data() + mantissa_start;
  const char* last = s.data() + number_end;
  const auto [end, failure] = std::from_chars(first, last, v);
  if (failure != std::errc() || end != last) return Cif_Number::bad;
  if (s[0] == '-') v = -v;
  // The deviation counts in units of the last written decimal: "-1.234(5)" gives 5 * 10^-3 =
  // 0.005, and "1.2E-3(4)" gives 4 * 10^(-3 - 1) = 0.0004.
  const double deviation = su * std::pow(10.0, exponent - static_cast<int>(decimals));
  // Tested in double before narrowing: 1e39 is finite here but exceeds FLT_MAX. Both outputs are
  // still 0 on this return.
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX || !std::isfinite(deviation) || deviation > FLT_MAX)
    return Cif_Number::bad;
  value = static_cast<float>(v);
  sigma = static_cast<float>(deviation);
  return Cif_Number::ok;
}

bool cif_words(std::string_view line, std::vector<Cif_Word>& words) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    const char q = line[i];
    if (q == '\'' || q == '"') {
      std::size_t close = i + 1;
      // A quote inside the value does not close it: 'a'b' c gives the text a'b with end 5.
      while (close < line.size() && !(line[close] == q && (close + 1 == line.size() || is_space(line[close + 1]))))
        ++close;
      // Words found before the open quote stay in the list.
      if (close >= line.size()) return false;
      words.push_back({std::string(line.substr(i + 1, close - i - 1)), true, close + 1});
      i = close + 1;
    } else {
      const std::size_t from = i;
      while (i < line.size() && !is_space(line[i])) ++i;
      words.push_back({std::string(line.substr(from, i - from)), false, i});
    }
  }
  return true;
}

}  // namespace latx_cif_values
