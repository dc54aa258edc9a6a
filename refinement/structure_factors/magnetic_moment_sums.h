// The sums that the magnetic structure factors of every moment description
// share. A description gives, for each magnetic atom and each operator s of
// the reduced set, the real part r_s and the imaginary part i_s of the
// moment's Fourier component (components along a, b, c divided by the cell
// edges) and its phase psi_s in cycles; the sums form
//   V_j = sum_s g_s [c_s r_s + s_s i_s + i eta (c_s i_s - s_s r_s)],
// c_s, s_s = cos, sin 2 pi psi_s, g_s the position factor of operator s, and
// from M(H) = sum_j p_j L V_j w the intensity factor q^2 |M_perp|^2, Mhv and
// the derivatives of F2 by the positions, Biso, occupancy, the moment
// parameters, the phase slots and (where the description leaves them) the
// betas. The conventions (eta, w, eps, q, the domains) are those of the
// Fourier-component routine, magnetic_fourier_structure_factors.h.
#ifndef MAGNETIC_MOMENT_SUMS_H
#define MAGNETIC_MOMENT_SUMS_H

#include <array>
#include <complex>
#include <functional>

#include "control_model.h"
#include "latx_math_3d.h"

namespace magnetic_moment_sums {

using latx_math_3d::mat3;
using latx_math_3d::vec3;
using dvec = std::array<double, 3>;
using dmat = latx_math_3d::mat3<double>;

inline constexpr int Max_Moment_Parameters = 12;

// A refined quantity of the moments: parameter slot of atom g.
struct parameter_slot {
  int g = 0, slot = 0;
};

// The moment of one atom under one operator and its derivatives by the
// atom's moment parameters (dr[n], di[n] for parameter n).
struct operator_moment {
  dvec r{}, i{};
  double psi = 0.0;   // cycles
  double dpsi = 1.0;  // d psi / d (each phase slot)
  std::array<dvec, Max_Moment_Parameters> dr{}, di{};
};

// What the description sees of the reflection.
struct frame {
  int Ipat = 0, Iph = 0, v = 0;
  dvec L{};                     // cell edges of the phase in the pattern
  const dmat* D = nullptr;      // domain matrix acting on the moments (null: none, or mode 'T')
};

// A moment description: atoms(g, slots, phase_slots) returns the number of
// moment parameters of atom g (filling their slots and the slots its phase
// depends on, at most two), or -1 when the atom carries no moment;
// moment(g, s, m) gives its moment under operator s.
struct description {
  std::function<int(const frame&, int g, std::array<parameter_slot, Max_Moment_Parameters>& slots,
                    std::array<parameter_slot, 2>& phase_slots)>
      atoms;
  std::function<void(const frame&, int g, int s, operator_moment& m)> moment;
  bool betas = true;          // slots 13-18 are anisotropic betas
  bool identity_only = false;  // one operator, the identity, whatever Nsym
};

struct request {
  int Ipat = 0, Iref = 0, Iph = 0, Nsym = 0, Nat = 0, Iat0 = 0, Cen = 0;
  vec3<float> H{};
  float Ss = 0.0f;
  bool opposite = false;
  const mat3<int>* Dmat = nullptr;
  const vec3<float>* Dshift = nullptr;
  char Dopt = 'N';
  int v = 0;
  const int* Ilast = nullptr;  // value-only evaluation from the fast table of the block ending here
};

// F2 of the request under the description; the refining form (no Ilast) stores Mhv and adds the derivatives.
void Magnetic_Sum(const request& rq, const description& d, float& F2);

// The real and imaginary parts R, I of an atom's moment (components along a,
// b, c divided by the cell edges) and their derivatives by its n moment parameters.
struct moment_parts {
  dvec R{}, I{};
  int n = 0;
  std::array<dvec, Max_Moment_Parameters> dR{}, dI{};
};

// The moment of atom g under operator s in the magnetic-matrix form: M_s R
// and M_s I with M_s the matrix of the atom's set (identity for Mag = 0; M_s D
// in a domain) and psi = MagPh + Mag_Phase(set, s).
void matrix_moment(const frame& f, int g, int s, const moment_parts& parts, operator_moment& m);

// False when atom g carries no moment in the magnetic-matrix form (N_t neither 1 nor 3, or Mag out of the table).
bool matrix_moment_atom(int g);

// The signed standard rotation of a magnetic operator code (zero for 0 or a code out of the table).
dmat rotation_of_code(int code);

// The part of a magnetic structure-factor vector M (complex components along
// the unit vectors of a, b, c, as Mhv holds it) perpendicular to the
// scattering vector H (reciprocal-lattice units) in the cell of the lengths
// and reciprocal metric GR, in the same components; M itself for H = 0.
std::array<std::complex<float>, 3> Perpendicular_Part(const std::array<std::complex<float>, 3>& M,
                                                      const vec3<float>& H, const vec3<float>& lengths,
                                                      const mat3<float>& GR);

}  // namespace magnetic_moment_sums

#endif
