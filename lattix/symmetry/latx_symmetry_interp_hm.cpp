// Hermann-Mauguin symbol interpreter: a symbol such as "P 21/c" read into its
// crystal system, lattice and reduced operator list (one operator per coset
// of the centring translations and, for a centric group, of the inversion at
// the origin). Centric groups come out with the inversion at the origin and
// R lattices on hexagonal axes.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_symmetry_tables.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

constexpr int max_ops = 24;
constexpr std::size_t symbol_width = 20;
constexpr std::string_view lattice_letters = "PABCFIR";
constexpr std::array<int, 7> lattice_codes{1, 2, 3, 4, 7, 5, 6};
constexpr std::string_view plane_letters = "ABCDMN";
constexpr float tolerance = 0.0002f;

using internal::rotation_of;
using op_list = std::vector<Sym_Oper_Type>;

Sym_Oper_Type op(std::string_view rotation, const vec3<float>& t = {}) { return {rotation_of(rotation), t}; }

// Axis indices 0, 1, 2 (a, b, c) in cyclic order.
int next(int axis) { return (axis + 1) % 3; }
int previous(int axis) { return (axis + 2) % 3; }

bool near(float a, float b) { return std::fabs(a - b) <= tolerance; }

// The settings of the five groups with a double glide plane e, as the current
// tables write them, and as the older tables (and the settings table) do.
// "C m m e", "A e m m", "B m e m", "C c c e", "A e a a" and "B b e b" each name
// two settings of the older tables; they stand for the first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> e_glide_symbols{{
    {"A E M 2", "A B M 2"}, {"B M E 2", "B M A 2"}, {"B 2 E M", "B 2 C M"}, {"C 2 M E", "C 2 M B"},
    {"C M 2 E", "C M 2 A"}, {"A E 2 M", "A C 2 M"}, {"A E A 2", "A B A 2"}, {"B B E 2", "B B A 2"},
    {"B 2 E B", "B 2 C B"}, {"C 2 C E", "C 2 C B"}, {"C C 2 E", "C C 2 A"}, {"A E 2 A", "A C 2 A"},
    {"C M C E", "C M C A"}, {"C C M E", "C C M B"}, {"A E M A", "A B M A"}, {"A E A M", "A C A M"},
    {"B B E M", "B B C M"}, {"B M E B", "B M A B"}, {"C M M E", "C M M A"}, {"A E M M", "A B M M"},
    {"B M E M", "B M C M"}, {"C C C E", "C C C A"}, {"A E A A", "A B A A"}, {"B B E B", "B B C B"},
}};

// The symbol split into three symmetry directions of four characters.
struct hm_directions {
  latx::barray2<char> chars = blank_directions();
  int count = 0;  // words read after the lattice letter

  static latx::barray2<char> blank_directions() {
    latx::barray2<char> d(3, 4);
    d.fill(' ');
    return d;
  }
  char at(int d, int p) const { return chars(d, p); }
  bool begins(int d, char c) const { return chars(d, 1) == c; }
  bool begins_plane(int d) const { return plane_letters.find(chars(d, 1)) != std::string_view::npos; }
  bool holds(int d, char c) const {
    for (int p = 1; p <= 4; ++p)
      if (chars(d, p) == c) return true;
    return false;
  }
  bool holds_screw_21(int d) const {
    for (int p = 1; p <= 3; ++p)
      if (chars(d, p) == '2' && chars(d, p + 1) == '1') return true;
    return false;
  }
  void set_word(int d, std::string_view word) {
    for (int p = 1; p <= 4; ++p) chars(d, p) = p <= static_cast<int>(word.size()) ? word[p - 1] : ' ';
  }
  std::string word(int d) const {
    std::string w(4, ' ');
    for (int p = 1; p <= 4; ++p) w[p - 1] = chars(d, p);
    return w;
  }
};

// The parse of a symbol: lattice letter, directions and centric flag.
struct hm_symbol {
  char letter = ' ';
  hm_directions dirs;
  int centric = 1;  // 1 while taken as acentric, 0 once centrosymmetric
  int system = 0;
};

// Splits the working text into words; false when it is no symbol of a
// lattice letter, a blank and at least one direction.
bool split_words(const std::string& work, hm_symbol& s) {
  const std::size_t last = latx_string_utilities::len_trim(work);
  if (last == 0 || lattice_letters.find(work[0]) == std::string_view::npos) return false;
  if (last == 1 || work[1] != ' ') return false;
  s.letter = work[0];
  int pos = 0;
  bool in_word = false;
  for (std::size_t k = 2; k < last; ++k) {
    const char c = work[k];
    if (c == ' ') {
      in_word = false;
      continue;
    }
    if (!in_word) {
      s.dirs.count = std::min(s.dirs.count + 1, 3);
      pos = 0;
      in_word = true;
    }
    pos = std::min(pos + 1, 4);
    s.dirs.chars(s.dirs.count, pos) = c;
    if (c == '/') s.centric = 0;
  }
  return s.dirs.count > 0;
}

// Crystal system from the directions; the monoclinic symbol of one word is
// rewritten on unique axis b. False for a symbol with no system of its own.
bool decide_system(hm_symbol& s) {
  hm_directions& d = s.dirs;
  for (int p = 1; p <= 4 && s.system == 0; ++p)
    if (d.at(2, p) == '3') s.system = 7;
  for (int p = 1; p <= 4 && s.system == 0; ++p) {
    const char c = d.at(1, p);
    s.system = c == '3' ? 5 : c == '6' ? 6 : c == '4' ? 4 : 0;
  }
  if (s.system != 0) return true;
  if (d.count <= 1) {
    if (d.begins(1, '1') || d.begins(1, '-')) {
      s.system = 1;
      return true;
    }
    d.set_word(2, d.word(1));
    d.set_word(1, "1");
    d.set_word(3, "1");
    s.system = 2;
    return true;
  }
  if (!d.begins(1, '1') && !d.begins(2, '1')) {
    s.system = 3;
    return s.letter != 'R';
  }
  s.system = d.begins(1, '1') && d.begins(2, '1') && d.begins(3, '1') ? 1 : 2;
  return true;
}

// Translation of the letters of direction d (0 to 2): A, B, C half along
// their axis, N half along the other two, a 21 screw half along d.
void letter_translation(const hm_directions& dirs, int d, vec3<float>& t) {
  for (int p = 1; p <= 4; ++p) {
    const char c = dirs.at(d + 1, p);
    if (c >= 'A' && c <= 'C') t[c - 'A'] = 0.5f;
    else if (c == 'N') t[next(d)] = t[previous(d)] = 0.5f;
  }
  if (dirs.holds_screw_21(d + 1)) t[d] = 0.5f;
}

Sym_Oper_Type two_fold(int axis) {
  static const std::array<const char*, 3> texts{"x,-y,-z", "-x,y,-z", "-x,-y,z"};
  return op(texts[axis]);
}

Sym_Oper_Type mirror(int axis) {
  static const std::array<const char*, 3> texts{"-x,y,z", "x,-y,z", "x,y,-z"};
  return op(texts[axis]);
}

// t + v - R v with each component brought into [0, 1).
void move_origin(Sym_Oper_Type& g, const vec3<float>& v) {
  const vec3<float> rv = applyso({g.Rot_Mat, {}}, v);
  vec3<float> t{};
  for (int i = 0; i < 3; ++i) t[i] = g.Transl[i] + v[i] - rv[i];
  const latx::barray1<float> m = latx_math_general::modulo_lat(t);
  for (int i = 0; i < 3; ++i) g.Transl[i] = m(i + 1);
}

op_list triclinic(hm_symbol& s) {
  if (s.dirs.begins(1, '-')) s.centric = 0;
  return {op("x,y,z")};
}

op_list monoclinic(const hm_symbol& s) {
  const hm_directions& d = s.dirs;
  const int u = !d.begins(3, '1') ? 2 : !d.begins(2, '1') ? 1 : 0;
  Sym_Oper_Type g = d.begins(u + 1, '2') ? two_fold(u) : mirror(u);
  for (int k = 0; k < 3; ++k) letter_translation(d, k, g.Transl);
  return {op("x,y,z"), g};
}

// Acentric orthorhombic generators, all rotations: screw parts completed so
// that the three axes do not meet.
void complete_screws(std::array<Sym_Oper_Type, 3>& g) {
  std::vector<int> with;
  for (int d = 0; d < 3; ++d)
    if (near(g[d].Transl[d], 0.5f)) with.push_back(d);
  if (with.size() == 1) {
    g[previous(with[0])].Transl[with[0]] = 0.5f;
  } else if (with.size() == 2) {
    const int d = 3 - with[0] - with[1];
    const int e = next(d), f = next(e);
    g[e].Transl[f] = 0.5f;
    g[f].Transl[e] = 0.5f;
  } else if (with.size() == 3) {
    for (int d = 0; d < 3; ++d) g[d].Transl[next(d)] = 0.5f;
  }
}

// Acentric orthorhombic generators with reflections: glide components
// completed axis by axis.
void complete_glides(const hm_directions& dirs, const std::array<bool, 3>& rotation,
                     std::array<Sym_Oper_Type, 3>& g) {
  int h = -1;
  for (int d = 0; d < 3; ++d)
    if (rotation[d]) h = d;
  bool m_then_n = false;
  for (int d = 0; d < 3; ++d) m_then_n = m_then_n || (dirs.begins(d + 1, 'M') && dirs.begins(next(d) + 1, 'N'));
  for (int k = 0; k < 3; ++k) {
    const float sum = g[0].Transl[k] + g[1].Transl[k] + g[2].Transl[k];
    if (near(sum, 0.0f) || near(sum, 1.0f)) continue;
    if (m_then_n) {
      g[previous(k)].Transl[k] = 0.5f;
      continue;
    }
    for (int d = 0; d < 3; ++d)
      if (d != h) g[d].Transl[k] = 0.5f;
  }
}

// Centric orthorhombic generators: each rotation's own-axis component from
// the other two, then the origin moved onto the inversion centre.
void complete_centric(const hm_symbol& s, const std::array<bool, 3>& rotation, std::array<Sym_Oper_Type, 3>& g) {
  for (int d = 0; d < 3; ++d) {
    if (!rotation[d]) continue;
    const float sum = g[next(d)].Transl[d] + g[previous(d)].Transl[d];
    g[d].Transl[d] = near(sum, 1.0f) ? 0.0f : sum;
  }
  int with_m = 0;
  for (int d = 1; d <= 3; ++d) with_m += s.dirs.holds(d, 'M');
  vec3<float> v{};
  if (s.letter == 'I' && with_m == 2) {
    v = {0.25f, 0.25f, 0.25f};
  } else if (s.letter >= 'A' && s.letter <= 'C' && (with_m == 1 || with_m == 2)) {
    const int normal = s.letter - 'A';
    if (s.dirs.holds(normal + 1, 'M')) return;
    v[next(normal)] = v[previous(normal)] = 0.25f;
  } else {
    return;
  }
  for (Sym_Oper_Type& gen : g) move_origin(gen, v);
}

op_list orthorhombic(hm_symbol& s) {
  const hm_directions& dirs = s.dirs;
  const bool any_two = dirs.begins(1, '2') || dirs.begins(2, '2') || dirs.begins(3, '2');
  if (!any_two) s.centric = 0;
  std::array<bool, 3> rotation{};
  std::array<Sym_Oper_Type, 3> g;
  bool glide_d = false;
  for (int d = 0; d < 3; ++d) {
    rotation[d] = !any_two || !dirs.begins_plane(d + 1);
    g[d] = rotation[d] ? two_fold(d) : mirror(d);
    letter_translation(dirs, d, g[d].Transl);
    if (!dirs.holds(d + 1, 'D')) continue;
    glide_d = true;
    for (int k = 0; k < 3; ++k)
      if (s.centric == 1 || k != d) g[d].Transl[k] = 0.25f;
  }
  if (!glide_d) {
    if (s.centric == 0) complete_centric(s, rotation, g);
    else if (rotation[0] && rotation[1] && rotation[2]) complete_screws(g);
    else complete_glides(dirs, rotation, g);
  }
  return {op("x,y,z"), g[0], g[1], g[2]};
}

// Translation of the four-fold generator of a tetragonal symbol.
vec3<float> four_fold_translation(const hm_symbol& s) {
  const hm_directions& d = s.dirs;
  const char screw = d.at(1, 2);
  const bool four_one = screw == '1';
  if (four_one && s.letter == 'I' && s.centric == 0)
    return d.count == 1 ? vec3<float>{0.75f, 0.25f, 0.25f} : vec3<float>{0.25f, 0.75f, 0.25f};
  vec3<float> t{};
  if (screw >= '1' && screw <= '3') t[2] = 0.25f * static_cast<float>(screw - '0');
  if (d.at(1, 3) == 'N' || (d.at(1, 4) == 'N' && d.count == 3)) t[0] = 0.5f;
  else if ((d.at(1, 4) == 'N' && d.count == 1) || (four_one && s.letter == 'I')) t[1] = 0.5f;
  else if (d.at(2, 2) == '1' || (d.begins(2, 'N') && d.begins(3, 'M') && d.at(1, 4) != 'N')) t[0] = t[1] = 0.5f;
  return t;
}

// The secondary generator of a tetragonal symbol of three directions.
Sym_Oper_Type tetragonal_secondary(const hm_symbol& s) {
  const hm_directions& d = s.dirs;
  const bool acentric = s.centric == 1;
  if (acentric && d.begins(2, '2') && d.begins(3, '2')) {
    Sym_Oper_Type g = op("y,x,-z");
    const char screw = d.at(1, 2);
    if (d.at(2, 2) == ' ' && s.letter != 'I' && screw >= '1' && screw <= '3')
      g.Transl[2] = 1.0f - 0.25f * static_cast<float>(screw - '0');
    return g;
  }
  if (acentric && d.begins(2, '2')) {
    Sym_Oper_Type g = op("x,-y,-z");
    if (d.begins(3, 'C')) g.Transl[2] = 0.5f;
    if (d.begins(3, 'D')) g.Transl = {g.Transl[0], 0.5f, 0.25f};
    if (d.holds_screw_21(2)) g.Transl[0] = g.Transl[1] = 0.5f;
    return g;
  }
  Sym_Oper_Type g = op("-x,y,z");
  if (d.begins(2, 'C') || d.begins(2, 'N')) g.Transl[2] = 0.5f;
  if (d.begins(2, 'B') || d.begins(2, 'N')) g.Transl[0] = g.Transl[1] = 0.5f;
  if (!acentric && (d.at(1, 3) == 'N' || d.at(1, 4) == 'N')) g.Transl[0] += 0.5f;
  return g;
}

// The translation reduced into [0, 1).
vec3<float> in_cell(const vec3<float>& t) {
  const latx::barray1<float> m = latx_math_general::modulo_lat(t);
  return {m(1), m(2), m(3)};
}

op_list tetragonal(const hm_symbol& s) {
  const Sym_Oper_Type g =
      s.dirs.begins(1, '-') ? op("y,-x,-z") : op("-y,x,z", four_fold_translation(s));
  op_list ops{op("x,y,z"), g};
  ops.push_back(product_symop(g, ops.back()));
  if (s.letter == 'I' && in_cell(ops.back().Transl) == vec3<float>{0.5f, 0.5f, 0.5f})
    ops.back().Transl = {0.0f, 0.0f, 0.0f};  // a centring translation of I
  ops.push_back(product_symop(g, ops.back()));
  if (s.dirs.count < 3) return ops;
  const Sym_Oper_Type secondary = tetragonal_secondary(s);
  for (int k = 0; k < 4; ++k) ops.push_back(product_symop(secondary, ops[k]));
  return ops;
}

op_list trigonal_hexagonal(hm_symbol& s) {
  const hm_directions& d = s.dirs;
  op_list ops{op("x,y,z")};
  float principal = 0.0f;  // screw part of the principal axis along c
  if (d.begins(1, '6')) {
    const char screw = d.at(1, 2);
    if (screw >= '1' && screw <= '5') principal = static_cast<float>(screw - '0') / 6.0f;
    const Sym_Oper_Type g = op("x-y,x,z", {0.0f, 0.0f, principal});
    for (int k = 1; k <= 5; ++k) ops.push_back(product_symop(g, ops.back()));
  } else if (d.begins(1, '-') && d.at(1, 2) == '6') {
    const Sym_Oper_Type g = op("-y,x-y,z");
    for (int k = 1; k <= 2; ++k) ops.push_back(product_symop(g, ops.back()));
    const float c = d.begins(2, 'C') || d.begins(3, 'C') ? 0.5f : 0.0f;
    const Sym_Oper_Type m = op("x,y,-z", {0.0f, 0.0f, c});
    for (int k = 0; k < 3; ++k) ops.push_back(product_symop(m, ops[k]));
  } else {
    const char screw = d.begins(1, '3') ? d.at(1, 2) : ' ';
    principal = screw == '1' ? 1.0f / 3.0f : screw == '2' ? 2.0f / 3.0f : 0.0f;
    const Sym_Oper_Type g = op("-y,x-y,z", {0.0f, 0.0f, principal});
    ops.push_back(g);
    ops.push_back(product_symop(g, g));
    ops.back().Transl = in_cell(ops.back().Transl);
    if (d.begins(1, '-') && d.at(1, 2) == '3') s.centric = 0;
  }
  if (d.count < 2) return ops;
  Sym_Oper_Type g;
  if (d.begins(2, '1')) {
    const float twice = 2.0f * principal;
    g = d.begins(3, '2') ? op("-y,-x,-z", {0.0f, 0.0f, twice > 1.0f ? twice - 1.0f : twice})
                         : op("y,x,z", {0.0f, 0.0f, d.begins(3, 'C') ? 0.5f : 0.0f});
  } else if (d.begins(2, '2')) {
    g = op("y,x,-z", {0.0f, 0.0f, d.begins(1, '6') ? 2.0f * principal : 0.0f});
  } else {
    g = op("-y,-x,z", {0.0f, 0.0f, d.begins(2, 'C') ? 0.5f : 0.0f});
  }
  const std::size_t n = ops.size();
  for (std::size_t k = 0; k < n; ++k) ops.push_back(product_symop(g, ops[k]));
  return ops;
}

// Translation of the diagonal generator of a cubic symbol of three directions.
vec3<float> diagonal_translation(const hm_symbol& s) {
  const hm_directions& d = s.dirs;
  const char k = d.at(1, 2);
  vec3<float> t{};
  if (d.begins(3, 'C')) t[2] = 0.5f;
  if (d.begins(3, 'N') || k == '2') t = {0.5f, 0.5f, 0.5f};
  if (d.begins(3, 'D') || k == '1' || k == '3') t = {0.25f, 0.25f, 0.25f};
  if (k == '1' && s.letter == 'P') t[0] = 0.75f;
  if ((k == '1' && s.letter == 'I') || (k == '3' && s.letter == 'P')) t[1] = t[2] = 0.75f;
  return t;
}

op_list cubic(hm_symbol& s) {
  const hm_directions& d = s.dirs;
  if (!d.begins(1, '-') && !d.begins(1, '2') && !d.begins(1, '4')) s.centric = 0;
  op_list ops{op("x,y,z")};
  for (int axis = 0; axis < 3; ++axis) {
    Sym_Oper_Type g = two_fold(axis);
    const float shift = d.begins(1, 'N') ? 0.5f : d.begins(1, 'D') ? 0.25f : 0.0f;
    g.Transl[next(axis)] = g.Transl[previous(axis)] = shift;
    ops.push_back(g);
  }
  const char k = d.at(1, 2);
  if (s.letter != 'F' && (d.begins(1, 'A') || d.begins(3, 'D') || k == '1' || k == '3')) {
    ops[1].Transl[0] = ops[1].Transl[1] = 0.5f;
    ops[2].Transl[1] = ops[2].Transl[2] = 0.5f;
    ops[3].Transl[0] = ops[3].Transl[2] = 0.5f;
  }
  for (const char* three : {"y,z,x", "z,x,y"}) {
    const Sym_Oper_Type g = op(three);
    for (int j = 0; j < 4; ++j) ops.push_back(product_symop(g, ops[j]));
  }
  if (d.count < 3) return ops;
  const Sym_Oper_Type diagonal = op(d.begins(3, '2') ? "y,x,-z" : "y,x,z", diagonal_translation(s));
  for (int j = 0; j < 12; ++j) ops.push_back(product_symop(diagonal, ops[j]));
  return ops;
}

op_list build_operators(hm_symbol& s) {
  switch (s.system) {
    case 1: return triclinic(s);
    case 2: return monoclinic(s);
    case 3: return orthorhombic(s);
    case 4: return tetragonal(s);
    case 5:
    case 6: return trigonal_hexagonal(s);
    default: return cubic(s);
  }
}

}  // namespace

void mod_trans(int n, int centric, std::span<vec3<float>> translations, int* centre_code) {
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), translations.size());
  for (std::size_t k = 0; k < count; ++k) translations[k] = in_cell(translations[k]);
  if (centre_code) *centre_code = 2 - centric;
}

void get_so_from_hms(int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                     std::span<mat3<int>> rotations, std::span<vec3<float>> translations,
                     std::string& lattice_symbol, std::string_view symbol) {
  lattice_number = 0;
  operator_count = 1;
  const std::size_t slots = std::min<std::size_t>({max_ops, rotations.size(), translations.size()});
  std::fill_n(rotations.begin(), slots, mat3<int>{});
  std::fill_n(translations.begin(), slots, vec3<float>{});
  if (slots > 0) rotations[0] = rotation_of("x,y,z");
  init_err_symm();

  std::string work = latx_string_utilities::u_case(
      latx_string_utilities::fit_width(latx_string_utilities::trim(latx_string_utilities::adjustl(symbol)), symbol_width));
  hm_symbol s;
  if (!split_words(work, s) || !decide_system(s)) {
    set_err_symm(" Wrong space-group symbol: " + latx_string_utilities::fit_width(symbol, symbol_width));
    return;
  }
  system_number = s.system;
  lattice_number = lattice_codes[lattice_letters.find(s.letter)];
  static constexpr std::string_view family = "amothhc";
  lattice_symbol = std::string(1, family[s.system - 1]) + (s.system == 6 ? 'P' : s.letter);
  init_err_symm();

  check_symbol_hm(s.dirs.chars);
  if (err_symm) return;
  latsym(std::string(1, s.letter));

  const op_list ops = build_operators(s);
  operator_count = static_cast<int>(std::min(ops.size(), slots));
  for (int k = 0; k < operator_count; ++k) {
    rotations[k] = ops[k].Rot_Mat;
    translations[k] = ops[k].Transl;
  }
  mod_trans(operator_count, s.centric, translations, &centre_code);
}

std::string Table_HM_Symbol(std::string_view symbol) {
  const std::size_t colon = symbol.find(':');
  std::string words;  // the symbol before any suffix, upper case, words one blank apart
  for (const char c : latx_string_utilities::u_case(symbol.substr(0, colon))) {
    if (c != ' ' && c != '\t') words += c;
    else if (!words.empty() && words.back() != ' ') words += ' ';
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  for (const auto& [e_glide, older] : e_glide_symbols)
    if (words == e_glide)
      return std::string(older) + (colon == std::string_view::npos ? "" : std::string(symbol.substr(colon)));
  return std::string(symbol);
}

std::string HM_Symbol_With_Choice(const Space_Group_Type& SpG) {
  const std::string symbol = latx_string_utilities::trim(SpG.HM_Symb);
  if (symbol.empty() || symbol.find(':') != std::string::npos) return symbol;
  const int row = latx_symmetry_tables::spgr_row_of_hall(latx_string_utilities::u_case(latx_string_utilities::trim(SpG.Hall_Symb)));
  if (row == 0) return symbol;
  const latx_symmetry_tables::Spgr_Row_View r = latx_symmetry_tables::spgr_row(row);
  if (r.Spg_Num != SpG.SG_Num || !r.Setting_Code.starts_with('2')) return symbol;
  // The table's first symbol of the setting, in the record's case: an older
  // symbol of the group ("P n 3") is no name of the setting.
  std::string table = latx_string_utilities::trim(r.Spg_HM);
  table.replace(1, std::string::npos, latx_string_utilities::l_case(table.substr(1)));
  return table + ":2";
}

}  // namespace latx_crystallographic_symmetry
