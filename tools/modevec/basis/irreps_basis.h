// Decomposition of the representation GAMMA of a site into the irreps of G_k,
// the basis functions of every irrep it contains, and their texts: the
// symbolic Fourier coefficients of the listing and the block of lines for a
// refinement control file.
//
// GAMMA is carried by the vectors attached to the atoms of the site (axial
// vectors for magnetic moments, polar vectors for displacements); its
// character is V(g) P(g), the vector character times the permutation
// character of the site analysis. A basis function is a set of complex
// 3-vectors, one per atom of the site: the projection of a unit vector on
// atom 1 with the projection operator of a matrix element of the irrep,
//   sum over g of conj(D_ab(g)) exp(-2 pi i k.L(g)) Vec_Rep(g) e_t on atom Image_Atom(g, 1),
// kept when it is independent of those found before.
#ifndef IRREPS_BASIS_H
#define IRREPS_BASIS_H

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "latx_bounded_array.h"

namespace irreps_basis {

// ---------------------------------------------------------------- module state

inline constexpr int Max_Basis = 36;        // basis functions of one irrep
inline constexpr int Max_Components = 144;  // 3 components of 48 atoms
inline constexpr int Max_Real_Const = 50;   // named real constants

inline latx::barray1<int> N_Nu_Exch(24);  // one exchange multiplet
// (component, function): component 3(j-1)+c is axis c of atom j.
inline latx::barray2<std::complex<float>> Bas_Store(Max_Components, Max_Basis);
inline int N_Basis = 0;                          // functions found for the irrep
inline latx::barray1<bool> Bas_Imag(Max_Basis);  // the function has imaginary parts
inline std::vector<float> Real_Const;            // magnitudes of the non-integer parts, named r0, r1, ...
inline bool Basis_Overflow = false;              // more independent functions than Bas_Store holds

// The coefficient letter of each basis function and the names of the real constants.
inline constexpr std::string_view Coef_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
inline constexpr std::string_view Const_Symbols =
    "r0r1r2r3r4r5r6r7r8r9p0p1p2p3p4p5p6p7p8p9q0q1q2q3q4q5q6q7q8q9s0s1s2s3s4s5s6s7s8s9t0t1t2t3t4t5t6t7t8t9";

// ---------------------------------------------------------------- routines

// Multiplicities of the irreps in GAMMA and in the permutation representation
// of the current site (N_Nu_Mag, N_Nu_Perm), the characters and decompositions
// listed, and for axial vectors the exchange multiplets.
void Decompose_Gamma();

// The basis functions of every irrep contained in GAMMA of the site, listed
// with their Fourier coefficients and written as control-file blocks.
void Basis_Functions(int site);

// The basis functions of irrep nu for a site of na atoms (the site analysed
// last): projected, kept when independent, scaled, with their real
// constants; into Bas_Store, N_Basis, Bas_Imag and Real_Const.
void Project_Basis_Functions(int nu, int na);

// "(x,y,z)" of three component texts, a real constant common to all their
// terms taken out in front: r0.(u,-v,0).
void Vector_Expression(const std::array<std::string, 3>& comp_text, std::string& out);

// Combines a real and an imaginary part of the same vector into one complex
// factor: Sk(1):r0.(u,v,0)+ir1.(u,v,0) becomes Sk(1): (r0+i.r1).(u,v,0).
void Merge_Re_Im(std::string& sk_text);

}  // namespace irreps_basis

#endif
