// The plot file of lumeo: its writer and its reader.
#include "lmo_lmo.h"

#include "lmo_box0.h"
#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lmo_grad.h"
#include "lmo_pgf.h"
#include "lmo_plot.h"
#include "lmo_text.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace lmo_lmo {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lg = lmo_grad;
namespace lz = lmo_zoom;
namespace ls = lumeo_settings;
namespace pl = lmo_plot;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

// ---------------------------------------------------------------- the sections

std::string padded(const std::string& text, std::size_t n) {
  // Only lengthens: a text of n characters or more comes back whole, never cut.
  std::string t = text;
  if (t.size() < n) t.resize(n, ' ');
  return t;
}

// One index runs through these pointers, the labels and the descriptions, so the three must keep
// the same order. The reader goes by position and does not check the labels: a line moved in the
// writer would put its colour elsewhere.
std::array<int*, 9> colours() { return lmo_pgf::plot_colours(); }
const std::array<const char*, 9> colour_labels = {
    "   main title             :", "   X legend               :", "   Y legend               :",
    "   X graduations          :", "   Y graduations          :", "   background screen color:",
    "   background text color  :", "   background plot color  :", "   plot frame color       :"};
const std::array<const char*, 9> colour_descriptions = {
    "main title color",        "X legend color",          "Y legend color",
    "X graduations color",     "Y graduations color",     "background screen color",
    "background text color",   "background plot color",   "plot frame color"};

// The order is shared with position_labels and with the defaults in read_tail, where index 2 is
// tested as the main title. The pointers let the writer read the records and the reader fill them.
std::array<lp::position_record*, 4> positions() {
  return {&lp::x_legend_position, &lp::y_legend_position, &lp::title_position, &lp::file_names_position};
}
const std::array<const char*, 4> position_labels = {"   X legend:", "   Y legend:", " main title:", "files names:"};

int flag(bool b) { return b ? 1 : 0; }

// A file name or title as one free-format item: quoted when it is empty or holds a blank, comma or
// slash, which would otherwise cut it or shift the items after it.
std::string item_text(const std::string& text) {
  // For example a.dat stays as it is, my file.dat becomes 'my file.dat', and an empty title
  // becomes '' so that the scale factors after it keep their places.
  const std::string t = trimmed(text);
  return t.empty() || t.find_first_of(" ,/\t") != std::string::npos ? "'" + t + "'" : t;
}

// The last name must stay offset_Y: the reader looks for it at the end of this line to know that
// the entries carry two factors and two offsets.
const char* const column_header =
    "  File_name              format   color       marker_type   marker_size     style  pen_width         title"
    "                  coef_mult_X    coef_mult_Y       offset_X       offset_Y";

void write_plot(std::ostream& out) {
  // The code 0, 1 or 2 is turned back by lecture_fichier_lmo into cw_data, tof_data or ed_data.
  int sub_code = lp::cw_data ? 0 : lp::tof_data ? 1 : 2;
  // A plot file is recorded as X space 0, which the reader takes as the sign to turn
  // plot_file_mode on; -1 or -2 then tells whp_plot from ass_plot. X_space itself is changed here,
  // not just the value written.
  if (pl::plot_file_mode) lp::X_space = 0, sub_code = whp_plot ? -1 : -2;
  out << rf::format_line("(A,2I3)", padded("[X_space]:", 11), lp::X_space, sub_code) << "\n";
  // The legends in UTF-8, those of older files in Latin-1 converted.
  out << padded("[Main legend]:", 15) << macros::utf8_text(trimmed(lmo_box0::main_legend)) << "\n";
  out << padded("[X legend]:", 12) << macros::utf8_text(trimmed(lp::x_legend_text)) << "\n";
  out << padded("[Y legend]:", 12) << macros::utf8_text(trimmed(lf::y_legend_text)) << "\n";
  // Four reals and three switches make seven items, the longest of the forms read_range accepts.
  out << rf::format_line("(A,4(2X,F15.5),3(2X,I2))", padded("[Xmin Xmax]:", 21), lz::plot_x_min, lz::plot_x_max,
                         lg::x_first_grad, lg::x_last_grad, flag(lz::first_x_graduation_auto),
                         flag(lz::last_x_graduation_auto), flag(lz::extra_x_minor_tics))
      << "\n";
  out << rf::format_line("(A,4(2X,F15.5),3(2X,I2))", padded("[Ymin Ymax]:", 21), lz::plot_y_min, lz::plot_y_max,
                         lg::y_first_grad, lg::y_last_grad, flag(lz::first_y_graduation_auto),
                         flag(lz::last_y_graduation_auto), flag(lz::extra_y_minor_tics))
      << "\n";
  out << rf::format_line("(A,2(2X,F15.5))", padded("[X_shift Y_shift]:", 21), lp::shift_x, lp::shift_y) << "\n";
  // Automatic graduations are recorded as 0 major intervals, and the reader turns the switch on
  // again for a 0.
  out << rf::format_line("(A,4I3)", padded("[X and Y graduations]:", 23),
                         lz::auto_x_graduations ? 0 : lz::x_major_intervals,
                         lz::auto_y_graduations ? 0 : lz::y_major_intervals, lz::x_minor_intervals,
                         lz::y_minor_intervals)
      << "\n";
  // The label may hold anything but a colon between its bracketed title and its end: section tests
  // the title alone and value_of starts after the first colon.
  out << rf::format_line("(A,4I3)", padded("[Write text](X grad., Y grad. , Yneg. grad. , file_name):", 58),
                         flag(lg::write_x_graduations), flag(lg::write_y_graduations),
                         flag(ls::write_Y_negative_graduations), flag(pl::show_file_names))
      << "\n";
  out << rf::format_line("(A,2I3)", padded("[Grid (X and Y)]:", 27), flag(lg::x_grid), flag(lg::y_grid)) << "\n";
  const auto& f = ls::frame_features;
  // The width and the nine features make ten items, the full form the reader knows beside its
  // shorter ones of one and six.
  out << rf::format_line("(A,F5.2,9(2X,I3))", padded("[Frame features]:", 27), lp::frame_width, f[0], f[1], f[2],
                         f[3], f[4], f[5], f[6], f[7], f[8])
      << "\n";
  // The reader turns the 3-D lines on for any step but 0: a plot without them records 0.
  out << rf::format_line("(A,2(2X,I3))", padded("[Hidden part / 3Dlines step]:", 34), pl::hidden_part_off ? 0 : 1,
                         pl::lines_3d_on ? pl::lines_3d_step : 0)
      << "\n";
  out << padded("[Data directory]:", 34) << trimmed(lp::last_dir) << "\n";
  const std::string dashes(180, '-');
  out << dashes << "\n" << padded(column_header, 180) << "\n";
  // The loop follows the sign of the step, so a plot drawn from last to first is listed in that
  // order. The reader numbers the entries from 1 as they come, so numbers skipped here are not
  // kept.
  for (int k = pl::ipat_first; pl::ipat_step > 0 ? k <= pl::ipat_last : k >= pl::ipat_last; k += pl::ipat_step) {
    if (k < 1 || k > lp::Max_Patterns || lp::trace_pattern(k) == 0) continue;
    // Fills the cur_ values written below, so it has to run for each curve before any of them is
    // used.
    pl::get_plot_features(k);
    const std::string file = item_text(pl::cur_file_name);
    // A name over 24 characters takes a field of 48 and pushes the columns after it to the right,
    // which the reader allows since it counts items and not columns.
    const std::string name = file.size() <= 24 ? padded(file, 24) : padded(file.substr(0, 48), 48);
    // An entry gives twelve items: name, format, colour, marker, size, style, pen, title, two
    // factors and two offsets. read_entry takes them by these places, with the colour's text
    // counted as one.
    out << rf::format_line("(2X,A,1X,I4,2X,A16,2X,I6,8X,F5.2,8X,I3,8X,I3,8X,A,5X,4F15.5)", name,
                           lp::data_file_features(k).format_number, macros::get_rgb_color(pl::cur_color),
                           pl::cur_marker, pl::cur_marker_size, pl::cur_style, pl::cur_pen_width,
                           item_text(lmo_text::curve_legend(k)), lp::total_coef_mult_X(k),
                           lp::total_coef_mult_Y(k), lp::total_offset_X(k), lp::total_offset_Y(k))
        << "\n";
  }
  // This second row of dashes is what ends the file list for read_tail.
  out << dashes << "\n[COLORS]:\n";
  for (std::size_t c = 0; c < colours().size(); ++c)
    out << padded(colour_labels[c], 29) << trimmed(macros::get_rgb_color(*colours()[c])) << "\n";
  ls::write_text_fonts("lmo", out);
  out << "[LEGENDS POSITIONS AND ROTATION]\n";
  for (std::size_t p = 0; p < positions().size(); ++p)
    out << rf::format_line("(A,2(1X,F6.3),1X,F5.1)", padded(position_labels[p], 17), positions()[p]->x,
                           positions()[p]->y, positions()[p]->angle)
        << "\n";
}

// ---------------------------------------------------------------- reading

bool separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Whether a word begins as a number does: with a digit, a sign or a point.
bool number_like(const std::string& word) {
  // The cast is needed because isdigit is undefined for a negative char, as a letter outside ASCII
  // can be.
  return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '+' || word[0] == '-' ||
                           word[0] == '.');
}

// Free-format items of a value text: separated by blanks or commas, a quoted item kept whole, a
// slash ending the items. A number glued to a slash with more after it ("1/0") is kept whole, a
// word that reads as no number, rather than the number before the slash.
std::vector<std::string> items_of(const std::string& text) {
  // For example "1, 'a b' 2/ rest" gives the three items 1, a b and 2. Several separators in a row
  // count as one, so two commas do not make an empty item; only an empty pair of quotes does.
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    if (i >= text.size() || text[i] == '/') break;
    std::string item;
    if (text[i] == '\'' || text[i] == '"') {
      // A quote never closed takes the rest of the text; the index then passes the end, which
      // stops the outer loop.
      const char quote = text[i++];
      while (i < text.size() && text[i] != quote) item += text[i++];
      ++i;
    } else {
      while (i < text.size() && !separator(text[i]) && text[i] != '/') item += text[i++];
      // Only a number is joined to what follows its slash. "a/b" gives the item a, and the slash
      // left at the index ends the list on the next round.
      if (i + 1 < text.size() && text[i] == '/' && !separator(text[i + 1]) &&
          number_like(item))
        while (i < text.size() && !separator(text[i])) item += text[i++];
    }
    items.push_back(item);
  }
  return items;
}

template <class T>
bool number(const std::string& item, T& value) {
  // Zero from read_list means the item was read; the callers chain these tests and stop at the
  // first item that fails.
  return rf::read_list(item, value) == 0;
}

// The lines of the file and the one read last.
struct reader {
  std::vector<std::string> lines;
  // Index of the line to be read next, not of the one just read: lowering it by one gives a line
  // back.
  std::size_t next = 0;

  // The next line, left-adjusted, with its description; nothing at the end.
  std::optional<std::string> read(const std::string& description) {
    // Set before the test for the end, so that after a failure it names the line that was missing
    // or could not be read.
    read_context = description;
    if (next >= lines.size()) return std::nullopt;
    std::string line = lines[next++];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return macros::left_adjusted(line);
  }
};

// Whether the line begins with the section's bracketed title; its value text after the colon.
bool section(const std::string& line, const std::string& title) { return line.rfind("[" + title + "]", 0) == 0; }
std::string value_of(const std::string& line) {
  // The first colon alone divides the line, so a directory such as C:\data after "[Data
  // directory]:" keeps its own. Without a colon the value is empty.
  const auto colon = line.find(':');
  return colon == std::string::npos ? std::string() : trimmed(line.substr(colon + 1));
}

// The range line of an axis: its limits, and its graduations with their switches.
bool read_range(const std::string& value, float& low, float& high, float& first, float& last, bool& auto_first,
                bool& auto_last, bool& extra_minor) {
  // Two items are the limits alone, six add the graduations and their automatic switches, seven
  // the extra minor tics. What a shorter form lacks keeps its present value.
  const std::vector<std::string> v = items_of(value);
  if (v.size() != 2 && v.size() != 6 && v.size() != 7) return false;
  if (!number(v[0], low) || !number(v[1], high)) return false;
  if (v.size() == 2) return true;
  int a = 0, b = 0, c = 0;
  if (!number(v[2], first) || !number(v[3], last) || !number(v[4], a) || !number(v[5], b)) return false;
  // Only 1 turns a switch on; any other number turns it off.
  auto_first = a == 1, auto_last = b == 1;
  if (v.size() == 7) {
    if (!number(v[6], c)) return false;
    extra_minor = c == 1;
  }
  return true;
}

// One entry of the file list into curve n; false when it cannot be read.
bool read_entry(const std::string& line, bool scaling, int& count, bool& dropped, std::vector<int>& entry_colours) {
  // The colour may be a plain number or a text. RGB(255,0,0) is cut at its commas, so its third
  // item "RGB(255" fails as a number and the line is taken apart again below.
  std::vector<std::string> v = items_of(line);
  int colour = 0;
  if (v.size() >= 3 && !number(v[2], colour)) {
    // The colour as a text RGB(r,g,b): the items before and after it.
    const auto open = line.find("RGB("), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    int decoded = 0;
    macros::decode_rgb_color(line.substr(open, close - open + 1), colour, decoded);
    if (decoded == 0) return false;
    std::vector<std::string> before = items_of(line.substr(0, open)), after = items_of(line.substr(close + 1));
    if (before.size() < 2) return false;
    // The "0" only holds the colour's place, so that the marker is item 3 in both forms; the
    // colour itself is already decoded.
    v = {before[0], before[1], "0"};
    v.insert(v.end(), after.begin(), after.end());
  }
  // The first eight items, up to the title, are required; the scale is optional.
  if (v.size() < 8) return false;
  int format = 0, marker = 0, style = 0, pen = 0;
  float size = 0.0f;
  if (!number(v[1], format) || !number(v[3], marker) || !number(v[4], size) || !number(v[5], style) ||
      !number(v[6], pen))
    return false;
  // Factors of 1 and offsets of 0 leave the curve unscaled. They stand when the header announces
  // no scale or the line has fewer than twelve items.
  std::array<float, 4> scale = {1.0f, 1.0f, 0.0f, 0.0f};
  if (scaling && v.size() >= 12)
    for (int k = 0; k < 4; ++k)
      if (!number(v[8 + k], scale[k])) return false;
  // A surplus entry must still be readable but is not stored. Returning true lets the list go on
  // to its closing dashes, and read_tail gives one message for all those left out.
  if (count >= lp::Max_Patterns) {
    dropped = true;
    return true;
  }
  const int n = ++count;
  lp::data_file_features(n).format_number = format;
  // The directory and the name are joined as they stand, with no separator put between them. The
  // data directory line must therefore have been read before the list.
  lp::data_file_features(n).file_name = trimmed(lp::last_dir) + trimmed(v[0]);
  lp::data_file_features(n).title = v[7];
  lp::total_coef_mult_X(n) = scale[0], lp::total_coef_mult_Y(n) = scale[1];
  lp::total_offset_X(n) = scale[2], lp::total_offset_Y(n) = scale[3];
  // These switches are never turned off here, so an entry also decides where the look of the later
  // ones goes.
  if (format >= 100 && format <= 106) {
    lf::result_file_loaded = true;
  } else if (format >= 201 && format <= 204) {
    pl::plot_file_mode = true;
    lp::MIC_Format_fichier(n) = format;
  }
  const lp::style_record style_read = {colour, marker, size, style, pen};
  // The order of the tests matters. If the first entry has format 101, curves 1 to 4 go to
  // PRF_pattern_features whatever their own formats, and a fifth of format 101, outside plot-file
  // mode, goes to the plain pattern features.
  if (n <= 4 && lf::result_file_loaded)
    lp::PRF_pattern_features(n) = style_read;
  else if (format == 100 && n <= 5)
    lp::PMF_pattern_features(n) = style_read;
  else if (pl::plot_file_mode)
    lp::MIC_pattern_features(n) = style_read;
  else {
    // The curve is drawn again as the file holds it, rather than in the settings' look.
    lp::pattern_features(n) = style_read;
    pl::user_colors = pl::user_markers = pl::user_styles = pl::user_pen_widths = true;
  }
  // Reached only by stored entries, so a dropped one has no say in the common 3-D colour.
  entry_colours.push_back(colour);
  return true;
}

// The file list, then the colours, fonts and legend positions.
bool read_tail(reader& in, bool scaling) {
  int count = 0;
  bool dropped = false;
  std::vector<int> entry_colours;
  while (true) {
    const std::optional<std::string> line = in.read("\"File_name  format ...\"");
    // A file that ends inside its list is accepted if it gave at least one entry; colours, fonts
    // and positions then keep their present values.
    if (!line) {
      n_files = count;
      return count > 0;
    }
    // Ten dashes are enough to end the list, whatever the length of the row.
    if (line->rfind("----------", 0) == 0) break;
    if (!read_entry(*line, scaling, count, dropped, entry_colours)) return false;
  }
  // The 3-D colour is the one all the curves share, otherwise 0: entries of 255 and 255 give 255,
  // entries of 255 and 128 give 0.
  color_3d = entry_colours.empty() ? 0 : entry_colours.front();
  for (const int c : entry_colours)
    if (c != color_3d) color_3d = 0;
  if (dropped)
    macros::show_message("! Not all the data files listed could be plotted: raise Max_Patterns (" +
                             std::to_string(lp::Max_Patterns) + ") in the lumeo.set file !",
                         "Lumeo message:", false);
  n_files = count;
  // Steps over the [COLORS] title, which must be present but whose text is not checked.
  if (!in.read("separator")) return false;
  for (std::size_t c = 0; c < colours().size(); ++c) {
    const std::optional<std::string> line = in.read(colour_descriptions[c]);
    if (!line) return false;
    const std::string value = macros::left_adjusted(value_of(*line));
    if (value.rfind("RGB(", 0) == 0) {
      int decoded = 0;
      macros::decode_rgb_color(value, *colours()[c], decoded);
      if (decoded == 0) return false;
    } else if (!number(value, *colours()[c])) {
      // A value that is neither an RGB text nor a number is no error: the colours before it are
      // kept, and the fonts and positions stay as they were.
      return true;  // the reading stops there
    }
  }
  // The header's text is not checked, and the eight lines after it are matched to the fonts by
  // order alone. A file ending early leaves the remaining fonts unchanged.
  if (const std::optional<std::string> header = in.read("TEXT FONTS"); header) {
    const std::array<int*, 8> fonts = {&lp::title_font,         &lp::x_legend_font,  &lp::y_legend_font,
                                       &lp::x_graduations_font, &lp::y_graduations_font, &lp::file_name_font,
                                       &lp::hkl_indices_font,   &lp::dialog_font};
    for (int* font : fonts)
      if (const std::optional<std::string> line = in.read("TEXT FONTS")) ls::read_font_params(*line, *font);
    // Called after the loop because the dialog font is the last one read.
    ls::font_for_dialog_box();
  }
  if (in.read("LEGENDS POSITIONS AND ROTATION")) {
    const std::array<lp::position_record, 4> defaults = {lp::position_record{0.6f, 0.92f, 0.0f},
                                                        {0.75f * lg::frame_left, 0.5f, 90.0f},
                                                        {-1.0f, 0.05f, 0.0f},
                                                        {0.7f, 0.25f, 0.0f}};
    // The positions are read from a stream, so the lines left are joined into one; nothing is read
    // through `in` after this.
    std::string rest;
    for (std::size_t k = in.next; k < in.lines.size(); ++k) rest += in.lines[k] + "\n";
    std::istringstream text(rest);
    for (std::size_t p = 0; p < positions().size(); ++p) {
      bool ok = true;
      lp::position_record& r = *positions()[p];
      ls::read_legende_positions(text, r.x, r.y, r.angle, ok);
      // A main title with a negative x is accepted only without a rotation: x = -1 with an angle
      // of 30 falls back to its default.
      if (p == 2 && r.x < 0.0f && r.angle > 1.0e-6f) ok = false;
      // The whole record is replaced, so that a half-read position never mixes with the default.
      if (!ok) r = defaults[p];
    }
  }
  // Has to wait for both the fonts and the angles, since it joins the two.
  turn_legend_fonts();
  return count > 0;
}

}  // namespace

// The angle belongs to the font, so each font is selected again with its own features and the new
// angle, and the handle replaced. The angle comes from the stored settings and not from the old
// font, so calling this twice turns nothing further.
void turn_legend_fonts() {
  const auto turned = [](int& font, float angle) {
    const second_kit::FontData f = second_kit::get_font_data(font);
    font = second_kit::select_font(f.face, f.points, f.italic, f.underline, f.strikeout, f.bold, angle);
  };
  turned(lp::title_font, lp::title_position.angle);
  turned(lp::x_legend_font, lp::x_legend_position.angle);
  turned(lp::y_legend_font, lp::y_legend_position.angle);
  turned(lp::hkl_indices_font, lp::hkl_indices_angle);
}

void save_as_lmo() {
  // The reader refuses any X space but 0 and 1, so a plot in another space could not be read back.
  // Plot files pass whatever their space, as write_plot records them as 0.
  if (lp::X_space != 1 && !pl::plot_file_mode) {
    macros::show_message("Please plot in 2Theta/TOF/Energy space !", "Lumeo message:", false);
    if (lp::write_log_file) menu_module::write_log_file("WARNING: Please plot in 2Theta/TOF/Energy space !");
    return;
  }
  std::string name;
  if (!second_kit::get_save_file_name(name, "Select a file name to save the plot:", lp::last_dir,
                                      "Lumeo file (*.lmo)", "*.LMO"))
    return;
  name = trimmed(name);
  if (name.empty()) return;
  name = lmo_export_file::with_extension(name, ".LMO");
  lp::current_file = name;
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  lp::last_dir = directory;
  if (lmo_export_file::write_file(name, write_plot))
    macros::show_message(file + " file has been created", "Lumeo message:", false);
}

bool lecture_fichier_lmo() {
  // All the lines are loaded before any is interpreted: the reader can then give one back and hand
  // over the rest as a single text. The inner block closes the file.
  reader in;
  {
    std::ifstream file(trimmed(lp::current_file));
    read_context = "open";
    if (!file) return false;
    for (std::string line; std::getline(file, line);) in.lines.push_back(line);
  }
  // Stays 0 if the reading fails before the file list is finished.
  n_files = 0;
  // Lines 1 to 16 must all be there.
  std::optional<std::string> line = in.read("line 1 (X_space:)");
  if (!line) return false;
  // Here and below a line with another title is used up and its values ignored, the settings
  // keeping what they had; a missing line ends the reading.
  if (section(*line, "X_space")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    int sub_code = 0;
    // The second item is optional: without it the code stays 0, which selects cw_data in X space 1
    // and neither of the two plot kinds in X space 0.
    if (v.empty() || !number(v[0], lp::X_space) || (v.size() == 2 && !number(v[1], sub_code))) return false;
    if (lp::X_space == 0) {
      pl::plot_file_mode = true;
      whp_plot = sub_code == -1, ass_plot = sub_code == -2;
    } else if (lp::X_space == 1) {
      // Holds only for a code outside 0 to 2; otherwise the next lines set all three switches,
      // just one of them on.
      lp::tof_data = true;
      if (sub_code >= 0 && sub_code <= 2)
        lp::cw_data = sub_code == 0, lp::tof_data = sub_code == 1, lp::ed_data = sub_code == 2;
    } else {
      return false;
    }
  }
  const std::array<std::pair<const char*, std::string*>, 3> titles = {
      std::pair{"Main legend", &lmo_box0::main_legend}, {"X legend", &lp::x_legend_text}, {"Y legend", &lf::y_legend_text}};
  const std::array<const char*, 3> title_descriptions = {"line 2 (Main legend)", "line 3 (X legend)", "line 4 (Y legend)"};
  for (std::size_t t = 0; t < titles.size(); ++t) {
    if (!(line = in.read(title_descriptions[t]))) return false;
    if (section(*line, titles[t].first)) *titles[t].second = macros::left_adjusted(value_of(*line));
  }
  if (!(line = in.read("line 5 (Xmin Xmax)"))) return false;
  if (section(*line, "Xmin Xmax"))
    read_range(value_of(*line), lz::plot_x_min, lz::plot_x_max, lz::first_x_graduation, lz::last_x_graduation,
               lz::first_x_graduation_auto, lz::last_x_graduation_auto, lz::extra_x_minor_tics);
  if (!(line = in.read("line 6 (Ymin Ymax)"))) return false;
  if (section(*line, "Ymin Ymax") &&
      !read_range(value_of(*line), lz::plot_y_min, lz::plot_y_max, lz::first_y_graduation, lz::last_y_graduation,
                  lz::first_y_graduation_auto, lz::last_y_graduation_auto, lz::extra_y_minor_tics))
    return false;
  // The saved window stays in force through the first redraw.
  lz::zoom_on = true;
  // The data limits and the full limits both take the saved window, so this must follow the two
  // range lines.
  lz::data_x_min = lz::plot_x_min, lz::data_x_max = lz::plot_x_max;
  lz::data_y_min = lz::plot_y_min, lz::data_y_max = lz::plot_y_max;
  pl::xmin_full = lz::plot_x_min, pl::xmax_full = lz::plot_x_max;
  pl::ymin_full = lz::plot_y_min, pl::ymax_full = lz::plot_y_max;
  if (!(line = in.read("line 7 (X_shift Y_shift)"))) return false;
  if (section(*line, "X_shift Y_shift")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    if (v.size() < 2 || !number(v[0], lp::shift_x) || !number(v[1], lp::shift_y)) return false;
  }
  // An older file has a line of offsets here.
  if (!(line = in.read("line 8 (X_offset Y_offset)"))) return false;
  if (!section(*line, "X_offset Y_offset")) --in.next;
  if (!(line = in.read("line 9 (X and Y graduations)"))) return false;
  if (section(*line, "X and Y graduations")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    if (v.empty()) return false;
    // Two items give the major intervals, with no minor ones; four give both. "0 5 0 2" means
    // automatic X graduations, then 5 major and 2 minor intervals on Y.
    if (v.size() == 2 || v.size() == 4) {
      if (!number(v[0], lz::x_major_intervals) || !number(v[1], lz::y_major_intervals)) return false;
      lz::x_minor_intervals = lz::y_minor_intervals = 0;
      if (v.size() == 4 && (!number(v[2], lz::x_minor_intervals) || !number(v[3], lz::y_minor_intervals)))
        return false;
    }
    lz::auto_x_graduations = lz::x_major_intervals == 0, lz::auto_y_graduations = lz::y_major_intervals == 0;
  }
  if (!(line = in.read("line 10 (Write text (X grad ...))"))) return false;
  if (section(*line, "Write text")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    // The four switches are gathered first and stored only when all could be read, so a short line
    // changes none of them.
    std::array<int, 4> f = {};
    for (int k = 0; k < 4; ++k)
      if (static_cast<int>(v.size()) <= k || !number(v[k], f[k])) return false;
    lg::write_x_graduations = f[0] == 1, lg::write_y_graduations = f[1] == 1;
    ls::write_Y_negative_graduations = f[2] == 1, pl::show_file_names = f[3] == 1;
  }
  if (!(line = in.read("line 11 (Grid (X and Y))"))) return false;
  if (section(*line, "Grid (X and Y)")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    int gx = 0, gy = 0;
    if (v.size() < 2 || !number(v[0], gx) || !number(v[1], gy)) return false;
    lg::x_grid = gx == 1, lg::y_grid = gy == 1;
  }
  if (!(line = in.read("line 12 (Frame features)"))) return false;
  if (section(*line, "Frame features")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    auto& f = ls::frame_features;
    if (v.size() != 1 && v.size() != 6 && v.size() != 10) return false;
    if (!number(v[0], lp::frame_width)) return false;
    if (v.size() == 6) {
      // thickness, major and minor X tic thickness and length; the Y tics as the X ones.
      std::array<int, 5> r = {};
      for (int k = 0; k < 5; ++k)
        if (!number(v[k + 1], r[k])) return false;
      // Each tic value is doubled for X and Y: 3, 3, 1, 4, 3 becomes 3, 3, 3, 1, 1, 4, 4, 3, 3.
      f = {r[0], r[1], r[1], r[2], r[2], r[3], r[3], r[4], r[4]};
    } else if (v.size() == 10) {
      for (int k = 0; k < 9; ++k)
        if (!number(v[k + 1], f[k])) return false;
    }
    // A width out of range is replaced and not brought to the nearest limit: 0.9 becomes 0.7, and
    // the frame runs from 0.15 to 0.85. The sides are derived afterwards, so they always match the
    // width kept.
    if (lp::frame_width > 0.8f || lp::frame_width < 0.2f) lp::frame_width = 0.7f;
    lg::frame_left = 0.5f - 0.5f * lp::frame_width, lg::frame_right = 0.5f + 0.5f * lp::frame_width;
    static constexpr std::array<int, 9> defaults = {3, 3, 3, 1, 1, 4, 4, 3, 3};
    // Each feature is checked by itself: one outside 0 to 9 takes its own default and the others
    // stay.
    for (int k = 0; k < 9; ++k)
      if (f[k] < 0 || f[k] > 9) f[k] = defaults[k];
  }
  if (!(line = in.read("line 13 (Hidden part ...)"))) return false;
  if (section(*line, "Hidden part / 3Dlines step")) {
    const std::vector<std::string> v = items_of(value_of(*line));
    int h = 0;
    // Cleared first, so that a line holding only the hidden-part switch leaves the 3-D lines off.
    pl::lines_3d_step = 0;
    if (v.empty() || !number(v[0], h) || (v.size() == 2 && !number(v[1], pl::lines_3d_step))) return false;
    pl::hidden_part_off = h != 1;
    pl::lines_3d_on = pl::lines_3d_step != 0;
  }
  if (!(line = in.read("line 14 (Data directory)"))) return false;
  // Needed before the file list, whose names read_entry puts after this directory.
  if (section(*line, "Data directory")) lp::last_dir = macros::left_adjusted(value_of(*line));
  if (!in.read("line 15 (-----...)")) return false;
  if (!(line = in.read("line 16 (File_name...)"))) return false;
  const std::string header = trimmed(*line);
  // The header is trimmed first because the writer pads it with blanks. A list whose header ends
  // with another column is read without factors and offsets.
  const bool scaling = header.size() >= 8 && header.compare(header.size() - 8, 8, "offset_Y") == 0;
  lp::nb_patterns = 0;
  const bool read = read_tail(in, scaling);
  // False only when the list filled all the Max_Patterns places; it is set even if the rest of the
  // file could not be read.
  lf::room_for_patterns = n_files != lp::Max_Patterns;
  return read;
}

}  // namespace lmo_lmo
