// Text toolkit of the library: fixed-width texts, case, blanks and substrings,
// file-name parts and free units; words and numbers with standard deviations;
// fractions and transformation symbols; keyword lookup over line lists and
// line files; the free-format field reader of hand-written control files.
//
// Fixed-width texts. A text has a width, its size, and exactly that many
// characters, blank-padded on the right. Trailing blanks never matter in
// comparisons. Positions count from 1; 0 means "not found". Array arguments
// are numbered from 1 in storage order (element k is a[k - 1]), and their
// sizes are the limits of what a routine stores.
//
// Output texts. Every routine of the library that gives a text back through an
// argument follows one rule, whatever the caller's string held before:
//  1. A text of a defined width (a label of 20, a message of 150, "a text of
//     40", the field of a record the routine fills) comes back at exactly that
//     width, blank-padded (set_text with a width).
//  2. A text whose width is left to the caller comes back as long as it needs:
//     the result without its trailing blanks, never cut, and empty only when
//     the result is blank (set_text).
//  3. The few routines whose behaviour depends on the caller's width say so in
//     their comment and keep it: FindFMT reads a line into the caller's line
//     buffer, and it and buildfmt stop with code 9 when the format does not fit
//     the caller's text; getword and reading_lines cut or pad each element to
//     its width (assign_text).
// A text a routine edits in place keeps its width when the edit cannot
// lengthen it (ucase, lcase, the line of cutst); sstring_replace gives its text
// back as long as the replacements make it.
// Record fields keep the widths their types give them: code that fills a field
// through a routine's output assigns the result into the field with
// assign_text.
//
// Module state: err_string / err_string_mess report the last failure. The
// routines that say so clear them on entry; the others leave an earlier
// failure standing. Callers test err_string after the call.
#ifndef LATX_STRING_UTILITIES_H
#define LATX_STRING_UTILITIES_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_math_3d.h"

namespace latx_string_utilities {

// ----------------------------------------------------------------------- types

// The message lines that FindFMT leaves for its caller to print.
struct Message_Lines_Type {
  int nlines = 0;                    // lines in use, 0 to 5
  std::array<std::string, 5> lines{  // 132 characters each, blank-padded
      std::string(132, ' '), std::string(132, ' '), std::string(132, ' '), std::string(132, ' '),
      std::string(132, ' ')};
};

// Three one-character axis letters naming the columns of a transformation matrix.
using axis_letters = std::array<char, 3>;

// ---------------------------------------------------------------- module state

inline bool err_string = false;                // the last failing routine set it
inline std::string err_string_mess(150, ' ');  // its message, blank-padded to 150

inline int findfmt_error = 0;                 // result code of the last FindFMT
inline int findfmt_line = 0;                  // number of the last line FindFMT read
inline Message_Lines_Type findfmt_messages;   // message lines for the caller to print

// ------------------------------------------------------------ fixed-width texts

// The width less the trailing blanks (0 for a blank text).
int len_trim(std::string_view text);
// The text without its trailing blanks.
std::string trim(std::string_view text);
// The text with its leading blanks moved to the end (width unchanged).
std::string adjustl(std::string_view text);
// The text blank-padded or cut to the width.
std::string fit_width(std::string_view text, std::size_t width);
// A real written as (Fw.d) would write it, or, where that would give
// asterisks, in as many more columns as it takes to begin with a blank: a
// listing field that a large value widens rather than fills with asterisks.
std::string wide_fixed(double value, int width, int decimals);
std::string wide_fixed(float value, int width, int decimals);
// An integer written as (Iw) would write it, or widened as wide_fixed.
std::string wide_integer(long long value, int width);
// Assigns source to target with the target's width (record fields, and the
// outputs whose width is the caller's by rule 3 above).
void assign_text(std::string& target, std::string_view source);
// Sets an output text to source without its trailing blanks (rule 2 above).
void set_text(std::string& target, std::string_view source);
// Sets an output text to source blank-padded or cut to the width (rule 1 above).
void set_text(std::string& target, std::string_view source, std::size_t width);
// True when the texts are equal after blank padding.
bool equal_text(std::string_view a, std::string_view b);
// True when the text holds only blanks (or nothing).
bool is_blank(std::string_view text);
// Position of the first (or, with back, the last) occurrence of sub; 0 when none.
int text_index(std::string_view text, std::string_view sub, bool back = false);

// ------------------------------------------------------------------ error state

// Clears err_string and blanks err_string_mess.
void init_err_string();
// Raises err_string with a message, blank-padded or cut to 150 characters.
void set_err_string(std::string_view message);

// -------------------------------------------------------------------------- case

// Copy with 'a'..'z' turned into 'A'..'Z'; every other character unchanged.
std::string u_case(std::string_view text);
// Copy with 'A'..'Z' turned into 'a'..'z'; every other character unchanged.
std::string l_case(std::string_view text);
// Upper-cases the text in place, as u_case.
void ucase(std::string& text);
// Lower-cases the text in place, as l_case.
void lcase(std::string& text);

// --------------------------------------------------------- blanks and substrings

// The non-blank characters in order, padded to the trimmed length of the text.
std::string pack_string(std::string_view text);
// The text up to its last occurrence of trim(to_strip), width its trimmed length.
std::string strip_string(std::string_view string, std::string_view to_strip);
// Non-overlapping occurrences of trim(substr) from the left; 0 for a blank substr.
int string_count(std::string_view string, std::string_view substr);
// Every position (overlapping ones too) where trim(substr) starts, up to pos.size().
void get_substring_positions(std::string_view string, std::string_view substr, std::span<int> pos,
                             int& nsub);
// Positions of the character car outside double-quoted stretches, up to pos.size().
void get_separator_pos(std::string_view line, char car, std::span<int> pos, int& ncar);
// Takes the first blank-ended word off line1 into line2; line1 keeps the rest, left-adjusted, at its width.
void cutst(std::string& line1, int* nlong1 = nullptr, std::string* line2 = nullptr,
           int* nlong2 = nullptr);
// True when each of the first count1 texts of list1 equals one of the first count2 of list2.
bool equal_sets_text(std::span<const std::string> list1, int count1, std::span<const std::string> list2,
                     int count2);
// Replaces every occurrence of substr in string by repstr, never cutting the result; warning
// tells of a piece cut short, or of replacements that would grow the text without end.
void sstring_replace(std::string& string, std::string_view substr, std::string_view repstr,
                     std::string& warning);

// ------------------------------------------------------------ file names and units

// The part of filename after the last occurrence of the separator sep.
void get_basename(std::string_view filename, std::string_view sep, std::string& basename);
// The part of filename before its last "\" or "/"; the whole name when it holds none.
void get_dirname(std::string_view filename, std::string& dirname);
// The extension from the last "." (dot included unless dotincl is false); blank when none.
void get_extension(std::string_view filename, std::string& extension, std::optional<bool> dotincl = {});
// The lowest unit from 1 to 499 not connected (standard units count as connected); -1 if none.
void get_logunit(int& lun);

// -------------------------------------------------------------------- number text

// The value in a field of the width (3 to 40), fixed or exponent form, in a text of 40.
std::string real_text(float value, int width);

// ------------------------------------------------------------- words and numbers

// Splits line into blank-separated words, a double-quoted one kept whole; clears the error state.
// Each word is cut or blank-padded to the width of its element of words.
void getword(std::string_view line, std::span<std::string> words, int& nwords);
// Reads the numbers of line: values into reals, integer parts into ints; clears the error state.
// The mantissa and the exponent may be signed ("+1" reads as 1, "1.0E+00", "1e-5"); a word
// that does not read whole as one number ("1.2.3", ".", "-", "+", "1E", "1E+") fails.
void getnum(std::string_view line, std::span<float> reals, std::span<int> ints, int& count);
// True when a word begins as a number does: with a digit, a sign or a point,
// or it is NaN, Inf or Infinity in any case. A word that does not ("!", a letter) starts
// the note after the numbers of a line; one that does but fails getnum is a
// number that does not read whole.
bool begins_as_number(std::string_view word);
// Reads values written with optional deviations, "1.234(5)"; clears the error state.
void getnum_std(std::string_view line, std::span<float> values, std::span<float> sigmas, int& count);
// Writes a value with its deviation, " 1.234(5)", into text, all the deviation's digits kept;
// a value held in double is written with the digits of its double (an angle of five decimals).
void setnum_std(float value, float sigma, std::string& text);
void setnum_std(double value, float sigma, std::string& text);
// The real meaning of a coefficient text: blank or "+" 1, "-" -1, "1/2", "0.25".
void read_fract(std::string_view str, float& value);

// ------------------------------------------------- fractions and transformations

// The text of v as "+2", "-3/4", "+1/3" or "+0.100" (denominators up to 9).
void get_fraction_1dig(float v, std::string& fract);
// The text of v as get_fraction_1dig, with numerators and denominators up to 24.
void get_fraction_2dig(float v, std::string& fract);
// The translation text "(1/2,-1/4,0)" of a vector, denominators up to 9.
void frac_trans_1dig(const latx_math_3d::vec3<float>& vect, std::string& text);
// The translation text of a vector, numerators and denominators up to 24.
void frac_trans_2dig(const latx_math_3d::vec3<float>& vect, std::string& text);
// The coefficients of the three letters in one part of a symbol, such as "-a+1/2b".
void get_num_string(std::string_view string, latx_math_3d::vec3<float>& coeffs,
                    const axis_letters& letters);
// The matrix of a symbol "p1,p2,p3", row i from part i; clears the error state.
void get_mat_from_symb(std::string_view symb, latx_math_3d::mat3<float>& mat, const axis_letters& letters);
// Matrix and shift of "a-b,a+b,2c;1/2,0,0" (codes: letters and separator); clears the error state.
void get_transf(std::string_view string, latx_math_3d::mat3<float>& mat, latx_math_3d::vec3<float>& shift,
                std::string_view codes = "abc;");

// ------------------------------------------------------------ keyword reading

// The text after the keyword's word on the first matching line of lines(first..last), moving first.
void read_key_str(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                  std::string& rest, std::optional<char> comment = {});
// As read_key_str; when count is given, the numbers of rest are read into reals and ints.
void read_key_strval(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                     std::string& rest, std::span<float> reals = {}, std::span<int> ints = {},
                     int* count = nullptr, std::optional<char> comment = {});
// The numbers after the keyword; line receives the lower-cased rest of the matching line.
void read_key_value(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                    std::span<float> reals, std::span<int> ints, int& count,
                    std::optional<char> comment = {}, std::string* line = nullptr);
// The values with deviations after the keyword, read as getnum_std reads them.
void read_key_valuestd(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                       std::span<float> values, std::span<float> sigmas, int& count,
                       std::optional<char> comment = {});
// The number of lines of a file (0 when missing), or of those before a line starting with marker.
void number_lines(std::string_view filename, int& n, std::optional<std::string_view> marker = {});
// The first n lines of a file into lines, each cut or blank-padded to its element's width;
// clears the error state.
void reading_lines(std::string_view filename, int n, std::span<std::string> lines);

// -------------------------------------------------------- free-format field reader

// Starts the line count at n (0 when absent) and empties the message record.
void init_findfmt(std::optional<int> n = {});
// Adds n lines read by the caller to the line count.
void inc_linenum(int n);
// Reads the next data line into line (unit < 1: takes line) and builds its read format from
// fields ("IIF3") in fmtstring. A tab is a blank: each tab of the line is turned into the blank
// that the format reads, so that a run of tabs and blanks is one separator, and a line of them
// is blank. Both keep the widths the caller gives them: a line read is cut or blank-padded to
// the width of line, and a format that does not fit fmtstring stops with code 9. The records
// come from unit, or from next when it is given (with the iostat code of a read of the unit:
// 0, the end of the file, or an error).
using Record_Source = int (*)(int unit, std::string& record);
void FindFMT(int unit, std::string& line, std::string_view fields, std::string& fmtstring,
             std::optional<int> echo_unit = {}, Record_Source next = nullptr);
// Fills findfmt_messages from findfmt_error: the message, the line and a caret at position.
void findfmt_err(std::string_view line, int position);
// Appends the descriptor of one field after position last of fmtstring, then a comma; a
// character beyond the width of fmtstring stops with code 9.
void buildfmt(int code, int width, int& last, std::string& fmtstring);
// The internal code of the next field character fields(index + 1); 0 past count.
void sgetftmfield(int& code, std::string_view fields, int& index, int count);
// Scans a text field after position; skip gets the blanks and tabs skipped, code 48 + the characters.
void treatmcharfield(int& code, std::string_view line, int length, int& position, int& skip);
// Scans a numeric field (code -1 integer, -2 real) after position, the tabs before it turned
// into blanks; width gets its width.
void treatnumerfield(int& code, std::string& line, int length, int& position, int& width);
// The number of character columns described by a format string such as "(3F10.4,2X,I5)".
void NumCol_from_NumFmt(std::string_view fmt, int& ncol);

}  // namespace latx_string_utilities

#endif
