// Files of the final output of qvrun, written by the program itself and read
// back: the simulated pattern with counting noise, and the same model refined
// back from it.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;

// The counts of the simulated pattern obs.dat, after its range line.
std::vector<double> simulated_counts() {
  std::istringstream sim(Scratch("obs.dat"));
  std::string head;
  std::getline(sim, head);
  std::vector<double> counts;
  for (std::string word; sim >> word;) counts.push_back(std::stod(word));
  return counts;
}

// A simulated pattern whose peaks reach some thousand million counts, beyond
// the largest 32-bit integer: every point of CODE.sim is a count of its own,
// parted from the next by a blank, and the pattern refined from a scale 20%
// off comes back to the simulated scale with the chi2 of counting noise (a
// count cut at the largest integer would leave the peaks' tops flat). The
// counts are the program's own, their noise new at every run: its share of
// the bounds is far below them (a relative deviation of 1e-6 in the scale).
TEST(QvrunFiles, ASimulatedPatternOfManyCountsKeepsEveryCount) {
  Job job;
  job.ncy = 5;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 20.0, p.step = 0.05, p.thmax = 60.0, p.background = 1.0e6;
  job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  job.phases[0].uvw = {0.0, 0.0, 0.01};
  job.phases[0].scale = 1.5e7;
  ASSERT_TRUE(Simulate(job, "obs.dat", true)) << Scratch("sim.log");
  const std::vector<double> counts = simulated_counts();
  ASSERT_EQ(counts.size(), 801u);  // 20 to 60 degrees in steps of 0.05
  EXPECT_GT(*std::max_element(counts.begin(), counts.end()), 3.0e9);
  job.phases[0].scale = 1.2e7, job.phases[0].scale_code = 1;
  Write_Job("big", job);
  ASSERT_EQ(Run_Qvrun({"big"}), 0) << Scratch("screen.log");
  const double scale = Refined(Scratch("big.out"), "Scale_ph1_pat1");
  EXPECT_NEAR(scale / 1.5e7, 1.0, 1.0e-4) << Scratch("screen.log");
  EXPECT_LT(Chi2(Scratch("screen.log")), 1.5) << Scratch("screen.log");
}

// The intensity factor of a reflection (multiplicity times Lorentz factor)
// follows the refined cell. An energy-dispersive pattern of peaks of 1.4e9
// counts, simulated at a = 3.615 and refined from a = 3.617 and a scale 10%
// low, comes back to the simulated scale: with the factor d^2 of the
// starting cell the scale took up (3.617 / 3.615)^2 and ended at 998.88(2),
// 54 standard deviations off. Likewise a constant-wavelength X-ray pattern
// of peaks of 1.3e10 counts from a = 3.6153, where the Lorentz-polarisation
// factor of the starting Bragg angles left the scale 1.3e-4 low, 10
// standard deviations. The bounds are 4 of the standard deviations of the
// noise.
TEST(QvrunFiles, APatternRefinedBackFromADisplacedCellReturnsToItsScale) {
  // the listing of a run refined back: the simulated scale within 4 standard
  // deviations (themselves below the bound: the counts are high), the cell
  // within a few steps of its single-precision metric
  const auto expect_back = [](const std::string& listing, double simulated, double sigma_bound) {
    const double scale = Refined(listing, "Scale_ph1_pat1"), sigma = Refined_Sigma(listing, "Scale_ph1_pat1");
    EXPECT_LT(sigma, sigma_bound) << listing;
    EXPECT_LT(std::abs(scale - simulated), 4.0 * sigma) << scale << " +/- " << sigma;
    EXPECT_NEAR(Refined(listing, "Cell_A_ph1_pat1"), 3.615, 2.0e-6);
  };
  std::ofstream(suite_testing::scratch_file("range.dat")) << "   20.0 0.04 60.0\n";
  std::string edx_simulation = Edx_Control_File(2, "range.dat", 1, 1000.0, 3.615, false);
  // (the calculated values in real columns, Prf 6, for the noise of the tests)
  const std::string no_profile = "Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0";
  ASSERT_NE(edx_simulation.find(no_profile), std::string::npos);
  edx_simulation.replace(edx_simulation.find(no_profile), no_profile.size(),
                         "Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   6");
  std::ofstream(suite_testing::scratch_file("edxsim.pcr")) << edx_simulation;
  ASSERT_EQ(Run_Qvrun({"edxsim"}, "sim.log"), 0) << Scratch("sim.log");
  ASSERT_TRUE(Pin_Simulated_Noise("edxsim.sim", "edxsim.pl1"));
  std::ofstream(suite_testing::scratch_file("edx.pcr")) << Edx_Control_File(0, "edxsim.sim", 20, 900.0, 3.617, true);
  ASSERT_EQ(Run_Qvrun({"edx"}), 0) << Scratch("screen.log");
  expect_back(Scratch("edx.out"), 1000.0, 0.03);

  Job job;
  job.ncy = 20;
  job.patterns[0].job = 0;  // X-rays
  job.patterns[0].thmin = 10.0, job.patterns[0].thmax = 120.0;
  job.phases = {Atom_At_Origin("F m -3 m", "Cu", "CU", 0.5, 1.0 / 48.0, {3.615, 3.615, 3.615, 90, 90, 90})};
  job.phases[0].uvw = {0.0, 0.0, 0.01};
  job.phases[0].scale = 1.0e4;
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  job.phases[0].scale = 9.0e3, job.phases[0].scale_code = 1;
  job.phases[0].cell = {3.6153, 3.6153, 3.6153, 90, 90, 90};
  job.phases[0].cell_codes = {1, 0, 0, 0, 0, 0};
  Write_Job("cw", job);
  ASSERT_EQ(Run_Qvrun({"cw"}), 0) << Scratch("screen.log");
  expect_back(Scratch("cw.out"), 1.0e4, 0.15);
}

// The data lines of a tabulated .prf (layout 3 or -3) read as the plotters
// read them, by columns: x in 1-12, then four fields of 8 after their tabs.
struct Prf_Point {
  double x, yobs, ycal, diff, back;
};

std::vector<Prf_Point> prf_points(const std::string& prf, int npts, std::string& bad) {
  std::istringstream lines(prf);
  std::string line;
  while (std::getline(lines, line) && line.rfind(" 2Theta\t", 0) != 0) {}
  std::vector<Prf_Point> points;
  for (int i = 0; i < npts && std::getline(lines, line); ++i) {
    if (line.size() < 48 || line.substr(0, 48).find('*') != std::string::npos) bad += line + "\n";
    if (line.size() < 48) break;
    const auto field = [&](int k) { return std::stod(line.substr(13 + 9 * k, 8)); };
    points.push_back({std::stod(line.substr(0, 12)), field(0), field(1), field(2), field(3)});
  }
  return points;
}

// The intensity columns of the calculated-profile file hold their values at
// every height: the peaks of some ten million and some thousand million
// counts, and a calculated pattern 25% above the observed one (a difference
// curve far below zero), in both tabulated layouts. Each column is the
// run's values times one power of ten s (the observed counts of the data
// file), and the difference is Yobs - Ycal less a quarter of the scaled
// maximum; peaks of 1e7 counts and more were written as asterisks.
TEST(QvrunFiles, CalculatedProfileFileHoldsEveryHeight) {
  struct Height_Case {
    double scale;  // of the simulation; the run's model is 25% above it
    int prf;
  };
  for (const Height_Case& c : {Height_Case{1.0e5, 3}, Height_Case{1.0e5, -3}, Height_Case{1.5e7, 3}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + ", Prf " + std::to_string(c.prf));
    Job job;
    job.ncy = 1;
    Pattern& p = job.patterns[0];
    p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 20.0, p.step = 0.05, p.thmax = 60.0, p.background = 1000.0;
    job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
    job.phases[0].uvw = {0.0, 0.0, 0.01};
    job.phases[0].scale = c.scale;
    ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
    const std::vector<double> counts = simulated_counts();
    job.phases[0].scale = 1.25 * c.scale;
    std::string pcr = Control_File(job);
    const std::string flags = "   1   0   0   0   3";  // Ioc Ls1 Ls2 Ls3 Prf
    ASSERT_NE(pcr.find(flags), std::string::npos);
    if (c.prf != 3) pcr.replace(pcr.find(flags), flags.size(), "   1   0   0   0  -3");
    std::ofstream(suite_testing::scratch_file("tall.pcr")) << pcr;
    ASSERT_EQ(Run_Qvrun({"tall"}), 0) << Scratch("screen.log");
    std::string bad;
    const std::vector<Prf_Point> points = prf_points(Scratch("tall.prf"), static_cast<int>(counts.size()), bad);
    EXPECT_EQ(bad, "");
    ASSERT_EQ(points.size(), counts.size());
    const double peak = *std::max_element(counts.begin(), counts.end());
    const std::size_t top = std::max_element(counts.begin(), counts.end()) - counts.begin();
    EXPECT_GT(peak, 100.0 * c.scale);
    const double s = std::pow(10.0, std::round(std::log10(points[top].yobs / peak)));
    double m = 0;
    for (const Prf_Point& q : points) m = std::max({m, q.yobs, q.ycal});
    EXPECT_LT(m, 1.0e6);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Prf_Point& q = points[i];
      EXPECT_NEAR(q.yobs, counts[i] * s, 0.5 + 1e-6 * counts[i] * s) << "point " << i + 1;
      EXPECT_NEAR(q.diff, q.yobs - q.ycal - m / 4, 1.5) << "point " << i + 1;
    }
    EXPECT_LT(points[top].diff, -0.1 * m) << "the calculated peak stands above the observed one";
  }
}

}  // namespace
