#pragma once
// The information windows of lumeo: the table of the loaded patterns with
// their formats, sizes and extrema, the warning that no data is plotted, and
// the two windows that gather one line per reflection or fitted peak picked.

#include "lmo_box_sections.h"
#include "lumeo_params.h"

#include <string>

namespace lmo_info {

// The handle of the pattern table's window (0 none).
inline int file_infos_window = 0;

// Lists every loaded pattern with its title, format, number of points and extrema (and, for plain
// data files, the sum of its intensities) in a window titled by the X space and the data kind.
void display_file_infos();

// Says that a command needs data and none is plotted.
void warning_no_file();

// The propagation-vector text of a reflection, 32 characters: blank without a vector.
std::string propagation_vector_text(const lumeo_params::reflection_record& r);

// The windows of the reflections and of the fitted peaks picked on the plot (0 none).
inline int reflection_info_window = 0, pmf_info_window = 0;

// Appends a line to the reflections' window, opened first under the column header of the file
// plotted and its X space, and brings it to the front.
void affichage_info_reflexions(const std::string& line);

// The same for the window of the fitted peaks of a line-fit result file.
void affichage_info_reflexions_pmf(const std::string& line);

// The windows of the point lists: the background points, and the peaks or selected points (one
// window for both).
inline int background_window = 0, points_window = 0;

// The first n background points in a window of their own, written afresh (not while the peaks
// come from the automatic search); nb_background_points becomes n.
void write_background_window(int n);

// The first n peaks of the automatic search, added to the points window.
void write_peaks_window(int n);

// A line of the automatic search about a peak it left out, added to the points window (opened as
// the peaks list opens it, with a line holding one blank, when it is not open).
void write_peaks_window_line(const std::string& line);

// The first n selected points, added to the points window.
void write_selected_points_window(int n);

// The window of the numbered titles of the loaded files, shown while filenames_window_on is set.
inline int filenames_window = 0;
inline bool& filenames_window_on = lmo_box::file_names_window;

// Closes the file-title window and, while the option is on, opens it again on the titles: the first
// in red, the others in black.
void write_filenames_in_a_window();

// Command 804: the option turned over, then the window.
void filenames_window_command();

}  // namespace lmo_info
