// The moments of conical phases for the magnetic operator sums: the cone
// frame of the first atom, the rotating part on the satellites and the axial
// part on the fundamental reflections, with their derivatives by the moment,
// the cone angle and the axis.
#include "conical_structure_factors.h"

#include <array>
#include <cmath>

#include "control_model.h"
#include "magnetic_moment_sums.h"
#include "work_arrays.h"

namespace conical_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace mms = magnetic_moment_sums;
using mms::dvec;

constexpr double degree = 0.017453292519943295;

// The cone frame e1, e2, e3 (unit vectors times a, b, c) and its derivatives by Phi and Theta (per radian).
struct cone_frame {
  std::array<dvec, 3> e{}, dphi{}, dtheta{};
};

cone_frame frame_of(double phi, double theta, const vec3<float>& L) {
  const double sp = std::sin(phi), cp = std::cos(phi), st = std::sin(theta), ct = std::cos(theta);
  auto times_L = [&](double x, double y, double z) { return dvec{L[0] * x, L[1] * y, L[2] * z}; };
  cone_frame f;
  f.e = {times_L(cp * ct, sp * ct, -st), times_L(-sp, cp, 0.0), times_L(cp * st, sp * st, ct)};
  f.dphi = {times_L(-sp * ct, cp * ct, 0.0), times_L(-cp, -sp, 0.0), times_L(-sp * st, cp * st, 0.0)};
  f.dtheta = {times_L(-cp * st, -sp * st, -ct), dvec{}, times_L(cp * ct, sp * ct, -st)};
  return f;
}

// G v divided by the pattern's cell edges: the component along a, b, c the sums take.
dvec crystal(const latx_math_3d::mat3<float>& G, const dvec& v, const dvec& L, double scale) {
  dvec r{};
  for (int i = 0; i < 3; ++i) r[i] = scale * (G(i + 1, 1) * v[0] + G(i + 1, 2) * v[1] + G(i + 1, 3) * v[2]) / L[i];
  return r;
}

int first_atom = 0;  // the atom whose slots 9 and 10 hold the cone axis
cone_frame cone;

const mms::description& conical_description() {
  static const mms::description d{
      [](const mms::frame& f, int g, std::array<mms::parameter_slot, mms::Max_Moment_Parameters>& slots,
         std::array<mms::parameter_slot, 2>& phase_slots) {
        if (f.v == 0 && cm::Phase_Patterns(f.Iph, f.Ipat).Irf != 0) return -1;
        slots[0] = {g, 6}, slots[1] = {g, 7}, slots[2] = {first_atom, 9}, slots[3] = {first_atom, 10};
        phase_slots[0] = {g, 8}, phase_slots[1] = {g, 12};
        return 4;
      },
      [](const mms::frame& f, int g, int, mms::operator_moment& m) {
        const latx::barray1<float>& P = cm::Atoms(g).Atom_Par;
        const latx_math_3d::mat3<float>& G = cm::Cells.Phase_Cell(f.Iph).Orth_Cr_cel;
        const double mom = P(6), alpha = P(7) * degree, sa = std::sin(alpha), ca = std::cos(alpha);
        if (f.v == 0) {  // the axial part A
          m.dpsi = 0.0;
          m.r = crystal(G, cone.e[2], f.L, mom * ca);
          m.dr[0] = crystal(G, cone.e[2], f.L, ca);
          m.dr[1] = crystal(G, cone.e[2], f.L, -mom * sa * degree);
          m.dr[2] = crystal(G, cone.dphi[2], f.L, mom * ca * degree);
          m.dr[3] = crystal(G, cone.dtheta[2], f.L, mom * ca * degree);
          return;
        }
        m.psi = P(8) + P(12);
        m.r = crystal(G, cone.e[0], f.L, mom * sa);
        m.i = crystal(G, cone.e[1], f.L, mom * sa);
        m.dr[0] = crystal(G, cone.e[0], f.L, sa);
        m.di[0] = crystal(G, cone.e[1], f.L, sa);
        m.dr[1] = crystal(G, cone.e[0], f.L, mom * ca * degree);
        m.di[1] = crystal(G, cone.e[1], f.L, mom * ca * degree);
        m.dr[2] = crystal(G, cone.dphi[0], f.L, mom * sa * degree);
        m.di[2] = crystal(G, cone.dphi[1], f.L, mom * sa * degree);
        m.dr[3] = crystal(G, cone.dtheta[0], f.L, mom * sa * degree);
        m.di[3] = crystal(G, cone.dtheta[1], f.L, mom * sa * degree);
      },
      false, true};
  return d;
}

}  // namespace

void Conical_Structure_Factor(int Ipat, int Iref, int Iph, int /*Nsym*/, int Nat, int Iat0, int /*Cen*/,
                              const vec3<int>& /*hkl*/, const vec3<float>& H, float Ss, float& F2,
                              std::optional<int> v) {
  const int vector = v ? *v : wa::IHKL(Iref, Ipat);
  F2 = 0.0f;
  if (Nat < 1) {
    for (int i = 1; i <= 3; ++i) wa::Mhv(i, Iref) = {};
    return;
  }
  first_atom = Iat0 + 1;
  const latx::barray1<float>& P = cm::Atoms(first_atom).Atom_Par;
  cone = frame_of(P(9) * degree, P(10) * degree, cm::Cells.Phase_Cell(Iph).lengths);
  // the atoms are listed in P 1: one operator, no centre of symmetry
  const mms::request rq{Ipat, Iref, Iph, 1, Nat, Iat0, 1, H, Ss, false, nullptr, nullptr, 'N',
                        vector, nullptr};
  mms::Magnetic_Sum(rq, conical_description(), F2);
}

}  // namespace conical_structure_factors
