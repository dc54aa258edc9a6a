// Speed of the space-group construction: microseconds (processor time of
// the thread) per Set_SpaceGroup call by Hermann-Mauguin symbol over the 230
// groups (first setting of each number, one record reused as callers do):
// the first pass of the process, which writes every operator text, and the
// best of the later passes; then F d -3 m (order 192) and P 1 21/c 1 alone.
//
// Usage: bench_set_spacegroup [repetitions]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_symmetry_tables.h"

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Best of the repetitions, microseconds per construction.
double time_symbols(const std::vector<std::string>& symbols, int repetitions) {
  cs::Space_Group_Type g;
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    const double t0 = cpu_seconds();
    for (const std::string& s : symbols) cs::Set_SpaceGroup(s, g);
    best = std::min(best, (cpu_seconds() - t0) * 1e6 / static_cast<double>(symbols.size()));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  tables::set_spgr_info();
  std::vector<std::string> symbols;
  for (int n = 1; n <= 230; ++n)
    for (int h = 1; h <= tables::num_spgr_settings; ++h)
      if (tables::Spgr_Info(h).Spg_Num == n) {
        symbols.emplace_back(tables::Spgr_Info(h).Spg_HM);
        break;
      }
  std::printf("Set_SpaceGroup, %zu groups by symbol, first pass: %.1f us per group\n", symbols.size(),
              time_symbols(symbols, 1));
  std::printf("Set_SpaceGroup, %zu groups by symbol: %.1f us per group (best of %d)\n", symbols.size(),
              time_symbols(symbols, repetitions), repetitions);
  std::printf("Set_SpaceGroup, F d -3 m (order 192): %.1f us per group\n",
              time_symbols(std::vector<std::string>(50, "F d -3 m"), repetitions));
  std::printf("Set_SpaceGroup, P 1 21/c 1: %.1f us per group\n",
              time_symbols(std::vector<std::string>(200, "P 1 21/c 1"), repetitions));
  return 0;
}
