// qvrun on calculated time-of-flight patterns of silicon in a bank at 145
// degrees, each value that a job gives checked for reaching the peaks:
// - the instrumental values of a resolution file (Res 5: ZD2TOF, ZD2TOT,
//   SIGMA, GAMMA, ALFBE, ALFBT and a lookup list) give the pattern that the
//   same values give in the control file, whole in either or half in each,
//   and the rewritten control file shows the sums beside "Instr. par. +
//   shifts"; a file without TWOTH leaves the control file's bank; a value
//   that the phase's profile does not take, and what the reader passes over
//   or sorts, the listing names;
// - peaks of slow exponentials, or of the terms that the reflection lists
//   leave out of their widths, that reach the range from outside it are
//   generated, and a decay that reaches TOF-min from every d-spacing stops
//   the run saying so;
// - each value of the pattern, phase and profile lines of profiles 7, 9, 10
//   and 13, changed alone, moves the listed widths, exponentials, positions,
//   corrections or the calculated profile as an evaluation of its formula
//   apart from the program says, or the listing says that it is not used;
// - the listing apportions each peak over the window the pattern forms it on,
//   its slow exponential tails and the zero of a resolution file included;
// - a refinement whose widths and exponentials come from the resolution file
//   alone runs back to the simulated values.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using namespace qvrun_test;
using Values = std::map<std::string, double>;

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;

// ------------------------------------------------------------------ the job

// The values of a job of profile npr: silicon, the bank's constants, and
// widths and exponentials of a backscattering bank in the form of the profile.
Values job_values(int npr) {
  Values v = {{"Npr", npr},      {"Res", 0},        {"Nor", 0},        {"Iabscor", 0},   {"Bkpos", 5000},
              {"Wdt", 8},        {"TOF-min", 3000}, {"Step", 5},       {"TOF-max", 19000},
              {"Zero", 0},       {"Dtt1", 7463.21}, {"Dtt2", 0},       {"2ThetaBank", 145},
              {"Zerot", 0},      {"Dtt1t", 7400},   {"Dtt2t", 0},      {"x-cross", 1.2}, {"Width", 5},
              {"Back0", 100},    {"Back1", 0},
              {"Scale", 20},      {"Extinc", 0},     {"Bov", 0},        {"Str1", 0},      {"Str2", 0},
              {"Str3", 0},       {"Strain-Model", 0},
              {"Sig-2", 0},      {"Sig-1", 12.5},   {"Sig-0", 0},      {"Xt", 0},        {"Yt", 0},
              {"Z1", 0},         {"Z0", 0},         {"Size-Model", 0},
              {"Gam-2", 0},      {"Gam-1", 1.2},    {"Gam-0", 0},      {"LStr", 0},      {"LSiz", 0},
              {"a", 5.431},      {"Pref1", 0},      {"Pref2", 0},
              {"alph0", 0},      {"beta0", 0.029},  {"alph1", 0.21},   {"beta1", 0.0045},
              {"alph0t", 0},     {"beta0t", 0},     {"alph1t", 0},     {"beta1t", 0},
              {"S_L", 0},        {"D_L", 0},        {"ABSCOR1", 0},    {"ABSCOR2", 0}};
  if (npr == 7) v["beta0"] = v["alph1"] = v["beta1"] = 0;
  if (npr == 13) v["alph0"] = 0.5, v["beta0"] = 30, v["alph1"] = 1.0, v["beta1"] = 30;  // beta1 holds Kappa (meV)
  if (npr == 10) {
    v["alph0"] = 0, v["beta0"] = 30, v["alph1"] = 2.0, v["beta1"] = 5;
    v["alph0t"] = 3, v["beta0t"] = 40, v["alph1t"] = 0.5, v["beta1t"] = 5;
  }
  return v;
}

// The control file of the job (one-pattern layout), with the resolution file
// named when Res is not 0. Besides the values: "Job" (-3, a calculated
// pattern, when not given), "Dum", "NCY", and the codeword of a value as
// "code NAME" (0 when not given).
std::string tof_control(const Values& v, const std::string& irf) {
  const auto get = [&](const std::string& name, double otherwise) {
    const auto at = v.find(name);
    return at == v.end() ? otherwise : at->second;
  };
  const auto f = [&](const char* name, int decimals = 5, int width = 12) { return Fixed(v.at(name), decimals, width); };
  const auto i = [&](const char* name, int width = 4) { return Fixed(v.at(name), 0, width); };
  const auto c = [&](const char* name, int width = 12) { return Fixed(get(std::string("code ") + name, 0), 2, width); };
  const int npr = static_cast<int>(v.at("Npr"));
  std::ostringstream s;
  s << "COMM Silicon in a backscattering bank\n"
    << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" << Fixed(get("Job", -3), 0, 4)
    << i("Npr") << "   1  -3   0   0" << i("Nor") << Fixed(get("Dum", 0), 0, 4) << "   0   0   0" << i("Res")
    << "   0   0   0   1   0   0   1\n!\n";
  if (v.at("Res") != 0) s << irf << "\n";
  s << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
    << "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n!\n"
    << "!  Bkpos        Wdt    Iabscor for Pattern#  1\n" << f("Bkpos", 3) << f("Wdt", 3, 8) << i("Iabscor", 6)
    << "\n!\n!NCY  Eps  R_at  R_an  R_pr  R_gl    TOF-min      <Step>       TOF-max\n" << Fixed(get("NCY", 1), 0, 3)
    << "  0.10  1.00  1.00  1.00  1.00" << f("TOF-min", 4) << f("Step", 4) << f("TOF-max", 4) << "\n!\n"
    << "       0    !Number of refined parameters\n!\n"
    << "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1\n"
    << f("Zero", 4) << c("Zero", 8) << f("Dtt1", 4) << c("Dtt1", 8) << f("Dtt2", 4) << c("Dtt2", 8)
    << f("2ThetaBank", 4) << "   0\n";
  if (npr == 10)
    s << "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code\n" << f("Zerot", 4, 14)
      << f("Dtt1t", 4, 14) << f("Dtt2t", 4, 14) << f("x-cross", 4, 14) << f("Width", 4, 14) << "\n"
      << c("Zerot", 14) << c("Dtt1t", 14) << c("Dtt2t", 14) << c("x-cross", 14) << c("Width", 14) << "\n";
  s << "!   Background coefficients/codes  for Pattern#  1\n" << f("Back0", 3) << f("Back1", 3)
    << "       0.000       0.000       0.000       0.000\n" << c("Back0") << c("Back1")
    << "        0.00        0.00        0.00        0.00\n       0.000       0.000       0.000       0.000       0.000"
    << "       0.000\n        0.00        0.00        0.00        0.00        0.00        0.00\n"
    << "!-------------------------------------------------------------------------------\n"
    << "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
    << "!-------------------------------------------------------------------------------\nSilicon\n!\n"
    << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    << "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0" << i("Npr") << "   0\n!\n"
    << "F d -3 m                 <--Space group symbol\n"
    << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    << "Si     SI      0.12500  0.12500  0.12500  0.40000   0.04167   0   0   0    0\n"
    << "                  0.00     0.00     0.00     0.00     0.00\n"
    << "!-------> Profile Parameters for Pattern #  1\n"
    << "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model\n" << f("Scale") << f("Extinc")
    << f("Bov") << f("Str1") << f("Str2") << f("Str3") << i("Strain-Model", 8) << "\n" << c("Scale") << c("Extinc")
    << c("Bov") << c("Str1") << c("Str2") << c("Str3") << "\n"
    << "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model\n" << f("Sig-2")
    << f("Sig-1") << f("Sig-0") << f("Xt") << f("Yt") << f("Z1") << f("Z0") << i("Size-Model") << "\n" << c("Sig-2")
    << c("Sig-1") << c("Sig-0") << c("Xt") << c("Yt") << c("Z1") << c("Z0") << "\n"
    << "!    Gam-2     Gam-1     Gam-0     LStr       LSiz\n" << f("Gam-2") << f("Gam-1") << f("Gam-0") << f("LStr")
    << f("LSiz") << "\n" << c("Gam-2") << c("Gam-1") << c("Gam-0") << c("LStr") << c("LSiz") << "\n"
    << "!     a          b         c        alpha      beta       gamma      #Cell Info\n" << f("a", 6) << f("a", 6)
    << f("a", 6) << "   90.000000   90.000000   90.000000\n" << c("a") << c("a")
    << c("a") << "        0.00        0.00        0.00\n"
    << (npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                  : "!      Pref1      Pref2        alph0       beta0       alph1       beta1")
    << (npr == 7 ? "        S_L        D_L\n" : "\n") << f("Pref1", 6) << f("Pref2", 6) << f("alph0", 6)
    << f("beta0", 6) << f("alph1", 6) << f("beta1", 6);
  if (npr == 7) s << f("S_L", 6) << f("D_L", 6);
  s << "\n" << c("Pref1") << c("Pref2") << c("alph0") << c("beta0") << c("alph1") << c("beta1");
  if (npr == 7) s << c("S_L") << c("D_L");
  s << "\n";
  if (npr == 10)
    s << "!     alph0t      beta0t      alph1t      beta1t\n" << f("alph0t", 6) << f("beta0t", 6) << f("alph1t", 6)
      << f("beta1t", 6) << "\n" << c("alph0t") << c("beta0t") << c("alph1t") << c("beta1t") << "\n";
  if (npr != 7)
    s << "!Absorption correction parameters\n" << f("ABSCOR1", 5, 10) << c("ABSCOR1", 8) << f("ABSCOR2", 5, 10)
      << c("ABSCOR2", 8) << "            ABS: ABSCOR1  ABSCOR2\n";
  return s.str();
}

// The instrumental values of a resolution file by their control-file names,
// laid out on its keyword lines (TWOTH when the values give 2ThetaBank).
std::string resolution_file(const Values& r, const std::string& more = {}) {
  const auto g = [&](const char* name) {
    const auto at = r.find(name);
    return Fixed(at == r.end() ? 0.0 : at->second, 6, 14);
  };
  return "Silicon bank  ireso 5\n! instrumental constants of the bank\n" +
         (r.contains("2ThetaBank") ? "TWOTH " + g("2ThetaBank") + "\n" : std::string()) + "ZD2TOF" + g("Zero") +
         g("Dtt1") + g("Dtt2") + "\nZD2TOT" + g("Zerot") + g("Dtt1t") + g("Dtt2t") + g("x-cross") + g("Width") +
         "\nSIGMA " + g("Sig-2") + g("Sig-1") + g("Sig-0") + "\nGAMMA " + g("Gam-2") + g("Gam-1") + g("Gam-0") +
         "\nALFBE " + g("alph0") + g("beta0") + g("alph1") + g("beta1") + "\nALFBT " + g("alph0t") + g("beta0t") +
         g("alph1t") + g("beta1t") + "\n" + more;
}

// A line of the listing's final reflection list of a calculated time-of-flight
// pattern: HwG is there the Gaussian variance, and CORR the correction
// factor times the multiplicity and the Lorentz factor d^4 sin(theta).
struct Tof_Reflection {
  int h = 0, k = 0, l = 0, mult = 0;
  double hw = 0, position = 0, icalc = 0, iobs = 0, sig2 = 0, gamma = 0, eta = 0, d = 0, alpha = 0, beta = 0, corr = 0;
};

std::vector<Tof_Reflection> tof_reflections(const std::string& listing) {
  const std::string heading = "   No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc";
  std::vector<Tof_Reflection> list;
  std::istringstream lines(listing.substr(std::min(listing.find(heading), listing.size())));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Pattern#") != std::string::npos && !list.empty()) break;  // the next pattern or phase
    std::istringstream w(line);
    Tof_Reflection r;
    int number = 0, code = 0;
    double sigma = 0;
    if (w >> number >> code >> r.h >> r.k >> r.l >> r.mult >> r.hw >> r.position >> r.icalc >> r.iobs >> sigma >>
        r.sig2 >> r.gamma >> r.eta >> r.d >> r.alpha >> r.beta >> r.corr)
      list.push_back(r);
  }
  return list;
}

struct Tof_Run {
  int status = -1;
  std::string listing, screen, pcr, prf, summary;
  std::vector<Profile_Point> points;
  std::vector<double> marks;
  std::vector<Tof_Reflection> reflections;
};

// Runs the job CODE.pcr of the values (and its resolution file CODE.irf when
// Res is not 0) over the range of range.dat.
Tof_Run run_tof(const std::string& code, const Values& v, const std::string& irf = {}) {
  std::ofstream(suite_testing::scratch_file("range.dat"))
      << Fixed(v.at("TOF-min"), 4, 12) << Fixed(v.at("Step"), 4, 10) << Fixed(v.at("TOF-max"), 4, 12) << "\n";
  if (v.at("Res") != 0) std::ofstream(suite_testing::scratch_file(code + ".irf")) << irf;
  std::ofstream(suite_testing::scratch_file(code + ".pcr")) << tof_control(v, code + ".irf");
  Tof_Run run;
  run.status = Run_Qvrun({code, "range.dat"});
  run.screen = Scratch("screen.log");
  run.listing = Scratch(code + ".out");
  run.pcr = Scratch(code + ".pcr");
  run.prf = Scratch(code + ".prf");
  run.summary = Scratch(code + ".sum");
  run.points = Profile_Points(run.prf);
  run.marks = Profile_Marks(run.prf);
  run.reflections = tof_reflections(run.listing);
  return run;
}

// ------------------------------------------------------------ the formulas

// What the formulas of the time-of-flight profiles give for a reflection at
// d: the Gaussian variance, the Lorentzian FWHM, the rise and decay rates,
// the position before the zero and Dtt2 terms, the peak time and the
// correction factor (displacement and, for Iabscor 3, absorption). SL_I,
// when given, is the position term of a lookup list.
struct Tof_Peak {
  double sig2 = 0, gamma = 0, alpha = 0, beta = 0, position = 0, time = 0, corr = 1, fwhm = 0;
};

// The Thompson-Cox-Hastings FWHM of a Gaussian and a Lorentzian FWHM.
double tch_fwhm(double hg, double hl) {
  if (hl <= 0.001) return hg;
  return std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                      4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                  0.2);
}

Tof_Peak tof_peak(const Values& v, double d) {
  const auto at = [&](const char* name) { return v.at(name); };
  const int npr = static_cast<int>(at("Npr"));
  const double sin_bank = std::sin(0.5 * at("2ThetaBank") * Degree), lambda = 2.0 * sin_bank * d;
  Tof_Peak k;
  k.sig2 = at("Sig-0") + d * d * (at("Sig-1") + (at("Sig-2") + at("Z1")) * d * d);
  k.gamma = at("Gam-0") + d * (at("Gam-1") + at("LStr")) + d * d * at("Gam-2");
  k.position = at("Dtt1") * d + (v.contains("SL_I") ? at("SL_I") : 0.0);
  k.time = at("Zero") + k.position + at("Dtt2") * d * d;
  if (npr == 9) {
    k.alpha = at("alph0") + at("alph1") / d;
    k.beta = at("beta0") + at("beta1") / std::pow(d, 4);
  } else if (npr == 13) {
    k.alpha = 1.0 / (at("alph0") + at("alph1") * lambda);
    k.beta = 1.0 / at("beta0");
  } else if (npr == 10) {
    const double n = 0.5 * std::erfc(at("Width") * (at("x-cross") - 1.0 / d));
    const double te = at("Zero") + at("Dtt1") * d, tt = at("Zerot") - at("Dtt2t") / d + at("Dtt1t") * d;
    k.position = k.time = n * te + (1 - n) * tt;
    k.alpha = 1.0 / (n * (at("alph0") + at("alph1") * d) + (1 - n) * (at("alph0t") - at("alph1t") / d));
    k.beta = 1.0 / (n * (at("beta0") + at("beta1") * d) + (1 - n) * (at("beta0t") - at("beta1t") / d));
  }
  k.corr = std::exp(-2.0 * at("Bov") / (4.0 * d * d));
  if (at("Iabscor") == 3) k.corr *= std::exp(-at("ABSCOR1") * lambda - at("ABSCOR2") * lambda * lambda);
  k.fwhm = tch_fwhm(std::sqrt(8.0 * std::log(2.0) * k.sig2), k.gamma);
  return k;
}

// The listing and the marks of the calculated profile against the formulas:
// every listed reflection, and the mark of each. Empty when all agree.
std::string against_formulas(const Tof_Run& run, const Values& v) {
  std::ostringstream out;
  const auto near = [](double x, double y, double absolute, double relative) {
    return std::abs(x - y) <= absolute + relative * std::abs(y);
  };
  if (run.reflections.size() < 20) out << "only " << run.reflections.size() << " reflections listed\n";
  if (run.marks.size() != run.reflections.size())
    out << run.marks.size() << " marks for " << run.reflections.size() << " reflections\n";
  for (std::size_t n = 0; n < run.reflections.size(); ++n) {
    const Tof_Reflection& r = run.reflections[n];
    const double d = v.at("a") / std::sqrt(double(r.h * r.h + r.k * r.k + r.l * r.l));
    const Tof_Peak k = tof_peak(v, d);
    const auto check = [&](const char* what, double listed, double formula, double absolute, double relative) {
      if (!near(listed, formula, absolute, relative))
        out << "(" << r.h << " " << r.k << " " << r.l << ") d " << d << ": " << what << " " << listed << ", formula "
            << formula << "\n";
    };
    if (v.at("Npr") != 13) {  // the listing gives the widths of profiles 7, 9 and 10
      check("sigma^2", r.sig2, k.sig2, 1.5e-3, 2e-5);
      check("gamma", r.gamma, k.gamma, 1.5e-3, 2e-5);
    }
    check("FWHM", r.hw, k.fwhm, 1.5e-3, 2e-4);
    check("alpha", r.alpha, k.alpha, 2e-6, 2e-5);
    check("beta", r.beta, k.beta, 2e-6, 2e-5);
    check("position", r.position, k.position, 2e-3, 3e-7);
    // (the formulas leave out the preferred orientation, the extinction and the absorption of a plate or a cylinder)
    if (v.at("Pref1") == 0 && v.at("Pref2") == 0 && v.at("Extinc") == 0 && (v.at("Iabscor") == 0 || v.at("Iabscor") == 3))
      check("CORR", r.corr, k.corr * r.mult * std::pow(d, 4) * std::sin(0.5 * v.at("2ThetaBank") * Degree), 2e-6, 2e-5);
    if (n < run.marks.size()) check("mark", run.marks[n], k.time, 2e-3, 3e-7);
  }
  return out.str();
}

// The largest difference of the calculated profiles of two runs (1e30 when
// they have not the same points).
double largest_difference(const Tof_Run& a, const Tof_Run& b) {
  if (a.points.size() != b.points.size() || a.points.empty()) return 1e30;
  double most = 0;
  for (std::size_t i = 0; i < a.points.size(); ++i) most = std::max(most, std::abs(a.points[i].ycal - b.points[i].ycal));
  return most;
}

// The largest calculated value above the flat background of the jobs.
double largest_peak(const Tof_Run& a) {
  double most = 0;
  for (const Profile_Point& p : a.points) most = std::max(most, p.ycal - job_values(9).at("Back0"));
  return most;
}

// The four numbers after the text on the first line of the file that holds it.
std::vector<double> numbers_after(const std::string& text, const std::string& mark) {
  const std::size_t at = text.find(mark);
  std::vector<double> values;
  if (at == std::string::npos) return values;
  std::istringstream line(text.substr(at + mark.size(), text.find('\n', at) - at - mark.size()));
  for (double x; line >> x;) values.push_back(x);
  return values;
}

class QvrunTofValues : public ::testing::Test {};

// ------------------------------------------------------ the resolution file

// Each group of instrumental values, whole in the resolution file, whole in
// the control file and half in each, gives one calculated pattern and one
// reflection list, the one of the formulas with the sums; and without them
// the pattern is another. The bank angle has no second place: the file's
// stands, and its Lorentz factor d^4 sin(theta) scales every peak.
TEST_F(QvrunTofValues, TheResolutionFileAddsItsValuesToTheControlFiles) {
  struct Case {
    int npr;
    Values instrument;
  };
  const std::vector<Case> cases = {
      {9, {{"Zero", -5.12}, {"Dtt1", 2.5}, {"Dtt2", -3.1}}},
      {9, {{"Sig-2", 0.8}, {"Sig-1", 20.0}, {"Sig-0", 3.0}}},
      {9, {{"Gam-2", 0.3}, {"Gam-1", 1.5}, {"Gam-0", 0.4}}},
      {9, {{"alph0", 0.05}, {"beta0", 0.02}, {"alph1", 0.3}, {"beta1", 0.006}}},
      {13, {{"alph0", 0.2}, {"beta0", 8.0}, {"alph1", 0.4}, {"beta1", 8.0}}},
      {7, {{"Zero", 6.0}, {"Sig-1", 20.0}, {"Gam-1", 2.0}}},
      {10, {{"Zero", -4.0}, {"Zerot", 7.0}, {"Dtt1t", 30.0}, {"Dtt2t", 2.0}, {"x-cross", 0.2}, {"Width", 1.5}}},
      {10, {{"alph0", 0.4}, {"beta0", 4.0}, {"alph1", 0.5}, {"beta1", 2.0}}},
      {10, {{"alph0t", 0.6}, {"beta0t", 5.0}, {"alph1t", 0.2}, {"beta1t", 1.0}}},
      {10, {{"Sig-1", 10.0}, {"Gam-0", 0.5}}},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    std::string name;
    for (const auto& [key, value] : c.instrument) name += key + " ";
    SCOPED_TRACE("profile " + std::to_string(c.npr) + ": " + name);
    const Values base = job_values(c.npr);
    // the bank's constants stay in the file, the control file's Dtt1 being a shift of them
    Values control = base, irf = {{"Dtt1", base.at("Dtt1")}, {"2ThetaBank", base.at("2ThetaBank")}};
    control["Res"] = 5, control["Dtt1"] = 0;
    if (c.npr == 10) irf["Dtt1t"] = base.at("Dtt1t"), control["Dtt1t"] = 0;
    const auto share = [&](double part) {
      Values in_file = irf, in_control = control;
      for (const auto& [key, value] : c.instrument) in_file[key] += part * value, in_control[key] += (1 - part) * value;
      return std::pair{in_control, resolution_file(in_file)};
    };
    Values whole = base;  // the sums
    for (const auto& [key, value] : c.instrument) whole[key] += value;
    std::vector<Tof_Run> runs;
    for (const double part : {1.0, 0.0, 0.5}) {
      const auto [values, file] = share(part);
      runs.push_back(run_tof("share", values, file));
      ASSERT_EQ(runs.back().status, 0) << runs.back().screen;
      EXPECT_EQ(against_formulas(runs.back(), whole), "") << "file share " << part;
    }
    const double top = largest_peak(runs[0]);
    EXPECT_GT(top, 200.0);
    EXPECT_LT(largest_difference(runs[0], runs[1]), 2e-3 + 1e-6 * top) << "all in the file against all in the control file";
    EXPECT_LT(largest_difference(runs[0], runs[2]), 2e-3 + 1e-6 * top) << "all in the file against half in each";
    const Tof_Run without = run_tof("share", control, resolution_file(irf));
    EXPECT_GT(largest_difference(runs[0], without), 0.002 * top) << "the values move the pattern";
    // the rewritten control file gives the sums that the calculation used
    const std::string& pcr = runs[2].pcr;
    const std::vector<double> alfbe = numbers_after(pcr, "!  Instr. par. + shifts:");
    ASSERT_GE(alfbe.size(), 4u) << pcr;
    EXPECT_NEAR(alfbe[0], whole.at("alph0"), 1e-6);
    EXPECT_NEAR(alfbe[3], whole.at("beta1"), 1e-6);
    const std::size_t sigma_at = pcr.find(" <- Instr. par. + shifts. Only shifts are refined");
    ASSERT_NE(sigma_at, std::string::npos) << pcr;
    std::istringstream sigma(pcr.substr(pcr.rfind('!', sigma_at) + 1));
    double s2 = 0, s1 = 0, s0 = 0;
    sigma >> s2 >> s1 >> s0;
    EXPECT_NEAR(s1, whole.at("Sig-1"), 1e-3);
    EXPECT_NEAR(s0, whole.at("Sig-0"), 1e-3);
    const std::vector<double> zero = numbers_after(pcr, "(Only shifts are refined)\n!");
    ASSERT_GE(zero.size(), 3u) << pcr;
    EXPECT_NEAR(zero[0], whole.at("Zero"), 1e-4);
    EXPECT_NEAR(zero[1], whole.at("Dtt1"), 1e-4);
    EXPECT_NEAR(zero[2], whole.at("Dtt2"), 1e-4);
    // and so does the listing, for the constants as for the rest, in whichever file they are
    const std::string& listing = runs[2].listing;
    EXPECT_NE(listing.find(" => The control file's Zero, Dtt1, Dtt2, Zerot, Dtt1t, Dtt2t, x-cross, Width and the "
                           "phase's widths and exponentials add to these"),
              std::string::npos)
        << listing;
    for (const auto& [mark, name] : {std::pair{" => D-spacing to T.O.F. coefficient dtt1 and code: ", "Dtt1"},
                                     std::pair{" => D-spacing to T.O.F. coefficient dtt2 and code: ", "Dtt2"},
                                     std::pair{" => D-spacing to T.O.F. coefficient 1 and code: ", "Dtt1t"},
                                     std::pair{" => D-spacing to T.O.F. coefficient 2 and code: ", "Dtt2t"}}) {
      if (c.npr != 10 && std::string(name).back() == 't') continue;
      const std::vector<double> listed = numbers_after(listing, mark);
      ASSERT_FALSE(listed.empty()) << mark << listing;
      EXPECT_NEAR(listed[0], whole.at(name), 1e-3) << name;
    }
    if (c.npr != 10) continue;
    const std::vector<double> thermal = numbers_after(pcr, "wcross_i+SHF\n!");
    ASSERT_EQ(thermal.size(), 5u) << pcr;
    for (int k = 0; const char* name : {"Zerot", "Dtt1t", "Dtt2t", "x-cross", "Width"})
      EXPECT_NEAR(thermal[k++], whole.at(name), 1e-4) << name;
  }
  // the bank of the file, 100 degrees in place of 145: sin(50)/sin(72.5) at every peak
  Values control = job_values(9);
  control["Res"] = 5, control["Dtt1"] = 0;
  const Values irf = {{"Dtt1", 7463.21}, {"2ThetaBank", 145}, {"Sig-1", 12.5}};
  const Tof_Run at145 = run_tof("bank", control, resolution_file(irf));
  Values at100_irf = irf;
  at100_irf["2ThetaBank"] = 100;
  control["2ThetaBank"] = 145;  // the control file's bank is the file's
  const Tof_Run at100 = run_tof("bank", control, resolution_file(at100_irf));
  ASSERT_EQ(at145.points.size(), at100.points.size());
  const double ratio = std::sin(50 * Degree) / std::sin(72.5 * Degree), back = control.at("Back0");
  for (std::size_t i = 0; i < at145.points.size(); ++i)
    ASSERT_NEAR(at100.points[i].ycal - back, ratio * (at145.points[i].ycal - back), 2e-3 + 1e-6 * at145.points[i].ycal)
        << at145.points[i].x;
}

// The instrument values that the listing (its set-up and its final section)
// and the summary give are those the peaks take, the resolution file's with
// the control file's, each of them alike, with a line saying so when a file
// gives a part; a job without one lists the control file's alone.
TEST_F(QvrunTofValues, TheListingAndTheSummaryGiveTheInstrumentValuesThePeaksTake) {
  struct Case {
    int npr;
    Values in_file, in_control;  // no resolution file when in_file is empty
  };
  const std::vector<Case> cases = {
      {9, {{"Zero", 5}, {"Dtt1", 7453.21}, {"Dtt2", -1}}, {{"Zero", 1}, {"Dtt1", 10}, {"Dtt2", 0.5}}},
      {10,
       {{"Zero", 5}, {"Dtt1", 7453.21}, {"Zerot", -20}, {"Dtt1t", 7396}, {"Dtt2t", 2}, {"x-cross", 1.2}, {"Width", 8}},
       {{"Zero", 1}, {"Dtt1", 10}, {"Zerot", 3}, {"Dtt1t", 4}, {"Dtt2t", 0.1}, {"x-cross", 0.05}, {"Width", 0.5}}},
      {10, {}, {{"Zero", 6}, {"Dtt1", 7463.21}, {"Zerot", -17}, {"Dtt1t", 7400}, {"Dtt2t", 2.1}, {"x-cross", 1.25},
                {"Width", 8.5}}},
  };
  const std::vector<std::pair<std::string, std::string>> setup = {
      {"Zero", " => Zero-point: "},
      {"Dtt1", " => D-spacing to T.O.F. coefficient dtt1 and code: "},
      {"Dtt2", " => D-spacing to T.O.F. coefficient dtt2 and code: "},
      {"Zerot", " => T.O.F. Zero for Thermal spectrum and code : "},
      {"Dtt1t", " => D-spacing to T.O.F. coefficient 1 and code: "},
      {"Dtt2t", " => D-spacing to T.O.F. coefficient 2 and code: "},
      {"x-cross", " => Cross-over position in s=1/d      and code: "},
      {"Width", " => Width of the cross-over region    and code: "}};
  const std::vector<std::pair<std::string, std::string>> final_section = {
      {"Zero", " => Zero-point: "},
      {"Dtt1", " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):"},
      {"Dtt2", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):"},
      {"Zerot", " => T.O.F.- Zero-Thermal component      :"},
      {"Dtt1t", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):"},
      {"Dtt2t", " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):"},
      {"x-cross", " => T.O.F.- X-cross-over (in 1/dsp)     :"},
      {"Width", " => T.O.F.- Width of cross-over in  dsp :"}};
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.npr) + (c.in_file.empty() ? ", no resolution file" : ""));
    Values control = job_values(c.npr), irf = c.in_file;
    control["Res"] = c.in_file.empty() ? 0 : 5;
    irf["2ThetaBank"] = 145;
    for (const auto& [name, value] : c.in_control) control[name] = value;
    Values used = control;
    for (const auto& [name, value] : c.in_file) used[name] += value;
    control["Dum"] = 1;  // the calculated pattern, the data of the run
    ASSERT_EQ(run_tof("used", control, resolution_file(irf)).status, 0) << Scratch("screen.log");
    ASSERT_TRUE(Pin_Simulated_Noise("used.sim", "used.prf"));
    fs::rename(suite_testing::scratch_path() / "used.sim", suite_testing::scratch_path() / "used_sim.dat");
    control["Job"] = -1, control["Dum"] = 0;
    std::ofstream(suite_testing::scratch_file("used.pcr")) << tof_control(control, "used.irf");
    ASSERT_EQ(Run_Qvrun({"used", "used_sim.dat"}), 0) << Scratch("screen.log");
    const std::string listing = Scratch("used.out"), summary = Scratch("used.sum");
    const std::string last = listing.substr(std::min(listing.rfind(" ==> GLOBAL PARAMETERS FOR PATTERN#"), listing.size()));
    const auto thermal = [](const std::string& name) {
      return name == "Zerot" || name == "Dtt1t" || name == "Dtt2t" || name == "x-cross" || name == "Width";
    };
    for (const auto& [name, mark] : setup) {
      if (c.npr != 10 && thermal(name)) continue;
      const std::vector<double> listed = numbers_after(listing, mark);
      ASSERT_EQ(listed.size(), 2u) << mark << listing;
      EXPECT_NEAR(listed[0], used.at(name), 2e-3) << "set-up " << name;
    }
    for (const auto& [name, mark] : final_section) {
      if (c.npr != 10 && thermal(name)) continue;
      const std::vector<double> listed = numbers_after(last, mark), summed = numbers_after(summary, mark);
      ASSERT_EQ(listed.size(), 3u) << mark << last;
      ASSERT_EQ(summed.size(), 2u) << mark << summary;
      EXPECT_NEAR(listed[0], used.at(name), 0.006) << "final listing " << name;
      EXPECT_NEAR(summed[0], used.at(name), 0.006) << "summary " << name;
    }
    const std::string note = c.npr == 10 ? " => Zero, dtt1, dtt2, Zero-Thermal, dtt1t, dtt2t, X-cross and Width include "
                                           "the resolution file's values; the sigmas are the refined part's\n"
                                         : " => Zero, dtt1 and dtt2 include the resolution file's values; the sigmas "
                                           "are the refined part's\n";
    const std::string setup_note = c.npr == 10 ? " => Zero, Dtt1, Dtt2, Zerot, Dtt1t, Dtt2t, x-cross and Width above "
                                                 "include the resolution file's values; the codes refine the control "
                                                 "file's part\n"
                                               : " => Zero, Dtt1 and Dtt2 above include the resolution file's values; "
                                                 "the codes refine the control file's part\n";
    EXPECT_EQ(last.find(note) != std::string::npos, !c.in_file.empty()) << last;
    EXPECT_EQ(summary.find(note) != std::string::npos, !c.in_file.empty()) << summary;
    EXPECT_EQ(listing.find(setup_note) != std::string::npos, !c.in_file.empty()) << listing;
  }
}

// A resolution file that gives no TWOTH leaves the bank of the control file:
// its pattern is the one of the same bank in the file's TWOTH (the bank's
// sin(theta) in every intensity; for profile 13 also in the wavelength of
// each peak), the listing says whose bank it is, and the control file
// rewritten holds it and gives the same pattern again.
TEST_F(QvrunTofValues, ABankTheFileDoesNotGiveIsTheControlFiles) {
  const suite_testing::in_scratch_dir here;
  for (const int npr : {9, 13}) {
    SCOPED_TRACE("profile " + std::to_string(npr));
    Values control = job_values(npr);
    control["Res"] = 5, control["Dtt1"] = 0, control["2ThetaBank"] = 120;
    Values irf = {{"Dtt1", 7463.21}, {"Sig-1", 8.0}};
    const Tof_Run without = run_tof("bank", control, resolution_file(irf));
    ASSERT_EQ(without.status, 0) << without.screen;
    EXPECT_NE(without.listing.find(" => The file gives no TWOTH: the bank is the control file's 2ThetaBank  120.0000"),
              std::string::npos)
        << without.listing;
    const std::vector<double> zero = numbers_after(without.pcr, "(Only shifts are refined)\n!");
    ASSERT_EQ(zero.size(), 4u) << without.pcr;
    EXPECT_NEAR(zero[3], 120.0, 1e-4);
    const std::vector<double> line = numbers_after(without.pcr, "2ThetaBank  -> Patt# 1\n");
    ASSERT_EQ(line.size(), 7u) << without.pcr;
    EXPECT_NEAR(line[6], 120.0, 1e-3) << "the bank of the zero line";
    irf["2ThetaBank"] = 120;
    const Tof_Run with = run_tof("bank", control, resolution_file(irf));
    ASSERT_EQ(with.status, 0) << with.screen;
    const double top = largest_peak(with);
    EXPECT_GT(top, 200.0);
    EXPECT_LT(largest_difference(with, without), 2e-3 + 1e-6 * top);
    EXPECT_EQ(with.listing.find("=> 2ThetaBank "), std::string::npos) << "the file's angle said unused";
    // another angle on the zero line: the file's stands, and the listing says so
    Values other = control;
    other["2ThetaBank"] = 100;
    const Tof_Run replaced = run_tof("bank", other, resolution_file(irf));
    ASSERT_EQ(replaced.status, 0) << replaced.screen;
    EXPECT_LT(largest_difference(replaced, with), 2e-3 + 1e-6 * top);
    const std::size_t said = replaced.listing.find(" => 2ThetaBank 100.0000 (line ");
    ASSERT_NE(said, std::string::npos) << replaced.listing;
    EXPECT_NE(replaced.listing.find(") is not used: the TWOTH of the resolution file gives the angle of the bank", said),
              std::string::npos);
    // the rewritten control file, run again
    irf.erase("2ThetaBank");
    std::ofstream(suite_testing::scratch_file("bank.irf")) << resolution_file(irf);
    ASSERT_EQ(Run_Qvrun({"bank", "range.dat"}), 0) << Scratch("screen.log");
    Tof_Run again;
    again.points = Profile_Points(Scratch("bank.prf"));
    EXPECT_LT(largest_difference(again, without), 2e-3 + 1e-6 * top);
  }
}

// A lookup list of constant columns is the same as the phase's constant
// terms: sigma^2 as Sig-0, gamma as Gam-0, alpha as alph0, beta as beta0
// and the shift as the pattern's zero; the peak windows take its terms, so
// the tails far from the peaks are those of the phase's values.
TEST_F(QvrunTofValues, ALookupListIsThePhasesConstantTerms) {
  const suite_testing::in_scratch_dir here;
  const Values terms = {{"Sig-0", 4.0}, {"Gam-0", 0.8}, {"alph0", 0.03}, {"beta0", 0.01}, {"Zero", 6.5}};
  Values control = job_values(9);
  control["Res"] = 5, control["Dtt1"] = 0;
  const Values irf = {{"Dtt1", 7463.21}, {"2ThetaBank", 145}};
  const std::string list = "LIST_SIG_GAM_ALF_BET_SHIFT    2\n  0.3  4.0  0.8  0.03  0.01  6.5\n"
                           "  3.0  4.0  0.8  0.03  0.01  6.5\n";
  const Tof_Run listed = run_tof("list", control, resolution_file(irf, list));
  ASSERT_EQ(listed.status, 0) << listed.screen;
  Values whole = control;
  for (const auto& [key, value] : terms) whole[key] += value;
  const Tof_Run phase = run_tof("list", whole, resolution_file(irf));
  ASSERT_EQ(phase.status, 0) << phase.screen;
  whole["Dtt1"] += 7463.21;
  whole["Zero"] = 0, whole["SL_I"] = terms.at("Zero");  // the shift of a list is in the listed position
  EXPECT_EQ(against_formulas(listed, whole), "");
  const double top = largest_peak(phase);
  EXPECT_LT(largest_difference(listed, phase), 2e-3 + 1e-6 * top);
  EXPECT_NE(listed.pcr.find("!  Instrumental Sigma interpolated from list in IRF file"), std::string::npos);
  EXPECT_NE(listed.listing.find(" => Lookup list of    2 rows: d, sigma, gamma, alpha, beta, shift"), std::string::npos);
}

// The listing gives a lookup list by the columns that its keyword reads,
// each row with the file's numbers.
TEST_F(QvrunTofValues, ALookupListIsListedByTheColumnsItsKeywordReads) {
  const struct {
    std::string keyword, columns;
  } cases[] = {
      {"LIST_SIG_GAM", "sigma, gamma"},
      {"LIST_SIG_GAM_ALF_BET", "sigma, gamma, alpha, beta"},
      {"LIST_SIG_GAM_ALF_BET_SHIFT", "sigma, gamma, alpha, beta, shift"},
  };
  const suite_testing::in_scratch_dir here;
  Values control = job_values(9);
  control["Res"] = 5, control["Dtt1"] = 0;
  const Values irf = {{"Dtt1", 7463.21}, {"2ThetaBank", 145}};
  const std::vector<double> row = {0.3, 4.0, 0.8, 0.03, 0.01, 6.5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    const std::size_t count = 1 + static_cast<std::size_t>(std::count(c.columns.begin(), c.columns.end(), ',')) + 1;
    std::string rows;
    for (const double d : {0.3, 3.0}) {
      rows += Fixed(d, 2, 6);
      for (std::size_t k = 1; k < count; ++k) rows += Fixed(row[k], 3, 8);
      rows += "\n";
    }
    const Tof_Run r = run_tof("columns", control, resolution_file(irf, c.keyword + "    2\n" + rows));
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string head = " => Lookup list of    2 rows: d, " + c.columns + "\n";
    const std::size_t at = r.listing.find(head);
    ASSERT_NE(at, std::string::npos) << r.listing;
    const std::vector<double> first = numbers_after(r.listing.substr(at + head.size()), "");
    ASSERT_EQ(first.size(), count) << r.listing.substr(at);
    for (std::size_t k = 0; k < count; ++k) EXPECT_NEAR(first[k], row[k], 1e-6) << k;
  }
}

// A value of the resolution file that the profile of the phase does not take
// leaves the pattern as it is without it, and the listing says so: the
// thermal constants and exponentials but for profile 10, the Dtt2 of
// profile 10, the exponentials of profile 7, the alpha, beta and shift
// columns of a lookup list with profile 10.
TEST_F(QvrunTofValues, AResolutionValueTheProfileDoesNotTakeIsSaidUnused) {
  struct Case {
    int npr;
    Values instrument;
    std::string list;  // the list's alpha, beta and shift at both rows
    std::string note;
  };
  const std::string lead = " => Not used for this pattern: ";
  const std::vector<Case> cases = {
      {9, {{"Zerot", 5}, {"Dtt1t", 7400}, {"Dtt2t", 1}, {"x-cross", 1.2}, {"Width", 5}}, "",
       "the thermal constants (ZD2TOT, D2TOT), of profile 10 alone"},
      {9, {{"alph0t", 3}, {"beta0t", 40}, {"alph1t", 0.5}, {"beta1t", 5}}, "",
       "ALFBT, the thermal exponentials of profile 10 alone"},
      {10, {{"Dtt2", -3}}, "", "Dtt2 of ZD2TOF, profile 10 taking the epithermal time of flight Zero + Dtt1 d"},
      {7, {{"alph0", 0.1}, {"beta0", 0.03}, {"alph1", 0.2}, {"beta1", 0.005}}, "",
       "ALFBE, profile 7 being a symmetric pseudo-Voigt"},
      {10, {}, "  0.05  0.02  0.0", "the alpha, beta columns of the lookup list, of profiles 9 and 13 alone"},
      {10, {}, "  0.0  0.0  6.5",
       "the shift column of the lookup list, profile 10 placing its peaks by the crossover alone"},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.npr) + ": " + c.note);
    Values control = job_values(c.npr), irf = {{"Dtt1", 7463.21}, {"2ThetaBank", 145}};
    control["Res"] = 5, control["Dtt1"] = 0;
    if (c.npr == 10) irf["Dtt1t"] = control.at("Dtt1t"), control["Dtt1t"] = 0;
    const auto list = [](const std::string& columns) {
      return "LIST_SIG_GAM_ALF_BET_SHIFT    2\n  0.3  0.0  0.0" + columns + "\n  3.0  0.0  0.0" + columns + "\n";
    };
    const std::string bare_list = c.list.empty() ? "" : list("  0.0  0.0  0.0");
    const Tof_Run without = run_tof("unused", control, resolution_file(irf, bare_list));
    ASSERT_EQ(without.status, 0) << without.screen;
    EXPECT_EQ(without.listing.find(lead), std::string::npos) << without.listing;
    Values with = irf;
    for (const auto& [key, value] : c.instrument) with[key] += value;
    const Tof_Run r = run_tof("unused", control, resolution_file(with, c.list.empty() ? "" : list(c.list)));
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_GT(largest_peak(r), 200.0);
    EXPECT_EQ(largest_difference(without, r), 0.0);
    EXPECT_NE(r.listing.find(lead + c.note + "\n"), std::string::npos) << r.listing;
  }
}

// What the reader passes over or puts in order, the listing and the screen
// say, naming the file and the line: a word that is no keyword (a keyword
// misspelt, SIGAM, gives no Gaussian width), a line of numbers outside a
// keyword, a title whose type is another than the pattern's, the rows of a
// list out of order, which are sorted, a sixth number of a row under the
// keyword that names five, and the lines after END (a second
// bank, as a table exported for two patterns holds). The pattern is the one
// of the file without the lines passed over, or with the rows in order.
TEST_F(QvrunTofValues, WhatTheReaderPassesOverTheListingSays) {
  struct Case {
    std::string what, lines, same_as, note;
  };
  const std::string list_head = "LIST_SIG_GAM_ALF_BET    3\n";
  const std::string row_a = "  0.3  2.0  0.5  0.02  0.01\n", row_b = "  1.5  3.0  0.2  0.02  0.01\n",
                    row_c = "  3.0  4.0  0.8  0.02  0.01\n";
  const std::vector<Case> cases = {
      {"an unknown word", "FOOBAR 1 2\n", "",
       "line 10: FOOBAR is no keyword of resolution files: the line is passed over"},
      {"a misspelt keyword", "SIGAM  0 12.5 4\n", "",
       "line 10: SIGAM is no keyword of resolution files: the line is passed over"},
      {"numbers outside a keyword", "  0.1  0.2  0.3\n", "",
       "line 10: a line of numbers that is no row of the file, passed over: a file of resolution type 5 gives numbers "
       "after its keywords alone"},
      {"rows out of order", list_head + row_c + row_a + row_b, list_head + row_a + row_b + row_c,
       "line 12: a position below that of the row before it: the rows are sorted by position"},
      {"another type in the title", "", "",
       "line 1: its title gives ireso 1, the control file Res 5: the file is read as of type 5"},
      {"a shift column under the keyword without SHIFT",
       list_head + "  0.3  2.0  0.5  0.02  0.01  6.5\n" + row_b + row_c, list_head + row_a + row_b + row_c,
       "line 11: a row of LIST_SIG_GAM_ALF_BET gives more than its 5 numbers (the position and a value of each column "
       "the keyword names): the numbers after them are not used; LIST_SIG_GAM_ALF_BET_SHIFT reads a sixth number as "
       "the shift"},
      {"a second bank after END", "END\n! bank 2\nTWOTH     90.0\nZD2TOF    0.0  9000.0  0.0\nEND\n", "",
       "line 10: END closes the values of the file: the lines after it, from line 12, are not read"},
  };
  const suite_testing::in_scratch_dir here;
  Values control = job_values(9);
  control["Res"] = 5, control["Dtt1"] = 0;
  const Values irf = {{"Dtt1", 7463.21}, {"2ThetaBank", 145}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Tof_Run plain = run_tof("read", control, resolution_file(irf, c.same_as));
    ASSERT_EQ(plain.status, 0) << plain.screen;
    EXPECT_EQ(plain.listing.find(" => Resolution file read.irf, line"), std::string::npos) << plain.listing;
    std::string file = resolution_file(irf, c.lines);
    if (c.lines.empty()) file.replace(file.find("ireso 5"), 7, "ireso 1");
    const Tof_Run r = run_tof("read", control, file);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_GT(largest_peak(r), 200.0);
    EXPECT_EQ(largest_difference(plain, r), 0.0);
    EXPECT_NE(r.listing.find(" => Resolution file read.irf, " + c.note + "\n"), std::string::npos) << r.listing;
    EXPECT_NE(r.screen.find(" => Resolution file read.irf, " + c.note + "\n"), std::string::npos) << r.screen;
  }
}

// Values that make no peak stop the run before its first cycle, with a
// failure status and the reason in the listing as on the screen, where the
// run went into its first cycle to end there on no reflections or no finite
// number (or wrote NaN at every point): exponentials that no file gives (a
// rise or decay rate of 0), rates below 0 (an exponential that grows without
// bound) from the phase or from the columns of a lookup list, each with the
// advice of its source, a negative Kappa of profile 13, a Dtt1 of 0 or
// below. The summary says it too, where it ended in the set-up's lines.
TEST_F(QvrunTofValues, AValueThatMakesNoPeakStopsTheRunBeforeItsFirstCycle) {
  const suite_testing::in_scratch_dir here;
  const std::string rates = " A rise or decay rate of the time-of-flight peaks is 0, negative or not finite";
  const std::string phase_advice = "in the phase or in the resolution file (ALFBE, ALFBT)";
  const std::string list_advice = " => Give the alpha and beta columns of the lookup list (LIST_SIG_GAM_ALF_BET)";
  const std::string dtt1 = " The d-spacing to T.O.F. coefficient Dtt1 is 0 or negative";
  const Values in_file = {{"Dtt1", 7463.21}, {"2ThetaBank", 145}};
  const std::string list = "LIST_SIG_GAM_ALF_BET    2\n  0.3  0.0  0.0  0.03  -0.004\n  3.0  0.0  0.0  0.03  -0.004\n";
  const struct {
    int npr;
    const char* what;
    Values changes;
    std::string irf;  // a resolution file (Res 5, its Dtt1 in the file) when not empty
    std::string stop, reason, not_said;
  } cases[] = {
      {9, "alph0 = alph1 = 0", {{"alph0", 0}, {"alph1", 0}}, "", rates, phase_advice, list_advice},
      {13, "alph0 = alph1 = 0", {{"alph0", 0}, {"alph1", 0}}, "", rates, phase_advice, list_advice},
      {9, "alph0 = -1", {{"alph0", -1}}, "", rates, phase_advice, list_advice},
      {9, "beta0 = -1", {{"beta0", -1}}, "", rates, phase_advice, list_advice},
      {13, "beta0 = -30", {{"beta0", -30}}, "", rates, phase_advice, list_advice},
      // beta = 1/beta0 has no finite value: the run says which sum it is the reciprocal of
      {13, "beta0 = 0", {{"beta0", 0}}, "", rates,
       " => For profile 13 beta is 1/(beta0): beta0 is     0.00000, which gives no finite decay", list_advice},
      {13, "alph0 = -10", {{"alph0", -10}}, "", rates,
       " => For profile 13 alpha is 1/(alph0 + alph1 lambda): alph0 + alph1 lambda is", list_advice},
      {9, "a beta column of -0.004 in the list", {{"alph0", 0}, {"beta0", 0}, {"alph1", 0}, {"beta1", 0}},
       resolution_file(in_file, list), rates, list_advice, phase_advice},
      {13, "Kappa = -30", {{"beta1", -30}}, "", " The moderator constant Kappa of profile 13 is negative",
       "the moderator constant Kappa of profile 13 is   -30.00000, the phase's   -30.00000\n => Kappa enters the "
       "pulse as exp(-81.799/(Kappa lambda^2)): give it 0 or above (the phase's beta1 slot)\n",
       rates},
      {13, "Kappa = -10 - 20 with the file's", {{"beta1", -10}},
       resolution_file({{"Dtt1", 7463.21}, {"2ThetaBank", 145}, {"beta1", -20}}),
       " The moderator constant Kappa of profile 13 is negative",
       "the moderator constant Kappa of profile 13 is   -30.00000, the phase's   -10.00000 with the resolution file "
       "zero.irf's ALFBE   -20.00000\n => Kappa enters the pulse as exp(-81.799/(Kappa lambda^2)): give it 0 or above "
       "(the phase's beta1 slot, or the fourth value of ALFBE)\n",
       rates},
      {9, "Dtt1 = 0", {{"Dtt1", 0}}, "", dtt1, " => Pattern# 1: Dtt1 =      0.0000, the control file's Dtt1:      0.0000",
       rates},
      {9, "Dtt1 = -7463.21 + 0 with the file's", {{"Dtt1", 0}},
       resolution_file({{"Dtt1", -7463.21}, {"2ThetaBank", 145}}), dtt1,
       " => Pattern# 1: Dtt1 =  -7463.2100, the control file's Dtt1:      0.0000 with the resolution file zero.irf's "
       "ZD2TOF  -7463.2100",
       rates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.npr) + ", " + c.what);
    Values v = job_values(c.npr);
    for (const auto& [name, value] : c.changes) v[name] = value;
    if (!c.irf.empty()) v["Res"] = 5, v["Dtt1"] = 0;
    const Tof_Run r = run_tof("zero", v, c.irf);
    EXPECT_NE(r.status, 0);
    for (const std::string* text : {&r.screen, &r.listing, &r.summary}) {
      EXPECT_NE(text->find(c.stop), std::string::npos) << *text;
      EXPECT_NE(text->find(c.reason), std::string::npos) << *text;
      EXPECT_EQ(text->find(c.not_said), std::string::npos) << *text;
    }
    EXPECT_TRUE(r.summary.ends_with("\n => Run stopped:" + c.stop + "\n")) << r.summary;
    EXPECT_EQ(r.screen.find("CYCLE:"), std::string::npos) << r.screen;
    EXPECT_EQ(r.prf.find("NaN"), std::string::npos);
  }
}

// The resolution table that a job without a resolution file exports
// (TOF_irf_file.irf), read as it stands as the resolution file of a second
// job whose widths, exponentials, Zero, Dtt1 and Dtt2 are 0, gives the
// pattern of the first job back, for every profile, over the whole range:
// its LIST line gives the count of its rows (the file had to be edited, a
// count put there and the NPOINTS line after the rows removed), and its rows
// take every reflection the pattern is formed of, those beyond both ends of
// the range included (1 1 1 at 23402 us, whose tail reaches TOF-max 23200
// from beyond it, was left out, and the second job shaped it from the last
// row). The bank's Zero 3 and Dtt2 -2 make the peak times of profile 10,
// whose mix of epithermal and thermal times the shift column gives (read
// back by profile 9, as the file's header, the bank's NPROF line and the
// first job's listing say). The rates of profile 13 are the table's whole
// rates, with its Kappa on the bank's ALFBE line (its columns held 0, the
// second job stopping on a decay 1/beta0 of 1/0). Profile 10 does not take
// the alpha and beta columns: a job of profile 10 whose rates are all the
// table's is refused, saying so.
TEST_F(QvrunTofValues, TheExportedTableReadBackGivesThePatternOfEveryProfile) {
  const suite_testing::in_scratch_dir here;
  for (const int npr : {7, 9, 10, 13}) {
    SCOPED_TRACE("profile " + std::to_string(npr));
    Values first = job_values(npr);
    first["Zero"] = 3, first["Dtt2"] = -2, first["TOF-max"] = 23200;
    const Tof_Run exported = run_tof("table", first);
    ASSERT_EQ(exported.status, 0) << exported.screen;
    const std::string table = Scratch("TOF_irf_file.irf");
    EXPECT_EQ(table.find("NPOINTS"), std::string::npos) << table;
    EXPECT_EQ(table.find("<-"), std::string::npos) << table;
    const int reader = npr == 10 ? 9 : npr;
    EXPECT_TRUE(table.starts_with("  Instrumental Resolution Parameters for TOF (numerical look-up table)\n"
                                  "! To be used with function NPROF=" + std::to_string(reader) + " in Quarvel (Res=5)\n"))
        << table;
    EXPECT_NE(table.find("\nNPROF" + Fixed(reader, 0, 4) + "\n"), std::string::npos) << table;
    EXPECT_EQ(table.find("\nALFBE ") != std::string::npos, npr == 13) << table;
    if (npr == 13) {
      EXPECT_NE(table.find("\nALFBE       0.00000       0.00000       0.00000      30.00000\n"), std::string::npos)
          << table;
    }
    EXPECT_EQ(table.find("!  Made by profile 10, for a job of profile 9") != std::string::npos, npr == 10) << table;
    EXPECT_NE(exported.listing.find(" => TOF_irf_file.irf, bank 1: a lookup list of "), std::string::npos);
    EXPECT_NE(exported.listing.find(" rows for a job of profile " + std::to_string(reader) + " (Res 5)\n"),
              std::string::npos) << exported.listing;
    // the rows, which the count gives, run from below TOF-min to beyond TOF-max: d 3.1356 of 1 1 1
    const std::size_t list_at = table.find("\nLIST_SIG_GAM_ALF_BET_SHIFT");
    ASSERT_NE(list_at, std::string::npos) << table;
    std::istringstream lines(table.substr(list_at + 1));
    std::string keyword;
    int count = 0;
    ASSERT_TRUE(lines >> keyword >> count) << table;
    std::vector<double> d;
    for (std::string line; std::getline(lines, line) && line != "END";)
      if (!line.empty()) d.push_back(std::stod(line));
    ASSERT_EQ(static_cast<int>(d.size()), count) << table;
    EXPECT_LT(3 + 7463.21 * d.front() - 2 * d.front() * d.front(), 3000.0);
    EXPECT_NEAR(d.back(), 5.431 / std::sqrt(3.0), 1e-4);
    Values second = job_values(reader);
    second["Res"] = 5, second["TOF-max"] = 23200;
    for (const char* name : {"Zero", "Dtt1", "Dtt2", "Sig-2", "Sig-1", "Sig-0", "Gam-2", "Gam-1", "Gam-0"})
      second[name] = 0;
    for (const char* name : {"alph0", "beta0", "alph1", "beta1"}) second[name] = 0;
    const Tof_Run read_back = run_tof("table", second, table);
    ASSERT_EQ(read_back.status, 0) << read_back.screen << table;
    const double top = largest_peak(exported);
    EXPECT_GT(top, 200.0);
    EXPECT_LT(largest_difference(exported, read_back), 1e-4 * top) << read_back.listing;
    if (npr != 10) continue;
    second["Npr"] = 10;
    const Tof_Run refused = run_tof("table", second, table);
    EXPECT_NE(refused.status, 0);
    for (const std::string* text : {&refused.screen, &refused.listing, &refused.summary})
      EXPECT_NE(text->find(" => The alpha and beta columns of the lookup list of resolution file table.irf act for "
                           "profiles 9 and 13 (its NPROF names the profile that reads it): profile 10 takes its "
                           "rates from its exponentials alone"),
                std::string::npos)
          << *text;
  }
}

// A run refused before its first cycle leaves every file of the job's last
// good run as that run wrote it: the profile (.prf), the CIF report and the
// SHELX files (Rpa -1, Fou 2), the reflection file (Hkl 2), the exported
// resolution table and the control file, which it does not rewrite; its
// listing and its summary are its own, and both end in why it stopped.
TEST_F(QvrunTofValues, ARefusedRunLeavesTheFilesOfTheLastGoodRun) {
  const suite_testing::in_scratch_dir here;
  const auto write_job = [](const Values& v) {
    std::string pcr = tof_control(v, "");
    const std::string flags = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n";
    const std::string::size_type at = pcr.find(flags);
    if (at != std::string::npos)
      pcr.replace(at, flags.size(), "   0   0   1   0   1   0   0   0   0   3   0  -1   0   2   2   0   0\n");
    std::ofstream(suite_testing::scratch_file("kept.pcr")) << pcr;
    return pcr;
  };
  Values v = job_values(9);
  std::ofstream(suite_testing::scratch_file("range.dat"))
      << Fixed(v.at("TOF-min"), 4, 12) << Fixed(v.at("Step"), 4, 10) << Fixed(v.at("TOF-max"), 4, 12) << "\n";
  write_job(v);
  ASSERT_EQ(Run_Qvrun({"kept", "range.dat"}), 0) << Scratch("screen.log");
  const std::vector<std::string> kept = {"kept.prf", "kept.cif", "kept.ins", "kept.fou", "kept.hkl", "TOF_irf_file.irf"};
  std::map<std::string, std::string> good;
  for (const std::string& name : kept) {
    good[name] = Scratch(name);
    ASSERT_FALSE(good[name].empty()) << name;
  }
  for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{{"Dtt1", 0}, {"beta0", 0}}) {
    SCOPED_TRACE(std::string(name) + " = 0");
    Values refused = v;
    refused[name] = value, refused["beta1"] = 0;
    const std::string pcr = write_job(refused);
    EXPECT_NE(Run_Qvrun({"kept", "range.dat"}), 0);
    for (const std::string& file : kept) EXPECT_EQ(Scratch(file), good[file]) << file;
    EXPECT_EQ(Scratch("kept.pcr"), pcr);
    const std::string stop = std::string(" => Run stopped: ") +
                             (std::string(name) == "Dtt1" ? "The d-spacing to T.O.F. coefficient Dtt1 is 0 or negative"
                                                          : "A rise or decay rate of the time-of-flight peaks is 0, "
                                                            "negative or not finite");
    EXPECT_TRUE(Scratch("kept.sum").ends_with("\n" + stop + "\n")) << Scratch("kept.sum");
    EXPECT_NE(Scratch("kept.out").find(stop.substr(16)), std::string::npos) << Scratch("kept.out");
  }
}

// The window of points over which a peak is formed spans Wdt times its whole
// width: a term that the reflection lists leave out of their widths (the
// Gaussian size Z1, the Lorentzian strain LStr) widens it as the term of the
// same formula that they take (Sig-2, Gam-1) does, so that at a narrow Wdt
// the two give one pattern to its last digit, tails and all.
TEST_F(QvrunTofValues, TheWindowOfAPeakSpansEveryTermOfItsWidth) {
  const suite_testing::in_scratch_dir here;
  Values v = job_values(9);
  v["Wdt"] = 2;
  const Tof_Run base = run_tof("window", v);
  ASSERT_EQ(base.status, 0) << base.screen;
  const std::vector<std::pair<Values, Values>> pairs = {{{{"Z1", 3}}, {{"Sig-2", 3}}},
                                                       {{{"LStr", 1}}, {{"Gam-1", 2.2}}}};
  for (const auto& [term, covered] : pairs) {
    SCOPED_TRACE(term.begin()->first);
    Values a = v, b = v;
    for (const auto& [name, value] : term) a[name] = value;
    for (const auto& [name, value] : covered) b[name] = value;
    const Tof_Run by_term = run_tof("window", a), by_covered = run_tof("window", b);
    ASSERT_EQ(by_term.status, 0) << by_term.screen;
    ASSERT_EQ(by_covered.status, 0) << by_covered.screen;
    EXPECT_GT(largest_difference(base, by_term), 1.0);
    EXPECT_LE(largest_difference(by_term, by_covered), 2e-3 + 1e-6 * largest_peak(by_term));
  }
}

// Slow exponentials reach far: a decay of beta0 0.009 (Wdt times 1.386/beta
// is 1232 microseconds, 41% of TOF-min) carries peaks of times far below
// TOF-min into the range, a rise of alph0 0.009 those beyond TOF-max. Each
// peak that reaches the range is generated, from the range's own windows:
// the pattern is at its points the one of a range wider at both ends. A
// decay whose windows reach TOF-min from the smallest d-spacings on makes
// no list; the run stops saying which peaks reach it and that the remedy is
// their windows (Wdt) or their decay, where it said to reduce the range.
TEST_F(QvrunTofValues, SlowExponentialsBringThePeaksTheyReachIntoTheRange) {
  const suite_testing::in_scratch_dir here;
  Values v = job_values(9);
  v["Sig-1"] = 0, v["Sig-0"] = 50, v["Gam-1"] = 0, v["Gam-0"] = 2, v["alph1"] = v["beta1"] = 0;
  for (const auto& [alpha, beta] : {std::pair{0.1, 0.009}, std::pair{0.009, 0.1}}) {
    SCOPED_TRACE("alph0 " + std::to_string(alpha) + ", beta0 " + std::to_string(beta));
    v["alph0"] = alpha, v["beta0"] = beta;
    const Tof_Run range = run_tof("slow", v);
    ASSERT_EQ(range.status, 0) << range.screen;
    Values wide = v;
    wide["TOF-min"] = 2500, wide["TOF-max"] = 21000;
    const Tof_Run wider = run_tof("slow", wide);
    ASSERT_EQ(wider.status, 0) << wider.screen;
    ASSERT_EQ(range.points.size(), 3201u);
    ASSERT_EQ(wider.points.size(), 3701u);
    const double top = largest_peak(range);
    EXPECT_GT(top, 200.0);
    for (std::size_t i = 0; i < range.points.size(); ++i)
      ASSERT_NEAR(range.points[i].ycal, wider.points[i + 100].ycal, 2e-3 + 1e-6 * range.points[i].ycal)
          << range.points[i].x;
  }
  v["alph0"] = 0.1, v["beta0"] = 0.003;
  const Tof_Run endless = run_tof("slow", v);
  EXPECT_NE(endless.status, 0);
  // the listing and the summary say it as the screen does (they ended in the B-matrix and the stop's line alone)
  const std::string reach = " => The peaks of d-spacings down to   0.00255 A reach TOF-min    3000.000: Wdt times"
                            " their FWHM and decay 1.386/beta is    3838.573 microseconds\n";
  const std::string stop = "Miller indices beyond 127: the windows of the peaks reach the range from d-spacings far"
                           " below it: give a smaller Wdt or faster decays (larger beta0, beta1)\n";
  for (const std::string* text : {&endless.screen, &endless.listing, &endless.summary}) {
    EXPECT_NE(text->find(reach), std::string::npos) << *text;
    EXPECT_NE(text->find(stop), std::string::npos) << *text;
  }
  EXPECT_TRUE(endless.summary.ends_with(reach + "\n => Run stopped: " + stop)) << endless.summary;
  EXPECT_TRUE(endless.listing.ends_with(reach + " => " + stop)) << endless.listing;
  // a reach wider than its field is written whole and apart from the words before it (it ran into "is")
  v["beta0"] = 1e-6;
  const Tof_Run far = run_tof("slow", v);
  EXPECT_NE(far.status, 0);
  const std::string lead = " their FWHM and decay 1.386/beta is ", unit = " microseconds\n";
  const std::size_t from = far.summary.find(lead), to = far.summary.find(unit, from);
  ASSERT_NE(to, std::string::npos) << far.summary;
  const std::string window = far.summary.substr(from + lead.size(), to - from - lead.size());
  EXPECT_EQ(window.find_first_not_of("0123456789."), std::string::npos) << window;
  EXPECT_NEAR(std::stod(window), 8 * 1.3862944 / 1e-6, 0.01 * 8 * 1.3862944 / 1e-6) << window;
}

// The normalised peak of profile 9 without a Lorentzian part at t - T = delta
// (Jorgensen and Von Dreele): back-to-back exponentials of rates alpha and
// beta convoluted with a Gaussian of variance sig2. Where erfc's argument is
// large, exp(u) erfc(y) is exp(-delta^2 / (2 sig2)) / (y sqrt(pi)) to its
// first terms in 1/y^2.
double exponential_gaussian(double delta, double alpha, double beta, double sig2) {
  const double s = std::sqrt(2.0 * sig2);
  const auto term = [&](double rate, double x) {
    const double u = 0.5 * rate * (rate * sig2 + 2.0 * x), y = (rate * sig2 + x) / s;
    if (y < 5.0) return std::exp(u) * std::erfc(y);
    return std::exp(-x * x / (2.0 * sig2)) / (y * std::sqrt(Pi)) * (1.0 - 0.5 / (y * y) + 0.75 / std::pow(y, 4));
  };
  return 0.5 * alpha * beta / (alpha + beta) * (term(alpha, delta) + term(beta, -delta));
}

// The listing apportions a time-of-flight peak over the window that the
// pattern forms it on, Wdt times its FWHM and its rise or decay on each side,
// tails and all: with slow decays (beta0 0.01 to 0.05, tails far beyond Wdt
// FWHM) the Icalc listed for a simulation refined from its own values is,
// for each reflection well inside the range, S F^2 CORR (the Icalc of the
// calculated pattern) times the share of the peak on the points of its
// window, as an evaluation of the peak apart from the program gives (where
// it was 0.39 to 0.74 of it, the points beyond Wdt FWHM left out); Iobs
// follows, and R-Bragg is that of the counting noise. The peaks stand where
// the pattern has them, at the zero of a resolution file too (R-Bragg was
// 9.4 with a zero of 30 microseconds in the file).
TEST_F(QvrunTofValues, TheListingTakesTheWholeWindowOfEachPeak) {
  const suite_testing::in_scratch_dir here;
  struct Case {
    double beta0, irf_zero;
  };
  for (const Case& c : {Case{0.01, 0.0}, Case{0.05, 0.0}, Case{0.03, 30.0}}) {
    SCOPED_TRACE("beta0 " + std::to_string(c.beta0) + ", zero of the resolution file " + std::to_string(c.irf_zero));
    Values v = job_values(9);
    v["Gam-1"] = 0, v["beta1"] = 0, v["beta0"] = c.beta0, v["Scale"] = 2000, v["Dum"] = 1;
    std::string irf;
    if (c.irf_zero != 0) {
      v["Res"] = 5, v["Dtt1"] = 0;
      irf = resolution_file({{"Zero", c.irf_zero}, {"Dtt1", 7463.21}, {"2ThetaBank", 145}});
    }
    const Tof_Run sim = run_tof("whole", v, irf);
    ASSERT_EQ(sim.status, 0) << sim.screen;
    ASSERT_TRUE(Pin_Simulated_Noise("whole.sim", "whole.prf"));
    fs::rename(suite_testing::scratch_path() / "whole.sim", suite_testing::scratch_path() / "whole.dat");
    v["Job"] = -1, v["Dum"] = 0;
    std::ofstream(suite_testing::scratch_file("whole.pcr")) << tof_control(v, "whole.irf");
    ASSERT_EQ(Run_Qvrun({"whole", "whole.dat"}), 0) << Scratch("screen.log");
    const std::string listing = Scratch("whole.out");
    const std::vector<Tof_Reflection> refined = tof_reflections(listing);
    ASSERT_EQ(refined.size(), sim.reflections.size());
    const double wdt = v.at("Wdt"), step = v.at("Step"), t0 = v.at("TOF-min");
    int compared = 0;
    for (std::size_t n = 0; n < refined.size(); ++n) {
      const Tof_Reflection& r = refined[n];
      const double d = v.at("a") / std::sqrt(double(r.h * r.h + r.k * r.k + r.l * r.l));
      const double sig2 = v.at("Sig-1") * d * d, alpha = v.at("alph1") / d, beta = c.beta0;
      const double T = c.irf_zero + 7463.21 * d, H = std::sqrt(8.0 * std::log(2.0) * sig2);
      const double left = T - wdt * (H + 1.3862944 / alpha), right = T + wdt * (H + 1.3862944 / beta);
      if (left < t0 || right > v.at("TOF-max") || sim.reflections[n].icalc < 1.0e4) continue;
      ++compared;
      double share = 0;
      for (int i = int((left - t0) / step + 1.5); i <= int((right - t0) / step + 1.5); ++i)
        share += exponential_gaussian(t0 + (i - 1) * step - T, alpha, beta, sig2) * step;
      EXPECT_NEAR(r.icalc / sim.reflections[n].icalc, share, 2e-5 + 0.1 / r.icalc)
          << "(" << r.h << " " << r.k << " " << r.l << ") at " << r.position;
      // (the counting noise of a reflection of 10^5 counts, on the tails of the others: 1% or less)
      if (r.icalc > 1.0e5) {
        EXPECT_NEAR(r.iobs / r.icalc, 1.0, 0.04) << "(" << r.h << " " << r.k << " " << r.l << ")";
      }
    }
    EXPECT_GT(compared, 10);
    const std::vector<double> bragg = Last_Line_Numbers(listing, " => Bragg R-factor:");
    ASSERT_FALSE(bragg.empty()) << listing;
    EXPECT_LT(bragg[0], 1.0);
  }
}

// The peaks just beyond the range whose tails reach into it only through the
// terms that the reflection lists leave out of their widths (the Gaussian
// size Z1, the Lorentzian strain LStr) are generated: the pattern is at its
// points the one of a range wider at both ends, where it lacked them (400
// lies 30 microseconds below TOF-min, 220 30 above TOF-max, beyond Wdt times
// the resolution's FWHM and decay).
TEST_F(QvrunTofValues, TheTermsLeftOutOfTheListsWidthsBringThePeaksTheyReachIntoTheRange) {
  const suite_testing::in_scratch_dir here;
  Values v = job_values(9);
  v["Sig-1"] = 0.5, v["Gam-1"] = 0, v["alph0"] = 1, v["alph1"] = 0, v["beta0"] = 1, v["beta1"] = 0;
  v["TOF-min"] = 10165, v["TOF-max"] = 14300;
  for (const auto& [name, value] : {std::pair{"Z1", 50.0}, std::pair{"LStr", 10.0}}) {
    SCOPED_TRACE(name);
    Values c = v;
    c[name] = value;
    const Tof_Run range = run_tof("terms", c);
    ASSERT_EQ(range.status, 0) << range.screen;
    c["TOF-min"] = 9600, c["TOF-max"] = 14900;
    const Tof_Run wider = run_tof("terms", c);
    ASSERT_EQ(wider.status, 0) << wider.screen;
    ASSERT_EQ(range.points.size(), 828u);
    ASSERT_EQ(wider.points.size(), 1061u);
    EXPECT_GT(largest_peak(range), 200.0);
    // (the profile files give their values to 0.001, or 0.01 where a file's largest passes 10,000)
    for (std::size_t i = 0; i < range.points.size(); ++i)
      ASSERT_NEAR(range.points[i].ycal, wider.points[i + 113].ycal, 0.0051 + 1e-6 * range.points[i].ycal)
          << range.points[i].x;
  }
}

// ----------------------------------------------------- the control file

// What a value of the control file, changed alone, does.
enum class Effect {
  formula,      // the listed widths, exponentials and positions and the marks follow the formulas
  shift,        // the calculated profile moves by the change (a zero, by whole steps)
  ratio,        // the profile above the background scales: Scale, or the bank's d^4 sin(theta)
  difference,   // the profile moves by the background's change: b = Back0 + Back1 (t/Bkpos - 1)
  corrections,  // each listed intensity by the ratio of the correction factors
  changes,      // the profile changes (extinction, preferred orientation, the window, Kappa)
  unused,       // nothing changes, and the listing says that the value is not used
  range,        // the calculated profile runs over the range of the control file
};

struct Sweep_Case {
  int npr;
  std::string name;
  double value;
  Effect effect;
  Values also = {};        // what the case needs in both runs besides the job's values
  std::string note = {};   // the listing's line of an unused value
};

// The listed intensity of each reflection of the run whose intensity is large
// enough to give a ratio to the listing's one decimal.
std::string corrections_against_formulas(const Tof_Run& base, const Tof_Run& changed, const Values& vb,
                                         const Values& vc) {
  std::ostringstream out;
  if (base.reflections.size() != changed.reflections.size()) return "another reflection list\n";
  int compared = 0;
  for (std::size_t n = 0; n < base.reflections.size(); ++n) {
    const Tof_Reflection& r = base.reflections[n];
    if (r.icalc < 200) continue;
    ++compared;
    const double d = vb.at("a") / std::sqrt(double(r.h * r.h + r.k * r.k + r.l * r.l));
    const double ratio = tof_peak(vc, d).corr / tof_peak(vb, d).corr;
    if (std::abs(changed.reflections[n].icalc - ratio * r.icalc) > 0.1 + 1e-5 * r.icalc)
      out << "(" << r.h << " " << r.k << " " << r.l << "): Icalc " << changed.reflections[n].icalc << " for "
          << r.icalc << " times " << ratio << "\n";
  }
  if (compared < 5) out << "only " << compared << " reflections compared\n";
  return out.str();
}

// Each value of the pattern, phase and profile lines of a time-of-flight job,
// changed alone from the job's value, against what its formula says it does.
TEST_F(QvrunTofValues, EachValueOfTheControlFileReachesThePattern) {
  const std::vector<Sweep_Case> cases = {
      // pattern lines
      {9, "Zero", 10, Effect::shift},
      {9, "Dtt1", 7480, Effect::formula},
      {9, "Dtt2", -4, Effect::formula},
      {9, "2ThetaBank", 100, Effect::ratio},
      {9, "Bkpos", 4000, Effect::difference, {{"Back1", 20}}},
      {9, "Back0", 130, Effect::difference},
      {9, "Back1", 15, Effect::difference},
      {9, "Wdt", 3, Effect::changes},
      {9, "Iabscor", 3, Effect::corrections, {{"ABSCOR1", 0.3}}},
      {9, "TOF-min", 4000, Effect::range},
      {9, "Step", 4, Effect::range},
      {9, "TOF-max", 15000, Effect::range},
      {9, "Nor", 1, Effect::changes, {{"Pref1", 1.2}}},
      // phase and profile lines
      {9, "Scale", 40, Effect::ratio},
      {9, "Extinc", 0.5, Effect::changes},
      {9, "Bov", 0.8, Effect::corrections},
      {9, "Str1", 0.1, Effect::unused, {}, " => Str1, Str2, Str3 are not used without a strain model (Strain-Model 0)"},
      {9, "Str2", 0.1, Effect::unused, {}, " => Str1, Str2, Str3 are not used without a strain model (Strain-Model 0)"},
      {9, "Str3", 0.1, Effect::unused, {}, " => Str1, Str2, Str3 are not used without a strain model (Strain-Model 0)"},
      {9, "Sig-2", 2, Effect::formula},
      {9, "Sig-1", 20, Effect::formula},
      {9, "Sig-0", 3, Effect::formula},
      {9, "Xt", 0.5, Effect::unused, {}, " => T.O.F. <Unused> Xt,Yt parameters:      0.50000"},
      {9, "Yt", 0.5, Effect::unused, {}, " => T.O.F. <Unused> Xt,Yt parameters:      0.00000     0.50000"},
      {9, "Z1", 1.5, Effect::formula},
      {9, "Z0", 2, Effect::unused, {}, " => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  :      0.00000     2.00000"},
      {9, "Gam-2", 0.5, Effect::formula},
      {9, "Gam-1", 2, Effect::formula},
      {9, "Gam-0", 0.5, Effect::formula},
      {9, "LStr", 0.8, Effect::formula},
      {9, "LSiz", 0.8, Effect::unused, {}, " => LSiz is not used by the time-of-flight profiles"},
      {9, "a", 5.44, Effect::formula},
      {9, "Pref1", 0.3, Effect::changes},
      {9, "Pref2", 0.3, Effect::changes, {{"Pref1", 0.3}}},
      {9, "alph0", 0.05, Effect::formula},
      {9, "beta0", 0.04, Effect::formula},
      {9, "alph1", 0.3, Effect::formula},
      {9, "beta1", 0.008, Effect::formula},
      {9, "ABSCOR1", 0.3, Effect::corrections, {{"Iabscor", 3}}},
      {9, "ABSCOR2", 0.1, Effect::corrections, {{"Iabscor", 3}}},
      {9, "ABSCOR1", 0.3, Effect::unused, {},
       " => ABSCOR1 0.30000 (line 52, field 1) is not used: the pattern has no absorption correction (Iabscor 0)"},
      {9, "ABSCOR2", 0.1, Effect::unused, {{"Iabscor", 1}, {"ABSCOR1", 0.3}},
       " => ABSCOR2 0.10000 (line 52, field 3) is not used: the absorption correction of Iabscor 1 takes ABSCOR1 alone"},
      // the moderator form
      {13, "2ThetaBank", 120, Effect::formula},
      {13, "alph0", 0.6, Effect::formula},
      {13, "beta0", 25, Effect::formula},
      {13, "alph1", 1.3, Effect::formula},
      {13, "beta1", 40, Effect::changes},  // Kappa
      {13, "Sig-1", 20, Effect::changes},   // (the listing gives no widths of profile 13)
      // the thermal form
      {10, "Zero", 5, Effect::formula},
      {10, "Dtt1", 7480, Effect::formula},
      {10, "Dtt2", -4, Effect::unused, {}, " => Dtt2 is not used by profile 10"},
      {10, "Zerot", 6, Effect::formula},
      {10, "Dtt1t", 7420, Effect::formula},
      {10, "Dtt2t", 3, Effect::formula},
      {10, "x-cross", 1.4, Effect::formula},
      {10, "Width", 3, Effect::formula},
      {10, "alph0", 0.3, Effect::formula},
      {10, "beta0", 35, Effect::formula},
      {10, "alph1", 2.4, Effect::formula},
      {10, "beta1", 7, Effect::formula},
      {10, "alph0t", 3.5, Effect::formula},
      {10, "beta0t", 45, Effect::formula},
      {10, "alph1t", 0.8, Effect::formula},
      {10, "beta1t", 8, Effect::formula},
      {10, "Sig-1", 20, Effect::formula},
      // the symmetric pseudo-Voigt
      {7, "Zero", 10, Effect::shift},
      {7, "Sig-1", 20, Effect::formula},
      {7, "Gam-1", 2, Effect::formula},
      {7, "alph1", 0.3, Effect::unused, {}, " => Profile 7 of a time-of-flight pattern is a symmetric pseudo-Voigt"},
      {7, "S_L", 0.02, Effect::unused, {}, " => Profile 7 of a time-of-flight pattern is a symmetric pseudo-Voigt"},
  };
  const suite_testing::in_scratch_dir here;
  std::map<std::pair<int, std::string>, Tof_Run> bases;
  for (const Sweep_Case& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.npr) + ": " + c.name + " " + std::to_string(c.value));
    Values vb = job_values(c.npr);
    std::string key;
    for (const auto& [name, value] : c.also) vb[name] = value, key += name + std::to_string(value);
    auto base = bases.find({c.npr, key});
    if (base == bases.end()) base = bases.emplace(std::pair{c.npr, key}, run_tof("base", vb)).first;
    const Tof_Run& b = base->second;
    ASSERT_EQ(b.status, 0) << b.screen;
    Values vc = vb;
    vc[c.name] = c.value;
    const Tof_Run r = run_tof("case", vc);
    ASSERT_EQ(r.status, 0) << r.screen;
    if (c.effect != Effect::range) {
      EXPECT_EQ(against_formulas(r, vc), "");
    }
    const double top = largest_peak(b), differs = largest_difference(b, r), back = vb.at("Back0");
    const auto changed = [&] { EXPECT_GT(differs, 1e-3 * top) << "the calculated profile does not change"; };
    // the calculated profile file gives its values to 0.001, or to 0.01 where they pass 10,000
    constexpr double rounding = 0.0051;
    switch (c.effect) {
      case Effect::formula:
      case Effect::changes:
        changed();
        break;
      case Effect::shift: {
        const auto k = static_cast<std::size_t>(std::lround((c.value - vb.at(c.name)) / vb.at("Step")));
        ASSERT_EQ(r.points.size(), b.points.size());
        for (std::size_t i = 0; i + k < b.points.size(); ++i)
          ASSERT_NEAR(r.points[i + k].ycal, b.points[i].ycal, 2 * rounding) << b.points[i].x;
        changed();
        break;
      }
      case Effect::ratio: {
        const double f = c.name == "Scale" ? c.value / vb.at("Scale")
                                           : std::sin(0.5 * c.value * Degree) / std::sin(0.5 * vb.at(c.name) * Degree);
        ASSERT_EQ(r.points.size(), b.points.size());
        for (std::size_t i = 0; i < b.points.size(); ++i)
          ASSERT_NEAR(r.points[i].ycal - back, f * (b.points[i].ycal - back), (1 + f) * rounding)
              << b.points[i].x;
        break;
      }
      case Effect::difference: {
        const auto background = [](const Values& v, double t) {
          return v.at("Back0") + v.at("Back1") * (t / v.at("Bkpos") - 1);
        };
        ASSERT_EQ(r.points.size(), b.points.size());
        for (std::size_t i = 0; i < b.points.size(); ++i) {
          const double t = b.points[i].x;
          ASSERT_NEAR(r.points[i].ycal - b.points[i].ycal, background(vc, t) - background(vb, t), 2 * rounding)
              << t;
        }
        break;
      }
      case Effect::corrections:
        EXPECT_EQ(corrections_against_formulas(b, r, vb, vc), "");
        changed();
        break;
      case Effect::unused:
        EXPECT_EQ(differs, 0.0) << "the calculated profile changes";
        EXPECT_NE(r.listing.find(c.note), std::string::npos) << c.note;
        break;
      case Effect::range: {
        ASSERT_FALSE(r.points.empty());
        EXPECT_NEAR(r.points.front().x, vc.at("TOF-min"), 1e-3);
        EXPECT_NEAR(r.points[1].x - r.points[0].x, vc.at("Step"), 1e-3);
        EXPECT_NEAR(r.points.back().x, vc.at("TOF-max"), 1e-3);
        break;
      }
    }
  }
}

// ------------------------------------------------------------- refinement

// Replaces the first occurrence of each text in text; a failure when one is not there.
void replace_in(std::string& text, const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
}

// The refined value of a parameter of the listing's final list against the
// value of the simulation, within five standard deviations of the counting
// noise (drawn anew at every run); a failure when it was not refined.
void expect_refined_to(const std::string& listing, const std::string& name, double value) {
  const double refined = Refined(listing, name), sigma = Refined_Sigma(listing, name);
  ASSERT_LT(sigma, 1e29) << name << " was not refined";
  EXPECT_GT(sigma, 0.0) << name;
  EXPECT_NEAR(refined, value, 5 * sigma + 1e-5) << name;
}

// The control file of the tests with its resolution file, which gives the
// widths and the exponentials of its phase only there: a pattern simulated
// from them (with counting noise) is refined from a displaced start of the
// dtt1, sigma and exponential shifts of the control file and of the
// displacement, and the refined shifts return to those of the simulation.
TEST_F(QvrunTofValues, ARefinementThroughTheResolutionFileReturnsToItsValues) {
  const suite_testing::in_scratch_dir here;
  fs::copy_file(fs::path(DRIVER_TEST_DATA) / "tof.irf", suite_testing::scratch_path() / "tof.irf",
                fs::copy_options::overwrite_existing);
  const std::string fixture = suite_testing::read_file(fs::path(DRIVER_TEST_DATA) / "tof.pcr");
  std::string sim = fixture;
  replace_in(sim, {{"  -1   9   1  -3   0   0   0   0", "  -3   9   1  -3   0   0   0   1"}, {"  0.0500 ", " 20.0000 "}});
  std::ofstream(suite_testing::scratch_file("tof.pcr")) << sim;
  std::ofstream(suite_testing::scratch_file("range.dat")) << "  3000.0  5.0  19000.0\n";
  ASSERT_EQ(Run_Qvrun({"tof", "range.dat"}), 0) << Scratch("screen.log");
  ASSERT_TRUE(Pin_Simulated_Noise("tof.sim", "tof.prf"));
  fs::rename(suite_testing::scratch_path() / "tof.sim", suite_testing::scratch_path() / "tof_sim.dat");
  std::string refine = fixture;
  replace_in(refine, {{"  0.0500 ", " 20.0000 "},
                      {"       3    !Number of refined parameters", "       5    !Number of refined parameters"},
                      {"     1.500   21.00", "     2.500   21.00"},
                      {"0.40000   0.04167", "0.60000   0.04167"},
                      {"      0.000      0.000      0.000      0.000      0.000      0.000      0.000   0\n"
                       "       0.00       0.00",
                       "      0.000      3.000      0.000      0.000      0.000      0.000      0.000   0\n"
                       "       0.00      41.00"},
                      {"    0.000000    0.000000    0.000000    0.000000    0.000000    0.000000\n"
                       "        0.00        0.00        0.00        0.00        0.00        0.00",
                       "    0.000000    0.000000    0.000000    0.000000    0.050000    0.000000\n"
                       "        0.00        0.00        0.00        0.00       51.00        0.00"}});
  std::ofstream(suite_testing::scratch_file("tof.pcr")) << refine;
  ASSERT_EQ(Run_Qvrun({"tof", "tof_sim.dat"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), listing = Scratch("tof.out");
  EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;
  EXPECT_LT(Chi2(screen), 1.5) << screen;
  for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
           {"Dtt1_pat1", 1.5}, {"Biso_Si_ph1", 0.4}, {"Sig-1_ph1_pat1", 0.0}, {"Alpha1_ph1_pat1", 0.0}})
    expect_refined_to(listing, name, value);
  // the cycles list the constants that the peaks take: the file's 7463.21 and -3.1 with the refined shifts
  const double dtt1_taken = 7463.21 + Refined(listing, "Dtt1_pat1");
  const std::string last_cycle = listing.substr(listing.rfind(" => T.O.F.- dtt1"));
  const std::vector<double> dtt1 = numbers_after(last_cycle, " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):");
  const std::vector<double> dtt2 = numbers_after(last_cycle, " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):");
  ASSERT_EQ(dtt1.size(), 3u) << last_cycle;
  ASSERT_EQ(dtt2.size(), 3u) << last_cycle;
  EXPECT_NEAR(dtt1[0], dtt1_taken, 0.01);
  EXPECT_NEAR(dtt2[0], -3.1, 0.01);
  const std::string summary = Scratch("tof.sum");
  const std::vector<double> summed = numbers_after(summary, " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):");
  ASSERT_EQ(summed.size(), 2u) << summary;
  EXPECT_NEAR(summed[0], dtt1_taken, 0.01);
}

// The same through the thermal form (profile 10): the crossover, the
// thermal zero and the exponentials of both spectra only in the file, the
// shifts of the zero, the thermal zero, the crossover centre and its width
// refined from a displaced start back to 0.
TEST_F(QvrunTofValues, AThermalRefinementThroughTheResolutionFileReturnsToItsValues) {
  const suite_testing::in_scratch_dir here;
  Values truth = job_values(10);
  truth["Scale"] = 100;
  Values irf = {{"2ThetaBank", 145}};
  Values control = truth;
  control["Res"] = 5;
  for (const char* name : {"Dtt1", "Dtt1t", "x-cross", "Width", "Sig-1", "Gam-1", "alph0", "beta0", "alph1", "beta1",
                           "alph0t", "beta0t", "alph1t", "beta1t"})
    irf[name] = truth.at(name), control[name] = 0;
  irf["Zero"] = 3.0, irf["Zerot"] = -2.0;
  control["Dum"] = 1;
  ASSERT_EQ(run_tof("therm", control, resolution_file(irf)).status, 0) << Scratch("screen.log");
  ASSERT_TRUE(Pin_Simulated_Noise("therm.sim", "therm.prf"));
  fs::rename(suite_testing::scratch_path() / "therm.sim", suite_testing::scratch_path() / "therm_sim.dat");
  control["Job"] = -1, control["Dum"] = 0, control["NCY"] = 20;
  const Values start = {{"Zero", 2.0}, {"Zerot", -3.0}, {"x-cross", 0.03}, {"Width", 0.4}, {"Scale", 90.0}};
  for (const auto& [name, value] : start) control[name] = value, control["code " + name] = 1;
  std::ofstream(suite_testing::scratch_file("therm.irf")) << resolution_file(irf);
  std::ofstream(suite_testing::scratch_file("therm.pcr")) << tof_control(control, "therm.irf");
  ASSERT_EQ(Run_Qvrun({"therm", "therm_sim.dat"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), listing = Scratch("therm.out");
  EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;
  EXPECT_LT(Chi2(screen), 1.5) << screen;
  for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
           {"Zero_pat1", 0.0}, {"Ztherm_pat1", 0.0}, {"Xcross_pat1", 0.0}, {"Wcross_pat1", 0.0}, {"Scale_ph1_pat1", 100.0}})
    expect_refined_to(listing, name, value);
}

}  // namespace
