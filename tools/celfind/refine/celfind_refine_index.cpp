// Indexing of the observed lines with a refined cell, figures of merit,
// comparison forms and the duplicate test.
#include <algorithm>
#include <cmath>

#include "celfind_refine_internal.h"
#include "celfind_shared.h"

namespace celfind_refine::detail {

using namespace celfind_shared;

// Tests a refined reciprocal cell against the observed lines and judges it. CELL_PAR is expanded
// into a metric, Q is computed for the generated triples, and reflections within TTH_TOL of a line
// enter the level-8 candidate lists. index_observed_lines has to run before figures_of_merit,
// which reads those lists and takes the unindexed count as u. The direct side starts from
// PREV_DIRECT: direct_cell spells out six cell values, comparison_form brings them to a common
// setting, and the duplicate tests compare that form with stored solutions or with cells already
// noted as out of limits.
reciprocal_metric metric_of(int system) {
  reciprocal_metric m;
  m.system = system;
  m.A = CELL_PAR(1);
  switch (system) {
    case 1:
      m.B = m.C = m.A;
      break;
    case 2:
    case 3:
      m.B = m.A;
      m.C = CELL_PAR(2);
      break;
    case 4:
      m.B = CELL_PAR(2);
      m.C = CELL_PAR(3);
      break;
    case 5:
      m.B = CELL_PAR(2);
      m.C = CELL_PAR(3);
      m.cb = std::cos(CELL_PAR(4) * DEG_TO_RAD);
      break;
    default:
      m.B = CELL_PAR(2);
      m.C = CELL_PAR(3);
      m.ca = std::cos(CELL_PAR(4) * DEG_TO_RAD);
      m.cb = std::cos(CELL_PAR(5) * DEG_TO_RAD);
      m.cg = std::cos(CELL_PAR(6) * DEG_TO_RAD);
      break;
  }
  return m;
}

// The hexagonal term h * k already contains gamma* = 60 degrees, so no cosine is read there. A
// cubic cell with A = 0.2 gives (2, 1, 0) the value 5 * 0.04 = 0.2.
float q_of(const reciprocal_metric& m, int h, int k, int l) {
  const float A2 = m.A * m.A, B2 = m.B * m.B, C2 = m.C * m.C;
  switch (m.system) {
    case 1: return static_cast<float>(h * h + k * k + l * l) * A2;
    case 2: return static_cast<float>(h * h + k * k) * A2 + static_cast<float>(l * l) * C2;
    case 3: return static_cast<float>(h * h + h * k + k * k) * A2 + static_cast<float>(l * l) * C2;
    case 4: return h * h * A2 + k * k * B2 + l * l * C2;
    case 5: return h * h * A2 + k * k * B2 + l * l * C2 + 2.0f * h * l * m.A * m.C * m.cb;
    default:
      return h * h * A2 + k * k * B2 + l * l * C2 + 2.0f * k * l * m.B * m.C * m.ca +
             2.0f * h * l * m.A * m.C * m.cb + 2.0f * h * k * m.A * m.B * m.cg;
  }
}

void pass_bounds(bool all_lines, int& hmax, int& kmax, int& lmax) {
  hmax = all_lines ? HMAX_ALL : HMAX_N;
  kmax = all_lines ? KMAX_ALL : KMAX_N;
  lmax = all_lines ? LMAX_ALL : LMAX_N;
}

namespace {

// 2-theta of a reflection of Q, corrected by the zero shift z2.
float two_theta_of(float q, float z2) {
  // Needs sqrt(q) * HALF_WAVE, the sine of theta, to be at most 1; z2 is in degrees of 2-theta.
  return 2.0f * std::asin(std::sqrt(q) * HALF_WAVE) * RAD_TO_DEG - z2;
}

void match_lines(int system, float z2, int first, int last, bool all_lines, float qmax) {
  int hmax = 0, kmax = 0, lmax = 0;
  pass_bounds(all_lines, hmax, kmax, lmax);
  const reciprocal_metric m = metric_of(system);
  for_each_triple(system, hmax, kmax, lmax, [&](int h, int k, int l) {
    const float q = q_of(m, h, k, l);
    // The last condition drops reflections beyond the reach of the wavelength, for which the
    // arcsine would be NaN; the first also drops zero and negative Q before the square root.
    if (q < 1.0e-6f || q > qmax || q * HALF_WAVE * HALF_WAVE > 1.0f) return;
    const float tth = two_theta_of(q, z2);
    for (int i = first; i <= last; ++i) {
      const float delta = tth - TTH_OBS(i);
      if (std::fabs(delta) <= TTH_TOL) {
        append_candidate(i, 8, h, k, l);
      } else if (NCAND(i, 8) == 0 && std::fabs(delta) < std::fabs(NEAREST_DIFF(i))) {
        // The nearest reflection is kept only while the line has no candidate. The difference is
        // signed, calculated minus observed, though the comparison uses its size.
        NEAREST_DIFF(i) = delta;
        NEAREST_HKL(1, i) = h;
        NEAREST_HKL(2, i) = k;
        NEAREST_HKL(3, i) = l;
      }
    }
  });
}

bool same_single(int i, int j) {
  return NCAND(i, 8) == 1 && NCAND(j, 8) == 1 && HCAND(i, 1, 8) == HCAND(j, 1, 8) &&
         KCAND(i, 1, 8) == KCAND(j, 1, 8) && LCAND(i, 1, 8) == LCAND(j, 1, 8);
}

}  // namespace

int count_unindexed() {
  int u = 0;
  for (int i = 1; i <= PASS_LINES; ++i) {
    if (NCAND(i, 8) == 0) ++u;
    // With a single candidate the second place of the list is free, so its h carries the marker;
    // readers must go by NCAND, not by this place.
    if (NCAND(i, 8) == 1) HCAND(i, 2, 8) = MARK_SINGLE;
  }
  for (int i = 1; i <= N_SEARCH - 1; ++i)
    if (same_single(i, i + 1)) {
      // Lines that share one reflection count as one indexed line: three in a row with the same
      // single triple add 2 to u. This must follow the loop above, whose MARK_SINGLE is
      // overwritten here.
      ++u;
      HCAND(i, 2, 8) = MARK_SAME_AS_NEXT;
      HCAND(i + 1, 2, 8) = MARK_SAME_AS_NEXT;
    }
  return u;
}

void index_observed_lines(int SYSTEM_CODE, float z2, bool skip_change_test, int& u, bool& changed) {
  for (int i = 1; i <= N_READ; ++i) {
    NCAND(i, 8) = 0;
    // A start value larger than the differences of interest, so that the first closer reflection
    // replaces it.
    NEAREST_DIFF(i) = 89.98f;
  }
  const float qmax_n = Q_OBS(N_LINES) + QTOL_LAST_N;
  const float qmax_all = N_SEARCH < N_READ ? Q_OBS(N_READ) + QTOL_LAST_ALL : qmax_n;
  match_lines(SYSTEM_CODE, z2, 1, N_SEARCH, false, qmax_n);
  // The lines after N_SEARCH have their own index bounds and Q limit, so they are matched in a
  // separate run. Both runs happen in either pass; only the count and the change test stop at
  // PASS_LINES.
  if (N_SEARCH < N_READ) match_lines(SYSTEM_CODE, z2, N_SEARCH + 1, N_READ, true, qmax_all);
  u = count_unindexed();
  changed = false;
  if (skip_change_test) return;
  for (int i = 1; i <= PASS_LINES; ++i) {
    // A change is a single indexing that was lost or got another triple, or a line with several
    // candidates that now has one. A line without candidates at the last start, or a single one
    // that gained more, does not count.
    if (USED_COUNT(i) == 1) {
      if (NCAND(i, 8) == 0) changed = true;
      if (NCAND(i, 8) == 1 && (HCAND(i, 1, 8) != USED_HKL(1, i) || KCAND(i, 1, 8) != USED_HKL(2, i) ||
                               LCAND(i, 1, 8) != USED_HKL(3, i)))
        changed = true;
    } else if (USED_COUNT(i) >= 2 && NCAND(i, 8) == 1) {
      changed = true;
    }
  }
}

merit_figures figures_of_merit(int SYSTEM_CODE, float z2, int u, bool all_lines) {
  merit_figures fom;
  fom.N_IND = PASS_LINES - u;
  const reciprocal_metric m = metric_of(SYSTEM_CODE);
  int l20 = 0, indexed_in_order = 0;
  if (all_lines) {
    for (int i = 1; i <= PASS_LINES && l20 == 0; ++i)
      if (NCAND(i, 8) > 0 && ++indexed_in_order == 20) l20 = i;
    int indexed = 0;
    for (int i = 1; i <= PASS_LINES; ++i)
      if (NCAND(i, 8) > 0) ++indexed;
    if (indexed < 21) l20 = 0;
  }
  double SQ = 0.0, ST = 0.0, SA = 0.0, SQ20 = 0.0, SA20 = 0.0;
  for (int i = 1; i <= PASS_LINES; ++i) {
    if (NCAND(i, 8) == 0) continue;
    const float so = std::sin(0.5f * TTH_OBS(i) * DEG_TO_RAD) / HALF_WAVE;
    const float qo = so * so;
    float best_dq = 100.0f, best_dtth = 0.0f;
    for (int c = 1; c <= NCAND(i, 8); ++c) {
      const float qc = q_of(m, HCAND(i, c, 8), KCAND(i, c, 8), LCAND(i, c, 8));
      const float tthc = two_theta_of(qc, z2);
      const float dtth = TTH_OBS(i) - tthc;
      // The calculated spacing is taken from the angle after the zero shift, so that it is on the
      // same scale as qo, which comes from the uncorrected observed angle.
      const float dc = HALF_WAVE / std::sin(0.5f * tthc * DEG_TO_RAD);
      const float dq = std::fabs(qo - 1.0f / (dc * dc));
      // The candidate closest in Q represents the line, and its angular difference goes with it
      // even if another candidate is closer in 2-theta.
      if (dq < best_dq) {
        best_dq = dq;
        best_dtth = dtth;
      }
    }
    SQ += best_dq;
    ST += best_dtth;
    SA += std::fabs(best_dtth);
    if (all_lines && fom.N_IND > 20 && l20 > 0 && i <= l20) {
      SQ20 += best_dq;
      SA20 += std::fabs(best_dtth);
    }
  }

  int last = 0;
  if (PASS_LINES > N_SEARCH)
    for (int i = PASS_LINES; i >= N_SEARCH + 1 && last == 0; --i)
      if (NCAND(i, 8) > 0) last = i;
  for (int i = N_LINES; i >= 2 && last == 0; --i)
    if (NCAND(i, 8) > 0) last = i;
  for (int i = N_LINES + 1; i <= N_SEARCH && last == 0; ++i)
    if (NCAND(i, 8) > 0) last = i;
  if (last == 0) last = 1;
  fom.LAST_IND_LINE = last;

  int hmax = 0, kmax = 0, lmax = 0;
  pass_bounds(all_lines, hmax, kmax, lmax);
  const float qmax_n = Q_OBS(N_LINES) + QTOL_LAST_N;
  const float qmax_all = N_SEARCH < N_READ ? Q_OBS(N_READ) + QTOL_LAST_ALL : qmax_n;
  const float qlim = all_lines ? qmax_all : Q_OBS(last) + Q_ERR(last);
  // The value -1 keeps n20 at zero, since the count below takes no negative Q.
  const float q20 = l20 > 0 ? Q_OBS(l20) + Q_ERR(l20) : -1.0f;
  int n_calc = 0, n20 = 0;
  for_each_triple(SYSTEM_CODE, hmax, kmax, lmax, [&](int h, int k, int l) {
    const float qc = q_of(m, h, k, l);
    // Triples are counted one by one, even with equal Q: cubic (5, 1, 1) and (3, 3, 3), both with
    // sum 27, add 2.
    if (qc >= 0.0f && qc <= qlim) ++n_calc;
    if (qc >= 0.0f && qc <= q20) ++n20;
  });
  N_CALC_LINES = n_calc;

  // Keeps the divisions defined when no line is indexed; the zero means then give M = F = 0.
  const int n_ind = std::max(fom.N_IND, 1);
  fom.mean_q = static_cast<float>(SQ / n_ind);
  fom.mean_tth = static_cast<float>(SA / n_ind);
  fom.mean_signed = static_cast<float>(ST / n_ind);
  // With Q = 0.2 at the last line, 25 calculated lines and a mean difference of 0.0001, M is 0.2 /
  // (2 * 25 * 0.0001) = 40.
  fom.M = n_calc > 0 && fom.mean_q > 0.0f ? Q_OBS(last) / (2.0f * n_calc * fom.mean_q) : 0.0f;
  fom.F = n_calc > 0 && fom.mean_tth > 0.0f ? fom.N_IND / (fom.mean_tth * n_calc) : 0.0f;
  // The status seen by the rest of the module becomes the merit itself, replacing any earlier
  // value.
  REFINE_STATUS = fom.M;
  if (all_lines && fom.N_IND > 20 && l20 > 0) {
    fom.has_20 = true;
    fom.N20 = n20;
    fom.mean_tth20 = static_cast<float>(SA20 / 20.0);
    fom.M20 = n20 > 0 && SQ20 > 0.0 ? static_cast<float>(q20 / (2.0 * n20 * SQ20 / 20.0)) : 0.0f;
    fom.F20 = n20 > 0 && SA20 > 0.0 ? static_cast<float>(20.0 / (n20 * SA20 / 20.0)) : 0.0f;
    // Values after the hundredth are not listed, which keeps the index within the bounds of
    // M20_LIST.
    if (N_M20 < 100) M20_LIST(++N_M20) = fom.M20;
  }
  return fom;
}

// Reads PREV_DIRECT and not DUAL_PAR, because the numerical derivatives at the end of
// refine_cell_cycles leave a displaced cell in DUAL_PAR.
std::array<float, 6> direct_cell(int SYSTEM_CODE) {
  switch (SYSTEM_CODE) {
    case 1: return {PREV_DIRECT(1), PREV_DIRECT(1), PREV_DIRECT(1), 90.0f, 90.0f, 90.0f};
    case 2: return {PREV_DIRECT(1), PREV_DIRECT(1), PREV_DIRECT(2), 90.0f, 90.0f, 90.0f};
    case 3: return {PREV_DIRECT(1), PREV_DIRECT(1), PREV_DIRECT(2), 90.0f, 90.0f, 120.0f};
    case 4: return {PREV_DIRECT(1), PREV_DIRECT(2), PREV_DIRECT(3), 90.0f, 90.0f, 90.0f};
    case 5: return {PREV_DIRECT(1), PREV_DIRECT(2), PREV_DIRECT(3), 90.0f, PREV_DIRECT(4), 90.0f};
    default:
      return {PREV_DIRECT(1), PREV_DIRECT(2), PREV_DIRECT(3), PREV_DIRECT(4), PREV_DIRECT(5), PREV_DIRECT(6)};
  }
}

float cell_volume(int SYSTEM_CODE, const std::array<float, 6>& c) {
  switch (SYSTEM_CODE) {
    case 1: return c[0] * c[0] * c[0];
    case 2: return c[0] * c[0] * c[2];
    case 3: return 0.8660254f * c[0] * c[0] * c[2];
    case 4: return c[0] * c[1] * c[2];
    case 5: return c[0] * c[1] * c[2] * std::sin(c[4] * DEG_TO_RAD);
    default: {
      const float ca = std::cos(c[3] * DEG_TO_RAD), cb = std::cos(c[4] * DEG_TO_RAD),
                  cg = std::cos(c[5] * DEG_TO_RAD);
      return c[0] * c[1] * c[2] * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    }
  }
}

std::array<float, 6> comparison_form(int SYSTEM_CODE, const std::array<float, 6>& c) {
  std::array<float, 6> form = c;
  // Axis names are arbitrary in an orthorhombic cell, so 8, 5, 6 and 5, 6, 8 must give the same
  // form; the angles are all 90 and need no reordering.
  if (SYSTEM_CODE == 4) std::sort(form.begin(), form.begin() + 3);
  if (SYSTEM_CODE >= 5) {
    float volume = 0.0f;
    REDUCED_CELL(c[0], c[1], c[2], SYSTEM_CODE == 5 ? 90.0f : c[3], c[4], SYSTEM_CODE == 5 ? 90.0f : c[5],
                 form[0], form[1], form[2], form[3], form[4], form[5], volume);
  }
  return form;
}

namespace {

// Lengths in ascending order, each angle travelling with its axis.
void sorted_axes(const std::array<float, 6>& c, std::array<float, 3>& len, std::array<float, 3>& ang) {
  std::array<int, 3> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return c[x] < c[y]; });
  for (int i = 0; i < 3; ++i) {
    len[i] = c[order[i]];
    ang[i] = c[order[i] + 3];
  }
}

bool near_length(float x, float y) { return std::fabs(x - y) < LENGTH_TOL; }
bool near_angle(float x, float y) { return std::fabs(x - y) < ANGLE_TOL; }

bool same_cell(const std::array<float, 6>& stored, const std::array<float, 6>& present) {
  std::array<float, 3> L{}, A{}, P{}, B{};
  sorted_axes(stored, L, A);
  sorted_axes(present, P, B);
  const bool lengths = near_length(L[0], P[0]) && near_length(L[1], P[1]) && near_length(L[2], P[2]);
  if (lengths && near_angle(A[0], B[0]) && near_angle(A[1], B[1]) && near_angle(A[2], B[2])) return true;
  const float d12 = std::fabs(L[0] - L[1]), d13 = std::fabs(L[0] - L[2]), d23 = std::fabs(L[1] - L[2]);
  // When the two short axes agree within the tolerance, their order after sorting is accidental.
  // Stored 5.000 (80 degrees), 5.010 (95) must match present 5.005 (95), 5.006 (80), so the pair
  // is also compared crosswise; the next block does this for the two long axes.
  if (d12 < LENGTH_TOL && d13 > LENGTH_TOL && d23 > LENGTH_TOL && near_length(L[2], P[2]) &&
      near_angle(A[2], B[2]) && near_length(L[0], P[1]) && near_angle(A[0], B[1]) && near_length(L[1], P[0]) &&
      near_angle(A[1], B[0]))
    return true;
  if (d23 < LENGTH_TOL && d12 > LENGTH_TOL && d13 > LENGTH_TOL && near_length(L[0], P[0]) &&
      near_angle(A[0], B[0]) && near_length(L[1], P[2]) && near_angle(A[1], B[2]) && near_length(L[2], P[1]) &&
      near_angle(A[2], B[1]))
    return true;
  if (d12 < LENGTH_TOL && d13 < LENGTH_TOL && d23 < LENGTH_TOL && lengths) {
    std::array<float, 3> perm = B;
    // next_permutation reaches all six orders only when it starts from the ascending one.
    std::sort(perm.begin(), perm.end());
    do {
      if (near_angle(A[0], perm[0]) && near_angle(A[1], perm[1]) && near_angle(A[2], perm[2])) return true;
    } while (std::next_permutation(perm.begin(), perm.end()));
  }
  return false;
}

}  // namespace

// The test also records: a second call with the same cell returns true, so a caller should ask
// once per solution.
bool noted_out_of_limits(const std::array<float, 6>& cell) {
  for (const std::array<float, 6>& noted : out_of_limits_cells)
    if (same_cell(noted, cell)) return true;
  out_of_limits_cells.push_back(cell);
  return false;
}

// Expects the form made by comparison_form, as held in STORED_CELL. The crystal system is not
// compared, so a tetragonal cell with a = c repeats a stored cubic one.
bool duplicate_of_stored(const std::array<float, 6>& cell) {
  for (int s = 1; s <= N_STORED; ++s) {
    std::array<float, 6> stored{};
    for (int j = 0; j < 6; ++j) stored[j] = STORED_CELL(j + 1, s);
    if (same_cell(stored, cell)) return true;
  }
  return false;
}

}  // namespace celfind_refine::detail
