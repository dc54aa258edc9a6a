// Requests that the program cannot carry out as given, through the program:
// each is said, in a file run line by line and in one read whole, carries
// out nothing and fails the run, where they ended well having done nothing
// (TRANSLATION or INSIDE without atoms, THERM of an unknown kind, UB_MAT with
// an order code that is none) or having dropped the numbers past those the
// request takes (a tenth number of MATR, a seventh value of THERM U_ij, a
// fifth number of TRANSLATION, isotropic values past those a line holds).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::read_file;
using tabulon_runs::run_tabulon;

TEST(RefusedRequestRuns, SaidAndCarryOutNothing) {
  suite_testing::in_scratch_dir here;
  const std::string cell = "CELL 5 6 7 90 100 90\n";
  const std::string atom = "ATOM C1 C 0.1 0.2 0.3\n";
  std::string biso = "THERM BISO";
  for (int v = 1; v <= 20; ++v) biso += " " + std::to_string(v);
  const struct {
    std::string lines;
    const char* said;
    const char* done;  // a line of the work asked for
  } cases[] = {
      {cell + "TRANSLATION 0.5 0.5 0.5\n", " > No input atoms !", "Unit cell translation:"},
      {cell + "INSIDE\n", " > No input atoms !", "inside the unit cell"},
      {cell + "THERM Xij 0.01 0.02 0.03 0 0 0\n",
       ", field 1: \"Xij\" is no kind of displacement parameters (Uiso, Biso, U_ij, B_ij or beta_ij)",
       "THERMAL PARAMETERS CONVERSION"},
      {cell + "THERM U_ij 0.01 0.02 0.03 0 0 0 0.7\n",
       ", field 8: \"0.7\" is a seventh value: a displacement tensor has six", "THERMAL PARAMETERS CONVERSION"},
      {cell + biso + "\n", ": the line gives 20 values, where 19 at most are converted at once",
       "THERMAL PARAMETERS CONVERSION"},
      {cell + "MATR 1 0 0 0 1 0 0 0 1 5\n", ", field 10: \"5\" is a tenth number: a matrix has nine",
       "Transformation matrix for metrics:"},
      {cell + atom + "TRANSLATION 0.5 0.5 0.5 1 7\n",
       ", field 5: \"7\" is a fifth number: a translation and its sign are four", "Unit cell translation:"},
      {"UB_MAT 0.2 0 0 0 0.1 0 0 0 0.125 XX\n",
       ", field 10: \"XX\" is no order code (112131122232132333, 111213212223313233 or P4P)", "cell dimensions:"},
      {"UB_MAT 0.2 0 0 0 0.1 0 0 0 0.125 P4P 1\n",
       ", field 11: \"1\" is one word too many: nine numbers and an order code at most", "cell dimensions:"},
  };
  for (const auto& c : cases) {
    for (const char* job : {"job.cfl", "job.txt"}) {
      tabulon_runs::empty_folder();
      std::ofstream(job) << c.lines;
      EXPECT_EQ(run_tabulon({job}), 1) << job << "\n" << c.lines;
      const std::string screen = read_file("screen.txt");
      EXPECT_NE(screen.find(c.said), std::string::npos) << job << "\n" << c.lines << screen;
      EXPECT_EQ(screen.find(c.done), std::string::npos) << job << "\n" << c.lines << screen;
    }
  }
  // The same requests as the program takes them end well.
  tabulon_runs::empty_folder();
  std::ofstream("job.cfl") << cell << atom << "TRANSLATION 0.5 0.5 0.5 1\nINSIDE\nTHERM U_ij 0.01 0.02 0.03 0 0 0\n"
                           << "THERM BISO 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\nMATR 1 0 0 0 1 0 0 0 1\n"
                           << "UB_MAT 0.2 0 0 0 0.1 0 0 0 0.125 P4P\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("      19.0000       0.2406"), std::string::npos) << read_file("screen.txt");
}

}  // namespace
