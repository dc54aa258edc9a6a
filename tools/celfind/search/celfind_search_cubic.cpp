// The cubic search: one parameter, a.
#include <cmath>

#include "celfind_refine.h"
#include "celfind_search.h"
#include "celfind_search_internal.h"

namespace celfind_search {

using namespace detail;

namespace {

// Finds cubic cells by repeated halving of a: CUBIC_SEARCH walks level-1 domains of width STEP(1),
// CUBIC_LEVEL_GENERATE builds their candidate triples, and examine_halves descends to level 7,
// where accept refines the midpoint. The steps share per-level candidate lists and NUNIND(L), the
// number of lines left without a candidate. Level L is filtered from level L - 1, so the parent
// lists must be built first and must stay intact until both halves are done.
latx::barray1<int> ITER_COUNT{latx::bounds{1, 7}};

long long cubic_s(int h, int k, int l) { return static_cast<long long>(h) * h + k * k + l * l; }

void accept(float a_lo) {
  const float previous = LAST_SOL(1);
  const float a = a_lo + 0.5f * STEP(7);
  // Stored before the refinement runs. A failed trial puts the previous value back, so
  // examine_halves() keeps excluding the neighbourhood of the last accepted a and not that of the
  // failed one.
  LAST_SOL(1) = a;
  celfind_refine::TRIAL_CELL_REFINEMENT(1, 1, a * a * a);
  if (run_stopped) return;
  if (REFINE_STATUS == -1000.0f)
    LAST_SOL(1) = previous;
  else
    write_solution_separator();
}

// The two halves at level L of a domain that passed level L - 1.
void examine_halves(float parent_lo, int L) {
  for (int n = 1; n <= 2 && !run_stopped; ++n) {
    const float a_lo = parent_lo + static_cast<float>(n - 1) * STEP(L);
    const float a_hi = a_lo + STEP(L);
    if (std::fabs(a_lo - LAST_SOL(1)) < EXCLUSION_RADIUS) continue;
    // The second half has a larger a still, so the whole parent is finished. A volume below the
    // shell leaves the second half possible, hence the continue in the next test.
    if (a_lo * a_lo * a_lo > VOL_SHELL_MAX) return;
    if (a_hi * a_hi * a_hi < VOL_SHELL_MIN) continue;
    CUBIC_LEVEL_FILTER(coefficient(a_lo), coefficient(a_hi), L);
    if (NUNIND(L) >= NUNIND_LIMIT) continue;
    ITER_COUNT(L) += 1;
    if (L < 7)
      examine_halves(a_lo, L + 1);
    else
      accept(a_lo);
  }
}

}  // namespace

void CUBIC_LEVEL_FILTER(int coef_hi, int coef_lo, int L) {
  filter_level(L, [&](int h, int k, int l, long long& lo, long long& hi) {
    const long long s = cubic_s(h, k, l);
    lo = s * coef_lo;
    hi = s * coef_hi;
  });
}

void CUBIC_LEVEL_GENERATE(float a_lo, float a_hi) {
  // An index h can reach spacing d only while a / h >= d, so the truncated quotient is the largest
  // useful h: 10.5 / 3.0 = 3.5 gives 3.
  HMAX_5 = static_cast<int>(a_hi / D_OBS(5));
  HMAX_N = static_cast<int>(a_hi / D_OBS(N_LINES));
  HMAX_ALL = N_SEARCH < N_READ ? static_cast<int>(a_hi / D_OBS(N_READ)) : HMAX_N;
  const long long coef_hi = coefficient(a_lo), coef_lo = coefficient(a_hi);
  NUNIND(1) = 0;
  for (int i = 1; i <= N_SEARCH; ++i) NCAND(i, 1) = 0;

  for (int h = 1; h <= HMAX_5; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        const long long s = cubic_s(h, k, l), lo = s * coef_lo, hi = s * coef_hi;
        if (IQ_OBS(5) < lo - IQ_ERR(5)) break;
        if (IQ_OBS(1) > hi + IQ_ERR(1)) continue;
        for (int i = 1; i <= 5; ++i)
          if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
      }
  // On this early return NUNIND(1) has already reached the limit, so CUBIC_SEARCH drops the domain
  // without needing the lists of the later lines.
  if (!count_unindexed(1, 1, 5)) return;

  for (int h = 1; h <= HMAX_N; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        const long long s = cubic_s(h, k, l), lo = s * coef_lo, hi = s * coef_hi;
        if (IQ_OBS(N_LINES) < lo - IQ_ERR(N_LINES)) break;
        if (N_SEARCH > N_LINES && IQ_OBS(N_SEARCH) > hi + IQ_ERR(N_SEARCH)) continue;
        if (N_LINES >= 6 && IQ_OBS(6) <= hi + IQ_ERR(6))
          for (int i = 6; i <= N_LINES; ++i)
            if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
        for (int i = N_SEARCH; i >= N_LINES + 1; --i)
          if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
      }
  count_unindexed(1, 6, N_SEARCH);
}

void CUBIC_SEARCH(float a_start, float a_max, int n_domains) {
  CAND_COPY_FLAG = true;  // trial cells come with their level-7 lists, whatever a triclinic search left
  N_SOL_SYSTEM = 0;
  for (int L = 1; L <= 7; ++L) ITER_COUNT(L) = 0;
  LAST_SOL(1) = 1000.0f;
  for (int j = 0; j < n_domains && !run_stopped; ++j) {
    const float a_lo = a_start + static_cast<float>(j) * STEP(1);
    const float a_hi = a_lo + STEP(1);
    if (a_lo > a_max) continue;
    if (a_hi * a_hi * a_hi < VOL_SHELL_MIN) continue;
    if (a_lo * a_lo * a_lo > VOL_SHELL_MAX) continue;
    if (a_lo * a_lo * a_lo > VOL_MAX_GLOBAL) continue;
    CUBIC_LEVEL_GENERATE(a_lo, a_hi);
    if (NUNIND(1) >= NUNIND_LIMIT) continue;
    ITER_COUNT(1) += 1;
    examine_halves(a_lo, 2);
  }
  if (run_stopped) return;
  report_iterations(ITER_COUNT);
}

}  // namespace celfind_search
