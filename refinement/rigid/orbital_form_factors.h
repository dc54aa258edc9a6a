// Magnetic form factors of atoms whose spin density is described by atomic
// orbitals or multipoles, and of atoms with weighted tabulated radial
// integrals ("MPOL").
//
// An orbital atom has the key Typ "DIPO" (p orbital), "QUAD" (d), "HXAP" (f),
// "DISP" (sp hybrid) or "MULT" (multipolar density with Slater radial
// functions) and N_t 4 or 5; its Spc is the number of its orbital record
// (Form_Factors.Orbital), whose Orb_Ints are the model integers: for DIPO,
// QUAD, HXAP an unused exponent and the radial model R (0 <= R <= l the
// pattern's tabulated <j_L>, R > l the hydrogen-like function of n = R,
// R < 0 the Slater function r^|R| exp(-Zeff r)); for DISP np, ns and the
// radial switch (< 0 Slater, else hydrogen-like); for MULT the Slater
// exponents ns1, ns2, n1, n2, n3, n4. Its parameters 19 onward are the
// orbital's occupancy, amplitudes A(lm+-), phases Phi(lm+-) (degrees,
// relative to the first amplitude) and Zeff, in the order of the keys'
// comment lines; the phases are stored back reduced modulo 360 at each call.
//
// Contract of the model routines: atom is the row of the atom table, s2 =
// (sin(theta)/lambda)^2, u the unit scattering vector in the orbital's local
// Cartesian axes. f_re, f_im are the form factor in units where a normalised
// density gives Occ at s2 = 0 (without 0.269542); the derivative arrays
// (64 reals, element k for atom parameter k, both given or both absent)
// receive the derivatives by the model's parameters. Q = 4 pi sqrt(s2).
// The selectors multiply by 0.269542, the magnetic scattering amplitude of
// one Bohr magneton in 10^-12 cm.
//
// Failures: an orbital whose amplitudes have norm 1e-5 or less gives the
// message "Zero norm of an orbital, nothing is calculated", zero results and
// zero derivatives; an invalid hydrogen-like function (n <= l, Zeff <= 0)
// stops the run.
#ifndef ORBITAL_FORM_FACTORS_H
#define ORBITAL_FORM_FACTORS_H

#include <array>
#include <span>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace orbital_form_factors {

using latx_math_3d::mat3;
using latx_math_3d::vec3;
using Derivatives = latx::barray1<float>;  // 1..64

inline constexpr float Bohr_Magneton_Amplitude = 0.269542f;
inline constexpr int Max_Orbital_Records = 50;

// The rotation from the crystal's Cartesian axes to the local axes of each
// orbital record, built once per run (Build_Local_Rotation, or the run set-up
// from the text form of the frame).
inline latx::barray1<mat3<float>> Local_Rotation = latx::barray1<mat3<float>>(Max_Orbital_Records);

// Local_Rotation of the record from its angle and axis (crystal coordinates of
// the phase's cell): the rotation by minus the angle about the axis.
void Build_Local_Rotation(int record, int phase);

// True for the keys of the orbital models ("DIPO", "QUAD", "HXAP", "DISP",
// "MULT") and "OCTU", which has no model.
bool Is_Orbital_Key(std::string_view typ);

// ------------------------------------------------------------ radial integrals

// j(t) = <j_2t>(Q), dj(t) = d<j_2t>/dZeff, t = 0 .. Lmax/2, of the
// normalised hydrogen-like R_nl (zeta' = 2 Zeff / (n a0)).
void Hydrogen_Radial_Integrals(int n, int l, int Lmax, float Zeff, float Q, std::span<float> j, std::span<float> dj);
// The same for the normalised Slater function r^m exp(-zeta r); the arrays
// are cleared over their whole length first.
void Slater_Radial_Integrals(int m, int Lmax, float zeta, float Q, std::span<float> j, std::span<float> dj);
// <j0>, s2 <j2>, s2 <j4>, s2 <j6> from coefficient record `record` (> 0) of
// the pattern's magnetic species, as far as the arrays go; dj cleared.
void Tabulated_Radial_Integrals(int pattern, int record, float s2, std::span<float> j, std::span<float> dj);

// -------------------------------------------------------------- model routines

void P_Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);
void D_Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);
void F_Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);
void Sp_Hybrid_Form_Factor(int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);
void Multipole_Form_Factor(int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);

// ------------------------------------------------------------------ selectors

// The model of the atom's key, times 0.269542; f_re, f_im keep the caller's
// preset (times 0.269542) for another key.
void Orbital_Form_Factor_Value(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im);
// The same with derivatives: the arrays are cleared, filled by the model, the
// elements 19-32 of unrefined parameters cleared, and all scaled.
void Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                         Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);

// "MPOL": 0.269542 (c0 <j0> + c2 <j2> + c4 <j4> + c6 <j6>) with the weights
// in parameters 19-22 and record ff_index of the pattern's magnetic species;
// derivatives of the refined weights into d_re (cleared first), d_im cleared.
void Magnetic_Form_Factor(int pattern, int ff_index, int atom, float s2, float& f_re, float& f_im,
                          Derivatives* d_re = nullptr, Derivatives* d_im = nullptr);
void Magnetic_Form_Factor_Value(int pattern, int ff_index, int atom, float s2, float& f_re, float& f_im);

}  // namespace orbital_form_factors

#endif
