// Speed of the global searches: cost evaluations per second of the
// simulated-annealing cost for PbSO4 integrated intensities (P n m a, the five
// atoms of the structure, X-rays, every reflection h, k, l >= 0 the group
// allows up to sin(theta)/lambda = 0.6), and of a whole annealing search of
// the x and z of the four atoms on the mirror planes (evaluations over the
// search's wall-clock time, listing and files included). A larger limit of
// sin(theta)/lambda gives a cost of much more work, whose reflections the
// cost shares out among threads (QUARVEL_THREADS sets their number).
//
// Usage: bench_search [evaluations [sin(theta)/lambda limit, default 0.6]]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "annealing_cost.h"
#include "control_defaults.h"
#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "search_common.h"
#include "simulated_annealing.h"
#include "work_arrays.h"

namespace cm = control_model;
namespace wa = work_arrays;
namespace sc = search_common;
using latx_math_3d::vec3;

namespace {

struct Site {
  const char* label;
  const char* typ;
  vec3<float> x;
  float occ;
};
constexpr Site Sites[5] = {{"Pb", "PB", {0.1882f, 0.25f, 0.1670f}, 0.5f},
                           {"S", "S", {0.0630f, 0.25f, 0.6860f}, 0.5f},
                           {"O1", "O", {-0.0950f, 0.25f, 0.6000f}, 0.5f},
                           {"O2", "O", {0.1810f, 0.25f, 0.5430f}, 0.5f},
                           {"O3", "O", {0.0850f, 0.0260f, 0.8060f}, 1.0f}};

// The PbSO4 phase with its integrated intensities; returns the reflection count.
int set_up(float s_max) {
  control_defaults::Reset_Control_Defaults();
  wa::Allocate_Work_Arrays();
  latx_atomic_tables::Fill_Periodic_Table();
  latx_atomic_tables::Fill_Xray_FF_Table();
  latx_atomic_tables::Fill_Anomalous_Table();
  cm::Job_Options.Codes_Decoded = true;
  cm::Job_Options.Nph = 1;
  cm::Phase_Type& ph = cm::Phases(1);
  latx_crystallographic_symmetry::Set_SpaceGroup("P n m a", ph.Space_Group);
  ph.Nsym = ph.Space_Group.Num_Red_Ops;
  ph.Cen = ph.Space_Group.Centre_Kind == 2 ? 2 : 1;
  ph.SFMULT = static_cast<float>(ph.Space_Group.Num_Latt * ph.Cen);
  ph.F2MULT = static_cast<int>(ph.SFMULT * ph.SFMULT);
  latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  latx_crystal_metrics::set_crystal_cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, cell);
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  kp.Irf = 4;
  kp.Prof_Par(1) = 1.0f;
  kp.Prof_Par(6) = cell.GR(1, 1), kp.Prof_Par(7) = cell.GR(2, 2), kp.Prof_Par(8) = cell.GR(3, 3);
  for (const Site& s : Sites) {
    const int g = ++ph.Nat;
    cm::Atom_Type& at = cm::Atoms(g);
    latx_string_utilities::assign_text(at.Atom, s.label);
    latx_string_utilities::assign_text(at.Typ, s.typ);
    for (int i = 1; i <= 3; ++i) at.Atom_Par(i) = s.x[i - 1];
    at.Atom_Par(4) = 0.79f;
    at.Atom_Par(5) = s.occ;
  }
  scattering_species::Set_Scattering_Factors(1, 1, ph.Nat, 0, 3, 0);
  int i = run_dimensions::MaxREFLX;
  const int hmax = static_cast<int>(2.0f * s_max * 8.482f) + 1, kmax = static_cast<int>(2.0f * s_max * 5.398f) + 1,
            lmax = static_cast<int>(2.0f * s_max * 6.959f) + 1;
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= kmax; ++k)
      for (int l = 0; l <= lmax; ++l) {
        if (h + k + l == 0) continue;
        const float ss = 0.25f * (kp.Prof_Par(6) * h * h + kp.Prof_Par(7) * k * k + kp.Prof_Par(8) * l * l);
        if (std::sqrt(ss) > s_max) continue;
        wa::IREFS(i, 1) = (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
        wa::ICOD(i, 1) = 1;
        wa::CORR(i, 1) = 1.0f;
        wa::SIGM(i, 1) = 1.0f;
        wa::REFS(i, 4, 1) = std::sqrt(ss);
        --i;
      }
  kp.Nref_Int = run_dimensions::MaxREFLX - i;
  // the observations: the intensities of the structure itself
  const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
  annealing_cost::Annealing_Form_Factor_Table(1, 1, 0, b.first_all, b.last);
  float cost = 0.0f;
  annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, 1.0f, cost);
  kp.SumF2 = 0.0f;
  for (int r = b.first_all; r <= b.last; ++r) wa::FOBS(r, 1) = wa::FF(r, 1), kp.SumF2 += wa::FF(r, 1);
  return kp.Nref_Int;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int evaluations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_search";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  runtime_units::open(7, "bench.out", {.status = "replace", .action = "write"});
  runtime_units::open(8, "bench.sum", {.status = "replace", .action = "write"});
  runtime_units::open(34, "bench.log", {.status = "replace", .action = "write"});
  run_messages::Message_Unit = 34;  // the search's messages to a log, not the screen
  const float s_max = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 0.6f;
  const int nref = set_up(s_max);
  const sc::Reflection_Block b = sc::Phase_Reflection_Block(1, 1);
  const float sum_obs = cm::Phase_Patterns(1, 1).SumF2;
  float cost = 0.0f, total = 0.0f;
  const auto t0 = std::chrono::steady_clock::now();
  for (int e = 0; e < evaluations; ++e) {
    cm::Atoms(1).Atom_Par(1) = 0.1882f + 1.0e-6f * (e % 7);
    annealing_cost::Annealing_Cost(1, 1, 0, b.last, b.first_all, sum_obs, cost);
    total += cost;
  }
  const double t = seconds_since(t0);
  std::printf("PbSO4 integrated intensities: %d reflections, 5 atoms, 4 operators of the reduced set\n", nref);
  std::printf("  annealing cost: %d evaluations in %.3f s = %.0f evaluations/s (%.2f us each; checksum %.3g)\n",
              evaluations, t, evaluations / t, 1.0e6 * t / evaluations, total);

  // a whole search of the 8 coordinates on the mirror planes
  cm::Job_Options.Nre = 8;
  const int slots[4][2] = {{1, 3}, {1, 3}, {1, 3}, {1, 3}};
  for (int a = 1; a <= 4; ++a)
    for (int c = 0; c < 2; ++c) {
      const int n = 2 * (a - 1) + c + 1;
      cm::Atoms(a).Atom_Lcode(slots[a - 1][c]) = n;
      cm::Atoms(a).Atom_Code(slots[a - 1][c]) = 1.0f;
      wa::ILI(n) = n, wa::NUMPAR(n) = 1, wa::VLIM1(n) = 0.0f, wa::VLIM2(n) = 1.0f, wa::DVX(n) = 0.1f, wa::JPOUT(n) = 1;
      latx_string_utilities::assign_text(wa::NAMPAR(n), "P" + std::to_string(n));
    }
  cm::Search.T_ini = 10.0f, cm::Search.Anneal = 0.85f, cm::Search.Accept = 0.003f;
  cm::Search.NumTemps = 100, cm::Search.NumThCyc = 2, cm::Search.Seed_Table.fill(4711);
  cm::Job_Options.Nconfg = 20, cm::Job_Options.Nsolu = 3, cm::Job_Options.Nscalef = 1;
  latx_string_utilities::assign_text(run_files::codfil, "bench");
  const auto t1 = std::chrono::steady_clock::now();
  simulated_annealing::Simulated_Annealing(1, 8);
  const double ts = seconds_since(t1);
  std::printf("  annealing search of 8 coordinates: %lld evaluations in %.3f s = %.0f evaluations/s, final cost %.3f\n",
              simulated_annealing::Cost_Evaluations, ts, simulated_annealing::Cost_Evaluations / ts,
              cm::Phase_Patterns(1, 1).R_Bragg);
  runtime_units::close_all_units();
  return 0;
}
