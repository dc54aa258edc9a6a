#pragma once
// The settings file lumeo.set of lumeo: its sections read over the defaults,
// the file saved with a backup copy of the one it replaces, another settings
// file loaded; the outside programs of its program sections.

#include <array>
#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace lumeo_settings {

// Colours of the screen's texts, plot area and frame (Windows colour values).
inline int background_text_color = 0 + 256 * 0 + 65536 * 255;
inline int background_plot_color = 255 + 256 * 255 + 65536 * 255;
inline int plot_frame_color = 0;

// The outside programs of the section of run programs by key (QUARVEL, EDITOR, CELFIND, ...).
inline std::map<std::string, std::string> run_programs;
// The system applications by key (BROWSER, PDFREADER, ...).
inline std::map<std::string, std::string> system_applications;
inline int n_user_programs = 0, n_web_sites = 0, n_links = 0;
// What follows a refinement run: plot the profile file, edit the refined or the new control file,
// open it in the control-file editor, draw the structure.
inline std::array<int, 5> after_run = {1, 0, 0, 0, 0};

// The options and plot settings of the file that only the plotter's own parts read.
inline std::string help_program = "winhlp32";
inline bool pcr_history = false, locked_cursor = false, peak_search_write_d = false, copy_new_to_pcr_box = true;
inline bool data_cps = false, data_cps_given = false;
inline int max_write_filenames = 15;
inline float screen_width = 1024.0f, screen_height = 768.0f;
inline std::array<float, 2> peak_detection_thresholds = {0.02f, 2.0f};
inline float background_threshold = 0.05f;
inline bool write_Y_negative_graduations = true, write_PRF_filename = true, exclude_CELL_from_title = false;
inline bool colored_tics = false;
inline int plot_3d_color = 255, plot_3d_style = 1, plot_3d_marker = 1, plot_3d_pen_width = 2, plot_3d_lines_step = 0;
inline float plot_3d_size = 0.0f;
inline bool plot_3d_lines = false;
inline int n_user_files = 0;
inline int single_crystal_prf_mode = 1, single_crystal_mic_mode = 1;
inline int excluded_region_color = 192 + 256 * 192 + 65536 * 192;
inline std::array<float, 6> resolution_uvwxyz = {};
inline bool resolution_given = false;
inline int IRESO = 0;
inline bool intrinsic_profile = false;
inline std::array<float, 4> my_wavelengths = {1.540598f, 1.54439f, 0.5f, 0.0f};
inline std::string irf_file_name;
inline std::array<int, 9> frame_features = {3, 3, 3, 1, 1, 4, 4, 3, 3};
inline int graduations_x = 0, graduations_y = 0, minor_tics_x = 5, minor_tics_y = 5;
inline bool auto_graduations_x = true, auto_graduations_y = true, grid_x = false, grid_y = false;

// Reads the settings file over the defaults, a section missing keeping its defaults quietly; at
// start (first true) the log is begun afresh and a resolution file named that does not exist is
// reported.
void read_lumeo_set(bool first);

// Writes the settings to setting_file, keeping the file it replaces as its backup (the name with
// ".bak" for its last four characters); a settings file that cannot be written leaves the old one
// and its backup in place. False when it could not be written.
bool write_lumeo_set();

// Asks whether to save the settings, writes them and says where.
void save_lumeo_setup();

// Lets the user pick another settings file, then resets the program with it.
void load_setting_file();

// The path of an outside program by its key; the default name when the settings give none.
std::string run_program_path(const std::string& key);

// ---------------------------------------------------------------- text colours, fonts, legend positions

// The default colours, positions and fonts of the texts around a plot.
void text_defaults();

// A font from a font line ("label:  face  size  T/F x4"); unchanged when the line gives none.
void read_font_params(const std::string& line, int& font);

// A position record from the next line of the stream; ok false when it cannot be read.
void read_legende_positions(std::istream& in, float& x, float& y, float& angle, bool& ok);

// Writes the font block of a settings file ("set"), a plot graphic file ("pgf") or a plot file.
void write_text_fonts(const std::string& kind, std::ostream& out);

// Makes the two dialog fonts anew from the dialog font.
void font_for_dialog_box();

// Reads the text colours, legend positions and fonts of the settings lines; writes them.
void read_text_sections(const std::string& text);
void write_text_sections(std::ostream& out);

}  // namespace lumeo_settings
