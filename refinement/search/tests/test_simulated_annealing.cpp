// The simulated-annealing search on lead sulphate: from random positions of
// the four atoms on the mirror planes it finds the known structure (cost at
// the known minimum, atoms at their known positions up to the symmetry of
// their sites), a fixed seed repeats the search move for move, and the files,
// listing and phase blocks it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "annealing_cost.h"
#include "best_configurations.h"
#include "search_common.h"
#include "search_test_support.h"
#include "simulated_annealing.h"

namespace {

namespace sa = simulated_annealing;
namespace sc = search_common;
using search_test::Search_Test;
using search_test::cm::Atoms;
using search_test::cm::Job_Options;

class Annealing_Test : public Search_Test {};

TEST_F(Annealing_Test, KnownStructureIsTheMinimumOfTheCost) {
  set_up_job();
  put_known_structure();
  const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
  annealing_cost::Annealing_Form_Factor_Table(1, 1, 0, b.first_all, b.last);
  float cost = -1.0f;
  annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, search_test::cm::Phase_Patterns(1, 1).SumF2, cost);
  EXPECT_LT(cost, 0.01f);
  Atoms(1).Atom_Par(1) += 0.02f;
  annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, search_test::cm::Phase_Patterns(1, 1).SumF2, cost);
  EXPECT_GT(cost, 3.0f);
}

TEST_F(Annealing_Test, FindsTheKnownStructureFromRandomPositions) {
  set_up_job();
  sa::Simulated_Annealing(1, Job_Options.Nre);
  const float final_cost = search_test::cm::Phase_Patterns(1, 1).R_Bragg;
  EXPECT_LT(final_cost, 0.5f);
  EXPECT_LE(sc::BEST_RF(1), sc::BEST_RF(2));
  EXPECT_LE(sc::BEST_RF(2), sc::BEST_RF(3));
  EXPECT_TRUE(known_up_to_origin(0.01));
  EXPECT_EQ(Job_Options.Num_Ref, search_test::cm::Phase_Patterns(1, 1).Nref_Int);  // 0 replaced by NREF
}

TEST_F(Annealing_Test, SameSeedRepeatsEveryMoveAndTheFilesHoldTheSchedule) {
  const auto short_run = [](std::string& t) {
    t.replace(t.find("      100        2        0         4711"), 39, "        3        2        0         4711");
  };
  std::string cfg[2], anl[2];
  for (int run = 0; run < 2; ++run) {
    set_up_job(short_run);
    sa::Simulated_Annealing(1, Job_Options.Nre);
    cfg[run] = search_test::read_file("pbso4.cfg");
    anl[run] = search_test::read_file("pbso4.anl");
  }
  EXPECT_EQ(cfg[0], cfg[1]);
  EXPECT_EQ(anl[0], anl[1]);
  // a line per cycle (20 per temperature) and per temperature, under the title and the phase headings
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  EXPECT_EQ(lines(cfg[0]), 2 + 3 * 20);
  EXPECT_EQ(lines(anl[0]), 3 + 3);
  EXPECT_EQ(anl[0].substr(0, anl[0].find('\n')), "! Simulated Anneling Run from Quarvel 2000");
  EXPECT_NE(anl[0].find("! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp     X_Pb      Z_Pb      X_S"),
            std::string::npos);
  EXPECT_NE(anl[0].find("\n   1   10.0000"), std::string::npos);  // the first temperature is T_ini
  EXPECT_NE(anl[0].find("\n   2    8.5000"), std::string::npos);  // then Anneal T_ini
  runtime_units::close(7);
  const std::string listing = search_test::read_file("pbso4.out");
  EXPECT_NE(listing.find(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);
  EXPECT_NE(listing.find(" => NT:   3 Temp:  7.2250"), std::string::npos);
  EXPECT_NE(listing.find(" -> Configuration parameters (    66 reflections):"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("pbso4.so3"));
}

TEST_F(Annealing_Test, StartFromTheControlFileValues) {
  set_up_job([](std::string& t) {
    t.replace(t.find("      100        2        0         4711"), 39, "        1        2        1         4711");
  });
  put_known_structure();
  sa::Simulated_Annealing(1, Job_Options.Nre);
  runtime_units::close(7);
  // the known positions were the start: its cost is the first kept one unless a better one was met
  const std::string listing = search_test::read_file("pbso4.out");
  EXPECT_NE(listing.find(" => Initial configuration cost:     0.00"), std::string::npos);
  EXPECT_LT(sc::BEST_RF(1), 0.01f);
}

TEST_F(Annealing_Test, SettingsWithoutACountedCycleStopTheRun) {
  // NCyclM 2 with NumThCyc 2 leaves no cycle for the statistics: refused, the run ends as failed
  set_up_job([](std::string& t) { t.replace(t.find("      20       3       0       1       0"), 40, "       2      12       0       1       0"); });
  EXPECT_EQ(Job_Options.Nsolu, 12);
  EXPECT_EXIT(sa::Simulated_Annealing(1, Job_Options.Nre), testing::ExitedWithCode(1), "");
}

}  // namespace
