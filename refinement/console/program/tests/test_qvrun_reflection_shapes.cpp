// The shape columns of qvrun's final reflection list: every line gives the
// mixing value of its own reflection (the list is written after the
// partition of every reflection, and once showed the last reflection's value
// on every line), checked against the value the profile defines from the
// other columns of the same line: the Thompson-Cox-Hastings mixing of the
// line's Gaussian and Lorentzian widths for profile 7, and Shape1 + X times
// the position for the pseudo-Voigt of profile 5, in angle and in energy.
// And a codeword on Shape1, which profile 7 does not use, refines nothing.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;

// The lines of the final reflection list of a calculation as numbers (its
// column header holds the key).
std::vector<std::vector<double>> listed_rows(const std::string& listing, const std::string& key) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(listing);
  std::string line;
  bool table = false;
  while (std::getline(lines, line)) {
    if (line.find("No.  Code     H   K   L") != std::string::npos) {
      table = line.find(key) != std::string::npos;
      continue;
    }
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    if (table && row.size() >= 10)
      rows.push_back(row);
    else if (line.find_first_not_of(' ') != std::string::npos)
      table = false;
  }
  return rows;
}

// The Thompson-Cox-Hastings pseudo-Voigt of Gaussian and Lorentzian widths
// hg, hl: its width and its mixing value.
std::pair<double, double> tch(double hg, double hl) {
  const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                            0.2);
  const double q = hl / h;
  return {h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q};
}

struct Shape_Case {
  std::string what;
  std::string control;  // the control file of a calculation on range.dat
  std::string range;    // the range line of range.dat
  std::string key;      // a text of the list's column header
  int eta_column;       // the column of ETA (from 0)
  std::function<double(const std::vector<double>&)> expected;
};

Job profile_seven() {
  Job job;
  job.patterns[0].job = 3;
  job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.5;
  job.patterns[0].data = "range.dat";
  job.phases = {Atom_At_Origin("F m -3 m", "Ni", "NI", 0.3, 1.0 / 48.0, {5.2, 5.2, 5.2, 90, 90, 90})};
  job.phases[0].npr = 7;
  job.phases[0].uvw = {0.02, -0.01, 0.01};
  job.phases[0].xy = {0.02, 0.05};
  return job;
}

TEST(QvrunReflectionShapes, EachLineShowsItsOwnReflectionsMixing) {
  Job pv = profile_seven();
  pv.phases[0].npr = 5;
  pv.phases[0].shape = 0.3;
  pv.phases[0].xy = {0.004, 0.0};
  const std::vector<Shape_Case> cases{
      {"profile 7 in 2theta", Control_File(profile_seven()), "   10.0 0.05 150.0", "HwG", 13,
       [](const std::vector<double>& r) {
         // the width column is the TCH width of the line's own widths
         EXPECT_NEAR(r[6], tch(r[11], r[12]).first, 2e-6 + 1e-5 * r[6]);
         return tch(r[11], r[12]).second;
       }},
      {"profile 5 in 2theta, X not 0", Control_File(pv), "   10.0 0.05 150.0", "ETA/M", 7,
       [](const std::vector<double>& r) { return 0.3 + 0.004 * r[8]; }},
      {"profile 5 in energy, X not 0", Edx_Control_File(2, "range.dat", 1, 1000.0, 7.23, false, 0.005),
       "   20.0 0.04 60.0", "ETA/M", 7, [](const std::vector<double>& r) { return 0.5 + 0.005 * r[8]; }},
  };
  int run = 0;
  for (const Shape_Case& c : cases) {
    const std::string code = "shape" + std::to_string(++run);
    std::ofstream(suite_testing::scratch_file("range.dat")) << c.range << "\n";
    std::ofstream(suite_testing::scratch_file(code + ".pcr")) << c.control;
    ASSERT_EQ(Run_Qvrun({code}, code + ".log"), 0) << c.what << "\n" << Scratch(code + ".log");
    const std::vector<std::vector<double>> rows = listed_rows(Scratch(code + ".out"), c.key);
    ASSERT_GT(rows.size(), 8u) << c.what << "\n" << Scratch(code + ".out");
    double lowest = 1e30, highest = -1e30;
    for (const std::vector<double>& r : rows) {
      EXPECT_NEAR(r[c.eta_column], c.expected(r), 2e-6 + 1e-5 * std::abs(c.expected(r)))
          << c.what << ", reflection " << r[0] << " (" << r[2] << " " << r[3] << " " << r[4] << ")";
      lowest = std::min(lowest, r[c.eta_column]), highest = std::max(highest, r[c.eta_column]);
    }
    EXPECT_GT(highest - lowest, 0.01) << c.what << ": the mixing changes over the pattern";
  }
}

// Profile 7 takes its mixing from its widths: a codeword on Shape1 gave a
// refined parameter without a name, of value 0 and no derivative, and the
// run ended with "Singular matrix". The codeword is dropped, and the scale
// refined beside it comes back to the simulated one.
TEST(QvrunReflectionShapes, ACodewordOnShape1OfProfileSevenRefinesNothing) {
  Job job = profile_seven();
  job.patterns[0].job = 1;
  job.patterns[0].data = "obs.dat";
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  job.phases[0].scale = 0.9, job.phases[0].scale_code = 1;
  std::string pcr = Control_File(job);
  const std::string codes = "     1.00000     0.000";
  ASSERT_NE(pcr.find(codes), std::string::npos) << pcr;
  pcr.replace(pcr.find(codes), codes.size(), "     1.00000     1.000");
  std::ofstream(suite_testing::scratch_file("shape.pcr")) << pcr;
  ASSERT_EQ(Run_Qvrun({"shape"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), listing = Scratch("shape.out");
  EXPECT_EQ(screen.find("Singular"), std::string::npos) << screen;
  // every refined parameter has its name
  const std::regex named(R"(Symbolic Name:\s+[A-Za-z])"), any(R"(Symbolic Name:)");
  EXPECT_EQ(std::distance(std::sregex_iterator(listing.begin(), listing.end(), named), std::sregex_iterator()),
            std::distance(std::sregex_iterator(listing.begin(), listing.end(), any), std::sregex_iterator()));
  EXPECT_EQ(listing.find("->  Parameter number    2"), std::string::npos) << listing;
  EXPECT_NEAR(Refined(listing, "Scale_ph1_pat1"), 1.0, 4 * Refined_Sigma(listing, "Scale_ph1_pat1"));
}

}  // namespace
