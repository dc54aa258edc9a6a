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

// A simulated pattern whose peaks reach some thousand million counts, beyond
// the largest 32-bit integer: every point of CODE.sim is a count of its own,
// parted from the next by a blank, and the pattern refined from a scale 20%
// off comes back to the simulated scale with the chi2 of counting noise (a
// count cut at the largest integer would leave the peaks' tops flat).
TEST(QvrunFiles, ASimulatedPatternOfManyCountsKeepsEveryCount) {
  Job job;
  job.ncy = 5;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 20.0, p.step = 0.05, p.thmax = 60.0, p.background = 1.0e6;
  job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  job.phases[0].uvw = {0.0, 0.0, 0.01};
  job.phases[0].scale = 1.5e7;
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  std::istringstream sim(Scratch("obs.dat"));
  std::string head;
  std::getline(sim, head);
  std::vector<double> counts;
  for (std::string word; sim >> word;) counts.push_back(std::stod(word));
  ASSERT_EQ(counts.size(), 801u) << head;  // 20 to 60 degrees in steps of 0.05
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
// standard deviations. The noise is new in every run: the bounds are 4 of
// its standard deviations.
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
  std::ofstream(suite_testing::scratch_file("edxsim.pcr")) << Edx_Control_File(2, "range.dat", 1, 1000.0, 3.615, false);
  ASSERT_EQ(Run_Qvrun({"edxsim"}, "sim.log"), 0) << Scratch("sim.log");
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

}  // namespace
