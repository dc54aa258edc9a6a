// The grid of several profiles, and the contour map drawn from it.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_graphics.h"
#include "lumq_graphics_internal.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "runtime_format.h"

namespace lumq_graphics {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
using lumq_preferences::Prefs;

namespace {

// Whether the temperatures of the loaded profiles change in one direction, the first pair
// deciding which.
bool monotonic_temperatures() {
  // A single profile has no direction, so the answer is false and Build_Contour_Grid numbers the
  // rows by pattern instead.
  if (lpr::nprof < 2) return false;
  const auto t = [](int k) { return lpr::profiles(k).t_sample; };
  const bool rising = t(2) > t(1);
  // From the third profile on, each temperature must go strictly beyond its neighbour in the
  // direction of the first pair: 10, 20, 20 stops at k = 3 with false.
  for (int k = 3; k <= lpr::nprof; ++k)
    if (rising ? !(t(k - 1) < t(k)) : !(t(k) < t(k - 1))) return false;
  return true;
}

void grid_limits(const std::vector<float>& values, float& low, float& high) {
  gui::IPgMinMax(values, low, high);
}

// The key labels of the custom fill of L levels: "1 Min", 2 .. L-1, "L Max".
std::vector<std::string> level_labels(int levels) {
  std::vector<std::string> labels;
  // Four levels give "1 Min", "2", "3", "4 Max". The I3 format pads to three places, hence the
  // adjustl and trim.
  for (int i = 1; i <= levels; ++i) {
    const std::string number = lsu::trim(lsu::adjustl(runtime_format::format_line("(I3)", i)));
    labels.push_back(i == 1 ? "1 Min" : i == levels ? number + " Max" : number);
  }
  return labels;
}

}  // namespace

// Z holds nx * ny values with X running fastest, the order in which Build_Contour_Grid stores
// them. The key callback is called for type 5 alone and turns the upper bounds of the levels into
// their labels. A type outside 1 to 5 draws nothing.
void Draw_Contour_Type(std::span<const float> z, int nx, int ny, float zmin, float zmax,
                       const std::function<std::vector<std::string>(const std::vector<float>&)>& key,
                       const lumq_preferences::Scale_Style& key_style) {
  lumq_preferences::Graph_Preferences& p = Prefs;
  const int values = nx * ny;
  // Types 1 and 2 draw contour lines, 3 and 4 graded fills, between the colours of the lowest
  // and the highest Z; 2 and 4 are the thick and smooth forms.
  const auto graded = [&](int sets, bool thick) {
    gui::IPgNewPlot(gui::PgGrid, sets, values, thick ? 2064 : 16);
    gui::IPgStyle(1, 0, 0, 0, p.C2D_Zmin_Colour);
    gui::IPgStyle(2, 0, 0, 0, p.C2D_Zmax_Colour);
  };
  switch (p.C2D_Type) {
    case 1:
    case 2:
      graded(10, p.C2D_Type == 2);
      gui::IPgContour2(z, nx, ny);
      break;
    case 3:
    case 4:
      graded(2, p.C2D_Type == 4);
      gui::IPgConGrad2(z, nx, ny);
      break;
    case 5: {
      // p refers to Prefs itself, so the clamped level and fill counts stay in the preferences
      // after the drawing.
      p.C2D_Levels = std::clamp(p.C2D_Levels, 3, 50);
      // The clamp comes first, then integer division rounds down to a multiple of 4: 10 gives 8, 3
      // gives 4, 23 gives 20. The count is therefore never 0, which the division for the upper
      // bounds needs, and C2D_Palette is read up to entry 20 at most.
      p.C2D_Fill_Count = std::clamp(p.C2D_Fill_Count, 4, 20) / 4 * 4;
      const int levels = p.C2D_Fill_Count;
      gui::IPgNewPlot(gui::PgGrid, levels, values, 8);
      for (int i = 1; i <= levels; ++i)
        gui::IPgStyle(i, 0, gui::FillSolid, 0, p.C2D_Palette[static_cast<std::size_t>(i - 1)]);
      gui::IPgConGranularity(p.C2D_Levels);
      // Upper bounds of equal steps: Z from 0 to 100 in 4 levels gives 25, 50, 75, 100, the last
      // one reaching zmax.
      std::vector<float> upper(static_cast<std::size_t>(levels));
      for (int i = 1; i <= levels; ++i)
        upper[static_cast<std::size_t>(i - 1)] =
            zmin + static_cast<float>(i) * (zmax - zmin) / static_cast<float>(levels);
      gui::IPgConFill2(z, nx, ny, upper);
      gui::IGrColourN(key_style.Colour);
      gui::WGrTextFont(Font_Number(key_style.Font), Style_Flags(key_style.Style), 0.8 * key_style.Size / 1000.0,
                       1.6 * key_style.Size / 1000.0);
      gui::IPgKeyArea();
      gui::IPgKeyAll(key(upper));
      break;
    }
    default:
      break;
  }
}

// Failure is assumed from the start and withdrawn in the last line, so each early return needs
// only its message. The grid vectors are first written after all checks, so a refused request
// leaves the former grid as it was.
void Build_Contour_Grid(float xlow, float xhigh, int first, int last, bool& failed, std::string& message) {
  failed = true;
  const std::string present = lsu::trim(lumq_xspace::Present_Xspace);
  if (present != "2theta" && present != "TOF" && present != "mono" && present != "Distance" && present != "Lambda") {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  // Equal neighbours throughout mean equal sizes for all. This must come before the comparison of
  // X below, which reads n points from every profile.
  for (int k = 1; k < lpr::nprof; ++k)
    if (lpr::profiles(k + 1).npts != lpr::profiles(k).npts) {
      message = "X Size mismatch data";
      return;
    }
  const lpr::Diffraction_Pattern& first_profile = lpr::profiles(1);
  const int n = first_profile.npts;
  // The X values must be exactly equal, without tolerance, because Grid_X is taken from the first
  // profile alone and serves every row.
  for (int k = 1; k < lpr::nprof; ++k)
    for (int i = 1; i <= n; ++i)
      if (!(lpr::profiles(k + 1).x(i) == lpr::profiles(k).x(i))) {
        message = "X-values of different patterns are not equal ";
        return;
      }
  if (first < 1 || last > lpr::nprof) {
    message = "Profile range outside the loaded profiles";
    return;
  }
  // Both limits are exclusive, and X is taken to ascend. With X = 10, 11, .. 30 and limits 10 and
  // 25, b is 2 and c is 15 (X = 24), so nx is 14. If no point passes one of the tests, its
  // starting value leaves nx too small and the check below refuses.
  int b = n, c = 1;
  for (int i = 1; i <= n; ++i)
    if (first_profile.x(i) > xlow) {
      b = i;
      break;
    }
  for (int i = n; i >= 1; --i)
    if (first_profile.x(i) < xhigh) {
      c = i;
      break;
    }
  const int nx = c - b + 1, ny = last - first + 1;
  if (ny < 4) {
    message = "Data points along Y < 4";
    return;
  }
  if (nx < 10) {
    message = "Data points along X < 10";
    return;
  }
  Grid_X.assign(first_profile.x.data() + (b - 1), first_profile.x.data() + c);
  Grid_Y.resize(static_cast<std::size_t>(ny));
  Grid_Z.resize(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  const bool temperatures = monotonic_temperatures();
  for (int j = 1; j <= ny; ++j) {
    const int k = first + j - 1;
    Grid_Y[static_cast<std::size_t>(j - 1)] = temperatures ? lpr::profiles(k).t_sample : static_cast<float>(k);
    // Row j starts at nx * (j - 1): with nx = 10, the first point of the second row goes to index
    // 10.
    for (int i = b; i <= c; ++i)
      Grid_Z[static_cast<std::size_t>(i - b) + static_cast<std::size_t>(nx) * static_cast<std::size_t>(j - 1)] =
          lpr::profiles(k).y(i);
  }
  // Plot_Graph2d_Contour looks for "Patt" in this text to choose its Y label, so a change of
  // wording here must be matched there.
  lsu::assign_text(Grid_Y_Quantity, temperatures ? "Temperature" : "Pattern");
  failed = false;
}

// Works on the grid as Build_Contour_Grid left it. The four arguments are only recorded in the
// Last_ variables; the axes span the smallest and largest values of the grid itself.
void Plot_Graph2d_Contour(float xmin, float xmax, int first, int last) {
  const lumq_preferences::Graph_Preferences& p = Prefs;
  Last_XMin = xmin;
  Last_XMax = xmax;
  Last_First = first;
  Last_Last = last;
  detail::new_plot_bitmap();
  detail::clear_to(p.C2D_Back_Colour);
  detail::fill_rectangle(Area_X1 * Units_Width, Area_Y1 * Units_Height, Area_X2 * Units_Width,
                         Area_Y2 * Units_Height, p.C2D_Fore_Colour);
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0, zmin = 0, zmax = 0;
  grid_limits(Grid_X, x1, x2);
  grid_limits(Grid_Y, y1, y2);
  grid_limits(Grid_Z, zmin, zmax);
  gui::IPgUnits(x1, y1, x2, y2);
  gui::IPgUnitsZ(zmin, zmax);
  const int nx = static_cast<int>(Grid_X.size()), ny = static_cast<int>(Grid_Y.size());
  // An empty or inconsistent grid skips the map, while titles, scales and frame are still drawn.
  if (nx >= 2 && ny >= 2 && Grid_Z.size() == static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
    Draw_Contour_Type(Grid_Z, nx, ny, zmin, zmax,
                      [](const std::vector<float>& upper) { return level_labels(static_cast<int>(upper.size())); },
                      p.G2D_Scale_X);
  const lumq_preferences::Text_Style& t = p.G2D_Title;
  gui::IGrColourN(t.Colour);
  detail::text_font(t.Font, t.Style, t.Size);
  if (t.Position != 1) gui::IPgTitle(p.C2D_Title_Multi, Justify_Letter(t.Position));
  gui::IGrLineWidth(1);
  const lumq_preferences::Text_Style& lx = p.G2D_Label_X;
  gui::IGrColourN(lx.Colour);
  detail::text_font(lx.Font, lx.Style, lx.Size);
  gui::IPgXLabel(Kit_Text(lsu::trim(lumq_xspace::X_Axis_Title)), Justify_Letter(lx.Position));
  const lumq_preferences::Text_Style& ly = p.G2D_Label_Y;
  gui::IGrColourN(ly.Colour);
  detail::text_font(ly.Font, ly.Style, ly.Size);
  gui::IPgYLabel(Grid_Y_Quantity.find("Patt") != std::string::npos ? "Pattern" : "Temperature",
                 Y_Label_Code(ly.Position));
  gui::IPgYScaleAngle(0.0);
  gui::IGrColourN(p.G2D_Scale_Y.Colour);
  detail::text_font(p.G2D_Scale_Y.Font, p.G2D_Scale_Y.Style, p.G2D_Scale_Y.Size);
  gui::IPgAxisCrossing(2, std::nullopt);
  gui::IPgYScale("TN");
  gui::IPgXScaleAngle(0.0);
  gui::IGrColourN(p.G2D_Scale_X.Colour);
  detail::text_font(p.G2D_Scale_X.Font, p.G2D_Scale_X.Style, p.G2D_Scale_X.Size);
  gui::IPgXScale("TN");
  // The frame is given in whole-window units, so these are restored first. It comes after the map
  // so that the fills do not cover it.
  detail::whole_area();
  detail::draw_plot_frame();
  detail::show_plot_bitmap();
}

}  // namespace lumq_graphics
