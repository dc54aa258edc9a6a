// Every value of a faults input file that feeds a simulated powder pattern
// reaches it: a crystal of one layer of zinc and sulphur stacked without
// faults (neutrons, so that its structure factors follow from the published
// scattering lengths) is simulated with each value changed alone, and what
// the pattern shows is what the value's formula gives: the peak positions by
// Bragg's law on the lattice of the cell and the stacking vector, the widths
// by the pseudo-Voigt law of u, v, w, x and the size terms, the intensities
// by |F|^2 of the layer, the scale, the background and the grid; the
// aberrations, which only a refinement uses, are said unused. Values whose
// effect has no closed form here (a finite layer width, a finite number of
// layers) must broaden the peaks they act on and leave the others.
#include <gtest/gtest.h>

#include <algorithm>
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
constexpr double pi = std::numbers::pi, deg = pi / 180.0;

struct atom {
  const char* symbol;
  double x, y, z, biso, occ, b;  // b: coherent scattering length (fm)
};

struct job {
  std::string radiation = "NEUTRON";
  double lambda = 1.5406, lambda2 = 0.0, ratio = 0.0;
  std::string aberrations;
  double u = 0.02, v = -0.01, w = 0.1, x = 0.0, dg = 100000.0, dl = 100000.0;
  double a = 3.0, c = 4.0, gamma = 120.0;
  std::string width = "Infinite";
  std::array<atom, 2> atoms = {atom{"Zn", 0.0, 0.0, 0.0, 0.5, 1.0, 5.680},
                               atom{"S", 1.0 / 3.0, 2.0 / 3.0, 0.375, 0.6, 1.0, 2.847}};
  std::string layers = "INFINITE";
  std::array<double, 3> stacking = {0.0, 0.0, 1.0};
  double th2_min = 20.0, th2_max = 60.0, step = 0.01, scale = 2.0e6, background = 100.0;
};

std::string file_of(const job& j) {
  std::ostringstream f;
  f.precision(10);
  f << "TITLE\n one layer\nINSTRUMENTAL\n Radiation " << j.radiation << "\n Wavelength " << j.lambda;
  if (j.lambda2 > 0.0) f << " " << j.lambda2 << " " << j.ratio;
  f << "\n";
  if (!j.aberrations.empty()) f << " Aberrations " << j.aberrations << "\n  0 0 0\n";
  f << " Pseudo-Voigt " << j.u << " " << j.v << " " << j.w << " " << j.x << " " << j.dg << " " << j.dl
    << "\n  0 0 0 0 0 0\nSTRUCTURAL\n Cell " << j.a << " " << j.a << " " << j.c << " " << j.gamma
    << "\n  0 0 0 0\n Symm -1\n NLAYERS 1\n Lwidth " << j.width << "\n";
  if (j.width != "Infinite") f << "  0 0\n";
  f << "LAYER 1\n LSYM None\n";
  for (int i = 0; i < 2; ++i) {
    const atom& at = j.atoms[std::size_t(i)];
    f << " Atom " << at.symbol << " " << i + 1 << " " << at.x << " " << at.y << " " << at.z << " " << at.biso << " "
      << at.occ << "\n  0 0 0 0 0\n";
  }
  f << "STACKING\n RECURSIVE\n " << j.layers << "\n";
  if (j.layers != "INFINITE") f << "  0\n";
  f << "TRANSITIONS\n LT 1.0 " << j.stacking[0] << " " << j.stacking[1] << " " << j.stacking[2]
    << "\n  0 0 0 0\nCALCULATION\n REPLACE_FILES\n SIMULATION\n POWDER " << j.th2_min << " " << j.th2_max << " "
    << j.step << " SCALEF " << j.scale << " BCKG_LEVEL " << j.background << "\n";
  return f.str();
}

// ---------------------------------------------------------------- formulas

struct reflection {
  int h, k, l;
};

// The lattice of the stacking: a, b in the layer and R = tx a + ty b + tz c.
double d_spacing(const job& j, const reflection& r) {
  const double cg = std::cos(j.gamma * deg), sg = std::sin(j.gamma * deg);
  const std::array<double, 3> a1 = {j.a, 0.0, 0.0}, a2 = {j.a * cg, j.a * sg, 0.0},
                              a3 = {j.stacking[0] * a1[0] + j.stacking[1] * a2[0],
                                    j.stacking[0] * a1[1] + j.stacking[1] * a2[1], j.stacking[2] * j.c};
  const auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  };
  const std::array<double, 3> c23 = cross(a2, a3), c31 = cross(a3, a1), c12 = cross(a1, a2);
  const double volume = a1[0] * c23[0] + a1[1] * c23[1] + a1[2] * c23[2];
  std::array<double, 3> g{};
  for (int i = 0; i < 3; ++i)
    g[std::size_t(i)] = (r.h * c23[std::size_t(i)] + r.k * c31[std::size_t(i)] + r.l * c12[std::size_t(i)]) / volume;
  return 1.0 / std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
}

double bragg(const job& j, const reflection& r) { return 2.0 * std::asin(j.lambda / (2.0 * d_spacing(j, r))) / deg; }

// The width of the pseudo-Voigt at the Bragg angle (degrees of 2theta).
double fwhm(const job& j, const reflection& r) {
  const double theta = bragg(j, r) / 2.0 * deg, t = std::tan(theta), c = std::cos(theta);
  const double cg = 4.0 * std::log(2.0) * j.lambda * j.lambda / (deg * deg) / (pi * j.dg * j.dg);
  const double cl = 2.0 * j.lambda / deg / pi;
  const double hg = std::sqrt((j.u * t + j.v) * t + j.w + cg / (c * c)), hl = j.x * t + cl / (j.dl * c);
  return std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                      4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                  0.2);
}

// |F|^2 of the layer for neutrons, summed over the powder ring of the
// reflection: the six rods (h, k) of its length in the plane of the layer
// (h^2 + hk + k^2 for gamma 120), each with l and -l.
double structure_factor2(const job& j, const reflection& r) {
  const double s2 = std::pow(1.0 / (2.0 * d_spacing(j, r)), 2);
  const int h = r.h, k = r.k;
  const int rods[6][2] = {{h, k}, {h + k, -h}, {k, -h - k}, {-h, -k}, {-h - k, h}, {-k, h + k}};
  double sum = 0.0;
  for (const auto& rod : rods)
    for (const int l : {r.l, -r.l}) {
      std::complex<double> f = 0.0;
      for (const atom& at : j.atoms)
        f += at.b * at.occ * std::exp(-at.biso * s2) *
             std::polar(1.0, 2.0 * pi * (rod[0] * at.x + rod[1] * at.y + l * at.z));
      sum += std::norm(f);
    }
  return sum;
}

// ---------------------------------------------------------------- the pattern

struct pattern {
  std::vector<double> x, y;
  std::string screen, listing;
};

pattern run(const job& j) {
  suite_testing::in_scratch_dir here;
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  std::ofstream("layer.flts") << file_of(j);
  const int status = suite_testing::run_program(FAULTS_PROGRAM, {"layer.flts"},
                                                {.output = "screen.txt", .unset = {"QUARVEL"}, .timeout_seconds = 60});
  pattern p;
  p.screen = suite_testing::read_file("screen.txt");
  p.listing = suite_testing::read_file("layer.out");
  EXPECT_EQ(status, 0) << p.screen;
  std::istringstream dat(suite_testing::read_file("layer.dat"));
  std::string line;
  std::getline(dat, line);
  double lo = 0.0, st = 0.0, hi = 0.0;
  dat >> lo >> st >> hi;
  for (double v = 0.0; dat >> v;) p.x.push_back(lo + st * double(p.x.size())), p.y.push_back(v);
  return p;
}

struct peak {
  double centre = NAN, fwhm = NAN, area = NAN;
};

// The highest peak of the pattern within some degrees of 2theta (1.5 unless
// said otherwise): its half-height
// crossings, their middle and their distance, and the area above the
// background within five widths.
peak measure(const pattern& p, const job& j, double near, double within = 1.5) {
  std::size_t top = 0;
  for (std::size_t i = 1; i + 1 < p.x.size(); ++i)
    if (std::abs(p.x[i] - near) < within && (top == 0 || p.y[i] > p.y[top])) top = i;
  peak k;
  if (top == 0) return k;
  const auto net = [&](std::size_t i) { return p.y[i] - j.background; };
  const double half = 0.5 * net(top);
  std::size_t lo = top, hi = top;
  while (lo > 0 && net(lo) > half) --lo;
  while (hi + 1 < p.x.size() && net(hi) > half) ++hi;
  const double left = p.x[lo] + j.step * (half - net(lo)) / (net(lo + 1) - net(lo));
  const double right = p.x[hi - 1] + j.step * (net(hi - 1) - half) / (net(hi - 1) - net(hi));
  k.fwhm = right - left;
  k.centre = 0.5 * (left + right);
  k.area = 0.0;
  for (std::size_t i = 0; i < p.x.size(); ++i)
    if (std::abs(p.x[i] - k.centre) < 5.0 * k.fwhm) k.area += net(i) * j.step;
  return k;
}

// The reflections whose peaks are measured: well apart at both wavelengths.
const std::vector<reflection> measured = {{0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 2}};

// Each peak where Bragg's law puts it (the spectrum's bins are half a step
// below the angles they are written at), as wide as its law, and of the
// area of |F|^2 times the factors of the job that do not depend on the
// atoms, which the base job gives.
void expect_peaks(const job& j, const pattern& p, bool widths_of_law = true) {
  for (const reflection& r : measured) {
    SCOPED_TRACE(testing::Message() << "(" << r.h << r.k << r.l << ")");
    const peak k = measure(p, j, bragg(j, r));
    EXPECT_NEAR(k.centre, bragg(j, r) - 0.5 * j.step, 0.6 * j.step + 0.002) << "position";
    if (widths_of_law) {
      EXPECT_NEAR(k.fwhm, fwhm(j, r), 0.02 * fwhm(j, r) + j.step) << "width";
    }
  }
}

// The area ratios of the measured peaks between the job and the base job.
void expect_areas(const job& j, const pattern& p, const job& base, const pattern& q, double factor) {
  for (const reflection& r : measured) {
    SCOPED_TRACE(testing::Message() << "(" << r.h << r.k << r.l << ")");
    const double expected = factor * structure_factor2(j, r) / structure_factor2(base, r);
    EXPECT_NEAR(measure(p, j, bragg(j, r)).area / measure(q, base, bragg(base, r)).area, expected, 0.01 * expected);
  }
}

const pattern& base_pattern() {
  static const pattern p = run(job{});
  return p;
}

struct value_case {
  const char* name;
  std::function<void(job&)> change;
  // The area of every peak against the base job's, beyond |F|^2; 0 where the
  // peaks move, and with them the factors of the angle, or where Lorentzian
  // tails reach beyond the window of the areas.
  double area_factor;
};

void PrintTo(const value_case& c, std::ostream* out) { *out << c.name; }

TEST(FaultsInputValues, TheJobAsWrittenGivesItsPeaks) { expect_peaks(job{}, base_pattern()); }

class FaultsInputValue : public testing::TestWithParam<value_case> {};

TEST_P(FaultsInputValue, ReachesThePattern) {
  const value_case& c = GetParam();
  job changed;
  c.change(changed);
  const pattern p = run(changed);
  expect_peaks(changed, p);
  if (c.area_factor > 0.0) expect_areas(changed, p, job{}, base_pattern(), c.area_factor);
  bool moved = p.y.size() != base_pattern().y.size();
  for (std::size_t i = 0; !moved && i < p.y.size(); ++i) moved = p.y[i] != base_pattern().y[i];
  EXPECT_TRUE(moved) << "the pattern is that of the job unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    Values, FaultsInputValue,
    testing::Values(value_case{"wavelength", [](job& j) { j.lambda = 1.45; }, 0.0},
                    value_case{"u", [](job& j) { j.u = 0.3; }, 1.0},
                    value_case{"v", [](job& j) { j.v = 0.05; }, 1.0},
                    value_case{"w", [](job& j) { j.w = 0.15; }, 1.0},
                    value_case{"x", [](job& j) { j.x = 0.2; }, 0.0},
                    value_case{"Dg", [](job& j) { j.dg = 300.0; }, 1.0},
                    value_case{"Dl", [](job& j) { j.dl = 600.0; }, 0.0},
                    value_case{"a", [](job& j) { j.a = 3.1; }, 0.0},
                    value_case{"c", [](job& j) { j.c = 4.2; }, 0.0},
                    value_case{"gamma", [](job& j) { j.gamma = 115.0; }, 0.0},
                    value_case{"stacking z", [](job& j) { j.stacking[2] = 0.95; }, 0.0},
                    value_case{"atom x", [](job& j) { j.atoms[1].x = 0.4; }, 1.0},
                    value_case{"atom z", [](job& j) { j.atoms[1].z = 0.3; }, 1.0},
                    value_case{"Biso", [](job& j) { j.atoms[0].biso = 3.0; }, 1.0},
                    value_case{"occupancy", [](job& j) { j.atoms[1].occ = 0.5; }, 1.0},
                    value_case{"scale", [](job& j) { j.scale = 5.0e6; }, 2.5},
                    value_case{"background", [](job& j) { j.background = 400.0; }, 1.0},
                    value_case{"2theta min", [](job& j) { j.th2_min = 21.0; }, 1.0},
                    value_case{"2theta max", [](job& j) { j.th2_max = 55.0; }, 1.0},
                    // Each point holds the intensity of its bin: a finer step, less per point.
                    value_case{"2theta step", [](job& j) { j.step = 0.008; }, 0.8}),
    [](const testing::TestParamInfo<value_case>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// A second wavelength adds to every peak its ratio of the first line's area;
// the aberrations leave the simulated pattern as it was and are said unused;
// a finite layer width broadens the peaks of h, k not both 0, keeping their
// area; a finite number of layers broadens the 00l and leaves the hk0; X-rays
// change the intensities of the scattering lengths for those of the form factors.
TEST(FaultsInputValues, TheOtherValuesActOnThePeaksTheyFeed) {
  const pattern& base = base_pattern();
  const job unchanged;
  const reflection l1 = {0, 0, 1}, h0 = {1, 0, 0};
  const auto width = [&](const pattern& p, const job& j, const reflection& r) { return measure(p, j, bragg(j, r)).fwhm; };
  {
    job j;
    j.lambda2 = 1.5444, j.ratio = 0.5;
    expect_areas(j, run(j), unchanged, base, 1.5);
  }
  {
    job j;
    j.aberrations = "0.1 0.05 0.02";
    const pattern p = run(j);
    EXPECT_EQ(p.y, base.y);
    const std::string said = " => ABERRATIONS: the zero shift, sycos and sysin are not used by a simulation";
    EXPECT_NE(p.listing.find(said), std::string::npos) << p.listing;
    EXPECT_NE(p.screen.find(said), std::string::npos) << p.screen;
  }
  {
    job j;
    j.width = "200 200";
    const pattern p = run(j);
    EXPECT_GT(width(p, j, h0), 1.2 * width(base, unchanged, h0));
    const double area = measure(base, unchanged, bragg(unchanged, h0)).area;
    EXPECT_NEAR(measure(p, j, bragg(j, h0)).area, area, 0.05 * area);
  }
  {
    // A stacking vector with a component in the layer shears the lattice:
    // the (1 0 1) of the sheared lattice has its peak where Bragg's law puts it.
    job j;
    j.stacking[0] = 0.1;
    const pattern p = run(j);
    const reflection sheared = {1, 0, 1};
    EXPECT_NEAR(measure(p, j, bragg(j, sheared), 0.1).centre, bragg(j, sheared) - 0.5 * j.step, 0.6 * j.step + 0.002);
    EXPECT_GT(std::abs(bragg(j, sheared) - bragg(unchanged, sheared)), 1.0);
  }
  {
    job j;
    j.layers = "30";
    const pattern p = run(j);
    EXPECT_GT(width(p, j, l1), 1.2 * width(base, unchanged, l1));
    EXPECT_NEAR(width(p, j, h0), width(base, unchanged, h0), 0.005);
  }
  {
    job j;
    j.radiation = "X-RAY", j.scale = 2000.0;
    const pattern p = run(j);
    expect_peaks(j, p);
    const double neutron_ratio = measure(base, unchanged, bragg(unchanged, l1)).area /
                                 measure(base, unchanged, bragg(unchanged, h0)).area;
    // The ratio of two peaks, which the scale leaves as it is.
    const double xray_ratio = measure(p, j, bragg(j, l1)).area / measure(p, j, bragg(j, h0)).area;
    EXPECT_GT(std::abs(xray_ratio / neutron_ratio - 1.0), 0.05);
  }
}

}  // namespace
