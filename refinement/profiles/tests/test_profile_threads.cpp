// The threads of the large patterns' passes: as many as the processors the
// process may run on (or QUARVEL_THREADS), and no more than the work in
// hand pays for, two pieces of it a thread at least.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "profile_calculation.h"

namespace pf = profile_calculation;

namespace {

// The threads that ran the chunks, and how many times each chunk ran.
struct Chunk_Record {
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::vector<int> runs;
};

void record(int chunk, void* context) {
  auto& r = *static_cast<Chunk_Record*>(context);
  const std::lock_guard<std::mutex> hold(r.lock);
  r.threads.insert(std::this_thread::get_id());
  ++r.runs[static_cast<std::size_t>(chunk)];
}

}  // namespace

TEST(Profile_Threads, ChunksTakeNoMoreThreadsThanHalfTheirNumber) {
  setenv("QUARVEL_THREADS", "8", 1);
  for (const auto& [chunks, most] : {std::pair{1, 1}, {3, 1}, {4, 2}, {9, 4}, {200, 8}}) {
    Chunk_Record r;
    r.runs.assign(static_cast<std::size_t>(chunks), 0);
    pf::Run_Chunks_On_Threads(chunks, record, &r);
    EXPECT_LE(static_cast<int>(r.threads.size()), most) << chunks << " chunks";
    for (int c = 0; c < chunks; ++c) EXPECT_EQ(r.runs[static_cast<std::size_t>(c)], 1) << "chunk " << c;
  }
  unsetenv("QUARVEL_THREADS");
}

// A process held to one processor (as taskset holds it) runs its passes on
// one thread; QUARVEL_THREADS still sets the number.
TEST(Profile_Threads, ThreadsFollowTheProcessorsTheProcessMayRunOn) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  unsetenv("QUARVEL_THREADS");
  EXPECT_EQ(pf::Point_Threads(), 1);
  setenv("QUARVEL_THREADS", "3", 1);
  EXPECT_EQ(pf::Point_Threads(), 3);
  unsetenv("QUARVEL_THREADS");
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(pf::Point_Threads(), CPU_COUNT(&saved));
}
