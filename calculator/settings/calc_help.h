// The built-in documentation of the calculator tabulon: banners and the
// presentation text, the keyword manual and the keyword help, command-line and
// expert help, the news, the style sheets and the HTML user's guide.
#ifndef CALC_HELP_H
#define CALC_HELP_H

#include <array>
#include <string>
#include <string_view>

#include "calc_help_tables.h"
#include "latx_bounded_array.h"

namespace calc_help {

// ------------------------------------------------------------ module state

inline std::array<std::string, 19> header_lines;         // lines 1 to 18
inline std::array<std::string, 11> CIF_header_lines;     // lines 1 to 10
inline std::array<std::string, 61> presentation_lines;   // lines 1 to 60
// The manual: entries 1 to manual_entry_count of up to 100 lines each, and
// their line counts.
inline latx::barray2<std::string> keyword_manual = latx::barray2<std::string>(manual_entry_count, 100);
inline latx::barray1<int> keyword_manual_count = latx::barray1<int>(manual_entry_count);
// The command-line help: 18 groups of up to 10 lines.
inline constexpr int command_line_help_groups = 18;
inline latx::barray2<std::string> command_line_help = latx::barray2<std::string>(command_line_help_groups, 10);
inline latx::barray1<int> command_line_help_count = latx::barray1<int>(command_line_help_groups);

// ---------------------------------------------------------------- banners

void set_header_lines();
void set_CIF_header_lines();
void set_presentation_lines();
// One framed banner line with the text centred.
void write_centred_box_line(std::string_view text);
// The framed program header on the screen and in the log.
void write_program_header();
// The sixty lines of the presentation text.
void write_program_presentation();

// ------------------------------------------------------- manual and help

// Stores the lines and line counts of the manual's entries.
void fill_keyword_manual();
// Lines 1 to the count of one entry.
void write_manual_entry(int entry);
// The manual entry of each name of the help-request list.
void write_keyword_help();
// The manual entry number of a keyword name or alias; 0 for none.
int manual_entry_of(std::string_view name);
void fill_command_line_arguments_help();
void write_command_line_arguments_help();
void write_expert_help();

// ------------------------------------------------------------------- news

// A text as it reads in HTML: "&", "<" and ">" written as their entities.
std::string html_text(std::string_view text);

// The news in mode "screen", "text" or "HTML", for news_year.
void write_tabulon_news(std::string_view mode);
void write_news_line(std::string_view mode, std::string_view text);

// ------------------------------------------------------- HTML user's guide

// The style element of an HTML page on the unit: the user's style file of the
// mode ("tabulon" or "report") when it exists, otherwise the built-in block.
void write_HTML_css(int unit, std::string_view mode);
// Writes tabulon.html in the current folder and opens it when asked.
void create_TABULON_HTML();

// Registers the handlers of the documentation with the shell.
void register_help_handlers();

}  // namespace calc_help

#endif
