// The viewer's small geometry: element colours and radii, direction angles,
// quaternions against rotation matrices, the trackball, the viewport, the
// box with its centre and extent, the cell frame and the drawing quality.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "latx_crystal_metrics.h"
#include "tdw_scene_testing.h"
#include "tdw_box.h"
#include "tdw_cell.h"
#include "tdw_elements.h"
#include "tdw_quaternions.h"
#include "tdw_shapes.h"
#include "tdw_view.h"

namespace {

using latx_math_3d::mat3;
using latx_math_3d::vec3;
using namespace tdw_quaternions;
namespace el = tdw_elements;
namespace doc = tdw_document;

// Element (r, c) of a 4 x 4 matrix, from 1.
float at(const matrix4& m, int r, int c) { return m[static_cast<std::size_t>(4 * (c - 1) + r - 1)]; }

// The 3 x 3 product a b of the rotation parts.
mat3<float> product(const matrix4& a, const matrix4& b) {
  // The braces set all elements to zero, which the sums below rely on.
  mat3<float> p{};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= 3; ++k) p(r, c) += at(a, r, k) * at(b, k, c);
  return p;
}

// Colour and radius have separate defaults: Ne has its own radius but the grey colour, while Au
// has its own colour but radius 1. Matching is by exact form, so Fe and FE are found and fe is
// not; a trailing blank is accepted, but a charge or digit after the symbol is not.
TEST(TdwElements, SymbolsTakeTheirRowByExactFormAndTheRestTheDefaults) {
  struct Case {
    const char* symbol;
    el::colour4 colour;
    float radius;
  };
  const el::colour4 grey = {0.5f, 0.5f, 0.5f, 1.0f};
  for (const Case& c : {Case{"Fe", {0.62f, 0.31f, 0.01f, 1.0f}, 0.75f}, Case{"FE", {0.62f, 0.31f, 0.01f, 1.0f}, 0.75f},
                        Case{"fe", grey, 1.0f}, Case{"fE", grey, 1.0f}, Case{"RB", {0.55f, 0.05f, 0.59f, 1.0f}, 1.70f},
                        Case{"O ", {0.80f, 0.10f, 0.10f, 1.0f}, 1.26f}, Case{"O", {0.80f, 0.10f, 0.10f, 1.0f}, 1.26f},
                        Case{"O2", grey, 1.0f}, Case{"O-", grey, 1.0f}, Case{"Ne", grey, 0.38f},
                        Case{"Au", {0.55f, 0.45f, 0.59f, 1.0f}, 1.0f}, Case{"  ", grey, 1.0f}, Case{"Xx", grey, 1.0f},
                        Case{"Rn", {0.35f, 0.35f, 0.59f, 1.0f}, 1.20f}, Case{"H ", {0.8f, 0.8f, 0.8f, 1.0f}, 0.37f}}) {
    EXPECT_EQ(el::element_colour(c.symbol), c.colour) << c.symbol;
    EXPECT_EQ(el::element_radius(c.symbol), c.radius) << c.symbol;
  }
}

TEST(TdwElements, DirectionAnglesTurnTheXAxisOntoTheVector) {
  struct Case {
    vec3<float> v;
    el::Direction_Angles d;
  };
  // For a vector along z the azimuth is undefined and given as 0. The zero vector has length 0 and
  // elevation 90 by convention, so callers get finite angles for it.
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 90}}, Case{{0, 0, -2}, {2, 0, -90}}, Case{{1, 1, 0}, {1.4142135f, 45, 0}},
                        Case{{-1, 0, 0}, {1, 180, 0}}}) {
    const el::Direction_Angles d = el::direction_angles(c.v);
    EXPECT_NEAR(d.r, c.d.r, 1e-6);
    EXPECT_NEAR(d.azimuth, c.d.azimuth, 1e-4);
    EXPECT_NEAR(d.elevation, c.d.elevation, 1e-4);
  }
  // Rotating (r, 0, 0) by the azimuth about z and then by minus the elevation about y gives v.
  const vec3<float> v = {1.0f, -2.0f, 2.0f};
  // Here r = 3, the elevation is about 41.8 degrees and the azimuth about -63.4. The horizontal
  // part, 2.236, then splits into x = 1 and y = -2.
  const el::Direction_Angles d = el::direction_angles(v);
  const float az = d.azimuth * 0.017453292f, elv = d.elevation * 0.017453292f;
  const vec3<float> tilted = {d.r * std::cos(elv), 0.0f, d.r * std::sin(elv)};  // -elevation about y
  EXPECT_NEAR(tilted[0] * std::cos(az), v[0], 1e-5);
  EXPECT_NEAR(tilted[0] * std::sin(az), v[1], 1e-5);
  EXPECT_NEAR(tilted[2], v[2], 1e-5);
  // A zero vector comes back unchanged instead of being divided by its length.
  EXPECT_EQ(el::unit_vector({0, 0, 0}), (vec3<float>{0, 0, 0}));
}

// The product p q must turn a vector by q first and then by p, as the matrix product does. The two
// axes differ and neither has unit length, so a swapped order or a missing normalisation would
// show.
TEST(TdwQuaternions, ComposingQuaternionsMultipliesTheirMatrices) {
  const quaternion p = axis_angle_to_quaternion(37.0f, {1.0f, -2.0f, 0.5f});
  const quaternion q = axis_angle_to_quaternion(-112.0f, {0.3f, 0.4f, -1.0f});
  const mat3<float> expected = product(quaternion_to_matrix(p), quaternion_to_matrix(q));
  const matrix4 composed = quaternion_to_matrix(quaternion_product(p, q));
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(at(composed, r, c), expected(r, c), 2e-6) << r << c;
  EXPECT_EQ(at(composed, 4, 4), 1.0f);
  // The matrix of a quarter turn about z takes x to y.
  const matrix4 quarter = quaternion_to_matrix({0.70710677f, 0.0f, 0.0f, 0.70710677f});
  // Row 2 of column 1 is the y component of the turned x axis. The transposed matrix would give -1
  // here, so this fixes the sense of rotation as well as the layout.
  EXPECT_NEAR(at(quarter, 2, 1), 1.0f, 1e-6);
  EXPECT_NEAR(at(quarter, 1, 1), 0.0f, 1e-6);
}

TEST(TdwQuaternions, AxisAndAngleRoundTrip) {
  // The axis has length 2 and is normalised first; the result is cos 45 and sin 45 degrees, both
  // 0.7071.
  const quaternion q = axis_angle_to_quaternion(90.0f, {0.0f, 0.0f, 2.0f});
  EXPECT_NEAR(q[0], 0.70710677f, 1e-7);
  EXPECT_NEAR(q[3], 0.70710677f, 1e-7);
  // Without an axis there is no rotation, whatever the angle.
  EXPECT_EQ(axis_angle_to_quaternion(30.0f, {0.0f, 0.0f, 0.0f}), identity_quaternion);
  // The start value of -1 is no valid result, so a call that left the angle alone would fail the
  // check.
  float angle = -1.0f;
  vec3<float> axis{};
  quaternion_to_axis_angle(axis_angle_to_quaternion(120.0f, {1.0f, 1.0f, 1.0f}), angle, axis);
  EXPECT_NEAR(angle, 120.0f, 1e-4);
  for (float a : axis) EXPECT_NEAR(a, 0.57735f, 1e-5);
  quaternion_to_axis_angle(identity_quaternion, angle, axis);
  // The identity has no axis of its own, so both the angle and the axis are returned as zero.
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (vec3<float>{0, 0, 0}));
  EXPECT_EQ(quaternion_product({0, 1, 0, 0}, {0, 1, 0, 0}), (quaternion{-1, 0, 0, 0}));
}

TEST(TdwView, TheTrackballMapsThePointerAndItsDragsToRotations) {
  using tdw_view::trackball_point;
  EXPECT_EQ(trackball_point(400, 300, 800, 600), (vec3<float>{0, 0, 1}));
  EXPECT_EQ(trackball_point(800, 300, 800, 600), (vec3<float>{1, 0, 0}));
  // The corner maps to (1, 1), outside the unit disc. It is scaled back to the rim, 1 / 1.4142 =
  // 0.7071 on both axes, with z = 0. The pointer's y runs downwards, so the top edge gives a
  // positive y.
  const vec3<float> corner = trackball_point(800, 0, 800, 600);
  EXPECT_NEAR(corner[0], 0.70710677f, 1e-7);
  EXPECT_NEAR(corner[1], 0.70710677f, 1e-7);
  EXPECT_EQ(corner[2], 0.0f);
  EXPECT_EQ(trackball_point(2000, -50, 800, 600), corner) << "clamped to the area";
  // From the centre to the middle of the right edge: 159.1 degrees about y.
  const quaternion q = tdw_view::trackball_rotation({0, 0, 1}, {1, 0, 0});
  float angle = 0.0f;
  vec3<float> axis{};
  quaternion_to_axis_angle(q, angle, axis);
  EXPECT_NEAR(angle, 159.1f, 0.05f);
  EXPECT_NEAR(axis[1], 1.0f, 1e-5);
  // A drag of zero length, and one between opposite points, whose axis is undefined, turn nothing.
  EXPECT_EQ(tdw_view::trackball_rotation({0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}), identity_quaternion);
  // The distance of 2 would ask for 225 degrees, but the cross product of opposite points is zero
  // and gives no axis.
  EXPECT_EQ(tdw_view::trackball_rotation({1, 0, 0}, {-1, 0, 0}), identity_quaternion);
}

TEST(TdwView, TheViewportIsASquareOfTheLongerSideMovedByThePan) {
  // This test does not use the scene fixture, yet the drawing size and the pan are shared state.
  // It therefore resets them before it starts and again at the end, so other tests do not inherit
  // them.
  tdw_testing::reset_scene();
  tdw_view::drawing_width = 800;
  tdw_view::drawing_height = 600;
  tdw_view::Viewport v = tdw_view::frame_viewport();
  // The side is the longer one, 800, and centring gives y = (600 - 800) / 2 = -100; the square
  // extends past the area above and below.
  EXPECT_EQ((std::array<int, 3>{v.x, v.y, v.side}), (std::array<int, 3>{0, -100, 800}));
  tdw_view::drawing_width = 600;
  tdw_view::drawing_height = 800;
  // The pointer moves 20 pixels right and from y = 10 up to 5. Pointer y runs downwards and the
  // pan upwards, so the pan becomes (20, 5).
  tdw_view::pan_view(10, 10, 30, 5);
  v = tdw_view::frame_viewport();
  EXPECT_EQ((std::array<int, 3>{v.x, v.y, v.side}), (std::array<int, 3>{-100 + 20, 0 + 5, 800}));
  tdw_testing::reset_scene();
}

using TdwBox = tdw_testing::Scene;

TEST_F(TdwBox, TheBoxCentreAndExtentFollowTheBoxAndTheCell) {
  EXPECT_EQ(tdw_box::frac_to_cart({0.25f, 2.0f, -1.0f}), (vec3<float>{0.25f, 2.0f, -1.0f})) << "no cell yet";
  EXPECT_TRUE(tdw_box::inside_box({1.15f, 0.0f, 0.0f})) << "made on first use, faces inside";
  // The literal is about one float step above the limit, so the comparison with the face has no
  // tolerance.
  EXPECT_FALSE(tdw_box::inside_box({1.1500001f, 0.0f, 0.0f}));
  EXPECT_FALSE(tdw_box::inside_box({std::nanf(""), 0.0f, 0.0f}));
  EXPECT_NEAR(tdw_box::box_extent, 1.3, 1e-6);
  tdw_cell::set_cell_frame({5, 6, 7}, {90, 90, 120});
  // The default box spans 1.3 cells along each axis, and the longest edge is 7, so the extent is
  // 1.3 x 7 = 9.1. Setting the cell has to refresh the extent without a separate call.
  EXPECT_NEAR(tdw_box::box_extent, 9.1, 1e-5);
  const vec3<float> middle = tdw_box::frac_to_cart({0.5f, 0.5f, 0.5f});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tdw_box::box_centre[i], middle[i], 1e-5);
  const doc::Cell_Object& cell = *doc::cell_object;
  // The second column is the b axis: 6 cos 120 = -3 along x and 6 sin 120 = 5.196 along y. The
  // volume is 5 x 6 x 7 x 0.866 = 181.865.
  EXPECT_NEAR(cell.M(1, 2), -3.0f, 1e-5);
  EXPECT_NEAR(cell.M(2, 2), 5.196152f, 1e-5);
  EXPECT_NEAR(cell.volume, 181.865f, 1e-2);
  // The independent metric of the library gives the same volume.
  latx_crystal_metrics::Cell_Type metric;
  latx_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 90, 120}, metric);
  EXPECT_NEAR(cell.volume, metric.volume, 1e-2);
  tdw_view::set_box_limits(1.0f, 0.0f, 0.0f, -1.0f, 0.0f, -1.0f);
  EXPECT_LT(tdw_box::box_extent, 0.0) << "stored as given; all three differences negative";
  EXPECT_TRUE(tdw_box::box_changed);
}

// Each refused cell must leave the 4 angstrom cube in place. The cases are a zero angle, a
// negative length, three angles whose sum of 450 exceeds 360, and an angle of 180; the angles
// among them span no volume.
TEST_F(TdwBox, CellsThatDoNotExistChangeNothing) {
  tdw_cell::set_cell_frame({4, 4, 4}, {90, 90, 90});
  ASSERT_TRUE(doc::cell_object);
  EXPECT_NEAR(doc::cell_object->M(1, 1), 4.0f, 1e-6);
  EXPECT_NEAR(doc::cell_object->M(1, 2), 0.0f, 1e-6);
  for (const auto& [lengths, angles] : {std::pair<vec3<float>, vec3<float>>{{5, 5, 5}, {90, 90, 0}},
                                       {{5, -1, 5}, {90, 90, 90}}, {{5, 5, 5}, {150, 150, 150}},
                                       {{5, 5, 5}, {90, 90, 180}}}) {
    tdw_cell::set_cell_frame(lengths, angles);
    EXPECT_EQ(doc::cell_object->lengths, (vec3<float>{4, 4, 4}));
  }
  EXPECT_EQ(tdw_cell::axes_object->origin, (vec3<float>{-0.3f, -0.3f, -0.3f}));
}

TEST_F(TdwBox, EveryBuildStopsAtItsLimitsWhateverTheBox) {
  tdw_view::set_box_limits(-1e30f, 1e30f, 0.3f, 0.31f, std::nanf(""), 5.0f);
  const tdw_box::Translation_Range t = tdw_box::box_translations(-1, 1);
  // The limit is first held to max_box_cells and the margin of one cell is added afterwards, so
  // the range can exceed the maximum by that margin.
  EXPECT_EQ(t.first[0], -tdw_box::max_box_cells - 1);
  EXPECT_EQ(t.last[0], tdw_box::max_box_cells + 1);
  // The lower z limit becomes 0 and the margin of -1 is then added.
  EXPECT_EQ(t.first[2], -1) << "a limit that is not a number counts as 0";
  tdw_box::Copy_Budget budget("atoms");
  // The loop has no bound of its own and ends when the budget refuses. The count must reach
  // exactly the drawing limit, so the limit on tries may not stop it earlier here.
  long drawn = 0;
  while (budget.try_one() && budget.draw_one()) ++drawn;
  EXPECT_EQ(drawn, tdw_box::max_drawn_objects);
  EXPECT_NE(tdw_box::limit_message.find("atoms"), std::string::npos) << tdw_box::limit_message;
}

TEST_F(TdwBox, QualityAndArrowProportionsAreRefusedOutsideTheirRanges) {
  using namespace tdw_shapes;
  set_quality(5);
  set_quality(61);
  // Both 5 and 61 are out of range and leave the 20 slices that were there before; 60 is still
  // accepted.
  EXPECT_EQ(sphere_slices, 20);
  set_quality(60);
  EXPECT_EQ(sphere_slices, 60);
  EXPECT_EQ(cylinder_slices, 60);
  // Coarse quality uses fixed low counts that differ by shape, and full quality then gives the
  // arrows 60 slices, the number set before.
  set_coarse_quality();
  EXPECT_EQ(cylinder_slices, 2);
  EXPECT_EQ(sphere_slices, 6);
  set_full_quality();
  EXPECT_EQ(arrow_slices, 60);
  // Radii are given in hundredths, so 6 means 0.06. A head thinner than the shaft is refused, and
  // the same value is accepted once the shaft is down to 0.05, so the order of these calls
  // matters.
  set_head_radius(6);
  EXPECT_EQ(head_radius, 0.27) << "below the shaft of 0.07";
  set_shaft_radius(5);
  set_head_radius(6);
  EXPECT_NEAR(head_radius, 0.06, 1e-7);
  set_head_length(30);
  // The arrow has unit length, so a head of 30 hundredths leaves 0.7 for the shaft. The refused 96
  // leaves both parts as they were.
  EXPECT_NEAR(shaft_length, 0.7, 1e-7);
  set_head_length(96);
  EXPECT_NEAR(shaft_length, 0.7, 1e-7);
  EXPECT_NE(unit_sphere_list, 0u);
  // Asking OpenGL about a display list needs a current context, which the fixture has to provide.
  EXPECT_TRUE(glIsList(moment_arrow_list));
}

}  // namespace
