// Every value of a Thermex job that feeds the annealing reaches it: a silicon
// atom with three oxygens in a large cell is annealed against distance
// restraints and an anti-bump repulsion, each value changed alone. The cost of
// the starting configuration that the listing gives must be the weighted sum
// of the two costs computed here from the job's values (the restraints'
// distances and sigmas, the anti-bump distance, power and neighbour limit,
// the atom positions and the cell, the weights normalised); the final costs
// must be those of the configuration written to the solution file; and the
// annealing must run as its conditions say (the temperatures, the cycles per
// temperature, the stop on the acceptance, the seed, the starting values).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

struct atom {
  const char* label;
  const char* species;
  std::array<double, 3> x;
};

struct job {
  double a = 10.0;
  std::array<atom, 4> atoms = {atom{"Si1", "SI+4", {0.5, 0.5, 0.5}}, atom{"O1", "O-2", {0.66, 0.5, 0.5}},
                               atom{"O2", "O-2", {0.5, 0.66, 0.5}}, atom{"O3", "O-2", {0.5, 0.5, 0.66}}};
  double w_restraints = 1.0, w_bump = 0.5;
  double dmax = 3.0, dmin = 2.6;
  int power = 4;
  double dobs = 1.62, sigma = 0.01;
  std::string extra;  // lines added before SIM_ANN
  double t_ini = 10.0, anneal = 0.8;
  int num_temps = 6, nalgor = 0, nm_cycl = 20, num_therm = 0;
  double acc_min = 0.01;
  double step = 0.1;  // of the VARY line
  int seed = 2015;
  std::string initial = "given";
};

std::string file_of(const job& j) {
  std::ostringstream f;
  f.precision(10);
  f << "TITLE  a silicon and three oxygens\nSpgr  P 1\nCell " << j.a << " " << j.a << " " << j.a << " 90 90 90\n";
  for (const atom& at : j.atoms)
    f << "Atom " << at.label << " " << at.species << " " << at.x[0] << " " << at.x[1] << " " << at.x[2] << " 0.5 1.0\n";
  f << "\nOPTI  dis-restr " << j.w_restraints;
  if (j.w_bump > 0.0) f << " anti_bump " << j.w_bump;
  f << "\nDMAX " << j.dmax << "\nDAMIN O  O  "
    << j.dmin << " " << j.power << "\n";
  for (int i = 1; i <= 3; ++i) f << "DFIX " << j.dobs << " " << j.sigma << " Si1 O" << i << "\n";
  f << j.extra << "\nvary xyz 0.0 1.0 " << j.step << " 1\nfix xyz Si1\n\nSIM_ANN\nCOSTNAM   restraints\nTEMPARM " << j.t_ini << " "
    << j.anneal << " " << j.num_temps << "\nALGOR_T " << j.nalgor << " 1 " << j.nm_cycl << " " << j.num_therm << " "
    << j.acc_min << "\nSEEDVAL " << j.seed << "\nINITCON " << j.initial << "\n";
  return f.str();
}

// ---------------------------------------------------------------- the costs

double distance(const job& j, const std::array<double, 3>& p, const std::array<double, 3>& q) {
  double s = 0.0;
  for (int c = 0; c < 3; ++c) s += std::pow((q[std::size_t(c)] - p[std::size_t(c)]) * j.a, 2);
  return std::sqrt(s);
}

// C2 = sum ((dobs - d) / sigma)^2 over the three Si-O restraints.
double restraint_cost(const job& j, const std::array<atom, 4>& atoms) {
  double c = 0.0;
  for (int i = 1; i <= 3; ++i)
    c += std::pow((j.dobs - distance(j, atoms[0].x, atoms[std::size_t(i)].x)) / j.sigma, 2);
  return c;
}

// C9 = sum (dmin / d)^power over the O-O neighbours within DMAX, each pair
// from both ends (the cell is large enough for no image to come that close).
double bump_cost(const job& j, const std::array<atom, 4>& atoms) {
  double c = 0.0;
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q) {
      const double d = distance(j, atoms[std::size_t(p)].x, atoms[std::size_t(q)].x);
      if (p != q && d <= j.dmax) c += std::pow(j.dmin / d, j.power);
    }
  return c;
}

double total_cost(const job& j, const std::array<atom, 4>& atoms) {
  const double sum = j.w_restraints + j.w_bump;
  return j.w_restraints / sum * restraint_cost(j, atoms) + j.w_bump / sum * bump_cost(j, atoms);
}

// ---------------------------------------------------------------- the run

struct temperature {
  int nt;
  double temp, acceptance;
  long evaluations;
};

struct result {
  std::string listing;
  double initial_cost = NAN, final_restraints = NAN, final_bump = NAN;
  std::vector<temperature> temperatures;
  std::array<atom, 4> solution;
};

double number_after(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label, from);
  if (at == std::string::npos) return NAN;
  std::istringstream in(text.substr(at + label.size()));
  double v = NAN;
  in >> v;
  return v;
}

// The annealing's part of the listing, without the CPU time that ends it.
std::string annealing_of(const std::string& listing) {
  const std::size_t from = listing.find("=> NT:");
  if (from == std::string::npos) return "";
  return listing.substr(from, listing.find("CPU-Time:", from) - from);
}

result run(const job& j) {
  suite_testing::in_scratch_dir here;
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  std::ofstream("values.cfl") << file_of(j);
  std::ofstream("enter.txt") << "\n";
  const int status = suite_testing::run_program(THERMEX_PROGRAM, {"values"},
                                                {.input = "enter.txt", .output = "console.txt", .timeout_seconds = 60});
  EXPECT_EQ(status, 0) << suite_testing::read_file("console.txt");
  result r;
  r.listing = suite_testing::read_file("values.out");
  r.initial_cost = number_after(r.listing, "=> Initial configuration cost:");
  const std::size_t final_block = r.listing.find("= Final Cost of minimized functions =");
  r.final_restraints = number_after(r.listing, "Final Cost:", r.listing.find("Cost(dis-restr)", final_block));
  r.final_bump = number_after(r.listing, "Final Cost:", r.listing.find("Cost(Anti_Bump)", final_block));
  const std::regex nt(R"(=> NT:\s+(\d+) Temp:\s+(\S+) \(%Acc\):\s+(\S+)[^\n]*\n\s+Cost-val:[^\n]*Num-Cost-Evaluations:\s+(\d+))");
  for (auto it = std::sregex_iterator(r.listing.begin(), r.listing.end(), nt); it != std::sregex_iterator(); ++it)
    r.temperatures.push_back({std::stoi((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stol((*it)[4])});
  // The best configuration as the solution file gives it.
  r.solution = j.atoms;
  std::istringstream sol(suite_testing::read_file("values_sol.cfl"));
  for (std::string line; std::getline(sol, line);) {
    std::istringstream in(line);
    std::string word, label, species;
    if (!(in >> word >> label >> species) || word != "Atom") continue;
    for (atom& at : r.solution)
      if (label == at.label) in >> at.x[0] >> at.x[1] >> at.x[2];
  }
  return r;
}

struct value_case {
  const char* name;
  std::function<void(job&)> change;
};

void PrintTo(const value_case& c, std::ostream* out) { *out << c.name; }

class ThermexCostValue : public testing::TestWithParam<value_case> {};

// The costs at the start, from the values given, and at the end, from the
// configuration written.
TEST_P(ThermexCostValue, ReachesTheCost) {
  job changed;
  GetParam().change(changed);
  EXPECT_GT(std::abs(total_cost(changed, changed.atoms) - total_cost(job{}, job{}.atoms)), 1e-3)
      << "the value changes nothing of the cost";
  const result r = run(changed);
  const double start = total_cost(changed, changed.atoms);
  EXPECT_NEAR(r.initial_cost, start, 1e-4 * start + 1e-4);
  // The solution file holds five decimals of each coordinate.
  EXPECT_NEAR(r.final_restraints, restraint_cost(changed, r.solution), 0.01 * r.final_restraints + 0.01);
  EXPECT_NEAR(r.final_bump, bump_cost(changed, r.solution), 0.01 * r.final_bump + 0.01);
}

INSTANTIATE_TEST_SUITE_P(Values, ThermexCostValue,
                         testing::Values(value_case{"restraint weight", [](job& j) { j.w_restraints = 2.0; }},
                                         value_case{"anti-bump weight", [](job& j) { j.w_bump = 1.5; }},
                                         value_case{"restrained distance", [](job& j) { j.dobs = 1.57; }},
                                         value_case{"restraint sigma", [](job& j) { j.sigma = 0.02; }},
                                         value_case{"minimal distance", [](job& j) { j.dmin = 2.4; }},
                                         value_case{"power", [](job& j) { j.power = 6; }},
                                         value_case{"neighbour limit", [](job& j) { j.dmax = 2.0; }},
                                         value_case{"cell", [](job& j) { j.a = 10.3; }},
                                         value_case{"x", [](job& j) { j.atoms[1].x[0] = 0.67; }},
                                         value_case{"y", [](job& j) { j.atoms[2].x[1] = 0.65; }},
                                         value_case{"z", [](job& j) { j.atoms[3].x[2] = 0.655; }}),
                         [](const testing::TestParamInfo<value_case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ' || ch == '-') ch = '_';
                           return name;
                         });

// The annealing conditions: each temperature the factor times the one before,
// as many temperatures as asked unless the acceptance falls to the limit
// first, nm_cycl cycles over the nine free parameters per temperature, the
// thermalisation cycles among them (left out of the acceptance, so that the
// path changes); the seed decides the path and the start
// is the structure as given unless asked at random.
TEST(ThermexJobValues, TheAnnealingRunsAsItsConditionsSay) {
  const auto schedule = [](const job& j, const result& r) {
    ASSERT_FALSE(r.temperatures.empty()) << r.listing;
    for (std::size_t i = 0; i < r.temperatures.size(); ++i) {
      const temperature& t = r.temperatures[i];
      EXPECT_EQ(t.nt, int(i) + 1);
      EXPECT_NEAR(t.temp, j.t_ini * std::pow(j.anneal, double(i)), 6e-4) << "NT " << t.nt;
      EXPECT_EQ(t.evaluations, long(i + 1) * j.nm_cycl * 9) << "NT " << t.nt;
      // Every temperature but the last one is above the stopping acceptance.
      if (i + 1 < r.temperatures.size()) {
        EXPECT_GT(t.acceptance, j.acc_min) << "NT " << t.nt;
      }
    }
    const temperature& last = r.temperatures.back();
    EXPECT_TRUE(int(r.temperatures.size()) == j.num_temps || last.acceptance <= j.acc_min) << r.listing;
  };
  const job base;
  const result first = run(base);
  schedule(base, first);
  EXPECT_EQ(int(first.temperatures.size()), base.num_temps);

  const struct {
    const char* what;
    std::function<void(job&)> change;
  } cases[] = {
      {"initial temperature", [](job& j) { j.t_ini = 20.0; }},
      {"annealing factor", [](job& j) { j.anneal = 0.6; }},
      {"number of temperatures", [](job& j) { j.num_temps = 3; }},
      {"cycles per temperature", [](job& j) { j.nm_cycl = 30; }},
      {"thermalisation cycles", [](job& j) { j.num_therm = 5; }},
      {"stopping acceptance", [](job& j) { j.acc_min = 50.0; }},
      {"constant steps", [](job& j) { j.nalgor = 2; }},
      {"seed", [](job& j) { j.seed = 77; }},
      {"random start", [](job& j) { j.initial = "random"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    job j;
    c.change(j);
    const result r = run(j);
    schedule(j, r);
    EXPECT_NE(annealing_of(r.listing), annealing_of(first.listing)) << "the annealing ran as before";
  }
  // The stopping acceptance above every acceptance stops after the first temperature.
  job stop;
  stop.acc_min = 99.0;
  EXPECT_EQ(run(stop).temperatures.size(), 1u);
  // The same seed, the same run; the start at random is not the structure given.
  EXPECT_EQ(annealing_of(run(base).listing), annealing_of(first.listing));
  job random;
  random.initial = "random";
  EXPECT_GT(std::abs(run(random).initial_cost - first.initial_cost), 1e-3);
  job constant;
  constant.nalgor = 2;
  EXPECT_NE(run(constant).listing.find(" => Const. step conventional algorithm "), std::string::npos);
  // The step of the VARY line starts the steps of nalgor 1; those of nalgor 0
  // start at the ranges, and the step is said unused.
  const char* step_unused = " => VARY step: not used, nalgor 0 starts the step of each parameter at its range";
  job step = base;
  step.step = 0.3;
  const result from_range = run(step);
  EXPECT_EQ(annealing_of(from_range.listing), annealing_of(first.listing));
  EXPECT_NE(from_range.listing.find(step_unused), std::string::npos);
  job corana = base;
  corana.nalgor = 1;
  job corana_step = corana;
  corana_step.step = 0.3;
  const result from_step = run(corana);
  EXPECT_NE(annealing_of(run(corana_step).listing), annealing_of(from_step.listing));
  EXPECT_EQ(from_step.listing.find(step_unused), std::string::npos);
}

// The keywords of costs that the job does not optimise, and LOCAL_OPT in a
// single-configuration run, are said unused, the cost being that of the
// restraints alone.
TEST(ThermexJobValues, KeywordsThatNoCostReadsAreSaidUnused) {
  job j;
  j.w_bump = 0.0;
  j.extra = "LOCAL_OPT\nHKL-OBS  none.hkl\nMIN-DSPACING 1.0\nWAVE 1.54\n";
  const result r = run(j);
  EXPECT_NEAR(r.initial_cost, restraint_cost(j, j.atoms), 1e-4 * r.initial_cost);
  for (const char* said : {" => DMAX: not used, no bond-valence or anti-bump cost is optimised",
                           " => DAMIN: not used, the anti-bump cost is not optimised",
                           " => HKL-OBS: not used, no cost against observations is optimised",
                           " => MIN-DSPACING: not used, no cost against observations is optimised",
                           " => WAVE: not used, no cost against observations is optimised",
                           " => LOCAL_OPT: not used, a single configuration is annealed"})
    EXPECT_NE(r.listing.find(said), std::string::npos) << said;
}

}  // namespace
