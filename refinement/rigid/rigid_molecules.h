// The refinement program's own rigid-molecule record and its conversions: the
// Z-matrix groups (option 4) of rigid-body phases are rebuilt once per cycle
// from their atom parameters into molecules, placed in the cell, and their
// fractional coordinates written back into the atom table.
//
// A molecule's atoms are consecutive rows o .. o + n - 1 of the atom table:
// slots 1-3 x, y, z (written), 4 Biso, 5 Occ; 6, 7, 8 N1, N2, N3 of every atom
// but the first, whose slots 7, 8, 15 are THETA, PHI, CHI and 12-14 the centre
// (fractional); 9 distance to N1, 10 bond angle (atom, N1, N2), 11 torsion
// (atom, N1, N2, N3). Angles in the atom table are radians, in the record
// degrees.
//
// The record's error state (Rigid_Err, Rigid_Err_Mess) is set by Connectivity
// and Cartesian_to_Zmatrix and cleared by Init_Err_Rigid.
#ifndef RIGID_MOLECULES_H
#define RIGID_MOLECULES_H

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "run_arrays.h"

namespace rigid_molecules {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr int Max_Molecules = 90;

// One molecule; the per-atom arrays are all sized for Natoms or all empty.
struct Rigid_Molecule {
  std::string Name = std::string(80, ' ');
  int Natoms = 0;
  bool In_Xtal = false;       // the orientation matrix has been set
  bool Is_EulerMat = false;   // reserved with In_Xtal; kept false
  bool Is_Connect = false;    // the connectivity indices are valid
  char Coor_Type = ' ';       // C Cartesian, F fractional, S spherical, Z Z-matrix
  std::string Therm_Type = std::string(3, ' ');  // "T", "L", "S" in places 1-3, or "ISO"
  vec3<float> XCentre{};      // fractional coordinates of the molecule's origin
  vec3<float> Orient{};       // phi, theta, chi in degrees
  std::array<float, 6> T_TLS{}, L_TLS{};
  mat3<float> S_TLS{};
  mat3<float> Euler{};        // molecule frame to the Cartesian frame of the cell
  std::vector<std::string> AtName;    // 6 characters
  std::vector<std::string> AtSymb;    // 4 characters
  std::vector<vec3<float>> I_Coor;    // three values per atom by Coor_Type
  std::vector<float> Biso, Occ;
  std::vector<std::array<int, 3>> Conn;  // N1, N2, N3 (1-based; 0 none)
  bool allocated() const { return !AtName.empty(); }
};

// Each record made on first use: a job without molecules makes none.
inline run_arrays::record_table<Rigid_Molecule, 1> Rigid_Molecules = run_arrays::record_table<Rigid_Molecule, 1>(Max_Molecules);

inline bool Rigid_Err = false;
inline std::string Rigid_Err_Mess = std::string(132, ' ');
void Init_Err_Rigid();

// A fresh record (name blank, flags false, tensors and matrices zero), with
// arrays for n atoms when n >= 1.
void Init_Rigid_Molecule(Rigid_Molecule& mol, int n);
// Arrays for n atoms (blank names, zero values); n < 1 frees them and keeps the count.
void Allocate_Rigid_Molecule(Rigid_Molecule& mol, int n);

// Z-matrix (distance, bond angle, torsion in degrees) to Cartesian coordinates
// of the molecule frame: atom 1 at the origin, atom 2 on x, atom 3 in the xy
// plane. Molecules of fewer than three atoms are converted as far as they go.
void Rigid_Zmatrix_to_Cartesian(Rigid_Molecule& mol);
// Molecule-frame Cartesian to fractional coordinates: x = centre + C^-1 E x.
void Rigid_Cartesian_to_Fractional(Rigid_Molecule& mol, const latx_crystal_metrics::Cell_Type& cell);

// Listing of the molecule on the unit (6 when absent).
void Write_Rigid_Molecule(const Rigid_Molecule& mol, std::optional<int> unit = std::nullopt);

// N1, N2, N3 of every atom from the interatomic distances (bonds between dmin
// and dmax, 0.6 and 3.0 by default; two atoms named "H" are never bonded).
void Connectivity(Rigid_Molecule& mol, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);
// Cartesian to Z-matrix description; the first atom becomes the origin and the
// centre and orientation are moved so that the atoms keep their place in the cell.
void Cartesian_to_Zmatrix(Rigid_Molecule& mol, const latx_crystal_metrics::Cell_Type& cell,
                          std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);

// Builds the Z-matrix groups of the phase as molecules and writes their
// atoms' fractional coordinates into the atom table (listing them on unit 7
// in the first cycle); keeps E r (Rbg_Atoms(row).Cartesian) and the spherical
// coordinates of r (Rbg_Atoms(row).Spherical) of every molecule atom. The
// phase's molecules are the option-4 groups that the group set-up counted in
// molecules_per_phase(phase) and listed in molecule_first_atom and
// molecule_atom_count; the molecules of later phases are numbered after those
// of earlier ones.
void Set_Rigid_Molecules(int phase);
// The same, under the name the group set-up's callers use.
inline void Zmatrix_Group_Positions(int phase) { Set_Rigid_Molecules(phase); }

}  // namespace rigid_molecules

#endif
