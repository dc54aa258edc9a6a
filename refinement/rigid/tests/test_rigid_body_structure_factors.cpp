// The rigid-body structure factor against the crystal structure factor of the
// same atoms listed one by one, its derivatives against central finite
// differences (group origin, orientation, internal coordinates, satellites,
// free atoms, TLS slots), the TLS identities, and the value-only twin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crystal_structure_factors.h"
#include "rigid_body_groups.h"
#include "rigid_body_structure_factors.h"
#include "rigid_test_support.h"

namespace {

using namespace rigid_test;
namespace rbg = rigid_body_groups;
namespace rbs = rigid_body_structure_factors;
namespace csf = crystal_structure_factors;

// Double precision, so the expected values in the checks below are limited by the code under test
// and not by this constant.
constexpr double pi = 3.14159265358979323846;

// General and special indices with mixed signs. {1, 0, 0} is a systematic absence of both P 21 21
// 21 and P 21 3, so the tests that run through this list compare one intensity near zero and need
// an absolute tolerance beside the relative one.
const std::vector<vec3<float>> Reflections = {{1, 0, 0}, {0, 2, 1}, {1, 1, 1}, {2, -1, 3}, {-3, 2, 1}, {1, 4, -2}};

// The fixture works on the global tables of cm and ss: build() fills them, f2() has the group
// set-up write the placed atoms back into cm::Atoms, and the tests read and change the same rows.
// A slot changed between two f2() calls therefore acts on the second one.
class Rigid_Body_Phase : public Rigid_Test {
 protected:
  // Phase 1: a standard group of four atoms (internal coordinates of KIND 0,
  // 0, 1, 2), a free atom with betas and a satellite group of two atoms on
  // the axis C2 -> C1.
  void build(const char* group = "P 21 21 21") {
    set_phase(1, group, {7.1f, 8.3f, 9.2f}, {90.0f, 90.0f, 90.0f}, 4);
    c1 = add_atom(1, "C1", "C", {0, 0, 0}, 1.1f);
    c2 = add_atom(1, "C2", "C", {0, 0, 0}, 1.3f);
    c3 = add_atom(1, "N3", "N", {0, 0, 0}, 0.9f, 0.8f);
    c4 = add_atom(1, "C4", "O", {0, 0, 0}, 1.6f);
    fe = add_atom(1, "Fe", "Fe", {0.6f, 0.15f, 0.8f}, 0.5f);
    s1 = add_atom(1, "S1", "S", {0, 0, 0}, 1.0f);
    s2 = add_atom(1, "S2", "O", {0, 0, 0}, 1.2f);
    // The row is created as "N3" and renamed, because the atoms of a group must share their label
    // prefix. With the label N3 the set-up ends the run, as Invalid_Groups_Stop_The_Run checks;
    // the element stays N.
    lsu_label(c3, "C3");
    latx::barray1<float>& P = cm::Atoms(c1).Atom_Par;
    // Slot 6 chooses the kind of group, slots 12-14 hold the group origin in fractions of the
    // cell, and slots 7, 8 and 15 hold its orientation in radians. The first atom's row carries
    // these for the whole group.
    P(6) = 1.0f, P(7) = 0.4f, P(8) = 1.1f, P(12) = 0.21f, P(13) = 0.33f, P(14) = 0.12f, P(15) = 0.7f;
    internal(c1, 0, {0.3f, 1.0f, 0.2f});
    internal(c2, 0, {1.5f, 1.2f, 0.5f});
    internal(c3, 1, {-0.4f, 1.1f, 0.6f});
    internal(c4, 2, {1.2f, 2.0f, -0.7f});
    // The free atom's slots 13-18 hold its six betas, while in the first row of a group slots
    // 13-15 belong to the origin and the orientation. The same slot number thus means different
    // things in different rows.
    cm::Atoms(fe).N_t = 2;
    const float beta[6] = {0.004f, 0.003f, 0.002f, 0.0005f, -0.0003f, 0.0002f};
    for (int k = 0; k < 6; ++k) cm::Atoms(fe).Atom_Par(13 + k) = beta[k];
    latx::barray1<float>& S = cm::Atoms(s1).Atom_Par;
    // Slot 16 packs two reference atoms into one number, a1 + a2 / 100. C1 is row 1 and C2 is row
    // 2, so the value is 1.02. Slot 6 is split in the same way: 2.01 gives option 2 with qualifier
    // 1.
    S(6) = 2.01f, S(15) = 0.3f, S(16) = static_cast<float>(c1) + static_cast<float>(c2) / 100.0f;
    internal(s1, 0, {1.4f, 0.8f, 0.3f});
    internal(s2, 0, {2.1f, 0.5f, 1.9f});
    // Pattern 1 is the neutron pattern and pattern 2 the X-ray pattern; the last argument of
    // Set_Scattering_Factors below has to follow the same choice.
    cm::Phase_Patterns(1, 1).Jtyp = 1;
    cm::Phase_Patterns(1, 2).Jtyp = 0;
    for (int p = 1; p <= 2; ++p) ss::Set_Scattering_Factors(p, 1, cm::Phases(1).Nat, 0, 3, p == 1 ? 1 : 0);
  }
  static void lsu_label(int g, const char* label) { latx_string_utilities::assign_text(cm::Atoms(g).Atom, label); }
  // KIND goes into Mag and decides how slots 9-11 are read. KIND 0 takes distance, polar angle and
  // azimuth; KIND 1 takes Cartesian coordinates.
  static void internal(int g, int kind, const vec3<float>& q) {
    cm::Atoms(g).Mag = kind;
    for (int i = 0; i < 3; ++i) cm::Atoms(g).Atom_Par(9 + i) = q[i];
  }

  // F2 of reflection h of phase 1 in the pattern, set up afresh.
  double f2(int p, const vec3<float>& h, bool value_only = false) {
    // The new cycle number is what makes the call set the groups up again. Without it a central
    // difference could compare two intensities computed from the same old atom positions.
    ++cm::Job_Options.Cycle_Number;
    float F2 = 0.0f;
    const cm::Phase_Type& ph = cm::Phases(1);
    if (value_only)
      rbs::Rigid_Body_Structure_Factor_Value(p, 0, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ss_of(1, h), F2);
    else
      rbs::Rigid_Body_Structure_Factor(p, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ss_of(1, h), F2);
    return F2;
  }

  // Rows in cm::Atoms, zero until build() has run. Tables written before build() must therefore
  // hold pointers to these members and not their values.
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0, fe = 0, s1 = 0, s2 = 0;
};

// The same atoms as a crystal phase (phase 2) give the same intensity, exact
// and Friedel-averaged, with neutrons and with anomalous X-rays.
TEST_F(Rigid_Body_Phase, Equals_The_Crystal_Phase_Of_Its_Atoms) {
  build();
  // Called for its side effect only: it writes the fractional coordinates into slots 1-3, which
  // are still zero for the grouped atoms after build(). The copy into phase 2 below reads them, so
  // this call has to come first.
  f2(1, {1, 0, 0});  // places the atoms
  set_phase(2, "P 21 21 21", {7.1f, 8.3f, 9.2f}, {90.0f, 90.0f, 90.0f}, 0);
  for (int g = 1; g <= cm::Phases(1).Nat; ++g) {
    const cm::Atom_Type& a = cm::Atoms(g);
    const int row = add_atom(2, a.Atom, a.Typ, {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, a.Atom_Par(4),
                             a.Atom_Par(5));
    // Only Fe has betas in slots 13-18. For C1 and S1 some of these slots hold group parameters,
    // and copying them would hand the crystal phase false displacements.
    if (g == fe)
      for (int k = 13; k <= 18; ++k) cm::Atoms(row).Atom_Par(k) = a.Atom_Par(k);
  }
  cm::Phase_Patterns(2, 1).Jtyp = 1;
  for (int p = 1; p <= 2; ++p) {
    ss::Set_Scattering_Factors(p, 1, cm::Phases(1).Nat, 0, 3, p == 1 ? 1 : 0);
    ss::Set_Scattering_Factors(p, 2, cm::Phases(2).Nat, 0, 3, p == 1 ? 1 : 0);
  }
  ASSERT_GT(ss::SPE_DFPP(ss::ATOM_SPE(fe, 2), 2), 1.0f);  // the X-ray pattern has dispersion terms
  // Atom rows of all phases lie in one table. Phase 2 needs the offset of its first atom, whereas
  // phase 1 starts the table and passes 0.
  const int off = cm::Atom_Offset(2);
  for (int irf : {0, 4}) {
    for (int p = 1; p <= 2; ++p) cm::Phase_Patterns(1, p).Irf = cm::Phase_Patterns(2, p).Irf = irf;
    for (int p = 1; p <= 2; ++p)
      for (const vec3<float>& h : Reflections) {
        float crystal = 0.0f;
        const cm::Phase_Type& ph2 = cm::Phases(2);
        csf::Crystal_Structure_Factor(p, 2, 2, ph2.Nsym, ph2.Nat, off, ph2.Cen, h, ss_of(2, h), crystal);
        // The absolute part of the tolerance carries the check for {1, 0, 0}, which is absent in P
        // 21 21 21: both intensities are near zero there and a purely relative tolerance would
        // shrink to nothing.
        EXPECT_NEAR(f2(p, h), crystal, 1e-4 * crystal + 1e-4) << "pattern " << p << " Irf " << irf << " h " << h[0]
                                                               << h[1] << h[2];
        EXPECT_NEAR(f2(p, h, true), crystal, 1e-4 * crystal + 1e-4);
      }
  }
}

TEST_F(Rigid_Body_Phase, First_Atom_At_Origin_And_Satellite_On_Its_Reference_Atom) {
  build();
  // At distance zero from the group origin the first atom must land on the origin whatever the
  // orientation is, so slots 1-3 can be compared directly with slots 12-14.
  internal(c1, 0, {0.0f, 0.0f, 0.0f});
  f2(1, {1, 0, 0});
  const latx::barray1<float>& P = cm::Atoms(c1).Atom_Par;
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(P(i), P(11 + i));
  // the satellite's origin is C1, its axis C2 -> C1: THETA, PHI written back
  const latx::barray1<float>& S = cm::Atoms(s1).Atom_Par;
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(S(11 + i), P(i));
  const rbg::Rbg_Record& sat = rbg::Rbg(rbg::Rbg_Atoms(s1).Group);
  EXPECT_EQ(sat.Option, 2);
  EXPECT_EQ(sat.Qualifier, 1);
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  vec3<double> d{};
  // The fractional difference C1 - C2 is taken to Cartesian axes first, since lengths and angles
  // have no direct meaning in cell fractions.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d[i - 1] += cell.Cr_Orth_cel(i, j) * (P(j) - cm::Atoms(c2).Atom_Par(j));
  // THETA is the angle between the axis and z, so its cosine is dz / |d|; PHI is the azimuth in
  // the xy plane. PHI is compared without removing full turns, so it has to be written back in the
  // range of atan2, from -pi to pi.
  EXPECT_NEAR(std::cos(S(7)), d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1e-5);
  EXPECT_NEAR(S(8), std::atan2(d[1], d[0]), 1e-5);
}

// Derivatives by the group parameters, internal coordinates and free-atom
// slots against central differences, for both intensity forms and for a
// centrosymmetric group.
TEST_F(Rigid_Body_Phase, Derivatives_Agree_With_Central_Differences) {
  struct Code {
    // A pointer, because this table is filled before build() gives the rows their values, and
    // build() runs once for each space group.
    int *row;
    int slot;
    float step;
  };
  // The step depends on the slot: 1e-4 or 5e-4 for fractions of the cell, 1e-3 for angles and
  // distances, 1e-2 for the B of C4. F2 is returned as a float, so a step has to change it by
  // clearly more than its rounding.
  const std::vector<Code> codes = {{&c1, 12, 1e-4f}, {&c1, 13, 1e-4f}, {&c1, 14, 1e-4f}, {&c1, 7, 1e-3f},
                                   {&c1, 8, 1e-3f},  {&c1, 15, 1e-3f}, {&c3, 9, 1e-3f},  {&c3, 10, 1e-3f},
                                   {&c4, 9, 1e-3f},  {&c4, 10, 1e-3f}, {&c4, 11, 1e-3f}, {&c4, 4, 1e-2f},
                                   {&c3, 5, 1e-3f},  {&fe, 1, 5e-4f},  {&fe, 13, 5e-4f}, {&fe, 16, 5e-4f},
                                   {&s2, 9, 1e-3f},  {&s2, 10, 1e-3f}, {&s1, 15, 1e-3f}};
  for (const char* group : {"P 21 21 21", "P 21/c"}) {
    // Both space groups run inside one test body, where GoogleTest calls SetUp() only once, so it
    // is called by hand to start each round from the fixture's initial state.
    SetUp();
    build(group);
    // Every slot gets a parameter number of its own, n + 1. No two slots add into the same element
    // of DERIV, and a failure points to one derivative.
    for (std::size_t n = 0; n < codes.size(); ++n) refine(*codes[n].row, codes[n].slot, static_cast<int>(n) + 1);
    refine(*codes[1].row, codes[1].slot, 2, -1.0f);  // a negative multiplier reverses the derivative
    for (int irf : {0, 4})
      for (int p = 1; p <= 2; ++p) {
        cm::Phase_Patterns(1, p).Irf = irf;
        for (const vec3<float>& h : {vec3<float>{2, -1, 3}, vec3<float>{1, 4, -2}}) {
          wa::DERIV.fill(0.0f);
          const double value = f2(p, h);
          // The copy must be taken before the differences: f2() runs the derivative code as well
          // and writes into wa::DERIV at each displaced point.
          const latx::barray1<float> deriv = wa::DERIV;
          for (std::size_t n = 0; n < codes.size(); ++n) {
            float& x = cm::Atoms(*codes[n].row).Atom_Par(codes[n].slot);
            const double fd = central_difference(x, codes[n].step, [&] { return f2(p, h); });
            const double sign = n == 1 ? -1.0 : 1.0;
            // The term with value allows for rounding in the difference. A relative error of 1e-7
            // in F2, divided by twice a step of 1e-3, already gives 5e-5 of F2, which matters
            // where the derivative itself is small.
            EXPECT_NEAR(deriv(static_cast<int>(n) + 1), sign * fd, 3e-3 * std::abs(fd) + 2e-4 * value + 1e-4)
                << group << " code " << n << " pattern " << p << " Irf " << irf;
          }
        }
      }
  }
}

// The reference atoms carry the satellite: a1 its origin, a1 and a2 its
// axis. Their refined internal coordinates (or the free atom's x, y, z when
// a2 is a free atom) receive the satellite atoms' share; with a2 = 0 only the
// origin moves.
TEST_F(Rigid_Body_Phase, Satellite_Follows_Its_Reference_Atoms) {
  struct Code {
    int *row;
    int slot;
  };
  const std::vector<Code> codes = {{&c1, 9}, {&c1, 10}, {&c1, 11}, {&c2, 9}, {&c2, 10}, {&c2, 11},
                                   {&fe, 1}, {&fe, 2},  {&fe, 3},  {&c1, 7}, {&c1, 8},  {&s1, 15}};
  for (int variant = 0; variant < 3; ++variant) {
    SetUp();
    build();
    // With C1 in row 1, C2 in row 2 and Fe in row 5, slot 16 becomes 1.02, 1.05 and 1.0 for the
    // three variants. The last has no second reference atom, so moving C2 must no longer turn the
    // satellite.
    const float a2 = variant == 0 ? static_cast<float>(c2) : variant == 1 ? static_cast<float>(fe) : 0.0f;
    cm::Atoms(s1).Atom_Par(16) = static_cast<float>(c1) + a2 / 100.0f;
    for (std::size_t n = 0; n < codes.size(); ++n) refine(*codes[n].row, codes[n].slot, static_cast<int>(n) + 1);
    for (int irf : {0, 4}) {
      cm::Phase_Patterns(1, 2).Irf = irf;
      for (const vec3<float>& h : {vec3<float>{2, -1, 3}, vec3<float>{1, 4, -2}}) {
        wa::DERIV.fill(0.0f);
        const double value = f2(2, h);
        const latx::barray1<float> deriv = wa::DERIV;
        for (std::size_t n = 0; n < codes.size(); ++n) {
          float& x = cm::Atoms(*codes[n].row).Atom_Par(codes[n].slot);
          // Slots 1-3 are the free atom's fractional coordinates, where a step of 1e-3 would
          // already be about 0.01 in length units; the other slots are distances and angles.
          const double fd = central_difference(x, codes[n].slot <= 3 ? 2e-4f : 1e-3f, [&] { return f2(2, h); });
          EXPECT_NEAR(deriv(static_cast<int>(n) + 1), fd, 3e-3 * std::abs(fd) + 2e-4 * value + 1e-4)
              << "a2 variant " << variant << " code " << n << " Irf " << irf;
        }
      }
    }
  }
}

TEST_F(Rigid_Body_Phase, Zero_Radius_Group_Has_No_Orientation_Derivatives) {
  build();
  // All four atoms get distance zero, so C1 and C2 coincide and the satellite's axis from C2 to C1
  // has no length either. The set-up has to get through both cases.
  for (int g : {c1, c2, c3, c4}) internal(g, 0, {0.0f, 0.0f, 0.0f});
  cm::Atoms(c3).Mag = 0, cm::Atoms(c4).Mag = 0;
  refine(c1, 7, 1), refine(c1, 8, 2), refine(c1, 15, 3);
  wa::DERIV.fill(0.0f);
  f2(1, {2, -1, 3});
  for (int g : {c2, c3, c4})
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(cm::Atoms(g).Atom_Par(i), cm::Atoms(c1).Atom_Par(11 + i));
  // A rotation moves no atom that lies on the origin, so these derivatives vanish. A division by
  // the zero radius that left a NaN in DERIV would fail the check too.
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(wa::DERIV(n), 0.0f, 1e-6f);
}

// ----------------------------------------------------------------- TLS

class TLS_Group : public Rigid_Test {
 protected:
  // A TLS group of three atoms in a cubic cell, its block in slots 98-118.
  void build(float p6 = 5.0f) {
    set_phase(1, "P 21 3", {9.0f, 9.0f, 9.0f}, {90.0f, 90.0f, 90.0f}, 4);
    o1 = add_atom(1, "O1", "O", {0, 0, 0}, 0.8f);
    o2 = add_atom(1, "O2", "C", {0, 0, 0}, 0.8f);
    o3 = add_atom(1, "O3", "N", {0, 0, 0}, 0.8f);
    latx::barray1<float>& P = cm::Atoms(o1).Atom_Par;
    P(6) = p6, P(7) = 0.3f, P(8) = -0.5f, P(12) = 0.1f, P(13) = 0.2f, P(14) = 0.3f, P(15) = 0.2f;
    const float q[3][3] = {{0.4f, 0.3f, 0.1f}, {1.4f, 1.0f, 2.0f}, {1.2f, 2.2f, -1.0f}};
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i) cm::Atoms(o1 + a).Atom_Par(9 + i) = q[a][i];
    cm::Phase_Patterns(1, 1).Jtyp = 1;
    ss::Set_Scattering_Factors(1, 1, 3, 0, 3, 1);
  }
  // Returns a reference into the pattern's profile parameters. s = 1..6 are T, 7..12 are L and
  // 13..21 are S, each tensor with its diagonal first: slot(9) is L33 and slot(14) is S22.
  float& slot(int s) { return cm::Phase_Patterns(1, 1).Prof_Par(97 + s); }  // s = 1..21
  double f2(const vec3<float>& h) {
    ++cm::Job_Options.Cycle_Number;
    float F2 = 0.0f;
    rbs::Rigid_Body_Structure_Factor(1, 1, 1, cm::Phases(1).Nsym, 3, 0, cm::Phases(1).Cen, h, ss_of(1, h), F2);
    return F2;
  }
  int o1 = 0, o2 = 0, o3 = 0;
};

TEST_F(TLS_Group, T_Alone_Is_An_Isotropic_Displacement) {
  build();
  const float t = 0.012f;
  slot(1) = slot(2) = slot(3) = t;
  // The TLS intensities are stored now, because the group is turned into a standard one below and
  // could not give them afterwards.
  const std::vector<double> tls = [&] {
    std::vector<double> v;
    for (const vec3<float>& h : Reflections) v.push_back(f2(h));
    return v;
  }();
  for (int g : {o1, o2, o3})
    EXPECT_NEAR(rbg::Rbg_Atoms(g).Beta[0], 2 * pi * pi * t / 81.0, 1e-9);  // beta11 = 2 pi^2 t / a^2
  // As a standard group the same atoms no longer use the tensors. Adding B = 8 pi^2 t, here about
  // 0.947 for t = 0.012, to each atom's own 0.8 must give the stored intensities again.
  cm::Atoms(o1).Atom_Par(6) = 1.0f;
  for (int g : {o1, o2, o3}) cm::Atoms(g).Atom_Par(4) += static_cast<float>(8 * pi * pi * t);
  for (std::size_t i = 0; i < Reflections.size(); ++i) EXPECT_NEAR(f2(Reflections[i]), tls[i], 1e-4 * tls[i] + 1e-5);
}

TEST_F(TLS_Group, U_Of_The_Tensors) {
  rbg::Rbg_Record g;
  g.L = {0, 0, 0.02, 0, 0, 0};
  // The expected U22 is 0.02 * 1.5^2 = 0.045. The other components are compared exactly with zero,
  // so T and S of a new record must start at zero.
  const std::array<double, 6> U = rbg::TLS_U(g, {1.5, 0, 0});  // L33 about z moves an atom on x along y
  EXPECT_NEAR(U[1], 0.02 * 1.5 * 1.5, 1e-12);
  for (int k : {0, 2, 3, 4, 5}) EXPECT_EQ(U[k], 0.0);
  // U11 = T11 + L22 z^2 - 2 L23 y z + L33 y^2 + 2 (S21 z - S31 y)
  rbg::Rbg_Record h;
  h.T = {0.01, 0, 0, 0, 0, 0};
  h.L = {0, 0.002, 0.003, 0, 0, 0.001};
  h.S = {0, 0, 0, 0, 0, 0, 0.004, 0.005, 0};
  const double y = 0.7, z = -1.1;
  // With these numbers the sum is 0.01 + 0.00242 + 0.00154 + 0.00147 - 0.0158 = -0.00037. A
  // negative U11 has to come out as it is, so a limit at zero inside TLS_U would break this test.
  EXPECT_NEAR(rbg::TLS_U(h, {0.3, y, z})[0], 0.01 + 0.002 * z * z - 2 * 0.001 * y * z + 0.003 * y * y + 2 * (0.004 * z - 0.005 * y),
              1e-12);
}

TEST_F(TLS_Group, S22_Constrained_And_Centre_Of_Mass_Atom_Gets_T) {
  build(5.01f);
  // O2 and O3 opposite each other through O1 at the origin: O1 is the centre
  // of mass of O + 2 equal masses only when O2, O3 are of one element.
  latx_string_utilities::assign_text(cm::Atoms(o3).Typ, "C");
  cm::Atoms(o1).Atom_Par(9) = 0.0f;
  for (int i = 0; i < 3; ++i) cm::Atoms(o3).Atom_Par(9 + i) = cm::Atoms(o2).Atom_Par(9 + i);
  // The direction opposite to (theta, phi) is (pi - theta, phi + pi). O2 at 1.0 and 2.0 puts O3 at
  // about 2.14 and 5.14 with the same distance, so their position vectors cancel.
  cm::Atoms(o3).Atom_Par(10) = static_cast<float>(pi) - cm::Atoms(o2).Atom_Par(10);
  cm::Atoms(o3).Atom_Par(11) = cm::Atoms(o2).Atom_Par(11) + static_cast<float>(pi);
  slot(1) = 0.01f, slot(2) = 0.02f, slot(3) = 0.015f, slot(9) = 0.004f;
  // The 0.5 in S22 is deliberately inconsistent. The trace of S must be zero, so the set-up has to
  // replace it by -(0.01 + 0.02) = -0.03.
  slot(13) = 0.01f, slot(14) = 0.5f, slot(15) = 0.02f;
  f2({1, 2, 3});
  EXPECT_FLOAT_EQ(slot(14), -0.03f);
  const rbg::Rbg_Atom& at = rbg::Rbg_Atoms(o1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(at.TLS_Position[i], 0.0, 1e-5);
  // At the TLS origin the terms with L and S vanish, so only T11 and T22 remain in the betas
  // although L33 and S are not zero.
  EXPECT_NEAR(at.Beta[0], 2 * pi * pi * 0.01 / 81.0, 1e-8);
  EXPECT_NEAR(at.Beta[1], 2 * pi * pi * 0.02 / 81.0, 1e-8);
}

TEST_F(TLS_Group, Derivatives_Agree_With_Central_Differences) {
  build(5.01f);
  // S22 starts at 0 here and the set-up makes it -(0.002 - 0.001) = -0.001. A step in S11 or S33
  // therefore moves S22 as well, and their derivatives must contain its share.
  const float start[21] = {0.01f, 0.012f, 0.009f, 0.001f, -0.002f, 0.0015f, 0.003f, 0.002f, 0.004f, 0.0005f, 0.0f,
                           -0.0007f, 0.002f, 0.0f, -0.001f, 0.0015f, 0.001f, -0.002f, 0.0007f, 0.001f, -0.0012f};
  for (int s = 1; s <= 21; ++s) slot(s) = start[s - 1];
  // The codes are written straight into the pattern below and not through refine(), so the number
  // of parameters is set by hand too.
  cm::Job_Options.NFREE = 21;
  cm::Phases(1).NOATREF = 1;  // no atom parameter refined: the TLS slots alone ask for derivatives
  for (int s = 1; s <= 21; ++s) {
    cm::Phase_Patterns(1, 1).Prof_Lcode(97 + s) = s;
    cm::Phase_Patterns(1, 1).Prof_Code(97 + s) = 1.0f;
  }
  for (const vec3<float>& h : {vec3<float>{2, -1, 3}, vec3<float>{4, 1, -2}}) {
    wa::DERIV.fill(0.0f);
    f2(h);
    const latx::barray1<float> deriv = wa::DERIV;
    EXPECT_EQ(deriv(14), 0.0f);  // S22 is dependent
    for (int s = 1; s <= 21; ++s) {
      // The set-up overwrites S22 at each call, so stepping this slot would not change the
      // intensity.
      if (s == 14) continue;
      const double fd = central_difference(slot(s), 2e-4f, [&] { return f2(h); });
      EXPECT_NEAR(deriv(s), fd, 2e-3 * std::abs(fd) + 1e-4) << "slot " << s;
    }
  }
}

// The tensors are fixed in the cell's Cartesian frame: turning the group, or
// moving one atom, changes the atoms' displacements (and, with the centre of
// mass as TLS origin, those of every atom). Origin, orientation and internal
// coordinates of the group and of a satellite atom against central
// differences, with and without the centre of mass.
TEST_F(TLS_Group, Orientation_And_Internal_Derivatives_Include_The_Displacements) {
  // T is the same as in the test before, but L and S are ten times larger, so the part of each
  // derivative that comes from changing displacements is large enough to show up.
  const float start[21] = {0.01f, 0.012f, 0.009f, 0.001f, -0.002f, 0.0015f, 0.03f, 0.02f, 0.04f, 0.005f, 0.0f,
                           -0.007f, 0.02f, 0.0f, -0.01f, 0.015f, 0.01f, -0.02f, 0.007f, 0.01f, -0.012f};
  for (float p6 : {5.0f, 5.01f}) {
    SetUp();
    build(p6);
    const int sat = add_atom(1, "S1", "S", {0, 0, 0}, 0.6f);
    latx::barray1<float>& S = cm::Atoms(sat).Atom_Par;
    // O2 is row 2 and O3 is row 3, so slot 16 is 2.03: the satellite sits on O2 with its axis
    // along O3 -> O2 and follows both when they move.
    S(6) = 2.01f, S(15) = 0.4f, S(16) = static_cast<float>(o2) + static_cast<float>(o3) / 100.0f;
    S(9) = 1.3f, S(10) = 0.9f, S(11) = 0.5f;
    cm::Atoms(o3).Mag = 1;  // Cartesian internal coordinates
    // build() set the scattering factors for three atoms; the satellite atom is the fourth, so
    // they have to be set again.
    ss::Set_Scattering_Factors(1, 1, 4, 0, 3, 1);
    for (int s = 1; s <= 21; ++s) slot(s) = start[s - 1];
    struct Code {
      int row;
      int slot;
    };
    const std::vector<Code> codes = {{o1, 7},  {o1, 8}, {o1, 15}, {o1, 12}, {o2, 9},  {o2, 10},
                                     {o2, 11}, {o3, 9}, {o3, 11}, {sat, 9}, {sat, 10}, {sat, 15}};
    for (std::size_t n = 0; n < codes.size(); ++n) refine(codes[n].row, codes[n].slot, static_cast<int>(n) + 1);
    // Stands in for the fixture's f2(), which passes a fixed count of three atoms and would leave
    // the satellite out.
    const auto value = [&](const vec3<float>& h) {
      ++cm::Job_Options.Cycle_Number;
      float F2 = 0.0f;
      rbs::Rigid_Body_Structure_Factor(1, 1, 1, cm::Phases(1).Nsym, 4, 0, cm::Phases(1).Cen, h, ss_of(1, h), F2);
      return static_cast<double>(F2);
    };
    for (const vec3<float>& h : {vec3<float>{2, -1, 3}, vec3<float>{4, 1, -2}, vec3<float>{3, 3, 1}}) {
      wa::DERIV.fill(0.0f);
      const double F2 = value(h);
      const latx::barray1<float> deriv = wa::DERIV;
      for (std::size_t n = 0; n < codes.size(); ++n) {
        float& x = cm::Atoms(codes[n].row).Atom_Par(codes[n].slot);
        const double fd = central_difference(x, codes[n].slot == 12 ? 1e-4f : 1e-3f, [&] { return value(h); });
        EXPECT_NEAR(deriv(static_cast<int>(n) + 1), fd, 3e-3 * std::abs(fd) + 2e-4 * F2 + 1e-4)
            << "P6 " << p6 << " code " << n << " h " << h[0] << h[1] << h[2];
      }
    }
  }
}

// ------------------------------------------------------------ the set-up

TEST(Rigid_Body_Labels, Split_Atom_Label) {
  struct Case {
    const char* label;
    const char* prefix;
    int number;
  };
  // The prefix always has two characters, padded with blanks or cut, so CAB17 gives CA. The number
  // is the first run of digits: C1A gives 1, and 1H has a blank prefix since nothing stands before
  // its digit.
  for (const Case& c : {Case{"O1", "O ", 1}, Case{"C12", "C ", 12}, Case{"Fe", "Fe", 0}, Case{"CA3", "CA", 3},
                        Case{"1H", "  ", 1}, Case{"CAB17", "CA", 17}, Case{"C1A", "C ", 1}}) {
    std::string prefix;
    // Starts at -1 so that the 0 expected for Fe proves the function writes the number even when
    // the label has no digits.
    int number = -1;
    rbg::Split_Atom_Label(c.label, prefix, number);
    EXPECT_EQ(prefix, c.prefix) << c.label;
    EXPECT_EQ(number, c.number) << c.label;
  }
}

TEST(Rigid_Body_Labels, Atomic_Mass) {
  float mass = -1.0f;
  int error = -1;
  for (auto [symbol, expected] : {std::pair{"fe", 55.85f}, {"C ", 12.01f}, {"I ", 126.9f}, {"Lr", 260.0f}}) {
    rbg::Atomic_Mass(symbol, mass, error);
    EXPECT_EQ(error, 0);
    EXPECT_FLOAT_EQ(mass, expected) << symbol;
  }
  // An unknown element sets the error and leaves the mass alone: 260.0 is still the value for Lr,
  // the last symbol of the loop. Callers must test the error before they use the mass.
  rbg::Atomic_Mass("Xe", mass, error);
  EXPECT_EQ(error, 1);
  EXPECT_FLOAT_EQ(mass, 260.0f);
}

TEST_F(Rigid_Body_Phase, Set_Up_Rules) {
  build();
  cm::Atoms(c1).Atom_Par(6) = 0.0f;  // P6 = 0: a standard group, written back as 1.0
  cm::Job_Options.Cry = 3;
  cm::Atoms(s1).Atom_Par(6) = -2.01f;  // a search makes P6 positive
  f2(1, {1, 0, 0});
  EXPECT_FLOAT_EQ(cm::Atoms(c1).Atom_Par(6), 1.0f);
  EXPECT_FLOAT_EQ(cm::Atoms(s1).Atom_Par(6), 2.01f);
  // The C group and the satellite count as groups; the free atom Fe does not.
  EXPECT_EQ(rbg::Rbg_Phase_Groups(1), 2);
}

TEST_F(Rigid_Body_Phase, Free_Atom_U_Converted_In_A_Hexagonal_Cell) {
  set_phase(1, "P 63/m", {5.0f, 5.0f, 7.0f}, {90.0f, 90.0f, 120.0f}, 4);
  const int g = add_atom(1, "Fe", "Fe", {0.1f, 0.2f, 0.3f});
  latx::barray1<float>& P = cm::Atoms(g).Atom_Par;
  const float u = 0.01f;
  // Slot 7 = 1 on a free atom marks slots 13-15 as U values. The set-up converts them to betas and
  // sets the slot back to 0, so the next set-up does not convert them a second time.
  P(7) = 1.0f, P(13) = P(14) = P(15) = u;
  ss::Set_Scattering_Factors(1, 1, 1, 0, 3, 1);
  cm::Phase_Patterns(1, 1).Jtyp = 1;
  float F2 = 0.0f;
  rbs::Rigid_Body_Structure_Factor(1, 1, 1, cm::Phases(1).Nsym, 1, 0, cm::Phases(1).Cen, {1, 0, 0}, 0.01f, F2);
  // In the hexagonal cell a*^2 = 4 / (3 a^2), so beta11 is about 0.0105 for u = 0.01. The
  // reciprocal angle is 60 degrees with cosine 1/2, which makes beta12 half of beta11, hence the
  // factor 2 on slot 16.
  const double b = 2 * pi * pi * u * 4.0 / (3.0 * 25.0);
  EXPECT_NEAR(P(13), b, 1e-6);
  EXPECT_NEAR(P(14), b, 1e-6);
  EXPECT_NEAR(2 * P(16), b, 1e-6);
  EXPECT_FLOAT_EQ(P(7), 0.0f);
}

TEST_F(Rigid_Body_Phase, Invalid_Groups_Stop_The_Run) {
  build();
  latx_string_utilities::assign_text(cm::Atoms(c3).Atom, "N3");
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test and the tables
  // here stay as they were. The empty pattern accepts whatever is written to stderr; only exit
  // code 1 is checked.
  EXPECT_EXIT(f2(1, {1, 0, 0}), testing::ExitedWithCode(1), "");
  SetUp();
  build();
  cm::Atoms(s1).Atom_Par(16) = static_cast<float>(s2);  // a1 in its own group
  EXPECT_EXIT(f2(1, {1, 0, 0}), testing::ExitedWithCode(1), "");
  SetUp();
  build();
  cm::Atoms(c1).Atom_Par(6) = 1.01f;
  // Xe is an element for which Atomic_Mass reports an error, as the test above shows, so a group
  // with qualifier 1 cannot be set up with it.
  latx_string_utilities::assign_text(cm::Atoms(c2).Typ, "Xe");
  EXPECT_EXIT(f2(1, {1, 0, 0}), testing::ExitedWithCode(1), "");
  SetUp();
  build();
  cm::Atoms(c1).Atom_Par(6) = 7.0f;
  EXPECT_EXIT(f2(1, {1, 0, 0}), testing::ExitedWithCode(1), "");
  // KIND 3 (Z-matrix) or an unknown KIND outside a Z-matrix group
  for (int kind : {3, 7}) {
    SetUp();
    build();
    cm::Atoms(s2).Mag = kind;
    EXPECT_EXIT(f2(1, {1, 0, 0}), testing::ExitedWithCode(1), "");
    // The value-only function has to refuse the same groups, since it can be the first to set a
    // phase up.
    EXPECT_EXIT(f2(1, {1, 0, 0}, true), testing::ExitedWithCode(1), "");
  }
}

TEST_F(Rigid_Body_Phase, Listing_And_Ort_File) {
  build();
  cm::Atoms(c1).Atom_Par(6) = -1.0f;
  f2(1, {1, 0, 0});
  const std::string text = listing();
  EXPECT_NE(text.find("Rigid-body-constraints / TLS option  Version 2.0 (January 2005)"), std::string::npos);
  EXPECT_NE(text.find(" ==> Standard option : rigid-body group C  Nr  1"), std::string::npos);
  EXPECT_NE(text.find(" Nr   X     Y     Z     Biso      D     Alpha     Rz"), std::string::npos);
  std::ifstream ort(suite_testing::scratch_file("run") + "1.ort");
  std::string line;
  int atoms = 0;
  while (std::getline(ort, line)) atoms += line.rfind("ATOM      ", 0) == 0;
  // One ATOM record for each of the phase's atoms, free and satellite atoms included. A file that
  // could not be opened gives 0 and fails here.
  EXPECT_EQ(atoms, cm::Phases(1).Nat);
}

}  // namespace

namespace {

// Groups of a second rigid-body phase are numbered after those of the first.
TEST_F(Rigid_Body_Phase, Groups_Are_Numbered_Through_The_Phases) {
  build();
  set_phase(2, "P 1", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, 4);
  const int a = add_atom(2, "K1", "K", {0, 0, 0});
  add_atom(2, "K2", "K", {0, 0, 0});
  cm::Atoms(a).Atom_Par(6) = 1.0f;
  cm::Atoms(a + 1).Atom_Par(9) = 2.0f;
  cm::Phase_Patterns(2, 1).Jtyp = 1;
  ss::Set_Scattering_Factors(1, 2, 2, 0, 3, 1);
  // Phase 1 is set up first, so its two groups already hold numbers 1 and 2 when phase 2 is
  // numbered.
  f2(1, {1, 0, 0});
  float F2 = 0.0f;
  rbs::Rigid_Body_Structure_Factor(1, 2, 2, cm::Phases(2).Nsym, 2, cm::Atom_Offset(2), cm::Phases(2).Cen, {1, 0, 0},
                                   ss_of(2, {1, 0, 0}), F2);
  // Rbg_First_Group is the number of groups before the phase and not the first group's own number:
  // it is 2 while the K group is number 3.
  EXPECT_EQ(rbg::Rbg_First_Group(2), 2);
  EXPECT_EQ(rbg::Rbg_Atoms(a).Group, 3);
  EXPECT_EQ(rbg::Rbg_Count, 3);
  EXPECT_NEAR(cm::Atoms(a + 1).Atom_Par(3), 2.0f / 7.0f, 1e-6);  // r = 2 along z (theta = 0)
}

}  // namespace
