// Settings of the calculator tabulon: the start values of the settings, the
// settings file tabulon.ini with its device presets and user tables, the
// anode wavelengths, the debug value lines and settings listings, and the
// launchers of the outside applications named in the settings.
#ifndef CALC_SETTINGS_H
#define CALC_SETTINGS_H

#include <array>
#include <string>
#include <string_view>

#include "calc_state.h"

namespace calc_settings {

// ------------------------------------------------------------------ records

// Identity texts of the program.
struct Program_Identity {
  std::string version = "May 2016";
  std::string compilation = "?";
  std::string author = "Z. Tabor";
  std::string laboratory = "ZOLTA laboratory";
  std::string email = "tabulon@zolta.example.org";
  std::string web_site = "https://zolta.example.org/tabulon/";
  // The executable that UPDATE opens, among the Linux files of the web site.
  std::string download_address = "https://zolta.example.org/tabulon/linux/tabulon_linux";
};

// Paths derived from the environment and the file found.
struct Settings_Paths {
  std::string tabulon_folder, ini_file_path, css_file_path, report_css_file_path, lumeo_folder, lumeo_exe_path;
};

// The four outside programs and whether their program files exist.
struct External_Applications {
  std::string browser, editor, word, pdflatex;
  bool BROWSER_found = false, EDITOR_found = false, WORD_found = false, PDFLATEX_found = false;
};

struct Web_Address_Table {
  int count = 0;
  std::array<std::string, 10> name, address;  // names of 16 characters, upper case
};

struct Experimenter {
  std::string name = "?", first_name = "?", address = "?", email = "?", web = "?", team = "?";
  std::string experimenter_initials = "?";
};

struct Device_Settings {
  std::string diffracto = "?", lab = "?", radiation = "?", wave = "?";
  std::string measurement_temperature = "?";  // 64 characters
  float measurement_wavelength = -1.0f;
  bool device_APEX = false, device_D8_VENTURE = false, device_D8_VENTURE_Mo = false, device_D8_VENTURE_Cu = false,
       device_KCCD = false, device_X2S = false, device_SAPHIRE = false, device_SUPERNOVA = false;
  bool anode_selected = false;
};

// The [PARAMETERS] values live in the shell's state, where the searches and
// the connectivity read them and their keywords' arguments replace them: the
// settings refer to them, so that a value given either way is the one used.
struct Search_Parameters {
  float& i_sig = calc_state::i_sig;
  float& threshold = calc_state::threshold;
  float& d_min_a = calc_state::CONN_dmin_default;
  float& d_max_a = calc_state::CONN_dmax_default;
};

struct Create_Ins_Options {
  bool get_sample_id = false;
  float temperature = -999.0f, u_threshold = -999.0f;
};

// File kinds written from a structure named on the command line.
enum File_Kind { ACE = 0, CEL, CFL, TDW, CIF_PYMOL, INS, PCR, PAT_PRF };
inline constexpr int file_kind_count = 8;

struct Command_Line_Files {
  std::array<bool, file_kind_count> create{};         // first switch of each kind
  std::array<bool, file_kind_count> create_listed{};  // second switch, the one the listing shows
  bool keep_prf_run_output = false;
  bool hkl_inclusion_fixed = false;
};

struct Option_Values {
  bool cif_format80 = true, include_res_file = false, include_hkl_file = false, include_experimenter = false;
  bool report_header = true;
  std::string report_logo_1 = "ZOLTA_logo.jpg", report_logo_2 = "OVLA_logo.jpg";
  std::string hkl_format = "(3I4,2F8.2,I4,6F8.5)";
  bool pdp_cu = true;
  std::string pdp_beam = "x-rays";
  float pdp_wave = 1.5406f;
  float CIF_torsion_limit = 170.0f;
};

// The options that a keyword also gives live in the shell's state, where the
// calculations read them: the updating of the transformations (MAT UPDATE and
// NO_UPDATE) and the statistics of the reflection files (FILE STAT and
// NO_STAT). The Cartesian frame of cartesian_frame_type is the shell's
// cartesian_frame_text, which CART_A and CART_C choose.
struct Options : Option_Values {
  bool& update_parameters = calc_state::update_parameters;
  bool& hkl_statistics = calc_state::hkl_file.statistics;
};

// One profile and pattern set of the powder-pattern simulation.
struct Pattern_Set {
  float u, v, w, eta0, eta1, step, xmin, xmax, background, scale;
  float extra_real = 20.0f;
  int job;  // the Job of the control-file template: 2 for X-rays, 3 for neutrons
};

struct User_Matrix_Table {
  int count = 0;
  std::array<std::array<float, 9>, 5> matrix{};  // the nine numbers in the order of the settings line
  std::array<std::string, 5> label;
};

struct User_Shortcut_Table {
  int count = 0;
  std::array<std::string, 10> name, command;
};

struct Structure_Programs {
  std::string structure_solution_name, structure_solution_reference, structure_solution_cif_ref;
  std::string structure_refinement_name, structure_refinement_reference, structure_refinement_cif_ref;
  std::string absorption_correction_name = "?", absorption_correction_reference = "?",
              absorption_correction_cif_ref = "?";
};

using CIF_Text_Block = std::array<std::string, 29>;  // items 1 to 28; index 0 unused

// ------------------------------------------------------------ module state

inline Program_Identity identity;
inline Settings_Paths paths;
inline External_Applications applications;
inline Web_Address_Table web_address_table;
inline Experimenter experimenter;
inline Device_Settings device;
inline Search_Parameters parameters;
// The capacity of the reflection arrays lives in the shell's state.
inline int& hkl_reflections = calc_state::hkl_reflections;
inline Create_Ins_Options create_ins;
inline Command_Line_Files command_line_files;
inline Options options;
inline Pattern_Set x_pattern, n_pattern;
inline User_Matrix_Table user_matrix_table;
inline User_Shortcut_Table user_shortcut_table;
inline Structure_Programs structure_programs;
inline CIF_Text_Block current_CIF_texts;
inline std::array<CIF_Text_Block, 8> CIF_text_presets;
inline std::array<std::string, 3> SAPHIRE_computing_texts, SUPERNOVA_computing_texts;
// The eight program triples, in the order KappaCCD with Denzo, KappaCCD with
// EvalCCD, APEX, SMART X2S, D8 VENTURE Cu, D8 VENTURE Mo, Xcalibur, SuperNova.
inline std::array<std::array<std::string, 3>, 8> computing_triples;
inline std::array<std::string, 5> SADABS_absorption_block;
inline std::array<std::string, 7> CRYSALIS_absorption_block;
inline std::string news_year = "all";

// ---------------------------------------------------------------- routines

// The start values of the structure-program references.
Structure_Programs default_structure_programs();
// Start values of every setting of this module (part of the start-up defaults).
void init_settings_defaults();
// Finds tabulon.ini (current folder, TABULON, LUMEO, then the user's
// configuration folder) and applies it over the start values.
void read_ini_settings_file();
// The lines of the settings file read last that no key of their section
// takes, each said as a line of the listing ("tabulon.ini, line 12: ...").
inline std::vector<std::string> unused_settings_lines;
// Says the lines of unused_settings_lines, once.
void say_unused_settings_lines();
// Writes the settings held now as a settings file, complete or not at all;
// false when it cannot be written.
bool write_ini_settings_file(std::string_view path);
// Sets the current wavelength from an anode code ("XCU", "X_MO", ...).
void set_anode_wavelength(std::string_view text);

// One line of the debug file: empty, comment ("!..."), rule ("-") or value line.
void write_debug_value_line(std::string_view name, std::string_view value);
// The full settings listing in the debug file (the DEBUG keyword).
void write_debug_settings();
// The CIF texts of a missing settings file, the start texts; lists them in debug mode.
void set_default_cif_texts();
// The option and number settings that stand in for a missing settings file.
void write_debug_default_settings();
// The SETTING listing on the screen and in the log.
void write_settings_list();
// The nine values of a user matrix as its listings and the guide show them:
// in three groups of three (one row of nine when not grouped), each value
// in a field of the narrowest width given plus the decimals that the most
// precise of them was written with (at most six: 0.5 as 0.5, 1 as 1.), kept
// apart by a blank however wide a value is, so that the line reads back.
std::string user_matrix_values(const std::array<float, 9>& m, int width, bool grouped = true);

// The program that the command of an outside application starts, its quotes
// removed: the file it names when there is one (a name without a folder is
// the file of the current folder, as the settings file is read), else a name
// without a folder that is a program on the search path; empty when neither
// is there. The settings reader's found flags are whether there is one.
std::string application_program(std::string_view command);
// The outside applications: each runs the configured program on the target,
// without a shell, and waits for it. Without a browser, the browser's target
// is said not to be opened, and the request refused.
void launch_browser(std::string_view target);
// Says that no browser is there to open the target (none named in the
// settings file, or the one named not found) and what is done with it
// instead ("is listed here as text"; "is not opened" when empty).
void say_no_browser(std::string_view target, std::string_view instead);
void laucnh_pdflatex(std::string_view target);
void launch_editor();
void launch_WORD(std::string_view document);
// The plotter that plot files are shown in: none while the plotter path
// (Lumeo_exe, set from the LUMEO folder) is blank; else the lumeo of that
// folder when it is there, else the suite's lumeo (the one installed beside
// the running program, else the one on the search path).
std::string plotter_program();
// Starts the plotter on the file, without a shell, and waits for it to end,
// whatever its exit status; false, starting nothing, when the plotter path is blank.
bool start_plotter(const std::string& file_name);

// Registers the handlers of this module with the shell.
void register_settings_handlers();

}  // namespace calc_settings

#endif
