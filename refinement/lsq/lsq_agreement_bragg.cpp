// Bragg and magnetic R-factors of every phase of every powder pattern from
// the observed integrated intensities apportioned by the calculated profile.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <immintrin.h>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "lsq_agreement.h"
#include "lsq_cycles.h"
#include "peak_shapes.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_agreement {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
using run_messages::Put_Message_Values;
using runtime_io::write_formatted;

constexpr int Listing = 7;
constexpr float Tiny = 1.0e-8f;

// The peak of reflection j for the apportioning: position, FWHM on each side
// and the range on each side, as the profile calculation places it.
struct Peak {
  float pos = 0, H = 1, H_right = 1, left = 0, right = 0;
};

Peak peak_of(int j, int p, int npr) {
  const auto& pat = cm::Patterns(p);
  Peak k;
  k.H = k.H_right = wa::REFS(j, 1, p);
  if (npr == 11) k.H_right = wa::HALFL(j, p);
  k.left = pat.Wdt * k.H;
  k.right = pat.Wdt * k.H_right;
  float value = 0.0f;
  if (pat.Uni == 1) {
    if (npr != 7) {
      k.left = pat.Wdt * (wa::REFS(j, 1, p) + 1.3862944f / wa::REFS(j, 5, p));
      k.right = pat.Wdt * (wa::REFS(j, 1, p) + 1.3862944f / wa::REFS(j, 6, p));
    }
    const float d = wa::REFS(j, 4, p);
    k.pos = wa::REFS(j, 2, p);
    if (npr != 10) k.pos += pat.Dtt2_Eff * d * d + profile_calculation::Pattern_Zero(p);
  } else if (pat.Uni == 2) {
    const float v = 1.0f / wa::REFS(j, 4, p);
    k.pos = wa::REFS(j, 2, p) + pat.Dtt2_Eff * v * v + profile_calculation::Pattern_Zero(p);
  } else {
    profile_calculation::Cw_Peak_Value_At_Point(1, j, p, value);
    k.pos = profile_arrays::Current_Peak.x_peak;
  }
  return k;
}

// The normalised peak value of reflection j at point i, with the asymmetry of a
// constant-wavelength peak: the profile calculation's value without its
// intensity factor and corrections. cw is the profile calculation's value of
// a constant-wavelength peak at the point (Cw_Peak_Values), when there is one.
float shape_at(int i, int j, int p, int npr, const Peak& k, const float* cw) {
  const auto& pat = cm::Patterns(p);
  const float K3c = wa::REFS(j, 3, p) * wa::CORR(j, p);
  float value = 0.0f;
  if (cw != nullptr) return std::max(*cw / K3c, 0.0f);
  if (pat.Uni == 1 && K3c != 0.0f && (npr == 9 || npr == 10 || npr == 13)) {
    profile_calculation::Tof_Peak_Value_At_Point(i, j, p, value);
    return value / K3c;
  }
  const float delta = wa::TXV(i, p) - k.pos;
  const float H = delta > 0.0f ? k.H_right : k.H;
  return peak_shapes::Peak_Shape_Value(p, npr, delta * delta / (H * H), k.pos);
}

// The peak values of the window of the current reflection.
std::vector<float> cw_values;

bool left_out(int p, const Peak& k) {
  const auto& pat = cm::Patterns(p);
  const float B = cm::Job_Options.Dum == 3 ? 1.0f : 0.0f;
  for (int r = 1; r <= pat.Nex; ++r)
    if (pat.Excl_Low(r) - B * k.left <= k.pos && k.pos <= pat.Excl_High(r) + B * k.right) return true;
  return false;
}

// The share of a point's net observed intensity that goes to a reflection
// of a profile-matching phase, divided by the reflection's intensity factor
// own: a*net/yc as everywhere, where the calculated value yc is at least the
// reflection's own contribution own*v there, without the threshold of the
// other phases. The share then depends only on the ratios of the calculated
// contributions, not on their scale, and a reflection whose intensity fell
// to its floor still takes its share where the others leave the observed
// counts unexplained.
inline float matching_term(float a, float v, float own, float net, float yc) {
  const float calculated = std::max(yc, own * v);
  return calculated > 0.0f ? a * net / calculated : a;
}

// The apportioned sums of reflection j from its peak as the current
// parameters place it, over its window; false when the peak lies in an
// excluded region. own is its intensity factor when the reflection belongs
// to a profile-matching phase, else negative.
bool apportion(int p, int j, int npr, float t, float own, float& total, float& sum) {
  const auto& pat = cm::Patterns(p);
  const int npts = pat.NPTS;
  const Peak k = peak_of(j, p, npr);
  if (left_out(p, k)) return false;
  const int first = std::min(std::max(profile_arrays::Point_Index(p, k.pos - k.left), 1), npts);
  const int last = std::min(profile_arrays::Point_Index(p, k.pos + k.right), npts);
  // A constant-wavelength peak: its values over the window at once.
  const bool cw = pat.Uni == 0 && wa::REFS(j, 3, p) * wa::CORR(j, p) != 0.0f && last >= first;
  if (cw) {
    if (cw_values.size() < static_cast<std::size_t>(last - first + 1)) cw_values.resize(last - first + 1);
    profile_calculation::Cw_Peak_Values(j, p, first, last, cw_values.data());
  }
  // The point columns of the pattern, indexed by i.
  const std::int64_t* KR = &wa::KR(1, p) - 1;
  const float* x = &wa::TXV(1, p) - 1;
  const float* YC = &wa::YC(1, p) - 1;
  const float* Y = &wa::Y(1, p) - 1;
  for (int i = first; i <= last; ++i) {
    if (KR[i] == 0 || profile_arrays::Kr_Excluded(KR[i])) continue;
    const float delta = x[i] - k.pos;
    const float H = npr == 11 && delta > 0.0f ? k.H_right : k.H;
    // (a time-of-flight peak is formed over its whole window, its exponential tails included)
    if (pat.Uni != 1 && (delta / H) * (delta / H) > pat.Wdt * pat.Wdt) continue;
    // the width of the last point is that of the point before it
    const float width = i < npts ? x[i + 1] - x[i] : x[i] - x[std::max(i - 1, 1)];
    const float v = shape_at(i, j, p, npr, k, cw ? &cw_values[i - first] : nullptr);
    const float a = width * v;
    total += a;
    const float yc = YC[i];
    if (own >= 0.0f)
      sum += matching_term(a, v, own, Y[i] - profile_background::Background_At_Point(i, p), yc);
    else if (std::abs(yc) > t)
      sum += a * (Y[i] - profile_background::Background_At_Point(i, p)) / yc;
    else
      sum += a;
  }
  return true;
}

// The apportioned sums of every reflection of pattern p from the peak values
// its last point pass formed: total is the integral of the normalised peak,
// sum that of the peak weighted by the observed over the calculated profile
// (without background). Each reflection's terms are added in the order of
// its points, as the apportioning adds them.
struct Formed_Sums {
  std::vector<float> total, sum;
};

// The terms of one point into the sums of the reflections it reaches:
// total[n] += width*v[n] and sum[n] += width*v[n]*net/yc, each with the
// arithmetic of a single term; a zero peak value adds nothing.
void apportioned_scalar(const float* __restrict v, int count, float width, float net, float yc, float* __restrict total,
                        float* __restrict sum) {
  for (int n = 0; n < count; ++n) {
    if (v[n] == 0.0f) continue;
    const float a = width * v[n];
    total[n] += a;
    sum[n] += a * net / yc;
  }
}

// The same on whole vectors: a zero peak value adds +0 there, which leaves
// every sum as it was (a sum that starts at +0 never becomes -0).
__attribute__((target("avx2"))) void apportioned_avx2(const float* __restrict v, int count, float width, float net,
                                                      float yc, float* __restrict total, float* __restrict sum) {
  const __m256 w8 = _mm256_set1_ps(width), net8 = _mm256_set1_ps(net), yc8 = _mm256_set1_ps(yc);
  int n = 0;
  for (; n + 8 <= count; n += 8) {
    const __m256 value = _mm256_loadu_ps(v + n);
    const __m256 a = _mm256_mul_ps(w8, value);
    const __m256 share = _mm256_div_ps(_mm256_mul_ps(a, net8), yc8);
    const __m256 adds = _mm256_cmp_ps(value, _mm256_setzero_ps(), _CMP_NEQ_UQ);
    _mm256_storeu_ps(total + n, _mm256_add_ps(_mm256_loadu_ps(total + n), _mm256_and_ps(adds, a)));
    _mm256_storeu_ps(sum + n, _mm256_add_ps(_mm256_loadu_ps(sum + n), _mm256_and_ps(adds, share)));
  }
  if (n == count) return;
  // the last entries, fewer than 8: the lanes past them are neither read nor written
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256 value = _mm256_maskload_ps(v + n, lanes);
  const __m256 a = _mm256_mul_ps(w8, value);
  const __m256 share = _mm256_div_ps(_mm256_mul_ps(a, net8), yc8);
  const __m256 adds = _mm256_cmp_ps(value, _mm256_setzero_ps(), _CMP_NEQ_UQ);
  _mm256_maskstore_ps(total + n, lanes, _mm256_add_ps(_mm256_maskload_ps(total + n, lanes), _mm256_and_ps(adds, a)));
  _mm256_maskstore_ps(sum + n, lanes, _mm256_add_ps(_mm256_maskload_ps(sum + n, lanes), _mm256_and_ps(adds, share)));
}

bool has_avx2() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2;
}

}  // namespace

void Add_Apportioned_Terms(bool vector, const float* v, int count, float width, float net, float yc, float* total,
                           float* sum) {
  if (count <= 0) return;
  if (vector && has_avx2())
    apportioned_avx2(v, count, width, net, yc, total, sum);
  else
    apportioned_scalar(v, count, width, net, yc, total, sum);
}

namespace {

// The terms of one point as Add_Apportioned_Terms forms them, except for the
// reflections of profile-matching phases, whose intensity factor own[n] is
// not negative: their share follows matching_term whether or not the point is
// apportioned (|yc| above the threshold).
void apportioned_matching(const float* __restrict v, const float* __restrict own, int count, float width, float net,
                          float yc, bool apportioned, float* __restrict total, float* __restrict sum) {
  for (int n = 0; n < count; ++n) {
    if (v[n] == 0.0f) continue;
    const float a = width * v[n];
    total[n] += a;
    if (own[n] >= 0.0f)
      sum[n] += matching_term(a, v[n], own[n], net, yc);
    else
      sum[n] += apportioned ? a * net / yc : a;
  }
}

// The terms of points first..last into total and sum, whose entry n - offset
// is that of reflection n. stored is the background store, or null; own[n]
// is the intensity factor of reflection n of a profile-matching phase, else
// negative, and own is null when the pattern has no such phase.
void formed_range(int p, const float* stored, const float* own, int first_point, int last_point, int offset,
                  float* __restrict total, float* __restrict sum) {
  const auto& pat = cm::Patterns(p);
  const auto& f = profile_arrays::Formed_Peaks(p);
  const int npts = pat.NPTS;
  const float t = 1.0e-6f * pat.Yobs_Max;
  const float* x = &wa::TXV(1, p) - 1;
  const float* YC = &wa::YC(1, p) - 1;
  const float* Y = &wa::Y(1, p) - 1;
  const std::int64_t* KR = &wa::KR(1, p) - 1;
  const int* const starts = f.start.data();
  const bool avx2 = has_avx2();
  for (int i = first_point; i <= last_point; ++i) {
    const int start = starts[i];
    if (start < 0) continue;
    const std::int64_t k = KR[i];
    const int first = profile_arrays::Kr_First(k), last = profile_arrays::Kr_Last(k);
    // the width of the last point is that of the point before it
    const float width = i < npts ? x[i + 1] - x[i] : x[i] - x[std::max(i - 1, 1)];
    const float yc = YC[i];
    const bool apportioned = std::abs(yc) > t;
    const float net = apportioned || own != nullptr
                          ? Y[i] - (stored != nullptr ? stored[i - 1] : profile_background::Background_At_Point(i, p))
                          : 0.0f;
    const float* __restrict v = f.value.data() + start - first;
    if (own != nullptr) {
      if (first <= last)
        apportioned_matching(v + first, own + first, last - first + 1, width, net, yc, apportioned,
                             total + (first - offset), sum + (first - offset));
    } else if (apportioned) {
      if (first <= last)
        (avx2 ? apportioned_avx2 : apportioned_scalar)(v + first, last - first + 1, width, net, yc,
                                                       total + (first - offset), sum + (first - offset));
    } else {
      for (int n = first; n <= last; ++n) {
        if (v[n] == 0.0f) continue;
        const float a = width * v[n];
        total[n - offset] += a;
        sum[n - offset] += a;
      }
    }
  }
}

// A large pattern's points are cut into fixed blocks of about equal work,
// by the pattern alone: each block forms the sums of the reflections its
// points reach on one thread, from zero, and the blocks' sums are added in
// the order of their points, so that the sums are the same on any number of
// threads.
constexpr int Sum_Blocks = 64;

struct Block_Sums {
  int first_point = 1, last_point = 0, first_refl = 0, last_refl = -1;
  std::vector<float> total, sum;
};

struct Block_Job {
  int p = 0;
  const float* stored = nullptr;
  const float* own = nullptr;
  std::vector<Block_Sums> blocks;
};

void block_sums(int b, void* context) {
  Block_Job& job = *static_cast<Block_Job*>(context);
  Block_Sums& block = job.blocks[static_cast<std::size_t>(b)];
  if (block.last_refl < block.first_refl) return;
  const auto size = static_cast<std::size_t>(block.last_refl - block.first_refl + 1);
  block.total.assign(size, 0.0f);
  block.sum.assign(size, 0.0f);
  formed_range(job.p, job.stored, job.own, block.first_point, block.last_point, block.first_refl, block.total.data(),
               block.sum.data());
}

Formed_Sums formed_sums(int p, const float* own) {
  const auto& pat = cm::Patterns(p);
  const auto& f = profile_arrays::Formed_Peaks(p);
  const int npts = pat.NPTS;
  Formed_Sums s;
  s.total.assign(f.position.size(), 0.0f);
  s.sum.assign(f.position.size(), 0.0f);
  const float* const stored = profile_background::Stored_Background(p);
  // A small pattern, or one whose background the points read in turn: one loop.
  if (npts < 2 * profile_calculation::Shared_Block_Points || stored == nullptr) {
    formed_range(p, stored, own, 1, npts, 0, s.total.data(), s.sum.data());
    return s;
  }
  // the work of each point: its formed peak values, and one for the point
  long long work = 0;
  for (int i = 1; i <= npts; ++i) {
    if (f.start[static_cast<std::size_t>(i)] < 0) continue;
    const std::int64_t k = wa::KR(i, p);
    work += 1 + std::max(profile_arrays::Kr_Last(k) - profile_arrays::Kr_First(k) + 1, 0);
  }
  const long long share = std::max<long long>(1, work / Sum_Blocks);
  Block_Job job;
  job.p = p, job.stored = stored, job.own = own;
  job.blocks.emplace_back();
  long long done = 0;
  for (int i = 1; i <= npts; ++i) {
    Block_Sums* block = &job.blocks.back();
    block->last_point = i;
    if (f.start[static_cast<std::size_t>(i)] < 0) continue;
    const std::int64_t k = wa::KR(i, p);
    const int first = profile_arrays::Kr_First(k), last = profile_arrays::Kr_Last(k);
    if (first <= last) {
      if (block->last_refl < block->first_refl) block->first_refl = first, block->last_refl = last;
      block->first_refl = std::min(block->first_refl, first);
      block->last_refl = std::max(block->last_refl, last);
    }
    done += 1 + std::max(last - first + 1, 0);
    if (done >= share && i < npts) {
      done = 0;
      job.blocks.emplace_back().first_point = i + 1;
    }
  }
  profile_calculation::Run_Chunks_On_Threads(static_cast<int>(job.blocks.size()), block_sums, &job);
  for (const Block_Sums& b : job.blocks)
    for (int n = b.first_refl; n <= b.last_refl; ++n) {
      s.total[static_cast<std::size_t>(n)] += b.total[static_cast<std::size_t>(n - b.first_refl)];
      s.sum[static_cast<std::size_t>(n)] += b.sum[static_cast<std::size_t>(n - b.first_refl)];
    }
  return s;
}

// The calculated integrated intensity of reflection j of pattern p before
// profile truncation: scale, intensity factor, FF and corrections.
float intensity_factor(int j, int p) {
  const int ph = profile_arrays::Reflection_Phase(wa::IREFS(j, p));
  return cm::Phase_Patterns(ph, p).Prof_Par(1) * wa::REFS(j, 3, p) * wa::FF(j, p) * wa::CORR(j, p);
}

// The intensity factor of every reflection 1..nref of pattern p (entry n of
// size entries) that belongs to a profile-matching phase of the pattern, -1
// for the others; empty when the pattern has no such phase.
std::vector<float> matching_factors(int p, int nref, std::size_t size) {
  if (!Has_Profile_Matching(p) || cm::Job_Options.Cry == 4) return {};
  std::vector<float> own(std::max(size, static_cast<std::size_t>(nref) + 1), -1.0f);
  for (int j = 1; j <= nref; ++j) {
    const int ph = profile_arrays::Reflection_Phase(wa::IREFS(j, p));
    if (ph >= 1 && ph <= cm::Job_Options.Nph && std::abs(cm::Phases(ph).Jbt) == 2)
      own[static_cast<std::size_t>(j)] = std::max(intensity_factor(j, p), 0.0f);
  }
  return own;
}

// The R-factors of phase ph in powder pattern p from the apportioned sums,
// those of the peaks the last pass formed where it kept them (formed);
// updates FF of a profile-matching phase. False when the run has been stopped.
bool powder_phase(int p, int ph, int nref, const Formed_Sums* formed, float& RB, float& RF) {
  const auto& pat = cm::Patterns(p);
  const auto& kp = cm::Phase_Patterns(ph, p);
  const int npr = kp.Npr;
  const float scale = kp.Prof_Par(1), t = 1.0e-6f * pat.Yobs_Max;
  const bool matching = std::abs(cm::Phases(ph).Jbt) == 2;
  float SI = 0, SD = 0, SFo = 0, SFd = 0;
  for (int j = 1; j <= nref; ++j) {
    if (profile_arrays::Reflection_Phase(wa::IREFS(j, p)) != ph) continue;
    if (npr == 6) {
      const float x = wa::REFS(j, 2, p);
      const auto& P = kp.Prof_Par;
      const float m = P(17) + 100.0f * P(15) / x + 10000.0f * P(16) / (x * x);
      if (m < 0.6f) {
        write_formatted(Listing, "(/,/,A,F6.2,/,/)", " => Unacceptable M value in calculating Pearson VII function", m);
        run_messages::Stop_Warning(" Pearson VII M-value unacceptable!", 1);
        return false;
      }
    }
    float total = 0.0f, sum = 0.0f;
    if (formed != nullptr && static_cast<std::size_t>(j) < formed->total.size()) {
      Peak k;
      if (pat.Uni == 1) {
        k = peak_of(j, p, npr);  // (its window with the exponential tails)
      } else {
        k.H = wa::REFS(j, 1, p);
        k.H_right = npr == 11 ? wa::HALFL(j, p) : k.H;
        k.left = pat.Wdt * k.H, k.right = pat.Wdt * k.H_right;
      }
      k.pos = profile_arrays::Formed_Peaks(p).position[static_cast<std::size_t>(j)];
      if (left_out(p, k)) continue;
      total = formed->total[static_cast<std::size_t>(j)];
      sum = formed->sum[static_cast<std::size_t>(j)];
    } else if (!apportion(p, j, npr, t, matching ? std::max(intensity_factor(j, p), 0.0f) : -1.0f, total, sum)) {
      continue;
    }
    const float K3 = wa::REFS(j, 3, p);
    const float Kc = intensity_factor(j, p);
    float Icalc = Kc * total;
    const float Iobs = std::max(Tiny, Kc * sum);
    float ratio = 1.0f;
    if (Icalc <= Tiny)
      Icalc = Tiny;
    else
      ratio = Iobs / Icalc;
    SI += Iobs;
    SD += std::abs(Iobs - Icalc);
    const float Fo = std::sqrt(std::abs(Iobs / K3 / scale)), Fc = std::sqrt(std::abs(Icalc / K3 / scale));
    SFo += Fo;
    SFd += std::abs(Fo - Fc);
    if (!matching) continue;
    const auto code = profile_arrays::Decode_Reflection(wa::IREFS(j, p));
    bool copied = false;
    if (pat.Uni == 0 && code.wavelength > 1) {
      const int bytes = std::abs(wa::IREFS(j, p)) & 0xFFFFFF;
      const bool has_ihkl = wa::IHKL.allocated();
      for (int m = j - 1; m >= 1 && !copied; --m) {
        if (profile_arrays::Reflection_Phase(wa::IREFS(m, p)) != ph) continue;
        if ((std::abs(wa::IREFS(m, p)) & 0xFFFFFF) != bytes) continue;
        if (has_ihkl && wa::IHKL(m, p) != wa::IHKL(j, p)) continue;
        wa::FF(j, p) = wa::FF(m, p);
        copied = true;
      }
    }
    if (copied) continue;
    // The apportioned intensity itself, so that an intensity at its floor
    // (or one that was given as 0) takes its value from the observed counts.
    const float unit = scale * K3 * wa::CORR(j, p) * total;
    wa::FF(j, p) = unit > 0.0f && std::isfinite(Iobs / unit) ? Iobs / unit : ratio * wa::FF(j, p);
  }
  RB = 100.0f * SD / std::max(1.0f, SI);
  RF = 100.0f * SFd / std::max(1.0f, SFo);
  return true;
}

}  // namespace

float Reflection_Position(int j, int p) {
  const int ph = profile_arrays::Reflection_Phase(wa::IREFS(j, p));
  return peak_of(j, p, cm::Phase_Patterns(std::max(ph, 1), p).Npr).pos;
}

bool Has_Profile_Matching(int p) {
  for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph) {
    const auto& kp = cm::Phase_Patterns(ph, p);
    if (std::abs(cm::Phases(ph).Jbt) == 2 && kp.Cont != 0 && std::abs(kp.Irf) != 4) return true;
  }
  return false;
}

void Apportion_Matching_Intensities(int p) {
  if (cm::Job_Options.Cry == 4 || !Has_Profile_Matching(p)) return;
  int nref = 0;
  for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph) nref += cm::Phase_Patterns(ph, p).Nref;
  Formed_Sums sums;
  const bool formed = profile_arrays::Formed_Peaks(p).ready;
  if (formed) {
    const std::vector<float> own = matching_factors(p, nref, profile_arrays::Formed_Peaks(p).position.size());
    sums = formed_sums(p, own.data());
  }
  for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph) {
    const auto& kp = cm::Phase_Patterns(ph, p);
    if (std::abs(cm::Phases(ph).Jbt) != 2 || kp.Cont == 0 || std::abs(kp.Irf) == 4) continue;
    float RB = 0.0f, RF = 0.0f;
    if (!powder_phase(p, ph, nref, formed ? &sums : nullptr, RB, RF)) return;
  }
}

void Bragg_R_Factors(bool Lprint, int cycle) {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (cm::Head.Patt_Flag(p) == 0) continue;
    if (Lprint) write_formatted(Listing, "(/,A,I3)", " => ---------> Pattern#", p);
    Put_Message_Values(" => ---------> Pattern#", p, 0.0f, 1);
    int nref = 0;
    for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph) nref += cm::Phase_Patterns(ph, p).Nref;
    // The peaks the cycle formed, when its point routine kept them.
    Formed_Sums sums;
    const bool formed = profile_arrays::Formed_Peaks(p).ready;
    if (formed) {
      const std::vector<float> own = matching_factors(p, nref, profile_arrays::Formed_Peaks(p).position.size());
      sums = formed_sums(p, own.empty() ? nullptr : own.data());
    }
    for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph) {
      auto& kp = cm::Phase_Patterns(ph, p);
      if ((std::abs(kp.Irf) == 4 && kp.Cont != 0) || cm::Job_Options.Cry == 4) {
        if (lsq_cycles::Intensity_Calculation.R_Factors)
          lsq_cycles::Intensity_Calculation.R_Factors(p, ph, 0, cycle, cm::Patterns(p).Uni == 10);
        continue;
      }
      if (kp.Cont == 0) continue;
      float RB = 0.0f, RF = 0.0f;
      if (!powder_phase(p, ph, nref, formed ? &sums : nullptr, RB, RF)) return;
      kp.R_Bragg = RB;
      const int jbt = std::abs(cm::Phases(ph).Jbt);
      if (jbt == 1 || jbt == 5) {
        if (Lprint) write_formatted(Listing, "(A,I3,/,A,G10.3)", " => Phase:", ph, " => Magnetic R-factor:", RB);
        Put_Message_Values(" => Phase:", ph, 0.0f, 1);
        Put_Message_Values(" => Magnetic R-factor:", 0, RB, 2);
      } else {
        if (Lprint)
          write_formatted(Listing, "(A,I3,2(/,A,G10.3))", " => Phase:", ph, " =>    Bragg R-factor:", RB,
                          " =>    RF-factor     :", RF);
        Put_Message_Values(" => Phase:", ph, 0.0f, 1);
        Put_Message_Values(" =>    Bragg R-factor:", 0, RB, 2);
        Put_Message_Values(" =>    RF-factor     :", 0, RF, 2);
      }
    }
  }
}

}  // namespace lsq_agreement
