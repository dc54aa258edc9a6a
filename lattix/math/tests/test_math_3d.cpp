// Module state, products, determinants and inverses of the 3-D algebra module.
#include "latx_math_3d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math_test_support.h"

using namespace latx_math_3d;

namespace {

using math_test::rows;

template <class T>
vec3<T> times(const mat3<T>& m, const vec3<T>& y) {
  // Matrix indices start at 1 and vector indices at 0, hence the i - 1 and j - 1. The braces zero
  // r, which the loop only adds to.
  vec3<T> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1] += m(i, j) * y[j - 1];
  return r;
}

template <class T>
vec3<T> row_times(const vec3<T>& y, const mat3<T>& m) {
  // Here y stands on the left and the sum runs down each column. For an antisymmetric matrix this
  // gives the negative of times(), which the mat_cross test relies on.
  vec3<T> r{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) r[j - 1] += y[i - 1] * m(i, j);
  return r;
}

template <class T>
mat3<T> product(const mat3<T>& a, const mat3<T>& b) {
  mat3<T> c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

template <class T>
void expect_identity(const mat3<T>& m, double tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), i == j ? 1.0 : 0.0, tol) << i << "," << j;
}

}  // namespace

TEST(Math3dTypes, MatrixIsColumnMajorFromOne) {
  // The nine values fill column 1 first, so the fourth is m(1, 2). The static_assert also requires
  // element access to work at compile time.
  constexpr mat3<int> m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  static_assert(m(1, 1) == 1 && m(3, 1) == 3 && m(1, 2) == 4 && m(3, 3) == 9);
  EXPECT_EQ(rows<int>({1, 4, 7}, {2, 5, 8}, {3, 6, 9}), m);
}

TEST(Math3dState, EpsAndErrorState) {
  set_eps(1.0e-3f);
  EXPECT_FLOAT_EQ(eps_math3d, 1.0e-3f);
  // eps_math3d is shared by the whole module, so the default is put back before the test goes on.
  set_eps_default();
  EXPECT_FLOAT_EQ(eps_math3d, 1.0e-5f);

  set_err_math3d("Some failure");
  EXPECT_TRUE(err_math3d);
  // The text is padded with blanks to a fixed 150 characters. "Some failure" has 12, so the 13th
  // compared below is the first blank; clearing leaves 150 blanks, not an empty string.
  EXPECT_EQ(err_math3d_mess.size(), 150u);
  EXPECT_EQ(err_math3d_mess.substr(0, 13), "Some failure ");
  init_err_math3d();
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(err_math3d_mess, std::string(150, ' '));
}

TEST(Math3dProducts, CrossProductOfAxesAndItsIdentities) {
  EXPECT_EQ(cross_product_dp({1, 0, 0}, {0, 1, 0}), (vec3<double>{0, 0, 1}));
  EXPECT_EQ(cross_product_in({0, 1, 0}, {1, 0, 0}), (vec3<int>{0, 0, -1}));

  const vec3<int> a{3, -2, 5};
  const vec3<int> b{-1, 4, 2};
  const vec3<int> w = cross_product(a, b);
  // By components: -2*2 - 5*4 = -24, 5*(-1) - 3*2 = -11 and 3*4 - (-2)*(-1) = 10.
  EXPECT_EQ(w, (vec3<int>{-24, -11, 10}));
  EXPECT_EQ(determ_v_i(a, a, b), 0);         // a . (a x b) = 0
  EXPECT_EQ(determ_v_i(b, a, b), 0);         // b . (a x b) = 0
  EXPECT_EQ(cross_product(b, a), (vec3<int>{24, 11, -10}));
  EXPECT_EQ(cross_product_sp({3, -2, 5}, {-1, 4, 2}), (vec3<float>{-24, -11, 10}));
}

TEST(Math3dProducts, ComplexCrossProductConjugatesNothing) {
  const cmpl_dp i{0, 1};
  const vec3<cmpl_dp> w = cross_product_cmpl_dp({i, 0, 0}, {0, i, 0});
  // i * i = -1; conjugating either factor would turn the sign to +1.
  EXPECT_EQ(w, (vec3<cmpl_dp>{0, 0, -1.0}));
  const vec3<cmpl_sp> ws = cross_product({cmpl_sp{0, 1}, 0, 0}, vec3<cmpl_sp>{0, cmpl_sp{0, 1}, 0});
  EXPECT_EQ(ws, (vec3<cmpl_sp>{0, 0, -1.0f}));
}

TEST(Math3dProducts, MatCrossActsAsCrossProductFromBothSides) {
  const vec3<double> a{1, 2, 3};
  // The matrix applied to a column y gives y x a, not a x y: (0,0,1) x (1,2,3) = (-2,1,0). A row
  // vector on its left gives a x y.
  EXPECT_EQ(times(mat_cross_dp(a), {0, 0, 1}), (vec3<double>{-2, 1, 0}));

  const vec3<int> ai{2, -3, 7};
  const vec3<int> y{-5, 1, 4};
  EXPECT_EQ(times(mat_cross(ai), y), cross_product(y, ai));
  EXPECT_EQ(row_times(y, mat_cross_in(ai)), cross_product(ai, y));

  const vec3<cmpl_dp> ac{cmpl_dp{1, 2}, cmpl_dp{0, -1}, cmpl_dp{3, 0}};
  const vec3<cmpl_dp> yc{cmpl_dp{2, 1}, cmpl_dp{-1, 1}, cmpl_dp{0, 2}};
  EXPECT_EQ(times(mat_cross_cmpl_dp(ac), yc), cross_product(yc, ac));
  // Element (3, 2) is minus the first component, negated in both parts and not conjugated.
  EXPECT_EQ(mat_cross_cmpl_sp({cmpl_sp{1, 2}, 0, 0})(3, 2), (cmpl_sp{-1, -2}));
  EXPECT_EQ(mat_cross_sp({1, 2, 3}), mat_cross(vec3<float>{1, 2, 3}));
}

TEST(Math3dProducts, TensorProduct) {
  const mat3<int> t = tensor_product_in({1, 2, 3}, {4, 5, 6});
  // Element (i, j) is a_i * b_j, so the first vector selects the row: (3, 2) is 3 * 5 = 15.
  EXPECT_EQ(t, rows<int>({4, 5, 6}, {8, 10, 12}, {12, 15, 18}));
  const cmpl_dp i{0, 1};
  EXPECT_EQ(tensor_product_cmpl_dp({i, 1.0, 0}, {i, 0, 0})(1, 1), cmpl_dp(-1.0));
  EXPECT_EQ(tensor_product(vec3<double>{1, 2, 3}, vec3<double>{4, 5, 6})(3, 2), 15.0);
}

TEST(Math3dDeterminants, TripleProductsAndDeterminants) {
  EXPECT_FLOAT_EQ(determ_v_r({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0f);
  EXPECT_FLOAT_EQ(determ_v_r({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1.0f);

  const mat3<int> w = rows<int>({2, -1, 0}, {1, 3, 4}, {0, 5, -2});
  // Expansion along the first row: 2 * (-26) + 1 * (-2) = -54. The triple product of the three
  // rows must agree.
  EXPECT_EQ(determ_a_i(w), 2 * (-6 - 20) + 1 * (-2 - 0) + 0);
  EXPECT_EQ(determ_a_i(w), determ_v_i({2, -1, 0}, {1, 3, 4}, {0, 5, -2}));
  const mat3<float> wr = rows<float>({2, -1, 0}, {1, 3, 4}, {0, 5, -2});
  EXPECT_FLOAT_EQ(determ_a_r(wr), -54.0f);
}

TEST(Math3dInverse, InverseTimesMatrixIsIdentity) {
  // The determinant is 208 + 64 - 9 = 263, far from singular. Multiplying on the right and then on
  // the left checks both orders.
  const mat3<double> a = rows<double>({4, -2, 1}, {3, 6, -4}, {2, 1, 8});
  expect_identity(product(a, invert_dp(a)), 1e-14);
  expect_identity(product(invert(a), a), 1e-14);

  const mat3<float> af = rows<float>({0.5f, 1, 0}, {0, 2, 0.25f}, {1, 0, 3});
  expect_identity(product(af, invert_sp(af)), 1e-6);
}

TEST(Math3dInverse, SingularMatrixGivesZeroAndLeavesErrorStateAlone) {
  const mat3<float> a = rows<float>({1, 2, 3}, {0, 0, 0}, {4, 5, 6});
  init_err_math3d();
  // A zero matrix is the only sign of a singular argument here; the shared error flag is neither
  // set nor, as checked next, cleared.
  EXPECT_EQ(invert_sp(a), mat3<float>{});
  EXPECT_FALSE(err_math3d);

  set_err_math3d("earlier failure");
  EXPECT_EQ(invert_dp(rows<double>({1, 2, 3}, {2, 4, 6}, {0, 0, 1})), mat3<double>{});
  EXPECT_TRUE(err_math3d);
  // The error state outlives the test, so it is reset for whichever test runs next.
  init_err_math3d();
}

TEST(Math3dInverse, MatrixInverseReportsSingularAndKeepsAdjugate) {
  mat3<float> b{};
  int status = -1;
  const mat3<float> a = rows<float>({2, 1, 0}, {1, 3, 0}, {0, 0, 1});
  matrix_inverse(a, b, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(err_math3d);
  expect_identity(product(a, b), 1e-6);

  // The determinant is 1e-21 * 2 * 0.5 = 1e-21, below the limit. b then holds the adjugate without
  // the division, for example b(1, 1) = 2 * 0.5 = 1.
  const mat3<float> tiny_det = rows<float>({1.0e-21f, 0, 0}, {0, 2, 0}, {0, 0, 0.5f});
  matrix_inverse(tiny_det, b, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(err_math3d_mess.substr(0, 37), "Singular Matrix: inversion imposible ");
  EXPECT_EQ(b, rows<float>({1, 0, 0}, {0, 0.5e-21f, 0}, {0, 0, 2.0e-21f}));

  // A determinant equal to the limit of 1e-20 still counts as regular. With no reset in between,
  // this success must also clear the flag left by the failure above.
  const mat3<float> limit_det = rows<float>({1.0e-20f, 0, 0}, {0, 1, 0}, {0, 0, 1});
  matrix_inverse(limit_det, b, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(err_math3d);
  EXPECT_FLOAT_EQ(b(1, 1), 1.0e20f);
  EXPECT_FLOAT_EQ(b(2, 2), 1.0f);
}

TEST(Math3dLength, VeclengthIsLengthOfTransformedVector) {
  const mat3<float> rotation = rows<float>({0.6f, -0.8f, 0}, {0.8f, 0.6f, 0}, {0, 0, 1});
  EXPECT_NEAR(veclength(rotation, {1, 2, 2}), 3.0f, 1e-6);
  // The fractions 0.5, 0 and 0.5 scale to 2.5, 0 and 3.5, a length of about 4.30.
  const mat3<float> cell = rows<float>({5, 0, 0}, {0, 6, 0}, {0, 0, 7});
  EXPECT_FLOAT_EQ(veclength(cell, {0.5f, 0, 0.5f}), std::sqrt(2.5f * 2.5f + 3.5f * 3.5f));
}

TEST(Math3dVectors, ArithmeticAndColumnsOfVectorLists) {
  using namespace latx_math_3d::vector_arithmetic;
  // All components are exact in binary, as are the results, so equality can be tested without a
  // tolerance.
  const vec3<float> a{1.0f, -2.0f, 0.5f}, b{0.25f, 4.0f, -1.0f};
  EXPECT_EQ(a + b, (vec3<float>{1.25f, 2.0f, -0.5f}));
  EXPECT_EQ(a - b, (vec3<float>{0.75f, -6.0f, 1.5f}));
  EXPECT_EQ(-a, (vec3<float>{-1.0f, 2.0f, -0.5f}));
  EXPECT_EQ(2.0f * a, a + a);
  EXPECT_EQ(a * 2.0f, a + a);
  EXPECT_EQ((a + a) / 2.0f, a);
  EXPECT_EQ((vec3<int>{1, 2, 3}) - (vec3<int>{3, 2, 1}), (vec3<int>{-2, 0, 2}));
  EXPECT_EQ(as_real(vec3<int>{1, -2, 3}), (vec3<float>{1.0f, -2.0f, 3.0f}));

  // A list of vectors, one a column, whose rows and columns start at 0.
  latx::barray2<double> list(latx::bounds{0, 2}, latx::bounds{0, 4});
  // Column 3 is the fourth one, as the list counts from 0. Column 0, read last, must still hold
  // the zeros it started with.
  set_column(list, 3, vec3<double>{7.0, 8.0, 9.0});
  EXPECT_EQ(list(0, 3), 7.0);
  EXPECT_EQ(list(2, 3), 9.0);
  EXPECT_EQ(column(list, 3), (vec3<double>{7.0, 8.0, 9.0}));
  EXPECT_EQ(column(list, 0), (vec3<double>{}));
}
