// Element colours and radii of the structure viewer, and its helpers on
// single-precision 3-vectors. Pure functions, no state.
//
// An element symbol is two characters in which case and the blank count:
// "H " (a capital and a blank), "Fe" or "FE"; a shorter text is padded with
// blanks and a longer one cut to two. A symbol of no element (small
// letters, a capital followed by a digit or a sign, two blanks) takes the
// default colour (0.5, 0.5, 0.5, 1) and radius 1. A radius is the factor
// of the unit sphere of 0.3 angstrom that draws the atom.
#ifndef TDW_ELEMENTS_H
#define TDW_ELEMENTS_H

#include <array>
#include <string_view>

#include "latx_math_3d.h"

namespace tdw_elements {

using latx_math_3d::vec3;

// Red, green, blue and alpha, each in 0..1.
using colour4 = std::array<float, 4>;

// Length, azimuth and elevation (degrees) of a vector.
struct Direction_Angles {
  float r = 0.0f;
  float azimuth = 0.0f;
  float elevation = 0.0f;
};

// The colour of the element of the symbol, alpha 1.
colour4 element_colour(std::string_view symbol);
// The radius factor of the element of the symbol.
float element_radius(std::string_view symbol);

// v divided by its length; the zero vector stays zero.
vec3<float> unit_vector(const vec3<float>& v);
// The Euclidean length of v.
float vector_length(const vec3<float>& v);
// The scalar product of a and b.
float dot_product(const vec3<float>& a, const vec3<float>& b);
// Length r, azimuth atan2(y, x) and elevation 90 - acos(z / r), both in degrees (0 and 90 when
// undefined): rotating +x by the azimuth about z, then by minus the elevation about y, turns it
// onto v.
Direction_Angles direction_angles(const vec3<float>& v);

}  // namespace tdw_elements

#endif
