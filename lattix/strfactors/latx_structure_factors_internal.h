// Helpers shared by the sources of the structure-factor module.
#ifndef LATX_STRUCTURE_FACTORS_INTERNAL_H
#define LATX_STRUCTURE_FACTORS_INTERNAL_H

#include <optional>
#include <string>
#include <string_view>

#include "latx_structure_factors.h"

namespace latx_structure_factors::detail {

inline constexpr double pi = 3.14159265358979323846;

// Sets sf_error with the message, blank-padded to 150.
void set_error(std::string_view message);
// The first three characters of a radiation code, blank-padded, upper case; "XRA" without one.
std::string radiation_code(std::optional<std::string_view> code);
// 2 pi times a phase in cycles: the product in double precision, rounded to single.
float phase_angle(float cycles);
// exp(-h' beta h') of an atom whose displacement-type text is "aniso", else 1.
float anisotropic_factor(const latx_atoms::Atom_Record_Type& atom, const vec3<int>& h);
// Adds (or, with only_atoms, sets for the listed atoms) the cosine and sine sums of
// reflections 1..n into Aj(h) and Bj(h); with anisotropic false every T is 1.
void accumulate_ab(int n, const Atom_List_Type& atoms, const Space_Group_Type& group,
                   const std::span<const int>* only_atoms, bool anisotropic);

}  // namespace latx_structure_factors::detail

#endif
