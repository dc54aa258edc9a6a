// The Monte Carlo search on lead sulphate with the lead atom's x as its
// parameter: the kept solutions in ascending RF2, the best one at the known
// site, the same seed giving the same trials, the listing and solution files.
#include <gtest/gtest.h>

#include <filesystem>

#include "montecarlo_search.h"
#include "search_common.h"
#include "search_test_support.h"

namespace {

namespace sc = search_common;
namespace cm = search_test::cm;
namespace wa = work_arrays;
using search_test::Search_Test;

class Montecarlo_Test : public Search_Test {
 protected:
  // The job as a Monte Carlo search (Cry 2) over the first limit, x of Pb.
  void set_up_montecarlo() {
    set_up_job([](std::string& t) {
      t.replace(t.find("   8   3   0   0   0   0\n!\n!Ipr"), 12, "   1   2   0");
      const std::size_t limits = t.find("   2      0.0000");
      t.replace(limits, std::string::npos,
                "! Nconfg   Nsolu  Num_Ref  Nscalef\n     300       4       0       1\n");
    });
    cm::Search.Seed_Table.fill(771);
  }
};

TEST_F(Montecarlo_Test, KeepsTheBestTrialsInOrderAndRepeatsWithTheSeed) {
  set_up_montecarlo();
  ASSERT_EQ(cm::Job_Options.Nre, 1);
  ASSERT_EQ(cm::Job_Options.Cry, 2);
  montecarlo_search::Montecarlo_Search(1);
  for (int s = 1; s < 4; ++s) EXPECT_LE(sc::BEST_RF(s), sc::BEST_RF(s + 1));
  EXPECT_LT(sc::BEST_RF(4), 1.0e20f);
  // the model holds solution 1, near the known site of the lead atom
  EXPECT_FLOAT_EQ(cm::Atoms(1).Atom_Par(1), wa::SOLUC(1, 1));
  EXPECT_LT(distance_from_known(1, 1), 0.005);
  EXPECT_LT(sc::BEST_RF(1), 5.0f);
  EXPECT_TRUE(std::filesystem::exists("pbso4.so4"));
  EXPECT_EQ(cm::Job_Options.Num_Ref, cm::Phase_Patterns(1, 1).Nref_Int);
  runtime_units::close(8);
  EXPECT_NE(search_test::read_file("pbso4.sum").find("=> BEST STARTING CONFIGURATIONS FOR PHASE:  1"),
            std::string::npos);

  const float first[2] = {sc::BEST_RF(1), sc::BEST_RF(4)};
  runtime_units::close_all_units();
  runtime_units::open(7, "pbso4.out", {.status = "replace", .action = "write"});
  runtime_units::open(8, "pbso4.sum", {.status = "replace", .action = "write"});
  set_up_montecarlo();
  cm::Job_Options.Cry = -2;  // the grid search draws the same trials
  montecarlo_search::Montecarlo_Search(1);
  EXPECT_FLOAT_EQ(sc::BEST_RF(1), first[0]);
  EXPECT_FLOAT_EQ(sc::BEST_RF(4), first[1]);
}

}  // namespace
