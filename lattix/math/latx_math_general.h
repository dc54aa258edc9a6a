// General numerical routines of the library: degree trigonometry, special
// functions, integer arithmetic, tolerance tests, searches, norms and matrix
// parts, linear algebra (eigen-decomposition, determinants, LU, inversion, rank,
// singular value decomposition), sorts, splines and exchanges.
//
// Module state: routines that can fail clear err_mathgen/err_mathgen_mess on
// entry, set them on failure and return; callers test err_mathgen afterwards.
#ifndef LATX_MATH_GENERAL_H
#define LATX_MATH_GENERAL_H

#include <string>
#include <string_view>

namespace latx_math_general {

// ---------------------------------------------------------------- module state

inline bool err_mathgen = false;                  // last failing routine set it
inline std::string err_mathgen_mess(150, ' ');    // its message, blank-padded to 150
inline float epsg = 1.0e-5f;                      // tolerance of the comparison tests

// Clears the error flag and blanks the message.
inline void init_err_mathgen() {
  err_mathgen = false;
  err_mathgen_mess.assign(150, ' ');
}
// Raises the error flag with a message, blank-padded or cut to 150 characters.
inline void set_err_mathgen(std::string_view message) {
  err_mathgen = true;
  err_mathgen_mess.assign(message.substr(0, 150));
  err_mathgen_mess.resize(150, ' ');
}
// Sets the comparison tolerance (no check of sign or size).
inline void set_epsg(float eps) { epsg = eps; }
// Restores the default comparison tolerance 1.0e-5.
inline void set_epsg_default() { epsg = 1.0e-5f; }

// ------------------------------------- trigonometry, special functions, tests,
// ------------------------------------- searches, norms and matrix parts

// ------------------------------------- linear algebra

// ------------------------------------- sorts, splines and exchanges

}  // namespace latx_math_general

#endif
