// The automatic search: the window of the profile resampled on a grid of half its
// mean step through a cubic spline, the smoothed slope of that curve, the
// background as the lowest flat points of equal slices, the peaks as the places
// where the slope turns from rising to falling (with the shoulders on either
// flank), kept when they stand above the background; K-alpha2 companions dropped.
#include "lumq_search.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lumq_search {

namespace lsu = latx_string_utilities;
namespace lm = latx_math_general;
using latx_diffraction_patterns::Diffraction_Pattern;

namespace {

// A work table numbered from 1.
struct Table {
  std::vector<float> v;
  explicit Table(int n) : v(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0f) {}
  float& operator()(int i) { return v[static_cast<std::size_t>(i)]; }
  float operator()(int i) const { return v[static_cast<std::size_t>(i)]; }
  std::span<float> span(int n) { return {v.data() + 1, static_cast<std::size_t>(n)}; }
  std::span<const float> span(int n) const { return {v.data() + 1, static_cast<std::size_t>(n)}; }
};

// One peak candidate.
struct Candidate {
  float pos = 0.0f;
  float intensity = 0.0f;
  float background = 0.0f;
};

void fail(const std::string& message) {
  Search_Error = true;
  lsu::assign_text(Search_Error_Mess, message);
}

// Writes the header of a result file and its lines, put in place whole; false when it cannot be
// written, the error the open error followed by the sentence that names the file and says why.
bool write_file(const std::string& name, const Diffraction_Pattern& profile, const std::string& columns,
                const std::vector<std::string>& lines, const std::string& open_error) {
  std::vector<std::string> text = {"! Data file: " + lsu::trim(profile.source_file),
                                   "! Format:    " + lsu::trim(profile.instr_name), columns};
  text.insert(text.end(), lines.begin(), lines.end());
  if (const std::string failure = lumq_checked_write::write_lines(name, text); !failure.empty()) {
    fail(open_error + " " + failure);
    return false;
  }
  return true;
}

std::string f15_5(float value) { return runtime_format::format_line("(F15.5)", value); }

// The peaks of the smoothed slope d (and second derivative s) of the fine grid (u, v), M
// points: the main peaks where the slope turns from positive to negative with a large
// enough drop, then the shoulders on the falling and on the rising flanks, by ascending
// position.
std::vector<Candidate> Find_Derivative_Peaks(const Table& u, const Table& v, const Table& d, const Table& s, int M,
                                             const std::vector<float>& bgr_pos) {
  std::vector<Candidate> peaks;
  // The drop of the slope at the maximum between i and i + 1.
  const auto drop = [&](int i) {
    int k = i;
    while (k > 2 && d(k - 1) > d(k)) --k;
    const float left = d(k);
    k = i + 1;
    while (k < M - 1 && d(k + 1) < d(k)) ++k;
    return left - d(k);
  };
  // The slope turns between i and i + 1; a slope of exactly 0 at i + 1 (a symmetric peak centred on
  // a point of an exact step) counts as the turn, once.
  const auto turns = [&](int i) { return d(i) > 0.0f && d(i + 1) <= 0.0f; };
  float largest = -1.0e30f;
  for (int i = 2; i <= M - 2; ++i)
    if (turns(i)) largest = std::max(largest, drop(i));
  for (int i = 2; i <= M - 2; ++i) {
    if (!turns(i) || !(drop(i) > largest * Peak_Threshold)) continue;
    const float pos = u(i) - d(i) * (u(i + 1) - u(i)) / (d(i + 1) - d(i));
    const float intensity = v(i) + (pos - u(i)) * (v(i + 1) - v(i)) / (u(i + 1) - u(i));
    peaks.push_back({pos, intensity, 0.0f});
  }
  // The noise of the slope around the background points.
  float noise = 0.0f;
  for (const float b : bgr_pos) {
    int j = M - 3;
    for (int k = 4; k <= M - 3; ++k)
      if (u(k) > b) {
        j = k;
        break;
      }
    if (j < 4) continue;
    float low = d(j - 3), high = d(j - 3);
    for (int k = j - 2; k <= j + 3; ++k) {
      low = std::min(low, d(k));
      high = std::max(high, d(k));
    }
    noise = std::max(noise, high - low);
  }
  const float limit = noise * Shoulder_Threshold;
  // Falling flank: a local maximum of a negative slope.
  for (int j = 4; j <= M - 3; ++j) {
    if (!(d(j) < 0.0f && d(j - 3) < d(j - 2) && d(j - 2) < d(j - 1) && d(j - 1) < d(j) && d(j) > d(j + 1) &&
          d(j + 1) > d(j + 2) && d(j + 2) > d(j + 3)))
      continue;
    int k = j;
    while (k < M - 2 && d(k + 1) <= d(k)) ++k;
    if (!(std::abs(d(k) - d(j)) > limit)) continue;
    k = j;
    while (k < M - 2 && s(k + 1) <= s(k)) ++k;
    peaks.push_back({u(k), v(k), 0.0f});
  }
  // Rising flank: a local minimum of a positive slope.
  for (int j = 4; j <= M - 3; ++j) {
    if (!(d(j) > 0.0f && d(j - 3) > d(j - 2) && d(j - 2) > d(j - 1) && d(j - 1) > d(j) && d(j) < d(j + 1) &&
          d(j + 1) < d(j + 2) && d(j + 2) < d(j + 3)))
      continue;
    int k = j;
    while (k > 3 && d(k) <= d(k - 1)) --k;
    if (!(std::abs(d(k) - d(j)) > limit)) continue;
    k = j;
    while (k > 3 && s(k - 1) <= s(k)) --k;
    peaks.push_back({u(k), v(k), 0.0f});
  }
  // Exchange sort by ascending position; equal positions are not exchanged.
  for (std::size_t i = 0; i + 1 < peaks.size(); ++i)
    for (std::size_t j = i + 1; j < peaks.size(); ++j)
      if (peaks[j].pos < peaks[i].pos) std::swap(peaks[i], peaks[j]);
  return peaks;
}

// The ratio of sin(theta) of the K-alpha2 to the K-alpha1 line of a doublet type; 0 for single peaks.
float doublet_ratio(int type) {
  switch (type) {
    case 2: return 1.0025f;
    case 3: return 1.006f;
    case 4: return 1.0022f;
    default: return 0.0f;
  }
}

}  // namespace

void automatic_search(const Diffraction_Pattern& profile, float xmin, float xmax, std::string_view mode,
                      Search_Result_Type& result) {
  Search_Error = false;
  const std::string kind = lsu::trim(std::string(mode));
  const bool background_mode = kind == "background";
  const bool satellites = kind == "satellites";

  // The window.
  int i1 = 1;
  for (int i = 1; i <= profile.npts; ++i)
    if (profile.x(i) >= xmin) {
      i1 = i;
      break;
    }
  int n = 0;
  while (i1 + n <= profile.npts && profile.x(i1 + n) <= xmax) ++n;
  const std::string too_few = " The number of determined background points is too low, peak search impossible!";
  if (n < 3) return fail(too_few);
  Table x(n), y(n);
  for (int k = 1; k <= n; ++k) {
    const int i = i1 + k - 1;
    x(k) = profile.x(i);
    y(k) = satellites ? std::max(0.0f, profile.y(i) - profile.ycalc(i) + profile.bgr(i)) : profile.y(i);
  }

  // The fine grid of half the mean step.
  const int nf = 2 * n - 1, M = 2 * n - 2;
  Table s0(n), u(nf), v(nf), s(nf), d(M);
  lm::second_derivative(x.span(n), y.span(n), n, s0.span(n));
  const float h = (x(n) - x(1)) / static_cast<float>(n - 1);
  for (int k = 1; k <= M; ++k) {
    u(k) = x(1) + static_cast<float>(k - 1) * h / 2.0f;
    lm::splint(x.span(n), y.span(n), s0.span(n), n, u(k), v(k));
  }
  u(nf) = x(n);
  v(nf) = y(n);
  lm::second_derivative(u.span(nf), v.span(nf), nf, s.span(nf));
  lm::first_derivative(u.span(M), v.span(M), M, s.span(M), d.span(M));
  lm::smoothingvec(d.span(M), M, Search_Iterations);

  // The background: the lowest flat point of each slice, the two end points excluded.
  float variation = -1.0e30f;
  for (int k = 1; k <= M - 2; ++k) variation = std::max(variation, std::abs(d(k) - d(k + 2)));
  const float flat = variation * Bkg_Threshold;
  const int nseg = static_cast<int>(std::sqrt(static_cast<double>(n)));
  std::vector<float> bgr_pos, bgr_val;
  int start = 2, candidate = 2, previous = -1;
  for (int slice = 1; slice <= nseg; ++slice) {
    const float end = x(1) + static_cast<float>(slice) * (x(n) - x(1)) / static_cast<float>(nseg);
    int i = start;
    bool found = false;
    for (; i <= n - 1 && x(i) < end; ++i)
      if (!found || y(i) < y(candidate)) {
        candidate = i;
        found = true;
      }
    if (i <= n - 1) start = i;
    // A slice without a point of its own would test the previous candidate again.
    if (candidate == previous) continue;
    previous = candidate;
    const int j = candidate;
    const float a = d(2 * j - 2), b = d(2 * j - 1), c = d(2 * j);
    if (std::max({a, b, c}) - std::min({a, b, c}) < flat) {
      bgr_pos.push_back(x(j));
      bgr_val.push_back((y(j - 1) + y(j) + y(j + 1)) / 3.0f);
    }
  }
  const int nb = static_cast<int>(bgr_pos.size());
  if (nb < 2) return fail(too_few);

  if (background_mode) {
    std::vector<std::string> lines;
    for (int k = 0; k < nb; ++k) lines.push_back(f15_5(bgr_pos[k]) + f15_5(bgr_val[k]));
    if (!write_file("background.xy", profile, "! position      background_value", lines,
                    " Problem opening the 'background.xy' file"))
      return;
    result.N = nb;
    result.Pos.deallocate();
    result.Int.deallocate();
    result.Pos.allocate(latx::bounds{1, nb});
    result.Int.allocate(latx::bounds{1, nb});
    for (int k = 1; k <= nb; ++k) {
      result.Pos(k) = bgr_pos[static_cast<std::size_t>(k - 1)];
      result.Int(k) = bgr_val[static_cast<std::size_t>(k - 1)];
    }
    return;
  }

  // The peaks.
  lm::smoothingvec(s.span(M), M, Search_Iterations);
  std::vector<Candidate> peaks = Find_Derivative_Peaks(u, v, d, s, M, bgr_pos);
  if (peaks.empty()) return fail(" ! No peak detected ! ");
  std::vector<float> bgr_d2(static_cast<std::size_t>(nb));
  lm::second_derivative(bgr_pos, bgr_val, nb, bgr_d2);
  std::vector<Candidate> kept;
  for (Candidate& p : peaks) {
    p.background = -1.0f;
    if (p.pos > bgr_pos.front()) lm::splint(bgr_pos, bgr_val, bgr_d2, nb, p.pos, p.background);
    int j = M - 1;
    if (M - 2 <= 3) {
      j = 4;
    } else {
      for (int k = 4; k <= M - 2; ++k)
        if (u(k) > p.pos) {
          j = k;
          break;
        }
    }
    if (p.background < 0.0f || j - 3 < 1 || j + 1 > nf) continue;
    const float level = p.background * (1.0f + Peak_Threshold);
    bool above = true;
    for (int k = j - 3; k <= j + 1; ++k) above = above && v(k) > level;
    if (above) kept.push_back(p);
  }
  // The second line of each K-alpha doublet, judged on the list before any removal.
  if (Peak_Type != 1 && !kept.empty()) {
    const float ratio = doublet_ratio(Peak_Type);
    std::vector<Candidate> single{kept.front()};
    for (std::size_t i = 1; i < kept.size(); ++i) {
      const Candidate& a = kept[i - 1];
      const Candidate& b = kept[i];
      const float sine_ratio = lm::sind_sp(b.pos / 2.0f) / lm::sind_sp(a.pos / 2.0f);
      const float height_ratio = (b.intensity - b.background) / (a.intensity - a.background);
      const bool companion = std::abs(sine_ratio - ratio) < 0.005f && std::abs(height_ratio - 0.5f) < 0.2f;
      if (!companion) single.push_back(b);
    }
    kept = std::move(single);
  }
  if (kept.empty()) return;

  std::vector<std::string> lines;
  for (const Candidate& p : kept) lines.push_back(f15_5(p.pos) + f15_5(p.intensity) + f15_5(p.background));
  if (!write_file("peak.aps", profile, "! peak_position   peak_intensity   background", lines,
                  " Problem opening the 'peak.aps' file: please check the file properties."))
    return;
  const int np = static_cast<int>(kept.size());
  result.N = np;
  for (latx::barray1<float>* a : {&result.Pos, &result.Int, &result.Bgr}) {
    a->deallocate();
    a->allocate(latx::bounds{1, np});
  }
  for (int k = 1; k <= np; ++k) {
    const Candidate& p = kept[static_cast<std::size_t>(k - 1)];
    result.Pos(k) = p.pos;
    result.Int(k) = p.intensity;
    result.Bgr(k) = p.background;
  }
}

}  // namespace lumq_search
