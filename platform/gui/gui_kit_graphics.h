#pragma once
// The kit's two-dimensional graphics: drawing on a window, an off-screen
// bitmap or a dialog's picture field in user units, bitmaps and image files.
//
// One drawing target is current (IGrSelect; WindowSelect makes the selected
// window the target too). The graphics area is a rectangle of the target
// given in fractions of its size, (0, 0) at the lower left corner and (1, 1)
// at the upper right; the graphics units are the user coordinates that run
// across that area, y upward. Everything drawn is clipped to the graphics
// area. The settings (area, units, colour, line, fill, text and plot mode)
// belong to the kit, not to a target: they stay when another target is
// selected. A window remembers the area and units that were current while it
// was the target, and reports mouse positions in them (MessageRecord gx, gy).
//
// Normal drawing is antialiased; a line along an axis still covers whole
// pixels, as a filled shape whose edges lie on pixel boundaries covers just
// the pixels inside them. Exclusive-or drawing is not antialiased, so that the
// same figure drawn twice gives back the picture as it was, byte for byte.
// Between the start and the end of a hard copy (gui_kit_hardcopy.h)
// everything drawn goes to the hard copy as well as to the current target.
//
// Pictures of windows, bitmaps and picture fields hold the pixels of the
// screen: at a screen scale factor of 1.5, 1.5 by 1.5 of them for each pixel
// of a window, while sizes and positions in pixels are a window's pixels, as
// WindowQuery counts them.
//
// What is drawn on a window or picture field is on the screen at once when
// the drawing target changes, when a bitmap or image is put onto it, when a
// line is written to an editor, when the program waits for a message, and
// whenever Qt's event loop runs, so that a program that computes for long
// without returning to its loop still shows what it put onto its windows.
// Primitives drawn one after another in between go onto the picture together,
// and IGrJoin and IGrLineTo lines that each start where the last one ended,
// in the same colour, line, mode, area and units, form one polyline.
//
// Colours are colour numbers: in the 24-bit colour model (the default) red +
// 256 green + 65536 blue, in the 8-bit model an entry of the kit's palette of
// 256 colours. Palette entry 0 is the background colour that IGrAreaClear
// paints, white at start-up.

#include <span>
#include <string>

namespace gui {

// ---------------------------------------------------------------- types

// Kinds of drawing targets of IGrSelect.
enum DrawTarget : int {
  DrawWin = 1,      // a window or pane by its handle (0 the main window) that shows no dialog or
                    // editor; it keeps its pixels (a larger window shows more background)
  DrawBitmap = 2,   // an off-screen bitmap by its handle
  DrawField = 3,    // a picture field of the current dialog by its number
};

// Colour models of IGrColourModel.
enum ColourModel : int {
  ColourPalette = 8,   // colour numbers are palette entries 0..255
  ColourRgb = 24,      // colour numbers are red + 256 green + 65536 blue
};

// Line types of IGrLineType.
enum LineType : int {
  LineSolid = 0,
  LineDotted = 1,
  LineDashed = 2,
  LineDotDash = 3,
  LineDotDotDash = 4,
};

// Fill styles of IGrFillPattern; other styles draw outlines.
enum FillStyle : int {
  FillOutline = 0,
  FillHatched = 2,        // parallel lines at the density and angle given
  FillCrossHatched = 3,
  FillSolid = 4,
};

// Hatch densities (1 sparse .. 4 dense) and angles of IGrFillPattern.
enum HatchAngle : int {
  HatchUp = 1,            // lines rising to the right
  HatchDown = 2,
  HatchHorizontal = 3,
  HatchVertical = 4,
};

// Plot modes of IGrPlotMode.
enum PlotMode : int {
  PlotNormal = 'N',
  PlotXor = 'E',          // exclusive-or of the colour with the picture
};

// Font families of WGrTextFont; others are the first.
enum FontFamily : int {
  FontCourier = 101,      // fixed pitch
  FontHelvetica = 102,
  FontTimes = 103,
  FontSymbol = 104,
};

// Style flags of WGrTextFont (bits, combined by adding them).
enum FontStyle : int {
  FontBold = 1,
  FontItalic = 2,
  FontUnderline = 4,
  FontOpaque = 8,         // the text stands on a box of the background colour
};

// Marker shapes of IGrMarker, drawn at the current character size; numbers past 15 take the
// shape of their number modulo 16, and 221 to 227 (the programs' custom markers) are the circle,
// square, triangle, inverted triangle, diamond, star and cross. Shapes fill when the fill style
// is FillSolid.
enum MarkerShape : int {
  MarkerDot = 0,
  MarkerPlus = 1,
  MarkerCross = 2,
  MarkerStar = 3,
  MarkerSquare = 4,
  MarkerCircle = 5,
  MarkerTriangle = 6,
  MarkerDiamond = 7,
  MarkerInvertedTriangle = 8,
};

// ---------------------------------------------------------------- target, area and units

// Makes a window, bitmap or picture field the drawing target; an unknown one sets ErrNoTarget.
// A window becomes the selected window as well.
void IGrSelect(int kind, int id);

// Sets the graphics area in fractions of the target, (0, 0) lower left to (1, 1) upper right.
void IGrArea(double x1, double y1, double x2, double y2);

// Sets the graphics units: (x1, y1) at the lower left corner of the area, (x2, y2) at the upper
// right; equal limits on an axis are refused and leave that axis as it was.
void IGrUnits(double x1, double y1, double x2, double y2);

// Paints the graphics area with the background colour (palette entry 0).
void IGrAreaClear();

// The size of the current target in pixels: item 1 the width, 2 the height; 0 without one.
int InfoGraphicsTarget(int item);

// ---------------------------------------------------------------- colours and styles

// Chooses the colour model (a ColourModel; others are refused).
void IGrColourModel(int model);

// Sets the current colour by name: Black, White, Red, Green, Blue, Yellow, Magenta, Cyan,
// Grey (Gray), Orange, Brown, Pink, Purple; case and trailing blanks do not matter; other
// names leave the colour as it was.
void IGrColour(const std::string& name);

// Sets the current colour by number in the current colour model.
void IGrColourN(int colour);

// Sets a palette entry from its red, green and blue parts (0..255); entry 0 is the background.
void IGrPaletteRGB(int entry, int red, int green, int blue);

// The colour number red + 256 green + 65536 blue of three parts, each clamped to 0..255.
int WRGB(int red, int green, int blue);

// Sets the line width in pixels of a window (points on paper are scaled to match); below 1 is 1.
void IGrLineWidth(double width);

// Sets the LineType of lines and outlines.
void IGrLineType(int type);

// Sets the FillStyle of rectangles, ellipses, polygons and markers, with the density (1..4)
// and HatchAngle of hatching.
void IGrFillPattern(int style, int density = 3, int angle = HatchUp);

// Sets the PlotMode ('N' or 'E'; others are normal).
void IGrPlotMode(int mode);

// ---------------------------------------------------------------- lines and shapes

// Moves the pen to a point without drawing.
void IGrMoveTo(double x, double y);

// Draws a line from the pen to a point and moves the pen there.
void IGrLineTo(double x, double y);

// Draws a line between two points and leaves the pen at the second.
void IGrJoin(double x1, double y1, double x2, double y2);

// Draws the line through the points in order (the shorter array decides their number).
void IGrPolyLine(std::span<const double> x, std::span<const double> y);
void IGrPolyLine(std::span<const float> x, std::span<const float> y);

// Draws the closed polygon through the points in the fill style.
void IGrPolygonSimple(std::span<const double> x, std::span<const double> y);
void IGrPolygonSimple(std::span<const float> x, std::span<const float> y);

// Draws a rectangle between two corners in the fill style.
void IGrRectangle(double x1, double y1, double x2, double y2);

// Draws an ellipse centred at (x, y) whose horizontal half-axis is radius in x units and whose
// vertical half-axis is ratio times that on the target; ratio 1 is a circle on the target.
void IGrEllipse(double x, double y, double radius, double ratio = 1.0);

// Draws a circle of the radius in x units (IGrEllipse with ratio 1).
void IGrCircle(double x, double y, double radius);

// Sets one pixel at a point in the current colour.
void IGrPoint(double x, double y);

// Draws a marker of a MarkerShape centred at a point, as large as the current character height.
void IGrMarker(double x, double y, int marker);

// Sets the head of arrows to size times the width of the graphics area.
void IGrArrowSize(double size);

// Draws an arrow from (x1, y1) to (x2, y2) with its head at the second point: type 1 an open
// head, any other type a filled head.
void IGrArrow(double x1, double y1, double x2, double y2, int type = 1);

// ---------------------------------------------------------------- text

// Sets the font family, FontStyle flags and character size: width and height of one character
// in fractions of the graphics area's width and height (0 keeps the size as it was). A width
// narrower than the font's own for the height makes the text smaller, never squeezed.
void WGrTextFont(int family, int style = 0, double width = 0.0, double height = 0.0);

// Sets the character size alone, as WGrTextFont does.
void IGrCharSize(double width, double height);

// Aligns texts on their anchor point: 'L' left end, 'C' centre, 'R' right end; the anchor
// lies half a character height above the foot of the characters.
void IGrCharJustify(char justify);

// Turns texts by an angle in degrees, counterclockwise on the target.
void IGrCharRotate(double angle);

// Writes a text (its trailing blanks dropped) at an anchor point in the current colour.
void IGrCharOut(double x, double y, const std::string& text);

// The length of a text (its trailing blanks dropped) in x units at the current font and size.
double IGrCharLength(const std::string& text);

// ---------------------------------------------------------------- bitmaps and images

// Creates an off-screen bitmap of width by height pixels of a window (holding the screen's
// pixels), painted with the background colour; handle receives its number (from 1). Sizes below
// 1 are 1.
void WBitmapCreate(int& handle, int width, int height);

// Destroys a bitmap; unknown handles, 0 and below are ignored.
void WBitmapDestroy(int handle);

// Copies a bitmap onto the current target with its top left corner at pixel (x, y) of the
// target (of a hard copy: the whole page, as it fills the window).
void WBitmapPut(int handle, int x = 0, int y = 0);

// Copies the current target's picture into a new bitmap; handle receives its number.
void WBitmapGet(int& handle);

// Writes a bitmap as an image file: BMP for a name ending in ".bmp", otherwise PNG.
void WBitmapSave(int handle, const std::string& filename);

// Draws an image file (PNG, BMP, JPEG, ...) into the graphics area of the current target,
// scaled to fit and centred, its proportions kept unless stretch; a picture field shows it.
// A file that cannot be read sets ErrNoFile and draws nothing.
void IGrLoadImage(const std::string& filename, bool stretch = false);

// Writes the current target's picture as an image file, as WBitmapSave does.
void IGrSaveImage(const std::string& filename);

// ---------------------------------------------------------------- clipboard

// Puts a text (trailing blanks dropped) on the system clipboard.
void WClipboardPutText(const std::string& text);

// The text on the system clipboard; empty when it holds none.
void WClipboardGetText(std::string& text);

// Puts a bitmap's picture on the system clipboard.
void WClipboardPutBitmap(int handle);

}  // namespace gui
