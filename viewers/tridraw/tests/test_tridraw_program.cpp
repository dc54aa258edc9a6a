// The program tridraw started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit:
// the refinement program's PbSO4 file from the command line, a dialog, the
// display toolbar, the export of the picture and Save as, a drag that turns
// the view, the view lines a file saved again writes, the moment list and the
// files the program cannot load.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

// Runs the program in the scratch folder with the script and the arguments, HOME the scratch folder.
suite_testing::scripted_run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  return suite_testing::run_scripted(TRIDRAW_PROGRAM, script, args, {"HOME=" + suite_testing::scratch_path().string()});
}

// The number of pixels of a picture whose colour is the yellow of lead.
int yellow(const QImage& picture) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      n += c.red() > 150 && c.green() > 150 && c.blue() < 80;
    }
  return n;
}

TEST(TridrawProgram, ShowsTheRefinementFileExportsItsPictureAndSavesIt) {
  std::filesystem::copy_file(std::string(TDW_FILES_DATA) + "/pbso41.tdw", suite_testing::scratch_path() / "pbso41.tdw");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait window 0\n"
                                        "grab window 0 " + shots + "scene.png\n"
                                        "command 0 40015\n"
                                        "wait dialog 107\n"
                                        "grab dialog 107 " + shots + "atoms.png\n"
                                        "button 107 2\n"
                                        "command 0 40106\n"
                                        "grab window 0 " + shots + "hidden.png\n"
                                        "command 0 40110\n"
                                        "command 0 40028\n"
                                        "file picture.png\n"
                                        "command 0 40120\n"
                                        "file copy.tdw\n"
                                        "close window 0\n"
                                        "wait exit\n",
                                        {"pbso41"});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage scene(QString::fromStdString(shots + "scene.png"));
  EXPECT_GT(yellow(scene), 500) << "the lead atoms drawn";
  // Hide atoms leaves the yellow of the toolbar's folder alone.
  EXPECT_LT(yellow(QImage(QString::fromStdString(shots + "hidden.png"))) + 400, yellow(scene));
  EXPECT_FALSE(QImage(QString::fromStdString(shots + "atoms.png")).isNull());
  const QImage picture(QString::fromStdString(shots + "picture.png"));
  EXPECT_EQ(picture.size(), QSize(600, 480));
  EXPECT_GT(yellow(picture), 200);
  const std::string copy = suite_testing::read_file(suite_testing::scratch_path() / "copy.tdw");
  EXPECT_NE(copy.find("SPACEG P n m a"), std::string::npos) << copy;
  EXPECT_NE(copy.find("O3"), std::string::npos);
}

// The share of the pixels of the top rows (the drawing, above the controls and the status line
// below it) that two pictures of one size show in clearly different colours.
double differing(const QImage& a, const QImage& b, int rows) {
  if (a.size() != b.size()) return 1.0;
  long n = 0, d = 0;
  for (int y = 0; y < std::min(rows, a.height()); ++y)
    for (int x = 0; x < a.width(); ++x, ++n) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      d += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 30;
    }
  return n ? static_cast<double>(d) / static_cast<double>(n) : 1.0;
}

// A scripted drag across the drawing turns the view about its vertical axis, as a real drag does:
// the file saved afterwards holds that rotation, and the program reading that file draws the
// picture the drag left.
TEST(TridrawProgram, AScriptedDragTurnsTheViewAsItsSavedRotationSays) {
  std::filesystem::copy_file(std::string(TDW_FILES_DATA) + "/pbso41.tdw", suite_testing::scratch_path() / "pbso41.tdw");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run drag = run_scripted("timeout 120\n"
                                         "wait window 0\n"
                                         "grab window 0 " + shots + "before.png\n"
                                         "mouse 0 press 0.5 0.5\n"
                                         "mouse 0 move 0.6 0.5\n"
                                         "mouse 0 move 0.7 0.5\n"
                                         "mouse 0 release 0.7 0.5\n"
                                         "grab window 0 " + shots + "after.png\n"
                                         "command 0 40120\n"
                                         "file turned.tdw\n"
                                         "close window 0\n"
                                         "wait exit\n",
                                         {"pbso41"});
  ASSERT_EQ(drag.status, 0) << drag.output;
  const std::string saved = suite_testing::read_file(suite_testing::scratch_path() / "turned.tdw");
  const std::size_t at = saved.find("ROTAX ");
  ASSERT_NE(at, std::string::npos) << saved;
  std::istringstream rotation(saved.substr(at + 6));
  double angle = 0, x = 0, y = 0, z = 0;
  rotation >> angle >> x >> y >> z;
  EXPECT_GT(angle, 20.0);
  EXPECT_GT(std::abs(y), 0.99) << x << " " << y << " " << z;
  const suite_testing::scripted_run reread = run_scripted("timeout 120\n"
                                           "wait window 0\n"
                                           "grab window 0 " + shots + "reread.png\n"
                                           "close window 0\n"
                                           "wait exit\n",
                                           {"turned"});
  ASSERT_EQ(reread.status, 0) << reread.output;
  const QImage before(QString::fromStdString(shots + "before.png"));
  const QImage after(QString::fromStdString(shots + "after.png"));
  const QImage again(QString::fromStdString(shots + "reread.png"));
  ASSERT_FALSE(after.isNull());
  const int drawing = after.height() - 60;
  EXPECT_GT(differing(before, after, drawing), 0.05) << "the drag turned the picture";
  EXPECT_LT(differing(after, again, drawing), 0.002) << "as the saved rotation draws it";
}

// Starts the program on the argument, carries out the script lines given first (the answer to a
// box), saves the document as saved.tdw and ends; what was saved, blank when nothing was.
std::string saved_as(const std::string& argument, const std::string& first = "") {
  std::filesystem::remove(suite_testing::scratch_file("saved.tdw"));
  const suite_testing::scripted_run run = run_scripted("timeout 120\n" + first +
                                                           "wait window 0\n"
                                                           "command 0 40120\n"
                                                           "file saved.tdw\n"
                                                           "close window 0\n"
                                                           "wait exit\n",
                                                       {argument});
  EXPECT_EQ(run.status, 0) << argument << "\n" << run.output;
  return suite_testing::read_file(suite_testing::scratch_file("saved.tdw"));
}

// A file opened from the command line and saved as another: the ROTAX line of the view its
// VIEW or ROTAX line gave, a component that shows as zero written without a sign.
TEST(TridrawProgram, TheSavedViewLineWritesItsZerosWithoutASign) {
  struct Case {
    std::string view, rotax;
  };
  for (const Case& c : {Case{"VIEW 1 0 0", "ROTAX    90.000  0.00000  1.00000  0.00000"},
                        Case{"VIEW -1 0 0", "ROTAX    90.000  0.00000 -1.00000  0.00000"},
                        Case{"VIEW 0 -1 0", "ROTAX    90.000  1.00000  0.00000  0.00000"},
                        Case{"ROTAX 30 0 0 0", "ROTAX     0.000  0.00000  0.00000  0.00000"}}) {
    std::ofstream(suite_testing::scratch_file("viewed.tdw")) << "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n"
                                                              << c.view << "\n";
    const std::string saved = saved_as("viewed");
    EXPECT_NE(saved.find("\n" + c.rotax + "\n"), std::string::npos) << c.view << "\n" << saved;
  }
}

// List magnetic moments writes temp.dat in the working folder, replacing the list before, and
// leaves it there; the window shows it.
TEST(TridrawProgram, ListsTheMomentsIntoTempDatOfItsWorkingFolder) {
  std::filesystem::copy_file(std::string(TDW_FILES_DATA) + "/afm_k_half.cfl",
                             suite_testing::scratch_path() / "afm_k_half.cfl");
  std::ofstream(suite_testing::scratch_file("temp.dat")) << "an older list\n";
  const std::string shot = suite_testing::scratch_file("list.png");
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait window 0\n"
                                                       "command 0 40017\n"
                                                       "wait window \"Tridraw Magnetic list\"\n"
                                                       "grab window \"Tridraw Magnetic list\" " + shot + "\n"
                                                       "close window \"Tridraw Magnetic list\"\n"
                                                       "close window 0\n"
                                                       "wait exit\n",
                                                       {"afm_k_half.cfl"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string list = suite_testing::read_file(suite_testing::scratch_file("temp.dat"));
  EXPECT_NE(list.find("Fe1"), std::string::npos) << list;
  EXPECT_EQ(list.find("an older list"), std::string::npos);
  EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
}

// A file the reader cannot take whole (missing, empty, without a cell) is said so in a box and
// the program goes on with no structure: Save as writes no cell and no atom.
TEST(TridrawProgram, FilesItCannotLoadAreSaidSoAndNothingIsLoaded) {
  struct Case {
    std::string argument, text;
  };
  for (const Case& c : {Case{"nosuchfile", ""}, Case{"empty.tdw", ""},
                        Case{"nocell.tdw", "SPACEG P n m a\nATOM O1 O 0.1 0.2 0.3\n"},
                        Case{"badcell.tdw", "CELL 5 5 x 90 90 90\nATOM O1 O 0.1 0.2 0.3\n"}}) {
    if (c.argument != "nosuchfile") std::ofstream(suite_testing::scratch_file(c.argument)) << c.text;
    const std::string saved = saved_as(c.argument, "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\n");
    EXPECT_NE(saved.find("ROTAX "), std::string::npos) << c.argument << "\n" << saved;
    EXPECT_EQ(saved.find("CELL"), std::string::npos) << c.argument << "\n" << saved;
    EXPECT_EQ(saved.find("ATOM"), std::string::npos) << c.argument << "\n" << saved;
  }
}

}  // namespace
