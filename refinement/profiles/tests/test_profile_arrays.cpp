// The shared records of the profile calculation: the points' codes of their
// contributing reflections decode to what was coded, the tables of each
// phase and pattern made at their first use read as zero tables and copy
// whole (the blocks of a shared pass start from the calling thread's), and
// large blocks of storage serve again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "profile_arrays.h"
#include "run_dimensions.h"

namespace {

namespace pa = profile_arrays;

// Under the standard dimensions and under a MaxREFLX whose codes pass a
// 32-bit int ((200000 + 1) 150000 is about 3e10: the code once wrapped).
TEST(Profile_Arrays, PointCodesGiveBackTheirFirstAndLastReflection) {
  const int standard = run_dimensions::MaxREFLX;
  for (const int m : {standard, 200000, 2147483646}) {
    run_dimensions::MaxREFLX = m;
    // the last reflection may be the MaxREFLX-th: a pattern may hold exactly MaxREFLX
    const int cases[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 7}, {5, 123}, {16519, 16520}, {149000, 150000},
                            {m - 1, m - 1}, {1, m}, {m, m}};
    for (const auto& c : cases) {
      if (c[1] > m) continue;
      SCOPED_TRACE("MaxREFLX " + std::to_string(m) + ", first " + std::to_string(c[0]) + ", last " +
                   std::to_string(c[1]));
      const std::int64_t kr = pa::Kr_Code(c[0], c[1]);
      EXPECT_EQ(pa::Kr_First(kr), c[0]);
      EXPECT_EQ(pa::Kr_Last(kr), c[1]);
      EXPECT_EQ(pa::Kr_Excluded(kr), c[0] == 0 && c[1] == 1);
      EXPECT_EQ(kr == 0, c[0] == 0 && c[1] == 0);
    }
    // the code of an excluded point is one above every reflection number
    EXPECT_EQ(pa::Kr_Base(), std::int64_t{m} + 1);
    // a last reflection beyond the codes' range wraps as the code's arithmetic gives it
    if (m < 2147483644) {
      EXPECT_EQ(pa::Kr_Last(pa::Kr_Code(3, m + 3)), 2);
    }
  }
  run_dimensions::MaxREFLX = standard;
}

TEST(Profile_Arrays, PhasePatternTablesReadAsZeroAndCopyWhole) {
  pa::Phase_Pattern_Table<float> unused, used;
  used(2, 3) = 0.5f, used(run_dimensions::NPHT, run_dimensions::Max_Patterns) = 2.0f;
  pa::Phase_Pattern_Table<float> copy(used), from_unused(unused);
  EXPECT_EQ(copy(2, 3), 0.5f);
  EXPECT_EQ(copy(run_dimensions::NPHT, run_dimensions::Max_Patterns), 2.0f);
  EXPECT_EQ(copy(3, 2), 0.0f);
  EXPECT_EQ(from_unused(2, 3), 0.0f);
  copy(2, 3) = 1.0f;
  EXPECT_EQ(used(2, 3), 0.5f) << "a copy is its own";
  copy = unused;  // an unused table over a used one leaves none of its values
  EXPECT_EQ(copy(2, 3), 0.0f);
  EXPECT_EQ(copy(run_dimensions::NPHT, run_dimensions::Max_Patterns), 0.0f);
  pa::Phase_Pattern_Table<pa::Pearson7_Type> pearson;
  EXPECT_EQ(pearson(1, 1).norm, 0.0f);
}

// A large block given back is handed out again for a request it fits, and
// not for one it would hold twice over; small blocks are not kept.
TEST(Profile_Arrays, LargeBlocksServeAgain) {
  // a length no other storage of the tests takes
  const std::size_t large = pa::Kept_Block_Bytes * 3 + 77 * 8;
  void* block = pa::Aligned_Storage(large);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
  pa::Free_Aligned_Storage(block, large);
  void* again = pa::Aligned_Storage(large);
  EXPECT_EQ(again, block);
  void* other = pa::Aligned_Storage(large);
  EXPECT_NE(other, block);
  pa::Free_Aligned_Storage(again, large);
  pa::Free_Aligned_Storage(other, large);
  void* smaller = pa::Aligned_Storage(large / 3);
  EXPECT_NE(smaller, block);  // the kept blocks are twice as long or more
  pa::Free_Aligned_Storage(smaller, large / 3);
  void* small = pa::Aligned_Storage(1024);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % 64, 0u);
  pa::Free_Aligned_Storage(small, 1024);
}

}  // namespace
