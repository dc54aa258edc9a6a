// Names of symmetry operators: the symmetry element of a rotation, its code
// in the Kovalev notation, the action on a magnetic moment, Seitz symbols and
// the magnetic (Shubnikov) form of an operator. They rest on the tables of the
// 48 operations of m-3m and the 24 operations of 6/mmm on hexagonal axes; the
// proper rotations of both are Standard_Rotation_Table, 1..24 and 25..36.
#include <array>
#include <cmath>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;
using latx_string_utilities::set_text;
using latx_string_utilities::trim;

// Seitz names by the number the caller gives; this numbering is not that of
// the operation tables.
constexpr std::array<const char*, 48> cubic_seitz{
    "1",       "2x",      "2y",      "2z",      "3xyz-1",   "3xy-z",    "3-xyz",    "3x-yz",
    "3xyz",    "3x-yz-1", "3xy-z-1", "3-xyz-1", "2-xy",     "4z",       "4z-1",     "2xy",
    "2-yz",    "2yz",     "4x",      "4x-1",    "2-xz",     "4y-1",     "2xz",      "4y",
    "-1",      "mx",      "my",      "mz",      "-3xyz-1",  "-3xy-z",   "-3-xyz",   "-3x-yz",
    "-3xyz",   "-3x-yz-1", "-3xy-z-1", "-3-xyz-1", "m-xy",  "-4z",      "-4z-1",    "mxy",
    "m-yz",    "myz",     "-4x",     "-4x-1",   "m-xz",     "-4y-1",    "mxz",      "-4y"};
constexpr std::array<const char*, 24> hexagonal_seitz{
    "1",  "6z",  "3z",  "2z", "3z-1",  "6z-1",  "2x", "21", "2xy", "22", "2y", "23",
    "-1", "-6z", "-3z", "mz", "-3z-1", "-6z-1", "mx", "m1", "mxy", "m2", "my", "m3"};

constexpr float seitz_tolerance = 2.0e-4f;
constexpr std::size_t element_symbol_width = 14;  // "  2 ( x, x, 0)"
constexpr std::size_t moment_text_width = 19;     // "(-Mx+My,-Mx   ,-Mz)"

// The operation of a search index of Standard_Rotation_Table, with its
// magnetic text; nullptr for index 0. Indices 1..24 are the cubic table,
// 25..36 the hexagonal one; a negative index is minus the operation.
struct found_entry {
  const Operator_Name_Type* e = nullptr;
  std::string moment;
};

found_entry entry_of(int index) {
  const int j = std::abs(index);
  if (j == 0) return {};
  if (j <= 24) {
    const int row = index > 0 ? j : j + 24;
    return {&Cubic_Operator_Names(row), Moment_Forms(row)};
  }
  const int row = index > 0 ? j - 24 : j - 12;
  return {&Hexagonal_Operator_Names(row), Moment_Forms(48 + row)};
}

// The tabulated operation of a rotation, searched in the table Hexa_Flag
// chooses (or in both); the error state tells when there is none.
found_entry search(const mat3<int>& Rotation, bool both_tables = false) {
  int index = 0;
  if (both_tables) searchop(Rotation, 1, 36, index);
  else if (Hexa_Flag) searchop(Rotation, 25, 36, index);
  else searchop(Rotation, 1, 24, index);
  return entry_of(index);
}

// Entry n of the table Hexa_Flag chooses; nullptr when n is outside it.
const Operator_Name_Type* numbered_entry(int n) {
  if (Hexa_Flag) return n >= 1 && n <= 24 ? &Hexagonal_Operator_Names(n) : nullptr;
  return n >= 1 && n <= 48 ? &Cubic_Operator_Names(n) : nullptr;
}

// Four characters per translation component that get_seitz knows: sign and symbol.
std::string seitz_translation(const vec3<float>& t) {
  std::string text;
  for (const float ti : t)
    for (const Seitz_Fraction_Type& s : Seitz_Fractions)
      if (std::fabs(std::fabs(s.Value) - std::fabs(ti)) < seitz_tolerance) {
        text += (ti < 0.0f ? "-" : " ") + s.Name;
        break;
      }
  return text;
}

std::string replaced(std::string text, char from, std::string_view to) {
  std::string out;
  for (const char c : text) {
    if (c == from) out += to;
    else out += c;
  }
  return out;
}

// Writes "0" into every empty component of an operator text.
std::string zero_filled(std::string text) {
  text = trim(text);
  if (text.empty()) return text;
  if (text.front() == ',') text.insert(0, "0");
  if (text.back() == ',') text += '0';
  if (const std::size_t at = text.find(",,"); at != std::string::npos) text.insert(at + 1, "0");
  return text;
}

// The packed operator text of a rotation and translation, empty components written "0".
std::string operator_text(const mat3<int>& Rotation, const vec3<float>& Translation) {
  std::string text;
  get_symsymbi(Rotation, Translation, text);
  return trim(strings::pack_string(zero_filled(strings::fit_width(text, 25))));
}

}  // namespace

void get_symel(const mat3<int>& Rotation, std::string& Text) {
  const found_entry f = search(Rotation);
  set_text(Text, f.e ? f.e->Element_Symbol : "", element_symbol_width);
}

void get_symkov(const mat3<int>& Rotation, std::string& Text) {
  const found_entry f = search(Rotation);
  set_text(Text, f.e ? f.e->Element_Symbol + " -> " + f.e->H_Symbol : std::string());
}

void decodmatmag(const mat3<int>& Rotation, std::string& Text) {
  const found_entry f = search(Rotation, true);
  set_text(Text, f.moment, moment_text_width);
}

void get_seitz(int n, const vec3<float>& t, std::string& Text) {
  const Operator_Name_Type* e = numbered_entry(n);
  if (!e) {
    set_text(Text, "");
    return;
  }
  const std::string_view xyz(e->Coordinate_Form);
  set_text(Text, "{" + std::string(xyz.substr(1, xyz.size() - 2)) + "|" + seitz_translation(t) + "}");
}

void get_seitz_symbol(int n, int Time_Reversal, const vec3<float>& t, std::string& Text) {
  const int last = Hexa_Flag ? 24 : 48;
  if (n < 1 || n > last) {
    set_text(Text, "");
    return;
  }
  const char* name = Hexa_Flag ? hexagonal_seitz[n - 1] : cubic_seitz[n - 1];
  std::string translation;
  for (const float ti : t) {
    std::string field;
    strings::get_fraction_2dig(ti, field);
    translation += trim(strings::fit_width(field, 6)) + ",";
  }
  translation.back() = ' ';
  for (char& c : translation)
    if (c == '+') c = ' ';
  std::string symbol = "(" + std::string(name) + " | " + trim(translation) + ")";
  symbol = trim(strings::pack_string(symbol));
  if (Time_Reversal == -1) symbol += "'";
  set_text(Text, symbol);
}

void get_shubnikov_operator_symbol(const mat3<int>& R, const mat3<int>& M, const vec3<float>& t, std::string& Text,
                                   const bool* Moment_Form, int* Time_Reversal) {
  const std::string a = operator_text(R, t);
  std::string b = operator_text(M, {0.0f, 0.0f, 0.0f});
  for (char& c : b) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  const int det = latx_math_3d::determ_a_i(R);
  bool same = true;
  for (int k = 0; k < 9; ++k) same = same && det * R.e[k] == M.e[k];
  const int code = same ? 1 : -1;
  if (Moment_Form) {
    const std::string moment = replaced(replaced(replaced(b, 'u', "mx"), 'v', "my"), 'w', "mz");
    set_text(Text, a + " " + moment + " " + (same ? "+1" : "-1"));
  } else {
    set_text(Text, "(" + a + ";" + b + ")");
  }
  if (Time_Reversal) *Time_Reversal = code;
}

}  // namespace latx_crystallographic_symmetry
