// The lit 3-D model of the loaded profiles: the grid of the contour and surface
// views (lumq_graphics' Grid_X, Grid_Y, Grid_Z) as a surface in the GUI kit's
// retained 3-D model, its width along X, its depth across the profiles and its
// height the intensity, standing on two axis rods with tick rings, labels and
// titles; and the child window that shows it with an OpenGL canvas and its own
// menu and event loop (render method, light and eye, scale, colours, smoothing,
// rotation played by a timer, the .w3d model file, a PostScript print).
//
// Positions follow from a distance d, an elevation e and a rotation r in degrees
// with y up: (d cos e sin r, d sin e, d cos e cos r).
#ifndef LUMQ_3DMODEL_H
#define LUMQ_3DMODEL_H

#include <array>
#include <string>

namespace lumq_3dmodel {

// ---------------------------------------------------------------- state

struct Model3D_State_Type {
  int render_method = 4;  // a gui::W3dMethod: 0 wireframe .. 5 Phong
  double light_elevation = 45.0, light_rotation = 0.0, light_distance = 12.0;
  double view_elevation = 22.5;  // -89.9 .. 89.9
  double view_rotation = -45.0;  // -180 .. 180
  double view_distance = 20.0;   // 2 .. 30
  double scale_x = 1.0, scale_y = 1.0, scale_z = 1.0;  // 0.2 .. 5.0
  std::array<double, 3> view_position{};
  std::array<double, 3> light_position{};
  int material_colour = 160 + 256 * 50 + 65536 * 192;  // kept from one opening to the next
  int edge_colour = 0;
};
inline Model3D_State_Type Model3D_State;

// Sets the angles, distances and scale factors to their initial values and computes both
// positions; the two colours stay.
void Reset_Model3D_State();

inline int Model3D_Win = 0;        // the child window while it is open
inline double Anim_Step = 4.0;     // degrees of rotation per tick of timer 1; the sign is the direction
inline bool Dragging = false;      // a left-button drag runs
inline std::string W3d_File_Name;  // the last name the model was saved under

inline constexpr int Menu_Model3D = 30002;
inline constexpr int View_Dialog = 123, Light_Dialog = 130, Scale_Dialog = 131, Info_Dialog = 132,
                     About_Dialog = 103;
inline constexpr int Animation_Timer = 1;
inline constexpr int Background_Colour = 192 + 256 * 192 + 65536 * 192;

// ---------------------------------------------------------------- model

void Compute_View_Position();
void Compute_Light_Position();

// Smooths the grid in place: each profile, then each point across the profiles, by the
// five-point filter; every call smooths once more.
void LowPass_Grid();

// Builds the model from the grid and the state: one vertex per grid point, one facet per grid
// cell, the two axis rods with their labels and titles, the six materials.
void Build_Model3D();

// Draws the model into the window: background, edge colour, light, eye, render, swap.
void Redraw_Model3D();

// Fill the eye (dialog 123, with the status bar's rotation and elevation) or light (dialog 130)
// fields and the orientation picture of the dialog shown.
void Show_View_Geometry();
void Show_Light_Geometry();

// One tick of the played rotation: the rotation moved by Anim_Step, wrapped into -180..180.
void Animation_Step();
// A drag of the pointer by (dx, dy) graphics units turns the eye: rotation by dx 180 / width,
// elevation by dy 180 / height, wrapped and limited to -89.9..89.9.
void Drag_View(double dx, double dy);

// ---------------------------------------------------------------- window

// Shows the grid, built beforehand, in the child window until the user leaves it; restores the
// main window's graph mode then (the caller redraws the main window).
void Model3D_Main();

// Writes the model as a .w3d file chosen by the user (the extension put in place of the name's own).
void Save_W3d_File();

// Prints the model: PostScript into a file named in the hard-copy options, or the printer on Windows.
void Print_Model3D();

}  // namespace lumq_3dmodel

#endif
