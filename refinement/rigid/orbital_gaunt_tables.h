// Angular constants of the orbital form factors: for an orbital of order l
// (components k = 0 .. 2l in the order (l,l,+), (l,l,-), ..., (l,1,+),
// (l,1,-), (l,0,+)) the integrals G(k, kp; h) over the unit sphere of
// y_k y_kp h, k <= kp, for the density harmonics h of orders 2, 4, ..., 2l
// (in the order (L,0,+), (L,1,+), (L,1,-), ..., (L,L,+), (L,L,-) per order).
// The real harmonics are those of Real_Spher_Harm_Ang. Only non-zero entries
// are listed.
#ifndef ORBITAL_GAUNT_TABLES_H
#define ORBITAL_GAUNT_TABLES_H

#include <array>

namespace orbital_gaunt_tables {

struct Harmonic {
  int L, M, sign;  // sign +1 cosine type, -1 sine type
};

struct Gaunt_Entry {
  int h, k, kp;  // harmonic and the two components (k <= kp), from 0
  double G;
};

extern const std::array<Harmonic, 5> Harmonics_L1;
extern const std::array<Gaunt_Entry, 8> Gaunt_L1;
extern const std::array<Harmonic, 14> Harmonics_L2;
extern const std::array<Gaunt_Entry, 39> Gaunt_L2;
extern const std::array<Harmonic, 27> Harmonics_L3;
extern const std::array<Gaunt_Entry, 109> Gaunt_L3;

}  // namespace orbital_gaunt_tables

#endif
