// The instrumental resolution file of a constant-wavelength pattern through
// qvrun itself: the U, V, W, X, Y, Z row of the file gives the instrument's
// part of every peak width, so that a control file whose phase carries no
// widths (as a new control file for a resolution file has them) refines, and
// the microstructure file separates the sample's part of the broadening from
// the instrument's.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;

// The instrument: U, V, W, X, Y, Z of a resolution file of type 1.
constexpr std::array<double, 6> Instrument{0.0040, -0.0070, 0.0060, 0.0150, 0.0080, 0.0};

// The instrumental Gaussian and Lorentzian widths of type 1 at 2theta (degrees).
double hg_of(double two_theta) {
  const double t = std::tan(0.5 * two_theta * Degree);
  return std::sqrt((Instrument[0] * t + Instrument[1]) * t + Instrument[2]);
}
double hl_of(double two_theta) {
  const double t = std::tan(0.5 * two_theta * Degree);
  return Instrument[3] * t + Instrument[4] / std::cos(0.5 * two_theta * Degree) + Instrument[5];
}

void write_irf(const std::string& name, const std::string& row) {
  std::ofstream(suite_testing::scratch_file(name)) << "Neutron powder diffractometer  ireso 1\n"
                                                   << "! instrumental U, V, W, X, Y, Z\n"
                                                   << row << "\n";
}

std::string instrument_row() {
  std::ostringstream row;
  for (const double x : Instrument) row << "  " << Fixed(x, 6, 10);
  return row.str();
}

// Nickel on a tetragonal cell, neutrons of 1.5 A, profile 7.
Job nickel() {
  Job job;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0, p.background = 50.0;
  job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  Phase& ph = job.phases[0];
  ph.npr = 7;
  ph.scale = 10.0;
  return job;
}

// A pattern simulated with the instrument's widths in the phase, refined from
// a control file that has the widths of the phase at zero and the instrument
// in its resolution file: the same peaks, so the fit converges on the
// simulated scale and zero.
TEST(QvrunResolution, TheResolutionFileGivesTheInstrumentalWidths) {
  Job job = nickel();
  Phase& ph = job.phases[0];
  ph.uvw = {Instrument[0], Instrument[1], Instrument[2]};
  ph.xy = {Instrument[3], Instrument[4]};
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  write_irf("inst.irf", instrument_row());
  ph.uvw = {0, 0, 0};
  ph.xy = {0, 0};
  ph.scale = 8.0, ph.scale_code = 1;
  Pattern& p = job.patterns[0];
  p.res = 1, p.irf = "inst.irf";
  p.zero = 0.02, p.zero_code = 1, p.background_code = 1;
  Write_Job("irf", job);
  ASSERT_EQ(Run_Qvrun({"irf"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), listing = Scratch("irf.out");
  EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;
  EXPECT_LT(Chi2(screen), 1.5) << screen;
  // within the counting noise of the simulated pattern, which a new seed draws at every run: five of
  // its standard deviations (about 0.06)
  EXPECT_NEAR(Refined(listing, "Scale_ph1_pat1"), 10.0, 5 * Refined_Sigma(listing, "Scale_ph1_pat1")) << screen;
  EXPECT_NEAR(Refined(listing, "Zero_pat1"), 0.0, 0.002) << screen;
  EXPECT_NE(listing.find(" => Instrumental U, V, W, X, Y, Z:"), std::string::npos) << listing;
}

// A calculation whose phase adds a Gaussian strain (U) and a Lorentzian size
// (Y) term to the instrument's widths: every record of the microstructure file
// gives the instrumental widths of the resolution file at its angle, the
// apparent size of a Lorentzian of FWHM Y/cos(theta) (Scherrer, integral
// breadth pi/2 FWHM: 360 lambda / (pi^2 Y)) and the maximum strain of a
// Gaussian of FWHM sqrt(U) tan(theta) (beta / (4 tan(theta)), beta = 1.0644677
// FWHM), both the same for every reflection.
TEST(QvrunResolution, TheMicrostructureFileSeparatesTheSampleBroadening) {
  constexpr double Us = 0.002, Ys = 0.03, Lambda = 1.5;
  Job job = nickel();
  job.patterns[0].job = 3;
  job.patterns[0].data = "range.dat";
  job.patterns[0].res = 1, job.patterns[0].irf = "inst.irf";
  job.phases[0].uvw = {Us, 0, 0};
  job.phases[0].xy = {0, Ys};
  job.phases[0].jvi = 5;  // the size and strain files with their diagrams
  std::ofstream(suite_testing::scratch_file("range.dat")) << "   10.0 0.05 150.0\n";
  write_irf("inst.irf", instrument_row());
  Write_Job("mic", job);
  ASSERT_EQ(Run_Qvrun({"mic"}), 0) << Scratch("screen.log");
  const std::string mic = Scratch("mic1.mic");
  ASSERT_EQ(mic.rfind("!  MICRO-STRUCTURAL ANALYSIS FROM QUARVEL (still under development!)\n", 0), 0u) << mic;
  const double size = 360.0 * Lambda / (Pi * Pi * Ys);
  const double strain = std::sqrt(Us) * Degree * 1.0644677 / 4.0 * 1.0e4;
  std::istringstream lines(mic);
  int records = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '!' || line.find("Average") != std::string::npos) continue;
    std::istringstream words(line);
    std::vector<double> v;
    for (double x; words >> x;) v.push_back(x);
    if (v.size() != 20) continue;
    ++records;
    const double two_theta = v[14];
    EXPECT_NEAR(v[2], hg_of(two_theta), 2e-4) << line;
    EXPECT_NEAR(v[4], hl_of(two_theta), 2e-4) << line;
    EXPECT_NEAR(v[9], size, 0.003 * size) << line;
    EXPECT_NEAR(v[10], strain, 0.003 * strain) << line;
  }
  EXPECT_GE(records, 10) << mic;
  const std::vector<double> average_size = Last_Line_Numbers(mic, "Average apparent size");
  ASSERT_EQ(average_size.size(), 2u) << mic;
  EXPECT_NEAR(average_size[0], size, 0.003 * size);
  EXPECT_LT(average_size[1], 0.002 * size);
  const std::vector<double> average_strain = Last_Line_Numbers(mic, "Average maximum strain");
  ASSERT_EQ(average_strain.size(), 2u) << mic;
  EXPECT_NEAR(average_strain[0], strain, 0.003 * strain);

  // the same isotropic size and strain in every direction of the half sphere
  for (const auto& [name, value] : {std::pair{"mic_size_1.siz", size}, std::pair{"mic_strain_1.str", strain}}) {
    std::istringstream file(Scratch(name));
    int directions = 0;
    for (std::string line; std::getline(file, line);) {
      std::istringstream words(line);
      std::vector<double> v;
      for (double x; words >> x;) v.push_back(x);
      if (v.size() != 10 || line.find("(") != std::string::npos) continue;
      ++directions;
      if (std::abs(v[2] - value) > 0.003 * value) {
        ADD_FAILURE() << name << ": " << line;
        break;
      }
    }
    EXPECT_EQ(directions, 91 * 361) << name;
  }
  for (const char* diagram : {"mic_size_1", "mic_strain_1"})
    for (const char* extension : {".bin", ".vts", ".ggrid"})
      EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / (std::string(diagram) + extension))) << diagram << extension;
  EXPECT_GT(fs::file_size(suite_testing::scratch_path() / "mic_size_1.bin"), 61u * 61u * 61u * 4u);
}

// A resolution file that cannot be used stops the run before any cycle with
// a message naming it: a width row with a field that is not a number, an
// intensity ratio of the second wavelength beyond what the control file
// holds or a cosine of the monochromator angle beyond -1 to 1 (a ratio of
// 3.4e38 ran and was written into the
// wavelength line of the control file), a file that does not exist, a
// name that is a folder, which cannot be opened as the file, and a file that
// gives none of the values of a pattern: a title alone ("junk line" ran to
// its end with the widths of nothing), or lines of no value after it.
TEST(QvrunResolution, AResolutionFileThatCannotBeReadStopsTheRun) {
  struct Case {
    std::string irf, row, message;
    bool folder = false;
    std::string whole = {};  // the file, for one other than a title, a comment and the row
  };
  const std::vector<Case> cases = {
      {"bad.irf", "  0.004 -0.007 0.00a6 0.015 0.008 0.0", "bad.irf at line 3"},
      {"ratio.irf", "WAVE 1.5 1.5 3.4e38",
       "ratio.irf at line 3: WAVE 1.5 1.5 3.4e38 => Ratio (field 3) is 3.400000E+38: the intensity of Lambda2 over "
       "that of Lambda1 lies between -100 and 100"},
      {"cthm.irf", "CTHM -1.5",
       "cthm.irf at line 3: CTHM -1.5 => Cthm (field 1) is -1.500000: the cosine of the monochromator angle lies "
       "between -1 and 1"},
      {"none.irf", "", " The IRF file: none.irf does not exist! -> Pattern#  1"},
      {"res.irf", "", "Error opening Instrumental Resolution File: res.irf (\"res.irf\" is a directory)", true},
      {"junk.irf", "", "Error reading the resolution file junk.irf at line 1: junk line => the file gives no value "
       "after its title (wavelengths, range, widths or a table of them)", false, "junk line\n"},
      {"idle.irf", "", "Error reading the resolution file idle.irf at line 3: JOBT NEUT => no line of the file gives "
       "a value of the pattern: a keyword of resolution files, a row of widths or a table", false,
       "D2B resolution  ireso 1\n! the job\nJOBT NEUT\nGEOM BRAG\n"},
  };
  for (const Case& c : cases) {
    Job job = nickel();
    job.patterns[0].job = 3;
    job.patterns[0].data = "range.dat";
    job.patterns[0].res = 1, job.patterns[0].irf = c.irf;
    std::ofstream(suite_testing::scratch_file("range.dat")) << "   10.0 0.05 150.0\n";
    if (!c.row.empty()) write_irf(c.irf, c.row);
    if (!c.whole.empty()) std::ofstream(suite_testing::scratch_file(c.irf)) << c.whole;
    if (c.folder) fs::create_directory(suite_testing::scratch_file(c.irf));
    Write_Job("bad", job);
    EXPECT_NE(Run_Qvrun({"bad"}), 0) << c.irf << "\n" << Scratch("screen.log");
    EXPECT_NE(Scratch("screen.log").find(c.message), std::string::npos) << c.irf << "\n" << Scratch("screen.log");
    EXPECT_EQ(Scratch("screen.log").find("CYCLE"), std::string::npos) << c.irf;
  }
}

}  // namespace
