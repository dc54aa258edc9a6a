// Jacobi eigen-decomposition of a symmetric 3x3 matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "latx_math_3d.h"
#include "math_test_support.h"

using namespace latx_math_3d;

namespace {

using math_test::rows;

// These nine values read the same by rows and by columns, so the literal does not depend on the
// storage order of mat3.
const mat3<float> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// Every column k of v satisfies A v_k = lambda_k v_k and V^T V = I.
void expect_eigenpairs(const mat3<float>& a, const vec3<float>& lambda, const mat3<float>& v,
                       float tol) {
  // Indices run from 1 because mat3 is indexed from 1 through operator(), while vec3 is indexed
  // from 0 with [], hence lambda[k - 1].
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) {
      float av = 0.0f;
      for (int j = 1; j <= 3; ++j) av += a(i, j) * v(j, k);
      EXPECT_NEAR(av, lambda[k - 1] * v(i, k), tol) << "column " << k << " row " << i;
    }
  // The case k == l demands unit length. Without it a zero column would pass the first loop, since
  // A 0 = lambda 0 holds for any lambda.
  for (int k = 1; k <= 3; ++k)
    for (int l = 1; l <= 3; ++l) {
      float dot = 0.0f;
      for (int i = 1; i <= 3; ++i) dot += v(i, k) * v(i, l);
      EXPECT_NEAR(dot, k == l ? 1.0f : 0.0f, tol) << "columns " << k << "," << l;
    }
}

}  // namespace

TEST(Math3dEigen, DiagonalMatrixKeepsItsOrderAndIdentityVectors) {
  vec3<float> lambda{};
  mat3<float> v{};
  matrix_diageigen(rows<float>({5, 0, 0}, {0, -2, 0}, {0, 0, 3}), lambda, v);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(lambda, (vec3<float>{5, -2, 3}));
  EXPECT_EQ(v, identity);

  // An off-diagonal element of 1e-8 must cause no rotation: even a tiny one would leave a nonzero
  // entry in v and break the exact comparison with identity.
  matrix_diageigen(rows<float>({1, 1.0e-8f, 0}, {0, 2, 0}, {0, 0, 3}), lambda, v);
  EXPECT_EQ(lambda, (vec3<float>{1, 2, 3}));
  EXPECT_EQ(v, identity);
}

TEST(Math3dEigen, IdentityIsTransformedByEqualDiagonalPairs) {
  vec3<float> lambda{};
  mat3<float> v{};
  matrix_diageigen(identity, lambda, v);
  EXPECT_FALSE(err_math3d);
  for (float l : lambda) EXPECT_NEAR(l, 1.0f, 1e-6f);
  // Any orthonormal basis diagonalizes the identity, so v may be rotated and only the eigenvector
  // equations are checked after this.
  EXPECT_NE(v, identity);
  expect_eigenpairs(identity, lambda, v, 1e-6f);
}

TEST(Math3dEigen, ZeroMatrixDoesNotConverge) {
  // The nines show that lambda is overwritten even when the routine reports failure.
  vec3<float> lambda{9, 9, 9};
  mat3<float> v{};
  matrix_diageigen(mat3<float>{}, lambda, v);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(err_math3d_mess.substr(0, 45), " Convergence not reached in diagonalization  ");
  EXPECT_EQ(lambda, (vec3<float>{0, 0, 0}));
}

TEST(Math3dEigen, UnsortedEigenvaluesInIndexOrder) {
  // The upper block has eigenvalues 2 + 1 = 3 and 2 - 1 = 1, and the last row adds 3. The expected
  // order 3, 1, 3 is neither ascending nor descending, so no sorting may take place.
  const mat3<float> a = rows<float>({2, 1, 0}, {1, 2, 0}, {0, 0, 3});
  vec3<float> lambda{};
  mat3<float> v{};
  matrix_diageigen(a, lambda, v);
  EXPECT_FALSE(err_math3d);
  EXPECT_NEAR(lambda[0], 3.0f, 1e-6f);
  EXPECT_NEAR(lambda[1], 1.0f, 1e-6f);
  EXPECT_NEAR(lambda[2], 3.0f, 1e-6f);
  expect_eigenpairs(a, lambda, v, 1e-5f);
}

TEST(Math3dEigen, GeneralSymmetricMatricesSatisfyAvEqualsLambdaV) {
  const mat3<float> cases[] = {
      rows<float>({4, 1, -2}, {1, 2, 0.5f}, {-2, 0.5f, 3}),
      rows<float>({1, 2, 3}, {2, 4, 5}, {3, 5, 6}),
      rows<float>({0, 1, 1}, {1, 0, 1}, {1, 1, 0}),
      rows<float>({1.0e3f, 1.0e-3f, 0}, {1.0e-3f, -1.0e3f, 2}, {0, 2, 1.0e-2f}),
  };
  for (const mat3<float>& a : cases) {
    vec3<float> lambda{};
    mat3<float> v{};
    matrix_diageigen(a, lambda, v);
    EXPECT_FALSE(err_math3d);
    // The tolerance follows the size of the diagonal: 4 + 2 + 3 + 1 = 10 gives 1e-4 for the first
    // matrix. The added 1 keeps it above zero for the third, whose diagonal is zero.
    const float scale = std::abs(a(1, 1)) + std::abs(a(2, 2)) + std::abs(a(3, 3)) + 1.0f;
    expect_eigenpairs(a, lambda, v, 1e-5f * scale);
    EXPECT_NEAR(lambda[0] + lambda[1] + lambda[2], a(1, 1) + a(2, 2) + a(3, 3), 1e-5f * scale);
  }
}

TEST(Math3dEigen, LowerTriangleIsIgnored) {
  const mat3<float> a = rows<float>({4, 1, -2}, {1, 2, 0.5f}, {-2, 0.5f, 3});
  mat3<float> garbled = a;
  garbled(2, 1) = 100;
  garbled(3, 1) = -7;
  garbled(3, 2) = 0;
  vec3<float> lambda{}, lambda_g{};
  mat3<float> v{}, v_g{};
  matrix_diageigen(a, lambda, v);
  matrix_diageigen(garbled, lambda_g, v_g);
  EXPECT_EQ(lambda, lambda_g);
  EXPECT_EQ(v, v_g);
}
