// Anisotropic broadening and shift of the peaks of a phase: the microstrain
// term of the squared Gaussian width (STRAIN), the crystallite-size term of
// the Lorentzian width (Size_Broadening) and the hkl-dependent peak shift
// (Anisotropic_Shift), each with its derivatives by the phase's coefficients.
//
// Common arguments: pattern, reflection number, Miller indices h, k, l (real:
// satellites carry their propagation vector), phase, M = 1/d^2 and Q, the
// coefficients of the quadratic form 1/d^2 = Q11 h^2 + Q22 k^2 + Q33 l^2 +
// Q12 hk + Q13 hl + Q23 kl (upper triangle read). The optional derivative
// vector has 21 entries; those a model does not use come back 0.
//
// Strain (variance, multiplied by the caller's geometric factor): Str 0 the
// phenomenological models 1..11 (Strain_Model), Str 1 the quartic form of the
// Laue class Strain_Model, Str 4 the symmetry-adapted harmonics, any other
// Str (and Str 1 with a Laue code outside the forms) the spread of the cell
// parameters. Coefficients: profile slots 18..32. Conversion G: 2theta
// 8 ln2 (180/pi)^2 1e-8, time of flight 2.5e-9 Dtt1^2, energy 1e-8 Dtt1.
//
// Size (Lorentzian width, multiplied by 1/cos(theta) for 2theta): Str 2, 3 or
// Size_Model 30 the quadratic form; Size_Model 1/-1 needle and platelet, 2..14
// and -14 classes of reflections, -2..-9 user conditions, 15..22 harmonics,
// the others the isotropic LorSiz. Coefficients: slots 51..59 (condition i:
// slot 50 + i). Conversion B: 2theta 0.036475625 lambda, time of flight
// 0.00063661975 Dtt1, energy 0.00063661975 StE1.
//
// Shift (units of the scattering variable): ModS 1/-1 along or across an
// axis, 2 tan(theta) times the reflection's PHASEN, -2..-10 user conditions,
// 101..114 and -102 quadratic plus quartic forms of the Laue class. g is the
// caller's geometric value: tan(theta), d or 1/d for 2theta, time of flight,
// energy. Derivative entry e is the coefficient of slot 64 + e; entry 0 is
// Shift1 for models +-1 and 2.
#ifndef MICROSTRUCTURE_H
#define MICROSTRUCTURE_H

#include <array>

#include "latx_math_3d.h"

namespace microstructure {

using Micro_Derivatives = std::array<float, 21>;
using latx_math_3d::mat3;

// The anisotropic strain term of a reflection.
void STRAIN(int pattern, int reflection, float h, float k, float l, int phase, float& result, float M,
            const mat3<float>& Q, Micro_Derivatives* derivatives = nullptr);
// The size term of a reflection of wavelength 1 or 2.
void Size_Broadening(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                     float& result, float M, const mat3<float>& Q, Micro_Derivatives* derivatives = nullptr);
// The peak shift of a reflection.
void Anisotropic_Shift(int pattern, int reflection, int wavelength, float h, float k, float l, int phase, float g,
                       float& result, float M, const mat3<float>& Q, Micro_Derivatives* derivatives = nullptr);

// Bounds over every reflection of phase k in pattern p of the magnitudes of
// the three terms above: cheap ones, from the coefficients of the phase's
// model and the lengths of its cell (|h| <= a/d, |k| <= b/d, |l| <= c/d), for
// the reflections of 1/d^2 = M (the strain, the shift at the geometric value
// g) or of any d (the size at wavelength 1 or 2). The shift of ModS 2 (the
// reflections' own PHASEN) is not bounded: 0.
float Strain_Bound(int pattern, int phase, float M);
float Size_Bound(int pattern, int phase, int wavelength);
float Shift_Bound(int pattern, int phase, float g, float M);

// The harmonics of a set in coefficient order at the unit direction (x, y,
// z): the set of strain Laue code code (1..14, -2) or, for size, the set of
// Size_Model (15..22) with size set; returns their number (0: no set).
int Harmonic_Set(int code, bool size, float x, float y, float z, std::array<float, 9>& values);

}  // namespace microstructure

#endif
