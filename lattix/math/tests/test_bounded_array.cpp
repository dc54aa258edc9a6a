#include "latx_bounded_array.h"

#include "runtime_format.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <numeric>
#include <vector>

using latx::barray1;
using latx::barray2;
using latx::barray3;
using latx::bounds;

TEST(BoundedArray, DeclaredBoundsAndColumnMajorOrder) {
  barray2<int> a(bounds{0, 2}, bounds{-1, 1});
  EXPECT_EQ(a.size(), 9u);
  EXPECT_EQ(a.lbound(1), 0);
  EXPECT_EQ(a.ubound(2), 1);
  int v = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i) a(i, j) = v++;
  // Column-major storage: the first index runs fastest.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a.data()[k], k);
}

TEST(BoundedArray, ThreeDimensionsAndCopies) {
  barray3<double> a(2, 3, 4);
  EXPECT_EQ(a.lbound(3), 1);
  EXPECT_EQ(a.extent(3), 4);
  std::iota(a.begin(), a.end(), 0.0);
  EXPECT_DOUBLE_EQ(a(2, 3, 4), 23.0);
  EXPECT_DOUBLE_EQ(a(1, 2, 1), 2.0);
  barray3<double> b = a;
  EXPECT_EQ(a, b);
  b(1, 1, 1) = -1.0;
  EXPECT_NE(a, b);
  EXPECT_DOUBLE_EQ(a(1, 1, 1), 0.0);
}

TEST(BoundedArray, AllocationLifecycle) {
  barray1<bool> flags;
  EXPECT_FALSE(flags.allocated());
  flags.allocate(bounds{-1, 1});
  EXPECT_TRUE(flags.allocated());
  EXPECT_FALSE(flags(0));
  flags.fill(true);
  EXPECT_TRUE(flags(-1) && flags(1));
  flags.deallocate();
  EXPECT_FALSE(flags.allocated());
  EXPECT_TRUE(flags.empty());
  barray1<int> none(bounds{1, 0});
  EXPECT_TRUE(none.allocated());
  EXPECT_EQ(none.size(), 0u);
}

// Bounds of more elements than an int counts (or whose zero element lies that
// far off) are refused as an allocation that failed, before anything is
// allocated: the array keeps its bounds and its values.
TEST(BoundedArray, BoundsPastAnIntAreAFailedAllocation) {
  barray3<char> a(bounds{1, 2}, bounds{1, 3}, bounds{1, 4});
  a(2, 3, 4) = 'x';
  const int big = 1 << 16;
  EXPECT_THROW(a.allocate(bounds{1, big}, bounds{1, big}, bounds{1, 1}), std::bad_alloc);
  EXPECT_THROW(a.allocate(bounds{1, 2}, bounds{1, 1 << 30}, bounds{1, 2}), std::bad_alloc);
  EXPECT_THROW(a.allocate(bounds{1, 2}, bounds{1, 2}, bounds{-(1 << 30), -(1 << 30) + 3}), std::bad_alloc);
  EXPECT_EQ(a.size(), 24u);
  EXPECT_EQ(a.ubound(3), 4);
  EXPECT_EQ(a(2, 3, 4), 'x');
}

// An element whose making fails (as memory that runs out would) leaves the
// array as it was, in a new allocation and in a copy; an array moved from is
// unallocated and empty.
namespace {
int elements_that_can_be_made = 1 << 30;
struct Fragile {
  int value = 0;
  Fragile() {
    if (elements_that_can_be_made-- <= 0) throw std::bad_alloc();
  }
  Fragile(const Fragile&) = default;
  Fragile& operator=(const Fragile&) = default;
  friend bool operator==(const Fragile&, const Fragile&) = default;
};
}  // namespace

TEST(BoundedArray, AFailedAllocationOrCopyLeavesTheArrayAsItWas) {
  barray2<Fragile> a(bounds{0, 1}, bounds{1, 3});
  a(1, 3).value = 7;
  elements_that_can_be_made = 10;
  EXPECT_THROW(a.allocate(bounds{1, 4}, bounds{1, 4}), std::bad_alloc);
  EXPECT_EQ(a.size(), 6u);
  EXPECT_EQ(a.lbound(1), 0);
  EXPECT_EQ(a(1, 3).value, 7);
  elements_that_can_be_made = 1 << 30;
  barray2<Fragile> b(bounds{1, 2}, bounds{1, 2});
  b(2, 2).value = 5;
  elements_that_can_be_made = 3;
  EXPECT_THROW(b = a, std::bad_alloc);
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(b(2, 2).value, 5);
  elements_that_can_be_made = 1 << 30;
  b = a;
  EXPECT_EQ(b(1, 3).value, 7);

  barray2<Fragile> moved(std::move(b));
  EXPECT_EQ(moved(1, 3).value, 7);
  EXPECT_FALSE(b.allocated());
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.begin(), b.end());
  a = std::move(moved);
  EXPECT_FALSE(moved.allocated());
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(a(1, 3).value, 7);
}

// Every element starts at zero, also where the storage reuses memory that
// held other values, for small and page-sized arrays of each element kind.
// A record of numbers that says its zero bits are its value.
struct Reading {
  int h, k;
  float value;
  static constexpr bool zero_bits_are_its_value = true;
};

TEST(BoundedArray, ReallocatedElementsStartAtZero) {
  for (int n : {3, 5000}) {
    barray2<std::complex<double>> z(n, 2);
    barray1<std::complex<float>> c(n);
    barray1<std::array<double, 3>> v(n);
    barray1<Reading> r(n);
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& e : z) ASSERT_EQ(e, std::complex<double>());
      for (const auto& e : c) ASSERT_EQ(e, std::complex<float>());
      for (const auto& e : v) ASSERT_EQ(e, (std::array<double, 3>{}));
      for (const auto& e : r) ASSERT_TRUE(e.h == 0 && e.k == 0 && e.value == 0.0F);
      z.fill({1.5, -2.0});
      c.fill({3.0F, 4.0F});
      v.fill({1.0, 2.0, 3.0});
      r.fill({1, 2, 3.0F});
      z.deallocate();
      c.deallocate();
      v.deallocate();
      r.deallocate();
      z.allocate(bounds{0, n - 1}, bounds{1, 2});
      c.allocate(bounds{1, n});
      v.allocate(bounds{-1, n - 2});
      r.allocate(bounds{1, n});
    }
  }
}

// A placed array uses the caller's block, which it never frees (the
// sanitizer builds stop on a free of memory that malloc did not give): not
// when it is deallocated or reallocated, nor as the target of an assignment,
// nor when it ends; a placed array moved into another one is placed there. A
// copy of it has storage of its own.
TEST(BoundedArray, PlacedArrayLeavesItsBlockToItsOwner) {
  alignas(64) static std::array<float, 12> block{};
  barray2<float> a;
  a.place(block.data(), bounds{0, 2}, bounds{-1, 2});
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(a.data(), block.data());
  a(2, 2) = 7.5f;
  EXPECT_EQ(block[11], 7.5f);
  barray2<float> copy = a;
  EXPECT_NE(copy.data(), block.data());
  EXPECT_EQ(copy, a);
  a.deallocate();
  EXPECT_FALSE(a.allocated());
  a.place(block.data(), bounds{1, 3}, bounds{1, 4});
  a.allocate(bounds{1, 2}, bounds{1, 2});  // storage of its own, at zero
  EXPECT_EQ(a(2, 2), 0.0f);
  barray2<float> b;
  b.place(block.data(), bounds{1, 0}, bounds{1, 5});  // empty: no storage
  EXPECT_TRUE(b.allocated());
  EXPECT_EQ(b.data(), nullptr);
  b.place(block.data(), bounds{1, 6}, bounds{1, 2});
  b = copy;
  EXPECT_NE(b.data(), block.data());
  b.place(block.data(), bounds{1, 6}, bounds{1, 2});
  a = std::move(b);  // a's own storage is freed, the block is a's place
  EXPECT_EQ(a.data(), block.data());
  barray2<float> moved(std::move(a));
  EXPECT_EQ(moved(6, 2), 7.5f);
  b = std::move(moved);
  b.deallocate();
  EXPECT_EQ(block[11], 7.5f);
  {
    barray2<float> ends_placed;
    ends_placed.place(block.data(), bounds{1, 6}, bounds{1, 2});
  }
  EXPECT_EQ(block[11], 7.5f);
}

// Every element sits at its column-major place, counted here from the bounds
// alone, whatever the lower bounds (negative, zero, large) and after each way
// an array takes new bounds: allocation anew, a copy, a move, a placement.
TEST(BoundedArray, ElementsSitAtTheirColumnMajorPlaceAfterEveryChangeOfBounds) {
  struct Case {
    bounds b1, b2, b3;
  };
  const Case cases[] = {
      {{1, 3}, {1, 4}, {1, 2}},     {{-2, 1}, {0, 2}, {-5, -3}}, {{0, 0}, {7, 9}, {1, 1}},
      {{100, 104}, {-1, 1}, {3, 6}}, {{1, 1}, {1, 1}, {1, 1}},
  };
  const auto check = [](const barray3<int>& a, const Case& c, const char* how) {
    const int e1 = c.b1.extent(), e2 = c.b2.extent();
    ASSERT_EQ(a.size(), static_cast<std::size_t>(e1 * e2 * c.b3.extent())) << how;
    for (int k = c.b3.lo; k <= c.b3.hi; ++k)
      for (int j = c.b2.lo; j <= c.b2.hi; ++j)
        for (int i = c.b1.lo; i <= c.b1.hi; ++i) {
          const long place = (i - c.b1.lo) + e1 * ((j - c.b2.lo) + e2 * (k - c.b3.lo));
          ASSERT_EQ(&a(i, j, k) - a.data(), place) << how << " at " << i << "," << j << "," << k;
        }
  };
  barray3<int> a(bounds{2, 5}, bounds{1, 3}, bounds{0, 1});
  for (const Case& c : cases) {
    a.allocate(c.b1, c.b2, c.b3);
    check(a, c, "allocated");
    barray3<int> copied;
    copied = a;
    check(copied, c, "copied");
    barray3<int> moved(bounds{0, 9}, bounds{0, 9}, bounds{0, 9});
    moved = std::move(copied);
    check(moved, c, "moved");
    barray3<int> constructed(std::move(moved));
    check(constructed, c, "move-constructed");
    std::vector<int> block(a.size());
    barray3<int> placed(bounds{1, 2}, bounds{1, 2}, bounds{1, 2});
    placed.place(block.data(), c.b1, c.b2, c.b3);
    check(placed, c, "placed");
    placed.deallocate();
  }
  // Two dimensions and one: the same place, from a different lower bound.
  barray2<double> m(bounds{-3, 0}, bounds{5, 7});
  EXPECT_EQ(&m(0, 7) - m.data(), 11);
  EXPECT_EQ(&m(-2, 6) - m.data(), 5);
  m.deallocate();
  m.allocate(bounds{1, 2}, bounds{1, 3});
  EXPECT_EQ(&m(2, 3) - m.data(), 5);
  barray1<float> v(bounds{-7, -2});
  EXPECT_EQ(&v(-2) - v.data(), 5);
}

#ifdef LATX_BOUNDS_CHECK
TEST(BoundedArrayDeathTest, IndexOutsideBoundsStops) {
  barray2<int> a(bounds{0, 2}, bounds{1, 2});
  EXPECT_DEATH(a(3, 1), "index 3 of dimension 1 outside 0..2");
  EXPECT_DEATH(a(0, 0), "index 0 of dimension 2 outside 1..2");
}
#endif

TEST(BoundedArray, WrittenByTheFormatterAsARangeInStorageOrder) {
  latx::bounded_array<float, 1> b(bounds{0, 1});
  b(0) = 0.5f;
  b(1) = -0.25f;
  EXPECT_EQ(runtime_format::format_line("(I2,2F6.2)", 7, b), " 7  0.50 -0.25");
}
