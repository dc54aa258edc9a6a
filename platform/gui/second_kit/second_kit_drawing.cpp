// The second kit's drawing: fonts, the drawing state of every target, the
// recording of windows' drawing and its replay, bitmaps and BMP files, and
// printing to PDF.

#include "second_kit.h"
#include "second_kit_internal.h"

#include "gui_kit.h"
#include "gui_kit_figures_internal.h"
#include "gui_kit_internal.h"
#include "runtime_units.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>
#include <span>

namespace second_kit {
namespace {

constexpr int kPrintResolution = 300;  // dots per inch of the PDF pages

// What drawing calls on a target draw with.
struct Target {
  enum Kind { OnWindow, OnBitmap, OnPrinter } kind = OnWindow;
  int bitmap = 0;
  detail::Pen pen = {};
  QColor brush = Qt::white;
  QPointF at = {};             // the pen's position, in fractions
  int font = 0;
  // The pen and brush in force, by a number that changes whenever either does (0: those a
  // target starts with), so that an operation drawn with them is known without comparing them.
  std::uint64_t style = 0;
  QPointer<detail::Canvas> canvas;  // a window's, once found
};

// The last number given to a target's pen and brush.
std::uint64_t last_style = 0;

// A printer's page: the PDF is made in memory and put in place whole as the print ends.
struct PdfPrinter {
  QBuffer buffer;
  std::unique_ptr<QPdfWriter> writer;
  std::string path;
};

struct Drawing {
  std::map<int, FontData> fonts;
  std::map<int, QImage> bitmaps;                   // bitmaps and their copies
  std::map<int, Target> targets;
  std::map<int, std::unique_ptr<QPainter>> painters;  // of bitmap records and printers
  std::map<int, std::unique_ptr<PdfPrinter>> printers;
  std::map<int, detail::Picture> pending;         // of bitmap records, not yet on their bitmaps
  int painting_window = 0;                         // the window whose paint routine runs
  detail::Picture* painting = nullptr;
};

Drawing drawing;

Qt::PenStyle QtPenStyle(int style) {
  switch (style) {
    case PenDash: return Qt::DashLine;
    case PenDot: return Qt::DotLine;
    default: return Qt::SolidLine;
  }
}

QPen QtPen(const detail::Pen& pen, QSizeF size) {
  const int width = pen.fraction ? std::max(1, static_cast<int>(std::lround(*pen.fraction * size.width())))
                                 : std::max(1, pen.pixels);
  return QPen(pen.colour, width, QtPenStyle(pen.style), Qt::FlatCap, Qt::MiterJoin);
}

QPointF Pixels(QPointF fraction, QSizeF size) { return {fraction.x() * size.width(), fraction.y() * size.height()}; }

void DrawCopies(std::span<const detail::Operation> figure, const std::vector<QPointF>& centres, QPainter& painter,
                QSizeF size);

// Draws one operation, moved by shift pixels.
void DrawOne(const detail::Operation& operation, QPainter& painter, QSizeF size, QPointF shift = {}) {
  const auto at = [&](QPointF fraction) { return Pixels(fraction, size) + shift; };
  painter.save();
  painter.setPen(QtPen(operation.pen, size));
  painter.setBrush(operation.brush.isValid() ? QBrush(operation.brush) : QBrush(Qt::NoBrush));
  const detail::Points& points = operation.points;
  switch (operation.kind) {
    case detail::Operation::Line:
      if (points[0] == points[1])
        painter.drawPoint(at(points[0]));
      else
        painter.drawLine(at(points[0]), at(points[1]));
      break;
    case detail::Operation::Rectangle: {
      QPointF second = at(points[1]);
      const QPointF first = at(points[0]);
      if (operation.radius > 0) second.setX(first.x() + (second.y() - first.y()));
      painter.drawRect(QRectF(first, second).normalized());
      break;
    }
    case detail::Operation::Circle: {
      const double radius = operation.radius * size.width();
      painter.drawEllipse(at(points[0]), radius, radius);
      break;
    }
    case detail::Operation::Polygon:
    case detail::Operation::Polyline: {
      QPolygonF polygon(points.size());
      QPointF* vertex = polygon.data();
      for (const QPointF& point : points) *vertex++ = at(point);
      if (operation.kind == detail::Operation::Polygon)
        painter.drawPolygon(polygon);
      else
        gui::detail::DrawPolyline(painter, polygon);
      break;
    }
    case detail::Operation::Copies: {
      std::vector<QPointF> centres;
      centres.reserve(static_cast<std::size_t>(points.size()));
      for (const QPointF& point : points) centres.push_back(at(point));
      DrawCopies(std::span(operation.figure.get(), 1), centres, painter, size);
      break;
    }
    case detail::Operation::Text: {
      const detail::Writing& writing = *operation.writing;
      const QFont font = detail::QtFont(writing.font);
      painter.setFont(font);
      const QFontMetricsF metrics(font, painter.device());
      painter.translate(at(points[0]));
      painter.rotate(-writing.font.angle);
      if (writing.background.isValid())
        painter.fillRect(QRectF(0, 0, metrics.horizontalAdvance(writing.text), metrics.height()), writing.background);
      painter.setPen(writing.colour);
      painter.drawText(QPointF(0, metrics.ascent()), writing.text);
      break;
    }
  }
  painter.restore();
}

bool SamePen(const detail::Pen& a, const detail::Pen& b) {
  return a.style == b.style && a.pixels == b.pixels && a.fraction == b.fraction && a.colour == b.colour;
}

// Whether a line from `from` drawn with the pen (of the target's style number) continues the last
// operation of a picture, a line or polyline of the same solid pen ending there: the one rule by
// which the lines of a curve become one polyline as they are recorded.
bool ContinuesLast(const detail::Operation& last, const detail::Pen& pen, std::uint64_t style, QPointF from) {
  return pen.style == PenSolid && (last.kind == detail::Operation::Line || last.kind == detail::Operation::Polyline) &&
         (last.style == style || SamePen(last.pen, pen)) && last.points.back() == from;
}

// Whether b is a drawn as a is, moved by shift (fractions of the target).
bool Moved(const detail::Operation& a, const detail::Operation& b, QPointF shift) {
  constexpr double tolerance = 1.0e-9;
  if (a.kind != b.kind || a.kind == detail::Operation::Text || a.kind == detail::Operation::Copies ||
      a.radius != b.radius || a.points.size() != b.points.size() || !SamePen(a.pen, b.pen) || a.brush != b.brush)
    return false;
  for (qsizetype k = 0; k < a.points.size(); ++k) {
    const QPointF d = b.points[k] - a.points[k] - shift;
    if (std::abs(d.x()) > tolerance || std::abs(d.y()) > tolerance) return false;
  }
  return true;
}

// A figure of `period` operations drawn again and again, moved: the number of its copies from
// first on (1: none repeats it).
struct Repeats {
  std::size_t period = 1;
  std::size_t copies = 1;
};

Repeats RepeatedFigure(std::span<const detail::Operation> picture, std::size_t first) {
  constexpr std::size_t longest = 4;  // the operations of the largest marker
  const auto copy_at = [&](std::size_t period, std::size_t copy) {
    const std::size_t at = first + copy * period;
    if (at + period > picture.size()) return false;
    const QPointF shift = picture[at].points[0] - picture[first].points[0];
    for (std::size_t k = 0; k < period; ++k)
      if (!Moved(picture[first + k], picture[at + k], shift)) return false;
    return true;
  };
  for (std::size_t period = 1; period <= longest; ++period) {
    if (!copy_at(period, 1)) continue;
    Repeats r{period, 2};
    while (copy_at(period, r.copies)) ++r.copies;
    return r;
  }
  return {};
}

// Draws copies of a figure of operations, its first point moved to each centre (pixels), as
// drawing each operation does.
void DrawCopies(std::span<const detail::Operation> figure, const std::vector<QPointF>& centres, QPainter& painter,
                QSizeF size) {
  const QPointF origin = Pixels(figure[0].points[0], size);
  QRectF extent;
  for (const detail::Operation& o : figure) {
    const double reach = o.radius * size.width() + QtPen(o.pen, size).widthF() + 1.0;
    for (const QPointF& p : o.points) {
      const QPointF at = Pixels(p, size) - origin;
      extent |= QRectF(at - QPointF(reach, reach), at + QPointF(reach, reach));
    }
    if (o.kind == detail::Operation::Rectangle && o.radius > 0) {  // a square as tall as given
      const QPointF side = Pixels(o.points[1], size) - Pixels(o.points[0], size);
      extent |= extent.translated(side.y() - side.x(), 0);
    }
  }
  gui::detail::DrawFigures(painter, centres, extent, [&](QPainter& p, QPointF centre) {
    for (const detail::Operation& o : figure) DrawOne(o, p, size, centre - origin);
  });
}

// Draws the copies of the figure of period operations from first on.
void DrawRepeats(std::span<const detail::Operation> picture, std::size_t first, Repeats r, QPainter& painter,
                 QSizeF size) {
  std::vector<QPointF> centres;
  centres.reserve(r.copies);
  for (std::size_t c = 0; c < r.copies; ++c) centres.push_back(Pixels(picture[first + c * r.period].points[0], size));
  DrawCopies(picture.subspan(first, r.period), centres, painter, size);
}

// The drawing state of a target, made for a window on first use; nullptr for others.
Target* TargetOf(int handle) {
  const auto found = drawing.targets.find(handle);
  if (found != drawing.targets.end()) return &found->second;
  const detail::Window* window = detail::FindWindow(handle);
  if (!window || !window->canvas) return nullptr;
  return &drawing.targets[handle];
}

// The device a target draws on and its size in pixels.
QPaintDevice* DeviceOf(int handle, const Target& target) {
  if (target.kind == Target::OnWindow) {
    const detail::Window* window = detail::FindWindow(handle);
    return window ? window->canvas.data() : nullptr;
  }
  const auto painter = drawing.painters.find(handle);
  return painter == drawing.painters.end() ? nullptr : painter->second->device();
}

QSizeF SizeOf(int handle, const Target& target) {
  const QPaintDevice* device = DeviceOf(handle, target);
  return device ? QSizeF(std::max(1, device->width()), std::max(1, device->height())) : QSizeF(1, 1);
}

// Whether b is the circle or rectangle a, moved.
bool SameFigure(const detail::Operation& a, const detail::Operation& b) {
  if (a.kind != b.kind || (a.kind != detail::Operation::Circle && a.kind != detail::Operation::Rectangle) ||
      a.radius != b.radius || !SamePen(a.pen, b.pen) || a.brush != b.brush)
    return false;
  return a.kind == detail::Operation::Circle || Moved(a, b, b.points[0] - a.points[0]);
}

// Adds an operation to a picture. A line that starts where the picture's last line or polyline
// ends, drawn with its solid pen, extends it, and a circle or rectangle that the last one is, moved,
// is another copy of it: a curve of many points is one polyline, their markers one set of copies.
void Record(detail::Picture& picture, detail::Operation&& operation) {
  if (picture.empty()) return picture.push_back(std::move(operation));
  detail::Operation& last = picture.back();
  if (operation.kind == detail::Operation::Line &&
      ContinuesLast(last, operation.pen, operation.style, operation.points[0])) {
    last.kind = detail::Operation::Polyline;
    last.points.append(operation.points[1]);
    return;
  }
  if (last.kind == detail::Operation::Copies && SameFigure(*last.figure, operation)) {
    last.points.append(operation.points[0]);
    return;
  }
  if (SameFigure(last, operation)) {
    detail::Operation copies;
    copies.kind = detail::Operation::Copies;
    copies.points = {last.points[0], operation.points[0]};
    copies.figure = std::make_shared<const detail::Operation>(std::move(last));
    last = std::move(copies);
    return;
  }
  picture.push_back(std::move(operation));
}

// Where the target's operations are recorded: the picture, and the canvas told of a change (none
// for a bitmap's record); no picture when they are drawn at once or dropped.
struct Recording {
  detail::Picture* picture = nullptr;
  detail::Canvas* canvas = nullptr;
};

Recording RecordingOf(int handle, Target& target) {
  if (target.kind == Target::OnBitmap) {
    if (!drawing.painters.count(handle)) return {};
    return {&drawing.pending[handle], nullptr};
  }
  if (target.kind != Target::OnWindow) return {};
  if (drawing.painting && drawing.painting_window == handle) return {drawing.painting, nullptr};
  detail::Canvas* canvas = target.canvas.data();
  if (!canvas) {
    const detail::Window* window = detail::FindWindow(handle);
    if (!window || !window->canvas) return {};
    target.canvas = window->canvas;
    canvas = window->canvas.data();
  }
  return {&canvas->Recording(), canvas};
}

// What Record does with a line that extends the last line or polyline, or a circle that is
// another copy of the last set of circles, done without making the operation (curves and their
// markers of many points come so): whether it was done.
bool ExtendLast(int handle, Target& target, detail::Operation::Kind kind, QPointF from, QPointF to,
                double radius = 0.0) {
  const Recording recording = RecordingOf(handle, target);
  if (!recording.picture || recording.picture->empty()) return false;
  detail::Operation& last = recording.picture->back();
  if (kind == detail::Operation::Line) {
    if (!ContinuesLast(last, target.pen, target.style, from)) return false;
    last.kind = detail::Operation::Polyline;
    last.points.append(to);
  } else {
    if (last.kind != detail::Operation::Copies || last.figure->kind != detail::Operation::Circle ||
        last.figure->radius != radius ||
        (last.figure->style != target.style &&
         (!SamePen(last.figure->pen, target.pen) || last.figure->brush != target.brush)))
      return false;
    last.points.append(from);
  }
  if (recording.canvas) recording.canvas->Changed();
  return true;
}

// Adds an operation to what the target shows.
void Emit(int handle, detail::Operation operation) {
  Target* target = TargetOf(handle);
  if (!target) return;
  if (target->kind == Target::OnBitmap) {  // drawn as a window draws it, when the bitmap is used
    if (drawing.painters.count(handle)) Record(drawing.pending[handle], std::move(operation));
    return;
  }
  if (target->kind != Target::OnWindow) {
    const auto painter = drawing.painters.find(handle);
    if (painter != drawing.painters.end()) DrawOne(operation, *painter->second, SizeOf(handle, *target));
    return;
  }
  if (drawing.painting && drawing.painting_window == handle) {
    Record(*drawing.painting, std::move(operation));
    return;
  }
  if (const detail::Window* window = detail::FindWindow(handle); window && window->canvas) {
    Record(window->canvas->Recording(), std::move(operation));
    window->canvas->Changed();
  }
}

// Draws what the records drawing on a bitmap hold onto it.
void FlushBitmap(int bitmap) {
  for (auto& [record, picture] : drawing.pending) {
    const auto target = drawing.targets.find(record);
    const auto painter = drawing.painters.find(record);
    if (picture.empty() || target == drawing.targets.end() || target->second.bitmap != bitmap ||
        painter == drawing.painters.end())
      continue;
    detail::Replay(picture, *painter->second, SizeOf(record, target->second));
    picture.clear();
  }
}

detail::Operation Shape(const Target& target, detail::Operation::Kind kind, detail::Points points) {
  detail::Operation operation;
  operation.kind = kind;
  operation.pen = target.pen;
  operation.style = target.style;
  operation.points = std::move(points);
  return operation;
}

// Opens a drawing of a window's canvas with the state of a fresh target.
int OpenWindowDrawing(int window, bool fresh) {
  const detail::Window* found = detail::FindWindow(window);
  if (!found || !found->canvas) return window;
  if (fresh) {
    found->canvas->SetPaint({});
    found->canvas->Recording().clear();
  }
  drawing.targets[window] = {};
  return window;
}

int AddFont(const FontData& font) {
  const int handle = detail::NewHandle();
  drawing.fonts[handle] = font;
  return handle;
}

}  // namespace

// ---------------------------------------------------------------- shared with the other sources

namespace detail {

void Replay(const Picture& picture, QPainter& painter, QSizeF size) {
  // Markers of many points drawn with several operations each come as one figure moved from
  // point to point, and each run of them is drawn at once; the lines of a curve were joined into
  // one polyline as they were recorded.
  std::size_t i = 0;
  while (i < picture.size()) {
    if (const Repeats r = RepeatedFigure(picture, i); r.copies >= 2) {
      DrawRepeats(picture, i, r, painter, size);
      i += r.period * r.copies;
    } else {
      DrawOne(picture[i], painter, size);
      ++i;
    }
  }
}

QFont QtFont(const FontData& font) {
  QFont qt(gui::detail::FamilyFor(QString::fromStdString(font.face)));
  const QString face = QString::fromStdString(font.face).toLower();
  if (face.contains("courier"))
    qt.setStyleHint(QFont::TypeWriter);
  else if (face.contains("times") || face.contains("roman"))
    qt.setStyleHint(QFont::Serif);
  else
    qt.setStyleHint(QFont::SansSerif);
  qt.setFixedPitch(face.contains("courier"));
  qt.setPointSizeF(font.points > 0 ? font.points : 10);
  qt.setItalic(font.italic);
  qt.setUnderline(font.underline);
  qt.setStrikeOut(font.strikeout);
  qt.setBold(font.bold);
  return qt;
}

FontData FontOf(int font) {
  const auto found = drawing.fonts.find(font);
  if (found != drawing.fonts.end()) return found->second;
  const QFont standard = QApplication::font();
  return {.face = standard.family().toStdString(), .points = std::max(1, standard.pointSize())};
}

void ForgetTarget(int target) { drawing.targets.erase(target); }

void BeginPaintRoutine(int window, Picture* picture) {
  drawing.painting_window = window;
  drawing.painting = picture;
  drawing.targets[window] = {};
}

void EndPaintRoutine() {
  drawing.painting_window = 0;
  drawing.painting = nullptr;
}

QImage BitmapImage(int bitmap) {
  FlushBitmap(bitmap);
  const auto found = drawing.bitmaps.find(bitmap);
  return found == drawing.bitmaps.end() ? QImage() : found->second;
}

void ResetDrawing() {
  drawing.painters.clear();
  drawing.printers.clear();
  drawing = {};
}

}  // namespace detail

// ---------------------------------------------------------------- fonts

int select_font(const std::string& face, int points, bool italic, bool underline, bool strikeout, bool bold,
                double angle) {
  return AddFont({.face = gui::detail::TrimRight(face), .points = points, .italic = italic,
                  .underline = underline, .strikeout = strikeout, .bold = bold, .angle = angle});
}

FontData get_font_data(int font) { return detail::FontOf(font); }

int new_font(int target, const FontData& font) {
  // Paint routines make their fonts at every repaint: a font made before is taken again.
  int handle = 0;
  for (const auto& [made, data] : drawing.fonts)
    if (data.face == font.face && data.points == font.points && data.italic == font.italic &&
        data.underline == font.underline && data.strikeout == font.strikeout && data.bold == font.bold &&
        data.angle == font.angle)
      handle = made;
  if (handle == 0) handle = AddFont(font);
  if (Target* found = TargetOf(target)) found->font = handle;
  return handle;
}

// ---------------------------------------------------------------- recorded and direct drawing

int start_autopaint(int window) { return OpenWindowDrawing(window, true); }

int restart_autopaint(int window) { return OpenWindowDrawing(window, false); }

void end_autopaint(int target) {
  if (const detail::Window* window = detail::FindWindow(target); window && window->canvas) window->canvas->update();
}

int start_direct_draw(int window) { return OpenWindowDrawing(window, false); }

void end_direct_draw(int target) { end_autopaint(target); }

// ---------------------------------------------------------------- pens, brushes, shapes, texts

void new_pen(int target, std::optional<int> colour, int style, std::optional<double> width,
             std::optional<int> pixels) {
  Target* found = TargetOf(target);
  if (!found) return;
  const detail::Pen pen = {.colour = colour ? detail::ColourOf(*colour) : QColor(Qt::black), .style = style,
                           .fraction = width, .pixels = pixels.value_or(1)};
  if (SamePen(pen, found->pen)) return;
  found->pen = pen;
  found->style = ++last_style;
}

void new_brush(int target, int colour) {
  Target* found = TargetOf(target);
  if (!found) return;
  const QColor brush = detail::ColourOf(colour);
  if (brush == found->brush) return;
  found->brush = brush;
  found->style = ++last_style;
}

void draw_line(int target, double x_to, double y_to, std::optional<double> x_from, std::optional<double> y_from) {
  Target* found = TargetOf(target);
  if (!found) return;
  const QPointF from(x_from.value_or(found->at.x()), y_from.value_or(found->at.y()));
  const QPointF to(x_to, y_to);
  found->at = to;
  if (ExtendLast(target, *found, detail::Operation::Line, from, to)) return;
  Emit(target, Shape(*found, detail::Operation::Line, {from, to}));
}

void draw_rectangle(int target, double x1, double y1, std::optional<double> x2, double y2) {
  Target* found = TargetOf(target);
  if (!found) return;
  detail::Operation operation = Shape(*found, detail::Operation::Rectangle, {{x1, y1}, {x2.value_or(x1), y2}});
  operation.brush = found->brush;
  operation.radius = x2 ? 0.0 : 1.0;
  Emit(target, std::move(operation));
}

void draw_circle(int target, double x, double y, double radius) {
  Target* found = TargetOf(target);
  if (!found) return;
  if (ExtendLast(target, *found, detail::Operation::Circle, {x, y}, {}, radius)) return;
  detail::Operation operation = Shape(*found, detail::Operation::Circle, {{x, y}});
  operation.brush = found->brush;
  operation.radius = radius;
  Emit(target, std::move(operation));
}

void draw_polygon(int target, const std::vector<Vertex>& vertices, int count) {
  Target* found = TargetOf(target);
  const int shown = std::min<int>(count, static_cast<int>(vertices.size()));
  if (!found || shown < 2) return;
  detail::Points points;
  for (int i = 0; i < shown; ++i) points.append(QPointF(vertices[i].x, vertices[i].y));
  detail::Operation operation = Shape(*found, detail::Operation::Polygon, std::move(points));
  operation.brush = found->brush;
  Emit(target, std::move(operation));
}

void draw_polyline(int target, const std::vector<Vertex>& vertices, int count) {
  Target* found = TargetOf(target);
  const int shown = std::min<int>(count, static_cast<int>(vertices.size()));
  if (!found || shown < 2) return;
  detail::Points points;
  for (int i = 0; i < shown; ++i) points.append(QPointF(vertices[i].x, vertices[i].y));
  found->at = points.back();
  Emit(target, Shape(*found, detail::Operation::Polyline, std::move(points)));
}

void write_text(int target, const std::string& text, double x, double y, std::optional<int> colour, int background,
                int font) {
  Target* found = TargetOf(target);
  if (!found) return;
  detail::Operation operation = Shape(*found, detail::Operation::Text, {{x, y}});
  operation.writing = std::make_shared<const detail::Writing>(detail::Writing{
      .text = QString::fromStdString(gui::detail::TrimRight(text)),
      .font = detail::FontOf(font != 0 ? font : found->font),
      .colour = colour ? detail::ColourOf(*colour) : QColor(Qt::black),
      .background = background >= 0 ? detail::ColourOf(background) : QColor()});
  Emit(target, std::move(operation));
}

double get_text_extent(int target, const std::string& text) {
  Target* found = TargetOf(target);
  if (!found) return 0.0;
  QPaintDevice* device = DeviceOf(target, *found);
  const QFontMetricsF metrics(detail::QtFont(detail::FontOf(found->font)), device);
  return metrics.horizontalAdvance(QString::fromStdString(gui::detail::TrimRight(text))) /
         SizeOf(target, *found).width();
}

std::pair<double, double> get_text_box(int target, const std::string& text) {
  Target* found = TargetOf(target);
  if (!found) return {0.0, 0.0};
  QPaintDevice* device = DeviceOf(target, *found);
  const FontData font = detail::FontOf(found->font);
  const QFontMetricsF metrics(detail::QtFont(font), device);
  const double along = metrics.horizontalAdvance(QString::fromStdString(gui::detail::TrimRight(text)));
  const double across = metrics.height(), turn = font.angle * std::numbers::pi / 180.0;
  const double c = std::fabs(std::cos(turn)), s = std::fabs(std::sin(turn));
  const QSizeF size = SizeOf(target, *found);
  return {(along * c + across * s) / size.width(), (along * s + across * c) / size.height()};
}

// ---------------------------------------------------------------- bitmaps

int create_bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const int handle = detail::NewHandle();
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  drawing.bitmaps[handle] = image;
  return handle;
}

void start_bitmap_draw(int bitmap, int& record) {
  const auto found = drawing.bitmaps.find(bitmap);
  if (found == drawing.bitmaps.end()) return;
  record = detail::NewHandle();
  Target target;
  target.kind = Target::OnBitmap;
  target.bitmap = bitmap;
  drawing.targets[record] = target;
  drawing.painters[record] = std::make_unique<QPainter>(&found->second);
}

void end_bitmap_draw(int record) {
  if (const auto target = drawing.targets.find(record); target != drawing.targets.end())
    FlushBitmap(target->second.bitmap);
  drawing.pending.erase(record);
  drawing.painters.erase(record);
  drawing.targets.erase(record);
}

int bitmap_to_dib(int bitmap) {
  FlushBitmap(bitmap);
  const auto found = drawing.bitmaps.find(bitmap);
  if (found == drawing.bitmaps.end()) return 0;
  const int handle = detail::NewHandle();
  drawing.bitmaps[handle] = found->second.copy();
  return handle;
}

int save_dib(int dib, const std::string& file) {
  FlushBitmap(dib);
  const auto found = drawing.bitmaps.find(dib);
  const QString path = QString::fromStdString(gui::detail::TrimRight(file)).replace('\\', '/');
  return found != drawing.bitmaps.end() && !path.isEmpty() && found->second.save(path, "BMP") ? 1 : 0;
}

std::string dib_bmp_bytes(int dib) {
  FlushBitmap(dib);
  const auto found = drawing.bitmaps.find(dib);
  if (found == drawing.bitmaps.end()) return {};
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!found->second.save(&buffer, "BMP")) return {};
  return buffer.data().toStdString();
}

void free_global(int dib) { drawing.bitmaps.erase(dib); }

// ---------------------------------------------------------------- printing

int start_print(PrinterRecord& printer) {
  initialize_realwin();
  end_print(printer);
  printer.error.clear();
  std::string file = gui::detail::TrimRight(printer.file);
  if (file.empty()) {
    gui::WSelectFile("PDF files|*.pdf|", gui::SelectSave + gui::SelectPrompt, file, "Print to a PDF file");
    if (!gui::WCommonDialogResult()) return 0;
  }
  QString path = QString::fromStdString(file).replace('\\', '/');
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  printer.path = path.toStdString();
  auto pdf = std::make_unique<PdfPrinter>();
  pdf->path = printer.path;
  pdf->buffer.open(QIODevice::WriteOnly);
  pdf->writer = std::make_unique<QPdfWriter>(&pdf->buffer);
  pdf->writer->setResolution(kPrintResolution);
  pdf->writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         printer.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(pdf->writer.get())) {
    printer.error = "the page cannot be started";
    return 0;
  }
  printer.target = detail::NewHandle();
  Target target;
  target.kind = Target::OnPrinter;
  drawing.targets[printer.target] = target;
  drawing.painters[printer.target] = std::move(painter);
  drawing.printers[printer.target] = std::move(pdf);
  return 1;
}

int end_print(PrinterRecord& printer) {
  if (printer.target == 0) return 0;
  drawing.painters.erase(printer.target);  // ends the painter, which writes the page
  const auto found = drawing.printers.find(printer.target);
  int written = 0;
  if (found != drawing.printers.end()) {
    PdfPrinter& pdf = *found->second;
    pdf.writer.reset();
    const QByteArray& bytes = pdf.buffer.data();
    std::string why;
    written = runtime_units::write_whole_file(pdf.path, std::string_view(bytes.constData(), bytes.size()), &why) == 0;
    if (!written) printer.error = why;
    drawing.printers.erase(found);
  }
  drawing.targets.erase(printer.target);
  printer.target = 0;
  return written;
}

}  // namespace second_kit
