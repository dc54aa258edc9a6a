#pragma once
// The plot graphic file of lumeo (.PGF): a whole plot as keyword lines, its legends, plotted range
// and every pattern with its drawing style and points.

#include <array>
#include <string>

namespace lmo_pgf {

// The nine colours of a plot (titles, graduations, backgrounds, frame), in the order of the plot files.
std::array<int*, 9> plot_colours();

// The PRF template read by kind "TPL", and written last.
inline std::string tpl_file_name;

// Reads the plot file named by lmo_file::data_file_name (kind "TPL": the template tpl_file_name,
// whose styles go to the curves of a result file and whose points are none) into the pattern store, after the patterns
// already loaded are replaced: the legends, the plotted range, and per pattern its file name, title,
// style and points. A file with a missing keyword line, a short or unreadable data block or no
// END OF FILE line is reported with its line number and loads nothing. True when read.
bool lecture_fichier_pgf(const std::string& kind = "PGF");

// Writes the plot as a plot graphic file: mode "last" writes last.pgf into the LUMEO folder, "save"
// asks the file (.PGF appended to a name without "."). The kind of X axis, the Y scale, the
// legends, the plotted range and graduations, and every shown pattern with its style and points
// (with their standard deviations when read). A file that cannot be written is reported and
// nothing is kept of it.
void save_as_pgf(const std::string& mode);

}  // namespace lmo_pgf
