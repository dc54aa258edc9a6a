// The sites of the crystal and how G_k permutes their atoms.
//
// A site is a set of atoms of one orbit inside a primitive cell that the
// operators of G_k carry into one another. An ATOM line gives one atom, whose
// orbit under the space group is split into the orbits under the group of k,
// one site each; a SUBL line gives the atoms of one site explicitly, followed
// by one line per atom with x, y, z from column 5, and is checked against the
// operators.
//
// For one site at a time the analysis finds, for every operator and atom, the
// atom it is sent onto, the lattice translation L that brings the image back
// onto that atom and the phase k.L, and from them the characters of the
// permutation representation (the sum of exp(-2 pi i k.L) over the atoms left
// in place), of the vector representation (polar: R; axial: det(R) R) and of
// their product.
#ifndef IRREPS_SITES_H
#define IRREPS_SITES_H

#include <string>
#include <string_view>
#include <vector>

#include "latx_math_3d.h"

namespace irreps_sites {

using latx_math_3d::vec3;

// ---------------------------------------------------------------- module state

// Notes on atoms whose orbit splits into several sites, for the listing.
inline std::vector<std::string> Split_Notes;

// ---------------------------------------------------------------- sites from the input

// The sites of one ATOM line (label, species, x, y, z), line `number` of the input.
void Atom_Line(std::string_view line, int number);
// The site of the SUBL line lines[index - 1] and of the position lines after it, whose x, y, z
// are read from column 5 of the lines as written (`written`; `lines` left-adjusted).
void Sublattice_Line(const std::vector<std::string>& lines, const std::vector<std::string>& written, int index);
// Fills site `site` with the orbit of x under the operators of G_k.
void Site_From_Atom(bool reduce_to_cell, std::string_view label, const vec3<float>& x, int site);
// The listing of the atoms at the end of the input.
void Write_Atoms_Listing();

// ---------------------------------------------------------------- site analysis

// The permutation of the atoms of the site by G_k with its characters, into
// the per-site analysis record, and the site block of the listing.
void Site_Calculations(int site);
// The atom of the site that y falls on modulo a lattice translation, and that
// translation L = x(atom) - y; with a warning, the last atom when none fits.
void Find_Returning_Vector(int site, const vec3<float>& y, int& atom, vec3<float>& L);
// Relates every atom of a SUBL site to the first one through an operator of
// G_k and a lattice translation; an atom that cannot be related stops the run.
void Check_Sublattice(int site);

}  // namespace irreps_sites

#endif
