// Helpers shared by the sources of the crystal family (not part of any
// module's contract): the 3-D array operations in use here and the length of
// a 3-vector.
#ifndef LATX_CRYSTAL_INTERNAL_H
#define LATX_CRYSTAL_INTERNAL_H

#include <cmath>

#include "latx_math_3d.h"

namespace latx_crystal_internal {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

using latx_math_3d::column;
using latx_math_3d::dot_product;
using latx_math_3d::identity3;
using latx_math_3d::matmul;
using latx_math_3d::row;
using latx_math_3d::set_row;
using latx_math_3d::transpose;

// Euclidean length of a 3-vector.
template <class T>
T norm(const vec3<T>& a) {
  return std::sqrt(dot_product(a, a));
}

}  // namespace latx_crystal_internal

#endif
