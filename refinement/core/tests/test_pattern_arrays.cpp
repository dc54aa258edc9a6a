// Pattern array management: the work columns rebuilt one pattern shorter or
// longer, and deleting and copying patterns of control files, checked by
// writing the model and reading it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arrays_test_support.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "pattern_arrays.h"
#include "reader_test_support.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "work_arrays.h"

namespace lsu = latx_string_utilities;
namespace pa = pattern_arrays;
namespace rd = run_dimensions;
namespace rf = run_files;
namespace wa = work_arrays;
using namespace control_model;
using arrays_test_support::messages_of;
using arrays_test_support::written;

namespace {

constexpr int Rows = 3, Points = 4;  // small dimension limits

// Work arrays of n patterns whose every element tells its pattern column c:
// integers and reals 100 c + row (+ 10 plane), texts "c:row", WGHT c.
void allocate_marked(int n) {
  rd::MaxREFLX = Rows;
  rd::MaxPOINT = Points;
  rd::NUM_PATT = n;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  for (int c = 1; c <= wa::Y.extent(2); ++c)
    for (int r = 1; r <= Points; ++r) wa::Y(r, c) = float(100 * c + r);
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= Rows; ++r) {
      wa::IREFS(r, c) = 100 * c + r;
      wa::FF(r, c) = float(100 * c + r);
      wa::SPEC_REF(r, c) = c % 2 == 1;
      wa::Set_Sx_Info(r, c, std::to_string(c) + ":" + std::to_string(r));
      for (int j = 1; j <= 6; ++j) wa::REFS(r, j, c) = float(100 * c + 10 * j + r);
    }
    for (int r = 1; r <= Points; ++r) {
      wa::VAR(r, c) = float(100 * c + r);
      wa::KR(r, c) = 100 * c + r;
    }
    wa::WGHT(c).Wght_Coef(1) = float(c);
  }
}

// A column of zeros and blank texts.
bool blank_column(int c) {
  bool blank = wa::IREFS(1, c) == 0 && wa::FF(2, c) == 0.0f && wa::KR(Points, c) == 0 && wa::VAR(1, c) == 0.0f &&
               wa::WGHT(c).Wght_Coef(1) == 0.0f && !wa::SPEC_REF(1, c) &&
               wa::Sx_Info(Rows, c) == std::string(wa::Sx_Info_Width, ' ');
  for (int j = 1; j <= 6; ++j) blank = blank && wa::REFS(Rows, j, c) == 0.0f;
  return blank;
}

// The pattern column that each column of the work arrays came from (0: a
// blank column), checked to agree over every array shape; Y apart.
std::vector<int> columns_held() {
  std::vector<int> held;
  for (int c = 1; c <= wa::IREFS.extent(2); ++c) {
    const int from = wa::IREFS(1, c) / 100;
    if (from == 0) {
      held.push_back(blank_column(c) ? 0 : -1);
      continue;
    }
    bool same = wa::FF(2, c) == float(100 * from + 2) && wa::KR(Points, c) == 100 * from + Points &&
                wa::VAR(1, c) == float(100 * from + 1) && wa::WGHT(c).Wght_Coef(1) == float(from) &&
                wa::SPEC_REF(1, c) == (from % 2 == 1) &&
                lsu::trim(wa::Sx_Info(Rows, c)) == std::to_string(from) + ":" + std::to_string(Rows);
    for (int j = 1; j <= 6; ++j) same = same && wa::REFS(Rows, j, c) == float(100 * from + 10 * j + Rows);
    held.push_back(same ? from : -1);
  }
  return held;
}

std::vector<int> y_columns_held() {
  std::vector<int> held;
  for (int c = 1; c <= wa::Y.extent(2); ++c) held.push_back(int(wa::Y(1, c)) / 100);
  return held;
}

class Pattern_Arrays : public reader_test_support::Reader_Test {
 protected:
  void TearDown() override {
    wa::Deallocate_Work_Arrays();
    rd::MaxREFLX = rd::Standard_MaxREFLX;
    rd::MaxPOINT = rd::Standard_MaxPOINT;
    rd::NUM_PATT = 1;
    pa::Pattern_Limit = rd::Max_Patterns;
    Reader_Test::TearDown();
  }
};

}  // namespace

TEST_F(Pattern_Arrays, DecreaseDropsOneColumnOfEveryWorkArray) {
  struct Case {
    int n, removed;
    std::vector<int> kept, y_kept;
    std::int64_t bytes;
  };
  const std::int64_t column = 121 * Rows + 28 * Points;  // KR's codes take 8 bytes
  for (const Case& c : {Case{3, 2, {1, 3}, {1, 3}, column + 4 * Points}, Case{3, 3, {1, 2}, {1, 2}, column + 4 * Points},
                        Case{3, 1, {2, 3}, {2, 3}, column + 4 * Points},
                        // One pattern left: Y keeps two columns, the first one the kept pattern's.
                        Case{2, 2, {1}, {1, 2}, column}, Case{2, 1, {2}, {2, 2}, column}}) {
    SCOPED_TRACE(testing::Message() << c.n << " patterns, removing " << c.removed);
    allocate_marked(c.n);
    const std::int64_t before = wa::Memory_Estimate;
    EXPECT_EQ(messages_of([&] { EXPECT_TRUE(pa::Decrease_Patterns(c.removed)); }), "");
    EXPECT_EQ(columns_held(), c.kept);
    EXPECT_EQ(y_columns_held(), c.y_kept);
    EXPECT_EQ(wa::WGHT.extent(1), c.n - 1);
    EXPECT_EQ(wa::VAR.extent(2), c.n - 1);
    EXPECT_EQ(wa::Phase_Code(Rows, wa::Code_ph_Length), 1);  // the phase codes are not per pattern
    EXPECT_EQ(before - wa::Memory_Estimate, c.bytes);
    EXPECT_EQ(rd::NUM_PATT, c.n);  // the caller lowers the count
  }
}

TEST_F(Pattern_Arrays, IncreaseAddsABlankLastColumn) {
  const std::int64_t column = 121 * Rows + 28 * Points;  // KR's codes take 8 bytes
  allocate_marked(2);
  std::int64_t before = wa::Memory_Estimate;
  EXPECT_TRUE(pa::Increase_Patterns());
  EXPECT_EQ(columns_held(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(y_columns_held(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(wa::Sx_Info(1, 3), std::string(wa::Sx_Info_Width, ' '));
  EXPECT_EQ(wa::Memory_Estimate - before, column + 4 * Points);

  // Limits raised since the allocation: the rebuilt arrays take them, the old rows kept.
  allocate_marked(2);
  rd::MaxREFLX = Rows + 2;
  EXPECT_TRUE(pa::Increase_Patterns());
  EXPECT_EQ(wa::REFS.extent(1), Rows + 2);
  EXPECT_EQ(wa::REFS(Rows, 6, 2), float(200 + 60 + Rows));
  EXPECT_EQ(wa::REFS(Rows + 2, 6, 2), 0.0f);
  EXPECT_EQ(wa::Sx_Info(Rows + 1, 1), std::string(wa::Sx_Info_Width, ' '));

  // From one pattern: Y already has its two columns and keeps both.
  allocate_marked(1);
  wa::Allocate_Sa_Profile();
  wa::Y(1, 2) = 200.0f;
  before = wa::Memory_Estimate;
  EXPECT_TRUE(pa::Increase_Patterns());
  EXPECT_EQ(columns_held(), (std::vector<int>{1, 0}));
  EXPECT_EQ(y_columns_held(), (std::vector<int>{0, 2}));  // Y column 1 was not marked by allocate_marked
  EXPECT_EQ(wa::Memory_Estimate - before, column);
}

// With more reflections than points BK reaches below row 1 (the magnetic
// part of reflection n sits at MaxPOINT - MaxREFLX + n) and KR and IWW have a
// row for every reflection; a pattern added or deleted keeps those rows.
TEST_F(Pattern_Arrays, MoreReflectionsThanPointsKeepTheRowsOfEveryReflection) {
  rd::MaxREFLX = 10;
  rd::MaxPOINT = 4;
  rd::NUM_PATT = 2;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  const auto expect_rows = [] {
    EXPECT_EQ(wa::BK.lbound(1), 4 - 10 + 1);
    EXPECT_EQ(wa::BK.ubound(1), 4);
    EXPECT_EQ(wa::KR.extent(1), 10);
    EXPECT_EQ(wa::IWW.extent(1), 10);
  };
  expect_rows();
  for (int c = 1; c <= 2; ++c) {
    wa::BK(-5, c) = float(c);
    wa::IWW(10, c) = 10 * c;
  }
  EXPECT_TRUE(pa::Increase_Patterns());
  expect_rows();
  EXPECT_EQ(wa::BK(-5, 2), 2.0f);
  EXPECT_EQ(wa::BK(-5, 3), 0.0f);
  EXPECT_EQ(wa::IWW(10, 2), 20);
  rd::NUM_PATT = 3;
  EXPECT_TRUE(pa::Decrease_Patterns(1));
  expect_rows();
  EXPECT_EQ(wa::BK(-5, 1), 2.0f);
  EXPECT_EQ(wa::IWW(10, 1), 20);
}

TEST_F(Pattern_Arrays, RefusalsAndFailedAllocationsChangeNothing) {
  allocate_marked(1);
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(pa::Delete_Pattern(1)); }),
            " => Error decreasing the number of Patterns. You have 0 Patterns to delete!\n");
  EXPECT_EQ(columns_held(), (std::vector<int>{1}));

  allocate_marked(3);
  EXPECT_NE(messages_of([] { EXPECT_FALSE(pa::Delete_Pattern(4)); }), "");
  EXPECT_EQ(columns_held(), (std::vector<int>{1, 2, 3}));

  // Every slot taken: the program's limit, and the editor's 7.
  pa::Pattern_Limit = 3;
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(pa::Increase_Patterns()); }),
            " => Error increasing the number of Patterns. You have the maximum possible!\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(pa::Copy_Pattern(1)); }),
            " => Error copying the Pattern. You already have the maximum number of patterns allowed!\n");
  EXPECT_EQ(columns_held(), (std::vector<int>{1, 2, 3}));
  pa::Pattern_Limit = 7;
  allocate_marked(6);
  EXPECT_TRUE(pa::Copy_Pattern(6));
  EXPECT_EQ(columns_held(), (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));

  // Per-point arrays that cannot be allocated: the old arrays stay in place.
  allocate_marked(2);
  const std::int64_t before = wa::Memory_Estimate;
  Patterns(3).Job = 77;
  rd::MaxPOINT = (1 << 30) + 1;  // one per-point column passes the allocation ceiling
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(pa::Copy_Pattern(1)); }),
            " => Error Allocating the incremented Pattern Arrays\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(pa::Delete_Pattern(1)); }),
            " => Error Allocating the incremented Pattern Arrays\n");
  EXPECT_EQ(columns_held(), (std::vector<int>{1, 2}));
  EXPECT_EQ(wa::TXV.extent(1), Points);
  EXPECT_EQ(wa::Memory_Estimate, before);
  EXPECT_EQ(Patterns(3).Job, 77);  // the free slot is not written either
}

// Control files of several patterns: copies and deletions seen by the writer
// and the reader.
class Pattern_Files : public Pattern_Arrays, public testing::WithParamInterface<const char*> {};

TEST_P(Pattern_Files, CopyingEachPatternAndDeletingTheOriginalGivesBackTheFile) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_fixture(GetParam()), 0) << reader_test_support::error_report();
  const std::string original = written("original.pcr");
  const int n = rd::NUM_PATT;
  ASSERT_GE(n, 2);
  // Pattern 1 goes to the end, n times: the patterns come back in their order.
  for (int turn = 1; turn <= n; ++turn) {
    ASSERT_TRUE(pa::Copy_Pattern(1));
    ++rd::NUM_PATT;
    EXPECT_EQ(Patterns(n + 1), Patterns(1));
    EXPECT_EQ(Phase_Patterns(1, n + 1), Phase_Patterns(1, 1));
    EXPECT_EQ(rf::Data_File_Name(n + 1), rf::Data_File_Name(1));
    ASSERT_TRUE(pa::Delete_Pattern(1));
    --rd::NUM_PATT;
  }
  EXPECT_EQ(written("rotated.pcr"), original);
}

TEST_P(Pattern_Files, ACopiedPatternIsWrittenAndReadAsTheOriginal) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_fixture(GetParam()), 0) << reader_test_support::error_report();
  const int n = rd::NUM_PATT;
  ASSERT_TRUE(pa::Copy_Pattern(2));
  ++rd::NUM_PATT;
  EXPECT_EQ(wa::WGHT(n + 1).Wght_Coef, wa::WGHT(2).Wght_Coef);
  written("copied.pcr");
  ASSERT_EQ(read_control("copied.pcr"), 0) << reader_test_support::error_report();
  ASSERT_EQ(rd::NUM_PATT, n + 1);
  EXPECT_EQ(Patterns(n + 1), Patterns(2));
  EXPECT_EQ(Pattern_Inputs(n + 1), Pattern_Inputs(2));
  EXPECT_EQ(Head.Patt_Flag(n + 1), Head.Patt_Flag(2));
  for (int k = 1; k <= Job_Options.Nph; ++k) EXPECT_EQ(Phase_Patterns(k, n + 1), Phase_Patterns(k, 2));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Pattern_Files, testing::Values("multi.pcr", "backgrounds.pcr"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Deleting pattern 1 of two: the file written afterwards holds the former
// pattern 2 with its data file, excluded region, background points,
// scattering factor and profile parameters.
TEST_F(Pattern_Arrays, DeletingTheFirstOfTwoPatternsLeavesTheSecond) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_fixture("multi.pcr"), 0) << reader_test_support::error_report();
  const Pattern_Type second = Patterns(2);
  const Phase_Pattern_Type second_phase = Phase_Patterns(1, 2);
  const std::string second_file = rf::Data_File_Name(2);
  const latx::barray1<float> second_weights = wa::WGHT(2).Wght_Coef;
  ASSERT_TRUE(pa::Delete_Pattern(1));
  --rd::NUM_PATT;
  written("deleted.pcr");
  ASSERT_EQ(read_control("deleted.pcr"), 0) << reader_test_support::error_report()
                                             << reader_test_support::read_file("deleted.pcr");
  ASSERT_EQ(rd::NUM_PATT, 1);
  EXPECT_EQ(rf::Data_File_Name(1), second_file);
  EXPECT_EQ(Patterns(1).Job, second.Job);
  EXPECT_EQ(Patterns(1).Lambda, second.Lambda);
  EXPECT_EQ(Patterns(1).Nex, 1);
  EXPECT_EQ(Patterns(1).Excl_Low, second.Excl_Low);
  EXPECT_EQ(Patterns(1).Bck_Pos, second.Bck_Pos);
  EXPECT_EQ(Patterns(1).Sf_Name, second.Sf_Name);
  EXPECT_EQ(Patterns(1).Glb_Par, second.Glb_Par);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Par, second_phase.Prof_Par);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Code, second_phase.Prof_Code);
  EXPECT_EQ(wa::WGHT(1).Wght_Coef, second_weights);
}
