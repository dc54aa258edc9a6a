// The kit's 2-D graphics: targets, settings, lines, shapes, markers and text.

#include "gui_kit_figures_internal.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "runtime_system.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace gui {
namespace {

// The pixels of the screen per pixel of a window (the screen's scale factor), for new bitmaps.
double ScreenRatio() {
  const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->devicePixelRatio() : 1.0;
}

// A picture of width by height pixels of a window, held at ratio pixels of the screen per pixel.
QImage NewPicture(QSize size, double ratio, const QColor& colour) {
  QImage image((QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(colour);
  return image;
}

// The size of a picture in pixels of a window.
QSize PictureSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }

void EndBatch(bool show);
void DropBatch(const QImage* image);

// The content of a window or pane that is drawn on: a picture of its size, at the pixels of the
// screen, that it shows.
class Canvas : public QWidget {
 public:
  explicit Canvas(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName("kitCanvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    image_ = NewPicture(QSize(640, 480), devicePixelRatioF(), detail::Background());
  }
  ~Canvas() override { DropBatch(&image_); }

  QImage& Image() { return image_; }

  // The picture at the canvas's present size (it follows the layout only once shown) and scale.
  void Fit() {
    const double ratio = devicePixelRatioF();
    if (size().isEmpty() || (PictureSize(image_) == size() && image_.devicePixelRatio() == ratio)) return;
    DropBatch(&image_);
    QImage larger = NewPicture(size(), ratio, detail::Background());
    QPainter(&larger).drawImage(0, 0, image_);
    image_ = larger;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    DropBatch(&image_);
    QPainter(this).drawImage(0, 0, image_);
  }
  void resizeEvent(QResizeEvent*) override { Fit(); }

 private:
  QImage image_;
};

struct Target {
  int kind = DrawWin;
  int id = 0;
  bool operator==(const Target&) const = default;
};

// The chain of lines that IGrJoin and IGrLineTo continue while each starts where the last
// ended, drawn as one polyline: its points in device coordinates, and what it is drawn with,
// taken when it began.
struct Chain {
  std::vector<QPointF> points;        // empty: no chain
  double end_x = 0.0;                 // its last point in user units
  double end_y = 0.0;
  bool rectilinear = true;            // every line of it is horizontal or vertical
  detail::GraphicsSettings settings;
  QPen pen;
  QRectF area;                        // the graphics area in device coordinates, which clips it
};

// The painter that stays open on the current target's picture while primitives follow one
// another, and the chain of lines drawn on it.
struct Batch {
  std::unique_ptr<QPainter> painter;  // none: no batch runs
  QImage* image = nullptr;
  Target target;
  int dialog = 0;                     // the dialog of a picture field
  int mode = 0;                       // the plot mode the painter is set for (0: not yet set)
  std::optional<QRectF> clip;         // the clip it is set to
  Chain chain;
  bool end_posted = false;            // the event loop is to end the batch running then
};

struct Graphics {
  detail::GraphicsSettings settings;
  std::array<QColor, 256> palette{};
  Target target;
  std::map<int, QImage> bitmaps;
  int next_bitmap = 1;
  std::map<int, detail::Corners> window_area;    // the area and units each window was last drawn in
  std::map<int, detail::Corners> window_units;
  std::map<std::pair<int, int>, QImage> fields;  // pictures of picture fields by dialog and field
  std::set<int> drawn_in_hardcopy;                // bitmaps drawn on since the hard copy began
  Batch batch;                                    // last, so that it ends before the pictures go
};

// The standard palette: entry 0 white (the background), 1 to 15 the basic colours, then 240
// colours of 16 hues in 15 shades each, from dark to light.
std::array<QColor, 256> StandardPalette() {
  std::array<QColor, 256> palette{};
  const std::array<QColor, 16> basic = {Qt::white,       Qt::black,     Qt::red,      Qt::green,
                                        Qt::blue,        Qt::yellow,    Qt::magenta,  Qt::cyan,
                                        Qt::darkRed,     Qt::darkGreen, Qt::darkBlue, Qt::darkYellow,
                                        Qt::darkMagenta, Qt::darkCyan,  Qt::gray,     Qt::lightGray};
  for (int i = 0; i < 16; ++i) palette[i] = basic[i];
  for (int i = 16; i < 256; ++i) {
    const int hue = (i - 16) / 15;
    const int shade = (i - 16) % 15;
    palette[i] = QColor::fromHsv(hue * 360 / 16, 255 - shade * 8, 60 + shade * 13);
  }
  return palette;
}

Graphics& State() {
  static Graphics graphics = [] {
    Graphics g;
    g.palette = StandardPalette();
    return g;
  }();
  return graphics;
}

Canvas* WindowCanvas(int handle, bool make) {
  QWidget* content = detail::Content(handle);
  if (auto* canvas = dynamic_cast<Canvas*>(content)) return canvas;
  if (content || !make || !detail::WindowWidget(handle)) return nullptr;
  const int selected = detail::SelectedHandle();
  const Target target = State().target;
  WindowSelect(handle);
  auto* canvas = new Canvas;
  detail::SetSelectedContent(canvas);
  WindowSelect(selected);
  State().target = target;
  return canvas;
}

QLabel* FieldLabel(int dialog, int field) { return qobject_cast<QLabel*>(detail::FieldWidget(dialog, field)); }

QLabel* FieldLabel(int field) { return FieldLabel(detail::CurrentDialog(), field); }

// The picture of the current target as it stands, drawing still going on; nullptr when there is none.
QImage* TargetPicture() {
  Graphics& g = State();
  switch (g.target.kind) {
    case DrawWin: {
      Canvas* canvas = WindowCanvas(g.target.id, true);
      if (!canvas) return nullptr;
      canvas->Fit();
      return &canvas->Image();
    }
    case DrawBitmap: {
      const auto found = g.bitmaps.find(g.target.id);
      return found == g.bitmaps.end() ? nullptr : &found->second;
    }
    case DrawField: {
      QLabel* label = FieldLabel(g.target.id);
      if (!label) return nullptr;
      QImage& image = g.fields[{detail::CurrentDialog(), g.target.id}];
      const QSize size = label->size().isEmpty() ? label->sizeHint() : label->size();
      if (PictureSize(image) != size.expandedTo(QSize(1, 1)) || image.devicePixelRatio() != label->devicePixelRatioF())
        image = NewPicture(size, label->devicePixelRatioF(), label->palette().color(QPalette::Window));
      return &image;
    }
    default: return nullptr;
  }
}

// Shows on the screen at once what was drawn on a window's or picture field's picture.
void Show(const Batch& batch) {
  Graphics& g = State();
  if (batch.target.kind == DrawWin) {
    if (Canvas* canvas = WindowCanvas(batch.target.id, false)) canvas->repaint();
  } else if (batch.target.kind == DrawField) {
    if (QLabel* label = FieldLabel(batch.dialog, batch.target.id))
      label->setPixmap(QPixmap::fromImage(g.fields[{batch.dialog, batch.target.id}]));
  }
}

// Sets a painter for a plot mode: antialiased, or exclusive-or without antialiasing, so that the
// same figure drawn twice gives back the picture as it was.
void Prepare(QPainter& painter, int mode) {
  const bool smooth = mode != PlotXor;
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform, smooth);
  painter.setCompositionMode(smooth ? QPainter::CompositionMode_SourceOver : QPainter::RasterOp_SourceXorDestination);
}

// The painter of the batch on the current target's picture, begun when none runs; nullptr
// without a target.
QPainter* BatchPainter() {
  Batch& b = State().batch;
  if (b.painter) return b.painter.get();
  QImage* image = TargetPicture();
  if (!image) return nullptr;
  b.image = image;
  b.target = State().target;
  b.dialog = detail::CurrentDialog();
  b.mode = 0;
  b.clip.reset();
  b.painter = std::make_unique<QPainter>(image);
  if (!b.end_posted && QCoreApplication::instance()) {  // the event loop ends the batch, and the screen shows it
    b.end_posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
      State().batch.end_posted = false;
      EndBatch(true);
    }, Qt::QueuedConnection);
  }
  return b.painter.get();
}

// The surface of the batch's picture.
detail::Surface BatchSurface() {
  const Batch& b = State().batch;
  return detail::Surface(*b.painter, QRectF(QPointF(0, 0), b.image->deviceIndependentSize()), 1.0, true,
                         b.image->devicePixelRatio());
}

// Sets the batch's painter for a plot mode and a clip (none: the whole picture), when it is not yet.
void SetPainter(int mode, const std::optional<QRectF>& clip) {
  Batch& b = State().batch;
  if (b.mode != mode) {
    Prepare(*b.painter, mode);
    b.mode = mode;
  }
  if (clip && b.clip != clip) {
    b.clip = clip;
    b.painter->setClipRect(*clip);
  } else if (!clip && b.clip) {
    b.clip.reset();
    b.painter->setClipping(false);
  }
}

// Paints on the current target's picture and, when hardcopy and a hard copy runs, on its page,
// clipped to the graphics area (clip false: to the whole target). An isolated paint leaves the
// painter's state as it found it; any other sets the pen and brush it draws with and changes no
// other state.
template <class Paint>
void PaintOn(const Paint& paint, bool clip, bool isolated, bool hardcopy = true) {
  Graphics& g = State();
  const int mode = g.settings.mode;
  if (QPainter* painter = BatchPainter()) {
    const detail::Surface surface = BatchSurface();
    SetPainter(mode, clip ? std::optional<QRectF>(surface.Area()) : std::nullopt);
    if (isolated) painter->save();
    paint(surface);
    if (isolated) painter->restore();
    if (detail::HardcopyRunning() && g.batch.target.kind == DrawBitmap) g.drawn_in_hardcopy.insert(g.batch.target.id);
  }
  if (!hardcopy || !detail::HardcopyRunning()) return;
  detail::DrawOnHardcopy([&](const detail::Surface& page) {
    page.Painter().save();
    Prepare(page.Painter(), mode);
    if (clip) page.Painter().setClipRect(page.Area());
    paint(page);
    page.Painter().restore();
  });
}

// The points of a line in device coordinates, moved onto the pixel grid when every segment is
// horizontal or vertical.
template <class T>
QPolygonF LinePoints(const detail::Surface& s, std::span<const T> x, std::span<const T> y, const QPen& pen,
                     bool rectilinear) {
  const std::size_t n = std::min(x.size(), y.size());
  const QRectF area = s.Area();
  const detail::Corners units = detail::Settings().units;
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const QPointF at = detail::Surface::Map(area, units, x[i], y[i]);
    points << (rectilinear ? s.Snap(at, pen) : at);
  }
  return points;
}

template <class T>
bool Rectilinear(std::span<const T> x, std::span<const T> y) {
  for (std::size_t i = 1; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != x[i - 1] && y[i] != y[i - 1]) return false;
  return true;
}

// Draws the chain of lines and forgets it.
void FlushChain() {
  Batch& b = State().batch;
  Chain& c = b.chain;
  if (c.points.size() >= 2 && b.painter) {
    SetPainter(c.settings.mode, c.area);
    if (c.rectilinear) {
      const detail::Surface s = BatchSurface();
      for (QPointF& point : c.points) point = s.Snap(point, c.pen);
    }
    b.painter->setPen(c.pen);
    detail::DrawPolyline(*b.painter, c.points);
  }
  c.points.clear();
}

// Whether lines drawn with the settings a continue a chain begun with the settings b.
bool SameLines(const detail::GraphicsSettings& a, const detail::GraphicsSettings& b) {
  const auto same = [](const detail::Corners& p, const detail::Corners& q) {
    return p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2;
  };
  return a.colour == b.colour && a.line_width == b.line_width && a.line_type == b.line_type && a.mode == b.mode &&
         same(a.area, b.area) && same(a.units, b.units);
}

// Ends the batch: draws the chain, ends the painter and, when show, shows a window's or picture
// field's picture on the screen.
void EndBatch(bool show) {
  Batch& b = State().batch;
  if (!b.painter) return;
  FlushChain();
  b.painter->end();
  b.painter.reset();
  b.image = nullptr;
  if (show) Show(b);
}

// Ends the batch when it paints on the picture, which is about to be shown or to go.
void DropBatch(const QImage* image) {
  if (State().batch.painter && State().batch.image == image) EndBatch(false);
}

// Makes another target current, ending the batch on the one before.
void ChangeTarget(const Target& target) {
  Graphics& g = State();
  if (g.target == target) return;
  EndBatch(true);
  g.target = target;
}

// Records the area and units for mouse positions when the target is a window.
void RememberUnits() {
  Graphics& g = State();
  if (g.target.kind != DrawWin) return;
  g.window_area[g.target.id] = g.settings.area;
  g.window_units[g.target.id] = g.settings.units;
}

std::string Trimmed(const std::string& text) { return detail::TrimRight(text); }

QString FamilyName(int family) {
  switch (family) {
    case FontHelvetica: return detail::SansFamily();
    case FontTimes: return detail::SerifFamily();
    case FontSymbol: return detail::FamilyFor("Symbol");
    default: return detail::FixedFamily();
  }
}

QFont::StyleHint FamilyHint(int family) {
  switch (family) {
    case FontHelvetica: return QFont::SansSerif;
    case FontTimes: return QFont::Serif;
    case FontSymbol: return QFont::Decorative;
    default: return QFont::TypeWriter;
  }
}

template <class T>
void PolyLineOf(std::span<const T> x, std::span<const T> y, bool closed) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return;
  FlushChain();
  const bool rectilinear = !closed && Rectilinear(x, y);
  PaintOn([&](const detail::Surface& s) {
    QPainter& p = s.Painter();
    const QPen pen = s.Pen();
    const QPolygonF polygon = LinePoints(s, x, y, pen, rectilinear);
    if (!closed) {
      p.setPen(pen);
      detail::DrawPolyline(p, polygon);
      return;
    }
    const bool filled = detail::Settings().fill != FillOutline;
    p.setPen(filled && detail::Settings().fill == FillSolid ? Qt::NoPen : pen);
    p.setBrush(filled ? s.Brush() : Qt::NoBrush);
    p.drawPolygon(polygon);
  }, true, false);
  detail::Settings().pen_x = x[n - 1];
  detail::Settings().pen_y = y[n - 1];
}

// Draws a primitive of the kit: the chain first, then paint with the pen and brush it sets.
template <class Paint>
void DrawPrimitive(const Paint& paint) {
  FlushChain();
  PaintOn(paint, true, false);
}

}  // namespace

// ---------------------------------------------------------------- shared

detail::GraphicsSettings& detail::Settings() { return State().settings; }

QColor detail::KitColour(int number) {
  if (Settings().model == ColourPalette) return State().palette[std::clamp(number, 0, 255)];
  return detail::ColourOf(std::clamp(number, 0, 0xffffff));
}

QColor detail::Background() { return State().palette[0]; }

QRectF detail::Surface::Fractions(const Corners& f) const {
  const double left = whole_.left() + f.x1 * whole_.width();
  const double right = whole_.left() + f.x2 * whole_.width();
  const double top = whole_.top() + (1.0 - f.y2) * whole_.height();
  const double bottom = whole_.top() + (1.0 - f.y1) * whole_.height();
  return QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                QPointF(std::max(left, right), std::max(top, bottom)));
}

QPointF detail::Surface::Map(QRectF rect, const Corners& units, double x, double y) {
  const double fx = (x - units.x1) / (units.x2 - units.x1);
  const double fy = (y - units.y1) / (units.y2 - units.y1);
  return {rect.left() + fx * rect.width(), rect.bottom() - fy * rect.height()};
}

double detail::Surface::LengthX(double dx) const {
  const Corners& u = Settings().units;
  return std::abs(dx / (u.x2 - u.x1)) * Area().width();
}

QPointF detail::Surface::Snap(QPointF point, const QPen& pen) const {
  if (!raster_ || !painter_.testRenderHint(QPainter::Antialiasing)) return point;
  // A line of an odd number of screen pixels has its middle on the middle of a pixel, which
  // holds the point, as drawing without antialiasing puts it there; an even one on a boundary.
  const double r = screen_pixels_;
  const long width = pen.widthF() == 0 ? 1 : std::lround(pen.widthF() * r);
  const auto snap = [&](double v) { return (width % 2 != 0 ? std::floor(v * r) + 0.5 : std::round(v * r)) / r; };
  return {snap(point.x()), snap(point.y())};
}

QFont detail::Surface::Font() const {
  const GraphicsSettings& g = Settings();
  QFont font(FamilyName(g.family));
  font.setStyleHint(FamilyHint(g.family), raster_ && g.mode == PlotXor ? QFont::NoAntialias : QFont::PreferDefault);
  font.setBold(g.style & FontBold);
  font.setItalic(g.style & FontItalic);
  font.setUnderline(g.style & FontUnderline);
  const QRectF area = Area();
  const double height = std::max(1.0, g.char_height * area.height());
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
  const double average = QFontMetricsF(font).averageCharWidth();
  const double wanted = g.char_width * area.width();
  if (average > 0 && wanted > 0 && wanted < average)  // narrower than the font: smaller, never squeezed
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * wanted / average))));
  else if (average > 0 && wanted > 0)
    font.setStretch(std::min(4000, static_cast<int>(std::lround(100.0 * wanted / average))));
  return font;
}

QPen detail::Surface::Pen() const { return Pen(Settings().colour, Settings().line_type); }

QPen detail::Surface::Pen(const QColor& colour, int line_type) const {
  QPen pen(colour);
  pen.setWidthF(std::max(1.0, Settings().line_width) * pixel_);
  if (pen.widthF() <= 1.0) pen.setWidth(0);  // the thinnest line of the device
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  switch (line_type) {
    case LineDotted: pen.setStyle(Qt::DotLine); break;
    case LineDashed: pen.setStyle(Qt::DashLine); break;
    case LineDotDash: pen.setStyle(Qt::DashDotLine); break;
    case LineDotDotDash: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  return pen;
}

QBrush detail::Surface::Brush() const { return Brush(Settings().colour, Settings().fill); }

QBrush detail::Surface::Brush(const QColor& colour, int fill) const {
  if (fill == FillSolid) return QBrush(colour);
  if (fill != FillHatched && fill != FillCrossHatched) return Qt::NoBrush;
  if (fill == FillCrossHatched)
    return QBrush(colour, Settings().angle >= HatchHorizontal ? Qt::CrossPattern : Qt::DiagCrossPattern);
  switch (Settings().angle) {
    case HatchDown: return QBrush(colour, Qt::FDiagPattern);
    case HatchHorizontal: return QBrush(colour, Qt::HorPattern);
    case HatchVertical: return QBrush(colour, Qt::VerPattern);
    default: return QBrush(colour, Qt::BDiagPattern);
  }
}

void detail::Surface::Text(QPointF anchor, const std::string& text, char justify, double rotation) const {
  const QString shown = QString::fromStdString(Trimmed(text));
  if (shown.isEmpty()) return;
  QPainter& p = painter_;
  const QFont font = Font();
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(shown);
  const double height = font.pixelSize();  // of the characters drawn, also when narrowed
  const double left = justify == 'R' ? -width : justify == 'C' ? -width / 2 : 0.0;
  p.save();
  p.translate(anchor);
  p.rotate(-rotation);
  if (Settings().style & FontOpaque)
    p.fillRect(QRectF(left, height / 2 - metrics.ascent(), width, metrics.height()), Background());
  p.setPen(Settings().colour);
  p.drawText(QPointF(left, height / 2), shown);
  p.restore();
}

void detail::Surface::Marker(QPointF at, int marker, double size, const QColor& colour, bool filled) const {
  Markers(std::span<const QPointF>(&at, 1), marker, size, colour, filled);
}

void detail::Surface::Markers(std::span<const QPointF> at, int marker, double size, const QColor& colour,
                              bool filled) const {
  const double r = std::max(1.0, size / 2);
  int shape = marker >= 221 && marker <= 227 ? std::array{MarkerCircle, MarkerSquare, MarkerTriangle,
                                                          MarkerInvertedTriangle, MarkerDiamond,
                                                          MarkerStar, MarkerCross}[marker - 221]
                                             : marker % 16;
  if (shape > MarkerInvertedTriangle) shape = MarkerCircle + shape % 4;
  const QPen pen = Pen(colour, LineSolid);
  const QBrush brush = filled ? QBrush(colour) : QBrush(Qt::NoBrush);
  std::vector<QPointF> snapped;
  std::span<const QPointF> centres = at;
  if (shape == MarkerPlus || shape == MarkerSquare) {  // lines along the axes stay sharp
    for (const QPointF& c : at) snapped.push_back(Snap(c, pen));
    centres = snapped;
  }
  const detail::Figure figure = [&](QPainter& p, QPointF c) {
    const double x = c.x();
    const double y = c.y();
    p.setPen(pen);
    p.setBrush(brush);
    switch (shape) {
      case MarkerDot: p.drawPoint(QPointF(x, y)); break;
      case MarkerPlus: p.drawLine(QPointF(x - r, y), QPointF(x + r, y)); p.drawLine(QPointF(x, y - r), QPointF(x, y + r)); break;
      case MarkerCross: p.drawLine(QPointF(x - r, y - r), QPointF(x + r, y + r)); p.drawLine(QPointF(x - r, y + r), QPointF(x + r, y - r)); break;
      case MarkerStar:
        p.drawLine(QPointF(x - r, y), QPointF(x + r, y));
        p.drawLine(QPointF(x, y - r), QPointF(x, y + r));
        p.drawLine(QPointF(x - 0.7 * r, y - 0.7 * r), QPointF(x + 0.7 * r, y + 0.7 * r));
        p.drawLine(QPointF(x - 0.7 * r, y + 0.7 * r), QPointF(x + 0.7 * r, y - 0.7 * r));
        break;
      case MarkerSquare: p.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r)); break;
      case MarkerCircle: p.drawEllipse(QPointF(x, y), r, r); break;
      case MarkerTriangle: p.drawPolygon(QPolygonF({QPointF(x - r, y + r), QPointF(x + r, y + r), QPointF(x, y - r)})); break;
      case MarkerDiamond: p.drawPolygon(QPolygonF({QPointF(x - r, y), QPointF(x, y - r), QPointF(x + r, y), QPointF(x, y + r)})); break;
      default: p.drawPolygon(QPolygonF({QPointF(x - r, y - r), QPointF(x + r, y - r), QPointF(x, y + r)})); break;
    }
  };
  // The pen reaches half its width beyond the figure, the miter of a triangle's tip its width.
  const double reach = r + 2.0 * std::max(1.0, pen.widthF()) + 1.0;
  detail::DrawFigures(painter_, centres, QRectF(-reach, -reach, 2 * reach, 2 * reach), figure);
}

void detail::Draw(const std::function<void(const Surface&)>& paint, bool clip) {
  FlushChain();
  PaintOn(paint, clip, true);
}

QImage* detail::TargetImage() {
  EndBatch(true);
  return TargetPicture();
}

void detail::FlushDrawing() { EndBatch(true); }

void detail::FollowWindow(int handle) {
  ChangeTarget({DrawWin, handle});
  RememberUnits();
}

QPointF detail::WindowUnits(int handle, double fx, double fy) {
  const Graphics& g = State();
  const auto area = g.window_area.find(handle);
  const auto units = g.window_units.find(handle);
  if (area == g.window_area.end() || units == g.window_units.end()) return {fx, fy};
  const Corners& a = area->second;
  const Corners& u = units->second;
  const double ax = (fx - a.x1) / (a.x2 - a.x1);
  const double ay = (fy - a.y1) / (a.y2 - a.y1);
  return {u.x1 + ax * (u.x2 - u.x1), u.y1 + ay * (u.y2 - u.y1)};
}

void detail::ForgetHardcopyDrawing() { State().drawn_in_hardcopy.clear(); }

void detail::ResetGraphics() {
  EndBatch(false);
  Graphics& g = State();
  g = Graphics{};
  g.palette = StandardPalette();
}

// ---------------------------------------------------------------- target, area and units

void IGrSelect(int kind, int id) {
  Graphics& g = State();
  switch (kind) {
    case DrawWin:
      if (!detail::WindowWidget(id)) return detail::SetError(ErrNoTarget);
      WindowSelect(id);
      ChangeTarget({DrawWin, id});
      RememberUnits();
      return;
    case DrawBitmap:
      if (!g.bitmaps.count(id)) return detail::SetError(ErrNoTarget);
      ChangeTarget({DrawBitmap, id});
      return;
    case DrawField: {
      const auto* label = FieldLabel(id);
      if (!label) return detail::SetError(ErrNoTarget);
      EndBatch(true);  // a field of another dialog has the same number
      g.target = {DrawField, id};
      return;
    }
    default: detail::SetError(ErrNoTarget);
  }
}

void IGrArea(double x1, double y1, double x2, double y2) {
  detail::Settings().area = {std::clamp(x1, 0.0, 1.0), std::clamp(y1, 0.0, 1.0), std::clamp(x2, 0.0, 1.0),
                             std::clamp(y2, 0.0, 1.0)};
  RememberUnits();
}

void IGrUnits(double x1, double y1, double x2, double y2) {
  detail::Corners& u = detail::Settings().units;
  if (x1 != x2) u.x1 = x1, u.x2 = x2;
  if (y1 != y2) u.y1 = y1, u.y2 = y2;
  RememberUnits();
}

void IGrAreaClear() {
  detail::Draw([](const detail::Surface& s) {
    if (s.Raster()) s.Painter().setCompositionMode(QPainter::CompositionMode_Source);
    s.Painter().fillRect(s.Area(), detail::Background());
  });
}

int InfoGraphicsTarget(int item) {
  const QImage* image = State().batch.painter ? State().batch.image : TargetPicture();
  if (!image) return 0;
  const QSize size = PictureSize(*image);
  return item == 1 ? size.width() : item == 2 ? size.height() : 0;
}

// ---------------------------------------------------------------- colours and styles

void IGrColourModel(int model) {
  if (model == ColourPalette || model == ColourRgb) detail::Settings().model = model;
}

void IGrColour(const std::string& name) {
  static const std::map<std::string, QColor> named = {
      {"black", Qt::black},         {"white", Qt::white},          {"red", Qt::red},
      {"green", Qt::green},         {"blue", Qt::blue},            {"yellow", Qt::yellow},
      {"magenta", Qt::magenta},     {"cyan", Qt::cyan},            {"grey", Qt::gray},
      {"gray", Qt::gray},           {"orange", QColor(255, 165, 0)}, {"brown", QColor(165, 42, 42)},
      {"pink", QColor(255, 192, 203)}, {"purple", QColor(128, 0, 128)}};
  std::string key = Trimmed(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const auto found = named.find(key); found != named.end()) detail::Settings().colour = found->second;
}

void IGrColourN(int colour) { detail::Settings().colour = detail::KitColour(colour); }

void IGrPaletteRGB(int entry, int red, int green, int blue) {
  if (entry < 0 || entry > 255) return;
  State().palette[entry] = QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

int WRGB(int red, int green, int blue) {
  return std::clamp(red, 0, 255) + 256 * std::clamp(green, 0, 255) + 65536 * std::clamp(blue, 0, 255);
}

void IGrLineWidth(double width) { detail::Settings().line_width = std::max(1.0, width); }

void IGrLineType(int type) { detail::Settings().line_type = type; }

void IGrFillPattern(int style, int density, int angle) {
  detail::GraphicsSettings& g = detail::Settings();
  g.fill = style;
  g.density = std::clamp(density, 1, 4);
  g.angle = angle;
}

void IGrPlotMode(int mode) { detail::Settings().mode = mode == PlotXor ? PlotXor : PlotNormal; }

// ---------------------------------------------------------------- lines and shapes

void IGrMoveTo(double x, double y) {
  detail::Settings().pen_x = x;
  detail::Settings().pen_y = y;
}

void IGrLineTo(double x, double y) {
  IGrJoin(detail::Settings().pen_x, detail::Settings().pen_y, x, y);
}

void IGrJoin(double x1, double y1, double x2, double y2) {
  Graphics& g = State();
  Chain& c = g.batch.chain;
  IGrMoveTo(x2, y2);
  const bool horizontal_or_vertical = x1 == x2 || y1 == y2;
  if (!c.points.empty() && c.end_x == x1 && c.end_y == y1 && SameLines(g.settings, c.settings) &&
      !detail::HardcopyRunning()) {
    c.points.push_back(detail::Surface::Map(c.area, c.settings.units, x2, y2));
    c.end_x = x2;
    c.end_y = y2;
    c.rectilinear = c.rectilinear && horizontal_or_vertical;
    return;
  }
  FlushChain();
  if (detail::HardcopyRunning()) {  // each line goes to the page as well, on its own
    const std::array<double, 2> x = {x1, x2};
    const std::array<double, 2> y = {y1, y2};
    PaintOn([&](const detail::Surface& s) {
      const QPen pen = s.Pen();
      const QPolygonF line = LinePoints(s, std::span<const double>(x), std::span<const double>(y), pen, horizontal_or_vertical);
      s.Painter().setPen(pen);
      s.Painter().drawLine(line[0], line[1]);
    }, true, false);
    return;
  }
  if (!BatchPainter()) return;
  const detail::Surface s = BatchSurface();
  c.settings = g.settings;
  c.pen = s.Pen();
  c.area = s.Area();
  c.points.push_back(detail::Surface::Map(c.area, c.settings.units, x1, y1));
  c.points.push_back(detail::Surface::Map(c.area, c.settings.units, x2, y2));
  c.end_x = x2;
  c.end_y = y2;
  c.rectilinear = horizontal_or_vertical;
}

void IGrPolyLine(std::span<const double> x, std::span<const double> y) { PolyLineOf(x, y, false); }
void IGrPolyLine(std::span<const float> x, std::span<const float> y) { PolyLineOf(x, y, false); }
void IGrPolygonSimple(std::span<const double> x, std::span<const double> y) { PolyLineOf(x, y, true); }
void IGrPolygonSimple(std::span<const float> x, std::span<const float> y) { PolyLineOf(x, y, true); }

void IGrRectangle(double x1, double y1, double x2, double y2) {
  DrawPrimitive([&](const detail::Surface& s) {
    const QRectF rect = QRectF(s.Map(x1, y1), s.Map(x2, y2)).normalized();
    QPainter& p = s.Painter();
    const int fill = detail::Settings().fill;
    if (fill != FillOutline) p.fillRect(rect, s.Brush());
    if (fill == FillSolid) return;
    const QPen pen = s.Pen();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s.Snap(rect.topLeft(), pen), s.Snap(rect.bottomRight(), pen)));
  });
}

void IGrEllipse(double x, double y, double radius, double ratio) {
  DrawPrimitive([&](const detail::Surface& s) {
    const double rx = s.LengthX(radius);
    QPainterPath path;
    path.addEllipse(s.Map(x, y), rx, rx * ratio);
    QPainter& p = s.Painter();
    const int fill = detail::Settings().fill;
    p.setPen(fill == FillSolid ? Qt::NoPen : s.Pen());
    p.setBrush(fill == FillOutline ? Qt::NoBrush : s.Brush());
    p.drawPath(path);
  });
}

void IGrCircle(double x, double y, double radius) { IGrEllipse(x, y, radius, 1.0); }

void IGrPoint(double x, double y) {
  DrawPrimitive([&](const detail::Surface& s) {
    // One pixel of a window, whole pixels of the screen.
    const double r = s.Raster() ? s.ScreenPixels() : 1.0;
    const QPointF at = s.Map(x, y) * r;
    const double side = std::max(1.0, std::round(s.Pixel() * r));
    s.Painter().fillRect(QRectF(std::floor(at.x()) / r, std::floor(at.y()) / r, side / r, side / r), detail::Settings().colour);
  });
}

void IGrMarker(double x, double y, int marker) {
  DrawPrimitive([&](const detail::Surface& s) {
    const double size = detail::Settings().char_height * s.Area().height();
    s.Marker(s.Map(x, y), marker, size, detail::Settings().colour, detail::Settings().fill == FillSolid);
  });
}

void IGrArrowSize(double size) { detail::Settings().arrow_size = std::max(0.0, size); }

void IGrArrow(double x1, double y1, double x2, double y2, int type) {
  DrawPrimitive([&](const detail::Surface& s) {
    const QPointF from = s.Map(x1, y1);
    const QPointF to = s.Map(x2, y2);
    QPainter& p = s.Painter();
    p.setPen(s.Pen());
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0) return;
    const double head = detail::Settings().arrow_size * s.Area().width();
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPolygonF tip({to, to - head * u + 0.4 * head * n, to - head * u - 0.4 * head * n});
    if (type == 1) {
      p.drawLine(tip[0], tip[1]);
      p.drawLine(tip[0], tip[2]);
    } else {
      p.setBrush(detail::Settings().colour);
      p.drawPolygon(tip);
    }
  });
  IGrMoveTo(x2, y2);
}

// ---------------------------------------------------------------- text

void WGrTextFont(int family, int style, double width, double height) {
  detail::GraphicsSettings& g = detail::Settings();
  g.family = family >= FontCourier && family <= FontSymbol ? family : FontCourier;
  g.style = style;
  IGrCharSize(width, height);
}

void IGrCharSize(double width, double height) {
  if (width > 0) detail::Settings().char_width = width;
  if (height > 0) detail::Settings().char_height = height;
}

void IGrCharJustify(char justify) {
  const char j = static_cast<char>(std::toupper(static_cast<unsigned char>(justify)));
  detail::Settings().justify = j == 'C' || j == 'R' ? j : 'L';
}

void IGrCharRotate(double angle) { detail::Settings().rotation = angle; }

void IGrCharOut(double x, double y, const std::string& text) {
  DrawPrimitive([&](const detail::Surface& s) {
    s.Text(s.Map(x, y), text, detail::Settings().justify, detail::Settings().rotation);
  });
}

double IGrCharLength(const std::string& text) {
  QImage probe(1, 1, QImage::Format_RGB32);  // the font depends on the whole's size alone
  QPainter painter(&probe);
  const detail::Surface s(painter, QRectF(0, 0, 1200, 800), 1.0, true);
  const double pixels = QFontMetricsF(s.Font()).horizontalAdvance(QString::fromStdString(Trimmed(text)));
  const detail::Corners& u = detail::Settings().units;
  return pixels / s.Area().width() * std::abs(u.x2 - u.x1);
}

// ---------------------------------------------------------------- bitmaps and images

namespace {

// Writes an image as BMP (a name ending in ".bmp") or PNG, to a temporary name renamed into place.
bool SaveImage(const QImage& image, const std::string& filename) {
  const std::string name = runtime_system::native_path(detail::TrimRight(filename));
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool bmp = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".bmp") == 0;
  const std::string temporary = name + ".kit-tmp";
  if (name.empty() || !image.save(QString::fromStdString(temporary), bmp ? "BMP" : "PNG")) {
    std::remove(temporary.c_str());
    return false;
  }
  return std::rename(temporary.c_str(), name.c_str()) == 0;
}

}  // namespace

void WBitmapCreate(int& handle, int width, int height) {
  Graphics& g = State();
  handle = g.next_bitmap++;
  g.bitmaps[handle] = NewPicture(QSize(width, height), ScreenRatio(), detail::Background());
}

void WBitmapDestroy(int handle) {
  Graphics& g = State();
  if (!g.bitmaps.count(handle)) return;
  DropBatch(&g.bitmaps[handle]);
  g.bitmaps.erase(handle);
  g.drawn_in_hardcopy.erase(handle);
  if (g.target.kind == DrawBitmap && g.target.id == handle) ChangeTarget({DrawWin, detail::SelectedHandle()});
}

void WBitmapPut(int handle, int x, int y) {
  Graphics& g = State();
  const auto found = g.bitmaps.find(handle);
  if (found == g.bitmaps.end()) return detail::SetError(ErrNoTarget);
  DropBatch(&found->second);
  const QImage bitmap = found->second;
  if (QImage* image = TargetPicture(); image && image != &found->second) {
    FlushChain();
    QPainter* painter = BatchPainter();
    painter->save();
    painter->setClipping(false);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPointF(x, y), bitmap);
    painter->restore();
    EndBatch(true);  // a picture put onto a window is on the screen at once
  }
  if (g.drawn_in_hardcopy.count(handle)) return;
  detail::DrawOnHardcopy([&](const detail::Surface& page) { page.Painter().drawImage(page.Whole(), bitmap); });
}

void WBitmapGet(int& handle) {
  const QImage* image = detail::TargetImage();
  if (!image) return detail::SetError(ErrNoTarget);
  const QImage copy = *image;
  WBitmapCreate(handle, 1, 1);
  State().bitmaps[handle] = copy;
}

void WBitmapSave(int handle, const std::string& filename) {
  const auto found = State().bitmaps.find(handle);
  if (found == State().bitmaps.end()) return detail::SetError(ErrNoTarget);
  DropBatch(&found->second);
  if (!SaveImage(found->second, filename)) detail::SetError(ErrNoFile);
}

void IGrLoadImage(const std::string& filename, bool stretch) {
  const QImage picture(QString::fromStdString(runtime_system::native_path(detail::TrimRight(filename))));
  if (picture.isNull()) return detail::SetError(ErrNoFile);
  detail::Draw([&](const detail::Surface& s) {
    const QRectF area = s.Area();
    QSizeF size = picture.size();
    if (stretch) size = area.size();
    else size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF place(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    s.Painter().setRenderHint(QPainter::SmoothPixmapTransform, true);
    s.Painter().drawImage(place, picture);
  });
  EndBatch(true);  // an image put onto a window or field is on the screen at once
}

void IGrSaveImage(const std::string& filename) {
  const QImage* image = detail::TargetImage();
  if (!image) return detail::SetError(ErrNoTarget);
  if (!SaveImage(*image, filename)) detail::SetError(ErrNoFile);
}

// ---------------------------------------------------------------- clipboard

void WClipboardPutText(const std::string& text) {
  WKitStart();
  QGuiApplication::clipboard()->setText(QString::fromStdString(detail::TrimRight(text)));
}

void WClipboardGetText(std::string& text) {
  WKitStart();
  text = QGuiApplication::clipboard()->text().toStdString();
}

void WClipboardPutBitmap(int handle) {
  const auto found = State().bitmaps.find(handle);
  if (found == State().bitmaps.end()) return detail::SetError(ErrNoTarget);
  DropBatch(&found->second);
  WKitStart();
  QGuiApplication::clipboard()->setImage(found->second);
}

}  // namespace gui
