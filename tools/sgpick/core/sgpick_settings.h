// Sgpick's settings and the state of one run, in one record shared by the
// dialog, the reflection input and the space-group check; the settings file
// and the command line that fill it.
#ifndef SGPICK_SETTINGS_H
#define SGPICK_SETTINGS_H

#include <array>
#include <string>
#include <vector>

namespace sgpick_settings {

// The one program state record.
struct Selection_Settings_Type {
  std::string system_tag = "UNIX";   // "WIND" on Windows
  char path_separator = '/';
  std::string suite_directory;       // $QUARVEL, blank when unset
  std::string settings_file;         // the settings file, its folder split off
  std::string code;                  // stem of the listing <code>.spg (40)
  std::string title;                 // title of the job (80)
  std::string reflection_file;       // reflection file to read (256)
  char crystal_system = 'M';         // M, O, T, R, H, C; blank: none
  char centred_cells = 'Y';          // "Y": centred lattices are tested too
  float threshold = 3.0f;            // % of the largest intensity for an observed one
  float n_sigma = 3.0f;              // good single-crystal reflection: I > n_sigma sigma
  int hkl_format = 0;                // 0 SHELX, 1 free format, 2 CIF
  bool powder = false;               // a powder list of integrated intensities
  bool cif_chosen = false;           // the file chosen last has the extension ".cif"
  float wavelength = 0.0f;           // lambda of the powder data
  std::array<float, 6> cell{};       // a, b, c, alpha, beta, gamma
  float max_angle = 40.0f;           // 2theta limit of the powder reflections and of the merit
  float n_fwhm = 1.5f;               // least distance of neighbouring powder peaks, in FWHMs
  bool error_flag = false;           // the settings or the dialog values are unusable
};

inline Selection_Settings_Type Selection_Settings;

// The start values; fills the table of space-group settings.
void Init_Selection_Settings();
// The settings file and code from the command line; makes the file's folder current.
void Get_Command_Line_Files();
// Reads the settings file; sets the error flag (after its message) when it cannot be used.
void Read_Selection_Settings();
// The settings lines applied to the record in order (no messages).
void apply_settings_lines(const std::vector<std::string>& lines);

// The lines of a text file, line ends dropped; false when it cannot be read.
bool read_text_lines(const std::string& file, std::vector<std::string>& lines);
// The text with its leading blanks removed and its trailing blanks dropped.
std::string left_justified(std::string_view text);

}  // namespace sgpick_settings

#endif
