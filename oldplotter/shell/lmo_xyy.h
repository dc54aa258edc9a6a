#pragma once
// The multicolumn XYY files: a TAB-separated table of one X column and
// several Y columns (with optional "sig(" columns of standard deviations),
// read into a fresh store, one pattern per run of lines that fill the same
// columns.

#include <string>

namespace lmo_xyy {

inline bool draw_error_bars = false;

// The number of TAB characters of the line.
int get_tab_nb(const std::string& line);

// Reads the XYY file lmo_file::data_file_name into a fresh store; sets lp::ok.
// A file that cannot be read leaves the store as it was.
void lecture_fichier_xyy();

}  // namespace lmo_xyy
