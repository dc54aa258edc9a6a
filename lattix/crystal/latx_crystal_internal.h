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

namespace latx_crystal_metrics::detail {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// The angles as set_crystal_cell keeps them: one below 1e-5 degrees is 90.
vec3<float> kept_angles(const vec3<float>& angles);

// Whether set_crystal_cell, given the six parameters without a frame, builds
// a cell: false, with its error " Bad cell parameters " raised, when the
// orthogonalisation matrix of the cell is singular. Nothing else is built.
bool takes_cell(const vec3<float>& lengths, const vec3<float>& angles);

}  // namespace latx_crystal_metrics::detail

#endif
