// The kit's presentation graphics: plot area and units, data sets, scales,
// titles and keys.

#include "gui_kit_figures_internal.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "gui_kit_presentation_internal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace gui {
namespace {

using detail::Corners;
using detail::Surface;

// A tick step of 1, 2 or 5 times a power of ten that cuts the range into about five parts.
double NiceStep(double range) {
  // A range of 30 gives raw 6, magnitude 1 and so a step of 5; a range of 0.8 gives raw 0.16,
  // magnitude 0.1, factor 1.6 and a step of 0.2.
  const double raw = std::abs(range) / 5.0;
  // Written as a negation so that NaN is caught along with zero. The logarithm below needs a
  // positive number, and Ticks needs a step it can advance by.
  if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  return (f < 1.5 ? 1.0 : f < 3.0 ? 2.0 : f < 7.0 ? 5.0 : 10.0) * magnitude;
}

// The number of a tick written with the decimals the step needs (or those set).
std::string TickText(double value, double step) {
  // A step of 0.2 has a logarithm of about -0.7, rounded down to -1, so one decimal; steps of 1
  // and more get none. The small addend keeps a step such as 0.001, whose logarithm may come out
  // just under -3, from getting a decimal too many.
  const int decimals = detail::Plot().decimals >= 0 ? detail::Plot().decimals
                                                    : std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // Adding up steps can leave a tiny remainder where zero is meant, which would otherwise print as
  // "-0.0".
  if (std::abs(value) < step * 1e-6) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The ticks of a range, from its lower end up.
std::vector<double> Ticks(double a, double b, double& step) {
  // The limits may come in either order; the ticks rise all the same, and mapping them to the
  // surface takes care of a reversed axis.
  const double low = std::min(a, b);
  const double high = std::max(a, b);
  step = NiceStep(high - low);
  std::vector<double> ticks;
  // The tolerances keep a tick at either end that rounding has pushed just outside. For -3 to 17
  // the step is 5 and the ticks are 0, 5, 10 and 15.
  for (double t = std::ceil(low / step - 1e-9) * step; t <= high + step * 1e-9; t += step) ticks.push_back(t);
  return ticks;
}

// The options are raised to upper case but the letter is not, so callers must pass a capital. The
// cast is needed because toupper is undefined for negative characters.
bool Has(const std::string& options, char letter) {
  return std::any_of(options.begin(), options.end(),
                     [letter](char c) { return std::toupper(static_cast<unsigned char>(c)) == letter; });
}

// Draws the line and markers of a set through device points.
void SetLine(const Surface& s, const detail::SetStyle& set, const QPolygonF& points, bool line, bool markers) {
  QPainter& p = s.Painter();
  // A negative line type means no line, and one point alone makes none.
  if (line && set.line_type >= 0 && points.size() > 1) {
    p.setPen(s.Pen(set.colour, set.line_type));
    detail::DrawPolyline(p, points);
  }
  if (!markers || set.marker == 0) return;
  // Markers follow the character height, a fraction of the drawing area's height, so they grow
  // with the surface.
  const double size = detail::Settings().char_height * s.Area().height();
  s.Markers(points, set.marker, size, set.marker_colour, set.fill != 0);
}

// Draws the sets of a pair of arrays as `draw` says: set alone, or every set of nvalues values.
template <class Draw>
void EachSet(std::size_t size, int set, Draw draw) {
  const detail::PlotState& plot = detail::Plot();
  // With a set number given, the arrays belong to that set as a whole, whatever nvalues says.
  if (set > 0) return draw(set, std::size_t{0}, size);
  const std::size_t n = static_cast<std::size_t>(std::max(plot.nvalues, 0));
  for (int k = 1; k <= plot.nsets; ++k) {
    // The sets lie one after another in the arrays. With 3 sets of 4 values and 10 numbers, set 1
    // gets 0 to 3, set 2 gets 4 to 7 and set 3 the two that remain.
    const std::size_t from = (k - 1) * n;
    if (from >= size || n == 0) break;
    draw(k, from, std::min(size, from + n));
  }
}

template <class T>
void XYPairs(std::span<const T> x, std::span<const T> y, int set) {
  const detail::PlotState& plot = detail::Plot();
  // Arrays of unequal length are drawn up to the end of the shorter one.
  const std::size_t size = std::min(x.size(), y.size());
  // In the polar style x is the radius and y the angle in degrees. It applies only to plots of
  // kind PgXYMarkers.
  const bool polar = plot.kind == PgXYMarkers && (plot.style & PgPolarStyle);
  detail::DrawInPlot([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    EachSet(size, set, [&](int k, std::size_t from, std::size_t to) {
      QPolygonF points(static_cast<qsizetype>(to - from));
      // Fetching the pointer once makes the list detach once, instead of testing for it at every
      // point written.
      QPointF* const first = points.data();
      for (std::size_t i = from; i < to; ++i) {
        QPointF& at = first[i - from];
        if (!polar) {
          at = Surface::Map(rect, plot.units, x[i], y[i]);
          continue;
        }
        // The full radius reaches half the shorter side of the plot. With radius 10 in a plot of
        // 200 by 100, the value 5 at 90 degrees lands 25 units straight above the centre.
        const double r = 0.5 * std::min(rect.width(), rect.height()) * x[i] / plot.radius;
        const double a = y[i] * M_PI / 180.0;
        // The sine is negated because y runs down on the surface, so angles grow counterclockwise
        // from the right.
        at = rect.center() + QPointF(r * std::cos(a), -r * std::sin(a));
      }
      const bool markers_only = plot.kind == PgXYMarkers;
      SetLine(s, detail::Set(k), points, !markers_only, true);
    });
  });
}

}  // namespace

// ---------------------------------------------------------------- shared

detail::PlotState& detail::Plot() {
  // One state, made at first use, is shared by all the IPg functions. A call therefore works with
  // whatever area, units and styles the calls before it have left.
  static PlotState plot;
  return plot;
}

// Sets are numbered from 1, and a number beyond the end creates all sets up to it. That growth may
// move the vector, so a reference obtained here must not be kept across a call with a higher
// number.
detail::SetStyle& detail::Set(int set) {
  PlotState& plot = Plot();
  if (set < 1) set = 1;
  if (static_cast<int>(plot.sets.size()) < set) {
    SetStyle fresh;
    // New sets take the colour that is current when they are created, not the one current when
    // they are drawn.
    fresh.colour = fresh.marker_colour = Settings().colour;
    plot.sets.resize(static_cast<std::size_t>(set), fresh);
  }
  return plot.sets[static_cast<std::size_t>(set - 1)];
}

QRectF detail::PlotRect(const Surface& s) {
  const QRectF a = s.Area();
  const Corners& f = Plot().area;
  // The area is held in fractions with y running up, the surface has y running down. With area
  // 0.1, 0.2, 0.9, 0.8 on a surface of 1000 by 500, the rectangle runs from (100, 100) to (900,
  // 400).
  return QRectF(QPointF(a.left() + f.x1 * a.width(), a.top() + (1.0 - f.y2) * a.height()),
                QPointF(a.left() + f.x2 * a.width(), a.top() + (1.0 - f.y1) * a.height()))
      .normalized();
}

void detail::DrawInPlot(const std::function<void(const Surface&)>& paint) {
  Draw([&](const Surface& s) {
    // Intersecting keeps a clip that is already set. Data series go through here; scales, titles
    // and keys call Draw directly, as they lie partly or wholly outside the plot rectangle.
    s.Painter().setClipRect(PlotRect(s), Qt::IntersectClip);
    paint(s);
  });
}

QColor detail::Between(const QColor& a, const QColor& b, double t) {
  // Values of t outside 0 to 1 give one of the two end colours, which also keeps the components
  // within the range fromRgbF accepts.
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + t * (b.redF() - a.redF())),
                          static_cast<float>(a.greenF() + t * (b.greenF() - a.greenF())),
                          static_cast<float>(a.blueF() + t * (b.blueF() - a.blueF())));
}

// Forgets everything at once: area, units, options and sets all return to their defaults.
void detail::ResetPresentation() { Plot() = PlotState{}; }

// ---------------------------------------------------------------- area, units and plots

void IPgArea(double x1, double y1, double x2, double y2) { detail::Plot().area = {x1, y1, x2, y2}; }

void IPgUnits(double x1, double y1, double x2, double y2) {
  Corners& u = detail::Plot().units;
  u = {x1, y1, x2, y2};
  // Equal limits would make the mapping divide by zero, so that axis alone falls back to 0 to 1:
  // (5, 0, 5, 10) gives x from 0 to 1 and y from 0 to 10. Limits in falling order are kept and
  // reverse the axis.
  if (x1 == x2) u.x1 = 0, u.x2 = 1;
  if (y1 == y2) u.y1 = 0, u.y2 = 1;
}

void IPgUnitsZ(double z1, double z2) {
  // Unlike in IPgUnits, equal limits are ignored here and the earlier range stays in force.
  if (z1 == z2) return;
  detail::Plot().z1 = z1;
  detail::Plot().z2 = z2;
}

// The radius is used as a divisor for polar points and circles, so zero, negative numbers and NaN
// become 1.
void IPgUnitsPolar(double radius) { detail::Plot().radius = radius > 0 ? radius : 1.0; }

void IPgOption(const std::string& option) { detail::Plot().option = detail::TrimRight(option); }

// Starts a new plot's data but keeps area, units, axis crossings and decimals. Styles and markers
// belong to the sets, so IPgStyle and IPgMarker have to come after this call.
void IPgNewPlot(int kind, int nsets, int nvalues, int style) {
  detail::PlotState& plot = detail::Plot();
  plot.kind = kind;
  // At least one set is kept, because bar charts divide by this number and pie charts take a
  // remainder by it.
  plot.nsets = std::max(1, nsets);
  plot.nvalues = std::max(0, nvalues);
  plot.style = style;
  plot.three_d = false;
  // The list is emptied before Set fills it again; otherwise the old sets would keep their styles.
  plot.sets.clear();
  detail::Set(plot.nsets);
}

// The unnamed argument is accepted and has no effect.
void IPgStyle(int set, int line_type, int fill, int, int colour, int marker_colour) {
  detail::SetStyle& s = detail::Set(set);
  s.line_type = line_type;
  s.fill = fill;
  s.colour = detail::KitColour(colour);
  // A negative marker colour means the markers take the colour of the line.
  s.marker_colour = marker_colour < 0 ? s.colour : detail::KitColour(marker_colour);
  s.styled = true;
}

void IPgMarker(int set, int marker) { detail::Set(set).marker = marker; }

void IPgMinMax(std::span<const float> values, float& low, float& high) {
  // Starting from the far ends lets the first value replace both. With no values low stays above
  // high, by which a caller can tell. NaN fails both comparisons and is passed over.
  low = std::numeric_limits<float>::max();
  high = -low;
  for (const float v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
}

// ---------------------------------------------------------------- data

void IPgXYPairs(std::span<const float> x, std::span<const float> y, int set) { XYPairs(x, y, set); }

void IPgXYPairs(std::span<const double> x, std::span<const double> y, int set) { XYPairs(x, y, set); }

// Draws markers without a line and always in the plot's rectangular units, also when the plot has
// the polar style.
void IPgXYMarkers(std::span<const float> x, std::span<const float> y, int set) {
  const std::size_t n = std::min(x.size(), y.size());
  detail::DrawInPlot([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) points << Surface::Map(rect, detail::Plot().units, x[i], y[i]);
    SetLine(s, detail::Set(set), points, false, true);
  });
}

void IPgErrorBars(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                  std::span<const float> y2) {
  // Each bar joins one point of the first pair of arrays to its partner in the second; the
  // shortest of the four arrays sets the number.
  const std::size_t n = std::min({x1.size(), y1.size(), x2.size(), y2.size()});
  detail::DrawInPlot([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    s.Painter().setPen(s.Pen());
    for (std::size_t i = 0; i < n; ++i)
      s.Painter().drawLine(Surface::Map(rect, detail::Plot().units, x1[i], y1[i]),
                           Surface::Map(rect, detail::Plot().units, x2[i], y2[i]));
  });
}

void IPgBarChart(std::span<const float> values, int set) {
  const detail::PlotState& plot = detail::Plot();
  // The slots come from the plot's nvalues when it is set, so a shorter series leaves empty slots
  // at the right and still lines up with the other sets.
  const int slot_count = std::max(1, plot.nvalues > 0 ? plot.nvalues : static_cast<int>(values.size()));
  detail::DrawInPlot([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double slot = rect.width() / slot_count;
    // The sets share 80 percent of a slot, with a tenth left free on each side. For slots 100 wide
    // and two sets the bars are 40 wide, and set 2 begins at 10 + 40 = 50.
    const double bar = 0.8 * slot / plot.nsets;
    // Bars stand on zero, or on the limit nearest to it when zero is out of range: with units from
    // 5 to 20 they start at 5.
    const double base = std::clamp(0.0, std::min(plot.units.y1, plot.units.y2), std::max(plot.units.y1, plot.units.y2));
    const detail::SetStyle& style = detail::Set(set);
    for (int i = 0; i < slot_count && i < static_cast<int>(values.size()); ++i) {
      const double left = rect.left() + i * slot + 0.1 * slot + (set - 1) * bar;
      const double top = Surface::Map(rect, plot.units, 0, values[static_cast<std::size_t>(i)]).y();
      const double bottom = Surface::Map(rect, plot.units, 0, base).y();
      // A value below the base gives a box upside down; normalizing lets it be filled like the
      // others.
      const QRectF box = QRectF(QPointF(left, top), QPointF(left + bar, bottom)).normalized();
      if (style.fill != 0) s.Painter().fillRect(box, style.colour);
      s.Painter().setPen(s.Pen(style.fill != 0 ? Qt::black : style.colour, LineSolid));
      s.Painter().setBrush(Qt::NoBrush);
      s.Painter().drawRect(box);
    }
  });
}

void IPgPieChart(std::span<const float> values, const std::vector<std::string>& labels, double start_angle) {
  double total = 0.0;
  // Negative values count as zero, here and for the slices, so the spans still add up to 360
  // degrees. When nothing is left there is no pie to draw.
  for (const float v : values) total += std::max(0.0f, v);
  if (!(total > 0)) return;
  // Uses Draw and not DrawInPlot, because the labels stand outside the disc and could be cut off
  // by the plot's clip.
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double r = 0.45 * std::min(rect.width(), rect.height());
    const QRectF disc(rect.center() - QPointF(r, r), QSizeF(2 * r, 2 * r));
    QPainter& p = s.Painter();
    double angle = start_angle;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double span = 360.0 * std::max(0.0f, values[i]) / total;
      // Slices take the colours of the sets in turn: with 3 sets the fourth slice has the colour
      // of set 1 again.
      const int set = static_cast<int>(i % static_cast<std::size_t>(detail::Plot().nsets)) + 1;
      p.setPen(s.Pen(Qt::black, LineSolid));
      p.setBrush(detail::Set(set).colour);
      // Qt counts pie angles in sixteenths of a degree, counterclockwise from the right, so 90
      // degrees are 1440.
      p.drawPie(disc, static_cast<int>(std::lround(angle * 16)), static_cast<int>(std::lround(span * 16)));
      if (i < labels.size()) {
        const double mid = (angle + span / 2) * M_PI / 180.0;
        const QPointF at = rect.center() + QPointF(1.15 * r * std::cos(mid), -1.15 * r * std::sin(mid));
        const std::string text = detail::TrimRight(labels[i]) + " " + std::to_string(std::lround(values[i]));
        // Labels on the right half are left-justified and those on the left half right-justified,
        // so that each grows away from the disc.
        s.Text(at, text, std::cos(mid) >= 0 ? 'L' : 'R', 0.0);
      }
      // The unrounded span is added, so the rounding of single slices does not pile up around the
      // circle.
      angle += span;
    }
  });
}

// ---------------------------------------------------------------- frames, scales and texts

void IPgBorder() {
  detail::Draw([](const Surface& s) {
    const QPen pen = s.Pen();
    const QRectF rect = detail::PlotRect(s);
    s.Painter().setPen(pen);
    s.Painter().setBrush(Qt::NoBrush);
    // The corners are snapped with the pen that draws them, in the same way as the axis lines, so
    // that frame and axes can meet.
    s.Painter().drawRect(QRectF(s.Snap(rect.topLeft(), pen), s.Snap(rect.bottomRight(), pen)));
  });
}

void IPgAxisCrossing(int axis, std::optional<double> at) {
  // The value is a position on the other axis: the x axis is placed at a y. An empty value moves
  // the axis back to the plot's edge.
  if (axis == 1) detail::Plot().x_axis_at = at;
  if (axis == 2) detail::Plot().y_axis_at = at;
}

void IPgXScaleAngle(double angle) { detail::Plot().x_angle = angle; }
void IPgYScaleAngle(double angle) { detail::Plot().y_angle = angle; }
// A negative number switches back to the decimals TickText works out from the step.
void IPgDecimalPlaces(int places) { detail::Plot().decimals = places; }

void IPgXScale(const std::string& options) {
  const detail::PlotState& plot = detail::Plot();
  if (plot.three_d) return detail::Scale3D(1, options);
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    // Only y is wanted from the mapping, so the x passed in does not matter; the ticks below do
    // the same the other way round.
    const double y = plot.x_axis_at ? Surface::Map(rect, plot.units, 0, *plot.x_axis_at).y() : rect.bottom();
    const double tick = 0.015 * rect.height();
    const double char_height = s.Font().pixelSize();  // of the numbers drawn, also when narrowed
    QPainter& p = s.Painter();
    const QPen pen = s.Pen();
    p.setPen(pen);
    p.drawLine(s.Snap(QPointF(rect.left(), y), pen), s.Snap(QPointF(rect.right(), y), pen));
    double step = 1.0;
    for (const double t : Ticks(plot.units.x1, plot.units.x2, step)) {
      const double x = Surface::Map(rect, plot.units, t, 0).x();
      // Set anew for each tick, so that the line does not depend on the pen the text before it has
      // left in the painter.
      p.setPen(pen);
      if (Has(options, 'T')) p.drawLine(s.Snap(QPointF(x, y), pen), s.Snap(QPointF(x, y + tick), pen));
      // The number is centred nine tenths of a character height below the end of the tick. The
      // space for the tick is kept even when option T is not given.
      if (Has(options, 'N')) s.Text(QPointF(x, y + tick + 0.9 * char_height), TickText(t, step), 'C', plot.x_angle);
    }
  });
}

void IPgYScale(const std::string& options) {
  const detail::PlotState& plot = detail::Plot();
  if (plot.three_d) return detail::Scale3D(2, options);
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double x = plot.y_axis_at ? Surface::Map(rect, plot.units, *plot.y_axis_at, 0).x() : rect.left();
    // Taken from the height, as in IPgXScale, so that the ticks of both scales have the same
    // length.
    const double tick = 0.015 * rect.height();
    const double char_width = detail::Settings().char_width * s.Area().width();
    QPainter& p = s.Painter();
    const QPen pen = s.Pen();
    p.setPen(pen);
    p.drawLine(s.Snap(QPointF(x, rect.top()), pen), s.Snap(QPointF(x, rect.bottom()), pen));
    double step = 1.0;
    for (const double t : Ticks(plot.units.y1, plot.units.y2, step)) {
      const double y = Surface::Map(rect, plot.units, 0, t).y();
      p.setPen(pen);
      if (Has(options, 'T')) p.drawLine(s.Snap(QPointF(x - tick, y), pen), s.Snap(QPointF(x, y), pen));
      // Right-justified, so that numbers of different length end at the same distance from the
      // axis.
      if (Has(options, 'N')) s.Text(QPointF(x - tick - 0.5 * char_width, y), TickText(t, step), 'R', plot.y_angle);
    }
  });
}

void IPgZScale(const std::string& options) { detail::Scale3D(3, options); }

void IPgPolarFrame(const std::string& options) {
  const detail::PlotState& plot = detail::Plot();
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double full = 0.5 * std::min(rect.width(), rect.height());
    QPainter& p = s.Painter();
    p.setBrush(Qt::NoBrush);
    double step = 1.0;
    std::vector<double> radii;
    // Ticks starts at zero, and a circle of radius zero is left out.
    for (const double r : Ticks(0.0, plot.radius, step))
      if (r > 0) radii.push_back(r);
    p.setPen(s.Pen());
    for (const double r : radii) p.drawEllipse(rect.center(), full * r / plot.radius, full * r / plot.radius);
    for (int a = 0; a < 360; a += 30)
      p.drawLine(rect.center(), rect.center() + QPointF(full * std::cos(a * M_PI / 180), -full * std::sin(a * M_PI / 180)));
    // Leaves only the drawing function; the circles and spokes are already drawn by now.
    if (!Has(options, 'N') || radii.empty()) return;
    // Each number stands on a patch of the background below the horizontal radius, centred where
    // its circle crosses it; when the numbers are wider than the space between two circles, only
    // every second, fifth or tenth circle gets one.
    const QFontMetricsF metrics(s.Font());
    const double char_width = detail::Settings().char_width * s.Area().width();
    const double char_height = detail::Settings().char_height * s.Area().height();
    const double spacing = full * step / plot.radius;
    double widest = 0.0;
    for (const double r : radii) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(TickText(r, step))));
    int stride = 1;
    // With numbers 45 wide including the gap and circles 20 apart, 20 and 40 are too little and
    // 100 is enough, so the stride is 5. If even 50 circles are too narrow, the stride stays at
    // 50.
    for (const int k : {1, 2, 5, 10, 20, 50}) {
      stride = k;
      if (widest + char_width <= k * spacing) break;
    }
    for (std::size_t k = 0; k < radii.size(); ++k) {
      // Counting from 1 puts the numbers on round multiples of the step: a stride of 5 labels the
      // 5th and the 10th circle.
      if ((k + 1) % static_cast<std::size_t>(stride) != 0) continue;
      const std::string number = TickText(radii[k], step);
      const double width = metrics.horizontalAdvance(QString::fromStdString(number));
      const QPointF at = rect.center() + QPointF(full * radii[k] / plot.radius, 0.9 * char_height);
      // The patch has to be filled before the text, or it would cover the number; it hides the
      // circle and spokes behind it.
      p.fillRect(QRectF(at.x() - 0.5 * width - 0.15 * char_width, at.y() - 0.5 * char_height, width + 0.3 * char_width,
                        char_height),
                 detail::Background());
      s.Text(at, number, 'C', 0.0);
    }
  });
}

void IPgTitle(const std::string& text, char justify) {
  if (detail::TrimRight(text).empty()) return;
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double half = 0.5 * detail::Settings().char_height * s.Area().height();
    // Halfway between the top of the area and the plot, but never so high that half a character
    // would be cut off at the edge.
    const double y = std::max(s.Area().top() + half, 0.5 * (s.Area().top() + rect.top()));
    const char j = static_cast<char>(std::toupper(static_cast<unsigned char>(justify)));
    const double x = j == 'L' ? rect.left() : j == 'R' ? rect.right() : rect.center().x();
    // Letters other than L and R, in either case, mean centred.
    s.Text(QPointF(x, y), text, j == 'L' || j == 'R' ? j : 'C', 0.0);
  }, false);
}

void IPgXLabel(const std::string& text, char justify) {
  if (detail::TrimRight(text).empty()) return;
  if (detail::Plot().three_d) return detail::Label3D(1, text);
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    // Placed 65 percent of the way down the margin, which leaves the part next to the plot to the
    // ticks and numbers.
    const double y = rect.bottom() + 0.65 * (s.Area().bottom() - rect.bottom());
    const char j = static_cast<char>(std::toupper(static_cast<unsigned char>(justify)));
    const double x = j == 'L' ? rect.left() : j == 'R' ? rect.right() : rect.center().x();
    s.Text(QPointF(x, y), text, j == 'L' || j == 'R' ? j : 'C', 0.0);
  }, false);
}

void IPgYLabel(const std::string& text, const std::string& code) {
  const std::string c = detail::TrimRight(code);
  if (detail::TrimRight(text).empty() || c == "--" || c.empty()) return;
  if (detail::Plot().three_d) return detail::Label3D(2, text);
  // A code of two letters gives the place and then the turn; a single letter is the turn, with the
  // label at the middle. "T9" means at the top, turned by 90 degrees.
  const char place = c.size() >= 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c[0]))) : 'C';
  const char turn = static_cast<char>(std::toupper(static_cast<unsigned char>(c.size() >= 2 ? c[1] : c[0])));
  const double rotation = turn == '9' ? 90.0 : turn == 'R' ? -90.0 : 0.0;
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double x = s.Area().left() + 0.3 * (rect.left() - s.Area().left());
    const double y = place == 'T' ? rect.top() : place == 'B' ? rect.bottom() : rect.center().y();
    char justify = 'C';
    // Text turned by 90 degrees reads upwards and ends at the top, so right-justifying it there
    // keeps it beside the plot. Turned the other way it starts at the top, and the sides change
    // over.
    if (place == 'T' && rotation > 0) justify = 'R';
    if (place == 'B' && rotation > 0) justify = 'L';
    if (place == 'T' && rotation < 0) justify = 'L';
    if (place == 'B' && rotation < 0) justify = 'R';
    s.Text(QPointF(x, y), text, justify, rotation);
  }, false);
}

void IPgKeySingle(int set, double x, double y, const std::string& text) {
  detail::Draw([&](const Surface& s) {
    const QPointF at = s.Map(x, y);
    const double cw = detail::Settings().char_width * s.Area().width();
    const detail::SetStyle& style = detail::Set(set);
    // The sample line is three character widths long with its marker at the middle, and the text
    // starts one width after its end.
    SetLine(s, style, QPolygonF({at, at + QPointF(3 * cw, 0)}), true, false);
    SetLine(s, style, QPolygonF({at + QPointF(1.5 * cw, 0)}), false, true);
    s.Text(at + QPointF(4 * cw, 0), text, 'L', 0.0);
  }, false);
}

void IPgKeyArea(std::optional<double> x1, std::optional<double> y1, std::optional<double> x2, std::optional<double> y2) {
  // All four corners are needed; if one is missing, IPgKeyAll returns to its own place beside the
  // plot.
  if (!x1 || !y1 || !x2 || !y2) {
    detail::Plot().key_area.reset();
    return;
  }
  detail::Plot().key_area = Corners{*x1, *y1, *x2, *y2};
}

void IPgKeyAll(const std::vector<std::string>& labels) {
  const detail::PlotState& plot = detail::Plot();
  detail::Draw([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    // Without a key area the key is a strip to the right of the plot, from 2 to 6 percent of the
    // surface's width away from it.
    const QRectF key = plot.key_area ? s.Fractions(*plot.key_area)
                                     : QRectF(QPointF(rect.right() + 0.02 * s.Area().width(), rect.top()),
                                              QPointF(rect.right() + 0.06 * s.Area().width(), rect.bottom()));
    // The sets share the height evenly, but a row is at most two characters high, so a few sets do
    // not give huge swatches.
    const double row = std::min(key.height() / plot.nsets, 2.0 * detail::Settings().char_height * s.Area().height());
    for (int k = 1; k <= plot.nsets; ++k) {
      // Set 1 is at the bottom and the others stack upwards from it.
      const double bottom = key.bottom() - (k - 1) * row;
      const QRectF swatch(QPointF(key.left(), bottom - row), QPointF(key.left() + 0.3 * key.width(), bottom));
      s.Painter().fillRect(swatch, detail::Set(k).colour);
      // Sets beyond the end of the labels show their colour without a text.
      if (k <= static_cast<int>(labels.size()))
        s.Text(QPointF(swatch.right() + 0.1 * key.width(), swatch.center().y()), labels[static_cast<std::size_t>(k - 1)], 'L', 0.0);
    }
  }, false);
}

void IPgUnitsToGrUnits(double x, double y, double& gx, double& gy) {
  const detail::PlotState& plot = detail::Plot();
  const Corners& g = detail::Settings().units;
  // Goes from plot units to a fraction of the surface and from there to graphics units. With units
  // 0 to 10, an area from 0.1 to 0.9 and graphics units 0 to 100, x = 10 gives 0.9 and then 90.
  // IPgUnits keeps the divisor from being zero.
  const double fx = plot.area.x1 + (x - plot.units.x1) / (plot.units.x2 - plot.units.x1) * (plot.area.x2 - plot.area.x1);
  const double fy = plot.area.y1 + (y - plot.units.y1) / (plot.units.y2 - plot.units.y1) * (plot.area.y2 - plot.area.y1);
  gx = g.x1 + fx * (g.x2 - g.x1);
  gy = g.y1 + fy * (g.y2 - g.y1);
}

void IPgUnitsFromGrUnits(double gx, double gy, double& x, double& y) {
  const detail::PlotState& plot = detail::Plot();
  const Corners& g = detail::Settings().units;
  // Undoes IPgUnitsToGrUnits step by step. It divides by the extent of the graphics units and of
  // the plot area, so both must differ from zero in each direction. Points outside the plot give
  // values beyond the units and are not clamped.
  const double fx = ((gx - g.x1) / (g.x2 - g.x1) - plot.area.x1) / (plot.area.x2 - plot.area.x1);
  const double fy = ((gy - g.y1) / (g.y2 - g.y1) - plot.area.y1) / (plot.area.y2 - plot.area.y1);
  x = plot.units.x1 + fx * (plot.units.x2 - plot.units.x1);
  y = plot.units.y1 + fy * (plot.units.y2 - plot.units.y1);
}

}  // namespace gui
