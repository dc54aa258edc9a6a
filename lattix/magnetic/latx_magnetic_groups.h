// Magnetic symmetry of the library: the magnetic space-group record with the
// part of every operator that acts on magnetic moments and carries time
// reversal, and the module's error state.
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
// Module state: a routine that fails sets err_magnetic/err_magnetic_mess and
// returns; callers test err_magnetic afterwards. Routines that start an
// independent task clear the state on entry, the others only set it. The
// module is called from one thread at a time.
#ifndef LATX_MAGNETIC_GROUPS_H
#define LATX_MAGNETIC_GROUPS_H

#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_magnetic_groups {

using latx_crystallographic_symmetry::Sym_Oper_Type;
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

}  // namespace latx_magnetic_groups

#endif
