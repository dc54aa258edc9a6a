// Text and number utilities of the pair distribution function program, on
// texts held at a fixed width (results keep the width of the text given):
// fields, blanks, case outside quotes, insertion and deletion, matching
// delimiters, data lines with comments, numbers read with a status and
// written by an edit descriptor, and the decoding of 64-bit pair codes.
//
// Conversion status: 0 success, 3 text rejected before reading, 15 value out
// of the target's range, any other value the status of the failed read.
#ifndef RADIOG_TEXT_H
#define RADIOG_TEXT_H

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radiog_text {

// The four fields of a pair code: bits 0-9, 10-19, 20-39 and 40-53.
struct Pair_Code_Fields {
  int jat = 0, iat = 0, itr = 0, fourth = 0;
};

// ------------------------------------------------------------------- texts

// Fields of the text between delimiters (a backslash escapes the next
// character); count is the true number of fields, also beyond the array.
void split_fields(std::string_view text, std::string_view delimiters, std::span<std::string> fields, int& count);
// Takes the first field off the text; separator receives the delimiter found.
void split_first_word(std::string& text, std::string_view delimiters, std::string& word,
                      char* separator = nullptr);
// Left-adjusted, runs of blanks and tabs made one blank, control characters dropped.
void squeeze_blanks(std::string& text);
// Every blank, tab and control character dropped, left-adjusted.
void remove_blanks(std::string& text);
// Only the letters A-Z and a-z kept, left-adjusted.
void keep_letters(std::string& text);
// Every backslash replaced by the character after it, left-adjusted.
void remove_escapes(std::string& text);
// n > 0: n blanks in front; n < 0: the first -n characters dropped.
void shift_text(std::string& text, int n);
// The piece (without its trailing blanks) put at the position, the rest moved right.
void insert_text(std::string& text, std::string_view piece, int position);
// The first occurrence of the piece removed (its length without trailing blanks).
void delete_first(std::string& text, std::string_view piece);
// delete_first until the piece no longer occurs (a blank piece removes nothing).
void delete_all_occurrences(std::string& text, std::string_view piece);
// The text to its last non-blank, letters upper-cased outside quotes.
std::string upper_case_unquoted(std::string_view text);
// The text to its last non-blank, letters lower-cased outside quotes.
std::string lower_case_unquoted(std::string_view text);
// The position (from 1) of the delimiter matching the one at position; false,
// with a message on the screen, when there is none.
bool find_matching_delimiter(std::string_view text, int position, int& match);
// The next line of the unit that is neither blank nor a comment, cut before "!".
void read_data_line(int unit, std::string& line, int& status);
bool is_ascii_letter(char c);
bool is_decimal_digit(char c);

// ----------------------------------------------------------------- numbers

void text_to_real8(std::string_view text, double& value, int& status);
void text_to_real4(std::string_view text, float& value, int& status);
void text_to_int8(std::string_view text, std::int64_t& value, int& status);
void text_to_int4(std::string_view text, int& value, int& status);
// The value written by the edit descriptor (f10.4, e12.5, i6), left-adjusted.
void format_real8(double value, std::string& text, std::string_view descriptor);
void format_real4(float value, std::string& text, std::string_view descriptor);
void format_int8(std::int64_t value, std::string& text, std::string_view descriptor);
void format_int4(int value, std::string& text, std::string_view descriptor);
// One line " name = value" on the unit, the value without trailing zeros.
void write_named_real8(int unit, double value, std::string_view name, std::string_view descriptor);
void write_named_real4(int unit, float value, std::string_view name, std::string_view descriptor);
void write_named_int8(int unit, std::int64_t value, std::string_view name, std::string_view descriptor);
void write_named_int4(int unit, int value, std::string_view name, std::string_view descriptor);
// Trailing zeros of the fraction removed (one kept after the point).
void strip_trailing_zeros(std::string& text);

// -------------------------------------------------------------- pair codes

// One row of four fields per code.
std::vector<std::array<int, 4>> unpack_pair_codes(std::span<const std::int64_t> codes);
Pair_Code_Fields unpack_pair_code(std::int64_t code);

}  // namespace radiog_text

#endif
