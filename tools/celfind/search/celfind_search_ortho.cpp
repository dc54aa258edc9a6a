// The orthorhombic search: three parameters a >= b >= c.
#include <cmath>

#include "celfind_refine.h"
#include "celfind_search.h"
#include "celfind_search_internal.h"

namespace celfind_search {

using namespace detail;

namespace {

// Finds orthorhombic cells by halving a, b and c together, which gives eight sub-domains per
// level. ORTHO_SEARCH picks the level-1 boxes and sets the h and k limits, level_one adds the l
// limits and builds the candidate lists, and examine_octants narrows them through ORTHO_FILTER
// down to level 7, where accept refines the centre of the box. A domain is dropped as soon as its
// volume range misses the shell or too many lines have no candidate left.
latx::barray1<int> ITER_COUNT{latx::bounds{1, 7}};

// Holds low ends only. The width is STEP(L) of the level in use, so a box means nothing without
// its level.
struct box {
  float a_lo, b_lo, c_lo;
};

void accept(const box& d) {
  // Kept so that a failed refinement can restore all three lengths together; the exclusion test
  // needs them to belong to one cell.
  const float pa = LAST_SOL(1), pb = LAST_SOL(2), pc = LAST_SOL(3);
  const float half = 0.5f * STEP(7);
  LAST_SOL(1) = d.a_lo + half;
  LAST_SOL(2) = d.b_lo + half;
  LAST_SOL(3) = d.c_lo + half;
  celfind_refine::TRIAL_CELL_REFINEMENT(4, 3, LAST_SOL(1) * LAST_SOL(2) * LAST_SOL(3));
  if (run_stopped) return;
  if (REFINE_STATUS == -1000.0f) {
    LAST_SOL(1) = pa, LAST_SOL(2) = pb, LAST_SOL(3) = pc;
  } else {
    write_solution_separator();
  }
}

void examine_octants(const box& parent, int L) {
  const float w = STEP(L);
  for (int ja = 0; ja < 2 && !run_stopped; ++ja) {
    const float a_lo = parent.a_lo + static_cast<float>(ja) * w, a_hi = a_lo + w;
    const int A_max = coefficient(a_lo), A_min = coefficient(a_hi);
    for (int jb = 0; jb < 2 && !run_stopped; ++jb) {
      const float b_lo = parent.b_lo + static_cast<float>(jb) * w, b_hi = b_lo + w;
      // The order a >= b >= c is tested again at level 5 alone among the sub-levels. Comparing a
      // low end with a high end drops a box only when no point in it can satisfy the order.
      if (L == 5 && b_lo > a_hi) break;
      const int B_max = coefficient(b_lo), B_min = coefficient(b_hi);
      for (int jc = 0; jc < 2 && !run_stopped; ++jc) {
        const float c_lo = parent.c_lo + static_cast<float>(jc) * w, c_hi = c_lo + w;
        if (L == 5 && c_lo > b_hi) break;
        // A box is skipped only when all three lengths are near the last solution; cells that
        // share one or two lengths with it are still tried.
        if (std::fabs(a_lo - LAST_SOL(1)) < EXCLUSION_RADIUS && std::fabs(b_lo - LAST_SOL(2)) < EXCLUSION_RADIUS &&
            std::fabs(c_lo - LAST_SOL(3)) < EXCLUSION_RADIUS)
          continue;
        // c_lo grows with jc, so the other half in c is too large as well. For the lower limit the
        // larger half may still fit, hence continue.
        if (c_lo * (a_lo * b_lo) > VOL_SHELL_MAX) break;
        if (VOL_SHELL_MIN > c_hi * (a_hi * b_hi)) continue;
        ORTHO_FILTER(A_max, A_min, B_max, B_min, coefficient(c_lo), coefficient(c_hi), L);
        if (NUNIND(L) >= NUNIND_LIMIT) continue;
        ITER_COUNT(L) += 1;
        if (L < 7)
          examine_octants({a_lo, b_lo, c_lo}, L + 1);
        else
          accept({a_lo, b_lo, c_lo});
      }
    }
  }
}

// Level-1 lists of the domain [a] x [b] x [c_lo, c_hi].
void level_one(long long A_max, long long A_min, long long B_max, long long B_min, float c_lo, float c_hi) {
  // Only the l limits are set here. HMAX and KMAX depend on a and b alone and must already have
  // been set by ORTHO_SEARCH.
  LMAX_5 = static_cast<int>(c_hi / D_OBS(5));
  LMAX_N = static_cast<int>(c_hi / D_OBS(N_LINES));
  LMAX_ALL = N_READ > N_SEARCH ? static_cast<int>(c_hi / D_OBS(N_READ)) : LMAX_N;
  const long long C_max = coefficient(c_lo), C_min = coefficient(c_hi);
  NUNIND(1) = 0;
  for (int i = 1; i <= N_SEARCH; ++i) NCAND(i, 1) = 0;
  for (int h = 0; h <= HMAX_5; ++h)
    for (int k = 0; k <= KMAX_5; ++k) {
      if (IQ_OBS(5) < A_min * h * h + B_min * k * k - IQ_ERR(5)) break;
      // Starting at 1 for h = k = 0 leaves out the triple (0,0,0).
      for (int l = h == 0 && k == 0 ? 1 : 0; l <= LMAX_5; ++l) {
        // The coefficients are long long, so each product is formed in 64 bits from the left. Low
        // ends take the coefficients of the long lengths.
        const long long lo = A_min * h * h + B_min * k * k + C_min * l * l;
        const long long hi = A_max * h * h + B_max * k * k + C_max * l * l;
        if (IQ_OBS(5) < lo - IQ_ERR(5)) break;
        if (IQ_OBS(1) > hi + IQ_ERR(1)) continue;
        for (int i = 1; i <= 5; ++i)
          if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
      }
    }
  if (!count_unindexed(1, 1, 5)) return;
  for (int h = 0; h <= HMAX_N; ++h)
    for (int k = 0; k <= KMAX_N; ++k) {
      if (IQ_OBS(N_LINES) < A_min * h * h + B_min * k * k - IQ_ERR(N_LINES)) break;
      for (int l = h == 0 && k == 0 ? 1 : 0; l <= LMAX_N; ++l) {
        const long long lo = A_min * h * h + B_min * k * k + C_min * l * l;
        const long long hi = A_max * h * h + B_max * k * k + C_max * l * l;
        if (IQ_OBS(N_LINES) < lo - IQ_ERR(N_LINES)) break;
        if (N_SEARCH > N_LINES && IQ_OBS(N_SEARCH) > hi + IQ_ERR(N_SEARCH)) continue;
        if (IQ_OBS(6) <= hi + IQ_ERR(6))
          for (int i = 6; i <= N_LINES; ++i)
            if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
        for (int i = N_SEARCH; i >= N_LINES + 1; --i)
          if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
      }
    }
  count_unindexed(1, 6, N_SEARCH);
}

}  // namespace

void ORTHO_FILTER(int A_max, int A_min, int B_max, int B_min, int C_max, int C_min, int L) {
  filter_level(L, [&](int h, int k, int l, long long& lo, long long& hi) {
    const long long h2 = static_cast<long long>(h) * h, k2 = static_cast<long long>(k) * k,
                    l2 = static_cast<long long>(l) * l;
    // Without cross terms and with squares that are never negative, the smallest coefficients give
    // the low end and the largest the high end, whatever the signs of the indices.
    lo = A_min * h2 + B_min * k2 + C_min * l2;
    hi = A_max * h2 + B_max * k2 + C_max * l2;
  });
}

void ORTHO_SEARCH(float a_start, float b_start, float c_start, int n_a, int n_b, int n_c) {
  CAND_COPY_FLAG = true;  // trial cells come with their level-7 lists, whatever a triclinic search left
  N_SOL_SYSTEM = 0;
  for (int L = 1; L <= 7; ++L) ITER_COUNT(L) = 0;
  // A distant start value, so that no box counts as near a solution before one has been accepted.
  LAST_SOL(1) = LAST_SOL(2) = LAST_SOL(3) = 1000.0f;
  for (int ia = 1; ia <= n_a && !run_stopped; ++ia) {
    const float a_lo = a_start + static_cast<float>(ia - 1) * STEP(1), a_hi = a_lo + STEP(1);
    HMAX_5 = static_cast<int>(a_hi / D_OBS(5));
    HMAX_N = static_cast<int>(a_hi / D_OBS(N_LINES));
    HMAX_ALL = N_READ > N_SEARCH ? static_cast<int>(a_hi / D_OBS(N_READ)) : HMAX_N;
    const long long A_max = coefficient(a_lo), A_min = coefficient(a_hi);
    // If even the upper end of a lies below b_start, no b can keep b <= a. The next a is larger
    // and may pass, so the loop goes on.
    if (n_b <= 0 || a_hi < b_start) continue;
    for (int ib = 1; ib <= n_b && !run_stopped; ++ib) {
      const float b_lo = b_start + static_cast<float>(ib - 1) * STEP(1);
      // b grows with ib, so once it exceeds the whole a interval the rest of the b loop would
      // break the order too. The same holds for c against b below.
      if (b_lo > a_hi) break;
      const float b_hi = b_lo + STEP(1);
      KMAX_5 = static_cast<int>(b_hi / D_OBS(5));
      KMAX_N = static_cast<int>(b_hi / D_OBS(N_LINES));
      KMAX_ALL = N_READ > N_SEARCH ? static_cast<int>(b_hi / D_OBS(N_READ)) : KMAX_N;
      const long long B_max = coefficient(b_lo), B_min = coefficient(b_hi);
      if (n_c <= 0 || b_hi < c_start) continue;
      for (int ic = 1; ic <= n_c && !run_stopped; ++ic) {
        const float c_lo = c_start + static_cast<float>(ic - 1) * STEP(1);
        if (c_lo > b_hi) break;
        const float c_hi = c_lo + STEP(1);
        const float v_lo = c_lo * (a_lo * b_lo), v_hi = c_hi * (a_hi * b_hi);
        // VOL_MAX_GLOBAL applies only when the search is not extended; the shell limit applies
        // either way.
        if ((EXTENDED_SEARCH == 0 && v_lo > VOL_MAX_GLOBAL) || v_lo > VOL_SHELL_MAX) break;
        if (VOL_SHELL_MIN > v_hi) continue;
        level_one(A_max, A_min, B_max, B_min, c_lo, c_hi);
        if (NUNIND(1) >= NUNIND_LIMIT) continue;
        ITER_COUNT(1) += 1;
        examine_octants({a_lo, b_lo, c_lo}, 2);
      }
    }
  }
  if (run_stopped) return;
  report_iterations(ITER_COUNT);
}

}  // namespace celfind_search
