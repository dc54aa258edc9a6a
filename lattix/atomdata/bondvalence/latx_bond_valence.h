// Bond-valence calculations on the atoms of a structure: the bond-valence
// atom list with its ionic species and their radii; the (d0, B0) pair tables
// from the internal parameter tables or user lines and the bond valence of
// one bond; bond-valence sums, polyhedron distortions and global instability
// indices with their listing and summary file; the instability and Coulomb
// costs of a configuration; the energy-landscape pair tables; maps of the
// bond-valence energy landscape and of the bond-valence sum of a test ion
// over the unit cell.
//
// Calling order of a calculation: Allocate_BVS_Atom_List; the caller copies
// its atom records into Atoms; Set_Species_List; Set_BVS_Tables (or
// Set_BVEL_Tables for an energy-landscape map); the distance calculation of
// latx_geometry (Calc_Distances_Angles and the like) over the same atoms in
// the same order, which leaves the coordination record; Calc_BVS or the
// cost functions; Deallocate_BVS_Atom_List. The caller tests err_bondval
// after the species list and after the tables.
//
// Species keys are four characters: the element in upper case, the sign and
// the one digit of the formal charge, blank-filled ("O-2 ", "FE+3"). Species
// numbers count from 1, the cations first (in ascending key order), then the
// anions (likewise); they index Species, Radius and both dimensions of every
// pair table. Every pair value is held in both orders.
//
// The module keeps per-atom values in the auxiliary fields of the atom
// records (see the slot constants below). Reals are single precision.
//
// Module state: err_bondval / err_bondval_mess. Calc_BVS clears them on
// entry; init_err_bondval clears them on request; the other routines only
// set them when they fail. The pair tables and energy-landscape tables are
// module tables, valid for the species list they were last built for.
#ifndef LATX_BOND_VALENCE_H
#define LATX_BOND_VALENCE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_bond_valence_tables.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace latx_bond_valence {

using latx_atoms::Atom_Record_Type;
using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;

// ----------------------------------------------------------------- types

// The atoms of one structure (asymmetric unit) with their ionic species.
struct BVS_Atom_List_Type {
  int Num_Atoms = 0;                   // atoms in Atoms
  int N_Species = 0;                   // N_cations + N_anions
  int N_anions = 0;                    // anion species (negative charge)
  int N_cations = 0;                   // cation species (positive charge)
  float Tolerance = 20.0f;             // percent by which a bond may exceed the sum of the radii
  float N_Atoms_UCell = 0.0f;          // atoms in the conventional cell: sum of mult times chemical occupancy
  latx::barray1<std::string> Species;  // (N_Species) species keys, cations first
  latx::barray1<float> Radius;         // (N_Species) radius of each species, angstrom
  latx::barray1<Atom_Record_Type> Atoms;  // (Num_Atoms)
};

// ---------------------------------------------------- slots in atom records

// aux_index[species_slot]: the atom's species number (Set_Species_List).
inline constexpr std::size_t species_slot = 0;
// free_vars[occupancy_slot] and free_vars[occupancy_std_slot]: the chemical
// occupancy and its deviation (Set_Species_List).
inline constexpr std::size_t occupancy_slot = 0;
inline constexpr std::size_t occupancy_std_slot = 1;
// free_vars[coordination_slot]: the effective coordination (cost functions).
inline constexpr std::size_t coordination_slot = 2;
// free_vars[exclusion_slot]: above 0.01 the instability cost skips the atom.
inline constexpr std::size_t exclusion_slot = 4;

// -------------------------------------------------------------- constants

// Most distinct species a species list holds.
inline constexpr int max_species = 50;

// The 14 anions of the parameter tables, in slot order (1 to 14), with their radii.
inline const latx::barray1<std::string>& Anion_Keys = latx_bond_valence_tables::BV_Anion_Keys;
inline const latx::barray1<float>& Anion_Radii = latx_bond_valence_tables::BV_Anion_Radii;
// The sources of the parameters (0 to 35, 80 characters); entry 0 is "Unknown".
inline const latx::barray1<std::string>& BVS_References = latx_bond_valence_tables::BV_Sources;

// ----------------------------------------------------------- module state

inline bool err_bondval = false;              // a routine of the module failed
inline std::string err_bondval_mess(150, ' '); // its message, blank-padded to 150

// (d0, B0) pair tables, (N_Species, N_Species); unset entries 0, 0.37 and 0.
inline latx::barray2<float> Pair_D0;     // d0, angstrom
inline latx::barray2<float> Pair_B0;     // B0, angstrom
inline latx::barray2<int32_t> Pair_Ref;  // index into BVS_References; 0 for user values.
                                         // Shared with the energy-landscape tables: the
                                         // later of Set_BVS_Tables and Set_BVEL_Tables fills it.

// Energy-landscape pair tables, (N_Species, N_Species); unset entries 0.
// E(d) = BVEL_D0 [(exp(BVEL_Alpha (BVEL_Rmin - d)) - 1)^2 - 1].
inline latx::barray2<float> BVEL_Nc;     // coordination number
inline latx::barray2<float> BVEL_R0;     // bond-valence distance, angstrom
inline latx::barray2<float> BVEL_Rcut;   // cut-off distance, angstrom
inline latx::barray2<float> BVEL_D0;     // depth of the well, eV
inline latx::barray2<float> BVEL_Rmin;   // distance of the minimum, angstrom
inline latx::barray2<float> BVEL_Alpha;  // steepness, 1/angstrom

// Clears err_bondval and blanks err_bondval_mess.
void init_err_bondval();

// -------------------------------------------------- atom list and species

// Counts zeroed, Tolerance 20, N_Atoms_UCell 0, atoms 1..n set to their
// defaults; an Atoms array already large enough is reused.
void Allocate_BVS_Atom_List(int n, BVS_Atom_List_Type& A);
// Frees Atoms and zeroes the four counts.
void Deallocate_BVS_Atom_List(BVS_Atom_List_Type& A);
// Species, radii, species numbers and chemical occupancies of the atoms.
// M: the number of general positions of the group (each atom's occupancy is
// then the site fraction m / M of its site times the factor of the
// occupancies, set by the fullest site, times its chemical occupancy);
// Tol: the tolerance in percent. Radii are ionic radii unless covalent is
// given (covalent radii, or with species_table the radii of the ionic-species
// table). Fails on an atom without charge and on atoms that fill no part of
// the cell.
void Set_Species_List(BVS_Atom_List_Type& A, std::optional<int> M = std::nullopt,
                      std::optional<float> Tol = std::nullopt, const bool* covalent = nullptr,
                      const bool* species_table = nullptr);
// Radius of a species key in the ionic-species table; 1.0 when no record or no radius.
void Get_Species_Radius(std::string_view key, float& radius);

// ------------------------------------------------------ pair parameters

// Pair_D0, Pair_B0 and Pair_Ref for the species of A from the internal
// tables (the extended one first when extended is given); a cation that no
// table holds takes the user lines 1..N ("cation anion d0 [B0]") when N is
// given and fails otherwise.
void Set_BVS_Tables(const BVS_Atom_List_Type& A, std::optional<int> N = std::nullopt,
                    std::span<const std::string> lines = {}, const bool* extended = nullptr);
// Sets the pairs named by the user lines 1..N in the pair tables of A's species.
void Set_User_D0_B(const BVS_Atom_List_Type& A, int N, std::span<const std::string> lines);
// s = exp((d0 - d)/b0) and its deviation s sigma_d / b0.
void Bond_Valence(float d0, float b0, float d, float sigma_d, float& s, float& sigma_s);

// ----------------------------------------------------------- the report

// Bond-valence sums, coordination, distortions and the global instability
// indices of every atom from the coordination record: listed on lun and
// summarised in name + "_sum.bvs" ("summary.bvs" without a name). User lines
// 1..N, when given, replace pair parameters first.
void Calc_BVS(const BVS_Atom_List_Type& A, int lun, std::optional<int> N = std::nullopt,
              std::span<const std::string> lines = {}, std::optional<std::string_view> name = std::nullopt);

// ------------------------------------------------------- cost functions

// Mean absolute (root-mean-square with Rms) deviation of the bond-valence
// sums from the charges in percent, over the atoms not excluded; Repulsion,
// when given, receives the repulsion between ions of equal sign. Writes the
// effective coordination of every atom evaluated.
void BVS_Instability_Cost(BVS_Atom_List_Type& A, float& Cost, float* Repulsion = nullptr,
                          const bool* Rms = nullptr);
// Mean absolute deviation in percent over all atoms, and the Coulomb and
// repulsion sum (e^2/angstrom) between ions of equal sign.
void BVS_Coulomb_Cost(BVS_Atom_List_Type& A, float& Cost, float& Coulomb);
// Writes the effective coordination of every atom, as the two costs above
// count it, without the bond-valence tables: it needs the species list alone.
void BVS_Coordination_Numbers(BVS_Atom_List_Type& A);

// ------------------------------------------------ energy-landscape tables

// The seven energy-landscape pair tables for the species of A: tabulated
// cation-oxide parameters, or with Soft parameters derived from the extended
// bond-valence table and the ionic softness; a cation missing from the
// internal tables takes the user lines 1..N when N is given.
void Set_BVEL_Tables(const BVS_Atom_List_Type& A, std::optional<int> N = std::nullopt,
                     std::span<const std::string> Lines = {}, const bool* Soft = nullptr);
// Sets the pairs of the user lines 1..N: "cation anion Nc R0 Rcut D0 Rmin alpha".
void Set_BVEL_User_Pairs(const BVS_Atom_List_Type& A, int N, std::span<const std::string> Lines);

// ------------------------------------------------------------------ maps

// Energy (eV) of a test ion of species point on the ndimx x ndimy x ndimz grid
// over the cell, from the ions within cutoff (angstrom), the atoms of the test
// species removed; written to stem + "_bvel.pgrid", and with map_listing to
// stem + ".map" (true: a block of values, false: one line per point). With
// delta, volume, e_min and pixels all given: the lowest energy, and the count
// and volume of the points within delta of it.
void Make_BVEL_Map(const BVS_Atom_List_Type& A, const Space_Group_Type& SpG, const Cell_Type& Cell,
                   std::string_view stem, int ndimx, int ndimy, int ndimz, std::string_view point, float cutoff,
                   std::optional<float> delta = std::nullopt, float* volume = nullptr, float* e_min = nullptr,
                   int* pixels = nullptr, std::optional<bool> map_listing = std::nullopt);
// Bond-valence sum of a test ion of species point on the grid, written to
// stem + ".map" and stem + "_bvs.pgrid". Without delta the favourable
// positions (sums within 0.15 of the valence) are listed best first; with
// delta only the points within delta of the valence and free of ions of the
// same sign keep their sum, and volume, when given, receives their volume.
void Make_BVS_Map(const BVS_Atom_List_Type& A, const Space_Group_Type& SpG, const Cell_Type& Cell,
                  std::string_view stem, int ndimx, int ndimy, int ndimz, std::string_view point, float cutoff,
                  std::optional<float> delta = std::nullopt, float* volume = nullptr);

}  // namespace latx_bond_valence

#endif  // LATX_BOND_VALENCE_H
