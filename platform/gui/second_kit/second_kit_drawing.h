#pragma once
// The second kit's drawing: fonts, drawing in window fractions on windows,
// bitmaps and the printer, bitmaps saved as BMP files, printing to PDF.
//
// Drawing calls take a target: a window (whose drawing the kit records and
// replays whenever the window is shown again), a bitmap's drawing record or
// a printer record. Coordinates are fractions of the target (0 to 1 across,
// y downward); pen widths are fractions of its width or pixels. A window
// shows either its paint routine or its recording: start_autopaint begins a
// new recording, restart_autopaint adds to the last one, and direct drawing
// adds at once to what the window shows. Each target has a current pen,
// brush, font and pen position.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace second_kit {

// ---------------------------------------------------------------- types

// A font: face, size in points, attributes and the angle of its texts in degrees, counter-clockwise.
struct FontData {
  std::string face = {};
  int points = 10;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool bold = false;
  double angle = 0.0;
};

// Line styles of pens.
enum PenStyle : int {
  PenSolid = 0,
  PenDash = 1,
  PenDot = 2,
};

// A vertex of a polygon or polyline, in fractions of the target.
struct Vertex {
  double x = 0.0;
  double y = 0.0;
};

// A printer: the PDF file it writes (blank: asked for at start_print) and its orientation.
struct PrinterRecord {
  std::string file = {};
  bool landscape = false;
  int target = 0;            // kit: the drawing target while printing
  std::string path = {};     // kit: the file the page goes to, once chosen
  std::string error = {};    // kit: why the file could not be written, after end_print
};

// ---------------------------------------------------------------- fonts

// A font and its handle (never 0); points 0 is the kit's default size.
int select_font(const std::string& face, int points = 10, bool italic = false, bool underline = false,
                bool strikeout = false, bool bold = false, double angle = 0.0);

// The description of a font; the kit's default font for handles it does not know.
FontData get_font_data(int font);

// Makes a font current in a target and returns its handle.
int new_font(int target, const FontData& font);

// ---------------------------------------------------------------- recorded and direct drawing

// Begins a new recording of a window's drawing, which replaces its paint routine; returns the
// target to draw on.
int start_autopaint(int window);
// Adds to the window's last recording; returns the target.
int restart_autopaint(int window);
// Ends the recording and shows it.
void end_autopaint(int target);

// Draws at once on a window, adding to what it shows; returns the target.
int start_direct_draw(int window);
void end_direct_draw(int target);

// ---------------------------------------------------------------- pens, brushes, shapes, texts

// Makes a pen current: colour (absent: black), style, width as a fraction of the target's width
// or in pixels (absent: 1 pixel).
void new_pen(int target, std::optional<int> colour = std::nullopt, int style = PenSolid,
             std::optional<double> width = std::nullopt, std::optional<int> pixels = std::nullopt);

// Makes a solid brush of the colour current; it fills rectangles, circles and polygons.
void new_brush(int target, int colour);

// Draws from the "from" point (absent coordinates: the pen's position) to the "to" point, where
// the pen then stands; a line of no length is a dot.
void draw_line(int target, double x_to, double y_to, std::optional<double> x_from = std::nullopt,
               std::optional<double> y_from = std::nullopt);

// Draws a filled rectangle; an absent x2 makes it square on the target.
void draw_rectangle(int target, double x1, double y1, std::optional<double> x2, double y2);

// Draws a filled circle of a radius in fractions of the target's width.
void draw_circle(int target, double x, double y, double radius);

// Draws the first count vertices as a filled polygon, or as a line through them.
void draw_polygon(int target, const std::vector<Vertex>& vertices, int count);
void draw_polyline(int target, const std::vector<Vertex>& vertices, int count);

// Writes a text with its top-left corner at x, y in a colour (absent: black) on a background
// (-1: transparent), in a font (0: the target's current font), turned by the font's angle.
void write_text(int target, const std::string& text, double x, double y,
                std::optional<int> colour = std::nullopt, int background = -1, int font = 0);

// The width of a text in the target's current font, as a fraction of the target's width.
double get_text_extent(int target, const std::string& text);
// The width and height of the box that a text in the target's current font covers once turned
// by the font's angle, as fractions of the target's width and height.
std::pair<double, double> get_text_box(int target, const std::string& text);

// ---------------------------------------------------------------- bitmaps

// A white bitmap of width x height pixels; its handle, 0 when the size is not positive.
int create_bitmap(int width, int height);

// Directs drawing on the target record into the bitmap, until end_bitmap_draw.
void start_bitmap_draw(int bitmap, int& record);
void end_bitmap_draw(int record);

// A device-independent copy of the bitmap; its handle, 0 for an unknown bitmap.
int bitmap_to_dib(int bitmap);

// Writes the copy as a BMP file; 0 on failure.
int save_dib(int dib, const std::string& file);

// The bytes of the copy as a BMP file; empty for an unknown copy.
std::string dib_bmp_bytes(int dib);

// Releases a copy.
void free_global(int dib);

// ---------------------------------------------------------------- printing

// Opens the printer: a PDF file, asked for when the record names none; the printer's target goes
// into the record; the page is made in memory, the file written at end_print. Returns 0 when the
// user cancelled (or, with the reason in the record's error, the page cannot be started).
int start_print(PrinterRecord& printer);

// Ends the page and puts the file in place whole; 0, with the reason in the record's error, when
// it cannot be written (an earlier file of that name is then kept).
int end_print(PrinterRecord& printer);

}  // namespace second_kit
