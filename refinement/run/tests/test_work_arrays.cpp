// The work arrays: extents and byte sizes from the limits, the simulated-
// annealing profile, and the failures that end the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include "run_dimensions.h"
#include "run_messages.h"
#include "run_test_support.h"
#include "runtime_units.h"
#include "work_arrays.h"
#include "suite_testing.h"

namespace rd = run_dimensions;
namespace wa = work_arrays;
using run_test_support::printed;

namespace {

class Work_Arrays : public testing::Test {
 protected:
  void SetUp() override { set_limits(70000, 20000, 500, 2024, 1); }
  void TearDown() override { wa::Deallocate_Work_Arrays(); }
  static void set_limits(int points, int reflections, int parameters, int overlaps, int patterns) {
    rd::MaxPOINT = points;
    rd::MaxREFLX = reflections;
    rd::MaxPARAM = parameters;
    rd::MaxOVERL = overlaps;
    rd::NUM_PATT = patterns;
  }
  // Bytes that one allocation adds to the estimate.
  static std::int64_t allocated_bytes() {
    const std::int64_t before = wa::Memory_Estimate;
    wa::Allocate_Work_Arrays();
    return wa::Memory_Estimate - before;
  }
};

}  // namespace

TEST_F(Work_Arrays, StandardLimitsAndOnePattern) {
  const std::int64_t parameter_arrays = 20 * 500 + 11 * 4 * 500 + 2 * 4 * 501 + 1000000;
  const std::int64_t overlap_arrays = 3 * 4 * 2024 + 4048000 + 20000;
  const std::int64_t reflection_arrays = 21 * 80000 + 1200000 + 28 + 1600000 + 480000 + 480000;
  const std::int64_t point_arrays = 5 * 280000 + 560000 + 560000;  // VAR's two columns, KR's 64-bit codes
  EXPECT_EQ(allocated_bytes(), parameter_arrays + overlap_arrays + reflection_arrays + point_arrays);
  EXPECT_TRUE(wa::Work_Arrays_Allocated);
  EXPECT_EQ(wa::VALX.lbound(1), 0);
  EXPECT_EQ(wa::VALX.ubound(1), 500);
  EXPECT_EQ(wa::RJAC.extent(2), 500);
  EXPECT_EQ(wa::DERSTO.extent(1), 2024);
  EXPECT_EQ(wa::SOLUC.extent(2), 10);
  EXPECT_EQ(wa::REFS.extent(2), 6);
  EXPECT_EQ(wa::Mhv.extent(1), 3);
  EXPECT_EQ(wa::Y.extent(2), 1);
  EXPECT_EQ(wa::VAR.extent(2), 2);  // at least two columns
  EXPECT_EQ(wa::WGHT.extent(1), 1);
  EXPECT_EQ(wa::NAMPAR(500), std::string(20, ' '));
  EXPECT_EQ(wa::Sx_Info(20000, 1), std::string(60, ' '));
  EXPECT_EQ(wa::Phase_Code(20000, 80), 1);
}

// The Laue and single-crystal tables are counted by the allocation but made
// on their first value other than the fresh one, 20,000 rows at once.
TEST_F(Work_Arrays, LaueTablesMadeOnTheirFirstValue) {
  wa::Allocate_Work_Arrays();
  wa::Set_Sx_Info(7, 1, "");
  wa::Set_Phase_Code(7, 80, 1);
  EXPECT_FALSE(wa::extraSXinfo.allocated());
  EXPECT_FALSE(wa::Code_ph.allocated());
  wa::Set_Sx_Info(7, 1, "  2.5 rest of the line that runs past the sixty characters of the table");
  wa::Set_Phase_Code(20000, 80, 2);
  EXPECT_EQ(wa::Sx_Info(7, 1), "  2.5 rest of the line that runs past the sixty characters o");
  EXPECT_EQ(wa::Sx_Info(20000, 1), std::string(60, ' '));
  EXPECT_EQ(wa::Phase_Code(20000, 80), 2);
  EXPECT_EQ(wa::Phase_Code(1, 1), 1);
  EXPECT_EQ(wa::extraSXinfo.extent(1), 20000);
  EXPECT_EQ(wa::Code_ph.extent(2), 80);
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  EXPECT_EQ(wa::Sx_Info(7, 1), std::string(60, ' '));
  EXPECT_EQ(wa::Phase_Code(20000, 80), 1);
}

TEST_F(Work_Arrays, PatternsAndEmptyLimits) {
  set_limits(10, 5, 0, 1, 3);
  wa::Allocate_Work_Arrays();
  EXPECT_EQ(wa::VAR.extent(2), 3);
  EXPECT_EQ(wa::REFS.extent(3), 3);
  EXPECT_TRUE(wa::NAMPAR.allocated());
  EXPECT_EQ(wa::NAMPAR.size(), 0u);
  EXPECT_EQ(wa::VALX.size(), 1u);  // element 0 stays
  EXPECT_EQ(wa::SVALX.lbound(1), 0);
  EXPECT_EQ(wa::RJAC.size(), 0u);
  EXPECT_EQ(wa::DERSTO.size(), 0u);
  EXPECT_EQ(wa::SOLUC.size(), 0u);
  wa::Deallocate_Work_Arrays();
  set_limits(-5, -1, -3, 1, 1);
  wa::Allocate_Work_Arrays();
  EXPECT_EQ(wa::TXV.size(), 0u);
  EXPECT_EQ(wa::FF.size(), 0u);
  EXPECT_EQ(wa::VALX.size(), 0u);
}

TEST_F(Work_Arrays, DeallocationFreesEverythingQuietly) {
  EXPECT_EQ(printed([] { wa::Deallocate_Work_Arrays(); }), "");
  EXPECT_FALSE(wa::Work_Arrays_Allocated);
  const std::int64_t before = wa::Memory_Estimate;
  const std::int64_t bytes = allocated_bytes();
  EXPECT_EQ(printed([] { wa::Deallocate_Work_Arrays(); }), "");
  EXPECT_FALSE(wa::Work_Arrays_Allocated);
  EXPECT_FALSE(wa::TXV.allocated());
  EXPECT_FALSE(wa::WGHT.allocated());
  // The estimate counts the bytes in use: a second run in the same process
  // (the graphical program) reports the memory of its own arrays.
  EXPECT_EQ(wa::Memory_Estimate, before);
  EXPECT_EQ(allocated_bytes(), bytes);
}

// The arrays of numbers share storage: each one is filled with its own value
// and must keep it whatever the others get (small arrays and ones of a page
// and more, one and several patterns), and a new allocation after a release
// finds every element at zero again.
TEST_F(Work_Arrays, ArraysOfNumbersAreApartAndStartAtZero) {
  for (const int patterns : {1, 3}) {
    set_limits(70000, 20000, 500, 2024, patterns);
    for (int pass = 0; pass < 2; ++pass) {
      wa::Allocate_Work_Arrays();
      int tag = 0;
      bool zero = true, apart = true;
      const auto each = [](auto f) {
        f(wa::ILI), f(wa::NUMPAR), f(wa::JPOUT), f(wa::IANA), f(wa::SHF), f(wa::VLIM1), f(wa::VLIM2);
        f(wa::VL_Ch), f(wa::VX), f(wa::DVX), f(wa::VALX), f(wa::SVALX), f(wa::RJAC), f(wa::TANN);
        f(wa::TANN2), f(wa::HSS), f(wa::DERSTO), f(wa::SOLUC), f(wa::SPEC_REF), f(wa::IREFS), f(wa::MLT);
        f(wa::ICOD), f(wa::IHKL), f(wa::FF), f(wa::FHASEN), f(wa::HALFL), f(wa::HALFG), f(wa::GAM);
        f(wa::GGI), f(wa::CCI), f(wa::ALFI), f(wa::BETI), f(wa::SL_I), f(wa::DL_I), f(wa::ASFA), f(wa::BSFA);
        f(wa::FOBS), f(wa::SIGM), f(wa::CORR), f(wa::REFS), f(wa::Mhv), f(wa::TXV), f(wa::Y), f(wa::VAR);
        f(wa::YC), f(wa::BK), f(wa::KR), f(wa::IWW);
      };
      // The value of array k: k + 1 (true for the flags).
      each([&](auto& a) {
        using T = typename std::remove_reference_t<decltype(a)>::value_type;
        ++tag;
        for (const T& e : a) zero = zero && e == T{};
        if constexpr (std::is_same_v<T, bool>) a.fill(true);
        else a.fill(T(tag));
      });
      tag = 0;
      each([&](auto& a) {
        using T = typename std::remove_reference_t<decltype(a)>::value_type;
        ++tag;
        const T value = std::is_same_v<T, bool> ? T(true) : T(tag);
        for (const T& e : a) apart = apart && e == value;
      });
      EXPECT_TRUE(zero) << patterns << " patterns, allocation " << pass + 1;
      EXPECT_TRUE(apart) << patterns << " patterns, allocation " << pass + 1;
      EXPECT_EQ(tag, 48);
      wa::Deallocate_Work_Arrays();
    }
  }
}

TEST_F(Work_Arrays, SimulatedAnnealingProfile) {
  std::int64_t before = wa::Memory_Estimate;
  wa::Allocate_Sa_Profile();  // Y not allocated: only allocates
  EXPECT_EQ(wa::Memory_Estimate - before, 8 * 70000);
  EXPECT_EQ(wa::Y.extent(2), 2);
  wa::Y.deallocate();
  set_limits(100, 10, 5, 1, 4);
  wa::Allocate_Work_Arrays();
  before = wa::Memory_Estimate;
  wa::Allocate_Sa_Profile();
  EXPECT_EQ(wa::Memory_Estimate - before, 8 * 100 - 4 * 100 * 4);
  EXPECT_EQ(wa::Y.extent(1), 100);
  EXPECT_EQ(wa::Y.extent(2), 2);
}

namespace {

// The message lines of an allocation that stops the program, read from the
// log that the stop keeps.
std::string stop_lines() {
  const std::string log = suite_testing::scratch_file("stop.log");
  std::filesystem::remove(log);
  EXPECT_EXIT(
      {
        runtime_units::open(34, log, {.status = "replace", .action = "write"});
        run_messages::Message_Unit = 34;
        wa::Allocate_Work_Arrays();
      },
      testing::ExitedWithCode(1), "");
  const std::string lines = run_test_support::read_file(log);
  std::filesystem::remove(log);
  return lines;
}

}  // namespace

TEST_F(Work_Arrays, AllocatingTwiceStopsOnTheFirstArray) {
  wa::Allocate_Work_Arrays();
  EXPECT_TRUE(stop_lines().starts_with(" => Error allocating NAMPAR\n"));
}

TEST_F(Work_Arrays, AbsurdLimitsStopBeforeTheirArrays) {
  wa::Memory_Estimate = wa::Static_Memory;  // as in a fresh process
  set_limits(70000, 20000, 2000000000, 2024, 1);
  EXPECT_EQ(stop_lines(),
            " => Error allocating NAMPAR\n"
            " =>     Already allocated memory:   97726916 bytes\n"
            " =>     Deallocation of memory and stop proceeds\n");
  set_limits(2000000000, 20000, 500, 2024, 1);
  EXPECT_TRUE(stop_lines().starts_with(" => Error allocating TXV\n"));
  set_limits(70000, 20000, 40000, 2024, 1);  // RJAC of 6.4 GB
  EXPECT_TRUE(stop_lines().starts_with(" => Error allocating RJAC\n"));
}
