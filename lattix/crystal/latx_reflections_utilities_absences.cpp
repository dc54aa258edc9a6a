// Systematic absences, equivalent reflections and multiplicities, for space
// groups and magnetic groups.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_reflections_utilities.h"

namespace latx_reflections_utilities {

namespace {

constexpr double two_pi = 6.283185307179586;

bool same(const vec3<int>& a, const vec3<int>& b) { return hkl_equali(a, b); }
bool same(const vec3<float>& a, const vec3<float>& b) { return hkl_equalr(a, b); }
vec3<int> image(const vec3<int>& h, const mat3<int>& r) { return hr_i(h, r); }
vec3<float> image(const vec3<float>& h, const mat3<int>& r) { return hr_r(h, r); }

template <class T>
vec3<T> negative(const vec3<T>& h) {
  return {-h[0], -h[1], -h[2]};
}

template <class T>
float dot_product(const vec3<float>& t, const vec3<T>& h) {
  return t[0] * static_cast<float>(h[0]) + t[1] * static_cast<float>(h[1]) + t[2] * static_cast<float>(h[2]);
}

// The phase h.t is not an integer.
template <class T>
bool non_integral_phase(const vec3<float>& t, const vec3<T>& h) {
  const float x = dot_product(t, h);
  return std::abs(x - std::round(x)) > refl_tolerance;
}

// cos(2 pi x) rounded to the nearest integer: +1, 0 or -1 for the phases met here.
long rounded_cosine(float x) {
  return std::lround(static_cast<float>(std::cos(two_pi * static_cast<double>(x))));
}

template <class T>
bool absent(const vec3<T>& h, int multiplicity, const latx::barray1<Sym_Oper_Type>& ops) {
  for (int i = 1; i <= multiplicity; ++i)
    if (same(image(h, ops(i).Rot_Mat), h) && non_integral_phase(ops(i).Transl, h)) return true;
  return false;
}

// A centric group relates h and -h wherever its centre lies. The records the
// symmetry library builds list the inversion partners after the reduced set
// (a fixed operator list holds them among its own operators), so the
// negatives of the images under the reduced set stand for them.
bool centric(const Space_Group_Type& group) { return group.Centre_Kind == 0 || group.Centre_Kind == 2; }

// With the inversion or Friedel's law, the negatives count among the equivalents.
bool with_negatives(const Space_Group_Type& group, bool friedel) { return friedel || centric(group); }

template <class T>
bool equivalent(const vec3<T>& h1, const vec3<T>& h2, const Space_Group_Type& group, bool friedel) {
  const bool negatives = with_negatives(group, friedel);
  for (int i = 1; i <= group.Num_Red_Ops; ++i) {
    const vec3<T> k = image(h1, group.SymOp(i).Rot_Mat);
    if (same(h2, k) || (negatives && same(h2, negative(k)))) return true;
  }
  return false;
}

// The distinct images of h under the reduced set, in operator order, h first;
// with merge_negatives an image whose negative is listed counts as listed.
template <class T>
int distinct_images(const vec3<T>& h, const Space_Group_Type& group, bool merge_negatives,
                    std::vector<vec3<T>>& images) {
  images.assign(1, h);
  for (int j = 2; j <= group.Num_Red_Ops; ++j) {
    const vec3<T> k = image(h, group.SymOp(j).Rot_Mat);
    bool known = false;
    for (const vec3<T>& listed : images)
      if (same(k, listed) || (merge_negatives && same(k, negative(listed)))) known = true;
    if (!known) images.push_back(k);
  }
  return static_cast<int>(images.size());
}

// Images and their negatives are merged and the count doubled when the
// equivalents include the negatives. Otherwise every distinct image counts, a
// negative among them too.
template <class T>
int multiplicity_of(const vec3<T>& h, const Space_Group_Type& group, bool friedel) {
  const bool doubled = with_negatives(group, friedel);
  std::vector<vec3<T>> images;
  const int m = distinct_images(h, group, doubled, images);
  return doubled ? 2 * m : m;
}

// The list holds the images counted by multiplicity_of, then their negatives
// when the count is doubled.
template <class T>
void equivalents_list(const vec3<T>& h, const Space_Group_Type& group, bool friedel, int& mult,
                      latx::barray2<T>& list) {
  const int nred = group.Num_Red_Ops;
  const int columns = 2 * std::max(nred, 1);  // h and its negative even for an empty group
  if (!list.allocated() || list.extent(1) < 3 || list.extent(2) < columns)
    list.allocate(latx::bounds{1, 3}, latx::bounds{1, columns});
  latx::mat1 out(list);
  for (int j = 1; j <= 2 * nred; ++j)
    for (int i = 1; i <= 3; ++i) out(i, j) = T{};
  const bool doubled = with_negatives(group, friedel);
  std::vector<vec3<T>> images;
  const int m = distinct_images(h, group, doubled, images);
  mult = doubled ? 2 * m : m;
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= 3; ++i) {
      out(i, j) = images[j - 1][i - 1];
      if (doubled) out(i, m + j) = -images[j - 1][i - 1];
    }
}

// Magnetic groups of type 4: a magnetic reflection needs an anti-translation
// that shifts its phase by half a cycle.
bool magnetic_absent_by_anti_translations(const vec3<int>& h, const Magnetic_Space_Group_Type& group) {
  for (int j = 1; j <= group.anti_translation_count; ++j) {
    const vec3<float> a{group.anti_translations(1, j), group.anti_translations(2, j),
                        group.anti_translations(3, j)};
    if (rounded_cosine(dot_product(a, h)) == -1) return false;
  }
  return true;
}

// Magnetic groups of types 1 and 3: the traces of the moment rotations that
// keep h, weighted by their phase factors, must not cancel.
bool magnetic_absent_by_operators(const vec3<int>& h, const Magnetic_Space_Group_Type& group) {
  long sum = 0;
  for (int i = 1; i <= group.reduced_op_count; ++i) {
    const mat3<int>& m = group.mag_ops(i).rotation;
    if (hr_i(h, m) != h) continue;
    sum += rounded_cosine(dot_product(group.ops(i).Transl, h)) * (m(1, 1) + m(2, 2) + m(3, 3));
  }
  return sum == 0;
}

}  // namespace

bool hkl_absenti(const vec3<int>& h, const Space_Group_Type& group) {
  return absent(h, group.Multiplicity, group.SymOp);
}

bool hkl_absentr(const vec3<float>& h, const Space_Group_Type& group) {
  return absent(h, group.Multiplicity, group.SymOp);
}

// Every centring vector is tried: the second alone, (0, 1/2, 1/2) of an F
// lattice, let (1, 0, 0) pass.
bool hkl_lat_absent(const vec3<int>& h, const latx::barray2<float>& latt, int n) {
  if (n < 2 || !latt.allocated()) return false;
  latx::mat1 c(latt);
  const int columns = std::min(n, latt.lbound(2) + static_cast<int>(latt.size() / 3) - 1);
  for (int j = 2; j <= columns; ++j)
    if (non_integral_phase(vec3<float>{c(1, j), c(2, j), c(3, j)}, h)) return true;
  return false;
}

bool hkl_equivi(const vec3<int>& h1, const vec3<int>& h2, const Space_Group_Type& group,
                std::optional<bool> friedel) {
  return equivalent(h1, h2, group, friedel.value_or(false));
}

bool hkl_equivr(const vec3<float>& h1, const vec3<float>& h2, const Space_Group_Type& group,
                std::optional<bool> friedel) {
  return equivalent(h1, h2, group, friedel.value_or(false));
}

int hkl_multi(const vec3<int>& h, const Space_Group_Type& group, bool friedel) {
  return multiplicity_of(h, group, friedel);
}

int hkl_multr(const vec3<float>& h, const Space_Group_Type& group, bool friedel) {
  return multiplicity_of(h, group, friedel);
}

void hkl_equiv_listi(const vec3<int>& h, const Space_Group_Type& group, bool friedel, int& mult,
                     latx::barray2<int>& list) {
  equivalents_list(h, group, friedel, mult, list);
}

void hkl_equiv_listr(const vec3<float>& h, const Space_Group_Type& group, bool friedel, int& mult,
                     latx::barray2<float>& list) {
  equivalents_list(h, group, friedel, mult, list);
}

bool hkl_absent_sh(const vec3<int>& h, const Magnetic_Space_Group_Type& group) {
  return absent(h, group.multiplicity, group.ops);
}

bool hkl_equiv_sh(const vec3<int>& h1, const vec3<int>& h2, const Magnetic_Space_Group_Type& group) {
  for (int i = 1; i <= group.reduced_op_count; ++i) {
    const vec3<int> k = hr_i(h1, group.ops(i).Rot_Mat);
    if (h2 == k || h2 == negative(k)) return true;
  }
  return false;
}

bool mhkl_absent(const vec3<int>& h, const Magnetic_Space_Group_Type& group) {
  switch (group.group_kind) {
    case 1:
    case 3:
      return magnetic_absent_by_operators(h, group);
    case 2:
      return true;
    case 4:
      return magnetic_absent_by_anti_translations(h, group);
    default:
      return false;
  }
}

}  // namespace latx_reflections_utilities
