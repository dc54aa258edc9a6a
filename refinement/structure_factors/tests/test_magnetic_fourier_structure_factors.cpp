// The Fourier-component magnetic structure factor against intensities worked
// by hand (a collinear antiferromagnet with k = 0 and with k = (1/2,1/2,1/2),
// a helix and a sine wave: only the components perpendicular to the
// scattering vector scatter), against the magnetic space-group routine on the
// same structure, against the images of its operators listed atom by atom in
// P 1, and its derivatives against central finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "magnetic_fourier_structure_factors.h"
#include "magnetic_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace mff = magnetic_fourier_structure_factors;
namespace msf = magnetic_structure_factors;
namespace lmg = latx_magnetic_groups;
using latx_math_3d::mat3;
using run_dimensions::NATS;

constexpr double p_bohr = 0.269542;

mat3<int> diag(int a, int b, int c) {
  mat3<int> m{};
  m(1, 1) = a, m(2, 2) = b, m(3, 3) = c;
  return m;
}

struct Moment {
  vec3<float> R{}, I{};
  float MagPh = 0.0f;
};

class Fourier : public Structure_Factor_Test {
 protected:
  // Phase k of the group and cell, a Fourier-component phase (Jbt 1 or -1)
  // with one lattice point and the identity as magnetic matrix of operator 1;
  // magnetic species 1 has <j0> = 1.
  void phase(int k, const char* group, const vec3<float>& cell, int jbt = 1,
             const vec3<float>& angles = {90.0f, 90.0f, 90.0f}) {
    set_phase(k, group, cell, angles, jbt);
    cm::Phases(k).SFMULT = 1.0f;
    cm::Phases(k).F2MULT = 1;
    cm::Phases(k).Mag_Rot(1, 1) = 1;  // operator 1 keeps the moments of matrix set 1
    ss::NSPEC(1) = 1;
    ss::SPE_FF(7, 1, 1) = 1.0f;
  }
  static void propagation_vector(int k, int v, const vec3<float>& kv) {
    cm::Phases(k).Nvk = std::max(cm::Phases(k).Nvk, v);
    for (int i = 1; i <= 3; ++i) cm::Phases(k).PVK(v, i) = kv[i - 1];
  }
  int magnetic_atom(int k, const vec3<float>& x, const Moment& m, int mag = 1, int vek = 0) {
    const int g = add_atom(k, "Fe", "MFE3", x);
    cm::Atom_Type& a = cm::Atoms(g);
    a.N_t = 1, a.Mag = mag, a.Vek = vek;
    for (int i = 1; i <= 3; ++i) a.Atom_Par(5 + i) = m.R[i - 1], a.Atom_Par(8 + i) = m.I[i - 1];
    a.Atom_Par(12) = m.MagPh;
    ss::ATOM_SPE(NATS + g, 1) = 1;
    return g;
  }
  // The magnetic F2 of reflection 1 of phase k at H for vector v.
  double f2(int k, const vec3<float>& H, int v, bool opposite = false, const mat3<int>* D = nullptr,
            const vec3<float>* shift = nullptr, char mode = 'N') {
    float F2 = -1.0f;
    const cm::Phase_Type& ph = cm::Phases(k);
    mff::Magnetic_Structure_Factor(1, 1, k, ph.Nsym, ph.Nat, cm::Atom_Offset(k), ph.Cen, H, ss_of(k, H), F2, opposite,
                                   D, shift, mode, v);
    return F2;
  }
};

// Moments +m and -m along c at the corner and the centre of a cubic cell,
// described in P 1 with k = 0: M(h) = p m (1 - (-1)^(h+k+l)) c.
TEST_F(Fourier, CollinearAntiferromagnetByHand) {
  phase(1, "P 1", {4.0f, 4.0f, 4.0f});
  magnetic_atom(1, {0.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 2.0f}});
  magnetic_atom(1, {0.5f, 0.5f, 0.5f}, {{0.0f, 0.0f, -2.0f}});
  const double M2 = std::pow(2.0 * p_bohr * 2.0, 2);
  struct Case {
    vec3<float> h;
    double sin2;  // sin^2 of the angle between the moment and h
  };
  const Case cases[] = {{{1, 0, 0}, 1.0}, {{0, 0, 1}, 0.0},       {{1, 1, 1}, 2.0 / 3.0},
                        {{1, 1, 0}, 0.0}, {{2, 1, 0}, 1.0},       {{1, 0, 2}, 0.2}};
  for (const Case& c : cases) {
    const bool odd = static_cast<int>(c.h[0] + c.h[1] + c.h[2]) % 2 != 0;
    EXPECT_NEAR(f2(1, c.h, 0), odd ? M2 * c.sin2 : 0.0, 1e-5) << c.h[0] << c.h[1] << c.h[2];
  }
  f2(1, {1, 0, 0}, 0);
  EXPECT_NEAR(wa::Mhv(3, 1).real(), 4.0 * p_bohr, 1e-6);
  EXPECT_NEAR(std::abs(wa::Mhv(1, 1)) + std::abs(wa::Mhv(2, 1)), 0.0, 1e-6);
  // exp(-B s^2) and the lattice points of the group enter as they should
  for (int g : {1, 2}) cm::Atoms(g).Atom_Par(4) = 0.8f;
  const vec3<float> h{1, 0, 0};
  EXPECT_NEAR(f2(1, h, 0), M2 * std::exp(-2.0 * 0.8 * ss_of(1, h)), 1e-5);
}

// The same antiferromagnet as a magnetic space group (P 1 with the
// anti-translation (1/2,1/2,1/2)') gives the same magnetic intensity for any
// moment direction, also in a magnetic domain of either mode.
TEST_F(Fourier, MagneticSpaceGroupDescriptionGivesTheSameIntensities) {
  const vec3<float> cell{4.0f, 4.0f, 5.5f};
  const vec3<float> m{1.2f, -0.6f, 1.9f};
  phase(1, "P 1", cell);
  magnetic_atom(1, {0.1f, 0.2f, 0.3f}, {m});
  magnetic_atom(1, {0.6f, 0.7f, 0.8f}, {{-m[0], -m[1], -m[2]}});

  set_phase(2, "P 1", cell, {90.0f, 90.0f, 90.0f}, 10);
  cm::Phases(2).Isy = 2;
  cm::Phases(2).SFMULT = 1.0f;
  cm::Phases(2).F2MULT = 1;
  lmg::Magnetic_Space_Group_Type& g = msf::Phase_MGp(2);
  g.multiplicity = 2;
  g.reduced_op_count = 1;
  g.ops = latx::barray1<latx_crystallographic_symmetry::Sym_Oper_Type>(2);
  g.mag_ops = latx::barray1<lmg::Mag_Sym_Oper_Type>(2);
  g.ops(1) = {diag(1, 1, 1), {0.0f, 0.0f, 0.0f}};
  g.ops(2) = {diag(1, 1, 1), {0.5f, 0.5f, 0.5f}};
  g.mag_ops(1).rotation = diag(1, 1, 1);
  g.mag_ops(2).rotation = diag(-1, -1, -1);
  const int atom = magnetic_atom(2, {0.1f, 0.2f, 0.3f}, {m});
  ss::ATOM_SPE(atom, 1) = 0;

  mat3<int> D{};  // a quarter turn about c
  D(1, 2) = -1, D(2, 1) = 1, D(3, 3) = 1;
  const vec3<float> shift{0.25f, 0.0f, 0.1f};
  auto group_f2 = [&](const vec3<float>& h, const mat3<int>* rot, const vec3<float>* tr, const char* mode) {
    cm::Calc.MOM_DONE.fill(0);
    wa::IHKL(1, 1) = 1;
    float F2N = 0.0f, F2M = 0.0f;
    msf::Magnetic_Ff_Structure_Factor(1, 1, 2, 1, cm::Atom_Offset(2), 1, h, ss_of(2, h), F2N, F2M, rot, tr, mode);
    return static_cast<double>(F2M);
  };
  for (const vec3<float>& h : {vec3<float>{1, 0, 0}, vec3<float>{0, 1, 2}, vec3<float>{2, 1, 2}, vec3<float>{1, 1, 3}}) {
    const double expected = group_f2(h, nullptr, nullptr, nullptr);
    EXPECT_GT(expected, 1e-3);
    EXPECT_NEAR(f2(1, h, 0), expected, 1e-5 * expected);
    EXPECT_NEAR(f2(1, h, 0, false, &D, nullptr, 'N'), group_f2(h, &D, nullptr, "N"), 1e-5 * expected);
    EXPECT_NEAR(f2(1, h, 0, false, &D, nullptr, 'T'), group_f2(h, &D, nullptr, "T"), 1e-5 * expected);
    EXPECT_NEAR(f2(1, h, 0, false, &D, &shift, 'N'), group_f2(h, &D, &shift, "N"), 1e-5 * expected);
  }
}

// k = (1/2,1/2,1/2) in the primitive cubic cell: m(L) = m (-1)^(L1+L2+L3).
// Both components of the vector meet on each satellite: M = p m cos(2 pi MagPh).
TEST_F(Fourier, VectorHalfOfTheLatticeFoldsBothComponents) {
  phase(1, "P 1", {4.0f, 4.0f, 4.0f});
  propagation_vector(1, 1, {0.5f, 0.5f, 0.5f});
  const int g = magnetic_atom(1, {0.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}});
  const double M2 = std::pow(p_bohr * 2.0, 2);
  EXPECT_NEAR(f2(1, {0.5f, 0.5f, 0.5f}, 1), M2 * 2.0 / 3.0, 1e-6);  // the imaginary part has sin 0
  EXPECT_NEAR(f2(1, {0.5f, 0.5f, 1.5f}, 1), M2 * 2.0 / 11.0, 1e-6);
  EXPECT_NEAR(f2(1, {0.5f, 0.5f, 1.5f}, 1, true), M2 * 2.0 / 11.0, 1e-6);
  cm::Atoms(g).Atom_Par(12) = 0.125f;  // m(L) = (R + I)/sqrt(2) (-1)^(L1+L2+L3) = (1, 0, 2)/sqrt(2)
  // |m|^2 = 5/2 and (m.Q)^2/Q^2 = 3/2 along (1, 1, 1)
  EXPECT_NEAR(f2(1, {0.5f, 0.5f, 0.5f}, 1), p_bohr * p_bohr * (2.5 - 1.5), 1e-6);
}

// A flat helix R = m a, I = m b with k = (0, 0, 0.2): every moment has the
// length m, and each satellite sees S = m (a + i b) / 2; a sine wave (I = 0)
// puts m^2 / 4 on each satellite. Spherical components give the same.
TEST_F(Fourier, HelixAndSineWaveSatellites) {
  const float m = 2.5f;
  const double pm2 = std::pow(p_bohr * m, 2);
  for (int jbt : {1, -1}) {
    cm::Phases(1).Nat = 0;
    phase(1, "P 1", {4.0f, 4.0f, 4.0f}, jbt);
    propagation_vector(1, 1, {0.0f, 0.0f, 0.2f});
    const Moment helix = jbt > 0 ? Moment{{m, 0.0f, 0.0f}, {0.0f, m, 0.0f}} : Moment{{m, 0.0f, 90.0f}, {m, 90.0f, 90.0f}};
    const int g = magnetic_atom(1, {0.0f, 0.0f, 0.0f}, helix);
    auto along = [](const vec3<float>& H, int i) { return H[i] * H[i] / (H[0] * H[0] + H[1] * H[1] + H[2] * H[2]); };
    const vec3<float> axial{0.0f, 0.0f, 0.2f}, side{1.0f, 0.0f, 0.2f}, other{0.0f, 1.0f, 0.2f};
    EXPECT_NEAR(f2(1, axial, 1), pm2 / 2.0, 1e-6) << jbt;
    EXPECT_NEAR(f2(1, side, 1), pm2 * (0.5 - 0.25 * along(side, 0)), 1e-6) << jbt;
    EXPECT_NEAR(f2(1, other, 1), pm2 * (0.5 - 0.25 * along(other, 1)), 1e-6) << jbt;
    EXPECT_NEAR(wa::Mhv(1, 1).real(), 0.5 * p_bohr * m, 1e-5);
    EXPECT_NEAR(wa::Mhv(2, 1).imag(), 0.5 * p_bohr * m, 1e-5);
    // unpolarised neutrons see both chiralities alike; the opposite vector takes the conjugate
    EXPECT_NEAR(f2(1, other, 1, true), pm2 * (0.5 - 0.25 * along(other, 1)), 1e-6) << jbt;
    EXPECT_NEAR(wa::Mhv(2, 1).imag(), -0.5 * p_bohr * m, 1e-5);
    cm::Atoms(g).Atom_Par(9) = 0.0f;  // Ix or Im
    cm::Atoms(g).Atom_Par(10) = 0.0f;  // Iy or Iphi
    EXPECT_NEAR(f2(1, axial, 1), pm2 / 4.0, 1e-6) << jbt;
  }
}

// An atom scatters on the satellites of its own vector; the vector number is
// taken from IHKL unless it is given.
TEST_F(Fourier, AtomsScatterOnTheirOwnVector) {
  phase(1, "P 1", {4.0f, 4.0f, 4.0f});
  propagation_vector(1, 1, {0.0f, 0.0f, 0.2f});
  propagation_vector(1, 2, {0.3f, 0.0f, 0.0f});
  magnetic_atom(1, {0.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 2.0f}}, 1, 2);
  const vec3<float> H{0.3f, 1.0f, 0.0f};
  EXPECT_EQ(f2(1, H, 1), 0.0);
  const double expected = std::pow(p_bohr * 1.0, 2);  // |R/2|^2, R perpendicular to Q
  EXPECT_NEAR(f2(1, H, 2), expected, 1e-6);
  float F2 = -1.0f;
  wa::IHKL(1, 1) = 2;
  mff::Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, H, ss_of(1, H), F2);
  EXPECT_NEAR(F2, expected, 1e-6);
  wa::IHKL(1, 1) = 1;
  mff::Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, H, ss_of(1, H), F2);
  EXPECT_EQ(F2, 0.0f);
  cm::Atoms(1).N_t = 2;  // not a magnetic atom
  EXPECT_EQ(f2(1, H, 2), 0.0);
}

// A list that holds the opposite vectors (Nvk given negative): an atom of
// vector 1 scatters on the satellites h - k of vector 2 with the conjugate of
// its component, so that M(-H) of vector 2 is the conjugate of M(H) of vector 1.
TEST_F(Fourier, OppositeVectorsOfTheListTakeTheConjugate) {
  phase(1, "P 1", {4.0f, 4.5f, 5.0f});
  propagation_vector(1, 1, {0.1f, 0.0f, 0.3f});
  propagation_vector(1, 2, {-0.1f, 0.0f, -0.3f});
  cm::Phases(1).Nvk_Neg = "Y";
  magnetic_atom(1, {0.1f, 0.2f, 0.3f}, {{1.0f, 0.5f, -0.4f}, {0.2f, -0.3f, 0.6f}, 0.1f}, 1, 1);
  magnetic_atom(1, {0.4f, 0.9f, 0.6f}, {{-0.3f, 1.4f, 0.4f}, {0.5f, 0.1f, 0.0f}, 0.3f}, 1, 1);
  const vec3<float> H{1.1f, 2.0f, 0.3f}, minus{-H[0], -H[1], -H[2]};
  const double direct = f2(1, H, 1);
  std::array<std::complex<float>, 3> M{};
  for (int i = 1; i <= 3; ++i) M[i - 1] = wa::Mhv(i, 1);
  EXPECT_GT(direct, 1e-3);
  EXPECT_NEAR(f2(1, minus, 2), direct, 1e-6);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(std::abs(wa::Mhv(i, 1) - std::conj(M[i - 1])), 0.0, 1e-6);
  cm::Phases(1).Nvk_Neg = "N";  // two vectors of their own: the atoms of vector 1 are not seen on 2
  EXPECT_EQ(f2(1, minus, 2), 0.0);
}

// An atom described through the operators of its group, with their magnetic
// matrices, phases and the inversion with or without time reversal, scatters
// as the images of the operators listed atom by atom in P 1 with the moments
// that the operators give them.
TEST_F(Fourier, OperatorsMatchTheirImagesListedInP1) {
  const vec3<float> x{0.11f, 0.23f, 0.37f};
  const Moment m{{1.1f, -0.4f, 0.8f}, {0.3f, 0.9f, -0.5f}, 0.07f};
  struct Case {
    const char* group;
    int inversion_sign;  // time-reversal sign of the inversion, 0 for none
    float gamma;
  };
  for (const Case& c : {Case{"P 2", 0, 90.0f}, Case{"P 4", 0, 90.0f}, Case{"P -1", 1, 97.0f}, Case{"P -1", -1, 97.0f}}) {
    cm::Phases(1).Nat = 0;
    cm::Phases(2).Nat = 0;
    const float b = c.group[2] == '4' ? 5.0f : 6.0f;
    const float beta = c.group[2] == '4' ? 90.0f : 104.0f;
    phase(1, c.group, {5.0f, b, 7.0f}, 1, {90.0f, beta, c.gamma});
    phase(2, "P 1", {5.0f, b, 7.0f}, 1, {90.0f, beta, c.gamma});
    for (int k : {1, 2}) propagation_vector(k, 1, {0.3f, 0.0f, 0.1f});
    cm::Phase_Type& ph = cm::Phases(1);
    magnetic_atom(1, x, m);
    magnetic_atom(2, x, m);
    if (c.inversion_sign == 0) {
      // operator s carries its rotation, with time reversal on the even ones, and the phase s/10
      for (int s = 2; s <= ph.Nsym; ++s) {
        const latx_crystallographic_symmetry::Sym_Oper_Type& op = ph.Space_Group.SymOp(s);
        int index = 0;
        latx_crystallographic_symmetry::searchop(op.Rot_Mat, 1, 36, index);
        ASSERT_GT(index, 0);
        const float t = s % 2 == 0 ? -1.0f : 1.0f;
        ph.Mag_Rot(1, s) = static_cast<int>(t) * index;
        ph.Mag_Phase(1, s) = 0.1f * s;
        auto image = [&](const vec3<float>& v, const vec3<float>& shift, float sign) {
          vec3<float> r = shift;
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) r[i - 1] += sign * op.Rot_Mat(i, j) * v[j - 1];
          return r;
        };
        const vec3<float> none{};
        magnetic_atom(2, image(x, op.Transl, 1.0f), {image(m.R, none, t), image(m.I, none, t), m.MagPh + 0.1f * s});
      }
    } else {
      ASSERT_EQ(ph.Cen, 2);
      ph.Time_Rev(1) = 1;
      ph.Time_Rev(2) = c.inversion_sign;
      const float e = static_cast<float>(c.inversion_sign);
      magnetic_atom(2, {-x[0], -x[1], -x[2]},
                    {{e * m.R[0], e * m.R[1], e * m.R[2]}, {e * m.I[0], e * m.I[1], e * m.I[2]}, m.MagPh});
    }
    for (const vec3<float>& H : {vec3<float>{0.3f, 0.0f, 0.1f}, vec3<float>{1.3f, 2.0f, -0.9f}, vec3<float>{-0.7f, 1.0f, 2.1f}})
      for (bool opposite : {false, true}) {
        const double listed = f2(2, H, 1, opposite);
        std::array<std::complex<float>, 3> M{};
        for (int i = 1; i <= 3; ++i) M[i - 1] = wa::Mhv(i, 1);
        EXPECT_NEAR(f2(1, H, 1, opposite), listed, 1e-5 * std::max(listed, 1.0)) << c.group << " " << c.inversion_sign;
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(std::abs(wa::Mhv(i, 1) - M[i - 1]), 0.0, 1e-5) << c.group;
      }
  }
}

// The value routine gives the refining one's intensity, with the magnetic
// form factors of the search table when it holds them.
TEST_F(Fourier, ValueRoutineEqualsTheRefiningOne) {
  phase(1, "P 1", {4.0f, 4.5f, 5.0f});
  propagation_vector(1, 1, {0.1f, 0.2f, 0.0f});
  magnetic_atom(1, {0.1f, 0.2f, 0.3f}, {{1.0f, 0.5f, -0.4f}, {0.2f, -0.3f, 0.6f}, 0.1f});
  magnetic_atom(1, {0.4f, 0.9f, 0.6f}, {{-0.3f, 1.4f, 0.4f}, {0.5f, 0.1f, 0.0f}, 0.3f});
  const vec3<float> H{1.1f, 0.2f, 1.0f};
  wa::IHKL(1, 1) = 1;
  mat3<int> D = diag(1, -1, -1);
  const vec3<float> shift{0.5f, 0.0f, 0.0f};
  for (bool opposite : {false, true})
    for (const mat3<int>* rot : {static_cast<const mat3<int>*>(nullptr), static_cast<const mat3<int>*>(&D)})
      for (char mode : {'N', 'T'}) {
        const double refined = f2(1, H, 1, opposite, rot, rot ? &shift : nullptr, mode);
        float value = -1.0f;
        mff::Magnetic_Sf_Fourier_Value(1, 0, 1, 1, 1, 2, 0, 1, H, ss_of(1, H), value, opposite, rot,
                                       rot ? &shift : nullptr, mode);
        EXPECT_NEAR(value, refined, 1e-6 * std::max(refined, 1.0));
        // reflection 1 in the block ending at reflection 3: table rows (3 - 1) 2 + j
        wa::VAR(5, 2) = 0.5f, wa::VAR(6, 2) = 0.5f;
        mff::Magnetic_Sf_Fourier_Value(1, 3, 1, 1, 1, 2, 0, 1, H, ss_of(1, H), value, opposite, rot,
                                       rot ? &shift : nullptr, mode);
        EXPECT_NEAR(value, 0.25 * refined, 1e-6 * std::max(refined, 1.0));
      }
}

// -------------------------------------------------------------- derivatives

class Fourier_Derivatives : public Fourier {
 protected:
  struct Setting {
    const char* group;
    int jbt;
    vec3<float> k;
    bool opposite;
    bool domain;
  };
  void build(const Setting& s) {
    phase(1, s.group, {4.5f, 5.0f, 6.0f}, s.jbt, {90.0f, 101.0f, 90.0f});
    propagation_vector(1, 1, s.k);
    cm::Phases(1).Time_Rev(1) = 1;
    cm::Phases(1).Time_Rev(2) = -1;
    for (int op = 1; op <= cm::Phases(1).Nsym; ++op) cm::Phases(1).Mag_Rot(1, op) = op == 1 ? 1 : -3;
    cm::Phases(1).Mag_Phase(1, 2) = 0.15f;
    const Moment m = s.jbt > 0 ? Moment{{1.5f, -0.7f, 2.2f}, {0.4f, 1.1f, -0.6f}, 0.13f}
                               : Moment{{2.5f, 35.0f, 60.0f}, {1.2f, -40.0f, 110.0f}, 0.13f};
    const int a = magnetic_atom(1, {0.12f, 0.27f, 0.31f}, m);
    const int b = magnetic_atom(1, {0.61f, 0.05f, 0.77f}, {{0.3f, 0.9f, -0.4f}, {0.7f, 0.2f, 0.1f}, 0.4f});
    cm::Atoms(a).Atom_Par(4) = 0.4f;
    cm::Atoms(a).Atom_Par(5) = 0.9f;
    const float betas[6] = {0.011f, 0.009f, 0.006f, 0.002f, -0.001f, 0.0015f};
    for (int i = 0; i < 6; ++i) cm::Atoms(a).Atom_Par(13 + i) = betas[i];
    for (int slot = 1; slot <= 18; ++slot) refine(a, slot, slot);
    refine(b, 1, 19, -1.0f);
    refine(b, 12, 20);
  }
  double value(const Setting& s, const vec3<float>& H) {
    static const mat3<int> D = diag(-1, 1, -1);
    static const vec3<float> shift{0.5f, 0.0f, 0.25f};
    return f2(1, H, 1, s.opposite, s.domain ? &D : nullptr, s.domain ? &shift : nullptr, 'N');
  }
  void expect_derivative(const Setting& s, int n, float& parameter, float step, const vec3<float>& H,
                         double factor = 1.0) {
    wa::DERIV.fill(0.0f);
    const double F2 = value(s, H);
    const double analytic = wa::DERIV(n);
    const double numeric = factor * central_difference(parameter, step, [&] { return value(s, H); });
    EXPECT_NEAR(analytic, numeric, 2e-3 * std::max({std::abs(numeric), F2, 1e-3}))
        << s.group << " Jbt " << s.jbt << " parameter " << n;
  }
};

TEST_F(Fourier_Derivatives, EveryRefinedParameter) {
  const Setting settings[] = {{"P 1", 1, {0.1f, 0.0f, 0.3f}, false, false},
                              {"P 1", -1, {0.1f, 0.0f, 0.3f}, true, false},
                              {"P 2", 1, {0.0f, 0.5f, 0.0f}, false, false},  // folded vector
                              {"P -1", 1, {0.2f, 0.1f, 0.0f}, false, true},
                              {"P -1", -1, {0.0f, 0.0f, 0.0f}, true, false}};
  for (const Setting& s : settings) {
    cm::Phases(1).Nat = 0;
    build(s);
    const bool spherical = s.jbt < 0;
    float steps[19] = {0, 1e-3f, 1e-3f, 1e-3f, 0.05f, 0.02f};
    for (int slot = 6; slot <= 11; ++slot) steps[slot] = spherical && slot != 6 && slot != 9 ? 0.5f : 0.02f;
    steps[12] = 1e-3f;
    for (int slot = 13; slot <= 18; ++slot) steps[slot] = 1e-3f;
    const vec3<float> H{1.0f + s.k[0], -2.0f + s.k[1], 1.0f + s.k[2]};
    for (int slot = 1; slot <= 18; ++slot) expect_derivative(s, slot, cm::Atoms(1).Atom_Par(slot), steps[slot], H);
    expect_derivative(s, 19, cm::Atoms(2).Atom_Par(1), 1e-3f, H, -1.0);  // the sign of the multiplier
    expect_derivative(s, 20, cm::Atoms(2).Atom_Par(12), 1e-3f, H);
  }
}

TEST_F(Fourier_Derivatives, NoneWhenTheAtomsAreNotRefined) {
  const Setting s{"P 1", 1, {0.1f, 0.0f, 0.3f}, false, false};
  build(s);
  cm::Phases(1).NOATREF = 1;
  wa::DERIV.fill(0.0f);
  value(s, {1.1f, 0.0f, 1.3f});
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(wa::DERIV(n), 0.0f);
}

}  // namespace
