#pragma once
// What the sources of the kit's OpenGL canvas and 3-D model share among
// themselves and with the test helpers. Free of OpenGL headers, so that Qt's
// OpenGL classes and the system's OpenGL headers stay in separate sources.

#include "gui_kit_3d.h"
#include "gui_kit_gl.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace gui::detail {

// ---------------------------------------------------------------- the drawing context (gui_kit_gl.cpp)

// The one OpenGL context through which every target is drawn.
class DrawingContext {
 public:
  virtual ~DrawingContext() = default;
  // Makes the context current on this thread (cheap when it already is); false when it cannot.
  virtual bool MakeCurrent() = 0;
  virtual void DoneCurrent() = 0;
  // Whether the canvases are OpenGL widgets that draw the context's textures (a desktop), rather
  // than widgets showing the pictures read back.
  virtual bool Desktop() const = 0;
};

// The context on an EGL surfaceless display; nullptr when the system has none.
std::unique_ptr<DrawingContext> MakeEglContext();

// Makes the drawing context current again with the selected target bound, after Qt has drawn with
// a context of its own; nothing when no target is selected.
void RestoreDrawing();

// Makes the drawing context current with the selected target bound, as RestoreDrawing; false (with
// ErrNoGlTarget) when no target is selected.
bool DrawingOnTarget();

// Makes the kit's OpenGL state (targets, context, 3-D model and view, text font) start afresh when
// the application ends; called on first use in each application.
void ResetAtShutdown();

// Gives the selected window or field target pictures of its canvas's present size (cleared when
// the size changed), and binds it.
void FitSelected();

// Runs paint with a hidden white picture of width by height pixels bound and its viewport set,
// and returns what it drew; the selected target is bound again after. Null without OpenGL.
QImage RenderOffscreen(int width, int height, const std::function<void()>& paint);

// A number that changes whenever the drawing context is made anew, so that display lists kept for
// an older one are known to be gone.
int DrawingGeneration();

// Which back end draws: "desktop", "egl", or "" before the first target.
std::string GlBackEnd();

// The picture drawn into a target so far (the hidden one, read back); null when there is no such
// target.
QImage TargetPicture(int target, int handle, int field);

// The canvas widget of a window or field target; nullptr when it has none.
QWidget* TargetCanvas(int target, int handle, int field);

// Samples a pixel of what is drawn into a target: up to 4 on a window or field where the context
// offers several, else 1; 0 when there is no such target.
int TargetSamples(int target, int handle, int field);

// ---------------------------------------------------------------- canvases (gui_kit_gl_canvas.cpp)

// The context of a desktop platform, sharing its textures with Qt's OpenGL widgets; nullptr when
// the platform gives no OpenGL (as Qt's offscreen platform).
std::unique_ptr<DrawingContext> MakeDesktopContext();

// A canvas widget: an OpenGL widget on a desktop, else a widget that shows pictures. It reports
// the mouse as messages of the dialog win when field > 0, else of the window win.
QWidget* MakeCanvas(bool desktop, QWidget* parent, int win, int field);

// Shows a picture on a canvas that shows pictures.
void ShowPicture(QWidget* canvas, const QImage& picture);

// Shows a texture of the drawing context, width by height pixels, on an OpenGL canvas.
void ShowTexture(QWidget* canvas, unsigned texture, int width, int height);

// ---------------------------------------------------------------- solid text (gui_kit_gl_text.cpp)

// A corner of a triangle of a solid: its position and unit normal.
struct SolidVertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
};

// A text as solid letters, in units of the font's size: on the base line from x = 0 along x, y
// upwards, from z = 0 up to the thickness.
struct TextSolid {
  std::vector<SolidVertex> triangles = {};  // three corners each, counter-clockwise seen from outside
  double advance = 0.0;                // length of the text along its base line
  double cap_height = 0.0;             // height of the font's capitals
  double average_width = 0.0;          // width of the font's average character
};

// The solid of a text in a font family (a GlFontFamily) and thickness; kept for later calls.
const TextSolid& TextSolidOf(int family, const std::string& text, double thickness);

// The family chosen by WglTextFont.
int TextFamily();

// Back to the sans-serif family and flat letters (as the application ends).
void ResetTextFont();

// ---------------------------------------------------------------- the 3-D model (gui_kit_3d.cpp)

// An empty model, the first view and lamp, white behind black edges (as the application ends).
void ResetModel();

}  // namespace gui::detail
