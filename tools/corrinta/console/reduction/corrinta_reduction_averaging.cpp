// The ordering of the table by two-theta, the grouping of equivalent
// reflections into independent reflections with their means and sigmas, the
// classification of reflections by the arms of the star of a propagation
// vector, and the agreement statistics of the equivalents.
#include <algorithm>
#include <cmath>
#include <vector>

#include "corrinta_reduction.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "runtime_format.h"

namespace corrinta_reduction {

namespace lru = latx_reflections_utilities;
namespace rf = runtime_format;

// Sorts positions by key and then moves the records once. average_equivalents depends on this
// order, because it ends its search at the first reflection too far away in two-theta.
void order_by_two_theta() {
  const int n = reflection_count;
  std::vector<float> key(static_cast<std::size_t>(n));
  std::vector<int> index(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) key[static_cast<std::size_t>(i - 1)] = raw_reflection_table(i).two_theta;
  latx_math_general::sort_r(key, n, index);
  std::vector<Raw_Reflection_Type> ordered(static_cast<std::size_t>(n));
  // index holds table positions that count from 1: two-thetas 30, 10, 20 give 2, 3, 1. The records
  // go to a second array first, since moving them within the table would overwrite some not yet
  // copied.
  for (int i = 0; i < n; ++i) ordered[static_cast<std::size_t>(i)] = raw_reflection_table(index[static_cast<std::size_t>(i)]);
  for (int i = 1; i <= n; ++i) raw_reflection_table(i) = ordered[static_cast<std::size_t>(i - 1)];
}

// A reflection belongs to arm j when its indices less that arm are integers: with the arm (0.5, 0,
// 0), the indices (1.5, 0, 2) leave (1, 0, 2), which becomes H. The first arm that fits is taken;
// when none does, ivk stays 0 and H is the rounded h.
void classify_by_star(const vec3<float>& h, int& ivk, vec3<int>& H) {
  ivk = 0;
  H = rounded(h);
  for (int j = 1; j <= group_k.star_count; ++j) {
    const vec3<float> k = latx_math_3d::column(group_k.star_arms, j);
    const vec3<float> d{h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    if (latx_math_general::zbelongv(d)) {
      ivk = j;
      H = rounded(d);
      return;
    }
  }
}

// M and Q are positions in the table. Only the arms are compared here; the integer parts in H are
// overwritten and not used.
bool equivalent_under_k(int M, int Q) {
  const vec3<float>& hm = raw_reflection_table(M).hkl;
  const vec3<float>& hq = raw_reflection_table(Q).hkl;
  int ivk_m = 0, ivk_q = 0;
  vec3<int> H{};
  classify_by_star(hm, ivk_m, H);
  classify_by_star(hq, ivk_q, H);
  if (ivk_m != ivk_q) return false;
  // Satellites of one arm are compared by the group of the propagation vector, main reflections by
  // the whole space group.
  if (ivk_m != 0) return latx_kvector_groups::K_Equiv_Under_Gk(hm, hq, group_k, settings.friedel);
  return lru::hkl_equivr(hm, hq, space_group, settings.friedel);
}

namespace {

// The members of group i in position order.
std::vector<int> members_of(int i) {
  // Reflections of other groups can lie between Ini and Fin, since different indices may have
  // nearly the same two-theta; group_of tells them apart. Fin must already be final when this is
  // called.
  const Independent_Reflection_Type& g = independent_reflection_table(i);
  std::vector<int> members;
  for (int k = g.Ini; k <= g.Fin; ++k)
    if (group_of(k) == g.Ini) members.push_back(k);
  return members;
}

// The mean, the dubious mark and the chosen sigma of group i, from its members.
void reduce_group(int i, float weight_sum) {
  // With intensities 100 and 110 and sigmas 1 and 2, weight_sum is 1.25, the weights are 0.8 and
  // 0.2 and the mean is 102. weight_sum must cover exactly the members found here, or the weights
  // would not add up to 1.
  Independent_Reflection_Type& g = independent_reflection_table(i);
  const std::vector<int> members = members_of(i);
  std::vector<float> weight_table;  // grows with the group: no limit to its members
  weight_table.reserve(members.size());
  float mean = 0.0f;
  for (int k : members) {
    const Raw_Reflection_Type& r = raw_reflection_table(k);
    weight_table.push_back(1.0f / (r.sigma * r.sigma) / weight_sum);
    mean += weight_table.back() * r.intensity;
  }
  g.intensity = mean;
  float spread = 0.0f, variance_sum = 0.0f, sigma_sum = 0.0f;
  // A second pass, because the deviations need the finished mean.
  for (std::size_t j = 0; j < members.size(); ++j) {
    const Raw_Reflection_Type& r = raw_reflection_table(members[j]);
    const float d = mean - r.intensity;
    if (std::abs(d) / mean > settings.warn) g.dubious = true;
    spread += weight_table[j] * d * d;
    variance_sum += r.sigma * r.sigma;
    sigma_sum += r.sigma;
  }
  const float sigma_w = std::sqrt(spread);
  const float sigma_p = std::sqrt(variance_sum) / float(g.NEqv);
  const float sigma_m = sigma_sum / float(g.NEqv);
  // In the example sigma_p is 1.12, sigma_m 1.5 and sigma_w the root of 0.8*4 + 0.2*64, which is
  // 4. So the propagated 1.12 is chosen with settings.statistics, and otherwise 4, the scatter
  // outweighing the mean sigma.
  g.sigma = settings.statistics ? sigma_p : std::max(sigma_m, sigma_w);
  statistics.sum_sigma += g.sigma;
}

}  // namespace

void average_equivalents() {
  const int n = reflection_count;
  group_of.allocate(latx::bounds{1, n});
  independent_reflection_table.allocate(latx::bounds{1, n});
  independent_count = 0;
  absent_count = 0;
  const bool with_k = settings.kvec_given;
  // About 60 progress lines for a long table; the floor of 100 also keeps the remainder below from
  // dividing by zero when n is under 60.
  const int progress = std::max(n / 60, 100);
  for (int M = 1; M <= n; ++M) {
    if (M % progress == 0) screen(rf::format_line("(a,i10)", "=> Reflection:", M));
    if (group_of(M) != 0) continue;
    const Raw_Reflection_Type& opener = raw_reflection_table(M);
    vec3<float> h = opener.hkl;
    int ivk = 0;
    vec3<int> H{};
    if (with_k) {
      classify_by_star(h, ivk, H);
    } else {
      // Without a propagation vector the indices are made integral before the absence test. A run
      // with one skips this test and keeps h as read.
      const vec3<int> r = rounded(h);
      h = {float(r[0]), float(r[1]), float(r[2])};
      if (lru::hkl_absentr(h, space_group)) {
        ++absent_count;
        write_absence(M);
        continue;
      }
    }
    // The number is taken after the absence test, so absences leave no gaps in the independent
    // table.
    const int N = ++independent_count;
    Independent_Reflection_Type& g = independent_reflection_table(N);
    g.Ini = g.Fin = M;
    g.NEqv = 1;
    g.hkl = H;
    g.ivk = ivk;
    // The opener's own position is the mark of its group, which is what members_of looks for.
    group_of(M) = M;
    float weight_sum = 1.0f / (opener.sigma * opener.sigma);
    write_reflection_line(M);
    for (int Q = M + 1; Q <= n; ++Q) {
      const Raw_Reflection_Type& candidate = raw_reflection_table(Q);
      // The distance is measured from the opener, not from the last member: with an opener at
      // 20.00, 20.15 is still tried and 20.25 ends the search. Ending is right only because the
      // table is ordered.
      if (std::abs(opener.two_theta - candidate.two_theta) > 0.2f) break;
      // Wavelengths are not in order, so a misfit skips this candidate and the search goes on.
      if (settings.hkl_type == 7 && std::abs(opener.lambda - candidate.lambda) > 0.1f) continue;
      const bool equivalent =
          with_k ? equivalent_under_k(M, Q) : lru::hkl_equivr(h, candidate.hkl, space_group, settings.friedel);
      if (!equivalent) continue;
      group_of(Q) = M;
      ++g.NEqv;
      g.Fin = Q;
      weight_sum += 1.0f / (candidate.sigma * candidate.sigma);
      write_reflection_line(Q);
    }
    // Only now are weight_sum, NEqv and Fin complete; the summary line comes after, once the mean
    // and sigma exist.
    reduce_group(N, weight_sum);
    write_group_summary(N);
  }
}

// Needs the means and the sum of sigmas that average_equivalents leaves behind.
void equivalence_statistics() {
  int count = 0;
  float sum_I = 0.0f, sum_abs = 0.0f, sum_w = 0.0f, sum_r = 0.0f;
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    if (g.NEqv < 2) continue;
    const std::vector<int> members = members_of(i);
    float inverse_u = 0.0f;
    for (int k : members) inverse_u += 1.0f / (raw_reflection_table(k).sigma * raw_reflection_table(k).sigma);
    // Scales the weights of the group so that u/sigma**2 adds up to 1 over its members.
    const float u = 1.0f / inverse_u;
    for (int k : members) {
      const Raw_Reflection_Type& r = raw_reflection_table(k);
      const float d = g.intensity - r.intensity;
      ++count;
      sum_I += r.intensity;
      sum_abs += std::abs(d);
      sum_w += u * (d / r.sigma) * (d / r.sigma);  // in this order no square of a large intensity overflows
      sum_r += u * (r.intensity / r.sigma) * (r.intensity / r.sigma);
    }
  }
  statistics.with_equivalents = count;
  // For the pair 100 and 110 with mean 102, the deviations 2 and 8 over 210 give 4.76 percent; the
  // weighted sums 16 and 10420 give 3.92. The floor of 1 makes both 0 when no group has
  // equivalents.
  statistics.r_internal = 100.0f * sum_abs / std::max(sum_I, 1.0f);
  statistics.r_weighted = 100.0f * std::sqrt(sum_w / std::max(sum_r, 1.0f));
  if (independent_count > 0) {
    statistics.average_intensity = sum_I / float(independent_count);
    statistics.average_sigma = statistics.sum_sigma / float(independent_count);
  }
  // A sum that overflowed shows here as an infinity or a NaN, and the run ends at the first one
  // found.
  for (const float v : {statistics.r_internal, statistics.r_weighted, statistics.average_intensity,
                        statistics.average_sigma})
    if (!std::isfinite(v)) {
      stop_message(" => The intensities and sigmas of the reflections" + scale_note() +
                   " give statistics beyond the range of a real: the run stops");
      stop_run();
    }
}

}  // namespace corrinta_reduction
