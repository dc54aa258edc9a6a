// The moments of Fourier-component phases for the magnetic operator sums:
// the real and imaginary parts of each atom turned by the magnetic matrix of
// every operator, with the operator's magnetic phase.
#include "magnetic_fourier_structure_factors.h"

#include <array>
#include <cmath>

#include "control_model.h"
#include "magnetic_moment_sums.h"
#include "work_arrays.h"

namespace magnetic_fourier_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace mms = magnetic_moment_sums;
using mms::dvec;

constexpr double degree = 0.017453292519943295;

// The two parts of an atom's moment divided by the cell edges (components along a, b, c),
// and their derivatives by slots 6-11 (slots 6-8 move the real part, 9-11 the imaginary one).
mms::moment_parts atom_moment(const cm::Atom_Type& atom, bool spherical, const latx_math_3d::mat3<float>& K,
                              const dvec& L) {
  mms::moment_parts m;
  m.n = 6;
  const latx::barray1<float>& P = atom.Atom_Par;
  if (!spherical) {
    for (int i = 0; i < 3; ++i) {
      m.R[i] = P(6 + i) / L[i];
      m.I[i] = P(9 + i) / L[i];
      m.dR[i][i] = 1.0 / L[i];
      m.dI[3 + i][i] = 1.0 / L[i];
    }
    return m;
  }
  auto crystal = [&](const dvec& c) {  // Cartesian components to components along a, b, c
    return dvec{K(1, 1) * c[0] + K(1, 2) * c[1] + K(1, 3) * c[2], K(2, 1) * c[0] + K(2, 2) * c[1] + K(2, 3) * c[2],
                K(3, 1) * c[0] + K(3, 2) * c[1] + K(3, 3) * c[2]};
  };
  for (int part = 0; part < 2; ++part) {
    const double mod = P(6 + 3 * part), phi = P(7 + 3 * part) * degree, theta = P(8 + 3 * part) * degree;
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    const dvec u{st * cp, st * sp, ct};
    (part == 0 ? m.R : m.I) = crystal({mod * u[0], mod * u[1], mod * u[2]});
    const double r = mod * degree;
    auto& d = part == 0 ? m.dR : m.dI;
    d[3 * part] = crystal(u);
    d[3 * part + 1] = crystal({-r * st * sp, r * st * cp, 0.0});
    d[3 * part + 2] = crystal({r * ct * cp, r * ct * sp, -r * st});
  }
  return m;
}

// The moment of the atom met last, kept for its operators.
mms::moment_parts current;

const mms::description& fourier_description() {
  static const mms::description d{
      [](const mms::frame& f, int g, std::array<mms::parameter_slot, mms::Max_Moment_Parameters>& slots,
         std::array<mms::parameter_slot, 2>& phase_slots) {
        if (!mms::matrix_moment_atom(g)) return -1;
        current = atom_moment(cm::Atoms(g), cm::Phases(f.Iph).Jbt < 0, cm::Cells.Phase_Cell(f.Iph).Orth_Cr_cel, f.L);
        for (int c = 0; c < 6; ++c) slots[c] = {g, 6 + c};
        phase_slots[0] = {g, 12};
        return 6;
      },
      [](const mms::frame& f, int g, int s, mms::operator_moment& m) { mms::matrix_moment(f, g, s, current, m); },
      true, false};
  return d;
}

void fourier_sum(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H, float Ss,
                 float& F2, bool opposite, const mat3<int>* Dmat, const vec3<float>* Dshift, char Dopt, int v,
                 const int* Ilast) {
  const mms::request rq{Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, opposite, Dmat, Dshift, Dopt, v, Ilast};
  mms::Magnetic_Sum(rq, fourier_description(), F2);
}

}  // namespace

void Magnetic_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2, bool opposite, const mat3<int>* Dmat,
                               const vec3<float>* Dshift, char Dopt, std::optional<int> v) {
  const int vector = v ? *v : wa::IHKL(Iref, Ipat);
  fourier_sum(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, opposite, Dmat, Dshift, Dopt, vector, nullptr);
}

void Magnetic_Sf_Fourier_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2, bool opposite, const mat3<int>* Dmat,
                               const vec3<float>* Dshift, char Dopt) {
  fourier_sum(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, opposite, Dmat, Dshift, Dopt, wa::IHKL(Iref, Ipat),
               &Ilast);
}

}  // namespace magnetic_fourier_structure_factors
