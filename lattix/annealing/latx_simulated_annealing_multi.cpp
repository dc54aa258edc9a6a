// Annealing of several configurations side by side under one falling
// temperature: after each temperature the configurations that converged, no
// longer change or repeat another are retired; with local optimisation the
// unchanging ones and those below the cost threshold are first polished by
// the local search. The best configuration ever met is kept.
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

using Vector = std::array<float, np_sav>;

// The working data of one multi-configuration search.
struct Multi_Run {
  // The width high minus low of each parameter; it is the starting step of algorithm 0 and the
  // range handed to corana_step.
  std::array<float, np_sav> range{};
  std::array<float, np_sav> corana{};
  // The last accepted vector of each configuration. The matching column of mvs.value carries the
  // trial, so a rejected move can be undone from here.
  std::array<Vector, np_conf> working{};
  // Set by retire and cleared only by the reset in set_up: a retired configuration makes no more
  // moves, though its last mean and average cost stay readable.
  std::array<bool, np_conf> dead{};
  std::array<float, np_conf> current_cost{};
  // Accepted moves per configuration and parameter, which adjust_steps turns into the fraction for
  // the step rule; accepted below is the total over the parameters.
  std::array<std::array<int, np_sav>, np_conf> accepted_par{};
  std::array<int, np_conf> accepted{};
  std::array<double, np_conf> cost_sum{};
  std::array<float, np_conf> average_cost{};
  std::array<float, np_conf> acceptance{};
  std::array<std::array<double, np_sav>, np_conf> value_sum{};
  std::array<std::array<double, np_sav>, np_conf> square_sum{};
  std::array<Vector, np_conf> mean{};
  std::array<Vector, np_conf> sigma{};
  // Sum of the average costs over the three temperatures before each multiple of four; run divides
  // it by 3 just before the test in retire and clears it afterwards.
  std::array<float, np_conf> three_sum{};
  float best_cost = 0.0f;
  int best_number = 1;
  float reference_step = 0.0f;
  long evaluations = 0;
};

// The working sets of the two searches, kept apart.
inline Multi_Run plain_run;
// Keeps its contents between calls, so a search depends on set_up clearing it before use.
inline Multi_Run local_run;

// A view of the 80 values of configuration k, not a copy; it relies on the parameter index running
// fastest in storage, and later writes to the column show through it.
std::span<const float> column(const latx::barray2<float>& a, int k) { return {&a(1, k), static_cast<std::size_t>(np_sav)}; }

// The console gets the line as built, the unit gets it trimmed.
void both(int unit, const std::string& line) {
  Write_Scroll_Text(line);
  write_line(unit, trim(line));
}

// One search bound to the caller's conditions and state vector, both of which it may change. It is
// built by position from eight initialisers, so the order of the members up to r must match the
// two calls at the end, and T stays behind them with its own default.
struct Search {
  const Anneal_Cost_Proc& cost_proc;
  Anneal_Conditions_Type& cond;
  Anneal_Multi_State_Vector_Type& mvs;
  int unit;
  std::optional<std::string_view> run_log;
  std::optional<std::string_view> viewer_file;
  bool local;  // with local optimisation
  Multi_Run& r;

  int npar() const { return mvs.NPAR; }
  // Limits the count to the 30 columns the working arrays hold; a negative count gives no
  // configurations.
  int nconf() const { return std::clamp(mvs.num_conf, 0, np_conf); }
  std::size_t idx(int k) const { return static_cast<std::size_t>(k - 1); }

  void viewer() {
    if (viewer_file && Write_TDW) Write_TDW(*viewer_file, std::span<const float>(mvs.best_conf.data(), np_sav), r.best_cost);
  }

  // Prepares the run in a fixed order: seed, clear the working data, steps, starting vectors,
  // their costs, the best of them. Returns false with the error state set when a starting cost is
  // not finite, and run then ends without any temperature step.
  bool set_up() {
    const std::array<int, 1> seeds{cond.seed};
    Init_Random_Seed(seeds);
    if (run_log) start_run_log(*run_log, cond, npar(), mvs.name);
    // The working data outlive the call, so retired marks and sums of an earlier search would
    // otherwise carry over into this one.
    r = Multi_Run{};
    float mean_range = 0.0f;
    for (int i = 1; i <= npar(); ++i) {
      r.range[idx(i)] = mvs.high_lim(i) - mvs.low_lim(i);
      mean_range += r.range[idx(i)];
    }
    // Needs at least one parameter, which the input check in run guarantees before set_up is
    // reached.
    mean_range /= static_cast<float>(npar());
    // The average step must be below this before retire may call a configuration unchanging. With
    // ranges 1 and 3 the mean is 2, giving 1 for algorithm 0 and 4 for the others.
    r.reference_step = 0.5f * mean_range * (cond.nalgor != 0 ? 4.0f : 1.0f);
    // Algorithm 0 overwrites the supplied steps with the full ranges; the other algorithms start
    // from the steps in mvs.
    if (cond.nalgor == 0)
      for (int k = 1; k <= nconf(); ++k)
        for (int i = 1; i <= npar(); ++i) mvs.step(i, k) = r.range[idx(i)];
    r.corana.fill(2.0f);
    for (int k = 1; k <= nconf(); ++k) {
      for (int i = 1; i <= npar(); ++i) {
        // Only a parameter with code 1 gets a random start, and only if initial_conf is not 1. The
        // others take best_conf, the same value in every configuration, so with initial_conf 1 the
        // configurations start equal and separate only through their random moves.
        if (cond.initial_conf != 1 && mvs.code(i) == 1)
          mvs.value(i, k) = mvs.low_lim(i) + random_uniform() * (mvs.high_lim(i) - mvs.low_lim(i));
        else
          mvs.value(i, k) = mvs.best_conf(i);
      }
      std::copy_n(column(mvs.value, k).begin(), np_sav, r.working[idx(k)].begin());
    }
    for (int k = 1; k <= nconf(); ++k) cost_proc(r.working[idx(k)], r.current_cost[idx(k)]);
    // A starting cost beyond the range of a real stops the search before anything of it is written.
    for (int k = 1; k <= nconf(); ++k)
      if (!std::isfinite(r.current_cost[idx(k)])) {
        latx::raise_error(Anneal_Error, Anneal_Message,
                          format_line("(a,i0,a)", " => The cost of the starting configuration ", k,
                                      " is beyond the range of a real: check CELL, the atoms, the VARY limits and the "
                                      "weights; the annealing stops"));
        return false;
      }
    r.best_number = 1;
    // The strict comparison keeps the lowest configuration number when starting costs are equal.
    for (int k = 2; k <= nconf(); ++k)
      if (r.current_cost[idx(k)] < r.current_cost[idx(r.best_number)]) r.best_number = k;
    r.best_cost = nconf() >= 1 ? r.current_cost[idx(r.best_number)] : 0.0f;
    if (nconf() >= 1) std::copy(r.working[idx(r.best_number)].begin(), r.working[idx(r.best_number)].end(), mvs.best_conf.begin());

    const std::string title = " ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----";
    write_line(unit, "");
    write_line(unit, title);
    write_line(unit, "     Cost-function name:  " + trim(cond.cost_name));
    write_line(unit, "");
    Write_Scroll_Text("");
    Write_Scroll_Text(title);
    Write_Scroll_Text("");
    for (int k = 1; k <= nconf(); ++k)
      both(unit, format_line("(a,i2,a,g12.5)", " => Initial configuration cost(", k, "): ", r.current_cost[idx(k)]));
    both(unit, " => Initial Best configuration state vector: ");
    for (int i = 1; i <= npar(); ++i) both(unit, format_line("(i6,a,f16.5)", i, mvs.name(i), mvs.best_conf(i)));
    return true;
  }

  // Runs all cycles of one temperature for configuration k. Each cycle tries the parameters one at
  // a time, and an accepted value is already in place when the next parameter is tried.
  void moves(int k) {
    Vector& work = r.working[idx(k)];
    for (int l = 1; l <= cond.nm_cycl; ++l) {
      for (int i = 1; i <= npar(); ++i) {
        if (mvs.code(i) == 0) continue;
        const std::size_t p = idx(i);
        // The trial starts from the accepted value in work and is written to the column of
        // mvs.value, so the cost procedure sees a vector that differs from the accepted one in
        // this parameter alone.
        mvs.value(i, k) = trial_value(work[p], mvs.step(i, k), mvs.low_lim(i), mvs.high_lim(i), mvs.bcond(i));
        float trial_cost = 0.0f;
        cost_proc(column(mvs.value, k), trial_cost);
        // Counts the moves only; the starting costs and the calls made during local optimisation
        // are not included.
        ++r.evaluations;
        if (!metropolis_accepts(trial_cost - r.current_cost[idx(k)], T)) {
          // Puts the accepted value back; otherwise the rejected one would remain in the column
          // for the trials of the following parameters.
          mvs.value(i, k) = work[p];
          continue;
        }
        r.current_cost[idx(k)] = trial_cost;
        work[p] = mvs.value(i, k);
        // Checked during thermalisation too, so the best configuration can come from a cycle that
        // the statistics leave out.
        if (trial_cost < r.best_cost) {
          r.best_cost = trial_cost;
          std::copy(work.begin(), work.end(), mvs.best_conf.begin());
          r.best_number = k;
          viewer();
        }
        if (l > cond.num_therm) {
          ++r.accepted_par[idx(k)][p];
          ++r.accepted[idx(k)];
          // Adds the cost of accepted moves only, so the average cost is a mean over accepted
          // moves, while the parameter sums below take one sample per cycle whether or not
          // anything moved.
          r.cost_sum[idx(k)] += trial_cost;
        }
      }
      if (l <= cond.num_therm) continue;  // the statistics cover the counted cycles only
      for (std::size_t p = 0; p < static_cast<std::size_t>(npar()); ++p) {
        r.value_sum[idx(k)][p] += work[p];
        r.square_sum[idx(k)][p] += static_cast<double>(work[p]) * work[p];
      }
    }
  }

  // Turns the sums of moves into average cost, acceptance, mean and sigma for configuration k.
  // counted is the number of cycles after thermalisation and must be at least 1.
  void statistics(int k, int counted) {
    const std::size_t c = idx(k);
    if (r.dead[c]) {
      r.sigma[c].fill(0.0f);
      return;
    }
    // Without an accepted move the count is set to 1, which avoids dividing by zero; the
    // acceptance is then not 0 but 100 / (npar * counted), for example 0.1 % with 10 parameters
    // and 100 cycles.
    if (r.accepted[c] == 0) {
      r.accepted[c] = 1;
      r.average_cost[c] = r.current_cost[c];
    } else {
      r.average_cost[c] = static_cast<float>(r.cost_sum[c] / r.accepted[c]);
    }
    // Percentage of all npar * counted possible moves, fixed parameters included: 25 accepted
    // moves with 5 parameters and 50 cycles give 10 %.
    r.acceptance[c] = 100.0f * static_cast<float>(r.accepted[c]) / static_cast<float>(npar() * counted);
    for (std::size_t p = 0; p < static_cast<std::size_t>(npar()); ++p) {
      const double m = r.value_sum[c][p] / counted;
      r.mean[c][p] = static_cast<float>(m);
      // Square root of the mean square minus the squared mean; for a parameter that hardly moves
      // rounding can make the difference slightly negative, hence the absolute value.
      r.sigma[c][p] = static_cast<float>(std::sqrt(std::fabs(r.square_sum[c][p] / counted - m * m)));
    }
  }

  // Expects r.mean of k to hold the vector that belongs to cost, so it is called after polish has
  // stored its result there. An equal cost leaves the earlier best in place.
  void become_best_if_better(int k, float cost) {
    if (!(cost < r.best_cost)) return;
    both(unit, " => It becomes the best configuration for the moment!");
    r.best_cost = cost;
    std::copy(r.mean[idx(k)].begin(), r.mean[idx(k)].end(), mvs.best_conf.begin());
    for (int i = 1; i <= np_sav; ++i) mvs.sigma(i) = r.sigma[idx(k)][idx(i)];
    r.best_number = k;
    viewer();
  }

  // The local search from the mean vector of k, which receives the result.
  float polish(int k, float start_cost) {
    float f = start_cost;
    Local_Random_Search(cost_proc, mvs, r.mean[idx(k)], f, std::span<const float>(mvs.low_lim.data(), np_sav),
                        std::span<const float>(mvs.high_lim.data(), np_sav),
                        std::span<const int>(mvs.bcond.data(), np_sav));
    // Copies the result to the caller's column and cost but not to r.working; both callers mark
    // the configuration dead, so no move starts from the old vector.
    for (int i = 1; i <= np_sav; ++i) mvs.value(i, k) = r.mean[idx(k)][idx(i)];
    r.current_cost[idx(k)] = mvs.cost(k) = f;
    return f;
  }

  // Reports configuration k after temperature nt and applies the tests in order: converged,
  // unchanging, equal to a later one, below the threshold. It needs the statistics of all living
  // configurations, since it compares means across them.
  void retire(int k, int nt) {
    const std::size_t c = idx(k);
    float step_sum = 0.0f;
    for (int i = 1; i <= npar(); ++i) step_sum += mvs.step(i, k);
    const float average_step = step_sum / static_cast<float>(npar());
    both(unit, format_line("(a,i4,a,f8.3,a,i2,a,f8.3,2(a,g14.7))", "     Conf:", k, "  (%Acc):", r.acceptance[c],
                           "  <Step(", k, ")>:", average_step, "  <" + trim(cond.cost_name) + ">:", r.average_cost[c],
                           "  -> Current Cost:", r.current_cost[c]));
    write_line(unit, format_line("(a,i10)", "     Num-Cost-Evaluations: ", r.evaluations));
    if (r.acceptance[c] <= cond.acc_min) {
      r.dead[c] = true;
      both(unit, format_line("(a,i3,a)", " => Configuration #", k, " converged => dead in the algorithm!"));
    }
    // Tested at every fourth temperature only, when three_sum holds the mean of the three before.
    // Averages of 10.1, 10.0 and 9.9 give 10.0, so a present average of 9.9 differs by 0.1 and
    // counts as unchanged, provided the steps have shrunk below the reference.
    if (nt % 4 == 0 && std::fabs(r.three_sum[c] - r.average_cost[c]) < 0.2f && r.reference_step > average_step) {
      r.dead[c] = true;
      if (local) {
        r.average_cost[c] = polish(k, r.average_cost[c]);
        both(unit,
             format_line("(a,i3,a)", " => Configuration #", k,
                         " do not change anymore => dead in the algorithm after local optimization! Final cost: ") +
                 wide_fixed(r.average_cost[c], 8, 2));
        become_best_if_better(k, r.average_cost[c]);
      } else {
        both(unit, format_line("(a,i3,a)", " => Configuration #", k, " do not change anymore => dead in the algorithm!"));
      }
    }
    // Looks only at higher numbers, so of two equal configurations the lower-numbered one is kept
    // as the representative; this runs even when k itself has just been retired.
    for (int m = k + 1; m <= nconf(); ++m) {
      if (r.dead[idx(m)]) continue;
      float d = 0.0f;
      float s = 0.0f;
      for (std::size_t p = 0; p < static_cast<std::size_t>(npar()); ++p) {
        d += std::fabs(r.mean[c][p] - r.mean[idx(m)][p]);
        s += r.sigma[c][p] + r.sigma[idx(m)][p];
      }
      // d sums the differences of the means, s the sigmas of both. With d = 0.15 and s = 0.4 the
      // limit is 0.2 and m is retired; with s = 0.2 the limit is 0.1 and both stay. If all sigmas
      // are zero the limit is zero and nothing matches.
      if (d < std::min(0.2f, 0.5f * s)) {
        r.dead[idx(m)] = true;
        both(unit, format_line("(2(a,i3))", " => Configuration #", m, " dead, because it is equal to Configuration #", k));
      }
    }
    if (local && !r.dead[c] && cond.threshold > r.average_cost[c]) {
      both(unit, format_line("(a,i3,a)", " => Local Optimization of Configuration #", k, "   Average Cost: ") +
                     wide_fixed(r.average_cost[c], 8, 2));
      // Chooses the start of the local search: the last accepted vector with its own cost when
      // that lies below the average, otherwise the mean vector.
      if (r.average_cost[c] > r.current_cost[c]) {
        r.average_cost[c] = r.current_cost[c];
        r.mean[c] = r.working[c];
      }
      const float f = polish(k, r.average_cost[c]);
      r.dead[c] = true;
      both(unit, format_line("(a,i3,a)", " => Configuration #", k,
                             " dead, because it has been locally optimized (cost < Threshold). Final cost: ") +
                     wide_fixed(f, 8, 2));
      become_best_if_better(k, f);
    }
  }

  // Applies Corana's rule to the living configurations for algorithms 0 and 1; from 2 on the steps
  // stay constant.
  void adjust_steps(int counted) {
    if (cond.nalgor != 0 && cond.nalgor != 1) return;
    // Converts the percentage to a fraction: 0.01 % becomes 0.0001, so a parameter with mean 50
    // has a small step at 0.005 or less.
    const float eps = cond.acc_min * 0.01f;
    for (int k = 1; k <= nconf(); ++k) {
      if (r.dead[idx(k)]) continue;
      bool small = true;
      for (int i = 1; i <= npar(); ++i) small = small && mvs.step(i, k) <= std::fabs(eps * r.mean[idx(k)][idx(i)]);
      if (small) return;
      // The fraction is accepted moves per counted cycle, for instance 30 of 50 giving 0.6; it
      // uses the counts of this temperature, so they must not be cleared before this point.
      for (int i = 1; i <= npar(); ++i)
        mvs.step(i, k) = corana_step(mvs.step(i, k), static_cast<float>(r.accepted_par[idx(k)][idx(i)]) / counted,
                                     r.corana[idx(i)], r.range[idx(i)]);
    }
  }

  void closing() {
    // Evaluates the best vector once more, so that the cost listed below belongs to the parameters
    // listed with it.
    cost_proc(std::span<const float>(mvs.best_conf.data(), np_sav), r.best_cost);
    const std::string best =
        " => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):";
    Write_Scroll_Text("");
    Write_Scroll_Text(best);
    write_line(unit, "");
    write_line(unit, "     " + best);
    write_line(unit, "");
    // A cost too wide for its sixteen columns widens them, where it gave asterisks.
    const std::string cost = wide_fixed(r.best_cost, 16, 4);
    const std::string cost_line =
        local ? " -> Best Solution Cost (before eventual local optimization) = " + cost + " :: from configuration: " +
                    wide_integer(r.best_number, 2)
              : " -> Best Solution Cost (before eventual local optimization)= " + cost + " :: ";
    Write_Scroll_Text(cost_line);
    write_line(unit, "");
    write_line(unit, trim(cost_line));
    Write_Scroll_Text(" -> Configuration parameters :");
    write_line(unit, " -> Configuration parameters :");
    write_line(unit, "");
    for (int i = 1; i <= npar(); ++i) {
      const float sigma = local ? mvs.sigma(i) : r.sigma[idx(r.best_number)][idx(i)];
      both(unit, format_line("(i6,a,2f16.5)", i, "  " + mvs.name(i), mvs.best_conf(i), sigma));
    }
  }

  float T = 0.0f;

  // Checks the input, sets up, then for each temperature moves the living configurations, computes
  // statistics, retires, logs and adjusts steps. It ends after num_temps temperatures or when no
  // configuration is living, and the closing list follows in both cases.
  void run() {
    Check_Anneal_Multi_Input(cond, mvs);
    if (Anneal_Error) return Write_Scroll_Text(Anneal_Message);
    if (!set_up()) return Write_Scroll_Text(Anneal_Message);
    // At least 1, because it divides the sums in statistics and the accepted counts in
    // adjust_steps.
    const int counted = std::max(cond.nm_cycl - cond.num_therm, 1);
    // Divided once in advance because the loop multiplies before use: 5.0 / 0.9 = 5.556, and the
    // first step brings it back to 5.0.
    T = cond.T_ini / cond.anneal;
    for (int nt = 1; nt <= cond.num_temps; ++nt) {
      for (int k = 1; k <= np_conf; ++k) {
        r.accepted_par[idx(k)].fill(0);
        r.accepted[idx(k)] = 0;
        r.cost_sum[idx(k)] = 0.0;
        r.value_sum[idx(k)].fill(0.0);
        r.square_sum[idx(k)].fill(0.0);
      }
      T *= cond.anneal;
      // A temperature too wide for its field widens it, where it gave asterisks.
      const std::string temp_line = "  => New Temp:" + wide_fixed(T, 9, 5) + "  NT: " + wide_integer(nt, 5) +
                                    "       Number of function evaluations:" + wide_integer(r.evaluations, 8);
      Write_Scroll_Text(temp_line);
      write_line(unit, "");
      write_line(unit, trim(temp_line));
      for (int k = 1; k <= nconf(); ++k)
        if (!r.dead[idx(k)]) moves(k);
      for (int k = 1; k <= nconf(); ++k) mvs.cost(k) = r.current_cost[idx(k)];
      // Must come before the retire loop, which compares this mean with the new average cost.
      if (nt % 4 == 0)
        for (float& s : r.three_sum) s /= 3.0f;
      // A loop of its own, finished before any retirement, because retire compares the mean of k
      // with those of later configurations.
      for (int k = 1; k <= nconf(); ++k) statistics(k, counted);
      for (int k = 1; k <= nconf(); ++k)
        if (!r.dead[idx(k)]) retire(k, nt);
      if (run_log) {
        std::string line = format_line("(i4,2f10.4)", nt, T, r.best_cost);
        // A log line holds the temperature number, the temperature, the best cost and at most the
        // first 29 parameters of the best configuration.
        for (int i = 1; i <= std::min(npar(), 29); ++i) line += format_line("(f10.4)", mvs.best_conf(i));
        append_run_log(*run_log, line);
      }
      // Counts only the configurations in use; the unused entries of dead stay false and would
      // otherwise keep the search going.
      const int living = static_cast<int>(std::count(r.dead.begin(), r.dead.begin() + nconf(), false));
      if (living == 0) {
        both(unit, " => Convergence reached, look the list of configurations");
        break;
      }
      adjust_steps(counted);
      for (int k = 1; k <= np_conf; ++k) r.accepted_par[idx(k)].fill(0);
      // Starts a new group of three after each fourth temperature: the averages of 1, 2 and 3 are
      // summed for the test at 4, those of 5, 6 and 7 for the test at 8.
      if (nt % 4 == 0)
        r.three_sum.fill(0.0f);
      else
        for (int k = 1; k <= np_conf; ++k) r.three_sum[idx(k)] += r.average_cost[idx(k)];
    }
    closing();
  }
};

}  // namespace

void SimAnneal_MultiConf(const Anneal_Cost_Proc& cost_proc, Anneal_Conditions_Type& cond,
                         Anneal_Multi_State_Vector_Type& mvs, int unit, std::optional<std::string_view> run_log,
                         std::optional<std::string_view> viewer_file) {
  // The search reports failure through Anneal_Error and Anneal_Message only; the best vector comes
  // back in mvs.best_conf.
  Search{cost_proc, cond, mvs, unit, run_log, viewer_file, false, plain_run}.run();
}

void SimAnneal_MultiConf_LocOpt(const Anneal_Cost_Proc& cost_proc, Anneal_Conditions_Type& cond,
                                Anneal_Multi_State_Vector_Type& mvs, int unit, std::optional<std::string_view> run_log,
                                std::optional<std::string_view> viewer_file) {
  // Uses its own working set and turns on polishing, both for unchanging configurations and for
  // those whose average cost is below cond.threshold.
  Search{cost_proc, cond, mvs, unit, run_log, viewer_file, true, local_run}.run();
}

}  // namespace latx_simulated_annealing
