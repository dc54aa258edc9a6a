// Steps that every dichotomy search shares: the integer line test, the filter
// of one level, the hand-over report and the iteration report.
#ifndef CELFIND_SEARCH_INTERNAL_H
#define CELFIND_SEARCH_INTERNAL_H

#include <string>

#include "celfind_console.h"
#include "celfind_shared.h"
#include "latx_bounded_array.h"
#include "runtime_format.h"

namespace celfind_search::detail {

using namespace celfind_shared;

// Line i is indexed by a triple whose Q lies in [q_lo, q_hi] (integers).
inline bool indexes(int i, long long q_lo, long long q_hi) {
  const long long obs = IQ_OBS(i), err = IQ_ERR(i);
  return q_lo - err <= obs && obs <= q_hi + err;
}

// Filters the level L - 1 lists into level L: a triple is kept when its Q
// range, q_range(h, k, l, lo, hi), indexes the line. Stops as soon as
// NUNIND(L) reaches NUNIND_LIMIT.
template <class Range>
void filter_level(int L, Range&& q_range) {
  NUNIND(L) = NUNIND(L - 1);
  for (int i = 1; i <= N_SEARCH; ++i) {
    NCAND(i, L) = 0;
    const int parents = NCAND(i, L - 1);
    if (parents == 0) continue;
    for (int m = 1; m <= parents; ++m) {
      const int h = HCAND(i, m, L - 1), k = KCAND(i, m, L - 1), l = LCAND(i, m, L - 1);
      long long lo = 0, hi = 0;
      q_range(h, k, l, lo, hi);
      if (indexes(i, lo, hi)) append_candidate(i, L, h, k, l);
    }
    if (NCAND(i, L) == 0 && ++NUNIND(L) == NUNIND_LIMIT) return;
  }
}

// Counts the lines first..last without a level-L candidate into NUNIND(L);
// false as soon as the count reaches NUNIND_LIMIT.
inline bool count_unindexed(int L, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (NCAND(i, L) == 0 && ++NUNIND(L) >= NUNIND_LIMIT) return false;
  return true;
}

// Lines i and i + 1 (i < last) indexed each by the same single triple at level L.
inline int coincident_pairs(int L, int last, int base) {
  int pairs = 0;
  for (int i = 1; i <= last - 1; ++i)
    if (NCAND(i, L) == 1 && NCAND(i + 1, L) == 1 && HCAND(i, 1, L) == HCAND(i + 1, 1, L) &&
        KCAND(i, 1, L) == KCAND(i + 1, 1, L) && LCAND(i, 1, L) == LCAND(i + 1, 1, L)) {
      ++pairs;
      if (base + pairs == NUNIND_LIMIT) return pairs;
    }
  return pairs;
}

// The separator written after an accepted trial cell.
inline void write_solution_separator() {
  write_listing(std::string(36, ' ') + "---------");
  write_listing("");
}

// The iteration report on the screen and in the listing.
inline void report_iterations(const latx::barray1<int>& counts) {
  celfind_console::show_level_iterations(std::span<const int>(counts.data(), 7), 1, 7);
  write_listing(std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :");
  std::string line(12, ' ');
  for (int L = 1; L <= 7; ++L) line += runtime_format::format_line("(I8)", counts(L));
  write_listing(line);
}

// Coefficient int(q_scale / p^2) of a parameter end, in single precision.
inline int coefficient(float p) { return static_cast<int>(Q_SCALE / (p * p)); }

}  // namespace celfind_search::detail

#endif
