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

// The sections that the last reading did not find, in the order of the file.
inline std::string missing_sections;

// Reads the settings file over the defaults; at start (first true) the sections that are missing
// are reported once.
void read_lumeo_set(bool first);

// Writes the settings to setting_file, keeping the file it replaces as its backup (".bak"); a
// settings file that cannot be written leaves the old one and its backup in place.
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
