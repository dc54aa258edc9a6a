// The tetragonal and hexagonal search: two parameters, a and c.
#include <cmath>

#include "celfind_refine.h"
#include "celfind_search.h"
#include "celfind_search_internal.h"

namespace celfind_search {

using namespace detail;

namespace {

// Finds tetragonal or hexagonal cells by halving a and c together. TETRA_HEXA_SEARCH stores the
// symmetry constants in sym, loops over level-1 domains and has level_one build their candidate
// lists; examine_quarters then filters four sub-domains per level down to level 7, where accept
// refines the midpoint. The two symmetries share all of this code and differ in the index sum, the
// scale of the a terms and the volume factor.
latx::barray1<int> ITER_COUNT{latx::bounds{1, 7}};

// Constants of the symmetry chosen at the start of a search.
struct symmetry {
  int s = -1;         // -1 tetragonal, +1 hexagonal
  float K_A = 1.0e8f; // scale of the a terms
  float f = 1.0f;     // volume factor
};
// Set at the start of TETRA_HEXA_SEARCH and read by the helpers in this namespace, so
// a_coefficient() gives values for the previous symmetry if it is called before that.
symmetry sym;

long long index_sum(int s, int h, int k) {
  // (2,1) gives 4 + 1 = 5 in the tetragonal case and 4 + 2 + 1 = 7 in the hexagonal one.
  return s < 1 ? static_cast<long long>(h) * h + k * k : static_cast<long long>(h) * h + h * k + k * k;
}

int a_coefficient(float a) { return static_cast<int>(sym.K_A / (a * a)); }

void accept(float a_lo, float c_lo) {
  // Entry 2 of LAST_SOL takes no part in this search; a and c use entries 1 and 3, which the
  // exclusion test reads.
  const float previous_a = LAST_SOL(1), previous_c = LAST_SOL(3);
  const float a = a_lo + 0.5f * STEP(7), c = c_lo + 0.5f * STEP(7);
  LAST_SOL(1) = a;
  LAST_SOL(3) = c;
  float volume = c * a * a;
  // The base of a hexagonal cell has the area a^2 sin(120 degrees), hence sqrt(3) / 2.
  if (sym.s == 1) volume *= 0.8660254f;
  celfind_refine::TRIAL_CELL_REFINEMENT(sym.s == 1 ? 3 : 2, 2, volume);
  if (run_stopped) return;
  if (REFINE_STATUS == -1000.0f) {
    LAST_SOL(1) = previous_a;
    LAST_SOL(3) = previous_c;
  } else {
    write_solution_separator();
  }
}

void examine_quarters(float parent_a, float parent_c, int L) {
  for (int na = 1; na <= 2 && !run_stopped; ++na) {
    const float a_lo = parent_a + static_cast<float>(na - 1) * STEP(L), a_hi = a_lo + STEP(L);
    for (int nc = 1; nc <= 2 && !run_stopped; ++nc) {
      const float c_lo = parent_c + static_cast<float>(nc - 1) * STEP(L), c_hi = c_lo + STEP(L);
      // Both lengths must be near the last solution, so a cell with the same a but another c is
      // still found.
      if (std::fabs(a_lo - LAST_SOL(1)) < EXCLUSION_RADIUS && std::fabs(c_lo - LAST_SOL(3)) < EXCLUSION_RADIUS)
        continue;
      const float v_lo = sym.f * a_lo * a_lo * c_lo;
      // The upper volume limit is the shell's down to level 6 and the global one at level 7. Since
      // c_lo grows with nc, breaking loses nothing.
      if (v_lo > (L < 7 ? VOL_SHELL_MAX : VOL_MAX_GLOBAL)) break;
      if (sym.f * a_hi * a_hi * c_hi < VOL_SHELL_MIN) continue;
      TH_LEVEL_FILTER(a_coefficient(a_lo), a_coefficient(a_hi), coefficient(c_lo), coefficient(c_hi), sym.s, L);
      if (NUNIND(L) >= NUNIND_LIMIT) continue;
      ITER_COUNT(L) += 1;
      if (L < 7)
        examine_quarters(a_lo, c_lo, L + 1);
      else
        accept(a_lo, c_lo);
    }
  }
}

// Level-1 lists of the domain; the a bounds and coefficients are set by the caller.
void level_one(long long ca_hi, long long ca_lo, float c_lo, float c_hi) {
  LMAX_5 = static_cast<int>(c_hi / D_OBS(5));
  LMAX_N = static_cast<int>(c_hi / D_OBS(N_LINES));
  LMAX_ALL = N_SEARCH < N_READ ? static_cast<int>(c_hi / D_OBS(N_READ)) : LMAX_N;
  const long long cc_hi = coefficient(c_lo), cc_lo = coefficient(c_hi);
  NUNIND(1) = 0;
  for (int i = 1; i <= N_SEARCH; ++i) NCAND(i, 1) = 0;
  for (int h = 0; h <= HMAX_5; ++h)
    for (int k = 0; k <= h; ++k) {
      const long long s = index_sum(sym.s, h, k);
      for (int l = h == 0 && k == 0 ? 1 : 0; l <= LMAX_5; ++l) {
        const long long lo = ca_lo * s + cc_lo * l * l, hi = ca_hi * s + cc_hi * l * l;
        if (IQ_OBS(5) < lo - IQ_ERR(5)) break;
        if (IQ_OBS(1) > hi + IQ_ERR(1)) continue;
        for (int i = 1; i <= 5; ++i)
          if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
      }
    }
  if (!count_unindexed(1, 1, 5)) return;
  for (int h = 0; h <= HMAX_N; ++h)
    for (int k = 0; k <= h; ++k) {
      const long long s = index_sum(sym.s, h, k);
      for (int l = h == 0 && k == 0 ? 1 : 0; l <= LMAX_N; ++l) {
        const long long lo = ca_lo * s + cc_lo * l * l, hi = ca_hi * s + cc_hi * l * l;
        if (IQ_OBS(N_LINES) < lo - IQ_ERR(N_LINES)) break;
        if (N_SEARCH > N_LINES && IQ_OBS(N_SEARCH) > hi + IQ_ERR(N_SEARCH)) continue;
        if (N_LINES >= 6 && IQ_OBS(6) <= hi + IQ_ERR(6))
          for (int i = 6; i <= N_LINES; ++i)
            if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
        for (int i = N_SEARCH; i >= N_LINES + 1; --i)
          if (indexes(i, lo, hi)) append_candidate(i, 1, h, k, l);
      }
    }
  count_unindexed(1, 6, N_SEARCH);
}

}  // namespace

void TH_LEVEL_FILTER(int coef_a_hi, int coef_a_lo, int coef_c_hi, int coef_c_lo, int s, int L) {
  filter_level(L, [&](int h, int k, int l, long long& lo, long long& hi) {
    const long long sum = index_sum(s, h, k), l2 = static_cast<long long>(l) * l;
    lo = coef_a_lo * sum + coef_c_lo * l2;
    hi = coef_a_hi * sum + coef_c_hi * l2;
  });
}

void TETRA_HEXA_SEARCH(float p_start, int n_a, int n_c, int s) {
  CAND_COPY_FLAG = true;  // trial cells come with their level-7 lists, whatever a triclinic search left
  N_SOL_SYSTEM = 0;
  for (int L = 1; L <= 7; ++L) ITER_COUNT(L) = 0;
  LAST_SOL(1) = LAST_SOL(3) = 1000.0f;
  sym.s = s;
  // For a hexagonal cell 1 / d^2 = (4 / 3)(h^2 + hk + k^2) / a^2 + l^2 / c^2. The factor 4 / 3
  // goes into the scale, so the index sum stays an integer.
  sym.K_A = s == 1 ? Q_SCALE * 1.3333334f : Q_SCALE;
  sym.f = s == 1 ? 0.8660254f : 1.0f;
  const float A1 = s == 1 ? (D_OBS(1) - D_ERR(1)) / 0.8660254f : D_OBS(1) - D_ERR(1);
  const float C1 = D_OBS(1) - D_ERR(1);
  for (int i = 0; i < n_a && !run_stopped; ++i) {
    const float a_lo = p_start + static_cast<float>(i) * STEP(1), a_hi = a_lo + STEP(1);
    // In the hexagonal case this is slightly generous, since the spacing of (h,0,0) is 0.866 a /
    // h. Extra triples are removed by the Q test.
    HMAX_5 = static_cast<int>(a_hi / D_OBS(5));
    HMAX_N = static_cast<int>(a_hi / D_OBS(N_LINES));
    HMAX_ALL = N_SEARCH < N_READ ? static_cast<int>(a_hi / D_OBS(N_READ)) : HMAX_N;
    const int ca_hi = a_coefficient(a_lo), ca_lo = a_coefficient(a_hi);
    for (int j = 0; j < n_c && !run_stopped; ++j) {
      const float c_lo = p_start + static_cast<float>(j) * STEP(1), c_hi = c_lo + STEP(1);
      if (a_hi < A1 && c_hi < C1) continue;
      const float v_lo = sym.f * a_lo * a_lo * c_lo;
      if (v_lo > VOL_SHELL_MAX || (EXTENDED_SEARCH == 0 && v_lo > VOL_MAX_GLOBAL)) break;
      if (sym.f * a_hi * a_hi * c_hi < VOL_SHELL_MIN) continue;
      level_one(ca_hi, ca_lo, c_lo, c_hi);
      if (NUNIND(1) >= NUNIND_LIMIT) continue;
      ITER_COUNT(1) += 1;
      examine_quarters(a_lo, c_lo, 2);
    }
  }
  if (run_stopped) return;
  report_iterations(ITER_COUNT);
}

}  // namespace celfind_search
