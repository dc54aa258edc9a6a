// The maps of densivue: the binary map file that fourier writes read into the
// job and `density_map`, the display map over the map box, the MAP-format
// file converted into a binary map, the ASCII export of the shown layer and
// the one-line description of what the plot window shows.
#ifndef DENSIVUE_MAPS_H
#define DENSIVUE_MAPS_H

#include <string>

namespace densivue_maps {

// The whole load of a map: fourier on a control file (unless fourier_run), the binary map of the
// job's kind (a MAP file converted first) read, the display map built and the menu set.
void load_fourier_map(bool fourier_run = false);
// Reads the header records of an open binary map stream into the job and density_map; false
// after the message of the record that could not be read.
bool read_map_header(int unit);
// Reads the density into rho and builds the display map; false after its message.
bool read_map_density(int unit);
// Reads the list of atoms and peaks into the job's atoms when the header counts peaks.
bool read_map_peaks(int unit);
// Allocates rho over the grid and rho_ext over the grid + 1; false when the memory cannot be had.
bool allocate_density_map();
// Fills rho_ext over the map box (a periodic copy over the cell, else interpolated), its
// extremes and the oblique flags.
void build_display_map();
// Checks that the ASCII map opens; false after "Opening the Ascii File".
bool open_ascii_map();
// Converts the MAP file job.ascii_file into the binary map job.binary_file; false after its message.
bool convert_map_file();

// Writes the shown layer of the display map to job.ascii_file.
void write_ascii_map();
// The description of the shown layer, sum of layers or plane (100 characters).
std::string view_label();
// Writes view_label() into part 1 of the status bar.
void show_view_label();

}  // namespace densivue_maps

#endif
