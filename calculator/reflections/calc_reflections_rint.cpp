// Internal agreement of the equivalent reflections under the current space
// group, the merged reflection file, the completeness of the data and the
// number of measured Friedel pairs.
//
// Reflections are grouped in ascending theta order: a reflection that belongs
// to no group yet opens one, and every later reflection equivalent to it and
// at most 0.2 degrees of theta away joins it. Equivalence is found through one
// canonical member of each set of equivalents, so the grouping of a large file
// costs one pass over sorted keys rather than a scan of every window.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
namespace lru = latx_reflections_utilities;
using calc_shell::write_screen_and_log;
using latx_math_3d::vec3;

namespace {

constexpr float theta_window = 0.2f;

// The groups of equivalent reflections: per reflection the number of the
// reflection that opened its group (0 for none), and the openers in order.
struct Grouping {
  std::vector<int> group_of;   // 1..n_ref
  std::vector<int> openers;    // opening reflection of each group, in opening order
  std::vector<std::vector<int>> members;
  int rejected = 0, opened_2sig = 0, opened_3sig = 0;
};

bool friedel_flag() { return cs::current_space_group.Centre_Kind != 1; }

// A key naming the set of equivalents of h: its largest member.
std::uint64_t class_key(const vec3<int>& h, bool friedel, latx::barray2<int>& list) {
  int mult = 0;
  lru::hkl_equiv_listi(h, cs::current_space_group, friedel, mult, list);
  vec3<int> best = h;
  for (int j = 1; j <= mult; ++j) {
    const vec3<int> e{list(1, j), list(2, j), list(3, j)};
    if (e > best) best = e;
  }
  auto part = [](int x) { return std::uint64_t(std::uint32_t(x + (1 << 20)) & 0x1FFFFF); };
  return (part(best[0]) << 42) | (part(best[1]) << 21) | part(best[2]);
}

Grouping group_reflections(bool friedel, bool keep_members) {
  Grouping g;
  g.group_of.assign(std::size_t(n_ref) + 1, 0);
  std::vector<std::uint64_t> key(std::size_t(n_ref) + 1, 0);
  std::vector<char> absent(std::size_t(n_ref) + 1, 0);
  latx::barray2<int> list;
  list = latx::barray2<int>(3, 4 * std::max(cs::current_space_group.Num_Red_Ops, 1));
  for (int i = 1; i <= n_ref; ++i) {
    const vec3<int> hkl{h(i), k(i), l(i)};
    absent[std::size_t(i)] = lru::hkl_absenti(hkl, cs::current_space_group);
    if (!absent[std::size_t(i)]) key[std::size_t(i)] = class_key(hkl, friedel, list);
  }
  // Reflections of one set of equivalents next to one another, in array order.
  std::vector<int> order(static_cast<std::size_t>(n_ref));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[std::size_t(a)] < key[std::size_t(b)]; });
  // next[i]: the next reflection of the same set after i in array order.
  std::vector<int> next(std::size_t(n_ref) + 1, 0);
  for (std::size_t p = 0; p + 1 < order.size(); ++p)
    if (key[std::size_t(order[p])] == key[std::size_t(order[p + 1])]) next[std::size_t(order[p])] = order[p + 1];
  for (int i = 1; i <= n_ref; ++i) {
    if (g.group_of[std::size_t(i)] != 0) continue;
    if (absent[std::size_t(i)]) {
      ++g.rejected;
      continue;
    }
    g.group_of[std::size_t(i)] = i;
    g.openers.push_back(i);
    if (F2(i) > 2.0f * sig_F2(i)) ++g.opened_2sig;
    if (F2(i) > 3.0f * sig_F2(i)) ++g.opened_3sig;
    std::vector<int> m{i};
    for (int u = next[std::size_t(i)]; u != 0; u = next[std::size_t(u)]) {
      if (theta_computed && std::fabs(Theta_hkl(i) - Theta_hkl(u)) > theta_window) {
        // The arrays are in ascending theta: every later member is further away.
        if (Theta_hkl(u) >= Theta_hkl(i)) break;
        continue;
      }
      if (g.group_of[std::size_t(u)] != 0) continue;
      g.group_of[std::size_t(u)] = i;
      m.push_back(u);
    }
    if (keep_members) g.members.push_back(std::move(m));
  }
  return g;
}

bool preconditions(const char* what) {
  const std::string tail = std::string(" keyword mandatory for the ") + what + " procedure !!";
  if (cs::current_space_group.SG_Num == 0 && cs::current_space_group.Multiplicity == 0) {
    input_error("  !! SPGR" + tail);
    return false;
  }
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE" + tail), false;
  if (!keyword_CELL()) return input_error("  !! CELL" + tail), false;
  if (!keyword_WAVE()) return input_error("  !! WAVE" + tail), false;
  return true;
}

// Theta of every reflection, and the arrays in ascending theta order.
void sort_by_theta(std::string_view output, bool announce) {
  if (!theta_computed) calcul_theta();
  if (hkl_sorted_by_theta) return;
  latx::barray1<int> ordered_array;
  try {
    ordered_array = latx::barray1<int>(std::max(n_ref, 1));
  } catch (const std::bad_alloc&) {
    calc_shell::write_alloc_error("ordered_array");
  }
  if (announce) {
    empty_line();
    write_screen_and_log("  ... Sort reflections in ascending theta values ...");
  }
  latx_math_general::sort_r(std::span<const float>(Theta_hkl.data(), std::size_t(n_ref)), n_ref,
                            std::span<int>(ordered_array.data(), std::size_t(n_ref)));
  if (announce && output != "out") empty_line();
  SORT_ARRAYS("theta", "+", ordered_array, Theta_hkl, announce ? output : "no_out");
  empty_line();
  hkl_sorted_by_theta = true;
}

std::string group_symbol() { return lsu::trim(cs::current_space_group.HM_Symb); }

}  // namespace

void calcul_global_Rint(std::string_view mode, std::string_view output) {
  trace(2, "calcul_global_Rint (" + lsu::trim(mode) + ")");
  calc_geometry::update_space_group();
  if (!preconditions("Rint calculation")) return;
  const bool merge = mode == "merge", mono = mode == "mono", out = output == "out";
  std::string merged_file;
  if (merge) {
    merged_file = file_stem(cs::hkl_file.name) + "_merge.hkl";
    if (!create_output(hkl_output_unit, merged_file)) return;
  }
  sort_by_theta(output, true);
  write_screen_and_log("   ... R_internal calculation in " + group_symbol() + " ...");
  if (!mono) empty_line();
  const Grouping g = group_reflections(friedel_flag(), true);
  double sum_sigma = 0.0;
  int n_equivalent = 0;
  float A = 0.0f, B = 0.0f, C = 0.0f, D = 0.0f;
  for (const std::vector<int>& m : g.members) {
    float W = 0.0f;
    for (int j : m) W += 1.0f / (sig_F2(j) * sig_F2(j));
    float mean = 0.0f, mean_sigma = 0.0f;
    for (int j : m) mean += (1.0f / (sig_F2(j) * sig_F2(j))) / W * F2(j), mean_sigma += sig_F2(j);
    float V = 0.0f;
    for (int j : m) V += (1.0f / (sig_F2(j) * sig_F2(j))) / W * (mean - F2(j)) * (mean - F2(j));
    // The internal estimate: the mean standard uncertainty of the members.
    mean_sigma /= float(m.size());
    sum_sigma += std::max(std::sqrt(V), mean_sigma);
    const float u = 1.0f / W;
    float weighted = 0.0f;
    for (int j : m) weighted += F2(j) / (sig_F2(j) * sig_F2(j));
    // The merged file holds every independent reflection once: a reflection
    // measured once as it was read, the others by their weighted mean.
    if (merge) {
      const int first = m.front();
      const bool single = m.size() == 1;
      ru::write_line(hkl_output_unit, rf::format_line("(3I4,2F8.2)", h(first), k(first), l(first),
                                                      single ? F2(first) : weighted / W,
                                                      single ? sig_F2(first) : std::sqrt(u)));
    }
    if (m.size() < 2) continue;
    n_equivalent += int(m.size());
    for (int j : m) {
      A += std::fabs(mean - F2(j));
      B += F2(j);
      C += u * (mean - F2(j)) * (mean - F2(j)) / (sig_F2(j) * sig_F2(j));
      D += u * (F2(j) / sig_F2(j)) * (F2(j) / sig_F2(j));
    }
  }
  const int n_groups = int(g.openers.size());
  search_Rint = 100.0f * A / std::max(1.0f, B);
  const float wR_int = 100.0f * std::sqrt(C / std::max(1.0f, D));
  const float mean_sigma = n_groups > 0 ? float(sum_sigma / n_groups) : 0.0f;
  if (mono) return;
  if (out) {
    line(rf::format_line("(A,I8)", "  . Total number of reflections                        : ", n_ref));
    line(rf::format_line("(A,I8)", "  . Number of valid independent reflections            : ", n_groups));
    line(rf::format_line("(A,I8)", "  . Number of valid independent reflections with I>2sig: ", g.opened_2sig));
    line(rf::format_line("(A,I8)", "  . Number of valid independent reflections with I>3sig: ", g.opened_3sig));
    line(rf::format_line("(A,I8)", "  . Number of equivalent          reflections          : ", n_equivalent));
    line(rf::format_line("(A,I8)", "  . Number of rejected (absences) reflections          : ", g.rejected));
    line(rf::format_line("(A,F6.2,A)", "  . R_int (%)     = ", search_Rint,
                         search_Rint < 0.00001f ? "  (HKL data have probably been merged)" : ""));
    line(rf::format_line("(A,F6.2)", "  . wR_int (%)    = ", wR_int));
    line(rf::format_line("(A,F8.2)", "  . <sig> for equiv. reflections   = ", mean_sigma));
  }
  calcul_completude(n_ref, n_groups, output);
  empty_line();
  if (merge && finish_output(hkl_output_unit, merged_file)) {
    write_screen_and_log("  >>> merged HKL file: " + merged_file);
    line(rf::format_line("(A,I8)", "  . Number of valid independent reflections           : ", n_groups));
  }
}

void calcul_completude(int n, int n_found, std::string_view output) {
  trace(2, "calcul_completude");
  if (n < 1) return;
  float theta_min = std::numeric_limits<float>::max(), theta_max = -std::numeric_limits<float>::max();
  for (int i = 1; i <= n; ++i) theta_min = std::min(theta_min, Theta_hkl(i)), theta_max = std::max(theta_max, Theta_hkl(i));
  const auto& p = cs::current_cell.par;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  // The range of the file in s, from the indices as the generator computes s
  // (through theta the reflection at an end fell outside by a rounding), a
  // little wider so that the end reflections are surely counted.
  float s_min = std::numeric_limits<float>::max(), s_max = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float s = lru::hs_i({h(i), k(i), l(i)}, cell);
    s_min = std::min(s_min, s), s_max = std::max(s_max, s);
  }
  s_min *= 1.0f - 1.0e-5f;
  s_max *= 1.0f + 1.0e-5f;
  if (calc_geometry::cell_volume < 0.1f) calc_geometry::volume_calculation("no_out");
  // Without Friedel merging the expected reflections cover the whole sphere,
  // as the reflections found do. The generator stops at the size of its list,
  // and the estimate of the size falls short for a small cell (682 of 690):
  // a full list is made again twice as long.
  int n_exp = 0;
  for (int size = std::max(lru::get_maxnumref(s_max, calc_geometry::cell_volume, s_min), 1);; size *= 2) {
    latx::barray1<latx_reflections_utilities::Reflect_Type> reflex_HKL;
    try {
      reflex_HKL = latx::barray1<latx_reflections_utilities::Reflect_Type>(size);
    } catch (const std::bad_alloc&) {
      calc_shell::write_alloc_error("reflex_HKL");
    }
    lru::hkl_uni_reflect(cell, cs::current_space_group, friedel_flag(), s_min, s_max, "s", n_exp, reflex_HKL, true);
    if (n_exp < size || size > std::numeric_limits<int>::max() / 2) break;
  }
  if (output == "no_out") return;
  empty_line();
  line(rf::format_line("(A,F6.2)", "  . Theta_min:       ", theta_min));
  line(rf::format_line("(A,F6.2)", "  . Theta_max:       ", theta_max));
  line(rf::format_line_apart("(A,I6)", "  . Number of expected independent reflections         : ", n_exp));
  const float completeness = n_exp > 0 ? 100.0f * float(n_found) / float(n_exp) : 0.0f;
  if (n_found >= n_exp) line(rf::format_line("(A,F6.2)", "  . Completeness: ", completeness));
  else line(rf::format_line("(A,F6.2,A,I8,A)", "  . Completeness: ", completeness, " (", n_exp - n_found, " missing reflections)"));
}

void count_independent_reflections(int& n_groups, int& n_groups_2sig, bool friedel) {
  const Grouping g = group_reflections(friedel, false);
  n_groups = int(g.openers.size());
  n_groups_2sig = g.opened_2sig;
}

void get_Friedel_pairs_number() {
  trace(2, "get_Friedel_pairs_number");
  calc_geometry::update_space_group();
  if (!preconditions("Rint calculation")) return;
  if (cs::current_space_group.Centre_Kind != 1)
    return input_error("  !! Number of Friedel pairs can be calculated only for acentric space groups !!");
  sort_by_theta("no_out", false);
  write_screen_and_log("   ... Get Friedel pairs number in " + group_symbol() + " ...");
  empty_line();
  int n_friedel = 0, n2_friedel = 0, n = 0, n2 = 0;
  count_independent_reflections(n_friedel, n2_friedel, true);
  count_independent_reflections(n, n2, false);
  line(rf::format_line("(A,I8)", "  . Number of valid Friedel pairs            : ", n - n_friedel));
  line(rf::format_line("(A,I8)", "  . Number of valid Friedel pairs with I>2sig: ", n2 - n2_friedel));
}

}  // namespace calc_reflections
