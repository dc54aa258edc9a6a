// qvrun on control files that lack or repeat lines: the ferromagnetic LCMO
// whose magnetic operators (SYMM lines) list one operator twice, and the
// PbSO4 example given a negative Ratio without the U, V, W lines of Lambda2
// that it asks for. The run stops at the control file, saying what is wrong,
// and leaves the control file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The status of qvrun on the control file code in the scratch folder; screen
// gets what it said.
int run_qvrun(const char* code, std::string& screen) {
  const std::string file = suite_testing::scratch_file("screen.txt");
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    status = suite_testing::run_program(QVRUN_PROGRAM, {code}, {.output = file});
  }
  screen = suite_testing::read_file(file);
  return status;
}

// {x,y,z,+1; x,y,z,+1} counts once in no group, where the run took it as an
// operator of multiplicity 2 and refined another scale than the identity alone
// gives.
TEST(Qvrun_Control_Faults, AnOperatorListedTwiceStopsTheRun) {
  const std::string data = std::string(SETUP_TEST_DATA) + "/";
  std::string job = suite_testing::read_file(data + "lcmo_magnetic.pcr");
  job = replaced(job, "   4     2     0      0\n", "   2     1     0      0\n");
  job = replaced(job,
                 "SYMM  x,y,z,+1\nSYMM -x+1/2,-y,z+1/2,-1\nSYMM -x,y+1/2,-z,+1\nSYMM x+1/2,-y+1/2,-z+1/2,-1\n",
                 "SYMM  x,y,z,+1\nSYMM x,y,z,+1\n");
  std::ofstream(suite_testing::scratch_file("lcmo_magnetic.pcr")) << job;
  std::filesystem::copy_file(data + "lcmo_magnetic.dat", suite_testing::scratch_file("lcmo_magnetic.dat"),
                             std::filesystem::copy_options::overwrite_existing);
  std::string text;
  const int status = run_qvrun("lcmo_magnetic", text);
  EXPECT_NE(status, 0) << text;
  EXPECT_NE(text.find("The magnetic operators do not form a group: x,y,z,+1 is repeated"), std::string::npos) << text;
  EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_file("lcmo_magnetic.pcr")), job);
}

// A negative Ratio gives Lambda2 a U, V, W of its own, on two lines after the
// asymmetry lines of each phase: without them the run says so, naming the
// line it took them from (the range of the plot), where it said only that the
// file ended before its line 79; with them it runs.
TEST(Qvrun_Control_Faults, NegativeRatioWithoutTheUvwOfLambda2StopsTheRun) {
  const std::string examples = std::string(SUITE_EXAMPLES) + "/pbso4/";
  std::filesystem::copy_file(examples + "PBSO4.CWN", suite_testing::scratch_file("PBSO4.CWN"),
                             std::filesystem::copy_options::overwrite_existing);
  std::string job = suite_testing::read_file(examples + "pbso4.pcr");
  job = replaced(job, " 1.909000 1.909000  0.00000", " 1.909000 1.500000 -0.10000");
  job = replaced(job, " 25  0.10", "  1  0.10");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
  std::string text;
  EXPECT_NE(run_qvrun("pbso4", text), 0) << text;
  for (const char* said : {"Pattern #1 has a negative Ratio: phase #1 took from line 78 the U, V, W of Lambda2",
                           "\"!Additional U,V,W parameters for Lambda2\"", "are they missing?"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_file("pbso4.pcr")), job);

  const std::string asymmetry = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                                "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  std::ofstream(suite_testing::scratch_file("pbso4.pcr"))
      << replaced(job, asymmetry,
                  asymmetry + "!Additional U,V,W parameters for Lambda2\n   0.035400  -0.076000   0.065200\n"
                              "      0.000      0.000      0.000\n");
  EXPECT_EQ(run_qvrun("pbso4", text), 0) << text;
}

}  // namespace
