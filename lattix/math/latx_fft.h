// Fast Fourier transforms of the library, three independent families:
//  - Fft_3D: in-place transform of a three-dimensional grid whose extents are
//    powers of two (structure factors on a grid to densities);
//  - Fft_Mixed_Radix: in-place transform of any length along one dimension of
//    an array held flat, with its front ends Fft_Array1 ... Fft_Array7 and
//    Fft_Flat_Array for arrays of rank 1 to 7, scaled by 1/sqrt(N);
//  - Fft_Split_Radix: one-dimensional transform of power-of-two length, and the
//    convolutions Fft_Convolve_Grid and Fft_Convolve_Width built on it.
// All arithmetic is single precision.
//
// There is no error flag: failures are reported through integer status
// arguments and the module variable fft_status. Work storage of Fft_Mixed_Radix
// that cannot be obtained is reported through the status given to it, or
// through fft_status when none is given; any other work array that cannot be
// obtained stops the program.
//
// Vectors (std::span; std::vector and std::array pass as they are) are numbered
// 1, 2, ... in storage order: element i is v[i - 1]. A multi-dimensional array
// held flat lies in column order (first index fastest).
#ifndef LATX_FFT_H
#define LATX_FFT_H

#include <array>
#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"

namespace latx_fft {

// ----------------------------------------------------------------------- types

using cmpl_sp = std::complex<float>;  // single-precision complex, real part first

// A complex array of rank R (1 to 7) for Fft_Array: shape holds the extents,
// dimension 1 first; values holds the product of shape values in column order.
template <int R>
struct fft_array {
  std::array<int, R> shape{};
  std::vector<cmpl_sp> values;
};

// The sampling grid of Fft_Convolve_Grid: n_points equally spaced abscissae
// from x_first to x_last, both ends included.
struct Sampling_Grid_Type {
  int n_points = 0;
  float x_first = 0.0f;
  float x_last = 0.0f;
};

// A function to convolve: its value at x for the parameter array par, which the
// convolutions pass through unchanged.
using Sampled_Function = std::function<float(float x, std::span<const float> par)>;

// ---------------------------------------------------------------- module state

// Status of Fft_Array1 ... Fft_Array7, and of Fft_Flat_Array and
// Fft_Mixed_Radix called without a status argument: 0, or the nonzero code of
// a work array that could not be obtained.
inline int fft_status = 0;

// ------------------------------------------------------ three-dimensional FFT

// Transforms the grid in place: direction > 0 gives the unscaled sum with
// exp(+2 pi i (hx/N1 + ky/N2 + lz/N3)), direction < 0 the sum with exp(-...)
// divided by N1 N2 N3, direction 0 only checks the extents. status is 0, or 1
// (array unchanged) when an extent is not a power of two from 8 to 2^20.
void Fft_3D(latx::barray3<cmpl_sp>& array, int direction, int& status) noexcept;

// --------------------------------------------------------- mixed-radix core

// Transforms array(1 .. ntotal) in place along one dimension of length npass,
// nspan being the product of the extents up to and including that dimension:
// y(k) = sum_j x(j) exp(-+2 pi i jk/npass), the sign + when inv, no scaling.
// npass < 2 does nothing. Work storage that cannot be obtained sets *status
// nonzero, or fft_status when status is absent, and returns (the array is
// unchanged, or transformed but left in digit-reversed order when only the
// permutation table was missing); success sets it to 0.
// Spans that break npass | nspan | ntotal, or ntotal beyond the array, leave
// array and status untouched.
void Fft_Mixed_Radix(std::span<cmpl_sp> array, int ntotal, int npass, int nspan, bool inv,
                     int* status = nullptr) noexcept;

// ------------------------------------------------ front ends of rank 1 to 7
//
// The transform runs along the dimensions listed in dim (by number from 1, in
// list order, its first R entries; absent: 1 to R; entries outside 1 to R are
// skipped), forward (exp(-2 pi i jk/n)) or, when inv, inverse, and every value
// is scaled by sqrt(1/N), N the product of the transformed extents. The
// members clear fft_status on entry and stop at the first failing dimension.

// Returns the scaled transform of a rank-1 ... rank-7 array.
fft_array<1> Fft_Array1(const fft_array<1>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;
fft_array<2> Fft_Array2(const fft_array<2>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;
fft_array<3> Fft_Array3(const fft_array<3>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;
fft_array<4> Fft_Array4(const fft_array<4>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;
fft_array<5> Fft_Array5(const fft_array<5>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;
fft_array<6> Fft_Array6(const fft_array<6>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;
fft_array<7> Fft_Array7(const fft_array<7>& array, std::optional<std::span<const int>> dim = {},
                        bool inv = false) noexcept;

// Generic name of Fft_Array1 ... Fft_Array7, chosen by the rank.
inline fft_array<1> Fft_Array(const fft_array<1>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array1(a, dim, inv);
}
inline fft_array<2> Fft_Array(const fft_array<2>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array2(a, dim, inv);
}
inline fft_array<3> Fft_Array(const fft_array<3>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array3(a, dim, inv);
}
inline fft_array<4> Fft_Array(const fft_array<4>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array4(a, dim, inv);
}
inline fft_array<5> Fft_Array(const fft_array<5>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array5(a, dim, inv);
}
inline fft_array<6> Fft_Array(const fft_array<6>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array6(a, dim, inv);
}
inline fft_array<7> Fft_Array(const fft_array<7>& a, std::optional<std::span<const int>> dim = {},
                              bool inv = false) noexcept {
  return Fft_Array7(a, dim, inv);
}

// Transforms in place the flat array holding an array of the given shape, as
// Fft_Array does; status (fft_status, cleared on entry, when absent) as in
// Fft_Mixed_Radix, the remaining dimensions being skipped once it is nonzero.
// An array shorter than the product of shape is left unchanged.
void Fft_Flat_Array(std::span<cmpl_sp> array, std::span<const int> shape,
                    std::optional<std::span<const int>> dim = {}, bool inv = false,
                    int* status = nullptr) noexcept;

// ------------------------------------------------ split-radix FFT, convolution
//
// The inverse is chosen by inv equal to "INV" (trailing blanks ignored, case
// and leading blanks significant). Forward: X(k) = sum_j x(j) exp(-2 pi i
// (j-1)(k-1)/n); inverse: exp(+...) divided by n. Accepted lengths: 2 to 2^20,
// powers of two; any other length leaves the data unchanged.

// Transforms array in place; status, when given, is 0, or 1 for a length not
// accepted.
void Fft_Split_Radix(std::span<cmpl_sp> array, std::string_view inv = {},
                     int* status = nullptr) noexcept;
// Returns the transform of array, which is not changed.
std::vector<cmpl_sp> Fft_Split_Radix_Copy(std::span<const cmpl_sp> array,
                                          std::string_view inv = {}) noexcept;

// Convolution of f and g sampled on grid (n_points a power of two from 2 to
// 2^20), normalised to unit area on the grid; f is sampled rotated by half the
// length so that its middle sample comes first. No values for n_points < 1.
std::vector<float> Fft_Convolve_Grid(const Sampled_Function& f, std::span<const float> par_f,
                                     const Sampled_Function& g, std::span<const float> par_g,
                                     const Sampling_Grid_Type& grid) noexcept;
// Convolution of f and g over -w s .. w s, w = par_f(1), on the power of two
// nfft >= np (2 to 2^20), normalised to unit area and interpolated onto np
// points when nfft differs from np. No values for np < 1; np zeros when par_f
// is empty.
std::vector<float> Fft_Convolve_Width(const Sampled_Function& f, std::span<const float> par_f,
                                      const Sampled_Function& g, std::span<const float> par_g,
                                      float s, int np) noexcept;

}  // namespace latx_fft

#endif
