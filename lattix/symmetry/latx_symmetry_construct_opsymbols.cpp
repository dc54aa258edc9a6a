// Names of symmetry operators: the symmetry element of a rotation, its code
// in the Kovalev notation, the action on a magnetic moment, Seitz symbols and
// the magnetic (Shubnikov) form of an operator. They rest on the tables of the
// 48 operations of m-3m and the 24 operations of 6/mmm on hexagonal axes; the
// proper rotations of both are Standard_Rotation_Table, 1..24 and 25..36.
#include <array>
#include <cmath>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;
using internal::put_text;
using internal::trimmed;

// One operation of a holohedry table.
struct table_entry {
  const char* xyz;      // "(-x,-y, z)"
  const char* element;  // "  2 ( 0, 0, z)"
  const char* code;     // irreps label " h4"
};

// m-3m: entries 1..24 are the proper rotations, entry n + 24 is minus entry n.
constexpr std::array<table_entry, 48> cubic{{
    {"( x, y, z)", "  1           ", " h1"},       {"(-x,-y, z)", "  2 ( 0, 0, z)", " h4"},
    {"(-x, y,-z)", "  2 ( 0, y, 0)", " h3"},      {"( x,-y,-z)", "  2 ( x, 0, 0)", " h2"},
    {"( z, x, y)", " 3+ ( x, x, x)", " h9"},  {"( z,-x,-y)", " 3+ (-x, x,-x)", "h10"},
    {"(-z,-x, y)", " 3+ ( x,-x,-x)", "h12"},   {"(-z, x,-y)", " 3+ (-x,-x, x)", "h11"},
    {"( y, z, x)", " 3- ( x, x, x)", " h5"},    {"(-y, z,-x)", " 3- ( x,-x,-x)", " h7"},
    {"( y,-z,-x)", " 3- (-x,-x, x)", " h6"}, {"(-y,-z, x)", " 3- (-x, x,-x)", " h8"},
    {"( y, x,-z)", "  2 ( x, x, 0)", "h16"},    {"(-y,-x,-z)", "  2 ( x,-x, 0)", "h13"},
    {"( y,-x, z)", " 4- ( 0, 0, z)", "h15"},    {"(-y, x, z)", " 4+ ( 0, 0, z)", "h14"},
    {"( x, z,-y)", " 4- ( x, 0, 0)", "h20"},    {"(-x, z, y)", "  2 ( 0, y, y)", "h18"},
    {"(-x,-z,-y)", "  2 ( 0, y,-y)", "h17"},      {"( x,-z, y)", " 4+ ( x, 0, 0)", "h19"},
    {"( z, y,-x)", " 4+ ( 0, y, 0)", "h24"},    {"( z,-y, x)", "  2 ( x, 0, x)", "h23"},
    {"(-z, y, x)", " 4- ( 0, y, 0)", "h22"},     {"(-z,-y,-x)", "  2 (-x, 0, x)", "h21"},
    {"(-x,-y,-z)", " -1           ", "h25"},      {"( x, y,-z)", "  m ( x, y, 0)", "h28"},
    {"( x,-y, z)", "  m ( x, 0, z)", "h27"},      {"(-x, y, z)", "  m ( 0, y, z)", "h26"},
    {"(-z,-x,-y)", "-3+ ( x, x, x)", "h33"}, {"(-z, x, y)", "-3+ (-x, x,-x)", "h34"},
    {"( z, x,-y)", "-3+ ( x,-x,-x)", "h36"},  {"( z,-x, y)", "-3+ (-x,-x, x)", "h35"},
    {"(-y,-z,-x)", "-3- ( x, x, x)", "h29"},   {"( y,-z, x)", "-3- ( x,-x,-x)", "h31"},
    {"(-y, z, x)", "-3- (-x,-x, x)", "h30"}, {"( y, z,-x)", "-3- (-x, x,-x)", "h32"},
    {"(-y,-x, z)", "  m ( x,-x, z)", "h40"},    {"( y, x, z)", "  m ( x, x, z)", "h37"},
    {"(-y, x,-z)", "-4- ( 0, 0, z)", "h39"},   {"( y,-x,-z)", "-4+ ( 0, 0, z)", "h38"},
    {"(-x,-z, y)", "-4- ( x, 0, 0)", "h44"},    {"( x,-z,-y)", "  m ( x, y,-y)", "h42"},
    {"( x, z, y)", "  m ( x, y, y)", "h41"},     {"(-x, z,-y)", "-4+ ( x, 0, 0)", "h43"},
    {"(-z,-y, x)", "-4+ ( 0, y, 0)", "h48"},    {"(-z, y,-x)", "  m (-x, y, x)", "h47"},
    {"( z,-y,-x)", "-4- ( 0, y, 0)", "h46"},     {"( z, y, x)", "  m ( x, y, x)", "h45"},
}};

// 6/mmm on hexagonal axes: entries 1..12 proper, entry n + 12 is minus entry n.
struct hexagonal_entry {
  table_entry e;
  const char* moment;  // "(   -My, Mx-My, Mz)"
};

constexpr std::array<hexagonal_entry, 24> hexagonal{{
    {{"( x  ,   y, z)", "  1           ", " h1"}, "( Mx   ,    My, Mz)"},
    {{"(  -y, x-y, z)", " 3+ ( 0, 0, z)", " h3"}, "(   -My, Mx-My, Mz)"},
    {{"(-x+y,-x  , z)", " 3- ( 0, 0, z)", " h5"}, "(-Mx+My,-Mx   , Mz)"},
    {{"(-x  ,  -y, z)", "  2 ( 0, 0, z)", " h4"}, "(-Mx   ,   -My, Mz)"},
    {{"(   y,-x+y, z)", " 6- ( 0, 0, z)", " h6"}, "(    My,-Mx+My, Mz)"},
    {{"( x-y, x  , z)", " 6+ ( 0, 0, z)", " h2"}, "( Mx-My, Mx   , Mz)"},
    {{"(   y, x  ,-z)", "  2 ( x, x, 0)", "h11"}, "(    My, Mx   ,-Mz)"},
    {{"( x-y,  -y,-z)", "  2 ( x, 0, 0)", " h9"}, "( Mx-My,   -My,-Mz)"},
    {{"(-x  ,-x+y,-z)", "  2 ( 0, y, 0)", " h7"}, "(-Mx   ,-Mx+My,-Mz)"},
    {{"(  -y,-x  ,-z)", "  2 ( x,-x, 0)", " h8"}, "(   -My,-Mx   ,-Mz)"},
    {{"(-x+y,   y,-z)", "  2 ( x,2x, 0)", "h12"}, "(-Mx+My,    My,-Mz)"},
    {{"( x  , x-y,-z)", "  2 (2x, x, 0)", "h10"}, "( Mx   , Mx-My,-Mz)"},
    {{"(-x  ,  -y,-z)", " -1           ", "h13"}, "(-Mx   ,   -My,-Mz)"},
    {{"(   y,-x+y,-z)", "-3+ ( 0, 0, z)", "h15"}, "(    My,-Mx+My,-Mz)"},
    {{"( x-y, x  ,-z)", "-3- ( 0, 0, z)", "h17"}, "( Mx-My, Mx   ,-Mz)"},
    {{"( x  ,   y,-z)", "  m ( x, y, 0)", "h16"}, "( Mx   ,    My,-Mz)"},
    {{"(  -y, x-y,-z)", "-6- ( 0, 0, z)", "h18"}, "(   -My, Mx-My,-Mz)"},
    {{"(-x+y,-x  ,-z)", "-6+ ( 0, 0, z)", "h14"}, "(-Mx+My,-Mx   ,-Mz)"},
    {{"(  -y,-x  , z)", "  m ( x,-x, z)", "h23"}, "(   -My,-Mx   , Mz)"},
    {{"(-x+y,   y, z)", "  m ( x,2x, z)", "h21"}, "(-Mx+My,    My, Mz)"},
    {{"( x  , x-y, z)", "  m (2x, x, z)", "h19"}, "( Mx   , Mx-My, Mz)"},
    {{"(   y, x  , z)", "  m ( x, x, z)", "h20"}, "(    My, Mx   , Mz)"},
    {{"( x-y,  -y, z)", "  m ( x, 0, z)", "h24"}, "( Mx-My,   -My, Mz)"},
    {{"(-x  ,-x+y, z)", "  m ( 0, y, z)", "h22"}, "(-Mx   ,-Mx+My, Mz)"},
}};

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

// The translations that get_seitz spells, tried in this order.
struct translation_symbol {
  float value;
  const char* symbol;
};
constexpr std::array<translation_symbol, 16> seitz_translations{{
    {0.0f, " 0 "},        {0.5f, "1/2"},        {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"},
    {0.25f, "1/4"},       {0.75f, "3/4"},       {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"},
    {0.125f, "1/8"},      {0.375f, "3/8"},      {0.625f, "5/8"},      {0.875f, "7/8"},
    {1.0f, "1  "},        {2.0f, "2  "},        {3.0f, "3  "},        {4.0f, "4  "},
}};
constexpr float seitz_tolerance = 2.0e-4f;

// The operation of a search index of Standard_Rotation_Table, with its
// magnetic text; nullptr for index 0.
struct found_entry {
  const table_entry* e = nullptr;
  std::string moment;
};

// The cubic xyz text with x, y, z written as Mx, My, Mz, in 19 characters.
std::string cubic_moment(const table_entry& e) {
  std::string m;
  for (const char c : std::string_view(e.xyz)) {
    if (c == 'x' || c == 'y' || c == 'z') m += 'M';
    m += c;
  }
  return strings::fit_width(m, 19);
}

found_entry entry_of(int index) {
  const int j = std::abs(index);
  if (j == 0) return {};
  if (j <= 24) {
    const table_entry& e = cubic[(index > 0 ? j : j + 24) - 1];
    return {&e, cubic_moment(e)};
  }
  const hexagonal_entry& h = hexagonal[(index > 0 ? j - 24 : j - 12) - 1];
  return {&h.e, h.moment};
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
const table_entry* numbered_entry(int n) {
  if (Hexa_Flag) return n >= 1 && n <= 24 ? &hexagonal[n - 1].e : nullptr;
  return n >= 1 && n <= 48 ? &cubic[n - 1] : nullptr;
}

// Four characters per translation component that get_seitz knows: sign and symbol.
std::string seitz_translation(const vec3<float>& t) {
  std::string text;
  for (const float ti : t)
    for (const translation_symbol& s : seitz_translations)
      if (std::fabs(std::fabs(s.value) - std::fabs(ti)) < seitz_tolerance) {
        text += (ti < 0.0f ? "-" : " ") + std::string(s.symbol);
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
  text = std::string(trimmed(text));
  if (text.empty()) return text;
  if (text.front() == ',') text.insert(0, "0");
  if (text.back() == ',') text += '0';
  if (const std::size_t at = text.find(",,"); at != std::string::npos) text.insert(at + 1, "0");
  return text;
}

// The packed operator text of a rotation and translation, empty components written "0".
std::string operator_text(const mat3<int>& Rotation, const vec3<float>& Translation) {
  std::string text(25, ' ');
  get_symsymbi(Rotation, Translation, text);
  return std::string(trimmed(strings::pack_string(zero_filled(text))));
}

}  // namespace

void get_symel(const mat3<int>& Rotation, std::string& Text) {
  const found_entry f = search(Rotation);
  put_text(Text, f.e ? f.e->element : "");
}

void get_symkov(const mat3<int>& Rotation, std::string& Text) {
  const found_entry f = search(Rotation);
  put_text(Text, f.e ? std::string(f.e->element) + " -> " + f.e->code : std::string());
}

void decodmatmag(const mat3<int>& Rotation, std::string& Text) {
  const found_entry f = search(Rotation, true);
  put_text(Text, f.moment);
}

void get_seitz(int n, const vec3<float>& t, std::string& Text) {
  const table_entry* e = numbered_entry(n);
  if (!e) {
    put_text(Text, "");
    return;
  }
  const std::string_view xyz(e->xyz);
  put_text(Text, "{" + std::string(xyz.substr(1, xyz.size() - 2)) + "|" + seitz_translation(t) + "}");
}

void get_seitz_symbol(int n, int Time_Reversal, const vec3<float>& t, std::string& Text) {
  const int last = Hexa_Flag ? 24 : 48;
  if (n < 1 || n > last) {
    put_text(Text, "");
    return;
  }
  const char* name = Hexa_Flag ? hexagonal_seitz[n - 1] : cubic_seitz[n - 1];
  std::string translation;
  for (const float ti : t) {
    std::string field(6, ' ');
    strings::get_fraction_2dig(ti, field);
    translation += std::string(trimmed(field)) + ",";
  }
  translation.back() = ' ';
  for (char& c : translation)
    if (c == '+') c = ' ';
  std::string symbol = "(" + std::string(name) + " | " + std::string(trimmed(translation)) + ")";
  symbol = std::string(trimmed(strings::pack_string(symbol)));
  if (Time_Reversal == -1) symbol += "'";
  put_text(Text, symbol);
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
    put_text(Text, a + " " + moment + " " + (same ? "+1" : "-1"));
  } else {
    put_text(Text, "(" + a + ";" + b + ")");
  }
  if (Time_Reversal) *Time_Reversal = code;
}

}  // namespace latx_crystallographic_symmetry
