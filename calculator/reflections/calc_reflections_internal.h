// Helpers shared by the sources of the reflection module.
#ifndef CALC_REFLECTIONS_INTERNAL_H
#define CALC_REFLECTIONS_INTERNAL_H

#include <string>
#include <string_view>

namespace calc_reflections {

inline constexpr int hkl_input_unit = 40;   // the reflection file read
// Converted copies and sorted files: a unit of their own, since the results
// CIF stays open on the CIF unit while the keywords run.
inline constexpr int hkl_output_unit = 57;
inline constexpr int hkl_second_unit = 42;  // the second file of a comparison

// One listing line with its trailing blanks removed; an empty line.
void line(const std::string& text);
void empty_line();
// A message between two empty lines.
void message(std::string_view text);
// The message, counted as an error of the input: the run ends in failure.
void input_error(std::string_view text);
// A debug trace at level 2 or 3 when the debug level allows it.
void trace(int level, std::string_view text);
// The shell's keyword flags used here.
bool keyword_CELL();
bool keyword_WAVE();
// Whether the arrays hold the current reflection file.
bool& hkl_file_read();
// A file written line by line; false when it could not be created.
bool create_output(int unit, const std::string& name);
// The file name up to its first ".", or the whole name when it has none.
std::string file_stem(const std::string& name);
// Writes a plot file and starts the plotter on it.
void write_plot(const std::string& file, int n, std::string_view kind);

}  // namespace calc_reflections

#endif
