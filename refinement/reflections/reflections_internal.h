// What the reflection-list routines share: the metric of a phase in a
// pattern, the place of one reflection in a pattern, and the storing of a
// reflection into the work arrays.
#ifndef REFLECTIONS_INTERNAL_H
#define REFLECTIONS_INTERNAL_H

#include <array>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"

namespace reflections_internal {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr double Degree = 0.017453292519943295;  // pi / 180
inline constexpr double Fwhm_Sigma = 2.35482;            // FWHM / sigma of a Gaussian, sqrt(8 ln 2)

// The quadratic form of 1/d^2 of phase k in pattern p: profile slots 6-11,
// 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k.
struct Metric {
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  double inverse_d2(const vec3<double>& h) const {
    return A * h[0] * h[0] + B * h[1] * h[1] + C * h[2] * h[2] + D * h[1] * h[2] + E * h[0] * h[2] +
           F * h[0] * h[1];
  }
};
Metric Phase_Metric(int k, int p);
// The cell whose reciprocal metric is m; false when m is not positive definite.
bool Cell_Of_Metric(const Metric& m, latx_crystal_metrics::Cell_Type& cell);

// A reflection (h the lattice part, v the propagation vector) with its place
// in the pattern at wavelength w.
struct Placed {
  vec3<int> h{};
  int ivk = 0;      // IHKL
  int mult = 0;
  int w = 1;
  double pos = 0;   // REFS slot 2
  double fwhm = 0, hg = 0, hl = 0, eta = 0;
  double lfac = 0;  // L-factor
  double d = 0, alpha = 0, beta = 0;
  int given = 0;     // a reflection file gave 1: FF = value; 2: ASFA, BSFA = value, value2
  double value = 0, value2 = 0;
};

// What the reflections of phase k add in pattern p to the widths and the
// positions of their resolution, bounded over the phase (the bounds of its
// size, strain and shift models, the Gaussian size, the Lorentzian share of
// the strain or the Lorentzian strain, the displacements of the pattern and
// the phase): what can widen the reach of a peak beyond that of the
// resolution's widths.
struct Reach_Bound {
  int k = 0;                  // the phase
  bool any = false;           // some term is not 0
  double strain = 0;          // |STRAIN|, of every 1/d^2 but for the model whose bound grows with it
  bool strain_grows = false;  // that model (Str 0, Strain-Model 9): bounded at the reflection's 1/d^2
  double size[2] = {};        // |Size_Broadening| at wavelengths 1 and 2
  double xi = 0;              // |LorStr|
  double gauss_size = 0;      // GauSiz (2theta, energy) or Z1 (time of flight), 0 when below 0
  double lorentz_strain = 0;  // LStr of time of flight, 0 when below 0
  double displacement = 0;    // 2theta: |SyCos + its phase's| + |SySin + its phase's| + |the phase's zero|
  bool shifted = false;       // an anisotropic shift model
};
Reach_Bound Phase_Reach_Bound(int p, int k);

// The scattering vector of reflection h of phase k with propagation vector v.
vec3<double> Scattering_Vector(int k, const vec3<int>& h, int v);
// Places reflection r of phase k in pattern p at wavelength r.w: position,
// widths, L-factor, d, alpha and beta; false when it lies beyond 180 degrees
// 2theta or its peak does not reach the pattern's range, by the widths of
// its resolution and, when given, the bound of what the phase adds to them.
bool Place_Reflection(int p, int k, const Metric& m, Placed& r, const Reach_Bound* bound = nullptr);
// The instrumental terms of reflection r of pattern p from the pattern's
// resolution file (GGI, CCI, ALFI, BETI, SL_I, DL_I in the order of the
// resolution file's columns), at its 2theta or, for time of flight, its
// d-spacing; all 0 for a pattern without one.
std::array<float, 6> Instrumental_Terms(int p, const Placed& r);
// The sin(theta)/lambda range of the reflections that can reach the range of
// pattern p for phase k (the range widened by the generation margin, of the
// widths at the range's ends with the bound of what the phase adds); *reach
// says, for time of flight and energy, what bounds its smallest d-spacings,
// and *own is the sin(theta)/lambda of the range's own smallest d-spacing
// there (0 for 2theta).
void S_Range(int p, int k, double& smin, double& smax, std::string* reach = nullptr, double* own = nullptr);
// The wavelengths of the reflections of pattern p: 1, and 2 for the Lambda2
// copy of a 2theta pattern with a second wavelength.
int Wavelength_Count(int p);

// Stores the reflections, sorted by position, as numbers first + 1 .. of
// pattern p for phase k, with the values that every list starts from;
// stops the run with " Too many reflections" when they do not fit below the
// integrated reflections of the pattern.
void Store_Reflections(int p, int k, int first, std::vector<Placed>& list);

}  // namespace reflections_internal

#endif
