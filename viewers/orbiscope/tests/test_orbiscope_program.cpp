// The program Orbiscope started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit:
// the command line, the Open command, both views, the dynamic-cell dialog, the
// settings file it leaves, and drags that turn the 3-D view.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_scripted.h"

namespace {

// Runs the program in the scratch folder with the script and the arguments, HOME the scratch folder.
suite_testing::scripted_run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  return suite_testing::run_scripted(ORBISCOPE_PROGRAM, script, args, {"HOME=" + suite_testing::scratch_path().string()});
}

// The number of pixels that are not black.
int inked(const std::string& png) {
  const QImage picture(QString::fromStdString(png));
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y) != QColor(Qt::black);
  return n;
}

TEST(OrbiscopeProgram, OpensAVisualizerFileInBothViewsAndEnds) {
  const std::filesystem::path folder = suite_testing::scratch_path() / "crystal";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(ORSC_PROC_DATA) + "/pbso4.cfl", folder / "pbso4.cfl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "grab window 0 " + shots + "logo.png\n"
                               "command 0 40007\n"
                               "file pbso4.cfl\n"
                               "command 0 40109\n"
                               "grab window 0 " + shots + "plane.png\n"
                               "command 0 40112\n"
                               "grab window 0 " + shots + "view3d.png\n"
                               "command 0 40024\n"
                               "wait dialog 115\n"
                               "grab dialog 115 " + shots + "dynamic.png\n"
                               "button 115 2\n"
                               "close window 0\n"
                               "wait exit\n",
                               {(folder / "pbso4.cfl").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("-----  Output screen of the program Orbiscope  -----"), std::string::npos);
  EXPECT_GT(inked(shots + "logo.png"), 1000);
  EXPECT_GT(inked(shots + "plane.png"), 5000);
  EXPECT_GT(inked(shots + "view3d.png"), 2000);
  EXPECT_GT(inked(shots + "dynamic.png"), 10000);
  // The folder of the command line was the working directory, and it is the one remembered.
  const std::string settings = suite_testing::read_file(suite_testing::scratch_path() / ".qvs" / "orsc.set");
  EXPECT_NE(settings.find("  LastDirectory = " + folder.string() + "\n"), std::string::npos) << settings;
}

TEST(OrbiscopeProgram, AFileThatCannotBeReadIsSaidSoAndTheProgramGoesOn) {
  std::ofstream(suite_testing::scratch_path() / "broken.cfl") << "TITLE broken\nCELL 5 5 5 90 90\n";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "command 0 40007\n"
                               "file broken.cfl\n"
                               "wait dialog \"Error Message\"\n"
                               "button \"Error Message\" 1\n"
                               "command 0 40113\n"
                               "wait exit\n",
                               {});
  EXPECT_EQ(run.status, 0) << run.output;
}

// A structure part that cannot be read whole is refused with the box of the
// errors, each time: letters, NaN, Inf or a number written 4.1.2 or 1/0 in a
// cell, a seventh cell value, an atom coordinate of NaN.
TEST(OrbiscopeProgram, AStructureThatCannotBeReadWholeIsRefused) {
  const char* const cells[] = {
      "CELL 4.0 4.0 abc 90 90 90",
      "CELL 4.0 4.0 NaN 90 90 90",
      "CELL 4.0 4.0 4.1.2 90 90 90",
      "CELL 4.0 4.0 4.0 90 90 90 abc",
      "CELL 4.0 4.0 4.0 90 90 90 5",
      "CELL 4.0 4.0 4.0 90 90 90\nCELL 5 5 NaN 90 90 90",
      "CELL 4.0 4.0 4.0 90 90 90\nATOM Fe2 Fe 0 NaN 0 0.5 1",
      "CELL 4.0 4.0 1/0 90 90 90",
      "CELL 4.0 4.0 4.0 90 90 Inf ! cubic",
  };
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    const std::string text = std::string("TITLE refused\n") + cell + "\nSPGR P m -3 m\nATOM Fe Fe 0 0 0 0.5 1\n";
    std::ofstream(suite_testing::scratch_path() / "refused.cfl") << text;
    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                 "wait window 0\n"
                                 "command 0 40007\n"
                                 "file refused.cfl\n"
                                 "wait dialog \"Error Message\"\n"
                                 "button \"Error Message\" 1\n"
                                 "command 0 40113\n"
                                 "wait exit\n",
                                 {});
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// Keywords are the first word of their line: a title that speaks of a cell, before or after the
// CELL line, is no CELL line, and the file opens on its cell without a word.
TEST(OrbiscopeProgram, ATitleThatSpeaksOfACellIsNoCellLine) {
  const char* const files[] = {
      "TITLE uses the word cell here\nSPGR P 1\nCELL 5 5 5 90 90 90\n",
      "SPGR P 1\nCELL 5 5 5 90 90 90\nTITLE uses the word cell here\n",
      "TITLE a cell, a wave and a d_min\nSPGR P 1\n  cell 5 5 5 90 90 90\n",
      // A title that begins with a number, and notes after the values of the cell and of an atom.
      "TITLE 1998 cell\nSPGR P 1\nCELL 5 5 5 90 90 90 ! cubic\nATOM Fe Fe 0 0 0 0.5 1 ! iron\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    std::ofstream(suite_testing::scratch_path() / "titled.cfl") << file;
    const std::string shot = suite_testing::scratch_path().string() + "/titled.png";
    const suite_testing::scripted_run run = run_scripted("timeout 30\n"
                                 "wait window 0\n"
                                 "command 0 40007\n"
                                 "file titled.cfl\n"
                                 "command 0 40109\n"
                                 "grab window 0 " + shot + "\n"
                                 "command 0 40113\n"
                                 "wait exit\n",
                                 {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GT(inked(shot), 5000);
  }
}

// The cell dialog refuses parameters that make no cell, first cell or second, with the box of
// the errors, and keeps the cell it had: the dialog opened again shows it as before. A cell
// that is one is taken.
TEST(OrbiscopeProgram, TheCellDialogRefusesParametersThatMakeNoCell) {
  std::filesystem::copy_file(std::string(ORSC_PROC_DATA) + "/pbso4.cfl", suite_testing::scratch_path() / "pbso4.cfl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const struct {
    const char* field;  // 1042 the first cell, 1043 the second (its box ticked)
    const char* cell;
    bool refused;
  } cases[] = {
      {"1042", "5 5 5 10 10 150", true},     // angles that close no cell
      {"1042", "5 5 5 120 120 120", true},   // a cell of no volume
      {"1042", "5 0 5 90 90 90", true},      // an edge of 0
      {"1042", "5 5 5 90 90 180", true},     // an angle of 180 degrees
      {"1043", "5 5 5 10 10 150", true},
      {"1042", "5.43 5.43 5.43 90 90 90", false},
  };
  std::string script = "timeout 30\nwait window 0\ncommand 0 40007\nfile pbso4.cfl\ncommand 0 40109\n";
  int shot = 0;
  const auto grab_cells = [&] {
    script += "command 0 40019\nwait dialog \"Unit Cell Parameters\"\n"
              "grab dialog \"Unit Cell Parameters\" " + shots + std::to_string(shot++) + ".png\n"
              "button \"Unit Cell Parameters\" 2\n";
  };
  for (const auto& c : cases) {
    grab_cells();
    script += "command 0 40019\nwait dialog \"Unit Cell Parameters\"\n";
    if (std::string(c.field) == "1043") script += "check \"Unit Cell Parameters\" 1044\n";
    script += std::string("text \"Unit Cell Parameters\" ") + c.field + " \"" + c.cell + "\"\n"
              "button \"Unit Cell Parameters\" 1\n";
    if (c.refused) script += "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\n";
  }
  grab_cells();
  script += "command 0 40113\nwait exit\n";
  const suite_testing::scripted_run run = run_scripted(script, {});
  ASSERT_EQ(run.status, 0) << run.output;
  for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
    SCOPED_TRACE(cases[k].cell);
    const QImage before(QString::fromStdString(shots + std::to_string(k) + ".png"));
    const QImage after(QString::fromStdString(shots + std::to_string(k + 1) + ".png"));
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before == after, cases[k].refused);
  }
}

// The cell search on the spots of an angle file: one spot, two spots in one direction, or two in
// two (fewer than three independent vectors), give no candidate cell, and the search says so.
TEST(OrbiscopeProgram, TheCellSearchOnFewerThanThreeDirectionsFindsNoCell) {
  const char* const spots[] = {"10 0 0\n", "10 0 0\n20 0 0\n", "10 0 0\n10 30 0\n"};
  for (const char* angles : spots) {
    SCOPED_TRACE(angles);
    std::ofstream(suite_testing::scratch_path() / "spots.ang") << angles;
    std::ofstream(suite_testing::scratch_path() / "spots.cfl")
        << "TITLE spots\nCELL 5 5 5 90 90 90\nSPGR P 1\nDIFGEOM 0\nANGFIL spots.ang\n";
    const suite_testing::scripted_run run = run_scripted("timeout 30\n"
                                 "wait window 0\n"
                                 "command 0 40007\n"
                                 "file spots.cfl\n"
                                 "command 0 40027\n"
                                 "command 0 40113\n"
                                 "wait exit\n",
                                 {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(" => A total of    0 different cells has been found\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Printing the list of distinct cells"), std::string::npos) << run.output;
  }
}

// A file named on the command line is the one of the folder the program starts in, or of the
// folder its path names from there, whatever folder orsc.set remembers: no box says it is
// missing, the Open command finds it there, and that folder is the one remembered at the end.
// A bare name was looked for in the remembered folder, where the file is not.
TEST(OrbiscopeProgram, TheFileOfTheCommandLineIsOfTheFolderItStartsIn) {
  const std::filesystem::path dir = suite_testing::scratch_path();
  for (const char* folder : {".qvs", "crystal", "elsewhere"}) std::filesystem::create_directories(dir / folder);
  std::filesystem::copy_file(std::string(ORSC_PROC_DATA) + "/pbso4.cfl", dir / "crystal" / "pbso4.cfl");
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40007\nfile pbso4.cfl\n"
                                       "close window 0\nwait exit\n";
  const struct {
    const char* start;  // the folder the program starts in
    std::string argument;
  } cases[] = {{"crystal", "pbso4.cfl"}, {"", "crystal/pbso4.cfl"}, {"elsewhere", (dir / "crystal" / "pbso4.cfl").string()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::filesystem::path settings = dir / ".qvs" / "orsc.set";
    std::ofstream(settings) << "! Last Working Directory \n  LastDirectory = " << (dir / "elsewhere").string() << "\n";
    const suite_testing::program_run how{
        .output = (dir / "screen.txt").string(),
        .set = {"HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
        .directory = (dir / c.start).string()};
    EXPECT_EQ(suite_testing::run_program(ORBISCOPE_PROGRAM, {c.argument}, how), 0) << suite_testing::read_file(how.output);
    EXPECT_NE(suite_testing::read_file(settings).find("  LastDirectory = " + (dir / "crystal").string() + "\n"),
              std::string::npos)
        << suite_testing::read_file(settings);
  }
}

// A file given on the command line that is absent or empty is said so at the
// start, in the box of the errors; the program then goes on with its window.
TEST(OrbiscopeProgram, AnAbsentOrEmptyFileOfTheCommandLineIsSaidSo) {
  std::ofstream(suite_testing::scratch_path() / "empty.cfl");
  for (const char* name : {"absent.cfl", "empty.cfl"}) {
    SCOPED_TRACE(name);
    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                 "wait window 0\n"
                                 "wait dialog \"Error Message\"\n"
                                 "button \"Error Message\" 1\n"
                                 "command 0 40113\n"
                                 "wait exit\n",
                                 {(suite_testing::scratch_path() / name).string()});
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// The suite's own structure example, whose CELL line carries deviations, opens
// without a word and its reciprocal plane is drawn.
TEST(OrbiscopeProgram, OpensTheSuitesStructureExampleWithDeviations) {
  std::filesystem::copy_file(std::string(SUITE_EXAMPLES) + "/structure/pbso4.cfl",
                             suite_testing::scratch_path() / "anglesite.cfl");
  ASSERT_NE(suite_testing::read_file(suite_testing::scratch_path() / "anglesite.cfl").find("8.46685(12)"),
            std::string::npos);
  const std::string shot = suite_testing::scratch_path().string() + "/anglesite.png";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "command 0 40007\n"
                               "file anglesite.cfl\n"
                               "command 0 40109\n"
                               "grab window 0 " + shot + "\n"
                               "close window 0\n"
                               "wait exit\n",
                               {});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Message Error"), std::string::npos) << run.output;
  EXPECT_GT(inked(shot), 5000);
}

// The box of the pixels of exactly one colour in a picture; empty when there are none.
QRect pixels_of(const QImage& picture, QColor colour) {
  QRect box;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

// Scripted drags across the whole 3-D view turn it by 180 degrees, as real drags do: across the
// width about the vertical axis, which mirrors the horizontal blue axis about the vertical red
// one and keeps the red one; then down the height about the horizontal axis, which mirrors the red
// axis about the blue one.
TEST(OrbiscopeProgram, ScriptedDragsTurnTheThreeDimensionalView) {
  std::filesystem::copy_file(std::string(ORSC_PROC_DATA) + "/pbso4.cfl", suite_testing::scratch_path() / "pbso4.cfl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "command 0 40007\n"
                               "file pbso4.cfl\n"
                               "command 0 40112\n"
                               "grab window 0 " + shots + "start.png\n"
                               "mouse 0 press 0.0 0.5\n"
                               "mouse 0 move 1.0 0.5\n"
                               "mouse 0 release 1.0 0.5\n"
                               "grab window 0 " + shots + "across.png\n"
                               "mouse 0 press 0.5 0.0\n"
                               "mouse 0 move 0.5 1.0\n"
                               "mouse 0 release 0.5 1.0\n"
                               "grab window 0 " + shots + "down.png\n"
                               "close window 0\n"
                               "wait exit\n",
                               {});
  ASSERT_EQ(run.status, 0) << run.output;
  const QColor blue(0, 0, 255), red(128, 0, 0);
  const QImage start(QString::fromStdString(shots + "start.png"));
  const QImage across(QString::fromStdString(shots + "across.png"));
  const QImage down(QString::fromStdString(shots + "down.png"));
  const QRect horizontal = pixels_of(start, blue), vertical = pixels_of(start, red);
  ASSERT_FALSE(horizontal.isEmpty());
  ASSERT_FALSE(vertical.isEmpty());
  ASSERT_LT(horizontal.height(), 3) << "a horizontal axis to begin with";
  ASSERT_LT(vertical.width(), 3) << "and a vertical one";
  // The vertical axis marks the origin across, the horizontal one the origin down.
  const int ox = vertical.left(), oy = horizontal.top();
  const QRect turned = pixels_of(across, blue);
  EXPECT_NEAR(turned.left(), 2 * ox - horizontal.right(), 2);
  EXPECT_NEAR(turned.right(), 2 * ox - horizontal.left(), 2);
  EXPECT_EQ(pixels_of(across, red), vertical);
  const QRect flipped = pixels_of(down, red);
  EXPECT_NEAR(flipped.top(), 2 * oy - vertical.bottom(), 2);
  EXPECT_NEAR(flipped.bottom(), 2 * oy - vertical.top(), 2);
}

}  // namespace
