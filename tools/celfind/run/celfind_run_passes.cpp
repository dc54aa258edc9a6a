// The search passes: zero correction of the data, removal of a second line
// that is an order of the first, integer Q values, the pass header, bounds
// of the cell edges and the scans of the crystal systems; and the estimation
// of a zero-point shift from lines in integer ratio.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "celfind_console.h"
#include "celfind_refine.h"
#include "celfind_run.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace celfind_run {

using namespace celfind_shared;
using celfind_console::write_screen_line;
using runtime_format::format_line;

namespace {

constexpr float pi = 3.14159265f;
// Radians per degree. Observed angles are held in degrees of 2-theta, so theta in radians is
// written as value / 2 * r.
constexpr float r = pi / 180.0f;

// References to the shared state: whatever a pass writes through js, ol or ss is what the next
// pass starts from, except for the values put back by restore_limits.
job_settings_type& js = job_settings;
observed_lines_type& ol = observed_lines;
search_state_type& ss = search_state;

// The limits as they stood before the first pass.
struct limits_copy {
  float AMAX, BMAX, CMAX, VOLMIN, VOLMAX, BEMIN, BEMAX, edge1_min, edge2_min, edge_min, step_a0, tol_2theta, EPS;
};

limits_copy take_limits() {
  // The values follow the declaration order of limits_copy. All the fields are float, so two
  // swapped entries would still compile and would be restored into the wrong limits.
  return {js.AMAX,       js.BMAX,        js.CMAX,         js.VOLMIN,    js.VOLMAX,      js.BEMIN,     js.BEMAX,
          ss.edge1_min, ss.edge2_min, ss.edge_min, ss.step_a0, ss.tol_2theta, js.EPS};
}

void restore_limits(const limits_copy& c) {
  js.AMAX = c.AMAX, js.BMAX = c.BMAX, js.CMAX = c.CMAX, js.VOLMIN = c.VOLMIN, js.VOLMAX = c.VOLMAX;
  js.BEMIN = c.BEMIN, js.BEMAX = c.BEMAX, ss.edge1_min = c.edge1_min, ss.edge2_min = c.edge2_min;
  ss.edge_min = c.edge_min, ss.step_a0 = c.step_a0, ss.tol_2theta = c.tol_2theta, js.EPS = c.EPS;
}

void estimate_volume() {
  // The estimate rests on the d-spacing of line N, so it has to be repeated when the positions are
  // corrected. The reading step caps N at 50, which keeps the divisor positive: for N = 20 it is
  // 0.05 - 0.0052 = 0.0448, giving about 13.4 * dN**3.
  const float dN = ol.obs_d(js.N);
  ss.V_est = 0.6f * dN * dN * dN / (1.0f / static_cast<float>(js.N) - 0.0052f);
}

// Adds c degrees to every 2-theta, then rebuilds d from Bragg's law and Q as 1/d**2. The
// correction adds to what is already in the arrays, so a second call needs the difference between
// two shifts. The errors in d are kept, and the errors in Q follow from them as 2*dd/d**3. Needs
// ss.half_wave to be set.
void correct_data(float c) {
  for (int i = 1; i <= ol.n_lines_read; ++i) {
    ol.obs_2theta(i) += c;
    const float d = ss.half_wave / std::sin(ol.obs_2theta(i) / 2 * r);
    ol.obs_d(i) = d;
    ol.obs_q(i) = 1 / (d * d);
    ol.obs_q_err(i) = 2 * ol.obs_d_err(i) / (d * d * d);
  }
  estimate_volume();
}

// Moves line 2 to position N and lowers N.
void move_second_line() {
  // The line is parked just beyond the new N, still among the n_lines_read lines. The integer Q
  // arrays are not rotated here, so they have to be filled after this step.
  const int n = js.N;
  const float d = ol.obs_d(2), q = ol.obs_q(2), t = ol.obs_2theta(2), de = ol.obs_d_err(2), qe = ol.obs_q_err(2);
  for (int i = 2; i < n; ++i) {
    ol.obs_d(i) = ol.obs_d(i + 1);
    ol.obs_q(i) = ol.obs_q(i + 1);
    ol.obs_2theta(i) = ol.obs_2theta(i + 1);
    ol.obs_d_err(i) = ol.obs_d_err(i + 1);
    ol.obs_q_err(i) = ol.obs_q_err(i + 1);
  }
  ol.obs_d(n) = d, ol.obs_q(n) = q, ol.obs_2theta(n) = t, ol.obs_d_err(n) = de, ol.obs_q_err(n) = qe;
  js.N = n - 1;
}

// False when no second line is left.
bool second_line_test() {
  for (int u = 1; u <= 2; ++u) {
    // Each move brings a new line into position 2, which is tested in its turn; N drops by one
    // each time, so the loop ends.
    while (js.N >= 2) {
      const float d1 = ol.obs_d(1), d2 = ol.obs_d(2);
      const int t = static_cast<int>(std::lround(u * d1 / d2));
      if (t == 1 || !(std::fabs(t * d2 - u * d1) < u * ol.obs_d_err(1) + t * ol.obs_d_err(2))) break;
      move_second_line();
      if (u == 2) ss.harmonic_flag = 0;
    }
    if (js.N < 2) return false;
  }
  return true;
}

// Says which values of the input no search of the run reads: the beta range
// without the monoclinic search, and a molecular weight, density or error
// whose product leaves the volumes without density.
void say_unused_values() {
  // Reads ss.density_mode, so it has to be called after run_pass has chosen the mode.
  if (js.JM == 0) write_listing(" => BEMIN, BEMAX: not used, the monoclinic system is not searched");
  if (ss.density_mode == 1 && (js.POIMOL != 0.0f || js.DENS != 0.0f || js.DELDEN != 0.0f))
    write_listing(" => POIMOL, DENS, DELDEN: not used, the volumes are scanned without density: "
                  "their product is not above 1e-4");
}

// Three layouts: with the monoclinic search the edges, beta range and volumes; with only higher
// symmetries the edges and volumes; with none of these systems switched on the volumes alone.
void limits_box() {
  // Both cells are cut or padded to a fixed width, so the right-hand borders stay aligned whatever
  // the text.
  const auto row = [](const std::string& left, const std::string& right) {
    write_listing("    |" + latx_string_utilities::fit_width(left, 33) + "|     |" +
                  latx_string_utilities::fit_width(right, 32) + "|");
  };
  if (js.JM != 0) {
    write_listing("");
    write_listing(std::string(21, ' ') + std::string(42, '*'));
    write_listing("");
    write_listing("    ---" + std::string("----  PARAMETER LIMITS  ----") + "----     -----" +
                  "---  VOLUME LIMITS  ---" + "------");
    row(format_line("(1X,A,F8.2,A,6X)", "A MAXIMUM    =", js.AMAX, " A"),
        format_line("(1X,A,F8.2,A)", "VOLUME MINIMUM =", js.VOLMIN, " A**3"));
    row(format_line("(1X,A,F8.2,A,6X)", "B MAXIMUM    =", js.BMAX, " A"),
        format_line("(1X,A,F8.2,A)", "VOLUME MAXIMUM =", js.VOLMAX, " A**3"));
    row(format_line("(1X,A,F8.2,A,6X)", "C MAXIMUM    =", js.CMAX, " A"), std::string(31, ' '));
    row(format_line("(1X,A,F8.2,A,3X)", "BETA MINIMUM =", js.BEMIN, " Deg."), std::string(31, ' '));
    row(format_line("(1X,A,F8.2,A,3X)", "BETA MAXIMUM =", js.BEMAX, " Deg."), std::string(31, ' '));
    write_listing("    " + std::string(35, '-') + "     " + std::string(34, '-'));
  } else if (js.JC != 0 || js.JT != 0 || js.JH != 0 || js.JO != 0) {
    write_listing("");
    write_listing(std::string(21, ' ') + std::string(42, '*'));
    write_listing("");
    write_listing("    ---" + std::string("----  PARAMETER LIMITS  ----") + "----     -----" +
                  "---  VOLUME LIMITS  ---" + "------");
    row(format_line("(1X,A,F6.2,A,12X)", "A MAXIMUM =", js.AMAX, " A"),
        format_line("(1X,A,F8.2,A)", "VOLUME MINIMUM =", js.VOLMIN, " A**3"));
    row(format_line("(1X,A,F6.2,A,12X)", "B MAXIMUM =", js.BMAX, " A"),
        format_line("(1X,A,F8.2,A)", "VOLUME MAXIMUM =", js.VOLMAX, " A**3"));
    row(format_line("(1X,A,F6.2,A,12X)", "C MAXIMUM =", js.CMAX, " A"), std::string(31, ' '));
    write_listing("    " + std::string(35, '-') + "     " + std::string(34, '-'));
  } else {
    write_listing(std::string(22, ' ') + std::string(9, '-') + "---  VOLUME LIMITS  ---" + std::string(8, '-'));
    write_listing(std::string(22, ' ') + "|" + format_line("(3X,A,F8.2,A,5X)", " VOLUME MINIMUM =", js.VOLMIN, " A**3") + "|");
    write_listing(std::string(22, ' ') + "|" + format_line("(3X,A,F8.2,A,5X)", " VOLUME MAXIMUM =", js.VOLMAX, " A**3") + "|");
    write_listing(std::string(22, ' ') + std::string(40, '-'));
  }
}

void pass_header() {
  limits_box();
  write_listing(format_line("(30X,A,F9.6,A)", "WAVELENGTH =", js.WAVE, " A"));
  write_listing("");
  // The count shown is n_lines_fom, fixed when the lines were sorted, and not js.N, which
  // second_line_test may have lowered by now.
  write_listing(format_line("(2X,A,I3,A,F5.1)", "LOWER FIGURE OF MERIT REQUIRED FOR PRINTED SOLUTION(S) :  M(",
                            ol.n_lines_fom, ") = ", js.FOM));
  const std::string text =
      format_line("(1X,A,I2,A,I2)", "MAXIMUM NUMBER OF ACCEPTED UNINDEXED LINES AMONG THE FIRST ", ol.n_lines_fom,
                  js.N_IMP < 0 ? " INPUT LINES: (-)" : " INPUT LINES:", std::abs(js.N_IMP));
  write_listing(text);
  write_screen_line(text);
}

void attention_box() {
  const std::string edge = std::string(12, ' ') + std::string(60, '*');
  const std::string empty = std::string(12, ' ') + "**" + std::string(56, ' ') + "**";
  write_listing(edge);
  write_listing(empty);
  write_listing(std::string(12, ' ') + "**  ATTENTION  : VOS DONNEES SONT-ELLES IRREPROCHABLES ?  **");
  write_listing(empty);
  write_listing(std::string(12, ' ') + "**  WARNING    : ARE YOUR DATA IRREPROACHABLE ?           **");
  write_listing(empty);
  write_listing(edge);
}

// One pass with the correction c (degrees 2-theta) applied to the data.
void run_pass(int pass, int n_passes, float c, float shown_correction) {
  // Without a correction the converted input stays exactly as read, and the volume estimate made
  // in run_search_passes still holds.
  if (c != 0.0f) correct_data(c);
  if (!second_line_test()) {
    write_listing(" EXPERIMENTAL ERROR TOO LARGE !");
    write_screen_line(" EXPERIMENTAL ERROR TOO LARGE !");
    return;
  }
  // Q is scaled by 1e8 and its fraction cut off: d = 2 A gives Q = 0.25 and the integer 25000000.
  // This follows the correction and the second-line test, so the integers match the final values
  // and order of the lines.
  for (int i = 1; i <= ol.n_lines_read; ++i) {
    ol.obs_q_int(i) = static_cast<int>(1.0e8 * ol.obs_q(i));
    ol.obs_q_err_int(i) = static_cast<int>(1.0e8 * ol.obs_q_err(i));
  }
  if (pass == 1) pass_header();
  // Q varies as sin(theta)**2, so a small change of theta alters it by 2*Q*change/tan(theta); the
  // change taken is tol_2theta in radians.
  const auto q_tolerance = [](int i) {
    const float theta = ol.obs_2theta(i) / 2 * r;
    return 2 * ol.obs_q(i) * ss.tol_2theta * r / std::tan(theta);
  };
  ss.tol_q_first = q_tolerance(js.N);
  ss.tol_q_last = q_tolerance(ol.n_lines_read);
  // A zero in any one of the three values makes the product zero and selects the scan without
  // density.
  if (js.POIMOL * js.DENS * js.DELDEN <= 1e-4f) {
    ss.density_mode = 1;
  } else {
    ss.density_mode = 2;
    write_listing(format_line("(2X,A,F9.4,2X,A,F8.4,A,F7.4,A)", "MOLECULAR WEIGHT =", js.POIMOL, "MEASURED DENSITY =",
                              js.DENS, " +- ", js.DELDEN, " G CM(-3)"));
  }
  if (pass == 1) say_unused_values();
  if (pass == 1) attention_box();
  write_listing("");
  write_listing("");
  write_listing(js.CELFIND06_OPTION == 1
                    ? "    SELECTED OPTION  =====>  CELFIND06 WITH EXTENDED (EXHAUSTIVE) SEARCH"
                    : "  SELECTED OPTION  =====>  CELFIND04");
  write_listing("");
  write_listing("");
  // The heading gives the total shift from the input data, while c is only the step from the
  // previous pass.
  if (shown_correction != 0.0f) {
    write_listing("");
    write_listing(std::string(6, ' ') + std::string(71, '='));
    write_listing(format_line("(A,F6.3,A)", ">>>>  SEARCH OF SOLUTIONS WITH A ZERO ERROR ON INPUT DATA =",
                              shown_correction, " Deg. 2Theta"));
    write_listing("");
    write_listing(format_line("(A,24X,A,I1,A,I1,A,I1,A)", ">>>>    ", "Search No. ", pass, " (", pass, "/",
                              n_passes, ")"));
    write_listing(std::string(6, ' ') + std::string(71, '='));
  }
  if (js.zero_mode == -1) {
    write_listing("");
    write_listing("");
    write_listing("");
    write_listing(std::string(10, ' ') + "THE SEARCH OF A ZERO-POINT SHIFT IS UNSUCCESSFUL. ");
    write_listing("");
    write_listing("");
  }
  // unindexed_now1 starts as |N_IMP| + 1, so at least two more lines than the tolerated number are
  // needed. With 20 lines, N_IMP = 19 gives 20 - 20 = 0 and stops the run, while 18 gives 1 and
  // goes on.
  if (ol.n_lines_fom - ss.unindexed_now1 < 1) {
    write_listing(" The number of tolerated lines is equal or greater than");
    write_listing(" the number of input lines !!");
    write_screen_line(" The number of tolerated lines is equal or greater than");
    write_screen_line(" the number of input lines !!");
    // Set here as well because this branch returns before the assignment further down.
    celfind_refine::HEADER_END = listing_position() - 1;
    celfind_refine::WRITE_ORDERED_LISTING();
    stop_run(1);
    return;
  }
  ss.edge_min = 2.5f;
  // m is one more than the number of lines that may stay unindexed, so at least one of the first m
  // lines must be indexed. The smallest d among them, less its error, is therefore the lower bound
  // of the first edge.
  const int m = ss.unindexed_max1;
  ss.edge1_min = ol.obs_d(m) - ol.obs_d_err(m);
  // When line m+1 fits half the spacing of line m it may be only its second order and say nothing
  // of another edge, so the bound comes from line m+2. With d(m) = 8, d(m+1) = 4.01 and errors of
  // 0.01, the misfit 0.02 is within 0.03. The index test comes first to keep m+2 within the lines
  // read.
  if (m + 2 <= ol.n_lines_read &&
      std::fabs(2 * ol.obs_d(m + 1) - ol.obs_d(m)) - 2 * ol.obs_d_err(m + 1) - ol.obs_d_err(m) <= 0)
    ss.edge2_min = ol.obs_d(m + 2) - ol.obs_d_err(m + 2);
  else
    ss.edge2_min = ol.obs_d(m + 1) - ol.obs_d_err(m + 1);
  // Edges are counted in steps of 0.4 A, the fraction dropped: AMAX = 25 with a lower bound of 10
  // gives 1 + 37.5, hence 38 steps.
  ss.n_steps_a = static_cast<int>(1 + (js.AMAX - ss.edge1_min) / 0.4f);
  ss.n_steps_a2 = static_cast<int>(1 + (js.AMAX - 2.5f) / 0.4f);
  ss.n_steps_b = static_cast<int>(1 + (js.BMAX - ss.edge2_min) / 0.4f);
  ss.n_steps_c = static_cast<int>(1 + (js.CMAX - 2.5f) / 0.4f);
  ss.mol_volume = js.POIMOL / 0.602253f;
  ss.vol_ceiling = js.VOLMAX;
  if (pass == 1) celfind_refine::HEADER_END = listing_position() - 1;
  scan_crystal_systems();
}

}  // namespace

void run_search_passes() {
  // These constants come before any pass, since correct_data divides half_wave by the sine of
  // theta.
  ss.pi_value = pi;
  ss.rad_per_deg = r;
  ss.deg_per_rad = 1 / r;
  ss.half_wave = js.WAVE / 2;
  estimate_volume();
  float first = 0.0f, second = 0.0f;
  int n_passes = 1;
  if (js.zero_mode == 2) first = js.ZERO_search;
  if (js.zero_mode == 1) estimate_zero_shift(first, second, n_passes);
  // Taken after the shift estimate and before the first pass, so that the second pass can start
  // from the same limits.
  const limits_copy limits = take_limits();
  for (int pass = 1; pass <= n_passes && !run_stopped; ++pass) {
    float c = first;
    if (pass == 2) {
      restore_limits(limits);
      // The limits are restored but the positions are not: they already carry the first shift.
      // With shifts of 0.05 and -0.03 the second pass therefore adds -0.08.
      c = second - first;
    }
    ss.zero_shift = pass == 1 ? first : second;
    run_pass(pass, n_passes, c, ss.zero_shift);
  }
}

// Pairs of lines whose spacings are nearly in integer ratio each give the shift that would make
// the ratio exact. Shifts that agree form groups, negative and positive apart, and the mean of the
// best group becomes the correction, in degrees 2-theta.
void estimate_zero_shift(float& zero_first, float& zero_second, int& n_passes) {
  struct entry {
    float shift, theta_i, theta_j;
  };
  std::vector<entry> negative, positive;
  const int n = ol.n_lines_read;
  // The reading step added 0.015 to the tolerance; without it, w is twice the error in 2-theta. An
  // EPS of 0.03 makes shifts less than 0.06 degrees apart agree.
  const float w = 2 * (ss.tol_2theta - 0.015f) * r;
  int i0 = 1;
  while (i0 <= n && !(ol.obs_2theta(i0) > 0)) ++i0;
  for (int i = i0; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float ratio = ol.obs_d(i) / ol.obs_d(j);
      const int m = static_cast<int>(std::lround(ratio));
      if (m < 2) continue;
      const float ti = ol.obs_2theta(i) / 2 * r, tj = ol.obs_2theta(j) / 2 * r;
      const float cot_i = 1 / std::tan(ti), cot_j = 1 / std::tan(tj);
      // The relative error of the ratio grows with cot(theta). The first term lets each theta be
      // off by half the tolerance, the second lets both share an offset of 0.05 degrees in theta.
      if (std::fabs(m - ratio) > m * r * (0.5f * ss.tol_2theta * (cot_i + cot_j) + 0.05f * (cot_i - cot_j))) continue;
      // Solves sin(tj + s/2) = m * sin(ti + s/2) for s, in radians of 2-theta. Two orders that
      // both read 0.05 degrees low in theta give s = +0.1 degrees.
      const float s = 2 * std::atan((std::sin(tj) - m * std::sin(ti)) / (m * std::cos(ti) - std::cos(tj)));
      // Pairs within 1e-4 degrees of no shift enter neither list, and pairs found after a list
      // holds 104 entries are dropped.
      if (s < -1e-4f * r && negative.size() < 104) negative.push_back({s, ti, tj});
      if (s > 1e-4f * r && positive.size() < 104) positive.push_back({s, ti, tj});
    }
  // The best group of one list: its size and mean shift.
  const auto best_group = [&](const std::vector<entry>& list, float& mean) {
    // The signed count makes count - 1 negative for an empty list, so the loop below is skipped.
    const int count = static_cast<int>(list.size());
    std::vector<int> mark(list.size(), 0);
    int best = 0, seed = -1;
    for (int k = 0; k < count - 1; ++k) {
      if (mark[k] == -1) continue;
      int size = 1;
      for (int l = k + 1; l < count; ++l)
        if (mark[l] != -1 && std::fabs(list[k].shift - list[l].shift) < w) {
          // An entry taken into a group can neither start a later group nor be counted in one.
          mark[l] = -1;
          ++size;
        }
      if (size > best) best = size, seed = k;
    }
    if (best < 2) return 0;
    // The marks are ignored here, so there may be more members than best but not fewer, and the
    // indexes below stay in range.
    std::vector<int> members{seed};
    for (int l = seed + 1; l < count; ++l)
      if (std::fabs(list[l].shift - list[seed].shift) < w) members.push_back(l);
    int g = best;
    double sum = 0;
    for (int k = 0; k < g; ++k) sum += list[members[k]].shift;
    double avg = sum / g;
    // A member whose sine ratio is still more than 0.009 from an integer after the mean shift is
    // taken out of the mean. Shifts of 0.10, 0.10 and 0.16 average 0.12; without the last, (0.36 -
    // 0.16) / 2 = 0.10. Stopping below two members keeps g - 1 above zero.
    for (int k = 0, members_seen = best; k < members_seen && g >= 2; ++k) {
      const entry& e = list[members[k]];
      const double t = avg / 2;
      const double q = std::sin(e.theta_j + t) / std::sin(e.theta_i + t);
      if (std::fabs(q - std::round(q)) > 0.009) {
        avg = (avg * g - e.shift) / (g - 1);
        --g;
      }
    }
    mean = static_cast<float>(avg);
    return g >= 2 ? g : 0;
  };
  float mean_minus = 0, mean_plus = 0;
  const int g_minus = best_group(negative, mean_minus), g_plus = best_group(positive, mean_plus);
  const float D = 180 / pi;
  n_passes = 1;
  if (g_minus < 2 && g_plus < 2) {
    // Makes run_pass report the unsuccessful search; the single pass then runs on uncorrected
    // data.
    js.zero_mode = -1;
    zero_first = 0;
  } else if (g_minus < 2) {
    zero_first = mean_plus * D;
  } else if (g_plus < 2) {
    zero_first = mean_minus * D;
  } else if (std::abs(g_minus - g_plus) <= 2) {
    n_passes = 2;
    zero_first = (g_minus >= g_plus ? mean_minus : mean_plus) * D;
    zero_second = (g_minus >= g_plus ? mean_plus : mean_minus) * D;
  } else {
    zero_first = (g_minus > g_plus ? mean_minus : mean_plus) * D;
  }
}

}  // namespace celfind_run
