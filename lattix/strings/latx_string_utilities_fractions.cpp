// Fractions and transformation symbols: a real or a translation written as
// fractions, and symbols such as "a-b,a+b,2c;1/2,0,0" read into a matrix and
// an origin shift.
#include <cmath>
#include <string>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_string_utilities {

namespace {

using latx_math_3d::mat3;
using latx_math_3d::vec3;
constexpr std::size_t npos = std::string_view::npos;

// The fractions tried and the layouts of the decimals that are not one.
struct fraction_table {
  int max_numerator;
  int max_denominator;
  const char* positive_decimal;  // after a "+"
  const char* other_decimal;
};

constexpr fraction_table one_digit{9, 9, "(a,f7.3)", "(f8.4)"};
constexpr fraction_table two_digit{24, 24, "(a,f9.4)", "(f10.4)"};

std::string without_blanks(std::string_view text) { return trim(pack_string(text)); }

// The fraction text of v by a table. A value that is not finite goes straight
// to the decimal form: a NaN would pass every tolerance test.
std::string fraction_text(float v, const fraction_table& t) {
  using runtime_format::format_line;
  if (std::isfinite(v)) {
    // An integer is written whole, in the digits it has: the translation to
    // a neighbour a hundred cells away is no row of asterisks.
    if (latx_math_general::zbelongn(v) && std::abs(v) < 1.0e18f) {
      std::string text = v > 0.0f ? "+" : "";
      runtime_format::append_integer(text, std::llround(v), 0);
      return text;
    }
    for (int i = 1; i <= t.max_numerator; ++i)
      for (int j = 2; j <= t.max_denominator; ++j)
        if (latx_math_general::negligibler(static_cast<float>(i) / static_cast<float>(j) - std::abs(v))) {
          std::string text(1, v > 0.0f ? '+' : '-');
          runtime_format::append_integer(text, i, 0);
          text += '/';
          runtime_format::append_integer(text, j, 0);
          return text;
        }
  }
  return without_blanks(v > 0.0f ? format_line(t.positive_decimal, "+", v) : format_line(t.other_decimal, v));
}

// The translation text "(x,y,z)": components without their "+" and without blanks.
std::string translation_text(const vec3<float>& vect, const fraction_table& t) {
  std::string text = "(";
  for (int k = 0; k < 3; ++k) {
    std::string component = fraction_text(vect[k], t);
    if (const std::size_t plus = component.find('+'); plus != npos) component.erase(plus, 1);
    text += component + (k < 2 ? "," : ")");
  }
  return text;
}

// The terms of one part of a symbol, cut at the signs outside double quotes: a
// "-" stays with its term, a "+" is dropped; blanks are removed.
std::vector<std::string> signed_terms(std::string_view string) {
  std::vector<int> plus(string.size());
  std::vector<int> minus(string.size());
  int nplus = 0;
  int nminus = 0;
  get_separator_pos(string, '+', plus, nplus);
  get_separator_pos(string, '-', minus, nminus);
  std::vector<bool> is_sign(string.size() + 1, false);
  for (int k = 0; k < nplus; ++k) is_sign[plus[k]] = true;
  for (int k = 0; k < nminus; ++k) is_sign[minus[k]] = true;
  std::vector<std::string> terms(1);
  for (int i = 1; i <= static_cast<int>(string.size()); ++i) {
    const char c = string[i - 1];
    if (is_sign[i] && i > 1) terms.emplace_back();
    if (!(is_sign[i] && c == '+')) terms.back() += c;
  }
  for (std::string& term : terms) term = without_blanks(term);
  return terms;
}

// The part of symb between two cut positions (0-based, exclusive), empty when none.
std::string part_between(std::string_view symb, std::size_t after, std::size_t before) {
  if (before <= after) return {};
  return without_blanks(symb.substr(after, before - after));
}

// The coefficients of the origin shift from the three pieces of the origin part.
void read_origin(std::string_view origin, vec3<float>& shift) {
  std::array<int, 3> commas{};
  int ncommas = 0;
  get_separator_pos(origin, ',', commas, ncommas);
  if (ncommas != 2) {
    set_err_string(" Bad origin setting...: " + trim(origin));
    return;
  }
  read_fract(origin.substr(0, commas[0] - 1), shift[0]);
  read_fract(origin.substr(commas[0], commas[1] - commas[0] - 1), shift[1]);
  read_fract(origin.substr(commas[1]), shift[2]);
  if (err_string) set_err_string(" Bad origing setting...: " + trim(err_string_mess) + " :: " + trim(origin));
}

}  // namespace

void get_fraction_1dig(float v, std::string& fract) { set_text(fract, fraction_text(v, one_digit)); }

void get_fraction_2dig(float v, std::string& fract) { set_text(fract, fraction_text(v, two_digit)); }

void frac_trans_1dig(const vec3<float>& vect, std::string& text) {
  set_text(text, translation_text(vect, one_digit));
}

void frac_trans_2dig(const vec3<float>& vect, std::string& text) {
  set_text(text, translation_text(vect, two_digit));
}

// Terms holding none of the letters (a constant such as the "1/2" of "a+1/2")
// are ignored; any number of terms is accepted, each letter once.
void get_num_string(std::string_view string, vec3<float>& coeffs, const axis_letters& letters) {
  coeffs = {0.0f, 0.0f, 0.0f};
  std::array<bool, 3> taken{};
  for (std::string term : signed_terms(string)) {
    int letter = -1;
    std::size_t k = npos;
    for (int l = 0; l < 3 && letter < 0; ++l)
      if ((k = term.find(letters[l])) != npos) letter = l;
    if (letter < 0) continue;
    if (taken[letter]) {
      set_err_string(" The provided symbol is illegal: " + trim(string));
      return;
    }
    taken[letter] = true;
    const bool slash_next = k + 1 < term.size() && term[k + 1] == '/';
    const bool unit = (k == 0 && (term.size() == 1 || slash_next)) || (k > 0 && term[k - 1] == '-' && slash_next);
    term[k] = unit ? '1' : ' ';
    read_fract(without_blanks(term), coeffs[letter]);
  }
}

void get_mat_from_symb(std::string_view symb, mat3<float>& mat, const axis_letters& letters) {
  init_err_string();
  const std::size_t first = symb.find(',');
  const std::size_t last = symb.rfind(',');
  const std::array<std::string, 3> parts =
      first == npos ? std::array<std::string, 3>{"", "", without_blanks(symb)}
                    : std::array<std::string, 3>{part_between(symb, 0, first), part_between(symb, first + 1, last),
                                                 part_between(symb, last + 1, symb.size())};
  for (int i = 1; i <= 3; ++i) {
    vec3<float> row{};
    get_num_string(parts[i - 1], row, letters);
    for (int j = 1; j <= 3; ++j) mat(i, j) = row[j - 1];
  }
}

// A failure in the matrix part does not stop the reading of the origin part.
void get_transf(std::string_view string, mat3<float>& mat, vec3<float>& shift, std::string_view codes) {
  init_err_string();
  const std::string code = fit_width(codes, 4);
  const axis_letters letters{code[0], code[1], code[2]};
  const char separator = code[3];
  std::string work(string);
  if (const std::size_t open = work.find('('); open != npos) work[open] = ' ';
  if (const std::size_t close = work.find(')'); close != npos) work[close] = ' ';
  lcase(work);
  work = adjustl(work);
  const std::size_t p = work.find(separator);
  if (p == npos) {
    set_err_string(" No appropriate separator (" + std::string(1, separator) +
                   ") is present in the input string:" + trim(string));
    return;
  }
  std::string_view matrix_part = std::string_view(work).substr(0, p);
  std::string_view origin_part = std::string_view(work).substr(p + 1);
  if (matrix_part.find(letters[0]) == npos) std::swap(matrix_part, origin_part);
  get_mat_from_symb(matrix_part, mat, letters);
  if (err_string) set_err_string(" Bad matrix setting...: " + trim(err_string_mess));
  read_origin(origin_part, shift);
}

}  // namespace latx_string_utilities
