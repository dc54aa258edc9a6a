// The tables of the run that hold only what a job uses: values that read as
// their start value until written, and short lists held in their records.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "run_arrays.h"

using run_arrays::fixed_list;
using run_arrays::value_table;

TEST(Value_Table, ReadsItsValueUntilWrittenThenHoldsWhatIsWritten) {
  value_table<float, 2> t(1.0f, 150, 160);
  const value_table<float, 2> fresh(1.0f, 150, 160);
  EXPECT_EQ(t.ubound(1), 150);
  EXPECT_EQ(t.extent(2), 160);
  EXPECT_EQ(std::as_const(t)(150, 160), 1.0f);
  EXPECT_TRUE(t == fresh);

  t(150, 160) = 0.5f;  // the first write fills the storage with the value
  EXPECT_EQ(t(150, 160), 0.5f);
  EXPECT_EQ(t(1, 1), 1.0f);
  EXPECT_EQ(std::as_const(t)(149, 160), 1.0f);
  EXPECT_FALSE(t == fresh);
  EXPECT_FALSE(fresh == t);
  t(150, 160) = 1.0f;
  EXPECT_TRUE(t == fresh) << "a written table equal value for value compares equal";

  t.fill(0.0f);
  EXPECT_EQ(std::as_const(t)(3, 4), 0.0f);
  EXPECT_FALSE(t == fresh);
  value_table<int, 1> switches(1, 160);
  switches(160) = 0;
  value_table<int, 1> copy = switches;
  EXPECT_EQ(copy(160), 0);
  EXPECT_EQ(copy(159), 1);
  EXPECT_FALSE((copy == value_table<int, 1>(1, 161))) << "tables of other extents differ";
}

TEST(Fixed_List, IndexedFromOneAndComparedByValue) {
  fixed_list<float, 3> v;
  EXPECT_EQ(v(1) + v(2) + v(3), 0.0f);
  v(1) = 100.0f;
  v(3) = 0.25f;
  EXPECT_EQ(v.e[0], 100.0f);
  EXPECT_EQ(v.e[2], 0.25f);
  EXPECT_EQ(v.ubound(1), 3);
  fixed_list<float, 3> w = v;
  EXPECT_TRUE(w == v);
  w(2) = 1.0f;
  EXPECT_FALSE(w == v);
}

TEST(Text_Table, ATextKeepsItsPlaceWhenAHigherOneIsFirstWritten) {
  run_arrays::text_table t(80, 512);
  std::string& first = t(1);
  first.replace(0, 5, "pbso4");
  t(80) = t(1);  // a pattern's file name copied to a new last pattern
  EXPECT_EQ(&first, &t(1));
  EXPECT_EQ(t(80).substr(0, 6), "pbso4 ");
  EXPECT_EQ(std::as_const(t)(40), std::string(512, ' '));
}

TEST(Record_Table, RecordsKeepTheirPlaceAndCompareAsFreshUntilMade) {
  struct Record {
    int count = 7;
    bool operator==(const Record&) const = default;
  };
  run_arrays::record_table<Record, 2> t(16, 80);
  const run_arrays::record_table<Record, 2> fresh(16, 80);
  Record& first = t(1, 1);
  first.count = 1;
  t(16, 80).count = 2;  // the last record: the table grows past the first one
  EXPECT_EQ(&first, &t(1, 1));
  EXPECT_EQ(t(1, 1).count, 1);
  EXPECT_EQ(std::as_const(t)(5, 40).count, 7);
  EXPECT_EQ(std::as_const(fresh)(16, 80).count, 7);
  EXPECT_FALSE(t == fresh);
  EXPECT_FALSE(fresh == t);
  t(1, 1).count = 7;
  t(16, 80).count = 7;
  EXPECT_TRUE(t == fresh) << "made records equal to fresh ones compare equal";
  EXPECT_TRUE(fresh == t);
  const run_arrays::record_table<Record, 2> copy = t;
  EXPECT_TRUE(copy == t);
  int made = 0;
  t.for_each_made([&](Record&) { ++made; });
  EXPECT_EQ(made, 2);
  t.clear();
  EXPECT_EQ(std::as_const(t)(16, 80).count, 7);
}
