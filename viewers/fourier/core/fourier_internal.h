// Routines that the steps of fourier share among their sources.
#ifndef FOURIER_INTERNAL_H
#define FOURIER_INTERNAL_H

#include <array>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_math_3d.h"

namespace fourier_run {

// Reads the atom file (opened by the control file's FILE ATOM line) into the atom list.
void read_atom_file();
// Reads the reflection file (opened by the control file's FILE FOU line) into the reflections.
void read_reflection_file();
// The index and sin(theta)/lambda limits of the reflections and the FFT grid.
void set_limits_and_grid();

// Appends an atom (label, position, occupancy) while fewer than max_atoms are held; false when full.
// Its chemical symbol is that of the species when one is given, else that of the label's leading
// letters (S_1 is S). The position is kept as written too (written_x).
bool add_atom(std::string_view label, const latx_math_3d::vec3<float>& x, float occ, std::string_view species = {},
              const std::array<double, 3>& written = {});
// The run's atoms with each coordinate beyond the cell and its neighbours ([-1, 2]) moved by whole
// cells into [0, 1), from the value it was written as: far from the cell a single-precision
// coordinate has lost its last digits, and the images of the atoms are formed near the cell.
latx_atoms::Atom_List_Type atoms_near_cell();
// The note that names a line of a file: "Line n of file: text".
void line_note(std::string_view file, int number, std::string_view text);

}  // namespace fourier_run

#endif
