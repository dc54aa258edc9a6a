// Extinction of single-crystal reflections: the factor y of a reflection by
// the phase's extinction model, the mosaic-crystal factor, and the run's
// extinction warning.
//
// Models (Ext-Model of the phase, Ext1..Ext6 its profile slots 13 to 18, I
// the squared structure factor FF of the reflection, lambda its wavelength,
// sin 2theta = 2 sin(theta) cos(theta) with sin(theta) = lambda sqrt(Ss)):
//   1  isotropic:   x = Ext1 0.001 I lambda^3 / sin 2theta,   y = (1 + x)^(-1/2)
//   2  mosaic, Gaussian distribution; 3 the same, Lorentzian (Extinction_Mosaic)
//   4  anisotropic: x = (Ext1 H1^2 + Ext2 H2^2 + Ext3 H3^2 + Ext4 H1 H2 +
//      Ext5 H1 H3 + Ext6 H2 H3) a I lambda^3 / sin 2theta 0.25 / Ss, a = 1e-6
//      for X-ray data (Jtyp 0 or 2), 0.001 otherwise; y = (1 + x)^(-1/2)
//   other values, or every parameter of the model 0 and none refined: y = 1
// A negative Ext1 of model 1 is set to 1e-5 in the phase's parameters
// before it is used.
#ifndef EXTINCTION_H
#define EXTINCTION_H

#include <array>
#include <string>

#include "latx_math_3d.h"

namespace extinction {

using latx_math_3d::vec3;

inline constexpr int Warning_Width = 120;

// ---------------------------------------------------------------- run state

// Raised when an extinction correction was fixed to 1.0; never cleared in
// the program's life. The text holds the latest warning.
inline bool Extinction_Warning = false;
inline std::string Extinction_Warning_Text(Warning_Width, ' ');

// ---------------------------------------------------------------- routines

// CORR(Iref, Ipat) = y of reflection Iref of phase Iph with scattering vector
// H, Ss = (sin(theta)/lambda)^2 and wavelength lambda: 1 when |H1| + |H2| +
// |H3| <= 1e-5; REFS(Iref, 1) for powder clusters (|ipow| >= 2); times a
// positive REFS(Iref, 6) for time-of-flight data (Jtyp -1); times Nvk for a
// satellite of a phase whose vectors come with their opposites and which has
// the command EFF_MOMENT. When derivatives are formed (NFREE > 0) it writes
// F2 (dy/dp) / y at the number of each refined parameter of the model. When
// lambda sqrt(Ss) exceeds 1 it sets y = 1, writes the warning into the run's
// warning line (" ----> WARNING!: Extinction correction fixed to 1.0 for
// reflection:" with H as 3F8.3 and "  Check cell parameters !!!") and raises
// the flag; it prints nothing.
void Extinction_Correction(int Ipat, int Iref, int Iph, const vec3<float>& H, float Ss, float lambda);

// Becker & Coppens (1974): y = (1 + 2x + A x^2 / (1 + B x))^(-1/2) for the
// intensity I and the reflection's record (Tbar, lambda / sin 2theta, A, B):
// x = I Tbar (lambda / sin 2theta) r*, r* = Ext1 / sqrt(1 + (Ext1 / Ext2)^2)
// for a Gaussian mosaic (type 1), Ext1 / (1 + Ext1 / Ext2) for a Lorentzian
// one (type 2); Ext1 the domain size, Ext2 the mosaic length (r* = Ext1 when
// Ext2 is 0). The derivatives by Ext1 and Ext2 are given when asked.
void Extinction_Mosaic(float I, const std::array<float, 4>& record, float Ext1, float Ext2, int type, float& y,
                       float* dy_dext1 = nullptr, float* dy_dext2 = nullptr);

}  // namespace extinction

#endif
