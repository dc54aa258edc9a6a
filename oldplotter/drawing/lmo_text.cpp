// The legends, title and curve names of lumeo's plot.
#include "lmo_text.h"

#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lmo_yscale.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <string>

namespace lmo_text {

namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

// The kit shows UTF-8: the Latin-1 bytes of the plotter's texts (the angstrom sign) are converted.
std::string shown(const std::string& latin1) {
  std::string text;
  for (const unsigned char c : latin1) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// Whether the legend's text is a leading part of a standard legend.
bool is_legend(const std::string& legend, const std::string& standard) {
  return !legend.empty() && standard.compare(0, legend.size(), legend) == 0;
}

void write(int target, const std::string& text, float x, float y, int colour, int font) {
  sk::write_text(target, shown(text), x, y, colour, -1, font);
}

// Writes the pieces one after another from (x, y).
void write_pieces(int target, const std::vector<std::string>& pieces, float x, float y, int colour, int font) {
  sk::new_font(target, sk::get_font_data(font));
  double at = x;
  for (const std::string& piece : pieces) {
    sk::write_text(target, piece, at, y, colour, -1, font);
    at += sk::get_text_extent(target, piece);
  }
}

}  // namespace

void display_legendes(int target) {
  const std::string x_legend = macros::trimmed(lp::x_legend_text);
  const lp::position_record& xp = lp::x_legend_position;
  if (!x_legend.empty()) {
    // The Greek letters of the standard legends are written as such in the legend's own font.
    if (is_legend(x_legend, "2 Theta (deg.)"))
      write_pieces(target, {"2\u03b8 (\u00b0)"}, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font);
    else if (is_legend(x_legend, "t.o.f. (microsec.)"))
      write_pieces(target, {"t.o.f. (\u03bcsec.)"}, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font);
    else if (is_legend(x_legend, "sinTheta / lambda (\xC5-1)"))
      write_pieces(target, {"sin\u03b8 /\u03bb (\u00c5-1)"}, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font);
    else
      write(target, x_legend, xp.x, xp.y, lp::x_legend_color, lp::x_legend_font);
  }
  const std::string y_legend = macros::trimmed(lp::y_linear || lmo_yscale::y_legend.empty() ? lmo_file::y_legend_text
                                                                                           : lmo_yscale::y_legend);
  if (!y_legend.empty())
    write(target, y_legend, lp::y_legend_position.x, lp::y_legend_position.y, lp::y_legend_color, lp::y_legend_font);
  const std::string title = macros::trimmed(lmo_box0::main_legend);
  if (title.empty()) return;
  const lp::position_record& tp = lp::title_position;
  float x = tp.x;
  if (x < 0.0f) {
    sk::new_font(target, sk::get_font_data(lp::title_font));
    x = static_cast<float>(0.5 - 0.5 * sk::get_text_extent(target, shown(title)));
  }
  write(target, title, x, tp.y, lp::title_color, lp::title_font);
}

void display_file_name(int target) {
  namespace pl = lmo_plot;
  const lp::position_record& fp = lp::file_names_position;
  if (lp::current_format >= 101 && lp::current_format <= 106)
    write(target, macros::trimmed(lp::current_file) + ":", fp.x - 0.025f, fp.y - 0.025f, lp::title_color,
          lp::file_name_font);
  int line = -1;
  for (int k = pl::ipat_first; pl::ipat_step > 0 ? k <= pl::ipat_last : k >= pl::ipat_last; k += pl::ipat_step) {
    if (lp::trace_pattern(k) == 0) continue;
    ++line;
    const float y = fp.y + 0.025f * line;
    pl::get_plot_features(k);
    // A curve read without a title is named by its file.
    std::string title = macros::trimmed(lp::data_file_features(k).title);
    if (title.empty()) title = macros::trimmed(lp::data_file_features(k).short_name);
    write(target, runtime_format::format_line("(I6,2A)", k, ". ", title), fp.x, y, pl::cur_color,
          lp::file_name_font);
    if (title == "_") continue;
    pl::xpix = fp.x, pl::ypix = y + 0.01f;
    sk::new_pen(target, pl::cur_color, sk::PenSolid, std::nullopt, std::max(pl::cur_pen_width, 1));
    pl::trace_symbole(target, pl::cur_marker, pl::cur_marker_size, pl::cur_color);
    if (pl::cur_style >= pl::continuous && pl::cur_style <= pl::dotted) {
      sk::new_pen(target, pl::cur_color,
                  pl::cur_style == pl::dashed  ? sk::PenDash
                  : pl::cur_style == pl::dotted ? sk::PenDot
                                                : sk::PenSolid,
                  std::nullopt, std::max(pl::cur_pen_width, 1));
      sk::draw_line(target, pl::xpix + 0.01, pl::ypix, pl::xpix - 0.01, pl::ypix);
    }
  }
}

}  // namespace lmo_text
