// The first line of an XYSigma pattern file is a point only when the points
// after it continue it: a header line of two numbers before a scan of x and y
// is its title, and qvrun's pattern starts where the scan does.
#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime_format.h"

namespace {

using namespace qvrun_test;

TEST(QvrunPatternHeader, TwoNumbersBeforeTheScanAreItsTitle) {
  {
    std::ofstream scan(suite_testing::scratch_file("scan.xy"));
    scan << "2 3\n";
    for (int i = 0; i <= 5800; ++i)
      scan << runtime_format::format_line("(f7.2,f9.1)", 4.0 + 0.02 * i, 400.0 + i % 50) << "\n";
  }
  Job job;
  job.ncy = 1;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5406, p.ins = 10, p.data = "scan.xy";
  p.thmin = 4.0, p.thmax = 120.0, p.step = 0.02;
  job.phases = {Atom_At_Origin("P m -3 m", "Fe", "FE", 0.4, 1.0 / 48.0, {5.0, 5.0, 5.0, 90, 90, 90})};
  Write_Job("header", job);
  ASSERT_EQ(Run_Qvrun({"header"}), 0) << Scratch("screen.log");
  const std::vector<double> range = Last_Line_Numbers(Scratch("header.out"), "2Thmin:");
  ASSERT_EQ(range.size(), 3u) << Scratch("header.out");
  EXPECT_NEAR(range[0], 4.0, 1e-6);
  EXPECT_NEAR(range[1], 120.0, 1e-4);
  EXPECT_NEAR(range[2], 0.02, 1e-6);
  const std::string points = Last_Line(Scratch("header.out"), "No. of points:");
  EXPECT_EQ(std::stoi(points.substr(points.rfind(':') + 1)), 5801) << points;
}

}  // namespace
