// The triclinic search: the line-assignment hypotheses, the domain tests and
// the D candidates of line pairs.
#include <algorithm>
#include <cmath>
#include <string>

#include "celfind_search.h"
#include "celfind_search_internal.h"
#include "celfind_search_triclinic_internal.h"

namespace celfind_search {

using namespace detail;
using namespace tri;

namespace tri {

float TRI_STEP(int L) { return 0.0027f / static_cast<float>(1 << (L - 1)); }

// Keeps the float ends and their scaled integer copies in step; setting lo or hi directly would
// leave ilo and ihi stale. The product is formed in double because a float would lose digits of
// the integer.
void set_interval(tri_domain& d, int X, float lo, float hi) {
  d.lo[X] = lo;
  d.hi[X] = hi;
  d.ilo[X] = static_cast<long long>(static_cast<double>(lo) * Q_SCALE);
  d.ihi[X] = static_cast<long long>(static_cast<double>(hi) * Q_SCALE);
}

const tri_link* find_link(link_kind kind) {
  for (const tri_link& link : TRI_LINK)
    if (link.kind == kind) return &link;
  // Null means that the current hypothesis has no link of this kind, so the result must be tested
  // before use.
  return nullptr;
}

}  // namespace tri

float SAFE_ACOS(float x) {
  // Rounding can push a cosine just past 1, where acos gives NaN. 1.00005 therefore yields 0, and
  // so does 0.99995, whose true angle is about 0.01 rad. Values further outside still give NaN.
  if (std::fabs(-1.0f - x) < 1.0e-4f) return PI_CONST;
  if (std::fabs(1.0f - x) < 1.0e-4f) return 0.0f;
  return std::acos(x);
}

// Bounds P = ABC + (DEF - A E^2 - B F^2 - C D^2) / 4 over the domain. P is the squared volume of
// the reciprocal cell, so V^2 = 1 / P: with A = B = C = 0.01 and no cross terms P is 1e-6 and V is
// 1000. The verdict goes to VOL_REJECT, 0 to keep and -1 to reject.
void TRI_VOLUME_TEST(float A_lo, float B_lo, float C_lo, float D_lo, float E_lo, float F_lo, float A_hi, float B_hi,
                     float C_hi, float D_hi, float E_hi, float F_hi) {
  const float Em = std::max(std::fabs(E_lo), std::fabs(E_hi)), En = std::min(std::fabs(E_lo), std::fabs(E_hi));
  float Pmax = 0.0f, Pmin = 0.0f;
  // Here a cross term may be so large that the form is no longer positive for part of the domain.
  // Coarse bounds are used, with each term taken at the end that favours the bound.
  if (F_hi * F_hi >= 4 * A_lo * C_lo || D_hi * D_hi >= 4 * A_lo * B_lo || Em * Em >= 4 * B_lo * C_lo) {
    Pmax = (4 * A_hi * B_hi * C_hi + Em * D_hi * F_hi - A_lo * En * En - B_lo * F_lo * F_lo - C_lo * D_lo * D_lo) / 4;
    Pmin = (4 * A_lo * B_lo * C_lo + En * D_lo * F_lo - A_hi * Em * Em - B_hi * F_hi * F_hi - C_hi * D_hi * D_hi) / 4;
  } else {
    const float Ds[2] = {D_lo, D_hi}, Es[2] = {E_lo, E_hi}, Fs[2] = {F_lo, F_hi};
    const float base = 4 * A_hi * B_hi * C_hi;
    Pmax = -1.0e30f;
    Pmin = 1.0e30f;
    for (float d : Ds)
      for (float e : Es)
        for (float f : Fs) {
          Pmax = std::max(Pmax, (base + d * e * f - A_hi * e * e - B_hi * f * f - C_hi * d * d) / 4);
          Pmin = std::min(Pmin, (4 * A_lo * B_lo * C_lo + d * e * f - A_lo * e * e - B_lo * f * f - C_lo * d * d) / 4);
        }
    for (float e : Es)
      for (float f : Fs) {
        // P is a downward parabola in D, so its maximum can lie between the ends, at D = EF /
        // (2C). If that point is outside the interval, 0 is entered, which cannot pass the Pmax <=
        // 0 test by itself. The next two loops do the same for E and F.
        const float ds = e * f / (2 * C_hi);
        Pmax = std::max(Pmax, D_lo <= ds && ds <= D_hi
                                  ? (base - A_hi * e * e - B_hi * f * f + e * e * f * f / (4 * C_hi)) / 4
                                  : 0.0f);
      }
    for (float d : Ds)
      for (float f : Fs) {
        const float es = d * f / (2 * A_hi);
        Pmax = std::max(Pmax, E_lo <= es && es <= E_hi
                                  ? (base - B_hi * f * f - C_hi * d * d + d * d * f * f / (4 * A_hi)) / 4
                                  : 0.0f);
      }
    for (float d : Ds)
      for (float e : Es) {
        const float fs = d * e / (2 * B_hi);
        Pmax = std::max(Pmax, F_lo <= fs && fs <= F_hi
                                  ? (base - A_hi * e * e - C_hi * d * d + d * d * e * e / (4 * B_hi)) / 4
                                  : 0.0f);
      }
  }
  // Rejection is the default, so the early return below needs no assignment of its own.
  VOL_REJECT = -1;
  if (Pmax <= 0.0f) return;
  // Keeps 1 / Pmin finite and positive. A Pmin of zero or less would otherwise make the overlap
  // test meaningless.
  if (Pmin < 1.0e-7f) Pmin = 1.0e-7f;
  // The range 1 / Pmax to 1 / Pmin must overlap the wanted V^2 range, and the smallest volume may
  // exceed the global maximum by 2 percent at most.
  if (1.0f / Pmax <= VOL2_MAX && VOL2_MIN <= 1.0f / Pmin && std::sqrt(1.0f / Pmax) <= 1.02f * std::sqrt(VOL2_CAP))
    VOL_REJECT = 0;
}

void TRI_FILTER(long long A_lo, long long B_lo, long long C_lo, long long D_lo, long long E_lo, long long F_lo,
                long long A_hi, long long B_hi, long long C_hi, long long D_hi, long long E_hi, long long F_hi, int K) {
  // K is the level of the parent lists; the result goes to level K + 1.
  filter_level(K + 1, [&](int h, int k, int l, long long& lo, long long& hi) {
    const long long h2 = static_cast<long long>(h) * h, k2 = static_cast<long long>(k) * k,
                    l2 = static_cast<long long>(l) * l;
    const long long hk = static_cast<long long>(h) * k, kl = static_cast<long long>(k) * l,
                    hl = static_cast<long long>(h) * l;
    // A negative index product turns an interval round. With hk = -2 and D in [3, 5] the low end
    // is -10, from D_hi, and the high end is -6, from D_lo.
    lo = A_lo * h2 + B_lo * k2 + C_lo * l2 + (hk >= 0 ? D_lo : D_hi) * hk + (kl >= 0 ? E_lo : E_hi) * kl +
         (hl >= 0 ? F_lo : F_hi) * hl;
    hi = A_hi * h2 + B_hi * k2 + C_hi * l2 + (hk >= 0 ? D_hi : D_lo) * hk + (kl >= 0 ? E_hi : E_lo) * kl +
         (hl >= 0 ? F_hi : F_lo) * hl;
  });
}

// Q(j,k,0) and Q(j,-k,0) lie at u + D jk and u - D jk, so two lines symmetric about u suggest D =
// (Q_m - Q_lp) / (2jk). With A = 0.01, B = 0.02 and j = k = 1, u is 0.03, and lines at 0.026 and
// 0.034 give D = 0.004. A_mid and B_mid must be set beforehand.
void TRI_D_CANDIDATES() {
  const int n = N_LINES;
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 4; ++k) {
      if (j + k > 6) continue;
      const float u = B_mid * k * k + A_mid * j * j;
      int l = 0;
      // Finds the neighbouring lines that enclose u. If there are none, l stays 0 and this (j,k)
      // gives no candidate.
      for (int i = 1; i <= n - 1 && l == 0; ++i)
        if (Q_OBS(i) - Q_ERR(i) < u && u < Q_OBS(i + 1) + Q_ERR(i + 1)) l = i;
      if (l == 0) continue;
      int m = l + 1, lp = l;
      while (lp >= 1) {
        // G is zero for a perfectly symmetric pair. Its sign steers the walk outwards: a negative
        // G means the pair lies too high and lp moves down, otherwise m moves up until the lines
        // run out.
        const float G = 2 * u - Q_OBS(lp) - Q_OBS(m);
        const float width = k * k * (X_HI[B] - X_LO[B]) + j * j * (X_HI[A] - X_LO[A]) + Q_ERR(lp) + Q_ERR(m);
        if (width > std::fabs(G) && (lp > 4 || j + k <= 3)) {
          // Further pairs are passed over once 149 candidates are stored, but the walk still moves
          // on, so the loop ends.
          if (N_D_CAND < 149) {
            const int c = ++N_D_CAND;
            const float Dc = (Q_OBS(m) - Q_OBS(lp)) / (2.0f * j * k), delta = (Q_ERR(lp) + Q_ERR(m)) / 2;
            D_CAND_LOW(c) = std::max(0.0f, Dc - delta);
            D_CAND_HIGH(c) = Dc + delta;
            const float Dmid = (D_CAND_LOW(c) + D_CAND_HIGH(c)) / 2, Dhalf = (D_CAND_HIGH(c) - D_CAND_LOW(c)) / 2;
            int outside = 0;
            // A line that no (M,P,0) reaches needs a triple with l different from 0. The second
            // such line sets the limit for C; with fewer than two, the Q of the last line remains.
            C_CAND_MAX(c) = Q_OBS(n);
            for (int J = 1; J <= n; ++J) {
              bool in_zone = false;
              for (int M = 0; M <= HMAX_N && !in_zone; ++M)
                for (int P = -KMAX_N; P <= KMAX_N && !in_zone; ++P) {
                  if (M + std::abs(P) > 6) continue;
                  const float tol = P * P * (X_HI[B] - X_LO[B]) / 2 + M * M * (X_HI[A] - X_LO[A]) / 2 + Q_ERR(J) +
                                    static_cast<float>(M * P) * Dhalf;
                  if (std::fabs(A_mid * M * M + B_mid * P * P + Dmid * M * P - Q_OBS(J)) < tol) in_zone = true;
                }
              if (!in_zone && ++outside == 2) {
                C_CAND_MAX(c) = Q_OBS(J);
                break;
              }
            }
            TRI_SCAN[D] = 0;
          }
          lp -= 1;
        } else if (G < 0) {
          lp -= 1;
        } else if (++m > n) {
          break;
        }
      }
    }
}

namespace {

// The limits and fixed intervals of hypothesis no.
void apply_hypothesis(int no) {
  const float Q1 = Q_OBS(1), Q2 = Q_OBS(2), e1 = Q_ERR(1), e2 = Q_ERR(2);
  const int l8 = std::min(8, N_READ);
  const float P8 = Q_OBS(l8) + Q_ERR(l8), R = (Q1 - e1) / 4, N = CROSS_LIMIT, s = std::sqrt(N) * P8;
  X_LO[A] = R, X_HI[A] = P8;
  X_LO[B] = R, X_HI[B] = P8;
  X_LO[C] = R, X_HI[C] = 2 * P8;
  X_LO[D] = 0, X_HI[D] = s;
  X_LO[E] = 0, X_HI[E] = 2 * P8;
  X_LO[F] = 0, X_HI[F] = s;
  for (int X = A; X <= F; ++X) TRI_SCAN[X] = 1;
  // Links left from the preceding hypothesis would otherwise still be found by find_link().
  TRI_LINK[0] = TRI_LINK[1] = tri_link{};
  // A fixed parameter is never halved, so the same interval is written into all seven levels at
  // once.
  const auto fix = [&](int X, float lo, float hi) {
    X_LO[X] = lo, X_HI[X] = hi;
    TRI_SCAN[X] = 0;
    for (int L = 1; L <= 7; ++L) set_interval(TRI_DOMAIN(L), X, lo, hi);
  };
  // A linked parameter is not scanned either; the kind, the Q value and its tolerance are stored
  // for working it out from the others.
  const auto link = [&](int slot, link_kind kind, int X, float q, float delta) {
    TRI_LINK[slot] = {kind, q, delta};
    TRI_SCAN[X] = 0;
  };
  const auto ab_defaults = [&] {
    X_HI[D] = std::min(std::sqrt(N * X_HI[A] * X_HI[B]), s);
    X_HI[E] = std::min(2 * std::sqrt(2 * P8 * X_HI[B]), 2 * P8);
    X_HI[F] = std::min(std::sqrt(N * 2 * P8 * X_HI[A]), s);
  };
  const auto e_link_limits = [&] {
    X_LO[C] = std::max(R, Q2 - 5 * P8 - e2);
    X_LO[B] = std::max(R, Q2 - 6 * P8 - e2);
    X_HI[B] = std::min(P8, 4 * P8 - X_LO[C] + Q2 + e2);
    X_HI[C] = std::min(2 * P8, 4 * P8 - X_LO[B] + Q2 + e2);
    X_HI[D] = std::min(std::sqrt(N * X_HI[B] * X_HI[A]), s);
    X_HI[E] = std::min(2 * std::sqrt(X_HI[B] * X_HI[C]), 2 * P8);
    X_HI[F] = std::min(std::sqrt(N * X_HI[C] * X_HI[A]), s);
  };
  const auto ab_link_limits = [&] {
    const float H = std::min(P8, Q1 + e1 - R + s);
    X_LO[A] = X_LO[B] = std::max(R, Q1 - e1 - 3 * H);
    X_HI[A] = X_HI[B] = H;
    X_HI[D] = std::min(std::sqrt(N) * H, s);
    X_HI[E] = std::min(2 * std::sqrt(X_HI[C] * H), 2 * P8);
    X_HI[F] = std::min(std::sqrt(N * H * X_HI[C]), s);
  };
  switch (no) {
    case 1: fix(A, Q1 - e1, Q1 + e1), fix(B, Q2 - e2, Q2 + e2), ab_defaults(); break;
    case 2: fix(A, Q1 - e1, Q1 + e1), fix(B, (Q2 - e2) / 4, (Q2 + e2) / 4), ab_defaults(); break;
    case 3: fix(A, (Q1 - e1) / 4, (Q1 + e1) / 4), fix(B, Q2 - e2, Q2 + e2), ab_defaults(); break;
    case 4: fix(A, (Q1 - e1) / 4, (Q1 + e1) / 4), fix(B, (Q2 - e2) / 4, (Q2 + e2) / 4), ab_defaults(); break;
    case 5:
      fix(A, Q1 - e1, Q1 + e1);
      link(0, D_FROM_B, D, Q2 - Q1, e1 + e2);
      X_HI[D] = std::min(std::sqrt(N * P8 * X_HI[A]), s);
      X_LO[B] = std::max(R, Q2 - Q1 - X_HI[D] - e1 - e2);
      X_HI[F] = std::min(std::sqrt(N * 2 * P8 * X_HI[A]), s);
      break;
    case 6: fix(A, Q1 - e1, Q1 + e1), link(0, E_FROM_BC, E, Q2, e2), e_link_limits(); break;
    case 7:
      fix(B, Q2 - e2, Q2 + e2);
      link(0, D_FROM_A, D, Q1 - Q2, e1 + e2);
      X_HI[D] = std::min(std::sqrt(N * P8 * X_HI[B]), s);
      X_LO[A] = std::max(R, Q1 - Q2 - X_HI[D] - e1 - e2);
      X_HI[E] = std::min(2 * std::sqrt(2 * P8 * X_HI[B]), 2 * P8);
      break;
    case 8: fix(C, Q2 - e2, Q2 + e2), link(0, D_FROM_AB, D, Q1, e1), ab_link_limits(); break;
    case 9:
      fix(A, (Q1 - e1) / 4, (Q1 + e1) / 4);
      link(0, D_FROM_B, D, Q2 - Q1 / 4, e1 / 4 + e2);
      X_HI[D] = std::min(std::sqrt(N * P8 * X_HI[A]), s);
      X_LO[B] = std::max(R, Q2 - Q1 / 4 - s - X_HI[A] - e1 / 4 - e2);
      X_HI[F] = std::sqrt(N * 2 * P8 * X_HI[A]);
      break;
    case 10: fix(C, Q2 / 4 - e2, Q2 / 4 + e2), link(0, D_FROM_AB, D, Q1, e1), ab_link_limits(); break;
    case 11: fix(A, Q1 / 4 - e1, Q1 / 4 + e1), link(0, E_FROM_BC, E, Q2, e2), e_link_limits(); break;
    case 12:
      fix(B, (Q2 - e2) / 4, (Q2 + e2) / 4);
      link(0, D_FROM_A, D, Q1 - Q2 / 4, e1 + e2 / 4);
      X_HI[D] = std::min(std::sqrt(N * P8 * X_HI[B]), s);
      X_LO[A] = std::max(R, Q1 - Q2 / 4 - X_HI[D] - e1 - e2 / 4);
      X_HI[E] = std::min(2 * std::sqrt(2 * P8 * X_HI[B]), 2 * P8);
      break;
    case 13: {
      link(0, D_FROM_AB, D, Q1, e1);
      link(1, E_FROM_BC, E, Q2, e2);
      X_LO[C] = std::max(R, Q2 - 5 * P8 - e2);
      const float B0 = std::max(R, Q2 - 6 * P8 - e2);
      X_HI[C] = std::min(2 * P8, 4 * P8 - B0 + Q2 + e2);
      X_HI[A] = std::min(P8, s + Q1 + e1 - B0);
      X_HI[B] = std::min({Q1 + e1 - R + s, P8, 4 * P8 - X_LO[C] + Q2 + e2});
      // Needs the upper ends of A and B, so these lines cannot be moved above the assignments to
      // X_HI.
      const float t = Q1 - e1 - 2 * std::max(X_HI[A], X_HI[B]);
      X_LO[B] = std::max(B0, t - X_HI[A]);
      X_LO[A] = std::max(R, t - X_HI[B]);
      X_HI[D] = std::min(std::sqrt(N * X_HI[B] * X_HI[A]), s);
      X_HI[E] = std::min(2 * std::sqrt(X_HI[C] * X_HI[B]), 2 * P8);
      X_HI[F] = std::min(std::sqrt(N * X_HI[A] * X_HI[C]), s);
      break;
    }
    default: {
      const float delta = (e1 + e2) / 2, mid = (Q1 + Q2) / 2;
      fix(D, (Q2 - Q1) / 2 - delta, (Q2 - Q1) / 2 + delta);
      link(0, B_FROM_A, B, mid, delta);
      X_HI[A] = X_HI[B] = std::min(P8, delta - R + mid);
      X_LO[B] = std::max(R, mid - X_HI[A] - e1);
      X_LO[A] = X_LO[B];
      X_HI[E] = std::min(2 * std::sqrt(2 * P8 * X_HI[A]), 2 * P8);
      X_HI[F] = std::min(std::sqrt(N * 2 * P8 * X_HI[A]), s);
      break;
    }
  }
}

// One run of a hypothesis with the current NUNIND_LIMIT.
void run_hypothesis(int no, float& vol_hi) {
  // The counters restart with each run, so the final report covers the last run and not the sum of
  // all hypotheses.
  for (int L = 1; L <= 8; ++L) TRI_ITER_COUNT(L) = 0;
  N_D_CAND = 0;
  apply_hypothesis(no);
  if (no >= 5) {
    TRI_LEVEL_SCAN();
  } else {
    A_mid = (X_LO[A] + X_HI[A]) / 2;
    B_mid = (X_LO[B] + X_HI[B]) / 2;
    TRI_D_CANDIDATES();
    if (N_D_CAND == 0) {
      TRI_LEVEL_SCAN();
    } else {
      // Each candidate narrows these shared limits, so the originals are saved and every pass
      // starts from them again.
      const float D_HI = X_HI[D], C_LO = X_LO[C], C_HI = X_HI[C], E_HI = X_HI[E], F_HI = X_HI[F];
      for (int c = 1; c <= N_D_CAND && !run_stopped; ++c) {
        const float d_lo = std::max(0.0f, D_CAND_LOW(c));
        const float d_hi = std::min({D_HI, D_CAND_HIGH(c), std::sqrt(CROSS_LIMIT * X_HI[A] * X_HI[B])});
        // The slack keeps an interval whose ends coincide apart from rounding.
        if (d_lo > d_hi + 1.0e-6f) continue;
        const float c_hi = std::min(C_HI, C_CAND_MAX(c));
        if (C_LO > c_hi + 1.0e-6f) continue;
        X_LO[D] = d_lo, X_HI[D] = d_hi;
        X_HI[C] = c_hi;
        X_HI[E] = std::min(E_HI, 2 * std::sqrt(X_HI[B] * c_hi));
        X_HI[F] = std::min(F_HI, std::sqrt(CROSS_LIMIT * X_HI[A] * c_hi));
        TRI_SCAN[D] = 0;
        for (int L = 1; L <= 7; ++L) set_interval(TRI_DOMAIN(L), D, d_lo, d_hi);
        TRI_LEVEL_SCAN();
      }
      // If no candidate led to a solution, the hypothesis is repeated over the full D range. The
      // limits must be restored and D marked as scanned first.
      if (!TRI_FOUND && !run_stopped) {
        X_LO[D] = 0, X_HI[D] = D_HI;
        X_HI[C] = C_HI, X_HI[E] = E_HI, X_HI[F] = F_HI;
        TRI_SCAN[D] = 1;
        N_D_CAND = 0;
        TRI_LEVEL_SCAN();
      }
    }
  }
  if (EXTENDED_SEARCH != 1) vol_hi = std::min(vol_hi, VOL_MAX_GLOBAL);
}

}  // namespace

void TRICLINIC_SEARCH(float vol_lo, float& vol_hi) {
  VOL2_MAX = vol_hi * vol_hi;
  VOL2_MIN = vol_lo * vol_lo;
  VOL2_CAP = VOL_MAX_GLOBAL * VOL_MAX_GLOBAL;
  N_SOL_SYSTEM = 0;
  TRI_FOUND = false;
  TRI_SOL_COUNT = 1;
  TRI_TRIALS = 0;
  for (int X = 1; X <= 6; ++X) {
    TRI_SOL_PAR(X, 1) = 1000.0f;
    TRI_SOL_CELL(X, 1) = 0.0f;
  }
  // One fixed index limit for all domains, unlike the searches that derive it from cell lengths.
  HMAX_5 = HMAX_N = HMAX_ALL = KMAX_5 = KMAX_N = KMAX_ALL = LMAX_5 = LMAX_N = LMAX_ALL = 8;
  static const int standard_order[14] = {3, 4, 9, 11, 1, 2, 5, 6, 7, 8, 10, 12, 13, 14};
  for (int j = 1; j <= 14 && !run_stopped; ++j) {
    const int no = HYP_ORDER_FLAG != 0 ? j : standard_order[j - 1];
    if (PROGRESSIVE_IMP != 0) {
      // Starts with limit 1, which allows no unindexed line, and repeats the hypothesis with one
      // more allowed each time. A solution does not end this inner loop; TRI_FOUND is tested after
      // it.
      for (int limit = 1; limit <= NUNIND_MAX1 && !run_stopped; ++limit) {
        NUNIND_LIMIT = limit;
        run_hypothesis(no, vol_hi);
      }
    } else {
      run_hypothesis(no, vol_hi);
    }
    if (TRI_FOUND) break;
  }
  if (run_stopped) return;
  std::string counts(12, ' ');
  if (CAND_COPY_FLAG) {
    for (int L = 1; L <= 7; ++L) counts += runtime_format::format_line("(I10)", TRI_ITER_COUNT(L));
    const std::string title = std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :";
    celfind_console::write_screen_line(MSG_LINE = title);
    celfind_console::write_screen_line(MSG_LINE = counts);
    write_listing(title);
    write_listing(counts);
  } else {
    counts = " ";
    for (int L = 1; L <= 8; ++L) counts += runtime_format::format_line("(I10)", TRI_ITER_COUNT(L));
    celfind_console::write_screen_line(MSG_LINE = std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY :");
    celfind_console::write_screen_line(MSG_LINE = counts);
    write_listing(std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY : ");
    write_listing(counts);
    write_listing("");
  }
}

}  // namespace celfind_search
