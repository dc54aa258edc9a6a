// The tables of exp(z) E1(z) in the upper half plane that
// tof_profiles::expi_e1 evaluates (made by scripts/gen_tof_expint_table.py,
// which states and checks how the plane is cut and the error of each piece).
//
// For 2 <= |z| < 32 sqrt 2, ring k holds 2^(k+2) <= |z|^2 < 2^(k+3) and
// sector j of a ring holds 1 - j/8 >= x / (|x| + y) > 1 - (j+1)/8. A sector
// takes the Gauss-Laguerre rule of -terms points when terms < 0, else the
// Taylor polynomial sum c_k (z - z0)^k, k < terms, about z0 = (x0, y0), with
// c_k = Coefficients[first + k].
#ifndef TOF_EXPINT_TABLE_H
#define TOF_EXPINT_TABLE_H

#include <array>

namespace tof_expint_table {

inline constexpr int Rings = 9, Sectors_Per_Ring = 16;

// A node t and weight w of a Gauss-Laguerre rule: the integral of exp(-t) f(t) ~ sum w f(t).
struct Node {
  double t, w;
};
struct Sector {
  double x0, y0;
  int terms, first;
};
struct Coefficient {
  double re, im;
};

extern const std::array<Node, 8> Laguerre_8;
extern const std::array<Node, 12> Laguerre_12;
extern const Sector Sectors[Rings][Sectors_Per_Ring];
extern const Coefficient Coefficients[];

}  // namespace tof_expint_table

#endif
