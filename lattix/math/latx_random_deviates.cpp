// Module state, the uniform generator and its seeds, the elementary deviates
// and the random permutation.
#include "latx_random_deviates.h"
#include "latx_module_error.h"
#include "runtime_io.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace latx_random_deviates {

namespace {

// The uniform generator: xoshiro128** on 128 bits of state, filled from the
// seed integers by splitmix64.
struct generator {
  std::uint32_t s[4];
};

std::uint64_t splitmix64(std::uint64_t& x) {
  // x is advanced in place, so successive calls on one variable give a stream, and since each
  // mixing step can be inverted, different x give different results.
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

generator seeded(const std::array<int, random_seed_count>& seeds) {
  // The first seed fills the high half and the second the low half: {1, 2} gives
  // 0x0000000100000002. The casts keep a negative second seed from sign-extending over the high
  // half.
  std::uint64_t x = (std::uint64_t{static_cast<std::uint32_t>(seeds[0])} << 32) |
                    static_cast<std::uint32_t>(seeds[1]);
  generator g;
  for (int i = 0; i < 4; i += 2) {
    // The two calls mix different x and so return different values; the four words therefore
    // cannot all be zero, a state the generator would never leave.
    const std::uint64_t z = splitmix64(x);
    g.s[i] = static_cast<std::uint32_t>(z);
    g.s[i + 1] = static_cast<std::uint32_t>(z >> 32);
  }
  return g;
}

generator state = seeded({0, 0});

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint32_t next_bits() {
  std::uint32_t* s = state.s;
  const std::uint32_t result = rotl(s[1] * 5, 7) * 9;
  // Taken before the updates below, because s[1] changes before t is used.
  const std::uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

// The echo: the heading and the seeds in 10 columns, seven a line.
void echo_seeds(int unit, const std::array<int, random_seed_count>& seeds) {
  runtime_io::write_formatted(unit, "(A,7I10/(7I10))", " Random no. seeds: ", seeds);
}

}  // namespace

void init_err_random() {
  latx::clear_error(err_random, err_random_mess);
}

void set_err_random(std::string_view message) {
  latx::raise_error(err_random, err_random_mess, message);
}

void put_random_seeds(const std::array<int, random_seed_count>& seeds) { state = seeded(seeds); }

float random_uniform() {
  // The top 24 bits plus 1 run from 1 to 2^24, which a float holds exactly, so the smallest draw
  // is 2^-24 and its logarithm is finite.
  return static_cast<float>((next_bits() >> 8) + 1) * 0x1.0p-24f;
}

void read_random_seeds(std::optional<int> in_unit, std::optional<int> out_unit) {
  runtime_io::write_formatted(6, "(A,I2,A)", " Enter ", random_seed_count, " integers for random no. seeds: ");
  std::array<int, random_seed_count> seeds{};
  if (runtime_io::read_list(in_unit.value_or(5), seeds) != runtime_iostat::iostat_ok) return;
  echo_seeds(out_unit.value_or(6), seeds);
  put_random_seeds(seeds);
}

void random_normal(float& x) {
  constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f;
  constexpr float r1 = 0.27597f, r2 = 0.27846f;
  float u, v;
  for (;;) {
    u = random_uniform();
    v = 1.7156f * (random_uniform() - 0.5f);
    const float xs = u - s;
    const float y = std::fabs(v) - t;
    const float q = xs * xs + y * (a * y - b * xs);
    // The two quadratic bounds settle most points without a logarithm; only a q between r1 and r2
    // needs the exact test below.
    if (q < r1) break;
    if (q > r2) continue;
    if (v * v < -4.0f * std::log(u) * u * u) break;
  }
  x = v / u;
}

void random_exponential(float& x) {
  float u;
  do u = random_uniform();
  while (u <= 0.0f);
  x = -std::log(u);
}

void random_Cauchy(float& x) {
  float c1, c2;
  do {
    c1 = 2.0f * (random_uniform() - 0.5f);
    // A point kept inside the unit disc has a uniform direction, so c1 / c2 is Cauchy; a c2 near 0
    // is redrawn because it divides.
    c2 = 2.0f * (random_uniform() - 0.5f);
  } while (std::fabs(c2) < std::numeric_limits<float>::min() || c1 * c1 + c2 * c2 >= 1.0f);
  x = c1 / c2;
}

void random_Weibull(float a, float& x) {
  float u;
  do u = random_uniform();
  while (u <= 0.0f);
  x = std::pow(-std::log(u), 1.0f / a);
}

void random_permutation(latx::barray1<int>& order, int n) {
  if (n <= 0) return;
  if (!order.allocated() || order.lbound(1) > 1 || order.ubound(1) < n)
    order.allocate(latx::bounds{1, n});
  for (int i = 1; i <= n; ++i) order(i) = i;
  for (int i = n; i >= 2; --i) {
    // A draw of exactly 1 gives j = i + 1, which the test below treats like j = i: no swap. With i
    // = 4, a draw of 0.5 gives j = 3 and swaps places 4 and 3.
    const int j = static_cast<int>(random_uniform() * static_cast<float>(i) + 1.0f);
    if (j < i) std::swap(order(i), order(j));
  }
}

}  // namespace latx_random_deviates
