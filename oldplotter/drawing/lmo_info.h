#pragma once
// The information windows of lumeo: the table of the loaded patterns with
// their formats, sizes and extrema, and the warning that no data is plotted.

namespace lmo_info {

// The handle of the pattern table's window (0 none).
inline int file_infos_window = 0;

// Lists every loaded pattern with its title, format, number of points and extrema (and, for plain
// data files, the sum of its intensities) in a window titled by the X space and the data kind.
void display_file_infos();

// Says that a command needs data and none is plotted.
void warning_no_file();

}  // namespace lmo_info
