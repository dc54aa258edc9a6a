// The plot driver: remaking, redrawing and refreshing the graph, the start
// screen, printing and the program label; the option lists of the graphs.
#include <array>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_graphics_internal.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"

namespace lumq_graphics {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgm = lumq_graph_modes;
namespace lms = lumq_main_state;
namespace li = lumq_initialize;

// ---------------------------------------------------------------- option lists

int Font_Number(int font) { return font >= 1 && font <= 4 ? gui::FontCourier + font - 1 : gui::FontCourier; }

// Styles 1 to 5 give single flags (none for 1), 6 to 9 their sums: 6 gives 3 = 1 + 2, 9 gives 5 =
// 1 + 4. A style out of range counts as 1.
int Style_Flags(int style) {
  static constexpr std::array<int, 9> flags = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  return style >= 1 && style <= 9 ? flags[static_cast<std::size_t>(style - 1)] : 0;
}

// Position 1 gives 'N', which the contour map's title never passes on, as it is skipped for that
// position. Out of range means centred.
char Justify_Letter(int position) {
  static constexpr std::array<char, 4> letters = {'N', 'L', 'C', 'R'};
  return position >= 1 && position <= 4 ? letters[static_cast<std::size_t>(position - 1)] : 'C';
}

// Positions 2 to 10 run through three places with three turns each: 6 gives 4 / 3 = 1 and 4 % 3 =
// 1, thus "CR"; 10 gives "B9". Position 1 and anything out of range give "--".
std::string Y_Label_Code(int position) {
  if (position < 2 || position > 10) return "--";
  const char place = "TCB"[(position - 2) / 3];
  const char turn = "VR9"[(position - 2) % 3];
  return std::string{place, turn};
}

// Types 2 to 8 become 221 to 227, the rest 0. Marker_Fill tests the same range, so the two must
// change together.
int Marker_Number(int marker_type) { return marker_type >= 2 && marker_type <= 8 ? 219 + marker_type : 0; }

int Marker_Fill(int marker_type) { return marker_type >= 2 && marker_type <= 8 ? gui::FillSolid : 0; }

double Legend_X(int position) {
  switch (position) {
    case 2: return 0.18;
    case 3: return 0.7;
    case 4: return 0.87;
    default: return 0.0;
  }
}

void Window_Units() { detail::whole_area(); }

// Turns Latin-1 into UTF-8: bytes below 0x80 stay, others become two, so 0xC5 gives 0xC3 0x85.
// Text already converted must not pass through again, or its high bytes would be encoded twice.
std::string Kit_Text(const std::string& latin1) {
  std::string text;
  for (const char c : latin1) {
    // Where char is signed, a high byte would be negative and pass the test for plain ASCII; the
    // cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

// ---------------------------------------------------------------- shared steps

namespace detail {

// Undoes the area and units set by plot_frame, so that coordinates count in the Units_ values
// again.
void whole_area() {
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  gui::IGrUnits(Units_X0, Units_Y0, Units_Width, Units_Height);
}

// The root window is selected first because the bitmap takes its size from the current target.
// Afterwards the new bitmap is the target, and drawing goes there until show_plot_bitmap selects
// the window again.
void new_plot_bitmap() {
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  const int width = gui::InfoGraphicsTarget(1);
  const int height = gui::InfoGraphicsTarget(2);
  gui::WBitmapDestroy(Plot_Bitmap);
  gui::WBitmapCreate(Plot_Bitmap, width, height);
  gui::IGrSelect(gui::DrawBitmap, Plot_Bitmap);
  whole_area();
  gui::IPgArea(Area_X1, Area_Y1, Area_X2, Area_Y2);
  gui::IPgOption("P");
}

// The bitmap is kept after being shown, which lets Plot_Refresh_Overlay put it back without
// drawing the graph anew.
void show_plot_bitmap() {
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  gui::WBitmapPut(Plot_Bitmap, 0, 0);
}

void plot_frame(float xmin, float xmax, float ymin, float ymax) {
  gui::IGrArea(Area_X1, Area_Y1, Area_X2, Area_Y2);
  gui::IGrUnits(xmin, ymin, xmax, ymax);
}

void draw_plot_frame() {
  gui::IGrLineWidth(2);
  gui::IGrColour("Black");
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrRectangle(Area_X1 * Units_Width, Area_Y1 * Units_Height, Area_X2 * Units_Width, Area_Y2 * Units_Height);
  gui::IGrLineWidth(1);
}

void clear_to(int colour) {
  // Red is the lowest byte of the colour, then green, then blue: 65535 gives 255, 255, 0. This
  // redefines palette entry 0 before the clearing.
  gui::IGrPaletteRGB(0, colour % 256, (colour / 256) % 256, (colour / 65536) % 256);
  gui::IGrAreaClear();
}

void fill_rectangle(double x1, double y1, double x2, double y2, int colour) {
  gui::IGrColourN(colour);
  gui::IGrFillPattern(gui::FillSolid);
  gui::IGrRectangle(x1, y1, x2, y2);
  // Goes back to outlines so that later shapes are not filled; the colour stays changed.
  gui::IGrFillPattern(gui::FillOutline);
}

void text_font(int font, int style, int size) {
  gui::WGrTextFont(Font_Number(font), Style_Flags(style), lumq_preferences::TextSize_Width(size),
                   lumq_preferences::TextSize_Height(size));
}

}  // namespace detail

namespace {

// The graph of the current graph mode (the calculation overlay included).
void draw_mode() {
  // The graph for the screen and for Print_Plot is chosen here. Only the 3-D lines use the Data_
  // limits; the other modes with limits take the Graph_ ones. A mode not listed draws nothing.
  if (lgm::Mode_Is("none")) {
    Plot_Intro_Screen();
  } else if (lgm::Mode_Is("single") || lgm::Mode_Is("multi")) {
    plot_graph2d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
  } else if (lgm::Mode_Is("graph2dcontour")) {
    Plot_Graph2d_Contour(lgl::Graph_XMin, lgl::Graph_XMax, lgl::Contour_First, lgl::Contour_Last);
  } else if (lgm::Mode_Is("calculation")) {
    plot_graph2d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
    Draw_Calc_Overlay();
  } else if (lgm::Mode_Is("graph3d")) {
    Plot_Graph3d(lpr::nprof, lgl::Data_XMin, lgl::Data_XMax, lgl::Data_YMin, lgl::Data_YMax, Rotation, Elevation);
  } else if (lgm::Mode_Is("graph3dsurf")) {
    Plot_Graph3d_Surface(Rotation, Elevation);
  }
}

// The scattering variables of the loaded profiles decide which X-space commands can be chosen.
void check_scattering_variables() {
  // Each profile is compared with the first, and one difference is enough to disable both entries
  // and set the flag. At least one profile must be loaded, since profiles(1) is read after the
  // loop; Plot_ReMake returns earlier when there is none.
  lumq_xspace::Diff_Scatvar_Loaded = false;
  for (int k = 1; k <= lpr::nprof; ++k) {
    if (lsu::equal_text(lpr::profiles(k).scat_var, lpr::profiles(1).scat_var)) continue;
    gui::WMenuSetState(40042, gui::MenuEnabled, 0);
    gui::WMenuSetState(40043, gui::MenuEnabled, 0);
    lumq_xspace::Diff_Scatvar_Loaded = true;
    return;
  }
  // The entry of the profiles' own variable is enabled, the other left as it was; neither for others.
  const std::string scat_var = lsu::trim(lpr::profiles(1).scat_var);
  if (scat_var == "2theta") {
    gui::WMenuSetState(40042, gui::MenuEnabled, 1);
  } else if (scat_var == "TOF") {
    gui::WMenuSetState(40043, gui::MenuEnabled, 1);
  } else {
    gui::WMenuSetState(40042, gui::MenuEnabled, 0);
    gui::WMenuSetState(40043, gui::MenuEnabled, 0);
  }
}

// The program's name and version in the lower right corner.
void program_label() {
  // Draws on whatever target is selected, without choosing one. The text is right-justified,
  // ending 1 % before the right edge.
  detail::whole_area();
  gui::IGrColour("Blue");
  gui::IGrCharJustify('R');
  gui::WGrTextFont(gui::FontCourier, 0, 0.006, 0.015);
  gui::IGrCharOut(Units_Width - 0.01 * (Units_Width - Units_X0), Units_Y0 + 0.02 * (Units_Height - Units_Y0),
                  lsu::trim(li::Program_Name) + " " + lsu::trim(li::Version_Text));
}

}  // namespace

// ---------------------------------------------------------------- driver

void Plot_ReMake() {
  // Only these three modes are accepted, as the method itself ends in single or multi mode,
  // depending on the number of profiles.
  if (!lgm::Mode_Is("none") && !lgm::Mode_Is("single") && !lgm::Mode_Is("multi"))
    li::Program_Fault("Fault /lumq_graphics/Plot_ReMake/02 mode invalid por this subroutine");
  if (lpr::nprof == 0) {
    Plot_Intro_Screen();
    return;
  }
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  lgl::Compute_Graph_Limits();
  lgl::Remake_Y_Limits();
  gui::WMenuSetState(40016, gui::MenuEnabled, 1);
  // The first PRF or MONO profile wins. When there is none, prf_index keeps its former value, so
  // it may be read only while prf_loaded is true.
  lpr::prf_loaded = false;
  for (int k = 1; k <= lpr::nprof; ++k) {
    const std::string kind = lsu::trim(lpr::profile_refl(k).kind);
    if (kind != "PRF" && kind != "MONO") continue;
    lpr::prf_index = k;
    lpr::prf_loaded = true;
    break;
  }
  if (lpr::prf_loaded) {
    // Replaces the lower limit after the limits have been computed and before the graph is drawn
    // with it.
    lgl::Graph_YMin = lgl::Lowered_YMin;
    lgl::Tick_Layout(lpr::profile_refl(lpr::prf_index).nphases);
  }
  check_scattering_variables();
  // A lone profile also leaves the calculation mode and resets the counts of peaks, background
  // points and generated reflections; with several profiles these are left untouched.
  if (lpr::nprof == 1) {
    lgm::Set_Calculation_Mode(0);
    lgm::Set_Mode_Single();
    lumq_calc_state::NPeaks = 0;
    lumq_calc_state::NBack_Points = 0;
    lumq_calc_state::HKLGen_Count = 0;
    if (lpr::prf_loaded)
      for (const int id : {40024, 40095, 40099, 40154, 40215}) gui::WMenuSetState(id, gui::MenuEnabled, 0);
  } else {
    lgm::Set_Mode_Multi();
  }
  plot_graph2d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
}

// Draws the current mode again with the limits as they stand; unlike Plot_ReMake it touches
// neither mode nor menus.
void Plot_Draw_Mode() { draw_mode(); }

// Restores the windows from their stored bitmaps. The root window is selected last and so remains
// the target.
void Plot_Refresh_Overlay() {
  if (lms::Qvprf_Window_Open) {
    gui::IGrSelect(gui::DrawWin, lms::Qvprf_Window);
    gui::WBitmapPut(lms::Qvprf_Bitmap, 0, 0);
  }
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  for (const char* mode : {"none", "single", "multi", "graph3d", "graph2dcontour", "graph3dsurf"})
    if (lgm::Mode_Is(mode)) {
      gui::WBitmapPut(Plot_Bitmap, 0, 0);
      return;
    }
  // In calculation mode the overlay is drawn again on top of the restored bitmap, so the order of
  // the two calls matters.
  if (!lgm::Mode_Is("calculation")) return;
  gui::WBitmapPut(Plot_Bitmap, 0, 0);
  Draw_Calc_Overlay();
}

void Plot_Intro_Screen() {
  detail::new_plot_bitmap();
  const double w = Units_Width, h = Units_Height;
  detail::clear_to(lumq_preferences::MainWin_Back_Colour);
  gui::IGrColourN(lumq_preferences::MainWin_Text_Colour);
  gui::IGrCharJustify('C');
  gui::WGrTextFont(gui::FontCourier, gui::FontBold, 0.05, 0.07);
  gui::IGrCharOut(0.5 * w, 0.6 * h, lsu::trim(li::Program_Name));
  gui::WGrTextFont(gui::FontCourier, gui::FontBold + gui::FontItalic, 0.02, 0.04);
  gui::IGrCharOut(0.5 * w, 0.5 * h, lsu::trim(li::Start_Lines[0]));
  gui::IGrCharOut(0.5 * w, 0.45 * h, lsu::trim(li::Start_Lines[1]));
  gui::WGrTextFont(gui::FontCourier, gui::FontBold, 0.015, 0.03);
  gui::IGrCharOut(0.5 * w, 0.2 * h, lsu::trim(li::Version_Text) + "  " + lsu::trim(li::Date_Text));
  gui::WGrTextFont(gui::FontCourier, 0);
  detail::show_plot_bitmap();
}

void Plot_Program_Label() { program_label(); }

void Print_Plot() {
  // The options dialog may change the name through the pointer, so the text is given a width of
  // 250 beforehand. If it comes back blank, nothing is printed.
  std::string filename = lsu::fit_width("filename.ps", 250);
  const std::string os = lsu::trim(li::OS_Code);
  if (os == "LINU" || os == "MACO") {
    gui::IGrHardCopySelect(1, gui::HcPostScript);
    gui::WHardcopyOptions(0, &filename);
    if (lsu::is_blank(filename)) {
      latx_gui_messages::Error_Message("Incorrect Filename");
      return;
    }
  } else if (os == "WIND") {
    gui::IGrHardCopySelect(1, gui::HcPrinter);
    gui::WHardcopyOptions(0);
  } else {
    latx_gui_messages::Error_Message("Error detecting the Operating System");
    return;
  }
  // The result is dropped on purpose: an error left by earlier calls should not be taken for one
  // of the print when it is tested below.
  gui::WKitLastError();
  gui::IGrHardCopy(" ");
  // The graph is drawn anew between the opening and closing hard-copy calls instead of copying the
  // stored bitmap, and the label must follow it to lie on top.
  draw_mode();
  program_label();
  gui::IGrHardCopy("S");
  if (gui::WKitLastError() == gui::ErrNoFile)
    latx_gui_messages::Error_Message(lumq_checked_write::failure(lsu::trim(filename), gui::WHardcopyFailure()));
}

}  // namespace lumq_graphics
