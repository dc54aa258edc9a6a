// The overlays of the calculation sub-modes, the profile-fitting overlay, the
// reflection highlights and the label boxes, drawn on the current target over
// the picture of the graph.
#include <algorithm>
#include <string>

#include "gui_kit.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_graphics_internal.h"
#include "lumq_main_state.h"
#include "lumq_profiles.h"

namespace lumq_graphics {

namespace lcs = lumq_calc_state;
namespace lgl = lumq_graph_limits;
namespace lpr = lumq_profiles;

namespace {

// Packs the channels with red in the lowest byte: rgb(0, 128, 0) gives 32768 and rgb(0, 0, 200)
// gives 13107200. Each channel must stay within 0 to 255, or it carries into the next one.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Puts back line width 1, the whole area and the window's units.
void end_overlay() {
  gui::IGrLineWidth(1);
  detail::whole_area();
}

// Leaves the fill pattern solid and the colour changed, so a caller sets its own colour again
// before it joins further lines.
void filled_ellipse(float x, float y, float radius, int colour) {
  gui::IGrFillPattern(gui::FillSolid);
  gui::IGrColourN(colour);
  gui::IGrEllipse(x, y, radius, 0.75);
}

// A dark blue dot with an olive ring.
void double_marker(float x, float y, float r) {
  // The larger olive ellipse goes first; in the other order it would cover the blue one. A ring of
  // 0.2 r stays visible.
  filled_ellipse(x, y, 1.2f * r, rgb(128, 128, 0));
  filled_ellipse(x, y, r, rgb(0, 0, 200));
}

}  // namespace

// Each case asks for enough data first; the background needs two points because its line joins
// neighbours. Case 1 returns at once, since the fit overlay puts the area back itself, while cases
// 2 to 4 reach end_overlay even when nothing was drawn.
void Draw_Calc_Overlay() {
  const float xmin = lgl::Graph_XMin, xmax = lgl::Graph_XMax, ymin = lgl::Graph_YMin, ymax = lgl::Graph_YMax;
  switch (lumq_graph_modes::Calc_Submode) {
    case 1:
      if (!lcs::Fit_Result_Shown) Plot_Fit_Overlay(xmin, xmax, ymin, ymax);
      return;
    case 2:
      if (lcs::NPeaks >= 1) Draw_Peak_Marks(xmin, xmax, ymin, ymax);
      break;
    case 3:
      if (lcs::NBack_Points >= 2) Draw_Background_Points(xmin, xmax, ymin, ymax);
      break;
    case 4:
      if (lcs::HKLGen_Count >= 1) Draw_HKLGen_Marks(xmin, xmax, ymin, ymax);
      break;
    default:
      return;
  }
  end_overlay();
}

// plot_frame makes the graph limits the units, so positions and intensities are passed as they
// are. Each mark rises from the lower limit to the peak's intensity.
void Draw_Peak_Marks(float xmin, float xmax, float ymin, float ymax) {
  detail::plot_frame(xmin, xmax, ymin, ymax);
  gui::IGrColourN(rgb(0, 0, 0));
  gui::IGrLineWidth(2);
  for (int i = 1; i <= lcs::NPeaks; ++i) gui::IGrJoin(lcs::Peaks(i).Pos, ymin, lcs::Peaks(i).Pos, lcs::Peaks(i).Int);
  end_overlay();
}

void Draw_HKLGen_Marks(float xmin, float xmax, float ymin, float ymax) {
  detail::plot_frame(xmin, xmax, ymin, ymax);
  gui::IGrColourN(rgb(0, 128, 0));
  gui::IGrLineWidth(1);
  // The count is held separately from the list, so the loop is cut at the stored reflections.
  const int n = std::min(lcs::HKLGen_Count, static_cast<int>(lcs::HKLGen_Refl.size()));
  for (int i = 1; i <= n; ++i) gui::IGrJoin(lcs::HKLGen_Refl(i).X, ymin, lcs::HKLGen_Refl(i).X, lcs::HKLGen_Refl(i).Y);
  end_overlay();
}

void Draw_Background_Points(float xmin, float xmax, float ymin, float ymax) {
  // The radius follows the visible X range, so a marker keeps its share of the frame when the
  // range changes: 10 to 50 gives 0.2.
  const float r = 0.005f * (xmax - xmin);
  detail::plot_frame(xmin, xmax, ymin, ymax);
  gui::IGrColourN(rgb(0, 0, 255));
  gui::IGrLineWidth(2);
  for (int i = 2; i <= lcs::NBack_Points; ++i)
    gui::IGrJoin(lcs::Back_Points(i).X, lcs::Back_Points(i).Y, lcs::Back_Points(i - 1).X, lcs::Back_Points(i - 1).Y);
  // The markers need their own loop after the lines, so that they lie on top of the joints.
  for (int i = 1; i <= lcs::NBack_Points; ++i) Draw_Background_Marker(lcs::Back_Points(i).X, lcs::Back_Points(i).Y, r);
  end_overlay();
}

// Sets neither area nor units: the caller must have the plot units in force, and r counts in units
// of X.
void Draw_Background_Marker(float x, float y, float r) { double_marker(x, y, r); }

void Plot_Fit_Overlay(float xmin, float xmax, float ymin, float ymax) {
  detail::plot_frame(xmin, xmax, ymin, ymax);
  const float r = 0.003f * (xmax - xmin);
  const lcs::Fit_Range_Type& range = lcs::Fit_Range;
  // The straight line through the two ends of the range, used below only when both are set. Ends
  // (10, 100) and (20, 200) give slope 10 and intercept 0, so the line under a peak at 15 is at
  // 150.
  const float slope = (range.Y2 - range.Y1) / (range.X2 - range.X1);
  const float intercept = range.Y1 - range.X1 * slope;
  gui::IGrColourN(rgb(0, 0, 255));
  gui::IGrFillPattern(gui::FillSolid);
  if (range.On1) {
    double_marker(range.X1, range.Y1, r);
    if (range.On2) {
      gui::IGrColour("Black");
      gui::IGrLineWidth(1);
      for (int i = 1; i <= lcs::NBack_Points; ++i) double_marker(lcs::Back_Points(i).X, lcs::Back_Points(i).Y, r);
      for (int i = 1; i < lcs::NBack_Points; ++i)
        gui::IGrJoin(lcs::Back_Points(i).X, lcs::Back_Points(i).Y, lcs::Back_Points(i + 1).X, lcs::Back_Points(i + 1).Y);
      // The table is read up to its first entry without Pos_Free; entries after such a gap are not
      // drawn.
      for (int j = 1; j <= lcs::Max_Table && lcs::Fit_Peaks(j).Pos_Free; ++j) {
        const lcs::Fit_Peak_Type& peak = lcs::Fit_Peaks(j);
        double_marker(peak.Pos, peak.Int, r);
        gui::IGrColourN(rgb(0, 0, 255));
        gui::IGrLineWidth(1);
        gui::IGrJoin(peak.Pos, peak.Int, peak.Pos, slope * peak.Pos + intercept);
        if (!peak.Fwhm_Free) continue;
        // The half-height point reflected about the peak position, so that the joining line spans
        // the full width: Pos 30 and X_Half 30.5 give 29.5.
        const float mirror = 2.0f * peak.Pos - peak.X_Half;
        double_marker(peak.X_Half, peak.Y_Half, r);
        double_marker(mirror, peak.Y_Half, r);
        gui::IGrColourN(rgb(0, 0, 255));
        gui::IGrLineWidth(1);
        gui::IGrJoin(peak.X_Half, peak.Y_Half, mirror, peak.Y_Half);
      }
    }
  }
  gui::IGrFillPattern(gui::FillOutline);
  detail::whole_area();
}

// The list holds reflection numbers counted from 1. Numbers outside the loaded reflections are
// skipped, and count is cut to the length of the list.
void Highlight_Prf_Reflections(int count, std::span<const int> list) {
  if (count < 1 || !lpr::prf_loaded) return;
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(lpr::prf_index);
  gui::IGrSelect(gui::DrawWin, lumq_main_state::Root_Window);
  gui::IGrColourN(rgb(255, 0, 0));
  gui::IGrLineWidth(3);
  detail::plot_frame(lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
  for (int k = 0; k < count && k < static_cast<int>(list.size()); ++k) {
    const int j = list[static_cast<std::size_t>(k)];
    if (j < 1 || j > r.nref) continue;
    const int p = r.ref_phase(j);
    // The tick rows are indexed by phase, so a phase beyond their number has no row to highlight.
    if (p < 1 || p > lgl::Max_Tick_Phases) continue;
    // Tick_Upper and Tick_Lower are offsets from Diff_Base, which must be added to get plot units.
    gui::IGrJoin(r.ref_pos(j), lgl::Diff_Base + lgl::Tick_Upper(p), r.ref_pos(j), lgl::Diff_Base + lgl::Tick_Lower(p));
  }
  end_overlay();
}

// Needs no loaded refinement result: the numbers index the generated list directly, and each line
// runs from the lower limit to the reflection's Y.
void Highlight_HKLGen_Reflections(int count, std::span<const int> list) {
  if (count < 1) return;
  gui::IGrSelect(gui::DrawWin, lumq_main_state::Root_Window);
  gui::IGrColourN(rgb(255, 0, 255));
  gui::IGrLineWidth(3);
  detail::plot_frame(lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
  for (int k = 0; k < count && k < static_cast<int>(list.size()); ++k) {
    const int j = list[static_cast<std::size_t>(k)];
    if (j < 1 || j > static_cast<int>(lcs::HKLGen_Refl.size())) continue;
    gui::IGrJoin(lcs::HKLGen_Refl(j).X, lgl::Graph_YMin, lcs::HKLGen_Refl(j).X, lcs::HKLGen_Refl(j).Y);
  }
  end_overlay();
}

namespace {

// A box from the point (x, y) of the current plot units, gx_width graphics units wide and 20 a
// line high, with the texts (line 1 the lowest) in the text units of the box.
void label_box(float x, float y, int count, double gx_width, int text_width, std::span<const std::string> texts) {
  if (count < 1) return;
  double gx0 = 0.0, gy0 = 0.0;
  // The point must be converted while the plot units are in force; whole_area below replaces them.
  gui::IPgUnitsToGrUnits(x, y, gx0, gy0);
  const double gx1 = gx0 + gx_width, gy1 = gy0 + 20.0 * count;
  detail::whole_area();
  detail::fill_rectangle(gx0, gy0, gx1, gy1, rgb(220, 220, 220));
  gui::IGrColourN(rgb(0, 0, 0));
  gui::IGrJoin(gx0, gy0, gx1, gy0);
  gui::IGrJoin(gx1, gy0, gx1, gy1);
  gui::IGrColourN(rgb(255, 255, 255));
  gui::IGrJoin(gx0, gy0, gx0, gy1);
  gui::IGrJoin(gx0, gy1, gx1, gy1);
  const double w = Units_Width - Units_X0, h = Units_Height - Units_Y0;
  gui::IGrArea(gx0 / w, gy0 / h, gx1 / w, gy1 / h);
  // One vertical unit per text line, so that line i is centred at i - 0.5 whatever the height of
  // the box.
  gui::IGrUnits(0.0, 0.0, text_width, count);
  gui::IGrColour("Black");
  gui::IGrCharJustify('L');
  // Characters 0.007 by 0.015 of the window, as fractions of the box the text is written in; no
  // wider than a line of text_width characters fits the box, no higher than a line of it.
  const double char_width = std::min(0.007 * w, gx_width / (text_width + 1.0));
  // A line is 20 units high and a character at most 16 of them. With h = 800 the height is 12,
  // which in a box of three lines is 12 / 60 = 0.2.
  const double char_height = std::min(0.015 * h, 16.0);
  gui::WGrTextFont(gui::FontCourier, 0, char_width / gx_width, char_height / (20.0 * count));
  for (int i = 1; i <= count && i <= static_cast<int>(texts.size()); ++i)
    gui::IGrCharOut(0.5, i - 0.5, texts[static_cast<std::size_t>(i - 1)]);
  detail::whole_area();
}

}  // namespace

// Allows 6 graphics units per character, so a width of 30 makes a box 180 units wide.
void Draw_Label_Box(float x, float y, int count, int width, std::span<const std::string> texts) {
  label_box(x, y, count, 6.0 * width, width, texts);
}

void Draw_Prf_Label_Box(float x, float y, int count, std::span<const int> list) {
  if (!lpr::prf_loaded) return;
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(lpr::prf_index);
  std::vector<std::string> texts;
  for (int k = 0; k < count && k < static_cast<int>(list.size()); ++k) {
    const int j = list[static_cast<std::size_t>(k)];
    // An invalid number becomes an empty line instead of being dropped, so the rows stay in step
    // with the list.
    texts.push_back(j >= 1 && j <= r.nref ? r.ref_label(j) : std::string());
  }
  label_box(x, y, static_cast<int>(texts.size()), 160.0, 30, texts);
}

}  // namespace lumq_graphics
