// Orbits of a position under a space group: the distinct equivalent
// positions and their number, the occupancy factor of a site, the stabilizer
// of a position with the whole-cell translation each of its operators needs,
// and the partition of an orbit into suborbits under a subgroup.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"

namespace latx_crystallographic_symmetry {

namespace {

// A stabilizer operator moves x by no more than this (summed over the components).
constexpr float stabilizer_tolerance = 0.0004f;
// Lattice translations are recognised within this for multiplicities and occupancies.
constexpr float multiplicity_tolerance = 0.001f;

// Number of operators that can be walked: Multiplicity, bounded by SymOp.
int operator_count(const Space_Group_Type& SpG) {
  return std::min(SpG.Multiplicity, SpG.SymOp.allocated() ? SpG.SymOp.ubound(1) : 0);
}

// The image of x under operator k, reduced into [0, 1).
vec3<float> image(const Space_Group_Type& SpG, int k, const vec3<float>& x) {
  const latx::barray1<float> y = latx_math_general::modulo_lat(applyso(SpG.SymOp(k), x));
  return {y(1), y(2), y(3)};
}

using latx_math_3d::column;
using latx_math_3d::set_column;
using namespace latx_math_3d::vector_arithmetic;

// Gives a 3 x n output, columns from 1, room for n positions.
void make_room(latx::barray2<float>& m, int n) {
  const bool fits = m.allocated() && m.lbound(1) == 1 && m.extent(1) >= 3 && m.lbound(2) == 1 && m.extent(2) >= n;
  if (!fits) m.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
}

void make_room(latx::barray1<int>& v, int n) {
  if (!(v.allocated() && v.lbound(1) == 1 && v.extent(1) >= n)) v.allocate(latx::bounds{1, n});
}

// y differs from a listed position by a translation of every lattice named.
bool is_listed(const std::vector<vec3<float>>& list, const vec3<float>& y, std::string_view letter_1,
               std::string_view letter_2) {
  return std::any_of(list.begin(), list.end(), [&](const vec3<float>& p) {
    const vec3<float> d = p - y;
    return lattice_trans(d, letter_1) && lattice_trans(d, letter_2);
  });
}

// The distinct images of x (x first), images that differ by a translation of
// both lattices counted once; from(k) is the operator that gave position k.
std::vector<vec3<float>> distinct_images(const vec3<float>& x, const Space_Group_Type& SpG,
                                         std::string_view letter_1, std::string_view letter_2,
                                         std::vector<int>* from = nullptr) {
  std::vector<vec3<float>> list{x};
  if (from) from->assign(1, 1);
  for (int k = 2; k <= operator_count(SpG); ++k) {
    const vec3<float> y = image(SpG, k, x);
    if (is_listed(list, y, letter_1, letter_2)) continue;
    list.push_back(y);
    if (from) from->push_back(k);
  }
  return list;
}

// Writes the positions into the columns of orb.
void store_orbit(const std::vector<vec3<float>>& list, int room, int& mult, latx::barray2<float>& orb) {
  mult = static_cast<int>(list.size());
  make_room(orb, std::max(room, mult));
  for (int k = 1; k <= mult; ++k) set_column(orb, k, list[k - 1]);
}

// Lowers every coordinate of 0.5 or more by 1.
void centre_coordinates(int mult, latx::barray2<float>& orb) {
  for (int k = 1; k <= mult; ++k)
    for (int i = 1; i <= 3; ++i)
      if (orb(i, k) >= 0.5f) orb(i, k) -= 1.0f;
}

// Gives suborbit number s to the first unnumbered position that operator q
// maps position j onto.
void number_image(const Space_Group_Type& SpG, int q, int j, int s, int mult, const latx::barray2<float>& orb,
                  latx::barray1<int>& ind, std::string_view letter) {
  const vec3<float> y = image(SpG, q, column(orb, j));
  for (int l = 1; l <= mult; ++l)
    if (ind(l) == 0 && lattice_trans(column(orb, l) - y, letter)) {
      ind(l) = s;
      return;
    }
}

// The number of the operator (R, t), its translation taken modulo whole cells; 0 when none is.
int operator_number(const Space_Group_Type& SpG, const mat3<int>& R, const vec3<float>& t) {
  for (int k = 1; k <= operator_count(SpG); ++k) {
    const Sym_Oper_Type& op = SpG.SymOp(k);
    if (!(op.Rot_Mat == R)) continue;
    bool same = true;
    for (int i = 0; i < 3 && same; ++i) {
      const float d = t[i] - op.Transl[i];
      same = std::fabs(d - std::round(d)) < 1.0e-3f;
    }
    if (same) return k;
  }
  return 0;
}

// The number of the product of operators a and b (a after b).
int product_number(const Space_Group_Type& SpG, int a, int b) {
  const Sym_Oper_Type p = product_symop(SpG.SymOp(a), SpG.SymOp(b));
  return operator_number(SpG, p.Rot_Mat, p.Transl);
}

// The whole-cell translation that takes the image of x under operator k
// nearest to x, and whether every coordinate then lies within tolerance.
bool keeps_site(const Space_Group_Type& SpG, int k, const vec3<float>& x, float tolerance, vec3<float>& back) {
  const vec3<float> y = applyso(SpG.SymOp(k), x);
  bool kept = true;
  for (int i = 0; i < 3; ++i) {
    back[i] = std::round(x[i] - y[i]);
    if (!(std::fabs(y[i] + back[i] - x[i]) <= tolerance)) kept = false;
  }
  return kept;
}

}  // namespace

// Operators that each move x by less than the tolerance need not make a
// group: two of them together may move it by more (a position near two
// elements of symmetry), and an orbit counted by coinciding images then
// disagrees with the site group and with itself. The site group is taken as
// the group those operators generate, and the orbit as its cosets: operators
// g and g h (h of the site group) give one position. The site group is found
// for the position taken into the first cell, x0 = x - d with d whole, and
// listed in the order of get_stabilizer; the translation for x is L0 + d - R d.
Site_Symmetry_Type get_site_symmetry(const vec3<float>& x, const Space_Group_Type& SpG, float tolerance) {
  Site_Symmetry_Type site;
  const int n_ops = operator_count(SpG);
  if (n_ops < 1) return site;
  vec3<float> d{};
  if (std::all_of(x.begin(), x.end(), [](float c) { return std::isfinite(c) && std::fabs(c) < 1.0e6f; }))
    for (int k = 0; k < 3; ++k) d[k] = std::floor(x[k]);
  const vec3<float> x0 = x - d;
  std::vector<bool> in_group(static_cast<std::size_t>(n_ops) + 1, false);
  std::vector<int>& ops = site.ops;
  vec3<float> back{};
  ops.push_back(1);
  in_group[1] = true;
  for (int k = 2; k <= n_ops; ++k)
    if (keeps_site(SpG, k, x0, tolerance, back)) ops.push_back(k), in_group[static_cast<std::size_t>(k)] = true;
  for (std::size_t a = 0; a < ops.size(); ++a)
    for (std::size_t b = 0; b <= a; ++b)
      for (const int p : {product_number(SpG, ops[a], ops[b]), product_number(SpG, ops[b], ops[a])})
        if (p > 0 && !in_group[static_cast<std::size_t>(p)]) ops.push_back(p), in_group[static_cast<std::size_t>(p)] = true;
  std::vector<std::pair<vec3<float>, int>> listed;
  for (std::size_t s = 1; s < ops.size(); ++s) {
    keeps_site(SpG, ops[s], x0, tolerance, back);
    listed.push_back({back, ops[s]});
  }
  std::sort(listed.begin(), listed.end());
  site.translations.assign(1, vec3<float>{});
  for (std::size_t s = 0; s < listed.size(); ++s) {
    ops[s + 1] = listed[s].second;
    const mat3<int>& R = SpG.SymOp(ops[s + 1]).Rot_Mat;
    vec3<float> t = listed[s].first;
    for (int r = 1; r <= 3; ++r) {
      float rd = 0.0f;
      for (int c = 1; c <= 3; ++c) rd += static_cast<float>(R(r, c)) * d[c - 1];
      t[r - 1] += d[r - 1] - rd;
    }
    site.translations.push_back(t);
  }
  std::vector<bool> placed(static_cast<std::size_t>(n_ops) + 1, false);
  for (int k = 1; k <= n_ops; ++k) {
    if (placed[static_cast<std::size_t>(k)]) continue;
    for (const int h : ops)
      if (const int p = product_number(SpG, k, h); p > 0) placed[static_cast<std::size_t>(p)] = true;
    site.orbit.push_back(k == 1 ? x : image(SpG, k, x));
    site.generators.push_back(k);
  }
  return site;
}

int get_multip_pos(const vec3<float>& x, const Space_Group_Type& SpG) {
  return static_cast<int>(get_site_symmetry(x, SpG, multiplicity_tolerance).orbit.size());
}

float get_occ_site(const vec3<float>& x, const Space_Group_Type& SpG) {
  if (SpG.Multiplicity <= 0) return 0.0f;
  return static_cast<float>(get_multip_pos(x, SpG)) / static_cast<float>(SpG.Multiplicity);
}

void get_orbit(const vec3<float>& x, const Space_Group_Type& SpG, int& mult, latx::barray2<float>& orb,
               latx::barray1<int>* ptr, const bool* primitive, const bool* centred) {
  const std::string_view letter = primitive ? std::string_view(SpG.Latt_Symb) : std::string_view("P");
  std::vector<int> from;
  store_orbit(distinct_images(x, SpG, SpG.Latt_Symb, letter, &from), SpG.Multiplicity, mult, orb);
  if (ptr) {
    make_room(*ptr, std::max(SpG.Multiplicity, mult));
    for (int k = 1; k <= mult; ++k) (*ptr)(k) = from[k - 1];
  }
  if (centred) centre_coordinates(mult, orb);
}

// Each operator enters the stabilizer once, with the first translation that
// takes it back onto x: a position that no float holds to the tolerance (one
// far from the cell, where x + 1 rounds to x) or that is not finite (then
// nothing moves it by a measurable amount) cannot give more operators than
// the group has. The operators are sought for the position taken into the
// first cell, x0 = x - d with d whole: translations of -1 to 1 then reach
// every operator, where x itself (1/2 1 0 of R -3 m on rhombohedral axes, or
// a point cells away) needs translations of 2 or more. The translation for x
// is L0 + d - R d.
void get_stabilizer(const vec3<float>& x, const Space_Group_Type& SpG, int& order, latx::barray1<int>& ptr,
                    latx::barray2<float>& atr) {
  vec3<float> d{};
  if (std::all_of(x.begin(), x.end(), [](float c) { return std::isfinite(c) && std::fabs(c) < 1.0e6f; }))
    for (int k = 0; k < 3; ++k) d[k] = std::floor(x[k]);
  if (d != vec3<float>{}) {
    const vec3<float> x0{x[0] - d[0], x[1] - d[1], x[2] - d[2]};
    get_stabilizer(x0, SpG, order, ptr, atr);
    for (int k = 2; k <= order; ++k) {
      const mat3<int>& R = SpG.SymOp(ptr(k)).Rot_Mat;
      for (int r = 1; r <= 3; ++r) {
        float rd = 0.0f;
        for (int c = 1; c <= 3; ++c) rd += static_cast<float>(R(r, c)) * d[c - 1];
        atr(r, k) += d[r - 1] - rd;
      }
    }
    return;
  }
  const int n_ops = operator_count(SpG);
  make_room(ptr, std::max(n_ops, 1));
  make_room(atr, std::max(n_ops, 1));
  ptr.fill(0);
  atr.fill(0.0f);
  order = 1;
  ptr(1) = 1;
  std::vector<bool> taken(static_cast<std::size_t>(std::max(n_ops, 1)) + 1, false);
  // The image of x by each operator, made once for the 27 translations tried.
  std::vector<vec3<float>> images(static_cast<std::size_t>(std::max(n_ops, 1)) + 1);
  for (int n = 2; n <= n_ops; ++n) images[static_cast<std::size_t>(n)] = applyso(SpG.SymOp(n), x);
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int l = -1; l <= 1; ++l)
        for (int n = 2; n <= n_ops; ++n) {
          if (taken[static_cast<std::size_t>(n)]) continue;
          const vec3<float>& y = images[static_cast<std::size_t>(n)];
          const vec3<float> lt{static_cast<float>(i), static_cast<float>(j), static_cast<float>(l)};
          const float moved = std::fabs(y[0] + lt[0] - x[0]) + std::fabs(y[1] + lt[1] - x[1]) +
                              std::fabs(y[2] + lt[2] - x[2]);
          if (!(moved <= stabilizer_tolerance)) continue;
          taken[static_cast<std::size_t>(n)] = true;
          ptr(++order) = n;
          set_column(atr, order, lt);
        }
}

void get_suborbits(const vec3<float>& x, const Space_Group_Type& SpG, const latx::barray1<int>& sub, int& mult,
                   latx::barray2<float>& orb, latx::barray1<int>& ind, const bool* conventional) {
  const std::string_view letter = conventional ? std::string_view("P") : std::string_view(SpG.Latt_Symb);
  const int n_ops = operator_count(SpG);
  store_orbit(distinct_images(x, SpG, letter, letter), SpG.Multiplicity, mult, orb);
  make_room(ind, std::max(SpG.Multiplicity, mult));
  ind.fill(0);
  const int n_sub = std::min(static_cast<int>(sub.size()), n_ops);
  int s = 1;
  for (int j = 1; j <= mult; ++j) {
    if (ind(j) != 0) continue;
    for (int e = 0; e < n_sub; ++e) {
      const int q = sub(sub.lbound(1) + e);
      if (q < 1 || q > n_ops) break;
      number_image(SpG, q, j, s, mult, orb, ind, letter);
    }
    ++s;
  }
}

}  // namespace latx_crystallographic_symmetry
