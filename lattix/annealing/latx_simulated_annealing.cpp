// The conditions of an annealing run and the state vectors: reading the
// SIM_ANN block, the set-up of one or several configurations from refinable
// parameters, the checks that open every run, the listings, the boundary
// routine, the seeding of the random generator and the local search.
#include "latx_simulated_annealing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "latx_module_error.h"
#include "latx_random_deviates.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace latx_simulated_annealing {

namespace {

using latx_string_utilities::adjustl;
using latx_string_utilities::fit_width;
using latx_string_utilities::is_blank;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;
using latx_string_utilities::wide_fixed;
using latx_string_utilities::wide_integer;
using runtime_format::format_line;
using runtime_units::write_line;

// Callers return right after calling this instead of counting on it to stop them. The outcome of a
// run's set-up is read from Anneal_Error and Anneal_Message.
void set_error(std::string_view text) { latx::raise_error(Anneal_Error, Anneal_Message, text); }

// True when the text holds a value that is there but cannot be read (as
// against no value, which takes the default).
template <class T>
bool given_unread(std::string_view text, T& item) {
  // The value is read into a copy, so the item keeps its present value whatever the text holds.
  // Only a bad field counts here; text that merely ends too early gives false.
  T copy = item;
  return runtime_format::read_list(text, copy) == runtime_iostat::iostat_bad_field;
}

// The error of a line of the annealing conditions whose value cannot be read.
void unread_line_error(std::string_view keyword, int l) {
  set_error(" => The value of " + std::string(keyword) + " cannot be read (line " + std::to_string(l) + ")");
}

// The text from column `column` (counted from 1) on; empty past the end.
std::string_view from_column(std::string_view text, std::size_t column) {
  // The length test comes first because substr throws when it starts past the end. Column 0 is not
  // allowed, since column - 1 would wrap round.
  return column <= text.size() ? text.substr(column - 1) : std::string_view{};
}

template <class... Items>
bool read_values(std::string_view text, Items&... items) {
  // A missing value and an unreadable one both give false; callers that must tell them apart ask
  // given_unread first.
  return runtime_format::read_list(text, items...) == runtime_iostat::iostat_ok;
}

// A name of 15 characters, right-adjusted.
std::string right_adjusted(std::string_view name) {
  // The blanks at the end move to the front: "Scale" becomes ten blanks and "Scale". The listings
  // undo this with adjustl before they cut the name to their column.
  const std::string n = fit_width(name, 15);
  const std::size_t used = static_cast<std::size_t>(latx_string_utilities::len_trim(n));
  return std::string(15 - used, ' ') + n.substr(0, used);
}

// Fills the parts common to both kinds of state vector.
template <class Vector>
void set_common(int n, const latx::barray1<int>& bcond_in, const latx::barray2<float>& limits,
                const latx::barray1<std::string>& names, const latx::barray1<float>& values, Vector& v,
                const latx::barray1<int>* codes) {
  // The callers have already refused n above np_sav, so the loop stays inside the arrays. The
  // fills come first so that entries beyond n hold neutral values and nothing of an earlier
  // set-up.
  v.NPAR = n;
  v.code.fill(1);
  v.bcond.fill(0);
  v.low_lim.fill(0.0f);
  v.high_lim.fill(0.0f);
  v.best_conf.fill(0.0f);
  v.name.fill(std::string(15, ' '));
  for (int i = 1; i <= n; ++i) {
    v.bcond(i) = bcond_in(i);
    v.best_conf(i) = values(i);
    // Row 1 of limits is the lower limit and row 2 the upper; row 3, the step, is left to the
    // callers because its shape differs between the two vectors.
    v.low_lim(i) = limits(1, i);
    v.high_lim(i) = limits(2, i);
    v.name(i) = right_adjusted(names(i));
    // Without codes each parameter keeps the code 1 given by the fill above.
    if (codes) v.code(i) = (*codes)(i);
  }
}

// Tested before a state vector is touched, so a refused set-up leaves the vector as it was.
// Exactly np_sav parameters are still accepted.
bool too_many(int n) {
  if (n <= np_sav) return false;
  set_error(format_line("(a,i4,a)", " => Too many parameters! Simulated Anneling module limited to ", np_sav,
                        " parameters"));
  return true;
}

// The most evaluations of the cost that the conditions of one run may ask for.
constexpr double max_cost_evaluations = 1.0e10;

// The checks common to both kinds of state vector, after NPAR and nm_cycl passed.
template <class Vector>
bool check_common(Anneal_Conditions_Type& cond, Vector& v) {
  // The two refusals at the top leave the conditions unchanged, whereas the code after them
  // replaces unusable values by defaults in place.
  if (v.NPAR == 0) {
    set_error(" Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR");
    return false;
  }
  if (cond.nm_cycl <= 1) {
    set_error(" Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL");
    return false;
  }
  // From here an error left by an earlier call is forgotten; the test of the evaluations below may
  // set a new one.
  latx::clear_error(Anneal_Error, Anneal_Message);
  // Raised to 1 before the product is formed, as a zero or negative count would let any other
  // counts pass the limit.
  if (cond.num_temps < 1) cond.num_temps = 1;
  // The counts of the conditions are checked before anything runs: they ask
  // for a number of cost evaluations that a run can do.
  const double evaluations = static_cast<double>(cond.num_temps) * cond.nm_cycl * v.NPAR * std::max(cond.num_conf, 1);
  // The product is formed in double because it can exceed the range of int: 1000 temperatures x
  // 1000 cycles x 100 parameters x 100 configurations is 1.0e10, which just passes, while 101
  // configurations are refused.
  if (evaluations > max_cost_evaluations) {
    set_error(" The annealing conditions ask for " + format_line("(es10.3)", evaluations) +
              " evaluations of the cost (NUM_TEMPS of TEMPARM x NM_CYCL and NUM_CONF of ALGOR_T x NPAR), more than " +
              format_line("(es8.1)", max_cost_evaluations));
    return false;
  }
  if (cond.num_therm < 0) cond.num_therm = 0;
  if (cond.initial_conf < 0) cond.initial_conf = 0;
  if (cond.nalgor < 0) cond.nalgor = 0;
  if (cond.anneal <= 0.001f) cond.anneal = 0.9f;
  if (cond.T_ini <= 0.0f) cond.T_ini = 5.0f;
  if (cond.acc_min <= 0.0f) cond.acc_min = 0.01f;
  if (is_blank(cond.cost_name)) cond.cost_name = fit_width("Unnamed Cost_function", 60);
  // A blank name becomes the parameter's number, so the seventh is "Par_7". A parameter whose
  // limits coincide has no range to move in and gets code 0, even where the caller gave it another
  // code.
  for (int i = 1; i <= v.NPAR; ++i) {
    if (is_blank(v.name(i))) v.name(i) = fit_width("Par_" + trim(adjustl(format_line("(i3)", i))), 15);
    if (std::fabs(v.low_lim(i) - v.high_lim(i)) < 1.0e-12f) v.code(i) = 0;
  }
  return true;
}

}  // namespace

// The conditions are first reset to the defaults of their type, then filled from the lines after
// SIM_ANN. TEMPARM and ALGOR_T are required; the other keywords may be absent.
void Read_Anneal_Conditions(const File_List_Type& lines, Anneal_Conditions_Type& cond) {
  cond = Anneal_Conditions_Type{};
  // Each keyword stands first on its line, after any white space.
  const auto keyword_line = [&lines](int l) {
    // Tabs become blanks so that adjustl can bring the keyword to column 1, which the fixed
    // columns used below rely on.
    std::string line = lines.line(l);
    std::replace(line.begin(), line.end(), '\t', ' ');
    return adjustl(line);
  };
  int start = 0;
  // The first match wins, and it must be in capitals, because this line is compared before any
  // change of case; the keywords after it may be in either case.
  for (int l = 1; l <= lines.nlines && start == 0; ++l)
    if (keyword_line(l).substr(0, 7) == "SIM_ANN") start = l;
  // A SIM_ANN on the last line has no conditions after it and counts as none.
  if (start == 0 || start == lines.nlines) return set_error(" => No Simulated Annealing conditions in input file ");
  bool temparm = false;
  bool algor = false;
  // No keyword closes the block: the scan runs to the last line, passes over lines it does not
  // know, and a repeated keyword replaces the earlier value.
  for (int l = start + 1; l <= lines.nlines; ++l) {
    const std::string line = keyword_line(l);
    // Keywords and numbers are taken from this copy in capitals, cut at 80 columns; line keeps the
    // user's case for the cost name.
    const std::string work = fit_width(u_case(line), 80);
    const std::string key = work.substr(0, 7);
    if (key == "COSTNAM") {
      // An exclamation mark ends the name. Its position in work also holds in line, as both have
      // the same columns: "COSTNAM  My cost ! note" has it at index 17, so the ten characters from
      // index 7 are taken and "My cost" remains.
      const std::size_t bang = work.find('!');
      const std::size_t end = bang != std::string::npos ? bang : static_cast<std::size_t>(latx_string_utilities::len_trim(line));
      const std::string name = end > 7 ? line.substr(7, end - 7) : std::string{};
      cond.cost_name = fit_width(adjustl(name), 60);
    } else if (key == "THRESHO") {
      // The value starts at column 10, after the nine letters of THRESHOLD. The unreadable case
      // must be tested first, since the next line would turn it into the default of 25.
      if (given_unread(from_column(work, 10), cond.threshold)) return unread_line_error("THRESHOLD", l);
      if (!read_values(from_column(work, 10), cond.threshold)) cond.threshold = 25.0f;
    } else if (key == "TEMPARM") {
      // All three values must be read. A failure ends the scan with temparm still unset, and the
      // test after the loop reports it.
      if (!read_values(from_column(work, 8), cond.T_ini, cond.anneal, cond.num_temps)) break;
      temparm = true;
    } else if (key == "ALGOR_T") {
      // All five values are needed, in this order, before algor is set.
      if (!read_values(from_column(work, 8), cond.nalgor, cond.num_conf, cond.nm_cycl, cond.num_therm, cond.acc_min))
        break;
      algor = true;
    } else if (key == "SEEDVAL") {
      // A seed that is absent becomes 0, which stands for seeding from the system clock; one that
      // cannot be read is an error.
      if (given_unread(from_column(work, 8), cond.seed)) return unread_line_error("SEEDVAL", l);
      if (!read_values(from_column(work, 8), cond.seed)) cond.seed = 0;
    } else if (key == "INITCON") {
      // Only the first three letters count: RAN leaves the default, and anything else, an empty
      // value included, asks for the configuration as given.
      if (adjustl(from_column(work, 8)).substr(0, 3) != "RAN") cond.initial_conf = 1;
    }
  }
  // A missing line and an unreadable one end here alike. Returning at once keeps the ALGOR_T
  // message from replacing this one.
  if (!temparm)
    return set_error(" => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal "
                     "num_temps num_therm)");
  if (!algor)
    set_error(" => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   "
              "num_therm)");
}

void Write_Anneal_Conditions(int unit, const Anneal_Conditions_Type& cond) {
  write_line(unit, "");
  write_line(unit, "     ====================================");
  write_line(unit, "     =  SIMULATED ANNEALING CONDITIONS  =");
  write_line(unit, "     ====================================");
  write_line(unit, "");
  write_line(unit, " =>               Cost Function name: " + trim(cond.cost_name));
  // A value too wide for its field widens it (wide_fixed), where it gave asterisks.
  write_line(unit, " =>              Initial Temperature: " + wide_fixed(cond.T_ini, 8, 3));
  write_line(unit, " =>                 Annealing Factor: " + wide_fixed(cond.anneal, 8, 3));
  write_line(unit, " =>   Maximum number of Temperatures: " + wide_integer(cond.num_temps, 4));
  write_line(unit, cond.nalgor == 0 || cond.nalgor == 1 ? " => Corana's variable step algorithm  "
                                                        : " => Const. step conventional algorithm ");
  write_line(unit, " =>  Number of Montecarlo cycles/Temp: " + wide_integer(cond.nm_cycl, 4));
  write_line(unit, " =>   Number of thermalization cycles: " + wide_integer(cond.num_therm, 4));
  // The threshold is listed only with several configurations.
  if (cond.num_conf < 2) {
    write_line(unit, " => Conventional SAnn single configuration ");
  } else {
    write_line(unit, " => Number of paralell configurations: " + wide_integer(cond.num_conf, 8));
    write_line(unit, " =>   Cost threshold for good configs: " + wide_fixed(cond.threshold, 8, 3));
  }
  if (cond.seed != 0)
    write_line(unit, " =>     Initial Seed selected by user: " + wide_integer(cond.seed, 8));
  else
    write_line(unit, " => Random Seed selected from system clock ");
  write_line(unit, cond.initial_conf != 0 ? " =>    Initial configuration as given  " : " =>    Initial random configuration ");
}

void Set_Anneal_State_Vector(int n, const latx::barray1<int>& bcond_in, const latx::barray2<float>& limits,
                             const latx::barray1<std::string>& names, const latx::barray1<float>& values,
                             Anneal_State_Vector_Type& vs, const latx::barray1<int>* codes) {
  if (too_many(n)) return;
  vs.value.fill(0.0f);
  vs.step.fill(0.0f);
  vs.cost = 0.0f;
  set_common(n, bcond_in, limits, names, values, vs, codes);
  // Row 3 of limits holds the steps. The same values also went into best_conf, so the starting
  // point is the best one known until a run finds another.
  for (int i = 1; i <= n; ++i) {
    vs.value(i) = values(i);
    vs.step(i) = limits(3, i);
  }
}

void Set_Anneal_Multi_State_Vector(int n, int nconf, const latx::barray1<int>& bcond_in,
                                   const latx::barray2<float>& limits, const latx::barray1<std::string>& names,
                                   const latx::barray1<float>& values, Anneal_Multi_State_Vector_Type& mvs,
                                   const latx::barray1<int>* codes) {
  if (too_many(n)) return;
  mvs.value.fill(0.0f);
  mvs.step.fill(0.0f);
  mvs.cost.fill(0.0f);
  mvs.sigma.fill(0.0f);
  set_common(n, bcond_in, limits, names, values, mvs, codes);
  // The number is kept as given, while only the first np_conf columns are filled. Code that loops
  // over configurations must limit it, as the listing does.
  mvs.num_conf = nconf;
  // Each configuration starts from the same values and steps.
  for (int j = 1; j <= std::min(nconf, np_conf); ++j)
    for (int i = 1; i <= n; ++i) {
      mvs.value(i, j) = values(i);
      mvs.step(i, j) = limits(3, i);
    }
}

void Write_Anneal_State_Vector(int unit, const Anneal_State_Vector_Type& vs, std::string_view title) {
  write_line(unit, "");
  write_line(unit, "     =================================================");
  write_line(unit, "     => SIMULATED ANNEALING STATE VECTOR: " + trim(title));
  write_line(unit, "     =================================================");
  write_line(unit, "");
  write_line(unit, "   Num    Name       Value     Low_lim    High_Lim    BCond      Step    Code   BestConf");
  // Names are stored right-adjusted, so adjustl must come before the cut to 8 characters;
  // otherwise "Scale" would show only its leading blanks.
  for (int i = 1; i <= vs.NPAR; ++i)
    // A boundary condition (any integer, periodic when not 0) too wide for its field widens it.
    write_line(unit, format_line("(i6,3x,a8,3f12.5)", i, fit_width(adjustl(vs.name(i)), 8), vs.value(i), vs.low_lim(i),
                                 vs.high_lim(i)) +
                         wide_integer(vs.bcond(i), 7) + format_line("(f12.5)", vs.step(i)) +
                         wide_integer(vs.code(i), 7) + format_line("(f12.5)", vs.best_conf(i)));
}

void Write_Anneal_Multi_State_Vector(int unit, const Anneal_Multi_State_Vector_Type& mvs, std::string_view title,
                                     const bool* show_costs) {
  // Limits the columns to those the arrays hold; a negative number lists none.
  const int nc = std::min(std::max(mvs.num_conf, 0), np_conf);
  write_line(unit, "");
  write_line(unit, "     =========================================================");
  write_line(unit, "     => SIMULATED ANNEALING MULTI-STATE VECTOR: " + trim(title));
  write_line(unit, "     =========================================================");
  write_line(unit, "");
  std::string header = "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf";
  // Each heading is 24 characters wide, as are the two f12.5 fields that stand below it in a row.
  for (int j = 1; j <= nc; ++j) header += format_line("(a,i2)", "      Value&Step Conf#", j);
  write_line(unit, header);
  for (int i = 1; i <= mvs.NPAR; ++i) {
    std::string row = format_line("(i6,3x,a12,2f12.5)", i, fit_width(adjustl(mvs.name(i)), 12), mvs.low_lim(i),
                                  mvs.high_lim(i)) +
                      wide_integer(mvs.bcond(i), 6) + wide_integer(mvs.code(i), 6) +
                      format_line("(f12.5)", mvs.best_conf(i));
    for (int j = 1; j <= nc; ++j) row += format_line("(2f12.5)", mvs.value(i, j), mvs.step(i, j));
    write_line(unit, row);
  }
  // Only the presence of the pointer decides; the value it points to is not read.
  if (!show_costs) return;
  write_line(unit, "");
  write_line(unit, "  ==> Cost Function values of the different configurations");
  write_line(unit, "");
  std::string costs;
  for (int j = 1; j <= nc; ++j) costs += format_line("(a,i2,a)", "      Cost#", j, ":") + wide_fixed(mvs.cost(j), 10, 4);
  write_line(unit, costs);
}

// The result of the check is dropped: callers learn of a refusal from Anneal_Error.
void Check_Anneal_Input(Anneal_Conditions_Type& cond, Anneal_State_Vector_Type& vs) { check_common(cond, vs); }

void Check_Anneal_Multi_Input(Anneal_Conditions_Type& cond, Anneal_Multi_State_Vector_Type& mvs) {
  check_common(cond, mvs);
}

void Apply_Boundary_Conditions(int n, latx::barray1<float>& v, const latx::barray1<float>& low,
                               const latx::barray1<float>& high, const latx::barray1<int>& bcond) {
  for (int i = 1; i <= n; ++i) {
    // A periodic parameter is moved by one range at most: between 0 and 1, 1.3 becomes 0.3, but
    // 2.5 would become 1.5. Values must therefore lie within one range of the limits on entry.
    if (bcond(i) != 0) {
      if (v(i) < low(i)) v(i) += high(i) - low(i);
      if (v(i) > high(i)) v(i) -= high(i) - low(i);
    } else {
      // Without periodicity the value stops at the nearer limit.
      v(i) = std::min(high(i), std::max(low(i), v(i)));
    }
  }
}

void Init_Random_Seed(std::span<const int> seeds) {
  std::array<int, latx_random_deviates::random_seed_count> state{};
  // The first seed alone decides: a 0 there selects the clock even if a second seed is given.
  if (seeds.empty() || seeds[0] == 0) {
    const runtime_system::date_time now = runtime_system::date_and_time();
    // The first number is the milliseconds since midnight, at most 86399999, which fits an int;
    // the second is built from year, month and day, so that the same time on another day seeds
    // differently.
    state = {now.values[4] * 3600000 + now.values[5] * 60000 + now.values[6] * 1000 + now.values[7],
             now.values[0] * 400 + now.values[1] * 31 + now.values[2]};
  } else {
    // A single seed is completed with 0, so the same seed gives the same state again.
    state = {seeds[0], seeds.size() > 1 ? seeds[1] : 0};
  }
  latx_random_deviates::put_random_seeds(state);
}

namespace {

// The local search over the first npar entries of x.
void random_direction_search(const Anneal_Cost_Proc& cost_proc, int npar, std::span<float> x, float& f,
                             std::span<const float> low_lim, std::span<const float> high_lim,
                             std::span<const int> bcond) {
  // The search steps from x along random unit directions. A lower cost is followed with doubled
  // steps, a failure tries the opposite way, and two failed directions halve the step. The limit
  // on evaluations is tested only after a failed step, so the count can go somewhat past it.
  constexpr int n_dir = 100;
  constexpr int max_evaluations = 10000;
  const std::size_t n = static_cast<std::size_t>(std::clamp(npar, 0, np_sav));
  std::array<float, np_sav> trial{};
  // The cost routine gets the whole of trial, so the entries of x beyond the first n must be there
  // too; the search never changes them.
  std::copy(x.begin(), x.begin() + std::min<std::size_t>(x.size(), np_sav), trial.begin());
  // The rule of Apply_Boundary_Conditions for a single value; the two must stay alike.
  const auto bounded = [&](std::size_t i, float v) {
    if (bcond[i] == 0) return std::min(high_lim[i], std::max(low_lim[i], v));
    if (v < low_lim[i]) v += high_lim[i] - low_lim[i];
    if (v > high_lim[i]) v -= high_lim[i] - low_lim[i];
    return v;
  };
  const auto evaluate = [&](const std::array<float, np_sav>& v) {
    float c = 0.0f;
    cost_proc(v, c);
    return c;
  };
  // What the caller passed in f is overwritten by the cost of the starting point, the value that
  // the first trial has to beat.
  cost_proc(std::span<const float>(x.data(), x.size()), f);
  float h = 0.001f;
  // Starts large so that the test of the relative gain cannot end the search before a step has
  // succeeded.
  float relative = 1.0f;
  int failures = 0;
  int evaluations = 0;
  latx::barray2<float> table(latx::bounds{1, static_cast<int>(std::max<std::size_t>(n, 1))}, latx::bounds{1, n_dir});
  std::array<float, np_sav> d{};
  // Past the end on purpose, so that the first pass fills the table.
  int m = n_dir + 1;
  for (;;) {
    if (m > n_dir) {
      // Each column is one direction. The order of these loops fixes which deviate goes where, so
      // swapping them changes the path for a given seed.
      for (std::size_t i = 1; i <= n; ++i)
        for (int k = 1; k <= n_dir; ++k) table(static_cast<int>(i), k) = latx_random_deviates::random_uniform();
      m = 1;
    }
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      // Centred on zero so that both signs occur. Deviates 0.8 and 0.1 give 0.3 and -0.4, s is
      // 0.25, and division by its root 0.5 gives the unit direction 0.6, -0.8.
      d[i] = table(static_cast<int>(i) + 1, m) - 0.5f;
      s += d[i] * d[i];
    }
    // Advanced before the test below, so that a direction of zero length, which cannot be
    // normalised, is passed over and not met again.
    ++m;
    if (s <= 0.0f) continue;
    for (std::size_t i = 0; i < n; ++i) d[i] /= std::sqrt(s);
    const auto try_step = [&] {
      // Each trial starts from x, the best point so far, and not from the previous trial.
      for (std::size_t i = 0; i < n; ++i) trial[i] = bounded(i, x[i] + h * d[i]);
      ++evaluations;
      return evaluate(trial);
    };
    float ft = try_step();
    // Written as a negation so that a cost that is not a number counts as a failure.
    if (!(ft < f)) {
      if (evaluations > max_evaluations) return;
      h = -h;
      ft = try_step();
      if (!(ft < f)) {
        if (evaluations > max_evaluations) return;
        // A direction fails once both signs have. Success does not reset the count. With no gain
        // at all, h falls from 0.001 below 1.0e-5 after seven halvings, that is after fourteen
        // directions.
        if (++failures == 2) {
          h *= 0.5f;
          failures = 0;
          if (relative < 1.0e-5f || std::fabs(h) < 1.0e-5f) return;
        }
        continue;
      }
    }
    do {
      // Only a trial with a lower cost gets here, so x and f always belong together and f never
      // rises. A fall from 10 to 8 gives a relative gain of 2/8 = 0.25.
      for (std::size_t i = 0; i < n; ++i) x[i] = trial[i];
      relative = (f - ft) / std::fabs(ft);
      h *= 2.0f;
      f = ft;
      ft = try_step();
    } while (ft < f);
    if (evaluations > max_evaluations) return;
    // Takes back the doubling that failed: after successes at 0.001 and 0.002 and a failure at
    // 0.004, the next direction starts with 0.002. The sign left by a reversed step is dropped.
    h = std::fabs(h) * 0.5f;
  }
}

}  // namespace

// Only NPAR is taken from the state vector; the limits and boundary conditions used are those
// passed in, not the vector's own. x and f return the best point and its cost.
void Local_Random_Search(const Anneal_Cost_Proc& cost_proc, const Anneal_State_Vector_Type& vs, std::span<float> x,
                         float& f, std::span<const float> low_lim, std::span<const float> high_lim,
                         std::span<const int> bcond) {
  random_direction_search(cost_proc, vs.NPAR, x, f, low_lim, high_lim, bcond);
}

void Local_Random_Search(const Anneal_Cost_Proc& cost_proc, const Anneal_Multi_State_Vector_Type& mvs,
                         std::span<float> x, float& f, std::span<const float> low_lim, std::span<const float> high_lim,
                         std::span<const int> bcond) {
  // Works on the single point x; the configurations held in mvs are neither read nor changed.
  random_direction_search(cost_proc, mvs.NPAR, x, f, low_lim, high_lim, bcond);
}

}  // namespace latx_simulated_annealing
