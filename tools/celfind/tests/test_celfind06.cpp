// End-to-end tests of celfind06: powder lines computed with the library's
// reflection lists for known cells, perturbed with a fixed seed, written as
// an input file and indexed by the program; the best solution of the
// condensed results must be the cell (or its reduced equivalent), and its
// figures of merit must be those computed by hand for the same lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace cm = latx_crystal_metrics;
namespace ru = latx_reflections_utilities;
namespace cs = latx_crystallographic_symmetry;

constexpr float lambda = 1.540598f;
constexpr double deg = 3.14159265358979 / 180.0;

struct known_cell {
  const char* group;
  float a, b, c, alpha, beta, gamma;
};

cm::Cell_Type cell_of(const known_cell& k) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({k.a, k.b, k.c}, {k.alpha, k.beta, k.gamma}, cell);
  return cell;
}

// The unique reflections of the group up to sin(theta)/lambda = smax, by increasing s.
std::vector<ru::Reflect_Type> reflections(const known_cell& k, const char* group, float smax) {
  cs::Space_Group_Type spg;
  cs::Set_SpaceGroup(group, spg);
  EXPECT_FALSE(cs::err_symm) << group;
  latx::barray1<ru::Reflect_Type> list(latx::bounds{1, 5000});
  int num = 0;
  ru::hkl_uni_reflect(cell_of(k), spg, true, 0.0f, smax, "s", num, list);
  return std::vector<ru::Reflect_Type>(list.begin(), list.begin() + num);
}

// The first n observed lines (2-theta) of the cell: reflections closer than
// 0.03 degree make one line; each is moved by up to 0.01 degree.
std::vector<float> observed_two_theta(const known_cell& k, int n, unsigned seed) {
  std::vector<float> lines;
  for (const ru::Reflect_Type& r : reflections(k, k.group, 1.0f / lambda)) {
    const float tth = static_cast<float>(2.0 * std::asin(lambda * r.s) / deg);
    if (!lines.empty() && tth - lines.back() < 0.03f) continue;
    lines.push_back(tth);
    if (static_cast<int>(lines.size()) == n) break;
  }
  std::mt19937 random(seed);
  for (float& t : lines) t += 0.01f * (2.0f * static_cast<float>(random()) / 4294967295.0f - 1.0f);
  return lines;
}

struct solution {
  float a, b, c, alpha, beta, gamma, volume, zero, M, F;
  std::string system;
  int N, IMP;
};

// Every time the listing reports (after each search and in all) lies between 0
// and the time the run took, and none is less than one reported before it.
void expect_times_within(const std::string& listing, double run_seconds) {
  std::istringstream in(listing);
  std::string line;
  double last = 0.0;
  int times = 0;
  while (std::getline(in, line)) {
    if (line.find("--- TIME FOR SEARCH DOWN TO") == std::string::npos &&
        line.find("--- T O T A L   CALCULATION TIME :") == std::string::npos)
      continue;
    const std::size_t sec = line.rfind(" SEC");
    const std::size_t start = line.find_last_of(":", sec);
    ASSERT_NE(sec, std::string::npos) << line;
    const double t = std::stod(line.substr(start + 1, sec - start - 1));
    EXPECT_GE(t, last) << line;
    EXPECT_LE(t, run_seconds + 0.002) << line;
    last = t;
    ++times;
  }
  EXPECT_GE(times, 1) << listing;
}

// Writes the settings and the input sample.cfd into the current folder. The
// search takes the first n_search lines (all of them when 0).
void write_sample_input(const std::vector<float>& lines, const std::string& systems, const std::string& limits,
                        const std::string& tolerances, std::size_t n_search = 0) {
  std::ofstream settings("celfind04.ini");
  settings << "create_PCR_input_file=n\ncreate_CRY_input_file=n\n";
  std::ofstream input("sample.cfd");
  input << "! DATA FILE: sample.dat\nindexing test\n"
        << (n_search > 0 ? n_search : lines.size()) << " 2 " << systems << "  ! N ITYPE JC JT JH JO JM JTR\n"
        << limits << "  ! AMAX BMAX CMAX VOLMIN VOLMAX BEMIN BEMAX\n"
        << "1.540598 0 0 0  ! WAVE POIMOL DENS DELDEN\n"
        << tolerances << "  ! EPS FOM N_IMP ZERO ZERO_REFINEMENT\n";
  input.setf(std::ios::fixed);
  input.precision(3);
  for (float t : lines) input << t << "\n";
}

// Writes the input and settings, runs the program, reads the condensed results.
// The search takes the first n_search lines (all of them when 0).
std::vector<solution> index_lines(const std::vector<float>& lines, const std::string& systems,
                                  const std::string& limits, const std::string& tolerances, int* status,
                                  std::size_t n_search = 0) {
  suite_testing::in_scratch_dir here;
  write_sample_input(lines, systems, limits, tolerances, n_search);
  const std::string program = CELFIND06_PROGRAM;
  const double started = runtime_system::elapsed_seconds();
  EXPECT_TRUE(runtime_system::execute_program(program, {"sample.cfd"}, true, status));
  expect_times_within(suite_testing::read_file("sample.ind"), runtime_system::elapsed_seconds() - started);
  std::vector<solution> found;
  std::ifstream ucp("sample.ucp");
  std::string line;
  int number = 0;
  while (std::getline(ucp, line))
    if (++number > 6) {
      std::istringstream in(line);
      solution s{};
      in >> s.a >> s.b >> s.c >> s.alpha >> s.beta >> s.gamma >> s.system >> s.volume >> s.zero >> s.M >> s.F >> s.N >>
          s.IMP;
      if (in) found.push_back(s);
    }
  return found;
}

const solution& best(const std::vector<solution>& found) {
  return *std::max_element(found.begin(), found.end(),
                           [](const solution& x, const solution& y) { return x.M < y.M; });
}

// The reduced cell of six parameters by the library's Niggli reduction.
std::array<float, 6> reduced(float a, float b, float c, float alpha, float beta, float gamma) {
  cm::niggli_cell_params(a, b, c, alpha, beta, gamma);
  return {a, b, c, alpha, beta, gamma};
}

void expect_same_lattice(const solution& s, const known_cell& k, float length_tol, float angle_tol) {
  const std::array<float, 6> found = reduced(s.a, s.b, s.c, s.alpha, s.beta, s.gamma);
  const std::array<float, 6> wanted = reduced(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(found[j], wanted[j], length_tol) << "length " << j;
  for (int j = 3; j < 6; ++j)
    EXPECT_NEAR(std::min(found[j], 180.0f - found[j]), std::min(wanted[j], 180.0f - wanted[j]), angle_tol)
        << "angle " << j;
}

const known_cell anglesite{"P n m a", 8.48f, 5.40f, 6.96f, 90.0f, 90.0f, 90.0f};

TEST(Celfind06, OrthorhombicLeadSulphateWithFiguresOfMeritByHand) {
  const std::vector<float> lines = observed_two_theta(anglesite, 20, 20240601u);
  int status = -1;
  const std::vector<solution> found = index_lines(lines, "1 1 1 1 0 0", "25 25 25 0 2500 90 125", "0.03 10", &status);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(found.empty());
  const solution& s = best(found);
  EXPECT_EQ(s.system, "Orthorh.");
  expect_same_lattice(s, anglesite, 0.01f, 0.01f);
  EXPECT_EQ(s.N, 20);
  EXPECT_EQ(s.IMP, 0);

  // de Wolff's M(20) and Smith and Snyder's F(20) for the refined cell, with
  // the calculated lines counted from the library's list of P m m m up to
  // the Q of line 20 plus its error (constant error 0.03 degree 2-theta).
  const known_cell refined{"P m m m", s.a, s.b, s.c, 90.0f, 90.0f, 90.0f};
  const auto q_of_tth = [](double tth) { return std::pow(2.0 * std::sin(tth / 2 * deg) / lambda, 2); };
  const double d20 = lambda / (2 * std::sin(lines[19] / 2 * deg));
  const double dd20 = d20 * deg * (0.03 / 2) / std::tan(lines[19] / 2 * deg);
  const double q20 = q_of_tth(lines[19]), q20_limit = q20 + 2 * dd20 / (d20 * d20 * d20);
  const std::vector<ru::Reflect_Type> calc = reflections(refined, "P m m m", 1.0f / lambda);
  double sum_dq = 0, sum_dtth = 0;
  for (float t : lines) {
    double best_dq = 1e9, best_dtth = 0;
    for (const ru::Reflect_Type& r : calc) {
      const double qc = 4.0 * r.s * r.s;
      const double tthc = 2 * std::asin(lambda * r.s) / deg;
      if (std::fabs(tthc - t) <= 0.045 && std::fabs(q_of_tth(t) - qc) < best_dq) {
        best_dq = std::fabs(q_of_tth(t) - qc);
        best_dtth = std::fabs(t - tthc);
      }
    }
    ASSERT_LT(best_dq, 1.0) << "line at " << t << " is not indexed by the refined cell";
    sum_dq += best_dq;
    sum_dtth += best_dtth;
  }
  const int n20 = static_cast<int>(std::count_if(calc.begin(), calc.end(),
                                                 [&](const ru::Reflect_Type& r) { return 4.0 * r.s * r.s <= q20_limit; }));
  const double M20 = q20 / (2.0 * n20 * sum_dq / 20);
  const double F20 = 20 / (sum_dtth / 20 * n20);
  EXPECT_NEAR(s.M, M20, 0.03 * M20);
  EXPECT_NEAR(s.F, F20, 0.03 * F20);
}

TEST(Celfind06, CubicHexagonalMonoclinicAndTriclinicCellsAreFound) {
  struct indexing_case {
    known_cell cell;
    const char* systems;
    const char* limits;
    const char* system;
  };
  const indexing_case cases[] = {
      {{"P m -3 m", 4.12f, 4.12f, 4.12f, 90, 90, 90}, "1 1 1 1 0 0", "25 25 25 0 2500 90 125", "Cubic"},
      {{"P 6/m m m", 5.0f, 5.0f, 8.0f, 90, 90, 120}, "1 1 1 0 0 0", "25 25 25 0 2500 90 125", "Hexag."},
      {{"P 1 21/c 1", 7.0f, 5.5f, 9.0f, 90, 105, 90}, "0 0 0 0 1 0", "12 12 12 0 400 95 115", "Monocl."},
      {{"P -1", 6.1f, 7.3f, 8.2f, 98, 84, 107}, "0 0 0 0 0 1", "0 0 0 300 400 0 0", "Tricl."},
  };
  for (const indexing_case& c : cases) {
    SCOPED_TRACE(c.system);
    int status = -1;
    const std::vector<solution> found =
        index_lines(observed_two_theta(c.cell, 20, 7u), c.systems, c.limits, "0.03 10", &status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(found.empty());
    const solution& s = best(found);
    EXPECT_EQ(s.system, c.system);
    expect_same_lattice(s, c.cell, 0.02f, 0.1f);
    EXPECT_EQ(s.IMP, 0);
  }
}

TEST(Celfind06, ImpurityLineIsToleratedAndReported) {
  std::vector<float> lines = observed_two_theta(anglesite, 20, 11u);
  lines.push_back(28.5f);
  std::sort(lines.begin(), lines.end());
  int status = -1;
  const std::vector<solution> found = index_lines(lines, "0 0 0 1 0 0", "25 25 25 0 2500 90 125", "0.03 10 1 0 0",
                                                  &status);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(found.empty());
  const solution& s = best(found);
  EXPECT_EQ(s.system, "Orthorh.");
  expect_same_lattice(s, anglesite, 0.01f, 0.01f);
  EXPECT_EQ(s.N, 20);
  EXPECT_EQ(s.IMP, 1);

  // The unindexed line is listed with its nearest reflection and a row of stars.
  std::ifstream listing(suite_testing::scratch_file("sample.ind"));
  std::string line;
  bool reported = false;
  while (std::getline(listing, line))
    if (line.find("****************") != std::string::npos && line.find("28.500") != std::string::npos) reported = true;
  EXPECT_TRUE(reported);
}

// The two searches that end the run before its end keep what a good run
// keeps: the listing with their messages, the ordered listing and the
// condensed results, with every solution found (none when the tolerated lines
// reach the lines); the exit status tells the stop.
TEST(Celfind06, ARunThatTheSearchStopsKeepsItsListingAndCondensedResults) {
  int status = -1;
  const std::vector<solution> found = index_lines(observed_two_theta(anglesite, 8, 20240601u), "0 0 0 1 1 0",
                                                  "25 25 25 0 5000 90 130", "0.08 1 0 0 0 1 0", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(found.size(), 100u);
  const std::string listing = suite_testing::read_file(suite_testing::scratch_file("sample.ind"));
  EXPECT_NE(listing.find("IS GREATER THAN 100"), std::string::npos) << listing.substr(0, 2000);
  EXPECT_NE(listing.find("CELFIND04 : USEFUL REFERENCES"), std::string::npos);
  EXPECT_NE(suite_testing::read_file(suite_testing::scratch_file("sample.ord")).find("SOLUTION NUMBER 100 /100"),
            std::string::npos);

  suite_testing::in_scratch_dir here;
  std::filesystem::remove("sample.ucp");
  write_sample_input(observed_two_theta(anglesite, 20, 11u), "0 0 0 1 0 0", "25 25 25 0 2500 90 125", "0.03 10 19 0 0");
  ASSERT_TRUE(runtime_system::execute_program(CELFIND06_PROGRAM, {"sample.cfd"}, true, &status));
  EXPECT_EQ(status, 1);
  EXPECT_NE(suite_testing::read_file("sample.ind")
                .find(" The number of tolerated lines is equal or greater than\n the number of input lines !!\n"),
            std::string::npos);
  const std::string condensed = suite_testing::read_file("sample.ucp");
  EXPECT_TRUE(condensed.starts_with(" CELFIND CONDENSED RESULTS: \n")) << condensed;
  EXPECT_NE(condensed.find(std::string(125, '-') + "\n"), std::string::npos) << condensed;
  EXPECT_TRUE(std::filesystem::exists("sample.ord"));
}

TEST(Celfind06, SolutionOfTheFirstLinesIndexesAllTheLinesRead) {
  const std::vector<float> lines = observed_two_theta(anglesite, 25, 20240601u);
  int status = -1;
  const std::vector<solution> found =
      index_lines(lines, "0 0 0 1 0 0", "25 25 25 0 2500 90 125", "0.03 10", &status, 20);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(best(found).N, 20);

  // The all-lines pass is announced and underlined, then lists the 25 lines.
  const std::string listing = suite_testing::read_file(suite_testing::scratch_file("sample.ind"));
  const std::string heading = "   THE SOLUTION IS NOW USED TO TRY TO INDEX ALL INPUT  25 LINES :\n   " +
                              std::string(62, '=') + "\n";
  EXPECT_NE(listing.find(heading), std::string::npos) << listing;
  EXPECT_NE(listing.find("               .- LINES INPUT      =   25\n"), std::string::npos) << listing;
  // Its blocks follow one another as in the first pass, except that its mean
  // difference comes right after the line counts and its three figures of
  // merit right after the discrepancies.
  const std::size_t all = listing.find(heading);
  for (const char* joint : {"\n          * AVERAGE 2-Theta DIFFERENCE FOR INDEXED LINES =",
                            " 0.4500E-01\n          * FIGURES OF MERIT\n                 1.- M( 20) ="})
    EXPECT_NE(listing.find(joint, all), std::string::npos) << joint;
  EXPECT_NE(listing.find(" 0.4500E-01\n\n\n          * FIGURES OF MERIT\n"), std::string::npos) << "first pass";
  const std::size_t counts = listing.find(".- LINES CALCULATED =", all);
  ASSERT_NE(counts, std::string::npos);
  EXPECT_EQ(listing.substr(listing.find('\n', counts) + 1, 12), "          * ") << "no empty line after the counts";
}

TEST(Celfind06, NumbersThatCannotBeStopTheRunNamingTheFileLineAndField) {
  struct bad_case {
    int line;  // the line of the input replaced, from 1
    const char* text;
    const char* message;
    int other_line = 0;  // a second line replaced, for a position read as ITYPE gives it
    const char* other_text = "";
  };
  const bad_case cases[] = {
      {3, "-1 2 1 1 1 1 0 0", " => N = -1: at least one observed line is used"},
      {3, "6 2 1 1 1 1 0 -1", " => JTR = -1: a crystal system is searched (1) or not (0)"},
      {4, "25 NaN 25 0 2500 90 125", " => Line content: 25 NaN 25 0 2500 90 125"},
      {4, "25 25 25 0 Inf 90 125", " => Line content: 25 25 25 0 Inf 90 125"},
      {4, "1e30 25 25 0 2500 90 125", " => AMAX = 1.000000E+30: above 999.9900"},
      // Limits that the listing could not write.
      {4, "25 25 25 0 1E+5 90 125", " => VOLMAX = 100000.0: above 99999.99"},
      {4, "25 25 25 -2147483648 2500 90 125", " => VOLMIN = -2.147484E+09: below -99999.99"},
      {5, "3.4e38 0 0 0", " => WAVE = 3.400000E+38: above 99.99990"},
      {6, "0.03 2000", " => FOM = 2000.000: above 999.9000"},
      // Positions with no reflection at the wavelength.
      {9, "3.4e38", " => position = 3.400000E+38: not a 2theta between 0 and 180 degrees"},
      {9, "1E+5", " => position = 100000.0: not a 2theta between 0 and 180 degrees"},
      {9, "1e-45", " => position = 1.401298E-45: a d-spacing beyond the range of a real at the wavelength 1.540598"},
      {9, "95", " => position = 95.00000: not a theta between 0 and 90 degrees", 3, "6 1 1 1 1 1 0 0"},
      {9, "0.7", " => position = 0.7000000: no d-spacing of a reflection at the wavelength 1.540598 (at least lambda/2)",
       3, "6 3 1 1 1 1 0 0"},
      {7, "2.5", " => position = 2.500000: no Q of a reflection at the wavelength 1.540598 (above 0, at most 4/lambda**2)",
       3, "6 4 1 1 1 1 0 0"},
      {4, "25 25 25 0 2500 90 200", " => BEMAX = 200.0000: above 180.0000"},
      {5, "NaN 0 0 0", " => Line content: NaN 0 0 0"},
      {6, "0.03 10 -2147483648 0 0", " => N_IMP = -2147483648: more unindexed lines than can be observed"},
      {6, "NaN 10", " => Line content: NaN 10"},
      {9, "Inf", " => Line content: Inf"},
  };
  suite_testing::in_scratch_dir here;
  const std::vector<std::string> good = {"! DATA FILE: sample.dat", "indexing test", "6 2 1 1 1 1 0 0",
                                         "25 25 25 0 2500 90 125", "1.540598 0 0 0", "0.03 10",
                                         "20.1", "25.3", "28.9", "30.2", "33.5", "35.1"};
  for (const bad_case& c : cases) {
    std::vector<std::string> lines = good;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    if (c.other_line > 0) lines[static_cast<std::size_t>(c.other_line - 1)] = c.other_text;
    {
      std::ofstream input("bad.cfd");
      for (const std::string& l : lines) input << l << "\n";
    }
    int status = 0;
    ASSERT_TRUE(runtime_system::execute_program_to_file(CELFIND06_PROGRAM, {"bad.cfd"}, "screen.txt", &status));
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status, 1) << c.text;
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.text << "\n" << screen;
    const std::string at_line = " ! ERROR READING THE bad.cfd FILE AT LINE " + std::string(c.line < 10 ? " " : "") +
                                std::to_string(c.line) + "!";
    EXPECT_NE(screen.find(at_line), std::string::npos)
        << c.text << "\n" << screen;
    for (const char* file : {"bad.ind", "bad.ucp"}) {
      // A refused input leaves no listing or condensed results behind.
      EXPECT_FALSE(std::filesystem::exists(file)) << c.text << ": " << file;
    }
  }
}

// Runs a program in the current directory with the text as its standard
// input, its standard output and error into the file; the exit status.
int run_with_input(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                   const std::string& output) {
  std::ofstream("input.txt") << input;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int in = open("input.txt", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes the input of the first 20 lines of lead sulphate for Cu K-alpha 1
// and 2 (the bundled X-ray example's radiation), data format 12 (the
// example's GSAS file); no settings file, so the program asks whether to
// write control files.
void write_lead_sulphate_input() {
  fs::remove("celfind04.ini");
  std::ofstream input("pb.cfd");
  input << "! DATA FILE: PBSO4.XRA\n! INSTRM: 12\n! WAVE: 1.54050 1.54430 0.50000\nPbSO4 X-ray lines\n"
        << "20 2 0 0 0 1 0 0  ! N ITYPE JC JT JH JO JM JTR\n25 25 25 0 2500 90 125  ! AMAX BMAX CMAX VOLMIN VOLMAX\n"
        << "1.5405 0 0 0  ! WAVE POIMOL DENS DELDEN\n0.03 10  ! EPS FOM\n";
  input.setf(std::ios::fixed);
  input.precision(3);
  for (float t : observed_two_theta(anglesite, 20, 20240601u)) input << t << "\n";
}

// Asked to write control files and then given no instrument (the input
// ends), the program says so, writes none and ends with a failure status;
// the cell files of the solutions are written all the same.
TEST(Celfind06, EndOfInputAtTheInstrumentChoiceIsAFailure) {
  suite_testing::in_scratch_dir here;
  write_lead_sulphate_input();
  EXPECT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "y\n", "screen.txt"), 1);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find(" => End of input: no answer to the question above, no PCR file is created"), std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists("pb_1.pcr"));
  EXPECT_TRUE(fs::exists("pb_1.cry"));
}

// A result file that cannot be made (a folder stands in its place: the
// ordered listing, a cell file, the summary of the cells) is said and fails
// the run, where it said the file had been created and ended normally; so
// does the settings file, whose answers the next run would otherwise lose.
TEST(Celfind06, AResultFileThatCannotBeMadeFailsTheRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"pb.ord", " Error in writing at end of task !\n => The file pb.ord cannot be written: "},
      {"pb_1.cry", " ! ERROR OPENING THE pb_1.cry FILE !"},
      {"pb_celfind_cell.sum", " ! ERROR OPENING THE pb_celfind_cell.sum FILE !"},
      {"celfind04.ini", " => The settings file celfind04.ini cannot be written: "},
  };
  for (const auto& [blocked, said] : cases) {
    SCOPED_TRACE(blocked);
    suite_testing::in_scratch_dir here;
    write_lead_sulphate_input();
    fs::remove_all(blocked);  // the file a run before wrote
    fs::create_directory(blocked);
    EXPECT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "", "screen.txt"), 1);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(said), std::string::npos) << screen;
    EXPECT_EQ(screen.find(std::string(" ==> ") + blocked + " file has been created"), std::string::npos) << screen;
    fs::remove_all(blocked);
  }
}

// A resolution file named at menu row 9 is kept in the settings, its name
// written so that it reads back whole: a path of folders joined by "/" as it
// stands, one with a blank in quotes. The next run takes it without the menu
// and writes the same control file from it.
TEST(Celfind06, AResolutionFileNamedAtTheMenuIsReadBackByTheNextRun) {
  suite_testing::in_scratch_dir here;
  const std::string irf = "Instrument title\n! comment\n  JOBT NEUT\nTHRG 5.0 0.05 150.0\nWAVE 1.5940 1.5945 0.5\n"
                          "PROF 7 0.5 0.6 0.7\n0.11 -0.22 0.33 0.44 0.55 0.66\n";
  const struct {
    const char* folder;
    bool quoted;
  } cases[] = {{"instruments/d1b", false}, {"my instruments", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    write_lead_sulphate_input();
    fs::create_directories(c.folder);
    const std::string path = (fs::current_path() / c.folder / "d1b.irf").string();
    std::ofstream(path) << irf;
    ASSERT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "y\n9\n" + path + "\n", "screen.txt"), 0)
        << suite_testing::read_file("screen.txt");
    const std::string line = "\nirf_file=" + (c.quoted ? "\"" + path + "\"" : path) + "\n";
    EXPECT_NE(suite_testing::read_file("celfind04.ini").find(line), std::string::npos)
        << suite_testing::read_file("celfind04.ini");
    const std::string first = suite_testing::read_file("pb_1.pcr");
    EXPECT_NE(first.find("1.594"), std::string::npos) << first;
    fs::remove("pb_1.pcr");

    EXPECT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "", "screen.txt"), 0)
        << suite_testing::read_file("screen.txt");
    EXPECT_EQ(suite_testing::read_file("screen.txt").find(" => Option:"), std::string::npos);
    EXPECT_NE(suite_testing::read_file("celfind04.ini").find(line), std::string::npos);
    EXPECT_EQ(suite_testing::read_file("pb_1.pcr"), first);
  }
}

// A background point is two numbers that read whole: a line of the background
// file that holds fewer, or a field that does not read, ends the run naming
// the file, the line and the field, and no control file is written.
TEST(Celfind06, BackgroundPointsThatCannotBeReadStopTheRun) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* point;
    const char* message;
  } cases[] = {{"20.0 1x0", " => Bad real number for item 2 of list input: '1x0'"},
               {"20.0 abc", " => Bad real number for item 2 of list input: 'abc'"},
               {"20.0", " => End of file: list input ended before item 2"}};
  for (const auto& c : cases) {
    write_lead_sulphate_input();
    fs::remove("pb_1.pcr");
    std::ofstream("pb_background.xy") << "# 2theta counts\n10.0 55.0\n" << c.point << "\n90.0 45.0\n";
    EXPECT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "y\n1\n", "screen.txt"), 1) << c.point;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(std::string(c.message) + "\n ! ERROR READING THE pb_background.xy FILE AT LINE  3!\n"
                          " => Line content: " + c.point + "\n"),
              std::string::npos)
        << c.point << "\n" << screen;
    EXPECT_FALSE(fs::exists("pb_1.pcr")) << c.point;
  }
}

// With EXPO files asked for in the settings, each solution's control file is
// followed by the EXPO questions and its _expo.in file: a name typed with
// leading blanks keeps them, " n" and Enter give P 21 21 21, and the answers
// go to the settings file. An input that ends at those questions says so,
// writes no EXPO file and ends with a failure status.
TEST(Celfind06, EachSolutionGetsTheEXPOFileOfTheAnswers) {
  suite_testing::in_scratch_dir here;
  write_lead_sulphate_input();
  const char* settings = "[QUARVEL]\ncreate_PCR_input_file=y\n[CRYSFIRE]\ncreate_CRY_input_file=n\n[EXPO]\ncreate_expo_input_file=y\n";
  std::ofstream("celfind04.ini") << settings;
  ASSERT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "\n  lead sulphate\n n\n\nPb4 S4 O16\n", "screen.txt"), 0)
      << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find(" => The current Space group is: P m m m  accept it? (y/n): "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" ==> pb_1_expo.in file has been created (EXPO input file)"), std::string::npos) << screen;
  const std::string expo = suite_testing::read_file("pb_1_expo.in");
  EXPECT_TRUE(expo.starts_with("%struct    lead sulphate\n%job       lead sulphate\n%init\n%data\n   cont  Pb4 S4 O16\n"
                               "   wave   1.540500\n   cell  "))
      << expo;
  EXPECT_NE(expo.find("\n   space P 21 21 21\n   ref2  expo.hkl\n%continue\n"), std::string::npos) << expo;
  const std::string kept = suite_testing::read_file("celfind04.ini");
  EXPECT_NE(kept.find("space_group=P 21 21 21\nstructure=  lead sulphate\ncell_content=Pb4 S4 O16\n"), std::string::npos)
      << kept;

  fs::remove("pb_1_expo.in");
  std::ofstream("celfind04.ini") << settings;
  EXPECT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "\n", "screen.txt"), 1);
  EXPECT_NE(suite_testing::read_file("screen.txt")
                .find(" => End of input: no answer to the question above, no EXPO file is created"),
            std::string::npos)
      << suite_testing::read_file("screen.txt");
  EXPECT_TRUE(fs::exists("pb_1.pcr"));
  EXPECT_FALSE(fs::exists("pb_1_expo.in"));
}

// The control file written for the best solution (row 1, a conventional
// X-ray diffractometer) is refined by qvrun against the X-ray pattern the
// lines come from, in profile matching from its scale of 1e-4: the run ends
// normally, every intensity of its listing is a finite number, and the
// apportioned intensities are those of the pattern: the strongest is well
// above zero and below the integral of the whole observed profile.
TEST(Celfind06, ControlFileOfTheSolutionRefinesToFiniteValues) {
  suite_testing::in_scratch_dir here;
  write_lead_sulphate_input();
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.XRA", "PBSO4.XRA", fs::copy_options::overwrite_existing);
  ASSERT_EQ(run_with_input(CELFIND06_PROGRAM, {"pb.cfd"}, "y\n1\n", "screen.txt"), 0)
      << suite_testing::read_file("screen.txt");
  const std::string pcr = suite_testing::read_file("pb_1.pcr");
  ASSERT_NE(pcr.find(" 0.10000E-03  0.25"), std::string::npos) << pcr;
  ASSERT_EQ(run_with_input(QVRUN_PROGRAM, {"pb_1", "PBSO4.XRA"}, "", "qvrun.txt"), 0)
      << suite_testing::read_file("qvrun.txt");
  const std::string screen = suite_testing::read_file("qvrun.txt");
  EXPECT_EQ(screen.find("not finite"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => END"), std::string::npos) << screen;
  // Nothing but the intensities is refined, and each cycle apportions them
  // anew: the refinement goes on until its Chi2 settles, not after one cycle.
  int cycles = 0;
  for (std::size_t at = screen.find("CYCLE:"); at != std::string::npos; at = screen.find("CYCLE:", at + 1)) ++cycles;
  EXPECT_GT(cycles, 1) << screen;
  std::istringstream listing(suite_testing::read_file("pb_1.out"));
  int rows = 0;
  double strongest = 0;
  for (std::string row; std::getline(listing, row);) {
    std::istringstream words(row);
    int no = 0, code = 0, h = 0, k = 0, l = 0, mult = 0;
    double hw = 0, eta = 0, x = 0, icalc = 0, iobs = 0, sigma = 0;
    if (!(words >> no >> code >> h >> k >> l >> mult >> hw >> eta >> x >> icalc >> iobs >> sigma)) continue;
    ++rows;
    ASSERT_TRUE(std::isfinite(icalc) && std::isfinite(iobs) && std::isfinite(sigma)) << row;
    strongest = std::max(strongest, iobs);
  }
  EXPECT_GT(rows, 20);
  EXPECT_GT(strongest, 100.0);
  // the integral of the observed profile, from the points of the .prf
  std::istringstream prf(suite_testing::read_file("pb_1.prf"));
  std::string line;
  while (std::getline(prf, line) && !line.starts_with(" 2Theta\t")) {
  }
  double integral = 0, x_before = 0;
  for (int i = 0; std::getline(prf, line) && line.find('(') == std::string::npos; ++i) {
    double x = 0, yobs = 0;
    if (std::sscanf(line.c_str(), "%lf %lf", &x, &yobs) != 2) break;
    if (i > 0) integral += yobs * (x - x_before);
    x_before = x;
  }
  EXPECT_GT(integral, 1000.0);
  EXPECT_LT(strongest, integral);
}

// An input that is missing, a folder, empty or a header alone fails the run
// with the reason, and no opening error is said of a file that was opened.
TEST(Celfind06, AnInputThatCannotBeReadEndsWithItsReason) {
  suite_testing::in_scratch_dir here;
  fs::create_directories("folder.cfd");
  std::ofstream("empty.cfd");
  std::ofstream("header.cfd") << "# a header\n# and no lines\n";
  const std::pair<const char*, std::string> cases[] = {
      {"absent.cfd", " ! ERROR OPENING THE absent.cfd FILE !\n => absent.cfd does not exist\n"},
      {"folder.cfd", " ! ERROR OPENING THE folder.cfd FILE !\n => folder.cfd is a directory\n"},
      {"empty.cfd", " ! ERROR READING THE empty.cfd FILE !\n => The file empty.cfd is empty\n"},
      {"header.cfd", " ! ERROR READING THE header.cfd FILE AT LINE  2!\n => The file header.cfd ends after line 2\n"},
  };
  for (const auto& [input, said] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(run_with_input(CELFIND06_PROGRAM, {input}, "", "screen.txt"), 1);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(said), std::string::npos) << screen;
  }
}

// The example's input (lead sulphate, Cu K-alpha lines) with one of its lines replaced.
void write_example_input(const std::string& from, const std::string& to) {
  std::string text = suite_testing::read_file(fs::path(INDEXING_EXAMPLE) / "pbso4.cfd");
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream("pbso4.cfd") << text;
}

// The example's cell (318.80 A**3 refined from its 20 lines) lies just below VOLMIN 319.5,
// which the boxes of the search straddle: it is not a solution, but the listing and the screen
// say it, where the run reached its deepest level and said only "NO SOLUTION", as it does at
// VOLMIN 330, where nothing is found. At 319.3 a cell of 319.35 within the limits is reported
// as well.
TEST(Celfind06, ACellJustOutsideTheVolumeLimitsIsSaid) {
  suite_testing::in_scratch_dir here;
  const std::string said =
      "    CELL VOLUME OUT OF LIMITS: the cell refined from the first 20 lines has a volume of   318.80 "
      "A**3,\n    outside VOLMIN =   319";
  const struct {
    const char* volmin;
    bool found;
    bool noted;
  } cases[] = {{"319.5", false, true}, {"319.3", true, true}, {"330.0", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volmin);
    write_example_input("  25.0  25.0  25.0      0.0    500.0", std::string("  25.0  25.0  25.0  ") + "   " + c.volmin +
                                                                       "    500.0");
    std::ofstream("celfind04.ini") << "create_PCR_input_file=n\ncreate_CRY_input_file=n\n";
    ASSERT_EQ(run_with_input(CELFIND06_PROGRAM, {"pbso4.cfd"}, "", "screen.txt"), 0)
        << suite_testing::read_file("screen.txt");
    const std::string listing = suite_testing::read_file("pbso4.ind");
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(listing.find(said) != std::string::npos, c.noted) << listing.substr(0, 4000);
    EXPECT_EQ(listing.find("    Orthorh.   8.4834   6.9612   5.3984   90.000   90.000   90.000   M( 20) =  104.2") !=
                  std::string::npos,
              c.noted);
    EXPECT_EQ(screen.find("=====>  A CELL OF   318.80 A**3 (M( 20) =  104.2) IS OUTSIDE THE VOLUME LIMITS") !=
                  std::string::npos,
              c.noted)
        << screen;
    EXPECT_EQ(screen.find("! N O   S O L U T I O N !") == std::string::npos, c.found);
    const std::string ucp = suite_testing::read_file("pbso4.ucp");
    EXPECT_EQ(ucp.find("Orthorh.     319.35") != std::string::npos, c.found) << ucp;
  }
}

// The control files take the wavelength of the resolution file named in the settings, or that
// of the "! WAVE:" line: where it is not WAVE, at which the peaks were indexed, the listing and
// the screen say so (1.2 where the cells were found at 1.54060); a resolution file without a
// WAVE line gives the control files the wavelengths of the input file, which is said too, where
// they got 0.
TEST(Celfind06, TheWavelengthOfTheControlFilesIsSaidWhereItIsNotThatOfTheIndexing) {
  suite_testing::in_scratch_dir here;
  const std::string irf_end = "PROF 7 0.5 0.6 0.7\n0.01 -0.01 0.02 0.0 0.0 0.0\n";
  const std::string other = " => WARNING: the control files take the wavelength ";
  const struct {
    const char* name;
    std::string irf;        // the resolution file named in the settings, none when empty
    std::string wave_line;  // the "! WAVE:" line of the input
    std::string wavelengths;  // the wavelength line of the control file, its start
    std::string said;         // the end of the listing, nothing said when empty
  } cases[] = {
      {"resolution file of 1.2", "title\nJOBT XRAY\nWAVE 1.2 1.2 0.0\n" + irf_end, "! WAVE:   1.54060  1.54439   0.5",
       " 1.200000 1.200000  0.0000", other + "1.20000 A of the resolution file inst.irf,\n"
       "    where the peaks were indexed at WAVE = 1.54060 A: the cells they hold are those of 1.54060 A\n"},
      {"resolution file of the input's wavelength", "title\nWAVE 1.5406 1.54439 0.5\n" + irf_end,
       "! WAVE:   1.54060  1.54439   0.5", " 1.540600 1.544390  0.5000", ""},
      {"resolution file without WAVE", "title\nJOBT XRAY\n" + irf_end, "! WAVE:   1.54060  1.54439   0.5",
       " 1.540600 1.544390  0.5000",
       " => The resolution file inst.irf gives no wavelength (WAVE): the control files take 1.54060 and 1.54439 A of "
       "the input file\n"},
      {"conventional diffractometer", "", "! WAVE:   1.20000  1.20000   1.0", " 1.200000 1.200000  1.0000",
       other + "1.20000 A of the \"! WAVE:\" line of the input file,\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_example_input("! WAVE:   1.54060  1.54439   0.5", c.wave_line);
    fs::remove("pbso4_1.pcr");
    std::ofstream settings("celfind04.ini");
    settings << "[QUARVEL]\ncreate_PCR_input_file=y\n[CRYSFIRE]\ncreate_CRY_input_file=n\n";
    if (!c.irf.empty()) {
      std::ofstream("inst.irf") << c.irf;
      settings << "irf_file=inst.irf\n";
    }
    settings.close();
    ASSERT_EQ(run_with_input(CELFIND06_PROGRAM, {"pbso4.cfd"}, c.irf.empty() ? "1\n" : "", "screen.txt"), 0)
        << suite_testing::read_file("screen.txt");
    const std::string pcr = suite_testing::read_file("pbso4_1.pcr");
    EXPECT_NE(pcr.find("Rpolarz\n" + c.wavelengths), std::string::npos) << pcr;
    const std::string listing = suite_testing::read_file("pbso4.ind");
    const std::string screen = suite_testing::read_file("screen.txt");
    if (c.said.empty()) {
      EXPECT_EQ(listing.find(" => WARNING: the control files"), std::string::npos);
      EXPECT_EQ(screen.find(" => WARNING: the control files"), std::string::npos);
    } else {
      // after the references that end the listing of the search
      const std::size_t at = listing.find("\n\n" + c.said);
      EXPECT_NE(at, std::string::npos) << listing.substr(listing.size() - 600);
      EXPECT_GT(at, listing.find("USEFUL REFERENCES"));
      EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    }
  }
}

}  // namespace
