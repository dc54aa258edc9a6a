// Niggli reduction and its transformation matrix.
#include <cmath>

#include "crystal_test_support.h"
#include "latx_crystal_metrics.h"

using namespace latx_crystal_metrics;
using namespace crystal_test;

namespace {

// A deliberately skewed primitive basis of the cubic F lattice with a = 4:
// rows combine the primitive vectors (0,1/2,1/2), (1/2,0,1/2), (1/2,1/2,0).
vec3<vec3<float>> skewed_f_basis() {
  const vec3<float> p1 = {0, 2, 2}, p2 = {2, 0, 2}, p3 = {2, 2, 0};
  const auto comb = [&](float x, float y, float z) {
    return vec3<float>{x * p1[0] + y * p2[0] + z * p3[0], x * p1[1] + y * p2[1] + z * p3[1],
                       x * p1[2] + y * p2[2] + z * p3[2]};
  };
  return {comb(1, 0, 0), comb(1, 1, 0), comb(-1, 1, 1)};  // determinant 1
}

}  // namespace

TEST(Niggli, SkewedCubicFBasisReducesToRhombohedralCell) {
  const vec3<vec3<float>> b = skewed_f_basis();
  Cell_Type reduced;
  niggli_point point{};
  init_err_crys();
  niggli_cell_vect(b[0], b[1], b[2], &point, &reduced);
  ASSERT_FALSE(crys_error_flag) << crys_error_message;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(reduced.lengths[i], 2.8284271f, 1e-4);
  // The Niggli cell of cF has three equal edges at 60 degrees.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(reduced.angles[i], 60.0f, 1e-3);
  EXPECT_NEAR(reduced.volume, 16.0f, 1e-3);
  // Point: A/C = B/C = 1, xi/C = 2 cos 60 = 1.
  for (float v : point) EXPECT_NEAR(v, 1.0f, 1e-4);
}

TEST(Niggli, TransformationReproducesTheReducedCell) {
  const vec3<vec3<float>> b = skewed_f_basis();
  mat3<float> g{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      g(i, j) = b[i - 1][0] * b[j - 1][0] + b[i - 1][1] * b[j - 1][1] + b[i - 1][2] * b[j - 1][2];
  std::array<float, 6> params = {std::sqrt(g(1, 1)), std::sqrt(g(2, 2)), std::sqrt(g(3, 3)),
                                 static_cast<float>(std::acos(g(2, 3) / std::sqrt(g(2, 2) * g(3, 3))) * 180 / M_PI),
                                 static_cast<float>(std::acos(g(1, 3) / std::sqrt(g(1, 1) * g(3, 3))) * 180 / M_PI),
                                 static_cast<float>(std::acos(g(1, 2) / std::sqrt(g(1, 1) * g(2, 2))) * 180 / M_PI)};
  const std::array<float, 6> given = params;
  Cell_Type reduced;
  mat3<float> trans{};
  niggli_cell_abc(params, nullptr, &reduced, &trans);
  ASSERT_FALSE(crys_error_flag);
  EXPECT_NEAR(params[0], 2.8284271f, 1e-4);
  EXPECT_NEAR(latx_math_3d::determ_a_r(trans), 1.0f, 1e-6);
  Cell_Type start, check;
  set_crystal_cell({given[0], given[1], given[2]}, {given[3], given[4], given[5]}, start);
  transform_cell_metric(start, trans, check);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(check.lengths[i], reduced.lengths[i], 0.3);
    EXPECT_NEAR(check.angles[i], reduced.angles[i], 0.3);
  }
}

TEST(Niggli, ReducedTriclinicCellIsItsOwnNiggliCell) {
  float a = 5.3f, b = 6.1f, c = 7.7f, alpha = 81, beta = 84, gamma = 77;
  Cell_Type reduced;
  mat3<float> trans{};
  niggli_cell_params(a, b, c, alpha, beta, gamma, nullptr, &reduced, &trans);
  ASSERT_FALSE(crys_error_flag) << crys_error_message;
  // With a cell argument the six numbers are left unchanged.
  EXPECT_EQ(a, 5.3f);
  EXPECT_EQ(gamma, 77.0f);
  EXPECT_EQ(trans, identity3());
  EXPECT_NEAR(reduced.lengths[0], 5.3f, 1e-4);
  EXPECT_NEAR(reduced.angles[2], 77.0f, 1e-3);
}

TEST(Niggli, ParamsFormOverwritesWithoutCell) {
  float a = 4, b = 4, c = 4, alpha = 90, beta = 90, gamma = 90;
  niggli_cell_params(a, b, c, alpha, beta, gamma);
  EXPECT_FALSE(crys_error_flag);
  EXPECT_NEAR(a, 4.0f, 1e-5);
  EXPECT_NEAR(alpha, 90.0f, 1e-3);
}

TEST(Niggli, ImpossibleAnglesAreRefused) {
  for (const std::array<float, 3> ang : {std::array<float, 3>{100, 50, 50.5f}, std::array<float, 3>{30, 30, 90}}) {
    float a = 5, b = 6, c = 7, alpha = ang[0], beta = ang[1], gamma = ang[2];
    niggli_cell_params(a, b, c, alpha, beta, gamma);
    EXPECT_TRUE(crys_error_flag);
    EXPECT_EQ(trimmed(crys_error_message), " The provided angles cannot set a unit cell!");
    EXPECT_EQ(a, 5.0f);
  }
}

TEST(Niggli, TypeFormOverwritesTheRecord) {
  const vec3<vec3<float>> b = skewed_f_basis();
  Cell_Type cell;
  niggli_cell_vect(b[0], b[1], b[2], nullptr, &cell);
  Cell_Type skewed;
  change_setting_cell(cell, rows<float>({1, 0, 0}, {1, 1, 0}, {1, 1, 1}), skewed);
  ASSERT_GT(skewed.lengths[2], 3.0f);
  niggli_cell_type(skewed);
  ASSERT_FALSE(crys_error_flag);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(skewed.lengths[i], 2.8284271f, 1e-4);
}

TEST(Niggli, CoplanarVectorsAreRefused) {
  Cell_Type cell;
  niggli_cell_vect({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &cell);
  EXPECT_TRUE(crys_error_flag);
  EXPECT_EQ(trimmed(crys_error_message), " The three input vectors are nor linearly independent!");
}
