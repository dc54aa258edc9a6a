// Speed of the crystal structure factor, the inner loop of every refinement:
// nanoseconds per reflection x atom x operator, with and without the
// derivatives of every position, displacement and occupancy, for PbSO4
// (P n m a, 5 atoms, 4 operators of the reduced set) and for a cell of 100
// atoms in P m -3 m (24 operators), half of them anisotropic.
//
// Usage: bench_structure_factors [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "crystal_structure_factors.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "scattering_species.h"
#include "work_arrays.h"

namespace cm = control_model;

namespace {

using latx_math_3d::vec3;

// One atom as the tables below give it. occ is the occupancy scaled by site multiplicity over that
// of the general position: in P n m a the atoms at y = 0.25 lie on a mirror plane, 4 of 8
// positions, hence 0.5, while O3 is general and has 1.
struct Site {
  const char* label;
  const char* typ;
  vec3<float> x;
  float occ;
};

// Makes phase 1 an empty structure with this group and a right-angled cell; atom() then fills it,
// so this call has to come first.
void phase(const char* group, float a, float b, float c) {
  cm::Phase_Type& ph = cm::Phases(1);
  latx_crystallographic_symmetry::Set_SpaceGroup(group, ph.Space_Group);
  ph.Nsym = ph.Space_Group.Num_Red_Ops;
  ph.Cen = ph.Space_Group.Centre_Kind == 2 ? 2 : 1;
  // SFMULT counts the symmetry copies that the reduced operators leave out: Cen = 2 with one
  // lattice point gives 2, and F2MULT, its square, 4.
  ph.SFMULT = static_cast<float>(ph.Space_Group.Num_Latt * ph.Cen);
  ph.F2MULT = static_cast<int>(ph.SFMULT * ph.SFMULT);
  // Restarts the atom numbering, so the second structure overwrites the first from atom 1.
  ph.Nat = 0;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {90.0f, 90.0f, 90.0f}, cm::Cells.Phase_Cell(1));
  cm::Phase_Patterns(1, 1).Jtyp = 0;
}

// Appends an atom to phase 1. Only slots 1 to 5 are written; other slots keep what they held.
void atom(const Site& s, float biso) {
  const int g = ++cm::Phases(1).Nat;
  cm::Atom_Type& at = cm::Atoms(g);
  latx_string_utilities::assign_text(at.Atom, s.label);
  latx_string_utilities::assign_text(at.Typ, s.typ);
  for (int i = 1; i <= 3; ++i) at.Atom_Par(i) = s.x[i - 1];
  at.Atom_Par(4) = biso;
  at.Atom_Par(5) = s.occ;
}

// Every reflection 0 <= h, k, l with d >= dmin.
std::vector<vec3<float>> reflections(float dmin) {
  std::vector<vec3<float>> list;
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  // In a right-angled cell h reaches a / dmin at most, here 8.48 / 0.8 = 10.6 or 12 / 1.5 = 8, so
  // 30 cuts nothing off; a much larger cell or smaller dmin needs a higher bound.
  for (int h = 0; h <= 30; ++h)
    for (int k = 0; k <= 30; ++k)
      for (int l = 0; l <= 30; ++l) {
        const vec3<float> v{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        const float s = latx_reflections_utilities::hs_r(v, cell);
        // s is sin(theta)/lambda = 1/(2d), so d >= 0.8 becomes s <= 0.625. The origin, which has
        // no d, is left out; absences of the group are not tested.
        if ((h || k || l) && s <= 0.5f / dmin) list.push_back(v);
      }
  return list;
}

// Times the current structure twice over the same reflections, first without and then with refined
// parameters.
void measure(const char* name, float dmin, int repetitions) {
  const std::vector<vec3<float>> list = reflections(dmin);
  const cm::Phase_Type& ph = cm::Phases(1);
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  for (bool derivatives : {false, true}) {
    cm::Job_Options.NFREE = 0;
    int n = 0;
    for (int g = 1; g <= ph.Nat; ++g)
      for (int slot = 1; slot <= 5; ++slot) {
        // Each of the five slots gets its own parameter number: 25 for 5 atoms, 500 for 100, which
        // MaxPARAM must hold. Without derivatives n stays 0, and so does NFREE.
        cm::Atoms(g).Atom_Lcode(slot) = derivatives ? ++n : 0;
        cm::Atoms(g).Atom_Code(slot) = 1.0f;
      }
    cm::Job_Options.NFREE = n;
    double sum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repetitions; ++r)
      for (const vec3<float>& h : list) {
        // Recomputed inside the timed loop, so its cost is part of the printed time.
        const float s = latx_reflections_utilities::hs_r(h, cell);
        float F2 = 0.0f;
        crystal_structure_factors::Crystal_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s * s, F2);
        sum += F2;
      }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Starting from a double keeps the whole product out of integer arithmetic. One reflection
    // counts 5 x 4 = 20 terms for PbSO4 and 100 x 24 = 2400 for the large cell.
    const double terms = static_cast<double>(repetitions) * list.size() * ph.Nat * ph.Nsym;
    std::printf("%-34s %6zu reflections x %3d atoms x %2d operators, %s: %7.2f ns per term (%.3f s, check %.6g)\n",
                name, list.size(), ph.Nat, ph.Nsym, derivatives ? "with derivatives   " : "values only        ",
                1e9 * seconds / terms, seconds, sum);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 20;
  control_defaults::Reset_Control_Defaults();
  run_dimensions::MaxPOINT = 1000;
  run_dimensions::MaxREFLX = 100;
  run_dimensions::MaxPARAM = 600;
  run_dimensions::MaxOVERL = 10;
  work_arrays::Allocate_Work_Arrays();
  latx_atomic_tables::Fill_Xray_FF_Table();
  latx_atomic_tables::Fill_Anomalous_Table();

  phase("P n m a", 8.48f, 5.398f, 6.958f);
  const Site pbso4[] = {{"Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f}, {"S", "S", {0.063f, 0.25f, 0.686f}, 0.5f},
                        {"O1", "O", {-0.095f, 0.25f, 0.6f}, 0.5f},   {"O2", "O", {0.181f, 0.25f, 0.543f}, 0.5f},
                        {"O3", "O", {0.085f, 0.026f, 0.806f}, 1.0f}};
  for (const Site& s : pbso4) atom(s, 0.79f);
  scattering_species::Set_Scattering_Factors(1, 1, 5, 0, 3, 0);
  measure("PbSO4, P n m a", 0.8f, 40 * repetitions);

  phase("P m -3 m", 12.0f, 12.0f, 12.0f);
  // The fixed seed gives the same atoms on each run, so times and check values stay comparable.
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const char* types[] = {"Fe", "O", "Si", "Ca"};
  for (int j = 0; j < 100; ++j) atom({"X", types[j % 4], {u(random), u(random), u(random)}, 1.0f}, 0.5f);
  // The odd atoms, 50 in all, which are the Fe and Si ones because the types cycle by four.
  for (int g = 1; g <= 100; g += 2)
    for (int i = 13; i <= 15; ++i) cm::Atoms(g).Atom_Par(i) = 0.002f;
  scattering_species::Set_Scattering_Factors(1, 1, 100, 0, 3, 0);
  measure("100 atoms, P m -3 m", 1.5f, repetitions);
  return 0;
}
