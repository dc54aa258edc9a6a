// Generation of reflection lists: unique reflections of powder work, every
// reflection of a single-crystal shell, and the reflections of a magnetic group.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_reflections_utilities_internal.h"
#include "latx_string_utilities.h"

namespace latx_reflections_utilities {

namespace {

// One generated reflection.
struct generated {
  vec3<int> h{};
  int mult = 0;
  float s = 0.0f;
};

// Highest index of each kind that s <= smax allows: nint(2 a smax + 1).
vec3<int> index_box(const Cell_Type& cell, float smax) {
  vec3<int> m{};
  for (int i = 0; i < 3; ++i) m[i] = static_cast<int>(std::lround(2.0f * cell.lengths[i] * smax + 1.0f));
  return m;
}

bool listed(int n, std::initializer_list<int> numbers) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// Unique-axis letter of a monoclinic group from the first two characters of
// its setting choice (left-adjusted first when asked): the second after "-".
char setting_axis(const Space_Group_Type& group, bool left_adjust) {
  std::string lead = group.Setting_Choice.substr(0, 2);
  if (left_adjust) {
    const std::size_t first = lead.find_first_not_of(' ');
    lead = first == std::string::npos ? "" : lead.substr(first);
  }
  lead.resize(2, ' ');
  return lead[0] == '-' ? lead[1] : lead[0];
}

// Lowest index of each kind that the members of the asymmetric unit listed by
// the powder routines take, top being the highest; uni selects the bounds of
// the hkl_uni_ routines.
vec3<int> lowest_bounds(const Space_Group_Type& group, const vec3<int>& top, bool uni) {
  const int n = group.SG_Num;
  const int hmin = -top[0];
  const int kmin = -top[1];
  const int lmin = -top[2];
  // A group outside the table of class -31m has members with l < 0, as the
  // tabulated groups of that class.
  if (n < 1 || n > 230) return {hmin, kmin, latx_string_utilities::trim(group.Laue_Symb) == "-31m" ? lmin : 0};
  if (n <= 2) return {hmin, kmin, 0};
  if (n <= 15) {
    switch (setting_axis(group, !uni)) {
      case 'b':
      case 'c':
        return {hmin, 0, 0};
      case 'a':
        return {0, kmin, 0};
      default:
        return {uni ? 0 : hmin, 0, 0};
    }
  }
  if (n <= 142) return {0, 0, 0};
  if (n <= 148) return {0, kmin, 0};
  if (listed(n, {149, 151, 153, 157, 159, 162, 163})) return {0, 0, lmin};
  return {0, 0, 0};
}

// The s limits of the hkl_uni_ routines: d-spacings with code "r"/"R".
void s_limits(float lim1, float lim2, std::string_view code, float& smin, float& smax) {
  const float lo = std::min(lim1, lim2);
  const float hi = std::max(lim1, lim2);
  if (!code.empty() && (code[0] == 'r' || code[0] == 'R')) {
    smin = 1.0f / (2.0f * hi);
    smax = 1.0f / (2.0f * lo);
  } else {
    smin = lo;
    smax = hi;
  }
}

// The highest hexagonal indices of the reflections of an index box on
// rhombohedral axes.
vec3<int> hexagonal_box(const vec3<int>& top) {
  return {top[0] + top[1], top[1] + top[2], top[0] + top[1] + top[2]};
}

// The values of index f, the other two indices (at a and b) fixed, for which
// s may reach no more than smax: the roots of the quadratic s(x) = smax in
// double precision, widened by a relative 1e-4 in s^2 and one index on each
// side, so that every index the single-precision s test would keep lies
// within them. Whole when the metric has no positive g(f, f).
struct index_range {
  int lo;
  int hi;
};

index_range sphere_range(const Cell_Type& cell, float smax, const vec3<int>& h, int f, index_range whole) {
  const int a = (f + 1) % 3;
  const int b = (f + 2) % 3;
  auto g = [&](int i, int j) { return static_cast<double>(cell.GR(i + 1, j + 1)); };
  const double gff = g(f, f);
  if (!(gff > 0.0)) return whole;
  const double ha = h[a];
  const double hb = h[b];
  const double linear = g(f, a) * ha + g(f, b) * hb;
  const double constant = g(a, a) * ha * ha + g(b, b) * hb * hb + 2.0 * g(a, b) * ha * hb;
  const double limit = 4.0 * static_cast<double>(smax) * static_cast<double>(smax) * (1.0 + 1.0e-4) + 1.0e-9;
  const double centre = -linear / gff;
  const double discriminant = linear * linear - gff * (constant - limit);
  const double half = discriminant > 0.0 ? std::sqrt(discriminant) / gff : 0.0;
  if (!std::isfinite(centre) || !std::isfinite(half)) return whole;
  const double lo = std::floor(centre - half) - 1.0;
  const double hi = std::ceil(centre + half) + 1.0;
  return {lo > whole.lo ? static_cast<int>(lo) : whole.lo, hi < whole.hi ? static_cast<int>(hi) : whole.hi};
}

// Index j of the image h R of a reflection under a rotation (stored by
// columns: column j holds r(1..3, j)).
inline int image_index(const vec3<int>& h, const mat3<int>& r, int j) {
  const int* c = r.e.data() + 3 * j;
  return h[0] * c[0] + h[1] * c[1] + h[2] * c[2];
}

inline vec3<int> image_of(const vec3<int>& h, const mat3<int>& r) {
  return {image_index(h, r, 0), image_index(h, r, 1), image_index(h, r, 2)};
}

// h R = h, index by index.
inline bool keeps(const mat3<int>& r, const vec3<int>& h) {
  return image_index(h, r, 0) == h[0] && image_index(h, r, 1) == h[1] && image_index(h, r, 2) == h[2];
}

inline bool same_indices(const vec3<int>& a, const vec3<int>& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// What the generators test of a group, prepared once per call: the operators
// grouped by rotation (each rotation with the translations of every operator
// that has it, so that a reflection meets every operator as hkl_absenti
// tests it, the rotation once), the rotations of the reduced set for the
// multiplicities, and the asymmetric unit.
class group_tests {
 public:
  explicit group_tests(const Space_Group_Type& group)
      : region_(internal::resolved_asu(group)),
        centric_(group.Centre_Kind == 0 || group.Centre_Kind == 2) {
    for (int i = 1; i <= group.Multiplicity; ++i) {
      const Sym_Oper_Type& op = group.SymOp(i);
      const auto at = std::find(rotations_.begin(), rotations_.end(), op.Rot_Mat);
      if (at == rotations_.end()) {
        rotations_.push_back(op.Rot_Mat);
        translations_.emplace_back(1, op.Transl);
      } else {
        translations_[static_cast<std::size_t>(at - rotations_.begin())].push_back(op.Transl);
      }
    }
    for (int j = 1; j <= group.Num_Red_Ops; ++j) reduced_.push_back(group.SymOp(j).Rot_Mat);
  }

  // hkl_absenti(h, group): an operator keeps h and shifts its phase by other
  // than whole cycles.
  bool absent(const vec3<int>& h) const {
    for (std::size_t r = 0; r < rotations_.size(); ++r) {
      if (!keeps(rotations_[r], h)) continue;
      for (const vec3<float>& t : translations_[r]) {
        const float x = t[0] * static_cast<float>(h[0]) + t[1] * static_cast<float>(h[1]) +
                        t[2] * static_cast<float>(h[2]);
        if (std::abs(x - std::round(x)) > refl_tolerance) return true;
      }
    }
    return false;
  }

  // hkl_multi(h, group, friedel): the distinct images under the reduced set,
  // an image whose negative is listed merged with it and the count doubled
  // when the equivalents include the negatives.
  int multiplicity(const vec3<int>& h, bool friedel) const {
    const bool doubled = friedel || centric_;
    images_.assign(1, h);
    for (std::size_t j = 1; j < reduced_.size(); ++j) {
      const vec3<int> k = image_of(h, reduced_[j]);
      const vec3<int> minus_k{-k[0], -k[1], -k[2]};
      const bool known = std::any_of(images_.begin(), images_.end(), [&](const vec3<int>& listed) {
        return same_indices(k, listed) || (doubled && same_indices(minus_k, listed));
      });
      if (!known) images_.push_back(k);
    }
    const int m = static_cast<int>(images_.size());
    return doubled ? 2 * m : m;
  }

  // v lies in the group's asymmetric unit and within the lowest bounds of the
  // powder loops, which a group on rhombohedral axes applies to the hexagonal
  // indices of v.
  bool region_member(const vec3<int>& v, const vec3<int>& low) const {
    if (!same_indices(internal::asu_hkl(v, region_), v)) return false;
    const vec3<int> x = region_.rhombohedral ? internal::hexagonal_indices(v) : v;
    return x[0] >= low[0] && x[1] >= low[1] && x[2] >= low[2];
  }

  // Whether a reflection of the powder loops is kept: a member of the region;
  // with mates also the Friedel mate of a member, unless symmetry makes it an
  // equivalent of that member.
  bool powder_keeps(const vec3<int>& h, const vec3<int>& low, bool mates) const {
    if (region_member(h, low)) return true;
    const vec3<int> mate{-h[0], -h[1], -h[2]};
    return mates && region_member(mate, low) && !equivalent(h, mate);
  }

  // hkl_equivi(h1, h2, group): h2 is an image of h1 under the reduced set or,
  // in a centric group, the negative of one.
  bool equivalent(const vec3<int>& h1, const vec3<int>& h2) const {
    for (const mat3<int>& r : reduced_) {
      const vec3<int> k = image_of(h1, r);
      if (same_indices(h2, k) || (centric_ && same_indices(h2, {-k[0], -k[1], -k[2]}))) return true;
    }
    return false;
  }

  bool rhombohedral() const { return region_.rhombohedral; }

 private:
  internal::asu_region region_;
  bool centric_;
  std::vector<mat3<int>> rotations_;
  std::vector<std::vector<vec3<float>>> translations_;
  std::vector<mat3<int>> reduced_;
  mutable std::vector<vec3<int>> images_;
};

// The unique reflections of smin <= s <= smax in loop order, at most capacity.
// The loops start from the lowest bounds, or run over the whole index box
// when the hkl_uni_ routines without Friedel's law list the mates of the
// members too, and on rhombohedral axes, where the bounds hold for the
// hexagonal indices. The asymmetric unit is tested before the absences.
std::vector<generated> powder_reflections(const Cell_Type& cell, const Space_Group_Type& group, bool friedel,
                                          float smin, float smax, bool uni, std::size_t capacity) {
  const group_tests tests(group);
  const vec3<int> top = index_box(cell, smax);
  const bool rhombohedral = tests.rhombohedral();
  const bool mates = uni && !friedel;
  const vec3<int> low = lowest_bounds(group, rhombohedral ? hexagonal_box(top) : top, uni);
  const vec3<int> start = mates || rhombohedral ? vec3<int>{-top[0], -top[1], -top[2]} : low;
  std::vector<generated> found;
  for (int h = start[0]; h <= top[0]; ++h)
    for (int k = start[1]; k <= top[1]; ++k) {
      const index_range l_range = sphere_range(cell, smax, {h, k, 0}, 2, {start[2], top[2]});
      for (int l = l_range.lo; l <= l_range.hi; ++l) {
        const vec3<int> hkl{h, k, l};
        if (h == 0 && k == 0 && l == 0) continue;
        const float s = hs_i(hkl, cell);
        if (s < smin || s > smax || !tests.powder_keeps(hkl, low, mates) || tests.absent(hkl)) continue;
        if (found.size() + 1 > capacity) return found;
        found.push_back({hkl, tests.multiplicity(hkl, friedel), s});
      }
    }
  return found;
}

// The reflections ordered by s (ascending, as sort_r orders them) unless no_order.
std::vector<generated> ordered(const std::vector<generated>& found, std::optional<bool> no_order) {
  if (no_order.value_or(false) || found.empty()) return found;
  const int n = static_cast<int>(found.size());
  std::vector<float> s(found.size());
  std::vector<int> indx(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) s[i] = found[i].s;
  latx_math_general::sort_r(s, n, indx);
  std::vector<generated> sorted;
  for (int i : indx) sorted.push_back(found[static_cast<std::size_t>(i - 1)]);
  return sorted;
}

std::vector<generated> unique_reflections(const Cell_Type& cell, const Space_Group_Type& group, bool friedel,
                                          float lim1, float lim2, std::string_view code, std::size_t capacity,
                                          std::optional<bool> no_order) {
  float smin = 0.0f;
  float smax = 0.0f;
  s_limits(lim1, lim2, code, smin, smax);
  return ordered(powder_reflections(cell, group, friedel, smin, smax, true, capacity), no_order);
}

// Loop order of the single-crystal routines: a permutation of 1, 2, 3, fastest
// index first; anything else gives the default (3, 2, 1).
vec3<int> loop_order(std::optional<vec3<int>> ord) {
  if (!ord) return {3, 2, 1};
  vec3<int> sorted = *ord;
  std::sort(sorted.begin(), sorted.end());
  return sorted == vec3<int>{1, 2, 3} ? *ord : vec3<int>{3, 2, 1};
}

// Every reflection of the shell that is not absent, at most capacity.
std::vector<generated> sxtal_reflections(const Cell_Type& cell, const Space_Group_Type& group, float smin,
                                         float smax, std::optional<vec3<int>> ord,
                                         std::optional<index_limits> hlim, std::size_t capacity) {
  const vec3<int> top = index_box(cell, smax);
  index_limits range{};
  for (int i = 1; i <= 3; ++i) {
    range(i, 1) = hlim ? (*hlim)(i, 1) : -top[i - 1];
    range(i, 2) = hlim ? (*hlim)(i, 2) : top[i - 1];
  }
  const vec3<int> order = loop_order(ord);
  const int slow = order[2];
  const int middle = order[1];
  const int fast = order[0];
  const group_tests tests(group);
  std::vector<generated> found;
  vec3<int> h{};
  int& hs = h[slow - 1];
  int& hm = h[middle - 1];
  int& hf = h[fast - 1];
  for (hs = range(slow, 1); hs <= range(slow, 2); ++hs)
    for (hm = range(middle, 1); hm <= range(middle, 2); ++hm) {
      const index_range f_range = sphere_range(cell, smax, h, fast - 1, {range(fast, 1), range(fast, 2)});
      for (hf = f_range.lo; hf <= f_range.hi; ++hf) {
        if (h == vec3<int>{}) continue;
        const float s = hs_i(h, cell);
        if (s < smin || s > smax || tests.absent(h)) continue;
        if (found.size() + 1 > capacity) return found;
        found.push_back({h, tests.multiplicity(h, false), s});
      }
    }
  return found;
}

std::size_t box_size(const vec3<int>& top) {
  return static_cast<std::size_t>(2 * top[0] + 1) * static_cast<std::size_t>(2 * top[1] + 1) *
         static_cast<std::size_t>(2 * top[2] + 1);
}

// The array given zero records, then the found reflections' h, mult and s.
void fill_list(const std::vector<generated>& found, Reflection_List_Type& list) {
  list.nref = static_cast<int>(found.size());
  list.Ref.allocate(latx::bounds{1, list.nref});
  for (int i = 1; i <= list.nref; ++i) {
    list.Ref(i).h = found[static_cast<std::size_t>(i - 1)].h;
    list.Ref(i).mult = found[static_cast<std::size_t>(i - 1)].mult;
    list.Ref(i).s = found[static_cast<std::size_t>(i - 1)].s;
  }
}

// Clears the caller's array and stores the found reflections from element 1.
void fill_reflect(const std::vector<generated>& found, int& num, latx::barray1<Reflect_Type>& list) {
  list.fill(Reflect_Type{});
  latx::vec1 out(list);
  num = static_cast<int>(found.size());
  for (int i = 1; i <= num; ++i) {
    const generated& g = found[static_cast<std::size_t>(i - 1)];
    out(i) = Reflect_Type{g.h, g.mult, g.s, 0};
  }
}

// ------------------------------------------------------- magnetic generation

int positive_indices(const vec3<int>& h) {
  return static_cast<int>(std::count_if(h.begin(), h.end(), [](int x) { return x > 0; }));
}

// The reflections of the sphere s <= smax that the centring allows.
std::vector<generated> magnetic_sphere(const Cell_Type& cell, const Magnetic_Space_Group_Type& group,
                                       float smax) {
  const vec3<int> top = index_box(cell, smax);
  const std::size_t capacity = box_size(top);
  std::vector<generated> found;
  for (int h = -top[0]; h <= top[0]; ++h)
    for (int k = -top[1]; k <= top[1]; ++k)
      for (int l = -top[2]; l <= top[2]; ++l) {
        const vec3<int> hkl{h, k, l};
        if (hkl == vec3<int>{}) continue;
        const float s = hs_i(hkl, cell);
        if (s > smax || hkl_lat_absent(hkl, group.lattice_translations, group.lattice_point_count)) continue;
        if (found.size() + 1 > capacity) return found;
        found.push_back({hkl, 0, s});
      }
  return found;
}

// Groups the reflections (sorted by s) into sets of equivalents; each set is
// one generated entry: its representative, multiplicity and s.
std::vector<generated> equivalent_sets(const std::vector<generated>& sorted,
                                       const Magnetic_Space_Group_Type& group) {
  constexpr float same_s = 0.000001f;
  std::vector<int> label(sorted.size(), 0);
  std::vector<generated> sets;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (label[i] != 0) continue;
    sets.push_back({sorted[i].h, 1, sorted[i].s});
    label[i] = static_cast<int>(sets.size());
    generated& set = sets.back();
    int best = positive_indices(sorted[i].h);
    for (std::size_t j = i + 1; j < sorted.size() && std::abs(sorted[j].s - sorted[i].s) <= same_s; ++j) {
      if (label[j] != 0 || !hkl_equiv_sh(sorted[i].h, sorted[j].h, group)) continue;
      label[j] = label[i];
      ++set.mult;
      if (positive_indices(sorted[j].h) > best) {
        best = positive_indices(sorted[j].h);
        set.h = sorted[j].h;
        set.s = sorted[j].s;
      }
    }
    if (set.h[0] < 0) set.h = {-set.h[0], -set.h[1], -set.h[2]};
  }
  return sets;
}

}  // namespace

void hkl_gen(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1, float lim2,
             int& num, latx::barray1<Reflect_Type>& list) {
  const std::vector<generated> found = powder_reflections(cell, group, friedel, std::min(lim1, lim2),
                                                          std::max(lim1, lim2), false, list.size());
  fill_reflect(found, num, list);
}

void hkl_uni_reflect(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1,
                     float lim2, std::string_view code, int& num, latx::barray1<Reflect_Type>& list,
                     std::optional<bool> no_order) {
  fill_reflect(unique_reflections(cell, group, friedel, lim1, lim2, code, list.size(), no_order), num, list);
}

void hkl_uni_reflection(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1,
                        float lim2, std::string_view code, int& num,
                        latx::barray1<Reflection_Record_Type>& list, std::optional<bool> no_order) {
  const std::vector<generated> found =
      unique_reflections(cell, group, friedel, lim1, lim2, code, list.size(), no_order);
  latx::vec1 out(list);
  num = static_cast<int>(found.size());
  for (int i = 1; i <= num; ++i) {
    out(i).h = found[static_cast<std::size_t>(i - 1)].h;
    out(i).mult = found[static_cast<std::size_t>(i - 1)].mult;
    out(i).s = found[static_cast<std::size_t>(i - 1)].s;
  }
}

void hkl_uni_refllist(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1,
                      float lim2, std::string_view code, int maxref, Reflection_List_Type& list,
                      std::optional<bool> no_order) {
  list.Ref.deallocate();
  const std::size_t capacity = static_cast<std::size_t>(std::max(maxref, 0));
  fill_list(unique_reflections(cell, group, friedel, lim1, lim2, code, capacity, no_order), list);
}

void hkl_gen_sxtal_reflection(const Cell_Type& cell, const Space_Group_Type& group, float smin, float smax,
                              int& num, latx::barray1<Reflect_Type>& list, std::optional<vec3<int>> ord,
                              std::optional<index_limits> hlim) {
  fill_reflect(sxtal_reflections(cell, group, smin, smax, ord, hlim, list.size()), num, list);
}

void hkl_gen_sxtal_list(const Cell_Type& cell, const Space_Group_Type& group, float smin, float smax,
                        int& num, Reflection_List_Type& list, std::optional<vec3<int>> ord,
                        std::optional<index_limits> hlim) {
  list.Ref.deallocate();
  const std::size_t capacity = box_size(index_box(cell, smax));
  fill_list(sxtal_reflections(cell, group, smin, smax, ord, hlim, capacity), list);
  num = list.nref;
}

void hkl_gen_shub(const Cell_Type& cell, const Magnetic_Space_Group_Type& group, float smax, int& num,
                  latx::barray1<Reflect_Type>& list) {
  list.deallocate();
  std::vector<Reflect_Type> kept;
  for (const generated& set : equivalent_sets(ordered(magnetic_sphere(cell, group, smax), false), group)) {
    const bool nuclear_absent = hkl_absent_sh(set.h, group);
    const bool magnetic_absent = mhkl_absent(set.h, group);
    if (nuclear_absent && magnetic_absent) continue;
    const int code = nuclear_absent ? 1 : magnetic_absent ? 0 : 2;
    kept.push_back({set.h, set.mult, set.s, code});
  }
  num = static_cast<int>(kept.size());
  list.allocate(latx::bounds{1, num});
  for (int i = 1; i <= num; ++i) list(i) = kept[static_cast<std::size_t>(i - 1)];
}

}  // namespace latx_reflections_utilities
