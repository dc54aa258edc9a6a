// Annealing conditions, state vectors, boundaries, the local search and the
// three searches on cost functions whose minima are known.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "latx_simulated_annealing.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

using namespace latx_simulated_annealing;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;

namespace {

File_List_Type lines_of(std::initializer_list<std::string> lines) {
  File_List_Type list;
  list.nlines = static_cast<int>(lines.size());
  // The list counts its lines from 1, hence the pre-increment in the loop; each line is brought to
  // a width of 256.
  list.line.allocate(latx::bounds{1, list.nlines});
  int i = 0;
  for (const std::string& l : lines) list.line(++i) = fit_width(l, 256);
  return list;
}

// A listing unit on a scratch file, read back as lines by close_and_read.
struct Listing {
  std::string file = suite_testing::scratch_file("anneal.out");
  // The unit number is fixed, so one Listing must be closed by close_and_read before the next is
  // constructed, as the tests with two searches do.
  int unit = 43;
  Listing() {
    runtime_units::open_options o;
    o.status = "replace";
    EXPECT_EQ(runtime_units::open(unit, file, o), 0);
  }
  std::vector<std::string> close_and_read() {
    // Closing comes first so that everything written has reached the file before it is read.
    runtime_units::close(unit);
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

// n parameters with limits lo..hi, step and condition, starting at start.
void set_vector(Anneal_State_Vector_Type& vs, int n, float lo, float hi, float step, int bcond, float start) {
  // The rows of limits are low, high and step, with one column per parameter.
  latx::barray1<int> bc(n);
  latx::barray2<float> limits(3, n);
  latx::barray1<std::string> names(n);
  latx::barray1<float> values(n);
  for (int i = 1; i <= n; ++i) {
    bc(i) = bcond;
    limits(1, i) = lo;
    limits(2, i) = hi;
    limits(3, i) = step;
    names(i) = "x" + std::to_string(i);
    values(i) = start;
  }
  Set_Anneal_State_Vector(n, bc, limits, names, values, vs);
}

// A bowl with its minimum 0 at (0.3, 0.6, 0.9, ...).
float bowl(std::span<const float> v, int n) {
  float c = 0.0f;
  for (int i = 0; i < n; ++i) {
    // For v = (0.5, 0.5) and n = 2 the cost is 100 * 0.04 + 100 * 0.01 = 5. Within limits 0 to 1
    // the minimum can be reached for at most three parameters, since the fourth would lie at 1.2.
    const float d = v[static_cast<std::size_t>(i)] - 0.3f * static_cast<float>(i + 1);
    c += 100.0f * d * d;
  }
  return c;
}

// Sets algorithm 0, in which the search replaces the given steps by the full ranges; tests that
// need the steps of set_vector change nalgor. Thermalization, acc_min, threshold and the kind of
// start keep the defaults of the type.
Anneal_Conditions_Type conditions(int num_temps, int nm_cycl, int num_conf, int seed) {
  Anneal_Conditions_Type c;
  c.T_ini = 5.0f;
  c.anneal = 0.9f;
  c.num_temps = num_temps;
  c.nm_cycl = nm_cycl;
  c.num_conf = num_conf;
  c.seed = seed;
  c.nalgor = 0;
  return c;
}

}  // namespace

TEST(AnnealConditions, ReadFromTheBlock) {
  Anneal_Conditions_Type c;
  Anneal_Error = false;
  // The block mixes what the reader must cope with: a threshold ahead of SIM_ANN, a trailing
  // comment after the cost name, and a second threshold whose value has to win.
  Read_Anneal_Conditions(lines_of({"THRESHOLD 3.0", "SIM_ANN", "COSTNAM My Cost  ! comment", "TEMPARM 10.0 0.8 40",
                                   "ALGOR_T 2 3 50 5 0.5", "THRESHOLD   12.0", "SEEDVAL 1234", "INITCON random"}),
                         c);
  EXPECT_FALSE(Anneal_Error);
  EXPECT_EQ(trim(c.cost_name), "My Cost");
  // The name is padded to a fixed 60 characters, which is why the comparison above trims it.
  EXPECT_EQ(c.cost_name.size(), 60u);
  EXPECT_FLOAT_EQ(c.T_ini, 10.0f);
  EXPECT_FLOAT_EQ(c.anneal, 0.8f);
  EXPECT_EQ(c.num_temps, 40);
  EXPECT_EQ(c.nalgor, 2);
  EXPECT_EQ(c.num_conf, 3);
  EXPECT_EQ(c.nm_cycl, 50);
  EXPECT_EQ(c.num_therm, 5);
  EXPECT_FLOAT_EQ(c.acc_min, 0.5f);
  EXPECT_FLOAT_EQ(c.threshold, 12.0f);
  EXPECT_EQ(c.seed, 1234);
  EXPECT_EQ(c.initial_conf, 0);
  // THRESHO and one blank: the value is read from column 10.
  Read_Anneal_Conditions(lines_of({"SIM_ANN", "THRESHO 12.0", "TEMPARM 5 0.9 3", "ALGOR_T 0 1 10 0 0.01", "INITCON"}),
                         c);
  // In "THRESHO 12.0" the digit 1 stands in column 9, so reading from column 10 yields 2.0. The
  // same c is reused, so a value left from the first block would show up as 12.
  EXPECT_FLOAT_EQ(c.threshold, 2.0f);
  // INITCON without a word selects the given configuration, replacing the 0 that "random" had set
  // before.
  EXPECT_EQ(c.initial_conf, 1);
}

// The cases are a keyword in lower case, conditions placed before SIM_ANN, a block without
// TEMPARM, and an ALGOR_T line with four values instead of five.
TEST(AnnealConditions, MissingPartsAreErrors) {
  struct Case {
    std::initializer_list<std::string> lines;
    const char* message;
  };
  const Case cases[] = {
      {{"sim_ann", "TEMPARM 5 0.9 3", "ALGOR_T 0 1 10 0 0.01"}, " => No Simulated Annealing conditions in input file"},
      {{"TEMPARM 5 0.9 3", "SIM_ANN"}, " => No Simulated Annealing conditions in input file"},
      {{"SIM_ANN", "ALGOR_T 0 1 10 0 0.01"},
       " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)"},
      {{"SIM_ANN", "TEMPARM 5 0.9 3", "ALGOR_T 0 1 10 0"},
       " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   "
       "num_therm)"},
  };
  for (const Case& c : cases) {
    Anneal_Conditions_Type cond;
    // The error flag is shared by the whole module, so it is cleared before each case; otherwise
    // one failure would make the next case pass.
    Anneal_Error = false;
    Read_Anneal_Conditions(lines_of(c.lines), cond);
    EXPECT_TRUE(Anneal_Error);
    EXPECT_EQ(trim(Anneal_Message), c.message);
  }
}

TEST(StateVectors, SetUpCheckAndBoundaries) {
  Anneal_State_Vector_Type vs;
  latx::barray1<int> bc(2);
  latx::barray2<float> limits(3, 2);
  latx::barray1<std::string> names(2);
  latx::barray1<float> values(2);
  // Twenty characters, to show the cut to 15. The second name is left empty and must come back as
  // 15 blanks.
  names(1) = "A_twenty_characters_";
  limits(1, 1) = 0.0f;
  limits(2, 1) = 1.0f;
  // Equal limits leave the second parameter no room to move; the check must turn its code to 0.
  limits(1, 2) = limits(2, 2) = 0.4f;
  Set_Anneal_State_Vector(2, bc, limits, names, values, vs);
  EXPECT_EQ(vs.name(1), "A_twenty_charac");
  EXPECT_EQ(vs.name(2), std::string(15, ' '));
  Anneal_Conditions_Type cond = conditions(1, 5, 1, 1);
  // Too small a factor is corrected to 0.9 rather than refused, which is why no error is expected.
  cond.anneal = 0.001f;
  Check_Anneal_Input(cond, vs);
  EXPECT_FALSE(Anneal_Error);
  EXPECT_FLOAT_EQ(cond.anneal, 0.9f);
  EXPECT_EQ(vs.code(2), 0);
  // The check also supplies a name built from the parameter number where none was given.
  EXPECT_EQ(vs.name(2), fit_width("Par_2", 15));
  // A single Monte Carlo cycle, unlike the small annealing factor, is refused with an error.
  cond.nm_cycl = 1;
  Check_Anneal_Input(cond, vs);
  EXPECT_TRUE(Anneal_Error);

  Anneal_Error = false;
  // One more than the 80 parameters allowed. The call must fail and leave vs as it was, hence the
  // NPAR of 2 expected afterwards.
  latx::barray1<int> many_bc(81);
  latx::barray2<float> many_limits(3, 81);
  latx::barray1<std::string> many_names(81);
  latx::barray1<float> many_values(81);
  Set_Anneal_State_Vector(81, many_bc, many_limits, many_names, many_values, vs);
  EXPECT_TRUE(Anneal_Error);
  EXPECT_EQ(trim(Anneal_Message), " => Too many parameters! Simulated Anneling module limited to   80 parameters");
  EXPECT_EQ(vs.NPAR, 2);

  latx::barray1<float> v(4), low(4), high(4);
  latx::barray1<int> b(4);
  // With limits 0 to 1, the first three values are periodic and the last is closed. A single
  // period is added or subtracted, so -1.5 becomes -0.5 and stays outside, while the closed 1.25
  // is set to the limit 1. The lower limits are not assigned and are expected to be zero.
  const float in[] = {-0.25f, 1.25f, -1.5f, 1.25f};
  for (int i = 1; i <= 4; ++i) {
    v(i) = in[i - 1];
    high(i) = 1.0f;
    b(i) = i <= 3 ? 1 : 0;
  }
  Apply_Boundary_Conditions(4, v, low, high, b);
  EXPECT_FLOAT_EQ(v(1), 0.75f);
  EXPECT_FLOAT_EQ(v(2), 0.25f);
  EXPECT_FLOAT_EQ(v(3), -0.5f);
  EXPECT_FLOAT_EQ(v(4), 1.0f);
}

TEST(LocalSearch, ReachesTheMinimumOfABowl) {
  Init_Random_Seed(std::array<int, 1>{77});
  std::array<float, np_sav> x{};
  // Both coordinates start 0.05 away from the minimum at (0.3, 0.6), which is a cost of 0.5.
  x[0] = 0.25f;
  x[1] = 0.65f;
  std::array<float, np_sav> low{}, high{};
  high.fill(2.0f);
  std::array<int, np_sav> bc{};
  int calls = 0;
  const Anneal_Cost_Proc cost = [&](std::span<const float> v, float& c) {
    ++calls;
    c = bowl(v, 2);
  };
  Anneal_State_Vector_Type vs;
  vs.NPAR = 2;
  // Deliberately far above the real starting cost, so the result can only come from evaluations
  // made by the search.
  float f = 999.0f;
  Local_Random_Search(cost, vs, x, f, low, high, bc);
  // A cost below 1e-4 means 100 * d * d < 1e-4, so each coordinate is within 0.001; the tolerance
  // of 0.002 below leaves a margin for rounding.
  EXPECT_LT(f, 1.0e-4f);
  EXPECT_NEAR(x[0], 0.3f, 2.0e-3f);
  EXPECT_NEAR(x[1], 0.6f, 2.0e-3f);
  // Bounds the number of evaluations, so a search that fails to stop is noticed.
  EXPECT_LT(calls, 10100);
}

TEST(SingleConfiguration, FindsTheMinimumReproducibly) {
  // Builds everything anew in each call, so the two runs share no input but the seed; what they
  // have in common must come from Simanneal_Gen reseeding and resetting its state.
  const auto run_once = [](std::vector<std::string>& out) {
    Anneal_State_Vector_Type vs;
    set_vector(vs, 3, 0.0f, 1.0f, 0.1f, 1, 0.5f);
    Anneal_Conditions_Type cond = conditions(30, 20, 1, 4321);
    // Corana's adaptation starting from the given step of 0.1 rather than from the full range.
    cond.nalgor = 1;
    const Anneal_Cost_Proc cost = [](std::span<const float> v, float& c) { c = bowl(v, 3); };
    Listing listing;
    Simanneal_Gen(cost, cond, vs, listing.unit, suite_testing::scratch_file("run"));
    out = listing.close_and_read();
    return vs;
  };
  std::vector<std::string> out1, out2;
  const Anneal_State_Vector_Type a = run_once(out1);
  const Anneal_State_Vector_Type b = run_once(out2);
  EXPECT_FALSE(Anneal_Error);
  // A cost below 0.05 puts each parameter within about 0.022 of its minimum, inside the 0.03
  // allowed in the loop below.
  EXPECT_LT(a.cost, 0.05f);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a.best_conf(i), 0.3f * static_cast<float>(i), 0.03f);
  EXPECT_EQ(out1, out2);  // same seed, same run
  // Exact equality is intended: the same sequence of draws must give the same floats, not just
  // close ones.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(a.best_conf(i), b.best_conf(i));
  // The temperatures fall by the annealing factor from T_ini.
  int found = 0;
  // The third temperature is 5 * 0.9 * 0.9 = 4.05. The total of 2 requires each line once, at the
  // very start of a listing line, leading blank included.
  for (const std::string& l : out1) {
    if (l.find(" => NT:   1 Temp:   5.000") == 0) ++found;
    if (l.find(" => NT:   3 Temp:   4.050") == 0) ++found;
  }
  EXPECT_EQ(found, 2);
  std::ifstream log(suite_testing::scratch_file("run") + ".anl");
  std::string header;
  std::getline(log, header);
  // Two blanks precede the name: one ends the header text, the other belongs to the default cost
  // name, since trim leaves leading blanks alone.
  EXPECT_EQ(header, "! Simulated Anneling Run with cost function:  Unnamed Cost Function");
}

TEST(SingleConfiguration, ClosedBoundsMoveByAtMostTheStep) {
  Anneal_State_Vector_Type vs;
  // From 0.5, fifty moves of at most 0.01 per parameter cannot pass the limits 0 and 1, so the
  // redraw over the whole range that closed limits use does not come into play.
  set_vector(vs, 2, 0.0f, 1.0f, 0.01f, 0, 0.5f);
  Anneal_Conditions_Type cond = conditions(5, 10, 1, 99);
  cond.nalgor = 2;  // constant steps of 0.01
  // Starts from the given 0.5 instead of a random point, which the initial value of previous
  // relies on.
  cond.initial_conf = 1;
  std::vector<float> jumps;
  std::array<float, 2> previous{0.5f, 0.5f};
  const Anneal_Cost_Proc cost = [&](std::span<const float> v, float& c) {
    float jump = 0.0f;
    for (std::size_t i = 0; i < 2; ++i) {
      // Compares with the preceding evaluation, not with the accepted state. After a rejection one
      // parameter returns and the next one moves, but each of them changes by no more than one
      // step.
      jump = std::max(jump, std::fabs(v[i] - previous[i]));
      previous[i] = v[i];
    }
    jumps.push_back(jump);
    c = bowl(v, 2);
  };
  Listing listing;
  Simanneal_Gen(cost, cond, vs, listing.unit);
  listing.close_and_read();
  // A full run makes 1 + 5 * 10 * 2 = 101 evaluations before the final one; the limit of 90 makes
  // sure that nearly all of them took place.
  ASSERT_GT(jumps.size(), 90u);
  // That evaluation may jump from the last trial to a configuration found much earlier, so the
  // step limit does not apply to it.
  jumps.pop_back();  // the final evaluation of the best configuration
  for (float j : jumps) EXPECT_LE(j, 0.0100001f);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_GE(vs.best_conf(i), 0.0f);
    EXPECT_LE(vs.best_conf(i), 1.0f);
  }
}

TEST(SingleConfiguration, MeanCostBelowThresholdIsPolished) {
  Anneal_State_Vector_Type vs;
  set_vector(vs, 2, 0.0f, 1.0f, 0.05f, 0, 0.5f);
  Anneal_Conditions_Type cond = conditions(5, 10, 1, 98);
  // Above any cost the bowl can take here: its largest value on 0 to 1 is 100 * (0.49 + 0.36) =
  // 85, at (1, 1). The first mean cost therefore triggers the local search.
  cond.threshold = 1000.0f;
  const Anneal_Cost_Proc cost = [](std::span<const float> v, float& c) { c = bowl(v, 2); };
  Listing listing;
  Simanneal_Gen(cost, cond, vs, listing.unit);
  const std::vector<std::string> out = listing.close_and_read();
  EXPECT_LT(vs.cost, 1.0e-3f);
  int temperatures = 0;
  bool polished = false;
  for (const std::string& l : out) {
    temperatures += l.find(" => NT:") == 0;
    polished = polished || l.find(" => Final configuration locally optimized.") == 0;
  }
  EXPECT_TRUE(polished);
  // A single temperature line shows that the loop was left right after the polishing, although
  // five temperatures were allowed.
  EXPECT_EQ(temperatures, 1);
}

TEST(MultiConfiguration, BestOfSeveralChainsAndRetirement) {
  Anneal_Multi_State_Vector_Type mvs;
  latx::barray1<int> bc(2);
  latx::barray2<float> limits(3, 2);
  latx::barray1<std::string> names(2);
  latx::barray1<float> values(2);
  // Lower limits and starting values are not assigned; the test counts on them being zero, which
  // gives a range of 0 to 1.
  for (int i = 1; i <= 2; ++i) {
    bc(i) = 1;
    limits(2, i) = 1.0f;
    limits(3, i) = 0.1f;
    names(i) = "p" + std::to_string(i);
  }
  // The 3 is the number of configurations and agrees with num_conf in the conditions.
  Set_Anneal_Multi_State_Vector(2, 3, bc, limits, names, values, mvs);
  Anneal_Conditions_Type cond = conditions(40, 20, 3, 555);
  cond.nalgor = 1;
  // A minimum acceptance of 2 percent, high enough for chains to be retired as the temperature
  // falls, which the search for "dead" in the listing confirms.
  cond.acc_min = 2.0f;
  const Anneal_Cost_Proc cost = [](std::span<const float> v, float& c) { c = bowl(v, 2); };
  Listing listing;
  SimAnneal_MultiConf(cost, cond, mvs, listing.unit);
  const std::vector<std::string> out = listing.close_and_read();
  EXPECT_FALSE(Anneal_Error);
  EXPECT_NEAR(mvs.best_conf(1), 0.3f, 0.03f);
  EXPECT_NEAR(mvs.best_conf(2), 0.6f, 0.03f);
  bool retired = false;
  for (const std::string& l : out) retired = retired || l.find("dead") != std::string::npos;
  EXPECT_TRUE(retired);

  // With a threshold above every cost each configuration is polished at the
  // first temperature and the run ends there.
  Set_Anneal_Multi_State_Vector(2, 3, bc, limits, names, values, mvs);
  cond = conditions(40, 5, 3, 556);
  // The bowl stays at or below 85 on this range, so every chain lies under the threshold from the
  // start.
  cond.threshold = 1.0e6f;
  Listing second;
  SimAnneal_MultiConf_LocOpt(cost, cond, mvs, second.unit);
  const std::vector<std::string> out2 = second.close_and_read();
  int polished = 0;
  int retired_lines = 0;
  bool converged = false;
  for (const std::string& l : out2) {
    polished += l.find("locally optimized (cost < Threshold)") != std::string::npos;
    retired_lines += l.find(" dead") != std::string::npos;
    converged = converged || l.find(" => Convergence reached") == 0;
  }
  EXPECT_GE(polished, 1);
  // One line for each of the three configurations, so none is retired twice and none is left
  // running.
  EXPECT_EQ(retired_lines, 3);
  EXPECT_TRUE(converged);
  // Ten times tighter than the 0.03 allowed for the search without polishing.
  EXPECT_NEAR(mvs.best_conf(1), 0.3f, 2.0e-3f);
}

TEST(Searches, NoParametersIsRefused) {
  // Left as constructed, without parameters. The search divides by their number, so the refusal
  // must come from the input check, ahead of the first cost evaluation and of any listing line.
  Anneal_State_Vector_Type vs;
  Anneal_Conditions_Type cond = conditions(1, 5, 1, 1);
  int calls = 0;
  const Anneal_Cost_Proc cost = [&](std::span<const float>, float& c) {
    ++calls;
    c = 0.0f;
  };
  Listing listing;
  Simanneal_Gen(cost, cond, vs, listing.unit);
  EXPECT_TRUE(Anneal_Error);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(listing.close_and_read().empty());
}

// A starting cost beyond the range of a real stops either search with its
// message before any line of the search is written (no "cost: NaN").
TEST(Searches, AStartingCostThatIsNotFiniteStopsBeforeAnyListing) {
  // NaN is returned from the very first call, so the starting configuration itself is refused.
  const Anneal_Cost_Proc nan_cost = [](std::span<const float>, float& c) { c = std::nanf(""); };
  Anneal_State_Vector_Type vs;
  set_vector(vs, 2, 0.0f, 1.0f, 0.05f, 0, 0.5f);
  Anneal_Conditions_Type cond = conditions(3, 5, 1, 7);
  Listing listing;
  Simanneal_Gen(nan_cost, cond, vs, listing.unit);
  EXPECT_TRUE(Anneal_Error);
  EXPECT_NE(Anneal_Message.find("The cost of the starting configuration is beyond the range of a real"),
            std::string::npos);
  // Also frees the unit, which the second Listing opens again.
  EXPECT_TRUE(listing.close_and_read().empty());

  Anneal_Multi_State_Vector_Type mvs;
  latx::barray1<int> bc(2);
  latx::barray2<float> limits(3, 2);
  latx::barray1<std::string> names(2);
  latx::barray1<float> values(2);
  for (int i = 1; i <= 2; ++i) {
    limits(2, i) = 1.0f;
    limits(3, i) = 0.1f;
    names(i) = "p" + std::to_string(i);
  }
  Set_Anneal_Multi_State_Vector(2, 2, bc, limits, names, values, mvs);
  cond = conditions(3, 5, 2, 8);
  Listing multi;
  SimAnneal_MultiConf(nan_cost, cond, mvs, multi.unit);
  EXPECT_TRUE(Anneal_Error);
  // With several configurations the message names the one that failed; with every cost NaN that is
  // the first.
  EXPECT_NE(Anneal_Message.find("The cost of the starting configuration 1 is beyond the range of a real"),
            std::string::npos);
  EXPECT_TRUE(multi.close_and_read().empty());
}

// Temperatures, counts and a seed too wide for their fields widen them: the
// listing of the conditions and of each temperature shows them whole.
TEST(SingleConfiguration, WideTemperaturesAndCountsAreWrittenWhole) {
  Anneal_State_Vector_Type vs;
  set_vector(vs, 2, 0.0f, 1.0f, 0.05f, 0, 0.5f);
  // The seed is the largest 32-bit signed integer, ten digits long.
  Anneal_Conditions_Type cond = conditions(2, 5, 1, 2147483647);
  cond.T_ini = 250000.0f;
  // Far more thermalization cycles than the 5 cycles of a temperature; the run is still expected
  // to finish without an error.
  cond.num_therm = 12345;
  const Anneal_Cost_Proc cost = [](std::span<const float> v, float& c) { c = bowl(v, 2); };
  Listing listing;
  Write_Anneal_Conditions(listing.unit, cond);
  Simanneal_Gen(cost, cond, vs, listing.unit);
  const std::vector<std::string> out = listing.close_and_read();
  EXPECT_FALSE(Anneal_Error);
  std::string all;
  for (const std::string& l : out) all += l + "\n";
  // A number that does not fit its Fortran-style field would appear as a row of asterisks; the
  // whole listing is attached to the failure message.
  EXPECT_EQ(all.find("**"), std::string::npos) << all;
  // The second temperature is 250000 * 0.9 = 225000. Both take ten characters in a field of eight,
  // so the text after them has to move to the right.
  for (const char* text : {" =>              Initial Temperature:  250000.000\n",
                           " =>   Number of thermalization cycles:  12345\n",
                           " =>     Initial Seed selected by user:  2147483647\n",
                           " => NT:   1 Temp: 250000.000 (%Acc):",
                           " => NT:   2 Temp: 225000.000 (%Acc):"})
    EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
}
