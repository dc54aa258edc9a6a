// The pattern calculation of Difsim: optionally an N1 x N2 x N3 supercell in
// P 1 whose atoms are displaced at random in a box of side D around their
// ideal positions; the unique reflections up to the maximum sin(theta)/lambda
// with their neutron or X-ray structure factors; the profile as a sum of
// pseudo-Voigt peaks of Thompson-Cox-Hastings widths from U, V, W, X and the
// two crystallite sizes; the pattern file and the listing base + ".powder".
// Reads and writes difsim_settings::settings; files go to the current directory.
#ifndef DIFSIM_CALCULATION_H
#define DIFSIM_CALCULATION_H

#include <array>
#include <optional>
#include <string>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_diffraction_patterns.h"
#include "latx_random_deviates.h"
#include "latx_reflections_utilities.h"

namespace difsim_calculation {

// ---------------------------------------------------------------- module state

// The working structure (the supercell, or a copy of the input), its reflections and the pattern:
// kept from one calculation to the next and rebuilt by each.
inline latx_atoms::Atom_List_Type working_atoms;
inline latx_crystal_metrics::Cell_Type super_cell;
inline latx_crystallographic_symmetry::Space_Group_Type super_group;
inline latx_reflections_utilities::Reflection_List_Type reflections;
inline latx_diffraction_patterns::Diffraction_Pattern pattern;
// The note of the listing on the factor of the input's occupancies, when
// other than 1, and its fullest site; empty for a supercell.
inline std::string occupancy_note;
// Seeds of the next supercell's displacements; from the clock when absent.
inline std::optional<std::array<int, latx_random_deviates::random_seed_count>> random_seeds;

// ------------------------------------------------------------------ routines

// The whole calculation with its two files; command state 1 on failure, said in an error box.
void Calculate_Powder_Pattern();
// The supercell cell, the P 1 group and the randomly displaced working atoms; false when they cannot be held.
bool Generate_Random_Supercell();
// Fills the pattern record from the reflections (with their |F|) and the state.
void Calculate_Pattern_Profile(const std::string& title,
                               const latx_reflections_utilities::Reflection_List_Type& reflections,
                               latx_diffraction_patterns::Diffraction_Pattern& pattern);
// The listing base + ".powder"; false when it cannot be written.
bool Write_Powder_Listing();

}  // namespace difsim_calculation

#endif
