// Operator texts: reading "x,-y,z+1/2" into a rotation and a translation,
// writing the text of an operator given by real matrices, and the check of a
// user-given generator.
#include <algorithm>
#include <cmath>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;

constexpr float text_tolerance = 0.0002f;
// Largest coefficient of a letter taken into a rotation: far above any
// crystallographic operator, and small enough that the determinant of such a
// rotation stays inside int.
constexpr float max_coefficient = 100.0f;

int axis_column(char c) {
  switch (c) {
    case 'x': case 'X': return 1;
    case 'y': case 'Y': return 2;
    case 'z': case 'Z': return 3;
    default: return 0;
  }
}

bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

// ------------------------------------------------------------ reading

// A number of an operator text: digits, decimals after ".", and any number
// of denominators after "/", blanks allowed between its characters. A number
// that does not read whole ("1.2.3", "1/1.5", "1/", "/2", ".") is malformed:
// reading on would take its parts for further terms.
struct number_token {
  float value = 0.0f;
  bool integral = true;     // digits only: may be the coefficient of a letter
  bool zero_divisor = false;
  bool malformed = false;
  std::size_t next = 0;     // index after the last character taken
  std::size_t last = 0;     // index of the last character taken
};

number_token read_number(std::string_view text, std::size_t p, std::size_t end) {
  number_token t;
  enum { whole, decimals, divisor } part = whole;
  int decimal_count = 0;
  bool numerator_digits = false;
  double den = 0;  // a double: a long run of digits overflows no integer
  bool den_digits = false;
  auto divide = [&] {
    if (!den_digits) {
      t.malformed = true;
      return;
    }
    if (den == 0) t.zero_divisor = true;
    else t.value = static_cast<float>(t.value / den);
  };
  for (; p < end; ++p) {
    const char c = text[p];
    if (c == ' ') continue;
    if (is_digit_char(c)) {
      const int d = c - '0';
      if (part == whole) t.value = 10.0f * t.value + static_cast<float>(d);
      else if (part == decimals) t.value += static_cast<float>(d) / std::pow(10.0f, ++decimal_count);
      else { den = 10 * den + d; den_digits = true; }
      if (part != divisor) numerator_digits = true;
    } else if (c == '.' && part == whole) {
      part = decimals;
      t.integral = false;
    } else if (c == '.') {
      t.malformed = true;  // a second point, or a point in a denominator
      break;
    } else if (c == '/') {
      if (part == divisor) divide();
      else if (!numerator_digits) t.malformed = true;
      part = divisor;
      den = 0;
      den_digits = false;
      t.integral = false;
    } else {
      break;
    }
    t.last = p;
  }
  if (part == divisor) divide();
  if (!numerator_digits) t.malformed = true;
  t.next = p;
  return t;
}

// Result of reading one component of an operator text.
enum class component_status { ok, blank, bad_character, bad_number };

// Reads row i of the rotation and the constant of the component starting at
// index p; p is left after the separator, or at end when there is none. A
// sign stands before one term: two signs in a row ("--z") or a sign that ends
// the component make no number.
component_status read_component(std::string_view text, std::size_t& p, std::size_t end, int i,
                                mat3<int>& rot, float& constant, char& bad) {
  int sign = 1;
  bool found = false;
  bool sign_pending = false;
  constant = 0.0f;
  while (p < end) {
    const char c = text[p];
    if (c == ' ') { ++p; continue; }
    if (c == ',' || c == '*') { ++p; break; }
    found = true;
    if (c == '+' || c == '-') {
      if (sign_pending) return component_status::bad_number;
      sign_pending = true;
      sign = c == '+' ? 1 : -1;
      ++p;
    } else if (const int col = axis_column(c)) {
      rot(i, col) = sign;
      sign = 1;
      sign_pending = false;
      ++p;
    } else if (is_digit_char(c) || c == '.' || c == '/') {
      const number_token t = read_number(text, p, end);
      if (t.zero_divisor || t.malformed) return component_status::bad_number;
      p = t.next;
      const int col = p < end && p == t.last + 1 ? axis_column(text[p]) : 0;
      if (t.integral && col) {
        if (t.value > max_coefficient) return component_status::bad_number;
        rot(i, col) = sign * static_cast<int>(t.value);
        ++p;
      } else {
        constant += static_cast<float>(sign) * t.value;
      }
      sign = 1;
      sign_pending = false;
    } else {
      bad = c;
      return component_status::bad_character;
    }
  }
  if (sign_pending) return component_status::bad_number;
  return found ? component_status::ok : component_status::blank;
}

// ------------------------------------------------------------ writing

// Fraction text of v with numerators and denominators up to 24 ("+1/2", "-2", "0").
std::string fraction_2dig(float v) {
  std::string f;
  strings::get_fraction_2dig(v, f);
  return f;
}

// The term of coefficient a on the axis letter, first in its row or not.
std::string coefficient_term(float a, char letter, bool first) {
  if (std::fabs(std::fabs(a) - 1.0f) <= text_tolerance) {
    if (a < 0.0f) return std::string("-") + letter;
    return first ? std::string(1, letter) : std::string("+") + letter;
  }
  std::string f = fraction_2dig(a);
  if (first && f.front() == '+') f.erase(0, 1);
  const std::size_t slash = f.find('/');
  if (slash == std::string::npos) return f + letter;
  const bool unit_numerator = slash >= 1 && f[slash - 1] == '1' && (slash == 1 || !is_digit_char(f[slash - 2]));
  if (unit_numerator) f[slash - 1] = letter;
  else f.insert(slash, 1, letter);
  return f;
}

// The text of row m: its terms, then its translation.
std::string row_text(const mat3<float>& rot, const vec3<float>& tr, int m) {
  static constexpr char letters[] = {'x', 'y', 'z'};
  std::string row;
  float coefficient_sum = 0.0f;
  for (int j = 1; j <= 3; ++j) {
    const float a = rot(m, j);
    coefficient_sum += std::fabs(a);
    if (a != 0.0f) row += coefficient_term(a, letters[j - 1], row.empty());
  }
  const float t = tr[m - 1];
  if (std::fabs(t) <= text_tolerance && !row.empty()) return row;
  std::string f = fraction_2dig(t);
  if (coefficient_sum <= 3.0f * text_tolerance && f.front() == '+') f.erase(0, 1);
  return row + f;
}

// ------------------------------------------------------------ generator check

bool holds_letter(std::string_view s) { return s.find_first_of("xyz") != std::string_view::npos; }

// The part without its constant term ("-x+1/2" -> "-x", "1/2-x" -> "-x").
std::string without_constant(std::string part) {
  const std::size_t length = part.size();
  if (const std::size_t last = part.rfind('+'); last != std::string::npos) {
    const std::size_t first = part.find('+');
    if (!holds_letter(std::string_view(part).substr(last + 1))) part.erase(last);
    else if (first >= 1 && !holds_letter(std::string_view(part).substr(0, first))) part.erase(0, first + 1);
  }
  if (part.size() != length) return part;
  if (const std::size_t last = part.rfind('-'); last != std::string::npos) {
    const std::size_t first = part.find('-');
    if (!holds_letter(std::string_view(part).substr(last + 1))) part.erase(last);
    else if (first >= 1 && !holds_letter(std::string_view(part).substr(0, first))) part.erase(0, first);
  }
  return part;
}

// The part without blanks, in lower case.
std::string packed_lower(std::string_view part) {
  return strings::trim(strings::l_case(strings::pack_string(part)));
}

// Kind of a rotation from its trace and determinant, or empty when none.
std::string_view rotation_kind(int trace, int det) {
  if (det == 1) {
    switch (trace) {
      case 3: return "1";
      case 2: return "6 or 61,62,...";
      case 1: return "4 or 41,42...";
      case 0: return "3 or 31/32";
      case -1: return "2 or 21";
      default: return {};
    }
  }
  if (det == -1) {
    switch (trace) {
      case 1: return "m or g";
      case 0: return "-3";
      case -1: return "-4";
      case -2: return "-6";
      case -3: return "-1";
      default: return {};
    }
  }
  return {};
}

}  // namespace

void read_xsym(std::string_view Symb_Text, int Start_Pos, mat3<int>& Rot_Out, vec3<float>* Tr_Out,
               bool Det_Test) {
  init_err_symm();
  Rot_Out = {};
  if (Tr_Out) *Tr_Out = {};
  const std::size_t end = static_cast<std::size_t>(strings::len_trim(Symb_Text));
  std::size_t p = static_cast<std::size_t>(std::max(Start_Pos, 1) - 1);
  for (int i = 1; i <= 3; ++i) {
    float constant = 0.0f;
    char bad = ' ';
    const component_status status =
        p < end ? read_component(Symb_Text, p, end, i, Rot_Out, constant, bad) : component_status::blank;
    switch (status) {
      case component_status::blank:
        set_err_symm(" Blank operator field");
        return;
      case component_status::bad_character:
        set_err_symm(std::string(" Invalid character... ") + bad + " in operator string");
        return;
      case component_status::bad_number:
        set_err_symm(std::string(" The above operator is wrong: ") + strings::trim(Symb_Text));
        return;
      case component_status::ok:
        break;
    }
    if (Tr_Out) (*Tr_Out)[i - 1] = constant;
  }
  if (Det_Test && latx_math_3d::determ_a_i(Rot_Out) == 0)
    set_err_symm(std::string(" The above operator is wrong: ") + strings::trim(Symb_Text));
}

void get_symsymbr(const mat3<float>& Rot_R, const vec3<float>& Tr_R, std::string& Op_Text) {
  const std::string text = row_text(Rot_R, Tr_R, 1) + "," + row_text(Rot_R, Tr_R, 2) + "," +
                           row_text(Rot_R, Tr_R, 3);
  strings::set_text(Op_Text, text);
}

void check_generator(std::string_view Gen_Text, bool& Valid, std::string* Order_Text) {
  init_err_symm();
  Valid = false;
  const std::size_t first = Gen_Text.find(',');
  const std::size_t last = Gen_Text.rfind(',');
  const std::string_view none;
  const std::string_view parts[3] = {
      first == std::string_view::npos ? none : Gen_Text.substr(0, first),
      first == last ? none : Gen_Text.substr(first + 1, last - first - 1),
      last == std::string_view::npos ? Gen_Text : Gen_Text.substr(last + 1)};
  mat3<float> rot{};
  for (int m = 1; m <= 3; ++m) {
    vec3<float> c{};
    strings::get_num_string(without_constant(packed_lower(parts[m - 1])), c, {'x', 'y', 'z'});
    for (int j = 1; j <= 3; ++j) rot(m, j) = c[j - 1];
  }
  const float det = latx_math_3d::determ_a_r(rot);
  if (Order_Text) {
    const int trace = static_cast<int>(std::lround(rot(1, 1) + rot(2, 2) + rot(3, 3)));
    const std::string_view kind = rotation_kind(trace, static_cast<int>(std::lround(det)));
    std::string order = kind.empty() ? strings::trim(*Order_Text) : std::string(kind);
    strings::set_text(*Order_Text, order + "  [undet. loc.]");
  }
  float off_integer = 0.0f;
  for (const float a : rot.e) off_integer += std::fabs(std::round(a) - a);
  if (off_integer > text_tolerance)
    set_err_symm("The matrix corresponding to a generator has non-integer values!");
  else if (std::fabs(std::fabs(det) - 1.0f) > text_tolerance)
    set_err_symm("The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  else
    Valid = true;
}

}  // namespace latx_crystallographic_symmetry
