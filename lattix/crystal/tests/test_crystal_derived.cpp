// Displacement-parameter conversions, Cartesian vectors, rotation about an
// axis, cells in another setting, primitive cells, transformation search and
// the crystal family.
#include <cmath>

#include "crystal_test_support.h"
#include "latx_crystal_metrics.h"

using namespace latx_crystal_metrics;
using namespace crystal_test;

// Checks quantities derived from a cell mostly by reaching the same result in two ways: a
// conversion and its inverse, two formulas for one tensor or vector, or a value known from plain
// geometry. The cell 5.3, 6.1, 7.7, 81, 97, 103 recurs because none of its angles is right, so the
// off-diagonal terms of its metric count. Failures of the family search are reported through a
// shared error flag, which has to be cleared before each case that reads it.
TEST(DisplacementParameters, RoundTripsAndEquivalentU) {
  const Cell_Type cell = make_cell(5.3f, 6.1f, 7.7f, 81, 97, 103);
  const tensor6 u = {0.011f, 0.013f, 0.017f, 0.002f, -0.001f, 0.003f};
  const tensor6 ub = convert_b_u(convert_u_b(u));
  const tensor6 uu = convert_betas_u(convert_u_betas(u, cell), cell);
  const tensor6 bb = convert_betas_b(convert_b_betas(convert_u_b(u), cell), cell);
  const tensor6 b = convert_u_b(u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(ub[k], u[k], 1e-7);
    EXPECT_NEAR(uu[k], u[k], 1e-7);
    EXPECT_NEAR(bb[k], b[k], 1e-6);
  }
  // B = 8 pi^2 U and beta = 2 pi^2 U a*_i a*_j are the same tensor: B-betas equal U-betas.
  const tensor6 from_b = convert_b_betas(b, cell), from_u = convert_u_betas(u, cell);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(from_b[k], from_u[k], 1e-7);

  const Cell_Type ortho = make_cell(4, 5, 6, 90, 90, 90);
  EXPECT_NEAR(u_equiv(ortho, {0.01f, 0.01f, 0.01f, 0, 0, 0}), 0.01f, 1e-8);
}

TEST(DisplacementParameters, BetasFromBisoAreQuarterBTimesReciprocalMetric) {
  const Cell_Type cell = make_cell(5.3f, 6.1f, 7.7f, 81, 97, 103);
  const tensor6 beta = get_betas_from_biso(1.5f, cell);
  // Tensor components run 11, 22, 33, 12, 13, 23: k = 3 is GR(1, 2) and k = 5 is GR(2, 3).
  const int ii[6] = {1, 2, 3, 1, 1, 2}, jj[6] = {1, 2, 3, 2, 3, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(beta[k], 0.25f * 1.5f * cell.GR(ii[k], jj[k]), 1e-7);
}

TEST(CartesianVectors, CodesAndUnitVectors) {
  const Cell_Type cell = make_cell(5.3f, 6.1f, 7.7f, 81, 97, 103);
  // The direct vector [1 0 0] is the a axis itself, so its Cartesian form is the first column of
  // the orthogonalisation matrix.
  expect_vec_near(cart_vector("D", {1, 0, 0}, cell), {cell.Cr_Orth_cel(1, 1), cell.Cr_Orth_cel(2, 1), cell.Cr_Orth_cel(3, 1)}, 1e-6);
  // In the c-frame B = (M^-1)^T, so h along a*, b*, c* has the same Cartesian form by
  // "r" (M G* h) and by "bl" (B h); a direct vector keeps its length in the Busing-Levy frame.
  const vec3<float> v = {1, 2, -1};
  expect_vec_near(cart_vector("r", v, cell), cart_vector("BL", v, cell), 1e-6);
  const vec3<float> d = cart_vector("d ", v, cell), bld = cart_vector("BLD", v, cell);
  // The two frames may differ by a rotation, so only squared lengths are compared, here about 188.
  EXPECT_NEAR(bld[0] * bld[0] + bld[1] * bld[1] + bld[2] * bld[2], d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1e-3);
  // Codes are taken all in upper or all in lower case; the mixed "Bl" matches none and gives the
  // null vector.
  EXPECT_EQ(cart_vector("Bl", v, cell), (vec3<float>{}));
  const vec3<float> u = cart_u_vector("bl", v, cell);
  EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0f, 1e-6);
  // A null vector has no direction and comes back as zeros instead of being divided by its length.
  EXPECT_EQ(cart_u_vector("D", {0, 0, 0}, cell), (vec3<float>{}));
}

TEST(RotMatrix, AxisAndDegenerateAxis) {
  expect_vec_near(times(rot_matrix({0, 0, 1}, 90), {1, 0, 0}), {0, 1, 0}, 1e-7);
  // A null axis falls back to z, hence the same result as the line above.
  expect_vec_near(times(rot_matrix({0, 0, 0}, 90), {1, 0, 0}), {0, 1, 0}, 1e-7);
  // About [111] by 120 degrees: x -> y -> z.
  expect_vec_near(times(rot_matrix({1, 1, 1}, 120), {1, 0, 0}), {0, 1, 0}, 1e-6);
  // An axis along c of a monoclinic cell in crystal components.
  const Cell_Type cell = make_cell(5, 6, 7, 90, 100, 90);
  // In this frame c lies along z, so [0 0 1] in crystal components is (0, 0, 7) in Cartesian ones;
  // only the direction of the axis counts.
  expect_matrix_near(rot_matrix({0, 0, 1}, 30, cell), rot_matrix({0, 0, 7}, 30), 1e-6);
}

TEST(ChangeSetting, IdentityDoublingAndItColumns) {
  const Cell_Type cell = make_cell(5.3f, 6.1f, 7.7f, 81, 97, 103);
  Cell_Type same, doubled, it;
  change_setting_cell(cell, identity3(), same);
  // Without "IT" the rows of the matrix are the new axes: the first row gives a' = 2a.
  change_setting_cell(cell, rows<float>({2, 0, 0}, {0, 1, 0}, {0, 0, 1}), doubled);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(same.lengths[i], cell.lengths[i], 1e-5);
    EXPECT_NEAR(same.angles[i], cell.angles[i], 1e-3);
    EXPECT_NEAR(doubled.angles[i], cell.angles[i], 1e-3);
  }
  EXPECT_NEAR(doubled.lengths[0], 2 * 5.3f, 1e-5);
  // With "IT" the columns are the new axes, so a' = a + b, about 7.12 long; read by rows, a' would
  // be a itself, 5.3.
  change_setting_cell(cell, rows<float>({1, 0, 0}, {1, 1, 0}, {0, 0, 1}), it, "IT");
  const vec3<float> apb = cart_vector("d", {1, 1, 0}, cell);
  EXPECT_NEAR(it.lengths[0], std::sqrt(apb[0] * apb[0] + apb[1] * apb[1] + apb[2] * apb[2]), 1e-5);
}

TEST(PrimitiveCell, CentredCubicCells) {
  const Cell_Type f = make_cell(4, 4, 4, 90, 90, 90);
  Cell_Type p;
  mat3<float> t{};
  get_primitive_cell(" F", f, p, t);
  for (int i = 0; i < 3; ++i) {
    // The primitive axes are half face diagonals, 4 / sqrt(2) = 2.8284, at 60 degrees to each
    // other; the volume is a quarter of 64.
    EXPECT_NEAR(p.lengths[i], 2.8284f, 1e-4);
    EXPECT_NEAR(p.angles[i], 60.0f, 1e-3);
  }
  EXPECT_NEAR(p.volume, 16.0f, 1e-3);
  get_primitive_cell("i", f, p, t);
  // Body centring keeps a and b and replaces c by half the body diagonal, 4 * sqrt(3) / 2 =
  // 3.4641, whose components are the third row of t.
  EXPECT_NEAR(p.lengths[0], 4.0f, 1e-5);
  EXPECT_NEAR(p.lengths[1], 4.0f, 1e-5);
  EXPECT_NEAR(p.lengths[2], 3.4641f, 1e-4);
  EXPECT_FLOAT_EQ(t(3, 1), 0.5f);
  get_primitive_cell("P", f, p, t);
  EXPECT_EQ(t, identity3());
  EXPECT_EQ(p.GD, f.GD);
}

TEST(TransformationSearch, TriclinicSelfAndDoubledCell) {
  const Cell_Type cell = make_cell(5.3f, 6.1f, 7.7f, 81, 97, 103);
  mat3<float> trm{};
  bool ok = false;
  get_transfm_matrix(cell, cell, trm, ok);
  EXPECT_TRUE(ok);
  // Minus the identity gives the same lengths and angles, but the search has to return the
  // identity.
  EXPECT_EQ(trm, identity3());
  // A cell with c' = a + c is found by a unimodular matrix reproducing it.
  Cell_Type other;
  const mat3<float> m = rows<float>({1, 0, 0}, {0, 1, 0}, {1, 0, 1});
  change_setting_cell(cell, m, other);
  get_transfm_matrix(cell, other, trm, ok);
  ASSERT_TRUE(ok);
  Cell_Type check;
  change_setting_cell(cell, trm, check);
  // Only the lengths are compared, c' = a + c being about 8.80, so another matrix that reproduces
  // them within 0.3 passes too.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(check.lengths[i], other.lengths[i], 0.3);
}

TEST(CrystalFamily, Table) {
  struct row_case {
    std::array<float, 6> p;
    const char* family;
    const char* system;
  };
  // Family and system differ only in the rhombohedral row, three equal edges and three equal
  // angles that are not right: its family is Hexagonal, its system Trigonal.
  const row_case cases[] = {{{5, 5, 5, 90, 90, 90}, "Cubic", "Cubic"},
                            {{5, 5, 7, 90, 90, 120}, "Hexagonal", "Hexagonal"},
                            {{5, 5, 5, 80, 80, 80}, "Hexagonal", "Trigonal"},
                            {{5, 6, 7, 90, 100, 90}, "Monoclinic", "Monoclinic"},
                            {{5, 5, 7, 90, 90, 90}, "Tetragonal", "Tetragonal"},
                            {{5, 6, 7, 90, 90, 90}, "Orthorhombic", "Orthorhombic"},
                            {{5, 6, 7, 81, 97, 103}, "Triclinic", "Triclinic"}};
  for (const row_case& c : cases) {
    // Clears an error left by an earlier call, so that the flag checked below belongs to this row.
    init_err_crys();
    const Cell_Type cell = make_cell(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    // The family starts filled to show that the call replaces the old text.
    std::string family = "x", symbol, system;
    get_cryst_family(cell, family, symbol, system);
    EXPECT_FALSE(crys_error_flag) << c.family;
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(system, c.system);
  }
  // Right angles with a = c but not b fit no row: the tetragonal case needs its equal edges to be
  // a and b.
  const Cell_Type bad = make_cell(5, 6, 5, 90, 90, 90);
  std::string family, symbol, system;
  get_cryst_family(bad, family, symbol, system);
  EXPECT_TRUE(crys_error_flag);
  // The message is compared letter for letter, spelling included, after its padding is trimmed.
  EXPECT_EQ(trimmed(crys_error_message), " Error obtaining Crystal Familiy");
  EXPECT_TRUE(family.empty() && symbol.empty() && system.empty());
}
