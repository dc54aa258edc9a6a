#pragma once
// The crystallographic tools of lumeo: the list of the Bragg reflections of
// a cell, a wavelength and a space group (gen_hkl.out, gen_hkl_out.txt), the
// table of the 230 space-group symbols and the space-group reports (sg.out),
// the volume of a unit cell and the molecular weight of a formula typed in a
// text window. install() hands these commands to lumeo's dispatcher.

#include <array>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "lumeo_params.h"

namespace lmo_tools {

// The commands of the tools: 1004 the space group of the control file, 1005 the space groups
// asked for, 1006 the hkl list, 1007 the cell volume, 1008 the molecular weight.
void install();

// ---------------------------------------------------------------- space-group table

// space_group_table[n - 1]: the upper-case Hermann-Mauguin symbol of group n, blank-filled to 32.
inline std::array<std::string, 230> space_group_table;
// Fills space_group_table.
void definition_space_groups();

// ---------------------------------------------------------------- hkl generation

// The hkl-generation parameters, kept while lumeo runs (the cell, wavelength and symbol that a
// control file gives are those of read_pcr::hkl_gen_module, taken over when they change).
struct hkl_gen_parameters {
  std::array<float, 3> cell = {10.0f, 10.0f, 10.0f};
  std::array<float, 3> angles = {90.0f, 90.0f, 90.0f};
  float wave = 0.0f;
  float tt_min = 0.0f, tt_max = 180.0f, stl_min = 0.0f, stl_max = 0.0f;
  std::string spg_symbol;
  int spg_number = 0;
  int num_ref = 0;
  int list_window = 0;
  int initialised = 0;
  std::string out_file, txt_file;
  std::string title;
  latx_crystallographic_symmetry::Space_Group_Type SpG;
};
inline hkl_gen_parameters hkl_gen_module;

// The command: the dialog, then the list generated, written, shown and announced.
void hkl_generation();
// First-use defaults: the current cell, the default wavelength, 0 to 180 degrees, no title.
void init_hkl_generation_parameters();
// The dialog; 1 when valid parameters were accepted (then in hkl_gen_module and the current cell).
void get_hkl_generation_parameters(int& ok);
// The constraints of the crystal system of spg_number on cell and angles.
void verif_cell_parameters();
// 2theta (degrees) of sin(theta)/lambda stl at the wavelength; 180 when beyond reach.
void calcul_2theta(float stl, float wave, float& two_theta);
// Writes gen_hkl.out and gen_hkl_out.txt from the parameters; false when a file cannot be written.
bool write_hkl_lists();

// ---------------------------------------------------------------- space-group information

// The window showing sg.out and the window of the interactive variant.
inline int spg_report_window = 0, spg_prompt_window = 0;
// "PCR": reports the group of the control file; anything else: asks for groups in a text window.
void get_spg_info(const std::string& variant);

// ---------------------------------------------------------------- cell volume

inline constexpr float eps_value = 1.0e-6f;
// The command: the cell asked for, its volume computed and reported.
void uc_volume();
// The dialog; 1 when a valid cell was accepted (then also the cell of the hkl generation).
void get_unit_cell_parameters(int& ok);
// The volume of the current cell into lp::cell_volume.
void volume_calculation();

// ---------------------------------------------------------------- molecular weight

// Slots 1 to 103 the elements, 201 deuterium; symbols upper case, blank-filled to 2.
inline std::array<std::string, 201> element_symbols;
inline std::array<float, 201> atomic_weights{};
// Fills element_symbols and atomic_weights (the weights of the library's periodic table).
void definition_data();
// The command: the atom types and their numbers asked in a text window, the table shown.
void molecular_weight();
inline int mw_window = 0;

// ---------------------------------------------------------------- refinement program link

// The control file of the last run, its .new successor, the .PRF file read next and the last one
// plotted, the last viewer file, and the .new file copied over the .pcr file before the run.
inline std::string control_file_name, new_file_name, plot_file_name, prf_file_name, tdw_file_name;
inline std::string copy_source, copy_target;
// The control file declares several patterns (NPATT), and how many.
inline bool multi_pattern_run = false;
inline int npatt_count = 1;
// The last program started was the refinement program / a console program (the shell's flags of
// the REDO button); the refinement run last copied a .new file; the last file step succeeded.
inline bool& last_run_refinement = lumeo_params::last_run_refinement;
inline bool& last_run_console = lumeo_params::last_run_console;
inline bool new_copied = false, read_ok = false;
// The command line of the last refinement that run_quarvel started.
inline std::string refinement_command;

// The command: a control file picked, its data file found, the run recorded in quarvel.dir (and
// the history), the refinement program started and waited for, then after_quarvel. A run that
// ends in failure is reported and nothing of it is plotted.
void run_quarvel();
// Starts lp::last_command, the run of the control file code, and waits for it; false, with the
// message, when it cannot start or ends in failure.
bool start_refinement(const std::string& program, const std::string& code);
// The redo command after a refinement run: the .new file copied again when the run copied it, the
// run started again and waited for, then after_quarvel.
void redo_refinement();
// After a run: the .PRF file of the last control file plotted, the editors and the viewer.
void after_quarvel();
// The last control file run and its .PRF file from quarvel.dir; read_ok.
void get_dernier_fichier_pcr();
// Reads and plots plot_file_name when it exists (and, after a run, was written by it).
void trace_dernier_fichier_prf();
// Starts the structure viewer on the run's viewer file ("auto") or on one asked for.
void launch_tridraw(const std::string& mode);

}  // namespace lmo_tools
