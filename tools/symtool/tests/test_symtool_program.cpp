// symtool as a program on an X server, driven by the kit's event script: a
// group typed and built, its operators and Wyckoff positions listed, the
// orbit of a point, a symbol refused with the library's message, a group from
// generators in a changed setting and the cell metrics; the window is closed.
// Coordinates without three usable numbers and cells that cannot exist are
// refused with a message box, not listed.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// The number of lines of text that begin with prefix.
int lines_starting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.starts_with(prefix);
  return n;
}

TEST(SymtoolProgram, BuildsListsAndRefusesThroughItsWindow) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "home");
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  const std::string script = "timeout 60\n"
                             "wait window 0\n"
                             "text 102 1008 \"P 21/c\"\n"
                             "button 102 1009\n"
                             "button 102 1006\n"
                             "grab window 0 " + picture("operators.png") + "\n"
                             "check 102 1046\n"
                             "button 102 1002\n"
                             "grab window 0 " + picture("wyckoff.png") + "\n"
                             "text 102 1042 \"0.1, 0.2 0.3\"\n"
                             "button 102 1040\n"
                             "text 102 1008 \"Q 9/z\"\n"
                             "button 102 1009\n"
                             "wait dialog \"Error Message\"\n"
                             "grab dialog \"Error Message\" " + picture("error.png") + "\n"
                             "button \"Error Message\" 1\n"
                             "check 102 1032\n"
                             "text 102 1037 \"-x,y,-z;-x,-y,-z;x+1/2,y+1/2,z\"\n"
                             "text 102 1043 \"a,b,c;1/4,1/4,0\"\n"
                             "button 102 1004\n"
                             "text 102 1045 \"5.43 5.43 5.43\"\n"
                             "text 102 1048 \"90,90,90\"\n"
                             "text 102 1043 \"a,b,c;0,0,0\"\n"
                             "button 102 1051\n"
                             "grab window 0 " + picture("metrics.png") + "\n"
                             // A point beyond the range of a real and a cell of no finite volume are refused.
                             "text 102 1042 \"1e308 0 0\"\n"
                             "button 102 1040\n"
                             "wait dialog \"Error Message\"\n"
                             "button \"Error Message\" 1\n"
                             "text 102 1045 \"1e30 1e30 1e30\"\n"
                             "button 102 1051\n"
                             "wait dialog \"Error Message\"\n"
                             "button \"Error Message\" 1\n"
                             "close window 0\n"
                             "wait exit\n";
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(SYMTOOL_PROGRAM, script, {}, {"HOME=" + (dir / "home").string()});
  const std::string& screen = run.output;
  EXPECT_EQ(run.status, 0) << screen;
  // The operators of P 21/c, its special positions d to a, the 4 positions of a general point.
  EXPECT_EQ(lines_starting(screen, "SymmOp"), 4) << screen;
  EXPECT_EQ(lines_starting(screen, "  Wyck:   2"), 4) << screen;
  EXPECT_NE(screen.find("  4:   0.100000  0.300000  0.800000"), std::string::npos) << screen;
  for (const char* shot : {"operators.png", "wyckoff.png", "error.png", "metrics.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(shot))).isNull()) << shot;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 7);  // nothing else written
}

// Each text is typed into its field and its button pressed (a group refused leaves P 21/c): a refused one must show the error
// box (the script fails on a box that does not come), an accepted one lists its orbit.
TEST(SymtoolProgram, RefusesCoordinatesWithoutThreeNumbersAndCellsThatCannotExist) {
  struct Case {
    int field, button;
    std::string text;
    bool refused;
  };
  constexpr int orbit = 1040, metrics = 1051, point = 1042, angles = 1048;
  constexpr int group = 1008, build = 1009;
  const std::vector<Case> cases = {
      {group, build, "62.5", true},           // a group number that is not whole: not group 62
      {group, build, "1e400", true},
      {point, orbit, ",;,;,;", true},          // separators and null values only
      {point, orbit, "1/0,0,0", true},         // a slash ends a list-directed read
      {point, orbit, "1/2 0 0", true},         // a fraction is not a number of the free form
      {point, orbit, "0.1 0.2", true},         // two numbers
      {point, orbit, "0.1,,0.2,0.3", true},    // an empty field between commas
      {point, orbit, "0.1 0.2 0.3abc", true},  // a number followed by letters
      {point, orbit, "0.1 0.2 nan", true},
      {point, orbit, "0.125,0.2 , 0.3 9", false},  // commas or blanks; a fourth number is not looked at
      {angles, metrics, "90 270 90", true},    // an angle beyond 180
      {angles, metrics, "120 120 120", true},  // three angles that do not close: their sum is 360
      {angles, metrics, "100 30 30", true},    // alpha above beta + gamma
      {angles, metrics, "-90 90 90", true},
      {angles, metrics, "90 100 90", false},
  };
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "home");
  std::string script = "timeout 60\n"
                       "wait window 0\n"
                       "text 102 1008 \"P 21/c\"\n"
                       "button 102 1009\n"
                       "text 102 1045 \"5 6 7\"\n";
  for (const Case& c : cases) {
    script += "text 102 " + std::to_string(c.field) + " \"" + c.text + "\"\n";
    script += "button 102 " + std::to_string(c.button) + "\n";
    if (c.refused) script += "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\n";
  }
  script += "close window 0\nwait exit\n";
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(SYMTOOL_PROGRAM, script, {}, {"HOME=" + (dir / "home").string()});
  EXPECT_EQ(run.status, 0) << run.output;
  // The one accepted point, (0.125, 0.2, 0.3): its four positions in P 21/c, and no other orbit.
  EXPECT_EQ(lines_starting(run.output, "  1:"), 1) << run.output;
  EXPECT_NE(run.output.find("  1:   0.125000  0.200000  0.300000"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  4:   0.125000  0.300000  0.800000"), std::string::npos) << run.output;
}

}  // namespace
