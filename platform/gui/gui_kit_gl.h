#pragma once
// The kit's OpenGL canvas: windows, dialog fields and off-screen bitmaps as
// targets of a program's own OpenGL drawing, and solid text drawn with
// OpenGL.
//
// A program draws with OpenGL and GLU itself (<GL/gl.h>, <GL/glu.h>; the kit
// links both) into the target it has selected with WglSelect, and shows what
// it drew with WglSwapBuffers. Every target draws through one OpenGL context
// of the program, so display lists, the matrix stacks, lights, materials and
// every other setting made once hold on every target, also on a target
// selected again after WglRelease. The context is an OpenGL compatibility
// context: fixed-function drawing, display lists and GLU quadrics work.
//
// Each target is double-buffered: drawing goes into a hidden picture of the
// target's size (with a depth buffer; a program leaves the draw and read
// buffers as they are), and WglSwapBuffers makes that picture the one shown.
// The picture of a window or field has 4 samples a pixel where the context
// offers them (edges come out smooth; GL_MULTISAMPLE is on by default), that
// of a bitmap one, so that its pixels are exactly what was drawn.
// A window or field shows a canvas over its whole client area or field,
// black until the first swap; a new bitmap is white. A canvas reports the
// mouse, when those messages are accepted: MsgMouseDown (also for the wheel),
// MsgMouseUp and MsgMouseMove with value3 and value4 = the pointer in pixels
// from the canvas's top-left corner (y downwards); on a window win = the
// window and gx, gy in the graphics units the window was last drawn in, as
// without a canvas; on a field win = the dialog, value2 = the field, and gx,
// gy = 0..1 across the canvas (y upwards).
//
// On a desktop the canvases are Qt OpenGL widgets; without a display (Qt's
// offscreen platform) the context is an EGL surfaceless one and the
// canvases show the picture read back after each swap.

#include <string>

namespace gui {

// ---------------------------------------------------------------- types

// Kinds of targets of WglSelect.
enum GlTarget : int {
  GlWindow = 1,       // a window or pane: handle
  GlDialogField = 2,  // a field of a loaded dialog: handle = dialog number, and the field
  GlBitmap = 3,       // an off-screen bitmap of WglBitmapCreate: handle
};

// Items of WglQuery.
enum GlItem : int {
  GlWidth = 1,        // pixels of the selected target
  GlHeight = 2,
};

// Error codes of the canvas, reported through WKitLastError.
enum GlError : int {
  ErrNoOpenGL = 30,   // OpenGL could not be started on this system
  ErrNoGlTarget = 31, // no window, field or bitmap of that handle; or no target is selected
};

// Font families of WglTextFont.
enum GlFontFamily : int {
  GlFontFixed = 101,  // fixed pitch, as Courier
  GlFontSans = 102,   // sans serif, as Helvetica
  GlFontSerif = 103,  // serif, as Times
  GlFontSymbol = 104, // Greek letters and signs
};

// ---------------------------------------------------------------- targets

// Makes a window, pane, dialog field or bitmap the target of the program's OpenGL drawing, putting
// a canvas on a window or field that has none (in place of what the window showed), and sets the
// viewport to the whole target. The target's picture takes the size its canvas has now; a size
// change clears it. Without such a target (ErrNoGlTarget) or OpenGL (ErrNoOpenGL) the selection
// stays as it was.
void WglSelect(int target, int handle, int field = 0);

// Ends drawing into the selected target; its canvas keeps showing its picture. OpenGL calls that
// follow reach no target until the next WglSelect.
void WglRelease();

// Shows what was drawn into the selected target since the last swap (ErrNoGlTarget when none is
// selected).
void WglSwapBuffers();

// Size of the selected target: a GlItem; 0 when none is selected.
int WglQuery(int item);

// ---------------------------------------------------------------- bitmaps

// Creates an off-screen bitmap of width by height pixels for OpenGL drawing and returns its handle
// (from 1); 0 with ErrNoOpenGL when OpenGL cannot be started, or ErrOutOfRange when the size is not
// positive.
int WglBitmapCreate(int width, int height);

// Writes the bitmap's picture (what was drawn into it) to an image file in the format of the name's
// extension (bmp, png, jpg, ppm, ...), BMP when the extension names none; false when it fails.
bool WglBitmapSave(int handle, const std::string& filename);

// Destroys a bitmap; a selected one is released first.
void WglBitmapDestroy(int handle);

// ---------------------------------------------------------------- text

// Chooses the font of WglTextString: a GlFontFamily (others: sans serif), and the thickness of
// its characters along z in units of the font's size (0: flat letters).
void WglTextFont(int family, double thickness);

// Draws a text as solid letters in the current colour, lit by the current lights when lighting is
// on: starting at the origin of the current model-view matrix, on the base line along x, upwards
// along y and rising from z = 0 to z = thickness; the font's size (its em) is 1 unit. Drawing
// into a display list that is being compiled puts the letters into it.
void WglTextString(const std::string& text);

}  // namespace gui
