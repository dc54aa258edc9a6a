// Every value of a Radiog job file that feeds the pair distribution function
// reaches it: caesium chloride is run with each value changed alone, and the
// G(r) written must be the one summed here, pair by pair, from the values of
// that job (the Gaussian of each pair, its width from the displacements and
// the broadening terms, the weights of the radiation, the density line, the
// damping envelope, the scale and the low-pass filter of a finite Q range),
// and differ from the G(r) of the job unchanged. The values that the run does
// not use are said so in the listing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
constexpr double pi = std::numbers::pi;

struct atom {
  const char* symbol;
  double x, y, z, biso, occ;
  double z_number, b_neutron, mass;
};

// The values of the job: caesium chloride in P 1, every keyword of the
// pattern and phase blocks that the calculation reads.
struct job {
  std::string radiation = "X";
  double rmin = 0.5, dr = 0.02, rmax = 6.0;
  double scale = 1.0, damp = 0.0, broad = 0.0, qmax = 0.0;
  double a = 4.12;
  // Scattering weights: atomic numbers for X-rays, coherent scattering
  // lengths (fm) for neutrons; atomic masses (g/mol).
  std::array<atom, 2> atoms = {atom{"Cs", 0.0, 0.0, 0.0, 0.5, 1.0, 55.0, 5.42, 132.905},
                               atom{"Cl", 0.5, 0.5, 0.5, 0.7, 1.0, 17.0, 9.577, 35.453}};
  std::string chem_form;  // blank: the formula of the atoms
  double formula_cs = 1.0, formula_cl = 1.0;  // the amounts of chem_form
  double dns = -1.0, rcut = 0.0, sratio = 1.0, delta1 = 0.0, delta2 = 0.0;
  std::string supcel;
  // A second phase block, of fraction second_fraction, when given.
  double fraction = 1.0, second_fraction = 0.0;
  std::string modif, pattern_weight, pdfgetfile;
  std::string phase_lines;  // further lines of the phase block
};

std::string file_of(const job& j) {
  std::ostringstream f;
  f.precision(10);
  f << (j.pattern_weight.empty() ? "" : "PATTERN_1 " + j.pattern_weight + "\n") << "TITLE CsCl values\nJOBTYPE "
    << j.radiation << "\nPDF_RANGE " << j.rmin << " " << j.dr << " " << j.rmax << "\nSCALE_FACTOR " << j.scale
    << "\nDAMP " << j.damp << "\nBROAD " << j.broad << "\nQMAX " << j.qmax << "\n";
  if (!j.modif.empty()) f << "MODIF " << j.modif << "\n";
  if (!j.pdfgetfile.empty()) f << "PDFGETFILE " << j.pdfgetfile << "\n";
  const auto phase = [&](double fraction) {
    f << "PHASE_1 " << fraction << "\nTITLE CsCl\nCELL " << j.a << " " << j.a << " " << j.a << " 90 90 90\nSPGR P 1\n";
    for (const atom& at : j.atoms)
      f << "ATOM " << at.symbol << " " << at.symbol << " " << at.x << " " << at.y << " " << at.z << " " << at.biso << " "
        << at.occ << "\n";
    if (!j.chem_form.empty()) f << "CHEM_FORM " << j.chem_form << "\n";
    if (j.dns > 0.0) f << "DNS " << j.dns << "\n";
    f << "RCUT " << j.rcut << "\nSRATIO " << j.sratio << "\nDELTAS " << j.delta1 << " " << j.delta2 << "\n";
    if (!j.supcel.empty()) f << "SUPCEL " << j.supcel << "\n";
    f << j.phase_lines;
  };
  phase(j.fraction);
  if (j.second_fraction > 0.0) phase(j.second_fraction);
  return f.str();
}

// ---------------------------------------------------------------- the sum

std::vector<double> grid(const job& j) {
  const int n = static_cast<int>(std::lround((j.rmax - j.rmin) / j.dr)) + 1;
  std::vector<double> r(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r[std::size_t(i)] = j.rmin + i * j.dr;
  return r;
}

double weight_of(const job& j, const atom& a) { return j.radiation == "N" ? a.b_neutron : a.z_number; }

// G(r) = [sum_i sum_j c_i c_j w_i w_j / <w>^2 g(r - d_ij; H_ij) / (N r) - 4 pi rho0 r] D(r) s x,
// over the atoms i of the cell and every atom j of the crystal, with the
// occupancies c (relative to the first atom's), the mean weight <w> of the
// formula, the Gaussian g of unit area and width H = 2.35482 sqrt(s2 F),
// s2 = (B_i + B_j) / 8 pi^2, F = 1 + (Qbroad d)^2 - delta1 / d - delta2 / d^2,
// H scaled by SRATIO below RCUT and at least that of two atoms of Biso 0.001; rho0 = N / V, or from the density DNS and
// the mean atomic mass; D = exp(-(Qdamp r)^2 / 2); s the scale; x the phase's
// fraction of the fractions given.
std::vector<double> pdf(const job& j) {
  const std::vector<double> r = grid(j);
  // The formula given, or that of the atoms.
  const double counts[] = {j.chem_form.empty() ? j.atoms[0].occ : j.formula_cs,
                           j.chem_form.empty() ? j.atoms[1].occ : j.formula_cl};
  double total = 0.0, mean_w = 0.0, mean_mass = 0.0;
  for (int k = 0; k < 2; ++k) total += counts[k];
  for (int k = 0; k < 2; ++k) {
    mean_w += counts[k] / total * weight_of(j, j.atoms[std::size_t(k)]);
    mean_mass += counts[k] / total * j.atoms[std::size_t(k)].mass;
  }
  const double rho0 = j.dns > 0.0 ? j.dns * 6.0221 / (mean_mass * 10.0) : 2.0 / (j.a * j.a * j.a);
  const double rcut = j.rcut <= 0.0001 && (j.broad > 0.0 || j.delta1 > 0.0 || j.delta2 > 0.0) ? j.rmax : j.rcut;
  std::vector<double> sum(r.size(), 0.0);
  const int reach = static_cast<int>(std::ceil((j.rmax + 0.5) / j.a)) + 1;
  for (const atom& ai : j.atoms)
    for (const atom& aj : j.atoms)
      for (int u = -reach; u <= reach; ++u)
        for (int v = -reach; v <= reach; ++v)
          for (int w = -reach; w <= reach; ++w) {
            const double dx = (u + aj.x - ai.x) * j.a, dy = (v + aj.y - ai.y) * j.a, dz = (w + aj.z - ai.z) * j.a;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < std::max(j.rmin - 0.5, 0.1) || d > j.rmax + 0.5) continue;
            const double s2 = (ai.biso + aj.biso) / (8.0 * pi * pi);
            const double f = 1.0 + j.broad * j.broad * d * d - j.delta1 / d - j.delta2 / (d * d);
            double h = 2.35482 * std::sqrt(s2 * f);
            if (d < rcut) h *= j.sratio;
            h = std::max(h, 0.011851624);  // the narrowest width, that of two atoms of Biso 0.001
            const double weight = ai.occ / j.atoms[0].occ * aj.occ / j.atoms[0].occ * weight_of(j, ai) *
                                  weight_of(j, aj) / (mean_w * mean_w);
            for (std::size_t k = 0; k < r.size(); ++k) {
              const double x = r[k] - d;
              sum[k] += weight * 0.93943727 / h * std::exp(-2.7725887 / (h * h) * x * x);
            }
          }
  std::vector<double> g(r.size());
  const double fraction = j.fraction / (j.fraction + j.second_fraction);
  for (std::size_t k = 0; k < r.size(); ++k)
    g[k] = (sum[k] / 2.0 / r[k] - 4.0 * pi * rho0 * r[k]) * std::exp(-0.5 * std::pow(j.damp * r[k], 2)) * j.scale *
           fraction;
  if (j.qmax <= 3.0) return g;
  // The finite Q range: the frequencies of index above nq - 2 of the
  // transform of G padded to 2n - 1 points are removed.
  const std::size_t n = g.size(), m = 2 * n - 1;
  const int nq = static_cast<int>(std::ceil(j.qmax * j.dr * static_cast<double>(m) / (2.0 * pi)));
  std::vector<double> filtered(n, 0.0);
  for (int q = -(nq - 2); q <= nq - 2; ++q) {
    std::complex<double> c = 0.0;
    for (std::size_t k = 0; k < n; ++k) c += g[k] * std::polar(1.0, -2.0 * pi * q * double(k) / double(m));
    for (std::size_t k = 0; k < n; ++k)
      filtered[k] += (c * std::polar(1.0, 2.0 * pi * q * double(k) / double(m))).real() / double(m);
  }
  return filtered;
}

// ---------------------------------------------------------------- the run

struct run_result {
  std::vector<double> r, g;
  std::string listing;
};

run_result run(const job& j) {
  suite_testing::in_scratch_dir here;
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  std::ofstream("cscl.cfl") << file_of(j);
  const int status = suite_testing::run_program(RADIOG_PROGRAM, {"cscl"}, {.output = "console.txt"});
  run_result out;
  out.listing = suite_testing::read_file("cscl_pdf.out");
  EXPECT_EQ(status, 0) << suite_testing::read_file("console.txt");
  std::istringstream xys(suite_testing::read_file("cscl.xys"));
  for (std::string line; std::getline(xys, line);) {
    std::istringstream values(line);
    double x = 0, y = 0;
    if (values >> x >> y) out.r.push_back(x), out.g.push_back(y);
  }
  return out;
}

void expect_pdf(const job& j, const run_result& out) {
  const std::vector<double> r = grid(j), g = pdf(j);
  ASSERT_EQ(out.r.size(), r.size());
  double largest = 0.0;
  for (const double v : g) largest = std::max(largest, std::abs(v));
  for (std::size_t k = 0; k < r.size(); ++k) {
    ASSERT_NEAR(out.r[k], r[k], 1e-6);
    ASSERT_NEAR(out.g[k], g[k], 1e-4 * largest) << "r = " << r[k];
  }
}

struct value_case {
  const char* name;
  std::function<void(job&)> change;
};

void PrintTo(const value_case& c, std::ostream* out) { *out << c.name; }

TEST(RadiogJobValues, TheJobAsWrittenGivesTheSumOfItsPairs) { expect_pdf(job{}, run(job{})); }

class RadiogJobValue : public testing::TestWithParam<value_case> {};

TEST_P(RadiogJobValue, ReachesGofR) {
  job changed;
  GetParam().change(changed);
  const std::vector<double> before = pdf(job{}), after = pdf(changed);
  double moved = before.size() != after.size() ? 1.0 : 0.0;
  for (std::size_t k = 0; k < std::min(before.size(), after.size()); ++k)
    moved = std::max(moved, std::abs(after[k] - before[k]));
  EXPECT_GT(moved, 1e-3) << "the value changes nothing of the sum";
  expect_pdf(changed, run(changed));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RadiogJobValue,
    testing::Values(value_case{"neutrons", [](job& j) { j.radiation = "N"; }},
                    value_case{"rmin", [](job& j) { j.rmin = 0.7; }},
                    value_case{"dr", [](job& j) { j.dr = 0.025; }},
                    value_case{"rmax", [](job& j) { j.rmax = 6.5; }},
                    value_case{"scale", [](job& j) { j.scale = 1.7; }},
                    value_case{"damp", [](job& j) { j.damp = 0.05; }},
                    value_case{"broad", [](job& j) { j.broad = 0.02; }},
                    value_case{"qmax", [](job& j) { j.qmax = 12.0; }},
                    value_case{"phase fraction", [](job& j) { j.fraction = 0.6, j.second_fraction = 0.4; }},
                    value_case{"chemical formula", [](job& j) {
                                 j.chem_form = "Cs1 Cl2", j.formula_cl = 2.0;
                               }},
                    value_case{"density", [](job& j) { j.dns = 4.2; }},
                    value_case{"rcut and sratio", [](job& j) { j.rcut = 3.7, j.sratio = 0.7; }},
                    value_case{"sratio 0 below rcut", [](job& j) { j.rcut = 3.7, j.sratio = 0.0; }},
                    value_case{"sratio below the default rcut", [](job& j) { j.delta1 = 0.1, j.sratio = 0.8; }},
                    value_case{"delta1", [](job& j) { j.delta1 = 0.1; }},
                    value_case{"delta2", [](job& j) { j.delta2 = 0.1; }},
                    value_case{"cell", [](job& j) { j.a = 4.2; }},
                    value_case{"x", [](job& j) { j.atoms[1].x = 0.45; }},
                    value_case{"y", [](job& j) { j.atoms[1].y = 0.55; }},
                    value_case{"z", [](job& j) { j.atoms[1].z = 0.45; }},
                    value_case{"Biso", [](job& j) { j.atoms[0].biso = 1.5; }},
                    value_case{"occupancy", [](job& j) { j.atoms[1].occ = 0.8; }}),
    [](const testing::TestParamInfo<value_case>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// A super-cell describes the same crystal: its G(r) is that of the cell.
TEST(RadiogJobValues, ASuperCellGivesTheGofROfItsCell) {
  job j;
  j.supcel = "2 1 1 N";
  expect_pdf(j, run(j));
}

// The values that the calculation of G(r) does not read leave it as it was
// and are said so in the listing: the MODIF values, the pattern's weight, the
// observed-pattern file, which this run does not read, the fraction of a
// phase that is the only one, and RCUT when SRATIO leaves the widths below it.
TEST(RadiogJobValues, ValuesNotUsedAreSaidSo) {
  const struct {
    const char* what;
    std::function<void(job&)> change;
    const char* said;
  } cases[] = {
      {"MODIF", [](job& j) { j.modif = "0.9 8.0 0.1"; }, " => MODIF: its values are not used in the calculation of G(r)"},
      {"pattern weight", [](job& j) { j.pattern_weight = "0.5"; },
       " => PATTERN_: the weight of a pattern is not used in the calculation of G(r)"},
      {"observed file", [](job& j) { j.pdfgetfile = "observed.gr"; },
       " => PDFGETFILE: the observed G(r) file is not read by the calculation of G(r)"},
      {"fraction of the only phase", [](job& j) { j.fraction = 0.6; },
       " => PHASE_: the fraction of the only phase is 1 in the calculation of G(r)"},
      {"pair file", [](job& j) { j.phase_lines = "PAIRFILE mine.lst\n"; },
       " => PAIRFILE: the name is not used: the pairs of the run go to the _pairs.lst file of its code"},
      {"debug", [](job& j) { j.phase_lines = "DEBUG yes\n"; }, " => DEBUG: it changes nothing in the calculation of G(r)"},
      {"RCUT with SRATIO 1", [](job& j) { j.rcut = 3.0; },
       " => RCUT: not used, the widths below it are scaled by SRATIO, which is 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    job j;
    c.change(j);
    const run_result out = run(j);
    expect_pdf(j, out);
    EXPECT_NE(out.listing.find(c.said), std::string::npos) << out.listing;
  }
}

}  // namespace
