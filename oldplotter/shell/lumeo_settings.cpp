// The settings file of lumeo.
#include "lumeo_settings.h"

#include "latx_string_utilities.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace lumeo_settings {

namespace lp = lumeo_params;
using macros::left_adjusted;
using macros::trimmed;

namespace {

// The section titles the reader looks for, in the order of the file.
const char* const title_window = "MAIN WINDOW POSITION AND SIZE";
const char* const title_dimensions = "DIMENSIONS OF ARRAYS";
const char* const title_options = "OPTIONS";
// This title contains the words "DEFAULT FORMAT", so the search for the [MY DEFAULT FORMATS]
// section passes it to section() as the title to step over.
const char* const title_formats = "COMMAND LINE DEFAULT FORMATS";
const char* const title_screen = "BACKGROUND SCREEN";
// The section is saved as "[FRAME WIDTH (0.2-0.8)]"; it is still found, because section() asks
// only that the line contain the title.
const char* const title_frame = "FRAME WIDTH";
const char* const title_programs = "RUN PROGRAMS";
const char* const title_applications = "SYSTEM APPLICATIONS";
const char* const title_web = "WEB SITES";
const char* const title_after_run = "AFTER QUARVEL RUN";

// The special programs: key, default path, slot of their run mode. User program u takes slot u + 8.
struct special_program {
  // In upper case, as key_of returns the keys of the file; special() compares them exactly.
  const char* key;
  // Used by run_program_path when the settings give no path for the key.
  const char* path;
  // 0 stands for a program without a run mode; read_programs and the writer index lp::version only
  // with slots from 1 up.
  int slot;
};
// The run modes here take slots 1 to 8. The twelve user programs follow in 9 to 20, which is why
// read_programs sets up slots 1 to 20; a new special slot would collide with user program 1.
const special_program special_programs[] = {
    {"QUARVEL", "wqvrun", 1},    {"QV_CONSOLE", "qvrun", 2}, {"EDITOR", "xdg-open", 3}, {"CELFIND", "celfind06", 4},
    {"OVERLATT", "Overlatt", 5}, {"TREOR", "wtreor90", 6},   {"ITO", "wito15", 7},      {"PARMORA", "parmora", 8},
    {"GNEXDIST", "gnexdist", 0}, {"DENSIVUE", "densivue", 0}};

// Returns null for a key that is not in the table. read_programs takes that as the sign of a user
// program, so the null result is an ordinary case there.
const special_program* special(const std::string& key) {
  for (const special_program& p : special_programs)
    if (key == p.key) return &p;
  return nullptr;
}

// The lines of the settings file, read whole: a program's line holds its whole path.
std::vector<std::string> file_lines;

// The lines that follow the section's title line (a line that begins with "[" and holds the title,
// without regard to case), up to the next title; false when it is missing, or when the first line
// that names it is commented out. A line that holds the title of another section, which holds this
// title (other), is not this section's.
bool section(const char* title, std::vector<std::string>& lines, const char* other = nullptr) {
  // Cleared first, so that a false return leaves an empty list and callers can reuse one vector
  // for section after section.
  lines.clear();
  const std::string key = latx_string_utilities::l_case(title);
  const std::string other_key = other ? latx_string_utilities::l_case(other) : std::string();
  std::size_t k = 0;
  for (; k < file_lines.size(); ++k) {
    const std::string line = latx_string_utilities::l_case(left_adjusted(file_lines[k]));
    // The title may stand anywhere in the line, and the first line in brackets that holds it wins.
    // A short title therefore depends on the order of the file: "OPTIONS" also occurs in "[PRF
    // PLOT OPTIONS]", so [OPTIONS] has to come before the plot sections, as write_lumeo_set puts
    // it.
    if (line.empty() || line.find(key) == std::string::npos) continue;
    if (!other_key.empty() && line.find(other_key) != std::string::npos) continue;
    // This test applies only to lines that hold the title, so ordinary remarks elsewhere do not
    // switch a section off. A commented-out title that stands before a live one does, since the
    // search ends here.
    if (line[0] == '!' || line[0] == '#') return false;
    // A line that holds the title but has no bracket is a value and is passed over. For example
    // "write_Y_negative_graduations=1" contains "graduations" but does not open the GRADUATIONS
    // section.
    if (line[0] == '[') break;
  }
  if (k == file_lines.size()) return false;
  // The step past the title line comes first, or the bracket test below would end the section at
  // its own title.
  for (++k; k < file_lines.size(); ++k) {
    // Leading blanks go here, which lets the readers test the first character of a line for "!",
    // "@" or a key. Blank lines stay in the list as empty strings, because several readers take
    // them as the end of their section.
    const std::string adjusted = left_adjusted(trimmed(file_lines[k]));
    if (!adjusted.empty() && adjusted[0] == '[') break;
    lines.push_back(adjusted);
  }
  return true;
}

// Only the first character that is not blank counts: "Yes", "y" and "1" are true, and an empty
// value is false.
bool yes(const std::string& value) {
  const std::string v = left_adjusted(value);
  return !v.empty() && (v[0] == 'y' || v[0] == 'Y' || v[0] == '1');
}

// The text after the first "=" up to a "!".
std::string value_of(const std::string& line) {
  std::string text = line;
  // The cut at "=" comes before the cut at "!", and only the first "=" separates, so a value may
  // hold more of them: "name = x?a=1 ! text" gives "x?a=1". A line without "=" is taken whole up
  // to the "!".
  if (const auto eq = text.find('='); eq != std::string::npos) text = text.substr(eq + 1);
  if (const auto bang = text.find('!'); bang != std::string::npos) text = text.substr(0, bang);
  return trimmed(left_adjusted(text));
}

// A line without "=" gives an empty key, which the program and application readers take as the end
// of their list.
std::string key_of(const std::string& line) {
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string()
                                 : latx_string_utilities::u_case(trimmed(left_adjusted(line.substr(0, eq))));
}

// Accepts either an RGB(...) text or a plain integer, the packed colour itself. A text that cannot
// be decoded returns the fallback, so callers pass the colour now in force to keep it.
int colour_of(const std::string& value, int fallback) {
  int colour = fallback, flag = 0;
  if (value.find("RGB(") != std::string::npos || value.find("rgb(") != std::string::npos) {
    macros::decode_rgb_color(value, colour, flag);
    return flag ? colour : fallback;
  }
  int read = 0;
  // read_list returns 0 on success, here and in the other tests of this kind in the settings
  // reader.
  return runtime_format::read_list(value, read) == 0 ? read : fallback;
}

// The line of the resolution file: IRESO, then the file's name, which runs to the end of the line
// as it is written (a folder's name may hold blanks), or a quoted name.
void read_irf_line(const std::string& line) {
  std::vector<std::string> words;
  macros::read_words(line, words);
  int kind = 0;
  // Nothing is changed, neither IRESO nor the file name, unless the line begins with a number.
  if (words.empty() || runtime_format::read_list(words[0], kind) != 0) return;
  IRESO = kind;
  // The cut is made at the first blank or comma. When there is neither, the minimum with
  // line.size() turns "not found" into the end of the line, and the name becomes empty.
  std::string rest = trimmed(left_adjusted(line.substr(std::min(line.size(), line.find_first_of(" ,")))));
  // Handles the comma form: "1, my folder/a.irf" is cut at the comma, leaving ", my folder/a.irf",
  // and loses the comma here to give "my folder/a.irf".
  if (!rest.empty() && rest[0] == ',') rest = trimmed(left_adjusted(rest.substr(1)));
  // An unquoted name is taken from the line and not from words, since words would break it at its
  // blanks.
  irf_file_name = !rest.empty() && (rest[0] == '\'' || rest[0] == '"') && words.size() >= 2 ? words[1] : rest;
}

void read_options(const std::vector<std::string>& lines) {
  // The options below are reset only when the section exists. write_log_file, help_files and
  // sigma_arrays are left alone on purpose of order: the older sections read before this one may
  // have set them, and an "N" here does not take that back.
  lp::y_scale_linear = true, lp::y_scale_sqrt = lp::y_scale_log = lp::y_scale_yq2 = false;
  lp::skip_exit_message = pcr_history = locked_cursor = lp::follow_tqv_folder = peak_search_write_d = false;
  data_cps = data_cps_given = false;
  copy_new_to_pcr_box = true;
  lp::command_file_extension = ".cmd";
  for (const std::string& raw : lines) {
    // The first blank line ends the options, so a line added after a blank one is not read.
    if (trimmed(raw).empty()) break;
    std::string line = latx_string_utilities::l_case(raw);
    // With case and blanks gone, "Write_log_file   = Yes" becomes "write_log_file=yes", and one
    // prefix test per spelling is enough.
    std::erase(line, ' ');
    // Compares only the beginning of the line, so "=y" also accepts "=yes", and a remark after the
    // value does no harm.
    const auto starts = [&](std::initializer_list<const char*> texts) {
      for (const char* t : texts)
        if (line.rfind(t, 0) == 0) return true;
      return false;
    };
    if (starts({"write_log_file=y", "write_log_file=1", "log_file=y", "log_file=1"})) lp::write_log_file = true;
    if (starts({"help_file=y", "help_file=1", "help_files=y", "help_files=1"})) lp::help_files = true;
    if (starts({"sigma_arrays=y", "sigma_arrays=1"})) lp::sigma_arrays = true;
    if (starts({"skip_exit_message=y", "skip_exit_message=1"})) lp::skip_exit_message = true;
    if (starts({"pcr_history=y", "pcr_history=1"})) pcr_history = true;
    if (starts({"locked_cursor=y", "locked_cursor=1"})) locked_cursor = true;
    if (starts({"follow_tqv_folder=y", "follow_tqv_folder=1"})) lp::follow_tqv_folder = true;
    if (starts({"peak_search_write_d=y", "peak_search_write_d=1"})) peak_search_write_d = true;
    if (starts({"peak_search_write_2t=y", "peak_search_write_2t=1"})) lp::peak_search_write_2T = true;
    // This option is on by default, so the test looks for the "no" values where the others look
    // for "yes".
    if (starts({"copy_new_to_pcr_box=n", "copy_new_to_pcr_box=0"})) copy_new_to_pcr_box = false;
    if (starts({"data_cps=y", "data_cps=1"})) data_cps = true;
    // Records that the line is present, whatever its value, so that an explicit "N" can be told
    // from no line at all.
    if (starts({"data_cps="})) data_cps_given = true;
    if (starts({"max_write_filenames="})) {
      int n = 0;
      if (runtime_format::read_list(line.substr(line.find('=') + 1), n) == 0) max_write_filenames = n;
    }
    // Sets all four flags together, which keeps exactly one Y scale on; setting a single flag
    // would leave the previous scale on beside it.
    const auto scale = [&](bool linear, bool sqrt, bool log, bool yq2) {
      lp::y_scale_linear = linear, lp::y_scale_sqrt = sqrt, lp::y_scale_log = log, lp::y_scale_yq2 = yq2;
    };
    // Three letters are enough to accept the "LINEAR" that the writer puts out.
    if (starts({"y_scale=lin"})) scale(true, false, false, false);
    if (starts({"y_scale=sqrt"})) scale(false, true, false, false);
    if (starts({"y_scale=log"})) scale(false, false, true, false);
    if (starts({"y_scale=yq2"})) scale(false, false, false, true);
    if (starts({"command_file_extension="})) {
      // Starts again from raw because line has lost its blanks; value_of then drops a remark after
      // "!". "cmd" becomes ".cmd", and the result is held to 16 characters with the dot counted.
      std::string text = value_of(latx_string_utilities::l_case(raw));
      if (text.empty() || text[0] != '.') text = "." + text;
      lp::command_file_extension = macros::first_characters(text, 16);
    }
  }
}

// The numbers of a line read freely, up to the first word that is no number.
std::vector<float> numbers_of(const std::string& line) {
  // The number of values returned is what callers use to tell the forms of a line apart. Reading
  // stops at the first word that is no finite number, so "0.02 2.0 ! text" gives two values and a
  // line beginning with text gives none.
  std::vector<std::string> words;
  std::vector<float> values;
  macros::read_words(line, words);
  for (const std::string& word : words) {
    float value = 0.0f;
    if (word.empty() || runtime_format::read_list(word, value) != 0 || !std::isfinite(value)) break;
    values.push_back(value);
  }
  return values;
}

// A row of plot styles: its number and either five numbers or an RGB(...) colour and four numbers.
bool style_row(const std::string& line, lp::style_record& style) {
  const std::vector<float> v = numbers_of(line);
  // The first number is the row's own number; it is skipped, and the place of the row in the table
  // decides which style it sets. style is written only when the row is accepted.
  if (v.size() >= 6) {
    style = {static_cast<int>(v[1]), static_cast<int>(v[2]), v[3], static_cast<int>(v[4]), static_cast<int>(v[5])};
    return true;
  }
  const auto open = latx_string_utilities::u_case(line).find("RGB(");
  // When "RGB(" is not found, close takes the same not-found value, so the single test below
  // covers both a row without a colour and one without its ")".
  const auto close = open == std::string::npos ? open : line.find(')', open);
  // Exactly one number must stand before the colour. In "1 RGB(255,0,0) 4 1.5 0 1" the reading
  // stops at the colour, giving v = {1}; the rest after ")" gives marker 4, size 1.5, style 0 and
  // pen width 1.
  if (v.size() != 1 || close == std::string::npos) return false;
  const std::vector<float> rest = numbers_of(line.substr(close + 1));
  int colour = 0, flag = 0;
  macros::decode_rgb_color(line.substr(open, close - open + 1), colour, flag);
  if (!flag || rest.size() < 4) return false;
  style = {colour, static_cast<int>(rest[0]), rest[1], static_cast<int>(rest[2]), static_cast<int>(rest[3])};
  return true;
}

void read_programs(const std::vector<std::string>& lines) {
  // The list is rebuilt from nothing on each call, so a call with no lines serves
  // settings_defaults as a reset. The user and link entries themselves are not cleared; the two
  // counts say how many of them hold.
  run_programs.clear();
  n_user_programs = 0, n_links = 0;
  for (const special_program& p : special_programs)
    if (p.slot > 0) lp::version(p.slot) = p.key == std::string("QV_CONSOLE") ? "DOS version" : "Windows version";
  // Runs for every slot once the default modes are in place; a line that gives its own mode
  // repeats the call for its slot further down.
  for (int slot = 1; slot <= 20; ++slot) lp::windows_or_dos_version(slot);
  for (const std::string& raw : lines) {
    // A blank line or a remark ends the list and is not just stepped over.
    if (raw.empty() || raw[0] == '!') break;
    // "@" marks a program that is also to be offered as a link; it is taken off before the key is
    // read.
    const bool link = raw[0] == '@';
    const std::string line = link ? left_adjusted(raw.substr(1)) : raw;
    std::string key = key_of(line);
    // The writer labels the editor's line "Edit", while the table and run_programs know it as
    // EDITOR.
    if (key == "EDIT") key = "EDITOR";
    const std::string path = value_of(line);
    std::string unquoted = latx_string_utilities::l_case(path);
    std::erase(unquoted, '"');
    // A line without key or path, or one naming a .lnk shortcut, ends the whole list: the programs
    // after it are not read.
    if (key.empty() || path.empty() || unquoted.find(".lnk") != std::string::npos) break;
    // The comment and the run mode: the texts after the first and the second "!".
    std::string comment, mode;
    if (const auto first = line.find('!'); first != std::string::npos) {
      // For "Edit = prog ! My editor ! DOS version" the path is "prog", the comment "My editor"
      // and the mode "DOS version". A line with a single "!" has a comment and no mode.
      const auto second = line.find('!', first + 1);
      comment = trimmed(
          left_adjusted(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1)));
      if (second != std::string::npos) mode = trimmed(left_adjusted(line.substr(second + 1)));
    }
    int slot = 0;
    if (const special_program* p = special(key)) {
      // Special programs go to the map by key and have no user entry, so their comment is not
      // kept; run_program_path looks them up here.
      run_programs[key] = path;
      slot = p->slot;
    } else {
      // Twelve user programs fill slots 9 to 20. A thirteenth ends the reading, along with any
      // special program listed after it.
      if (n_user_programs == 12) break;
      const int u = ++n_user_programs;
      // The name is taken from the line again, since key is in upper case and the user's own
      // spelling is to be shown and saved.
      lp::user_prog_name(u) = macros::first_characters(left_adjusted(trimmed(line.substr(0, line.find('=')))), 16);
      lp::user_progr(u) = path;
      lp::user_progr_help(u) = comment;
      // The comment does double duty: one that begins with "quarvel", in any case, marks the
      // program as such.
      lp::quarvel_progr(u) = latx_string_utilities::l_case(comment).rfind("quarvel", 0) == 0 ? 1 : 0;
      lp::user_progr_link(u) = link ? 1 : 0;
      slot = u + 8;
    }
    // Without a mode the slot keeps the one it has; slot 0 has none to set.
    if (slot > 0 && !mode.empty()) {
      lp::version(slot) = mode;
      lp::windows_or_dos_version(slot);
    }
    // Applies to special and user programs alike, since it stands after both branches. From the
    // sixth link on, a line still counts as a program but gets no link entry.
    if (link && n_links < 5) {
      ++n_links;
      lp::link_exe(n_links) = path;
      lp::link_exe_log(n_links) = 1;
      lp::link_exe_help(n_links) = "Run " + macros::first_characters(path, 252) + " program";
    }
  }
}

void read_web_sites(const std::vector<std::string>& lines) {
  n_web_sites = 0;
  for (const std::string& line : lines) {
    const auto eq = line.find('=');
    // The list ends at the first line without "=", a blank one included, or after five sites.
    if (eq == std::string::npos || n_web_sites == 5) break;
    ++n_web_sites;
    lp::web_site_name(n_web_sites) = macros::first_characters(trimmed(line.substr(0, eq)), 32);
    // value_of splits at the first "=" and stops at "!", so the address may hold "=" but not "!".
    lp::web_site_address(n_web_sites) = value_of(line);
    const auto bang = line.find('!');
    lp::web_site_comment(n_web_sites) =
        bang == std::string::npos ? std::string() : trimmed(left_adjusted(line.substr(bang + 1)));
  }
}

// The first of the titles that the file holds.
bool any_section(std::initializer_list<const char*> titles, std::vector<std::string>& lines) {
  // The order of the titles is their priority: a later one is tried only if the earlier ones are
  // absent or commented out.
  for (const char* title : titles)
    if (section(title, lines)) return true;
  return false;
}

// Reads the sections of the plot settings; the defaults are given before.
void read_plot_sections() {
  // One buffer serves all sections. section() empties and refills it, so lines must not be used
  // for a section after the next one has been asked for.
  std::vector<std::string> lines;
  if (section("SCREEN RESOLUTION", lines))
    for (std::size_t k = 0; k < 2 && k < lines.size(); ++k) {
      const std::string line = latx_string_utilities::l_case(lines[k]);
      // Without a number the default size stays; the order of the two lines does not matter, as
      // each is recognised by its key.
      const std::vector<float> v = numbers_of(value_of(line));
      if (line.find('=') == std::string::npos || v.empty()) continue;
      if (line.rfind("screen_width", 0) == 0) screen_width = v[0];
      if (line.rfind("screen_height", 0) == 0) screen_height = v[0];
    }
  if (section("SHIFT AND OFFSET", lines))
    for (std::size_t k = 0; k < 6 && k < lines.size(); ++k) {
      const std::string line = latx_string_utilities::l_case(lines[k]);
      if (line.find('=') == std::string::npos) continue;
      const std::vector<float> v = numbers_of(line.substr(line.find('=') + 1));
      if (v.empty()) continue;
      const auto starts = [&](const char* a, const char* b) { return line.rfind(a, 0) == 0 || line.rfind(b, 0) == 0; };
      // Each key is accepted in two word orders. offset_x and offset_y also fill the whole arrays
      // offset_X and offset_Y, so one value in the file reaches every element. prf_tics needs two
      // numbers and is otherwise ignored.
      if (starts("prf_diff_shift", "shift_prf_diff"))
        lp::prf_diff_shift = v[0];
      else if (starts("shift_x", "x_shift"))
        lp::shift_x = v[0];
      else if (starts("shift_y", "y_shift"))
        lp::shift_y = v[0];
      else if (starts("offset_x", "x_offset"))
        lp::offset_x = v[0], lp::offset_X.fill(v[0]);
      else if (starts("offset_y", "y_offset"))
        lp::offset_y = v[0], lp::offset_Y.fill(v[0]);
      else if (starts("prf_tics", "tics_prf") && v.size() >= 2)
        lp::prf_tics = {v[0], v[1]};
    }
  if (section("PEAK SEARCH DETECTION THRESHOLDS", lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    // Both thresholds or none: a line with a single number leaves the default pair.
    if (v.size() >= 2) peak_detection_thresholds = {v[0], v[1]};
  }
  if (section("BACKGROUND THRESHOLD", lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    if (!v.empty()) background_threshold = v[0];
  }
  if (any_section({"PLOT OPTIONS SETTINGS", "PATTERNS PLOT OPTIONS", "PATTERN PLOT OPTIONS"}, lines))
    for (std::size_t k = 1, row = 1; k < lines.size() && static_cast<int>(row) <= lp::Max_Patterns; ++k, ++row)
      if (!style_row(lines[k], lp::pattern_features_in_setting_file(static_cast<int>(row)))) break;
  // Reads a table of exactly count rows and returns the index of the line after the rows read,
  // where the caller can go on with other settings.
  const auto style_rows = [&](auto& styles, int count, const lp::style_record* defaults) {
    int read = 0;
    for (std::size_t k = 1; k < lines.size() && read < count && read < lp::Max_Patterns; ++k) {
      lp::style_record style;
      if (!style_row(lines[k], style)) break;
      styles(++read) = style;
    }
    // An incomplete table is not mixed with defaults: if one row is short, all rows go back to
    // them.
    if (read < count)
      for (int k = 1; k <= count && k <= lp::Max_Patterns; ++k) styles(k) = defaults[k - 1];
    // The heading takes index 0, so after four good rows this is 5, the first option line of the
    // PRF section.
    return static_cast<std::size_t>(read) + 1;
  };
  // The same styles stand in style_and_format_defaults, which covers a file without this section;
  // change both together.
  const lp::style_record prf[4] = {{macros::rgb_value(255, 0, 0), 4, 1.5f, 0, 1},
                                   {0, 1, 0.0f, 1, 1},
                                   {macros::rgb_value(0, 0, 255), 1, 0.0f, 1, 1},
                                   {macros::rgb_value(0, 128, 0), 8, 2.5f, 0, 1}};
  // The PRF styles with one more inserted in fourth place, so the last PRF style becomes number
  // five.
  const lp::style_record pmf[5] = {prf[0], prf[1], prf[2], {0, 1, 0.0f, 1, 1}, prf[3]};
  if (any_section({"PRF FILE OPTIONS", "PRF PLOT OPTIONS"}, lines)) {
    for (std::size_t k = style_rows(lp::PRF_pattern_features_in_setting_file, 4, prf), n = 0; k < lines.size() && n < 4;
         ++k, ++n) {
      const std::string line = latx_string_utilities::l_case(lines[k]);
      if (line.empty()) break;
      // The value is the last character of the line, so nothing may follow it, not even a remark.
      const char value = line.back();
      // The first two switches are on by default and react only to "0"; the other two are off by
      // default and react to "1" or "y".
      if (line.find("write_y_negative_graduations=") != std::string::npos && value == '0')
        write_Y_negative_graduations = false;
      if (line.find("write_prf_filename=") != std::string::npos && value == '0') write_PRF_filename = false;
      if (line.find("exclude_cell_from_title") != std::string::npos && (value == '1' || value == 'y'))
        exclude_CELL_from_title = true;
      if (line.find("colored_tics") != std::string::npos && (value == '1' || value == 'y')) colored_tics = true;
    }
  }
  lp::display_position.fill(0);
  lp::display_d.fill(0);
  if (any_section({"PMF FILE OPTIONS", "PMF PLOT OPTIONS"}, lines))
    style_rows(lp::PMF_pattern_features_in_setting_file, 5, pmf);
  if (section("3D PLOT OPTIONS", lines))
    for (std::size_t k = 0; k < 6 && k < lines.size(); ++k) {
      std::string line = latx_string_utilities::l_case(lines[k]);
      std::erase(line, ' ');
      if (line.empty()) break;
      // Looks for the key anywhere in the line and hands the text behind it to the setter. The
      // blanks have been erased, so "3D_size = 2.5" is matched by "3d_size=".
      const auto after = [&](const char* key, auto apply) {
        if (const auto at = line.find(key); at != std::string::npos) apply(line.substr(at + std::string(key).size()));
      };
      after("3d_color=", [](const std::string& v) {
        int colour = plot_3d_color, flag = 0;
        macros::decode_rgb_color(v, colour, flag);
        if (flag) plot_3d_color = colour;
      });
      // Builds a setter for one integer setting. The returned function refers to the setting
      // itself, so the value lands there directly, and a text without a number leaves it as it is.
      const auto integer = [](int& target) {
        return [&target](const std::string& v) {
          const std::vector<float> n = numbers_of(v);
          if (!n.empty()) target = static_cast<int>(n[0]);
        };
      };
      after("3d_style=", integer(plot_3d_style));
      after("3d_marker=", integer(plot_3d_marker));
      after("3d_pen_width=", integer(plot_3d_pen_width));
      after("3d_lines_step=", integer(plot_3d_lines_step));
      after("3d_size=", [](const std::string& v) {
        const std::vector<float> n = numbers_of(v);
        if (!n.empty()) plot_3d_size = n[0];
      });
    }
  // The step decides whether lines are drawn at all: 0 asks for none, any other value switches
  // them on.
  if (plot_3d_lines_step != 0) plot_3d_lines = true;
  if (section("EDIT FILES", lines)) {
    // The count is four as soon as the section exists. Entries go by line position, so a line
    // without "!" leaves its entry blank and does not move the next ones up.
    n_user_files = 4;
    for (std::size_t k = 1; k < lines.size() && k <= 4; ++k)
      if (const auto bang = lines[k].find('!'); bang != std::string::npos) {
        lp::User_file_extension(static_cast<int>(k)) = trimmed(left_adjusted(lines[k].substr(0, bang)));
        lp::User_file_name(static_cast<int>(k)) = trimmed(left_adjusted(lines[k].substr(bang + 1)));
      }
  }
  if (section("DATA FILES EXTENSIONS", lines)) {
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const auto bang = lines[k].find('!');
      if (bang == std::string::npos) break;
      std::vector<std::string> words;
      macros::read_words(lines[k].substr(0, bang), words);
      int format = 0;
      // The format number in the line chooses the entry, so the lines may come in any order and
      // formats not listed keep their default filter. A number outside 1 to 16 ends the table
      // before it can index the array.
      if (words.size() < 2 || runtime_format::read_list(words[0], format) != 0 || format < 1 || format > 16) break;
      // The description is what follows the "! " the writer puts before it, so that the blank that
      // begins a description of formats 1-9 (" 1. X,Y data") reads back and is saved again as it was.
      std::string text = trimmed(lines[k].substr(bang + 1));
      if (text.starts_with(' ')) text.erase(0, 1);
      if (text.find_first_not_of(' ') > 1) text = left_adjusted(text);
      lp::lumeo_data_file(format) = {macros::first_characters(words[1], 37), macros::first_characters(text, 37)};
    }
  }
  // Without the third argument this search could stop at [MY COMMAND LINE DEFAULT FORMATS], whose
  // title contains the same words.
  if (section("DEFAULT FORMAT", lines, title_formats) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    std::array<int, 3> formats = lp::default_formats;
    // Numbers replace the formats from the left; with only one or two given, the others keep the
    // values they had.
    for (std::size_t k = 0; k < v.size() && k < 3; ++k) formats[k] = static_cast<int>(v[k]);
    // The three numbers are pattern, raw and profile format, each with its own range. One out of
    // range sends all three back to 1, 56 and 101.
    const bool in_range = !v.empty() && formats[0] >= 1 && formats[0] <= 16 && formats[1] >= 51 && formats[1] <= 58 &&
                          formats[2] >= 100 && formats[2] <= 106;
    // A line with more than three numbers changes nothing.
    if (v.size() <= 3) lp::default_formats = in_range ? formats : std::array<int, 3>{1, 56, 101};
  } else {
    lp::default_formats = {1, 56, 101};
  }
  if (section("DEFAULT COMMAND LINE VALUES FOR", lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    single_crystal_prf_mode = v.empty() ? 1 : static_cast<int>(v[0]);
    single_crystal_mic_mode = v.size() >= 2 ? static_cast<int>(v[1]) : 1;
    // The first mode may run from -3 to 3 without 0, its sign carrying the sort choice; the second
    // is 1 or 2. One bad value resets both to 1.
    if (std::abs(single_crystal_prf_mode) < 1 || std::abs(single_crystal_prf_mode) > 3 || single_crystal_mic_mode < 1 ||
        single_crystal_mic_mode > 2)
      single_crystal_prf_mode = single_crystal_mic_mode = 1;
  }
  // How a single-crystal result file read without its dialog (from a command line or file) is
  // plotted: F2calc against F2obs, against sin(theta)/lambda or as flipping ratios, in the order of
  // the dialog's choices; sorted by X when the mode is negative.
  {
    // For example -2 gives mode 2, so the sin(theta)/lambda axis is chosen and the points are
    // sorted by X.
    const int mode = std::abs(single_crystal_prf_mode);
    lmo_file::f2_vs_f2_plot = mode == 1, lmo_file::stl_axis = mode == 2, lmo_file::flipping_ratio_plot = mode == 3;
    lmo_file::sort_by_x = single_crystal_prf_mode < 0;
  }
  if (section("EXCLUDED REGION COLOR", lines) && !lines.empty()) {
    int colour = excluded_region_color, flag = 0;
    macros::decode_rgb_color(trimmed(lines[0]), colour, flag);
    if (flag) excluded_region_color = colour;
  }
  if (section("MY RESOLUTION PARAMETERS", lines)) {
    for (const std::string& line : lines) {
      // Steps over the formula lines the writer puts under the title. The first line that is no
      // remark is the only one used, because the loop ends after it.
      if (!line.empty() && line[0] == '!') continue;
      const std::vector<float> v = numbers_of(line);
      if (v.size() >= 3) {
        resolution_uvwxyz = {v[0], v[1], v[2], 0.0f, 0.0f, 0.0f};
        // With exactly four numbers the fourth belongs to the last place, not the next: "0.1 -0.2
        // 0.3 0.01" gives 0.1, -0.2, 0.3, 0, 0, 0.01 and IRESO -2. Five or six numbers fill the
        // places in order and give IRESO 1.
        if (v.size() == 4) resolution_uvwxyz[5] = v[3];
        for (std::size_t k = 3; v.size() >= 5 && k < 6 && k < v.size(); ++k) resolution_uvwxyz[k] = v[k];
        IRESO = v.size() >= 5 ? 1 : -2;
        resolution_given = true;
      }
      break;
    }
  }
  // The title is cut short; the full one the writer puts out still contains it.
  if (section("DETERMINATION OF INTRINSIC PROFI", lines) && !lines.empty()) intrinsic_profile = yes(lines[0]);
  if (any_section({"MY X-Rays WAVELENGTHS (A)", "MY WAVELENGTHS (A)"}, lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    // The four stored values are always complete. A single wavelength is doubled with a third
    // value of 1; two that differ by less than the tolerance are treated the same way, while two
    // distinct ones get 0.5.
    if (v.size() == 1) my_wavelengths = {v[0], v[0], 1.0f, 0.0f};
    if (v.size() == 2)
      my_wavelengths = std::fabs(v[0] - v[1]) < lp::wavelength_tolerance ? std::array<float, 4>{v[0], v[0], 1.0f, 0.0f}
                                                                         : std::array<float, 4>{v[0], v[1], 0.5f, 0.0f};
    if (v.size() == 3) my_wavelengths = {v[0], v[1], v[2], 0.0f};
    if (v.size() >= 4) my_wavelengths = {v[0], v[1], v[2], v[3]};
  }
  // Read after the resolution parameters, which also set IRESO, so that the value on this line has
  // the last word.
  if (section("MY IRF FILE", lines) && !lines.empty()) read_irf_line(lines[0]);
  if (section("FRAME FEATURES", lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    std::array<int, 9> f = frame_features;
    if (v.size() == 9)
      for (int k = 0; k < 9; ++k) f[k] = static_cast<int>(v[k]);
    // The short form gives the first feature and then one value for each pair: "3 3 1 4 3" becomes
    // 3 3 3 1 1 4 4 3 3, the default set.
    if (v.size() == 5)
      f = {int(v[0]), int(v[1]), int(v[1]), int(v[2]), int(v[2]), int(v[3]), int(v[3]), int(v[4]), int(v[4])};
    // The nine values are checked as a whole; another count of numbers, or one value outside 0 to
    // 9, keeps the previous set.
    const bool valid =
        (v.size() == 9 || v.size() == 5) && std::all_of(f.begin(), f.end(), [](int x) { return x >= 0 && x <= 9; });
    if (valid) frame_features = f;
  }
  if (section("GRADUATIONS", lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    if (v.size() == 2 || v.size() == 4) {
      // 0 stands for automatic, as the writer puts it out, so only another number turns the
      // automatic graduation of that axis off.
      if (v[0] != 0) graduations_x = static_cast<int>(v[0]), auto_graduations_x = false;
      if (v[1] != 0) graduations_y = static_cast<int>(v[1]), auto_graduations_y = false;
      // The minor tics come only with the four-number form; with two numbers they keep their
      // default of 5.
      if (v.size() == 4) minor_tics_x = static_cast<int>(v[2]), minor_tics_y = static_cast<int>(v[3]);
    }
  }
  if (section("GRID", lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    if (v.size() >= 2) grid_x = v[0] == 1, grid_y = v[1] == 1;
  }
}

// The plot styles and the format filters before the file is read.
void style_and_format_defaults() {
  // The colours repeat after ten patterns: pattern 11 takes index (11 - 1) % 10 = 0, the colour of
  // pattern 1.
  const int colours[10] = {macros::rgb_value(0, 0, 255), macros::rgb_value(255, 0, 0),
                           macros::rgb_value(0, 128, 0), macros::rgb_value(255, 0, 255),
                           macros::rgb_value(128, 0, 0), macros::rgb_value(0, 255, 0),
                           macros::rgb_value(0, 0, 0),   macros::rgb_value(128, 128, 128),
                           macros::rgb_value(255, 0, 0), macros::rgb_value(0, 255, 255)};
  for (int k = 1; k <= lp::Max_Patterns; ++k) {
    lp::pattern_features_in_setting_file(k) = {colours[(k - 1) % 10], 4, 1.5f, 1, 1};
    lp::MIC_pattern_features_in_setting_file(k) = {colours[(k - 1) % 10], 5, 2.5f, 0, 1};
  }
  const lp::style_record prf[4] = {{macros::rgb_value(255, 0, 0), 4, 1.5f, 0, 1},
                                   {0, 1, 0.0f, 1, 1},
                                   {macros::rgb_value(0, 0, 255), 1, 0.0f, 1, 1},
                                   {macros::rgb_value(0, 128, 0), 8, 2.5f, 0, 1}};
  const lp::style_record pmf[5] = {prf[0], prf[1], prf[2], {0, 1, 0.0f, 1, 1}, prf[3]};
  for (int k = 1; k <= 4 && k <= lp::Max_Patterns; ++k) lp::PRF_pattern_features_in_setting_file(k) = prf[k - 1];
  for (int k = 1; k <= 5 && k <= lp::Max_Patterns; ++k) lp::PMF_pattern_features_in_setting_file(k) = pmf[k - 1];

  // Entry k - 1 belongs to format k, which is also the number that begins each description; the
  // [DATA FILES EXTENSIONS] section may replace these sixteen.
  const std::pair<const char*, const char*> data[16] = {
      {"*.XY;*.DAT;*.BGR;*.EPF;*.XYN", " 1. X,Y data + INSTRM=10"},
      {"*.DAT;*.SUB;*.SIM;*.BAC", " 2. INSTRM=0: Free F.(Ti,step,Tf)"},
      {"*.DAT", " 3. INSTRM=1: Old J4P "},
      {"*.DAT;*.J4Q", " 4. INSTRM=3: J4Q (Vestrand)"},
      {"*.DAT", " 5. INSTRM=4: Brookhaven(Synchr.)"},
      {"*.DAT", " 6. INSTRM=5: Q8.4"},
      {"*.DAT", " 7. INSTRM=6: J5Q/7M5/Q8.5"},
      {"*.DAT", " 8. INSTRM=8: HRPT/DMC (PSI)"},
      {"*.UXD;*.DQL", " 9. INSTRM=9: RX (BAXS/Socabim)"},
      {"*.DAT", "10. INSTRM=11: Variable Time step"},
      {"*.DAT;*.GSS;*.GSA", "11. GSAS data"},
      {"*.CPI", "12. CPI (Xrays)"},
      {"*.UDF;*.XRDML;*.JCP;*.CSV", "13. PANalytical / Philips formats"},
      {"*.DAT", "14. INSTRM=14: ISIS norm. data"},
      {"*.TXT", "15. Rigaku RINT"},
      {"*.SPC", "16. faults (.spc)"}};
  // Entry k stands for raw format 50 + k, so the order of the rows must follow the numbers 51 to
  // 58.
  const std::pair<const char*, const char*> raw[8] = {{"*.DAT", "51. ESRF multi analysers"},
                                                      {"*.7M5", "52. 7M5 multi counters (Kelmark)"},
                                                      {"*.MPD", "53. Brevan Q85(Kelmark)"},
                                                      {"*.00", "54. Q84/Q24 (Kelmark)"},
                                                      {"*.*", "55. 2M4 (Kelmark)"},
                                                      {"*.UXD", "56. UXD multiscans (Socabim)"},
                                                      {"*.*", "57. 2M5 single/multiple scans "},
                                                      {"*.XRDML", "58. XRDML multiscans (Panalytical)"}};
  // Entry k stands for profile format 99 + k, from 100 to 106.
  const std::pair<const char*, const char*> profiles[7] = {{"*.PMF", "100: Lumeo/PEAKMOSS PMF file"},
                                                           {"*.PRF", "101: Quarvel PRF file"},
                                                           {"*.PRF", "102: Jana2000/Jana2006 PRF file"},
                                                           {"*.PAT", "103: Rietan2000 PAT file"},
                                                           {"*.GRA", "104: Debvin GRA file"},
                                                           {"*.CIF", "105: powder CIF file"},
                                                           {"*.PLG", "106: XND profile file"}};
  // Entry k stands for format 200 + k, from 201 to 204.
  const std::pair<const char*, const char*> mic[4] = {{"*.MIC", "201: .MIC Quarvel"},
                                                      {"*.WHP", "202: Williamson Hall plot file"},
                                                      {"*.ASS", "203: Average Size-Strain plot file"},
                                                      {"*.IPC", "204: .IPC Lumeo"}};
  for (int k = 1; k <= 16; ++k) lp::lumeo_data_file(k) = {data[k - 1].first, data[k - 1].second};
  for (int k = 1; k <= 8; ++k) lp::lumeo_raw_data_file(k) = {raw[k - 1].first, raw[k - 1].second};
  for (int k = 1; k <= 7; ++k) lp::prof_fit_file(k) = {profiles[k - 1].first, profiles[k - 1].second};
  for (int k = 1; k <= 4; ++k) lp::MIC_file(k) = {mic[k - 1].first, mic[k - 1].second};
}

// The standard deviations of the points: one array per pattern when the settings ask for it.
void allocate_sigma() {
  // The second bound depends on sigma_arrays, so this must run after the settings are read. With
  // the option off there is a single column, and code using it must not index by pattern.
  lp::sigma.allocate(latx::bounds{1, lp::Max_Points}, latx::bounds{1, lp::sigma_arrays ? lp::Max_Patterns : 1});
  lp::sigma_read.allocate(latx::bounds{1, lp::Max_Patterns});
  lp::sigma_kind.allocate(latx::bounds{1, lp::Max_Patterns});
}

// The last working directory, file and format of the last-directory file.
void read_last_directory() {
  if (!lp::prog_dir_defined || !runtime_system::file_exists(lp::lumeo_dir_file)) return;
  std::ifstream in(lp::lumeo_dir_file);
  std::string line;
  // The file is read line by line and the function returns at the first line it cannot get,
  // keeping what the earlier lines gave.
  if (!std::getline(in, line)) return;
  lp::last_dir = trimmed(left_adjusted(line));
  // The folder always ends in a separator afterwards, so a file name can be appended directly. A
  // backslash is accepted as well as a slash.
  if (!lp::last_dir.empty() && lp::last_dir.back() != '/' && lp::last_dir.back() != '\\') lp::last_dir += "/";
  if (!std::getline(in, line)) return;
  lp::last_file = trimmed(left_adjusted(line));
  int format = 0;
  if (!std::getline(in, line) || runtime_format::read_list(line, format) != 0) return;
  // The range of the format tells which of the three defaults it replaces: 56 goes to the raw
  // format, 101 to the profile format, 1 to 16 to the pattern format. Other numbers are ignored.
  if (format >= 51 && format <= 58)
    lp::default_formats[1] = format;
  else if (format >= 100 && format <= 106)
    lp::default_formats[2] = format;
  else if (format >= 1 && format <= 16)
    lp::default_formats[0] = format;
}

// The values of the sections before the file is read, so that a section missing from another
// settings file does not keep what an earlier file gave.
void settings_defaults() {
  help_program = "winhlp32";
  screen_width = 1024.0f, screen_height = 768.0f;
  lp::shift_x = lp::shift_y = lp::offset_x = lp::offset_y = 0.0f;
  lp::offset_X.fill(0.0f);
  lp::offset_Y.fill(0.0f);
  lp::prf_tics = {20.0f, 1.0f};
  lp::prf_diff_shift = 0.1875f;
  peak_detection_thresholds = {0.02f, 2.0f};
  background_threshold = 0.05f;
  write_Y_negative_graduations = write_PRF_filename = true;
  exclude_CELL_from_title = colored_tics = false;
  plot_3d_color = 255, plot_3d_style = 1, plot_3d_marker = 1, plot_3d_pen_width = 2, plot_3d_lines_step = 0;
  plot_3d_size = 0.0f;
  n_user_files = 0;
  for (int k = 1; k <= 4; ++k) lp::User_file_extension(k).clear(), lp::User_file_name(k).clear();
  single_crystal_prf_mode = single_crystal_mic_mode = 1;
  // Colours are packed with one component per byte, as a + 256 b + 65536 c. 192 in all three gives
  // 12632256, a grey.
  excluded_region_color = 192 + 256 * 192 + 65536 * 192;
  resolution_uvwxyz = {};
  resolution_given = false;
  intrinsic_profile = false;
  my_wavelengths = {1.540598f, 1.54439f, 0.5f, 0.0f};
  irf_file_name.clear();
  frame_features = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  graduations_x = graduations_y = 0, minor_tics_x = minor_tics_y = 5;
  auto_graduations_x = auto_graduations_y = true, grid_x = grid_y = false;
  lp::main_window_frame = {0.1f, 0.1f, 0.8f, 0.8f};
  lp::write_log_file = lp::help_files = lp::skip_exit_message = lp::sigma_arrays = lp::follow_tqv_folder = false;
  lp::command_line_formats = {1, 56};
  lp::rietveld_file_format = 101;
  lp::background_screen_color = 166 + 256 * 202 + 65536 * 240;
  background_text_color = 65536 * 255;
  background_plot_color = 255 + 256 * 255 + 65536 * 255;
  plot_frame_color = 0;
  lp::frame_width = 0.7f;
  system_applications.clear();
  n_web_sites = 0;
  for (int k = 1; k <= 5; ++k)
    lp::web_site_name(k).clear(), lp::web_site_address(k).clear(), lp::web_site_comment(k).clear();
  after_run = {1, 0, 0, 0, 0};
  // An empty list clears the programs and restores the default run modes.
  read_programs({});
  style_and_format_defaults();
}

}  // namespace

// Brings every setting up from lp::setting_file. The defaults come first, then the sections in an
// order that matters where two touch the same value, and last the steps that need the finished
// settings: the sigma arrays and the last directory. first is true for the reading that may also
// restart the log and report a wrong resolution file.
void read_lumeo_set(bool first) {
  file_lines.clear();
  settings_defaults();
  std::ifstream in(trimmed(lp::setting_file));
  if (!in.is_open()) {  // no settings file: the defaults stand
    read_text_sections("");
    allocate_sigma();
    return;
  }
  // The lines in UTF-8, as lumeo writes them; a line of an older file in Latin-1 is converted, each
  // line by itself, so that a line in UTF-8 among them stays as it is.
  for (std::string line; std::getline(in, line);) {
    // getline leaves the "\r" of a file with Windows line ends, and it would otherwise be the last
    // character, which some options take as their value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file_lines.push_back(macros::utf8_text(line));
  }
  // A run of the program with its window begins its log afresh. A command file's run adds its
  // lines to the log: a plotter may have started it (Run Lumeo command file) and keeps its own
  // lines there.
  if (first && !lp::command_file_run) {
    // A folder in the log's place is no log of an earlier run: it stays, and the log is said
    // to be unwritable when it is written.
    std::error_code error;
    // The calls with an error code do not throw, so a log that cannot be examined or removed does
    // not stop the settings from being read.
    if (!std::filesystem::is_directory(trimmed(lp::log_file_name), error))
      std::filesystem::remove(trimmed(lp::log_file_name), error);
  }
  std::vector<std::string> lines;
  if (section(title_window, lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    if (v.size() == 4) lp::main_window_frame = {v[0], v[1], v[2], v[3]};
  }
  auto& frame = lp::main_window_frame;
  // The positions are put right before the sizes, because the limit of each size depends on its
  // position.
  for (int k = 0; k < 2; ++k)
    if (frame[k] < 0.0f || frame[k] > 0.8f) frame[k] = 0.1f;
  // frame[k - 2] is the position that goes with size k, and the two may add up to 1 at most: at
  // position 0.3 a size of 0.9 becomes 0.7.
  for (int k = 2; k < 4; ++k)
    if (frame[k] < 0.0f || frame[k] > 1.0f - frame[k - 2]) frame[k] = 1.0f - frame[k - 2];
  // The older forms of the file give the log, help and sigma switches in sections of their own,
  // before [OPTIONS] may set them again.
  if (section("LOG FILE", lines) && !lines.empty() && yes(lines[0])) lp::write_log_file = true;
  if (section("HELP FILES", lines) && !lines.empty()) {
    std::vector<std::string> words;
    macros::read_words(lines[0], words);
    if (!words.empty() && yes(words[0])) lp::help_files = true;
    // A second word on the line names the help program; without it the default stays.
    if (words.size() >= 2) help_program = words[1];
  }
  if (section("SIGMA ARRAYS", lines) && !lines.empty() && yes(lines[0])) lp::sigma_arrays = true;
  if (section(title_options, lines)) read_options(lines);
  if (section(title_formats, lines) && !lines.empty()) {
    const std::vector<float> v = numbers_of(lines[0]);
    int dat = lp::command_line_formats[0], uxd = lp::command_line_formats[1], prf = lp::rietveld_file_format;
    const auto profile = [](float f) { return f >= 100 && f <= 106; };
    if (!v.empty()) dat = static_cast<int>(v[0]);
    // With two numbers the second may be either format, told by its range: 100 to 106 is a profile
    // format and the raw one becomes 56, anything else is taken as the raw format.
    if (v.size() == 2) {
      if (profile(v[1]))
        prf = static_cast<int>(v[1]), uxd = 56;
      else
        uxd = static_cast<int>(v[1]);
    }
    // Both orders are accepted: "1 101 56", as the writer puts it, and "1 56 101" give the same
    // formats.
    if (v.size() == 3) {
      prf = static_cast<int>(profile(v[1]) ? v[1] : v[2]);
      uxd = static_cast<int>(profile(v[1]) ? v[2] : v[1]);
    }
    const bool valid = !v.empty() && dat >= 1 && dat <= 16 && uxd >= 51 && uxd <= 58 && prf >= 100 && prf <= 106;
    if (v.size() <= 3) {
      // A single value out of range sets all three formats back to 1, 56 and 101; more than three
      // numbers leave them as they are.
      lp::command_line_formats = valid ? std::array<int, 2>{dat, uxd} : std::array<int, 2>{1, 56};
      lp::rietveld_file_format = valid ? prf : 101;
    }
  }
  if (section(title_screen, lines)) {
    // The lines are matched by position, not by their labels, so this order must stay that of the
    // lines written under [BACKGROUND SCREEN].
    int* colours[] = {&lp::background_screen_color, &background_text_color, &background_plot_color, &plot_frame_color};
    for (std::size_t k = 0; k < 4 && k < lines.size(); ++k) {
      const auto colon = lines[k].find(':');
      const std::string value =
          colon == std::string::npos ? std::string() : trimmed(left_adjusted(lines[k].substr(colon + 1)));
      // A line without a colon or without a value keeps its colour, and so does a colour that
      // cannot be decoded.
      if (!value.empty()) *colours[k] = colour_of(value, *colours[k]);
    }
  }
  if (section(title_frame, lines) && !lines.empty()) {
    float width = lp::frame_width;
    // A width outside 0.2 to 0.8 is ignored, not brought to the nearest limit.
    if (runtime_format::read_list(lines[0], width) == 0 && width >= 0.2f && width <= 0.8f) lp::frame_width = width;
  }
  read_programs(section(title_programs, lines) ? lines : std::vector<std::string>{});
  if (section(title_after_run, lines) && !lines.empty()) {
    std::vector<std::string> words;
    macros::read_words(latx_string_utilities::u_case(lines[0]), words);
    // Only the first three words count, the number the writer puts out. "plot_prf", "no_edit_pcr"
    // and "no_draw_tdw" are not tested, since they name the state settings_defaults has already
    // set.
    for (std::size_t k = 0; k < words.size() && k < 3; ++k) {
      if (words[k] == "NO_PLOT_PRF") after_run[0] = 0;
      if (words[k] == "EDIT_PCR") after_run[1] = 1;
      if (words[k] == "EDIT_NEW") after_run[2] = 1;
      // Takes back an edit choice given before it on the line, as the parmora run and the edits
      // are alternatives in the saved line too.
      if (words[k] == "PARMORA") after_run[3] = 1, after_run[1] = 0, after_run[2] = 0;
      if (words[k] == "DRAW_TDW") after_run[4] = 1;
    }
  }
  if (section(title_applications, lines)) {
    system_applications.clear();
    for (const std::string& line : lines) {
      if (line.empty() || line[0] == '!') break;
      static const std::set<std::string> keys = {"BROWSER",   "POSTSCRIPTVIEWER", "PDFREADER",
                                                 "BMPVIEWER", "HGLVIEWER",        "CIFVIEWER"};
      // A line of another key ends the section, as an empty line does.
      const std::string key = key_of(line);
      if (!keys.contains(key)) break;
      // A key with nothing after "=" is stored as an empty path.
      system_applications[key] = value_of(line);
    }
  }
  if (section(title_web, lines))
    read_web_sites(lines);
  read_plot_sections();
  // Checked and reported only on the first reading. The name is then cleared, so that later code
  // does not meet a file that does not exist.
  if (first && !irf_file_name.empty() && !runtime_system::file_exists(irf_file_name)) {
    macros::show_message(irf_file_name + " Erroneous IRF file defined in Lumeo.set !", "Lumeo message:", false);
    irf_file_name.clear();
  }
  std::string whole;
  // Joined again from the converted lines, so read_text_sections gets UTF-8 text with plain line
  // ends, whatever the file held.
  for (const std::string& line : file_lines) whole += line + "\n";
  read_text_sections(whole);
  allocate_sigma();
  // Comes after [MY DEFAULT FORMATS] has been read, so the format used last replaces the saved
  // default of its kind.
  read_last_directory();
}

namespace {

// The sections of the outside programs, system applications, web sites and after-run choices.
void write_program_sections(std::ostream& out) {
  const auto put = [&](const std::string& line) { out << line << "\n"; };
  put("[" + std::string(title_programs) + "]");
  // Each label, put in upper case by key_of, must give back its key when the file is read again;
  // "Edit" is the one exception and is translated there.
  const std::pair<const char*, std::array<const char*, 2>> written[] = {
      {"QUARVEL", {" Quarvel = ", "    ! Quarvel program  "}},
      {"EDITOR", {" Edit     = ", "    ! My favorite editor"}},
      {"CELFIND", {" Celfind  = ", "    ! Celfind program   "}},
      {"OVERLATT", {" Overlatt = ", "    ! Overlatt program  "}},
      {"TREOR", {" Treor     = ", "    ! TREOR90 program   "}},
      {"ITO", {" ITO       = ", "    ! ITO15 program     "}}};
  for (const auto& [key, texts] : written) {
    // Falls back on the default path, so these programs are written even when the settings never
    // named them.
    const std::string path = run_program_path(key);
    if (path.empty()) continue;
    std::string label = texts[0];
    // Pads on the left to 16 characters to line up the "=" signs: " Quarvel = " has 11 and gets 5
    // blanks.
    label.insert(0, std::max<int>(0, 16 - static_cast<int>(label.size())), ' ');
    // The form is the one read_programs splits: path, "!", comment, "!", run mode. All six keys
    // are in the table with a slot above 0, so the lookup cannot return null here.
    put(label + path + texts[1] + "  !  " + trimmed(lp::version(special(key)->slot)));
  }
  for (int u = 1; u <= n_user_programs; ++u) {
    std::string name = macros::first_characters(trimmed(lp::user_prog_name(u)), 13);
    // Counted in characters, not bytes, so names with accents line up. The name has been cut to 13
    // just before, which keeps the subtraction from going below zero.
    name.insert(0, 13 - macros::code_points(name).size(), ' ');
    // The "@" stands before the padding; the reader takes it off first and then drops the blanks.
    put(std::string(lp::user_progr_link(u) ? "@" : "") + name + " = " + trimmed(lp::user_progr(u)) + "  ! " +
        trimmed(lp::user_progr_help(u)) + "  !  " + trimmed(lp::version(u + 8)));
  }
  put("");
  put("[" + std::string(title_applications) + "]");
  const std::pair<const char*, const char*> applications[] = {
      {"BROWSER", "Browser          = "},   {"POSTSCRIPTVIEWER", "PostScriptViewer = "},
      {"PDFREADER", "PDFreader        = "}, {"BMPVIEWER", "BMPviewer        = "},
      {"HGLVIEWER", "HGLviewer        = "}, {"CIFVIEWER", "CIFviewer        = "}};
  for (const auto& [key, label] : applications) {
    const auto found = system_applications.find(key);
    // All six keys are written, those without a path with nothing after the "=".
    put(label + (found == system_applications.end() ? std::string() : trimmed(found->second)));
  }
  put("");
  if (n_web_sites > 0) {
    put("[" + std::string(title_web) + "]");
    for (int k = 1; k <= n_web_sites; ++k)
      put(macros::first_characters(trimmed(lp::web_site_name(k)), 16) + " = " + trimmed(lp::web_site_address(k)) +
          " ! " + trimmed(lp::web_site_comment(k)));
    put("");
  }
  put("[" + std::string(title_after_run) + "]");
  // Only one of the edit choices is written, in the priority edit_pcr, edit_new, parmora; three
  // words always result, as the reader expects.
  put(std::string(after_run[0] ? "  plot_prf" : "  no_plot_prf") +
      (after_run[1]   ? "  edit_pcr"
       : after_run[2] ? "  edit_new"
       : after_run[3] ? "  parmora"
                      : "  no_edit_pcr") +
      (after_run[4] ? "  draw_tdw" : "  no_draw_tdw"));
  put("");
  put("");
}

}  // namespace

// Builds the whole text in memory, then replaces the settings file and keeps the old content as a
// backup. What it writes must stay readable by the section readers above, down to heading lines
// and line order. Returns false when the file could not be written, after reporting why.
bool write_lumeo_set() {
  const std::string target = trimmed(lp::setting_file);
  namespace rf = runtime_format;
  const auto flag = [](bool value) { return std::string(value ? "Y" : "N"); };
  const auto colour_text = [](int colour) {
    std::string text = macros::get_rgb_color(colour);
    // Gives the colour a fixed column of 16, just enough for "RGB(255,255,255)".
    text.resize(16, ' ');
    return text;
  };
  std::ostringstream out;
  {
    const auto put = [&](const std::string& line) { out << line << "\n"; };
    const std::string stars(47, '*'), side = "*" + std::string(45, ' ') + "*";
    std::string name = "L u m e o   s e t t i n g s";
    // The inside of the box is 45 wide: a title of 27 characters gets 9 blanks on the left and 9
    // on the right.
    const std::size_t left = (45 - name.size()) / 2;
    put(stars), put(side), put("*" + std::string(left, ' ') + name + std::string(45 - left - name.size(), ' ') + "*");
    put(side), put(stars), put("");
    put("[" + std::string(title_window) + "]");
    put(rf::format_line("(4X,4(1X,F6.3))", lp::main_window_frame[0], lp::main_window_frame[1], lp::main_window_frame[2],
                        lp::main_window_frame[3]));
    put(""), put("");
    put("[" + std::string(title_dimensions) + "]");
    put(" Max_Patterns = " + rf::format_line("(I8)", lp::Max_Patterns) + "    ! max. number of patterns");
    put(" Max_Points   = " + rf::format_line("(I8)", lp::Max_Points) + "    ! max. number of data points");
    put(" Max_Refl     = " + rf::format_line("(I8)", lp::Max_Refl) + "    ! max. number of Bragg reflexions");
    put("");
    put("[" + std::string(title_options) + "]");
    put("write_log_file         = " + flag(lp::write_log_file));
    put("help_files             = " + flag(lp::help_files));
    put("sigma_arrays           = " + flag(lp::sigma_arrays));
    put("skip_exit_message      = " + flag(lp::skip_exit_message));
    put("pcr_history            = " + flag(pcr_history));
    put("locked_cursor          = " + flag(locked_cursor));
    put("follow_tqv_folder      = " + flag(lp::follow_tqv_folder));
    put("peak_search_write_2T   = " + flag(lp::peak_search_write_2T));
    put("peak_search_write_d    = " + flag(peak_search_write_d));
    put("max_write_filenames   = " + rf::format_line("(I6)", max_write_filenames));
    put(std::string("Y_scale               = ") + (lp::y_scale_sqrt  ? "SQRT"
                                                   : lp::y_scale_log ? "LOG"
                                                   : lp::y_scale_yq2 ? "YQ2"
                                                                     : "LINEAR"));
    put("copy_new_to_pcr_box    = " + flag(copy_new_to_pcr_box));
    put("command_file_extension  = " + trimmed(lp::command_file_extension));
    put("data_cps                = " + flag(data_cps));
    put("[SCREEN RESOLUTION]");
    put("screen_width  = " + rf::format_line("(F8.0)", screen_width));
    put("screen_height = " + rf::format_line("(F8.0)", screen_height));
    put(""), put("");
    put("[SHIFT AND OFFSET]");
    put("shift_x         = " + rf::format_line("(F12.5)", lp::shift_x));
    put("shift_y         = " + rf::format_line("(F12.5)", lp::shift_y));
    put("offset_x        = " + rf::format_line("(F12.5)", lp::offset_x));
    put("offset_y        = " + rf::format_line("(F12.5)", lp::offset_y));
    put("prf_tics        = " + rf::format_line("(2F12.5)", lp::prf_tics[0], lp::prf_tics[1]));
    put("prf_diff_shift  = " + rf::format_line("(F12.5)", lp::prf_diff_shift));
    put(""), put("");
    put("[PEAK SEARCH DETECTION THRESHOLDS]");
    put(rf::format_line("(5X,2(1X,F6.3))", peak_detection_thresholds[0], peak_detection_thresholds[1]));
    put("");
    put("[BACKGROUND THRESHOLD]");
    put(rf::format_line("(6X,F6.3)", background_threshold));
    put("");
    write_program_sections(out);
    if (n_user_files > 0) {
      put("[EDIT FILES]");
      // The heading must be written: the reader of this section starts at the second line. The
      // same holds for the style tables and the data file extensions.
      put("!    extension                            type");
      for (int k = 1; k <= n_user_files && k <= 4; ++k)
        put("     " + trimmed(lp::User_file_extension(k)) + "         !" + trimmed(lp::User_file_name(k)));
      put("");
    }
    put("");
    const auto style_line = [&](int n, const lp::style_record& st) {
      // The row number, the colour and four numbers, in the order style_row takes them apart.
      put(rf::format_line("(I3)", n) + " " + colour_text(st.color) +
          rf::format_line("(6X,I3,6X,F4.1,6X,I2,10X,I2)", st.marker, st.size, st.style, st.pen_width));
    };
    put("[PATTERNS PLOT OPTIONS]");
    put("! n     color             marker    size    style    pen_width");
    // With no pattern loaded five rows are still written; otherwise one for each pattern, the
    // extra pattern included.
    const int rows = lp::nb_patterns == 0 ? 5 : lp::nb_patterns + lp::extra_pattern;
    for (int k = 1; k <= rows && k <= lp::Max_Patterns; ++k) style_line(k, lp::pattern_features(k));
    put("");
    put("[PRF PLOT OPTIONS]");
    put("! n     color             marker    size    style   pen_width");
    for (int k = 1; k <= 4 && k <= lp::Max_Patterns; ++k) style_line(k, lp::PRF_pattern_features(k));
    // These four lines must follow the rows without a gap and end in their digit, since the reader
    // looks at no more than four lines there and takes the last character as the value.
    put(std::string("write_Y_negative_graduations=") + (write_Y_negative_graduations ? "1" : "0"));
    put(std::string("write_PRF_filename=") + (write_PRF_filename ? "1" : "0"));
    put(std::string("exclude_CELL_from_title=") + (exclude_CELL_from_title ? "1" : "0"));
    put(std::string("colored_tics=") + (colored_tics ? "1" : "0"));
    put("");
    put("[PMF PLOT OPTIONS]");
    put("! n     color             marker    size    style   pen_width");
    for (int k = 1; k <= 5 && k <= lp::Max_Patterns; ++k) style_line(k, lp::PMF_pattern_features(k));
    put("");
    put("[3D PLOT OPTIONS]");
    put("3D_color      = " + colour_text(plot_3d_color));
    put("3D_style      = " + rf::format_line("(I3)", plot_3d_style));
    put("3D_marker     = " + rf::format_line("(I3)", plot_3d_marker));
    put("3D_size       = " + rf::format_line("(F4.1)", plot_3d_size));
    put("3D_pen_width  = " + rf::format_line("(I3)", plot_3d_pen_width));
    put("3D_lines_step = " + rf::format_line("(I3)", plot_3d_lines_step));
    put(""), put("");
    put("[GRID]");
    put(rf::format_line("(1X,2I3)", grid_x ? 1 : 0, grid_y ? 1 : 0));
    put("");
    put("[GRADUATIONS]");
    // An automatic axis is written as 0 even if a number is held for it, which is how the reader
    // knows to leave it automatic.
    put(rf::format_line("(1X,2I3)", auto_graduations_x ? 0 : graduations_x, auto_graduations_y ? 0 : graduations_y));
    put("");
    write_text_sections(out);
    put("[FRAME WIDTH (0.2-0.8)]");
    put(rf::format_line("(2X,F5.2)", lp::frame_width));
    put("");
    put("[FRAME FEATURES]");
    std::string features;
    for (const int f : frame_features) features += rf::format_line("(2X,I3)", f);
    put(features);
    put("");
    put("[MY WAVELENGTHS (A)]");
    put(rf::format_line("(2X,4(1X,F8.5))", my_wavelengths[0], my_wavelengths[1], my_wavelengths[2], my_wavelengths[3]));
    put("");
    put("[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]");
    put("! HG**2= U.tan**2(theta) + V.tan(theta) + W");
    put("! HL   = X.tan(theta) + Y/cos(theta) + Z");
    // Six numbers are always written, so reading them back sets IRESO to 1; the next section then
    // restores the real value.
    put(rf::format_line("(2X,6(1X,F7.4))", resolution_uvwxyz[0], resolution_uvwxyz[1], resolution_uvwxyz[2],
                        resolution_uvwxyz[3], resolution_uvwxyz[4], resolution_uvwxyz[5]));
    put("");
    put("[MY IRF FILE (IRESO  IRF file name)]");
    // The line is written even without a file name, because IRESO has to be read back from it.
    put(trimmed(irf_file_name).empty() ? rf::format_line("(I3)", IRESO)
                                        : rf::format_line("(I3,5X,A)", IRESO, trimmed(irf_file_name)));
    put(""), put("");
    put("[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]");
    put(intrinsic_profile ? " Y" : " N");
    put("");
    put("[DATA FILES EXTENSIONS]");
    put("! format_number   extension                            type");
    for (int k = 1; k <= 16; ++k) {
      std::string line = "     " + rf::format_line("(I3)", k) + "     " + trimmed(lp::lumeo_data_file(k).pattern);
      // Brings the "!" to the same column, counting characters, not bytes; a longer line is left
      // as it is and still reads back.
      if (const std::size_t n = macros::code_points(line).size(); n < 49) line.append(49 - n, ' ');
      put(line + "! " + trimmed(lp::lumeo_data_file(k).text));
    }
    put("");
    put("[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]");
    put(rf::format_line("(2X,3(1X,I3))", lp::default_formats[0], lp::default_formats[1], lp::default_formats[2]));
    put("");
    put("[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]");
    put(rf::format_line("(3(2X,I3))", lp::command_line_formats[0], lp::rietveld_file_format,
                        lp::command_line_formats[1]));
    put("");
    put("[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]");
    put(rf::format_line("(2(2X,I3))", single_crystal_prf_mode, single_crystal_mic_mode));
    put("");
    put("[BACKGROUND SCREEN]");
    // The reader takes the text after the colon and goes by the order of these four lines, so
    // neither may change on one side only.
    put("  background screen color: " + macros::get_rgb_color(lp::background_screen_color));
    put("  background text color:   " + macros::get_rgb_color(background_text_color));
    put("  background plot color:   " + macros::get_rgb_color(background_plot_color));
    put("  plot frame color:        " + macros::get_rgb_color(plot_frame_color));
    put(""), put("");
    put("[EXCLUDED REGION COLOR]");
    put(" " + macros::get_rgb_color(excluded_region_color));
  }
  // The settings replaced become the backup once the new ones are in place.
  std::error_code error;
  // False for a first save, in which case there is nothing to keep and no backup is made.
  const bool replaced = std::filesystem::is_regular_file(target, error);
  std::string previous;
  if (replaced) {
    // Opened in binary so that the backup holds the very bytes of the old file. They are read
    // before the write below, which replaces the file.
    std::ifstream in(target, std::ios::binary);
    previous.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // An empty reason means success. On failure the function leaves before the backup is touched, so
  // an earlier backup stays as it was.
  if (const std::string reason = macros::write_whole_file(target, out.view()); !reason.empty()) {
    macros::report_unwritten_file(target, reason, "Lumeo message: ");
    return false;
  }
  // Drops a four-character ending: "lumeo.set" gives "lumeo.bak". A name of four characters or
  // fewer is kept whole and ".bak" is added.
  const std::string backup = (target.size() > 4 ? target.substr(0, target.size() - 4) : target) + ".bak";
  // The result is not looked at: the new settings are already in place, and a failed backup does
  // not turn the save into a failure.
  if (replaced) macros::write_whole_file(backup, previous);
  return true;
}

void save_lumeo_setup() {
  if (second_kit::message_box("Do you want to save settings ? ", "Lumeo message: ",
                              second_kit::BoxYesNo | second_kit::BoxIconQuestion) != second_kit::ResultYes)
    return;
  // The failure has already been reported by write_lumeo_set, so no second message is given.
  if (!write_lumeo_set()) return;
  const std::string target = trimmed(lp::setting_file);
  const auto at = latx_string_utilities::l_case(target).find("lumeo.set");
  // The folder is what stands before "lumeo.set" in the path, found without regard to case:
  // "conf/Lumeo.set" gives "conf/". It is held to 220 characters for the message.
  const std::string folder = at == std::string::npos ? std::string() : target.substr(0, std::min<std::size_t>(at, 220));
  second_kit::message_box("Lumeo.set file has been saved in " + folder + " folder.", "Save Lumeo settings: ");
}

void load_setting_file() {
  std::string name;
  if (second_kit::get_open_file_name(name, "Select a Lumeo setting file:", lp::last_dir, "Lumeo settings file",
                                     "*.set", second_kit::FileMustExist) == 0)
    return;
  // Set before reinitialisation is called, since read_lumeo_set opens whatever file
  // lp::setting_file names at that moment. Cancelling the dialog leaves the current name alone.
  lp::setting_file = name;
  lp::reinitialisation();
}

// The path from the settings comes first, then the default of the special programs, and for any
// other key the result is blank. The key must be in upper case, as both lookups are exact.
std::string run_program_path(const std::string& key) {
  if (const auto found = run_programs.find(key); found != run_programs.end() && !found->second.empty())
    return found->second;
  const special_program* p = special(key);
  return p ? p->path : std::string();
}

}  // namespace lumeo_settings
