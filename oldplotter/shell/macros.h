#pragma once
// The text utilities of lumeo: edits of texts, the next useful line and the
// section search of a settings file, the words of a data line, the shortest
// text of a number, value(esd) and colour texts, plot limits, the handler of
// read errors, and the messages of the program.

#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_format.h"
#include "runtime_iostat.h"

namespace macros {

// ---------------------------------------------------------------- texts

// The text without trailing blanks.
std::string trimmed(const std::string& text);

// The text without leading blanks.
std::string left_adjusted(const std::string& text);

// Drops the character from the left of the text as long as it begins with it, then left-adjusts.
void remove_character_left(char character, std::string& text);

// Removes every occurrence of the character.
void without_car(std::string& text, char character);

// The text with every occurrence of the part (a blank part: the blanks) removed.
std::string remove_car(const std::string& text, const std::string& part);

// Replaces every occurrence of the old part by the new part.
void replace_car(std::string& text, const std::string& old_part, const std::string& new_part);

// 1 when the text begins with a letter, else 0.
int test_alpha_character(const std::string& text);

// "T" or "F".
std::string verif_logical_item(bool value);

// Whether the text is valid UTF-8.
bool is_utf8(const std::string& text);

// The text as UTF-8, as the screen shows it: a text that is not valid UTF-8 is read as Latin-1,
// the code page of older files.
std::string utf8_text(const std::string& text);

// The code points of a valid UTF-8 text.
std::u32string code_points(const std::string& text);

// The first n characters of a valid UTF-8 text, none of them cut.
std::string first_characters(const std::string& text, std::size_t n);

// Appends the extension (with its point) to a file name that has none.
void test_extension(std::string& file_name, const std::string& extension);

// Splits a path at its last separator ("\" or "/") into the directory (with the separator; blank
// when there is none) and the file name.
void get_name_directory(const std::string& path, std::string& file_name, std::string& directory);

// ---------------------------------------------------------------- lines of files

// The next line of the stream that does not begin with "!", left-adjusted; blank at the end.
std::string get_texte(std::istream& in);

// Reads lines up to the first that holds the keyword without regard to case; true when found and
// that line is not commented out ("!" or "#" first). line: the line found, left-adjusted and
// lower-cased.
bool recherche(std::istream& in, const std::string& keyword, std::string* line = nullptr);

// The number of blank-separated words of a data line (words before the last double quote count
// as one); ok becomes false for a blank line or a word "-NaN", which is reported.
int nombre_de_colonnes(const std::string& line);

// The items of a text read list-directed as words (blanks or commas separate, quotes keep blanks);
// a slash is part of a word, as in the paths of the file names read this way. False when a quote is
// left open.
bool read_words(const std::string& text, std::vector<std::string>& words);

// ---------------------------------------------------------------- numbers as text

// The decimals that a value needs, at most maximum.
int determ_format(float value, int maximum = 8);

// The shortest format of a value with the decimals: "(Iw)" or "(Fw.d)".
std::string format_ecriture(float value, int decimals);

// The shortest text of a value.
std::string transf_variable_text_formate(float value);

// The value written list-directed, left-adjusted in 16 characters.
std::string chaine_caractere(float value);

// A value and its standard deviation from a text such as 1.2345(12); the text is left-adjusted.
void get_value_esd(std::string& text, float& value, float& esd);

// A colour from a text RGB(r,g,b); flag 1 when read, else 0 and the colour unchanged.
void decode_rgb_color(const std::string& text, int& colour, int& flag);

// The colour value red + 256 green + 65536 blue.
constexpr int rgb_value(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// The text RGB(rrr,ggg,bbb) of a colour value.
std::string get_rgb_color(int colour);

// ---------------------------------------------------------------- plot helpers

// Brings plot limits back into the data's extent and widens a range that is empty.
void test_min_max(float& x_min, float& x_max, float& y_min, float& y_max, float data_x_min, float data_x_max,
                  float data_y_min, float data_y_max);

// The number of the first point of the selected pattern beyond x; unchanged when there is none.
void determine_indice(float x, int& index);

// Waits the given seconds (at once for none).
void wait(float seconds);

// ---------------------------------------------------------------- errors and messages

// Shows a message box (or, in a run without a window, writes the message to standard error and
// the log, and marks the run failed unless the message is no failure); a warning is logged as
// " => " and the text when logging is on.
void show_message(const std::string& text, const std::string& title, bool failure = true);

// Shows a warning box titled "Lumeo message: " with the exclamation icon, the text logged as
// " => " and the text, then a blank line, when logging is on.
void show_warning(const std::string& text);

// The warning of the commands that need data on the screen and find none.
void warning_no_file();

// True when a number field of a fixed-column record holds no digit but is not blank: a sign or a
// point alone, which the fixed-field rules would read as 0 (a blank field is 0 by those rules).
bool field_without_digit(std::string_view field);

// True when one of the number fields that the format (I, F, E, D, G, ES and EN edits, with X and
// A edits, repeat counts and groups) reads from the record holds no digit but a sign or a point:
// a field that a formatted read would take as 0.
bool field_without_digit(std::string_view record, std::string_view format);

// A formatted read of the record that refuses, as a bad field, a number field holding a sign or a
// point alone, which the fixed-field rules read as 0.
template <class... Items>
int read_fields(std::string_view record, std::string_view format, Items&&... items) {
  if (field_without_digit(record, format)) return runtime_iostat::iostat_bad_field;
  return runtime_format::read_formatted(record, format, std::forward<Items>(items)...);
}

// Why a file cannot be written: "is a directory" when a folder stands in its place, else the
// system's reason for the error given (errno when none is given).
std::string write_failure_reason(const std::string& name, int error_number = 0);

// Why the run time could not write the file, from its message: "is a directory" when a folder
// stands in its place, else the system's reason that ends the message.
std::string unwritten_reason(const std::string& name, const std::string& message);

// Puts the text in place as the whole contents of the file through the run time's checked writer:
// an earlier file of that name is replaced only once the whole text is written, and a file that
// cannot be written whole is not left in place. Empty when written, else why it was not (as
// unwritten_reason gives it).
std::string write_whole_file(const std::string& name, std::string_view text);

// Says that the file cannot be written and why, in a box with the caption (on standard error in
// a command file's run, which then fails), and logs it when logging is on.
void report_unwritten_file(const std::string& name, const std::string& reason,
                           const std::string& caption = "Lumeo message:");

// Reports the status ier of the last read of the file: ok false and a message when it failed.
void gestion_des_erreurs(const std::string& file_name, const std::string& text = "");

}  // namespace macros
