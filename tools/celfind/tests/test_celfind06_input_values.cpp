// Every value of an indexing input file reaches the search: the lines of a
// tetragonal and of a monoclinic cell, computed here by Bragg's law, are
// indexed with each value changed alone, and the solutions of the condensed
// results (or the listing, for the values that choose a search) must be
// what the value asks: the positions read in each of their four kinds, the
// wavelength that converts them, the zero correction, the systems, the
// bounds of edges, volume, beta and density that admit the cell or keep it
// out, the tolerance on the positions, the lowest figure of merit printed,
// the unindexed lines tolerated and the number of lines used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
constexpr double deg = std::numbers::pi / 180.0;

struct job {
  double a = 5.0, b = 5.0, c = 7.0, beta = 90.0;  // the cell the lines come from
  double lambda = 1.540598;                      // the wavelength of the lines
  int n = 20, itype = 2;
  std::string systems = "0 1 0 0 0 0";
  double amax = 25.0, bmax = 25.0, cmax = 25.0, volmin = 0.0, volmax = 500.0, bemin = 90.0, bemax = 125.0;
  double wave = 1.540598, poimol = 0.0, dens = 0.0, delden = 0.0;
  double eps = 0.03, fom = 10.0;
  int n_imp = 0;
  double zero_search = 0.0;
  int zero_refinement = 0, option = 0;
  double shift = 0.0;             // added to every 2theta of the lines
  double off_line = 0.0;          // added to the 2theta of the eighth line alone
  double jitter = 0.0;            // added to the odd lines and taken from the even ones
  double tail_shift = 0.0;        // added to the lines after the N searched
  bool impurity = false;          // a line that no reflection of the cell gives
};

// The distinct 2theta of the cell's reflections, b unique, merged within 0.03 degree.
std::vector<double> two_theta(const job& j) {
  const double sb = std::sin(j.beta * deg), cb = std::cos(j.beta * deg);
  std::set<double> all;
  for (int h = -9; h <= 9; ++h)
    for (int k = 0; k <= 9; ++k)
      for (int l = 0; l <= 9; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double q = (h * h / (j.a * j.a) + l * l / (j.c * j.c) - 2.0 * h * l * cb / (j.a * j.c)) / (sb * sb) +
                         k * k / (j.b * j.b);
        const double s = j.lambda * std::sqrt(q) / 2.0;
        if (s < 1.0) all.insert(2.0 * std::asin(s) / deg);
      }
  std::vector<double> lines;
  for (const double t : all)
    if (lines.empty() || t - lines.back() > 0.03) lines.push_back(t);
  lines.resize(20);
  return lines;
}

// The observed lines in the kind of position the job reads.
std::vector<double> positions(const job& j) {
  std::vector<double> lines = two_theta(j);
  if (j.impurity) lines.insert(lines.begin() + 5, 0.5 * (lines[4] + lines[5]));
  lines.resize(20);
  lines[7] += j.off_line;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    double& t = lines[i];
    t += j.shift + (i % 2 == 0 ? j.jitter : -j.jitter) + (int(i) >= j.n ? j.tail_shift : 0.0);
    const double d = j.lambda / (2.0 * std::sin(t / 2.0 * deg));
    if (j.itype == 1) t = t / 2.0;
    if (j.itype == 3) t = d;
    if (j.itype == 4) t = 1.0 / (d * d);
  }
  return lines;
}

std::string file_of(const job& j) {
  std::ostringstream f;
  f.precision(8);
  f << "! DATA FILE: values.dat\nvalues of an indexing input\n"
    << j.n << " " << j.itype << " " << j.systems << "  ! N ITYPE JC JT JH JO JM JTR\n"
    << j.amax << " " << j.bmax << " " << j.cmax << " " << j.volmin << " " << j.volmax << " " << j.bemin << " "
    << j.bemax << "  ! AMAX BMAX CMAX VOLMIN VOLMAX BEMIN BEMAX\n"
    << j.wave << " " << j.poimol << " " << j.dens << " " << j.delden << "  ! WAVE POIMOL DENS DELDEN\n"
    << j.eps << " " << j.fom << " " << j.n_imp << " " << j.zero_search << " " << j.zero_refinement << " " << j.option
    << " 0  ! EPS FOM N_IMP ZERO ZERO_REFINEMENT OPTION ISUP\n";
  f.precision(10);
  for (const double p : positions(j)) f << p << "\n";
  return f.str();
}

struct solution {
  double a, b, c, alpha, beta, gamma, volume, zero, M, F;
  std::string system;
  int N, IMP;
};

struct result {
  std::vector<solution> found;
  std::string listing;
};

result run(const job& j) {
  suite_testing::in_scratch_dir here;
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  std::ofstream("celfind04.ini") << "create_PCR_input_file=n\ncreate_CRY_input_file=n\n";
  std::ofstream("values.cfd") << file_of(j);
  const int status = suite_testing::run_program(CELFIND06_PROGRAM, {"values.cfd"},
                                                {.output = "screen.txt", .timeout_seconds = 60});
  EXPECT_EQ(status, 0) << suite_testing::read_file("screen.txt");
  result r;
  r.listing = suite_testing::read_file("values.ind");
  std::istringstream ucp(suite_testing::read_file("values.ucp"));
  for (std::string line; std::getline(ucp, line);) {
    std::istringstream in(line);
    solution s{};
    in >> s.a >> s.b >> s.c >> s.alpha >> s.beta >> s.gamma >> s.system >> s.volume >> s.zero >> s.M >> s.F >> s.N >>
        s.IMP;
    if (in) r.found.push_back(s);
  }
  return r;
}

// What the condensed results must hold: no solution, or a best solution of
// the cell scaled by the ratio of the wavelengths, with its system, number
// of lines and unindexed lines, and zero shift.
struct expected {
  bool found = true;
  const char* system = "Tetrag.";
  int N = 20, IMP = 0;
  double zero = 0.0;
  const char* listed = nullptr;  // a text that the listing must hold
};

void expect_result(const job& j, const expected& e, const result& r) {
  if (e.listed) {
    EXPECT_NE(r.listing.find(e.listed), std::string::npos) << e.listed;
  }
  if (!e.found) {
    EXPECT_TRUE(r.found.empty()) << r.found.size() << " solutions";
    return;
  }
  ASSERT_FALSE(r.found.empty()) << r.listing.substr(0, 3000);
  const solution& s = *std::max_element(r.found.begin(), r.found.end(),
                                        [](const solution& x, const solution& y) { return x.M < y.M; });
  const double scale = j.wave / j.lambda;
  std::vector<double> lengths = {s.a, s.b, s.c}, wanted = {j.a * scale, j.b * scale, j.c * scale};
  std::sort(lengths.begin(), lengths.end());
  std::sort(wanted.begin(), wanted.end());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(lengths[std::size_t(i)], wanted[std::size_t(i)], 2e-3) << "edge " << i;
  EXPECT_NEAR(std::max({s.alpha, s.beta, s.gamma}), std::max(j.beta, 180.0 - j.beta), 0.02);
  EXPECT_EQ(s.system, e.system);
  EXPECT_EQ(s.N, e.N);
  EXPECT_EQ(s.IMP, e.IMP);
  EXPECT_NEAR(s.zero, e.zero, 2e-3);
}

struct value_case {
  const char* name;
  std::function<void(job&)> change;
  expected outcome;
};

void PrintTo(const value_case& c, std::ostream* out) { *out << c.name; }

class IndexingInputValue : public testing::TestWithParam<value_case> {};

TEST_P(IndexingInputValue, ReachesTheSearch) {
  job j;
  GetParam().change(j);
  expect_result(j, GetParam().outcome, run(j));
}

const auto monoclinic = [](job& j) { j.a = 5.0, j.b = 6.0, j.c = 7.0, j.beta = 100.0, j.systems = "0 0 0 0 1 0"; };

INSTANTIATE_TEST_SUITE_P(
    Values, IndexingInputValue,
    testing::Values(
        value_case{"as written", [](job&) {}, {}},
        value_case{"N", [](job& j) { j.n = 15; }, {.N = 15}},
        value_case{"theta", [](job& j) { j.itype = 1; }, {}},
        value_case{"d spacings", [](job& j) { j.itype = 3; }, {}},
        value_case{"Q values", [](job& j) { j.itype = 4; }, {}},
        value_case{"cubic alone", [](job& j) { j.systems = "1 0 0 0 0 0"; }, {.found = false}},
        value_case{"orthorhombic alone", [](job& j) { j.systems = "0 0 0 1 0 0"; }, {.system = "Orthorh."}},
        value_case{"AMAX", [](job& j) { j.amax = 4.5; }, {.found = false}},
        value_case{"CMAX", [](job& j) { j.cmax = 6.5; }, {.found = false}},
        // Between the cell (175 A3) and its doubles (350 A3).
        value_case{"VOLMIN", [](job& j) { j.volmin = 200.0, j.volmax = 300.0; }, {.found = false}},
        value_case{"VOLMAX", [](job& j) { j.volmax = 150.0; }, {.found = false}},
        // The orthorhombic boxes around the cell reach above 175.3 A3, the cell refined stays below
        // it: not kept, but said.
        value_case{"VOLMIN just above the cell",
                   [](job& j) { j.systems = "0 0 0 1 0 0", j.volmin = 175.3, j.volmax = 300.0; },
                   {.found = false,
                    .listed = "    CELL VOLUME OUT OF LIMITS: the cell refined from the first 20 lines has a volume of"
                              "   175.00 A**3,\n    outside VOLMIN =   175.30 and VOLMAX =   300.00 A**3: it is not"}},
        value_case{"VOLMIN just below the cell",
                   [](job& j) { j.systems = "0 0 0 1 0 0", j.volmin = 174.7, j.volmax = 300.0; },
                   {.system = "Orthorh."}},
        // And below 174.7 A3.
        value_case{"VOLMAX just below the cell",
                   [](job& j) { j.systems = "0 0 0 1 0 0", j.volmax = 174.7; },
                   {.found = false,
                    .listed = "    CELL VOLUME OUT OF LIMITS: the cell refined from the first 20 lines has a volume of"
                              "   175.00 A**3,\n    outside VOLMIN =     0.00 and VOLMAX =   174.70 A**3: it is not"}},
        value_case{"VOLMAX just above the cell",
                   [](job& j) { j.systems = "0 0 0 1 0 0", j.volmax = 175.3; }, {.system = "Orthorh."}},
        // Lines 16 to 20 moved by 0.02 degree draw the cell of all lines to 175.09 (or 174.91) A3:
        // its review falls back on the cell of the first 15 lines.
        value_case{"VOLMAX below the cell of all lines",
                   [](job& j) { j.n = 15, j.tail_shift = -0.02, j.volmax = 175.05; },
                   {.N = 15, .listed = "CELL VOLUME OUT OF LIMITS: The review of all input data is carried out\n"
                                       "    with the solution found from the first 15 lines\n\n"
                                       "      DIRECT PARAMETERS :    A=  5.00000  C=  7.00000    VOLUME=   175.00"}},
        value_case{"VOLMIN above the cell of all lines",
                   [](job& j) { j.n = 15, j.tail_shift = 0.02, j.volmin = 174.95; },
                   {.N = 15, .listed = "CELL VOLUME OUT OF LIMITS: The review of all input data is carried out\n"
                                       "    with the solution found from the first 15 lines\n\n"
                                       "      DIRECT PARAMETERS :    A=  5.00000  C=  7.00000    VOLUME=   175.00"}},
        value_case{"WAVE", [](job& j) { j.wave = 1.6; }, {}},
        value_case{"BEMIN without the monoclinic system", [](job& j) { j.bemin = 95.0; },
                   {.listed = " => BEMIN, BEMAX: not used, the monoclinic system is not searched"}},
        value_case{"POIMOL without density", [](job& j) { j.poimol = 250.0; },
                   {.listed = " => POIMOL, DENS, DELDEN: not used, the volumes are scanned without density: "
                              "their product is not above 1e-4"}},
        // The density of two formula units of 250 g/mol in 175 A3 is 4.745 g/cm3.
        value_case{"density admits the cell", [](job& j) { j.poimol = 250.0, j.dens = 4.7, j.delden = 0.2; },
                   {.listed = "MOLECULAR WEIGHT = 250.0000"}},
        // Z formula units of 145.6 to 140.7 A3: no Z puts the cell or a double of it there.
        value_case{"density keeps the cell out", [](job& j) { j.poimol = 250.0, j.dens = 2.9, j.delden = 0.05; },
                   {.found = false}},
        value_case{"EPS admits a line off", [](job& j) { j.off_line = 0.03; }, {}},
        value_case{"EPS keeps a line off out", [](job& j) { j.off_line = 0.03, j.eps = 0.005; }, {.found = false}},
        // Lines off by 0.005 degree bring M(N) below the highest FOM that can be asked.
        value_case{"FOM below M", [](job& j) { j.jitter = 0.005; }, {}},
        value_case{"FOM above M", [](job& j) { j.jitter = 0.005, j.fom = 999.0; }, {.found = false}},
        value_case{"impurity not tolerated", [](job& j) { j.impurity = true; }, {.found = false}},
        // N counts the lines indexed.
        value_case{"impurity tolerated", [](job& j) { j.impurity = true, j.n_imp = 1; }, {.N = 19, .IMP = 1}},
        value_case{"zero given", [](job& j) { j.shift = -0.1, j.zero_search = 0.1; }, {}},
        value_case{"zero estimated", [](job& j) { j.shift = -0.1, j.zero_search = 1.0; }, {}},
        value_case{"zero refined", [](job& j) { j.shift = -0.05, j.zero_refinement = 1; }, {.zero = 0.05}},
        value_case{"extended search", [](job& j) { j.option = 1; },
                   {.listed = "SELECTED OPTION  =====>  CELFIND06 WITH EXTENDED (EXHAUSTIVE) SEARCH"}},
        value_case{"monoclinic", monoclinic, {.system = "Monocl."}},
        value_case{"BEMAX", [](job& j) { monoclinic(j), j.bemax = 95.0; }, {.found = false}}),
    [](const testing::TestParamInfo<value_case>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
