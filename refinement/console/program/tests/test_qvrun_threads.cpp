// The point loop of a large pattern runs on several threads: one thread,
// three and eight give the same calculated profile, refined control file and
// listing, byte for byte, for synthetic patterns of many points and for the
// PbSO4 example.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;
namespace fs = std::filesystem;

// Runs the job CODE from its control file as it stands with the number of
// threads, leaving the input control file for the next run; the files it wrote.
struct Run_Result {
  int status = -1;
  std::string prf, pcr, out, screen;
};

// The listing without the lines of its date, time and computing time.
std::string listing_body(const std::string& listing) {
  std::istringstream lines(listing);
  std::string body;
  for (std::string line; std::getline(lines, line);)
    if (line.find("Date:") == std::string::npos && line.find("CPU Time") == std::string::npos &&
        line.find("minutes") == std::string::npos)
      body += line + "\n";
  return body;
}
Run_Result run_with_threads(const std::string& code, const char* threads) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(dir / (code + ".pcr"), dir / (code + ".input"), fs::copy_options::overwrite_existing);
  setenv("QUARVEL_THREADS", threads, 1);
  Run_Result r;
  r.status = Run_Qvrun({code});
  unsetenv("QUARVEL_THREADS");
  r.prf = Scratch(code + ".prf"), r.pcr = Scratch(code + ".pcr"), r.out = listing_body(Scratch(code + ".out"));
  r.screen = Scratch("screen.log");
  fs::rename(dir / (code + ".input"), dir / (code + ".pcr"));
  fs::remove(dir / (code + ".prf"));
  return r;
}

// The runs on three and on eight threads give what the run on one gives;
// the eight-thread run is kept in kept when one is given.
void expect_same_runs(const std::string& code, Run_Result* kept = nullptr) {
  const Run_Result one = run_with_threads(code, "1");
  ASSERT_EQ(one.status, 0) << one.screen;
  ASSERT_FALSE(one.prf.empty());
  for (const char* threads : {"3", "8"}) {
    const Run_Result other = run_with_threads(code, threads);
    ASSERT_EQ(other.status, 0) << threads << " threads: " << other.screen;
    EXPECT_TRUE(one.prf == other.prf) << "the calculated profiles differ on " << threads << " threads";
    EXPECT_TRUE(one.pcr == other.pcr) << "the refined control files differ on " << threads << " threads";
    EXPECT_TRUE(one.out == other.out) << "the listings differ on " << threads << " threads";
    EXPECT_EQ(R_Factors(one.screen), R_Factors(other.screen)) << threads << " threads";
    if (kept) *kept = other;
  }
}

// The Bragg R-factors of each phase that the last cycle of a run printed.
std::vector<double> last_bragg_r(const std::string& screen, int phases) {
  std::vector<double> r;
  const std::string key = "Bragg R-factor:";
  std::size_t at = screen.size();
  for (int i = 0; i < phases && at != std::string::npos && at > 0; ++i) {
    at = screen.rfind(key, at - 1);
    if (at != std::string::npos) r.insert(r.begin(), std::strtod(screen.c_str() + at + key.size(), nullptr));
  }
  return r;
}

// Simulates the job's pattern from 5 to 150 degrees in steps of 0.0075
// (the simulation takes its range from its data file) as obs.dat.
bool simulate_observations(const Job& job) {
  Job sim = job;
  sim.dum = 1, sim.ncy = 1;
  sim.patterns[0].job = 3, sim.patterns[0].data = "sim_in.dat", sim.patterns[0].prf = 6;
  std::ofstream(suite_testing::scratch_file("sim_in.dat")) << "   5.0 0.0075 150.0\n";
  Write_Job("sim", sim);
  if (Run_Qvrun({"sim"}, "sim.log") != 0 || !Pin_Simulated_Noise("sim.sim", "sim.pl1")) return false;
  fs::rename(suite_testing::scratch_path() / "sim.sim", suite_testing::scratch_path() / "obs.dat");
  return true;
}

// A neutron pattern of 19,334 points of two cubic phases with their
// overlapping peaks (their simulation written to obs.dat).
Job two_cubic_phases() {
  Job job;
  Pattern& pat = job.patterns[0];
  pat.lambda1 = pat.lambda2 = 1.6, pat.thmin = 5.0, pat.step = 0.0075, pat.thmax = 150.0, pat.wdt = 8.0;
  Phase iron = Atom_At_Origin("I m -3 m", "Fe", "Fe", 0.4, 2.0 / 96.0, {2.8665, 2.8665, 2.8665, 90, 90, 90});
  Phase large = Atom_At_Origin("P m -3 m", "Nb", "Nb", 0.5, 1.0 / 48.0, {7.5, 7.5, 7.5, 90, 90, 90});
  iron.name = "Iron", large.name = "Large";
  for (Phase* ph : {&iron, &large}) ph->uvw = {0.02, -0.02, 0.02};
  large.scale = 0.5;
  job.phases = {iron, large};
  return job;
}

// The two cubic phases refined from displaced cells and scales with the
// background and zero point.
TEST(QvrunThreads, OneThreeAndEightThreadsGiveTheSameLargeRefinement) {
  Job job = two_cubic_phases();
  Pattern& pat = job.patterns[0];
  ASSERT_TRUE(simulate_observations(job)) << Scratch("sim.log");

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
  Run_Result eight;
  expect_same_runs("large", &eight);
  // The Bragg sums of a pattern this large are taken in blocks of points on
  // the threads: they give the figures of one loop over all the points.
  // Here they are summed again, in one loop, over the listed reflections.
  const std::vector<double> bragg = last_bragg_r(Scratch("large.out"), 2);
  ASSERT_EQ(bragg.size(), 2u) << eight.screen;
  std::array<double, 2> difference{}, observed{};
  for (const Listed_Reflection& r : Final_Reflections(Scratch("large.out")))
    if (r.phase == 1 || r.phase == 2) {
      difference[r.phase - 1] += std::abs(r.iobs - r.icalc);
      observed[r.phase - 1] += r.iobs;
    }
  for (int k = 0; k < 2; ++k) {
    ASSERT_GT(observed[k], 0.0) << k + 1;
    // within the rounding of the listed figures
    EXPECT_NEAR(bragg[k], 100 * difference[k] / observed[k], 0.05 + 0.01 * bragg[k]) << k + 1;
  }
}

// Widths whose square goes below zero in the middle of the pattern: the
// listing names each reflection whose width is held at 1e-10, in the order
// of the reflections, whatever the threads that formed them, and the run
// warns of it.
TEST(QvrunThreads, ClampedWidthsAreListedInTheOrderOfTheReflections) {
  Job job = two_cubic_phases();
  ASSERT_TRUE(simulate_observations(job)) << Scratch("sim.log");
  job.ncy = 1;
  job.phases[1].uvw = {0.02, -0.05, 0.02};
  job.phases[1].scale_code = 1;
  Write_Job("clamped", job);
  Run_Result eight;
  expect_same_runs("clamped", &eight);
  EXPECT_NE(eight.screen.find("negative GAUSSIAN FWHM"), std::string::npos) << eight.screen;
  const std::string listing = Scratch("clamped.out");
  std::vector<double> clamped;
  const std::string key = "Square of FWHM(G) < 0 at 2theta:";
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1))
    clamped.push_back(std::strtod(listing.c_str() + at + key.size(), nullptr));
  ASSERT_GT(clamped.size(), 3u);
  EXPECT_TRUE(std::is_sorted(clamped.begin(), clamped.end()));
}

// A neutron pattern of 19,334 points of an orthorhombic phase of eight atoms
// in general positions, refined from displaced atoms with their positions
// and displacement factors: the many intensity parameters take the sums in
// reflection space, gathered block by block and formed once for the pattern.
TEST(QvrunThreads, OneThreeAndEightThreadsGiveTheSameStructureRefinement) {
  const std::vector<std::array<double, 3>> truth{{0.13, 0.27, 0.41}, {0.35, 0.08, 0.22}, {0.71, 0.44, 0.12},
                                                 {0.52, 0.61, 0.83}, {0.24, 0.93, 0.66}, {0.88, 0.17, 0.57},
                                                 {0.06, 0.74, 0.31}, {0.43, 0.36, 0.97}};
  const char* types[] = {"ZN", "O ", "S ", "O "};
  Job job;
  Pattern& pat = job.patterns[0];
  pat.lambda1 = pat.lambda2 = 1.6, pat.thmin = 5.0, pat.step = 0.0075, pat.thmax = 150.0, pat.wdt = 8.0;
  Phase& ph = job.phases[0];
  ph.name = "Orthorhombic";
  ph.symmetry = "P 21 21 21               <--Space group symbol";
  ph.cell = {9.1, 7.3, 6.2, 90, 90, 90};
  const auto place = [&](double shift, bool refined) {
    ph.atoms.clear();
    for (std::size_t i = 0; i < truth.size(); ++i) {
      const std::string label = std::string(types[i % 4]).substr(0, 1) + std::to_string(i + 1);
      ph.atoms.push_back(label + std::string(7 - label.size(), ' ') + types[i % 4] + "      " +
                         Fixed(truth[i][0] + shift, 5, 9) + Fixed(truth[i][1] - shift, 5, 9) +
                         Fixed(truth[i][2] + shift, 5, 9) + "  0.50000   1.00000   0   0   0    0");
      ph.atoms.push_back(refined ? "                  1.00     1.00     1.00     1.00      0.00"
                                 : "                  0.00     0.00     0.00     0.00      0.00");
    }
  };
  place(0.0, false);
  ASSERT_TRUE(simulate_observations(job)) << Scratch("sim.log");

  job.ncy = 2;
  place(0.004, true);
  ph.scale_code = 1;
  pat.background_code = 1;
  Write_Job("structure", job);
  expect_same_runs("structure");
}

// Three cycles of the PbSO4 neutron example's first stage.
TEST(QvrunThreads, OneThreeAndEightThreadsGiveTheSamePbso4Refinement) {
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN");
  std::string control = suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
  const auto ncy = control.find("\n 25  0.10");
  ASSERT_NE(ncy, std::string::npos);
  control.replace(ncy, 4, "\n  3");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << control;
  expect_same_runs("pbso4");
}

}  // namespace
