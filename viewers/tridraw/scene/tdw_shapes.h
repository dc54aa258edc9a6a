// The unit shapes of the scene and the drawing quality. Atoms, bonds and
// moments are drawn as copies of three display lists, a sphere, a cylinder
// and an arrow, under a translation, rotation and scale; changing the
// quality or the arrow's proportions rebuilds the three lists under their
// old ids, and every object follows without being rebuilt.
//
// - Unit sphere: radius sphere_radius (0.3 angstrom) about the origin.
// - Unit cylinder: radius cylinder_radius (0.05) from the origin to (1, 0, 0), closed by discs.
// - Moment arrow: length 1 along x from x = arrow_offset (tdw_document): a shaft of shaft_radius
//   and shaft_length, then a cone of head_radius at its base.
#ifndef TDW_SHAPES_H
#define TDW_SHAPES_H

namespace tdw_shapes {

// ---------------------------------------------------------------- state

inline int sphere_slices = 20;           // slices and stacks of the unit sphere
inline int cylinder_slices = 20;
inline int cylinder_stacks = 1;
inline int arrow_slices = 20;
inline int arrow_stacks = 1;
inline int requested_sphere_slices = 20;  // the quality the user chose, kept through a coarse phase
inline int requested_cylinder_slices = 20;
inline int requested_cylinder_stacks = 1;
inline int requested_arrow_slices = 20;
inline int requested_arrow_stacks = 1;
inline constexpr double sphere_radius = 0.3;
inline constexpr double cylinder_radius = 0.05;
inline double shaft_radius = 0.07;
inline double head_radius = 0.27;
inline double shaft_length = 0.7;
inline unsigned unit_sphere_list = 0;
inline unsigned unit_cylinder_list = 0;
inline unsigned moment_arrow_list = 0;

// ---------------------------------------------------------------- builders

// Each makes its list id on first use, then compiles the shape under it.
void build_unit_sphere_list();
void build_unit_cylinder_list();
void build_moment_arrow_list();

// ---------------------------------------------------------------- quality

// The meshes of a drag: 6 slices for spheres and arrows, 2 for cylinders; the chosen quality kept.
void set_coarse_quality();
// Back to the chosen quality.
void set_full_quality();
// n slices for the three shapes, for 6 <= n <= 60; other values change nothing.
void set_quality(int n);
// Arrow proportions in percent of its length: the shaft radius (5 or more), the head radius (5 or
// more and not below the shaft), the head length (5 to 95); a value refused changes nothing.
void set_shaft_radius(int percent);
void set_head_radius(int percent);
void set_head_length(int percent);
// The three lists built again.
void rebuild_unit_shapes();

}  // namespace tdw_shapes

#endif
