// Times the calculator's reading and merging of a single-crystal reflection
// file of 1,000,000 reflections (SHELX format), written to a temporary
// directory first: every reflection of an orthorhombic cell up to a
// sin(theta)/lambda limit, in a shuffled order, each set of equivalents with
// one intensity and a small spread.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "runtime_format.h"

namespace cs = calc_state;
namespace cr = calc_reflections;

namespace {

constexpr int target = 1000000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_reflection_file";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  calc_shell::init_global_defaults();
  cs::current_cell.par = {20.0f, 25.0f, 30.0f, 90.0f, 90.0f, 90.0f};
  cs::current_wavelength = 0.71073f;
  calc_shell::flag("CELL") = calc_shell::flag("WAVE") = calc_shell::flag("SPGR") = true;
  cs::current_space_group_symbol = "P 21 21 21";
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21 21 21", cs::current_space_group);
  calc_geometry::volume_calculation("no_out");

  // Every reflection with sin(theta)/lambda up to smax, cut at the target count.
  const float smax = 1.26f;
  std::vector<std::array<int, 3>> list;
  const int hm = int(2 * smax * 20) + 1, km = int(2 * smax * 25) + 1, lm = int(2 * smax * 30) + 1;
  for (int h = -hm; h <= hm; ++h)
    for (int k = -km; k <= km; ++k)
      for (int l = -lm; l <= lm; ++l) {
        const float s2 = 0.25f * (h * h / 400.0f + k * k / 625.0f + l * l / 900.0f);
        if ((h || k || l) && s2 <= smax * smax) list.push_back({h, k, l});
      }
  std::mt19937 random(12345);
  std::shuffle(list.begin(), list.end(), random);
  list.resize(std::min<std::size_t>(list.size(), target));
  std::normal_distribution<float> spread(0.0f, 0.03f);
  {
    std::ofstream out("bench.hkl");
    for (const auto& r : list) {
      const float f2 = 100.0f + float((std::abs(r[0]) * 7 + std::abs(r[1]) * 11 + std::abs(r[2]) * 13) % 900);
      out << runtime_format::format_line("(3I4,2F8.2,I4)", r[0], r[1], r[2], f2 * (1.0f + spread(random)),
                                         std::sqrt(f2), 1)
          << '\n';
    }
  }
  cs::hkl_file.name = "bench.hkl";
  cs::hkl_file.hkl = true;
  calc_shell::flag("FILE") = true;
  cr::hkl_reflections = target;

  // The listings go to a discarded stream; the figures to the error stream.
  std::ostringstream discarded;
  std::streambuf* screen = std::cout.rdbuf(discarded.rdbuf());
  auto t0 = std::chrono::steady_clock::now();
  cr::allocate_HKL_arrays();
  cr::READ_AND_SORT_HKL("sort", "no_out");
  const double read_time = seconds_since(t0);
  t0 = std::chrono::steady_clock::now();
  cr::calcul_global_Rint("merge", "out");
  const double merge_time = seconds_since(t0);
  std::cout.rdbuf(screen);

  std::fprintf(stderr, "reflections read: %d (file of %zu lines)\n", cr::n_ref, list.size());
  std::fprintf(stderr, "read and store:   %.2f s\n", read_time);
  std::fprintf(stderr, "sort by theta, group, R_int, merge and completeness: %.2f s (R_int %.2f %%)\n", merge_time,
               cr::search_Rint);
  std::fprintf(stderr, "total:            %.2f s\n", read_time + merge_time);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return 0;
}
