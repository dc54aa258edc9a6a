// The generic graphs window: a child window with its menu and tool bar and an event loop of its
// own, nested in the root window's command, that opens, reloads and closes generic files, prints
// the graph and exports it as a PostScript, PDF or SVG file.
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_generic_graphs.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"

namespace lumq_generic_graphs {

namespace lsu = latx_string_utilities;
namespace li = lumq_initialize;
namespace lms = lumq_main_state;

namespace {

// Runs the generic graphics window from opening to closing. GenericGraphs_Main registers the menu
// and tool bar, opens the window and loops over messages; commands go to GenericGraphs_Command,
// while exposes and resizes redraw the graph or, without curves, the intro page. Menu and tool bar
// use the same command ids, so both arrive at the same case. Window state is shared through
// GenericGraphs_Win, which is 0 once the window is gone, and the data through Generic_Graph. A
// status of -1 from a command tells the loop that the window has been closed.
enum Command : int {
  Export_Ps = 40195, Export_Pdf = 40196, Export_Svg = 40197, Reload = 40198, Open = 40200, Print = 40201,
  Close = 40203, Exit = 40205, Preferences = 40206
};
constexpr int Menu_Generic = 30004;
constexpr int Toolbar_Generic = 30108;

void register_resources() {
  using gui::MenuItem;
  // Level 1 is a heading of the menu bar, 2 an item below it and 3 an item of the submenu, here
  // the export formats. Headings carry id 0, which no case of GenericGraphs_Command handles.
  const auto entry = [](int id, const char* text, int level = 2) { return MenuItem{.id = id, .text = text, .level = level}; };
  const MenuItem separator{.level = 2, .separator = true};
  gui::WMenuRegister(Menu_Generic, {entry(0, "&File", 1), entry(Open, "Open ..."), separator, entry(Close, "Close"),
                                    separator, entry(Print, "Print"), separator,
                                    entry(0, "Export Graphics as..."),
                                    entry(Export_Ps, "PostScript File (.ps)", 3),
                                    entry(Export_Pdf, "PDF File (.pdf)", 3),
                                    entry(Export_Svg, "SVG File (.svg)", 3), separator,
                                    entry(Exit, "Exit"), entry(0, "&Options", 1),
                                    entry(Preferences, "Preferences")});
  gui::WToolbarRegister(Toolbar_Generic, {{Open, "Open a generic graphics file", "", "open"},
                                          {Close, "Close a generic graphics file", "", "close"},
                                          {Reload, "Reload Information for plots", "", "reload"},
                                          {0},
                                          {Print, "Print the plot", "", "print"},
                                          {0},
                                          {Exit, "Exit from generic graphics mode", "", "exit"}});
}

void select_window() {
  // Window and drawing target are selected separately, and both must point here before anything is
  // drawn.
  gui::WindowSelect(GenericGraphs_Win);
  gui::IGrSelect(gui::DrawWin, GenericGraphs_Win);
}

void open_command(int& status) {
  Open_Generic_File(status);
  if (status == 0) GenericGraphs_Draw();
}

void reload(int& status) {
  const std::string name = lsu::trim(Generic_Graph.file_name);
  // With no file loaded yet, reloading becomes opening.
  if (name.empty()) return open_command(status);
  const std::string ext = Generic_Extension(name);
  if (ext == ".gdf") {
    Read_Gdf_File(name, status);
  } else if (ext == ".seq") {
    // Passing false skips the parse: the dialog comes up again with the quantities and ticks kept
    // from the last one.
    Read_Seq_File(name, false, status);
  } else {
    latx_gui_messages::Error_Message("Incompatible format for Graphics representation!");
    status = 1;
  }
  if (status == 0) GenericGraphs_Draw();
}

// A hard copy of the graph in landscape, into the file or (blank) to the printer chosen.
void hard_copy(const std::string& name) {
  gui::IGrHardCopyOptions(gui::HcOrientation, 1);
  // The result is dropped on purpose: the call takes any earlier error away, so the check after
  // the copy sees only errors raised since.
  gui::WKitLastError();
  // The output is made by drawing the graph again between the start of the copy and the "S" that
  // ends it. The caller must have selected the driver with IGrHardCopySelect beforehand.
  gui::IGrHardCopy(name);
  GenericGraphs_Draw();
  gui::IGrHardCopy("S");
  if (gui::WKitLastError() == gui::ErrNoFile)
    latx_gui_messages::Error_Message(lumq_checked_write::failure(lsu::trim(name), gui::WHardcopyFailure()));
  select_window();
}

}  // namespace

void GenericGraphs_Reset() {
  select_window();
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  // With units from 0 to 1 the text positions in GenericGraphs_Intro are fractions of the window,
  // so 0.5 is its middle.
  gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
  gui::IGrPaletteRGB(0, 255, 255, 255);
  Reset_Generic_Graph();
}

void GenericGraphs_Intro() {
  gui::IGrAreaClear();
  gui::IGrColour("Blue");
  gui::IGrCharJustify('C');
  gui::WGrTextFont(gui::FontCourier, 1, 0.05, 0.07);
  gui::IGrCharOut(0.5, 0.6, lsu::trim(li::Program_Name));
  gui::WGrTextFont(gui::FontCourier, 3, 0.02, 0.04);
  gui::IGrCharOut(0.5, 0.5, "Generic Graphics Mode");
  gui::WGrTextFont(gui::FontCourier, 1, 0.015, 0.03);
  gui::IGrCharOut(0.5, 0.2, lsu::trim(li::Version_Text) + "  " + lsu::trim(li::Date_Text));
  gui::WGrTextFont(gui::FontCourier, 0, 0.015, 0.03);
  // Puts back left justification, so that later text is not centred by accident.
  gui::IGrCharJustify('L');
}

// As the main window prints: to the printer on Windows, elsewhere into a PostScript file whose
// name the options dialog asks for (a blank name cancels).
void GenericGraphs_Print() {
  if (lsu::trim(li::OS_Code) == "WIND") {
    gui::IGrHardCopySelect(1, gui::HcPrinter);
    gui::WHardcopyOptions(2);
    hard_copy(" ");
    return;
  }
  // The options dialog edits this name in place, so it starts as the default padded to 250
  // characters and is trimmed before use.
  std::string name = lsu::fit_width("generic.ps", 250);
  gui::IGrHardCopySelect(1, gui::HcPostScript);
  gui::WHardcopyOptions(2, &name);
  if (!lsu::is_blank(name)) hard_copy(lsu::trim(name));
}

void GenericGraphs_Export(const std::string& kind) {
  std::string name;
  gui::WSelectFile("Graphic Plot File (PostScript, PDF or SVG in place of metafiles)|*.ps;*.pdf;*.svg|", gui::SelectSave + gui::SelectPrompt, name,
                   "Export Graphics Files");
  if (gui::WCommonDialogResult() != 1 || lsu::is_blank(name)) return;
  name = lsu::trim(name);
  // The extension of the format chosen replaces the name's own.
  const std::size_t dot = name.rfind('.');
  // A dot counts only after the last slash. For pdf, "plot.old.ps" becomes "plot.old.pdf", while
  // "/data.d/run" keeps its directory and becomes "/data.d/run.pdf".
  const std::size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  name += "." + kind;
  gui::IGrHardCopySelect(1, kind == "pdf" ? gui::HcPdf : kind == "svg" ? gui::HcSvg : gui::HcPostScript);
  hard_copy(name);
}

void GenericGraphs_Command(int command, int& status) {
  // Commands that read no file leave 0; the readers put their error code here, and Exit sets -1.
  status = 0;
  switch (command) {
    case Export_Ps: GenericGraphs_Export("ps"); break;
    case Export_Pdf: GenericGraphs_Export("pdf"); break;
    case Export_Svg: GenericGraphs_Export("svg"); break;
    case Reload: reload(status); break;
    case Open: open_command(status); break;
    case Print: GenericGraphs_Print(); break;
    case Close:
      Free_Reader_State();
      gui::IGrAreaClear();
      GenericGraphs_Reset();
      GenericGraphs_Intro();
      break;
    case Exit:
      Free_Reader_State();
      gui::WindowCloseChild(GenericGraphs_Win);
      // Cleared together with the closing, since the event loop compares the window of each
      // message with this number.
      GenericGraphs_Win = 0;
      status = -1;
      break;
    case Preferences:
      // The graph is drawn with the new preferences at the next expose or resize.
      if (GenericGraphs_Preferences) GenericGraphs_Preferences();
      // Colour 0 is set to white again and the window selected once more, because the preferences
      // callback may have changed both.
      gui::IGrPaletteRGB(0, 255, 255, 255);
      select_window();
      break;
    default: break;
  }
}

void GenericGraphs_Main(const bool* open_now) {
  int status = 0;
  register_resources();
  GenericGraphs_Win = gui::WindowOpenChild("Generic Graphics on Lumeo", {.width = 1000, .height = 600},
                                           gui::WinSysMenu + gui::WinMinMax + gui::WinResizable, Menu_Generic,
                                           Toolbar_Generic);
  GenericGraphs_Reset();
  // A null pointer shows the intro page and true asks for a file at once; false does neither, and
  // the window is first drawn by an expose or resize.
  if (!open_now) {
    GenericGraphs_Intro();
  } else if (*open_now) {
    open_command(status);
    // A cancelled or failed opening does not end the mode; the window stays and waits for
    // commands.
    status = 0;
  }
  for (;;) {
    const int kind = lms::Take_Next_Message();
    if (kind == gui::MsgNone) {
      GenericGraphs_Win = 0;
      return;
    }
    const gui::MessageRecord& m = lms::Current_Message;
    if (kind == gui::MsgCommand) {
      // Commands of other windows (the root window's menu) are dropped.
      if (m.win != GenericGraphs_Win) continue;
      select_window();
      GenericGraphs_Command(m.value1, status);
      if (status == -1) return;
      status = 0;
    } else if (kind == gui::MsgExpose || kind == gui::MsgResize) {
      if (m.win != GenericGraphs_Win) continue;
      select_window();
      if (Generic_Graph.n_plots >= 1)
        GenericGraphs_Draw();
      else
        GenericGraphs_Intro();
    } else if (kind == gui::MsgCloseRequest && m.win == GenericGraphs_Win) {
      gui::WindowCloseChild(GenericGraphs_Win);
      GenericGraphs_Win = 0;
      return;
    }
  }
}

}  // namespace lumq_generic_graphs
