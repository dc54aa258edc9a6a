// Magnetic symmetry of the library: the magnetic space-group record with the
// part of every operator that acts on magnetic moments and carries time
// reversal; magnetic space groups from the lines of a control file, from
// generators or a fixed operator list, and completed from a full operator
// list; the propagation-vector description of a magnetic phase (magnetic
// structure, S-domains, Shubnikov groups from primed symbols) and the
// conversions between it and a magnetic space group; the Fourier-coefficient
// transform and the magnetic form-factor key; the listings of magnetic space
// groups and Shubnikov groups; the module's error state.
//
// Time reversal. Operator i with position rotation R and time inversion theta
// (+1 without, -1 with time reversal) acts on an axial moment by
// M = theta det(R) R; mag_ops(i).phase holds theta. An anti-translation a turns
// {R|t} with (M, theta) into {R|t+a} with (-M, -theta).
//
// Order of the full operator list as the fillers build it: the reduced set;
// for a centrosymmetric group the inversion times each of them (together the
// base block); the base block shifted by each centring translation after the
// null one; then the base block shifted by each anti-translation with M and
// theta negated. Translations are reduced into [0, 1).
//
// Listings go to a numbered output unit, 6 (the console) when omitted.
//
// Module state: a routine that fails sets err_magnetic/err_magnetic_mess and
// returns; callers test err_magnetic afterwards. Routines that start an
// independent task clear the state on entry, the others only set it. The
// module is called from one thread at a time.
#ifndef LATX_MAGNETIC_GROUPS_H
#define LATX_MAGNETIC_GROUPS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_magnetic_groups {

using latx_crystallographic_symmetry::Sym_Oper_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::cmpl_sp;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// The part of an operator that acts on a moment: in a magnetic space group
// phase is the time inversion (+1 or -1), in a magnetic structure the phase
// in cycles.
struct Mag_Sym_Oper_Type {
  mat3<int> rotation{};  // integer matrix applied to the moment components
  float phase = 0.0f;
};

// One magnetic space group. Arrays are absent (no elements) until a filler
// creates them; the four operator arrays are parallel, multiplicity long.
struct Magnetic_Space_Group_Type {
  int shubnikov_number = 0;                                  // 0 when not given
  std::string number_bns = std::string(15, ' ');             // BNS number, as text
  std::string number_og = std::string(15, ' ');              // OG number, as text
  std::string name_bns = std::string(34, ' ');               // BNS symbol
  std::string name_og = std::string(34, ' ');                // OG symbol
  int group_kind = 0;                                        // 1, 3 or 4 (anti-translations); 0 unknown
  int parent_number = 0;                                     // parent space group, 0 when none
  std::string parent_name = std::string(20, ' ');            // its Hermann-Mauguin symbol
  bool standard_setting = false;                             // given in the standard setting
  bool mxmymz_form = true;                                   // moment texts in mx,my,mz (else u,v,w)
  bool mag_cell_given = false;                               // a magnetic cell came with the group
  bool moment_constraints_given = false;                     // moment constraints came with it
  std::string transform_from_parent = std::string(40, ' ');  // "a,b,c;0,0,0"
  std::string transform_to_standard = std::string(40, ' ');  // same form
  std::string crystal_system = std::string(12, ' ');
  std::string lattice_type = std::string(1, ' ');  // lattice letter
  std::string lattice_type_symbol = std::string(2, ' ');
  int lattice_point_count = 0;  // centring translations, null one included
  int anti_translation_count = 0;
  latx::barray2<float> lattice_translations;        // 3 x lattice_point_count, column 1 null
  latx::barray2<float> anti_translations;           // 3 x anti_translation_count
  std::string centre_text = std::string(80, ' ');   // "Acentric", "Centric (-1 at origin)"
  int centre_code = 0;                              // 0 centric off origin, 1 acentric, 2 centric at origin
  vec3<float> centre_coords{};                      // inversion centre when centre_code is 0
  int reduced_op_count = 0;                         // no inversion, centring or anti-translation
  int multiplicity = 0;                             // operators in the full list
  int generator_count = 0;                          // -1 and lattice translations excluded
  int kvec_count = 0;                               // propagation vectors
  int irrep_count = 0;                              // irreducible representations
  latx::barray1<int> irrep_dimension;               // 1..irrep_count
  latx::barray1<int> irrep_small_dimension;         // dimension of the small representation
  latx::barray1<int> irrep_modes_number;            // modes of each representation
  latx::barray1<std::string> irrep_id;              // 15 characters each
  latx::barray1<std::string> irrep_direction_type;  // 20 characters each
  latx::barray1<std::string> irrep_action;          // 20 characters each
  latx::barray1<std::string> kvec_labels;           // 15 characters each, 1..kvec_count
  latx::barray2<float> kvectors;                    // 3 x kvec_count, reciprocal-lattice units
  latx::barray1<std::string> op_texts;              // 40 characters each ("-x,y+1/2,-z")
  latx::barray1<Sym_Oper_Type> ops;                 // position parts
  latx::barray1<std::string> mag_op_texts;          // 40 characters each ("mx,-my,mz" or "u,-v,w")
  latx::barray1<Mag_Sym_Oper_Type> mag_ops;         // moment parts, phase = time inversion
};

// The magnetic symmetry of a phase in propagation-vector form. The defaults
// are the declared state (zero or blank); Init_Magnetic_Structure sets the
// working defaults. The fixed arrays have the record's limits: 4
// representations, 12 propagation vectors and basis functions, 48 operators
// with basis functions, 4 lattice points.
struct Magnetic_Structure_Type {
  std::string model_name = std::string(31, ' ');    // "Unnamed Model" once initialised
  std::string moment_frame = std::string(15, ' ');  // "Crystal_Frame" or "Spherical_Frame"
  std::string number_bns = std::string(15, ' ');    // names of the magnetic space group
  std::string number_og = std::string(15, ' ');
  std::string name_bns = std::string(34, ' ');
  std::string name_og = std::string(34, ' ');
  int group_kind = 0;                               // as in Magnetic_Space_Group_Type
  int parent_number = 0;
  std::string parent_name = std::string(20, ' ');
  std::string lattice_symbol = std::string(1, ' ');  // P, A, B, C, I, R or F
  int irrep_count = 0;                               // 0: described by magnetic operators
  latx::barray1<int> irrep_dimension = latx::barray1<int>(4);
  latx::barray1<int> irrep_small_dimension = latx::barray1<int>(4);
  latx::barray1<int> irrep_modes_number = latx::barray1<int>(4);
  latx::barray1<std::string> irrep_id = latx_crystallographic_symmetry::blank_texts(4, 15);
  latx::barray1<std::string> irrep_direction_type = latx_crystallographic_symmetry::blank_texts(4, 20);
  latx::barray1<std::string> irrep_action = latx_crystallographic_symmetry::blank_texts(4, 20);
  int mag_ops_per_op = 0;        // magnetic operators per operator (second extent of mag_ops)
  int centre_code = 0;           // 2: the inverse of each operator is added
  int mag_centre_code = 0;       // added inverses: 1 moments reversed, 2 moments kept
  int kvec_count = 0;
  latx::barray2<float> kvectors = latx::barray2<float>(3, 12);  // column k: vector k
  int lattice_point_count = 0;   // 1 (P), 2 (A, B, C, I), 3 (R), 4 (F)
  latx::barray2<float> lattice_translations = latx::barray2<float>(3, 4);  // column 1 null
  int reduced_op_count = 0;      // operators read, no inverses, no lattice translations
  int multiplicity = 0;          // reduced_op_count x lattice_point_count, doubled for centre_code 2
  latx::barray1<int> basis_counts = latx::barray1<int>(4);          // negative: complex basis functions
  latx::barray2<int> coef_indicators = latx::barray2<int>(12, 4);   // (basis function, representation)
  latx::barray3<vec3<cmpl_sp>> basis_functions =                    // (representation, operator, basis function)
      latx::barray3<vec3<cmpl_sp>>(4, 48, 12);
  latx::barray1<std::string> op_texts;                  // 40 characters, x,y,z form
  latx::barray1<Sym_Oper_Type> ops;
  latx::barray2<std::string> mag_op_texts;              // (operator, magnetic operator), "u,-v,w,phase"
  latx::barray2<Mag_Sym_Oper_Type> mag_ops;             // phase in cycles
};

// A rows x columns table of blank texts of the width.
inline latx::barray2<std::string> blank_text_table(int rows, int columns, int width) {
  latx::barray2<std::string> texts(rows, columns);
  texts.fill(std::string(width, ' '));
  return texts;
}

// The magnetic S-domains of a phase, at most 24.
struct S_Domain_Set_Type {
  int domain_count = 0;
  bool chirality = false;   // chirality domains: two populations per domain
  bool xyz_form = false;    // operators given in x,y,z form (else u,v,w)
  bool twin = false;        // a domain line carried the word "twin"
  latx::barray1<mat3<int>> domain_matrix = latx::barray1<mat3<int>>(24);  // action on the moments
  latx::barray2<float> domain_shift = latx::barray2<float>(3, 24);        // always null when read
  latx::barray2<float> population = latx::barray2<float>(2, 24);          // (population, domain)
  latx::barray2<float> population_std = latx::barray2<float>(2, 24);      // kept for refinement, zero
  latx::barray2<float> population_mult = latx::barray2<float>(2, 24);
  latx::barray2<int> population_code = latx::barray2<int>(2, 24);
  latx::barray2<std::string> domain_label = blank_text_table(2, 24, 10);  // "magdom01"
};

// A magnetic group given by a Hermann-Mauguin symbol with primes.
struct Shubnikov_Group_Type {
  std::string symbol = std::string(30, ' ');   // as given, lower case from the first blank on
  Space_Group_Type space_group;                // the group of the symbol without primes
  latx::barray1<int> time_inversion = latx::barray1<int>(192);  // -1: operator with time reversal
};

// ---------------------------------------------------------------- module state

inline bool err_magnetic = false;                // the last failing routine set it
inline std::string err_magnetic_mess(150, ' ');  // its message, blank-padded to 150

// Clears the error flag and blanks the message.
void init_err_magnetic();
// Raises the error flag with a message, blank-padded or cut to 150 characters.
void set_err_magnetic(std::string_view message);

// ------------------------------------------------------------------- records

// Sets the naming part of group (numbers, symbols, kind, parent, settings,
// flags) and multiplicity and kvec_count to their defaults; arrays,
// translations, centre and the other counts are left as they are.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);
// Releases every array of group and sets every field to its default: the
// record then describes no group.
void Reset_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);

// ------------------------------------------------- magnetic space groups

// Builds group from the magnetic-symmetry lines first_line..last_line of a
// control-file phase (line k is lines[k - 1]); file_type "PCR" (any case) is
// read, "CFL" says it is not implemented, others leave the reset record. With
// moment_notation given the moment texts use u,v,w letters. Sets the error
// state on failure, an operator list that is not closed under products among
// them, and does not clear it.
void Read_Magnetic_SpG_From_Lines(std::span<const std::string> lines, int first_line, int last_line,
                                  Magnetic_Space_Group_Type& group, std::string_view file_type,
                                  std::optional<std::string_view> moment_notation = std::nullopt);
// The x,y,z text of a moment rotation in mx,my,mz (mxmymz) or u,v,w letters,
// without blanks, at the width of text.
std::string Xyz_To_Moment_Text(std::string_view text, bool mxmymz);
// Sets group by mode (first 8 characters, any case): "GEN" from generators,
// "FIX" from a complete operator list, both given as magnetic operator texts
// ("x,-y,z+1/2,-1", "x,-y,z+1/2 -mx,my,-mz" or with the sign after the moment
// part); "NUMBER", "BNSS", "BNSN", "OGS", "OGN" name a group of the magnetic
// tables, which the library does not hold. Clears err_magnetic; failures go
// to the symmetry module's error state, the group left reset.
void Magnetic_SpG_From_Symbol(std::string_view designation, std::string_view mode, Magnetic_Space_Group_Type& group,
                              std::optional<int> generator_count = std::nullopt,
                              std::optional<std::span<const std::string>> generators = std::nullopt);
// Rebuilds a group held as its complete operator list (multiplicity of them):
// centring and anti-centring translations, centre (the inversion at the
// origin without time reversal; other inversions stay in the reduced set of a
// group without it), reduced set, kind, the list in canonical order and every
// operator text in mx,my,mz letters. A list without the identity, one that
// is not closed under products (it is not completed: the record keeps its
// multiplicity) or one that does not rebuild to its own count raises the
// error state.
void complete_magnetic_group(Magnetic_Space_Group_Type& group);
// Empty when the operators, each with its time inversion (+1 or -1), are
// closed under products modulo whole cells, as the operators of a magnetic
// group are; else the message of the first product that they lack, in the
// listed order (" The magnetic operators do not form a group: a * b = c is
// missing"). Leaves the error state as it is.
std::string magnetic_group_fault(std::span<const Sym_Oper_Type> operators, std::span<const int> time_inversions);
// True when d is an integer vector (index 0) or differs by one from column
// index of list(1..3, 1..count).
bool is_listed_translation(const vec3<float>& d, const latx::barray2<float>& list, int count, int& index);
// The distinct positions of the orbit of x under the operators of group
// (time inversion plays no part): orbit(1..3, 1..count), x first as given,
// the others reduced into [0, 1); op_index(k) the operator that gave
// position k. Outputs with fewer than multiplicity columns are reallocated.
void magnetic_group_orbit(const vec3<float>& x, const Magnetic_Space_Group_Type& group, int& count,
                          latx::barray2<float>& orbit, latx::barray1<int>* op_index = nullptr);

// ------------------------------------------------------ magnetic structures

// Sets the fixed fields of record to their working defaults; the operator
// arrays are kept as they are.
void Init_Magnetic_Structure(Magnetic_Structure_Type& record);
// Writes group as a magnetic structure with one magnetic operator per
// operator and a null propagation vector; mode "mc" (magnetic cell) or "cc"
// (crystal cell of a known parent group). Sets the error state on failure.
void Magnetic_Structure_From_SpG(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                 Magnetic_Structure_Type& structure);
// The magnetic space group of a structure described by magnetic operators
// under null propagation vectors. Sets the error state when the structure
// has no such group.
void Magnetic_SpG_From_Structure(const Magnetic_Structure_Type& structure, Magnetic_Space_Group_Type& group);
// The space group of a primed Hermann-Mauguin symbol with the time inversion
// of the operators its primed elements name; mgp is re-initialised. A symbol
// that does not build leaves the symmetry module's error state set.
void Shubnikov_Group_From_Symbol(std::string_view symbol, Shubnikov_Group_Type& group,
                                 Magnetic_Structure_Type& mgp);

// ------------------------------------- Fourier coefficients and form factors

// R s exp(2 pi i phase) for the magnetic operator (R, phase).
vec3<cmpl_sp> apply_magnetic_operator(const Mag_Sym_Oper_Type& op, const vec3<cmpl_sp>& s);
// The 6-character key of the magnetic form factor of an ion ("Fe3+" gives
// "MFE3", "Ho3+" "JHO3").
std::string get_magnetic_form_key(std::string_view symbol);

// ---------------------------------------------------------------- listings

// The report of a magnetic space group: names, lattice, translations and the
// reduced set of operators, or every operator when full is true.
void write_magnetic_space_group(const Magnetic_Space_Group_Type& group, std::optional<int> unit = std::nullopt,
                                std::optional<bool> full = std::nullopt);
// The report of a Shubnikov group: its symbol and its space group with every operator.
void write_shubnikov_group(const Shubnikov_Group_Type& group, std::optional<int> unit = std::nullopt);

}  // namespace latx_magnetic_groups

#endif
