// The kit's 2-D graphics: targets, settings, lines, shapes, markers and text.

#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "runtime_system.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace gui {
namespace {

// The content of a window or pane that is drawn on: a picture of its size that it shows.
class Canvas : public QWidget {
 public:
  explicit Canvas(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName("kitCanvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    image_ = QImage(QSize(640, 480), QImage::Format_RGB32);
    image_.fill(detail::Background());
  }

  QImage& Image() { return image_; }

  // The picture at the canvas's present size (it follows the layout only once shown).
  void Fit() {
    if (size() == image_.size() || size().isEmpty()) return;
    QImage larger(size(), QImage::Format_RGB32);
    larger.fill(detail::Background());
    QPainter(&larger).drawImage(0, 0, image_);
    image_ = larger;
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }
  void resizeEvent(QResizeEvent*) override { Fit(); }

 private:
  QImage image_;
};

struct Target {
  int kind = DrawWin;
  int id = 0;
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

QLabel* FieldLabel(int field) {
  return qobject_cast<QLabel*>(detail::FieldWidget(detail::CurrentDialog(), field));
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
    case FontHelvetica: return "Helvetica";
    case FontTimes: return "Times";
    case FontSymbol: return "Symbol";
    default: return "Courier";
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
  detail::Draw([&](const detail::Surface& s) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) polygon << s.Map(x[i], y[i]);
    QPainter& p = s.Painter();
    if (!closed) {
      p.setPen(s.Pen());
      p.drawPolyline(polygon);
      return;
    }
    const bool filled = detail::Settings().fill != FillOutline;
    p.setPen(filled && detail::Settings().fill == FillSolid ? Qt::NoPen : s.Pen());
    p.setBrush(filled ? s.Brush() : Qt::NoBrush);
    p.drawPolygon(polygon);
  });
  detail::Settings().pen_x = x[n - 1];
  detail::Settings().pen_y = y[n - 1];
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

QFont detail::Surface::Font() const {
  const GraphicsSettings& g = Settings();
  QFont font(FamilyName(g.family));
  font.setStyleHint(FamilyHint(g.family), raster_ ? QFont::NoAntialias : QFont::PreferDefault);
  font.setBold(g.style & FontBold);
  font.setItalic(g.style & FontItalic);
  font.setUnderline(g.style & FontUnderline);
  const QRectF area = Area();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(g.char_height * area.height()))));
  const double average = QFontMetricsF(font).averageCharWidth();
  const double wanted = g.char_width * area.width();
  if (average > 0 && wanted > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * wanted / average)), 1, 4000));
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
  const double height = Settings().char_height * Area().height();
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
  QPainter& p = painter_;
  const double r = std::max(1.0, size / 2);
  const double x = at.x();
  const double y = at.y();
  int shape = marker >= 221 && marker <= 227 ? std::array{MarkerCircle, MarkerSquare, MarkerTriangle,
                                                          MarkerInvertedTriangle, MarkerDiamond,
                                                          MarkerStar, MarkerCross}[marker - 221]
                                             : marker % 16;
  if (shape > MarkerInvertedTriangle) shape = MarkerCircle + shape % 4;
  p.setPen(Pen(colour, LineSolid));
  p.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
  switch (shape) {
    case MarkerDot: p.drawPoint(at); break;
    case MarkerPlus: p.drawLine(QPointF(x - r, y), QPointF(x + r, y)); p.drawLine(QPointF(x, y - r), QPointF(x, y + r)); break;
    case MarkerCross: p.drawLine(QPointF(x - r, y - r), QPointF(x + r, y + r)); p.drawLine(QPointF(x - r, y + r), QPointF(x + r, y - r)); break;
    case MarkerStar:
      p.drawLine(QPointF(x - r, y), QPointF(x + r, y));
      p.drawLine(QPointF(x, y - r), QPointF(x, y + r));
      p.drawLine(QPointF(x - 0.7 * r, y - 0.7 * r), QPointF(x + 0.7 * r, y + 0.7 * r));
      p.drawLine(QPointF(x - 0.7 * r, y + 0.7 * r), QPointF(x + 0.7 * r, y - 0.7 * r));
      break;
    case MarkerSquare: p.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r)); break;
    case MarkerCircle: p.drawEllipse(at, r, r); break;
    case MarkerTriangle: p.drawPolygon(QPolygonF({QPointF(x - r, y + r), QPointF(x + r, y + r), QPointF(x, y - r)})); break;
    case MarkerDiamond: p.drawPolygon(QPolygonF({QPointF(x - r, y), QPointF(x, y - r), QPointF(x + r, y), QPointF(x, y + r)})); break;
    default: p.drawPolygon(QPolygonF({QPointF(x - r, y - r), QPointF(x + r, y - r), QPointF(x, y + r)})); break;
  }
}

void detail::Draw(const std::function<void(const Surface&)>& paint, bool clip) {
  const auto prepare = [clip](QPainter& p, const Surface& s) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform, false);
    if (clip) p.setClipRect(s.Area());
  };
  if (QImage* image = TargetImage()) {
    QPainter painter(image);
    const Surface surface(painter, QRectF(QPointF(0, 0), image->size()), 1.0, true);
    prepare(painter, surface);
    if (Settings().mode == PlotXor) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    paint(surface);
    painter.end();
    if (HardcopyRunning() && State().target.kind == DrawBitmap) State().drawn_in_hardcopy.insert(State().target.id);
    ShowTarget();
  }
  DrawOnHardcopy([&](const Surface& page) {
    page.Painter().save();
    prepare(page.Painter(), page);
    paint(page);
    page.Painter().restore();
  });
}

QImage* detail::TargetImage() {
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
      if (image.size() != size) {
        image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(label->palette().color(QPalette::Window));
      }
      return &image;
    }
    default: return nullptr;
  }
}

void detail::ShowTarget() {
  Graphics& g = State();
  if (g.target.kind == DrawWin) {
    if (Canvas* canvas = WindowCanvas(g.target.id, false)) canvas->update();
  } else if (g.target.kind == DrawField) {
    if (QLabel* label = FieldLabel(g.target.id)) label->setPixmap(QPixmap::fromImage(g.fields[{CurrentDialog(), g.target.id}]));
  }
}

void detail::FollowWindow(int handle) {
  Graphics& g = State();
  g.target = {DrawWin, handle};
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
      g.target = {DrawWin, id};
      RememberUnits();
      return;
    case DrawBitmap:
      if (!g.bitmaps.count(id)) return detail::SetError(ErrNoTarget);
      g.target = {DrawBitmap, id};
      return;
    case DrawField: {
      const auto* label = FieldLabel(id);
      if (!label) return detail::SetError(ErrNoTarget);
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
  const QImage* image = detail::TargetImage();
  if (!image) return 0;
  return item == 1 ? image->width() : item == 2 ? image->height() : 0;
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
  detail::Draw([&](const detail::Surface& s) {
    s.Painter().setPen(s.Pen());
    s.Painter().drawLine(s.Map(x1, y1), s.Map(x2, y2));
  });
  IGrMoveTo(x2, y2);
}

void IGrPolyLine(std::span<const double> x, std::span<const double> y) { PolyLineOf(x, y, false); }
void IGrPolyLine(std::span<const float> x, std::span<const float> y) { PolyLineOf(x, y, false); }
void IGrPolygonSimple(std::span<const double> x, std::span<const double> y) { PolyLineOf(x, y, true); }
void IGrPolygonSimple(std::span<const float> x, std::span<const float> y) { PolyLineOf(x, y, true); }

void IGrRectangle(double x1, double y1, double x2, double y2) {
  detail::Draw([&](const detail::Surface& s) {
    const QRectF rect = QRectF(s.Map(x1, y1), s.Map(x2, y2)).normalized();
    QPainter& p = s.Painter();
    const int fill = detail::Settings().fill;
    if (fill != FillOutline) p.fillRect(rect, s.Brush());
    if (fill == FillSolid) return;
    p.setPen(s.Pen());
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
  });
}

void IGrEllipse(double x, double y, double radius, double ratio) {
  detail::Draw([&](const detail::Surface& s) {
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
  detail::Draw([&](const detail::Surface& s) {
    const QPointF at = s.Map(x, y);
    s.Painter().fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), s.Pixel(), s.Pixel()), detail::Settings().colour);
  });
}

void IGrMarker(double x, double y, int marker) {
  detail::Draw([&](const detail::Surface& s) {
    const double size = detail::Settings().char_height * s.Area().height();
    s.Marker(s.Map(x, y), marker, size, detail::Settings().colour, detail::Settings().fill == FillSolid);
  });
}

void IGrArrowSize(double size) { detail::Settings().arrow_size = std::max(0.0, size); }

void IGrArrow(double x1, double y1, double x2, double y2, int type) {
  detail::Draw([&](const detail::Surface& s) {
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
  detail::Draw([&](const detail::Surface& s) {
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
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(detail::Background());
  g.bitmaps[handle] = image;
}

void WBitmapDestroy(int handle) {
  Graphics& g = State();
  g.bitmaps.erase(handle);
  g.drawn_in_hardcopy.erase(handle);
  if (g.target.kind == DrawBitmap && g.target.id == handle) g.target = {DrawWin, detail::SelectedHandle()};
}

void WBitmapPut(int handle, int x, int y) {
  Graphics& g = State();
  const auto found = g.bitmaps.find(handle);
  if (found == g.bitmaps.end()) return detail::SetError(ErrNoTarget);
  const QImage bitmap = found->second;
  if (QImage* image = detail::TargetImage(); image && image != &found->second) {
    QPainter painter(image);
    painter.drawImage(x, y, bitmap);
    painter.end();
    detail::ShowTarget();
  }
  if (g.drawn_in_hardcopy.count(handle)) return;
  detail::DrawOnHardcopy([&](const detail::Surface& page) { page.Painter().drawImage(page.Whole(), bitmap); });
}

void WBitmapGet(int& handle) {
  const QImage* image = detail::TargetImage();
  if (!image) return detail::SetError(ErrNoTarget);
  const QImage copy = *image;
  WBitmapCreate(handle, copy.width(), copy.height());
  State().bitmaps[handle] = copy;
}

void WBitmapSave(int handle, const std::string& filename) {
  const auto found = State().bitmaps.find(handle);
  if (found == State().bitmaps.end()) return detail::SetError(ErrNoTarget);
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
  WKitStart();
  QGuiApplication::clipboard()->setImage(found->second);
}

}  // namespace gui
