// The preferences of the plotter: the size and colours of the main window, the
// outside programs, the line and marker styles of the plotted profiles and the
// colours, fonts and titles of every graph of the main window and of the Quick
// View window; their defaults, and the preferences file of 59 fixed lines that
// keeps them.
//
// Colours are colour numbers red + 256 green + 65536 blue. Style indexes (fonts,
// text styles, positions, marker types) index the option lists of the graphs
// (lumq_graphics.h). Text and marker sizes are thousandths of the graphics area:
// a size s gives characters s/1000 wide and 2 s/1000 high.
//
// The preferences file, one record a line, numbers right-justified in fixed
// fields (I5, I10; logicals L3, "  T" or "  F"):
//   1 "<<<<< Preferences setting file (do not edit and modify) >>>>>"
//   2 the program's name, version and date, joined by one blank
//   3 "<-- Main window Preferences -->"
//   4 MainWin_Width, MainWin_Height (I5), MainWin_Back_Colour, MainWin_Text_Colour (I10), MainWin_Flag (L3)
//   5 "<-- Environment Preferences -->"
//   6 Always_Save_Context, Use_Internal_Editor (L3)
//   7 Refinement_Dir, trimmed
//   8-13 Editor_Program, Browser_Program, Pdf_Reader_Program, Cif_Viewer_Program, Ps_Viewer_Program,
//        Compression_Program, each 200 characters
//   14 Refinement_Program, 15 Console_Prefix, trimmed (a reader of older files finds the next section
//      title in their place and takes neither)
//   16 "<-- Profile Data Preferences -->"; 17-28 the twelve profile styles: 6 I10 and L3
//   29 "<-- Graph 2D Preferences -->"; 30, 31 G2D_Title_Single, G2D_Title_Multi (50)
//   32 G2D_Back_Colour, G2D_Fore_Colour, Excl_Colour (I10), Excl_Show (L3)
//   33-35 G2D_Title, G2D_Label_X, G2D_Label_Y (5 I10); 36 G2D_Legend (4 I10); 37, 38 G2D_Scale_X, G2D_Scale_Y
//   39 "<-- Preferences Profile PRF-->"; 40, 41 Prf_Ycalc, Prf_Ydif (5 I10)
//   42 Prf_Refl_Colour, Prf_Refl_Width (I10), Prf_Live_Reflections (L3)
//   43 Excl_Colour (I10), Excl_Show, Excl_Ignore_Sides, Excl_Match_Fore, Hide_Negative (L3)
//   44 "<-- Graph 2D Contour Preferences -->"; 45 C2D_Title_Multi (120)
//   46 C2D_Back_Colour, C2D_Fore_Colour, C2D_Zmin_Colour, C2D_Zmax_Colour; 47 C2D_Type, C2D_Fill_Count,
//      C2D_Levels; 48 C2D_Palette(1..20) (I10 each)
//   49 "<-- Graph 3D Preferences -->"; 50 G3D_Title_Multi (50); 51 G3D_Back_Colour
//   52 "<-- Graph 3D Surface Preferences -->"; 53 S3D_Title_Multi (50); 54 S3D_Back_Colour,
//      S3D_Lattice_Colour, S3D_Zmin_Colour, S3D_Zmax_Colour; 55 S3D_Type
//   56 "<-- QuickView PRF Preferences -->"; 57 Qvprf_Back_Colour, Qvprf_Plot_Colour; 58 Qvprf_Mask_Excluded
//      (L3); 59 Qvprf_Excl_Colour
// Section titles are found by their place alone; Excl_Colour and Excl_Show stand twice and the later
// line wins.
#ifndef LUMQ_PREFERENCES_H
#define LUMQ_PREFERENCES_H

#include <array>
#include <string>

namespace lumq_preferences {

// ---------------------------------------------------------------- types

// The line and marker style of one plotted profile.
struct Profile_Style {
  int Line_Colour = 0;
  int Line_Style = 0;       // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash, 4 dot-dot-dash
  int Line_Width = 1;       // 1..5
  int Marker_Colour = 0;
  int Marker_Type = 2;      // 1 "-none-", 2 "circle", 3..8 "custom1".."custom6"
  int Marker_Size = 5;      // thousandths
  bool Marker_Match = true; // the marker colour follows the line colour
  bool operator==(const Profile_Style&) const = default;
};

// Colour, position, font, style and size of a text of a graph.
struct Text_Style {
  int Colour = 0;
  int Position = 3;  // index of the position list
  int Font = 1;      // 1 Courier, 2 Helvetica/Arial, 3 Times Roman, 4 Symbol
  int Style = 1;     // index of the text-style list, 1 "Normal"
  int Size = 12;     // thousandths
  bool operator==(const Text_Style&) const = default;
};

// A scale's numbers: Format in place of the position (kept, not read by the graphs).
struct Scale_Style {
  int Colour = 0;
  int Format = 0;
  int Font = 1;
  int Style = 1;
  int Size = 12;
  bool operator==(const Scale_Style&) const = default;
};

// The legend: no colour of its own.
struct Legend_Style {
  int Position = 3;  // 1 "No leyend", 2 "In left", 3 "In right", 4 "Out right"
  int Font = 1;
  int Style = 1;
  int Size = 10;
  bool operator==(const Legend_Style&) const = default;
};

// A curve of a refinement result.
struct Curve_Style {
  int Colour = 0;
  int Line_Style = 0;
  int Line_Width = 1;
  int Marker_Type = 2;
  int Marker_Size = 5;
  bool operator==(const Curve_Style&) const = default;
};

// Every preference that Default_Graph_Preferences sets, with its default.
struct Graph_Preferences {
  // Environment (dialog 118).
  bool Always_Save_Context = false;
  bool Use_Internal_Editor = true;
  // Profile styles 1..12; profile k takes style ((k - 1) mod 12) + 1.
  std::array<Profile_Style, 12> Profile_Styles = default_profile_styles();
  // Graph 2D (dialog 111).
  std::string G2D_Title_Single = std::string(50, ' ');
  std::string G2D_Title_Multi = fitted("Plot multi file", 50);
  int G2D_Back_Colour = rgb(150, 200, 150);
  int G2D_Fore_Colour = rgb(235, 235, 235);
  Text_Style G2D_Title = {rgb(128, 0, 64), 3, 1, 1, 20};
  Text_Style G2D_Label_X = {rgb(0, 64, 128), 3, 1, 1, 15};
  Text_Style G2D_Label_Y = {rgb(0, 64, 128), 7, 1, 1, 15};
  Legend_Style G2D_Legend = {3, 1, 1, 10};
  Scale_Style G2D_Scale_X = {rgb(0, 0, 0), 0, 1, 1, 12};
  Scale_Style G2D_Scale_Y = {rgb(0, 0, 0), 0, 1, 1, 12};
  // Refinement results (dialog 117).
  Curve_Style Prf_Ycalc = {rgb(0, 0, 0), 0, 1, 2, 5};
  Curve_Style Prf_Ydif = {rgb(0, 0, 255), 0, 1, 2, 5};
  int Prf_Refl_Colour = rgb(0, 128, 0);
  int Prf_Refl_Width = 1;
  bool Prf_Live_Reflections = false;  // "Enable Live mode  Reflexions"
  int Excl_Colour = rgb(192, 192, 192);
  bool Excl_Show = true;              // "Show exclude regions"
  bool Excl_Ignore_Sides = false;     // "Ignore exclude region at sides"
  bool Excl_Match_Fore = true;        // "Match color with foreground"
  bool Hide_Negative = true;          // "Hide negative values"
  // 2-D contour (dialog 125).
  std::string C2D_Title_Multi = fitted("Plot 2D contour multi file", 120);
  int C2D_Back_Colour = rgb(214, 214, 214);
  int C2D_Fore_Colour = rgb(255, 255, 202);
  int C2D_Zmin_Colour = rgb(50, 50, 235);
  int C2D_Zmax_Colour = rgb(235, 50, 50);
  int C2D_Type = 1;         // 1 "Line base - fine" .. 5 "Fill custom - granulated"
  int C2D_Fill_Count = 20;  // "# Levels": the levels and colours of the custom fill (4, 8, 12, 16 or 20)
  int C2D_Levels = 30;      // the granularity of the fills
  std::array<int, 20> C2D_Palette = default_palette();
  // 3-D (dialog 112).
  std::string G3D_Title_Multi = fitted("Plot 3D multi file", 50);
  int G3D_Back_Colour = rgb(220, 200, 253);
  // 3-D surface (dialog 114).
  std::string S3D_Title_Multi = fitted("Plot 3D surface multi file", 50);
  int S3D_Back_Colour = rgb(193, 193, 132);
  int S3D_Lattice_Colour = rgb(198, 255, 198);
  int S3D_Zmin_Colour = rgb(128, 0, 0);
  int S3D_Zmax_Colour = rgb(255, 255, 0);
  int S3D_Type = 1;  // 1 "Graduated contouring, smooth shading" .. 4 "Variable"
  // Quick view (dialog 113).
  int Qvprf_Back_Colour = rgb(164, 202, 246);
  int Qvprf_Plot_Colour = rgb(255, 255, 255);
  bool Qvprf_Mask_Excluded = true;            // excluded regions masked in the preview
  int Qvprf_Excl_Colour = rgb(192, 192, 192); // the preview sets it to the plot colour

  bool operator==(const Graph_Preferences&) const = default;

  static constexpr int rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
  static std::string fitted(const char* text, std::size_t width);
  static std::array<Profile_Style, 12> default_profile_styles();
  static std::array<int, 20> default_palette();
};

// ---------------------------------------------------------------- module state

// The main window at start (set by the start-up configuration, kept in the file).
inline int MainWin_Width = 800;
inline int MainWin_Height = 500;
inline int MainWin_Back_Colour = Graph_Preferences::rgb(130, 200, 130);  // start screen
inline int MainWin_Text_Colour = Graph_Preferences::rgb(0, 0, 255);
inline bool MainWin_Flag = true;  // "always save context" of the start-up; kept and written back

// The suite's folder and the outside programs (set by the start-up configuration).
inline std::string Refinement_Dir(512, ' ');
inline std::string Editor_Program(200, ' ');
inline std::string Browser_Program(200, ' ');
inline std::string Pdf_Reader_Program(200, ' ');
inline std::string Cif_Viewer_Program(200, ' ');
inline std::string Ps_Viewer_Program(200, ' ');
inline std::string Compression_Program(200, ' ');
inline std::string Refinement_Program(30, ' ');
inline std::string Console_Prefix(30, ' ');

inline Graph_Preferences Prefs;

// ---------------------------------------------------------------- routines

// Sets every graph and environment preference to its default; leaves the main-window
// group, the folder and the outside programs alone.
void Default_Graph_Preferences();

// Character width and height of a text size, fractions of the graphics area.
float TextSize_Width(int size);
float TextSize_Height(int size);

// Reads the preferences file at path (trimmed). failed is true unless the whole file was
// read; message then holds the reason. Values read before a failure stay.
void Read_Preferences_File(const std::string& path, bool& failed, std::string& message);

// Writes the preferences file: for the scope "local" on Windows into the current folder,
// otherwise on Windows into Refinement_Dir (else the start folder), on Linux and macOS into
// $HOME/.qvs (made when missing). failed is true unless it was written.
void Write_Preferences_File(bool& failed, std::string& message, const std::string& scope);

}  // namespace lumq_preferences

#endif
