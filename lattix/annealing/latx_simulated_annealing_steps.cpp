// Trial moves, the Metropolis test, Corana's step rule and the run log of
// the annealing searches.
#include <algorithm>
#include <cmath>
#include <string>

#include "latx_random_deviates.h"
#include "latx_simulated_annealing_internal.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace latx_simulated_annealing_internal {

using latx_random_deviates::random_uniform;

// Draws uniformly within step of the current value. A periodic parameter is shifted by one period,
// so with limits 0 to 1 a trial of 1.2 becomes 0.2; one shift suffices while the step does not
// exceed the range. With closed limits, a trial outside is replaced by a second draw over the
// whole range, not clamped.
float trial_value(float current, float step, float low, float high, int bcond) {
  float trial = current + (2.0f * random_uniform() - 1.0f) * step;
  if (bcond != 0) {
    if (trial < low) trial += high - low;
    if (trial > high) trial -= high - low;
    return trial;
  }
  if (trial >= low && trial <= high) return trial;
  return low + random_uniform() * (high - low);
}

// A random number is drawn only for uphill moves. A NaN change fails every comparison and is
// rejected.
bool metropolis_accepts(float de, float T) {
  if (de <= 0.0f) return true;
  const float x = de / T;
  const float p = x > 88.7228f ? 0.0f : std::exp(-x);
  return random_uniform() < p;
}

// Steps stay unchanged for ratios from 0.4 to 0.6. With factor 2, a ratio of 0.8 doubles the step,
// 1 triples it and 0 divides it by 3.
float corana_step(float step, float ratio, float factor, float range) {
  if (ratio > 0.6f)
    step *= 1.0f + factor * (ratio - 0.6f) / 0.4f;
  else if (ratio < 0.4f)
    step /= 1.0f + factor * (0.4f - ratio) / 0.4f;
  return std::min(step, range);
}

namespace {

// The run log is written on a free unit and closed after each write; a log
// that cannot be opened is skipped.
void write_log(std::string_view log, std::string_view position, std::initializer_list<std::string> lines) {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  // A negative unit means none was obtained; the log is then skipped and the search goes on.
  if (unit < 0) return;
  runtime_units::open_options options;
  // Starting a log replaces an older one; appending keeps what is there.
  options.status = position == "append" ? "unknown" : "replace";
  options.position = std::string(position);
  if (runtime_units::open(unit, latx_string_utilities::trim(log) + ".anl", options) != 0) return;
  for (const std::string& line : lines) runtime_units::write_line(unit, line);
  runtime_units::close(unit);
}

}  // namespace

void start_run_log(std::string_view log, const Anneal_Conditions_Type& cond, int npar,
                   const latx::barray1<std::string>& names) {
  std::string header = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
  // Same limit of 26 as the value columns in Simanneal_Gen.
  for (int i = 1; i <= std::min(npar, 26); ++i) header += "  " + names(i);
  write_log(log, "asis",
            {"! Simulated Anneling Run with cost function: " + latx_string_utilities::trim(cond.cost_name), header});
}

void append_run_log(std::string_view log, const std::string& line) { write_log(log, "append", {line}); }

}  // namespace latx_simulated_annealing_internal
