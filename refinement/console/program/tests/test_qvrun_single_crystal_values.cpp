// Every value of the control file of a single-crystal job, changed alone,
// through qvrun itself: it moves the calculated squared structure factors as
// the formulas of its model give them (computed here from the model, with
// the published neutron scattering lengths), or the agreement factors, the
// listing or a file as it should, or the listing names it among the values
// that integrated intensities do not use, and then nothing it calculates
// moves. The same for a simulation (Cry 4), whose wavelength, range and
// orientation matrix reach the calculated .int file, and for a Laue job,
// whose spectrum and detector efficiency reach the correction of every
// observation.
#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace qvrun_test;

constexpr double Pi = 3.14159265358979323846;

// Coherent neutron scattering lengths (10^-12 cm) of Fe, O and Ba: V. F.
// Sears, Neutron News 3, 26 (1992).
constexpr double B_Fe = 0.945, B_O = 0.5803, B_Ba = 0.507;

using Hkl = std::tuple<int, int, int>;
using Mat3 = std::array<std::array<double, 3>, 3>;

// The reciprocal metric G* of a cell (a, b, c, alpha, beta, gamma): the inverse of the direct metric.
Mat3 reciprocal_metric(const std::array<double, 6>& c) {
  const double ca = std::cos(c[3] * Pi / 180), cb = std::cos(c[4] * Pi / 180), cg = std::cos(c[5] * Pi / 180);
  const Mat3 g{{{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  return r;
}

// (sin(theta)/lambda)^2 of the reflection h.
double ss_of(const Mat3& gr, const std::array<double, 3>& h) {
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25 * q;
}

// ------------------------------------------------------------------ the job

struct Atom {
  std::string label, type;
  double b = 0;  // scattering length
  std::array<double, 3> x{};
  double biso = 0, occ = 1;
  int in = 0, fin = 0, spc = 0;
  std::array<double, 5> codes{};
};

// A single-crystal job in the multi-pattern layout: one pattern of
// integrated intensities (Int 1) of two atoms in P 1, every value of its
// lines a field of this record.
struct Sx_Job {
  int dum = 0, ias = 0, aut = 1;
  int job = 1, npr = 5, nba = 0, nex = 0, nor = 0, iwg = 0, ilo = 0, ste = 0, anm = 0;
  int mat = 0, pcr = 1, rpa = 0, sym = 0, sho = 0;
  int ipr = 0, ppl = 0, ioc = 1, ls1 = 0, ls2 = 0, ls3 = 0, prf = 0, ins = 0, hkl = 0, fou = 0, ana = 0;
  int ncy = 1;
  double eps = 0.1;
  std::array<double, 4> relax{1, 1, 1, 1};
  int irf = 4, npr_phase = 5, jtyp = 1, ph_shift = 0;
  std::array<double, 3> pr{0, 0, 1};
  double brind = 1, rmua = 0, rmub = 0, rmuc = 0;
  double atz = 0;
  std::array<Atom, 2> atoms{Atom{"Fe", "FE", B_Fe, {0.1, 0.2, 0.3}, 0.5, 1.0},
                            Atom{"O", "O", B_O, {0.4, 0.3, 0.7}, 0.8, 1.0}};
  std::array<double, 6> scale{2.0, 0, 0, 0, 0, 0}, scale_codes{};
  std::array<double, 7> ext{};
  int ext_model = 0;
  std::array<double, 6> cell{4, 5, 6, 90, 90, 90}, cell_codes{};
  std::array<double, 5> tail{};  // x-Lambda/2 and the four values after it
  bool lambda2_codes = true;     // the reflection file gives the lambda/2 codes of its reflections
  std::string group = "P 1";
  std::string name = "Two atoms";  // of the phase
  // the reduced set of operators of the group: rotation rows and translation
  std::vector<std::pair<Mat3, std::array<double, 3>>> operators{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}};
};

std::string control_file(const Sx_Job& j) {
  std::ostringstream f;
  const auto ints = [&](std::initializer_list<int> v) {
    for (int x : v) f << Fixed(x, 0, 4);
    f << "\n";
  };
  f << "Single-crystal job of two atoms\nNPATT      1       1\nW_PAT   1.000\n!Nph Dum Ias Nre Cry Opt Aut\n";
  ints({1, j.dum, j.ias, 0, 0, 0, j.aut});
  f << "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  ints({j.job, j.npr, j.nba, j.nex, 0, j.nor, j.iwg, j.ilo, 0, j.ste, 0, 0, j.anm, 1});
  f << "!\n!File names of data(patterns) files\nsx.int\n!\n!Mat Pcr NLI Rpa Sym Sho\n";
  ints({j.mat, j.pcr, 0, j.rpa, j.sym, j.sho});
  f << "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  ints({j.ipr, j.ppl, j.ioc, j.ls1, j.ls2, j.ls3, j.prf, j.ins, j.hkl, j.fou, j.ana});
  f << "!NCY  Eps  R_at  R_an  R_pr  R_gl\n" << Fixed(j.ncy, 0, 3) << Fixed(j.eps, 4, 8);
  for (double r : j.relax) f << Fixed(r, 2, 6);
  int refined = 0;
  for (const Atom& a : j.atoms)
    for (double c : a.codes) refined += c != 0;
  for (double c : j.scale_codes) refined += c != 0;
  f << "\n!\n" << Fixed(refined, 0, 8) << "    !Number of refined parameters\n"
    << "!-------------------------------------------------------------------------------\n" << j.name << "\n!\n"
    << "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   2   0   0   0   0   0   0" << Fixed(j.atz, 4, 16)
    << "   0   0\n!Contributions (0/1) of this phase to the patterns\n 1\n!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n"
    << Fixed(j.irf, 0, 4) << Fixed(j.npr_phase, 0, 4) << Fixed(j.jtyp, 0, 5) << "      0" << Fixed(j.ph_shift, 0, 7)
    << "\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n";
  for (double p : j.pr) f << Fixed(p, 3, 7);
  f << Fixed(j.brind, 3, 7) << Fixed(j.rmua, 3, 7) << Fixed(j.rmub, 3, 7) << Fixed(j.rmuc, 3, 7)
    << "\n!\n" << j.group << std::string(25 - j.group.size(), ' ') << "<--Space group symbol\n"
    << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (const Atom& a : j.atoms) {
    f << a.label << std::string(7 - a.label.size(), ' ') << a.type << std::string(6 - a.type.size(), ' ');
    for (double x : a.x) f << Fixed(x, 5, 9);
    f << Fixed(a.biso, 5, 9) << Fixed(a.occ, 5, 10) << Fixed(a.in, 0, 4) << Fixed(a.fin, 0, 4) << "   0"
      << Fixed(a.spc, 0, 5) << "\n                ";
    for (double c : a.codes) f << Fixed(c, 2, 9);
    f << "\n";
  }
  f << "!  Scale Factors\n";
  for (double s : j.scale) f << Fixed(s, 5, 12);
  f << "\n";
  for (double c : j.scale_codes) f << Fixed(c, 2, 12);
  f << "\n!  Extinction Parameters\n";
  for (double e : j.ext) f << Fixed(e, 5, 11);
  f << Fixed(j.ext_model, 0, 4) << "\n       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
    << "!     a          b         c        alpha      beta       gamma\n";
  for (double c : j.cell) f << Fixed(c, 6, 11);
  f << "\n";
  for (double c : j.cell_codes) f << Fixed(c, 2, 11);
  f << "\n! x-Lambda/2  +          Not yet used parameters\n";
  for (double t : j.tail) f << Fixed(t, 5, 12);
  f << "\n        0.00        0.00        0.00        0.00        0.00\n";
  return f.str();
}

// The integrated intensities of the job: F2 and its sigma, the code of the
// scale factor and the lambda/2 code, at a wavelength of 1 A.
struct Observation {
  Hkl h;
  double fobs, sigma;
  int code, half;
};
const std::vector<Observation> Observations{
    {{1, 0, 0}, 2.0, 0.10, 1, 0}, {{0, 1, 0}, 4.0, 0.20, 1, 1}, {{0, 0, 1}, 0.7, 0.05, 1, 0},
    {{1, 1, 0}, 0.7, 0.30, 1, 0}, {{1, 0, 1}, 1.7, 0.10, 1, 1}, {{0, 1, 1}, 0.3, 0.05, 2, 0},
    {{1, 1, 1}, 3.0, 0.40, 1, 0}, {{2, 0, 1}, 4.3, 0.20, 2, 0}, {{1, 2, 1}, 3.9, 0.50, 1, 0},
    {{2, 1, 2}, 0.3, 0.02, 1, 0}};
constexpr double Sx_Lambda = 1.0;

void write_observations(bool lambda2_codes = true) {
  std::ofstream f(suite_testing::scratch_file("sx.int"));
  f << "Two atoms, integrated intensities\n(3i4,2f12.2,i5,i4)\n  1.0000   0   0\n";
  for (const Observation& o : Observations)
    f << Fixed(std::get<0>(o.h), 0, 4) << Fixed(std::get<1>(o.h), 0, 4) << Fixed(std::get<2>(o.h), 0, 4)
      << Fixed(o.fobs, 2, 12) << Fixed(o.sigma, 2, 12) << Fixed(o.code, 0, 5) << Fixed(lambda2_codes ? o.half : 0, 0, 4) << "\n";
}

// ------------------------------------------------------------ the formulas

// |F|^2 of the neutron structure factor of the atoms at h (no scale, no
// extinction): every atom at its images by the operators of the reduced
// set, or by operators In to Fin where the atom gives both.
double squared_structure_factor(const Sx_Job& j, const Mat3& gr, const std::array<double, 3>& h) {
  const double ss = ss_of(gr, h);
  std::complex<double> f = 0;
  for (const Atom& a : j.atoms) {
    const int first = a.in != 0 && a.fin != 0 ? a.in : 1;
    const int last = a.in != 0 && a.fin != 0 ? a.fin : static_cast<int>(j.operators.size());
    for (int n = first; n <= last; ++n) {
      const auto& [r, t] = j.operators[static_cast<std::size_t>(n - 1)];
      double phase = 0;
      for (int i = 0; i < 3; ++i) phase += h[i] * (r[i][0] * a.x[0] + r[i][1] * a.x[1] + r[i][2] * a.x[2] + t[i]);
      f += a.b * a.occ * std::exp(-a.biso * ss) * std::polar(1.0, 2 * Pi * phase);
    }
  }
  return std::norm(f);
}

// The extinction factor y of a reflection of squared structure factor f2 at
// s = sin(theta)/lambda and the wavelength: model 1 (isotropic) y = (1 +
// 0.001 Ext1 F2 lambda^3 / sin 2theta)^(-1/2), model 4 (anisotropic) the
// same with Ext1 h1^2 + Ext2 h2^2 + Ext3 h3^2 + Ext4 h1 h2 + Ext5 h1 h3 +
// Ext6 h2 h3 in place of Ext1 and a factor 0.25 / s^2; other models 1.
double extinction(const Sx_Job& j, const std::array<double, 3>& h, double ss, double lambda, double f2) {
  const double st = lambda * std::sqrt(ss), sin2t = 2 * st * std::sqrt(1 - st * st);
  const double c = 0.001 * f2 * lambda * lambda * lambda / sin2t;
  const std::array<double, 7>& e = j.ext;
  if (j.ext_model == 1) return 1 / std::sqrt(1 + e[0] * c);
  if (j.ext_model == 4) {
    const double q = e[0] * h[0] * h[0] + e[1] * h[1] * h[1] + e[2] * h[2] * h[2] + e[3] * h[0] * h[1] +
                     e[4] * h[0] * h[2] + e[5] * h[1] * h[2];
    return 1 / std::sqrt(1 + q * c * 0.25 / ss);
  }
  return 1;
}

// What the listing gives of a reflection: F2cal = scale * y * F2 + the
// lambda/2 contribution, y, and that contribution.
struct Calculated {
  double f2cal = 0, y = 0, s = 0, half = 0;
  double f2obs = 0;  // as the listing gives it
};

// The scale factor of a reflection code (codes 1 to 6: Sc1 to Sc6).
double scale_of(const Sx_Job& j, int code) { return j.scale[static_cast<std::size_t>(std::max(code, 1) - 1)]; }

std::map<Hkl, Calculated> expected(const Sx_Job& j) {
  std::map<Hkl, Calculated> out;
  const Mat3 gr = reciprocal_metric(j.cell);
  for (const Observation& o : Observations) {
    const auto [h1, h2, h3] = o.h;
    const std::array<double, 3> h{double(h1), double(h2), double(h3)}, h2x{2.0 * h1, 2.0 * h2, 2.0 * h3};
    const double ss = ss_of(gr, h), f2 = squared_structure_factor(j, gr, h);
    const double u = scale_of(j, o.code);
    Calculated c;
    c.s = std::sqrt(ss);
    c.y = extinction(j, h, ss, Sx_Lambda, f2);
    if (j.tail[0] > 1e-4 && o.half != 0) {
      const double ss2 = ss_of(gr, h2x), f22 = squared_structure_factor(j, gr, h2x);
      c.half = u * j.tail[0] * extinction(j, h2x, ss2, Sx_Lambda / 2, f22) * f22;
    }
    c.f2cal = u * c.y * f2 + c.half;
    out[o.h] = c;
  }
  return out;
}

// ------------------------------------------------------------ the readers

// The reflections of the last single-crystal table of the listing.
std::map<Hkl, Calculated> listed(const std::string& listing) {
  std::map<Hkl, Calculated> found;
  const auto at = listing.rfind(" => F2cal= scale*Corr*F2");
  if (at == std::string::npos) return found;
  std::istringstream lines(listing.substr(at));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // the marker of a reflection left out of the agreement factors stands between y and s
    const auto excl = line.find(" Excl");
    if (excl != std::string::npos) line.erase(excl, 5);
    std::istringstream words(line);
    int h, k, l, ivk, cod;
    double dif, mag;
    Calculated c;
    if (!(words >> h >> k >> l >> ivk >> cod >> c.f2obs >> c.f2cal >> mag >> dif >> c.y >> c.s >> c.half)) break;
    found[{h, k, l}] = c;
  }
  return found;
}

// The names that the listing's lines " => Not used ...: A, B of the X; C of
// the Y" give, by the place they name (the X, the Y).
std::map<std::string, std::set<std::string>> not_used(const std::string& listing) {
  std::map<std::string, std::set<std::string>> names;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(" => Not used")) continue;
    std::string rest = line.substr(line.find(": ") + 2);
    std::istringstream parts(rest);
    for (std::string part; std::getline(parts, part, ';');) {
      const auto of = part.find(" of the ");
      if (of == std::string::npos) continue;
      std::string place = part.substr(of + 8);
      place = place.substr(0, place.find(" ("));
      std::istringstream list(part.substr(0, of));
      for (std::string name; std::getline(list, name, ',');) names[place].insert(name.substr(name.find_first_not_of(' ')));
    }
  }
  return names;
}

// The number after the last occurrence of the label (1e30 when there is none).
double last_number(const std::string& text, const std::string& label) {
  const auto at = text.rfind(label);
  return at == std::string::npos ? 1e30 : std::stod(text.substr(at + label.size()));
}

// ------------------------------------------------------------ the sweep

enum class Effect {
  Formula,   // the calculated F2, y and lambda/2 contribution of every reflection are those of the formulas
  Unused,    // the listing names the value as not used, and nothing calculated moves
  Taken,     // the listing says what the value is taken as (not used by the model), and nothing calculated moves
  Listing,   // the listing holds the text, which the run of the unchanged job does not
  File,      // the run writes the file, which the run of the unchanged job does not
  Chi2,      // Chi2(Intens) of the listing is that of the weights of Iwg, Rmub and Rmuc
};

struct Sx_Case {
  const char* value;
  std::function<void(Sx_Job&)> change;
  Effect effect;
  const char* said = "";  // the place named by a Not-used line, the text, or the file
};

struct Outcome {
  int status = -1;
  std::string listing, screen;
  std::set<std::string> files;
};

Outcome run(const std::string& code, const std::string& control) {
  for (const auto& e : fs::directory_iterator(suite_testing::scratch_path()))
    if (e.path().stem().string().starts_with(code) && e.path().extension() != ".int") fs::remove(e.path());
  std::ofstream(suite_testing::scratch_file(code + ".pcr")) << control;
  Outcome r;
  r.status = Run_Qvrun({code});
  r.listing = Scratch(code + ".out");
  r.screen = Scratch("screen.log");
  for (const auto& e : fs::directory_iterator(suite_testing::scratch_path())) r.files.insert(e.path().filename().string());
  return r;
}

// Chi2(Intens) of the listed reflections by the weights of the
// agreement factors: variance sigma^2 (Iwg 0), the mean variance of the
// observed reflections (Iwg 1), or sigma^2 + 0.04 P^2 with P = (Fobs + 2
// Fcal) / 3 (Iwg 2); observed when Fobs >= Rmub sigma and the code is not 0.
double chi2_of(const Sx_Job& j, const std::map<Hkl, Calculated>& calc) {
  double mean = 0, sum = 0;
  int n = 0;
  for (const Observation& o : Observations)
    if (o.fobs >= j.rmub * o.sigma) mean += o.sigma * o.sigma, ++n;
  mean /= n;
  for (const Observation& o : Observations) {
    if (o.fobs < j.rmub * o.sigma) continue;
    const double e = calc.at(o.h).f2cal, p = (o.fobs + 2 * e) / 3;
    const double k = j.iwg == 1 ? mean : j.iwg == 2 ? o.sigma * o.sigma + 0.04 * p * p : o.sigma * o.sigma;
    sum += (o.fobs - e) * (o.fobs - e) / k;
  }
  return sum / n;
}

TEST(QvrunSingleCrystalValues, EveryValueReachesItsResultOrIsSaidUnused) {
  write_observations();
  const Sx_Job base;
  const Outcome before = run("sx", control_file(base));
  ASSERT_EQ(before.status, 0) << before.screen;
  // the unchanged job is the formula's, for the cases to move from
  const std::map<Hkl, Calculated> base_table = listed(before.listing);
  ASSERT_EQ(base_table.size(), Observations.size()) << before.listing;
  for (const auto& [h, c] : expected(base)) EXPECT_NEAR(base_table.at(h).f2cal, c.f2cal, 2e-4 + 2e-4 * c.f2cal);

  const auto atom = [](int n, std::function<void(Atom&)> f) { return [n, f](Sx_Job& j) { f(j.atoms[n]); }; };
  const auto p2 = [](Sx_Job& j) {
    j.group = "P 2";
    j.operators.push_back({{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 0}});
  };
  const std::vector<Sx_Case> cases{
      // the structure: positions, displacements, occupancies of both atoms
      {"Fe X", atom(0, [](Atom& a) { a.x[0] = 0.12; }), Effect::Formula},
      {"Fe Y", atom(0, [](Atom& a) { a.x[1] = 0.23; }), Effect::Formula},
      {"Fe Z", atom(0, [](Atom& a) { a.x[2] = 0.33; }), Effect::Formula},
      {"Fe Biso", atom(0, [](Atom& a) { a.biso = 1.5; }), Effect::Formula},
      {"Fe Occ", atom(0, [](Atom& a) { a.occ = 0.8; }), Effect::Formula},
      {"O X", atom(1, [](Atom& a) { a.x[0] = 0.43; }), Effect::Formula},
      {"O Y", atom(1, [](Atom& a) { a.x[1] = 0.27; }), Effect::Formula},
      {"O Z", atom(1, [](Atom& a) { a.x[2] = 0.66; }), Effect::Formula},
      {"O Biso", atom(1, [](Atom& a) { a.biso = 2.0; }), Effect::Formula},
      {"O Occ", atom(1, [](Atom& a) { a.occ = 0.7; }), Effect::Formula},
      // the range of operators of an atom, in a group of two: P 2 alone, then Fe at its first image only
      {"space group", p2, Effect::Formula},
      {"In, Fin", [&](Sx_Job& j) { p2(j), j.atoms[0].in = 1, j.atoms[0].fin = 1; }, Effect::Formula},
      {"In, Fin of the second operator", [&](Sx_Job& j) { p2(j), j.atoms[0].in = 2, j.atoms[0].fin = 2; },
       Effect::Formula},
      // the cell
      {"a", [](Sx_Job& j) { j.cell[0] = 4.2; }, Effect::Formula},
      {"b", [](Sx_Job& j) { j.cell[1] = 5.3; }, Effect::Formula},
      {"c", [](Sx_Job& j) { j.cell[2] = 5.7; }, Effect::Formula},
      {"alpha", [](Sx_Job& j) { j.cell[3] = 95; }, Effect::Formula},
      {"beta", [](Sx_Job& j) { j.cell[4] = 100; }, Effect::Formula},
      {"gamma", [](Sx_Job& j) { j.cell[5] = 85; }, Effect::Formula},
      {"cell codes", [](Sx_Job& j) { j.cell_codes[0] = 11; }, Effect::Taken,
       "integrated intensities do not refine the cell, its codes are taken as 0"},
      // the instructions of a phase are the automatic numbering's, which a file of Aut 0 does not run
      {"VARY of the phase with Aut 0", [](Sx_Job& j) { j.aut = 0, j.name = "Two atoms VARY xyz"; }, Effect::Taken,
       " => Not used: the VARY and FIX instructions of phase  1: the file numbers its codes itself (Aut 0)"},
      // the scale factors of the reflection codes 1 and 2
      {"Sc1", [](Sx_Job& j) { j.scale[0] = 2.5; }, Effect::Formula},
      {"Sc2", [](Sx_Job& j) { j.scale[1] = 1.5; }, Effect::Formula},
      // extinction: the model and its parameters
      {"Ext1 of model 1", [](Sx_Job& j) { j.ext_model = 1, j.ext[0] = 40; }, Effect::Formula},
      {"Ext1 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[0] = 3; }, Effect::Formula},
      {"Ext2 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[1] = 3; }, Effect::Formula},
      {"Ext3 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[2] = 3; }, Effect::Formula},
      {"Ext4 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[0] = 3, j.ext[3] = 1; }, Effect::Formula},
      {"Ext5 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[0] = 3, j.ext[4] = 1; }, Effect::Formula},
      {"Ext6 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[1] = 3, j.ext[5] = 1; }, Effect::Formula},
      {"Ext1 of model 0", [](Sx_Job& j) { j.ext[0] = 40; }, Effect::Taken,
       " => Extinction model 0: no extinction correction, Ext1 to Ext7 are not used"},
      {"Ext2 of model 1", [](Sx_Job& j) { j.ext_model = 1, j.ext[1] = 40; }, Effect::Taken,
       " => Extinction model 1 (isotropic): Ext1 is used, Ext2 to Ext7 are not"},
      {"Ext7 of model 4", [](Sx_Job& j) { j.ext_model = 4, j.ext[6] = 40; }, Effect::Taken,
       " => Extinction model 4 (anisotropic): Ext1 to Ext6 are used, Ext7 is not"},
      {"Ext1 of model 2", [](Sx_Job& j) { j.ext_model = 2, j.ext[0] = 40, j.ext[1] = 10; }, Effect::Taken,
       " => Extinction model 2 needs the path length of each reflection, which the file sx.int does not give"},
      // the lambda/2 contamination of the reflections of lambda/2 code 1
      {"x-Lambda/2", [](Sx_Job& j) { j.tail[0] = 0.1; }, Effect::Formula},
      {"x-Lambda/2 of a file of no lambda/2 codes", [](Sx_Job& j) { j.tail[0] = 0.1, j.lambda2_codes = false; },
       Effect::Taken, "x-Lambda/2 0.10000 (line 48, field 1) is not used: no reflection of the file has a lambda/2 code"},
      {"Sc3 of no reflection", [](Sx_Job& j) { j.scale[2] = 1.5; }, Effect::Taken,
       "Sc3 1.50000 (line 39, field 3) is not used: no reflection of the file has the scale code 3"},
      {"second value of the x-Lambda/2 line (Sc22)", [](Sx_Job& j) { j.tail[1] = 0.1; }, Effect::Taken,
       "Sc22 0.10000 (line 48, field 2) is not used: no reflection of the file has the scale code 22"},
      {"fifth value of the x-Lambda/2 line (Chir_frac)", [](Sx_Job& j) { j.tail[4] = 0.3; }, Effect::Taken,
       "Chir_frac 0.30000 (line 48, field 5) is not used: only a magnetic phase of propagation vectors mixes"},
      // the job line
      {"Job", [](Sx_Job& j) { j.job = 0; }, Effect::Listing,
       " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"},
      {"Npr", [](Sx_Job& j) { j.npr = 7; }, Effect::Unused, "job line"},
      {"Nba", [](Sx_Job& j) { j.nba = 2; }, Effect::Unused, "job line"},
      {"Nex", [](Sx_Job& j) { j.nex = 1; }, Effect::Unused, "job line"},
      {"Nor", [](Sx_Job& j) { j.nor = 1; }, Effect::Unused, "job line"},
      {"Ilo", [](Sx_Job& j) { j.ilo = 1; }, Effect::Unused, "job line"},
      {"Ste", [](Sx_Job& j) { j.ste = 1; }, Effect::Unused, "job line"},
      {"Anm", [](Sx_Job& j) { j.anm = 1; }, Effect::Unused, "job line"},
      {"Dum", [](Sx_Job& j) { j.dum = 1; }, Effect::Unused, "job line"},
      {"Ias", [](Sx_Job& j) { j.ias = 1; }, Effect::Unused, "job line"},
      {"Iwg", [](Sx_Job& j) { j.iwg = 1; }, Effect::Chi2},
      {"Iwg", [](Sx_Job& j) { j.iwg = 2; }, Effect::Chi2},
      // the output lines
      {"Ppl", [](Sx_Job& j) { j.ppl = 1; }, Effect::Unused, "output line"},
      {"Ioc", [](Sx_Job& j) { j.ioc = 0; }, Effect::Unused, "output line"},
      {"Ls1", [](Sx_Job& j) { j.ls1 = 1; }, Effect::Unused, "output line"},
      {"Ls3", [](Sx_Job& j) { j.ls3 = 1; }, Effect::Unused, "output line"},
      {"Ins", [](Sx_Job& j) { j.ins = 10; }, Effect::Unused, "output line"},
      {"Ana", [](Sx_Job& j) { j.ana = 1; }, Effect::Unused, "output line"},
      {"Sho", [](Sx_Job& j) { j.sho = 1; }, Effect::Unused, "output line"},
      {"Ipr", [](Sx_Job& j) { j.ipr = 1; }, Effect::Listing, "1 2THETA   YOBS    YCALC VARIANCE"},
      {"Hkl", [](Sx_Job& j) { j.hkl = 1; }, Effect::Taken,
       " => Not used: Hkl =  1 of the output line (integrated intensities write a reflection file of flipping ratios"
       " alone, with Hkl 2)"},
      {"Prf", [](Sx_Job& j) { j.prf = 1; }, Effect::File, "sx.prf"},
      {"Fou", [](Sx_Job& j) { j.fou = 1; }, Effect::File, "sx.fou"},
      {"Rpa", [](Sx_Job& j) { j.rpa = 1; }, Effect::File, "sx.rpa"},
      {"Sym", [](Sx_Job& j) { j.sym = 1; }, Effect::File, "sx.sym"},
      {"Pcr", [](Sx_Job& j) { j.pcr = 0; }, Effect::Listing, ""},
      // the cycle line
      {"NCY", [](Sx_Job& j) { j.ncy = 2; }, Effect::Listing, " => Number of cycles:    2"},
      {"Eps", [](Sx_Job& j) { j.eps = 0.2; }, Effect::Listing, " => EPS-value for convergence:    0.2"},
      {"Eps that one decimal would show as 0.0", [](Sx_Job& j) { j.eps = 0.02; }, Effect::Listing,
       " => EPS-value for convergence:   0.0200"},
      {"R_at", [](Sx_Job& j) { j.relax[0] = 0.5; }, Effect::Listing, "    for coordinates:  0.50"},
      {"R_an", [](Sx_Job& j) { j.relax[1] = 0.5; }, Effect::Listing, " => for anisotropic temperature factors:  0.50"},
      {"R_pr", [](Sx_Job& j) { j.relax[2] = 0.5; }, Effect::Listing,
       " => for halfwidth/strain/size parameters, lattice constants and propagation vectors:  0.50"},
      {"R_gl", [](Sx_Job& j) { j.relax[3] = 0.5; }, Effect::Listing,
       " => for global parameters of the patterns (zero, displacement, wavelength, background):  0.50"},
      // the phase's lines
      {"ATZ", [](Sx_Job& j) { j.atz = 100; }, Effect::Listing, " => The given value of ATZ is        100.00"},
      {"Npr", [](Sx_Job& j) { j.npr_phase = 7; }, Effect::Unused, "phase's lines for the pattern"},
      {"Pr1", [](Sx_Job& j) { j.pr[0] = 1; }, Effect::Unused, "phase's lines for the pattern"},
      {"Pr2", [](Sx_Job& j) { j.pr[1] = 1; }, Effect::Unused, "phase's lines for the pattern"},
      {"Pr3", [](Sx_Job& j) { j.pr[2] = 0.5; }, Effect::Unused, "phase's lines for the pattern"},
      {"Brind", [](Sx_Job& j) { j.brind = 0.5; }, Effect::Unused, "phase's lines for the pattern"},
      {"Ph_Shift", [](Sx_Job& j) { j.ph_shift = 1; }, Effect::Unused, "phase's lines for the pattern"},
      {"Jtyp", [](Sx_Job& j) { j.jtyp = 0; }, Effect::Taken, "(its Jtyp is the pattern's Job)"},
      {"Rmub", [](Sx_Job& j) { j.rmub = 10; }, Effect::Chi2},
      {"Rmuc", [](Sx_Job& j) { j.rmuc = 1; }, Effect::Chi2},
  };
  for (const Sx_Case& c : cases) {
    SCOPED_TRACE(c.value);
    Sx_Job job = base;
    c.change(job);
    write_observations(job.lambda2_codes);
    const Outcome after = run("sx", control_file(job));
    write_observations();
    ASSERT_EQ(after.status, 0) << after.screen;
    const std::map<Hkl, Calculated> table = listed(after.listing);
    ASSERT_EQ(table.size(), Observations.size()) << after.listing;
    switch (c.effect) {
      case Effect::Formula: {
        bool moved = false;
        for (const auto& [h, e] : expected(job)) {
          const Calculated& l = table.at(h);
          EXPECT_NEAR(l.f2cal, e.f2cal, 2e-4 + 2e-4 * e.f2cal) << std::get<0>(h) << std::get<1>(h) << std::get<2>(h);
          EXPECT_NEAR(l.y, e.y, 2e-5);
          EXPECT_NEAR(l.s, e.s, 2e-5);
          EXPECT_NEAR(l.half, e.half, 2e-5 + 2e-4 * e.half);
          moved = moved || std::abs(l.f2cal - base_table.at(h).f2cal) > 1e-3;
        }
        EXPECT_TRUE(moved);
        break;
      }
      case Effect::Unused: {
        EXPECT_TRUE(not_used(after.listing)[c.said].contains(c.value)) << after.listing;
        for (const auto& [h, l] : table) EXPECT_EQ(l.f2cal, base_table.at(h).f2cal);
        EXPECT_EQ(last_number(after.screen, "Chi2(Intens):"), last_number(before.screen, "Chi2(Intens):"));
        break;
      }
      case Effect::Taken:
        EXPECT_NE(after.listing.find(c.said), std::string::npos) << after.listing;
        for (const auto& [h, l] : table) EXPECT_EQ(l.f2cal, base_table.at(h).f2cal);
        EXPECT_FALSE(after.files.contains("sx.hkl"));  // no empty reflection file
        break;
      case Effect::Listing:
        if (std::string(c.said).empty()) {  // Pcr 0: no rewritten control file, so the listing says none
          EXPECT_EQ(after.listing.find(" => Generate new input file *.PCR"), std::string::npos);
          EXPECT_NE(before.listing.find(" => Generate new input file *.PCR"), std::string::npos);
          break;
        }
        EXPECT_NE(after.listing.find(c.said), std::string::npos) << after.listing;
        EXPECT_EQ(before.listing.find(c.said), std::string::npos);
        break;
      case Effect::File:
        EXPECT_TRUE(after.files.contains(c.said));
        EXPECT_FALSE(before.files.contains(c.said));
        break;
      case Effect::Chi2:
        // the screen's Chi2 is that of the reflections before the last pass; with
        // Rmuc the last pass scales the variances by it, so the listing gives 1
        if (job.rmuc > 0.9)
          EXPECT_NEAR(last_number(after.listing, "Chi2(Intens):"), 1.0, 0.006);
        else
          EXPECT_NEAR(last_number(after.screen, "Chi2(Intens):"), chi2_of(job, table), 1e-3 * chi2_of(job, table));
        EXPECT_NE(last_number(after.listing, "Chi2(Intens):"), last_number(before.listing, "Chi2(Intens):"));
        if (job.rmub > 0) {
          int observed = 0;
          for (const Observation& o : Observations) observed += o.fobs >= job.rmub * o.sigma;
          EXPECT_EQ(last_number(after.listing, " -> Nobserv (I>n*sigma): "), observed);
        }
        break;
    }
  }
}

// Rmua weights the observations of the phase in the normal equations (the
// reading takes 0 as 1): with one phase it leaves the refined value and
// divides its standard deviation by sqrt(Rmua).
TEST(QvrunSingleCrystalValues, RmuaWeightsTheObservationsOfThePhase) {
  write_observations();
  Sx_Job refined;
  refined.scale_codes[0] = 1;
  Sx_Job weighted = refined;
  weighted.rmua = 4;
  const Outcome one = run("sx", control_file(refined)), four = run("sx", control_file(weighted));
  ASSERT_EQ(one.status, 0) << one.screen;
  ASSERT_EQ(four.status, 0) << four.screen;
  EXPECT_NEAR(Refined(four.listing, "Scale1_ph1_pat1"), Refined(one.listing, "Scale1_ph1_pat1"), 1e-5);
  EXPECT_NEAR(Refined_Sigma(four.listing, "Scale1_ph1_pat1"), 0.5 * Refined_Sigma(one.listing, "Scale1_ph1_pat1"), 1e-5);
}

// ------------------------------------------------------------ simulation

// A simulation (Cry 4) of the same crystal in the one-pattern layout: the
// job line, the cycle line with its range of sin(theta)/lambda and the
// settings line of the simulation with its orientation matrix.
struct Sim_Job {
  Sx_Job crystal;
  int npr = 5, nba = 0, nex = 0, nor = 0, dum = 0, iwg = 0, ilo = 0, ias = 0, ste = 0, opt = 0, aut = 0;
  int ipr = 0, ppl = 0, ioc = 1, ls1 = 0, ls3 = 0, ins = 0, sho = 0, ana = 0;
  int ncy = 1;
  double eps = 0.01;
  std::array<double, 4> relax{1, 1, 1, 1};
  double smin = 0.0, step = 0.02, smax = 0.3, psd = 0, sent0 = 0;
  double lambda = 1.2;
  int itypd = 0, ipow = 0, ub_given = 1;
  double polarp = 0, polarm = 0;
  Mat3 ub{{{0.25, 0, 0}, {0, 0.2, 0}, {0, 0, 1.0 / 6}}};
};

std::string simulation_file(const Sim_Job& m) {
  const Sx_Job& j = m.crystal;
  std::ostringstream f;
  const auto ints = [&](std::initializer_list<int> v) {
    for (int x : v) f << Fixed(x, 0, 4);
    f << "\n";
  };
  f << "COMM Two atoms, simulated single-crystal intensities\n"
    << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  ints({1, m.npr, 1, m.nba, m.nex, 0, m.nor, m.dum, m.iwg, m.ilo, m.ias, 0, m.ste, 0, 4, 0, 0, m.opt, m.aut});
  f << "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  ints({m.ipr, m.ppl, m.ioc, 0, 1, m.ls1, 0, m.ls3, 0, 1, m.ins, 0, 0, 0, 0, m.sho, m.ana});
  f << "!\n!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n" << Fixed(m.ncy, 0, 3)
    << Fixed(m.eps, 4, 8);
  for (double r : m.relax) f << Fixed(r, 2, 6);
  f << Fixed(m.smin, 4, 11) << Fixed(m.step, 6, 11) << Fixed(m.smax, 4, 11) << Fixed(m.psd, 3, 8) << Fixed(m.sent0, 3, 8)
    << "\n!\n       0    !Number of refined parameters\nTwo atoms\n!\n"
    << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n   2   0   0";
  for (double p : j.pr) f << Fixed(p, 1, 4);
  f << "   0" << Fixed(j.irf, 0, 4) << "   0   0   0         0.000   0" << Fixed(j.npr_phase, 0, 4)
    << "   0\n!\n" << j.group << std::string(25 - j.group.size(), ' ')
    << "<--Space group symbol\n!Atom   Typ       X        Y        Z     Biso       Occ\n";
  for (const Atom& a : j.atoms) {
    f << a.label << std::string(7 - a.label.size(), ' ') << a.type << std::string(6 - a.type.size(), ' ');
    for (double x : a.x) f << Fixed(x, 5, 9);
    f << Fixed(a.biso, 5, 9) << Fixed(a.occ, 5, 10) << Fixed(a.in, 0, 4) << Fixed(a.fin, 0, 4) << "   0    0\n"
      << "                  0.00     0.00     0.00     0.00      0.00\n";
  }
  f << "!  Scale Factors\n";
  for (double x : j.scale) f << Fixed(x, 5, 12);
  f << "\n       0.00        0.00        0.00        0.00        0.00        0.00\n!  Extinction Parameters\n";
  for (double e : j.ext) f << Fixed(e, 5, 11);
  f << Fixed(j.ext_model, 0, 4) << "\n       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n";
  for (double c : j.cell) f << Fixed(c, 6, 11);
  f << "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  for (double t : j.tail) f << Fixed(t, 5, 12);
  f << "\n        0.00        0.00        0.00        0.00        0.00\n"
    << "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n" << Fixed(m.lambda, 4, 8) << Fixed(m.itypd, 0, 8)
    << Fixed(m.ipow, 0, 8) << Fixed(m.polarp, 5, 10) << Fixed(m.polarm, 5, 10) << Fixed(m.ub_given, 0, 5) << "\n";
  if (m.ub_given != 0)
    for (const auto& row : m.ub) f << Fixed(row[0], 6, 12) << Fixed(row[1], 6, 12) << Fixed(row[2], 6, 12) << "\n";
  return f.str();
}

// A row of the calculated .int file: Gcalc, y and q = sin^2 of the angle
// between UB h and the vertical (after the code and the lambda/2 code 0).
struct Simulated {
  double gcalc = 0, y = 0, q = 0;
};

// The header line of the file after its title and format, and its rows.
std::pair<std::string, std::map<Hkl, Simulated>> simulated(const std::string& file) {
  std::pair<std::string, std::map<Hkl, Simulated>> out;
  std::istringstream lines(file);
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n == 3) out.first = line;
    if (n < 3 || line.starts_with("!")) continue;
    std::istringstream words(line);
    int h, k, l, code;
    double sigma, half;
    Simulated r;
    if (words >> h >> k >> l >> r.gcalc >> sigma >> code >> half >> r.y >> r.q && sigma == 0.1 && half == 0)
      out.second[{h, k, l}] = r;
  }
  return out;
}

Simulated simulated_of(const Sim_Job& m, const Hkl& hkl) {
  const auto [h1, h2, h3] = hkl;
  const std::array<double, 3> h{double(h1), double(h2), double(h3)};
  const Mat3 gr = reciprocal_metric(m.crystal.cell);
  const double ss = ss_of(gr, h), f2 = squared_structure_factor(m.crystal, gr, h);
  Simulated r;
  r.y = extinction(m.crystal, h, ss, m.lambda, f2);
  r.gcalc = m.crystal.scale[0] * r.y * f2;
  if (m.ub_given != 0) {
    std::array<double, 3> v{};
    for (int i = 0; i < 3; ++i) v[i] = m.ub[i][0] * h[0] + m.ub[i][1] * h[1] + m.ub[i][2] * h[2];
    r.q = 1 - v[2] * v[2] / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  return r;
}

TEST(QvrunSingleCrystalValues, EveryValueOfASimulationReachesItsFileOrIsSaidUnused) {
  Sim_Job base;
  base.crystal.ext_model = 1, base.crystal.ext[0] = 40;  // the wavelength reaches the extinction
  const Outcome before = run("sim", simulation_file(base));
  ASSERT_EQ(before.status, 0) << before.screen;
  const auto [base_header, base_rows] = simulated(Scratch("sim.int"));
  ASSERT_GT(base_rows.size(), 50u) << Scratch("sim.int");
  // every reflection of the run is written, (h k 0) and (0 0 l) among them
  EXPECT_EQ(base_rows.size(), listed(before.listing).size());
  EXPECT_TRUE(base_rows.contains({1, 1, 0}) && base_rows.contains({0, 0, 1}));

  struct Sim_Case {
    const char* value;
    std::function<void(Sim_Job&)> change;
    Effect effect;  // Formula: the rows of the file by the formulas; Unused; File: the header line holds the text
    const char* said = "";
  };
  const std::vector<Sim_Case> cases{
      {"Sc1", [](Sim_Job& m) { m.crystal.scale[0] = 3; }, Effect::Formula},
      {"Fe X", [](Sim_Job& m) { m.crystal.atoms[0].x[0] = 0.15; }, Effect::Formula},
      // in P 2, Fe at its image by the second operator alone
      {"In, Fin of the second operator",
       [](Sim_Job& m) {
         m.crystal.group = "P 2";
         m.crystal.operators.push_back({{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 0}});
         m.crystal.atoms[0].in = 2, m.crystal.atoms[0].fin = 2;
       },
       Effect::Formula},
      {"Ext1", [](Sim_Job& m) { m.crystal.ext[0] = 80; }, Effect::Formula},
      {"Lambda", [](Sim_Job& m) { m.lambda = 1.5; }, Effect::Formula},
      {"Thmin", [](Sim_Job& m) { m.smin = 0.15; }, Effect::Formula},
      {"Thmax", [](Sim_Job& m) { m.smax = 0.25; }, Effect::Formula},
      {"UB_mat flag", [](Sim_Job& m) { m.ub_given = 0; }, Effect::Formula},
      {"itypd", [](Sim_Job& m) { m.itypd = 2; }, Effect::File, "  1.2000       2       0"},
      {"ipow", [](Sim_Job& m) { m.ipow = 2; }, Effect::File, "  1.2000       0       2"},
      {"Polarp", [](Sim_Job& m) { m.polarp = 0.9; }, Effect::File, "   0.90000   0.00000    1"},
      {"Polarm", [](Sim_Job& m) { m.polarm = 0.8; }, Effect::File, "   0.00000   0.80000    1"},
      {"NCY", [](Sim_Job& m) { m.ncy = 3; }, Effect::Unused, "cycle line"},
      {"Eps", [](Sim_Job& m) { m.eps = 0.2; }, Effect::Unused, "cycle line"},
      {"R_at", [](Sim_Job& m) { m.relax[0] = 0.5; }, Effect::Unused, "cycle line"},
      {"R_an", [](Sim_Job& m) { m.relax[1] = 0.5; }, Effect::Unused, "cycle line"},
      {"R_pr", [](Sim_Job& m) { m.relax[2] = 0.5; }, Effect::Unused, "cycle line"},
      {"R_gl", [](Sim_Job& m) { m.relax[3] = 0.5; }, Effect::Unused, "cycle line"},
      {"Step", [](Sim_Job& m) { m.step = 0.05; }, Effect::Unused, "cycle line"},
      {"PSD", [](Sim_Job& m) { m.psd = 0.1; }, Effect::Unused, "cycle line"},
      {"Sent0", [](Sim_Job& m) { m.sent0 = 0.1; }, Effect::Unused, "cycle line"},
      {"Iwg", [](Sim_Job& m) { m.iwg = 2; }, Effect::Unused, "job line"},
      {"Opt", [](Sim_Job& m) { m.opt = 1; }, Effect::Unused, "job line"},
      {"Aut", [](Sim_Job& m) { m.aut = 1; }, Effect::Unused, "job line"},
      {"Npr", [](Sim_Job& m) { m.npr = 7; }, Effect::Unused, "job line"},
      {"Nba", [](Sim_Job& m) { m.nba = 2; }, Effect::Unused, "job line"},
      {"Nex", [](Sim_Job& m) { m.nex = 1; }, Effect::Unused, "job line"},
      {"Nor", [](Sim_Job& m) { m.nor = 1; }, Effect::Unused, "job line"},
      {"Dum", [](Sim_Job& m) { m.dum = 1; }, Effect::Unused, "job line"},
      {"Ilo", [](Sim_Job& m) { m.ilo = 1; }, Effect::Unused, "job line"},
      {"Ias", [](Sim_Job& m) { m.ias = 1; }, Effect::Unused, "job line"},
      {"Ste", [](Sim_Job& m) { m.ste = 1; }, Effect::Unused, "job line"},
      {"Ipr", [](Sim_Job& m) { m.ipr = 1; }, Effect::Unused, "output line"},
      {"Ppl", [](Sim_Job& m) { m.ppl = 1; }, Effect::Unused, "output line"},
      {"Ioc", [](Sim_Job& m) { m.ioc = 0; }, Effect::Unused, "output line"},
      {"Ls1", [](Sim_Job& m) { m.ls1 = 1; }, Effect::Unused, "output line"},
      {"Ls3", [](Sim_Job& m) { m.ls3 = 1; }, Effect::Unused, "output line"},
      {"Ins", [](Sim_Job& m) { m.ins = 10; }, Effect::Unused, "output line"},
      {"Sho", [](Sim_Job& m) { m.sho = 1; }, Effect::Unused, "output line"},
      {"Ana", [](Sim_Job& m) { m.ana = 1; }, Effect::Unused, "output line"},
      {"Pr1", [](Sim_Job& m) { m.crystal.pr[0] = 1; }, Effect::Unused, "phase's lines for the pattern"},
      {"Npr", [](Sim_Job& m) { m.crystal.npr_phase = 7; }, Effect::Unused, "phase's lines for the pattern"},
  };
  for (const Sim_Case& c : cases) {
    SCOPED_TRACE(c.value);
    Sim_Job job = base;
    c.change(job);
    const Outcome after = run("sim", simulation_file(job));
    ASSERT_EQ(after.status, 0) << after.screen;
    const auto [header, rows] = simulated(Scratch("sim.int"));
    switch (c.effect) {
      case Effect::Formula: {
        EXPECT_EQ(rows.size(), listed(after.listing).size());
        EXPECT_NE(rows.size(), 0u);
        bool moved = rows.size() != base_rows.size();
        const Mat3 gr = reciprocal_metric(job.crystal.cell);
        for (const auto& [h, r] : rows) {
          const Simulated e = simulated_of(job, h);
          EXPECT_NEAR(r.gcalc, e.gcalc, 2e-4 + 2e-4 * e.gcalc);
          EXPECT_NEAR(r.y, e.y, 2e-4);
          EXPECT_NEAR(r.q, e.q, 2e-4);
          const double s = std::sqrt(ss_of(gr, {double(std::get<0>(h)), double(std::get<1>(h)), double(std::get<2>(h))}));
          EXPECT_TRUE(s >= job.smin - 1e-6 && s <= job.smax + 1e-6) << s;
          moved = moved || !base_rows.contains(h) || std::abs(r.gcalc - base_rows.at(h).gcalc) > 1e-3 ||
                  std::abs(r.q - base_rows.at(h).q) > 1e-3;
        }
        EXPECT_TRUE(moved);
        break;
      }
      case Effect::Unused: {
        EXPECT_TRUE(not_used(after.listing)[c.said].contains(c.value)) << after.listing;
        EXPECT_EQ(header, base_header);
        ASSERT_EQ(rows.size(), base_rows.size());
        for (const auto& [h, r] : rows) EXPECT_EQ(r.gcalc, base_rows.at(h).gcalc);
        break;
      }
      default:
        EXPECT_NE(header.find(c.said), std::string::npos) << header;
        EXPECT_EQ(base_header.find(c.said), std::string::npos) << base_header;
    }
  }
}

// The calculated .int file of a simulation, read back as the observations
// of the same crystal, holds what the simulation had: no reflection gets a
// lambda/2 companion (the column after the code is the lambda/2 code, 0;
// the file's y of 1.0000 stood there and gave every reflection whose 2h is
// allowed a companion of scale 1), and a file of structure factors
// (Itypdata 1) gives F, whose square is the simulated intensity (the
// intensity stood there and was squared). With x-Lambda/2 at 0.1 and
// nothing refined, every calculated F2 is the observation.
TEST(QvrunSingleCrystalValues, ASimulatedFileReadsBackAsTheIntensitiesItHolds) {
  for (const int itypd : {0, 1}) {
    SCOPED_TRACE("Itypdata " + std::to_string(itypd));
    Sim_Job sim;
    sim.itypd = itypd;
    const Outcome simulated_run = run("sim", simulation_file(sim));
    ASSERT_EQ(simulated_run.status, 0) << simulated_run.screen;
    fs::copy_file(suite_testing::scratch_file("sim.int"), suite_testing::scratch_file("sx.int"),
                  fs::copy_options::overwrite_existing);
    Sx_Job job = sim.crystal;
    job.tail[0] = 0.1;
    const Outcome read_back = run("sx", control_file(job));
    ASSERT_EQ(read_back.status, 0) << read_back.screen;
    const std::map<Hkl, Calculated> table = listed(read_back.listing);
    ASSERT_GT(table.size(), 50u) << read_back.listing;
    for (const auto& [h, c] : table) {
      EXPECT_EQ(c.half, 0.0) << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h);
      EXPECT_NEAR(c.f2cal, c.f2obs, 2e-4 + 2e-4 * c.f2obs) << std::get<0>(h) << " " << std::get<1>(h) << " "
                                                            << std::get<2>(h);
    }
  }
}

// ------------------------------------------------------------------ Laue

// A Laue job (Uni 10) of barium at the origin of a tetragonal cell, from the
// two Laue sets of the run-driver tests: a histogram of the incident
// spectrum, absorption coefficients and the detector efficiency.
struct Laue_Job {
  int npr = 0, nba = 0, nex = 0, nor = 0, dum = 0, ilo = 0, ias = 0, ste = 0, aut = 1;
  int ipr = 0, ppl = 0, ioc = 1, ls1 = 0, ls3 = 0, ins = 0, sho = 0, ana = 0;
  int inc_spect = 5, abs_model = 2, det_eff = 1;
  double smin = 0.05, smax = 0.6, dsin = 0.01;
  std::array<double, 5> lambda{0.8, 1.2, 1.6, 2.0, 2.4}, flux{1.0, 2.0, 3.0, 2.5, 1.5};
  std::array<double, 6> absorption{0.1, 0, 0, 0, 0, 0};
  std::array<double, 12> efficiency{1.0};
  std::string vary;
  double thmin = 0, step = 0, thmax = 0, psd = 0, sent0 = 0;
  double biso = 0.5, occ = 0.0625, scale = 1.0, ext1 = 0;
  int ext_model = 0;
  double half = 0;  // x-Lambda/2
};

std::string laue_file(const Laue_Job& m) {
  std::ostringstream f;
  const auto ints = [&](std::initializer_list<int> v) {
    for (int x : v) f << Fixed(x, 0, 4);
    f << "\n";
  };
  const auto reals = [&](const double* v, int n) {
    for (int i = 0; i < n; ++i) f << Fixed(v[i], 5, 12);
    f << "\n";
  };
  f << "COMM Laue pattern of barium\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  ints({1, m.npr, 1, m.nba, m.nex, 0, m.nor, m.dum, 0, m.ilo, m.ias, 0, m.ste, 0, 1, 10, 0, 0, m.aut});
  f << "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  ints({m.ipr, m.ppl, m.ioc, 0, 1, m.ls1, 0, m.ls3, 0, 1, m.ins, 0, 0, 0, 0, m.sho, m.ana});
  f << "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)\n"
    << Fixed(2, 0, 10) << Fixed(m.inc_spect, 0, 10) << Fixed(m.abs_model, 0, 10) << Fixed(m.det_eff, 0, 10)
    << Fixed(m.smin, 5, 17) << Fixed(m.smax, 5, 18) << Fixed(m.dsin, 5, 18) << "\n!   List of Intensity files:\n"
    << "     laue_1.int\n     laue_2.int\n";
  if (!m.vary.empty()) f << m.vary << "\n";
  f << "!\n";
  if (m.inc_spect == 5) {
    f << "!    Wavelength         Flux             Code\n";
    for (int k = 0; k < 5; ++k) f << Fixed(m.lambda[k], 5, 15) << Fixed(m.flux[k], 5, 15) << "           0.00\n";
  }
  if (m.abs_model == 2) {
    f << "! Absorption Coefficients for pseudo-spherical correction\n";
    reals(m.absorption.data(), 6);
    f << "        0.00        0.00        0.00        0.00        0.00        0.00\n";
  }
  if (m.det_eff == 1) {
    f << "! Detector Efficiency correction coefficients\n";
    reals(m.efficiency.data(), 6);
    reals(m.efficiency.data() + 6, 6);
  }
  f << "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n  1  0.10  1.00  1.00  1.00  1.00"
    << Fixed(m.thmin, 4, 11) << Fixed(m.step, 6, 11) << Fixed(m.thmax, 4, 11) << Fixed(m.psd, 3, 8) << Fixed(m.sent0, 3, 8)
    << "\n!\n       0    !Number of refined parameters\nLaue crystal\n!\n"
    << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    << "   1   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   0   0\n!\nP 4/m m m                <--Space group symbol\n"
    << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    << "Ba     BA      0.00000  0.00000  0.00000" << Fixed(m.biso, 5, 9) << Fixed(m.occ, 5, 10) << "   0   0   0    0\n"
    << "                  0.00     0.00     0.00     0.00     0.00\n!  Scale Factors\n" << Fixed(m.scale, 5, 12)
    << "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
    << "       0.00        0.00        0.00        0.00        0.00        0.00\n!  Extinction Parameters\n"
    << Fixed(m.ext1, 5, 11) << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000" << Fixed(m.ext_model, 0, 4)
    << "\n       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
    << "   4.000000   4.000000   6.000000  90.000000  90.000000  90.000000\n"
    << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n" << Fixed(m.half, 5, 12)
    << "     0.00000     0.00000     0.00000     0.00000\n        0.00        0.00        0.00        0.00        0.00\n";
  return f.str();
}

// An observation of the Laue sets: its indices, d, the angle Nu and the wavelength.
struct Laue_Observation {
  Hkl h;
  double d = 0, nu = 0, lambda = 0;
};

std::vector<Laue_Observation> laue_observations() {
  std::vector<Laue_Observation> all;
  for (const char* set : {"laue_1.int", "laue_2.int"}) {
    std::istringstream lines(suite_testing::read_file(std::string(DRIVER_TEST_DATA) + "/" + set));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      int h, k, l;
      double gobs, sigma, a1, a2, a4, a5;
      Laue_Observation o;
      if (words >> h >> k >> l >> gobs >> sigma >> a1 >> o.d >> a2 >> o.nu >> o.lambda >> a4 >> a5)
        o.h = {h, k, l}, all.push_back(o);
    }
  }
  return all;
}

// What the run gives an observation: its correction factors (the correction
// file) and Ical and the whole correction (the listing).
struct Laue_Calculated {
  double flux = 0, eff = 0, ext = 0, ical = 0, corr = 0;
};

// The Laue correction of an observation: CORR = 4 (d/lambda)^2 y
// Flux Eff, Flux by linear interpolation in the histogram, Eff = 1 + S / cos
// Nu with S the Chebychev sum of the efficiency coefficients over the
// spectrum's wavelengths (1 / cos Nu without the coefficients), and Ical =
// scale CORR F2 with F2 that of barium at the origin.
Laue_Calculated laue_expected(const Laue_Job& m, const Laue_Observation& o) {
  Laue_Calculated c;
  const double s = 0.5 / o.d, f2 = std::pow(16 * m.occ * B_Ba * std::exp(-m.biso * s * s), 2);
  c.flux = 1;
  if (m.inc_spect == 5)
    for (int k = 0; k + 1 < 5; ++k)
      if (o.lambda >= m.lambda[k] && o.lambda <= m.lambda[k + 1])
        c.flux = m.flux[k] + (m.flux[k + 1] - m.flux[k]) * (o.lambda - m.lambda[k]) / (m.lambda[k + 1] - m.lambda[k]);
  const double cos_nu = std::cos(o.nu * Pi / 180);
  c.eff = m.det_eff == 0 ? 1 / cos_nu : 1;
  if (m.det_eff == 1 && m.inc_spect == 5) {
    const double mid = 0.5 * (m.lambda[0] + m.lambda[4]), w = m.lambda[4] - m.lambda[0];
    const double x = 2 * (o.lambda - mid) / w, x0 = 0;  // the normalisation wavelength is the middle
    double sum = 0;
    for (int n = 1; n <= 12; ++n) sum += m.efficiency[n - 1] * (std::cos(n * std::acos(x)) - std::cos(n * std::acos(x0)));
    c.eff = 1 + sum / cos_nu;
  }
  c.ext = 1;
  if (m.ext_model == 1) {
    const double st = s * o.lambda, sin2t = 2 * st * std::sqrt(1 - st * st);
    c.ext = 1 / std::sqrt(1 + m.ext1 * 0.001 * f2 * std::pow(o.lambda, 3) / sin2t);
  }
  const double base = 4 * (o.d / o.lambda) * (o.d / o.lambda);
  c.corr = base * c.ext * c.flux * c.eff;
  c.ical = m.scale * c.corr * f2;
  return c;
}

std::map<Hkl, Laue_Calculated> laue_listed(const std::string& listing, const std::string& corrections) {
  std::map<Hkl, Laue_Calculated> found;
  std::istringstream file(corrections);
  std::string line;
  std::getline(file, line);
  while (std::getline(file, line)) {
    std::istringstream words(line);
    int h, k, l;
    double lambda, absorption;
    Laue_Calculated c;
    if (words >> h >> k >> l >> lambda >> c.flux >> absorption >> c.eff >> c.ext) found[{h, k, l}] = c;
  }
  const auto at = listing.rfind(" => Ical= scale*Corr*F2");
  if (at == std::string::npos) return found;
  std::istringstream lines(listing.substr(at));
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const auto excl = line.find(" Excl");
    if (excl != std::string::npos) line.erase(excl, 5);
    std::istringstream words(line);
    int h, k, l, ivk, cod;
    double iobs, mag, dif, ical, corr;
    if (!(words >> h >> k >> l >> ivk >> cod >> iobs >> ical >> mag >> dif >> corr)) break;
    found[{h, k, l}].ical = ical, found[{h, k, l}].corr = corr;
  }
  return found;
}

TEST(QvrunSingleCrystalValues, EveryValueOfALaueJobReachesItsCorrectionsOrIsSaidUnused) {
  for (const char* set : {"laue_1.int", "laue_2.int"})
    fs::copy_file(fs::path(DRIVER_TEST_DATA) / set, suite_testing::scratch_path() / set,
                  fs::copy_options::overwrite_existing);
  const std::vector<Laue_Observation> observations = laue_observations();
  ASSERT_EQ(observations.size(), 10u);
  const Laue_Job base;
  const Outcome before = run("lb", laue_file(base));
  ASSERT_EQ(before.status, 0) << before.screen;
  const std::map<Hkl, Laue_Calculated> base_values = laue_listed(before.listing, Scratch("correction_file.inf"));

  struct Laue_Case {
    std::string value;
    std::function<void(Laue_Job&)> change;
    Effect effect;  // Formula: the corrections and Ical by the formulas
    std::string said = "";
  };
  std::vector<Laue_Case> cases{
      {"Inc_Spect", [](Laue_Job& m) { m.inc_spect = 0; }, Effect::Formula},
      {"Det_Eff", [](Laue_Job& m) { m.det_eff = 0; }, Effect::Formula},
      {"Abs_Model", [](Laue_Job& m) { m.abs_model = 0; }, Effect::Taken,
       " => No absorption correction (Transmission factor A=1)"},
      {"Sc1", [](Laue_Job& m) { m.scale = 1.7; }, Effect::Formula},
      {"Ba Biso", [](Laue_Job& m) { m.biso = 1.5; }, Effect::Formula},
      {"Ba Occ", [](Laue_Job& m) { m.occ = 0.05; }, Effect::Formula},
      {"Ext1 of model 1", [](Laue_Job& m) { m.ext_model = 1, m.ext1 = 500; }, Effect::Formula},
      {"SinTheta/L(min)", [](Laue_Job& m) { m.smin = 0.1; }, Effect::Listing,
       " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.10000  0.60000"},
      {"SinTheta/L(max)", [](Laue_Job& m) { m.smax = 0.5; }, Effect::Listing,
       " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.50000"},
      {"Delta(SinT/Lamb)", [](Laue_Job& m) { m.dsin = 0.02; }, Effect::Listing,
       " => The width for indexing is Delta(sinTheta/Lambda):   0.02000"},
      {"x-Lambda/2", [](Laue_Job& m) { m.half = 0.1; }, Effect::Taken, " => Not used by Laue data: x-Lambda/2"},
      {"VARY flux_", [](Laue_Job& m) { m.vary = "VARY flux_2"; }, Effect::Listing, "Laue_flux_2_pat1"},
      {"VARY eff_", [](Laue_Job& m) { m.vary = "VARY eff_3"; }, Effect::Listing, "Laue_DEff_3_pat1"},
      // a file that numbers its codes itself refines what they number: the codes of a VARY line are the automatic
      // numbering's, which it does not run
      {"VARY with Aut 0", [](Laue_Job& m) { m.aut = 0, m.vary = "VARY eff_3 flux_2"; }, Effect::Taken,
       " => Not used: the VARY line of pattern  1, which asks for   5 refined parameters: the file numbers its codes"
       " itself (Aut 0)"},
  };
  for (int k = 0; k < 5; ++k) {
    cases.push_back({"histogram wavelength " + std::to_string(k + 1), [k](Laue_Job& m) { m.lambda[k] += 0.05; },
                     Effect::Formula});
    cases.push_back({"histogram flux " + std::to_string(k + 1), [k](Laue_Job& m) { m.flux[k] *= 1.3; }, Effect::Formula});
  }
  for (int n = 0; n < 12; ++n)
    cases.push_back({"efficiency " + std::to_string(n + 1), [n](Laue_Job& m) { m.efficiency[n] += 0.1; }, Effect::Formula});
  for (int n = 0; n < 6; ++n)
    cases.push_back({"absorption " + std::to_string(n + 1), [n](Laue_Job& m) { m.absorption[n] += 0.05; }, Effect::Taken,
                     " => Not used: the absorption coefficients (no absorption factor is applied to Laue data)"});
  const std::vector<std::tuple<const char*, std::function<void(Laue_Job&)>, const char*>> unused{
      {"Npr", [](Laue_Job& m) { m.npr = 7; }, "job line"},      {"Nba", [](Laue_Job& m) { m.nba = 2; }, "job line"},
      {"Nex", [](Laue_Job& m) { m.nex = 1; }, "job line"},      {"Nor", [](Laue_Job& m) { m.nor = 1; }, "job line"},
      {"Dum", [](Laue_Job& m) { m.dum = 1; }, "job line"},      {"Ilo", [](Laue_Job& m) { m.ilo = 1; }, "job line"},
      {"Ias", [](Laue_Job& m) { m.ias = 1; }, "job line"},      {"Ste", [](Laue_Job& m) { m.ste = 1; }, "job line"},
      {"Ipr", [](Laue_Job& m) { m.ipr = 1; }, "output line"},   {"Ppl", [](Laue_Job& m) { m.ppl = 1; }, "output line"},
      {"Ioc", [](Laue_Job& m) { m.ioc = 0; }, "output line"},   {"Ls1", [](Laue_Job& m) { m.ls1 = 1; }, "output line"},
      {"Ls3", [](Laue_Job& m) { m.ls3 = 1; }, "output line"},   {"Ins", [](Laue_Job& m) { m.ins = 10; }, "output line"},
      {"Sho", [](Laue_Job& m) { m.sho = 1; }, "output line"},   {"Ana", [](Laue_Job& m) { m.ana = 1; }, "output line"},
      {"Thmin", [](Laue_Job& m) { m.thmin = 0.1; }, "cycle line"}, {"Step", [](Laue_Job& m) { m.step = 0.02; }, "cycle line"},
      {"Thmax", [](Laue_Job& m) { m.thmax = 0.5; }, "cycle line"}, {"PSD", [](Laue_Job& m) { m.psd = 0.1; }, "cycle line"},
      {"Sent0", [](Laue_Job& m) { m.sent0 = 0.1; }, "cycle line"},
  };
  for (const auto& [name, change, place] : unused) cases.push_back({name, change, Effect::Unused, place});

  for (const Laue_Case& c : cases) {
    SCOPED_TRACE(c.value);
    Laue_Job job = base;
    c.change(job);
    const Outcome after = run("lb", laue_file(job));
    ASSERT_EQ(after.status, 0) << after.screen;
    const std::map<Hkl, Laue_Calculated> values = laue_listed(after.listing, Scratch("correction_file.inf"));
    ASSERT_EQ(values.size(), observations.size()) << after.listing;
    switch (c.effect) {
      case Effect::Formula: {
        bool moved = false;
        for (const Laue_Observation& o : observations) {
          const Laue_Calculated e = laue_expected(job, o), &l = values.at(o.h);
          EXPECT_NEAR(l.flux, e.flux, 1e-5 + 1e-5 * e.flux);
          EXPECT_NEAR(l.eff, e.eff, 1e-5 + 1e-5 * std::abs(e.eff));
          EXPECT_NEAR(l.ext, e.ext, 1e-5);
          EXPECT_NEAR(l.corr, e.corr, 1e-5 + 2e-5 * std::abs(e.corr));
          EXPECT_NEAR(l.ical, e.ical, 1e-4 + 2e-5 * std::abs(e.ical));
          moved = moved || std::abs(l.ical - base_values.at(o.h).ical) > 1e-3;
        }
        EXPECT_TRUE(moved);
        break;
      }
      case Effect::Unused:
        EXPECT_TRUE(not_used(after.listing)[c.said].contains(c.value)) << after.listing;
        [[fallthrough]];
      case Effect::Taken:
        EXPECT_NE(c.effect == Effect::Taken ? after.listing.find(c.said) : 0, std::string::npos) << after.listing;
        for (const auto& [h, v] : values) EXPECT_EQ(v.ical, base_values.at(h).ical);
        break;
      default:
        EXPECT_NE(after.listing.find(c.said), std::string::npos) << after.listing;
        EXPECT_EQ(before.listing.find(c.said), std::string::npos);
    }
  }
}

}  // namespace
