// The intensity corrections of one reflection of a powder pattern: the
// overall displacement factor, preferred orientation, micro-absorption,
// absorption, the weight of the reflection's wavelength and the correction
// table of the pattern, with their derivatives.
//
// The correction routines form the product C of the factors of the pattern's
// kind, store it in CORR(n, p), multiply F2 by it and, when derivatives are
// wanted and NFREE > 0, multiply DERIV(1..NFREE) by C and add at the
// parameter number (0: fixed) of each of their own parameters the derivative
// of C times the uncorrected F2:
//   constant wavelength  exp(-2 Bov s^2), orientation (Nor 0-3), micro-
//                        absorption (global 10-12, when MORE is 1 or 3 and
//                        Ilo is 0, 3 or -1), absorption by muR (Iabscor 1, 2,
//                        4), the weight of Lambda2 (Lambda_rat, global 13)
//   time of flight       exp(-2 Bov s^2), orientation (Nor 0-3), absorption
//                        (Iabscor 1-4, slots 41-42), extinction (slot 17)
//   energy dispersive    exp(-2 Bov s^2), orientation (Nor 0, 1)
// and, in every kind, the factor of the pattern's intensity-correction table
// (Cor 1: interpolated at the reflection's position; Cor 2 of kind 1: the
// polynomial of its coefficients in the position). s = sin(theta)/lambda.
//
// Orientation models (alpha the angle between the scattering vector and the
// direction, G1 = Pref1 slot 12, G2 = Pref2 slot 13):
//   Nor 0  G2 + (1 - G2) exp(-G1 alpha^2)            (Rietveld 1969, alpha in radians)
//   Nor 1  G2 + (1 - G2) [(G1 cos a)^2 + sin^2 a / G1]^(-3/2)   (March; Dollase 1986)
//   Nor 2  sum_k f_k MD(r_k, a_k) / sum_k f_k over the naxes directions, r_k
//          and f_k in slots 85 + 2(k - 1) and 86 + 2(k - 1)
//   Nor 3  as 2, MD averaged over the cone of crystallite orientations that
//          put the scattering vector into reflection about a fibre axis
//          perpendicular to it, N_Int_steps steps of the azimuth
// Each integrates to 1 over the sphere of directions. An unsupported model
// stops the run (" P.Orient. Model not available ", " Illegal value of
// NORI  ", " Illegal value of NORI for TOF ").
#ifndef INTENSITY_CORRECTIONS_H
#define INTENSITY_CORRECTIONS_H

#include "latx_math_3d.h"

namespace intensity_corrections {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// A factor and its derivatives by its parameters.
struct Factor {
  double f = 1.0;
  double d1 = 0.0, d2 = 0.0, d3 = 0.0;
};

// ----------------------------------------------------------- orientation models

// The March-Dollase density MD(r, cos a); d1 = dMD/dr.
Factor March_Dollase(double r, double cos_a);
// MD averaged over the azimuth of the cone of half-angle a about a direction
// perpendicular to the fibre axis (steps of the azimuth); d1 = d/dr.
Factor March_Dollase_Cone(double r, double cos_a, int steps);
// The exponential model: G2 + (1 - G2) exp(-G1 alpha^2); d1, d2 by G1, G2.
Factor Exponential_Orientation(double g1, double g2, double alpha);
// The cosine of the angle between the reciprocal vectors H and P in the
// quadratic form Q of 1/d^2 (upper triangle: A, B, C on the diagonal, D at
// (2,3), E at (1,3), F at (1,2)); 1 when either vector is null.
double Cos_Angle(const vec3<double>& H, const vec3<double>& P, const mat3<float>& Q);

// ------------------------------------------------------------------ absorption

// Hewat (1979) transmission of a cylinder of mu R = x at sin(theta) = s:
// exp(-(1.7133 - 0.0368 s^2) x + (0.0927 + 0.375 s^2) x^2); d1 = d/dx.
Factor Hewat_Cylinder(double x, double s);
// Transmission of a cylinder of mu R = x at the Bragg angle theta (degrees)
// from its defining integral over the cross-section (International Tables
// Vol. C 6.3.3), normalised to 1 at x = 0; d1 = d/dx.
Factor Cylinder_Transmission(double x, double theta);
// Sets the coefficients of the cylinder correction of time-of-flight
// patterns for the bank at sin(theta) = sin_theta (half the pattern's
// ninth global parameter): Hewat's two and the table of the integral in x.
void Cylinder_Absorption_Coeffs(float sin_theta);
// The integral of the bank at sin(theta) from its table (set on first use); d1 = d/dx.
Factor Cylinder_Bank_Transmission(double x, double sin_theta);
// Symmetric transmission through a plate of mu t = x: exp(-x / cos theta) / cos theta.
Factor Flat_Plate_Transmission(double x, double theta);
// A plate normal to the incident beam, mu t = x, diffraction at 2theta
// (time-of-flight Iabscor 1): transmission, or reflection from the front face
// beyond 90 degrees; d1 = d/dx.
Factor Normal_Plate(double x, double two_theta);

// ------------------------------------------------------------------ other factors

// Micro-absorption of Hermann & Ermrich (1987), P0 + Cp (tau / sin theta) (1 -
// tau / sin theta); d1, d2, d3 by P0, Cp, tau.
Factor Microabsorption(double p0, double cp, double tau, double sin_theta);
// Extinction of a powder line after Sabine (International Tables Vol. C
// 6.4.8): E_L cos^2 theta + E_B sin^2 theta with x = Ext lambda^2 F2; d1 = d/dExt.
Factor Powder_Extinction(double ext, double lambda, double f2, double sin_theta);
// The factor of the intensity-correction table of pattern p at position x.
double Correction_Table_Factor(int p, double x);

// ---------------------------------------------------------------- the routines

// Constant wavelength: reflection Iref of phase Iph at wavelength w with M =
// 1/d^2, Ss = s^2, scattering vector H, quadratic form Q and sin^2(theta).
void Preferred_Orientation(int Ipat, int w, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                           const mat3<float>& Q, float sin2_theta, float& F2, bool derivatives);
// Time of flight, at the pattern's bank.
void Preferred_Orientation_Tof(int Ipat, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                               const mat3<float>& Q, float& F2, bool derivatives);
// Energy dispersive.
void Preferred_Orientation_Edx(int Ipat, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                               const mat3<float>& Q, float& F2, bool derivatives);

}  // namespace intensity_corrections

#endif
