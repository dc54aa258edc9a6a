// Molecules and molecular crystals: the molecule record (atoms in Cartesian,
// fractional, spherical or Z-matrix coordinates, with the placement of the
// molecule in a crystal: centre, orientation, T, L and S tensors, refinement
// multipliers and parameter numbers) and the molecular crystal (cell, space
// group, free atoms and molecules); chemical formulas; the orientation matrix
// of a molecule and the placing and measuring of one atom by internal
// coordinates; the
// conversions between the four coordinate types, the connectivity of a
// Cartesian molecule and its own reference frame; the expansion of a molecule
// or a molecular crystal into an atom list; the reading of molecule and
// free-atom blocks of keyword files and the listings of molecules and
// molecular crystals.
//
// Coordinate types (Coordinates_Type, compared exactly, upper case): "C"
// Cartesian (XC, YC, ZC in the molecule's own orthonormal frame), "F"
// fractional, "S" spherical (distance, Theta from +z, Phi from +x towards +y),
// "Z" Z-matrix (distance to N1, bond angle atom-N1-N2, torsion atom-N1-N2-N3,
// the reference atoms N1, N2, N3 in Connect). Angles are in degrees; the
// geometry is single precision, as the records carry it.
//
// Placement: an atom at x in the molecule's own Cartesian frame of a molecule
// in a crystal (In_Crystal) lies at the fractional position
// Centre + Orth_Cr_cel (Euler_Matrix x). The columns of Euler_Matrix are the
// molecule's axes in the crystal's Cartesian frame.
//
// Torsion sign: positive when the atom lies on the side of (b - a) x (c - b),
// a, b, c being its reference atoms N1, N2, N3; the opposite of the IUPAC sign.
//
// Conversions: an output record, when given, is emptied first (also when the
// call then fails); the work is done on a copy; the result goes into the
// output record or, when none is given, back over the input. A failed
// conversion leaves its input as it was.
//
// Per-atom arrays are numbered from 1: Coord(k, i) is coordinate k of atom i.
//
// Module state: Err_Molecule / Err_Molecule_Mess. A routine that fails raises
// the flag and sets the message; no routine but Init_Err_Molecule and the
// entry routines that say so (the readers, Fix_Orient_Cartesian) lowers it.
// A routine that tests the flag after an inner call takes a flag left raised
// by an earlier failure as a failure of that call, so callers clear it before
// a call and test it after.
#ifndef LATX_MOLECULAR_CRYSTALS_H
#define LATX_MOLECULAR_CRYSTALS_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_molecular_crystals {

using latx_atoms::Atom_List_Type;
using latx_atoms::Atom_Record_Type;
using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// One molecule. A fresh record (and every output record a routine empties) has
// no atoms, every number 0, every flag false and its four texts made of NUL
// characters; Allocate_Molecule blanks the texts. Either N_Atoms is 0 and no
// per-atom array exists, or every per-atom array holds atoms 1..N_Atoms.
struct Molecule_Type {
  std::string Molecule_Name = std::string(80, '\0');
  int N_Atoms = 0;
  bool In_Crystal = false;                              // placed in a crystal: centre, angles and tensors hold
  bool Orient_Matrix_Set = false;                       // Euler_Matrix holds the matrix of the orientation
  bool Connectivity_Set = false;                        // Connect holds valid reference atoms for every atom
  std::string Orient_Type = std::string(1, '\0');       // "E" Euler angles, else polar ("P")
  std::string Coordinates_Type = std::string(1, '\0');  // "C", "F", "S" or "Z"
  std::string Thermal_Type = std::string(3, '\0');      // "T", "L", "S" in places 1 to 3 when given
  vec3<float> Centre{};                                 // fractional coordinates of the centre
  vec3<float> Centre_Mult{};                            // refinement multipliers
  vec3<int> Centre_Param{};                             // refined-parameter numbers
  vec3<float> Orient_Angles{};                          // phi, theta, chi (polar) or alpha, beta, gamma (Euler)
  vec3<float> Orient_Mult{};
  vec3<int> Orient_Param{};
  std::array<float, 6> T_Tensor{};  // T11, T22, T33, T12, T13, T23
  std::array<float, 6> T_Mult{};
  std::array<int, 6> T_Param{};
  std::array<float, 6> L_Tensor{};  // L11, L22, L33, L12, L13, L23
  std::array<float, 6> L_Mult{};
  std::array<int, 6> L_Param{};
  mat3<float> S_Tensor{};  // S(i, j), i the row
  mat3<float> S_Mult{};
  mat3<int> S_Param{};
  mat3<float> Euler_Matrix{};  // orientation matrix
  // Per-atom arrays, atom i in column (or element) i.
  latx::barray1<std::string> Atom_Label;  // 20 characters
  latx::barray1<std::string> Atom_Type;   // 4 characters: species as written, e.g. the chemical symbol
  latx::barray1<int> Atom_Z;              // kept for callers; copied into the atom list
  latx::barray2<int> Atom_Ptr;            // (2, N) kept for callers
  latx::barray2<float> Coord;             // (3, N) coordinates of the type Coordinates_Type
  latx::barray2<float> Coord_Mult;        // (3, N)
  latx::barray2<int> Coord_Param;         // (3, N)
  latx::barray1<float> Biso;
  latx::barray1<float> Biso_Mult;
  latx::barray1<int> Biso_Param;
  latx::barray1<float> Occ;
  latx::barray1<float> Occ_Mult;
  latx::barray1<int> Occ_Param;
  latx::barray1<int> Nb_Count;  // kept for callers: entries used of Nb_List
  latx::barray2<int> Nb_List;   // (10, N) kept for callers
  latx::barray2<int> Nb_Kind;   // (10, N) one integer per entry of Nb_List
  latx::barray2<int> Connect;   // (3, N) N1, N2, N3 of each atom, 0 for none
};

// A crystal of free atoms and molecules.
struct Molecular_Crystal_Type {
  int N_Free = 0;
  int N_Mol = 0;
  Cell_Type Cell;
  Space_Group_Type Spg;
  latx::barray1<Atom_Record_Type> Free_Atoms;  // (N_Free)
  latx::barray1<Molecule_Type> Molecules;      // (N_Mol)
};

// ---------------------------------------------------------------- module state

inline bool Err_Molecule = false;                // a routine of the module failed
inline std::string Err_Molecule_Mess(150, ' ');  // its message, blank-padded to 150

// Lowers Err_Molecule and blanks Err_Molecule_Mess.
void Init_Err_Molecule();

// --------------------------------------------------------- records and sizes

// Frees the atoms and resets the fixed part (texts blank, numbers 0, flags
// false); with N of 1 or more, N blank atoms (labels and types blank, numbers 0).
void Allocate_Molecule(Molecule_Type& Molecule, std::optional<int> N = std::nullopt);
// Frees everything and resets the crystal; then N_Mol empty molecules and
// N_Free default free atoms when those counts are given and positive.
void Allocate_Molecular_Crystal(Molecular_Crystal_Type& Crystal, std::optional<int> N_Free = std::nullopt,
                                std::optional<int> N_Mol = std::nullopt);

// ------------------------------------------------ orientation and internal coordinates

// Orientation matrix Rz(phi') Ry(theta) Rz(chi') of the three angles (degrees):
// with code "E" (Euler angles) phi' = phi + 90 and chi' = chi - 90, with any
// other code phi' = phi and chi' = chi (polar angles).
void Orientation_Matrix_From_Angles(std::string_view Code, float Phi, float Theta, float Chi, mat3<float>& M);
// The angles (degrees) of an orientation matrix under the code, those that
// Orientation_Matrix_From_Angles turns back into M; false, the angles
// unchanged, when M is not orthogonal.
bool Orientation_Angles_From_Matrix(std::string_view Code, const mat3<float>& M, float& Phi, float& Theta, float& Chi);
// The point at distance, bond angle and torsion (Internal) from the reference
// points a (N1), b (N2), c (N3); not-a-number when a = b or a, b, c are collinear.
vec3<float> Internal_to_Cartesian(const vec3<float>& Internal, const vec3<float>& a, const vec3<float>& b,
                                  const vec3<float>& c);
// Distance, bond angle and torsion (in (-180, 180]) of x from a, b, c.
vec3<float> Cartesian_to_Internal(const vec3<float>& x, const vec3<float>& a, const vec3<float>& b,
                                  const vec3<float>& c);

// -------------------------------------------------------------- conversions

// Spherical to Cartesian, in the molecule's own frame.
void Spherical_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* New_Molecule = nullptr);
// Cartesian to spherical, in the molecule's own frame.
void Cartesian_to_Spherical(Molecule_Type& Molecule, Molecule_Type* New_Molecule = nullptr);
// Fractional to Cartesian: into the molecule's frame for a molecule in a
// crystal, else Cr_Orth_cel f put into the frame of atoms 1, 2, 3.
void Fractional_to_Cartesian(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule = nullptr);
// Cartesian to fractional, for a molecule in a crystal.
void Cartesian_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule = nullptr);
// Z-matrix to Cartesian: atom 1 at the origin, atom 2 on +x, atom 3 in the xy
// plane on the +y side.
void Zmatrix_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* New_Molecule = nullptr);
// Cartesian to Z-matrix, the connectivity first found (and stored in Molecule)
// when Connectivity_Set is false; a molecule in a crystal is re-oriented into
// the Z-matrix frame (and its centre moved, which needs Cell when atom 1 is
// off the origin). Dmin and Dmax go to Connectivity.
void Cartesian_to_Zmatrix(Molecule_Type& Molecule, Molecule_Type* New_Molecule = nullptr,
                          const std::optional<Cell_Type>& Cell = std::nullopt, std::optional<float> Dmin = std::nullopt,
                          std::optional<float> Dmax = std::nullopt);
// Spherical to Z-matrix through Cartesian coordinates.
void Spherical_to_ZMatrix(Molecule_Type& Molecule, Molecule_Type* New_Molecule = nullptr,
                          const std::optional<Cell_Type>& Cell = std::nullopt);
// Z-matrix to fractional through Cartesian coordinates.
void Zmatrix_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule = nullptr);
// Spherical to fractional through Cartesian coordinates.
void Spherical_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule = nullptr);
// Z-matrix to spherical through Cartesian coordinates.
void Zmatrix_to_Spherical(Molecule_Type& Molecule, Molecule_Type* New_Molecule = nullptr);
// Fractional to spherical through Cartesian coordinates.
void Fractional_to_Spherical(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule = nullptr);
// Fractional to Z-matrix through Cartesian coordinates (connectivity with the
// default bond limits).
void Fractional_to_Zmatrix(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule = nullptr);

// ------------------------------------------------ connectivity and reference frame

// The Z-matrix reference atoms N1, N2, N3 of every atom of a Cartesian
// molecule from its bonds (Dmin <= d <= Dmax, 0.6 and 3.0 by default, never
// between two hydrogen atoms); the atoms are reordered, every per-atom entry
// with its atom, when some atom does not follow a bonded partner.
void Connectivity(Molecule_Type& Molecule, std::optional<float> Dmin = std::nullopt,
                  std::optional<float> Dmax = std::nullopt);
// Clears the error state, then puts a Cartesian molecule into the frame of its
// atoms NAtom_O (origin), NAtom_X (on +x) and NAtom_XY (in the xy plane, +y
// side), 1, 2 and 3 by default; the orientation fields are not touched.
void Fix_Orient_Cartesian(Molecule_Type& Molecule, std::optional<int> NAtom_O = std::nullopt,
                          std::optional<int> NAtom_X = std::nullopt, std::optional<int> NAtom_XY = std::nullopt,
                          Molecule_Type* New_Molecule = nullptr);

// ---------------------------------------------------------------- atom lists

// One atom record per atom of the molecule, its coordinates of the type
// Target_Type (the first character after leading blanks; "F" when absent),
// converted on a copy of the molecule; Cell is needed for every conversion
// from or to fractional coordinates. The list is empty after a failure.
void Molecule_To_Atom_List(const Molecule_Type& Molecule, Atom_List_Type& Atom_List,
                           std::optional<std::string_view> Target_Type = std::nullopt,
                           const std::optional<Cell_Type>& Cell = std::nullopt);
// The free atoms as they stand, then the atoms of every placed molecule in
// fractional coordinates; the list holds N_Free plus every molecule's atoms.
void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Type& Mol_Crystal, Atom_List_Type& Atom_List);

// ------------------------------------------------------------ chemical formulas
//
// The formula text, as long as it needs: each element present, in the order
// of the periodic table, its symbol followed by its count ("H2O1", "O3Fe2", a
// count above 99999 as "*****"), empty when no element is; the weight,
// when asked for, sums count times atomic weight. Symbols that name no
// element are not counted.

// Formula of an atom list, from the atoms' chemical symbols.
void Get_Formula_Atom_List(const Atom_List_Type& Atom_List, std::string& Formula, float* Weight = nullptr);
// Formula of a molecule, from the chemical symbols of its atom types.
void Get_Formula_Molecule(const Molecule_Type& Molecule, std::string& Formula, float* Weight = nullptr);
// Formula of the free atoms and every molecule of a molecular crystal.
void Get_Formula_Mol_Crystal(const Molecular_Crystal_Type& Mol_Crystal, std::string& Formula, float* Weight = nullptr);

// --------------------------------------------------------------------- input

// Reads one MOLE or MOLEX block from the current position of a text unit.
// Clears the error state first.
void Read_Molecule_From_Unit(int Unit, Molecule_Type& Molecule);
// Reads one molecule block from Lines(N_Ini..N_End) (element k - 1 is line k);
// N_Ini returns the last line taken (N_End + 1 when the lines ran out).
// Clears the error state first.
void Read_Molecule_From_Lines(std::span<const std::string> Lines, int& N_Ini, int N_End, Molecule_Type& Molecule);
// Reads an ATOM count line and the free atoms that follow it into Atoms, from
// its first element on. Clears the error state first.
void Read_Free_Atoms(int Unit, latx::barray1<Atom_Record_Type>& Atoms, int& N_Free);

// -------------------------------------------------------------------- output

// Lists N free atoms of Atoms (from its first element) on Unit (6 by default).
void Write_Free_Atoms(const latx::barray1<Atom_Record_Type>& Atoms, int N, std::optional<int> Unit = std::nullopt);
// Lists one molecule: description, placement, tensors, atoms, geometric
// centre and orientation matrix.
void Write_Molecule_Info(const Molecule_Type& Molecule, std::optional<int> Unit = std::nullopt);
// Lists a molecular crystal: cell, space group, free atoms and molecules.
void Write_Molecular_Crystal(const Molecular_Crystal_Type& Crystal, std::optional<int> Unit = std::nullopt);

}  // namespace latx_molecular_crystals

#endif
