// Helpers that the sources of the instrument-data module share.
#ifndef LATX_INSTRUMENT_DATA_INTERNAL_H
#define LATX_INSTRUMENT_DATA_INTERNAL_H

#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "latx_instrument_data.h"

namespace latx_instrument_data::detail {

// Width of the lines of a numor file.
inline constexpr std::size_t numor_line_width = 80;
// The separator that directory names kept by the module end with.
inline constexpr char separator = '/';

// Raises the module error state with the message (cut or padded to 150).
void fail(std::string_view message);

// The first field of the numor being read that should hold a number and holds
// another text; empty when there is none. The block readers note it (their
// error state lasts only to the next block) and the numor readers, which clear
// it first, fail with it once every block is read.
inline std::string bad_field;
// The numor reader's failure when a field of its numor held no number (the
// first problem of the numor, which the error then names whatever came after).
void fail_on_bad_field(std::string_view file_name);

// The integer in the field I6.6 (asterisks when it does not fit).
std::string six_digits(int value);
// The integer in the field I5, leading blanks removed.
std::string i5_text(int value);

// The text without leading and trailing blanks.
std::string stripped(std::string_view text);
// Characters first..last (from 1) of the text, cut to it; empty when none lie in it.
std::string columns(std::string_view text, int first, int last);
// Position (from 1) of the first occurrence of key in text; 0 when none.
int position(std::string_view text, std::string_view key);
// True when the first ten characters of the line are ten times the letter.
bool is_marker(std::string_view line, char kind);
// The name with a separator appended when it is not blank and does not end in one.
std::string terminated(std::string_view name);

// The lines of a file as numor lines, each as long as the file holds it;
// false, with an empty list, when the file is missing or empty. A connection the module
// keeps to the file is closed first.
bool load_numor_lines(std::string_view path, std::vector<std::string>& lines);

// ----------------------------------------------------- frame files kept open

// The unit of the module's connection to a frame file: connected (at its
// start) when there is none, or the caller's own connection (rewound), which
// the module then uses but never closes; -1 when the file cannot be opened.
int frame_file_unit(std::string_view file_name);
// The number of the next line the connection will read (1 at the start).
int& frame_file_line(std::string_view file_name);
// Rewinds the connection.
void rewind_frame_file(std::string_view file_name);
// Closes the module's own connection to the file, if any, and forgets it.
void release_frame_file(std::string_view file_name);

// ----------------------------------------------------- reading located blocks

// Block kinds of the block layer.
inline constexpr int kind_r = 1, kind_a = 2, kind_s = 3, kind_f = 4, kind_i = 5, kind_j = 6, kind_v = 7;

// The first and last lines of block n of the kind; (0, 0) when it was not located.
std::pair<int, int> block_of(int kind, int n);
// Reads block n of the kind with the block layer; a block that was not located
// gives the reader's bad-block error and no values.
void read_r(std::span<const std::string> lines, int n, int& numor);
void read_a(std::span<const std::string> lines, int n, int& n_chars, std::string& text, int text_length = 80);
void read_f(std::span<const std::string> lines, int n);
void read_i(std::span<const std::string> lines, int n);
void read_j(std::span<const std::string> lines, int n);
// Value i of the last F block (Block_Real), or of the last I or J block
// (Block_Int); 0 beyond the values the block gave.
float f_value(int i);
int i_value(int i);

// The header text of a numor from the character value of its first A block:
// columns 5-14, three blanks, columns 15-32.
std::string header_text(std::string_view a1);

// True when count values could come from the file (each needs at least one of
// its characters); otherwise the error is raised for the file.
bool fits_file(std::string_view path, long long count);
// (Re)allocates a per-frame array rows x cols, zero, when its size fits the
// file (a count read from a numor needs at least one character of it);
// otherwise raises the error for the file and returns false.
bool allocate_fitting(latx::barray2<float>& array, int rows, int cols, std::string_view path);

// ----------------------------------------------------------- the record resets

// Every field of the record at its initial value, arrays unallocated.
void reset(Powder_Numor_Type& numor);
void reset(SXTAL_Numor_Type& numor);

}  // namespace latx_instrument_data::detail

#endif
