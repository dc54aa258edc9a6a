/*
 * Drives the refinement cycle by cycle: it clears the normal equations, calculates the powder
 * patterns and integrated intensities that fill them, solves for the shifts, reports, and tests
 * for convergence. The steps communicate through shared state: VX and RJAC hold the normal
 * equations before the solution and the shifts and covariances after it, while lsq_state holds
 * Chi2, the current cycle and the point counts of each pattern. Backgrounds, counts and the order
 * of reflections must therefore be prepared before the point loops, and the shared sums flushed or
 * absorbed before the solution.
 */
#include "lsq_cycles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control_model.h"
#include "control_writer.h"
#include "crystal_structure_factors.h"
#include "cycle_report.h"
#include "lsq_agreement.h"
#include "lsq_background.h"
#include "lsq_restraints.h"
#include "lsq_solver.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "profile_calculation.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace lsq_cycles {

namespace {

using control_model::Head;
using control_model::Job_Options;
using control_model::Patterns;
using control_model::Phases;
using run_messages::Put_Message;
using run_messages::Put_Message_Values;
using runtime_io::write_formatted;

constexpr int Listing = 7;

bool in_use(int p) { return Head.Patt_Flag(p) != 0; }
int npatt() { return run_dimensions::NUM_PATT; }
bool integrated_run() { return Job_Options.Int_Phases != 0 || Job_Options.Cry == 4; }

// A string of blanks only becomes empty: find_last_not_of then returns npos, and adding 1 wraps it
// to 0, so everything is erased.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The point loop of one powder pattern.
void calculate_pattern(int p, bool& negative_width_run) {
  Put_Message_Values(" Calculation for pattern:", p, 0.0f, 1);
  bool neg_gaussian = false, neg_lorentzian = false;
  // Without an installed chooser the routines are all null, and the whole point loop below is
  // skipped.
  const Profile_Routines routines = Choose_Profile_Routines ? Choose_Profile_Routines(p) : Profile_Routines{};
  profile_arrays::Formed_Peaks(p).ready = false;
  if (routines.Point_Profile && routines.Reflection_Profile) {
    // The cycle reads no point's derivatives: its normal equations may take
    // the reflection route.
    profile_arrays::Reflection_Route_Allowed = true;
    // The first reflection whose profile has not yet been set up in this pass. If the first point
    // takes reflections 1 to 5, these five are prepared and next becomes 6; a following point with
    // 3 to 7 prepares only 6 and 7.
    int next = 1;
    // The constant-wavelength and time-of-flight point routines keep the
    // peak values they form for the cycle's Bragg R-factors.
    const auto point = routines.Point_Profile;
    const bool cw = Patterns(p).Uni == 0 && (point == profile_calculation::Point_Profile_Cw ||
                                             point == profile_calculation::Point_Profile_Cw_Opt ||
                                             point == profile_calculation::Point_Profile_Cw_Opt_Tch);
    const bool tof = Patterns(p).Uni == 1 && point == profile_calculation::Point_Profile_Tof;
    profile_arrays::Begin_Formed_Peaks(p, cw || tof);
    const bool shared = profile_calculation::Shared_Pass_Possible(p, routines.Point_Profile);
    // The shared pass does the work of the loop below and returns its own counts. npts is then set
    // to 0, so that no point is calculated or counted twice.
    if (shared) {
      const auto counts = profile_calculation::Shared_Pattern_Pass(p, routines.Reflection_Profile,
                                                                   routines.Point_Profile, neg_gaussian, neg_lorentzian);
      lsq_state::Pattern_Nused(p) += counts.used;
      lsq_state::Pattern_Nfit(p) += counts.fitted;
    }
    // The pattern's columns and the point's contributing reflections taken
    // once for the loop; the points used and fitted counted apart.
    const int npts = shared ? 0 : Patterns(p).NPTS;
    const float* const txv = npts > 0 ? &work_arrays::TXV(1, p) : nullptr;
    const std::int64_t* const kr = npts > 0 ? &work_arrays::KR(1, p) : nullptr;
    int& first_refl = profile_arrays::FirstRefl(p);
    int& last_refl = profile_arrays::LastRefl(p);
    const bool all_points = profile_arrays::AllPoints(p);
    int used = 0, fitted = 0;
    for (int i = 1; i <= npts; ++i) {
      const float x = txv[i - 1];
      const std::int64_t k = kr[i - 1];
      // Excluded points are left out before the counting, so they enter neither used nor fitted.
      if (profile_arrays::Kr_Excluded(k)) continue;
      ++used;
      const int first = profile_arrays::Kr_First(k), last = profile_arrays::Kr_Last(k);
      // These are references to the pattern's shared entries: the range has to be stored before
      // Point_Profile is called for the point.
      first_refl = first;
      last_refl = last;
      if (first != 0 && last != 0) {
        ++fitted;
        if (last >= next) {
          for (int j = next; j <= last; ++j) routines.Reflection_Profile(j, p, neg_gaussian, neg_lorentzian);
          next = std::max(next, last + 1);
        }
        // Runs after the loop above has prepared every reflection up to last, since the point's
        // sum needs them.
        routines.Point_Profile(i, p, x);
      } else if (all_points) {
        // A point that no reflection reaches is evaluated only when the pattern's evaluate flag is
        // set. It counts as used but not as fitted, so it does not add to the degrees of freedom
        // in Global_Chi2.
        routines.Point_Profile(i, p, x);
      }
    }
    lsq_state::Pattern_Nused(p) += used;
    lsq_state::Pattern_Nfit(p) += fitted;
    // The pending equations are flushed while the reflection route is still allowed; the flag is
    // then taken back so that it holds for this loop alone.
    profile_arrays::Flush_Normal_Equations();
    profile_arrays::Reflection_Route_Allowed = false;
    profile_arrays::End_Formed_Peaks(p);
  }
  lsq_state::Absorb_Work_Equations();
  const char* check = " The program continue ... but check FWHM parameters next run!";
  if (neg_gaussian) {
    Put_Message_Values(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
    Put_Message(check);
    // Set but not cleared here, so one bad width in any cycle is enough to bring up the closing
    // advice of Refinement_Cycles.
    negative_width_run = true;
  }
  if (neg_lorentzian) {
    Put_Message_Values(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
    Put_Message(check);
    negative_width_run = true;
  }
}

// Prepares all powder patterns for calculate_pattern, which adds to the counts cleared here and
// needs the reflections in order. The ordering is done in cycle 1, and repeated in later cycles
// only when Ias is 1; the background is offered for recomputation each time, as its coefficients
// may have been shifted.
void calculate_powder_patterns(int cycle) {
  for (int p = 1; p <= npatt(); ++p) {
    if (!in_use(p) || Patterns(p).Int) continue;
    if (Job_Options.Ias == 1 || cycle == 1) {
      const Profile_Routines r = Choose_Profile_Routines ? Choose_Profile_Routines(p) : Profile_Routines{};
      if (r.Order_Contributing_Reflections) r.Order_Contributing_Reflections(p, Patterns(p).NPTS);
    }
  }
  for (int p = 1; p <= npatt(); ++p) {
    if (!in_use(p) || Patterns(p).Int) continue;
    lsq_state::Pattern_Nused(p) = 0;
    lsq_state::Pattern_Nfit(p) = 0;
    lsq_background::Compute_Background(p);
  }
}

// Handles integrated data, or with Cry 4 a simulation that forms no intensities for the
// refinement. The routines are optional hooks: a null one is passed over. The sums are absorbed
// once, after the last pattern.
void calculate_intensities(int npar) {
  for (int p = 1; p <= npatt(); ++p) {
    if (!in_use(p)) continue;
    if (Job_Options.Cry == 4) {
      const bool flipping = control_model::Sxtal.itypd == 2;
      Put_Message(flipping ? " Simulation of flipping ratios" : " Simulation of single crystal intensities");
      if (Intensity_Calculation.Simulate) Intensity_Calculation.Simulate(p, flipping);
      continue;
    }
    if (Head.Single_Layout)
      Put_Message(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
    if (Intensity_Calculation.Intensities)
      Intensity_Calculation.Intensities(p, npar, Patterns(p).Uni == 10, Job_Options.Dom_Present);
  }
  lsq_state::Absorb_Work_Equations();
}

// Profile matching starts from the intensities that the observed profile
// gives with the starting parameters, whatever the intensities (and the
// scale) that it was given: before the first cycle the patterns that hold a
// profile-matching phase are calculated and apportioned a few times, so that
// the first cycle does not fit the profile to intensities of no meaning.
void start_profile_matching(int npar, bool& negative_width_run) {
  constexpr int Passes = 3;
  std::vector<int> patterns;
  for (int p = 1; p <= npatt(); ++p)
    if (in_use(p) && !Patterns(p).Int && lsq_agreement::Has_Profile_Matching(p)) patterns.push_back(p);
  if (patterns.empty()) return;
  Put_Message(" => Profile matching: intensities apportioned from the observed profile before the first cycle");
  lsq_state::Icyc = 1;
  for (int pass = 1; pass <= Passes; ++pass) {
    // Each pass starts as a cycle does, with the moments and positions marked as not done and the
    // equations emptied. The equations formed here are not solved; only the apportioned
    // intensities are meant to carry over.
    control_model::Calc.MOM_DONE.fill(0);
    control_model::Calc.POS_DONE.fill(0);
    lsq_state::Begin_Normal_Equations(npar);
    profile_arrays::Clear_Normal_Equations();
    // The argument 1 makes every pass order the reflections again, and the counts restart at zero,
    // so three passes do not triple the number of points.
    calculate_powder_patterns(1);
    for (const int p : patterns) {
      calculate_pattern(p, negative_width_run);
      // Apportioning follows the calculation because it shares the observed profile out by the
      // calculated one; the next pass then starts from the improved intensities.
      lsq_agreement::Apportion_Matching_Intensities(p);
    }
  }
}

// Structure-viewer files of every phase after a cycle.
void write_viewer_files() {
  // Writes one file per phase on unit 130 + k, except that a phase of Jbt 1 or 5 named by an
  // earlier phase's link text goes into that phase's file. The last argument of the hook tells the
  // cases apart: the host's number for a linked phase, -1 for an unlinked one, -10 for Jbt 10 and
  // 0 otherwise.
  if (!Shell.Write_Viewer_File) return;
  const std::string code = trimmed(run_files::codfil);
  const int nph = Job_Options.Nph;
  for (int k = 1; k <= nph; ++k) {
    const int offset = control_model::Atom_Offset(k);
    const int jbt = std::abs(Phases(k).Jbt);
    int mode = 0;
    if (jbt == 1 || jbt == 5) {
      // The blank after a single digit keeps phase 1 from matching a link to phase 12: it looks
      // for "magph1 ", which "magph12" does not contain.
      const std::string link = "magph" + runtime_format::format_line(k < 10 ? "(I1,' ')" : "(I2)", k);
      int host = 0;
      // Only earlier phases are searched, since the host's unit must already be open when the
      // linked phase is written to it. The first match wins.
      for (int j = 1; j < k && host == 0; ++j)
        if (Phases(j).Phase_Name.find(link) != std::string::npos) host = j;
      if (host != 0) {
        Shell.Write_Viewer_File(k, offset, 130 + host, host);
        continue;
      }
      mode = -1;
    } else if (jbt == 10) {
      mode = -10;
    }
    const std::string name = code + runtime_format::format_line(k < 10 ? "(I1)" : "(I2)", k) + ".tdw";
    runtime_units::open_options options;
    options.status = "replace";
    if (runtime_units::open(130 + k, name, options) == 0) Shell.Write_Viewer_File(k, offset, 130 + k, mode);
  }
  // The units are closed only after the last phase, because a later linked phase may still write
  // to its host's file. Units that failed to open are passed over.
  for (int k = 1; k <= nph; ++k)
    if (runtime_units::unit_opened(130 + k)) runtime_units::close(130 + k);
}

std::string parameter_name(int n) {
  // A parameter beyond the end of the name table gets an empty name instead of an access out of
  // range.
  return trimmed(work_arrays::NAMPAR.size() >= static_cast<std::size_t>(n) ? work_arrays::NAMPAR(n) : "");
}

std::string parameter_text(int n) {
  return runtime_format::format_line("(A,I5,A)", "parameter no.:", n, " -> ") + parameter_name(n);
}

// Stops the refinement at a value that is not a finite number, naming it.
bool not_finite(int cycle, const std::string& what) {
  write_formatted(Listing, "(A,I3,A,A)", " ==> Not a finite number at cycle no.:", cycle, ": ", what);
  Put_Message_Values(" ==> Not a finite number at cycle no.:", cycle, 0.0f, 1);
  Put_Message(" ==> " + what);
  run_messages::Stop_Warning(" Values that are not finite numbers!! ", 0);
  // The result is false in every case, so a caller can stop and report in one return statement.
  return false;
}

// Serves twice: before the inversion it tests the vector and the diagonal of the normal matrix,
// after it the shift and the variance of parameter n.
bool finite_equation(int n) { return std::isfinite(work_arrays::VX(n)) && std::isfinite(work_arrays::RJAC(n, n)); }

// The Chi2 and the normal equations of the cycle are finite numbers; else
// the first culprit is named: a calculated pattern, or a refined parameter.
bool finite_cycle(int cycle, int npar) {
  // Global_Chi2 must have run first, as the residuals read here are those it has just formed. A
  // pattern is named only if its own residual is not finite; otherwise the global Chi2 is blamed.
  if (!std::isfinite(lsq_state::Chi2)) {
    for (int p = 1; p <= npatt(); ++p)
      if (in_use(p) && !Patterns(p).Int && !std::isfinite(lsq_state::Stats_All(p).Residual))
        return not_finite(cycle, runtime_format::format_line("(A,I3,A)", "the calculated profile of pattern", p,
                                                             " (check the starting values of its phases)"));
    return not_finite(cycle, "the global Chi2 (check the starting values of the phases)");
  }
  for (int n = 1; n <= npar; ++n)
    if (!finite_equation(n)) return not_finite(cycle, "the normal equations of " + parameter_text(n));
  return true;
}

// Steps of the solution: false when the cycle must abort.
bool solve(int cycle, int npar, float& chi2_first, std::vector<float>& shift_prev) {
  using lsq_state::Chi2;
  if (npar >= 1) Put_Message(" Solving L.S. equations...");
  Chi2 = Global_Chi2(cycle, 0, npar, false);
  if (!finite_cycle(cycle, npar)) return false;
  if (cycle == 1) {
    // A previous Chi2 near zero counts as not given, and the first one of this run takes its
    // place.
    if (Head.Chi2_Previous < 1.0e-4f) Head.Chi2_Previous = Chi2;
    chi2_first = Chi2;
    lsq_state::Chi2_First_Cycle = Chi2;
  } else if (Chi2 > 5000.0f * chi2_first) {
    // Divergence is measured against the first cycle and not the one before: a run that began with
    // Chi2 = 4 stops above 20000.
    write_formatted(Listing, "(A,I3,/,A,/,A)", " ==> Strong DIVERGENCE!!, at cycle no.:", cycle,
                    "  -> Please, fix some parameters in order to determine the origin of divergence",
                    "  -> Check wrong box constraints, 0-initial values, etc");
    write_formatted(Listing, "(A,G14.3)", " => Chi2_Previous: ", chi2_first);
    write_formatted(Listing, "(A,G14.3)", " => Chi2__Current: ", Chi2);
    Put_Message_Values("==> Strong DIVERGENCE!!, at cycle no.:", cycle, 0.0f, 1);
    Put_Message("==> Please, fix some parameters in order to determine the origin of divergence");
    Put_Message("==> Check wrong box constraints, 0-initial values, etc");
    run_messages::Stop_Warning(" Unrecoverable divergence!! ", 0);
    Put_Message(" WARNING: Abnormal end, final calculations and writing...");
    return false;
  }
  // The order matters for the listings: with Mat 3 the matrix is listed after the soft restraints
  // and again after the linear ones, so the two listings show what the linear restraints change.
  if (Job_Options.Restraints_Present) lsq_restraints::Soft_Restraints(Chi2);
  if (Job_Options.Mat == 3) {
    constexpr std::string_view heading = " => LSQ matrix and vector before applying restraints and inversion at cycle:";
    // this heading is also shown on the screen
    write_formatted(run_messages::Screen_Unit, "(/,A,I5,/)", heading, cycle);
    lsq_solver::List_Normal_Matrix(3, cycle, heading);
  }
  if (Job_Options.NLI >= 1) lsq_restraints::Linear_Restraints(Chi2);
  if (Job_Options.Mat == 2) lsq_solver::List_Normal_Matrix(2, cycle, " => Diagonal of LSQ matrix before inversion at cycle:");
  if (Job_Options.Mat == 3) lsq_solver::List_Normal_Matrix(3, cycle, " => LSQ matrix and vector before inversion at cycle:");
  // With nothing to refine, Chi2 and the restraints have still been evaluated, and that counts as
  // success.
  if (npar < 1) return true;
  // A parameter that makes the matrix singular by itself is looked for before the inversion, so
  // that it can be named; dependence among several parameters shows only when the inversion fails.
  if (const int i = lsq_solver::Singular_Parameter(npar); i != 0) {
    const std::string name = work_arrays::NAMPAR.size() >= static_cast<std::size_t>(i) ? work_arrays::NAMPAR(i) : "";
    write_formatted(Listing, "(A,I5,A,A)", " ==> Singular matrix!!, problem with parameter no.:", i, " ->", name);
    Put_Message_Values(" ==> Singular matrix!!, problem with " + trimmed(name) + " no.:", i, 0.0f, 1);
    run_messages::Stop_Warning(" Singular Matrix!! ", 0);
    return false;
  }
  if (!lsq_solver::Invert_Normal_Matrix(npar, lsq_state::Cond_Number)) {
    write_formatted(Listing, "(A)", " ==> Singular matrix!!, fix some parameters!");
    Put_Message(" Singular matrix!!, fix some parameters!");
    const std::vector<int> dependent = lsq_solver::Dependent_Parameters(npar);
    if (!dependent.empty()) {
      write_formatted(Listing, "(A)", " ==> These parameters depend on one another:");
      std::string names;
      for (const int i : dependent) {
        write_formatted(Listing, "(A,A)", "     ", parameter_text(i));
        names += (names.empty() ? "" : ", ") + parameter_name(i);
      }
      Put_Message(" ==> These parameters depend on one another: " + names);
    }
    run_messages::Stop_Warning(" Singular Matrix!! ", 0);
    return false;
  }
  // The inverse becomes the covariance matrix when multiplied by Chi2, but it is never scaled
  // down: Chi2 = 3 multiplies the variances by 3, while Chi2 = 0.5 leaves them as they are.
  const float factor = std::max(1.0f, Chi2);
  for (int k = 1; k <= npar; ++k)
    for (int i = 1; i <= npar; ++i) work_arrays::RJAC(i, k) *= factor;
  // shift_prev lives in Refinement_Cycles and carries the damping history from one cycle to the
  // next.
  lsq_solver::Damp_Shifts(npar, shift_prev);
  for (int n = 1; n <= npar; ++n)
    if (!finite_equation(n)) return not_finite(cycle, "the shift or the deviation of " + parameter_text(n));
  return true;
}

}  // namespace

Profile_Routines Profile_Calculation_Routines(int p) {
  namespace pc = profile_calculation;
  // Widths come before the ordering, which depends on how far each reflection reaches. The number
  // of points is part of the hook's signature and is not used here.
  const auto order = [](int pattern, int) {
    pc::Reflection_Widths(pattern);
    pc::Order_Contributing_Reflections(pattern);
  };
  const auto& pat = Patterns(p);
  // Uni decides first and CalcMode matters only for the remaining patterns: 1 or 5 takes the Opt
  // pair, 10 and above the Tch pair, and anything else the general pair. calculate_pattern
  // compares these function pointers to decide whether peaks are kept, so a new point routine has
  // to be considered there too.
  if (pat.Uni == 1) return {order, pc::Reflection_Profile_Tof, pc::Point_Profile_Tof};
  if (pat.Uni == 2) return {order, pc::Reflection_Profile_Edx, pc::Point_Profile_Edx};
  if (pat.CalcMode == 1 || pat.CalcMode == 5) return {order, pc::Reflection_Profile_Cw_Opt, pc::Point_Profile_Cw_Opt};
  if (pat.CalcMode >= 10) return {order, pc::Reflection_Profile_Cw_Opt_Tch, pc::Point_Profile_Cw_Opt_Tch};
  return {order, pc::Reflection_Profile_Cw, pc::Point_Profile_Cw};
}

// Besides returning the weighted sum over patterns, this refreshes the statistics of each pattern
// and stores the sum in lsq_state::Chi2. Integrated patterns add the values of their phases;
// powder patterns add their residual divided by their degrees of freedom.
float Global_Chi2(int cycle, int conv_code, int npar, bool final_pass) {
  float chi2 = 0.0f;
  lsq_state::Chi2_Sum = 0.0f;
  const int cry = Job_Options.Cry;
  for (int p = 1; p <= npatt(); ++p) {
    if (!in_use(p)) continue;
    const auto& pat = Patterns(p);
    if (cry != 0 && !pat.Int && !Head.Single_Layout) continue;
    const float weight = Head.W_PAT(p);
    if (pat.Int) {
      float pattern_chi2 = 0.0f;
      for (int j = 1; j <= Job_Options.Nph; ++j) {
        const auto& pp = control_model::Phase_Patterns(j, p);
        if (pp.Cont == 0) continue;
        float phase_chi2 = 0.0f;
        if (Intensity_Calculation.R_Factors)
          phase_chi2 = Intensity_Calculation.R_Factors(p, j, final_pass ? -2 : 2, cycle, pat.Uni == 10);
        // R_Factors is called for every contributing phase, but only those with Irf of magnitude 4
        // enter Chi2.
        if (std::abs(pp.Irf) == 4) chi2 += weight * phase_chi2, pattern_chi2 += phase_chi2;
      }
      // the chi-square of the pattern, which the plot's legend gives
      lsq_state::Stats_All(p).Pattern_Chi2 = pattern_chi2;
      continue;
    }
    if (cry != 0) continue;
    if (final_pass) lsq_state::Chi2 = chi2;
    lsq_agreement::Agreement_Sums(p, cycle, conv_code);
    const float residual = lsq_state::Stats_All(p).Residual;
    lsq_state::Chi2_Sum += weight * residual;
    // a pattern with no more points than parameters keeps one degree of freedom
    const int freedom = std::max(std::abs(lsq_state::Pattern_Nfit(p) - npar / std::max(npatt(), 1)), 1);
    // The parameters are shared equally among all patterns by integer division: with 1000 fitted
    // points, 25 parameters and 2 patterns, the residual is divided by 1000 - 12 = 988.
    chi2 += weight * residual / static_cast<float>(freedom);
  }
  lsq_state::Chi2 = chi2;
  return chi2;
}

// Sets abort_flag to 1 when the solution fails or Chi2 diverges, and otherwise leaves it
// untouched, so the caller has to initialise it. An abort returns at once, without the closing
// plot and messages.
void Refinement_Cycles(int& abort_flag, int npar) {
  const std::string control_line = " Control file *.pcr: " + trimmed(run_files::codfil);
  std::vector<std::string> pattern_lines(static_cast<std::size_t>(npatt()) + 1);
  lsq_background::Set_Background_Flags();
  for (int p = 1; p <= npatt(); ++p) {
    if (!in_use(p)) continue;
    std::string file = run_files::Data_File_Name.size() >= static_cast<std::size_t>(p)
                           ? trimmed(run_files::Data_File_Name(p)) + trimmed(run_files::Data_File_Ext(p))
                           : "";
    if (file.empty()) file = " ";
    pattern_lines[p] = runtime_format::format_line("(A,I3,2X,A)", " Pattern: ", p, file);
  }
  std::vector<float> shift_prev(static_cast<std::size_t>(std::max(npar, 0)), 0.0f);
  bool negative_width_run = false;
  // Placeholders larger than any real Chi2; solve replaces chi2_first in cycle 1, before a later
  // cycle compares with it.
  float chi2_first = 1.0e38f, chi2_previous = 1.0e38f;
  // NCY 0 refines nothing: one calculation at the values of the control
  // file, whose solution gives their standard deviations, and their listing
  // as the final pass gives it after convergence, without a shift
  const int ncy = Job_Options.NCY;
  const bool no_shift = ncy < 1;
  const int cycles = std::max(ncy, 1);
  const int job = Patterns(1).Job;
  const bool refinement = job == -1 || job == 0 || job == 1 || job == 4;
  const int ls2 = Patterns(1).Ls2;

  // The structure-factor sums kept in a cycle serve the next one: the last
  // cycle takes back those kept before and keeps no new ones.
  struct New_Sums_Kept {
    // A destructor does this so that the early returns of an aborted run also switch the keeping
    // back on.
    ~New_Sums_Kept() { crystal_structure_factors::Keep_New_Sums(true); }
  } restore;
  Cycle_Limit_Reached = false;
  bool ended = false;  // by convergence, a finish request or a calculation without refinement
  if (Job_Options.Cry == 0 && refinement) start_profile_matching(npar, negative_width_run);
  control_writer::Clear_Standard_Deviations();
  // the linear restraints at the starting values, which a run without a
  // solved cycle (a calculation) writes back
  lsq_restraints::Linear_Restraint_Values(lsq_state::Chi2);
  lsq_state::Last_Cycle = 0;
  // the listing of the values and deviations of the last cycle, unshifted
  const auto final_pass = [&](int cycle) {
    // With the shifts at zero the report lists the values as they stand, while RJAC still holds
    // the covariances for the deviations. Icyc is set to the last cycle, which marks an early
    // convergence as the end of the run.
    for (int n = 1; n <= npar; ++n) work_arrays::VX(n) = 0.0f;
    lsq_state::Icyc = cycles;
    if (Job_Options.Cry == 0) Global_Chi2(cycle, 123, npar, true);
    lsq_report::Cycle_Report(cycle, 123);
  };
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    lsq_state::Last_Cycle = cycle;
    crystal_structure_factors::Keep_New_Sums(cycle < cycles);
    // the structure factors set the moments and displaced positions of each phase up once a cycle
    control_model::Calc.MOM_DONE.fill(0);
    control_model::Calc.POS_DONE.fill(0);
    lsq_state::Icyc = cycle;
    // the rigid groups, molecules and form-factor objects are set up once a cycle, the listings in cycle 1
    control_model::Job_Options.Cycle_Number = cycle;
    Put_Message("   ");
    Put_Message_Values(" ===================>>> CYCLE:", lsq_state::Icyc, 0.0f, 1);
    Put_Message("   ");
    Put_Message(control_line);
    for (int p = 1; p <= npatt(); ++p)
      if (in_use(p)) Put_Message(pattern_lines[p]);
    lsq_state::Begin_Normal_Equations(npar);
    profile_arrays::Clear_Normal_Equations();
    for (int n = 1; n <= npar; ++n) {
      // After a solved cycle these arrays hold its shifts and covariances, which must not mix with
      // the new sums.
      work_arrays::VX(n) = 0.0f;
      for (int m = 1; m <= npar; ++m) work_arrays::RJAC(m, n) = 0.0f;
    }
    if (Job_Options.Cry == 0) {
      // Must precede the loop below, which adds to the counts cleared here and uses the
      // backgrounds computed here.
      calculate_powder_patterns(cycle);
      Put_Message(" Calculation of Yi for all points + Normal Matrix & Vector...");
      for (int p = 1; p <= npatt(); ++p)
        if (in_use(p) && !Patterns(p).Int) calculate_pattern(p, negative_width_run);
    }
    if (integrated_run()) calculate_intensities(npar);
    // Observations still held back have to reach the normal equations before solve reads them.
    lsq_state::Flush_Observations();
    if (!refinement) {
      // A pure calculation leaves here after its first cycle, without a solution or a cycle
      // report.
      ended = true;
      break;
    }

    if (!solve(cycle, npar, chi2_first, shift_prev)) {
      abort_flag = 1;
      return;
    }
    if (no_shift) {
      Put_Message(" NCY 0: the values of the control file are listed with their standard deviations, unshifted");
      final_pass(cycle);
      ended = true;
      break;
    }
    Put_Message_Values(" Writing results for cycle", cycle, 0.0f, 1);
    lsq_report::Cycle_Report(cycle, 0);

    if (ls2 == 4 || ls2 == -4) {
      if (Shell.Refresh_Pattern_Plot) Shell.Refresh_Pattern_Plot(lsq_state::Icyc);
    } else if (ls2 == 5) {
      write_viewer_files();
    }
    if (ls2 == -4 && Shell.Check_Stop_Request) Shell.Check_Stop_Request(lsq_state::Icyc);
    // Icyc was set to cycle, which is at most NCY at this point, so the test holds only if a call
    // made during the cycle has raised it; that is how a request to finish ends the loop.
    if (lsq_state::Icyc > ncy) {
      Put_Message_Values(" Termination forced by user at cycle", cycle, 0.0f, 1);
      Put_Message(" The program proceeds with final calculations");
      ended = true;
      break;
    }
    const lsq_solver::Convergence test = lsq_solver::Convergence_Test(
        npar, Job_Options.Eps, lsq_state::Chi2, chi2_previous, Job_Options.No_Fixed_Scale_Phase,
        Job_Options.Dum);
    if (test == lsq_solver::Convergence::Chi2_Stop) {
      Put_Message_Values(" STOP at cycle", cycle, 0.0f, 1);
      Put_Message(" because of divergence");
      run_messages::Stop_Warning(" STOP because of divergence", 0);
      abort_flag = 1;
      return;
    }
    if (test == lsq_solver::Convergence::Converged) {
      // Runs after the report of the same cycle, so the values with their last shifts are listed
      // once more, without a further shift.
      final_pass(cycle);
      ended = true;
      break;
    }
  }
  // True only for a refinement that used up its cycles without converging or being asked to
  // finish; after an abort it keeps the false set at the start.
  Cycle_Limit_Reached = refinement && !ended;

  if (std::abs(ls2) == 4 && std::abs(job) > 1 && Job_Options.Cry != 4) {
    // Overwrites Y of pattern 1 with the calculated profile plus background, so that the plot
    // shows the calculated pattern; the condition on Job keeps this away from runs with Job -1, 0
    // or 1.
    for (int i = 1; i <= Patterns(1).NPTS; ++i) work_arrays::Y(i, 1) = work_arrays::YC(i, 1) + work_arrays::BK(i, 1);
    if (Shell.Refresh_Pattern_Plot) Shell.Refresh_Pattern_Plot(1);
  }
  if (negative_width_run) {
    Put_Message(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    Put_Message(" Check the FWHM in the list of reflections given in the OUT file ...");
    Put_Message(" Restart, eventually, with new values of half-width parameters ...");
  }
  Put_Message(" Normal end, final calculations and writing...");
}

}  // namespace lsq_cycles
