// Files of the final output of qvrun, written by the program itself and read
// back: the simulated pattern with counting noise.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

}  // namespace
