// LU factorisation, inversion and determinants of the general module.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "latx_math_general.h"
#include "math_test_support.h"

namespace lmg = latx_math_general;
using latx::barray1;
using latx::barray2;
using latx::bounds;
using cmplx = std::complex<float>;

namespace {

using math_test::by_rows;

// Sums into c without clearing it, so it relies on a new barray2 starting at zero. b needs at
// least as many rows as a has columns.
barray2<float> product(const barray2<float>& a, const barray2<float>& b) {
  barray2<float> c(a.extent(1), b.extent(2));
  for (int i = 1; i <= a.extent(1); ++i)
    for (int j = 1; j <= b.extent(2); ++j)
      for (int k = 1; k <= a.extent(2); ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

void expect_identity(const barray2<float>& a, float tol) {
  for (int i = 1; i <= a.extent(1); ++i)
    for (int j = 1; j <= a.extent(2); ++j) EXPECT_NEAR(a(i, j), i == j ? 1.0f : 0.0f, tol) << i << "," << j;
}

// A well-conditioned matrix whose elimination needs row exchanges.
barray2<float> pivoting_matrix() {
  // Divided by the largest magnitude in its row, column 1 reads 0.5/3, 4/4, 2/5 and 1/3, so row 2
  // is the first pivot and the first step already exchanges rows.
  return by_rows<float>({{0.5f, 2.0f, -1.0f, 3.0f},
                  {4.0f, -1.0f, 0.25f, 1.0f},
                  {-2.0f, 0.0f, 5.0f, 0.5f},
                  {1.0f, 3.0f, 1.0f, -2.0f}});
}

}  // namespace

TEST(LuDecomp, FactorsReproduceThePermutedMatrix) {
  const barray2<float> a = pivoting_matrix();
  barray2<float> lu = a;
  barray1<int> indx(4);
  float d = 0.0f;
  // Starts as the opposite of the expected verdict, so a call that never writes the flag fails the
  // test.
  bool singular = true;
  lmg::lu_decomp(lu, d, singular, &indx);
  ASSERT_FALSE(singular);
  // Apply the exchanges in order to a copy of a, then compare with L*U.
  barray2<float> pa = a;
  int exchanges = 0;
  // indx(j) names the row exchanged with row j at step j. It is a sequence of swaps, not a
  // finished permutation, so the swaps must be replayed from j = 1 upwards.
  for (int j = 1; j <= 4; ++j) {
    if (indx(j) == j) continue;
    ++exchanges;
    for (int k = 1; k <= 4; ++k) std::swap(pa(j, k), pa(indx(j), k));
  }
  EXPECT_EQ(d, exchanges % 2 ? -1.0f : 1.0f);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      // Both factors share one array: U on and above the diagonal, L below it, with the ones on
      // L's diagonal not stored. The start value supplies that missing term for i <= j. Element
      // (2, 3) is lu(2, 3) + lu(2, 1) * lu(1, 3), and element (3, 1) is just lu(3, 1) * lu(1, 1).
      float s = i <= j ? lu(i, j) : 0.0f;
      for (int k = 1; k < std::min(i, j + 1); ++k) s += lu(i, k) * lu(k, j);
      EXPECT_NEAR(s, pa(i, j), 1e-5f) << i << "," << j;
    }
}

TEST(LuDecomp, EdgeCases) {
  float d = 0.0f;
  bool singular = true;
  barray2<float> none(0, 0);
  barray1<int> untouched(2);
  // -7 is no valid row number, so it shows whether a call wrote to the array.
  untouched.fill(-7);
  lmg::lu_decomp(none, d, singular, &untouched);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(untouched(1), -7);

  // The zero in the first pivot position forces one exchange, hence d = -1. The last row has
  // nothing left to swap with and records itself.
  barray2<float> swap = by_rows<float>({{0, 1}, {1, 0}});
  barray1<int> indx(2);
  lmg::lu_decomp(swap, d, singular, &indx);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(indx(1), 2);
  EXPECT_EQ(indx(2), 2);

  // A zero row: nothing computed, indx not written.
  barray2<float> zero_row = by_rows<float>({{1, 2}, {0, 0}});
  const barray2<float> zero_row_in = zero_row;
  lmg::lu_decomp(zero_row, d, singular, &untouched);
  EXPECT_TRUE(singular);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(zero_row, zero_row_in);
  EXPECT_EQ(untouched(1), -7);

  // Equal scaled values keep the upper row; the zero second pivot becomes 1e-20.
  barray2<float> equal_rows = by_rows<float>({{1, 2}, {1, 2}});
  // Both rows scale to 0.5 in column 1, so row 1 stays. The multiplier is 1 and the second pivot
  // is 2 - 1 * 2 = 0.
  lmg::lu_decomp(equal_rows, d, singular, &indx);
  EXPECT_TRUE(singular);
  EXPECT_EQ(indx(1), 1);
  EXPECT_EQ(equal_rows, by_rows<float>({{1, 2}, {1, 1.0e-20f}}));

  // Fewer columns than rows cannot be factored: singular, a untouched.
  barray2<float> tall = by_rows<float>({{1}, {2}});
  lmg::lu_decomp(tall, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(tall, by_rows<float>({{1}, {2}}));
}

TEST(LuDecomp, RowScalesUseEveryColumnOfTheView) {
  // Rows 1 and 2 tie in column 1 unscaled; the extra column shrinks the scale
  // of row 1, so row 2 becomes the pivot row.
  barray2<float> a = by_rows<float>({{1, 1, 100}, {1, 2, 1}});
  float d = 0.0f;
  bool singular = true;
  barray1<int> indx(2);
  lmg::lu_decomp(a, d, singular, &indx);
  EXPECT_FALSE(singular);
  // With all three columns the scaled entries are 1/100 for row 1 and 1/2 for row 2. From the
  // first two columns alone they would be 1 and 1/2, and row 1 would stay.
  EXPECT_EQ(indx(1), 2);
  EXPECT_EQ(a(1, 3), 1.0f);  // the exchange moves whole rows
}

TEST(LuBacksub, SolvesWithTheFactorsAndAnyLeadingZeros) {
  const barray2<float> a = pivoting_matrix();
  barray2<float> lu = a;
  barray1<int> indx(4);
  float d = 0.0f;
  bool singular = true;
  lmg::lu_decomp(lu, d, singular, &indx);
  for (const std::vector<float>& x : {std::vector<float>{1, -2, 0.5f, 3}, std::vector<float>{0, 0, 0, 1}}) {
    barray1<float> b(4);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) b(i) += a(i, j) * x[j - 1];
    // The right-hand side was built as a * x, and the call replaces it with the solution, so b
    // must come back as x. lu and indx have to come from the same factorisation.
    lmg::lu_backsub(lu, indx, b);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b(i), x[i - 1], 1e-5f);
  }
  // Interchanges outside 1..n would read past b: the call leaves b alone.
  barray1<int> bad(4);
  bad.fill(5);
  barray1<float> b(4);
  b.fill(2.0f);
  lmg::lu_backsub(lu, bad, b);
  EXPECT_EQ(b(1), 2.0f);
}

TEST(InvertMatrix, InverseTimesMatrixIsIdentity) {
  const barray2<float> a = pivoting_matrix();
  // Starts empty: the call gives the result its size.
  barray2<float> b;
  bool singular = true;
  barray1<int> perm(4);
  lmg::invert_matrix(a, b, singular, &perm);
  ASSERT_FALSE(singular);
  expect_identity(product(a, b), 1e-5f);
  expect_identity(product(b, a), 1e-5f);
  EXPECT_EQ(perm(1), 2);  // row 2 holds the largest scaled entry of column 1

  barray2<float> in_place = a;
  // Input and output may be the same matrix, and the result is then identical to the separate one,
  // not just close.
  lmg::invert_matrix(in_place, in_place, singular);
  EXPECT_EQ(in_place, b);

  const barray2<float> swap = by_rows<float>({{0, 1}, {1, 0}});
  barray2<float> swap_inverse(2, 2);
  lmg::invert_matrix(swap, swap_inverse, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(swap_inverse, swap);
}

TEST(InvertMatrix, SingularVerdicts) {
  barray2<float> b;
  bool singular = false;
  barray1<int> perm(2);
  perm.fill(-7);
  lmg::invert_matrix(barray2<float>(0, 0), b, singular, &perm);
  EXPECT_FALSE(singular);
  EXPECT_EQ(perm(1), -7);

  lmg::invert_matrix(by_rows<float>({{1, 2}, {1, 2}}), b, singular, &perm);
  EXPECT_TRUE(singular);
  // After a singular verdict b holds the factors, not an inverse, so the flag must be read before
  // b is used.
  EXPECT_EQ(b, by_rows<float>({{1, 2}, {1, 1.0e-20f}}));
  EXPECT_EQ(perm(1), 1);
  EXPECT_EQ(perm(2), 2);

  // Each pivot passes the 1e-20 test, but the determinant 1e-40 is below 1e-36.
  barray2<float> tiny(4, 4);
  for (int i = 1; i <= 4; ++i) tiny(i, i) = 1.0e-10f;
  lmg::invert_matrix(tiny, b, singular);
  EXPECT_TRUE(singular);
  // The factors of a diagonal matrix are the matrix itself, so b equals the input here.
  EXPECT_EQ(b, tiny);
}

TEST(Matinv, InvertsTheLeadingBlockInPlace) {
  const barray2<float> a = pivoting_matrix();
  // This is a 6 x 6 matrix whose first element is (0, -1). Element (i, j) of the block therefore
  // sits at (i - 1, j - 2), and a routine that assumed bounds starting at 1 would work on the
  // wrong elements.
  barray2<float> big(bounds{0, 5}, bounds{-1, 4});  // larger, other bounds
  big.fill(9.0f);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) big(i - 1, j - 2) = a(i, j);
  lmg::matinv(big, 4);
  barray2<float> inv(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) inv(i, j) = big(i - 1, j - 2);
  expect_identity(product(a, inv), 1e-5f);
  // Row 4 is the fifth row and column 3 the fifth column, so these two elements lie just outside
  // the block and must keep their fill value.
  EXPECT_EQ(big(4, 4), 9.0f);
  EXPECT_EQ(big(0, 3), 9.0f);
}

TEST(Matinv, SingularMatrixGivesNaNInsteadOfDividingByZero) {
  // The determinant is 1 * 4 - 2 * 2 = 0. The call has no singular flag, so NaN in the elements is
  // how the caller learns of it.
  barray2<float> a = by_rows<float>({{1, 2}, {2, 4}});
  lmg::matinv(a, 2);
  for (float x : a) EXPECT_TRUE(std::isnan(x));
}

TEST(Determinant, RealCases) {
  struct Case {
    const char* name;
    barray2<float> a;
    int n;
    float det;
  };
  // n selects the leading block: the 3 x 3 case with n = 2 gives 2 * 3 - 1 * 1 = 5 and ignores the
  // sevens. An order of 0 or less gives 1, the empty product, while a matrix smaller than n gives
  // 0, the same answer as a singular one.
  const Case cases[] = {
      {"diagonal", by_rows<float>({{-2, 0}, {0, 3}}), 2, -6.0f},
      {"one exchange", by_rows<float>({{0, 1}, {1, 0}}), 2, -1.0f},
      {"zero row", by_rows<float>({{1, 2}, {0, 0}}), 2, 0.0f},
      {"zero pivot", by_rows<float>({{1, 2}, {1, 2}}), 2, 0.0f},
      {"leading block", by_rows<float>({{2, 1, 7}, {1, 3, 7}, {7, 7, 7}}), 2, 5.0f},
      {"empty", by_rows<float>({{5}}), 0, 1.0f},
      {"negative order", by_rows<float>({{5}}), -1, 1.0f},
      {"a too small", by_rows<float>({{5}}), 2, 0.0f},
  };
  for (const Case& c : cases) {
    const barray2<float> before = c.a;
    float det = -99.0f;
    lmg::determinant_r(c.a, c.n, det);
    EXPECT_NEAR(det, c.det, 1e-5f) << c.name;
    EXPECT_EQ(c.a, before) << c.name;
  }
}

TEST(Determinant, ProductOfMatricesHasProductOfDeterminants) {
  const barray2<float> a = pivoting_matrix();
  const barray2<float> b = by_rows<float>({{1, 0.5f, 0, 2}, {0, 3, 1, 0}, {2, 0, 1, 1}, {0, 1, 0, -1}});
  float det_a = 0.0f, det_b = 0.0f, det_ab = 0.0f;
  lmg::determinant_r(a, 4, det_a);
  lmg::determinant_r(b, 4, det_b);
  lmg::determinant_r(product(a, b), 4, det_ab);
  // The tolerance is relative to the result. A wrong sign from the row exchanges in one of the
  // three calls would break the equality.
  EXPECT_NEAR(det_ab, det_a * det_b, 1e-4f * std::abs(det_ab));
}

TEST(Determinant, ComplexGivesSquaredModulus) {
  float det = 0.0f;
  barray2<cmplx> z1(1, 1);
  z1(1, 1) = {3, 4};
  // The result is a real number, the squared modulus, so the phase is lost: 3 + 4i gives 9 + 16 =
  // 25.
  lmg::determinant_c(z1, 1, det);
  EXPECT_NEAR(det, 25.0f, 1e-4f);

  // det [[1+i, 2], [i, 3-i]] = (1+i)(3-i) - 2i = 4, modulus squared 16.
  barray2<cmplx> z2(2, 2);
  z2(1, 1) = {1, 1};
  z2(1, 2) = {2, 0};
  z2(2, 1) = {0, 1};
  z2(2, 2) = {3, -1};
  lmg::determinant_c(z2, 2, det);
  EXPECT_NEAR(det, 16.0f, 1e-4f);

  // A real matrix: the square of its determinant.
  const barray2<float> a = pivoting_matrix();
  barray2<cmplx> za(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) za(i, j) = a(i, j);
  float det_r = 0.0f;
  lmg::determinant_r(a, 4, det_r);
  lmg::determinant_c(za, 4, det);
  EXPECT_NEAR(det, det_r * det_r, 1e-4f * det);
}
