/*
 * Draws random trial values into the live model, scores each trial against the observed
 * intensities and keeps the lowest scores, phase by phase. Montecarlo_Search checks the settings
 * and the needed routines before search_phase changes the model. In search_phase, draw writes a
 * trial straight into the model, evaluate scores it, and Store_Solution_Values copies its values
 * out before the next draw replaces them. The steps share the work arrays: IANA and SHF link the
 * places of one parameter during a walk, FF carries intensities within a scoring. The best trial
 * is put back at the end, since the model then still holds the last one drawn.
 */
#include "montecarlo_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "best_configurations.h"
#include "control_model.h"
#include "crystal_structure_factors.h"
#include "extinction.h"
#include "latx_random_deviates.h"
#include "reflection_threads.h"
#include "run_control.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "search_common.h"
#include "work_arrays.h"

namespace montecarlo_search {

namespace cm = control_model;
namespace wa = work_arrays;
namespace sc = search_common;
namespace rm = run_messages;
using latx_math_3d::vec3;
using runtime_format::format_line;

namespace {

// Starting cost of each place in BEST_RF, far above a usual RF2 in percent, so that the first
// trials fill the places.
constexpr float Empty_Cost = 9.9999e24f;

struct Phase_Search {
  int p = 1, n = 1, offset = 0, nat = 0;
  int last = 0, first = 1, first_all = 1;
  float sum_obs = 0.0f;
  float scale_ratio = 1.0f;  // N of the last evaluation
};

void both(std::string_view text) {
  runtime_units::write_line(Listing_Unit, text);
  runtime_units::write_line(Summary_Unit, text);
}

// The bounds are tested first because NUMPAR may only be indexed inside them; number 0 marks a
// fixed place and is turned away here.
bool searched(int number) { return number >= 1 && number <= wa::NUMPAR.ubound(1) && wa::NUMPAR(number) != 0; }

// One random configuration over the atom and phase-slot places.
void draw(const Phase_Search& f) {
  // IANA marks the parameters already drawn in this trial. Without the reset, the first place of a
  // parameter would be taken for a later one and merely shifted by the old SHF.
  wa::IANA.fill(0);
  // Groups 3 is bits 0 and 1, atoms and phase slots; domain populations keep their values during
  // the trials.
  sc::Visit_Places(f.p, f.n, f.offset, f.nat, 3, [](float& value, int number, float multiplier) {
    if (!searched(number)) return;
    if (wa::IANA(number) == 0) {
      wa::IANA(number) = 1;
      const float r = latx_random_deviates::random_uniform();
      const float fresh = wa::VLIM1(number) + (wa::VLIM2(number) - wa::VLIM1(number)) * r;
      // The change must be taken before value is overwritten. With limits 2 and 6 and r = 0.25,
      // fresh is 3; an old value of 2.5 gives SHF = 0.5, and a later place with multiplier -1 then
      // moves by -0.5.
      wa::SHF(number) = fresh - value;
      value = fresh;
    } else {
      value += multiplier * wa::SHF(number);
    }
  });
}

// The tests go from special to general: Hel = 2 wins over Isy = -2, and both win over the
// chirality mixture. routine_available repeats this order, so a change here has to be made there
// too.
float magnetic_intensity(const Phase_Search& f, int i, const vec3<float>& H, float Ss) {
  const cm::Phase_Type& ph = cm::Phases(f.n);
  const sc::Search_Services_Type& s = sc::Services;
  const auto call = [&](sc::Sf_Routine R) {
    float r = 0.0f;
    // An absent routine contributes zero intensity instead of being called through a null pointer.
    if (R) R(f.p, i, f.n, ph.Nsym, f.nat, f.offset, ph.Cen, H, Ss, r);
    return r;
  };
  if (ph.Hel == 2) return call(s.Magnetic_Sf_Multi_Helix_Value);
  if (ph.Isy == -2) return call(s.Magnetic_Sf_Basis);
  if (ph.Chir_Flag == -1) {
    const float chiral = cm::Phase_Patterns(f.n, f.p).Prof_Par(39);
    // Prof_Par(39) is the fraction of the opposite chirality: at 0.25 the result is 0.75 of one
    // intensity plus 0.25 of the other.
    return (1.0f - chiral) * call(s.Magnetic_Structure_Factor) + chiral * call(s.Magnetic_Structure_Factor_Opposite);
  }
  return call(s.Magnetic_Structure_Factor);
}

float calculated_intensity(const Phase_Search& f, int i, const vec3<float>& H, float Ss) {
  const cm::Phase_Type& ph = cm::Phases(f.n);
  float I = 0.0f;
  switch (ph.Jbt) {
    case 0:
      crystal_structure_factors::Crystal_Structure_Factor(f.p, i, f.n, ph.Nsym, f.nat, f.offset, ph.Cen, H, Ss, I);
      break;
    case 4:
      if (sc::Services.Rigid_Body_Structure_Factor)
        sc::Services.Rigid_Body_Structure_Factor(f.p, i, f.n, ph.Nsym, f.nat, f.offset, ph.Cen, H, Ss, I);
      break;
    case 1:
    case -1:
      // The whole intensity is magnetic here, so the same value goes to the result and to the
      // magnetic slot.
      I = sc::Magnetic_Slot(f.p, i) = magnetic_intensity(f, i, H, Ss);
      break;
    case 5:
    case -5:
      if (sc::Services.Conical_Structure_Factor)
        sc::Services.Conical_Structure_Factor(f.p, i, f.n, ph.Nsym, f.nat, f.offset, ph.Cen,
                                              sc::Reflection_Integer_Indices(f.p, i), H, Ss, I);
      sc::Magnetic_Slot(f.p, i) = I;
      break;
    case 10:
    case -10:
      // A nonzero IHKL marks a reflection that is purely magnetic in this kind of phase; the
      // others start from the crystal intensity and may gain a magnetic part.
      if (wa::IHKL(i, f.p) != 0) {
        I = sc::Magnetic_Slot(f.p, i) = magnetic_intensity(f, i, H, Ss);
      } else {
        crystal_structure_factors::Crystal_Structure_Factor(f.p, i, f.n, ph.Nsym, f.nat, f.offset, ph.Cen, H, Ss, I);
        if (ph.MagMat > 0 && ph.Isy != 0 && ph.Nvk == 0) {
          float M = 0.0f;
          const sc::Sf_Routine R = ph.Isy == -2 ? sc::Services.Magnetic_Sf_Basis : sc::Services.Magnetic_Structure_Factor;
          if (R) R(f.p, i, f.n, ph.Nsym, f.nat, f.offset, ph.Cen, H, Ss, M);
          sc::Magnetic_Slot(f.p, i) = M;
          // The magnetic part is added to the total after being stored alone in its slot, so both
          // stay available.
          I += M;
        }
      }
      break;
    default:
      break;
  }
  return I;
}

// RF2 of the configuration in the model over reflections first..last.
float evaluate(Phase_Search& f, int first, float normaliser) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(f.n, f.p);
  const float rmub = kp.RMub;
  const cm::Phase_Type& ph = cm::Phases(f.n);
  // a crystal phase's values depend on the model alone: they may be computed first, on threads
  const bool computed = ph.Jbt == 0;
  // (and the trial moves no atom while its reflections are summed)
  std::optional<crystal_structure_factors::Fixed_Geometry_Pass> fixed;
  // The pass object lives until evaluate returns, so it covers the threaded loop and is gone
  // before the next draw moves atoms.
  if (computed) fixed.emplace();
  if (computed) {
    // The cast comes first so that the product is formed in long; the lower limits of 1 keep a
    // zero atom or operator count from cancelling the work estimate.
    const long terms = static_cast<long>(f.last - first + 1) * std::max(f.nat, 1) * std::max(ph.Nsym, 1);
    reflection_threads::For_Each_Reflection(first, f.last, terms, [&f](int i) {
      // Reflections with ICOD 0 are skipped in all three loops, so their FF is neither computed
      // nor read here.
      if (wa::ICOD(i, f.p) == 0) return;
      const vec3<float> H = sc::Reflection_Vector(f.p, f.n, i);
      wa::FF(i, f.p) = calculated_intensity(f, i, H, sc::Metric_Ss(f.p, f.n, H));
    });
  }
  double D = 0.0;
  // Reflections are stored from the top index downwards, so counting down follows file order. This
  // loop stays on the calling thread, also when FF was filled on several.
  for (int i = f.last; i >= first; --i) {
    if (wa::ICOD(i, f.p) == 0) continue;
    const vec3<float> H = sc::Reflection_Vector(f.p, f.n, i);
    const float Ss = sc::Metric_Ss(f.p, f.n, H);
    if (!computed) wa::FF(i, f.p) = calculated_intensity(f, i, H, Ss);
    // With Jtyp = -1 the wavelength belongs to the reflection; otherwise one value serves the
    // whole phase.
    const float lambda = kp.Jtyp == -1 ? wa::REFS(i, 5, f.p) : kp.Lambda_Sx;
    extinction::Extinction_Correction(f.p, i, f.n, H, Ss, lambda);
    D += kp.Prof_Par(sc::Scale_Slot(std::abs(wa::ICOD(i, f.p)))) * wa::FF(i, f.p) * wa::CORR(i, f.p);
  }
  // N has to be known before any difference is formed, which is why the sums take two passes. With
  // a normaliser of 200 and D = 50, N is 4.
  f.scale_ratio = cm::Job_Options.Nscalef != 0 ? static_cast<float>(normaliser / D) : 1.0f;
  double G = 0.0, U = 0.0;
  for (int i = f.last; i >= first; --i) {
    if (wa::ICOD(i, f.p) == 0) continue;
    G += f.scale_ratio * kp.Prof_Par(sc::Scale_Slot(std::abs(wa::ICOD(i, f.p)))) * wa::CORR(i, f.p) * wa::FF(i, f.p);
    if (wa::FOBS(i, f.p) >= rmub * wa::SIGM(i, f.p)) {
      // G holds everything calculated since the last observed reflection. If an unobserved one
      // gives 3 and the next, observed with FOBS = 8, gives 4, the term is |8 - 7| = 1. A
      // remainder after the last observed reflection adds nothing to U.
      U += std::abs(wa::FOBS(i, f.p) - G);
      G = 0.0;
    }
  }
  return static_cast<float>(100.0 * U / normaliser);  // not a number for an empty range
}

void show_solution_groups(int s, bool to_files) {
  std::string numbers, values;
  // For Nre = 10 this makes two groups, of 8 and 2 parameters. For Nre = 8 it also makes two, the
  // second being a pair of blank lines.
  for (int g = 1; g <= cm::Job_Options.Nre / 8 + 1; ++g) {
    sc::Solution_Group_Lines(g, s, numbers, values);
    if (to_files) numbers = "  " + numbers, values = "  " + values;
    rm::Put_Message(numbers);
    if (to_files) both(numbers);
    rm::Put_Message(values);
    if (to_files) both(values);
  }
}

void list_solutions(const Phase_Search& f) {
  const cm::Job_Options_Type& job = cm::Job_Options;
  rm::Put_Message(" ");
  const std::string text = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
  rm::Put_Message_Values(text, f.n, 0.0f, 1);
  for (int u : {Listing_Unit, Summary_Unit}) {
    runtime_units::write_line(u, "");
    runtime_units::write_line(u, format_line("(5x,a,i3)", "=> BEST STARTING CONFIGURATIONS FOR PHASE:", f.n));
    runtime_units::write_line(u, "");
  }
  std::string conf = " -> Configuration parameters (       reflections):";
  // The six characters from position 30 are the blanks just after the opening parenthesis.
  // Changing the text before them means changing this position; 120 reflections read as "(   120
  // reflections)".
  conf.replace(30, 6, format_line("(i6)", job.Num_Ref));
  conf.resize(80, ' ');
  rm::Put_Message(conf);
  both(conf);
  both("");
  for (int s = 1; s <= std::min(job.Nsolu, sc::NSOL); ++s) {
    rm::Put_Message(" ");
    const std::string line = format_line("(a,i2,a,f8.3,a)", " Sol#:", s, " RF2=", sc::BEST_RF(s), " :: ");
    rm::Put_Message(line);
    both("");
    both(line);
    show_solution_groups(s, true);
  }
}

// True when the search has a structure-factor routine for the kind of phase n.
bool routine_available(int n) {
  // This mirrors the choices of calculated_intensity and magnetic_intensity, where an absent
  // routine would silently count as zero. A chirality mixture needs both routines.
  const cm::Phase_Type& ph = cm::Phases(n);
  const sc::Search_Services_Type& s = sc::Services;
  const bool magnetic = ph.Hel == 2   ? s.Magnetic_Sf_Multi_Helix_Value != nullptr
                        : ph.Isy == -2 ? s.Magnetic_Sf_Basis != nullptr
                                       : s.Magnetic_Structure_Factor != nullptr &&
                                             (ph.Chir_Flag != -1 || s.Magnetic_Structure_Factor_Opposite != nullptr);
  switch (ph.Jbt) {
    case 0: return true;
    case 4: return s.Rigid_Body_Structure_Factor != nullptr;
    case 1:
    case -1:
    case 10:
    case -10: return magnetic;
    case 5:
    case -5: return s.Conical_Structure_Factor != nullptr;
    default: return false;
  }
}

void search_phase(int p, int n, const std::string& heading) {
  cm::Job_Options_Type& job = cm::Job_Options;
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(n, p);
  Phase_Search f;
  f.p = p, f.n = n, f.offset = cm::Atom_Offset(n), f.nat = cm::Phases(n).Nat;
  const sc::Reflection_Block block = sc::Phase_Reflection_Block(p, n);
  f.last = block.last, f.first_all = block.first_all;
  // Zero or too large a count means all of the phase's reflections. The settled count stays in the
  // job options, where list_solutions reads it and a later phase starts from it.
  if (job.Num_Ref == 0 || job.Num_Ref > kp.Nref_Int) job.Num_Ref = kp.Nref_Int;
  // The first reflections of the file have the highest indices: with last = 1000 and Num_Ref = 30
  // the trials use 971..1000.
  f.first = std::max(1, f.last - job.Num_Ref + 1);
  if (std::abs(kp.Irf) != 4) return;
  // The observed sum does not depend on the model, so one value serves all trials of the phase.
  f.sum_obs = sc::Observed_Sum(p, f.first, f.last, kp.RMub);
  const int nsolu = std::min(job.Nsolu, sc::NSOL);
  for (int s = 1; s <= nsolu; ++s) sc::BEST_RF(s) = Empty_Cost;
  int kept = 0;
  for (int t = 1; t <= job.Nconfg; ++t) {
    job.Cycle_Number = t;
    draw(f);
    const float rf2 = evaluate(f, f.first, f.sum_obs);
    int s = 0;
    // BEST_RF is ascending, so the first larger cost marks the place. With 5, 8, 12 kept, a trial
    // of 7 takes place 2. An equal cost goes behind the earlier one, and a NaN compares false
    // everywhere and is dropped.
    for (int q = 1; q <= nsolu; ++q)
      if (sc::BEST_RF(q) > rf2) {
        s = q;
        break;
      }
    if (s == 0) continue;
    // The heading is repeated before the 1st, 5th, 9th and so on of the kept trials.
    if (kept++ % 4 == 0) {
      rm::Put_Message(" ");
      rm::Put_Message(heading);
      rm::Put_Message(" ");
    }
    rm::Put_Message(" ");
    rm::Put_Message(format_line("(a,i2,a,f8.3)", " => RF2-Factor for the best", s, "th solution: ", rf2));
    // Room is made first, since writing place s before the shift would lose the solution held
    // there. The values are then read from the model, which must still hold this trial.
    sc::Shift_Solutions_Down(s, nsolu);
    sc::BEST_RF(s) = rf2;
    sc::Store_Solution_Values(p, n, f.offset, f.nat, s);
    if (t != 1) rm::Put_Message_Values(" -> Parameters of configuration no.: ", t, 0.0f, 1);
    show_solution_groups(s, false);
  }
  sc::Apply_Solution(p, n, f.offset, f.nat, 1, sc::All_Places);
  list_solutions(f);
  ++job.Cycle_Number;
  // This evaluation must follow Apply_Solution and also renews scale_ratio, now over the full
  // block with SumF2 as normaliser.
  const float rf2 = evaluate(f, f.first_all, kp.SumF2);
  rm::Put_Message(" ");
  rm::Put_Message(format_line("(a,f8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
  rm::Put_Message(" ");
  // The trials applied N without touching the model; here it is multiplied into the slots that
  // Scale_Slot gives for scale numbers 0 to 6.
  if (job.Nscalef != 0)
    for (int slot : {1, 2, 3, 4, 5, 12}) kp.Prof_Par(slot) *= f.scale_ratio;
}

}  // namespace

void Montecarlo_Search(int pattern) {
  cm::Job_Options_Type& job = cm::Job_Options;
  // Nsolu is cut to the capacity of the store before it is used as a loop limit or column number.
  if (job.Nsolu > sc::NSOL) {
    rm::Put_Message(format_line("(a,i6,a,i3)", " => Nsolu =", job.Nsolu, " reduced to", sc::NSOL));
    job.Nsolu = sc::NSOL;
  }
  if (job.Nconfg < 1 || job.Nsolu < 1)
    rm::Stop_Warning(" => Montecarlo search: Nconfg and Nsolu must be at least 1", 1);
  for (int n = 1; n <= job.Nph; ++n)
    if (std::abs(cm::Phase_Patterns(n, pattern).Irf) == 4 && !routine_available(n))
      rm::Stop_Warning(" => No structure-factor routine for the search of phase " + std::to_string(n) +
                           " (Jbt = " + std::to_string(cm::Phases(n).Jbt) + ")",
                       1);
  // Seeding happens once, so the phases draw from one continuing sequence and the trials of a
  // later phase depend on how many draws came before.
  run_control::Set_Random_Seed(cm::Search.Seed_Table);
  const std::string heading = job.Cry == -2 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                            : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  for (int n = 1; n <= job.Nph; ++n) search_phase(pattern, n, heading);
  best_configurations::Write_Best_Configurations(pattern);
}

}  // namespace montecarlo_search
