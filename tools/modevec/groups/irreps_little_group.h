// The little group G_k of a propagation vector k and its small irreducible
// representations, built from the space group alone.
//
// The space group is held as one integer Seitz operator per coset of its
// translation subgroup, listed along a chain of generators so that every
// prefix of the list is a subgroup modulo translations. The little group is
// the part of that list that leaves k unchanged up to a reciprocal-lattice
// vector, rebuilt along a chain whose every step has index 2 or 3; its
// representations are built step by step by the procedure of Zak, extending
// a representation that is equivalent to its conjugate and inducing from an
// orbit of conjugate ones. An element that differs from a listed
// representative by a lattice translation T has the matrix of that
// representative times exp(2 pi i k.T).
//
// Complex numbers of the construction are stored in polar form: a modulus and
// a phase in units of 1/24 of a turn. little_group_of_k copies the result into
// the program-wide records of irreps_records (phases there in turns).
#ifndef IRREPS_LITTLE_GROUP_H
#define IRREPS_LITTLE_GROUP_H

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "irreps_arrays.h"
#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace irreps_little_group {

using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// One space-group operation {R|t} as a 4x4 integer matrix, column by column:
// R in the upper 3x3 block, the translation in 24ths of a period in column 4,
// row 4 equal to (0, 0, 0, 1). Products are plain integer products, so
// translations add up without reduction modulo the lattice.
using Seitz_Int_Type = latx_math_3d::matrix<std::int32_t, 4, 4>;

// Properties of an operator of G_k that decide the choice of generators.
struct Gk_Flags_Type {
  bool Diagonal = false;       // the rotation has no off-diagonal element
  bool Trace_Zero = false;     // its trace is 0
  bool Twofold = false;        // trace -1 and determinant +1
  bool Not_Generated = false;  // not yet produced by the generators chosen
  bool Proper = false;         // determinant > 0
};

// ---------------------------------------------------------------- module state

inline constexpr int Max_Gen_Ops = 5;        // generators of a space group, inversion included
inline constexpr int Max_Gen_Texts = 8;      // texts of a user's generator list
inline constexpr int Max_Cosets = 48;        // coset representatives
inline constexpr int Max_Level_Irreps = 12;  // representations of one level
inline constexpr int Max_Work_Dim = 6;       // their dimension

inline latx::barray1<Seitz_Int_Type> Gen_Ops(Max_Gen_Ops);  // generators of the space group
inline latx::barray1<std::string> Gen_Text(Max_Gen_Texts);  // a user's generator texts, 30 characters

inline int N_Cosets = 0;                                     // coset representatives
inline latx::barray1<Seitz_Int_Type> Coset_Ops(Max_Cosets);  // entry 1 the identity
inline latx::barray1<int> Coset_Gen_Pos(Max_Gen_Ops);        // where each generator starts in Coset_Ops
inline int N_Gk = 0;                                         // operators of G_k, identity included
inline latx::barray1<Seitz_Int_Type> Gk_Ops(Max_Cosets);     // the representatives in G_k
inline latx::barray1<Gk_Flags_Type> Gk_Flags(Max_Cosets);
inline latx::barray1<Seitz_Int_Type> Gk_Reps(latx::bounds{0, 49});  // G_k in generation order
inline latx::barray1<int> Gk_Gen_Pos(latx::bounds{0, 6});           // positions of the generators
inline int N_Gk_Gen = 0;                                            // generators chosen

// The level record of the construction: two levels used alternately, each
// holding the representations of one group of the chain. Indices: (row,
// column, irrep, element, level), (irrep, element, level), (irrep, level).
inline irreps_arrays::array5<float> Irrep_Mod_Work;    // 6, 6, 12, 48, 2: moduli
inline irreps_arrays::array5<float> Irrep_Phase_Work;  // phases in 24ths
inline latx::barray3<float> Char_Mod_Work;             // 12, 48, 2: characters
inline latx::barray3<float> Char_Phase_Work;
inline latx::barray2<int> Irrep_Dim_Work;     // 12, 2: dimensions
inline int Irrep_Level = 1;                   // level of the final representations
inline latx::barray1<int> N_Irreps_Level(2);  // representations of each level
// The chain or its representations went beyond what the construction holds
// (a step of index other than 2 or 3, more than 12 representations, a
// dimension above 6, an extension of dimension above 3).
inline bool Irreps_Limits_Exceeded = false;

// ---------------------------------------------------------------- operators

// The identity {1|0}.
Seitz_Int_Type seitz_identity();
// The product x y.
Seitz_Int_Type seitz_mul(const Seitz_Int_Type& x, const Seitz_Int_Type& y);
// Entry c of C := entry a of A times entry b of B.
void seitz_product(const latx::barray1<Seitz_Int_Type>& A, int a, const latx::barray1<Seitz_Int_Type>& B, int b,
                   latx::barray1<Seitz_Int_Type>& C, int c);
// The upper 3x3 blocks of two operators are equal.
bool same_rotation(const Seitz_Int_Type& A, const Seitz_Int_Type& B);
// 24 k.(tA - tB) of entries a and b, reduced into [0, 24) (a result within
// 0.0001 of 24 is 0): the phase in 24ths of a turn between two operators of
// the same rotation.
float k_phase24(const vec3<float>& k, const latx::barray1<Seitz_Int_Type>& A, int a,
                const latx::barray1<Seitz_Int_Type>& B, int b);
// Modulus and phase (24ths of a turn, in [0, 24)) of z.
void polar24(std::complex<float> z, float& modulus, float& phase);

// ---------------------------------------------------------------- space group

// Builds irreps_records::SpG from text (a symbol, a generator list separated by
// ";" when user_gen, or the International Tables generators of itc_symbol),
// writes its description to the listing and returns its generators, the
// inversion appended for a centric group. failed is 1 when the group cannot
// be built or its generators do not fit Gen_Ops.
void space_group_generators(int unit, std::string_view text, int& spg_number, int& n_gen,
                            latx::barray1<Seitz_Int_Type>& gen_ops, int& failed, bool user_gen,
                            std::optional<std::string_view> itc_symbol = std::nullopt);
// One representative per coset of the translation subgroup, generated along
// the generators (gen_pos: where each starts), and unless listing_switch is 1
// the table of representatives on unit. A space group that cannot be built
// stops the run.
void coset_representatives(int unit, std::string_view text, int listing_switch, latx::barray1<int>& gen_pos, int& n_gen,
                           int& n_cosets, latx::barray1<Seitz_Int_Type>& coset_ops, bool user_gen,
                           std::optional<std::string_view> itc_symbol = std::nullopt);

// ---------------------------------------------------------------- little group

// Adds ops(idx) as a new generator to the group grp(1..gen_pos-1): appends
// the cosets of its powers from next_pos on, next_pos left at the first free
// entry.
void extend_group(const latx::barray1<Seitz_Int_Type>& ops, int idx, latx::barray1<Seitz_Int_Type>& grp, int& next_pos,
                  int gen_pos);
// G_k of kvec in the space group of sg_text (as for coset_representatives),
// its generators and representative elements listed on unit with the label's
// first two characters, its irreps built; the operators and irreps go to the
// program-wide records.
void little_group_of_k(int unit, const vec3<float>& kvec, int listing_switch, std::string_view label,
                       std::string_view sg_text, bool user_gen,
                       std::optional<std::string_view> itc_symbol = std::nullopt);

// ---------------------------------------------------------------- representations

// The irreps of the group gk_reps(1..n_ops), generated by the chain of the
// n_gen generators at gk_gen_pos(1..n_gen) (gk_gen_pos(0) = 1), into the
// level record; has_generators is 0 for the trivial group. order receives the
// order reached, irrep_level the level of the result.
void little_group_irreps(const vec3<float>& k, const latx::barray1<int>& gk_gen_pos, int n_gen, int n_ops,
                         int has_generators, const latx::barray1<Seitz_Int_Type>& gk_reps, int& order, int& irrep_level,
                         latx::barray1<int>& n_irreps_level);

}  // namespace irreps_little_group

#endif
