// The point loop of a large pattern (constant wavelength or time of flight) shared out among threads.
//
// The reflections are computed in the order the single loop computes them,
// into a ring that holds them all, by the calling thread. The points are cut
// into blocks of equal work (shorter where more reflections overlap), by the
// pattern alone, whatever the number of threads; each block starts, once the
// reflections its points read are in, from the state the pass started with
// (current peak, shape parameters, background interval), forms its part of
// the calculated profile and its own normal equations, and the parts are
// added in the order of their points, each as soon as the parts before it
// are in; the sums a block gathers in reflection space are added likewise
// and their products formed once, by fixed chunks of reflections added in
// their order. The results are thus the same, bit for bit, on any number of
// threads. The calling thread computes the last block, so that the state it
// is left with is that of the pattern's last points.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <sched.h>
#include <utility>
#include <vector>

#include "crystal_structure_factors.h"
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
  pa::Phase_Pattern_Table<float> eta, etar;
  pa::Phase_Pattern_Table<pa::Pearson7_Type> pearson7;
};

// The blocks of points: cut where the work of the points so far (one for
// the point and one for each reflection counting at it) reaches an equal
// share of the pattern's, so that the blocks at high angles, where many
// reflections overlap, are shorter; each block has at least
// Min_Block_Points points. The cuts depend on the pattern alone, not on the
// number of threads. Returns the first point of each block and npts + 1.
constexpr int Work_Blocks = 128;
constexpr int Min_Block_Points = 512;

std::vector<int> block_starts(int p, int npts) {
  std::vector<long long> work(static_cast<std::size_t>(npts) + 1, 1);
  long long total = 0;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t k = wa::KR(i, p);
    if (!pa::Kr_Excluded(k)) {
      const int first = pa::Kr_First(k), last = pa::Kr_Last(k);
      if (first != 0 && last >= first) work[static_cast<std::size_t>(i)] += last - first + 1;
    }
    total += work[static_cast<std::size_t>(i)];
  }
  const long long share = std::max<long long>(1, total / Work_Blocks);
  std::vector<int> starts{1};
  long long sum = 0;
  for (int i = 1; i <= npts; ++i) {
    sum += work[static_cast<std::size_t>(i)];
    if (sum >= share && i + 1 - starts.back() >= Min_Block_Points && npts - i >= Min_Block_Points) {
      starts.push_back(i + 1);
      sum = 0;
    }
  }
  starts.push_back(npts + 1);
  return starts;
}

Point_State current_state() { return {pa::Current_Peak, pa::ETA, pa::ETAR, pa::Pearson7_Consts}; }

void start_block(const Point_State& s, int first, int last) {
  pa::Current_Peak = s.peak;
  pa::ETA = s.eta;
  pa::ETAR = s.etar;
  pa::Pearson7_Consts = s.pearson7;
  if (wa::DERIV.size() < static_cast<std::size_t>(rd::MaxPARAM)) wa::DERIV = latx::barray1<float>(rd::MaxPARAM);
  pi_::Pass_Points = {first, last};
  pi_::Keep_Route_Sums = true;
}

// The chunks in turn on the calling thread.
void run_chunks_here(int chunks, void (*job)(int chunk, void* context), void* context) {
  for (int c = 0; c < chunks; ++c) job(c, context);
}

// The threads for work in pieces: each takes two pieces at least, so that
// the pieces can even out the threads' shares and a thread earns its start
// (its stack, its buffers and caches, its share of the waits); a small pass
// on all the cores was slower than on fewer.
int threads_for(int pieces) { return std::clamp(pieces / 2, 1, Point_Threads()); }

// The processors this process may run on (those of its affinity mask, as
// taskset sets them), or the machine's.
int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

void Run_Chunks_On_Threads(int chunks, void (*job)(int chunk, void* context), void* context) {
  std::atomic<int> next{0};
  const auto work = [&] {
    for (int c = next++; c < chunks; c = next++) job(c, context);
  };
  const int threads = threads_for(chunks);
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
  // a helper lives for this pass alone: the sums kept between cycles are the calling thread's
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&] {
      crystal_structure_factors::Keep_No_Sums_On_This_Thread();
      work();
    });
  work();
  for (std::thread& t : helpers) t.join();
}

int Point_Threads() {
  if (const char* text = std::getenv("QUARVEL_THREADS"); text != nullptr && *text != '\0') {
    int n = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, n);
    if (ec == std::errc() && ptr == end && n >= 1) return n;
  }
  return usable_processors();
}

bool Shared_Pass_Possible(int p, Point_Routine point) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (pat.NPTS < 2 * Shared_Block_Points || pat.BkPoints) return false;
  if (pat.Uni == 1) return point == Point_Profile_Tof;
  if (pat.Uni != 0) return false;
  if (point != Point_Profile_Cw && point != Point_Profile_Cw_Opt && point != Point_Profile_Cw_Opt_Tch) return false;
  // Pearson VII constants may stop the run from within a point.
  for (int phase = 1; phase <= cm::Job_Options.Nph; ++phase)
    if (cm::Phase_Patterns(phase, p).Npr == 6) return false;
  return true;
}

Shared_Pass_Counts Shared_Pattern_Pass(int p, Reflection_Routine reflection, Point_Routine point, bool& negG,
                                       bool& negL) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int npts = pat.NPTS;
  Shared_Pass_Counts counts;
  int nref = 0, todo = 0, width = 0;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t k = wa::KR(i, p);
    if (pa::Kr_Excluded(k)) continue;
    ++counts.used;
    nref = std::max(nref, pa::Kr_Last(k));
    if (pa::Kr_First(k) == 0 || pa::Kr_Last(k) == 0) continue;
    ++counts.fitted;
    todo = std::max(todo, pa::Kr_Last(k));
    width = std::max(width, pa::Kr_Last(k) - pa::Kr_First(k) + 1);
  }
  pa::Whole_Ring(nref);
  // The peaks' ring is laid out whole before any block reads it.
  pa::Grow_Peak_Ring(pa::Ring_Length);
  // So are the point set-ups: grown by a reflection, they moved under the
  // points other threads were computing.
  Lay_Out_Point_Setups(pa::Ring_Length);
  // The structure factors, the largest part of forming a reflection of many
  // atoms, are formed first on all threads.
  const std::vector<int> starts = block_starts(p, npts);
  const int blocks = static_cast<int>(starts.size()) - 1;
  const int threads = threads_for(blocks);
  const bool prepare = threads > 1 && reflection == Reflection_Profile_Cw && todo >= 1;
  if (prepare) Prepare_Structure_Factors(p, todo, Run_Chunks_On_Threads);
  // The reflections are formed in turn, 1..todo, on the calling thread; a
  // block starts once those its points read are in. The first one opens the
  // pass, whose class tables the points then read.
  int formed = 0;
  if (todo >= 1) reflection(++formed, p, negG, negL);
  pi_::Build_Class_Tables(p);
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();

  const Point_State start = current_state();
  std::vector<int> needs(static_cast<std::size_t>(blocks), 0);
  for (int b = 0; b < blocks; ++b)
    for (int i = starts[static_cast<std::size_t>(b)]; i < starts[static_cast<std::size_t>(b) + 1]; ++i) {
      const std::int64_t k = wa::KR(i, p);
      if (!pa::Kr_Excluded(k) && pa::Kr_First(k) != 0) {
        int& need = needs[static_cast<std::size_t>(b)];
        need = std::max(need, pa::Kr_Last(k));
      }
    }
  std::mutex ready_lock;
  std::condition_variable ready_signal;
  int ready = formed;
  const auto form_reflections = [&] {
    while (formed < todo) {
      reflection(++formed, p, negG, negL);
      if (formed % 16 == 0 || formed == todo) {
        {
          const std::lock_guard<std::mutex> lock(ready_lock);
          ready = formed;
        }
        ready_signal.notify_all();
      }
    }
  };

  // What the calling thread gathered before (other patterns) comes first;
  // each block's part is added once the parts before it are, so that only
  // the blocks finished out of turn wait with their matrices.
  pa::Normal_Part sum;
  pa::Add_Normal_Part(sum, pa::Take_Normal_Equations());
  std::vector<pa::Normal_Part> parts(static_cast<std::size_t>(blocks));
  // The blocks' sums in reflection space, added likewise: their products
  // are formed once, when a block takes other parameters by the route, and
  // at the end.
  std::vector<pi_::Route_Sums> route_parts(static_cast<std::size_t>(blocks));
  pi_::Route_Sums route_total;
  std::vector<char> finished(static_cast<std::size_t>(blocks), 0);
  std::size_t added = 0;
  std::mutex adding;
  const auto run_block = [&](int b) {
    {
      std::unique_lock<std::mutex> lock(ready_lock);
      ready_signal.wait(lock, [&] { return ready >= needs[static_cast<std::size_t>(b)]; });
    }
    const int i0 = starts[static_cast<std::size_t>(b)], i1 = starts[static_cast<std::size_t>(b) + 1] - 1;
    start_block(start, i0, i1);
    for (int i = i0; i <= i1; ++i) {
      const std::int64_t k = wa::KR(i, p);
      if (pa::Kr_Excluded(k)) continue;
      const int first = pa::Kr_First(k), last = pa::Kr_Last(k);
      pa::FirstRefl(p) = first;
      pa::LastRefl(p) = last;
      if ((first != 0 && last != 0) || pa::AllPoints(p)) point(i, p, wa::TXV(i, p));
    }
    pa::Normal_Part part = pa::Take_Normal_Equations();
    pi_::Route_Sums route_part = pi_::Take_Route_Sums();
    pi_::Keep_Route_Sums = false;
    pi_::Pass_Points = {};
    const std::lock_guard<std::mutex> lock(adding);
    parts[static_cast<std::size_t>(b)] = std::move(part);
    route_parts[static_cast<std::size_t>(b)] = std::move(route_part);
    finished[static_cast<std::size_t>(b)] = 1;
    for (; added < parts.size() && finished[added] != 0; ++added) {
      if (!pi_::Add_Route_Sums(route_total, route_parts[added], todo, width)) {
        pi_::Route_Sums_Products(route_total, run_chunks_here, sum);
        route_total = pi_::Route_Sums{};
        pi_::Add_Route_Sums(route_total, route_parts[added], todo, width);
      }
      route_parts[added] = pi_::Route_Sums{};
      pa::Add_Normal_Part(sum, parts[added]);
      parts[added] = pa::Normal_Part{};
    }
  };
  if (threads == 1) {
    form_reflections();
    for (int b = 0; b < blocks; ++b) run_block(b);
  } else {
    // The helpers take the blocks from the low angles up while the calling
    // thread forms the reflections; it then computes the last block, which
    // reads the last reflections, and hands its share of the others to one
    // more helper.
    std::atomic<int> next_block{0};
    const auto work = [&] {
      for (int b = next_block++; b < blocks - 1; b = next_block++) run_block(b);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads));
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    form_reflections();
    run_block(blocks - 1);
    if (next_block.load() < blocks - 1) helpers.emplace_back(work);
    for (std::thread& t : helpers) t.join();
  }
  if (prepare) Drop_Prepared_Structure_Factors();
  pi_::Route_Sums_Products(route_total, Run_Chunks_On_Threads, sum);
  route_total = pi_::Route_Sums{};
  pa::Add_Normal_Part(sum);
  pa::End_Whole_Ring();
  return counts;
}

}  // namespace profile_calculation
