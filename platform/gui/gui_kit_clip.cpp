// The kit's clipping device: a paint device that draws on another device
// through a painter of its own and cuts what it draws to the painter's clip
// itself, for devices whose paint engine leaves the clip out (Qt's SVG
// generator). Outlines are cut into the pieces inside the clip, fills to
// their part inside it, texts and images that cross its edge to what lies
// inside; what lies wholly inside is drawn as it is, what lies wholly outside
// not at all.

#include "gui_kit_graphics_internal.h"
#include "gui_kit_vector_internal.h"

#include <QPainter>
#include <QTextItem>

#include <cmath>
#include <memory>

namespace gui::detail {
namespace {

class ClipEngine : public VectorEngine {
 public:
  explicit ClipEngine(QPaintDevice* target) : target_(target) {}

  bool begin(QPaintDevice*) override { return out_.begin(target_); }
  bool end() override { return out_.end(); }

  void updateState(const QPaintEngineState& state) override {
    VectorEngine::updateState(state);
    const DirtyFlags flags = state.state();
    if (flags & DirtyOpacity) out_.setOpacity(state.opacity());
    if (flags & DirtyHints) out_.setRenderHints(state.renderHints());
    if (flags & DirtyBackground) out_.setBackground(state.backgroundBrush());
    if (flags & DirtyBackgroundMode) out_.setBackgroundMode(state.backgroundMode());
  }

  void drawPath(const QPainterPath& path) override { Shape(transform_.map(path), true); }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (count < 1) return;
    QPainterPath path;
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i) path.lineTo(points[i]);
    if (mode != PolylineMode) path.closeSubpath();
    Shape(transform_.map(path), mode != PolylineMode);
  }

  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
    Picture(r, source, [&](const QRectF& to, const QRectF& from) { out_.drawPixmap(to, pixmap, from); });
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override {
    Picture(r, source, [&](const QRectF& to, const QRectF& from) { out_.drawImage(to, image, from, flags); });
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QRectF box = transform_.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
    if (!Clipping() || clip_.contains(box)) {
      out_.setTransform(transform_);
      out_.setFont(item.font());
      out_.setPen(pen_);
      out_.drawText(p, item.text());
      out_.resetTransform();
      return;
    }
    if (!clip_.intersects(box)) return;
    // Across the clip's edge the letters become their outlines, cut to the clip.
    QPainterPath letters;
    letters.addText(p, item.font(), item.text());
    Fill(transform_.map(letters).intersected(clip_), pen_.brush());
  }

 private:
  // The pen in device coordinates: a pen of a width scales with the transformation.
  QPen DevicePen() const {
    QPen pen = pen_;
    if (!pen.isCosmetic()) pen.setWidthF(pen.widthF() * std::sqrt(std::abs(transform_.determinant())));
    return pen;
  }

  QBrush DeviceBrush() const {
    QBrush brush = brush_;
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) brush.setTransform(brush.transform() * transform_);
    return brush;
  }

  void Fill(const QPainterPath& device, const QBrush& brush) {
    out_.setPen(Qt::NoPen);
    out_.setBrush(brush);
    out_.drawPath(device);
  }

  // A path in device coordinates, filled when it may be, outlined with the pen.
  void Shape(const QPainterPath& device, bool may_fill) {
    const bool fills = may_fill && brush_.style() != Qt::NoBrush;
    const bool strokes = pen_.style() != Qt::NoPen;
    if (!fills && !strokes) return;
    const QPen pen = DevicePen();
    const double reach = strokes ? std::max(1.0, pen.widthF()) : 0.0;
    const QRectF bounds = device.boundingRect().adjusted(-reach, -reach, reach, reach);
    if (!Clipping() || clip_.contains(bounds)) {
      out_.setPen(strokes ? pen : QPen(Qt::NoPen));
      out_.setBrush(fills ? DeviceBrush() : QBrush(Qt::NoBrush));
      out_.drawPath(device);
      return;
    }
    if (!clip_.intersects(bounds)) return;
    if (fills) Fill(device.intersected(clip_), DeviceBrush());
    if (!strokes) return;
    // The outline falls into the runs of its segments inside the clip (the kit clips to rectangles).
    const QRectF clip = clip_.boundingRect();
    out_.setPen(pen);
    out_.setBrush(Qt::NoBrush);
    for (const QPolygonF& polygon : device.toSubpathPolygons()) {
      QPolygonF piece;
      for (int i = 0; i + 1 < polygon.size(); ++i) {
        QPointF a = polygon[i], b = polygon[i + 1];
        const bool inside = ClipSegment(clip, a, b);
        if (!inside || (!piece.isEmpty() && piece.back() != a)) {
          if (piece.size() > 1) out_.drawPolyline(piece);
          piece.clear();
        }
        if (!inside) continue;
        if (piece.isEmpty()) piece << a;
        piece << b;
      }
      if (piece.size() > 1) out_.drawPolyline(piece);
    }
  }

  // An image or pixmap into the rectangle r from the part source of it, cut to the clip; turned
  // pictures are drawn whole.
  template <class Draw>
  void Picture(const QRectF& r, const QRectF& source, Draw draw) {
    const QRectF to = transform_.mapRect(r);
    if (!Clipping() || transform_.type() > QTransform::TxScale || clip_.contains(to)) {
      out_.setTransform(transform_);
      draw(r, source);
      out_.resetTransform();
      return;
    }
    const QRectF shown = to.intersected(clip_.boundingRect());
    if (shown.isEmpty()) return;
    const double sx = source.width() / to.width(), sy = source.height() / to.height();
    draw(shown, QRectF(source.left() + (shown.left() - to.left()) * sx, source.top() + (shown.top() - to.top()) * sy,
                       shown.width() * sx, shown.height() * sy));
  }

  QPaintDevice* target_;
  QPainter out_;
};

class ClipDevice : public QPaintDevice {
 public:
  explicit ClipDevice(QPaintDevice* target) : target_(target), engine_(target) {}

  QPaintEngine* paintEngine() const override { return const_cast<ClipEngine*>(&engine_); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return target_->width();
      case PdmHeight: return target_->height();
      case PdmWidthMM: return target_->widthMM();
      case PdmHeightMM: return target_->heightMM();
      case PdmNumColors: return target_->colorCount();
      case PdmDepth: return target_->depth();
      case PdmDpiX: return target_->logicalDpiX();
      case PdmDpiY: return target_->logicalDpiY();
      case PdmPhysicalDpiX: return target_->physicalDpiX();
      case PdmPhysicalDpiY: return target_->physicalDpiY();
      case PdmDevicePixelRatio: return static_cast<int>(std::lround(target_->devicePixelRatio()));
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(std::lround(target_->devicePixelRatioF() * devicePixelRatioFScale()));
      default: return QPaintDevice::metric(metric);
    }
  }

 private:
  QPaintDevice* target_;
  ClipEngine engine_;
};

}  // namespace

std::unique_ptr<QPaintDevice> ClippingDevice(QPaintDevice* target) { return std::make_unique<ClipDevice>(target); }

}  // namespace gui::detail
