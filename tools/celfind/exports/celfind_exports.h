// What the indexing program hands to other programs once the search is over,
// and the settings file that remembers which of these files are wanted:
// refinement control files for the solutions (with the instrument chosen or a
// resolution file, background points and excluded regions), an input file for
// a structure-solution program, cell files for cell refinement and a
// summary of the cells. The solutions are read back from the condensed
// results. Questions go to the screen and answers are read from the
// keyboard; an answer that cannot be read ends the export quietly, and the
// end of the input where an answer was wanted ends it with a message (after
// the question whether to write control files at all, without a failure).
#ifndef CELFIND_EXPORTS_H
#define CELFIND_EXPORTS_H

#include <array>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace celfind_exports {

// ---------------------------------------------------------------- settings

inline std::string settings_file = "celfind04.ini";
inline bool create_PCR_input_file = false;
inline bool pcr_setting_given = false;
inline std::string irf_file;
inline bool create_CRY_input_file = false;
inline bool create_expo_input_file = false;
inline std::string space_group, structure, cell_content;

// Finds the settings file (current directory, then the folder named by
// QUARVEL) and reads it, or sets the defaults.
void locate_settings_file();
// Reads the switches and values from settings_file.
void read_settings_file();
// Sets the switch when the value after "=" begins with "y" or "Y".
void read_yes_no_value(std::string_view line, bool& flag);
// Writes settings_file from the current settings; false, said on the screen
// with the file and why, when it could not be written.
bool write_settings_file();

// ------------------------------------------------------- the current solution

inline std::array<float, 6> solution_cell{};  // a, b, c, alpha, beta, gamma
inline std::string solution_system;           // crystal-system word of the condensed results
inline float solution_zero = 0.0f;            // zero shift, degrees 2-theta
inline std::string current_space_group;       // primitive holohedral group of the system
inline bool step_completed = false;           // a dialogue ended with its values
// The input ended where the instrument choice for the control files wanted
// an answer: the run ends with a failure status once its files are written.
inline bool input_ended = false;

// ------------------------------------------------------ structure-solution file

inline float expo_wavelength = 0.0f;

// The dialogue of the structure name, space group and cell content.
void ask_expo_data();
// Writes the structure-solution input file of the current solution.
void write_expo_input(const std::string& file_name, int instrument_option);

// ----------------------------------------------------- cell and summary files

// Writes a cell file per solution of the condensed results and the summary.
void write_cry_files(const std::string& base);
// Writes the cell file of solution k from the current solution.
void write_cry_file(const std::string& cry_name, int k);
// Removes every blank of the text.
void remove_blanks(std::string& text);

// --------------------------------------------------- export driver and instrument

// The values read from an instrumental resolution file.
struct irf_parameters_type {
  int radiation_kind = 0;  // 0 X-rays, 1 neutrons
  float theta_min = 0, theta_step = 0, theta_max = 0;
  float cthm = 0, rpolarz = 0;
  int geometry_code = 0;
  float psd_value = 0;
  int profile_code = 0;
  std::array<float, 3> profile_values{};
  std::array<float, 3> asymmetry_values{};
  float irf_lambda1 = 0, irf_lambda2 = 0, irf_ratio = 0;
  std::array<float, 6> resolution_values{};
  bool jobt_found = false, thrg_found = false, cthm_found = false, rkk_found = false, geom_found = false,
       prof_found = false, asym_found = false, wave_found = false;
  bool irf_complete = false;
};
inline irf_parameters_type irf_parameters;
inline std::array<float, 3> user_uvw{};

// Writes the refinement control files (and structure-solution files) of
// every solution of the condensed results.
void export_refinement_inputs(const std::string& input_name, int root_length);
// The yes/no question of the control files.
void ask_pcr_creation();
// The instrument menu; instrument_code 0 when the export ends.
void choose_instrument_option(bool& neutron_source, int& instrument_code);
// Reads the resolution file named by irf_file.
void load_irf_parameters();
// Asks for a resolution file and reads it.
void ask_and_load_irf();
// U, V, W of the user's own instrument, from the plotter's settings or asked.
void get_uvw_parameters();

// ------------------------------------------------ refinement control file

inline latx::barray1<float> background_x, background_y;  // background points
inline int background_count = 0;
inline bool background_given = false;

// Fills the background table from root_background.xy or the observed lines.
void load_background_points(const std::string& root);
// The space-group symbol of a crystal-system word; symbol unchanged for another word.
void system_to_space_group(std::string_view system, std::string& symbol);
// Writes the refinement control file of the current solution.
void write_solution_pcr(const std::string& file_name, bool neutron_source, int instrument_code,
                        std::string_view program_name);

// The wavelengths (angstroms) and their ratio that the files of the solutions carry: those of
// the resolution file for instrument code -1 when it gives them (its WAVE line), else those of
// the input file ("! WAVE:", else WAVE), WAVE, with which the peaks were indexed, for one it
// gives as 0.
struct solution_wavelengths {
  float lambda1 = 0, lambda2 = 0, ratio = 0;
  bool from_irf = false;
};
solution_wavelengths wavelengths_of_solutions(int instrument_code);

}  // namespace celfind_exports

#endif
