// Helpers shared by the sources of the symmetry module; not part of its
// interface: integer rotations, the conventional centring vectors and exact
// arithmetic on operators whose translations are counted in twelfths of a
// cell edge.
#ifndef LATX_CRYSTALLOGRAPHIC_SYMMETRY_INTERNAL_H
#define LATX_CRYSTALLOGRAPHIC_SYMMETRY_INTERNAL_H

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"

namespace latx_crystallographic_symmetry::internal {

// ------------------------------------------------------------------ rotations

// Minus the matrix.
inline mat3<int> negated(mat3<int> m) {
  for (int& e : m.e) e = -e;
  return m;
}

// The rotation of a coordinate text without translations ("-y,x-y,z").
inline mat3<int> rotation_of(std::string_view text) {
  mat3<int> r;
  int row = 1;
  int sign = 1;
  for (const char c : text) {
    if (c == ',') ++row;
    else if (c == '-') sign = -1;
    else if (c == '+') sign = 1;
    else {
      r(row, c - 'x' + 1) = sign;
      sign = 1;
    }
  }
  return r;
}

// ----------------------------------------------------------- centring vectors

inline constexpr float third = 1.0f / 3.0f;
inline constexpr float two_thirds = 2.0f / 3.0f;
inline constexpr vec3<float> vector_a{0.0f, 0.5f, 0.5f};
inline constexpr vec3<float> vector_b{0.5f, 0.0f, 0.5f};
inline constexpr vec3<float> vector_c{0.5f, 0.5f, 0.0f};
inline constexpr vec3<float> vector_i{0.5f, 0.5f, 0.5f};
inline constexpr vec3<float> vector_r1{two_thirds, third, third};
inline constexpr vec3<float> vector_r2{third, two_thirds, two_thirds};

// ------------------------------------------------------------------ twelfths

// An operator with its translation in twelfths of the cell edges (or in the
// units of the denominator its user works in).
struct twelfths_op {
  mat3<int> rot{};
  vec3<int> t{};
  friend bool operator==(const twelfths_op&, const twelfths_op&) = default;
};

// The helpers below count translations in twelfths of the cell edges, or in
// the units 1/d of a denominator d given, a multiple of 12 (a group whose
// origin is shifted by eighths or fifths has translations in 120ths).

// Component of a value in units 1/d, in 0..d-1.
inline int reduced(int v, int d = 12) { return ((v % d) + d) % d; }
inline vec3<int> reduced(const vec3<int>& t, int d = 12) { return {reduced(t[0], d), reduced(t[1], d), reduced(t[2], d)}; }

// 12 t rounded to integers, halves away from zero.
inline vec3<int> twelfths(const vec3<float>& t) {
  return {static_cast<int>(std::lround(12.0f * t[0])), static_cast<int>(std::lround(12.0f * t[1])),
          static_cast<int>(std::lround(12.0f * t[2]))};
}

// d t rounded to integers, halves away from zero.
inline vec3<int> in_units(const vec3<float>& t, int d) {
  if (d == 12) return twelfths(t);
  const double f = d;
  return {static_cast<int>(std::lround(f * t[0])), static_cast<int>(std::lround(f * t[1])),
          static_cast<int>(std::lround(f * t[2]))};
}

// The matrix applied to a vector.
inline vec3<int> times(const mat3<int>& r, const vec3<int>& v) {
  vec3<int> w{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w[i - 1] += r(i, j) * v[j - 1];
  return w;
}

// The product a b, its translation not reduced.
inline twelfths_op product(const twelfths_op& a, const twelfths_op& b) {
  twelfths_op p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) p.rot(i, j) += a.rot(i, k) * b.rot(k, j);
  const vec3<int> rt = times(a.rot, b.t);
  for (int i = 0; i < 3; ++i) p.t[i] = rt[i] + a.t[i];
  return p;
}

// Takes the centring translations of a conventional lattice (P, A, B, C, I,
// R or F) off a translation in 0..d-1 where its components allow.
inline void lattice_reduce(char lattice, vec3<int>& t, int d = 12) {
  int& x = t[0];
  int& y = t[1];
  int& z = t[2];
  const int half = d / 2, third = d / 3, two_thirds = 2 * d / 3;
  auto pair_down = [half](int& u, int& v) {
    if (u < half || v < half) return false;
    u -= half;
    v -= half;
    return true;
  };
  switch (lattice) {
    case 'A': pair_down(y, z); break;
    case 'B': pair_down(x, z); break;
    case 'C': pair_down(x, y); break;
    case 'I':
      if (x >= half && y >= half && z >= half) t = {x - half, y - half, z - half};
      break;
    case 'R':
      if (x >= two_thirds && y >= third && z >= third) t = {x - two_thirds, y - third, z - third};
      else if (x >= third && x < two_thirds && y >= two_thirds && z >= two_thirds)
        t = {x - third, y - two_thirds, z - two_thirds};
      break;
    case 'F':
      if (!pair_down(y, z) && !pair_down(x, y)) pair_down(x, z);
      break;
    default: break;
  }
}

// The vector (units 1/d, 0..d-1) is a centring translation of a conventional
// lattice (never for P).
inline bool centring_test(char lattice, const vec3<int>& v, int d = 12) {
  const int x = v[0], y = v[1], z = v[2];
  const int half = d / 2, third = d / 3, two_thirds = 2 * d / 3;
  auto zero_or_half = [half](int u, int w) { return (u == 0 && w == 0) || (u == half && w == half); };
  switch (lattice) {
    case 'A': return zero_or_half(y, z);
    case 'B': return zero_or_half(x, z);
    case 'C': return zero_or_half(x, y);
    case 'I': return zero_or_half(x, y) && y == z;
    case 'R':
      return v == vec3<int>{0, 0, 0} || v == vec3<int>{two_thirds, third, third} ||
             v == vec3<int>{third, two_thirds, two_thirds};
    case 'F':
      if (y == half) return z == half || x == half || (x == 0 && z == 0);
      if (y == 0) return z == 0 || x == 0 || (x == half && z == half);
      return zero_or_half(x, z);
    default: return false;
  }
}

// p repeats the table entry e: equal, or equal rotations with translations
// whose sum or difference is accepted as a centring translation.
template <class Accepts>
bool repeats(const twelfths_op& p, const twelfths_op& e, Accepts&& accepts, int d = 12) {
  if (p == e) return true;
  if (p.rot != e.rot) return false;
  vec3<int> sum{}, difference{};
  for (int i = 0; i < 3; ++i) {
    sum[i] = (p.t[i] + e.t[i]) % d;
    difference[i] = reduced(p.t[i] - e.t[i], d);
  }
  return accepts(sum) || accepts(difference);
}

// ------------------------------------------------ groups known by their operators
//
// A built group is the group of a settings-table row when both have the same
// operators modulo whole-cell translations: the same order, the same centring
// vectors and the same cosets. Rows are compared through a key, built once
// for each row from its Hall symbol and kept.

// Each component reduced into [0, 1); a value within 1.0e-4 of a whole number
// becomes 0, so that sums of thirds do not come out as 0.9999995.
vec3<float> cell_reduced(const vec3<double>& t);

// The inversion partner of op in a centric group: minus the rotation, and the
// translation 2 Centre_Pos - t (centre kind 0) or -t (centre kind 2), reduced.
Sym_Oper_Type inversion_partner(const Sym_Oper_Type& op, int centre_kind, const vec3<float>& centre);

// The operators ops (the reduced set and, for a centric group, its inversion
// partners) combined with the centring vectors (the null vector first), as
// sorted codes of rotation and translation in 24ths modulo whole cells; empty
// when a translation is off that grid or a rotation entry outside -1..1, as in
// no tabulated setting.
using group_key = std::vector<std::uint64_t>;

// The code of one operator in a key: rotation entries (each -1, 0 or 1) in two
// bits each above the translation components in 24ths, five bits each; -1
// when it has no code.
std::int64_t operator_code(const mat3<int>& r, const vec3<double>& t);
group_key key_of_group(std::span<const Sym_Oper_Type> ops, std::span<const vec3<float>> centring);

// The key of the group that a Hall symbol builds, empty when it builds none;
// the module's error state and current lattice are left as they were.
group_key key_of_hall(std::string_view hall);

// The key of the group that the Hall symbol of settings row h builds.
const group_key& key_of_setting(int h);

// The settings-table row whose group has the key, for a group of the lattice
// letter given: hint when its group is that group, else the first such row;
// 0 when no row has it.
int setting_of_group(const group_key& key, char lattice, int hint);

// A special Wyckoff position of a setting: its coordinate text ("x,1/4,z")
// and the matrix and translation that the text reads as.
struct wyckoff_position {
  std::string text;
  Sym_Oper_Type position;
};

// The special Wyckoff positions of a setting in the order of their letters,
// and the Wyckoff-table row they come from (0 when none).
struct setting_wyckoff {
  int row = 0;
  std::vector<wyckoff_position> positions;
};

// The Wyckoff positions of settings row h: those of the row keyed by a symbol
// of its group, or those of a row of another setting of its space group
// carried over by the change of basis and origin between the two groups.
// Derived once for each row and kept.
const setting_wyckoff& wyckoff_of_setting(int h);

// Blank when the operators ops, with the centring vectors (the null vector
// first), form a group modulo whole cells; otherwise what is wrong with them
// ("the product of -y,x,z and x,-y,-z is not one of them"). A complete list
// (a fixed list as given) may hold the centring copies of its operators, but no
// operator twice; otherwise every operator has a rotation of its own.
std::string group_fault(std::span<const Sym_Oper_Type> ops, std::span<const vec3<float>> centring,
                        bool complete_list);

// get_hallsymb_from_gener, returning the settings-table row whose group the
// record holds (0 when none).
int hallsymb_and_setting(Space_Group_Type& SpG, std::string* Hall);

// The number, symbols, Laue class, point group, setting choice and
// asymmetric unit of settings row h in the record.
void fill_from_setting(Space_Group_Type& SpG, int h);

// The Hermann-Mauguin symbol in the case a built record holds it: its first
// character as it is, the others in lower case (the table's P 1 21/C 1 as
// P 1 21/c 1).
void record_case(std::string& HM_Symb);

}  // namespace latx_crystallographic_symmetry::internal

#endif
