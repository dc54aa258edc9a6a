#pragma once
// What the graphics sources of the kit share: the drawing settings, the
// surfaces a drawing goes to (the current target and the hard copy's page)
// and their mapping from user units to device coordinates.

#include "gui_kit.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <string>

class QPaintDevice;

namespace gui::detail {

// ---------------------------------------------------------------- settings (gui_kit_graphics.cpp)

// A rectangle of two corners, (x1, y1) lower left and (x2, y2) upper right.
struct Corners {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 1.0;
  double y2 = 1.0;
};

// The kit's drawing settings.
struct GraphicsSettings {
  Corners area;                  // fractions of the target
  Corners units;                 // user units across the area
  int model = ColourRgb;
  QColor colour = Qt::black;
  double line_width = 1.0;
  int line_type = LineSolid;
  int fill = FillOutline;
  int density = 3;
  int angle = HatchUp;
  int mode = PlotNormal;
  int family = FontCourier;
  int style = 0;
  double char_width = 0.013333;  // fractions of the area
  double char_height = 0.04;
  char justify = 'L';
  double rotation = 0.0;
  double pen_x = 0.0;
  double pen_y = 0.0;
  double arrow_size = 0.015;
};

GraphicsSettings& Settings();

// The colour of a colour number in the current model.
QColor KitColour(int number);

// The background colour (palette entry 0).
QColor Background();

// ---------------------------------------------------------------- surfaces

// One device a drawing goes to: its painter, the rectangle that stands for the whole target in
// device coordinates, the device's scale of pixel sizes (1 on a window, more on paper) and, on a
// picture of pixels, the pixels of the screen per device coordinate (the screen's scale factor).
class Surface {
 public:
  Surface(QPainter& painter, QRectF whole, double pixel, bool raster, double screen_pixels = 1.0)
      : painter_(painter), whole_(whole), pixel_(pixel), raster_(raster), screen_pixels_(screen_pixels) {}

  QPainter& Painter() const { return painter_; }
  double Pixel() const { return pixel_; }
  bool Raster() const { return raster_; }
  QRectF Whole() const { return whole_; }
  double ScreenPixels() const { return screen_pixels_; }
  // A point of a line drawn with the pen moved onto the screen's pixel grid, so that a horizontal
  // or vertical line covers whole pixels, as it does drawn without antialiasing; unchanged on paper.
  QPointF Snap(QPointF point, const QPen& pen) const;

  // A rectangle of fractions of the whole in device coordinates.
  QRectF Fractions(const Corners& f) const;
  // The graphics area in device coordinates.
  QRectF Area() const { return Fractions(Settings().area); }
  // A point of user units within a rectangle of the device that carries the units.
  static QPointF Map(QRectF rect, const Corners& units, double x, double y);
  // A point of the graphics units.
  QPointF Map(double x, double y) const { return Map(Area(), Settings().units, x, y); }
  // A length of x units in device coordinates.
  double LengthX(double dx) const;

  // The kit's font at the current family, style and character size, on this device.
  QFont Font() const;
  // The pen of lines in the current colour, width and type; the brush of the fill style.
  QPen Pen() const;
  QPen Pen(const QColor& colour, int line_type) const;
  QBrush Brush() const;
  QBrush Brush(const QColor& colour, int fill) const;
  // Writes a text at a device point with the current justification and rotation.
  void Text(QPointF anchor, const std::string& text, char justify, double rotation) const;
  // Draws a marker centred at a device point, half as wide as size.
  void Marker(QPointF at, int marker, double size, const QColor& colour, bool filled) const;
  // Draws the same marker centred at every device point of a data set.
  void Markers(std::span<const QPointF> at, int marker, double size, const QColor& colour, bool filled) const;

 private:
  QPainter& painter_;
  QRectF whole_;
  double pixel_;
  bool raster_;
  double screen_pixels_;
};

// Runs paint on every surface the drawing goes to, clipped to the graphics area (clip false: to the
// whole target); the painter is set for the plot mode: antialiased, or without antialiasing for
// exclusive-or drawing. What paint changes of the painter's state lasts for this drawing only.
void Draw(const std::function<void(const Surface&)>& paint, bool clip = true);

// The picture of the current target, with everything drawn so far; nullptr when there is none.
QImage* TargetImage();

// Ends the drawing of primitives on one painter (they follow one another on the current target's
// picture until the target changes, the picture is read, or Qt's event loop runs) and shows on the
// screen at once what a window or picture field was given meanwhile.
void FlushDrawing();

// Makes a window the drawing target when the target is a window (WindowSelect).
void FollowWindow(int handle);

// The position of a fraction (fx, fy) of a window (y upward) in the graphics units it was last
// drawn in.
QPointF WindowUnits(int handle, double fx, double fy);

// Forgets which bitmaps were drawn on during a hard copy (at its start).
void ForgetHardcopyDrawing();

// Forgets bitmaps, targets and settings (WKitShutdown).
void ResetGraphics();

// ---------------------------------------------------------------- hard copy (gui_kit_hardcopy.cpp)

// The page of the running hard copy as a surface for paint; false when none runs.
bool DrawOnHardcopy(const std::function<void(const Surface&)>& paint);

// Whether a hard copy runs.
bool HardcopyRunning();

// Ends a running hard copy without writing it, and forgets the settings (WKitShutdown).
void ResetHardcopy();

// Makes printing go to a PDF file instead of a printer (for tests; blank: the printer).
void SetPrinterFile(const std::string& filename);

// ---------------------------------------------------------------- PostScript (gui_kit_postscript.cpp)

// A paint device that writes PostScript pages of width by height points: device coordinates are
// tenths of a point from the top left corner.
class PostScriptDevice;
PostScriptDevice* NewPostScript(double width, double height);
QPaintDevice* PaintDevice(PostScriptDevice* device);
// Ends the page drawn so far and starts a new one.
void NewPage(PostScriptDevice* device);
// The whole document; the bounding box is the rectangle whose left() and top() are the lower left
// corner and right() and bottom() the upper right, in points from the page's lower left corner.
std::string Document(PostScriptDevice* device, const QRectF& bounding_box, const std::string& title);
void DeletePostScript(PostScriptDevice* device);

// Tenths of a point per point of the PostScript device.
constexpr double kPostScriptScale = 10.0;

// ---------------------------------------------------------------- DXF (gui_kit_dxf.cpp)

// A paint device that writes a DXF drawing of width by height millimetres: device coordinates are
// hundredths of a millimetre from the top left corner.
class DxfDevice;
DxfDevice* NewDxf(double width, double height);
QPaintDevice* PaintDevice(DxfDevice* device);
// The whole drawing.
std::string DxfDocument(const DxfDevice* device);
void DeleteDxf(DxfDevice* device);

// Hundredths of a millimetre per millimetre of the DXF device.
constexpr double kDxfScale = 100.0;

// The colours of the DXF colour numbers 0..255 as 0xRRGGBB (gui_kit_dxf_colours.cpp, generated).
extern const std::array<std::uint32_t, 256> kDxfColours;

// ---------------------------------------------------------------- clipping (gui_kit_clip.cpp)

// A paint device that draws on target and cuts what it draws to the painter's clip itself, for a
// target whose paint engine does not clip; the target outlives it.
std::unique_ptr<QPaintDevice> ClippingDevice(QPaintDevice* target);

// ---------------------------------------------------------------- presentation (gui_kit_presentation.cpp)

// The contour segments of a regular grid at a level, each (x1, y1, x2, y2) in the units that
// the grid spans (marching squares with linear interpolation along the cell edges); cells with a
// corner holding the missing value have none.
std::vector<std::array<double, 4>> ContourSegments(std::span<const float> z, int nx, int ny, const Corners& units,
                                                   double level, std::optional<float> missing = std::nullopt);

// Forgets the plot and its settings (WKitShutdown).
void ResetPresentation();

}  // namespace gui::detail
