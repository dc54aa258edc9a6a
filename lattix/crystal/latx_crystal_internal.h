// Helpers shared by the sources of the crystal family (not part of any
// module's contract): the 3-D array operations in use here, the length of a
// 3-vector and fixed-width module messages.
#ifndef LATX_CRYSTAL_INTERNAL_H
#define LATX_CRYSTAL_INTERNAL_H

#include <cmath>
#include <string>
#include <string_view>

#include "latx_math_3d.h"

namespace latx_crystal_internal {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// The message blank-padded or cut to 150 characters.
inline std::string message150(std::string_view text) {
  std::string m(text.substr(0, 150));
  m.resize(150, ' ');
  return m;
}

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
