// The limits of the 2-D graph.
#include "lumq_graph_limits.h"

#include <algorithm>
#include <limits>

#include "lumq_calc_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"

namespace lumq_graph_limits {

namespace lpr = lumq_profiles;

namespace {

// Seeds the searches below: the first profile's limits replace both values, and with no profile
// the minimum stays above the maximum.
constexpr float largest = std::numeric_limits<float>::max();

// The range of one profile without the excluded regions at its ends, in the regions' order.
void trimmed_range(int k, float& lo, float& hi) {
  const lpr::Diffraction_Pattern& p = lpr::profiles(k);
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
  lo = p.xmin;
  hi = p.xmax;
  // One pass in the regions' order, so chained regions must come in ascending order: with xmin 10,
  // regions 5..12 and 12..15 move lo to 12 and then 15, but in reverse order it stops at 12.
  for (int j = 1; j <= r.nexcl; ++j)
    if (r.excl_low(j) <= 0.0f || r.excl_low(j) <= lo) lo = std::max(lo, r.excl_high(j));
  // A region that covers the whole profile leaves hi below lo, which the caller can recognise as
  // nothing left.
  for (int j = 1; j <= r.nexcl; ++j)
    if (hi <= r.excl_high(j)) hi = std::min(hi, r.excl_low(j));
}

}  // namespace

void Trimmed_X_Range(float& xmin, float& xmax, bool& empty) {
  xmin = largest;
  xmax = -largest;
  for (int k = 1; k <= lpr::nprof; ++k) {
    float lo = 0.0f, hi = 0.0f;
    trimmed_range(k, lo, hi);
    xmin = std::min(xmin, lo);
    xmax = std::max(xmax, hi);
  }
  empty = !(xmin < xmax);
}

void Compute_Graph_Limits() {
  Data_XMin = largest;
  Data_XMax = -largest;
  for (int k = 1; k <= lpr::nprof; ++k) {
    const lpr::Diffraction_Pattern& p = lpr::profiles(k);
    if (p.npts < 1) continue;
    Data_XMin = std::min(Data_XMin, lpr::first_x(p));
    Data_XMax = std::max(Data_XMax, lpr::last_x(p));
  }
  // The trimmed range replaces the range of the points only when something is left of it.
  if (lumq_preferences::Prefs.Excl_Ignore_Sides) {
    float lo = 0.0f, hi = 0.0f;
    bool empty = true;
    Trimmed_X_Range(lo, hi, empty);
    if (!empty) {
      Data_XMin = lo;
      Data_XMax = hi;
    }
  }
  Graph_XMin = Data_XMin;
  Graph_XMax = Data_XMax;
}

void Remake_Y_Limits() {
  Data_YMin = largest;
  Data_YMax = -largest;
  for (int k = 1; k <= lpr::nprof; ++k) {
    Data_YMin = std::min(Data_YMin, lpr::profiles(k).ymin);
    Data_YMax = std::max(Data_YMax, lpr::profiles(k).ymax);
  }
  Contour_Last = lpr::nprof;
  Contour_First = 1;
  // For data from 0 to 1000 the window is -50 to 1050, Lowered_YMin is -200, Tick_Zone 140 and
  // Diff_Base -140.
  const float r = Data_YMax - Data_YMin;
  Graph_YMax = Data_YMax + 0.05f * r;
  Graph_YMin = Data_YMin - 0.05f * r;
  Lowered_YMin = Data_YMin - 0.2f * r;
  Tick_Zone = 0.14f * r;
  Diff_Base = Data_YMin - Tick_Zone;
}

void Tick_Layout(int n) {
  Tick_Phases = n;
  if (n <= 0) return;
  // A row is 7 steps high with a gap of 1. With a zone of 140 and one phase the step is 140 / 28 =
  // 5, and the row runs from 90 down to 55 above Diff_Base.
  Tick_Step = Tick_Zone / static_cast<float>(8 * n + 20);
  for (int p = 1; p <= std::min(n, Max_Tick_Phases); ++p) {
    Tick_Upper(p) = Tick_Zone - static_cast<float>(8 * p + 2) * Tick_Step;
    Tick_Lower(p) = Tick_Zone - static_cast<float>(8 * p + 9) * Tick_Step;
  }
}

void Focus_Y_Limits() {
  // Starting from swapped limits makes the test lo < hi fail when no point lies in the window, and
  // the Y limits then stay as they were.
  float lo = Data_YMax;
  float hi = Data_YMin;
  for (int k = 1; k <= lpr::nprof; ++k) {
    const lpr::Diffraction_Pattern& p = lpr::profiles(k);
    for (int i = 1; i <= p.npts; ++i)
      if (Graph_XMin < p.x(i) && p.x(i) < Graph_XMax) {
        lo = std::min(lo, p.y(i));
        hi = std::max(hi, p.y(i));
      }
  }
  if (!(lo < hi)) return;
  const float f = 0.05f * (hi - lo);
  Graph_YMax = hi + f;
  lo -= f;
  if (!lpr::prf_loaded) {
    Graph_YMin = lo;
    return;
  }
  const float span = Graph_YMax - lo;
  Tick_Zone = 0.14f * span;
  Diff_Base = lo - Tick_Zone;
  Lowered_YMin = lo - 0.2f * span;
  // Tick_Layout reads Tick_Zone, so the zone must be set first.
  Tick_Layout(Tick_Phases);
  const int n = std::min(Tick_Phases, Max_Tick_Phases);
  if (lumq_calc_state::Show_Diff)
    Graph_YMin = Lowered_YMin;
  else if (lumq_calc_state::Show_Refl)
    // Without a phase there is no row: the top of the tick zone.
    Graph_YMin = n >= 1 ? Diff_Base + Tick_Lower(n) : Diff_Base + Tick_Zone;
  else
    Graph_YMin = lo;
}

}  // namespace lumq_graph_limits
