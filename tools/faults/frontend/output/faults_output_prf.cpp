// The calculated-profile file of a refinement: the observed, calculated,
// difference and background profiles, the Bragg positions of the average
// structure (the cell that the stacking vectors of a closed path of layers
// build, or the one given) and the reflections of the background patterns.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_output.h"
#include "faults_refine.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace faults_output {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace fr = faults_refine;
namespace lmg = latx_math_general;
namespace lsu = latx_string_utilities;
namespace ru = latx_reflections_utilities;
using runtime_format::format_line;

namespace {

constexpr char tab = '\t';

void say(std::string_view line) { runtime_units::write_line(fe::screen_unit, line); }

// The c vector of the closed path and the average cell lengths and angles from it.
void average_cell(int n, const latx::barray1<int>& path) {
  // Needs path(1) to path(n + 1), the last entry closing the path: for the path 1, 2, 1 with n = 2
  // the steps are 1 to 2 and 2 to 1. trans_vector takes the layer reached before the layer left.
  // The result goes to fi::aver_cellp and fi::aver_angles; fi::aver_cell is not touched here.
  say(" => Calculating average cell ... ");
  const float a = static_cast<float>(fe::cell_a), b = static_cast<float>(fe::cell_b);
  const float c = static_cast<float>(fe::cell_c);
  const float cos_gamma = static_cast<float>(std::cos(fe::cell_gamma));
  // Metric tensor of the layer cell, in which c is perpendicular to a and b. It turns the
  // fractional c vector into lengths and angles.
  const float G[3][3] = {{a * a, a * b * cos_gamma, 0.0f}, {a * b * cos_gamma, b * b, 0.0f}, {0.0f, 0.0f, c * c}};
  aver_c_vector = {0.0f, 0.0f, 0.0f};
  for (int k = 1; k <= n; ++k)
    for (int q = 0; q < 3; ++q)
      aver_c_vector[q] = static_cast<float>(aver_c_vector[q] + fe::trans_vector(q + 1, path(k + 1), path(k)));
  say(format_line("(A,3F12.5)", " => The average c vector is ", aver_c_vector[0], aver_c_vector[1], aver_c_vector[2]));
  float Gv[3] = {};
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) Gv[p] += G[p][q] * aver_c_vector[q];
  // With a = b = 3.1, c = 5.2, gamma = 120 degrees and the vector (1, 1, 1), Gv is (4.805, 4.805,
  // 27.04). The length is then sqrt(36.65) = 6.054, and alpha = acos(4.805 / (3.1 * 6.054)) is
  // about 75.2 degrees.
  const float c_aver = std::sqrt(aver_c_vector[0] * Gv[0] + aver_c_vector[1] * Gv[1] + aver_c_vector[2] * Gv[2]);
  const float alpha = lmg::acosd_sp(Gv[1] / (b * c_aver));
  const float beta = lmg::acosd_sp(Gv[0] / (a * c_aver));
  fi::aver_cellp = {a, b, c_aver};
  fi::aver_angles = {alpha, beta, static_cast<float>(fe::cell_gamma * fe::rad2deg)};
}

// The Bragg positions of the average cell and space group up to the end of the range.
void bragg_positions() {
  say(" => Writting Bragg positions ... ");
  const float lambda1 = static_cast<float>(fe::lambda);
  // Here s is sin(theta) / lambda and the range is in 2-theta, hence the halving. The list runs
  // two degrees past the range: an end of 60 with a wavelength of 1.54 gives sin(31) / 1.54 =
  // 0.334.
  const float s_max = lmg::sind_sp((fi::range_max + 2.0f) / 2.0f) / lambda1;
  const int capacity = std::max(1, ru::get_maxnumref(s_max, fi::aver_cell.volume, 0.0f));
  bragg_ref.allocate(latx::bounds{1, capacity});
  n_bragg_ref = 0;
  ru::hkl_uni_reflect(fi::aver_cell, fi::aver_spg, true, 0.0f, s_max, "s", n_bragg_ref, bragg_ref);
  // These arrays follow the count that came back, not the estimated capacity; the minimum of 1
  // keeps them allocated when no reflection is found.
  bragg_2theta.allocate(latx::bounds{1, std::max(n_bragg_ref, 1)});
  bragg_hkl.allocate(latx::bounds{1, 3}, latx::bounds{1, std::max(n_bragg_ref, 1)});
  const float zero = fi::STRUCT_INPUT.zero_shift;
  for (int r = 1; r <= n_bragg_ref; ++r) {
    bragg_2theta(r) = static_cast<float>(zero + 2.0 * lmg::asind_dp(fe::lambda * bragg_ref(r).s));
    for (int q = 1; q <= 3; ++q) bragg_hkl(q, r) = bragg_ref(r).h[q - 1];
  }
}

// The point format for the largest intensity written.
const char* point_format(float ymax) {
  // Each tenfold step gives up one decimal, so that the maximum itself still fits the eight
  // characters of its column. The last format relies on the caller having scaled ymax below 1.0e6.
  if (ymax < 100.0f) return "(F12.4,4(A,F8.4))";
  if (ymax < 1000.0f) return "(F12.4,4(A,F8.3))";
  if (ymax < 10000.0f) return "(F12.4,4(A,F8.2))";
  if (ymax < 100000.0f) return "(F12.4,4(A,F8.1))";
  return "(F12.4,4(A,F8.0))";
}

// One reflection line: its 2-theta, the empty columns, the tick position and the indices.
std::string reflection_line(float two_theta, int position, int h, int k, int l) {
  // One tab and eight blanks stand for an empty column. Four of them fill the places of Yobs,
  // Ycal, Yobs-Ycal and Backg, and a fifth tab leads to the tick position.
  const std::string empty = std::string(1, tab) + std::string(8, ' ');
  return format_line("(F12.4,9A,I8,A,3I3,A,2I3)", two_theta, empty.substr(0, 1), empty.substr(1), empty.substr(0, 1),
                     empty.substr(1), empty.substr(0, 1), empty.substr(1), empty.substr(0, 1), empty.substr(1),
                     empty.substr(0, 1), position, std::string(1, tab) + "(", h, k, l, ")" + std::string(1, tab), 0, 1);
}

}  // namespace

void CALC_AVERAGE_CELL(int n, const latx::barray1<int>& path, bool& ok) {
  average_cell(n, path);
  ok = true;
}

void WRITE_PRF_FILE(const latx_diffraction_patterns::Diffraction_Pattern& pattern, int unit) {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  const int N = pattern.npts;
  prf_ymax = -std::numeric_limits<float>::max();
  for (int i = 1; i <= N; ++i) prf_ymax = std::max({prf_ymax, pattern.y(i), pattern.ycalc(i)});
  prf_phase_nref.fill(0);
  prf_phase_bgr.fill(0);
  // bragg_positions may be skipped below, and the count of an earlier call would then be written
  // with this pattern.
  n_bragg_ref = 0;

  if (fi::calcavercell) {
    average_cell(fi::n_aver_path, fi::aver_path);
    // average_cell leaves only lengths and angles; bragg_positions needs the full cell with its
    // volume, so this must come before it.
    latx_crystal_metrics::set_crystal_cell(fi::aver_cellp, fi::aver_angles, fi::aver_cell);
    say(" => The average cell is:");
    say(format_line("(A,F12.5,A,F12.5,A,F12.5)", "    a=    ", fi::aver_cell.lengths[0], "    b=   ", fi::aver_cell.lengths[1],
                    "   c=    ", fi::aver_cell.lengths[2]));
    say(format_line("(A,F12.5,A,F12.5,A,F12.5)", "    alpha=", fi::aver_cell.angles[0], "    beta=", fi::aver_cell.angles[1],
                    "   gamma=", fi::aver_cell.angles[2]));
  }
  if ((fi::calcavercell || fi::avercell_given) && fi::spgr_given) bragg_positions();

  // Phase 1 is the average structure and is present even with no reflections. Background patterns
  // follow from phase 2.
  n_prf_phases = 1;
  prf_phase_nref(1) = n_bragg_ref;
  prf_phase_bgr(1) = 1;
  if (r.bgr_patt)
    for (int i = 1; i <= r.bgr_num && n_prf_phases < max_prf_phases; ++i) {
      // A pattern without a reflection file gets no phase, so phase and pattern numbers can
      // differ: if only pattern 3 has a file, it becomes phase 2 and prf_phase_bgr(2) is 3.
      if (lsu::is_blank(r.bgr_hkl_file(i))) continue;
      ++n_prf_phases;
      prf_phase_nref(n_prf_phases) = fr::bgr_ref_count(i);
      prf_phase_bgr(n_prf_phases) = i;
    }

  // Brings the maximum below 1.0e6 in steps of ten: 2.5e6 gives a scale of 0.1 and a maximum of
  // 250000. From here on prf_ymax is already scaled, while the pattern values are not.
  prf_scale = 1.0f;
  while (prf_ymax >= 1.0e6f) {
    prf_scale *= 0.1f;
    prf_ymax *= 0.1f;
  }
  const std::string form = point_format(prf_ymax);
  const std::string t(1, tab);

  auto line = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  line(lsu::trim(pattern.title));
  line(format_line("(I3,I7,5F12.5,I5)", n_prf_phases, N, static_cast<float>(fe::lambda), static_cast<float>(fe::lambda2),
                   0.0f, 0.0f, 0.0f, 0));
  const int n = n_prf_phases;
  std::vector<int> counts;
  // The line holds the reflection counts, as many zeros, and the number of excluded regions.
  // Beyond eight phases it is split: ten phases give 8 counts and 8 zeros, then 2 counts, 2 zeros
  // and the number of excluded regions.
  if (n <= 8) {
    for (int g = 1; g <= n; ++g) counts.push_back(prf_phase_nref(g));
    counts.insert(counts.end(), static_cast<std::size_t>(n), 0);
    counts.push_back(fi::n_excl);
    line(format_line("(17I6)", std::span<const int>(counts)));
  } else {
    for (int g = 1; g <= 8; ++g) counts.push_back(prf_phase_nref(g));
    counts.insert(counts.end(), 8, 0);
    line(format_line("(16I6)", std::span<const int>(counts)));
    counts.clear();
    for (int g = 9; g <= n; ++g) counts.push_back(prf_phase_nref(g));
    counts.insert(counts.end(), static_cast<std::size_t>(n - 8), 0);
    counts.push_back(fi::n_excl);
    line(format_line("(17I6)", std::span<const int>(counts)));
  }
  for (int e = 1; e <= fi::n_excl; ++e) line(format_line("(2F14.5)", fi::excl_lo(e), fi::excl_hi(e)));
  line(format_line("(15A)", " 2Theta", t, "Yobs", t, "Ycal", t, "Yobs-Ycal", t, "Backg", t, "Posr", t, "(hkl)", t, "K"));
  for (int i = 1; i <= N; ++i) {
    const float x = pattern.x(i);
    bool excluded = false;
    // Both limits belong to the excluded region. Its points are still written, with a difference
    // of zero.
    for (int e = 1; e <= fi::n_excl; ++e) excluded = excluded || (fi::excl_lo(e) <= x && x <= fi::excl_hi(e));
    const float d = excluded ? 0.0f : prf_scale * (pattern.y(i) - pattern.ycalc(i));
    // The difference curve is lowered by a quarter of the scaled maximum: for 250000, a scaled
    // difference of 10 is written as -62490. The background is lowered by a quarter of the scaled
    // minimum.
    line(format_line(form, x, t, prf_scale * pattern.y(i), t, prf_scale * pattern.ycalc(i), t, d - 0.25f * prf_ymax, t,
                     prf_scale * pattern.bgr(i) - 0.25f * prf_scale * pattern.ymin));
  }
  for (int b = 1; b <= n_bragg_ref; ++b)
    line(reflection_line(bragg_2theta(b), 0, bragg_hkl(1, b), bragg_hkl(2, b), bragg_hkl(3, b)));
  // Spacing between the tick rows of the background phases: a maximum of 250000 gives 15625, so
  // phase 2 stands at -15625 and phase 3 at -31250. The average structure keeps position 0.
  const int Y = static_cast<int>(prf_ymax / 16.0f);
  for (int p = 2; p <= n_prf_phases; ++p) {
    const int i = prf_phase_bgr(p);
    for (int j = 1; j <= prf_phase_nref(p); ++j)
      line(reflection_line(r.zero_shift + fr::bgr_ref_value(j, i), -(p - 1) * Y, fr::bgr_ref_hkl(1, j, i),
                           fr::bgr_ref_hkl(2, j, i), fr::bgr_ref_hkl(3, j, i)));
  }
}

}  // namespace faults_output
