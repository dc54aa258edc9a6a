// The annealing cost shares the reflections of a large phase among threads:
// the values of every reflection, the cost and a whole search are the same,
// bit for bit, on one thread and on several, by the cost routine itself and
// through qvrun.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "annealing_cost.h"
#include "montecarlo_search.h"
#include "reflection_threads.h"
#include "runtime_system.h"
#include "search_common.h"
#include "search_test_support.h"

namespace {

namespace sc = search_common;
namespace rt = reflection_threads;
using search_test::Search_Test;
using search_test::cm::Atoms;
using search_test::wa::FF;

// The number of threads for the run, and the threshold of shared work, for one scope.
class Threads_For {
 public:
  Threads_For(const char* threads, long shared_work) : saved_(rt::Shared_Work_Terms) {
    setenv("QUARVEL_THREADS", threads, 1);
    rt::Shared_Work_Terms = shared_work;
  }
  ~Threads_For() {
    unsetenv("QUARVEL_THREADS");
    rt::Shared_Work_Terms = saved_;
  }
  Threads_For(const Threads_For&) = delete;
  Threads_For& operator=(const Threads_For&) = delete;

 private:
  long saved_;
};

class Search_Threads : public Search_Test {};

TEST_F(Search_Threads, CostAndValuesDoNotDependOnTheThreadCount) {
  set_up_job();
  Atoms(1).Atom_Par(1) += 0.031f, Atoms(3).Atom_Par(3) -= 0.017f;  // off the minimum
  const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
  annealing_cost::Annealing_Form_Factor_Table(1, 1, 0, b.first_all, b.last);
  // The cost scales the pattern to the observations in place: each evaluation starts from the same scale.
  const latx::barray1<float> scale = search_test::cm::Phase_Patterns(1, 1).Prof_Par;
  const auto evaluate = [&](const char* threads, long shared_work, std::vector<float>& values) {
    const Threads_For scope(threads, shared_work);
    search_test::cm::Phase_Patterns(1, 1).Prof_Par = scale;
    for (int i = b.first_all; i <= b.last; ++i) FF(i, 1) = -1.0f;
    float cost = -1.0f;
    annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, search_test::cm::Phase_Patterns(1, 1).SumF2, cost);
    values.clear();
    for (int i = b.first_all; i <= b.last; ++i) values.push_back(FF(i, 1));
    return cost;
  };
  std::vector<float> single, shared;
  const float serial = evaluate("1", 1L << 40, single);  // the loop of the calling thread alone
  EXPECT_GT(serial, 3.0f);
  ASSERT_GT(single.size(), 2u * rt::Block_Reflections);
  for (const char* threads : {"1", "2", "3", "8"}) {
    const float cost = evaluate(threads, 0, shared);
    EXPECT_EQ(std::memcmp(&cost, &serial, sizeof cost), 0) << threads << " threads: " << cost << " " << serial;
    ASSERT_EQ(shared.size(), single.size());
    EXPECT_EQ(std::memcmp(shared.data(), single.data(), single.size() * sizeof(float)), 0) << threads << " threads";
  }
}

// The Monte Carlo search over x of the lead atom (its fixed seed) keeps the
// same solutions when its trials are evaluated on threads.
TEST_F(Search_Threads, MonteCarloSolutionsDoNotDependOnTheThreadCount) {
  std::vector<float> kept[2];
  for (int run = 0; run < 2; ++run) {
    const Threads_For scope(run == 0 ? "1" : "8", run == 0 ? 1L << 40 : 0);
    runtime_units::close_all_units();
    runtime_units::open(7, "pbso4.out", {.status = "replace", .action = "write"});
    runtime_units::open(8, "pbso4.sum", {.status = "replace", .action = "write"});
    set_up_job([](std::string& t) {
      t.replace(t.find("   8   3   0   0   0   0\n!\n!Ipr"), 12, "   1   2   0");
      t.replace(t.find("   2      0.0000"), std::string::npos,
                "! Nconfg   Nsolu  Num_Ref  Nscalef\n      60       4       0       1\n");
    });
    search_test::cm::Search.Seed_Table.fill(771);
    montecarlo_search::Montecarlo_Search(1);
    for (int s = 1; s <= 4; ++s) kept[run].push_back(search_common::BEST_RF(s));
    for (int s = 1; s <= 4; ++s) kept[run].push_back(search_test::wa::SOLUC(1, s));
  }
  EXPECT_LT(kept[0][0], 1.0e20f);
  ASSERT_EQ(kept[0].size(), kept[1].size());
  EXPECT_EQ(std::memcmp(kept[0].data(), kept[1].data(), kept[0].size() * sizeof(float)), 0);
}

// A short search of a phase large enough for the cost to share its
// reflections: qvrun writes the same files on one thread and on eight.
TEST_F(Search_Threads, QvrunSearchIsTheSameOnOneAndEightThreads) {
  set_up_job(
      [](std::string& t) {
        t.replace(t.find("      100        2        0         4711"), 39, "        1        1        0         4711");
        t.replace(t.find("      20       3       0       1       0"), 39, "       3       3       0       1       0");
      },
      1.0f);
  const int terms = search_test::cm::Phase_Patterns(1, 1).Nref_Int * 4 * search_test::cm::Phases(1).Nsym;
  ASSERT_GE(terms, rt::Shared_Work_Terms) << "the phase must be large enough to share its reflections";
  const std::string control = search_test::read_file("pbso4.pcr");
  std::string files[2][3];
  for (int run = 0; run < 2; ++run) {
    search_test::write_file("pbso4.pcr", control);
    setenv("QUARVEL_THREADS", run == 0 ? "1" : "8", 1);
    int status = -1;
    EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
    unsetenv("QUARVEL_THREADS");
    ASSERT_EQ(status, 0) << search_test::read_file("screen.log");
    files[run][0] = search_test::read_file("pbso4.pcr");
    files[run][1] = search_test::read_file("pbso4.cfg");
    files[run][2] = search_test::read_file("pbso4.anl");
  }
  EXPECT_FALSE(files[0][1].empty());
  for (int f = 0; f < 3; ++f) EXPECT_EQ(files[0][f], files[1][f]) << f;
}

}  // namespace
