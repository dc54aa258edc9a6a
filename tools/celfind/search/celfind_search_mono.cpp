// The monoclinic search: the projected lengths a sin(beta), b, c sin(beta)
// and the angle beta (unique axis b).
#include <cmath>

#include "celfind_refine.h"
#include "celfind_search.h"
#include "celfind_search_internal.h"

namespace celfind_search {

using namespace detail;

namespace {

// Finds monoclinic cells by halving four intervals at once: two projected lengths, b and beta.
// MONO_SEARCH steps through level-1 domains, sets the shared index limits and has MONO_FIRST_LEVEL
// build the candidate lists; examine_subdomains then splits each surviving domain down to level 7,
// where accept refines the midpoint. mono_q_range, which gives the Q interval of a triple over a
// domain, serves both the first level and the filter. LAST_SOL and LAST_BETA_RAD carry the last
// accepted cell back to the exclusion test.
latx::barray1<int> ITER_COUNT{latx::bounds{1, 7}};
const float BETA_INTERVAL = 5.0f * DEG_TO_RAD;

// A monoclinic domain: pa, b, pc and beta intervals with the sines and cosines of beta.
struct mono_domain {
  // Suffix 1 is the low end and 2 the high end of an interval. cb1 and cb2 belong to beta1 and
  // beta2, so as beta grows cb2 is the smaller cosine. The sines and cosines must be renewed
  // whenever beta1 or beta2 changes.
  float a1, a2, b1, b2, c1, c2, beta1, beta2, s1, s2, cb1, cb2;
};

// Index bound of a projected length p: the smallest P with the line's d >= p / P.
void index_bounds(float p, int& b5, int& bn, int& ball) {
  b5 = 11;
  for (int P = 1; P <= 10; ++P)
    if (D_OBS(5) >= p / static_cast<float>(P)) {
      b5 = P;
      break;
    }
  const auto grow = [&](float d) {
    int P = b5;
    while (P <= 20 && d < p / static_cast<float>(P)) ++P;
    return P;
  };
  bn = grow(D_OBS(N_LINES));
  ball = N_READ > N_SEARCH ? grow(D_OBS(N_READ)) : bn;
}

mono_coefficients coefficients_of(const mono_domain& d) {
  mono_coefficients co;
  // The low end of a length gives the largest coefficient, because Q goes with 1 / p^2.
  co.A_max = coefficient(d.a1), co.A_min = coefficient(d.a2);
  co.B_max = coefficient(d.b1), co.B_min = coefficient(d.b2);
  co.C_max = coefficient(d.c1), co.C_min = coefficient(d.c2);
  const float q2 = 2.0f * Q_SCALE;
  // In G_xy the first digit names the end of a and the second the end of c. The cosine is left out
  // here because corner() multiplies it in for the beta end it needs.
  co.G_11 = static_cast<int>(q2 / (d.c1 * d.a1));
  co.G_21 = static_cast<int>(q2 / (d.c1 * d.a2));
  co.G_22 = static_cast<int>(q2 / (d.a2 * d.c2));
  co.G_12 = static_cast<int>(q2 / (d.c2 * d.a1));
  // These pairings bound the cross term for cosines that are zero or negative, that is for beta
  // from 90 degrees up: the weakest term takes beta1 with the long lengths, the strongest beta2
  // with the short ones.
  co.P_MIN = static_cast<int>(d.cb1 * q2 / (d.a2 * d.c2));
  co.P_MAX = static_cast<int>(d.cb2 * q2 / (d.c1 * d.a1));
  co.cb1 = d.cb1, co.cb2 = d.cb2, co.a1 = d.a1, co.a2 = d.a2, co.c1 = d.c1, co.c2 = d.c2;
  return co;
}

bool excluded(const mono_domain& d) {
  // All four parameters must be close before a domain is skipped. 0.009 rad is about half a
  // degree.
  return std::fabs(d.a1 - LAST_SOL(1)) < 0.1f && std::fabs(d.b1 - LAST_SOL(2)) < 0.1f &&
         std::fabs(d.c1 - LAST_SOL(3)) < 0.1f && std::fabs(d.beta1 - LAST_BETA_RAD) < 0.009f;
}

bool searched_before(const mono_domain& d) {
  // Once a first pass is over, a domain whose upper ends all lie within the previous maxima was
  // inside the earlier ranges. One that sticks out in a single length is searched.
  return FIRST_PASS == 0 && d.a2 <= PREV_A_MAX && d.b2 <= PREV_B_MAX && d.c2 <= PREV_C_MAX;
}

void accept(const mono_domain& d) {
  const float pa = LAST_SOL(1), pb = LAST_SOL(2), pc = LAST_SOL(3), pbeta = LAST_BETA_RAD;
  const float half = 0.5f * STEP(7);
  LAST_SOL(1) = d.a1 + half;
  LAST_SOL(2) = d.b1 + half;
  LAST_SOL(3) = d.c1 + half;
  // Middle of a level-7 beta interval: 5 degrees halved six times is 5 / 64 = 0.078 degrees, and
  // half of that is added to beta1.
  LAST_BETA_RAD = d.beta1 + (BETA_INTERVAL / 64.0f) / 2.0f;
  LAST_SOL_BETA = RAD_TO_DEG * LAST_BETA_RAD;
  // The volume is a b c sin(beta). The two projected lengths bring in sin(beta) twice, so one
  // factor is divided out.
  const float volume = LAST_SOL(1) * LAST_SOL(2) * LAST_SOL(3) / std::sin(LAST_BETA_RAD);
  celfind_refine::TRIAL_CELL_REFINEMENT(5, 4, volume);
  if (run_stopped) return;
  if (REFINE_STATUS == -1000.0f) {
    LAST_SOL(1) = pa, LAST_SOL(2) = pb, LAST_SOL(3) = pc;
    LAST_BETA_RAD = pbeta;
  } else {
    // excluded() compares entries 1 and 3 with projected lengths, hence the factor sin(beta).
    // After a failed trial the saved values go back unscaled.
    LAST_SOL(1) *= std::sin(LAST_BETA_RAD);
    LAST_SOL(3) *= std::sin(LAST_BETA_RAD);
    write_solution_separator();
  }
}

// The 16 sub-domains at level L of a domain that passed level L - 1.
void examine_subdomains(const mono_domain& parent, int L) {
  // Beta halves along with the lengths: 2.5 degrees at level 2, 1.25 at level 3.
  const float beta_width = BETA_INTERVAL / static_cast<float>(1 << (L - 1));
  const float w = STEP(L);
  for (int jt = 0; jt < 2 && !run_stopped; ++jt) {
    mono_domain d = parent;
    d.beta1 = parent.beta1 + static_cast<float>(jt) * beta_width;
    d.beta2 = d.beta1 + beta_width;
    d.s1 = std::sin(d.beta1), d.cb1 = std::cos(d.beta1);
    d.s2 = std::sin(d.beta2), d.cb2 = std::cos(d.beta2);
    for (int ja = 0; ja < 2 && !run_stopped; ++ja) {
      d.a1 = parent.a1 + static_cast<float>(ja) * w;
      d.a2 = d.a1 + w;
      if (L == 2 && d.a1 / d.s1 >= A_LIM_PASS) break;
      for (int jb = 0; jb < 2 && !run_stopped; ++jb) {
        d.b1 = parent.b1 + static_cast<float>(jb) * w;
        d.b2 = d.b1 + w;
        for (int jc = 0; jc < 2 && !run_stopped; ++jc) {
          d.c1 = parent.c1 + static_cast<float>(jc) * w;
          // Keeps c from exceeding a, since exchanging the two axes describes the same lattice. c1
          // grows with jc, so no later c can pass either.
          if (d.c1 >= d.a2) break;
          d.c2 = d.c1 + w;
          if (excluded(d)) continue;
          // Smallest volume of the domain: low ends of the lengths over the sine at beta1, the
          // larger sine when beta is 90 degrees or more. The test against VOL_SHELL_MIN below uses
          // the opposite ends.
          if (d.b1 * d.c1 * d.a1 / d.s1 > VOL_SHELL_MAX) break;
          if (searched_before(d)) continue;
          if (VOL_SHELL_MIN > d.b2 * d.a2 * d.c2 / d.s2) continue;
          MONO_FILTER(coefficients_of(d), L);
          if (NUNIND(L) >= NUNIND_LIMIT) continue;
          // Two neighbouring lines whose sole candidate is the same triple count as one more
          // unindexed line. With a limit of 3, one unindexed line and two such pairs reject the
          // domain. Testing for equality is enough because coincident_pairs() stops counting at
          // the limit.
          if (NUNIND(L) + coincident_pairs(L, N_SEARCH, NUNIND(L)) == NUNIND_LIMIT) continue;
          ITER_COUNT(L) += 1;
          if (L < 7)
            examine_subdomains(d, L + 1);
          else
            accept(d);
        }
      }
    }
  }
}

}  // namespace

void mono_q_range(const mono_coefficients& co, int h, int k, int l, bool pass_b, long long& q_lo, long long& q_hi) {
  const long long h2 = static_cast<long long>(h) * h, k2 = static_cast<long long>(k) * k,
                  l2 = static_cast<long long>(l) * l, hl = static_cast<long long>(h) * l;
  // When h and l have the same sign, or one is zero, all terms push Q the same way and the
  // extremes sit at fixed corners. Otherwise the cross term works against the squares, so the
  // corner depends on the domain. Both indices are then non-zero, which the divisions by fh and fl
  // below need.
  if (hl >= 0) {
    q_lo = co.A_min * h2 + co.B_min * k2 + co.C_min * l2 - hl * co.P_MIN;
    q_hi = co.A_max * h2 + co.B_max * k2 + co.C_max * l2 - hl * co.P_MAX;
    return;
  }
  const float fh = static_cast<float>(h), fl = static_cast<float>(l), fhl = static_cast<float>(hl);
  // corner(ax, cy, beta_z): ax, cy = 1 for the low end, 2 for the high end; bz likewise.
  const auto corner = [&](int ax, int cy, int bz, bool upper) {
    const long long A = ax == 1 ? co.A_max : co.A_min;
    const long long C = cy == 1 ? co.C_max : co.C_min;
    const long long B = upper ? co.B_max : co.B_min;
    const int G = ax == 1 ? (cy == 1 ? co.G_11 : co.G_12) : (cy == 1 ? co.G_21 : co.G_22);
    const float cosz = bz == 1 ? co.cb1 : co.cb2;
    const float sum = static_cast<float>(A * h2 + B * k2 + C * l2);
    return static_cast<long long>(sum - fhl * static_cast<float>(G) * cosz);
  };
  // Picks the end of a that gives the larger Q at c1 and beta1, by the sign of the difference
  // between the two corners. rule_C does the same for the ends of c at a1. beta1 is used because
  // its cosine is nearest zero and takes least away from Q.
  const auto rule_A = [&] {
    return 1.0f / co.a1 + 1.0f / co.a2 < (2.0f * fl * co.cb1) / (fh * co.c1) ? corner(2, 1, 1, true)
                                                                             : corner(1, 1, 1, true);
  };
  const auto rule_C = [&] {
    return 1.0f / co.c2 + 1.0f / co.c1 >= (2.0f * fh * co.cb1) / (co.a1 * fl) ? corner(1, 1, 1, true)
                                                                              : corner(1, 2, 1, true);
  };
  const float R1 = (co.c2 * fh) / (co.a1 * fl), R2 = (co.c2 * fh) / (co.a2 * fl);
  const float R3 = (co.c1 * fh) / (co.a1 * fl), R4 = (co.c1 * fh) / (co.a2 * fl);
  const float R5 = (co.a2 * fl) / (co.c1 * fh), R6 = (co.a2 * fl) / (co.c2 * fh);
  const float R7 = (co.a1 * fl) / (co.c1 * fh), R8 = (co.a1 * fl) / (co.c2 * fh);
  const float cb2 = co.cb2, cb1 = co.cb1;
  const float one_minus = Q_SCALE * (1.0f - cb2 * cb2);
  // For fixed l / c the minimum over a lies where h / a = (l / c) cos(beta). R1 <= cb2 <= R2 says
  // that this a is inside [a1, a2], so the minimum is the closed form with 1 - cos^2 and not a
  // corner. The R5 to R6 branch is the same with a and c exchanged.
  if (R1 <= cb2 && cb2 <= R2) {
    q_lo = static_cast<long long>(static_cast<float>(co.B_min * k2) + one_minus * (fl / co.c2) * (fl / co.c2));
    q_hi = rule_A();
  } else if (R3 <= cb2 && cb2 <= R4) {
    q_lo = corner(2, 2, 2, false);
    q_hi = pass_b ? rule_C() : rule_A();
  } else if (R5 <= cb2 && cb2 <= R6) {
    q_lo = static_cast<long long>(static_cast<float>(co.B_min * k2) + one_minus * (fh / co.a2) * (fh / co.a2));
    q_hi = pass_b ? rule_A() : rule_C();
  } else if (R7 <= cb2 && cb2 <= R8) {
    q_lo = corner(2, 2, 2, false);
    q_hi = rule_C();
  } else if (cb1 < R5) {
    q_lo = corner(2, 1, 2, false);
    q_hi = corner(1, 2, 1, true);
  } else if (R8 < cb1 && R1 <= cb2 && R5 <= cb2) {
    q_lo = corner(2, 2, 2, false);
    q_hi = rule_A();
  } else if (R8 < cb1 && R1 <= cb2 && R5 > cb2) {
    q_lo = corner(2, 1, 2, false);
    q_hi = corner(1, 1, 1, true);
  } else if (R8 < cb1 && R1 > cb2) {
    q_lo = corner(1, 2, 2, false);
    q_hi = rule_A();
  } else {
    q_lo = corner(2, 1, 2, false);
    q_hi = corner(1, 2, 1, true);
  }
}

void MONO_FIRST_LEVEL(const mono_coefficients& co, int L) {
  NUNIND(L) = 0;
  for (int i = 1; i <= N_SEARCH; ++i) NCAND(i, L) = 0;
  for (int h = 0; h <= HMAX_5; ++h)
    for (int k = 0; k <= KMAX_5; ++k)
      for (int l = h == 0 ? 0 : -LMAX_5; l <= LMAX_5; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        long long lo = 0, hi = 0;
        mono_q_range(co, h, k, l, false, lo, hi);
        if (IQ_OBS(5) < lo - IQ_ERR(5)) {
          // With h * l < 0, Q can still fall as l climbs towards zero, so the loop must go on.
          // From l = 0 upwards Q rises and the break is final.
          if (h * l < 0) continue;
          break;
        }
        if (hi + IQ_ERR(1) >= IQ_OBS(1))
          for (int i = 1; i <= 5; ++i)
            if (indexes(i, lo, hi)) append_candidate(i, L, h, k, l);
      }
  if (!count_unindexed(L, 1, 5)) return;
  for (int h = 0; h <= HMAX_N; ++h)
    for (int k = 0; k <= KMAX_N; ++k)
      for (int l = h == 0 ? 0 : -LMAX_N; l <= LMAX_N; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        long long lo = 0, hi = 0;
        mono_q_range(co, h, k, l, true, lo, hi);
        if (IQ_OBS(N_LINES) < lo - IQ_ERR(N_LINES)) {
          if (h * l < 0) continue;
          break;
        }
        if (N_SEARCH > N_LINES && hi + IQ_ERR(N_SEARCH) < IQ_OBS(N_SEARCH)) continue;
        if (hi + IQ_ERR(6) >= IQ_OBS(6) && N_LINES > 5)
          for (int i = 6; i <= N_LINES; ++i)
            if (indexes(i, lo, hi)) append_candidate(i, L, h, k, l);
        for (int i = N_SEARCH; i >= N_LINES + 1; --i)
          if (indexes(i, lo, hi)) append_candidate(i, L, h, k, l);
      }
}

void MONO_FILTER(const mono_coefficients& co, int L) {
  filter_level(L, [&](int h, int k, int l, long long& lo, long long& hi) { mono_q_range(co, h, k, l, false, lo, hi); });
}

void MONO_SEARCH(float a_start, int n_a, int n_b, float c_start, int n_c, float beta_max, float beta_min,
                 float b_start) {
  CAND_COPY_FLAG = true;  // trial cells come with their level-7 lists, whatever a triclinic search left
  // Start values far from the searched domains keep excluded() from firing before a cell has been
  // accepted.
  LAST_SOL(1) = LAST_SOL(2) = LAST_SOL(3) = 100.0f;
  LAST_BETA_RAD = 3.0f;
  for (int L = 1; L <= 7; ++L) ITER_COUNT(L) = 0;
  N_SOL_SYSTEM = 0;
  // The quotient is truncated and the loop still includes n_beta, so a remainder gets an interval
  // of its own: a range of 12 degrees gives n_beta = 2 and three intervals. For an exact multiple
  // the extra one starts at beta_max and is dropped by the break.
  const int n_beta = static_cast<int>((beta_max - beta_min) / BETA_INTERVAL);
  for (int it = 0; it <= n_beta && !run_stopped; ++it) {
    mono_domain d{};
    d.beta1 = beta_min + static_cast<float>(it) * BETA_INTERVAL;
    d.beta2 = d.beta1 + BETA_INTERVAL;
    if (d.beta1 >= beta_max - 1.0e-12f) break;
    MSG_LINE = runtime_format::format_line("(A,F7.3,A,F7.3,A)", "  ANGLE RANGE SCANNED :  BETA MIN=",
                                           d.beta1 * RAD_TO_DEG, "  Deg.  BETA MAX=", d.beta2 * RAD_TO_DEG, " Deg.");
    celfind_console::write_screen_line(MSG_LINE);
    write_listing(runtime_format::format_line("(' ',2X,'ANGLE RANGE SCANNED :',2X,'BETA MIN=',F7.3,' Deg.  BETA MAX=',F7.3,' Deg.')",
                                              d.beta1 * RAD_TO_DEG, d.beta2 * RAD_TO_DEG));
    d.s1 = std::sin(d.beta1), d.cb1 = std::cos(d.beta1);
    d.s2 = std::sin(d.beta2), d.cb2 = std::cos(d.beta2);
    for (int ia = 0; ia <= n_a && !run_stopped; ++ia) {
      d.a1 = a_start + static_cast<float>(ia) * STEP(1);
      d.a2 = d.a1 + STEP(1);
      if (d.a1 / d.s1 >= A_LIM_PASS) break;
      // The limits come from the upper end of the interval and live in shared variables that
      // MONO_FIRST_LEVEL reads, so they must be set before it is called.
      index_bounds(d.a2, HMAX_5, HMAX_N, HMAX_ALL);
      for (int ib = 0; ib <= n_b && !run_stopped; ++ib) {
        d.b1 = b_start + static_cast<float>(ib) * STEP(1);
        d.b2 = d.b1 + STEP(1);
        // Skips domains in which neither a nor b can reach A_START. A larger b may still do so,
        // hence continue.
        if (A_START > d.a2 / d.s2 && A_START > d.b2) continue;
        index_bounds(d.b2, KMAX_5, KMAX_N, KMAX_ALL);
        for (int ic = 0; ic <= n_c && !run_stopped; ++ic) {
          d.c1 = c_start + static_cast<float>(ic) * STEP(1);
          if (d.c1 >= d.a2) break;
          if (excluded(d)) continue;
          d.c2 = d.c1 + STEP(1);
          if (searched_before(d)) continue;
          const float v_lo = d.b1 * d.c1 * d.a1 / d.s1;
          if ((EXTENDED_SEARCH == 0 && v_lo > VOL_MAX_GLOBAL) || v_lo > VOL_SHELL_MAX) break;
          if (VOL_SHELL_MIN > d.b2 * d.a2 * d.c2 / d.s2) continue;
          index_bounds(d.c2, LMAX_5, LMAX_N, LMAX_ALL);
          MONO_FIRST_LEVEL(coefficients_of(d), 1);
          if (NUNIND(1) >= NUNIND_LIMIT) continue;
          if (!count_unindexed(1, 6, N_SEARCH)) continue;
          if (NUNIND(1) + coincident_pairs(1, N_SEARCH, NUNIND(1)) == NUNIND_LIMIT) continue;
          ITER_COUNT(1) += 1;
          examine_subdomains(d, 2);
        }
      }
    }
  }
  if (run_stopped) return;
  report_iterations(ITER_COUNT);
}

}  // namespace celfind_search
