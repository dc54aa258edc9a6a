// The limits of the 2-D graph: the X range with and without the excluded
// regions at the ends, the Y limits of a remake with the room of the tick rows,
// the tick layout of the phases and the focus on the visible points.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
using Regions = std::vector<std::pair<float, float>>;

// Loads one profile of X from lo to hi in steps of 1 and intensities y0 + i, with its excluded regions.
void load(float lo, float hi, const Regions& regions = {}, float y0 = 100.0f, float slope = 1.0f) {
  lpr::nprof = 1;
  lpr::prf_loaded = false;
  lpr::Diffraction_Pattern& p = lpr::profiles(1);
  const int n = static_cast<int>(hi - lo) + 1;
  latx_diffraction_patterns::Allocate_Diffraction_Pattern(p, n);
  for (int i = 1; i <= n; ++i) {
    p.x(i) = lo + static_cast<float>(i - 1);
    p.y(i) = y0 + slope * static_cast<float>(i - 1);
  }
  p.xmin = lo;
  p.xmax = hi;
  p.ymin = y0;
  p.ymax = y0 + slope * static_cast<float>(n - 1);
  lpr::Profile_Refl_Type& r = lpr::profile_refl(1);
  r.nexcl = static_cast<int>(regions.size());
  for (int j = 1; j <= r.nexcl; ++j) {
    r.excl_low(j) = regions[static_cast<std::size_t>(j - 1)].first;
    r.excl_high(j) = regions[static_cast<std::size_t>(j - 1)].second;
  }
}

TEST(GraphLimits, XRangeWithoutTheExcludedRegionsAtTheEnds) {
  struct Case {
    const char* what;
    Regions regions;
    float xmin, xmax;
  };
  const Case cases[] = {
      {"no region", {}, 10, 50},
      {"both ends", {{0, 15}, {45, 60}}, 15, 45},
      {"a lower bound at or below 0 trims whatever its place", {{-5, 20}}, 20, 50},
      {"one pass in stored order: the region above xmin comes first", {{12, 18}, {5, 12}}, 12, 50},
      {"covering everything: the untrimmed range", {{5, 60}}, 10, 50},
  };
  lumq_preferences::Prefs.Excl_Ignore_Sides = true;
  for (const Case& c : cases) {
    load(10, 50, c.regions);
    lgl::Compute_Graph_Limits();
    EXPECT_EQ(lgl::Data_XMin, c.xmin) << c.what;
    EXPECT_EQ(lgl::Data_XMax, c.xmax) << c.what;
    EXPECT_EQ(lgl::Graph_XMin, c.xmin) << c.what;
  }
  float lo = 0, hi = 0;
  bool empty = false;
  lgl::Trimmed_X_Range(lo, hi, empty);
  EXPECT_TRUE(empty);
  // Without the preference the regions do not count.
  lumq_preferences::Prefs.Excl_Ignore_Sides = false;
  load(10, 50, {{0, 15}});
  lgl::Compute_Graph_Limits();
  EXPECT_EQ(lgl::Data_XMin, 10.0f);
  lpr::nprof = 0;
  lgl::Compute_Graph_Limits();
  EXPECT_EQ(lgl::Data_XMin, std::numeric_limits<float>::max());
  EXPECT_EQ(lgl::Data_XMax, -std::numeric_limits<float>::max());
}

TEST(GraphLimits, YLimitsOfARemakeAndTheTickRowsOfThreePhases) {
  load(10, 50, {}, 100.0f, 10.0f);  // intensities 100 to 500
  lgl::Remake_Y_Limits();
  const float r = 400.0f;
  EXPECT_FLOAT_EQ(lgl::Graph_YMax, 500.0f + 0.05f * r);
  EXPECT_FLOAT_EQ(lgl::Graph_YMin, 100.0f - 0.05f * r);
  EXPECT_FLOAT_EQ(lgl::Lowered_YMin, 100.0f - 0.2f * r);
  EXPECT_FLOAT_EQ(lgl::Diff_Base, 100.0f - 0.14f * r);
  EXPECT_EQ(lgl::Contour_First, 1);
  EXPECT_EQ(lgl::Contour_Last, 1);
  lgl::Tick_Layout(3);
  const float s = 0.14f * r / 44.0f;
  EXPECT_FLOAT_EQ(lgl::Tick_Step, s);
  EXPECT_FLOAT_EQ(lgl::Diff_Base + lgl::Tick_Upper(1), 100.0f - 10.0f * s);
  EXPECT_FLOAT_EQ(lgl::Diff_Base + lgl::Tick_Lower(1), 100.0f - 17.0f * s);
  EXPECT_FLOAT_EQ(lgl::Tick_Upper(1) - lgl::Tick_Upper(3), 16.0f * s);
  EXPECT_NEAR(lgl::Tick_Lower(3), 11.0f * s, 1e-4);  // 11 steps free at the bottom of the zone
  // A flat profile: no range.
  load(10, 50, {}, 100.0f, 0.0f);
  lgl::Remake_Y_Limits();
  EXPECT_EQ(lgl::Graph_YMin, 100.0f);
  EXPECT_EQ(lgl::Graph_YMax, 100.0f);
  EXPECT_EQ(lgl::Tick_Zone, 0.0f);
  EXPECT_EQ(lgl::Diff_Base, 100.0f);
}

TEST(GraphLimits, FocusFitsTheIntensitiesOfTheVisiblePoints) {
  load(10, 50, {}, 100.0f, 10.0f);
  lgl::Compute_Graph_Limits();
  lgl::Remake_Y_Limits();
  lgl::Graph_XMin = 19.5f;  // points 20 to 30 visible: intensities 200 to 300
  lgl::Graph_XMax = 30.5f;
  lgl::Focus_Y_Limits();
  EXPECT_FLOAT_EQ(lgl::Graph_YMax, 305.0f);
  EXPECT_FLOAT_EQ(lgl::Graph_YMin, 195.0f);
  // A window between two points changes nothing.
  lgl::Graph_XMin = 20.2f;
  lgl::Graph_XMax = 20.8f;
  lgl::Focus_Y_Limits();
  EXPECT_FLOAT_EQ(lgl::Graph_YMin, 195.0f);
  // With a refinement result of no phase and only the reflections shown: the top of the tick zone.
  lpr::prf_loaded = true;
  lgl::Tick_Phases = 0;
  lumq_calc_state::Show_Diff = false;
  lumq_calc_state::Show_Refl = true;
  lgl::Graph_XMin = 19.5f;
  lgl::Graph_XMax = 30.5f;
  lgl::Focus_Y_Limits();
  EXPECT_FLOAT_EQ(lgl::Graph_YMin, 195.0f);
  lpr::prf_loaded = false;
}

}  // namespace
