// The symmetry-mode structure factor (positions displaced by the modes, the
// chain rule to the mode amplitudes) and the single-crystal simulation's
// form-factor tables with the value routine that reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crystal_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace csf = crystal_structure_factors;
namespace lsu = latx_string_utilities;

constexpr int Amplitude_Slot = 97;  // amplitude m is profile slot 97 + m of pattern 1

// Fixture with one orthorhombic phase of two atoms and three displacement vectors shared by two
// amplitudes. Mode 1 moves A1 alone while mode 2 moves both A2 and A1, so the derivative of
// amplitude 2 has to gather terms from two atoms.
class Symmetry_Modes : public Structure_Factor_Test {
 protected:
  void SetUp() override {
    Structure_Factor_Test::SetUp();
    set_phase(1, "P 21 21 21", {5.2f, 6.1f, 7.3f}, {90.0f, 90.0f, 90.0f}, 6);
    add_atom(1, "A1", "Fe", {0.11f, 0.23f, 0.31f}, 0.5f);
    add_atom(1, "A2", "O", {0.41f, 0.07f, 0.66f}, 0.8f);
    cm::Phase_Patterns(1, 2).Jtyp = 0;
    ss::Set_Scattering_Factors(2, 1, 2, 0, 3, 0);
    cm::Vmode_Table = latx::barray2<cm::Vmode_Type>(3, cm::NPHT);
    vector(1, 1, "A1", 2.0f, {0.01f, 0.0f, 0.0f});
    vector(2, 2, "A2", 1.0f, {0.0f, 0.02f, 0.01f});
    vector(3, 2, "A1", -1.0f, {0.0f, 0.0f, 0.03f});
    cm::Phases(1).N_Vmodes = 3;
    cm::Phases(1).N_Amodes = 2;
  }
  static void vector(int r, int mode, const char* atom, float coeff, const vec3<float>& v) {
    cm::Vmode_Type& m = cm::Vmode_Table(r, 1);
    m.Nm = mode;
    lsu::assign_text(m.Atm, atom);
    m.Coeff = coeff;
    m.Vx = v[0], m.Vy = v[1], m.Vz = v[2];
  }
  static float& amplitude(int m) { return cm::Phase_Patterns(1, 1).Prof_Par(Amplitude_Slot + m); }
  // Gives amplitude m the parameter number n and the multiplier code. NFREE can only rise here, so
  // a later call with n = 0 takes the amplitude out of the refinement but leaves NFREE as it was.
  static void refine_mode(int m, int n, float code = 1.0f) {
    cm::Phase_Patterns(1, 1).Prof_Lcode(Amplitude_Slot + m) = n;
    cm::Phase_Patterns(1, 1).Prof_Code(Amplitude_Slot + m) = code;
    cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
  }
  // Clears POS_DONE first so that the displaced positions are rebuilt from the current amplitudes;
  // otherwise a changed amplitude would have no effect on F2.
  float modes(const vec3<float>& h) {
    cm::Calc.POS_DONE.fill(0);
    float F2 = 0.0f;
    csf::Sym_Modes_Structure_Factor(2, 1, 1, 4, 2, 0, 1, h, ss_of(1, h), F2);
    return F2;
  }
  float crystal(const vec3<float>& h) {
    float F2 = 0.0f;
    csf::Crystal_Structure_Factor(2, 1, 1, 4, 2, 0, 1, h, ss_of(1, h), F2);
    return F2;
  }
};

TEST_F(Symmetry_Modes, AmplitudesMoveTheAtomsOfTheirLabels) {
  const vec3<float> h{2.0f, 1.0f, 3.0f};
  EXPECT_EQ(modes(h), crystal(h));  // all amplitudes 0: the reference structure
  amplitude(1) = 0.5f;
  const float moved = modes(h);
  EXPECT_NEAR(cm::Calc.MODE_POS(1, 1), 0.12f, 1e-7f);  // 2 x 0.01 x 0.5 along a
  // The plain routine works from the atom's own x, so setting x to the displaced 0.12 must
  // reproduce the result of the modes.
  cm::Atoms(1).Atom_Par(1) = 0.12f;
  EXPECT_NEAR(moved, crystal(h), 1e-6f * crystal(h));
  // positions are built once per cycle
  amplitude(1) = 0.0f;
  // Called directly because modes() would clear POS_DONE; the position has to stay at 0.12
  // although the amplitude is back at 0.
  float F2 = 0.0f;
  csf::Sym_Modes_Structure_Factor(2, 1, 1, 4, 2, 0, 1, h, ss_of(1, h), F2);
  EXPECT_NEAR(cm::Calc.MODE_POS(1, 1), 0.12f, 1e-7f);
}

TEST_F(Symmetry_Modes, DerivativesPassToTheRefinedAmplitudes) {
  amplitude(1) = 0.3f;
  amplitude(2) = -0.7f;
  refine_mode(1, 1);
  refine_mode(2, 2, -1.0f);
  refine(2, 2, 3);  // y of A2 is refined directly: mode 2 gets only its z motion of A2
  const vec3<float> h{1.0f, 3.0f, 2.0f};
  wa::DERIV.fill(0.0f);
  modes(h);
  // Copied out at once, since the modes(h) calls inside the central differences run the same
  // routine and change DERIV.
  const double d1 = wa::DERIV(1), d2 = wa::DERIV(2), dy = wa::DERIV(3);
  EXPECT_NEAR(d1, central_difference(amplitude(1), 1e-2f, [&] { return modes(h); }), 2e-3 * std::abs(d1));
  const double dz_a2 = central_difference(cm::Atoms(2).Atom_Par(3), 1e-3f, [&] { return modes(h); });
  const double dz_a1 = central_difference(cm::Atoms(1).Atom_Par(3), 1e-3f, [&] { return modes(h); });
  // Per unit of amplitude 2, z of A2 moves by 1 x 0.01 and z of A1 by -1 x 0.03. The 0.02 along y
  // of A2 is absent because that coordinate is refined on its own, and the multiplier -1 flips the
  // sign of the sum.
  EXPECT_NEAR(d2, -(0.01 * dz_a2 - 0.03 * dz_a1), 2e-3 * std::abs(d2));  // the code's sign
  EXPECT_NEAR(dy, central_difference(cm::Atoms(2).Atom_Par(2), 1e-3f, [&] { return modes(h); }), 2e-3 * std::abs(dy));
  refine_mode(2, 0);
  wa::DERIV.fill(0.0f);
  modes(h);
  EXPECT_EQ(wa::DERIV(2), 0.0f);
}

TEST_F(Symmetry_Modes, ValueRoutineReadsTheFormFactorTable) {
  amplitude(1) = 0.4f;
  amplitude(2) = 0.2f;
  const vec3<float> hs[] = {{1, 2, 3}, {2, 0, 1}, {0, 3, 2}};
  // Rows 3 to 5 take the packed indices, each offset by 128 in its own byte: (1, 2, 3) is stored
  // as 129, 130, 131.
  for (int i = 0; i < 3; ++i)
    wa::IREFS(3 + i, 2) = ((static_cast<int>(hs[i][0]) + 128) << 16) | ((static_cast<int>(hs[i][1]) + 128) << 8) |
                          (static_cast<int>(hs[i][2]) + 128);
  latx_math_3d::mat3<float> G{};
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  G(1, 1) = cell.GR(1, 1), G(2, 2) = cell.GR(2, 2), G(3, 3) = cell.GR(3, 3);
  int calls = 0;
  static int* counter = nullptr;
  counter = &calls;
  // The block runs from row 5 down to row 3, hence three expected calls of the callback.
  csf::Fast_Sf_Table(2, 1, 0, 5, 3, G, [](int, int, int, const vec3<float>&, float, float) { ++*counter; });
  EXPECT_EQ(calls, 3);
  for (int i = 0; i < 3; ++i) {
    const int iref = 3 + i;
    float value = 0.0f;
    csf::Sym_Modes_Structure_Factor_Value(2, 5, iref, 1, 4, 2, 0, 1, hs[i], ss_of(1, hs[i]), value);
    EXPECT_NEAR(value, modes(hs[i]), 1e-4f * value) << i;
  }
  // the first entries belong to the last reflection of the block
  const float Ss5 = ss_of(1, hs[2]);
  EXPECT_NEAR(wa::VAR(1, 1), ss::Coefficient_Form_Factor(1, 2, Ss5) + ss::SPE_DFP(1, 2), 1e-5f);
}

TEST_F(Symmetry_Modes, StoredValuesOfTheValueRoutine) {
  const vec3<float> h{1, 1, 1};
  latx_math_3d::mat3<float> G{};
  G(1, 1) = G(2, 2) = G(3, 3) = 0.05f;
  wa::IREFS(1, 2) = (129 << 16) | (129 << 8) | 129;
  csf::Fast_Sf_Table(2, 1, 0, 1, 1, G);
  float value = 0.0f;
  csf::Sym_Modes_Structure_Factor_Value(2, 1, 1, 1, 4, 2, 0, 1, h, 0.15f, value);
  const float A = wa::ASFA(1, 2), B = wa::BSFA(1, 2);
  // With Irf 3 the second call must leave the stored ASFA and BSFA as the first one wrote them and
  // still return a different value.
  cm::Phase_Patterns(1, 2).Irf = 3;
  float with_stored = 0.0f;
  csf::Sym_Modes_Structure_Factor_Value(2, 1, 1, 1, 4, 2, 0, 1, h, 0.15f, with_stored);
  EXPECT_EQ(wa::ASFA(1, 2), A);
  EXPECT_EQ(wa::BSFA(1, 2), B);
  EXPECT_NE(with_stored, value);
}

class Fast_Tables : public Structure_Factor_Test {};

TEST_F(Fast_Tables, SatellitesElectronsAndTheSizeOfTheTable) {
  set_phase(1, "P 1", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  // The table needs one entry per atom and reflection, so ten atoms turn 200 and 201 reflections
  // into 2000 and 2010 entries.
  for (int j = 1; j <= 10; ++j) add_atom(1, "Si" + std::to_string(j), "Si", {0.1f * j, 0.0f, 0.0f});
  cm::Phase_Patterns(1, 2).Jtyp = 4;
  ss::Set_Scattering_Factors(2, 1, 10, 0, 3, 4);
  cm::Phases(1).PVK(2, 1) = 0.5f;
  wa::IREFS(1, 2) = (129 << 16) | (128 << 8) | 128;
  wa::IHKL(1, 2) = 2;
  latx_math_3d::mat3<float> G{};
  G(1, 1) = G(2, 2) = G(3, 3) = 1.0f / 16.0f;
  csf::Fast_Sf_Table(2, 1, 0, 1, 1, G);
  const double Ss = 0.25 * 1.5 * 1.5 / 16.0;  // h = 1 + 1/2
  const double fx = ss::Coefficient_Form_Factor(1, 2, Ss);
  // Mott-Bethe relation for electrons, with nuclear charge 14 for silicon and the X-ray factor fx.
  // Entry 10 is the last atom of the single reflection.
  EXPECT_NEAR(wa::VAR(10, 1), 0.023934 * (14.0 - fx) / Ss, 1e-3);
  // The exit happens in the child process of the death test, so the call that just fits can still
  // run afterwards.
  EXPECT_EXIT(csf::Fast_Sf_Table(2, 1, 0, 201, 1, G), testing::ExitedWithCode(1), "");  // 2010 > MaxPOINT
  csf::Fast_Sf_Table(2, 1, 0, 200, 1, G);  // 2000 fit exactly
}

}  // namespace
