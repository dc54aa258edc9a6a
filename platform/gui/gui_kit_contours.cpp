// The kit's grid plots and 3-D views: contour lines, filled and graded
// contours of regular grids, surfaces, 3-D line sets, the 3-D box and scales.

#include "gui_kit_internal.h"
#include "gui_kit_presentation_internal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace gui {
namespace {

using detail::Corners;
using detail::Surface;

bool GridFits(std::span<const float> z, int nx, int ny) {
  return nx >= 2 && ny >= 2 && z.size() >= static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

// Whether a grid value is the missing-value marker.
bool Missing(float value) {
  const std::optional<float>& missing = detail::Plot().missing;
  return missing && value == *missing;
}

// The value of the grid at a fractional column and row (bilinear interpolation); NaN in a cell with
// a missing corner.
double GridValue(std::span<const float> z, int nx, int ny, double fi, double fj) {
  const int i = std::clamp(static_cast<int>(std::floor(fi)), 0, nx - 2);
  const int j = std::clamp(static_cast<int>(std::floor(fj)), 0, ny - 2);
  const double u = std::clamp(fi - i, 0.0, 1.0);
  const double v = std::clamp(fj - j, 0.0, 1.0);
  const auto at = [&](int a, int b) { return z[static_cast<std::size_t>(a + nx * b)]; };
  if (Missing(at(i, j)) || Missing(at(i + 1, j)) || Missing(at(i, j + 1)) || Missing(at(i + 1, j + 1)))
    return std::numeric_limits<double>::quiet_NaN();
  return (1 - u) * (1 - v) * at(i, j) + u * (1 - v) * at(i + 1, j) + (1 - u) * v * at(i, j + 1) + u * v * at(i + 1, j + 1);
}

// Paints the plot area pixel by pixel with the colour of the grid's value there; cells with a
// missing corner are left as they were.
void FillGrid(std::span<const float> z, int nx, int ny, const std::function<QColor(double)>& colour_of) {
  if (!GridFits(z, nx, ny)) return;
  const Corners units = detail::Plot().units;
  detail::DrawInPlot([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    const double reduce = s.Raster() ? 1.0 : std::max(1.0, std::max(rect.width(), rect.height()) / 1000.0);
    const QSize size(std::max(1, static_cast<int>(std::lround(rect.width() / reduce))),
                     std::max(1, static_cast<int>(std::lround(rect.height() / reduce))));
    QImage image(size, QImage::Format_ARGB32);
    for (int row = 0; row < size.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
      const double fy = 1.0 - (row + 0.5) / size.height();  // fraction of the plot height, upward
      for (int col = 0; col < size.width(); ++col) {
        const double fx = (col + 0.5) / size.width();
        // Grid columns span the x units; a reversed unit axis reverses the grid too.
        const double x = units.x1 + fx * (units.x2 - units.x1);
        const double y = units.y1 + fy * (units.y2 - units.y1);
        const double fi = (x - units.x1) / (units.x2 - units.x1) * (nx - 1);
        const double fj = (y - units.y1) / (units.y2 - units.y1) * (ny - 1);
        const double value = GridValue(z, nx, ny, fi, fj);
        line[col] = std::isnan(value) ? qRgba(0, 0, 0, 0) : colour_of(value).rgb();
      }
    }
    s.Painter().drawImage(rect, image);
  });
}

// The colour of a set graded between sets 1 and 2, at a fraction of the z range.
QColor Graded(double t, bool smooth) {
  const int bands = detail::Plot().granularity;
  if (!smooth) t = std::min(std::floor(std::clamp(t, 0.0, 1.0) * bands), bands - 1.0) / std::max(1, bands - 1);
  return detail::Between(detail::Set(1).colour, detail::Set(2).colour, t);
}

// The 3-D view of the plot on a surface: the unit box centred at the origin, turned and tilted,
// fitted into the plot area.
class View3D {
 public:
  explicit View3D(const Surface& s) {
    const detail::PlotState& plot = detail::Plot();
    rect_ = detail::PlotRect(s);
    theta_ = plot.rotation * M_PI / 180.0;
    phi_ = std::clamp(plot.elevation, -90.0, 90.0) * M_PI / 180.0;
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
      const QPointF p = Raw((corner & 1) - 0.5, ((corner >> 1) & 1) - 0.5, ((corner >> 2) & 1) - 0.5);
      left = std::min(left, p.x()), right = std::max(right, p.x());
      top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    }
    scale_ = std::min(rect_.width() / (right - left), rect_.height() / (bottom - top));
    offset_ = rect_.center() - scale_ * QPointF((left + right) / 2, (top + bottom) / 2);
  }

  // A point of the box in device coordinates, from its fractions u, v, w in -0.5..0.5.
  QPointF Project(double u, double v, double w) const { return offset_ + scale_ * Raw(u, v, w); }

  // How far right a point of the box lies before the fit into the plot area, in box widths.
  double Across(double u, double v) const { return u * std::cos(theta_) - v * std::sin(theta_); }

  // The distance of a box point from the eye (larger is farther).
  double Depth(double u, double v, double w) const {
    const double vv = u * std::sin(theta_) + v * std::cos(theta_);
    return vv * std::cos(phi_) - w * std::sin(phi_);
  }

  // The fractions of a point of the plot units.
  static std::array<double, 3> Fractions(double x, double y, double z) {
    const detail::PlotState& plot = detail::Plot();
    return {(x - plot.units.x1) / (plot.units.x2 - plot.units.x1) - 0.5,
            (y - plot.units.y1) / (plot.units.y2 - plot.units.y1) - 0.5, (z - plot.z1) / (plot.z2 - plot.z1) - 0.5};
  }

 private:
  // The box is kHeight as high as it is wide, as plots of surfaces are drawn.
  static constexpr double kHeight = 0.6;

  QPointF Raw(double u, double v, double w) const {
    const double vv = u * std::sin(theta_) + v * std::cos(theta_);
    return {Across(u, v), -(kHeight * w * std::cos(phi_) + vv * std::sin(phi_))};
  }

  QRectF rect_;
  double theta_;
  double phi_;
  double scale_ = 1.0;
  QPointF offset_;
};

// Seen straight along an axis of the box (a turn of a multiple of 90 degrees), two corners of the
// base lie equally far left or equally near; the corner functions then take the one that leads
// when the box is turned back a hair, as the rounding of the sine and cosine does at 90, 180 and
// 270 degrees, so that at 0 too the vertical scale and the scale of the axis along the line of
// sight stand on opposite sides of the box.
constexpr double kTie = 1e-9;

// The corner of the base that lies leftmost on the surface, where the vertical scale stands; of
// two equally far left, the nearer.
std::pair<double, double> LeftCorner(const View3D& view) {
  std::pair<double, double> best{-0.5, -0.5};
  double left = 1e300, depth = 1e300;
  for (const double u : {-0.5, 0.5})
    for (const double v : {-0.5, 0.5}) {
      const double x = view.Across(u, v), d = view.Depth(u, v, -0.5);
      if (x < left - kTie || (x < left + kTie && d < depth)) left = x, depth = d, best = {u, v};
    }
  return best;
}

// A vector of the length from a box point outward, along the direction from (u, v) to (1.25 u, 1.25 v).
QPointF Outward(const View3D& view, double u, double v, double w, double length) {
  const QPointF d = view.Project(1.25 * u, 1.25 * v, w) - view.Project(u, v, w);
  const double norm = std::hypot(d.x(), d.y());
  return norm > 0 ? d * (length / norm) : QPointF(0, length);
}

// The corner of the base that lies nearest the eye, as (u, v) signs; of two equally near, the one
// further right.
std::pair<double, double> NearCorner(const View3D& view) {
  std::pair<double, double> best{-0.5, -0.5};
  double nearest = 1e300, right = -1e300;
  for (const double u : {-0.5, 0.5})
    for (const double v : {-0.5, 0.5}) {
      const double d = view.Depth(u, v, -0.5), x = view.Across(u, v);
      if (d < nearest - kTie || (d < nearest + kTie && x > right)) nearest = d, right = x, best = {u, v};
    }
  return best;
}

}  // namespace

// ---------------------------------------------------------------- contour geometry

std::vector<std::array<double, 4>> detail::ContourSegments(std::span<const float> z, int nx, int ny,
                                                           const Corners& units, double level,
                                                           std::optional<float> missing) {
  std::vector<std::array<double, 4>> segments;
  if (!GridFits(z, nx, ny)) return segments;
  const auto value = [&](int i, int j) { return static_cast<double>(z[static_cast<std::size_t>(i + nx * j)]); };
  const auto absent = [&](int i, int j) { return missing && z[static_cast<std::size_t>(i + nx * j)] == *missing; };
  const auto x_of = [&](double fi) { return units.x1 + fi * (units.x2 - units.x1) / (nx - 1); };
  const auto y_of = [&](double fj) { return units.y1 + fj * (units.y2 - units.y1) / (ny - 1); };
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      if (absent(i, j) || absent(i + 1, j) || absent(i, j + 1) || absent(i + 1, j + 1)) continue;
      // Corners counterclockwise from the lower left; edge k joins corner k and corner k + 1.
      const std::array<double, 4> c = {value(i, j), value(i + 1, j), value(i + 1, j + 1), value(i, j + 1)};
      const std::array<std::array<double, 2>, 4> at = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
      int above = 0;
      for (int k = 0; k < 4; ++k)
        if (c[k] > level) above |= 1 << k;
      if (above == 0 || above == 15) continue;
      std::vector<std::array<double, 2>> crossings;  // by edge, in order
      for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        if (((above >> k) & 1) == ((above >> n) & 1)) continue;
        const double t = (level - c[k]) / (c[n] - c[k]);
        crossings.push_back({i + at[k][0] + t * (at[n][0] - at[k][0]), j + at[k][1] + t * (at[n][1] - at[k][1])});
      }
      std::vector<std::pair<int, int>> pairs = {{0, 1}};
      if (crossings.size() == 4) {
        // A saddle: the cell's mean decides which corners the level separates.
        const bool centre_above = (c[0] + c[1] + c[2] + c[3]) / 4 > level;
        const bool corner0_above = above & 1;
        pairs = centre_above == corner0_above ? std::vector<std::pair<int, int>>{{0, 3}, {1, 2}}
                                              : std::vector<std::pair<int, int>>{{0, 1}, {2, 3}};
      }
      for (const auto& [a, b] : pairs)
        segments.push_back({x_of(crossings[a][0]), y_of(crossings[a][1]), x_of(crossings[b][0]), y_of(crossings[b][1])});
    }
  }
  return segments;
}

// ---------------------------------------------------------------- gridding of scattered points

void IPgGridSteps(double dx, double dy) {
  detail::Plot().grid_dx = std::isfinite(dx) ? std::max(0.0, dx) : 0.0;
  detail::Plot().grid_dy = std::isfinite(dy) ? std::max(0.0, dy) : 0.0;
}

void IPgMissingValue(std::optional<double> value) {
  detail::Plot().missing = value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

void IPgXYZToGrid(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                  std::span<float> grid, int nx, int ny) {
  const std::size_t n = std::min({x.size(), y.size(), z.size()});
  if (n == 0 || !GridFits(grid, nx, ny)) return detail::SetError(ErrOutOfRange);
  const detail::PlotState& plot = detail::Plot();
  const Corners& u = plot.units;
  const double reach_x = plot.grid_dx > 0 ? plot.grid_dx / 2 : std::numeric_limits<double>::infinity();
  const double reach_y = plot.grid_dy > 0 ? plot.grid_dy / 2 : std::numeric_limits<double>::infinity();
  // The inverse-distance mean at a node of the points that pass `near`; false when none does.
  const auto mean = [&](double gx, double gy, auto near, double& value) {
    double weights = 0.0, sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double dx = x[k] - gx, dy = y[k] - gy;
      if (!near(dx, dy) || !std::isfinite(z[k])) continue;
      const double d2 = dx * dx + dy * dy;
      if (d2 == 0.0) {
        value = z[k];
        return true;
      }
      weights += 1.0 / d2;
      sum += z[k] / d2;
    }
    if (weights == 0.0) return false;
    value = sum / weights;
    return true;
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double gx = u.x1 + i * (u.x2 - u.x1) / (nx - 1);
      const double gy = u.y1 + j * (u.y2 - u.y1) / (ny - 1);
      double value = 0.0;
      const bool found = mean(gx, gy, [&](double dx, double dy) { return std::abs(dx) <= reach_x && std::abs(dy) <= reach_y; }, value);
      if (!found && plot.missing) value = *plot.missing;
      else if (!found) mean(gx, gy, [](double, double) { return true; }, value);
      grid[static_cast<std::size_t>(i + nx * j)] = static_cast<float>(value);
    }
}

// ---------------------------------------------------------------- contours

void IPgContour2(std::span<const float> z, int nx, int ny, std::span<const float> levels) {
  if (!GridFits(z, nx, ny)) return;
  const detail::PlotState& plot = detail::Plot();
  std::vector<double> values(levels.begin(), levels.end());
  if (values.empty())
    for (int k = 1; k <= plot.nsets; ++k) values.push_back(plot.z1 + k * (plot.z2 - plot.z1) / (plot.nsets + 1));
  const bool every_set_styled =
      static_cast<int>(plot.sets.size()) >= static_cast<int>(values.size()) &&
      std::all_of(plot.sets.begin(), plot.sets.begin() + static_cast<std::ptrdiff_t>(values.size()),
                  [](const detail::SetStyle& s) { return s.styled; });
  const double width = (plot.style & PgThickLines) ? 2.0 : 1.0;
  detail::DrawInPlot([&](const Surface& s) {
    const QRectF rect = detail::PlotRect(s);
    QPainter& p = s.Painter();
    for (std::size_t k = 0; k < values.size(); ++k) {
      const QColor colour = every_set_styled ? detail::Set(static_cast<int>(k) + 1).colour
                                             : detail::Between(detail::Set(1).colour, detail::Set(2).colour,
                                                               values.size() > 1 ? double(k) / (values.size() - 1) : 0.0);
      QPen pen = s.Pen(colour, every_set_styled ? detail::Set(static_cast<int>(k) + 1).line_type : LineSolid);
      pen.setWidthF(width * s.Pixel() > 1.0 ? width * s.Pixel() : 0.0);
      p.setPen(pen);
      for (const auto& [x1, y1, x2, y2] : detail::ContourSegments(z, nx, ny, plot.units, values[k], plot.missing))
        p.drawLine(Surface::Map(rect, plot.units, x1, y1), Surface::Map(rect, plot.units, x2, y2));
    }
  });
}

void IPgConFill2(std::span<const float> z, int nx, int ny, std::span<const float> levels) {
  const std::size_t last = std::max<std::size_t>(levels.size(), 1);
  std::vector<QColor> colours;
  for (std::size_t k = 1; k <= last; ++k) colours.push_back(detail::Set(static_cast<int>(k)).colour);
  FillGrid(z, nx, ny, [&](double value) {
    const auto band = std::find_if(levels.begin(), levels.end(), [value](float level) { return value <= level; });
    return colours[std::min(static_cast<std::size_t>(band - levels.begin()), last - 1)];
  });
}

void IPgConGrad2(std::span<const float> z, int nx, int ny) {
  const detail::PlotState& plot = detail::Plot();
  const bool smooth = plot.style & PgThickLines;
  FillGrid(z, nx, ny, [&](double value) { return Graded((value - plot.z1) / (plot.z2 - plot.z1), smooth); });
}

void IPgConGranularity(int bands) { detail::Plot().granularity = std::clamp(bands, 2, 256); }

// ---------------------------------------------------------------- 3-D views

void IPgRotate(double angle) {
  if (!(std::abs(angle) < 360.0)) angle = 0.0;
  detail::Plot().rotation = angle < 0.0 ? angle + 360.0 : angle;
  detail::Plot().three_d = true;
}

void IPgElevation(double angle) {
  detail::Plot().elevation = std::clamp(std::isfinite(angle) ? angle : 0.0, 0.0, 45.0);
  detail::Plot().three_d = true;
}

void IPgSurf3Data(std::span<const float> z, int nx, int ny) {
  if (!GridFits(z, nx, ny)) return;
  detail::PlotState& plot = detail::Plot();
  plot.three_d = true;
  const QColor lattice = detail::Background();
  struct Facet {
    double depth = 0.0;
    std::array<std::array<double, 3>, 4> corners{};  // (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)
    double value = 0.0;
    bool missing = false;                            // a corner holds the missing value: not drawn
  };
  // Lattice lines at most about 25 to an axis, so that a fine grid still shows its surface; the
  // border lines always.
  const int step_x = std::max(1, (nx + 23) / 24);
  const int step_y = std::max(1, (ny + 23) / 24);
  const auto lattice_column = [&](int i) { return i % step_x == 0 || i == nx - 1; };
  const auto lattice_row = [&](int j) { return j % step_y == 0 || j == ny - 1; };
  const int cells_x = nx - 1;
  const int cells_y = ny - 1;
  std::vector<Facet> facets(static_cast<std::size_t>(cells_x * cells_y));
  for (int j = 0; j < cells_y; ++j)
    for (int i = 0; i < cells_x; ++i) {
      Facet& f = facets[static_cast<std::size_t>(i + cells_x * j)];
      const std::array<std::pair<int, int>, 4> cells = {{{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
      for (int k = 0; k < 4; ++k) {
        const auto [a, b] = cells[k];
        const float raw = z[static_cast<std::size_t>(a + nx * b)];
        const double v = raw;
        f.missing = f.missing || Missing(raw);
        f.corners[k] = {double(a) / (nx - 1) - 0.5, double(b) / (ny - 1) - 0.5,
                        std::clamp((v - plot.z1) / (plot.z2 - plot.z1) - 0.5, -0.5, 0.5)};
        f.value += v / 4;
      }
    }
  detail::DrawInPlot([&](const Surface& s) {
    const View3D view(s);
    for (Facet& f : facets) {
      f.depth = 0;
      for (const auto& c : f.corners) f.depth += view.Depth(c[0], c[1], c[2]) / 4;
    }
    // Painted from the farthest facet to the nearest; a lattice line along an edge is drawn with the
    // later of the two facets that share the edge, so that neither one's fill covers it.
    std::vector<int> order(facets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return facets[a].depth > facets[b].depth; });
    std::vector<int> rank(facets.size());
    for (std::size_t k = 0; k < order.size(); ++k) rank[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    const auto drawn_before = [&](int i, int j, int mine) {  // the facet (i, j) is painted before, or is none
      if (i < 0 || j < 0 || i >= cells_x || j >= cells_y) return true;
      const auto index = static_cast<std::size_t>(i + cells_x * j);
      return facets[index].missing || rank[index] < mine;
    };
    QPainter& p = s.Painter();
    const QPen pen = s.Pen(lattice, LineSolid);
    for (const int index : order) {
      const Facet& f = facets[static_cast<std::size_t>(index)];
      if (f.missing) continue;
      const int i = index % cells_x;
      const int j = index / cells_x;
      const int mine = rank[static_cast<std::size_t>(index)];
      QPolygonF polygon;
      for (const auto& c : f.corners) polygon << view.Project(c[0], c[1], c[2]);
      const double t = (f.value - plot.z1) / (plot.z2 - plot.z1);
      const QColor colour = plot.style == PgSurfaceUniform ? detail::Set(1).colour : Graded(t, plot.style & PgThickLines);
      p.setPen(colour);  // an outline in its own colour leaves no seam between facets
      p.setBrush(colour);
      p.drawPolygon(polygon);
      p.setPen(pen);
      if (lattice_row(j) && drawn_before(i, j - 1, mine)) p.drawLine(polygon[0], polygon[1]);
      if (lattice_column(i + 1) && drawn_before(i + 1, j, mine)) p.drawLine(polygon[1], polygon[2]);
      if (lattice_row(j + 1) && drawn_before(i, j + 1, mine)) p.drawLine(polygon[2], polygon[3]);
      if (lattice_column(i) && drawn_before(i - 1, j, mine)) p.drawLine(polygon[3], polygon[0]);
    }
  });
}

void IPgXYZPairs(std::span<const float> x, std::span<const float> y, std::span<const float> z, int set) {
  detail::PlotState& plot = detail::Plot();
  plot.three_d = true;
  const std::size_t size = std::min({x.size(), y.size(), z.size()});
  const std::size_t n = static_cast<std::size_t>(std::max(plot.nvalues, 0));
  detail::DrawInPlot([&](const Surface& s) {
    const View3D view(s);
    const auto draw = [&](int k, std::size_t from, std::size_t to) {
      QPolygonF points;
      for (std::size_t i = from; i < to; ++i) {
        const auto f = View3D::Fractions(x[i], y[i], z[i]);
        points << view.Project(f[0], f[1], f[2]);
      }
      const detail::SetStyle& style = detail::Set(k);
      if (style.line_type >= 0 && points.size() > 1) {
        s.Painter().setPen(s.Pen(style.colour, style.line_type));
        s.Painter().drawPolyline(points);
      }
    };
    if (set > 0) return draw(set, 0, size);
    for (int k = 1; k <= plot.nsets && n > 0; ++k) {
      const std::size_t from = (k - 1) * n;
      if (from >= size) break;
      draw(k, from, std::min(size, from + n));
    }
  });
}

void IPgAxes() {
  detail::Plot().three_d = true;
  detail::Draw([](const Surface& s) {
    const View3D view(s);
    const auto [nu, nv] = NearCorner(view);
    QPainter& p = s.Painter();
    p.setPen(s.Pen());
    const auto edge = [&](double u1, double v1, double w1, double u2, double v2, double w2) {
      p.drawLine(view.Project(u1, v1, w1), view.Project(u2, v2, w2));
    };
    for (const double u : {-0.5, 0.5}) edge(u, -0.5, -0.5, u, 0.5, -0.5);
    for (const double v : {-0.5, 0.5}) edge(-0.5, v, -0.5, 0.5, v, -0.5);
    for (const double u : {-0.5, 0.5})
      for (const double v : {-0.5, 0.5})
        if (u != nu || v != nv) edge(u, v, -0.5, u, v, 0.5);
    edge(-nu, -nv, 0.5, nu, -nv, 0.5);
    edge(-nu, -nv, 0.5, -nu, nv, 0.5);
  });
}

void detail::Scale3D(int axis, const std::string& options) {
  const PlotState& plot = Plot();
  const bool ticks = options.find_first_of("Tt") != std::string::npos;
  const bool numbers = options.find_first_of("Nn") != std::string::npos;
  Draw([&](const Surface& s) {
    const View3D view(s);
    const auto [nu, nv] = NearCorner(view);
    const auto [lu, lv] = LeftCorner(view);
    const double low = axis == 1 ? plot.units.x1 : axis == 2 ? plot.units.y1 : plot.z1;
    const double high = axis == 1 ? plot.units.x2 : axis == 2 ? plot.units.y2 : plot.z2;
    const double raw = std::abs(high - low) / 5.0;
    const double magnitude = raw > 0 ? std::pow(10.0, std::floor(std::log10(raw))) : 1.0;
    const double f = raw > 0 ? raw / magnitude : 1.0;
    const double step = (f < 1.5 ? 1.0 : f < 3.0 ? 2.0 : f < 7.0 ? 5.0 : 10.0) * magnitude;
    const double tick = 0.015 * s.Area().height();
    QPainter& p = s.Painter();
    for (double t = std::ceil(std::min(low, high) / step - 1e-9) * step; t <= std::max(low, high) + step * 1e-9; t += step) {
      const double a = (t - low) / (high - low) - 0.5;
      QPointF point;
      QPointF out;
      if (axis == 1) {
        point = view.Project(a, nv, -0.5);
        out = Outward(view, 0.0, nv, -0.5, tick);
      } else if (axis == 2) {
        point = view.Project(nu, a, -0.5);
        out = Outward(view, nu, 0.0, -0.5, tick);
      } else {
        point = view.Project(lu, lv, a);
        out = Outward(view, lu, lv, a, tick);
      }
      p.setPen(s.Pen());
      if (ticks) p.drawLine(point, point + out);
      if (!numbers) continue;
      char text[48];
      const int decimals = plot.decimals >= 0 ? plot.decimals : std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
      std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(t) < step * 1e-6 ? 0.0 : t);
      const double angle = axis == 1 ? plot.x_angle : axis == 2 ? plot.y_angle : 0.0;
      const char justify = out.x() < -0.3 * tick ? 'R' : out.x() > 0.3 * tick ? 'L' : 'C';
      s.Text(point + 1.6 * out, text, justify, angle);
    }
  }, false);
}

// The title of an axis of the 3-D box, beyond its scale numbers at 0.6 of the axis:
// the first axis along the base edge of its scale, the second along the other base edge of the
// near corner, the Z axis upright beside the vertical edge of its scale.
void detail::Label3D(int axis, const std::string& text) {
  Draw([&](const Surface& s) {
    const View3D view(s);
    const auto [nu, nv] = NearCorner(view);
    const auto [lu, lv] = LeftCorner(view);
    const double tick = 0.015 * s.Area().height();
    const double size = s.Font().pixelSize() > 0 ? s.Font().pixelSize() : 0.03 * s.Area().height();
    if (axis == 3) {
      const QPointF out = Outward(view, lu, lv, 0.1, 1.0);
      s.Text(view.Project(lu, lv, 0.1) + (1.6 * tick + 4.5 * size) * out, text, 'C', 90.0);
      return;
    }
    const QPointF from = view.Project(nu, -0.5, -0.5), to = view.Project(nu, 0.5, -0.5);
    if (axis == 2 && lu == nu && std::abs(to.y() - from.y()) > std::abs(to.x() - from.x())) {
      // Seen nearly end on, beside the vertical scale: under its lower end, clear of the Z title.
      const QPointF low = from.y() > to.y() ? from : to;
      s.Text(low + QPointF(-1.6 * tick, 1.6 * tick + size), text, 'R', 0.0);
      return;
    }
    const double u = axis == 1 ? 0.1 : nu, v = axis == 1 ? nv : 0.1;
    const QPointF out = Outward(view, axis == 1 ? 0.0 : nu, axis == 1 ? nv : 0.0, -0.5, 1.0);
    const char justify = out.x() < -0.3 ? 'R' : out.x() > 0.3 ? 'L' : 'C';
    s.Text(view.Project(u, v, -0.5) + (1.6 * tick + 2.5 * size) * out, text, justify, 0.0);
  }, false);
}

void IPgZLabel(const std::string& text, const std::string& code) {
  if (detail::TrimRight(text).empty()) return;
  const bool upright = code.find_first_of("Vv") != std::string::npos;
  if (detail::Plot().three_d && upright) return detail::Label3D(3, text);
  detail::Draw([&](const Surface& s) {
    if (!detail::Plot().three_d) {
      const QRectF rect = detail::PlotRect(s);
      s.Text(QPointF(rect.right() + 0.5 * (s.Area().right() - rect.right()), rect.center().y()), text, 'C', 90.0);
      return;
    }
    // Above the top of the vertical edge of the scale.
    const View3D view(s);
    const auto [lu, lv] = LeftCorner(view);
    s.Text(view.Project(lu, lv, 0.5) + QPointF(0, -0.04 * s.Area().height()), text, 'C', 0.0);
  }, false);
}

}  // namespace gui
