// Tests of the second kit's drawing: the recording of a window replayed when
// it is shown again, paint routines, direct drawing, pens and texts in window
// fractions, bitmaps written as BMP files and read back by Qt, printing.

#include "second_kit.h"
#include "second_kit_testing.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace second_kit;
namespace st = second_kit::testing;
namespace kt = gui::testing;

// Draws through numbered targets and checks the resulting pixels. A target comes from a start call
// on a window, a bitmap or a printer, takes pens, brushes, fonts and figures in fractions of its
// size, and must be closed by the matching end call before the result is read. Window contents are
// fetched with GrabCanvas, and the shared Plot puts the same figures on different kinds of target
// so that they can be compared.
constexpr int kRed = 255;
// The kit's colours keep red in the lowest byte and blue in the third, the reverse of Qt's QRgb.
// Expected pixels are therefore written with qRgb: kBlue must appear as qRgb(0, 0, 255).
constexpr int kBlue = 255 * 65536;
constexpr int kGreen = 128 * 256;

// The fixture supplies a main window, a canvas of known pixel size, one standard drawing and a way
// to read a pixel by window fractions. The known size lets tests turn fractions into exact pixels.
class SecondKitDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    initialize_realwin();
    create_main_window({.title = "Main", .frame = {0.0, 0.0, 0.5, 0.5}});
  }
  void TearDown() override { st::Reset(); }

  // A drawing window with its canvas resized to width x height pixels.
  static int Canvas(int width, int height) {
    const int window = create_window({.title = "plot", .style = WindowDrawing});
    QWidget* frame = st::WindowWidget(window);
    frame->resize(width, height);
    // Lets the pending resize and paint events be handled before the caller starts to draw.
    QCoreApplication::processEvents();
    return window;
  }

  // Draws a frame, a line, a filled rectangle, a circle and a text on a target.
  static void Plot(int target) {
    // Pen and brush stay in force until they are replaced, so the order matters: the line is red,
    // the outlines after it black, the rectangle blue and the circle green. On 400 by 300 pixels
    // the line lies at y = 150 and the rectangle covers about 80 to 160 by 60 to 120.
    new_pen(target, kRed);
    draw_line(target, 0.9, 0.5, 0.1, 0.5);
    new_pen(target, 0);
    new_brush(target, kBlue);
    draw_rectangle(target, 0.2, 0.2, 0.4, 0.4);
    new_brush(target, kGreen);
    draw_circle(target, 0.7, 0.3, 0.05);
    new_font(target, {.face = "Times New Roman", .points = 12});
    write_text(target, "2 Theta (deg.)", 0.3, 0.7);
  }

  static QRgb At(const QImage& image, double x, double y) {
    // The product is cut to a whole pixel, so 0.3, 0.3 in a 400 by 300 image is pixel (120, 90).
    // Fractions must stay below 1, because 1.0 would fall one pixel outside the image.
    return image.pixel(static_cast<int>(x * image.width()), static_cast<int>(y * image.height()));
  }
};

TEST_F(SecondKitDrawing, RecordedDrawingIsReplayedIdenticallyAfterTheWindowIsCoveredAndExposed) {
  const int window = Canvas(400, 300);
  const int target = start_autopaint(window);
  Plot(target);
  end_autopaint(target);
  const QImage before = st::GrabCanvas(window);
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(before.pixel(200, 150), qRgb(255, 0, 0));   // the line
  EXPECT_EQ(At(before, 0.3, 0.3), qRgb(0, 0, 255));     // inside the rectangle
  EXPECT_EQ(At(before, 0.7, 0.3), qRgb(0, 128, 0));     // the circle's centre
  EXPECT_EQ(At(before, 0.6, 0.1), qRgb(255, 255, 255));

  // Covers the window, hides and shows it, and shrinks it. It returns to 400 by 300 before the
  // comparison, since images of different sizes are never equal.
  QWidget cover;
  cover.setGeometry(st::WindowWidget(window)->geometry());
  cover.show();
  cover.raise();
  QCoreApplication::processEvents();
  cover.hide();
  st::WindowWidget(window)->hide();
  st::WindowWidget(window)->show();
  st::WindowWidget(window)->resize(200, 100);
  QCoreApplication::processEvents();
  st::WindowWidget(window)->resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(st::GrabCanvas(window), before);

  // Unlike start_autopaint, this keeps the earlier figures: the red line must still be there
  // beside the new blue one, which runs from y = 240 to 270 at x = 200.
  const int again = restart_autopaint(window);  // adds to the recording
  new_pen(again, kBlue);
  draw_line(again, 0.5, 0.9, 0.5, 0.8);
  end_autopaint(again);
  const QImage added = st::GrabCanvas(window);
  EXPECT_EQ(added.pixel(200, 150), qRgb(255, 0, 0));
  EXPECT_EQ(At(added, 0.5, 0.85), qRgb(0, 0, 255));

  // Starting and ending at once makes an empty recording, so the places where the line and the
  // rectangle were turn white.
  end_autopaint(start_autopaint(window));  // a new recording replaces the old one
  const QImage empty = st::GrabCanvas(window);
  EXPECT_EQ(empty.pixel(200, 150), qRgb(255, 255, 255));
  EXPECT_EQ(empty.pixel(120, 90), qRgb(255, 255, 255));
}

// The routine gets the window's number and uses it directly as the drawing target. On 200 by 200
// pixels its rectangle covers 50 to 150, so the centre shows the routine and the point at 0.1 the
// background brush.
TEST_F(SecondKitDrawing, PaintRoutineDrawsOnTheBrushUntilARecordingReplacesIt) {
  const int painted = create_window({.title = "intro", .style = WindowDrawing, .brush = create_brush(rgb(0, 0, 128)),
                                     .paint = [](int window) {
                                       new_brush(window, kGreen);
                                       draw_rectangle(window, 0.25, 0.25, 0.75, 0.75);
                                       return 0;
                                     }});
  st::WindowWidget(painted)->resize(200, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(At(st::GrabCanvas(painted), 0.5, 0.5), qRgb(0, 128, 0));
  EXPECT_EQ(At(st::GrabCanvas(painted), 0.1, 0.1), qRgb(0, 0, 128));
  // Even an empty recording takes the place of the paint routine, leaving the background brush
  // alone. Redefining the window with a new routine and brush then puts a routine in charge again.
  end_autopaint(start_autopaint(painted));
  EXPECT_EQ(At(st::GrabCanvas(painted), 0.5, 0.5), qRgb(0, 0, 128));
  redefine_window(painted, {.paint = [](int window) {
                              new_brush(window, kRed);
                              draw_rectangle(window, 0.25, 0.25, 0.75, 0.75);
                              return 0;
                            },
                            .brush = create_brush(rgb(255, 255, 255))});
  EXPECT_EQ(At(st::GrabCanvas(painted), 0.5, 0.5), qRgb(255, 0, 0));
  EXPECT_EQ(At(st::GrabCanvas(painted), 0.1, 0.1), qRgb(255, 255, 255));
}

TEST_F(SecondKitDrawing, PensAreWindowFractionsOrPixelsAndLinesContinueFromThePen) {
  const int window = Canvas(400, 200);
  const int target = start_direct_draw(window);
  new_pen(target, kRed, PenSolid, 0.01);  // 4 pixels of 400
  // The first point is where the line ends and the second where it starts, so the pen is left at
  // (0.25, 0.9), pixel (100, 180).
  draw_line(target, 0.25, 0.9, 0.25, 0.1);
  // Without a fraction the width is taken in pixels, here 3.
  new_pen(target, kBlue, PenSolid, std::nullopt, 3);
  draw_line(target, 0.75, 0.5);          // from where the pen stands
  end_direct_draw(target);
  const QImage image = st::GrabCanvas(window);
  int red = 0;
  for (int x = 90; x < 110; ++x) red += image.pixel(x, 60) == qRgb(255, 0, 0) ? 1 : 0;
  EXPECT_EQ(red, 4);
  int blue = 0;
  const int column = 150;  // on the segment from (100, 180) to (300, 100)
  for (int y = 0; y < 200; ++y) blue += image.pixel(column, y) == qRgb(0, 0, 255) ? 1 : 0;
  // The line rises 80 pixels over 200, so a column cuts it over 3 * sqrt(1 + 0.4 * 0.4), about 3.2
  // pixels, which fills 3 or 4. At x = 150 its middle is at 180 - 50 * 0.4 = 160.
  EXPECT_GE(blue, 3);
  EXPECT_LE(blue, 4);
  EXPECT_EQ(image.pixel(column, 160), qRgb(0, 0, 255));
}

TEST_F(SecondKitDrawing, TextsStandAtTheirCornerAndMeasureAsTheyAreDrawn) {
  const int window = Canvas(400, 200);
  const int target = start_autopaint(window);
  new_font(target, {.face = "Times New Roman", .points = 14, .bold = true});
  // Text is measured with the font in force on the target, so each measurement comes after its
  // new_font. The extent is a fraction of the window's width.
  const double extent = get_text_extent(target, "Intensity (arb. units)   ");
  write_text(target, "Intensity (arb. units)", 0.1, 0.2, 0, rgb(255, 255, 0));
  new_font(target, {.face = "Times New Roman", .points = 14, .angle = 90.0});
  const auto [wide, high] = get_text_box(target, "Y legend");
  write_text(target, "Y legend", 0.8, 0.9);
  end_autopaint(target);
  const QImage image = st::GrabCanvas(window);
  // The limits start the wrong way round so that the first black pixel sets them all. If no text
  // were drawn, right would stay 0 and the check against the extent would fail.
  int left = image.width(), right = 0, top = image.height();
  // Looks only left of x = 300 and above y = 120, which keeps the turned text, placed at x = 320,
  // out of the count.
  for (int y = 0; y < image.height() / 2 + 20; ++y)
    for (int x = 0; x < image.width() * 3 / 4; ++x)
      if (image.pixel(x, y) == qRgb(0, 0, 0)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
      }
  EXPECT_GE(left, 40);
  EXPECT_GE(top, 40);
  // The corner lies at 0.1 * 400 = 40. With an extent of 0.4 the ink must end after 168 and no
  // later than 201, leaving room for blank space at the end of the measured text.
  EXPECT_LE(right, 40 + extent * 400 + 1);
  EXPECT_GT(right, 40 + 0.8 * extent * 400);
  EXPECT_EQ(image.pixel(41, 41), qRgb(255, 255, 0));  // the background behind the text

  int rotated_left = image.width(), rotated_right = 0, rotated_top = image.height(), rotated_bottom = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = image.width() * 3 / 4; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(0, 0, 0)) {
        rotated_left = std::min(rotated_left, x);
        rotated_right = std::max(rotated_right, x);
        rotated_top = std::min(rotated_top, y);
        rotated_bottom = std::max(rotated_bottom, y);
      }
  EXPECT_GT(rotated_bottom - rotated_top, 2 * (rotated_right - rotated_left));  // it runs upward
  // The turned text starts at 0.9 * 200 = 180 and runs upward from there, so no ink may lie below
  // it.
  EXPECT_LE(rotated_bottom, 180);
  // Its box, turned: as high as the ink runs and as wide as a line of the font.
  EXPECT_LE(rotated_bottom - rotated_top, high * 200 + 1);
  EXPECT_GT(rotated_bottom - rotated_top, 0.8 * high * 200);
  EXPECT_LE(rotated_right - rotated_left, wide * 400 + 1);
  EXPECT_GT(wide * 400, 0.5 * (rotated_right - rotated_left));
}

TEST_F(SecondKitDrawing, BitmapWrittenAsBmpReadsBackWithTheSamePixels) {
  const int bitmap = create_bitmap(160, 120);
  ASSERT_NE(bitmap, 0);
  int record = 0;
  // Fills record with the target number for the bitmap. The drawing goes to that target and not to
  // the bitmap's own number, and is ended before the bitmap is copied.
  start_bitmap_draw(bitmap, record);
  ASSERT_NE(record, 0);
  Plot(record);
  end_bitmap_draw(record);
  // The copy has its own number and life: free_global ends it, saving it afterwards returns 0, and
  // the bitmap can still be read and copied again.
  const int dib = bitmap_to_dib(bitmap);
  const std::string file = suite_testing::scratch_file("plot.BMP");
  ASSERT_EQ(save_dib(dib, file), 1);
  free_global(dib);

  QImageReader reader(QString::fromStdString(file));
  EXPECT_EQ(reader.format(), "bmp");
  // Both images are compared pixel by pixel, after bringing the one from the file to 32 bits so
  // that its storage format plays no part.
  const QImage read = reader.read().convertToFormat(QImage::Format_RGB32);
  const QImage drawn = st::BitmapImage(bitmap);
  ASSERT_EQ(read.size(), QSize(160, 120));
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(read.pixel(x, y), drawn.pixel(x, y)) << x << ", " << y;
  EXPECT_EQ(At(read, 0.3, 0.3), qRgb(0, 0, 255));
  EXPECT_EQ(read.pixel(80, 60), qRgb(255, 0, 0));

  // The same drawing on a window of the bitmap's size gives the same pixels.
  const int window = Canvas(160, 120);
  const int target = start_autopaint(window);
  Plot(target);
  end_autopaint(target);
  // The formats are made equal first, so the comparison depends on the pixels alone.
  EXPECT_EQ(st::GrabCanvas(window), drawn.convertToFormat(st::GrabCanvas(window).format()));

  EXPECT_EQ(save_dib(dib, file), 0);  // released
  // A folder that does not exist makes saving fail with 0; it is not created.
  EXPECT_EQ(save_dib(bitmap_to_dib(bitmap), suite_testing::scratch_file("missing/folder/x.bmp")), 0);
  // The bytes of the copy are those of its BMP file.
  const int copy = bitmap_to_dib(bitmap);
  const std::string bytes = dib_bmp_bytes(copy);
  ASSERT_EQ(save_dib(copy, suite_testing::scratch_file("bytes.bmp")), 1);
  EXPECT_EQ(bytes, suite_testing::read_file(suite_testing::scratch_file("bytes.bmp")));
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  free_global(copy);
  // A released copy gives no bytes, and a bitmap without width gets the number 0.
  EXPECT_EQ(dib_bmp_bytes(copy), "");
  EXPECT_EQ(create_bitmap(0, 10), 0);
}

TEST_F(SecondKitDrawing, PrintingWritesAPdfPage) {
  // The name has no extension; the page is written to the same name with ".pdf" added.
  PrinterRecord printer{.file = suite_testing::scratch_file("plot"), .landscape = true};
  ASSERT_EQ(start_print(printer), 1);
  ASSERT_NE(printer.target, 0);
  Plot(printer.target);
  EXPECT_GT(get_text_extent(printer.target, "2 Theta (deg.)"), 0.0);
  // Ends the page, after which the file can be read, and sets the target back to 0 so that it
  // cannot be drawn on again.
  EXPECT_EQ(end_print(printer), 1);
  EXPECT_EQ(printer.target, 0);
  QFile pdf(QString::fromStdString(suite_testing::scratch_file("plot.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
  EXPECT_GT(pdf.size(), 500);

  // A page whose file cannot be written (a folder in its place) gives its reason and leaves the
  // folder as it was.
  std::filesystem::create_directories(suite_testing::scratch_file("folder.pdf"));
  // Starting still succeeds here. The failure shows only in end_print, which returns 0 and puts
  // the reason in error, so its result has to be checked as well.
  PrinterRecord blocked{.file = suite_testing::scratch_file("folder")};
  ASSERT_EQ(start_print(blocked), 1);
  Plot(blocked.target);
  EXPECT_EQ(end_print(blocked), 0);
  EXPECT_NE(blocked.error.find("is a directory"), std::string::npos) << blocked.error;
  EXPECT_TRUE(std::filesystem::is_empty(suite_testing::scratch_file("folder.pdf")));

  // A printer record without a file name asks for one with a save dialog. Cancelling it makes
  // start_print return 0 with no target to draw on.
  const kt::Responder responder({{.kind = kt::RespondFile, .confirm = false}});
  PrinterRecord asked;
  EXPECT_EQ(start_print(asked), 0);
  EXPECT_EQ(asked.target, 0);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_TRUE(responder.seen()[0].save);
}

TEST_F(SecondKitDrawing, FontsKeepTheirDescription) {
  // The fourth argument is the underline, the sixth bold and the last the angle in degrees. A size
  // left out becomes 10 points, and the number 0 still describes a font with a face.
  const int font = select_font("courier", 8, false, true, false, true, 45.0);
  const FontData data = get_font_data(font);
  EXPECT_EQ(data.face, "courier");
  EXPECT_EQ(data.points, 8);
  EXPECT_TRUE(data.underline);
  EXPECT_TRUE(data.bold);
  EXPECT_FALSE(data.italic);
  EXPECT_EQ(data.angle, 45.0);
  EXPECT_EQ(get_font_data(select_font("Times New Roman")).points, 10);
  EXPECT_FALSE(get_font_data(0).face.empty());
}

}  // namespace
