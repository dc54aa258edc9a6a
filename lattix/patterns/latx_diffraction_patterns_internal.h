// Helpers that the pattern readers, writers and processing routines share.
#ifndef LATX_DIFFRACTION_PATTERNS_INTERNAL_H
#define LATX_DIFFRACTION_PATTERNS_INTERNAL_H

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The lines that the reader of a file has read of it, counted by the
// helpers below from the file's first line (begin_file, at the reader's
// entry), so that a failure names its line.
inline int lines_read = 0;
void begin_file();

// Reads the next line of the unit into a text of the width (cut or padded);
// false at the end of the file or on a read error.
bool read_text(int unit, std::string& line, std::size_t width);
// Reads the next line of the unit whole, however long; false as read_text.
bool read_whole_line(int unit, std::string& line);
// Steps back over the line read last.
void step_back(int unit);

// Raises the error with the reader's message followed by " - line n: " and
// the detail (a field that is not a number, a line too short).
void fail_at_line(std::string_view message, int n, std::string_view detail);
// Raises the error of a file that ends before its data do, the reader's
// message followed by " - the file ends at line n after `read` of the
// `announced` values" and, when `at` is not 0, the line that announced them.
void fail_short(std::string_view message, int read, int announced, int at = 0);

// One field of a fixed layout: its width, its implied decimals (as Fw.d
// reads it), or a column of `width` that holds no value.
struct fixed_field {
  int width;
  int decimals = 0;
  bool skip = false;
};

// The record of count fields of the one layout given.
std::vector<fixed_field> fields_of(int count, std::initializer_list<fixed_field> layout);

// Reads values from the next lines of the unit, each line holding the fields
// of `record` in turn (the last line the values left over), as a formatted
// read of the record's format does. False, with the error raised (the
// reader's message and the line), when a field is not a number (its columns
// and text named), when a line ends before the last field it holds, or when
// the file ends first (how many values it held, and the line `announced_at`
// that announced them).
// A read of a block of the values (`before` read before it, `total` in
// all) tells how far the whole came.
bool read_fixed_values(int unit, std::span<const fixed_field> record, std::span<float> values,
                       std::string_view message, int announced_at = 0, int before = 0, int total = 0);

// Reads values.size() values in free format from the next lines of the unit
// (separated by blanks, tabs, commas or semicolons, "r*v" repeating v);
// false, with the error raised as read_fixed_values raises it, when the file
// ends first, a value is not a finite number, or a "/" ends the values.
bool read_free_values(int unit, std::span<float> values, std::string_view message, int announced_at = 0);

// The descriptor "Fw.d" of a column of the values: the layout's width w, or
// the width at which every value is written whole with `blanks` blanks
// before it, where w would give asterisks.
std::string fitted_f(int w, int d, std::span<const float> values, int blanks);
// The width of an Iw field of the column of counts: w, or wider as fitted_f widens.
int fitted_i(int w, std::span<const int> values, int blanks);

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
