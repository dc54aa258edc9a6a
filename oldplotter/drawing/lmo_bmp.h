#pragma once
// The plot of lumeo saved as a BMP file.

#include <string>

namespace lmo_bmp {

// The file of the last bitmap export.
inline std::string bmp_file_name;

// Draws the plot into a bitmap of the window's proportions at the screen's height and saves it:
// mode "" asks the file, "CMD" names it after the current data file, anything else reuses the last
// name. A file that cannot be created or written is reported and nothing is kept of it.
void create_bmp_file(const std::string& mode);
}  // namespace lmo_bmp
