// The background of a pattern at a point, its derivatives by the refined
// background parameters, and the background by Fourier filtering of the
// residual.
//
// Background options by the signed Nba of the pattern: 0 polynomial in
// t = x/Bkpos - 1 (Bck_1..Bck_8 the powers, Bck_9..Bck_11 the inverse powers
// of x), -1 the polynomial with damped-sine terms (amplitudes Bck_12..17,
// distances Bck_18..23), +1 a stored profile with refinable scale Bck_0,
// offset Bck_1 and abscissa transform x' = (1 + Bck_2) x + Bck_3, -2 Fourier
// filtering, -4 cosine series, -5 Chebyshev series, and points joined by
// straight lines (Nba 2 and above) or by a cubic spline (Nba -6 and below),
// their heights in global slots 13 + j. Bck_m is global slot 14 + m.
#ifndef PROFILE_BACKGROUND_H
#define PROFILE_BACKGROUND_H

#include "latx_bounded_array.h"

namespace profile_background {

// The Nba of pattern p with the sign it was given.
int Signed_Nba(int p);

// Background of pattern p at point i: BK(i, p), or for Nba +1 the stored
// profile at the transformed abscissa, scaled and shifted.
float Background_At_Point(int i, int p);
// BK(1, p) when the background of every point i of pattern p is BK(i, p)
// (entry i - 1 from it: every option but the stored profile of Nba +1), else
// null: a pass over the points reads the store itself.
const float* Stored_Background(int p);

// Adds to the background of pattern p its low-pass filtered residual Y - YC -
// BK (excluded regions set to 0); n is the length of the transform's work
// array, 4 (NPTS + nint(FWINDOW)).
void Fourier_Filter_Background(int p, int n);
// Smooths y(1..n) in place with the window pts: padded with zeros to the
// power of two m >= n + 2 pts, transformed, damped by max(0, 1 - (pts k/m)^2)
// and transformed back. m above nmax stops the run.
void Fourier_Smooth(latx::barray1<float>& y, int n, float pts, int nmax);
// In-place transforms of n real values (isign 1 forward; otherwise inverse,
// unscaled, giving n/2 times the data) and of nn complex values stored as
// 2 nn reals with the sign of the exponent isign.
void Real_Fft(latx::barray1<float>& y, int n, int isign);
void Complex_Fft(latx::barray1<float>& y, int nn, int isign);

// The background of pattern p by the natural cubic spline through its points
// (Nba -6 and below), written into BK: the knots are the points, with one more
// at Thmax of the height of the last point when they end before it, and the
// points of the pattern before the first knot, up to the one nearest to it,
// take the height of the first point.
void Spline_Background(int p);

// The scattering variable of the routine family whose background
// derivatives are formed: the forms of the series differ between them.
enum class Variable { two_theta, time_of_flight, energy };

// The interval state of the interpolated background points of one routine
// family: the last point seen and the current interval, per pattern.
struct Interval_State {
  latx::barray1<int> last = latx::barray1<int>(80);
  latx::barray1<int> interval = latx::barray1<int>(80);
  Interval_State() { last.fill(1), interval.fill(1); }
};

// Adds to DERIV the derivatives of the point's background by the refined
// background parameters of pattern p at point i of position x.
void Background_Derivatives(int i, int p, float x, Variable variable, Interval_State& state);

}  // namespace profile_background

#endif
