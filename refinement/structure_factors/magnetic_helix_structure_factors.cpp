// The moments of the multi-helix description for the magnetic operator sums:
// the two amplitudes along the helix's unit vectors, turned by the magnetic
// matrices as the Fourier components are.
#include "magnetic_helix_structure_factors.h"

#include <array>
#include <cmath>

#include "control_model.h"
#include "magnetic_moment_sums.h"
#include "work_arrays.h"

namespace magnetic_helix_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace mms = magnetic_moment_sums;
using mms::dvec;

constexpr double degree = 0.017453292519943295;

// R = K (Mr u1), I = K (Mi u2) and their derivatives by slots 6-10, K the orthonormal-to-crystal matrix.
mms::moment_parts helix_moment(const cm::Atom_Type& atom, const latx_math_3d::mat3<float>& K) {
  const latx::barray1<float>& P = atom.Atom_Par;
  // The amplitudes stay outside u1 and u2, so the derivatives by Mr and Mi are the unit vectors
  // themselves and do not vanish at zero amplitude.
  const double Mr = P(6), Mi = P(7);
  const double sc = std::sin(P(8) * degree), cc = std::cos(P(8) * degree);
  const double sp = std::sin(P(9) * degree), cp = std::cos(P(9) * degree);
  const double st = std::sin(P(10) * degree), ct = std::cos(P(10) * degree);
  // With the three angles at 0, u1 = (1, 0, 0) and u2 = (0, 1, 0); chi turns the pair within its
  // plane, phi and theta set the plane.
  const dvec u1{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
  const dvec u2{-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc};
  // These derivatives are per radian; the factor degree joins them below, because the slots are
  // refined in degrees.
  const dvec u1_phi{-sp * ct * cc - cp * sc, cp * ct * cc - sp * sc, 0.0};
  const dvec u2_phi{sp * ct * sc - cp * cc, -sp * cc - cp * ct * sc, 0.0};
  const dvec u1_theta{-cp * st * cc, -sp * st * cc, -ct * cc};
  const dvec u2_theta{cp * st * sc, sp * st * sc, ct * sc};
  // K leads straight to components along a, b, c in units of the edges, so no division by the cell
  // edges follows.
  auto crystal = [&](const dvec& c, double f) {
    dvec r{};
    for (int i = 0; i < 3; ++i) r[i] = f * (K(i + 1, 1) * c[0] + K(i + 1, 2) * c[1] + K(i + 1, 3) * c[2]);
    return r;
  };
  mms::moment_parts m;
  m.n = 5;
  m.R = crystal(u1, Mr);
  m.I = crystal(u2, Mi);
  m.dR[0] = crystal(u1, 1.0);
  m.dI[1] = crystal(u2, 1.0);
  m.dR[2] = crystal(u2, Mr * degree);  // d u1 / d chi = u2, d u2 / d chi = -u1
  m.dI[2] = crystal(u1, -Mi * degree);
  // The angle derivatives scale with the amplitudes: at Mr = Mi = 0 the angles have no effect on
  // the intensity.
  m.dR[3] = crystal(u1_phi, Mr * degree);
  m.dI[3] = crystal(u2_phi, Mi * degree);
  m.dR[4] = crystal(u1_theta, Mr * degree);
  m.dI[4] = crystal(u2_theta, Mi * degree);
  return m;
}

// Holds one atom's moment between the two callbacks. Magnetic_Sum asks for an atom and then runs
// through its operators before the next atom, and this order must be kept; calls must not overlap.
mms::moment_parts current;

const mms::description& helix_description() {
  static const mms::description d{
      [](const mms::frame& f, int g, std::array<mms::parameter_slot, mms::Max_Moment_Parameters>& slots,
         std::array<mms::parameter_slot, 2>& phase_slots) {
        if (!mms::matrix_moment_atom(g)) return -1;
        // The moment is built once per atom, since it does not depend on the operator;
        // matrix_moment then turns it for each s.
        current = helix_moment(cm::Atoms(g), cm::Cells.Phase_Cell(f.Iph).Orth_Cr_cel);
        for (int c = 0; c < 5; ++c) slots[c] = {g, 6 + c};
        phase_slots[0] = {g, 12};
        return 5;
      },
      [](const mms::frame& f, int g, int s, mms::operator_moment& m) { mms::matrix_moment(f, g, s, current, m); },
      true, false};
  return d;
}

}  // namespace

void Magnetic_Sf_Multi_Helix(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                             float Ss, float& F2, bool opposite, const mat3<int>* Dmat, char Dopt,
                             std::optional<int> v) {
  const int vector = v ? *v : wa::IHKL(Iref, Ipat);
  // With Ilast null the sum also stores Mhv and adds the derivatives; the null before Dopt means
  // no domain translation.
  const mms::request rq{Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, opposite, Dmat, nullptr, Dopt, vector, nullptr};
  mms::Magnetic_Sum(rq, helix_description(), F2);
}

void Magnetic_Sf_Multi_Helix_Table_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                         const vec3<float>& H, float Ss, float& F2, bool opposite,
                                         const mat3<int>* Dmat, char Dopt) {
  // A non-null Ilast switches to the value-only mode, in which Mhv is left as it was.
  const mms::request rq{Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, opposite, Dmat, nullptr, Dopt,
                        wa::IHKL(Iref, Ipat), &Ilast};
  mms::Magnetic_Sum(rq, helix_description(), F2);
}

}  // namespace magnetic_helix_structure_factors
