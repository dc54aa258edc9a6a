// The pattern files of qvrun hold values wider than their layouts were made
// for: times of flight up to a million microseconds and a thousand million
// counts. Every file is read back by its columns: each value whole (no
// asterisks), parted from the next (a free-format column widens; a column
// whose width the plotters' readers hold to keeps it and gives fewer
// decimals), and equal to what the run computed within the rounding of its
// field.

#include "qvrun_test_support.h"
#include "runtime_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& text, char separator = ' ') {
  std::vector<std::string> words;
  std::istringstream in(text);
  if (separator == ' ') {
    for (std::string w; in >> w;) words.push_back(w);
  } else {
    for (std::string w; std::getline(in, w, separator);) words.push_back(w);
  }
  return words;
}

// A word as one number: the whole word reads (a value run into its
// neighbour, or asterisks, do not).
double number(const std::string& word) {
  std::size_t used = 0;
  const std::string w = word.substr(word.find_first_not_of(' '));
  double v = 0;
  try {
    v = std::stod(w, &used);
  } catch (...) {
    ADD_FAILURE() << "not a number: \"" << word << "\"";
    return 0;
  }
  EXPECT_EQ(used, w.find_last_not_of(' ') + 1) << "not one number: \"" << word << "\"";
  return v;
}

std::vector<double> numbers(const std::string& line, char separator = ' ') {
  std::vector<double> v;
  for (const std::string& w : words_of(line, separator))
    if (w.find_first_not_of(' ') != std::string::npos) v.push_back(number(w));
  return v;
}

// The fixed-width fields of a line, as the plotters' readers take them.
std::vector<double> fixed_fields(const std::string& line, std::size_t width) {
  std::vector<double> v;
  for (std::size_t at = 0; at < line.size(); at += width) {
    const std::string field = line.substr(at, width);
    if (field.find_first_not_of(' ') == std::string::npos) continue;
    EXPECT_EQ(field.front(), ' ') << "a value fills its field: \"" << line << "\"";
    v.push_back(number(field));
  }
  return v;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::string::size_type at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// SrTiO3 in a bank of 200000 microseconds per angstrom, 100000 to 1000000
// microseconds in steps of 250, a background of a thousand million counts.
std::string tof_control_file(const std::string& job, const std::string& ppl, const std::string& ins,
                             const std::string& scale) {
  std::string text = R"(COMM SrTiO3 in a long backscattering bank
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
  @JOB@   9   1  -3   0   0   0   @DUM@   0   0   0   0   0   0   0   1   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   @PPL@   1   0   1   0   0   0   0   3  @INS@   0   0   0   0   0   0
!
!  Bkpos        Wdt    Iabscor for Pattern#  1
  500000.000    8.00     0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl    TOF-min      <Step>       TOF-max
  0  0.05  1.00  1.00  1.00  1.00  100000.0000    250.0000 1000000.0000
!
       0    !Number of refined parameters
!
!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1
     0.000    0.00  200000.000    0.00     0.000    0.00   154.460   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)
   1.0E+09     0.000     0.000     0.000     0.000     0.000
      0.00      0.00      0.00      0.00      0.00      0.00
     0.000     0.000     0.000     0.000     0.000     0.000
      0.00      0.00      0.00      0.00      0.00      0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
SrTiO3
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 0.0   0   0   0   0   0         0.000   0   9   0
!
P m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Sr     SR      0.00000  0.00000  0.00000  0.30000   0.02083   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
Ti     TI      0.50000  0.50000  0.50000  0.30000   0.02083   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
O      O       0.50000  0.50000  0.00000  0.40000   0.06250   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
!-------> Profile Parameters for Pattern #  1
!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model
  @SCALE@    0.0000   0.0000   0.0000   0.0000   0.0000       0
    0.00000     0.00     0.00     0.00     0.00     0.00
!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model
      0.000 200000.000      0.000      0.000      0.000      0.000      0.000   0
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
!    Gam-2     Gam-1     Gam-0     LStr       LSiz
     0.000     0.000     0.000     0.000     0.000
      0.00      0.00      0.00      0.00      0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   3.900000   3.900000   3.900000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!      Pref1      Pref2        alph0       beta0       alph1       beta1
    0.000000    0.000000    0.000000    0.030000    0.600000    0.005000
        0.00        0.00        0.00        0.00        0.00        0.00
!Absorption correction parameters
   0.00000    0.00   0.00000    0.00            ABS: ABSCOR1  ABSCOR2
)";
  replace(text, "@JOB@", job);
  replace(text, "@DUM@", job == "-3" ? "1" : "0");
  replace(text, "@PPL@", ppl);
  replace(text, "@INS@", ins);
  replace(text, "@SCALE@", scale);
  return text;
}

// The words of every line of a file after its first `skip` lines hold no asterisks.
void expect_no_asterisks(const std::string& name) {
  const std::string text = Scratch(name);
  ASSERT_FALSE(text.empty()) << name << " was not written";
  EXPECT_EQ(text.find('*'), std::string::npos) << name;
}

// The point lines of a tab-separated .prf: each cell after the header line.
std::vector<std::vector<double>> prf_points(const std::string& prf) {
  std::vector<std::vector<double>> points;
  bool header = false;
  for (const std::string& line : lines_of(prf)) {
    if (line.rfind(" T.O.F.\t", 0) == 0 || line.rfind(" 2Theta\t", 0) == 0) {
      header = true;
      continue;
    }
    if (!header) continue;
    const std::vector<std::string> cells = words_of(line, '\t');
    if (cells.size() >= 5 && cells[1].find_first_not_of(' ') != std::string::npos) {
      std::vector<double> v;
      for (int c = 0; c < 5; ++c) v.push_back(number(cells[c]));
      points.push_back(v);
    }
  }
  return points;
}

class QvrunWideValues : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) { std::ofstream(suite_testing::scratch_file(name)) << text; }
};

// A calculation writes the simulated counts, the background file of ten
// counts a line and the calculated profile; the refinement of NCY 0 of the
// simulation, read at uneven steps with half the scale, writes the difference
// curve as positions and values and as XYDATA.
TEST_F(QvrunWideValues, TimeOfFlightFilesOfAMillionMicrosecondsAndAThousandMillionCounts) {
  std::string range = "100000.0 250.0 1000000.0 range of the simulation\n";
  for (int i = 0; i < 3601; ++i) range += i % 10 == 9 ? "100\n" : "100 ";
  Write("range.dat", range + "\n");
  Write("sim.pcr", tof_control_file("-3", "2", " 0", "0.5000E+11"));
  ASSERT_EQ(Run_Qvrun({"sim", "range.dat"}), 0) << Scratch("screen.log");
  for (const char* name : {"sim.sim", "sim.bac", "sim.prf"}) expect_no_asterisks(name);

  // the simulated counts: 3601 of them, peaks above 2^31
  const std::vector<std::string> sim = lines_of(Scratch("sim.sim"));
  ASSERT_FALSE(sim.empty());
  EXPECT_EQ(numbers(sim[0].substr(0, 48)), (std::vector<double>{100000.0, 250.0, 1000000.0}));
  std::vector<double> counts;
  for (std::size_t k = 1; k < sim.size(); ++k)
    for (const double c : numbers(sim[k])) counts.push_back(c);
  ASSERT_EQ(counts.size(), 3601u);
  EXPECT_GT(*std::max_element(counts.begin(), counts.end()), 2.2e9);

  // the background file: the range, then the background of 1e9 at every point, ten a line
  const std::vector<std::string> bac = lines_of(Scratch("sim.bac"));
  ASSERT_GT(bac.size(), 361u);
  EXPECT_EQ(numbers(bac[0].substr(0, 48)), (std::vector<double>{100000.0, 250.0, 1000000.0}));
  int background_points = 0;
  for (std::size_t k = 1; k < bac.size(); ++k)
    for (const double b : numbers(bac[k])) {
      EXPECT_EQ(b, 1.0e9) << bac[k];
      ++background_points;
    }
  EXPECT_EQ(background_points, 3601);

  // the calculated profile: the shifts in their columns, each after a blank;
  // every point at its time of flight, the observed column the simulated counts
  const std::vector<std::string> prf = lines_of(Scratch("sim.prf"));
  ASSERT_GT(prf.size(), 3u);
  const std::vector<double> shifts = numbers(prf[1]);
  ASSERT_EQ(shifts.size(), 8u) << prf[1];
  EXPECT_EQ(fixed_fields(prf[1].substr(10, 60), 12), (std::vector<double>{1.0, 1.0, 0.0, 200000.0, 0.0}));
  {  // as the plotters read it
    int nph = 0, npts = 0, uni = 0;
    float lambda1 = 0, lambda2 = 0, zero = 0, dtt1 = 0, dtt2 = 0;
    ASSERT_EQ(runtime_format::read_formatted(prf[1], "(I3,I7,5F12.5,I5)", nph, npts, lambda1, lambda2, zero, dtt1, dtt2,
                                             uni),
              0);
    EXPECT_EQ(npts, 3601);
    EXPECT_EQ(dtt1, 200000.0f);
    EXPECT_EQ(uni, 1);
  }
  const std::vector<std::vector<double>> points = prf_points(Scratch("sim.prf"));
  ASSERT_EQ(points.size(), 3601u);
  // the columns' scale: a power of ten
  const double scale = std::pow(10.0, std::round(std::log10(points[2000][1] / counts[2000])));
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_NEAR(points[i][0], 100000.0 + 250.0 * static_cast<double>(i), 1e-3) << i;
    ASSERT_NEAR(points[i][1], counts[i] * scale, 0.5 + 1e-6 * counts[i] * scale) << i;
  }

  // the reflections of the listing at the positions of the profile's reflection lines, each
  // value of their lines whole (the Gaussian variance of some 46000 once filled its F8.3 with
  // asterisks, and intensities filling their eleven columns ran together)
  const std::string listing = Scratch("sim.out");
  std::vector<double> listed;
  for (const std::string& line : lines_of(listing.substr(listing.find("   No.  Code     H   K   L  Mult")))) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() <= 8 || w[1] != "1") continue;
    listed.push_back(number(w[7]));
    EXPECT_EQ(w.size(), 18u) << line;  // the 18 columns of the header
    for (const std::string& word : w) number(word);
  }
  std::vector<double> ticks;
  for (const std::string& line : prf)
    if (line.find("\t(") != std::string::npos && line.rfind(" T.O.F.", 0) != 0)
      ticks.push_back(number(words_of(line, '\t')[0]));
  ASSERT_GT(ticks.size(), 30u);
  EXPECT_GT(*std::max_element(ticks.begin(), ticks.end()), 750000.0);
  ASSERT_EQ(listed.size(), ticks.size()) << listing;
  for (std::size_t r = 0; r < ticks.size(); ++r) EXPECT_NEAR(ticks[r], listed[r], 6e-4) << r;

  // the simulation at uneven steps (every third point left out), refined
  // without cycles at half the scale: the difference curve, then the same as
  // XYDATA with the background added and the deviations
  std::string xy = "XYSigma the simulation at uneven steps\n";
  std::vector<double> x, y;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i % 3 == 1) continue;
    x.push_back(100000.0 + 250.0 * static_cast<double>(i)), y.push_back(counts[i]);
    std::ostringstream line;
    line.precision(12);
    line << x.back() << " " << y.back() << " " << std::sqrt(y.back()) << "\n";
    xy += line.str();
  }
  Write("uneven.dat", xy);
  std::vector<double> difference;
  for (const char* ppl : {"3", "4"}) {
    SCOPED_TRACE(std::string("Ppl ") + ppl);
    Write("ref.pcr", tof_control_file("-1", ppl, "10", "0.2500E+11"));
    ASSERT_EQ(Run_Qvrun({"ref", "uneven.dat"}), 0) << Scratch("screen.log");
    for (const char* name : {"ref.bac", "ref.prf"}) expect_no_asterisks(name);
    const std::vector<std::vector<double>> profile = prf_points(Scratch("ref.prf"));
    ASSERT_EQ(profile.size(), x.size());
    const double s = std::pow(10.0, std::round(std::log10(profile[2000][1] / y[2000])));
    const std::vector<std::string> file = lines_of(Scratch("ref.bac"));
    std::vector<std::vector<double>> rows;
    for (const std::string& line : file)
      if (const std::vector<std::string> w = words_of(line);
          !w.empty() && w[0].find_first_not_of("0123456789.") == std::string::npos)
        rows.push_back(numbers(line));
    ASSERT_EQ(rows.size(), x.size()) << Scratch("ref.bac").substr(0, 2000);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double calculated = profile[i][2] / s;
      ASSERT_EQ(rows[i].size(), ppl[0] == '3' ? 2u : 3u) << i;
      ASSERT_NEAR(rows[i][0], x[i], 1e-4) << i;
      if (ppl[0] == '3') {
        ASSERT_NEAR(rows[i][1], y[i] - calculated, 0.5 / s + 1e-6 * y[i]) << i;
        difference.push_back(rows[i][1]);
      } else {
        // within the rounding of single-precision values of some thousand million counts
        ASSERT_NEAR(rows[i][1], difference[i] + 1.0e9, 1.0 + 2e-7 * y[i]) << i;
        ASSERT_NEAR(rows[i][2], std::sqrt(y[i]), 0.01 + 2e-7 * std::sqrt(y[i])) << i;
      }
    }
    EXPECT_GT(*std::max_element(difference.begin(), difference.end()), 1.0e9);
  }
}

// The numbers of the lines of a file that begin with a number, each word that
// begins as a number read whole (a value run into the next, or asterisks,
// are not); no line holds asterisks.
std::vector<std::vector<double>> numeric_lines(const std::string& text) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : lines_of(text)) {
    EXPECT_EQ(line.find("**"), std::string::npos) << line;
    if (line.rfind("X ", 0) == 0) continue;  // the commands of the IGOR waves
    const auto starts_as_number = [](const std::string& w) {
      return std::isdigit(static_cast<unsigned char>(w[0])) ||
             (w.size() > 1 && w[0] == '-' && std::isdigit(static_cast<unsigned char>(w[1])));
    };
    std::string values = line;  // the indices of a reflection in brackets, "(  5  5  4)", as numbers
    std::replace(values.begin(), values.end(), '(', ' ');
    std::replace(values.begin(), values.end(), ')', ' ');
    const std::vector<std::string> words = words_of(values);
    if (words.empty() || !starts_as_number(words[0])) continue;  // a header line
    std::vector<double> row;
    for (const std::string& w : words)
      if (starts_as_number(w)) row.push_back(number(w));
    rows.push_back(row);
  }
  return rows;
}

// The result files for other programs, of the simulation refined without
// cycles: the IGOR waves, the column pairs, the plotting program's project,
// the reflection files and the CIF report give each time of flight and
// count whole, the reflections at the positions that the listing gives.
TEST_F(QvrunWideValues, ResultFilesOfTimesOfFlightAndCountsForOtherPrograms) {
  std::string range = "100000.0 250.0 1000000.0 range of the simulation\n";
  for (int i = 0; i < 3601; ++i) range += i % 10 == 9 ? "100\n" : "100 ";
  Write("range.dat", range + "\n");
  Write("sim.pcr", tof_control_file("-3", "0", " 0", "0.5000E+11"));
  ASSERT_EQ(Run_Qvrun({"sim", "range.dat"}), 0) << Scratch("screen.log");
  std::vector<double> counts;
  const std::vector<std::string> sim = lines_of(Scratch("sim.sim"));
  for (std::size_t k = 1; k < sim.size(); ++k)
    for (const double c : numbers(sim[k])) counts.push_back(c);
  ASSERT_EQ(counts.size(), 3601u);
  // Prf, Rpa, Hkl of each run and the files it writes
  struct Case {
    const char *prf, *rpa, *hkl;
    std::size_t position_column;  // of a reflection line of the .hkl
    std::vector<std::string> files;
  };
  const Case cases[] = {{" 2", "-1", " 1", 6, {"ref.prf", "ref.hkl", "ref.cif"}},
                        {" 5", " 0", " 2", 5, {"ref.pl1", "ref.pl2", "ref.hkl"}},
                        {" 6", " 0", " 3", 6, {"ref.pl1", "ref.pl2", "ref.hkl"}},
                        {" 7", " 0", " 0", 0, {"ref.agr"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Prf ") + c.prf + " Hkl " + c.hkl);
    std::string control = tof_control_file("-1", "0", " 0", "0.2500E+11");
    replace(control, "   0   0   1   0   1   0   0   0   0   3   0   0   0   0   0   0   0",
            std::string("   0   0   1   0   1   0   0   0   0  ") + c.prf + "   0  " + c.rpa + "   0  " + c.hkl +
                "   0   0   0");
    Write("ref.pcr", control);
    for (const std::string& f : c.files) std::filesystem::remove(suite_testing::scratch_file(f));
    ASSERT_EQ(Run_Qvrun({"ref", "sim.sim"}), 0) << Scratch("screen.log");
    const std::string listing = Scratch("ref.out");
    std::vector<double> listed;
    for (const std::string& line : lines_of(listing.substr(listing.find("   No.  Code     H   K   L  Mult")))) {
      const std::vector<std::string> w = words_of(line);
      if (w.size() > 8 && w[1] == "1") listed.push_back(number(w[7]));
    }
    ASSERT_GT(listed.size(), 30u);
    for (const std::string& f : c.files) {
      SCOPED_TRACE(f);
      const std::string text = Scratch(f);
      ASSERT_FALSE(text.empty());
      const std::vector<std::vector<double>> rows = numeric_lines(text);
      if (f == "ref.prf") {  // the IGOR waves: TOF, Iobs, Icalc, Diff, then the ticks
        for (std::size_t i = 0; i < counts.size(); ++i) {
          ASSERT_EQ(rows.at(i).size(), 4u) << i;
          ASSERT_NEAR(rows[i][0], 100000.0 + 250.0 * static_cast<double>(i), 1e-3) << i;
          ASSERT_NEAR(rows[i][1], counts[i], 1.0 + 2e-7 * counts[i]) << i;
        }
        for (std::size_t r = 0; r < listed.size(); ++r) EXPECT_NEAR(rows.at(counts.size() + r)[0], listed[r], 1e-3);
      } else if (f == "ref.agr") {  // the observed set, the calculated, the difference, the ticks
        ASSERT_EQ(rows.size(), 3 * counts.size() + listed.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
          ASSERT_NEAR(rows[i][0], 100000.0 + 250.0 * static_cast<double>(i), 1e-3) << i;
          ASSERT_NEAR(rows[i][1], counts[i], 1.0 + 2e-7 * counts[i]) << i;
        }
        for (std::size_t r = 0; r < listed.size(); ++r) EXPECT_NEAR(rows[3 * counts.size() + r][0], listed[r], 1e-3);
      } else if (f == "ref.pl1") {
        ASSERT_EQ(rows.size(), counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
          ASSERT_EQ(rows[i].size(), 5u) << i;
          ASSERT_NEAR(rows[i][1], counts[i], 1.0 + 2e-7 * counts[i]) << i;
        }
      } else if (f == "ref.pl2") {
        ASSERT_EQ(rows.size(), listed.size());
        for (std::size_t r = 0; r < listed.size(); ++r) EXPECT_NEAR(rows[r][0], listed[r], 1e-3) << r;
      } else if (f == "ref.hkl") {  // a reflection a line, at the position of the listing
        ASSERT_EQ(rows.size(), listed.size()) << text.substr(0, 3000);
        for (std::size_t r = 0; r < listed.size(); ++r)
          EXPECT_NEAR(rows[r].at(c.position_column), listed[r], 1e-3) << r;
      } else if (suite_testing::have_python_module("gemmi")) {
        EXPECT_EQ(suite_testing::python_check(
                      "import gemmi, sys\nb = gemmi.cif.read_file(sys.argv[1])[-1]\n"
                      "n = lambda t: gemmi.cif.as_number(b.find_value(t))\n"
                      "assert (n('_pd_meas_2theta_range_min'), n('_pd_meas_2theta_range_max')) == (100000, 1000000)\n",
                      suite_testing::scratch_file(f)),
                  "");
      }
    }
  }
}

// The profile-intensity file of a profile-matching phase, which Thermex reads
// as numbers between blanks: every point line whole, at its time of flight.
TEST_F(QvrunWideValues, ProfileIntensityFileOfAThousandMillionCounts) {
  std::string range = "100000.0 250.0 1000000.0 range of the simulation\n";
  for (int i = 0; i < 3601; ++i) range += i % 10 == 9 ? "100\n" : "100 ";
  Write("range.dat", range + "\n");
  Write("sim.pcr", tof_control_file("-3", "0", " 0", "0.5000E+11"));
  ASSERT_EQ(Run_Qvrun({"sim", "range.dat"}), 0) << Scratch("screen.log");
  std::string control = tof_control_file("-1", "0", " 0", "0.2500E+11");
  // Ipr -1 asks for the file; the phase by profile matching (Jbt 2), without its atoms
  replace(control, "   0   0   1   0   1   0   0   0   0   3", "  -1   0   1   0   1   0   0   0   0   3");
  replace(control, "   3   0   0 0.0 0.0 0.0   0   0", "   0   0   0 0.0 0.0 0.0   2   0");
  const std::string::size_type atoms = control.find("Sr     SR");
  ASSERT_NE(atoms, std::string::npos);
  control.erase(atoms, control.find("!-------> Profile") - atoms);
  Write("spr.pcr", control);
  ASSERT_EQ(Run_Qvrun({"spr", "sim.sim"}), 0) << Scratch("screen.log");
  const std::string spr = Scratch("spr.spr");
  ASSERT_FALSE(spr.empty());
  int points = 0;
  for (const std::vector<double>& row : numeric_lines(spr)) {
    if (row.size() != 11) continue;
    ++points;
    EXPECT_NEAR(row[8], 100000.0 + 250.0 * (row[1] - 1.0), 1e-3);  // the point's time of flight
    EXPECT_GT(row[5], 1.0e8);  // its variance, of some thousand million counts
  }
  EXPECT_GT(points, 20) << spr.substr(0, 2000);
}

// The calculated-profile file of the packed layout, whose readers hold to its
// widths, for an X-ray pattern of a thousand million counts: the intensities
// of its fields of seven columns in exponent form, each after a blank, the
// observed ones the simulated counts within the rounding of the field.
TEST_F(QvrunWideValues, PackedProfileOfAThousandMillionCounts) {
  Job job;
  job.dum = 1;
  Pattern& p = job.patterns[0];
  p.job = 2, p.data = "range.dat", p.thmin = 20.0, p.step = 0.05, p.thmax = 60.0, p.background = 1.0e6;
  job.phases = {Atom_At_Origin("P 4/m m m", "Ni", "NI", 0.3, 1.0 / 16.0, {3.0, 3.0, 4.0, 90, 90, 90})};
  job.phases[0].uvw = {0.0, 0.0, 0.01};
  job.phases[0].scale = 1.5e7;
  std::string control = Control_File(job);
  replace(control, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   3",
          "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   1");
  Write("big.pcr", control);
  Write("range.dat", "   20.0 0.05 60.0\n");
  ASSERT_EQ(Run_Qvrun({"big"}), 0) << Scratch("screen.log");
  expect_no_asterisks("big.prf");
  const std::vector<std::string> sim = lines_of(Scratch("big.sim"));
  std::vector<double> counts;
  for (std::size_t k = 1; k < sim.size(); ++k)
    for (const double c : numbers(sim[k])) counts.push_back(c);
  ASSERT_EQ(counts.size(), 801u);
  EXPECT_GT(*std::max_element(counts.begin(), counts.end()), 3.0e9);

  const std::vector<std::string> prf = lines_of(Scratch("big.prf"));
  ASSERT_GT(prf.size(), 5u);
  EXPECT_EQ(prf[1].substr(0, 4), "3111");
  float thmax = 0, thmin = 0, step = 0;
  ASSERT_EQ(runtime_format::read_formatted(prf[2], "(2F8.3,F8.5)", thmax, thmin, step), 0);
  EXPECT_EQ(std::vector<float>({thmax, thmin, step}), std::vector<float>({60.0f, 20.0f, 0.05f}));
  // the blocks of observed and calculated intensities, eight fields of
  // (F7.d,1X) a line after the counts of reflections
  std::vector<double> fields;
  std::size_t line = 5;
  for (; line < prf.size() && fields.size() < 2 * counts.size(); ++line) {
    ASSERT_EQ(prf[line].size() % 8, 7u) << prf[line];  // the last 1X dropped at the end of the record
    for (std::size_t at = 0; at < prf[line].size(); at += 8) {
      EXPECT_TRUE(at == 0 || prf[line][at - 1] == ' ') << prf[line];
      fields.push_back(number(prf[line].substr(at, 7)));
      float read = 0;  // as the plotters read the block, (8(F7.0,1X))
      ASSERT_EQ(runtime_format::read_formatted(prf[line].substr(at, 7), "(F7.0)", read), 0) << prf[line];
      EXPECT_FLOAT_EQ(read, static_cast<float>(fields.back()));
    }
  }
  ASSERT_EQ(fields.size(), 2 * counts.size());
  int exponent_fields = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // the rounding of the field: half a unit of its last digit, four digits
    // below 1e10 ("1.234E9"), three above ("1.23E10")
    const double rounding = counts[i] < 1.0e6 ? 0.5 : (counts[i] < 9.9995e9 ? 5e-4 : 5e-3) * counts[i];
    EXPECT_NEAR(fields[i], counts[i], rounding) << i;
    EXPECT_NEAR(fields[counts.size() + i], counts[i], 6.0 * std::sqrt(counts[i]) + rounding + 1.0) << i;
    exponent_fields += fields[i] >= 1.0e6;
  }
  EXPECT_GT(exponent_fields, 10);
}

// The listings of a time-of-flight refinement that takes a scale of 2.5E10
// to the simulation's 5E10, with a Sig-1 of 200000 and a background origin
// of 500000 microseconds, and of the simulation before it: no field of the
// listing, the summary, the run-parameter file or the screen fills with
// asterisks, the profile block of the run-parameter file keeps its columns,
// each value whole and after a blank, and the listings give the values it
// gives.
TEST_F(QvrunWideValues, ListingsOfATimeOfFlightRefinementGiveEveryValueWhole) {
  std::string range = "100000.0 250.0 1000000.0 range of the simulation\n";
  for (int i = 0; i < 3601; ++i) range += i % 10 == 9 ? "100\n" : "100 ";
  Write("range.dat", range + "\n");
  Write("sim.pcr", tof_control_file("-3", "0", " 0", "0.5000E+11"));
  ASSERT_EQ(Run_Qvrun({"sim", "range.dat"}, "sim.log"), 0) << Scratch("sim.log");
  // the scale refined from half the simulation's, the simulation as its data, Rpa 1
  std::string control = tof_control_file("-1", "0", " 0", "0.2500E+11");
  const std::size_t switches = control.find('\n', control.find("!Ipr Ppl")) + 1;
  control.replace(switches, control.find('\n', switches) - switches,
                  "   0   0   1   0   1   0   0   0   0   3   0   1   0   0   0   0   0");
  replace(control, "       0    !Number of refined parameters", "       1    !Number of refined parameters");
  replace(control, "\n  0  0.05  1.00", "\n  1  0.05  1.00");  // one cycle
  replace(control, "    0.00000     0.00     0.00     0.00     0.00     0.00\n!     Sig-2",
          "   11.00000     0.00     0.00     0.00     0.00     0.00\n!     Sig-2");
  Write("ref.pcr", control);
  ASSERT_EQ(Run_Qvrun({"ref", "sim.sim"}), 0) << Scratch("screen.log");

  // a field of asterisks is a run of three or more; the banner of the listings is no field
  for (const char* name : {"sim.out", "sim.sum", "sim.log", "ref.out", "ref.sum", "ref.rpa", "screen.log"}) {
    const std::vector<std::string> lines = lines_of(Scratch(name));
    ASSERT_FALSE(lines.empty()) << name;
    for (const std::string& line : lines) {
      const std::string text = line.substr(line.find_first_not_of(" =>") == std::string::npos ? line.size() : line.find_first_not_of(" =>"));
      const bool banner = text.find_first_not_of('*') == std::string::npos || (text.rfind("** ", 0) == 0 && text.ends_with(" **"));
      EXPECT_TRUE(banner || line.find("***") == std::string::npos) << name << ": " << line;
    }
  }

  // the profile block of the run-parameter file by its columns: "SCAL " 2F14.9, "HUVW " 6F9.4
  std::map<std::string, std::vector<double>> rpa;
  for (const std::string& line : lines_of(Scratch("ref.rpa"))) {
    const std::string key = line.substr(0, 5);
    const std::size_t width = key == "SCAL " ? 14 : key == "HUVW " ? 9 : 0;
    if (width != 0 && !rpa.contains(key)) rpa[key] = fixed_fields(line.substr(5), width);
  }
  // the refined scale: the simulation's, with a deviation
  ASSERT_EQ(rpa["SCAL "].size(), 2u);
  EXPECT_NEAR(rpa["SCAL "][0], 5.0e10, 5.0e7);
  EXPECT_GT(rpa["SCAL "][1], 0.0);
  EXPECT_EQ(rpa["HUVW "], (std::vector<double>{0.0, 0.0, 200000.0, 0.0, 0.0, 0.0}));

  // the values of the listing and the summary, each whole: the starting
  // values, the refined scale with its deviation as the run-parameter file gives them
  const std::string listing = Scratch("ref.out"), summary = Scratch("ref.sum");
  const auto after = [](const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? std::vector<double>{} : numbers(text.substr(at + label.size(), text.find('\n', at) - at - label.size()));
  };
  EXPECT_EQ(after(listing, " => Origin of polynomial at 2theta/TOF/E(KeV): "), (std::vector<double>{500000.0}));
  EXPECT_NEAR(after(listing, " => Overall scale factor: ").at(0), 2.5e10, 2e3);  // within the rounding of a 32-bit real
  EXPECT_NEAR(after(listing, "   -> Symbolic Name:       Scale_ph1_pat1").at(0), 2.5e10, 2e3);
  const std::vector<double> scale = after(summary, " => Overall scale factor : ");
  ASSERT_EQ(scale.size(), 2u);
  EXPECT_NEAR(scale[0], rpa["SCAL "][0], 1e-7 * scale[0]);
  EXPECT_NEAR(scale[1], rpa["SCAL "][1], 1e-7 * scale[0]);
  EXPECT_EQ(after(listing, " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: "), (std::vector<double>{0.0, 200000.0, 0.0}));
  const std::size_t sigmas = summary.find(" => T.O.F. FWHM sig-2,1,0: ");
  ASSERT_NE(sigmas, std::string::npos);
  EXPECT_EQ(numbers(lines_of(summary.substr(sigmas))[1]), (std::vector<double>{200000.0, 0.0}));
}

}  // namespace
