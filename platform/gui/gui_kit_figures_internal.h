#pragma once
// What plots of many points draw, drawn at the cost of what they show: one figure (a marker) at
// every point of a data set, copied from a drawing of it instead of drawn anew at each point, and
// polylines of more points than the pixel columns they cross, reduced to what each column shows
// where that leaves the pixels as they are.
// Both kits draw their data sets through these routines; the picture is the one that drawing
// every figure and every segment gives.

#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <functional>
#include <span>

namespace gui::detail {

// Draws one figure centred at a point of a painter, with the pens and brushes it sets.
using Figure = std::function<void(QPainter& painter, QPointF centre)>;

// Draws the figure at every centre (device coordinates of the painter); the figure lies within
// extent about its centre. On a raster device drawing normally (composed over what is there, no
// transformation) the figure is drawn once for each quarter-pixel position within a pixel that the
// centres take, and those drawings are copied to the centres and composed as drawing each figure
// composes it; elsewhere, or for a few centres, each figure is drawn.
void DrawFigures(QPainter& painter, std::span<const QPointF> centres, const QRectF& extent, const Figure& figure);

// The points of a polyline with every run of consecutive points within one pixel column (of
// pixels device pixels per unit of x) reduced to the run's first, lowest, highest and last point,
// in their order: the line passes through the same pixels of every column.
QPolygonF ColumnExtremes(std::span<const QPointF> points, double pixels);

// Draws a polyline with the painter's pen. A dense polyline (four or more points to a pixel
// column it crosses) drawn with an opaque solid pen one pixel wide on a raster device without
// antialiasing is drawn reduced to its column extremes: the same pixels, to a column where the
// curve crosses from one to the next.
void DrawPolyline(QPainter& painter, std::span<const QPointF> points);

}  // namespace gui::detail
