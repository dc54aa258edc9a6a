// qvrun on the PbSO4 powder example with a linear restraint on the scale and
// the cell edge a, scale + a = 9.5, both refined with the background, the zero
// and the other edges: the value of the restraint that the listing gives with
// its equation and that the control file is written with is that of the
// parameters as they stand, the refined ones at the end of the run, as a hand
// computation from the rewritten control file gives it. A simulation, which
// solves no cycle, writes the value at the starting parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

// The numbers of a text, in order.
std::vector<double> numbers_of(const std::string& text) {
  static const std::regex number(R"([-+]?[0-9]*\.[0-9]+)");
  std::vector<double> found;
  for (std::sregex_iterator m(text.begin(), text.end(), number), end; m != end; ++m)
    found.push_back(std::stod(m->str()));
  return found;
}

// The last line of a text that starts with the head, or an empty text.
std::string last_line(const std::string& text, const std::string& head) {
  const auto at = text.rfind("\n" + head);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The first number of the line that follows a comment line of a control file.
double first_value_below(const std::string& pcr, const std::string& comment) {
  const auto at = pcr.rfind("\n" + comment);
  if (at == std::string::npos) return 1e30;
  const auto next = pcr.find('\n', at + 1) + 1;
  const std::vector<double> v = numbers_of(pcr.substr(next, pcr.find('\n', next) - next));
  return v.empty() ? 1e30 : v[0];
}

struct Pbso4_Run {
  int status = -1;
  std::string screen, pcr, out;
};

Pbso4_Run run_pbso4(int job) {
  const std::string examples = std::string(SUITE_EXAMPLES) + "/pbso4/";
  std::filesystem::copy_file(examples + "PBSO4.CWN", suite_testing::scratch_file("PBSO4.CWN"),
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(suite_testing::scratch_file("sim_in.dat")) << "   10.0 0.05 155.9\n";
  std::string pcr = suite_testing::read_file(examples + "pbso4.pcr");
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("\n   1   5   0   2", "\n   " + std::to_string(job) + "   5   0   2");
  if (job == 3) replace("\nPBSO4.CWN\n", "\nsim_in.dat\n");
  replace(" 25  0.10", "  5  0.10");
  replace("!Mat Pcr NLI Rpa Sym Sho\n   0   1   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1");
  replace("90.000000   \n    0.00000    0.00000    0.00000", "90.000000   \n    1.00000    1.00000    1.00000");
  // the automatic numbering gives the edge a number 1 and the scale number 6
  replace("!  2Th1/TOF1", "SCALA      2   9.50000   0.01000\n  1.0000   6   1.0000   1\n!  2Th1/TOF1");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << pcr;
  Pbso4_Run r;
  const std::string screen = suite_testing::scratch_file("screen.txt");
  {
    const suite_testing::in_scratch_dir here;
    r.status = suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = screen});
  }
  r.screen = suite_testing::read_file(screen);
  r.pcr = suite_testing::read_file(suite_testing::scratch_file("pbso4.pcr"));
  r.out = suite_testing::read_file(suite_testing::scratch_file("pbso4.out"));
  return r;
}

// The value written on the restraint's line of the control file.
double written_value(const std::string& pcr) {
  const std::string line = last_line(pcr, "SCALA ");
  const auto at = line.find("Current calculated value:");
  return at == std::string::npos ? 1e30 : std::stod(line.substr(at + 25));
}

TEST(Lsq_Linear_Restraint_Runs, TheValueListedAndWrittenIsThatOfTheRefinedParameters) {
  const Pbso4_Run r = run_pbso4(1);
  ASSERT_EQ(r.status, 0) << r.screen;
  const double scale = first_value_below(r.pcr, "!  Scale        Shape1");
  const double a = first_value_below(r.pcr, "!     a          b         c");
  ASSERT_LT(scale, 0.95) << r.pcr;  // refined from 1.0
  ASSERT_LT(a, 8.475) << r.pcr;     // from 8.48
  // the file gives the scale with 5 decimals
  EXPECT_NEAR(written_value(r.pcr), scale + a, 1.5e-5) << r.pcr;

  // the last cycle lists the same value, with the refined values in its equation
  const std::vector<double> listed = numbers_of(last_line(r.out, "    Indentifier: SCALA"));
  ASSERT_EQ(listed.size(), 3u) << r.out;  // target, calculated, (target - calculated) / sigma
  EXPECT_NEAR(listed[1], written_value(r.pcr), 1e-5);
  EXPECT_NEAR(listed[2], (listed[0] - listed[1]) / 0.01, 1e-3);
  const std::vector<double> terms = numbers_of(last_line(r.out, "    - Equation# 1 ->"));
  ASSERT_EQ(terms.size(), 6u) << r.out;  // 1 * scale + 1 * a = calculated, Obs: target
  EXPECT_NEAR(terms[1], scale, 1e-5);
  EXPECT_NEAR(terms[3], a, 1e-5);
  EXPECT_NEAR(terms[0] * terms[1] + terms[2] * terms[3], terms[4], 1.5e-5);
  EXPECT_EQ(terms[4], listed[1]);
}

TEST(Lsq_Linear_Restraint_Runs, ASimulationWritesTheValueAtTheStartingParameters) {
  const Pbso4_Run r = run_pbso4(3);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NEAR(written_value(r.pcr), 1.0 + 8.48, 1e-5) << r.pcr;
}

}  // namespace
