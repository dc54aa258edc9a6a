// Single-crystal diffractometer geometry: the frames, rotation matrices and
// angle conventions; reciprocal-lattice vectors, Bragg angles and scattering
// vectors; UB matrices from reflections and cells from a UB matrix; four-
// circle, azimuthal (psi), normal-beam and Laue settings; area detectors and
// the angles of their pixels.
//
// Conventions. Angles are in degrees, wavelengths in angstrom and reciprocal
// vectors in 1/angstrom (|z| = 1/d = 2 sin(theta)/lambda); reals are 32-bit.
// The laboratory frame has y along the incident beam, z vertically up and
// x = y x z. A diffracted beam has the horizontal angle gamma from +y towards
// +x and the elevation nu; its laboratory scattering vector is
// z4 = (sin gamma cos nu, cos gamma cos nu - 1, sin nu)/lambda. The rotations
//   Omega(a) = Phi(a) = ((cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1)),
//   Chi(a) = ((cos a, 0, sin a), (0, 1, 0), (-sin a, 0, cos a)),
//   Psi(a) = ((1, 0, 0), (0, cos a, -sin a), (0, sin a, cos a))   (by rows)
// carry the phi-axis vector z1 = UB h into the laboratory:
// z4 = Omega(omega) Chi(chi) Phi(phi) z1. In the bisecting setting omega = theta.
// Geometry codes: 1 Eulerian cradle, bisecting; 2 the same on the high-chi
// side; 3 cradle held at chi = -90; 4 cradle held at chi = +90.
//
// Failures are reported through integer error codes (0 success) or a logical
// ok flag with a message; no routine stops the program. Module state: the
// detector geometry and the time-of-flight detector parameters.
#ifndef LATX_SXTAL_GEOMETRY_H
#define LATX_SXTAL_GEOMETRY_H

#include <array>
#include <optional>
#include <span>
#include <string>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_instrument_data.h"
#include "latx_math_3d.h"

namespace latx_sxtal_geometry {

using latx_crystal_metrics::Cell_Type;
using latx_crystal_metrics::Zone_Basis_Type;
using latx_instrument_data::SXTAL_Numor_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// The area detector in use.
struct Detector_Geometry_Type {
  float offset_x = 0.0f;   // offsets from the nominal position along x (horizontal),
  float offset_y = 0.0f;   // y (along the beam)
  float offset_z = 0.0f;   // and z (vertical)
  float distance = 0.0f;   // sample to detector (the radius of a cylinder)
  float pixel_h = 0.0f;    // horizontal pixel pitch, in the units of distance
  float pixel_v = 0.0f;    // vertical pixel pitch
  int np_h = 0;            // pixels horizontally
  int np_v = 0;            // pixels vertically
  int kind = 0;            // 1 cylinder with a horizontal axis, 2 flat, 3 cylinder with a vertical axis
  bool detector_geometry_set = false;
};

// A flat time-of-flight detector.
struct Tof_Detector_Geometry_Type {
  float tof_l1 = 0.0f;        // flight path before the sample
  float tof_distance = 0.0f;  // sample to detector
  float tof_width = 0.0f;
  float tof_height = 0.0f;
  float tof_offset_x = 0.0f;
  float tof_offset_y = 0.0f;
  float tof_offset_z = 0.0f;
  float tof_t0 = 0.0f;        // time offset
  float tof_scale = 0.0f;     // time-to-wavelength factor
  int tof_np_h = 0;
  int tof_np_v = 0;
};

// ---------------------------------------------------------------- module state

// Pixel coordinates run from 0 to n - 1; the centre of the detector is at (n - 1)/2.
inline Detector_Geometry_Type Detector_Geometry;
inline Tof_Detector_Geometry_Type Tof_Detector_Geometry;

// ------------------------------------------------ frames and rotations

// The angle brought into [-180, 180] by steps of 360.
float Reduce_Angle_180(float a);
// Phi(a), also Omega(a).
mat3<float> Phi_Matrix(float a);
// Chi(a).
mat3<float> Chi_Matrix(float a);
// Psi(a), a turn about the first axis.
mat3<float> Psi_Matrix(float a);
// Phi(a) v, and its inverse Phi(a)^T v.
vec3<float> Rotate_Phi(const vec3<float>& v, float a);
vec3<float> Unrotate_Phi(const vec3<float>& v, float a);
// Chi(chi) Phi(phi) v, and its inverse.
vec3<float> Rotate_Chi_Phi(const vec3<float>& v, float chi, float phi);
vec3<float> Unrotate_Chi_Phi(const vec3<float>& v, float chi, float phi);
// z4 = Omega(omega) Chi(chi) Phi(phi) z1, the phi-axis frame to the laboratory.
vec3<float> Rotate_Omega_Chi_Phi(const vec3<float>& z1, float omega, float chi, float phi);
// z1 = Phi(phi)^T Chi(chi)^T Omega(omega)^T z4, the laboratory to the phi-axis frame.
vec3<float> Unrotate_Omega_Chi_Phi(const vec3<float>& z4, float omega, float chi, float phi);
// v divided by its length, ierr 0; ierr -1 and v unchanged for a zero vector.
void Normalize_Vector(vec3<float>& v, int& ierr);
// T with the columns t1 along a, t2 in the plane of a and b on the side of b,
// t3 normal to it; ierr -1 (T untouched) when a is zero or parallel to b.
void Orthonormal_Frame_From_Pair(const vec3<float>& a, const vec3<float>& b, mat3<float>& t, int& ierr);

// ------------------------------------- reciprocal vectors and Bragg angles

// The Busing-Levy B matrix of the cell.
mat3<float> Busing_Levy_B_Matrix(const Cell_Type& cell);
// d and theta of the reflection h in the cell (a, b, c, alpha, beta, gamma);
// ierr -1 for a degenerate cell, 1 for 1/d^2 <= 0 (d then holds 1/d^2), 2 when
// lambda > 2d. ierr is not written on success (the caller sets it to 0).
void Theta_D_From_Hkl(float lambda, const vec3<float>& h, const std::array<float, 6>& cell, float& d, float& theta,
                      int& ierr);
// d and theta of the scattering vector z; ierr 1 for |z| <= 0.0001, 2 when
// lambda |z| / 2 > 1.
void Theta_D_From_Z(float lambda, const vec3<float>& z, float& d, float& theta, int& ierr);
// The phi-axis vector of the four-circle setting (2theta, omega, chi, phi).
vec3<float> Z1_From_Angles(float lambda, float two_theta, float omega, float chi, float phi);
// The polar angles of v: phi in the xy plane, chi its elevation.
void Chi_Phi_Of_Vector(const vec3<float>& v, float& chi, float& phi);
// The laboratory scattering vector of the beam (gamma, nu).
vec3<float> Scattering_Vector_Lab(float lambda, float gamma, float nu);
// That vector in the frame that turns with omega of a normal-beam instrument.
vec3<float> Scattering_Vector_Normal_Beam(float lambda, float gamma, float omega, float nu);
// The phi-axis vector of a beam in the horizontal plane at gamma, crystal at (omega, chi, phi).
vec3<float> Scattering_Vector_NB_Omega(float lambda, float gamma, float omega, float chi, float phi);
// The phi-axis vector of the beam (gamma, nu), crystal at (omega, chi, phi).
vec3<float> Z1_From_Detector_Angles(float lambda, float chi, float phi, float gamma, float omega, float nu);

// ---------------------------------------------------------------- UB matrices

// UB = U B with U turning the Cartesian vectors B h1, B h2 onto the
// directions r1, r2 (h1 exactly, h2 into the plane); ierr -1 and UB zero when
// either pair is parallel.
void UB_From_Vector_Pairs(const mat3<float>& b, const vec3<float>& h1, const vec3<float>& h2, const vec3<float>& r1,
                          const vec3<float>& r2, mat3<float>& ub, int& ierr);
// UB from two reflections in the horizontal plane at chi = phi = 0, h2
// diffracting at omega_2; message empty on success.
void UB_From_Two_Reflections(float lambda, const Cell_Type& cell, const vec3<float>& h1, const vec3<float>& h2,
                             float omega_2, mat3<float>& ub, bool& ok, std::string& message);
// UB from one reflection h diffracting at omega and the zone axis zone.uvw,
// which stands vertical; the second reflection is found in the zone.
void UB_From_Reflection_Plane(float lambda, const Cell_Type& cell, Zone_Basis_Type& zone, const vec3<float>& h,
                              float omega, mat3<float>& ub, bool& ok, std::string& message);
// The direct and reciprocal cells of UB and, with unit, a report of both
// cells, the inverse of UB and the angles between the axes.
void Write_Cell_From_UB(const mat3<float>& ub, std::optional<int> unit = {}, std::array<float, 6>* direct = nullptr,
                        std::array<float, 6>* reciprocal = nullptr);

// ---------------------------------------------------------- four-circle settings

// The bisecting setting of z1; ierr 1 for |z1| <= 0.0001, 2 without Bragg angle.
void Bisecting_Angles_From_Z1(float lambda, const vec3<float>& z1, float& two_theta, float& omega, float& chi,
                              float& phi, int& ierr);
// The setting of the reflection h under the geometry code: with lambda, ub and
// geom all given, those (2theta within 0..180); otherwise the current
// orientation and instrument (and geom when given). ierr 1 on failure.
void Setting_Angles_From_Hkl(const vec3<float>& h, float& two_theta, float& omega, float& chi, float& phi, int& ierr,
                             std::optional<float> lambda = {}, const std::optional<mat3<float>>& ub = {},
                             std::optional<int> geom = {});
// The setting of z1 for a detector lifted to the elevation nu: chi, phi, the
// detector angle gamma and omega; ierr 1, 2, -1 (detector vertical, theta not
// 45) or -2 (no gamma).
void Angles_Fixed_Nu(float lambda, const vec3<float>& z1, float nu, float& chi, float& phi, float& gamma,
                     float& omega, int& ierr);

// ------------------------------------------------------------- psi settings

// The reference vectors of psi: UB (0, 0, 1) (UB (0, 1, 0) for h along (0, 0, 1))
// and the laboratory vertical; ierr -1 for a zero h.
void Psi_Reference_Vectors(const vec3<float>& h, const mat3<float>& ub, vec3<float>& ref_phi, vec3<float>& ref_lab,
                           int& ierr);
// psi of the reflection h (phi-axis vector z1) at the setting (omega, chi, phi).
void Psi_Of_Setting(const vec3<float>& h, const vec3<float>& z1, float omega, float chi, float phi,
                    const mat3<float>& ub, float& psi, int& ierr);
// The setting with azimuth psi, from the reference setting given in omega, chi, phi.
void Angles_For_Psi(const vec3<float>& h, const vec3<float>& z1, float psi, const mat3<float>& ub, float& omega,
                    float& chi, float& phi, int& ierr);
// The turn psi about the direct-lattice direction n (negated, with the
// caller's n, when it points away from z1), the setting and the beam angles.
void Angles_About_Direction(float lambda, const vec3<float>& z1, const mat3<float>& ub, vec3<float>& n, float& psi,
                            float& chi, float& phi, float& gamma, float& omega, float& nu, int& ierr);
// n settings turning the crystal by psi1..psi2 about the direction
// u = (0, sin p, cos p) after z has been brought onto u; accepted(i) when the
// setting (or its equivalent) lies within limits(1 min / 2 max, omega chi phi).
void Psi_Scan_Settings(const vec3<float>& z, float p, float psi1, float psi2, int n, const latx::barray2<float>& limits,
                       std::span<float> psi_values, std::span<float> omega_values, std::span<float> chi_values,
                       std::span<float> phi_values, std::span<bool> accepted, mat3<float>* r0 = nullptr);

// -------------------------------------------------- normal-beam and Laue angles

// Normal-beam angles gamma, omega, nu of z (in the frame turning with omega);
// ierr 1, 2, -1 (z vertical) or -2 (no solution).
void Normal_Beam_Angles(float lambda, const vec3<float>& z, float& gamma, float& omega, float& nu, int& ierr);
// The same for z = Chi(chi) Phi(phi) z1.
void Normal_Beam_Angles_Chi_Phi(float lambda, const vec3<float>& z1, float chi, float phi, float& gamma,
                                float& omega, float& nu, int& ierr);
// angles = (gamma, omega, nu, theta) of UB h, signed by sense (0 becomes 1);
// offsets added to the first three; vsign multiplies the vertical component.
void Normal_Beam_Angles_From_Hkl(float lambda, const mat3<float>& ub, const vec3<float>& h, int& sense,
                                 std::array<float, 4>& angles, int& ierr, std::optional<vec3<float>> offsets = {},
                                 std::optional<int> vsign = {});
// The normal-beam setting (gamma, omega, nu) of the bisecting setting (2theta, omega, chi, phi).
void Bisecting_To_Normal_Beam(const std::array<float, 4>& eul, std::array<float, 3>& nb, int& ierr);
// The bisecting setting of a normal-beam setting.
void Normal_Beam_To_Bisecting(const std::array<float, 3>& nb, std::array<float, 4>& eul);
// The wavelength and beam angles at which the laboratory vector z diffracts
// (incident beam along +y); ierr 1 on failure, not written on success.
void Laue_Angles_From_Z(const vec3<float>& z, float& lambda, float& gamma, float& nu, int& ierr);

// ------------------------------------------------------------ area detectors

// The detector geometry from the six values when all are given, else from the
// current instrument.
void Set_Detector_Geometry(std::optional<float> distance = {}, std::optional<float> pixel_h = {},
                           std::optional<float> pixel_v = {}, std::optional<int> np_h = {},
                           std::optional<int> np_v = {}, std::optional<int> kind = {});
// The flat time-of-flight detector parameters.
void Set_Tof_Detector_Geometry(const Tof_Detector_Geometry_Type& geometry);
// The phi-axis scattering vector of pixel (row, col) of frame of the numor.
void Pixel_To_Angles(int row, int col, int frame, const SXTAL_Numor_Type& numor, vec3<float>& z1);
// mode >= 0: the beam angles gamma, nu and detector positions of pixel (col,
// row) with the detector at gamma_d; mode < 0: the pixel of the beam (gamma,
// nu), ierr -1 when it falls off the detector.
void Convert_Pixel_Angles(int mode, float gamma_d, float& gamma, float& nu, float& xpos, float& zpos, float& col,
                          float& row, int& ierr);
// The same two directions for the horizontal-axis cylinder only; gamma holds
// the detector angle on entry of the pixel-to-angles direction.
void Convert_Pixel_Angles_Cyl(int mode, float& gamma, float& nu, float& col, float& row, int& ierr);
// A flat time-of-flight detector: pixel (px, pz) from its centre and time t
// to the beam angles and wavelength (mode >= 0), or back (mode < 0).
void Convert_Pixel_Tof_Flat(int mode, float gamma_d, float& lambda, float& nu, float& gamma, float& xpos, float& zpos,
                            float& px, float& t, float& pz, int& ierr);

}  // namespace latx_sxtal_geometry

#endif
