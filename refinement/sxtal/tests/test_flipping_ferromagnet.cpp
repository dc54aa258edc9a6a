// Flipping ratios of a simple ferromagnet through the integrated-intensity
// pass with the orbital flipping-ratio routine installed: bcc iron with one
// atom whose moment carries the spin-only <j0> form factor. Every allowed
// reflection has F_M / F_N = gamma = 0.269542 mu <j0>(s) / b whatever the
// symmetry sum and the displacement factor, so the ratio worked by hand is
//   R = (1 + q2 gamma^2 + 2 P+ q2 gamma) / (1 + q2 gamma^2 - 2 P- q2 gamma),
// with the published Fe scattering length and Fe0 <j0> coefficients.
#include <cmath>

#include "flipping_ratios.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;
namespace ss = scattering_species;

// Fe0 <j0>: A, a, B, b, C, c, D (International Tables C, Table 4.4.5.1).
constexpr double J0[7] = {0.0706, 35.008, 0.3589, 15.358, 0.5819, 5.561, -0.0114};
constexpr double b_Fe = 0.945;  // 10^-12 cm (Sears, Neutron News 1992)
constexpr double Pp = 0.95, Pm = 0.90;

double j0(double s2) { return J0[0] * std::exp(-J0[1] * s2) + J0[2] * std::exp(-J0[3] * s2) + J0[4] * std::exp(-J0[5] * s2) + J0[6]; }

double hand_ratio(double mu, double s2, double q2) {
  const double g = 0.269542 * mu * j0(s2) / b_Fe;
  return (1 + q2 * g * g + 2 * Pp * q2 * g) / (1 + q2 * g * g - 2 * Pm * q2 * g);
}

class Ferromagnet : public Sxtal_Test {
 protected:
  // bcc Fe, one atom at the origin described by a weighted <j0> ("MPOL") with moment mu.
  void build(float mu) {
    set_phase(1, "I m -3 m", {2.8665f, 2.8665f, 2.8665f}, {90, 90, 90}, 10);
    fe = add_atom(1, "Fe1", "Fe", {0.0f, 0.0f, 0.0f}, 0.35f);
    neutron_species(1);
    latx_string_utilities::assign_text(cm::Atoms(fe).Typ, "MPOL");
    cm::Atoms(fe).N_t = 4;
    cm::Atoms(fe).Atom_Par(19) = mu;
    ss::ATOM_SPE(fe, 1) = -ss::ATOM_SPE(fe, 1);  // nuclear length of Fe, magnetic form-factor model
    ss::ATOM_SPE(run_dimensions::NATS + fe, 1) = -10;
    for (int i = 1; i <= 28; ++i) ss::SPE_FF(i, 10, 1) = i <= 7 ? float(J0[i - 1]) : 0.0f;
    cm::Phase_Patterns(1, 1).Itypdata = 2;
    cm::Sxtal.Polarp = float(Pp), cm::Sxtal.Polarm = float(Pm);
    si::Routines.Orbital_Ff_Structure_Factor = flipping_ratios::Orbital_Ff_Structure_Factor;
  }
  // Reflection h measured at q2 = sin^2(alpha) with observation obs.
  int add(const vec3<int>& h, float q2, float obs = 1.0f) {
    const int f = add_reflection(1, h, obs, 0.005f);
    wa::GAM(f, 1) = q2;
    return f;
  }
  static double s2_of(int f) { return double(wa::REFS(f, 4, 1)) * wa::REFS(f, 4, 1); }
  int fe = 0;
  struct Case {
    vec3<int> h;
    float q2;
  };
  const std::vector<Case> cases{{{1, 1, 0}, 1.0f}, {{2, 0, 0}, 0.5f}, {{2, 1, 1}, 0.8f},
                                {{2, 2, 0}, 0.3f}, {{3, 1, 0}, 0.0f}, {{2, 2, 2}, 0.9f}};
};

TEST_F(Ferromagnet, RatiosOfTheIntensityPassFollowTheHandFormula) {
  build(2.2f);
  EXPECT_NEAR(ss::SPE_DFP(-ss::ATOM_SPE(fe, 1), 1), b_Fe, 1e-3);  // the table's length is the published one
  std::vector<int> rows;
  for (const Case& c : cases) rows.push_back(add(c.h, c.q2));
  clear_equations(1);
  si::Sxtal_Intensities(1, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int f = rows[i];
    const double expected = hand_ratio(2.2, s2_of(f), cases[i].q2);
    EXPECT_NEAR(wa::FF(f, 1), expected, 2e-5 * expected) << i;
    EXPECT_EQ(wa::CORR(f, 1), 1.0f);
  }
  EXPECT_FLOAT_EQ(wa::FF(rows[4], 1), 1.0f);  // scattering vector along the polarisation
  // the magnetic structure factor kept for the listing is the scaled one, the nuclear one is not scaled
  const float mag = wa::ASFA(rows[0], 1), nuc = wa::GGI(rows[0], 1);
  EXPECT_NE(mag, 0.0f);
  wa::ICOD(rows[0], 1) = 1;
  cm::Phase_Patterns(1, 1).Prof_Par(1) *= 2.0f;
  si::Sxtal_Intensities(1, 0);
  EXPECT_FLOAT_EQ(wa::ASFA(rows[0], 1), 2.0f * mag);
  EXPECT_FLOAT_EQ(wa::GGI(rows[0], 1), nuc);
  cm::Phase_Patterns(1, 1).Prof_Par(1) /= 2.0f;
  // (1 + gamma)^2 / (1 - gamma)^2 with full polarisation and q2 = 1
  cm::Sxtal.Polarp = cm::Sxtal.Polarm = 1.0f;
  si::Sxtal_Intensities(1, 0);
  const double g = 0.269542 * 2.2 * j0(s2_of(rows[0])) / b_Fe;
  EXPECT_NEAR(wa::FF(rows[0], 1), (1 + g) * (1 + g) / ((1 - g) * (1 - g)), 1e-4);
}

TEST_F(Ferromagnet, RefinedMomentComesBackFromHandRatios) {
  build(1.8f);
  std::vector<int> rows;
  for (const Case& c : cases) {
    const int f = add(c.h, c.q2);
    wa::FOBS(f, 1) = float(hand_ratio(2.2, s2_of(f), c.q2));
    rows.push_back(f);
  }
  observation_sums(1);
  cm::Atoms(fe).Atom_Lcode(19) = 1;
  cm::Atoms(fe).Atom_Code(19) = 11.0f;
  cm::Job_Options.NFREE = 1;
  for (int cycle = 0; cycle < 6; ++cycle) {
    clear_equations(1);
    si::Sxtal_Intensities(1, 1);
    cm::Atoms(fe).Atom_Par(19) += float(solve(1)[0]);
  }
  EXPECT_NEAR(cm::Atoms(fe).Atom_Par(19), 2.2f, 1e-3f);
}

}  // namespace
