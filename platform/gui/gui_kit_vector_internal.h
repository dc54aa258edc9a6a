#pragma once
// What the kit's own vector writers (PostScript, DXF) and its clipping device
// share: a paint engine that follows the painter's transformation, pen, brush
// and clip, the cutting of a segment to a rectangle, and the metrics of their
// devices.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace gui::detail {

// A number with up to `places` decimals, no trailing zeros and no "-0".
inline std::string Decimals(double value, int places) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", places, std::abs(value) < 0.5 * std::pow(10.0, -places) ? 0.0 : value);
  std::string s = text;
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The part of the segment a-b inside the rectangle (Liang and Barsky); false when none is.
inline bool ClipSegment(const QRectF& r, QPointF& a, QPointF& b) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = start + t0 * QPointF(dx, dy);
  b = start + t1 * QPointF(dx, dy);
  return true;
}

// A paint engine that keeps the painter's state in device coordinates for the drawing calls of
// the writer built on it.
class VectorEngine : public QPaintEngine {
 public:
  VectorEngine() : QPaintEngine(AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyTransform) transform_ = state.transform();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    if (flags & DirtyClipEnabled) clip_enabled_ = state.isClipEnabled();
    if (flags & (DirtyClipPath | DirtyClipRegion)) {
      QPainterPath clip;
      if (flags & DirtyClipPath) clip = state.clipPath();
      else clip.addRegion(state.clipRegion());
      clip = transform_.map(clip);
      switch (state.clipOperation()) {
        case Qt::NoClip: clip_ = {}; clipped_ = false; break;
        case Qt::IntersectClip: clip_ = clipped_ ? clip_.intersected(clip) : clip; clipped_ = true; break;
        default: clip_ = clip; clipped_ = true; break;
      }
      clip_enabled_ = clipped_;
    }
  }

 protected:
  // Whether drawing is clipped, to clip_ in device coordinates.
  bool Clipping() const { return clip_enabled_ && clipped_; }

  QTransform transform_;
  QPen pen_;
  QBrush brush_;
  QPainterPath clip_;

 private:
  bool clipped_ = false;
  bool clip_enabled_ = false;
};

// The metrics of a device of width by height device units, units_per_mm of them a millimetre;
// nothing for the metrics it leaves to QPaintDevice.
inline std::optional<int> VectorMetric(QPaintDevice::PaintDeviceMetric metric, double width, double height,
                                       double units_per_mm) {
  switch (metric) {
    case QPaintDevice::PdmWidth: return static_cast<int>(std::lround(width));
    case QPaintDevice::PdmHeight: return static_cast<int>(std::lround(height));
    case QPaintDevice::PdmWidthMM: return static_cast<int>(std::lround(width / units_per_mm));
    case QPaintDevice::PdmHeightMM: return static_cast<int>(std::lround(height / units_per_mm));
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY: return static_cast<int>(std::lround(25.4 * units_per_mm));
    case QPaintDevice::PdmDepth: return 24;
    case QPaintDevice::PdmNumColors: return 16777216;
    case QPaintDevice::PdmDevicePixelRatio: return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return std::nullopt;
  }
}

}  // namespace gui::detail
