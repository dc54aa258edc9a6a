// Annealing of one configuration: falling temperatures, at each a number of
// Monte Carlo cycles in which every free parameter receives a trial move
// accepted by the Metropolis rule, Corana's step adaptation or constant steps,
// local optimisation below the cost threshold, progress on the console, the
// listing unit and an optional run log.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "latx_console_messages.h"
#include "latx_module_error.h"
#include "latx_random_deviates.h"
#include "latx_simulated_annealing.h"
#include "latx_simulated_annealing_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_simulated_annealing {

namespace {

using namespace latx_simulated_annealing_internal;
using latx_console_messages::Write_Scroll_Text;
using latx_random_deviates::random_uniform;
using latx_string_utilities::trim;
using latx_string_utilities::wide_fixed;
using latx_string_utilities::wide_integer;
using runtime_format::format_line;
using runtime_units::write_line;

// The working state of a run.
struct Single_Run {
  // Last accepted configuration. vs.value holds the trial, so the two differ only in the parameter
  // being moved, and a rejected move is undone from here.
  std::array<float, np_sav> current{};
  float current_cost = 0.0f;
  float best_cost = 0.0f;
  float T = 0.0f;
  // Corana factor of each parameter. Simanneal_Gen sets it to 2 after the reset, so a step changes
  // by at most a factor of 3 per temperature.
  std::array<float, np_sav> corana{};
  // Accepted moves of each parameter in the counted cycles of one temperature; they give the ratio
  // that drives the step adaptation.
  std::array<int, np_sav> accepted{};
  // Sums of the parameter values and their squares, in double because many float terms are added
  // and sigma comes from a difference of nearly equal numbers.
  std::array<double, np_sav> sum{};
  std::array<double, np_sav> sum_sq{};
  // Accepted moves after thermalization, over all parameters. It divides the cost and cost-change
  // sums, whereas the parameter sums are divided by the number of counted cycles.
  int n_counted = 0;
  double cost_sum = 0.0, de_sum = 0.0, de_sq_sum = 0.0, de_abs_sum = 0.0;
  // Counts trial moves only: the starting cost, the final evaluation and the calls of the local
  // search are not added.
  long evaluations = 0;
  // Cost change of the latest trial, accepted or not. It stands in for the statistics when a
  // temperature has no counted acceptance.
  float last_de = 0.0f;
};

// Shared by all the helpers here and reset by Simanneal_Gen, so only one run can be in progress at
// a time; a cost function must not start another one.
inline Single_Run run;

// Needs both a file name and an installed Write_TDW; with either absent, improvements are simply
// not shown.
void improve_viewer(std::optional<std::string_view> viewer_file, const Anneal_State_Vector_Type& vs, float cost) {
  if (viewer_file && Write_TDW) Write_TDW(*viewer_file, std::span<const float>(vs.best_conf.data(), np_sav), cost);
}

// One Monte Carlo move of parameter i with the Metropolis test.
void move(const Anneal_Cost_Proc& cost_proc, const Anneal_Conditions_Type& cond, Anneal_State_Vector_Type& vs, int i,
          int cycle, std::optional<std::string_view> viewer_file) {
  // Parameter numbers start at 1 in the state vector, while the arrays in run start at 0.
  const std::size_t k = static_cast<std::size_t>(i - 1);
  vs.value(i) = trial_value(run.current[k], vs.step(i), vs.low_lim(i), vs.high_lim(i), vs.bcond(i));
  float new_cost = 0.0f;
  // The cost function receives all np_sav elements, not just the NPAR in use.
  cost_proc(std::span<const float>(vs.value.data(), np_sav), new_cost);
  ++run.evaluations;
  const float de = new_cost - run.current_cost;
  run.last_de = de;
  // On rejection only this parameter has to be put back, since the others already equal
  // run.current.
  if (!metropolis_accepts(de, run.T)) {
    vs.value(i) = run.current[k];
    return;
  }
  run.current_cost = new_cost;
  // Must come before the best-cost test, which copies the whole of run.current into best_conf;
  // otherwise the stored configuration would lack the move that earned the cost.
  run.current[k] = vs.value(i);
  // The best is recorded in thermalization cycles too; only the statistics below leave them out.
  if (new_cost < run.best_cost) {
    run.best_cost = new_cost;
    std::copy(run.current.begin(), run.current.end(), vs.best_conf.begin());
    vs.cost = new_cost;
    improve_viewer(viewer_file, vs, new_cost);
  }
  // Cycles count from 1: with num_therm = 5 and nm_cycl = 20, cycles 6 to 20 contribute, which are
  // the 15 that Simanneal_Gen computes as counted.
  if (cycle > cond.num_therm) {
    ++run.n_counted;
    run.cost_sum += new_cost;
    run.de_sum += de;
    run.de_sq_sum += static_cast<double>(de) * de;
    run.de_abs_sum += std::fabs(de);
    ++run.accepted[k];
  }
}

// The console receives the line as built, the listing unit receives it trimmed.
void both(int unit, const std::string& line) {
  Write_Scroll_Text(line);
  write_line(unit, trim(line));
}

void opening_lines(int unit, const Anneal_Conditions_Type& cond, const Anneal_State_Vector_Type& vs) {
  const std::string title = " ---- Simulated Annealing to minimize General Cost Functions ----";
  write_line(unit, "");
  write_line(unit, title);
  write_line(unit, "     Cost-function name:  " + trim(cond.cost_name));
  write_line(unit, "");
  Write_Scroll_Text("");
  Write_Scroll_Text(title);
  Write_Scroll_Text("");
  both(unit, format_line("(a,g16.6)", " => Initial configuration cost: ", run.current_cost));
  both(unit, " => Initial configuration state vector: ");
  for (int i = 1; i <= vs.NPAR; ++i) both(unit, format_line("(i6,a,f16.5)", i, vs.name(i), vs.value(i)));
}

void local_optimisation(const Anneal_Cost_Proc& cost_proc, const Anneal_Conditions_Type& cond,
                        Anneal_State_Vector_Type& vs, int unit, float mean_cost,
                        std::optional<std::string_view> viewer_file) {
  both(unit, " => Local Optimization of the best configuration because <Cost> = " + wide_fixed(mean_cost, 8, 2) +
                 " is less than threshold " + wide_fixed(cond.threshold, 8, 2));
  // Works in place: best_conf and run.best_cost are both the starting point and the result.
  Local_Random_Search(cost_proc, vs, std::span<float>(vs.best_conf.data(), np_sav), run.best_cost,
                      std::span<const float>(vs.low_lim.data(), np_sav), std::span<const float>(vs.high_lim.data(), np_sav),
                      std::span<const int>(vs.bcond.data(), np_sav));
  both(unit, " => Final configuration locally optimized. Final cost: " + wide_fixed(run.best_cost, 8, 2));
  // Brings the state vector and the stored costs in line with the polished configuration, so that
  // value, best_conf and cost agree when the run ends.
  std::copy(vs.best_conf.begin(), vs.best_conf.end(), vs.value.begin());
  vs.cost = run.current_cost = run.best_cost;
  improve_viewer(viewer_file, vs, run.best_cost);
}

// Evaluates best_conf afresh, so the cost printed belongs to the parameters listed below it. Sigma
// comes from the last temperature completed and is zero if none was run.
void final_report(const Anneal_Cost_Proc& cost_proc, const Anneal_State_Vector_Type& vs, int unit,
                  const std::array<float, np_sav>& sigma) {
  float final_cost = 0.0f;
  cost_proc(std::span<const float>(vs.best_conf.data(), np_sav), final_cost);
  const std::string best =
      " => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):";
  Write_Scroll_Text("");
  Write_Scroll_Text(best);
  write_line(unit, "");
  write_line(unit, "     " + best);
  write_line(unit, "");
  // A cost too wide for its sixteen columns widens them, where it gave asterisks.
  const std::string cost_line =
      " -> Best Solution Cost (before eventual local optimization)=" + wide_fixed(final_cost, 16, 4) + " :: ";
  Write_Scroll_Text(cost_line);
  write_line(unit, "");
  write_line(unit, trim(cost_line));
  Write_Scroll_Text(" -> Configuration parameters :");
  write_line(unit, " -> Configuration parameters :");
  write_line(unit, "");
  for (int i = 1; i <= vs.NPAR; ++i)
    both(unit, format_line("(i6,a,2f16.5)", i, "  " + vs.name(i), vs.best_conf(i), sigma[static_cast<std::size_t>(i - 1)]));
}

}  // namespace

void Simanneal_Gen(const Anneal_Cost_Proc& cost_proc, Anneal_Conditions_Type& cond, Anneal_State_Vector_Type& vs,
                   int unit, std::optional<std::string_view> run_log, std::optional<std::string_view> viewer_file) {
  // Runs first because it can change its arguments: it may correct the annealing factor, which is
  // a divisor below, and mark a parameter whose limits coincide as fixed (code 0).
  Check_Anneal_Input(cond, vs);
  if (Anneal_Error) return Write_Scroll_Text(Anneal_Message);
  const std::array<int, 1> seeds{cond.seed};
  // Seeding precedes every random draw, the random start included, so equal seeds and input repeat
  // the whole run.
  Init_Random_Seed(seeds);
  // The log is begun before the starting cost is known; a run stopped by that cost leaves a log
  // holding its two header lines only.
  if (run_log) start_run_log(*run_log, cond, vs.NPAR, vs.name);
  const int npar = vs.NPAR;
  // Algorithm 0 ignores the given steps and starts with the full range, e.g. 1.0 for limits 0 to
  // 1, leaving Corana's rule to narrow it.
  if (cond.nalgor == 0)
    for (int i = 1; i <= npar; ++i) vs.step(i) = vs.high_lim(i) - vs.low_lim(i);
  run = Single_Run{};
  run.corana.fill(2.0f);
  for (int i = 1; i <= npar; ++i) {
    // Only parameters with code 1 are drawn at random; the others keep the value in best_conf even
    // in a random start. With limits 2 and 6, a draw of 0.25 gives 3.
    if (cond.initial_conf == 1 || vs.code(i) != 1)
      vs.value(i) = vs.best_conf(i);
    else
      vs.value(i) = vs.low_lim(i) + random_uniform() * (vs.high_lim(i) - vs.low_lim(i));
  }
  std::copy(vs.value.begin(), vs.value.end(), run.current.begin());
  cost_proc(std::span<const float>(run.current.data(), np_sav), run.current_cost);
  // The start counts as the first best, so best_conf and vs.cost hold a valid pair even if no move
  // improves on it.
  run.best_cost = run.current_cost;
  std::copy(run.current.begin(), run.current.end(), vs.best_conf.begin());
  vs.cost = run.current_cost;
  // A starting cost beyond the range of a real stops the search before anything of it is written.
  if (!std::isfinite(run.current_cost)) {
    latx::raise_error(Anneal_Error, Anneal_Message,
                      " => The cost of the starting configuration is beyond the range of a real: check CELL, the atoms, "
                      "the VARY limits and the weights; the annealing stops");
    return Write_Scroll_Text(Anneal_Message);
  }
  opening_lines(unit, cond, vs);

  // At least 1, because it divides the parameter sums and the acceptance ratios even when
  // num_therm reaches nm_cycl.
  const int counted = std::max(cond.nm_cycl - cond.num_therm, 1);
  std::array<float, np_sav> mean{};
  std::array<float, np_sav> sigma{};
  // One factor too high on purpose, as the loop multiplies before use: T_ini = 5 and anneal = 0.9
  // give 5, 4.5 and 4.05 for the first three temperatures.
  run.T = cond.T_ini / cond.anneal;
  for (int nt = 1; nt <= cond.num_temps; ++nt) {
    run.T *= cond.anneal;
    run.n_counted = 0;
    run.cost_sum = run.de_sum = run.de_sq_sum = run.de_abs_sum = 0.0;
    run.sum.fill(0.0);
    run.sum_sq.fill(0.0);
    for (int m = 1; m <= cond.nm_cycl; ++m) {
      for (int i = 1; i <= npar; ++i)
        if (vs.code(i) != 0) move(cost_proc, cond, vs, i, m, viewer_file);
      if (m <= cond.num_therm) continue;  // the statistics cover the counted cycles only
      for (std::size_t i = 0; i < static_cast<std::size_t>(npar); ++i) {
        // Added once per cycle after all parameters have been tried, so a configuration that
        // survives rejections is weighted again. The cost sums, by contrast, grow only on accepted
        // moves.
        run.sum[i] += run.current[i];
        run.sum_sq[i] += static_cast<double>(run.current[i]) * run.current[i];
      }
    }
    // No counted move was accepted: one pseudo-move made of the current cost and the last trial
    // change avoids a division by zero. Cp then comes out as zero, and the acceptance as that of a
    // single move.
    if (run.n_counted == 0) {
      run.n_counted = 1;
      run.cost_sum = run.current_cost;
      run.de_sum = run.last_de;
      run.de_sq_sum = static_cast<double>(run.last_de) * run.last_de;
      run.de_abs_sum = std::fabs(run.last_de);
    }
    const double n = run.n_counted;
    const float mean_cost = static_cast<float>(run.cost_sum / n);
    const float mean_change = static_cast<float>(run.de_abs_sum / n);
    // Percentage of the possible counted moves: 5 acceptances with 2 parameters and 10 counted
    // cycles give 100 * 5 / 20 = 25.
    const float acceptance = static_cast<float>(100.0 * n / (static_cast<double>(npar) * counted));
    // Variance of the accepted cost changes divided by T squared.
    const float cp = static_cast<float>((run.de_sq_sum / n - (run.de_sum / n) * (run.de_sum / n)) /
                                        (static_cast<double>(run.T) * run.T));
    // Statistics beyond the range of a real stop the search before they are written.
    if (!std::isfinite(cp) || !std::isfinite(mean_cost) || !std::isfinite(mean_change)) {
      latx::raise_error(Anneal_Error, Anneal_Message,
                        format_line("(a,i0,a)", " => At temperature ", nt,
                                    " the cost goes beyond the range of a real: check CELL, the VARY limits and "
                                    "the weights; the annealing stops"));
      return Write_Scroll_Text(Anneal_Message);
    }
    float mean_step = 0.0f;
    for (int i = 1; i <= npar; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      mean[k] = static_cast<float>(run.sum[k] / counted);
      // The absolute value guards the square root: for a parameter that hardly moved, rounding can
      // leave the difference slightly below zero.
      sigma[k] = static_cast<float>(std::sqrt(std::fabs(run.sum_sq[k] / counted - static_cast<double>(mean[k]) * mean[k])));
      mean_step += vs.step(i);
    }
    mean_step /= static_cast<float>(npar);

    // A temperature too wide for its field widens it, where it gave asterisks.
    const std::string temp_line = " => NT:" + wide_integer(nt, 4) + " Temp:" + wide_fixed(run.T, 8, 3) +
                                  format_line("(a,f8.3,a,f10.5,a,g14.7)", " (%Acc):", acceptance, "  <Step>:", mean_step,
                                              "  <" + trim(cond.cost_name) + ">:", mean_cost);
    Write_Scroll_Text(temp_line);
    write_line(unit, "");
    write_line(unit, trim(temp_line));
    write_line(unit, format_line("(a,g14.7,a,g14.7,a,i10)", "    Cost-val:", mean_change, "     Cp:", cp,
                                 "     Num-Cost-Evaluations: ", run.evaluations));
    write_line(unit, " => Average value of parameters, sigmas and steps:");
    for (int i = 1; i <= npar; ++i)
      write_line(unit, format_line("(i6,a,3f16.5)", i, vs.name(i), mean[static_cast<std::size_t>(i - 1)],
                                   sigma[static_cast<std::size_t>(i - 1)], vs.step(i)));
    if (run_log) {
      std::string line = format_line("(i4,5f10.4)", nt, run.T, mean_cost, acceptance, mean_step, cp);
      // The limit of 26 parameters matches the header written by start_run_log, which keeps
      // columns and names aligned.
      for (int i = 1; i <= std::min(npar, 26); ++i) line += format_line("(f10.4)", mean[static_cast<std::size_t>(i - 1)]);
      append_run_log(*run_log, line);
    }

    // The mean cost of this temperature decides, not the best cost; polishing ends the annealing.
    if (cond.threshold > mean_cost) {
      local_optimisation(cost_proc, cond, vs, unit, mean_cost, viewer_file);
      break;
    }
    // Both sides are percentages.
    if (acceptance <= cond.acc_min) break;
    if (cond.nalgor == 0 || cond.nalgor == 1) {
      bool converged = true;
      // Every step must have shrunk to acc_min percent of the parameter's mean: for a mean of 0.5
      // and acc_min = 1 that is 0.005. One larger step keeps the run going.
      for (int i = 1; i <= npar; ++i)
        converged = converged && vs.step(i) <= std::fabs(mean[static_cast<std::size_t>(i - 1)] * cond.acc_min / 100.0f);
      if (converged) break;
      for (int i = 1; i <= npar; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        // Each parameter adapts by its own acceptance ratio, and its step never exceeds the width
        // of its limits.
        vs.step(i) = corana_step(vs.step(i), static_cast<float>(run.accepted[k]) / static_cast<float>(counted),
                                 run.corana[k], vs.high_lim(i) - vs.low_lim(i));
      }
    }
    // Cleared only here, after the step rule has used the counts; the first temperature starts
    // from the zeros of the fresh Single_Run.
    run.accepted.fill(0);
  }
  // Reached after the last temperature and after each break; the error exits return without a
  // report.
  final_report(cost_proc, vs, unit, sigma);
}

}  // namespace latx_simulated_annealing
