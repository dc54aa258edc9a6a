// The triclinic dichotomy: the level-1 scan of the six metric coefficients,
// the halving of levels 2 to 7, the final stage and the trial cells.
#include <algorithm>
#include <cmath>

#include "celfind_refine.h"
#include "celfind_search.h"
#include "celfind_search_internal.h"
#include "celfind_search_triclinic_internal.h"

namespace celfind_search {

using namespace detail;
using namespace tri;

namespace {

// Slack taken off lower bounds and off the definiteness sums before a comparison, so that a value
// sitting exactly on a limit falls on the same side despite rounding.
constexpr float tiny = 1.0e-8f;

// Triples with h l = 0 of each line, valid for one (A, B, C, D, E) domain.
struct hl0_cache_type {
  // With h l = 0 the F term of Q vanishes, so these triples have the same Q range for every F
  // interval. They are collected for the first F interval tested and reused for the rest of that F
  // loop.
  latx::barray1<int> count{latx::bounds{1, 150}};
  latx::barray3<int> hkl{latx::bounds{1, 3}, latx::bounds{1, 200}, latx::bounds{1, 150}};
  bool valid = false;
};
hl0_cache_type HL0_CACHE;

// When the list of line i is full, the count stays at max_candidates and the last slot is
// overwritten. max_candidates must therefore not exceed the 200 slots of hkl.
void cache_append(int i, int h, int k, int l) {
  int& n = HL0_CACHE.count(i);
  if (n < max_candidates) ++n;
  HL0_CACHE.hkl(1, n, i) = h, HL0_CACHE.hkl(2, n, i) = k, HL0_CACHE.hkl(3, n, i) = l;
}

// Interval arithmetic on the integer bounds. The squares are never negative, so they take the same
// end of A, B and C, while a cross term changes ends with the sign of its product. With hk = -1
// and D in [10, 20] the term lies in [-20, -10], so lo takes ihi[D] and hi takes ilo[D].
void q_bounds(const tri_domain& d, int h, int k, int l, long long& lo, long long& hi) {
  const long long h2 = static_cast<long long>(h) * h, k2 = static_cast<long long>(k) * k,
                  l2 = static_cast<long long>(l) * l;
  const long long hk = static_cast<long long>(h) * k, kl = static_cast<long long>(k) * l,
                  hl = static_cast<long long>(h) * l;
  lo = d.ilo[A] * h2 + d.ilo[B] * k2 + d.ilo[C] * l2 + (hk >= 0 ? d.ilo[D] : d.ihi[D]) * hk +
       (kl >= 0 ? d.ilo[E] : d.ihi[E]) * kl + (hl >= 0 ? d.ilo[F] : d.ihi[F]) * hl;
  hi = d.ihi[A] * h2 + d.ihi[B] * k2 + d.ihi[C] * l2 + (hk >= 0 ? d.ihi[D] : d.ilo[D]) * hk +
       (kl >= 0 ? d.ihi[E] : d.ilo[E]) * kl + (hl >= 0 ? d.ihi[F] : d.ilo[F]) * hl;
}

// One pass of the level-1 generation over the triples with h + |k| <= limit
// and h + |k| + |l| <= limit; with hl_nonzero only h >= 1 and l != 0.
template <class Use>
void generate_pass(int hmax, int kmax, int lmax, int limit, bool hl_nonzero, Use&& use) {
  // Q is the same for (h, k, l) and (-h, -k, -l), so only one of each pair is visited: h starts at
  // 0, k at 0 when h = 0, and l at 1 when both are 0. That also leaves out (0, 0, 0).
  for (int h = hl_nonzero ? 1 : 0; h <= hmax; ++h)
    for (int k = h == 0 ? 0 : -kmax; k <= kmax; ++k) {
      if (h + std::abs(k) > limit) continue;
      for (int l = h == 0 && k == 0 ? 1 : -lmax; l <= lmax; ++l) {
        if (h + std::abs(k) + std::abs(l) > limit) continue;
        if (hl_nonzero && l == 0) continue;
        use(h, k, l);
      }
    }
}

// The level-1 candidate lists of the domain; false when it is rejected.
bool generate_level_one(const tri_domain& d) {
  // Read once at the start, because the flag is set further down while this call still has to act
  // as the one that fills the cache.
  const bool cached = HL0_CACHE.valid;
  for (int i = 1; i <= N_SEARCH; ++i) {
    // Starting at the cached count leaves slots 1 to count free for the cached triples, which are
    // copied in only after the domain has passed its tests.
    NCAND(i, 1) = cached ? HL0_CACHE.count(i) : 0;
    if (!cached) HL0_CACHE.count(i) = 0;
  }
  const auto add = [&](int i, int h, int k, int l) {
    append_candidate(i, 1, h, k, l);
    if (!cached && static_cast<long long>(h) * l == 0) cache_append(i, h, k, l);
  };
  generate_pass(HMAX_5, KMAX_5, LMAX_5, 6, cached, [&](int h, int k, int l) {
    long long lo = 0, hi = 0;
    q_bounds(d, h, k, l, lo, hi);
    if (lo - IQ_ERR(5) <= IQ_OBS(5) && IQ_OBS(1) <= hi + IQ_ERR(1))
      for (int i = 1; i <= 5; ++i)
        if (indexes(i, lo, hi)) add(i, h, k, l);
  });
  NUNIND(1) = 0;
  const bool first_five = count_unindexed(1, 1, 5);
  if (cached && !first_five) return false;
  generate_pass(HMAX_N, KMAX_N, LMAX_N, 9, cached, [&](int h, int k, int l) {
    long long lo = 0, hi = 0;
    q_bounds(d, h, k, l, lo, hi);
    if (lo - IQ_ERR(N_LINES) > IQ_OBS(N_LINES)) return;
    if (N_SEARCH > N_LINES && IQ_OBS(N_SEARCH) > hi + IQ_ERR(N_SEARCH)) return;
    if (IQ_OBS(6) <= hi + IQ_ERR(6))
      for (int i = 6; i <= N_LINES; ++i)
        if (indexes(i, lo, hi)) add(i, h, k, l);
    for (int i = N_SEARCH; i >= N_LINES + 1; --i)
      if (indexes(i, lo, hi)) add(i, h, k, l);
  });
  if (!cached) HL0_CACHE.valid = true;
  // The delayed rejection of the filling call: the cache is complete by now and stays usable
  // although this domain fails.
  if (!first_five) return false;
  if (!count_unindexed(1, 6, N_SEARCH)) return false;
  if (cached)
    for (int i = 1; i <= N_SEARCH; ++i)
      for (int m = 1; m <= HL0_CACHE.count(i); ++m) {
        HCAND(i, m, 1) = HL0_CACHE.hkl(1, m, i);
        KCAND(i, m, 1) = HL0_CACHE.hkl(2, m, i);
        LCAND(i, m, 1) = HL0_CACHE.hkl(3, m, i);
      }
  return true;
}

// The positive-definiteness test of a level-1 domain: 0 go on, 1 next F, 2 end the F loop.
int definiteness(const tri_domain& d) {
  const float A_lo = d.lo[A], A_hi = d.hi[A], B_lo = d.lo[B], B_hi = d.hi[B], C_lo = d.lo[C], C_hi = d.hi[C];
  const float D_lo = d.lo[D], D_hi = d.hi[D], E_lo = d.lo[E], E_hi = d.hi[E], F_lo = d.lo[F], F_hi = d.hi[F];
  const float Dm = std::max(std::fabs(D_lo), std::fabs(D_hi)), Dn = std::min(std::fabs(D_lo), std::fabs(D_hi));
  const float W = 16 * A_hi * A_hi * B_hi * C_hi;
  // Here the F or D interval reaches the edge of F^2 < 4AC or D^2 < 4AB. If the radicand is
  // negative, S is NaN, both comparisons are false and the domain is kept for the later tests.
  if (F_hi * F_hi >= 4 * A_lo * C_lo || Dm * Dm > 4 * A_lo * B_lo) {
    const float S = std::sqrt(W + 4 * A_lo * (-C_lo * Dn * Dn - B_lo * F_lo * F_lo) + (F_hi * Dm) * (F_hi * Dm));
    if (2 * A_hi * E_hi - F_lo * D_lo + S < 0) return 1;
    if (D_hi * F_hi + S - 2 * A_lo * E_lo < 0) return 2;
    return 0;
  }
  const float T = F_lo * Dm, U = F_hi * Dm;
  const float P = std::sqrt(W + 4 * A_hi * (-C_hi * Dn * Dn - B_hi * F_lo * F_lo) + T * T);
  if (2 * A_hi * E_hi - tiny - F_lo * D_lo + P < 0) return 1;
  const float r = std::sqrt(B_hi / C_hi);
  float V = 0.0f;
  // DF + S has its maximum 4A sqrt(BC) where D = F sqrt(B/C). If the D interval meets that range
  // of F, the maximum itself is used; otherwise the larger of the values formed at the two ends of
  // F. With A = B = C = 1, D = F = 1 gives 1 + 3 = 4, while D = 1, F = 0 gives only 3.46.
  if (D_lo <= F_hi * r && D_hi >= F_lo * r) {
    V = (4 * std::sqrt(B_hi * C_hi) - 2 * E_lo) * A_hi;
  } else {
    const float Z = F_hi * F_hi <= 4 * A_hi * C_hi
                        ? std::sqrt(W + 4 * A_hi * (-C_hi * Dn * Dn - B_hi * F_hi * F_hi) + U * U)
                        : 0.0f;
    V = std::max(P + T, Z + U) - 2 * A_lo * E_lo;
  }
  return V - tiny < 0 ? 1 : 0;
}

bool known_cell(const tri_domain& d) {
  for (int s = 1; s <= TRI_SOL_COUNT; ++s) {
    bool near = true;
    for (int X = A; X <= F && near; ++X) near = std::fabs(d.lo[X] - TRI_SOL_PAR(X, s)) < TRI_SOL_TOL;
    if (near) return true;
  }
  return false;
}

// The verdict comes back through the global VOL_REJECT, which must be read before the next test.
bool volume_accepted(const tri_domain& d) {
  TRI_VOLUME_TEST(d.lo[A], d.lo[B], d.lo[C], d.lo[D], d.lo[E], d.lo[F], d.hi[A], d.hi[B], d.hi[C], d.hi[D], d.hi[E],
                  d.hi[F]);
  return VOL_REJECT == 0;
}

// K is the level whose lists are tested; the callers read the outcome from NUNIND(K + 1).
void filter(const tri_domain& d, int K) {
  TRI_FILTER(d.ilo[A], d.ilo[B], d.ilo[C], d.ilo[D], d.ilo[E], d.ilo[F], d.ihi[A], d.ihi[B], d.ihi[C], d.ihi[D],
             d.ihi[E], d.ihi[F], K);
}

// The trial cell of the centre of a domain, compared with the kept ones and
// handed to the refinement.
void hand_over(const tri_domain& d) {
  float v[7] = {};
  for (int X = A; X <= F; ++X) v[X] = 0.5f * (d.lo[X] + d.hi[X]);
  const float a2 = v[A], b2 = v[B], c2 = v[C], dd = v[D], e = v[E], f = v[F];
  // Sines of the reciprocal angles, as D = 2 a* b* cos(gamma*) and likewise for E and F. With A =
  // B = C = 0.01 and no cross terms, vstar is 0.001, the volume 1000, each edge 10 and each angle
  // 90 degrees.
  const float sa = std::sqrt(1 - e * e / (4 * b2 * c2)), sb = std::sqrt(1 - f * f / (4 * a2 * c2)),
              sg = std::sqrt(1 - dd * dd / (4 * a2 * b2));
  const float vstar = 0.5f * std::sqrt((4 * b2 * c2 - e * e) * a2 + (e * f - c2 * dd) * dd - b2 * f * f);
  const float volume = 1.0f / vstar;
  const float a = std::sqrt(b2 * c2) * sa / vstar, b = std::sqrt(a2 * c2) * sb / vstar,
              c = std::sqrt(a2 * b2) * sg / vstar;
  const float ca = (f * dd / (4 * a2) - e / 2) / (std::sqrt(b2 * c2) * sb * sg);
  const float cb = (e * dd / (4 * b2) - f / 2) / (std::sqrt(a2 * c2) * sa * sg);
  const float cg = (e * f / (4 * c2) - dd / 2) / (std::sqrt(a2 * b2) * sa * sb);
  const float cell[6] = {a, b, c, SAFE_ACOS(ca) * RAD_TO_DEG, SAFE_ACOS(cb) * RAD_TO_DEG, SAFE_ACOS(cg) * RAD_TO_DEG};
  // A zero or negative volume radicand gives an infinite or NaN result. Returning here leaves the
  // trial counters and the kept cells unchanged.
  if (!std::isfinite(volume) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return;
  LAST_SOL(1) = a2, LAST_SOL(2) = b2, LAST_SOL(3) = c2;
  TRI_TRIAL_DEF(1) = dd, TRI_TRIAL_DEF(2) = e, TRI_TRIAL_DEF(3) = f;
  for (int j = 1; j <= 6; ++j) TRI_TRIAL_CELL(j) = cell[j - 1];

  const int previous_trials = TRI_TRIALS;
  TRI_TRIALS += 1;
  // The count starts at 1 with slot 1 empty, so the first trial takes slot 1 and later ones the
  // next slot. At 100 the last slot is reused.
  const int s = TRI_TRIALS == 1 ? 1 : std::min(TRI_SOL_COUNT + 1, 100);
  TRI_SOL_COUNT = s;
  for (int X = A; X <= F; ++X) TRI_SOL_PAR(X, s) = v[X];
  for (int sp = 1; sp < s; ++sp) {
    bool same = std::fabs(a - TRI_SOL_CELL(1, sp)) < 0.1f && std::fabs(b - TRI_SOL_CELL(2, sp)) < 0.1f &&
                std::fabs(c - TRI_SOL_CELL(3, sp)) < 0.1f;
    for (int j = 4; j <= 6 && same; ++j) {
      const float x = cell[j - 1], xp = TRI_SOL_CELL(j, sp);
      // An angle also matches its supplement, since reversing an axis turns angles into
      // supplements: 85 matches 95.2 because 180 - 85 differs from it by 0.2.
      same = std::fabs(x - xp) < 0.5f || std::fabs((180.0f - x) - xp) < 0.5f;
    }
    if (same) {
      TRI_SOL_COUNT = s - 1;
      TRI_TRIALS = previous_trials;
      return;
    }
  }
  celfind_refine::TRIAL_CELL_REFINEMENT(6, 6, volume);
  if (run_stopped) return;
  // This status marks a refused trial, whose counters are taken back. Slot 1 cannot be dropped, so
  // it gets 1000 in all six parameters, far from any domain known_cell would compare.
  if (REFINE_STATUS == -1000.0f) {
    TRI_TRIALS -= 1;
    if (TRI_SOL_COUNT == 1)
      for (int X = A; X <= F; ++X) TRI_SOL_PAR(X, 1) = 1000.0f;
    else
      TRI_SOL_COUNT -= 1;
    return;
  }
  // The refined values replace the centre, so known_cell and the duplicate test work against the
  // refined cell from now on.
  TRI_SOL_PAR(A, s) = LAST_SOL(1), TRI_SOL_PAR(B, s) = LAST_SOL(2), TRI_SOL_PAR(C, s) = LAST_SOL(3);
  TRI_SOL_PAR(D, s) = TRI_TRIAL_DEF(1), TRI_SOL_PAR(E, s) = TRI_TRIAL_DEF(2), TRI_SOL_PAR(F, s) = TRI_TRIAL_DEF(3);
  for (int j = 1; j <= 6; ++j) TRI_SOL_CELL(j, s) = TRI_TRIAL_CELL(j);
  TRI_FOUND = true;
  if (EXTENDED_SEARCH == 0) VOL2_CAP = std::min(VOL2_CAP, VOL_MAX_GLOBAL * VOL_MAX_GLOBAL);
}

// The final stage of a level-7 domain: the preset parameters cut to the level-7 width.
void final_stage() {
  const tri_domain& d7 = TRI_DOMAIN(7);
  const float w7 = TRI_STEP(7);
  int pieces[7] = {};
  int total = 0;
  for (int X = A; X <= F; ++X) {
    const float w = d7.hi[X] - d7.lo[X];
    // Scanned parameters already have the level-7 width; only preset or linked ones can be wider.
    // The loop below runs p from 0 to pieces inclusive, so a width of 2.4 steps rounds to 2 but
    // gives three pieces, and rounding down leaves no gap.
    if (TRI_SCAN[X] == 0 && w > w7) pieces[X] = static_cast<int>(std::lround(w / w7));
    total += pieces[X];
  }
  if (total == 0) {
    CAND_COPY_FLAG = true;
    hand_over(d7);
    return;
  }
  CAND_COPY_FLAG = false;
  int p[7] = {};
  while (!run_stopped) {
    FINAL_DOMAIN = d7;
    for (int X = A; X <= F; ++X)
      if (pieces[X] > 0) {
        const float lo = d7.lo[X] + static_cast<float>(p[X]) * w7;
        set_interval(FINAL_DOMAIN, X, lo, lo + w7);
      }
    filter(FINAL_DOMAIN, 7);
    if (NUNIND(8) < NUNIND_LIMIT && NUNIND(8) + coincident_pairs(8, N_LINES, NUNIND(8)) < NUNIND_LIMIT) {
      TRI_ITER_COUNT(8) += 1;
      hand_over(FINAL_DOMAIN);
      // Cleared again after each hand-over, so that every piece starts with the same flag.
      CAND_COPY_FLAG = false;
    }
    int X = F;  // next combination, F fastest
    // Works like an odometer: a parameter past its last piece returns to 0 and carries to the one
    // before it. Parameters without pieces are passed over, and a carry beyond A ends the stage.
    while (X >= A && (pieces[X] == 0 || ++p[X] > pieces[X])) {
      p[X] = 0;
      --X;
    }
    if (X < A) break;
  }
}

// The loops over A..F of one level: level 1 scans the limits of the
// hypothesis, every later level the halves of the domain above it.
void scan_level(int L) {
  tri_domain& d = TRI_DOMAIN(L);
  const tri_domain* parent = L > 1 ? &TRI_DOMAIN(L - 1) : nullptr;
  const float w = TRI_STEP(L);
  const float N = CROSS_LIMIT;
  int count[7] = {};
  // The loops include the last index: a range of 0.01 gives 3 and so four intervals, with lower
  // edges at 0, 0.0027, 0.0054 and 0.0081 above X_LO.
  if (L == 1)
    for (int X = A; X <= F; ++X) count[X] = static_cast<int>((X_HI[X] - X_LO[X]) / 0.0027f);
  // At level 1 only E is stepped to both sides of its X_LO; the other parameters start at theirs.
  const auto first = [&](int X) { return TRI_SCAN[X] == 0 ? 0 : (L == 1 && X == E ? -count[E] : 0); };
  const auto last = [&](int X) { return TRI_SCAN[X] == 0 ? 0 : (L == 1 ? count[X] : 1); };
  const auto place = [&](int X, int n) {
    // A preset or linked parameter is left as it stands, so its bounds must already be in
    // TRI_DOMAIN(L) or come from a link.
    if (TRI_SCAN[X] == 0) return;
    const float lo = L == 1 ? X_LO[X] + static_cast<float>(n) * 0.0027f : parent->lo[X] + static_cast<float>(n) * w;
    set_interval(d, X, lo, lo + w);
  };
  // A D link: false when it rejects the interval.
  const auto d_link = [&](float lo, float hi) {
    // Stored before the limit test because the A loop reads d.lo[D] after a rejection to decide
    // whether to stop.
    set_interval(d, D, lo, hi);
    const float m = std::min(std::fabs(lo), std::fabs(hi));
    if (m > X_HI[D]) return false;
    set_interval(d, D, std::max(lo, -X_HI[D]), std::min(hi, X_HI[D]));
    return m * m < N * d.hi[A] * d.hi[B];
  };
  bool ended = false;  // level 1: the whole scan; later levels: the sub-domains of this level
  for (int ia = first(A); ia <= last(A) && !ended && !run_stopped; ++ia) {
    place(A, ia);
    if (const tri_link* link = find_link(D_FROM_A)) {
      if (!d_link(d.lo[A] - link->q - link->delta, d.hi[A] - link->q + link->delta)) {
        // D = A - q rises with A, so once a rejected interval is not negative, larger A can only
        // move it further out.
        if (d.lo[D] >= 0) ended = true;
        continue;
      }
    }
    if (const tri_link* link = find_link(B_FROM_A)) {
      // B = q - A falls as A rises, so its lower bound uses the upper A. With q = 0.05, delta =
      // 0.001 and A in [0.03, 0.0327], B lies in [0.0163, 0.021]. A lower bound above the upper A
      // is skipped, as a larger A may still fit; an upper bound at or below 0 ends the scan.
      const float b_lo = link->q - d.hi[A] - link->delta;
      if (!(b_lo <= X_HI[B] && b_lo <= d.hi[A])) continue;
      const float b_hi = link->q - d.lo[A] + link->delta;
      if (b_hi <= 0) {
        ended = true;
        continue;
      }
      set_interval(d, B, b_lo <= 0 ? X_LO[B] : b_lo, b_hi);
      const float dl = d.lo[D] - tiny;
      if (!(dl * dl < N * d.hi[A] * d.hi[B])) continue;
    }
    for (int ib = first(B); ib <= last(B) && !ended && !run_stopped; ++ib) {
      place(B, ib);
      if (const tri_link* link = find_link(D_FROM_B)) {
        const float lo = d.lo[B] - link->q - link->delta, hi = d.hi[B] - link->q + link->delta;
        const float m = std::min(std::fabs(lo), std::fabs(hi));
        if (lo >= 0 && (m > X_HI[D] || m * m >= N * d.hi[A] * d.hi[B])) {
          ended = true;
          continue;
        }
        if (!d_link(lo, hi)) continue;
      }
      if (const tri_link* link = find_link(D_FROM_AB)) {
        const float lo = link->q - d.hi[A] - d.hi[B] - link->delta, hi = link->q - d.lo[A] - d.lo[B] + link->delta;
        const float m = std::min(std::fabs(lo), std::fabs(hi));
        // D = q - A - B falls as B rises. While hi is positive a larger B can still bring D within
        // the limits; after that D only becomes more negative, so the B loop ends.
        if (!((m <= X_HI[D] || hi > 0) && (m * m < N * d.hi[A] * d.hi[B] || hi > 0))) break;
        if (!d_link(lo, hi)) continue;
      }
      for (int ic = first(C); ic <= last(C) && !ended && !run_stopped; ++ic) {
        place(C, ic);
        if (L == 1 && TRI_SCAN[C] == 1 && d.lo[C] > X_HI[C] + tiny) break;
        if (const tri_link* link = find_link(E_FROM_BC)) {
          const float lo = d.lo[B] + d.lo[C] - link->q - link->delta;
          const float hi = d.hi[B] + d.hi[C] - link->q + link->delta;
          float m = std::min(std::fabs(lo), std::fabs(hi));
          bool accepted = false;
          float e_lo = lo;
          if (m <= X_HI[E]) {
            e_lo = std::max(lo, -X_HI[E]);
            const float e_hi = std::min(hi, X_HI[E]);
            set_interval(d, E, e_lo, e_hi);
            m = std::min(std::fabs(e_lo), std::fabs(e_hi));
            // A negative E is held only to E^2 < 4BC, the condition for a positive definite
            // metric, while a non-negative one is held to CROSS_LIMIT.
            accepted = m * m < (e_lo >= 0 ? N : 4.0f) * d.hi[B] * d.hi[C];
          }
          if (!accepted) {
            // E = B + C - q rises with C. A rejected negative interval may still move towards
            // zero, so the loop goes on; a positive one only moves away.
            if (L == 1 ? e_lo >= 0 : e_lo > 0) break;
            continue;
          }
        }
        for (int id = first(D); id <= last(D) && !ended && !run_stopped; ++id) {
          place(D, id);
          if (TRI_SCAN[D] == 1) {
            const float dl = d.lo[D] - tiny;
            if ((L == 1 && d.lo[D] > X_HI[D] + tiny) || dl * dl > N * d.hi[A] * d.hi[B]) break;
          }
          for (int ie = first(E); ie <= last(E) && !ended && !run_stopped; ++ie) {
            place(E, ie);
            if (TRI_SCAN[E] == 1) {
              // E runs upwards from negative values, so one that is too negative is skipped and
              // one that is too large ends the loop.
              if (d.lo[E] >= 0) {
                if ((L == 1 && d.lo[E] > X_HI[E] + tiny) || d.lo[E] - tiny > std::sqrt(N * d.hi[B] * d.hi[C])) break;
              } else {
                const float eh = std::fabs(d.hi[E] - tiny);
                if ((L == 1 && eh > X_HI[E]) || eh > std::sqrt(4 * d.hi[B] * d.hi[C])) continue;
              }
            }
            // The cached triples depend on A to E, so they must be dropped whenever any of these
            // changes; otherwise the F loop would reuse lists of another domain.
            if (L == 1) HL0_CACHE.valid = false;
            for (int jf = first(F); jf <= last(F) && !ended && !run_stopped; ++jf) {
              place(F, jf);
              const float fl = d.lo[F] - tiny;
              if (L == 1) {
                if (d.lo[F] > X_HI[F] - tiny || fl * fl > N * d.hi[A] * d.hi[C]) break;
                const int definite = definiteness(d);
                if (definite == 1) continue;
                if (definite == 2) break;
                if (known_cell(d) || !volume_accepted(d)) continue;
                if (!generate_level_one(d)) continue;
                if (NUNIND(1) + coincident_pairs(1, N_LINES, NUNIND(1)) == NUNIND_LIMIT) continue;
                TRI_ITER_COUNT(1) += 1;
                scan_level(2);
              } else {
                if (known_cell(d)) continue;
                if (fl * fl > N * d.hi[A] * d.hi[C]) break;
                if (!volume_accepted(d)) continue;
                // Tests the candidates kept by the level above against the halved bounds, so the
                // parent's lists must stay intact until all its sub-domains are done.
                filter(d, L - 1);
                if (NUNIND(L) >= NUNIND_LIMIT) continue;
                if (NUNIND(L) + coincident_pairs(L, N_LINES, NUNIND(L)) == NUNIND_LIMIT) continue;
                TRI_ITER_COUNT(L) += 1;
                if (L == 4)
                  TRI_DEEP_LEVELS();
                else if (L < 7)
                  scan_level(L + 1);
                else
                  final_stage();
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace

void TRI_LEVEL_SCAN() {
  // Truncation goes towards zero, so limits reversed by 0.003 stop the scan, while a reversal of
  // 0.002 gives 0 and still scans one interval.
  for (int X = A; X <= F; ++X)
    if (static_cast<int>((X_HI[X] - X_LO[X]) / 0.0027f) < 0) return;
  scan_level(1);
}

// Continues from TRI_DOMAIN(4) and the level-4 candidates, so it may be called only while these
// describe an accepted domain.
void TRI_DEEP_LEVELS() { scan_level(5); }

}  // namespace celfind_search
