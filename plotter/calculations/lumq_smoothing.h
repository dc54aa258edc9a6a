// Smoothing of profiles: the five-point filter and the Fourier low-pass filter
// as plain routines on arrays (also used by other windows), the real and
// complex transforms under the Fourier filter, and the two commands of the
// Calculations > Smoothing menu that apply them to loaded profiles through
// dialog 140.
#ifndef LUMQ_SMOOTHING_H
#define LUMQ_SMOOTHING_H

#include <span>

namespace lumq_smoothing {

inline constexpr int Smoothing_Dialog = 140;  // "Smoothing / filtering"

// ---------------------------------------------------------------- filters

// The five-point filter on the n elements y[0], y[stride], ..., y[(n-1) stride] (a row or a
// column of a grid), in place: y'(i) = (-3 y(i-2) + 12 y(i-1) + 17 y(i) + 12 y(i+1) - 3 y(i+2)) / 35
// for i = 3 .. n-2 from the values before smoothing; the two points at each end stay. Fewer than
// five elements are left unchanged.
void Smooth_5Points(std::span<float> y, int n, int stride = 1);
inline void Smooth_5Points(std::span<float> y) { Smooth_5Points(y, static_cast<int>(y.size())); }

// The Fourier low-pass filter of the first n elements of y with a window of w points, in place:
// the data, padded with at least w zeros to a power of two N, are transformed, term k is weighted
// by max(0, 1 - k^2 (w / 2N)^2) and the result transformed back; the end points then equal their
// neighbours. Fewer than two elements are left unchanged.
void Fourier_Filter(std::span<float> y, int n, float w);

// ---------------------------------------------------------------- transforms

// The real transform of n values (n a power of two) in place. sign +1: F(k) = sum of
// z(j) exp(2 pi i j k / n) in the packed layout data[0] = F(0), data[1] = F(n/2), data[2k],
// data[2k+1] = real and imaginary parts of F(k), k = 1 .. n/2-1. sign -1, applied to such a
// packed transform: n/2 times the inverse transform.
void Real_FFT(std::span<double> data, int n, int sign);

// The radix-2 transform of nn complex values stored as (re, im) pairs, in place, without
// normalisation: sum of z(j) exp(sign 2 pi i j k / nn).
void Complex_FFT(std::span<double> data, int nn, int sign);

// ---------------------------------------------------------------- commands

// "Polynomial filtering" (five points) and "Fourier filtering" of the first profile (into a new
// profile or in place) or of all profiles in place; refusals are shown in error boxes.
void Polynomial_Smoothing();
void Fourier_Smoothing();

}  // namespace lumq_smoothing

#endif
