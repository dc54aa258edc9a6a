// The plot window: the re-dressed main window, its event loop and command
// table, the switches and the layer stepping, the hard copies and the leaving.
#include <algorithm>
#include <cmath>
#include <string>

#include "densivue_main_window.h"
#include "densivue_maps.h"
#include "densivue_plot.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "fourier_words.h"
#include "gui_kit.h"
#include "latx_atoms.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"

namespace densivue_plot {

namespace {

using namespace densivue_state;
using namespace densivue_resources;
namespace lsu = latx_string_utilities;
namespace mw = densivue_main_window;

// The order matters: open_plot_window checks the button at index k when view_kind is k + 1.
constexpr int view_buttons[] = {Plot_Contour_2D, Plot_Fill_2D, Plot_Contour_3D, Plot_Isosurface};
// The buttons that the isosurface view greys, and those its leaving enables again.
constexpr int iso_greyed[] = {Plot_Next_Axis, Plot_Layer_Up, Plot_Layer_Down, Plot_Add_Layers, Plot_Animation,
                              Plot_Pointer,   Plot_Atoms,    Plot_Ascii,      Plot_Legends,    Plot_Plane,
                              Plot_Foreground};
// Plot_Pointer is absent because switch_view_kind sets it afterwards according to the kind being
// entered.
constexpr int iso_restored[] = {Plot_Next_Axis, Plot_Layer_Up, Plot_Layer_Down, Plot_Add_Layers, Plot_Animation,
                                Plot_Atoms,     Plot_Ascii,    Plot_Legends,    Plot_Foreground};

void enable(int id, bool on) { gui::WMenuSetState(id, gui::MenuEnabled, on ? 1 : 0); }
void check(int id, bool on) { gui::WMenuSetState(id, gui::MenuChecked, on ? 1 : 0); }

void palette_packed(int entry, int packed) {
  // Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
  gui::IGrPaletteRGB(entry, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255);
}

void mouse_messages(bool on) {
  gui::WMessageAccept(gui::MsgMouseMove, on);
  gui::WMessageAccept(gui::MsgMouseUp, on);
}

// The layer index along the normal of the current view axis, and its count.
int& current_layer() {
  Plot_View_Type& p = plot_view;
  // View axis 1 is seen along z, 2 along x and 3 along y. A reference is returned so that callers
  // can step or assign the layer in place.
  return p.view_axis == 1 ? p.layer[2] : p.view_axis == 2 ? p.layer[0] : p.layer[1];
}

int layer_count() {
  const Plot_View_Type& p = plot_view;
  // Must pair axes and grid as current_layer does. The grid counts intervals, so layers run from 1
  // to this count plus 1: with 50 intervals, layer 51 lies on the upper limit.
  return p.view_axis == 1 ? job.grid[2] : p.view_axis == 2 ? job.grid[0] : job.grid[1];
}

void make_image() {
  gui::WindowSelect(0);
  // The bitmap takes the size of the window but at least 16 pixels each way. Its handle overwrites
  // plot_view.image, so an earlier bitmap has to be destroyed first, as the resize branch does.
  const int width = std::max(gui::WindowQuery(gui::WindowWidth), 16);
  const int height = std::max(gui::WindowQuery(gui::WindowHeight), 16);
  gui::WBitmapCreate(plot_view.image, width, height);
}

void colour_command(int& colour, int entry) {
  // The dialog works on a copy, so a cancelled choice leaves the colour as it was.
  int chosen = colour;
  gui::WChooseColour(chosen);
  if (gui::WCommonDialogResult() == 1) {
    colour = chosen;
    palette_packed(entry, colour);
    flags.settings_changed = true;
    redraw();
  } else if (flags.settings_changed) {
    redraw();
  }
}

void layer_animation() {
  Plot_View_Type& p = plot_view;
  p.add_layers = false;
  p.n_add_ranges = 1;
  p.legends_on = false;
  if (p.plane_mode) {
    const float saved = p.plane_offset;
    // Twenty-one pictures, from 1.0 below the current offset to 1.0 above it in steps of 0.1; the
    // offset is put back afterwards, though the last picture stays on the screen.
    for (int i = -10; i <= 10; ++i) {
      p.plane_offset = saved + 0.1f * static_cast<float>(i);
      draw_map_section();
    }
    p.plane_offset = saved;
    return;
  }
  // Runs through the layers including the one on the upper limit, and leaves the view on that last
  // one.
  for (int i = 1; i <= layer_count() + 1; ++i) {
    current_layer() = i;
    draw_map_section();
  }
}

void layer_step(int direction) {
  Plot_View_Type& p = plot_view;
  p.add_layers = false;
  p.n_add_ranges = 1;
  // The offset of a free plane has no limit here, while a layer stops at 1 and at the grid count
  // plus 1.
  if (p.plane_mode) p.plane_offset += 0.1f * static_cast<float>(direction);
  else current_layer() = std::clamp(current_layer() + direction, 1, layer_count() + 1);
  draw_map_section();
}

void pointer_switch() {
  Plot_View_Type& p = plot_view;
  // The 3-D surface can be chosen only while both pointer and atoms are off. pointer_on still
  // holds the old state until the last line, so passing it enables the button exactly when the
  // pointer is being switched off.
  if (!p.atoms_on) enable(Plot_Contour_3D, p.pointer_on);
  check(Plot_Pointer, !p.pointer_on);
  mouse_messages(!p.pointer_on);
  gui::WCursorShape(p.pointer_on ? gui::CursorArrow : gui::CursorPointer);
  p.pointer_on = !p.pointer_on;
}

void atoms_switch() {
  Plot_View_Type& p = plot_view;
  // The counterpart of the test in pointer_switch: with the pointer on, the surface button stays
  // disabled whatever happens to the atoms.
  if (!p.pointer_on) enable(Plot_Contour_3D, p.atoms_on);
  if (p.atoms_on) {
    check(Plot_Atoms, false);
    p.atoms_on = false;
  } else {
    // Whether peaks are drawn as well is asked each time the atoms are switched on, not when they
    // go off.
    p.peaks_on = latx_gui_messages::Question_Message("Do you want plot also Peaks? ", "Showing Peaks") == 1;
    check(Plot_Atoms, true);
    p.atoms_on = true;
  }
  draw_map_section();
}

void switch_view_kind(int id) {
  Plot_View_Type& p = plot_view;
  const int kind = id == Plot_Contour_2D ? 1 : id == Plot_Fill_2D ? 2 : 3;
  if (p.view_kind == kind) return;
  // Leaving the isosurface undoes its set-up before the new kind is stored. The mouse messages
  // stay on when the next view is the 3-D surface, which is also turned by dragging.
  if (p.view_kind == 4) {
    mw::reset_graphics_area();
    if (id != Plot_Contour_3D) mouse_messages(false);
    for (const int b : iso_restored) enable(b, true);
    p.iso_limited = false;
  } else if (p.view_kind == 3) {
    mouse_messages(false);
  }
  p.view_kind = kind;
  for (const int b : view_buttons) check(b, b == id);
  if (kind == 3) {
    mouse_messages(true);
    // The pointer reads densities off a flat section, so it is not offered on the 3-D surface,
    // where mouse movement means rotation.
    enable(Plot_Pointer, false);
  } else {
    enable(Plot_Pointer, true);
  }
  draw_map_section();
}

// The name chosen in a save dialog with its extension forced: after the first dot of the file's name.
std::string with_extension(const std::string& chosen, const std::string& extension) {
  const std::string name = lsu::trim(chosen);
  const auto dot = fourier_words::first_name_dot(name);
  // What follows the first dot is replaced, not just the last part: for "pdf" both "map" and
  // "map.v2.txt" become "map.pdf".
  return (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + extension;
}

std::string proposed(const std::string& extension) {
  return (lsu::is_blank(job.code) ? std::string("densivue") : lsu::trim(job.code)) + "." + extension;
}

// A hard copy of the view: the printer (blank name), or a file of the driver.
void hard_copy(int driver, const std::string& file) {
  gui::WindowSelect(0);
  const double width = std::max(gui::WindowQuery(gui::WindowWidth), 1);
  const double height = std::max(gui::WindowQuery(gui::WindowHeight), 1);
  double r = 1.0;
  if (driver == gui::HcPrinter) {
    const double m = std::min(gui::InfoHardCopy(91), gui::InfoHardCopy(92));
    // For the printer the smaller of the two limits bounds both width and height.
    r = std::min(m / width, m / height);
  } else {
    // One factor serves both directions, which keeps the proportions of the window: 800 by 600
    // within limits of 1600 by 900 gives 1.5 and so 1200 by 900.
    r = std::min(gui::InfoHardCopy(101) / width, gui::InfoHardCopy(102) / height);
  }
  gui::IGrHardCopySelect(1, driver);
  gui::IGrHardCopyOptions(gui::HcWidth, static_cast<int>(std::lround(width * r)));
  gui::IGrHardCopyOptions(gui::HcHeight, static_cast<int>(std::lround(height * r)));
  if (plot_view.background_colour <= 4013372) gui::IGrHardCopyOptions(gui::HcBackground, 2);
  // The order is essential: driver and options first, then this call opens the copy, redraw sends
  // the picture into it, and "S" closes it. The error is examined only after closing.
  gui::IGrHardCopy(file.empty() ? std::string(" ") : file);
  redraw();
  gui::IGrHardCopy("S");
  if (gui::WKitLastError() == gui::ErrNoFile) mw::fail("The graphics file " + file + " cannot be written");
}

// Asks the name of a graphics file; blank when cancelled.
std::string graphics_file(const std::string& filter, const std::string& extension) {
  std::string name = proposed(extension);
  gui::WSelectFile(filter, gui::SelectSave + gui::SelectPrompt, name, "Graphics File");
  // Cancelling gives an empty string, on which the callers return without writing.
  return gui::WCommonDialogResult() == 1 ? name : std::string();
}

void vector_file() {
  const std::string chosen =
      graphics_file("PDF File - in place of a Windows Metafile, not available here|*.pdf|SVG File|*.svg|", "pdf");
  if (chosen.empty()) return;
  // The extension of the chosen name selects the driver, in either letter case: "plot.SVG" makes
  // an SVG file, while another extension or none makes a PDF.
  const bool svg = lsu::l_case(lsu::trim(chosen)).ends_with(".svg");
  const std::string file = with_extension(chosen, svg ? "svg" : "pdf");
  job.wmf_file = file;
  hard_copy(svg ? gui::HcSvg : gui::HcPdf, file);
}

void postscript_file() {
  const std::string chosen = graphics_file("Fourier Graphic File|*.ps|", "ps");
  if (chosen.empty()) return;
  const std::string file = with_extension(chosen, "ps");
  job.ps_file = file;
  hard_copy(gui::HcPostScript, file);
}

void ascii_file() {
  const std::string chosen = graphics_file("Fourier Graphic File|*.asc|", "asc");
  if (chosen.empty()) return;
  // The name has to be stored first, because write_ascii_map takes no arguments.
  job.ascii_file = with_extension(chosen, "asc");
  densivue_maps::write_ascii_map();
}

}  // namespace

void set_fixed_palette() {
  gui::IGrPaletteRGB(16, 255, 230, 0);    // atoms on the section
  gui::IGrPaletteRGB(128, 90, 170, 255);  // below it
  gui::IGrPaletteRGB(192, 255, 70, 70);   // above it
  gui::IGrPaletteRGB(60, 255, 165, 0);    // the vertical axis of the 3-D surface
  for (int i = 0; i <= 12; ++i) {         // isosurface depths: 95 the lowest (blue) to 83 the highest (red)
    // t runs from 0 to 1 over the 13 entries. Red rises while blue falls, and the sine lifts green
    // in the middle: entry 95 is (40, 90, 255), entry 89 (147, 199, 147) and entry 83 (255, 90,
    // 40).
    const double t = i / 12.0;
    gui::IGrPaletteRGB(95 - i, static_cast<int>(40 + 215 * t), static_cast<int>(90 + 110 * std::sin(t * 3.14159)),
                       static_cast<int>(255 - 215 * t));
  }
}

void redraw() {
  if (plot_view.view_kind == 4) draw_isosurface();
  else draw_map_section();
}

void open_plot_window() {
  gui::WindowSelect(0);
  // Saved before the main toolbar and menu are taken away; leave_plot_window restores it after
  // installing them again.
  mw::save_menu_state();
  gui::WMenuToolbar(0, gui::ToolbarFirst);
  gui::WMenuInstall(0);
  gui::WindowTitle(lsu::trim(("Densivue Program: " + lsu::fit_width(job.title, 80)).substr(0, 105)));
  gui::WMenuToolbar(Plot_Toolbar_1, gui::ToolbarFirst);
  gui::WMenuToolbar(Plot_Toolbar_2, gui::ToolbarSecond);
  enable(Plot_Perspective, false);
  for (int k = 0; k < 4; ++k) check(view_buttons[k], plot_view.view_kind == k + 1);
  // The window starts white on black. Palette entries 0 and 120 are shared with the main window,
  // so leaving sets them back from main_colours.
  plot_view.background_colour = 0;
  plot_view.foreground_colour = 0xFFFFFF;
  palette_packed(0, plot_view.background_colour);
  palette_packed(120, plot_view.foreground_colour);
  set_fixed_palette();
  mw::reset_graphics_area();
  make_image();
  // Kinds 3 and 4 are turned by dragging and need mouse messages from the start; the flat sections
  // get them with the pointer.
  if (plot_view.view_kind >= 3) mouse_messages(true);
  if (job.platform == "UNIX") redraw();
}

void leave_plot_window() {
  latx_atoms::Deallocate_Atom_List(plot_view.cell_atoms);
  plot_view.cell_atoms.natoms = 0;
  // Cleared together with the list, so that the flag does not announce atoms that have been
  // released.
  plot_view.cell_atoms_ready = false;
  gui::WBitmapDestroy(plot_view.image);
  plot_view.image = 0;
  gui::WCursorShape(gui::CursorArrow);
  mouse_messages(false);
  gui::WindowSelect(0);
  gui::WMenuToolbar(0, gui::ToolbarSecond);
  gui::WMenuToolbar(0, gui::ToolbarFirst);
  gui::WMenuInstall(Main_Menu);
  gui::WMenuToolbar(Main_Toolbar, gui::ToolbarFirst);
  for (const int id : {Cmd_New, Cmd_Open, Cmd_Save, Cmd_Print_File, Cmd_Exit, Cmd_Title, Cmd_Data_Files, Cmd_Cell,
                       Cmd_Space_Group, Cmd_Atoms, Cmd_List, Cmd_Fourier_Procedure, Cmd_Reflections, Cmd_Scan_Peaks,
                       Cmd_Fourier_Program, Cmd_Output_Fourier, Cmd_Plot, Cmd_Help, Cmd_About, Cmd_Quit})
    enable(id, true);
  // Comes after the main menu is installed and its commands enabled; run earlier, the states it
  // restores would be overwritten by those calls.
  mw::restore_menu_state();
  gui::WindowTitle("Densivue Program");
  gui::WindowStatusText(1, std::string(14, ' '));
  palette_packed(0, flags.main_colours[0]);
  palette_packed(120, flags.main_colours[1]);
  mw::reset_graphics_area();
}

bool plot_command(int id) {
  Plot_View_Type& p = plot_view;
  gui::WindowSelect(0);
  switch (id) {
    case Plot_Background: colour_command(p.background_colour, 0); break;
    case Plot_Foreground: colour_command(p.foreground_colour, 120); break;
    case Plot_Animation: layer_animation(); break;
    case Plot_Pointer: pointer_switch(); break;
    case Plot_Atoms: atoms_switch(); break;
    case Plot_Leave: return false;
    case Plot_Next_Axis:
      // A new axis begins with a plain single layer: free plane, added layers and sign filter are
      // dropped. The axis then cycles 1, 2, 3 and back to 1.
      p.add_layers = p.plane_mode = p.sum_positive = p.sum_negative = false;
      p.sum_all = true;
      p.n_add_ranges = 1;
      p.view_axis = p.view_axis % 3 + 1;
      draw_map_section();
      break;
    case Plot_Map_Limits: set_map_limits(); break;
    case Plot_Layer_Up: layer_step(1); break;
    case Plot_Layer_Down: layer_step(-1); break;
    case Plot_Plane: define_plane(); break;
    case Plot_Print: hard_copy(gui::HcPrinter, ""); break;
    case Plot_Vector_File: vector_file(); break;
    case Plot_PostScript: postscript_file(); break;
    case Plot_Ascii: ascii_file(); break;
    case Plot_Reset: reset_plot_view(); break;
    case Plot_Levels: define_levels(); break;
    case Plot_Add_Layers: add_layers_dialog(); break;
    case Plot_Legends:
      p.legends_on = !p.legends_on;
      check(Plot_Legends, p.legends_on);
      draw_map_section();
      break;
    case Plot_Contour_2D:
    case Plot_Fill_2D:
    case Plot_Contour_3D: switch_view_kind(id); break;
    case Plot_Isosurface: show_isosurface(); break;
    default: break;
  }
  return true;
}

bool plot_window_message(int type) {
  switch (type) {
    case gui::MsgCommand: return plot_command(event.value1);
    case gui::MsgMouseDown:
      // The start of a drag: plot_mouse_move measures its first step from here, and the stored
      // button decides between turning and zooming until the release sets it to 0.
      plot_view.mouse_x = static_cast<float>(event.gx);
      plot_view.mouse_y = static_cast<float>(event.gy);
      plot_view.mouse_button = event.value1;
      break;
    case gui::MsgMouseUp: plot_view.mouse_button = 0; break;
    case gui::MsgMouseMove: plot_mouse_move(); break;
    case gui::MsgExpose:
    case gui::MsgResize:
      // Only the main window carries the plot. The bitmap is tied to the window size, so it is
      // destroyed and made again before the redraw.
      if (event.win != 0) break;
      gui::WBitmapDestroy(plot_view.image);
      mw::reset_graphics_area();
      make_image();
      redraw();
      break;
    case gui::MsgCloseRequest:
      // Closing the main window ends the plot loop just as Plot_Leave does. Closing the output
      // window only removes it, and -1 then marks that there is none.
      if (event.win == 0) return false;
      if (event.win == flags.output_window) {
        gui::WindowCloseChild(flags.output_window);
        flags.output_window = -1;
      }
      break;
    default: break;
  }
  return true;
}

void run_plot_window() {
  open_plot_window();
  // The message type goes both to the shared event_type and to the handler, whose false result
  // ends the loop. Either way out passes through leave_plot_window.
  while (plot_window_message(event_type = gui::WMessageWait(event))) {
  }
  leave_plot_window();
}

}  // namespace densivue_plot
