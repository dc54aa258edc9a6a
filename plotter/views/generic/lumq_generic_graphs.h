// The generic graphs of the plotter: curves that are no diffraction patterns,
// read from a generic data file (.gdf) or from the summary of a sequential
// refinement (.seq), held in one record and drawn as a polyline, scatter,
// histogram, polar or pie-chart plot in a child window of its own.
//
// A .gdf file: keywords TITLE, N_PLOTS, LEGEND_X, LEGEND_Y and PLOT_TYPE
// anywhere; then one block per curve, opened by a line "{/ legend" and closed
// by "/}", holding an N_POINTS line followed by its point lines (x y sigma;
// for a pie chart x y label) and option lines "marker", "scatter", "errbar",
// "legend". A .seq summary: blocks that begin at NEW_REFINEMENT lines, of
// fixed layout (NUMPAR, N_PATT, NPHASE, the temperature, GLOBAL_CHI_2, three
// lines per phase, one line per refined parameter); the dialog "Generic
// Graphics Plots" chooses the quantity of X and the curves.
//
// Points are indexed from 1: point i of curve k is x(i, k).
#ifndef LUMQ_GENERIC_GRAPHS_H
#define LUMQ_GENERIC_GRAPHS_H

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lumq_generic_graphs {

inline constexpr int Max_Curves = 40;

struct Generic_Graph_Type {
  std::string title = std::string(132, ' ');
  std::string legend_x = std::string(132, ' ');
  std::string legend_y = std::string(132, ' ');
  std::string file_name = std::string(255, ' ');
  std::string plot_type = "polyl";  // "polyl", "scatt", "histo", "polar" or "piech"
  int n_plots = 0;
  std::array<int, Max_Curves> n_points{};
  std::array<std::string, Max_Curves> curve_legend;  // for a pie chart: the label of slice i
  std::array<bool, Max_Curves> legend_on{}, errbar_on{}, marker_on{}, scatter_on{};
  // max_points rows by the columns allocated, column after column.
  int max_points = 0, columns = 0;
  std::vector<float> xv, yv, sv;

  float& x(int i, int k) { return xv[at(i, k)]; }
  float& y(int i, int k) { return yv[at(i, k)]; }
  float& sigma(int i, int k) { return sv[at(i, k)]; }
  float x(int i, int k) const { return xv[at(i, k)]; }
  float y(int i, int k) const { return yv[at(i, k)]; }
  float sigma(int i, int k) const { return sv[at(i, k)]; }
  // True when point i of curve k lies inside the arrays.
  bool holds(int i, int k) const { return i >= 1 && i <= max_points && k >= 1 && k <= columns; }
  // Frees the point arrays and allocates them anew, all 0.
  void allocate(int rows, int cols);

 private:
  std::size_t at(int i, int k) const {
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(max_points) * static_cast<std::size_t>(k - 1);
  }
};

inline Generic_Graph_Type Generic_Graph;

// ---------------------------------------------------------------- reader state

inline int n_lines = 0;
inline std::vector<std::string> file_lines;  // 132 characters each
inline int n_blocks = 0;
inline std::vector<std::array<int, 2>> seq_blocks;  // first and last line of each .seq block
inline int n_phases = 0;
inline int n_params = 0;
inline std::vector<std::string> seq_param_names;
inline std::vector<int> seq_sel_x, seq_sel_y, seq_sel_errbar, seq_sel_marker, seq_sel_legend;

// The initial state of the record (the point arrays are kept).
void Reset_Generic_Graph();
// Frees the reader state.
void Free_Reader_State();

// ---------------------------------------------------------------- readers

// Asks for a .gdf or .seq file and reads it; ierr 0 when read, 1 otherwise.
void Open_Generic_File(int& ierr);
// Reads a generic data file into the record.
void Read_Gdf_File(const std::string& file_name, int& ierr);
// Reads a sequential-refinement summary (reread) or only shows its dialog again, and fills the
// record from the quantities chosen.
void Read_Seq_File(const std::string& file_name, bool reread, int& ierr);
// The four characters from the last "." of a name, lower case; blank when it holds none.
std::string Generic_Extension(const std::string& name);

// ---------------------------------------------------------------- plots

void GenericGraphs_PolyLine();
void GenericGraphs_Histogram();
void GenericGraphs_Polar();
void GenericGraphs_PieChart();

// ---------------------------------------------------------------- window

inline int GenericGraphs_Win = 0;  // the window's handle while it is open, else 0
inline constexpr int Seq_Dialog = 175;
// The preferences dialog of the main window's graph mode, opened by "Preferences" (installed by the
// main window).
inline std::function<void()> GenericGraphs_Preferences;

// Opens the window and runs its event loop until the user leaves it: open_now absent shows the
// intro screen, true asks for a file at once, false shows nothing until the first repaint.
void GenericGraphs_Main(const bool* open_now = nullptr);
void GenericGraphs_Command(int command, int& status);
// Exports the current graph into a file: kind "ps", "pdf" or "svg".
void GenericGraphs_Export(const std::string& kind);
void GenericGraphs_Print();
void GenericGraphs_Reset();
void GenericGraphs_Intro();
void GenericGraphs_Draw();

}  // namespace lumq_generic_graphs

#endif
