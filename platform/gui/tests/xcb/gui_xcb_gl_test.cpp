// The OpenGL canvas on a real X server (Xvfb) with Qt's xcb platform: the
// desktop back end draws through Qt's OpenGL widgets, and the X server shows
// the lit sphere the program drew, frame after frame.

#include "gui_kit.h"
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

// What the X server shows of a window once it shows a sphere lit from the quarter of the picture
// (signs of x and y) given; a null image when it does not within ten seconds (a loaded machine
// and a sanitised build can take seconds).
QImage ShownLitFrom(QWidget* window, int sign_x, int sign_y) {
  MessageRecord msg;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    kt::WaitMessageFor(msg, 10);
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    if (shown.width() < kPixels || shown.height() < kPixels) continue;
    const QPoint best = Brightest(shown.copy(0, 0, kPixels, kPixels));
    if (qGray(shown.pixel(best)) > 200 && (best.x() - kPixels / 2) * sign_x > 10 &&
        (kPixels / 2 - best.y()) * sign_y > 10)
      return shown;
  }
  return {};
}

TEST(GuiGlOnX, LitSphereIsShownThroughTheDesktopBackEnd) {
  WKitStart();
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  const int child = WindowOpenChild("OpenGL 3D model", {.width = kPixels, .height = kPixels});
  QWidget* window = kt::WindowWidget(child);
  ASSERT_NE(window, nullptr);
  MessageRecord msg;
  for (int i = 0; i < 1000 && !window->windowHandle()->isExposed(); ++i) kt::WaitMessageFor(msg, 10);
  ASSERT_TRUE(window->windowHandle()->isExposed());

  WglSelect(GlWindow, child);
  ASSERT_EQ(kt::GlBackEnd(), "desktop");
  EXPECT_EQ(WglQuery(GlWidth), kPixels);
  DrawLitSphere({1.0f, 1.0f, 1.0f});
  WglSwapBuffers();
  EXPECT_FALSE(ShownLitFrom(window, 1, 1).isNull()) << "the sphere lit from the upper right is on the screen";

  // Qt has drawn the window with a context of its own meanwhile; the program draws on as before.
  DrawLitSphere({-1.0f, -1.0f, 1.0f});
  WglSwapBuffers();
  EXPECT_FALSE(ShownLitFrom(window, -1, -1).isNull()) << "the next frame, lit from the lower left";
  WKitShutdown();
}

}  // namespace
