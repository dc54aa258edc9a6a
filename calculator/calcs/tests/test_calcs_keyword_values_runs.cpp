// Every value of a CFL file that feeds a calculation reaches it: a small job is
// run with each value changed alone, and every result the calculator lists
// (cell volume, d-spacing and Bragg angle of a reflection, molecular weight,
// density, absorption, crystal volume, an interatomic distance, the star of a
// propagation vector, a structure factor) must be the one its formula gives
// for the values of that job, computed here from the values alone, and the
// result the changed value feeds must differ from that of the job unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using tabulon_runs::run_tabulon;

constexpr double deg = std::numbers::pi / 180.0;

struct atom {
  double x, y, z, biso, occ;
};

// The values of the jobs: a monoclinic cell with two atoms, its content, a
// crystal size, a reflection, a distance and a propagation vector.
struct job {
  std::array<double, 6> cell = {5.0, 6.0, 7.0, 90.0, 100.0, 90.0};
  double wave = 1.5406;  // the Cu Kalpha1 line of the anode table
  std::string beam = "X";
  bool beam_after_wave = false;
  std::string group = "P 21/c";
  double z = 4.0, n_c = 6.0, n_h = 6.0;
  std::array<double, 3> size = {0.1, 0.2, 0.3};
  std::array<atom, 2> atoms = {atom{0.1, 0.2, 0.3, 1.0, 1.0}, atom{0.3, 0.1, 0.25, 1.5, 1.0}};
  std::array<double, 3> hkl = {1.0, 1.0, 0.0};
  std::array<double, 3> qvec = {0.2, 0.3, 0.1};
};

std::string numbers(const double* v, int n) {
  std::ostringstream s;
  s.precision(10);
  for (int i = 0; i < n; ++i) s << " " << v[i];
  return s.str();
}

std::string atom_values(const atom& a) {
  const double v[] = {a.x, a.y, a.z, a.biso, a.occ};
  return numbers(v, 5);
}

// The geometry and content job: both atoms carbon and oxygen, DIST between them.
std::string geometry_file(const job& j) {
  std::ostringstream f;
  f.precision(10);
  const std::string wave = "WAVE " + numbers(&j.wave, 1) + "\n", beam = "BEAM " + j.beam + "\n";
  f << "TITLE values\n" << (j.beam_after_wave ? wave + beam : beam + wave);
  f << "CELL" << numbers(j.cell.data(), 6) << "\nSPGR " << j.group << "\nZ " << j.z << "\nCHEM C" << j.n_c << " H"
    << j.n_h << "\nSIZE" << numbers(j.size.data(), 3) << "\n";
  const char* names[] = {"ATOM C1 C", "ATOM O1 O"};
  for (int i = 0; i < 2; ++i) f << names[i] << atom_values(j.atoms[std::size_t(i)]) << "\n";
  f << "HKL" << numbers(j.hkl.data(), 3) << "\nDIST C1 O1\nQVEC" << numbers(j.qvec.data(), 3) << "\nSTAR_K\n";
  return f.str();
}

// The structure-factor job: two carbon atoms in the group, one reflection.
std::string structure_factor_file(const job& j) {
  std::ostringstream f;
  f.precision(10);
  f << "TITLE values\nBEAM " << j.beam << "\nWAVE " << j.wave << "\nCELL" << numbers(j.cell.data(), 6) << "\nSPGR "
    << j.group << "\n";
  for (int i = 0; i < 2; ++i) f << "ATOM C" << i + 1 << " C" << atom_values(j.atoms[std::size_t(i)]) << "\n";
  f << "SF_HKL" << numbers(j.hkl.data(), 3) << "\n";
  return f.str();
}

// ---------------------------------------------------------------- formulas

using vec3 = std::array<double, 3>;
using mat3 = std::array<vec3, 3>;

mat3 metric(const std::array<double, 6>& c) {
  const double ca = std::cos(c[3] * deg), cb = std::cos(c[4] * deg), cg = std::cos(c[5] * deg);
  return {vec3{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb}, vec3{c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
          vec3{c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
}

double quadratic(const mat3& g, const vec3& v) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) s += v[std::size_t(i)] * g[std::size_t(i)][std::size_t(k)] * v[std::size_t(k)];
  return s;
}

mat3 inverse(const mat3& m) {
  const auto e = [&](int i, int k) { return m[std::size_t(i % 3)][std::size_t(k % 3)]; };
  const double det = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
                     e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                     e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
  mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      r[std::size_t(k)][std::size_t(i)] = (e(i + 1, k + 1) * e(i + 2, k + 2) - e(i + 1, k + 2) * e(i + 2, k + 1)) / det;
  return r;
}

double volume(const job& j) {
  const mat3 g = metric(j.cell);
  return std::sqrt(g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[1][2]) - g[0][1] * (g[0][1] * g[2][2] - g[1][2] * g[0][2]) +
                   g[0][2] * (g[0][1] * g[1][2] - g[1][1] * g[0][2]));
}

double d_spacing(const job& j) { return 1.0 / std::sqrt(quadratic(inverse(metric(j.cell)), j.hkl)); }
double two_theta(const job& j) { return 2.0 * std::asin(j.wave / (2.0 * d_spacing(j))) / deg; }
double stl(const job& j) { return 0.5 / d_spacing(j); }

// Atomic weights of carbon and hydrogen (IUPAC), and the atomic mass unit
// over the Avogadro constant, so that Z M / V is in g/cm3.
double molecular_weight(const job& j) { return 12.011 * j.n_c + 1.00794 * j.n_h; }
double density(const job& j) { return j.z * molecular_weight(j) * 1.66054 / volume(j); }

double distance(const job& j) {
  const atom &a = j.atoms[0], &b = j.atoms[1];
  return std::sqrt(quadratic(metric(j.cell), {b.x - a.x, b.y - a.y, b.z - a.z}));
}

double crystal_volume(const job& j) { return j.size[0] * j.size[1] * j.size[2]; }
double equivalent_radius(const job& j) { return std::cbrt(3.0 * crystal_volume(j) / (4.0 * std::numbers::pi)); }

// The arms of the star of k in 2/m (b unique): k R for the four operators.
std::vector<vec3> star(const job& j) {
  const vec3& k = j.qvec;
  return {vec3{k[0], k[1], k[2]}, vec3{-k[0], k[1], -k[2]}, vec3{-k[0], -k[1], -k[2]}, vec3{k[0], -k[1], k[2]}};
}

// The carbon form factor for X-rays (the four Gaussians and constant of
// International Tables vol. C, table 6.1.1.4) and the coherent scattering
// length of carbon for neutrons (6.646 fm, in 10^-12 cm).
double scattering(const job& j) {
  if (j.beam.starts_with("NEUT")) return 0.6646;
  const double s2 = stl(j) * stl(j);
  const double a[] = {2.31, 1.02, 1.5886, 0.865}, b[] = {20.8439, 10.2075, 0.5687, 51.6512};
  double f = 0.2156;
  for (int i = 0; i < 4; ++i) f += a[i] * std::exp(-b[i] * s2);
  return f;
}

// F of the two carbon atoms over the operators of P 1 or P -1.
std::complex<double> structure_factor(const job& j) {
  const double s2 = stl(j) * stl(j);
  std::complex<double> f = 0.0;
  for (const atom& a : j.atoms) {
    const double t = a.occ * std::exp(-a.biso * s2);
    const double phase = 2.0 * std::numbers::pi * (j.hkl[0] * a.x + j.hkl[1] * a.y + j.hkl[2] * a.z);
    f += j.group == "P -1" ? std::complex<double>(2.0 * t * std::cos(phase), 0.0) : t * std::polar(1.0, phase);
  }
  return scattering(j) * f;
}

// ---------------------------------------------------------------- the listing

double number_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) return NAN;
  std::istringstream in(text.substr(at + label.size()));
  double v = NAN;
  in >> v;
  return v;
}

// The numbers of the first line under a table heading.
std::vector<double> row_under(const std::string& text, const std::string& heading) {
  const std::size_t at = text.rfind(heading);
  std::vector<double> row;
  if (at == std::string::npos) return row;
  std::istringstream lines(text.substr(at));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.find_first_not_of(' ') == std::string::npos) {}
  std::istringstream words(line);
  for (double v = 0.0; words >> v;) row.push_back(v);
  return row;
}

std::vector<vec3> star_arms(const std::string& text) {
  std::vector<vec3> arms;
  const std::regex arm(R"(K\d+\s+= \[\s*(\S+)\s+(\S+)\s+(\S+)\])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), arm); it != std::sregex_iterator(); ++it)
    arms.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return arms;
}

std::string run(const std::string& file_text) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("job.cfl") << file_text;
  const int status = run_tabulon({"job.cfl"});
  std::ifstream in("screen.txt");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(status, 0) << s.str();
  return s.str();
}

// The results of the geometry job against their formulas; the absorption
// coefficient is the Part's sum of the cross sections the listing gives per
// species, over the cell volume.
void expect_geometry(const job& j, const std::string& out) {
  EXPECT_NEAR(number_after(out, "unit cell volume :"), volume(j), 0.006) << "V";
  const std::vector<double> d = row_under(out, "2theta(deg.)");
  ASSERT_EQ(d.size(), 8u) << out;
  EXPECT_NEAR(d[3], d_spacing(j), 6e-5) << "d";
  EXPECT_NEAR(d[4], stl(j), 6e-5) << "sin(theta)/lambda";
  EXPECT_NEAR(d[7], two_theta(j), 6e-5) << "2theta";
  EXPECT_NEAR(number_after(out, ">> Molecular weight:"), molecular_weight(j), 0.006) << "M";
  EXPECT_NEAR(number_after(out, ">> Density (g/cm3)    ="), density(j), 6e-4) << "density";
  const double sigma_c = number_after(out, "    C            6   " + std::to_string(int(j.z * j.n_c)) + ".00"),
               sigma_h = number_after(out, "    H            1   " + std::to_string(int(j.z * j.n_h)) + ".00");
  EXPECT_NEAR(number_after(out, "> mu:"), j.z * (j.n_c * sigma_c + j.n_h * sigma_h) / volume(j), 6e-5) << "mu";
  // The cross sections are those of the anode line of the wavelength; a
  // wavelength of no anode line takes those of molybdenum, saying so.
  const bool copper = std::abs(j.wave - 1.5406) < 0.02;
  EXPECT_NE(out.find(copper ? "Wavelength Ka_Cu" : "Wavelength Ka_Mo"), std::string::npos) << out;
  EXPECT_EQ(out.find("not tabulated for the current wavelength") == std::string::npos, copper);
  EXPECT_NEAR(number_after(out, "Crystal volume (mm3)             :"), crystal_volume(j), 6e-6);
  EXPECT_NEAR(number_after(out, "Crystal equiv. radius <Req> (mm) :"), equivalent_radius(j), 6e-6);
  EXPECT_NEAR(number_after(out, "d(C1     - O1    ) ="), distance(j), 6e-6) << "distance";
  const std::vector<vec3> arms = star_arms(out), expected = star(j);
  ASSERT_EQ(arms.size(), expected.size()) << out;
  for (std::size_t i = 0; i < arms.size(); ++i)
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(arms[i][c], expected[i][c], 6e-6) << "arm " << i + 1;
}

void expect_structure_factor(const job& j, const std::string& out) {
  const std::vector<double> row = row_under(out, "|Fc|^2");
  ASSERT_EQ(row.size(), 13u) << out;
  const std::complex<double> f = structure_factor(j);
  EXPECT_NEAR(row[5], two_theta(j), 3e-5) << "2theta";
  EXPECT_NEAR(row[7], d_spacing(j), 3e-5) << "d";
  EXPECT_NEAR(row[8], std::abs(f), 2e-3 * std::abs(f) + 1e-5) << "|F|";
  EXPECT_NEAR(row[10], f.real(), 2e-3 * std::abs(f) + 1e-5) << "A";
  EXPECT_NEAR(row[11], f.imag(), 2e-3 * std::abs(f) + 1e-5) << "B";
}

struct value_case {
  const char* name;
  std::function<void(job&)> change;
  // The results the value feeds, which must move.
  std::function<std::vector<double>(const job&)> fed;
};

void PrintTo(const value_case& c, std::ostream* out) { *out << c.name; }

TEST(TabulonKeywordValues, TheJobsAsWrittenGiveTheirFormulas) {
  expect_geometry(job{}, run(geometry_file(job{})));
  job neutrons;
  neutrons.group = "P 1", neutrons.atoms[1].biso = 1.0;
  neutrons.beam = "NEUTRONS";
  expect_structure_factor(neutrons, run(structure_factor_file(neutrons)));
}

class GeometryValue : public testing::TestWithParam<value_case> {};

TEST_P(GeometryValue, ReachesItsResults) {
  const value_case& c = GetParam();
  job changed;
  c.change(changed);
  const std::vector<double> before = c.fed(job{}), after = c.fed(changed);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_GT(std::abs(after[i] - before[i]), 1e-4 * std::abs(before[i])) << "result " << i << " does not move";
  expect_geometry(changed, run(geometry_file(changed)));
}

const auto v = [](std::function<double(const job&)> f) {
  return [f](const job& j) { return std::vector<double>{f(j)}; };
};

INSTANTIATE_TEST_SUITE_P(
    Values, GeometryValue,
    testing::Values(
        value_case{"a", [](job& j) { j.cell[0] = 5.05; }, [](const job& j) {
                     return std::vector<double>{volume(j), d_spacing(j), density(j), distance(j)};
                   }},
        value_case{"b", [](job& j) { j.cell[1] = 6.05; }, [](const job& j) {
                     return std::vector<double>{volume(j), d_spacing(j), density(j), distance(j)};
                   }},
        value_case{"c", [](job& j) { j.cell[2] = 7.05; }, [](const job& j) {
                     return std::vector<double>{volume(j), density(j), distance(j)};
                   }},
        value_case{"alpha", [](job& j) { j.cell[3] = 91.0; }, [](const job& j) {
                     return std::vector<double>{volume(j), distance(j)};
                   }},
        value_case{"beta", [](job& j) { j.cell[4] = 101.0; }, [](const job& j) {
                     return std::vector<double>{volume(j), d_spacing(j), distance(j)};
                   }},
        value_case{"gamma", [](job& j) { j.cell[5] = 91.0; }, [](const job& j) {
                     return std::vector<double>{volume(j), d_spacing(j), distance(j)};
                   }},
        value_case{"wave", [](job& j) { j.wave = 1.6; }, v(two_theta)},
        // The anode line of the wavelength is kept when the beam is named after it.
        value_case{"beam after wave", [](job& j) { j.beam_after_wave = true; }, [](const job&) {
                     return std::vector<double>{};
                   }},
        value_case{"Z", [](job& j) { j.z = 2.0; }, v(density)},
        value_case{"carbon count", [](job& j) { j.n_c = 7.0; }, [](const job& j) {
                     return std::vector<double>{molecular_weight(j), density(j)};
                   }},
        value_case{"hydrogen count", [](job& j) { j.n_h = 8.0; }, [](const job& j) {
                     return std::vector<double>{molecular_weight(j), density(j)};
                   }},
        value_case{"size 1", [](job& j) { j.size[0] = 0.15; }, v(crystal_volume)},
        value_case{"size 2", [](job& j) { j.size[1] = 0.25; }, v(crystal_volume)},
        value_case{"size 3", [](job& j) { j.size[2] = 0.35; }, v(crystal_volume)},
        value_case{"x", [](job& j) { j.atoms[0].x = 0.12; }, v(distance)},
        value_case{"y", [](job& j) { j.atoms[0].y = 0.22; }, v(distance)},
        value_case{"z", [](job& j) { j.atoms[1].z = 0.27; }, v(distance)},
        value_case{"h", [](job& j) { j.hkl[0] = 2.0; }, v(d_spacing)},
        value_case{"k", [](job& j) { j.hkl[1] = 2.0; }, v(d_spacing)},
        value_case{"l", [](job& j) { j.hkl[2] = 1.0; }, v(d_spacing)},
        value_case{"qvec x", [](job& j) { j.qvec[0] = 0.25; }, [](const job& j) {
                     return std::vector<double>{star(j)[1][0]};
                   }},
        value_case{"qvec y", [](job& j) { j.qvec[1] = 0.35; }, [](const job& j) {
                     return std::vector<double>{star(j)[2][1]};
                   }},
        value_case{"qvec z", [](job& j) { j.qvec[2] = 0.15; }, [](const job& j) {
                     return std::vector<double>{star(j)[1][2]};
                   }}),
    [](const testing::TestParamInfo<value_case>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// The content of the cell given three ways, CHEM with Z, CONT and SFAC with
// UNIT, gives one molecular weight, density and absorption coefficient, and
// each count of CONT and UNIT, changed alone, moves the density as the
// atoms of the cell weigh.
TEST(TabulonKeywordValues, TheContentGivenEachWayGivesItsDensity) {
  const std::string head = "BEAM X\nWAVE 1.5406\nCELL 5.0 6.0 7.0 90 100 90\nSPGR P 21/c\nZ 4\n";
  const double v = volume(job{});
  const struct {
    const char* content;
    double carbon, hydrogen;  // atoms in the cell
  } cases[] = {
      {"CHEM C6 H6", 24.0, 24.0},         {"CONT C 24 H 24", 24.0, 24.0}, {"SFAC C H\nUNIT 24 24", 24.0, 24.0},
      {"CONT C 28 H 24", 28.0, 24.0},     {"CONT C 24 H 30", 24.0, 30.0}, {"SFAC C H\nUNIT 20 24", 20.0, 24.0},
      {"SFAC C H\nUNIT 24 36", 24.0, 36.0},
  };
  const std::string first = run(head + cases[0].content + "\n");
  const double mu_per_atom_c = number_after(first, "    C            6   24.00"),
               mu_per_atom_h = number_after(first, "    H            1   24.00");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string out = run(head + c.content + "\n");
    EXPECT_NEAR(number_after(out, ">> Density (g/cm3)    ="), (12.011 * c.carbon + 1.00794 * c.hydrogen) * 1.66054 / v,
                6e-4);
    EXPECT_NEAR(number_after(out, "> mu:"), (c.carbon * mu_per_atom_c + c.hydrogen * mu_per_atom_h) / v, 6e-5);
  }
}

class StructureFactorValue : public testing::TestWithParam<value_case> {};

// The structure-factor job starts from neutrons in P 1, both atoms alike.
job structure_factor_base() {
  job j;
  j.group = "P 1", j.beam = "NEUTRONS", j.hkl = {1.0, 2.0, 1.0};
  j.atoms[1].biso = 1.0;
  return j;
}

TEST_P(StructureFactorValue, ReachesItsResults) {
  const value_case& c = GetParam();
  job changed = structure_factor_base();
  c.change(changed);
  const std::vector<double> before = c.fed(structure_factor_base()), after = c.fed(changed);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_GT(std::abs(after[i] - before[i]), 1e-4 * std::abs(before[i])) << "result " << i << " does not move";
  expect_structure_factor(changed, run(structure_factor_file(changed)));
}

const auto modulus = [](const job& j) { return std::vector<double>{std::abs(structure_factor(j))}; };
const auto parts = [](const job& j) {
  return std::vector<double>{structure_factor(j).real(), structure_factor(j).imag()};
};

INSTANTIATE_TEST_SUITE_P(
    Values, StructureFactorValue,
    testing::Values(value_case{"beam", [](job& j) { j.beam = "X"; }, modulus},
                    value_case{"wave", [](job& j) { j.wave = 1.2; }, v(two_theta)},
                    value_case{"b", [](job& j) { j.cell[1] = 6.3; }, [](const job& j) {
                                 return std::vector<double>{d_spacing(j), std::abs(structure_factor(j))};
                               }},
                    value_case{"group", [](job& j) { j.group = "P -1"; }, modulus},
                    value_case{"x", [](job& j) { j.atoms[1].x = 0.35; }, parts},
                    value_case{"y", [](job& j) { j.atoms[1].y = 0.13; }, modulus},
                    value_case{"z", [](job& j) { j.atoms[0].z = 0.32; }, modulus},
                    value_case{"Biso", [](job& j) { j.atoms[1].biso = 3.0; }, modulus},
                    value_case{"occupancy", [](job& j) { j.atoms[1].occ = 0.5; }, modulus},
                    value_case{"l", [](job& j) { j.hkl[2] = 2.0; }, modulus}),
    [](const testing::TestParamInfo<value_case>& info) { return std::string(info.param.name); });

}  // namespace
