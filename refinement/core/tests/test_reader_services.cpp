// Small services of the reader: atom-label tests, integer formats, the
// profile-intensity file; the pattern weights of the file head.
#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_dimensions.h"

namespace cr = control_reader;
namespace lsu = latx_string_utilities;
using namespace control_model;
using reader_test_support::error_report;

namespace {

class Reader_Services : public reader_test_support::Reader_Test {};

}  // namespace

TEST_F(Reader_Services, AtomLabels) {
  // The 0 of "Fe0" counts as no digit here, so a label numbered zero passes like a bare "O".
  for (const char* label : {"O", "Fe0", "OW"}) EXPECT_TRUE(cr::Field_Has_No_Digit(label, 6)) << label;
  for (const char* label : {"C1", "Fe1", "Cl1"}) {
    EXPECT_FALSE(cr::Field_Has_No_Digit(label, 6)) << label;
    EXPECT_TRUE(cr::Field_Number_Is_One(label, 6)) << label;
  }
  // The number must be exactly 1 and end the label: "C12" and "Fe10" carry larger numbers, "C1a"
  // goes on after its 1, and "O" has none.
  for (const char* label : {"C12", "Fe10", "C1a", "O"}) EXPECT_FALSE(cr::Field_Number_Is_One(label, 6)) << label;
}

TEST_F(Reader_Services, IntegerFormats) {
  struct Case {
    int n;
    const char* format;
    int width;
  };
  // Non-negative counts get a field as wide as their digits up to eight, so 10 gives i2; zero, a
  // negative number and a nine-digit number all get i9.
  for (const Case& c : {Case{7, "(a,i1)", 1}, Case{10, "(a,i2)", 2}, Case{99999999, "(a,i8)", 8}, Case{0, "(a,i9)", 9},
                        Case{-5, "(a,i9)", 9}, Case{123456789, "(a,i9)", 9}}) {
    int width = 0;
    EXPECT_EQ(cr::Int_Format(c.n, &width), c.format) << c.n;
    EXPECT_EQ(width, c.width) << c.n;
  }
}

TEST_F(Reader_Services, ProfileIntensityFile) {
  std::string text = "title\n 3 50\nline 3\nline 4\n";
  text += "    1    1    1   13   1.0   2.0   3.0   4.0   5.0\n";
  const auto values = [](int n) {
    // A value line is 24 blanks followed by n fields of 12 characters.
    std::string line(24, ' ');
    for (int i = 0; i < n; ++i) line += "      1.0000";
    return line + "\n";
  };
  // Reflections 1 to 13 need 13 values, split as eight on one line and five on the next.
  text += values(8) + values(5);
  text += "    1    1   14   20   1.5   4.0   0.0   0.0   0.0\n" + values(7);
  text += "    1    1   21   60   9.0   6.0   0.0   0.0   0.0\n";
  reader_test_support::write_file("profile.spr", text);
  lsu::assign_text(Pattern_Inputs(1).Spr_File, "profile");
  // Cleared first, so the 50 expected below can only come from the second line of the file.
  Job_Options.Num_Ref = 0;
  run_dimensions::MaxREFLX = run_dimensions::Standard_MaxREFLX;
  cr::Read_Spr_File(1);
  ASSERT_EQ(lsu::findfmt_error, 0) << error_report();
  EXPECT_EQ(Job_Options.Num_Ref, 50);
  EXPECT_EQ(cr::Spr_Count, 2);  // the third group ends beyond the 50 reflections
  EXPECT_EQ(cr::Spr_Group[0].N_Values, 13);
  EXPECT_FLOAT_EQ(cr::Spr_Group[0].Values[12], 1.0f);
  // 1.0 + 1.5 from the two groups kept; the 9.0 of the dropped group stays out of this sum, unlike
  // its V2 in the mean below.
  EXPECT_FLOAT_EQ(cr::Spr_Sum_V1, 2.5f);
  EXPECT_FLOAT_EQ(cr::Spr_Mean_V2, 4.0f);  // (2 + 4 + 6) / 3, the dropped group's V2 included
  // Positions in reverse order count down from MaxREFLX, so the group's first reflection, 14,
  // lands 13 places before the end.
  EXPECT_EQ(cr::Spr_Group[1].Rev_First, run_dimensions::MaxREFLX - 14 + 1);

  lsu::assign_text(Pattern_Inputs(1).Spr_File, "missing");
  cr::Read_Spr_File(1);
  EXPECT_EQ(error_report(), " Error reading the profile intensity file: missing.spr\n");
}

TEST_F(Reader_Services, PatternWeightsWithNoPatternRefined) {
  // Every pattern excluded: the weights cannot be normalised and are kept as read.
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("multi.pcr"));
  // The replacement has the same 13 characters, which keeps the line's columns in place; if the
  // fixture lost this text, find would return npos and replace would throw.
  text.replace(text.find("       1 1 <-"), 13, "       0 0 <-");
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_text(text), 0) << error_report();
  EXPECT_FLOAT_EQ(Head.W_PAT(1), 2.0f);
  EXPECT_FLOAT_EQ(Head.W_PAT(2), 6.0f);
  text.replace(text.find("       0 0 <-"), 13, "       1 0 <-");
  ASSERT_EQ(read_text(text), 0) << error_report();
  EXPECT_FLOAT_EQ(Head.W_PAT(1), 1.0f);  // the sum runs over the refined patterns, the division over all
  // With only the first pattern refined the sum is 2, so the weights 2 and 6 become 2/2 = 1 and
  // 6/2 = 3.
  EXPECT_FLOAT_EQ(Head.W_PAT(2), 3.0f);
}
