// The state of Difsim, the calculator of constant-wavelength powder patterns:
// one record for the whole run, shared by the main window, the input file and
// the pattern calculation, with the operation that restores its start values.
//
// Texts keep their fixed widths, blank-padded on the right.
#ifndef DIFSIM_SETTINGS_H
#define DIFSIM_SETTINGS_H

#include <array>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_structure_files.h"

namespace difsim_settings {

// Everything Difsim knows: file names, instrument, sample, supercell options, structure.
struct Pattern_Settings {
  std::string input_file = std::string(80, ' ');   // without directory: the current directory holds it
  std::string base_name = std::string(80, ' ');    // input name without extension: stem of .powder, .cfl, _dfsm.dat
  std::string output_file = std::string(80, ' ');  // pattern file of the calculation
  std::string work_dir = std::string(255, ' ');    // made current before a calculation
  std::string title = std::string(140, ' ');
  int radiation = 1;                               // 1 neutrons, 0 X-rays
  float lambda = 1.56f;                            // angstrom
  float U = 0.02f, V = -0.02f, W = 0.12f;          // Caglioti parameters, deg^2
  float X = 0.0015f;                               // Lorentzian tan(theta) term, deg
  float lorentzian_size = 4900.0f;                 // apparent crystallite sizes, angstrom
  float gaussian_size = 4900.0f;
  float tth_min = 1.0f, tth_max = 140.0f, step = 0.05f;  // pattern range, deg
  float inv_volume = 0.0f;                         // 1/V of the cell of the last calculation
  float background = 20.0f;                        // counts added to the pattern
  float max_sinthl = 0.0f;                         // reflection limit, 1/angstrom
  float random_distortion = 0.0f;                  // D: side of the box of random displacements, angstrom
  int N1 = 1, N2 = 1, N3 = 1;                      // supercell multipliers
  bool supercell_active = false;
  bool save_atom_list = false;                     // save a list of the generated atoms
  bool save_reflections = false;                   // save the list of reflections
  int command_state = 0;                           // 0 ok, 1 the command failed, -1 end of the command loop
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  latx_structure_files::File_List_Type input_lines;  // lines of the last CFL file read
  // The decimals with which the file or the dialog the cell (a, b, c, alpha, beta, gamma) and
  // the atoms (x, y, z, Biso, Occ) were read from write them: the dialog shows them and the file
  // saved writes them with these; -1 where not known (a CIF).
  std::array<int, 6> cell_decimals = {-1, -1, -1, -1, -1, -1};
  std::vector<std::array<int, 5>> atom_decimals;
  // How the file read gives the occupancies of the atoms (chemical ones, a
  // CIF's, stored times m/M; else those of a CFL file), the dialog's too.
  latx_structure_files::Occupancy_Form occupancy_form = latx_structure_files::Occupancy_Form::site_fraction;
  // How the symmetry operators of the CIF read gave the group held, one line
  // each (while the dialog keeps it): none when there was nothing to say.
  std::vector<std::string> group_notes;
  std::string os_tag = "UNIX";                     // "WIND" on Windows
  char path_sep = '/';
};

// The one record of the run.
inline Pattern_Settings settings;

// File names blank; title, radiation, wavelength, resolution, sizes, range, background, reflection
// limit and the form of the occupancies at their start values. D, N1, N2, N3 and the three flags
// keep their values.
void Set_Default_Settings();
// max_sinthl := sind(min((2theta max + 10)/2, 90)) / lambda.
void Set_Max_Sinthl();
// The edit descriptor "(Fw.d)" in which a value of the state is shown and saved so that it
// reads back as the same value: at least `decimals` decimals, more where the value holds more
// (a step of 0.025 where F12.2 is laid out, an x of 0.18817 where F10.4 is), and `width`
// columns, or as many more as keep a blank before the digits.
std::string held_fixed(float value, int width, int decimals);
// The value laid out by held_fixed.
std::string held_text(float value, int width, int decimals);
// The same for a value of the cell or of an atom as the structure reader or the dialog gave
// it: with the decimals `written` of the file or field it was read from, or, where these are
// not known (-1: a CIF), with as many as recover the value it was read from.
std::string read_fixed(float value, int width, int decimals, int written);

}  // namespace difsim_settings

#endif
