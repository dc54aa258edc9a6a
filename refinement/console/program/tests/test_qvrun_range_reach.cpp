// The peaks just beyond the range of a constant-wavelength pattern whose
// tails reach into it only through what the phase adds to the widths and
// positions of the resolution (a Lorentzian or Gaussian size, a strain, a
// displacement) are generated
// with the others: the calculated pattern is, at its points, the one of a
// range wider at both ends, where it lacked those tails (tenths of the
// peaks near the ends of the range); and so are the peaks far beyond the
// range's end near 180 degrees, whose widths grow there.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

// Nickel on a tetragonal cell, profile 7 of a narrow resolution (a Gaussian
// FWHM of 0.02 degrees), a calculated neutron pattern (of 1.5 A, or lambda) from t0 to t1 in
// steps of 1/32 degree (a binary fraction: the points that two ranges share
// lie at the same reals).
Job narrow(double t0, double t1, double lambda = 1.5) {
  Job job;
  Pattern& p = job.patterns[0];
  p.job = 3, p.data = "range.dat", p.lambda1 = p.lambda2 = lambda, p.thmin = t0, p.step = 0.03125, p.thmax = t1;
  p.wdt = 8.0, p.background = 10.0;
  job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  job.phases[0].npr = 7, job.phases[0].uvw = {0.0, 0.0, 0.0004}, job.phases[0].scale = 10.0;
  return job;
}

// Replaces the first occurrence of each text in the control file.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// The calculated profile of the job with the changes over its range, from
// its file of real columns (Prf 6, four decimals at every height).
std::vector<double> calculated(Job job, const std::vector<std::pair<std::string, std::string>>& changes) {
  Pattern& p = job.patterns[0];
  p.prf = 6;
  std::ofstream(suite_testing::scratch_file("range.dat")) << Fixed(p.thmin, 2, 8) << Fixed(p.step, 5, 9)
                                                          << Fixed(p.thmax, 2, 8) << "\n";
  std::ofstream(suite_testing::scratch_file("reach.pcr")) << edited(Control_File(job), changes);
  EXPECT_EQ(Run_Qvrun({"reach"}), 0) << Scratch("screen.log");
  return Calculated_Values("reach.pl1", {});
}

TEST(QvrunRangeReach, PeaksThatTheTermsOfThePhaseBringInAreGenerated) {
  const std::string widths = "   0.000000   0.000000   0.000400   0.000000   0.000000   0.000000   0.000000    0\n";
  const std::string strain = "   0.00000   0.00000   0.00000       0\n";
  // the codes of the orientation and asymmetry line, which the Lorentzian share of a strain follows
  const std::string orientation = "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;
  };
  const Case cases[] = {
      {"LorSiz", {{widths, "   0.000000   0.000000   0.000400   0.000000   0.000000   0.000000   4.000000   -10\n"}}},
      {"GauSiz", {{widths, "   0.000000   0.000000   0.000400   0.000000   0.000000   0.300000   0.000000    0\n"}}},
      {"strain of Strain-Model 2",
       {{strain, "   0.00000   0.00000   0.00000       2\n"},
        {"  10.000000   0.50000   0.00000   0.00000", "  10.000000   0.50000   0.00000  30.00000"},
        {orientation, orientation + "!  LorStr\n       0.00000       0.00000\n"}}},
      {"strain of Lorentzian share 1",
       {{strain, "   0.00000   0.00000   0.00000       2\n"},
        {"  10.000000   0.50000   0.00000   0.00000", "  10.000000   0.50000   0.00000   5.00000"},
        {orientation, orientation + "!  LorStr\n       1.00000       0.00000\n"}}},
      {"SyCos", {{"  0.00000    0.0  0.00000    0.0  0.00000", "  0.00000    0.0  0.78000    0.0  0.00000"}}},
  };
  // at 1.499 A 4 0 0 lies at 175.8 degrees, where the size and strain
  // widths are 8 times those at 146 (1/cos theta, tan theta): its window
  // reaches back beyond 146 degrees, whose margins end short of it (the
  // Gaussian strain's tails vanish there, the Lorentzian ones do not)
  const Case far_cases[] = {
      cases[0],
      cases[2],
      {"strain of Lorentzian share 1",
       {{strain, "   0.00000   0.00000   0.00000       2\n"},
        {"  10.000000   0.50000   0.00000   0.00000", "  10.000000   0.50000   0.00000  20.00000"},
        {orientation, orientation + "!  LorStr\n       1.00000       0.00000\n"}}},
  };
  const suite_testing::in_scratch_dir here;
  // the calculated patterns of two ranges at the points they share, from t0
  const auto compare = [](const std::vector<double>& range, const std::vector<double>& wider, std::size_t offset,
                          double t0) {
    double most = 0, top = 0, at = 0;
    for (std::size_t i = 0; i < range.size(); ++i) {
      const double difference = std::abs(range[i] - wider[i + offset]);
      if (difference > most) most = difference, at = t0 + 0.03125 * static_cast<double>(i);
      top = std::max(top, range[i]);
    }
    EXPECT_GT(top, 200.0);
    EXPECT_LE(most, 2e-4 + 1e-6 * top) << "at " << at << " degrees";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 1 1 0 lies 0.59 degrees below the range, 3 0 1 0.76 above it: the
    // resolution's windows (Wdt times 0.02 degrees) do not reach it
    const std::vector<double> range = calculated(narrow(42.0, 100.5), c.changes);
    const std::vector<double> wider = calculated(narrow(32.0, 110.5), c.changes);
    ASSERT_EQ(range.size(), 1873u);
    ASSERT_EQ(wider.size(), 2513u);
    compare(range, wider, 320, 42.0);
  }
  // Toward 180 degrees a size or strain term widens the peaks as 1/cos theta
  // or tan theta: those far beyond the range, near 180 degrees, reach back
  // into it by their own windows (a range to 146 degrees lacked their tails,
  // which one to 179.9 has)
  for (const auto& c : far_cases) {
    SCOPED_TRACE(std::string(c.what) + ", to 180 degrees");
    const std::vector<double> to_146 = calculated(narrow(42.0, 146.0, 1.499), c.changes);
    const std::vector<double> to_180 = calculated(narrow(42.0, 179.875, 1.499), c.changes);
    ASSERT_EQ(to_146.size(), 3329u);
    ASSERT_EQ(to_180.size(), 4413u);
    compare(to_146, to_180, 0, 42.0);
  }
}

}  // namespace
