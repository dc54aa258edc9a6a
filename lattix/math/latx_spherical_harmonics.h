// Angular and radial functions of multipole and orbital scattering densities:
// associated Legendre functions, real spherical harmonics in the wave-function
// and in the density normalisation, cubic harmonics and the harmonics each
// cubic point group allows, spherical Bessel functions of the first kind and
// integrals of Slater-type radial functions times a spherical Bessel function.
//
// Angular arithmetic is single precision; normalisation factors are formed in
// double precision and results returned in single precision. Angles are in
// degrees. Only pikout_lj_cubic can fail: it clears err_spher/err_spher_mess
// on entry and sets them when the point group is unknown.
#ifndef LATX_SPHERICAL_HARMONICS_H
#define LATX_SPHERICAL_HARMONICS_H

#include "latx_bounded_array.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace latx_spherical_harmonics {

// ----------------------------------------------------------------------- types

// A direction in Cartesian components; it need not be of unit length.
using direction = std::array<float, 3>;

// ---------------------------------------------------------------- module state

inline bool err_spher = false;                // set by a failing pikout_lj_cubic
inline std::string err_spher_mess(150, ' ');  // its message, blank-padded to 150

// Clears the error flag and blanks the message.
void init_err_spher();

// ---------------------------------------- Legendre functions, real harmonics

// Associated Legendre function P(l,m)(x), with the factor (-1)^m; 0 when m < 0,
// m > l or |x| > 1.
float Assoc_Legendre(int l, int m, float x);

// Real harmonic N(l,m) P(l,m)(cos theta) times cos(m phi) when p > 0, sin(m phi)
// when p <= 0; 0 unless 0 <= m <= l.
float Real_Spher_Harm_Polar(int l, int m, int p, float theta, float phi);

// The same real harmonic along a direction; 0 for a direction whose squared
// length is at most 1.0e-5 (except l = m = 0, which is 1/sqrt(4 pi) everywhere).
float Real_Spher_Harm_Ang(int l, int m, int p, const direction& u);

// Real harmonic along a direction in the density normalisation of the
// multipole model (l, m up to 10); p = 1 cosine, p <= 0 sine, p = 2 cosine
// harmonic with the sine-column constant; 0 outside 0 <= m <= l <= 10 or p > 2.
float Real_Spher_Harm_Dens(int l, int m, int p, const direction& u);

// ------------------------------------------------------------ cubic harmonics

// Cubic harmonic (l, j) along a direction, l up to 20; j = 1 picks the first of
// the two harmonics of degrees 6, 9, 10, 12, 16, 18, 20; 0 for other degrees.
float Cubic_Harm_Ang(int l, int j, const direction& u);

// Cubic harmonic (l, j) at polar angles theta, phi, l up to 10; 0 otherwise.
float Cubic_Harm_Polar(int l, int j, float theta, float phi);

// The (l, j) pairs the cubic point group ("23", "m3", "432", "-43m" or "m3m")
// allows: lj(1, i) = l and lj(2, i) = j for i = 1..ncoef. lj is reallocated to
// 1..2 x 1..ncoef when it cannot hold them. With a unit of at least 1 the table
// is also listed on that unit. An unknown group sets err_spher and leaves lj,
// ncoef and the unit alone.
void pikout_lj_cubic(std::string_view group, latx::barray2<int>& lj, int& ncoef,
                     std::optional<int> lun = std::nullopt);

// ------------------------------------ spherical Bessel functions, integrals

// Envelope E(k, x) = 0.5 log10(6.28 k) - k log10(1.36 x / k), about -log10|j_k(x)|.
double Bessel_Jn_Envelope(int k, double x);

// Starting order at which |j_k(x)| is about 10^(-mp).
int Bessel_Jn_Start_Magnitude(double x, int mp);

// Starting order that gives the orders up to n about mp significant digits.
int Bessel_Jn_Start_Digits(double x, int n, int mp);

// Spherical Bessel functions sj(k) = j_k(x) and derivatives dj(k), k = 0..nm,
// by backward recurrence; nm < n when the orders above nm are negligible, and
// then sj, dj above nm are not written. sj and dj are reallocated to
// 0..max(n, 1) when they do not cover that range.
void Spherical_Bessel_Jn(int n, double x, int& nm, latx::barray1<double>& sj,
                         latx::barray1<double>& dj);

// Integral of r^(n+2) exp(-z r) j_l(s r) over r from 0 to infinity; 0 unless
// -1 <= n, 0 <= l <= n + 1 and l <= 12.
float Int_Slater_Bessel(int n, int l, float z, float s);

}  // namespace latx_spherical_harmonics

#endif
