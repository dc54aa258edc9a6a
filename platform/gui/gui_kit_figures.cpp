// Figures copied to the points of a data set, and polylines reduced to their column extremes.
//
// A figure drawn over the device is composed by "source over": the device's pixel d becomes
// s + (1 - a) d for the figure's premultiplied pixel s of coverage a. Composing is associative, so
// the copies are composed onto a transparent picture first, in their order, and the picture once
// onto the device. When every pixel of the figure is one colour c (s = a c), composing is also
// commutative: k copies over d leave c + T (d - c) with T the product of their (1 - a), so the
// copies only add their -ln(1 - a) (their optical densities) pixel by pixel.

#include "gui_kit_figures_internal.h"

#include <QImage>
#include <QPaintEngine>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace gui::detail {
namespace {

// Below this many centres each figure is drawn: copying gains nothing.
constexpr std::size_t kFewFigures = 64;
// Positions of a figure within a pixel, along each axis.
constexpr int kPhases = 4;
// The largest picture of composed copies, in pixels of the device.
constexpr double kLargestComposition = 4096.0 * 4096.0;
// Beyond this many device pixels from the origin a centre is not drawn at all.
constexpr double kFarthest = 1.0e8;
// The optical density of a fully covered pixel: its transmission rounds to none.
constexpr float kOpaqueDensity = 16.0f;
// The most rows (in phases) of a run of centres at one column counted at once.
constexpr int kLongestRun = 4096;

// x times a / 255 for the four 8-bit channels of x at once, rounded.
std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}

// Premultiplied pixels of a picture, row after row.
struct Pixels {
  std::uint32_t* first;
  std::ptrdiff_t stride;  // pixels from a row to the next
  int width;
  int height;
};

Pixels PixelsOf(QImage& image) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(), image.height()};
}

// The drawing of a figure at one position within a pixel: its premultiplied pixels, the pixel of
// the drawing that holds the centre's pixel, the first and one-past-last inked pixel of each row,
// and, when the figure is of one colour, that colour and the optical density of each pixel.
struct Stamp {
  QImage image;
  QPoint centre;
  std::vector<std::pair<int, int>> rows;
  int first_row = 0;   // the inked rows
  int last_row = 0;    // one past
  bool opaque = true;  // every inked pixel fully covered: a copy over an equal copy changes nothing
  std::optional<std::uint32_t> colour;  // opaque 0xffRRGGBB
  std::vector<float> density;           // by row, as the image
};

// The one colour of a drawing, when every inked pixel is it at the pixel's coverage (within the
// rounding of 8-bit channels).
std::optional<std::uint32_t> OneColour(const QImage& image) {
  std::uint32_t densest = 0;
  for (int y = 0; y < image.height(); ++y)
    for (const std::uint32_t p : std::span(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)),
                                           static_cast<std::size_t>(image.width())))
      if (p >> 24 > densest >> 24) densest = p;
  const std::uint32_t a = densest >> 24;
  if (a < 0x80) return std::nullopt;  // too faint to tell the colour
  std::uint32_t colour = 0xff000000u;
  for (const int shift : {0, 8, 16})
    colour |= std::min<std::uint32_t>(0xff, (((densest >> shift) & 0xff) * 0xff + a / 2) / a) << shift;
  for (int y = 0; y < image.height(); ++y)
    for (const std::uint32_t p : std::span(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)),
                                           static_cast<std::size_t>(image.width()))) {
      const std::uint32_t expected = ByteMul(colour, p >> 24);
      for (const int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((expected >> shift) & 0xff)) > 2)
          return std::nullopt;
    }
  return colour;
}

Stamp DrawStamp(const QPainter& target, double scale, const QRect& box, QPointF phase, const Figure& figure) {
  Stamp stamp;
  stamp.centre = -box.topLeft();
  stamp.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
  stamp.image.fill(Qt::transparent);
  stamp.image.setDevicePixelRatio(scale);
  {
    QPainter painter(&stamp.image);
    painter.setRenderHints(target.renderHints());
    figure(painter, (QPointF(stamp.centre) + phase) / scale);
  }
  for (int y = 0; y < stamp.image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(stamp.image.constScanLine(y));
    int first = 0, last = stamp.image.width();
    while (first < last && row[first] == 0) ++first;
    while (last > first && row[last - 1] == 0) --last;
    stamp.rows.emplace_back(first, last);
    if (first < last && stamp.first_row == stamp.last_row) stamp.first_row = y;
    if (first < last) stamp.last_row = y + 1;
    for (int x = first; x < last; ++x) stamp.opaque = stamp.opaque && (row[x] == 0 || row[x] >> 24 == 0xff);
  }
  stamp.colour = OneColour(stamp.image);
  if (!stamp.colour) return stamp;
  for (int y = 0; y < stamp.image.height(); ++y)
    for (int x = 0; x < stamp.image.width(); ++x) {
      const std::uint32_t a = stamp.image.constScanLine(y)[4 * x + 3];
      const double coverage = static_cast<double>(a) / 255.0;
      stamp.density.push_back(a == 0xff ? kOpaqueDensity : static_cast<float>(-std::log1p(-coverage)));
    }
  return stamp;
}

// Where a stamp falls on a picture of a height when the stamp's centre pixel is at (x, y) of it:
// the picture's pixel of the stamp's first, and the inked rows of the stamp on the picture.
struct Overlap {
  int left;
  int top;
  int row_from;
  int row_to;  // one past
};

Overlap OverlapOf(const Stamp& stamp, int height, int x, int y) {
  const int left = x - stamp.centre.x();
  const int top = y - stamp.centre.y();
  return {left, top, std::max(stamp.first_row, -top), std::min(stamp.last_row, height - top)};
}

// Composes a stamp over the picture with the stamp's centre pixel at (x, y) of the picture.
void Compose(const Pixels& picture, const Stamp& stamp, int x, int y) {
  const Overlap o = OverlapOf(stamp, picture.height, x, y);
  const auto* stamp_first = reinterpret_cast<const std::uint32_t*>(stamp.image.constBits());
  const std::ptrdiff_t stamp_stride = stamp.image.bytesPerLine() / 4;
  for (int r = o.row_from; r < o.row_to; ++r) {
    const auto [first, last] = stamp.rows[static_cast<std::size_t>(r)];
    const int from = std::max(first, -o.left);
    const int to = std::min(last, picture.width - o.left);
    const std::uint32_t* src = stamp_first + r * stamp_stride;
    std::uint32_t* dst = picture.first + (o.top + r) * picture.stride + o.left;
    if (stamp.opaque) {
      for (int i = from; i < to; ++i)
        if (src[i] != 0) dst[i] = src[i];
    } else {
      for (int i = from; i < to; ++i) dst[i] = src[i] + ByteMul(dst[i], 0xff - (src[i] >> 24));
    }
  }
}

// Adds the optical densities of copies of a stamp at one place to those of a picture of width pixels a row.
void AddDensity(std::vector<float>& density, int width, int height, const Stamp& stamp, int x, int y, float copies) {
  const Overlap o = OverlapOf(stamp, height, x, y);
  const int stamp_width = stamp.image.width();
  for (int r = o.row_from; r < o.row_to; ++r) {
    const auto [first, last] = stamp.rows[static_cast<std::size_t>(r)];
    const int from = std::max(first, -o.left);
    const int to = std::min(last, width - o.left);
    const float* src = stamp.density.data() + static_cast<std::ptrdiff_t>(r) * stamp_width;
    float* dst = density.data() + static_cast<std::ptrdiff_t>(o.top + r) * width + o.left;
    for (int i = from; i < to; ++i) dst[i] += copies * src[i];
  }
}

// A centre in pixels of the device: the pixel and the position within it, in phases.
struct Placed {
  int x;
  int y;
  int phase;  // phase_y * kPhases + phase_x
  bool operator==(const Placed&) const = default;
};

std::optional<Placed> Place(QPointF centre, double scale) {
  const double px = centre.x() * scale;
  const double py = centre.y() * scale;
  if (!(std::abs(px) < kFarthest && std::abs(py) < kFarthest)) return std::nullopt;
  const auto split = [](double v, int& pixel) {  // to the nearest phase
    const double nearest = v * kPhases + 0.5;
    long phases = static_cast<long>(nearest);  // rounded down: truncated, less one below zero
    if (static_cast<double>(phases) > nearest) --phases;
    const long whole = phases >= 0 ? phases / kPhases : -((-phases + kPhases - 1) / kPhases);
    pixel = static_cast<int>(whole);
    return static_cast<int>(phases - whole * kPhases);
  };
  Placed p{};
  const int phase_x = split(px, p.x);
  p.phase = split(py, p.y) * kPhases + phase_x;
  return p;
}

QPointF PhaseOffset(int phase) {
  return QPointF(phase % kPhases, phase / kPhases) / kPhases;
}

using Stamps = std::array<std::optional<Stamp>, kPhases * kPhases>;

// The row of a centre, counted in phases.
int RowOf(const Placed& p) { return p.y * kPhases + p.phase / kPhases; }

// The centres from one on at the same pixel column and phase along x (points in the order of x
// come in such runs): one past the last, and the first of their rows and how many rows they span.
struct Run {
  std::size_t end;
  int first_row;
  int rows;
};

Run RunFrom(const std::vector<Placed>& placed, std::size_t first) {
  const Placed& p = placed[first];
  std::size_t end = first + 1;
  while (end < placed.size() && placed[end].x == p.x && placed[end].phase % kPhases == p.phase % kPhases) ++end;
  const auto [low, high] = std::minmax_element(placed.begin() + static_cast<std::ptrdiff_t>(first),
                                               placed.begin() + static_cast<std::ptrdiff_t>(end),
                                               [](const Placed& a, const Placed& b) { return RowOf(a) < RowOf(b); });
  return {end, RowOf(*low), RowOf(*high) - RowOf(*low) + 1};
}

// Whether the centres of a run are few, or too far apart, to be counted row by row.
bool Scattered(const Run& run, std::size_t first) { return run.end - first < 4 || run.rows > kLongestRun; }

// Composes the copies of stamps of one colour at the placed centres onto a picture whose first
// pixel is at origin of the device, by adding their optical densities.
void ComposeOneColour(QImage& picture, std::uint32_t colour, const Stamps& stamps, const std::vector<Placed>& placed,
                      QPoint origin) {
  const int width = picture.width(), height = picture.height();
  std::vector<float> density(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0f);
  const auto add = [&](int x, int y, int phase, float copies) {
    AddDensity(density, width, height, *stamps[static_cast<std::size_t>(phase)], x - origin.x(), y - origin.y(),
               copies);
  };
  // Copies at one place add their densities at once: the rows of a run are counted.
  std::vector<int> counts;
  for (std::size_t i = 0; i < placed.size();) {
    const Run run = RunFrom(placed, i);
    const int x = placed[i].x, phase_x = placed[i].phase % kPhases;
    if (Scattered(run, i)) {
      for (std::size_t k = i; k < run.end; ++k) add(x, placed[k].y, placed[k].phase, 1.0f);
    } else {
      counts.assign(static_cast<std::size_t>(run.rows), 0);
      for (std::size_t k = i; k < run.end; ++k) ++counts[static_cast<std::size_t>(RowOf(placed[k]) - run.first_row)];
      for (int r = 0; r < run.rows; ++r) {
        const int count = counts[static_cast<std::size_t>(r)];
        if (count == 0) continue;
        const int row = run.first_row + r;
        const int y = static_cast<int>(std::floor(static_cast<double>(row) / kPhases));
        add(x, y, (row - y * kPhases) * kPhases + phase_x, static_cast<float>(count));
      }
    }
    i = run.end;
  }
  const Pixels pixels = PixelsOf(picture);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (const float d = density[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; d > 0.0f)
        pixels.first[y * pixels.stride + x] =
            ByteMul(colour, static_cast<std::uint32_t>(std::lround(255.0 * -std::expm1(-d))));
}

// Composes the copies of stamps at the placed centres onto a picture whose first pixel is at
// origin of the device, one after the other.
void ComposeInOrder(QImage& picture, const Stamps& stamps, const std::vector<Placed>& placed, QPoint origin) {
  // Every pixel of an opaque copy is the last word on it: a copy that an equal one covers later,
  // whatever comes between, is left out.
  const Pixels pixels = PixelsOf(picture);
  std::vector<std::size_t> last;  // by row of a run, its last centre there
  for (std::size_t i = 0; i < placed.size();) {
    const Run run = RunFrom(placed, i);
    const bool counted = !Scattered(run, i);
    if (counted) {
      last.assign(static_cast<std::size_t>(run.rows), 0);
      for (std::size_t k = i; k < run.end; ++k) last[static_cast<std::size_t>(RowOf(placed[k]) - run.first_row)] = k;
    }
    for (std::size_t k = i; k < run.end; ++k) {
      const Placed& p = placed[k];
      const Stamp& stamp = *stamps[static_cast<std::size_t>(p.phase)];
      if (counted && stamp.opaque && last[static_cast<std::size_t>(RowOf(p) - run.first_row)] != k) continue;
      Compose(pixels, stamp, p.x - origin.x(), p.y - origin.y());
    }
    i = run.end;
  }
}

}  // namespace

void DrawFigures(QPainter& painter, std::span<const QPointF> centres, const QRectF& extent, const Figure& figure) {
  const auto each = [&] {
    for (const QPointF& c : centres) figure(painter, c);
  };
  const QPaintEngine* engine = painter.paintEngine();
  const bool copyable = engine && engine->type() == QPaintEngine::Raster &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        painter.opacity() == 1.0 && painter.worldTransform().isIdentity();
  if (centres.size() < kFewFigures || !copyable || !extent.isValid()) return each();
  const double scale = painter.device()->devicePixelRatioF();
  // The stamp's pixels about the centre's pixel: the extent, and one pixel more for the phase.
  const QRect box(QPoint(static_cast<int>(std::floor(extent.left() * scale)) - 1,
                         static_cast<int>(std::floor(extent.top() * scale)) - 1),
                  QPoint(static_cast<int>(std::ceil(extent.right() * scale)) + 1,
                         static_cast<int>(std::ceil(extent.bottom() * scale)) + 1));
  std::vector<Placed> placed;
  placed.reserve(centres.size());
  for (const QPointF& c : centres)
    if (const std::optional<Placed> p = Place(c, scale)) placed.push_back(*p);
  if (placed.empty()) return;
  const auto [left, right] = std::minmax_element(placed.begin(), placed.end(),
                                                 [](const Placed& a, const Placed& b) { return a.x < b.x; });
  const auto [top, bottom] = std::minmax_element(placed.begin(), placed.end(),
                                                 [](const Placed& a, const Placed& b) { return a.y < b.y; });
  QRect covered(QPoint(left->x, top->y) + box.topLeft(), QPoint(right->x, bottom->y) + box.bottomRight());
  if (painter.hasClipping()) {
    const QRectF clip = painter.clipBoundingRect();
    const auto down = [&](double v) { return static_cast<int>(std::floor(v * scale)); };
    const auto up = [&](double v) { return static_cast<int>(std::ceil(v * scale)); };
    covered &= QRect(QPoint(down(clip.left()), down(clip.top())), QPoint(up(clip.right()), up(clip.bottom())));
  }
  if (covered.isEmpty()) return;
  if (static_cast<double>(covered.width()) * covered.height() > kLargestComposition) return each();

  // The drawings of the phases the centres take, and whether they share one colour.
  Stamps stamps;
  for (const Placed& p : placed)
    if (!stamps[static_cast<std::size_t>(p.phase)])
      stamps[static_cast<std::size_t>(p.phase)] = DrawStamp(painter, scale, box, PhaseOffset(p.phase), figure);
  std::optional<std::uint32_t> colour;
  bool one_colour = true;
  for (const std::optional<Stamp>& s : stamps) {
    if (!s) continue;
    if (!s->colour || (colour && *colour != *s->colour)) one_colour = false;
    colour = s->colour;
  }

  QImage picture(covered.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  if (one_colour) ComposeOneColour(picture, *colour, stamps, placed, covered.topLeft());
  else ComposeInOrder(picture, stamps, placed, covered.topLeft());
  picture.setDevicePixelRatio(scale);
  painter.drawImage(QPointF(covered.topLeft()) / scale, picture);
}

QPolygonF ColumnExtremes(std::span<const QPointF> points, double pixels) {
  const std::size_t n = points.size();
  // Room for four points a column of the span the first and last points cover (a curve in the
  // order of x), grown when the curve turns back; cut to the points kept at the end.
  const double span = n > 0 ? std::abs(points[n - 1].x() - points[0].x()) * pixels : 0.0;
  QPolygonF reduced(static_cast<qsizetype>(std::min<double>(static_cast<double>(n), 4.0 * span + 8.0)));
  QPointF* kept_point = reduced.data();
  const auto keep = [&](const QPointF& point) {
    if (kept_point == reduced.data() + reduced.size()) {
      const qsizetype used = reduced.size();
      reduced.resize(std::min<qsizetype>(static_cast<qsizetype>(n), 2 * used + 8));
      kept_point = reduced.data() + used;
    }
    *kept_point++ = point;
  };
  std::size_t i = 0;
  while (i < n) {
    const double column = std::floor(points[i].x() * pixels);
    std::size_t end = i + 1, low = i, high = i;
    for (; end < n && std::floor(points[end].x() * pixels) == column; ++end) {
      if (points[end].y() < points[low].y()) low = end;
      if (points[end].y() > points[high].y()) high = end;
    }
    const std::array<std::size_t, 4> kept = {i, std::min(low, high), std::max(low, high), end - 1};
    std::size_t previous = n;
    for (const std::size_t k : kept) {
      if (k == previous) continue;
      keep(points[k]);
      previous = k;
    }
    i = end;
  }
  reduced.resize(kept_point - reduced.data());
  return reduced;
}

void DrawPolyline(QPainter& painter, std::span<const QPointF> points) {
  // Drawn one pixel wide, opaque and without antialiasing, a pixel is inked or not, and the column
  // of a run of points shows the rows between its extremes however many segments pass.
  // Antialiased (or translucent, or by exclusive-or) the segments compose one by one and their
  // partial coverage builds up where they overlap; a wider pen inks the points' spread across the
  // column: every segment is drawn then.
  const QPaintEngine* engine = painter.paintEngine();
  const bool reducible = points.size() > kFewFigures && engine && engine->type() == QPaintEngine::Raster &&
                         !painter.testRenderHint(QPainter::Antialiasing) &&
                         painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                         painter.pen().style() == Qt::SolidLine && painter.pen().widthF() <= 1.0 &&
                         painter.pen().color().alpha() == 255 && painter.worldTransform().isIdentity();
  if (reducible) {
    const double pixels = painter.device()->devicePixelRatioF();
    const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                   [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const double columns = std::floor(right->x() * pixels) - std::floor(left->x() * pixels) + 1.0;
    if (static_cast<double>(points.size()) >= 4.0 * columns) {
      painter.drawPolyline(ColumnExtremes(points, pixels));
      return;
    }
  }
  painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace gui::detail
