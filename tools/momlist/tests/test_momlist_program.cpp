// Momlist run as a program: without QUARVEL it reads the data base that the
// build put beside it and answers from its menu.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "suite_testing.h"

namespace {

TEST(MomlistProgram, WithoutQuarvelTheDataBaseOfTheBuildIsRead) {
  suite_testing::in_scratch_dir here;
  std::ofstream("answers.txt") << "1\n1\n455\n\n\n0\n";  // uvw operators, Litvin number 455
  const int status = suite_testing::run_program(MOMLIST_PROGRAM, {},
                                                {.input = "answers.txt", .output = "screen.txt", .unset = {"QUARVEL"}});
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find(" ... done ...."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Magnetic Group Symbols: BNS:56.369       Pc'c'n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("QUARVEL"), std::string::npos) << screen;
}

}  // namespace
