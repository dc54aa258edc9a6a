// The plot types of the generic graphs: polyline (and scatter), histogram, polar and pie chart,
// drawn from the record into the current target, whose graphics units are the unit square.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_generic_graphs.h"
#include "lumq_graphics.h"
#include "lumq_preferences.h"

namespace lumq_generic_graphs {

namespace lsu = latx_string_utilities;
namespace lgr = lumq_graphics;
using lumq_preferences::Prefs;

namespace {

// The const reference selects the read-only accessors, so the drawing helpers cannot change the
// record.
const Generic_Graph_Type& G() { return Generic_Graph; }

// The curves that the point arrays hold, and the points of curve k that they hold.
int curves() { return std::clamp(G().n_plots, 0, G().columns); }
// A read that fails early can leave new counts beside old arrays. The clamp keeps the loops inside
// them: a count of 80 with 50 rows gives 50.
int points(int k) { return std::clamp(G().n_points[static_cast<std::size_t>(k - 1)], 0, G().max_points); }

// The set length: the largest of the 40 point counts, within the arrays.
int set_length() {
  const int n = *std::max_element(G().n_points.begin(), G().n_points.end());
  // The result is at least 1, even with no points, so a plot is never announced with an empty set.
  return std::clamp(n, 1, std::max(G().max_points, 1));
}

const lumq_preferences::Profile_Style& style_of(int k) {
  // The twelve styles repeat, so curve 13 looks like curve 1; k must be at least 1.
  return Prefs.Profile_Styles[static_cast<std::size_t>((k - 1) % 12)];
}

// The font stays set in the toolkit until changed, so each drawing helper calls this before its
// own text.
void font(int f, int style, int size) {
  gui::WGrTextFont(lgr::Font_Number(f), lgr::Style_Flags(style), lumq_preferences::TextSize_Width(size),
                   lumq_preferences::TextSize_Height(size));
}

void clear() {
  gui::IGrAreaClear();
}

void draw_title() {
  const auto& t = Prefs.G2D_Title;
  font(t.Font, t.Style, t.Size);
  gui::IGrColourN(t.Colour);
  const std::string text = lsu::trim(G().title);
  // Position 1 suppresses the title, as it does the X label below.
  if (!text.empty() && t.Position != 1) gui::IPgTitle(text, lgr::Justify_Letter(t.Position));
}

void draw_labels() {
  const auto& lx = Prefs.G2D_Label_X;
  font(lx.Font, lx.Style, lx.Size);
  gui::IGrColourN(lx.Colour);
  const std::string x = lsu::trim(G().legend_x);
  if (!x.empty() && lx.Position != 1) gui::IPgXLabel(lgr::Kit_Text(x), lgr::Justify_Letter(lx.Position));
  const auto& ly = Prefs.G2D_Label_Y;
  font(ly.Font, ly.Style, ly.Size);
  gui::IGrColourN(ly.Colour);
  const std::string y = lsu::trim(G().legend_y);
  if (!y.empty()) gui::IPgYLabel(lgr::Kit_Text(y), lgr::Y_Label_Code(ly.Position));
}

void draw_frame() {
  gui::IGrLineWidth(2);
  gui::IGrColourN(0);
  gui::IPgBorder();
  // Back to width 1, so that the axes drawn next do not inherit the thick frame line.
  gui::IGrLineWidth(1);
}

// Each axis is placed by a value of the other one: the X axis lies at y_cross and the Y axis at
// x_cross. Callers pass the lower limits, so the axes meet in the lower left corner.
void draw_axes(double x_cross, double y_cross) {
  const auto& sx = Prefs.G2D_Scale_X;
  font(sx.Font, sx.Style, sx.Size);
  gui::IGrColourN(sx.Colour);
  gui::IPgAxisCrossing(1, y_cross);
  gui::IPgDecimalPlaces(-1);
  gui::IPgXScaleAngle(0.0);
  gui::IPgXScale("NT");
  const auto& sy = Prefs.G2D_Scale_Y;
  font(sy.Font, sy.Style, sy.Size);
  gui::IGrColourN(sy.Colour);
  gui::IPgAxisCrossing(2, x_cross);
  gui::IPgYScaleAngle(0.0);
  gui::IPgYScale("NT");
}

bool any(const std::array<bool, Max_Curves>& flags) { return std::ranges::any_of(flags, [](bool b) { return b; }); }

void draw_key() {
  // One curve with its legend on is enough to list the legends of all plotted curves.
  if (!any(G().legend_on)) return;
  gui::IPgKeyArea(0.85, 0.5, 0.95, 0.85);
  const auto& l = Prefs.G2D_Legend;
  font(l.Font, l.Style, l.Size);
  std::vector<std::string> labels;
  for (int k = 1; k <= curves(); ++k) labels.push_back(lsu::trim(G().curve_legend[static_cast<std::size_t>(k - 1)]));
  gui::IPgKeyAll(labels);
}

// Copies the first n values of curve k, using the storage order of the record: with 100 rows, k =
// 2 and n = 30 give elements 100 to 129. n must not exceed max_points, or the copy runs on into
// the next curve.
std::vector<float> column(const std::vector<float>& a, int k, int n) {
  const auto first = a.begin() + static_cast<std::ptrdiff_t>(G().max_points) * (k - 1);
  return {first, first + n};
}

void plot_area() {
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IPgOption("P");
}

}  // namespace

// Finds the common limits of all curves, sets up the plot and its axes, then draws curve after
// curve. Lines, markers and error bars are chosen per curve from the option flags.
void GenericGraphs_PolyLine() {
  float xlo = std::numeric_limits<float>::max(), xhi = std::numeric_limits<float>::lowest();
  float ylo = xlo, yhi = xhi;
  for (int k = 1; k <= curves(); ++k)
    for (int i = 1; i <= points(k); ++i) {
      xlo = std::min(xlo, G().x(i, k)), xhi = std::max(xhi, G().x(i, k));
      ylo = std::min(ylo, G().y(i, k)), yhi = std::max(yhi, G().y(i, k));
    }
  // Without any point the limits still hold their reversed starting values, and the unit square is
  // used instead.
  if (xlo > xhi) xlo = ylo = 0.0f, xhi = yhi = 1.0f;
  if (any(G().errbar_on)) {
    float m = 0.0f;
    for (const float s : G().sv) m = std::max(m, std::abs(s));
    // The range grows by the largest sigma at both ends, twice what a bar needs: y from 10 to 50
    // with sigma 4 gives 6 to 54, while bars reach at most 8 and 52.
    ylo -= m, yhi += m;
  }
  clear();
  gui::IPgNewPlot(gui::PgXYLines, std::max(curves(), 1), set_length());
  plot_area();
  gui::IPgUnits(xlo, ylo, xhi, yhi);
  draw_title();
  draw_labels();
  draw_frame();
  draw_axes(xlo, ylo);
  for (int k = 1; k <= curves(); ++k) {
    const auto& c = style_of(k);
    const auto f = static_cast<std::size_t>(k - 1);
    const bool markers = G().marker_on[f] || G().scatter_on[f];
    if (!markers) {
      gui::IPgStyle(k, c.Line_Style, 0, 0, c.Line_Colour);
      gui::IPgMarker(k, 0);
    } else {
      gui::IPgStyle(k, c.Line_Style, lgr::Marker_Fill(c.Marker_Type), 0, c.Line_Colour, c.Marker_Colour);
      gui::IPgMarker(k, lgr::Marker_Number(c.Marker_Type));
    }
    gui::IGrLineWidth(c.Line_Width);
    const int n = points(k);
    const std::vector<float> x = column(G().xv, k, n), y = column(G().yv, k, n);
    // A scatter curve gets markers alone; a curve with only the marker option is also joined by
    // its line.
    if (G().scatter_on[f])
      gui::IPgXYMarkers(x, y, k);
    else
      gui::IPgXYPairs(x, y, k);
    if (G().errbar_on[f]) {
      const std::vector<float> s = column(G().sv, k, n);
      std::vector<float> low(y), high(y);
      // The whole bar is one sigma long: y = 10 with sigma 4 runs from 8 to 12.
      for (std::size_t i = 0; i < s.size(); ++i) low[i] -= s[i] / 2.0f, high[i] += s[i] / 2.0f;
      gui::IGrColourN(c.Line_Colour);
      gui::IPgErrorBars(x, low, x, high);
    }
  }
  // The last curve's width would otherwise carry over to the key.
  gui::IGrLineWidth(1);
  draw_key();
}

// Draws the y values of all curves as bars; x only sets the limits of the horizontal scale.
void GenericGraphs_Histogram() {
  float xlo = 0.0f, xhi = 1.0f, ylo = 0.0f, yhi = 1.0f;
  if (!G().xv.empty()) {
    gui::IPgMinMax(G().xv, xlo, xhi);
    gui::IPgMinMax(G().yv, ylo, yhi);
  }
  // Zero is kept in the range so that bars have their base in view: values from 20 to 80 are drawn
  // on a scale from 0 to 80.
  ylo = std::min(0.0f, ylo);
  // All curves get the same number of bars. With 3 and 5 points n is 5, and the shorter curve is
  // filled up with the zeros left by allocate. The minimum matters with no rows, where set_length
  // still gives 1.
  const int n = std::min(set_length(), G().max_points);
  clear();
  gui::IPgNewPlot(gui::PgBarChart, std::max(curves(), 1), std::max(n, 1), 8);
  plot_area();
  gui::IPgUnits(xlo, ylo, xhi, yhi);
  draw_title();
  draw_labels();
  draw_frame();
  draw_axes(xlo, ylo);
  for (int k = 1; k <= curves(); ++k) {
    gui::IPgStyle(k, 0, gui::FillSolid, 0, style_of(k).Line_Colour);
    gui::IPgBarChart(column(G().yv, k, n), k);
  }
  draw_key();
}

// Draws every curve with markers, whatever its marker option says. The plot area ends at 0.8,
// which leaves room for the key that starts at 0.85.
void GenericGraphs_Polar() {
  float radius = 0.0f;
  for (const float r : G().xv) radius = std::max(radius, r);
  // Without a positive radius the scale would have no extent, so 1 is used.
  if (radius <= 0.0f) radius = 1.0f;
  clear();
  gui::IPgNewPlot(gui::PgXYMarkers, std::max(curves(), 1), set_length(), gui::PgPolarStyle);
  gui::IPgArea(0.1, 0.1, 0.8, 0.8);
  gui::IPgUnitsPolar(radius);
  draw_title();
  const auto& sx = Prefs.G2D_Scale_X;
  font(sx.Font, sx.Style, sx.Size);
  gui::IGrColourN(Prefs.G2D_Label_X.Colour);
  gui::IPgPolarFrame("NT");
  for (int k = 1; k <= curves(); ++k) {
    const auto& c = style_of(k);
    gui::IPgStyle(k, 0, lgr::Marker_Fill(c.Marker_Type), 0, c.Marker_Colour, c.Marker_Colour);
    gui::IPgMarker(k, lgr::Marker_Number(c.Marker_Type));
    const int n = points(k);
    // (radius, angle in degrees) pairs in the markers of the polar plot.
    gui::IPgXYPairs(column(G().xv, k, n), column(G().yv, k, n), k);
  }
  draw_key();
}

// Only the y values of curve 1 are drawn, one slice per point; further curves are ignored.
void GenericGraphs_PieChart() {
  if (curves() < 1) return;
  const int n = points(1);
  clear();
  // Each slice is announced as a set of its own with one value, which is why the styles below are
  // numbered by slice.
  gui::IPgNewPlot(gui::PgPieChart, std::max(n, 1), 1);
  gui::IPgArea(0.2, 0.2, 0.8, 0.8);
  draw_title();
  // Each slice in the line colour of the curve style of its number.
  for (int i = 1; i <= n; ++i) gui::IPgStyle(i, 0, gui::FillSolid, 0, style_of(i).Line_Colour);
  std::vector<std::string> labels;
  // Without any legend flag the label list stays empty; otherwise every slice gets an entry, an
  // empty one after the 40th.
  if (any(G().legend_on)) {
    const auto& l = Prefs.G2D_Legend;
    font(l.Font, l.Style, l.Size);
    for (int i = 1; i <= n; ++i)
      labels.push_back(i <= Max_Curves ? lsu::trim(G().curve_legend[static_cast<std::size_t>(i - 1)]) : "");
  }
  gui::IPgPieChart(column(G().yv, 1, n), labels, 90.0);
}

// The chosen plot function clears the area itself, so nothing is erased here.
void GenericGraphs_Draw() {
  // Without a curve (before any read, or after one that failed early) the intro screen.
  if (curves() < 1) return GenericGraphs_Intro();
  const std::string& t = Generic_Graph.plot_type;
  // "scatt" shares the polyline function, where the curves' scatter flags, not this word, remove
  // the lines. A type that matches no branch draws nothing and leaves the area as it was.
  if (t == "polyl" || t == "scatt") GenericGraphs_PolyLine();
  else if (t == "histo") GenericGraphs_Histogram();
  else if (t == "polar") GenericGraphs_Polar();
  else if (t == "piech") GenericGraphs_PieChart();
}

}  // namespace lumq_generic_graphs
