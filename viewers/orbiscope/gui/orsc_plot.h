// The visualizer's drawing and settings dialogs: the logo, the plane view of
// a reciprocal layer, the 3-D view of the reciprocal lattice, the contour
// window of measured points, the dynamic change of the unit cell, the cell,
// space-group, resolution, XYZ-limits and zone-axis dialogs, the resolution
// circles and the modeless reciprocal-cells and ED-planes dialogs.
//
// The plane and 3-D views draw on the main window (handle 0); after
// set_scale_limits one plot unit is one pixel of its client area and a point
// (x, y) in 1/angstrom stands at (x zoom, y zoom). Dialog numbers, field
// numbers and texts are those of orsc_resources.h.
#ifndef ORSC_PLOT_H
#define ORSC_PLOT_H

#include <array>
#include <optional>
#include <string>

#include "latx_math_3d.h"

namespace orsc_plot {

using latx_math_3d::vec3;

// ---------------------------------------------------------------- module state

inline std::array<float, 2> plot_xlim{};   // extent of the plotted points, 1/angstrom: minimum, maximum
inline std::array<float, 2> plot_ylim{};
inline std::array<double, 4> plot_units{0.0, 0.0, 1.0, 1.0};  // user units: left, bottom, right, top
inline std::array<float, 18> intensity_radii{};               // radius of intensity class i (1/angstrom)
inline std::string info_text(80, ' ');     // label of the current layer

// The dynamic-cell state, indexed a, b, c, alpha, beta, gamma.
inline std::string dyn_crystal_system(20, ' ');
inline std::array<float, 6> dyn_value{};
inline std::array<float, 6> dyn_reference{};
inline std::array<float, 6> dyn_divisor{100, 100, 100, 100, 100, 100};

// Working colours of the resolution-circles dialog's ten slots.
inline std::array<int, 10> circle_slot_colours{};

// ---------------------------------------------------------------- the plane view

// Paints the main window black with units 0..1.
void init_display();
// Paints the window black and writes the title and version lines.
void write_logo_orbiscope();
// Sets plot_xlim, plot_ylim, zoom and the user units from the plane list or the 3-D points.
void set_scale_limits();
// Draws the whole plot of the current plane.
void draw_plot();
// The projected reciprocal cell as a grid of the basis u1, u2 within d_min.
void plot_reccell_grid(const vec3<float>& u1, const vec3<float>& u2, float d_min);
// Dots at the lattice points of the plane that are not absent, and the origin marker.
void plot_rechkl_plane();
// Open circles at the absent lattice points.
void plot_rechklabs_plane();
// The resolution circles around the origin.
void plot_resolution_circles();
// Filled circles of the observed reflections of the layer, sized and coloured by intensity kind.
void plot_intensity_circles(int kind);
// The axis triad in the lower left corner.
void plot_system();
// Writes the text right-aligned in the upper right corner.
void write_info_inplot(const std::string& text);
// The indices of plane point n with the index along the view direction set to the layer.
vec3<int> plane_point_hkl(int n);

// ---------------------------------------------------------------- the contour window

// Opens (or reuses) the contour window of the picked reflection hkl and draws
// the measured points around it: kind 0 a contour map, 1 a 3-D surface.
void plot_contour(const vec3<int>& hkl, int kind = 0);

// ---------------------------------------------------------------- the 3-D view

// Draws the 3-D picture into the bitmap and copies it onto the main window.
void draw_plot_3d();
// The axes a*, b*, c* of cell c from the origin, then get_rotcell.
void plot_system_3d(int c);
// The lattice box of cell c.
void plot_reccell_3d(int c);
// view_rotation := [a* b* c* of cell 1 in reciprocal_axes_ref] recip_basis_inv.
void get_rotmat();
// view_matrix := [a* b* c* of cell 1 in reciprocal_axes] recip_basis_inv.
void get_rotcell();

// ---------------------------------------------------------------- the dynamic cell

// Opens the modeless "Dynamic Change of Unit Cell" dialog (115).
void dialog_dynamic_cell();
void dynamiccell_initvalues();
void dynamiccell_configdialog();
void dynamiccell_putdialogvalues();
void dynamiccell_getdialogvalues();
// A slider of dialog 115 moved (fields 1057 to 1062).
void dynamiccell_slider(int field);
// A Fine box of dialog 115 toggled (fields 1507 to 1512).
void dynamiccell_fine(int field);

// ---------------------------------------------------------------- modal dialogs

// Each returns true when the dialog was cancelled (not closed by OK).
bool dialog_cell();
bool dialog_spacegroup();
bool dialog_dmin();
bool dialog_limits_xyz();
// -1 nothing done, 0 the zone basis built, 1 the basis could not be built.
int view_zone_axis();
// The semi-modeless "Resolution Circles Plot" dialog with its own message loop.
void dialog_resolution_circles();
// The export dialog that stands for the enhanced metafile: PostScript, PDF or
// SVG; the kit's hard-copy driver chosen, or nothing when cancelled.
std::optional<int> dialog_export_format();

// ---------------------------------------------------------------- modeless dialogs

void dialog_recip_cells();
void read_dialog_recip_cells();
void dialog_ed_angles();
void read_dialog_ed_angles();

}  // namespace orsc_plot

#endif
