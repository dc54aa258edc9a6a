// Singular value decomposition, rank and linear dependence of the general module.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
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

using math_test::by_rows;
using math_test::trimmed;

// Builds a 1-based vector from a braced list, so that the test tables can be written in place.
template <class T>
barray1<T> vector_of(std::initializer_list<T> values) {
  barray1<T> v(static_cast<int>(values.size()));
  int i = 1;
  for (T x : values) v(i++) = x;
  return v;
}

// The two overloads let the template below pick the routine by element type. The matrix passed as
// a is overwritten with U.
void decompose(barray2<double>& a, barray1<double>& w, barray2<double>& v) { lmg::svdcmp_dp(a, w, v); }
void decompose(barray2<float>& a, barray1<float>& w, barray2<float>& v) { lmg::svdcmp_sp(a, w, v); }

// Checks A = U diag(w) V^T, w >= 0, V^T V = I and, for m >= n, U^T U = I.
template <class T>
void check_decomposition(const barray2<T>& a, T tol) {
  // The decomposition has n singular values and an n x n matrix V whatever m is, while U takes the
  // m x n shape of the input.
  const int m = a.extent(1), n = a.extent(2);
  barray2<T> u = a;
  barray1<T> w(n);
  barray2<T> v(n, n);
  decompose(u, w, v);
  // ASSERT_ leaves only this function, not the calling test, and it compiles here because the
  // return type is void.
  ASSERT_FALSE(lmg::err_mathgen);
  for (int i = 1; i <= n; ++i) EXPECT_GE(w(i), T(0));
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      T s = 0;
      // The second index of v runs with k, since v holds V itself and not its transpose.
      for (int k = 1; k <= n; ++k) s += u(i, k) * w(k) * v(j, k);
      EXPECT_NEAR(s, a(i, j), tol) << i << "," << j;
    }
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) {
      T vtv = 0, utu = 0;
      for (int i = 1; i <= n; ++i) vtv += v(i, j) * v(i, k);
      for (int i = 1; i <= m; ++i) utu += u(i, j) * u(i, k);
      EXPECT_NEAR(vtv, j == k ? 1 : 0, tol);
      // With fewer rows than columns, n columns of length m cannot all be orthonormal, so U is
      // checked only for m >= n.
      if (m >= n) {
        EXPECT_NEAR(utu, j == k ? 1 : 0, tol);
      }
    }
}

}  // namespace

TEST(Svdcmp, FactorsReproduceTheMatrixInBothPrecisions) {
  // The three shapes cover more rows than columns (5 x 3), fewer (3 x 5), and a square matrix
  // whose rows 2 and 3 are 2 and -1 times the first, so two singular values vanish.
  const auto tall = by_rows<double>({{1, 2, 3}, {4, 5, 6.5}, {-7, 8, 9}, {0.5, -1, 2}, {3, 3, 3}});
  const auto wide = by_rows<double>({{1, 2, 3, 4, 0}, {-2, 0.5, 1, 0, 3}, {0, 1, -1, 2, 2}});
  const auto rank_one = by_rows<double>({{1, 2, 3}, {2, 4, 6}, {-1, -2, -3}});
  for (const auto* a : {&tall, &wide, &rank_one}) {
    check_decomposition(*a, 1e-12);
    barray2<float> af(a->extent(1), a->extent(2));
    for (int j = 1; j <= a->extent(2); ++j)
      for (int i = 1; i <= a->extent(1); ++i) af(i, j) = static_cast<float>((*a)(i, j));
    // The tolerance needs the f suffix: T is deduced from both arguments, and a double here would
    // not match a float matrix.
    check_decomposition(af, 2e-5f);
  }
}

TEST(Svdcmp, SmallMatricesInPositionOrder) {
  struct Case {
    double alpha, u, w, v;
  };
  // For 1 x 1 matrices the sign of the element ends up in v: 2.5 = (-1)(2.5)(-1) and -2.5 =
  // (-1)(2.5)(1). Zero takes a separate path with u = v = 1.
  for (const Case& c : {Case{2.5, -1, 2.5, -1}, Case{-2.5, -1, 2.5, 1}, Case{0, 1, 0, 1}}) {
    barray2<double> a(1, 1), v(1, 1);
    barray1<double> w(1);
    a(1, 1) = c.alpha;
    lmg::svdcmp_dp(a, w, v);
    EXPECT_EQ(a(1, 1), c.u) << c.alpha;
    EXPECT_EQ(w(1), c.w) << c.alpha;
    EXPECT_EQ(v(1, 1), c.v) << c.alpha;
  }
  // diag(1, 3): not sorted, and U = V = -I.
  barray2<double> a = by_rows<double>({{1, 0}, {0, 3}}), v(2, 2);
  barray1<double> w(2);
  lmg::svdcmp_dp(a, w, v);
  // The singular values stay at the position of their column, so w = (1, 3) ascends here; callers
  // that need descending order must sort for themselves.
  EXPECT_NEAR(w(1), 1.0, 1e-15);
  EXPECT_NEAR(w(2), 3.0, 1e-15);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      // Both factors carry the minus sign, and it cancels in the product: (-1)(3)(-1) = 3.
      EXPECT_NEAR(a(i, j), i == j ? -1.0 : 0.0, 1e-15);
      EXPECT_NEAR(v(i, j), i == j ? -1.0 : 0.0, 1e-15);
    }
}

TEST(Svdcmp, ZeroMatrixAndWideRow) {
  barray2<double> zero(4, 3), v(3, 3);
  barray1<double> w(3);
  lmg::svdcmp_dp(zero, w, v);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      // For a zero matrix U becomes the leading columns of the identity and V the identity, so
      // both keep orthonormal columns although there is nothing to decompose.
      EXPECT_EQ(zero(i, j), i == j ? 1.0 : 0.0);
      // V has three rows only, whereas the loop runs over the four rows of U.
      if (i <= 3) {
        EXPECT_EQ(v(i, j), i == j ? 1.0 : 0.0);
      }
    }
  for (double x : w) EXPECT_EQ(x, 0.0);

  // A single row has one nonzero singular value, its length: sqrt(1 + 4 + 4 + 16) = 5.
  barray2<double> row = by_rows<double>({{1, 2, 2, 4}}), v4(4, 4);
  barray1<double> w4(4);
  lmg::svdcmp_dp(row, w4, v4);
  EXPECT_FALSE(lmg::err_mathgen);
  EXPECT_EQ(w4(3), 0.0);
  EXPECT_EQ(w4(4), 0.0);
  // The value 5 may stand in position 1 or 2, so the larger and the smaller of the pair are tested
  // instead of fixed places.
  EXPECT_NEAR(std::max(w4(1), w4(2)), 5.0, 1e-14);
  EXPECT_NEAR(std::min(w4(1), w4(2)), 0.0, 1e-14);
}

TEST(Svdcmp, ArgumentsOfWrongSizeAreLeftAlone) {
  const barray2<double> a = by_rows<double>({{1, 2}, {3, 4}});
  struct Case {
    int w_length, v_rows, v_cols;
  };
  // For the 2 x 2 matrix each case breaks one requirement: w too long, V with too many columns, V
  // with too few rows. A larger array is rejected as well; the sizes must match exactly.
  for (const Case& c : {Case{3, 2, 2}, Case{2, 2, 3}, Case{2, 1, 2}}) {
    barray2<double> u = a, v(c.v_rows, c.v_cols);
    barray1<double> w(c.w_length);
    // The fill value 7 reveals any write made before the size check; u is compared with a for the
    // same reason.
    v.fill(7.0);
    w.fill(7.0);
    lmg::svdcmp_dp(u, w, v);
    EXPECT_TRUE(lmg::err_mathgen);
    EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_EQ(u, a);
    for (double x : w) EXPECT_EQ(x, 7.0);
    for (double x : v) EXPECT_EQ(x, 7.0);
  }
  barray2<float> uf(2, 2), vf(2, 3);
  barray1<float> wf(2);
  lmg::svdcmp_sp(uf, wf, vf);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " => Physical dimensions of arguments in SVDcmp_sp are not compatible");

  // No columns: nothing to do, and the error of the previous call is cleared.
  barray2<double> none(3, 0), v0(0, 0);
  barray1<double> w0(0);
  lmg::svdcmp_dp(none, w0, v0);
  EXPECT_FALSE(lmg::err_mathgen);
}

TEST(Svdcmp, NotANumberEndsInTheConvergenceFailure) {
  barray2<double> a = by_rows<double>({{1, 2}, {std::numeric_limits<double>::quiet_NaN(), 4}}), v(2, 2);
  barray1<double> w(2);
  // NaN must not keep the iteration going for ever: the call has to return and report that it did
  // not converge.
  lmg::svdcmp_dp(a, w, v);
  EXPECT_TRUE(lmg::err_mathgen);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " => SVDcmp_dp: convergence not reached !");
}

TEST(Pythag, HypotenuseWithoutOverflowAndItsZeroBranch) {
  EXPECT_EQ(lmg::pythag_dp(3, 4), 5.0);
  EXPECT_EQ(lmg::pythag_dp(-4, 3), 5.0);
  EXPECT_EQ(lmg::pythag_dp(0, 0), 0.0);
  EXPECT_EQ(lmg::pythag_dp(1.0e-310, 0), 1.0e-310);
  // The position of a subnormal argument matters: in the first place it is returned, in the second
  // the result is 0.
  EXPECT_EQ(lmg::pythag_dp(0, 1.0e-310), 0.0);
  // Squaring 3e300 would overflow a double, so the larger argument has to be factored out before
  // squaring. The float case 3e30 is alike, with 9e60 beyond the float range.
  EXPECT_NEAR(lmg::pythag_dp(3e300, 4e300), 5e300, 1e286);
  EXPECT_EQ(lmg::pythag_sp(3, 4), 5.0f);
  EXPECT_NEAR(lmg::pythag_sp(3e30f, 4e30f), 5e30f, 1e24f);
  EXPECT_EQ(lmg::pythag_sp(0, 1.0e-39f), 0.0f);
}

TEST(Outerprod, ShapeAndElements) {
  // Element (i, j) is p(i) * q(j), as (3, 2) = 3 * 0.5 = 1.5, so the first vector sets the rows
  // and the second the columns.
  const barray2<double> pq = lmg::outerprod_dp(vector_of<double>({1, 2, 3}), vector_of<double>({-1, 0.5}));
  EXPECT_EQ(pq, by_rows<double>({{-1, 0.5}, {-2, 1}, {-3, 1.5}}));
  // A vector of length zero gives a valid 2 x 0 matrix, not an error.
  const barray2<float> empty = lmg::outerprod_sp(vector_of<float>({1, 2}), barray1<float>(0));
  EXPECT_EQ(empty.extent(1), 2);
  EXPECT_EQ(empty.extent(2), 0);
}

TEST(Rank, CountsSingularValuesAboveTheAbsoluteTolerance) {
  const barray2<double> identity = by_rows<double>({{1, 0}, {0, 1}});
  // Row 2 is twice row 1 plus half of row 3, and row 4 is minus row 1, which leaves two
  // independent rows.
  const barray2<double> rank_two = by_rows<double>({{1, 2, 3}, {2, 4, 6.5}, {0, 0, 1}, {-1, -2, -3}});
  struct Case {
    const char* name;
    barray2<double> a;
    double tol;
    int rank;
  };
  // The comparison is strict and absolute: the singular values 1 of the identity do not count at
  // tolerance 1 but both count at 0.999.
  const Case cases[] = {
      {"no columns", barray2<double>(3, 0), 0.0, 0},
      {"zero matrix", barray2<double>(3, 3), 0.0, 0},
      {"identity, tol 1", identity, 1.0, 0},
      {"identity, tol 0.999", identity, 0.999, 2},
      {"rank two", rank_two, 1e-10, 2},
  };
  for (const Case& c : cases) {
    // No valid rank is negative, so -1 shows when the routine fails to write its result.
    int rank = -1;
    lmg::rank_dp(c.a, c.tol, rank);
    EXPECT_EQ(rank, c.rank) << c.name;
  }
  barray2<float> rank_two_sp(4, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) rank_two_sp(i, j) = static_cast<float>(rank_two(i, j));
  int rank = -1;
  // Single precision needs a coarser tolerance than the 1e-10 above, because rounding alone can
  // leave a vanishing singular value larger than that.
  lmg::rank_sp(rank_two_sp, 1e-4f, rank);
  EXPECT_EQ(rank, 2);
}

TEST(LinearDependentR, RowAndColumnReadings) {
  struct Case {
    const char* name;
    barray2<float> b;
    barray1<float> a;
    bool dependent;
  };
  // The vector is tried as a new row when its length is n and as a new column when it is m. A set
  // that is already dependent, or one with more vectors than components, gives true whatever the
  // new vector is.
  const Case cases[] = {
      {"new row, independent", by_rows<float>({{1, 0, 0}}), vector_of<float>({0, 1, 0}), false},
      {"new row, parallel", by_rows<float>({{1, 0, 0}}), vector_of<float>({2, 0, 0}), true},
      {"zero row in the set", by_rows<float>({{0, 0, 0}}), vector_of<float>({0, 1, 0}), true},
      {"new column, independent", by_rows<float>({{1}, {1}, {1}}), vector_of<float>({1, 2, 3}), false},
      {"new column, parallel", by_rows<float>({{1}, {1}, {1}}), vector_of<float>({2, 2, 2}), true},
      {"orthogonal but below the absolute tolerance", by_rows<float>({{1.0e-7f, 0}}),
       vector_of<float>({0, 1.0e-7f}), true},
      {"four vectors of three components", by_rows<float>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
       vector_of<float>({1, 1, 1}), true},
  };
  for (const Case& c : cases) {
    // Starts from the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails.
    bool dependent = !c.dependent;
    const int m = c.b.extent(1), n = c.b.extent(2);
    lmg::linear_dependentr(c.a, c.a.extent(1), c.b, m, n, dependent);
    EXPECT_EQ(dependent, c.dependent) << c.name;
    EXPECT_FALSE(lmg::err_mathgen) << c.name;
  }
}

TEST(LinearDependentR, RejectedArguments) {
  const barray2<float> b = by_rows<float>({{1, 0, 0}});
  struct Case {
    const char* name;
    int na, m, n;
    const char* message;
  };
  // The arrays stay the same, with b of shape 1 x 3 and a of length 3; only the counts passed
  // along with them vary, so both kinds of message come from the counts.
  const Case cases[] = {
      {"na matches neither m nor n", 2, 1, 3,
       " Linear_DependentR: input dimension of vector incompatible with matrix"},
      {"m beyond the rows of b", 3, 2, 3, " Linear_DependentR: Error in dimension of input matrix or vector"},
      {"na beyond the length of a", 4, 1, 3, " Linear_DependentR: Error in dimension of input matrix or vector"},
      {"negative count", 3, -1, 3, " Linear_DependentR: Error in dimension of input matrix or vector"},
  };
  for (const Case& c : cases) {
    bool dependent = false;
    lmg::linear_dependentr(vector_of<float>({0, 1, 0}), c.na, b, c.m, c.n, dependent);
    // A rejected call answers "dependent", so a caller that looks only at the result does not take
    // the vector as a new independent one.
    EXPECT_TRUE(dependent) << c.name;
    EXPECT_TRUE(lmg::err_mathgen) << c.name;
    EXPECT_EQ(trimmed(lmg::err_mathgen_mess), c.message) << c.name;
  }
  bool dependent = false;
  // Length 3 matches neither the one row nor the two columns of the matrix.
  lmg::linear_dependenti(vector_of<int>({1, 2, 3}), 3, by_rows<int>({{1, 2}}), 1, 2, dependent);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " Linear_DependentI: input dimension of vector incompatible with matrix");
}

TEST(LinearDependentI, IntegersTakePartRoundedToSinglePrecision) {
  bool dependent = true;
  lmg::linear_dependenti(vector_of<int>({0, 5}), 2, by_rows<int>({{3, 0}}), 1, 2, dependent);
  EXPECT_FALSE(dependent);
  // Exactly, (2^24 + 1, 2^24) and (2^24, 2^24) are independent; rounded to 24
  // significant bits they are the same vector.
  const int big = 1 << 24;
  // 2^24 + 1 = 16777217 has no float of its own and rounds to 16777216, so the matrix row becomes
  // equal to the vector.
  lmg::linear_dependenti(vector_of<int>({big, big}), 2, by_rows<int>({{big + 1, big}}), 1, 2, dependent);
  EXPECT_TRUE(dependent);
  EXPECT_FALSE(lmg::err_mathgen);
}

TEST(LinearDependentC, ComplexMultiplesAreDependent) {
  const cmplx i1(0, 1);
  struct Case {
    const char* name;
    barray2<cmplx> b;
    barray1<cmplx> a;
    bool dependent;
  };
  // i times (1, i) is (i, -1), hence dependent. The conjugate (1, -i) would need the factor 1 for
  // the first component and -1 for the second, so it is independent.
  const Case cases[] = {
      {"row, i times b", by_rows<cmplx>({{1, i1}}), vector_of<cmplx>({i1, -1}), true},
      {"row, conjugate of b", by_rows<cmplx>({{1, i1}}), vector_of<cmplx>({1, -i1}), false},
      {"column, i times b", by_rows<cmplx>({{1}, {i1}}), vector_of<cmplx>({i1, -1}), true},
      {"column, conjugate of b", by_rows<cmplx>({{1}, {i1}}), vector_of<cmplx>({1, -i1}), false},
      {"as many vectors as components", by_rows<cmplx>({{1, 0}, {0, 1}}), vector_of<cmplx>({1, 1}), true},
  };
  for (const Case& c : cases) {
    bool dependent = !c.dependent;
    lmg::linear_dependentc(c.a, c.a.extent(1), c.b, c.b.extent(1), c.b.extent(2), dependent);
    EXPECT_EQ(dependent, c.dependent) << c.name;
    EXPECT_FALSE(lmg::err_mathgen) << c.name;
  }
  bool dependent = false;
  // Two rows are announced but the matrix has one, which is rejected before the length of the
  // vector matters.
  lmg::linear_dependentc(vector_of<cmplx>({1}), 1, by_rows<cmplx>({{1, i1}}), 2, 2, dependent);
  EXPECT_TRUE(dependent);
  EXPECT_EQ(trimmed(lmg::err_mathgen_mess), " Linear_DependentC: Error in dimension of input matrix or vector");
}
