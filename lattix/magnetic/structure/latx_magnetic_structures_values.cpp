// Values of magnetic CIF lines: the words of a line with their quotes,
// numbers with standard deviations, components of propagation vectors; the
// form-factor row of an ion key and the module's error setter.
#include <cfloat>
#include <charconv>
#include <cmath>

#include "latx_atomic_tables.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures_internal.h"
#include "latx_string_utilities.h"

namespace latx_magnetic_structures::detail {

namespace lsu = latx_string_utilities;

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view digits_at(std::string_view s, std::size_t& i) {
  const std::size_t from = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  return s.substr(from, i - from);
}

// A plain decimal number (no deviation), the whole text.
bool plain_number(std::string_view text, double& value) {
  float v = 0.0f, sigma = 0.0f;
  if (cif_number({std::string(text), false}, v, sigma) != cif_number_kind::ok || text.find('(') != std::string_view::npos)
    return false;
  value = v;
  return true;
}

}  // namespace

bool cif_words(std::string_view line, std::vector<cif_word>& words) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    const char q = line[i];
    if (q == '\'' || q == '"') {
      std::size_t close = i + 1;
      while (close < line.size() && !(line[close] == q && (close + 1 == line.size() || is_space(line[close + 1]))))
        ++close;
      if (close >= line.size()) return false;
      words.push_back({std::string(line.substr(i + 1, close - i - 1)), true});
      i = close + 1;
    } else {
      const std::size_t from = i;
      while (i < line.size() && !is_space(line[i])) ++i;
      words.push_back({std::string(line.substr(from, i - from)), false});
    }
  }
  return true;
}

cif_number_kind cif_number(const cif_word& word, float& value, float& sigma) {
  value = 0.0f;
  sigma = 0.0f;
  const std::string_view s = word.text;
  if (!word.quoted && (s == "?" || s == ".")) return cif_number_kind::unknown;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t mantissa_start = i;
  const std::size_t whole = digits_at(s, i).size();
  std::size_t decimals = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    decimals = digits_at(s, i).size();
  }
  if (whole + decimals == 0) return cif_number_kind::bad;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negative = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::string_view e = digits_at(s, j);
    if (e.empty() || e.size() > 4) return cif_number_kind::bad;
    std::from_chars(e.data(), e.data() + e.size(), exponent);
    if (negative) exponent = -exponent;
    i = j;
  }
  const std::size_t number_end = i;
  double su = 0.0;
  if (i < s.size() && s[i] == '(') {
    ++i;
    const std::string_view d = digits_at(s, i);
    if (d.empty() || i >= s.size() || s[i] != ')') return cif_number_kind::bad;
    ++i;
    std::from_chars(d.data(), d.data() + d.size(), su);
  }
  if (i != s.size()) return cif_number_kind::bad;
  double v = 0.0;
  const char* first = s.data() + mantissa_start;
  const char* last = s.data() + number_end;
  const auto [end, failure] = std::from_chars(first, last, v);
  if (failure != std::errc() || end != last) return cif_number_kind::bad;
  if (s[0] == '-') v = -v;
  const double deviation = su * std::pow(10.0, exponent - static_cast<int>(decimals));
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX || !std::isfinite(deviation) || deviation > FLT_MAX)
    return cif_number_kind::bad;
  value = static_cast<float>(v);
  sigma = static_cast<float>(deviation);
  return cif_number_kind::ok;
}

bool vector_component(std::string_view text, float& value) {
  const std::string t = lsu::trim(lsu::adjustl(text));
  const std::size_t slash = t.find('/');
  double a = 0.0;
  if (slash == std::string::npos) {
    if (!plain_number(t, a)) return false;
    value = static_cast<float>(a);
    return true;
  }
  double b = 0.0;
  if (!plain_number(t.substr(0, slash), a) || !plain_number(t.substr(slash + 1), b) || b == 0.0) return false;
  value = static_cast<float>(a / b);
  return true;
}

int magnetic_form_row(std::string_view key) {
  latx_atomic_tables::Fill_Magnetic_FF_Tables();
  const std::string k = lsu::fit_width(key, 4);
  const latx::barray1<latx_atomic_tables::Magnetic_Form_Type>& table = latx_atomic_tables::Magnetic_j0;
  for (int row = 1; row <= std::min(latx_atomic_tables::num_j0_rows, static_cast<int>(table.size())); ++row)
    if (table(row).Symb == k) return row;
  return 0;
}

bool fail(std::string_view message) {
  latx_magnetic_groups::set_err_magnetic(message);
  return false;
}

}  // namespace latx_magnetic_structures::detail
