#pragma once
// lumeo's microstructure files: the per-reflection integral breadths beta* and
// positions d* = 1/d of a line-broadening analysis, read into one pattern each
// and shown as a Williamson-Hall plot (beta* against d*) or as an average
// size-strain plot ((beta*/d*)^2 against beta*/d*^2).
//
// Formats: 201 the refinement program's table (.mic, fixed columns), 202 and
// 203 two-column Williamson-Hall (.WHP) and size-strain (.ASS) files, with or
// without h k l, 204 the line fit's table of intrinsic components (.ipc).
// Which representation is shown is lmo_box::williamson_hall_plot or
// lmo_box::size_strain_plot; lmo_box::mic_with_hkl tells whether the points
// carry reflection indices (in lumeo_params::H_ref, point by point).

#include <string>

namespace lmo_mic {

// The size-strain point of a Williamson-Hall point (x = d*, y = beta*): X = y / x^2, Y = (y / x)^2;
// a point with x = 0 is left as it is.
void whp_to_ass(float& x, float& y);
// Back: X = sqrt(Y) / X, Y = Y / X; a point with X = 0 is left as it is.
void ass_to_whp(float& x, float& y);

// Reads lmo_file::data_file_name in the format lmo_file::numero_format (201 to 204) into a new
// pattern (the current one again in reload mode); the outcome in lumeo_params::ok. A failed read
// takes the pattern back.
void lecture_mic_file();

// The readers of the formats, on the file open on lmo_file::data_unit past its comment lines; they
// fill pattern nb_patterns and fail through lumeo_params::ok = false.
void lecture_fichier_whp_ass();
void lecture_fichier_qvmic();
void lecture_fichier_ipc();

// Convert every loaded pattern in place and set the axis legends.
void change_from_ass_to_whp();
void change_from_whp_to_ass();

// Writes the current pattern as a .WHP or .ASS file (as the plot shown) to the file chosen in the
// save dialog.
void save_as_mic_file();
// The same to a named file; false, with the message, when it cannot be written.
bool write_mic_file(const std::string& file_name);

// Makes the microstructure commands (open, convert, save) and the command-line reads of formats
// 201 to 204 part of the program.
void install();

}  // namespace lmo_mic
