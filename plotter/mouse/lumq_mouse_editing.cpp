// The clicks of the calculation mode: the fitting range and the fit peaks, the
// detected peaks and the background points.
#include <cmath>
#include <vector>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_mouse_internal.h"
#include "lumq_mousebehavior.h"
#include "lumq_profiles.h"

namespace lumq_mousebehavior {

namespace lcs = lumq_calc_state;
namespace lgl = lumq_graph_limits;
namespace lpr = lumq_profiles;
using latx_gui_messages::Error_Message;

namespace {

// Removes record j of a table of count records; those behind it move forward.
template <class Record>
void remove_record(latx::barray1<Record>& table, int& count, int j) {
  // The loop stops at count - 1, so table(k + 1) never reads past the last record in use. With
  // count 3 and j 1, records 2 and 3 move to 1 and 2, and with j equal to count nothing moves.
  for (int k = j; k < count; ++k) table(k) = table(k + 1);
  // The vacated slot goes back to default values because a later addition may fill just part of
  // it: a time-of-flight fit peak sets neither a width nor a half-height point.
  table(count) = Record{};
  --count;
}

}  // namespace

// Successive clicks go through three stages held in Fit_Range: the first sets the lower limit, the
// second the upper one, and later ones add a peak or delete the one already there.
void Select_Fit_Peak(float x, float y, bool time_of_flight) {
  lcs::Fit_Range_Type& range = lcs::Fit_Range;
  if (!range.On1) {
    range.X1 = x;
    range.Y1 = y;
    range.On1 = true;
    detail::status(1, "Select now the upper limit on background points");
    return;
  }
  if (!range.On2) {
    range.X2 = x;
    range.Y2 = y;
    range.On2 = true;
    // An equal X is refused too, which keeps X2 - X1 above zero for the division in the background
    // line. On2 is taken back, so the next click chooses the upper limit again while the lower one
    // stays.
    if (x <= range.X1) {
      Error_Message("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
      range.On2 = false;
      return;
    }
    detail::status(1, "From now, you only need add/delete peaks into the range defined previously");
    return;
  }
  if (lcs::NFit_Peaks >= lcs::Max_Table) {
    latx_gui_messages::Info_Message("The maximum number of peaks to fit was reached!");
    return;
  }
  if (x < range.X1 || x > range.X2) return;
  // Straight line between the two limit points: from (10, 100) to (20, 200), a click at x = 15 has
  // a background of 150.
  const float background = range.Y1 + (x - range.X1) / (range.X2 - range.X1) * (range.Y2 - range.Y1);
  float width = 0.0f;
  if (!time_of_flight) {
    width = latx_diffraction_patterns::Peak_Fwhm(lpr::profiles(1), x, y, background);
    // A negative width ends the click here, before the table is touched.
    if (width < 0.0f) return;
  }
  // A thousandth of the range: with limits 10 and 20, a click within 0.01 of a listed peak deletes
  // it instead of adding another.
  const float tolerance = 0.001f * (range.X2 - range.X1);
  for (int j = 1; j <= lcs::NFit_Peaks; ++j)
    if (std::abs(lcs::Fit_Peaks(j).Pos - x) <= tolerance) {
      remove_record(lcs::Fit_Peaks, lcs::NFit_Peaks, j);
      detail::status(1, "A peak was deleted");
      return;
    }
  // The slot behind the last peak is filled first and counted afterwards. The check against
  // Max_Table above guarantees that it exists.
  lcs::Fit_Peak_Type& peak = lcs::Fit_Peaks(lcs::NFit_Peaks + 1);
  peak.Pos = x;
  peak.Int = y;
  peak.Pos_Free = true;
  if (!time_of_flight) {
    // The half-height point lies on the low-X side. A click at (15, 950) with width 0.4 and
    // background 150 gives X_Half 14.8 and Y_Half 550.
    peak.X_Half = x - width / 2.0f;
    peak.Y_Half = background + (y - background) / 2.0f;
    peak.Fwhm = width;
    peak.Fwhm_Free = true;
  }
  ++lcs::NFit_Peaks;
  detail::status(1, "A peak was added");
}

void Edit_Detected_Peak(float x, float y) {
  // Equal flags mean that no single action is chosen. Past this line exactly one is set, so the
  // code after the insertion branch can take deletion for granted.
  if (lcs::Peak_Insert == lcs::Peak_Delete) return;
  if (lcs::Peak_Insert) {
    if (lcs::NPeaks >= lcs::Max_Table) {
      Error_Message("The limit number of peaks has been attained!");
      return;
    }
    const int n = lcs::NPeaks;
    float background = 0.0f;  // an empty list: no background known
    if (n >= 1) {
      // The search takes a zero-based vector, hence the shift by one. It needs ascending
      // positions, which the sort after each insertion provides.
      std::vector<float> positions(static_cast<std::size_t>(n));
      for (int i = 1; i <= n; ++i) positions[static_cast<std::size_t>(i - 1)] = lcs::Peaks(i).Pos;
      // Before the first or behind the last peak the end peak's background is taken, otherwise the
      // plain mean of both neighbours: with 100 and 140 it is 120 wherever x lies between them.
      const int j = latx_math_general::locate_r(positions, n, x);
      if (j <= 0)
        background = lcs::Peaks(1).Bgr;
      else if (j >= n)
        background = lcs::Peaks(n).Bgr;
      else
        background = 0.5f * (lcs::Peaks(j).Bgr + lcs::Peaks(j + 1).Bgr);
    }
    lcs::Peaks(n + 1) = {x, y, background};
    // Counted before the sort, so that the new record takes part in it.
    lcs::NPeaks = n + 1;
    // The background column is handed to the sort as well, or the backgrounds would stay behind
    // while positions and intensities change places.
    const lcs::Column bgr = lcs::column(lcs::Peaks, &lcs::Peak_Type::Bgr);
    lcs::Sort_Points_X(lcs::column(lcs::Peaks, &lcs::Peak_Type::Pos), lcs::column(lcs::Peaks, &lcs::Peak_Type::Int),
                       lcs::NPeaks, &bgr);
    return;
  }
  // The catch distance follows the zoom: a view from 10 to 110 gives 1 on either side. The first
  // peak within it goes, not the nearest.
  const float t = 0.01f * (lgl::Graph_XMax - lgl::Graph_XMin);
  for (int j = 1; j <= lcs::NPeaks; ++j)
    if (x - t < lcs::Peaks(j).Pos && lcs::Peaks(j).Pos < x + t) {
      remove_record(lcs::Peaks, lcs::NPeaks, j);
      return;
    }
  Error_Message("No peaks found in this position for removing");
}

void Edit_Background_Point(float x, float y) {
  if (lcs::Back_Insert == lcs::Back_Delete) return;
  if (lcs::Back_Insert) {
    if (lcs::NBack_Points >= lcs::Max_Table) {
      Error_Message("The limit number of background points has been attained!");
      return;
    }
    lcs::Back_Points(++lcs::NBack_Points) = {x, y};
    lcs::Sort_Points_X(lcs::column(lcs::Back_Points, &lcs::Point_Type::X),
                       lcs::column(lcs::Back_Points, &lcs::Point_Type::Y), lcs::NBack_Points);
    return;
  }
  // Both coordinates must match here, each within a hundredth of its view range, whereas a
  // detected peak is found by X alone.
  const float tx = 0.01f * (lgl::Graph_XMax - lgl::Graph_XMin);
  const float ty = 0.01f * (lgl::Graph_YMax - lgl::Graph_YMin);
  for (int j = 1; j <= lcs::NBack_Points; ++j) {
    const lcs::Point_Type& p = lcs::Back_Points(j);
    if (x - tx < p.X && p.X < x + tx && y - ty < p.Y && p.Y < y + ty) {
      remove_record(lcs::Back_Points, lcs::NBack_Points, j);
      return;
    }
  }
  Error_Message("No background point found in this position for removing");
}

}  // namespace lumq_mousebehavior
