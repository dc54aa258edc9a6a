// The window of the 2-D detector viewer: its panel and graphics pane, the event loop, the toolbar,
// the repaint and redraw rules and the saved drawing views.
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_det2d.h"
#include "lumq_det2d_internal.h"
#include "lumq_io_files.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"

namespace lumq_det2d {

namespace lsu = latx_string_utilities;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;

namespace {

// Calling this with no window open does no harm, as -1 stands for none. The caller selects the
// drawing window to go on with.
void close_section_window() {
  if (Det2D_SectionWin > 0) gui::WindowCloseChild(Det2D_SectionWin);
  Det2D_SectionWin = -1;
}

void close_surface_window() {
  if (Det2D_SurfaceWin > 0) {
    gui::WglRelease();
    gui::WindowCloseChild(Det2D_SurfaceWin);
  }
  Det2D_SurfaceWin = -1;
}

// Child windows go first, then the panel, then the window that holds it. Setting Det2D_Win to 0
// tells Viewer_Exit that the work is done, so the window is not closed twice.
void close_viewer_window() {
  detail::close_child_windows();
  gui::WDialogUnload(Panel_Dialog);
  gui::WindowCloseChild(Det2D_Win);
  Det2D_Win = 0;
  Det2D_Pane = {};
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
}

// However the viewer ends, by its close request or by a failure that leaves its loop, its window
// goes and the main window gets back its graphics units and plot-area fractions, which the
// viewer overwrites while it runs.
class Viewer_Exit {
 public:
  // The object has to be made before the viewer sets any graphics state, or it would save the
  // viewer's values instead of those of the main window.
  Viewer_Exit()
      : units_{lgr::Units_X0, lgr::Units_Y0, lgr::Units_Width, lgr::Units_Height},
        area_{lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2} {}
  ~Viewer_Exit() {
    // Cleared here so that the next visit does not leave its loop after the first message.
    detail::leave_viewer = false;
    if (Det2D_Win != 0) close_viewer_window();
    lgr::Units_X0 = units_[0];
    lgr::Units_Y0 = units_[1];
    lgr::Units_Width = units_[2];
    lgr::Units_Height = units_[3];
    lgr::Area_X1 = area_[0];
    lgr::Area_Y1 = area_[1];
    lgr::Area_X2 = area_[2];
    lgr::Area_Y2 = area_[3];
  }
  // A second copy would close and restore once more when it goes, so copying is ruled out.
  Viewer_Exit(const Viewer_Exit&) = delete;
  Viewer_Exit& operator=(const Viewer_Exit&) = delete;

 private:
  std::array<double, 4> units_, area_;
};

// The whole picture again in view iv, or the title screen before anything was drawn.
void repaint(int iv) {
  // A view gives its range as x1, y1, x2, y2, whereas Draw_2D_Image takes both x values first;
  // hence the order 0, 2, 1, 3.
  std::array<float, 4> pu{};
  Get_Graph_View(iv, nullptr, nullptr, nullptr, nullptr, &pu, nullptr);
  if (iv == 1)
    Draw_2D_Image(pu[0], pu[2], pu[1], pu[3]);
  else
    Redraw_Sections();
}

// The menu states are set on the graphics pane, which is selected first. Buttons in neither list
// keep their state.
void check_buttons(std::initializer_list<int> on, std::initializer_list<int> off) {
  gui::WindowSelect(Det2D_Pane[1]);
  for (const int id : on) gui::WMenuSetState(id, gui::MenuChecked, 1);
  for (const int id : off) gui::WMenuSetState(id, gui::MenuChecked, 0);
}

}  // namespace

void detail::close_child_windows() {
  close_section_window();
  close_surface_window();
}

// A view holds ten pairs: 0 and 1 the area, 2 and 3 the units, 4 the spare one, 5 and 6 the plot
// area, 7 and 8 the plot units, 9 the z range. View 1 is the picture, 2 the omega scan and 3 the
// cross section. Null pointers are skipped, so a caller asks just for what it needs.
void Get_Graph_View(int iv, std::array<float, 4>* area, std::array<float, 4>* units, std::array<float, 2>* spare,
                    std::array<float, 4>* plot_area, std::array<float, 4>* plot_units, std::array<float, 2>* z) {
  const Graph_View_Type& v = Det2D_Views[static_cast<std::size_t>(iv)];
  // The first pair of a group belongs to x and the second to y, but callers get them interleaved:
  // plot units stored as (1, 640) and (1, 256) come out as 1, 1, 640, 256.
  const auto four = [&](int x, std::array<float, 4>* out) {
    if (out) *out = {v.pair[x][0], v.pair[x + 1][0], v.pair[x][1], v.pair[x + 1][1]};
  };
  four(0, area);
  four(2, units);
  if (spare) *spare = v.pair[4];
  four(5, plot_area);
  four(7, plot_units);
  if (z) *z = v.pair[9];
}

// The counterpart of Get_Graph_View, with the same layout. A null argument leaves the stored
// values unchanged, so parts of a view can be set in separate calls.
void Set_Graph_View(int iv, const std::array<float, 4>* area, const std::array<float, 4>* units,
                    const std::array<float, 2>* spare, const std::array<float, 4>* plot_area,
                    const std::array<float, 4>* plot_units, const std::array<float, 2>* z) {
  Graph_View_Type& v = Det2D_Views[static_cast<std::size_t>(iv)];
  const auto four = [&](int x, const std::array<float, 4>* in) {
    if (!in) return;
    // Elements 0 and 2 are the x values and 1 and 3 the y values: 1, 1, 640, 256 is stored as (1,
    // 640) and (1, 256).
    v.pair[x] = {(*in)[0], (*in)[2]};
    v.pair[x + 1] = {(*in)[1], (*in)[3]};
  };
  four(0, area);
  four(2, units);
  if (spare) v.pair[4] = *spare;
  four(5, plot_area);
  four(7, plot_units);
  if (z) v.pair[9] = *z;
}

// All pairs go to 0 to 1, which as a plot area is the whole window.
void Reset_Graph_View(int iv) { Det2D_Views[static_cast<std::size_t>(iv)].pair.fill({0.0f, 1.0f}); }

void Reset_2D_View() {
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  const std::array<float, 4> units = detail::main_units();
  gui::IGrUnits(units[0], units[1], units[2], units[3]);
  gui::IGrPaletteRGB(0, 192, 192, 192);
  for (int iv = 1; iv <= 4; ++iv) Reset_Graph_View(iv);
  Set_Graph_View(1, nullptr, &units, nullptr, nullptr, nullptr, nullptr);
  Det2D_Drawn = false;
  Det2D_Mode = Det2D_Tool = Det2D_Scale = Det2D_SelectTool = 0;
  // The child windows are merely forgotten here, not closed, so none may be open when this is
  // called.
  Det2D_SectionWin = Det2D_SurfaceWin = -1;
}

// The edges count as inside. The limits are those of whatever was drawn last on the graphics pane,
// the picture or the omega scan.
bool Inside_Picture(float x, float y) {
  return Det2D_Limits[0] <= x && x <= Det2D_Limits[1] && Det2D_Limits[2] <= y && y <= Det2D_Limits[3];
}

// The panel stays the selected dialog afterwards, so later field calls act on it until another is
// selected.
void Enable_Numor_Fields(bool on) {
  gui::WDialogSelect(Panel_Dialog);
  for (const int id : {2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024, 1586, 1587, 1588, 1641, 1589,
                       1596, 1591, 1590})
    gui::WDialogFieldState(id, on ? gui::FieldEnabled : gui::FieldDisabled);
}

void Det2D_Title_Screen() {
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  const std::array<float, 4> u = detail::main_units();
  gui::IGrUnits(u[0], u[1], u[2], u[3]);
  gui::IGrAreaClear();
  gui::IGrColour("Blue");
  gui::IGrCharJustify('C');
  // Text positions are fractions of the width and height of the units, so the lines keep their
  // places in a pane of another size.
  const double w = u[2], h = u[3];
  gui::WGrTextFont(gui::FontCourier, 1, 0.05, 0.07);
  gui::IGrCharOut(0.5 * w, 0.6 * h, lsu::trim(lumq_initialize::Program_Name));
  gui::WGrTextFont(gui::FontCourier, 3, 0.02, 0.04);
  gui::IGrCharOut(0.5 * w, 0.5 * h, "2D/3D Image Visualisation of 2D-detectors");
  gui::WGrTextFont(gui::FontCourier, 1, 0.015, 0.03);
  gui::IGrCharOut(0.5 * w, 0.2 * h,
                  lsu::trim(lumq_initialize::Version_Text) + "  " + lsu::trim(lumq_initialize::Date_Text));
  // Font and alignment are put back, or later text would come out centred and in the style of the
  // title.
  gui::WGrTextFont(gui::FontCourier, 0, 0.015, 0.03);
  gui::IGrCharJustify('L');
}

// Puts the axes of a saved view back in force without drawing, so that mouse positions on the pane
// are converted with them again. It also overwrites the plot-area fractions shared with the main
// window, which Viewer_Exit gives back at the end.
void Restore_View(int iv) {
  std::array<float, 4> pa{}, pu{};
  std::array<float, 2> z{};
  Get_Graph_View(iv, nullptr, nullptr, nullptr, &pa, &pu, &z);
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  lgr::Area_X1 = pa[0];
  lgr::Area_Y1 = pa[1];
  lgr::Area_X2 = pa[2];
  lgr::Area_Y2 = pa[3];
  gui::IPgArea(pa[0], pa[1], pa[2], pa[3]);
  gui::IPgUnits(pu[0], pu[1], pu[2], pu[3]);
  // The line graphs store no z range; theirs is still the 0 to 1 of the reset, so it is not
  // applied.
  if (iv == 1) gui::IPgUnitsZ(z[0], z[1]);
}

void Expose_2D_Window() {
  const int win = lms::Current_Message.win;
  // Uncovering a child window must not set off a redraw of the main picture.
  if (win == Det2D_SectionWin || win == Det2D_SurfaceWin) return;
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  // Until something has been drawn the saved views hold no usable range, and the title is shown
  // instead.
  if (!Det2D_Drawn) return Det2D_Title_Screen();
  const int iv = Det2D_Mode == 0 ? 1 : 2;
  Restore_View(iv);
  repaint(iv);
}

void Resize_2D_Window() {
  const int win = lms::Current_Message.win;
  if (win == Det2D_Pane[1] || win == Det2D_Win) {
    if (!Det2D_Drawn) return Det2D_Title_Screen();
    repaint(Det2D_Mode == 0 ? 1 : 2);
  } else if (win == Det2D_SectionWin && win > 0) {
    gui::IGrSelect(gui::DrawWin, Det2D_SectionWin);
    Redraw_Sections();
    // Plotting the section has left its window selected and its axes in force; the pane and the
    // axes of the picture must come back before the mouse is used on it.
    Restore_View(1);
    if (Det2D_Mode == 0) repaint(1);
  }
}

// Draws in the window the caller has selected: the graphics pane for the omega scan, the child
// window for a cross section. Values are computed first because the plot just reads them.
void Redraw_Sections() {
  Compute_Sections();
  Plot_Sections();
  Det2D_Drawn = true;
}

// The picture or the scan comes first and the child window of the active tool after it. With the
// surface tool the call does not return until the surface is closed.
void Redraw_2D_Window() {
  if (Det2D_Mode == 0) {
    Det2D_Draw_Picture();
  } else {
    gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
    Redraw_Sections();
  }
  if (Det2D_Tool == 1 && Det2D_SectionWin > 0) {
    gui::IGrSelect(gui::DrawWin, Det2D_SectionWin);
    Redraw_Sections();
  } else if (Det2D_Tool == 2 && Det2D_SurfaceWin > 0) {
    Show_Surface_3D();
  }
  // The section graph has changed the axes in force, and the next line pulled on the picture would
  // otherwise be measured in the units of that graph.
  if (Det2D_Tool == 1) Restore_View(1);
}

void Det2D_Toolbar_Command(int id) {
  switch (id) {
    case 40189:
    case 40190:
      Det2D_Mode = id == 40189 ? 0 : 1;
      // Both tools work on the picture, so a change of display starts with neither; otherwise the
      // redraw below would go on to a child window.
      Det2D_Tool = Det2D_SelectTool = 0;
      if (id == 40189)
        check_buttons({40189, 40186}, {40190, 40181, 40182, 40187});
      else
        check_buttons({40190, 40186}, {40189, 40181, 40182, 40187});
      if (id == 40189) {
        Current_Frame = Find_Max_Frame();
        Show_Frame_Angles();
        gui::WDialogSelect(Panel_Dialog);
        gui::WDialogFieldState(1586, gui::FieldEnabled);
        gui::WDialogFieldState(2024, gui::FieldEnabled);
        Show_Numor_Info();
      } else {
        Current_Frame = 1;
        gui::WDialogSelect(Panel_Dialog);
        gui::WDialogPutInteger(1586, 1);
        // The scan covers all the frames at once, so the fields tied to a single frame are
        // disabled.
        for (const int f : {2022, 2016, 2018, 2020, 2024, 1586}) gui::WDialogFieldState(f, gui::FieldDisabled);
      }
      Redraw_2D_Window();
      break;
    case 40181:
      if (Det2D_Mode == 1) break;
      gui::WindowSelect(Det2D_Pane[1]);
      // The state of the button decides: unchecked turns the tool on, checked turns it off and
      // closes its window. Turning it on draws nothing yet; the window opens when a line has been
      // pulled on the picture.
      if (gui::WMenuGetState(40181, gui::MenuChecked) == 0) {
        Det2D_Tool = Det2D_SelectTool = 1;
        check_buttons({40181, 40187}, {40182, 40186});
      } else {
        Det2D_Tool = Det2D_SelectTool = 0;
        check_buttons({40186}, {40181, 40187});
        close_section_window();
        // The closed window may have been the one selected for drawing.
        gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
      }
      break;
    case 40182:
      if (Det2D_Mode == 1) break;
      gui::WindowSelect(Det2D_Pane[1]);
      if (gui::WMenuGetState(40182, gui::MenuChecked) == 0) {
        Det2D_Tool = 2;
        // The surface is built over a zone, so the band stays a rectangle; the cross section sets
        // this to 1 to get a line.
        Det2D_SelectTool = 0;
        check_buttons({40182, 40186}, {40181, 40187});
      } else {
        Det2D_Tool = 0;
        check_buttons({}, {40182});
        close_surface_window();
        gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
      }
      break;
    case 40183:
    case 40185:
    case 40184:
      // The numbers are those Compute_Sections tests: 0 linear, 1 logarithm, 2 square root.
      Det2D_Scale = id == 40183 ? 0 : id == 40185 ? 1 : 2;
      check_buttons({id}, {});
      // The three scale buttons exclude one another, so the other two are cleared.
      for (const int other : {40183, 40185, 40184})
        if (other != id) check_buttons({}, {other});
      Redraw_2D_Window();
      break;
    default: break;
  }
}

void Detector2D_Main() {
  detail::register_resources();
  // Made before the window is opened, so that the clean-up runs on whichever way the function is
  // left.
  const Viewer_Exit on_exit;
  Det2D_Win = gui::WindowOpenChild("Graphics in 2D", {.width = 1000, .height = 650},
                                   gui::WinSysMenu + gui::WinMinMax + gui::WinResizable);
  gui::WindowSelect(Det2D_Win);
  gui::WindowStatusParts({4500, 2500, 1500, -1});
  const std::array<int, 2> panes = gui::WindowSplit(1, 330, 670);
  // The first pane holds the panel, the second the graphics; the mouse and the drawing calls use
  // the second.
  Det2D_Pane = panes;
  gui::WindowSelect(Det2D_Pane[0]);
  gui::WDialogLoad(Panel_Dialog);
  gui::WDialogShow(gui::DialogInWindow);
  // The panel comes up in detector space with the L view and "Load instrument settings" clear:
  // so does the viewer on a second visit.
  Det2D_HklMap = Det2D_Projection = Det2D_AlongH = Det2D_AlongK = Det2D_Load_Settings = false;
  Det2D_AlongL = true;
  Reset_Numor_Panel();
  gui::IGrColourModel(gui::ColourRgb);
  Reset_2D_View();
  Det2D_Title_Screen();
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  gui::WMessageAccept(gui::MsgMouseDown, true);
  // Button releases are not asked for here; the mouse handler turns them on while a band is
  // pulled.
  gui::WMessageAccept(gui::MsgMouseMove, true);
  lms::Mode2D_Used = true;
  for (;;) {
    const int kind = lms::Take_Next_Message();
    const gui::MessageRecord& m = lms::Current_Message;
    // There is nothing to close by hand on this way out, since the destructor of on_exit finds the
    // window still open and closes it.
    if (kind == gui::MsgNone) return;
    switch (kind) {
      case gui::MsgCommand:
        if (m.win == Det2D_Win || m.win == Det2D_Pane[1] || m.win == Det2D_Pane[0]) Det2D_Toolbar_Command(m.value1);
        break;
      case gui::MsgPushButton:
        if (m.win == Panel_Dialog) Det2D_Panel_Command();
        break;
      case gui::MsgMouseDown:
      case gui::MsgMouseUp:
      // These are passed on without a test of the window, as the handler sorts out pane and child
      // windows itself.
      case gui::MsgMouseMove: Det2D_Mouse_Event(); break;
      case gui::MsgExpose: Expose_2D_Window(); break;
      case gui::MsgResize: Resize_2D_Window(); break;
      case gui::MsgFieldChanged:
        if (m.win == Panel_Dialog) Det2D_Field_Changed();
        break;
      case gui::MsgCloseRequest:
        // Closing a child window leaves the viewer running, with drawing sent back to the pane;
        // closing the viewer window ends the loop.
        if (m.win == Det2D_SectionWin && m.win > 0) {
          close_section_window();
          gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
        } else if (m.win == Det2D_SurfaceWin && m.win > 0) {
          close_surface_window();
          gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
        } else if (m.win == Det2D_Win) {
          detail::close_child_windows();
          latx_gui_messages::Info_Message(" Leaving 2D mode");
          close_viewer_window();
          gui::WMessageAccept(gui::MsgMouseMove, false);
          gui::WMessageAccept(gui::MsgFieldChanged, false);
          lumq_io_files::Update_Recent_Menu();
          lumq_graph_modes::Set_Mode_None();
          // The flag is read after the switch, so the message is dealt with completely before the
          // function returns.
          detail::leave_viewer = true;
        }
        break;
      default: break;
    }
    if (detail::leave_viewer) return;
  }
}

}  // namespace lumq_det2d
