// The steps of the trial-cell refinement, shared by the sources of the module.
#ifndef CELFIND_REFINE_INTERNAL_H
#define CELFIND_REFINE_INTERNAL_H

#include <array>
#include <string>
#include <vector>

#include "celfind_refine.h"

namespace celfind_refine::detail {

// The reciprocal metric of CELL_PAR, with the cosines of its angles.
struct reciprocal_metric {
  int system = 1;
  float A = 0.0f, B = 0.0f, C = 0.0f;     // reciprocal lengths
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;  // cosines of alpha*, beta*, gamma*
};

reciprocal_metric metric_of(int system);
// Q = 1/d^2 of (h, k, l).
float q_of(const reciprocal_metric& m, int h, int k, int l);

// Calls fn(h, k, l) for every triple of the generation domain of the system
// within the bounds; (0, 0, 0) is left out.
template <class Fn>
void for_each_triple(int system, int hmax, int kmax, int lmax, Fn&& fn) {
  for (int h = system == 1 ? 1 : 0; h <= hmax; ++h) {
    int k_lo = 0, k_hi = kmax;
    if (system == 1) k_hi = h;
    if (system == 2 || system == 3) k_hi = h;
    if (system == 6 && h >= 1) k_lo = -kmax;
    for (int k = k_lo; k <= k_hi; ++k) {
      int l_lo = 0, l_hi = lmax;
      if (system == 1) l_hi = k;
      if (system == 5 && h >= 1) l_lo = -lmax;
      if (system == 6 && !(h == 0 && k == 0)) l_lo = -lmax;
      if (h == 0 && k == 0 && l_lo == 0) l_lo = 1;
      for (int l = l_lo; l <= l_hi; ++l) fn(h, k, l);
    }
  }
}

// Index bounds of a pass: those of the search lines or of all lines.
void pass_bounds(bool all_lines, int& hmax, int& kmax, int& lmax);

// One observed line used by the least squares.
struct used_line {
  int h = 0, k = 0, l = 0;
  double weight = 0.0;  // 1 / Q_ERR
  float tth = 0.0f;     // observed 2-theta, degrees
};
inline std::array<used_line, 150> used_lines;
inline int n_used = 0;

enum class lsq_outcome { converged, singular, diverged, cycle_limit };

// The least-squares cycles on the used lines (CELL_PAR reciprocal, PREV_DIRECT
// the direct start cell); standard deviations in PAR_SIGMA after convergence.
lsq_outcome refine_cell_cycles(int SYSTEM_CODE, int N_PAR);

// Indexes the observed lines with CELL_PAR into the level-8 lists; u is the
// number of unindexed lines, changed tells that the singly indexed lines differ
// from those of the last start (not tested with skip_change_test).
void index_observed_lines(int SYSTEM_CODE, float z2, bool skip_change_test, int& u, bool& changed);
// The unindexed count of the level-8 lists and their markers.
int count_unindexed();

// Statistics and figures of merit of a pass.
struct merit_figures {
  int N_IND = 0;
  int LAST_IND_LINE = 0;
  float mean_q = 0.0f, mean_tth = 0.0f, mean_signed = 0.0f;
  float M = 0.0f, F = 0.0f;
  bool has_20 = false;  // all-lines pass with more than 20 indexed lines
  float M20 = 0.0f, F20 = 0.0f, mean_tth20 = 0.0f;
  int N20 = 0;
};
merit_figures figures_of_merit(int SYSTEM_CODE, float z2, int u, bool all_lines);

// The direct cell of the pass, its volume and its comparison form.
std::array<float, 6> direct_cell(int SYSTEM_CODE);
float cell_volume(int SYSTEM_CODE, const std::array<float, 6>& cell);
std::array<float, 6> comparison_form(int SYSTEM_CODE, const std::array<float, 6>& cell);
// True when the comparison cell repeats a stored solution.
bool duplicate_of_stored(const std::array<float, 6>& cell);
// The comparison cells of the run that were good solutions but for their volume, outside the
// volume limits: each is said once.
inline std::vector<std::array<float, 6>> out_of_limits_cells;
// True when the comparison cell repeats one of them; else it is added to them.
bool noted_out_of_limits(const std::array<float, 6>& cell);

// Report blocks.
void report_cell(int SYSTEM_CODE, bool first_pass, bool refined, float z2, const std::array<float, 6>& cell);
void report_lines(int SYSTEM_CODE, float z2, int lines);
void report_counts_and_merits(const merit_figures& fom, bool first_pass, int lines);
void report_run_end();
// Says in the listing and on the screen that a cell of the figure of merit asked for, refined
// from the search lines, lies outside the volume limits and is not kept.
void report_out_of_limits(int SYSTEM_CODE, const std::array<float, 6>& cell, const merit_figures& fom);

// The first part of the condensed line of the solution being reported.
inline std::string condensed_first_part;

}  // namespace celfind_refine::detail

#endif
