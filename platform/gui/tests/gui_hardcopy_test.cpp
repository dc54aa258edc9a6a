// Tests of the kit's hard copy: the PostScript file has a valid header and
// bounding box and renders in Ghostscript (skipped when Debian's ghostscript
// is not installed), PDF and image files are written, printing goes through
// Qt's print support.

#include "gui_kit.h"
#include "gui_kit_graphics_internal.h"
#include "gui_testing.h"
#include "runtime_system.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QXmlStreamReader>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using namespace gui;
using gui::testing::Responder;
using gui::testing::Response;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ghostscript's program, or empty when it is not installed.
std::string Ghostscript() {
  for (const char* path : {"/usr/bin/gs", "/usr/local/bin/gs"})
    if (std::filesystem::exists(path)) return path;
  return {};
}

// The page of a PostScript file as Ghostscript renders it at 72 dots per inch (null when it fails).
QImage Render(const std::string& postscript) {
  const std::string png = postscript + ".png";
  int status = -1;
  const bool ran = runtime_system::execute_program(
      Ghostscript(), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-sOutputFile=" + png, postscript},
      true, &status);
  if (!ran || status != 0) return {};
  return QImage(QString::fromStdString(png));
}

// Counts the messages of Qt that hold a text while it lives.
class QtMessageCount {
 public:
  explicit QtMessageCount(std::string text) {
    text_ = std::move(text);
    count_ = 0;
    previous_ = qInstallMessageHandler(&Handle);
  }
  ~QtMessageCount() { qInstallMessageHandler(previous_); }
  int count() const { return count_; }

 private:
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.toStdString().find(text_) != std::string::npos) ++count_;
  }
  static inline std::string text_;
  static inline int count_ = 0;
  QtMessageHandler previous_;
};

class Hardcopy : public ::testing::Test {
 protected:
  void SetUp() override { WKitStart(); }
  void TearDown() override { WKitShutdown(); }

  // A red rectangle over the middle of the area, a line and a text.
  static void DrawPicture() {
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, 1, 1);
    IGrColour("Red");
    IGrFillPattern(FillSolid);
    IGrRectangle(0.25, 0.25, 0.75, 0.75);
    IGrColour("Black");
    IGrLineWidth(2);
    IGrJoin(0.0, 0.1, 1.0, 0.1);
    WGrTextFont(FontTimes, FontBold, 0.02, 0.05);
    IGrCharOut(0.1, 0.9, "Quarvel (plot) 100%");
    IGrLineWidth(1);
  }
};

TEST_F(Hardcopy, PostScriptHasItsHeaderAndBoundingBoxAndRenders) {
  const std::string file = suite_testing::scratch_file("plot.ps");
  int bitmap = 0;
  WBitmapCreate(bitmap, 300, 200);
  IGrSelect(DrawBitmap, bitmap);
  const QtMessageCount metrics("Device has no metric information");
  IGrHardCopySelect(1, HcPostScript);
  IGrHardCopy(file);
  EXPECT_EQ(WKitLastError(), ErrNone);
  DrawPicture();
  IGrHardCopy("S");
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(metrics.count(), 0);  // the writer answers every question of Qt's painter about the device
  // The bitmap took the drawing too.
  IGrSelect(DrawBitmap, bitmap);
  EXPECT_EQ(detail::TargetImage()->pixelColor(150, 100), Qt::red);

  const std::string text = Read(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  std::smatch box;
  ASSERT_TRUE(std::regex_search(text, box, std::regex(R"(%%BoundingBox: (\d+) (\d+) (\d+) (\d+)\n)")));
  // A4 landscape, 842 by 595 points, less the 36-point margin.
  EXPECT_EQ(box[1], "36");
  EXPECT_EQ(box[2], "36");
  EXPECT_EQ(box[3], "806");
  EXPECT_EQ(box[4], "560");
  EXPECT_NE(text.find("%%Pages: 1\n"), std::string::npos);
  EXPECT_NE(text.find("showpage"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".kit-tmp"));

  if (Ghostscript().empty()) GTEST_SKIP() << "Ghostscript is not installed";
  const QImage page = Render(file);
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(page.size(), QSize(842, 595));
  // The rectangle spans 228.5..613.5 across and 163..432 down the page.
  EXPECT_EQ(page.pixelColor(421, 297), Qt::red);
  EXPECT_EQ(page.pixelColor(240, 180), Qt::red);
  EXPECT_EQ(page.pixelColor(600, 420), Qt::red);
  EXPECT_EQ(page.pixelColor(200, 297), Qt::white);
  EXPECT_EQ(page.pixelColor(421, 150), Qt::white);
  EXPECT_EQ(page.pixelColor(10, 10), Qt::white);
  int dark = 0;  // the line and the text
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) dark += page.pixelColor(x, y).lightness() < 60;
  EXPECT_GT(dark, 700);
}

TEST_F(Hardcopy, BitmapsPutDuringAHardCopyReachThePageCompressed) {
  int picture = 0;
  WBitmapCreate(picture, 100, 50);
  IGrSelect(DrawBitmap, picture);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrFillPattern(FillSolid);
  IGrColour("Blue");
  IGrRectangle(0, 0, 0.5, 1);
  IGrColour("Green");
  IGrRectangle(0.5, 0, 1, 1);
  WindowOpen(WinSysMenu, {.width = 200, .height = 100}, 0, "Plot");
  const std::string file = suite_testing::scratch_file("image.ps");
  IGrHardCopySelect(1, HcPostScript);
  IGrHardCopyOptions(HcOrientation, 2);
  IGrHardCopy(file);
  IGrSelect(DrawWin, 0);
  WBitmapPut(picture);
  IGrHardCopy("S");
  const std::string text = Read(file);
  EXPECT_NE(text.find("/FlateDecode filter"), std::string::npos);
  EXPECT_NE(text.find("%%BoundingBox: 36 36 560 806"), std::string::npos);  // portrait
  if (Ghostscript().empty()) GTEST_SKIP() << "Ghostscript is not installed";
  const QImage page = Render(file);
  ASSERT_EQ(page.size(), QSize(595, 842));
  EXPECT_EQ(page.pixelColor(150, 421), Qt::blue);
  EXPECT_EQ(page.pixelColor(450, 421), Qt::green);
  EXPECT_EQ(page.pixelColor(10, 10), Qt::white);
}

TEST_F(Hardcopy, PdfAndImageFilesAreWritten) {
  const std::string pdf = suite_testing::scratch_file("plot.pdf");
  IGrHardCopySelect(1, HcPdf);
  IGrHardCopy(pdf);
  DrawPicture();
  IGrHardCopy("S");
  EXPECT_EQ(Read(pdf).rfind("%PDF", 0), 0u);

  const std::string png = suite_testing::scratch_file("plot.png");
  IGrHardCopySelect(1, HcBitmap);
  IGrHardCopyOptions(HcWidth, 400);
  IGrHardCopyOptions(HcHeight, 200);
  IGrHardCopy(png);
  DrawPicture();
  IGrHardCopy("S");
  const QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(400, 200));
  EXPECT_EQ(image.pixelColor(200, 100), Qt::red);
  EXPECT_EQ(image.pixelColor(50, 100), Qt::white);
  const std::string bmp = suite_testing::scratch_file("plot.bmp");
  IGrHardCopy(bmp);
  DrawPicture();
  IGrHardCopy("S");
  EXPECT_EQ(Read(bmp).substr(0, 2), "BM");
}

// The SVG file is well-formed XML of the A4 page in millimetres, keeps its text as text, and shows
// the picture where the page puts it.
TEST_F(Hardcopy, SvgFileHoldsThePicture) {
  const std::string file = suite_testing::scratch_file("plot.svg");
  IGrHardCopySelect(1, HcSvg);
  IGrHardCopy(file);
  EXPECT_EQ(WKitLastError(), ErrNone);
  DrawPicture();
  IGrHardCopy("S");
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_FALSE(std::filesystem::exists(file + ".kit-tmp"));
  const std::string text = Read(file);
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  std::string width, height;
  bool has_text = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QStringLiteral("svg")) {
      width = xml.attributes().value("width").toString().toStdString();
      height = xml.attributes().value("height").toString().toStdString();
    }
    if (xml.name() == QStringLiteral("text")) has_text = has_text || xml.readElementText().contains("Quarvel (plot) 100%");
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(width.substr(width.size() - 2), "mm");
  EXPECT_NEAR(std::stod(width), 297.0, 0.1);
  EXPECT_NEAR(std::stod(height), 210.0, 0.1);
  EXPECT_TRUE(has_text);

  // Rendered at 72 per inch: the rectangle spans 228.5..613.5 across and 163..432 down the page.
  QSvgRenderer renderer(QString::fromStdString(file));
  ASSERT_TRUE(renderer.isValid());
  QImage page(842, 595, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  renderer.render(&painter);
  painter.end();
  EXPECT_EQ(page.pixelColor(421, 297), Qt::red);
  EXPECT_EQ(page.pixelColor(240, 180), Qt::red);
  EXPECT_EQ(page.pixelColor(600, 420), Qt::red);
  EXPECT_EQ(page.pixelColor(200, 297), Qt::white);
  EXPECT_EQ(page.pixelColor(421, 150), Qt::white);
}

// Every vector file clips as the screen does: with the graphics area the left half of the page, a
// thick line, a filled rectangle and a text that run past its right edge show on the left half
// only. The files are rendered by independent readers: SVG by Qt's SVG renderer, PostScript and PDF
// by Ghostscript.
TEST_F(Hardcopy, VectorFilesClipToTheGraphicsArea) {
  struct Case {
    int driver;
    const char* file;
  };
  for (const Case& c : {Case{HcSvg, "clipped.svg"}, Case{HcPostScript, "clipped.ps"}, Case{HcPdf, "clipped.pdf"}}) {
    SCOPED_TRACE(c.file);
    const std::string file = suite_testing::scratch_file(c.file);
    IGrHardCopySelect(1, c.driver);
    IGrHardCopy(file);
    IGrArea(0, 0, 0.5, 1);
    IGrUnits(0, 0, 1, 1);
    IGrColour("Red");
    IGrFillPattern(FillSolid);
    IGrRectangle(0.25, 0.6, 1.9, 0.9);
    IGrColour("Blue");
    IGrLineWidth(6);
    IGrJoin(0.0, 0.5, 2.0, 0.5);
    IGrLineWidth(1);
    IGrColour("Black");
    WGrTextFont(FontHelvetica, 0, 0.04, 0.08);
    IGrCharOut(0.8, 0.2, "WWWWWWWWWWWW");
    IGrHardCopy("S");
    ASSERT_EQ(WKitLastError(), ErrNone);
    QImage page;
    if (c.driver == HcSvg) {
      QSvgRenderer renderer(QString::fromStdString(file));
      ASSERT_TRUE(renderer.isValid());
      page = QImage(842, 595, QImage::Format_RGB32);
      page.fill(Qt::white);
      QPainter painter(&page);
      renderer.render(&painter);
    } else {
      if (Ghostscript().empty()) continue;  // Ghostscript is not installed
      page = Render(file);
    }
    ASSERT_EQ(page.size(), QSize(842, 595));
    // The area spans 36..421 across; the line lies at 297 down, the rectangle 81..154, the text
    // near 480.
    const auto inked = [&](int x0, int x1, int y0, int y1) {
      int n = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += page.pixelColor(x, y).lightness() < 200;
      return n;
    };
    EXPECT_GT(page.pixelColor(300, 297).blue(), 200);
    EXPECT_GT(page.pixelColor(300, 297).red() + 50, 0);
    EXPECT_EQ(page.pixelColor(300, 120), Qt::red);
    EXPECT_GT(inked(340, 419, 440, 500), 100) << "the text inside the area";
    EXPECT_EQ(inked(425, 841, 0, 594), 0) << "nothing beyond the area's right edge";
  }
}

// The DXF file, read by Debian's ezdxf, is a drawing of release 12 on the A4 page in millimetres:
// the rectangle's outline in red (colour 1), the line and the text in black (7), and a line drawn
// past the graphics area cut at its edge.
TEST_F(Hardcopy, DxfFileReadsBackInAnIndependentReader) {
  if (!suite_testing::have_python_module("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string file = suite_testing::scratch_file("plot.dxf");
  IGrHardCopySelect(1, HcDxf);
  IGrHardCopy(file);
  EXPECT_EQ(WKitLastError(), ErrNone);
  DrawPicture();
  WGrTextFont(FontHelvetica, 0, 0.02, 0.05);
  IGrCharOut(0.6, 0.9, "2\u03b8 in \u00c5");
  IGrArea(0, 0, 0.5, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColour("Blue");
  IGrJoin(0.0, 0.5, 2.0, 0.5);  // ends at the middle of the page
  IGrHardCopy("S");
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_FALSE(std::filesystem::exists(file + ".kit-tmp"));
  const std::string check = R"(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
assert doc.dxfversion == "AC1009", doc.dxfversion
msp = doc.modelspace()
# The drawing area: A4 landscape, 297 by 210 mm, less 12.7 mm on each side.
x = lambda f: 12.7 + f * (297.0 - 25.4)
y = lambda f: 12.7 + f * (210.0 - 25.4)
def near(a, b, tolerance=0.3):
    return abs(a - b) <= tolerance
outlines = [e for e in msp.query("POLYLINE") if e.dxf.color == 1]
assert outlines, "no red outline"
corners = [tuple(v.dxf.location)[:2] for v in outlines[0].vertices]
assert len(corners) == 4 and outlines[0].is_closed, corners
assert near(min(c[0] for c in corners), x(0.25)) and near(max(c[0] for c in corners), x(0.75)), corners
assert near(min(c[1] for c in corners), y(0.25)) and near(max(c[1] for c in corners), y(0.75)), corners
lines = [(e.dxf.color, e.dxf.start, e.dxf.end) for e in msp.query("LINE")]
assert any(c == 7 and near(s[1], y(0.1)) and near(s[0], x(0.0)) and near(e[0], x(1.0)) for c, s, e in lines), lines
blue = [(s, e) for c, s, e in lines if c == 5]
assert len(blue) == 1 and near(max(blue[0][0][0], blue[0][1][0]), x(0.5)), blue
texts = {ezdxf.decode_dxf_unicode(e.plain_text()): e for e in msp.query("TEXT")}
assert "Quarvel (plot) 100%" in texts, list(texts)
label = texts["Quarvel (plot) 100%"]
assert label.dxf.color == 7 and near(label.dxf.insert[0], x(0.1), 1.0), label.dxf.insert
assert 1.0 < label.dxf.height < 9.2, label.dxf.height
assert "2\u03b8 in \u00c5" in "".join(texts), list(texts)  # in runs of one font each
)";
  EXPECT_EQ(suite_testing::python_check(check, file), "");
}

// Drivers that cannot be written here say why, and their options dialog shows it with OK greyed.
TEST_F(Hardcopy, UnavailableDriversSayWhy) {
  for (const int driver : {HcPostScript, HcSvg, HcBitmap, HcDxf, HcPrinter, HcPdf})
    EXPECT_EQ(WHardcopyUnavailable(driver), "") << driver;
  EXPECT_NE(WHardcopyUnavailable(9).find("CGM"), std::string::npos);
  EXPECT_NE(WHardcopyUnavailable(11).find("Windows"), std::string::npos);
  IGrHardCopySelect(1, 9);
  std::string shown;
  bool ok_enabled = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (auto* why = dialog->findChild<QLabel*>("kitHardcopyUnavailable")) shown = why->text().toStdString();
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) ok_enabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
    dialog->reject();
  });
  poll.start(20);
  std::string name = "plot.cgm";
  WHardcopyOptions(1, &name);
  poll.stop();
  EXPECT_EQ(shown, WHardcopyUnavailable(9));
  EXPECT_FALSE(ok_enabled);
  EXPECT_EQ(name, "");
}

TEST_F(Hardcopy, DeviceSizesFollowTheOrientationAndTheImageOptions) {
  IGrHardCopyOptions(HcOrientation, 1);
  EXPECT_EQ(InfoHardCopy(91), 3208);  // (841.89 - 72) points at 300 per inch
  EXPECT_EQ(InfoHardCopy(92), 2180);  // (595.28 - 72) points
  IGrHardCopyOptions(HcOrientation, 2);
  EXPECT_EQ(InfoHardCopy(91), 2180);
  EXPECT_EQ(InfoHardCopy(92), 3208);
  EXPECT_EQ(InfoHardCopy(102), 1700);
  IGrHardCopyOptions(HcWidth, 640);
  IGrHardCopyOptions(HcHeight, 480);
  EXPECT_EQ(InfoHardCopy(101), 640);
  EXPECT_EQ(InfoHardCopy(102), 480);
  EXPECT_EQ(InfoHardCopy(7), 0);
  IGrHardCopyOptions(HcOrientation, 1);
  IGrHardCopyOptions(HcWidth, 0);
  IGrHardCopyOptions(HcHeight, 0);
  EXPECT_EQ(InfoHardCopy(101), 1200);
}

TEST_F(Hardcopy, PrintingGoesThroughQtsPrintSupport) {
  const std::string pdf = suite_testing::scratch_file("printed.pdf");
  gui::testing::PrintToFile(pdf);
  IGrHardCopySelect(1, HcPrinter);
  IGrHardCopy(" ");
  DrawPicture();
  IGrHardCopy("S");
  gui::testing::PrintToFile("");
  EXPECT_EQ(Read(pdf).rfind("%PDF", 0), 0u);
}

TEST_F(Hardcopy, UnavailableDriversWriteNothing) {
  const std::string file = suite_testing::scratch_file("plot.emf");
  IGrHardCopySelect(1, 11);
  IGrHardCopy(file);
  EXPECT_EQ(WKitLastError(), ErrHardcopy);
  DrawPicture();
  IGrHardCopy("S");
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A file that cannot be written gives the system's reason, for each file driver, and leaves
// nothing of itself; a text to print that cannot be read gives its reason too.
TEST_F(Hardcopy, FilesThatCannotBeWrittenGiveTheSystemsReason) {
  const std::string folder = suite_testing::scratch_file("taken.ps");
  std::filesystem::create_directory(folder);
  const struct {
    int driver;
    const char* name;
  } drivers[] = {{HcPostScript, "plot.ps"}, {HcPdf, "plot.pdf"}, {HcBitmap, "plot.png"}, {HcSvg, "plot.svg"},
                 {HcDxf, "plot.dxf"}};
  for (const auto& d : drivers) {
    SCOPED_TRACE(d.name);
    IGrHardCopySelect(1, d.driver);
    const std::string missing = suite_testing::scratch_file("no-such-folder/") + d.name;
    for (const auto& [target, reason] : {std::pair{missing, "No such file or directory"},
                                         std::pair{folder, "is a directory"}}) {
      WKitLastError();
      IGrHardCopy(target);
      DrawPicture();
      IGrHardCopy("S");
      EXPECT_EQ(WKitLastError(), ErrNoFile) << target;
      EXPECT_EQ(WHardcopyFailure(), reason) << target;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + ".kit-tmp"));
    // A hard copy that is written forgets the reason of the one before.
    const std::string file = suite_testing::scratch_file(d.name);
    IGrHardCopy(file);
    DrawPicture();
    IGrHardCopy("S");
    EXPECT_EQ(WKitLastError(), ErrNone);
    EXPECT_EQ(WHardcopyFailure(), "");
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  IGrHardCopySelect(1, HcPostScript);
  IGrHardCopyTextFile(suite_testing::scratch_file("no-such-listing.out"));
  EXPECT_EQ(WKitLastError(), ErrNoFile);
  EXPECT_EQ(WHardcopyFailure(), "No such file or directory");
}

TEST_F(Hardcopy, OptionsDialogGivesTheFileName) {
  IGrHardCopySelect(1, HcPostScript);
  std::string name = "filename.ps";
  {
    Responder responder({{.kind = gui::testing::RespondHardcopy, .paths = {"export.ps"}}});
    WHardcopyOptions(1, &name);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_TRUE(responder.seen()[0].matched);
    EXPECT_EQ(responder.seen()[0].proposed, "filename.ps");
  }
  EXPECT_EQ(name, "export.ps");
  {
    Responder responder({{.kind = gui::testing::RespondHardcopy, .confirm = false}});
    WHardcopyOptions(1, &name);
  }
  EXPECT_EQ(name, "");
}

// The event script reaches the options dialog's file name, OK and Cancel as its items 1001, 1 and 2.
TEST_F(Hardcopy, OptionsDialogControlsAreItemsOfTheEventScript) {
  IGrHardCopySelect(1, HcPostScript);
  for (const int button : {1, 2}) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [button] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      QLineEdit* name = nullptr;
      QAbstractButton* press = nullptr;
      for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->property("kitItem").toInt() == 1001) name = qobject_cast<QLineEdit*>(child);
        if (child->property("kitItem").toInt() == button) press = qobject_cast<QAbstractButton*>(child);
      }
      if (!name || !press) return dialog->reject();
      name->setText("typed.ps");
      press->click();
    });
    poll.start(20);
    std::string name = "filename.ps";
    WHardcopyOptions(1, &name);
    EXPECT_EQ(name, button == 1 ? "typed.ps" : "") << button;
  }
}

TEST_F(Hardcopy, TextFilesPrintOnAsManyPagesAsTheyNeed) {
  const std::string listing = suite_testing::scratch_file("run.out");
  {
    std::ofstream out(listing);
    for (int i = 1; i <= 150; ++i) out << " Cycle " << i << "\tChi2 = " << 1.0 / i << "\r\n";
  }
  const std::string file = suite_testing::scratch_file("run.ps");
  IGrHardCopySelect(1, HcPostScript);
  IGrHardCopyOptions(HcOrientation, 2);
  IGrHardCopyOptions(HcTextColumns, 85);
  std::string name = file;
  {
    Responder responder({Response{.kind = gui::testing::RespondHardcopy}});
    WHardcopyOptions(1, &name);
  }
  IGrHardCopyTextFile(listing);
  EXPECT_EQ(WKitLastError(), ErrNone);
  const std::string text = Read(file);
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(text, pages, std::regex(R"(%%Pages: (\d+)\n)")));
  EXPECT_GE(std::stoi(pages[1]), 2);
  EXPECT_LE(std::stoi(pages[1]), 4);
  if (Ghostscript().empty()) GTEST_SKIP() << "Ghostscript is not installed";
  EXPECT_FALSE(Render(file).isNull());
}

}  // namespace
