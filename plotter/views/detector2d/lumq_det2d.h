// The 2-D detector viewer of the plotter: a child window split into the
// control panel (dialog 165) and a graphics pane, with an event loop of its
// own. It reads single-crystal numors of an area-detector instrument, shows a
// detector frame, the sum of the frames or a cut or projection of the
// reciprocal-space grid of a numor as a contour picture, draws cross sections
// and omega scans, builds 3-D surfaces of a zone and reads h, k, l under the
// cursor.
//
// Every routine reads and writes the viewer's state below, which lives as long
// as the program. Arrays are numbered from 1: Det2D_Map(i, j) is column i
// (horizontal pixel, or the map's x cell) and row j. The counts of a detector
// frame follow the numor's pixel order, the horizontal pixel running fastest:
// pixel (i, j) of a frame is counts((j - 1) Nx + i); the scattering vector of
// that pixel is Pixel_To_Angles(j, i, frame) everywhere in the viewer.
#ifndef LUMQ_DET2D_H
#define LUMQ_DET2D_H

#include <array>
#include <functional>
#include <string>

#include "latx_bounded_array.h"
#include "latx_instrument_data.h"
#include "latx_math_3d.h"

namespace lumq_det2d {

// ---------------------------------------------------------------- types

// A saved drawing geometry: ten (low, high) pairs: graphics area x, y; graphics units x, y; a
// spare pair; plot area x, y; plot units x, y; z units.
struct Graph_View_Type {
  std::array<std::array<float, 2>, 10> pair{};
};

// ---------------------------------------------------------------- windows and panes

inline constexpr int Panel_Dialog = 165;     // the control panel
inline constexpr int Progress_Dialog = 166;  // "Reading Numors..."
inline constexpr int UB_Dialog = 181;        // "Reading UB-Matrix"
inline constexpr int Det2D_Toolbar = 30107;

inline int Det2D_Win = 0;                    // "Graphics in 2D", while it is open
inline std::array<int, 2> Det2D_Pane{};      // 1 the panel, 2 the graphics pane
inline int Det2D_SectionWin = -1;            // the cross-section window; -1 when not open
inline int Det2D_SurfaceWin = -1;            // the 3-D surface window; -1 when not open
inline int Det2D_Bitmap = 0;                 // the picture of the graphics pane

// Views: 1 the picture, 2 the omega scan, 3 the cross section, 4 unused.
inline std::array<Graph_View_Type, 5> Det2D_Views{};

// ---------------------------------------------------------------- display state

inline int Det2D_Mode = 0;        // 0 the picture, 1 the omega-scan plot
inline int Det2D_Tool = 0;        // 0 none (zoom), 1 cross sections, 2 3-D surface
inline int Det2D_SelectTool = 0;  // 0 rectangle, 1 line
inline int Det2D_Scale = 0;       // 0 linear, 1 logarithmic, 2 square root
inline bool Det2D_Drawn = false;  // a picture or plot is on the graphics pane

// ---------------------------------------------------------------- picture data

inline latx::barray2<float> Det2D_Map;        // (columns, rows)
inline int Det2D_Nx = 0, Det2D_Ny = 0;        // pixels of the detector, horizontal and vertical
inline int Det2D_PixelsPerFrame = 0;
inline latx::barray1<float> Det2D_MapX, Det2D_MapY;
inline std::array<float, 4> Det2D_MapLimits{};  // x-min, x-max, y-min, y-max of the whole map
inline std::string Det2D_Title(120, ' ');
inline bool Det2D_HklMap = false;
inline bool Det2D_AlongH = false, Det2D_AlongK = false, Det2D_AlongL = true;
inline latx::barray1<float> Det2D_AxisH, Det2D_AxisK, Det2D_AxisL;
inline int Det2D_NH = 0, Det2D_NK = 0, Det2D_NL = 0;
inline latx::barray3<float> Det2D_HklGrid;    // (NH, NK, NL) mean counts
inline std::array<float, 4> Det2D_Limits{};   // x-min, x-max, y-min, y-max of the picture shown
inline std::array<float, 4> Det2D_Zone{};     // x1, x2, y1, y2 of the zone last selected

// Cross sections and omega scans.
inline constexpr int Section_Points = 50;
inline latx::barray2<float> Det2D_SectionPts = latx::barray2<float>(2, Section_Points);  // (x or y, point)
inline latx::barray1<float> Det2D_SectionVals = latx::barray1<float>(Section_Points);
inline latx::barray1<float> Det2D_OmegaVals;

// ---------------------------------------------------------------- numors, panel and instrument

inline latx::barray1<latx_instrument_data::SXTAL_Numor_Type> Det2D_SxNumors;
inline latx::barray1<latx_instrument_data::Powder_Numor_Type> Det2D_PwNumors;
inline latx::barray1<int> Det2D_NumorList;
inline latx::barray1<std::string> Det2D_FileList;
inline int Numor_First = 0, Numor_Last = 0, Numor_Count = 0, Numor_Current = 0, Numor_Index = 0;
inline int Numor_Files = 0;
inline int Current_Frame = 1, Total_Frames = 1;
inline bool Det2D_Numors_Loaded = false;
inline bool Det2D_Instrument_Set = false;
inline bool Det2D_Load_Settings = false;
inline bool Det2D_UB_Read = false;
inline bool Det2D_Projection = false;
inline latx_math_3d::mat3<float> Det2D_UB{};
inline std::string Det2D_LineSeparator = "\n";
inline std::string Det2D_Instrument(12, ' ');
inline std::string Det2D_InstrumentFile(512, ' ');
inline std::string Det2D_NumorPath(512, ' ');
inline std::array<std::string, 100> Det2D_YearList;

// The readout.
inline int Det2D_RubberBand = 0;
inline std::array<double, 2> Det2D_BandStart{}, Det2D_BandEnd{};
inline latx_math_3d::vec3<float> Det2D_LastHkl{};

// The 3-D surface.
inline float Surface_Distance = 100.0f;

// The preferences dialog of the main window's current graph mode; installed by the main window.
inline std::function<void()> Det2D_Preferences;

// ---------------------------------------------------------------- window (lumq_det2d_window.cpp)

// Opens the window, runs its loop until it is closed, gives the main window back its geometry.
void Detector2D_Main();
void Get_Graph_View(int iv, std::array<float, 4>* area, std::array<float, 4>* units, std::array<float, 2>* spare,
                    std::array<float, 4>* plot_area, std::array<float, 4>* plot_units, std::array<float, 2>* z);
void Set_Graph_View(int iv, const std::array<float, 4>* area, const std::array<float, 4>* units,
                    const std::array<float, 2>* spare, const std::array<float, 4>* plot_area,
                    const std::array<float, 4>* plot_units, const std::array<float, 2>* z);
void Reset_Graph_View(int iv);
void Reset_2D_View();
// x-min <= x <= x-max and y-min <= y <= y-max of Det2D_Limits.
bool Inside_Picture(float x, float y);
void Enable_Numor_Fields(bool on);
void Expose_2D_Window();
void Resize_2D_Window();
void Redraw_Sections();
void Redraw_2D_Window();
void Det2D_Toolbar_Command(int id);
// The title screen of the graphics pane.
void Det2D_Title_Screen();
// Selects the graphics pane and puts view iv's plot area and units back, the fractions copied
// into the main window's.
void Restore_View(int iv);

// ---------------------------------------------------------------- image (lumq_det2d_image.cpp)

void Draw_2D_Image(float x_min, float x_max, float y_min, float y_max);

// ---------------------------------------------------------------- numors (lumq_det2d_numors.cpp)

void Reset_Numor_Panel();
void List_Numor_Directory(bool keep_range);
void Locate_Loaded_Numor(int numor, int& index);
void Read_Numor_Range();
void Set_Default_Toolbar_States();
void Det2D_Panel_Command();
void Det2D_Field_Changed();
int Find_Max_Frame();
void Show_Frame_Angles();
void Show_Numor_Info();
void Read_UB_Dialog();

// ---------------------------------------------------------------- reciprocal space (lumq_det2d_maps.cpp)

void Build_Reciprocal_Grid();
// Puts every pixel of every frame of the numor into its cell: grid += counts, hits += 1.
void Bin_Reciprocal_Pixels(const latx_instrument_data::SXTAL_Numor_Type& numor, latx::barray3<float>& grid,
                           latx::barray3<float>& hits);
void Make_Reciprocal_Map();
void Apply_Intensity_Scale();
void Det2D_Draw_Picture();
void Init_Pixel_Map();

// ---------------------------------------------------------------- sections and mouse (lumq_det2d_sections.cpp)

void Compute_Sections();
void Plot_Sections();
void Build_Surface_Model(bool& ok);
void Show_Surface_3D();
void Det2D_Mouse_Event();
// The h, k, l of picture point (x, y) shown now (cell indexes i, j of Det2D_Map).
latx_math_3d::vec3<float> Picture_Hkl(float x, float y, int i, int j);

}  // namespace lumq_det2d

#endif
