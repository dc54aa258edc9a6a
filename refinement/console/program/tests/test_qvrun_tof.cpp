// qvrun on a time-of-flight pattern of its own simulation: SrTiO3 (P m -3 m)
// in a backscattering bank at 154.46 degrees, back-to-back exponentials
// convoluted with a Gaussian, with counting noise; refined from a displaced
// start back to the simulated constants. The listing gives the detector
// angle as an angle and lists the large integrated intensities of such data
// in full; a start whose rise rate is far below zero ends the run at once
// with its message. A bank of many points shares its point loop out among
// threads with the same results. The contribution file of the phase keeps
// its numbers apart and holds the calculated pattern.

#include "qvrun_test_support.h"
#include "runtime_system.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

// The control file of one time-of-flight pattern (one-pattern layout), with
// the values of its @NAME@ places given by name.
std::string control_file(std::map<std::string, std::string> v) {
  std::string text = R"(COMM SrTiO3 in a backscattering bank
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
  @JOB@   9   1  -3   0   0   0   @DUM@   0   0   0   0   0   0   0   1   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!
!  Bkpos        Wdt    Iabscor for Pattern#  1
    5000.000    8.00     0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl    TOF-min      <Step>       TOF-max
 @NCY@  0.05  1.00  1.00  1.00  1.00   8000.0000      4.0000  17000.0000
!
       0    !Number of refined parameters
!
!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1
     0.000   @CZERO@   @DTT1@   @CDTT1@     0.000    0.00   154.460   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)
   @BACK@     0.000     0.000     0.000     0.000     0.000
     @CBACK@      0.00      0.00      0.00      0.00      0.00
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
    @CSCALE@     0.00     0.00     0.00     0.00     0.00
!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model
      0.000   @SIG1@      0.000      0.000      0.000      0.000      0.000   0
       0.00   @CSIG1@       0.00       0.00       0.00       0.00       0.00
!    Gam-2     Gam-1     Gam-0     LStr       LSiz
     0.000     0.000     0.000     0.000     0.000
      0.00      0.00      0.00      0.00      0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   3.900000   3.900000   3.900000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!      Pref1      Pref2        alph0       beta0       alph1       beta1
    0.000000    0.000000    0.000000    0.030000   @ALPH1@    0.005000
        0.00        0.00        0.00        0.00        0.00        0.00
!Absorption correction parameters
   0.00000    0.00   0.00000    0.00            ABS: ABSCOR1  ABSCOR2
)";
  for (const auto& [key, value] : v) {
    const std::string::size_type at = text.find(key);
    EXPECT_NE(at, std::string::npos) << key;
    if (at != std::string::npos) text.replace(at, key.size(), value);
  }
  return text;
}

// The simulated constants; the codes 0.00 fix a value, 1.00 refine it.
const std::map<std::string, std::string> Truth = {
    {"@JOB@", "-3"},         {"@DUM@", "1"},        {"@NCY@", " 1"},        {"@CZERO@", " 0.00"},  {"@DTT1@", "9000.000"},
    {"@CDTT1@", " 0.00"},    {"@BACK@", "2000.000"}, {"@CBACK@", "0.00"},   {"@SCALE@", "0.1000E+09"}, {"@CSCALE@", "0.00000"},
    {"@SIG1@", "200.000"},   {"@CSIG1@", "0.00"},   {"@ALPH1@", "0.600000"}};

class QvrunTof : public ::testing::Test {
 protected:
  static int Run(const std::vector<std::string>& arguments) {
    const suite_testing::in_scratch_dir here;
    int status = -1;
    EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, arguments, "screen.log", &status));
    return status;
  }
  static std::string Scratch(const std::string& name) { return read_file(suite_testing::scratch_path() / name); }
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(suite_testing::scratch_path() / name) << text;
  }
  // The control file of a simulation: the contribution file of its phase on
  // top of the background (Ipr 3, sim1.sub), the calculated pattern whole,
  // which the noise of the tests is drawn from.
  static std::string simulation(const std::string& control) {
    std::string text = control;
    const std::string switches = "   0   0   1   0   1   0   0   0   0   1   0";
    EXPECT_NE(text.find(switches), std::string::npos);
    if (text.find(switches) != std::string::npos)
      text.replace(text.find(switches), switches.size(), "   3   0   1   0   1   0   0   0   0   1   0");
    return text;
  }
  // The simulated pattern, sim.sim: the calculation runs over the range of a
  // stand-in data file in free format.
  void Simulate() {
    std::string range = "8000.0 4.0 17000.0 range of the simulation\n";
    for (int i = 0; i < 2251; ++i) range += i % 10 == 9 ? "100\n" : "100 ";
    Write("range.dat", range + "\n");
    Write("sim.pcr", simulation(control_file(Truth)));
    ASSERT_EQ(Run({"sim", "range.dat"}), 0) << Scratch("screen.log");
    ASSERT_TRUE(qvrun_test::Pin_Simulated_Noise("sim.sim", "sim1.sub"));
  }
  // A refinement of the simulated pattern from the values given.
  int Refine(std::map<std::string, std::string> start) {
    std::map<std::string, std::string> v = Truth;
    v["@JOB@"] = "-1", v["@DUM@"] = "0";
    for (const auto& [key, value] : start) v[key] = value;
    Write("tof.pcr", control_file(v));
    return Run({"tof", "sim.sim"});
  }
};

// A number of a line of the refined control file: the value in the given
// column of the line under the heading.
double value_under(const std::string& pcr, const std::string& heading, int column) {
  std::istringstream lines(pcr.substr(pcr.find(heading)));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  std::istringstream words(line);
  double x = 0;
  for (int i = 0; i <= column; ++i) words >> x;
  return x;
}

TEST_F(QvrunTof, SimulatedBankRefinesBackToItsConstants) {
  Simulate();
  ASSERT_EQ(Refine({{"@NCY@", "10"},
                    {"@CZERO@", " 1.00"},
                    {"@DTT1@", "8997.000"},
                    {"@CDTT1@", " 1.00"},
                    {"@BACK@", "1500.000"},
                    {"@CBACK@", "1.00"},
                    {"@SCALE@", "0.7000E+08"},
                    {"@CSCALE@", "1.00000"},
                    {"@SIG1@", "215.000"},
                    {"@CSIG1@", "1.00"}}),
            0)
      << Scratch("screen.log");
  const std::string pcr = Scratch("tof.pcr");
  EXPECT_NEAR(value_under(pcr, "!    Zero    Code      Dtt1", 2), 9000.0, 0.05) << pcr;
  EXPECT_NEAR(value_under(pcr, "!    Zero    Code      Dtt1", 6), 154.46, 1e-3) << "the bank angle is kept";
  EXPECT_NEAR(value_under(pcr, "!     Sig-2      Sig-1", 1), 200.0, 4.0);
  const std::string listing = Scratch("tof.out");
  EXPECT_NE(listing.find(" => T.O.F. 2theta average detector angle      :    154.460"), std::string::npos);
  // the reflection list: integrated intensities above 1e9 take the exponent
  // form of their columns, never asterisks
  const auto list = listing.find("   No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc");
  ASSERT_NE(list, std::string::npos) << listing;
  std::istringstream lines(listing.substr(list));
  static const std::regex row(R"(^ +\d+ +1 +-?\d+ +-?\d+ +-?\d+ +\d+ )");
  int rows = 0, exponent_rows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, row)) continue;
    ++rows;
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    if (line.find("E+") != std::string::npos) ++exponent_rows;
  }
  EXPECT_GT(rows, 10);
  EXPECT_GT(exponent_rows, 0);
  // chi2 of the converged fit: the counting noise
  static const std::regex r_factors(R"(=> R-Factors:\s+\S+\s+\S+\s+Chi2:\s+(\S+))");
  std::smatch m;
  const std::string screen = Scratch("screen.log");
  std::string chi2;
  for (std::sregex_iterator it(screen.begin(), screen.end(), r_factors), end; it != end; ++it) chi2 = (*it)[1];
  ASSERT_FALSE(chi2.empty()) << screen;
  EXPECT_LT(std::stod(chi2), 1.5);
}

// A rise rate far below zero makes every product of the rise overflow; the
// run ends before its first calculation, promptly, naming the rates, with a
// failure status.
TEST_F(QvrunTof, ARiseRateFarBelowZeroEndsTheRun) {
  Simulate();
  EXPECT_NE(Refine({{"@NCY@", " 3"}, {"@ALPH1@", "-2.0E+04"}, {"@CSCALE@", "1.00000"}}), 0);
  const std::string screen = Scratch("screen.log");
  EXPECT_NE(screen.find(" A rise or decay rate of the time-of-flight peaks is 0, negative or not finite"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Calculation for pattern"), std::string::npos) << screen;
}

// A bank of 9,001 points (steps of 1 microsecond), its peaks with a
// Lorentzian part, simulated and refined from a displaced start: one thread
// and eight give the same calculated profile and refined control file, byte
// for byte.
TEST_F(QvrunTof, OneAndEightThreadsGiveTheSameLargeBank) {
  const auto fine = [](std::map<std::string, std::string> v) {
    std::string text = control_file(std::move(v));
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"   8000.0000      4.0000  17000.0000", "   8000.0000      1.0000  17000.0000"},
          {"!    Gam-2     Gam-1     Gam-0     LStr       LSiz\n     0.000     0.000",
           "!    Gam-2     Gam-1     Gam-0     LStr       LSiz\n     0.000     4.000"}}) {
      const std::string::size_type at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  };
  std::string range = "8000.0 1.0 17000.0 range of the simulation\n";
  for (int i = 0; i < 9001; ++i) range += i % 10 == 9 ? "100\n" : "100 ";
  Write("range.dat", range + "\n");
  Write("sim.pcr", simulation(fine(Truth)));
  ASSERT_EQ(Run({"sim", "range.dat"}), 0) << Scratch("screen.log");
  ASSERT_TRUE(qvrun_test::Pin_Simulated_Noise("sim.sim", "sim1.sub"));
  std::map<std::string, std::string> start = Truth;
  start["@JOB@"] = "-1", start["@DUM@"] = "0", start["@NCY@"] = " 3";
  for (const auto& [key, value] : std::map<std::string, std::string>{{"@DTT1@", "8998.000"},  {"@CDTT1@", " 1.00"},
                                                                      {"@BACK@", "1800.000"}, {"@CBACK@", "1.00"},
                                                                      {"@SCALE@", "0.9000E+08"}, {"@CSCALE@", "1.00000"},
                                                                      {"@SIG1@", "210.000"},  {"@CSIG1@", "1.00"}})
    start[key] = value;
  std::string prf[2], pcr[2], screen[2];
  for (const int k : {0, 1}) {
    Write("tof.pcr", fine(start));
    setenv("QUARVEL_THREADS", k == 0 ? "1" : "8", 1);
    const int status = Run({"tof", "sim.sim"});
    unsetenv("QUARVEL_THREADS");
    ASSERT_EQ(status, 0) << Scratch("screen.log");
    prf[k] = Scratch("tof.prf"), pcr[k] = Scratch("tof.pcr"), screen[k] = Scratch("screen.log");
  }
  ASSERT_FALSE(prf[0].empty());
  EXPECT_TRUE(prf[0] == prf[1]) << "the calculated profiles differ";
  EXPECT_TRUE(pcr[0] == pcr[1]) << "the refined control files differ";
  EXPECT_NEAR(value_under(pcr[1], "!    Zero    Code      Dtt1", 2), 9000.0, 0.05) << pcr[1];
}

// A real bank: SrTiO3 at 5 K, 2,719 points read from a GSAS time-of-flight
// file, profile 9 with its Lorentzian part. The fixture's DIFC was refined
// with the cubic cell held at a = 3.900 A; with DIFC held there, the cell
// started 0.012 A off comes back to 3.900 A within its standard deviation,
// and the fit is that of the fixture.
TEST_F(QvrunTof, RealBankRefinesItsCellBack) {
  for (const char* file : {"srtio3_gem.pcr", "gem05984_bank2.gss"})
    fs::copy_file(fs::path(QVRUN_TEST_DATA) / file, suite_testing::scratch_path() / file);
  std::string pcr = Scratch("srtio3_gem.pcr");
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const std::string::size_type at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace(" 10  0.05", "  4  0.05");
  replace("4835.798   51.00", "4835.798    0.00");
  replace("   3.900000   3.900000   3.900000  90.000000  90.000000  90.000000   \n"
          "    0.00000    0.00000    0.00000",
          "   3.912000   3.912000   3.912000  90.000000  90.000000  90.000000   \n"
          "    1.00000    1.00000    1.00000");
  Write("srtio3_gem.pcr", pcr);
  ASSERT_EQ(Run({"srtio3_gem", "gem05984_bank2.gss"}), 0) << Scratch("screen.log");
  const double a = value_under(Scratch("srtio3_gem.pcr"), "!     a          b         c", 0);
  const std::string listing = Scratch("srtio3_gem.out");
  static const std::regex refined_a(R"(Cell_A_ph1_pat1\s+(\S+)\s+\( \+/-\s+(\S+) \))");
  std::string value, deviation;  // of the last cycle
  for (std::sregex_iterator it(listing.begin(), listing.end(), refined_a), end; it != end; ++it)
    value = (*it)[1], deviation = (*it)[2];
  ASSERT_FALSE(value.empty()) << listing;
  const double esd = std::stod(deviation);
  EXPECT_NEAR(std::stod(value), a, 1e-6);
  EXPECT_GT(esd, 0.0);
  EXPECT_LT(esd, 1e-3);
  EXPECT_NEAR(a, 3.900, esd);
  EXPECT_NE(Scratch("screen.log").find(" => R-Factors:   20.2      26.9     Chi2:  331."), std::string::npos)
      << Scratch("screen.log");
}

// The bank's constants from a resolution file (Res 5, ZD2TOF), the control
// file refining only the shift of dtt1 from 0: every cycle computes its
// peaks at the file's dtt1 plus the shift, and the file written shows that
// sum on its comment line.
TEST_F(QvrunTof, ResolutionFileConstantsStayUnderTheirShifts) {
  for (const char* file : {"srtio3_gem.pcr", "gem05984_bank2.gss"})
    fs::copy_file(fs::path(QVRUN_TEST_DATA) / file, suite_testing::scratch_path() / file);
  Write("bank.irf",
        "Resolution of a time-of-flight bank  ireso 5\n"
        "! the bank's constants, no instrumental widths\n"
        "TOFRG    2463.4375     7.0599   21652.2812\n"
        "ZD2TOF      0.00000  4835.79800     0.00000\n"
        "TWOTH     63.000\n"
        "SIGMA      0.00000     0.00000     0.00000\n"
        "GAMMA      0.00000     0.00000     0.00000\n"
        "ALFBE      0.00000     0.00000     0.00000     0.00000\n");
  std::string pcr = Scratch("srtio3_gem.pcr");
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const std::string::size_type at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("   0   0   0   0   0   0   0   1   0   0   1\n!\n", "   0   0   0   5   0   0   0   1   0   0   1\n!\nbank.irf\n");
  replace(" 10  0.05", "  3  0.05");
  replace("4835.798   51.00", "   0.000   51.00");
  Write("srtio3_gem.pcr", pcr);
  ASSERT_EQ(Run({"srtio3_gem", "gem05984_bank2.gss"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  std::istringstream lines(screen);
  int cycles = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find("=> R-Factors:") != std::string::npos) {
      ++cycles;
      EXPECT_LT(std::stod(line.substr(line.find("R-Factors:") + 10)), 21.0) << line;
    }
  EXPECT_EQ(cycles, 3) << screen;
  const std::string written = Scratch("srtio3_gem.pcr");
  const std::string comment = "(Only shifts are refined)\n!";
  const std::size_t at = written.find(comment);
  ASSERT_NE(at, std::string::npos) << written;
  std::istringstream sums(written.substr(at + comment.size()));
  double zero = 0, dtt1 = 0;
  sums >> zero >> dtt1;
  EXPECT_NEAR(dtt1, 4835.8, 0.1) << written;
}

// Rwp of the last agreement line of a run's screen.
double R_Wp(const std::string& screen) {
  const std::string::size_type at = screen.rfind("=> R-Factors:");
  if (at == std::string::npos) return 1e30;
  std::istringstream words(screen.substr(at + 13));
  double rp = 0, rwp = 1e30;
  words >> rp >> rwp;
  return rwp;
}

// A time-of-flight GSAS file whose one bank is numbered 2 (as data-reduction
// programs write a bank alone) is read as that bank, with a word in the
// listing, by a job of one pattern: the refinement is that of the same bank
// numbered 1, where the run stopped on "BANK number:  1 not found!". A file
// of two banks without a bank 1 names none to take and is still refused.
TEST_F(QvrunTof, AGsasFileOfOneBankNumbered2IsReadAsThatBank) {
  const std::string bank_1 = read_file(fs::path(QVRUN_TEST_DATA) / "gem05984_bank2.gss");
  std::string pcr = read_file(fs::path(QVRUN_TEST_DATA) / "srtio3_gem.pcr");
  ASSERT_NE(pcr.find(" 10  0.05"), std::string::npos);
  pcr.replace(pcr.find(" 10  0.05"), 9, "  2  0.05");
  const std::string::size_type bank_line = bank_1.find("\nBANK 1 ");
  ASSERT_NE(bank_line, std::string::npos);
  std::string bank_2 = bank_1;
  bank_2.replace(bank_line, 8, "\nBANK 2 ");
  std::map<std::string, std::string> profiles;
  for (const auto& [name, data] : {std::pair{"bank1.gss", bank_1}, std::pair{"bank2.gss", bank_2}}) {
    SCOPED_TRACE(name);
    Write(name, data);
    Write("srtio3_gem.pcr", pcr);
    ASSERT_EQ(Run({"srtio3_gem", name}), 0) << Scratch("screen.log");
    profiles[name] = Scratch("srtio3_gem.prf");
    const std::string note = std::string(" => ") + name + ": The file holds one bank, bank 2 (line 2), and no bank 1: "
                             "bank 2 is read\n";
    EXPECT_EQ(Scratch("srtio3_gem.out").find(note) != std::string::npos, std::string(name) == "bank2.gss");
  }
  EXPECT_EQ(profiles["bank2.gss"], profiles["bank1.gss"]);
  // banks 2 and 3, and no bank 1
  const std::string data = bank_1.substr(bank_line + 1);
  Write("banks23.gss", bank_2 + "\n" + std::string("BANK 3 ") + data.substr(7));
  Write("srtio3_gem.pcr", pcr);
  EXPECT_NE(Run({"srtio3_gem", "banks23.gss"}), 0);
  EXPECT_NE(Scratch("screen.log").find("BANK number:  1 not found!"), std::string::npos) << Scratch("screen.log");
}

// The exported table's bank header gives the bank's angle as read, whether
// or not the control file is rewritten before it (the rewrite puts the
// angle back in place of the 2 sin(theta) the run works with).
TEST_F(QvrunTof, TheExportedTableGivesTheBankAngle) {
  fs::copy_file(fs::path(QVRUN_TEST_DATA) / "gem05984_bank2.gss", suite_testing::scratch_path() / "gem05984_bank2.gss");
  const std::string original = read_file(fs::path(QVRUN_TEST_DATA) / "srtio3_gem.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   3  12";
  ASSERT_NE(original.find(flags), std::string::npos);
  for (const char* pcr_flag : {"0", "1"}) {
    SCOPED_TRACE(std::string("Pcr ") + pcr_flag);
    std::string pcr = original;
    pcr.replace(pcr.find(flags), flags.size(), std::string("   0   0   1   0   ") + pcr_flag + "   0   4   0   0   3  12");
    pcr.replace(pcr.find(" 10  0.05"), 9, "  1  0.05");
    Write("srtio3_gem.pcr", pcr);
    ASSERT_EQ(Run({"srtio3_gem", "gem05984_bank2.gss"}), 0) << Scratch("screen.log");
    const std::string irf = Scratch("TOF_irf_file.irf");
    EXPECT_NE(irf.find("!     TOF-TWOTH of the bank\nTWOTH      63.000\n"), std::string::npos) << irf;
  }
}

// The contribution file of the phase (Ipr 2) of a bank on a constant step
// heads its points with the range, its three numbers apart for a reader of
// blank-separated numbers at the times of flight of 10000 microseconds and
// more (18000.0000 ran into the step, "2500.0000  4.00000018000.0000"); its
// counts, ten to a line, likewise once they reach 10^7 and fill their 8
// columns; a line of counts that fit keeps those columns. A bank of varying
// steps gives each point's time of flight and contribution apart.
TEST_F(QvrunTof, ThePhaseContributionFileKeepsItsNumbersApart) {
  const struct {
    double first, step, last;
  } banks[] = {{2500, 4, 18000}, {20000, 20, 120000}};
  for (const auto& bank : banks) {
    SCOPED_TRACE(bank.last);
    const int points = static_cast<int>(std::lround((bank.last - bank.first) / bank.step)) + 1;
    std::ostringstream range;
    range << bank.first << " " << bank.step << " " << bank.last << " range of the simulation\n";
    for (int i = 0; i < points; ++i) range << (i % 10 == 9 ? "100\n" : "100 ");
    Write("range.dat", range.str() + "\n");
    std::string pcr = control_file(Truth);
    const std::string flags = "Hkl Fou Sho Ana\n   0", span = "8000.0000      4.0000  17000.0000";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    ASSERT_NE(pcr.find(span), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(), "Hkl Fou Sho Ana\n   2");
    std::ostringstream given;
    given << std::fixed << std::setprecision(4) << bank.first << "      " << bank.step << "  " << bank.last;
    pcr.replace(pcr.find(span), span.size(), given.str());
    Write("sub.pcr", pcr);
    ASSERT_EQ(Run({"sub", "range.dat"}), 0) << Scratch("screen.log");
    std::istringstream file(Scratch("sub1.sub"));
    std::string head;
    ASSERT_TRUE(std::getline(file, head));
    std::istringstream words(head);
    double first = 0, step = 0, last = 0;
    std::string mark;
    ASSERT_TRUE(words >> first >> step >> last >> mark) << head;
    EXPECT_EQ(first, bank.first) << head;
    EXPECT_EQ(step, bank.step) << head;
    EXPECT_EQ(last, bank.last) << head;
    EXPECT_EQ(mark, "!") << head;
    int counts = 0, large = 0;
    for (std::string line; std::getline(file, line);) {
      std::istringstream values(line);
      int n = 0;
      bool wide = false;
      for (std::string value; values >> value; ++n) {
        ASSERT_EQ(value.find_first_not_of("-0123456789"), std::string::npos) << line;
        wide = wide || value.size() >= 8;
      }
      large += wide;
      counts += n;
      if (!wide) {
        EXPECT_EQ(line.size(), static_cast<std::size_t>(8 * n)) << line;
      }
    }
    EXPECT_EQ(counts, points);
    if (bank.last == 18000) {
      EXPECT_GT(large, 0) << "a line of counts of 10^7 and more";
    }
  }
  // A real bank of varying steps: a line a point, its time of flight and
  // contribution apart where the contribution reaches 10^8 (the peaks of
  // SrTiO3 near 10900 microseconds, which ran into the time of flight).
  fs::copy_file(fs::path(QVRUN_TEST_DATA) / "gem05984_bank2.gss", suite_testing::scratch_path() / "gem05984_bank2.gss",
                fs::copy_options::overwrite_existing);
  std::string pcr = read_file(fs::path(QVRUN_TEST_DATA) / "srtio3_gem.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   3  12";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   2   0   1   0   1   0   4   0   0   3  12");
  Write("srtio3_gem.pcr", pcr);
  ASSERT_EQ(Run({"srtio3_gem", "gem05984_bank2.gss"}), 0) << Scratch("screen.log");
  std::istringstream file(Scratch("srtio3_gem1.sub"));
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  EXPECT_EQ(line.rfind("! Phase No:   1 SrTiO3", 0), 0u) << line;
  int points = 0, large = 0;
  double last = 0;
  while (std::getline(file, line)) {
    std::istringstream values(line);
    double tof = 0, contribution = 0;
    std::string more;
    ASSERT_TRUE(values >> tof >> contribution) << line;
    EXPECT_FALSE(values >> more) << line;
    EXPECT_GT(tof, last) << line;
    last = tof;
    large += contribution >= 1.0e8;
    ++points;
  }
  EXPECT_EQ(points, 2719);
  EXPECT_GT(large, 0);
}

// The contribution file of the one phase of a simulated bank on top of its
// background (Ipr 3) holds at every point the calculated pattern of the
// profile file, to the rounding of the two files: the peaks' exponential
// tails reach beyond Wdt widths there (the file stopped each peak at Wdt
// widths, 43 counts short at 8292 microseconds of peaks of 10^4 counts),
// and counts of 2^31 and more (peaks of 2.2e9 counts) are written whole
// (they were written 2147483647). The profile file's columns are the counts
// times a power of ten, 1e-4 for the large peaks.
TEST_F(QvrunTof, ThePhaseContributionFileHoldsTheCalculatedPattern) {
  const int points = 3876;  // 2500 to 18000 microseconds in steps of 4
  std::ostringstream range;
  range << "2500 4 18000 range of the simulation\n";
  for (int i = 0; i < points; ++i) range << (i % 10 == 9 ? "100\n" : "100 ");
  Write("range.dat", range.str() + "\n");
  for (const char* scale : {"0.1000E+06", "0.5000E+09"}) {
    SCOPED_TRACE(scale);
    std::map<std::string, std::string> v = Truth;
    v["@SCALE@"] = scale;
    std::string pcr = control_file(v);
    const std::string flags = "Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n   0",
                      span = "8000.0000      4.0000  17000.0000";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags) + flags.size() - 1, 1, "3");
    pcr.replace(pcr.find(span), span.size(), "2500.0000      4.0000  18000.0000");
    Write("sub.pcr", pcr);
    ASSERT_EQ(Run({"sub", "range.dat"}), 0) << Scratch("screen.log");
    std::istringstream file(Scratch("sub1.sub"));
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    std::vector<double> counts;
    for (double c = 0; file >> c;) counts.push_back(c);
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(points));
    // the calculated pattern of the profile file: T.O.F., Yobs, Ycal, ... in columns parted by tabs
    std::istringstream prf(Scratch("sub.prf"));
    while (std::getline(prf, line) && line.rfind(" T.O.F.\t", 0) != 0) {
    }
    std::vector<double> ycal;
    int decimals = 0;
    for (int i = 0; i < points && std::getline(prf, line); ++i) {
      std::istringstream fields(line);
      std::string x, yobs, yc;
      ASSERT_TRUE(std::getline(fields, x, '\t') && std::getline(fields, yobs, '\t') && std::getline(fields, yc, '\t'))
          << line;
      ycal.push_back(std::stod(yc));
      decimals = static_cast<int>(yc.size() - yc.find('.') - 1);
    }
    ASSERT_EQ(ycal.size(), counts.size());
    const double to_prf = std::string(scale) == "0.1000E+06" ? 1.0 : 1.0e-4;
    for (std::size_t i = 0; i < counts.size(); ++i)
      ASSERT_NEAR(counts[i] * to_prf, ycal[i], 0.5 * to_prf + 0.5 * std::pow(10.0, -decimals) + 2e-7 * ycal[i])
          << "at " << 2500 + 4 * i << " microseconds";
    const double highest = *std::max_element(counts.begin(), counts.end());
    if (to_prf < 1.0) {
      EXPECT_GT(highest, 2147483648.0);
      EXPECT_EQ(std::count(counts.begin(), counts.end(), 2147483647.0), 0);
    }
  }
}

// The table exported by a calculated pattern gives each reflection's Gaussian variance, Sig-1 d^2
// of the simulated bank (Sig-2 and Sig-0 zero), as a refinement's table does.
TEST_F(QvrunTof, TheExportedTableOfACalculationGivesTheVariance) {
  Simulate();
  std::istringstream exported(Scratch("TOF_irf_file.irf"));
  std::string line;
  while (std::getline(exported, line) && line.rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) != 0) {
  }
  int rows = 0;
  while (std::getline(exported, line) && line != "END") {
    std::istringstream values(line);
    double d = 0, sigma2 = -1;
    ASSERT_TRUE(values >> d >> sigma2) << line;
    EXPECT_NEAR(sigma2, 200.0 * d * d, 2e-5 * 200.0 * d * d + 1e-5) << line;
    ++rows;
  }
  EXPECT_GT(rows, 10) << Scratch("TOF_irf_file.irf");
}

// The resolution file that a refinement without one exports (its look-up
// table of sigma^2, gamma, alpha, beta and shift against d, the count of its
// rows on its LIST line) serves a later run as its instrument as it stands:
// with every peak-shape parameter of the phase at zero the bank refines to
// the agreement of the first run. The profile it names (NPROF) is the
// phase's to give, which the later run's listing says.
TEST_F(QvrunTof, TheExportedResolutionTableServesALaterRun) {
  for (const char* file : {"srtio3_gem.pcr", "gem05984_bank2.gss"})
    fs::copy_file(fs::path(QVRUN_TEST_DATA) / file, suite_testing::scratch_path() / file);
  ASSERT_EQ(Run({"srtio3_gem", "gem05984_bank2.gss"}), 0) << Scratch("screen.log");
  const double first = R_Wp(Scratch("screen.log"));
  const std::string table = Scratch("TOF_irf_file.irf");
  ASSERT_NE(table.find("\nLIST_SIG_GAM_ALF_BET_SHIFT"), std::string::npos) << table;
  Write("bank.irf", table);
  std::string pcr = Scratch("srtio3_gem.pcr");
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const std::string::size_type at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from << "\n" << pcr;
    pcr.replace(at, from.size(), to);
  };
  replace("   0   0   0   0   0   0   0   1   0   0   1\n!\n", "   0   0   0   5   0   0   0   1   0   0   1\n!\nbank.irf\n");
  // the widths, rise and decay of the phase and the bank's Dtt1 all come from
  // the file: the two lines under each of these comment lines become zeros
  const auto zero_lines_under = [&pcr](const std::string& comment, const std::string& values, const std::string& codes) {
    const std::string::size_type at = pcr.find(comment);
    ASSERT_NE(at, std::string::npos) << comment;
    const std::string::size_type from = pcr.find('\n', at) + 1;
    const std::string::size_type second = pcr.find('\n', from) + 1;
    const std::string::size_type to = codes.empty() ? second : pcr.find('\n', second) + 1;
    pcr.replace(from, to - from, values + "\n" + (codes.empty() ? "" : codes + "\n"));
  };
  zero_lines_under("!     Sig-2      Sig-1      Sig-0",
                   "      0.000      0.000      0.000      0.000      0.000      0.000      0.000   0",
                   "       0.00       0.00       0.00       0.00       0.00       0.00       0.00");
  zero_lines_under("!    Gam-2     Gam-1     Gam-0", "     0.000     0.000     0.000     0.000     0.000",
                   "      0.00      0.00      0.00      0.00      0.00");
  zero_lines_under("alph0       beta0       alph1       beta1",
                   "    0.000000    0.000000    0.000000    0.000000    0.000000    0.000000",
                   "        0.00        0.00        0.00        0.00        0.00        0.00");
  zero_lines_under("2ThetaBank  -> Patt# 1", "     0.000    0.00     0.000    0.00     0.000    0.00    63.000", "");
  Write("list.pcr", pcr);
  ASSERT_EQ(Run({"list", "gem05984_bank2.gss"}), 0) << Scratch("screen.log") << pcr;
  const double second = R_Wp(Scratch("screen.log"));
  EXPECT_LT(second, first * 1.05) << Scratch("screen.log");
  // its profile line names the profile that reads the table, which the phase's Npr gives the run
  EXPECT_NE(table.find("\nNPROF   9\n"), std::string::npos);
  EXPECT_NE(Scratch("list.out").find(" => Not used for this pattern: NPROF (the control file gives the profile function)"),
            std::string::npos);
}

}  // namespace
