// Helpers shared by the sources of the structure-factor module.
#ifndef LATX_STRUCTURE_FACTORS_INTERNAL_H
#define LATX_STRUCTURE_FACTORS_INTERNAL_H

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_structure_factors.h"

namespace latx_structure_factors::detail {

inline constexpr double pi = 3.14159265358979323846;

// Sets sf_error with the message, blank-padded to 150.
void set_error(std::string_view message);
// The first three characters of a radiation code, blank-padded, upper case; "XRA" without one.
std::string radiation_code(std::optional<std::string_view> code);
// The phase 2 pi (h'.x + t.h) in radians, in double precision.
template <class T>
double phase_angle(const vec3<T>& h, const vec3<float>& x, double shift) {
  return 2.0 * pi * (double(h[0]) * x[0] + double(h[1]) * x[1] + double(h[2]) * x[2] + shift);
}
// exp(-h' beta h') of an atom whose displacement-type text is "aniso", else 1.
template <class T>
double anisotropic_factor(const latx_atoms::Atom_Record_Type& atom, const vec3<T>& h) {
  if (atom.thermal_kind != "aniso") return 1.0;
  const std::array<float, 6>& b = atom.u;
  const double h1 = h[0], h2 = h[1], h3 = h[2];
  return std::exp(-(b[0] * h1 * h1 + b[1] * h2 * h2 + b[2] * h3 * h3 + 2.0 * b[3] * h1 * h2 + 2.0 * b[4] * h1 * h3 +
                    2.0 * b[5] * h2 * h3));
}
// The operators the sums over a group run over, SymOp(1..n): the reduced set
// and, when the inversion centre is off the origin, its inversion partners
// that follow it, for which no factor stands (the reduced set alone gave the
// structure factors of the acentric half of the group); a fixed operator
// list stands as given.
inline int summed_operators(const Space_Group_Type& group) {
  const int n = group.Num_Red_Ops > 0 ? group.Num_Red_Ops : 0;
  const int lattice = group.Num_Latt > 1 ? group.Num_Latt : 1;
  return group.Centre_Kind == 0 && group.Multiplicity >= 2 * n * lattice ? 2 * n : n;
}
// The row of the X-ray form-factor table (filled) whose key is the 4-character
// lower-case key, 0 when none; a key written in the CIF form of an ion, the
// charge before its sign ("fe3+", "o2-"), finds the table's row of the sign
// first ("fe+3", "o-2").
int xray_table_row(std::string_view key);
// Adds (or, with only_atoms, sets for the listed atoms) the cosine and sine sums of
// reflections 1..n into Aj(h) and Bj(h); with anisotropic false every T is 1.
void accumulate_ab(int n, const Atom_List_Type& atoms, const Space_Group_Type& group,
                   const std::span<const int>* only_atoms, bool anisotropic);

}  // namespace latx_structure_factors::detail

#endif
