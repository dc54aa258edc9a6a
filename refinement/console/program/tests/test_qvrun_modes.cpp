// A phase described by symmetry modes (Jbt 6) through qvrun: the amplitudes
// of two modes of one irreducible representation, simulated and refined back,
// and the structures listed per representation, with the global amplitude
// of the representation: the root of the sum of the squared amplitudes, with
// its standard deviation, written as a value with its deviation after " : ";
// and a phase of many amplitudes whose rewritten control file runs again.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  p.prf = simulation ? 6 : 3;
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
  ASSERT_TRUE(Pin_Simulated_Noise("sim.sim", "sim.pl1"));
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

namespace {

// The modes job of many amplitudes, their flags in the A_MODES line given:
// mode 1 moves Ti along z, the others move nothing.
std::string many_modes_job(int n, const std::string& flags_line) {
  Job job;
  job.ncy = 2;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0;
  p.data = "obs.dat";
  Phase& ph = job.phases[0];
  ph.name = "Modes";
  ph.jbt = 6;
  ph.atoms = {"Ti     TI      0.00000  0.00000  0.00000  0.50000   1.00000   0   0   0    0",
              "                  0.00     0.00     0.00     0.00      0.00",
              "O1     O       0.50000  0.50000  0.50000  0.50000   1.00000   0   0   0    0",
              "                  0.00     0.00     0.00     0.00      0.00"};
  ph.cell = {3.9, 4.1, 4.3, 90, 90, 90};
  ph.scale = 1.0, ph.scale_code = 1;
  std::string pcr = Control_File(job);
  std::string block =
      "! Polarisation Vectors of Symmetry Modes for each atom\nV_MODES    1\n"
      "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
      "   1  Ti      GM4-          0.000000  0.000000  1.000000    1.000000\n"
      "! Amplitudes of Symmetry Modes\n" + flags_line + "\n";
  for (int i = 1; i <= n; ++i) {
    const std::string name = "A" + std::to_string(i) + "_GM4-";
    block += "      " + name + std::string(14 - name.size(), ' ') + Fixed(i == 1 ? 0.03 : 0.0, 6, 14) + "      0.000000\n";
  }
  pcr.insert(pcr.find("!-------> Profile Parameters"), block);
  return pcr;
}

// The A_MODES line of a control file and the lines of integers alone after it.
std::vector<std::string> amode_lines(const std::string& pcr) {
  std::vector<std::string> found;
  std::istringstream lines(pcr);
  for (std::string line; std::getline(lines, line);) {
    const bool integers = !line.empty() && line.find_first_not_of(" -0123456789") == std::string::npos;
    if (line.starts_with("A_MODES") || (!found.empty() && integers))
      found.push_back(line);
    else if (!found.empty())
      break;
  }
  return found;
}

// The A_MODES lines of n amplitudes with the integers after the count, each
// right-justified in its width, 99 on a line.
std::vector<std::string> amode_layout(int n, const std::vector<int>& values, std::size_t width) {
  const auto field = [](const std::string& text, std::size_t w) { return std::string(w - text.size(), ' ') + text; };
  std::vector<std::string> lines{"A_MODES " + field(std::to_string(n), 4) + "    "};
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0 && k % 99 == 0) lines.push_back(std::string(16, ' '));
    lines.back() += field(std::to_string(values[k]), width);
  }
  return lines;
}

}  // namespace

// A phase of 150 amplitudes whose output flags take the list form (149 of
// them listed) and one of 260 flags one by one: qvrun rewrites the control
// file with the A_MODES line continued in lines of at most 512 columns, and
// the file runs again with the same flags (the rewritten line of 150 was cut
// at 99 entries, that of 260 ran to 536 columns and the next run refused it).
TEST(QvrunModes, ManyAmplitudesRewriteAControlFileThatRunsAgain) {
  std::string counts = "   10.0 0.05 150.0\n";
  for (int i = 1; i <= 2801; ++i) counts += i % 10 == 0 ? "100\n" : "100 ";
  std::ofstream(suite_testing::scratch_file("obs.dat")) << counts << "\n";
  // flags 1 and 0 in turn, the last -1: the count 149 and its entries
  std::vector<int> list{149};
  for (int i = 1; i <= 149; ++i) list.push_back(i % 2 ? i : -i);
  std::vector<int> flags;
  for (int i = 1; i <= 260; ++i) flags.push_back(i % 3 ? 1 : 0);
  const struct {
    int n;
    std::vector<std::string> lines;
  } cases[] = {{150, amode_layout(150, list, 5)}, {260, amode_layout(260, flags, 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    std::string given;
    for (const std::string& line : c.lines) given += (given.empty() ? "" : "\n") + line;
    std::ofstream(suite_testing::scratch_file("modes.pcr")) << many_modes_job(c.n, given);
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(Run_Qvrun({"modes"}), 0) << run << "\n" << Scratch("screen.log");
      const std::string pcr = Scratch("modes.pcr");
      EXPECT_EQ(amode_lines(pcr), c.lines) << run;
      std::istringstream lines(pcr);
      for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 512u) << run;
      EXPECT_NE(pcr.find("      A" + std::to_string(c.n) + "_GM4-"), std::string::npos) << run;
    }
  }
}
