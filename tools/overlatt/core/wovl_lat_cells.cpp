// The superstructure cell search: every multiple ia a, ib b, ic c of a basic
// cell (optionally drawn at random inside given ranges) that indexes every
// observation within its window is a solution, scored by an R-factor (the
// sum of the relative deviations of the closest reflections) and a figure of
// merit 1/F with F = R x 0.01 x NRef.

#include "latx_math_general.h"
#include "ovl_mod.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "wovl_lat.h"

#include <cmath>
#include <numbers>
#include <random>

namespace overlatt_var {

using runtime_format::format_line;
using window_module::mess;

namespace {

constexpr float to_rad = std::numbers::pi_v<float> / 180.0f;
constexpr float to_deg = 180.0f / std::numbers::pi_v<float>;

void put(const std::string& line) { runtime_units::write_line(listing_unit, line); }

// The program sets no seed: every run draws the same sequence of cells.
std::mt19937& generator() {
  // The engine is built with its default seed at the first call and lives as long as the process,
  // so a second search in the same process goes on with the sequence instead of starting it again.
  static std::mt19937 engine;
  return engine;
}

float uniform() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator()); }

// Index j follows the order a, b, c, alpha, beta, gamma. With limits 9.5 and 10.5 a uniform value
// of 0.25 gives 9.75. Equal limits give that value back but still use up one random number, which
// shifts the later draws.
float draw(const Overlatt_State& st, int j) { return st.cell_min[j] + uniform() * (st.cell_max[j] - st.cell_min[j]); }

// The candidates of every observation among the parent reflections; false
// when an observation has none.
bool find_candidates(const Overlatt_State& st, std::vector<std::vector<int>>& candidates) {
  // The lists hold 0-based positions in s_ref and hkl, valid only until the next genh. After a
  // false return the lists of the later observations are still those of an earlier cell, so the
  // caller must drop the cell without reading them.
  for (int i = 1; i <= st.NOBS; ++i) {
    std::vector<int>& list = candidates[i];
    list.clear();
    for (int r = 0; r < st.NRef; ++r) {
      if (std::fabs(st.s_ref[r] - st.s_obs(i)) <= st.s_err(i)) {
        if (static_cast<int>(list.size()) == max_cand) break;
        list.push_back(r);
      }
    }
    // One observation without a partner is enough to reject the cell, so the remaining
    // observations are not tested.
    if (list.empty()) return false;
  }
  return true;
}

// Copies positions and indices instead of keeping the numbers in closest, because genh empties
// s_ref and hkl for the next trial cell while this set is printed after the whole search.
void keep_closest(const Overlatt_State& st, const std::vector<int>& closest, int solution, Closest_Set& set) {
  set.solution = solution;
  for (int i = 1; i <= st.NOBS; ++i) {
    const int r = closest[i];
    set.s(i) = st.s_ref[r];
    for (int j = 1; j <= 3; ++j) set.hkl(j, i) = st.hkl[r][j - 1];
  }
}

std::string basic_cell_line(const Cell_Solution& sol) {
  // Takes the cell from the solution and not from the state, where cell_setup may have put the
  // cell of a later trial.
  return format_line("(A,6F10.4)", " => The basic cell is:", sol.basic[0], sol.basic[1], sol.basic[2], sol.basic[3],
                     sol.basic[4], sol.basic[5]);
}

// 1/F, written as a huge number when F = 0 (every observation on a reflection).
float figure_of_merit(float f) { return f > 0.0f ? 1.0f / f : 9999999.0f; }

void observed_and_calculated(const Overlatt_State& st, const Closest_Set& set) {
  put(" => The observed and calculated values are:");
  put("");
  put("   h   k   l   2theta(obs) 2theta(cal)    Sobs        Scal        Diff");
  for (int i = 1; i <= st.NOBS; ++i) {
    const float s_cal = set.s(i);
    // Inverts s = 2 sin(theta)/lambda: with lambda 1 and s 1, asin(0.5) is 30 degrees and 60 is
    // printed as 2theta.
    const float tth_cal = 2.0f * std::asin(st.lambda * s_cal / 2.0f) * to_deg;
    put(format_line("(3I4,2X,F10.4,2X,F10.4,2X,F10.5,2X,F10.5,2X,F10.5)", set.hkl(1, i), set.hkl(2, i),
                    set.hkl(3, i), st.tth_obs(i), tth_cal, st.s_obs(i), s_cal, st.s_obs(i) - s_cal));
  }
}

// The entries of order are solution numbers counted from 1, hence the two shifts by one below.
// Nsol must already be cut to the number of solutions, or the loop would read past the end of
// order.
void solution_list(const Overlatt_State& st, const std::vector<int>& order) {
  put("");
  put(format_line("(A,I3,A)", " => The best ", st.Nsol, " solutions are:"));
  put("");
  if (st.NTRIALS <= 1)
    put("   N    Cell indices       R_factor   No.of Reflections   F.O.M.");
  else
    put("   N    Cell indices       R_factor   No.of Reflections   F.O.M.      Basic Cell");
  for (int n = 1; n <= st.Nsol; ++n) {
    const Cell_Solution& sol = st.solutions[order[n - 1] - 1];
    std::string line = format_line("(I4,A,3I5,A,F8.4,5X,I10,F14.3)", n, " (", sol.ia, sol.ib, sol.ic, " )    ", sol.r,
                                   sol.nref, figure_of_merit(sol.f));
    // With one trial all solutions share the basic cell, which is printed with the best solutions;
    // with random trials each row needs its own.
    if (st.NTRIALS > 1)
      line += format_line("(6F10.4)", sol.basic[0], sol.basic[1], sol.basic[2], sol.basic[3], sol.basic[4],
                          sol.basic[5]);
    put(line);
  }
}

}  // namespace

// Replaces the basic cell in the state by a random one, drawing only the parameters that the
// crystal system leaves free and setting the others from them or to fixed angles. The limits were
// stored by input_data before the first draw, so the trials stay around the input cell and do not
// drift from one draw to the next. With one trial the input cell is used as read.
void cell_setup() {
  Overlatt_State& st = state();
  if (st.NTRIALS <= 1) return;
  switch (st.CSYSTEM) {
    case 2:  // monoclinic
      st.a = draw(st, 0), st.b = draw(st, 1), st.c = draw(st, 2), st.beta = draw(st, 4);
      st.alpha = st.gamma = 90.0f;
      break;
    case 3:  // orthorhombic
      st.a = draw(st, 0), st.b = draw(st, 1), st.c = draw(st, 2);
      st.alpha = st.beta = st.gamma = 90.0f;
      break;
    case 4:  // tetragonal
      // Only the range given for a counts here; the one for b is not looked at, since b has to
      // equal a.
      st.a = draw(st, 0), st.c = draw(st, 2);
      st.b = st.a;
      st.alpha = st.beta = st.gamma = 90.0f;
      break;
    case 5:  // rhombohedral
      st.a = draw(st, 0), st.alpha = draw(st, 3);
      st.b = st.c = st.a;
      st.beta = st.gamma = st.alpha;
      break;
    case 6:  // hexagonal
      st.a = draw(st, 0), st.c = draw(st, 2);
      st.b = st.a;
      st.alpha = st.beta = 90.0f;
      st.gamma = 120.0f;
      break;
    case 7:  // cubic
      st.a = draw(st, 0);
      st.b = st.c = st.a;
      st.alpha = st.beta = st.gamma = 90.0f;
      break;
    // Takes in each CSYSTEM without a case above, including 0, its initial value.
    default:  // triclinic
      st.a = draw(st, 0), st.b = draw(st, 1), st.c = draw(st, 2);
      st.alpha = draw(st, 3), st.beta = draw(st, 4), st.gamma = draw(st, 5);
      break;
  }
}

// Derives the reciprocal cell from st.trial and leaves it in the state, where qval and genh read
// it; it has to run again after each change of trial. For a right-angled cell of 10, 20 and 30 the
// volume is 6000 and a* is 20 x 30 / 6000 = 0.1.
void recip() {
  Overlatt_State& st = state();
  const float a = st.trial[0], b = st.trial[1], c = st.trial[2];
  const float ca = std::cos(st.trial[3] * to_rad), cb = std::cos(st.trial[4] * to_rad),
              cg = std::cos(st.trial[5] * to_rad);
  const float sa = std::sin(st.trial[3] * to_rad), sb = std::sin(st.trial[4] * to_rad),
              sg = std::sin(st.trial[5] * to_rad);
  // The absolute value keeps the square root real when rounding takes the expression just below
  // zero.
  st.vol = a * b * c * std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  st.as = b * c * sa / st.vol;
  st.bs = c * a * sb / st.vol;
  st.cs = a * b * sg / st.vol;
  st.cosas = (cb * cg - ca) / (sb * sg);
  st.cosbs = (cg * ca - cb) / (sg * sa);
  st.cosgs = (ca * cb - cg) / (sa * sb);
  // The sines are taken before the cosines are clamped, so the absolute value is needed for a
  // cosine that rounding has put just beyond 1. The clamp then keeps acos from returning NaN.
  st.sinas = std::sqrt(std::fabs(1.0f - st.cosas * st.cosas));
  st.sinbs = std::sqrt(std::fabs(1.0f - st.cosbs * st.cosbs));
  st.sings = std::sqrt(std::fabs(1.0f - st.cosgs * st.cosgs));
  st.cosas = std::clamp(st.cosas, -1.0f, 1.0f);
  st.cosbs = std::clamp(st.cosbs, -1.0f, 1.0f);
  st.cosgs = std::clamp(st.cosgs, -1.0f, 1.0f);
  st.alphas = std::acos(st.cosas) * to_deg;
  st.betas = std::acos(st.cosbs) * to_deg;
  st.gammas = std::acos(st.cosgs) * to_deg;
  // The cross terms are worked out once per cell because qval runs for each index triple. For
  // gamma = 120 and the other angles 90, cos(gamma*) is 0.5, so abs2 is simply a*b*.
  st.bcs2 = 2.0f * st.bs * st.cs * st.cosas;
  st.cas2 = 2.0f * st.cs * st.as * st.cosbs;
  st.abs2 = 2.0f * st.as * st.bs * st.cosgs;
}

// Gives the length s = 1/d of the reciprocal vector h k l, not its square, from the metric left by
// the last recip. With a* = 0.1, b* = 0.05 and right angles, 1 2 0 gives sqrt(0.01 + 0.01) =
// 0.1414.
void qval(int h, int k, int l, float& s) {
  const Overlatt_State& st = state();
  const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
  s = std::sqrt(fh * fh * st.as * st.as + fk * fk * st.bs * st.bs + fl * fl * st.cs * st.cs + fk * fl * st.bcs2 +
                fl * fh * st.cas2 + fh * fk * st.abs2);
}

// Refills hkl and s_ref side by side, so one position serves both, with the reflections up to
// s_max. Negative h is left out because h k l and -h -k -l have the same s; Ind 2 also leaves out
// negative k, and Ind 3 negative k and l.
void genh(int Ind) {
  Overlatt_State& st = state();
  st.NRef = 0;
  st.hkl.clear();
  st.s_ref.clear();
  // The cast drops the fraction and the 1 adds a layer beyond it: with s_max 0.55, a* 0.1 and
  // right angles, 5.5 becomes 5 and hmax is 6. Triples that lie too far out are dropped by the
  // test on s.
  const int hmax = std::max(static_cast<int>(st.s_max / st.as * st.sings), static_cast<int>(st.s_max / st.as * st.sinbs)) + 1;
  const int kmax = std::max(static_cast<int>(st.s_max / st.bs * st.sinas), static_cast<int>(st.s_max / st.bs * st.sings)) + 1;
  const int lmax = std::max(static_cast<int>(st.s_max / st.cs * st.sinas), static_cast<int>(st.s_max / st.cs * st.sinbs)) + 1;
  const int kmin = Ind == 2 || Ind == 3 ? 0 : -kmax;
  const int lmin = Ind == 3 ? 0 : -lmax;
  for (int h = 0; h <= hmax; ++h)
    for (int k = kmin; k <= kmax; ++k)
      for (int l = lmin; l <= lmax; ++l) {
        // In the layer h = 0 both members of an opposite pair would turn up, so one is kept: 0 -1
        // 1 stays and 0 1 -1 goes. The condition also removes 0 0 0, which is no reflection.
        if (h == 0 && !(l > 0 || (l == 0 && k > 0))) continue;
        if (st.NRef == max_ref) return;
        float s = 0.0f;
        qval(h, k, l, s);
        if (s <= st.s_max) {
          st.hkl.push_back({h, k, l});
          st.s_ref.push_back(s);
          ++st.NRef;
        }
      }
}

// For each trial cell the order is cell_setup, recip, genh, find_candidates, then scoring, each
// step using what the one before left behind. The best solution by each criterion is reported as
// it is found and again at the end, before the ordered lists.
bool superlattice() {
  Overlatt_State& st = state();
  st.n_solutions = 0;
  st.solutions.clear();
  st.best_r = st.best_f = 9999999.0f;
  // One element more than max_obs, because observations count from 1 and element 0 stays unused.
  std::vector<std::vector<int>> candidates(max_obs + 1);
  std::vector<int> closest(max_obs + 1);
  bool table_full = false;

  for (int trial = 1; trial <= st.NTRIALS && !table_full; ++trial) {
    cell_setup();
    for (int ia = 1; ia <= st.IaMax && !table_full; ++ia)
      for (int ib = 1; ib <= st.IbMax && !table_full; ++ib)
        for (int ic = 1; ic <= st.IcMax; ++ic) {
          // Multiplying the axes leaves their directions alone, so the angles are those of the
          // basic cell.
          st.trial = {ia * st.a, ib * st.b, ic * st.c, st.alpha, st.beta, st.gamma};
          recip();
          genh(st.Ind);
          if (!find_candidates(st, candidates)) continue;
          float r = 0.0f;
          for (int i = 1; i <= st.NOBS; ++i) {
            float smallest = 0.0f;
            for (std::size_t n = 0; n < candidates[i].size(); ++n) {
              // Dividing by s_obs is possible because input_data refuses positions that are not
              // above 0. For s_obs 0.2 and reflections at 0.198 and 0.201 the deviations are 0.01
              // and 0.005, so the second is taken; on a tie the earlier one stays.
              const float dev = std::fabs(st.s_obs(i) - st.s_ref[candidates[i][n]]) / st.s_obs(i);
              if (n == 0 || dev < smallest) smallest = dev, closest[i] = candidates[i][n];
            }
            r += smallest;
          }
          // Tested only once a further solution has been found, so a search that ends with exactly
          // max_sol solutions gives no message. The break leaves the loop over ic, and table_full
          // ends the outer ones.
          if (st.n_solutions == max_sol) {
            // The table is full: the search ends with the solutions found so far.
            mess(format_line("(A,I5,A)", " => The table of ", max_sol, " solutions is full: the search stops here"));
            put(format_line("(A,I5,A)", " => The table of ", max_sol, " solutions is full: the search stops here"));
            table_full = true;
            break;
          }
          Cell_Solution sol;
          sol.ia = ia, sol.ib = ib, sol.ic = ic;
          sol.nref = st.NRef;
          sol.r = r;
          // The reflection count weighs against big cells, whose dense reflections come close to
          // any position. R = 0.02 with 500 reflections gives F = 0.1 and a figure of merit of 10.
          sol.f = r * 0.01f * static_cast<float>(st.NRef);
          sol.basic = {st.a, st.b, st.c, st.alpha, st.beta, st.gamma};
          st.solutions.push_back(sol);
          const int number = ++st.n_solutions;
          // The strict comparison leaves the earlier solution in place when a later one only
          // equals it.
          if (sol.r < st.best_r) {
            st.best_r = sol.r;
            keep_closest(st, closest, number, st.best_r_set);
            const std::string line =
                format_line("(A,I5,A,3I3,A,F12.4)", " => SOLUTION No:", number, " (", ia, ib, ic, " )  R_factor:", sol.r);
            mess(line);
            put(line);
          }
          if (sol.f < st.best_f) {
            st.best_f = sol.f;
            keep_closest(st, closest, number, st.best_f_set);
            const std::string line = format_line("(A,I5,A,3I3,A,F14.4)", " => SOLUTION No:", number, " (", ia, ib, ic,
                                                 " )  F.O.M.:", figure_of_merit(sol.f));
            mess(line);
            put(line);
          }
        }
  }

  if (st.n_solutions == 0) {
    mess(" => There is no SOLUTION!");
    put(" => There is no SOLUTION!");
  } else {
    const Cell_Solution& best_r = st.solutions[st.best_r_set.solution - 1];
    const std::string r_line = format_line(
        "(A,F8.4)", " => Best solution for  R_factor (This may be unreliable for big cells) = ", st.best_r);
    put("");
    put(r_line);
    mess("");
    mess(r_line);
    put(basic_cell_line(best_r));
    const std::string r_cell = format_line("(A,I2,A,I2,A,I2,A,A,F8.1,A)", " => The best cell is:", best_r.ia, "a x",
                                           best_r.ib, "b x", best_r.ic, "c", "   (F.O.M. = ",
                                           figure_of_merit(best_r.f), " )");
    put(r_cell);
    mess(r_cell);
    observed_and_calculated(st, st.best_r_set);

    const Cell_Solution& best_f = st.solutions[st.best_f_set.solution - 1];
    const std::string f_line =
        format_line("(A,F8.1)", " => Best solution for  F.O.M (Preferred criterion) = ", figure_of_merit(st.best_f));
    put("");
    put(f_line);
    mess("");
    mess(f_line);
    put(basic_cell_line(best_f));
    const std::string f_cell = format_line("(A,I2,A,I2,A,I2,A,A,F8.4,A)", " => The best cell is:", best_f.ia, "a x",
                                           best_f.ib, "b x", best_f.ic, "c", "  (R_factor = ", best_f.r, " )");
    put(f_cell);
    mess(f_cell);
    observed_and_calculated(st, st.best_f_set);
  }

  // A request for 10 with 3 solutions found lists 3. Zero is reached when nothing was found or
  // when none was asked for, and both end here.
  st.Nsol = std::min(st.Nsol, st.n_solutions);
  if (st.Nsol == 0) {
    mess(" => No solution ... press <enter> to close");
    window_module::wait_enter();
    return false;
  }

  std::vector<float> values(st.n_solutions);
  std::vector<int> order(st.n_solutions);
  for (int n = 0; n < st.n_solutions; ++n) values[n] = st.solutions[n].r;
  latx_math_general::sort_r(values, st.n_solutions, order);
  put("");
  put(" => ORDERING by R_factor");
  solution_list(st, order);
  // F serves as the key rather than 1/F because small is good for F as it is for R, so the same
  // sort suits both lists.
  for (int n = 0; n < st.n_solutions; ++n) values[n] = st.solutions[n].f;
  latx_math_general::sort_r(values, st.n_solutions, order);
  put("");
  put(" => ORDERING by F.O.M.");
  solution_list(st, order);
  return true;
}

}  // namespace overlatt_var
