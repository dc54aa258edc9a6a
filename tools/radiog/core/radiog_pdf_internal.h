// Helpers shared by the sources of the pair distribution function module.
#ifndef RADIOG_PDF_INTERNAL_H
#define RADIOG_PDF_INTERNAL_H

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "radiog_pdf.h"

namespace radiog_pdf::detail {

// One line on the console (unit 6).
void console(std::string_view line);
// One line on the listing (unit lun).
void listing(std::string_view line);
// Raises the structure-file module's error state with the message.
void fail_reading(std::string_view message);
// The U displacement parameters of phase j, and its occupancies multiplied by
// the one factor that makes its fullest site full: each then the site
// fraction m / M of the atom's site times its chemical occupancy.
void prepare_displacements(int j);
// Steps C to J: super-cell atoms, listing, formula, mean weights, species
// check, number density, pair kinds; false when the species check fails.
bool prepare_phase(int j);
// The CPU-time line: message, span times factor as F10.2 and the unit text.
std::string cpu_time_line(std::string_view message, double span);

// The termination filter of a finite Q range on gcalc of the pattern.
void apply_termination(radiog_pdf::PDF_Pattern& pattern);

// The coordinates of an asymmetric-unit atom in the fractions of the phase
// cell, which SUPCEL makes the super-cell: the atom in its first unit cell.
inline latx_math_3d::vec3<float> centre_position(const latx_math_3d::vec3<float>& x, const std::array<int, 3>& supcel) {
  return {x[0] / static_cast<float>(supcel[0]), x[1] / static_cast<float>(supcel[1]),
          x[2] / static_cast<float>(supcel[2])};
}

// The atoms of one unit cell, the centres over which G(r) is averaged: the
// super-cell atoms divided by the number of unit cells they fill.
inline float centre_count(int n_sc_atoms, const std::array<int, 3>& supcel) {
  return static_cast<float>(n_sc_atoms) / static_cast<float>(supcel[0] * supcel[1] * supcel[2]);
}

// Nearest integer, halves away from zero.
inline int nint(double x) { return static_cast<int>(std::lround(x)); }

// The narrowest pair width that G(r) takes, in A: that of two isotropic atoms
// of Biso 0.001, below which a Biso is not taken as given. A pair narrower
// than that (an atom with no displacement along the pair vector, a width
// factor or a ratio near 0) is near a delta, whose samples on the r grid are
// no numbers (its height goes as 1 / width); it is given this width, which is
// below any zero-point motion, so that no physical pair is changed.
inline constexpr float narrowest_pair_width = 0.011851624f;  // 2.35482 sqrt(2 x 0.001 / (8 pi^2))

// The pair width h, raised to the narrowest that G(r) takes.
inline float resolved_pair_width(float h) { return h < narrowest_pair_width ? narrowest_pair_width : h; }

// The unit-area Gaussian of full width at half maximum h.
inline float unit_gaussian(float x, float h) { return (0.93943727f / h) * std::exp(-(2.7725887f / (h * h)) * x * x); }

}  // namespace radiog_pdf::detail

#endif
