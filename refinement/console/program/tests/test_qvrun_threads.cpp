// The point loop of a large pattern runs on several threads: one thread and
// eight give the same calculated profile and refined control file, byte for
// byte, for a synthetic pattern of many points and for the PbSO4 example.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qvrun_test;
namespace fs = std::filesystem;

// Runs the job CODE from its control file as it stands with the number of
// threads, leaving the input control file for the next run; the files it wrote.
struct Run_Result {
  int status = -1;
  std::string prf, pcr, screen;
};
Run_Result run_with_threads(const std::string& code, const char* threads) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(dir / (code + ".pcr"), dir / (code + ".input"), fs::copy_options::overwrite_existing);
  setenv("QUARVEL_THREADS", threads, 1);
  Run_Result r;
  r.status = Run_Qvrun({code});
  unsetenv("QUARVEL_THREADS");
  r.prf = Scratch(code + ".prf"), r.pcr = Scratch(code + ".pcr"), r.screen = Scratch("screen.log");
  fs::rename(dir / (code + ".input"), dir / (code + ".pcr"));
  fs::remove(dir / (code + ".prf"));
  return r;
}

void expect_same_runs(const std::string& code) {
  const Run_Result one = run_with_threads(code, "1");
  ASSERT_EQ(one.status, 0) << one.screen;
  const Run_Result eight = run_with_threads(code, "8");
  ASSERT_EQ(eight.status, 0) << eight.screen;
  ASSERT_FALSE(one.prf.empty());
  EXPECT_TRUE(one.prf == eight.prf) << "the calculated profiles differ";
  EXPECT_TRUE(one.pcr == eight.pcr) << "the refined control files differ";
  EXPECT_EQ(R_Factors(one.screen), R_Factors(eight.screen));
}

// A neutron pattern of 19,334 points (five blocks of points) of two cubic
// phases with their overlapping peaks, simulated, then refined from
// displaced cells and scales with the background and zero point.
TEST(QvrunThreads, OneAndEightThreadsGiveTheSameLargeRefinement) {
  Job job;
  Pattern& pat = job.patterns[0];
  pat.lambda1 = pat.lambda2 = 1.6, pat.thmin = 5.0, pat.step = 0.0075, pat.thmax = 150.0, pat.wdt = 8.0;
  Phase iron = Atom_At_Origin("I m -3 m", "Fe", "Fe", 0.4, 2.0 / 96.0, {2.8665, 2.8665, 2.8665, 90, 90, 90});
  Phase large = Atom_At_Origin("P m -3 m", "Nb", "Nb", 0.5, 1.0 / 48.0, {7.5, 7.5, 7.5, 90, 90, 90});
  iron.name = "Iron", large.name = "Large";
  for (Phase* ph : {&iron, &large}) ph->uvw = {0.02, -0.02, 0.02};
  large.scale = 0.5;
  job.phases = {iron, large};
  // The simulation takes its range from its data file.
  Job sim = job;
  sim.dum = 1, sim.ncy = 1;
  sim.patterns[0].job = 3, sim.patterns[0].data = "sim_in.dat";
  std::ofstream(suite_testing::scratch_file("sim_in.dat")) << "   5.0 0.0075 150.0\n";
  Write_Job("sim", sim);
  ASSERT_EQ(Run_Qvrun({"sim"}, "sim.log"), 0) << Scratch("sim.log");
  fs::rename(suite_testing::scratch_path() / "sim.sim", suite_testing::scratch_path() / "obs.dat");

  job.ncy = 3;
  job.phases[0].cell = {2.8690, 2.8690, 2.8690, 90, 90, 90};
  job.phases[1].cell = {7.4950, 7.4950, 7.4950, 90, 90, 90};
  job.phases[0].scale = 1.1, job.phases[1].scale = 0.45;
  for (Phase& ph : job.phases) {
    ph.scale_code = 1, ph.bov_code = 1;
    ph.cell_codes = {1, 0, 0, 0, 0, 0};
  }
  pat.background_code = 1, pat.zero_code = 1;
  Write_Job("large", job);
  expect_same_runs("large");
}

// Three cycles of the PbSO4 neutron example's first stage.
TEST(QvrunThreads, OneAndEightThreadsGiveTheSamePbso4Refinement) {
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN");
  std::string control = suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
  const auto ncy = control.find("\n 25  0.10");
  ASSERT_NE(ncy, std::string::npos);
  control.replace(ncy, 4, "\n  3");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << control;
  expect_same_runs("pbso4");
}

}  // namespace
