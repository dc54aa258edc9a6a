// The point loop of a large pattern shared out among threads.
//
// The reflections are computed first, in the order the single loop computes
// them, into a ring that holds them all. The points are then cut into blocks
// of a fixed number of points, whatever the number of threads; each block
// starts from the state the pass started with (current peak, shape
// parameters, background interval), forms its part of the calculated
// profile and its own normal equations, and the parts are added in the
// order of their points, each as soon as the parts before it are in. The results are thus the same, bit for bit, on any
// number of threads. The calling thread computes the last block, so that
// the state it is left with is that of the pattern's last points.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "latx_powderprofiles_finger.h"
#include "profile_arrays.h"
#include "profile_calculation.h"
#include "profiles_internal.h"

namespace profile_calculation {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pi_ = profiles_internal;
namespace rd = run_dimensions;

// The state of the current point that every block starts from.
struct Point_State {
  pa::Current_Peak_Type peak;
  latx::barray2<float> eta, etar;
  latx::barray2<pa::Pearson7_Type> pearson7;
};

Point_State current_state() { return {pa::Current_Peak, pa::ETA, pa::ETAR, pa::Pearson7_Consts}; }

void start_block(const Point_State& s, int first, int last) {
  pa::Current_Peak = s.peak;
  pa::ETA = s.eta;
  pa::ETAR = s.etar;
  pa::Pearson7_Consts = s.pearson7;
  if (wa::DERIV.size() < static_cast<std::size_t>(rd::MaxPARAM)) wa::DERIV = latx::barray1<float>(rd::MaxPARAM);
  pi_::Pass_Points = {first, last};
}

}  // namespace

int Point_Threads() {
  if (const char* text = std::getenv("QUARVEL_THREADS"); text != nullptr && *text != '\0') {
    int n = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, n);
    if (ec == std::errc() && ptr == end && n >= 1) return n;
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool Shared_Pass_Possible(int p, Point_Routine point) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (pat.NPTS < 2 * Shared_Block_Points || pat.Uni != 0 || pat.BkPoints) return false;
  if (point != Point_Profile_Cw && point != Point_Profile_Cw_Opt && point != Point_Profile_Cw_Opt_Tch) return false;
  // Pearson VII constants may stop the run from within a point.
  for (int phase = 1; phase <= cm::Job_Options.Nph; ++phase)
    if (cm::Phase_Patterns(phase, p).Npr == 6) return false;
  return true;
}

Shared_Pass_Counts Shared_Pattern_Pass(int p, Reflection_Routine reflection, Point_Routine point, bool& negG,
                                       bool& negL) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int npts = pat.NPTS, max_reflx = rd::MaxREFLX;
  Shared_Pass_Counts counts;
  int nref = 0;
  for (int i = 1; i <= npts; ++i) {
    const int k = wa::KR(i, p);
    if (k != max_reflx) nref = std::max(nref, pa::Kr_Last(k));
  }
  pa::Whole_Ring(nref);
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const int k = wa::KR(i, p);
    if (k == max_reflx) continue;
    ++counts.used;
    const int first = pa::Kr_First(k), last = pa::Kr_Last(k);
    if (first == 0 || last == 0) continue;
    ++counts.fitted;
    for (int j = next; j <= last; ++j) reflection(j, p, negG, negL);
    next = std::max(next, last + 1);
  }
  pi_::Build_Class_Tables(p);
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();

  const Point_State start = current_state();
  const int blocks = (npts + Shared_Block_Points - 1) / Shared_Block_Points;
  // What the calling thread gathered before (other patterns) comes first;
  // each block's part is added once the parts before it are, so that only
  // the blocks finished out of turn wait with their matrices.
  pa::Normal_Part sum;
  pa::Add_Normal_Part(sum, pa::Take_Normal_Equations());
  std::vector<pa::Normal_Part> parts(static_cast<std::size_t>(blocks));
  std::vector<char> finished(static_cast<std::size_t>(blocks), 0);
  std::size_t added = 0;
  std::mutex adding;
  const auto run_block = [&](int b) {
    const int i0 = b * Shared_Block_Points + 1, i1 = std::min(npts, (b + 1) * Shared_Block_Points);
    start_block(start, i0, i1);
    for (int i = i0; i <= i1; ++i) {
      const int k = wa::KR(i, p);
      if (k == max_reflx) continue;
      const int first = pa::Kr_First(k), last = pa::Kr_Last(k);
      pa::FirstRefl(p) = first;
      pa::LastRefl(p) = last;
      if ((first != 0 && last != 0) || pa::AllPoints(p)) point(i, p, wa::TXV(i, p));
    }
    pa::Normal_Part part = pa::Take_Normal_Equations();
    pi_::Pass_Points = {};
    const std::lock_guard<std::mutex> lock(adding);
    parts[static_cast<std::size_t>(b)] = std::move(part);
    finished[static_cast<std::size_t>(b)] = 1;
    for (; added < parts.size() && finished[added] != 0; ++added) {
      pa::Add_Normal_Part(sum, parts[added]);
      parts[added] = pa::Normal_Part{};
    }
  };
  std::atomic<int> next_block{0};
  const auto work = [&] {
    for (int b = next_block++; b < blocks - 1; b = next_block++) run_block(b);
  };
  const int threads = std::min(Point_Threads(), blocks);
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  run_block(blocks - 1);
  for (std::thread& t : helpers) t.join();
  pa::Add_Normal_Part(sum);
  pa::End_Whole_Ring();
  return counts;
}

}  // namespace profile_calculation
