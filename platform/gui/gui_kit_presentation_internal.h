#pragma once
// What the presentation-graphics sources share: the plot and its data sets,
// the plot rectangle on a surface and the 3-D view.

#include "gui_kit_graphics_internal.h"

#include <optional>
#include <string>
#include <vector>

namespace gui::detail {

// The style of one data set.
struct SetStyle {
  int line_type = LineSolid;  // -1: no line
  int fill = 0;
  QColor colour;
  QColor marker_colour;
  int marker = 0;
  bool styled = false;        // given by IPgStyle
};

// The plot and its settings.
struct PlotState {
  Corners area{0.15, 0.15, 0.85, 0.85};  // fractions of the graphics area
  Corners units;
  double z1 = 0.0;
  double z2 = 1.0;
  double radius = 1.0;
  std::string option;
  int kind = PgXYLines;
  int nsets = 1;
  int nvalues = 0;
  int style = 0;
  bool three_d = false;                  // the plot is seen in 3-D (a view angle, surface or 3-D data)
  std::vector<SetStyle> sets;
  std::optional<double> x_axis_at;
  std::optional<double> y_axis_at;
  double x_angle = 0.0;
  double y_angle = 0.0;
  int decimals = -1;
  int granularity = 10;
  double rotation = 0.0;
  double elevation = 22.0;
  double grid_dx = 0.0;                  // search steps of the gridding; 0: every point
  double grid_dy = 0.0;
  std::optional<float> missing;          // the missing-value marker of grids
  std::optional<Corners> key_area;
};

PlotState& Plot();

// The style of a set (from 1), made with the current colour when it does not exist yet.
SetStyle& Set(int set);

// The plot area on a surface, in device coordinates.
QRectF PlotRect(const Surface& s);

// Draws as Draw does, clipped to the plot area too.
void DrawInPlot(const std::function<void(const Surface&)>& paint);

// The colour a fraction t (clamped to 0..1) of the way from a to b.
QColor Between(const QColor& a, const QColor& b, double t);

// Draws the scale of axis 1 (first), 2 (second) or 3 (vertical) of a 3-D plot along its box.
void Scale3D(int axis, const std::string& options);
void Label3D(int axis, const std::string& text);  // the title of an axis of the 3-D box

}  // namespace gui::detail
