// The classic Marquardt (gradient-expansion) curve fitter: one cycle builds
// the normal matrix from the model's derivatives and tries steps of the
// Marquardt-scaled solution, raising lambda tenfold until chi2 does not rise;
// the drivers run the cycles, apply the box constraint, test convergence,
// list each cycle and end with the final report.
//
// Variant 1 hands the model the vector of free values, variant 2 a working
// copy of the whole state vector; the arithmetic of the cycle is shared.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "latx_math_general.h"
#include "latx_numeric_cast.h"
#include "latx_optimization_lsq.h"
#include "latx_optimization_lsq_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_optimization_lsq {

namespace {

using latx_optimization_lsq_internal::count_free;
using latx_optimization_lsq_internal::file_free_name;
using latx_optimization_lsq_internal::npar_in_use;
using latx_optimization_lsq_internal::raise_lsq_error;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using runtime_format::format_line;
using runtime_units::write_line;

constexpr int status_width = 180;

// ---------------------------------------------------------------- input

// Why a fit of nobs points on the state vector cannot run (empty when it can):
// arrays shorter than nobs, no free parameter, no more points than free
// parameters, more parameters than the module holds.
std::string input_error(int nobs, int nfree, int npar, std::initializer_list<std::span<const float>> arrays) {
  if (npar < 0 || npar > max_free_par)
    return format_line("(a,i6,a)", "Improper input parameters in Marquardt fitting: nb of model parameters:", npar,
                       ", outside 0 to 3000");
  if (nfree < 1 || nobs <= nfree)
    return format_line("(a,a,i5,a,i6)", "Improper input parameters in Marquardt fitting (nfree,nobs):",
                       " nb of free (refined) parameters: ", nfree, ", number of observations: ", nobs);
  for (const std::span<const float> a : arrays)
    if (static_cast<int>(a.size()) < nobs)
      return format_line("(a,i6)", "Improper input parameters in Marquardt fitting: an array of observations holds fewer points than",
                         nobs);
  return {};
}

// Why the observations cannot be fitted: a value that is not a finite number.
std::string data_error(int nobs, std::initializer_list<std::span<const float>> arrays) {
  for (const std::span<const float> a : arrays)
    for (int i = 1; i <= nobs; ++i)
      if (!std::isfinite(a[i - 1]))
        return format_line("(a,i6,a)", "Improper input in Marquardt fitting: observation", i,
                           " holds a value that is not a finite number");
  return {};
}

// ---------------------------------------------------------------- one cycle

// How a cycle ended.
enum class cycle_end { accepted, no_step, no_improvement, singular };

int ifail_of(cycle_end end) {
  switch (end) {
    case cycle_end::accepted:
    case cycle_end::no_step:
      return 0;
    case cycle_end::no_improvement:
      return 1;
    case cycle_end::singular:
      return 2;
  }
  return 2;
}

void raise_singular(int j, int nfree) {
  const std::string name = j <= nfree ? trim(free_names(j)) : std::string();
  raise_lsq_error(format_line("(a,i5,a,a)", " => Singular matrix!!, problem with parameter no.:", j, " -> ", name));
}

// What one cycle works on: the observations and the free values a at its start.
struct cycle_input {
  int nobs;
  int nfree;
  int weighting;
  std::span<const float> y;
  std::span<float> w;
  std::span<float> yc;
  std::span<const float> a;
};

// What one cycle leaves: b the last trial values (a when none was tried), sa
// the standard deviations, t the number of trials.
struct cycle_output {
  std::vector<float> b;
  std::vector<float> sa;
  float chi2 = 0.0f;
  int t = 0;
};

// One Marquardt cycle. derivative_pass(i, der) sets yc(i) and the derivatives
// der(1..nfree) at the current values; trial_pass(t, b) sets yc(1..nobs) at
// the trial values b of trial t. The curvature matrix alpha is the leading
// block of curvature, its scaled form and inverse that of correl.
template <class DerivativePass, class TrialPass>
cycle_end marquardt_cycle(const cycle_input& in, float& lambda, DerivativePass&& derivative_pass,
                          TrialPass&& trial_pass, cycle_output& out) {
  const int nfree = in.nfree;
  const int limit = in.nobs <= 2000 ? 40 : 20;
  allocate_lsq_matrices();
  out.b.assign(in.a.begin(), in.a.begin() + nfree);
  out.t = 0;

  std::vector<float> beta(nfree, 0.0f);
  std::vector<float> der(nfree, 0.0f);
  for (int k = 1; k <= nfree; ++k)
    for (int j = 1; j <= nfree; ++j) curvature(j, k) = 0.0f;
  for (int i = 1; i <= in.nobs; ++i) {
    derivative_pass(i, std::span<float>(der));
    float& wi = in.w[i - 1];
    if (in.weighting == 1 && in.yc[i - 1] != 0.0f) wi = 1.0f / in.yc[i - 1];
    const float r = (in.y[i - 1] - in.yc[i - 1]) * wi;
    for (int j = 1; j <= nfree; ++j) {
      beta[j - 1] += r * der[j - 1];
      for (int k = 1; k <= j; ++k) curvature(j, k) += wi * der[j - 1] * der[k - 1];
    }
  }
  for (int j = 1; j <= nfree; ++j)
    if (curvature(j, j) < 1.0e-30f) {
      raise_singular(j, nfree);
      return cycle_end::singular;
    }
  for (int j = 1; j <= nfree; ++j)
    for (int k = j + 1; k <= nfree; ++k) curvature(j, k) = curvature(k, j);
  const float chisq1 = fchisq(in.nobs - nfree, in.nobs, in.y, in.w, in.yc);

  latx::barray2<float> block(nfree, nfree);
  cycle_end end = cycle_end::accepted;
  for (out.t = 1;; ++out.t) {
    for (int k = 1; k <= nfree; ++k)
      for (int j = 1; j <= nfree; ++j)
        block(j, k) = j == k ? 1.0f + lambda : curvature(j, k) / std::sqrt(curvature(j, j) * curvature(k, k));
    bool singular = false;
    latx_math_general::invert_matrix(block, block, singular);
    for (int k = 1; k <= nfree; ++k)
      for (int j = 1; j <= nfree; ++j) correl(j, k) = block(j, k);
    if (singular) {
      int j = 1;
      while (j <= nfree && !(correl(j, j) < 1.0e-20f)) ++j;
      raise_singular(j, nfree);
      return cycle_end::singular;
    }
    if (lambda < 1.0e-20f) {
      out.chi2 = chisq1;
      end = cycle_end::no_step;
      break;
    }
    for (int j = 1; j <= nfree; ++j) {
      float step = 0.0f;
      for (int k = 1; k <= nfree; ++k)
        step += correl(j, k) * beta[k - 1] / std::sqrt(curvature(j, j) * curvature(k, k));
      out.b[j - 1] = in.a[j - 1] + step;
    }
    trial_pass(out.t, std::span<const float>(out.b));
    const float chisqr = fchisq(in.nobs - nfree, in.nobs, in.y, in.w, in.yc);
    out.chi2 = chisqr;
    if (out.t == limit || lambda > 1.0e20f) {
      end = cycle_end::no_improvement;
      break;
    }
    if (chisq1 - chisqr >= 0.0f) break;
    lambda *= 10.0f;
  }
  out.sa.resize(nfree);
  for (int k = 1; k <= nfree; ++k) out.sa[k - 1] = std::sqrt(std::abs(correl(k, k) / curvature(k, k)));
  lambda /= 10.0f;
  return end;
}

// The values of the free parameters of vs, in order.
std::vector<float> free_values(const LSQ_State_Vector_Type& vs) {
  std::vector<float> a;
  for (int i = 1; i <= npar_in_use(vs); ++i)
    if (vs.code(i) != 0) a.push_back(vs.value(i));
  return a;
}

// Stores b(k) as the value of the k-th free parameter of vs.
void set_free_values(LSQ_State_Vector_Type& vs, std::span<const float> b) {
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs); ++i)
    if (vs.code(i) != 0) vs.value(i) = b[k++];
}

// ---------------------------------------------------------------- listings

// The status lines of a fit: into the caller's list, or to standard output.
class status_lines {
 public:
  explicit status_lines(latx::barray1<std::string>* lines) : lines_(lines) {
    if (!lines_) return;
    for (std::string& line : *lines_) line.clear();
  }
  bool listed() const { return lines_ != nullptr; }

  // Stores the line, without its trailing blanks, in the next element; lines
  // beyond the list are dropped.
  void put(std::string_view text) {
    const std::string line = fit_width(text, status_width);
    if (!lines_) {
      write_line(6, trim(line));
      return;
    }
    ++index_;
    if (index_ > lines_->extent(1)) return;
    latx_string_utilities::set_text((*lines_)(lines_->lbound(1) + index_ - 1), line);
  }

 private:
  latx::barray1<std::string>* lines_;
  int index_ = 0;
};

void write_header(int unit, int ncyc, int nobs) {
  const std::string rule = " " + std::string(49, '-');
  write_line(unit, "");
  write_line(unit, rule);
  write_line(unit, format_line("(a,i3,a)", " => Marquardt Least Squares Fitting for ", ncyc, " cycles"));
  write_line(unit, rule);
  write_line(unit, "");
  write_line(unit, format_line("(a,i6)", " => Number of observations   : ", nobs));
}

void write_free_count_and_range(int unit, int nfree, std::span<const float> x, int nobs) {
  write_line(unit, format_line("(a,i6)", " => Number of free parameters: ", nfree));
  write_line(unit, format_line("(a,f12.4,a,f12.4,a)", " => Range of variable X      : (", x[0], ",", x[nobs - 1], ")"));
}

std::string cycle_status(std::string_view lead, int ic, std::string_view chi2_label, float chi2, float lambda,
                         int ntrials) {
  return format_line("(a,i5,a,f14.6,a,f14.6,a,i3)", lead, ic, chi2_label, chi2, "  Marquardt-Lambda: ", lambda,
                     "  Ntrials: ", ntrials);
}

void write_restored(int unit, float percent) {
  write_line(unit, "");
  write_line(unit, " => Some parameters have been restored to their initial value ");
  write_line(unit, format_line("(a,i2,a)", "    because of local divergence (change > ",
                               latx::saturated_int(std::round(static_cast<double>(percent))), "%)"));
  write_line(unit, "    Look at the above list for parameters having a '*'");
  write_line(unit, "");
}

// The advice and the diagonal of the normal matrix after a stop without convergence.
void write_not_converged(int unit, int nfree) {
  write_line(unit, "    If Chi2 is reasonably low, you may have reached the minimum");
  write_line(unit, "    within the precision of the machine.                       ");
  write_line(unit, "    Otherwise, look at the output file to search for the reason ");
  write_line(unit, "    of anomalous behaviour and try to start from new parameters");
  write_line(unit, "");
  write_line(unit, "");
  write_line(unit, " =>  Diagonal elements of LSQ-matrix before inversion");
  write_line(unit, "");
  for (int k = 1; k <= nfree; ++k)
    write_line(unit, format_line("(a30,i3,a,i3,a,f16.6)", "    " + trim(free_names(k)) + "  (", k, ",", k, ")",
                                 curvature(k, k)));
}

// Refuses a fit: the reason goes to the module error, the listing and the status lines.
void refuse_fit(std::string_view reason, int unit, status_lines& status, LSQ_Conditions_Type& cond) {
  raise_lsq_error(reason);
  cond.reached = false;
  write_line(unit, "");
  write_line(unit, " => " + std::string(reason));
  status.put(" => " + std::string(reason));
}

// ---------------------------------------------------------------- the drivers

// Variant 1: the driver keeps the free values a and their deviations sa.
struct variant_1 {
  const curfit_v1_model& model;
  std::span<const float> x, y;
  std::span<float> w, yc;
  int nobs;
  LSQ_State_Vector_Type& vs;
  std::vector<float> a, sa;

  // Names filed at the position their code gives (by rank when that is outside the module arrays).
  void file_names() {
    int k = 0;
    for (int i = 1; i <= npar_in_use(vs); ++i) {
      if (vs.code(i) == 0) continue;
      ++k;
      const int code = vs.code(i);
      file_free_name(code >= 1 && code <= max_free_par ? code : k, vs.nampar(i));
    }
  }
  // a from the values of vs, at the start of every cycle (not of the final pass).
  void begin_cycle() {
    a = free_values(vs);
    sa.resize(a.size(), 0.0f);
  }
  void cycle(const LSQ_Conditions_Type& cond, float& lambda, float& chi2, int& ifail, int& ntrials) {
    curfit_v1(model, x, y, w, nobs, cond, a, sa, lambda, yc, chi2, ifail, ntrials);
  }
  // new_values, sigma and changes from a and sa; with refresh also value.
  void store(bool refresh) {
    int k = 0;
    for (int i = 1; i <= npar_in_use(vs); ++i) {
      if (vs.code(i) == 0) {
        new_values(i) = vs.value(i);
        vs.sigma(i) = 0.0f;
        changes(i) = 0.0f;
        continue;
      }
      new_values(i) = a[k];
      vs.sigma(i) = sa[k];
      changes(i) = a[k] - vs.value(i);
      if (refresh) vs.value(i) = a[k];
      ++k;
    }
  }
  void after_accepted() { store(false); }
  bool constrain(const LSQ_Conditions_Type& cond) {
    bool restored = false;
    box_constraints(a, sa, restored, cond, vs);
    return restored;
  }
  void not_converged(int unit, int, float&, float, int, status_lines& status) {
    status.put(" => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    write_line(unit, "");
    write_line(unit, " => Marquardt convergence not reached (F-lambda increased too much).");
  }
  // After the final pass: the names by rank again (without their marks) and the last values of a.
  void after_final_pass() {
    int k = 0;
    for (int i = 1; i <= npar_in_use(vs); ++i)
      if (vs.code(i) != 0) file_free_name(++k, vs.nampar(i));
    store(true);
  }
};

// Variant 2: the worker fills new_values, changes and sigma itself.
struct variant_2 {
  const curfit_v2_model& model;
  LSQ_Data_Type& data;
  std::span<const float> x, y;
  std::span<float> w, yc;
  int nobs;
  LSQ_State_Vector_Type& vs;

  void file_names() {
    int k = 0;
    for (int i = 1; i <= npar_in_use(vs); ++i)
      if (vs.code(i) != 0) file_free_name(++k, vs.nampar(i));
  }
  void begin_cycle() {}
  void cycle(const LSQ_Conditions_Type& cond, float& lambda, float& chi2, int& ifail, int& ntrials) {
    curfit_v2(model, data, cond, vs, lambda, chi2, ifail, ntrials);
  }
  void after_accepted() {}
  bool constrain(const LSQ_Conditions_Type& cond) {
    std::vector<float> a, sa;
    for (int i = 1; i <= npar_in_use(vs); ++i)
      if (vs.code(i) != 0) {
        a.push_back(new_values(i));
        sa.push_back(vs.sigma(i));
      }
    bool restored = false;
    box_constraints(a, sa, restored, cond, vs);
    return restored;
  }
  // The model at the current values and its chi2 on a status line of its own.
  void not_converged(int unit, int ic, float& chi2, float lambda, int ntrials, status_lines& status) {
    for (int i = 1; i <= nobs; ++i) model(i, x[i - 1], yc[i - 1], vs, nullptr);
    chi2 = fchisq(nobs - count_free(vs), nobs, y, w, yc);
    const std::string line =
        cycle_status(" => Marquardt convergence not reached! Cycle No.:", ic, "  Last Chi2 =", chi2, lambda, ntrials);
    status.put(line);
    write_line(unit, "");
    write_line(unit, trim(line));
  }
  void after_final_pass() {}
};

void converged(int unit, std::string_view text, status_lines& status, LSQ_Conditions_Type& cond) {
  status.put(text);
  write_line(unit, "");
  write_line(unit, text);
  write_line(unit, "");
  cond.reached = true;
}

// The cycles, the final pass after a convergence and the final report.
template <class Variant>
void run_marquardt(Variant& fit, LSQ_Conditions_Type& cond, int unit, float& chi2, status_lines& status) {
  float lambda = 0.001f;
  float chi2_old = 1.0e30f;
  cond.reached = false;
  write_header(unit, cond.ncyc, fit.nobs);
  cond.nfree = count_free(fit.vs);
  fit.file_names();
  write_free_count_and_range(unit, cond.nfree, fit.x, fit.nobs);

  for (int ic = 1; ic <= cond.ncyc; ++ic) {
    int ifail = 0, ntrials = 0;
    fit.begin_cycle();
    fit.cycle(cond, lambda, chi2, ifail, ntrials);
    if (ifail == 0) {
      const float test = 100.0f * std::abs(chi2 - chi2_old) / chi2;
      if (test < 1.0e-4f || (chi2 == 0.0f && chi2_old == 0.0f)) {
        converged(unit, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)", status, cond);
        break;
      }
      chi2_old = chi2;
      fit.after_accepted();
      if (cond.constr && fit.constrain(cond)) write_restored(unit, cond.percent);
      status.put(cycle_status(" => Cycle No.:", ic, "  Chi2 =", chi2, lambda, ntrials));
      if (cond.ncyc <= 50) output_cyc(ic, unit, chi2, fit.vs);
      for (int i = 1; i <= npar_in_use(fit.vs); ++i) fit.vs.value(i) = new_values(i);
      continue;
    }
    if (status.listed() || ifail != 1)
      status.put(format_line("(a,i3,a,a)", " => IFAIL /= 0 : ", ifail, " ", trim(lsq_error_message)));
    if (ifail == 1 && 100.0f * std::abs(chi2 - chi2_old) / chi2 <= 0.001f) {
      converged(unit, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)", status, cond);
      break;
    }
    fit.not_converged(unit, ic, chi2, lambda, ntrials, status);
    write_not_converged(unit, cond.nfree);
    break;
  }

  if (cond.reached) {
    lambda = lambda <= 10.0f ? 0.0f : 5.0e-21f;
    int ifail = 0, ntrials = 0;
    fit.cycle(cond, lambda, chi2, ifail, ntrials);
    fit.after_final_pass();
  }
  info_lsq_output(chi2, lambda, fit.nobs, fit.x, fit.y, fit.yc, fit.w, unit, cond, fit.vs);
}

}  // namespace

void curfit_v1(const curfit_v1_model& model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int nobs, const LSQ_Conditions_Type& cond, std::span<float> a,
               std::span<float> sa, float& lambda, std::span<float> yc, float& chi2, int& ifail, int& ntrials) {
  ifail = 0;
  ntrials = 0;
  const int nfree = cond.nfree;
  std::string reason = input_error(nobs, nfree, 0, {x, y, w, yc});
  if (reason.empty() && static_cast<int>(std::min(a.size(), sa.size())) < nfree)
    reason = format_line("(a,i5)", "Improper input parameters in Marquardt fitting: fewer free values than", nfree);
  if (!reason.empty()) {
    raise_lsq_error(reason);
    ifail = 2;
    return;
  }
  const cycle_input in{nobs, nfree, cond.weighting, y, w, yc, a};
  cycle_output out;
  auto derivative_pass = [&](int i, std::span<float> der) { model(i, x[i - 1], yc[i - 1], a.first(nfree), &der); };
  auto trial_pass = [&](int, std::span<const float> b) {
    for (int i = 1; i <= nobs; ++i) model(i, x[i - 1], yc[i - 1], b, nullptr);
  };
  const cycle_end end = marquardt_cycle(in, lambda, derivative_pass, trial_pass, out);
  ifail = ifail_of(end);
  if (end == cycle_end::singular) return;
  chi2 = out.chi2;
  ntrials = out.t;
  std::copy(out.sa.begin(), out.sa.end(), sa.begin());
  if (end == cycle_end::accepted) std::copy(out.b.begin(), out.b.end(), a.begin());
}

void curfit_v2(const curfit_v2_model& model, LSQ_Data_Type& data, const LSQ_Conditions_Type& cond,
               LSQ_State_Vector_Type& vs, float& lambda, float& chi2, int& ifail, int& ntrials) {
  ifail = 0;
  ntrials = 0;
  const int nobs = data.nobs;
  const int nfree = cond.nfree;
  std::string reason = input_error(nobs, nfree, vs.npar, {data.x, data.y_obs, data.weight, data.y_calc});
  if (reason.empty() && count_free(vs) != nfree)
    reason = format_line("(a,i5,a)", "Improper input parameters in Marquardt fitting: the codes do not define", nfree,
                         " free parameters");
  if (!reason.empty()) {
    raise_lsq_error(reason);
    ifail = 2;
    return;
  }
  const std::span<const float> x(data.x), y(data.y_obs);
  const std::span<float> w(data.weight), yc(data.y_calc);
  const std::vector<float> a = free_values(vs);
  const cycle_input in{nobs, nfree, cond.weighting, y, w, yc, a};
  LSQ_State_Vector_Type vsw = vs;
  const bool with_der = true;
  auto derivative_pass = [&](int i, std::span<float> der) {
    model(i, x[i - 1], yc[i - 1], vsw, &with_der);
    int k = 0;
    for (int p = 1; p <= npar_in_use(vsw); ++p)
      if (vsw.code(p) != 0) der[k++] = vsw.derivative(p);
  };
  auto trial_pass = [&](int t, std::span<const float> b) {
    if (t > 1) vsw = vs;
    set_free_values(vsw, b);
    for (int i = 1; i <= nobs; ++i) model(i, x[i - 1], yc[i - 1], vsw, nullptr);
  };
  cycle_output out;
  const cycle_end end = marquardt_cycle(in, lambda, derivative_pass, trial_pass, out);
  ifail = ifail_of(end);
  ntrials = out.t;
  if (end == cycle_end::singular) return;
  chi2 = out.chi2;
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs); ++i) {
    if (vs.code(i) == 0) {
      vs.sigma(i) = 0.0f;
      new_values(i) = vs.value(i);
      changes(i) = 0.0f;
      continue;
    }
    new_values(i) = out.b[k];
    changes(i) = out.b[k] - vs.value(i);
    if (end == cycle_end::accepted) vs.sigma(i) = out.sa[k];
    ++k;
  }
}

void marquardt_fit_v1(const curfit_v1_model& model, std::span<const float> x, std::span<const float> y,
                      std::span<float> w, std::span<float> yc, int nobs, LSQ_Conditions_Type& cond,
                      LSQ_State_Vector_Type& vs, int unit, float& chi2, latx::barray1<std::string>* lines) {
  status_lines status(lines);
  std::string reason = input_error(nobs, count_free(vs), vs.npar, {x, y, w, yc});
  if (reason.empty()) reason = data_error(nobs, {x, y, w});
  if (!reason.empty()) {
    refuse_fit(reason, unit, status, cond);
    return;
  }
  variant_1 fit{model, x, y, w, yc, nobs, vs, {}, {}};
  run_marquardt(fit, cond, unit, chi2, status);
}

void marquardt_fit_v2(const curfit_v2_model& model, LSQ_Data_Type& data, LSQ_Conditions_Type& cond,
                      LSQ_State_Vector_Type& vs, int unit, float& chi2, latx::barray1<std::string>* lines) {
  status_lines status(lines);
  const int nobs = data.nobs;
  std::string reason = input_error(nobs, count_free(vs), vs.npar, {data.x, data.y_obs, data.weight, data.y_calc});
  if (reason.empty()) reason = data_error(nobs, {data.x, data.y_obs, data.weight});
  if (!reason.empty()) {
    refuse_fit(reason, unit, status, cond);
    return;
  }
  variant_2 fit{model, data, data.x, data.y_obs, data.weight, data.y_calc, nobs, vs};
  run_marquardt(fit, cond, unit, chi2, status);
}

}  // namespace latx_optimization_lsq
