// The conical magnetic structure factor against intensities worked by hand:
// with cone angle 0 the ferromagnet (all intensity on the fundamental
// reflections, (p m)^2 sin^2 of the angle between the scattering vector and
// the cone axis), with 90 degrees the flat helix (m^2/2 on each satellite
// seen along the axis), between them the two parts with sin^2 and cos^2 of
// the cone angle; and its derivatives against central finite differences.
#include <gtest/gtest.h>

#include <cmath>

#include "conical_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace csf = conical_structure_factors;
using run_dimensions::NATS;

constexpr double p_bohr = 0.269542;
constexpr double degree = 0.017453292519943295;

class Conical : public Structure_Factor_Test {
 protected:
  // Phase 1, Jbt 5 in P 1 with the orthorhombic cell and one propagation vector.
  void phase(const vec3<float>& cell, const vec3<float>& k) {
    set_phase(1, "P 1", cell, {90.0f, 90.0f, 90.0f}, 5);
    cm::Phases(1).Nvk = 1;
    for (int i = 1; i <= 3; ++i) cm::Phases(1).PVK(1, i) = k[i - 1];
    ss::NSPEC(1) = 1;
    ss::SPE_FF(7, 1, 1) = 1.0f;
  }
  // An atom with moment m, cone angle alpha and phase; the cone axis (phi, theta) counts on the first atom only.
  int atom(const vec3<float>& x, float m, float alpha, float phase = 0.0f, float phi = 0.0f, float theta = 0.0f) {
    const int g = add_atom(1, "Fe", "MFE3", x);
    cm::Atom_Type& a = cm::Atoms(g);
    a.Atom_Par(6) = m, a.Atom_Par(7) = alpha, a.Atom_Par(8) = phase, a.Atom_Par(9) = phi, a.Atom_Par(10) = theta;
    ss::ATOM_SPE(NATS + g, 1) = 1;
    return g;
  }
  static double f2(const vec3<float>& H, int v) {
    float F2 = -1.0f;
    const vec3<int> hkl{static_cast<int>(std::lround(H[0])), static_cast<int>(std::lround(H[1])),
                        static_cast<int>(std::lround(H[2]))};
    csf::Conical_Structure_Factor(1, 1, 1, 0, cm::Phases(1).Nat, 0, 1, hkl, H, ss_of(1, H), F2, v);
    return F2;
  }
};

// sin^2 of the angle between the scattering vector H (orthorhombic cell) and the Cartesian direction u.
double sin2_between(const vec3<float>& H, const vec3<float>& cell, const std::array<double, 3>& u) {
  const double q[3] = {H[0] / cell[0], H[1] / cell[1], H[2] / cell[2]};
  const double qu = q[0] * u[0] + q[1] * u[1] + q[2] * u[2], qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  return 1.0 - qu * qu / qq;
}

TEST_F(Conical, ConeAngleZeroIsTheFerromagnet) {
  const vec3<float> cell{4.0f, 5.0f, 6.0f};
  phase(cell, {0.0f, 0.0f, 0.2f});
  const float m = 2.5f, phi = 30.0f, theta = 60.0f;
  atom({0.0f, 0.0f, 0.0f}, m, 0.0f, 0.1f, phi, theta);
  const std::array<double, 3> axis{std::cos(phi * degree) * std::sin(theta * degree),
                                   std::sin(phi * degree) * std::sin(theta * degree), std::cos(theta * degree)};
  const double pm2 = std::pow(p_bohr * m, 2);
  for (const vec3<float>& H :
       {vec3<float>{0, 0, 1}, vec3<float>{1, 0, 0}, vec3<float>{1, 2, -1}, vec3<float>{2, -1, 3}})
    EXPECT_NEAR(f2(H, 0), pm2 * sin2_between(H, cell, axis), 1e-6 * pm2) << H[0] << H[1] << H[2];
  EXPECT_NEAR(f2({1.0f, 0.0f, 0.2f}, 1), 0.0, 1e-10);
  // with Irf other than 0 the axial part is left out
  cm::Phase_Patterns(1, 1).Irf = 1;
  EXPECT_EQ(f2({0.0f, 0.0f, 1.0f}, 0), 0.0);
}

// A second atom at the body centre: ferromagnetic on the fundamental
// reflections (F = 0 for h + k + l odd), its rotating part shifted by the
// phase 2 pi k.x on the satellites.
TEST_F(Conical, ConeAngleNinetyIsTheFlatHelixAndBetweenBothParts) {
  const vec3<float> cell{4.0f, 4.0f, 6.0f};
  phase(cell, {0.0f, 0.0f, 0.2f});
  const float m = 2.0f;
  const double pm2 = std::pow(p_bohr * m, 2);
  atom({0.0f, 0.0f, 0.0f}, m, 90.0f, 0.0f, 40.0f, 0.0f);  // axis along c
  const vec3<float> axial{0.0f, 0.0f, 0.2f}, side{1.0f, 0.0f, 0.2f}, fundamental{1.0f, 0.0f, 0.0f};
  EXPECT_NEAR(f2(axial, 1), pm2 / 2.0, 1e-6);
  const double a2 = sin2_between(side, cell, {1.0, 0.0, 0.0});  // |M_perp|^2 of m (e1 + i e2) / 2
  EXPECT_NEAR(f2(side, 1), pm2 / 4.0 * (2.0 - (1.0 - a2)), 1e-6);
  EXPECT_NEAR(f2(fundamental, 0), 0.0, 1e-10);
  const float alpha = 35.0f;
  cm::Atoms(1).Atom_Par(7) = alpha;
  const double s2 = std::pow(std::sin(alpha * degree), 2), c2 = std::pow(std::cos(alpha * degree), 2);
  EXPECT_NEAR(f2(axial, 1), pm2 * s2 / 2.0, 1e-6);
  EXPECT_NEAR(f2(fundamental, 0), pm2 * c2, 1e-6);
  atom({0.5f, 0.5f, 0.5f}, m, alpha);
  EXPECT_NEAR(f2(fundamental, 0), 0.0, 1e-10);
  EXPECT_NEAR(f2({1.0f, 1.0f, 0.0f}, 0), 4.0 * pm2 * c2, 1e-6);
  // along the axis the two rotating parts add with the phase 2 pi k.x = 2 pi 0.1
  EXPECT_NEAR(f2(axial, 1), pm2 * s2 / 2.0 * std::pow(2.0 * std::cos(M_PI * 0.1), 2), 1e-6);
}

TEST_F(Conical, DerivativesAgainstCentralDifferences) {
  phase({4.5f, 5.0f, 6.0f}, {0.1f, 0.0f, 0.3f});
  const int a = atom({0.12f, 0.27f, 0.31f}, 2.2f, 40.0f, 0.13f, 30.0f, 55.0f);
  const int b = atom({0.61f, 0.05f, 0.77f}, 1.4f, 65.0f, 0.4f);
  cm::Atoms(a).Atom_Par(4) = 0.4f, cm::Atoms(a).Atom_Par(5) = 0.9f, cm::Atoms(a).Atom_Par(12) = 0.05f;
  const int slots[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
  int n = 0;
  for (int slot : slots) refine(a, slot, ++n);
  refine(b, 6, 12, -1.0f);
  refine(b, 7, 13);
  refine(b, 8, 14);
  for (int v : {0, 1}) {
    const vec3<float> H = v ? vec3<float>{1.1f, -2.0f, 1.3f} : vec3<float>{1.0f, -2.0f, 1.0f};
    auto check = [&](int number, float& parameter, float step, double factor) {
      wa::DERIV.fill(0.0f);
      const double F2 = f2(H, v);
      const double analytic = wa::DERIV(number);
      const double numeric = factor * central_difference(parameter, step, [&] { return f2(H, v); });
      EXPECT_NEAR(analytic, numeric, 2e-3 * std::max({std::abs(numeric), F2, 1e-3})) << "v " << v << " " << number;
    };
    n = 0;
    for (int slot : slots)
      check(++n, cm::Atoms(a).Atom_Par(slot), slot <= 3 || slot == 8 || slot == 12 ? 1e-3f : 0.05f, 1.0);
    check(12, cm::Atoms(b).Atom_Par(6), 0.02f, -1.0);
    check(13, cm::Atoms(b).Atom_Par(7), 0.05f, 1.0);
    check(14, cm::Atoms(b).Atom_Par(8), 1e-3f, 1.0);
  }
}

}  // namespace
