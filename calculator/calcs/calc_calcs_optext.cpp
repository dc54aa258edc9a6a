// The two forms of a symmetry operator: three component texts ("x+1/2", "-y",
// "z") and a rotation with a translation, read and written both ways.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;

namespace {

// Converts symmetry operators between component texts and a rotation with a translation. Reading
// takes one component at a time: blanks and capitals go, the number before each of x, y and z
// fills a matrix row, then the letter terms are cut out and the rest is read as the translation.
// Writing builds the signed terms again, naming common fractions and falling back on decimals.
// get_op_mat and get_op_text apply the two directions to the shared operator list, each
// overwriting the form that the other reads, while read_symm_op_text takes one operator and also
// checks its determinant.
struct Fraction {
  const char* text;
  float value;
};

// Fractions recognised when reading (unsigned, "+" and "-" forms).
constexpr Fraction read_fractions[] = {{"1/2", 0.5f},        {"3/2", 1.5f},  {"1/3", 1.0f / 3.0f},
                                       {"2/3", 2.0f / 3.0f}, {"1/4", 0.25f}, {"3/4", 0.75f},
                                       {"1/6", 1.0f / 6.0f}, {"5/6", 5.0f / 6.0f}};
// Fractions written as texts; 3/2 is read only.
constexpr Fraction write_fractions[] = {{"1/2", 0.5f},  {"1/3", 1.0f / 3.0f}, {"2/3", 2.0f / 3.0f}, {"1/4", 0.25f},
                                        {"3/4", 0.75f}, {"1/6", 1.0f / 6.0f}, {"5/6", 5.0f / 6.0f}};

// The result has exactly length characters: a longer text is cut, a shorter one filled with
// blanks.
std::string pad(std::string s, int length) {
  if (static_cast<int>(s.size()) > length) s.resize(static_cast<std::size_t>(length));
  s.resize(static_cast<std::size_t>(length), ' ');
  return s;
}

// The text without blanks, in lower case.
std::string normalised(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Positions count from 1, which leaves 0 to mean that the letter is absent; only the first
// occurrence is found.
int letter_position(std::string_view text, char letter) {
  const std::size_t p = text.find(letter);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// A finite real read whole from a text without blanks.
bool whole_real(const std::string& field, float& value) {
  // strtof alone would also take inf, nan and hexadecimal numbers; the character set keeps them
  // out.
  if (field.empty() || field.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
  char* end = nullptr;
  const float v = std::strtof(field.c_str(), &end);
  // The end pointer must reach the terminator, so 1.2.3 is refused rather than read as 1.2; a
  // number that overflows to infinity is refused too.
  if (end == field.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The translation left after the letter terms: a real ("+0.125") or a
// fraction of two reals ("1/8", "-3/16"), each read whole. False for any
// other text: a fraction is not its numerator.
bool read_free_real(std::string_view text, float& value) {
  const std::string field(text.substr(0, text.find_first_of(" ,")));
  // In "-3/16" the slash is at index 2, the parts are -3 and 16, and the value is -0.1875. A
  // second slash would fall in the denominator and fail there.
  const std::size_t slash = field.find('/');
  if (slash == std::string::npos) return whole_real(field, value);
  float numerator = 0.0f, denominator = 0.0f;
  if (!whole_real(field.substr(0, slash), numerator) || !whole_real(field.substr(slash + 1), denominator) ||
      denominator == 0.0f || !std::isfinite(numerator / denominator))
    return false;
  value = numerator / denominator;
  return true;
}

// Coefficients are matched on the start of their one-decimal print: 1 and 2 of either sign give a
// term, 0 gives none. A row (1, -1, 0) with the translation 0.5 becomes "+x-y+1/2", filled to 12
// characters.
void decode_component(const mat3<float>& R, const vec3<float>& t, int i, std::string& out) {
  static const char letters[] = {'x', 'y', 'z'};
  std::string s;
  for (int j = 1; j <= 3; ++j) {
    char field[32];
    std::snprintf(field, sizeof field, "%4.1f", static_cast<double>(R(i, j)));
    const std::string v = lsu::trim(lsu::adjustl(field));
    const char l = letters[j - 1];
    if (v.rfind("1.", 0) == 0) s += std::string("+") + l;
    else if (v.rfind("-1.", 0) == 0) s += std::string("-") + l;
    else if (v.rfind("2.", 0) == 0) s += std::string("+2") + l;
    else if (v.rfind("-2.", 0) == 0) s += std::string("-2") + l;
  }
  const float ti = t[static_cast<std::size_t>(i - 1)];
  // A translation of at most 0.001 counts as none, and the same tolerance finds the fractions:
  // 0.3333 is written +1/3.
  if (std::fabs(ti) > 0.001f) {
    std::string term;
    for (const Fraction& f : write_fractions) {
      if (std::fabs(std::fabs(ti) - f.value) < 0.001f) {
        term = std::string(ti > 0 ? "+" : "-") + f.text;
        break;
      }
    }
    if (term.empty()) {
      char field[32];
      std::snprintf(field, sizeof field, "%6.3f", static_cast<double>(ti));
      // A negative number brings its own sign, a positive one needs the plus: 0.125 becomes "+
      // 0.125", whose inner blank normalised drops when the text is read again.
      term = ti > 0 ? std::string("+") + field : std::string(field);
    }
    s += lsu::trim(term);
  }
  out = pad(s, 12);
}

}  // namespace

// Cuts the letter at the 1-based position p together with its sign and one-digit coefficient; with
// p = 0 the text is only padded. In "1/2-2x" p is 6, the sign stands two places before it, and
// characters 4 to 6 go, leaving "1/2".
void remove_symm_op_term(std::string& text, int p, int length) {
  std::string s = text;
  if (static_cast<int>(s.size()) < length) s.resize(static_cast<std::size_t>(length), ' ');
  if (p <= 0 || p > static_cast<int>(s.size())) {
    text = pad(s, length);
    return;
  }
  auto erase = [&](int from, int to) {  // 1-based, inclusive
    s.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  };
  if (p == 1) {
    erase(1, 1);
  } else if (s[static_cast<std::size_t>(p - 2)] == '+' || s[static_cast<std::size_t>(p - 2)] == '-') {
    erase(p - 1, p);
  } else if (p >= 3 && (s[static_cast<std::size_t>(p - 3)] == '+' || s[static_cast<std::size_t>(p - 3)] == '-')) {
    erase(p - 2, p);
  } else {
    // A digit and the letter: at the start of the text, or after anything
    // else (as in 1/2x), the coefficient and its letter go.
    erase(p - 1, p);
  }
  text = pad(s, length);
}

// The element is set in every case, to 0 when the letter is absent, so no old value stays in R. In
// "-2x" the letter is at 3, the digit before it gives 2 and the minus before that makes it -2.
void read_symm_op_coefficient(std::string_view text, int row, char letter, mat3<float>& R, int /*length*/) {
  const int j = letter == 'x' ? 1 : letter == 'y' ? 2 : 3;
  const int p = letter_position(text, letter);
  float c = 0.0f;
  if (p == 1) {
    c = 1.0f;
  } else if (p > 1) {
    const char before = text[static_cast<std::size_t>(p - 2)];
    if (before == '+') c = 1.0f;
    else if (before == '-') c = -1.0f;
    else if (std::isdigit(static_cast<unsigned char>(before))) {
      const float d = static_cast<float>(before - '0');
      c = (p > 2 && text[static_cast<std::size_t>(p - 3)] == '-') ? -d : d;
    } else {
      // Any other character before the letter: the letter stands alone.
      c = 1.0f;
    }
  }
  R(row, j) = c;
}

// Works by elimination: the first x, y and z terms are cut from a copy, and the rest must be a
// translation. "-x+1/2" leaves "+1/2", hence 0.5; "x+x" leaves "+x" and fails. The element of t is
// zeroed first, so it is 0 after a failure as well as for an empty rest.
bool read_symm_op_translation(std::string_view text, int row, vec3<float>& t, int length) {
  std::string work = pad(std::string(text), std::max(length, 12));
  for (char l : {'x', 'y', 'z'}) remove_symm_op_term(work, letter_position(work, l), static_cast<int>(work.size()));
  float& out = t[static_cast<std::size_t>(row - 1)];
  out = 0.0f;
  const std::string rest = lsu::trim(work);
  if (rest.empty()) return true;
  for (const Fraction& f : read_fractions)
    if (rest == f.text) return out = f.value, true;
  for (const Fraction& f : read_fractions)
    if (rest == std::string("+") + f.text) return out = f.value, true;
  for (const Fraction& f : read_fractions)
    if (rest == std::string("-") + f.text) return out = -f.value, true;
  float v = 0.0f;
  if (!read_free_real(rest, v)) return false;
  out = v;
  return true;
}

// Changes the texts in place to their normalised, padded form. An unreadable translation is
// reported and counted, but the loop goes on: that component keeps its coefficients with a
// translation of 0.
void read_symm_op_components(std::array<std::string, 3>& texts, mat3<float>& R, vec3<float>& t, int length) {
  for (int i = 1; i <= 3; ++i) {
    std::string& s = texts[static_cast<std::size_t>(i - 1)];
    s = pad(normalised(s), length);
    const std::string v = lsu::trim(s);
    for (char l : {'x', 'y', 'z'}) read_symm_op_coefficient(v, i, l, R, length);
    if (!read_symm_op_translation(v, i, t, length)) {
      calc_shell::write_screen_and_log(" => Wrong translation in the operator component: " + v);
      calc_shell::count_refused_request();
    }
  }
}

// Stricter than read_symm_op_components: one bad component refuses the whole operator. rot and t
// are assigned only after the last check, so a refusal leaves them as they were, and why then
// holds the reason.
bool read_symm_op_text(const std::array<std::string, 3>& texts, mat3<int>& rot, vec3<float>& t, std::string& why) {
  mat3<float> R{};
  vec3<float> tr{};
  for (int i = 1; i <= 3; ++i) {
    const std::string v = normalised(texts[static_cast<std::size_t>(i - 1)]);
    for (char l : {'x', 'y', 'z'}) read_symm_op_coefficient(v, i, l, R);
    // The empty component needs its own test, because the translation reader accepts an empty rest
    // as 0.
    if (v.empty() || !read_symm_op_translation(v, i, tr)) {
      why = "holds a component, \"" + v + "\", that is no sum of x, y and z terms and a translation";
      return false;
    }
  }
  mat3<int> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<int>(std::lround(R(i, j)));
  // Expanded along the first row in integers, so the comparison with 1 and -1 is exact. "x,y,x"
  // repeats a row and gives 0, "2x,y,z" gives 2; both are refused.
  const int det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
                  m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
  if (det != 1 && det != -1) {
    why = "is no operator of a space group: its rotation part has the determinant " + std::to_string(det) +
          ", where it is +1 or -1";
    return false;
  }
  rot = m;
  t = tr;
  return true;
}

void get_op_mat() {
  if (cs::debug_state.level_3) calc_shell::write_debug_trace(3, "get_op_mat");
  for (int n = 1; n <= cs::nb_symm_op; ++n) {
    cs::Symm_Op_Entry& op = cs::symm_op_list(n);
    // A copy, since read_symm_op_components rewrites the texts it is given; the stored ones stay
    // as they are.
    std::array<std::string, 3> texts = op.text;
    mat3<float> R{};
    vec3<float> t{};
    read_symm_op_components(texts, R, t, 12);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) op.rot(i, j) = static_cast<int>(std::lround(R(i, j)));
    op.transl = t;
  }
}

void decode_symm_op_string(const mat3<float>& R, const vec3<float>& t, std::array<std::string, 3>& texts) {
  for (int i = 1; i <= 3; ++i) decode_component(R, t, i, texts[static_cast<std::size_t>(i - 1)]);
}

// Replaces the stored texts by ones built from rot and transl, so an entry read from "x+1/2" comes
// back as "+x+1/2".
void get_op_text() {
  for (int n = 1; n <= cs::nb_symm_op; ++n) {
    cs::Symm_Op_Entry& op = cs::symm_op_list(n);
    mat3<float> R{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) R(i, j) = static_cast<float>(op.rot(i, j));
    decode_symm_op_string(R, op.transl, op.text);
  }
}

}  // namespace calc_calcs
