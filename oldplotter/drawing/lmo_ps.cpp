// The PostScript export of lumeo's plot.
#include "lmo_ps.h"

#include "lmo_export_file.h"

#include "lmo_grad.h"
#include "lmo_page_axes.h"
#include "lmo_plot.h"
#include "lmo_plot_internal.h"
#include "lmo_text.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_labels.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "second_kit.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace lmo_ps {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace ls = lumeo_settings;
namespace pl = lmo_plot;
namespace sk = second_kit;

namespace {

// Not owned: create_postscript_file points it at the stream for the time of write_document and
// clears it afterwards. While it is null, put drops its lines, so a primitive called outside an
// export writes nothing.
std::ostream* out_ = nullptr;

void put(const std::string& line) {
  if (out_) *out_ << line << '\n';
}

// Formats into a fixed buffer; snprintf cuts anything beyond 511 characters. Nothing checks the
// values against the format here, so the conversions must match the argument types, and a literal
// percent sign must be doubled.
template <class... A>
std::string fmt(const char* format, A... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Two fields (1X,F8.2) and a keyword.
void pair_line(float x, float y, const char* keyword) { put(fmt(" %8.2f %8.2f%s", x, y, keyword)); }

// Strips trailing blanks only, not tabs; a string of blanks becomes empty, which the legend and
// title code relies on to skip blank texts.
std::string rtrim(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

// ---------------------------------------------------------------- primitives

void set_output(std::ostream* out) { out_ = out; }

void debut_fichier_ps(const std::string& bounding_box) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  put("%!PS-Adobe-1.0");
  put("%%Title: Plot file from Lumeo (Quarvel suite)");
  // This line passes through snprintf, so four percent signs are needed to leave two in the file;
  // the lines given straight to put carry theirs as written. The month counts from 0 and the year
  // from 1900, hence the additions.
  put(fmt("%%%%CreationDate: %02d-%02d-%04d  at %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
          t.tm_hour, t.tm_min, t.tm_sec));
  put("%%Pages: (atend)");
  put("%%DocumentFonts: (atend)");
  // The field is exactly 32 characters wide: a longer box is cut, a shorter one padded. The "0  0
  // 612  792" of write_document has 14 characters and gets 18 blanks.
  std::string box = bounding_box.substr(0, 32);
  box.resize(32, ' ');
  put("%%BoundingBox: " + box);
  put("%%EndComments");
  put("%%EndProlog");
  put("%%Pageresources: (atend)");
}

// Writes a PostScript procedure that copies a base font under a new name. It leaves out FID, which
// definefont supplies itself, and duplicates the Encoding array so that the base font keeps its
// own. The octal codes 301 to 304 of symbolvec are the ones ecrire_ps emits for the accented
// letters, so the two must change together.
void definition_new_font() {
  static const char* const lines[] = {
      " /reencsmalldict 12 dict def",
      " /ReEncodeSmall",
      "  { reencsmalldict begin",
      "    /newcodesandnames exch def",
      "    /newfontname exch def",
      "    /basefontname exch def",
      "    /basefontdict basefontname findfont def",
      "    /newfont basefontdict maxlength dict def",
      "    basefontdict",
      "     { exch dup /FID ne",
      "        {dup /Encoding eq",
      "         { exch dup length array copy",
      "            newfont 3 1 roll put}",
      "         {exch newfont 3 1 roll put}",
      "         ifelse",
      "        }",
      "        {pop pop}",
      "        ifelse",
      "     } forall",
      "    newfont /Fontname newfontname put",
      "    newcodesandnames aload pop",
      "    newcodesandnames length 2 idiv",
      "     { newfont /Encoding get 3 1 roll put}",
      "     repeat",
      "    newfontname newfont definefont pop",
      "    end",
      "  } def",
      " /symbolvec [",
      "  8#301 /Aring",
      "  8#302 /eacute",
      "  8#303 /egrave",
      "  8#304 /agrave",
      " ] def",
      " /Times-Roman /Times-Roman-Symbol symbolvec",
      "  ReEncodeSmall",
      " /Times-Roman-Bold /Times-Roman-Symbol-Bold symbolvec",
      "  ReEncodeSmall",
      " /Times-Roman-Italic /Times-Roman-Symbol-Italic symbolvec",
      "  ReEncodeSmall",
      " /Times-Roman-BoldItalic /Times-Roman-Symbol-BoldItalic symbolvec",
      "  ReEncodeSmall",
  };
  for (const char* line : lines) put(line);
}

void positionnement_ps(float x, float y) { pair_line(x, y, " moveto"); }

void ligne_ps(float x, float y) { pair_line(x, y, " lineto"); }

std::string conversion_lmocouleur_pscouleur(int colour) {
  // Codes above 0xFFFFFF lose their high part by repeated subtraction: 0x02000080 becomes 0x80.
  // The rest splits from the top byte down, so 0xFF8040 gives blue 255, green 128 and red 64,
  // written as 0.25 0.50 1.00 in red, green, blue order.
  long long c = colour;
  while (c > 0xFFFFFF) c -= 0x1000000;
  const long long blue = c / 65536;
  c -= blue * 65536;
  const long long green = c / 256;
  const long long red = c - green * 256;
  const float factor = 1.0f / 255.0f;
  return fmt("%5.2f%5.2f%5.2f ", red * factor, green * factor, blue * factor);
}

void couleur_ps(int colour) { put(conversion_lmocouleur_pscouleur(colour) + " setrgbcolor"); }

// Selects the font for the texts that follow, until the next such line. A size of 10 with a scale
// of 1.25 is written as 12.50 scalefont.
void def_font_ps(const std::string& name, float size, float scale) {
  put("/" + rtrim(macros::left_adjusted(name)) + " findfont " + fmt("%5.2f", size * scale) + " scalefont setfont");
}

// Replaces the name in place. A quoted name runs to its closing quote and keeps its blanks; an
// unquoted one ends at the first blank, comma or slash. A name of blanks gives an empty string.
void verif_ps_font(std::string& name) {
  std::size_t i = name.find_first_not_of(' ');
  std::string item;
  if (i != std::string::npos) {
    if (name[i] == '\'' || name[i] == '"') {
      const char quote = name[i];
      const auto end = name.find(quote, i + 1);
      item = name.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    } else {
      const auto end = name.find_first_of(" ,/", i);
      item = name.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
  }
  // Comparing only the first seven characters, in lower case, also catches names with a style
  // suffix: "Calibri-Bold" becomes plain "Arial".
  std::string head = item.substr(0, 7);
  for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  name = head == "calibri" ? "Arial" : item;
}

void ecrire_ps(const std::string& text, const std::string& mode) {
  // The accented letters and signs of the texts (UTF-8, or Latin-1 from older files) in the
  // encoding of the prologue's fonts; other letters beyond Latin-1 cannot be written.
  std::string body;
  // Working on code points rather than bytes lets one case cover a letter that takes several bytes
  // in UTF-8. Parentheses are written as octal escapes because they delimit a PostScript string,
  // and an unbalanced one would break the file.
  for (const char32_t point : macros::code_points(macros::utf8_text(rtrim(text)))) {
    switch (point) {
      case U'\u00c5': body += "\\301"; break;
      case U'\u00e9': body += "\\302"; break;
      case U'\u00e8': body += "\\303"; break;
      case U'\u00e0': body += "\\304"; break;
      case U'\u00b0': body += "\\353"; break;
      case U' ': body += "\\040"; break;
      case U'(': body += "\\050"; break;
      case U')': body += "\\051"; break;
      default: body += point < 0x100 ? static_cast<char>(point) : '?';
    }
  }
  // The six lines measure the string, halve the width, negate it and move left by that amount
  // before showing it: a text 60 points wide starts 30 points left of the current point. Only the
  // first six characters of mode are compared.
  if (mode.substr(0, 6) == "center") {
    put("( " + body + ")  ");
    for (const char* line : {"dup stringwidth pop", "2 div", "0 exch sub", "0 rmoveto", "show"}) put(line);
  } else {
    put("( " + body + ")  show");
  }
}

// ---------------------------------------------------------------- frame and graduations

namespace {

}  // namespace

void trace_cadre_ps() {
  using namespace lmo_page_axes;
  const float left = ps_frame_left, right = ps_frame_right, bottom = ps_frame_bottom, top = ps_frame_top;
  couleur_ps(ls::plot_frame_color);
  put("2 setlinewidth");
  positionnement_ps(left, bottom);
  ligne_ps(left, top);
  ligne_ps(left + ps_frame_width, top);
  ligne_ps(left + ps_frame_width, bottom);
  ligne_ps(left, bottom);
  // Joins the last side to the first, so that the starting corner gets a proper line join instead
  // of two loose line ends.
  put("closepath");
  put("stroke");
  def_font_ps("Times-Roman-Symbol", 10.0f, 1.25f);
  put("newpath");

  const axis_view ax = x_axis(ps_frame_left, ps_frame_width);
  const int x_decimals = decimals_of(ax, 4);
  float x_spacing = 0.0f;
  for (int j = 0; j <= ax.intervals; ++j) {
    const float offset = tic_offset(ax, j);
    // The distance between two major tics is known from the second one on. The minor tics are
    // therefore drawn backwards from each major tic, and none are drawn at j = 0.
    if (j == 1) x_spacing = offset - tic_offset(ax, 0);
    const float x = left + offset;
    couleur_ps(ls::plot_frame_color);
    if (!lg::x_grid) {
      put("2 setlinewidth");
      positionnement_ps(x, bottom), ligne_ps(x, bottom + 8.0f);
      positionnement_ps(x, top), ligne_ps(x, top - 8.0f);
    } else {
      put("1 setlinewidth");
      positionnement_ps(x, bottom), ligne_ps(x, top);
    }
    // PostScript applies the line width and colour in force at the time of the stroke, so the
    // major tic must be stroked before the label colour and the thinner minor tics are set.
    put("stroke");
    if (lg::write_x_graduations) {
      const std::string text = graduation_text(j * ax.step + ax.first, x_decimals);
      // Centres the label by counting 10 points per character: a text of four characters starts 20
      // points left of its tic.
      positionnement_ps(x - 10.0f * static_cast<float>(text.size()) * 0.5f, bottom - 20.0f);
      couleur_ps(lp::x_graduations_color);
      // Nothing else in this loop changes the font, so setting it at the first label is enough.
      if (j == 0) font_ps(lp::x_graduations_font);
      ecrire_ps(text, "");
    }
    if (ax.minor != 1 && ax.minor > 0 && j != 0) {
      put("1 setlinewidth");
      // Draws minor - 1 tics inside the interval: with minor = 5 and a spacing of 50 points they
      // stand 10, 20, 30 and 40 points before the major tic.
      for (int k = 1; k < ax.minor; ++k) {
        const float xk = x - static_cast<float>(k) / ax.minor * x_spacing;
        positionnement_ps(xk, bottom), ligne_ps(xk, bottom + 4.0f);
        positionnement_ps(xk, top), ligne_ps(xk, top - 4.0f);
      }
      put("stroke");
    }
  }
  // The loop above covers only the space between major tics; this call adds the minor tics before
  // the first and after the last one.
  if (ax.minor > 1 && ax.intervals > 0) {
    draw_ps_extra_minor_tics("x", x_spacing);
    put("stroke");
  }

  const axis_view ay = y_axis(ps_frame_bottom, ps_frame_height);
  const int y_decimals = decimals_of(ay, 8);
  const float font_size = static_cast<float>(sk::get_font_data(lp::y_graduations_font).points);
  // A flag rather than a test on j = 0 as on the x axis, because the first label may be left out
  // when its value is negative.
  bool y_font_set = false;
  float y_spacing = 0.0f;
  for (int j = 0; j <= ay.intervals; ++j) {
    const float offset = tic_offset(ay, j);
    if (j == 1) y_spacing = offset - tic_offset(ay, 0);
    const float y = bottom + offset;
    couleur_ps(ls::plot_frame_color);
    if (!lg::y_grid) {
      put("2 setlinewidth");
      positionnement_ps(left, y), ligne_ps(left + 8.0f, y);
      positionnement_ps(right, y), ligne_ps(right - 8.0f, y);
    } else {
      put("1 setlinewidth");
      positionnement_ps(left, y), ligne_ps(right, y);
    }
    put("stroke");
    const float value = j * ay.step + ay.first;
    // A negative value without the setting loses its label only; its tic or grid line has already
    // been drawn.
    if (lg::write_y_graduations && (value >= 0.0f || ls::write_Y_negative_graduations)) {
      const std::string text = graduation_text(value, y_decimals);
      // Shifts the label left by half the font size per character plus 10 points: "1000" at size
      // 12 starts 34 points left of the frame. A label that would begin off the page is brought
      // back to x = 10.
      float x = text == "0" ? left - 1.5f * font_size
                            : (left - 10.0f) - 0.5f * static_cast<float>(text.size()) * font_size;
      if (x < 0.0f) x = 10.0f;
      positionnement_ps(x, y - 5.0f);
      couleur_ps(lp::y_graduations_color);
      if (!y_font_set) font_ps(lp::y_graduations_font), y_font_set = true;
      ecrire_ps(text, "");
    }
    if (ay.minor > 1 && j != 0) {
      put("1 setlinewidth");
      for (int k = 1; k < ay.minor; ++k) {
        const float yk = y - static_cast<float>(k) / ay.minor * y_spacing;
        positionnement_ps(left, yk), ligne_ps(left + 4.0f, yk);
        positionnement_ps(right, yk), ligne_ps(right - 4.0f, yk);
      }
      put("stroke");
    }
  }
  if (ay.minor > 1 && ay.intervals > 0) {
    draw_ps_extra_minor_tics("y", y_spacing);
    put("stroke");
  }
}

// Continues the minor tics outward from the first and last major tics to the ends of the axis. The
// spacing is the one the caller measured between two major tics; a zero range is refused because
// the positions are divided by it.
void draw_ps_extra_minor_tics(const std::string& axis, float spacing) {
  using namespace lmo_page_axes;
  if (axis != "x" && axis != "y") return;
  const bool x_axis_tics = axis == "x";
  const axis_view a = x_axis_tics ? x_axis(ps_frame_left, ps_frame_width) : y_axis(ps_frame_bottom, ps_frame_height);
  if (a.minor <= 1 || a.axis_range == 0.0f || spacing <= 0.0f) return;
  const float low_end = a.origin, high_end = a.origin + a.length;
  const auto tic = [&](float at) {
    if (x_axis_tics) {
      positionnement_ps(at, ps_frame_bottom), ligne_ps(at, ps_frame_bottom + 4.0f);
      positionnement_ps(at, ps_frame_top), ligne_ps(at, ps_frame_top - 4.0f);
    } else {
      positionnement_ps(ps_frame_left, at), ligne_ps(ps_frame_left + 4.0f, at);
      positionnement_ps(ps_frame_right, at), ligne_ps(ps_frame_right - 4.0f, at);
    }
  };
  put("1 setlinewidth");
  // Page position of the first major tic. With origin 100, length 400, an axis from 3 to 103 and a
  // first graduation at 10, it is 128. For minor = 5 and a spacing of 40, tics follow at 120, 112
  // and 104, and the loop stops at 96, below the origin.
  const float first = a.origin + (a.first - a.axis_min) / a.axis_range * a.length;
  for (int k = 1; k < a.minor; ++k) {
    const float at = first - static_cast<float>(k) / a.minor * spacing;
    if (at < low_end) break;
    tic(at);
  }
  put("stroke");
  const float last = a.origin + (a.first + a.intervals * a.step - a.axis_min) / a.axis_range * a.length;
  // These upper tics stay in the open path, on both ways out of the loop; trace_cadre_ps writes
  // the stroke right after each call.
  for (int k = 1; k < a.minor; ++k) {
    const float at = last + static_cast<float>(k) / a.minor * spacing;
    if (at > high_end) return;
    tic(at);
  }
}

// ---------------------------------------------------------------- curves

namespace {

// Point i of curve k on the page into (xpix, ypix); false when outside the frame's span.
bool page_point(int i, int k) {
  return lmo_page_axes::page_point(i, k, {ps_frame_left, ps_frame_right, ps_frame_bottom, ps_frame_top, ps_x_scale,
                                          ps_y_scale});
}

using lmo_page_axes::skipped_point;

// The line is half as wide as the curve's pen width: a pen of 3 gives 1.5 points.
void pen_width_line() { put(fmt("%4.1f setlinewidth", 0.5f * static_cast<float>(pl::cur_pen_width))); }

}  // namespace

// Draws at pl::xpix and pl::ypix, so page_point must have succeeded for the wanted point just
// before. The size is a half extent: the crosses and squares span twice the size, the circles take
// it as radius and the vertical tick of marker 8 spans four times the size. An unknown marker
// draws nothing.
void trace_symbole_ps(int marker, float size, int style) {
  const float x = pl::xpix, y = pl::ypix, s = size;
  const auto segment = [](float x1, float y1, float x2, float y2) {
    positionnement_ps(x1, y1);
    ligne_ps(x2, y2);
    put("stroke");
  };
  // Goes round the square from its lower left corner with relative moves. The filled form ends
  // with fill, which already consumes the path, so it needs no stroke.
  const auto square = [&](bool filled) {
    positionnement_ps(x - s, y - s);
    pair_line(0.0f, 2.0f * s, " rlineto");
    pair_line(2.0f * s, 0.0f, " rlineto");
    pair_line(0.0f, -2.0f * s, " rlineto");
    pair_line(-2.0f * s, 0.0f, filled ? " rlineto fill" : " rlineto");
    if (!filled) put("stroke");
  };
  switch (marker) {
    case 1: segment(x - s, y, x + s, y), segment(x, y - s, x, y + s); break;
    case 2: segment(x - s, y - s, x + s, y + s), segment(x - s, y + s, x + s, y - s); break;
    case 3:
      segment(x - s, y, x + s, y), segment(x, y - s, x, y + s);
      segment(x - s, y - s, x + s, y + s), segment(x - s, y + s, x + s, y - s);
      break;
    case 4: put(fmt(" %8.2f %8.2f %8.2f 0.00 360.00  arc stroke", x, y, s)); return;
    case 5: put(fmt(" %8.2f %8.2f %8.2f 0.00 360.00  arc fill", x, y, s)); return;
    case 6: square(false); break;
    case 7: square(true); break;
    case 8: segment(x, y - 2.0f * s, x, y + 2.0f * s); break;
    default: return;
  }
  if (style == 1) {
    positionnement_ps(x, y);
    put("stroke");
  }
}

// Fills the polygon between curve k and the bottom of the frame, in the curve's colour for the
// filled-area style and otherwise in the plot background. The background fill hides whatever
// earlier curves drew there. It reads pl::cur_style and pl::cur_color, so get_plot_features(k)
// must come first.
void gestion_parties_cachees_ps(int k) {
  int count = 0;
  float first_x = 0.0f, first_y = 0.0f;
  for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
    if (skipped_point(i, k)) continue;
    if (!page_point(i, k)) continue;
    // The first usable point opens the path with a moveto; the later ones extend it. Its position
    // is kept to close the polygon at the end.
    if (++count == 1) {
      couleur_ps(pl::cur_style == pl::filled_area ? pl::cur_color : ls::background_plot_color);
      positionnement_ps(pl::xpix, pl::ypix);
      first_x = pl::xpix, first_y = pl::ypix;
    } else {
      ligne_ps(pl::xpix, pl::ypix);
    }
  }
  // Without a usable point no moveto was written, and a lineto with no current point is an error
  // in PostScript.
  if (count == 0) return;
  // The polygon returns through the two lower corners of the frame, not straight down from the
  // curve's end points.
  ligne_ps(ps_frame_right, ps_frame_bottom);
  ligne_ps(ps_frame_left, ps_frame_bottom);
  pair_line(first_x, first_y, " lineto fill");
  put("stroke");
}

void plot_ps() {
  // Curves are painted in drawing order, each over the earlier ones. For one curve the hidden part
  // is filled first, so that it does not cover the curve's own markers and line.
  pl::for_each_curve([](int k) {
    if (k < 1 || k > lp::nb_patterns + lp::extra_pattern || !lp::trace_pattern(k)) return;
    // Loads the pl::cur_ values of this curve, which the pen, colour, marker and style steps below
    // all read.
    pl::get_plot_features(k);
    if (!pl::hidden_part_off) gestion_parties_cachees_ps(k);
    pen_width_line();
    couleur_ps(pl::cur_color);
    const int n = lp::nombre_de_points(k);
    if (pl::cur_marker_size > 1.0e-6f) {
      // An arc is joined by a line to any current point, so the path is emptied before the circle
      // markers are drawn.
      put("newpath");
      for (int i = 1; i <= n; ++i)
        if (!skipped_point(i, k) && page_point(i, k)) trace_symbole_ps(pl::cur_marker, pl::cur_marker_size, pl::cur_style);
      put("stroke");
    }
    if (pl::cur_style == pl::continuous) {
      // Excluded and out-of-frame points are passed over without a new moveto, so the line runs
      // straight from the last usable point to the next one.
      bool first = true;
      for (int i = 1; i <= n; ++i) {
        if (skipped_point(i, k) || !page_point(i, k)) continue;
        if (first)
          positionnement_ps(pl::xpix, pl::ypix);
        else
          ligne_ps(pl::xpix, pl::ypix);
        first = false;
      }
      put("stroke");
    } else if (pl::cur_style == pl::histogram) {
      // One vertical line per point, from the curve down to the bottom of the frame.
      for (int i = 1; i <= n; ++i) {
        if (skipped_point(i, k) || !page_point(i, k)) continue;
        positionnement_ps(pl::xpix, pl::ypix);
        ligne_ps(pl::xpix, ps_frame_bottom);
      }
      put("stroke");
    } else if (pl::cur_style == pl::filled_area) {
      gestion_parties_cachees_ps(k);
    }
  });
  if (!pl::error_bars_on || !lp::sigma.allocated()) return;
  // The bars take the pen width and colour of the last curve drawn; without a sigma per curve only
  // the last curve gets them, from the first column of sigmas.
  const bool all_sigmas = lp::sigma_arrays;
  // Starting at ipat_last makes the loop below run for that single curve; this is why it does not
  // use for_each_curve.
  const int first = all_sigmas ? pl::ipat_first : pl::ipat_last;
  for (int k = first; pl::ipat_step > 0 ? k <= pl::ipat_last : k >= pl::ipat_last; k += pl::ipat_step) {
    const int c = all_sigmas ? k : 1;
    // Passes over curves that are out of range, not traced or read without sigmas, and those whose
    // column lies beyond the sigma array.
    if (k < 1 || k > lp::nb_patterns + lp::extra_pattern || !lp::trace_pattern(k) || lp::sigma_read(k) == 0 ||
        c > lp::sigma.ubound(2))
      continue;
    pen_width_line();
    // The number of points is limited to the rows of the sigma array, which may be shorter than
    // the curve.
    for (int i = 1; i <= std::min(lp::nombre_de_points(k), lp::sigma.ubound(1)); ++i) {
      if (skipped_point(i, k) || !page_point(i, k)) continue;
      // The half height of the bar in points: a converted sigma of 5 with a ps_y_scale of 2 draws
      // 10 points above and 10 below the point, with caps 4 points wide.
      const float x = pl::xpix, y = pl::ypix,
                  h = lp::sigma_in_y_scale(lp::sigma(i, c), lp::Y(i, k), lp::X(i, k)) * ps_y_scale;
      positionnement_ps(x, y - h);
      ligne_ps(x, y + h);
      positionnement_ps(x - 2.0f, y + h);
      ligne_ps(x + 2.0f, y + h);
      positionnement_ps(x - 2.0f, y - h);
      ligne_ps(x + 2.0f, y - h);
    }
  }
  put("stroke");
}

void trace_zero_difference_ps() {
  if (pl::diff_first_point == 0 || lp::nb_patterns < 3) return;
  couleur_ps(lp::PRF_pattern_features(3).color);
  put("1 setlinewidth");
  // Page height of the value -diff_shift, where a zero difference lies. With a shift of 150, an
  // axis minimum of -200, a scale of 0.5 and the frame bottom at 100, the line is at 125.
  const float y = ps_frame_bottom - (pl::diff_shift + lg::y_axis_min) * ps_y_scale;
  const float x1 = (static_cast<float>(lp::X(pl::diff_first_point, 3)) - lg::x_axis_min) * ps_x_scale + ps_frame_left;
  const float x2 = (static_cast<float>(lp::X(pl::diff_last_point, 3)) - lg::x_axis_min) * ps_x_scale + ps_frame_left;
  positionnement_ps(x1, y);
  ligne_ps(x2, y);
  put("stroke");
}

// ---------------------------------------------------------------- texts

void font_ps(int font) {
  const sk::FontData data = sk::get_font_data(font);
  std::string name = rtrim(data.face);
  if (data.italic) name += "-Italic";
  if (data.bold) name += "-Bold";
  if (data.underline) name += "-Underline";
  if (data.strikeout) name += "-Strikeout";
  verif_ps_font(name);
  def_font_ps(name, static_cast<float>(data.points), 0.75f);
}

void ecrire_texte_ps() {
  const std::string x_legend = rtrim(lp::x_legend_text);
  if (!x_legend.empty()) {
    couleur_ps(lp::x_legend_color);
    positionnement_ps(ps_frame_left + ps_frame_width * lp::x_legend_position.x, ps_frame_bottom - 40.0f);
    // The standard legends are typeset with the Greek letters of the Symbol font.
    const auto pieces = [](std::initializer_list<std::pair<const char*, const char*>> list) {
      // Each piece starts where the previous show left the current point, so the pieces must be
      // written in order with no move between them.
      for (const auto& [font, text] : list) {
        def_font_ps(font, 10.0f, 1.5f);
        ecrire_ps(text, "");
      }
    };
    constexpr const char* italic = "Times-Roman-Symbol-BoldItalic";
    // The test asks whether the standard text begins with the legend, so a shortened "2 Theta"
    // matches too. An empty legend would match as well, which the check above prevents. In the
    // Symbol font the letters q, m and l print as theta, mu and lambda.
    if (std::string("2 Theta (deg.)").rfind(x_legend, 0) == 0) {
      pieces({{italic, "2"}, {"Symbol", "q"}, {"Times-Roman-Symbol", " (\u00b0)"}});
    } else if (std::string("t.o.f. (microsec.)").rfind(x_legend, 0) == 0) {
      pieces({{italic, "t.o.f. ("}, {"Symbol", "m"}, {italic, "sec.)"}});
    } else if (std::string("sinTheta / lambda (\u00c5-1)").rfind(x_legend, 0) == 0) {
      pieces({{italic, "sin"}, {"Symbol", "q"}, {italic, " /"}, {"Symbol", "l"}, {italic, " (\u00c5-1)"}});
    } else {
      font_ps(lp::x_legend_font);
      ecrire_ps(x_legend, "");
    }
  }
  const std::string y_legend = rtrim(lmo_file::y_legend_text);
  if (!y_legend.empty()) {
    couleur_ps(lp::y_legend_color);
    font_ps(lp::y_legend_font);
    const float x = ps_frame_left - (lg::write_y_graduations ? 75.0f : 25.0f);
    positionnement_ps(x, ps_frame_bottom + 0.9f * ps_frame_height - 10.0f * static_cast<float>(y_legend.size()) * 0.5f);
    // The move comes before the rotation because a rotation leaves the current point where it is
    // on the page but changes the meaning of later coordinates. The opposite rotation must follow
    // the text, or everything after it would be turned.
    put("90 rotate");
    ecrire_ps(y_legend, "");
    put("-90 rotate");
  }
  const std::string title = rtrim(lmo_box0::main_legend);
  if (!title.empty()) {
    couleur_ps(lp::title_color);
    font_ps(lp::title_font);
    positionnement_ps(ps_frame_left + 0.5f * ps_frame_width, ps_frame_top + 0.075f * ps_frame_height);
    ecrire_ps(title, "center");
  }
  if (pl::show_file_names) ecrire_noms_fichiers_ps();
  if (read_pcr::reflection_texts_pattern || lp::peak_search_write_2T) ecrire_reflexions_ps();
}

void ecrire_noms_fichiers_ps() {
  font_ps(lp::file_name_font);
  const bool rietveld_mode = lp::current_format >= 101 && lp::current_format <= 106;
  if (rietveld_mode || lmo_file::pmf_loaded) {
    couleur_ps(0);
    positionnement_ps(ps_frame_right - (rietveld_mode ? 110.0f : 150.0f), ps_frame_top - 25.0f);
    std::filesystem::path file = lmo_text::result_file_name();
    if (!rietveld_mode) file.replace_extension();
    ecrire_ps(file.string() + ":", "");
  }
  // Grows only for the curves listed, so skipped ones leave no gap: the first name stands 40
  // points below the top of the frame, the next 50.
  float offset = 0.0f;
  pl::for_each_curve([&](int k) {
    if (k < 1 || k > lp::nb_patterns + lp::extra_pattern || !lp::trace_pattern(k)) return;
    pl::get_plot_features(k);
    couleur_ps(pl::cur_color);
    offset += 10.0f;
    positionnement_ps(ps_frame_right - 100.0f, ps_frame_top - 30.0f - offset);
    ecrire_ps(lmo_text::curve_legend(k), "");
  });
}

void ecrire_reflexions_ps() {
  namespace lf = lmo_file;
  couleur_ps(lp::hkl_indices_color);
  font_ps(lp::hkl_indices_font);
  const int format = lp::current_format;
  const bool profile = format >= 101 && format <= 103;
  // The pattern holding the reflection positions: the file on screen in plot-file mode, 4 for the
  // profile formats 101 to 103, 5 while the peak list is shown, else the one after the files on
  // screen.
  const int r = pl::plot_file_mode           ? lf::num_file_on_screen
                : profile                    ? 4
                : lmo_box::peak_list_shown   ? 5
                                             : lf::nb_files_on_screen + 1;
  if (r < 1 || r > lp::Max_Patterns) return;
  const float lambda = lmo_text::reflexion_wavelength();
  const int n = std::min(lp::nombre_de_points(r), lp::X.extent(1));
  // Gives an empty record for an index beyond the reflection table, so positions without a record
  // can still be handled. It is static because a reference to it is returned.
  const auto record = [](int j) -> const lp::reflection_record& {
    static const lp::reflection_record none;
    return j >= 1 && j <= lp::H_ref.extent(1) ? lp::H_ref(j) : none;
  };
  // Counts the following reflections whose labels were already joined to the current one: if 6 and
  // 7 share the position of 5, skip is 2 and both are passed over.
  int skip = 0;
  for (int j = 1; j <= n; ++j) {
    if (lmo_box::nb_excluded_regions > 0) {
      int flag = 0;
      pl::test_zone_exclue(j, r, flag);
      if (flag != 0) continue;
    }
    if (skip > 0) {
      --skip;
      continue;
    }
    const float xr = lp::X(j, r);
    const float x = (xr - lg::x_axis_min) * ps_x_scale + ps_frame_left;
    const float h = pl::plot_file_mode ? lp::Y(j, r) : lmo_text::profile_height(xr);
    const float y = (h - lg::y_axis_min) * ps_y_scale + ps_frame_bottom;
    if (x < ps_frame_left || x > ps_frame_right) continue;
    const lp::reflection_record& hr = record(j);
    const std::string position = lmo_text::reflexion_position_text(xr, hr.phase, lambda);
    std::string label;
    if (!read_pcr::reflection_texts_pattern) {
      label = position;
    } else {
      label = rtrim(hr.label);
      // The search stops at the first position that differs by 1.0e-5 or more, so only neighbours
      // in the list are joined.
      for (int m = j + 1; m <= n && std::fabs(lp::X(m, r) - xr) < 1.0e-5f; ++m) {
        label += " " + rtrim(record(m).label);
        ++skip;
      }
      if (profile && hr.kvec_index != 0) label += " +k" + std::to_string(hr.kvec_index);
      // Clearing comes before the position is appended, so a phase with its indices switched off
      // can still show its position.
      if (format == 101 && !lmo_text::phase_switch(lp::display_indices, hr.phase)) label.clear();
      if (lp::peak_search_write_2T) label += " " + rtrim(position);
    }
    positionnement_ps(x, y);
    put("90 rotate");
    // An empty label is shown as one blank.
    ecrire_ps(rtrim(label).empty() ? " " : label, "");
    put("-90 rotate");
  }
}

// ---------------------------------------------------------------- export

namespace {

// The name of the export from a command file: the current file's up to its last "." with .EPS.
std::string command_file_name() {
  const std::string current = rtrim(lp::current_file);
  const auto dot = current.rfind('.');
  return dot == std::string::npos ? "lumeo_eps.EPS" : current.substr(0, dot) + ".EPS";
}

// The page box, the frame inside it and the scales from the screen's layout.
void page_layout(float& page_xmin, float& page_xmax, float& page_ymin, float& page_ymax) {
  // Portrait keeps to the upper half of the page, y from 396 to 792; landscape uses the full
  // turned page. The + 0.5f before the casts below rounds to the nearest whole point.
  page_xmin = 0.0f, page_xmax = landscape_on ? 792.0f : 612.0f;
  page_ymin = landscape_on ? 0.0f : 396.0f, page_ymax = landscape_on ? 612.0f : 792.0f;
  const float W = page_xmax - page_xmin, H = page_ymax - page_ymin;
  const float m = lg::write_y_graduations ? 50.0f : 0.0f;
  const int k1 = static_cast<int>(0.7f * W + 0.5f);
  // The width taken by the frame and its margins; half of what remains goes to each side. In
  // portrait with graduations and a frame_width of 0.6, S is about 441.9 and k2 is 85, so the
  // frame runs from 160 to 527.
  const float S = lg::frame_width * static_cast<float>(k1) * 1.4285714f + m + 25.0f;
  const int k2 = static_cast<int>((W - S) * 0.5f + 0.5f);
  ps_frame_left = page_xmin + static_cast<float>(k2) + m + 25.0f;
  ps_frame_right = page_xmax - static_cast<float>(k2);
  ps_frame_width = ps_frame_right - ps_frame_left;
  // In landscape, H = 612 gives a frame 428 points high with margins of 92, from y = 92 to 520.
  ps_frame_height = static_cast<float>(static_cast<int>(0.7f * H + 0.5f));
  const int k4 = static_cast<int>((H - ps_frame_height) * 0.5f + 0.5f);
  ps_frame_bottom = page_ymin + static_cast<float>(k4);
  ps_frame_top = page_ymax - static_cast<float>(k4);
  // Carries the screen's scale over to the page frame: a factor of 0.5 with a frame_width of 0.6
  // and 360 points on the page gives 300 points per axis unit. A frame of zero size gives a zero
  // scale instead of a division by zero.
  ps_x_scale = lg::frame_width != 0.0f ? lg::x_scale_factor / lg::frame_width * ps_frame_width : 0.0f;
  ps_y_scale = lg::frame_height != 0.0f ? lg::y_scale_factor / lg::frame_height * ps_frame_height : 0.0f;
}

void write_document() {
  debut_fichier_ps("0  0  612  792");
  // After the rotation and the shift, a point (x, y) lands at (612 - y, x) on the sheet, so the
  // 792 by 612 drawing fills the upright bounding box.
  if (landscape_on) {
    put("%%landscape orientation");
    put("90 rotate");
    put("0.00 -612.00 translate");
  } else {
    put("%%portrait orientation");
  }
  definition_new_font();
  float page_xmin = 0, page_xmax = 0, page_ymin = 0, page_ymax = 0;
  // Must run before the drawing steps, which read the ps_frame_ and scale values it sets.
  page_layout(page_xmin, page_xmax, page_ymin, page_ymax);
  // The page box filled in the screen colour (its width and height: the half page of a portrait
  // stays inside the bounding box).
  const float page_width = page_xmax - page_xmin, page_height = page_ymax - page_ymin;
  couleur_ps(lp::background_screen_color);
  positionnement_ps(page_xmin, page_ymin);
  pair_line(0.0f, page_height, " rlineto");
  pair_line(page_width, 0.0f, " rlineto");
  pair_line(0.0f, -page_height, " rlineto");
  pair_line(-page_width, 0.0f, " rlineto fill");
  couleur_ps(ls::background_plot_color);
  positionnement_ps(ps_frame_left, ps_frame_bottom);
  pair_line(0.0f, ps_frame_top - ps_frame_bottom, " rlineto");
  pair_line(ps_frame_width, 0.0f, " rlineto");
  pair_line(0.0f, ps_frame_bottom - ps_frame_top, " rlineto");
  pair_line(-ps_frame_width, 0.0f, " rlineto fill");
  // Paint is opaque, so the order decides what shows: backgrounds first, then the curves, then the
  // frame and its tics, which the area fills would otherwise cover, and the texts last.
  plot_ps();
  trace_cadre_ps();
  if (pl::zero_diff_line_on) trace_zero_difference_ps();
  if (pl::single_crystal_prf && !pl::plot_intensity_stl && pl::draw_diagonal) {
    couleur_ps(128);
    put("1 setlinewidth");
    positionnement_ps(ps_frame_left, ps_frame_bottom);
    ligne_ps(ps_frame_right, ps_frame_top);
    put("stroke");
  }
  ecrire_texte_ps();
  put("showpage");
  put("%%EOF");
}

}  // namespace

// Only the first three characters of mode are tested. Cancelling the dialog or giving a blank name
// ends the export before any file is opened.
void create_postscript_file(const std::string& mode) {
  const bool interactive = mode.substr(0, 3) != "CMD";
  std::string name;
  if (interactive) {
    if (!sk::get_save_file_name(name, "Select a file name to save as PostScript file:", lp::last_dir,
                                "PostScript file", "*.PS;*.EPS"))
      return;
    name = rtrim(name);
    if (name.empty()) return;
    name = lmo_export_file::with_extension(name, ".EPS");
    lp::current_file = name;
    lp::last_dir = std::filesystem::path(name).parent_path().string();
  } else {
    name = command_file_name();
  }
  // The stream is handed over by reference for this call, so the output pointer is cleared before
  // the callback ends and cannot outlive it.
  const bool written = lmo_export_file::write_file(name, [](std::ostream& out) {
    set_output(&out);
    write_document();
    set_output(nullptr);
  });
  if (!written) return;
  lumeo_outside::ps_file_name = name;
  // An export from a command file stops here, with no message box, log entry or viewer.
  if (!interactive) return;
  // The box names the file without its folder, the log the whole path.
  macros::show_message("PostScript " + std::filesystem::path(name).filename().string() + " file has been created",
                       "Lumeo message:", false);
  if (lp::write_log_file) {
    menu_module::write_log_file(" ");
    menu_module::write_log_file(" > Save current plot as a PostScript file: " + name);
  }
  lumeo_outside::launch_appli("PS");
}

}  // namespace lmo_ps
