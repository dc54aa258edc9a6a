// The command line and the command files of lumeo.
#include "latx_string_utilities.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_fout.h"
#include "lmo_prf_cif.h"
#include "lmo_xyy.h"
#include "lumeo_settings.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

namespace lumeo_commands {

namespace lp = lumeo_params;
using latx_string_utilities::l_case;
using latx_string_utilities::u_case;
using macros::trimmed;

namespace {

const char* const title = "Lumeo message: ";

bool exists(const std::string& name) { return runtime_system::file_exists(trimmed(name)); }

void missing_file(const std::string& name) {
  macros::show_message(" ==> " + trimmed(name) + " does not exist in the current directory", "Lumeo WARNING:");
}

bool ends_with_case(const std::string& text, const std::string& end) {
  const std::string t = l_case(trimmed(text)), e = l_case(trimmed(end));
  return t.size() >= e.size() && t.compare(t.size() - e.size(), e.size(), e) == 0;
}

// True when the text begins as a number but is none that a finite real holds
// read whole: NaN, an infinity, a value beyond the range of a real (1e39), or
// a word that only part of reads as one ("1.2.3", "1/0", "-"). A word that is
// no number at all is not one of them: it keeps its command's fallback. With
// signs, a word that begins with a sign or a point ("+-1") is a number too: the
// factors and shifts, whose fallback would take it for none, and which no
// reader of their own names.
bool non_finite_number(const std::string& text, bool signs) {
  std::string word = trimmed(text);
  if (word.empty()) return false;
  if (!latx_string_utilities::begins_as_number(word) &&
      !(signs && std::string_view("+-.").find(word.front()) != std::string_view::npos))
    return false;
  std::replace_if(word.begin(), word.end(), [](char c) { return c == 'd' || c == 'D' || c == 'q' || c == 'Q'; }, 'e');
  // from_chars takes no plus sign: one is passed over, but not before a second sign.
  const bool plus = word.front() == '+' && !(signs && word.size() > 1 && (word[1] == '+' || word[1] == '-'));
  const char* first = word.data() + (plus ? 1 : 0);
  const char* const end = word.data() + word.size();
  double x = 0.0;
  const auto [stop, failure] = std::from_chars(first, end, x);
  return failure != std::errc() || stop != end || !(std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max());
}

// How many of a command's first arguments are numbers.
std::size_t numeric_arguments(file_command command) {
  switch (command) {
    case file_command::shift_x:
    case file_command::shift_y:
    case file_command::offset_x:
    case file_command::offset_y:
    case file_command::multiply_x:
    case file_command::multiply_y:
    case file_command::wave:
      return 1;
    case file_command::plot:
    case file_command::fit_single_peak:
    case file_command::fit_doublet:
    case file_command::save_as_xy:
      return 2;
    default:
      return 0;
  }
}

template <class T>
bool read_value(const std::string& text, T& value) {
  T read{};
  if (trimmed(text).empty() || runtime_format::read_list(text, read) != 0) return false;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(read)) return false;
  value = read;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- formats

void get_numero_format(const std::string& file_name, int& format) {
  const std::string name = trimmed(file_name);
  const auto point = name.rfind('.');
  if (point == std::string::npos) return;
  const std::string extension = l_case(name.substr(point + 1));
  static const std::map<std::string, int> fixed = {
      {"xy", 1},    {"int", 1},   {"sub", 2},    {"sim", 2},   {"dql", 9},   {"cpi", 12},  {"udf", 13},
      {"jcp", 13},  {"csv", 13},  {"xrdml", 13}, {"txt", 15},  {"asc", 15},  {"spc", 16},  {"7m5", 52},
      {"mpd", 53},  {"00", 54},   {"pmf", 100},  {"pat", 103}, {"gra", 104}, {"cif", 105}, {"plg", 106},
      {"mic", 201}, {"whp", 202}, {"ass", 203},  {"pgf", -1},  {"xyy", -2},  {"seq", -10}};
  if (extension == "dat")
    format = lp::command_line_formats[0];
  else if (extension == "uxd")
    format = lp::command_line_formats[1];
  else if (extension == "prf")
    format = lp::rietveld_file_format;
  else if (const auto found = fixed.find(extension); found != fixed.end())
    format = found->second;
  else
    format = 999;
}

void test_format(int format, bool& valid) {
  valid = format == -2 || format == -1;
  for (std::size_t i = 0; i < lp::format_ranges.size(); i += 2)
    valid = valid || (format >= lp::format_ranges[i] && format <= lp::format_ranges[i + 1]);
}

int instrm_format(int instrm) {
  static const std::map<int, int> table = {{0, 2}, {1, 3},  {3, 4},   {4, 5},   {5, 6},   {6, 7},  {8, 8},
                                           {9, 9}, {10, 1}, {11, 10}, {12, 11}, {13, 13}, {14, 14}};
  const auto found = table.find(instrm);
  return found == table.end() ? -999 : found->second;
}

namespace {

// Reads a data file through the pattern-file driver, unless the store is full.
void read_data_file(int format) {
  if (lp::nb_patterns >= lp::Max_Patterns) {
    macros::show_message("!! Max_Patterns = " + std::to_string(lp::Max_Patterns) + " in Lumeo.set !!", "Lumeo Warning!");
    lp::ok = false;
    return;
  }
  lmo_file::numero_format = format;
  lmo_file::data_file_name = trimmed(lp::current_file);
  lmo_file::lecture_fichier();
  // The patterns given on the command line are all shown, as after the selection dialog.
  lmo_box0::n_patterns_shown = lp::nb_patterns;
}

// Reads a result file into the emptied store; a failed read leaves the patterns that were there.
void read_result_file(int format) {
  const int kept_patterns = lp::nb_patterns, kept_on_screen = lmo_file::nb_files_on_screen;
  lp::nb_patterns = 0, lmo_file::nb_files_on_screen = 0;
  lmo_file::numero_format = format;
  lmo_file::data_file_name = trimmed(lp::current_file);
  lmo_file::lecture_rietveld_file();
  if (!lp::ok) lp::nb_patterns = kept_patterns, lmo_file::nb_files_on_screen = kept_on_screen;
}

}  // namespace

namespace {

// Reads current_file with the reader of the format; false when the format was refused.
bool read_by_format(int format, int& error) {
  // A summary asks which of its curves to plot: a command file, which nobody answers, refuses it.
  if (format == -10 && sequential_reader && !lp::command_file_run) {
    lp::ok = sequential_reader(trimmed(lp::current_file));
    return true;
  }
  if (format > 204 || format < -2) {
    macros::show_message("! Erroneous (or unknown) format in command line !", title);
    lp::command_line_plot = false;
    error = 1;
    return false;
  }
  if (format == 0) {
    macros::show_message("!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in lumeo.set)",
                         "Lumeo WARNING:");
    lp::command_line_plot = false;
    return false;
  }
  const bool known = (format >= 100 && format <= 106) || (format >= 201 && format <= 204) ||
                     (format >= 1 && format <= 16) || (format >= 51 && format <= 58) || format == -1 || format == -2;
  if (!known) return true;
  lp::current_format = format;
  if ((format >= 1 && format <= 16) || (format >= 51 && format <= 58)) {
    read_data_file(format);
    return true;
  }
  if (format >= 100 && format <= 106) {
    read_result_file(format);
    return true;
  }
  if (format == -2) {
    lmo_file::data_file_name = trimmed(lp::current_file);
    lmo_xyy::lecture_fichier_xyy();
    // The reader's fresh store starts from the defaults: the file's format is set once it is read.
    if (lp::ok) lp::current_format = -2;
    return true;
  }
  if (format == -1 && plot_file_reader) {
    lmo_file::data_file_name = trimmed(lp::current_file);
    lp::ok = plot_file_reader();
    return true;
  }
  if (format >= 201 && format <= 204 && microstructure_reader) {
    lp::ok = microstructure_reader(trimmed(lp::current_file), format);
    return true;
  }
  // The other result, microstructure and plot-file readers are not part of this build.
  not_available("Reading the file " + trimmed(lp::current_file) + " (format " + std::to_string(format) + ")");
  lp::ok = false;
  return true;
}

}  // namespace

void lecture_fichier_cmd(int format, int& error) {
  // A pattern is read on the linear scale and joins the patterns held on the scale in force; a
  // first pattern takes the Y scale of the settings, as one opened from the menu does.
  const int kept_scale = y_scale_in_force();
  if (kept_scale != 0 && y_scale_hook) y_scale_hook(0);
  const bool read = read_by_format(format, error);
  if (read && lp::nb_patterns == 1) apply_settings_y_scale();
  if (kept_scale != 0 && y_scale_hook) y_scale_hook(kept_scale);
}

void plot_from_cmd(bool read_ok) {
  if (!read_ok) {
    lp::command_line_plot = false;
    return;
  }
  second_kit::initialize_realwin();
  menu_module::rw_main();
  // The first clearing brings the navigation buttons, made hidden, and their flag into step, so
  // that a plot of a window set (a command file's limits) shows them.
  menu_module::effacer_ecran();
  // A result file named: the previous and next buttons step through the blocks of a powder CIF
  // file, or through the result files of its folder.
  if (lp::current_format == 105 && lmo_file::multi_pattern_series) {
    if (menu_module::prf_buttons_shown == 0) menu_module::modif_toolbar("prf");
  } else if (lp::current_format == 101 || lp::current_format == 102) {
    lmo_file::dir_prf_files();
  }
  lp::extra_pattern = 0;
  menu_module::modification_menus();
  redraw_plot();
  second_kit::realwin_loop();
}

bool display_available() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!trimmed(runtime_system::get_environment_variable(name).value_or(std::string())).empty()) return true;
  return false;
}

void start_kit_off_screen() {
  static char program[] = "lumeo", option[] = "-platform", platform[] = "offscreen";
  char* arguments[] = {program, option, platform, nullptr};
  second_kit::initialize_realwin(3, arguments);
}

// ---------------------------------------------------------------- command line

void ligne_commande(const std::vector<std::string>& arguments) {
  int instrm = -1;
  if (arguments.empty()) return;
  lp::command_line_plot = true;
  // The command line as one text (an argument that holds blanks in quotes), read as list-directed
  // items into at most three slots and counted in blank-separated words.
  std::string line;
  for (const std::string& word : arguments) {
    const bool quoted =
        word.size() >= 2 && (word.front() == '"' || word.front() == '\'') && word.back() == word.front();
    line += (line.empty() ? "" : " ") + (word.find(' ') != std::string::npos && !quoted ? "\"" + word + "\"" : word);
  }
  const int words = macros::nombre_de_colonnes(line);
  if (!lp::ok) {
    lp::command_line_plot = false;
    return;
  }
  int format = 0;
  const auto fail = [](const std::string& text) {
    macros::show_message(text, title);
    lp::command_line_plot = false;
  };
  std::vector<std::string> slots;
  if (!macros::read_words(line, slots) || slots.empty() || trimmed(slots[0]).empty())
    return fail(words == 1 ? "! Problem in reading first command line argument !"
                           : "! Problem in reading the arguments !");
  slots.resize(std::max<std::size_t>(slots.size(), 1));
  if (words == 1 || slots.size() == 1) {
    // File names are kept as typed; the word last and the extension are compared without regard to case.
    lp::current_file = trimmed(slots[0]);
    if (l_case(lp::current_file).rfind("last", 0) == 0 && lp::current_file.find('.') == std::string::npos) {
      format = -1;
      lp::current_file = lp::join_path(lp::prog_dir, "last.pgf");
      lp::last_dir = lp::prog_dir;
    } else if (ends_with_case(lp::current_file, lp::command_file_extension)) {
      lp::command_file_run = true;
      run_command_file(std::string(lp::current_file));  // a copy: a FILE line changes current_file
      return;
    } else {
      get_numero_format(lp::current_file, format);
    }
  } else {
    lp::current_file = trimmed(slots[0]);
    const std::string second = trimmed(slots[1]);
    bool read = true;
    if (second.rfind("INSTRM=", 0) == 0)
      read = read_value(second.substr(7), instrm);
    else if (second.rfind("INSTR=", 0) == 0)
      read = read_value(second.substr(6), instrm);
    else
      read = read_value(second, format);
    if (!read) return fail("! Problem in reading second command line argument !");
    if (slots.size() >= 3 && !read_value(slots[2], lp::selected_pattern))
      return fail("! Problem in reading third command line argument !");
    if (instrm != -1) format = instrm_format(instrm);
    bool valid = false;
    test_format(format, valid);
    if (!valid) return fail("! Erroneous Lumeo format number !");
  }
  if (lp::current_file.find('.') == std::string::npos) return fail("! No extension in the data file name !");
  if (!exists(lp::current_file)) {
    missing_file(lp::current_file);
    lp::command_line_plot = false;
    return;
  }
  if (l_case(lp::current_file).find(".buf") != std::string::npos) {
    // A list of pattern files, read in the format given or by their extensions.
    lmo_file::data_file_name = trimmed(lp::current_file);
    lmo_file::read_buffer_files(words == 1 || slots.size() == 1 ? 0 : format);
    if (lp::ok && lp::nb_patterns == 1) apply_settings_y_scale();
    lp::previous_file = lp::last_file = lp::current_file;
    plot_from_cmd(lp::ok && lp::command_line_plot);
    return;
  }
  int error = 0;
  lecture_fichier_cmd(format, error);
  lp::previous_file = lp::last_file = lp::current_file;
  plot_from_cmd(lp::ok && error == 0 && lp::command_line_plot);
}

// ---------------------------------------------------------------- command files

const std::vector<keyword_entry>& keyword_table() {
  using fc = file_command;
  static const std::vector<keyword_entry> table = [] {
    std::vector<keyword_entry> t = {
        {"FILE", fc::file, false},
        {"SUBSTRACT", fc::substract, false},
        {"SAVE_AS_XY", fc::save_as_xy, true},
        {"SAVE_AS_INSTRM_0", fc::save_as_instrm_0, true},
        {"RESET", fc::reset, false},
        {"PLOT", fc::plot, true},
    };
    for (const char* k : {"BITMAP", "BMP", "CREATE_BITMAP", "CREATE_BMP", "EXPORT_AS_BITMAP", "EXPORT_AS_BMP",
                          "SAVE_AS_BITMAP", "SAVE_AS_BMP"})
      t.push_back({k, fc::bitmap, true});
    for (const char* k : {"EPS", "PS", "POSTSCRIPT", "CREATE_EPS", "CREATE_PS", "CREATE_POSTSCRIPT", "EXPORT_AS_EPS",
                          "EXPORT_AS_PS", "EXPORT_AS_POSTSCRIPT", "SAVE_AS_EPS", "SAVE_AS_PS", "SAVE_AS_POSTSCRIPT"})
      t.push_back({k, fc::postscript, true});
    for (const char* k : {"NORM_UXD", "UXD_NORMA", "NORMALISATION_UXD", "UXD_NORM", "UXD_NORMALISATION", "NORM_XRDML",
                          "XRDML_NORMA", "NORMALISATION_XRDML", "XRDML_NORM", "XRDML_NORMALISATION"})
      t.push_back({k, fc::normalise, true});
    t.push_back({"SHIFT_X", fc::shift_x, false});
    t.push_back({"SHIFT_Y", fc::shift_y, false});
    t.push_back({"OFFSET_X", fc::offset_x, false});
    t.push_back({"OFFSET_Y", fc::offset_y, false});
    t.push_back({"MULTIPLY_X", fc::multiply_x, false});
    t.push_back({"MULTIPLY_Y", fc::multiply_y, false});
    t.push_back({"FIT_SINGLE_PEAK", fc::fit_single_peak, true, "CMD"});
    t.push_back({"FIT_SINGLE_DOUBLET_CU", fc::fit_doublet, true, "CMD_CU"});
    t.push_back({"FIT_SINGLE_DOUBLET_MO", fc::fit_doublet, true, "CMD_MO"});
    t.push_back({"FIT_SINGLE_DOUBLET_CO", fc::fit_doublet, true, "CMD_CO"});
    t.push_back({"FIT_SINGLE_DOUBLET_FE", fc::fit_doublet, true, "CMD_FE"});
    t.push_back({"WAVE", fc::wave, false});
    // The conversions: both the _TO_ and the short form, except into 2theta (short form only).
    const std::pair<const char*, const char*> spaces[] = {
        {"2THETA", "2theta"}, {"Q", "q"}, {"D", "d"}, {"STL", "stl"}, {"S", "1sd"}};
    static std::vector<std::string> names;
    names.reserve(64);
    for (const auto& [from_key, from] : spaces)
      for (const auto& [to_key, to] : spaces) {
        if (std::string(from) == to) continue;
        const std::string base = std::string("TRANSF_") + from_key;
        if (std::string(to) != "2theta") names.push_back(base + "_TO_" + to_key);
        names.push_back(base + "_" + to_key);
      }
    std::size_t n = 0;
    for (const auto& [from_key, from] : spaces)
      for (const auto& [to_key, to] : spaces) {
        if (std::string(from) == to) continue;
        const int forms = std::string(to) != "2theta" ? 2 : 1;
        for (int f = 0; f < forms; ++f) t.push_back({names[n++].c_str(), fc::transf, true, from, to});
      }
    return t;
  }();
  return table;
}

const keyword_entry* find_keyword(const std::string& keyword) {
  const std::string key = u_case(trimmed(keyword));
  for (const keyword_entry& entry : keyword_table())
    if (key == entry.keyword) return &entry;
  return nullptr;
}

void permut_real(float& a, float& b) {
  if (a > b) std::swap(a, b);
}

namespace {

constexpr float threshold = 1.0e-6f;

// Whether every X or Y value of the last pattern read stays finite once
// multiplied by factor (multiply) or with value added (shift, offset).
bool stays_finite(const latx::barray2<double>& values, float value, bool multiply) {
  const int pattern = lp::nb_patterns;
  if (pattern < 1 || pattern > lp::Max_Patterns) return true;
  for (int i = 1; i <= lp::nombre_de_points(pattern); ++i)
    if (!lp::real_value(multiply ? values(i, pattern) * value : values(i, pattern) + value)) return false;
  return true;
}

// Multiplies the X or Y values of the last pattern read.
void multiply(latx::barray2<double>& values, float factor) {
  const int pattern = lp::nb_patterns;
  if (pattern < 1 || pattern > lp::Max_Patterns) return;
  for (int i = 1; i <= lp::nombre_de_points(pattern); ++i) values(i, pattern) *= factor;
}

// The failure of a command whose argument makes a value of the pattern beyond the range of a real.
void overflowing_argument(std::string_view keyword, const std::string& where) {
  macros::show_message("! The argument of " + std::string(keyword) +
                           " makes a value of the pattern beyond the range of a real !" + where,
                       title);
}

// The failure of a command whose argument is given but is no finite number.
void unreadable_argument(std::string_view keyword, const std::string& where) {
  macros::show_message("! The argument of " + std::string(keyword) + " is not a finite number !" + where, title);
}

// The number of edits that turn one word into the other: a character put in, taken out or
// changed, or two neighbours exchanged (SAVE_AS_YX is one edit from SAVE_AS_XY).
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The keyword nearest to a word that is none, within two edits and fewer than half its letters;
// empty when no keyword is that near.
std::string nearest_keyword(const std::string& word) {
  const std::string key = u_case(trimmed(word));
  std::string nearest;
  std::size_t best = std::min<std::size_t>(3, (key.size() + 1) / 2);
  for (const keyword_entry& entry : keyword_table())
    if (const std::size_t d = edit_distance(key, entry.keyword); d < best) best = d, nearest = entry.keyword;
  return nearest;
}

// A line of a command file that holds a command: its number, its text, its words and its keyword.
struct command_line {
  int number;
  std::string text;
  std::vector<std::string> words;
  const keyword_entry* entry;
};

// The lines of a command file that hold commands; none when a line is refused. Blank lines and
// comment lines (their first character "!" or "#") are passed over. A line whose first word is
// no keyword (a misspelt one, as a rule) is named with the nearest keyword, and fails the run
// before any line is carried out: the lines after it may rely on what it was meant to do.
std::optional<std::vector<command_line>> command_lines(std::istream& in, const std::string& name) {
  std::vector<command_line> lines;
  bool refused = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 256);
    // A tab between the keyword and its arguments separates them as a blank does.
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::string text = macros::left_adjusted(line);
    if (trimmed(text).empty() || text[0] == '!' || text[0] == '#') continue;
    // Keywords are compared without regard to case; the arguments (file names) stay as written.
    std::vector<std::string> words;
    macros::read_words(line, words);
    const std::string word = words.empty() ? std::string() : trimmed(words[0]);
    if (const keyword_entry* entry = word.empty() ? nullptr : find_keyword(word)) {
      lines.push_back({number, line, std::move(words), entry});
      continue;
    }
    const std::string nearest = nearest_keyword(word);
    macros::show_message("! Unknown keyword " + (word.empty() ? trimmed(text) : word) +
                             (nearest.empty() ? "" : " (" + nearest + "?)") + " ! (" + trimmed(name) + ", line " +
                             std::to_string(number) + ")",
                         title);
    refused = true;
  }
  if (refused) return std::nullopt;
  return lines;
}

}  // namespace

void run_command_file(const std::string& name) {
  if (!exists(name)) {
    macros::show_message("! " + trimmed(name) + " command file does not exist !", title);
    return;
  }
  std::ifstream in(trimmed(name));
  if (!in) {
    macros::show_message("! " + trimmed(name) + " command file cannot be read !", title);
    return;
  }
  const std::optional<std::vector<command_line>> lines = command_lines(in, name);
  if (!lines) return;
  if (lines->empty()) {
    macros::show_message("! " + trimmed(name) + " command file holds no command !", title);
    return;
  }
  bool loaded = false;
  std::vector<std::string> slots(10);
  for (const auto& [line_number, line, words, entry] : *lines) {
    const std::string keyword = u_case(words[0]);
    // The arguments follow the keyword, after the blanks that indent the line.
    const std::string text = macros::left_adjusted(line);
    const std::string argument_text =
        macros::left_adjusted(text.size() > words[0].size() ? text.substr(words[0].size()) : std::string());
    const int count = macros::trimmed(argument_text).empty() ? 0 : macros::nombre_de_colonnes(argument_text);
    if (count > 10) {
      macros::show_message(" Too much arguments in the command" + keyword + " !!", "Lumeo message");
      return;
    }
    std::vector<std::string> arguments;
    if (count >= 1) {
      macros::read_words(argument_text, arguments);
      for (std::size_t i = 0; i < slots.size() && i < arguments.size(); ++i) slots[i] = arguments[i];
    }
    lp::ok = loaded;
    // The commands on the patterns read do nothing before a file is read.
    if (entry->needs_file && (!loaded || trimmed(lp::current_file).empty())) continue;
    if (lp::write_log_file) menu_module::write_log_file("> " + trimmed(line));
    const std::string where = " (" + trimmed(name) + ", line " + std::to_string(line_number) + ")";
    // The numbers of a command (a wavelength, a shift, a factor, limits) that are numbers but no finite
    // ones are refused; a word that is no number keeps each command's own fallback.
    for (std::size_t a = 0; a < std::min<std::size_t>(arguments.size(), numeric_arguments(entry->command)); ++a)
      if (non_finite_number(arguments[a], numeric_arguments(entry->command) == 1))
        return unreadable_argument(entry->keyword, where);
    float value = 0.0f;
    switch (entry->command) {
      case file_command::file: {
        int format = 0;
        std::string file;
        if (arguments.size() >= 2 && read_value(arguments[1], format))
          file = arguments[0];
        else if (arguments.size() >= 2 && read_value(arguments[0], format))
          file = arguments[1];
        else {
          macros::show_message(" ! Error reading 'FILE' arguments in " + trimmed(name) + " !", "Lumeo message:");
          return;
        }
        bool valid = false;
        test_format(format, valid);
        if (!valid) {
          macros::show_message("! Erroneous Lumeo format number !" + where, title);
          return;
        }
        if (!exists(file)) {
          missing_file(file);
          return;
        }
        lp::current_file = file;
        int error = 0;
        lecture_fichier_cmd(format, error);
        if (lp::ok) loaded = true;
        if (error || !lp::ok) return;
        // The pattern read is the one the next lines work on, saved whole: a range that an earlier
        // SAVE_AS_XY gave, or one taken before a shift or conversion moved the points, is not kept.
        lmo_fout::save_x_start = -1.0e30f, lmo_fout::save_x_end = 1.0e30f;
        lp::selected_pattern = lmo_file::scan_2m5_mode ? lmo_file::num_file_on_screen : lp::nb_patterns;
        {
          std::string name, directory;
          macros::get_name_directory(lp::current_file, name, directory);
          if (!directory.empty()) lp::last_dir = directory;
          lp::last_file = lp::current_file;
        }
        break;
      }
      case file_command::substract: {
        if (count < 3) {
          macros::show_message(" ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !",
                               "Lumeo message:");
          return;
        }
        int format = 0;
        float factor = 1.0f;
        if (!read_value(arguments[2], format) || (count == 4 && !read_value(arguments[3], factor))) {
          macros::show_message(" ! Error reading 'REMOVE_FILES' argument in " + trimmed(name) + " !", "Lumeo message:");
          return;
        }
        bool valid = false;
        test_format(format, valid);
        if (!valid) {
          macros::show_message("! Erroneous Lumeo format number !" + where, title);
          return;
        }
        if (format == 14) {
          macros::show_message("! Wrong format (#14) for SUBSTRACT routine !", title);
          return;
        }
        if (!exists(arguments[0])) {
          missing_file(arguments[0]);
          return;
        }
        // File 1, whose range is the range saved, then file 2.
        int error = 0;
        lp::current_file = arguments[0];
        lecture_fichier_cmd(format, error);
        if (error || !lp::ok) return;
        loaded = true;
        lmo_fout::save_x_start = 1.0e30f, lmo_fout::save_x_end = -1.0e30f;
        for (int i = 1; i <= lp::nombre_de_points(lp::nb_patterns); ++i) {
          lmo_fout::save_x_start = std::min(lmo_fout::save_x_start, static_cast<float>(lp::X(i, lp::nb_patterns)));
          lmo_fout::save_x_end = std::max(lmo_fout::save_x_end, static_cast<float>(lp::X(i, lp::nb_patterns)));
        }
        if (!exists(arguments[1])) {
          missing_file(arguments[1]);
          return;
        }
        lp::current_file = arguments[1];
        lecture_fichier_cmd(format, error);
        // The difference, made by the calculations the program installs, is saved when it was made.
        const auto routine = command_file_routines.find(file_command::substract);
        if (routine == command_file_routines.end()) {
          not_available("SUBSTRACT" + where);
          return;
        }
        lp::extra_pattern = 0;
        routine->second(*entry, arguments);
        if (lp::extra_pattern != 1) {
          lp::run_failed = true;
          return;
        }
        lp::selected_pattern = lp::nb_patterns + 1;
        lmo_fout::save_as_xy_file("CMD", "SUBSTRACT", factor, where);
        lp::extra_pattern = 0;
        lp::nb_patterns = 0, lmo_file::nb_files_on_screen = 0;
        if (!lp::ok) return;
        break;
      }
      case file_command::reset:
        lp::reinitialisation();
        break;
      case file_command::shift_x:
      case file_command::shift_y:
      case file_command::offset_x:
      case file_command::offset_y: {
        if (!read_value(slots[0], value)) value = 0.0f;
        float& target = entry->command == file_command::shift_x    ? lp::shift_x
                        : entry->command == file_command::shift_y  ? lp::shift_y
                        : entry->command == file_command::offset_x ? lp::offset_x
                                                                   : lp::offset_y;
        const bool on_x = entry->command == file_command::shift_x || entry->command == file_command::offset_x;
        if (!stays_finite(on_x ? lp::X : lp::Y, value, false)) return overflowing_argument(entry->keyword, where);
        target = value;
        if (std::fabs(value) > threshold) {
          if (const auto routine = command_file_routines.find(entry->command); routine != command_file_routines.end())
            routine->second(*entry, arguments);
          else
            not_available(std::string(entry->keyword) + where);
        }
        break;
      }
      case file_command::multiply_x:
      case file_command::multiply_y:
        if (!read_value(slots[0], value)) value = 999.0f;
        if (std::fabs(value) > threshold) {
          latx::barray2<double>& values = entry->command == file_command::multiply_x ? lp::X : lp::Y;
          if (!stays_finite(values, value, true)) return overflowing_argument(entry->keyword, where);
          multiply(values, value);
        }
        break;
      case file_command::wave: {
        float wavelength = lp::reference_wavelengths[0];
        if (count >= 1 && (!read_value(slots[0], wavelength) || wavelength < 0.001f))
          wavelength = lp::reference_wavelengths[0];
        if (lp::nb_patterns >= 1 && lp::nb_patterns <= lp::Max_Patterns)
          lp::longueur_d_onde(lp::nb_patterns) = wavelength;
        break;
      }
      case file_command::save_as_xy:
        if (count == 2 && !(read_value(slots[0], lmo_fout::save_x_start) && read_value(slots[1], lmo_fout::save_x_end)))
          return unreadable_argument(entry->keyword, where);
        lmo_fout::save_as_xy_file("CMD", "", 1.0f, where);
        if (!lp::ok) return;
        break;
      case file_command::normalise:
        lmo_file::constant_time_normalization("CMD");
        if (!lp::ok) return;
        break;
      case file_command::save_as_instrm_0:
        lmo_fout::save_as_instrm_0_file("CMD");
        if (!lp::ok) return;
        break;
      default:
        if (const auto routine = command_file_routines.find(entry->command); routine != command_file_routines.end()) {
          const bool failed_before = lp::run_failed;
          routine->second(*entry, arguments);
          if (lp::run_failed && !failed_before)
            macros::show_message("! " + std::string(entry->keyword) + " failed" + where + " !", title);
          if (!lp::ok) return;
          break;
        }
        not_available(std::string(entry->keyword) + where);
        break;
    }
  }
}

}  // namespace lumeo_commands

namespace lumeo_commands {

int lumeo_main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // A command file runs without a window: nothing of it may wait for a user.
  const bool command_file = arguments.size() == 1 && ends_with_case(arguments[0], ".cmd");
  lp::command_file_run = command_file;
  if (!command_file) second_kit::initialize_realwin(argc, argv);
  // Without a screen the windows a command file's routines open (the cycles of a fit, say) are
  // drawn off the screen, where nobody waits on them.
  if (command_file && !display_available()) start_kit_off_screen();
  lp::start_store(command_file);
  lumeo_settings::read_lumeo_set(true);
  lp::definition_couleurs();
  ligne_commande(arguments);
  if (lp::command_file_run) return lp::run_failed ? 1 : 0;
  // The main window, unless a file of the command line opened it (a reset during that run clears
  // command_line_plot, and the program must still end when that window closes).
  if (!lp::command_line_plot && menu_module::main_window == 0) menu_module::rw_main();
  return 0;
}

}  // namespace lumeo_commands
