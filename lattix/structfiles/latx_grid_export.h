// Files for outside visualisation programs: a density grid as a VTK XML
// structured grid (.vts), a structure as a PDB file (.pdb) with the content of
// the unit cell, and a density grid as a binary grid file (.pgrid / .ggrid).
// The VTK and grid files are little-endian binary streams without record
// markers; each routine opens, writes and closes its own file.
//
// Density grids are indexed (i, j, k) along a, b, c; they are written with i
// fastest, then j, then k. Counts and byte lengths are 32-bit in these formats:
// a grid whose bytes do not fit is refused with the error state set.
//
// Module state: err_grid_export / err_grid_export_mess (132 characters) are
// set when a file cannot be opened or a grid is too large; no routine clears
// them, so callers clear them before a call they test.
#ifndef LATX_GRID_EXPORT_H
#define LATX_GRID_EXPORT_H

#include <array>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace latx_grid_export {

// ---------------------------------------------------------------- module state

inline bool err_grid_export = false;                // the last failing routine set it
inline std::string err_grid_export_mess(132, ' ');  // its message, blank-padded to 132

// ------------------------------------------------------------------- routines

// Writes the density as file_name + ".vts": grid point (i, j, k) at the
// fractional position xmin + (i - 1)(xmax - xmin)/nx (and so on), in Cartesian
// coordinates of the cell.
void Write_VTK_Density(const latx::barray3<float>& density, const latx_crystal_metrics::Cell_Type& cell, float xmin,
                       float xmax, float ymin, float ymax, float zmin, float zmax, std::string_view file_name);
// Writes file_name + ".pdb": cell, scale matrix and one ATOM line for every
// distinct position of every atom in the unit cell.
void Write_PDB_File(const latx_crystal_metrics::Cell_Type& cell,
                    const latx_crystallographic_symmetry::Space_Group_Type& spg,
                    const latx_atoms::Atom_List_Type& atoms, std::string_view file_name);
// Writes file_name + ".pgrid" (mode "P" or "p") or ".ggrid" (any other mode):
// a header with the title (79 characters) and the cell parameters (a, b, c,
// alpha, beta, gamma), then the densities in single precision.
void Write_Density_Grid(const latx::barray3<float>& density, const std::array<float, 6>& cell_parameters,
                        std::string_view title, std::string_view file_name, std::string_view mode);
// The same with the densities in double precision.
void Write_Density_Grid(const latx::barray3<double>& density, const std::array<float, 6>& cell_parameters,
                        std::string_view title, std::string_view file_name, std::string_view mode);

}  // namespace latx_grid_export

#endif
