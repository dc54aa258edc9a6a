// Tests of the kit's 2-D graphics, bitmaps and images, on the offscreen platform:
// pixels at the positions that the user units give.

#include "gui_kit.h"
#include "gui_kit_graphics_internal.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

namespace {

using namespace gui;

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { WKitStart(); }
  void TearDown() override { WKitShutdown(); }

  // A bitmap of the size, selected as the target with area and units the unit square.
  static int Bitmap(int width, int height) {
    int handle = 0;
    WBitmapCreate(handle, width, height);
    IGrSelect(DrawBitmap, handle);
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, 1, 1);
    return handle;
  }

  static QImage Picture() { return *detail::TargetImage(); }

  // Whether a pixel shows the ink at least half covering the ground, as antialiased lines and
  // text do along their middle.
  static bool Inked(QColor pixel, QColor ink) {
    return std::max({std::abs(pixel.red() - ink.red()), std::abs(pixel.green() - ink.green()),
                     std::abs(pixel.blue() - ink.blue())}) < 128;
  }

  // The number of pixels of a colour (inked: at least half covered by it) in the picture and their
  // bounding rectangle.
  static int Count(const QImage& image, QColor colour, QRect* bounds = nullptr, bool inked = false) {
    int n = 0;
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (inked ? Inked(image.pixelColor(x, y), colour) : image.pixelColor(x, y) == colour) {
          ++n;
          box = box.united(QRect(x, y, 1, 1));
        }
    if (bounds) *bounds = box;
    return n;
  }
};

TEST_F(Graphics, LineFromCornerToCornerCrossesTheCentre) {
  Bitmap(201, 201);
  IGrColourN(WRGB(255, 0, 0));
  IGrJoin(0, 0, 1, 1);
  const QImage image = Picture();
  // The line runs from the lower left corner to the upper right one, through the centre.
  bool centre = false;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) centre |= image.pixelColor(100 + dx, 100 + dy) == Qt::red;
  EXPECT_TRUE(centre);
  const auto red_near = [&](int x, int y) {
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) red |= image.pixelColor(x + dx, y + dy) == Qt::red;
    return red;
  };
  EXPECT_TRUE(red_near(1, 199));
  EXPECT_TRUE(red_near(199, 1));
  EXPECT_NE(image.pixelColor(199, 199), Qt::red);
  // Every pixel of the line lies within a pixel of the diagonal x + y = 200.
  for (int y = 0; y < 201; ++y)
    for (int x = 0; x < 201; ++x)
      if (image.pixelColor(x, y) == Qt::red) {
        EXPECT_LE(std::abs(x + y - 200), 2) << x << "," << y;
      }
}

TEST_F(Graphics, FilledRectangleCoversExactlyItsArea) {
  Bitmap(200, 100);
  IGrColour("Red");
  IGrFillPattern(FillSolid);
  IGrRectangle(0.25, 0.25, 0.75, 0.75);
  QRect bounds;
  EXPECT_EQ(Count(Picture(), Qt::red, &bounds), 100 * 50);
  EXPECT_EQ(bounds, QRect(50, 25, 100, 50));
}

TEST_F(Graphics, AreaAndUnitsPlaceTheDrawing) {
  Bitmap(200, 100);
  IGrArea(0.5, 0.0, 1.0, 1.0);
  IGrUnits(10, 100, 20, 200);
  IGrColourN(WRGB(0, 0, 255));
  IGrFillPattern(FillSolid);
  IGrRectangle(10, 100, 15, 150);  // the lower left quarter of the right half
  QRect bounds;
  EXPECT_EQ(Count(Picture(), Qt::blue, &bounds), 50 * 50);
  EXPECT_EQ(bounds, QRect(100, 50, 50, 50));
}

TEST_F(Graphics, DrawingIsClippedToTheGraphicsArea) {
  Bitmap(100, 100);
  IGrArea(0.2, 0.2, 0.6, 0.6);
  IGrColour("Green");
  IGrFillPattern(FillSolid);
  IGrRectangle(-10, -10, 10, 10);
  QRect bounds;
  EXPECT_EQ(Count(Picture(), Qt::green, &bounds), 40 * 40);
  EXPECT_EQ(bounds, QRect(20, 40, 40, 40));
}

TEST_F(Graphics, CircleHasItsRadiusOnTheTarget) {
  Bitmap(200, 100);
  IGrUnits(0, 0, 2, 1);
  IGrColour("Blue");
  IGrFillPattern(FillSolid);
  IGrCircle(1.0, 0.5, 0.4);  // 40 pixels
  const QImage image = Picture();
  EXPECT_EQ(image.pixelColor(100, 50), Qt::blue);
  EXPECT_EQ(image.pixelColor(100 + 37, 50), Qt::blue);
  EXPECT_EQ(image.pixelColor(100, 50 - 37), Qt::blue);
  EXPECT_NE(image.pixelColor(100 + 43, 50), Qt::blue);
  EXPECT_NE(image.pixelColor(100 + 30, 50 + 30), Qt::blue);
  // An aspect ratio of 0.5 halves the height on the target.
  IGrColour("Red");
  IGrEllipse(1.0, 0.5, 0.4, 0.5);
  EXPECT_EQ(Picture().pixelColor(100, 50 - 17), Qt::red);
  EXPECT_EQ(Picture().pixelColor(100, 50 - 23), Qt::blue);
}

TEST_F(Graphics, ExclusiveOrTwiceRestoresThePictureByteForByte) {
  Bitmap(160, 120);
  IGrColour("Blue");
  IGrFillPattern(FillSolid);
  IGrRectangle(0.1, 0.1, 0.6, 0.7);
  IGrColourN(WRGB(200, 120, 40));
  WGrTextFont(FontHelvetica, FontBold, 0.05, 0.12);
  IGrCharOut(0.2, 0.5, "Quarvel");
  const QImage before = Picture();
  const auto rubber = [] {
    IGrPlotMode(PlotXor);
    IGrColour("Yellow");
    IGrFillPattern(FillOutline);
    IGrLineWidth(2);
    IGrRectangle(0.05, 0.2, 0.8, 0.9);
    IGrJoin(0.0, 0.0, 0.9, 0.4);
    IGrEllipse(0.5, 0.5, 0.2, 0.75);
    IGrFillPattern(FillSolid);
    IGrEllipse(0.3, 0.3, 0.1, 0.75);
    IGrArrow(0.1, 0.9, 0.7, 0.2);
    IGrMarker(0.4, 0.6, MarkerStar);
    IGrCharOut(0.1, 0.8, "band");
    IGrPlotMode(PlotNormal);
  };
  rubber();
  const QImage drawn = Picture();
  EXPECT_NE(drawn, before);
  rubber();
  const QImage after = Picture();
  ASSERT_EQ(after.sizeInBytes(), before.sizeInBytes());
  EXPECT_EQ(0, std::memcmp(after.constBits(), before.constBits(), static_cast<std::size_t>(before.sizeInBytes())));
}

TEST_F(Graphics, PolylinesPolygonsMarkersAndTextDrawWhereTheyAreSent) {
  Bitmap(200, 200);
  IGrColour("Red");
  const std::vector<double> x = {0.1, 0.9, 0.9};
  const std::vector<double> y = {0.1, 0.1, 0.9};
  IGrPolyLine(x, y);
  EXPECT_EQ(Picture().pixelColor(100, 180), Qt::red);  // the bottom leg at y = 0.1
  EXPECT_EQ(Picture().pixelColor(180, 100), Qt::red);  // the right leg at x = 0.9
  EXPECT_NE(Picture().pixelColor(100, 100), Qt::red);
  IGrFillPattern(FillSolid);
  IGrColour("Green");
  IGrPolygonSimple(x, y);
  EXPECT_EQ(Picture().pixelColor(160, 120), Qt::green);  // inside the triangle
  EXPECT_NE(Picture().pixelColor(40, 60), Qt::green);
  IGrColour("Blue");
  IGrCharSize(0.05, 0.1);
  IGrMarker(0.25, 0.75, MarkerSquare);
  QRect bounds;
  EXPECT_GT(Count(Picture(), Qt::blue, &bounds), 100);
  EXPECT_TRUE(bounds.contains(QPoint(50, 50)));
  EXPECT_LE(bounds.width(), 22);
  IGrColour("Black");
  IGrCharJustify('C');
  IGrCharOut(0.5, 0.5, "MMMM");
  EXPECT_GT(Count(Picture(), Qt::black, &bounds, true), 50);
  EXPECT_NEAR(bounds.center().x(), 100, 4);
  EXPECT_NEAR(bounds.center().y(), 100, 6);
  EXPECT_GT(IGrCharLength("MMMM"), 0.1);
}

// A text written at the middle of a bitmap of a size.
QImage TextPicture(int width, int height, const std::string& text) {
  int bitmap = 0;
  WBitmapCreate(bitmap, width, height);
  IGrSelect(DrawBitmap, bitmap);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColour("Black");
  IGrCharJustify('C');
  IGrCharOut(0.5, 0.5, text);
  const QImage image = *detail::TargetImage();
  WBitmapDestroy(bitmap);
  return image;
}

// The box of the pixels a picture inks darker than mid grey.
QRect Ink(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST_F(Graphics, NormalDrawingIsAntialiasedAndExclusiveOrDrawingIsNot) {
  for (const int mode : {PlotNormal, PlotXor}) {
    Bitmap(80, 80);
    IGrPlotMode(mode);
    IGrColour("Blue");
    IGrJoin(0.1, 0.2, 0.9, 0.5);
    IGrCharSize(0.08, 0.08);
    IGrMarker(0.5, 0.75, MarkerCircle);
    IGrPlotMode(PlotNormal);
    std::set<QRgb> colours;
    const QImage image = Picture();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    if (mode == PlotNormal)
      EXPECT_GT(colours.size(), 8u) << "shades between the blue and the white ground along the edges";
    else
      EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 255, 255), qRgb(255, 255, 0)})) << "white, and white exclusive-or blue";
  }
}

TEST_F(Graphics, NarrowCharactersMakeTextSmallerNotSqueezed) {
  // A 630-pixel pane gives characters 0.013333 of its width, 8.4 pixels, less than the font's own
  // width at 0.04 of a tall pane's height: the text is made smaller as a whole, so its proportions
  // are those of the font whatever the height, it stays within its width, and "2θ" does not merge.
  WGrTextFont(FontHelvetica, 0, 0.013333, 0.04);
  const QImage tall = TextPicture(630, 700, "2\u03b8");
  const QRect ink = Ink(tall);
  const QRect taller = Ink(TextPicture(630, 1400, "2\u03b8"));
  ASSERT_FALSE(ink.isEmpty());
  ASSERT_FALSE(taller.isEmpty());
  EXPECT_NEAR(static_cast<double>(ink.width()) / ink.height(), static_cast<double>(taller.width()) / taller.height(), 0.2);
  // The font's average width is the characters' width: a digit and a theta are a little wider
  // than it in the kit's sans-serif family (not made smaller, the text would be some 30 pixels wide).
  EXPECT_LE(ink.width(), 2 * 8.4 * 1.25);
  int runs = 0;
  bool inked_before = false;
  for (int x = ink.left(); x <= ink.right(); ++x) {
    bool inked = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) inked |= qGray(tall.pixel(x, y)) < 128;
    runs += inked && !inked_before;
    inked_before = inked;
  }
  EXPECT_GE(runs, 2) << "the two characters stand apart";
}

TEST_F(Graphics, LinesDrawnOneAfterAnotherKeepTheirColoursAndAreas) {
  // Lines that continue one another are drawn together, yet each keeps the colour, area and units
  // it was drawn with, and the picture holds them whenever it is read.
  Bitmap(100, 100);
  IGrColour("Red");
  IGrMoveTo(0.05, 0.5);
  IGrLineTo(0.45, 0.5);
  EXPECT_EQ(Picture().pixelColor(25, 50), Qt::red) << "a horizontal line covers whole pixels";
  IGrLineTo(0.45, 0.9);
  IGrColour("Blue");
  IGrLineTo(0.95, 0.9);
  IGrArea(0.5, 0.0, 1.0, 0.5);  // the same units across the lower right quarter
  IGrLineTo(0.95, 0.1);
  IGrArea(0, 0, 1, 1);
  const QImage image = Picture();
  EXPECT_EQ(image.pixelColor(45, 30), Qt::red);
  EXPECT_EQ(image.pixelColor(70, 10), Qt::blue);
  EXPECT_EQ(image.pixelColor(97, 60), Qt::blue) << "the last line, at x = 0.95 of the quarter";
  EXPECT_EQ(image.pixelColor(97, 52), Qt::white) << "clipped to the quarter";
  EXPECT_NEAR(Count(image, Qt::blue), 50 + 40, 3) << "whole pixels but at the ends";
}

TEST_F(Graphics, HatchedRectanglesFillPartOfTheirArea) {
  Bitmap(100, 100);
  IGrColour("Red");
  IGrFillPattern(FillHatched, 3, HatchUp);
  IGrRectangle(0.0, 0.0, 1.0, 1.0);
  const int red = Count(Picture(), Qt::red);
  EXPECT_GT(red, 1000);
  EXPECT_LT(red, 6000);
}

TEST_F(Graphics, PaletteModelAndBackground) {
  Bitmap(20, 20);
  IGrPaletteRGB(0, 10, 20, 30);
  IGrAreaClear();
  EXPECT_EQ(Picture().pixelColor(5, 5), QColor(10, 20, 30));
  IGrColourModel(ColourPalette);
  IGrPaletteRGB(120, 1, 2, 3);
  IGrColourN(120);
  IGrPoint(0.5, 0.5);
  EXPECT_EQ(Picture().pixelColor(10, 10), QColor(1, 2, 3));
}

TEST_F(Graphics, BitmapsArePutOnWindowsAndSavedAsPngAndBmp) {
  WindowOpen(WinSysMenu + WinResizable, {.width = 300, .height = 200}, 0, "Plot");
  QCoreApplication::processEvents();
  int plot = Bitmap(300, 200);
  IGrColour("Red");
  IGrFillPattern(FillSolid);
  IGrRectangle(0.0, 0.0, 0.5, 0.5);
  IGrSelect(DrawWin, 0);
  WBitmapPut(plot, 0, 0);
  QCoreApplication::processEvents();
  const QImage window = gui::testing::GrabWindow(0);
  ASSERT_FALSE(window.isNull());
  // The grab holds the frame; the red quarter lies in the lower left part of the window.
  EXPECT_GT(Count(window, Qt::red), 100 * 80);
  const std::string png = suite_testing::scratch_file("plot.png");
  const std::string bmp = suite_testing::scratch_file("plot.BMP");
  WBitmapSave(plot, png);
  WBitmapSave(plot, bmp);
  EXPECT_EQ(WKitLastError(), ErrNone);
  const QImage read_png(QString::fromStdString(png));
  std::ifstream bmp_file(bmp, std::ios::binary);
  char magic[2] = {};
  bmp_file.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  std::ifstream png_file(png, std::ios::binary);
  char png_magic[4] = {};
  png_file.read(png_magic, 4);
  EXPECT_EQ(std::string(png_magic + 1, 3), "PNG");
  IGrSelect(DrawBitmap, plot);
  EXPECT_EQ(read_png.convertToFormat(QImage::Format_RGB32), Picture());
  EXPECT_EQ(QImage(QString::fromStdString(bmp)).convertToFormat(QImage::Format_RGB32), Picture());
  WBitmapDestroy(plot);
  IGrSelect(DrawBitmap, plot);
  EXPECT_EQ(WKitLastError(), ErrNoTarget);
}

TEST_F(Graphics, MousePositionsComeInTheWindowsGraphicsUnits) {
  WindowOpen(WinSysMenu + WinResizable, {.width = 400, .height = 300}, 0, "Plot");
  QCoreApplication::processEvents();
  IGrSelect(DrawWin, 0);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1200, 800);
  IGrColour("Blue");
  IGrFillPattern(FillSolid);
  IGrRectangle(0, 0, 600, 400);
  MessageRecord msg;
  while (WMessagePoll(msg) != MsgNone) {}
  QWidget* pane = gui::testing::WindowWidget(0)->findChild<QWidget*>("kitCanvas");
  ASSERT_NE(pane, nullptr);
  const QSize size = pane->size();
  gui::testing::SendMouse(0, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(size.width() / 4.0, size.height() * 0.75));
  ASSERT_EQ(gui::testing::WaitMessageFor(msg, 2000), MsgMouseDown);
  EXPECT_NEAR(msg.gx, 300, 1200.0 / size.width() * 2);
  EXPECT_NEAR(msg.gy, 200, 800.0 / size.height() * 2);
  // The canvas shows the picture: its lower left quarter is blue.
  EXPECT_EQ(pane->grab().toImage().pixelColor(size.width() / 4, size.height() * 3 / 4), Qt::blue);
}

TEST_F(Graphics, ImagesLoadIntoPictureFields) {
  const std::string file = suite_testing::scratch_file("cell.png");
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(file)));
  WDialogRegister({.id = 101, .title = "Panel", .fields = {{.id = 1287, .kind = FieldPicture, .width = 120, .height = 80}}});
  WDialogLoad(101);
  WDialogShow(DialogModeless);
  IGrSelect(DrawField, 1287);
  EXPECT_EQ(WKitLastError(), ErrNone);
  IGrArea(0, 0, 1, 1);
  IGrLoadImage(file);
  auto* label = qobject_cast<QLabel*>(gui::testing::FieldWidget(101, 1287));
  ASSERT_NE(label, nullptr);
  const QImage shown = label->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(120, 80));
  // The picture keeps its proportions: 120 by 60 in the middle of the field.
  EXPECT_EQ(shown.pixelColor(60, 40), Qt::red);
  EXPECT_EQ(shown.pixelColor(5, 15), Qt::red);
  EXPECT_NE(shown.pixelColor(60, 5), Qt::red);
  IGrLoadImage(suite_testing::scratch_file("missing.png"));
  EXPECT_EQ(WKitLastError(), ErrNoFile);
  IGrSelect(DrawField, 999);
  EXPECT_EQ(WKitLastError(), ErrNoTarget);
}

// At a screen scale factor of 1.5 a window's picture holds the screen's pixels, so that a plot is
// as sharp as the screen: lines are one pixel of the screen, and a bitmap of the window's size
// (in the window's pixels, as the programs count them) is put onto it pixel for pixel.
TEST(GraphicsScaled, WindowsAndBitmapsHoldThePixelsOfTheScreen) {
  setenv("QT_SCALE_FACTOR", "1.5", 1);
  WKitStart();
  unsetenv("QT_SCALE_FACTOR");
  if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1.5) {
    WKitShutdown();
    GTEST_SKIP() << "the platform does not scale";
  }
  WindowOpen(WinSysMenu + WinResizable, {.width = 200, .height = 100}, 0, "Plot");
  IGrSelect(DrawWin, 0);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrAreaClear();
  QCoreApplication::processEvents();
  QWidget* canvas = gui::testing::WindowWidget(0)->findChild<QWidget*>("kitCanvas");
  ASSERT_NE(canvas, nullptr);
  const QSize logical = canvas->size();
  EXPECT_EQ(InfoGraphicsTarget(1), logical.width());
  EXPECT_EQ(InfoGraphicsTarget(2), logical.height());

  int bitmap = 0;
  WBitmapCreate(bitmap, logical.width(), logical.height());
  IGrSelect(DrawBitmap, bitmap);
  IGrColour("Red");
  IGrFillPattern(FillSolid);
  IGrRectangle(0.0, 0.0, 0.5, 1.0);
  IGrSelect(DrawWin, 0);
  WBitmapPut(bitmap, 0, 0);
  IGrColour("Black");
  IGrJoin(0.0, 0.5, 1.0, 0.5);
  const QImage picture = *detail::TargetImage();
  ASSERT_EQ(picture.size(), logical * 1.5);
  const int middle = picture.height() / 2;
  int dark_rows = 0;
  for (int y = 0; y < picture.height(); ++y) dark_rows += qGray(picture.pixel(picture.width() * 3 / 4, y)) < 250;
  EXPECT_EQ(dark_rows, 1) << "a line one pixel of the screen thin, without shades";
  EXPECT_EQ(picture.pixelColor(picture.width() / 4, middle / 2), Qt::red);
  EXPECT_EQ(picture.pixelColor(picture.width() / 2 - 1, middle / 2), Qt::red) << "the bitmap pixel for pixel";
  EXPECT_EQ(picture.pixelColor(picture.width() / 2 + 1, middle / 2), Qt::white);
  const QImage shown = canvas->grab().toImage();
  EXPECT_EQ(shown.size(), picture.size());
  EXPECT_EQ(shown.pixelColor(shown.width() / 4, shown.height() / 4), Qt::red);
  WKitShutdown();
}

TEST_F(Graphics, ClipboardCarriesText) {
  WClipboardPutText("hkl list   ");
  std::string text;
  WClipboardGetText(text);
  EXPECT_EQ(text, "hkl list");
}

}  // namespace
