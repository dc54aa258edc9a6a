#pragma once
// The kit's hard copy: a drawing written to a PostScript, PDF or image file,
// or printed.
//
// A hard copy runs from IGrHardCopy with a file name (or blank) to
// IGrHardCopy("S"). Meanwhile everything drawn on any target is drawn on its
// page too, the whole page standing for the graphics area (0, 0)-(1, 1) of
// the target; a bitmap put onto a target is put onto the page only when it
// was not drawn during the hard copy (its drawing is on the page already).
// The page is A4 in the orientation of option HcOrientation, its drawing
// area a 36-point margin inside it. PostScript is written by the kit's own
// writer (level 3, images compressed with zlib), PDF through Qt, SVG through
// Qt's SVG generator (what is drawn cut to the clip by the kit, as the
// generator writes no clip), DXF by the kit's own writer (release 12, in millimetres:
// lines, polylines and texts in the nearest of its colour numbers, fills as
// their outlines, images left out), printing through Qt's print support. A
// file is written to a temporary name and renamed into place when the hard
// copy ends.

#include <string>

namespace gui {

// ---------------------------------------------------------------- types

// Hard-copy drivers of IGrHardCopySelect; the others (CGM 9, Windows metafiles 11) are not
// available here (WHardcopyUnavailable says why): a hard copy started with one of them sets
// ErrHardcopy and writes nothing.
enum HardcopyDriver : int {
  HcPostScript = 2,
  HcSvg = 3,
  HcBitmap = 6,      // an image file: BMP for a name ending in ".bmp", otherwise PNG
  HcDxf = 8,
  HcPrinter = 10,    // the system's printing (the default driver)
  HcPdf = 12,
};

// Options of IGrHardCopyOptions.
enum HardcopyOption : int {
  HcWidth = 1,          // width of an image in pixels (0: 1200)
  HcHeight = 2,         // height of an image in pixels (0: 800 for landscape, 1700 for portrait)
  HcOrientation = 5,    // 1 landscape (the default), 2 portrait
  HcBackground = 6,     // 2: a dark drawing background; pages take the background the drawing paints, so
                        // the option is kept and changes nothing
  HcTextColumns = 101,  // text hard copies: characters on a line across the page (0: 80)
};

// ---------------------------------------------------------------- settings

// Chooses the hard-copy driver: option 1 and a HardcopyDriver.
void IGrHardCopySelect(int option, int driver);

// Sets a HardcopyOption to a value; options not listed are kept and have no effect.
void IGrHardCopyOptions(int option, int value);

// Sizes of the hard-copy devices in their pixels, so that a program can scale a window's
// drawing to them keeping its proportions: items 91 and 92 the width and height of the printer
// page's drawing area at 300 per inch (A4 less the margins, in the current orientation), items
// 101 and 102 the width and height of an image of the image driver (options HcWidth and
// HcHeight, or their defaults); 0 for other items.
int InfoHardCopy(int item);

// Why a hard-copy driver is not available here, in a sentence for the user (a program greys its
// choice with it); blank for the drivers of HardcopyDriver.
std::string WHardcopyUnavailable(int driver);

// Why the last hard copy (IGrHardCopy from its start to "S", or IGrHardCopyTextFile) was not
// written or printed, as the system says it ("Permission denied", "No such file or directory",
// "is a directory" for a folder in the file's place), for the program's message; blank when it
// was, or while one runs.
std::string WHardcopyFailure();

// Shows the modal hard-copy options dialog (for a driver that is not available: its reason, with OK
// greyed; its OK, Cancel and file name are items 1, 2 and 1001 of the event script): for the
// printer Qt's print dialog, for the file
// drivers the file name (starting from filename, when given) and the orientation. On OK the
// choices are kept and filename receives the name; on Cancel filename becomes blank.
void WHardcopyOptions(int mode = 0, std::string* filename = nullptr);

// ---------------------------------------------------------------- hard copies

// "S" ends the hard copy and writes its file or prints it; any other text starts one into that
// file (a blank text: the name last chosen by WHardcopyOptions; ignored by the printer). A start
// while one runs ends that one first. A file that cannot be written sets ErrNoFile.
void IGrHardCopy(const std::string& option);

// Prints a text file through the current driver (the printer, PostScript or PDF; ErrHardcopy for the
// others, whose files hold one page), in a fixed-pitch font sized so that HcTextColumns characters
// fill a line, as many pages as it takes.
void IGrHardCopyTextFile(const std::string& filename);

}  // namespace gui
