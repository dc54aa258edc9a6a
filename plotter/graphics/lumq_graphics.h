// The plot engine of the main window: the driver that remakes, redraws and
// refreshes the graph of the current graph mode, the two-dimensional plot, the
// contour map and the 3-D pictures of several profiles, the overlays of the
// calculation sub-modes, reflection highlights and label boxes, printing and
// the export into graphics files.
//
// Every graph is composed in one off-screen bitmap of the root window's size
// (Plot_Bitmap) and copied onto the window in one step. The overlays of the
// calculation mode, the reflection highlights and the label boxes are drawn
// on the window over that copy, so that putting the bitmap back wipes them.
//
// Graphics units of the window run from (Units_X0, Units_Y0) to (Units_Width,
// Units_Height), 1200 by 800; the plot area is the fraction Area_X1..Area_X2 by
// Area_Y1..Area_Y2 of it. Every drawer leaves the root window the drawing
// target with the whole area and these units. Colours are numbers red + 256
// green + 65536 blue.
#ifndef LUMQ_GRAPHICS_H
#define LUMQ_GRAPHICS_H

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "lumq_preferences.h"

namespace lumq_graphics {

// ---------------------------------------------------------------- module state

inline double Units_X0 = 0.0, Units_Y0 = 0.0, Units_Width = 1200.0, Units_Height = 800.0;
inline double Area_X1 = 0.15, Area_Y1 = 0.15, Area_X2 = 0.85, Area_Y2 = 0.85;

inline int Plot_Bitmap = 0;  // the picture of the graph
// The limits of the last 2-D plot (the X limits of the last contour map too), and the range of
// profiles of the last contour map.
inline float Last_XMin = 0.0f, Last_XMax = 1.0f, Last_YMin = 0.0f, Last_YMax = 1.0f;
inline int Last_First = 1, Last_Last = 1;

// The view angles of the 3-D pictures, degrees.
inline float Rotation = 0.0f;
inline float Elevation = 22.0f;

// The grid of the contour map and of the 3-D surface: X of the points, one Y per profile (its
// number or its temperature), intensities with X running fastest.
inline std::vector<float> Grid_X, Grid_Y, Grid_Z;
inline std::string Grid_Y_Quantity(30, ' ');  // "Pattern" or "Temperature"

// The points of one excluded region, as Extract_Excluded_Points left them.
inline std::vector<float> Excluded_X, Excluded_Y;

// The format dialog of the export.
inline constexpr int Export_Dialog = 122;

// ---------------------------------------------------------------- option lists

// The kit's font number of a font index 1..4; the style flags of a text-style index 1..9; the
// justification letter of a title or X-label position 1..4; the position code of a Y-label
// position 1..10; the kit's marker and its fill of a marker type 1..8; the left of the legend
// keys of a legend position (0: no legend).
int Font_Number(int font);
int Style_Flags(int style);
char Justify_Letter(int position);
std::string Y_Label_Code(int position);
int Marker_Number(int marker_type);
int Marker_Fill(int marker_type);
double Legend_X(int position);

// Puts back the whole area and the window's graphics units on the current target.
void Window_Units();

// A Latin-1 text (the axis titles) as the kit's texts are written.
std::string Kit_Text(const std::string& latin1);

// ---------------------------------------------------------------- driver

// After the loaded profiles changed: the limits from the data, the refinement result, the
// X-space entries, graph mode "single" or "multi", and the 2-D plot.
void Plot_ReMake();
// The graph of the current mode with the current limits.
void Plot_Draw_Mode();
// The stored picture put back on the window (and on the Quick View window), with the overlay of
// the calculation mode.
void Plot_Refresh_Overlay();
// The start screen.
void Plot_Intro_Screen();
// Prints the current graph with the program label (PostScript to a file off Windows).
void Print_Plot();
// The program's name and version in the lower right corner of the current target.
void Plot_Program_Label();

// ---------------------------------------------------------------- pictures

// The 2-D plot of profiles 1..n shown between the limits.
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax);
// The contour map of the grid (built for the X range and the profiles first..last).
void Plot_Graph2d_Contour(float xmin, float xmax, int first, int last);
// Profiles 1..n as lines in a 3-D box (pattern number, X, intensity).
void Plot_Graph3d(int n, float xmin, float xmax, float ymin, float ymax, float rotation, float elevation);
// The grid as a 3-D surface.
void Plot_Graph3d_Surface(float rotation, float elevation);

// Builds the grid of the contour and 3-D surface views over the X window and the profiles
// first..last; failed, with the message, when the loaded profiles cannot form one.
void Build_Contour_Grid(float xlow, float xhigh, int first, int last, bool& failed, std::string& message);
// Draws a regular grid of nx by ny values between zmin and zmax in the contour type of the 2-D
// contour preferences: thin or thick lines, a granulated or smooth gradient, or filled bands
// whose count and level count are clamped and stored back, with a key of the labels that `key`
// makes of the bands' upper values (the last one zmax) in the font of `key_style`.
void Draw_Contour_Type(std::span<const float> z, int nx, int ny, float zmin, float zmax,
                       const std::function<std::vector<std::string>(const std::vector<float>&)>& key,
                       const lumq_preferences::Scale_Style& key_style);
// The points of excluded region `region` of a loaded profile inside xmin..xmax into
// Excluded_X and Excluded_Y; done is set to 0 when two or more were copied.
void Extract_Excluded_Points(int profile, int region, float xmin, float xmax, int& done);

// ---------------------------------------------------------------- overlays and marks

// The overlay of the calculation sub-mode over the window, as Plot_Draw_Mode draws it.
void Draw_Calc_Overlay();
void Draw_Peak_Marks(float xmin, float xmax, float ymin, float ymax);
void Draw_HKLGen_Marks(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Points(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Marker(float x, float y, float r);
// The fitting range, background line and fit peaks of the profile-fitting sub-mode.
void Plot_Fit_Overlay(float xmin, float xmax, float ymin, float ymax);
// The tick marks of the listed reflections of the refinement result (of the generated
// reflections), drawn again red (magenta) and thick.
void Highlight_Prf_Reflections(int count, std::span<const int> list);
void Highlight_HKLGen_Reflections(int count, std::span<const int> list);
// A box of texts with its lower left corner at (x, y) in the current plot units.
void Draw_Label_Box(float x, float y, int count, int width, std::span<const std::string> texts);
void Draw_Prf_Label_Box(float x, float y, int count, std::span<const int> list);

// ---------------------------------------------------------------- export

// Writes the current graph with the program label into a graphics file of the format chosen.
void Export_Graphics();

}  // namespace lumq_graphics

#endif
