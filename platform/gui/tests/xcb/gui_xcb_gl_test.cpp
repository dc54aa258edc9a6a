// The OpenGL canvas on a real X server (Xvfb) with Qt's xcb platform: the
// desktop back end draws through Qt's OpenGL widgets, and the X server shows
// the lit sphere the program drew, frame after frame, on a window and on a
// dialog field.

#include "gui_kit.h"
#include "gui_kit_gl_internal.h"
#include "gui_testing.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {

using namespace gui;
namespace kt = gui::testing;

constexpr int kPixels = 96;

// A white sphere of radius 0.8 in a view of -1..1, lit from the direction given.
void DrawLitSphere(const std::array<float, 3>& lamp) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float position[] = {lamp[0], lamp[1], lamp[2], 0.0f};
  const float white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float none[] = {0.0f, 0.0f, 0.0f, 1.0f};
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricNormals(quadric, GLU_SMOOTH);
  gluSphere(quadric, 0.8, 48, 48);
  gluDeleteQuadric(quadric);
}

// The brightest pixel of an image.
QPoint Brightest(const QImage& image) {
  QPoint best(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) > qGray(image.pixel(best))) best = {x, y};
  return best;
}

// Whether the top left square of a picture, size pixels wide, shows a sphere lit from the quarter
// (signs of x and y) given.
bool LitFrom(const QImage& picture, int sign_x, int sign_y, int size = kPixels) {
  if (picture.width() < size || picture.height() < size) return false;
  const QPoint best = Brightest(picture.copy(0, 0, size, size));
  return qGray(picture.pixel(best)) > 200 && (best.x() - size / 2) * sign_x > 10 && (size / 2 - best.y()) * sign_y > 10;
}

// What the X server shows of a window once it shows a sphere lit from the quarter of the picture
// (signs of x and y) given; a null image when it does not within ten seconds (a loaded machine
// and a sanitised build can take seconds).
QImage ShownLitFrom(QWidget* window, int sign_x, int sign_y) {
  MessageRecord msg;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    kt::WaitMessageFor(msg, 10);
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    if (LitFrom(shown, sign_x, sign_y)) return shown;
  }
  return {};
}

TEST(GuiGlOnX, LitSphereIsShownThroughTheDesktopBackEnd) {
  WKitStart();
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  // A canvas on a field of a dialog being shown: its OpenGL widget starts at once and makes a context
  // of Qt's current, yet what the program sets and draws next goes to the drawing context.
  WDialogRegister({.id = 101, .title = "Tridraw",
                   .fields = {{.id = 1001, .kind = FieldPicture, .width = kPixels, .height = kPixels}}});
  WindowOpen(WinSysMenu + WinResizable, {}, 0, "Tridraw Ver-2.0", 0, 101);
  WglSelect(GlDialogField, 101, 1001);
  ASSERT_EQ(WKitLastError(), ErrNone);
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  WglSelect(GlDialogField, 101, 1001);
  float clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.5f) << "a setting made after the selection is one of the drawing context";
  DrawLitSphere({1.0f, -1.0f, 1.0f});
  WglSwapBuffers();
  const QImage field = kt::GlPicture(GlDialogField, 101, 1001);
  EXPECT_TRUE(LitFrom(field, 1, -1, std::min(field.width(), field.height()))) << "the field's target holds it";

  const int child = WindowOpenChild("OpenGL 3D model", {.width = kPixels, .height = kPixels});
  QWidget* window = kt::WindowWidget(child);
  ASSERT_NE(window, nullptr);
  MessageRecord msg;
  for (int i = 0; i < 1000 && !window->windowHandle()->isExposed(); ++i) kt::WaitMessageFor(msg, 10);
  ASSERT_TRUE(window->windowHandle()->isExposed());

  // On a window shown already, drawn with 4 samples a pixel where the context offers them.
  WglSelect(GlWindow, child);
  ASSERT_EQ(kt::GlBackEnd(), "desktop");
  EXPECT_EQ(WglQuery(GlWidth), kPixels);
  GLint offered = 0;
  glGetIntegerv(0x8D57, &offered);  // GL_MAX_SAMPLES
  EXPECT_EQ(detail::TargetSamples(GlWindow, child, 0), offered > 1 ? std::min(4, static_cast<int>(offered)) : 1);
  DrawLitSphere({1.0f, 1.0f, 1.0f});
  WglSwapBuffers();
  EXPECT_TRUE(LitFrom(kt::GlPicture(GlWindow, child), 1, 1)) << "the target holds the sphere";
  EXPECT_FALSE(ShownLitFrom(window, 1, 1).isNull()) << "the sphere lit from the upper right is on the screen";

  // Qt has drawn the window with a context of its own meanwhile; the program draws on as before.
  DrawLitSphere({-1.0f, -1.0f, 1.0f});
  WglSwapBuffers();
  EXPECT_TRUE(LitFrom(kt::GlPicture(GlWindow, child), -1, -1));
  EXPECT_FALSE(ShownLitFrom(window, -1, -1).isNull()) << "the next frame, lit from the lower left";
  WKitShutdown();
}

}  // namespace
