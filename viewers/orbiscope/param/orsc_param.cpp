// The reset of the visualizer's state.
#include "orsc_param.h"

namespace orsc_param {

namespace {

// Red takes the lowest byte, so each part must stay within 0 to 255 or it spills into the next.
// For example rgb(0, 128, 255) is 32768 + 16711680 = 16744448.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Ordered from the weakest intensity to the strongest; the reset copies entry i - 1 to
// intensity_colours(i).
constexpr std::array<int, 20> default_intensity_colours = {
    rgb(0, 255, 0),     rgb(0, 0, 251),     rgb(23, 23, 255),   rgb(62, 62, 255),   rgb(31, 131, 184),
    rgb(78, 176, 214),  rgb(128, 128, 255), rgb(3, 222, 222),   rgb(103, 254, 213), rgb(10, 245, 169),
    rgb(10, 245, 128),  rgb(16, 248, 33),   rgb(135, 222, 18),  rgb(199, 247, 53),  rgb(234, 234, 0),
    rgb(255, 255, 0),   rgb(255, 62, 62),   rgb(255, 60, 60),   rgb(255, 0, 0),     rgb(223, 0, 0)};

// Column c: the colours of a*, b* and c* of cell c.
constexpr std::array<std::array<int, 3>, max_cells> default_cell_colours = {{
    {rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)},
    {rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)},
    {rgb(0, 0, 191), rgb(0, 0, 251), rgb(3, 222, 222)}}};

// Entry k is the colour of resolution_circles[k], so its length follows max_resolution_circles.
constexpr std::array<int, max_resolution_circles> default_circle_colours = {
    rgb(0, 0, 255),   rgb(0, 128, 255), rgb(0, 255, 255), rgb(128, 255, 128), rgb(0, 255, 64),
    rgb(255, 128, 0), rgb(255, 0, 0),   rgb(255, 255, 0), rgb(0, 0, 0),       rgb(255, 255, 255)};

}  // namespace

// Lists are emptied through their counts, arrays sized by a file are deallocated, and arrays of
// fixed size are filled. A new variable that depends on the loaded file needs its own line here,
// or it carries over to the next file.
void init_global_parameters() {
  title = std::string(80, ' ');
  laue_class = std::string(5, ' ');
  radiation = std::string(10, ' ');
  atoms.natoms = 0;
  plane_refl.nref = 0;
  reflections.nref = 0;
  n_cells = 0;
  reciprocal_axes_ref.fill(0.0f);
  reciprocal_axes.fill(0.0f);
  geometry = -1;
  wavelength = 0.0f;
  det_distance = 0.0f;
  d_min = 1.0f;
  d_max = 50.0f;
  scale_3d = 1.0f;
  plane_xyz.deallocate();
  points_3d.deallocate();
  points_3d_hkl.deallocate();
  points_3d_show.deallocate();
  xyz_limits = {};
  n_file_points = 0;
  n_points_3d = 0;
  file_points.deallocate();
  angle_records.deallocate();
  plane_u = {};
  mode_2d = mode_3d = ed_data = ed_dialog_open = cells_dialog_open = false;
  angles_data = show_absences = show_observed = false;
  plot_cells = {false, false, false};
  move_cells = {true, true, true};
  dragging = rot_xy_mode = rot_z_mode = translate_mode = zoom_mode = show_recip_cell = false;
  grid_colour = rgb(255, 0, 0);
  hkl_colour = rgb(255, 255, 255);
  absence_colour = rgb(255, 0, 255);
  view_mode = 0;
  layer.fill(0);
  layer_limits.fill(0);
  shift_x = shift_y = 0.0f;
  zoom = 1.0f;
  symbol_length = 0.0f;
  view_rotation = recip_basis_inv = view_matrix = latx_math_3d::identity3<float>();
  show_resolution_circles = false;
  n_resolution_circles = 0;
  // A slot gets its colour back even though it is free; the d of -1 is what marks it so.
  for (int k = 0; k < max_resolution_circles; ++k) resolution_circles[k] = {default_circle_colours[k], -1.0f};
  for (int i = 1; i <= 20; ++i) intensity_colours(i) = default_intensity_colours[i - 1];
  intensity_kind = 0;
  contour_elev = 22.5f;
  contour_azim = 0.0f;
  bitmap = 0;
  // The table counts from 0 with the cell first, the array from 1 with the axis first:
  // cell_colours(2, 3), b* of cell 3, takes default_cell_colours[2][1], which is rgb(0, 0, 251).
  for (int c = 1; c <= max_cells; ++c)
    for (int n = 1; n <= 3; ++n) cell_colours(n, c) = default_cell_colours[c - 1][n - 1];
}

}  // namespace orsc_param
