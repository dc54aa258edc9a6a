// Helpers of the tests that run qvrun itself: running the program in the
// test's scratch directory, the control files of small synthetic jobs, and
// the readers of what a run writes (the listing's refined values and its
// final reflection list, the calculated profile).
//
// A synthetic job is simulated by the program (Job 2 or 3 with Dum 1 writes
// the pattern with counting noise to CODE.sim, a free-format data file), its
// noise drawn again by the tests from a generator of fixed seed, and then
// refined by the program from a perturbed start.
#ifndef QVRUN_TEST_SUPPORT_H
#define QVRUN_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace qvrun_test {

namespace fs = std::filesystem;

// The content of a file of the scratch directory.
inline std::string Scratch(const std::string& name) { return suite_testing::read_file(suite_testing::scratch_file(name)); }

// Runs qvrun with the arguments in the scratch directory, its screen into
// the log file; the exit status.
inline int Run_Qvrun(const std::vector<std::string>& arguments, const std::string& log = "screen.log") {
  const suite_testing::in_scratch_dir here;
  int status = -1;
  EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, arguments, log, &status));
  // QVRUN_KEEP names a directory that receives a copy of the files after each run, to look at them
  if (const char* keep = std::getenv("QVRUN_KEEP"))
    fs::copy(suite_testing::scratch_path(), keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return status;
}

// The last line of a text that holds the given text (empty when none does).
inline std::string Last_Line(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  std::string line, found;
  while (std::getline(lines, line))
    if (line.find(start) != std::string::npos) found = line;
  return found;
}

// The decimal numbers of the last line of a text that holds the given text.
inline std::vector<double> Last_Line_Numbers(const std::string& text, const std::string& start) {
  const std::string found = Last_Line(text, start);
  std::vector<double> values;
  static const std::regex number(R"([-+]?\d+\.\d+(?:[eE][-+]?\d+)?)");
  for (std::sregex_iterator it(found.begin(), found.end(), number), end; it != end; ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// The refined value of a parameter from the listing's final parameter list
// (1e30 when the parameter is not there).
inline double Refined(const std::string& listing, const std::string& name) {
  const auto at = listing.rfind(": " + name + " ");
  if (at == std::string::npos) return 1e30;
  return std::stod(listing.substr(at + name.size() + 2));
}

// Its standard deviation from the same line (1e30 when the parameter is not there).
inline double Refined_Sigma(const std::string& listing, const std::string& name) {
  const auto at = listing.rfind(": " + name + " ");
  const auto pm = at == std::string::npos ? at : listing.find("+/-", at);
  if (pm == std::string::npos) return 1e30;
  return std::stod(listing.substr(pm + 3));
}

// The standard deviation of refined parameter n in the final list (1e30 when it is not there).
inline double Sigma_Of_Parameter(const std::string& listing, int n) {
  const std::string key = "->  Parameter number" + std::string(5 - std::min<std::size_t>(5, std::to_string(n).size()), ' ') +
                          std::to_string(n) + " :";
  const auto at = listing.rfind(key);
  const auto pm = at == std::string::npos ? at : listing.find("+/-", at);
  if (pm == std::string::npos) return 1e30;
  return std::stod(listing.substr(pm + 3));
}

// The coordinates of the atom line with the label in a control file.
inline std::array<double, 3> Atom_Position(const std::string& control_file, const std::string& label) {
  std::istringstream lines(control_file);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, type;
    double x, y, z;
    if (words >> name >> type >> x >> y >> z && name == label) return std::array<double, 3>{x, y, z};
  }
  return std::array<double, 3>{1e30, 1e30, 1e30};
}

// Rp, Rwp, Chi2 of the last agreement line of a run's screen.
inline std::vector<double> R_Factors(const std::string& screen) { return Last_Line_Numbers(screen, "=> R-Factors:"); }
// Its Chi2 (1e30 when there is none): near 1 where the model is that of a simulated pattern.
inline double Chi2(const std::string& screen) {
  const std::vector<double> r = R_Factors(screen);
  return r.size() >= 3 ? r[2] : 1e30;
}

// ------------------------------------------------------------ reflection list

// A line of the final reflection list of the listing: a magnetic phase's
// list gives the magnetic part of the calculated intensity (imag) where
// another phase's gives the squared structure factor (f2).
struct Listed_Reflection {
  int phase = 0, code = 0, h = 0, k = 0, l = 0, mult = 0;
  double position = 0, icalc = 0, imag = 0, iobs = 0, f2 = 0, d = 0, corr = 0;
};

// The reflections of the last final list of each phase of the listing, in
// their order (phase 1 first).
inline std::vector<Listed_Reflection> Final_Reflections(const std::string& listing) {
  std::vector<Listed_Reflection> found;
  std::istringstream lines(listing);
  std::string line;
  int phase = 0;
  bool table = false, magnetic = false;
  static const std::regex phase_line(R"(Pattern#\s*\d+\s+Phase No\.?:\s*(\d+))");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, phase_line)) {  // a new list of the phase replaces an earlier one
      phase = std::stoi(m[1]);
      std::erase_if(found, [phase](const Listed_Reflection& r) { return r.phase == phase; });
    }
    if (line.find("No.  Code     H   K   L  Mult") != std::string::npos) {
      table = true;
      magnetic = line.find("Imag") != std::string::npos;
      continue;
    }
    std::istringstream words(line);
    Listed_Reflection r;
    int number = 0;
    double hw = 0, eta = 0, sigma = 0;
    const bool read = magnetic ? static_cast<bool>(words >> number >> r.code >> r.h >> r.k >> r.l >> r.mult >> hw >> eta >>
                                                   r.position >> r.icalc >> r.imag >> r.iobs >> sigma >> r.d >> r.corr)
                               : static_cast<bool>(words >> number >> r.code >> r.h >> r.k >> r.l >> r.mult >> hw >> eta >>
                                                   r.position >> r.icalc >> r.iobs >> sigma >> r.f2 >> r.d >> r.corr);
    if (table && read) {
      r.phase = phase;
      found.push_back(r);
    } else if (line.find_first_not_of(' ') != std::string::npos) {
      table = false;
    }
  }
  return found;
}

// ------------------------------------------------------- calculated profile

// A point of a tabulated calculated-profile file (layouts 1 and 3): the
// scattering variable, Yobs, Ycal and the background, tab-separated.
struct Profile_Point {
  double x = 0, yobs = 0, ycal = 0, back = 0;
};

// The points of a tabulated .prf, from the line after its column heading
// (" 2Theta\t...", " T.O.F.\t..." or " Energy\t...") to the first line that is
// no point; the reflection marks follow them.
inline std::vector<Profile_Point> Profile_Points(const std::string& prf) {
  std::istringstream lines(prf);
  std::string line;
  while (std::getline(lines, line) && line.find("\tYobs\tYcal\t") == std::string::npos) {
  }
  std::vector<Profile_Point> points;
  while (std::getline(lines, line)) {
    Profile_Point p;
    double diff = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &p.x, &p.yobs, &p.ycal, &diff, &p.back) != 5) break;
    points.push_back(p);
  }
  return points;
}

// The positions of the reflection marks of a tabulated .prf, in file order.
inline std::vector<double> Profile_Marks(const std::string& prf) {
  std::istringstream lines(prf);
  std::vector<double> marks;
  for (std::string line; std::getline(lines, line);) {
    double x = 0;
    if (line.find("\t(") != std::string::npos && std::sscanf(line.c_str(), "%lf", &x) == 1) marks.push_back(x);
  }
  return marks;
}

// ------------------------------------------------------------- control files

// A phase of a synthetic job in the control file's multi-pattern layout.
struct Phase {
  std::string name = "Phase";
  int jbt = 0, isy = 0;
  // the space-group line, or the magnetic space-group block of an Isy 2 phase
  std::string symmetry = "P 1                      <--Space group symbol";
  std::string atom_header =
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes";
  std::vector<std::string> atoms;  // the atom lines with their code lines
  int lines_per_atom = 2;
  std::array<double, 6> cell{5, 5, 5, 90, 90, 90};
  std::array<double, 6> cell_codes{};  // codewords: 10 n + multiplier, or 1 for a new number
  double scale = 1.0, bov = 0.0, shape = 0.5;
  double scale_code = 0, bov_code = 0;
  std::array<double, 3> uvw{0.01, -0.01, 0.01};
  std::array<double, 2> xy{0.0, 0.0};  // X and Y of profile 7
  std::array<double, 2> pref{0.0, 0.0};
  std::array<double, 2> pref_codes{};
  std::array<double, 3> pref_axis{0.0, 0.0, 1.0};
  int npr = 5;
  int jvi = 0;  // output option of the phase (line 2 of its header when not 0)
  std::vector<std::array<double, 3>> kvectors;  // propagation vectors, fixed
};

// A phase of one atom at the origin, of the scattering type, under the
// space-group symbol; the occupancy is the site's share of the general position.
inline Phase Atom_At_Origin(const std::string& group, const std::string& label, const std::string& type,
                            double biso, double occupancy, const std::array<double, 6>& cell) {
  Phase ph;
  ph.symmetry = group + std::string(std::max<std::size_t>(1, 25 - group.size()), ' ') + "<--Space group symbol";
  std::ostringstream atom;
  atom.setf(std::ios::fixed);
  atom.precision(5);
  atom << label << std::string(7 - label.size(), ' ') << type << std::string(8 - type.size(), ' ')
       << "0.00000  0.00000  0.00000  " << biso << "   " << occupancy << "   0   0   0    0";
  ph.atoms = {atom.str(), "                  0.00     0.00     0.00     0.00      0.00"};
  ph.cell = cell;
  return ph;
}

// A constant-wavelength pattern of a synthetic job.
struct Pattern {
  int job = 1, nor = 0, ilo = 0, ins = 0, ioc = 1, ppl = 0;
  int prf = 3;  // the calculated-profile file (6: the columns of reals that a simulation's noise is drawn from)
  std::string data = "obs.dat";
  double lambda1 = 1.54056, lambda2 = 1.54056, ratio = 0.0, mur = 0.0, wdt = 8.0, cthm = 0.0;
  std::string commands;  // pattern command lines (VARY ...) after the wavelength line
  double thmin = 10.0, step = 0.05, thmax = 120.0;
  double zero = 0.0, background = 100.0;
  double zero_code = 0, background_code = 0;
  double weight = 1.0;
  int res = 0;       // the resolution type of the resolution file irf
  std::string irf;
};

struct Job {
  std::string title = "Synthetic pattern";
  int dum = 0, ncy = 10, aut = 1;
  double eps = 0.1;
  std::vector<Pattern> patterns{Pattern{}};
  std::vector<Phase> phases{Phase{}};
};

inline std::string Fixed(double x, int decimals, int width) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(decimals);
  s.width(width);
  s << x;
  return s.str();
}

inline std::string Control_File(const Job& job) {
  std::ostringstream f;
  const std::size_t np = job.patterns.size();
  f << job.title << "\nNPATT " << np;
  for (std::size_t i = 0; i < np; ++i) f << " 1";
  f << "\nW_PAT ";
  for (const Pattern& p : job.patterns) f << Fixed(p.weight, 3, 8);
  f << "\n!Nph Dum Ias Nre Cry Opt Aut\n" << Fixed(double(job.phases.size()), 0, 4) << Fixed(job.dum, 0, 4)
    << "   0   0   0   0" << Fixed(job.aut, 0, 4) << "\n!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (const Pattern& p : job.patterns)
    f << Fixed(p.job, 0, 4) << "   5   0   0   0" << Fixed(p.nor, 0, 4) << "   0" << Fixed(p.ilo, 0, 4)
      << Fixed(p.res, 0, 4) << "   0   0   0   0   0\n";
  f << "!\n!File names of data(patterns) files\n";
  for (const Pattern& p : job.patterns) f << p.data << "\n";
  for (std::size_t i = 0; i < np; ++i)
    if (job.patterns[i].res != 0) f << "!  Resolution file for Pattern# " << i + 1 << "\n" << job.patterns[i].irf << "\n";
  f << "!\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  for (const Pattern& p : job.patterns)
    f << "   0" << Fixed(p.ppl, 0, 4) << Fixed(p.ioc, 0, 4) << "   0   0   0" << Fixed(p.prf, 0, 4)
      << Fixed(p.ins, 0, 4) << "   0   0   0\n";
  for (const Pattern& p : job.patterns) {
    f << "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
      << Fixed(p.lambda1, 6, 9) << Fixed(p.lambda2, 6, 9) << Fixed(p.ratio, 5, 9) << "   70.000" << Fixed(p.wdt, 4, 8)
      << Fixed(p.cthm, 4, 8) << Fixed(p.mur, 4, 8) << "    0.00    0.0000  0.0000\n";
    if (!p.commands.empty()) f << p.commands << "\n";
  }
  f << "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" << Fixed(job.ncy, 0, 3) << Fixed(job.eps, 4, 8)
    << "  1.00  1.00  1.00  1.00\n";
  for (const Pattern& p : job.patterns)
    f << "!     Thmin       Step       Thmax    PSD    Sent0\n" << Fixed(p.thmin, 4, 11) << Fixed(p.step, 6, 11)
      << Fixed(p.thmax, 4, 11) << "   0.000   0.000\n";
  f << "!\n       0    !Number of refined parameters\n";
  for (const Pattern& p : job.patterns)
    f << "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n" << Fixed(p.zero, 5, 9)
      << Fixed(p.zero_code, 1, 7) << "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
      << "!   Background coefficients/codes (Polynomial of 6th degree)\n" << Fixed(p.background, 3, 12)
      << "       0.000       0.000       0.000       0.000       0.000\n" << Fixed(p.background_code, 2, 12)
      << "        0.00        0.00        0.00        0.00        0.00\n";
  for (std::size_t k = 0; k < job.phases.size(); ++k) {
    const Phase& ph = job.phases[k];
    f << "!-------------------------------------------------------------------------------\n!  Data for PHASE number: "
      << k + 1 << "\n!-------------------------------------------------------------------------------\n"
      << ph.name << "\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n" << Fixed(double(ph.atoms.size() / ph.lines_per_atom), 0, 4)
      << "   0   0" << Fixed(ph.jbt, 0, 4) << Fixed(ph.isy, 0, 4) << "   0   0          0.0000"
      << Fixed(double(ph.kvectors.size()), 0, 4) << (ph.jvi != 0 ? "   1\n" : "   0\n");
    if (ph.jvi != 0) f << "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n" << Fixed(ph.jvi, 0, 4) << "   0   0   0   0   0   0\n";
    f << "!Contributions (0/1) of this phase to the patterns\n";
    for (std::size_t i = 0; i < np; ++i) f << " 1";
    f << "\n";
    for (std::size_t i = 0; i < np; ++i)
      f << "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0" << Fixed(ph.npr, 0, 4) << Fixed(job.patterns[i].job % 2, 0, 5)
        << "      0      0\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n" << Fixed(ph.pref_axis[0], 3, 7)
        << Fixed(ph.pref_axis[1], 3, 7) << Fixed(ph.pref_axis[2], 3, 7) << "  1.000  0.000  0.000  0.000\n";
    f << "!\n" << ph.symmetry << "\n" << ph.atom_header << "\n";
    for (const std::string& line : ph.atoms) f << line << "\n";
    for (std::size_t i = 0; i < np; ++i) {
      f << "!-------> Profile Parameters for Pattern # " << i + 1 << "\n!  Scale        Shape1      Bov      Str1      "
        << "Str2      Str3   Strain-Model\n" << Fixed(ph.scale, 6, 12) << Fixed(ph.shape, 5, 10) << Fixed(ph.bov, 5, 10)
        << "   0.00000   0.00000   0.00000       0\n" << Fixed(ph.scale_code, 5, 12) << "     0.000"
        << Fixed(ph.bov_code, 3, 10) << "     0.000     0.000     0.000\n"
        << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
        << Fixed(ph.uvw[0], 6, 11) << Fixed(ph.uvw[1], 6, 11) << Fixed(ph.uvw[2], 6, 11) << Fixed(ph.xy[0], 6, 11)
        << Fixed(ph.xy[1], 6, 11) << "   0.000000   0.000000    0\n"
        << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
        << "!     a          b         c        alpha      beta       gamma\n";
      for (double c : ph.cell) f << Fixed(c, 6, 11);
      f << "\n";
      for (double c : ph.cell_codes) f << Fixed(c, 5, 11);
      f << "\n!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n" << Fixed(ph.pref[0], 5, 9) << Fixed(ph.pref[1], 5, 9)
        << "  0.00000  0.00000  0.00000  0.00000\n" << Fixed(ph.pref_codes[0], 2, 9) << Fixed(ph.pref_codes[1], 2, 9)
        << "     0.00     0.00     0.00     0.00\n";
    }
    if (!ph.kvectors.empty()) f << "! Propagation vectors:\n";
    for (const std::array<double, 3>& k : ph.kvectors)
      f << Fixed(k[0], 7, 12) << Fixed(k[1], 7, 12) << Fixed(k[2], 7, 12) << "\n    0.000000    0.000000    0.000000\n";
  }
  return f.str();
}

// ------------------------------------------------------------ counting noise

// A Poisson count of mean mu from the generator g: by multiplication of
// uniforms below a mean of 10, above by the transformed rejection of
// W. Hormann (Insurance: Mathematics and Economics 12, 39 (1993)).
inline long long Poisson_Count(double mu, std::mt19937_64& g) {
  const auto uniform = [&g] { return (static_cast<double>(g() >> 11) + 0.5) * 0x1.0p-53; };
  if (!(mu > 0.0)) return 0;
  if (mu < 10.0) {
    const double limit = std::exp(-mu);
    long long k = 0;
    for (double product = uniform(); product > limit; product *= uniform()) ++k;
    return k;
  }
  const double root = std::sqrt(mu), log_mu = std::log(mu), b = 0.931 + 2.53 * root, a = -0.059 + 0.02483 * b;
  const double inverse_alpha = 1.1239 + 1.1328 / (b - 3.4), vr = 0.9277 - 3.6224 / (b - 2.0);
  for (;;) {
    const double u = uniform() - 0.5, v = uniform(), us = 0.5 - std::abs(u);
    const double k = std::floor((2.0 * a / us + b) * u + mu + 0.43);
    if (us >= 0.07 && v <= vr) return static_cast<long long>(k);
    if (k < 0.0 || (us < 0.013 && v > us)) continue;
    if (std::log(v) + std::log(inverse_alpha) - std::log(a / (us * us) + b) <= -mu + k * log_mu - std::lgamma(k + 1.0))
      return static_cast<long long>(k);
  }
}

// The calculated values of the points of a simulation from a file that its
// run wrote: the third of the real columns of Prf 6 (a .pl1 file: x, the
// counts, Ycal, the difference, the background), the Ycal of a tabulated
// profile file (.prf) whose columns hold the counts unscaled (its Yobs the
// counts, within their rounding), or the whole counts of the contribution of
// the one phase on top of the background (Ipr 3, a .sub file). Empty when
// the file gives no such values.
inline std::vector<double> Calculated_Values(const std::string& file, const std::vector<double>& counts = {}) {
  std::vector<double> values;
  std::istringstream lines(Scratch(file));
  if (file.ends_with(".prf")) {
    const std::vector<Profile_Point> points = Profile_Points(lines.str());
    for (std::size_t i = 0; i < points.size() && i < counts.size(); ++i) {
      if (std::abs(points[i].yobs - counts[i]) > 0.5) return {};
      values.push_back(points[i].ycal);
    }
  } else if (file.ends_with(".sub")) {
    std::string head;
    std::getline(lines, head);
    for (double c; lines >> c;) values.push_back(c);
  } else {
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      double x = 0, y = 0, ycal = 0;
      if (words >> x >> y >> ycal) values.push_back(ycal);
    }
  }
  return values;
}

// Puts counting noise of the tests' own on the pattern that a simulation (Dum
// 1) wrote to the file sim of the scratch directory: each count drawn anew,
// by a generator of fixed seed, from the Poisson law of the calculated value
// of its point in the file calculated of the same run (Calculated_Values).
// The program seeds its noise from the clock, a new pattern at every run: a
// test that refines a simulation then sees the same pattern at every run,
// however the runs are timed. False when the file does not give one value
// for each count.
inline bool Pin_Simulated_Noise(const std::string& sim, const std::string& calculated, unsigned seed = 1) {
  std::istringstream in(Scratch(sim));
  std::string head;
  std::getline(in, head);
  std::vector<double> counts;
  for (double c; in >> c;) counts.push_back(c);
  const std::vector<double> values = Calculated_Values(calculated, counts);
  if (counts.empty() || values.size() != counts.size()) return false;
  std::mt19937_64 g(seed);
  std::vector<std::string> fields;
  std::size_t width = 10;
  for (const double mu : values) {
    fields.push_back(std::to_string(Poisson_Count(mu, g)));
    width = std::max(width, fields.back().size() + 1);
  }
  std::ofstream out(suite_testing::scratch_file(sim));
  out << head << "\n";
  for (std::size_t i = 0; i < fields.size(); ++i)
    out << std::string(width - fields[i].size(), ' ') << fields[i]
        << (i % 8 == 7 || i + 1 == fields.size() ? "\n" : "");
  return static_cast<bool>(out);
}

// Writes the control file CODE.pcr of the job into the scratch directory.
inline void Write_Job(const std::string& code, const Job& job) {
  std::ofstream(suite_testing::scratch_file(code + ".pcr")) << Control_File(job);
}

// Simulates the job (its patterns made calculations of the same radiation
// with counting noise, the tests' own unless program_noise asks for the
// program's) and keeps the noisy pattern as data file data; false when the
// simulation fails.
inline bool Simulate(const Job& job, const std::string& data = "obs.dat", bool program_noise = false) {
  Job sim = job;
  sim.dum = 1;
  for (Pattern& p : sim.patterns) {
    p.job = p.job == 0 ? 2 : 3;
    p.data = "sim_in.dat";
    if (!program_noise) p.prf = 6;
  }
  std::ofstream(suite_testing::scratch_file("sim_in.dat")) << "   10.0 0.05 120.0\n";
  Write_Job("sim", sim);
  if (Run_Qvrun({"sim"}, "sim.log") != 0 || (!program_noise && !Pin_Simulated_Noise("sim.sim", "sim.pl1")))
    return false;
  std::error_code error;
  fs::rename(suite_testing::scratch_path() / "sim.sim", suite_testing::scratch_path() / data, error);
  return !error;
}

// Copper in an energy-dispersive pattern (20 to 60 keV at a bank of 10
// degrees), job JOB (2: simulation, Dum 1 writes CODE.sim), data file DATA,
// NCY cycles; scale, background and cell with their codes, and X, the
// linear term of the pseudo-Voigt mixing in the energy.
inline std::string Edx_Control_File(int job, const std::string& data, int ncy, double scale, double cell, bool refined,
                                    double x = 0.0) {
  std::ostringstream f;
  f << "Energy-dispersive X-ray job\nNPATT      1       1\nW_PAT   1.000\n!Nph Dum Ias Nre Cry Opt Aut\n   1"
    << Fixed(job == 2 ? 1 : 0, 0, 4) << "   0   0   0   0   1\n"
    << "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" << Fixed(job, 0, 4)
    << "   5   0   0   0   0   0   0   0   0   2   0   0   0\n!\n!File names of data(patterns) files\n" << data
    << "\n!\n!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
    << "   0   0   1   0   0   0   0   0   0   0   0\n!\n!  Bkpos        Wdt    Iabscor\n     40.000    8.00     0\n"
    << "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" << Fixed(ncy, 0, 3) << "  0.10  1.00  1.00  1.00  1.00\n"
    << "!     Thmin       Step       Thmax    PSD    Sent0\n    20.0000   0.040000    60.0000   0.000   0.000\n!\n"
    << (refined ? "       3" : "       0") << "    !Number of refined parameters\n"
    << "!    Zero    Code      StE1    Code      StE2    Code   2ThetaBank  MORE\n"
    << "     0.000    0.00     0.000    0.00     0.000    0.00    10.000   0\n!   Background coefficients/codes\n"
    << "    100.000       0.000       0.000       0.000       0.000       0.000\n"
    << (refined ? "      21.00" : "       0.00") << "        0.00        0.00        0.00        0.00        0.00\n"
    << "!-------------------------------------------------------------------------------\n"
    << "!  Data for PHASE number:   1\n"
    << "!-------------------------------------------------------------------------------\nCopper\n!\n"
    << "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   0   0   0   0          0.0000   0   0\n"
    << "!Contributions (0/1) of this phase to the patterns\n 1\n"
    << "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5    0      0      0\n"
    << "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
    << "F m -3 m                 <--Space group symbol\n"
    << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    << "Cu     CU      0.00000  0.00000  0.00000  0.50000   0.02083   0   0   0    0\n"
    << "                  0.00     0.00     0.00     0.00      0.00\n!-------> Profile Parameters for Pattern # 1\n"
    << "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n" << Fixed(scale, 6, 11)
    << "   0.50000   0.00000   0.00000   0.00000   0.00000       0\n" << (refined ? "   11.00000" : "    0.00000")
    << "     0.000     0.000     0.000     0.000     0.000\n"
    << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    << "   0.000010   0.000000   0.010000" << Fixed(x, 6, 11) << "   0.000000   0.000000   0.000000    0\n"
    << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
    << "!     a          b         c        alpha      beta       gamma\n";
  for (int i = 0; i < 3; ++i) f << Fixed(cell, 6, 11);
  f << "  90.000000  90.000000  90.000000\n";
  for (int i = 0; i < 3; ++i) f << (refined ? "   31.00000" : "    0.00000");
  f << "    0.00000    0.00000    0.00000\n!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    << "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    << "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return f.str();
}

}  // namespace qvrun_test

#endif
