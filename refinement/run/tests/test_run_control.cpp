// The date line, the random seed and the number formats of the run control.

#include "latx_random_deviates.h"
#include "run_control.h"
#include "run_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace run_control;

TEST(RunControl, DateLineHoldsTheClockReading) {
  std::string date, time;
  Write_Date_Line(date, time);
  // The date is padded to 10 characters, as in "20260305  ", while a time such as "080709.045"
  // fills them.
  ASSERT_EQ(date.size(), 10u);
  ASSERT_EQ(time.size(), 10u);
  const run_messages::Date_Time_Stamp& v = run_messages::Date_Time_Values;
  char expected[64];
  // Entries 0 to 2 of the stamp are year, month and day, and 4 to 7 run from hour to millisecond;
  // entry 3 is not printed. The text takes 40 characters, so the last one that is not blank stands
  // at index 39.
  std::snprintf(expected, sizeof expected, "    Date: %02d/%02d/%04d  Time: %02d:%02d:%02d.%03d", v[2], v[1], v[0], v[4],
                v[5], v[6], v[7]);
  EXPECT_EQ(Run_Date_Line.size(), 70u);
  EXPECT_EQ(Run_Date_Line.substr(0, 40), expected);
  EXPECT_EQ(Run_Date_Line.find_last_not_of(' '), 39u) << "the rest of the line is blank";
  // The texts of the documented example.
  EXPECT_EQ(Date_Text("20260305  "), "05/03/2026");
  EXPECT_EQ(Time_Text("080709.045"), "08:07:09.045");
}

TEST(RunControl, OneSeedOneSequence) {
  const auto draws = [] {
    std::vector<float> v;
    for (int i = 0; i < 5; ++i) v.push_back(latx_random_deviates::random_uniform());
    return v;
  };
  const std::array<int, 2> seed = {12345, 678};
  Set_Random_Seed(seed);
  const std::vector<float> first = draws();
  // Setting the same seed again must restart the sequence, not continue it.
  Set_Random_Seed(seed);
  EXPECT_EQ(draws(), first);
  const std::array<int, 2> other = {12346, 678};
  Set_Random_Seed(other);
  EXPECT_NE(draws(), first);
  // A pair of zeros must not repeat the sequence of the first seed.
  const std::array<int, 2> clock = {0, 0};
  Set_Random_Seed(clock);
  EXPECT_NE(draws(), first);
}

TEST(RunControl, DigitsOfDataFileNumbers) {
  const struct {
    int n;
    const char* format;
    // The width follows the number of digits up to 8; nine digits, zero and negative numbers all
    // get 9.
    int digits;
  } cases[] = {{1, "(a,i1)", 1},       {9, "(a,i1)", 1},        {10, "(a,i2)", 2},
               {12345, "(a,i5)", 5},   {99999999, "(a,i8)", 8}, {100000000, "(a,i9)", 9},
               {0, "(a,i9)", 9},       {-5, "(a,i9)", 9}};
  for (const auto& c : cases) {
    std::string format;
    int digits = 0;
    Int_Format_Digits(c.n, format, &digits);
    // Each format has 6 characters and comes back padded with blanks to 10.
    EXPECT_EQ(format, std::string(c.format) + std::string(10 - 6, ' ')) << c.n;
    EXPECT_EQ(digits, c.digits) << c.n;
  }
}

}  // namespace
