// The kit's DXF writer: a paint device whose engine turns what a QPainter
// draws into the entities of a DXF drawing of release 12: lines and
// polylines (curves flattened, fills drawn as their outlines) and texts, each
// in the colour number nearest its colour, clipped to the painter's clip
// rectangle. Images have no place in such a drawing and are left out.

#include "gui_kit_graphics_internal.h"
#include "gui_kit_vector_internal.h"

#include <QTextItem>

#include <cmath>
#include <cstdio>
#include <string>

namespace gui::detail {
namespace {

// A coordinate or size in millimetres with up to three decimals.
std::string Number(double value) { return Decimals(value, 3); }

// The colour number nearest a colour: 7 (drawn black on paper, white on a dark screen) for black
// and the darkest greys, else the nearest of 1..255.
int ColourNumber(const QColor& colour) {
  if (std::max({colour.red(), colour.green(), colour.blue()}) < 40) return 7;
  int best = 7;
  long nearest = -1;
  for (int n = 1; n < 256; ++n) {
    if (n == 7) continue;
    const std::uint32_t rgb = kDxfColours[static_cast<std::size_t>(n)];
    const long dr = colour.red() - static_cast<long>(rgb >> 16 & 0xff);
    const long dg = colour.green() - static_cast<long>(rgb >> 8 & 0xff);
    const long db = colour.blue() - static_cast<long>(rgb & 0xff);
    const long d = dr * dr + dg * dg + db * db;
    if (nearest < 0 || d < nearest) nearest = d, best = n;
  }
  return best;
}

// A text as DXF text in the drawing's code page (1252): "%" as its escape "%%%", the letters of
// Latin-1 as their bytes, other characters as \U+XXXX.
std::string DxfText(const QString& text) {
  std::string out;
  for (const char32_t c : text.toUcs4()) {
    if (c == '%') {
      out += "%%%";
    } else if ((c >= 32 && c < 127) || (c >= 0xa0 && c <= 0xff)) {
      out += static_cast<char>(c);
    } else if (c >= 127) {
      char code[16];
      std::snprintf(code, sizeof code, "\\U+%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

class DxfEngine : public VectorEngine {
 public:
  void SetPage(std::string* entities, double height) {
    entities_ = entities;
    height_ = height;
  }

  void drawPath(const QPainterPath& path) override {
    for (const QPolygonF& polygon : path.toSubpathPolygons(transform_)) Outline(polygon, true);
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (count < 1) return;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) polygon << transform_.map(points[i]);
    if (mode != PolylineMode && polygon.front() != polygon.back()) polygon << polygon.front();
    Outline(polygon, mode != PolylineMode);
  }

  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const std::string text = DxfText(item.text());
    const QPointF at = transform_.map(p);
    if (!entities_ || text.empty() || (Clipping() && !clip_.boundingRect().contains(at))) return;
    const QFontMetricsF metrics(item.font());
    const double scale = std::hypot(transform_.m11(), transform_.m12());
    const double height = std::max(metrics.capHeight(), 0.5 * metrics.ascent()) * scale / kDxfScale;
    const double angle = -std::atan2(transform_.m12(), transform_.m11()) * 180.0 / M_PI;
    const int stretch = item.font().stretch();
    std::string& out = *entities_;
    out += "0\nTEXT\n8\n0\n62\n" + std::to_string(ColourNumber(pen_.color())) + "\n10\n" + X(at) + "\n20\n" + Y(at) +
           "\n40\n" + Number(height) + "\n1\n" + text + "\n";
    if (std::abs(angle) > 1e-6) out += "50\n" + Number(angle) + "\n";
    if (stretch > 0 && stretch != 100) out += "41\n" + Number(stretch / 100.0) + "\n";
  }

 private:
  std::string X(const QPointF& p) const { return Number(p.x() / kDxfScale); }
  std::string Y(const QPointF& p) const { return Number(height_ - p.y() / kDxfScale); }

  // A polygon in the pen's colour, or (filled and without a pen) in the brush's; closed when its
  // ends meet. Clipped, it falls into the pieces inside the clip.
  void Outline(const QPolygonF& polygon, bool may_fill) {
    if (!entities_ || polygon.size() < 2) return;
    QColor colour;
    if (pen_.style() != Qt::NoPen) colour = pen_.color();
    else if (may_fill && brush_.style() != Qt::NoBrush) colour = brush_.color();
    else return;
    const std::string number = std::to_string(ColourNumber(colour));
    if (!Clipping()) return Polyline(polygon, number);
    const QRectF clip = clip_.boundingRect();  // the kit clips to rectangles
    QPolygonF piece;
    for (int i = 0; i + 1 < polygon.size(); ++i) {
      QPointF a = polygon[i], b = polygon[i + 1];
      const bool inside = ClipSegment(clip, a, b);
      if (!inside || (!piece.isEmpty() && piece.back() != a)) {
        Polyline(piece, number);
        piece.clear();
      }
      if (!inside) continue;
      if (piece.isEmpty()) piece << a;
      piece << b;
    }
    Polyline(piece, number);
  }

  void Polyline(const QPolygonF& polygon, const std::string& colour) {
    if (polygon.size() < 2) return;
    std::string& out = *entities_;
    if (polygon.size() == 2) {
      out += "0\nLINE\n8\n0\n62\n" + colour + "\n10\n" + X(polygon[0]) + "\n20\n" + Y(polygon[0]) + "\n11\n" +
             X(polygon[1]) + "\n21\n" + Y(polygon[1]) + "\n";
      return;
    }
    const bool closed = polygon.front() == polygon.back();
    out += "0\nPOLYLINE\n8\n0\n62\n" + colour + "\n66\n1\n10\n0\n20\n0\n70\n" + (closed ? "1" : "0") + "\n";
    for (int i = 0; i < polygon.size() - (closed ? 1 : 0); ++i)
      out += "0\nVERTEX\n8\n0\n10\n" + X(polygon[i]) + "\n20\n" + Y(polygon[i]) + "\n";
    out += "0\nSEQEND\n8\n0\n";
  }

  std::string* entities_ = nullptr;
  double height_ = 0.0;
};

}  // namespace

class DxfDevice : public QPaintDevice {
 public:
  DxfDevice(double width, double height) : width_(width), height_(height) { engine_.SetPage(&entities_, height_); }

  QPaintEngine* paintEngine() const override { return const_cast<DxfEngine*>(&engine_); }

  std::string Document() const {
    const auto variable = [](const std::string& name, const std::string& values) {
      return "9\n" + name + "\n" + values;
    };
    std::string out = "0\nSECTION\n2\nHEADER\n";
    out += variable("$ACADVER", "1\nAC1009\n");
    out += variable("$DWGCODEPAGE", "3\nANSI_1252\n");
    out += variable("$EXTMIN", "10\n0\n20\n0\n");
    out += variable("$EXTMAX", "10\n" + Number(width_) + "\n20\n" + Number(height_) + "\n");
    out += variable("$LIMMIN", "10\n0\n20\n0\n");
    out += variable("$LIMMAX", "10\n" + Number(width_) + "\n20\n" + Number(height_) + "\n");
    out += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities_ + "0\nENDSEC\n0\nEOF\n";
    return out;
  }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    const auto known = VectorMetric(metric, width_ * kDxfScale, height_ * kDxfScale, kDxfScale);
    return known ? *known : QPaintDevice::metric(metric);
  }

 private:
  double width_;
  double height_;
  std::string entities_;
  DxfEngine engine_;
};

DxfDevice* NewDxf(double width, double height) { return new DxfDevice(width, height); }
QPaintDevice* PaintDevice(DxfDevice* device) { return device; }
std::string DxfDocument(const DxfDevice* device) { return device->Document(); }
void DeleteDxf(DxfDevice* device) { delete device; }

}  // namespace gui::detail
