// The visualizer's shell: its main program, the command line, the settings
// file orsc.set with the last working directory, the main window with its
// status bar and the three status-bar writers, the input-file dialog and the
// About box.
//
// orsc.set holds three lines: "! Last Working Directory ", "  LastDirectory
// = " and the directory, and three blanks. A line whose first non-blank
// character is neither "!" nor blank and whose first five characters are
// "lastd" in any case gives the directory after its first "=". The file lives
// in $HOME/.qvs (the folder made when it is missing), or where QUARVEL points
// on Windows.
#ifndef ORSC_INIT_H
#define ORSC_INIT_H

#include <string>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace orsc_init {

// The whole program: settings, command line, main window, event loop, settings; its exit status.
int orbiscope_main(int argc, char** argv);

// The directory and file code of the first command-line argument; the directory becomes the working one.
void line_arguments();

// The path of the settings file, for reading or for writing (its folder made).
std::string settings_path(bool for_writing);

// Reads orsc.set and goes to its last directory; a missing file changes nothing.
void load_settings_orsc();

// Writes orsc.set with the working directory, then returns to the directory of the start.
void save_settings_orsc();

// Opens the main window with its menu, first toolbar and status bar.
void main_window();

// The seven parts of the status bar with their three labels.
void create_statusbar();

// The indices of a reflection into part 6.
void write_hkl_statusbar(const latx_math_3d::vec3<int>& hkl);

// The six cell parameters into part 2.
void write_cell_statusbar(const latx_crystal_metrics::Cell_Type& cell);

// The group's symbol (its Hall symbol, else "Unknown") into part 4.
void write_spgr_statusbar(const latx_crystallographic_symmetry::Space_Group_Type& group);

// The file dialog of the input file: file_name and file_code; blank when cancelled.
void select_file();

// The About box.
void about();

}  // namespace orsc_init

#endif
