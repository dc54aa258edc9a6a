/*
 * Writes the text of the indexing run to the screen and supplies the small string and number
 * helpers around it. The progress functions compose each line with format_line, and show keeps it
 * in the shared MSG_LINE before handing it to write_screen_line, through which all output here
 * passes. Several helpers return their results through reference arguments and change the text
 * they are given. A number is turned into text in three steps: count its decimals, build a format
 * just wide enough, then print with it.
 */
#include "celfind_console.h"

#include <cmath>

#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace celfind_console {

using celfind_shared::MSG_LINE;
using latx_string_utilities::trim;
using runtime_format::format_line;

namespace {

// Accepts both slashes, so paths of either style split alike.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// Composes the line in the message buffer and shows it.
void show(std::string text) {
  // MSG_LINE is shared and overwritten by each call, so after a progress function it holds the
  // last line shown.
  MSG_LINE = std::move(text);
  write_screen_line(MSG_LINE);
}

}  // namespace

void write_screen_line(std::string_view text) {
  runtime_units::write_line(celfind_shared::screen_unit, trim(text));
}

// Treats "/" as a line break and uses up the text, which is empty on return. "a/b/" prints "a",
// then "b", then an empty line.
void write_split_lines(std::string& text) {
  while (true) {
    const std::size_t slash = text.find('/');
    // The length without trailing blanks, so a "/" followed by nothing but blanks still counts as
    // the end of the text.
    const std::size_t n = trim(text).size();
    if (slash == std::string::npos) {
      write_screen_line(text);
      text.clear();
      return;
    }
    if (slash == 0) {
      write_screen_line("");
      text.erase(0, 1);
      continue;
    }
    if (slash + 1 >= n) {
      // A text ending in "/": its last line, then the empty line the "/" asks for.
      write_screen_line(text.substr(0, slash));
      write_screen_line("");
      text.clear();
      return;
    }
    write_screen_line(text.substr(0, slash));
    text.erase(0, slash + 1);
  }
}

// The separator stays with the directory, so joining directory and name gives the path again:
// "run/lab.dat" yields "run/" and "lab.dat". Without a separator the directory is empty.
void split_file_path(std::string_view path, std::string& name, std::string& directory) {
  const std::string trimmed = trim(path);
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < trimmed.size(); ++i)
    if (is_separator(trimmed[i])) last = i;
  if (last == std::string::npos) {
    directory.clear();
    name = trimmed;
  } else {
    directory = trimmed.substr(0, last + 1);
    name = trimmed.substr(last + 1);
  }
}

// Searches from the unit's present position without rewinding, so repeated calls move on through
// the file. The key may stand anywhere in a line. Both the caller's key and the line returned are
// in lower case, which matters if the line holds a file name. When found is false, line is no
// match and should be ignored.
void find_key_line(int unit, std::string& key, bool& found, std::string& line) {
  to_lower_case(key);
  const std::string wanted = trim(key);
  found = false;
  std::string record;
  while (runtime_units::read_line(unit, record) == runtime_iostat::iostat_ok) {
    line = trim(latx_string_utilities::adjustl(record));
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    to_lower_case(line);
    if (line.find(wanted) != std::string::npos) {
      found = true;
      return;
    }
  }
}

// Line number 0 stands for a file that could not be opened, any other for a reading error at that
// line. Either way it finishes with stop_run(1).
void stop_on_file_error(std::string_view file_name, int line_number, std::optional<std::string_view> line_content) {
  if (line_number != 0)
    write_screen_line(" ! ERROR READING THE " + trim(file_name) + " FILE AT LINE " +
                      format_line("(I2)", line_number) + "!");
  else
    write_screen_line(" ! ERROR OPENING THE " + trim(file_name) + " FILE !");
  if (line_content) write_screen_line(" => Line content: " + trim(*line_content));
  celfind_shared::stop_run(1);
}

// Words are separated by blanks alone; a tab counts as part of a word. The caller's text is
// left-adjusted and trimmed on the way.
void count_words(std::string& text, int& count) {
  text = trim(latx_string_utilities::adjustl(text));
  count = 0;
  bool in_word = false;
  for (char c : text) {
    if (c != ' ' && !in_word) ++count;
    in_word = c != ' ';
  }
  // A blank text reports 1, so callers cannot use the count to detect an empty line.
  if (count == 0) count = 1;
}

void to_lower_case(std::string& text) { latx_string_utilities::lcase(text); }

void to_upper_case(std::string& text) { latx_string_utilities::ucase(text); }

void remove_character(std::string& text, char c) { std::erase(text, c); }

// Finds how many decimals, at most 5, are needed to show x. For 12.25 the fraction becomes 25000,
// whose three trailing zeros leave 5 - 3 = 2.
void significant_decimals(float x, int& decimals) {
  const float fraction = std::fabs(x) - std::trunc(std::fabs(x));
  const float f = std::round(fraction * 100000.0f);
  decimals = 0;
  if (f == 0.0f) return;
  const std::string digits = format_line("(I5)", static_cast<int>(f));
  int zeros = 0;
  for (std::size_t i = digits.size(); i > 0 && digits[i - 1] == '0'; --i) ++zeros;
  // A fraction such as 0.999999 rounds to 100000, which does not fit I5 and comes out as
  // asterisks; all five decimals are then used.
  decimals = digits.find('*') != std::string::npos ? 5 : 5 - zeros;
}

void real_format(float x, int decimals, std::string& format) {
  if (decimals > 0) {
    const std::string text = trim(latx_string_utilities::adjustl(format_line("(F16." + std::to_string(decimals) + ")", x)));
    format = "F" + std::to_string(text.size()) + "." + std::to_string(decimals);
  } else {
    const std::string text = trim(latx_string_utilities::adjustl(format_line("(I16)", static_cast<int>(x))));
    format = "I" + std::to_string(text.size());
  }
}

void real_to_text(float x, std::string& text) {
  int decimals = 0;
  significant_decimals(x, decimals);
  std::string format;
  real_format(x, decimals, format);
  text = decimals > 0 ? format_line("(" + format + ")", x) : format_line("(" + format + ")", static_cast<int>(x));
  // Callers get exactly 16 characters, padded with blanks on the right.
  text.resize(16, ' ');
}

// ---------------------------------------------------------- progress lines

void show_search_header(std::string_view name) {
  const std::string title = "SEARCH OF " + trim(name) + " SOLUTION(S)";
  show("");
  show(std::string(18, ' ') + title);
  show("");
  show(std::string(18, ' ') + std::string(title.size(), '*'));
}

void show_system_heading(std::string_view name) {
  // The underline is as long as the composed title: "CUBIC SYSTEM" gets 12 dashes.
  const std::string title = trim(name) + " SYSTEM";
  show(std::string(8, ' ') + title);
  show(std::string(8, ' ') + std::string(title.size(), '-'));
}

void show_search_time(float seconds, std::string_view name) {
  show("");
  show(format_line("(2X,A,A,A,F10.3,A)", "--- TIME FOR SEARCH DOWN TO ", trim(name), " SYMMETRY:", seconds, " SEC."));
  show("");
}

void show_volume_domain(float volume_low, float volume_high) {
  show("");
  show("  VOLUME DOMAIN BEING SCANNED :");
  show("  " + std::string(27, '='));
  show("");
  show(format_line("(15X,A,F10.2,A,5X,A,F10.2,A)", "LOWER BOUND = ", volume_low, " A**3", "HIGHER BOUND = ", volume_high,
                   " A**3"));
  show("");
}

void show_monoclinic_limits(float a_max, float b_max, float c_max) {
  show("");
  show("   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS");
  show("   " + std::string(71, '*'));
  show(format_line("(3X,A,F7.3,A,F7.3,A,F7.3)", "(SLIGHT TOLERANCE ACCEPTED): A MAX=", a_max, "   B MAX=", b_max,
                   "   C MAX=", c_max));
}

void show_monoclinic_extension(float a_max, float b_max, float c_max) {
  show("");
  show(std::string(12, ' ') + "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTIONS(S)");
  show("");
  show(std::string(20, ' ') + "WITHIN THE LIMITS ON LINEAR PARAMETERS :");
  show("");
  show(format_line("(14X,A,F8.3,6X,A,F8.3,6X,A,F8.3)", "A MAX =", a_max, "B MAX =", b_max, "C MAX =", c_max));
}

// The levels first to last count from 1 while the span counts from 0, so it needs at least last
// entries and first must not be below 1. Each count takes eight columns on one line.
void show_level_iterations(std::span<const int> counts, int first, int last) {
  show(std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:");
  std::string line;
  for (int i = first; i <= last; ++i) line += format_line("(I8)", counts[static_cast<std::size_t>(i - 1)]);
  show(line);
}

void show_cell_volume(float volume, int n, float m_n, float f_n, float mean_delta_2theta, int n_possible) {
  show(format_line("(2X,A,F9.1,A,A,I2,A,F6.1,A,I2,A,F6.1,A,F7.4,A,I3,A)", "=====>  CELL VOLUME = ", volume, " A**3",
                   "   M(", n, ")=", m_n, "  F(", n, ")=", f_n, "(", mean_delta_2theta, ";", n_possible, ")"));
}

}  // namespace celfind_console
