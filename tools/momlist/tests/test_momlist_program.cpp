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

// Runs Momlist on the answers (standard input) without QUARVEL; returns its screen.
std::string momlist(const std::string& answers, int& status) {
  suite_testing::in_scratch_dir here;
  std::ofstream("answers.txt", std::ios::binary) << answers;
  status = suite_testing::run_program(MOMLIST_PROGRAM, {},
                                      {.input = "answers.txt", .output = "screen.txt", .unset = {"QUARVEL"}});
  return suite_testing::read_file("screen.txt");
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A TAB typed in an answer is a blank, the blanks before an answer are passed over, and a menu
// choice or a number typed with a "+" is that number; a label with a "+" is no label.
TEST(MomlistProgram, AnswersAfterTabsBlanksOrAPlusSignAreTakenAsTyped) {
  const std::string pn_ma = "Magnetic Group Symbols: BNS:62.448       Pn'ma'";
  const std::string pbam = "Magnetic Group Symbols: BNS:55.356       Pbam'";
  const std::string pcc_n = "Magnetic Group Symbols: BNS:56.369       Pc'c'n";
  const std::string error = " => Error in the previous command ...\n";
  const struct {
    const char* answers;
    std::string shown;  // shown `times` times on the screen
    int times;
    int errors;  // lines " => Error in the previous command ..."
  } cases[] = {
      {"1\n\t5\n62.448\n\n\n0\n", pn_ma, 1, 0},
      {"1\n+5\n62.448\n\n\n0\n", pn_ma, 1, 0},
      {"1\n5\n\t62.448\n\n\n0\n", pn_ma, 1, 0},
      {"1\n \t5\n \t62.448\t\n\n\n+0\n", pn_ma, 1, 0},
      {"1\n5\n+62.448\n\n\n0\n", " => The BNS number: +62.448 is not correct! \n", 1, 1},
      {"1\n\t3\n\t55.4.444\n\n\n0\n", pbam, 1, 0},
      {"1\n2\n\tPbam'\n\n\n0\n", pbam, 1, 0},
      {"1\n4\n Pn'ma'\n\n\n0\n", pn_ma, 1, 0},
      {"1\n1\n\t+455\n\n\n\t0\n", pcc_n, 1, 0},
      {"1\n\t+7\n\tPb'a'm\n\n0\n", " -> Group Number: ", 12, 0},
      {"1\n6\n+55\n\t\n0\n", " -> Group Number: ", 10, 0},
      {"\t2\n1\n455\n\n\n0\n", "x,y,z mx,my,mz +1", 1, 0},
      {"+2\n1\n455\n\n\n0\n", "x,y,z mx,my,mz +1", 1, 0},
      {"1\n1\n455\n\tb,c,a;\t0,0,0\n\td\n\n0\n", "transformed from the standard setting to: (b,c,a; 0,0,0)", 1, 0},
      {"1\n1\n455\nb,c,a;0,0,0\ni\n\n0\n", "transformed from the standard setting to: (c,a,b; 0,0,0)", 1, 0},
      {"1\n+03\n\n+ 5\n\n++5\n\n0\n", " OPTION: ", 4, 3},
      {"1\n\t\n", " OPTION: ", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    int status = -1;
    const std::string screen = momlist(c.answers, status);
    EXPECT_EQ(status, 0) << screen;
    EXPECT_EQ(count(screen, c.shown), c.times) << screen;
    EXPECT_EQ(count(screen, error), c.errors) << screen;
  }
}

}  // namespace
