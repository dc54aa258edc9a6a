// The export of the graph: a PostScript file that Ghostscript renders with the
// program label, and a PNG file that equals what the window shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_graphics.h"
#include "lumq_profiles.h"
#include "lumq_test_support.h"
#include "plotter_fixture.h"

namespace {

namespace lgr = lumq_graphics;
using plotter_testing::colour_at;
using plotter_testing::near_colour;
using plotter_testing::Plotter;

// Answers the export's dialogs: the format by its radio button, the file, the hard-copy options
// (where the file's name is typed again as `typed` when one is given).
class Export_Answers {
 public:
  // The export's dialogs run while the command is still being carried out, so a timer answers
  // them. The object must live for the whole command; when it goes, its timer stops. The lambda
  // holds `this`, and poll_, declared last, is destroyed before the members that answer() reads.
  Export_Answers(int radio, std::string path, std::string typed = {})
      : radio_(radio), path_(std::move(path)), typed_(std::move(typed)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
    poll_.start(20);
  }

 private:
  void answer() {
    // Each tick handles at most the one dialog that is in front; between two dialogs there is
    // nothing to do and the next tick looks again.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (gui::testing::DialogShown(lgr::Export_Dialog) && !format_done_) {
      // Set before the button is pressed, so that a tick arriving while the format dialog is still
      // shown goes on to the file or options dialog instead of choosing the format again.
      format_done_ = true;
      gui::testing::ClickCheck(lgr::Export_Dialog, radio_);
      gui::testing::PressButton(lgr::Export_Dialog, 1);
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      gui::testing::ChooseInFileDialog(*files, {path_});
    } else if (modal->objectName() == "kitHardcopyOptions") {
      // The name is replaced in a pass of its own, before the pass that clicks OK, because the
      // order of the children is not known here. An empty `typed_` leaves the name that the dialog
      // offers.
      for (QWidget* child : modal->findChildren<QWidget*>())
        if (auto* name = qobject_cast<QLineEdit*>(child); name && !typed_.empty() &&
            child->property("kitItem").toInt() == 1001)
          name->setText(QString::fromStdString(typed_));
      for (QWidget* child : modal->findChildren<QWidget*>())
        if (child->property("kitItem").toInt() == 1) {
          if (auto* ok = qobject_cast<QAbstractButton*>(child)) ok->click();
        }
    }
  }
  int radio_;
  std::string path_;
  std::string typed_;
  bool format_done_ = false;
  QTimer poll_;
};

TEST_F(Plotter, PostScriptExportRendersWithGhostscriptAndShowsTheProgramLabel) {
  // A status other than 0 means the shell found no `gs`; the test is then skipped, not failed.
  if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  start({lumq_test_support::pbso4_result(3)});
  const std::string ps = suite_testing::scratch_file("graph.ps");
  {
    // The block ends the answering as soon as the command is done, before the file is looked at.
    Export_Answers answers(1020, ps);
    ASSERT_TRUE(command(40044));
  }
  ASSERT_TRUE(std::filesystem::exists(ps));
  const std::string png = suite_testing::scratch_file("graph_ps.png");
  // At 72 dots per inch one pixel stands for one PostScript point. The status 0 already shows that
  // the file is PostScript that can be interpreted; the picture is examined for its content.
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + png + "' '" + ps + "'").c_str()),
            0);
  const QImage page(QString::fromStdString(png));
  ASSERT_FALSE(page.isNull());
  // The label stands in blue at the lower right of the drawing, and the graph's red points above it.
  int label = 0, points = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      const bool blue = c.blue() > 180 && c.red() < 120 && c.green() < 120;
      // On a page of 600 by 800 pixels, label pixels count only right of x = 450 and below y =
      // 640, so blue elsewhere cannot pass for the label. Red is counted over the whole page.
      if (blue && x > 0.75 * page.width() && y > 0.8 * page.height()) ++label;
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++points;
    }
  EXPECT_GT(label, 20);
  EXPECT_GT(points, 200);
}

TEST_F(Plotter, PngExportEqualsTheWindowsPicture) {
  start({lumq_test_support::pbso4_result(3)});
  const std::string png = suite_testing::scratch_file("graph.png");
  {
    Export_Answers answers(1022, png);
    ASSERT_TRUE(command(40044));
  }
  const QImage file(QString::fromStdString(png));
  ASSERT_FALSE(file.isNull());
  const QImage shown = picture();
  // Must hold before the comparison, as the same coordinates are read from both pictures.
  ASSERT_EQ(file.size(), shown.size());
  int same = 0, samples = 0;
  // A sparse grid is enough: a picture of 800 by 600 gives 62 columns and 55 rows, 3410 samples,
  // of which at most 102 may differ under the 97 % limit below.
  for (int y = 5; y < shown.height(); y += 11)
    for (int x = 5; x < shown.width(); x += 13) {
      ++samples;
      // The comparison counts as 1 or 0. The tolerance of 40 lets slight differences of colour
      // pass.
      same += near_colour(file, {x, y}, colour_at(shown, {x, y}), 40);
    }
  EXPECT_GT(same, 0.97 * samples) << same << " of " << samples;
  // The program label, in blue on the green background at the lower right, is on both.
  const auto blue_pixels = [](const QImage& image) {
    int n = 0;
    for (int y = static_cast<int>(0.95 * image.height()); y < image.height(); ++y)
      for (int x = static_cast<int>(0.8 * image.width()); x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Blue is judged against the other two channels, not by a fixed level: the green
        // background fails as its blue is not above its green, while softened edges of the letters
        // can still count.
        n += c.blue() > c.green() + 20 && c.blue() > c.red() + 20;
      }
    return n;
  };
  EXPECT_GT(blue_pixels(file), 20);
  EXPECT_GT(blue_pixels(shown), 20);
}

// An export that cannot be written says why in its box, as the system gives the reason.
TEST_F(Plotter, AnExportThatCannotBeWrittenGivesTheSystemsReason) {
  start({lumq_test_support::pbso4_result(3)});
  const std::string taken = suite_testing::scratch_file("taken.ps");
  // A folder under the very name of the export makes the writing fail, while the other case fails
  // because the parent folder does not exist.
  std::filesystem::create_directory(taken);
  const std::string missing = suite_testing::scratch_file("no-such-folder/graph.ps");
  const struct {
    int radio;
    std::string file;
    std::string reason;
  } cases[] = {{1020, missing, "No such file or directory"}, {1022, taken, "is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::shared_ptr<const gui::testing::SeenBox> box;
    {
      // The file dialog is given a name that can be written, and the bad one is typed in the
      // options afterwards. The failure thus comes from the writing itself, not from the file
      // dialog.
      Export_Answers answers(c.radio, suite_testing::scratch_file("graph.ps"), c.file);
      // Armed before the command, since the box appears while it runs; the shared record is
      // declared outside the block so that it can be read afterwards.
      box = gui::testing::AnswerNextMessageBox(1);
      ASSERT_TRUE(command(40044));
    }
    ASSERT_TRUE(box->answered);
    EXPECT_EQ(box->text, "The file " + c.file + " cannot be written: " + c.reason);
    // The name typed last counts: nothing may be left under the name first chosen.
    EXPECT_FALSE(std::filesystem::exists(suite_testing::scratch_file("graph.ps")));
  }
  EXPECT_TRUE(std::filesystem::is_empty(taken));
}

TEST_F(Plotter, FormatsThatCannotBeWrittenHereAreGreyedWithTheirReason) {
  start();
  QTimer check;
  // Start values that differ from the state expected below, so the test also fails if the dialog
  // never came up and nothing was read.
  int cgm = -1, metafile = -1;
  std::string reason;
  QObject::connect(&check, &QTimer::timeout, [&] {
    // The states can be read only while the dialog is up, so they are taken on the first tick that
    // finds it, before button 2 leaves it.
    if (!gui::testing::DialogShown(lgr::Export_Dialog)) return;
    cgm = gui::testing::FieldState(lgr::Export_Dialog, 1024);
    metafile = gui::testing::FieldState(lgr::Export_Dialog, 1285);
    reason = gui::testing::FieldText(lgr::Export_Dialog, 1290);
    gui::testing::PressButton(lgr::Export_Dialog, 2);
  });
  check.start(5);
  // Returns only once the timer has closed the dialog, so the values read there are ready for the
  // checks.
  lgr::Export_Graphics();
  EXPECT_EQ(cgm, gui::FieldDisabled);
  EXPECT_EQ(metafile, gui::FieldDisabled);
  EXPECT_NE(reason.find("CGM"), std::string::npos);
  EXPECT_EQ(gui::testing::FieldState(lgr::Export_Dialog, 1020), -1);  // unloaded again
}

}  // namespace
