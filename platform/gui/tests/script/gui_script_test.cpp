// The event script driving real programs from start to exit: a program of the kit and one of the
// second kit, each started as its own process (on the X server the test runs under) with
// GUI_EVENT_SCRIPT naming a script, and the faults of a script ending the program with a message.

#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>
#include <string>

namespace {

// What a program run by a script did.
struct ScriptedRun {
  int status = -1;     // the exit status; -1 when it did not end by itself within its time
  std::string errors;  // what it wrote to standard error
  std::string record;  // what it wrote into its record of input
};

// Runs a program with a script; the record is the file the program writes what it was given to.
// A step, when given, is set as GUI_EVENT_SCRIPT_STEP.
ScriptedRun RunScripted(const std::string& program, const std::string& script_text, const std::string& script_file = "",
                        const std::string& step = "") {
  const std::string script = suite_testing::scratch_file("script.txt");
  const std::string record = suite_testing::scratch_file("record.txt");
  std::ofstream(script) << script_text;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("GUI_EVENT_SCRIPT", QString::fromStdString(script_file.empty() ? script : script_file));
  if (!step.empty()) environment.insert("GUI_EVENT_SCRIPT_STEP", QString::fromStdString(step));
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program), {QString::fromStdString(record)});
  ScriptedRun run;
  if (!process.waitForFinished(90000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.errors = process.readAllStandardError().toStdString();
  run.record = suite_testing::read_file(record);
  return run;
}

// The number of pixels of a picture near a colour.
int Near(const QImage& picture, QColor colour) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor p = picture.pixelColor(x, y);
      n += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) + std::abs(p.blue() - colour.blue()) < 60;
    }
  return n;
}

TEST(EventScript, DrivesAProgramOfTheKitFromStartToExit) {
  const std::string data = suite_testing::scratch_file("pattern.dat");
  std::ofstream(data) << "10 100\n";
  const std::string dialog = suite_testing::scratch_file("sample.png");
  const std::string pattern = suite_testing::scratch_file("pattern.png");
  const std::string main = suite_testing::scratch_file("main.png");
  const ScriptedRun run = RunScripted(GUI_SCRIPT_DEMO,
                              "# the dialog, by number and by title\n"
                              "timeout 60\n"
                              "wait window 0\n"
                              "command 0 101\n"
                              "wait dialog \"Sample\"\n"
                              "text 201 1001 \"Nickel oxide\"\n"
                              "check 201 1002\n"
                              "option \"Sample\" 1003 2\n"
                              "grab dialog 201 " + dialog + "\n"
                              "button 201 1\n"
                              "\n"
                              "command 0 102\n"
                              "button \"Question\" 2\n"
                              "command 0 103\n"
                              "file " + data + "\n"
                              "command 0 104\n"
                              "wait window \"Pattern\"\n"
                              "grab window \"Pattern\" " + pattern + "\n"
                              "mouse 1 click 0.25 0.75\n"
                              "grab window 0 " + main + "\n"
                              "close window 0\n"
                              "wait exit\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.record, "sample 1 1 2 Nickel oxide\n"
                        "question 2\n"
                        "open 1 " + data + "\n"
                        "mouse 1 25 75\n"
                        "end\n");
  const QImage sample(QString::fromStdString(dialog));
  const QImage plot(QString::fromStdString(pattern));
  const QImage frame(QString::fromStdString(main));
  ASSERT_FALSE(sample.isNull());
  ASSERT_FALSE(plot.isNull());
  ASSERT_FALSE(frame.isNull());
  EXPECT_GT(Near(plot, Qt::red), 200) << "the observed points";
  EXPECT_GT(Near(plot, Qt::black), 500) << "the curve, the frame and the texts";
  EXPECT_GT(Near(plot, Qt::blue), 100) << "the difference curve";
  EXPECT_GT(Near(frame, Qt::black), 50) << "the message lines";
}

TEST(EventScript, DrivesAProgramOfTheSecondKitFromStartToExit) {
  const std::string options = suite_testing::scratch_file("options.png");
  const std::string drawing = suite_testing::scratch_file("drawing.png");
  const ScriptedRun run = RunScripted(SECOND_KIT_SCRIPT_DEMO,
                              "timeout 60\n"
                              "command 0 1\n"
                              "text \"Options\" 1 Rietveld\n"
                              "check \"Options\" 2\n"
                              "grab dialog \"Options\" " + options + "\n"
                              "button \"Options\" 3\n"
                              "command 0 2\n"
                              "wait window \"Drawing\"\n"
                              "grab window \"Drawing\" " + drawing + "\n"
                              "close window \"Second kit demo\"\n"
                              "wait exit\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.record, "options 1 1 Rietveld\nclose\nend\n");
  const QImage picture(QString::fromStdString(drawing));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(Near(picture, Qt::blue), 1000) << "the filled rectangle";
  EXPECT_GT(Near(picture, Qt::red), 50) << "the line";
  EXPECT_FALSE(QImage(QString::fromStdString(options)).isNull());
}

// With no pause between the lines the script is carried out the same, line by line as the
// program takes them: a dialog's fields, a message box and the program's end.
TEST(EventScript, AScriptWithoutPausesIsCarriedOutTheSame) {
  const ScriptedRun run = RunScripted(GUI_SCRIPT_DEMO,
                              "timeout 60\n"
                              "command 0 101\n"
                              "text 201 1001 \"Nickel oxide\"\n"
                              "check 201 1002\n"
                              "option 201 1003 2\n"
                              "button 201 1\n"
                              "command 0 102\n"
                              "button \"Question\" 2\n"
                              "close window 0\n"
                              "wait exit\n", "", "0");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.record, "sample 1 1 2 Nickel oxide\nquestion 2\nend\n");
}

// Typing into a field and clicking a check box give the control the focus first, as the user's
// click does: the field the focus leaves is reported changed, and a click on the box reports the
// box itself too.
TEST(EventScript, TypingAndClickingMoveTheFocusAsTheUsersClickDoes) {
  const ScriptedRun run = RunScripted(GUI_SCRIPT_DEMO,
                              "timeout 60\n"
                              "command 0 105\n"
                              "wait dialog \"Fields\"\n"
                              "text 202 1011 one\n"
                              "text 202 1012 two\n"
                              "check 202 1013\n"
                              "text 202 1011 three\n"
                              "close window 0\n"
                              "wait exit\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.record, "changed 1011 1012\nchanged 1012 1013\nchanged 1013 1013\nchanged 1013 1011\nend\n");
}

// The colour and font choosers of both kits, which have no numbered items, take their colour or
// font from the script and are confirmed or cancelled by its buttons 1 and 2, as by a user.
// The choosers are named by their titles, which compare without their trailing blanks: the
// second kit's font chooser is titled "Title font: ".
TEST(EventScript, TheColourAndFontChoosersAreAnsweredByTheScript) {
  const ScriptedRun kit = RunScripted(GUI_SCRIPT_DEMO,
                              "timeout 60\n"
                              "command 0 106\n"
                              "colour \"Select Color\" 0 128 255\n"
                              "button \"Select Color\" 1\n"
                              "command 0 107\n"
                              "font \"Select Font\" \"DejaVu Sans Mono\" 9\n"
                              "button \"Select Font\" 2\n"
                              "command 0 107\n"
                              "font \"Select Font\" Courier 11 italic\n"
                              "button \"Select Font\" 1\n"
                              "close window 0\n"
                              "wait exit\n");
  ASSERT_EQ(kit.status, 0) << kit.errors;
  EXPECT_EQ(kit.record, "colour 1 " + std::to_string(0 + 128 * 256 + 255 * 65536) + "\n"
                        "font 0 Courier 10 0 0\n"
                        "font 1 DejaVu Sans Mono 11 0 1\n"
                        "end\n");
  const ScriptedRun second = RunScripted(SECOND_KIT_SCRIPT_DEMO,
                              "timeout 60\n"
                              "command 0 3\n"
                              "colour \"Curve colour\" 255 0 0\n"
                              "button \"Curve colour\" 1\n"
                              "command 0 3\n"
                              "button \"Curve colour  \" 2\n"
                              "command 0 4\n"
                              "font \"Title font:\" Times 14 bold italic\n"
                              "button \"Title font: \" 1\n"
                              "close window \"Second kit demo\"\n"
                              "wait exit\n");
  ASSERT_EQ(second.status, 0) << second.errors;
  EXPECT_EQ(second.record, "colour 255\ncolour -1\nfont 1 DejaVu Serif 14 1 1\nclose\nend\n");
}

// A script that cannot be read, or a line that is not carried out in time, ends the program at
// once with a message naming the line, and never lets it hang.
TEST(EventScript, FaultsEndTheProgramWithAMessageNamingTheLine) {
  const struct {
    std::string script;
    int status;
    std::string message;
  } cases[] = {
      {"command 0 104\nbuton 201 1\n", 2, ", line 2 (buton 201 1): no command \"buton\""},
      {"# a comment\ntext 201 1001 \"Nickel\n", 2, ", line 2 (text 201 1001 \"Nickel): a quote is not closed"},
      {"mouse 0 click half 0.5\n", 2, ", line 1 (mouse 0 click half 0.5): the mouse position is two numbers"},
      {"timeout 1\nwait window \"Nowhere\"\n", 3,
       ", line 2 (wait window \"Nowhere\"): not carried out within 1 seconds: window \"Nowhere\" is not shown"},
      {"timeout 1\ncommand 0 999\n", 3, ": not carried out within 1 seconds: window 0 has no command 999 that can be chosen"},
      {"timeout 0.5\ncommand 0 101\nbutton 201 7\n", 3, "dialog 201 has no field 7 that can be used so"},
      {"type 0\n", 2, ", line 1 (type 0): type takes WIN TEXT"},
      {"cell 201 1 2 0 x\n", 2, ", line 1 (cell 201 1 2 0 x): the columns and rows count from 1"},
      {"tab 201 1\n", 2, ", line 1 (tab 201 1): tab takes DLG FIELD PAGE"},
      {"colour \"Select Color\" 0 0 256\n", 2, "a colour's components are whole numbers from 0 to 255, not \"256\""},
      {"font \"Select Font\" Courier 10 heavy\n", 2, "the style of a font is bold or italic, not \"heavy\""},
      {"timeout 0.5\ncommand 0 101\ncolour 201 1 2 3\n", 3, "dialog 201 is no colour chooser"},
      {"timeout 0.5\ncommand 0 106\nbutton \"Select Color\" 3\n", 3, "a chooser has no button 3"},
      {"timeout 1\ntype 0 \"\"\n", 3, ": not carried out within 1 seconds: window 0 waits for no typed line"},
      {"timeout 1\nwait exit\n", 3, ", line 2 (wait exit): the program did not end within 1 seconds"},
      // A box left unanswered is named.
      {"command 0 102\ntimeout 1\nwait exit\n", 3,
       ", line 3 (wait exit): the program did not end within 1 seconds: \"Question\" is shown (Refine the cell too?)"},
      {"command 0 109\ngrab window 0 unwritten.png\n", 3,
       ", line 2 (grab window 0 unwritten.png): the program ended before it was carried out"},
  };
  for (const auto& c : cases) {
    const ScriptedRun run = RunScripted(GUI_SCRIPT_DEMO, c.script);
    EXPECT_EQ(run.status, c.status) << c.script << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.script << run.errors;
  }
  for (const std::string step : {"-1", "1001", "10ms"}) {
    const ScriptedRun run = RunScripted(GUI_SCRIPT_DEMO, "close window 0\nwait exit\n", "", step);
    EXPECT_EQ(run.status, 2) << step;
    EXPECT_NE(run.errors.find("GUI_EVENT_SCRIPT_STEP=" + step + ": not a number of milliseconds"), std::string::npos)
        << run.errors;
  }
  const ScriptedRun missing = RunScripted(GUI_SCRIPT_DEMO, "", suite_testing::scratch_file("none.txt"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("none.txt cannot be read"), std::string::npos) << missing.errors;
}

// While a modal message box is shown, the windows and dialogs under it take no line, as they
// take no click of the user's: a line given to one waits for the box to close, and one given
// while the box stays up ends the program within its time limit, naming the line and the box.
TEST(EventScript, AWindowUnderAModalBoxTakesNoLineAndTheTimeLimitHolds) {
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"command 0 102\ntimeout 1\ncommand 0 101\n",
       ", line 3 (command 0 101): not carried out within 1 seconds: window 0 takes no input while \"Question\" is shown"},
      {"command 0 105\nwait dialog \"Fields\"\ncommand 0 102\ntimeout 1\ntext 202 1011 one\n",
       ", line 5 (text 202 1011 one): not carried out within 1 seconds: dialog 202 takes no input while \"Question\""},
      {"command 0 102\ntimeout 1\nclose window 0\n",
       ", line 3 (close window 0): not carried out within 1 seconds: window 0 takes no input while \"Question\""},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const ScriptedRun run = RunScripted(GUI_SCRIPT_DEMO, c.script);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 3) << c.script << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.script << run.errors;
    EXPECT_LT(seconds, 20) << c.script;
  }
}

}  // namespace
