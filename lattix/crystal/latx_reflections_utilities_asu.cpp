// Reciprocal asymmetric units: one region of index space per Laue class that
// holds one reflection of each set of equivalents and Friedel mates.
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "latx_reflections_utilities.h"
#include "latx_reflections_utilities_internal.h"
#include "latx_string_utilities.h"

namespace latx_reflections_utilities {

namespace {

using region = internal::region_test;

// h when h lies in the region, -h when -h does, else (0, 0, 0); an index
// without a negation in int (its smallest value) lies in none.
vec3<int> in_region(const vec3<int>& v, region inside) {
  if (v == vec3<int>{}) return {};
  for (const int i : v)
    if (i == std::numeric_limits<int>::min()) return {};
  if (inside(v[0], v[1], v[2])) return v;
  if (inside(-v[0], -v[1], -v[2])) return {-v[0], -v[1], -v[2]};
  return {};
}

bool triclinic(int h, int k, int l) { return l > 0 || (l == 0 && h > 0) || (l == 0 && h == 0 && k > 0); }
bool monoclinic_a(int h, int k, int l) { return h >= 0 && l >= 0 && (l != 0 || k >= 0); }
bool monoclinic_b(int h, int k, int l) { return k >= 0 && l >= 0 && (l != 0 || h >= 0); }
bool monoclinic_c(int h, int k, int l) { return k >= 0 && l >= 0 && (k != 0 || h >= 0); }
bool orthorhombic(int h, int k, int l) { return h >= 0 && k >= 0 && l >= 0; }
bool four_over_m(int h, int k, int l) { return l >= 0 && ((h > 0 && k > 0) || (h == 0 && k >= 0)); }
bool four_over_mmm(int h, int k, int l) { return h >= k && k >= 0 && l >= 0; }
bool bar3(int h, int k, int l) {
  return (l > 0 && h >= 0 && h + k > 0) || (h == 0 && k == 0 && l > 0) || (l == 0 && h > 0 && k >= 0);
}
bool bar3m1(int h, int k, int l) {
  return (h >= k && k >= 0 && h > 0) || (h >= 0 && k > 0 && l > 0) || (h == 0 && k == 0 && l > 0);
}
bool bar31m(int h, int k, int l) {
  return (h >= k && k > 0) || (h > 0 && k == 0 && l >= 0) || (h == 0 && k == 0 && l > 0);
}
bool m_bar3(int h, int k, int l) { return l >= 0 && ((h > l && k > l) || (k == l && h >= k)); }
bool m_bar3m(int h, int k, int l) { return h >= k && k >= l && l >= 0; }

// The text without leading blanks, cut or blank-padded to width.
std::string left_adjusted(std::string_view text, std::size_t width) {
  const std::size_t first = text.find_first_not_of(' ');
  std::string t(first == std::string_view::npos ? std::string_view() : text.substr(first));
  t.resize(width, ' ');
  return t;
}

// The text blank-padded to width.
std::string padded(std::string_view text, std::size_t width) {
  std::string t(text);
  t.resize(width, ' ');
  return t;
}

// The text left-adjusted, lower-cased, cut or blank-padded to width.
std::string class_text(std::string_view text, std::size_t width) {
  return latx_string_utilities::l_case(left_adjusted(text, width));
}

// The region among (name, region) pairs whose name equals the class text.
vec3<int> by_class(const vec3<int>& h, std::string_view laue, std::size_t width,
                   std::initializer_list<std::pair<std::string_view, region>> classes) {
  const std::string text = class_text(laue, width);
  for (const auto& [name, inside] : classes)
    if (text == padded(name, width)) return in_region(h, inside);
  return {};
}

// Unique-axis letter of a monoclinic group: the first of the two leading
// characters of its setting choice, left-adjusted, or the second after "-".
char setting_axis(const Space_Group_Type& group) {
  const std::string lead = left_adjusted(std::string_view(group.Setting_Choice).substr(0, 2), 2);
  return lead[0] == '-' ? lead[1] : lead[0];
}

// The unique axis of a monoclinic group outside the table, from its twofold
// axis or mirror along a cell axis ('b' when there is none): the stored class
// 2/m alone took the b region for every such group.
char operators_axis(const Space_Group_Type& group) {
  const int n = std::min(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  for (int i = 2; i <= n; ++i) {
    const mat3<int>& R = group.SymOp(i).Rot_Mat;
    if (R(1, 2) != 0 || R(1, 3) != 0 || R(2, 1) != 0 || R(2, 3) != 0 || R(3, 1) != 0 || R(3, 2) != 0) continue;
    const int product = R(1, 1) * R(2, 2) * R(3, 3);
    for (int axis = 1; axis <= 3; ++axis) {
      // a twofold axis keeps +1 on its own axis, a mirror -1 (its normal)
      const int own = R(axis, axis);
      const bool odd = (product > 0 && own == 1 && R(1, 1) + R(2, 2) + R(3, 3) == -1) ||
                       (product < 0 && own == -1 && R(1, 1) + R(2, 2) + R(3, 3) == 1);
      if (odd) return "abc"[axis - 1];
    }
  }
  return 'b';
}

bool stored_monoclinic(const Space_Group_Type& group) { return left_adjusted(group.Laue_Symb, 5) == "2/m  "; }

bool listed(int n, std::initializer_list<int> numbers) {
  for (int m : numbers)
    if (m == n) return true;
  return false;
}

// The region of a group given by its operators, from its Laue class as stored.
vec3<int> by_stored_laue(const vec3<int>& h, const std::string& laue) {
  struct entry {
    std::string_view name;
    vec3<int> (*rule)(const vec3<int>&);
  };
  static constexpr entry classes[] = {
      {"-1", [](const vec3<int>& v) { return asu_hkl_triclinic(v); }},
      {"2/m", [](const vec3<int>& v) { return asu_hkl_monoclinic(v, "b"); }},
      {"mmm", [](const vec3<int>& v) { return asu_hkl_orthorhombic(v); }},
      {"4/m", [](const vec3<int>& v) { return asu_hkl_tetragonal(v, "4/m"); }},
      {"4/mmm", [](const vec3<int>& v) { return asu_hkl_tetragonal(v, "4/mmm"); }},
      {"-3", [](const vec3<int>& v) { return asu_hkl_trigonal(v, "-3"); }},
      {"-3m", [](const vec3<int>& v) { return asu_hkl_trigonal(v, "-3m"); }},
      {"-3m1", [](const vec3<int>& v) { return asu_hkl_trigonal(v, "-3m"); }},
      {"-31m", [](const vec3<int>& v) { return asu_hkl_trigonal(v, "-31m"); }},
      {"-3 R", [](const vec3<int>& v) { return asu_hkl_trigonal(v, "-3"); }},
      {"-3m R", [](const vec3<int>& v) { return asu_hkl_trigonal(v, "-3m"); }},
      {"6/m", [](const vec3<int>& v) { return asu_hkl_hexagonal(v, "6/m"); }},
      {"6/mmm", [](const vec3<int>& v) { return asu_hkl_hexagonal(v, "6/mmm"); }},
      {"m-3", [](const vec3<int>& v) { return asu_hkl_cubic(v, "m-3"); }},
      {"m-3m", [](const vec3<int>& v) { return asu_hkl_cubic(v, "m-3m"); }},
  };
  const std::string text = padded(laue, 5);
  for (const entry& e : classes)
    if (text == padded(e.name, 5)) return e.rule(h);
  return {};
}

}  // namespace

vec3<int> asu_hkl_triclinic(const vec3<int>& h) { return in_region(h, triclinic); }

vec3<int> asu_hkl_monoclinic(const vec3<int>& h, std::optional<std::string_view> axis) {
  const char letter = class_text(axis.value_or(""), 1)[0];
  switch (letter) {
    case ' ':
    case 'b':
      return in_region(h, monoclinic_b);
    case 'a':
      return in_region(h, monoclinic_a);
    case 'c':
      return in_region(h, monoclinic_c);
    default:
      return {};
  }
}

vec3<int> asu_hkl_orthorhombic(const vec3<int>& h) { return in_region(h, orthorhombic); }

vec3<int> asu_hkl_tetragonal(const vec3<int>& h, std::string_view laue) {
  return by_class(h, laue, 5, {{"4/m", four_over_m}, {"4/mmm", four_over_mmm}});
}

vec3<int> asu_hkl_trigonal(const vec3<int>& h, std::string_view laue) {
  return by_class(h, laue, 4, {{"-3", bar3}, {"-3m", bar3m1}, {"-31m", bar31m}});
}

vec3<int> asu_hkl_hexagonal(const vec3<int>& h, std::string_view laue) {
  return by_class(h, laue, 5, {{"6/m", four_over_m}, {"6/mmm", four_over_mmm}});
}

vec3<int> asu_hkl_cubic(const vec3<int>& h, std::string_view laue) {
  return by_class(h, laue, 4, {{"m-3", m_bar3}, {"m-3m", m_bar3m}});
}

namespace {

// The region of the group by its number, on the axes its class is written for.
vec3<int> tabulated_region(const vec3<int>& h, const Space_Group_Type& group) {
  const int n = group.SG_Num;
  if ((n < 1 || n > 231) && stored_monoclinic(group)) return asu_hkl_monoclinic(h, std::string(1, operators_axis(group)));
  if (n < 1 || n > 231) return by_stored_laue(h, group.Laue_Symb);
  if (n <= 2) return asu_hkl_triclinic(h);
  if (n <= 15) {
    const char axis = setting_axis(group);
    return asu_hkl_monoclinic(h, axis == 'c' ? "c" : axis == 'a' ? "a" : "b");
  }
  if (n <= 74) return asu_hkl_orthorhombic(h);
  if (n <= 88) return asu_hkl_tetragonal(h, "4/m");
  if (n <= 142) return asu_hkl_tetragonal(h, "4/mmm");
  if (n <= 148) return asu_hkl_trigonal(h, "-3");
  if (n <= 167) return asu_hkl_trigonal(h, listed(n, {149, 151, 153, 157, 159, 162, 163}) ? "-31m" : "-3m");
  if (n <= 176) return asu_hkl_hexagonal(h, "6/m");
  if (n <= 194) return asu_hkl_hexagonal(h, "6/mmm");
  if (n <= 206) return asu_hkl_cubic(h, "m-3");
  if (n <= 230) return asu_hkl_cubic(h, "m-3m");
  return {};
}

}  // namespace

// A group on rhombohedral axes takes the region of its hexagonal axes: h is
// in it when its hexagonal indices are.
vec3<int> asu_hkl(const vec3<int>& h, const Space_Group_Type& group) {
  if (!internal::rhombohedral_axes(group)) return tabulated_region(h, group);
  const vec3<int> hexagonal = internal::hexagonal_indices(h);
  const vec3<int> r = tabulated_region(hexagonal, group);
  if (r == vec3<int>{}) return r;
  return r == hexagonal ? h : vec3<int>{-h[0], -h[1], -h[2]};
}

namespace internal {

namespace {

// The region of a stored Laue class, as by_stored_laue chooses it. The
// trigonal texts that the class routines write, -31m, -3m1 and those of
// rhombohedral axes among them, have their regions: without them a trigonal
// group outside the settings table (a change of origin, a list of operators)
// had none, and its reflection lists held no reflection.
region_test stored_laue_region(const std::string& laue) {
  static constexpr std::pair<std::string_view, region_test> classes[] = {
      {"-1", triclinic},      {"2/m", monoclinic_b}, {"mmm", orthorhombic}, {"4/m", four_over_m},
      {"4/mmm", four_over_mmm}, {"-3", bar3},        {"-3m", bar3m1},       {"-3m1", bar3m1},
      {"-31m", bar31m},         {"-3 R", bar3},      {"-3m R", bar3m1},     {"6/m", four_over_m},
      {"6/mmm", four_over_mmm}, {"m-3", m_bar3},     {"m-3m", m_bar3m},
  };
  const std::string text = padded(laue, 5);
  for (const auto& [name, inside] : classes)
    if (text == padded(name, 5)) return inside;
  return nullptr;
}

// The region that tabulated_region applies for the group.
region_test tabulated_region_test(const Space_Group_Type& group) {
  const int n = group.SG_Num;
  if ((n < 1 || n > 231) && stored_monoclinic(group)) {
    const char axis = operators_axis(group);
    return axis == 'c' ? monoclinic_c : axis == 'a' ? monoclinic_a : monoclinic_b;
  }
  if (n < 1 || n > 231) return stored_laue_region(group.Laue_Symb);
  if (n <= 2) return triclinic;
  if (n <= 15) {
    const char axis = setting_axis(group);
    return axis == 'c' ? monoclinic_c : axis == 'a' ? monoclinic_a : monoclinic_b;
  }
  if (n <= 74) return orthorhombic;
  if (n <= 88) return four_over_m;
  if (n <= 142) return four_over_mmm;
  if (n <= 148) return bar3;
  if (n <= 167) return listed(n, {149, 151, 153, 157, 159, 162, 163}) ? bar31m : bar3m1;
  if (n <= 194) return n <= 176 ? four_over_m : four_over_mmm;
  if (n <= 206) return m_bar3;
  if (n <= 230) return m_bar3m;
  return nullptr;
}

}  // namespace

asu_region resolved_asu(const Space_Group_Type& group) {
  return {tabulated_region_test(group), rhombohedral_axes(group)};
}

vec3<int> asu_hkl(const vec3<int>& h, const asu_region& r) {
  auto null = [](const vec3<int>& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; };
  auto inside = [&](const vec3<int>& v) -> vec3<int> {
    if (!r.inside || null(v)) return {};
    if (r.inside(v[0], v[1], v[2])) return v;
    if (r.inside(-v[0], -v[1], -v[2])) return {-v[0], -v[1], -v[2]};
    return {};
  };
  if (!r.rhombohedral) return inside(h);
  const vec3<int> hexagonal = hexagonal_indices(h);
  const vec3<int> x = inside(hexagonal);
  if (null(x)) return x;
  return x[0] == hexagonal[0] && x[1] == hexagonal[1] && x[2] == hexagonal[2] ? h : vec3<int>{-h[0], -h[1], -h[2]};
}

}  // namespace internal

vec3<int> get_hequiv_asu(const vec3<int>& h, const Space_Group_Type& group) {
  if (group.Num_Red_Ops <= 0) return h;
  vec3<int> k{};
  for (int i = 1; i <= group.Num_Red_Ops; ++i) {
    k = hr_i(h, group.SymOp(i).Rot_Mat);
    if (const vec3<int> r = asu_hkl(k, group); r != vec3<int>{}) return r;
  }
  return k;
}

}  // namespace latx_reflections_utilities
