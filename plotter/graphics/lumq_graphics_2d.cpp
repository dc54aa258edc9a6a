// The two-dimensional plot of the loaded profiles.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graphics.h"
#include "lumq_graphics_internal.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"

namespace lumq_graphics {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lcs = lumq_calc_state;
using lumq_preferences::Prefs;
using lumq_preferences::TextSize_Height;
using lumq_preferences::TextSize_Width;

namespace {

using Points = std::span<const float>;

// Red sits in the lowest byte: rgb(255, 0, 255) is 255 + 65536 * 255 = 16711935. Each part must
// lie in 0..255, or it spills into the next colour.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Tick colours of the reflections of a "Distance" profile, entries 1..20.
constexpr std::array<int, 20> distance_tick_colours = {
    rgb(0, 255, 0),    rgb(255, 0, 0),    rgb(0, 0, 255),    rgb(255, 255, 0), rgb(255, 0, 255),
    rgb(0, 255, 255),  rgb(0, 0, 0),      rgb(31, 131, 184), rgb(0, 0, 191),   rgb(234, 234, 0),
    rgb(255, 62, 62),  rgb(255, 0, 0),    rgb(249, 87, 9),   rgb(206, 86, 0),  rgb(28, 209, 67),
    rgb(179, 21, 0),   rgb(7, 178, 1),    rgb(41, 130, 0),   rgb(75, 46, 10),  rgb(246, 90, 1)};

// The number of points of a profile that its X and Y arrays hold.
int point_count(const lpr::Diffraction_Pattern& p) {
  // Bounds the loops and spans below by what is really stored: npts 100 with 80 Y values gives 80,
  // and a negative npts gives 0.
  return std::clamp(p.npts, 0, static_cast<int>(std::min(p.x.size(), p.y.size())));
}

// The first n values of an array that holds at least n of them; empty otherwise.
Points first_points(const latx::barray1<float>& a, int n) {
  // A short array yields nothing rather than a part, so callers test empty() and leave the curve
  // out instead of pairing X with missing values.
  return static_cast<int>(a.size()) >= n ? lpr::points(a, n) : Points();
}

// The n announced to IPgNewPlot has to match the length of x and y; the callers cut their arrays
// to n beforehand.
void marker_plot(int n, int line_style, int marker_type, int colour, int marker_colour, Points x, Points y) {
  gui::IPgNewPlot(gui::PgXYMarkers, 1, n);
  gui::IPgStyle(1, line_style, Marker_Fill(marker_type), 0, colour, marker_colour);
  gui::IGrLineWidth(1);
  gui::IPgMarker(1, Marker_Number(marker_type));
  gui::IPgXYPairs(x, y);
}

void line_plot(int n, int line_style, int width, int colour, int marker_colour, Points x, Points y) {
  gui::IPgNewPlot(gui::PgXYLines, 1, n);
  gui::IPgStyle(1, line_style, 0, 0, colour, marker_colour);
  gui::IGrLineWidth(width);
  gui::IPgXYPairs(x, y);
}

// Markers are sized through the current text font, so this goes before the marker plot, and later
// text has to set its own font again.
void marker_size(int size) { gui::WGrTextFont(gui::FontCourier, 0, TextSize_Width(size), TextSize_Height(size)); }

// The curve of a calculated profile (a line plot at a small character size).
void calculated_curve(int n, const lumq_preferences::Curve_Style& c, Points x, Points y) {
  gui::IGrLineWidth(c.Line_Width);
  gui::IPgNewPlot(gui::PgXYLines, 1, n);
  gui::IGrCharSize(0.008, 0.01);
  gui::IPgStyle(1, c.Line_Style, 0, 0, c.Colour);
  gui::IPgXYPairs(x, y);
}

// Markers in a curve style of the refinement result.
void curve_markers(int n, const lumq_preferences::Curve_Style& c, Points x, Points y) {
  marker_size(c.Marker_Size);
  marker_plot(n, c.Line_Style, c.Marker_Type, c.Colour, c.Colour, x, y);
}

// One loaded profile: markers, error bars of integrated intensities, line, calculated curve,
// and its excluded regions redrawn in their colour.
void draw_profile(int k, float xmin, float xmax) {
  const lpr::Diffraction_Pattern& p = lpr::profiles(k);
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
  // Twelve styles are used in turn: profile 12 takes index 11 and profile 13 starts again at index
  // 0, looking like profile 1.
  const lumq_preferences::Profile_Style& s = Prefs.Profile_Styles[static_cast<std::size_t>((k - 1) % 12)];
  // "MONO" profiles hold integrated intensities, which are separate values: they get error bars
  // and no joining line.
  const bool mono = lsu::trim(r.kind) == "MONO";
  const int n = point_count(p);
  const Points x = lpr::points(p.x, n), y = lpr::points(p.y, n);
  marker_size(s.Marker_Size);
  marker_plot(n, s.Line_Style, s.Marker_Type, s.Line_Colour, s.Marker_Colour, x, y);
  if (mono && static_cast<int>(p.sigma.size()) >= n) {
    std::vector<float> low(static_cast<std::size_t>(n)), high(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      // A variance is turned into a deviation, and a negative one counts as 0 because its root
      // would be NaN. Variance 25 at y = 100 gives a bar from 95 to 105.
      const float e = p.sigma_is_variance ? std::sqrt(std::max(0.0f, p.sigma(i))) : p.sigma(i);
      low[static_cast<std::size_t>(i - 1)] = p.y(i) - e;
      high[static_cast<std::size_t>(i - 1)] = p.y(i) + e;
    }
    gui::IGrColourN(s.Line_Colour);
    gui::IPgErrorBars(x, low, x, high);
  }
  // A negative line style means markers without a line.
  if (s.Line_Style >= 0 && !mono) line_plot(n, s.Line_Style, s.Line_Width, s.Line_Colour, s.Marker_Colour, x, y);
  const Points ycalc = first_points(p.ycalc, n);
  if (lpr::has_calc(k) && p.has_ycalc && !ycalc.empty()) calculated_curve(n, Prefs.Prf_Ycalc, x, ycalc);
  // The excluded points are drawn last so that their colour covers the profile's own marks
  // beneath.
  if (!Prefs.Excl_Show) return;
  for (int j = 1; j <= r.nexcl; ++j) {
    // Extract_Excluded_Points writes done only on success, so it must start non-zero for each
    // region; otherwise the points left from an earlier region would be drawn again.
    int done = 1;
    Extract_Excluded_Points(k, j, xmin, xmax, done);
    if (done != 0) continue;
    const int m = static_cast<int>(Excluded_X.size());
    gui::IPgNewPlot(gui::PgXYMarkers, 1, m);
    gui::IPgStyle(1, 0, Marker_Fill(s.Marker_Type), 0, Prefs.Excl_Colour, Prefs.Excl_Colour);
    gui::IGrLineWidth(1);
    gui::IPgMarker(1, Marker_Number(s.Marker_Type));
    gui::IPgXYPairs(Excluded_X, Excluded_Y);
    if (s.Line_Style >= 0 && !mono)
      line_plot(m, s.Line_Style, s.Line_Width, Prefs.Excl_Colour, Prefs.Excl_Colour, Excluded_X, Excluded_Y);
  }
}

// The title: the title for several profiles, or the single-profile title when it has five
// characters or more, else the profile's own title without the cell that follows "CELL:".
void draw_title(int n) {
  const lumq_preferences::Text_Style& t = Prefs.G2D_Title;
  gui::IGrLineWidth(1);
  gui::IGrColourN(t.Colour);
  detail::text_font(t.Font, t.Style, t.Size);
  // Position 1 means no title. The same value switches off the axis labels and the legend.
  if (t.Position == 1) return;
  // The check on n avoids asking for profile 0 when none is plotted. For n of 2 or more this text
  // is not used.
  std::string own = n >= 1 ? lsu::trim(lpr::profiles(n).title) : std::string();
  // Everything from "CELL:" on is dropped: "Sample A CELL: 5.4" becomes "Sample A ".
  if (const std::size_t cell = own.find("CELL:"); cell != std::string::npos) own = own.substr(0, cell);
  const std::string single = lsu::trim(Prefs.G2D_Title_Single);
  const std::string title = n >= 2 ? Prefs.G2D_Title_Multi : single.size() >= 5 ? single : own;
  // A title wider than the window is written smaller, so that it is read whole.
  const double room = 0.96 * (Units_Width - Units_X0), length = gui::IGrCharLength(title);
  if (length > room) {
    // Width and height shrink by the same factor, which keeps the letters' proportions. With 1200
    // units the room is 1152, so a title 1440 long is written at 0.8 of its size.
    const double f = room / length;
    gui::WGrTextFont(Font_Number(t.Font), Style_Flags(t.Style), f * lumq_preferences::TextSize_Width(t.Size),
                     f * lumq_preferences::TextSize_Height(t.Size));
  }
  gui::IPgTitle(title, Justify_Letter(t.Position));
}

void scale_font(const lumq_preferences::Scale_Style& s) {
  gui::IGrColourN(s.Colour);
  detail::text_font(s.Font, s.Style, s.Size);
}

// The scales and axis titles; the numbers below zero of a refinement result may be hidden.
void draw_scales_and_titles() {
  gui::IGrLineWidth(1);
  gui::IPgXScaleAngle(0.0);
  scale_font(Prefs.G2D_Scale_X);
  gui::IPgXScale("TN");
  gui::IPgYScaleAngle(0.0);
  scale_font(Prefs.G2D_Scale_Y);
  gui::IPgAxisCrossing(1, std::nullopt);
  gui::IPgAxisCrossing(2, std::nullopt);
  gui::IPgYScale("TN");
  // The numbers of the Y scale below zero are painted over (after the scale, so that they are).
  if (lpr::prf_loaded && Prefs.Hide_Negative) {
    // Finds the height of Y = 0 in graphics units. If it lies at or below the bottom of the plot
    // area there are no negative numbers to hide. With the area's bottom at 120 and zero at 200,
    // the strip left of the axis is painted from 108 to 180, stopping short of zero so that the
    // number 0 stays readable.
    double gx0 = 0.0, gy0 = 0.0;
    gui::IPgUnitsToGrUnits(0.0, 0.0, gx0, gy0);
    if (gy0 > Area_Y1 * Units_Height)
      detail::fill_rectangle(0.0, 0.9 * Area_Y1 * Units_Height, Area_X1 * Units_Width, 0.9 * gy0, Prefs.G2D_Back_Colour);
  }
  const lumq_preferences::Text_Style& ly = Prefs.G2D_Label_Y;
  if (ly.Position != 1) {
    // The first profile's Y legend is stored in the shared axis title, not just drawn, so it lasts
    // beyond this plot. With a refinement result the title already set is kept.
    if (lpr::nprof >= 1 && !lsu::is_blank(lpr::profiles(1).legend_y) && !lpr::prf_loaded)
      lsu::assign_text(lumq_xspace::Y_Axis_Title, lpr::profiles(1).legend_y);
    gui::IGrColourN(ly.Colour);
    detail::text_font(ly.Font, ly.Style, ly.Size);
    gui::IPgYLabel(Kit_Text(lsu::trim(lumq_xspace::Y_Axis_Title)), Y_Label_Code(ly.Position));
  }
  const lumq_preferences::Text_Style& lx = Prefs.G2D_Label_X;
  if (lx.Position != 1) {
    gui::IGrColourN(lx.Colour);
    detail::text_font(lx.Font, lx.Style, lx.Size);
    gui::IPgXLabel(Kit_Text(lsu::trim(lumq_xspace::X_Axis_Title)), Justify_Letter(lx.Position));
  }
}

// The colour of the tick mark of reflection r of the refinement result.
int tick_colour(const lpr::Diffraction_Pattern& p, const lpr::Profile_Refl_Type& r, int k, bool magnetic) {
  // The search for "ixel" matches both "Pixel" and "pixel"; such an X axis keeps the ordinary tick
  // colours even though the variable is called "Distance".
  if (lsu::trim(p.scat_var) == "Distance" && p.legend_x.find("ixel") == std::string::npos) {
    // Codes repeat after 20, so 21 gets the first colour as 1 does. A remainder of zero or less
    // also takes the first colour, which keeps the index inside the table.
    const int entry = r.ref_code(k) % 20;
    return distance_tick_colours[static_cast<std::size_t>(entry <= 0 ? 0 : entry - 1)];
  }
  if (magnetic) {
    // The longer text is tested first because it contains "Mag." itself; in the other order these
    // reflections would come out red instead of blue.
    if (r.ref_label(k).find("Nuc.+Mag.") != std::string::npos) return rgb(0, 0, 255);
    if (r.ref_label(k).find("Mag.") != std::string::npos) return rgb(255, 0, 0);
  }
  return Prefs.Prf_Refl_Colour;
}

// The calculated, difference and background curves and the reflection ticks of the refinement
// result.
void draw_refinement_result(int n, float xmin, float xmax, float ymin, float ymax) {
  const int k = lpr::prf_index;
  // The result must belong to one of the plotted profiles 1..n, because prf_index selects the
  // profile read below.
  if (k <= 0) lumq_initialize::Program_Fault("Fault /lumq_graphics/plot_graph2d/034");
  if (k > n) lumq_initialize::Program_Fault("Fault /lumq_graphics/plot_graph2d/035");
  const lpr::Diffraction_Pattern& p = lpr::profiles(k);
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
  const bool mono = lsu::trim(r.kind) == "MONO";
  const int m = point_count(p);
  const Points x = lpr::points(p.x, m), y = lpr::points(p.y, m);
  const Points ycalc = first_points(p.ycalc, m);
  bool magnetic = false;
  // One label with "Mag." is enough to turn on the label tests in tick_colour; without it they are
  // skipped for the whole list.
  for (int j = 1; j <= r.nref; ++j) magnetic = magnetic || r.ref_label(j).find("Mag.") != std::string::npos;
  const float base = lgl::Diff_Base;
  if (lcs::Show_Ycalc && !ycalc.empty()) {
    if (!mono)
      calculated_curve(m, Prefs.Prf_Ycalc, x, ycalc);
    else
      curve_markers(m, Prefs.Prf_Ycalc, x, ycalc);
  }
  if (lcs::Show_Diff && !ycalc.empty()) {
    std::vector<float> d(static_cast<std::size_t>(m));
    for (int i = 1; i <= m; ++i) {
      bool excluded = false;
      for (int j = 1; j <= r.nexcl && !mono; ++j)
        excluded = excluded || (std::trunc(r.excl_low(j)) <= p.x(i) && p.x(i) <= std::trunc(r.excl_high(j)));
      // The difference is shifted to its own base line: with base -140, y 500 and a calculated
      // 480, the point is drawn at -120. Points in excluded regions lie flat on the base, and
      // "MONO" data skip that test.
      d[static_cast<std::size_t>(i - 1)] = base + (excluded ? 0.0f : p.y(i) - p.ycalc(i));
    }
    if (!mono)
      calculated_curve(m, Prefs.Prf_Ydif, x, d);
    else
      curve_markers(m, Prefs.Prf_Ydif, x, d);
  }
  const Points background = first_points(p.bgr, m);
  if (lcs::Show_Bckg && p.has_bgr && !background.empty()) curve_markers(m, Prefs.Prf_Ydif, x, background);
  // The ticks are joined in data coordinates, so the plot frame is set to the limits first.
  // plot_graph2d puts the whole area back afterwards.
  detail::plot_frame(xmin, xmax, ymin, ymax);
  gui::IGrColourN(Prefs.Prf_Refl_Colour);
  gui::IGrLineWidth(Prefs.Prf_Refl_Width);
  if (!lcs::Show_Refl || r.nphases < 1) return;
  for (int j = 1; j <= r.nref; ++j) {
    const int f = r.ref_phase(j);
    // Tick_Upper and Tick_Lower have rows for phases 1..16 only; reflections of other phases get
    // no tick rather than an index outside the arrays.
    if (f < 1 || f > lgl::Max_Tick_Phases) continue;
    gui::IGrColourN(tick_colour(p, r, j, magnetic));
    // With base -140 and a single row from 90 to 55, the tick runs from -50 down to -85.
    gui::IGrJoin(r.ref_pos(j), base + lgl::Tick_Upper(f), r.ref_pos(j), base + lgl::Tick_Lower(f));
  }
}

void draw_centre_target() {
  const double w = Units_Width, h = Units_Height;
  gui::IGrLineWidth(1);
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrColour("Black");
  gui::IGrJoin(0.5 * w, Area_Y1 * h, 0.5 * w, Area_Y2 * h);
  gui::IGrJoin(Area_X1 * w, 0.5 * h, Area_X2 * w, 0.5 * h);
  // These boxes are fixed numbers centred on (600, 400), while the cross follows Units_Width and
  // Units_Height. Both agree for units of 1200 by 800 and would drift apart if the units changed.
  gui::IGrRectangle(500, 320, 700, 480);
  gui::IGrRectangle(400, 240, 800, 560);
}

// One key per profile, shown or not, for at most 32 loaded profiles.
void draw_legend(int n) {
  const lumq_preferences::Legend_Style& g = Prefs.G2D_Legend;
  if (g.Position == 1 || lpr::nprof > 32) return;
  detail::text_font(g.Font, g.Style, g.Size);
  const double x = Legend_X(g.Position) * Units_Width;
  for (int i = 1; i <= n; ++i) {
    // Same turn of twelve as in draw_profile, so that a key matches its curve.
    const lumq_preferences::Profile_Style& s = Prefs.Profile_Styles[static_cast<std::size_t>((i - 1) % 12)];
    // The first key stands at 640 and each next one 16 lower. Key 32 is at 144, still above the
    // bottom of the plot area at 120, so a longer list would run out of it.
    const double y = (0.8 - 0.02 * (i - 1)) * Units_Height;
    gui::IPgStyle(1, 0, gui::FillSolid, 0, s.Line_Colour, s.Marker_Colour);
    gui::IPgMarker(1, Marker_Number(s.Marker_Type));
    gui::IGrColourN(s.Line_Colour);
    gui::IPgKeySingle(1, x, y, lsu::trim(lpr::profile_refl(i).source_name));
  }
}

}  // namespace

// On each early return done and the two arrays stay as they were, so the caller presets done and
// reads the arrays only when it finds 0.
void Extract_Excluded_Points(int k, int region, float xmin, float xmax, int& done) {
  const lpr::Diffraction_Pattern& p = lpr::profiles(k);
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
  const int n = point_count(p);
  if (n < 1 || region < 1 || region > r.nexcl) return;
  const float a = r.excl_low(region), b = r.excl_high(region);
  // Comparing with the first and last X relies on ascending X. The window decides only whether the
  // region counts at all; the copied points are not cut to xmin..xmax.
  if (a > b || xmax <= a || xmin >= b || a > p.x(n) || b < p.x(1)) return;
  int i1 = 0, i2 = 0;
  // Searches inwards from each end for the first and last points in the region; with ascending X
  // everything between them belongs to it too.
  for (int i = 1; i <= n && i1 == 0; ++i)
    if (a <= p.x(i) && p.x(i) <= b) i1 = i;
  for (int i = n; i >= 1 && i2 == 0; --i)
    if (a <= p.x(i) && p.x(i) <= b) i2 = i;
  // A single point cannot form a line, so at least two are needed.
  if (i1 == 0 || i2 - i1 + 1 < 2) return;
  done = 0;
  // Turns 1-based inclusive indices into a half-open pointer range. For X = 10, 11, 12, ... and
  // the region 12..14, i1 is 3 and i2 is 5, and the three values at offsets 2 to 4 are copied.
  Excluded_X.assign(p.x.data() + (i1 - 1), p.x.data() + i2);
  Excluded_Y.assign(p.y.data() + (i1 - 1), p.y.data() + i2);
}

void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax) {
  // A flat profile, or one of a single point, has limits of no width: the axis is opened around them.
  for (auto [lo, hi] : {std::pair<float*, float*>{&xmin, &xmax}, std::pair<float*, float*>{&ymin, &ymax}})
    if (!(*lo < *hi)) {
      // Opens the axis by 5 percent of the value, at least 1: a flat 100 becomes 95 to 105, and a
      // flat 0 becomes -1 to 1. Without it the plot units would have no extent.
      const float half = std::max(0.05f * std::abs(*lo), 1.0f);
      *lo -= half;
      *hi += half;
    }
  detail::new_plot_bitmap();
  // Stored after the opening above, so these are the limits really drawn, which can differ from
  // those passed in.
  Last_XMin = xmin;
  Last_XMax = xmax;
  Last_YMin = ymin;
  Last_YMax = ymax;
  detail::clear_to(Prefs.G2D_Back_Colour);
  detail::fill_rectangle(Area_X1 * Units_Width, Area_Y1 * Units_Height, Area_X2 * Units_Width,
                         Area_Y2 * Units_Height, Prefs.G2D_Fore_Colour);
  // The profiles are plotted in data values, so the units must be set before the loop.
  gui::IPgUnits(xmin, ymin, xmax, ymax);
  for (int k = 1; k <= n; ++k)
    if (lpr::shown(k)) draw_profile(k, xmin, xmax);
  draw_title(n);
  draw_scales_and_titles();
  if (lpr::prf_loaded) draw_refinement_result(n, xmin, xmax, ymin, ymax);
  // The target, the frame and the legend are placed in window units, so the data frame left by the
  // refinement result has to be undone first.
  detail::whole_area();
  if (lumq_main_state::Target_At_Centre) draw_centre_target();
  detail::draw_plot_frame();
  draw_legend(n);
  // Comes last, because the drawing above goes into the bitmap and reaches the window with this
  // copy.
  detail::show_plot_bitmap();
}

}  // namespace lumq_graphics
