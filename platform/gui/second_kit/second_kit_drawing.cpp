// The second kit's drawing: fonts, the drawing state of every target, the
// recording of windows' drawing and its replay, bitmaps and BMP files, and
// printing to PDF.

#include "second_kit.h"
#include "second_kit_internal.h"

#include "gui_kit.h"
#include "gui_kit_internal.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <memory>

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
};

struct Drawing {
  std::map<int, FontData> fonts;
  std::map<int, QImage> bitmaps;                   // bitmaps and their copies
  std::map<int, Target> targets;
  std::map<int, std::unique_ptr<QPainter>> painters;  // of bitmap records and printers
  std::map<int, std::unique_ptr<QPdfWriter>> printers;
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

void DrawOne(const detail::Operation& operation, QPainter& painter, QSizeF size) {
  painter.save();
  painter.setPen(QtPen(operation.pen, size));
  painter.setBrush(operation.brush.isValid() ? QBrush(operation.brush) : QBrush(Qt::NoBrush));
  const std::vector<QPointF>& points = operation.points;
  switch (operation.kind) {
    case detail::Operation::Line:
      if (points[0] == points[1])
        painter.drawPoint(Pixels(points[0], size));
      else
        painter.drawLine(Pixels(points[0], size), Pixels(points[1], size));
      break;
    case detail::Operation::Rectangle: {
      QPointF second = Pixels(points[1], size);
      const QPointF first = Pixels(points[0], size);
      if (operation.radius > 0) second.setX(first.x() + (second.y() - first.y()));
      painter.drawRect(QRectF(first, second).normalized());
      break;
    }
    case detail::Operation::Circle: {
      const double radius = operation.radius * size.width();
      painter.drawEllipse(Pixels(points[0], size), radius, radius);
      break;
    }
    case detail::Operation::Polygon:
    case detail::Operation::Polyline: {
      QPolygonF polygon;
      for (const QPointF& point : points) polygon << Pixels(point, size);
      if (operation.kind == detail::Operation::Polygon)
        painter.drawPolygon(polygon);
      else
        painter.drawPolyline(polygon);
      break;
    }
    case detail::Operation::Text: {
      const QFont font = detail::QtFont(operation.font);
      painter.setFont(font);
      const QFontMetricsF metrics(font, painter.device());
      painter.translate(Pixels(points[0], size));
      painter.rotate(-operation.font.angle);
      if (operation.background.isValid())
        painter.fillRect(QRectF(0, 0, metrics.horizontalAdvance(operation.text), metrics.height()),
                         operation.background);
      painter.setPen(operation.colour);
      painter.drawText(QPointF(0, metrics.ascent()), operation.text);
      break;
    }
  }
  painter.restore();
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

// Adds an operation to what the target shows.
void Emit(int handle, detail::Operation operation) {
  Target* target = TargetOf(handle);
  if (!target) return;
  if (target->kind != Target::OnWindow) {
    const auto painter = drawing.painters.find(handle);
    if (painter != drawing.painters.end()) DrawOne(operation, *painter->second, SizeOf(handle, *target));
    return;
  }
  if (drawing.painting && drawing.painting_window == handle) {
    drawing.painting->push_back(std::move(operation));
    return;
  }
  if (const detail::Window* window = detail::FindWindow(handle); window && window->canvas) {
    window->canvas->Recording().push_back(std::move(operation));
    window->canvas->update();
  }
}

detail::Operation Shape(const Target& target, detail::Operation::Kind kind, std::vector<QPointF> points) {
  detail::Operation operation;
  operation.kind = kind;
  operation.pen = target.pen;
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
  for (const Operation& operation : picture) DrawOne(operation, painter, size);
}

QFont QtFont(const FontData& font) {
  QFont qt(QString::fromStdString(font.face));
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
  found->pen = {.colour = colour ? detail::ColourOf(*colour) : QColor(Qt::black), .style = style,
                .fraction = width, .pixels = pixels.value_or(1)};
}

void new_brush(int target, int colour) {
  if (Target* found = TargetOf(target)) found->brush = detail::ColourOf(colour);
}

void draw_line(int target, double x_to, double y_to, std::optional<double> x_from, std::optional<double> y_from) {
  Target* found = TargetOf(target);
  if (!found) return;
  const QPointF from(x_from.value_or(found->at.x()), y_from.value_or(found->at.y()));
  const QPointF to(x_to, y_to);
  found->at = to;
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
  detail::Operation operation = Shape(*found, detail::Operation::Circle, {{x, y}});
  operation.brush = found->brush;
  operation.radius = radius;
  Emit(target, std::move(operation));
}

void draw_polygon(int target, const std::vector<Vertex>& vertices, int count) {
  Target* found = TargetOf(target);
  const int shown = std::min<int>(count, static_cast<int>(vertices.size()));
  if (!found || shown < 2) return;
  std::vector<QPointF> points;
  for (int i = 0; i < shown; ++i) points.emplace_back(vertices[i].x, vertices[i].y);
  detail::Operation operation = Shape(*found, detail::Operation::Polygon, std::move(points));
  operation.brush = found->brush;
  Emit(target, std::move(operation));
}

void draw_polyline(int target, const std::vector<Vertex>& vertices, int count) {
  Target* found = TargetOf(target);
  const int shown = std::min<int>(count, static_cast<int>(vertices.size()));
  if (!found || shown < 2) return;
  std::vector<QPointF> points;
  for (int i = 0; i < shown; ++i) points.emplace_back(vertices[i].x, vertices[i].y);
  found->at = points.back();
  Emit(target, Shape(*found, detail::Operation::Polyline, std::move(points)));
}

void write_text(int target, const std::string& text, double x, double y, std::optional<int> colour, int background,
                int font) {
  Target* found = TargetOf(target);
  if (!found) return;
  detail::Operation operation = Shape(*found, detail::Operation::Text, {{x, y}});
  operation.text = QString::fromStdString(gui::detail::TrimRight(text));
  operation.font = detail::FontOf(font != 0 ? font : found->font);
  operation.colour = colour ? detail::ColourOf(*colour) : QColor(Qt::black);
  operation.background = background >= 0 ? detail::ColourOf(background) : QColor();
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
  drawing.targets[record] = {.kind = Target::OnBitmap, .bitmap = bitmap};
  drawing.painters[record] = std::make_unique<QPainter>(&found->second);
}

void end_bitmap_draw(int record) {
  drawing.painters.erase(record);
  drawing.targets.erase(record);
}

int bitmap_to_dib(int bitmap) {
  const auto found = drawing.bitmaps.find(bitmap);
  if (found == drawing.bitmaps.end()) return 0;
  const int handle = detail::NewHandle();
  drawing.bitmaps[handle] = found->second.copy();
  return handle;
}

int save_dib(int dib, const std::string& file) {
  const auto found = drawing.bitmaps.find(dib);
  const QString path = QString::fromStdString(gui::detail::TrimRight(file)).replace('\\', '/');
  return found != drawing.bitmaps.end() && !path.isEmpty() && found->second.save(path, "BMP") ? 1 : 0;
}

void free_global(int dib) { drawing.bitmaps.erase(dib); }

// ---------------------------------------------------------------- printing

int start_print(PrinterRecord& printer) {
  initialize_realwin();
  end_print(printer);
  std::string file = gui::detail::TrimRight(printer.file);
  if (file.empty()) {
    gui::WSelectFile("PDF files|*.pdf|", gui::SelectSave + gui::SelectPrompt, file, "Print to a PDF file");
    if (!gui::WCommonDialogResult()) return 0;
  }
  QString path = QString::fromStdString(file).replace('\\', '/');
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  auto writer = std::make_unique<QPdfWriter>(path);
  writer->setResolution(kPrintResolution);
  writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                    printer.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(writer.get())) return 0;
  printer.target = detail::NewHandle();
  drawing.targets[printer.target] = {.kind = Target::OnPrinter};
  drawing.painters[printer.target] = std::move(painter);
  drawing.printers[printer.target] = std::move(writer);
  return 1;
}

void end_print(PrinterRecord& printer) {
  if (printer.target == 0) return;
  drawing.painters.erase(printer.target);  // ends the painter, which writes the page
  drawing.printers.erase(printer.target);
  drawing.targets.erase(printer.target);
  printer.target = 0;
}

}  // namespace second_kit
