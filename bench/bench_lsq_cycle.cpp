// Time of one least-squares cycle (calculated pattern with derivatives, normal
// matrix, solution, cycle report) on synthetic patterns of Gaussian peaks: the
// PbSO4-sized case (2681 points, 27 parameters) and a large case (150000
// points, 460 parameters). The model's parameters are profile slots of one
// phase (slot 100 upward). Run by hand in a Release build.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "control_model.h"
#include "lsq_cycles.h"
#include "lsq_state.h"
#include "run_dimensions.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace {

constexpr int First = 100;
int Peaks = 0;
std::vector<double> Deriv;

void point_profile(int i, int p, float x) {
  const auto& par = control_model::Phase_Patterns(1, p).Prof_Par;
  const int n = 3 * Peaks + 1;
  Deriv.assign(static_cast<std::size_t>(n), 0.0);
  double y = par(First + 3 * Peaks);
  Deriv[3 * Peaks] = 1.0;
  for (int j = 0; j < Peaks; ++j) {
    const double area = par(First + 3 * j), centre = par(First + 3 * j + 1), width = par(First + 3 * j + 2);
    const double u = (x - centre) / width;
    if (std::abs(u) > 8.0) continue;
    const double g = std::exp(-0.5 * u * u) / (width * 2.5066282746310002);
    y += area * g;
    Deriv[3 * j] = g;
    Deriv[3 * j + 1] = area * g * u / width;
    Deriv[3 * j + 2] = area * g * (u * u - 1.0) / width;
  }
  work_arrays::YC(i, p) = static_cast<float>(y);
  lsq_state::Add_Observation(1.0 / work_arrays::VAR(i, p), work_arrays::Y(i, p) - y, Deriv);
}
void no_reflection(int, int, bool&, bool&) {}
lsq_cycles::Profile_Routines routines(int) { return {nullptr, no_reflection, point_profile}; }

double one_cycle(int npts, int npar) {
  using namespace control_model;
  Peaks = (npar - 1) / 3;
  run_dimensions::NPATT = 1;
  run_dimensions::MaxPOINT = npts;
  run_dimensions::MaxREFLX = 100;
  run_dimensions::MaxPARAM = npar;
  work_arrays::Allocate_Work_Arrays();
  Job_Options.Nph = 1;
  Phases(1).Nat = 0;
  Phases(1).Jbt = 2;
  auto& pp = Phase_Patterns(1, 1);
  pp.Cont = 1;
  for (int l = 6; l <= 8; ++l) pp.Prof_Par(l) = 0.01f;
  Job_Options.NCY = 1;
  Job_Options.N_Refined = npar;
  Job_Options.Sho = 0;
  auto& pat = Patterns(1);
  pat.Job = 0;
  pat.NPTS = npts;
  pat.Thmin = 0.0f;
  pat.Thmax = 100.0f;
  pat.Step = 100.0f / static_cast<float>(npts - 1);
  pat.ConstStep = 1;
  pat.Nba = 2;
  pat.Nba_Sign = -1;
  for (int j = 0; j < Peaks; ++j) {
    pp.Prof_Par(First + 3 * j) = 1000.0f;
    pp.Prof_Par(First + 3 * j + 1) = 100.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(Peaks);
    pp.Prof_Par(First + 3 * j + 2) = 0.3f * 100.0f / static_cast<float>(Peaks);
  }
  pp.Prof_Par(First + 3 * Peaks) = 50.0f;
  for (int k = 0; k < npar; ++k) {
    pp.Prof_Lcode(First + k) = k + 1;
    pp.Prof_Code(First + k) = 1.0f;
  }
  for (int i = 1; i <= npts; ++i) {
    work_arrays::TXV(i, 1) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    work_arrays::Y(i, 1) = 60.0f + static_cast<float>(i % 7);
    work_arrays::VAR(i, 1) = work_arrays::Y(i, 1);
    work_arrays::KR(i, 1) = 1 + run_dimensions::MaxREFLX;
  }
  pat.Yobs_Max = 100.0f;
  lsq_cycles::Choose_Profile_Routines = routines;
  const auto start = std::chrono::steady_clock::now();
  int abort_flag = 0;
  lsq_cycles::Refinement_Cycles(abort_flag, npar);
  const auto end = std::chrono::steady_clock::now();
  work_arrays::Deallocate_Work_Arrays();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("bench_lsq_cycle." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  runtime_units::open_options replace;
  replace.status = "replace";
  runtime_units::open(7, (dir / "bench.out").string(), replace);
  runtime_units::open(8, (dir / "bench.sum").string(), replace);
  const int cases[2][2] = {{2681, 27}, {150000, 460}};
  for (const auto& c : cases) {
    double best = 1e30;
    for (int r = 0; r < 3; ++r) best = std::min(best, one_cycle(c[0], c[1]));
    std::fprintf(stderr, "one cycle, %d points, %d parameters: %.2f ms (best of 3)\n", c[0], c[1], best);
  }
  runtime_units::close_all_units();
  std::filesystem::remove_all(dir);
  return 0;
}
