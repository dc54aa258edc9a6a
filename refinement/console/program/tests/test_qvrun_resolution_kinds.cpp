// qvrun on calculated constant-wavelength and energy-dispersive patterns,
// each value of each kind of resolution file checked for reaching the peaks:
// a value that the control file can give too (the widths of the U, V, W, X,
// Y row, the second wavelength's row, S_L and D_L of a type-8 table or of an
// ASYM line, a lookup list's Gaussian term, the wavelengths, Cthm, Rpolarz,
// the PSD angle and the range (the larger of each end in either file); the
// zero and constants and the list terms of an energy-dispersive
// pattern) gives the same calculated pattern from either file, and one that
// only the resolution file gives (Z, the rows of types 2, 3 and -1, a width
// table, a list's Lorentzian term) moves the listed widths as its formula,
// evaluated apart from the program, says. A width row of a constant-
// wavelength instrument has no part in an energy-dispersive pattern, nor a
// Lorentzian width or axial divergence in a pseudo-Voigt (profile 5): the
// listing says so and the pattern is the one without it; nor the bank of
// one whose StE1 the resolution file gives. Broad energy-
// dispersive peaks reach the range from below its first energy and from
// above its last.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;

// A line of the listing's final reflection list of a profile-7 phase of a
// constant-wavelength or energy-dispersive pattern, or of a pseudo-Voigt
// phase (profile 5: its FWHM, mixing and position alone).
struct Cw_Reflection {
  int code = 0, h = 0, k = 0, l = 0;
  double hw = 0, position = 0, icalc = 0, hg = 0, hl = 0, eta = 0, d = 0;
};

std::vector<Cw_Reflection> cw_reflections(const std::string& listing) {
  std::vector<Cw_Reflection> list;
  const std::size_t tch = listing.find("   No.  Code     H   K   L  Mult     Hw"),
                    pv = listing.find("   No.  Code     H   K   L  Mult      Hw      ETA/M");
  const bool voigt = tch == std::string::npos && pv != std::string::npos;
  std::istringstream lines(listing.substr(std::min(voigt ? pv : tch, listing.size())));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Pattern#") != std::string::npos && !list.empty()) break;
    std::istringstream w(line);
    Cw_Reflection r;
    int number = 0, mult = 0;
    double iobs = 0, sigma = 0;
    if (voigt ? static_cast<bool>(w >> number >> r.code >> r.h >> r.k >> r.l >> mult >> r.hw >> r.eta >> r.position >>
                                  r.icalc)
              : static_cast<bool>(w >> number >> r.code >> r.h >> r.k >> r.l >> mult >> r.hw >> r.position >> r.icalc >>
                                  iobs >> sigma >> r.hg >> r.hl >> r.eta >> r.d))
      list.push_back(r);
  }
  return list;
}

struct Job_Run {
  int status = -1;
  std::string listing, screen;
  std::vector<Profile_Point> points;
  std::vector<Cw_Reflection> reflections;
};

Job_Run run_job(const std::string& code, const std::string& pcr, const std::string& irf, const std::string& range) {
  std::ofstream(suite_testing::scratch_file("range.dat")) << range;
  std::ofstream(suite_testing::scratch_file("cw.irf")) << irf;
  std::ofstream(suite_testing::scratch_file(code + ".pcr")) << pcr;
  Job_Run run;
  run.status = Run_Qvrun({code});
  run.screen = Scratch("screen.log");
  run.listing = Scratch(code + ".out");
  run.points = Profile_Points(Scratch(code + ".prf"));
  run.reflections = cw_reflections(run.listing);
  return run;
}

double largest_difference(const Job_Run& a, const Job_Run& b) {
  if (a.points.size() != b.points.size() || a.points.empty()) return 1e30;
  double most = 0;
  for (std::size_t i = 0; i < a.points.size(); ++i) most = std::max(most, std::abs(a.points[i].ycal - b.points[i].ycal));
  return most;
}

double largest_value(const Job_Run& a) {
  double most = 0;
  for (const Profile_Point& p : a.points) most = std::max(most, p.ycal);
  return most;
}

// The Thompson-Cox-Hastings FWHM and mixing of a Gaussian and a Lorentzian FWHM.
std::pair<double, double> tch(double hg, double hl) {
  const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                            0.2);
  const double q = hl / h;
  return {h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q};
}

// ---------------------------------------------------- constant wavelength

// Nickel on a tetragonal cell, profile 7, a calculated pattern of neutrons
// (Job 3) or X-rays (Job 2) of 1.5 A from 10 to 150 degrees.
Job nickel(int job = 3) {
  Job j;
  Pattern& p = j.patterns[0];
  p.job = job, p.data = "range.dat", p.lambda1 = p.lambda2 = 1.5, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0;
  p.background = 50.0;
  j.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  j.phases[0].npr = 7;
  j.phases[0].scale = 10.0;
  j.phases[0].uvw = {0.004, -0.007, 0.006};
  j.phases[0].xy = {0.015, 0.008};
  return j;
}

const std::string Cw_Range = "   10.0 0.05 150.0\n";

// The control file of the job, with the pattern's resolution type and file
// (cw.irf) and the asymmetry of the peaks below 2theta = AsyLim.
std::string with_file(Job job, int res, double asylim = 0.0) {
  job.patterns[0].res = res, job.patterns[0].irf = "cw.irf";
  std::string pcr = Control_File(job);
  const std::string tail = "    0.00    0.0000  0.0000\n";
  pcr.replace(pcr.find(tail), tail.size(), Fixed(asylim, 2, 8) + "    0.0000  0.0000\n");
  return pcr;
}

// S_L and D_L on the orientation line of the profile-7 phase.
std::string with_asymmetry(std::string pcr, double s_l, double d_l) {
  const std::string line = "  0.00000  0.00000  0.00000  0.00000\n";
  const std::size_t at = pcr.find(line);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos)
    pcr.replace(at, line.size(), "  0.00000  0.00000  0.00000  0.00000" + Fixed(s_l, 5, 9) + Fixed(d_l, 5, 9) + "\n");
  return pcr;
}

// The row of U, V, W, X, Y, Z.
std::string row(const std::array<double, 6>& r) {
  std::string text;
  for (const double x : r) text += Fixed(x, 6, 12);
  return text + "\n";
}

// Pairs of resolution and control files that give the same values by either
// place: the same calculated pattern, and another without the values.
TEST(QvrunResolutionKinds, AConstantWavelengthValueInEitherFileGivesOnePattern) {
  struct Case {
    std::string what;
    std::string irf, pcr;        // the value in the resolution file
    std::string irf_c, pcr_c;    // in the control file
    std::string irf_h, pcr_h;    // half in each, when the two add
    std::string irf_0, pcr_0;    // in neither
  };
  const std::string title = "Nickel instrument  ireso 1\n";
  std::vector<Case> cases;
  {  // the U, V, W, X, Y row
    Job in_file = nickel(), in_control = nickel(), half = nickel(), none = nickel();
    in_file.phases[0].uvw = {0, 0, 0}, in_file.phases[0].xy = {0, 0};
    half.phases[0].uvw = {0.002, -0.0035, 0.003}, half.phases[0].xy = {0.0075, 0.004};
    // (a note after the row's values, which the reader passes over)
    std::string noted = row({0.004, -0.007, 0.006, 0.015, 0.008, 0});
    noted.insert(noted.size() - 1, "  ! U, V, W, X, Y, Z of the instrument");
    cases.push_back({"the width row", title + noted, with_file(in_file, 1),
                     title + row({0, 0, 0, 0, 0, 0}), with_file(in_control, 1),
                     title + row({0.002, -0.0035, 0.003, 0.0075, 0.004, 0}), with_file(half, 1),
                     title + row({0.001, 0, 0.001, 0, 0, 0}), with_file(in_file, 1)});
  }
  {  // the second wavelength's row against U2, V2, W2 of the control file (Ratio given negative)
    Job in_file = nickel(), in_control = nickel(), none = nickel();
    for (Job* j : {&in_file, &in_control, &none}) {
      j->patterns[0].lambda1 = 1.54056, j->patterns[0].lambda2 = 1.54439, j->patterns[0].ratio = -0.5;
      j->patterns[0].job = 2;
    }
    const auto u2 = [](std::string pcr, double u, double v, double w) {
      const std::string after = "     0.00     0.00     0.00     0.00\n";
      const std::size_t at = pcr.find(after);
      pcr.insert(at + after.size(), Fixed(u, 6, 11) + Fixed(v, 6, 11) + Fixed(w, 6, 11) +
                                        "\n      0.000      0.000      0.000\n");
      return pcr;
    };
    const std::string first = row({0.004, -0.007, 0.006, 0.015, 0.008, 0});
    cases.push_back({"the second wavelength's row", title + first + row({0.016, -0.02, 0.02, 0.015, 0.008, 0}),
                     u2(with_file(in_file, 1), 0, 0, 0), title + first + row({0.004, -0.007, 0.006, 0.015, 0.008, 0}),
                     u2(with_file(in_control, 1), 0.012, -0.013, 0.014), "", "", title + first + first,
                     u2(with_file(none, 1), 0, 0, 0)});
  }
  {  // S_L and D_L of a type-8 table and of an ASYM line
    const Job j = nickel();
    // (the count with the note after it that the line fits write)
    const std::string table = "Nickel table  ireso 8\n"
                              "    2      ! <<== include number of points in the following list\n"
                              "  5.0 0.0 0.0 0.021 0.015\n 160.0 0.0 0.0 0.021 0.015\n";
    const std::string bare = "Nickel table  ireso 8\n2\n  5.0 0.0 0.0 0.0 0.0\n 160.0 0.0 0.0 0.0 0.0\n";
    const auto asym = [&](int res, double s_l, double d_l) { return with_asymmetry(with_file(j, res, 160), s_l, d_l); };
    cases.push_back({"S_L, D_L of a table", table, asym(8, 0, 0), bare, asym(8, 0.021, 0.015),
                     "Nickel table  ireso 8\n2\n  5.0 0.0 0.0 0.0105 0.0075\n 160.0 0.0 0.0 0.0105 0.0075\n",
                     asym(8, 0.0105, 0.0075), bare, asym(8, 0, 0)});
    const std::string uvw = row({0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    cases.push_back({"ASYM", title + "ASYM      0.0210      0.0150\n" + uvw, asym(1, 0, 0), title + uvw,
                     asym(1, 0.021, 0.015), title + "ASYM      0.0105      0.0075\n" + uvw, asym(1, 0.0105, 0.0075),
                     title + uvw, asym(1, 0, 0)});
  }
  {  // the Gaussian term of a lookup list against W
    Job in_file = nickel(), in_control = nickel();
    in_file.phases[0].uvw = {0.004, -0.007, 0.0};
    const std::string list = "LIST_SIG_GAM    2\n   5.0  0.006  0.0\n 160.0  0.006  0.0\n";
    cases.push_back({"the Gaussian term of a list", title + list, with_file(in_file, 1), title + row({0, 0, 0, 0, 0, 0}),
                     with_file(in_control, 1), "", "", title + row({0, 0, 0, 0, 0, 0}), with_file(in_file, 1)});
  }
  {  // the wavelengths, and Cthm and Rpolarz of an X-ray pattern (Ilo 3: a polarised beam)
    Job in_file = nickel(2), in_control = nickel(2);
    in_control.patterns[0].lambda1 = in_control.patterns[0].lambda2 = 1.4;
    in_control.patterns[0].cthm = 0.8;
    const std::string uvw = row({0, 0, 0, 0, 0, 0});
    cases.push_back({"WAVE and CTHM", title + "WAVE 1.4 1.4 0.0\nCTHM 0.8\n" + uvw, with_file(in_file, 1), title + uvw,
                     with_file(in_control, 1), "", "", title + uvw, with_file(in_file, 1)});
    Job polarised = nickel(2);
    polarised.patterns[0].ilo = 3;
    std::string rkk_c = with_file(polarised, 1);
    const std::string rp = "    0.0000  0.0000\n";
    rkk_c.replace(rkk_c.find(rp), rp.size(), "    0.6000  0.0000\n");
    cases.push_back({"RKK", title + "RKK 0.6\n" + uvw, with_file(polarised, 1), title + uvw, rkk_c, "", "", title + uvw,
                     with_file(polarised, 1)});
  }
  {  // the range of THRG, which the control file's widens, and the incidence of a flat plate (GEOM PSD, Ilo 1)
    Job narrow = nickel(2), wide = nickel(2);
    narrow.patterns[0].thmax = 120.0;
    wide.patterns[0].thmin = 20.0, wide.patterns[0].thmax = 140.0;
    const std::string uvw = row({0, 0, 0, 0, 0, 0});
    cases.push_back({"THRG", title + "THRG 20.0 0.05 140.0\n" + uvw, with_file(narrow, 1), title + uvw,
                     with_file(wide, 1), "", "", title + uvw, with_file(narrow, 1)});
    Job plate = nickel(2);
    plate.patterns[0].ilo = 1;
    std::string psd_c = with_file(plate, 1);
    const std::string psd = "   0.000   0.000\n";
    psd_c.replace(psd_c.find(psd), psd.size(), "  12.000   0.000\n");
    cases.push_back({"GEOM PSD", title + "GEOM PSD 12.0\n" + uvw, with_file(plate, 1), title + uvw, psd_c, "", "",
                     title + uvw, with_file(plate, 1)});
  }
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Job_Run file = run_job("cw", c.pcr, c.irf, Cw_Range);
    ASSERT_EQ(file.status, 0) << file.screen;
    const Job_Run control = run_job("cw", c.pcr_c, c.irf_c, Cw_Range);
    ASSERT_EQ(control.status, 0) << control.screen;
    // (the calculated profile file gives its values to 0.001, or 0.01 from 10,000 on)
    const double top = largest_value(file), tolerance = 0.011;
    EXPECT_GT(top, 200.0);
    EXPECT_LT(largest_difference(file, control), tolerance) << "in the resolution file against in the control file";
    if (!c.pcr_h.empty()) {
      const Job_Run half = run_job("cw", c.pcr_h, c.irf_h, Cw_Range);
      ASSERT_EQ(half.status, 0) << half.screen;
      EXPECT_LT(largest_difference(file, half), tolerance) << "half in each file";
    }
    const Job_Run none = run_job("cw", c.pcr_0, c.irf_0, Cw_Range);
    ASSERT_EQ(none.status, 0) << none.screen;
    EXPECT_GT(largest_difference(file, none), 0.01 * top) << "the values move the pattern";
  }
}

// The Gaussian and Lorentzian FWHM whose Thompson-Cox-Hastings FWHM and
// mixing are h and eta, by bisection on HL / h and then on HG.
std::pair<double, double> tch_parts(double h, double eta) {
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; ++i) {
    const double q = 0.5 * (lo + hi);
    (1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q < eta ? lo : hi) = q;
  }
  const double hl = 0.5 * (lo + hi) * h;
  lo = 0.0, hi = h;
  for (int i = 0; i < 60; ++i) {
    const double hg = 0.5 * (lo + hi);
    (tch(hg, hl).first < h ? lo : hi) = hg;
  }
  return {0.5 * (lo + hi), hl};
}

// The values that only a resolution file gives, each against its formula:
// at every listed reflection, the Gaussian and Lorentzian widths and the FWHM
// that the Thompson-Cox-Hastings form gives of them, or, for the total-width
// form (type -1), the FWHM and the mixing; a pseudo-Voigt phase (profile 5)
// takes the Gaussian part of the total width of type -1, its Lorentzian part
// listed as not used.
TEST(QvrunResolutionKinds, AValueOnlyTheResolutionFileGivesFollowsItsFormula) {
  constexpr double U = 0.004, V = -0.007, W = 0.006, X = 0.015, Y = 0.008, Z = 0.02;
  enum Form { Parts, Total, Gaussian_Part };
  struct Case {
    std::string what, irf;
    int res;
    std::function<std::pair<double, double>(double)> widths;  // HG and HL at 2theta (degrees)
    Form form = Parts;                                         // or H and eta of the total-width form
    int npr = 7;
    std::string note = {};                                     // a line of the listing
  };
  const auto t_of = [](double tt) { return std::tan(0.5 * tt * Degree); };
  // H and eta of type -1
  const auto total_width = [&](double tt) {
    const double t = t_of(tt);
    return std::pair{std::sqrt((U * t + V) * t + W), 0.3 + (0.002 + 1e-5 * tt) * tt};
  };
  const std::vector<Case> cases = {
      {"Z of type 1", "instrument  ireso 1\n" + row({U, V, W, X, Y, Z}), 1,
       [&](double tt) {
         const double t = t_of(tt);
         return std::pair{std::sqrt((U * t + V) * t + W), X * t + Y / std::cos(0.5 * tt * Degree) + Z};
       }},
      {"type 2", "instrument  ireso 2\n" + row({U, V, W, 1e-6, 2e-4, Z}), 2,
       [&](double tt) {
         const double t = t_of(tt);
         return std::pair{std::sqrt((U * t + V) * t + W), (1e-6 * tt + 2e-4) * tt + Z};
       }},
      {"type 3", "instrument  ireso 3\n" + row({1e-6, 1e-5, 0.002, 1e-6, 2e-4, Z}), 3,
       [&](double tt) { return std::pair{std::sqrt((1e-6 * tt + 1e-5) * tt + 0.002), (1e-6 * tt + 2e-4) * tt + Z}; }},
      {"type -1", "instrument  ireso -1\n" + row({U, V, W, 0.3, 0.002, 1e-5}), -1, total_width, Total},
      {"type -1 with a pseudo-Voigt", "instrument  ireso -1\n" + row({U, V, W, 0.3, 0.002, 1e-5}), -1, total_width,
       Gaussian_Part, 5,
       " => Not used for this pattern: the Lorentzian part HL of the width row's FWHM split by its Eta0, X, Y, of "
       "profile 7 alone (its Gaussian part HG is taken)\n"},
      {"a width table", "table  ireso 4\n2\n  5.0 0.10 0.02\n 160.0 0.40 0.08\n", 4,
       [](double tt) {
         const double u = (tt - 5.0) / 155.0;
         return std::pair{0.10 + 0.30 * u, 0.02 + 0.06 * u};
       }},
      {"the Lorentzian term of a list", "instrument  ireso 1\nLIST_SIG_GAM   2\n   5.0  0.0  0.03\n 160.0  0.0  0.09\n" +
           row({U, V, W, X, Y, 0}), 1,
       [&](double tt) {
         const double t = t_of(tt), u = (tt - 5.0) / 155.0;
         return std::pair{std::sqrt((U * t + V) * t + W), X * t + Y / std::cos(0.5 * tt * Degree) + 0.03 + 0.06 * u};
       }},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job = nickel();
    job.phases[0].uvw = {0, 0, 0}, job.phases[0].xy = {0, 0}, job.phases[0].npr = c.npr;
    const Job_Run run = run_job("only", with_file(job, c.res), c.irf, Cw_Range);
    ASSERT_EQ(run.status, 0) << run.screen;
    ASSERT_GT(run.reflections.size(), 10u) << run.listing;
    EXPECT_EQ(run.listing.find(" => Not used for this pattern: ") != std::string::npos, !c.note.empty()) << run.listing;
    if (!c.note.empty()) {
      EXPECT_NE(run.listing.find(c.note), std::string::npos);
    }
    for (const Cw_Reflection& r : run.reflections) {
      SCOPED_TRACE("(" + std::to_string(r.h) + " " + std::to_string(r.k) + " " + std::to_string(r.l) + ") at " +
                   std::to_string(r.position));
      const auto [a, b] = c.widths(r.position);
      if (c.form == Total) {  // the file's H and eta, split into HG and HL and joined again by the profile
        EXPECT_NEAR(r.hw, a, 0.01 * a);
        EXPECT_NEAR(r.eta, b, 0.03);
        continue;
      }
      if (c.form == Gaussian_Part) {  // (the split is an approximation of the inverse to 3%)
        const double hg = tch_parts(a, b).first;
        EXPECT_NEAR(r.hw, hg, 0.03 * hg);
        EXPECT_LT(r.hw, 0.97 * a);
        continue;
      }
      const auto [h, eta] = tch(a, b);
      EXPECT_NEAR(r.hg, a, 2e-4 + 1e-4 * a);
      EXPECT_NEAR(r.hl, b, 2e-4 + 1e-4 * b);
      EXPECT_NEAR(r.hw, h, 2e-4 + 1e-4 * h);
      EXPECT_NEAR(r.eta, eta, 2e-4);
    }
  }
}

// ------------------------------------------------------ energy dispersive

// The energy-dispersive copper job of the tests' support (20 to 60 keV at a
// bank of 10 degrees), with the profile npr, the resolution type res and its
// file cw.irf, the zero and constants of the pattern and W, Y of the phase.
std::string edx_control(int npr, int res, double zero, double ste1, double ste2, double w, double y) {
  std::string pcr = Edx_Control_File(2, "range.dat", 1, 2000.0, 3.615, false);
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const std::size_t at = pcr.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) pcr.replace(at, from.size(), to);
  };
  replace("   5   0   0   0   0   0   0   0   0   2", Fixed(npr, 0, 4) + "   0   0   0   0   0   0" + Fixed(res, 0, 4) + "   0   2");
  if (res != 0) replace("range.dat\n", "range.dat\n!  Resolution file for Pattern# 1\ncw.irf\n");
  replace("Fou Ana\n   0   0   1   0   0   0   0", "Fou Ana\n   0   0   1   0   0   0   3");  // the .prf
  replace("     0.000    0.00     0.000    0.00     0.000    0.00    10.000",
          Fixed(zero, 5, 10) + "    0.00" + Fixed(ste1, 5, 10) + "    0.00" + Fixed(ste2, 5, 10) + "    0.00    10.000");
  replace("   0.000010   0.000000   0.010000   0.000000   0.000000",
          "   0.000010   0.000000" + Fixed(w, 6, 11) + "   0.000000" + Fixed(y, 6, 11));
  replace("!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0" + Fixed(npr, 0, 4));
  return pcr;
}

const std::string Edx_Range = "   20.0 0.04 60.0\n";
// Near 12.398419 / (2 sin 5 degrees) keV A; it and the values added to it below
// are binary fractions, so that their sums in either file are the same reals.
constexpr double Edx_Dtt1 = 71.125;

// The zero, StE1 and StE2 of an energy-dispersive pattern (ZD2TOF) and the
// Gaussian and Lorentzian terms of a lookup list (against W and Y of the
// phase, profiles 5 and 7) in either file, whole or half in each, give one
// calculated pattern, and another without them; a width row of a constant-
// wavelength instrument is no part of an energy-dispersive pattern; a StE1
// of 0 or below, which makes no peak, stops the run before its first cycle.
TEST(QvrunResolutionKinds, AnEnergyDispersiveValueInEitherFileGivesOnePattern) {
  const auto zd2tof = [](double zero, double dtt1, double dtt2) {
    return "Copper energy-dispersive bank  ireso 5\nTWOTH 10.0\nZD2TOF" + Fixed(zero, 6, 12) + Fixed(dtt1, 6, 12) +
           Fixed(dtt2, 6, 12) + "\n";
  };
  const auto list = [&](double sig, double gam) {
    return zd2tof(0, Edx_Dtt1, 0) + "LIST_SIG_GAM    2\n  10.0" + Fixed(sig, 6, 11) + Fixed(gam, 6, 11) + "\n 100.0" +
           Fixed(sig, 6, 11) + Fixed(gam, 6, 11) + "\n";
  };
  struct Case {
    std::string what;
    int npr;
    std::string irf, pcr, irf_c, pcr_c, irf_h, pcr_h, irf_0, pcr_0;
  };
  const std::vector<Case> cases = {
      {"the zero and the constants", 5, zd2tof(0.0625, Edx_Dtt1 + 0.375, 0.25), edx_control(5, 5, 0, 0, 0, 0.01, 0),
       zd2tof(0, Edx_Dtt1, 0), edx_control(5, 5, 0.0625, 0.375, 0.25, 0.01, 0),
       zd2tof(0.03125, Edx_Dtt1 + 0.1875, 0.125), edx_control(5, 5, 0.03125, 0.1875, 0.125, 0.01, 0),
       zd2tof(0, Edx_Dtt1, 0), edx_control(5, 5, 0, 0, 0, 0.01, 0)},
      {"the Gaussian term of a list", 5, list(0.01, 0), edx_control(5, 5, 0, 0, 0, 0, 0), list(0, 0),
       edx_control(5, 5, 0, 0, 0, 0.01, 0), list(0.005, 0), edx_control(5, 5, 0, 0, 0, 0.005, 0), list(0, 0),
       edx_control(5, 5, 0, 0, 0, 0.001, 0)},
      {"the Lorentzian term of a list", 7, list(0.01, 0.05), edx_control(7, 5, 0, 0, 0, 0, 0), list(0.01, 0),
       edx_control(7, 5, 0, 0, 0, 0, 0.05), list(0.01, 0.025), edx_control(7, 5, 0, 0, 0, 0, 0.025), list(0.01, 0),
       edx_control(7, 5, 0, 0, 0, 0, 0)},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Job_Run file = run_job("edx", c.pcr, c.irf, Edx_Range);
    ASSERT_EQ(file.status, 0) << file.screen;
    if (c.irf.find("LIST_") != std::string::npos) {  // a list read by the energy of its rows
      EXPECT_NE(file.listing.find(" => Lookup list of    2 rows: energy (keV), sigma, gamma\n"),
                std::string::npos)
          << file.listing;
    }
    const double top = largest_value(file), tolerance = 0.011;
    EXPECT_GT(top, 200.0);
    for (const auto& [pcr, irf, what] : {std::tuple{c.pcr_c, c.irf_c, "in the control file"},
                                         std::tuple{c.pcr_h, c.irf_h, "half in each file"}}) {
      const Job_Run other = run_job("edx", pcr, irf, Edx_Range);
      ASSERT_EQ(other.status, 0) << other.screen;
      EXPECT_LT(largest_difference(file, other), tolerance) << what;
    }
    const Job_Run none = run_job("edx", c.pcr_0, c.irf_0, Edx_Range);
    ASSERT_EQ(none.status, 0) << none.screen;
    EXPECT_GT(largest_difference(file, none), 0.01 * top) << "the values move the pattern";
  }
  // a width row (and a PROF line) of a resolution file of type 1: listed as not used, and no change
  const std::string bare = "Copper  ireso 1\nTWOTH 10.0\nD2TOF" + Fixed(Edx_Dtt1, 6, 12) + "\n";
  const Job_Run without = run_job("edx", edx_control(5, 1, 0, 0, 0, 0.01, 0), bare, Edx_Range);
  const Job_Run with_row = run_job("edx", edx_control(5, 1, 0, 0, 0, 0.01, 0),
                                   bare + "PROF     5      0.5000      0.0000      0.0000\n" +
                                       row({0.004, -0.007, 0.006, 0.015, 0.008, 0.01}),
                                   Edx_Range);
  ASSERT_EQ(with_row.status, 0) << with_row.screen;
  EXPECT_EQ(largest_difference(without, with_row), 0.0);
  EXPECT_NE(with_row.listing.find(" => Not used for this pattern: the width row (U, V, W, X, Y, Z)"), std::string::npos)
      << with_row.listing;
  EXPECT_NE(with_row.listing.find(" => Not used for this pattern: PROF"), std::string::npos);
  // a StE1 of 0 (no ZD2TOF, none in the control file) or below makes no peak: the run stops before its first cycle
  for (const std::string& bank : {std::string("Copper  ireso 5\nTWOTH 10.0\n"), zd2tof(0, -Edx_Dtt1, 0)}) {
    SCOPED_TRACE(bank);
    const Job_Run r = run_job("edx", edx_control(5, 5, 0, 0, 0, 0.01, 0), bank, Edx_Range);
    EXPECT_NE(r.status, 0);
    for (const std::string* text : {&r.screen, &r.listing}) {
      EXPECT_NE(text->find(" The s=1/d to energy coefficient StE1 is 0 or negative"), std::string::npos) << *text;
      EXPECT_NE(text->find(" => Pattern# 1: StE1 ="), std::string::npos) << *text;
    }
    EXPECT_EQ(r.screen.find("CYCLE:"), std::string::npos) << r.screen;
  }
}

// The bank of an energy-dispersive pattern whose StE1 a resolution file gives
// (ZD2TOF) acts on nothing: the file's TWOTH, 33 or 150 degrees or none, and
// the control file's 2ThetaBank give one pattern. The listing says that
// neither is used and what the energies take, and lists no detector angle,
// where it said that the file's TWOTH gave the angle of the bank and listed
// it as the detector's, and of a file without TWOTH that the bank was the
// control file's.
TEST(QvrunResolutionKinds, TheBankOfAnEnergyDispersiveResolutionFileActsOnNothing) {
  const auto file = [](const std::string& twoth) {
    return "Copper energy-dispersive bank  ireso 5\n" + twoth + "ZD2TOF      0.0" + Fixed(Edx_Dtt1, 6, 12) + "  0.0\n";
  };
  const std::string why = "with a resolution file the energies are (Dtt1 + StE1) / d, whatever the bank";
  const suite_testing::in_scratch_dir here;
  const Job_Run none = run_job("edx", edx_control(5, 5, 0, 0, 0, 0.01, 0), file(""), Edx_Range);
  ASSERT_EQ(none.status, 0) << none.screen;
  EXPECT_GT(largest_value(none), 200.0);
  // without a TWOTH the listing says the one thing: the bank is not used (it said the control file's gave it)
  EXPECT_NE(none.listing.find(" => 2ThetaBank 10.000 (line 28, field 7) is not used: " + why + "\n"), std::string::npos)
      << none.listing;
  EXPECT_EQ(none.listing.find("The file gives no TWOTH"), std::string::npos) << none.listing;
  for (const char* twoth : {"33.0", "150.0"}) {
    SCOPED_TRACE(twoth);
    const Job_Run r =
        run_job("edx", edx_control(5, 5, 0, 0, 0, 0.01, 0), file("TWOTH " + std::string(twoth) + "\n"), Edx_Range);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(largest_difference(none, r), 0.0);
    for (const std::string& line :
         {" => 2ThetaBank 10.000 (line 28, field 7) is not used: " + why,
          " => TWOTH " + std::string(twoth) + "00 of the resolution file is not used: " + why,
          std::string(" => Energies of the peaks: Zero + StE1/d + StE2/d^2 of the values above; no detector angle is"
                      " used")})
      EXPECT_NE(r.listing.find(line + "\n"), std::string::npos) << line << "\n" << r.listing;
    EXPECT_EQ(r.listing.find("gives the angle of the bank"), std::string::npos);
    EXPECT_EQ(r.listing.find("detector angle:"), std::string::npos);
  }
}

// A value of the resolution file that the profile of the phase does not take
// leaves the pattern as it is without it, and the listing says so: the
// Lorentzian widths (a row's X, Y, Z, a table's HL) and the axial divergence
// (ASYM, a type-8 table's S_L, D_L) with the pseudo-Voigt (profile 5) of a
// constant-wavelength pattern; of an energy-dispersive one, a lookup list's
// gamma with profile 5, and its alpha, beta and shift.
TEST(QvrunResolutionKinds, AValueTheProfileDoesNotTakeIsSaidUnused) {
  struct Case {
    std::string what, pcr, irf, irf_without, range;
    std::vector<std::string> notes;
  };
  Job pv = nickel();
  pv.phases[0].npr = 5, pv.phases[0].uvw = {0.004, -0.007, 0.006}, pv.phases[0].xy = {0, 0};
  const std::string title = "Nickel instrument  ireso 1\n", zeros = row({0, 0, 0, 0, 0, 0});
  const auto table = [](int res, const std::string& columns) {
    return "Nickel table  ireso " + std::to_string(res) + "\n2\n  5.0 0.1" + columns + "\n 160.0 0.1" + columns + "\n";
  };
  const std::string edx_bank = "Copper bank  ireso 5\nTWOTH 10.0\nZD2TOF      0.0" + Fixed(Edx_Dtt1, 6, 12) + "  0.0\n";
  const auto edx_list = [&](const std::string& keyword, const std::string& columns) {
    return edx_bank + keyword + "    2\n  10.0  0.01" + columns + "\n 100.0  0.01" + columns + "\n";
  };
  const std::string lead = " => Not used for this pattern: ";
  const std::vector<Case> cases = {
      {"ASYM", with_file(pv, 1, 160), title + "ASYM      0.0210      0.0150\n" + zeros, title + zeros, Cw_Range,
       {"ASYM (S_L, D_L), the axial divergence of profiles 7 and 12 alone"}},
      {"X, Y, Z of a row", with_file(pv, 1), title + row({0, 0, 0, 0.015, 0.008, 0.01}), title + zeros, Cw_Range,
       {"X, Y, Z of the width row, the Lorentzian width of profile 7 alone"}},
      {"HL of a table", with_file(pv, 4), table(4, " 0.05"), table(4, " 0.0"), Cw_Range,
       {"the Lorentzian column of the table or list (HL), of profile 7 alone"}},
      {"S_L, D_L of a table", with_file(pv, 8, 160), table(8, " 0.0 0.021 0.015"), table(8, " 0.0 0.0 0.0"), Cw_Range,
       {"the S_L, D_L columns of the table, the axial divergence of profiles 7 and 12 alone"}},
      {"gamma of an energy list", edx_control(5, 5, 0, 0, 0, 0, 0), edx_list("LIST_SIG_GAM", " 0.05"),
       edx_list("LIST_SIG_GAM", " 0.0"), Edx_Range,
       {"the gamma column of the lookup list, the Lorentzian width of profile 7 alone"}},
      {"alpha, beta, shift of an energy list", edx_control(7, 5, 0, 0, 0, 0, 0),
       edx_list("LIST_SIG_GAM_ALF_BET_SHIFT", " 0.02 0.05 0.03 0.4"),
       edx_list("LIST_SIG_GAM_ALF_BET_SHIFT", " 0.02 0.0 0.0 0.0"), Edx_Range,
       {"the alpha, beta columns of the lookup list, of time of flight alone",
        "the shift column of the lookup list, of time of flight alone"}},
      // the radiation and the geometry are the control file's (Job 2, Ilo 0)
      {"JOBT", with_file(nickel(2), 1), title + "JOBT NEUT\n" + zeros, title + zeros, Cw_Range,
       {"JOBT NEUT (the control file's Job gives the radiation)"}},
      {"GEOM SYNC", with_file(nickel(2), 1), title + "GEOM SYNC 0.9\n" + zeros, title + zeros, Cw_Range,
       {"GEOM SYNC 0.9 (the control file's Ilo gives the geometry, 3 a synchrotron, its Cthm and Rpolarz the "
        "polarisation)"}},
      {"GEOM BRAG of neutrons", with_file(nickel(3), 1), title + "GEOM BRAG\n" + zeros, title + zeros, Cw_Range,
       {"GEOM BRAG (the control file's Ilo gives the geometry, 3 a synchrotron, its Cthm and Rpolarz the "
        "polarisation)"}},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Job_Run without = run_job("unused", c.pcr, c.irf_without, c.range);
    ASSERT_EQ(without.status, 0) << without.screen;
    EXPECT_EQ(without.listing.find(lead), std::string::npos) << without.listing;
    const Job_Run with = run_job("unused", c.pcr, c.irf, c.range);
    ASSERT_EQ(with.status, 0) << with.screen;
    EXPECT_GT(largest_value(with), 200.0);
    EXPECT_EQ(largest_difference(without, with), 0.0);
    for (const std::string& note : c.notes) EXPECT_NE(with.listing.find(lead + note + "\n"), std::string::npos) << note;
    EXPECT_EQ(with.listing.find("(added to the phase's)"), std::string::npos);
  }
}

// The control file that the run writes back says beside the values that
// the resolution file adds to them what the peaks take (the instrumental
// S_L, D_L of an ASYM line plus the phase's; those of a type-8 table and the
// widths of an energy-dispersive list, interpolated), its values' lines
// holding the phase's own: read again it gives the same pattern.
TEST(QvrunResolutionKinds, TheWrittenControlFileSaysWhatTheResolutionFileAdds) {
  struct Case {
    std::string what, code, pcr, irf, range, header, comment;
  };
  Job xray = nickel(2);
  std::string asym = with_asymmetry(with_file(xray, 1, 160), 0.005, 0.004);
  std::string table = with_asymmetry(with_file(xray, 8, 160), 0.005, 0.004);
  std::string edx = edx_control(7, 5, 0, 0, 0, 0, 0);
  const std::string quiet = "!Mat Pcr NLI Rpa Sym Sho\n   0   0", written = "!Mat Pcr NLI Rpa Sym Sho\n   0   1";
  ASSERT_NE(edx.find(quiet), std::string::npos);
  edx.replace(edx.find(quiet), quiet.size(), written);
  const std::string orientation = "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n";
  const std::vector<Case> cases = {
      {"ASYM", "cw", asym, "Nickel instrument  ireso 1\nASYM      0.0210      0.0150\n" + row({0, 0, 0, 0, 0, 0}),
       Cw_Range, orientation,
       "!  Instr. par. + phase's S_L, D_L:  0.02600  0.01900 <- Only the phase's values are refined\n"},
      {"S_L, D_L of a table", "cw", table,
       "Nickel table  ireso 8\n2\n  5.0 0.0 0.0 0.021 0.015\n 160.0 0.0 0.0 0.021 0.015\n", Cw_Range, orientation,
       "!  Instrumental S_L & D_L interpolated from list in IRF file (Only the phase's values are refined)\n"},
      {"an energy-dispersive list", "edx", edx,
       "Copper bank  ireso 5\nTWOTH 10.0\nZD2TOF      0.0" + Fixed(Edx_Dtt1, 6, 12) +
           "  0.0\nLIST_SIG_GAM    2\n  10.0  0.01 0.05\n 100.0  0.01 0.05\n",
       Edx_Range, "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n",
       "!  Instrumental sigma & gamma interpolated from list in IRF file (Only sample contribution is refined)\n"},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Job_Run first = run_job(c.code, c.pcr, c.irf, c.range);
    ASSERT_EQ(first.status, 0) << first.screen;
    const std::string back = Scratch(c.code + ".pcr");
    const std::size_t at = back.find(c.header);
    ASSERT_NE(at, std::string::npos) << back;
    EXPECT_EQ(back.substr(at + c.header.size(), c.comment.size()), c.comment) << back;
    // the values' line under the comment is the phase's own
    if (c.header == orientation) {
      EXPECT_NE(back.find(c.comment + "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00500  0.00400\n"),
                std::string::npos)
          << back;
    }
    const Job_Run again = run_job(c.code, back, c.irf, c.range);
    ASSERT_EQ(again.status, 0) << again.screen;
    EXPECT_GT(largest_value(first), 200.0);
    EXPECT_LT(largest_difference(first, again), 0.011);
  }
}

// Broad peaks reach the range from beyond either end: against the first
// energy (W 2: a Gaussian FWHM of 1.4 keV, Wdt times it 11 keV at 20 keV)
// from every lower energy, and against the last (U 0.01: a FWHM of a tenth
// of the energy, Wdt times it 0.8 E) from up to five times the last energy.
// Each is generated, the pattern being at its points the one of a range
// wider at that end. Peaks of every energy that reach the last make no
// list: the run stops, the remedy being the windows.
TEST(QvrunResolutionKinds, BroadEnergyPeaksReachTheRangeFromBeyondIt) {
  struct Case {
    std::string what, uvw, wide_range;
    std::size_t offset, wide_points;  // of the first point of the range in the wider one
  };
  const std::vector<Case> cases = {
      {"from below", "   0.000010   0.000000   2.000000", "    16.0000   0.040000    64.0000", 100, 1201},
      {"from above", "   0.010000   0.000000   0.000000", "    20.0000   0.040000   130.0000", 0, 2751},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string pcr = edx_control(5, 0, 0, 0, 0, 2.0, 0);
    const std::string widths = "   0.000010   0.000000   2.000000";
    pcr.replace(pcr.find(widths), widths.size(), c.uvw);
    const Job_Run range = run_job("broad", pcr, "", Edx_Range);
    ASSERT_EQ(range.status, 0) << range.screen;
    std::string wide = pcr;
    const std::string line = "    20.0000   0.040000    60.0000";
    wide.replace(wide.find(line), line.size(), c.wide_range);
    std::istringstream bounds(c.wide_range);
    double first = 0, step = 0, last = 0;
    bounds >> first >> step >> last;
    const Job_Run wider = run_job("broad", wide, "", "   " + Fixed(first, 1, 6) + " 0.04 " + Fixed(last, 1, 6) + "\n");
    ASSERT_EQ(wider.status, 0) << wider.screen;
    ASSERT_EQ(range.points.size(), 1001u);
    ASSERT_EQ(wider.points.size(), c.wide_points);
    EXPECT_GT(largest_value(range), 200.0);
    for (std::size_t i = 0; i < range.points.size(); ++i)
      ASSERT_NEAR(range.points[i].ycal, wider.points[i + c.offset].ycal, 0.011 + 2e-5 * range.points[i].ycal)
          << range.points[i].x;
  }
  // U 0.02, Wdt times the FWHM 1.13 E: the peaks of every energy reach the last; the run stops
  // saying that the remedy is the windows
  std::string endless = edx_control(5, 0, 0, 0, 0, 2.0, 0);
  const std::string widths = "   0.000010   0.000000   2.000000";
  endless.replace(endless.find(widths), widths.size(), "   0.020000   0.000000   0.000000");
  const Job_Run r = run_job("broad", endless, "", Edx_Range);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find(" => The peaks of d-spacings down to"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(" Miller indices beyond 127: the windows of the peaks reach the range from d-spacings far"
                          " below it: give a smaller Wdt or narrower peaks"),
            std::string::npos)
      << r.screen;
}

}  // namespace
