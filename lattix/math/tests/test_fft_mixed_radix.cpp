// Mixed-radix transform along one dimension of a flat array.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <numbers>
#include <random>
#include <vector>

#include "latx_fft.h"

using latx_fft::cmpl_sp;
using latx_fft::Fft_Mixed_Radix;

namespace {

// Counts down the allocations of the test binary of at least
// smallest_failing bytes: while positive, the allocation that brings it to
// zero fails with std::bad_alloc.
int allocations_before_failure = 0;
std::size_t smallest_failing = 0;

}  // namespace

// Every plain allocation of the test binary goes through here, so that a test
// can make one chosen work-array request fail; the nothrow forms too (the
// standard library's temporary buffers take them), so that no allocation is
// released by another allocator's delete. Kept out of line: inlined
// into its callers, the malloc and free inside would look mismatched with
// new and delete to the compiler's checks.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (allocations_before_failure > 0 && size >= smallest_failing && --allocations_before_failure == 0)
    throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using cmpl_dp = std::complex<double>;

std::vector<cmpl_sp> random_values(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<cmpl_sp> v(static_cast<std::size_t>(n));
  for (cmpl_sp& z : v) z = {u(gen), u(gen)};
  return v;
}

// Bin k of the direct DFT, in double precision, along the dimension of length
// npass whose values lie jc apart from position first.
cmpl_dp direct_bin(const std::vector<cmpl_sp>& x, int first, int jc, int npass, int k, bool inv) {
  const double sign = inv ? 1.0 : -1.0;
  cmpl_dp s = 0.0;
  for (int j = 0; j < npass; ++j) {
    const long long jk = static_cast<long long>(j) * k % npass;
    s += cmpl_dp(x[first + j * jc]) * std::polar(1.0, sign * 2.0 * std::numbers::pi * jk / npass);
  }
  return s;
}

// Largest deviation of y from the direct DFT of x along the dimension
// (npass, nspan), over every line and the bins in step.
double worst_error(const std::vector<cmpl_sp>& x, const std::vector<cmpl_sp>& y, int npass,
                   int nspan, bool inv, int bin_step = 1) {
  const int jc = nspan / npass;
  double worst = 0.0;
  for (int outer = 0; outer < static_cast<int>(x.size()); outer += nspan)
    for (int i = 0; i < jc; ++i)
      for (int k = 0; k < npass; k += bin_step) {
        const int first = outer + i;
        const cmpl_dp expected = direct_bin(x, first, jc, npass, k, inv);
        worst = std::max(worst, std::abs(cmpl_dp(y[first + k * jc]) - expected));
      }
  return worst;
}

// Error allowed for a transform of random values in [-1, 1] of this length.
double tolerance(int npass) { return 2e-6 * std::sqrt(npass) * (1.0 + std::log2(npass)); }

}  // namespace

TEST(FftMixedRadix, LengthBelowTwoTouchesNothing) {
  for (const int npass : {0, 1}) {
    std::vector<cmpl_sp> a = random_values(4, 1);
    const auto before = a;
    int status = 42;
    Fft_Mixed_Radix(a, 4, npass, 4, false, &status);
    EXPECT_EQ(a, before);
    EXPECT_EQ(status, 42);
  }
}

TEST(FftMixedRadix, SmallLengthsByHand) {
  struct hand_case {
    std::vector<cmpl_sp> in;
    bool inv;
    std::vector<cmpl_sp> out;
  };
  const cmpl_sp i{0.0f, 1.0f};
  const std::vector<hand_case> cases = {
      {{{3, 1}, {1, 2}}, false, {{4, 3}, {2, -1}}},
      {{{3, 1}, {1, 2}}, true, {{4, 3}, {2, -1}}},
      {{0, 1, 0, 0}, false, {1, -i, -1, i}},
      {{0, 1, 0, 0}, true, {1, i, -1, -i}},
      {{1, 1, 1, 1}, false, {4, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto a = c.in;
    const int n = static_cast<int>(a.size());
    int status = 7;
    Fft_Mixed_Radix(a, n, n, n, c.inv, &status);
    EXPECT_EQ(status, 0);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(a[k].real(), c.out[k].real(), 1e-6) << "n " << n << " bin " << k;
      EXPECT_NEAR(a[k].imag(), c.out[k].imag(), 1e-6) << "n " << n << " bin " << k;
    }
  }
}

// Every kind of pass (2, 4, 3, 5, general odd primes), square factors on both
// sides, one and several square-free factors.
TEST(FftMixedRadix, MatchesDirectSumForPrimeAndCompositeLengths) {
  for (const int n : {2,  3,  4,  5,  6,  7,  8,   9,   11,  12,  13,  16,   18,   25,  27,
                      30, 36, 49, 60, 64, 77, 120, 128, 210, 343, 720, 1000, 1024, 2310}) {
    const auto x = random_values(n, static_cast<unsigned>(n));
    for (const bool inv : {false, true}) {
      auto y = x;
      Fft_Mixed_Radix(y, n, n, n, inv);
      EXPECT_LT(worst_error(x, y, n, n, inv), tolerance(n)) << "length " << n << " inv " << inv;
    }
  }
}

TEST(FftMixedRadix, LargePrimeLength) {
  constexpr int n = 10007;
  const auto x = random_values(n, 3);
  auto y = x;
  int status = -1;
  Fft_Mixed_Radix(y, n, n, n, false, &status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(worst_error(x, y, n, n, false, 97), 5 * tolerance(n));
}

TEST(FftMixedRadix, ForwardThenInverseScalesByLength) {
  for (const int n : {12, 97, 1000, 4096, 3 * 3 * 5 * 5 * 7}) {
    const auto x = random_values(n, 5);
    auto y = x;
    Fft_Mixed_Radix(y, n, n, n, false);
    Fft_Mixed_Radix(y, n, n, n, true);
    double worst = 0.0;
    for (int j = 0; j < n; ++j)
      worst = std::max(worst, std::abs(cmpl_dp(y[j]) / static_cast<double>(n) - cmpl_dp(x[j])));
    EXPECT_LT(worst, 1e-5) << "length " << n;
  }
}

// Dimensions other than the first: runs of jc values are exchanged and the
// square-free blocks are moved in several chunks.
TEST(FftMixedRadix, TransformsOneDimensionOfAMultiDimensionalArray) {
  struct dim_case {
    int ntotal, npass, nspan;
  };
  for (const auto [ntotal, npass, nspan] :
       {dim_case{48, 8, 48}, dim_case{48, 6, 6}, dim_case{180, 12, 36}, dim_case{720, 60, 360},
        dim_case{2000, 1000, 2000}, dim_case{420, 210, 210}, dim_case{350, 7, 35}}) {
    const auto x = random_values(ntotal, static_cast<unsigned>(ntotal + npass));
    for (const bool inv : {false, true}) {
      auto y = x;
      int status = 9;
      Fft_Mixed_Radix(y, ntotal, npass, nspan, inv, &status);
      EXPECT_EQ(status, 0);
      EXPECT_LT(worst_error(x, y, npass, nspan, inv), tolerance(npass))
          << ntotal << " " << npass << " " << nspan;
    }
  }
}

// Spans that break npass | nspan | ntotal, or a total beyond the array.
TEST(FftMixedRadix, InconsistentSpansLeaveTheArray) {
  struct span_case {
    int ntotal, npass, nspan;
  };
  for (const auto [ntotal, npass, nspan] : {span_case{12, 4, 6}, span_case{12, 5, 10},
                                            span_case{24, 4, 4}, span_case{0, 4, 4}}) {
    auto a = random_values(12, 2);
    const auto before = a;
    int status = 3;
    Fft_Mixed_Radix(a, ntotal, npass, nspan, false, &status);
    EXPECT_EQ(a, before);
    EXPECT_EQ(status, 3);
  }
}

// A length of three square-free factors asks for scratch, the two tables of the
// odd factors and the permutation table, in this order. A failure of any of
// them is reported, through the status or without one through fft_status, and
// the call returns: the first three leave the data unchanged, the last leaves
// the transformed values in digit-reversed order.
TEST(FftMixedRadix, WorkStorageFailureIsReportedNotThrown) {
  const int n = 30;
  const auto x = random_values(n, 5);
  for (const bool with_status : {true, false}) {
    for (int failing = 1; failing <= 4; ++failing) {
      auto y = x;
      int status = 0;
      latx_fft::fft_status = 0;
      allocations_before_failure = failing;
      Fft_Mixed_Radix(y, n, n, n, false, with_status ? &status : nullptr);
      allocations_before_failure = 0;
      EXPECT_NE(with_status ? status : latx_fft::fft_status, 0) << failing;
      EXPECT_EQ(latx_fft::fft_status == 0, with_status) << failing;
      if (failing < 4) {
        EXPECT_EQ(y, x) << failing;
        continue;
      }
      EXPECT_NE(y, x);
      for (const cmpl_sp& v : y) {
        double nearest = 1e30;
        for (int k = 0; k < n; ++k)
          nearest = std::min(nearest, std::abs(cmpl_dp(v) - direct_bin(x, 0, 1, n, k, false)));
        EXPECT_LT(nearest, tolerance(n));
      }
    }
  }
  // The next call without status that succeeds clears the failure.
  auto y = x;
  Fft_Mixed_Radix(y, n, n, n, false);
  EXPECT_EQ(latx_fft::fft_status, 0);
  EXPECT_LT(worst_error(x, y, n, n, false), tolerance(n));
}

// Without a status argument the flat front end reports through fft_status and
// stops at the failing dimension: here the first, of length 101, of a 101 x 2
// array, whose scratch of 101 values is the first large request.
TEST(FftMixedRadix, FlatArrayStopsAtAFailedDimensionWithoutStatus) {
  const std::vector<int> shape = {101, 2};
  const auto x = random_values(202, 6);
  auto y = x;
  smallest_failing = 101 * sizeof(cmpl_sp);
  allocations_before_failure = 1;
  latx_fft::Fft_Flat_Array(y, shape);
  allocations_before_failure = 0;
  smallest_failing = 0;
  EXPECT_NE(latx_fft::fft_status, 0);
  const float scale = std::sqrt(1.0f / 202.0f);
  for (int i = 0; i < 202; ++i) EXPECT_EQ(y[i], x[i] * scale) << i;
  latx_fft::Fft_Flat_Array(y, shape);
  EXPECT_EQ(latx_fft::fft_status, 0);
}
