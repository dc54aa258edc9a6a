/*
 * Checks the arithmetic on single reflections, with integer and real indices, against values
 * worked out by hand or from closed formulas. Indices go through rotations, cell metrics and
 * symmetry operators, and the results are compared exactly or within a tolerance that suits single
 * precision. The last tests turn to reflection counts, the setup of a reflection list and the
 * shared error state. Each test builds its own inputs, so order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "test_reflections_groups.h"

namespace {

using namespace reflections_test;

TEST(ReflectionArithmetic, RealIndicesCompareWithinTolerance) {
  EXPECT_TRUE(ru::hkl_equalr({1, 2, 3}, {1.0001f, 2, 3}));
  EXPECT_FALSE(ru::hkl_equalr({1, 2, 3}, {1.0003f, 2, 3}));
  EXPECT_FALSE(ru::hkl_equalr({1, 2, 3}, {1.0002f, 2, 3}));  // single-precision difference above 0.0002
  EXPECT_TRUE(ru::hkl_equali({1, -2, 3}, {1, -2, 3}));
  EXPECT_FALSE(ru::hkl_equali({1, -2, 3}, {1, 2, 3}));
}

TEST(ReflectionArithmetic, IndicesTransformAsRowVectors) {
  const mat3<int> r = op("-y,x,z").Rot_Mat;  // fourfold about c
  // Row times matrix gives (2,-1,3); the column product R h would give (-2,1,3), so this pins the
  // convention.
  EXPECT_EQ(ru::hr_i({1, 2, 3}, r), (vec3<int>{2, -1, 3}));
  const vec3<float> k = ru::hr_r({0.5f, 0.25f, 1}, r);
  EXPECT_TRUE(ru::hkl_equalr(k, {0.25f, -0.5f, 1}));
  // Invariance of the phase: h.(R x) = (h R).x for any x.
  const vec3<int> h{1, 2, 3};
  const vec3<int> hr = ru::hr_i(h, r);
  // Both sums come to 50: 7 + 10 + 33 and 10 + 7 + 33.
  const vec3<int> x{5, -7, 11};
  int hrx = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) hrx += h[i - 1] * r(i, j) * x[j - 1];
  EXPECT_EQ(hrx, hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2]);
}

TEST(ReflectionArithmetic, SinThetaOverLambdaIsHalfTheInverseSpacing) {
  EXPECT_FLOAT_EQ(ru::hs_i({1, 0, 0}, cell(4, 4, 4)), 0.125f);
  EXPECT_FLOAT_EQ(ru::hs_i({0, 0, 0}, cell(4, 4, 4)), 0.0f);
  // Hexagonal cell: 1/d^2 = 4/3 (h^2 + hk + k^2)/a^2 + l^2/c^2.
  const auto hex = cell(3, 3, 5, 90, 90, 120);
  // The bracket is h^2 + hk + k^2 = 7 for (1,2,3), so s is about 0.591; halved indices halve s.
  const float inv_d2 = 4.0f / 3.0f * (1 + 2 + 4) / 9.0f + 9.0f / 25.0f;
  EXPECT_NEAR(ru::hs_i({1, 2, 3}, hex), 0.5f * std::sqrt(inv_d2), 1e-6f);
  EXPECT_NEAR(ru::hs_r({0.5f, 1, 1.5f}, hex), 0.25f * std::sqrt(inv_d2), 1e-6f);
  // Monoclinic cell: s of (1,0,1) from 1/d^2 = (h^2/a^2 + l^2/c^2 - 2hl cos(beta)/(ac)) / sin^2(beta).
  const auto mono = cell(5, 6, 7, 90, 110, 90);
  const double beta = 110 * M_PI / 180;
  const double mono_inv_d2 = (1 / 25.0 + 1 / 49.0 - 2 * std::cos(beta) / 35.0) / std::pow(std::sin(beta), 2);
  EXPECT_NEAR(ru::hs_i({1, 0, 1}, mono), 0.5 * std::sqrt(mono_inv_d2), 1e-6);
}

TEST(ReflectionArithmetic, UnitCartesianVectorIsNormalToTheLatticePlanes) {
  const auto mono = cell(5, 6, 7, 90, 110, 90);
  const vec3<float> u = ru::unit_cart_hkli({1, 0, 1}, mono);
  EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0f, 1e-6f);
  // Every direct lattice vector of the plane (1,0,1), such as [1,0,-1] and [0,1,0], is normal to it.
  for (const vec3<float>& t : {vec3<float>{1, 0, -1}, vec3<float>{0, 1, 0}}) {
    // Both vectors satisfy hu + kv + lw = 0, for example 1 - 1 for [1,0,-1].
    const vec3<float> c = latx_crystal_metrics::cart_vector("d", t, mono);
    EXPECT_NEAR(u[0] * c[0] + u[1] * c[1] + u[2] * c[2], 0.0f, 1e-5f);
  }
  // The zero reflection has no direction to normalise, so the result must be exactly zero.
  EXPECT_EQ(ru::unit_cart_hkli({0, 0, 0}, mono), (vec3<float>{0, 0, 0}));
  const vec3<float> ur = ru::unit_cart_hklr({2, 0, 2}, mono);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ur[i], u[i], 1e-6f);
}

TEST(ReflectionArithmetic, PhaseShiftUnderAnOperator) {
  const cs::Sym_Oper_Type screw = op("x,y,z+1/2");
  vec3<int> hn{};
  float phasen = 0;
  ru::hkl_rpi({0, 0, 1}, 10, screw, hn, phasen);
  EXPECT_EQ(hn, (vec3<int>{0, 0, 1}));
  EXPECT_FLOAT_EQ(phasen, 190);
  ru::hkl_rpi({0, 0, 2}, 10, screw, hn, phasen);
  EXPECT_FLOAT_EQ(phasen, 10);
  vec3<float> hr{};
  ru::hkl_rpr({1, 0, 0.5f}, 0, op("-x,-y,z+1/4"), hr, phasen);
  EXPECT_TRUE(ru::hkl_equalr(hr, {-1, 0, 0.5f}));
  // The phase drops by 360 h.t: 0.5 * 1/4 * 360 = 45, and -45 wraps to 315. The half-turn shift
  // above cannot show the sign.
  EXPECT_FLOAT_EQ(phasen, 315);
}

TEST(ReflectionArithmetic, EstimatedNumberOfReflections) {
  // The sphere gives 418.88 * 1.05 = 439.8, cut to 439 before scaling by 2 over the multiplicity:
  // doubling yields 878, not 879. Multiplicity 0 counts as 1. With smin equal to smax, only the 5%
  // margin remains.
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100), 439);
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100, std::nullopt, 4), 219);
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100, std::nullopt, 1), 878);
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100, std::nullopt, 0), 878);
  // The shell above smin holds the sphere minus the inner sphere.
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100, 0.5f), static_cast<int>(0.05 * 8 * 0.125 * 4 * M_PI * 100 / 3));
}

TEST(ReflectionArithmetic, InitReflistGivesZeroRecords) {
  ru::Reflection_List_Type list;
  ru::init_reflist(list, 3);
  EXPECT_EQ(list.nref, 3);
  ASSERT_EQ(list.Ref.size(), 3u);
  EXPECT_EQ(list.Ref(3).mult, 0);
  EXPECT_EQ(list.Ref(3).f_obs, 0.0f);
  for (int n : {0, -2}) {
    ru::init_reflist(list, n);
    // A negative count is stored as given, yet nothing is allocated.
    EXPECT_EQ(list.nref, n);
    EXPECT_FALSE(list.Ref.allocated());
  }
  ru::init_reflist(list, 2);
  // Omitting the count must also release the two records held before.
  ru::init_reflist(list);
  EXPECT_EQ(list.nref, 0);
  EXPECT_FALSE(list.Ref.allocated());
}

TEST(ReflectionArithmetic, ErrorStateClears) {
  ru::refl_error_flag = true;
  ru::refl_error_message = "x";
  ru::init_err_refl();
  EXPECT_FALSE(ru::refl_error_flag);
  // The cleared message is 150 blanks, not an empty string.
  EXPECT_EQ(ru::refl_error_message, std::string(150, ' '));
}

}  // namespace
