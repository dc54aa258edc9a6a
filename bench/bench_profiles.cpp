// Benchmark of the profile calculation: one cycle's calculated pattern with
// its derivatives and normal equations, on a PbSO4-sized neutron pattern
// (2681 points, about 200 reflections, 27 refined parameters) and on a large
// pattern (150000 points, 8000 reflections, 460 refined parameters), for the
// general routine pair (profile 7) and the optimised pairs; the cycle as the
// refinement takes it (the cheaper route of the normal equations) and by
// either route, with the difference of their normal equations.
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "profile_arrays.h"
#include "profile_calculation.h"
#include "run_dimensions.h"
#include "scattering_species.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pf = profile_calculation;

struct Case {
  const char* name;
  int points, reflections, atoms, parameters;
  float t0, t1;
};

// Phase 1 of P n m a with the cell of PbSO4 (a multiple for the large case),
// atoms at general positions, profile code npr; the reflections of largest d
// inside the range.
void build(const Case& c, int npr) {
  control_defaults::Reset_Control_Defaults();
  run_dimensions::MaxPOINT = c.points + 10;
  run_dimensions::MaxREFLX = c.reflections + 10;
  run_dimensions::MaxPARAM = c.parameters + 2;
  run_dimensions::MaxOVERL = 2024;
  run_dimensions::NUM_PATT = 1;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  cm::Job_Options.Nph = 1;
  cm::Phase_Type& ph = cm::Phases(1);
  latx_crystallographic_symmetry::Set_SpaceGroup("P n m a", ph.Space_Group);
  ph.Nsym = ph.Space_Group.Num_Red_Ops;
  ph.Cen = 2;
  ph.SFMULT = 2.0f, ph.F2MULT = 4;
  const bool large = c.reflections > 1000;
  const float scale = large ? 3.6f : 1.0f;
  const float a = 8.48f * scale, b = 5.40f * scale, cc = 6.96f * scale;
  latx_crystal_metrics::set_crystal_cell({a, b, cc}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
  const char* species[] = {"Pb", "S", "O"};
  for (int j = 1; j <= c.atoms; ++j) {
    cm::Atom_Type& atom = cm::Atoms(j);
    const std::string s = species[std::min(j - 1, 2)];
    atom.Atom = (s + std::to_string(j) + "      ").substr(0, 6);
    atom.Typ = (s + "    ").substr(0, 4);
    atom.Atom_Par(1) = 0.1f + 0.37f * std::fmod(0.618f * j, 1.0f);
    atom.Atom_Par(2) = 0.05f + 0.41f * std::fmod(0.414f * j, 1.0f);
    atom.Atom_Par(3) = 0.2f + 0.33f * std::fmod(0.732f * j, 1.0f);
    atom.Atom_Par(4) = 0.8f, atom.Atom_Par(5) = 1.0f;
  }
  ph.Nat = c.atoms;
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  kp.Cont = 1, kp.Npr = npr, kp.Jtyp = 1;
  latx::barray1<float>& P = kp.Prof_Par;
  P(1) = 1.0f, P(3) = 0.15f, P(4) = -0.4f, P(5) = 0.35f, P(15) = 0.05f, P(16) = 0.02f, P(17) = 0.5f;
  if (large) P(3) = 2e-4f, P(4) = -1e-4f, P(5) = 1e-4f, P(15) = 1e-3f, P(16) = 1e-3f;  // sharp lines of a fine scan
  P(6) = 1 / (a * a), P(7) = 1 / (b * b), P(8) = 1 / (cc * cc), P(14) = 0.03f;
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.Uni = 0, pat.Job = 1, pat.Lambda(1) = 1.909f, pat.Wdt = 8.0f, pat.AsyLim = 40.0f;
  pat.Thmin = c.t0, pat.Thmax = c.t1, pat.Step = (c.t1 - c.t0) / (c.points - 1), pat.ConstStep = 1, pat.NPTS = c.points;
  for (int i = 1; i <= c.points; ++i) {
    wa::TXV(i, 1) = c.t0 + pat.Step * (i - 1);
    wa::Y(i, 1) = 500.0f, wa::VAR(i, 1) = 500.0f, wa::BK(i, 1) = 100.0f, wa::IWW(i, 1) = 1;
  }
  latx_atomic_tables::Fill_Periodic_Table();
  scattering_species::Set_Scattering_Factors(1, 1, c.atoms, 0, 0, 1);
  struct R {
    float tt;
    int h, k, l;
  };
  std::vector<R> list;
  const int hmax = 40;
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= hmax; ++k)
      for (int l = 0; l <= hmax; ++l) {
        const float s = pat.Lambda(1) * std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (cc * cc)) / 2;
        if (h + k + l == 0 || s >= 1.0f) continue;
        const float tt = 2.0f * std::asin(s) * 57.29578f;
        if (tt > c.t0 && tt < c.t1) list.push_back({tt, h, k, l});
      }
  std::sort(list.begin(), list.end(), [](const R& x, const R& y) { return x.tt < y.tt; });
  if (static_cast<int>(list.size()) > c.reflections) {  // every m-th reflection, over the whole range
    std::vector<R> kept;
    const double m = static_cast<double>(list.size()) / c.reflections;
    for (int n = 0; n < c.reflections; ++n) kept.push_back(list[static_cast<std::size_t>(n * m)]);
    list.swap(kept);
  }
  for (std::size_t n = 0; n < list.size(); ++n) {
    const int m = static_cast<int>(n) + 1;
    wa::IREFS(m, 1) = pa::Encode_Reflection(1, 1, {list[n].h, list[n].k, list[n].l});
    wa::REFS(m, 1, 1) = 0.3f, wa::REFS(m, 2, 1) = list[n].tt, wa::REFS(m, 3, 1) = 1.0f;
  }
  kp.Nref = static_cast<int>(list.size());
  // Refined: scale, U, V, W, X, Y, Shape1, three cell terms, Asy1, zero, then atom x, y, z, Biso.
  int k = 0;
  for (int slot : {1, 3, 4, 5, 15, 16, 17, 6, 7, 8, 14}) kp.Prof_Lcode(slot) = ++k;
  pat.Glb_Lcode(1) = ++k;
  for (int j = 1; j <= c.atoms && k < c.parameters; ++j)
    for (int s = 1; s <= 4 && k < c.parameters; ++s) cm::Atoms(j).Atom_Lcode(s) = ++k, cm::Atoms(j).Atom_Code(s) = 1;
  for (int m = 0; k < c.parameters; ++m) pat.Glb_Lcode(14 + m) = ++k;  // background polynomial
  cm::Job_Options.NFREE = k;
  pa::Set_Background_Flags();
  // The generator's widths are the starting ones; the windows follow the
  // widths of a first pass, as the ordering of every cycle (Ias 1) has them.
  pf::Order_Contributing_Reflections(1);
  bool g = false, l = false;
  pf::Cw_Pattern_Pass(1, g, l);
  pf::Order_Contributing_Reflections(1);
}

// Seconds of CPU of this thread: on a shared machine the wall time also
// counts the other work.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The normal matrix and vector of one pass by the route given (upper
// triangle, column-major), and the largest difference between two of them,
// each element relative to sqrt(N_kk N_ll) and each vector entry to its norm.
struct Normal {
  std::vector<double> matrix, vector;
};
Normal normal_equations(pa::Normal_Route route) {
  const int n = cm::Job_Options.NFREE;
  Normal e{std::vector<double>(static_cast<std::size_t>(n) * n, 0.0), std::vector<double>(n, 0.0)};
  pa::Normal_Route_Choice = route;
  pa::Reflection_Route_Allowed = true;
  pa::Clear_Normal_Equations();
  bool g = false, l = false;
  pf::Cw_Pattern_Pass(1, g, l);
  pa::Absorb_Normal_Equations(e.matrix.data(), n, e.vector.data());
  pa::Normal_Route_Choice = pa::Normal_Route::automatic;
  pa::Reflection_Route_Allowed = false;
  return e;
}
double largest_difference(const Normal& a, const Normal& b) {
  const std::size_t n = a.vector.size();
  double worst = 0.0, norm = 0.0;
  for (std::size_t k = 0; k < n; ++k) norm = std::max(norm, std::abs(a.vector[k]));
  for (std::size_t l = 0; l < n; ++l) {
    for (std::size_t k = 0; k <= l; ++k) {
      const double s = std::sqrt(std::abs(a.matrix[k * n + k] * a.matrix[l * n + l]));
      if (s > 0.0) worst = std::max(worst, std::abs(a.matrix[l * n + k] - b.matrix[l * n + k]) / s);
    }
    if (norm > 0.0) worst = std::max(worst, std::abs(a.vector[l] - b.vector[l]) / norm);
  }
  return worst;
}

// The mean cycle (CPU time) of the fastest of several batches: the machine is
// shared, and the fastest batch is the one least disturbed by other work.
// The normal equations take the route given.
double seconds_per_cycle(int mode, pa::Normal_Route route) {
  cm::Patterns(1).CalcMode = mode;
  pa::Normal_Route_Choice = route;
  pa::Reflection_Route_Allowed = true;
  bool g = false, l = false;
  pf::Cw_Pattern_Pass(1, g, l);  // warm
  const bool large = cm::Patterns(1).NPTS > 10000;
  const int batches = large ? 3 : 10, repeats = large ? 1 : 40;
  double best = 1e30;
  for (int b = 0; b < batches; ++b) {
    const double start = cpu_seconds();
    for (int r = 0; r < repeats; ++r) {
      wa::RJAC.fill(0.0f), wa::VX.fill(0.0f);
      pf::Cw_Pattern_Pass(1, g, l);
    }
    best = std::min(best, (cpu_seconds() - start) / repeats);
  }
  pa::Normal_Route_Choice = pa::Normal_Route::automatic;
  pa::Reflection_Route_Allowed = false;
  return best;
}

// The figures of one routine pair: the cycle by the points and by the
// reflection route, and how far their normal equations differ.
void report(const char* pair, int mode) {
  cm::Patterns(1).CalcMode = mode;
  const double d = largest_difference(normal_equations(pa::Normal_Route::points),
                                      normal_equations(pa::Normal_Route::reflections));
  const double by_points = seconds_per_cycle(mode, pa::Normal_Route::points);
  const double by_reflections = seconds_per_cycle(mode, pa::Normal_Route::reflections);
  const double automatic = seconds_per_cycle(mode, pa::Normal_Route::automatic);
  std::printf("  %-30s %9.3f ms of CPU per cycle (points %.3f, reflections %.3f; normal equations differ by %.1e)\n",
              pair, 1e3 * automatic, 1e3 * by_points, 1e3 * by_reflections, d);
}

}  // namespace

// Without an argument both cases; "small" or "large" runs one of them.
int main(int argc, char** argv) {
  const Case cases[] = {{"PbSO4-sized", 2681, 200, 5, 27, 19.0f, 153.0f},
                        {"large", 150000, 8000, 108, 460, 10.0f, 150.0f}};
  const std::string only = argc > 1 ? argv[1] : "";
  for (const Case& c : cases) {
    if (!only.empty() && only != (c.reflections > 1000 ? "large" : "small")) continue;
    build(c, 7);
    int contributions = 0;
    for (int i = 1; i <= c.points; ++i) {
      const int K = wa::KR(i, 1);
      if (K != 0 && K != run_dimensions::MaxREFLX) contributions += pa::Kr_Last(K) - pa::Kr_First(K) + 1;
    }
    std::printf("%s: %d points, %d reflections, %d refined parameters, %.1f reflections per point\n", c.name, c.points,
                cm::Phase_Patterns(1, 1).Nref, cm::Job_Options.NFREE, static_cast<double>(contributions) / c.points);
    report("general pair, profile 7:", 0);
    report("optimised TCH pair, profile 7:", 10);
    build(c, 5);
    report("optimised pair, profile 5:", 1);
  }
  return 0;
}
