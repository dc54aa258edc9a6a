// Helpers that the pattern readers, writers and processing routines share.
#ifndef LATX_DIFFRACTION_PATTERNS_INTERNAL_H
#define LATX_DIFFRACTION_PATTERNS_INTERNAL_H

#include <span>
#include <string>
#include <string_view>

#include "latx_diffraction_patterns.h"

namespace latx_diffraction_patterns::detail {

// The most points a pattern read from a file may have: a count beyond it
// (a damaged header, a step of almost zero) is refused rather than allocated.
inline constexpr int max_pattern_points = 10'000'000;

// Clears the module error state.
void clear_error();
// Raises the module error state with the message (cut or padded to 150).
void fail(std::string_view message);

// The first n elements of a point array (n is cut to the array's size).
std::span<float> first_points(latx::barray1<float>& a, int n);
std::span<const float> first_points(const latx::barray1<float>& a, int n);

// Opens an existing file for reading on a free unit and returns the unit; 0,
// with the error raised, when the file does not exist (" The file NAME
// doesn't exist") or cannot be opened (the open message followed by NAME).
int open_for_reading(const std::string& name, std::string_view open_message);

// Reads the next line of the unit into a text of the width (cut or padded);
// false at the end of the file or on a read error.
bool read_text(int unit, std::string& line, std::size_t width);

// Reads values.size() values in free format from the next lines of the unit;
// false when the file ends first, a value is not a number or not finite, or
// a "/" ends the read before every value has been read.
bool read_free_values(int unit, std::span<float> values);

// The text with its leading blanks removed and trailing blanks dropped.
std::string shifted(std::string_view text);
// The text from position pos (from 1) to its end, shifted left; empty past the end.
std::string text_from(std::string_view text, int pos);
// True when text starts with key.
bool begins_with(std::string_view text, std::string_view key);
// Position (from 1) of the first occurrence of key in text; 0 when none.
int find_text(std::string_view text, std::string_view key);

// Nearest integer, halves away from zero, held at the limits of int.
int nint(double x);
// Points of a range, truncate((last - first)/step + add); -1 when the value is
// undefined (a step of zero, a value not finite) or above max_pattern_points.
int points_of_range(float first, float step, float last, float add);

// The point at or below v in the ascending x(1..n): the j with x(j) <= v <
// x(j + 1); 1 for v <= x(1), n for v >= x(n), 0 when n < 1.
int point_at_or_below(std::span<const float> x, int n, float v);

// ymin and ymax over y(1..npts); the largest finite real and its negative when
// there are no points.
void set_extremes(Diffraction_Pattern& pattern);
// True when x, y and sigma of points 1..npts are finite numbers; otherwise the
// error state is raised with the number of the first bad point.
bool finite_points(const Diffraction_Pattern& pattern);
// Allocates the pattern for n points, refusing n above max_pattern_points
// with the message given; false (error raised) on failure.
bool allocate_points(Diffraction_Pattern& pattern, int n, std::string_view too_many_message);

}  // namespace latx_diffraction_patterns::detail

#endif
