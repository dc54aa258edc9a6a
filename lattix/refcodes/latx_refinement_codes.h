// Refinement codes of the library: which parameters of a structure an
// optimisation may change and how they are tied. The module keeps one
// process-wide list of refinable parameters (values, names, bounds, steps,
// boundary conditions, owners) and three lists of geometric restraints; it
// reads the instruction lines that fill them (fix, vary and equal lines for
// crystal atoms, magnetic atoms and their domains, a molecular crystal and a
// single molecule; gfix and gvary lines for the non-atomic parameters; DFIX,
// AFIX and TFIX restraint lines), writes into every refinable field of a
// record the number of the parameter that drives it (its code, 0 for a fixed
// field) and a multiplier, imposes the site symmetry of each atom, copies a
// state vector of an optimiser back into the records and lists parameters,
// constraints and restraints.
//
// Codes and multipliers. A field with code n follows parameter n: in value
// mode it is multiplier x Param_Values(n), in shift mode it grows by
// multiplier x Param_Shifts(n). Fields that share a code are tied, their
// multipliers giving the ratios. A removed parameter leaves code 0 and
// multiplier 0 in every field that carried it, and every higher code drops by
// one. Before reading any line the caller clears the codes and multipliers of
// its records (Clear_Refinement_Codes).
//
// Instruction lines are left-justified and cut to 132 characters; blank lines
// and lines whose first character is "!" are skipped, text after "!" is a
// comment. Keywords are read by their first four characters (five for gfix
// and gvary) without regard to case. A name on a line is an atom label (at
// most six characters can be named), or a code name such as X_ or Occ_
// immediately followed by a label; both compare without regard to case.
//
// Numbering never goes past the allocated list: a parameter that would not
// fit is refused with an error and its field stays fixed.
//
// Module state: Refcode_Err_Flag and Refcode_Err_Text; the readers and apply
// routines clear them when they start (each routine says so) and set them on
// failure; the caller tests the flag after each call. The lists are module
// state shared by every routine; the module is used from one thread at a time.
#ifndef LATX_REFINEMENT_CODES_H
#define LATX_REFINEMENT_CODES_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "latx_molecular_crystals.h"
#include "latx_structure_files.h"

namespace latx_refinement_codes {

using latx_atoms::Atom_List_Type;
using latx_atoms::mAtom_List_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_magnetic_groups::Magnetic_Structure_Type;
using latx_math_3d::vec3;
using latx_molecular_crystals::Molecular_Crystal_Type;
using latx_molecular_crystals::Molecule_Type;
using latx_structure_files::File_List_Type;

// The magnetic domains of a phase: populations, their codes and labels.
using Magnetic_Domain_Type = latx_magnetic_groups::S_Domain_Set_Type;

// ----------------------------------------------------------------------- types

// A distance restraint: target and calculated distance between atom 1 and
// atom 2, the latter moved by its symmetry code ("_n" or "_n.klm", blank for
// the atom itself).
struct Dist_Restraint_Type {
  float Obs_Value = 0.0f;
  float Calc_Value = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 2> Atom_Nums{};                        // numbers in the atom list
  std::array<std::string, 1> Sym_Codes{std::string(8, ' ')};  // code of atom 2
};

// An angle restraint atom 1 - atom 2 - atom 3, the vertex at atom 2 (degrees).
struct Angle_Restraint_Type {
  float Obs_Value = 0.0f;
  float Calc_Value = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 3> Atom_Nums{};
  std::array<std::string, 2> Sym_Codes{std::string(8, ' '), std::string(8, ' ')};  // atoms 2 and 3
};

// A torsion-angle restraint atom 1 - 2 - 3 - 4 (degrees).
struct Torsion_Restraint_Type {
  float Obs_Value = 0.0f;
  float Calc_Value = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 4> Atom_Nums{};
  std::array<std::string, 3> Sym_Codes{std::string(8, ' '), std::string(8, ' '), std::string(8, ' ')};
};

// One parameter that belongs to no atom (a scale, a cell parameter ...).
struct NonAtomic_Param_Type {
  float Value = 0.0f;
  float Value_Std = 0.0f;
  int Value_Code = 0;                    // refinable parameter number, 0 fixed
  float Value_Mult = 0.0f;               // 1 when numbered here, 0 when removed
  std::string Name = std::string(20, ' ');  // a label of NonAtomic_Code_Names, maybe with "_nn"
};

// The non-atomic parameters of a model, Params(1..Num_Params).
struct NonAtomic_List_Type {
  int Num_Params = 0;
  latx::barray1<NonAtomic_Param_Type> Params;
};

// ---------------------------------------------------------------- module state

inline bool Refcode_Err_Flag = false;                 // the last failing routine set it
inline std::string Refcode_Err_Text(150, ' ');        // its message, blank-padded to 150

// The refinable-parameter list, entries 1..Max_Refinable, 1..Num_Refinable in use.
inline int Num_Refinable = 0;     // parameters numbered so far; never reset by the module
inline int Max_Refinable = 0;     // extent of the arrays
inline int Num_Constraints = 0;   // field ties made by equal lines; never lowered
inline latx::barray1<float> Param_Values;       // current value of each parameter
inline latx::barray1<std::string> Param_Names;  // code name and owner label, 20 characters
inline latx::barray1<int> Param_Atom;           // number of the owner in its list
inline latx::barray2<float> Param_Bounds;       // (1:3, n): lower bound, upper bound, step
inline latx::barray1<int> Param_Bound_Cond;     // boundary condition: 0 closed, else periodic
inline latx::barray1<float> Param_Std;          // standard deviation, written by the caller
inline latx::barray1<float> Param_Shifts;       // last change, written by the caller

// The restraint lists, allocated by the counting pass, entries 1..count in use.
inline latx::barray1<Dist_Restraint_Type> Dist_Restraints;
inline latx::barray1<Angle_Restraint_Type> Angle_Restraints;
inline latx::barray1<Torsion_Restraint_Type> Torsion_Restraints;
inline int Num_Dist_Restraints = 0;
inline int Num_Angle_Restraints = 0;
inline int Num_Torsion_Restraints = 0;

// ---------------------------------------------------------------- tables

// The 21 code names of atoms, molecules and molecular crystals, six characters
// each: entry k is the code-name index k (1-3 X_ Y_ Z_, 4 B_, 5 Occ_, 6-11
// B11_ ... B23_, 12 Bns_, 13-15 Xc_ Yc_ Zc_, 16-18 Theta_ Phi_ Chi_, 19-21
// thermal tensors, which hold two underscores and so never match a word).
inline constexpr std::string_view Atom_Code_Names =
    "X_    Y_    Z_    B_    Occ_  B11_  B22_  B33_  B12_  B13_  B23_  Bns_  Xc_   Yc_   Zc_   "
    "Theta_Phi_  Chi_  Th_L_ Th_T_ Th_S_ ";
// The stems of the option words of fix and vary lines: xyz, occ, biso, bani,
// all, cent, orie, ther (options 1 to 8).
inline constexpr std::string_view Atom_Option_Keys = "XYZ OCC BIS BAN ALL CEN ORI THE ";
// The 25 code names of magnetic atoms, six characters each: 1-3 Rx_ Ry_ Rz_,
// 4-6 Ix_ Iy_ Iz_, 7-9 Rm_ Rphi_ Rth_, 10-12 Im_ Iphi_ Ith_, 13 MagPh_,
// 14-25 C1_ to C12_.
inline constexpr std::string_view Magnetic_Code_Names =
    "Rx_   Ry_   Rz_   Ix_   Iy_   Iz_   Rm_   Rphi_ Rth_  Im_   Iphi_ Ith_  MagPh_C1_   C2_   "
    "C3_   C4_   C5_   C6_   C7_   C8_   C9_   C10_  C11_  C12_  ";
// The option words of magnetic lines: Rxyz, Ixyz, Mxyz, Magd (options 1 to 4).
inline constexpr std::string_view Magnetic_Option_Keys = "RxyzIxyzMxyzMagd";
// The number of labels of NonAtomic_Code_Names.
inline constexpr int num_nonatomic_code_names = 87;
// The 87 labels where a gfix or gvary line may start a piece, seven characters each.
extern const std::array<std::string_view, num_nonatomic_code_names> NonAtomic_Code_Names;

// Entry k of a table of six-character code names, without trailing blanks.
std::string_view code_name(std::string_view table, int k);

// ---------------------------------------------------- the refinable-parameter list

// Clears Refcode_Err_Flag and blanks Refcode_Err_Text.
void Init_Refcode_Err();
// Frees the list and allocates n cleared entries (nothing when n < 1, Max_Refinable 0);
// Num_Refinable, Num_Constraints, the error state and the restraints are kept.
void Allocate_Refinable_Params(int n);
// Deletes entry n (1..Num_Refinable), moving the later entries down; records are untouched.
void Remove_Refinable_Param(int n);

// ------------------------------------------------------ site-symmetry constraints

// Numbers the coordinates of the site x that have no code and a multiplier above
// 0.001 (counter raised for each), then ties or fixes them as the stabiliser of
// x requires. The stabiliser is that of x unless order, operators and
// translations are all given; a listing goes to unit when given.
void Get_atompos_ctr(const vec3<float>& x, const Space_Group_Type& spg, int& counter, vec3<int>& codes,
                     vec3<float>& mults, std::optional<int> order = std::nullopt,
                     std::optional<std::span<const int>> operators = std::nullopt,
                     const latx::barray2<float>* translations = nullptr, std::optional<int> unit = std::nullopt);

// ------------------------------------------------------------- crystal atoms

// Reads the fix, vary, equal, DFIX, AFIX and TFIX lines first..last into the
// codes of the atoms, the parameter list and the restraint lists. Clears the
// error state first; a failing fix or vary directive ends the reading.
void Read_Refinement_Codes(const File_List_Type& lines, int first, int last, Atom_List_Type& atoms,
                           const Space_Group_Type& spg);
// Cuts the text of a fix or vary line (after its keyword) into n directives of
// 132 characters at the option words; the text before the first one is a
// directive of its own.
void Split_Code_Directives(std::string_view text, int& n, std::span<std::string> directives);
// Applies one directive (its option word removed) to the atoms it names, or to
// every atom; option 0 to 5, direction "fix" or "var". Clears the error state first.
void Read_Atom_Code_Line(int option, std::string_view direction, std::string_view directive,
                         Atom_List_Type& atoms, const Space_Group_Type& spg);
// Fixes or varies the fields of atom `atom` chosen by option (1 xyz, 2 occ,
// 3 biso, 4 bani, 5 all) or, with option 0, by code_index. Clears the error state first.
void Apply_Atom_Code(int option, std::string_view direction, int atom, int code_index, float lower, float upper,
                     float step, int condition, Atom_List_Type& atoms, const Space_Group_Type& spg);
// Removes parameter n from every field of the atoms and from the list.
void Remove_Atom_Param(int n, Atom_List_Type& atoms);
// Ties the fields named after the first of an equal line to its parameter.
// Clears the error state first.
void Read_Atom_Equal_Line(std::string_view text, Atom_List_Type& atoms);

// ------------------------------------------------------------ restraint lists

// Frees the three lists, then counts the restraints of the DFIX, AFIX and
// TFIX lines and allocates each list at that size, its count 0.
void Allocate_Restraints_From_Lines(const File_List_Type& lines);
// The same over several line lists: dfix_lines(i), afix_lines(i) and
// tfix_lines(i) receive the number of such lines of list i (as many lists as
// dfix_lines holds).
void Allocate_Restraints_From_Line_Lists(std::span<const File_List_Type> lists, std::span<int> dfix_lines,
                                         std::span<int> afix_lines, std::span<int> tfix_lines);
// Append the restraints of one line (the text after its keyword); nothing when
// the list is unallocated. A malformed line appends nothing and sets the error state.
void Read_Dist_Restraint_Line(std::string_view text, const Atom_List_Type& atoms);
void Read_Angle_Restraint_Line(std::string_view text, const Atom_List_Type& atoms);
void Read_Torsion_Restraint_Line(std::string_view text, const Atom_List_Type& atoms);

// ------------------------------------------------- magnetic atoms and domains

// Reads the fix, vary and equal lines first..last into the codes of the
// magnetic atoms (their last Fourier coefficient) and of the domain
// populations. Clears the error state first.
void Read_Magnetic_Refinement_Codes(const File_List_Type& lines, int first, int last, mAtom_List_Type& atoms,
                                    Magnetic_Domain_Type& domains);
// Cuts a magnetic fix or vary text into count directives at Rxyz, Ixyz, Mxyz, Magd.
void Split_Magnetic_Directives(std::string_view text, int& count, std::span<std::string> directives);
// Applies one directive (option 0 to 3, its option word removed). Clears the error state first.
void Read_Magnetic_Code_Line(int option, std::string_view key, std::string_view text, mAtom_List_Type& atoms);
// Fixes or varies the moment parameters of one magnetic atom. Clears the error state first.
void Apply_Magnetic_Code(int option, std::string_view key, int atom, int name_index, float low, float high,
                         float step, int condition, mAtom_List_Type& atoms);
// Removes parameter n from every code of the magnetic atoms and from the list.
void Remove_Magnetic_Param(int n, mAtom_List_Type& atoms);
// Ties magnetic parameters to the first of an equal line. Clears the error state first.
void Read_Magnetic_Equal_Line(std::string_view text, mAtom_List_Type& atoms);
// Fixes or varies the populations named on a Magd directive (option word kept).
void Read_Domain_Code_Line(int option, std::string_view key, std::string_view text, Magnetic_Domain_Type& domains);
// Fixes or varies population index (chirality 1 or 2) of domain `domain`.
void Apply_Domain_Code(int option, std::string_view key, int domain, int index, float low, float high, float step,
                       int condition, Magnetic_Domain_Type& domains);
// Removes parameter n from every population code and from the list.
void Remove_Domain_Param(int n, Magnetic_Domain_Type& domains);
// Ties populations to the first of an equal line. Clears the error state first.
void Read_Domain_Equal_Line(std::string_view text, Magnetic_Domain_Type& domains);

// ----------------------------------------------------------- molecular crystal

// Reads the fix, vary and equal lines first..last of a molecular crystal; the
// word after fix or vary selects the free atoms, "MOLn" molecule n, "MOL" all.
void Read_Molcrys_Refinement_Codes(const File_List_Type& lines, int first, int last, Molecular_Crystal_Type& crystal);
// Applies one directive to the atoms of the selection (-1 free atoms, 0 every
// molecule, k molecule k). Clears the error state first.
void Read_Molcrys_Code_Line(int option, std::string_view direction, std::string_view directive,
                            Molecular_Crystal_Type& crystal, int selector);
// Ties quantities of the crystal to the first of an equal line. Clears the error state first.
void Read_Molcrys_Equal_Line(std::string_view text, Molecular_Crystal_Type& crystal);
// Fixes or varies the quantities of running atom `atom` (free atoms first,
// then the atoms of molecule 1, 2 ...) and of the selected molecules. Clears
// the error state first.
void Apply_Molcrys_Code(int option, std::string_view direction, int atom, int code_index, float lower, float upper,
                        float step, int condition, Molecular_Crystal_Type& crystal, int selector);
// Removes parameter n from every code of the crystal and from the list; true when some code held it.
bool Remove_Molcrys_Param(int n, Molecular_Crystal_Type& crystal);

// ------------------------------------------------------------ single molecule

// Reads the fix, vary and equal lines first..last of one molecule; a bani
// directive ends the reading.
void Read_Molecule_Refinement_Codes(const File_List_Type& lines, int first, int last, Molecule_Type& molecule,
                                    const Space_Group_Type& spg);
// Applies one directive to the atoms it names, or to every atom. Clears the error state first.
void Read_Molecule_Code_Line(int option, std::string_view direction, std::string_view directive,
                             Molecule_Type& molecule, const Space_Group_Type& spg);
// Ties quantities of the molecule to the first of an equal line. Clears the error state first.
void Read_Molecule_Equal_Line(std::string_view text, Molecule_Type& molecule);
// Fixes or varies the quantities of atom `atom` and of the molecule's centre
// and orientation. Clears the error state first.
void Apply_Molecule_Code(int option, std::string_view direction, int atom, int code_index, float lower, float upper,
                         float step, int condition, Molecule_Type& molecule, const Space_Group_Type& spg);
// Removes parameter n from every code of the molecule and from the list.
void Remove_Molecule_Param(int n, Molecule_Type& molecule);

// ---------------------------------------------------------- non-atomic parameters

// Reads the gfix and gvary lines first..last into the codes of the list;
// crystal_system ("Monoclinic b", "Cubic" ...) ties the cell on gvary cell;
// number (two characters after "_") selects the parameters of one phase.
void Read_NonAtomic_Refinement_Codes(const File_List_Type& lines, int first, int last, NonAtomic_List_Type& list,
                                     std::optional<std::string_view> crystal_system = std::nullopt,
                                     std::optional<int> number = std::nullopt);
// Cuts a gfix or gvary text into count pieces of 132 characters where a label
// of NonAtomic_Code_Names, followed by blanks up to ten columns, starts a word.
void Split_NonAtomic_Line(std::string_view text, int& count, std::span<std::string> pieces);
// Applies one piece; action "gfix" or "gvar", option 0 or a group (1 bkg ...
// 8 all); given_name names the parameter when the piece names none. Clears
// the error state first.
void Read_NonAtomic_Code_Line(int option, std::string_view action, std::string_view piece,
                              std::string_view given_name, NonAtomic_List_Type& list,
                              std::optional<std::string_view> crystal_system = std::nullopt,
                              std::optional<int> number = std::nullopt);
// Fixes or varies the elements that the option or the name selects. Clears the error state first.
void Apply_NonAtomic_Code(int option, std::string_view action, std::string_view given_name, float lower,
                          float upper, float step, int condition, NonAtomic_List_Type& list,
                          std::optional<std::string_view> crystal_system = std::nullopt,
                          std::optional<int> number = std::nullopt);
// Numbers element m as a new parameter with these bounds (new_param true) or
// gives it the number of the parameter numbered last (false).
void Vary_NonAtomic_Param(NonAtomic_List_Type& list, int m, float lower, float upper, float step, int condition,
                          bool new_param = true);
// Removes parameter n from the codes of the list and from the parameter list.
void Remove_NonAtomic_Param(int n, NonAtomic_List_Type& list);

// ----------------------------------------------------- state vector to records

// Puts the parameter list into every coded field: mode "v" values, "s"
// (default) shifts, only the first character counting, any other changes no
// value; standard deviations as each member says. A code above Num_Refinable
// ends the call with the error state set. Clears the error state first.
void State_Vector_To_Atom_Params(Atom_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt);
void State_Vector_To_mAtom_Params(mAtom_List_Type& atoms, std::optional<std::string_view> mode,
                                  const Magnetic_Structure_Type& magnetic_structure, Magnetic_Domain_Type& domains);
void State_Vector_To_Molcrys_Params(Molecular_Crystal_Type& crystal,
                                    std::optional<std::string_view> mode = std::nullopt);
void State_Vector_To_Molecule_Params(Molecule_Type& molecule, std::optional<std::string_view> mode = std::nullopt);
void State_Vector_To_NonAtomic_Params(NonAtomic_List_Type& list, std::optional<std::string_view> mode = std::nullopt);

// Sets the code and multiplier of every refinable field of the records given to 0.
void Clear_Refinement_Codes(Atom_List_Type* atoms = nullptr, mAtom_List_Type* magnetic_atoms = nullptr,
                            Magnetic_Domain_Type* domains = nullptr, Molecular_Crystal_Type* molecular_crystal = nullptr,
                            Molecule_Type* molecule = nullptr, NonAtomic_List_Type* non_atomic = nullptr);

// ------------------------------------------------------------------- listings
// Each listing goes to unit, standard output (6) when absent.

// The coded fields of the atoms, the constraint relations and the restraints.
void Write_Refinable_Params(const Atom_List_Type& atoms, const Space_Group_Type& spg,
                            std::optional<int> unit = std::nullopt);
// The coded fields and the constraint relations of a molecular crystal.
void Write_Molcrys_Refinable_Params(const Molecular_Crystal_Type& crystal, std::optional<int> unit = std::nullopt);
// The coded fields and the constraint relations of one molecule.
void Write_Molecule_Refinable_Params(const Molecule_Type& molecule, std::optional<int> unit = std::nullopt);
// The coded moment parameters of the magnetic atoms and the domain populations.
void Write_Magnetic_Refinable_Params(const mAtom_List_Type& atoms, const Magnetic_Domain_Type& domains,
                                     const Magnetic_Structure_Type& magnetic_structure,
                                     std::optional<int> unit = std::nullopt);
// The coded non-atomic parameters.
void Write_NonAtomic_Refinable_Params(const NonAtomic_List_Type& list, std::optional<int> unit = std::nullopt);
// Every refinable parameter by number.
void Write_Refinable_Param_List(std::optional<int> unit = std::nullopt);
// The restraints with observed and calculated values, deviations and costs.
void Write_Restraints_ObsCalc(const Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);

}  // namespace latx_refinement_codes

#endif
