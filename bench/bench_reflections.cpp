// Speed of reflection generation: milliseconds (processor time of the
// thread) per call of hkl_uni_reflect (unique reflections with their
// multiplicities, sorted by s), hkl_gen and hkl_gen_sxtal_reflection, for
// P 1 21/c 1 (a = 7.1, b = 9.3, c = 11.2 A, beta = 103.5 degrees) and
// F d -3 m (a = 10.0 A) to d = 0.7 A, with and without Friedel's law, into
// arrays sized as the refinement sizes them.
//
// Usage: bench_reflections [repetitions]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"

namespace cm = latx_crystal_metrics;
namespace cs = latx_crystallographic_symmetry;
namespace ru = latx_reflections_utilities;

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double best_ms(int repetitions, const std::function<void()>& run) {
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    const double t0 = cpu_seconds();
    run();
    best = std::min(best, (cpu_seconds() - t0) * 1e3);
  }
  return best;
}

void measure(const char* symbol, float a, float b, float c, float beta, int repetitions) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({a, b, c}, {90.0f, beta, 90.0f}, cell);
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(symbol, g);
  const float smax = 0.5f / 0.7f;
  // The arrays sized as the refinement sizes them: the estimated count and a margin.
  const int estimate = ru::get_maxnumref(smax, cell.volume);
  latx::barray1<ru::Reflect_Type> list(latx::bounds{1, estimate + 64});
  latx::barray1<ru::Reflect_Type> sphere(latx::bounds{1, 2 * estimate + 64});
  int num = 0;
  for (bool friedel : {true, false}) {
    const double t = best_ms(repetitions, [&] { ru::hkl_uni_reflect(cell, g, friedel, 0.0f, smax, "s", num, list); });
    std::printf("%-12s hkl_uni_reflect friedel=%d: %6d reflections %8.2f ms\n", symbol, friedel, num, t);
  }
  double t = best_ms(repetitions, [&] { ru::hkl_gen(cell, g, true, 0.0f, smax, num, list); });
  std::printf("%-12s hkl_gen:                  %6d reflections %8.2f ms\n", symbol, num, t);
  t = best_ms(repetitions, [&] { ru::hkl_gen_sxtal_reflection(cell, g, 0.0f, smax, num, sphere); });
  std::printf("%-12s hkl_gen_sxtal_reflection: %6d reflections %8.2f ms\n", symbol, num, t);
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  measure("P 1 21/c 1", 7.1f, 9.3f, 11.2f, 103.5f, repetitions);
  measure("F d -3 m", 10.0f, 10.0f, 10.0f, 90.0f, repetitions);
  return 0;
}
