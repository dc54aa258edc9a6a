// Time of one least-squares cycle of a refinement (background, calculated
// pattern with its derivatives by the profile calculation, normal matrix,
// solution, cycle report) on synthetic constant-wavelength neutron patterns of
// an orthorhombic P n m a phase: the PbSO4-sized case (2681 points, 27
// parameters: 16 atom parameters, scale, U, V, W, three metric coefficients,
// the zero point and three background coefficients), a medium case (50001
// points, 137 parameters: 27 more atoms in general positions), the same in
// coarser steps (coarse: 10001 points, where all the cores had been slower
// than eight) and a large
// case (150001 points, 460 parameters: 108 more atoms in general positions
// with x, y, z, B, and the profile and global parameters). Run by hand in a
// Release build.
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "lsq_cycles.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "run_messages.h"
#include "run_dimensions.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

struct Case {
  const char* name;
  float a, b, c;
  int general_atoms;   // atoms in general positions besides the PbSO4-like ones
  int parameters;      // refined parameters, the rest background coefficients
  float t0, t1, step;  // the 2theta range
  float lambda;
};

int npar = 0;
void refine(float& value, float& code, int& lcode) {
  (void)value;
  lcode = ++npar;
  code = 1.0f;
}

void add_atom(const char* symbol, float x, float y, float z, float biso, float occ) {
  cm::Phase_Type& ph = cm::Phases(1);
  cm::Atom_Type& atom = cm::Atoms(++ph.Nat);
  atom.Atom = std::string(symbol) + std::to_string(ph.Nat);
  atom.Atom.resize(6, ' ');
  atom.Typ = std::string(symbol);
  atom.Typ.resize(4, ' ');
  atom.Atom_Par(1) = x, atom.Atom_Par(2) = y, atom.Atom_Par(3) = z, atom.Atom_Par(4) = biso, atom.Atom_Par(5) = occ;
}

// The reflections of P n m a in the range, h, k, l >= 0, by ascending 2theta.
void reflections(const Case& c) {
  struct R {
    float tt;
    int h, k, l;
  };
  std::vector<R> list;
  const float smax = std::sin(0.5f * (c.t1 + 2.0f) / 57.29578f);
  const int hmax = static_cast<int>(2.0f * c.a * smax / c.lambda) + 1;
  const int kmax = static_cast<int>(2.0f * c.b * smax / c.lambda) + 1;
  const int lmax = static_cast<int>(2.0f * c.c * smax / c.lambda) + 1;
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= kmax; ++k)
      for (int l = 0; l <= lmax; ++l) {
        if (h + k + l == 0) continue;
        if (h == 0 && (k + l) % 2 != 0) continue;  // 0kl: k + l = 2n
        if (l == 0 && h % 2 != 0) continue;        // hk0: h = 2n
        if (h == 0 && l == 0 && k % 2 != 0) continue;
        const float q2 = h * h / (c.a * c.a) + k * k / (c.b * c.b) + l * l / (c.c * c.c);
        const float s = 0.5f * c.lambda * std::sqrt(q2);
        if (s >= 1.0f) continue;
        const float tt = 2.0f * std::asin(s) * 57.29578f;
        if (tt > c.t0 - 2.0f && tt < c.t1 + 2.0f) list.push_back({tt, h, k, l});
      }
  std::sort(list.begin(), list.end(), [](const R& x, const R& y) { return x.tt < y.tt; });
  for (std::size_t n = 0; n < list.size(); ++n) {
    const int m = static_cast<int>(n) + 1;
    const int zeros = (list[n].h == 0) + (list[n].k == 0) + (list[n].l == 0);
    wa::IREFS(m, 1) = profile_arrays::Encode_Reflection(1, 1, {list[n].h, list[n].k, list[n].l});
    wa::REFS(m, 3, 1) = static_cast<float>(8 >> zeros);
    wa::CORR(m, 1) = 1.0f;
    wa::REFS(m, 1, 1) = 0.2f, wa::REFS(m, 2, 1) = list[n].tt;
  }
  cm::Phase_Patterns(1, 1).Nref = static_cast<int>(list.size());
}

// The run of one case, its parameters refined; returns the number of points.
int build(const Case& c) {
  control_defaults::Reset_Control_Defaults();
  const int npts = static_cast<int>(std::lround((c.t1 - c.t0) / c.step)) + 1;
  run_dimensions::NUM_PATT = 1;
  run_dimensions::MaxPOINT = npts;
  run_dimensions::MaxREFLX = 20000;
  run_dimensions::MaxPARAM = 480;
  run_dimensions::MaxOVERL = 800;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  npar = 0;
  cm::Job_Options.Nph = 1;
  cm::Job_Options.Codes_Decoded = true;
  cm::Job_Options.NCY = 1;
  cm::Job_Options.Sho = 0;
  cm::Head.Patt_Flag(1) = 1;
  cm::Phase_Type& ph = cm::Phases(1);
  latx_crystallographic_symmetry::Set_SpaceGroup("P n m a", ph.Space_Group);
  ph.Nsym = ph.Space_Group.Num_Red_Ops;
  ph.Cen = ph.Space_Group.Centre_Kind == 2 ? 2 : 1;
  ph.SFMULT = static_cast<float>(ph.Space_Group.Num_Latt * ph.Cen);
  ph.F2MULT = static_cast<int>(ph.SFMULT * ph.SFMULT);
  ph.Laue = 3;
  latx_crystal_metrics::set_crystal_cell({c.a, c.b, c.c}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
  cm::Cells.Phase_Cell_Set(1) = true;
  // the PbSO4-like atoms: four on the mirror (x, 1/4, z), one general
  add_atom("Pb", 0.188f, 0.25f, 0.167f, 1.4f, 0.5f);
  add_atom("S", 0.065f, 0.25f, 0.684f, 0.4f, 0.5f);
  add_atom("O", 0.908f, 0.25f, 0.596f, 1.9f, 0.5f);
  add_atom("O", 0.194f, 0.25f, 0.545f, 1.4f, 0.5f);
  add_atom("O", 0.081f, 0.027f, 0.809f, 1.2f, 1.0f);
  for (int g = 0; g < c.general_atoms; ++g) {
    const float f = static_cast<float>(g);
    add_atom(g % 2 ? "O" : "S", std::fmod(0.137f * f + 0.05f, 1.0f), std::fmod(0.291f * f + 0.11f, 1.0f),
             std::fmod(0.173f * f + 0.31f, 1.0f), 1.0f, 1.0f);
  }
  for (int g = 1; g <= ph.Nat; ++g) {
    cm::Atom_Type& atom = cm::Atoms(g);
    const bool mirror = atom.Atom_Par(2) == 0.25f;
    for (int slot = 1; slot <= 4; ++slot)
      if (!(mirror && slot == 2)) refine(atom.Atom_Par(slot), atom.Atom_Code(slot), atom.Atom_Lcode(slot));
  }
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  kp.Cont = 1, kp.Npr = 7, kp.Jtyp = 1;
  const float cell[3] = {c.a, c.b, c.c};
  for (int i = 1; i <= 3; ++i) kp.Cell_Par(i) = cell[i - 1], kp.Cell_Par(3 + i) = 90.0f;
  latx::barray1<float>& P = kp.Prof_Par;
  P(1) = 1.0f;
  P(3) = 0.01f, P(4) = -0.005f, P(5) = 0.004f;
  for (int i = 1; i <= 3; ++i) P(5 + i) = 1.0f / (cell[i - 1] * cell[i - 1]);
  P(15) = 0.01f, P(16) = 0.01f;
  for (int l : {1, 3, 4, 5, 6, 7, 8}) refine(P(l), kp.Prof_Code(l), kp.Prof_Lcode(l));
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.Uni = 0, pat.Job = 1, pat.Lambda(1) = pat.Lambda(2) = c.lambda, pat.Wdt = 8.0f, pat.AsyLim = 0.0f;
  pat.Nba = 0, pat.Bkpos = 0.5f * (c.t0 + c.t1), pat.Glb_Par(14) = 50.0f;
  pat.Thmin = c.t0, pat.Step = c.step, pat.Thmax = c.t1, pat.ConstStep = 1;
  pat.NPTS = npts;
  refine(pat.Glb_Par(1), pat.Glb_Code(1), pat.Glb_Lcode(1));
  for (int l = 14; l <= 15; ++l) refine(pat.Glb_Par(l), pat.Glb_Code(l), pat.Glb_Lcode(l));
  // the remaining parameters of the large case: further background coefficients
  for (int l = 16; npar < c.parameters && l <= 25; ++l)
    refine(pat.Glb_Par(l), pat.Glb_Code(l), pat.Glb_Lcode(l));
  for (int i = 1; i <= npts; ++i) {
    wa::TXV(i, 1) = c.t0 + c.step * static_cast<float>(i - 1);
    wa::Y(i, 1) = 60.0f + static_cast<float>(i % 7), wa::VAR(i, 1) = wa::Y(i, 1), wa::IWW(i, 1) = 1;
  }
  pat.Yobs_Max = 1.0e9f;
  scattering_species::Set_Scattering_Factors(1, 1, ph.Nat, 0, 0, 1);
  reflections(c);
  cm::Job_Options.N_Refined = cm::Job_Options.NFREE = npar;
  return npts;
}

// Milliseconds of CPU of the process and of wall time for one cycle: on a
// shared machine the wall time also counts the other work, and with threads
// the process's CPU counts every thread.
double clock_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

struct Times {
  double cpu = 1e30, wall = 1e30;
};

Times one_cycle() {
  const double cpu = clock_ms(CLOCK_PROCESS_CPUTIME_ID), wall = clock_ms(CLOCK_MONOTONIC);
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, npar);
  return {clock_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu, clock_ms(CLOCK_MONOTONIC) - wall};
}

}  // namespace

// Without an argument every case; "small", "medium", "coarse" or "large"
// runs one of them. QUARVEL_THREADS sets the largest number of threads of the
// large patterns' point loops.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const auto dir = std::filesystem::temp_directory_path() / ("bench_lsq_cycle." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  runtime_units::open_options replace;
  replace.status = "replace";
  runtime_units::open(7, (dir / "bench.out").string(), replace);
  runtime_units::open(8, (dir / "bench.sum").string(), replace);
  // The cycle's screen messages go to a file: standard output keeps the figures.
  constexpr int Screen_File = 9;
  runtime_units::open(Screen_File, (dir / "bench.screen").string(), replace);
  run_messages::Message_Unit = Screen_File;
  latx_atomic_tables::Fill_Periodic_Table();
  latx_atomic_tables::Fill_Xray_FF_Table();
  latx_atomic_tables::Fill_Anomalous_Table();
  const Case cases[] = {{"small", 8.48f, 5.40f, 6.96f, 0, 27, 10.0f, 155.0f, 0.05408f, 1.909f},
                        {"medium", 25.0f, 15.0f, 20.0f, 27, 137, 5.0f, 125.0f, 0.0024f, 1.5f},
                        {"coarse", 25.0f, 15.0f, 20.0f, 27, 137, 5.0f, 125.0f, 0.012f, 1.5f},
                        {"large", 25.0f, 15.0f, 20.0f, 108, 460, 5.0f, 125.0f, 0.0008f, 1.5f}};
  for (const Case& c : cases) {
    if (!only.empty() && only != c.name) continue;
    Times best, steady;
    int npts = 0;
    // The first cycle of a fresh set-up, and the cycles after it (those of a
    // refinement's later cycles, the work arrays made and warm): the first
    // cycle's excess is the set-up that the first cycle makes.
    const int later = std::string(c.name) == "small" ? 5 : std::string(c.name) == "large" ? 1 : 2;
    for (int r = 0; r < 3; ++r) {
      npts = build(c);
      const Times t = one_cycle();
      best.cpu = std::min(best.cpu, t.cpu), best.wall = std::min(best.wall, t.wall);
      for (int k = 0; k < later; ++k) {
        const Times u = one_cycle();
        steady.cpu = std::min(steady.cpu, u.cpu), steady.wall = std::min(steady.wall, u.wall);
      }
    }
    std::printf("one cycle, %s: %d points, %d reflections, %d parameters: %.2f ms of CPU, %.2f ms wall (best of 3)\n",
                c.name, npts, cm::Phase_Patterns(1, 1).Nref, npar, best.cpu, best.wall);
    if (later > 0)
      std::printf("later cycles, %s: %.2f ms of CPU, %.2f ms wall (best of %d)\n", c.name, steady.cpu, steady.wall,
                  3 * later);
  }
  runtime_units::close_all_units();
  wa::Deallocate_Work_Arrays();
  std::filesystem::remove_all(dir);
  return 0;
}
