// The cost function of the refinement: the solver's trial vector turned into
// values of the refinable quantities, the engine steps that they require,
// the calculated profile with scale and background, the weighted residuals
// and the iteration report on every improvement.
#include <cmath>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_refine.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace faults_refine {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace lmg = latx_math_general;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

namespace {

// Turns the solver's trial vector into weighted residuals. LMA_COST converts parameter shifts into
// entry values, CALC_PATTERN stores them and runs the engine, and CALC_RESIDUALS compares the
// resulting calc_intensity with obs_pattern. The steps share par_prev and ref_val, which must
// describe the same point: a successful full evaluation moves both to the trial, while a Jacobian
// column reads them and leaves them alone. CALC_RESIDUALS takes whatever calc_intensity holds, so
// the engine has to run first.
void say(std::string_view line) { runtime_units::write_line(fe::screen_unit, line); }

// The engine steps of one evaluation; each runs only when a refined kind needs it.
void engine_sequence(bool& ok) {
  ok = true;
  // The first evaluation counts as if every kind were refined, because later ones reuse the
  // results of the steps they skip. LMA_COST raises eval_count after a full evaluation that
  // succeeded.
  const bool first = eval_count == 0;
  if (ref_alpha || first) ok = fe::GET_G();
  if (ok && fi::random_seq && (ref_alpha || ref_num || first)) ok = fe::GETLAY();
  if (ref_cell || first) {
    if (ok) fe::RECIP_CELL_CONSTANTS();
    if (first && ok) fe::INIT_LAYER_FACTORS();
  }
  // Scale, background and the profile terms U, V, W belong to none of these kinds; when only they
  // are refined, later evaluations go straight to the profile calculation.
  if (ok && (ref_trans || ref_cell || ref_alpha || ref_num || ref_biso || ref_struct || first))
    fe::OPTIMZ(fi::input_name, ok);
  if (!ok) return;
  if (fi::expstreak)
    fe::CALC_POWDER_PROFILE(fi::input_name, fi::out_name, ok);
  else
    fe::GOSPEC(fi::input_name, fi::out_name, ok);
  if (fi::aber_present) INTERPOLATE_PATTERN();
}

// The iteration report of an improvement, into the listing.
void iteration_report() {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  const int listing = fe::listing_unit;
  const std::string rule = " " + std::string(96, '-');
  runtime_units::write_line(listing, rule);
  runtime_units::write_line(
      listing, "              Parameter Name           New_Value     Old_Value    Multiplier         Shift ParNum");
  runtime_units::write_line(listing, rule);
  for (int j = 1; j <= r.n_ref; ++j) {
    // ref_val is still the old value here, since LMA_COST overwrites it after this report. The
    // shift is that of the parameter, so entries sharing a parameter number show the same one:
    // multiplier 0.5 and shift 0.2 mean new minus old is 0.1.
    const std::string line = format_line("(A,I3,A24,4F14.5,I5)", " State(", j, "):  " + lsu::fit_width(r.ref_name(j), 20),
                                         ref_new(j), r.ref_val(j), eng_ref_mult(j), eval_shift(r.ref_pnum(j)),
                                         r.ref_pnum(j));
    runtime_units::write_line(listing, line);
    if (fi::lsq_cond.nprint < 0) say(line);
  }
  const std::string summary =
      format_line("(A,I4,A,F12.5,A,F12.5)", " => Iteration ", iter_count, "   R-Factor = ", eval_rfactor, "   Chi2 = ", eval_chi2);
  say(summary);
  runtime_units::write_line(listing, summary);
}

}  // namespace

void CHEBYSHEV_BACKGROUND(std::span<float> bkg) {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  const int N = obs_pattern.npts;
  if (N < 1) return;
  const float x1 = obs_pattern.x(1), xN = obs_pattern.x(N);
  for (int i = 1; i <= N && i <= static_cast<int>(bkg.size()); ++i) {
    // Maps the observed range onto -1 to 1: with ends 10 and 110, x = 35 gives 2 * (35 - 60) / 100
    // = -0.5. Equal ends would divide by zero, so they give 0.
    float t = xN != x1 ? 2.0f * (obs_pattern.x(i) - 0.5f * (x1 + xN)) / (xN - x1) : 0.0f;
    // Rounding can carry an end point just past 1, where acos returns NaN.
    t = std::clamp(t, -1.0f, 1.0f);
    const float h = std::acos(t);
    float b = r.bgr_cheb_coef(1);
    for (int k = 2; k <= r.bgr_ncheb; ++k) b += r.bgr_cheb_coef(k) * std::cos(k * h);
    bkg[static_cast<std::size_t>(i - 1)] = b;
  }
}

// Replaces calc_intensity in place: before the call index i is a point of the calculation grid,
// afterwards an observed point. The grid values are therefore copied to y first. With fewer than
// two grid points nothing is changed.
void INTERPOLATE_PATTERN() {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  const int n = fe::n_points;
  if (n < 2) return;
  std::vector<float> grid(n), y(n), d2(n);
  for (int i = 1; i <= n; ++i) {
    grid[i - 1] = fi::range_min + static_cast<float>(i - 1) * fi::range_step;
    y[i - 1] = static_cast<float>(calc_intensity(i));
  }
  lmg::spline(grid, y, n, 1.0e35f, 1.0e35f, d2);
  for (int i = 1; i <= obs_pattern.npts; ++i) {
    const float t = obs_pattern.x(i);
    // The angles are in degrees. With zero_shift 0.02, sycos 0.01 and sysin 0, the observed angle
    // 60 is looked up at 60 - 0.02 - 0.01 * cos(30) = 59.9713.
    const float shifted = t - r.zero_shift - r.sycos * lmg::cosd_sp(t * 0.5f) - r.sysin * lmg::sind_sp(t);
    float value = 0.0f;
    lmg::splint(grid, y, d2, n, shifted, value);
    calc_intensity(i) = value;
  }
}

void CALC_RESIDUALS(latx_diffraction_patterns::Diffraction_Pattern& pattern, std::span<float> fvec, float& chi2,
                    float& rfactor) {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  const int N = pattern.npts;
  std::vector<float> chebyshev(static_cast<std::size_t>(std::max(N, 1)), 0.0f);
  if (r.bgr_cheb) CHEBYSHEV_BACKGROUND(chebyshev);
  float sum_obs = 0.0f, sum_diff = 0.0f, sum_weighted = 0.0f;
  for (int i = 1; i <= N; ++i) {
    // Points are paired by index alone, so unless INTERPOLATE_PATTERN has run, grid point i must
    // lie at the angle of observed point i.
    const double calc = calc_intensity(i);
    float ycalc = 0.0f;
    bool usable = true;
    if (fi::expstreak) {
      // The streak is compared on a logarithmic scale; a point without a positive intensity is left out.
      usable = calc > 0.0;
      ycalc = usable ? static_cast<float>((std::log(calc) + 20.0) * r.Scale_Factor) : 0.0f;
    } else {
      ycalc = static_cast<float>(calc) * r.Scale_Factor + pattern.bgr(i);
    }
    if (r.bgr_cheb) ycalc += chebyshev[static_cast<std::size_t>(i - 1)];
    for (int k = 1; k <= r.bgr_num; ++k) ycalc += r.bgr_scale(k) * bgr_patt_table(i, k);
    // Stored before the exclusion test, so left-out points also have a calculated value in the
    // pattern.
    pattern.ycalc(i) = ycalc;
    const float x = pattern.x(i);
    bool excluded = false;
    for (int e = 1; e <= fi::n_excl; ++e) excluded = excluded || (fi::excl_lo(e) <= x && x <= fi::excl_hi(e));
    // A point of zero variance has no weight and is left out like an excluded one.
    if (excluded || !usable || !(pattern.sigma(i) > 0.0f)) {
      // The solver's residual vector keeps one place per observed point; zero makes a left-out
      // point contribute nothing instead of leaving an old value there.
      fvec[static_cast<std::size_t>(i - 1)] = 0.0f;
      continue;
    }
    const float d = pattern.y(i) - ycalc;
    // sigma holds a variance, hence the root: y = 100, ycalc = 90 and sigma = 100 give 10 / 10 =
    // 1, which adds 1 to the chi2 sum and 10 to the R-factor sum.
    const float f = d / std::sqrt(pattern.sigma(i));
    fvec[static_cast<std::size_t>(i - 1)] = f;
    sum_obs += pattern.y(i);
    sum_diff += std::abs(d);
    sum_weighted += f * f;
  }
  rfactor = sum_obs != 0.0f ? 100.0f * sum_diff / sum_obs : 0.0f;
  // The floor of 1 keeps the divisor positive when there are no more points than parameters.
  chi2 = sum_weighted / static_cast<float>(std::max(N - fi::n_par, 1));
}

// Storing comes first because the engine reads its own variables, not this span. The run driver
// also calls this with the final values, outside the solver.
void CALC_PATTERN(std::span<const float> values, bool& ok) {
  STORE_REFINED_VALUES(values);
  engine_sequence(ok);
}

void LMA_COST(int m, int n, std::span<const float> x, std::span<float> fvec, int& flag) {
  fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  for (int k = 1; k <= n; ++k) eval_shift(k) = x[static_cast<std::size_t>(k - 1)] - par_prev(k);
  if (flag == 0) {
    say(format_line("(A,I4,A,F14.4)", " => Iteration ", iter_count, "   Chi2 = ", eval_chi2));
    for (int j = 1; j <= r.n_ref; ++j) say(format_line("(A,A,F14.5)", "  ->  ", r.ref_name(j), ref_new(j)));
    return;
  }
  // From here on flag is 1 or 2; any other value leaves fvec untouched.
  if (flag != 1 && flag != 2) return;
  if (flag == 1) std::fill(fvec.begin(), fvec.begin() + m, 0.0f);
  // With multiplier 0.5, par_prev 2.0, a trial of 2.2 and ref_val 10, the entry becomes 0.5 * 0.2
  // + 10 = 10.1. Entries with the same parameter number move together.
  for (int j = 1; j <= r.n_ref; ++j) ref_new(j) = eng_ref_mult(j) * eval_shift(r.ref_pnum(j)) + r.ref_val(j);
  // eval_shift was formed above from the old par_prev, so the vector can move now. par_val moves
  // too, because the run driver adds the shift from par_val to the final state onto ref_val.
  if (flag == 1)
    for (int k = 1; k <= n; ++k) par_prev(k) = r.par_val(k) = x[static_cast<std::size_t>(k - 1)];
  bool ok = true;
  CALC_PATTERN(std::span<const float>(ref_new.data(), static_cast<std::size_t>(r.n_ref)), ok);
  if (flag == 1)
    for (int t = 1; t <= r.nlayers; ++t)
      if (layer_existence(t) < 1.0e-6)
        say(format_line("(A,I2,A)", " => WARNING: Layer ", t, " does not occur in any significant quantity."));
  if (!ok) {
    say(" => Error calculating spectrum, please check the input parameters");
    // The negative flag stops the solver; this one tells the run driver, after the solver returns,
    // to write no result.
    eval_failed = true;
    flag = -1;
    return;
  }
  CALC_RESIDUALS(obs_pattern, fvec, eval_chi2, eval_rfactor);
  // A Jacobian column ends here, so ref_val stays at the base point from which the next column is
  // shifted.
  if (flag == 2) return;
  ++eval_count;
  // chi2_best starts at 1.0e35 and iter_count at -1, so the first ordinary chi2 is reported as
  // iteration 0.
  if (eval_chi2 < chi2_best) {
    ++iter_count;
    chi2_best = eval_chi2;
    iteration_report();
  }
  // Done for every successful full evaluation, improved or not, to keep ref_val in step with
  // par_prev.
  for (int j = 1; j <= r.n_ref; ++j) r.ref_val(j) = ref_new(j);
}

}  // namespace faults_refine
