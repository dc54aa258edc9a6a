// A small program of the kit, driven by the tests of the event script: a main window with a
// menu, an editor of message lines and a status bar; its commands show a dialog, a message box
// a file dialog and the colour and font choosers, and open a window with a pattern plot that reports mouse presses. What it
// was given it writes, one line each, to the file named by its first argument as it ends.

#include "gui_kit.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace gui;

// These values are the ids of the menu entries registered in main and come back as value1 of a
// MsgCommand, so an entry, its enumerator and its case in the message loop have to change
// together.
enum Command : int { Sample = 101, Question = 102, Open = 103, Plot = 104, Fields = 105, Colour = 106, Font = 107, Exit = 109 };

constexpr int kSampleDialog = 201;
constexpr int kFieldsDialog = 202;  // modeless: its field changes are recorded

// Appends one line to the editor of the main window. Window 0 is selected first because the editor
// calls name no window and the plot window may have been opened since. Writing at the text length
// plus one puts the line after the last character: with 10 characters held, it starts at position
// 11.
void Say(const std::string& line) {
  WindowSelect(0);
  WEditPutTextPart(" => " + line + "\r\n", WEditQuery(EditTextLength) + 1);
}

// A powder pattern: the observed points, the calculated curve, their difference below, reflection
// ticks and the axes, drawn into a bitmap and put onto the window.
void DrawPattern(int window) {
  // The window has to be the target here, since the two queries below report the size of whatever
  // is selected. The bitmap takes that size, so a redraw after a resize fits the window again.
  IGrSelect(DrawWin, window);
  const int width = InfoGraphicsTarget(1);
  const int height = InfoGraphicsTarget(2);
  int bitmap = 0;
  WBitmapCreate(bitmap, width, height);
  IGrSelect(DrawBitmap, bitmap);
  // Area and units both run from 0 to 1, so the later IGr coordinates are fractions of the bitmap.
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColourModel(ColourRgb);
  IGrAreaClear();
  IPgArea(0.15, 0.15, 0.85, 0.85);
  // Limits come as x and y minimum, then x and y maximum. Everything drawn fits: x runs from 10 to
  // 10 + 0.2 * 250 = 60, the observed points stay below about 101 and the difference stays above
  // -33.
  IPgUnits(10, -60, 60, 110);
  std::vector<float> x, observed, calculated, difference;
  for (int i = 0; i <= 250; ++i) {
    const double t = 10 + 0.2 * i;
    double peaks = 0;
    // Each peak adds 90 at its centre and 90/e, about 33, at 0.35 to either side.
    for (const double p : {18.0, 27.5, 31.0, 44.0, 52.5}) peaks += 90 * std::exp(-std::pow((t - p) / 0.35, 2));
    x.push_back(static_cast<float>(t));
    calculated.push_back(static_cast<float>(8 + peaks));
    // The scatter is a sine of the index, not a random number, so every run draws the same points.
    observed.push_back(static_cast<float>(8 + peaks + 3 * std::sin(3.7 * i)));
    // Only the ripple of at most 3 is left after the subtraction; the shift of 30 keeps the curve
    // between -33 and -27, under the ticks, which end at -15.
    difference.push_back(observed.back() - calculated.back() - 30);
  }
  IGrCharSize(0.01, 0.01);
  IPgNewPlot(PgXYMarkers, 1, static_cast<int>(x.size()));
  IPgStyle(1, 0, 0, 0, WRGB(255, 0, 0), WRGB(255, 0, 0));
  IPgMarker(1, MarkerCircle);
  IPgXYPairs(x, observed);
  IPgNewPlot(PgXYLines, 1, static_cast<int>(x.size()));
  IPgStyle(1, 0, 0, 0, WRGB(0, 0, 0));
  IPgXYPairs(x, calculated);
  // Style 1 is set again between the two curves, so the calculated one is black and the difference
  // blue.
  IPgStyle(1, 0, 0, 0, WRGB(0, 0, 255));
  IPgXYPairs(x, difference);
  IGrColourN(WRGB(0, 128, 0));
  double gx = 0, gy = 0, gy2 = 0;
  for (const double p : {18.0, 27.5, 31.0, 44.0, 52.5}) {
    // The ticks are drawn with IGr calls, which take graphics units, so both ends are converted
    // from plot units first. The second call writes the same gx again.
    IPgUnitsToGrUnits(p, -5, gx, gy);
    IPgUnitsToGrUnits(p, -15, gx, gy2);
    IGrMoveTo(gx, gy);
    IGrLineTo(gx, gy2);
  }
  IGrColourN(WRGB(0, 0, 0));
  WGrTextFont(FontHelvetica, 0, 0.013333, 0.04);
  IPgBorder();
  IPgXScale("TN");
  IPgYScale("TN");
  IPgXLabel("2\u03b8 (degrees)", 'R');
  IPgYLabel("Intensity (arb. units)", "C9");
  IPgTitle("Cycle:  3     Chi2:  1.52   demo.dat", 'R');
  // The window becomes the target again before the put. Each call creates its own bitmap, so
  // without the destroy every repaint would leave one behind.
  IGrSelect(DrawWin, window);
  WBitmapPut(bitmap, 0, 0);
  WBitmapDestroy(bitmap);
}

}  // namespace

int main(int argc, char** argv) {
  WKitStart(argc, argv);
  std::ofstream record(argc > 1 ? argv[1] : "script_demo.txt");
  WMenuRegister(1, {{.text = "&File"},
                    {.id = Sample, .text = "&Sample...", .level = 2},
                    {.id = Question, .text = "&Question", .level = 2},
                    {.id = Open, .text = "&Open...", .level = 2},
                    {.id = Plot, .text = "&Plot", .level = 2},
                    {.id = Fields, .text = "&Fields", .level = 2},
                    {.id = Colour, .text = "&Colour...", .level = 2},
                    {.id = Font, .text = "Fo&nt...", .level = 2},
                    {.level = 2, .separator = true},
                    {.id = Exit, .text = "E&xit", .level = 2}});
  WDialogRegister({.id = kSampleDialog, .title = "Sample",
                   .fields = {{.id = 1001, .kind = FieldText, .caption = "Name", .width = 24},
                              {.id = 1002, .kind = FieldCheckBox, .caption = "Refine"},
                              {.id = 1003, .kind = FieldCombo, .caption = "Radiation",
                               .options = {"X-rays", "Neutrons"}, .option = 1},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
  WDialogRegister({.id = kFieldsDialog, .title = "Fields",
                   .fields = {{.id = 1011, .kind = FieldText, .caption = "First", .width = 12},
                              {.id = 1012, .kind = FieldText, .caption = "Second", .width = 12},
                              {.id = 1013, .kind = FieldCheckBox, .caption = "Third"}}});
  WindowOpen(WinSysMenu + WinMinMax + WinResizable + WinStatusBar, {.width = 480, .height = 320}, 1, "Script demo");
  // Say writes into this editor, so it is opened before the first message.
  WEditFile("", 0, EditFontFixed);
  Say("Ready");
  // Negative means that no plot window has been opened yet.
  int plot = -1;
  for (bool running = true; running;) {
    MessageRecord msg;
    switch (WMessageWait(msg)) {
      case MsgCommand:
        switch (msg.value1) {
          case Sample: {
            WDialogLoad(kSampleDialog);
            WDialogShow(DialogModal);
            std::string name;
            int refine = 0, radiation = 0;
            WDialogGetString(1001, name);
            WDialogGetCheckBox(1002, refine);
            WDialogGetMenu(1003, radiation);
            // The fields are read before the dialog is unloaded, and the line is written whichever
            // button closed it: OK with an untouched form gives "sample 1 0 1 " and an empty name.
            record << "sample " << WDialogExitButton() << " " << refine << " " << radiation << " " << name << "\n";
            WDialogUnload(kSampleDialog);
            Say("Sample " + name);
            break;
          }
          case Question:
            WMessageBox(BoxYesNo, IconQuestion, 1, "Refine the cell too?", "Question");
            record << "question " << WDialogExitButton() << "\n";
            break;
          case Open: {
            std::string name;
            WSelectFile("Data files|*.dat|", SelectMustExist, name, "Open a data file");
            record << "open " << WCommonDialogResult() << " " << name << "\n";
            break;
          }
          case Colour: {
            int colour = WRGB(0, 0, 255);
            WChooseColour(colour);
            record << "colour " << WCommonDialogResult() << " " << colour << "\n";
            break;
          }
          case Font: {
            FontChoice font = {.family = "Courier", .size = 10};
            WChooseFont(font);
            record << "font " << WCommonDialogResult() << " " << font.family << " " << font.size << " " << font.bold
                   << " " << font.italic << "\n";
            break;
          }
          case Fields:
            WDialogLoad(kFieldsDialog);
            WDialogShow(DialogModeless);
            // Field changes have to be asked for before the loop can record them. The dialog stays
            // loaded, as it is still in use when this case ends.
            WMessageAccept(MsgFieldChanged, true);
            break;
          case Plot:
            // The window is opened once; choosing Plot again redraws the same one.
            if (plot < 0) plot = WindowOpenChild("Pattern", {.width = 630, .height = 400});
            DrawPattern(plot);
            Say("Pattern drawn");
            break;
          case Exit: running = false; break;
        }
        break;
      case MsgExpose:
      case MsgResize:
        // The whole pattern is built afresh, at the window's present size.
        if (msg.win == plot) DrawPattern(plot);
        break;
      case MsgFieldChanged:
        if (msg.win == kFieldsDialog) record << "changed " << msg.value1 << " " << msg.value2 << "\n";
        break;
      case MsgMouseDown:
        // Positions are recorded as rounded hundredths, so 0.256 is written as 26.
        if (msg.win == plot) record << "mouse " << msg.value1 << " " << std::lround(msg.gx * 100) << " " << std::lround(msg.gy * 100) << "\n";
        break;
      case MsgCloseRequest:
        // A close request for any other window leaves the loop running.
        if (msg.win == 0) running = false;
        break;
      default: break;
    }
  }
  // Written only after the loop has ended, so a record with this last line is complete.
  record << "end\n";
  WKitShutdown();
  return 0;
}
