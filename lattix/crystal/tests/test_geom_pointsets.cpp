// Point sets, their orbits and images in a new cell; rotation axis and
// angle; an atom list rewritten for a new setting.
#include <cmath>

#include "geom_test_support.h"
#include "latx_geometry.h"
#include "suite_testing.h"

using namespace latx_geometry;
using namespace geom_test;
using crystal_test::rows;
using crystal_test::trimmed;

namespace {

// Builds a set whose capacity is exactly the number of points given, so nothing can be appended to
// it later. An empty list would fail the status check, since an allocation of zero points reports
// status 1.
Point_Set_Type points(std::initializer_list<vec3<float>> xs) {
  Point_Set_Type set;
  int status = -1;
  Allocate_Point_Set(static_cast<int>(xs.size()), set, status);
  EXPECT_EQ(status, 0);
  for (const vec3<float>& x : xs) {
    // The count is raised before it is used as an index because the set's arrays start at 1, while
    // each `x` starts at 0.
    ++set.num_points;
    set.labels(set.num_points) = "P" + std::to_string(set.num_points);
    set.labels(set.num_points).resize(12, ' ');
    for (int i = 1; i <= 3; ++i) set.coords(i, set.num_points) = x[i - 1];
  }
  return set;
}

}  // namespace

TEST(PointSets, AllocateKeepsCapacityAndClears) {
  Point_Set_Type set;
  int status = 0;
  // A request for no points is refused and leaves the arrays unallocated.
  Allocate_Point_Set(0, set, status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(set.labels.allocated());
  Allocate_Point_Set(5, set, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(set.coords.extent(2), 5);
  set.num_points = 2;
  set.tags(2) = 4;
  // Asking for 10 on a set that already holds 5 succeeds but only clears it: the extent stays 5,
  // so status 0 does not mean that 10 points fit.
  Allocate_Point_Set(10, set, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(set.tags.extent(1), 5);
  EXPECT_EQ(set.tags(2), 0);
  EXPECT_EQ(set.num_points, 0);
  EXPECT_EQ(set.labels(1), std::string(12, ' '));
  Deallocate_Point_Set(set);
  EXPECT_FALSE(set.coords.allocated());
  // Releasing a set that is already released must do no harm.
  Deallocate_Point_Set(set);
}

TEST(PointSets, OrbitNumbers) {
  // These corners differ by whole lattice translations, so they form one orbit even with the
  // identity as sole operator.
  Point_Set_Type corners = points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
  Assign_Orbit_Numbers(group("P 1"), corners);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(corners.tags(i), 1);
  // Rutile: Ti at 2a and O at 4f, listed mixed.
  Point_Set_Type mixed = points({{0, 0, 0}, {0.305f, 0.305f, 0}, {0.5f, 0.5f, 0.5f}, {0.805f, 0.195f, 0.5f}, {0.1f, 0.2f, 0.3f}});
  // Orbits are numbered by first appearance, so later members take an earlier number: (0.805,
  // 0.195, 0.5) is (1/2+x, 1/2-x, 1/2) with x = 0.305 and returns to orbit 2.
  Assign_Orbit_Numbers(group("P 42/m n m"), mixed);
  EXPECT_EQ(mixed.tags(1), 1);
  EXPECT_EQ(mixed.tags(2), 2);
  EXPECT_EQ(mixed.tags(3), 1);
  EXPECT_EQ(mixed.tags(4), 2);
  EXPECT_EQ(mixed.tags(5), 3);
}

TEST(PointSets, ImagesInANewCell) {
  const Point_Set_Type set = points({{0.25f, 0.5f, 0.5f}, {-0.25f, 0.1f, 1.2f}});
  Point_Set_Type same;
  int status = -1;
  Transform_Point_List(crystal_test::identity3(), {0, 0, 0}, set, same, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(same.num_points, 2);
  // The suffix is the running number in the new set, not the image's number within its point: P2
  // gives P2_2 here and ends at P2_4 in the doubled cell.
  EXPECT_EQ(trimmed(same.labels(2)), "P2_2");
  // Images are brought into the cell: -0.25 becomes 0.75 and 1.2 becomes 0.2.
  EXPECT_NEAR(same.coords(1, 2), 0.75f, 1e-6);
  EXPECT_NEAR(same.coords(3, 2), 0.2f, 1e-6);
  // Cell doubled along a: two images of each point, x/2 and (x+1)/2.
  Point_Set_Type doubled;
  Transform_Point_List(rows<float>({2, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0}, set, doubled, status);
  ASSERT_EQ(doubled.num_points, 4);
  EXPECT_NEAR(doubled.coords(1, 1), 0.125f, 1e-6);
  EXPECT_NEAR(doubled.coords(1, 2), 0.625f, 1e-6);
  EXPECT_EQ(trimmed(doubled.labels(4)), "P2_4");
  // A singular matrix leaves the new set as it was.
  Point_Set_Type untouched;
  Transform_Point_List(rows<float>({1, 0, 0}, {1, 0, 0}, {0, 0, 1}), {0, 0, 0}, set, untouched, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(untouched.num_points, 0);
  EXPECT_FALSE(untouched.labels.allocated());
}

TEST(RotationAxisAngle, IdentityQuarterTurnAndTwofolds) {
  vec3<float> axis{};
  float angle = -1;
  Rotation_Axis_Angle(crystal_test::identity3(), axis, angle);
  EXPECT_FLOAT_EQ(angle, 0.0f);
  crystal_test::expect_vec_near(axis, {0, 0, 0}, 0);
  // The axis is not normalised, so callers may rely on its direction only. Here -2 equals m12 -
  // m21 = -1 - 1.
  Rotation_Axis_Angle(rows<float>({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), axis, angle);
  EXPECT_NEAR(angle, 90.0f, 1e-4);
  crystal_test::expect_vec_near(axis, {0, 0, -2}, 1e-6);
  // For a twofold turn the matrix is symmetric and the differences of its off-diagonal terms
  // vanish, so the axis cannot come from them; the expected components equal sqrt(1 + m_ii), here
  // sqrt(2) along z.
  Rotation_Axis_Angle(rows<float>({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), axis, angle);
  EXPECT_NEAR(angle, 180.0f, 1e-4);
  crystal_test::expect_vec_near(axis, {0, 0, std::sqrt(2.0f)}, 1e-6);
  Rotation_Axis_Angle(rows<float>({0, 1, 0}, {1, 0, 0}, {0, 0, -1}), axis, angle);
  crystal_test::expect_vec_near(axis, {1, 1, 0}, 1e-6);
  // Rounding puts (trace - 1) / 2 slightly above 1, outside the domain of acos; the angle must
  // still be 0, not NaN.
  Rotation_Axis_Angle(rows<float>({1.0000002f, 0, 0}, {0, 1.0000002f, 0}, {0, 0, 1.0000002f}), axis, angle);
  EXPECT_FLOAT_EQ(angle, 0.0f);
}

TEST(NewSetting, SameGroupSubgroupAndDoubledCell) {
  const cs::Space_Group_Type p42 = group("P 42/m n m");
  const Cell_Type cell = crystal_test::make_cell(4.594f, 4.594f, 2.959f, 90, 90, 90);
  latx_atoms::Atom_Orbit_List_Type orbits;
  latx_atoms::Set_Atom_Orbits(p42, cell, atom_list({{"Ti", {0, 0, 0}}, {"O1_a", {0.305f, 0.305f, 0}}}), orbits);
  latx_atoms::Atom_List_Type same;
  Transform_Atoms_To_Setting(p42, orbits, crystal_test::identity3(), {0, 0, 0}, same);
  ASSERT_EQ(same.natoms, 2);
  // The label loses its part from the underscore on.
  EXPECT_EQ(trimmed(same.atoms(2).label), "O1");
  EXPECT_EQ(same.atoms(2).site_mult, 4);
  // Occupancy is the site multiplicity over that of the general position, 4/16 here; in P 1 it is
  // 1/1.
  EXPECT_FLOAT_EQ(same.atoms(2).occ, 0.25f);
  // In P 1 every position is an orbit of its own: Ti, Tia, then O1, O1a, O1b, O1c.
  latx_atoms::Atom_List_Type p1;
  Transform_Atoms_To_Setting(group("P 1"), orbits, crystal_test::identity3(), {0, 0, 0}, p1);
  ASSERT_EQ(p1.natoms, 2 + 4);
  EXPECT_EQ(trimmed(p1.atoms(2).label), "Tia");
  EXPECT_EQ(trimmed(p1.atoms(5).label), "O1b");
  EXPECT_FLOAT_EQ(p1.atoms(6).occ, 1.0f);
  // Doubled along a (rows of mat): 4 Ti and 8 O in P 1.
  latx_atoms::Atom_List_Type doubled;
  const bool debug = true;
  std::vector<std::string> trace;
  {
    // The trace is written to the current directory, so it must be read before this scratch
    // directory goes out of scope.
    const suite_testing::in_scratch_dir cd;
    Transform_Atoms_To_Setting(group("P 1"), orbits, rows<float>({2, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0},
                               doubled, std::nullopt, &debug);
    trace = read_lines("similar_debug.lis");
  }
  EXPECT_EQ(doubled.natoms, 4 + 8);
  ASSERT_GT(trace.size(), 3u);
  EXPECT_EQ(trace[0], "  Debugging SIMILAR calculations  ");
  EXPECT_EQ(trace[3], "   1  Atom: Ti           at (  0.0000  0.0000  0.0000) trasform to (  0.0000  0.0000  0.0000)");
  // A singular matrix only sets the error state.
  init_err_geom();
  Transform_Atoms_To_Setting(p42, orbits, rows<float>({1, 0, 0}, {1, 0, 0}, {0, 0, 1}), {0, 0, 0}, same);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_EQ(trimmed(geom_error_message), "Inversion Matrix Failed on: Change_Setting_SG");
  // `same` held two atoms from the first call, so a failed call does not preserve the list passed
  // in.
  EXPECT_EQ(same.natoms, 0);
}
