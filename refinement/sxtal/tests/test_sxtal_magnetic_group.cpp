// A phase whose magnetic symmetry is a magnetic space group (Jbt 10, Isy 2)
// in the single-crystal dispatch: bcc iron as a ferromagnet with the moment
// along c, one Fe per lattice point. Only the moment component perpendicular
// to the scattering vector scatters, so the intensities are worked by hand;
// the dispatch returns what the profile calculation's structure factor gives
// for the same reflection, and with a domain set its derivatives agree with
// central differences of its own value.
#include <cmath>
#include <vector>

#include "latx_magnetic_groups.h"
#include "magnetic_structure_factors.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;
namespace ss = scattering_species;
namespace msf = magnetic_structure_factors;
using latx_math_3d::mat3;

constexpr double p_bohr = 0.269542, b_nuclear = 0.945, mu = 2.2;

class Magnetic_Group_Phase : public Sxtal_Test {
 protected:
  // The group {1|0}, {1|1/2 1/2 1/2} with unreversed moments; one Fe at the origin.
  void build(float biso = 0.0f) {
    set_phase(1, "P 1", {2.8665f, 2.8665f, 2.8665f}, {90, 90, 90}, 10);
    cm::Phase_Type& ph = cm::Phases(1);
    ph.Isy = 2;
    ph.SFMULT = 1.0f;
    ph.F2MULT = 1;
    latx_magnetic_groups::Magnetic_Space_Group_Type& g = msf::Phase_MGp(1);
    g.multiplicity = 2;
    g.reduced_op_count = 1;
    g.ops = latx::barray1<latx_crystallographic_symmetry::Sym_Oper_Type>(2);
    g.mag_ops = latx::barray1<latx_magnetic_groups::Mag_Sym_Oper_Type>(2);
    for (int k = 1; k <= 2; ++k) {
      mat3<int> one{};
      one(1, 1) = one(2, 2) = one(3, 3) = 1;
      const float t = k == 1 ? 0.0f : 0.5f;
      g.ops(k) = {one, {t, t, t}};
      g.mag_ops(k).rotation = one;
    }
    fe = add_atom(1, "Fe", "MFE0", {0.0f, 0.0f, 0.0f}, biso);
    cm::Atoms(fe).N_t = 1;
    cm::Atoms(fe).Atom_Par(8) = float(mu);
    ss::NSPEC(1) = 2;
    ss::SPE_DFP(1, 1) = float(b_nuclear);
    for (int i = 1; i <= 7; ++i) ss::SPE_FF(i, 2, 1) = i == 7 ? 1.0f : 0.0f;  // a unit <j0>
    ss::ATOM_SPE(fe, 1) = 1;
    ss::ATOM_SPE(run_dimensions::NATS + fe, 1) = 2;
  }
  // A domain set of the plain domain and the one turned by a quarter turn about b (moment along a).
  void domains(float p1, float p2) {
    cm::Mag_Domain_Type& set = cm::Mag_Domains(1);
    set.N_Dom = 2;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) set.Dom_Rot(a, b, 1) = set.Dom_Rot(a, b, 2) = 0;
    set.Dom_Rot(1, 1, 1) = set.Dom_Rot(2, 2, 1) = set.Dom_Rot(3, 3, 1) = 1;
    set.Dom_Rot(1, 3, 2) = 1, set.Dom_Rot(2, 2, 2) = 1, set.Dom_Rot(3, 1, 2) = -1;
    set.Pop(1, 1) = p1;
    set.Pop(1, 2) = p2;
    cm::Phases(1).Dom_Set = 1;
  }
  // F2 of the dispatch for reflection row f, the moments computed afresh.
  float dispatch(int f) {
    cm::Calc.MOM_DONE.fill(0);
    for (int i = 1; i <= wa::DERIV.extent(1); ++i) wa::DERIV(i) = 0.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    const vec3<int> h = reflection_lists::Reflection_Indices(wa::IREFS(f, 1));
    const vec3<float> H{float(h[0]), float(h[1]), float(h[2])};
    float F2 = 0.0f;
    si::Sxtal_Sf_Dispatch(1, f, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, H, si::Ss_Of(1, 1, H), F2);
    return F2;
  }
  int fe = 0;
};

TEST_F(Magnetic_Group_Phase, NuclearAndPerpendicularMagneticPartsAsWorkedByHand) {
  build();
  const double N2 = std::pow(2 * b_nuclear, 2), M2 = std::pow(2 * p_bohr * mu, 2);
  struct Case {
    vec3<int> h;
    int kind;  // IHKL: 0 nuclear, 1 magnetic, 2 both
    double nuclear, magnetic;
  };
  const Case cases[] = {{{1, 1, 0}, 2, N2, M2},  {{0, 0, 2}, 2, N2, 0.0},         {{1, 0, 1}, 2, N2, M2 / 2},
                        {{2, 1, 1}, 1, 0.0, M2 * 5 / 6}, {{2, 0, 0}, 0, N2, 0.0}, {{1, 0, 0}, 2, 0.0, 0.0}};
  std::vector<int> rows;
  for (const Case& c : cases) rows.push_back(add_reflection(1, c.h, 1.0f, 0.1f, 1, c.kind));
  si::Sxtal_Intensities(1, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int f = rows[i];
    const Case& c = cases[i];
    EXPECT_NEAR(wa::FF(f, 1), c.nuclear + c.magnetic, 1e-4) << i;
    EXPECT_NEAR(si::Magnetic_Part(f, 1), c.magnetic, 1e-4) << i;
    // the profile calculation's structure factor of the same reflection
    cm::Calc.MOM_DONE.fill(0);
    const vec3<float> H{float(c.h[0]), float(c.h[1]), float(c.h[2])};
    float F2N = 0.0f, F2M = 0.0f;
    msf::Magnetic_Ff_Structure_Factor(1, f, 1, 1, 0, 1, H, si::Ss_Of(1, 1, H), F2N, F2M);
    EXPECT_FLOAT_EQ(wa::FF(f, 1), F2N + F2M) << i;
  }
}

TEST_F(Magnetic_Group_Phase, DomainSumWeightsValuesAndDerivativesByThePopulations) {
  build(0.4f);
  domains(0.3f, 0.5f);  // populations that need not add up to 1
  cm::Atoms(fe).Atom_Lcode(4) = 1, cm::Atoms(fe).Atom_Code(4) = 1.0f;  // Biso
  cm::Atoms(fe).Atom_Lcode(8) = 2, cm::Atoms(fe).Atom_Code(8) = 1.0f;  // moment along c
  cm::Job_Options.NFREE = 2;
  const int f = add_reflection(1, {1, 1, 0}, 1.0f, 0.1f, 1, 2);
  const float F2 = dispatch(f);
  const double s2 = si::Ss_Of(1, 1, {1, 1, 0}), T2 = std::exp(-2 * 0.4 * s2);
  const double N2 = std::pow(2 * b_nuclear, 2) * T2, M2 = std::pow(2 * p_bohr * mu, 2) * T2;
  EXPECT_NEAR(F2, N2 + 0.3 * M2 + 0.5 * M2 / 2, 1e-4);  // the second domain's moment lies along a
  EXPECT_NEAR(si::Magnetic_Part(f, 1), 0.3 * M2 + 0.5 * M2 / 2, 1e-4);
  const std::vector<float> analytic{wa::DERIV(1), wa::DERIV(2)};
  for (const auto& [slot, n] : {std::pair{4, 0}, std::pair{8, 1}}) {
    float& x = cm::Atoms(fe).Atom_Par(slot);
    const float x0 = x, dx = 1e-3f;
    x = x0 + dx;
    const double up = dispatch(f);
    x = x0 - dx;
    const double down = dispatch(f);
    x = x0;
    const double numeric = (up - down) / (2 * dx);
    EXPECT_NEAR(analytic[std::size_t(n)], numeric, 2e-3 * std::abs(numeric) + 1e-4) << "slot " << slot;
  }
  EXPECT_EQ(wa::IHKL(f, 1), 2);  // the reflection keeps its kind
}

}  // namespace
