// lumeo's microstructure files: readers of formats 201 to 204, the two
// representations and the saved .WHP and .ASS files.
#include "lmo_mic.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "lmo_box.h"
#include "lmo_box_labels.h"
#include "lmo_box_styles.h"
#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_mic {

namespace {

namespace lp = lumeo_params;
namespace sk = second_kit;
using lmo_box::log_line;
using macros::trimmed;

const char* const title = "Lumeo message:";
const char* const whp_x_legend = "d* (A-1)";
const char* const whp_y_legend = "Beta* x1000 (A-1)";
// These legends name the pair that whp_to_ass computes from (d*, beta*).
const char* const ass_x_legend = "beta* / d*2 (A)";
const char* const ass_y_legend = "(beta* / d*)2 ";

// A point read, with its indices when the file gives them.
struct mic_point {
  float x = 0.0f, y = 0.0f;
  int h = 0, k = 0, l = 0;
};

// The points of the read under way; stored into the pattern once the whole file is read.
std::vector<mic_point> points;
// Set by the reader under way and cleared by lecture_mic_file before each read. store_points uses
// it to decide whether reflections are stored, then copies it to lmo_box::mic_with_hkl for the
// later commands.
bool points_with_hkl = false;

// The label "(  h  k  l)" of a reflection.
std::string hkl_label(int h, int k, int l) { return "(" + runtime_format::format_line("(3I3)", h, k, l) + ")"; }

// The numbers of a free-format line (blanks or commas between them); false when a word is not a number.
bool free_numbers(const std::string& line, std::vector<double>& values) {
  // Commas and tabs become blanks so that the stream splits at them too: "1.5,2.0" gives two
  // values. An empty line returns true with no values, so callers must check the count as well.
  std::string text = line;
  for (char& c : text)
    if (c == ',' || c == '\t') c = ' ';
  std::istringstream in(text);
  values.clear();
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word has to be used up, so "1.5x" or an exponent written with D, as in "1.0D-3",
    // is refused. Infinities and NaN parse as numbers but are refused too. On a false return,
    // values holds the words read before the bad one.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) return false;
    values.push_back(value);
  }
  return true;
}

// A fixed-column field of a line (blank or past the end reads 0); false when it is not a number.
bool fixed_field(const std::string& line, std::size_t start, std::size_t width, double& value) {
  value = 0.0;
  if (start >= line.size()) return true;
  // A line that ends inside the field gives the part that is there. Blanks around the number are
  // removed first, but one inside it, as in "1 2", makes the check below fail.
  const std::string field = trimmed(macros::left_adjusted(line.substr(start, width)));
  if (field.empty()) return true;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return end != field.c_str() && *end == '\0' && std::isfinite(value);
}

// The read-error report for line number n of the file.
void read_error(const std::string& text, std::size_t n) {
  // The error number is set for the report and put back to 0 after it, so it does not stay behind
  // for a later read.
  lp::ier = 1;
  macros::gestion_des_erreurs(lmo_file::data_file_name, text + " (line " + std::to_string(n) + ")");
  lp::ier = 0;
}

// The point limit of the patterns: false, with the warning, when the file holds more.
bool room_for_point() {
  // Called before each point is added. With a limit of 1000, the point after the thousandth is
  // refused and increase_maxpoints is told that 1001 are needed.
  if (static_cast<int>(points.size()) < lp::Max_Points) return true;
  lmo_file::increase_maxpoints(static_cast<int>(points.size()) + 1);
  return false;
}

// The point in the representation shown: the size-strain transform when that plot is shown.
mic_point as_shown(mic_point point) {
  // Meant for the tables of formats 201 and 204, which hold d* and beta*. Points of .WHP and .ASS
  // files are already in the form of their plot and do not pass through here; an .ASS point would
  // be transformed twice.
  if (lmo_box::size_strain_plot) whp_to_ass(point.x, point.y);
  return point;
}

void set_whp_legends() { lp::x_legend_text = whp_x_legend, lmo_file::y_legend_text = whp_y_legend; }
void set_ass_legends() { lp::x_legend_text = ass_x_legend, lmo_file::y_legend_text = ass_y_legend; }

// Stores the points read into pattern p with their reflections.
void store_points(int p) {
  // The plot arrays count from 1 and the vector from 0, hence points[i - 1].
  const int n = static_cast<int>(points.size());
  for (int i = 1; i <= n; ++i) {
    const mic_point& point = points[i - 1];
    lp::X(i, p) = point.x, lp::Y(i, p) = point.y;
    // Points beyond the end of H_ref keep their coordinates and simply get no reflection.
    if (points_with_hkl && static_cast<std::size_t>(i) <= lp::H_ref.size()) {
      lp::reflection_record& r = lp::H_ref(i);
      // The record is emptied first, so fields left from an earlier reflection do not stay beside
      // the new indices.
      r = {};
      r.h = point.h, r.k = point.k, r.l = point.l;
      r.label = hkl_label(point.h, point.k, point.l);
    }
  }
  lp::nombre_de_points(p) = n;
  lmo_box::mic_with_hkl = points_with_hkl;
}

// Room for the reflections of a pattern of Max_Points points.
void allocate_reflections() {
  // The array is replaced when it is too small and otherwise left alone, so reading again costs no
  // new allocation. The readers call this before store_points, which does not write past the
  // array's size.
  if (lp::H_ref.size() < static_cast<std::size_t>(lp::Max_Points))
    lp::H_ref = latx::barray1<lp::reflection_record>(lp::Max_Points);
}

}  // namespace

// ---------------------------------------------------------------- representations

void whp_to_ass(float& x, float& y) {
  if (x == 0.0f) return;
  // x is overwritten before y is computed, and y needs the former d*.
  const float x_old = x;
  x = y / (x * x);
  y = (y / x_old) * (y / x_old);
}

void ass_to_whp(float& x, float& y) {
  // The way back from whp_to_ass: d* is the root of y divided by x, and beta* is y / x. For (0.04,
  // 0.0004), f is 25, which gives 25 × 0.02 = 0.5 and 25 × 0.0004 = 0.01. A point with x = 0 or a
  // negative y has no such solution and stays unchanged; one with beta* = 0 became (0, 0), from
  // which d* cannot be recovered.
  if (x == 0.0f || y < 0.0f) return;
  const float f = 1.0f / x;
  x = f * std::sqrt(y);
  y = f * y;
}

namespace {

// Each point of the patterns through the conversion of an (X, Y) pair.
void convert_points(void (*conversion)(float&, float&)) {
  for (int p = 1; p <= lp::nb_patterns; ++p)
    for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
      // The conversions change both values through float references, so they work on local copies,
      // which are stored back together.
      float x = static_cast<float>(lp::X(i, p)), y = static_cast<float>(lp::Y(i, p));
      conversion(x, y);
      lp::X(i, p) = x, lp::Y(i, p) = y;
    }
}

}  // namespace

// Converts the values whatever they hold, so the caller must know that the size-strain form is
// loaded, as change_plot checks. The same care applies to change_from_whp_to_ass below, and both
// replace the axis legends.
void change_from_ass_to_whp() {
  convert_points(ass_to_whp);
  set_whp_legends();
}

void change_from_whp_to_ass() {
  convert_points(whp_to_ass);
  set_ass_legends();
}

// ---------------------------------------------------------------- readers

void lecture_fichier_whp_ass() {
  // The first line fixes the layout of the file: two numbers are x and y, five are x, y, h, k and
  // l. Reading goes on from lmo_file::data_unit, which lecture_mic_file prepares, and the points
  // are gathered in the shared vector.
  allocate_reflections();
  auto& unit = lmo_file::data_unit;
  std::string line;
  if (!unit.read(line)) {
    read_error("!! Erroneous format !!: no data", unit.number());
    return;
  }
  std::vector<double> values;
  // A line with a word that is not a number counts as 0 columns and is refused with the other
  // wrong counts; so is a blank first line.
  const int columns = free_numbers(line, values) ? static_cast<int>(values.size()) : 0;
  if (columns != 2 && columns != 5) {
    macros::show_message("!! Erroneous format !!", title);
    lp::ok = false;
    return;
  }
  points_with_hkl = columns == 5;
  do {
    // In a do-while loop, continue goes to the condition, so the next line is read and blank lines
    // between points are passed over.
    if (trimmed(line).empty()) continue;
    // Later lines may have more numbers than the first but not fewer. In a file that starts with
    // two columns, a line of five still gives x and y alone.
    if (!free_numbers(line, values) || static_cast<int>(values.size()) < columns)
      return read_error("!! Erroneous format !!", unit.number());
    if (!room_for_point()) return;
    mic_point point{static_cast<float>(values[0]), static_cast<float>(values[1])};
    if (points_with_hkl) {
      // The indices are read as real numbers and rounded, since a plain conversion would cut
      // 1.9999 down to 1.
      point.h = static_cast<int>(std::lround(values[2]));
      point.k = static_cast<int>(std::lround(values[3]));
      point.l = static_cast<int>(std::lround(values[4]));
    }
    points.push_back(point);
  } while (unit.read(line));
}

// Reads a table by column position, so numbers that touch each other are still separated. The
// points are stored in the representation of the plot shown.
void lecture_fichier_qvmic() {
  allocate_reflections();
  points_with_hkl = true;
  // 9F10.4, F10.2, F10.4, 3I6 (3F6.2 for satellites), 2X, 3F8.4, 2F10.2, F10.4: d* is column 1, beta
  // column 8, h k l columns 12 to 14.
  auto& unit = lmo_file::data_unit;
  std::string line;
  while (unit.read(line)) {
    double d_star = 0.0, beta = 0.0, h = 0.0, k = 0.0, l = 0.0;
    // Offsets count from 0: the eighth field of width 10 starts at 70. Nine such fields and two
    // more of width 10 take 110 columns, so h, k and l start at 110, 116 and 122. Satellite
    // indices with decimals go through the same fields and are rounded below.
    if (!fixed_field(line, 0, 10, d_star) || !fixed_field(line, 70, 10, beta) || !fixed_field(line, 110, 6, h) ||
        !fixed_field(line, 116, 6, k) || !fixed_field(line, 122, 6, l))
      return read_error("!! Erroneous QVMIC format !!", unit.number());
    // A d* of practically 0 ends the table. A blank or missing field reads as 0, so an empty line
    // ends it as well.
    if (d_star < 1.0e-6) break;
    if (!room_for_point()) return;
    points.push_back(as_shown({static_cast<float>(d_star), static_cast<float>(beta),
                               static_cast<int>(std::lround(h)), static_cast<int>(std::lround(k)),
                               static_cast<int>(std::lround(l))}));
  }
}

void lecture_fichier_ipc() {
  auto& unit = lmo_file::data_unit;
  std::string line;
  if (!unit.read(line)) return read_error("Problem !", unit.number());
  std::vector<double> values;
  if (!free_numbers(line, values)) return read_error("!! Erroneous IPC format !!", unit.number());
  // The first line decides for the whole file: exactly 22 numbers means that the last three are h,
  // k and l. Any other count is read without indices and must reach 19 on each line.
  points_with_hkl = values.size() == 22;
  if (points_with_hkl) allocate_reflections();
  const std::size_t needed = points_with_hkl ? 22 : 19;
  do {
    // A blank line ends this table, unlike in lecture_fichier_whp_ass, where it is skipped. A
    // first number below 1.0e-6 ends it too.
    if (trimmed(line).empty()) break;
    if (!free_numbers(line, values) || values.size() < needed)
      return read_error("!! Erroneous IPC format !!", unit.number());
    if (values[0] < 1.0e-6) break;
    if (!room_for_point()) return;
    // The first number is d* and the fifteenth beta*, hence the indices 0 and 14.
    mic_point point{static_cast<float>(values[0]), static_cast<float>(values[14])};
    if (points_with_hkl) {
      point.h = static_cast<int>(std::lround(values[19]));
      point.k = static_cast<int>(std::lround(values[20]));
      point.l = static_cast<int>(std::lround(values[21]));
    }
    points.push_back(as_shown(point));
  } while (unit.read(line));
}

// Reads one file in the format of lmo_file::numero_format and makes it a pattern. The points wait
// in the shared vector until the reader has finished, so a failed read leaves the patterns as they
// were. Callers learn the outcome from lp::ok.
void lecture_mic_file() {
  const std::string name = trimmed(lmo_file::data_file_name);
  const int format = lmo_file::numero_format;
  lp::ok = true;
  if (!std::ifstream(name)) {
    macros::show_message("! ERROR OPENING THE " + name + " FILE !", title);
    lp::ok = false;
    return;
  }
  // A reload writes over the last pattern instead of adding one, so the limit on patterns does not
  // apply to it.
  const bool adds = !lmo_file::reload_mode;
  if (adds && lp::nb_patterns >= lp::Max_Patterns) {
    macros::show_message("! No room for another pattern: please Reset !", title);
    lp::ok = false;
    return;
  }
  lmo_file::lecture_lignes_commentaires(name);
  if (!lp::ok) return;
  // A read that stopped early may have left points behind; they would be added in front of the new
  // ones.
  points.clear();
  points_with_hkl = false;
  if (format == 201)
    lecture_fichier_qvmic();
  else if (format == 204)
    lecture_fichier_ipc();
  else
    lecture_fichier_whp_ass();
  // The unit is reset on success and on failure alike, before lp::ok is looked at.
  lmo_file::data_unit = {};
  if (!lp::ok) {
    points.clear();
    return;
  }
  if (adds) {
    // The counters move once the file is known to be good, otherwise a failed read would leave an
    // empty pattern counted.
    ++lp::nb_patterns, ++lmo_file::nb_files_on_screen;
    if (lmo_file::nb_files_on_screen == 1) lmo_file::num_file_on_screen = 1;
    lmo_file::room_for_patterns = lp::nb_patterns < lp::Max_Patterns;
  }
  // At least 1, so that a reload with no pattern loaded still has a valid one to fill.
  const int p = std::max(lp::nb_patterns, 1);
  lp::nb_patterns = p;
  store_points(p);
  points.clear();
  lp::data_file_features(p).format_number = format;
  lp::data_file_features(p).file_name = name;
  std::string short_name, directory;
  macros::get_name_directory(name, short_name, directory);
  lp::data_file_features(p).short_name = short_name;
  if (!directory.empty()) lp::last_dir = directory;
  if (static_cast<std::size_t>(p) <= lp::sigma_read.size()) lp::sigma_read(p) = 0;
  lp::X_space = 0;
  lp::extra_pattern = 0;
  lmo_box::mic_plot = true;
  // Legends given by the user are kept. Otherwise formats 202 and 203 fix their own pair, while
  // tables 201 and 204 follow the plot shown, because as_shown has already put their points into
  // that form.
  if (!lmo_file::user_legends) {
    if (format == 202 || (format != 203 && lmo_box::williamson_hall_plot))
      set_whp_legends();
    else if (format == 203 || lmo_box::size_strain_plot)
      set_ass_legends();
  }
  lp::current_format = format;
  log_line(" > " + name + " read: " + std::to_string(lp::nombre_de_points(p)) + " points");
}

// ---------------------------------------------------------------- saved files

bool write_mic_file(const std::string& file_name) {
  // The pattern on screen is the one saved, or the first when no number is set. With no pattern
  // loaded, p = 1 is greater than nb_patterns = 0 and the message is given.
  const int p = std::max(lmo_file::num_file_on_screen, 1);
  if (p > lp::nb_patterns) {
    macros::show_message("! The file " + trimmed(file_name) + " cannot be written: no pattern is shown !", title);
    return false;
  }
  // The text is built in memory and handed over in one call, so success or failure is known for
  // the file as a whole.
  std::ostringstream out;
  out << "! data file: " << trimmed(lp::data_file_features(p).short_name) << "\n";
  out << (lmo_box::size_strain_plot ? "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]"
                                    : "! beta_star (A-1) = f[d_star(A-1)]")
      << "\n";
  out << "!" << std::string(64, '-') << "\n";
  const bool with_hkl = lmo_box::mic_with_hkl;
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    out << runtime_format::format_line("(2X,F12.5,2X,F12.5)", lp::X(i, p), lp::Y(i, p));
    if (with_hkl && static_cast<std::size_t>(i) <= lp::H_ref.size()) {
      const std::string& label = lp::H_ref(i).label;
      // The brackets are taken off the label, so "(  1  0  2)" is written as "  1  0  2". The line
      // then holds five numbers, the layout that lecture_fichier_whp_ass recognises as points with
      // indices.
      out << "     " << (label.size() >= 2 ? label.substr(1, label.size() - 2) : label);
    }
    out << "\n";
  }
  if (const std::string reason = macros::write_whole_file(trimmed(file_name), out.view()); !reason.empty()) {
    macros::report_unwritten_file(file_name, reason, title);
    return false;
  }
  log_line(" > " + trimmed(file_name) + " written");
  return true;
}

void save_as_mic_file() {
  // The values are saved in the form they have on screen, without conversion, so the kind of plot
  // shown decides the titles, the filter and the extension.
  const bool ass = lmo_box::size_strain_plot;
  std::string name;
  if (!sk::get_save_file_name(name,
                              ass ? "Save data as a file for a Average Size-Strain plot"
                                  : "Save data as a file for a Williamson Hall plot",
                              lp::last_dir, ass ? "Average size-strain file (*.ASS)" : "Williamson Hall file (*.WHP)",
                              ass ? "*.ASS" : "*.WHP"))
    return;
  std::string short_name, directory;
  macros::get_name_directory(trimmed(name), short_name, directory);
  // A name typed without its extension gets the one the open command lists.
  macros::test_extension(short_name, ass ? ".ASS" : ".WHP");
  name = directory + short_name;
  if (!directory.empty()) lp::last_dir = directory;
  lp::current_file = name;
  write_mic_file(name);
}

// ---------------------------------------------------------------- commands

namespace {

// Reads a microstructure file of a format; the plot is drawn again when it was read.
bool read_and_show(const std::string& name, int format) {
  lmo_file::data_file_name = name;
  lmo_file::numero_format = format;
  lecture_mic_file();
  if (!lp::ok) return false;
  // Under a command file or a plot from the command line the menus and the drawing are left alone
  // here, yet the result is still true, since the file was read.
  if (!lp::command_file_run && !lp::command_line_plot) {
    menu_module::modification_menus();
    lumeo_commands::redraw_plot();
  }
  return true;
}

// Commands 106 and 107: a .WHP or .ASS file, shown as the plot of its kind.
void open_whp_ass(int command) {
  const bool ass = command == 107;
  log_line(ass ? "> Open a ASS file:" : "> Open a WHP file:");
  // Patterns share one pair of axes, so a file of one kind is refused while the other kind of plot
  // is shown.
  if ((ass && lmo_box::williamson_hall_plot) || (!ass && lmo_box::size_strain_plot)) {
    macros::show_message("WHP and ASS plots can not be mixed: please Reset !!", title, false);
    return;
  }
  std::string name;
  if (!sk::get_open_file_name(name, ass ? "Select a ASS file:" : "Select a WHP file:", lp::last_dir,
                              ass ? "Average size-strain file (*.ASS)" : "Williamson Hall file (*.WHP)",
                              ass ? "*.ASS;*.ass" : "*.WHP;*.whp", sk::FileMustExist))
    return;
  // The flags are switched before the reading, because the legends and the redraw depend on them.
  // When the read fails, the former values return and the plot on screen keeps its kind.
  const bool whp_kept = lmo_box::williamson_hall_plot, ass_kept = lmo_box::size_strain_plot;
  lmo_box::williamson_hall_plot = !ass, lmo_box::size_strain_plot = ass;
  if (!read_and_show(name, ass ? 203 : 202))
    lmo_box::williamson_hall_plot = whp_kept, lmo_box::size_strain_plot = ass_kept;
}

// Commands 508 and 510: the loaded points in the other representation.
void change_plot(int command) {
  const bool to_whp = command == 508;
  // Nothing happens unless the opposite plot is shown. Without this test a repeated command would
  // convert values that are already converted.
  if (to_whp ? !lmo_box::size_strain_plot : !lmo_box::williamson_hall_plot) return;
  if (to_whp)
    change_from_ass_to_whp();
  else
    change_from_whp_to_ass();
  // The flags change after the values, in the same step as far as the drawing is concerned: both
  // must agree before redraw_plot is called.
  lmo_box::williamson_hall_plot = to_whp, lmo_box::size_strain_plot = !to_whp, lmo_box::mic_plot = true;
  lp::extra_pattern = 0;
  lumeo_commands::redraw_plot();
  menu_module::modification_menus();
  log_line(to_whp ? " > Change from a ASS to a WHP plot" : " > Change from a WHP to a ASS plot");
}

void save_command() {
  // With neither plot shown there is no kind to save as. Commands 509 and 511 both lead here, and
  // the plot on screen, not the command number, decides between .ASS and .WHP.
  if (!lmo_box::williamson_hall_plot && !lmo_box::size_strain_plot) return;
  log_line(lmo_box::size_strain_plot ? " > Save data as a ASS file" : " > Save data as a WHP file");
  save_as_mic_file();
}

}  // namespace

// Connects this code to the program: the reader goes into a hook and the handlers into the table
// of commands under their numbers. Until it has run, these entries are not set from here.
void install() {
  lumeo_commands::microstructure_reader = [](const std::string& name, int format) {
    // A file read without the plot-kind dialog is shown as the plot of its kind, the
    // Williamson-Hall plot for the tables.
    if (!lmo_box::williamson_hall_plot && !lmo_box::size_strain_plot) {
      // The flags must be set before read_and_show, because as_shown consults them for each table
      // point. Format 203 gives the size-strain plot; 201, 202 and 204 give the Williamson-Hall
      // one. If a plot kind is already set, it is kept.
      lmo_box::size_strain_plot = format == 203;
      lmo_box::williamson_hall_plot = !lmo_box::size_strain_plot;
    }
    return read_and_show(name, format);
  };
  auto& commands = lumeo_commands::installed_commands;
  commands[106] = [] { open_whp_ass(106); };
  commands[107] = [] { open_whp_ass(107); };
  commands[508] = [] { change_plot(508); };
  commands[510] = [] { change_plot(510); };
  commands[509] = save_command;
  commands[511] = save_command;
}

}  // namespace lmo_mic
