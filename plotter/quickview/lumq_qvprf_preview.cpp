// The pictures of the Quick View window: the introduction screen and the
// preview of the profile on show.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_win_qvprf.h"

namespace lumq_win_qvprf {

namespace lsu = latx_string_utilities;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;
namespace lpr = lumq_profiles;
using lumq_preferences::Prefs;

namespace {

// Packs a colour with red in the lowest byte, so that rgb(0, 128, 0) is 32768; clear_to takes it
// apart again.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr int circle = 221;

// A new picture of the window's size as the drawing target.
void new_bitmap() {
  // The window is selected first because its size is read from the current target. Drawing then
  // goes to the bitmap until show_bitmap is called.
  gui::IGrSelect(gui::DrawWin, lms::Qvprf_Window);
  const int width = gui::InfoGraphicsTarget(1), height = gui::InfoGraphicsTarget(2);
  gui::WBitmapDestroy(lms::Qvprf_Bitmap);
  gui::WBitmapCreate(lms::Qvprf_Bitmap, width, height);
  gui::IGrSelect(gui::DrawBitmap, lms::Qvprf_Bitmap);
}

// Copies the finished picture to the window in one step and leaves the window as the drawing
// target.
void show_bitmap() {
  gui::IGrSelect(gui::DrawWin, lms::Qvprf_Window);
  gui::WBitmapPut(lms::Qvprf_Bitmap, 0, 0);
}

void clear_to(int colour) {
  gui::IGrPaletteRGB(0, colour % 256, (colour / 256) % 256, (colour / 65536) % 256);
  gui::IGrAreaClear();
}

// The limits come in as x pair and y pair, but IGrUnits wants the lower corner and then the upper
// one. Callers go back with Window_Units when they are done.
void plot_units(float xmin, float xmax, float ymin, float ymax) {
  gui::IGrArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IGrUnits(xmin, ymin, xmax, ymax);
}

// A set of points as markers (and, unless only markers are wanted, joined by a line).
void curve(std::span<const float> x, std::span<const float> y, int colour, int marker_colour, int line_style, bool markers,
           bool line) {
  // The number of points is taken from x alone, so y must be at least as long.
  const int n = static_cast<int>(x.size());
  if (markers) {
    gui::WGrTextFont(gui::FontCourier, 0, 0.01, 0.01);
    gui::IPgNewPlot(gui::PgXYMarkers, 1, n);
    gui::IPgStyle(1, 0, gui::FillSolid, 0, colour, marker_colour);
    gui::IPgMarker(1, circle);
    gui::IPgXYPairs(x, y);
  }
  if (line) {
    gui::IPgNewPlot(gui::PgXYLines, 1, n);
    gui::IPgStyle(1, line_style, 0, 0, colour, marker_colour);
    gui::IGrLineWidth(1);
    gui::IPgXYPairs(x, y);
  }
}

// The axis labels of a scattering variable.
void axis_labels(const std::string& scat_var) {
  // A variable not listed here gets blank labels.
  std::string x_label = " ", y_label = " ";
  if (scat_var == "2theta") {
    x_label = "2Theta";
    y_label = "Intensity (arb. units)";
  } else if (scat_var == "TOF") {
    x_label = "TOF (usec)";
    y_label = "Intensity (arb. units)";
  } else if (scat_var == "mono") {
    x_label = "Intensity (arb. units)";
    y_label = "Fcalc. - Fobs.";
  }
  gui::IPgXLabel(x_label, 'R');
  gui::IPgYLabel(y_label, "9");
}

}  // namespace

void Draw_Qvprf_Intro() {
  new_bitmap();
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
  gui::IGrColourModel(gui::ColourRgb);
  clear_to(Prefs.Qvprf_Back_Colour);
  gui::IGrColour("Black");
  gui::IGrCharJustify('C');
  gui::WGrTextFont(gui::FontHelvetica, 0, 0.02, 0.05);
  gui::IGrCharOut(0.5, 0.5, "Select the directory to view");
  show_bitmap();
}

// The arguments are the two corners, not the x pair and y pair that Draw_Prf_Preview takes; mixing
// up the two orders would compile without a word.
void Draw_Qvprf_Excluded(float xmin, float ymin, float xmax, float ymax) {
  plot_units(xmin, xmax, ymin, ymax);
  if (Qvprf_Refl.nexcl > 0) {
    Prefs.Qvprf_Excl_Colour = Prefs.Qvprf_Plot_Colour;
    gui::IGrColourN(Prefs.Qvprf_Excl_Colour);
    // The regions are filled in the colour of the plot area and so cover what was drawn there
    // before. The call therefore has to come after the curves and reflection marks.
    gui::IGrFillPattern(gui::FillSolid);
    for (int j = 1; j <= Qvprf_Refl.nexcl; ++j)
      gui::IGrRectangle(Qvprf_Refl.excl_low(j), ymin, Qvprf_Refl.excl_high(j), ymax);
    // Back to outlines, or the frame that Draw_Prf_Preview draws next would be filled and hide the
    // picture.
    gui::IGrFillPattern(gui::FillOutline);
  }
  lgr::Window_Units();
}

void Draw_Prf_Preview(float xmin, float xmax, float ymin, float ymax) {
  gui::WMessageAccept(gui::MsgMouseMove, true);
  Drawn_Limits = {xmin, xmax, ymin, ymax};
  new_bitmap();
  const lpr::Diffraction_Pattern& p = Qvprf_Profile;
  const lpr::Profile_Refl_Type& r = Qvprf_Refl;
  // The base line of the difference curve, 14 % of the y range below the minimum. For y from 0 to
  // 1000 it is -140, and a point with y = 500 and ycalc = 480 is drawn at -120.
  const float f = p.ymin - 0.14f * (p.ymax - p.ymin);
  lgr::Window_Units();
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  clear_to(Prefs.Qvprf_Back_Colour);
  gui::IGrColourN(Prefs.Qvprf_Plot_Colour);
  gui::IGrFillPattern(gui::FillSolid);
  gui::IGrRectangle(lgr::Area_X1 * lgr::Units_Width, lgr::Area_Y1 * lgr::Units_Height, lgr::Area_X2 * lgr::Units_Width,
                    lgr::Area_Y2 * lgr::Units_Height);
  gui::IGrFillPattern(gui::FillOutline);
  // The IPg calls for curves and axes get their limits here, the IGr calls for marks and regions
  // in plot_units. Both must use the same limits, or the marks would not stand under their peaks.
  gui::IPgUnits(xmin, ymin, xmax, ymax);

  const bool mono = lsu::trim(r.kind) == "MONO";
  // The count is held to the shortest of the three arrays, so none is read past its end. An empty
  // ycalc gives n = 0 and leaves all three curves without points.
  const int n = std::clamp(p.npts, 0, static_cast<int>(std::min({p.x.size(), p.y.size(), p.ycalc.size()})));
  const auto x = lpr::points(p.x, n), y = lpr::points(p.y, n), ycalc = lpr::points(p.ycalc, n);
  gui::IGrCharSize(0.004, 0.005);
  const lumq_preferences::Profile_Style& observed = Prefs.Profile_Styles[0];
  // Integrated intensities are drawn as markers only. Otherwise the observed points get markers
  // and a line, the calculated and difference curves a line alone.
  curve(x, y, observed.Line_Colour, observed.Marker_Colour, 0, true, !mono);
  const int calculated = Prefs.Prf_Ycalc.Colour;
  curve(x, ycalc, calculated, calculated, Prefs.Prf_Ycalc.Line_Style, mono, !mono);
  std::vector<float> difference(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) difference[static_cast<std::size_t>(i - 1)] = f + p.y(i) - p.ycalc(i);
  const int difference_colour = mono ? Prefs.Prf_Ydif.Colour : rgb(0, 0, 255);
  curve(x, difference, difference_colour, difference_colour, 0, mono, !mono);

  plot_units(xmin, xmax, ymin, ymax);
  gui::IGrColourN(rgb(0, 128, 0));
  gui::IGrLineWidth(1);
  for (int i = 1; i <= r.nref; ++i) {
    const float position = r.ref_pos(i);
    // Each phase has its own row of marks, as fractions of f. With f = -140, phase 1 runs from -42
    // to -53.9 and phase 2 from -56 to -67.9.
    const float b = 0.3f + 0.1f * static_cast<float>(r.ref_phase(i) - 1);
    const float top = b * f;
    float bottom = (b + 0.085f) * f;
    // Written as a negation so that a position that is not a number is skipped too.
    if (!(xmin < position && position < xmax) || !(top > ymin)) continue;
    if (bottom <= ymin) bottom = (b + 0.085f) * ymin;
    gui::IGrJoin(position, top, position, bottom);
  }
  lgr::Window_Units();
  if (Prefs.Qvprf_Mask_Excluded) Draw_Qvprf_Excluded(xmin, ymin, xmax, ymax);

  // The frame, title and axes come after the excluded regions so that these cannot paint over
  // them.
  gui::IGrColour("Black");
  gui::IGrLineWidth(1);
  gui::IGrRectangle(lgr::Area_X1 * lgr::Units_Width, lgr::Area_Y1 * lgr::Units_Height, lgr::Area_X2 * lgr::Units_Width,
                    lgr::Area_Y2 * lgr::Units_Height);
  const lumq_preferences::Text_Style& title = Prefs.G2D_Title;
  gui::IGrColourN(title.Colour);
  gui::WGrTextFont(lgr::Font_Number(title.Font), 0, 0.013333, 0.04);
  gui::IPgTitle(lsu::trim(p.title), 'C');
  gui::IGrColourN(Prefs.G2D_Label_X.Colour);
  gui::WGrTextFont(lgr::Font_Number(Prefs.G2D_Scale_X.Font), lgr::Style_Flags(Prefs.G2D_Scale_X.Style), 0.013333, 0.04);
  gui::IPgAxisCrossing(1, std::nullopt);
  gui::IPgAxisCrossing(2, std::nullopt);
  gui::IPgXScaleAngle(0.0);
  gui::IPgYScaleAngle(0.0);
  gui::IPgXScale("TN");
  gui::IPgYScale("TN");
  axis_labels(lsu::trim(p.scat_var));
  // The window is touched only now, when the whole picture is ready.
  show_bitmap();
}

}  // namespace lumq_win_qvprf
