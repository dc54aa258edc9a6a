// Structure factors of a reflection list for the diffraction costs: the
// scattering of each atom (neutron scattering length, or X-ray form factor for
// X-rays and electrons), its displacement factor (isotropic B, or the six
// betas of an anisotropic atom) and its occupancy, summed over every operator
// of the group. The per-atom terms are kept, so that after one atom moved only
// its terms are computed again.
//
// F(h) = sum_j occ_j f_j(s) sum_ops T_j(h R) exp(2 pi i h.(R x_j + t)); the
// reflections receive |F| (f_calc), its real and imaginary parts and its phase.
//
// Module state: the tables of the last set-up and err_sfac / err_sfac_mess,
// set when a species has no scattering data.
#ifndef THERMEX_STRUCTURE_FACTORS_H
#define THERMEX_STRUCTURE_FACTORS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"

namespace thermex_structure_factors {

using latx_atoms::Atom_List_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_reflections_utilities::Reflection_List_Type;

inline bool err_sfac = false;
inline std::string err_sfac_mess(150, ' ');

// Prepares the scattering tables of the atoms for the reflections and the
// radiation ("NUC", "XRA" or "ELE"); the scattering used is written to unit.
void Setup_Structure_Factors(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                             const Space_Group_Type& spg, std::string_view radiation, float lambda,
                             std::optional<int> unit = std::nullopt);
// Computes the structure factor of every reflection (setting up first when needed).
void Calc_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& spg, Reflection_List_Type& reflections,
                            std::optional<std::string_view> radiation = std::nullopt,
                            std::optional<float> lambda = std::nullopt);
// Recomputes the terms of the listed atoms ("CO" positions or "TH" displacement
// parameters changed; both recompute the whole term) and sums every atom again.
void Structure_Factors_By_Mode(Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                               const Space_Group_Type& spg, std::span<const int> atom_numbers, int count,
                               std::string_view mode, std::string_view radiation);

}  // namespace thermex_structure_factors

#endif
