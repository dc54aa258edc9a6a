// Operator texts and codes: the coordinate text of an operator with an
// integer rotation, the product of two operator texts, the texts of a setting
// transformation and of a translation, the moment part of a magnetic
// operator, the code of an operator with a whole-cell translation, and the
// conventional lattice type of a set of centring vectors.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::set_text;
using latx_string_utilities::trim;

constexpr float text_tolerance = 0.0002f;

// Fraction text of v ("+1/2", "-3/4", "0", "+2") cut to a field of width characters.
std::string fraction_text(float v, std::size_t width) {
  std::string f;
  latx_string_utilities::get_fraction_2dig(v, f);
  return trim(latx_string_utilities::fit_width(f, width));
}

// The translation component v as text: the fraction of fraction_text, or, where
// that is a decimal that does not give v back (0.6333 for 19/30, as an origin
// moved by fifths and eighths gives), the fraction p/q, q up to 999, that v
// lies within 1e-6 of (the precision of a translation reduced to the cell),
// the least such q.
std::string translation_text(float v) {
  const std::string f = fraction_text(v, 25);
  if (f.find('.') == std::string::npos || !std::isfinite(v)) return f;
  const double a = std::fabs(static_cast<double>(v));
  const double scale = std::max(1.0, a);
  if (std::fabs(std::round(a * 1.0e4) / 1.0e4 - a) <= 1.0e-6 * scale) return f;
  for (int q = 2; q <= 999; ++q) {
    const double p = std::round(a * q);
    if (std::fabs(p / q - a) <= 1.0e-6 * scale)
      return (v > 0.0f ? "+" : "-") + std::to_string(static_cast<long long>(p)) + "/" + std::to_string(q);
  }
  return f;
}

std::string without_blanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

// The text of row i of r in the letters xyz, with the translation t when given.
std::string row_text(const mat3<int>& r, int i, const float* t, std::string_view letters = "xyz") {
  std::string row;
  for (int j = 1; j <= 3; ++j) {
    const int k = r(i, j);
    const char letter = letters[j - 1];
    if (k == 1) row += std::string("+") + letter;
    else if (k == -1) row += std::string("-") + letter;
    else if (k != 0) row += (k > 0 ? "+" : "") + without_blanks(runtime_format::format_line("(I3)", k)) + letter;
  }
  if (t && std::fabs(*t) > text_tolerance) row += translation_text(*t);
  if (!row.empty() && row.front() == '+') row.erase(0, 1);
  return row;
}

// The three rows of an operator joined with commas.
std::string operator_text(const mat3<int>& r, const vec3<float>* t, std::string_view letters = "xyz") {
  std::string text;
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) text += ",";
    text += row_text(r, i, t ? &(*t)[i - 1] : nullptr, letters);
  }
  return text;
}

// Components of a vector as fractions in fields of 6 characters, each followed by ",".
std::string component_list(const vec3<float>& v) {
  std::string list;
  for (const float c : v) list += fraction_text(c, 6) + ",";
  return list;
}

// An integer read in free format from the text; fallback when none reads.
int free_integer(std::string_view text, int fallback) {
  int value = 0;
  return runtime_format::read_list(text, value) == 0 ? value : fallback;
}

// Reads the component i of a moment rotation from text[p..end); p moves past
// its separator. Returns the message of a failure, empty when none.
std::string read_moment_row(std::string_view text, std::size_t& p, std::size_t end, int i, mat3<int>& r,
                            std::string_view whole) {
  int sign = 1;
  bool found = false;
  for (; p < end; ++p) {
    const char c = text[p];
    if (c == ',' || c == '*') {
      ++p;
      break;
    }
    if (c == ' ') continue;
    found = true;
    if (c == '+' || c == '-') sign = c == '+' ? 1 : -1;
    else if (c >= 'u' && c <= 'w') {
      r(i, c - 'u' + 1) = sign;
      sign = 1;
    } else {
      return std::string(" Invalid character... ") + c + " in Sym. Op.";
    }
  }
  return found ? std::string() : " Blank operator field " + trim(whole);
}

}  // namespace

void get_symsymbi(const mat3<int>& Rotation, const vec3<float>& Translation, std::string& Text) {
  set_text(Text, operator_text(Rotation, &Translation));
}

void sym_prod_st(std::string_view Text_1, std::string_view Text_2, std::string& Product_Text,
                 std::optional<bool> Reduce_To_Cell) {
  Sym_Oper_Type op1, op2;
  read_xsym(Text_1, 1, op1.Rot_Mat, &op1.Transl, false);
  read_xsym(Text_2, 1, op2.Rot_Mat, &op2.Transl, false);
  const Sym_Oper_Type p = sym_prod(op1, op2, Reduce_To_Cell.value_or(true));
  get_symsymbi(p.Rot_Mat, p.Transl, Product_Text);
}

void get_trasfm_symbol(const mat3<int>& Matrix, const vec3<float>& Origin, std::string& Text,
                       const bool* Basis_First) {
  const std::string basis = operator_text(Matrix, nullptr, "abc");
  std::string origin = component_list(Origin);
  origin.back() = ';';
  for (std::size_t k = 0; k + 2 < origin.size(); ++k)
    if (origin[k] == '+') origin[k] = ' ';
  origin = without_blanks(origin);
  if (Basis_First) set_text(Text, "(" + basis + "; " + origin.substr(0, origin.size() - 1) + ")");
  else set_text(Text, "(" + origin + " " + basis + ")");
}

void get_transl_symbol(const vec3<float>& Translation, std::string& Text) {
  std::string w = component_list(Translation);
  w.back() = ' ';
  for (char& c : w)
    if (c == '+') c = ' ';
  set_text(Text, "(" + trim(w) + ")");
}

void read_msymm(std::string_view Text, mat3<int>& Rotation, int& Time_Inversion,
                std::optional<bool> Check_Determinant) {
  init_err_symm();
  Time_Inversion = 0;
  Rotation = mat3<int>{};
  const std::size_t comma = Text.rfind(',');
  Time_Inversion = free_integer(comma == std::string_view::npos ? Text : Text.substr(comma + 1), 0);
  const std::string work = latx_string_utilities::l_case(trim(latx_string_utilities::adjustl(Text)));
  const std::size_t last_comma = work.rfind(',');
  const std::size_t end = last_comma == std::string::npos ? 0 : last_comma;
  std::size_t p = work.starts_with("msym") || work.starts_with("dsym") ? 5 : 0;
  for (int i = 1; i <= 3; ++i)
    if (const std::string message = read_moment_row(work, p, end, i, Rotation, Text); !message.empty()) {
      set_err_symm(message);
      return;
    }
  if (Check_Determinant.value_or(false) && latx_math_3d::determ_a_i(Rotation) == 0)
    set_err_symm(" The above operator is wrong " + trim(Text));
}

void write_symtrans_code(int Operator_Number, const vec3<float>& Lattice_Translation, std::string& Code) {
  set_text(Code, "");
  if (Operator_Number <= 0) return;
  std::string code = "_" + trim(latx_string_utilities::adjustl(runtime_format::format_line("(I3)", Operator_Number)));
  vec3<int> klm{};
  for (int i = 0; i < 3; ++i) klm[i] = static_cast<int>(std::lround(Lattice_Translation[i])) + 5;
  if (klm != vec3<int>{5, 5, 5}) code += "." + runtime_format::format_line("(3I1)", klm[0], klm[1], klm[2]);
  else if (code == "_1") code.clear();
  set_text(Code, code);
}

void read_symtrans_code(std::string_view Code, int& Operator_Number, vec3<float>& Lattice_Translation) {
  Operator_Number = 1;
  Lattice_Translation = {0.0f, 0.0f, 0.0f};
  const std::string code = trim(latx_string_utilities::adjustl(Code)).substr(0, 20);
  if (code.empty()) return;
  const std::size_t underscore = code.find('_');
  const std::size_t dot = code.find('.');
  const std::size_t from = underscore == std::string_view::npos ? 0 : underscore + 1;
  const std::size_t to = dot == std::string_view::npos ? code.size() : dot;
  if (to > from) Operator_Number = free_integer(code.substr(from, to - from), Operator_Number);
  if (dot == std::string_view::npos) return;
  const int k = free_integer(code.substr(dot + 1), 555);
  Lattice_Translation = {static_cast<float>(k / 100 - 5), static_cast<float>(k % 100 / 10 - 5),
                         static_cast<float>(k % 10 - 5)};
}

void max_conv_lattice_type(int n, const latx::barray2<float>& Centring_Vectors, std::string& Lattice_Letter) {
  static constexpr std::array<vec3<int>, 6> patterns{{{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  static constexpr std::string_view pattern_letters = "ABCIRR";
  std::string marked;
  const int count = std::min(n, Centring_Vectors.extent(2));
  const int c0 = Centring_Vectors.lbound(2);
  const int r0 = Centring_Vectors.lbound(1);
  for (int j = 0; j < count; ++j) {
    vec3<int> v{};
    for (int i = 0; i < 3; ++i) v[i] = static_cast<int>(std::lround(12.0f * Centring_Vectors(r0 + i, c0 + j)));
    for (std::size_t k = 0; k < patterns.size(); ++k)
      if (v == patterns[k]) {
        marked += pattern_letters[k];
        break;
      }
  }
  auto has = [&](char c) { return marked.find(c) != std::string::npos; };
  const char* letter = "P";
  if (has('A') + has('B') + has('C') >= 2) letter = "F";
  else if (has('R')) letter = "R";
  else if (has('I')) letter = "I";
  else if (has('C')) letter = "C";
  else if (has('B')) letter = "B";
  else if (has('A')) letter = "A";
  set_text(Lattice_Letter, letter);
}

}  // namespace latx_crystallographic_symmetry
