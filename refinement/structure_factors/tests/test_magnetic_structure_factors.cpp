// The magnetic space-group structure factor against values worked by hand
// from the moments (a collinear antiferromagnet and a spiral: only the
// components perpendicular to the scattering vector scatter), its nuclear and
// magnetic parts by reflection kind, domains, the moment cache, and the
// derivatives of both parts against central finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "magnetic_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace msf = magnetic_structure_factors;
namespace lmg = latx_magnetic_groups;
using latx_math_3d::mat3;
using run_dimensions::NATS;

constexpr double pi = 3.14159265358979323846;
// Enters the expected magnetic values as p times the moment, in the same unit as b_nuclear, so
// nuclear and magnetic parts can be compared on one scale.
constexpr double p_bohr = 0.269542;
constexpr float b_nuclear = 0.945f;

// R and t act on the atom's position and M on its moment. M is kept apart from R because an
// anti-translation has R = 1 but M = -1, which R alone could not express.
struct Operator {
  mat3<int> R;
  vec3<float> t;
  mat3<int> M;
};

// The braces zero the off-diagonal elements; mat3 is indexed from 1, unlike the std::vector and
// vec3 brackets used elsewhere here.
mat3<int> diag(int a, int b, int c) {
  mat3<int> m{};
  m(1, 1) = a, m(2, 2) = b, m(3, 3) = c;
  return m;
}

class Magnetic : public Structure_Factor_Test {
 protected:
  // Fills the magnetic group of phase 1 directly, shifting the 0-based list to 1-based tables.
  // Where a group has an anti-translation, the operators without it come first and are the ones
  // counted by reduced: 1 of 2 for the antiferromagnet, 4 of 8 for the derivative tests.
  void group(const std::vector<Operator>& ops, int reduced) {
    lmg::Magnetic_Space_Group_Type& g = msf::Phase_MGp(1);
    g.multiplicity = static_cast<int>(ops.size());
    g.reduced_op_count = reduced;
    g.ops = latx::barray1<latx_crystallographic_symmetry::Sym_Oper_Type>(g.multiplicity);
    g.mag_ops = latx::barray1<lmg::Mag_Sym_Oper_Type>(g.multiplicity);
    for (int k = 1; k <= g.multiplicity; ++k) {
      g.ops(k) = {ops[k - 1].R, ops[k - 1].t};
      g.mag_ops(k).rotation = ops[k - 1].M;
    }
  }
  // A magnetic phase (Jbt 10 or -10) of the cell; species 1 nuclear (length b), 2 a unit <j0>.
  void phase(const vec3<float>& cell, int jbt = 10, const vec3<float>& angles = {90.0f, 90.0f, 90.0f}) {
    set_phase(1, "P 1", cell, angles, jbt);
    cm::Phases(1).Isy = 2;
    cm::Phases(1).SFMULT = 1.0f;
    cm::Phases(1).F2MULT = 1;
    // The species list is written by hand, so these tests do not depend on the set-up from the
    // atomic tables.
    ss::NSPEC(1) = 2;
    ss::SPE_DFP(1, 1) = b_nuclear;
    // Slot 7 is the constant term after three Gaussian pairs. With the other six coefficients zero
    // the form factor is 1 at any s, and the expected values need no fall-off.
    ss::SPE_FF(7, 2, 1) = 1.0f;
  }
  // Returns the atom's index in the global list. The moment goes to Atom_Par 6 to 8, and the atom
  // gets two species: the nuclear one at g and the magnetic one at NATS + g. An n_t of 2 makes it
  // non-magnetic whatever its moment.
  int magnetic_atom(const vec3<float>& x, const vec3<float>& moment, int n_t = 1) {
    const int g = add_atom(1, "Fe", "MFE3", x);
    cm::Atoms(g).N_t = n_t;
    for (int i = 1; i <= 3; ++i) cm::Atoms(g).Atom_Par(5 + i) = moment[i - 1];
    ss::ATOM_SPE(g, 1) = 1;
    ss::ATOM_SPE(NATS + g, 1) = 2;
    return g;
  }
  // F2N and F2M of h with the reflection kind; the moment cache is rebuilt first.
  std::pair<double, double> f2(const vec3<float>& h, int kind = 2, const mat3<int>* D = nullptr,
                               const vec3<float>* shift = nullptr, const char* option = nullptr) {
    // Without this a moment changed by a test, or by a finite-difference step, would not be seen
    // by the next evaluation.
    cm::Calc.MOM_DONE.fill(0);
    // Kind 0 asks for the nuclear part, 1 for the magnetic part and 2 for both.
    wa::IHKL(1, 1) = kind;
    // No squared amplitude can be -1, so a result the routine failed to write shows up in the
    // comparison.
    float F2N = -1.0f, F2M = -1.0f;
    msf::Magnetic_Ff_Structure_Factor(1, 1, 1, cm::Phases(1).Nat, 0, cm::Phases(1).Cen, h, ss_of(1, h), F2N, F2M, D,
                                      shift, option);
    return {F2N, F2M};
  }
};

// A body-centred antiferromagnet: Fe at 0,0,0 with the moment along c, the
// anti-translation (1/2,1/2,1/2)' reversing it.
class Antiferromagnet : public Magnetic {
 protected:
  void SetUp() override {
    Magnetic::SetUp();
    phase({4.0f, 4.0f, 4.0f});
    // The second operator multiplies the nuclear sum by 1 + exp(pi i (h+k+l)) and the magnetic one
    // by 1 - exp(pi i (h+k+l)). Reflections with h+k+l odd are therefore purely magnetic and those
    // with an even sum purely nuclear.
    group({{diag(1, 1, 1), {0, 0, 0}, diag(1, 1, 1)}, {diag(1, 1, 1), {0.5f, 0.5f, 0.5f}, diag(-1, -1, -1)}}, 1);
    magnetic_atom({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f});
  }
  // Two atoms of moment 2 in phase: 4 x 0.269542 = 1.0782, squared 1.1624.
  const double M2 = std::pow(2.0 * p_bohr * 2.0, 2);  // |2 p m|^2
};

TEST_F(Antiferromagnet, OnlyThePerpendicularComponentScatters) {
  struct Case {
    vec3<float> h;
    double nuclear, magnetic;
  };
  const double N2 = std::pow(2.0 * b_nuclear, 2);
  // In a cubic cell with the moment along c the magnetic factor is 1 - l^2/(h^2+k^2+l^2): 1 - 1/3
  // for 111, 1 - 4/5 for 102, and 0 for 001, where the moment lies along Q. The even reflection
  // 110 keeps only the nuclear (2 x 0.945)^2 = 3.572.
  const Case cases[] = {{{1, 0, 0}, 0.0, M2},           {{0, 0, 1}, 0.0, 0.0},        {{1, 1, 1}, 0.0, M2 * 2.0 / 3.0},
                        {{1, 1, 0}, N2, 0.0},           {{2, 1, 0}, 0.0, M2},         {{1, 0, 2}, 0.0, M2 * 0.2}};
  for (const Case& c : cases) {
    const auto [F2N, F2M] = f2(c.h);
    EXPECT_NEAR(F2N, c.nuclear, 1e-5) << c.h[0] << c.h[1] << c.h[2];
    EXPECT_NEAR(F2M, c.magnetic, 1e-5) << c.h[0] << c.h[1] << c.h[2];
  }
  // Evaluated again because Mhv holds the vector of the latest reflection, which after the loop is
  // 102.
  f2({1, 0, 0});
  EXPECT_NEAR(wa::Mhv(3, 1).real(), 4.0 * p_bohr, 1e-6);  // q M along the unit vector of c
}

TEST_F(Antiferromagnet, ReflectionKindsSelectTheParts) {
  const vec3<float> h{1, 0, 0};
  EXPECT_EQ(f2(h, 0).second, 0.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(wa::Mhv(i, 1), std::complex<float>());
  // Marker values: a magnetic-only evaluation that touched the nuclear sums would overwrite them.
  wa::ASFA(1, 1) = 5.0f;
  wa::BSFA(1, 1) = 6.0f;
  const auto [F2N, F2M] = f2(h, 1);
  EXPECT_EQ(F2N, 0.0);
  EXPECT_NEAR(F2M, M2, 1e-5);
  EXPECT_EQ(wa::ASFA(1, 1), 5.0f);  // a magnetic-only reflection leaves the nuclear part alone
  EXPECT_EQ(wa::BSFA(1, 1), 6.0f);
  cm::Phases(1).F2MULT = 2;
  EXPECT_NEAR(f2(h, 1).second, 2.0 * M2, 1e-5);
}

TEST_F(Antiferromagnet, DomainsActOnMomentsOrOnTheScatteringVector) {
  mat3<int> D{};  // a quarter turn about b: c -> a
  // The third column (1,0,0) sends c to a, and the first column (0,0,-1) sends a to -c. With "N"
  // the matrix turns the moments; with "T" it multiplies h from the right.
  D(1, 3) = 1, D(2, 2) = 1, D(3, 1) = -1;
  EXPECT_NEAR(f2({1, 0, 0}, 1, &D, nullptr, "N").second, 0.0, 1e-6);  // the moment now lies along Q
  EXPECT_NEAR(f2({0, 0, 1}, 1, &D, nullptr, "N").second, M2, 1e-5);
  EXPECT_NEAR(f2({0, 0, 1}, 1, &D, nullptr, "T").second, f2({1, 0, 0}, 1).second, 1e-5);  // h D = (-1, 0, 0)
  // h.t = 0.25 is a quarter turn of phase, a factor i. F2M cannot show it, so the complex vector
  // is compared as well.
  const vec3<float> shift{0.25f, 0.0f, 0.0f};
  f2({1, 0, 0}, 1);
  const std::complex<float> plain = wa::Mhv(3, 1);
  EXPECT_NEAR(f2({1, 0, 0}, 1, nullptr, &shift).second, M2, 1e-5);
  EXPECT_NEAR(std::abs(wa::Mhv(3, 1) - plain * std::complex<float>(0.0f, 1.0f)), 0.0, 1e-6);  // exp(2 pi i h.t)
}

TEST_F(Antiferromagnet, MomentsAreKeptForTheCycle) {
  const vec3<float> h{1, 0, 0};
  wa::IHKL(1, 1) = 1;
  float F2N = 0.0f, F2M = 0.0f;
  // The routine is called directly because f2 would clear the cache before the second call and
  // hide what is tested.
  cm::Calc.MOM_DONE.fill(0);
  msf::Magnetic_Ff_Structure_Factor(1, 1, 1, 1, 0, 1, h, ss_of(1, h), F2N, F2M);
  // The moment goes from 2 to 3, yet the next call must still return the value for 2. Once the
  // cache is cleared the intensity grows by (3/2)^2 = 9/4.
  cm::Atoms(1).Atom_Par(8) = 3.0f;
  msf::Magnetic_Ff_Structure_Factor(1, 1, 1, 1, 0, 1, h, ss_of(1, h), F2N, F2M);
  EXPECT_NEAR(F2M, M2, 1e-5);
  EXPECT_NEAR(f2(h, 1).second, M2 * 9.0 / 4.0, 1e-5);  // cleared by the cycle
}

TEST_F(Magnetic, SpiralScattersWithBothComponentsOfItsVector) {
  // The long axis holds four atoms a quarter of a cell apart, each moment turned 90 degrees from
  // the last in the bc plane: +b, +c, -b, -c.
  phase({12.0f, 5.0f, 5.0f});
  group({{diag(1, 1, 1), {0, 0, 0}, diag(1, 1, 1)}}, 1);
  const float mu = 3.0f;
  for (int n = 0; n < 4; ++n)
    magnetic_atom({n / 4.0f, 0.0f, 0.0f}, {0.0f, mu * std::cos(n * static_cast<float>(pi) / 2), mu * std::sin(n * static_cast<float>(pi) / 2)});
  // For h = 1 the b terms add as 1 - exp(i pi) = 2 and the c terms as i - (-i) = 2i. For h = 2
  // both pairs cancel. With Q along a, both components are perpendicular to Q and count in full.
  const double v = 2.0 * p_bohr * mu;  // M(h) = (0, v, i v) for h = 1, (0, v, -i v) for h = 3
  EXPECT_NEAR(f2({1, 0, 0}, 1).second, 2.0 * v * v, 1e-5);
  EXPECT_NEAR(wa::Mhv(2, 1).real(), v, 1e-5);
  EXPECT_NEAR(wa::Mhv(3, 1).imag(), v, 1e-5);
  EXPECT_NEAR(f2({2, 0, 0}, 1).second, 0.0, 1e-6);
  EXPECT_NEAR(f2({3, 0, 0}, 1).second, 2.0 * v * v, 1e-5);
  EXPECT_NEAR(wa::Mhv(3, 1).imag(), -v, 1e-5);
  // Q along (1/12, 1/5, 0): the b component is seen at sin^2 of its angle to Q, the c component whole
  const double along_b = std::pow(1.0 / 5.0, 2) / (std::pow(1.0 / 12.0, 2) + std::pow(1.0 / 5.0, 2));
  EXPECT_NEAR(f2({1, 1, 0}, 1).second, v * v * (1.0 - along_b) + v * v, 1e-5);
  cm::Phases(1).Cen = 2;  // no sine part then, though Mhv keeps it
  EXPECT_NEAR(f2({1, 0, 0}, 1).second, v * v, 1e-5);
  EXPECT_NEAR(wa::Mhv(3, 1).imag(), v, 1e-5);
}

TEST_F(Magnetic, SphericalMomentsAlongTheCartesianAxis) {
  phase({4.0f, 4.0f, 4.0f}, -10);
  group({{diag(1, 1, 1), {0, 0, 0}, diag(1, 1, 1)}}, 1);
  // With Rtheta 0 the moment lies along c and Rphi must have no effect; the odd value 37 would
  // expose a mix-up of the two angles.
  magnetic_atom({0.0f, 0.0f, 0.0f}, {2.0f, 37.0f, 0.0f});  // Rm 2, Rphi 37, Rtheta 0
  EXPECT_NEAR(f2({0, 0, 1}, 1).second, 0.0, 1e-6);
  EXPECT_NEAR(f2({1, 0, 0}, 1).second, std::pow(2.0 * p_bohr, 2), 1e-6);
  cm::Atoms(1).Atom_Par(8) = 90.0f;  // in the ab plane at 37 degrees from a
  // Only the component perpendicular to Q, here along b, scatters: 2 sin 37 = 1.204.
  const double mb = 2.0 * std::sin(37.0 * pi / 180.0);
  EXPECT_NEAR(f2({1, 0, 0}, 1).second, std::pow(p_bohr * mb, 2), 1e-6);
}

TEST_F(Magnetic, NonMagneticAtomsNeverContribute) {
  phase({4.0f, 4.0f, 4.0f});
  group({{diag(1, 1, 1), {0, 0, 0}, diag(1, 1, 1)}}, 1);
  magnetic_atom({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 3);
  // The atom carries a full moment, so it is its type 2 alone that keeps it out. Placed at x =
  // 1/2, it has the phase factor -1 at h = 1 as soon as it counts.
  const int g = magnetic_atom({0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 2);
  EXPECT_NEAR(f2({1, 0, 0}, 1).second, std::pow(2.0 * p_bohr, 2), 1e-6);
  cm::Atoms(g).N_t = 1;
  EXPECT_NEAR(f2({1, 0, 0}, 1).second, 0.0, 1e-6);  // the two moments cancel at h = 1
}

// -------------------------------------------------------------- derivatives

class Magnetic_Derivatives : public Magnetic {
 protected:
  // Builds a fourfold axis along c, then the same four operators combined with an anti-translation
  // of c/2.
  void SetUp() override {
    Magnetic::SetUp();
    mat3<int> four{};
    four(1, 2) = -1, four(2, 1) = 1, four(3, 3) = 1;
    mat3<int> two = diag(-1, -1, 1), four_minus{};
    four_minus(1, 2) = 1, four_minus(2, 1) = -1, four_minus(3, 3) = 1;
    std::vector<Operator> ops{{diag(1, 1, 1), {0, 0, 0}, diag(1, 1, 1)}, {four, {0, 0, 0}, four},
                              {two, {0, 0, 0}, two}, {four_minus, {0, 0, 0}, four_minus}};
    for (int k = 0; k < 4; ++k) {
      // A copy, not a reference, because push_back may move the vector's storage. The loop bound
      // stays 4 for the same list, which grows as it is read.
      Operator anti = ops[k];
      anti.t = {0.0f, 0.0f, 0.5f};
      for (int& e : anti.M.e) e = -e;
      ops.push_back(anti);
    }
    group(ops, 4);
  }
  // Adding both parts lets one finite difference check the derivative of whichever parts the kind
  // selects.
  double total(const vec3<float>& h, int kind) {
    const auto [n, m] = f2(h, kind);
    return n + m;
  }
  // Compares entry n of DERIV with a central difference of the total. The parameter is taken by
  // reference so that it can be moved in place; factor carries the multiplier expected from the
  // refinement code.
  void expect_derivative(int n, float& parameter, float step, const vec3<float>& h, int kind, double factor = 1.0) {
    wa::DERIV.fill(0.0f);
    total(h, kind);
    // Read before the finite differences, which run the same routine again.
    const double analytic = wa::DERIV(n);
    const double numeric = factor * central_difference(parameter, step, [&] { return total(h, kind); });
    // The tolerance is relative, but has a floor of 2e-6 so that derivatives near zero do not fail
    // on rounding.
    EXPECT_NEAR(analytic, numeric, 2e-3 * std::max(std::abs(numeric), 1e-3)) << "parameter " << n << " kind " << kind;
  }
  void build(int jbt) {
    phase({4.5f, 4.5f, 6.0f}, jbt);
    // The three numbers are Cartesian components for a positive jbt, and modulus, Rphi and Rtheta
    // for a negative one. The second atom is non-magnetic and adds to the nuclear part only.
    const int mn = magnetic_atom({0.12f, 0.27f, 0.31f}, jbt > 0 ? vec3<float>{1.5f, -0.7f, 2.2f} : vec3<float>{2.5f, 35.0f, 60.0f}, 3);
    const int o = magnetic_atom({0.3f, 0.1f, 0.8f}, {0.0f, 0.0f, 0.0f}, 2);
    cm::Atoms(mn).Atom_Par(4) = 0.4f;
    const float betas[6] = {0.011f, 0.009f, 0.006f, 0.002f, -0.001f, 0.0015f};
    for (int i = 0; i < 6; ++i) cm::Atoms(mn).Atom_Par(13 + i) = betas[i];
    // The numbering is relied on by the tests: slots 1 to 8 become parameters 1 to 8, the betas in
    // slots 13 to 18 become 9 to 14, and x of the second atom becomes 15.
    int n = 0;
    for (int slot : {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18}) refine(mn, slot, ++n);
    refine(o, 1, ++n);
  }
};

TEST_F(Magnetic_Derivatives, EveryParameterOfCartesianAndSphericalMoments) {
  for (int jbt : {10, -10}) {
    // Empties the atom list so that the second pass again puts its atoms at indices 1 and 2, which
    // the checks read.
    cm::Phases(1).Nat = 0;
    build(jbt);
    cm::Atom_Type& mn = cm::Atoms(1);
    // A central difference is exact for a quadratic, so moment components can take a large step
    // that keeps float rounding small. The spherical angles are in degrees, hence 0.5.
    const float steps[] = {1e-3f, 1e-3f, 1e-3f, 0.05f, 0.1f, jbt > 0 ? 0.05f : 0.05f, jbt > 0 ? 0.05f : 0.5f,
                           jbt > 0 ? 0.05f : 0.5f};
    for (const vec3<float>& h : {vec3<float>{1, 2, 1}, vec3<float>{2, -1, 3}})
      for (int kind : {1, 2}) {
        for (int slot = 1; slot <= 8; ++slot) expect_derivative(slot, mn.Atom_Par(slot), steps[slot - 1], h, kind);
        for (int b = 0; b < 6; ++b) expect_derivative(9 + b, mn.Atom_Par(13 + b), 1e-3f, h, kind);
        expect_derivative(15, cm::Atoms(2).Atom_Par(1), 1e-3f, h, kind);
      }
  }
}

TEST_F(Magnetic_Derivatives, MultipliersOfTheNuclearAndTheMagneticParts) {
  build(10);
  // A multiplier that is negative and not of size 1 tells the two rules apart: -1 if only the sign
  // is used, -0.5 if the whole multiplier is.
  refine(1, 1, 1, -0.5f);
  const vec3<float> h{1, 2, 1};
  expect_derivative(1, cm::Atoms(1).Atom_Par(1), 1e-3f, h, 0, -1.0);  // nuclear: the sign only
  expect_derivative(1, cm::Atoms(1).Atom_Par(1), 1e-3f, h, 1, -0.5);  // magnetic: the multiplier
  // With this flag set the derivatives must stay at the zeros written below, for both parts at
  // once.
  cm::Phases(1).NOATREF = 1;
  wa::DERIV.fill(0.0f);
  total(h, 2);
  for (float d : wa::DERIV) EXPECT_EQ(d, 0.0f);
}

}  // namespace
