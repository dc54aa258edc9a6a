// Module state of the least-squares module, the chi-square and the box
// constraint of the Marquardt cycles.
#include "latx_optimization_lsq.h"

#include <cmath>

#include "latx_optimization_lsq_internal.h"
#include "latx_string_utilities.h"

namespace latx_optimization_lsq {

using latx_optimization_lsq_internal::file_free_name;
using latx_optimization_lsq_internal::npar_in_use;
using latx_string_utilities::trim;

void init_err_lsq() { latx::clear_error(lsq_error, lsq_error_message); }

// The allocated() guards make repeated calls harmless: matrices left by an earlier fit keep their
// contents for the final reports.
void allocate_lsq_matrices() {
  if (!curvature.allocated()) curvature.allocate(latx::bounds{1, max_free_par}, latx::bounds{1, max_free_par});
  if (!correl.allocated()) correl.allocate(latx::bounds{1, max_free_par}, latx::bounds{1, max_free_par});
}

float fchisq(int nu, int n, std::span<const float> y, std::span<const float> w, std::span<const float> yc) {
  // Cutting n to the shortest span keeps every index in range; with n at 0 or below the sum stays
  // 0.
  n = std::min({n, static_cast<int>(y.size()), static_cast<int>(w.size()), static_cast<int>(yc.size())});
  float chisq = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = y[i] - yc[i];
    chisq += w[i] * d * d;
  }
  return chisq / static_cast<float>(nu);
}

void box_constraints(std::span<float> a, std::span<float> sa, bool& restored, const LSQ_Conditions_Type& cond,
                     const LSQ_State_Vector_Type& vs) {
  restored = false;
  const int kmax = static_cast<int>(std::min(a.size(), sa.size()));
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs) && k < kmax; ++i) {
    // k advances only past non-zero codes, so a and sa are indexed by k, but vs, new_values and
    // changes by i.
    if (vs.code(i) == 0) continue;
    ++k;
    const float v = vs.value(i);
    // The magnitude test comes first and prevents division by zero. With percent 10, v = 2 and a
    // trial of 2.3, 0.15 exceeds 0.1 and the value is restored.
    const bool diverges = std::abs(v) > 1.0e-7f && std::abs(a[k - 1] - v) / std::abs(v) > 0.01f * cond.percent;
    if (!diverges) continue;
    restored = true;
    a[k - 1] = v;
    // Stored names are blank-padded to name_width, so without the trim the mark would land beyond
    // that width.
    file_free_name(k, trim(free_names(k)) + "-*");
    sa[k - 1] = 0.0f;
    new_values(i) = v;
    changes(i) = 0.0f;
  }
}

}  // namespace latx_optimization_lsq

namespace latx_optimization_lsq_internal {

void file_free_name(int k, std::string_view name) {
  // A k outside 1..max_free_par is ignored without an error.
  if (k >= 1 && k <= max_free_par)
    latx_optimization_lsq::free_names(k) = latx_string_utilities::fit_width(name, latx_optimization_lsq::name_width);
}

}  // namespace latx_optimization_lsq_internal
