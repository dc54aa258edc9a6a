/*
 * Lowers a cost by random parameter moves that are accepted less readily as a temperature falls.
 * Control runs from Simulated_Annealing to search_phase, which repeats cycle_of_moves and
 * switch_moves within a temperature and leaves statistics, step changes and the stop decision to
 * end_of_temperature. A Work object carries the accepted values and their cost, but the cost
 * function is not given those values: a trial is applied to the shared control model first and
 * undone there on rejection, so Work::x and the model have to change together. The model, work
 * arrays and file units are global, so one search must finish before another begins.
 */
#include "simulated_annealing.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "annealing_cost.h"
#include "best_configurations.h"
#include "control_model.h"
#include "control_reader.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_random_deviates.h"
#include "latx_string_utilities.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "search_common.h"
#include "search_parameters.h"
#include "structure_frames.h"
#include "work_arrays.h"

namespace simulated_annealing {

namespace cm = control_model;
namespace wa = work_arrays;
namespace sc = search_common;
namespace sp = search_parameters;
namespace lsu = latx_string_utilities;
namespace rm = run_messages;
using runtime_format::format_line;

namespace {

// Tied to the format (i4,51f10.4): a line of CODE.anl has 5 statistics before the parameters, and
// 5 + 46 = 51.
constexpr int File_Columns = 46;  // search parameters in the lines of CODE.anl and CODE.cfg

// The state of one search over one phase.
struct Work {
  // p is the pattern, n the phase, offset the phase's atom offset and nre the number of search
  // parameters.
  int p = 1, n = 1, offset = 0, nre = 0;
  // The search cost covers reflections first..last; first_all..last is the whole block of the
  // phase, used for the final evaluation.
  int last = 0, first = 1, first_all = 1;
  float sum_obs = 0.0f;
  // Search parameter k sits at index k - 1. x is the accepted state, y the trial, s the largest
  // move either way, c the strength of the step adjustment; sum_x and sum_x2 gather the counted
  // cycles and yield the mean v and the spread sigma.
  std::vector<float> x, y, s, c, sum_x, sum_x2, v, sigma;
  std::vector<int> accepted;
  float T = 0.0f, E = 0.0f, E_best = 0.0f;
  int NT = 1;
  // Trial configurations evaluated in this phase, whether accepted or not; it restarts at 0 after
  // the starting configuration has been stored.
  int configuration = 0;
};

// Set once accepted switches become too rare; from then on switch_moves returns at once, until
// Simulated_Annealing clears it for a new run.
bool switch_off = false;
std::string label = "<R-factor(F2)> ";

float uniform() { return latx_random_deviates::random_uniform(); }
// Limits are stored by parameter number, so k goes through ILI first; VX, DVX and JPOUT are
// indexed by k itself.
float range(int k) { return wa::VLIM2(wa::ILI(k)) - wa::VLIM1(wa::ILI(k)); }
// Marks parameters that random_start does not draw in the ordinary way: they are domain
// populations if the phase has a domain set, and otherwise keep their current value.
bool flagged(int k) { return wa::VX(k) > 0.01f; }
std::string name8(int k) { return lsu::fit_width(wa::NAMPAR(wa::ILI(k)), 8); }

// One line to the listing and the summary.
void both(std::string_view text) {
  runtime_units::write_line(Listing_Unit, text);
  runtime_units::write_line(Summary_Unit, text);
}
// Shown as a message and written to the listing and the summary.
void shown_and_written(std::string_view text) {
  rm::Put_Message(text);
  both(text);
}

// The lines of parameter group g: names, numbers and the values.
std::string group_names(int g, int nre) {
  std::string text = "  ";
  for (int k = 8 * g - 7; k <= std::min(8 * g, nre); ++k) text += " " + name8(k);
  return text;
}
std::string group_numbers(int g, int nre) {
  std::string text = "  ";
  for (int k = 8 * g - 7; k <= std::min(8 * g, nre); ++k) text += format_line("(i9)", wa::ILI(k));
  return text;
}
template <class Value>
std::string group_values(int g, int nre, Value value) {
  std::string text = "  ";
  for (int k = 8 * g - 7; k <= std::min(8 * g, nre); ++k) text += format_line("(f9.4)", value(k));
  return text;
}

// Names of the first 46 parameters for the headings of the files.
std::string file_names(int nre) {
  std::string text;
  for (int k = 1; k <= std::min(nre, File_Columns); ++k) text += "  " + name8(k);
  return text;
}

void open_files(int p) {
  const std::string code = lsu::trim(run_files::codfil);
  const std::string title = "! Simulated Anneling Run from Quarvel 2000";
  runtime_units::open(Anl_Unit, code + ".anl", {.status = "unknown", .action = "write"});
  runtime_units::open(Cfg_Unit, code + ".cfg", {.status = "unknown", .action = "write"});
  runtime_units::write_line(Anl_Unit, title);
  runtime_units::write_line(Cfg_Unit, title);
  if (cm::Patterns(p).Ls2 == 6) runtime_units::open(Snl_Unit, code + ".snl", {.status = "unknown", .action = "write"});
}

void close_files() {
  // CODE.snl is opened just for Ls2 = 6, hence the test before closing.
  for (int u : {Anl_Unit, Cfg_Unit, Snl_Unit})
    if (runtime_units::unit_opened(u)) runtime_units::close(u);
}

void phase_headings(const Work& w) {
  const cm::Phase_Type& ph = cm::Phases(w.n);
  runtime_units::write_line(Anl_Unit, "! " + lsu::fit_width(ph.Phase_Name, 30));
  runtime_units::write_line(Anl_Unit,
                            "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + file_names(w.nre));
  runtime_units::write_line(Cfg_Unit, "! NT    Temp   R-optimum" + file_names(w.nre));
  if (cm::Patterns(w.p).Ls2 != 6) return;
  const int u = Snl_Unit;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(w.n, w.p);
  // A title that begins with "COMM" is shown from its fifth character, as everywhere else.
  const std::string& title = cm::Head.Title;
  runtime_units::write_line(u, "   Quarvel Simulated Annealing for: " +
                                   lsu::trim(title.starts_with("COMM") ? title.substr(4) : title));
  // An upper bound, since the schedule can stop early. The cap keeps the number inside i4: 60
  // temperatures of 200 cycles give 12000, written as 9999.
  runtime_io::write_formatted(u, "(a,i4)", "NFRAMES ", std::min(cm::Search.NumTemps * cm::Job_Options.Nconfg, 9999));
  runtime_io::write_formatted(u, "(a,6f12.7)", "CELL ", std::span<const float>(&kp.Cell_Par(1), 6));
  runtime_io::write_formatted(u, "(a,a)", "LATT ", ph.Space_Group.Latt_Symb);
  const int jbt = std::abs(ph.Jbt);
  if (ph.Jbt == 0 || ph.Jbt == 4) {
    runtime_units::write_line(u, "Crystal Structure ");
  } else if (jbt == 1 || jbt == 5) {
    runtime_units::write_line(u, "Magnetic Structure ");
    runtime_io::write_formatted(u, "(a,i3)", "VECK ", std::abs(ph.Nvk));
    // The index is written with i1, so at most nine vectors are listed.
    for (int j = 1; j <= std::min(std::abs(ph.Nvk), 9); ++j)
      runtime_io::write_formatted(u, "(a,i1,a,3f9.5)", "Vk_", j, " ", ph.PVK(j, 1), ph.PVK(j, 2), ph.PVK(j, 3));
  }
}

// The frame of the cycle in CODE.snl and the structure in simann.tdw.
void cycle_structures(const Work& w) {
  const cm::Phase_Type& ph = cm::Phases(w.n);
  const int ls2 = cm::Patterns(w.p).Ls2, jbt = std::abs(ph.Jbt);
  if (ls2 == 6) {
    if (ph.Jbt == 0 || ph.Jbt == 4) {
      runtime_units::write_line(Snl_Unit, "   ");
      latx::barray2<float> orbit(3, 2 * cm::Max_Sym_Ops);
      for (int a = w.offset + 1; a <= w.offset + ph.Nat; ++a) {
        const cm::Atom_Type& atom = cm::Atoms(a);
        // Only the first crystal-structure frame names its atoms; later frames get 16 blanks,
        // which keeps the line width the same.
        const std::string tag = structure_frames::First_Frame_Labels
                                    ? lsu::fit_width(lsu::fit_width(atom.Typ, 4) + "  " + lsu::fit_width(atom.Atom, 6), 16)
                                    : std::string(16, ' ');
        int mult = 0;
        latx_crystallographic_symmetry::get_orbit({atom.Atom_Par(1), atom.Atom_Par(2), atom.Atom_Par(3)},
                                                  ph.Space_Group, mult, orbit);
        for (int m = 1; m <= mult; ++m)
          runtime_io::write_formatted(Snl_Unit, "(3f14.8,10x,a)", orbit(1, m), orbit(2, m), orbit(3, m), tag);
      }
      structure_frames::First_Frame_Labels = false;
    } else if (jbt == 1 || jbt == 5 || jbt == 10) {
      structure_frames::Write_Moment_Frames(w.n, w.offset, Snl_Unit);
    }
  }
  if (ls2 != 4 && ls2 != 5) return;
  // The viewer file's mode follows the phase kind: 0 for Jbt 0 or 4, -1 for |Jbt| 1 or 5, -10 for
  // |Jbt| 10. |Jbt| 6 passes through because it has its own writer below; other kinds produce no
  // file.
  int mode = 0;
  if (ph.Jbt == 0 || ph.Jbt == 4) mode = 0;
  else if (jbt == 1 || jbt == 5) mode = -1;
  else if (jbt == 10) mode = -10;
  else if (jbt != 6) return;
  // The viewer writer is an optional service; without it the file is not even opened, except for
  // |Jbt| 6, which does not use it.
  if (jbt != 6 && !sc::Services.Write_Viewer_File) return;
  if (runtime_units::open(Tdw_Unit, "simann.tdw", {.status = "replace", .action = "write"}) != 0)
    return run_messages::Output_Not_Written(" => Error opening the file: simann.tdw", "simann.tdw");
  if (jbt == 6)
    structure_frames::Write_Current_Structure(w.n);
  else
    sc::Services.Write_Viewer_File(w.n, w.offset, Tdw_Unit, mode);
  runtime_units::close(Tdw_Unit);
}

// The cost over the search range, or with all the phase's reflections over first_all..last.
float cost_of(Work& w, bool all_reflections = false) {
  float cost = 0.0f;
  if (all_reflections)
    annealing_cost::Annealing_Cost(w.p, w.n, w.offset, w.last, w.first_all, cm::Phase_Patterns(w.n, w.p).SumF2, cost);
  else
    annealing_cost::Annealing_Cost(w.p, w.n, w.offset, w.last, w.first, w.sum_obs, cost);
  ++Cost_Evaluations;
  return cost;
}

// Draws a starting state and writes it into the model. Domain populations are drawn first and the
// other parameters after them; changing that order changes the start obtained from a given seed.
void random_start(Work& w) {
  const int nre = w.nre;
  if (cm::Mag_Domain_Type* set = sc::Domain_Set(w.n)) {
    std::vector<float> L;
    std::vector<int> which;
    int last_flagged = 0;
    for (int k = 1; k <= nre; ++k)
      if (flagged(k)) {
        L.push_back(wa::VLIM1(wa::ILI(k)) + uniform() * range(k));
        which.push_back(k);
        last_flagged = k;
      }
    // the last domain's population: drawn between the limits of the last flagged parameter, 1 without one
    L.push_back(last_flagged ? wa::VLIM1(wa::ILI(last_flagged)) + uniform() * range(last_flagged) : 1.0f);
    float total = 0.0f;
    for (float l : L) total += l;
    // Scales the populations to a sum of 1: draws of 0.2 and 0.6 with 0.4 for the last domain
    // total 1.2 and become 0.167, 0.5 and 0.333. A zero total is left as it is, which avoids a
    // division by zero.
    if (total != 0.0f)
      for (float& l : L) l /= total;
    for (std::size_t j = 0; j < which.size(); ++j) {
      const int k = which[j];
      w.x[k - 1] = L[j];
      // One parameter may stand for several populations, so its value goes to each slot whose code
      // carries its number.
      for (int d = 1; d <= set->N_Dom; ++d)
        for (int c = 1; c <= 2; ++c)
          if (static_cast<int>(set->Pop_Lcode(c, d)) == wa::ILI(k)) set->Pop(c, d) = L[j];
    }
    if (set->N_Dom >= 1) set->Pop(set->Chiral ? 2 : 1, set->N_Dom) = L.back();
  }
  for (int k = 1; k <= nre; ++k) {
    if (!flagged(k))
      w.x[k - 1] = wa::VLIM1(wa::ILI(k)) + uniform() * range(k);
    else if (!sc::Domain_Set(w.n))
      w.x[k - 1] = sp::First_Occurrence_Value(w.p, w.n, w.offset, k);  // kept at its current value
    // Flagged domain parameters already have their x from the block above. Writing x to the model
    // here is what makes the first cost belong to this state.
    sp::Set_First_Occurrence(w.p, w.n, w.offset, k, w.x[k - 1]);
  }
}

void initial_messages(const Work& w) {
  rm::Put_Message(" ");
  const std::string title = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  rm::Put_Message(title);
  both("");
  both(title);
  both("");
  rm::Put_Message(" ");
  shown_and_written(format_line("(a,f8.2)", " => Initial configuration cost: ", w.E));
  shown_and_written(" => Initial configuration state vector: ");
  for (int g = 1; g <= w.nre / 8 + 1; ++g) {
    shown_and_written(group_names(g, w.nre));
    shown_and_written(group_numbers(g, w.nre));
    shown_and_written(group_values(g, w.nre, [&](int k) { return w.x[k - 1]; }));
  }
}

// Metropolis test of the change dE at temperature T.
bool accepted_move(float dE, float T) {
  if (dE <= 0.0f) return true;
  const float a = T > 0.0f ? dE / T : 89.0f;
  const float P = a > 88.7228f ? 0.0f : std::exp(-a);
  return !(uniform() >= P);
}

// Sums over the accepted moves of the counted cycles at one temperature. A includes accepted
// switches, A_s counts the switches alone. last_dE is the latest change tried, even a rejected
// one, and stands in for the means when A is 0.
struct Temperature_Sums {
  int A = 0, A_s = 0;
  double cost = 0, abs_dE = 0, dE = 0, dE2 = 0;
  float last_dE = 0.0f;
  void add(float E, float d) { ++A, cost += E, abs_dE += std::abs(d), dE += d, dE2 += d * d; }
};

// The state is not passed along, so this must run while the model still holds the configuration
// whose cost is E. The strict comparison keeps the earlier of two equal solutions.
void keep_if_best(Work& w, float E) {
  if (E < w.E_best) {
    w.E_best = E;
    sp::Store_Solution(w.p, 1, w.configuration, w.n, w.offset, cm::Phases(w.n).Nat, E, 0);
  }
}

// Tries one move per parameter in order, each starting from the state left by the one before.
// Cycles up to NumThCyc change the state and can set a new best, but stay out of the statistics.
void cycle_of_moves(Work& w, int l, Temperature_Sums& t) {
  const int nre = w.nre;
  const bool counted = l > cm::Search.NumThCyc;
  for (int k = 1; k <= nre; ++k) {
    const float lo = wa::VLIM1(wa::ILI(k)), hi = wa::VLIM2(wa::ILI(k));
    float trial = w.x[k - 1] + (2.0f * uniform() - 1.0f) * w.s[k - 1];
    // With JPOUT set the limits act as a period: for 0..1, a trial of 1.08 becomes 0.08. One shift
    // is enough while the step does not exceed the range. Without JPOUT the trial stops at the
    // limit, here 1.0.
    if (wa::JPOUT(k) != 0) {
      if (trial < lo) trial += range(k);
      if (trial > hi) trial -= range(k);
    } else {
      trial = std::min(std::max(trial, lo), hi);
    }
    w.y[k - 1] = trial;
    float d = trial - w.x[k - 1];
    // A true result means the trial has to be taken from d again, so that y agrees with the shift
    // the model received.
    if (sp::Apply_Parameter_Shift(w.p, w.n, k, d)) w.y[k - 1] = w.x[k - 1] + d;
    ++cm::Job_Options.Cycle_Number;
    const float E1 = cost_of(w);
    ++w.configuration;
    const float dE = E1 - w.E;
    t.last_dE = dE;
    if (!accepted_move(dE, w.T)) {
      // Undoes the shift with d as it stands after the call above, not with the difference first
      // proposed; otherwise the model would drift away from x.
      float back = -d;
      sp::Apply_Parameter_Shift(w.p, w.n, k, back, true);
      continue;
    }
    w.E = E1;
    w.x[k - 1] = w.y[k - 1];
    keep_if_best(w, E1);
    if (counted) {
      t.add(E1, dE);
      ++w.accepted[k - 1];
    }
  }
}

// Gives the listed Real_Imag switches a random 0 or 1 under the same acceptance test as the
// parameters. The model is the sole holder of these switches, so a rejection restores the kept
// value directly.
void switch_moves(Work& w, int l, Temperature_Sums& t) {
  const cm::Job_Options_Type& job = cm::Job_Options;
  if (job.Var_Real_Imag <= 0 || switch_off) return;
  cm::Phase_Type& ph = cm::Phases(w.n);
  for (int j = 1; j <= std::min(job.Var_Real_Imag, 12); ++j) {
    const int m = job.Var_Real_Imag_List(j);
    // An index outside the basis functions is passed over before a random number is drawn or a
    // cost evaluated.
    if (m < 1 || m > cm::Max_Basis_Functions) continue;
    const int kept = ph.Real_Imag(m);
    ph.Real_Imag(m) = uniform() < 0.5f ? 0 : 1;
    ++cm::Job_Options.Cycle_Number;
    const float E1 = cost_of(w);
    ++w.configuration;
    const float dE = E1 - w.E;
    t.last_dE = dE;
    if (!accepted_move(dE, w.T)) {
      ph.Real_Imag(m) = kept;
      continue;
    }
    w.E = E1;
    keep_if_best(w, E1);
    if (l > cm::Search.NumThCyc) {
      t.add(E1, dE);
      ++t.A_s;
    }
  }
}

// The statistics, listing and stop tests at the end of a temperature; true when the schedule stops.
bool end_of_temperature(Work& w, const Temperature_Sums& t) {
  const cm::Search_Type& sa = cm::Search;
  const int nre = w.nre;
  // Number of counted cycles. check_settings demands Nconfg > NumThCyc and nre >= 1, which keeps
  // the divisions by M, moves and nre defined.
  const int M = cm::Job_Options.Nconfg - sa.NumThCyc;
  const float moves = static_cast<float>(M) * static_cast<float>(nre);
  // With 20 counted cycles and 10 parameters, moves is 200, so 50 accepted moves give 25 %. On the
  // same base, fewer than 10 accepted switches turn switching off.
  const float acc = 100.0f * static_cast<float>(t.A) / moves;
  if (100.0f * static_cast<float>(t.A_s) / moves < 5.0f) switch_off = true;
  float mean_R = w.E, mean_abs = std::abs(t.last_dE), mean_dE = t.last_dE, mean_dE2 = t.last_dE * t.last_dE;
  if (t.A > 0) {
    mean_R = static_cast<float>(t.cost / t.A);
    mean_abs = static_cast<float>(t.abs_dE / t.A);
    mean_dE = static_cast<float>(t.dE / t.A);
    mean_dE2 = static_cast<float>(t.dE2 / t.A);
  }
  // Variance of the accepted cost changes divided by T squared; 0 is reported at T = 0.
  const float Cp = w.T != 0.0f ? (mean_dE2 - mean_dE * mean_dE) / (w.T * w.T) : 0.0f;
  float mean_step = 0.0f;
  for (int k = 1; k <= nre; ++k) {
    const float v = w.sum_x[k - 1] / static_cast<float>(M);
    w.v[k - 1] = v;
    // Rounding can make the difference slightly negative for a parameter that hardly moved, hence
    // the absolute value before the root. Counted values 0.2 and 0.4 give a mean of 0.3 and
    // sqrt(0.10 - 0.09) = 0.1.
    w.sigma[k - 1] = std::sqrt(std::abs(w.sum_x2[k - 1] / static_cast<float>(M) - v * v));
    wa::VALX(wa::ILI(k)) = v;
    wa::SVALX(wa::ILI(k)) = w.sigma[k - 1];
    mean_step += w.s[k - 1];
  }
  mean_step /= static_cast<float>(nre);

  std::vector<float> row{w.T, mean_R, acc, mean_step, Cp};
  for (int k = 1; k <= std::min(nre, File_Columns); ++k) row.push_back(w.v[k - 1]);
  runtime_io::write_formatted(Anl_Unit, "(i4,51f10.4)", w.NT, std::span<const float>(row));
  const std::string head = format_line("(a,i4,4(a,f8.4))", " => NT:", w.NT, " Temp:", w.T, " (%Acc):", acc,
                                       "  <Step>:", mean_step, "  " + label + ":", mean_R);
  rm::Put_Message(head);
  both("");
  both(head);
  both(format_line("(a,f10.4,a,g14.5,a,i10)", "   Abs|R-F|:", mean_abs, "     Cp:", Cp, "     Num-RF-Evaluations: ",
                   w.configuration));
  both(" => Average value of parameters, sigmas and steps:");
  for (int g = 1; g <= nre / 8 + 1; ++g) {
    both(group_names(g, nre));
    both(group_numbers(g, nre));
    both(group_values(g, nre, [&](int k) { return w.v[k - 1]; }));
    both(group_values(g, nre, [&](int k) { return w.sigma[k - 1]; }));
    both(group_values(g, nre, [&](int k) { return w.s[k - 1]; }));
  }
  // This extra call with "plot" bypasses cost_of, so it is not counted and its cost is dropped. It
  // runs before NT advances, so the plot gets the number of the temperature just finished.
  if (cm::Patterns(w.p).Ls2 == 4) {
    float unused = 0.0f;
    annealing_cost::Annealing_Cost(w.p, w.n, w.offset, w.last, w.first, w.sum_obs, unused, "plot");
    if (sc::Services.Refresh_Pattern_Plot) sc::Services.Refresh_Pattern_Plot(w.NT);
  }
  // Stopping here or at the next test leaves the steps as they were used at this temperature, and
  // those are the steps search_phase hands back.
  if (acc - sa.Accept <= 0.0f) return true;
  if (sa.NAlgor == 0 || sa.NAlgor == 1) {
    if (sa.Accept > mean_step) return true;
    for (int k = 1; k <= nre; ++k) {
      const float rho = static_cast<float>(w.accepted[k - 1]) / static_cast<float>(M);
      float& s = w.s[k - 1];
      // With c = 2, a ratio of 0.8 doubles the step (1 + 2 * 0.2 / 0.4 = 2) and 0.2 halves it;
      // between 0.4 and 0.6 it is unchanged.
      if (rho > 0.6f) s *= 1.0f + w.c[k - 1] * (rho - 0.6f) / 0.4f;
      else if (rho < 0.4f) s /= 1.0f + w.c[k - 1] * (0.4f - rho) / 0.4f;
      s = std::min(s, range(k));
    }
  }
  // Brings the populations in the model back to a sum of 1 before the next temperature, since
  // single moves shift them one at a time.
  if (cm::Mag_Domain_Type* set = sc::Domain_Set(w.n)) {
    float total = 0.0f;
    for (int d = 1; d <= set->N_Dom; ++d) total += set->Pop(1, d) + set->Pop(2, d);
    if (total != 0.0f)
      for (int d = 1; d <= set->N_Dom; ++d) set->Pop(1, d) /= total, set->Pop(2, d) /= total;
  }
  std::fill(w.accepted.begin(), w.accepted.end(), 0);
  ++w.NT;
  // NT has already advanced: with NumTemps = 30 the schedule ends when NT reaches 31, after 30
  // temperatures.
  return w.NT > sa.NumTemps;
}

void best_listing(const Work& w) {
  const int nre = w.nre;
  rm::Put_Message(" ");
  const std::string text = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
  rm::Put_Message_Values(text, w.n, 0.0f, 1);
  for (int u : {Listing_Unit, Summary_Unit}) runtime_io::write_formatted(u, "(/,5x,a,i3,/)", text, w.n);
  std::string conf = " -> Configuration parameters (       reflections):";
  // Position 30 is just behind the opening bracket; six of the seven blanks there are overwritten
  // and one stays before the word. Changing the text means changing this position.
  conf.replace(30, 6, format_line("(i6)", cm::Job_Options.Num_Ref));
  rm::Put_Message(conf);
  for (int u : {Listing_Unit, Summary_Unit}) runtime_io::write_formatted(u, "(a,/)", conf);
  const std::string lab = lsu::trim(label);
  for (int s = 1; s <= std::min(cm::Job_Options.Nsolu, sc::NSOL); ++s) {
    rm::Put_Message("   ");
    rm::Put_Message(format_line("(a,i2,a,f8.3,a)", " Sol#:", s, " " + lab + ": ", sc::BEST_RF(s), " :: "));
    for (int u : {Summary_Unit, Listing_Unit})
      runtime_io::write_formatted(u, "(/,a,i2,a,f8.3,a)", " Sol#:", s, " " + lab + ": ", sc::BEST_RF(s), " :: ");
    for (int g = 1; g <= nre / 8 + 1; ++g) {
      shown_and_written(group_names(g, nre));
      shown_and_written(group_numbers(g, nre));
      shown_and_written(group_values(g, nre, [&](int k) { return wa::SOLUC(wa::ILI(k), s); }));
    }
  }
}

void profile_table() {
  const std::string dashes(92, '-');
  runtime_io::write_formatted(Listing_Unit, "(/,/,a)", dashes);
  runtime_units::write_line(Listing_Unit,
                            "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  runtime_io::write_formatted(Listing_Unit, "(a,/,/)", dashes);
  const auto& points = control_reader::Spr_Group;
  for (std::size_t g = 0; g < points.size(); ++g) {
    // V3 is added to both the observed and the calculated value, so the two remain comparable: V1
    // = 120, a calculated 115 and V3 = 30 print as 150, 145 and 30. A point without a calculated
    // value counts as 0 and prints V3 alone.
    const float b = points[g].V3;
    const float yc = g < annealing_cost::Profile_Ycalc.size() ? annealing_cost::Profile_Ycalc[g] : 0.0f;
    runtime_io::write_formatted(Listing_Unit, "(4f14.5)", points[g].V5, points[g].V1 + b, yc + b, b);
  }
}

// The search of phase n; its final steps go to steps.
void search_phase(int p, int n, int nre, std::vector<float>& steps) {
  cm::Job_Options_Type& job = cm::Job_Options;
  const cm::Search_Type& sa = cm::Search;
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(n, p);
  Work w;
  w.p = p, w.n = n, w.nre = nre;
  w.offset = cm::Atom_Offset(n);
  const sc::Reflection_Block block = sc::Phase_Reflection_Block(p, n);
  w.last = block.last, w.first_all = block.first_all;
  phase_headings(w);
  annealing_cost::Annealing_Form_Factor_Table(p, n, w.offset, w.first_all, w.last);
  // Zero or too large a number means the phase's full count. The search takes the end of the
  // block: last = 500 and Num_Ref = 100 give 401..500.
  if (job.Num_Ref == 0 || job.Num_Ref > kp.Nref_Int) job.Num_Ref = kp.Nref_Int;
  w.first = w.last - job.Num_Ref + 1;
  job.Cycle_Number = 0;
  w.sum_obs = sc::Observed_Sum(p, w.first, w.last, kp.RMub);
  // Clears the costs of the solution slots, so that those of a phase searched earlier do not
  // compete with this one.
  for (int s = 1; s <= std::min(std::max(job.Nsolu, 1), sc::NSOL); ++s) sc::BEST_RF(s) = sc::No_Solution_Cost;
  const auto size = static_cast<std::size_t>(nre);
  w.x.assign(size, 0.0f), w.y.assign(size, 0.0f), w.s.assign(size, 0.0f), w.c.assign(size, 2.0f);
  w.sum_x.assign(size, 0.0f), w.sum_x2.assign(size, 0.0f), w.v.assign(size, 0.0f), w.sigma.assign(size, 0.0f);
  w.accepted.assign(size, 0);
  // With NAlgor 0 an unflagged parameter starts with its full range as step; in the other cases
  // the step comes from DVX.
  for (int k = 1; k <= nre; ++k)
    w.s[k - 1] = sa.NAlgor != 0 || flagged(k) ? wa::DVX(k) : range(k);
  if (sa.InitConf == 1) {
    for (int k = 1; k <= nre; ++k) w.x[k - 1] = sp::First_Occurrence_Value(p, n, w.offset, k);
  } else {
    random_start(w);
  }
  w.y = w.x;
  sp::Build_Occurrence_Lists(p, n, w.offset);
  job.Cycle_Number = 1;
  w.E = cost_of(w);
  w.E_best = w.E;
  // Storing the start as a solution guarantees a best configuration to apply even if no trial
  // improves on it.
  sp::Store_Solution(p, 1, 1, n, w.offset, cm::Phases(n).Nat, w.E, 0);
  initial_messages(w);

  // Divided in advance because the loop multiplies first. NT = 1 then sets T_ini exactly, which
  // also covers Anneal = 0. T_ini = 10 and Anneal = 0.9 run 10, 9, 8.1.
  w.T = sa.Anneal != 0.0f ? sa.T_ini / sa.Anneal : sa.T_ini;
  w.NT = 1;
  w.configuration = 0;
  while (true) {
    w.T *= sa.Anneal;
    if (w.NT == 1) w.T = sa.T_ini;
    std::fill(w.sum_x.begin(), w.sum_x.end(), 0.0f);
    std::fill(w.sum_x2.begin(), w.sum_x2.end(), 0.0f);
    Temperature_Sums t;
    for (int l = 1; l <= job.Nconfg; ++l) {
      cycle_of_moves(w, l, t);
      std::vector<float> row{w.T, w.E};
      for (int k = 1; k <= std::min(nre, File_Columns); ++k) row.push_back(w.x[k - 1]);
      runtime_io::write_formatted(Cfg_Unit, "(i4,51f10.4)", w.NT, std::span<const float>(row));
      cycle_structures(w);
      if (l > sa.NumThCyc)
        for (int k = 1; k <= nre; ++k) w.sum_x[k - 1] += w.x[k - 1], w.sum_x2[k - 1] += w.x[k - 1] * w.x[k - 1];
      // Comes after the cycle's line, frame and sums, so an accepted switch first shows in the
      // output of the following cycle.
      switch_moves(w, l, t);
    }
    if (end_of_temperature(w, t)) break;
  }

  // The model still holds the last accepted state, which need not be the best, so the best is put
  // back before the final cost becomes R_Bragg.
  sp::Apply_Best_Solution(p, n, w.offset, cm::Phases(n).Nat);
  ++job.Cycle_Number;
  const float E_final = cost_of(w, true);
  kp.R_Bragg = E_final;
  best_listing(w);
  if (cm::Phases(n).Jbt < 0 && sc::Services.List_Fourier_Components)
    sc::Services.List_Fourier_Components(p, n, w.offset);
  steps = w.s;
}

// Settings under which the schedule cannot run stop the run; too many kept solutions are reduced.
void check_settings(int p, int nre) {
  cm::Job_Options_Type& job = cm::Job_Options;
  if (job.Nsolu > sc::NSOL) {
    rm::Put_Message(format_line("(a,i6,a,i3)", " => Nsolu =", job.Nsolu, " reduced to", sc::NSOL));
    job.Nsolu = sc::NSOL;
  }
  if (nre < 1 || nre > wa::ILI.ubound(1))
    rm::Stop_Warning(format_line("(a,i6)", " => Simulated Annealing: wrong number of parameters:", nre), 1);
  if (job.Nconfg <= cm::Search.NumThCyc)
    rm::Stop_Warning(" => Simulated Annealing: NCyclM must be larger than NumThCyc (no counted cycle)", 1);
  for (int n = 1; n <= job.Nph; ++n) {
    std::string text;
    if (std::abs(cm::Phase_Patterns(n, p).Irf) == 4 && !annealing_cost::Cost_Routine_Available(p, n, text))
      rm::Stop_Warning(text, 1);
  }
}

}  // namespace

void Simulated_Annealing(int pattern, int Nre) {
  const int p = pattern;
  cm::Job_Options_Type& job = cm::Job_Options;
  check_settings(p, Nre);
  Cost_Evaluations = 0;
  run_control::Set_Random_Seed(cm::Search.Seed_Table);
  switch_off = false;
  structure_frames::Reset_Moment_Frames();
  label = cm::Patterns(p).Ipr == -1 || cm::Patterns(p).Ipr == -2 ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
  open_files(p);
  std::vector<float> steps;
  for (int n = 1; n <= job.Nph; ++n) {
    // The labels are 15 characters wide; cutting this one to 15 drops its closing bracket and
    // keeps the listing columns in place. The Accept_Neg label below takes precedence.
    if (cm::Phase_Patterns(n, p).Itypdata == 2) label = std::string("<R-factor(Flip)>").substr(0, 15);
    if (cm::Search.Accept_Neg) label = "<Chi-squared>  ";
    if (std::abs(cm::Phase_Patterns(n, p).Irf) != 4) continue;
    search_phase(p, n, Nre, steps);
  }
  // steps holds those of the last phase searched; if no phase was searched it is empty and DVX
  // stays unchanged.
  for (std::size_t k = 0; k < steps.size(); ++k) wa::DVX(static_cast<int>(k) + 1) = steps[k];
  close_files();
  best_configurations::Write_Best_Configurations(p);
  if (cm::Patterns(p).Ipr == -1 || cm::Patterns(p).Ipr == -2) profile_table();
}

}  // namespace simulated_annealing
