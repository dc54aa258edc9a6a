// The picture of the 2-D detector viewer: a part of Det2D_Map drawn as a contour plot in the style
// of the 2-D contour preferences, with title, axis labels, scales and border, through an
// off-screen bitmap onto the graphics pane.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_det2d.h"
#include "lumq_det2d_internal.h"
#include "lumq_graphics.h"
#include "lumq_preferences.h"
#include "runtime_format.h"

namespace lumq_det2d {

namespace lsu = latx_string_utilities;
namespace lgr = lumq_graphics;
using lumq_preferences::Prefs;

namespace {

int nint(float v) { return static_cast<int>(std::lround(v)); }

// An axis that was never allocated gives an empty span, so its data pointer is not read.
std::span<const float> axis_span(const latx::barray1<float>& a) {
  return a.allocated() ? std::span<const float>(a.data(), a.size()) : std::span<const float>{};
}

// Sizes in the preferences are thousandths: 12 gives 0.012 and 0.024, the second measure being
// twice the first.
void text_font(int font, int style, int size) {
  gui::WGrTextFont(lgr::Font_Number(font), lgr::Style_Flags(style), size / 1000.0, 2.0 * size / 1000.0);
}

// The key of the custom fill: the level values, the last one followed by " Max".
std::vector<std::string> key_labels(const std::vector<float>& levels) {
  // Handed to Draw_Contour_Type as a callback, so that the labels are made from the very levels
  // the plot uses.
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // The number is written into a field 12 wide; shifting it left and cutting the trailing blanks
    // lets " Max" follow it directly.
    std::string t = lsu::trim(lsu::adjustl(runtime_format::format_line("(g12.4)", levels[i])));
    if (i + 1 == levels.size()) t += " Max";
    labels.push_back(t);
  }
  return labels;
}

}  // namespace

// Draws the part of Det2D_Map between the given limits, which are pixel numbers in detector space
// and r.l.u. in reciprocal space. The limits are kept in Det2D_Limits, against which
// Inside_Picture tests points, and the geometry goes into view 1, so both describe the picture now
// shown.
void Draw_2D_Image(float x_min, float x_max, float y_min, float y_max) {
  const lumq_preferences::Graph_Preferences& p = Prefs;
  Det2D_Limits = {x_min, x_max, y_min, y_max};
  int i1 = 1, i2 = 1, j1 = 1, j2 = 1;
  if (!Det2D_HklMap) {
    // Pixel numbers are their own indexes, so rounding is enough: limits 3.6 to 10.2 take columns
    // 4 to 10.
    i1 = nint(x_min);
    i2 = nint(x_max);
    j1 = nint(y_min);
    j2 = nint(y_max);
  } else {
    // The same choice of axes as in Make_Reciprocal_Map: K runs across only in a cut along H, and
    // K runs up only in a cut along L. The two must change together, or the limits would be looked
    // up on the wrong axis.
    const latx::barray1<float>& ax = Det2D_AlongH ? Det2D_AxisK : Det2D_AxisH;
    const latx::barray1<float>& ay = Det2D_AlongL ? Det2D_AxisK : Det2D_AxisL;
    i1 = latx_math_general::locate_rb(axis_span(ax), x_min);
    i2 = latx_math_general::locate_rb(axis_span(ax), x_max);
    j1 = latx_math_general::locate_rb(axis_span(ay), y_min);
    j2 = latx_math_general::locate_rb(axis_span(ay), y_max);
  }
  // The callers keep the limits inside the map; a map smaller than the limits is cut to it.
  const int mx = Det2D_Map.allocated() ? Det2D_Map.extent(1) : 0, my = Det2D_Map.allocated() ? Det2D_Map.extent(2) : 0;
  // The upper bound is at least 1 even for an empty map, because std::clamp needs its low bound
  // not above its high one.
  i1 = std::clamp(i1, 1, std::max(mx, 1));
  i2 = std::clamp(i2, 1, std::max(mx, 1));
  j1 = std::clamp(j1, 1, std::max(my, 1));
  j2 = std::clamp(j2, 1, std::max(my, 1));
  // Both ends are included: columns 4 to 10 make nx = 7.
  const int nx = i2 - i1 + 1, ny = j2 - j1 + 1;

  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  // The size is read while the pane is still the drawing target, before the bitmap replaces it.
  const int width = gui::InfoGraphicsTarget(1), height = gui::InfoGraphicsTarget(2);
  // The picture of the previous call is freed here, and 0 marks that none is held.
  if (Det2D_Bitmap != 0) gui::WBitmapDestroy(Det2D_Bitmap);
  Det2D_Bitmap = 0;
  gui::WBitmapCreate(Det2D_Bitmap, std::max(width, 1), std::max(height, 1));
  gui::IGrSelect(gui::DrawBitmap, Det2D_Bitmap);
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  const std::array<float, 4> u = detail::main_units();
  gui::IGrUnits(u[0], u[1], u[2], u[3]);
  const std::array<float, 4> area{0.0f, 0.0f, 1.0f, 1.0f};
  Set_Graph_View(1, &area, &u, nullptr, nullptr, nullptr, nullptr);

  // The left and right margins are made equal to the lower one: with Area_Y1 at 0.1 the plot runs
  // from 0.1 to 0.9 across. These are the shared fractions of lumq_graphics, so the change
  // outlasts this call.
  lgr::Area_X1 = lgr::Area_Y1;
  lgr::Area_X2 = 1.0 - lgr::Area_Y1;
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  // The colour is packed with red in the lowest byte, then green, then blue: 66051 (3 + 2 * 256 +
  // 1 * 65536) gives red 3, green 2, blue 1.
  gui::IGrPaletteRGB(0, p.C2D_Back_Colour % 256, (p.C2D_Back_Colour / 256) % 256, p.C2D_Back_Colour / 65536);
  gui::IGrAreaClear();
  const double w = u[2], h = u[3];
  gui::IGrFillPattern(gui::FillSolid);
  gui::IGrColourN(p.C2D_Fore_Colour);
  gui::IGrRectangle(lgr::Area_X1 * w, lgr::Area_Y1 * h, lgr::Area_X2 * w, lgr::Area_Y2 * h);
  gui::IGrFillPattern(gui::FillOutline);
  gui::IPgUnits(x_min, y_min, x_max, y_max);

  std::vector<float> z;
  // The cut is copied with the column running fastest, nx values for each row.
  z.reserve(static_cast<std::size_t>(std::max(nx * ny, 0)));
  if (mx > 0 && my > 0)
    for (int j = j1; j <= j2; ++j)
      for (int i = i1; i <= i2; ++i) z.push_back(Det2D_Map(i, j));
  float zmin = 0.0f, zmax = 0.0f;
  // The z range is that of the part shown, not of the whole map, so zooming in spreads the levels
  // over the zone's own values.
  gui::IPgMinMax(z, zmin, zmax);
  gui::IPgUnitsZ(zmin, zmax);
  const std::array<float, 4> pa{static_cast<float>(lgr::Area_X1), static_cast<float>(lgr::Area_Y1),
                                static_cast<float>(lgr::Area_X2), static_cast<float>(lgr::Area_Y2)};
  const std::array<float, 4> pu{x_min, y_min, x_max, y_max};
  const std::array<float, 2> zr{zmin, zmax};
  Set_Graph_View(1, nullptr, nullptr, nullptr, &pa, &pu, &zr);
  // A contour needs at least two points each way; a thinner part gets only its title, labels,
  // scales and border.
  if (nx >= 2 && ny >= 2) lgr::Draw_Contour_Type(z, nx, ny, zmin, zmax, key_labels, p.G2D_Scale_Y);

  const lumq_preferences::Text_Style& t = p.G2D_Title;
  // Position 1 means no title; the x label follows the same rule.
  if (t.Position != 1) {
    gui::IGrColourN(t.Colour);
    text_font(t.Font, t.Style, t.Size);
    gui::IPgTitle(lsu::trim(Det2D_Title), lgr::Justify_Letter(t.Position));
  }
  const lumq_preferences::Text_Style& lx = p.G2D_Label_X;
  gui::IGrColourN(lx.Colour);
  text_font(lx.Font, lx.Style, lx.Size);
  const char* x_label = !Det2D_HklMap ? "X-Horizontal PIXEL" : Det2D_AlongH ? " K-(r.l.u.)" : " H-(r.l.u.)";
  if (lx.Position != 1) gui::IPgXLabel(x_label, lgr::Justify_Letter(lx.Position));
  const lumq_preferences::Text_Style& ly = p.G2D_Label_Y;
  gui::IGrColourN(ly.Colour);
  text_font(ly.Font, ly.Style, ly.Size);
  const char* y_label = !Det2D_HklMap ? "Y-Vertical PIXEL" : Det2D_AlongL ? " K-(r.l.u.)" : " L-(r.l.u.)";
  gui::IPgYLabel(y_label, lgr::Y_Label_Code(ly.Position));
  gui::IGrColourN(p.G2D_Scale_X.Colour);
  text_font(p.G2D_Scale_X.Font, p.G2D_Scale_X.Style, p.G2D_Scale_X.Size);
  gui::IPgXScale("TN");
  gui::IGrColourN(p.G2D_Scale_Y.Colour);
  text_font(p.G2D_Scale_Y.Font, p.G2D_Scale_Y.Style, p.G2D_Scale_Y.Size);
  gui::IPgYScale("TN");
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  gui::IGrUnits(u[0], u[1], u[2], u[3]);
  gui::IGrColourN(0);
  gui::IPgBorder();
  // The finished picture goes to the pane in one copy. The bitmap is not freed afterwards but
  // stays in Det2D_Bitmap.
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  gui::WBitmapPut(Det2D_Bitmap, 0, 0);
}

}  // namespace lumq_det2d
