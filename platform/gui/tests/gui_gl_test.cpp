// Tests of the kit's OpenGL canvas, drawn headless through EGL and read back:
// lighting and projections come out where geometry puts them, display lists
// serve every target, bitmaps are written at their size, windows and dialog
// fields show what was swapped, field canvases report the mouse, and solid
// text has the size of its font.

#include "gui_kit.h"
#include "gui_kit_gl_internal.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QImage>
#include <QImageReader>
#include <QWidget>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace gui;
namespace kt = gui::testing;

class GuiGl : public ::testing::Test {
 protected:
  void SetUp() override { WKitStart(); }
  void TearDown() override { WKitShutdown(); }

  // A square bitmap selected for drawing, with an orthographic view of -half..half on x and y.
  static int OrthographicBitmap(int pixels, double half) {
    const int bitmap = WglBitmapCreate(pixels, pixels);
    WglSelect(GlBitmap, bitmap);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return bitmap;
  }

  // A white sphere of radius 0.8 lit by one directional lamp from the direction given.
  static void LitSphere(const std::array<float, 3>& lamp) {
    const float position[] = {lamp[0], lamp[1], lamp[2], 0.0f};
    const float white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float none[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluSphere(quadric, 0.8, 48, 48);
    gluDeleteQuadric(quadric);
  }
};

struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Where the pixels of an image that pass a test lie.
Extent ExtentOf(const QImage& image, const std::function<bool(QRgb)>& test) {
  Extent extent;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) {
        extent.left = std::min(extent.left, x);
        extent.right = std::max(extent.right, x);
        extent.top = std::min(extent.top, y);
        extent.bottom = std::max(extent.bottom, y);
        ++extent.count;
      }
  return extent;
}

bool Lit(QRgb pixel) { return qGray(pixel) > 128; }

// A unit cube about the origin, its faces in one colour, unlit.
void Cube(double side) {
  const double h = side / 2;
  glDisable(GL_LIGHTING);
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  for (int axis = 0; axis < 3; ++axis) {
    for (const double s : {-h, h}) {
      for (const auto& [u, v] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}}) {
        double p[3];
        p[axis] = s;
        p[(axis + 1) % 3] = u;
        p[(axis + 2) % 3] = v;
        glVertex3dv(p);
      }
    }
  }
  glEnd();
}

TEST_F(GuiGl, HeadlessDrawingGoesThroughEgl) {
  EXPECT_EQ(kt::GlBackEnd(), "");
  const int bitmap = WglBitmapCreate(8, 8);
  ASSERT_NE(bitmap, 0);
  EXPECT_EQ(kt::GlBackEnd(), "egl");
  WglSelect(GlBitmap, bitmap);
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
}

TEST_F(GuiGl, LitSphereIsBrightestTowardsTheLamp) {
  constexpr int kPixels = 64;
  const std::array<float, 3> lamps[] = {{0, 0, 1}, {1, 1, 1}, {-1, 0, 1}, {0, -1, 2}};
  for (const auto& lamp : lamps) {
    SCOPED_TRACE(::testing::Message() << "lamp " << lamp[0] << " " << lamp[1] << " " << lamp[2]);
    const int bitmap = OrthographicBitmap(kPixels, 1.0);
    LitSphere(lamp);
    const QImage picture = kt::GlPicture(GlBitmap, bitmap);
    int brightest_x = 0, brightest_y = 0;
    for (int y = 0; y < kPixels; ++y)
      for (int x = 0; x < kPixels; ++x)
        if (qGray(picture.pixel(x, y)) > qGray(picture.pixel(brightest_x, brightest_y))) {
          brightest_x = x;
          brightest_y = y;
        }
    // On a sphere of radius R the normal faces the lamp at R times the lamp's unit direction.
    const double length = std::sqrt(lamp[0] * lamp[0] + lamp[1] * lamp[1] + lamp[2] * lamp[2]);
    const double pixels_per_unit = kPixels / 2.0;
    const double expected_x = kPixels / 2.0 + 0.8 * lamp[0] / length * pixels_per_unit;
    const double expected_y = kPixels / 2.0 - 0.8 * lamp[1] / length * pixels_per_unit;
    EXPECT_NEAR(brightest_x + 0.5, expected_x, 2.5);
    EXPECT_NEAR(brightest_y + 0.5, expected_y, 2.5);
    EXPECT_GT(qGray(picture.pixel(brightest_x, brightest_y)), 240);
    // The point across the centre, on the side away from the lamp, is darker.
    const int across_x = kPixels - 1 - brightest_x, across_y = kPixels - 1 - brightest_y;
    if (lamp[0] != 0 || lamp[1] != 0) {
      EXPECT_LT(qGray(picture.pixel(across_x, across_y)), qGray(picture.pixel(brightest_x, brightest_y)) - 60);
    }
    WglBitmapDestroy(bitmap);
  }
}

TEST_F(GuiGl, OrthographicCubeAlongAnAxisIsASquareOfItsProjectedSize) {
  struct Case {
    double half;     // the view spans -half..half
    double side;     // of the cube
    double turn;     // degrees about y before drawing: 90 looks along x
    int expected;    // pixels of the square's side on 64 pixels
  };
  const Case cases[] = {{2.0, 1.0, 0.0, 16}, {1.0, 1.0, 0.0, 32}, {4.0, 3.0, 90.0, 24}, {2.0, 2.5, 90.0, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "half " << c.half << " side " << c.side << " turn " << c.turn);
    const int bitmap = OrthographicBitmap(64, c.half);
    glRotated(c.turn, 0.0, 1.0, 0.0);
    Cube(c.side);
    const Extent square = ExtentOf(kt::GlPicture(GlBitmap, bitmap), Lit);
    EXPECT_EQ(square.width(), c.expected);
    EXPECT_EQ(square.height(), c.expected);
    EXPECT_EQ(square.count, c.expected * c.expected) << "a full square";
    EXPECT_EQ(square.left, 32 - c.expected / 2) << "centred";
    EXPECT_EQ(square.top, 32 - c.expected / 2);
    WglBitmapDestroy(bitmap);
  }
}

TEST_F(GuiGl, DisplayListGivesTheSameImageOnEveryDrawAndTarget) {
  const int first = OrthographicBitmap(48, 1.0);
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  LitSphere({1, 1, 1});
  glEndList();

  const auto draw = [list] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
  };
  draw();
  const QImage once = kt::GlPicture(GlBitmap, first);
  draw();
  const QImage twice = kt::GlPicture(GlBitmap, first);
  EXPECT_GT(ExtentOf(once, Lit).count, 300) << "the sphere is drawn";
  EXPECT_EQ(once, twice);

  // The list and every setting made on the first target serve a second one, also after a release.
  const int second = WglBitmapCreate(48, 48);
  WglSelect(GlBitmap, second);
  draw();
  EXPECT_EQ(kt::GlPicture(GlBitmap, second), once);
  WglRelease();
  WglSelect(GlBitmap, first);
  draw();
  EXPECT_EQ(kt::GlPicture(GlBitmap, first), once);
}

TEST_F(GuiGl, BitmapIsWrittenAtItsSizeInTheFormatOfItsName) {
  const int bitmap = WglBitmapCreate(600, 480);
  WglSelect(GlBitmap, bitmap);
  EXPECT_EQ(WglQuery(GlWidth), 600);
  EXPECT_EQ(WglQuery(GlHeight), 480);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const struct {
    std::string name;
    QByteArray format;
  } cases[] = {{"picture.bmp", "bmp"}, {"picture.PNG", "png"}, {"picture", "bmp"}, {"picture.tdw", "bmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = suite_testing::scratch_file(c.name);
    ASSERT_TRUE(WglBitmapSave(bitmap, path));
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format);
    const QImage read = reader.read();
    EXPECT_EQ(read.size(), QSize(600, 480));
    EXPECT_EQ(read.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(read.pixel(599, 479), qRgb(0, 0, 255));
  }
  EXPECT_FALSE(WglBitmapSave(bitmap, suite_testing::scratch_file("missing/picture.bmp")));

  // A new bitmap is white; a destroyed one is gone and no longer the target.
  const int fresh = WglBitmapCreate(4, 3);
  EXPECT_EQ(kt::GlPicture(GlBitmap, fresh).pixel(2, 1), qRgb(255, 255, 255));
  WglBitmapDestroy(bitmap);
  EXPECT_EQ(WglQuery(GlWidth), 0);
  EXPECT_FALSE(WglBitmapSave(bitmap, suite_testing::scratch_file("gone.bmp")));
  EXPECT_EQ(WKitLastError(), ErrNoGlTarget);
  EXPECT_EQ(WglBitmapCreate(0, 10), 0);
  EXPECT_EQ(WKitLastError(), ErrOutOfRange);
}

// Red background with a green square in the upper right quarter, in pixels of the target.
void RedWithGreenQuarter() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(0.0f, 1.0f, 0.0f);
  glRectd(0.5, 0.5, 1.0, 1.0);
}

TEST_F(GuiGl, WindowShowsWhatWasSwapped) {
  const int child = WindowOpenChild("OpenGL 3D model", {.width = 80, .height = 60});
  WglSelect(GlWindow, child);
  ASSERT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(WglQuery(GlWidth), 80);
  EXPECT_EQ(WglQuery(GlHeight), 60);
  RedWithGreenQuarter();
  EXPECT_EQ(kt::GrabWindow(child).pixel(60, 15), qRgb(0, 0, 0)) << "drawn, not yet shown";
  WglSwapBuffers();
  const QImage shown = kt::GrabWindow(child);
  EXPECT_EQ(shown.pixel(60, 15), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(20, 15), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(60, 45), qRgb(255, 0, 0));

  // The window's canvas reports the mouse for the window: in pixels, and in the graphics units the
  // window was last drawn in, as the window does without a canvas.
  QWidget* canvas = kt::GlCanvas(GlWindow, child);
  ASSERT_NE(canvas, nullptr);
  IGrSelect(DrawWin, child);
  IGrUnits(0.0, 0.0, 1200.0, 800.0);
  MessageRecord msg;
  while (WMessagePoll(msg) != MsgNone) {
  }
  kt::SendCanvasMouse(GlWindow, child, 0, QEvent::Wheel, Qt::NoButton, {20, 45});
  kt::SendCanvasMouse(GlWindow, child, 0, QEvent::MouseButtonPress, Qt::LeftButton, {20, 45});
  for (const int button : {5, 1}) {
    ASSERT_EQ(WMessagePoll(msg), MsgMouseDown);
    EXPECT_EQ(msg.win, child);
    EXPECT_EQ(msg.value1, button);
    EXPECT_EQ(msg.value3, 20);
    EXPECT_EQ(msg.value4, 45);
    EXPECT_DOUBLE_EQ(msg.gx, 20.0 / 80.0 * 1200.0);
    EXPECT_DOUBLE_EQ(msg.gy, (1.0 - 45.0 / 60.0) * 800.0);
  }

  // Selecting again keeps the canvas; a closed window is no target any more.
  WglSelect(GlWindow, child);
  EXPECT_EQ(kt::GlCanvas(GlWindow, child), canvas);
  WindowCloseChild(child);
  EXPECT_EQ(WglQuery(GlWidth), 0);
  WglSelect(GlWindow, child);
  EXPECT_EQ(WKitLastError(), ErrNoGlTarget);
}

// A window's canvas draws with 4 samples a pixel where the context offers them: the slanted edge
// of a white triangle on black comes out in greys; a bitmap's pixels stay black or white.
TEST_F(GuiGl, WindowCanvasSmoothsEdgesWithSamples) {
  const auto greys_along_edge = [](const QImage& picture) {
    int greys = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const int red = qRed(picture.pixel(x, y));
        greys += red > 10 && red < 245;
      }
    return greys;
  };
  const auto triangle = [] {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.9f, -0.9f);
    glVertex2f(0.9f, -0.7f);
    glVertex2f(-0.6f, 0.9f);
    glEnd();
  };
  const int child = WindowOpenChild("OpenGL 3D model", {.width = 80, .height = 60});
  WglSelect(GlWindow, child);
  ASSERT_EQ(WKitLastError(), ErrNone);
  GLint offered = 0;
  glGetIntegerv(0x8D57, &offered);  // GL_MAX_SAMPLES
  triangle();
  WglSwapBuffers();
  const int samples = detail::TargetSamples(GlWindow, child, 0);
  const int window_greys = greys_along_edge(kt::GlPicture(GlWindow, child));

  const int bitmap = WglBitmapCreate(80, 60);
  WglSelect(GlBitmap, bitmap);
  triangle();
  EXPECT_EQ(detail::TargetSamples(GlBitmap, bitmap, 0), 1);
  EXPECT_EQ(greys_along_edge(kt::GlPicture(GlBitmap, bitmap)), 0);
  if (offered < 2) GTEST_SKIP() << "the OpenGL context offers no multisampling";
  EXPECT_EQ(samples, std::min(4, static_cast<int>(offered)));
  EXPECT_GT(window_greys, 60);  // the three edges, some 60 pixels long each
}

TEST_F(GuiGl, DialogFieldCanvasShowsThePictureAndReportsTheMouse) {
  WDialogRegister({.id = 101, .title = "Tridraw",
                   .fields = {{.id = 1001, .kind = FieldPicture, .width = 64, .height = 48},
                              {.id = 1002, .kind = FieldRadio, .caption = "Rotate", .checked = true}}});
  WindowOpen(WinSysMenu + WinResizable, {}, 0, "Tridraw Ver-2.0", 0, 101);
  WglSelect(GlDialogField, 101, 1001);
  ASSERT_EQ(WKitLastError(), ErrNone);
  const int width = WglQuery(GlWidth), height = WglQuery(GlHeight);
  QWidget* field = kt::FieldWidget(101, 1001);
  EXPECT_EQ(QSize(width, height), field->contentsRect().size());
  RedWithGreenQuarter();
  WglSwapBuffers();
  const QImage dialog = kt::GrabDialog(101);
  const QPoint corner = field->mapTo(kt::DialogWidget(101), field->contentsRect().topLeft());
  EXPECT_EQ(dialog.pixel(corner + QPoint(width * 3 / 4, height / 4)), qRgb(0, 255, 0));
  EXPECT_EQ(dialog.pixel(corner + QPoint(width / 4, height * 3 / 4)), qRgb(255, 0, 0));

  MessageRecord msg;
  while (WMessagePoll(msg) != MsgNone) {
  }
  kt::SendCanvasMouse(GlDialogField, 101, 1001, QEvent::MouseButtonPress, Qt::LeftButton, {16, 12});
  kt::SendCanvasMouse(GlDialogField, 101, 1001, QEvent::MouseMove, Qt::LeftButton, {20, 30});
  ASSERT_EQ(WMessagePoll(msg), MsgMouseDown) << "moves are not accepted yet";
  EXPECT_EQ(msg.win, 101);
  EXPECT_EQ(msg.value1, 1);
  EXPECT_EQ(msg.value2, 1001);
  EXPECT_EQ(msg.value3, 16);
  EXPECT_EQ(msg.value4, 12);
  EXPECT_DOUBLE_EQ(msg.gx, 16.0 / width);
  EXPECT_DOUBLE_EQ(msg.gy, 1.0 - 12.0 / height);
  EXPECT_EQ(WMessagePoll(msg), MsgNone) << "one message, not one of the field besides";

  WMessageAccept(MsgMouseMove, true);
  WMessageAccept(MsgMouseUp, true);
  kt::SendCanvasMouse(GlDialogField, 101, 1001, QEvent::MouseMove, Qt::LeftButton, {20, 30});
  kt::SendCanvasMouse(GlDialogField, 101, 1001, QEvent::MouseButtonRelease, Qt::LeftButton, {21, 31});
  ASSERT_EQ(WMessagePoll(msg), MsgMouseMove);
  EXPECT_EQ(msg.value3, 20);
  EXPECT_EQ(msg.value4, 30);
  ASSERT_EQ(WMessagePoll(msg), MsgMouseUp);
  EXPECT_EQ(msg.value1, 1);
  EXPECT_EQ(msg.value3, 21);

  WglSelect(GlDialogField, 101, 999);
  EXPECT_EQ(WKitLastError(), ErrNoGlTarget);
  EXPECT_EQ(WglQuery(GlWidth), width) << "the field's canvas stays selected";
}

TEST_F(GuiGl, SolidTextHasTheSizeOfItsFont) {
  constexpr int kPixels = 96;
  constexpr double kHalf = 1.2;  // 40 pixels to the unit
  const auto text_extent = [&](const std::string& text, double turn) {
    const int bitmap = OrthographicBitmap(kPixels, kHalf);
    glRotated(turn, 0.0, 1.0, 0.0);
    glTranslated(-0.5, -0.5, 0.0);
    glColor3f(1.0f, 0.0f, 0.0f);
    WglTextString(text);
    const QImage picture = kt::GlPicture(GlBitmap, bitmap);
    WglBitmapDestroy(bitmap);
    return ExtentOf(picture, [](QRgb p) { return qRed(p) > 128; });
  };
  WglTextFont(GlFontSans, 0.25);
  const Extent one = text_extent("H", 0.0);
  const Extent two = text_extent("HH", 0.0);
  ASSERT_GT(one.count, 50);
  // Capitals of a sans-serif font stand about 0.7 of its size, and start at the origin.
  EXPECT_NEAR(one.height(), 0.72 * 40, 3.0);
  EXPECT_EQ(one.bottom, kPixels / 2 + 20 - 1) << "the base line passes through the origin";
  EXPECT_NEAR(one.left, kPixels / 2 - 20, 4.0);
  EXPECT_GT(two.width(), 2 * one.width()) << "the second letter follows the first with a gap";
  EXPECT_LT(two.width(), 2 * one.width() + 12);
  // Seen from the side the letters are as thick as the font says.
  const Extent side = text_extent("H", 90.0);
  EXPECT_NEAR(side.width(), 0.25 * 40, 1.5);
  EXPECT_NEAR(side.height(), one.height(), 1.0);

  // In a display list, and lit, the letters keep their colour and place.
  const int bitmap = OrthographicBitmap(kPixels, kHalf);
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glTranslated(-0.5, -0.5, 0.0);
  glColor3f(1.0f, 0.0f, 0.0f);
  WglTextString("H");
  glEndList();
  const float lamp[] = {0.0f, 0.0f, 1.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, lamp);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glCallList(list);
  const Extent lit = ExtentOf(kt::GlPicture(GlBitmap, bitmap),
                              [](QRgb p) { return qRed(p) > 128 && qGreen(p) < 60 && qBlue(p) < 60; });
  EXPECT_EQ(lit.count, one.count);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the settings are kept";
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}

}  // namespace
