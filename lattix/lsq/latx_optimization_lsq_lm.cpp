// Levenberg-Marquardt fits on the MINPACK kernels lmder (Jacobian from the
// model) and lmdif (forward-difference Jacobian), with standard deviations
// from the kernel's QR factorisation.
//
// The kernels are cminpack's double-precision build while the module and its
// models work in single precision, so values are converted at the call: the
// kernel's x is rounded to float for the model, the model's residuals and
// Jacobian are widened for the kernel. lmdif is given the single-precision
// epsilon as epsfcn: its difference step is then the one a single-precision
// kernel takes with epsfcn 0, whereas the double kernel's own step would be
// lost when x is rounded to float and leave a zero Jacobian.
#include <cminpack.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "latx_math_general.h"
#include "latx_optimization_lsq.h"
#include "latx_optimization_lsq_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_optimization_lsq {

namespace {

using latx::barray2;
using latx_optimization_lsq_internal::count_free;
using latx_optimization_lsq_internal::file_free_name;
using latx_optimization_lsq_internal::npar_in_use;
using latx_optimization_lsq_internal::raise_lsq_error;
using latx_string_utilities::fit_width;
using runtime_format::format_line;
using runtime_units::write_line;

// The two kernels, as the drivers tell them apart.
enum class kernel { lmder, lmdif };

// What a kernel run leaves: the final point and residuals, R in the upper
// triangle of fjac (column-major, m x n), the pivots and the termination code.
struct kernel_run {
  std::vector<double> x, fvec, fjac;
  std::vector<int> ipvt;
  int info = 0;
};

// A model of lm_der and lm_derv with its single-precision arguments.
struct der_call {
  der_call(const lm_der_model& f, int m, int n) : model(f), x(n), fvec(m), fjac(m, n) {}
  const lm_der_model& model;
  std::vector<float> x, fvec;
  barray2<float> fjac;
};

// A model of lm_dif with its single-precision arguments.
struct dif_call {
  dif_call(const lm_dif_model& f, int m, int n) : model(f), x(n), fvec(m) {}
  const lm_dif_model& model;
  std::vector<float> x, fvec;
};

template <class From, class To>
void convert(const From* from, int count, To* to) {
  std::transform(from, from + count, to, [](From v) { return static_cast<To>(v); });
}

// The kernel's callback for a model with Jacobian. The return value is the
// iflag the model leaves; a negative one ends the fit.
int der_callback(void* p, int m, int n, const double* x, double* fvec, double* fjac, int ldfjac, int iflag) {
  der_call& call = *static_cast<der_call*>(p);
  convert(x, n, call.x.data());
  if (iflag == 0) convert(fvec, m, call.fvec.data());
  int flag = iflag;
  call.model(m, n, call.x, call.fvec, call.fjac, flag);
  if (iflag == 1) convert(call.fvec.data(), m, fvec);
  if (iflag == 2)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= m; ++i)
        fjac[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ldfjac] = call.fjac(i, j);
  return flag;
}

// The kernel's callback for a model without Jacobian.
int dif_callback(void* p, int m, int n, const double* x, double* fvec, int iflag) {
  dif_call& call = *static_cast<dif_call*>(p);
  convert(x, n, call.x.data());
  if (iflag == 0) convert(fvec, m, call.fvec.data());
  int flag = iflag;
  call.model(m, n, call.x, call.fvec, flag);
  if (iflag != 0) convert(call.fvec.data(), m, fvec);
  return flag;
}

// The kernel's arrays for a start at x0; ipvt is the identity until the
// kernel factorises the Jacobian.
kernel_run start_run(int m, int n, std::span<const float> x0) {
  kernel_run run;
  run.x.assign(x0.begin(), x0.begin() + n);
  run.fvec.assign(m, 0.0);
  run.fjac.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0.0);
  run.ipvt.resize(n);
  std::iota(run.ipvt.begin(), run.ipvt.end(), 1);
  return run;
}

// The kernel with ftol = xtol = tol, gtol 0, scaling by the Jacobian column
// norms (mode 1) and step bound factor 100.
kernel_run run_lmder(der_call& call, int m, int n, std::span<const float> x0, const LSQ_Conditions_Type& cond,
                     int maxfev) {
  kernel_run run = start_run(m, n, x0);
  std::vector<double> diag(n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
  int nfev = 0, njev = 0;
  const double tol = cond.tol;
  run.info = lmder(der_callback, &call, m, n, run.x.data(), run.fvec.data(), run.fjac.data(), m, tol, tol, 0.0,
                   maxfev, diag.data(), 1, 100.0, cond.nprint, &nfev, &njev, run.ipvt.data(), qtf.data(),
                   wa1.data(), wa2.data(), wa3.data(), wa4.data());
  return run;
}

kernel_run run_lmdif(dif_call& call, int m, int n, std::span<const float> x0, const LSQ_Conditions_Type& cond,
                     int maxfev) {
  kernel_run run = start_run(m, n, x0);
  std::vector<double> diag(n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
  int nfev = 0;
  const double tol = cond.tol;
  const double epsfcn = std::numeric_limits<float>::epsilon();
  run.info = lmdif(dif_callback, &call, m, n, run.x.data(), run.fvec.data(), tol, tol, 0.0, maxfev, epsfcn,
                   diag.data(), 1, 100.0, cond.nprint, &nfev, run.fjac.data(), m, run.ipvt.data(), qtf.data(),
                   wa1.data(), wa2.data(), wa3.data(), wa4.data());
  return run;
}

// ---------------------------------------------------------------- entry

// Sets message and the module error to the reason a fit is refused.
void refuse(std::string_view text, std::string& message) {
  message = fit_width(text, lm_message_width);
  raise_lsq_error(text);
}

// The checks every driver makes of the sizes and the tolerance.
bool sizes_ok(int n, int m, float tol, std::string& message) {
  if (n < 1 || m < n || !(tol >= 0.0f)) {
    refuse(format_line("(a,a,i5,a,i5,a,f10.7)", "Improper input parameters in LM-optimization (n,m,tol):",
                       " nb of free (refined) parameters: ", n, ", number of observations: ", m,
                       ", tolerance: ", tol),
           message);
    return false;
  }
  if (n > max_free_par) {
    refuse(format_line("(a,i6,a)", "Improper input parameters in LM-optimization: nb of free (refined) parameters:",
                       n, ", more than 3000"),
           message);
    return false;
  }
  return true;
}

// True when the codes of vs define exactly n free parameters: n non-zero
// codes, or, numbered, codes within 0..n in which every number 1..n occurs.
bool codes_define(const LSQ_State_Vector_Type& vs, int n) {
  if (!vs.code_numbered) return count_free(vs) == n;
  std::vector<bool> seen(static_cast<std::size_t>(n) + 1, false);
  for (int i = 1; i <= npar_in_use(vs); ++i) {
    const int c = vs.code(i);
    if (c < 0 || c > n) return false;
    seen[c] = true;
  }
  return std::all_of(seen.begin() + 1, seen.end(), [](bool s) { return s; });
}

bool state_vector_ok(const LSQ_State_Vector_Type& vs, int n, std::string& message) {
  if (vs.npar < 0 || vs.npar > max_free_par) {
    refuse(format_line("(a,i6,a)", "Improper input parameters in LM-optimization: nb of model parameters:",
                       vs.npar, ", outside 0 to 3000"),
           message);
    return false;
  }
  if (!codes_define(vs, n)) {
    refuse(format_line("(a,i5,a)", "Improper input parameters in LM-optimization: the refinement codes do not define",
                       n, " free parameters"),
           message);
    return false;
  }
  return true;
}

// The state at entry of every driver.
void begin_fit(LSQ_Conditions_Type& cond, float& chi2, std::string& message) {
  chi2 = 1.0e35f;
  message.assign(lm_message_width, ' ');
  cond.reached = false;
}

// Reduced chi-square of the residuals; a norm of 1e15 or more is taken as it is.
float reduced_chi2(int m, int n, std::span<const float> fvec) {
  const float fnorm = latx_math_general::euclidean_norm(m, fvec);
  return fnorm < 1.0e15f ? fnorm * fnorm / std::max(1.0f, static_cast<float>(m - n)) : fnorm;
}

// The chi-square of the residuals at the starting point; false (fit refused)
// when one of them is not a finite number.
bool starting_chi2(std::span<const float> fvec, int m, int n, float& chi2_start, std::string& message) {
  const auto bad = std::find_if(fvec.begin(), fvec.end(), [](float r) { return !std::isfinite(r); });
  if (bad != fvec.end()) {
    refuse(format_line("(a,i6,a)", "Improper input in LM-optimization: the residual of observation",
                       static_cast<int>(bad - fvec.begin()) + 1, " at the starting point is not a finite number"),
           message);
    return false;
  }
  chi2_start = reduced_chi2(m, n, fvec);
  return true;
}

// ---------------------------------------------------------------- packing

// The free values of a state vector, with what unpacking needs.
struct packing {
  std::vector<float> x;        // free values as packed
  std::vector<float> x_start;  // numbered codes: the packed start
  std::vector<float> v_start;  // numbered codes: value(1..npar) at the start
};

// Packs the free parameters of vs into x and files their names.
packing pack_free(const LSQ_State_Vector_Type& vs, int n) {
  packing p;
  p.x.assign(n, 0.0f);
  const int npar = npar_in_use(vs);
  if (!vs.code_numbered) {
    int k = 0;
    for (int i = 1; i <= npar; ++i) {
      if (vs.code(i) == 0) continue;
      ++k;
      p.x[k - 1] = vs.value(i);
      file_free_name(k, vs.nampar(i));
    }
    return p;
  }
  p.v_start.assign(vs.value.begin(), vs.value.begin() + npar);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= npar; ++i)
      if (vs.code(i) == k) {
        p.x[k - 1] = vs.value(i);
        file_free_name(k, vs.nampar(i));
        break;
      }
  p.x_start = p.x;
  return p;
}

// Values and deviations of vs from the free values x and deviations sx; a
// parameter driven through a multiplier has |multiplier| sx as deviation.
void unpack_free(LSQ_State_Vector_Type& vs, const packing& p, std::span<const float> x,
                 std::span<const float> sx) {
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs); ++i) {
    if (vs.code(i) == 0) {
      vs.sigma(i) = 0.0f;
    } else if (!vs.code_numbered) {
      ++k;
      vs.value(i) = x[k - 1];
      vs.sigma(i) = sx[k - 1];
    } else {
      const int c = vs.code(i);
      vs.value(i) = p.v_start[i - 1] + vs.multiplier(i) * (x[c - 1] - p.x_start[c - 1]);
      vs.sigma(i) = std::abs(vs.multiplier(i)) * sx[c - 1];
    }
  }
}

// ------------------------------------------------- standard deviations

void write_row_fields(int unit, std::span<const float> values) {
  runtime_io::write_formatted(unit, "(100g10.3)", values);
}

std::vector<float> curvature_diagonal(int n) {
  std::vector<float> d(n);
  for (int i = 1; i <= n; ++i) d[i - 1] = curvature(i, i);
  return d;
}

std::vector<float> correl_diagonal(int n) {
  std::vector<float> d(n);
  for (int i = 1; i <= n; ++i) d[i - 1] = correl(i, i);
  return d;
}

// The diagnostics written before the inversion: the kernel's fjac, the
// curvature diagonal and the extremes of the whole correl store.
void describe_before_inversion(int unit, int n, const barray2<float>& fjac) {
  write_line(unit, format_line("(a,i5,a)", "  Output pseudo-Jacobian for ", n, " free parameters"));
  write_line(unit, "");
  std::vector<float> row(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) row[j - 1] = fjac(i, j);
    write_row_fields(unit, row);
  }
  write_line(unit, "");
  write_line(unit, format_line("(a,i5,a)", "  Diagonal of the calculated Curvature matrix for ", n, " free parameters"));
  write_line(unit, "");
  write_row_fields(unit, curvature_diagonal(n));
  const auto [lo, hi] = std::minmax_element(correl.begin(), correl.end());
  write_line(unit, format_line("(a,g14.4)", "  Maxvalue of Correl before inversion: ", *hi));
  write_line(unit, format_line("(a,g14.4)", "  Minvalue of Correl before inversion: ", *lo));
}

// The diagnostics written after the inversion: its diagonal and the variances.
void describe_after_inversion(int unit, int n) {
  write_line(unit, "");
  write_line(unit, format_line("(a,i5,a)", "  Diagonal of the Inverse Correlation matrix for ", n, " free parameters"));
  write_line(unit, "");
  write_row_fields(unit, correl_diagonal(n));
  write_line(unit, "");
  write_line(unit, format_line("(a,i5,a)", "  Variances for ", n, " free parameters"));
  write_line(unit, "");
  std::vector<float> variances(n);
  for (int i = 1; i <= n; ++i) variances[i - 1] = correl(i, i) / curvature(i, i);
  write_row_fields(unit, variances);
}

// Builds curvature = P R^T R P^T (the normal matrix J^T J) from the kernel's
// factorisation, scales it by its diagonal d (non-positive elements taken as
// 1) into correl with the given diagonal, and inverts that in place. Returns
// whether the inversion found the matrix singular.
bool invert_scaled_curvature(const kernel_run& run, int m, int n, float diagonal, std::optional<int> diag_unit,
                             std::vector<float>& d) {
  allocate_lsq_matrices();
  barray2<float> fjac(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      fjac(i, j) = static_cast<float>(run.fjac[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * m]);
  const barray2<float> r = latx_math_general::upper_triangular_r(fjac, n);
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) {
      double s = 0.0;
      for (int k = 1; k <= std::min(a, b); ++k) s += static_cast<double>(r(k, a)) * r(k, b);
      curvature(run.ipvt[a - 1], run.ipvt[b - 1]) = static_cast<float>(s);
    }
  d.resize(n);
  for (int i = 1; i <= n; ++i) d[i - 1] = curvature(i, i) > 0.0f ? curvature(i, i) : 1.0f;
  barray2<float> block(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      correl(i, j) = i == j ? diagonal : curvature(i, j) / std::sqrt(d[i - 1] * d[j - 1]);
      block(i, j) = correl(i, j);
    }
  if (diag_unit) describe_before_inversion(*diag_unit, n, fjac);
  bool singular = false;
  latx_math_general::invert_matrix(block, block, singular);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) correl(i, j) = block(i, j);
  if (diag_unit) describe_after_inversion(*diag_unit, n);
  return singular;
}

// Standard deviations of a lmder fit; on a singular matrix they stay 0, the
// module error is raised and the first non-positive diagonal element of what
// the inversion left is named in message (the outcome is then that of info 0).
std::vector<float> der_deviations(const kernel_run& run, int m, int n, int& info, std::string& message) {
  std::vector<float> d;
  std::vector<float> sx(n, 0.0f);
  if (!invert_scaled_curvature(run, m, n, 1.00001f, std::nullopt, d)) {
    for (int i = 1; i <= n; ++i) sx[i - 1] = std::sqrt(std::abs(correl(i, i) / d[i - 1]));
    return sx;
  }
  for (int i = 1; i <= n; ++i)
    if (correl(i, i) <= 0.0f) {
      message = fit_width(format_line("(a,i3)", "Final Singular Matrix!, problem with parameter #", i),
                          lm_message_width);
      info = 0;
      break;
    }
  raise_lsq_error(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
  return sx;
}

// Standard deviations of a lmdif fit; on a singular matrix they come from the
// diagonal the inversion left, 99999.9 where the curvature is not positive.
std::vector<float> dif_deviations(const kernel_run& run, int m, int n, std::optional<int> diag_unit) {
  std::vector<float> d;
  std::vector<float> sx(n, 0.0f);
  if (!invert_scaled_curvature(run, m, n, 1.0001f, diag_unit, d)) {
    for (int i = 1; i <= n; ++i) sx[i - 1] = std::sqrt(std::abs(correl(i, i) / d[i - 1]));
    return sx;
  }
  for (int i = 1; i <= n; ++i)
    sx[i - 1] = curvature(i, i) <= 0.0f ? 99999.9f : std::sqrt(std::abs(correl(i, i) / curvature(i, i)));
  raise_lsq_error(
      " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas are dubious!");
  return sx;
}

// ---------------------------------------------------------------- outcome

// reached and the message by the kernel's termination code.
void set_outcome(int info, kernel kind, float chi2_start, float tol, int maxfev, LSQ_Conditions_Type& cond,
                 std::string& message) {
  const char* lead = kind == kernel::lmdif ? "    " : "     ";
  std::string text;
  switch (info) {
    case 1:
      text = format_line("(a,g12.5,a,e12.5)", "Initial Chi2:", chi2_start,
                         "     Convergence reached: The relative error in the sum of squares is at most ", tol);
      break;
    case 2:
      text = format_line("(a,g12.5,a,e12.5)", "Initial Chi2:", chi2_start,
                         "     Convergence reached: The relative error between x and the solution is at most ", tol);
      break;
    case 3:
      text = format_line("(a,g12.5,a,a,e12.5)", "Initial Chi2:", chi2_start, lead,
                         "Convergence reached: The relative error in the sum of squares and the difference between "
                         "x and the solution are both at most ",
                         tol);
      break;
    case 4:
    case 8:
      text = format_line("(a,g12.5,a,a)", "Initial Chi2:", chi2_start, lead,
                         "Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to "
                         "machine precision");
      break;
    case 5:
      text = format_line("(a,i6)", "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                         maxfev);
      break;
    case 6:
      text = format_line("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                         " is too small! No further reduction in the sum of squares is possible");
      break;
    case 7:
      text = format_line("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                         " is too small! No further improvement in the approximate solution x is possible");
      break;
    default:
      return;
  }
  cond.reached = (info >= 1 && info <= 4) || info == 8;
  message = fit_width(text, lm_message_width);
}

void copy_residuals(std::span<const float> fvec, int m, latx::barray1<float>* residuals) {
  if (!residuals) return;
  if (residuals->extent(1) < m) residuals->allocate(latx::bounds{1, m});
  const int lo = residuals->lbound(1);
  for (int i = 0; i < m; ++i) (*residuals)(lo + i) = fvec[i];
}

template <class T>
std::vector<float> narrowed(const std::vector<T>& values) {
  std::vector<float> out(values.size());
  convert(values.data(), static_cast<int>(values.size()), out.data());
  return out;
}

}  // namespace

void lm_der(const lm_der_model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Vector_Type& vs,
            float& chi2, [[maybe_unused]] bool jacobian_flag, std::string& message,
            latx::barray1<float>* residuals) {
  const int n = cond.nfree;
  begin_fit(cond, chi2, message);
  if (!sizes_ok(n, m, cond.tol, message) || !state_vector_ok(vs, n, message)) return;
  if (cond.ncyc < 1) {
    refuse(format_line("(a,i6)", "Improper input parameters in LM-optimization: largest number of model calls (ncyc):",
                       cond.ncyc),
           message);
    return;
  }
  const packing p = pack_free(vs, n);
  der_call call(model, m, n);
  int iflag = 1;
  model(m, n, p.x, call.fvec, call.fjac, iflag);
  float chi2_start = 0.0f;
  if (!starting_chi2(call.fvec, m, n, chi2_start, message)) return;

  const kernel_run run = run_lmder(call, m, n, p.x, cond, cond.ncyc);
  const std::vector<float> x = narrowed(run.x);
  const std::vector<float> fvec = narrowed(run.fvec);
  chi2 = reduced_chi2(m, n, fvec);
  int info = run.info;
  const std::vector<float> sx = der_deviations(run, m, n, info, message);
  unpack_free(vs, p, x, sx);
  set_outcome(info, kernel::lmder, chi2_start, cond.tol, cond.ncyc, cond, message);
  copy_residuals(fvec, m, residuals);
}

void lm_derv(const lm_der_model& model, int m, LSQ_Conditions_Type& cond, std::span<float> v,
             std::span<float> sv, float& chi2, [[maybe_unused]] bool jacobian_flag, std::string& message,
             latx::barray1<float>* residuals) {
  const int n = cond.nfree;
  begin_fit(cond, chi2, message);
  if (!sizes_ok(n, m, cond.tol, message)) return;
  if (static_cast<int>(std::min(v.size(), sv.size())) < n) {
    refuse(format_line("(a,i5,a)", "Improper input parameters in LM-optimization: fewer than", n,
                       " values or standard deviations given"),
           message);
    return;
  }
  der_call call(model, m, n);
  int iflag = 1;
  model(m, n, v.first(n), call.fvec, call.fjac, iflag);
  float chi2_start = 0.0f;
  if (!starting_chi2(call.fvec, m, n, chi2_start, message)) return;
  if (cond.ncyc < 5 * n) cond.ncyc = 100 * (n + 1);

  const kernel_run run = run_lmder(call, m, n, v.first(n), cond, cond.ncyc);
  const std::vector<float> fvec = narrowed(run.fvec);
  chi2 = reduced_chi2(m, n, fvec);
  std::fill(sv.begin(), sv.end(), 0.0f);
  int info = run.info;
  const std::vector<float> sx = der_deviations(run, m, n, info, message);
  convert(run.x.data(), n, v.data());
  std::copy(sx.begin(), sx.end(), sv.begin());
  set_outcome(info, kernel::lmder, chi2_start, cond.tol, cond.ncyc, cond, message);
  copy_residuals(fvec, m, residuals);
}

void lm_dif(const lm_dif_model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Vector_Type& vs,
            float& chi2, std::string& message, latx::barray1<float>* residuals, std::optional<int> diag_unit) {
  const int n = cond.nfree;
  begin_fit(cond, chi2, message);
  if (!sizes_ok(n, m, cond.tol, message) || !state_vector_ok(vs, n, message)) return;
  const packing p = pack_free(vs, n);
  dif_call call(model, m, n);
  int iflag = 1;
  model(m, n, p.x, call.fvec, iflag);
  float chi2_start = 0.0f;
  if (!starting_chi2(call.fvec, m, n, chi2_start, message)) return;
  if (cond.ncyc < 5 * n) cond.ncyc = 200 * (n + 1);

  const kernel_run run = run_lmdif(call, m, n, p.x, cond, cond.ncyc);
  const std::vector<float> x = narrowed(run.x);
  const std::vector<float> fvec = narrowed(run.fvec);
  chi2 = reduced_chi2(m, n, fvec);
  const std::vector<float> sx = dif_deviations(run, m, n, diag_unit);
  unpack_free(vs, p, x, sx);
  set_outcome(run.info, kernel::lmdif, chi2_start, cond.tol, cond.ncyc, cond, message);
  copy_residuals(fvec, m, residuals);
}

}  // namespace latx_optimization_lsq
