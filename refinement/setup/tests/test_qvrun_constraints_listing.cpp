// qvrun on the PbSO4 powder example with soft distance and angle constraints:
// the input listing gives, under each constraint, the operation that the
// refinement applies to its atoms (the rotation of the operator number, with
// the inversion for a negative number, and the translation). A constraint
// whose operator number names no rotation is listed so and not applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"

namespace {

TEST(Qvrun_Constraints_Listing, OperatorRowsGiveTheRotationApplied) {
  const std::string examples = std::string(SUITE_EXAMPLES) + "/pbso4/";
  std::filesystem::copy_file(examples + "PBSO4.CWN", suite_testing::scratch_file("PBSO4.CWN"));
  std::string job = suite_testing::read_file(examples + "pbso4.pcr");
  job.replace(job.find(" 25  0.10"), 9, "  1  0.10");
  job.replace(job.find("   5   0   0   0"), 16, "   5   3   1   0");
  job.insert(job.find("!  2Th1/TOF1"),
             "! Soft distance constraints:\n"
             "S    O1     1    0.00000    0.00000    0.00000    1.47000    0.01000\n"
             "S    O3    -3    0.00000    0.50000    1.00000    1.47000    0.01000\n"
             "S    O2     0    0.00000    0.00000    0.00000    1.47000    0.01000\n"
             "! Soft angle constraints:\n"
             "O1   S    O2     1  26  0.0000 0.0000 0.0000  0.0000 0.0000 0.0000 109.47 0.50\n");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
  const std::string screen = suite_testing::scratch_file("screen.txt");
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    status = suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = screen});
  }
  const std::string text = suite_testing::read_file(screen);
  ASSERT_EQ(status, 0) << text;
  const std::string listing = suite_testing::read_file(suite_testing::scratch_file("pbso4.out"));
  // operator 3 of the table is -x,y,-z: with the inversion, x,-y,z
  for (const char* row : {"     (  1) x,y,z              + {  0.0000  0.0000  0.0000}",
                          "     ( -3) x,-y,z             + {  0.0000  0.5000  1.0000}",
                          "     (  0) (none: not applied) + {  0.0000  0.0000  0.0000}",
                          " -> The following operation will be applied to the second and third atoms:\n"
                          "    ITnum  Rotation part       Associated Translation\n"
                          "     (  1) x,y,z              + {  0.0000  0.0000  0.0000}\n"
                          "     ( 26) -y,x-y,z           + {  0.0000  0.0000  0.0000}\n"})
    EXPECT_NE(listing.find(row), std::string::npos) << row << "\n" << listing.substr(listing.find(" => Constraints"), 1200);
  EXPECT_NE(text.find(" => Warning distance constraint:   3 not applied!"), std::string::npos) << text;
  EXPECT_EQ(text.find(" => Warning distance constraint:   1"), std::string::npos) << text;
  EXPECT_EQ(text.find(" => Warning angle constraint:"), std::string::npos) << text;
}

}  // namespace
