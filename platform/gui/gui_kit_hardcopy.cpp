// The kit's hard copy: the page every drawing also goes to while a hard copy
// runs, its PostScript, PDF, SVG, DXF and image files, printing and text
// printing.

#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"
#include "runtime_system.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QTextStream>
#include <QVBoxLayout>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace gui {
namespace {

// Records drawings on a page of the chosen driver and turns them into a file or a print.
// IGrHardCopy starts a run through Open, DrawOnHardcopy passes each drawing to its painter, and a
// further IGrHardCopy ends it through Close. File drivers work on a temporary name, which Close
// renames when the file is complete. Driver, options, running copy and last failure live in the
// one object behind State(), so settings must be made before the run they are meant for.
// IGrHardCopyTextFile uses the same Open and Close with a run of its own.
constexpr double kA4Width = 595.28;   // points
constexpr double kA4Height = 841.89;
constexpr double kMargin = 36.0;
// 72 points over 96 pixels gives 0.75.
constexpr double kPointsPerPixel = 0.75;  // a window pixel at 96 per inch

// The pages of one hard copy on its device.
struct Run {
  // Stays empty for the printer, which tells Close that there is no file to rename.
  std::string filename;               // final name of a file driver
  std::string temporary;
  // This pointer and the next are owned by the run and freed in its destructor, unlike the devices
  // below, which free themselves.
  detail::PostScriptDevice* postscript = nullptr;
  detail::DxfDevice* dxf = nullptr;
  std::unique_ptr<QPdfWriter> pdf;
  std::unique_ptr<QSvgGenerator> svg;
  // Declared after svg, and so destroyed before the generator it draws on.
  std::unique_ptr<QPaintDevice> clipped;  // draws on svg, clipping as the generator does not
  std::unique_ptr<QPrinter> printer;
  QImage image;
  // Declared after the devices and the image, because a painter must be gone before the device it
  // paints on.
  QPainter painter;
  // The area for drawing, in the device's own units; box is the same kind of area in points.
  QRectF whole;
  QRectF box;                         // PostScript bounding box, points from the lower left
  double pixel = 1.0;
  bool raster = false;

  // The painter is ended first, since the PostScript and DXF devices are deleted in this body,
  // before the members are destroyed.
  ~Run() {
    if (painter.isActive()) painter.end();
    if (postscript) detail::DeletePostScript(postscript);
    if (dxf) detail::DeleteDxf(dxf);
  }

  // The other devices have a single page, and for them this does nothing.
  void NextPage() {
    if (postscript) detail::NewPage(postscript);
    else if (pdf) pdf->newPage();
    else if (printer) printer->newPage();
  }
};

struct Hardcopy {
  int driver = HcPrinter;
  std::map<int, int> options = {{HcOrientation, 1}};
  std::string filename;           // chosen by WHardcopyOptions
  std::string printer_file;       // tests: printing goes to this PDF file
  std::unique_ptr<Run> run;
  std::string failure;            // why the last hard copy was not made (WHardcopyFailure)
};

// The object is made on the first call and is the same for all later ones.
Hardcopy& State() {
  static Hardcopy hardcopy;
  return hardcopy;
}

// An option set to 0 counts as not set: with HcWidth at 0, the fallback of 1200 is used.
int Option(int option, int fallback) {
  const auto found = State().options.find(option);
  return found == State().options.end() || found->second == 0 ? fallback : found->second;
}

// Orientation 2 is portrait; any other value means landscape.
bool Landscape() { return Option(HcOrientation, 1) != 2; }

// Page size in points for the orientation.
QSizeF PageSize() { return Landscape() ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height); }

QPageLayout::Orientation Orientation() { return Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait; }

// Sets the kit's error and keeps the reason for WHardcopyFailure.
void Fail(int error, const std::string& reason) {
  detail::SetError(error);
  State().failure = reason;
}

// The system's reason why the file at path was not written: "is a directory" for a folder
// standing there, else its words for the error number that the failed step left.
std::string WriteFailure(const std::string& path, int error) {
  // The folder is tested first, so the answer does not depend on which error number the system
  // gives for it. An error of 0 means that the failed step left no number, and general words are
  // used.
  if (QFileInfo(QString::fromStdString(path)).isDir()) return "is a directory";
  return error != 0 ? std::string(std::strerror(error)) : std::string("the system refused the write");
}

// Why a device could not begin on the temporary file: the reason of an attempt to create it,
// which leaves nothing.
std::string CreateFailure(const std::string& temporary) {
  // errno is cleared before the attempt and copied straight after it, because a later call may
  // change it. The attempt creates the file, hence the remove below when it succeeds.
  errno = 0;
  std::FILE* probe = std::fopen(temporary.c_str(), "wb");
  const int error = errno;
  if (!probe) return WriteFailure(temporary, error);
  std::fclose(probe);
  std::remove(temporary.c_str());
  return "the system refused the write";
}

// Only text is turned to lower case, so end must be given in lower case: "PLOT.BMP" ends with
// ".bmp". The test of the sizes keeps the subtraction from going below zero when text is the
// shorter one.
bool EndsWith(std::string text, const std::string& end) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A run on a device of the current driver; nullptr (with the error set) when none can be made.
std::unique_ptr<Run> Open(const std::string& filename) {
  Hardcopy& h = State();
  auto run = std::make_unique<Run>();
  const QSizeF page = PageSize();
  const bool file = h.driver != HcPrinter;
  // Refuses unknown drivers before the switch, so its default branch is reached for the printer
  // alone.
  if (const std::string reason = WHardcopyUnavailable(h.driver); !reason.empty()) {
    Fail(ErrHardcopy, reason);
    return nullptr;
  }
  if (file) {
    run->filename = runtime_system::native_path(detail::TrimRight(filename));
    if (run->filename.empty()) {
      Fail(ErrNoFile, "no file name is given");
      return nullptr;
    }
    // The temporary file stands in the same folder as the final one, so Close can rename it
    // without copying. Until then a file already there under the final name is not touched.
    run->temporary = run->filename + ".kit-tmp";
  }
  // Device units to a point. The drawing area leaves a margin of 36 points on each side: a
  // landscape page has 841.89 - 72 = 769.89 by 595.28 - 72 = 523.28 points, each times s.
  const double s = detail::kPostScriptScale;
  const QRectF drawing(kMargin * s, kMargin * s, (page.width() - 2 * kMargin) * s, (page.height() - 2 * kMargin) * s);
  switch (h.driver) {
    case HcPostScript:
      run->postscript = detail::NewPostScript(page.width(), page.height());
      run->painter.begin(detail::PaintDevice(run->postscript));
      run->whole = drawing;
      // In points, without the scale. The margins are equal on all sides, so the same numbers hold
      // from the lower left as from the upper left.
      run->box = QRectF(kMargin, kMargin, page.width() - 2 * kMargin, page.height() - 2 * kMargin);
      run->pixel = kPointsPerPixel * s;
      break;
    case HcPdf:
      // This writer works on the temporary file directly, while PostScript, DXF and bitmaps are
      // written in Close.
      run->pdf = std::make_unique<QPdfWriter>(QString::fromStdString(run->temporary));
      // At 72 * s dots per inch a point is s units, which is what the drawing area assumes. The
      // page margins are 0 because kMargin is already in that area.
      run->pdf->setResolution(static_cast<int>(72 * s));
      run->pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), Orientation(), QMarginsF(0, 0, 0, 0)));
      run->pdf->setTitle(QString::fromStdString(run->filename));
      // A failed begin leaves the painter inactive; the common check after the switch reports it.
      if (!run->painter.begin(run->pdf.get())) break;
      run->whole = drawing;
      run->pixel = kPointsPerPixel * s;
      break;
    case HcSvg: {
      const QSize size(static_cast<int>(std::lround(page.width() * s)), static_cast<int>(std::lround(page.height() * s)));
      run->svg = std::make_unique<QSvgGenerator>();
      run->svg->setFileName(QString::fromStdString(run->temporary));
      run->svg->setSize(size);
      // The view box has the same numbers as the size, so that a painter unit is a unit of the
      // view box.
      run->svg->setViewBox(QRect(QPoint(0, 0), size));
      run->svg->setResolution(static_cast<int>(72 * s));
      run->svg->setTitle(QString::fromStdString(run->filename));
      run->clipped = detail::ClippingDevice(run->svg.get());
      // The painter draws on the clipping device, not on the generator itself.
      if (!run->painter.begin(run->clipped.get())) break;
      run->whole = drawing;
      run->pixel = kPointsPerPixel * s;
      break;
    }
    case HcDxf: {
      // A point is about 0.353 mm, so 841.89 points become 297 mm and 595.28 become 210 mm.
      constexpr double kMillimetres = 25.4 / 72.0;  // a point
      const double d = detail::kDxfScale * kMillimetres;
      run->dxf = detail::NewDxf(page.width() * kMillimetres, page.height() * kMillimetres);
      run->painter.begin(detail::PaintDevice(run->dxf));
      run->whole = QRectF(kMargin * d, kMargin * d, (page.width() - 2 * kMargin) * d, (page.height() - 2 * kMargin) * d);
      run->pixel = kPointsPerPixel * d;
      break;
    }
    case HcBitmap: {
      // The bitmap is measured in pixels and has no margin. Without options it is 1200 by 800 in
      // landscape and 1200 by 1700 in portrait; pixel keeps its value of 1.
      const int width = Option(HcWidth, 1200);
      const int height = Option(HcHeight, Landscape() ? 800 : 1700);
      run->image = QImage(width, height, QImage::Format_RGB32);
      // A new QImage has undefined contents, so the white page must be filled in before drawing.
      run->image.fill(Qt::white);
      run->painter.begin(&run->image);
      run->whole = QRectF(0, 0, width, height);
      run->raster = true;
      break;
    }
    default: {
      run->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      run->printer->setPageOrientation(Orientation());
      if (!h.printer_file.empty()) {
        run->printer->setOutputFormat(QPrinter::PdfFormat);
        run->printer->setOutputFileName(QString::fromStdString(h.printer_file));
      }
      if (!run->painter.begin(run->printer.get())) break;
      run->whole = QRectF(0, 0, run->printer->width(), run->printer->height());
      // At 600 dots per inch a window pixel is 6.25 printer dots wide.
      run->pixel = run->printer->resolution() / 96.0;
      break;
    }
  }
  // Devices that could not begin come here with an inactive painter. What they may have left is
  // removed before CreateFailure tries the name itself.
  if (!run->painter.isActive()) {
    if (file) {
      std::remove(run->temporary.c_str());
      Fail(ErrNoFile, CreateFailure(run->temporary));
    } else {
      Fail(ErrHardcopy, "the printer cannot be started");
    }
    return nullptr;
  }
  return run;
}

// Ends a run's pages and writes its file under its final name.
void Close(Run& run) {
  const int driver = State().driver;
  // Must come first: a PDF or SVG file is completed when its painter ends.
  run.painter.end();
  bool written = true;
  // Cleared so that a number left by some earlier call is not taken for the reason of this write.
  errno = 0;
  if (driver == HcPostScript) {
    std::ofstream out(run.temporary, std::ios::binary);
    out << detail::Document(run.postscript, run.box, run.filename);
    // Closing flushes the last of the data, so the stream is tested after it; a full disk may show
    // only here.
    out.close();
    written = static_cast<bool>(out);
  } else if (driver == HcDxf) {
    std::ofstream out(run.temporary, std::ios::binary);
    out << detail::DxfDocument(run.dxf);
    out.close();
    written = static_cast<bool>(out);
  } else if (driver == HcBitmap) {
    // The format is named because the temporary file's ending tells Qt nothing about it. A name
    // ending in .bmp, in either case, gives BMP and any other gives PNG.
    written = run.image.save(QString::fromStdString(run.temporary), EndsWith(run.filename, ".bmp") ? "BMP" : "PNG");
  }
  // Copied at once, since the calls below may change errno.
  const int write_error = errno;
  if (run.filename.empty()) return;
  // The reason of a write that failed is that of the temporary; of a rename, that of the name.
  std::string reason;
  // For PDF and SVG written is still true, and the test that the file exists is what catches a
  // file never made.
  if (!written || !QFile::exists(QString::fromStdString(run.temporary))) {
    reason = WriteFailure(run.temporary, write_error);
  } else if (std::rename(run.temporary.c_str(), run.filename.c_str()) != 0) {
    reason = WriteFailure(run.filename, errno);
  } else {
    return;
  }
  std::remove(run.temporary.c_str());
  Fail(ErrNoFile, reason);
}

// The kit's options dialog of the file drivers: the file name (when one is asked for) and the orientation.
bool FileOptionsDialog(std::string* filename) {
  QDialog dialog(detail::DialogParent());
  dialog.setObjectName("kitHardcopyOptions");
  dialog.setWindowTitle("Hard Copy Options");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  QLineEdit* name = nullptr;
  if (filename) {
    name = new QLineEdit(QString::fromStdString(detail::TrimRight(*filename)));
    name->setObjectName("kitHardcopyFile");
    name->setProperty("kitItem", 1001);
    name->setMinimumWidth(320);
    form->addRow("File name:", name);
  }
  auto* landscape = new QRadioButton("Landscape");
  auto* portrait = new QRadioButton("Portrait");
  landscape->setObjectName("kitLandscape");
  portrait->setObjectName("kitPortrait");
  (Landscape() ? landscape : portrait)->setChecked(true);
  auto* turns = new QHBoxLayout;
  turns->addWidget(landscape);
  turns->addWidget(portrait);
  form->addRow("Orientation:", turns);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The kitItem properties mark the widgets with the numbers by which they can be found.
  buttons->button(QDialogButtonBox::Ok)->setProperty("kitItem", 1);
  buttons->button(QDialogButtonBox::Cancel)->setProperty("kitItem", 2);
  // With a driver that cannot be used, the dialog says why and OK is disabled, so it can only be
  // cancelled.
  if (const std::string reason = WHardcopyUnavailable(State().driver); !reason.empty()) {
    auto* why = new QLabel(QString::fromStdString(reason));
    why->setObjectName("kitHardcopyUnavailable");
    why->setWordWrap(true);
    layout->addWidget(why);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  State().options[HcOrientation] = landscape->isChecked() ? 1 : 2;
  if (name) *filename = name->text().toStdString();
  return true;
}

// The kit's orientation goes into the dialog and comes back as 2 for portrait or 1 for anything
// else. Cancel changes nothing.
bool PrinterOptionsDialog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(Orientation());
  QPrintDialog dialog(&printer, detail::DialogParent());
  dialog.setWindowTitle("Print");
  if (dialog.exec() != QDialog::Accepted) return false;
  State().options[HcOrientation] = printer.pageLayout().orientation() == QPageLayout::Portrait ? 2 : 1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- shared

bool detail::DrawOnHardcopy(const std::function<void(const Surface&)>& paint) {
  // Without a run paint is not called and the result is false. The Surface is made for this call,
  // on the run's painter.
  Run* run = State().run.get();
  if (!run) return false;
  paint(Surface(run->painter, run->whole, run->pixel, run->raster));
  return true;
}

bool detail::HardcopyRunning() { return State().run != nullptr; }

// Drops a running copy without finishing it and returns the settings to their defaults; only the
// printer file is carried over.
void detail::ResetHardcopy() {
  Hardcopy& h = State();
  if (h.run && !h.run->temporary.empty()) {
    // Ended before the removal, so that the device does not complete its file after it has been
    // deleted.
    h.run->painter.end();
    std::remove(h.run->temporary.c_str());
  }
  const std::string printer_file = h.printer_file;
  h = Hardcopy{};
  h.printer_file = printer_file;
}

void detail::SetPrinterFile(const std::string& filename) { State().printer_file = filename; }

// ---------------------------------------------------------------- settings

void IGrHardCopySelect(int option, int driver) {
  // The driver number is stored unchecked; Open and the options dialog ask WHardcopyUnavailable
  // about it.
  if (option == 1) State().driver = driver;
}

void IGrHardCopyOptions(int option, int value) { State().options[option] = value; }

std::string WHardcopyFailure() { return State().failure; }

// An empty result means that the driver can be used. Open and FileOptionsDialog both test for
// that.
std::string WHardcopyUnavailable(int driver) {
  switch (driver) {
    case HcPostScript:
    case HcSvg:
    case HcBitmap:
    case HcDxf:
    case HcPrinter:
    case HcPdf: return {};
    case 9: return "Computer Graphics Metafiles (CGM) cannot be written by this version.";
    case 11: return "Windows metafiles (EMF, WMF) can be written only on Windows.";
    default: return "There is no hard-copy driver " + std::to_string(driver) + ".";
  }
}

int InfoHardCopy(int item) {
  const QSizeF page = PageSize();
  constexpr double kPrinterPixelsPerPoint = 300.0 / 72.0;
  switch (item) {
    // The page inside its margins at a fixed 300 dots per inch, whatever the printer: in landscape
    // 769.89 * 300 / 72 gives 3208, and item 92 gives 2180.
    case 91: return static_cast<int>(std::lround((page.width() - 2 * kMargin) * kPrinterPixelsPerPoint));
    case 92: return static_cast<int>(std::lround((page.height() - 2 * kMargin) * kPrinterPixelsPerPoint));
    // These two fallbacks must match those of the bitmap in Open, or the size told here would
    // differ from the image made.
    case 101: return Option(HcWidth, 1200);
    case 102: return Option(HcHeight, Landscape() ? 800 : 1700);
    default: return 0;
  }
}

void WHardcopyOptions(int, std::string* filename) {
  WKitStart();
  const bool confirmed = State().driver == HcPrinter ? PrinterOptionsDialog() : FileOptionsDialog(filename);
  if (!filename) return;
  // Cancel is told to the caller by an empty name, which also replaces the name remembered for
  // later hard copies. With a null filename the remembered name stays.
  if (!confirmed) filename->clear();
  State().filename = *filename;
}

// ---------------------------------------------------------------- hard copies

void IGrHardCopy(const std::string& option) {
  WKitStart();
  Hardcopy& h = State();
  const std::string text = detail::TrimRight(option);
  if (h.run) {
    // The run is taken out of the state before it is closed, so HardcopyRunning is already false
    // while its file is written.
    std::unique_ptr<Run> ended = std::move(h.run);
    Close(*ended);
  }
  // A lone S, in either case, only ends the running copy. It returns before failure is cleared, so
  // a reason left by Close can still be read with WHardcopyFailure.
  if (text == "S" || text == "s") return;
  h.failure.clear();
  // A blank option takes the name chosen in WHardcopyOptions. If Open fails, run stays null and
  // drawings go to the window alone.
  h.run = Open(text.empty() ? h.filename : text);
  detail::ForgetHardcopyDrawing();
}

// Reads the whole text before a device is opened, so a file that cannot be read leaves no output
// and does not end a running hard copy.
void IGrHardCopyTextFile(const std::string& filename) {
  WKitStart();
  State().failure.clear();
  QFile file(QString::fromStdString(runtime_system::native_path(detail::TrimRight(filename))));
  if (!file.open(QIODevice::ReadOnly)) return Fail(ErrNoFile, file.errorString().toStdString());
  std::vector<QString> lines;
  QTextStream in(&file);
  while (!in.atEnd()) {
    QString line = in.readLine();
    while (line.endsWith('\r')) line.chop(1);
    QString expanded;
    for (const QChar c : line) {
      // A tab fills up to the next multiple of 8: after 3 characters it adds 5 blanks, after 8 it
      // adds 8.
      if (c == '\t') expanded += QString(8 - expanded.size() % 8, ' ');
      else expanded += c;
    }
    lines.push_back(expanded);
  }
  Hardcopy& h = State();
  if (h.driver == HcBitmap || h.driver == HcSvg || h.driver == HcDxf)
    return Fail(ErrHardcopy, "a text is printed or written as PostScript or PDF only");
  // A running hard copy is finished first. The text gets a local run, so drawings made through
  // DrawOnHardcopy never reach its pages.
  if (h.run) IGrHardCopy("S");
  std::unique_ptr<Run> run = Open(h.filename);
  if (!run) return;
  QFont font = detail::FixedFont();
  // The font is measured at 100 pixels and then scaled so that the asked number of columns fills
  // the width. With M 60 wide, 80 columns and an area of 9600, the size is 100 * 9600 / (80 * 60)
  // = 200.
  font.setPixelSize(100);
  const double advance = QFontMetricsF(font).horizontalAdvance('M');
  const int columns = Option(HcTextColumns, 80);
  font.setPixelSize(std::max(1, static_cast<int>(100.0 * run->whole.width() / (columns * advance))));
  run->painter.setFont(font);
  const QFontMetricsF metrics(font);
  // At least one line to a page, which also keeps the remainder in the loop from dividing by zero.
  const int per_page = std::max(1, static_cast<int>(run->whole.height() / metrics.lineSpacing()));
  run->painter.setPen(Qt::black);
  // The second condition lets an empty text through once, so that it still goes through the page
  // that Open began.
  for (std::size_t i = 0; i < lines.size() || i == 0; ++i) {
    const int row = static_cast<int>(i % per_page);
    if (i > 0 && row == 0) run->NextPage();
    if (i < lines.size())
      run->painter.drawText(QPointF(run->whole.left(), run->whole.top() + row * metrics.lineSpacing() + metrics.ascent()),
                            lines[i]);
  }
  Close(*run);
}

}  // namespace gui
