// Speed of the distance searches: milliseconds (processor time of the
// thread) per call of Calc_Distances_Angles and Calc_Distances_Angles_Sigma
// (stored, not listed, no angles) and Calc_Coordination_All for 200 atoms in P 1 21/c 1 (a = 19.0,
// b = 20.0, c = 21.0 A, beta = 100 degrees, 800 atoms in the cell) with
// dmax = 3.5 A, atoms at pseudo-random positions that keep 1.2 A apart; the
// count of neighbours found is printed with each figure; the searches are
// timed again with the atoms moved two cells along a. Writes the atoms to
// bench_distances_atoms.txt (x y z per line) for the peer script.
//
// Usage: bench_distances [repetitions]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"

namespace cm = latx_crystal_metrics;
namespace cs = latx_crystallographic_symmetry;
namespace lg = latx_geometry;
using latx_math_3d::vec3;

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

int neighbours_found(int natoms) {
  int n = 0;
  for (int i = 1; i <= natoms; ++i) n += lg::Coordination_Info.Neighbour_Count(i);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  constexpr int natoms = 200;
  constexpr float dmax = 3.5f;
  cm::Cell_Type cell;
  cm::set_crystal_cell({19.0f, 20.0f, 21.0f}, {90.0f, 100.0f, 90.0f}, cell);
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup("P 1 21/c 1", g);
  latx_atoms::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(natoms, atoms);
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Positions drawn until each keeps 1.2 A from those before it (in the asymmetric unit only).
  std::vector<vec3<float>> placed;
  while (static_cast<int>(placed.size()) < natoms) {
    const vec3<float> x{unit(random), unit(random), unit(random)};
    bool clear = true;
    for (const vec3<float>& p : placed) {
      vec3<float> d{};
      for (int l = 0; l < 3; ++l) d[l] = (x[l] - p[l]) - std::round(x[l] - p[l]);
      const float a = d[0] * 19.0f, b = d[1] * 20.0f, c = d[2] * 21.0f;
      if (a * a + b * b + c * c < 1.44f) clear = false;
    }
    if (clear) placed.push_back(x);
  }
  std::FILE* out = std::fopen("bench_distances_atoms.txt", "w");
  for (int i = 1; i <= natoms; ++i) {
    latx_atoms::Atom_Record_Type& a = atoms.atoms(i);
    a.label = "C" + std::to_string(i);
    a.label.resize(20, ' ');
    a.chem_symbol = "C";
    a.x = placed[static_cast<std::size_t>(i - 1)];
    a.occ = 1.0f;
    if (out) std::fprintf(out, "%.6f %.6f %.6f\n", a.x[0], a.x[1], a.x[2]);
  }
  if (out) std::fclose(out);
  int slots = 0;
  lg::Allocate_Coordination_Info(natoms, g.Multiplicity, dmax, slots);
  const std::pair<const char*, std::function<void()>> searches[] = {
      {"Calc_Distances_Angles", [&] { lg::Calc_Distances_Angles(dmax, 0.0f, cell, g, atoms); }},
      {"Calc_Distances_Angles_Sigma", [&] { lg::Calc_Distances_Angles_Sigma(dmax, 0.0f, cell, g, atoms); }},
      {"Calc_Coordination_All", [&] { lg::Calc_Coordination_All(slots, dmax, cell, g, atoms); }}};
  // The atoms as placed, then two cells along a from the cell: the same
  // neighbours, to be found as fast.
  for (const char* placement : {"", " 2 cells along a"}) {
    for (const auto& [name, search] : searches) {
      const double t = best_ms(repetitions, search);
      std::printf("%s, %d atoms%s, dmax %.1f A: %d neighbours, %.2f ms\n", name, natoms, placement, dmax,
                  neighbours_found(natoms), t);
    }
    for (int i = 1; i <= natoms; ++i) atoms.atoms(i).x[0] += 2.0f;
  }
  return 0;
}
