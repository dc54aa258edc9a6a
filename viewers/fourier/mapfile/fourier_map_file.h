// The binary map file of the Fourier map programs (".bin"): everything a
// viewer needs to draw a map without computing it again. fourier writes it at
// the end of a run; densivue reads it back and writes it when it converts a
// map of another format.
//
// The file is a byte stream on a stream unit, little-endian, without record
// markers: title (80 characters), version (5), the cell record, the
// space-group record, the atom list, the file names and listing options, the
// synthesis variables, the grid with its box and steps, the mean and spread,
// the density (x fastest), and, when the header counts peaks, the atom list
// of atoms and peaks.
#ifndef FOURIER_MAP_FILE_H
#define FOURIER_MAP_FILE_H

#include <array>
#include <string>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace fourier_map_file {

// ----------------------------------------------------------------------- types

// The records of a map file before its density.
struct Map_Header {
  std::string title = std::string(80, ' ');
  std::string version = "04.06";
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  std::string input_file = std::string(150, ' ');
  std::string binary_file = std::string(150, ' ');
  std::string reflection_file = std::string(150, ' ');
  std::string atom_file = std::string(150, ' ');
  std::array<int, 9> columns{};  // h, k, l, Fobs, Fcal, sigma, phase, A, B
  int list_mode = 0;
  float dist_min = 0.0f, dist_max = 0.0f, angle_dmax = 0.0f;
  float f000 = 0.0f, scale = 1.0f;
  int fourier_type = 1;
  float s_min = 0.0f, s_max = 0.0f, sigma_cut = 0.0f;
  int npeaks = 0;                 // peaks found; the peak list follows the density when positive
  std::array<int, 3> grid{};
  float rho_min = 0.0f, rho_max = 0.0f;
  std::array<float, 6> map_limits{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};  // xmin, xmax, ymin, ymax, zmin, zmax
  std::array<float, 3> grid_step{};
  float rho_mean = 0.0f, rho_sigma = 0.0f;
};

// The records of the header in file order, as Read_Map_Header names the one that failed.
enum Map_Record : int {
  Record_None = 0,
  Record_Title,
  Record_Version,
  Record_Cell,
  Record_Symmetry,
  Record_Atoms,
  Record_Files,
  Record_Variables,
  Record_Grid,
  Record_Statistics,
};

// ------------------------------------------------------------------- routines

// Writes the header records at the position of a stream unit.
void Write_Map_Header(int unit, const Map_Header& header);
// Writes the density at the position of a stream unit, every value of the map in storage order.
void Write_Map_Density(int unit, const latx::barray3<float>& rho);

// Reads the header records; Record_None when all were read, else the record that
// could not be read (the fields before it hold what was read).
Map_Record Read_Map_Header(int unit, Map_Header& header);
// Reads the density into rho, which holds the header's grid; false when the file ends first.
bool Read_Map_Density(int unit, latx::barray3<float>& rho);

}  // namespace fourier_map_file

#endif
