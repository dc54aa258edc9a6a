// Flipping ratios of phases with orbital and weighted tabulated form factors:
// the ratio of one atom computed by hand, the identities R = 1 (no magnetic
// atom, q2 = 0, a bad reflection code), centrosymmetric phases, the
// extinction identity of the anisotropic and isotropic models in a cubic
// cell, derivatives against central differences, and the spin-density
// structure factor.
#include <gtest/gtest.h>

#include <cmath>

#include "flipping_ratios.h"
#include "orbital_form_factors.h"
#include "rigid_test_support.h"

namespace {

using namespace rigid_test;
namespace fr = flipping_ratios;
namespace off = orbital_form_factors;

constexpr double pi = 3.14159265358979323846;

class Flipping_Ratio : public Rigid_Test {
 protected:
  // Phase 1 of the group with a Fe atom (nuclear species from the neutron
  // tables) and a magnetic atom of the key (species index negative: it has a
  // form-factor model, no nuclear amplitude of its own besides the element).
  void build(const char* group, const char* key, bool magnetic = true) {
    set_phase(1, group, {6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, 10);
    fe = add_atom(1, "Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.3f);
    if (magnetic) {
      m = add_atom(1, "Co1", key, {0.31f, 0.17f, 0.42f}, 0.4f, 0.9f);
      cm::Atoms(m).N_t = 4;
      cm::Atoms(m).Spc = 1;
      cm::Form_Factors.Orbital_Count = 1;
      cm::Form_Factors.Orbital(1).Orb_Ints = {0, 3, 0, 0, 0, 0};
      off::Local_Rotation(1) = {};
      off::Local_Rotation(1)(1, 1) = off::Local_Rotation(1)(2, 2) = off::Local_Rotation(1)(3, 3) = 1.0f;
    }
    cm::Phase_Patterns(1, 1).Jtyp = 1;
    ss::Set_Scattering_Factors(1, 1, cm::Phases(1).Nat, 0, 3, 1);
    if (magnetic) {
      // the species of the magnetic atom: Co's lengths, the key marking the model
      ss::ATOM_SPE(m, 1) = -ss::ATOM_SPE(fe, 1);
      ss::ATOM_SPE(run_dimensions::NATS + m, 1) = -10;
      const float j0[7] = {0.4f, 14.0f, 0.6f, 5.0f, -0.02f, 1.0f, 0.02f};
      for (int i = 0; i < 7; ++i) ss::SPE_FF(i + 1, 10, 1) = j0[i];
      for (int i = 8; i <= 28; ++i) ss::SPE_FF(i, 10, 1) = 0.1f * (i % 7);
    }
    cm::Sxtal.Polarp = 0.95f, cm::Sxtal.Polarm = 0.9f;
    wa::ICOD(1, 1) = 1;
    wa::GAM(1, 1) = 0.8f;
    cm::Phase_Patterns(1, 1).Prof_Par(1) = 1.3f;
    cm::Phase_Patterns(1, 1).Lambda_Sx = 0.84f;
  }
  double ratio(const vec3<float>& h) {
    float R = 0.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    fr::Orbital_Ff_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ss_of(1, h), R);
    return R;
  }
  int fe = 0, m = 0;
};

TEST_F(Flipping_Ratio, One_Mpol_Atom_By_Hand) {
  build("P 1", "MPOL");
  cm::Atoms(m).Atom_Par(19) = 1.1f;
  const vec3<float> h{1, 2, 0};
  const float s2 = ss_of(1, h);
  const double R = ratio(h);
  const auto term = [&](int g, double amplitude) {
    const latx::barray1<float>& P = cm::Atoms(g).Atom_Par;
    const double phi = 2 * pi * (h[0] * P(1) + h[1] * P(2) + h[2] * P(3));
    return std::polar(amplitude * P(5) * std::exp(-P(4) * s2), phi);
  };
  const double b = ss::SPE_DFP(ss::ATOM_SPE(fe, 1), 1);
  const double j0 = 0.4 * std::exp(-14.0 * s2) + 0.6 * std::exp(-5.0 * s2) - 0.02 * std::exp(-1.0 * s2) + 0.02;
  const std::complex<double> N = term(fe, b) + term(m, b), M = 1.3 * term(m, 0.269542 * 1.1 * j0);
  const double q2 = 0.8, NM = N.real() * M.real() + N.imag() * M.imag();
  const double expected = (std::norm(N) + q2 * std::norm(M) + 2 * 0.95 * q2 * NM) /
                          (std::norm(N) + q2 * std::norm(M) - 2 * 0.9 * q2 * NM);
  EXPECT_NEAR(R, expected, 1e-5 * expected);
  EXPECT_NEAR(wa::ASFA(1, 1), M.real(), 1e-5);  // the magnetic part after its scale factor, as the ratio takes it
  EXPECT_NEAR(wa::GGI(1, 1), N.real(), 1e-5);
  EXPECT_NEAR(wa::BK(run_dimensions::MaxPOINT - run_dimensions::MaxREFLX + 1, 1), std::norm(M), 1e-5);
}

TEST_F(Flipping_Ratio, Identities_Give_A_Ratio_Of_One) {
  build("P 21 3", "QUAD", false);
  EXPECT_NEAR(ratio({1, 2, 3}), 1.0, 1e-6);  // no magnetic atom
  SetUp();
  build("P 21 3", "QUAD");
  cm::Atoms(m).Atom_Par(19) = 1.0f, cm::Atoms(m).Atom_Par(27) = 1.0f, cm::Atoms(m).Atom_Par(29) = 5.0f;
  EXPECT_GT(std::abs(ratio({1, 2, 3}) - 1.0), 1e-3);
  wa::GAM(1, 1) = 0.0f;  // scattering vector along the polarisation
  EXPECT_NEAR(ratio({1, 2, 3}), 1.0, 1e-6);
  wa::GAM(1, 1) = 0.8f;
  wa::ICOD(1, 1) = 7;  // no scale factor: F_M = 0
  EXPECT_NEAR(ratio({1, 2, 3}), 1.0, 1e-6);
}

TEST_F(Flipping_Ratio, Centrosymmetric_Phase_Has_Real_Structure_Factors) {
  build("P -1", "QUAD");
  cm::Atoms(m).Atom_Par(19) = 1.0f, cm::Atoms(m).Atom_Par(20) = 1.0f, cm::Atoms(m).Atom_Par(29) = 5.0f;
  cm::Patterns(1).Hkl = 2;
  ratio({1, -2, 1});
  EXPECT_EQ(wa::BSFA(1, 1), 0.0f);
  EXPECT_EQ(wa::CCI(1, 1), 0.0f);
  const float phase = wa::FHASEN(1, 1);
  EXPECT_TRUE(phase == 0.0f || std::abs(phase - pi) < 1e-6);
  std::array<float, 2> ap{}, f{};
  fr::Spin_Density_Grid(1, 1, cm::Phases(1).Nsym, cm::Phases(1).Nat, 0, cm::Phases(1).Cen, {1, -2, 1},
                        ss_of(1, {1, -2, 1}), ap, &f);
  EXPECT_EQ(f[1], 0.0f);
  EXPECT_NEAR(ap[0], std::abs(f[0]), 1e-6);
  EXPECT_NEAR(1.3f * f[0], wa::ASFA(1, 1), 1e-5);  // Cen times the sum in both; the listed one scaled
}

TEST_F(Flipping_Ratio, Spin_Density_Of_The_Zero_Reflection) {
  build("I 2 3", "MPOL");
  cm::Atoms(m).Atom_Par(19) = 0.8f;
  std::array<float, 2> ap{};
  fr::Spin_Density_Grid(1, 1, cm::Phases(1).Nsym, cm::Phases(1).Nat, 0, cm::Phases(1).Cen, {0, 0, 0}, 0.0f, ap);
  const cm::Phase_Type& ph = cm::Phases(1);
  EXPECT_NEAR(ap[0], 0.269542 * 0.8 * 1.0 * 0.9 * ph.Nsym * ph.Space_Group.Num_Latt * ph.Cen, 1e-5);
  EXPECT_EQ(ap[1], 0.0f);
}

TEST_F(Flipping_Ratio, Anisotropic_Extinction_Of_A_Cubic_Cell_Equals_The_Isotropic_Model) {
  build("P 21 3", "QUAD");
  const float E = 0.02f;
  cm::Phases(1).Ext_Model = 4;
  for (int k = 13; k <= 15; ++k) cm::Phase_Patterns(1, 1).Prof_Par(k) = E;
  std::array<float, 6> d1{}, d2{}, d3{}, dM{};
  float a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
  const vec3<float> h{1, 2, 3};
  fr::Flip_Extinction(1, 1, 1, h, ss_of(1, h), 30.0f, -5.0f, 4.0f, 2.0f, a1, a2, a3, d1, d2, d3, dM);
  cm::Phases(1).Ext_Model = 1;
  cm::Phase_Patterns(1, 1).Prof_Par(13) = E * 36.0f;
  fr::Flip_Extinction(1, 1, 1, h, ss_of(1, h), 30.0f, -5.0f, 4.0f, 2.0f, b1, b2, b3, d1, d2, d3, dM);
  EXPECT_LT(a1, 1.0f);
  EXPECT_NEAR(a1, b1, 1e-5);
  EXPECT_NEAR(a2, b2, 1e-5);
  EXPECT_NEAR(a3, b3, 1e-5);
  // no magnetic part: I3 = 0, y3 = 1 without derivatives by M
  fr::Flip_Extinction(1, 1, 1, h, ss_of(1, h), 30.0f, -5.0f, 0.0f, 0.0f, b1, b2, b3, d1, d2, d3, dM);
  EXPECT_EQ(b3, 1.0f);
  EXPECT_EQ(dM[4], 0.0f);
  EXPECT_EQ(dM[5], 0.0f);
  cm::Phases(1).Ext_Model = 5;
  fr::Flip_Extinction(1, 1, 1, h, ss_of(1, h), 30.0f, -5.0f, 4.0f, 2.0f, b1, b2, b3, d1, d2, d3, dM);
  EXPECT_EQ(b1 + b2 + b3, 3.0f);
}

// dR by the scale, the extinction slots and the form-factor parameters.
TEST_F(Flipping_Ratio, Derivatives_Agree_With_Central_Differences) {
  for (int model : {0, 1, 4}) {
    SetUp();
    build("P 21 3", "QUAD");
    const float v[] = {0.8f, 0.6f, -0.3f, 35.0f, 0.5f, -50.0f, 0.2f, 120.0f, 0.7f, 10.0f, 6.0f};
    for (int k = 0; k < 11; ++k) cm::Atoms(m).Atom_Par(19 + k) = v[k];
    for (int k = 19; k <= 29; ++k) refine(m, k, k);
    cm::Phases(1).Ext_Model = model;
    cm::Phase_Patterns(1, 1).Prof_Lcode(1) = 1, cm::Phase_Patterns(1, 1).Prof_Code(1) = 1.0f;
    const float ext[6] = {0.03f, 0.02f, 0.025f, 0.004f, -0.003f, 0.002f};
    for (int k = 0; k < 6; ++k) {
      cm::Phase_Patterns(1, 1).Prof_Par(13 + k) = model == 1 && k > 0 ? 0.0f : ext[k];
      cm::Phase_Patterns(1, 1).Prof_Lcode(13 + k) = 2 + k;
      cm::Phase_Patterns(1, 1).Prof_Code(13 + k) = 1.0f;
    }
    cm::Job_Options.NFREE = 29;
    for (const vec3<float>& h : {vec3<float>{1, 2, 3}, vec3<float>{2, 0, 1}}) {
      wa::DERIV.fill(0.0f);
      ratio(h);
      const latx::barray1<float> d = wa::DERIV;
      // R is a 32-bit real: steps large enough for its rounding, tolerances for the curvature
      const auto check = [&](float& x, int n, float step, double relative = 2e-3) {
        const double fd = central_difference(x, step, [&] { return ratio(h); });
        EXPECT_NEAR(d(n), fd, relative * std::abs(fd) + 3e-5) << "model " << model << " parameter " << n;
      };
      check(cm::Phase_Patterns(1, 1).Prof_Par(1), 1, 1e-3f);
      if (model != 0)
        for (int k = 0; k < (model == 1 ? 1 : 6); ++k) check(cm::Phase_Patterns(1, 1).Prof_Par(13 + k), 2 + k, 3e-3f, 1e-2);
      for (int k = 19; k <= 29; ++k) {
        const bool angle = k >= 22 && k % 2 == 0 && k < 29;
        check(cm::Atoms(m).Atom_Par(k), k, angle ? 0.05f : 1e-3f);
      }
    }
  }
}

}  // namespace
