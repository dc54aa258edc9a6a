// The one-pass classified row addition of the point loop against the row
// addition with its exceptions: the same derivatives bit for bit, for rows of
// every length up to five vectors, with zeros of both signs among the
// entries, over several reflections added in turn from a cleared store.
#include <gtest/gtest.h>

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
  float factor[pc::count];
  for (const Row_Case& c : cases) {
    for (int n = 1; n <= 40; ++n) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << n << " parameters");
      std::vector<std::uint8_t> cls(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) cls[static_cast<std::size_t>(k)] = c.classes[static_cast<std::size_t>(k) % c.classes.size()];
      const Exceptions_Of exceptions(cls);
      pi_::Class_Slots slots;
      pi_::Make_Class_Slots(cls.data(), n, slots);
      if (!slots.fits) GTEST_SKIP() << "no 256-bit vectors on this machine: the point loop adds by the exceptions";
      std::vector<float> expected(static_cast<std::size_t>(n), 0.0f), got = expected, row(expected.size());
      for (int reflection = 0; reflection < 6; ++reflection) {
        // Derivatives that a reflection leaves at zero (both signs) among the others.
        for (float& r : row) {
          const unsigned kind = random() % 5;
          r = kind == 0 ? 0.0f : kind == 1 ? -0.0f : value(random);
        }
        for (float& f : factor) f = value(random);
        factor[pc::one] = 1.0f, factor[pc::zero] = 0.0f;
        const float w = reflection == 5 ? -0.0f : 0.01f * value(random);
        pi_::Add_Classified_To(expected.data(), row.data(), w, factor, exceptions.view(), n);
        pi_::Add_Classified_Row(got.data(), row.data(), w, factor, slots, n);
      }
      for (int k = 0; k < n; ++k)
        EXPECT_TRUE(same_bits(expected[static_cast<std::size_t>(k)], got[static_cast<std::size_t>(k)]))
            << "entry " << k << ": " << expected[static_cast<std::size_t>(k)] << " against "
            << got[static_cast<std::size_t>(k)];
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
