// The basis-function magnetic structure factor against the Fourier-component
// routine on the same structures (basis vectors made from the magnetic
// matrices and phases of the Fourier description, real and imaginary
// coefficients standing for R and I), and its derivatives against central
// finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "latx_crystallographic_symmetry.h"
#include "magnetic_basis_structure_factors.h"
#include "magnetic_fourier_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace mbs = magnetic_basis_structure_factors;
namespace mff = magnetic_fourier_structure_factors;
using latx_math_3d::mat3;
using run_dimensions::NATS;

struct Setting {
  const char* group;
  vec3<float> k;
  bool opposite;
};

const Setting settings[] = {{"P 2", {0.1f, 0.0f, 0.3f}, false},
                            {"P 2", {0.1f, 0.0f, 0.3f}, true},
                            {"P 2", {0.0f, 0.5f, 0.0f}, false},  // k equivalent to -k: folded
                            {"P 2/m", {0.2f, 0.1f, 0.0f}, false},
                            {"P 2/m", {0.0f, 0.0f, 0.0f}, true}};

const vec3<float> cell{4.5f, 5.0f, 6.0f}, angles{90.0f, 101.0f, 90.0f};
const int code2 = -3;       // magnetic matrix of operator 2
const float phase2 = 0.15f;  // and its magnetic phase

class Basis : public Structure_Factor_Test {
 protected:
  // Phase 1 of the group with one magnetic matrix set: identity on operator
  // 1, code2 with phase2 on operator 2; Time_Rev makes the inversion flip the moments.
  void phase(const Setting& s, int jbt_isy) {
    cm::Phases(1).Nat = 0;
    set_phase(1, s.group, cell, angles, 1);
    cm::Phase_Type& ph = cm::Phases(1);
    ph.Isy = jbt_isy;
    ph.SFMULT = 1.0f, ph.F2MULT = 1;
    ph.Nvk = 1;
    for (int i = 1; i <= 3; ++i) ph.PVK(1, i) = s.k[i - 1];
    ph.Time_Rev(1) = 1, ph.Time_Rev(ph.Nsym + 1) = -1;
    ph.Mag_Rot(1, 1) = 1, ph.Mag_Rot(1, 2) = code2, ph.Mag_Phase(1, 2) = phase2;
    ss::NSPEC(1) = 1;
    ss::SPE_FF(7, 1, 1) = 1.0f;
  }
  // The basis of representation 1: functions 1-3 (real coefficients) and 4-6
  // (imaginary) along a, b, c, 7 along a + b (real) and 8 along c
  // (imaginary), each turned and phased by the operator's magnetic matrix.
  static void basis() {
    cm::Phase_Type& ph = cm::Phases(1);
    ph.Ireps = -1, ph.N_Bas = 8;
    for (int i = 1; i <= 8; ++i) ph.Real_Imag(i) = (i >= 4 && i <= 6) || i == 8 ? 1 : 0;
    const vec3<double> dirs[8] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0},
                                  {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 0, 1}};
    for (int s = 1; s <= ph.Nsym; ++s) {
      const mat3<int>& M = latx_crystallographic_symmetry::Standard_Rotation_Table(s == 1 ? 1 : std::abs(code2));
      const double sign = s == 1 || code2 > 0 ? 1.0 : -1.0;
      const std::complex<double> e = std::exp(std::complex<double>(0.0, -2.0 * M_PI * (s == 1 ? 0.0 : phase2)));
      for (int i = 1; i <= 8; ++i) {
        vec3<float> re{}, im{};
        for (int r = 1; r <= 3; ++r) {
          double v = 0.0;  // the moment along the unit vectors turned by M acting on components along a, b, c
          for (int c = 1; c <= 3; ++c) v += M(r, c) * dirs[i - 1][c - 1] / cell[c - 1];
          const std::complex<double> b = sign * cell[r - 1] * v * e;
          re[r - 1] = static_cast<float>(b.real()), im[r - 1] = static_cast<float>(b.imag());
        }
        cm::Irrep_Basis.Bas_Real(i, 1, s) = re;
        cm::Irrep_Basis.Bas_Imag(i, 1, s) = im;
      }
    }
  }
  int atom(const vec3<float>& x, int mag = 1) {
    const int g = add_atom(1, "Fe", "MFE3", x);
    cm::Atoms(g).N_t = 1, cm::Atoms(g).Mag = mag;
    for (int slot = 6; slot <= 18; ++slot) cm::Atoms(g).Atom_Par(slot) = 0.0f;  // an earlier phase's atom may be left
    ss::ATOM_SPE(NATS + g, 1) = 1;
    return g;
  }
  static double basis_f2(const vec3<float>& H, bool opposite, const mat3<int>* D = nullptr, char mode = 'N') {
    float F2 = -1.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    mbs::Magnetic_Sf_Basis(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, ss_of(1, H), F2, opposite, D, mode, 1);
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

constexpr float C[2][9] = {{1.5f, -0.7f, 2.2f, 0.4f, 1.1f, -0.6f, 0.3f, -0.5f, 0.13f},
                           {0.3f, 0.9f, -0.4f, 0.7f, 0.2f, 0.1f, -0.2f, 0.4f, 0.4f}};  // C1..C8, MagPh
const vec3<float> X[2] = {{0.12f, 0.27f, 0.31f}, {0.61f, 0.05f, 0.77f}};

// Each structure described by coefficients and by the Fourier components
// R = (C1 + C7, C2 + C7, C3), I = (C4, C5, C6 + C8) gives the same F2 and Mhv,
// in domains too.
TEST_F(Basis, EqualsTheFourierDescriptionOfTheSameStructure) {
  mat3<int> D{};
  D(1, 1) = -1, D(2, 2) = 1, D(3, 3) = -1;
  for (const Setting& s : settings) {
    const vec3<float> H{1.0f + s.k[0], -2.0f + s.k[1], 1.0f + s.k[2]};
    double fourier[3], mh[3][3];
    phase(s, 0);
    for (int j = 0; j < 2; ++j) {
      cm::Atom_Type& w = cm::Atoms(atom(X[j]));
      const float R[3] = {C[j][0] + C[j][6], C[j][1] + C[j][6], C[j][2]}, I[3] = {C[j][3], C[j][4], C[j][5] + C[j][7]};
      for (int i = 0; i < 3; ++i) w.Atom_Par(6 + i) = R[i], w.Atom_Par(9 + i) = I[i];
      w.Atom_Par(12) = C[j][8];
    }
    for (int m = 0; m < 3; ++m) {
      fourier[m] = fourier_f2(H, s.opposite, m ? &D : nullptr, m == 2 ? 'T' : 'N');
      for (int i = 0; i < 3; ++i) mh[m][i] = std::abs(wa::Mhv(i + 1, 1));
    }
    ASSERT_GT(fourier[0], 1e-3) << s.group;
    phase(s, -2);
    basis();
    for (int j = 0; j < 2; ++j) {
      cm::Atom_Type& a = cm::Atoms(atom(X[j]));
      for (int i = 1; i <= 8; ++i) a.Atom_Par(mbs::Coefficient_Slot(i)) = C[j][i - 1];
      a.Atom_Par(12) = C[j][8];
    }
    for (int m = 0; m < 3; ++m) {
      EXPECT_NEAR(basis_f2(H, s.opposite, m ? &D : nullptr, m == 2 ? 'T' : 'N'), fourier[m], 1e-5 * fourier[0])
          << s.group << " k " << s.k[0] << " " << s.k[1] << " " << s.k[2] << " domain " << m;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(wa::Mhv(i + 1, 1)), mh[m][i], 1e-5) << s.group;
    }
    // an atom whose representation the phase does not have carries no moment
    cm::Atoms(1).Mag = 2, cm::Atoms(2).Mag = 0;
    EXPECT_EQ(basis_f2(H, s.opposite), 0.0) << s.group;
  }
}

// The value routine gives the refining one's intensity, with the magnetic
// form factors of the search table when it holds them.
TEST_F(Basis, ValueRoutineEqualsTheRefiningOne) {
  const Setting& s = settings[0];
  phase(s, -2);
  basis();
  for (int j = 0; j < 2; ++j) {
    cm::Atom_Type& a = cm::Atoms(atom(X[j]));
    for (int i = 1; i <= 8; ++i) a.Atom_Par(mbs::Coefficient_Slot(i)) = C[j][i - 1];
  }
  const vec3<float> H{1.1f, 0.0f, 1.3f};
  wa::IHKL(1, 1) = 1;
  for (bool opposite : {false, true}) {
    const double refined = basis_f2(H, opposite);
    float value = -1.0f;
    mbs::Magnetic_Sf_Basis_Value(1, 0, 1, 1, 2, 2, 0, 1, H, ss_of(1, H), value, opposite);
    EXPECT_NEAR(value, refined, 1e-6 * std::max(refined, 1.0));
    wa::VAR(5, 2) = 0.5f, wa::VAR(6, 2) = 0.5f;  // reflection 1 of the block ending at 3: rows (3 - 1) 2 + j
    mbs::Magnetic_Sf_Basis_Value(1, 3, 1, 1, 2, 2, 0, 1, H, ss_of(1, H), value, opposite);
    EXPECT_NEAR(value, 0.25 * refined, 1e-6 * std::max(refined, 1.0));
  }
}

// dF2/dp of the positions, Biso, occupancy, the eight coefficients (slots
// 6-11, 13-14) and MagPh against central differences, with the sign of the
// multiplier; none when the atoms are not refined.
TEST_F(Basis, DerivativesAgainstCentralDifferences) {
  for (const Setting& s : settings) {
    phase(s, -2);
    basis();
    int g[2];
    for (int j = 0; j < 2; ++j) {
      g[j] = atom(X[j]);
      cm::Atom_Type& a = cm::Atoms(g[j]);
      for (int i = 1; i <= 8; ++i) a.Atom_Par(mbs::Coefficient_Slot(i)) = C[j][i - 1];
      a.Atom_Par(12) = C[j][8];
    }
    cm::Atoms(g[0]).Atom_Par(4) = 0.4f, cm::Atoms(g[0]).Atom_Par(5) = 0.9f;
    const int slots[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    int n = 0;
    for (int slot : slots) refine(g[0], slot, ++n);
    refine(g[1], 1, 15, -1.0f);
    refine(g[1], 14, 16);
    const vec3<float> H{1.0f + s.k[0], -2.0f + s.k[1], 1.0f + s.k[2]};
    auto check = [&](int number, float& parameter, float step, double factor) {
      wa::DERIV.fill(0.0f);
      const double F2 = basis_f2(H, s.opposite);
      const double analytic = wa::DERIV(number);
      const double numeric = factor * central_difference(parameter, step, [&] { return basis_f2(H, s.opposite); });
      EXPECT_NEAR(analytic, numeric, 2e-3 * std::max({std::abs(numeric), F2, 1e-3})) << s.group << " " << number;
    };
    n = 0;
    for (int slot : slots) check(++n, cm::Atoms(g[0]).Atom_Par(slot), slot == 4 || slot == 5 ? 0.05f : 1e-3f, 1.0);
    check(15, cm::Atoms(g[1]).Atom_Par(1), 1e-3f, -1.0);
    check(16, cm::Atoms(g[1]).Atom_Par(14), 1e-2f, 1.0);
  }
  cm::Phases(1).NOATREF = 1;
  wa::DERIV.fill(0.0f);
  basis_f2({1.1f, 0.0f, 1.3f}, false);
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(wa::DERIV(n), 0.0f);
}

}  // namespace
