#pragma once
// The plot file of lumeo (.lmo): a whole plot without its points, that is its X space, titles,
// limits and graduations, text, grid and frame options, the folder and list of the data files
// with each curve's format, style, title, multipliers and offsets, and the colours, fonts and
// legend positions. Opening one restores the plot state; the data files are then read again.

#include <string>

#include "lmo_box_labels.h"

namespace lmo_lmo {

// The microstructure plot is a Williamson-Hall plot or an average size-strain plot: the shell's
// plot kinds.
inline bool& whp_plot = lmo_box::williamson_hall_plot;
inline bool& ass_plot = lmo_box::size_strain_plot;
// The colour of the 3-D lines: the curves' common colour, else black.
inline int color_3d = 0;
// The description of the line being read, named by the message of a failed read.
inline std::string read_context;
// The data files listed by the last plot file read.
inline int n_files = 0;

// Asks a file name and writes the current plot into it (".LMO" appended to a name without "."),
// in the data's own X space only; reports the result.
void save_as_lmo();

// Reads the plot file named by lumeo_params::current_file into the plot state and the curve
// tables, on a state just reset; false with read_context naming the line that failed.
bool lecture_fichier_lmo();

// Turns the title, legend and index fonts by the angles of their texts (a font read from a file
// comes unturned).
void turn_legend_fonts();

}  // namespace lmo_lmo
