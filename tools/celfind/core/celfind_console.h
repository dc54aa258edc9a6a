// Console text helpers of the indexing program and the screen printers of the
// search: one screen line, lines separated by "/", the split of a path, the
// search of a key line in a settings file, the fatal file-error report, word
// counts, case changes and the shortest text of a number; then the progress
// lines the search sequence and the dichotomy searches show.
//
// Texts returned are as long as they need to be, without trailing blanks.
// Every line is composed in the shared message buffer (MSG_LINE) and shown by
// write_screen_line; numbers are laid out by the run-time formatter.
#ifndef CELFIND_CONSOLE_H
#define CELFIND_CONSOLE_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace celfind_console {

// ------------------------------------------------------------- text helpers

// Writes the text without its trailing blanks as one screen line (an empty
// or all-blank text gives an empty line).
void write_screen_line(std::string_view text);
// Writes a text of several lines separated by "/"; the text is consumed.
void write_split_lines(std::string& text);
// directory: the path up to and including its last separator ("\" or "/");
// name: the rest. A path without separator gives an empty directory.
void split_file_path(std::string_view path, std::string& name, std::string& directory);
// Reads lines of the unit from its position until one, not a comment ("!" or
// "#" first), holds the key ignoring case; line receives it left-adjusted and
// in lower case. found is false at the end of the file or on a read error.
// The key is turned into lower case in place.
void find_key_line(int unit, std::string& key, bool& found, std::string& line);
// Reports a file error on the screen and ends the run with status 1: a
// reading error at line_number, or an opening error when it is 0.
void stop_on_file_error(std::string_view file_name, int line_number,
                        std::optional<std::string_view> line_content = std::nullopt);
// Left-adjusts the text and counts its words (at least 1).
void count_words(std::string& text, int& count);
// Letters A..Z to a..z (or a..z to A..Z) in place.
void to_lower_case(std::string& text);
void to_upper_case(std::string& text);
// Removes every occurrence of c from the text.
void remove_character(std::string& text, char c);
// Decimals (0 to 5) needed to show the fractional part of x.
void significant_decimals(float x, int& decimals);
// The edit descriptor in which x is written with the decimals and no leading blank.
void real_format(float x, int decimals, std::string& format);
// x in its shortest form, left-aligned in 16 characters.
void real_to_text(float x, std::string& text);

// ---------------------------------------------------------- progress lines

// Heading of the search of one crystal system, underlined by asterisks.
void show_search_header(std::string_view name);
// Heading of one crystal system within a search, underlined by hyphens.
void show_system_heading(std::string_view name);
// Time spent in the search down to a symmetry.
void show_search_time(float seconds, std::string_view name);
// The volume domain about to be scanned.
void show_volume_domain(float volume_low, float volume_high);
// The limits of the monoclinic search.
void show_monoclinic_limits(float a_max, float b_max, float c_max);
// The extension of the monoclinic search to larger limits.
void show_monoclinic_extension(float a_max, float b_max, float c_max);
// The iterations of each dichotomy level, counts[first..last] (1-based).
void show_level_iterations(std::span<const int> counts, int first, int last);
// One solution recorded by the refinement.
void show_cell_volume(float volume, int n, float m_n, float f_n, float mean_delta_2theta, int n_possible);

}  // namespace celfind_console

#endif
