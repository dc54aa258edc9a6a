// fourier: a Fourier synthesis (observed, calculated, difference, Patterson
// or given coefficients) of a crystal's reflections on a grid over the cell by
// FFT, or a maximum-entropy density taken from a file; the highest peaks of
// the map; the listing <code>.fout, the binary map <code>.bin, the peaks
// file <code>.pks and the exports <code>.vts, <code>.pdb and <code>.pgrid.
//
// A run is one fixed sequence of steps on the one run record `run`: open the
// files, read the control file, check it and read the data, the synthesis (or
// the maximum-entropy import), the peak search, the listing, the binary map.
// Each step clears `run_error` on entry and sets it on failure; a step that
// fails ends the sequence. The exports follow a successful synthesis; the
// freeing, the end banner and the closing of the files follow every run.
//
// Messages go to the listing once it is open, to standard output before:
// errors as " => Message Error: " and the text, notes as " => " and the text;
// an error and the notes after it go to standard error as well.
#ifndef FOURIER_RUN_H
#define FOURIER_RUN_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace fourier_run {

// ----------------------------------------------------------------------- types

// One reflection of the reflection file. A plain record, zero when it is
// value-initialised, so that the run's room for its reflections costs no
// memory until they are read into it.
struct Fourier_Reflection {
  int h, k, l;
  int mult;             // multiplicity in the group, Friedel pairs not counted
  float fo;             // Fobs
  float fc;             // Fcal
  float sigma;
  float s;              // sin(theta)/lambda
  float weight;         // 1 for a reflection read
  float phase;          // degrees, 0 <= phase < 360
  float a, b;           // the coefficients read
  float coef_a, coef_b;  // the synthesis coefficient before symmetry expansion
  static constexpr bool zero_bits_are_its_value = true;
};

// Kinds of synthesis (fourier_type).
enum Fourier_Kind : int {
  Fourier_Fobs = 1,
  Fourier_Fcal = 2,
  Fourier_Difference = 3,
  Patterson_Fobs = 4,
  Patterson_Fcal = 5,
  Fourier_AB = 6,
};

inline constexpr int max_atoms = 800;
inline constexpr int max_reflections = 100000;
inline constexpr int max_grid = 1 << 20;           // the largest FFT grid along an axis
inline constexpr int max_index = max_grid / 2 - 1;  // the largest |h|, |k|, |l|: the grid exceeds 2 |h|
// The most points of a map: the largest power of two whose .vts export, of
// 12 bytes a point, a file of 32-bit sizes holds (a larger one would cost
// gigabytes and minutes to compute, only for its exports to be refused).
inline constexpr long long max_map_points = 1LL << 27;

// The run record: every step reads and writes it. Texts keep their widths.
struct Fourier_Run_Type {
  std::string version_text = "(Version: Windows XP/Vista/7)   04.06";
  std::string title = std::string(80, ' ');
  std::string title_line = std::string(80, ' ');  // the title as the listing shows it
  std::string input_file = std::string(150, ' ');
  std::string output_file = "fourier.out";
  std::string reflection_file = std::string(150, ' ');
  std::string atom_file = std::string(150, ' ');
  std::string peaks_file = std::string(150, ' ');
  std::string binary_file = std::string(150, ' ');
  std::string mem_file = std::string(150, ' ');
  std::string map_code, pdb_code;  // the control-file name up to its first dot

  int have_title = 0, have_cell = 0, have_spgr = 0, have_grid = 0, have_atoms = 0, have_four = 0,
      have_tran = 0, have_refl = 0, do_scan = 0;
  int file_kind = 0;     // 1 reflection file named, 2 atom file named, 3 both
  int write_binary = 0;
  int have_form = 0;
  int list_mode = 0;     // 0 nothing, 1 atoms of the cell, 2 distances, 3 both
  int col_h = 0, col_k = 0, col_l = 0, col_fo = 0, col_fc = 0, col_sigma = 0, col_phase = 0, col_a = 0,
      col_b = 0;         // columns of a reflection line (from 1; 0 absent)

  float cpu_start = 0.0f, cpu_end = 0.0f;

  latx_crystal_metrics::Cell_Type cell;
  std::string spg_symbol = std::string(20, ' ');
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  // The coordinates of each atom as they are written, in double precision.
  std::vector<std::array<double, 3>> written_x;

  int nref = 0;
  std::array<std::array<int, 2>, 3> hkl_limits{};  // (min, max) of h, k and l
  float s_min = 0.0f, s_max = 0.0f;
  float sigma_cut = 0.0f;
  latx::barray1<Fourier_Reflection> reflections;

  int fourier_type = Fourier_Fobs;
  std::array<int, 3> grid{};
  bool grid_kept = false;  // the grid is the GRID line's, each axis rounded up to a power of two
  std::array<int, 3> hkl_max{};
  // Where the largest |h|, |k| and |l| were read: line and column of the reflection file.
  std::array<int, 3> hkl_max_line{}, hkl_max_column{};
  float f000 = 0.0f, scale = 1.0f;
  int nref_used = 0;
  // The largest amplitude or coefficient read from the reflection file, with
  // its line and column: the note of a map too large for the listing names it.
  float largest_value = 0.0f;
  int largest_value_line = 0, largest_value_column = 0;
  float rho_min = 0.0f, rho_max = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
  std::array<float, 6> map_limits{};  // xmin, xmax, ymin, ymax, zmin, zmax
  std::array<float, 3> grid_step{};
  std::array<std::array<float, 3>, 3> u_matrix{};  // of a "tran matr" line; read and kept

  int npeaks_wanted = 0;
  int npeaks_found = 0;
  float dist_min = 1.0f, dist_max = 2.5f, angle_dmax = 0.0f;
  bool mem_map = false, msf_mode = false, sflist_mode = false;

  bool run_error = false;
  bool map_ready = false;            // the synthesis or the import has filled rho
  std::array<bool, 3> exports_written{};  // the .vts, .pdb and .pgrid that this run wrote
  bool peaks_written = false, binary_written = false;  // the peaks file and the binary map of this run
  latx::barray3<float> rho;          // nx by ny by nz, x fastest
  latx::barray2<float> peaks;        // 5 x npeaks: x, y, z, site occupancy, density
};

// ---------------------------------------------------------------- module state

inline Fourier_Run_Type run;

// Units of the run's files.
inline constexpr int Input_Unit = 11;
inline constexpr int Listing_Unit = 12;
inline constexpr int Reflection_Unit = 13;
inline constexpr int Atom_Unit = 14;
inline constexpr int Peaks_Unit = 15;
inline constexpr int Binary_Unit = 16;
inline constexpr int Mem_Unit = 17;
inline constexpr int Screen_Unit = 6;

// ---------------------------------------------------------------- the run

// The program: every step in order; 0 when the run ended well, 1 when it ended in error.
int fourier_main();

// Initial values of the whole record; room for the atoms and the reflections.
void init_fourier_run();
// The control file, the listing and the derived names from the command line (or asked for).
void read_command_line();
// Opens the control file and the listing and writes the start banner into it.
void open_run_files();
// The checks after the control file: cell, group, atoms, kind; the reflections; limits and grid.
void check_and_read_data();
// Frees the map and the peaks.
void deallocate_fourier_arrays();
// Closes every file of the run, the listing last.
void close_run_files();
// The banners; without a unit on standard output.
void write_start_banner(int unit = Screen_Unit);
void write_end_banner(int unit = Screen_Unit);

// ---------------------------------------------------------------- the steps

// Reads the open control file into the run record; opens the reflection and atom files it names.
void read_fourier_input();
// The coefficients of every reflection for the kind of synthesis.
void compute_coefficients();
// The map of the kind of synthesis on the grid by FFT, with its statistics.
void calculate_density_map();
// The map from the maximum-entropy density file, spread over the cell by symmetry.
void read_mem_density();
// Searches the highest peaks (by absolute value).
void search_peaks();
// Writes the peaks found to the peaks file.
void write_peaks_file();
// The peak block of the peaks file and the listing.
void write_peak_list(int unit = Screen_Unit);
// The whole listing.
void write_fourier_listing(int unit = Screen_Unit);
// The block of the synthesis: kind, grid, reflections used, index limits, F000 and statistics.
void write_fft_information(int unit = Screen_Unit);
// Writes the binary map file.
void write_binary_map();
// The three exports of a computed map.
void write_map_exports();
// After a failed run: removes the binary map, the peaks file and the exports of the job that
// this run did not write, left by an earlier run, so that no viewer takes them for this run's
// map, and says so in the listing.
void remove_stale_map_files();

// ---------------------------------------------------------------- shared by the steps

// The message unit of the run: the listing once it is open, else standard output.
int message_unit();
// An error line (" => Message Error: "), also on standard error, and run_error set.
void run_failure(std::string_view text);
// A note line (" => "); after an error, also on standard error.
void run_note(std::string_view text);
// The smallest power of two from 8 to 2^20 that is not below n (n beyond 2^20 stays).
int power_of_two_grid(int n);

}  // namespace fourier_run

#endif
