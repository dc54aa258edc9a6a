// Rotations, coordinate conversions and polyhedron geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "latx_math_3d.h"

using namespace latx_math_3d;

namespace {

constexpr double pi = std::numbers::pi;

// A vertex list with the given first row and column numbers.
latx::barray2<float> vertex_list(const std::vector<vec3<float>>& points, int first_row = 1,
                                 int first_col = 1) {
  const int n = static_cast<int>(points.size());
  // Bounds are inclusive at both ends: three rows for x, y, z and one column per point. Eight
  // points with first_row 0 and first_col -3 fill rows 0 to 2 and columns -3 to 4.
  latx::barray2<float> v(latx::bounds{first_row, first_row + 2},
                         latx::bounds{first_col, first_col + n - 1});
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) v(first_row + i, first_col + k) = points[k][i];
  return v;
}

std::vector<vec3<float>> cube_corners() {
  std::vector<vec3<float>> c;
  for (float x : {0.0f, 1.0f})
    for (float y : {0.0f, 1.0f})
      for (float z : {0.0f, 1.0f}) c.push_back({x, y, z});
  return c;
}

// Opposite vertices are neighbours in the list, and all lie at distance 1 from the origin, which
// is therefore both the mean and the centre of the sphere through them.
const std::vector<vec3<float>> octahedron{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

float distance(const vec3<float>& a, const vec3<float>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Drops the trailing blanks that pad the library's message. For a message of blanks alone the
// search returns npos, npos + 1 wraps to 0 and the result is empty.
std::string message() { return err_math3d_mess.substr(0, err_math3d_mess.find_last_not_of(' ') + 1); }

void expect_near(const vec3<float>& a, const vec3<float>& b, float tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i + 1;
}

}  // namespace

TEST(Math3dRotations, QuarterTurnsAndInverse) {
  // The three turns fix the sense of rotation: a positive angle takes x to y about z, y to z about
  // x, and z to x about y.
  expect_near(rotate_oz({1, 0, 0}, 90), {0, 1, 0}, 1e-7f);
  expect_near(rotate_ox({0, 1, 0}, 90), {0, 0, 1}, 1e-7f);
  expect_near(rotate_oy({0, 0, 1}, 90), {1, 0, 0}, 1e-7f);

  const vec3<float> v{0.3f, -1.2f, 2.5f};
  using rotation = vec3<float> (*)(const vec3<float>&, float);
  // Naming the pointer type gives the list a single element type, so one loop covers the three
  // axes. A rotation must keep the length and be undone by the opposite angle.
  for (rotation rot : {rotation{rotate_ox}, rotation{rotate_oy}, rotation{rotate_oz}}) {
    const vec3<float> w = rot(v, 37.5f);
    EXPECT_NEAR(distance(w, {0, 0, 0}), distance(v, {0, 0, 0}), 1e-5f);
    expect_near(rot(w, -37.5f), v, 1e-5f);
  }
}

TEST(Math3dConversions, SphericalEdgeCases) {
  // Starting from -1 shows that the zeros expected for the origin are really written, not left
  // over.
  float r = -1, theta = -1, phi = -1;
  get_spheric_coord_sp({0, 0, 0}, r, theta, phi);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_EQ(phi, 0.0f);

  // On the z axis the azimuth has no defined value and is reported as 0. The polar angle is pi on
  // the negative side, or 180 once a degree mode is given.
  get_spheric_coord_sp({0, 0, -2}, r, theta, phi);
  EXPECT_FLOAT_EQ(r, 2.0f);
  EXPECT_FLOAT_EQ(theta, static_cast<float>(pi));
  EXPECT_EQ(phi, 0.0f);
  get_spheric_coord({0.0f, 0.0f, -2.0f}, r, theta, phi, "deg");
  EXPECT_FLOAT_EQ(theta, 180.0f);

  get_spheric_coord_sp({1, 1, 0}, r, theta, phi, "D");
  EXPECT_FLOAT_EQ(theta, 90.0f);
  EXPECT_FLOAT_EQ(phi, 45.0f);
}

TEST(Math3dConversions, CylindricalAzimuthTolerance) {
  double rho = 0, phi = 1, z = 0;
  // With the default tolerance, x and y of 1e-6 count as zero for the azimuth only; rho still
  // keeps its value of sqrt(2) * 1e-6.
  get_cylindr_coord_dp({1.0e-6, -1.0e-6, 5}, rho, phi, z);
  EXPECT_EQ(phi, 0.0);
  EXPECT_DOUBLE_EQ(z, 5.0);
  EXPECT_NEAR(rho, std::sqrt(2.0) * 1.0e-6, 1e-20);
  // A tolerance below 1e-6 makes the same point yield its true azimuth of -45 degrees. The setting
  // outlives the call, so the default must be put back or later tests would run with 1e-7.
  set_eps(1.0e-7f);
  get_cylindr_coord_dp({1.0e-6, -1.0e-6, 5}, rho, phi, z);
  set_eps_default();
  EXPECT_DOUBLE_EQ(phi, -pi / 4);
}

TEST(Math3dConversions, OnlyTheFirstCharacterOfTheModeCounts) {
  struct mode_case {
    const char* mode;
    bool degrees;
  };
  // A leading d in either case selects degrees; anything else, including an empty mode or a blank
  // before "deg", means radians.
  for (const mode_case& c : {mode_case{"deg", true}, mode_case{"Degrees", true},
                             mode_case{"d", true}, mode_case{"rad", false}, mode_case{" ", false},
                             mode_case{"", false}, mode_case{" deg", false}}) {
    double rho = 0, phi = 0, z = 0;
    get_cylindr_coord({0.0, 2.0, 1.0}, rho, phi, z, c.mode);
    EXPECT_DOUBLE_EQ(phi, c.degrees ? 90.0 : pi / 2) << '"' << c.mode << '"';
    vec3<double> xo{};
    get_cart_from_cylin(2.0, c.degrees ? 90.0 : pi / 2, 1.0, xo, c.mode);
    // The cosine of pi / 2 is not exactly 0 in double, because pi is rounded, so x comes out near
    // 1e-16 and needs a tolerance.
    EXPECT_NEAR(xo[0], 0.0, 1e-15) << '"' << c.mode << '"';
    EXPECT_NEAR(xo[1], 2.0, 1e-15);
  }
}

TEST(Math3dConversions, RoundTripsThroughCylindricalAndSpherical) {
  // The points cover both signs of each coordinate, a negative azimuth as in (2, -2, 0), and both
  // halves of the z axis, where the azimuth is lost but the point must still come back.
  const std::vector<vec3<double>> points{
      {1, 2, 3}, {-0.5, 0.25, -4}, {-3, -1, 0.5}, {2, -2, 0}, {0, 0, 7}, {0, 0, -1}, {0.1, 0, 0}};
  for (const vec3<double>& p : points) {
    // Both directions of a round trip must get the same mode, or an angle in degrees would be read
    // as radians.
    for (const char* mode : {"", "degrees"}) {
      double r = 0, theta = 0, phi = 0;
      vec3<double> back{};
      get_spheric_coord_dp(p, r, theta, phi, mode);
      get_cart_from_spher_dp(r, theta, phi, back, mode);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-14) << mode;
      EXPECT_GE(theta, 0.0);

      double rho = 0, z = 0;
      get_cylindr_coord_dp(p, rho, phi, z, mode);
      get_cart_from_cylin_dp(rho, phi, z, back, mode);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-14) << mode;
    }
    const vec3<float> pf{static_cast<float>(p[0]), static_cast<float>(p[1]),
                         static_cast<float>(p[2])};
    float r = 0, theta = 0, phi = 0;
    vec3<float> back{};
    get_spheric_coord(pf, r, theta, phi, "d");
    get_cart_from_spher(r, theta, phi, back, "d");
    // The rounding error of float grows with the distance from the origin, so the tolerance does
    // too: r = 7 allows 2e-6 * 8 = 1.6e-5.
    expect_near(back, pf, 2e-6f * (1 + r));
    float rho = 0, z = 0;
    get_cylindr_coord_sp(pf, rho, phi, z);
    get_cart_from_cylin_sp(rho, phi, z, back);
    expect_near(back, pf, 2e-6f * (1 + rho));
  }
}

TEST(Math3dPolyhedron, VolumesOfRegularSolids) {
  const std::vector<vec3<float>> cube = cube_corners();
  EXPECT_NEAR(polyhedron_volume(8, vertex_list(cube), {0.5f, 0.5f, 0.5f}), 1.0f, 1e-6f);
  EXPECT_FALSE(err_math3d);
  // Shifted array bounds must not change the volume, so vertices have to be addressed relative to
  // the lower bounds and not from 1.
  EXPECT_NEAR(polyhedron_volume(8, vertex_list(cube, 0, -3), {0.5f, 0.5f, 0.5f}), 1.0f, 1e-6f);
  // Two pyramids on a square of area 2, each of height 1, give 2 * (2 * 1 / 3) = 4/3.
  EXPECT_NEAR(polyhedron_volume(6, vertex_list(octahedron), {0, 0, 0}), 4.0f / 3.0f, 1e-6f);

  const std::vector<vec3<float>> tetrahedron{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_NEAR(polyhedron_volume(4, vertex_list(tetrahedron), {0.25f, 0.25f, 0.25f}), 1.0f / 6.0f,
              1e-6f);
  // A repeated vertex forms triangles of zero area, which carry no volume.
  std::vector<vec3<float>> repeated = tetrahedron;
  repeated.push_back(tetrahedron[3]);
  EXPECT_NEAR(polyhedron_volume(5, vertex_list(repeated), {0.25f, 0.25f, 0.25f}), 1.0f / 6.0f,
              1e-6f);
}

TEST(Math3dPolyhedron, TooFewVertices) {
  // The count argument decides, not the array: six vertices are stored, but only three are
  // announced.
  EXPECT_EQ(polyhedron_volume(3, vertex_list(octahedron), {0, 0, 0}), 0.0f);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "The number of vertices for polyhedron volume is less than 4");
  // A valid call after a failed one must clear the error flag; the volume itself does not matter
  // here.
  polyhedron_volume(6, vertex_list(octahedron), {0, 0, 0});
  EXPECT_FALSE(err_math3d);
}

TEST(Math3dCentroid, CircleThroughThreePoints) {
  vec3<float> centroid{}, barycentre{};
  // For three points the centroid output is the centre of the circle through them, not their mean.
  // In this right triangle it is the midpoint of the hypotenuse, (1, 1, 0), while the barycentre
  // is the mean, (2/3, 2/3, 0).
  get_centroid_coord(3, vertex_list({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}), centroid, barycentre);
  EXPECT_FALSE(err_math3d);
  expect_near(centroid, {1, 1, 0}, 1e-6f);
  expect_near(barycentre, {2.0f / 3, 2.0f / 3, 0}, 1e-6f);

  // The centre is equidistant from the points and lies in their plane.
  const std::vector<vec3<float>> p{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  get_centroid_coord(3, vertex_list(p), centroid, barycentre);
  EXPECT_FALSE(err_math3d);
  EXPECT_NEAR(distance(centroid, p[0]), distance(centroid, p[1]), 1e-5f);
  EXPECT_NEAR(distance(centroid, p[0]), distance(centroid, p[2]), 1e-5f);
  // The points are the axis intercepts 1, 2 and 3, so their plane is x/1 + y/2 + z/3 = 1.
  EXPECT_NEAR(centroid[0] / 1 + centroid[1] / 2 + centroid[2] / 3, 1.0f, 1e-5f);
}

TEST(Math3dCentroid, LeastSquaresSphere) {
  vec3<float> centroid{1, 1, 1}, barycentre{1, 1, 1};
  get_centroid_coord(6, vertex_list(octahedron), centroid, barycentre);
  EXPECT_FALSE(err_math3d);
  expect_near(centroid, {0, 0, 0}, 1e-6f);
  expect_near(barycentre, {0, 0, 0}, 1e-6f);

  // Points on a sphere of radius 2 about (1, -2, 0.5), not evenly spread.
  const vec3<float> centre{1, -2, 0.5f};
  std::vector<vec3<float>> p;
  // Each pair holds a polar angle and an azimuth in radians.
  for (const auto& [theta, phi] : {std::pair{0.3, 0.1}, {1.2, 2.0}, {2.0, -1.0}, {2.8, 0.7},
                                   {1.6, -2.6}, {0.9, 3.0}}) {
    p.push_back({centre[0] + 2 * static_cast<float>(std::sin(theta) * std::cos(phi)),
                 centre[1] + 2 * static_cast<float>(std::sin(theta) * std::sin(phi)),
                 centre[2] + 2 * static_cast<float>(std::cos(theta))});
  }
  // The barycentre is left unchecked, because an uneven spread pulls the mean away from the
  // centre.
  get_centroid_coord(6, vertex_list(p), centroid, barycentre);
  EXPECT_FALSE(err_math3d);
  expect_near(centroid, centre, 1e-4f);
}

TEST(Math3dCentroid, FailuresLeaveZeroOutputs) {
  struct failure {
    std::vector<vec3<float>> points;
    const char* message;
  };
  // In the third case the points do span a plane, since the edges 5e-5 and 1e4 have a cross
  // product of 0.5. The error expected is therefore the one for nearly equal points, not the one
  // for a missing plane.
  const failure cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertives as minimum"},
      {{{1, 1, 0}, {1, 1, 0}, {0, 2, 0}}, "Imposible to define a Plane with the three given points"},
      {{{0, 0, 0}, {5.0e-5f, 0, 0}, {0, 1.0e4f, 0}},
       "Check your points! Seems that two of them are equal"},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       "Determinant is singular to calculate Centroid point"},  // coplanar: no sphere
  };
  for (const failure& c : cases) {
    // Outputs start at 1 so that the zeros expected after a failure prove that they were reset.
    vec3<float> centroid{1, 1, 1}, barycentre{1, 1, 1};
    get_centroid_coord(static_cast<int>(c.points.size()), vertex_list(c.points), centroid,
                       barycentre);
    EXPECT_TRUE(err_math3d);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(centroid, (vec3<float>{0, 0, 0}));
    EXPECT_EQ(barycentre, (vec3<float>{0, 0, 0}));
  }
}

TEST(Math3dPlane, PlaneThroughThreePoints) {
  float a = 9, b = 9, c = 9, d = 9;
  // The order of the points sets the sign of the normal: (1, 0, 0) x (0, 1, 0) gives c = +1. d is
  // 0 because the plane holds the origin.
  get_plane_from_points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, a, b, c, d);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(d, 0.0f);

  const vec3<float> p1{1, 0, 0}, p2{0, 2, 0}, p3{0, 0, 3};
  get_plane_from_points(p1, p2, p3, a, b, c, d);
  // d stands on the left side of the equation, a x + b y + c z + d = 0. For these points (a, b, c,
  // d) is proportional to (6, 3, 2, -6).
  for (const vec3<float>& p : {p1, p2, p3}) EXPECT_NEAR(a * p[0] + b * p[1] + c * p[2] + d, 0, 1e-6);

  // Collinear points give a zero cross product and so no normal; d is not checked.
  get_plane_from_points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(c, 0.0f);
}
