#pragma once
// The writers of patterns into files that the suite's programs read again:
// the X,Y file (.XY), the refinement program's INSTRM=0 grid file
// (_INSTRM0.dat) and the single scans of a multi-scan file as INSTRM=10 files
// with the buffer file that lists them (_scans.buf).
//
// A writer builds its whole file first and puts it in place only when it was
// written entirely: a failed write leaves no file, or the file that was there.

#include <string>

namespace lmo_fout {

// The save range (set by the command-file arguments) and the number of points
// the last .XY or INSTRM=0 file received.
inline float save_x_start = -1.0e30f, save_x_end = 1.0e30f, save_x_step = 0.0f;
inline int NPTS = 0;
inline bool save_header = true, save_sigma = true;
inline std::string calculated_curve_text;
inline std::string multi_scan_file, date_measured;
// The name of the last file written.
inline std::string last_written;

// The edit descriptor of a Y column multiplied by factor: F18.8 for factors
// below 10 (and those not above 0 or above 1e8), one decimal fewer per decade.
std::string get_yformat(float factor);

// The current pattern as X, Y (and sigma) in the save range; mode "CMD" from a
// command file (operation "SUBSTRACT" names the file after patterns 1 and 2).
// Sets lp::ok.
void save_as_xy_file(const std::string& mode, const std::string& operation, float factor);

// The current pattern resampled by cubic spline on a regular grid in the
// refinement program's INSTRM=0 layout. Sets lp::ok.
void save_as_instrm_0_file(const std::string& mode);

// Every pattern as an INSTRM=10 file base_sNN.dat and the list base_scans.buf.
// Sets lp::ok.
void save_as_single_scans();

}  // namespace lmo_fout
