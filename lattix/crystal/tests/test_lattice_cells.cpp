// Zone bases, lattice twofold axes and conventional cells.
#include <cmath>

#include "crystal_test_support.h"
#include "latx_crystal_metrics.h"

using namespace latx_crystal_metrics;
using namespace crystal_test;

TEST(ZoneBasis, OrthogonalCellAndEmptySearch) {
  const Cell_Type cell = make_cell(6, 5, 4, 90, 90, 90);
  Zone_Basis_Type zone;
  bool ok = false;
  get_basis_from_uvw(1.0f, {0, 0, 1}, cell, zone, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(zone.layer, 0);
  EXPECT_EQ(zone.uvw, (vec3<int>{0, 0, 1}));
  EXPECT_EQ(zone.basis1, (vec3<int>{1, 0, 0}));
  EXPECT_EQ(zone.basis2, (vec3<int>{0, 1, 0}));

  // In this mode a larger first argument narrows the search: 1 finds a basis, 100 finds none. The
  // basis from the previous call is then replaced by fixed vectors, so ok has to be checked before
  // the basis is used.
  get_basis_from_uvw(100.0f, {0, 0, 1}, cell, zone, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(zone.basis1, (vec3<int>{71, 121, 113}));
  EXPECT_EQ(zone.basis2, (vec3<int>{117, 91, -111}));
}

TEST(ZoneBasis, BasisVectorsArePerpendicularToTheZoneAxis) {
  const Cell_Type cell = make_cell(5.3f, 6.1f, 7.7f, 81, 97, 103);
  const vec3<int> uvw = {1, -2, 3};
  Zone_Basis_Type zone;
  bool ok = false;
  get_basis_from_uvw(0.5f, uvw, cell, zone, ok);
  ASSERT_TRUE(ok);
  for (const vec3<int>& b : {zone.basis1, zone.basis2}) {
    // The product hu + kv + lw needs no metric, so it is an exact integer zero even in this
    // triclinic cell; (2 1 0) with [1 -2 3] gives 2 - 2 + 0.
    EXPECT_EQ(b[0] * uvw[0] + b[1] * uvw[1] + b[2] * uvw[2], 0);
    const int negative = (b[0] < 0) + (b[1] < 0) + (b[2] < 0);
    // A vector and its opposite serve equally well, so the one with fewer negative indices is
    // kept: (-2 -1 0) would become (2 1 0).
    EXPECT_LE(negative, 1);
  }
  // With mode: direct vectors of the lattice plane (1 -2 3).
  const bool mode = true;
  // The mode is an optional pointer, so it needs a named variable; leaving it out selects the
  // default search.
  get_basis_from_uvw(20.0f, uvw, cell, zone, ok, &mode);
  ASSERT_TRUE(ok);
  EXPECT_EQ(zone.basis1[0] * uvw[0] + zone.basis1[1] * uvw[1] + zone.basis1[2] * uvw[2], 0);
}

TEST(TwofoldAxes, CubicPrimitiveGivesNineAxesAndPrimitiveCell) {
  const Cell_Type cell = make_cell(4, 4, 4, 90, 90, 90);
  Twofold_List_Type list;
  get_twofold_axes(cell, 3.0f, list);
  ASSERT_EQ(list.n_axes, 9);
  // The list carries its tolerance along, because get_conventional_cell receives the list and not
  // the value.
  EXPECT_FLOAT_EQ(list.tolerance, 3.0f);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(list.length(k), 4.0f, 1e-5);
  // The three cell edges come first, then the six face diagonals of length 4 * sqrt(2), about
  // 5.657.
  for (int k = 4; k <= 9; ++k) EXPECT_NEAR(list.length(k), 4.0f * std::sqrt(2.0f), 1e-4);
  for (int k = 2; k <= 9; ++k) EXPECT_LE(list.length(k - 1), list.length(k));
  // Entries are counted from 1, and those beyond n_axes stay zero.
  EXPECT_EQ(list.length(10), 0.0f);

  Cell_Type conv;
  mat3<int> tr{};
  std::string message;
  bool ok = false;
  get_conventional_cell(list, conv, tr, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Cubic, Primitive cell");
  EXPECT_EQ(latx_math_3d::determ_a_i(tr), 1);
  EXPECT_NEAR(conv.lengths[0], 4.0f, 1e-4);
  EXPECT_NEAR(conv.angles[2], 90.0f, 1e-3);
}

TEST(TwofoldAxes, CubicFFromItsPrimitiveCell) {
  Cell_Type f = make_cell(4, 4, 4, 90, 90, 90), p;
  mat3<float> t{};
  // The primitive cell of an F lattice has edges 4 / sqrt(2), about 2.83, and angles of 60
  // degrees, so the cubic symmetry must be found again from its axes.
  get_primitive_cell("F", f, p, t);
  Twofold_List_Type list;
  get_twofold_axes(p, 3.0f, list);
  ASSERT_EQ(list.n_axes, 9);
  Cell_Type conv;
  mat3<int> tr{};
  std::string message;
  bool ok = false;
  get_conventional_cell(list, conv, tr, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Cubic, F-centred cell");
  // The determinant is the number of lattice points in the conventional cell: the volumes are 64
  // and 16, hence 4.
  EXPECT_EQ(latx_math_3d::determ_a_i(tr), 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(conv.lengths[i], 4.0f, 1e-3);
    EXPECT_NEAR(conv.angles[i], 90.0f, 1e-2);
  }
}

TEST(TwofoldAxes, OrthorhombicCellSortedByLength) {
  const Cell_Type cell = make_cell(7, 5, 6, 90, 90, 90);
  Twofold_List_Type list;
  get_twofold_axes(cell, 3.0f, list);
  ASSERT_EQ(list.n_axes, 3);
  Cell_Type conv;
  mat3<int> tr{};
  std::string message;
  bool ok = false;
  get_conventional_cell(list, conv, tr, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Orthorhombic, Primitive cell");
  EXPECT_NEAR(conv.lengths[0], 5.0f, 1e-4);
  EXPECT_NEAR(conv.lengths[1], 6.0f, 1e-4);
  EXPECT_NEAR(conv.lengths[2], 7.0f, 1e-4);
  // Sorting (7, 5, 6) into (5, 6, 7) is a cyclic exchange of the axes, so the determinant stays +1
  // and the cell right-handed.
  EXPECT_EQ(latx_math_3d::determ_a_i(tr), 1);
}

TEST(TwofoldAxes, MonoclinicAndHexagonal) {
  Twofold_List_Type list;
  Cell_Type conv;
  mat3<int> tr{};
  std::string message;
  bool ok = false;
  get_twofold_axes(make_cell(5, 6, 7, 90, 100, 90), 3.0f, list);
  ASSERT_EQ(list.n_axes, 1);
  get_conventional_cell(list, conv, tr, message, ok);
  EXPECT_TRUE(ok);
  // The comparison is exact, and this message has a small p where the other systems have a capital
  // one.
  EXPECT_EQ(message, "Monoclinic, primitive cell");
  EXPECT_GE(conv.angles[1], 90.0f);
  // An equal volume, 5 * 6 * 7 * sin 100 or about 206.8, shows that the cell is still primitive,
  // whichever a and c were chosen.
  EXPECT_NEAR(conv.volume, make_cell(5, 6, 7, 90, 100, 90).volume, 1e-2);

  get_twofold_axes(make_cell(4, 4, 6, 90, 90, 120), 3.0f, list);
  // The same list is filled again, so the count must start afresh: six axes in the basal plane and
  // one along c.
  ASSERT_EQ(list.n_axes, 7);
  get_conventional_cell(list, conv, tr, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Hexagonal, Primitive cell");
  EXPECT_NEAR(conv.angles[2], 120.0f, 1e-2);
}

TEST(TwofoldAxes, WrongNumberOfAxes) {
  Twofold_List_Type list;
  // No lattice has four twofold axes; the possible counts are 0, 1, 3, 5, 7 and 9.
  list.n_axes = 4;
  Cell_Type conv;
  mat3<int> tr{};
  std::string message;
  // Starting from true shows that the failing call itself clears the flag.
  bool ok = true;
  get_conventional_cell(list, conv, tr, message, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!   4");
  // On failure the transformation is the identity, not the zero matrix it started as.
  EXPECT_EQ(tr, (rows<int>({1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
}
