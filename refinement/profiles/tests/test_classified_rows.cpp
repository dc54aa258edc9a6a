// The one-pass classified row addition of the point loop against the row
// addition with its exceptions: the same derivatives bit for bit, for rows of
// every length up to five vectors, with zeros of both signs among the
// entries, over many reflections added in turn from a cleared store, at once
// and in runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "profiles_internal.h"

namespace {

namespace pi_ = profiles_internal;
namespace pc = profile_classes;

struct Row_Case {
  const char* name;
  std::vector<std::uint8_t> classes;  // the classes the row's entries take, in turn
};

// The exceptions of a class row (the entries of another class than the intensity's).
struct Exceptions_Of {
  std::vector<int> k;
  std::vector<std::uint8_t> c;
  explicit Exceptions_Of(const std::vector<std::uint8_t>& cls) {
    for (std::size_t i = 0; i < cls.size(); ++i)
      if (cls[i] != pc::one) k.push_back(static_cast<int>(i)), c.push_back(cls[i]);
  }
  pi_::Row_Exceptions view() const { return {k.data(), c.data(), static_cast<int>(k.size())}; }
};

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Classified_Rows, OnePassAddsAsTheRowAndItsExceptions) {
  const std::vector<Row_Case> cases = {
      {"intensity only", {pc::one}},
      {"pseudo-Voigt", {pc::dc, pc::one, pc::one, pc::dz, pc::one, pc::dh, pc::dh, pc::dh, pc::one, pc::fa, pc::shape,
                        pc::fb, pc::one, pc::zero}},
      {"eight classes", {pc::one, pc::dh, pc::dz, pc::dc, pc::shape, pc::fa, pc::fb, pc::zero}},
  };
  std::mt19937 random(61);
  std::uniform_real_distribution<float> value(-50.0f, 50.0f);
  for (const Row_Case& c : cases) {
    for (int n = 1; n <= 40; ++n) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << n << " parameters");
      std::vector<std::uint8_t> cls(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) cls[static_cast<std::size_t>(k)] = c.classes[static_cast<std::size_t>(k) % c.classes.size()];
      const Exceptions_Of exceptions(cls);
      pi_::Class_Slots slots;
      pi_::Make_Class_Slots(cls.data(), n, slots);
      if (!slots.fits) GTEST_SKIP() << "no 256-bit vectors on this machine: the point loop adds by the exceptions";
      // More reflections than the routine takes at a time, the last of weight -0.
      constexpr int Reflections = 40;
      std::vector<std::vector<float>> rows(Reflections, std::vector<float>(static_cast<std::size_t>(n)));
      std::vector<std::vector<float>> factors(Reflections, std::vector<float>(pc::count));
      std::vector<pi_::Classified_Term> terms;
      std::vector<float> expected(static_cast<std::size_t>(n), 0.0f);
      for (int reflection = 0; reflection < Reflections; ++reflection) {
        // Derivatives that a reflection leaves at zero (both signs) among the others.
        std::vector<float>& row = rows[static_cast<std::size_t>(reflection)];
        for (float& r : row) {
          const unsigned kind = random() % 5;
          r = kind == 0 ? 0.0f : kind == 1 ? -0.0f : value(random);
        }
        float* factor = factors[static_cast<std::size_t>(reflection)].data();
        for (int f = 0; f < pc::count; ++f) factor[f] = value(random);
        factor[pc::one] = 1.0f, factor[pc::zero] = 0.0f;
        const float w = reflection == Reflections - 1 ? -0.0f : 0.01f * value(random);
        pi_::Add_Classified_To(expected.data(), row.data(), w, factor, exceptions.view(), n);
        terms.push_back({row.data(), w, factor});
      }
      std::vector<float> got(expected.size(), 0.0f), in_runs = got;
      pi_::Add_Classified_Rows(got.data(), terms.data(), Reflections, slots, n);
      for (int t = 0, length = 1; t < Reflections; t += length, ++length)
        pi_::Add_Classified_Rows(in_runs.data(), terms.data() + t, std::min(length, Reflections - t), slots, n);
      for (int k = 0; k < n; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        EXPECT_TRUE(same_bits(expected[at], got[at])) << "entry " << k << ": " << expected[at] << " against " << got[at];
        EXPECT_TRUE(same_bits(expected[at], in_runs[at]))
            << "entry " << k << " in runs: " << expected[at] << " against " << in_runs[at];
      }
    }
  }
}

TEST(Classified_Rows, RowOfNineClassesIsLeftToTheExceptions) {
  const std::vector<std::uint8_t> cls = {pc::one, pc::dh,   pc::dz,   pc::dc,      pc::shape,
                                         pc::fa,  pc::fb,   pc::zero, pc::strain7, pc::one};
  pi_::Class_Slots slots;
  pi_::Make_Class_Slots(cls.data(), static_cast<int>(cls.size()), slots);
  EXPECT_FALSE(slots.fits);
}

}  // namespace
