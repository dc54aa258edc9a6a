// Magnetic structures with their cells and magnetic atoms: magnetic CIF files
// read into a magnetic space group, a cell and a magnetic atom list, and
// written from them; magnetic phase blocks of text files (a line beginning
// with "mag_structure" to one beginning with "end_mag") read into a magnetic
// structure in propagation-vector form with its atoms, S-domains and
// Shubnikov group; the listing of a magnetic phase; the moments induced by an
// applied field through local susceptibilities.
//
// The records are those of latx_magnetic_groups (groups, structures,
// domains), latx_crystal_metrics (cells), latx_atoms (magnetic atoms) and
// latx_structure_files (line lists). A magnetic atom keeps the row of its
// ion in the magnetic form-factor table Magnetic_j0 in aux_index[0] (0 when
// none) and the moment-constraint line of a magnetic CIF file in info.
//
// Failures are reported through the error state of latx_magnetic_groups
// (err_magnetic, err_magnetic_mess); the readers clear it on entry. Listings
// go to a numbered output unit. The readers keep module storage and are
// called from one thread at a time.
#ifndef LATX_MAGNETIC_STRUCTURES_H
#define LATX_MAGNETIC_STRUCTURES_H

#include <optional>
#include <string_view>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "latx_structure_files.h"

namespace latx_magnetic_structures {

using latx_atoms::mAtom_List_Type;
using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_magnetic_groups::Magnetic_Space_Group_Type;
using latx_magnetic_groups::Magnetic_Structure_Type;
using latx_magnetic_groups::S_Domain_Set_Type;
using latx_magnetic_groups::Shubnikov_Group_Type;
using latx_math_3d::vec3;
using latx_structure_files::File_List_Type;

// ------------------------------------------------------- magnetic CIF files

// Reads a magnetic CIF file: the group (completed from its operators), the
// cell when the file gives one (cell is left as passed otherwise) and the
// magnetic atoms with their moments. A number that does not read, a loop row
// with too few or too many values, a loop header without its items, a file
// without operators or a group that does not complete are errors.
void Read_Magnetic_CIF(std::string_view file_name, Cell_Type& cell, Magnetic_Space_Group_Type& mgroup,
                       mAtom_List_Type& am);
// Writes the group, the cell (mcell when the group has a magnetic cell, else
// cell when given) and the atoms with their moments as a magnetic CIF file on
// an open unit.
void Write_Magnetic_CIF(int unit, const Cell_Type& mcell, const Magnetic_Space_Group_Type& mgroup,
                        const mAtom_List_Type& am, const Cell_Type* cell = nullptr);

// --------------------------------------------------- magnetic phase blocks

// Reads the magnetic phase block found in lines first_line..last_line (0:
// the first and the last line), which return the lines that open and close
// it (0 when not found). shub, when given, receives the group of the block's
// "shubnikov" line; domains, when given, its S-domains; cell is needed for
// Fourier components in spherical form (the last cell given is kept).
void Read_Magnetic_Structure(const File_List_Type& lines, int& first_line, int& last_line,
                             Magnetic_Structure_Type& mgp, mAtom_List_Type& am, Shubnikov_Group_Type* shub = nullptr,
                             S_Domain_Set_Type* domains = nullptr, const Cell_Type* cell = nullptr);

// ---------------------------------------------------------------- listings

// Lists a magnetic phase: its symmetry, the atoms of the asymmetric unit with
// their Fourier coefficients or susceptibilities, every atom of the primitive
// cell, and the domains when given; cell serves the induced moments.
void write_magnetic_phase(int unit, const Magnetic_Structure_Type& mgp, const mAtom_List_Type& am,
                          const S_Domain_Set_Type* mag_dom = nullptr, const Cell_Type* cell = nullptr);

// ---------------------------------------------------------- induced moments

// Stores in the first Fourier coefficient of every atom the moment chi H that
// the field (field_strength in tesla along field_direction, crystal
// components) induces through the atom's susceptibility, first restricted to
// its site symmetry; lists field, tensors and moments on unit when given.
void calc_induced_moments(const Cell_Type& cell, const Space_Group_Type& spg, float field_strength,
                          const vec3<float>& field_direction, mAtom_List_Type& am, std::optional<int> unit = std::nullopt);

}  // namespace latx_magnetic_structures

#endif
