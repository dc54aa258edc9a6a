// A phase described by symmetry modes (Jbt 6) through qvrun: the amplitudes
// of two modes of one irreducible representation, simulated and refined back,
// and the structures listed per representation, with the global amplitude
// of the representation: the root of the sum of the squared amplitudes, with
// its standard deviation, written as a value with its deviation after " : ".

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qvrun_test;

// Two atoms of a P 1 cell, Ti displaced along z by mode 1 and O1 along x by
// mode 2, both of the representation GM4-; a third mode (X3+) moves nothing.
// The A_MODES flag 2 (of three amplitudes) asks for the structures per
// representation.
std::string modes_job(bool simulation, double a1, double a2, bool refined) {
  Job job;
  job.dum = simulation ? 1 : 0;
  job.ncy = 15;
  Pattern& p = job.patterns[0];
  p.job = simulation ? 3 : 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0;
  p.data = simulation ? "sim_in.dat" : "obs.dat";
  p.background_code = refined ? 1 : 0;
  Phase& ph = job.phases[0];
  ph.name = "Modes";
  ph.jbt = 6;
  ph.atoms = {"Ti     TI      0.00000  0.00000  0.00000  0.50000   1.00000   0   0   0    0",
              "                  0.00     0.00     0.00     0.00      0.00",
              "O1     O       0.50000  0.50000  0.50000  0.50000   1.00000   0   0   0    0",
              "                  0.00     0.00     0.00     0.00      0.00"};
  ph.cell = {3.9, 4.1, 4.3, 90, 90, 90};
  ph.scale = 1.0, ph.scale_code = refined ? 1 : 0;
  std::string pcr = Control_File(job);
  const std::string block =
      "! Polarisation Vectors of Symmetry Modes for each atom\nV_MODES    3\n"
      "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
      "   1  Ti      GM4-          0.000000  0.000000  1.000000    1.000000\n"
      "   2  O1      GM4-          1.000000  0.000000  0.000000    1.000000\n"
      "   3  O1      X3+           0.000000  1.000000  0.000000    0.000000\n"
      "! Amplitudes of Symmetry Modes\nA_MODES    3    2\n"
      "      A1_GM4-    " + Fixed(a1, 6, 12) + (refined ? "      1.000000" : "      0.000000") + "\n" +
      "      A2_GM4-    " + Fixed(a2, 6, 12) + (refined ? "      1.000000" : "      0.000000") + "\n" +
      "      A3_X3+         0.000000      0.000000\n";
  const std::string profile = "!-------> Profile Parameters";
  pcr.insert(pcr.find(profile), block);
  return pcr;
}

TEST(QvrunModes, TheGlobalAmplitudeOfARepresentationIsListedWithItsDeviation) {
  std::ofstream(suite_testing::scratch_file("sim_in.dat")) << "   10.0 0.05 150.0\n";
  std::ofstream(suite_testing::scratch_file("sim.pcr")) << modes_job(true, 0.03, 0.04, false);
  ASSERT_EQ(Run_Qvrun({"sim"}, "sim.log"), 0) << Scratch("sim.log");
  std::filesystem::rename(suite_testing::scratch_path() / "sim.sim", suite_testing::scratch_path() / "obs.dat");
  std::ofstream(suite_testing::scratch_file("modes.pcr")) << modes_job(false, 0.025, 0.045, true);
  ASSERT_EQ(Run_Qvrun({"modes"}), 0) << Scratch("screen.log");
  const std::string listing = Scratch("modes.out"), summary = Scratch("modes.sum");
  const double a1 = Refined(listing, "A1_GM4-_ph1_pat1"), a2 = Refined(listing, "A2_GM4-_ph1_pat1");
  const double s1 = Refined_Sigma(listing, "A1_GM4-_ph1_pat1"), s2 = Refined_Sigma(listing, "A2_GM4-_ph1_pat1");
  EXPECT_NEAR(a1, 0.03, 4 * s1 + 1e-4) << Scratch("screen.log");
  EXPECT_NEAR(a2, 0.04, 4 * s2 + 1e-4);
  // the value with its deviation as setnum_std writes them: one blank before a positive value
  const double G = std::hypot(a1, a2), sG = std::hypot(a1 * s1, a2 * s2) / G;
  int decimals = 0;
  for (double s = sG; s < 2.0; s *= 10) ++decimals;
  const std::string head = "   => Global Amplitude of Representation GM4-         :  ";
  for (const std::string& text : {listing, summary}) {
    const std::string line = Last_Line(text, "Global Amplitude of Representation GM4-");
    ASSERT_EQ(line.rfind(head, 0), 0u) << "[" << line << "]";
    EXPECT_NEAR(std::stod(line.substr(head.size())), G, 0.6 * std::pow(10.0, -decimals)) << line;
    const std::string deviation = line.substr(line.find('(') + 1, line.find(')') - line.find('(') - 1);
    EXPECT_NEAR(std::stod(deviation) * std::pow(10.0, -decimals), sG, 0.6 * std::pow(10.0, -decimals)) << line;
  }
  EXPECT_EQ(Last_Line(listing, "Global Amplitude of Representation X3+ ").rfind(
                "   => Global Amplitude of Representation X3+          :  0.00000", 0),
            0u)
      << Last_Line(listing, "Global Amplitude of Representation X3+");
}

}  // namespace
