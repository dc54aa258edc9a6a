// The modulated structure factor: the enlarged cell of the propagation
// vectors, the sum over the cells against the structure factor of the
// supercell written out by hand, unmodulated atoms, and the derivatives
// against central finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "crystal_structure_factors.h"
#include "modulated_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace mod = modulated_structure_factors;

constexpr double pi = 3.14159265358979323846;

// Fixture whose build gives phase 1 a single modulated atom; the tests then change that atom, its
// group or its propagation vector.
class Modulated : public Structure_Factor_Test {
 protected:
  // A phase of the group with one modulated atom (one wave along vector 1, identity displacement).
  int build(const char* group, const vec3<float>& k) {
    set_phase(1, group, {4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, 15);
    cm::Phases(1).Nvk = 1;
    for (int i = 1; i <= 3; ++i) cm::Phases(1).PVK(1, i) = k[i - 1];
    // The entry is the number of a displacement matrix for each operator; a negative entry stands
    // for the negated matrix.
    for (int s = 1; s <= cm::Phases(1).Nsym; ++s) cm::Phases(1).Dep_Rot(1, s) = 1;
    cm::Phases(1).DepMat = 1;
    const int g = add_atom(1, "Ni1", "Ni", {0.13f, 0.27f, 0.41f}, 0.3f);
    cm::Phase_Patterns(1, 1).Jtyp = 1;
    // Has to follow add_atom, since the species are taken from the symbols of the atoms present.
    // With neutrons the scattering length lands in SPE_DFP.
    ss::Set_Scattering_Factors(1, 1, 1, 0, 0, 1);
    cm::Atom_Type& atom = cm::Atoms(g);
    atom.Nki = 1;
    atom.Dep(1) = 1;
    atom.Dvek(1) = 1;
    // Stored in Atom_Par 19 to 21, 22 to 24 and 25. The amplitudes are lengths, so they must be
    // divided by the cell edge to give fractions: 0.12 / 4 = 0.03 along a.
    const float wave[7] = {0.12f, -0.05f, 0.08f, 0.03f, 0.10f, -0.06f, 0.17f};  // Re (A), Im (A), phase
    for (int i = 0; i < 7; ++i) atom.Atom_Par(19 + i) = wave[i];
    return g;
  }
  float f2(const vec3<float>& h) {
    const cm::Phase_Type& ph = cm::Phases(1);
    float F2 = 0.0f;
    mod::Modulated_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ss_of(1, h), F2);
    return F2;
  }
  // Loads the vectors into phase 1, checks that the function returns the third multiplier, and
  // hands back the three multipliers.
  static vec3<int> cells(std::initializer_list<vec3<float>> vectors, int type = 0) {
    int l = 0;
    for (const vec3<float>& k : vectors) {
      ++l;
      for (int i = 1; i <= 3; ++i) cm::Phases(1).PVK(l, i) = k[i - 1];
      cm::Phases(1).Kvec_Type(l) = type;
    }
    vec3<int> n{};
    EXPECT_EQ(mod::Modulation_Cell_Multipliers(1, l, n), n[2]);
    return n;
  }
};

// Along an axis the multiplier is the least common multiple of the denominators: 1/4 and 1/6 give
// 12. A rounded 0.3333 still counts as 1/3, and a whole number such as -1 gives 1.
TEST_F(Modulated, EnlargedCellOfThePropagationVectors) {
  EXPECT_EQ(cells({{0.5f, 0.0f, 0.0f}}), (vec3<int>{2, 1, 1}));
  EXPECT_EQ(cells({{1.0f / 3.0f, 0.0f, 0.5f}}), (vec3<int>{3, 1, 2}));
  EXPECT_EQ(cells({{0.25f, 0.0f, 0.0f}, {1.0f / 6.0f, 0.0f, 0.0f}}), (vec3<int>{12, 1, 1}));
  EXPECT_EQ(cells({{0.4f, 0.3333f, -1.0f}}), (vec3<int>{5, 3, 1}));
  EXPECT_EQ(cells({{0.4f, 0.25f, 0.0f}}, 1), (vec3<int>{1, 1, 1}));  // vectors of a type of their own
  EXPECT_EQ(cells({{600.5f, 0.0f, 0.0f}}), (vec3<int>{2, 1, 1}));    // beyond the fractions: its fractional part
}

TEST_F(Modulated, SumOverTheCellsIsTheSupercellStructureFactor) {
  const int g = build("P 1", {1.0f / 3.0f, 0.0f, 0.0f});
  const cm::Atom_Type& atom = cm::Atoms(g);
  const latx::barray1<float>& P = atom.Atom_Par;
  const double b = ss::SPE_DFP(1, 1), edge[3] = {4.0, 5.0, 6.0};
  // The supercell sum below is complex and is squared only at the end, so the phases between cells
  // count. Three cells suffice because k = 1/3 repeats after three.
  cm::Phase_Patterns(1, 1).Irf = 4;
  for (const vec3<float>& h : {vec3<float>{1, 0, 0}, vec3<float>{1.0f + 1.0f / 3.0f, 1, 2},
                               vec3<float>{2.0f - 1.0f / 3.0f, 0, 1}, vec3<float>{2.0f / 3.0f, -1, 1}}) {
    std::complex<double> F = 0.0;
    const double T = std::exp(-0.3 * ss_of(1, h));
    for (int L = 0; L < 3; ++L) {
      // The wave advances by k.L = L/3 of a turn from cell to cell, on top of the atom's own phase
      // in slot 25.
      const double psi = 2.0 * pi * (P(25) + L / 3.0);
      double phase = 0.0;
      for (int i = 0; i < 3; ++i) {
        const double u = (P(19 + i) * std::cos(psi) + P(22 + i) * std::sin(psi)) / edge[i];
        // The cell index enters along a only, the one axis that is enlarged. For a fractional h
        // such as 4/3 it adds L/3 of a turn, which is what makes the satellites appear.
        phase += h[i] * ((i == 0 ? L : 0) + P(1 + i) + u);
      }
      // Division by the three cells puts the sum on the scale of one ordinary cell.
      F += b * T * std::exp(std::complex<double>(0.0, 2.0 * pi * phase)) / 3.0;
    }
    EXPECT_NEAR(f2(h), std::norm(F), 1e-5 * std::max(std::norm(F), 1e-3)) << h[0] << " " << h[1] << " " << h[2];
  }
}

TEST_F(Modulated, UnmodulatedAtomsGiveTheirOrdinaryTerm) {
  for (const char* group : {"P 1", "P -1", "P 21 21 21"}) {
    cm::Phases(1).Nat = 0;
    const int g = build(group, {0.5f, 0.0f, 0.0f});
    // The wave amplitudes stay in the atom's parameters; with no wave counted they must have no
    // effect.
    cm::Atoms(g).Nki = 0;
    const vec3<float> h{1, 2, 3};
    float crystal = 0.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    crystal_structure_factors::Crystal_Structure_Factor(1, 1, 1, ph.Nsym, 1, 0, ph.Cen, h, ss_of(1, h), crystal);
    // The crystal routine's result already contains F2MULT and the modulated one's does not, hence
    // the factor on one side.
    EXPECT_NEAR(f2(h) * ph.F2MULT, crystal, 1e-5 * crystal) << group;
  }
}

TEST_F(Modulated, MagneticPhasesOfRefinedAtomsAreReducedOnce) {
  const int g = build("P 1", {0.5f, 0.0f, 0.0f});
  // Whole turns are removed with the sign kept, -1.3 becoming -0.3. The second call leaves 1.3 as
  // it is, so the reduction is not repeated on later evaluations.
  cm::Atoms(g).Atom_Par(12) = -1.3f;
  refine(g, 12, 1);
  f2({1, 0, 0});
  EXPECT_NEAR(cm::Atoms(g).Atom_Par(12), -0.3f, 1e-6f);
  cm::Atoms(g).Atom_Par(12) = 1.3f;
  f2({1, 0, 0});
  EXPECT_EQ(cm::Atoms(g).Atom_Par(12), 1.3f);
}

TEST_F(Modulated, DerivativesOfPositionsWavesAndDisplacements) {
  for (const char* group : {"P 1", "P -1"})
    for (int irf : {0, 4}) {
      cm::Phases(1).Nat = 0;
      const int g = build(group, {0.25f, 0.0f, 0.5f});
      cm::Phase_Patterns(1, 1).Irf = irf;
      cm::Atom_Type& atom = cm::Atoms(g);
      atom.N_t = 2;
      atom.Atom_Par(13) = 0.004f, atom.Atom_Par(16) = 0.001f;
      const int slots[] = {1, 2, 3, 4, 5, 13, 16, 19, 20, 21, 22, 23, 24, 25};
      int n = 0;
      // Parameter numbers follow the order of slots, and the checking loop below counts n in the
      // same order; the two must stay in step.
      for (int slot : slots) refine(g, slot, ++n);
      for (const vec3<float>& h : {vec3<float>{1.25f, 1, 0.5f}, vec3<float>{2.0f, -1, 1.5f}}) {
        wa::DERIV.fill(0.0f);
        f2(h);
        // A copy, because the finite differences call f2 again before the later entries are read.
        const latx::barray1<float> deriv = wa::DERIV;
        n = 0;
        for (int slot : slots) {
          const double analytic = deriv(++n);
          const float step = slot == 4 ? 0.05f : slot == 5 ? 0.1f : 1e-3f;
          const double numeric = central_difference(atom.Atom_Par(slot), step, [&] { return f2(h); });
          EXPECT_NEAR(analytic, numeric, 2e-3 * std::max(std::abs(numeric), 1e-3)) << group << " slot " << slot;
        }
      }
    }
}

}  // namespace

namespace {

// Adds nothing to its base; it only gives the test a suite name of its own.
class Modulated_Displacement : public Modulated {};

TEST_F(Modulated_Displacement, DisplacementOfAnAtomInACell) {
  const int g = build("P 1", {0.25f, 0.0f, 0.0f});
  vec3<float> u{};
  EXPECT_FALSE(mod::Modulated_Atom_Displacement(u, 1, g, 1, 3, 0, 0));
  const latx::barray1<float>& P = cm::Atoms(g).Atom_Par;
  // Cell 3 along a with k = 1/4 advances the wave by 0.75 of a turn, so psi is 0.17 + 0.75 = 0.92
  // of a turn. The displacement is expected in fractions of the cell edges.
  const double psi = 2.0 * pi * (P(25) + 0.75);
  const float edge[3] = {4.0f, 5.0f, 6.0f};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(u[i], (P(19 + i) * std::cos(psi) + P(22 + i) * std::sin(psi)) / edge[i], 1e-6) << i;
  cm::Phases(1).Dep_Rot(1, 1) = -1;  // the negated identity
  vec3<float> v{};
  mod::Modulated_Atom_Displacement(v, 1, g, 1, 3, 0, 0);
  EXPECT_NEAR(v[0], -u[0], 1e-7);
  cm::Atoms(g).Nki = 0;
  // v still holds the negated displacement here, so the zeros prove that the routine overwrites
  // its output even without a wave.
  mod::Modulated_Atom_Displacement(v, 1, g, 1, 3, 0, 0);
  EXPECT_EQ(v, (vec3<float>{0.0f, 0.0f, 0.0f}));
}

}  // namespace
