// The analysis displays of the 2-D detector viewer, the cross section along a line and the omega
// scan of the current numor, and the 3-D surface of a zone in an OpenGL window of its own; and the
// mouse on the picture: the readout of position, intensity and h, k, l, the rubber band and what
// it selects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_maps.h"
#include "latx_math_general.h"
#include "latx_sxtal_geometry.h"
#include "latx_string_utilities.h"
#include "lumq_det2d.h"
#include "lumq_det2d_internal.h"
#include "lumq_main_state.h"
#include "runtime_format.h"

namespace lumq_det2d {

namespace lsu = latx_string_utilities;
namespace lid = latx_instrument_data;
namespace lms = lumq_main_state;
using latx_math_3d::vec3;
using runtime_format::format_line;

namespace {

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int nint(double v) { return static_cast<int>(std::lround(v)); }

// An array that was not allocated gives an empty span, so its data pointer is not asked for.
std::span<const float> axis_span(const latx::barray1<float>& a) {
  return a.allocated() ? std::span<const float>(a.data(), a.size()) : std::span<const float>{};
}

// Indices count from 1. A missing axis or an index outside it gives 0, so a range read from an
// axis that is not loaded comes out as 0 to 0 and fails the tests for an empty zone before
// drawing.
float axis_at(const latx::barray1<float>& a, int i) {
  return a.allocated() && i >= 1 && i <= static_cast<int>(a.size()) ? a(i) : 0.0f;
}

// The cell of `value` on the grid values: the first k with v(k) <= value <= v(k + 1), else n.
int section_cell(const latx::barray1<float>& v, int n, float value) {
  if (n < 2) return 1;
  // The second test keeps v(k + 1) inside the array when n is larger than the axis that is stored.
  for (int k = 1; k <= n - 1 && k + 1 <= static_cast<int>(v.size()); ++k)
    if (v(k) <= value && value <= v(k + 1)) return k;
  return n;
}

// Draws y over x with markers in whatever drawing window the caller has selected, and keeps the
// plot area and axis ranges in saved view iv, from which Restore_View can put them back in force.
void line_plot(const std::vector<float>& x, const std::vector<float>& y, float x1, float x2, const char* title,
               const char* x_label, int iv) {
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  const std::array<float, 4> u = detail::main_units();
  gui::IGrUnits(u[0], u[1], u[2], u[3]);
  gui::IGrPaletteRGB(0, 255, 255, 255);
  gui::IGrAreaClear();
  float lo = 0.0f, hi = 0.0f;
  gui::IPgMinMax(y, lo, hi);
  // A margin of a tenth is left on both sides: values from 10 to 200 give an axis from 9 to 220. A
  // curve that is zero throughout would give an empty axis, so it gets -1 to 1 instead.
  float y1 = 0.9f * lo, y2 = 1.1f * hi;
  if (!(y2 > y1)) {
    y1 = lo - 1.0f;
    y2 = hi + 1.0f;
  }
  // A section drawn straight up has the same x at all its points, and a scan may have a single
  // frame. Both would give an axis of no width, so it is made one unit wide.
  if (!(x2 > x1)) x2 = x1 + 1.0f;
  gui::IPgNewPlot(gui::PgLineGraph, 1, static_cast<int>(x.size()));
  gui::IPgStyle(1, 0, 0, 0, 255 * 65536);
  gui::IPgMarker(1, gui::MarkerCircle);
  gui::IPgArea(0.15, 0.15, 0.9, 0.9);
  gui::IPgUnits(x1, y1, x2, y2);
  // The reset comes first because Set_Graph_View leaves alone whatever is passed as null; without
  // it the other ranges of an earlier drawing would stay in the view.
  Reset_Graph_View(iv);
  const std::array<float, 4> pa{0.15f, 0.15f, 0.9f, 0.9f}, pu{x1, y1, x2, y2};
  Set_Graph_View(iv, nullptr, nullptr, nullptr, &pa, &pu, nullptr);
  gui::IGrColourN(0);
  gui::WGrTextFont(gui::FontCourier, 0, 0.02, 0.04);
  gui::IPgTitle(title, 'C');
  gui::WGrTextFont(gui::FontCourier, 0, 0.016, 0.032);
  gui::IPgXLabel(x_label, 'C');
  gui::IPgYLabel("Intensity", "C9");  // read upwards beside the axis, as in every graph
  gui::IPgBorder();
  gui::WGrTextFont(gui::FontCourier, 0, 0.012, 0.024);
  gui::IPgXScale("NT");
  gui::IPgYScale("NT");
  gui::IGrCharSize(0.006, 0.012);  // the markers' size
  gui::IPgXYPairs(x, y);
  // The omega scan takes the place of the picture on the graphics pane, so the mouse has to be
  // tested against its axes. The cross section has its own window and must leave the limits of the
  // picture as they are.
  if (iv == 2) Det2D_Limits = {x1, x2, y1, y2};
}

// Draws the band from the press point to the end point (drawn twice it is gone).
void draw_band() {
  const double x0 = Det2D_BandStart[0], y0 = Det2D_BandStart[1], x1 = Det2D_BandEnd[0], y1 = Det2D_BandEnd[1];
  // A zone is shown as a rectangle; with the cross section tool the band is the line itself.
  if (Det2D_SelectTool == 0)
    gui::IGrRectangle(x0, y0, x1, y1);
  else
    gui::IGrJoin(x0, y0, x1, y1);
}

// Selecting the viewer window here also means that a caller that draws next must select the
// graphics pane again.
void status(int part, const std::string& text) {
  gui::WindowSelect(Det2D_Win);
  gui::WindowStatusText(part, text);
}

// The four parts are those set up by WindowStatusParts when the viewer opens.
void clear_status() {
  for (int part = 1; part <= 4; ++part) status(part, " ");
}

int open_child(const char* title) {
  const int win = gui::WindowOpenChild(title, {.width = 220, .height = 280});
  return win;
}

// The vertical range of a zone: the detector's rows, or the reciprocal axis shown along y.
std::array<float, 2> zone_y_range() {
  // The views along h and along k both have l upwards, so the last return serves the two of them.
  if (!Det2D_HklMap) return {1.0f, static_cast<float>(Det2D_Ny)};
  if (Det2D_AlongL) return {axis_at(Det2D_AxisK, 1), axis_at(Det2D_AxisK, Det2D_NK)};
  return {axis_at(Det2D_AxisL, 1), axis_at(Det2D_AxisL, Det2D_NL)};
}

// The zone is kept as x low, x high, y low, y high, the same order as Det2D_Limits and the
// arguments of Draw_2D_Image. Off the detector, the two axes are those left over by the viewing
// direction.
void whole_picture_zone() {
  if (!Det2D_HklMap)
    Det2D_Zone = {1.0f, static_cast<float>(Det2D_Nx), 1.0f, static_cast<float>(Det2D_Ny)};
  else if (Det2D_AlongL)
    Det2D_Zone = {axis_at(Det2D_AxisH, 1), axis_at(Det2D_AxisH, Det2D_NH), axis_at(Det2D_AxisK, 1),
                  axis_at(Det2D_AxisK, Det2D_NK)};
  else if (Det2D_AlongK)
    Det2D_Zone = {axis_at(Det2D_AxisH, 1), axis_at(Det2D_AxisH, Det2D_NH), axis_at(Det2D_AxisL, 1),
                  axis_at(Det2D_AxisL, Det2D_NL)};
  else
    Det2D_Zone = {axis_at(Det2D_AxisK, 1), axis_at(Det2D_AxisK, Det2D_NK), axis_at(Det2D_AxisL, 1),
                  axis_at(Det2D_AxisL, Det2D_NL)};
}

// The eye is placed anew from the current direction and Surface_Distance, so turning keeps the
// distance and zooming keeps the direction. It looks at the middle of the zone at height zero: a
// zone of 10 to 30 by 40 to 60 gives the target (20, 50, 0).
void set_surface_view() {
  const std::array<double, 3> dir = gui::W3dViewDirection();
  const double d = Surface_Distance;
  const std::array<double, 3> target{0.5 * (Det2D_Zone[0] + Det2D_Zone[1]), 0.5 * (Det2D_Zone[2] + Det2D_Zone[3]),
                                     0.0};
  gui::W3dView({target[0] + d * dir[0], target[1] + d * dir[1], target[2] + d * dir[2]}, target);
  gui::W3dRender(gui::W3dFlat);
  gui::WglSwapBuffers();
}

}  // namespace

// Fills the values that Plot_Sections draws, so it has to run before it. For an instrument other
// than these three, or when the data needed are missing, it returns and the earlier values stay.
void Compute_Sections() {
  const std::string name = lsu::trim(Det2D_Instrument);
  if (name != "J1" && name != "J43" && name != "J1new") return;
  if (Det2D_Mode == 0) {
    if (!Det2D_Map.allocated() || !Det2D_MapX.allocated() || !Det2D_MapY.allocated()) return;
    const int nx = Det2D_Map.extent(1), ny = Det2D_Map.extent(2);
    for (int i = 1; i <= Section_Points; ++i) {
      const float x = Det2D_SectionPts(1, i), y = Det2D_SectionPts(2, i);
      // A point on the last grid value takes the last cell, whose upper corners are its own.
      const int c = std::min(section_cell(Det2D_MapX, nx, x), std::max(nx - 1, 1));
      const int d = std::min(section_cell(Det2D_MapY, ny, y), std::max(ny - 1, 1));
      const int c1 = std::min(c + 1, nx), d1 = std::min(d + 1, ny);
      const float tx = x - std::trunc(x), ty = y - std::trunc(y);
      Det2D_SectionVals(i) = latx_maps::Bilinear_Interpolation(tx, ty, Det2D_Map(c, d), Det2D_Map(c, d1),
                                                               Det2D_Map(c1, d), Det2D_Map(c1, d1));
    }
  } else if (Det2D_Mode == 1) {
    // Numors count from 1; a smaller index means that there is none to read.
    if (Numor_Index < 1) return;
    const lid::SXTAL_Numor_Type& n = Det2D_SxNumors(Numor_Index);
    // Allocated again on each call, so that the length follows the number of frames of the current
    // numor.
    Det2D_OmegaVals.allocate(latx::bounds{1, Total_Frames});
    for (int f = 1; f <= Total_Frames; ++f) {
      // The intensity is the third value stored for a frame. Frames that the numor holds no values
      // for count as 0, which keeps the curve at Total_Frames points.
      const float v = n.frame_values.allocated() && f <= n.frame_values.extent(2) && n.frame_values.extent(1) >= 3
                          ? n.frame_values(3, f)
                          : 0.0f;
      // Scale 1 is the natural logarithm, 2 the square root and anything else linear: 100 is
      // plotted as about 4.61, 10 or 100. Zero and negative values are plotted as 0, since the
      // logarithm has no value there.
      Det2D_OmegaVals(f) = Det2D_Scale == 1 ? (v > 0.0f ? std::log(v) : 0.0f)
                           : Det2D_Scale == 2 ? (v > 0.0f ? std::sqrt(v) : 0.0f)
                                              : v;
    }
  }
}

void Plot_Sections() {
  if (Det2D_Mode == 0) {
    std::vector<float> x(Section_Points), y(Section_Points);
    // The limits start reversed so that the first point replaces both. Searching for them, rather
    // than taking the two ends, lets the line be drawn from right to left as well.
    float x1 = std::numeric_limits<float>::max(), x2 = -x1;
    for (int i = 1; i <= Section_Points; ++i) {
      x[static_cast<std::size_t>(i - 1)] = Det2D_SectionPts(1, i);
      y[static_cast<std::size_t>(i - 1)] = Det2D_SectionVals(i);
      x1 = std::min(x1, Det2D_SectionPts(1, i));
      x2 = std::max(x2, Det2D_SectionPts(1, i));
    }
    line_plot(x, y, x1, x2, "Cross Section", "Pixels", 3);
  } else if (Det2D_Mode == 1) {
    std::vector<float> x, y;
    // With nothing computed yet the loop does not run and the curve has no points.
    for (int f = 1; Det2D_OmegaVals.allocated() && f <= static_cast<int>(Det2D_OmegaVals.size()); ++f) {
      x.push_back(static_cast<float>(f));
      y.push_back(Det2D_OmegaVals(f));
    }
    line_plot(x, y, 1.0f, static_cast<float>(std::max(Total_Frames, 1)), "Omega Scan", "Frames", 2);
  }
}

// The vertices are numbered in the order they are pushed, and the facets refer to those numbers.
// The flag stays false on the early returns, which tells Show_Surface_3D not to enter its loop.
void Build_Surface_Model(bool& ok) {
  ok = false;
  gui::W3dNewModel(1000, 1000);
  if (!Det2D_Map.allocated()) return;
  const int nx = Det2D_Map.extent(1), ny = Det2D_Map.extent(2);
  // The zone is rounded to whole pixels and cut to the map: 9.6 to 25.3 becomes 10 to 25.
  const int i1 = std::max(1, nint(Det2D_Zone[0])), i2 = std::min(nint(Det2D_Zone[1]), nx);
  const int j1 = std::max(1, nint(Det2D_Zone[2])), j2 = std::min(nint(Det2D_Zone[3]), ny);
  // Heights in counts dwarf a zone a few pixels wide: they are scaled so that the highest spans
  // the zone's larger side.
  float top = 0.0f;
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) top = std::max(top, Det2D_Map(i, j));
  // For columns 10 to 30, rows 10 to 20 and a highest count of 5000 the factor is 20 / 5000 =
  // 0.004, so the peak stands 20 units high. Without a positive count the factor is 1, which
  // avoids a division by zero.
  const float height_scale = top > 0.0f ? static_cast<float>(std::max(i2 - i1, j2 - j1)) / top : 1.0f;
  std::vector<float> x, y, z;
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) {
      x.push_back(static_cast<float>(i));
      y.push_back(static_cast<float>(j));
      z.push_back(Det2D_Map(i, j) * height_scale);
    }
  gui::W3dVertices(x, y, z);
  // At least four points are wanted in both directions: columns 10 to 12 are refused, 10 to 13 are
  // accepted.
  if (std::abs(i2 - i1) < 3 || std::abs(j2 - j1) < 3) {
    latx_gui_messages::Info_Message("You need to increase the zone to PLOT");
    return;
  }
  const int row = i2 - i1 + 1;
  // Vertex numbers start at 1 and run along the rows, as pushed above. With i1 = j1 = 10 and rows
  // of 21 points, pixel (11, 11) is 1 * 21 + 1 + 1 = 23.
  const auto vertex = [&](int i, int j) { return (j - j1) * row + (i - i1) + 1; };
  // The loops stop one short of the zone's edge because a facet takes its corners from the next
  // column and row as well. The corners go round the cell in order; crossing them would twist the
  // facet.
  for (int j = j1; j <= j2 - 1; ++j)
    for (int i = i1; i <= i2 - 1; ++i)
      gui::W3dFacet({vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)}, 1);
  gui::W3dMaterial(1, 255 * 65536);
  ok = true;
}

// Runs a message loop of its own and returns when the surface is closed, so the loop of the
// viewer, and whatever called the redraw, waits here meanwhile.
void Show_Surface_3D() {
  gui::WglSelect(gui::GlWindow, Det2D_SurfaceWin);
  // A drag across the full width turns the surface by half a turn; at 600 pixels one pixel is 0.3
  // degrees. The lower bound of 1 keeps a window of no width from dividing by zero.
  const double degrees_per_pixel = 180.0 / std::max(gui::WglQuery(gui::GlWidth), 1);
  bool ok = false;
  Build_Surface_Model(ok);
  if (!ok) {
    // The window is left open, so a larger zone selected next can be drawn in it.
    gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
    return;
  }
  // The eye eight zone widths away, looking down obliquely from the side of the first rows.
  Surface_Distance = 8.0f * std::max(Det2D_Zone[1] - Det2D_Zone[0], Det2D_Zone[3] - Det2D_Zone[2]);
  // This call fixes the direction and which way is up; set_surface_view then reads the direction
  // back and puts the eye at the real distance from the middle of the zone.
  gui::W3dView({0.0, -1.2, 1.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 0.0, 1.0});
  set_surface_view();
  bool dragging = false;
  std::array<int, 2> start{};
  for (;;) {
    const int kind = lms::Take_Next_Message();
    const gui::MessageRecord& m = lms::Current_Message;
    if (kind == gui::MsgNone || kind == gui::MsgCloseRequest) break;
    if (kind == gui::MsgMouseDown && m.value1 == 1) {
      gui::WMessageAccept(gui::MsgMouseUp, true);
      start = {m.value3, m.value4};
      dragging = true;
    } else if (kind == gui::MsgMouseDown && (m.value1 == 4 || m.value1 == 5)) {
      // Button 4 brings the eye 5 units nearer, but not below 10, and button 5 takes it 5 units
      // away, but not beyond 500.
      Surface_Distance = m.value1 == 4 ? std::max(Surface_Distance - 5.0f, 10.0f)
                                       : std::min(Surface_Distance + 5.0f, 500.0f);
      set_surface_view();
    } else if (kind == gui::MsgMouseUp && m.value1 == 1) {
      gui::WMessageAccept(gui::MsgMouseUp, false);
      dragging = false;
    } else if (kind == gui::MsgMouseMove && dragging) {
      // The turn is counted from the last position, not from the press, which is why start is
      // moved on afterwards. At 0.3 degrees a pixel, 10 pixels to the left turn the view by 3
      // degrees about axis 2.
      gui::W3dViewTurn(2, (start[0] - m.value3) * degrees_per_pixel);
      gui::W3dViewTurn(1, (m.value4 - start[1]) * degrees_per_pixel);
      start = {m.value3, m.value4};
      set_surface_view();
    } else if (kind == gui::MsgExpose || kind == gui::MsgResize) {
      set_surface_view();
    }
  }
  // The OpenGL context is released while its window still exists. The handle then goes to -1,
  // which makes the next zone open a new window.
  gui::WglRelease();
  gui::WindowCloseChild(Det2D_SurfaceWin);
  Det2D_SurfaceWin = -1;
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
}

// On the detector, x and y are not used: the pixel gives a vector in reciprocal space, which the
// inverse UB matrix turns into h, k, l. In a reciprocal map two indices are read from the picture
// and the third is the value of the layer shown, for which Current_Frame is the index.
vec3<float> Picture_Hkl(float x, float y, int i, int j) {
  if (!Det2D_HklMap) {
    if (Numor_Index < 1) return {};
    vec3<float> z{};
    // The row comes before the column here, the reverse of the order in Det2D_Map.
    latx_sxtal_geometry::Pixel_To_Angles(j, i, Current_Frame, Det2D_SxNumors(Numor_Index), z);
    return latx_math_3d::matmul(lid::Current_Orientation.ub_inv, z);
  }
  if (Det2D_AlongL) return {x, y, axis_at(Det2D_AxisL, Current_Frame)};
  if (Det2D_AlongK) return {x, axis_at(Det2D_AxisK, Current_Frame), y};
  return {axis_at(Det2D_AxisH, Current_Frame), x, y};
}

void Det2D_Mouse_Event() {
  // This is a copy because a redraw can reach Show_Surface_3D, whose loop overwrites
  // Current_Message.
  const gui::MessageRecord m = lms::Current_Message;
  const int kind = lms::Current_Message_Kind;
  if (m.win == Det2D_SectionWin || m.win == Det2D_SurfaceWin) {
    // Closed child windows have the handle -1, so the test for a positive one keeps a message
    // without a window from matching them.
    if (kind == gui::MsgMouseDown && m.value1 == 3 && m.win > 0) {
      detail::close_child_windows();
      gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
    }
    return;
  }
  if (m.win != Det2D_Pane[1] || Det2D_Pane[1] == 0) return;
  double x = 0.0, y = 0.0;
  // The conversion uses the plot axes in force, so whoever draws a graph in another window has to
  // call Restore_View before the mouse is read again.
  gui::IPgUnitsFromGrUnits(m.gx, m.gy, x, y);
  const bool inside = Inside_Picture(static_cast<float>(x), static_cast<float>(y));
  if (kind == gui::MsgMouseDown) {
    if (m.value1 == 1 && inside) {
      // Releases are asked for just while a band is being pulled, and are switched off again when
      // it ends.
      gui::WMessageAccept(gui::MsgMouseUp, true);
      Det2D_RubberBand = 1;
      gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
      gui::IGrLineType(gui::LineDashed);
      gui::IGrColour("Yellow");
      // Both ends start at the press point, so that the first move finds a figure already drawn
      // and can erase it by drawing it again. Exclusive-or mode must therefore be on before the
      // first draw.
      Det2D_BandStart = Det2D_BandEnd = {m.gx, m.gy};
      gui::IGrPlotMode(gui::PlotXor);
      gui::IGrFillPattern(gui::FillOutline);
      draw_band();
    } else if (m.value1 == 3 && Det2D_Map.allocated()) {
      whole_picture_zone();
      if (Det2D_Zone[1] > Det2D_Zone[0] && Det2D_Zone[3] > Det2D_Zone[2])
        Draw_2D_Image(Det2D_Zone[0], Det2D_Zone[1], Det2D_Zone[2], Det2D_Zone[3]);
    }
    return;
  }
  if (kind == gui::MsgMouseMove) {
    if (Det2D_RubberBand == 1) {
      // The readout of the last move selected the window of the status bar: the band is on the
      // graphics pane, where the figure drawn last is drawn again to erase it.
      gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
      // The old figure has to be erased before its end point is changed; afterwards its place
      // would be lost and it would stay on the picture.
      draw_band();
      Det2D_BandEnd = {m.gx, m.gy};
      draw_band();
    }
    if (!inside) return clear_status();
    if (Det2D_Mode == 1) {
      status(1, " Numor= " + format_line("(i8)", Numor_Current));
      status(2, " Frame= " + format_line("(i4)", nint(x)));
      // This is the height of the cursor on the graph, in the chosen scale, not the value stored
      // for the frame.
      status(3, " Int= " + format_line("(f10.2)", y));
      return;
    }
    status(3, " X= " + format_line("(f10.4)", x));
    status(4, " Y= " + format_line("(f10.4)", y));
    int i = 0, j = 0;
    if (!Det2D_HklMap) {
      // Pixels are centred on whole numbers, so x = 12.6 belongs to column 13.
      i = nint(x);
      j = nint(y);
    } else {
      const latx::barray1<float>& ax = Det2D_AlongH ? Det2D_AxisK : Det2D_AxisH;
      const latx::barray1<float>& ay = Det2D_AlongL ? Det2D_AxisK : Det2D_AxisL;
      i = latx_math_general::locate_rb(axis_span(ax), static_cast<float>(x));
      j = latx_math_general::locate_rb(axis_span(ay), static_cast<float>(y));
    }
    // Rounding or the search on an axis can give an index off the map; the intensity is then left
    // as it was.
    if (Det2D_Map.allocated() && i >= 1 && j >= 1 && i <= Det2D_Map.extent(1) && j <= Det2D_Map.extent(2))
      status(2, " Int= " + format_line("(f10.2)", Det2D_Map(i, j)));
    if (Det2D_Instrument_Set) {
      Det2D_LastHkl = Picture_Hkl(static_cast<float>(x), static_cast<float>(y), i, j);
      status(1, " Last (h,k,l)-real :" + format_line("(3f10.3)", Det2D_LastHkl[0], Det2D_LastHkl[1], Det2D_LastHkl[2]));
    }
    return;
  }
  if (kind != gui::MsgMouseUp || Det2D_RubberBand != 1) return;
  gui::WMessageAccept(gui::MsgMouseUp, false);
  Det2D_RubberBand = 0;
  gui::IGrSelect(gui::DrawWin, Det2D_Pane[1]);
  // The last figure is erased while exclusive-or is still on; in normal mode the same call would
  // leave it standing on the picture.
  draw_band();
  gui::IGrPlotMode(gui::PlotNormal);
  gui::IGrLineType(gui::LineSolid);
  if (!inside) return;
  double x0 = 0.0, y0 = 0.0;
  gui::IPgUnitsFromGrUnits(Det2D_BandStart[0], Det2D_BandStart[1], x0, y0);
  // A band selects nothing on the omega scan; the whole scan is drawn again from the values
  // already computed.
  if (Det2D_Mode == 1) return Plot_Sections();
  if (Det2D_Tool == 0 || Det2D_Tool == 2) {
    if (std::fabs(x - x0) > 0.02) {
      const std::array<float, 2> yr = zone_y_range();
      // Pulling the band in either direction gives the same zone: from x = 30 to x = 10 it is 10
      // to 30. Columns are cut to the part now drawn, rows to the full height of the picture.
      Det2D_Zone = {static_cast<float>(std::max<double>(Det2D_Limits[0], std::min(x, x0))),
                    static_cast<float>(std::min<double>(Det2D_Limits[1], std::max(x, x0))),
                    static_cast<float>(std::max<double>(yr[0], std::min(y, y0))),
                    static_cast<float>(std::min<double>(yr[1], std::max(y, y0)))};
    } else {
      // A click, or a band with almost no width, takes the range now drawn.
      Det2D_Zone = Det2D_Limits;
    }
    if (Det2D_Tool == 0) {
      if (Det2D_Zone[1] > Det2D_Zone[0] && Det2D_Zone[3] > Det2D_Zone[2])
        Draw_2D_Image(Det2D_Zone[0], Det2D_Zone[1], Det2D_Zone[2], Det2D_Zone[3]);
      return;
    }
    if (Det2D_SurfaceWin < 1) Det2D_SurfaceWin = open_child("3D Surface");
    // With the surface tool on, this redraw leads to Show_Surface_3D and comes back when the
    // surface is closed.
    return Redraw_2D_Window();
  }
  const std::array<float, 2> a{static_cast<float>(x0), static_cast<float>(y0)},
      b{static_cast<float>(x), static_cast<float>(y)};
  // The points must be in place before the redraw, which computes the values along them and plots
  // the section.
  latx_math_general::points_in_line2d(a, b, Section_Points, Det2D_SectionPts);
  if (Det2D_SectionWin < 1) Det2D_SectionWin = open_child("Cross Section");
  Redraw_2D_Window();
}

}  // namespace lumq_det2d
