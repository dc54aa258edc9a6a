// Packed codes, the ring rows, the cycle flags and the blocked normal equations.
#include "profile_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "profile_background.h"
#include "profiles_internal.h"
#include "work_arrays.h"

// The symmetric updates of OpenBLAS (Fortran names, column-major; the
// trailing arguments are the lengths of the character arguments).
extern "C" {
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
void dsyr_(const char* uplo, const int* n, const double* alpha, const double* x, const int* incx, double* a,
           const int* lda, std::size_t);
void openblas_set_num_threads(int);
void blas_thread_shutdown_();
}

namespace profile_arrays {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

// The points of a block of the normal equations: column b holds sqrt(w) d
// of point b in double precision, so that the block enters the matrix as one
// symmetric rank-k update. A point of negative weight (possible only with a
// negative relative contribution) enters at once by a rank-one update.
constexpr int Block_Points = 256;
struct Normal_Block {
  int count = 0, width = 0;
  Aligned_Doubles rows;
  Aligned_Doubles single;  // the point of negative weight
};
thread_local Normal_Block block;

// What the points gathered, in double precision whatever the precision of
// the points: the upper triangle of the matrix (column-major, leading
// dimension ld) and the gradient, over the first width parameters.
using Normal_Work = Normal_Part;
thread_local Normal_Work work;

// The large blocks given back, for the next requests they fit. Constant
// initialised, it is destroyed after every object made at run time (the
// helpers' pool and the thread-local sums of its threads among them).
constexpr std::align_val_t Storage_Alignment{64};
// A large block starts with a head of this many bytes that holds its length.
constexpr std::size_t Head_Bytes = 64;
struct Kept_Blocks {
  std::mutex lock;
  std::vector<std::pair<std::size_t, void*>> blocks;  // length (with the head) and start
  std::size_t bytes = 0;
  ~Kept_Blocks() {
    for (const auto& [length, start] : blocks) ::operator delete(start, Storage_Alignment);
  }
};
constinit Kept_Blocks kept_blocks;

// The whole ring: rows of NFREE factors for reflections 1..nref.
struct Whole_Ring_Type {
  int stride = 0;
  std::vector<float, Aligned_Allocator<float>> rows;
};
Whole_Ring_Type whole_ring;

void grow_tangents(int length) {
  for (latx::barray1<float>* a : {&wa::TANN, &wa::TANN2, &wa::HSS})
    if (a->size() < static_cast<std::size_t>(length)) {
      latx::barray1<float> longer(length);
      std::copy(a->data(), a->data() + a->size(), longer.data());
      *a = std::move(longer);
    }
}

// Sums over at least n parameters.
void widen(Normal_Work& w, int n) {
  if (n <= w.ld) {
    w.width = std::max(w.width, n);
    return;
  }
  // A wider block: the sums so far move to the wider layout.
  Aligned_Doubles wider(static_cast<std::size_t>(n) * n, 0.0);
  for (int l = 0; l < w.width; ++l)
    for (int k = 0; k <= l; ++k)
      wider[static_cast<std::size_t>(l) * n + k] = w.matrix[static_cast<std::size_t>(l) * w.ld + k];
  w.matrix.swap(wider);
  w.vector.resize(static_cast<std::size_t>(n), 0.0);
  w.ld = n;
  w.width = n;
}

// The work sums at least n wide; at every point, so the usual case (wide
// enough already) is decided here without a call.
inline void ensure_work(int n) {
  Normal_Work& w = work;
  if (n <= w.ld) w.width = std::max(w.width, n);
  else widen(w, n);
}

// row(k) = s d(k), in the widest vectors of the machine.
__attribute__((target_clones("avx2", "default"))) void scale_row(double* __restrict row, const float* __restrict d,
                                                                  double s, int n) {
  for (int k = 0; k < n; ++k) row[k] = s * d[k];
}

void flush_block() {
  if (block.count > 0) {
    ensure_work(block.width);
    const int n = block.width, k = block.count;
    const double one = 1.0;
    Blas_On_Calling_Thread();
    dsyrk_("U", "N", &n, &k, &one, block.rows.data(), &n, &one, work.matrix.data(), &work.ld, 1, 1);
  }
  block.count = 0;
}

}  // namespace

void* Aligned_Storage(std::size_t bytes) {
  if (bytes < Kept_Block_Bytes) return ::operator new(bytes, Storage_Alignment);
  const std::size_t length = bytes + Head_Bytes;
  void* start = nullptr;
  {
    // the smallest kept block that fits, not more than twice the length
    const std::lock_guard<std::mutex> hold(kept_blocks.lock);
    auto& blocks = kept_blocks.blocks;
    auto best = blocks.end();
    for (auto b = blocks.begin(); b != blocks.end(); ++b)
      if (b->first >= length && b->first <= 2 * length && (best == blocks.end() || b->first < best->first)) best = b;
    if (best != blocks.end()) {
      start = best->second;
      kept_blocks.bytes -= best->first;
      *static_cast<std::size_t*>(start) = best->first;
      *best = blocks.back();
      blocks.pop_back();
    }
  }
  if (start == nullptr) {
    start = ::operator new(length, Storage_Alignment);
    *static_cast<std::size_t*>(start) = length;
  }
  return static_cast<char*>(start) + Head_Bytes;
}

void Free_Aligned_Storage(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes < Kept_Block_Bytes) {
    ::operator delete(block, Storage_Alignment);
    return;
  }
  void* start = static_cast<char*>(block) - Head_Bytes;
  const std::size_t length = *static_cast<const std::size_t*>(start);
  {
    const std::lock_guard<std::mutex> hold(kept_blocks.lock);
    if (kept_blocks.bytes + length <= Kept_Bytes) {
      kept_blocks.blocks.emplace_back(length, start);
      kept_blocks.bytes += length;
      return;
    }
  }
  ::operator delete(start, Storage_Alignment);
}

// OpenBLAS starts its pool of threads as it starts, unless the environment
// gives it one thread (OPENBLAS_NUM_THREADS=1); the pool is ended at the
// program's start, since no call is split among threads. A program that
// links the library in (qvrun) gives it one thread: its static objects may
// be made before the library has started, when it must not be called.
void Blas_On_Calling_Thread() {
  static const bool single = [] {
    const char* threads = std::getenv("OPENBLAS_NUM_THREADS");
    if (threads && std::string_view(threads) == "1") return true;
    openblas_set_num_threads(1);
    blas_thread_shutdown_();
    return true;
  }();
  (void)single;
}

namespace {
const bool Blas_Single_At_Start = (Blas_On_Calling_Thread(), true);
}

Reflection_Code Decode_Reflection(int code) {
  const int m = code < 0 ? -code : code;
  Reflection_Code r;
  r.phase = (m >> 27) + (code < 0 ? 8 : 0);
  r.wavelength = (m >> 24) & 7;
  r.hkl = {((m >> 16) & 255) - 128, ((m >> 8) & 255) - 128, (m & 255) - 128};
  return r;
}

int Encode_Reflection(int phase, int wavelength, const vec3<int>& hkl) {
  const int q = phase > 8 ? phase - 8 : phase;
  const int m = (q << 27) | (wavelength << 24) | ((hkl[0] + 128) << 16) | ((hkl[1] + 128) << 8) | (hkl[2] + 128);
  return phase > 8 ? -m : m;
}

float* Dersto_Rows(std::size_t& stride) {
  if (Ring_Length > 0) {
    stride = static_cast<std::size_t>(whole_ring.stride);
    return whole_ring.rows.data();
  }
  stride = static_cast<std::size_t>(std::max(cm::Job_Options.NFREE, 1));
  return wa::DERSTO.data();
}

float* Dersto_Row(int r) {
  std::size_t stride = 0;
  float* const rows = Dersto_Rows(stride);
  return rows + static_cast<std::size_t>(r - 1) * stride;
}

void Whole_Ring(int nref) {
  Ring_Length = std::max(nref + 1, run_dimensions::MaxOVERL);
  whole_ring.stride = std::max(cm::Job_Options.NFREE, 1);
  whole_ring.rows.assign(static_cast<std::size_t>(Ring_Length) * whole_ring.stride, 0.0f);
  grow_tangents(Ring_Length);
}

void End_Whole_Ring() {
  Ring_Length = 0;
  whole_ring.rows = {};
}

Formed_Peaks_Type& Formed_Peaks(int p) {
  if (Formed_Peaks_Store.size() <= static_cast<std::size_t>(p)) Formed_Peaks_Store.resize(static_cast<std::size_t>(p) + 1);
  return Formed_Peaks_Store[static_cast<std::size_t>(p)];
}

void Begin_Formed_Peaks(int p, bool record) {
  Formed_Peaks_Type& f = Formed_Peaks(p);
  f.ready = false;
  f.recording = record;
  if (!record) {
    f.start = {}, f.value = {}, f.position = {};
    return;
  }
  const int npts = cm::Patterns(p).NPTS;
  f.start.assign(static_cast<std::size_t>(npts) + 1, -1);
  int entries = 0, nref = 0;
  const std::int64_t* const kr = npts > 0 ? &wa::KR(1, p) : nullptr;  // the pattern's column, points 1 to npts
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t k = kr[i - 1];
    if (Kr_Excluded(k)) continue;
    const int first = Kr_First(k), last = Kr_Last(k);
    if (first == 0 || last < first) continue;
    f.start[static_cast<std::size_t>(i)] = entries;
    entries += last - first + 1;
    nref = std::max(nref, last);
  }
  f.value.assign(static_cast<std::size_t>(entries), 0.0f);
  f.position.assign(static_cast<std::size_t>(nref) + 1, 0.0f);
}

void End_Formed_Peaks(int p) {
  Formed_Peaks_Type& f = Formed_Peaks(p);
  f.ready = f.recording;
  f.recording = false;
}

Peak_Ring_Type& Grow_Peak_Ring(int r) {
  // Doubled (from 256 slots) up to the ring's length, not laid out whole at
  // once: the slots of a short pattern's reflections take a few pages.
  const std::size_t ring = static_cast<std::size_t>(Ring_Length > 0 ? Ring_Length : run_dimensions::MaxOVERL) + 1;
  const std::size_t doubled = std::min(std::max<std::size_t>(256, 2 * Peak_Ring_Slots.size()), ring);
  Peak_Ring_Slots.resize(std::max(doubled, static_cast<std::size_t>(r) + 1));
  return Peak_Ring_Slots[static_cast<std::size_t>(r)];
}

void Set_Background_Flags() {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    const int nba = profile_background::Signed_Nba(p);
    AllPoints(p) = nba == 0 || nba == -1 || nba == -3 || nba == -4 || nba == -5 || cm::Patterns(p).BkPoints;
    BkFileScaled(p) = nba == 1;
  }
}

// Adds w d d^T of a point to the block; called by the point routines.
void Add_Point_To_Block(const float* d, double w, int n) {
  if (n <= 0 || w == 0.0) return;
  if (block.count > 0 && block.width != n) flush_block();
  if (w < 0.0) {
    ensure_work(n);
    block.single.assign(d, d + n);
    const int one = 1;
    Blas_On_Calling_Thread();
    dsyr_("U", &n, &w, block.single.data(), &one, work.matrix.data(), &work.ld, 1);
    return;
  }
  const std::size_t size = static_cast<std::size_t>(Block_Points) * n;
  if (block.rows.size() < size) block.rows.resize(size);
  block.width = n;
  scale_row(block.rows.data() + static_cast<std::size_t>(block.count) * n, d, std::sqrt(w), n);
  if (++block.count == Block_Points) flush_block();
}

namespace {

// gradient(k) += wd d(k) and row(k) = s d(k), in the widest vectors of the machine.
__attribute__((target_clones("avx2", "default"))) void weigh_row(double* __restrict gradient, double* __restrict row,
                                                                  const float* __restrict d, double wd, double s,
                                                                  int n) {
  for (int k = 0; k < n; ++k) {
    gradient[k] += wd * d[k];
    row[k] = s * d[k];
  }
}

}  // namespace

void Add_Point(const float* d, double w, double wd, int n) {
  if (n <= 0) return;
  ensure_work(n);
  if (!(w > 0.0) || (block.count > 0 && block.width != n)) {
    // A point of no or negative weight (or of other parameters) as apart.
    profiles_internal::Add_Weighted_Derivatives(work.vector.data(), d, wd, n);
    Add_Point_To_Block(d, w, n);
    return;
  }
  Normal_Block& b = block;
  const std::size_t size = static_cast<std::size_t>(Block_Points) * n;
  if (b.rows.size() < size) b.rows.resize(size);
  b.width = n;
  double* const gradient = work.vector.data();
  double* const row = b.rows.data() + static_cast<std::size_t>(b.count) * n;
  const double s = std::sqrt(w);
  if (n < 8) {
    // A few parameters: the same products and sums in line.
    for (int k = 0; k < n; ++k) {
      gradient[k] += wd * d[k];
      row[k] = s * d[k];
    }
  } else {
    weigh_row(gradient, row, d, wd, s, n);
  }
  if (++b.count == Block_Points) flush_block();
}

void Flush_Normal_Equations() {
  flush_block();
  profiles_internal::Finish_Route();
}

double* Gradient_Work(int n) {
  ensure_work(n);
  return work.vector.data();
}

double Normal_Work_Element(int k, int l) {
  if (k > l) std::swap(k, l);
  if (k < 1 || l > work.width) return 0.0;
  return work.matrix[static_cast<std::size_t>(l - 1) * work.ld + (k - 1)];
}

void Absorb_Normal_Equations(double* matrix, int size, double* vector) {
  Flush_Normal_Equations();
  const int n = std::min(size, work.width);
  for (int l = 0; l < work.width; ++l) {
    double* column = work.matrix.data() + static_cast<std::size_t>(l) * work.ld;
    if (l < n)
      for (int k = 0; k <= l; ++k) matrix[static_cast<std::size_t>(l) * size + k] += column[k];
    std::fill(column, column + l + 1, 0.0);
    if (l < n) vector[l] += work.vector[l];
    work.vector[l] = 0.0;
  }
  work.width = 0;
}

Normal_Part Take_Normal_Equations() {
  Flush_Normal_Equations();
  Normal_Part part{work.ld, work.width, std::move(work.matrix), std::move(work.vector)};
  work = Normal_Work{};
  return part;
}

void Add_Normal_Part(const Normal_Part& part) { Add_Normal_Part(work, part); }

void Add_Normal_Part(Normal_Part& sum, const Normal_Part& part) {
  if (part.width == 0) return;
  widen(sum, part.width);
  for (int l = 0; l < part.width; ++l) {
    const double* from = part.matrix.data() + static_cast<std::size_t>(l) * part.ld;
    double* to = sum.matrix.data() + static_cast<std::size_t>(l) * sum.ld;
    for (int k = 0; k <= l; ++k) to[k] += from[k];
    sum.vector[l] += part.vector[l];
  }
}

void Clear_Normal_Equations() {
  block.count = 0;
  profiles_internal::Drop_Route();
  std::fill(work.matrix.begin(), work.matrix.end(), 0.0);
  std::fill(work.vector.begin(), work.vector.end(), 0.0);
  work.width = 0;
}

int Point_Index(int p, float x) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (pat.ConstStep == 1) {
    const float i = (x - pat.Thmin) / pat.Step + 1.5f;
    if (!(i >= 1.0f)) return 0;
    return i < static_cast<float>(pat.NPTS + 1) ? static_cast<int>(i) : pat.NPTS + 1;
  }
  return latx_math_general::locate_r(std::span<const float>(&wa::TXV(1, p), static_cast<std::size_t>(pat.NPTS)),
                                     pat.NPTS, x);
}

}  // namespace profile_arrays

double* profiles_internal::Normal_Work_Matrix(int n, int& ld) {
  profile_arrays::ensure_work(n);
  ld = profile_arrays::work.ld;
  return profile_arrays::work.matrix.data();
}
