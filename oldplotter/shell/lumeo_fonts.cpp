// The colours, places and fonts of the texts around a plot of lumeo, in the
// settings file and the plot files.
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <sstream>

namespace lumeo_settings {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// A font as the defaults describe it. Underline and strikeout have no field because make_font
// passes false for both.
struct font_default {
  const char* face;
  int points;
  bool italic, bold;
};

// Returns the kit's number for the font. The two false arguments are underline and strikeout, in
// the order that font_for_dialog_box also uses; the angle turns the text and is 0 unless the
// caller gives one.
int make_font(const font_default& f, double angle = 0.0) {
  return second_kit::select_font(f.face, f.points, f.italic, false, false, f.bold, angle);
}

// The fonts of the font block, in its order.
std::array<int*, 8> block_fonts() {
  // Pointers rather than numbers, so that read_text_sections can replace the fonts through them.
  // The index ties this list to set_labels and pgf_labels, and lines are read back by position,
  // not by label, so all three must keep one order.
  return {&lp::title_font,         &lp::x_legend_font,  &lp::y_legend_font,    &lp::x_graduations_font,
          &lp::y_graduations_font, &lp::file_name_font, &lp::hkl_indices_font, &lp::dialog_font};
}

// Every label ends in a colon and two blanks, because read_font_params looks for the first colon
// and takes the typeface from three characters after its position. A label with an earlier colon
// would shift the columns.
const char* const set_labels[8] = {" main title   :  ", " X legend     :  ", " Y legend     :  ", " X graduations:  ",
                                   " Y graduations:  ", " file name    :  ", " (hkl) indices:  ", " dialog boxes :  "};
const char* const pgf_labels[8] = {
    "#    MAIN TITLE:  ", "#      X LEGEND:  ", "#      Y LEGEND:  ", "# X GRADUATIONS:  ",
    "# Y GRADUATIONS:  ", "#     FILE NAME:  ", "# (hkl) INDICES:  ", "#  DIALOG BOXES:  "};
const char* const font_columns = "Typeface               point     italic  underline  strikeout       bold";

// Writes x, y and angle in fixed columns after the label; read_legende_positions needs only the
// colon and reads the three numbers in free form.
std::string position_line(const char* label, const lp::position_record& p) {
  return label + runtime_format::format_line("(1X,F6.3,1X,F6.3,1X,F5.1)", p.x, p.y, p.angle);
}

}  // namespace

// Gives every colour and position a value before the settings text is looked at, so a section or
// line that is absent leaves these in force.
void text_defaults() {
  lp::title_color = lp::x_legend_color = lp::y_legend_color = 0;
  lp::x_graduations_color = lp::y_graduations_color = lp::hkl_indices_color = 0;
  // Comes to 0.5 - 0.35 = 0.15. It must be set before the Y legend's position, which is taken from
  // it: 0.15 - 0.08 = 0.07.
  lp::frame_left_edge = 0.5f - 0.5f * 0.7f;
  lp::x_legend_position = {0.6f, 0.92f, 0.0f};
  lp::y_legend_position = {lp::frame_left_edge - 0.08f, 0.5f, 90.0f};
  // The title is the one record here with a negative x; read_text_sections accepts such an x only
  // with an angle of 0.
  lp::title_position = {-1.0f, 0.05f, 0.0f};
  lp::file_names_position = {0.7f, 0.25f, 0.0f};
  lp::hkl_indices_angle = 90.0f;
}

// Replaces `font` by the one that a line of the font block describes. The font is left as it was
// when nothing follows the colon or when the columns cannot be read.
void read_font_params(const std::string& line, int& font) {
  const auto colon = line.find(':');
  const std::size_t i = colon == std::string::npos ? 0 : colon + 1;
  if (trimmed(line.size() > i ? line.substr(i) : std::string()).empty()) return;
  // In " main title   :  Courier" the colon has index 14 and the typeface starts at 17. A line
  // without a colon is read from its third character.
  const std::size_t from = colon == std::string::npos ? 2 : colon + 3;
  int points = 0;
  std::string flags[4];
  // The typeface takes 20 characters, some of them of more than one byte in UTF-8 (a Latin-1
  // line converted).
  const std::string text = macros::utf8_text(from < line.size() ? trimmed(line.substr(from)) : std::string());
  // Cut by characters, but the rest is taken by the bytes they fill, so an accented letter does
  // not shift the columns. Counted from the typeface's start, the points stand in columns 26 to 28
  // and the four flags in 39, 50, 61 and 72.
  const std::string face = macros::first_characters(text, 20);
  if (runtime_format::read_formatted(text.substr(face.size()), "(5X,I3,4(10X,A1))", points, flags[0], flags[1],
                                     flags[2], flags[3]) != 0)
    return;
  // Only a capital T means yes; a blank or another letter means no.
  const auto yes = [](const std::string& f) { return !f.empty() && f[0] == 'T'; };
  font = second_kit::select_font(trimmed(face), points, yes(flags[0]), yes(flags[1]), yes(flags[2]), yes(flags[3]));
}

// `ok` is only ever set to false, so the caller sets it to true first. An empty field after the
// colon is no error and keeps the values passed in.
void read_legende_positions(std::istream& in, float& x, float& y, float& angle, bool& ok) {
  std::string line;
  if (!std::getline(in, line)) {
    ok = false;
    return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(0, 132);
  const auto colon = line.find(':');
  const std::string text = colon == std::string::npos ? line : line.substr(colon + 1);
  if (trimmed(text).empty()) return;
  if (runtime_format::read_list(text, x, y, angle) != 0) ok = false;
}

// Writes the heading that suits the kind, then one line per font in the columns that
// read_font_params expects. Kinds other than "pgf" share the labels of the settings file.
void write_text_fonts(const std::string& kind, std::ostream& out) {
  const bool pgf = kind == "pgf";
  if (kind == "set")
    out << "\n[TEXT FONTS]    " << font_columns << "\n";
  else if (pgf)
    out << "# TEXT FONTS:     " << font_columns << "\n";
  else
    out << "[TEXT FONTS]:    " << font_columns << "\n";
  const auto fonts = block_fonts();
  for (int k = 0; k < 8; ++k) {
    const second_kit::FontData data = second_kit::get_font_data(*fonts[k]);
    std::string face = macros::first_characters(data.face, 20);
    // In a plot file the X legend's typeface is written as Symbol when the first axis title begins
    // with the legend's text. An empty legend matches too, as no characters are compared. The font
    // in use does not change.
    if (pgf && k == 1) {
      const std::string legend = trimmed(lp::x_legend_text);
      if (lp::axis_titles[0].compare(0, legend.size(), legend) == 0) face = "Symbol";
    }
    // Pads by characters, not bytes, to keep the points in their column: "Courier" gets 13 blanks.
    // The cut to 20 above keeps the difference from going below zero.
    face.append(20 - macros::code_points(face).size(), ' ');
    out << (pgf ? pgf_labels[k] : set_labels[k]) << face
        << runtime_format::format_line("(5X,I3,4(10X,A1))", data.points, macros::verif_logical_item(data.italic),
                                       macros::verif_logical_item(data.underline),
                                       macros::verif_logical_item(data.strikeout),
                                       macros::verif_logical_item(data.bold))
        << "\n";
  }
}

// Makes the bold dialog font a twin of the plain one. It has to run after the font block is read,
// or the bold font would keep its default face and size.
void font_for_dialog_box() {
  const second_kit::FontData data = second_kit::get_font_data(lp::dialog_font);
  lp::dialog_font =
      second_kit::select_font(trimmed(data.face), data.points, data.italic, data.underline, data.strikeout, data.bold);
  lp::dialog_bold_font =
      second_kit::select_font(trimmed(data.face), data.points, data.italic, data.underline, data.strikeout, true);
}

// Defaults come first, then colours, positions and fonts. Positions are read before the fonts are
// made because the title, legend and index fonts take their angles from them. An empty text gives
// the defaults alone.
void read_text_sections(const std::string& text) {
  text_defaults();
  std::istringstream in(text);
  if (!text.empty() && macros::recherche(in, "TEXT COLORS")) {
    // Lines are matched to colours by their order, which is the order write_text_sections writes.
    int* colours[] = {&lp::title_color,         &lp::x_legend_color,      &lp::y_legend_color,
                      &lp::x_graduations_color, &lp::y_graduations_color, &lp::hkl_indices_color};
    for (int* colour : colours) {
      std::string line;
      if (!std::getline(in, line)) break;
      const auto colon = line.find(':');
      const std::string value =
          trimmed(macros::left_adjusted(colon == std::string::npos ? line : line.substr(colon + 1)));
      int read = 0, flag = 0;
      // A colour is either an RGB( ) form or a plain number; a value that cannot be read gives 0.
      if (value.find("RGB(") != std::string::npos || value.find("rgb(") != std::string::npos)
        macros::decode_rgb_color(value, read, flag);
      else
        flag = runtime_format::read_list(value, read) == 0 ? 1 : 0;
      *colour = flag ? read : 0;
    }
  }
  // The search may have run to the end of the stream, and str() does not reset the end and fail
  // marks. Starting again from the top also lets the sections stand in any order.
  in.clear();
  in.str(text);
  if (!text.empty() && macros::recherche(in, "LEGENDS POSITIONS AND ROTATION")) {
    lp::position_record* records[] = {&lp::x_legend_position, &lp::y_legend_position, &lp::title_position,
                                      &lp::file_names_position};
    // Copies taken before reading, so that a record spoiled halfway through its three numbers can
    // be put back whole.
    const lp::position_record defaults[] = {lp::x_legend_position, lp::y_legend_position, lp::title_position,
                                            lp::file_names_position};
    for (int k = 0; k < 4; ++k) {
      bool ok = true;
      read_legende_positions(in, records[k]->x, records[k]->y, records[k]->angle, ok);
      // A title at -1.0 0.05 with angle 90 is refused and returns to -1.0 0.05 0.
      if (k == 2 && records[k]->x < 0.0f && records[k]->angle > 1.0e-6f) ok = false;
      if (!ok) *records[k] = defaults[k];
    }
  }
  const font_default times16b{"Times New Roman", 16, false, true}, times14ib{"Times New Roman", 14, true, true};
  lp::title_font = make_font(times16b, lp::title_position.angle);
  lp::x_legend_font = make_font(times14ib, lp::x_legend_position.angle);
  lp::y_legend_font = make_font(times14ib, lp::y_legend_position.angle);
  lp::x_graduations_font = make_font({"Times New Roman", 12, false, false});
  lp::y_graduations_font = make_font({"Times New Roman", 12, false, false});
  lp::file_name_font = make_font({"Courier", 10, false, false});
  lp::hkl_indices_font = make_font({"Times New Roman", 10, false, false}, lp::hkl_indices_angle);
  lp::symbol_font = make_font({"Symbol", 14, true, true});
  lp::dialog_font = make_font({"Times New Roman", 12, false, false});
  lp::dialog_bold_font = make_font({"Times New Roman", 11, false, true});
  in.clear();
  in.str(text);
  if (!text.empty() && macros::recherche(in, "TEXT FONTS")) {
    for (int* font : block_fonts()) {
      std::string line;
      if (!std::getline(in, line)) break;
      read_font_params(macros::first_characters(line, 132), *font);
    }
    font_for_dialog_box();
  }
  // The symbol font follows the X legend's size and style once settings are read. Without a text
  // both already have 14 points, italic and bold.
  if (!text.empty()) {
    const second_kit::FontData x = second_kit::get_font_data(lp::x_legend_font);
    lp::symbol_font = second_kit::select_font("Symbol", x.points, x.italic, x.underline, x.strikeout, x.bold);
  }
}

// The order of the lines within each section is what read_text_sections relies on; a line added or
// moved here needs the same change there.
void write_text_sections(std::ostream& out) {
  out << "[TEXT COLORS]\n";
  const std::pair<const char*, int> colours[] = {
      {"  main title:      ", lp::title_color},         {"  X legend:        ", lp::x_legend_color},
      {"  Y legend:        ", lp::y_legend_color},      {"  X graduations:   ", lp::x_graduations_color},
      {"  Y graduations:   ", lp::y_graduations_color}, {"  indices:         ", lp::hkl_indices_color}};
  for (const auto& [label, colour] : colours) out << label << macros::get_rgb_color(colour) << "\n";
  write_text_fonts("set", out);
  out << "\n[LEGENDS POSITIONS AND ROTATION]\n";
  out << position_line("   X legend:     ", lp::x_legend_position) << "\n";
  out << position_line("   Y legend:     ", lp::y_legend_position) << "\n";
  out << position_line(" main title:     ", lp::title_position) << "\n";
  out << position_line("files names:     ", lp::file_names_position) << "\n\n\n";
}

}  // namespace lumeo_settings
