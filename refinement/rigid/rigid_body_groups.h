// Rigid-body groups of the phases with Jbt = 4 and their TLS description.
//
// A group is a run of consecutive atoms whose labels share a two-character
// prefix and carry the numbers 1, 2, 3 ... (label number 1 opens a group,
// number 0 marks a free atom). Its first atom holds the group parameters in
// its slots of the atom table: 6 P6 (option, listing sign and qualifier),
// 7 THETA, 8 PHI, 12-14 the origin X0, Y0, Z0 (fractional), 15 CHI and, for a
// satellite, 16 P16 (reference atoms a1 + a2/100). Every group atom holds its
// internal coordinates in slots 9-11, read by its KIND (atom field Mag):
// 0 spherical (r, theta, phi), 1 Cartesian, 2 cylindrical (rho, phi, z),
// 3 Z-matrix. Angles are radians. The options:
//   1 standard group, 2 satellite of an earlier group (origin on a1, polar
//   axis from a2 to a1), 3 frame from three points (turned into a standard
//   group once), 4 Z-matrix molecule, 5 TLS group.
// Two decimals of P6 are the qualifier: 1 asks for the centre of mass
// (options 1, 3, 5; IPG = 1), for option 2 they give the reference group.
//
// Set_Rigid_Body_Groups places the atoms once per cycle and writes back into
// the atom table the generated coordinates, derived angles and origins and
// the free atoms' converted anisotropic factors; the structure factors of the
// phase read them from there and from the records below. 3 x 3 matrices are
// held by columns; C = Cr_Orth_cel of the phase's cell takes fractional to
// Cartesian coordinates, O = Orth_Cr_cel is its inverse.
//
// TLS: the k-th TLS group of a phase (k = 0, 1, ...) owns the profile slots
// 98 + 21k .. 118 + 21k of the phase in the pattern of the set-up: T11 T22
// T33 T12 T13 T23, L11 L22 L33 L12 L13 L23, S11 S22 S33 S12 S13 S23 S21 S31
// S32. S22 is kept at -(S11 + S33). An atom at r from the TLS origin has
// U = T + A L A^T + A S + S^T A^T, A = ((0, z, -y), (-z, 0, x), (y, -x, 0)),
// and beta = 2 pi^2 O U O^T.
//
// Failures stop the run through Stop_Warning with the messages of the set-up.
#ifndef RIGID_BODY_GROUPS_H
#define RIGID_BODY_GROUPS_H

#include <array>
#include <vector>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_arrays.h"
#include "run_dimensions.h"

namespace rigid_body_groups {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr int Max_Groups = 89;        // groups of all phases of a run
inline constexpr int Max_Phase_Atoms = 830;  // atoms of one rigid-body phase
inline constexpr int TLS_First_Slot = 97;    // slot before the first TLS block
inline constexpr int TLS_Block = 21;         // slots of one TLS block
inline constexpr int Max_Prof_Slot = 1800;   // "MPAR"
inline constexpr int Ort_Unit_Base = 139;    // the .ort file of phase k is on unit 139 + k
inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;

// ---------------------------------------------------------------- records

struct Rbg_Record {
  std::string Prefix = std::string(2, ' ');
  int Option = 0;                       // sign kept: negative asks for the listing
  int Qualifier = 0;                    // IPG for options 1, 3, 5; the reference group for 2
  int Ref_Atom1 = 0, Ref_Atom2 = 0;     // satellite reference atoms (rows of the atom table)
  vec3<float> Ref_Point1{}, Ref_Point2{};  // their fractional coordinates at the set-up
  float Theta = 0, Phi = 0, Chi = 0;    // radians
  vec3<float> Origin{};                 // fractional
  mat3<double> M{}, Rz_Chi{};           // M = Rz(PHI) Ry(THETA)
  mat3<double> R{}, dR_dTheta{}, dR_dPhi{}, dR_dChi{};  // R = M Rz(CHI) and its derivatives
  vec3<double> Centre{};                // centre of mass, Cartesian, from the origin
  double Mass_Sum = 0;
  bool TLS = false;
  int TLS_Index = 0;                    // k of the group's TLS block
  std::array<double, 6> T{}, L{};       // T11 T22 T33 T12 T13 T23, likewise L
  std::array<double, 9> S{};            // S11 S22 S33 S12 S13 S23 S21 S31 S32
  int First_Atom = 0;                   // row of the opening atom
  int Phase = 0;
  vec3<double> Translation_Derivative{};  // accumulated by the structure factor
};

// What the set-up keeps of every atom of a rigid-body phase (by row).
struct Rbg_Atom {
  int Number = 0;                       // label number (0: free atom)
  std::string Prefix = std::string(2, ' ');
  int Group = 0;                        // its group (0: free)
  vec3<float> Spherical{};              // internal coordinates as (r, theta, phi)
  vec3<double> Local{};                 // the local Cartesian vector u (group frame)
  vec3<double> Cartesian{};             // position from the group origin; absolute for a free atom
  bool TLS = false;                     // its displacements follow a TLS group
  vec3<double> TLS_Position{};          // position from the TLS origin
  std::array<double, 6> Beta{};         // beta11 beta22 beta33 beta12 beta13 beta23 of the TLS model
  double Mass = 0;                      // its share in its group's centre of mass (0: none)
  // Atom of a Z-matrix group with a refined distance, angle or torsion: the
  // change of every group atom's Cartesian position (from the group's first
  // atom, row Zmatrix_First) per unit of its slots 9, 10, 11 (Angstrom,
  // radian); empty for a slot that is not refined.
  int Zmatrix_First = 0;
  std::array<std::vector<vec3<double>>, 3> Zmatrix_Derivative{};
};

// ----------------------------------------------------------- module state

// The groups and the atom rows are records made on first use: a job without
// rigid bodies makes none of them.
inline run_arrays::record_table<Rbg_Record, 1> Rbg = run_arrays::record_table<Rbg_Record, 1>(Max_Groups);
inline int Rbg_Count = 0;                                   // groups set up so far, through the phases
inline run_arrays::record_table<Rbg_Atom, 1> Rbg_Atoms = run_arrays::record_table<Rbg_Atom, 1>(run_dimensions::NATS);
inline latx::barray1<int> Rbg_Setup_Done = run_arrays::filled(run_dimensions::NPHT, 0);
inline latx::barray1<int> Rbg_First_Group = run_arrays::filled(run_dimensions::NPHT, 0);
inline latx::barray1<int> Rbg_Phase_Groups = run_arrays::filled(run_dimensions::NPHT, 0);
inline latx::barray1<int> molecules_per_phase = run_arrays::filled(run_dimensions::NPHT, 0);  // option-4 groups
// Option-4 groups of all phases in order: first atom row and atom count.
inline latx::barray1<int> molecule_first_atom = run_arrays::filled(Max_Groups, 0);
inline latx::barray1<int> molecule_atom_count = run_arrays::filled(Max_Groups, 0);
inline int Rbg_Cycle_Stamp = -2147483647;  // cycle of the last set-ups
inline bool Rbg_Ort_Done = false;          // the .ort file has been written
inline int Rbg_Ort_Phase = 0;              // phase whose .ort file is open (0: none)
inline bool Rbg_Banner_Done = false;

// Clears every record and flag: a fresh run.
void Reset_Rigid_Body_Groups();

// ------------------------------------------------------------- routines

// Sets up every group of the phase for the current cycle and writes the
// listing; pattern chooses the column of the profile table with the TLS
// tensors; Iat0 is the number of atoms of the phases before.
void Set_Rigid_Body_Groups(int pattern, int phase, int Nat, int Iat0);
// The same placing without banner, .ort file and listing, for the value-only
// structure factor of the searches and the simulation.
void Set_Rigid_Body_Groups_Value(int phase, int Nat, int Iat0);

// Clears the set-up flags of all phases when the cycle number changed, then
// sets up the phase (and its Z-matrix molecules) when its flag is clear.
void Ensure_Rigid_Body_Setup(int pattern, int phase, int Nat, int Iat0, bool value_only);

// Prefix (text before the first digit, cut or padded to 2) and number (the
// integer from the first digit on; 0 without a digit, prefix then the first
// two characters). A tail that is not an integer (C1A) reads its leading digits.
void Split_Atom_Label(std::string_view label, std::string& prefix, int& number);

// Mass of the element of the two characters (case ignored); error 1, mass
// unchanged, when the table lacks it.
void Atomic_Mass(std::string_view symbol, float& mass, int& error);

// The group matrices M = Rz(phi) Ry(theta), Rz(chi), R and dR/dangle.
void Build_Group_Matrices(Rbg_Record& g);

// d c_i / d q_j for c = M(theta, phi) r (sin t cos(p + chi), sin t sin(p + chi),
// cos t), q = (theta, phi, chi, r, t, p); out(i, j), i = x, y, z.
void Spherical_Atom_Derivatives(float theta, float phi, float chi, float r, float t, float p,
                                latx_math_3d::matrix<double, 3, 6>& out);

// U (U11 U22 U33 U12 U13 U23) of the TLS tensors at r from the TLS origin.
std::array<double, 6> TLS_U(const Rbg_Record& g, const vec3<double>& r);
// The 21 derivatives of E = -h'^T beta h' by the TLS slots, in slot order,
// for the rotated scattering vector h', O = Orth_Cr_cel and the position r.
// Those of S11 and S33 are taken in the constrained model S22 = -(S11 + S33),
// and S22 itself has none.
void TLS_Exponent_Derivatives(const vec3<double>& h, const mat3<float>& O, const vec3<double>& r,
                              std::array<double, 21>& out);
// dE/dr of the same exponent by the Cartesian position r from the TLS origin
// (the tensors are fixed in the Cartesian frame of the cell, so an atom that
// moves, or turns with its group, changes its displacements).
void TLS_Exponent_Position_Derivatives(const vec3<double>& h, const mat3<float>& O, const Rbg_Record& g,
                                       const vec3<double>& r, vec3<double>& out);

}  // namespace rigid_body_groups

#endif
