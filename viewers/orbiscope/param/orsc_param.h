// The visualizer's shared state: the crystal and the lists of the loaded
// input file, the plane and 3-D views, the colours and the shell's texts.
// Every module of the visualizer reads and writes these variables directly;
// init_global_parameters puts them back to the state of no file loaded.
//
// Arrays declared with bounds count from 1 (the cells 1..3, the ED planes
// 1..40, the rows of the point lists). Colours are red + 256 green + 65536
// blue. Positions in reciprocal space are Cartesian, in 1/angstrom, in the
// frame of the reciprocal-to-Cartesian matrix (orsc_proc.h).
#ifndef ORSC_PARAM_H
#define ORSC_PARAM_H

#include <array>
#include <string>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_reflections_utilities.h"

namespace orsc_param {

using latx_crystal_metrics::Cell_Type;
using latx_crystal_metrics::Zone_Basis_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

inline constexpr int max_cells = 3;
inline constexpr int max_ed_planes = 40;
inline constexpr int max_resolution_circles = 10;

// One measured reciprocal plane of an electron-diffraction file.
struct ED_Plane_Type {
  float mod_u1 = 0.0f;          // length of the first basis vector u1, 1/angstrom
  float mod_u2 = 0.0f;          // length of u2
  float angle_u1u2 = 0.0f;      // angle between u1 and u2, degrees
  float ref_angle = 0.0f;       // tilt of the plane about the x axis, degrees
  vec3<int> hkl_u1{};           // indices of u1, found by the cell search
  vec3<int> hkl_u2{};           // indices of u2
  std::string centring = " ";   // centring letter of the net as read ("P" once made primitive)
  bool selected = false;        // the plane is shown and takes part in the processing
  int spot_u1 = 0;              // row of points_3d holding the spot 1 u1 (0: outside the sphere)
  int spot_u2 = 0;              // row holding the spot 1 u2
};

// A measured point of an observed-reflection file: words 1-3 the position
// h, k, l in reciprocal-lattice units, 4-6 zero, 7 the intensity.
struct Obs_Reflection_Type {
  vec3<float> hkl{};
  vec3<float> unused{};
  float intensity = 0.0f;
};

// A spot of an angle file: word k is w[k - 1]; 1 2theta or gamma, 2 nu, 3
// omega, 4 chi, 5 phi (degrees), 6 and 7 the horizontal and vertical position
// on a flat detector, 8-10 the scattering vector computed from them.
struct Obs_Angles_Type {
  std::array<float, 10> w{};
};

// A resolution circle of the plane view.
struct Resolution_Circle {
  int colour = 0;
  float d = -1.0f;              // d-spacing, angstrom; -1 marks a free slot
};

// ------------------------------------------------------ input file and crystal

inline std::string title(80, ' ');
inline std::string laue_class(5, ' ');
inline std::string radiation(10, ' ');             // lower case
inline int n_cells = 0;                            // cells given, 0 to 3
inline latx::barray1<Cell_Type> cells(max_cells);  // cells(1) is the crystal's cell
inline latx_crystallographic_symmetry::Space_Group_Type space_group;
inline latx_atoms::Atom_List_Type atoms;
inline latx_reflections_utilities::Reflection_List_Type reflections;  // I_Obs in f_obs, I_Calc in f_calc
inline float d_min = 1.0f;                         // resolution limit, angstrom
inline float d_max = 50.0f;
inline float wavelength = 0.0f;                    // angstrom
inline float det_distance = 0.0f;                  // sample to detector
inline int geometry = -1;                          // diffractometer code 0-4, 5 electron diffraction, -1 none
inline latx_math_3d::matrix<float, 3, 2> xyz_limits{};  // rows X, Y, Z; column 1 minimum, 2 maximum
inline bool ed_data = false;                       // an electron-diffraction file was read
inline bool angles_data = false;                   // an angle file was read
inline int n_ed_planes = 0;
inline latx::barray1<ED_Plane_Type> ed_planes(max_ed_planes);
inline latx::barray1<std::string> ed_plane_labels =
    latx_crystallographic_symmetry::blank_texts(max_ed_planes, 80);
inline latx::barray2<int> ed_plane_zones(3, max_ed_planes);   // zone axis [uvw] of each plane
inline latx::barray1<Obs_Reflection_Type> file_points;        // the observed-reflection file
inline latx::barray1<Obs_Angles_Type> angle_records;          // the angle file
inline int n_file_points = 0;                      // records of the file read last of the two
inline bool input_error = false;                   // the reader or a list builder failed

// Values of the electron-diffraction file; they keep what a file set.
inline int max_unindexed = 0;
inline float camera_constant = 1.0f;
inline float angular_tolerance = 0.5f;
inline float reciprocal_length_tolerance = 0.002f;

// ---------------------------------------------------------------- the plane view

inline bool mode_2d = false;
inline bool mode_3d = false;
inline latx_math_3d::matrix<float, 2, 3> plane_u{};  // row 1 and row 2: the plane's basis
inline int view_mode = 0;                          // 1 a*, 2 b*, 3 c*, 4 a zone axis
inline latx::barray1<int> layer(4);                // layer index per view direction
inline latx::barray2<int> layer_limits(2, 4);      // row 1 lowest, row 2 highest layer
inline Zone_Basis_Type zone_basis;
inline vec3<int> zone_uvw{};
inline latx_reflections_utilities::Reflection_List_Type plane_refl;  // d in the field s
inline latx::barray2<float> plane_xyz;             // n x 3: x, y, z of each plane point
inline float zoom = 1.0f;                          // pixels per 1/angstrom
inline float symbol_length = 0.0f;                 // reciprocal length scaling the symbols
inline int intensity_kind = 0;                     // 0 observed, 1 calculated, 2 their difference
inline bool show_observed = false;
inline bool show_absences = false;
inline bool show_resolution_circles = false;
inline bool show_recip_cell = false;
inline int n_resolution_circles = 0;
inline std::array<Resolution_Circle, max_resolution_circles> resolution_circles{};
inline int contour_handle = -1;                    // the contour window, -1 when closed
inline float contour_elev = 22.5f;
inline float contour_azim = 0.0f;

// ---------------------------------------------------------------- the 3-D view

inline latx::barray2<float> points_3d;             // n x 5: x, y, z, colour value, d
inline latx::barray2<int> points_3d_hkl;           // 3 x n
inline latx::barray1<bool> points_3d_show;         // n
inline int n_points_3d = 0;
inline latx::barray3<float> reciprocal_axes_ref(3, 4, max_cells);  // (xyz, origin a* b* c*, cell)
inline latx::barray3<float> reciprocal_axes(3, 4, max_cells);      // the same as drawn
inline std::array<bool, max_cells> plot_cells{};
inline std::array<bool, max_cells> move_cells{true, true, true};
inline latx::barray3<int> cell_ranges = [] {       // (first/last, axis, cell): one cell 0..1
  latx::barray3<int> r(2, 3, max_cells);
  for (int c = 1; c <= max_cells; ++c)
    for (int j = 1; j <= 3; ++j) r(2, j, c) = 1;
  return r;
}();
inline mat3<float> view_rotation = latx_math_3d::identity3<float>();
inline mat3<float> recip_basis_inv = latx_math_3d::identity3<float>();
inline mat3<float> view_matrix = latx_math_3d::identity3<float>();
inline float scale_3d = 1.0f;
inline float shift_x = 0.0f;
inline float shift_y = 0.0f;
inline bool rot_xy_mode = false;
inline bool rot_z_mode = false;
inline bool translate_mode = false;
inline bool zoom_mode = false;
inline bool dragging = false;
inline int last_px = 0;
inline int last_py = 0;
inline float last_gx = 0.0f;
inline float last_gy = 0.0f;
inline int bitmap = 0;                             // the off-screen picture of the 3-D view
inline bool cells_dialog_open = false;
inline bool ed_dialog_open = false;

// ---------------------------------------------------------------- colours

inline int grid_colour = 255;
inline int hkl_colour = 0xffffff;
inline int absence_colour = 0xff00ff;
inline latx::barray1<int> intensity_colours(20);   // weakest first
inline latx::barray2<int> cell_colours(3, max_cells);  // (axis a* b* c*, cell)

// ---------------------------------------------------------------- the shell

inline std::string os_kind = "UNIX";
inline std::string dir_sep = "/";
inline std::string quarvel_dir(150, ' ');
inline std::string last_dir(150, ' ');
inline std::string start_dir(150, ' ');
inline std::string arg_dir(150, ' ');
inline std::string file_code(150, ' ');
inline std::string file_name(150, ' ');            // the input file, without its folder
inline std::string points_file(150, ' ');          // HKLFIL, or ANGFIL when both are given
inline std::string refl_file(150, ' ');            // REFFIL
inline std::string ed_file(150, ' ');              // ELDFIL
inline std::string edit_file(150, ' ');
inline std::string path_buffer(512, ' ');
inline bool quit_requested = false;

// ---------------------------------------------------------------- reset

// Puts the state back to that of no file loaded; the cells, the space group,
// the ED planes and their zones, the zone basis, cell_ranges, input_error,
// contour_handle, the pointer positions and the shell keep their values.
void init_global_parameters();

}  // namespace orsc_param

#endif
