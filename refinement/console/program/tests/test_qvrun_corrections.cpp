// The intensity corrections of a run through qvrun itself: the weight of the
// second wavelength, the overall displacement factor, preferred orientation
// and absorption change each reflection by their published formulas, and the
// refinement recovers them from a pattern the program simulated.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

constexpr double Degree = 3.14159265358979323846 / 180.0;

// Copper on the (2 2 2) site of a cubic cell of 3 A, alone between 123 and
// 129 degrees: its K-alpha 1 and 2 peaks lie 0.55 degrees apart.
Job doublet(double ratio) {
  Job job;
  job.ncy = 1;
  Pattern& p = job.patterns[0];
  p.job = 2, p.ratio = ratio, p.lambda1 = 1.5405, p.lambda2 = 1.5443, p.wdt = 10.0, p.cthm = 1.0;
  p.thmin = 123.0, p.step = 0.005, p.thmax = 129.0, p.background = 10.0;
  job.phases = {Atom_At_Origin("P m -3 m", "Cu", "CU", 0.5, 1.0 / 48.0, {3, 3, 3, 90, 90, 90})};
  Phase& ph = job.phases[0];
  ph.uvw = {0.0, 0.0, 0.0025};
  ph.shape = 0.0;  // Gaussian peaks, whose tails do not reach the other peak
  return job;
}

// The Lorentz-polarisation factor of a reflection of d-spacing d at the
// wavelength, for an unpolarised beam without monochromator (Cthm 1).
double lorentz_polarisation(double d, double lambda) {
  const double theta = std::asin(lambda / (2.0 * d));
  return (1.0 + std::pow(std::cos(2.0 * theta), 2)) / (std::pow(std::sin(theta), 2) * std::cos(theta));
}

// The net areas of the calculated profile below and above the midpoint of the two peaks.
std::pair<double, double> doublet_areas(const std::string& prf, double split, double background) {
  std::istringstream lines(prf);
  std::string line;
  double below = 0, above = 0;
  for (int n = 0; std::getline(lines, line); ++n) {
    std::istringstream words(line);
    double x, yobs, ycalc, diff, bk;
    if (n < 4 || !(words >> x >> yobs >> ycalc >> diff >> bk) || !words.eof()) continue;
    (x < split ? below : above) += ycalc - background;
  }
  return {below, above};
}

// The Kα2 peak has Ratio times the area of the Kα1 peak, times the ratio of
// their Lorentz-polarisation factors, and the Kα1 peak does not depend on Ratio.
TEST(QvrunCorrections, KAlpha2PeakAreaFollowsTheIntensityRatio) {
  std::map<double, std::pair<double, double>> areas;
  const double d = 3.0 / std::sqrt(12.0), lp = lorentz_polarisation(d, 1.5443) / lorentz_polarisation(d, 1.5405);
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "123 0.005 129\n";
  for (const double ratio : {0.5, 1.0}) {
    Write_Job("ka", doublet(ratio));
    ASSERT_EQ(Run_Qvrun({"ka"}), 0) << Scratch("screen.log");
    areas[ratio] = doublet_areas(Scratch("ka.prf"), 125.874, 10.0);
    ASSERT_GT(areas[ratio].first, 1000.0) << Scratch("ka.prf").substr(0, 2000);
    EXPECT_NEAR(areas[ratio].second / areas[ratio].first, ratio * lp, 0.002 * ratio) << "Ratio " << ratio;
  }
  EXPECT_NEAR(areas[1.0].first / areas[0.5].first, 1.0, 0.001);
  EXPECT_NEAR(areas[1.0].second / areas[0.5].second, 2.0, 0.002);
}

// A simulated doublet of Ratio 0.5 refined from 0.8: "VARY ratio" brings the ratio back.
TEST(QvrunCorrections, RefinedIntensityRatioReturnsToTheSimulatedOne) {
  Job job = doublet(0.5);
  job.patterns[0].job = 0;
  job.patterns[0].background = 100.0;
  job.phases[0].scale = 100.0;
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  job.patterns[0].ratio = 0.8;
  job.patterns[0].commands = "VARY ratio";
  job.phases[0].scale_code = 1;
  job.ncy = 10;
  Write_Job("ka", job);
  ASSERT_EQ(Run_Qvrun({"ka"}), 0) << Scratch("screen.log");
  const std::string listing = Scratch("ka.out");
  EXPECT_NEAR(Refined(listing, "Lambda_rat_pat1"), 0.5, 0.02) << Last_Line(listing, "Lambda_rat");
}

// A doublet whose second peak, at the wavelength of the control file's
// Lambda2, is twice as strong as its first (simulated with the wavelengths
// swapped) refines its ratio to 2, whatever its sign (a negative ratio gives
// Lambda2 widths of its own), and the control file written reads again and
// refines on.
TEST(QvrunCorrections, ARatioAboveOneRefinesAndTheFileReadsAgain) {
  for (const double start : {0.8, -0.8}) {
    Job job = doublet(0.5);
    Pattern& p = job.patterns[0];
    p.job = 0, p.background = 100.0, p.lambda1 = 1.5443, p.lambda2 = 1.5405;
    job.phases[0].scale = 100.0;
    ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
    std::swap(p.lambda1, p.lambda2);
    p.ratio = start, p.commands = "VARY ratio";
    job.phases[0].scale_code = 1;
    job.ncy = 10;
    // a negative ratio: the widths of Lambda2 follow the phase's profile lines
    std::ofstream(suite_testing::scratch_file("ka.pcr"))
        << Control_File(job)
        << (start < 0 ? "!Additional U,V,W parameters for Lambda2\n   0.000000   0.000000   0.002500\n"
                        "   0.000000   0.000000   0.000000\n"
                      : "");
    ASSERT_EQ(Run_Qvrun({"ka"}), 0) << Scratch("screen.log");
    EXPECT_EQ(Scratch("screen.log").find("Warning! the ratio"), std::string::npos) << Scratch("screen.log");
    EXPECT_NEAR(Refined(Scratch("ka.out"), "Lambda_rat_pat1"), 2.0, 0.02) << Last_Line(Scratch("ka.out"), "Lambda_rat");
    const std::vector<double> line = Last_Line_Numbers(Scratch("ka.pcr"), " 1.544300");
    ASSERT_GE(line.size(), 3u) << Scratch("ka.pcr");
    EXPECT_NEAR(std::abs(line[2]), 2.0, 0.02) << Last_Line(Scratch("ka.pcr"), " 1.544300");
    EXPECT_EQ(line[2] > 0, start > 0) << Last_Line(Scratch("ka.pcr"), " 1.544300");
    EXPECT_EQ(Run_Qvrun({"ka"}), 0) << Scratch("screen.log");
  }
}

// A tetragonal neutron phase whose reflections stand apart.
Job tetragonal() {
  Job job;
  Pattern& p = job.patterns[0];
  p.job = 3, p.lambda1 = p.lambda2 = 1.5, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0;
  job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  Phase& ph = job.phases[0];
  ph.uvw = {0.0, 0.0, 0.01};
  ph.scale = 10.0;
  return job;
}

// The angle between the scattering vector of (h k l) and c in the tetragonal cell.
double angle_to_c(const Listed_Reflection& r, const Phase& ph) {
  const double a = ph.cell[0], c = ph.cell[2];
  const double perp = std::hypot(r.h / a, r.k / a), along = r.l / c;
  return std::atan2(perp, std::abs(along));
}

// Every correction of a reflection, each by its published formula: the
// March-Dollase density (Dollase 1986) about c, Hewat's cylinder absorption
// (1979) and exp(-2 Bov s^2); the reflection's CORR is their product and its
// calculated intensity grows by that product against a run without them.
TEST(QvrunCorrections, EachReflectionCarriesThePublishedCorrections) {
  constexpr double pref = 0.8, mur = 0.5, bov = 0.4;
  Job plain = tetragonal();
  plain.patterns[0].nor = 1;
  plain.phases[0].pref = {1.0, 0.0};  // a March-Dollase parameter of 1 is no orientation
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  Write_Job("plain", plain);
  ASSERT_EQ(Run_Qvrun({"plain"}), 0) << Scratch("screen.log");
  Job corrected = plain;
  corrected.patterns[0].mur = mur;
  corrected.phases[0].pref = {pref, 0.0};
  corrected.phases[0].bov = bov;
  Write_Job("corrected", corrected);
  ASSERT_EQ(Run_Qvrun({"corrected"}), 0) << Scratch("screen.log");

  const std::vector<Listed_Reflection> before = Final_Reflections(Scratch("plain.out"));
  const std::vector<Listed_Reflection> after = Final_Reflections(Scratch("corrected.out"));
  ASSERT_EQ(before.size(), after.size());
  ASSERT_GT(after.size(), 20u) << Scratch("corrected.out");
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Listed_Reflection& r = after[i];
    const double alpha = angle_to_c(r, corrected.phases[0]);
    const double march = std::pow(pref * pref * std::pow(std::cos(alpha), 2) + std::pow(std::sin(alpha), 2) / pref, -1.5);
    const double sin_t = std::sin(0.5 * r.position * Degree), s2 = std::pow(0.5 / r.d, 2);
    const double hewat = std::exp(-(1.7133 - 0.0368 * sin_t * sin_t) * mur + (0.0927 + 0.375 * sin_t * sin_t) * mur * mur);
    const double expected = march * hewat * std::exp(-2.0 * bov * s2);
    const std::string hkl = std::to_string(r.h) + " " + std::to_string(r.k) + " " + std::to_string(r.l);
    EXPECT_NEAR(r.corr, expected, 2e-5 + 2e-4 * expected) << hkl << ": March " << march << " Hewat " << hewat;
    EXPECT_NEAR(before[i].corr, 1.0, 1e-6) << hkl;
    if (before[i].icalc > 50.0) {
      EXPECT_NEAR(r.icalc / before[i].icalc, expected, 0.002 * expected + 0.1 / before[i].icalc) << hkl;
    }
  }
}

// A simulated pattern with preferred orientation and an overall
// displacement factor refined from none of either: both come back.
TEST(QvrunCorrections, PreferredOrientationAndOverallDisplacementAreRefined) {
  Job job = tetragonal();
  job.patterns[0].job = 1;
  job.patterns[0].nor = 1;
  job.patterns[0].background = 50.0;
  job.phases[0].pref = {0.8, 0.0};
  job.phases[0].bov = 0.4;
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  job.phases[0].pref = {1.0, 0.0};
  job.phases[0].pref_codes = {1, 0};
  job.phases[0].bov = 0.0;
  job.phases[0].bov_code = 1;
  job.phases[0].scale_code = 1;
  job.patterns[0].background_code = 1;
  Write_Job("po", job);
  ASSERT_EQ(Run_Qvrun({"po"}), 0) << Scratch("screen.log");
  const std::string listing = Scratch("po.out"), screen = Scratch("screen.log");
  EXPECT_NEAR(Refined(listing, "Or1_ph1_pat1"), 0.8, 0.01) << screen;
  EXPECT_NEAR(Refined(listing, "Bover_ph1_pat1"), 0.4, 0.05) << screen;
  EXPECT_LT(Chi2(screen), 1.5) << screen;
}

}  // namespace
