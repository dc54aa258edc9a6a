// Groups known by their operators: the key of a group (its operators modulo
// whole cells), the settings-table row of a group found through that key, and
// the test that an operator list is a group.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_symmetry_tables.h"

namespace latx_crystallographic_symmetry::internal {

namespace {

namespace tables = latx_symmetry_tables;

// A translation component within this of a whole number of 24ths lies on the grid.
constexpr double grid_tolerance = 1.0e-3;
// Two translations whose difference is within this of whole cells are the
// same: loose enough for operators read from files with three decimals
// ("x+0.333"), far below the 1/24 that separates crystallographic translations.
constexpr double cell_tolerance = 5.0e-3;
constexpr int work_operators = 24;

// Order of each point group, numbered as the settings table numbers them.
constexpr std::array<int, 42> point_group_orders{0,  1,  2,  2,  2,  4,  4,  4,  4,  4,  8,  4,  4,  8,
                                                 8,  8,  8,  8,  16, 3,  6,  6,  6,  12, 6,  6,  12, 6,
                                                 6,  12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48, 24, 48};

// ------------------------------------------------------------------ keys

// The module state that a construction from a Hall symbol changes.
struct module_state {
  bool failed = err_symm;
  std::string message = err_symm_mess;
  std::string letter = Latt_Letter;
  int code = Latt_Code;
  int points = Num_Latt_Pts;
  latx::barray2<float> vectors = Latt_Vectors;

  void restore() const {
    err_symm = failed;
    err_symm_mess = message;
    Latt_Letter = letter;
    Latt_Code = code;
    Num_Latt_Pts = points;
    Latt_Vectors = vectors;
  }
};

// Lattice letter of the Hall symbol of settings row h.
char setting_lattice(int h) {
  const std::string_view hall = tables::spgr_row(h).Spg_Hall;
  const std::size_t at = hall.find_first_not_of("- ");
  return at == std::string_view::npos ? ' ' : hall[at];
}

int lattice_points(char letter) {
  switch (letter) {
    case 'A': case 'B': case 'C': case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    default: return 1;
  }
}

// Order of the group of settings row h, from its point group and lattice.
int setting_order(int h) {
  const int pg = tables::spgr_row(h).PG_Num;
  const int order = pg >= 1 && pg < static_cast<int>(point_group_orders.size()) ? point_group_orders[pg] : 0;
  return order * lattice_points(setting_lattice(h));
}

// ------------------------------------------------------------ group test

bool whole(double v) { return std::abs(v - std::round(v)) < cell_tolerance; }

bool differ_by_cells(const vec3<double>& a, const vec3<double>& b) {
  return whole(a[0] - b[0]) && whole(a[1] - b[1]) && whole(a[2] - b[2]);
}

vec3<double> as_double(const vec3<float>& v) { return {v[0], v[1], v[2]}; }

// a and b differ by one of the centring vectors, modulo whole cells.
bool differ_by_centring(const vec3<double>& a, const vec3<double>& b, std::span<const vec3<float>> centring) {
  return std::any_of(centring.begin(), centring.end(), [&](const vec3<float>& c) {
    return differ_by_cells(a, {b[0] + c[0], b[1] + c[1], b[2] + c[2]});
  });
}

vec3<double> rotated(const mat3<int>& r, const vec3<double>& v) {
  vec3<double> w{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w[i - 1] += r(i, j) * v[j - 1];
  return w;
}

// The product a b, its translation not reduced.
Sym_Oper_Type product_of(const Sym_Oper_Type& a, const Sym_Oper_Type& b) {
  Sym_Oper_Type p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) p.Rot_Mat(i, j) += a.Rot_Mat(i, k) * b.Rot_Mat(k, j);
  const vec3<double> t = rotated(a.Rot_Mat, as_double(b.Transl));
  for (int i = 0; i < 3; ++i) p.Transl[i] = static_cast<float>(t[i] + a.Transl[i]);
  return p;
}

std::string text_of(const Sym_Oper_Type& op) {
  std::string text;
  get_symsymbi(op.Rot_Mat, op.Transl, text);
  return text;
}

std::string numbered(int k, const Sym_Oper_Type& op) { return std::to_string(k) + " (" + text_of(op) + ")"; }

// Position in the list of the operator equal to op modulo the lattice, or -1.
int find_modulo_lattice(const Sym_Oper_Type& op, std::span<const Sym_Oper_Type> list,
                        std::span<const vec3<float>> centring) {
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k].Rot_Mat == op.Rot_Mat && differ_by_centring(as_double(op.Transl), as_double(list[k].Transl), centring))
      return static_cast<int>(k);
  return -1;
}

std::string centring_fault(std::span<const Sym_Oper_Type> ops, std::span<const vec3<float>> centring) {
  for (const vec3<float>& a : centring)
    for (const vec3<float>& b : centring)
      if (!differ_by_centring({a[0] + double(b[0]), a[1] + double(b[1]), a[2] + double(b[2])}, {}, centring))
        return "the centring vectors do not close";
  for (std::size_t k = 0; k < ops.size(); ++k)
    for (const vec3<float>& c : centring)
      if (!differ_by_centring(rotated(ops[k].Rot_Mat, as_double(c)), {}, centring))
        return "operator " + numbered(static_cast<int>(k) + 1, ops[k]) + " does not keep the centring";
  return {};
}

}  // namespace

// ------------------------------------------------------------------ interface

std::int64_t operator_code(const mat3<int>& r, const vec3<double>& t) {
  std::uint64_t code = 0;
  for (const int e : r.e) {
    if (e < -1 || e > 1) return -1;
    code = code << 2 | static_cast<std::uint64_t>(e + 1);
  }
  for (const double v : t) {
    const double n = 24.0 * v;
    const long k = std::lround(n);
    if (std::abs(n - static_cast<double>(k)) > grid_tolerance) return -1;
    code = code << 5 | static_cast<std::uint64_t>(((k % 24) + 24) % 24);
  }
  return static_cast<std::int64_t>(code);
}

vec3<float> cell_reduced(const vec3<double>& t) {
  constexpr double integer_tolerance = 1.0e-4;
  vec3<float> r{};
  for (int i = 0; i < 3; ++i) {
    const double f = t[i] - std::floor(t[i]);
    r[i] = (f < integer_tolerance || 1.0 - f < integer_tolerance) ? 0.0f : static_cast<float>(f);
  }
  return r;
}

Sym_Oper_Type inversion_partner(const Sym_Oper_Type& op, int centre_kind, const vec3<float>& centre) {
  const vec3<float> c = centre_kind == 0 ? centre : vec3<float>{};
  const vec3<float>& t = op.Transl;
  return {negated(op.Rot_Mat), cell_reduced({2.0 * c[0] - t[0], 2.0 * c[1] - t[1], 2.0 * c[2] - t[2]})};
}

group_key key_of_group(std::span<const Sym_Oper_Type> ops, std::span<const vec3<float>> centring) {
  group_key key;
  key.reserve(ops.size() * centring.size());
  for (const Sym_Oper_Type& op : ops)
    for (const vec3<float>& c : centring) {
      const std::int64_t code =
          operator_code(op.Rot_Mat, {double(op.Transl[0]) + c[0], double(op.Transl[1]) + c[1], double(op.Transl[2]) + c[2]});
      if (code < 0) return {};
      key.push_back(static_cast<std::uint64_t>(code));
    }
  std::sort(key.begin(), key.end());
  return key;
}

group_key key_of_hall(std::string_view hall) {
  const module_state saved;
  int system = 0, centre = 1, lattice = 0, count = 0, generators = 0;
  std::vector<mat3<int>> rotations(work_operators);
  std::vector<vec3<float>> translations(work_operators);
  std::string lattice_symbol(2, ' ');
  vec3<float> centre_pos{};
  get_so_from_hall(system, centre, lattice, count, rotations, translations, lattice_symbol, centre_pos,
                   generators, hall);
  group_key key;
  if (!err_symm) {
    std::vector<Sym_Oper_Type> ops;
    for (int k = 0; k < count; ++k) ops.push_back({rotations[k], translations[k]});
    if (centre != 1)
      for (int k = 0; k < count; ++k) ops.push_back(inversion_partner(ops[k], centre, centre_pos));
    std::vector<vec3<float>> centring;
    for (int j = 1; j <= Num_Latt_Pts; ++j) centring.push_back({Latt_Vectors(1, j), Latt_Vectors(2, j), Latt_Vectors(3, j)});
    key = key_of_group(ops, centring);
  }
  saved.restore();
  return key;
}

const group_key& key_of_setting(int h) {
  // A run meets few rows: the keys are kept by row as they are made.
  static std::unordered_map<int, group_key> keys;
  const auto found = keys.find(h);
  if (found != keys.end()) return found->second;
  return keys.emplace(h, key_of_hall(tables::spgr_row(h).Spg_Hall)).first->second;
}

int setting_of_group(const group_key& key, char lattice, int hint) {
  if (key.empty()) return 0;
  if (hint >= 1 && hint <= tables::num_spgr_settings && key_of_setting(hint) == key) return hint;
  const int order = static_cast<int>(key.size());
  for (int h = 1; h <= tables::num_spgr_settings; ++h)
    if (setting_lattice(h) == lattice && setting_order(h) == order && key_of_setting(h) == key) return h;
  return 0;
}

std::string group_fault(std::span<const Sym_Oper_Type> ops, std::span<const vec3<float>> centring,
                        bool complete_list) {
  if (std::string why = centring_fault(ops, centring); !why.empty()) return why;
  std::vector<Sym_Oper_Type> classes;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    for (std::size_t j = 0; j < k; ++j) {
      if (ops[j].Rot_Mat != ops[k].Rot_Mat) continue;
      if (!complete_list)
        return "operator " + numbered(static_cast<int>(k) + 1, ops[k]) + " repeats the rotation of operator " +
               std::to_string(j + 1);
      if (differ_by_cells(as_double(ops[k].Transl), as_double(ops[j].Transl)))
        return "operator " + numbered(static_cast<int>(k) + 1, ops[k]) + " repeats operator " + std::to_string(j + 1);
    }
    if (find_modulo_lattice(ops[k], classes, centring) < 0) classes.push_back(ops[k]);
  }
  for (const Sym_Oper_Type& a : classes)
    for (const Sym_Oper_Type& b : classes)
      if (find_modulo_lattice(product_of(a, b), classes, centring) < 0)
        return "the product of " + text_of(a) + " and " + text_of(b) + " is not one of them";
  return {};
}

}  // namespace latx_crystallographic_symmetry::internal
