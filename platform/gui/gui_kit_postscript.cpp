// The kit's PostScript writer: a paint device whose engine turns what a
// QPainter draws into PostScript level 3 (paths filled and stroked in RGB,
// hatching, clipping, images compressed with zlib).

#include "gui_kit_graphics_internal.h"
#include "gui_kit_vector_internal.h"


#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

namespace gui::detail {
namespace {

// A number with two decimals and no trailing zeros.
std::string Number(double value) { return Decimals(value, 2); }

// Bytes in ASCII85, ended by "~>", in lines of 76 characters.
std::string Ascii85(const unsigned char* data, std::size_t size) {
  // Each four bytes form one 32-bit number, written as five digits to base 85, which is enough
  // because 85 to the fifth power exceeds 2 to the 32nd.
  std::string out;
  std::size_t column = 0;
  const auto put = [&](char c) {
    out += c;
    if (++column == 76) {
      out += '\n';
      column = 0;
    }
  };
  for (std::size_t i = 0; i < size; i += 4) {
    const std::size_t n = std::min<std::size_t>(4, size - i);
    unsigned long word = 0;
    // A short last group is filled up with zero bytes and written with one digit more than it has
    // bytes. The single byte 0x41 becomes the word 0x41000000, and only its first two digits,
    // "5l", are put out.
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (k < n ? data[i + k] : 0u);
    // The short form z stands for four zero bytes, so it must not be used for a shorter group: one
    // zero byte at the end is written as "!!".
    if (n == 4 && word == 0) {
      put('z');
      continue;
    }
    char digits[5];
    // The remainders come lowest digit first, so the array is filled from its end.
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + word % 85);
      word /= 85;
    }
    for (std::size_t k = 0; k < n + 1; ++k) put(digits[k]);
  }
  // Appended without put, so that a line break cannot fall between the two characters of the end
  // mark.
  out += "~>\n";
  return out;
}

// Appends each drawing call to the text of the current page. Coordinates arrive with y running
// down, kPostScriptScale units to the point, and leave in points with y running up from the page's
// lower edge. Every drawing stands between gsave and grestore and sets its own clip, colour and
// line, so none depends on what was drawn before it.
class PostScriptEngine : public VectorEngine {
 public:
  // The text stays the device's own; the engine only keeps the pointer, which must remain valid
  // while it draws. The height is in points and is what turns y over.
  void SetPage(std::string* body, double height) {
    body_ = body;
    height_ = height;
  }

  // The transform is applied to the points here, so the page text needs no matrix of its own.
  void drawPath(const QPainterPath& path) override { Paint(transform_.map(path), true); }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    QPainterPath path;
    // The first point is read without a further test, so an empty list has to leave here.
    if (count < 1) return;
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i) path.lineTo(points[i]);
    // A polyline stays open and is never filled; the other modes are closed and can be both filled
    // and outlined.
    if (mode != PolylineMode) path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    Paint(transform_.map(path), mode != PolylineMode);
  }

  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override {
    drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
    // The source rectangle is widened to whole pixels. RGB888 has no alpha channel, so
    // transparency is not carried over.
    const QImage rgb = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) return;
    std::string raw;
    raw.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
    // QImage pads its rows to a multiple of four bytes: five pixels are 15 bytes in a row of 16.
    // Copying row by row leaves the padding out.
    for (int row = 0; row < rgb.height(); ++row)
      raw.append(reinterpret_cast<const char*>(rgb.constScanLine(row)), static_cast<std::size_t>(rgb.width()) * 3);
    uLongf packed_size = compressBound(raw.size());
    std::string packed(packed_size, '\0');
    // On success packed_size shrinks from the upper bound to the real length, which is why the
    // data are written below with it and not with packed.size(). A failure returns before anything
    // is written, so no gsave is left open.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), Z_BEST_COMPRESSION) != Z_OK)
      return;
    const QRectF place = transform_.mapRect(r);
    std::string& out = *body_;
    out += "gsave\n";
    Clip();
    const double x = place.left() / kPostScriptScale;
    // PostScript places the image by its lower left corner: on a page 842 points high, a lower
    // edge 100 points from the top gives y = 742.
    const double y = height_ - place.bottom() / kPostScriptScale;
    const std::string w = std::to_string(rgb.width());
    const std::string h = std::to_string(rgb.height());
    // The image operator paints a unit square, which translate and scale fit to the place. The
    // negative height in ImageMatrix puts the first row at the top. The data are read from the
    // file itself, so they must follow directly after the operator.
    out += Number(x) + " " + Number(y) + " translate " + Number(place.width() / kPostScriptScale) + " " +
           Number(place.height() / kPostScriptScale) + " scale\n/DeviceRGB setcolorspace\n<< /ImageType 1 /Width " +
           w + " /Height " + h + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" + w + " 0 0 -" + h +
           " 0 " + h + "]\n   /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n";
    out += Ascii85(reinterpret_cast<const unsigned char*>(packed.data()), packed_size);
    out += "grestore\n";
  }

 private:
  // The path in PostScript operators, without painting it.
  std::string PathText(const QPainterPath& path) const {
    // Uses the short operators m, l and c that Document defines in the prolog.
    std::string out;
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      const auto point = [&](const QPainterPath::Element& p) {
        return Number(p.x / kPostScriptScale) + " " + Number(height_ - p.y / kPostScriptScale);
      };
      if (e.isMoveTo()) {
        out += point(e) + " m\n";
      } else if (e.isLineTo()) {
        // Qt stores a cubic curve as three elements in a row: the first control point, the second
        // and the end point. All three are taken at once and the two extra ones skipped.
        out += point(e) + " l\n";
      } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
        out += point(e) + " " + point(path.elementAt(i + 1)) + " " + point(path.elementAt(i + 2)) + " c\n";
        i += 2;
      }
    }
    return out;
  }

  // Must follow a gsave of the caller, since a PostScript clip can only shrink until the matching
  // grestore. The closing newpath keeps the clip outline from becoming part of the next path.
  void Clip() {
    if (!Clipping()) return;
    *body_ += "newpath\n" + PathText(clip_) + "clip newpath\n";
  }

  // Qt gives components from 0 to 1, as setrgbcolor wants them. With two decimals, 128 of 255 is
  // written as 0.5.
  static std::string Rgb(const QColor& colour) {
    return Number(colour.redF()) + " " + Number(colour.greenF()) + " " + Number(colour.blueF()) + " setrgbcolor\n";
  }

  // Hatch lines of a pattern brush across the path's bounds, clipped by the path.
  void Hatch(const QPainterPath& path, Qt::BrushStyle style, const std::string& fill) {
    // The argument fill holds a clip operator, not a fill. For an odd-even path the text reads
    // "eoclip clip"; each point inside by the odd-even rule is inside by the winding rule too, so
    // the second clip takes nothing away.
    std::string& out = *body_;
    const QRectF box = path.boundingRect();
    const double step = 3.0 * kPostScriptScale;
    out += "gsave\n" + PathText(path) + fill + "clip newpath 0.3 setlinewidth\n";
    const auto lines = [&](double dx, double dy) {  // lines of direction (dx, dy) through the box
      // Width plus height is at least the diagonal, so lines of this reach cross the box in any
      // direction. For a box of 40 by 20 points the offsets run from -60 to 60 in steps of 3; the
      // clip cuts off what sticks out.
      const double reach = box.width() + box.height();
      for (double t = -reach; t <= reach; t += step) {
        const QPointF start = box.center() + QPointF(-dy, dx) * t;
        const QPointF a = start - QPointF(dx, dy) * reach;
        const QPointF b = start + QPointF(dx, dy) * reach;
        out += Number(a.x() / kPostScriptScale) + " " + Number(height_ - a.y() / kPostScriptScale) + " m " +
               Number(b.x() / kPostScriptScale) + " " + Number(height_ - b.y() / kPostScriptScale) + " l\n";
      }
    };
    // Keeps the diagonal direction at length 1, so that slanted lines stand as far apart as
    // straight ones. With y running down, (d, -d) rises to the right.
    const double d = std::sqrt(0.5);
    if (style == Qt::HorPattern || style == Qt::CrossPattern) lines(1, 0);
    if (style == Qt::VerPattern || style == Qt::CrossPattern) lines(0, 1);
    if (style == Qt::BDiagPattern || style == Qt::DiagCrossPattern) lines(d, -d);
    if (style == Qt::FDiagPattern || style == Qt::DiagCrossPattern) lines(d, d);
    out += "stroke grestore\n";
  }

  // Writes the fill first and the outline after it, so that the line lies on top of the filled
  // area.
  void Paint(const QPainterPath& path, bool fill) {
    if (!body_ || path.isEmpty()) return;
    std::string& out = *body_;
    out += "gsave\n";
    Clip();
    const std::string rule = path.fillRule() == Qt::OddEvenFill ? "eoclip " : "clip ";
    const Qt::BrushStyle style = brush_.style();
    if (fill && style == Qt::SolidPattern) {
      out += Rgb(brush_.color()) + "newpath\n" + PathText(path) + (path.fillRule() == Qt::OddEvenFill ? "eofill\n" : "fill\n");
    } else if (fill && style >= Qt::HorPattern && style <= Qt::DiagCrossPattern) {
      out += Rgb(brush_.color());
      Hatch(path, style, rule);
    }
    if (pen_.style() != Qt::NoPen) {
      const double width = pen_.widthF() / kPostScriptScale;
      std::string dash = "[] 0 setdash\n";
      if (pen_.style() != Qt::SolidLine) {
        dash = "[";
        // Qt gives dash lengths in multiples of the pen width. Lengths 4 and 2 with a 2 point pen
        // become 8 and 4; a pen of width 0 counts as 0.5 here, giving 2 and 1, as dashes of length
        // zero are not allowed.
        for (const qreal length : pen_.dashPattern()) dash += Number(length * std::max(width, 0.5)) + " ";
        dash += "] 0 setdash\n";
      }
      // PostScript's codes are 0 butt, 1 round and 2 square for caps, and 0 miter, 1 round and 2
      // bevel for joins.
      const int cap = pen_.capStyle() == Qt::RoundCap ? 1 : pen_.capStyle() == Qt::SquareCap ? 2 : 0;
      const int join = pen_.joinStyle() == Qt::RoundJoin ? 1 : pen_.joinStyle() == Qt::BevelJoin ? 2 : 0;
      out += Rgb(pen_.color()) + Number(width) + " setlinewidth " + std::to_string(cap) + " setlinecap " +
             std::to_string(join) + " setlinejoin\n" + dash + "newpath\n" + PathText(path) + "stroke\n";
    }
    out += "grestore\n";
  }

  std::string* body_ = nullptr;
  double height_ = 0.0;
};

}  // namespace

// Gives QPainter an engine and collects one text per page; Document later joins them into a file.
// Sizes are kept in points, while the painter works in units finer by kPostScriptScale.
class PostScriptDevice : public QPaintDevice {
 public:
  PostScriptDevice(double width, double height) : width_(width), height_(height) {
    // The first page exists from the start, so the engine has a text to write to before any call
    // of NewPage.
    pages_.emplace_back();
    engine_.SetPage(&pages_.back(), height_);
  }

  // Qt asks for the engine through a const method but draws with it, hence the cast. The engine is
  // a member and lives as long as the device.
  QPaintEngine* paintEngine() const override { return const_cast<PostScriptEngine*>(&engine_); }

  void NewPage() {
    pages_.emplace_back();
    engine_.SetPage(&pages_.back(), height_);
  }

  // The box is in PostScript points with y running up, so its top(), the smaller y, is written as
  // the lower edge.
  std::string Document(const QRectF& box, const std::string& title) const {
    std::string out = "%!PS-Adobe-3.0\n%%Title: " + title + "\n%%Creator: Quarvel suite GUI layer\n";
    // Rounded outwards so that the whole-number box holds the exact one: 10.2 20.7 99.1 150.5
    // becomes 10 20 100 151.
    out += "%%BoundingBox: " + std::to_string(static_cast<int>(std::floor(box.left()))) + " " +
           std::to_string(static_cast<int>(std::floor(box.top()))) + " " +
           std::to_string(static_cast<int>(std::ceil(box.right()))) + " " +
           std::to_string(static_cast<int>(std::ceil(box.bottom()))) + "\n";
    out += "%%HiResBoundingBox: " + Number(box.left()) + " " + Number(box.top()) + " " + Number(box.right()) + " " +
           Number(box.bottom()) + "\n";
    out += "%%LanguageLevel: 3\n%%Pages: " + std::to_string(pages_.size()) + "\n%%PageOrder: Ascend\n%%EndComments\n";
    out += "%%BeginProlog\n/m {moveto} bind def\n/l {lineto} bind def\n/c {curveto} bind def\n%%EndProlog\n";
    out += "%%BeginSetup\n<< /PageSize [" + Number(width_) + " " + Number(height_) + "] >> setpagedevice\n%%EndSetup\n";
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      // The save and restore around each page keep its graphics state from reaching the next.
      out += "%%Page: " + number + " " + number + "\nsave\n" + pages_[i] + "restore\nshowpage\n";
    }
    out += "%%Trailer\n%%EOF\n";
    return out;
  }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    // 72 points make 25.4 millimetres, so this is the number of painter units in one millimetre.
    constexpr double kUnitsPerMillimetre = kPostScriptScale * 72.0 / 25.4;
    const auto known = VectorMetric(metric, width_ * kPostScriptScale, height_ * kPostScriptScale, kUnitsPerMillimetre);
    return known ? *known : QPaintDevice::metric(metric);
  }

 private:
  double width_;
  double height_;
  std::deque<std::string> pages_;  // kept in place: the engine writes into the last
  PostScriptEngine engine_;
};

// The caller owns the device and gives it back through DeletePostScript, after any QPainter on it
// has ended.
PostScriptDevice* NewPostScript(double width, double height) { return new PostScriptDevice(width, height); }
QPaintDevice* PaintDevice(PostScriptDevice* device) { return device; }
void NewPage(PostScriptDevice* device) { device->NewPage(); }
std::string Document(PostScriptDevice* device, const QRectF& bounding_box, const std::string& title) {
  return device->Document(bounding_box, title);
}
void DeletePostScript(PostScriptDevice* device) { delete device; }

}  // namespace gui::detail
