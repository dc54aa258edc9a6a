// The point loop of a large pattern (constant wavelength or time of flight) shared out among threads.
//
// The threads are the calling thread and the helpers of a pool that the
// first such pass starts and the program keeps, so that a pass starts and
// joins no thread and each helper keeps its buffers from one pass to the next.
//
// The reflections are computed into a ring that holds them all. Where each
// reflection reads nothing that another one writes (Reflections_Apart_Possible),
// the threads form them by chunks, each whole on one thread by the code of
// the single loop; otherwise the calling thread forms them in the single
// loop's order, their structure factors formed first on all threads. The
// points are cut into blocks of equal work (shorter where more reflections
// overlap), by the pattern alone, whatever the number of threads; each
// block starts, once the reflections its points read are in, from the state
// the pass started with (current peak, shape parameters, background
// interval), and forms its part of the calculated profile, its own normal
// equations and its sums in reflection space. The blocks' normal equations
// are added by a fixed tree of the blocks' numbers as they end, and the
// products of their sums in reflection space formed once, by fixed chunks
// of reflections, each summing the blocks' rows it reads in the blocks'
// order, the chunks' results added by a fixed tree of their numbers. The
// results are thus the same, bit for bit, on any number of threads. The
// calling thread computes the last block, so that the state it is left
// with is that of the pattern's last points.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <immintrin.h>
#include <sched.h>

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

// ------------------------------------------------------------- waiting

// How a thread waits for another: it spins on the processor a few tens of
// microseconds, then looks again each time it has offered its processor to
// any other thread that waits for one, up to Spin_Time, then sleeps (or,
// where nothing wakes it, naps between looks). The pieces of a cycle's
// passes follow one another within microseconds and its cycles within a
// millisecond or so, and a sleeping thread may take a third of a
// millisecond to wake on a virtual machine (several on a busy one), longer
// than most of the pieces take; on a busy machine the offers leave the
// processors to the threads that work.
constexpr auto Busy_Time = std::chrono::microseconds(50);
constexpr auto Spin_Time = std::chrono::microseconds(2000);

// The ways a wait looks again, in turn.
class Waiting {
 public:
  Waiting() : start_(std::chrono::steady_clock::now()) {}
  // Spins or offers the processor once; false once the time to spin is out.
  bool spin() {
    if (++looks_ % 64 == 0) {
      const auto spent = std::chrono::steady_clock::now() - start_;
      if (spent >= Spin_Time) return false;
      offering_ = spent >= Busy_Time;
    }
    if (offering_)
      std::this_thread::yield();
    else
      _mm_pause();
    return true;
  }

 private:
  std::chrono::steady_clock::time_point start_;
  unsigned looks_ = 0;
  bool offering_ = false;
};

// Waits until value is no longer old: spinning as Waiting does, then asleep
// until another thread changes the value and notifies it.
template <class T>
void wait_while_equal(const std::atomic<T>& value, T old) {
  Waiting w;
  while (value.load(std::memory_order_acquire) == old)
    if (!w.spin()) {
      value.wait(old, std::memory_order_acquire);
      return;
    }
}

// Waits until value reaches at least target, for a value that its writers
// raise often without notifying (so that they never stop to wake anyone):
// spinning as Waiting does, then looking again after short sleeps.
template <class T>
void wait_until_reached(const std::atomic<T>& value, T target) {
  constexpr auto Nap = std::chrono::microseconds(100);
  Waiting w;
  bool spinning = true;
  while (value.load(std::memory_order_acquire) < target) {
    if (spinning) spinning = w.spin();
    if (!spinning) std::this_thread::sleep_for(Nap);
  }
}

// ------------------------------------------------------------- the helpers

// Whether the thread is running a piece of a pool's work.
thread_local bool in_pool_work = false;

// The helper threads of the passes, started when a pass first asks for them
// and kept until the program ends. A helper waits for its next piece of
// work as a waiting thread does (Waiting); one word tells every helper of a
// new piece of work and how many take part in it, so that waking them is
// one call to the system.
class Helper_Pool {
 public:
  using Work = void (*)(int t, void* context);
  // The most threads of a piece of work.
  static constexpr int Most_Threads = 255;
  Helper_Pool() = default;
  Helper_Pool(const Helper_Pool&) = delete;
  Helper_Pool& operator=(const Helper_Pool&) = delete;
  ~Helper_Pool();
  // work(0, context) on the calling thread and work(t, context) for t = 1
  // .. threads - 1 (Most_Threads at most) on helpers, all at once; returns
  // when every one has returned. False, with nothing run, for a call from
  // within a piece of work, while another thread's call runs, or when the
  // helpers cannot be started.
  bool run(int threads, Work work, void* context);

 private:
  void serve(int t);
  bool start_helpers(int count);

  std::mutex busy_;
  std::vector<std::thread> helpers_;
  // The number of the piece of work (from 1) times 256 plus the number of
  // threads that take part in it; the stop is a piece of no threads.
  std::atomic<unsigned> signal_{0};
  unsigned pieces_ = 0;
  Work work_ = nullptr;
  void* context_ = nullptr;
  std::atomic<int> pending_{0};
};

Helper_Pool::~Helper_Pool() {
  // A program ending in the middle of a pass leaves its helpers as they are.
  if (in_pool_work || pending_.load() != 0) {
    for (std::thread& h : helpers_) h.detach();
    return;
  }
  signal_.store((++pieces_) << 8, std::memory_order_release);
  signal_.notify_all();
  for (std::thread& h : helpers_) h.join();
}

void Helper_Pool::serve(int t) {
  // the sums kept between cycles are the calling thread's
  crystal_structure_factors::Keep_No_Sums_On_This_Thread();
  in_pool_work = true;
  unsigned seen = 0;
  for (;;) {
    wait_while_equal(signal_, seen);
    seen = signal_.load(std::memory_order_acquire);
    const int threads = static_cast<int>(seen & 255u);
    if (threads == 0) return;
    if (t >= threads) continue;
    work_(t, context_);
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}

bool Helper_Pool::start_helpers(int count) {
  while (static_cast<int>(helpers_.size()) < count) {
    const int t = static_cast<int>(helpers_.size()) + 1;
    try {
      helpers_.emplace_back([this, t] { serve(t); });
    } catch (const std::system_error&) {
      return false;
    }
  }
  return true;
}

bool Helper_Pool::run(int threads, Work work, void* context) {
  threads = std::min(threads, Most_Threads);
  std::unique_lock<std::mutex> lock(busy_, std::defer_lock);
  if (threads < 1 || in_pool_work || !lock.try_lock() || !start_helpers(threads - 1)) return false;
  work_ = work, context_ = context;
  pending_.store(threads - 1, std::memory_order_relaxed);
  if (threads > 1) {
    signal_.store(((++pieces_) << 8) | static_cast<unsigned>(threads), std::memory_order_release);
    signal_.notify_all();
  }
  in_pool_work = true;
  work(0, context);
  in_pool_work = false;
  for (int left = pending_.load(std::memory_order_acquire); left != 0; left = pending_.load(std::memory_order_acquire))
    wait_while_equal(pending_, left);
  return true;
}

Helper_Pool& pool() {
  static Helper_Pool helpers;
  return helpers;
}

// ------------------------------------------------------------- the pass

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
constexpr int Work_Blocks = 64;
constexpr int Min_Block_Points = 64;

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

// The threads for work in pieces: each takes two pieces at least, so that
// the pieces can even out the threads' shares and a thread earns its share
// of the waits; a small pass on all the cores was slower than on fewer.
int threads_for(int pieces) { return std::clamp(pieces / 2, 1, Point_Threads()); }

// The processors this process may run on (those of its affinity mask, as
// taskset sets them), or the machine's.
int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Reflections formed apart from the pass's order by chunks of this many.
constexpr int Reflection_Chunk = 32;

// What one thread of a pass leaves: its width flags and its listing lines.
struct alignas(64) Thread_Out {
  bool negG = false, negL = false;
  std::vector<Held_Line> lines;
};

// A pass over the points of pattern p shared out among threads.
struct Pass {
  int p = 0;
  Reflection_Routine reflection = nullptr;
  Point_Routine point = nullptr;
  int todo = 0, width = 0;
  bool apart = false;  // the reflections formed by chunks on every thread
  bool alone = false;  // the pass on the calling thread alone
  int threads = 1;
  bool* negG = nullptr;
  bool* negL = nullptr;
  // The reflections formed in turn so far, 1..ready, or, formed apart, the
  // chunks of reflections 2..todo taken and done.
  std::atomic<int> ready{0};
  int chunks = 0;
  std::atomic<int> next_chunk{0};
  std::unique_ptr<std::atomic<char>[]> chunk_done;
  std::vector<Thread_Out> out;
  // The blocks of points and the reflections each reads, firsts[b] to needs[b].
  std::vector<int> starts, firsts, needs;
  int blocks = 0;
  std::atomic<int> next_block{0};
  Point_State start;
  // What each block gathered (the normal equations combined by the tree of
  // the blocks' numbers), and their sum (add_parts).
  pa::Normal_Part sum;
  std::vector<pa::Normal_Part> parts;
  std::vector<pi_::Route_Sums> route_parts;
  std::unique_ptr<pi_::Fixed_Tree> tree;
};

// Chunk c of reflections 2..todo, formed on thread t.
void form_chunk(Pass& s, int c, int t) {
  const int first = 2 + c * Reflection_Chunk, last = std::min(s.todo, first + Reflection_Chunk - 1);
  Thread_Out& out = s.out[static_cast<std::size_t>(t)];
  for (int n = first; n <= last; ++n) Reflection_Profile_Cw_Apart(n, s.p, out.negG, out.negL, out.lines);
  s.chunk_done[static_cast<std::size_t>(c)].store(1, std::memory_order_release);
}

// Waits until the reflections of block b are formed: those up to needs[b]
// formed in turn, or, formed apart, the chunks of those from firsts[b] to
// needs[b] (a chunk that a slow thread holds keeps waiting only the blocks
// that read it).
void wait_for_reflections(Pass& s, std::size_t b) {
  if (!s.apart) {
    wait_until_reached(s.ready, s.needs[b]);
    return;
  }
  if (s.needs[b] < 2) return;
  const int c0 = (std::max(s.firsts[b], 2) - 2) / Reflection_Chunk, c1 = (s.needs[b] - 2) / Reflection_Chunk;
  for (int c = c0; c <= c1; ++c) wait_until_reached(s.chunk_done[static_cast<std::size_t>(c)], char{1});
}

// Reflections 2..todo in the single loop's order, on the calling thread.
void form_in_order(Pass& s) {
  for (int n = 2; n <= s.todo; ++n) {
    s.reflection(n, s.p, *s.negG, *s.negL);
    if (n % 16 == 0 || n == s.todo) s.ready.store(n, std::memory_order_release);
  }
}

void run_block(Pass& s, int b) {
  const std::size_t at = static_cast<std::size_t>(b);
  wait_for_reflections(s, at);
  const int p = s.p, i0 = s.starts[at], i1 = s.starts[at + 1] - 1;
  start_block(s.start, i0, i1);
  for (int i = i0; i <= i1; ++i) {
    const std::int64_t k = wa::KR(i, p);
    if (pa::Kr_Excluded(k)) continue;
    const int first = pa::Kr_First(k), last = pa::Kr_Last(k);
    pa::FirstRefl(p) = first;
    pa::LastRefl(p) = last;
    if ((first != 0 && last != 0) || pa::AllPoints(p)) s.point(i, p, wa::TXV(i, p));
  }
  s.parts[at] = pa::Take_Normal_Equations();
  s.route_parts[at] = pi_::Take_Route_Sums();
  pi_::Keep_Route_Sums = false;
  pi_::Pass_Points = {};
  s.tree->arrive(b, [&](int into, int from) {
    pa::Add_Normal_Part(s.parts[static_cast<std::size_t>(into)], s.parts[static_cast<std::size_t>(from)]);
    s.parts[static_cast<std::size_t>(from)] = pa::Normal_Part{};
  });
}

// The blocks' parts added to what the calling thread gathered before (other
// patterns): the normal equations of every block, which the blocks added by
// the tree of their numbers as they came in, then the products of the sums
// in reflection space of each run of blocks that take the same parameters
// by the route, in the order of the runs.
void add_parts(Pass& s) {
  pa::Add_Normal_Part(s.sum, s.parts[0]);
  s.parts[0] = pa::Normal_Part{};
  std::vector<pi_::Route_Sums*> run;
  const auto close_run = [&] {
    if (run.empty()) return;
    pa::Add_Normal_Part(s.sum, pi_::Route_Parts_Products(run.data(), run.size(), s.width, Run_Chunks_On_Threads));
    run.clear();
  };
  for (pi_::Route_Sums& part : s.route_parts) {
    if (!part.on) continue;
    if (!run.empty() && !pi_::Same_Route(*run.front(), part)) close_run();
    run.push_back(&part);
  }
  close_run();
}

// The work of thread t in the pass: the reflections formed apart, by the
// chunks any thread takes, then the blocks from the low angles up, the
// calling thread taking the last block last; formed in turn, the calling
// thread forms them and then computes the last block, the helpers the
// others.
void pass_work(int t, void* context) {
  Pass& s = *static_cast<Pass*>(context);
  if (s.apart) {
    for (int c = s.next_chunk++; c < s.chunks; c = s.next_chunk++) form_chunk(s, c, t);
  } else if (t == 0) {
    form_in_order(s);
    if (!s.alone) {
      run_block(s, s.blocks - 1);
      return;
    }
  }
  if (t == 0 && !s.alone) {
    // The calling thread leaves one block to each helper before it takes
    // the last, so that they end those while it computes the last one.
    for (int b = s.next_block.load(); b < s.blocks - s.threads;)
      if (s.next_block.compare_exchange_weak(b, b + 1)) {
        run_block(s, b);
        b = s.next_block.load();
      }
    run_block(s, s.blocks - 1);
    return;
  }
  for (int b = s.next_block++; b < s.blocks - 1; b = s.next_block++) run_block(s, b);
  if (t == 0) run_block(s, s.blocks - 1);
}

}  // namespace

void Run_Chunks_On_Threads(int chunks, void (*job)(int chunk, void* context), void* context) {
  struct Chunks {
    int count;
    void (*job)(int, void*);
    void* context;
    std::atomic<int> next{0};
  } work{chunks, job, context};
  const auto take = [](int, void* c) {
    Chunks& w = *static_cast<Chunks*>(c);
    for (int k = w.next++; k < w.count; k = w.next++) w.job(k, w.context);
  };
  if (!pool().run(threads_for(chunks), take, &work)) take(0, &work);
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

  Pass s;
  s.p = p, s.reflection = reflection, s.point = point, s.todo = todo, s.width = width;
  s.negG = &negG, s.negL = &negL;
  s.starts = block_starts(p, npts);
  s.blocks = static_cast<int>(s.starts.size()) - 1;
  const int threads = s.threads = threads_for(s.blocks);
  s.apart = threads > 1 && reflection == Reflection_Profile_Cw && todo >= 2 && Reflections_Apart_Possible(p);
  // Formed in turn, the structure factors, the largest part of forming a
  // reflection of many atoms, are formed first on all threads.
  const bool prepare = threads > 1 && !s.apart && reflection == Reflection_Profile_Cw && todo >= 1;
  if (prepare) Prepare_Structure_Factors(p, todo, Run_Chunks_On_Threads);
  // The first reflection opens the pass, whose class tables the points then read.
  if (todo >= 1) reflection(1, p, negG, negL);
  s.ready.store(std::min(todo, 1), std::memory_order_relaxed);
  pi_::Build_Class_Tables(p);
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();

  s.start = current_state();
  s.firsts.assign(static_cast<std::size_t>(s.blocks), todo + 1);
  s.needs.assign(static_cast<std::size_t>(s.blocks), 0);
  for (int b = 0; b < s.blocks; ++b)
    for (int i = s.starts[static_cast<std::size_t>(b)]; i < s.starts[static_cast<std::size_t>(b) + 1]; ++i) {
      const std::int64_t k = wa::KR(i, p);
      if (!pa::Kr_Excluded(k) && pa::Kr_First(k) != 0) {
        int& first = s.firsts[static_cast<std::size_t>(b)];
        int& need = s.needs[static_cast<std::size_t>(b)];
        first = std::min(first, pa::Kr_First(k));
        need = std::max(need, pa::Kr_Last(k));
      }
    }
  if (s.apart) {
    s.chunks = (todo - 1 + Reflection_Chunk - 1) / Reflection_Chunk;
    s.chunk_done = std::make_unique<std::atomic<char>[]>(static_cast<std::size_t>(s.chunks));
    s.out.resize(static_cast<std::size_t>(threads));
  }
  pa::Add_Normal_Part(s.sum, pa::Take_Normal_Equations());
  s.parts.resize(static_cast<std::size_t>(s.blocks));
  s.route_parts.resize(static_cast<std::size_t>(s.blocks));
  s.tree = std::make_unique<pi_::Fixed_Tree>(s.blocks);
  if (threads == 1 || !pool().run(threads, pass_work, &s)) {
    s.alone = true;
    pass_work(0, &s);
  }
  if (s.apart) {
    // The lines of the reflections in their order, and the flags of any.
    std::vector<Held_Line> lines;
    for (Thread_Out& o : s.out) {
      negG = negG || o.negG, negL = negL || o.negL;
      lines.insert(lines.end(), o.lines.begin(), o.lines.end());
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Held_Line& a, const Held_Line& b) { return a.n < b.n; });
    for (const Held_Line& line : lines) Write_Held_Line(line);
  }
  if (prepare) Drop_Prepared_Structure_Factors();
  add_parts(s);
  pa::Add_Normal_Part(s.sum);
  pa::End_Whole_Ring();
  return counts;
}

}  // namespace profile_calculation
