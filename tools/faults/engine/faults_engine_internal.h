// Helpers shared by the sources of the stacking-fault engine: message lines on
// standard output, rounding as the design defines it, and the complex
// arithmetic of the inner loops.
#ifndef FAULTS_ENGINE_INTERNAL_H
#define FAULTS_ENGINE_INTERNAL_H

#include <cmath>
#include <complex>
#include <string>
#include <string_view>

#include "faults_engine.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace faults_engine::detail {

// Writes one line to standard output as it stands.
inline void say(std::string_view line) { runtime_units::write_line(screen_unit, line); }

// Writes one line laid out by a format.
template <class... Items>
void say_format(std::string_view format, const Items&... items) {
  say(runtime_format::format_line(format, items...));
}

// Writes one list-directed line (it begins with a blank).
template <class... Items>
void say_list(const Items&... items) {
  say(runtime_format::list_directed(items...));
}

// The nearest integer, halves rounded away from zero.
inline int nint(double x) { return static_cast<int>(std::lround(x)); }

// The number of layers of the crystal as every user takes it.
inline int layer_count() { return nint(num_layers); }

// Complex product without the special cases of the library operator.
inline complex cmul(const complex& a, const complex& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// exp(i x).
inline complex expi(double x) { return {std::cos(x), std::sin(x)}; }

// |re| + |im|, the magnitude of the pivoting and zero tests.
inline double cabs1(const complex& z) { return std::abs(z.real()) + std::abs(z.imag()); }

// Complex division as multiplication by conj(c) / |c|^2.
inline complex cdiv(const complex& a, const complex& c) {
  const double d = c.real() * c.real() + c.imag() * c.imag();
  return cmul(a, complex(c.real() / d, -c.imag() / d));
}

// The text up to its first blank (a path or a symbol as the messages show it).
inline std::string first_word(std::string_view text) {
  const int n = FIRST_WORD_LEN(text);
  return std::string(text.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0));
}

// s2 = 1/d^2 of (h, k, l).
inline double q2(int h, int k, double l) {
  return h * h * recip_aa + k * k * recip_bb + l * l * recip_cc + h * k * recip_hk;
}

// The l >= 0 of the rod (h, k) whose Bragg angle is theta.
inline double l_of_theta(int h, int k, double theta) {
  const double s = 2.0 * std::sin(theta) / lambda;
  const double arg = (s * s - (h * h * recip_aa + k * k * recip_bb + h * k * recip_hk)) / recip_cc;
  return std::sqrt(arg > 0.0 ? arg : 0.0);
}

// The kernels behind the public intensity routines, on form factors held in
// any contiguous storage (F[i - 1] is the form factor of layer type i).
void layer_form_factors(complex* ff_out, double s2, double l);
bool get_s(const complex* F, latx::barray1<complex>& psi, int h, int k, double l);
bool get_s2(const complex* F, latx::barray1<complex>& psi, int h, int k, double l);
double intens(const complex* F, int h, int k, double l, bool& ok);
double inten2(const complex* F, int h, int k, double l, bool& ok);

// The X-ray polarisation factor (1 + cos^2 2theta)/2 at s2 = 1/d^2.
double polarisation(double s2);

}  // namespace faults_engine::detail

#endif
