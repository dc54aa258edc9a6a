// Atom records and atom lists: the atoms of a structure (label, symbols,
// coordinates, occupancy, displacement parameters, charge, moment and free
// variables, each refinable value with its deviation, multiplier and code),
// their magnetic variant with Fourier coefficients and a local susceptibility,
// and the set of all atoms of a cell with their neighbours; the routines that
// initialise, allocate, copy and free them, and codes of atom-label pairs.
// The common factor of the occupancies of a structure, from its fullest site.
// On whole lists: expansion to every symmetry image, conversions to and from
// a cell atom set, equivalent isotropic U; symmetry constraints of tensors at
// a site; lists built by symmetry (map peaks, atoms in the cell, orbits); the
// atom-list listing and the binary atom-list data.
//
// Texts have their declared widths, blank-padded. List arrays count from 1.
// Module state: err_atoms / err_atoms_mess, cleared by Init_Err_Atoms; no
// routine of the module sets them.
#ifndef LATX_ATOMS_H
#define LATX_ATOMS_H

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_atoms {

using latx_math_3d::matrix;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// One atom of a structure, with the defaults of Init_Atom_Record.
struct Atom_Record_Type {
  std::string label = std::string(20, ' ');        // atom label
  std::string chem_symbol = std::string(2, ' ');   // chemical symbol
  std::string scat_symbol = std::string(4, ' ');   // scattering-factor symbol
  std::string wyckoff = ".";                       // Wyckoff letter
  bool active = true;                              // takes part in calculations
  int species_number = 0;                          // number of the chemical species
  int site_mult = 0;                               // site multiplicity
  vec3<float> x{};                                 // fractional coordinates
  vec3<float> x_std{};
  vec3<float> x_mult{};
  vec3<int> x_code{};
  float occ = 0.0f;                                // occupancy
  float occ_std = 0.0f;
  float occ_mult = 0.0f;
  int occ_code = 0;
  float biso = 0.0f;                               // isotropic B (square angstrom)
  float biso_std = 0.0f;
  float biso_mult = 0.0f;
  int biso_code = 0;
  std::string u_kind = "none";                     // "beta", "u_ij", "b_ij" or "none"
  std::string thermal_kind = "isotr";              // "isotr" or "aniso"
  std::array<float, 6> u{};                        // anisotropic values 11, 22, 33, 12, 13, 23
  std::array<float, 6> u_std{};
  float u_eq = 0.0f;                               // equivalent isotropic U
  std::array<float, 6> u_mult{};
  std::array<int, 6> u_code{};
  float charge = 0.0f;
  float moment = 0.0f;                             // magnetic moment
  std::array<int, 5> aux_index{};                  // five integers kept for callers
  int free_count = 0;                              // free variables in use
  std::array<float, 25> free_vars{};
  std::array<float, 25> free_mult{};
  std::array<int, 25> free_code{};
  std::string info = "None" + std::string(36, ' ');  // free text
};

// The atoms of a structure; atoms(1..natoms), absent until allocated.
struct Atom_List_Type {
  int natoms = 0;
  latx::barray1<Atom_Record_Type> atoms;
};

// A magnetic atom: the fields of an atom record (a 10-character label, site
// multiplicity 1, blank info) and up to 12 Fourier-coefficient sets.
struct mAtom_Record_Type {
  std::string label = std::string(10, ' ');
  std::string chem_symbol = std::string(2, ' ');
  std::string scat_symbol = std::string(4, ' ');
  std::string wyckoff = ".";
  bool active = true;
  int species_number = 0;
  int site_mult = 1;
  vec3<float> x{};
  vec3<float> x_std{};
  vec3<float> x_mult{};
  vec3<int> x_code{};
  float occ = 0.0f;
  float occ_std = 0.0f;
  float occ_mult = 0.0f;
  int occ_code = 0;
  float biso = 0.0f;
  float biso_std = 0.0f;
  float biso_mult = 0.0f;
  int biso_code = 0;
  std::string u_kind = "none";
  std::string thermal_kind = "isotr";
  std::array<float, 6> u{};
  std::array<float, 6> u_std{};
  float u_eq = 0.0f;
  std::array<float, 6> u_mult{};
  std::array<int, 6> u_code{};
  float charge = 0.0f;
  float moment = 0.0f;
  std::array<int, 5> aux_index{};
  int free_count = 0;
  std::array<float, 25> free_vars{};
  std::array<float, 25> free_mult{};
  std::array<int, 25> free_code{};
  std::string info = std::string(40, ' ');
  int fourier_count = 0;                        // Fourier-coefficient sets given
  std::array<int, 12> fourier_kvec{};           // propagation vector of each set
  matrix<float, 3, 12> fc_real{};               // real parts, component index first
  matrix<float, 3, 12> fc_real_std{};
  matrix<float, 3, 12> fc_real_spher{};         // the same in spherical components
  matrix<float, 3, 12> fc_real_spher_std{};
  matrix<float, 3, 12> fc_real_mult{};
  matrix<int, 3, 12> fc_real_code{};
  matrix<float, 3, 12> fc_imag{};               // imaginary parts
  matrix<float, 3, 12> fc_imag_std{};
  matrix<float, 3, 12> fc_imag_spher{};
  matrix<float, 3, 12> fc_imag_spher_std{};
  matrix<float, 3, 12> fc_imag_mult{};
  matrix<int, 3, 12> fc_imag_code{};
  std::array<float, 12> fc_phase{};             // magnetic phase of each set
  std::array<float, 12> fc_phase_std{};
  std::array<float, 12> fc_phase_mult{};
  std::array<int, 12> fc_phase_code{};
  matrix<float, 12, 12> basis_coef{};           // basis-function coefficients (coefficient, set)
  matrix<float, 12, 12> basis_coef_std{};
  matrix<float, 12, 12> basis_coef_mult{};
  matrix<int, 12, 12> basis_coef_code{};
  std::string chi_kind = "none ";               // "isotr", "aniso" or "none "
  std::array<float, 6> chi{};                   // local susceptibility 11, 22, 33, 12, 13, 23
  std::array<float, 6> chi_std{};
  float chi_eq = 0.0f;
  std::array<float, 6> chi_mult{};
  std::array<float, 6> chi_code{};              // codes of the tensor, held as reals
};

// Magnetic atoms, with the applied field of an induced-moment calculation.
struct mAtom_List_Type {
  int natoms = 0;
  bool suscept = false;                 // atoms carry a moment induced by the field
  float field_strength = 0.0f;          // applied field
  vec3<float> field_dir{0.0f, 0.0f, 1.0f};  // its direction
  latx::barray1<mAtom_Record_Type> atoms;
};

// All atoms of a cell (N) with M neighbour slots each.
struct Cell_Atom_Set_Type {
  int num_atoms = 0;                                 // N
  latx::barray1<std::string> labels;                 // (N), 20 characters
  latx::barray2<float> coords;                       // (3, N) fractional coordinates
  latx::barray1<float> charges;                      // (N)
  latx::barray1<float> moments;                      // (N)
  latx::barray2<float> free_vars;                    // (10, N)
  latx::barray1<int> neighbour_count;                // (N)
  latx::barray2<int> neighbour_atom;                 // (M, N) atom whose image is the neighbour
  latx::barray2<float> neighbour_distance;           // (M, N) angstrom
  latx::barray3<float> neighbour_translation;        // (3, M, N)
  int num_distinct = 0;                              // entries used below
  latx::barray1<float> distinct_distance;            // (N*M)
  latx::barray1<std::string> distinct_pair;          // (N*M), 20 characters
};

// ---------------------------------------------------------------- module state

inline bool err_atoms = false;                // error flag of the module
inline std::string err_atoms_mess(150, ' ');  // its message, blank-padded to 150

// Clears err_atoms and blanks err_atoms_mess.
void Init_Err_Atoms();

// ------------------------------------------------------------------- routines

// Sets every field of an atom record to its default.
void Init_Atom_Record(Atom_Record_Type& atom);
// Sets every field of a magnetic atom record to its default.
void Init_mAtom_Record(mAtom_Record_Type& atom);
// (Re)allocates n default atoms; err (when given) tells an allocation failure.
void Allocate_Atom_List(int n, Atom_List_Type& list, bool* err = nullptr);
// (Re)allocates n default magnetic atoms and sets the applied field.
void Allocate_mAtom_List(int n, mAtom_List_Type& list, std::optional<float> field_strength = std::nullopt,
                         std::optional<vec3<float>> field_dir = std::nullopt);
// Gives target its own copy of the atoms of source.
void Copy_Atom_List(const Atom_List_Type& source, Atom_List_Type& target);
// Frees the atoms; natoms keeps its value.
void Deallocate_Atom_List(Atom_List_Type& list);
void Deallocate_mAtom_List(mAtom_List_Type& list);
// Sizes a cell atom set for n_asym * mult atoms and the neighbours within dmax, cleared.
void Allocate_Cell_Atom_Set(int n_asym, int mult, float dmax, Cell_Atom_Set_Type& set);
// Frees every array of the set.
void Deallocate_Cell_Atom_Set(Cell_Atom_Set_Type& set);
// The 8-character code of a label pair: four characters of each label's own part.
std::string Make_Label_Pair(std::string_view label1, std::string_view label2);
// True when the own parts of both labels match the halves of pair, in either order.
bool Match_Label_Pair(std::string_view label1, std::string_view label2, std::string_view pair);

// ------------------------------------------------ the occupancy factor
//
// The occupancy of an atom in a CFL or control file is the site fraction m/M
// of its site (m the site multiplicity, M the general one) times a factor Q
// common to the structure times its chemical occupancy: Q is 1 for a file
// that gives a full site m/M, 2 for one that gives every occupancy doubled,
// M/m for one that gives the chemical occupancies of sites of one
// multiplicity. The fullest site is taken as full: Q is the largest sum of
// Occ M/m over the atoms at one position (the sum of the absolute
// differences of their coordinates below 0.001), whatever the order of the
// atoms, and the chemical occupancy of an atom is Occ M/m / Q. A value is
// its value within the precision it is typed to: the sites as full as the
// fullest within the rounding of their occupancies (a file that gives 1/6 as
// 0.16667 and 1/3 as 0.33333) are all full, Q their common value, and the
// atoms of each of them hold one full site between them.

// An atom as the occupancy factor sees it.
struct Site_Occupancy {
  vec3<float> x{};   // fractional coordinates as given
  float occ = 0.0f;  // occupancy
  int mult = 0;      // site multiplicity; an atom without one takes no part
};

// The common factor of the occupancies of a structure and the site that sets it.
struct Occupancy_Factor {
  float Q = 1.0f;         // the factor; 1 when no site holds a positive occupancy
  std::vector<int> site;  // the atoms of the fullest site, numbered from 1 in list order; empty with none
  // Per atom, in list order from 0, its chemical occupancy: Occ M/m / Q, the
  // atoms of a full site holding one full site between them.
  std::vector<float> chemical;
  // The atoms (from 1, in list order) of the sites full within the precision
  // of their occupancies whose sum is not Q: theirs is no Occ M/m / Q.
  std::vector<int> filled;
  // True when the fullest site may be one full site, Q being 1 within the
  // precision of its occupancies (or no site sets Q).
  bool full_at_one = true;
};

// Occ M/m, the chemical occupancy on the scale of the factor; the occupancy
// as it stands for an atom without site multiplicity.
inline float Site_Chemical_Occupancy(float occ, int mult, int general) {
  return mult > 0 ? occ / (static_cast<float>(mult) / static_cast<float>(general)) : occ;
}

// The occupancy of atom n (from 1) of the factor's atoms on the scale of a
// full fullest site: its chemical occupancy times m/M.
inline float Full_Site_Occupancy(const Occupancy_Factor& factor, int n, int mult, int general) {
  return factor.chemical[static_cast<std::size_t>(n - 1)] * static_cast<float>(mult) / static_cast<float>(general);
}

// True when atom n (from 1) stands on a site full within the precision of
// its occupancies whose sum is not the factor (one of factor.filled).
inline bool Filled_Site(const Occupancy_Factor& factor, int n) {
  return std::find(factor.filled.begin(), factor.filled.end(), n) != factor.filled.end();
}

// The occupancy of atom n (from 1) on the scale of its file as the factor
// takes it, what a file that gives the occupancies again writes: occ, the
// atom's occupancy, but on a site full within the precision of its
// occupancies the atom's share of that full site, Q m/M times its chemical
// occupancy (1/3 for 0.3333 on a site of m/M = 1/3 in a file of factor 1).
inline float Taken_Occupancy(const Occupancy_Factor& factor, int n, float occ, int mult, int general) {
  return Filled_Site(factor, n) ? factor.Q * Full_Site_Occupancy(factor, n, mult, general) : occ;
}

// The decimals a value of a file is typed to: the fewest whose value lies
// within the error of a reading of it, whichever reader gave the real
// (0.16667 has five, 0.5 one); -1 when it needs more than nine or is no
// number of a file.
int Typed_Decimals(float x);
// The factor of the atoms, M = general the general multiplicity; without
// positions (coordinates that are none, as a rigid body's internal ones)
// each atom is a site of its own.
Occupancy_Factor Fullest_Site_Factor(std::span<const Site_Occupancy> atoms, int general, bool positions = true);
// The factor of atoms 1..natoms of the list.
Occupancy_Factor Fullest_Site_Factor(const Atom_List_Type& atoms, int general);
// The factor of the occupancies as a file that hands the structure on (a
// structure CIF, a SHELX or CFL file) takes it: the fullest site's when that
// site is full within the precision of its occupancies, or holds more than
// one full site beyond the noise of a refinement, which no chemical
// occupancy gives; otherwise (no site full) 1, no site setting it, each
// atom's chemical occupancy the Occ M/m it is given. The fullest site full
// is the rule of the cell contents; a file keeps the occupancies given.
Occupancy_Factor Written_Occupancy_Factor(std::span<const Site_Occupancy> atoms, int general, bool positions = true);
Occupancy_Factor Written_Occupancy_Factor(const Atom_List_Type& atoms, int general);

// ------------------------------------------------ expansion and conversions

// Every distinct image of each active atom, in the conventional cell (conven)
// or the primitive one; images coinciding with a listed one add their occ to it.
void Expand_Atom_List_To_Cell(const latx_crystallographic_symmetry::Space_Group_Type& spg,
                              const Atom_List_Type& source, Atom_List_Type& result, bool conven);
// Labels, positions, charges, moments and ten free variables of a set into a
// list already holding that many atoms.
void Cell_Set_To_Atom_List(const Cell_Atom_Set_Type& set, Atom_List_Type& list);
// Labels, positions and ten free variables of a list into a set sized for it.
void Atom_List_To_Cell_Set(const Atom_List_Type& list, Cell_Atom_Set_Type& set);
// u_eq of every atom from its six u values.
void Set_Atom_List_Ueq(const latx_crystal_metrics::Cell_Type& cell, Atom_List_Type& list);

// ------------------------------------- symmetry constraints of second-rank tensors

// Codes and multipliers of the six components of a tensor at site x from the
// site symmetry (Order operators Ptr(1..Order) when both are given), the values
// made to obey them; new codes are numbered on from Ic; a listing on Lun.
void Get_Tensor_Symmetry_Codes(const vec3<float>& x, std::array<float, 6>& TensVal,
                               const latx_crystallographic_symmetry::Space_Group_Type& SpG, int& Ic,
                               std::array<int, 6>& Codes, std::array<float, 6>& Multipliers,
                               std::optional<int> Order = std::nullopt,
                               std::optional<std::span<const int>> Ptr = std::nullopt,
                               std::optional<int> Lun = std::nullopt);

// ------------------------------------------------------ atom lists built by symmetry

// The positions of one atom in the conventional cell.
struct Atom_Orbit_Type {
  int site_mult = 0;                             // distinct positions
  std::string chem_symbol = std::string(2, ' ');  // chemical symbol of the atom
  latx::barray1<std::string> labels;             // (site_mult), 20 characters
  latx::barray2<float> coords;                   // (3, site_mult), each in [0, 1)
};

// One orbit per atom of a list.
struct Atom_Orbit_List_Type {
  int natoms = 0;
  latx::barray1<Atom_Orbit_Type> orbits;         // (natoms)
};

// Atoms marked with the number of the peak (column of Pks: x, y, z, density)
// with an image by symmetry and lattice within 0.25 A of them, followed by the
// peaks no atom took, named "Pk_n".
void Peaks_To_Atom_List(const latx_crystal_metrics::Cell_Type& Cell, const Atom_List_Type& A, int Npks,
                        const latx::barray2<float>& Pks,
                        const latx_crystallographic_symmetry::Space_Group_Type& SpG, Atom_List_Type& Newlist);
// Every position of every atom in the conventional (Conven) or a primitive
// cell into Ac, multiplicities into A; listed on Lun when Iprint.
void Set_Atoms_In_Cell(int Lun, bool Iprint, bool Conven, const latx_crystallographic_symmetry::Space_Group_Type& SpG,
                       Atom_List_Type& A, Cell_Atom_Set_Type& Ac);
// The orbit of each atom in the conventional cell; listed on Lun when given.
void Set_Atom_Orbits(const latx_crystallographic_symmetry::Space_Group_Type& SpG,
                     const latx_crystal_metrics::Cell_Type& Cell, const Atom_List_Type& A,
                     Atom_Orbit_List_Type& Orbit_List, std::optional<int> Lun = std::nullopt);

// ------------------------------------------- atom-list listing and binary data

// Lists the atoms (Type 0 short table, 1 long table) and their anisotropic
// values; with Cell the conversions and principal axes as well.
void Write_Atom_List(const Atom_List_Type& A, std::optional<int> Type = std::nullopt,
                     std::optional<int> Lun = std::nullopt,
                     const std::optional<latx_crystal_metrics::Cell_Type>& Cell = std::nullopt);
// Writes the count and one 599-byte transfer per atom on an unformatted unit.
void Write_Bin_Atom_List(const Atom_List_Type& A, int Lun);
// Reads the list back; Ok is false on a read error, a short file or a failed allocation.
void Read_Bin_Atom_List(Atom_List_Type& A, int Lun, bool& Ok);

}  // namespace latx_atoms

#endif
