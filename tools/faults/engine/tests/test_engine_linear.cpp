// The linear solvers, the matrix power, the layer probabilities and
// sequences, and the calculation flags.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "engine_model.h"
#include "faults_engine.h"

namespace {

namespace fe = faults_engine;
namespace em = engine_model;
using em::screen_of;
using complex = std::complex<double>;

// Arrays are indexed from 1, and the size argument picks the active top-left block of the larger
// storage. LUDCMP leaves its factors in `a` and the row choices in `order`, and LU_SOLVE needs
// both.
TEST(EngineLinearSolvers, RealLuDecompositionSolvesAndGivesTheDeterminant) {
  latx::barray2<double> a(20, 20);
  latx::barray1<int> order(20);
  double det = 0.0;
  // With the identity no rows change places, so `order` reads 1, 2, 3 and the determinant is
  // exactly 1.
  for (int i = 1; i <= 3; ++i) a(i, i) = 1.0;
  ASSERT_TRUE(fe::LUDCMP(a, order, 3, det));
  EXPECT_EQ(det, 1.0);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(order(j), j);

  // Clearing is needed because `a` now holds factors. The next matrix has a zero first pivot,
  // which forces one row exchange and turns the determinant's sign to -1.
  a.fill(0.0);
  a(1, 2) = 1.0;
  a(2, 1) = 1.0;
  ASSERT_TRUE(fe::LUDCMP(a, order, 2, det));
  EXPECT_EQ(det, -1.0);

  // A system of four with a known solution; leading zeros in the right-hand side.
  const double m[4][4] = {{2, 1, 0, 3}, {1, 5, 2, 0}, {0, 2, 7, 1}, {4, 0, 1, 6}};
  const double x[4] = {1, -2, 0.5, 3};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) a(i, j) = m[i - 1][j - 1];
  // The right-hand side is formed from `m` and the known `x`; LU_SOLVE then overwrites `b` with
  // the solution.
  latx::barray1<double> b(20);
  for (int i = 1; i <= 4; ++i) {
    b(i) = 0.0;
    for (int j = 1; j <= 4; ++j) b(i) += m[i - 1][j - 1] * x[j - 1];
  }
  ASSERT_TRUE(fe::LUDCMP(a, order, 4, det));
  fe::LU_SOLVE(a, b, order, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b(i), x[i - 1], 1e-12);

  // An all-zero row gives the pivot floor and finite values.
  a.fill(0.0);
  a(1, 1) = 2.0;
  ASSERT_TRUE(fe::LUDCMP(a, order, 2, det));
  // The zero second pivot is replaced by 1e-20, so the determinant is 2 * 1e-20 and the division
  // in LU_SOLVE stays finite.
  EXPECT_NEAR(det, 2.0e-20, 1e-30);
  b(1) = 4.0;
  b(2) = 0.0;
  fe::LU_SOLVE(a, b, order, 2);
  EXPECT_TRUE(std::isfinite(b(1)) && std::isfinite(b(2)));

  latx::barray2<double> big(101, 101);
  latx::barray1<int> order101(101);
  big(1, 1) = 5.0;
  // Starts as true so that the false checked below has to come from the call.
  bool ok = true;
  const std::string written = screen_of([&] { ok = fe::LUDCMP(big, order101, 101, det); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(written, " Matrix too large for LUDCMP\n");
  // `det` held 2e-20 from the previous case, so a refused call still resets it to 1. The matrix
  // itself stays untouched.
  EXPECT_EQ(det, 1.0);
  EXPECT_EQ(big(1, 1), 5.0);
}

TEST(EngineLinearSolvers, ComplexEliminationSolvesBothSystems) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 3, 6}) {
    // CLU_FACTOR overwrites `a`, so `a0` keeps the coefficients for building the right-hand sides.
    latx::barray2<complex> a(20, 20), a0(20, 20);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) a0(i, j) = a(i, j) = complex(u(random), u(random));
    latx::barray1<complex> x(20), b(20), bt(20);
    for (int i = 1; i <= n; ++i) x(i) = complex(u(random), u(random));
    for (int i = 1; i <= n; ++i) {
      b(i) = bt(i) = 0.0;
      for (int j = 1; j <= n; ++j) {
        b(i) += a0(i, j) * x(j);
        // Row i of the conjugate transpose is the conjugated column i of `a0`. This makes `bt` the
        // right-hand side for job 1, while `b` belongs to job 0.
        bt(i) += std::conj(a0(j, i)) * x(j);
      }
    }
    latx::barray1<int> pivots(20);
    // Starts at -1 so that the 0 expected for "no zero pivot" must have been written by
    // CLU_FACTOR.
    int zero_col = -1;
    fe::CLU_FACTOR(a, n, pivots, zero_col);
    EXPECT_EQ(zero_col, 0);
    // The last column has no rows below it to exchange with, so its pivot is its own row.
    EXPECT_EQ(pivots(n), n);
    fe::CLU_SOLVE(a, n, pivots, b, 0);
    fe::CLU_SOLVE(a, n, pivots, bt, 1);
    for (int i = 1; i <= n; ++i) {
      EXPECT_LT(std::abs(b(i) - x(i)), 1e-12) << n;
      EXPECT_LT(std::abs(bt(i) - x(i)), 1e-12) << n;
    }
  }
  latx::barray2<complex> zero(20, 20);
  latx::barray1<int> pivots(20);
  int zero_col = 0;
  fe::CLU_FACTOR(zero, 1, pivots, zero_col);
  // A zero pivot is reported by its column, counted from 1, which keeps 0 free to mean success.
  EXPECT_EQ(zero_col, 1);
}

TEST(EngineLinearSolvers, VectorKernels) {
  const complex x[3] = {{1, 2}, {-3, 0.5}, {0, 0}};
  complex y[3] = {{1, 1}, {2, 2}, {3, 3}};
  const complex y0[3] = {y[0], y[1], y[2]};
  fe::CVEC_ADD_MULTIPLE(3, 0.0, x, 1, y, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], y0[i]);
  // With stride -1, x[0] pairs with y[2] and x[2] with y[0]. For y[2] this gives (3+3i) + i(1+2i)
  // = 1+4i.
  fe::CVEC_ADD_MULTIPLE(3, complex(0, 1), x, 1, y, -1);  // y walked backwards
  EXPECT_EQ(y[2], y0[2] + complex(0, 1) * x[0]);
  EXPECT_EQ(y[0], y0[0] + complex(0, 1) * x[2]);
  const complex i1[1] = {{0, 1}};
  // conj(i) * i = 1; a product without the conjugate would give -1.
  EXPECT_EQ(fe::CVEC_DOT_CONJ(1, i1, 1, i1, 1), complex(1, 0));
  EXPECT_EQ(fe::CVEC_MAX_INDEX(0, x, 1), 0);
  // Size is measured as |re| + |im|, which is 3 for all three entries, and the first of equals
  // wins. By modulus the third would win, with 3 against about 2.24.
  const complex tie[3] = {{1, -2}, {-2, 1}, {3, 0}};
  EXPECT_EQ(fe::CVEC_MAX_INDEX(2, tie, 1), 1);
  EXPECT_EQ(fe::CVEC_MAX_INDEX(3, tie, 1), 1);
}

TEST(EngineLinearSolvers, TransitionMatrixPowerByBinaryDigits) {
  em::reset();
  fe::n_layer_types = 2;
  fe::trans_matrix.fill(0.0);
  fe::trans_matrix(1, 1) = complex(0.5, 0.3);
  fe::trans_matrix(1, 2) = complex(0.2, -0.1);
  fe::trans_matrix(2, 1) = complex(-0.4, 0.1);
  fe::trans_matrix(2, 2) = complex(0.1, 0.6);
  for (int e : {0, 1, 6, 1023}) {
    // BINPOW must run before TRANSITION_MATRIX_POWER, which takes no exponent argument and works
    // from the stored binary digits.
    ASSERT_TRUE(fe::BINPOW(static_cast<float>(e)));
    latx::barray2<complex> result(20, 20), expected(20, 20), scratch(20, 20);
    result(3, 3) = 7.0;  // outside the active block
    fe::TRANSITION_MATRIX_POWER(result);
    // Exponent 0 skips the loop below, so the expected result is the identity on the active block.
    expected(1, 1) = expected(2, 2) = 1.0;
    for (int m = 0; m < e; ++m) fe::CMAT_MULTIPLY(expected, fe::trans_matrix, 2);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_LT(std::abs(result(i, j) - expected(i, j)), 1e-12) << e;
    EXPECT_EQ(result(3, 3), complex(7.0));
    // The first stored power is the transition matrix itself, from which the higher ones are
    // squared.
    EXPECT_EQ(fe::mat_powers(1, 2, 1), fe::trans_matrix(1, 2));
  }
}

// ---------------------------------------------------------------- layer probabilities

TEST(EngineStacking, ExistenceProbabilitiesOfTheChain) {
  em::reset();
  fe::n_layer_types = 2;
  // trans_prob(j, i) is the probability that layer j follows layer i, so a column sums to 1: 0.7 +
  // 0.3 and 0.4 + 0.6.
  fe::trans_prob(1, 1) = 0.7;
  fe::trans_prob(2, 1) = 0.3;
  fe::trans_prob(1, 2) = 0.4;
  fe::trans_prob(2, 2) = 0.6;
  ASSERT_TRUE(fe::GET_G());
  // In balance the flows between the types match: 0.3 * g1 = 0.4 * g2 with g1 + g2 = 1 gives 4/7
  // and 3/7.
  EXPECT_NEAR(fe::layer_prob(1), 4.0 / 7.0, 1e-14);
  EXPECT_NEAR(fe::layer_prob(2), 3.0 / 7.0, 1e-14);

  em::reset();
  fe::n_layer_types = 1;
  fe::trans_prob(1, 1) = 1.0;
  ASSERT_TRUE(fe::GET_G());
  EXPECT_EQ(fe::layer_prob(1), 1.0);

  // Types 1 and 3 absorb the chain.
  em::reset();
  fe::n_layer_types = 3;
  fe::trans_prob(1, 1) = fe::trans_prob(3, 3) = 1.0;
  fe::trans_prob(1, 2) = 0.2;
  fe::trans_prob(2, 2) = 0.5;
  fe::trans_prob(3, 2) = 0.3;
  ASSERT_TRUE(fe::GET_G());
  // The absorbing types share the probability equally, although type 2 leaves for them in the
  // ratio 0.2 to 0.3. Type 2 itself dies out.
  EXPECT_EQ(fe::layer_prob(1), 0.5);
  EXPECT_EQ(fe::layer_prob(2), 0.0);
  EXPECT_EQ(fe::layer_prob(3), 0.5);
}

TEST(EngineStacking, SemirandomSequenceMovesAFixedLayerThatCannotFollow) {
  em::reset();
  fe::n_layer_types = 2;
  // Layer 1 is always followed by layer 1, layer 2 by layer 2: a fixed 2 after generated 1s must move.
  fe::trans_prob(1, 1) = 1.0;
  fe::trans_prob(2, 2) = 1.0;
  fe::layer_prob(1) = 1.0;
  fe::num_layers = 6.0f;
  // A nonzero entry fixes that place in the sequence; zeros are free places for GETLAY to fill.
  fe::layer_sequence(5) = 2;
  bool ok = false;
  screen_of([&] { ok = fe::GETLAY(); });
  ASSERT_TRUE(ok);
  // The 2s begin at place 4, one ahead of the fixed place 5, and place 6 can then be nothing but
  // 2.
  const int expected[] = {1, 1, 1, 2, 2, 2};
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(fe::layer_sequence(m), expected[m - 1]) << m;

  // A fully fixed sequence is left alone; a single free place is filled.
  fe::layer_sequence.fill(0);
  fe::num_layers = 1.0f;
  screen_of([&] { ok = fe::GETLAY(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(fe::layer_sequence(1), 1);
  // Places beyond num_layers stay zero.
  EXPECT_EQ(fe::layer_sequence(2), 0);

  // A previous layer whose column is empty cannot be followed.
  em::reset();
  fe::n_layer_types = 2;
  // Column 2 is left without probabilities, so nothing can follow the layer 2 fixed at the first
  // place.
  fe::trans_prob(1, 1) = 1.0;
  fe::num_layers = 3.0f;
  fe::layer_sequence(1) = 2;
  const std::string written = screen_of([&] { ok = fe::GETLAY(); });
  EXPECT_FALSE(ok);
  EXPECT_NE(written.find(" ERROR: GETLAY could not generate layer    2."), std::string::npos);
}

TEST(EngineStacking, RandomProbabilitiesSumToOne) {
  em::reset();
  fe::n_layer_types = 4;
  ASSERT_TRUE(fe::RANDOM_ALPHAS());
  for (int i = 1; i <= 4; ++i) {
    // The sum runs over the following layer j for one starting layer i, the direction in which
    // probabilities must add up to 1.
    double s = 0.0;
    for (int j = 1; j <= 4; ++j) {
      EXPECT_GE(fe::trans_prob(j, i), 0.0);
      s += fe::trans_prob(j, i);
    }
    EXPECT_NEAR(s, 1.0, 1e-12);
  }
}

// ---------------------------------------------------------------- flags

TEST(EngineFlags, BinaryDigitsAndTheirLimits) {
  ASSERT_TRUE(fe::BINPOW(1023.0f));
  // 1023 = 2^10 - 1 sets all ten digits; 1024 would need an eleventh and is refused below.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(fe::bin_digits(i), 1);
  EXPECT_EQ(fe::bin_top, 10);
  // The fraction is cut off, not rounded: 6.9 becomes 6, binary 110. Digits are stored lowest
  // first, so they read 0, 1, 1 and the highest set one is number 3.
  ASSERT_TRUE(fe::BINPOW(6.9f));
  EXPECT_EQ(fe::bin_top, 3);
  EXPECT_EQ(fe::bin_digits(1), 0);
  EXPECT_EQ(fe::bin_digits(2), 1);
  bool ok = true;
  const std::string written = screen_of([&] { ok = fe::BINPOW(1024.0f); });
  EXPECT_FALSE(ok);
  EXPECT_NE(written.find("  ERROR in BINPOW: Invalid exponent     1024\n"), std::string::npos);
  // The second call runs only if the first returns false, so a false `ok` shows that both negative
  // exponents were refused.
  screen_of([&] { ok = fe::BINPOW(-1.0f) || fe::BINPOW(-2000.0f); });
  EXPECT_FALSE(ok);
}

TEST(EngineFlags, EqualUncertaintyFactorsAndIntegerMultiples) {
  em::reset();
  fe::n_layer_types = 2;
  fe::trans_exists.fill(false);
  fe::trans_exists(1, 1) = fe::trans_exists(2, 1) = fe::trans_exists(1, 2) = true;
  latx::barray2<double> x(20, 20);
  x(1, 1) = x(2, 1) = x(1, 2) = 0.3;
  x(2, 2) = 5.0;  // not an existing transition
  double mean = 0.0;
  EXPECT_TRUE(fe::TRANSITIONS_ALL_EQUAL(x, mean));
  EXPECT_NEAR(mean, 0.3, 1e-15);
  // The three values agree, yet the answer is false: a negative common value does not count as
  // equal factors.
  x(1, 1) = x(2, 1) = x(1, 2) = -0.5;
  EXPECT_FALSE(fe::TRANSITIONS_ALL_EQUAL(x, mean));

  // A zero reference means none has been chosen yet, so the first call stores 0.5 there and later
  // values are compared with it.
  double ref = 0.0;
  bool ok = true;
  EXPECT_TRUE(fe::IS_INTEGER_MULTIPLE(ref, 0.5, ok));
  EXPECT_EQ(ref, 0.5);
  EXPECT_TRUE(fe::IS_INTEGER_MULTIPLE(ref, 1.5, ok));
  // 0.75 / 0.5 = 1.5 is not whole. The next value, -1.0, is -2 times the reference but is rejected
  // for being negative.
  EXPECT_FALSE(fe::IS_INTEGER_MULTIPLE(ref, 0.75, ok));
  EXPECT_FALSE(fe::IS_INTEGER_MULTIPLE(ref, -1.0, ok));
  EXPECT_TRUE(ok);
  // Zero differs from an ordinary mismatch: besides returning false it clears `ok`, which the
  // earlier rejections left true.
  EXPECT_FALSE(fe::IS_INTEGER_MULTIPLE(ref, 0.0, ok));
  EXPECT_FALSE(ok);
}

}  // namespace
