// Radiog run as a program on a job file: its G(r) file, pair list and listing,
// and the failure status when the job file is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int run_radiog(const std::vector<std::string>& args, std::string& console) {
  suite_testing::in_scratch_dir here;
  int status = -1;
  runtime_system::execute_program_to_file(RADIOG_PROGRAM, args, "console.txt", &status);
  console = read_file("console.txt");
  return status;
}

TEST(RadiogProgram, CaesiumChlorideJobWritesGofRWithItsPeaksAndDensityLine) {
  constexpr double a = 4.12;
  std::ofstream(suite_testing::scratch_path() / "cscl.cfl")
      << "TITLE CsCl\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\nCELL 4.12 4.12 4.12 90 90 90\nSPGR P m -3 m\n"
         "ATOM Cs Cs 0.0 0.0 0.0 0.5 1.0\nATOM Cl Cl 0.5 0.5 0.5 0.5 1.0\n";
  std::string console;
  ASSERT_EQ(run_radiog({"cscl"}, console), 0) << console;
  EXPECT_NE(console.find(" => Writing Files: cscl_pairs.lst, cscl.xys, cscl.prf"), std::string::npos) << console;
  for (const char* file : {"cscl_pdf.out", "cscl.prf", "cscl_pairs.lst"})
    EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / file)) << file;

  // The XYDATA file: header, then r and G(r) columns.
  std::istringstream xys(read_file(suite_testing::scratch_path() / "cscl.xys"));
  std::string line;
  std::vector<double> r, g;
  int npoints = 0;
  while (std::getline(xys, line)) {
    if (line.rfind("NPOINTS:", 0) == 0) npoints = std::stoi(line.substr(8));
    std::istringstream values(line);
    double x = 0, y = 0;
    if (values >> x >> y) r.push_back(x), g.push_back(y);
  }
  ASSERT_EQ(npoints, 791);
  ASSERT_EQ(r.size(), 791u);
  EXPECT_DOUBLE_EQ(r.front(), 0.1);
  EXPECT_NEAR(r.back(), 8.0, 1e-9);

  // Below the shortest distance G(r) is the density line -4 pi rho0 r.
  const double rho0 = 2.0 / (a * a * a);
  for (std::size_t i = 0; r[i] < 2.5; i += 20)
    EXPECT_NEAR(g[i], -4.0 * std::numbers::pi * rho0 * r[i], 2e-4) << "r = " << r[i];
  // The first peak is the Cs-Cl distance a sqrt(3)/2, the second the cell edge.
  auto peak_between = [&](double lo, double hi) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i] > lo && r[i] < hi && (best == 0 || g[i] > g[best])) best = i;
    return r[best];
  };
  EXPECT_NEAR(peak_between(3.0, 3.9), a * std::sqrt(3.0) / 2.0, 0.011);
  EXPECT_NEAR(peak_between(3.9, 4.5), a, 0.011);

  const std::string pairs = read_file(suite_testing::scratch_path() / "cscl_pairs.lst");
  EXPECT_NE(pairs.find("     1    3.568000"), std::string::npos) << pairs;
}

TEST(RadiogProgram, MissingJobFileEndsWithItsMessageAndAFailureStatus) {
  std::string console;
  EXPECT_EQ(run_radiog({"absent"}, console), 1);
  EXPECT_NE(console.find(" File: absent.cfl doesn't exist!"), std::string::npos) << console;
  EXPECT_NE(console.find(" => Radiog aborted!"), std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "absent_pdf.out"));
}

}  // namespace
