// The listings that close a fit: correlations, final parameters and standard
// deviations, agreement factors and the fit file; the listing of one
// Marquardt cycle.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "latx_numeric_cast.h"
#include "latx_optimization_lsq.h"
#include "latx_optimization_lsq_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_optimization_lsq {

namespace {

using latx_optimization_lsq_internal::nfree_in_use;
using latx_optimization_lsq_internal::npar_in_use;
using latx_string_utilities::fit_width;
using latx_string_utilities::len_trim;
using latx_string_utilities::trim;
using runtime_format::format_line;
using runtime_units::write_line;

// Final reports run in layers: info_lsq_output writes the agreement factors and lambda, then hands
// over to info_lsq_lm_vs, while info_lsq_lm_v is a parallel entry for callers holding plain value
// and sigma arrays. Both of these go through correlation_report, which rewrites the module matrix
// correl in place, so correl and the diagonal of curvature must already hold the results of the
// fit. output_cyc stands apart and reads the module arrays changes and new_values instead. Free
// parameters are counted from 1 in correl and free_names, but state vector entries are counted
// over all parameters, fixed ones included.
constexpr int fit_file_unit = 22;

// The name with its trailing blanks moved to the front.
std::string right_justified(std::string_view name) {
  // The width is kept, so "ab   " becomes "   ab" and the first name of a pair ends right against
  // the " & ".
  const auto used = static_cast<std::size_t>(len_trim(name));
  return std::string(name.size() - used, ' ') + std::string(name.substr(0, used));
}

// Turns the leading n x n block of correl, the inverse of the scaled
// curvature matrix, first into the covariance matrix and then into
// correlations in percent (diagonal 100).
void correlation_matrix(int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      // Dividing by the root of both diagonal curvatures undoes the scaling, so curvature must
      // still hold its unscaled diagonal here. Only the upper triangle is read; the result is
      // mirrored below it.
      const float c = correl(i, j) / std::sqrt(curvature(i, i) * curvature(j, j));
      correl(i, j) = c;
      correl(j, i) = c;
    }
  for (int i = 1; i <= n; ++i) {
    // The root is taken before the inner loop, whose first pass (j = i) overwrites this diagonal
    // with 100. Diagonals further down are still variances when row i needs them. With variances 4
    // and 9 and covariance 3, the entry becomes 100 * 3 / (2 * 3) = 50.
    const float s = std::sqrt(correl(i, i));
    for (int j = i; j <= n; ++j) {
      const float c = 100.0f * correl(i, j) / (s * std::sqrt(correl(j, j)));
      correl(i, j) = c;
      correl(j, i) = c;
    }
  }
}

// The pairs of free parameters whose correlation exceeds corrmax, and their count.
void list_correlations(int unit, int n, int corrmax, const std::function<std::string_view(int)>& name) {
  int listed = 0;
  const float threshold = static_cast<float>(corrmax);
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      // The comparison is strict, and its negated form also skips a NaN entry, which would fail
      // any greater-than test.
      if (!(correl(i, j) > threshold)) continue;
      ++listed;
      // The cap keeps rounding error in the matrix from printing more than 100. Since the test
      // above uses the unrounded value, 50.3 against a limit of 50 is listed as 50 > 50.
      const int percent = latx::saturated_int(std::round(std::min(correl(i, j), 100.0f)));
      write_line(unit, format_line("(a,i4,a,i2,a,a,a,a)", "    Correlation:", percent, " > ", corrmax,
                                   "% for parameters:   ", right_justified(name(i)), " & ", name(j)));
    }
  write_line(unit, "");
  if (listed > 0)
    write_line(unit, format_line("(a,i3,a,i2,a)", " => There are ", listed, " values of Correlation > ",
                                 corrmax, "%"));
  else
    write_line(unit, format_line("(a,i2,a)", " => There is no correlations greater than ", corrmax, "% "));
}

// The correlation part shared by the final reports (steps before the list).
void correlation_report(int unit, int n, int corrmax, const std::function<std::string_view(int)>& name) {
  allocate_lsq_matrices();
  write_line(unit, "");
  write_line(unit, " => Correlation Matrix: ");
  write_line(unit, "");
  // Must precede the listing, which compares the entries with corrmax as percentages.
  correlation_matrix(n);
  list_correlations(unit, n, corrmax, name);
  write_line(unit, "");
  write_line(unit, "");
  write_line(unit, "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS");
  write_line(unit, "      --------------------------------------------------------");
  write_line(unit, "");
}

// Gives the module array the callable form that correlation_report expects; k is the number among
// the free parameters.
std::string_view free_name(int k) { return free_names(k); }

void write_final_chi2(int unit, float chi2) {
  write_line(unit, "");
  write_line(unit, format_line("(a,g13.5)", " => Final value of Chi2: ", chi2));
}

// Agreement factors of the n points.
void write_agreement(int unit, int n, int nfree, std::span<const float> y, std::span<const float> yc,
                     std::span<const float> w) {
  // Summed in double so that many float terms lose little precision. For y = 10, 20, yc = 9, 22
  // and unit weights, s1 = 3, s2 = 5 and s3 = 30, giving Rfact = 10 and Rwfact = 40.825.
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = static_cast<double>(y[i]) - static_cast<double>(yc[i]);
    s1 += std::abs(d);
    s2 += static_cast<double>(w[i]) * d * d;
    s3 += y[i];
  }
  const float rfact = static_cast<float>(100.0 * s1 / s3);
  const float rwfact = static_cast<float>(100.0 * std::sqrt(s2 / s3));
  // Rwfact equals this value when the weighted sum of squares s2 equals n - nfree, so the two can
  // be compared directly.
  const float rex = static_cast<float>(100.0 * std::sqrt(static_cast<float>(n - nfree) / s3));
  write_line(unit, "");
  write_line(unit, format_line("(a,f8.3,a,f8.3,a,f8.3)", "  Rfact= ", rfact, "   Rwfact= ", rwfact,
                               "   Rex= ", rex));
}

// The points of the fit with their sigmas, on the fit file; a file that cannot
// be opened is reported in the module error state.
void write_fit_file(int n, std::span<const float> x, std::span<const float> y, std::span<const float> yc,
                    std::span<const float> w) {
  std::string iomsg;
  if (runtime_units::open(fit_file_unit, "LM_fit.xy", {.status = "replace", .action = "write"}, &iomsg) != 0) {
    latx_optimization_lsq_internal::raise_lsq_error(" => The fit file LM_fit.xy cannot be opened: " + iomsg);
    return;
  }
  write_line(fit_file_unit, "!        X             Y-obs          Y-calc           Sigma");
  // Sigma is recovered from the weight as 1/sqrt(w): a weight of 0.04 prints as 5.
  for (int i = 0; i < n; ++i)
    write_line(fit_file_unit, format_line("(4f16.4)", x[i], y[i], yc[i], std::sqrt(1.0f / w[i])));
  runtime_units::close(fit_file_unit);
}

}  // namespace

void info_lsq_lm_v(float chi2, int unit, const LSQ_Conditions_Type& cond, std::span<const float> v,
                   std::span<const float> sv, std::span<const std::string> names) {
  // Cut to the shortest input, so that the loops below and the name lookup stay inside all three
  // spans.
  const int n = std::min({nfree_in_use(cond.nfree), static_cast<int>(v.size()), static_cast<int>(sv.size()),
                          static_cast<int>(names.size())});
  correlation_report(unit, n, cond.corrmax, [&names](int k) { return std::string_view(names[k - 1]); });
  write_line(unit, "");
  write_line(unit, "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  write_line(unit, "");
  for (int i = 1; i <= n; ++i)
    write_line(unit, format_line("(a,a,i6,2f20.5)", "    ", names[i - 1], i, v[i - 1], sv[i - 1]));
  write_final_chi2(unit, chi2);
}

void info_lsq_lm_vs(float chi2, int unit, const LSQ_Conditions_Type& cond, const LSQ_State_Vector_Type& vs,
                    std::span<const int> model_numbers) {
  correlation_report(unit, nfree_in_use(cond.nfree), cond.corrmax, free_name);
  write_line(unit, "");
  write_line(unit,
             "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation");
  write_line(unit, "");
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs); ++i) {
    // Fixed parameters (code 0) are left out, and k numbers the remaining ones without gaps. Codes
    // 1, 0, 2 give rows 1 and 2 for parameters 1 and 3.
    if (vs.code(i) == 0) continue;
    ++k;
    const auto at = static_cast<std::size_t>(i - 1);
    // A model_numbers list that is empty or too short falls back to the position in the state
    // vector: with {7, 8}, parameter 1 shows 7 and parameter 3 shows 3.
    const int number = at < model_numbers.size() ? model_numbers[at] : i;
    write_line(unit, format_line("(i5,a,i6,2f20.5)", k, fit_width("    " + vs.nampar(i), 44), number, vs.value(i),
                                 vs.sigma(i)));
  }
  write_final_chi2(unit, chi2);
}

void info_lsq_output(float chi2, float f_lambda, int n, std::span<const float> x, std::span<const float> y,
                     std::span<const float> yc, std::span<const float> w, int unit,
                     const LSQ_Conditions_Type& cond, const LSQ_State_Vector_Type& vs, const bool* fit_file_flag) {
  // A count larger than any of the spans is reduced to the shortest one, and a negative count
  // becomes 0.
  n = std::max(0, std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size()),
                            static_cast<int>(yc.size()), static_cast<int>(w.size())}));
  write_agreement(unit, n, cond.nfree, y, yc, w);
  write_line(unit, "");
  write_line(unit, format_line("(a,f16.3)", "  Final value of Marquardt F-Lambda = ", f_lambda));
  info_lsq_lm_vs(chi2, unit, cond, vs);
  // The pointer itself is the request: any non-null pointer writes the file, and the bool behind
  // it is not read. Coming last, a failed open leaves the listing complete.
  if (fit_file_flag) write_fit_file(n, x, y, yc, w);
}

void output_cyc(int icyc, int unit, float chi2, const LSQ_State_Vector_Type& vs) {
  write_line(unit, "");
  write_line(unit, "");
  write_line(unit, format_line("(a,i5,a,f14.6)", " => Cycle No.:", icyc, "  Chi2 =", chi2));
  write_line(unit, "");
  write_line(unit, "");
  write_line(unit, "              Name-Par       No.      Old-Value          Change        New-Value         Sigma"
                   "        Change/Sigma");
  write_line(unit, "");
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs); ++i) {
    // k must advance only for free parameters, because free_names is indexed by k while changes,
    // new_values and the state vector use i.
    if (vs.code(i) == 0) continue;
    ++k;
    // A zero or vanishing sigma gives a ratio of 0 instead of a division by zero; a change of 0.02
    // with sigma 0.01 gives 2.
    const float ratio = vs.sigma(i) > 1.0e-36f ? changes(i) / vs.sigma(i) : 0.0f;
    write_line(unit, format_line("(a25,i6,1x,5f16.6)", " " + trim(free_names(k)), i,
                                 vs.value(i), changes(i), new_values(i), vs.sigma(i), ratio));
  }
}

}  // namespace latx_optimization_lsq
