// Helpers shared by the sources of the reflection module (not part of its
// contract): the trigonal groups on rhombohedral axes, whose asymmetric units
// and powder loop bounds are those of the hexagonal axes of the same lattice.
#ifndef LATX_REFLECTIONS_UTILITIES_INTERNAL_H
#define LATX_REFLECTIONS_UTILITIES_INTERNAL_H

#include <algorithm>

#include "latx_reflections_utilities.h"

namespace latx_reflections_utilities::internal {

// A trigonal group on rhombohedral axes: its threefold axis runs along
// [111], the rotation z,x,y. A group outside the table is trigonal by its
// Laue class.
inline bool rhombohedral_axes(const Space_Group_Type& group) {
  const bool tabulated = group.SG_Num >= 1 && group.SG_Num <= 230;
  if (tabulated ? group.SG_Num < 143 || group.SG_Num > 167 : group.Laue_Symb.compare(0, 2, "-3") != 0) return false;
  const mat3<int> zxy{{0, 1, 0, 0, 0, 1, 1, 0, 0}};
  const int n = std::min(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  for (int i = 1; i <= n; ++i)
    if (group.SymOp(i).Rot_Mat == zxy) return true;
  return false;
}

// The indices of a reflection on rhombohedral axes a1, a2, a3 referred to
// the hexagonal axes of the obverse cell, a = a1 - a2, b = a2 - a3,
// c = a1 + a2 + a3. They satisfy -h + k + l = 3n, the condition of the
// obverse centring.
inline vec3<int> hexagonal_indices(const vec3<int>& h) {
  return {h[0] - h[1], h[1] - h[2], h[0] + h[1] + h[2]};
}

// A reciprocal asymmetric unit resolved once for a group: the test of its
// region of index space (null when the group has none) and whether the group
// is on rhombohedral axes, whose region is that of the hexagonal indices.
using region_test = bool (*)(int h, int k, int l);
struct asu_region {
  region_test inside = nullptr;
  bool rhombohedral = false;
};

// The region asu_hkl applies for the group.
asu_region resolved_asu(const Space_Group_Type& group);
// asu_hkl(h, group) for the region of the group.
vec3<int> asu_hkl(const vec3<int>& h, const asu_region& region);

}  // namespace latx_reflections_utilities::internal

#endif
