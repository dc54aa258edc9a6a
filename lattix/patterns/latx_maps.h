// Density maps: three-dimensional grids of a scalar over one unit cell.
// Point interpolation, marching-cubes isosurfaces, peak search, statistics,
// resampling over a box or a plane, and contour lines of a two-dimensional grid.
//
// Grid conventions. The map Rho(1..na, 1..nb, 1..nc) holds the value at the
// fractional position ((i - 1)/na, (j - 1)/nb, (k - 1)/nc); the plane at
// fraction 1 is not stored, it is the plane of index 1 again. The map is
// periodic: an index outside 1..n stands for ((i - 1) mod n) + 1. A fractional
// coordinate is reduced into [0, 1) as x + 10 minus its integer part.
//
// Module state: Map_Module_Error and Map_Module_Error_Mess (150 characters),
// cleared by clear_err_maps and at the start of Density_Map_Statistics and
// Search_Density_Peaks, set by Density_Map_Statistics; the isosurface table.
// The library is called from one thread at a time.
#ifndef LATX_MAPS_H
#define LATX_MAPS_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_maps {

using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// A candidate peak: its fractional position and the value stored with it.
struct Peak_Candidate {
  vec3<float> x{};
  float value = 0.0f;
};

// ---------------------------------------------------------------- module state

inline bool Map_Module_Error = false;                // the last map routine failed
inline std::string Map_Module_Error_Mess(150, ' ');  // its message, blank-padded to 150

// The marching-cubes table, entries 0..255 (columns) of 14 integers (rows):
// group count, polygon kind, then twelve edge numbers consumed group after
// group. Entries 0..127 hold mixed polygons (kinds 1 to 6), entries 128..255
// triangles only; entry 255 - d describes the same surface as entry d.
inline latx::barray2<int> Isosurface_Table(latx::bounds{1, 14}, latx::bounds{0, 255});

// The most vertices an isosurface, and the most points a set of contour
// segments, can hold.
inline constexpr int max_isosurface_points = 150000;

// Clears the module error state.
void clear_err_maps();

// --------------------------------------------------------------- interpolation

// (1 - t) a + t b.
float Linear_Interpolation(float t, float a, float b);
// The bilinear function with V00 at (0,0), V01 at (0,1), V10 at (1,0) and V11
// at (1,1), at (t, u); offsets outside [0, 1] extrapolate.
float Bilinear_Interpolation(float t, float u, float V00, float V01, float V10, float V11);
// The trilinear function with Vxyz at the corner (x, y, z), at (tx, ty, tz).
float Trilinear_Interpolation(float tx, float ty, float tz, float V000, float V001, float V010, float V011,
                              float V100, float V101, float V110, float V111);

// ------------------------------------------------------------------ isosurface

// The vertices of the isosurfaces of Rho at the levels Levels(1..NLevels), as
// polygons whose vertices are the mid-points of the cube edges the surface
// crosses: column p of Points holds x, y, z (fractions of the cell) and the
// kind code of its group; Counts(l) the vertices of level l. Mode "TR" or "tr"
// (after leading blanks) asks for triangles only. Box (x1, x2, y1, y2, z1, z2)
// limits the cubes walked (default the cell, with a margin of about two grid
// intervals); Step the cube edge in grid intervals (default 1, 1, 1). At most
// max_isosurface_points vertices are stored; Points is reallocated (4 x
// max_isosurface_points) when smaller.
void Marching_Cubes_Isosurface(const latx::barray3<float>& Rho, const std::array<int, 3>& Grid, int NLevels,
                               std::span<const float> Levels, std::string_view Mode, std::span<int> Counts,
                               latx::barray2<float>& Points, std::optional<std::array<float, 6>> Box = {},
                               std::optional<std::array<int, 3>> Step = {});
// The mid-point of cube edge 1..12 in cube units; (0, 0, 0) for other numbers.
vec3<float> Edge_Midpoint(int Edge);
// (Re)writes the 256 entries of Isosurface_Table.
void Fill_Isosurface_Table();
// The table entry of a cube: Flags(k) = 1 when corner k - 1 is inside, folded
// into the triangle half (TriangleMode) or the polygon half.
int Cube_Configuration_Number(std::span<const int> Flags, bool TriangleMode);
// The eight corner flags of a configuration number 0..255.
std::array<int, 8> Configuration_Corner_Flags(int Number);
// The point where the surface at Level crosses edge 1..12 of a cube with the
// corner values V0..V7, by linear interpolation (the mid-point when the two
// corner values differ by 1e-5 or less); (0, 0, 0) for other edge numbers.
vec3<float> Interpolated_Edge_Point(int Edge, float Level, float V0, float V1, float V2, float V3, float V4,
                                    float V5, float V6, float V7);

// ----------------------------------------------------------------- peak search

// The highest peaks of Rho, one per set of symmetry-equivalent positions:
// column p of Peaks holds the refined position in the asymmetric unit and the
// value of Rho at the grid maximum. NPeaks is in: the peaks wanted, out: the
// peaks stored. With AbsoluteValues true minima count by their magnitude.
// Peaks is reallocated (4 x NPeaks) when smaller.
void Search_Density_Peaks(const latx::barray3<float>& Rho,
                          const latx_crystallographic_symmetry::Space_Group_Type& SpG,
                          const latx_crystal_metrics::Cell_Type& Cell, int& NPeaks, latx::barray2<float>& Peaks,
                          std::optional<bool> AbsoluteValues = {});
// The position of the maximum at grid point (i, j, k) of the map W, refined by
// a quadratic fit to ln W over its 18 nearest neighbours, reduced into [0, 1).
vec3<float> Refine_Peak_Position(const latx::barray3<int>& W, int i, int j, int k);
// Stores the candidate's asymmetric-unit image as column Count + 1 of Peaks
// unless a symmetry image of a stored peak lies within 0.25 of it.
void Add_Unique_Peak(const Peak_Candidate& Candidate, const latx_crystallographic_symmetry::Space_Group_Type& SpG,
                     const latx_crystal_metrics::Cell_Type& Cell, int& Count, latx::barray2<float>& Peaks);

// ------------------------------------------------------------------ statistics

// Largest, smallest and mean value of Rho and their standard deviation (0
// when the variance is 1e-4 or less). An empty map is an error that leaves
// the results unchanged.
void Density_Map_Statistics(const latx::barray3<float>& Rho, float& MaxV, float& MinV, float& AveV, float& SigmaV);

// ------------------------------------------------------------------ resampling

// Extended(1..na+1, 1..nb+1, 1..nc+1): the map interpolated over the box
// (x1, x2, y1, y2, z1, z2); over the unit cell the map with its first planes
// repeated. Extended is reallocated when its shape differs.
void Resample_Map_Box(const latx::barray3<float>& Rho, const std::array<int, 3>& Grid,
                      const std::array<float, 6>& Box, latx::barray3<float>& Extended);
// Section(1..m, 1..n): the map interpolated on the window (p1, q1, p2, q2) of
// the lattice plane Code (1: layer along c, rows along a, columns along b; 2:
// layer along a; 3: layer along b) through grid layer Layer. Section is
// reallocated when its shape differs.
void Interpolate_Map_Section(const latx::barray3<float>& Rho, const std::array<int, 3>& Grid, int Code, int Layer,
                             const std::array<float, 4>& Window, const std::array<int, 2>& Size,
                             latx::barray2<float>& Section);

// -------------------------------------------------------------------- contours

// Appends to Segments the contour segments of the grid D(ILB:IUB, JLB:JUB)
// with column coordinates X and row coordinates Y at the ascending levels
// Z(1..NLevels): each segment is two columns (x, y, level number). NPoints is
// in: the columns used, out: the new count; segments beyond the capacity
// (max_isosurface_points or the columns of Segments) are dropped.
void Trace_Contour_Lines(const latx::barray2<float>& D, int ILB, int IUB, int JLB, int JUB,
                         const latx::barray1<float>& X, const latx::barray1<float>& Y, std::span<const float> Z,
                         int NLevels, int& NPoints, latx::barray2<float>& Segments);
// Where the straight line from point P1 to point P2 of a triangle crosses
// zero: H are the level-relative values and C one coordinate of the points
// (index 0 the centre).
float Contour_Crossing(int P1, int P2, const std::array<float, 5>& H, const std::array<float, 5>& C);

}  // namespace latx_maps

#endif
