#include "reflection_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "crystal_structure_factors.h"
#include "profile_calculation.h"

namespace reflection_threads {

void For_Each_Reflection(int first, int last, long work, const std::function<void(int)>& body) {
  const int count = last - first + 1;
  if (count <= 0) return;
  const int blocks = (count + Block_Reflections - 1) / Block_Reflections;
  // each thread at least half the threshold's work, so that it earns its start
  const long shares = std::max(1L, work / std::max(1L, Shared_Work_Terms / 2));
  const int threads = work < Shared_Work_Terms
                          ? 1
                          : static_cast<int>(std::min<long>({profile_calculation::Point_Threads(), blocks, shares}));
  if (threads <= 1) {
    for (int i = last; i >= first; --i) body(i);
    return;
  }
  std::atomic<int> next_block{0};
  const auto run = [&] {
    for (int b = next_block++; b < blocks; b = next_block++) {
      const int top = last - b * Block_Reflections, bottom = std::max(first, top - Block_Reflections + 1);
      for (int i = top; i >= bottom; --i) body(i);
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  // a helper lives for this call alone: the sums kept between calls are the calling thread's
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&] {
      crystal_structure_factors::Keep_No_Sums_On_This_Thread();
      run();
    });
  run();
  for (std::thread& t : helpers) t.join();
}

}  // namespace reflection_threads
