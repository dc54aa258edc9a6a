// The program-wide records of the irreps program Modevec: what the input
// gives (space group, propagation vector, options), the sites of atoms, the
// operators of the little group G_k and the matrices of its irreducible
// representations, the per-site analysis and the multiplicities of the
// decomposition; the run's output channels and its stop state.
//
// Every record is one static copy, read and written directly by the routines
// of the program. Numbers given to things (operators, irreps, sites, atoms)
// count from 1 and index the bounded arrays as they are numbered.
//
// Complex numbers of representations are stored as modulus and phase, the
// phase in fractions of a turn: the element is Mod exp(2 pi i Phase).
//
// A run stops on a fatal error: the routine that meets it writes its message,
// calls stop_program and returns; every caller returns as soon as Run_Stopped
// is set, and the main program closes the files and exits with Stop_Status.
#ifndef IRREPS_RECORDS_H
#define IRREPS_RECORDS_H

#include <string>
#include <string_view>

#include "irreps_arrays.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "latx_math_3d.h"

namespace irreps_records {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// n1 x n2 texts, each of width blanks.
inline latx::barray2<std::string> blank_texts(int n1, int n2, int width) {
  latx::barray2<std::string> texts(n1, n2);
  texts.fill(std::string(static_cast<std::size_t>(width), ' '));
  return texts;
}
using latx_crystallographic_symmetry::blank_texts;

// ---------------------------------------------------------------- limits

inline constexpr int Max_Oper = 48;        // operators of G_k
inline constexpr int Max_Irreps = 24;      // irreducible representations
inline constexpr int Max_Irrep_Dim = 48;   // dimension of a representation
inline constexpr int Max_Sites = 250;      // sites
inline constexpr int Max_Site_Atoms = 48;  // atoms of one site
inline constexpr int Line_Width = 2530;    // characters kept of an input line

// ---------------------------------------------------------------- channels

inline constexpr int Input_Unit = 1;    // the input file, read whole by the reader
inline constexpr int Listing_Unit = 2;  // the listing code.mvb
inline constexpr int Block_Unit = 4;    // the control-file blocks code.qv
inline constexpr int Console_Unit = 6;  // standard output

// ---------------------------------------------------------------- input records

inline std::string Title(132, ' ');                           // TITLE text
inline std::string Spg_Symbol(20, ' ');                       // symbol of the SPGR line
inline std::string Gen_List(120, ' ');                        // generators: the GEN text or those of a standard symbol
inline vec3<float> Kvec{};                                    // propagation vector, reciprocal-lattice units
inline std::string Kvec_Label(5, ' ');                        // label of the propagation vector
inline int Polar_Vectors = 1;                                 // 1 polar vectors (displacements), 0 axial (moments)
inline bool Reduce_To_Cell = false;                           // BASIR CEL: generated atoms kept in the unit cell
inline bool Spgr_Given = false;                               // an SPGR line was read
inline bool Gen_Known = false;                                // Gen_List holds generators
inline bool Kvec_Given = false;                               // a KVEC line was processed
inline bool Basir_Given = false;                              // a BASIR line was read
inline bool Atoms_Given = false;                              // sites were built
inline bool Too_Many_Sites = false;                           // more sites than Max_Sites were asked for
inline bool Irreps_Given = false;                             // the input gives G_k and its irreps
inline bool Full_Group_IR = false;                            // ... as the full-group representations
inline bool K_Equiv_MinusK = false;                           // k is equivalent to -k
inline latx_crystallographic_symmetry::Space_Group_Type SpG;  // the space group of the run
inline std::string Lat_Symbol(1, ' ');                        // lattice letter of SpG (P, A, B, C, I, R, F or Z)
inline latx_kvector_groups::Group_K_Type Gk;                  // group of k built by the library

// ---------------------------------------------------------------- sites

inline int N_Sites = 0;                            // sites asked for; may pass Max_Sites when Too_Many_Sites is set
inline latx::barray1<int> Site_Natoms(Max_Sites);  // atoms of each site
inline latx::barray2<std::string> Site_Atom_Name =
    blank_texts(Max_Site_Atoms, Max_Sites, 8);                               // (atom, site), 8 characters
inline latx::barray2<vec3<float>> Site_Atom_Pos(Max_Site_Atoms, Max_Sites);  // fractional coordinates
inline latx::barray2<std::string> Site_Atom_Oper =
    blank_texts(Max_Site_Atoms, Max_Sites, 60);  // 60: "(operator) + (translation)"
inline latx::barray2<std::string> Site_Atom_Symb =
    blank_texts(Max_Site_Atoms, Max_Sites, 60);  // 60: operator applied, no blanks

// ---------------------------------------------------------------- little group G_k

inline int N_Oper = 0;                                                    // operators of G_k
inline latx::barray1<mat3<int>> Oper_Rot(Max_Oper);                       // rotation: x' = R x + t
inline latx::barray1<vec3<float>> Oper_Trans(Max_Oper);                   // translation t
inline latx::barray1<std::string> Oper_Name = blank_texts(Max_Oper, 10);  // "SYMM_K( 3)", 10 characters
inline latx::barray1<float> Oper_Phase(Max_Oper);  // a phase in fractions of a turn (see the writers)
inline latx::barray1<std::string> Oper_Symbol =
    blank_texts(Max_Oper, 30);                // 30: the operator in standard form, "x,-y,z+1/2"
inline latx::barray1<int> Det_Rot(Max_Oper);  // determinant of the rotation

// ---------------------------------------------------------------- irreps of G_k

inline int N_Irreps = 0;                          // irreducible representations
inline latx::barray1<int> Irrep_Dim(Max_Irreps);  // their dimensions
// (row, column, irrep, operator): modulus and phase of a matrix element.
inline irreps_arrays::array4<float> Irrep_Mod(Max_Irrep_Dim, Max_Irrep_Dim, Max_Irreps, Max_Oper);
inline irreps_arrays::array4<float> Irrep_Phase(Max_Irrep_Dim, Max_Irrep_Dim, Max_Irreps, Max_Oper);
inline latx::barray2<float> Irrep_Char_Re(Max_Irreps, Max_Oper);  // character (irrep, operator)
inline latx::barray2<float> Irrep_Char_Im(Max_Irreps, Max_Oper);

// ---------------------------------------------------------------- per-site analysis

inline latx::barray2<int> Image_Atom(Max_Oper, Max_Site_Atoms);          // (op, j): atom that op sends j onto
inline latx::barray2<vec3<float>> Return_Vec(Max_Oper, Max_Site_Atoms);  // lattice vector back onto that atom
inline latx::barray2<float> Phase_kR(Max_Oper, Max_Site_Atoms);          // k.L in turns
inline latx::barray1<mat3<int>> Vec_Rep(Max_Oper);                       // s R: s = 1 polar, det R axial
inline latx::barray1<float> Char_V(Max_Oper);                            // trace of Vec_Rep
inline latx::barray1<float> Char_P_Re(Max_Oper);                         // character of the permutation representation
inline latx::barray1<float> Char_P_Im(Max_Oper);
inline latx::barray1<char> Phase_Sign(Max_Site_Atoms);  // '+' or '-': real phase of each atom

// ---------------------------------------------------------------- decomposition

inline latx::barray1<int> N_Nu_Mag(Max_Irreps);   // times each irrep is contained in GAMMA
inline latx::barray1<int> N_Nu_Perm(Max_Irreps);  // ... in the permutation representation

// ---------------------------------------------------------------- run state

inline bool Run_Stopped = false;    // a fatal error has stopped the run
inline int Stop_Status = 0;         // exit status of the stopped run
inline bool Output_Failed = false;  // a line could not be written to an output file
inline std::string Input_Name;      // the input file, which messages about its lines name
inline std::string Input_Note;      // why the input file is the one read, when another could be; or empty

// " => Error in <input file>, line <n>: " followed by the text, the message
// about a line of the input.
std::string input_error(int line, std::string_view text);

// True when a word of the free columns before column col (from 1) runs on
// into col, the first column of the values: the characters at col - 1 and col
// are both non-blank, so that reading from col would take a cut word.
bool runs_into_column(std::string_view line, std::size_t col);

// Every record back to its state before the input is read (the output
// state of the run is left as it is).
void init_irreps_records();

// Stops the run with the exit status (not 0).
void stop_program(int status = 1);

// Writes one line to a unit, the listing, the block file or the console.
void write_to_unit(int unit, std::string_view line);
void write_listing(std::string_view line);
void write_block(std::string_view line);
void write_console(std::string_view line);
// Writes the line to the console and to the listing.
void write_both(std::string_view line);

}  // namespace irreps_records

#endif
