// The multi-helix magnetic structure factor against the Fourier-component
// routine given the same moments in spherical form (R along u1 with length
// Mr, I along u2 with length Mi) in a monoclinic cell with magnetic matrices,
// and its derivatives against central finite differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "magnetic_fourier_structure_factors.h"
#include "magnetic_helix_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace mhs = magnetic_helix_structure_factors;
namespace mff = magnetic_fourier_structure_factors;
using latx_math_3d::mat3;
using run_dimensions::NATS;

// Radians per degree: multiplying takes the stored angles to radians, dividing takes atan2 and
// acos results back to degrees.
constexpr double degree = 0.017453292519943295;

struct Setting {
  const char* group;
  vec3<float> k;
  bool opposite;
};

// The third k is half a reciprocal lattice vector, so k and -k differ by a lattice vector and both
// components meet on one satellite; the last setting has k = 0 and the inversion.
const Setting settings[] = {{"P 2", {0.1f, 0.0f, 0.3f}, false},
                            {"P 2", {0.1f, 0.0f, 0.3f}, true},
                            {"P 2", {0.0f, 0.5f, 0.0f}, false},  // folded
                            {"P 2/m", {0.2f, 0.1f, 0.0f}, false},
                            {"P 2/m", {0.0f, 0.0f, 0.0f}, true}};

// Mr and Mi are moment lengths, chi, phi and theta are in degrees. The initialisers below rely on
// this member order.
struct Helix {
  float Mr, Mi, chi, phi, theta, MagPh;
};
const Helix helices[2] = {{2.2f, 1.3f, 25.0f, 40.0f, 70.0f, 0.13f}, {1.1f, 0.8f, -60.0f, 110.0f, 35.0f, 0.4f}};
const vec3<float> X[2] = {{0.12f, 0.27f, 0.31f}, {0.61f, 0.05f, 0.77f}};

class Multi_Helix : public Structure_Factor_Test {
 protected:
  void phase(const Setting& s, int hel) {
    // Drops the atoms of the previous setting, so that the next two added are the only ones
    // summed.
    cm::Phases(1).Nat = 0;
    set_phase(1, s.group, {4.5f, 5.0f, 6.0f}, {90.0f, 101.0f, 90.0f}, -1);
    cm::Phase_Type& ph = cm::Phases(1);
    ph.Hel = hel;
    ph.SFMULT = 1.0f, ph.F2MULT = 1;
    ph.Nvk = 1;
    for (int i = 1; i <= 3; ++i) ph.PVK(1, i) = s.k[i - 1];
    // The entry after the Nsym operators belongs to the inversion, here with time reversal.
    ph.Time_Rev(1) = 1, ph.Time_Rev(ph.Nsym + 1) = -1;
    ph.Mag_Rot(1, 1) = 1, ph.Mag_Rot(1, 2) = -3, ph.Mag_Phase(1, 2) = 0.15f;
    ss::NSPEC(1) = 1;
    ss::SPE_FF(7, 1, 1) = 1.0f;
  }
  int atom(const vec3<float>& x) {
    const int g = add_atom(1, "Fe", "MFE3", x);
    cm::Atoms(g).N_t = 1, cm::Atoms(g).Mag = 1;
    // helix_atom never writes slot 11, which the Fourier description fills with a component of I,
    // and the derivative test leaves betas in 13-18; without clearing, these could carry over into
    // a reused atom.
    for (int slot = 6; slot <= 18; ++slot) cm::Atoms(g).Atom_Par(slot) = 0.0f;
    ss::ATOM_SPE(NATS + g, 1) = 1;
    return g;
  }
  // Slots 6 to 10 take Mr, Mi, chi, phi and theta, and 12 takes MagPh. Slot 11 stays zero and has
  // no helix parameter, so the derivative test skips it.
  int helix_atom(int j) {
    const int g = atom(X[j]);
    const Helix& h = helices[j];
    const float values[] = {h.Mr, h.Mi, h.chi, h.phi, h.theta};
    for (int i = 0; i < 5; ++i) cm::Atoms(g).Atom_Par(6 + i) = values[i];
    cm::Atoms(g).Atom_Par(12) = h.MagPh;
    return g;
  }
  static double helix_f2(const vec3<float>& H, bool opposite, const mat3<int>* D = nullptr, char mode = 'N') {
    float F2 = -1.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    mhs::Magnetic_Sf_Multi_Helix(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, ss_of(1, H), F2, opposite, D, mode, 1);
    return F2;
  }
  static double fourier_f2(const vec3<float>& H, bool opposite, const mat3<int>* D = nullptr, char mode = 'N') {
    float F2 = -1.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    mff::Magnetic_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, ss_of(1, H), F2, opposite, D, nullptr,
                                   mode, 1);
    return F2;
  }
};

// Modulus, phi and theta (degrees) of the Cartesian vector m u.
std::array<float, 3> spherical(double m, const std::array<double, 3>& u) {
  // u must have unit length. The clamp keeps acos from returning NaN when rounding puts u[2] just
  // outside [-1, 1]. For m = 2 and u = (0, 1, 0) the result is (2, 90, 90).
  return {static_cast<float>(m), static_cast<float>(std::atan2(u[1], u[0]) / degree),
          static_cast<float>(std::acos(std::clamp(u[2], -1.0, 1.0)) / degree)};
}

// The Fourier intensities are stored first, because both descriptions use phase 1 and the second
// call of phase discards the first atoms.
TEST_F(Multi_Helix, EqualsTheSphericalFourierDescriptionOfTheSameMoments) {
  mat3<int> D{};
  D(1, 1) = -1, D(2, 2) = 1, D(3, 3) = -1;
  for (const Setting& s : settings) {
    const vec3<float> H{1.0f + s.k[0], -2.0f + s.k[1], 1.0f + s.k[2]};
    phase(s, 0);
    for (int j = 0; j < 2; ++j) {
      const Helix& h = helices[j];
      const double c = std::cos(h.chi * degree), sc = std::sin(h.chi * degree), p = std::cos(h.phi * degree),
                   sp = std::sin(h.phi * degree), t = std::cos(h.theta * degree), st = std::sin(h.theta * degree);
      // u1 and u2 are orthogonal unit vectors in the plane whose normal has the polar angles phi
      // and theta, turned by chi within it. With all three angles zero, u1 = (1, 0, 0) and u2 =
      // (0, 1, 0).
      const auto R = spherical(h.Mr, {p * t * c - sp * sc, sp * t * c + p * sc, -st * c});
      const auto I = spherical(h.Mi, {-p * t * sc - sp * c, p * c - sp * t * sc, st * sc});
      cm::Atom_Type& a = cm::Atoms(atom(X[j]));
      for (int i = 0; i < 3; ++i) a.Atom_Par(6 + i) = R[i], a.Atom_Par(9 + i) = I[i];
      a.Atom_Par(12) = h.MagPh;
    }
    double fourier[3];
    // m = 0 is without a domain, 1 applies D in mode N and 2 applies D in mode T.
    for (int m = 0; m < 3; ++m) fourier[m] = fourier_f2(H, s.opposite, m ? &D : nullptr, m == 2 ? 'T' : 'N');
    // The tolerance below scales with this intensity, so a vanishing one would make the comparison
    // meaningless.
    ASSERT_GT(fourier[0], 1e-3) << s.group;
    phase(s, 2);
    for (int j = 0; j < 2; ++j) helix_atom(j);
    for (int m = 0; m < 3; ++m)
      EXPECT_NEAR(helix_f2(H, s.opposite, m ? &D : nullptr, m == 2 ? 'T' : 'N'), fourier[m], 1e-5 * fourier[0])
          << s.group << " k " << s.k[0] << " " << s.k[1] << " " << s.k[2] << " domain " << m;
  }
}

// The table value gives the refining intensity, scaled by the table's form factors.
TEST_F(Multi_Helix, TableValueEqualsTheRefiningOne) {
  phase(settings[0], 2);
  helix_atom(0), helix_atom(1);
  const vec3<float> H{1.1f, 0.0f, 1.3f};
  wa::IHKL(1, 1) = 1;
  for (bool opposite : {false, true}) {
    const double refined = helix_f2(H, opposite);
    float value = -1.0f;
    wa::VAR(5, 2) = 0.5f, wa::VAR(6, 2) = 0.5f;  // reflection 1 of the block ending at 3: rows (3 - 1) 2 + j
    mhs::Magnetic_Sf_Multi_Helix_Table_Value(1, 3, 1, 1, 2, 2, 0, 1, H, ss_of(1, H), value, opposite);
    // Both form factors drop from 1 to 0.5, which halves the amplitude and leaves 0.5 * 0.5 = 0.25
    // of the intensity.
    EXPECT_NEAR(value, 0.25 * refined, 1e-6 * std::max(refined, 1.0));
  }
}

TEST_F(Multi_Helix, DerivativesAgainstCentralDifferences) {
  for (const Setting& s : settings) {
    phase(s, 2);
    const int a = helix_atom(0), b = helix_atom(1);
    cm::Atoms(a).Atom_Par(4) = 0.4f, cm::Atoms(a).Atom_Par(5) = 0.9f;
    const float betas[6] = {0.011f, 0.009f, 0.006f, 0.002f, -0.001f, 0.0015f};
    for (int i = 0; i < 6; ++i) cm::Atoms(a).Atom_Par(13 + i) = betas[i];
    // Parameter numbers equal slot numbers, so DERIV(slot) is read directly; 19 is chi of the
    // second atom with multiplier -1.
    for (int slot = 1; slot <= 18; ++slot)
      if (slot != 11) refine(a, slot, slot);
    refine(b, 8, 19, -1.0f);
    const vec3<float> H{1.0f + s.k[0], -2.0f + s.k[1], 1.0f + s.k[2]};
    // The analytic value must be read before central_difference, whose calls run the same routine
    // and can change DERIV. The tolerance also scales with F2, so a small slope beside a large
    // intensity is not judged on rounding: F2 = 5 and a slope of 0.1 allow 0.01.
    auto check = [&](int number, float& parameter, float step, double factor) {
      wa::DERIV.fill(0.0f);
      const double F2 = helix_f2(H, s.opposite);
      const double analytic = wa::DERIV(number);
      const double numeric = factor * central_difference(parameter, step, [&] { return helix_f2(H, s.opposite); });
      EXPECT_NEAR(analytic, numeric, 2e-3 * std::max({std::abs(numeric), F2, 1e-3})) << s.group << " " << number;
    };
    // Angles are in degrees, so their step of 0.05 is about 0.0009 radian, close to the 1e-3 used
    // for most other slots.
    for (int slot = 1; slot <= 18; ++slot)
      if (slot != 11)
        check(slot, cm::Atoms(a).Atom_Par(slot), slot == 4 || slot == 5 || (slot >= 8 && slot <= 10) ? 0.05f : 1e-3f,
              1.0);
    check(19, cm::Atoms(b).Atom_Par(8), 0.05f, -1.0);
  }
}

}  // namespace
