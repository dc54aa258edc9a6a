// Single-crystal geometry against independent truths: rotations undone by
// their inverses, UB matrices that give back their reflections and cells,
// settings that satisfy the diffraction condition, psi turns that keep a
// reflection in diffraction, normal-beam settings of the same scattering
// vector, and detector pixels that turn back into themselves.
#include <cmath>
#include <string>
#include <vector>

#include "instrument_test_support.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_sxtal_geometry.h"
#include "latx_sxtal_geometry_internal.h"
#include "runtime_units.h"

namespace {

using namespace instrument_test;
namespace sg = latx_sxtal_geometry;
using latx_math_3d::mat3;
using latx_math_3d::matmul;
using latx_math_3d::vec3;
using namespace latx_math_3d::vector_arithmetic;

// A tolerance of 0 asks for equal values, which the tests below use to show that a refused call
// left its output alone. A NaN in either vector fails at any tolerance.
void expect_near(const vec3<float>& a, const vec3<float>& b, float tol, const std::string& what = {}) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " component " << k + 1;
}
void expect_near(const mat3<float>& a, const mat3<float>& b, float tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}

// Vectors here carry no factor of 2 pi, so the length of a scattering vector is 1/d and sin(theta)
// = lambda * length / 2.
float length(const vec3<float>& v) { return std::sqrt(latx_math_3d::dot_product(v, v)); }

latx_crystal_metrics::Cell_Type make_cell(float a, float b, float c, float alpha, float beta, float gamma) {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell);
  return cell;
}

// A general orientation: turns about z, y and z again.
mat3<float> some_rotation() {
  // The product acts from right to left: phi 113 first, then chi -52, then phi 37. None of the
  // angles is a multiple of 90, so no axis lands on another axis and hides a swapped sign or
  // index.
  return matmul(sg::Phi_Matrix(37.0f), matmul(sg::Chi_Matrix(-52.0f), sg::Phi_Matrix(113.0f)));
}

TEST(SxtalFrames, RotationsAndFolds) {
  // Whole turns are taken off until the angle is within -180 to 180: 540 - 360 = 180, -190 + 360 =
  // 170, -725 + 720 = -5. An angle of exactly 180 stays as it is.
  const std::vector<std::pair<float, float>> reduce{{540.0f, 180.0f}, {-190.0f, 170.0f}, {180.0f, 180.0f}, {-725.0f, -5.0f}};
  for (const auto& [a, r] : reduce) EXPECT_FLOAT_EQ(sg::Reduce_Angle_180(a), r) << a;
  // Huge angles took turns of 360 for ever.
  for (float a : {1e11f, -1e11f, 3e38f}) {
    // Near 1e11 neighbouring floats lie 8192 apart, so subtracting 360 rounds back to the same
    // number and a loop of such steps would not end. Only the range of the result is checked,
    // because the input no longer resolves a single turn.
    const float r = sg::Reduce_Angle_180(a);
    EXPECT_TRUE(r >= -180.0f && r <= 180.0f) << a << " " << r;
  }
  // Unlike Reduce_Angle_180, this fold also moves the end points: 180 becomes -180 and -180
  // becomes 180. The two functions can't be exchanged where an angle may lie exactly on the limit.
  const std::vector<std::pair<float, float>> fold{{190.0f, -170.0f}, {180.0f, -180.0f}, {-180.0f, 180.0f}, {45.0f, 45.0f}};
  for (const auto& [a, r] : fold) EXPECT_FLOAT_EQ(sg::detail::fold_180(a), r) << a;

  const vec3<float> v{0.3f, -1.2f, 0.7f};
  // Rotations about different axes do not commute, so the inverse must undo phi, chi and omega in
  // the opposite order to the forward call. Both calls still take the angles in the order omega,
  // chi, phi.
  expect_near(sg::Unrotate_Omega_Chi_Phi(sg::Rotate_Omega_Chi_Phi(v, 33.0f, -71.0f, 140.0f), 33.0f, -71.0f, 140.0f), v,
              1e-6f);
  expect_near(sg::Unrotate_Chi_Phi(sg::Rotate_Chi_Phi(v, 12.0f, -8.0f), 12.0f, -8.0f), v, 1e-6f);
  expect_near(sg::Rotate_Omega_Chi_Phi(v, 33.0f, -71.0f, 140.0f),
              matmul(sg::detail::setting_matrix(33.0f, -71.0f, 140.0f), v), 1e-6f);
  // omega = theta, chi = phi = 0: (1/d, 0, 0) becomes the beam's vector at gamma = 2 theta.
  const float lambda = 1.5f, d = 2.0f, theta = latx_math_general::asind_sp(lambda / (2.0f * d));
  // Both sides have length 0.5: 1/d on the left and 2 sin(theta)/lambda on the right, with theta =
  // asin(1.5 / 4), about 22.02 degrees.
  expect_near(sg::Rotate_Omega_Chi_Phi({1.0f / d, 0.0f, 0.0f}, theta, 0.0f, 0.0f),
              sg::Scattering_Vector_Lab(lambda, 2.0f * theta, 0.0f), 1e-6f);

  mat3<float> t = sg::Psi_Matrix(10.0f);
  // Kept to prove that the two failing calls below do not write into t, neither for parallel
  // vectors nor for a zero vector.
  const mat3<float> untouched = t;
  int ierr = 0;
  sg::Orthonormal_Frame_From_Pair({1, 2, 3}, {2, 4, 6}, t, ierr);
  EXPECT_EQ(ierr, -1);
  sg::Orthonormal_Frame_From_Pair({0, 0, 0}, {1, 0, 0}, t, ierr);
  EXPECT_EQ(ierr, -1);
  expect_near(t, untouched, 0.0f);
  sg::Orthonormal_Frame_From_Pair({2, 0, 0}, {1, 1, 5}, t, ierr);
  EXPECT_EQ(ierr, 0);
  expect_near(matmul(latx_math_3d::transpose(t), t), latx_math_3d::identity3<float>(), 1e-6f);
  // The first axis follows a = (2, 0, 0). The part of b = (1, 1, 5) perpendicular to it is (0, 1,
  // 5), of length sqrt(26), so the second axis has y component 1/sqrt(26), about 0.196. A frame
  // flipped away from b would give the negative value and still be orthonormal.
  EXPECT_NEAR(t(2, 2), 1.0f / std::sqrt(26.0f), 1e-6f);  // t2 on the side of b
  vec3<float> zero{};
  // A zero vector has no direction. The call reports -1 and leaves zeros, not the NaN a division
  // by its length would give.
  sg::Normalize_Vector(zero, ierr);
  EXPECT_EQ(ierr, -1);
  expect_near(zero, {0, 0, 0}, 0.0f);
}

TEST(SxtalVectors, BraggAnglesAndScatteringVectors) {
  float d = 0.0f, theta = 0.0f;
  int ierr = 0;
  // For (1, 0, 0) in a cubic cell of edge 4, d is 4 and sin(theta) = 1 / (2 * 4) = 0.125, hence
  // 7.1808 degrees.
  sg::Theta_D_From_Hkl(1.0f, {1, 0, 0}, {4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_NEAR(theta, 7.1808f, 1e-4);
  // With gamma = 0 the a and b axes coincide and the cell has no volume, so there is no metric to
  // invert.
  sg::Theta_D_From_Hkl(1.0f, {1, 0, 0}, {4, 4, 4, 90, 90, 0}, d, theta, ierr);
  EXPECT_EQ(ierr, -1);
  ierr = 0;
  // Here lambda / (2d) = 9 / 8, above 1, so no Bragg angle exists. Code 2 still comes with a
  // usable d of 4, while theta is set to 0.
  sg::Theta_D_From_Hkl(9.0f, {1, 0, 0}, {4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_FLOAT_EQ(theta, 0.0f);
  // A vector this short stands for a d too large to use and gets code 1. Code 2 in the next call
  // means a good d but a wavelength too long: 2.5 * 1 / 2 = 1.25.
  sg::Theta_D_From_Z(1.0f, {0, 0, 0.00005f}, d, theta, ierr);
  EXPECT_EQ(ierr, 1);
  sg::Theta_D_From_Z(2.5f, {1, 0, 0}, d, theta, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_FLOAT_EQ(d, 1.0f);

  // In a triclinic cell 1/d of the metric is the length of B h.
  const auto cell = make_cell(5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 105.0f);
  const mat3<float> b = sg::Busing_Levy_B_Matrix(cell);
  expect_near(b, cell.BL_M, 1e-6f);
  for (const vec3<float>& h : {vec3<float>{1, 2, 3}, vec3<float>{-2, 1, 0}, vec3<float>{0, 0, 4}}) {
    sg::Theta_D_From_Hkl(1.2f, h, {5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 105.0f}, d, theta, ierr);
    EXPECT_NEAR(1.0f / d, length(matmul(b, h)), 1e-5f);
  }
  // With right angles the matrix is diagonal and holds the plain reciprocals 1/2, 1/4 and 1/5,
  // which also fixes the scale as free of 2 pi.
  const mat3<float> ortho = sg::Busing_Levy_B_Matrix(make_cell(2, 4, 5, 90, 90, 90));
  expect_near(ortho, latx_math_3d::matrix<float, 3, 3>{{0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.2f}}, 1e-7f);

  float chi = 0.0f, phi = 0.0f;
  // Chi is the elevation above the horizontal plane and phi the azimuth within it. Straight down
  // the azimuth is undefined, and phi is then given as 0.
  sg::Chi_Phi_Of_Vector({0, 0, -3}, chi, phi);
  EXPECT_FLOAT_EQ(chi, -90.0f);
  EXPECT_FLOAT_EQ(phi, 0.0f);
  sg::Chi_Phi_Of_Vector({0, -1, 0}, chi, phi);
  EXPECT_FLOAT_EQ(phi, -90.0f);
  EXPECT_FLOAT_EQ(chi, 0.0f);

  // The general four-circle vector and the routes through the beam angles agree.
  const float lambda = 1.1f, tth = 40.0f;
  // With omega equal to half of 2theta and chi = phi = 0 the vector lies along x, with length 2
  // sin(20) / 1.1, about 0.622.
  const vec3<float> z1 = sg::Z1_From_Angles(lambda, tth, 20.0f, 0.0f, 0.0f);
  expect_near(z1, {2.0f * latx_math_general::sind_sp(20.0f) / lambda, 0.0f, 0.0f}, 1e-6f);
  expect_near(sg::Scattering_Vector_NB_Omega(lambda, tth, 20.0f, 0.0f, 0.0f), z1, 1e-6f);
  // Omega 31 is not half of 2theta 40, so this setting is off the bisecting position and a route
  // that assumed omega = theta would disagree.
  const vec3<float> general = sg::Z1_From_Angles(lambda, tth, 31.0f, 47.0f, -122.0f);
  expect_near(sg::Scattering_Vector_NB_Omega(lambda, tth, 31.0f, 47.0f, -122.0f), general, 1e-6f);
  expect_near(sg::Z1_From_Detector_Angles(lambda, 47.0f, -122.0f, tth, 31.0f, 0.0f), general, 1e-6f);
  // Omega of the normal-beam setting turns about the same vertical axis as phi, so Unrotate_Phi
  // can undo it. Mind the argument orders: gamma, omega, nu on the left, but gamma, nu for the
  // laboratory vector.
  expect_near(sg::Scattering_Vector_Normal_Beam(lambda, 30.0f, 15.0f, 12.0f),
              sg::Unrotate_Phi(sg::Scattering_Vector_Lab(lambda, 30.0f, 12.0f), 15.0f), 0.0f);
}

TEST(SxtalUb, TwoReflectionsGiveBackTheirSettingsAndCell) {
  const float lambda = 1.3f;
  const auto cell = make_cell(5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 105.0f);
  // B puts a* along x and b* in the horizontal plane, and a turn about z keeps them there, so (h k
  // 0) reflections have no vertical component. The test needs this because it measures them with
  // chi = phi = 0.
  const mat3<float> ub_true = matmul(sg::Phi_Matrix(25.0f), sg::Busing_Levy_B_Matrix(cell));
  // Two reflections of the zone (h k 0), in the horizontal plane; h1 lies counterclockwise of h2.
  const vec3<float> h1{1, 2, 0}, h2{2, -1, 0};
  const vec3<float> z1 = matmul(ub_true, h1), z2 = matmul(ub_true, h2);
  // UB_From_Two_Reflections puts the first reflection counterclockwise of the second, as the cubic
  // test below also shows. With the opposite order the crystal would come out upside down and
  // ub_true could not be recovered, so the input is checked first.
  ASSERT_GT(z2[0] * z1[1] - z2[1] * z1[0], 0.0f);
  // With chi = phi = 0 a vector of azimuth a diffracts at omega = theta + a. The lambda returns
  // omega and hands theta back through its reference argument.
  const auto omega_of = [&](const vec3<float>& z, float& theta) {
    theta = latx_math_general::asind_sp(0.5f * lambda * length(z));
    return theta + latx_math_general::atan2d_sp(z[1], z[0]);
  };
  float theta_1 = 0.0f, theta_2 = 0.0f;
  const float omega_1 = omega_of(z1, theta_1), omega_2 = omega_of(z2, theta_2);

  mat3<float> ub{};
  bool ok = false;
  // Filled beforehand so that the check for an empty text shows that success clears an old
  // message.
  std::string message = "x";
  // Only the omega of the second reflection goes in. The cell fixes the angle between the two, so
  // omega_1 is a prediction that the comparison for h1 tests independently.
  sg::UB_From_Two_Reflections(lambda, cell, h1, h2, omega_2, ub, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(message, "");
  expect_near(ub, ub_true, 2e-6f);
  expect_near(matmul(ub, h1), sg::Z1_From_Angles(lambda, 2.0f * theta_1, omega_1, 0.0f, 0.0f), 1e-5f, "h1");
  expect_near(matmul(ub, h2), sg::Z1_From_Angles(lambda, 2.0f * theta_2, omega_2, 0.0f, 0.0f), 1e-5f, "h2");

  std::array<float, 6> direct{}, reciprocal{};
  // The orientation drops out of the product of UB transposed with UB, which is the reciprocal
  // metric. The cell therefore comes back whatever rotation was applied.
  sg::Write_Cell_From_UB(ub, {}, &direct, &reciprocal);
  const std::array<float, 6> expected{5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 105.0f};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(direct[k], expected[k], k < 3 ? 1e-4f : 2e-3f) << k;
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(reciprocal[k], cell.rec_lengths[k], 1e-6f);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(reciprocal[k + 3], cell.rec_angles[k], 2e-3f);

  sg::UB_From_Two_Reflections(lambda, cell, {1, 0, 0}, {2, 0, 0}, 10.0f, ub, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "The two provided reflections are co-linear, no UB-matrix can be calculated");
  int ierr = 0;
  // The indices are fine this time, but the two measured vectors are parallel and leave the turn
  // about their common line open.
  sg::UB_From_Vector_Pairs(sg::Busing_Levy_B_Matrix(cell), h1, h2, {1, 0, 0}, {3, 0, 0}, ub, ierr);
  EXPECT_EQ(ierr, -1);
  // After these failures the matrix is all zeros. A refused UB_From_Reflection_Plane behaves
  // differently and keeps the previous matrix.
  expect_near(ub, mat3<float>{}, 0.0f);
}

TEST(SxtalUb, CubicReflectionsAndTheReflectionPlane) {
  const float lambda = 1.0f;
  const auto cell = make_cell(4, 4, 4, 90, 90, 90);
  mat3<float> ub{};
  bool ok = false;
  std::string message;
  // Passing omega = theta for the second reflection places (0, 1, 0) exactly along x, so the whole
  // matrix can be written down by hand.
  const float theta = latx_math_general::asind_sp(0.5f * lambda / 4.0f);
  sg::UB_From_Two_Reflections(lambda, cell, {1, 0, 0}, {0, 1, 0}, theta, ub, ok, message);
  ASSERT_TRUE(ok);
  expect_near(matmul(ub, vec3<float>{0, 1, 0}), {0.25f, 0, 0}, 1e-6f);
  expect_near(matmul(ub, vec3<float>{1, 0, 0}), {0, 0.25f, 0}, 1e-6f);
  // With b* along x and a* along +y, a right-handed crystal must have c* pointing down. The
  // positive determinant below, 1/64, confirms that no mirror image was returned.
  expect_near(matmul(ub, vec3<float>{0, 0, 1}), {0, 0, -0.25f}, 1e-6f);
  EXPECT_GT(latx_math_3d::determ_a_r(ub), 0.0f);

  // One reflection and the zone axis that stands vertical.
  latx_crystal_metrics::Zone_Basis_Type zone;
  // A reflection h k l belongs to the zone u v w when hu + kv + lw = 0; (1, 1, 0) fulfils this for
  // [001].
  zone.uvw = {0, 0, 1};
  const float omega = 30.0f;
  sg::UB_From_Reflection_Plane(lambda, cell, zone, {1, 1, 0}, omega, ub, ok, message);
  ASSERT_TRUE(ok) << message;
  expect_near(matmul(ub, vec3<float>{1, 1, 0}),
              sg::Z1_From_Angles(lambda, 2.0f * latx_math_general::asind_sp(0.5f * lambda * std::sqrt(2.0f) / 4.0f),
                                 omega, 0.0f, 0.0f),
              1e-6f);
  // Reflections transform with UB, but directions of the direct lattice need its inverse
  // transpose. The absolute value lets the zone axis stand either way up.
  const vec3<float> axis = matmul(latx_math_3d::transpose(latx_math_3d::invert_sp(ub)), vec3<float>{0, 0, 1});
  EXPECT_NEAR(std::abs(axis[2]), length(axis), 1e-6f);  // [001] along the vertical
  // A reflection co-linear with the first plane vector takes the second.
  sg::UB_From_Reflection_Plane(lambda, cell, zone, latx_math_3d::as_real<float>(zone.basis1), omega, ub, ok, message);
  EXPECT_TRUE(ok) << message;

  // For (1, 0, -1) the product with [001] is -1, not 0, so the call is refused. The copy shows
  // that the last good matrix survives the refusal.
  const mat3<float> before = ub;
  sg::UB_From_Reflection_Plane(lambda, cell, zone, {1, 0, -1}, omega, ub, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "The given reflection:    1.000   0.000  -1.000 is not perpendicular to:    0.000   0.000   1.000");
  expect_near(ub, before, 0.0f);
}

TEST(SxtalUb, CellReport) {
  // A diagonal matrix gives a cell of 1/0.25, 1/0.2 and 1/0.1, that is 4, 5 and 10 with right
  // angles, so the report can be compared as text.
  const mat3<float> ub{{0.25f, 0, 0, 0, 0.2f, 0, 0, 0, 0.1f}};
  const std::string path = suite_testing::scratch_file("cell.txt");
  runtime_units::open_options options;
  options.status = "replace";
  ASSERT_EQ(runtime_units::open(79, path, options), 0);
  std::array<float, 6> direct{};
  sg::Write_Cell_From_UB(ub, 79, &direct);
  // The unit was opened by the test, so the test closes it, and does so before reading the file
  // back so that the written lines have reached it.
  runtime_units::close(79);
  EXPECT_FLOAT_EQ(direct[2], 10.0f);
  const std::vector<std::string> lines = file_lines(path);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], " => Direct     cell dimensions:      4.00000     5.00000    10.00000      90.0000  90.0000  90.0000");
  EXPECT_EQ(lines[3], " => Reciprocal cell dimensions:   0.25000000  0.20000000  0.10000000      90.0000  90.0000  90.0000");
  EXPECT_EQ(lines[8], "          H    4.00000000    0.00000000    0.00000000");
  // These rows are angles in degrees between the reciprocal axes and the laboratory axes: 0 to the
  // axis they lie along, 90 to the other two.
  EXPECT_EQ(lines[14], "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)");
  EXPECT_EQ(lines[16], "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)");
}

TEST(SxtalSettings, DiffractionConditionInEveryGeometry) {
  const float lambda = 0.8f;
  const mat3<float> ub = matmul(some_rotation(), sg::Busing_Levy_B_Matrix(make_cell(5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 105.0f)));
  const std::vector<vec3<float>> reflections{{1, 2, 3}, {-2, 1, 1}, {0, 0, 4}, {3, -1, -2}, {1, 1, 0}};
  for (int geom = 1; geom <= 4; ++geom)
    for (const vec3<float>& h : reflections) {
      float tth = 0.0f, omega = 0.0f, chi = 0.0f, phi = 0.0f;
      // A start value the function does not use as a code, so that the check for 0 proves ierr was
      // set. Other tests below do the same.
      int ierr = -9;
      sg::Setting_Angles_From_Hkl(h, tth, omega, chi, phi, ierr, lambda, ub, geom);
      ASSERT_EQ(ierr, 0) << geom;
      const vec3<float> z1 = matmul(ub, h);
      EXPECT_NEAR(length(z1), 2.0f * latx_math_general::sind_sp(tth / 2.0f) / lambda, 1e-5f);
      // The real test of a setting: angles turned back into a vector must give UB h again. It
      // holds for any geometry code, whereas the branches below check which angle each code ties
      // down.
      expect_near(sg::Z1_From_Angles(lambda, tth, omega, chi, phi), z1, 2e-5f, "geometry " + std::to_string(geom));
      // Codes 3 and 4 hold chi at -90 and 90 and let omega move to reach the reflection. Codes 1
      // and 2 are bisecting and tie omega to half of 2theta.
      if (geom == 3) {
        EXPECT_FLOAT_EQ(chi, -90.0f);
      } else if (geom == 4) {
        EXPECT_FLOAT_EQ(chi, 90.0f);
      } else {
        EXPECT_FLOAT_EQ(omega, tth / 2.0f);
      }
    }
}

TEST(SxtalSettings, CodesLimitsAndFailures) {
  const float lambda = 1.0f;
  float tth = 0.0f, omega = 0.0f, chi = 0.0f, phi = 0.0f;
  int ierr = 0;
  // A vector at phi = 10, chi = 30 of the bisecting setting.
  const vec3<float> z1{0.3f * latx_math_general::cosd_sp(30.0f) * latx_math_general::cosd_sp(10.0f),
                       0.3f * latx_math_general::cosd_sp(30.0f) * latx_math_general::sind_sp(10.0f),
                       0.3f * latx_math_general::sind_sp(30.0f)};
  const mat3<float> identity = latx_math_3d::identity3<float>();
  // With the identity as UB the indices are the vector itself, so code 1 returns its elevation as
  // chi and its azimuth as phi.
  sg::Setting_Angles_From_Hkl(z1, tth, omega, chi, phi, ierr, lambda, identity, 1);
  EXPECT_NEAR(chi, 30.0f, 1e-4);
  EXPECT_NEAR(phi, 10.0f, 1e-4);
  // Code 2 takes the equivalent setting on the high-chi side: chi = 180 - 30 = 150 and phi = 10 -
  // 180 = -170.
  sg::Setting_Angles_From_Hkl(z1, tth, omega, chi, phi, ierr, lambda, identity, 2);
  EXPECT_NEAR(chi, 150.0f, 1e-4);
  EXPECT_NEAR(phi, -170.0f, 1e-4);
  // The high-chi side reaches beyond 180 up to the chi limit (200 with code 2).
  const auto at_elevation = [](float e) {
    return vec3<float>{0.3f * latx_math_general::cosd_sp(e), 0.0f, 0.3f * latx_math_general::sind_sp(e)};
  };
  // Elevation -10 gives chi = 180 + 10 = 190, within the limit of 200. Elevation -25 would give
  // 205, beyond it, and is brought back by a turn to 205 - 360 = -155.
  sg::Setting_Angles_From_Hkl(at_elevation(-10.0f), tth, omega, chi, phi, ierr, lambda, identity, 2);
  EXPECT_NEAR(chi, 190.0f, 1e-4);
  sg::Setting_Angles_From_Hkl(at_elevation(-25.0f), tth, omega, chi, phi, ierr, lambda, identity, 2);
  EXPECT_NEAR(chi, -155.0f, 1e-4);

  // Without all three sources the current orientation and instrument count:
  // the default four-circle instrument limits 2theta to 2..130.
  lid::Set_Default_Instrument();
  lid::Set_UB_Orientation(lambda, identity);
  // Marker values: a reflection refused by the limits must leave chi as it was.
  chi = phi = 123.0f;
  // Wavelength and matrix are given without a geometry code, so both are ignored. With the current
  // wavelength 1, 2theta = 2 asin(0.95), about 143.6, which exceeds 130. The angle is still
  // returned with the error.
  sg::Setting_Angles_From_Hkl({1.9f, 0, 0}, tth, omega, chi, phi, ierr, 5.0f, identity);
  EXPECT_EQ(ierr, 1);
  EXPECT_NEAR(tth, 2.0f * latx_math_general::asind_sp(0.95f), 1e-4);  // the current wavelength 1, not 5
  EXPECT_FLOAT_EQ(chi, 123.0f);
  // Here sin(theta) would be 1.5, so no angle exists, yet this entry point reports 1 as it does
  // for a limit. Bisecting_Angles_From_Z1 reports 2 in the same case and keeps 1 for a vector that
  // is too short.
  sg::Setting_Angles_From_Hkl({3.0f, 0, 0}, tth, omega, chi, phi, ierr);
  EXPECT_EQ(ierr, 1);

  sg::Bisecting_Angles_From_Z1(1.0f, {0.5f, 0, 0}, tth, omega, chi, phi, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(omega, 14.4775f, 1e-4);
  EXPECT_NEAR(tth, 28.955f, 1e-3);
  sg::Bisecting_Angles_From_Z1(1.0f, {0, 0, 0.5f}, tth, omega, chi, phi, ierr);
  EXPECT_FLOAT_EQ(chi, 90.0f);
  sg::Bisecting_Angles_From_Z1(1.0f, {3, 0, 0}, tth, omega, chi, phi, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_FLOAT_EQ(tth, 0.0f);
  sg::Bisecting_Angles_From_Z1(1.0f, {0, 0, 0.00005f}, tth, omega, chi, phi, ierr);
  EXPECT_EQ(ierr, 1);
}

TEST(SxtalSettings, LiftedDetector) {
  const float lambda = 1.2f;
  const vec3<float> z1 = matmul(some_rotation(), vec3<float>{0.4f, 0.1f, -0.2f});
  for (const float nu : {0.0f, 7.5f, -12.0f, 25.0f}) {
    float chi = 0.0f, phi = 0.0f, gamma = 0.0f, omega = 0.0f;
    int ierr = -9;
    sg::Angles_Fixed_Nu(lambda, z1, nu, chi, phi, gamma, omega, ierr);
    ASSERT_EQ(ierr, 0) << nu;
    // Turning the crystal vector by the found angles must give the laboratory vector of a beam
    // leaving at gamma and nu; that equality is the diffraction condition.
    expect_near(sg::Rotate_Omega_Chi_Phi(z1, omega, chi, phi), sg::Scattering_Vector_Lab(lambda, gamma, nu), 2e-5f,
                "nu " + std::to_string(nu));
    // With the detector in the horizontal plane the setting must reduce to the ordinary bisecting
    // one, with gamma in the place of 2theta.
    if (nu == 0.0f) {
      float tth = 0.0f, om = 0.0f, c = 0.0f, p = 0.0f;
      sg::Bisecting_Angles_From_Z1(lambda, z1, tth, om, c, p, ierr);
      EXPECT_NEAR(gamma, tth, 1e-3);
      EXPECT_NEAR(chi, c, 1e-3);
    }
  }
  // The detector straight up: only theta = 45 diffracts there.
  const float l45 = 2.0f * latx_math_general::sind_sp(45.0f) / lambda;
  // The factors 0.6 and 0.8 keep the length at l45 while turning the vector away from the axes, so
  // phi is not trivially 0.
  const vec3<float> v45{l45 * 0.6f, l45 * 0.8f, 0.0f};
  float chi = 0.0f, phi = 0.0f, gamma = 0.0f, omega = 0.0f;
  int ierr = 0;
  // A beam going straight up needs the laboratory vector (0, -1, 1) / lambda, whose length sqrt(2)
  // / lambda is 2 sin(45) / lambda. Gamma has no meaning for a vertical beam and is reported as
  // 90.
  sg::Angles_Fixed_Nu(lambda, v45, 90.0f, chi, phi, gamma, omega, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(gamma, 90.0f);
  EXPECT_FLOAT_EQ(omega, 90.0f);
  EXPECT_NEAR(chi, -45.0f, 1e-4);
  // This vector has sin(theta) = 0.25, not sin(45), so no crystal turn can send the beam straight
  // up.
  sg::Angles_Fixed_Nu(lambda, {0.5f / lambda, 0, 0}, 90.0f, chi, phi, gamma, omega, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(SxtalPsi, TurnsAboutTheScatteringVectorKeepTheReflectionInDiffraction) {
  const float lambda = 1.1f;
  const mat3<float> ub = matmul(some_rotation(), sg::Busing_Levy_B_Matrix(make_cell(4.5f, 5.5f, 6.5f, 90, 100, 90)));
  const vec3<float> h{1, -2, 1};
  const vec3<float> z1 = matmul(ub, h);
  float tth = 0.0f, om0 = 0.0f, chi0 = 0.0f, phi0 = 0.0f;
  int ierr = 0;
  sg::Bisecting_Angles_From_Z1(lambda, z1, tth, om0, chi0, phi0, ierr);
  ASSERT_EQ(ierr, 0);
  // The laboratory vector of the bisecting setting. A psi turn goes about this vector, so each
  // setting in the loop must carry z1 to the same place.
  const vec3<float> z4 = sg::Rotate_Omega_Chi_Phi(z1, om0, chi0, phi0);
  for (const float psi : {-120.0f, -30.0f, 0.0f, 30.0f, 75.0f, 150.0f}) {
    // The angles are both passed in and overwritten, so each pass starts again from the bisecting
    // setting and not from the previous psi.
    float omega = om0, chi = chi0, phi = phi0;
    sg::Angles_For_Psi(h, z1, psi, ub, omega, chi, phi, ierr);
    ASSERT_EQ(ierr, 0);
    expect_near(sg::Rotate_Omega_Chi_Phi(z1, omega, chi, phi), z4, 2e-5f, "psi " + std::to_string(psi));
    float back = 0.0f;
    // The reverse route: psi is read back from the three angles alone, which catches a wrong sense
    // or zero of psi that the unchanged scattering vector cannot show.
    sg::Psi_Of_Setting(h, z1, omega, chi, phi, ub, back, ierr);
    EXPECT_NEAR(back, psi, 2e-3f);
  }
  // psi 0 puts UB (0, 0, 1) in the plane of the scattering vector and the vertical, on the upper side.
  float omega = om0, chi = chi0, phi = phi0;
  sg::Angles_For_Psi(h, z1, 0.0f, ub, omega, chi, phi, ierr);
  const vec3<float> c_lab = sg::Rotate_Omega_Chi_Phi(matmul(ub, vec3<float>{0, 0, 1}), omega, chi, phi);
  // The cross product is the normal of the plane through the scattering vector and the vertical; a
  // zero product puts c* in that plane. The next check excludes the solution half a turn away.
  EXPECT_NEAR(latx_math_3d::dot_product(c_lab, latx_math_3d::cross_product_sp(z4, {0, 0, 1})), 0.0f, 1e-6f);
  EXPECT_GT(c_lab[2], 0.0f);

  vec3<float> ref_phi{}, ref_lab{};
  // For a reflection along (0, 0, l) the usual reference (0, 0, 1) is parallel to the scattering
  // vector and defines no psi, so (0, 1, 0) takes its place.
  sg::Psi_Reference_Vectors({0, 0, 2}, ub, ref_phi, ref_lab, ierr);
  EXPECT_EQ(ierr, 0);
  expect_near(ref_phi, matmul(ub, vec3<float>{0, 1, 0}), 0.0f);
  sg::Psi_Reference_Vectors({0, 0, 0}, ub, ref_phi, ref_lab, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(SxtalPsi, TurnAboutALatticeDirection) {
  const float lambda = 1.0f;
  const mat3<float> ub = matmul(some_rotation(), sg::Busing_Levy_B_Matrix(make_cell(5, 5, 5, 90, 90, 90)));
  const vec3<float> z1 = matmul(ub, vec3<float>{1, 1, 2});
  // The direction is input and output. Its product with (1, 1, 2) is -2, so it comes back as (0,
  // 0, 1); later steps must use the returned n, as the axis below does.
  vec3<float> n{0, 0, -1};  // points away from z1: negated
  float psi = 0, chi = 0, phi = 0, gamma = 0, omega = 0, nu = 0;
  int ierr = -9;
  sg::Angles_About_Direction(lambda, z1, ub, n, psi, chi, phi, gamma, omega, nu, ierr);
  ASSERT_EQ(ierr, 0);
  expect_near(n, {0, 0, 1}, 0.0f);
  expect_near(sg::Rotate_Omega_Chi_Phi(z1, omega, chi, phi), sg::Scattering_Vector_Lab(lambda, gamma, nu), 2e-5f);
  // The direction itself lies along Omega(gamma) (1, 0, 0).
  vec3<float> axis = matmul(latx_math_3d::invert_sp(latx_math_3d::transpose(ub)), n);
  // Only the direction counts in the next comparison, so the length of the lattice vector is
  // removed.
  sg::Normalize_Vector(axis, ierr);
  expect_near(sg::Rotate_Omega_Chi_Phi(axis, omega, chi, phi), sg::Rotate_Phi({1, 0, 0}, gamma), 2e-5f);
}

TEST(SxtalPsi, ScanTables) {
  const vec3<float> z{0.2f, -0.3f, 0.4f};
  latx::barray2<float> limits(2, 3);
  for (int j = 1; j <= 3; ++j) {
    // Row 1 holds the lower limits and row 2 the upper ones, with omega, chi and phi in columns 1
    // to 3. Full circles accept any setting at first, so the scan is tested without refusals.
    limits(1, j) = -180.0f;
    limits(2, j) = 180.0f;
  }
  const int n = 7;
  std::vector<float> psi(n), om(n), ch(n), ph(n);
  // Chars are used because std::vector<bool> packs its values into bits and cannot supply the
  // contiguous array that a span of bool needs.
  std::vector<char> ok_storage(n);
  std::span<bool> ok(reinterpret_cast<bool*>(ok_storage.data()), ok_storage.size());
  mat3<float> r0{};
  sg::Psi_Scan_Settings(z, 30.0f, -90.0f, 90.0f, n, limits, psi, om, ch, ph, ok, &r0);
  // The 30 degrees tilt the target direction from the vertical towards y: u = (0, 0.5, 0.866). The
  // scan turns the crystal about u, so z must stay on it at every step.
  const vec3<float> u{0.0f, latx_math_general::sind_sp(30.0f), latx_math_general::cosd_sp(30.0f)};
  expect_near(matmul(r0, z), u * length(z), 1e-6f);
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(ok[static_cast<std::size_t>(i)]) << i;
    // Seven points include both ends, so the step is 180 / 6 = 30 degrees.
    EXPECT_FLOAT_EQ(psi[static_cast<std::size_t>(i)], -90.0f + 30.0f * i);
    // Every setting carries z onto u.
    expect_near(sg::Rotate_Omega_Chi_Phi(z, om[static_cast<std::size_t>(i)], ch[static_cast<std::size_t>(i)],
                                         ph[static_cast<std::size_t>(i)]),
                u * length(z), 2e-6f, "step " + std::to_string(i + 1));
  }
  // Limits that refuse a setting but take its equivalent (omega + 180, -chi, phi + 180).
  const float chi_first = ch[0];
  // The window leaves out the chi found before and takes in its negative. For chi = 40 it runs
  // from -41 to 0; for chi = -40 the last line makes it 0 to 41.
  limits(1, 2) = -std::abs(chi_first) - 1.0f;
  limits(2, 2) = chi_first > 0.0f ? 0.0f : std::abs(chi_first) + 1.0f;
  if (chi_first < 0.0f) limits(1, 2) = 0.0f;
  sg::Psi_Scan_Settings(z, 30.0f, -90.0f, 90.0f, 1, limits, psi, om, ch, ph, ok);
  EXPECT_TRUE(ok[0]);
  EXPECT_FLOAT_EQ(ch[0], -chi_first);
  EXPECT_FALSE(ok[1]);  // n = 1: only psi1, the rest cleared
  EXPECT_FLOAT_EQ(psi[1], 0.0f);
  expect_near(sg::Rotate_Omega_Chi_Phi(z, om[0], ch[0], ph[0]), u * length(z), 2e-6f);
}

TEST(SxtalNormalBeam, SameScatteringVectorAsTheBisectingSetting) {
  const float lambda = 1.4f;
  const mat3<float> ub = matmul(some_rotation(), sg::Busing_Levy_B_Matrix(make_cell(6, 7, 8, 90, 90, 90)));
  for (const vec3<float>& h : {vec3<float>{1, 2, 1}, vec3<float>{-2, 0, 3}, vec3<float>{1, -1, -2}}) {
    const vec3<float> z1 = matmul(ub, h);
    float tth = 0, om = 0, chi = 0, phi = 0;
    int ierr = 0;
    sg::Bisecting_Angles_From_Z1(lambda, z1, tth, om, chi, phi, ierr);
    std::array<float, 3> nb{};
    // The input order is 2theta, omega, chi, phi and the result is gamma, omega, nu. Both settings
    // must describe the same scattering vector although the crystal turns differently.
    sg::Bisecting_To_Normal_Beam({tth, om, chi, phi}, nb, ierr);
    ASSERT_EQ(ierr, 0);
    expect_near(sg::Scattering_Vector_Normal_Beam(lambda, nb[0], nb[1], nb[2]), z1, 2e-5f, "bisecting");
    std::array<float, 4> eul{};
    sg::Normal_Beam_To_Bisecting(nb, eul);
    EXPECT_NEAR(eul[0], tth, 1e-3);
    EXPECT_NEAR(eul[1], tth / 2.0f, 1e-3);
    EXPECT_NEAR(eul[2], chi, 2e-3);
    // Phi may differ by a whole turn, for example 179.9 against -180.1, so the difference is
    // reduced before it is compared with 0.
    EXPECT_NEAR(sg::Reduce_Angle_180(eul[3] - phi), 0.0f, 2e-3);

    float gamma = 0, omega = 0, nu = 0;
    sg::Normal_Beam_Angles(lambda, z1, gamma, omega, nu, ierr);
    ASSERT_EQ(ierr, 0);
    expect_near(sg::Scattering_Vector_Normal_Beam(lambda, gamma, omega, nu), z1, 2e-5f, "normal beam");
    // The sense is read and written: 0 leaves the choice to the function, which returns 1, while
    // -1 asks for the mirrored solution with gamma and theta negated.
    int sense = 0;
    std::array<float, 4> angles{};
    sg::Normal_Beam_Angles_From_Hkl(lambda, ub, h, sense, angles, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(sense, 1);
    expect_near(sg::Scattering_Vector_Normal_Beam(lambda, angles[0], angles[1], angles[2]), z1, 2e-5f, "from hkl");
    EXPECT_NEAR(angles[3], tth / 2.0f, 1e-3);
    sense = -1;
    std::array<float, 4> mirrored{};
    sg::Normal_Beam_Angles_From_Hkl(lambda, ub, h, sense, mirrored, ierr);
    EXPECT_FLOAT_EQ(mirrored[0], -angles[0]);
    EXPECT_FLOAT_EQ(mirrored[3], -angles[3]);
    sg::Normal_Beam_Angles_Chi_Phi(lambda, z1, 20.0f, -35.0f, gamma, omega, nu, ierr);
    expect_near(sg::Scattering_Vector_Normal_Beam(lambda, gamma, omega, nu), sg::Rotate_Chi_Phi(z1, 20.0f, -35.0f), 2e-5f);
  }
  float gamma = 0, omega = 0, nu = 0;
  int ierr = 0;
  // Omega turns about the vertical, so a vertical scattering vector never moves and cannot reach
  // the diffraction condition.
  sg::Normal_Beam_Angles(1.0f, {0, 0, 0.3f}, gamma, omega, nu, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_FLOAT_EQ(nu, 0.0f);
  std::array<float, 3> nb{};
  // With chi = 0 the vector is already horizontal: the beam stays in the plane, nu is 0 and gamma
  // equals 2theta.
  sg::Bisecting_To_Normal_Beam({40.0f, 20.0f, 0.0f, 15.0f}, nb, ierr);
  EXPECT_FLOAT_EQ(nb[2], 0.0f);
  EXPECT_NEAR(nb[0], 40.0f, 1e-4);
}

TEST(SxtalLaue, WavelengthAndBeamOfAReflection) {
  float lambda = 0, gamma = 0, nu = 0;
  int ierr = 0;
  // Diffraction requires lambda = -2 y / |z|^2, here 1 / 0.25 = 4. A vector straight against the
  // beam means backscattering, hence gamma = 180.
  sg::Laue_Angles_From_Z({0, -0.5f, 0}, lambda, gamma, nu, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(lambda, 4.0f);
  EXPECT_FLOAT_EQ(nu, 0.0f);
  EXPECT_FLOAT_EQ(gamma, 180.0f);
  for (const vec3<float>& z : {vec3<float>{0.3f, -0.2f, 0.1f}, vec3<float>{-0.5f, -0.4f, -0.2f}}) {
    ierr = 0;
    sg::Laue_Angles_From_Z(z, lambda, gamma, nu, ierr);
    ASSERT_EQ(ierr, 0);
    expect_near(sg::Scattering_Vector_Lab(lambda, gamma, nu), z, 1e-6f);
  }
  // With y positive the same formula gives -4. No wavelength can reflect from such a vector, so
  // the call reports 1 and sets lambda to 0.
  sg::Laue_Angles_From_Z({0, 0.5f, 0}, lambda, gamma, nu, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_FLOAT_EQ(lambda, 0.0f);
}

TEST(SxtalDetector, FlatAndCylindricalPixels) {
  // Convert_Pixel_Angles takes no geometry argument and works from the shared state set here, so
  // each case must set it first. Pixels count from 0, which puts the centre of 101 at 50.
  sg::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 101, 101, 2);
  float gamma = 0, nu = 0, xpos = 0, zpos = 0, col = 50, row = 50;
  int ierr = 0;
  // A first argument of 0 turns a pixel into angles, and -1 turns angles into a pixel. The centre
  // pixel looks along the detector angle itself.
  sg::Convert_Pixel_Angles(0, 30.0f, gamma, nu, xpos, zpos, col, row, ierr);
  EXPECT_FLOAT_EQ(gamma, 30.0f);
  EXPECT_FLOAT_EQ(nu, 0.0f);
  // Ten columns of 1 mm at 100 mm are atan(0.1) = 5.71 degrees. Gamma grows towards lower columns,
  // so column 40 sees 30 + 5.71.
  col = 40;
  sg::Convert_Pixel_Angles(0, 30.0f, gamma, nu, xpos, zpos, col, row, ierr);
  EXPECT_NEAR(gamma, 35.71f, 1e-2);
  col = 50;
  row = 60;
  sg::Convert_Pixel_Angles(0, 30.0f, gamma, nu, xpos, zpos, col, row, ierr);
  EXPECT_NEAR(nu, 5.71f, 1e-2);  // rows count upwards on a flat detector
  sg::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 101, 101, 1);
  row = 40;
  sg::Convert_Pixel_Angles(0, 30.0f, gamma, nu, xpos, zpos, col, row, ierr);
  EXPECT_GT(nu, 0.0f);  // and downwards on the cylinders
  sg::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  col = 100;
  row = 100;
  sg::Convert_Pixel_Angles(0, 0.0f, gamma, nu, xpos, zpos, col, row, ierr);
  const float g1 = gamma;
  col = 101;
  sg::Convert_Pixel_Angles(0, 0.0f, gamma, nu, xpos, zpos, col, row, ierr);
  // On the cylinder a column is an arc of constant angle, 2.5 / 760 radians or 0.18847 degrees,
  // unlike the flat detector, where the step shrinks away from the centre.
  EXPECT_NEAR(g1 - gamma, 0.18847f, 1e-4);

  // Angles to pixel and back, for every kind, with offsets.
  for (int kind = 1; kind <= 3; ++kind) {
    sg::Set_Detector_Geometry(500.0f, 1.2f, 0.8f, 300, 200, kind);
    // Unequal offsets with mixed signs, so that one applied with the wrong sign or to the wrong
    // axis in just one direction breaks the round trip.
    sg::Detector_Geometry.offset_x = 3.0f;
    sg::Detector_Geometry.offset_y = -4.0f;
    sg::Detector_Geometry.offset_z = 2.0f;
    float g = 43.0f, n = -6.0f, c = 0, r = 0;
    sg::Convert_Pixel_Angles(-1, 40.0f, g, n, xpos, zpos, c, r, ierr);
    ASSERT_EQ(ierr, 0) << kind;
    float g_back = 0, n_back = 0;
    sg::Convert_Pixel_Angles(0, 40.0f, g_back, n_back, xpos, zpos, c, r, ierr);
    EXPECT_NEAR(g_back, 43.0f, 2e-4) << kind;
    EXPECT_NEAR(n_back, -6.0f, 2e-4) << kind;
  }
  // A beam that falls on the edge of the detector or beyond it.
  sg::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 101, 101, 2);
  // At nu = 60 the beam passes 100 * tan(60), about 173 mm, above the centre, far beyond the 50 mm
  // half height.
  float g = 30.0f, n = 60.0f, c = 0, r = 0;
  sg::Convert_Pixel_Angles(-1, 30.0f, g, n, xpos, zpos, c, r, ierr);
  EXPECT_EQ(ierr, -1);
  g = 30.0f;
  n = 26.56505f;  // atan(50 / 100): row 100, the last row
  sg::Convert_Pixel_Angles(-1, 30.0f, g, n, xpos, zpos, c, r, ierr);
  EXPECT_NEAR(r, 100.0f, 1e-3);
  // The pixel is computed correctly, yet the last row already counts as off the detector. A caller
  // must look at ierr and not only at the pixel numbers.
  EXPECT_EQ(ierr, -1);

  // The horizontal-axis cylinder on its own: the column where x = 0.
  sg::Set_Detector_Geometry(400.0f, 1.0f, 0.5f, 200, 300, 1);
  sg::Detector_Geometry.offset_z = 1.5f;
  float cg = 0, cn = 9.0f, cc = 0, cr = 0;
  ierr = 0;
  sg::Convert_Pixel_Angles_Cyl(-1, cg, cn, cc, cr, ierr);
  ASSERT_EQ(ierr, 0);
  cg = 20.0f;
  float n_back = 0;
  sg::Convert_Pixel_Angles_Cyl(0, cg, n_back, cc, cr, ierr);
  EXPECT_NEAR(n_back, 9.0f, 1e-4);
  // In the column where x = 0 there is no horizontal deviation, so the gamma of 20 put in must
  // come out unchanged.
  EXPECT_NEAR(cg, 20.0f, 1e-4);
}

TEST(SxtalDetector, PixelScatteringVectorTurnsBackIntoItsPixel) {
  lid::Set_Default_Instrument();
  lid::Set_UB_Orientation(1.3f, latx_math_3d::identity3<float>());
  // The order matters: the call without arguments copies the current instrument, so the instrument
  // has to be set before it.
  sg::Set_Detector_Geometry();  // from the current instrument: 32 x 32 pixels of 2 mm at 488 mm
  EXPECT_EQ(sg::Detector_Geometry.np_h, 32);
  EXPECT_FLOAT_EQ(sg::Detector_Geometry.distance, 488.0f);
  sg::Set_Detector_Geometry(488.0f, 2.0f);  // not all six values: the instrument again
  EXPECT_EQ(sg::Detector_Geometry.kind, 2);

  lid::SXTAL_Numor_Type numor;
  lid::Init_SXTAL_Numor(numor, 1, 32 * 32, 3);
  latx_string_utilities::assign_text(numor.scan_type, "omega");
  numor.angles(1) = 15.0f;   // phi
  numor.angles(2) = -40.0f;  // chi
  numor.angles(3) = 99.0f;   // omega, replaced by the scanned omega of the frame
  numor.angles(4) = 35.0f;   // detector angle
  // Rows 1 to 3 are time, monitor and counts, so the first scanned angle, here omega, is row 4.
  numor.frame_values.allocate(latx::bounds{1, 4}, latx::bounds{1, 3});
  for (int f = 1; f <= 3; ++f) numor.frame_values(4, f) = 10.0f + f;
  for (const auto& [row, col] : {std::pair{5, 7}, std::pair{16, 16}, std::pair{28, 3}}) {
    vec3<float> z1{};
    sg::Pixel_To_Angles(row, col, 2, numor, z1);
    // Frame 2 has omega = 10 + 2 = 12. Turning back with 12 and not with the header's 99 shows
    // that the scanned angle replaced the fixed one.
    const vec3<float> k = sg::Rotate_Omega_Chi_Phi(z1, 12.0f, -40.0f, 15.0f);
    const float lambda = lid::Current_Orientation.wavelength;
    // The laboratory vector is (sin(gamma) cos(nu), cos(gamma) cos(nu) - 1, sin(nu)) / lambda. Nu
    // follows from the third component, and gamma from the first two once the incident beam is
    // added back as + 1.
    const float nu = latx_math_general::asind_sp(lambda * k[2]);
    const float gamma = latx_math_general::atan2d_sp(lambda * k[0], lambda * k[1] + 1.0f);
    float g = gamma, n = nu, xpos = 0, zpos = 0, c = 0, r = 0;
    int ierr = 0;
    sg::Convert_Pixel_Angles(-1, 35.0f, g, n, xpos, zpos, c, r, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(c, static_cast<float>(col), 2e-3) << row << "," << col;
    EXPECT_NEAR(r, static_cast<float>(row), 2e-3) << row << "," << col;
  }
}

TEST(SxtalDetector, TimeOfFlightFlatDetector) {
  sg::Tof_Detector_Geometry_Type tof;
  tof.tof_l1 = 10000.0f;
  tof.tof_distance = 600.0f;
  tof.tof_width = 400.0f;
  tof.tof_height = 300.0f;
  tof.tof_offset_x = 5.0f;
  tof.tof_offset_z = -3.0f;
  tof.tof_t0 = 12.0f;
  tof.tof_scale = 0.00395f;
  tof.tof_np_h = 256;
  tof.tof_np_v = 192;
  sg::Set_Tof_Detector_Geometry(tof);
  float lambda = 0, nu = 0, gamma = 0, xpos = 0, zpos = 0, px = 40.0f, t = 5000.0f, pz = -25.0f;
  int ierr = 0;
  sg::Convert_Pixel_Tof_Flat(0, 50.0f, lambda, nu, gamma, xpos, zpos, px, t, pz, ierr);
  EXPECT_EQ(ierr, 0);
  float px_back = 0, t_back = 0, pz_back = 0;
  // The reverse call receives the lambda, nu and gamma just computed and must recover the pixel
  // and the time, offsets and time zero included.
  sg::Convert_Pixel_Tof_Flat(-1, 50.0f, lambda, nu, gamma, xpos, zpos, px_back, t_back, pz_back, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(px_back, 40.0f, 1e-3);
  EXPECT_NEAR(pz_back, -25.0f, 1e-3);
  EXPECT_NEAR(t_back, 5000.0f, 0.5f);
  // Pixel positions count from the centre, as the negative pz above shows. With 256 columns they
  // end at 128, so 129 is outside.
  px = 129.0f;
  ierr = 0;
  sg::Convert_Pixel_Tof_Flat(0, 50.0f, lambda, nu, gamma, xpos, zpos, px, t, pz, ierr);
  EXPECT_EQ(ierr, -1);
}

}  // namespace
