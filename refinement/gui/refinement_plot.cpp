/*
 * Draws the observed and calculated pattern, their difference, the reflection ticks and the
 * excluded regions of the plotted pattern. Refresh_Pattern_Plot is the entry during a run: it
 * computes the limits and sets the plot area on its first call or on request, then draws when the
 * cycle is positive. The limits, the margin and the window and bitmap handles are shared variables
 * of the namespace, so Compute_Plot_Limits has to run before Set_Plot_Area, and both before
 * Draw_Pattern_Plot. The data are read straight from the work arrays, whose indices start at 1.
 */
#include "refinement_plot.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "control_model.h"
#include "gui_kit.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "profile_background.h"
#include "reflection_lists.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace refinement_plot {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace lsu = latx_string_utilities;

// The limits start inverted, low above high, so that the first point scanned replaces both.
constexpr float Start_Low = 1.0e10f;
constexpr float Start_High = -1.0e10f;
constexpr float Deg_Per_Rad = 57.2958f;
constexpr int Slot_Zero_ph = 95, Slot_SyCos_ph = 96, Slot_SySin_ph = 97;  // the phase's own 2theta shifts

const int Red = gui::WRGB(255, 0, 0);
const int Black = gui::WRGB(0, 0, 0);
const int Blue = gui::WRGB(0, 0, 255);
const int Green = gui::WRGB(0, 128, 0);
const int White = gui::WRGB(255, 255, 255);

int plotted() { return cm::Job_Options.Plot_Pattern; }

// Powder data, as opposed to integrated intensities.
bool powder(int p) { return cm::Job_Options.Cry < 1 && !run_files::Hkl_From_Data_File(p); }

// Pattern p has a column in the work array (which the first run allocates).
template <class T>
bool in_arrays(const latx::barray2<T>& a, int p) {
  // The second index is the pattern. The allocation test comes first, because the bounds mean
  // nothing before it.
  return a.allocated() && a.extent(1) > 0 && p >= a.lbound(2) && p <= a.ubound(2);
}

// The points of pattern p that the work arrays hold.
int points(int p) { return in_arrays(wa::TXV, p) ? std::clamp(cm::Patterns(p).NPTS, 0, wa::TXV.extent(1)) : 0; }

// With n = 0 the array may be unallocated, so a(1, p) is not touched then. The span relies on the
// first index running through adjacent memory.
std::span<const float> column(const latx::barray2<float>& a, int p, int n) {
  return n > 0 ? std::span<const float>(&a(1, p), static_cast<std::size_t>(n)) : std::span<const float>();
}

// Both ends belong to the region. Nex is capped at the size of the region table, here and in the
// other loops over regions.
bool excluded(const cm::Pattern_Type& pat, float x) {
  for (int m = 1; m <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions); ++m)
    if (pat.Excl_Low(m) <= x && x <= pat.Excl_High(m)) return true;
  return false;
}

// Takes the limits from the points inside the pattern's plot window, then moves the x limits out
// of excluded regions. The lowest intensity counts excluded points too, the highest leaves them
// out, so a strong peak in an excluded region does not flatten the rest.
void powder_limits(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int n = points(p);
  const std::span<const float> x = column(wa::TXV, p, n);
  Plot_Xmin = Plot_Ymin = Start_Low;
  Plot_Xmax = Plot_Ymax = Start_High;
  const int i1 = latx_math_general::locate_r(x, n, pat.Plot_Window_Min);
  const int i2 = latx_math_general::locate_r(x, n, pat.Plot_Window_Max);
  for (int i = std::max(i1, 1); i <= i2; ++i) {
    Plot_Xmin = std::min(Plot_Xmin, wa::TXV(i, p));
    Plot_Xmax = std::max(Plot_Xmax, wa::TXV(i, p));
    Plot_Ymin = std::min(Plot_Ymin, wa::Y(i, p));
  }
  // Negative intensities do not pull the axis below zero: a minimum of -5 becomes 0, one of 120
  // stays. The test skips this when no point was scanned and Plot_Ymin still holds its start
  // value.
  if (i2 >= std::max(i1, 1)) Plot_Ymin = std::max(Plot_Ymin, 0.0f);
  for (int m = 1; m <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions); ++m) {
    const float a = pat.Excl_Low(m), b = pat.Excl_High(m);
    // With a lower limit of 10 and a region from 8 to 12, the plot starts at 12; an upper limit
    // inside a region falls back to the region's start in the same way.
    if (a <= Plot_Xmin && Plot_Xmin < b) Plot_Xmin = b;
    if (a <= Plot_Xmax && Plot_Xmax <= b) Plot_Xmax = a;
  }
  Plot_Xmin = std::max(Plot_Xmin, pat.Plot_Window_Min);
  Plot_Xmax = std::min(Plot_Xmax, pat.Plot_Window_Max);
  for (int i = std::max(i1, 1); i <= i2; ++i)
    if (!excluded(pat, wa::TXV(i, p))) Plot_Ymax = std::max(Plot_Ymax, wa::Y(i, p));
}

// Integrated intensities use the whole data set, without plot window or excluded regions, and
// their y axis starts at zero.
void intensity_limits(int p) {
  const int n = points(p);
  Plot_Xmin = Start_Low;
  Plot_Xmax = Plot_Ymax = Start_High;
  for (int i = 1; i <= n; ++i) {
    Plot_Xmin = std::min(Plot_Xmin, wa::TXV(i, p));
    Plot_Xmax = std::max(Plot_Xmax, wa::TXV(i, p));
    Plot_Ymax = std::max(Plot_Ymax, wa::Y(i, p));
  }
  // Keeps the first and last markers off the frame.
  Plot_Xmin -= 0.02f;
  Plot_Xmax += 0.02f;
  Plot_Ymin = 0.0f;
}

// The level of the difference curve's zero.
float difference_zero() { return Plot_Ymin - 2.0f * Plot_Margin; }

// Graphics units of a point in data units.
void to_graphics(double x, double y, double& gx, double& gy) { gui::IPgUnitsToGrUnits(x, y, gx, gy); }

// The IGr calls take graphics units, so both ends are converted with the units that Set_Plot_Area
// gave to IPgUnits.
void line(double x1, double y1, double x2, double y2) {
  double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
  to_graphics(x1, y1, gx1, gy1);
  to_graphics(x2, y2, gx2, gy2);
  gui::IGrMoveTo(gx1, gy1);
  gui::IGrLineTo(gx2, gy2);
}

void markers(std::span<const float> x, std::span<const float> y, int colour) {
  gui::IPgNewPlot(gui::PgXYMarkers, 1, static_cast<int>(x.size()));
  gui::IPgStyle(1, -1, 0, 0, colour, colour);
  gui::IPgMarker(1, gui::MarkerCircle);
  gui::IPgXYPairs(x, y);
}

void curve(std::span<const float> x, std::span<const float> y, int colour) {
  gui::IPgNewPlot(gui::PgXYLines, 1, static_cast<int>(x.size()));
  gui::IPgStyle(1, gui::LineSolid, 0, 0, colour);
  gui::IPgXYPairs(x, y);
}

// Points of integrated intensities: the calculated values and the difference.
void draw_points(int p, std::span<const float> x) {
  const int n = static_cast<int>(x.size());
  std::vector<float> yc(x.size()), d(x.size());
  for (int i = 1; i <= n; ++i) {
    yc[i - 1] = wa::YC(i, p);
    // Shifted down to its own base line: observed 50 and calculated 45 give a point 5 above
    // difference_zero().
    d[i - 1] = wa::Y(i, p) - wa::YC(i, p) + difference_zero();
  }
  markers(x, yc, Black);
  markers(x, d, Blue);
  gui::IGrColourN(Blue);
  line(Plot_Xmin, difference_zero(), Plot_Xmax, difference_zero());
}

// The calculated curve, with the background during a run, and the difference below.
void draw_curves(int p, std::span<const float> x, bool stored) {
  const int n = static_cast<int>(x.size());
  const bool background = (powder(p) && cm::Patterns(p).Ipr >= 0) || cm::Job_Options.Cry == 0;
  std::vector<float> c(x.size()), d(x.size());
  for (int i = 1; i <= n; ++i) {
    // During a run the background is added to YC here; for a stored pattern YC is drawn as it
    // stands. With Y = 120, YC = 70 and a background of 30, the curve is at 100 and the difference
    // 20 above its zero.
    const float b = background && !stored ? profile_background::Background_At_Point(i, p) : 0.0f;
    c[i - 1] = wa::YC(i, p) + b;
    d[i - 1] = wa::Y(i, p) + difference_zero() - c[i - 1];
  }
  curve(x, c, Black);
  curve(x, d, Blue);
}

// The shift of a reflection's tick from its stored position, besides Zero.
float tick_shift(int p, int ph, int k) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const float pos = wa::REFS(k, 2, p);
  const float d = wa::REFS(k, 4, p);
  switch (pat.Uni) {
    case 0: {
      const auto& par = cm::Phase_Patterns(ph, p).Prof_Par;
      // The cosine term of the displacement form goes with cos(2theta), as in the profile calculation.
      const float c = pat.Shift_Form_Flag ? std::cos(pos / Deg_Per_Rad) : std::cos(0.5f * pos / Deg_Per_Rad);
      return par(Slot_Zero_ph) + (pat.Glb_Par(2) + par(Slot_SyCos_ph)) * c +
             (pat.Glb_Par(3) + par(Slot_SySin_ph)) * std::sin(pos / Deg_Per_Rad);
    }
    // For Npr 10 the result cancels the Glb_Par(1) that draw_ticks adds, so the tick stands at the
    // stored position.
    case 1: return cm::Phase_Patterns(ph, p).Npr == 10 ? -pat.Glb_Par(1) : pat.Dtt2_Eff * d * d;
    case 2: return pat.Dtt2_Eff / (d * d);
    default: return 0.0f;
  }
}

// One row of ticks per phase below Plot_Ymin, half overlapping the next row.
void draw_ticks(int p) {
  // Sums the reflections over the phase slots, a negative Nref counting as none, and caps the sum
  // at what IREFS holds for a pattern.
  int count = 0;
  for (int ph = 1; ph <= run_dimensions::NPHT; ++ph) count += std::max(cm::Phase_Patterns(ph, p).Nref, 0);
  count = in_arrays(wa::IREFS, p) ? std::min(count, wa::IREFS.extent(1)) : 0;
  // With up to three phases the row step is a quarter of the margin: phase 1 spans 1 to 3 steps
  // below Plot_Ymin, phase 2 spans 2 to 4. More phases make the step smaller, which keeps the rows
  // above the difference curve's zero, two margins down.
  const float h = Plot_Margin / static_cast<float>(std::max(4, cm::Job_Options.Nph + 1));
  gui::IGrColourN(Green);
  for (int k = 1; k <= count; ++k) {
    const int ph = reflection_lists::Reflection_Phase(wa::IREFS(k, p));
    const float pos = wa::REFS(k, 2, p);
    // The stored position, not the shifted one, decides whether a tick is drawn. The phase is
    // checked before it is used as an index in tick_shift.
    if (!(Plot_Xmin < pos && pos < Plot_Xmax) || ph < 1 || ph > run_dimensions::NPHT) continue;
    const float x = pos + cm::Patterns(p).Glb_Par(1) + tick_shift(p, ph, k);
    line(x, Plot_Ymin - static_cast<float>(ph) * h, x, Plot_Ymin - static_cast<float>(ph + 2) * h);
  }
}

// White bands over the excluded regions inside the frame.
void draw_excluded(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  gui::IGrColourN(White);
  gui::IGrFillPattern(gui::FillSolid);
  for (int m = 1; m <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions); ++m) {
    // Clipped to the frame: for a plot from 10 to 100, a region from 5 to 12 gives a band from 10
    // to 12. One from 1 to 5 ends up with x2 = 5, below Plot_Xmin, and is skipped.
    const float x1 = std::max(pat.Excl_Low(m), Plot_Xmin), x2 = std::min(pat.Excl_High(m), Plot_Xmax);
    if (!(Plot_Xmin < x2 && x1 < Plot_Xmax)) continue;
    double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    to_graphics(x1, Plot_Ymin - 3.0f * Plot_Margin, gx1, gy1);
    to_graphics(x2, Plot_Ymax + Plot_Margin, gx2, gy2);
    gui::IGrRectangle(gx1, gy1, gx2, gy2);
  }
  // The fill pattern is kit state that outlasts this function, so it is set back for later
  // drawing.
  gui::IGrFillPattern(gui::FillOutline);
}

// The x axis is named by the pattern's Uni for powder data or a negative Ipr, otherwise as
// sin(Theta)/Lambda. An unknown Uni leaves both titles empty and sets no label.
void draw_titles(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  std::string x_title, y_title;
  if (powder(p) || pat.Ipr < 0) {
    switch (pat.Uni) {
      case 0: x_title = "2Theta", y_title = "Intensity (arb. units)"; break;
      case 1: x_title = "TOF (usec)", y_title = "Intensity (arb. units)"; break;
      case 2: x_title = "Energy (KeV)", y_title = " "; break;
      default: break;
    }
  } else {
    x_title = "sin(Theta)/Lambda", y_title = "Intensity (arb. units)";
  }
  if (!x_title.empty()) gui::IPgXLabel(x_title, 'R');
  if (!y_title.empty()) gui::IPgYLabel(y_title, "9");
}

void draw_legend(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const std::string file = lsu::trim(lsu::adjustl(run_files::Data_File_Name(p))) +
                           lsu::trim(lsu::adjustl(run_files::Data_File_Ext(p)));
  const float chi2 = lsq_state::Stats_All(p).Pattern_Chi2;
  std::string legend;
  if (cm::Job_Options.Cry == 3)
    legend = runtime_format::format_line("(a,i10,11x,a)", "Function evaluations: ", Current_Cycle, file);
  else if (pat.Temp <= 1.0e-6f)
    legend = runtime_format::format_line("(a,i3,a,g10.3,a)", "Cycle:", Current_Cycle, "     Chi2:", chi2, file);
  else
    legend = runtime_format::format_line("(a,f8.2,a,i3,a,g10.3,a)", "Temperature: ", pat.Temp, "    Cycle:",
                                         Current_Cycle, "     Chi2:", chi2, file);
  // Plot_Legend keeps its length, as the new text is fitted to the current one; the title gets it
  // without the trailing blanks.
  Plot_Legend = lsu::fit_width(legend, Plot_Legend.size());
  gui::IPgTitle(lsu::trim(Plot_Legend), 'R');
}

}  // namespace

// Between requests the limits stay as they are from cycle to cycle, so the view does not jump
// while the fit changes.
void Refresh_Pattern_Plot(int cycle) {
  if (!Plot_Initialised) {
    Compute_Plot_Limits();
    Set_Plot_Area();
    Plot_Initialised = true;
  } else if (New_Limits_Requested) {
    Compute_Plot_Limits();
    Set_Plot_Area();
    New_Limits_Requested = false;
  }
  // A cycle of 0 or less prepares the limits and the area without drawing.
  if (cycle <= 0) return;
  Current_Cycle = cycle;
  Draw_Pattern_Plot();
}

void Compute_Plot_Limits() {
  const int p = plotted();
  if (powder(p))
    powder_limits(p);
  else
    intensity_limits(p);
  // Comes last, as it needs both y limits. For 0 to 1000 the margin is 80, the axis runs from -240
  // to 1080 and the difference curve's zero lies at -160.
  Plot_Margin = 0.08f * (Plot_Ymax - Plot_Ymin);
}

void Set_Plot_Area() {
  if (Plot_Window <= 0) return;
  gui::IGrSelect(gui::DrawWin, Plot_Window);
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
  gui::IGrColourModel(gui::ColourRgb);
  gui::IGrAreaClear();
  gui::IPgArea(0.15, 0.15, 0.85, 0.85);
  gui::IPgOption("P");
  // Three margins below the data make room for the ticks and the difference curve, one above keeps
  // the highest point off the frame.
  gui::IPgUnits(Plot_Xmin, Plot_Ymin - 3.0f * Plot_Margin, Plot_Xmax, Plot_Ymax + Plot_Margin);
}

// Draws into a bitmap and copies it to the window at the end, so the window does not show a
// half-drawn plot.
void Draw_Pattern_Plot(bool stored) {
  if (Plot_Window <= 0) return;
  const int p = plotted();
  const int n = points(p);
  gui::IGrSelect(gui::DrawWin, Plot_Window);
  // The bitmap of the previous drawing is kept until here and has to go before its handle is
  // overwritten.
  if (Plot_Bitmap > 0) gui::WBitmapDestroy(Plot_Bitmap);
  // The size is asked of the selected target, so the window must still be selected at this point.
  gui::WBitmapCreate(Plot_Bitmap, gui::InfoGraphicsTarget(1), gui::InfoGraphicsTarget(2));
  gui::IGrSelect(gui::DrawBitmap, Plot_Bitmap);
  gui::IGrAreaClear();
  gui::IGrCharSize(0.004, 0.005);

  const std::span<const float> x = column(wa::TXV, p, n);
  gui::WGrTextFont(gui::FontHelvetica, 0, 0.006, 0.006);
  markers(x, column(wa::Y, p, n), Red);
  const bool point_mode = !powder(p) && cm::Patterns(p).Ipr >= 0;
  if (point_mode) {
    draw_points(p, x);
  } else {
    draw_curves(p, x, stored);
    if (cm::Patterns(p).Ipr >= 0 || cm::Job_Options.Cry == 0) {
      draw_ticks(p);
      // Follows the curves and ticks, which the white bands have to cover, and precedes the
      // border, which they would otherwise paint over.
      draw_excluded(p);
    }
  }

  gui::IGrColourN(Black);
  gui::IPgBorder();
  gui::IGrCharSize(0.013333, 0.04);
  gui::IPgAxisCrossing(1, Plot_Ymin - 3.0f * Plot_Margin);
  gui::IPgXScale("TN");
  gui::IPgYScale("TN");
  draw_titles(p);
  draw_legend(p);

  // Back to the window, or the bitmap would be the target of its own copy.
  gui::IGrSelect(gui::DrawWin, Plot_Window);
  gui::WBitmapPut(Plot_Bitmap, 0, 0);
}

}  // namespace refinement_plot
