// Symmetric and Hermitian eigen-decomposition of the general module.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include "latx_math_general.h"
#include "math_test_support.h"

namespace lmg = latx_math_general;
using latx::barray1;
using latx::barray2;
using latx::bounds;
using cmplx = std::complex<float>;

namespace {

using math_test::trimmed;

// A symmetric 5 x 5 matrix with distinct eigenvalues; its upper triangle holds
// garbage, which the routines must not read.
barray2<float> lower_symmetric() {
  // Elements on and below the diagonal are 1/(i+j-1), with 0.5*i added on the diagonal: a(1,1) = 1
  // + 0.5 = 1.5, a(2,1) = 1/2, a(5,5) = 1/9 + 2.5. The 99 above the diagonal is far larger than
  // these, so a routine that read it would miss the 1e-5 tolerances by a wide margin.
  barray2<float> a(5, 5);
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 5; ++i)
      a(i, j) = i >= j ? 1.0f / static_cast<float>(i + j - 1) + (i == j ? 0.5f * i : 0.0f) : 99.0f;
  return a;
}

// Mirrors an index pair above the diagonal to the one below, so (2, 4) reads a(4, 2). The checks
// need it to form products with the full symmetric matrix without touching the 99s.
float lower(const barray2<float>& a, int i, int j) { return i >= j ? a(i, j) : a(j, i); }

}  // namespace

TEST(DiagonalizeSymm, EigenpairsOfTheLowerTriangle) {
  const barray2<float> a = lower_symmetric();
  barray1<float> values(5);
  barray2<float> vectors(5, 5);
  // The input is const and stays usable for the checks; eigenvalues and eigenvectors come back in
  // separate arrays, vector j in column j.
  lmg::diagonalize_symm(a, 5, values, &vectors);
  ASSERT_FALSE(lmg::err_mathgen);
  float trace = 0.0f, sum = 0.0f;
  for (int i = 1; i <= 5; ++i) {
    trace += a(i, i);
    sum += values(i);
    if (i > 1) {
      // Strict descent can be demanded only because the eigenvalues of this matrix are distinct; a
      // matrix with repeated values would need EXPECT_GE.
      EXPECT_GT(values(i - 1), values(i));
    }
  }
  // The sum of the eigenvalues equals the trace, which catches a lost or doubled value without
  // knowing the spectrum.
  EXPECT_NEAR(sum, trace, 1e-5f);
  for (int j = 1; j <= 5; ++j)
    for (int k = 1; k <= 5; ++k) {
      float vtv = 0.0f, av = 0.0f;
      for (int i = 1; i <= 5; ++i) {
        vtv += vectors(i, j) * vectors(i, k);
        // Accumulates component k of A v_j, while vtv collects the scalar product of columns j and
        // k for the orthonormality check.
        av += lower(a, k, i) * vectors(i, j);
      }
      EXPECT_NEAR(vtv, j == k ? 1.0f : 0.0f, 1e-5f);
      EXPECT_NEAR(av, values(j) * vectors(k, j), 1e-5f);  // A v_j = lambda_j v_j
    }
  // Without the vectors argument the values must agree within rounding; equality bit for bit is
  // not required of the two ways of calling.
  barray1<float> values_only(5);
  lmg::diagonalize_symm(a, 5, values_only);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(values_only(i), values(i), 1e-5f);
}

TEST(DiagonalizeSymm, SmallCasesAndSortOfEqualValues) {
  struct Case {
    const char* name;
    barray2<float> a;
    float values[2];
    // The first index is the column, the reverse of barray2, so vectors[j-1][k-1] is compared with
    // vectors(k, j).
    float vectors[2][2];  // [column][row]
  };
  // Only the diagonals are assigned below; the cases rely on a new barray2 starting with zeros.
  barray2<float> diag12(2, 2), identity(2, 2);
  diag12(1, 1) = 1;
  diag12(2, 2) = 2;
  identity(1, 1) = identity(2, 2) = 1;
  const Case cases[] = {
      {"diag(1, 2)", diag12, {2, 1}, {{0, 1}, {1, 0}}},
      {"identity, equal values exchanged", identity, {1, 1}, {{0, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    // One element longer than the order and filled with 7, so that the zero expected in values(3)
    // must have been written by the routine.
    barray1<float> values(3);
    values.fill(7.0f);
    barray2<float> vectors(2, 2);
    lmg::diagonalize_symm(c.a, 2, values, &vectors);
    for (int j = 1; j <= 2; ++j) {
      // Exact comparison is possible because diagonal input needs no rounding. For the identity
      // the tie puts the second unit vector into the first column, which callers see as a permuted
      // basis.
      EXPECT_EQ(values(j), c.values[j - 1]) << c.name;
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(vectors(k, j), c.vectors[j - 1][k - 1]) << c.name;
    }
    EXPECT_EQ(values(3), 0.0f) << c.name;  // zeroed beyond n
  }
  barray2<float> one(1, 1);
  one(1, 1) = -3.5f;
  barray1<float> value(1);
  barray2<float> vector;  // too small: given the shape 1 x 1
  lmg::diagonalize_symm(one, 1, value, &vector);
  EXPECT_EQ(value(1), -3.5f);
  EXPECT_EQ(vector(1, 1), 1.0f);
}

TEST(DiagonalizeSymm, MatrixSmallerThanOrderIsRejected) {
  lmg::init_err_mathgen();
  // Two rows cannot hold a matrix of order 3, although the three columns would suffice; the
  // smaller extent decides.
  barray2<float> a(2, 3);
  a.fill(1.0f);
  barray1<float> values(4);
  values.fill(5.0f);
  barray2<float> vectors(3, 3);
  // The markers show what a rejected call writes: every element of values becomes 0, even the
  // fourth one beyond the order, while the vectors keep their 8.
  vectors.fill(8.0f);
  lmg::diagonalize_symm(a, 3, values, &vectors);
  EXPECT_TRUE(lmg::err_mathgen);
  // The message buffer has a fixed length of 150 padded with blanks, hence the trimming before the
  // text is compared.
  EXPECT_EQ(lmg::err_mathgen_mess.size(), 150u);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess),
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
  for (float x : values) EXPECT_EQ(x, 0.0f);
  for (float x : vectors) EXPECT_EQ(x, 8.0f);

  barray2<cmplx> z(1, 1);
  lmg::diagonalize_herm(z, 2, values);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess),
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
}

TEST(DiagonalizeHerm, EigenpairsOfAHermitianMatrix) {
  // Lower triangle and diagonal of a Hermitian 3 x 3 matrix; the upper real
  // parts are garbage, the upper imaginary parts are those of the conjugate.
  barray2<cmplx> a(3, 3);
  a(1, 1) = {2, 0};
  a(2, 2) = {3, 0};
  a(3, 3) = {1, 0};
  a(2, 1) = {1, -1};
  a(3, 1) = {0, 0.5f};
  a(3, 2) = {-0.5f, 2};
  // For example a(2,1) = 1 - i gives a(1,2) = 42 + i: the imaginary part is consistent, the real
  // part is not.
  for (int i = 1; i <= 3; ++i)
    for (int j = i + 1; j <= 3; ++j) a(i, j) = {42.0f, -a(j, i).imag()};
  // Rebuilds the true Hermitian element from the lower triangle, conjugating above the diagonal,
  // so the 42s do not enter the residual.
  auto element = [&a](int i, int j) { return i >= j ? a(i, j) : std::conj(a(j, i)); };
  barray1<float> values(3);
  barray2<cmplx> vectors(3, 3);
  lmg::diagonalize_herm(a, 3, values, &vectors);
  ASSERT_FALSE(lmg::err_mathgen);
  // The trace is 2 + 3 + 1 = 6, and the eigenvalues of a Hermitian matrix are real and add up to
  // it.
  EXPECT_NEAR(values(1) + values(2) + values(3), 6.0f, 1e-5f);
  for (int j = 1; j <= 3; ++j) {
    if (j > 1) {
      EXPECT_GT(values(j - 1), values(j));
    }
    float norm2 = 0.0f;
    for (int k = 1; k <= 3; ++k) {
      cmplx av = 0.0f;
      for (int i = 1; i <= 3; ++i) av += element(k, i) * vectors(i, j);
      EXPECT_NEAR(std::abs(av - values(j) * vectors(k, j)), 0.0f, 1e-5f);
      norm2 += std::norm(vectors(k, j));
    }
    EXPECT_NEAR(norm2, 1.0f, 1e-5f);
  }
  for (int j = 1; j <= 3; ++j)
    for (int k = j + 1; k <= 3; ++k) {
      cmplx inner = 0.0f;
      // The first factor must be conjugated: orthogonality of complex vectors is defined by the
      // Hermitian product, and the plain product need not vanish.
      for (int i = 1; i <= 3; ++i) inner += std::conj(vectors(i, j)) * vectors(i, k);
      EXPECT_NEAR(std::abs(inner), 0.0f, 1e-5f);
    }
}

TEST(DiagonalizeHerm, OrderOneGivesTheImaginaryUnit) {
  barray2<cmplx> a(1, 1);
  a(1, 1) = {4, 0};
  barray1<float> values(1);
  barray2<cmplx> vectors(1, 1);
  lmg::diagonalize_herm(a, 1, values, &vectors);
  EXPECT_EQ(values(1), 4.0f);
  // A factor of modulus 1 leaves an eigenvector valid, so this exact comparison fixes the phase
  // and not merely the correctness.
  EXPECT_EQ(vectors(1, 1), cmplx(0, 1));
}

TEST(Tridiagonal, ReductionAndQlOnTheirOwn) {
  const barray2<float> a = lower_symmetric();
  // tred2 replaces its matrix argument by the transformation Q, so it works on a copy and a stays
  // available for forming Q^T A Q.
  barray2<float> q = a;
  barray1<float> d, e;  // outputs given their shape by tred2
  lmg::tred2(q, 5, d, e);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(e(1), 0.0f);
  // Q^T A Q is the tridiagonal matrix (d, e).
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) {
      float s = 0.0f;
      for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) s += q(i, r) * lower(a, i, j) * q(j, c);
      // e(i) couples rows i-1 and i, so the pairs (3,2) and (2,3) both expect e(3), and e(1) has
      // no neighbour and is 0.
      const float t = r == c ? d(r) : r == c + 1 ? e(r) : c == r + 1 ? e(c) : 0.0f;
      EXPECT_NEAR(s, t, 1e-5f) << r << "," << c;
    }
  barray2<float> plain = a;
  barray1<float> d1(5), e1(5);
  lmg::tred1(plain, 5, d1, e1);
  // tred1 yields the same diagonal without building Q; the comparison covers d only.
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(d1(i), d(i), 1e-5f);

  // QL on an already tridiagonal matrix, starting from the identity. It must
  // converge without error: the test for a negligible off-diagonal element may
  // not count the rounding of |d(m)| + |d(m+1)| against it.
  barray1<float> diag(3), off(3);
  diag(1) = 2, diag(2) = 2, diag(3) = 2;
  off(2) = -1, off(3) = -1;  // eigenvalues 2 - sqrt2, 2, 2 + sqrt2
  barray2<float> z(3, 3);
  for (int i = 1; i <= 3; ++i) z(i, i) = 1.0f;
  lmg::tqli2(diag, off, 3, z);
  EXPECT_FALSE(lmg::err_mathgen);
  // tqli2 promises no order, so each column is tested against its own diag(k) through the first
  // two rows of the eigenvalue equation, before eigsrt rearranges the pairs.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR((2 * z(1, k) - z(2, k)), diag(k) * z(1, k), 1e-5f);
    EXPECT_NEAR((-z(1, k) + 2 * z(2, k) - z(3, k)), diag(k) * z(2, k), 1e-5f);
  }
  lmg::eigsrt(diag, z, 3, 1);
  EXPECT_NEAR(diag(1), 2.0f + std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(diag(3), 2.0f - std::sqrt(2.0f), 1e-5f);
}

TEST(Tridiagonal, NonConvergenceIsReportedAndTheIterationEnds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  barray1<float> d(2), e(2);
  d(1) = 1.0f;
  d(2) = 2.0f;
  // With NaN in the coupling element the iteration cannot settle, so the call returns only because
  // the number of iterations is limited.
  e(2) = nan;
  lmg::tqli1(d, e, 2);
  EXPECT_TRUE(lmg::err_mathgen);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " Too many iterations in TQLI1");

  e(2) = nan;
  barray2<float> z(2, 2);
  lmg::tqli2(d, e, 2, z);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " Too many iterations in TQLI2");

  // The failed runs may have altered d and e, so both are set again. The flag is still raised
  // here, which is what makes the final check meaningful.
  d(1) = 1.0f;
  d(2) = 2.0f;
  e(2) = 0.0f;
  lmg::tqli1(d, e, 2);
  EXPECT_FALSE(lmg::err_mathgen);  // cleared on entry
}

TEST(Eigsrt, EqualLargestValuesTakeTheHighestIndexFirst) {
  barray1<float> d(3);
  d(1) = 1, d(2) = 3, d(3) = 3;
  barray2<float> z(3, 3);
  for (int j = 1; j <= 3; ++j) z(1, j) = static_cast<float>(j);  // tags the columns
  // Among (1, 3, 3) index 3 wins the tie and changes places with index 1, giving values (3, 3, 1)
  // and column tags (3, 2, 1).
  lmg::eigsrt(d, z, 3, 1);
  EXPECT_EQ(d(1), 3);
  EXPECT_EQ(d(2), 3);
  EXPECT_EQ(d(3), 1);
  EXPECT_EQ(z(1, 1), 3);
  EXPECT_EQ(z(1, 2), 2);
  EXPECT_EQ(z(1, 3), 1);
  // d is now (3, 3, 1), whose tie would exchange columns 1 and 2 again; with the last argument 0
  // the tag 3 stays in the first column.
  lmg::eigsrt(d, z, 3, 0);  // values only: columns stay
  EXPECT_EQ(z(1, 1), 3);
}
