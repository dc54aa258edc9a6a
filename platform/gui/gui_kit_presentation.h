#pragma once
// The kit's presentation graphics: plots of data sets in a plot area of the
// graphics area, with scales, titles, keys, contours of regular grids, 3-D
// surfaces and line sets, polar plots, bars and pies.
//
// The plot area is given in fractions of the graphics area (IPgArea) and
// carries the plot units (IPgUnits, IPgUnitsZ, IPgUnitsPolar). A plot starts
// with IPgNewPlot, which names its kind, its number of data sets (from 1)
// and of values per set, and resets the sets' styles; the data calls then
// draw in the sets' styles, clipped to the plot area. Scales, titles, labels
// and keys are drawn in the current colour and font (gui_kit_graphics.h).
// No call changes the graphics area or units.
//
// A regular grid of nx by ny values (x running fastest: value (i, j) at
// z[i + nx j], i and j from 0) spans the plot units: column i lies at
// x1 + i (x2 - x1) / (nx - 1), row j likewise in y. A node that holds the
// missing-value marker (IPgMissingValue) is left out of contours, fills and
// surfaces: no contour crosses, no fill covers and no facet stands on a cell
// with such a corner.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- types

// Plot kinds of IPgNewPlot.
enum PlotKind : int {
  PgBarChart = 1,     // grouped bars: value i of every set in slot i of the x range
  PgPieChart = 3,     // slices of one value per set
  PgLineGraph = 4,    // lines through (x, y) pairs, as PgXYLines
  PgXYLines = 6,      // lines through (x, y) pairs, markers where a set has one
  PgXYMarkers = 7,    // markers at (x, y) pairs; with the style bit PgPolarStyle (radius, angle) pairs
  PgGrid = 8,         // a regular grid: contours or a surface
};

// Style bits of IPgNewPlot.
enum PlotStyleBit : int {
  PgPolarStyle = 64,     // markers in polar form
  PgThickLines = 2048,   // grid plots: thick contour lines, smooth graded fills and surfaces
};

// Surface renderings of IPgNewPlot's style for a PgGrid plot drawn with IPgSurf3Data.
enum SurfaceStyle : int {
  PgSurfaceUniform = 513,   // every facet in the colour of set 1
  PgSurfaceGraded = 2065,   // facets graded smoothly from the colour of set 1 (lowest) to set 2
  PgSurfaceBands = 33,      // facets in bands of the granularity between the two colours
};

// ---------------------------------------------------------------- area, units and plots

// Sets the plot area in fractions of the graphics area.
void IPgArea(double x1, double y1, double x2, double y2);

// Sets the plot units of the plot area's corners; equal limits on an axis are refused (that axis
// becomes 0 to 1).
void IPgUnits(double x1, double y1, double x2, double y2);

// Sets the range of the third (vertical) axis of 3-D plots and of grid values; equal limits are refused.
void IPgUnitsZ(double z1, double z2);

// Sets the largest radius of polar plots (not positive: 1).
void IPgUnitsPolar(double radius);

// Records the presentation option ("P": plotting calls leave the graphics area and units as they
// were, as every call here does).
void IPgOption(const std::string& option);

// Starts a plot of a PlotKind with nsets data sets of nvalues values; style: PlotStyleBit bits, or a
// SurfaceStyle. Every set gets line style solid, no fill, no marker and the current colour.
void IPgNewPlot(int kind, int nsets, int nvalues, int style = 0);

// Styles data set `set`: its line type (-1 no line), fill (FillSolid filled markers, bars, slices and
// bands), an unused value, its colour and the colour of its markers (-1: the colour).
void IPgStyle(int set, int line_type, int fill, int unused, int colour, int marker_colour = -1);

// Gives data set `set` a marker (a MarkerShape; 0 none).
void IPgMarker(int set, int marker);

// The smallest and largest of the values (the largest real and its negative when there are none).
void IPgMinMax(std::span<const float> values, float& low, float& high);

// ---------------------------------------------------------------- data

// Draws data sets from x and y arrays as the plot kind says: set `set` alone from the whole arrays,
// or with set 0 every set, nvalues values each, set after set (a short array ends them).
void IPgXYPairs(std::span<const float> x, std::span<const float> y, int set = 0);
void IPgXYPairs(std::span<const double> x, std::span<const double> y, int set = 0);

// Draws the markers of data set `set` at the (x, y) pairs, whatever the plot kind.
void IPgXYMarkers(std::span<const float> x, std::span<const float> y, int set = 1);

// Draws one segment per point from (x1, y1) to (x2, y2) in the current colour (error bars).
void IPgErrorBars(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                  std::span<const float> y2);

// Draws data sets of a 3-D line plot from three arrays (first axis, second axis, vertical), as
// IPgXYPairs does.
void IPgXYZPairs(std::span<const float> x, std::span<const float> y, std::span<const float> z, int set = 0);

// Draws the values of data set `set` as bars (PgBarChart).
void IPgBarChart(std::span<const float> values, int set = 1);

// Draws a pie of the values, one slice per set in its colour, the first slice starting at
// start_angle degrees and going counterclockwise; labels, when given, are written beside their
// slices, each followed by its value rounded to an integer.
void IPgPieChart(std::span<const float> values, const std::vector<std::string>& labels = {},
                 double start_angle = 90.0);

// ---------------------------------------------------------------- grids

// Sets the search steps of IPgXYZToGrid: a node takes the points within half a step of it in x and
// within half a step in y (a step not positive: every point along that axis). At start-up every point.
void IPgGridSteps(double dx, double dy);

// Sets the missing-value marker of grids (nothing: none, as at start-up).
void IPgMissingValue(std::optional<double> value);

// Grids scattered points (x, y, z; as many as the shortest array) onto a regular nx by ny grid that
// spans the plot units: a node takes the mean of the values of the points within the search steps
// weighted by the inverse square of their distance (the value of a point on the node itself); a node
// with no such point takes the missing-value marker, or without a marker the same mean over every
// point. No point, or a grid of fewer than 2 by 2 nodes or larger than the array: ErrOutOfRange and
// the grid is left as it was.
void IPgXYZToGrid(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                  std::span<float> grid, int nx, int ny);

// Draws contour lines of a regular grid at the levels, or with none at nsets levels spread evenly
// inside the z units; level k takes the colour of set k when every set was styled, else a colour
// graded from set 1 to set 2.
void IPgContour2(std::span<const float> z, int nx, int ny, std::span<const float> levels = {});

// Fills the bands of a regular grid at the levels: values up to levels[0] in the colour of set 1,
// values above levels[k - 1] up to levels[k] in the colour of set k + 1 (above the last level: the
// last set).
void IPgConFill2(std::span<const float> z, int nx, int ny, std::span<const float> levels);

// Fills a regular grid with colours graded from set 1 at the lowest z unit to set 2 at the highest:
// smooth with PgThickLines in the plot's style, else in bands of the granularity.
void IPgConGrad2(std::span<const float> z, int nx, int ny);

// Sets the number of colour bands of graded fills and surfaces (clamped to 2..256; 10 at start-up).
void IPgConGranularity(int bands);

// Sets the view of 3-D plots: the turn about the vertical axis and the elevation of the eye, in
// degrees. A turn of 360 or more in magnitude is 0 and a negative one is taken plus 360; the
// elevation is held within 0 to 45.
void IPgRotate(double angle);
void IPgElevation(double angle);

// Draws a regular grid as a 3-D surface of the plot's SurfaceStyle, its lattice lines in palette
// entry 0's colour, seen as IPgRotate and IPgElevation say.
void IPgSurf3Data(std::span<const float> z, int nx, int ny);

// ---------------------------------------------------------------- frames, scales and texts

// Draws the border of the plot area in the current colour and line width.
void IPgBorder();

// Draws the box of a 3-D plot (its base and uprights) in the current colour.
void IPgAxes();

// Places the axis that a scale draws: axis 1 (the x scale) at y = at, axis 2 (the y scale) at x = at;
// nothing: along the lower or left edge of the plot area.
void IPgAxisCrossing(int axis, std::optional<double> at);

// Turns the numbers of the x or y scale by an angle in degrees.
void IPgXScaleAngle(double angle);
void IPgYScaleAngle(double angle);

// Sets the decimal places of scale numbers (-1: as the tick step needs).
void IPgDecimalPlaces(int places);

// Draws the x, y or vertical scale: options "T" tick marks, "N" numbers (in any order).
void IPgXScale(const std::string& options);
void IPgYScale(const std::string& options);
void IPgZScale(const std::string& options);

// Draws the polar frame (circles and radii of the polar units) and its radial scale ("N" numbers).
void IPgPolarFrame(const std::string& options);

// Writes the title above the plot area: justify 'L' at its left end, 'R' at its right end, 'C' (and
// 'N') centred; a blank text writes nothing.
void IPgTitle(const std::string& text, char justify = 'C');

// Writes the x-axis label below the scale, justified as IPgTitle.
void IPgXLabel(const std::string& text, char justify = 'C');

// Writes the y-axis label left of the scale; code: T, C or B (top, centre, bottom of the axis) and
// V (upright), R (turned by -90 degrees) or 9 (turned by +90 degrees); "--" writes nothing and a
// single letter stands for its turn at the centre.
void IPgYLabel(const std::string& text, const std::string& code = "C9");

// Writes the label of the vertical axis of a 3-D plot: above the top of the axis, or upright
// beside it when the code holds "V".
void IPgZLabel(const std::string& text, const std::string& code = "T");

// Draws the key of one data set at a point in graphics units: a sample of its line and marker,
// then the text.
void IPgKeySingle(int set, double x, double y, const std::string& text);

// Sets the key area in fractions of the graphics area; nothing: right of the plot area.
void IPgKeyArea(std::optional<double> x1 = std::nullopt, std::optional<double> y1 = std::nullopt,
                std::optional<double> x2 = std::nullopt, std::optional<double> y2 = std::nullopt);

// Draws the key of every data set in the key area: a swatch of its colour and its label, set 1 at
// the bottom.
void IPgKeyAll(const std::vector<std::string>& labels);

// Converts a point between plot units and graphics units.
void IPgUnitsToGrUnits(double x, double y, double& gx, double& gy);
void IPgUnitsFromGrUnits(double gx, double gy, double& x, double& y);

}  // namespace gui
