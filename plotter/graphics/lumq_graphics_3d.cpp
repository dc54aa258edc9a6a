// The three-dimensional pictures of several profiles: lines stacked one behind
// the other, and the surface of their grid.
#include <algorithm>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_graphics.h"
#include "lumq_graphics_internal.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"

namespace lumq_graphics {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
using lumq_preferences::Prefs;

namespace {

constexpr const char* intensity_title = "Intensity (arb. units)";

// The kit's surface rendering of a type graph; type 1's for a damaged preference.
int surface_style(int type) {
  switch (type) {
    case 2: return 513;
    case 3: return 33;
    case 4: return 17;
    case 5: return 5;
    default: return 2065;
  }
}

// The view of a 3-D picture in the plot bitmap, cleared to the background colour.
void start_picture(int background) {
  detail::new_plot_bitmap();
  detail::clear_to(background);
}

void end_picture() {
  gui::IPgArea(Area_X1, Area_Y1, Area_X2, Area_Y2);
  detail::whole_area();
  detail::show_plot_bitmap();
}

}  // namespace

// The profiles stand one behind the other: the kit's view at rotation 0 looks along its second
// axis, so the X of the profiles lies on its first axis, across the picture, and the pattern
// axis (0 to n - 1, pattern k at k - 1) on its second, the first profile in front, as the
// surface of the grid lies at rotation 0.
void Plot_Graph3d(int n, float xmin, float xmax, float ymin, float ymax, float rotation, float elevation) {
  start_picture(Prefs.G3D_Back_Colour);
  int c = n >= 1 ? lpr::profiles(1).npts : 0;
  for (int k = 1; k <= n; ++k) c = std::min(c, lpr::profiles(k).npts);
  c = std::max(c, 0);
  gui::IPgNewPlot(gui::PgXYLines, std::max(n, 1), c);
  gui::IPgUnits(xmin, 0.0, xmax, std::max(n - 1, 0));
  gui::IPgUnitsZ(ymin, ymax);
  gui::IPgRotate(rotation);
  gui::IPgElevation(elevation);
  gui::IGrColourN(1);
  gui::IGrCharSize(0.013333, 0.04);
  gui::IPgTitle(Prefs.G3D_Title_Multi, 'C');
  gui::IPgYLabel("Patterns", "C9");
  gui::IPgXLabel(Kit_Text(lsu::trim(lumq_xspace::X_Axis_Title)), 'C');
  gui::IPgZLabel(intensity_title, "CV");
  gui::IPgAxes();
  gui::IPgYScale("NT");
  gui::IPgZScale("NT");
  std::vector<float> pattern(static_cast<std::size_t>(c));
  for (int k = 1; k <= n; ++k) {
    const lumq_preferences::Profile_Style& s = Prefs.Profile_Styles[static_cast<std::size_t>((k - 1) % 12)];
    gui::IPgStyle(k, 0, 0, 0, s.Line_Colour);
    std::fill(pattern.begin(), pattern.end(), static_cast<float>(k - 1));
    const lpr::Diffraction_Pattern& p = lpr::profiles(k);
    gui::IPgXYZPairs(lpr::points(p.x, c), pattern, lpr::points(p.y, c), k);
  }
  gui::IGrColourN(1);
  end_picture();
}

void Plot_Graph3d_Surface(float rotation, float elevation) {
  const int nx = static_cast<int>(Grid_X.size()), ny = static_cast<int>(Grid_Y.size());
  start_picture(Prefs.S3D_Back_Colour);
  const int lattice = Prefs.S3D_Lattice_Colour;
  gui::IGrPaletteRGB(0, lattice % 256, (lattice / 256) % 256, (lattice / 65536) % 256);
  gui::IPgNewPlot(gui::PgGrid, 2, nx * ny, surface_style(Prefs.S3D_Type));
  gui::IPgStyle(1, 0, 0, 0, Prefs.S3D_Zmin_Colour);
  gui::IPgStyle(2, 0, 0, 0, Prefs.S3D_Zmax_Colour);
  gui::IPgElevation(elevation);
  gui::IPgRotate(rotation);
  gui::IGrColour("Black");
  gui::IPgAxes();
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0, zmin = 0, zmax = 0;
  gui::IPgMinMax(Grid_X, x1, x2);
  gui::IPgMinMax(Grid_Y, y1, y2);
  gui::IPgMinMax(Grid_Z, zmin, zmax);
  gui::IPgUnits(x1, y1, x2, y2);
  gui::IPgUnitsZ(zmin, zmax);
  if (nx >= 2 && ny >= 2 && Grid_Z.size() == static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
    gui::IPgSurf3Data(Grid_Z, nx, ny);
  gui::IGrColour("Blue");
  gui::WGrTextFont(gui::FontTimes, 0, 0.02, 0.04);
  gui::IPgTitle(Prefs.S3D_Title_Multi, 'C');
  gui::WGrTextFont(gui::FontCourier, 0, 0.015, 0.03);
  gui::IPgYScaleAngle(-30.0);
  gui::IPgXScaleAngle(30.0);
  gui::IPgYScale("TN");
  gui::IPgXScale("TN");
  gui::IPgZScale("TN");
  gui::IGrColour("Black");
  gui::WGrTextFont(gui::FontCourier, 0, 0.02, 0.04);
  gui::IPgXLabel(Kit_Text(lsu::trim(lumq_xspace::X_Axis_Title)), 'C');
  gui::IPgYLabel(lsu::trim(Grid_Y_Quantity), Y_Label_Code(Prefs.G2D_Label_Y.Position));
  gui::IPgZLabel(intensity_title);
  end_picture();
}

}  // namespace lumq_graphics
