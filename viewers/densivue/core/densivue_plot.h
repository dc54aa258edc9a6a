// The plot window of densivue: a section of the loaded map drawn as contour
// lines, filled contours or a 3-D contour surface, or the whole map as an
// isosurface; its toolbars, layer stepping, switches and hard copies; the
// geometry of layers and planes; the commands of its dialogs (levels,
// colours, line styles, map box, plane, added layers, isosurface level and
// box); and the mouse.
//
// The window re-dresses the main window while it runs its own event loop and
// gives it back when left. Every drawing goes into the off-screen image
// `plot_view.image` and is then copied into the window. Colours are entries
// of the kit's palette: 0 the background, 120 the foreground, 197 to 216 the
// levels 1 to 20, 16, 128 and 192 the atoms on, below and above the section,
// 60 the vertical axis of the 3-D surface, 83 to 95 the depths of the isosurface.
#ifndef DENSIVUE_PLOT_H
#define DENSIVUE_PLOT_H

#include <array>

namespace densivue_plot {

using Point = std::array<float, 3>;

// ---------------------------------------------------------------- the window

// Opens the plot window on the loaded map and returns when the user leaves it.
void run_plot_window();
// Opens the plot window and returns at once: the re-dressed window, the image and the first drawing.
void open_plot_window();
// Acts on one message of the plot window's loop (`event`); false when the window is to be left.
bool plot_window_message(int type);
// Acts on a command of the plot window's toolbars; false when the window is to be left.
bool plot_command(int id);
// Gives the main window back.
void leave_plot_window();
// The fixed palette entries that the drawings use (atoms, axes, isosurface depths).
void set_fixed_palette();
// Draws the view of the current kind: draw_isosurface for kind 4, else draw_map_section.
void redraw();

// ---------------------------------------------------------------- view geometry

Point frac_to_cart(const Point& x);
Point cart_to_frac(const Point& X);
// Cartesian vector into the plane's frame (normal along z), and back.
Point rotate_into_plane(const Point& v);
Point rotate_out_of_plane(const Point& v);
// Turns by -angle (degrees) about x, y or z.
Point rotate_about_x(const Point& v, float angle);
Point rotate_about_y(const Point& v, float angle);
Point rotate_about_z(const Point& v, float angle);

// ---------------------------------------------------------------- sections

// Extracts the section and draws it, with its axes, atoms, legend and title.
void draw_map_section();
// Adds layer L of a section in its true shape into the section; its size, 2 Nh + 1 by 2 Nv + 1.
void add_oblique_layer(int layer, int& n_across, int& n_up);
// The 50 x 50 section of the plane (a sum over depths when adding layers).
void compute_plane_section();
// The section's value at (x, y) in plot units, by bilinear interpolation.
float section_value_at(float x, float y);
// Command 40048: the ranges of added layers (dialog 108).
void add_layers_dialog();

// ---------------------------------------------------------------- overlays

void draw_oblique_axes();
void draw_section_outline();
void draw_atoms_overlay();

// ---------------------------------------------------------------- isosurface

// Command 40076: the isosurface view of the whole map.
void show_isosurface();
// Reads <code>.enl, the bond list of the isosurface view.
void read_bond_list();
void draw_isosurface();
// The palette entry of a depth between low (95) and high (83).
int iso_colour_index(float value, float low, float high);
// The bond list in Cartesian coordinates about its centroid, and the window about it.
void center_bond_list();
// Turns the bond list and the vertices by the stored view rotation.
void apply_view_rotation();

// ---------------------------------------------------------------- commands of the dialogs

// Command 40038: the plane through three points (dialog 101).
void define_plane();
// Command 40047: the levels (dialog 114, with 112 and 117), or the isosurface level (120).
void define_levels();
// Command 40035: the map box (dialog 110), or the isosurface box (121).
void set_map_limits();
// Command 40044: the view back to its start.
void reset_plot_view();

// ---------------------------------------------------------------- mouse

// A mouse move: the pointer read-out, or the turn of a 3-D view.
void plot_mouse_move();

}  // namespace densivue_plot

#endif
