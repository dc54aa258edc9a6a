// Form factors of atoms whose symbol names a scattering object or a density
// model instead of a chemical species: the aspherical shell density of a
// "SASH" atom (real spherical or cubic harmonics on a thin shell, times the
// scattering factor of the associated species), and the objects "SPHS"
// (spherical shell), "SPHE" (solid sphere), "ANOM" (refinable anomalous
// terms), the oriented objects "ELLI" (three nested spheroids), "CYLI" (two
// nested cylinders) and "PARA" (two boxes), and the magnetic form-factor
// models, whose nuclear amplitude is 1.
//
// The structure-factor routines call them once per atom and symmetry
// operator with the rotated scattering vector h R (reciprocal-lattice units),
// so that an oriented object turns with the operator. Each returns the complex
// amplitude Gr + i Gi and, into the optional vectors DGr and DGi (indexed by
// atom parameter slot 1..64, cleared on entry), its derivatives with respect
// to the atom's parameters.
//
// Parameter slots of the atom (Q = 4 pi sin(theta)/lambda):
//   SASH  19 shell radius r (A), 20 scale, 21.. the coefficients of the terms
//         of the atom's SASH record (found through its Spc)
//   SPHS  19 radius, 20 scale;  SPHE 19 radius, 20 scale, 21 model (1 or 2)
//   ANOM  19 f', 20 f''
//   ELLI  19-21 R1 R2 R3, 22 eccentricity, 26-28 angles, 29-31 densities
//   CYLI  19 Rint, 20 Rext, 21 height, 26-28 angles, 29-30 densities
//   PARA  19-21 X1 Y1 Z1, 22-24 X2 Y2 Z2, 26-28 angles, 29-30 densities
// The angles alpha1, alpha2, alpha3 (radians) orient an object by
// M = Rz(-alpha3) Ry(-alpha2) Rz(-alpha1) applied to the Cartesian scattering
// vector. The oriented objects are set up once per atom and least-squares
// cycle (Calc.Objects): within a cycle they keep the orientation and the
// sizes and densities of that set-up; each set-up writes its block in the run
// listing. At most Max_Objects atom rows may hold oriented objects; a higher
// row ends the program.
#ifndef FORM_FACTOR_OBJECTS_H
#define FORM_FACTOR_OBJECTS_H

#include <string_view>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace form_factor_objects {

using latx_math_3d::vec3;

// The form factor of the SASH atom in row Iat: Isp is its negative species
// index (-Isp the associated species), Ss = (sin(theta)/lambda)^2, Hr = h R.
void Density_Form_Factor(int Ipat, int Iph, int Isp, int Iat, float Ss, const vec3<float>& Hr, float& Gr,
                         float& Gi, latx::barray1<float>* DGr = nullptr, latx::barray1<float>* DGi = nullptr);

// The form factor of the object atom in row Iat; arguments as for
// Density_Form_Factor.
void Object_Form_Factor(int Ipat, int Iph, int Isp, int Iat, float Ss, const vec3<float>& Hr, float& Gr,
                        float& Gi, latx::barray1<float>* DGr = nullptr, latx::barray1<float>* DGi = nullptr);

// The parameters of an oriented object that its amplitude reads.
struct Object_Shape {
  vec3<float> alpha{};      // alpha1, alpha2, alpha3
  float size[6] = {};       // slots 19..24
  float epsilon = 0.0f;     // slot 22 of ELLI
  vec3<float> rho{};        // densities, slots 29..31
};

// Amplitude of an oriented shape seen along the polar angles theta, phi of
// the object's frame, c the Cartesian scattering vector (for the angle
// derivatives); with flag != 0 the twelve derivatives, in this order: alpha1,
// alpha2, alpha3, slots 19..24, rho1, rho2, rho3 (record cleared on entry;
// zero for a keyword no shape handles, whose value is left as it was).
void Object_Amplitude(std::string_view keyword, const Object_Shape& shape, float Q, float theta, float phi,
                      int flag, const vec3<float>& c, float& value, latx::barray1<float>& record);

// One box of edges X, Y, Z: 16 sin(xi) sin(eta) sin(zeta) / (Q^3 sin^2(theta)
// cos(theta) sin(2 phi)), 1 with zero derivatives for a degenerate box or
// direction; with flag != 0 its derivatives by X, Y, Z, theta and phi.
void Parallelepiped_Amplitude(float& value, float Q, float X, float Y, float Z, float theta, float phi,
                              float& dX, float& dY, float& dZ, float& dtheta, float& dphi, int flag);

// One spheroid term Phi(x), x = Q R sqrt(sin^2(theta) + eps^2 cos^2(theta)),
// Phi(x) = 3 (sin x - x cos x) / x^3 (1 for |x| <= 1e-8); with flag != 0 its
// derivatives by R, eps and theta.
void Spheroid_Amplitude(float& value, float Q, float R, float eps, float theta, float& dR, float& deps,
                        float& dtheta, int flag);

// The set-up of the oriented object of atom row Iat for the current cycle:
// the header and the object's block in the run listing, the orientation and
// the copies of its sizes and densities. A row above Max_Objects ends the
// program.
void Setup_Object_Table(int Iat, std::string_view keyword);

}  // namespace form_factor_objects

#endif
