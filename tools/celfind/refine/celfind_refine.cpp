// The refinement driver of a trial cell: the first pass against the search
// lines, the all-lines pass, and the exits.
#include "celfind_refine.h"

#include <array>
#include <cmath>

#include "celfind_console.h"
#include "celfind_refine_internal.h"
#include "celfind_shared.h"
#include "runtime_format.h"

namespace celfind_refine {

using namespace celfind_shared;
using namespace detail;

// Refines trial cells against the observed lines and keeps the good ones in a shared store. A cell
// is fitted to the lines that have a single candidate index, the lines are indexed again, and the
// cycle repeats while assignments change, up to a limit. The first pass uses the search lines and
// decides whether the cell is kept; if more lines were read, a second pass refits it to all of
// them, with the first solution as fallback. Almost all data travels through 1-based shared
// arrays, so the order of steps matters. Resetting empties the store that later calls append to
// and check for duplicates.
void reset_solution_store() {
  N_STORED = 0;
  N_M20 = 0;
  HEADER_END = 0;
  TRAILER_FIRST = 0;
  TRAILER_LAST = 0;
  UNREFINED_FLAG = 0;
  out_of_limits_cells.clear();
}

namespace {

// The first-pass solution, kept for the all-lines pass.
struct saved_solution {
  // Seven slots hold up to six cell parameters and the zero shift that follows them; the shared
  // arrays count from 1, these from 0.
  std::array<float, 7> cell_par{};
  std::array<float, 6> prev_direct{};
  std::array<float, 7> par_sigma{};
};

saved_solution save_first() {
  saved_solution s;
  for (int j = 1; j <= 7; ++j) s.cell_par[j - 1] = CELL_PAR(j), s.par_sigma[j - 1] = PAR_SIGMA(j);
  for (int j = 1; j <= 6; ++j) s.prev_direct[j - 1] = PREV_DIRECT(j);
  return s;
}

void restore_first(const saved_solution& s) {
  for (int j = 1; j <= 7; ++j) CELL_PAR(j) = s.cell_par[j - 1], PAR_SIGMA(j) = s.par_sigma[j - 1];
  for (int j = 1; j <= 6; ++j) PREV_DIRECT(j) = s.prev_direct[j - 1];
}

// Takes back the trial counted on entry and marks the status. The exit code looks for -1000 to
// undo the per-system count too, so a rejection must pass through here.
void reject() {
  N_TRIALS -= 1;
  REFINE_STATUS = -1000.0f;
}

void write_separator() {
  write_listing(" " + std::string(35, ' ') + std::string(9, '-'));
  write_listing("");
}

// Builds the list of singly indexed lines; false when the special case
// (one index null in every used line) drops the cell.
int collect_used_lines(bool& special_case, int n) {
  // The result is the surplus of used lines over the n parameters: six lines for two parameters
  // give 4. Zero or less means there is nothing to refine with.
  n_used = 0;
  bool h_null = true, k_null = true, l_null = true;
  for (int i = 1; i <= PASS_LINES; ++i) {
    USED_COUNT(i) = NCAND(i, 8);
    // A line with no candidate, or with several, cannot pin down the cell, so it stays out of the
    // fit; its count is still recorded above.
    if (NCAND(i, 8) != 1) continue;
    used_line& line = used_lines[static_cast<std::size_t>(n_used++)];
    line.h = HCAND(i, 1, 8), line.k = KCAND(i, 1, 8), line.l = LCAND(i, 1, 8);
    USED_HKL(1, i) = line.h, USED_HKL(2, i) = line.k, USED_HKL(3, i) = line.l;
    line.weight = 1.0 / Q_ERR(i);
    line.tth = TTH_OBS(i);
    h_null = h_null && line.h == 0;
    k_null = k_null && line.k == 0;
    l_null = l_null && line.l == 0;
  }
  // If, say, l is 0 in all the used lines, they carry no information on that axis. The surplus is
  // tested first because with no used lines all three flags would still be true.
  special_case = n_used - n > 0 && (h_null || k_null || l_null);
  return n_used - n;
}

// The volume limits bound the search boxes, whose corners straddle them: a cell refined
// outside [VOLMIN, VOLMAX] (319.3 from a box reaching 320) is not one the user asked for.
bool within_volume_limits(int SYSTEM_CODE, const std::array<float, 6>& cell) {
  const float V = cell_volume(SYSTEM_CODE, cell);
  return V >= job_settings.VOLMIN && V <= job_settings.VOLMAX;
}

}  // namespace

// Runs as a small state machine over one trial cell. A rejection leaves the counters as if the
// trial had not happened, and the loop ends by setting the exit step, so that the closing code
// still runs.
void TRIAL_CELL_REFINEMENT(int SYSTEM_CODE, int N_PAR, float /*volume*/) {
  // Entry.
  for (int j = 1; j <= 7; ++j) PAR_SIGMA(j) = 0.0f;
  for (int j = 1; j <= 6; ++j) PREV_DIRECT(j) = 0.0f;
  LENGTH_TOL = 0.03f;
  ANGLE_TOL = 0.15f;
  bool reporting_saved = false;  // the first-pass solution is reported against all lines
  bool reported_unrefined = false;
  bool all_lines_open = false;   // the all-lines pass has started and not reached its report
  ALL_LINES_PASS = 0;
  RESTART_COUNTER = 1;
  PASS_LINES = N_SEARCH;
  REFINE_STATUS = 0.0f;
  // A triclinic trial replaces the shared index limits with its own, so the old ones are kept for
  // restoring on exit.
  const int saved_bounds[6] = {HMAX_N, KMAX_N, LMAX_N, HMAX_ALL, KMAX_ALL, LMAX_ALL};
  if (SYSTEM_CODE == 6) {
    const auto nint = [](float x) { return static_cast<int>(std::lround(x)); };
    // The largest index along an axis is its length over the spacing of the last line, rounded:
    // 10.0 over 2.4 is 4.17, giving 4.
    HMAX_N = nint(TRI_TRIAL_CELL(1) / D_OBS(N_LINES));
    KMAX_N = nint(TRI_TRIAL_CELL(2) / D_OBS(N_LINES));
    LMAX_N = nint(TRI_TRIAL_CELL(3) / D_OBS(N_LINES));
    if (N_SEARCH < N_READ) {
      HMAX_ALL = nint(TRI_TRIAL_CELL(1) / D_OBS(N_READ));
      KMAX_ALL = nint(TRI_TRIAL_CELL(2) / D_OBS(N_READ));
      LMAX_ALL = nint(TRI_TRIAL_CELL(3) / D_OBS(N_READ));
    } else {
      HMAX_ALL = HMAX_N, KMAX_ALL = KMAX_N, LMAX_ALL = LMAX_N;
    }
  }
  // Slot 8 is the working set of this routine. The candidates of slot 7 are copied so that
  // re-indexing does not alter them.
  if (CAND_COPY_FLAG) {
    NUNIND(8) = NUNIND(7);
    for (int i = 1; i <= N_SEARCH; ++i) {
      NCAND(i, 8) = NCAND(i, 7);
      for (int m = 1; m <= NCAND(i, 7); ++m) {
        HCAND(i, m, 8) = HCAND(i, m, 7);
        KCAND(i, m, 8) = KCAND(i, m, 7);
        LCAND(i, m, 8) = LCAND(i, m, 7);
      }
    }
  }
  for (int j = 1; j <= 3; ++j) CONV_TOL(j) = 0.0001f;
  for (int j = 4; j <= 6; ++j) CONV_TOL(j) = 0.001f;
  // The zero shift sits right after the cell parameters and is in radians. For fewer than six
  // parameters this overwrites a value set by the loops above, so it must come after them.
  CONV_TOL(N_PAR + 1) = 0.0001f * DEG_TO_RAD;
  N_TRIALS += 1;
  N_SOL_SYSTEM += 1;
  // Changes the shared values in place. At 105 degrees the sine is 0.966, so 7.0 becomes about
  // 7.25.
  if (SYSTEM_CODE == 5) {
    const float s = std::sin(LAST_SOL_BETA * DEG_TO_RAD);
    LAST_SOL(1) /= s;
    LAST_SOL(3) /= s;
  }
  if (SYSTEM_CODE == 6) {
    for (int j = 1; j <= 6; ++j) CELL_PAR(j) = TRI_TRIAL_CELL(j);
  } else {
    CELL_PAR(1) = LAST_SOL(1);
    // A two-parameter cell is packed, its third length in slot 2; slot 3 is then taken over by the
    // zero shift when refinement starts.
    CELL_PAR(2) = N_PAR == 2 ? LAST_SOL(3) : LAST_SOL(2);
    CELL_PAR(3) = LAST_SOL(3);
    CELL_PAR(4) = LAST_SOL_BETA;
  }
  for (int j = 1; j <= 6; ++j) PREV_DIRECT(j) = CELL_PAR(j);

  saved_solution first{};
  bool diverged = false;
  // The start step fits the cell, after_refinement indexes the lines with it, and after_indexing
  // judges and reports. A fallback or an unrefined cell enters at a later step and so skips the
  // fit.
  enum class step { start, after_refinement, after_indexing, exit };
  step next = step::start;
  int u = 0;
  while (next != step::exit) {
    if (next == step::start) {
      // Start of a refinement.
      int n = N_PAR;
      if (ZERO_REFINE == 1) {
        n = N_PAR + 1;
        // In the all-lines pass the shift found by the first pass is kept as the starting value.
        if (ALL_LINES_PASS == 0) CELL_PAR(N_PAR + 1) = 0.0f;
      } else {
        CELL_PAR(N_PAR + 1) = 0.0f;
      }
      bool special_case = false;
      bool dropped = false;
      const int f = collect_used_lines(special_case, n);
      if (special_case) {
        reject();
        if (ALL_LINES_PASS != 0) {
          write_listing(" SPECIAL CASE : One index is always null !.");
          write_listing(" Calculation stopped for this solution !");
        }
        next = step::exit;
        continue;
      }
      // True means falling back to the first-pass solution, which is possible only in the
      // all-lines pass. Other failures return false and are told apart by the diverged and dropped
      // flags.
      const bool fall_back_to_first = [&] {
        if (f > 0) {
          // The parameters arrive in direct form. The first check supplies the dual form for the
          // fit, and the second converts that back for PREV_DIRECT, from which a restart reloads
          // the cell.
          DUAL_CELL_CHECK(SYSTEM_CODE, N_PAR, REFINE_STATUS, N_TRIALS, diverged);
          if (diverged) return false;
          for (int j = 1; j <= N_PAR; ++j) CELL_PAR(j) = DUAL_PAR(j);
          DUAL_CELL_CHECK(SYSTEM_CODE, N_PAR, REFINE_STATUS, N_TRIALS, diverged);
          if (diverged) return false;
          for (int j = 1; j <= N_PAR; ++j) PREV_DIRECT(j) = DUAL_PAR(j);
          UNREFINED_FLAG = 0;
          const lsq_outcome outcome = refine_cell_cycles(SYSTEM_CODE, N_PAR);
          if (outcome == lsq_outcome::converged) return false;
          if (outcome == lsq_outcome::diverged) {
            diverged = true;
            return false;
          }
          if (outcome == lsq_outcome::singular && ALL_LINES_PASS != 0) return true;
          reject();
          dropped = true;
          return false;
        }
        return ALL_LINES_PASS != 0;
      }();
      if (fall_back_to_first) {
        // The saved parameters are already in the form the fit leaves behind, so the work resumes
        // at indexing without another conversion.
        restore_first(first);
        UNREFINED_FLAG = 0;
        write_listing(runtime_format::format_records("(4X,A,/,A,I3,A,/)",
                                                     "SINGULAR MATRIX: The review of all input data is carried out  ",
                                                     "    with the solution found from the first", N_SEARCH,
                                                     " lines"));
        reporting_saved = true;
        next = step::after_refinement;
        continue;
      }
      if (diverged || dropped) {
        next = step::exit;
        continue;
      }
      if (f <= 0) {
        // The count includes this trial, so an unrefined cell is reported only when no other
        // solution of the system is counted; later ones are dropped.
        if (N_SOL_SYSTEM <= 1) {
          UNREFINED_FLAG = 1;
          reported_unrefined = true;
          DUAL_CELL_CHECK(SYSTEM_CODE, N_PAR, REFINE_STATUS, N_TRIALS, diverged);
          if (diverged) {
            next = step::exit;
            continue;
          }
          for (int j = 1; j <= N_PAR; ++j) CELL_PAR(j) = DUAL_PAR(j);
          for (int i = 1; i <= N_READ; ++i) NEAREST_DIFF(i) = 89.98f;
          for (int i = N_SEARCH + 1; i <= N_READ; ++i) NCAND(i, 8) = 0;
          // This path bypasses index_observed_lines, so the number of unindexed lines has to be
          // obtained separately.
          u = count_unindexed();
          next = step::after_indexing;
        } else {
          reject();
          next = step::exit;
        }
        continue;
      }
      next = step::after_refinement;
      continue;
    }

    // The parameter is half the shift, in radians. A value of 0.0175 gives about 2.005 degrees,
    // which is over the limit of 2 tested next.
    const float z2 = 2.0f * CELL_PAR(N_PAR + 1) * RAD_TO_DEG;
    if (next == step::after_refinement) {
      if (std::fabs(z2) > 2.0f) {
        reject();
        next = step::exit;
        continue;
      }
      bool changed = false;
      index_observed_lines(SYSTEM_CODE, z2, reporting_saved, u, changed);
      if (ALL_LINES_PASS == 0 && u >= NUNIND_LIMIT) {
        reject();
        next = step::exit;
        continue;
      }
      // The counter starts at 1 and moves only on a change, so a pass restarts at most eight
      // times. After that the latest indexing is accepted even if it still changes.
      if (changed && ++RESTART_COUNTER < 10) {
        for (int j = 1; j <= N_PAR; ++j) CELL_PAR(j) = PREV_DIRECT(j);
        next = step::start;
        continue;
      }
      next = step::after_indexing;
    }

    // Judge, store and report the pass.
    const bool first_pass = ALL_LINES_PASS == 0;
    const std::array<float, 6> cell = direct_cell(SYSTEM_CODE);
    if (!first_pass && !reporting_saved && !within_volume_limits(SYSTEM_CODE, cell)) {
      // All lines drew the cell out of the limits (318.80 to 318.87 under VOLMAX 318.85): the
      // first-pass solution, stored and written within them, is the one reviewed.
      restore_first(first);
      write_listing(runtime_format::format_records(
          "(4X,A,/,A,I3,A,/)", "CELL VOLUME OUT OF LIMITS: The review of all input data is carried out",
          "    with the solution found from the first", N_SEARCH, " lines"));
      // Also keeps the volume test above from firing again, which would otherwise loop on the same
      // restored cell.
      reporting_saved = true;
      next = step::after_refinement;
      continue;
    }
    merit_figures fom;
    if (first_pass) {
      const std::array<float, 6> form = comparison_form(SYSTEM_CODE, cell);
      if (N_STORED >= 1 && duplicate_of_stored(form)) {
        reject();
        next = step::exit;
        continue;
      }
      fom = figures_of_merit(SYSTEM_CODE, z2, u, false);
      // Written as a negation so that a NaN figure of merit is rejected as well as one equal to
      // the minimum.
      if (!(fom.M > FOM_MIN)) {
        reject();
        next = step::exit;
        continue;
      }
      if (!within_volume_limits(SYSTEM_CODE, cell)) {
        // A box that straddles a limit refined to a good cell beyond it (318.80 A**3 under VOLMIN
        // 319.5): not kept, but said, once, so that the limits can be widened to it.
        if (!noted_out_of_limits(form)) report_out_of_limits(SYSTEM_CODE, cell, fom);
        reject();
        next = step::exit;
        continue;
      }
      if (reported_unrefined && N_TRIALS == 1) {
        write_listing("");
        write_listing("          WARNING ! THE FOLLOWING SOLUTION IS NOT REFINED !");
        write_listing("");
      }
      N_STORED += 1;
      STORED_FOM(N_STORED) = fom.M;
      for (int j = 1; j <= 6; ++j) STORED_CELL(j, N_STORED) = form[static_cast<std::size_t>(j - 1)];
      STORED_SYSTEM(N_STORED) = SYSTEM_CODE;
      // Marks where the report begins in the listing. REC_LAST is updated after each report, so
      // the range grows to cover the all-lines pass too.
      REC_FIRST(N_STORED) = listing_position();
      // The refined cell replaces the trial one, along with the squared terms and the doubled
      // cross terms, in the order AB, BC, AC.
      if (SYSTEM_CODE == 6) {
        const reciprocal_metric m = metric_of(6);
        LAST_SOL(1) = m.A * m.A, LAST_SOL(2) = m.B * m.B, LAST_SOL(3) = m.C * m.C;
        for (int j = 1; j <= 6; ++j) TRI_TRIAL_CELL(j) = cell[static_cast<std::size_t>(j - 1)];
        TRI_TRIAL_DEF(1) = 2.0f * m.A * m.B * m.cg;
        TRI_TRIAL_DEF(2) = 2.0f * m.B * m.C * m.ca;
        TRI_TRIAL_DEF(3) = 2.0f * m.A * m.C * m.cb;
      }
    } else {
      fom = figures_of_merit(SYSTEM_CODE, z2, u, true);
    }

    const bool refined = !reported_unrefined;
    report_cell(SYSTEM_CODE, first_pass, refined, z2, cell);
    report_lines(SYSTEM_CODE, z2, PASS_LINES);
    report_counts_and_merits(fom, first_pass, PASS_LINES);
    if (N_STORED >= 1) REC_LAST(N_STORED) = listing_position() - 1;
    all_lines_open = false;
    if (first_pass) {
      celfind_console::show_cell_volume(cell_volume(SYSTEM_CODE, cell), fom.N_IND, fom.M, fom.F, fom.mean_tth,
                                        N_CALC_LINES);
      write_condensed(condensed_first_part + runtime_format::format_line("(2(1X,F10.1),2I8)", fom.M, fom.F,
                                                                         fom.N_IND, N_LINES - fom.N_IND));
      if (N_READ != N_SEARCH) {
        write_listing(runtime_format::format_records("(3X,A,I3,A,/,3X,A)",
                                                     "THE SOLUTION IS NOW USED TO TRY TO INDEX ALL INPUT ", N_READ,
                                                     " LINES :", std::string(62, '=')));
        // Must be saved before the all-lines pass overwrites the parameters, since both fallbacks
        // restore from it.
        first = save_first();
        ALL_LINES_PASS = 1;
        all_lines_open = true;
        PASS_LINES = N_READ;
        RESTART_COUNTER = 1;
        // Copies the cell parameters alone, so the zero shift in the next slot survives into the
        // second pass.
        for (int j = 1; j <= N_PAR; ++j) CELL_PAR(j) = PREV_DIRECT(j);
        next = step::start;
        continue;
      }
    }

    // End of a kept solution.
    const float V = cell_volume(SYSTEM_CODE, cell);
    // Outside an extended search the limit can only shrink: 1000 with a new cell of 800 becomes
    // 800, while a cell of 1200 leaves it alone. An extended search takes the volume as it is.
    VOL_MAX_GLOBAL = EXTENDED_SEARCH == 0 ? std::fmin(VOL_MAX_GLOBAL, V) : V;
    // An unrefined cell was stored just long enough to be reported; lowering the count frees its
    // slot for the next solution.
    if (reported_unrefined) {
      N_STORED -= 1;
      reject();
    }
    next = step::exit;
  }

  // Exit.
  if (N_STORED == max_solutions) {
    report_run_end();
    WRITE_ORDERED_LISTING();
    stop_run(2);
    return;
  }
  // Still set here when the second pass ended before its report, so the listing explains why that
  // part is missing.
  if (all_lines_open) {
    write_listing(" " + std::string("     The refinement of this solution has been stopped due to a divergence!"));
    write_separator();
  }
  if (SYSTEM_CODE == 6) {
    HMAX_N = saved_bounds[0], KMAX_N = saved_bounds[1], LMAX_N = saved_bounds[2];
    HMAX_ALL = saved_bounds[3], KMAX_ALL = saved_bounds[4], LMAX_ALL = saved_bounds[5];
  }
  // A rejected trial gives back its place in the system count. An unrefined but reported one keeps
  // it, which stops further unrefined cells from being reported while that count stands.
  if (REFINE_STATUS == -1000.0f && !reported_unrefined) N_SOL_SYSTEM -= 1;
}

}  // namespace celfind_refine
