// The building of the 3-D model from the grid of the loaded profiles, its smoothing, its
// redraw, the eye and light positions and the orientation pictures of the view dialogs.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "gui_kit.h"
#include "gui_kit_3d.h"
#include "gui_kit_gl.h"
#include "latx_string_utilities.h"
#include "lumq_3dmodel.h"
#include "lumq_graphics.h"
#include "lumq_smoothing.h"
#include "lumq_xspace.h"
#include "runtime_format.h"

namespace lumq_3dmodel {

namespace lgr = lumq_graphics;
namespace lsu = latx_string_utilities;

namespace {

// The view and light angles are kept in degrees, while the standard sine and cosine take radians.
constexpr double degree = std::numbers::pi / 180.0;
constexpr std::array<double, 3> tick_scale = {0.05, 0.12, 0.08};
constexpr std::array<double, 3> title_scale = {0.08, 0.15, 0.10};
constexpr int axis_material = 6;

// Turns spherical coordinates into model coordinates with Y pointing up. Rotation is counted from
// +Z towards +X: distance 10, elevation 0 and rotation 0 give (0, 0, 10), and rotation 90 gives
// (10, 0, 0). The eye and the lamp share it, so equal angles mean equal directions.
std::array<double, 3> position_of(double distance, double elevation, double rotation) {
  const double e = elevation * degree, r = rotation * degree;
  return {distance * std::cos(e) * std::sin(r), distance * std::sin(e), distance * std::cos(e) * std::cos(r)};
}

// A value as the axis labels show it: one decimal, left-adjusted.
std::string label(double value) { return lsu::trim(lsu::adjustl(runtime_format::format_line("(F20.1)", value))); }

// The profile of an axis rod of length l along the revolution axis: a thin rod closed at both
// ends with five rings, at both ends, the quarters and the middle.
std::vector<std::array<double, 2>> rod_profile(double l) {
  constexpr double rod = 0.005, ring = 0.025, width = 0.005;
  // The start and end of each ring along the rod. The end rings lie inside the length and the
  // middle one straddles zero, so with l = 3 the first ring runs from -1.5 to -1.495 and the last
  // from 1.495 to 1.5.
  const double rings[5][2] = {{-l / 2, -l / 2 + width}, {-l / 4, -l / 4 + width}, {-width / 2, width / 2},
                              {l / 4 - width, l / 4}, {l / 2 - width, l / 2}};
  std::vector<std::array<double, 2>> profile;
  for (int k = 0; k < 5; ++k) {
    // Each ring adds four points: up from the rod, along the ring and down again. The very first
    // and very last points have radius 0 instead of the rod's, which closes the revolved body at
    // its ends.
    profile.push_back({k == 0 ? 0.0 : rod, rings[k][0]});
    profile.push_back({ring, rings[k][0]});
    profile.push_back({ring, rings[k][1]});
    profile.push_back({k == 4 ? 0.0 : rod, rings[k][1]});
  }
  return profile;
}

// A text lying on the plane of the axes' height at (x, y, z), reading along x, or along z when
// along_z.
void flat_text(const std::string& text, const std::array<double, 3>& scale, int justify, double x, double y, double z,
               bool along_z = false) {
  // The transformation is started afresh, as the rod or text placed before has left its own. The
  // turns come before the shift, so that x, y and z are plain model coordinates.
  gui::W3dIdentity();
  if (along_z) gui::W3dRotate(3, -90.0);
  gui::W3dRotate(1, -90.0);
  gui::W3dTranslate(x, y, z);
  gui::W3dText(text, scale, justify);
}

// The orientation picture of a view dialog: the rotation seen from above on the left, the
// elevation seen from the side on the right, the eye or the lamp as a dot.
void orientation_picture(int dialog, int field, int background, int dot, double rotation, double elevation) {
  int bitmap = 0;
  gui::WBitmapCreate(bitmap, 300, 100);
  gui::IGrSelect(gui::DrawBitmap, bitmap);
  // The picture gets units of its own, 300 by 100. They replace the plot units, which the last
  // line of this function puts back.
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  gui::IGrUnits(0.0, 0.0, 300.0, 100.0);
  gui::IGrColourN(background);
  gui::IGrFillPattern(gui::FillSolid);
  gui::IGrRectangle(0.0, 0.0, 300.0, 100.0);
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrColourN(0);
  gui::IGrRectangle(1.0, 1.0, 149.0, 99.0);
  gui::IGrRectangle(151.0, 1.0, 299.0, 99.0);
  gui::IGrCircle(75.0, 50.0, 40.0);
  gui::IGrJoin(75.0, 5.0, 75.0, 95.0);
  gui::IGrJoin(20.0, 50.0, 130.0, 50.0);
  // Only the right half of the circle is drawn, as 18 chords of 10 degrees, because the elevation
  // runs from -90 to 90.
  for (int a = -90; a < 90; a += 10)
    gui::IGrJoin(225.0 + 40.0 * std::cos(a * degree), 50.0 + 40.0 * std::sin(a * degree),
                 225.0 + 40.0 * std::cos((a + 10) * degree), 50.0 + 40.0 * std::sin((a + 10) * degree));
  gui::IGrJoin(225.0, 5.0, 225.0, 95.0);
  gui::IGrCharSize(0.03, 0.12);
  gui::IGrCharJustify('C');
  gui::IGrCharOut(140.0, 53.0, "+X");
  gui::IGrCharOut(88.0, 7.0, "+Z");
  gui::IGrCharOut(238.0, 86.0, "+Y");
  gui::IGrCharOut(238.0, 7.0, "-Y");
  gui::IGrCharJustify('L');
  // Draws the mark twice, first filled and then as an outline over the filling, so that it stands
  // out from the lines beneath it.
  const auto marked = [](int colour, double x, double y, double r, bool square) {
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrColourN(colour);
    if (square) gui::IGrRectangle(x - r, y - r, x + r, y + r); else gui::IGrCircle(x, y, r);
    gui::IGrFillPattern(gui::FillOutline);
    gui::IGrColourN(65536 * 255);
    if (square) gui::IGrRectangle(x - r, y - r, x + r, y + r); else gui::IGrCircle(x, y, r);
  };
  marked(Model3D_State.material_colour, 75.0, 50.0, 4.0, true);
  marked(Model3D_State.material_colour, 225.0, 50.0, 4.0, true);
  // +Z points down in this view from above, hence the minus before the cosine: rotation 0 puts the
  // dot at (75, 10) and rotation 90 at (115, 50), in step with position_of.
  marked(dot, 75.0 + 40.0 * std::sin(rotation * degree), 50.0 - 40.0 * std::cos(rotation * degree), 5.0, false);
  marked(dot, 225.0 + 40.0 * std::cos(elevation * degree), 50.0 + 40.0 * std::sin(elevation * degree), 5.0, false);
  // The process number in the name keeps two running programs from writing to the same picture
  // file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("lumeo-orientation-" + std::to_string(::getpid()) + ".png")).string();
  gui::WBitmapSave(bitmap, file);
  // Drawing goes back to the model window before the bitmap is destroyed, so that the current
  // drawing target does not vanish.
  gui::IGrSelect(gui::DrawWin, Model3D_Win);
  gui::WBitmapDestroy(bitmap);
  gui::WDialogSelect(dialog);
  gui::WDialogPutImage(field, file);
  // With an error code the removal does not throw when it fails; a file left behind does no harm
  // to the dialog.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  gui::IGrUnits(lgr::Units_X0, lgr::Units_Y0, lgr::Units_Width, lgr::Units_Height);
}

std::string f8_2(double value) { return runtime_format::format_line("(F8.2)", value); }

}  // namespace

// The position is derived from the distance and the two angles and is not updated by itself. Call
// this after changing one of them and before Redraw_Model3D, which reads only the position.
void Compute_View_Position() {
  const Model3D_State_Type& s = Model3D_State;
  Model3D_State.view_position = position_of(s.view_distance, s.view_elevation, s.view_rotation);
}

void Compute_Light_Position() {
  const Model3D_State_Type& s = Model3D_State;
  Model3D_State.light_position = position_of(s.light_distance, s.light_elevation, s.light_rotation);
}

// Sets the whole state back to its defaults except the two colours, which are set aside first
// because the assignment overwrites everything. The positions are then derived again from the
// default angles and distances.
void Reset_Model3D_State() {
  const int material = Model3D_State.material_colour, edge = Model3D_State.edge_colour;
  Model3D_State = Model3D_State_Type{};
  Model3D_State.material_colour = material;
  Model3D_State.edge_colour = edge;
  Compute_View_Position();
  Compute_Light_Position();
}

// Smooths the shared grid in place, first along each profile and then across the profiles, so a
// second call smooths values that are smoothed already. An empty grid, or one with fewer values
// than nx * ny, is left as it is.
void LowPass_Grid() {
  const int nx = static_cast<int>(lgr::Grid_X.size()), ny = static_cast<int>(lgr::Grid_Y.size());
  if (nx < 1 || ny < 1 || lgr::Grid_Z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) return;
  std::span<float> z(lgr::Grid_Z);
  for (int j = 0; j < ny; ++j) lumq_smoothing::Smooth_5Points(z.subspan(static_cast<std::size_t>(j) * nx), nx);
  // Neighbours across the profiles lie nx values apart: with nx = 100, column 3 is made of the
  // values 3, 103, 203 and so on.
  for (int i = 0; i < nx; ++i) lumq_smoothing::Smooth_5Points(z.subspan(static_cast<std::size_t>(i)), ny, nx);
}

// Replaces the model by one made from the current grid, scale factors and material colour, but
// draws nothing; a redraw has to follow. With fewer than two points or two profiles there is no
// facet to span and the spacings would divide by zero, so it returns and the former model stays.
void Build_Model3D() {
  const Model3D_State_Type& s = Model3D_State;
  const int npts = static_cast<int>(lgr::Grid_X.size()), nprof = static_cast<int>(lgr::Grid_Y.size());
  const std::size_t n = static_cast<std::size_t>(npts) * static_cast<std::size_t>(nprof);
  if (npts < 2 || nprof < 2 || lgr::Grid_Z.size() < n) return;
  std::vector<double> vx(n, 0.0), vy(n, 0.0), vz(n, 0.0);
  // The box of the surface, centred on the origin in x and z, where the eye looks. With all scale
  // factors at 1 it is 3 wide, 2 deep and 2.5 high.
  const double w = 3.0 * s.scale_x, d = 2.0 * s.scale_z, h = 2.5 * s.scale_y;
  const double dx = w / (npts - 1), dz = d / (nprof - 1);
  const auto [low, high] = std::minmax_element(lgr::Grid_Z.begin(), lgr::Grid_Z.begin() + static_cast<std::ptrdiff_t>(n));
  const double zmin = *low, zmax = *high;
  // Equal intensities everywhere give a flat surface at the height of the axes.
  const double height_scale = zmax > zmin ? h / (zmax - zmin) : 0.0;
  for (int j = 1; j <= nprof; ++j)
    for (int i = 1; i <= npts; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * npts + (i - 1);
      vx[k] = -w / 2 + (i - 1) * dx;
      vz[k] = -d / 2 + (j - 1) * dz;
      // The lowest value lies at -h/3, the height of the axes, and the highest at 2h/3: for h =
      // 2.5 that is from about -0.83 to 1.67.
      vy[k] = (lgr::Grid_Z[k] - zmin) * height_scale - h / 3;
    }
  // The room is sized from the grid. The surface takes n vertices and (npts - 1) * (nprof - 1)
  // facets; the rods and the texts are added to the same model afterwards.
  gui::W3dNewModel(static_cast<int>(3 * n), static_cast<int>(9 * n), 30);
  gui::W3dVertices(vx, vy, vz);
  gui::W3dEdgeColour(s.edge_colour);
  gui::W3dSelectMaterial(1);
  for (int j = 1; j < nprof; ++j)
    for (int i = 1; i < npts; ++i) {
      // Vertex numbers count from 1, unlike the index into vx, vy and vz. With npts = 100 the
      // first facet is 1, 2, 102, 101 and 1 again, which closes the outline.
      const int k = (j - 1) * npts + i;
      gui::W3dFacet({k, k + 1, k + npts + 1, k + npts, k});
    }

  // The X axis: its rod, five labels and its title in front of the surface.
  const double base = -h / 3;
  gui::W3dSelectMaterial(axis_material);
  gui::W3dIdentity();
  // The profile is revolved about the upright axis, so the rod is turned onto X and then moved
  // just in front of the surface, whose front edge is at 0.5 * d.
  gui::W3dRotate(3, -90.0);
  gui::W3dTranslate(0.0, base, 0.55 * d);
  gui::W3dRevolution(rod_profile(w), 8);
  // The labels divide the range from the first to the last grid value evenly: 10 to 90 gives 10,
  // 30, 50, 70 and 90. They fit the surface where the grid values are evenly spaced, since the
  // vertices are placed by index.
  const double x1 = lgr::Grid_X.front(), xn = lgr::Grid_X.back();
  for (int q = 0; q <= 4; ++q)
    flat_text(label(x1 + 0.25 * q * (xn - x1)), tick_scale, gui::W3dCentre, -w / 2 + 0.25 * q * w, base, 0.625 * d);
  flat_text(lgr::Kit_Text(lsu::trim(lumq_xspace::X_Axis_Title)), title_scale, gui::W3dCentre, 0.0, base, 0.7 * d);

  // The profile axis on the left: its rod, the values of the first, last and (beyond four
  // profiles) the quarter profiles, and its title.
  gui::W3dIdentity();
  gui::W3dRotate(1, 90.0);
  gui::W3dTranslate(-0.55 * w, base, 0.0);
  gui::W3dRevolution(rod_profile(d), 8);
  const auto p = [](int index) { return lgr::Grid_Y[static_cast<std::size_t>(index - 1)]; };
  // Above four profiles nprof / 4 is at least 1, so the one-based index stays valid. For 20
  // profiles the labels come from the profiles 1, 5, 10, 15 and 20; for four or fewer the three
  // inner labels stay empty.
  const bool quarters = nprof > 4;
  const std::array<std::string, 5> values = {label(p(1)), quarters ? label(p(nprof / 4)) : "",
                                             quarters ? label(p(nprof / 2)) : "",
                                             quarters ? label(p(3 * nprof / 4)) : "", label(p(nprof))};
  for (int q = 0; q <= 4; ++q)
    flat_text(values[static_cast<std::size_t>(q)], tick_scale, gui::W3dRight, -0.56 * w, base, -d / 2 + 0.25 * q * d);
  flat_text(lsu::trim(lgr::Grid_Y_Quantity), title_scale, gui::W3dCentre, -0.7 * w, base, 0.0, true);

  // The colours belong to the material numbers selected above: 1 for the surface and 6 for the
  // axes. As they are set only here, a new material colour shows after a rebuild.
  gui::W3dMaterial(1, s.material_colour);
  gui::W3dMaterial(2, 30 + 256 * 212 + 65536 * 192);
  gui::W3dMaterial(3, 192);
  gui::W3dMaterial(4, 256 * 192);
  gui::W3dMaterial(5, 65536 * 192);
  gui::W3dMaterial(6, 0);
}

// Draws the model as last built, with the current eye, light, edge colour and render method. It
// changes no geometry, so it suffices after a turn or a change of distance.
void Redraw_Model3D() {
  const Model3D_State_Type& s = Model3D_State;
  gui::WglSelect(gui::GlWindow, Model3D_Win);
  gui::W3dBackground(Background_Colour);
  gui::W3dEdgeColour(s.edge_colour);
  gui::W3dLight(s.light_position);
  // The eye looks at the origin with Y upwards. Straight above or below, that upward direction
  // would coincide with the line of sight, which is why the view elevation is held at 89.9 degrees
  // by the dialog and the drag.
  gui::W3dView(s.view_position, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  gui::W3dRender(s.render_method);
  gui::WglSwapBuffers();
}

// Needs the view dialog to be loaded and the position to be computed. The status texts belong to
// the model window, so that window is selected in between; the picture selects the dialog again
// for itself.
void Show_View_Geometry() {
  const Model3D_State_Type& s = Model3D_State;
  gui::WDialogSelect(View_Dialog);
  for (int c = 0; c < 3; ++c) gui::WDialogPutString(1268 + c, f8_2(s.view_position[static_cast<std::size_t>(c)]));
  gui::WindowSelect(Model3D_Win);
  gui::WindowStatusText(3, " Rotation : " + f8_2(s.view_rotation));
  gui::WindowStatusText(4, " Elevation : " + f8_2(s.view_elevation));
  orientation_picture(View_Dialog, 1311, 194 + 256 * 162 + 65536 * 156, 255 + 256 * 50 + 65536 * 50, s.view_rotation,
                      s.view_elevation);
}

void Show_Light_Geometry() {
  const Model3D_State_Type& s = Model3D_State;
  gui::WDialogSelect(Light_Dialog);
  // The ids of the light's three fields do not follow one another, so they are listed instead of
  // counted up.
  const int fields[3] = {1271, 1272, 1293};
  for (int c = 0; c < 3; ++c) gui::WDialogPutString(fields[c], f8_2(s.light_position[static_cast<std::size_t>(c)]));
  orientation_picture(Light_Dialog, 1045, 100 + 256 * 162 + 65536 * 80, 220 + 256 * 220 + 65536 * 220,
                      s.light_rotation, s.light_elevation);
}

// Turns the eye by one step, whose sign gives the direction. Past a limit the rotation starts
// again one step in from the opposite limit: 180 with a step of 1 becomes -179, and -180 with a
// step of -1 becomes 179.
void Animation_Step() {
  double& r = Model3D_State.view_rotation;
  const double next = r + Anim_Step;
  if (next > 180.0)
    r = -180.0 + Anim_Step;
  else if (next < -180.0)
    r = 180.0 + Anim_Step;
  else
    r = next;
  Compute_View_Position();
}

// Turns the eye by a mouse movement given in plot units: the full width or height of the window
// stands for 180 degrees. The rotation wraps round at 180, so 190 becomes -170, while the
// elevation stops short of the poles.
void Drag_View(double dx, double dy) {
  Model3D_State_Type& s = Model3D_State;
  s.view_rotation += dx * 180.0 / (lgr::Units_Width - lgr::Units_X0);
  s.view_elevation += dy * 180.0 / (lgr::Units_Height - lgr::Units_Y0);
  while (s.view_rotation > 180.0) s.view_rotation -= 360.0;
  while (s.view_rotation < -180.0) s.view_rotation += 360.0;
  if (s.view_elevation >= 90.0) s.view_elevation = 89.9;
  if (s.view_elevation <= -90.0) s.view_elevation = -89.9;
  Compute_View_Position();
}

}  // namespace lumq_3dmodel
