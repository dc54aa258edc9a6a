// Every value of the atom, symmetry and propagation-vector lines of a
// magnetic phase, changed alone, through qvrun itself: it moves the magnetic
// structure factors that the run writes (CODE1.mstf) as the Fourier sum of
// the moments gives them, computed here with the published magnetic form
// factors; two descriptions of one moment (components, spherical
// components, basis functions) give the same structure factors; a value the
// phase does not use is said so in the listing, and a moment that refers to
// matrices or vectors the phase does not give is warned of. The magnetic
// domains of a single crystal weight their structure factors by their
// populations.
#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace qvrun_test;

constexpr double Pi = 3.14159265358979323846;
constexpr double Bohr_Length = 0.269542;  // magnetic scattering length of one Bohr magneton, 10^-12 cm

using Vec = std::array<double, 3>;
using Hkl = std::tuple<int, int, int, int>;  // h, k, l and the propagation vector

// <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D of Mn2+ and
// Fe3+: International Tables for Crystallography Vol. C, section 4.4.5 (P.
// J. Brown).
struct Form_Factor {
  double A, a, B, b, C, c, D;
  double at(double s2) const { return A * std::exp(-a * s2) + B * std::exp(-b * s2) + C * std::exp(-c * s2) + D; }
};
const std::map<std::string, Form_Factor> J0{{"MMN2", {0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219}},
                                            {"MFE3", {0.3972, 13.244, 0.6295, 4.903, -0.0314, 0.350, 0.0044}}};

struct Mag_Atom {
  std::string label, type = "MMN2";
  int mag = 1, vek = 1;
  Vec x{};
  double biso = 0.5, occ = 1;
  Vec r{}, i{};  // real and imaginary parts of the moment (or the coefficients C1 to C3 of basis functions)
  double phase = 0;
  Vec betas{};
};

// A phase of two manganese moments in P 1 with the propagation vector k
// (equivalent to -k) in a cell of right angles: moments given by their
// components under one magnetic matrix (Jbt 1, Isy -1), as spherical
// components (Jbt -1), or by the coefficients of three basis functions of one
// representation (Isy -2).
struct Mag_Job {
  int jbt = 1, isy = -1, nvk = 1;  // nvk -1: the vector with its opposite
  Vec k{0, 0, 0.5};
  std::string msym = "u,v,w,0.0";
  std::array<Vec, 3> basis{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<int, 3> imaginary{};  // the Real(0)-Imaginary(1) indicator of each basis function
  std::array<Mag_Atom, 2> atoms{Mag_Atom{"Mn1", "MMN2", 1, 1, {0, 0, 0}, 0.5, 1, {3, 0, 0}},
                                Mag_Atom{"Mn2", "MMN2", 1, 1, {0.5, 0.5, 0}, 0.5, 1, {2, 1, 0.5}, {0, 0, 0}, 0.1}};
  std::array<double, 3> cell{4, 4, 4.5};
  std::vector<std::string> commands;  // the phase's command block
};

// The same moments as a nuclear and magnetic phase (Jbt 10) of the magnetic
// space group P1 (Isy 2), whose one operator keeps every moment as it is.
void magnetic_group(Mag_Job& j) { j.jbt = 10, j.isy = 2, j.nvk = 0; }

// The atom lines and the symmetry lines of the phase.
std::string phase_lines(const Mag_Job& j) {
  std::ostringstream f;
  f << "P 1                      <--Space group symbol for hkl generation\n";
  if (j.isy == 2) {
    f.str("");
    f << "P 1                      number: 1.1   <--Magnetic Space group symbol\n!Nsym   Cen  N_Clat N_Ant\n"
      << "   1     1     0      0\n!  Symmetry operators\nSYMM x,y,z,+1\n";
  } else if (j.isy == -2) {
    f << "! Nsym   Cen  Laue Ireps N_Bas\n     1     1     1     1     3\n! Real(0)-Imaginary(1) indicator for Ci\n";
    for (int m : j.imaginary) f << Fixed(m, 0, 3);
    f << "\n!\nSYMM x,y,z\nBASR";
    for (const Vec& b : j.basis)
      for (double x : b) f << Fixed(x, 4, 8);
    f << "\n";
  } else {
    f << "!Nsym Cen Laue MagMat\n   1   1   1   1\nSYMM x,y,z\nMSYM " << j.msym << "\n";
  }
  f << "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
    << "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n";
  // spherical components: the modulus and the angles phi, theta (degrees) of each part
  const auto spherical = [](const Vec& v) {
    const double m = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return m == 0 ? Vec{0, 0, 0} : Vec{m, std::atan2(v[1], v[0]) * 180 / Pi, std::acos(v[2] / m) * 180 / Pi};
  };
  if (j.jbt == 10) {  // nuclear and magnetic atoms: the moment line under the atom of N_t 1
    f << "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc\n";
    for (const Mag_Atom& a : j.atoms) {
      f << a.label << std::string(7 - a.label.size(), ' ') << a.type << Fixed(a.mag, 0, 7) << Fixed(a.vek, 0, 3);
      for (double x : a.x) f << Fixed(x, 5, 10);
      f << Fixed(a.biso, 5, 10) << Fixed(a.occ, 5, 10) << "    1    0\n" << std::string(24, ' ')
        << "0.00      0.00      0.00      0.00      0.00\n  ";
      for (const Vec& v : {a.r, a.i})
        for (double x : v) f << Fixed(x, 5, 10);
      f << Fixed(a.phase, 5, 10) << "\n        0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
    }
    return f.str();
  }
  for (const Mag_Atom& a : j.atoms) {
    const Vec r = j.jbt == -1 ? spherical(a.r) : a.r, i = j.jbt == -1 ? spherical(a.i) : a.i;
    f << a.label << std::string(7 - a.label.size(), ' ') << a.type << Fixed(a.mag, 0, 4) << Fixed(a.vek, 0, 3);
    for (double x : a.x) f << Fixed(x, 5, 8);
    f << Fixed(a.biso, 5, 8) << Fixed(a.occ, 5, 8);
    for (double x : r) f << Fixed(x, 4, 9);
    f << "\n                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";
    for (double x : i) f << Fixed(x, 4, 9);
    for (double b : a.betas) f << Fixed(b, 4, 8);
    f << Fixed(a.phase, 5, 9) << "\n      0.00    0.00    0.00    0.00    0.00    0.00     0.00\n";
  }
  return f.str();
}

std::string phase_block(const Mag_Job& j, bool integrated) {
  std::ostringstream f;
  f << "!-------------------------------------------------------------------------------\nAntiferromagnet\n";
  if (!j.commands.empty()) {
    f << "COMMANDS\n";
    for (const std::string& c : j.commands) f << c << "\n";
    f << "END\n";
  }
  f << "!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   2   0   0" << Fixed(j.jbt, 0, 4) << Fixed(j.isy, 0, 4)
    << "   0   0          0.0000" << Fixed(j.nvk, 0, 4) << "   0\n!Contributions (0/1) of this phase to the patterns\n 1\n"
    << "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n" << (integrated ? "   4" : "   0") << "   5    1      0      0\n"
    << "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
    << phase_lines(j);
  if (integrated) {
    f << "!  Scale Factors\n  1.000       0.000       0.000       0.000       0.000       0.000\n"
      << "       0.00        0.00        0.00        0.00        0.00        0.00\n!  Extinction Parameters\n"
      << " 0.0000     0.000      0.000      0.000      0.000      0.000      0.000      0\n"
      << "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n";
  } else {
    f << "!-------> Profile Parameters for Pattern # 1\n"
      << " 1000.000000   0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
      << "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
      << "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
      << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
  }
  for (double c : j.cell) f << Fixed(c, 6, 11);
  f << "  90.000000  90.000000  90.000000\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  if (integrated)
    f << "     0.00000     0.00000     0.00000     0.00000     0.00000\n        0.00        0.00        0.00        0.00        0.00\n";
  else
    f << "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n";
  f << "! Propagation vectors:\n";
  for (double x : j.k) f << Fixed(x, 7, 12);
  f << "\n    0.000000    0.000000    0.000000\n";
  return f.str();
}

// The powder job: a calculated neutron pattern (Job 3) at 2.4 A.
std::string powder_file(const Mag_Job& j) {
  return "Magnetic job\nNPATT  1  1\nW_PAT   1.000\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n   3   5   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!\n!File names of data(patterns) files\nobs.dat\n!\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0   0   0   0   0\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 2.400000 2.400000  0.00000   70.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.1000  1.00  1.00  1.00  1.00\n"
         "!     Thmin       Step       Thmax    PSD    Sent0\n    10.0000   0.050000   150.0000   0.000   0.000\n!\n"
         "       0    !Number of refined parameters\n!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes (Polynomial of 6th degree)\n"
         "      50.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n" +
         phase_block(j, false);
}

// The single-crystal job of the same phase: integrated intensities of a dozen satellites.
std::string single_crystal_file(const Mag_Job& j) {
  return "Magnetic single crystal\nNPATT      1       1\nW_PAT   1.000\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n   1   5   0   0   0   0   0   0   0   0   0   0   0   1\n"
         "!\n!File names of data(patterns) files\nmsx.int\n!\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n!\n       0    !Number of refined parameters\n" +
         phase_block(j, true);
}

// ------------------------------------------------------------ the formula

// The matrix of a magnetic operator written with u, v, w (its last field the phase).
std::pair<std::array<Vec, 3>, double> magnetic_operator(const std::string& text) {
  std::array<Vec, 3> m{};
  std::istringstream fields(text);
  std::string field;
  for (int row = 0; row < 3 && std::getline(fields, field, ','); ++row)
    for (std::size_t c = 0; c < field.size(); ++c)
      if (field[c] >= 'u' && field[c] <= 'w') m[row][field[c] - 'u'] = c > 0 && field[c - 1] == '-' ? -1 : 1;
  std::getline(fields, field);
  return {m, std::stod(field)};
}

Vec times(const std::array<Vec, 3>& m, const Vec& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The magnetic structure factor M(H) (components along a, b, c) of the phase
// at the satellite h + k of a vector equivalent to its opposite: the sum over
// the atoms of 0.2695 <j0>(s) exp(-B s^2 - beta H H) Occ m exp(2 pi i H.x),
// with m = R cos 2 pi psi + I sin 2 pi psi the moment of the atom's Fourier
// component (R and I turned by the magnetic matrix, psi its magnetic phase
// and the operator's). A moment that refers to a set of matrices or a vector
// the phase does not give has no part in it.
std::array<std::complex<double>, 3> structure_factor(const Mag_Job& j, const Vec& H) {
  const auto [matrix, op_phase] = magnetic_operator(j.msym);
  const std::array<Vec, 3> unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  double s2 = 0;
  for (int n = 0; n < 3; ++n) s2 += 0.25 * (H[n] / j.cell[n]) * (H[n] / j.cell[n]);
  std::array<std::complex<double>, 3> M{};
  for (const Mag_Atom& a : j.atoms) {
    // the phase gives one set of matrices (one representation); a Mag of 0 names no representation
    if (a.vek > std::abs(j.nvk) || a.mag > 1 || (j.isy == -2 && a.mag < 1)) continue;
    Vec r = a.r, i = a.i;
    double psi = a.phase;
    if (j.isy == -2) {  // C1 B1 + C2 B2 + C3 B3, an imaginary coefficient giving the imaginary part
      r = i = Vec{};
      for (int n = 0; n < 3; ++n)
        for (int c = 0; c < 3; ++c) (j.imaginary[n] ? i : r)[c] += a.r[n] * j.basis[n][c];
    } else {
      const std::array<Vec, 3>& m = a.mag >= 1 ? matrix : unit;
      r = times(m, r), i = times(m, i);
      psi += op_phase;
    }
    const double dw = std::exp(-a.biso * s2 - a.betas[0] * H[0] * H[0] - a.betas[1] * H[1] * H[1] -
                               a.betas[2] * H[2] * H[2]);
    const double p = Bohr_Length * J0.at(a.type).at(s2) * dw * a.occ;
    const std::complex<double> g = std::polar(1.0, 2 * Pi * (H[0] * a.x[0] + H[1] * a.x[1] + H[2] * a.x[2]));
    for (int c = 0; c < 3; ++c) M[c] += p * (r[c] * std::cos(2 * Pi * psi) + i[c] * std::sin(2 * Pi * psi)) * g;
  }
  return M;
}

// |M_perp|^2: the parts of the real and the imaginary part of M perpendicular to H.
double perpendicular(const Mag_Job& j, const std::array<std::complex<double>, 3>& M, const Vec& H) {
  Vec q{H[0] / j.cell[0], H[1] / j.cell[1], H[2] / j.cell[2]};
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  for (double& x : q) x /= n;
  double sum = 0;
  for (const auto part : {+[](std::complex<double> z) { return z.real(); }, +[](std::complex<double> z) { return z.imag(); }}) {
    const Vec v{part(M[0]), part(M[1]), part(M[2])};
    const double along = v[0] * q[0] + v[1] * q[1] + v[2] * q[2];
    sum += v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
  }
  return sum;
}

// ------------------------------------------------------------ the readers

struct Written {
  double perp2 = 0;
  std::array<double, 6> m{};  // Re(Mx), Im(Mx), Re(My), Im(My), Re(Mz), Im(Mz)
};

std::map<Hkl, Written> structure_factor_file(const std::string& text) {
  std::map<Hkl, Written> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("!")) continue;
    std::istringstream words(line);
    int h, k, l, v;
    Written w;
    if (!(words >> h >> k >> l >> v >> w.perp2)) continue;
    for (double& x : w.m) words >> x;
    if (words) found[{h, k, l, v}] = w;
  }
  return found;
}

struct Outcome {
  int status = -1;
  std::string listing, screen;
  std::map<Hkl, Written> written;
  std::string reflections;  // the last table of reflections of the listing, with Icalc and Imag
};

std::string reflection_table(const std::string& listing) {
  const auto at = listing.rfind("   No.  Code     H   K   L");
  if (at == std::string::npos) return {};
  const auto end = listing.find("\n\n", at);
  return listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

Outcome run(const std::string& code, const std::string& control) {
  std::error_code ignored;
  fs::remove(suite_testing::scratch_file(code + "1.mstf"), ignored);
  std::ofstream(suite_testing::scratch_file(code + ".pcr")) << control;
  Outcome o;
  o.status = Run_Qvrun({code});
  o.listing = Scratch(code + ".out");
  o.screen = Scratch("screen.log");
  o.written = structure_factor_file(Scratch(code + "1.mstf"));
  o.reflections = reflection_table(o.listing);
  return o;
}

// Every structure factor of the file is the formula's, at h + k of its vector.
void expect_formula(const Mag_Job& j, const std::map<Hkl, Written>& written) {
  for (const auto& [hkl, w] : written) {
    const auto [h, k, l, v] = hkl;
    const double sign = v == 2 ? -1 : 1;  // the second vector of a list with the opposites is -k
    const Vec H{h + sign * j.k[0], k + sign * j.k[1], l + sign * j.k[2]};
    const auto M = structure_factor(j, H);
    const std::string name = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
    for (int c = 0; c < 3; ++c) {
      // the program's form-factor table carries a digit more than the published one
      EXPECT_NEAR(w.m[2 * c], M[c].real(), 2e-5 + 1e-4 * std::abs(M[c])) << name;
      EXPECT_NEAR(w.m[2 * c + 1], M[c].imag(), 2e-5 + 1e-4 * std::abs(M[c])) << name;
    }
    EXPECT_NEAR(w.perp2, perpendicular(j, M, H), 2e-5 + 2e-4 * w.perp2) << name;
  }
}

TEST(QvrunMagneticValues, EveryValueOfTheMomentsReachesTheStructureFactors) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  const Mag_Job base;
  const Outcome before = run("af", powder_file(base));
  ASSERT_EQ(before.status, 0) << before.screen;
  ASSERT_GT(before.written.size(), 30u) << before.listing;
  expect_formula(base, before.written);

  enum class Effect {
    Formula,  // the structure factors are the formula's, and they moved
    Same,     // the same moments given another way: the structure factors of the unchanged job
    Warned,   // the formula's, the moment left out, and the listing warns with the text
    Noted,    // the formula's, and the listing says the text
    Taken,    // the listing says the text, and no structure factor moved
    Group,    // a phase of a magnetic space group: the listing says the text, and no reflection moved
  };
  const auto atom = [](int n, std::function<void(Mag_Atom&)> f) { return [n, f](Mag_Job& j) { f(j.atoms[n]); }; };
  const auto conical = [](Mag_Job& j) {
    j.jbt = 5, j.nvk = -1, j.k = {0, 0, 0.3};
    j.atoms[0].r = {3, 30, 0}, j.atoms[0].i = {20, 40, 0};  // Mom, Phic, Phase; Phi, Theta of the cone axis
    j.atoms[1].r = {2, 20, 0.1};
  };
  const struct {
    const char* value;
    std::function<void(Mag_Job&)> change;
    Effect effect;
    const char* said = "";
  } cases[] = {
      {"Rx", atom(0, [](Mag_Atom& a) { a.r[0] = 3.5; }), Effect::Formula},
      {"Ry", atom(0, [](Mag_Atom& a) { a.r[1] = 0.7; }), Effect::Formula},
      {"Rz", atom(0, [](Mag_Atom& a) { a.r[2] = 0.9; }), Effect::Formula},
      {"Ix", atom(1, [](Mag_Atom& a) { a.i[0] = 1.2; }), Effect::Formula},
      {"Iy", atom(1, [](Mag_Atom& a) { a.i[1] = 1.1; }), Effect::Formula},
      {"Iz", atom(1, [](Mag_Atom& a) { a.i[2] = 0.8; }), Effect::Formula},
      {"MagPh", atom(0, [](Mag_Atom& a) { a.phase = 0.15; }), Effect::Formula},
      {"MagPh of the second atom", atom(1, [](Mag_Atom& a) { a.phase = 0.3; }), Effect::Formula},
      {"X", atom(0, [](Mag_Atom& a) { a.x[0] = 0.02; }), Effect::Formula},
      {"Y", atom(0, [](Mag_Atom& a) { a.x[1] = 0.03; }), Effect::Formula},
      {"Z", atom(1, [](Mag_Atom& a) { a.x[2] = 0.04; }), Effect::Formula},
      {"Biso", atom(0, [](Mag_Atom& a) { a.biso = 2.0; }), Effect::Formula},
      {"Occ", atom(1, [](Mag_Atom& a) { a.occ = 0.7; }), Effect::Formula},
      {"beta11", atom(0, [](Mag_Atom& a) { a.betas[0] = 0.01; }), Effect::Formula},
      {"beta22", atom(0, [](Mag_Atom& a) { a.betas[1] = 0.01; }), Effect::Formula},
      {"beta33", atom(0, [](Mag_Atom& a) { a.betas[2] = 0.01; }), Effect::Formula},
      {"Typ", atom(0, [](Mag_Atom& a) { a.type = "MFE3"; }), Effect::Formula},
      {"a", [](Mag_Job& j) { j.cell[0] = 4.3; }, Effect::Formula},
      {"c", [](Mag_Job& j) { j.cell[2] = 4.1; }, Effect::Formula},
      {"propagation vector", [](Mag_Job& j) { j.k = {0.5, 0, 0.5}; }, Effect::Formula},
      {"magnetic matrix", [](Mag_Job& j) { j.msym = "-u,v,-w,0.0"; }, Effect::Formula},
      {"phase of the magnetic matrix", [](Mag_Job& j) { j.msym = "u,v,w,0.25"; }, Effect::Formula},
      // Mag 0: the moment turned by no matrix, with the phases of the matrices of set 1
      {"Mag 0: no matrix", [](Mag_Job& j) { j.msym = "-u,v,-w,0.0", j.atoms[0].mag = 0; }, Effect::Noted,
       " => Atom Mn1 has Mag = 0: no set of magnetic matrices turns its moment, which every operator takes as it is,"
       " with the phases of set 1"},
      {"Mag 0 and the phase of the matrix", [](Mag_Job& j) { j.msym = "-u,v,-w,0.25", j.atoms[0].mag = 0; },
       Effect::Formula},
      {"Mag 0 of basis functions", [](Mag_Job& j) { j.isy = -2, j.atoms[0].mag = 0; }, Effect::Warned,
       " => WARNING: atom Mn1 has Mag = 0, a representation that the phase does not give (Ireps = 1): its moment is"
       " not used"},
      {"Mag", atom(0, [](Mag_Atom& a) { a.mag = 2; }), Effect::Warned,
       " => WARNING: atom Mn1 has Mag = 2, a set of magnetic matrices that the phase does not give (MagMat = 1)"},
      {"Vek", atom(1, [](Mag_Atom& a) { a.vek = 2; }), Effect::Warned,
       " => WARNING: atom Mn2 has Vek = 2, a propagation vector that the phase does not give (Nvk = 1)"},
      // the same moments in other descriptions, and the vector with its opposite
      {"spherical components (Jbt -1)", [](Mag_Job& j) { j.jbt = -1; }, Effect::Same},
      {"basis functions (Isy -2)", [](Mag_Job& j) { j.isy = -2; }, Effect::Same},
      {"Nvk -1", [](Mag_Job& j) { j.nvk = -1; }, Effect::Same},
      {"nuclear and magnetic atoms (Jbt 10)", [](Mag_Job& j) { j.jbt = 10; }, Effect::Same},
      {"basis vector", [](Mag_Job& j) { j.isy = -2, j.basis[1] = {0, 1, 1}; }, Effect::Formula},
      {"Real(0)-Imaginary(1) indicator", [](Mag_Job& j) { j.isy = -2, j.imaginary[0] = 1; }, Effect::Formula},
      // a conical phase takes the cone axis of its first atom
      {"cone axis of the second atom", [&](Mag_Job& j) { conical(j), j.atoms[1].i = {50, 60, 0}; }, Effect::Taken,
       "  -> P9 and P10 of the other atoms, P11 and P13 to P15 are not used"},
      {"P11 of a conical phase", [&](Mag_Job& j) { conical(j), j.atoms[0].i[2] = 5; }, Effect::Taken,
       "  -> P9 and P10 of the other atoms, P11 and P13 to P15 are not used"},
      {"P13 of a conical phase", [&](Mag_Job& j) { conical(j), j.atoms[0].betas[0] = 0.01; }, Effect::Taken,
       "  -> P9 and P10 of the other atoms, P11 and P13 to P15 are not used"},
      // a magnetic space group turns the real moments of the atoms of N_t 1 or 3 by its own matrices
      {"Ix of a magnetic space group", [&](Mag_Job& j) { magnetic_group(j), j.atoms[0].i[0] = 1; }, Effect::Group,
       " => Ix of atom Mn1 1.00000 (line 51, field 4) is not used: the moments of a magnetic space group are real"},
      {"MagPh of a magnetic space group", [&](Mag_Job& j) { magnetic_group(j), j.atoms[1].phase = 0.25; }, Effect::Group,
       " => MagPh of atom Mn2 0.25000 (line 55, field 7) is not used: the operators of the magnetic space group give"},
      {"Mag of a magnetic space group", [&](Mag_Job& j) { magnetic_group(j), j.atoms[0].mag = 0; }, Effect::Group,
       " => Mag of atom Mn1 0 (line 49, field 3) is not used: the operators of the magnetic space group turn the"
       " moments of the atoms of N_t 1 or 3"},
  };
  Outcome conical_base;
  {
    Mag_Job j = base;
    conical(j);
    conical_base = run("af", powder_file(j));
    ASSERT_EQ(conical_base.status, 0) << conical_base.screen;
  }
  Outcome group_base;
  {
    Mag_Job j = base;
    magnetic_group(j);
    group_base = run("af", powder_file(j));
    ASSERT_EQ(group_base.status, 0) << group_base.screen;
    ASSERT_FALSE(group_base.reflections.empty()) << group_base.listing;
    EXPECT_NE(group_base.listing.find(" => Mag of atom Mn1 1 (line 49, field 3) is not used: the operators of the magnetic"
                                      " space group turn the moments of the atoms of N_t 1 or 3"),
              std::string::npos)
        << group_base.listing;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Mag_Job job = base;
    c.change(job);
    const Outcome after = run("af", powder_file(job));
    ASSERT_EQ(after.status, 0) << after.screen;
    if (c.effect == Effect::Group) {
      // (Mag 0 of a magnetic atom as well: the atom keeps its moment)
      EXPECT_NE(after.listing.find(c.said), std::string::npos) << after.listing;
      EXPECT_EQ(after.reflections, group_base.reflections);
      continue;
    }
    ASSERT_FALSE(after.written.empty()) << after.listing;
    switch (c.effect) {
      case Effect::Warned:
        EXPECT_NE(after.screen.find(c.said), std::string::npos);
        [[fallthrough]];
      case Effect::Noted:
        EXPECT_NE(after.listing.find(c.said), std::string::npos) << after.listing;
        [[fallthrough]];
      case Effect::Formula: {
        expect_formula(job, after.written);
        bool moved = after.written.size() != before.written.size();
        for (const auto& [hkl, w] : after.written)
          moved = moved || !before.written.contains(hkl) || std::abs(w.perp2 - before.written.at(hkl).perp2) > 1e-4;
        EXPECT_TRUE(moved);
        break;
      }
      case Effect::Same: {
        // a phase of nuclear atoms as well lists its fundamental reflections too, of no magnetic part
        std::map<Hkl, Written> satellites;
        for (const auto& [hkl, w] : after.written)
          if (std::get<3>(hkl) != 0) satellites[hkl] = w;
        ASSERT_EQ(satellites.size(), before.written.size());
        for (const auto& [hkl, w] : satellites) {
          ASSERT_TRUE(before.written.contains(hkl));
          EXPECT_NEAR(w.perp2, before.written.at(hkl).perp2, 2e-5 + 2e-4 * w.perp2);
        }
        break;
      }
      case Effect::Group:
        break;
      case Effect::Taken:
        EXPECT_NE(after.listing.find(c.said), std::string::npos) << after.listing;
        ASSERT_EQ(after.written.size(), conical_base.written.size());
        for (const auto& [hkl, w] : after.written) EXPECT_EQ(w.perp2, conical_base.written.at(hkl).perp2);
        break;
    }
  }
}

// The magnetic CIF in P1 of a phase of basis functions moments each atom by
// the representation its Mag names among those of its own phase: in the
// second of two such phases an atom of Mag 0 has no moment, as in the
// structure factors, where it took the basis functions of the last
// representation of the first phase (the representations are numbered
// through the run); the atom of Mag 1 keeps its moment, that of the first
// phase's atom of the same coefficients.
TEST(QvrunMagneticValues, AMomentOfNoRepresentationIsNoneInTheMagneticCif) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  Mag_Job first;
  first.isy = -2;
  Mag_Job second = first;
  second.atoms[0].mag = 0;
  std::string control = powder_file(first) + phase_block(second, false);
  const std::string phases = "!Nph Dum Ias Nre Cry Opt Aut\n   1";
  ASSERT_NE(control.find(phases), std::string::npos);
  control.replace(control.find(phases), phases.size(), "!Nph Dum Ias Nre Cry Opt Aut\n   2");
  const Outcome r = run("two", control);
  ASSERT_EQ(r.status, 0) << r.screen;
  // the moments of the sites of each label, as the file's moment loop gives them
  const auto moments = [](const std::string& mcif) {
    std::map<std::string, std::vector<Vec>> by_label;
    const auto at = mcif.find("_atom_site_moment_crystalaxis_z");
    std::istringstream lines(at == std::string::npos ? std::string() : mcif.substr(mcif.find('\n', at) + 1));
    for (std::string line; std::getline(lines, line) && !line.empty();) {
      std::istringstream words(line);
      std::string label;
      Vec m{};
      if (words >> label >> m[0] >> m[1] >> m[2]) by_label[label.substr(0, label.find('_'))].push_back(m);
    }
    return by_label;
  };
  const auto one = moments(Scratch("two1.mcif")), two = moments(Scratch("two2.mcif"));
  ASSERT_FALSE(one.empty()) << Scratch("two1.mcif");
  ASSERT_TRUE(two.contains("Mn1") && two.contains("Mn2")) << Scratch("two2.mcif");
  for (const Vec& m : two.at("Mn1")) EXPECT_EQ(m, (Vec{0, 0, 0}));
  EXPECT_EQ(two.at("Mn2"), one.at("Mn2"));
  EXPECT_NE(one.at("Mn1")[0], (Vec{0, 0, 0}));
  EXPECT_NE(r.listing.find(" => WARNING: atom Mn1 has Mag = 0, a representation that the phase does not give"),
            std::string::npos);
}

// The magnetic domains of a single crystal: a domain's operator turns the
// moments as a magnetic matrix does, and the domains add their squared
// structure factors weighted by their populations.
TEST(QvrunMagneticValues, DomainPopulationsWeightTheSingleCrystalStructureFactors) {
  std::ofstream f(suite_testing::scratch_file("msx.int"));
  f << "Magnetic single crystal\n(4i4,2f12.2,i5)\n  2.4000   0   0\n   1\n   1   0.00000   0.00000   0.50000\n";
  for (const auto& [h, k, l] : std::vector<std::tuple<int, int, int>>{
           {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 0, 0}, {0, 2, 1}})
    f << Fixed(h, 0, 4) << Fixed(k, 0, 4) << Fixed(l, 0, 4) << "   1       10.00        0.50    1\n";
  f.close();
  // the magnetic part of the calculated F2 of every reflection of the listing
  const auto magnetic_f2 = [](const Mag_Job& j) {
    const Outcome o = run("msx", single_crystal_file(j));
    EXPECT_EQ(o.status, 0) << o.screen;
    std::vector<double> f2;
    std::istringstream lines(o.listing.substr(std::min(o.listing.size(), o.listing.rfind(" => F2cal= scale*Corr*F2"))));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      int h, k, l, v, cod;
      double fobs, f2cal, mag;
      if (!(words >> h >> k >> l >> v >> cod >> fobs >> f2cal >> mag)) break;
      f2.push_back(mag);
    }
    return f2;
  };
  const auto domains = [](double p1, double p2) {
    return std::vector<std::string>{"MAGDOM -u,-v,w,0.0:" + Fixed(p1, 5, 10) + "    0.00",
                                    "MAGDOM u,v,w,0.0:" + Fixed(p2, 5, 10) + "    0.00"};
  };
  Mag_Job turned, first, second, both;
  turned.msym = "-u,-v,w,0.0";
  first.commands = domains(1, 0), second.commands = domains(0, 1), both.commands = domains(0.6, 0.4);
  const std::vector<double> f_turned = magnetic_f2(turned), f_plain = magnetic_f2(Mag_Job{}), f_first = magnetic_f2(first),
                            f_second = magnetic_f2(second), f_both = magnetic_f2(both);
  ASSERT_EQ(f_first.size(), 10u);
  ASSERT_EQ(f_turned.size(), 10u);
  bool differ = false;
  for (std::size_t n = 0; n < f_first.size(); ++n) {
    EXPECT_NEAR(f_first[n], f_turned[n], 1e-4) << n;  // the domain -u,-v,w is the matrix -u,-v,w
    EXPECT_NEAR(f_second[n], f_plain[n], 1e-4) << n;
    EXPECT_NEAR(f_both[n], 0.6 * f_first[n] + 0.4 * f_second[n], 2e-4) << n;
    differ = differ || std::abs(f_first[n] - f_second[n]) > 1e-3;
  }
  EXPECT_TRUE(differ);
}

}  // namespace
