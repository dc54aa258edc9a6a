// Words and numbers: splitting a line into words, the module's own number
// grammar, values with standard deviations read and written, coefficients.
#include <algorithm>
#include <climits>
#include <cmath>

#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_string_utilities {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 10^p as the nearest single-precision value.
float power_of_ten(int p) { return static_cast<float>(std::pow(10.0, p)); }

// Adds one decimal digit to an accumulated integer, held at the 32-bit range.
int accumulate(int k, int d) { return k > (INT_MAX - d) / 10 ? INT_MAX : 10 * k + d; }

// The next word of a work text (blank-ended), taken off it; empty when none is left.
std::string next_word(std::string& work) {
  std::string word(work.size(), ' ');
  int length = 0;
  cutst(work, nullptr, &word, &length);
  word.resize(length);
  return word;
}

// The exponent of an upper-cased word after its first "E", its sign taken
// off into negative: "-5" or "+5" as most programs write it, or "5".
std::string_view exponent_digits(std::string_view w, std::size_t e, bool& negative) {
  std::string_view exponent = w.substr(e + 1);
  negative = exponent.starts_with('-');
  if (negative || exponent.starts_with('+')) exponent.remove_prefix(1);
  return exponent;
}

// True when the characters of an upper-cased word may make a number: digits,
// points, minus signs and "E", and a plus sign only as the sign of the
// mantissa ("+0.18738") or of the exponent, each once, in its first place.
bool number_characters(std::string_view w) {
  if (w.find_first_not_of("0123456789.-+E") != npos) return false;
  const std::size_t e = w.find('E');
  for (std::size_t plus = w.find('+'); plus != npos; plus = w.find('+', plus + 1))
    if (plus != 0 && (e == npos || plus != e + 1)) return false;
  return true;
}

// The length of the sign of a mantissa, "-" or "+": 0 or 1.
std::size_t sign_length(std::string_view w) { return !w.empty() && (w.front() == '-' || w.front() == '+') ? 1 : 0; }

// True when the word reads whole as one number: a mantissa with at least one
// digit and at most one point, and after an "E" an exponent with its digits.
// "1.2.3", ".", "-", "E5", "1E" and "1E+" are no numbers: reading them would
// take a part of the word for its value.
bool whole_number(std::string_view w) {
  const std::size_t e = w.find('E');
  const std::string_view mantissa = w.substr(0, e);
  if (mantissa.find_first_of("0123456789") == npos || std::count(mantissa.begin(), mantissa.end(), '.') > 1)
    return false;
  bool negative = false;
  return e == npos || !exponent_digits(w, e, negative).empty();
}

// Reads one upper-cased word of getnum: its value and the integer part of its
// mantissa. False, with the error state set, when the word is not a number.
bool read_number_word(std::string_view w, float& value, int& integer_part) {
  if (!number_characters(w)) {
    set_err_string("The variable cannot be computed as a number in GETNUM ");
    return false;
  }
  if (!whole_number(w)) {
    set_err_string("Not a whole number in GETNUM: " + std::string(w));
    return false;
  }
  const bool negative = w.front() == '-';
  const int sign = static_cast<int>(sign_length(w));
  const std::size_t e = w.find('E');
  const std::string_view mantissa = w.substr(0, e).substr(sign);
  const std::size_t q = w.find('.');
  int p = (q != npos ? static_cast<int>(q) : static_cast<int>(std::min(e, w.size()))) - sign - 1;
  float v = 0.0f;
  int k = 0;
  for (const char c : mantissa) {
    if (c == '.') continue;
    if (!is_digit(c)) {
      set_err_string("Limits of digit variable exceeded in GETNUM");
      return false;
    }
    const int d = c - '0';
    if (d != 0) v += static_cast<float>(d) * power_of_ten(p);
    if (p >= 0) k = accumulate(k, d);
    --p;
  }
  int x = 0;
  bool negative_exponent = false;
  if (e != npos) {
    for (const char c : exponent_digits(w, e, negative_exponent)) {
      if (!is_digit(c)) {
        set_err_string("Limits of digit variable exceeded in GETNUM");
        return false;
      }
      x = accumulate(x, c - '0');
    }
  }
  integer_part = negative ? -k : k;
  value = negative ? -v : v;
  if (value != 0.0f && x != 0)
    value = static_cast<float>(negative_exponent ? value / std::pow(10.0, x) : value * std::pow(10.0, x));
  if (!std::isfinite(value)) {
    set_err_string("Number beyond the range of a real in GETNUM: " + std::string(w));
    return false;
  }
  return true;
}

// Reads a text that must hold exactly one number of the getnum grammar.
bool single_number(std::string_view text, float& value) {
  std::array<float, 2> reals{};
  std::array<int, 2> ints{};
  int count = 0;
  getnum(text, reals, ints, count);
  value = reals[0];
  return !err_string && count == 1;
}

// Reads a value in the free form; the separators and repeat counts of the
// list-directed reader are not part of a single number.
bool read_free_real(std::string_view text, float& value) {
  if (text.find_first_of(",;/*'\"") != npos) return false;
  return runtime_format::read_list(text, value) == runtime_iostat::iostat_ok;
}

// The text of value with its deviation as "1.235(12)", for a sigma not below
// 1.0e-7; the deviation keeps all its digits. The width of the field is that
// of the value as a real, whatever precision it is given in.
template <class Real>
std::string value_with_deviation(Real value, float sigma) {
  float s = sigma;
  int i = 0;
  while (s < 2.0f) {
    s *= 10.0f;
    ++i;
  }
  std::string deviation = runtime_format::format_line("(F0.0)", std::round(static_cast<double>(s)));
  deviation.pop_back();
  const int u = static_cast<int>(runtime_format::free_form(static_cast<float>(value)).size());
  const int w = u - i >= 6 ? u : i + 6;
  const std::string layout = runtime_format::format_line("(a,i0,a,i0,a)", "(F", w, ".", i, ")");
  std::string text = trim(adjustl(runtime_format::format_line(layout, value)));
  if (text.ends_with('.')) text.pop_back();
  return trim(pack_string(text + "(" + deviation + ")"));
}

}  // namespace

void getword(std::string_view line, std::span<std::string> words, int& nwords) {
  init_err_string();
  nwords = 0;
  std::string work(line);
  for (;;) {
    work = adjustl(work);
    std::string word;
    if (work.starts_with('"')) {
      const std::size_t close = work.find('"', 1);
      if (close == npos) {
        set_err_string("Non balanced quotes!");
        return;
      }
      word = trim(std::string_view(work).substr(1, close - 1));
      assign_text(work, std::string_view(work).substr(close + 1));
    } else {
      word = next_word(work);
    }
    if (word.empty()) return;
    if (static_cast<std::size_t>(++nwords) > words.size()) {
      set_err_string("Dimension of DIRE exceeded");
      return;
    }
    assign_text(words[nwords - 1], word);
  }
}

// Works on one upper-cased copy of the line, its words taken as views into it.
void getnum(std::string_view line, std::span<float> reals, std::span<int> ints, int& count) {
  init_err_string();
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(ints.begin(), ints.end(), 0);
  count = 0;
  const std::size_t capacity = std::min(reals.size(), ints.size());
  const std::string work = u_case(line);
  std::string_view rest(work);
  for (std::size_t start = rest.find_first_not_of(' '); start != npos && static_cast<std::size_t>(count) < capacity;
       start = rest.find_first_not_of(' ')) {
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    float value = 0.0f;
    int integer_part = 0;
    if (!read_number_word(rest.substr(0, end), value, integer_part)) return;
    reals[count] = value;
    ints[count] = integer_part;
    ++count;
    rest.remove_prefix(end);
  }
}

bool begins_as_number(std::string_view word) {
  if (word.empty()) return false;
  if (std::string_view("0123456789+-.").find(word.front()) != npos) return true;
  const std::string w = u_case(word);
  return w == "NAN" || w == "INF" || w == "INFINITY";
}

void getnum_std(std::string_view line, std::span<float> values, std::span<float> sigmas, int& count) {
  init_err_string();
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  if (is_blank(line)) {
    set_err_string("Blank line");
    return;
  }
  const std::size_t capacity = std::min(values.size(), sigmas.size());
  std::string work = adjustl(line);
  while (!is_blank(work) && static_cast<std::size_t>(count) < capacity) {
    const std::string word = next_word(work);
    const int o = text_index(word, "(");
    const int c = text_index(word, ")");
    if (c < o || (o == 0 && c > 0)) {
      set_err_string("Wrong format using Standard values");
      return;
    }
    const std::string_view number = std::string_view(word).substr(0, o == 0 ? word.size() : o - 1);
    float value = 0.0f;
    if (!single_number(number, value)) {
      set_err_string("Bad format");
      return;
    }
    values[count++] = value;
    if (o == 0) continue;
    float sigma = 0.0f;
    if (!single_number(std::string_view(word).substr(o, c - o - 1), sigma)) {
      set_err_string("Bad format");
      return;
    }
    const int q = text_index(number, ".");
    sigmas[count - 1] = q > 0 ? sigma / power_of_ten(o - q - 1) : sigma;
  }
}

// A deviation that is not a finite number is written as no deviation, and a
// negative one by its magnitude: the search for the decimals needs a positive one.
namespace {

template <class Real>
void value_and_deviation_text(Real value, float sigma, std::string& text) {
  std::string result;
  if (!std::isfinite(sigma) || std::abs(sigma) < 1.0e-7f)
    result = adjustl(std::abs(value) > 999999.0f ? runtime_format::free_form(static_cast<float>(value))
                                                 : runtime_format::format_line("(F16.5)", value));
  else
    result = value_with_deviation(value, std::abs(sigma));
  set_text(text, result.starts_with('-') ? result : " " + trim(result));
}

}  // namespace

void setnum_std(float value, float sigma, std::string& text) { value_and_deviation_text(value, sigma, text); }
void setnum_std(double value, float sigma, std::string& text) { value_and_deviation_text(value, sigma, text); }

// A zero denominator is as illegal as an unreadable one.
void read_fract(std::string_view str, float& value) {
  const auto illegal = [&value](std::string_view what) {
    value = 0.0f;
    set_err_string(" The provided symbol is illegal: " + trim(what));
  };
  const std::string text = trim(str);
  if (is_blank(text)) {
    value = 1.0f;
  } else if (text == "+" || text == "-") {
    value = text == "+" ? 1.0f : -1.0f;
  } else if (const std::size_t slash = text.find('/'); slash != npos) {
    const std::string_view numerator = std::string_view(text).substr(0, slash);
    const std::string_view denominator = std::string_view(text).substr(slash + 1);
    float a = 0.0f;
    float b = 0.0f;
    if (!read_free_real(numerator, a))
      illegal(numerator);
    else if (!read_free_real(denominator, b) || b == 0.0f)
      illegal(denominator);
    else
      value = a / b;
  } else if (!read_free_real(text, value)) {
    illegal(text);
  }
}

namespace {

// The text of a field of the descriptor ("f", "i") at its width, or at the
// first wider width whose text fits and begins with a blank.
template <class T>
std::string widened(T value, const std::string& descriptor, int width, const std::string& decimals) {
  const auto text = [&](int w) {
    return runtime_format::format_line("(" + descriptor + std::to_string(w) + decimals + ")", value);
  };
  std::string t = text(width);
  if (t.find('*') == npos) return t;
  for (int w = width + 1; w <= 80; ++w) {
    t = text(w);
    if (t.find('*') == npos && !t.empty() && t.front() == ' ') return t;
  }
  return t;
}

}  // namespace

std::string wide_fixed(double value, int width, int decimals) {
  return widened(value, "f", width, "." + std::to_string(decimals));
}

std::string wide_fixed(float value, int width, int decimals) {
  return widened(value, "f", width, "." + std::to_string(decimals));
}

std::string wide_integer(long long value, int width) { return widened(value, "i", width, ""); }

}  // namespace latx_string_utilities
