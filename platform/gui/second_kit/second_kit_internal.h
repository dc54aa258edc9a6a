#pragma once
// What the sources of the second kit share among themselves and with its
// test helpers; programs use second_kit.h only.

#include "gui_kit.h"
#include "second_kit.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPointer>
#include <QVarLengthArray>
#include <QWidget>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QLineEdit;
class QPainter;

namespace second_kit::detail {

// ---------------------------------------------------------------- drawing (second_kit_drawing.cpp)

// A pen as the drawing calls set it.
struct Pen {
  QColor colour = Qt::black;
  int style = PenSolid;
  std::optional<double> fraction;  // width as a fraction of the target's width
  int pixels = 1;
};

// What a text operation writes.
struct Writing {
  QString text;
  FontData font;
  QColor colour;
  QColor background;               // invalid: transparent
};

// The points of an operation, held in it up to two.
using Points = QVarLengthArray<QPointF, 2>;

// One recorded drawing operation, in fractions of the target.
struct Operation {
  enum Kind { Line, Rectangle, Circle, Polygon, Polyline, Text, Copies } kind = Line;
  Pen pen;
  QColor brush;                    // invalid: no filling
  Points points;                   // corners, centre or vertices; for a text its corner; for copies,
                                   // the points the figure's first point is moved to
  double radius = 0.0;             // circles: fraction of the width; rectangles: 1 when square
  std::shared_ptr<const Writing> writing;    // texts only
  std::shared_ptr<const Operation> figure;  // copies only: the circle or rectangle drawn again
  // The number of the pen and brush of the target that drew it (none: not known), by which a
  // next operation of the same pen and brush is known for one to join.
  std::uint64_t style = std::numeric_limits<std::uint64_t>::max();
};

using Picture = std::vector<Operation>;

// Draws the operations onto a painter whose device is size pixels large.
void Replay(const Picture& picture, QPainter& painter, QSizeF size);

// The Qt font of a font description, for a device of the resolution.
QFont QtFont(const FontData& font);

// Forgets the drawing state of a target.
void ForgetTarget(int target);

// While a paint routine of the window runs, its drawing goes to the picture.
void BeginPaintRoutine(int window, Picture* picture);
void EndPaintRoutine();

// Forgets every font, bitmap, copy and drawing state.
void ResetDrawing();

// The image of a bitmap or copy; null for unknown handles.
QImage BitmapImage(int bitmap);

// ---------------------------------------------------------------- windows (second_kit_windows.cpp)

// The drawing surface of a drawing window: the recording, or the paint routine, on its brush.
class Canvas : public QWidget {
 public:
  Canvas(int handle, QWidget* parent);

  Picture& Recording() { return recording_; }
  // Asks for the canvas to be painted again, once until it is.
  void Changed() {
    if (repaint_asked_) return;
    repaint_asked_ = true;
    update();
  }
  void SetPaint(WindowRoutine paint) { paint_ = std::move(paint); }
  bool Painted() const { return static_cast<bool>(paint_); }
  void SetBackground(QColor colour) { background_ = colour; }
  QColor Background() const { return background_; }
  // What the window shows, drawn at its size onto an image.
  QImage Render();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Draws what the window shows: the paint routine's drawing, or the recording.
  void DrawShown(QPainter& painter);

  int handle_;
  Picture recording_;
  WindowRoutine paint_;
  QColor background_ = Qt::white;
  bool repaint_asked_ = false;
};

// The lines of a text window, with the line typed by the user of a text console.
class TextView : public QWidget {
 public:
  TextView(int handle, QWidget* parent);

  QPlainTextEdit* Lines() const { return lines_; }
  QLineEdit* Input() const { return input_; }
  void Append(const QString& line, QColor colour);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int handle_;
  QPlainTextEdit* lines_;
  QLineEdit* input_;
};

// One window of the kit.
struct Window {
  int handle = 0;
  int style = WindowDrawing;
  int layer = -1;                       // the layer's window handle (0 the main window); -1: a dialog
  QPointer<QWidget> frame = {};         // the top-level widget
  QPointer<Canvas> canvas = {};
  QPointer<TextView> text = {};
  WindowRoutine close = {};
  CommandRoutine command = {};
  MouseRoutine mouse = {};
  int events = 0;
  int pressed = 0;                      // the mouse button held: 1 left, 3 right
  Point press = {};
  QColor text_colour = Qt::black;
};

// The window of a handle, of a layer window handle, and the main window; nullptr when none.
Window* FindWindow(int handle);
Window* WindowOfLayer(int layer);
Window* MainWindow();

// A new handle, shared by windows, drawing targets, bitmaps and the kit's other objects.
int NewHandle();

// Registers a window of the kit (a dialog, for instance) and returns its handle.
int AddWindow(Window window);

// The colour of red + 256 green + 65536 blue.
QColor ColourOf(int rgb);

// The widget of a window a dialog belongs to: the given window, else the main window.
QWidget* ParentWidget(int window);

// Carries out one message of the layer's queue as the loop does.
void Dispatch(int type, const gui::MessageRecord& message);

// Forgets every window, menu, toolbar and drawing of the kit.
void ResetWindows();

// ---------------------------------------------------------------- fonts and brushes

// The description of a font handle; the kit's default font for 0 and unknown handles.
FontData FontOf(int font);

// The colour of a brush handle; white for 0 and unknown handles.
QColor BrushColour(int brush);

// ---------------------------------------------------------------- dialogs (second_kit_dialogs.cpp)

// The dialog window shown modal by dialog_box and its items; nullptr when none.
QDialog* ModalItemDialog();

// The control showing an item of an open dialog; nullptr when none.
QWidget* ItemControl(const DialogItem& item);

// The dialog's font as the layout uses it.
QFont DialogFont(int font);

// Closes the dialogs and forgets the colour last chosen.
void ResetDialogs();

}  // namespace second_kit::detail
