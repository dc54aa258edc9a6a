// The visualizer's processing: the input file with its side files, the
// electron-diffraction planes, the Cartesian frame of reciprocal space and the
// reciprocal cells, the point lists of the plane and 3-D views, the observed
// spots of diffractometer angles and electron-diffraction planes, and the
// search of unit cells from observed reciprocal points.
//
// Every routine works on the shared state (orsc_param.h). Positions are in
// 1/angstrom without a factor 2 pi, angles in degrees. Failures are shown in a
// box titled "Error Message" and set orsc_param::input_error; reports are text
// lines on standard output, the program's console window.
#ifndef ORSC_PROC_H
#define ORSC_PROC_H

#include <optional>
#include <string>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "orsc_param.h"

namespace orsc_proc {

using latx_crystal_metrics::Cell_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ---------------------------------------------------------------- input files

// Reads the input file named by orsc_param::file_name (in the working
// directory) and its side files into the state; input_error is false when the
// whole file was read.
void read_input_file();

// Reads an electron-diffraction planes file from the open unit: its keyword
// values and the planes of its reciprocal_bases block, made primitive,
// scaled by the camera constant and ordered.
void read_input_ed(int unit);

// ------------------------------------------------ frame and reciprocal cells

// The matrix M with Cartesian = M (h, k, l): x along u*, y in the plane of u*
// and v* on v*'s side, z completing a right-handed frame; symbol_length := 0.7 |u*|.
mat3<float> get_recip_to_cart(const vec3<float>& u, const vec3<float>& v, const Cell_Type& cell);

// The Cartesian a*, b*, c* of every cell into reciprocal_axes_ref and
// reciprocal_axes; recip_basis_inv := the inverse of cell 1's matrix.
void recip_cell_3d();

// ---------------------------------------------------------------- point lists

// The lattice points i u + j v with d >= d_min into plane_refl (d in s) and plane_xyz.
void list_reflec_plane(const vec3<float>& u, const vec3<float>& v, float d_min);

// The lattice points inside the sphere 1/d_min into plane_refl (1/d in s) and
// plane_xyz; the reflections, when there are any, into the 3-D points.
void list_reflec_3d();

// layer_limits and layer from the range of h, k and l of the reflections.
void reflec_obs_limits();

// -------------------------------------------------------------- observed spots

// The scattering vectors of the angle records (words 8-10) and the 3-D points
// from them, turned by R when given.
void reflec_ang_3d(std::optional<mat3<float>> R = std::nullopt);

// The 3-D points of the selected planes 1..np: each plane's 2-D lattice
// within 1/d_min, tilted about x by its reference angle, turned by R when
// given; one line on standard output.
void gen_cartesian_ed(latx::barray1<orsc_param::ED_Plane_Type>& planes, int np, float d_min,
                      std::optional<mat3<float>> R = std::nullopt);

// ---------------------------------------------------------------- cell finding

// Finds unit cells indexing the shown 3-D points, ranks them and makes the
// best one cell 1, indexing the points and the ED planes; status is true when
// a cell was found. Reports on standard output.
void search_shortest_vectors(bool& status);

// The cell of three indexed reciprocal vectors of lengths m1, m2, m3: a6 the
// angle between vectors 1 and 2, a4 and a5 those of vector 3 with x and y;
// its conventional cell, the matrix T from the given cell, and its type text.
void get_cell_from_3reflections(float m1, float m2, float m3, float a4, float a5, float a6,
                                const vec3<int>& h1, const vec3<int>& h2, const vec3<int>& h3,
                                Cell_Type& cell, mat3<float>& T, bool& ok, std::string& cell_type);

}  // namespace orsc_proc

#endif
