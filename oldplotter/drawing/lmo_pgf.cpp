// The reader of lumeo's plot graphic files.
#include "lmo_pgf.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_lines.h"
#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_lmo.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lmo_text.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "runtime_format.h"
#include "macros.h"
#include "read_pcr.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <vector>

namespace lmo_pgf {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;
namespace lf = lmo_file;
namespace rf = runtime_format;

namespace {

// The 2theta legend as the file writes it: "2q" for the Symbol typeface, and the degree sign.
const std::string two_theta_legend = "2q (°)";

// The kinds of data block: points, points with their sigmas, points with a comment or a text.
enum block_kind { points_only, with_sigmas, with_comments, with_texts };

// What one PATTERN section of the file gives, kept aside until the whole file has been read. The
// points count stays at -1 until a NUMBER OF POINTS line is met, and data turns true only once the
// full block of points was read; a plot is refused when a pattern lacks its data, while a template
// needs none.
struct pattern_read {
  std::string file_name, title;
  int format = 0;
  int points = -1;
  // A pattern that lacks some of its MARKER, SIZE, RGBCOLOR, STYLE or PEN WIDTH lines keeps these
  // values for them.
  lp::style_record style{0, 0, 0.0f, 1, 1};
  std::vector<double> x, y, s;
  // The labels of the reflections of a comment or text block, point by point.
  std::vector<std::string> labels;
  block_kind kind = points_only;
  bool data = false;
};

// The plot as the file describes it, filled line by line by lecture_fichier_pgf. Legends, ranges
// and patterns wait here instead of going to the global store at once, so that a file cut short or
// badly written part way leaves the plot on screen as it was.
struct plot_read {
  std::string main_legend, x_legend, y_legend;
  bool has_main = false, has_x = false, has_y = false;
  std::string y_scale;
  // The folder of the last FILE_NAME line, which the FILE NAME lines of the patterns name theirs in.
  std::string directory;
  // The limits start the wrong way round on purpose: a minimum above its maximum means that the
  // file gave no range, and the extrema of the data are used instead.
  float xmin = 1.0f, xmax = 0.0f, ymin = 1.0f, ymax = 0.0f;
  std::vector<pattern_read> patterns;
  // The other settings met, applied once the whole file has been read.
  std::vector<std::function<void()>> settings;
};

// The line without its leading "#" and ">" characters, left-adjusted.
std::string stripped(std::string line) {
  // Header lines count for their first 132 characters, leading "#" included. The point lines of a
  // data block do not pass through here, so their labels are not held to this length.
  if (line.size() > 132) line.resize(132);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Two passes are needed because the pattern headers carry both marks: "# >>>>>>>> PATTERN #:
  // 1" loses "# " first, then ">>>>>>>> ", and begins with its keyword. A lone "#" becomes empty,
  // which the reader skips.
  std::size_t i = 0;
  while (i < line.size() && (line[i] == '#' || line[i] == ' ')) ++i;
  while (i < line.size() && (line[i] == '>' || line[i] == ' ')) ++i;
  return line.substr(i);
}

// The text after the first colon, so that later colons stay part of the value. A line without a
// colon is returned whole, and reading numbers from it then fails at its keyword.
std::string value_of(const std::string& line) {
  const auto colon = line.find(':');
  return macros::trimmed(macros::left_adjusted(colon == std::string::npos ? line : line.substr(colon + 1)));
}

// Matches a prefix, case included. Several keywords begin with another one ("X LEGEND" and "X
// LEGEND COLOR"), so the order in which callers test them matters.
bool starts(const std::string& line, const char* keyword) { return line.rfind(keyword, 0) == 0; }

// The Y legend that the file's Y scale wraps ("SQRT[...]", "log[...]"), as it was before the scale.
std::string unscaled_legend(const std::string& legend, const std::string& scale) {
  // The scale is the lower-case word kept by the reader. With "sqrt", "SQRT[Intensity]" gives
  // "Intensity"; with "linear" or no scale the head is empty and the legend is returned untouched,
  // as is one without the closing bracket.
  const std::string head = scale == "sqrt" ? "SQRT[" : scale == "log" ? "log[" : "";
  if (head.empty() || legend.size() <= head.size() || legend.compare(0, head.size(), head) != 0 || legend.back() != ']')
    return legend;
  return legend.substr(head.size(), legend.size() - head.size() - 1);
}

// What a settings line of the file does: handled, an error, the change to make, the number of
// excluded-region lines that follow.
struct setting_line {
  // The fields combine: handled without apply is a line recognised but left without effect, while
  // apply without handled is a range line, whose graduations are set here and whose limits the
  // caller still has to read.
  bool handled = false;
  std::string error;
  std::function<void()> apply;
  int regions = 0;
};

// An error counts as handled, so that the caller reaches the branch that reports it.
setting_line failed(const std::string& error) {
  setting_line s;
  s.handled = true, s.error = error;
  return s;
}

}  // namespace

// Pointers to the live colour settings, in the same order as colour_keywords and colour_labels:
// the reader and the writer pair the three lists by index, so an entry added or moved in one must
// be in the others too.
std::array<int*, 9> plot_colours() {
  return {&lp::title_color,
          &lp::x_legend_color,
          &lp::y_legend_color,
          &lp::x_graduations_color,
          &lp::y_graduations_color,
          &lp::background_screen_color,
          &lumeo_settings::background_text_color,
          &lumeo_settings::background_plot_color,
          &lumeo_settings::plot_frame_color};
}

namespace {

std::array<int*, 9> colour_settings() { return plot_colours(); }

// Tested before the font keywords, since "X LEGEND COLOR" also begins with the font keyword "X
// LEGEND".
const std::array<const char*, 9> colour_keywords = {
    "MAIN TITLE COLOR",        "X LEGEND COLOR",        "Y LEGEND COLOR",        "X GRADUATIONS COLOR",
    "Y GRADUATIONS COLOR",     "BACKGROUND SCREEN COLOR", "BACKGROUND TEXT COLOR", "BACKGROUND PLOT COLOR",
    "PLOT FRAME COLOR"};
const std::array<const char*, 9> colour_labels = {
    "# MAIN TITLE COLOR       :  ", "# X LEGEND COLOR         :  ", "# Y LEGEND COLOR         :  ",
    "# X GRADUATIONS COLOR    :  ", "# Y GRADUATIONS COLOR    :  ", "# BACKGROUND SCREEN COLOR:  ",
    "# BACKGROUND TEXT COLOR  :  ", "# BACKGROUND PLOT COLOR  :  ", "# PLOT FRAME COLOR       :  "};

// Same order as position_keywords here and as position_labels in write_plot; the index is the only
// link between them.
std::array<lp::position_record*, 4> position_settings() {
  return {&lp::x_legend_position, &lp::y_legend_position, &lp::title_position, &lp::file_names_position};
}
const std::array<const char*, 4> position_keywords = {
    "X LEGEND POSITION AND ROTATION", "Y LEGEND POSITION AND ROTATION", "MAIN LEGEND POSITION AND ROTATION",
    "FILENAME POSITION AND ROTATION"};

// Takes numbers up to the first thing that is not one, so the size of the result tells how many
// were usable: "1 1 0 1" gives four, a text such as "RGB(" gives none.
std::vector<float> reals_of(const std::string& value) {
  std::vector<float> v;
  std::istringstream in(value);
  for (float x = 0.0f; in >> x;) v.push_back(x);
  return v;
}

// Recognises the settings that are not part of a pattern and returns the change as a function
// instead of making it, since the file may still prove unreadable further on. The order of the
// tests counts: positions and colours come before the fonts, whose shorter keywords would match
// them as well. in_pattern tells that a PATTERN line has been met. An unknown line comes back
// neither handled nor with a change.
setting_line setting_of(const std::string& line, const std::string& value, bool in_pattern) {
  setting_line s;
  s.handled = true;
  const std::vector<float> v = reals_of(value);
  // A switch is on when its number truncates to 1; a missing one counts as off. The numbers are
  // captured by copy because the functions that use this run long after setting_of has returned.
  const auto flag = [v](std::size_t k) { return k < v.size() && static_cast<int>(v[k]) == 1; };
  for (std::size_t k = 0; k < position_keywords.size(); ++k)
    if (starts(line, position_keywords[k])) {
      // The three values are x, y and the angle, in the order write_plot writes them.
      if (v.size() < 3) return failed("Error reading a legend position");
      s.apply = [k, v] { *position_settings()[k] = {v[0], v[1], v[2]}; };
      return s;
    }
  if (starts(line, "XMIN XMAX") || starts(line, "YMIN YMAX")) {
    // The graduations and their switches; the range itself is the plot's.
    const bool x = line[0] == 'X';
    // The long forms hold the two limits, the first and last graduation, two automatic switches
    // and, as a seventh number, the extra minor tics. With another count nothing is set here, but
    // the caller still reads the two limits.
    if (v.size() != 6 && v.size() != 7) return {};
    s.handled = false;  // the range is read with the patterns' extrema
    s.apply = [x, v, extra = v.size() == 7 && static_cast<int>(v[6]) == 1, seven = v.size() == 7] {
      (x ? lz::first_x_graduation : lz::first_y_graduation) = v[2];
      (x ? lz::last_x_graduation : lz::last_y_graduation) = v[3];
      (x ? lz::first_x_graduation_auto : lz::first_y_graduation_auto) = static_cast<int>(v[4]) == 1;
      (x ? lz::last_x_graduation_auto : lz::last_y_graduation_auto) = static_cast<int>(v[5]) == 1;
      // The six-number form says nothing of the extra minor tics, which then keep their present
      // setting.
      if (seven) (x ? lz::extra_x_minor_tics : lz::extra_y_minor_tics) = extra;
    };
    return s;
  }
  if (starts(line, "NUMBER OF EXCLUDED REGIONS")) {
    if (v.empty() || v[0] < 0) return failed("Error reading the number of excluded regions");
    s.regions = static_cast<int>(v[0]);
    // With a count of zero no region lines follow to install new regions, so the clearing is done
    // here. For a positive count the caller reads the lines and sets the number itself.
    if (s.regions == 0) s.apply = [] { lmo_box::nb_excluded_regions = 0; };
    return s;
  }
  if (starts(line, "X AND Y GRADUATIONS")) {
    // Another count of numbers makes the line recognised but without effect, not an error.
    if (v.size() != 2 && v.size() != 4) return s;
    s.apply = [v] {
      lz::x_major_intervals = static_cast<int>(v[0]), lz::y_major_intervals = static_cast<int>(v[1]);
      // The two-number form has no minor intervals, taken as 0. A major count of 0 stands for
      // automatic graduations, as write_plot writes it: "0 5 2 2" turns X automatic and asks for 5
      // major intervals on Y, with 2 minor ones on each axis.
      lz::x_minor_intervals = v.size() == 4 ? static_cast<int>(v[2]) : 0;
      lz::y_minor_intervals = v.size() == 4 ? static_cast<int>(v[3]) : 0;
      lz::auto_x_graduations = lz::x_major_intervals == 0, lz::auto_y_graduations = lz::y_major_intervals == 0;
    };
    return s;
  }
  if (starts(line, "WRITE TEXT")) {
    if (v.size() < 4) return failed("Error reading the texts written");
    // The copy of flag carries its own numbers, so this can run after setting_of has ended.
    s.apply = [=] {
      lmo_grad::write_x_graduations = flag(0), lmo_grad::write_y_graduations = flag(1);
      lumeo_settings::write_Y_negative_graduations = flag(2);
      lmo_plot::show_file_names = flag(3);
    };
    return s;
  }
  if (starts(line, "GRID")) {
    if (v.size() < 2) return failed("Error reading the grid");
    s.apply = [=] { lmo_grad::x_grid = flag(0), lmo_grad::y_grid = flag(1); };
    return s;
  }
  if (starts(line, "FRAME FEATURES")) {
    // The first number is the frame width; the features follow in a short form of five or a full
    // form of nine. The width alone is accepted too and leaves the present features as the
    // starting point.
    if (v.size() != 1 && v.size() != 6 && v.size() != 10) return failed("Error reading the frame");
    s.apply = [v] {
      auto& f = lumeo_settings::frame_features;
      const auto i = [&](std::size_t k) { return static_cast<int>(v[k]); };
      // In the short form the last four numbers each serve two neighbouring features: "0.70 3 3 1
      // 4 3" becomes 3, 3 3, 1 1, 4 4, 3 3.
      if (v.size() == 6) f = {i(1), i(2), i(2), i(3), i(3), i(4), i(4), i(5), i(5)};
      if (v.size() == 10) f = {i(1), i(2), i(3), i(4), i(5), i(6), i(7), i(8), i(9)};
      static constexpr std::array<int, 9> defaults = {3, 3, 3, 1, 1, 4, 4, 3, 3};
      // Each feature outside 0 to 9 is replaced by its own default, the others being kept. The
      // check also runs when the line gave the width alone.
      for (int k = 0; k < 9; ++k)
        if (f[k] < 0 || f[k] > 9) f[k] = defaults[k];
      // A width outside 0.2 to 0.8 becomes 0.7. The frame is centred on 0.5, so that 0.7 puts its
      // sides at 0.15 and 0.85; both sides have to be worked out again whenever the width changes.
      lp::frame_width = v[0] > 0.8f || v[0] < 0.2f ? 0.7f : v[0];
      lmo_grad::frame_left = 0.5f - 0.5f * lp::frame_width, lmo_grad::frame_right = 0.5f + 0.5f * lp::frame_width;
    };
    return s;
  }
  if (starts(line, "DRAW ERROR BARRS")) {
    // A value that does not begin with Y or y, an empty one included, turns the error bars off.
    const bool on = !value.empty() && (value[0] == 'Y' || value[0] == 'y');
    s.apply = [on] { lmo_plot::error_bars_on = on; };
    return s;
  }
  for (std::size_t k = 0; k < colour_keywords.size(); ++k)
    if (starts(line, colour_keywords[k])) {
      int colour = 0, decoded = 0;
      // A colour comes either as "RGB(...)", where a failed decoding stops the reading of the
      // file, or as a plain number, where a failure just leaves the present colour.
      if (value.rfind("RGB(", 0) == 0) {
        macros::decode_rgb_color(value, colour, decoded);
        if (decoded == 0) return failed("Error reading a colour");
      } else if (runtime_format::read_list(value, colour) != 0) {
        return s;
      }
      s.apply = [k, colour] { *colour_settings()[k] = colour; };
      return s;
    }
  // The font lines: the file name's before the first pattern (after it, FILE NAME is a pattern's).
  static const std::array<std::pair<const char*, int*>, 8> fonts = {
      std::pair{"MAIN TITLE", &lp::title_font},         {"X LEGEND", &lp::x_legend_font},
      {"Y LEGEND", &lp::y_legend_font},                  {"X GRADUATIONS", &lp::x_graduations_font},
      {"Y GRADUATIONS", &lp::y_graduations_font},        {"(hkl) INDICES", &lp::hkl_indices_font},
      {"DIALOG BOXES", &lp::dialog_font},                {"FILE NAME", &lp::file_name_font}};
  for (const auto& [keyword, font] : fonts) {
    // Once a pattern has begun, FILE NAME gives the pattern's file, so the font entry of the same
    // name is passed over and the line goes back unhandled.
    if (!starts(line, keyword) || (in_pattern && std::string(keyword) == "FILE NAME")) continue;
    // The legend texts begin like the legend fonts. Leaving the loop returns the line unhandled,
    // and lecture_fichier_pgf then reads it as a text.
    if (starts(line, "X LEGEND TEXT") || starts(line, "Y LEGEND TEXT")) break;
    // The keyword is turned into plain switches and the font pointer is copied now, because the
    // function outlives the loop variables it is made from.
    s.apply = [line, font = font, hkl = std::string(keyword) == "(hkl) INDICES",
               dialog = std::string(keyword) == "DIALOG BOXES", x_legend = std::string(keyword) == "X LEGEND"] {
      // The face has to be noted before read_font_params changes the font; it is what the X legend
      // gets back when the file names Symbol, while size, italic, underline, strikeout and bold
      // come from the file.
      const std::string face = second_kit::get_font_data(*font).face;
      lumeo_settings::read_font_params(line, *font);
      // The writer names the Symbol typeface for the 2theta legend, which this plotter writes
      // with its own Greek letter: the legend keeps its typeface.
      const second_kit::FontData read = second_kit::get_font_data(*font);
      if (x_legend && read.face == "Symbol")
        *font = second_kit::select_font(face, read.points, read.italic, read.underline, read.strikeout, read.bold);
      if (hkl) lp::hkl_indices_angle = 90.0f;
      if (dialog) lumeo_settings::font_for_dialog_box();
    };
    return s;
  }
  return {};
}

}  // namespace

// Reads a plot file, or a template when kind begins with "TPL", in two stages. The first goes
// through the lines and collects everything in a plot_read; the second, reached after END OF FILE,
// runs the collected settings and fills the store. A template stops after the styles and legends.
// On failure a message is shown and the result is false.
bool lecture_fichier_pgf(const std::string& kind) {
  const bool template_mode = kind.substr(0, 3) == "TPL";
  const std::string name = macros::trimmed(template_mode ? tpl_file_name : lmo_file::data_file_name);
  std::ifstream in(name);
  if (!in) {
    macros::show_message("! Unable to open the " + name + " file !", "Lumeo message:");
    return false;
  }
  plot_read plot;
  int line_number = 0;
  // Adds the file name and the line reached to the message. It returns false so that a caller can
  // report and leave in one statement, which requires line_number to be raised at each place that
  // reads a line.
  const auto fail = [&](const std::string& what) {
    macros::show_message("! " + what + " (" + name + ", line " + std::to_string(line_number) + ") !",
                         "Lumeo message: " + name);
    return false;
  };
  // The failures whose texts the file's readers share, said as they stand.
  const auto refuse = [&](const std::string& text) {
    macros::show_message(text, "Lumeo message: " + name);
    return false;
  };
  // Null before the first PATTERN line. The pointer is asked for again on each line because adding
  // a pattern can move the vector's elements.
  const auto current = [&]() -> pattern_read* { return plot.patterns.empty() ? nullptr : &plot.patterns.back(); };
  bool ended = false;
  // The test of ended comes before the read, so nothing after the END OF FILE line is looked at.
  for (std::string raw; !ended && std::getline(in, raw);) {
    ++line_number;
    const std::string line = stripped(raw);
    if (line.empty()) continue;
    const std::string value = value_of(line);
    std::istringstream numbers(value);
    const setting_line setting = setting_of(line, value, !plot.patterns.empty());
    // This is for the range lines, which come back with a change but unhandled: their graduations
    // are queued here, and the XMIN or YMIN branch below then reads the limits from the same line.
    if (!setting.handled && setting.apply) plot.settings.push_back(setting.apply);
    if (starts(line, "END OF FILE")) {
      ended = true;
    } else if (setting.handled) {
      if (!setting.error.empty()) return fail(setting.error);
      if (setting.apply) plot.settings.push_back(setting.apply);
      if (setting.regions > 0) {
        // The regions follow, one a line: "EXCLUDED REGION k: min max".
        std::vector<std::pair<float, float>> regions;
        // Exactly as many lines as announced are taken from the stream, so the region lines have
        // to follow the count directly. Their keyword is not checked; two numbers after the colon
        // are enough.
        for (int k = 0; k < setting.regions; ++k) {
          std::string region;
          if (!std::getline(in, region)) return fail("Missing excluded regions");
          ++line_number;
          std::istringstream bounds(value_of(stripped(region)));
          float low = 0.0f, high = 0.0f;
          if (!(bounds >> low >> high)) return fail("Error reading an excluded region");
          regions.emplace_back(low, high);
        }
        plot.settings.push_back([regions] {
          // Regions beyond the capacity of the arrays are dropped, and the number set is the
          // number stored. The store counts from 1, the vector from 0.
          const int n = std::min(static_cast<int>(regions.size()), lp::angle_min_zone_exclue.extent(1));
          for (int k = 1; k <= n; ++k)
            lp::angle_min_zone_exclue(k) = regions[k - 1].first, lp::angle_max_zone_exclue(k) = regions[k - 1].second;
          lmo_box::nb_excluded_regions = n;
        });
      }
    } else if (starts(line, "Y SCALE")) {
      // Lowered so that the writer's "LINEAR" matches "linear". A value that begins with none of
      // the three known words leaves y_scale empty, and the plot's present scale is then kept.
      std::string scale = value;
      for (char& ch : scale) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (const char* known : {"linear", "log", "sqrt"})
        if (scale.rfind(known, 0) == 0) plot.y_scale = known;
    } else if (starts(line, "MAIN LEGEND TEXT")) {
      plot.main_legend = macros::utf8_text(value), plot.has_main = true;
    } else if (starts(line, "X LEGEND TEXT")) {
      // The 2theta legend, written for a Symbol typeface, is this plotter's own 2theta legend again.
      plot.x_legend = macros::utf8_text(value) == macros::utf8_text(two_theta_legend) ? lp::axis_titles[0]
                                                                                     : macros::utf8_text(value);
      plot.has_x = true;
    } else if (starts(line, "Y LEGEND TEXT")) {
      plot.y_legend = macros::utf8_text(value), plot.has_y = true;
    } else if (starts(line, "XMIN XMAX") || starts(line, "YMIN YMAX")) {
      float a = 0.0f, b = 0.0f;
      if (!(numbers >> a >> b)) return fail("Error reading the plotted range");
      (line[0] == 'X' ? plot.xmin : plot.ymin) = a;
      (line[0] == 'X' ? plot.xmax : plot.ymax) = b;
    } else if (starts(line, "NUMBER OF PATTERNS")) {
      // The announced number is just checked against the limit. The patterns are counted by their
      // PATTERN lines, which is why the same limit is tested again there.
      int count = 0;
      if (!(numbers >> count) || count > lp::Max_Patterns)
        return fail("Increase Max_Patterns to plot all the data files");
    } else if (starts(line, "PATTERN")) {
      if (static_cast<int>(plot.patterns.size()) >= lp::Max_Patterns)
        return fail("Increase Max_Patterns to plot all the data files");
      plot.patterns.emplace_back();
    } else if (starts(line, "FILE_NAME") || starts(line, "FILE NAME") || starts(line, "TITLE") ||
               starts(line, "NUMBER OF POINTS") || starts(line, "FORMAT") || starts(line, "MARKER") ||
               starts(line, "SIZE") || starts(line, "RGBCOLOR") || starts(line, "STYLE") || starts(line, "PEN WIDTH") ||
               starts(line, "DATA:")) {
      // These lines belong to the pattern opened last, so one met before any PATTERN line cannot
      // be placed and ends the reading.
      pattern_read* p = current();
      if (!p) return refuse("PATTERN NUMBER NOT DEFINED !");
      if (starts(line, "FILE_NAME")) {
        std::istringstream(value) >> p->file_name;
        std::string file;
        macros::get_name_directory(p->file_name, file, plot.directory);
      } else if (starts(line, "FILE NAME")) {
        // A pattern's file named in the folder of the plot's files.
        std::string file;
        std::istringstream(value) >> file;
        // Uses the folder noted from the latest FILE_NAME line, which therefore has to come
        // earlier in the file; without one the name stands alone.
        p->file_name = macros::trimmed(plot.directory) + file;
      } else if (starts(line, "FORMAT")) {
        if (!(numbers >> p->format)) return fail("Error reading the format number");
      } else if (starts(line, "TITLE")) {
        p->title = value;
      } else if (starts(line, "NUMBER OF POINTS")) {
        if (!(numbers >> p->points)) return fail("Error reading the number of points");
        if (p->points <= 0) {
          macros::show_message("! NUMBER OF POINTS = 0 !", "Lumeo message:");
          return false;
        }
        // Refused here, before the block is read, because the points are later copied to arrays
        // indexed up to this count.
        if (p->points > lp::Max_Points) return fail("Increase Max_Points to plot all the data points");
      } else if (starts(line, "MARKER")) {
        if (!(numbers >> p->style.marker)) return fail("Error reading the marker");
      } else if (starts(line, "SIZE")) {
        if (!(numbers >> p->style.size)) return fail("Error reading the marker size");
      } else if (starts(line, "RGBCOLOR")) {
        int flag = 0;
        macros::decode_rgb_color(value, p->style.color, flag);
        if (flag != 1) return fail("Error reading the colour");
      } else if (starts(line, "STYLE")) {
        if (!(numbers >> p->style.style)) return fail("Error reading the line style");
      } else if (starts(line, "PEN WIDTH")) {
        if (!(numbers >> p->style.pen_width)) return fail("Error reading the pen width");
      } else {
        // The block has no end mark: its length is the count given earlier, so NUMBER OF POINTS
        // must come before DATA within the pattern.
        if (p->points <= 0) return refuse("NUMBER OF POINTS NOT DEFINED !");
        // The longer headers are tested by prefix, and one that fits none of them is read as plain
        // X and Y. The writer's "DATA: X Y COMMENT" matches through "COMM".
        p->kind = starts(line, "DATA: X Y SIGY")   ? with_sigmas
                  : starts(line, "DATA: X Y COMM") ? with_comments
                  : starts(line, "DATA: X Y TEXT") ? with_texts
                                                   : points_only;
        // Both kinds fill the reflection list with their labels. They differ later, when the texts
        // are stored: a TEXT block has them shown, a COMMENT block does not.
        const bool texts = p->kind == with_comments || p->kind == with_texts;
        if (texts && p->points > lp::Max_Refl) {
          // The reflection list holds Max_Refl texts: the lines beyond are not points of the block.
          p->points = lp::Max_Refl;
          macros::show_message("! Increase MaxRefl and MaxPoints in \"Lumeo.set\" to plot all data points !",
                               "Lumeo message:", false);
        }
        // A second DATA block in the same pattern replaces the first instead of adding to it.
        p->x.clear(), p->y.clear(), p->s.clear(), p->labels.clear();
        for (int j = 0; j < p->points; ++j) {
          std::string point;
          // Point lines are read straight from the stream, without the stripping of header lines.
          // The message gives the points read so far: a block of 100 that ends after 40 says "40
          // of 100 read".
          if (!std::getline(in, point)) return fail("Missing data points: " + std::to_string(j) + " of " +
                                                    std::to_string(p->points) + " read");
          ++line_number;
          if (!point.empty() && point.back() == '\r') point.pop_back();
          std::istringstream fields(point);
          double x = 0.0, y = 0.0, s = 0.0;
          // The third number is required in a SIGY block alone; elsewhere s stays 0, which keeps
          // the three vectors of equal length.
          if (!(fields >> x >> y) || (p->kind == with_sigmas && !(fields >> s)) || !lp::real_value(x) ||
              !lp::real_value(y) || !lp::real_value(s))
            return fail("Error reading X and Y data");
          p->x.push_back(x), p->y.push_back(y), p->s.push_back(s);
          // The label: the text after the two numbers.
          if (texts) {
            // Continues on the same stream, so it takes what follows Y on the line, spaces
            // included. The labels stay in step with the points, an empty one counting as well.
            std::string label;
            std::getline(fields, label);
            p->labels.push_back(macros::trimmed(macros::left_adjusted(label)).substr(0, 256));
          }
        }
        p->data = true;
      }
    }
  }
  // The last line proves that the file is complete. A file cut after a whole block would otherwise
  // pass for a plot with fewer patterns.
  if (!ended) return fail("END OF FILE line missing");
  if (plot.patterns.empty()) return fail("No pattern in the file");
  // The changes run in the order of the file, so a later line for the same setting wins. The
  // legend fonts are handled after them because font lines are among these changes.
  for (const auto& apply : plot.settings) apply();
  lmo_lmo::turn_legend_fonts();
  if (template_mode) {
    // A template gives the styles of the curves of a result file, and its legends.
    for (std::size_t k = 0; k < plot.patterns.size() && static_cast<int>(k) < lp::PRF_pattern_features.extent(1); ++k)
      lp::PRF_pattern_features(static_cast<int>(k) + 1) = plot.patterns[k].style;
    if (plot.has_main) lmo_box0::main_legend = plot.main_legend;
    if (plot.has_y) lmo_file::y_legend_text = unscaled_legend(plot.y_legend, plot.y_scale);
    return true;
  }
  // Checked for every pattern before the store is emptied, so that the patterns on screen are not
  // lost to a file that cannot replace them.
  for (const pattern_read& p : plot.patterns)
    if (!p.data) return fail("A pattern without data points");

  // Everything was read: the store takes the plot. The reflections of a reflections file go with
  // the patterns replaced; those of the file's text blocks take their place.
  lp::nb_patterns = lp::extra_pattern = 0;
  read_pcr::refl_file_loaded = read_pcr::reflection_marks_pattern = false;
  // The display of reflection texts is turned off when the old texts came from a plot file or when
  // the new file brings its own; otherwise the present choice stays. The old hkl_texts_loaded is
  // needed for this test, so it is cleared afterwards.
  if (read_pcr::hkl_texts_loaded || std::any_of(plot.patterns.begin(), plot.patterns.end(), [](const pattern_read& p) {
        return p.kind == with_comments || p.kind == with_texts;
      }))
    read_pcr::reflection_texts_pattern = false;
  read_pcr::hkl_texts_loaded = false, read_pcr::hkl_pattern = 0;
  // Seeds near the limits of a float, so that the first point replaces all four.
  float xmin = 3.4e38f, xmax = -3.4e38f, ymin = 3.4e38f, ymax = -3.4e38f;
  for (const pattern_read& p : plot.patterns) {
    // Patterns and points are numbered from 1 in the store and from 0 in the vectors, hence the j
    // + 1 below.
    const int k = ++lp::nb_patterns;
    lp::data_file_features(k).file_name = p.file_name;
    std::string short_name, directory;
    macros::get_name_directory(p.file_name, short_name, directory);
    lp::data_file_features(k).short_name = short_name;
    lp::data_file_features(k).title = p.title;
    lp::data_file_features(k).format_number = p.format;
    lp::pattern_features(k) = p.style;
    lp::nombre_de_points(k) = p.points;
    lp::trace_pattern(k) = 1;
    for (int j = 0; j < p.points; ++j) {
      lp::X(j + 1, k) = p.x[j], lp::Y(j + 1, k) = p.y[j];
      // The sigma array may be absent or smaller than the point arrays; sigmas that do not fit in
      // it are left out while X and Y are still stored.
      if (p.kind == with_sigmas && lp::sigma.allocated() && j + 1 <= lp::sigma.ubound(1) && k <= lp::sigma.ubound(2))
        lp::sigma(j + 1, k) = p.s[j];
      const float x = static_cast<float>(p.x[j]), y = static_cast<float>(p.y[j]);
      xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    // Written for the patterns without sigmas too, so that a mark left by an earlier plot in the
    // same place does not survive.
    if (lp::sigma_read.allocated() && k <= lp::sigma_read.ubound(1))
      lp::sigma_read(k) = p.kind == with_sigmas ? 1 : 0;
    if (p.kind == with_comments || p.kind == with_texts) {
      // Room is asked for before the labels are written, and the loop still stops at the size the
      // list really has. Each record is replaced whole, so nothing but the label remains of an
      // earlier reflection. The plot has a single list: with several text blocks, the last one is
      // written over the others and gives hkl_pattern.
      lf::verif_allocate_reflexions(p.points);
      for (int j = 1; j <= std::min(p.points, lp::H_ref.extent(1)); ++j) lp::H_ref(j) = {.label = p.labels[j - 1]};
      read_pcr::hkl_pattern = k, read_pcr::hkl_texts_loaded = true;
      read_pcr::reflection_texts_pattern = p.kind == with_texts;
    }
  }
  lmo_plot::user_markers = lmo_plot::user_colors = lmo_plot::user_styles = lmo_plot::user_pen_widths = true;
  if (!plot.y_scale.empty()) {
    // Exactly one of these three becomes true, since y_scale holds one of the three known words
    // here. The fourth scale is turned off with them, as the file has no word for it.
    lp::y_linear = plot.y_scale == "linear", lp::y_log = plot.y_scale == "log", lp::y_sqrt = plot.y_scale == "sqrt";
    lp::y_q2 = false;
  }
  if (plot.has_main) lmo_box0::main_legend = plot.main_legend;
  if (plot.has_x) lp::x_legend_text = plot.x_legend;
  // The Y legend is written as its scale shows it: shown so again, and without the scale's wrapping
  // on the linear scale.
  if (plot.has_y)
    lmo_file::y_legend_text = unscaled_legend(plot.y_legend, plot.y_scale), lmo_file::scaled_y_legend = plot.y_legend;
  // Holds for equal limits too; only the untouched starting values, 1 and 0, or a reversed range
  // count as missing. With X from 10 to 80 and no Y line, X keeps 10 and 80, Y takes the extrema
  // of the points, and the focus is on without the zoom.
  const bool x_range_given = plot.xmin <= plot.xmax, y_range_given = plot.ymin <= plot.ymax;
  lz::plot_x_min = x_range_given ? plot.xmin : xmin;
  lz::plot_x_max = x_range_given ? plot.xmax : xmax;
  lz::plot_y_min = y_range_given ? plot.ymin : ymin;
  lz::plot_y_max = y_range_given ? plot.ymax : ymax;
  // The plotted range of the file stays through the redraws, as the whole view and the data's
  // range: a zoom when it gives both ranges, a focus on its X range when it gives that one alone.
  if (x_range_given) lz::zoom_on = y_range_given, lmo_box::focus_on = !y_range_given;
  // Copied from the plotted range settled just above, so these lines have to stay after it.
  lz::data_x_min = lmo_plot::xmin_full = lz::plot_x_min, lz::data_x_max = lmo_plot::xmax_full = lz::plot_x_max;
  lz::data_y_min = lmo_plot::ymin_full = lz::plot_y_min, lz::data_y_max = lmo_plot::ymax_full = lz::plot_y_max;
  lmo_file::nb_files_on_screen = lp::nb_patterns;
  return true;
}

namespace {

// For a format with one number the second argument is passed all the same, and printf ignores an
// argument that its format does not use. Whole numbers go through as doubles, hence the "%6.0f"
// formats of the callers.
std::string fixed(const char* format, double a, double b = 0.0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Numbers in columns as "%15.7f" writes each, for the many point lines of a data block.
std::string fixed_columns(std::initializer_list<double> values) {
  std::string line;
  for (const double v : values) {
    char text[400];  // the longest double written with 7 decimals
    const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 7).ptr;
    const std::size_t n = static_cast<std::size_t>(end - text);
    // Padded on the left to 15 characters, a longer number being written in full: 12.5 becomes
    // "12.5000000", ten characters, after five spaces.
    if (n < 15) line.append(15 - n, ' ');
    line.append(text, n);
  }
  return line;
}

// Reflections count from 1. A number outside the list gives an empty record that lasts as long as
// the program, so callers can hold the reference without testing the range.
const lp::reflection_record& record(int j) {
  static const lp::reflection_record none;
  return j >= 1 && j <= lp::H_ref.extent(1) ? lp::H_ref(j) : none;
}

// The reflection marks of a result file are on the plot (pattern 4).
bool result_reflections_shown() {
  return (lf::prf_loaded || lf::rietan_loaded || lf::jana_loaded || lf::cif_profile_loaded) && lp::nb_patterns >= 4 &&
         lp::trace_pattern(4) != 0 && !lf::sc_plot;
}

// The pattern whose reflections are written as the extra text pattern after the shown ones: the
// marks of a result file or the reflections of a reflections file, while their texts or
// positions are shown; 0 without.
int reflections_texts_source() {
  if (!read_pcr::reflection_texts_pattern && !read_pcr::reflection_marks_pattern) return 0;
  if (result_reflections_shown()) return 4;
  // The reflections of a reflections file are looked for in the pattern after the last file on
  // screen, provided that the store has room for such a pattern. The marks of a result file, when
  // shown, come first.
  const int r = lf::nb_files_on_screen + 1;
  if (read_pcr::refl_file_loaded && r <= lp::Max_Patterns) return r;
  return 0;
}

// A reflection's label, phase and propagation vector.
std::string reflection_comment(int j) {
  const lp::reflection_record& r = record(j);
  return rf::format_line("(A,1X,I2,4X,A)", macros::trimmed(r.label), r.phase, lmo_info::propagation_vector_text(r));
}

// Two columns of 15 characters, five blanks, then the text. The reader takes two numbers and keeps
// the rest of the line as the label, so the text can hold spaces.
std::string point_line(double x, double y, const std::string& comment) {
  return rf::format_line("(2F15.7,5X,A)", x, y, macros::trimmed(comment));
}

// A data block: its header and its point lines.
struct data_block {
  // The line function is called with j from 1 to points. It holds pattern numbers and reads the
  // store when called, so a block has to be written out before the patterns change.
  std::string header;
  int points = 0;
  std::function<std::string(int)> line;
};

// The text pattern of the reflections of pattern r, each at the height of the profile there: the
// label (with the phase and propagation vector of a result file's reflection) and the position
// or d spacing asked for the marks.
data_block reflections_texts_block(int r) {
  return {"#   DATA: X Y TEXT", lp::nombre_de_points(r), [r](int j) {
            const float x = lp::X(j, r);
            const lp::reflection_record& h = record(j);
            std::string text;
            // Pattern 4 is the one result_reflections_shown stands for, and its records carry
            // phase and vector; another source gets its bare label.
            if (read_pcr::reflection_texts_pattern) text = r == 4 ? reflection_comment(j) : macros::trimmed(h.label);
            if (read_pcr::reflection_marks_pattern) {
              const float lambda = lmo_text::reflexion_wavelength();
              // With both displays on, the label and the position are joined by two spaces. With
              // the position alone, the leading spaces this leaves are trimmed by point_line.
              text = macros::trimmed(text) + "  " +
                     macros::trimmed(macros::left_adjusted(lmo_text::reflexion_position_text(x, h.phase, lambda)));
            }
            // The height comes from the profile at x, not from the Y stored for the reflection.
            return point_line(x, lmo_text::profile_height(x), text);
          }};
}

// The data block of pattern k: the comments of the reflections or fitted peaks a point stands for,
// the sigmas read, or the points alone.
data_block pattern_block(int k) {
  // The first case that fits decides, so the order below matters: the special plots, whose points
  // stand for reflections or peaks, come before the texts of a plot file, then the sigmas, then
  // the plain columns.
  const int n = lp::nombre_de_points(k);
  if (result_reflections_shown() && k >= 4)
    return {"#   DATA: X Y COMMENT", n, [k](int j) { return point_line(lp::X(j, k), lp::Y(j, k), reflection_comment(j)); }};
  if (lf::sc_plot && lf::f2_vs_f2_plot && k == 1)
    return {"#   DATA: X Y COMMENT", n, [](int j) { return point_line(lp::X(j, 1), lp::Y(j, 1), reflection_comment(j)); }};
  if (lf::sc_plot && (lf::stl_axis || lf::flipping_ratio_plot) && k == 1)
    return {"#   DATA: X Y COMMENT", n, [](int j) {
              const lp::reflection_record& r = record(j);
              // This comment also carries the Y of pattern 2 at the same point, or 0 when the
              // store has room for a single pattern.
              const float y2 = lp::Max_Patterns >= 2 ? lp::Y(j, 2) : 0.0f;
              return point_line(lp::X(j, 1), lp::Y(j, 1),
                                rf::format_line("(1X,F12.4,5X,A,1X,I2,4X,A)", y2, macros::trimmed(r.label), r.phase,
                                                lmo_info::propagation_vector_text(r)));
            }};
  if (k == 5 && lf::pmf_loaded)
    return {"#   DATA: X Y COMMENT", n, [](int j) {
              // The peak list counts from 0 and may be shorter than the pattern; points beyond it
              // get the values of an empty record.
              const lf::profile_parameter_record p = j <= static_cast<int>(lf::Profile_parameter.size())
                                                         ? lf::Profile_parameter[j - 1]
                                                         : lf::profile_parameter_record{};
              return point_line(lp::X(j, 5), lp::Y(j, 5),
                                rf::format_line("(1X,F10.4,3X,F10.2,2F8.4)", lp::X(j, 5), p.intensity, p.fwhm, p.eta));
            }};
  // The texts read from a plot graphic file go out as they came, shown or not.
  if (read_pcr::hkl_texts_loaded && k == read_pcr::hkl_pattern)
    return {read_pcr::reflection_texts_pattern ? "#   DATA: X Y TEXT" : "#   DATA: X Y COMMENT", n,
            [k](int j) { return point_line(lp::X(j, k), lp::Y(j, k), record(j).label); }};
  // Sigmas of a pattern of its own sigma column, or of a single pattern drawn with its error bars.
  const bool sigmas = lp::sigma_read.allocated() && k <= lp::sigma_read.ubound(1) && lp::sigma_read(k) != 0 &&
                      lp::sigma.allocated() && k <= lp::sigma.ubound(2) &&
                      (lp::sigma_arrays || (lp::nb_patterns == 1 && lmo_plot::error_bars_on));
  if (sigmas)
    return {"#   DATA: X Y SIGY", n, [k](int j) {
              // A point past the end of the sigma array is written with 0, because the reader
              // requires a third number on each line of a SIGY block.
              return fixed_columns({lp::X(j, k), lp::Y(j, k), j <= lp::sigma.ubound(1) ? lp::sigma(j, k) : 0.0});
            }};
  return {"#   DATA: X Y ", n, [k](int j) { return fixed_columns({lp::X(j, k), lp::Y(j, k)}); }};
}

// Writes the lines that lecture_fichier_pgf recognises, so a keyword changed here has to change
// there as well. The settings come before the patterns since FILE NAME means a font up to the
// first PATTERN line and a data file after it. A template leaves out the file names, point counts
// and data blocks.
void write_plot(std::ostream& out, bool template_mode) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  // The month counts from 0 and the year from 1900, hence the two additions below. The reader
  // finds no keyword in the date line and passes over it.
  localtime_r(&now, &t);
  char date[64];
  std::snprintf(date, sizeof date, "# %02d-%02d-%04d  at %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  out << (template_mode ? "# PRF template file created by Lumeo:\n" : "# .PGF (Lumeo Graphics file) created by Lumeo:\n")
      << date << "\n#\n";
  out << "# X SPACE:         " << "  1" << (lp::tof_data ? "  1" : lp::ed_data ? "  2" : "  0") << '\n';
  // The words are lowered again when read. On a scale that is none of these three the value is
  // empty, and the reader then leaves the scale as it finds it.
  out << "# Y SCALE:         " << (lp::y_linear ? "LINEAR" : lp::y_log ? "LOG" : lp::y_sqrt ? "SQRT" : "") << '\n';
  // The legends in UTF-8, those of older files in Latin-1 converted.
  const auto utf8 = [](const std::string& text) { return macros::utf8_text(macros::trimmed(text)); };
  // The main legend the user gave, else the title that the data file read gave the plot.
  const bool legend_given = !macros::trimmed(lmo_box0::main_legend).empty();
  out << "# MAIN LEGEND TEXT: " << utf8(legend_given ? lmo_box0::main_legend : lmo_file::plot_title) << '\n';
  const std::string x_legend = macros::trimmed(lp::x_legend_text);
  out << "# X LEGEND TEXT   : " << (x_legend == lp::axis_titles[0] ? two_theta_legend : utf8(x_legend)) << '\n';
  // The Y legend as the plot shows it on its Y scale.
  out << "# Y LEGEND TEXT   : " << utf8(lmo_file::shown_y_legend()) << '\n';
  // In the order of position_settings. The spaces after "#" are for alignment; the reader drops
  // them before it compares the keywords.
  static const std::array<const char*, 4> position_labels = {
      "#      X LEGEND POSITION AND ROTATION:     ", "#      Y LEGEND POSITION AND ROTATION:     ",
      "#   MAIN LEGEND POSITION AND ROTATION:     ", "#      FILENAME POSITION AND ROTATION:     "};
  for (std::size_t k = 0; k < position_labels.size(); ++k) {
    const lp::position_record& r = *position_settings()[k];
    out << rf::format_line("(A,2(1X,F6.3),1X,F5.1)", position_labels[k], r.x, r.y, r.angle) << '\n';
  }
  const auto flag = [](bool b) { return b ? 1 : 0; };
  // Four reals and three switches make the seven-number form that setting_of takes apart. The two
  // graduations are those in use on the plot, even when they were chosen automatically.
  out << rf::format_line("(A,4(2X,F15.5),3(2X,I2))", "# XMIN XMAX:           ", lz::plot_x_min, lz::plot_x_max,
                         lmo_grad::x_first_grad, lmo_grad::x_last_grad, flag(lz::first_x_graduation_auto),
                         flag(lz::last_x_graduation_auto), flag(lz::extra_x_minor_tics))
      << '\n';
  out << rf::format_line("(A,4(2X,F15.5),3(2X,I2))", "# YMIN YMAX:           ", lz::plot_y_min, lz::plot_y_max,
                         lmo_grad::y_first_grad, lmo_grad::y_last_grad, flag(lz::first_y_graduation_auto),
                         flag(lz::last_y_graduation_auto), flag(lz::extra_y_minor_tics))
      << '\n';
  if (lmo_box::nb_excluded_regions > 0) {
    // The count written has to equal the number of region lines, because the reader takes that
    // many lines without looking at their keywords.
    const int n = std::min(lmo_box::nb_excluded_regions, lp::angle_min_zone_exclue.extent(1));
    out << rf::format_line("(A,I3)", "# NUMBER OF EXCLUDED REGIONS: ", n) << '\n';
    for (int k = 1; k <= n; ++k)
      out << rf::format_line("(A,I2,A,2F15.5)", "#        EXCLUDED REGION ", k, ": ", lp::angle_min_zone_exclue(k),
                             lp::angle_max_zone_exclue(k))
          << '\n';
  }
  // An automatic axis is written as 0 major intervals, which the reader turns back into the
  // automatic switch.
  out << rf::format_line("(A,4I3)", "# X AND Y GRADUATIONS: ", lz::auto_x_graduations ? 0 : lz::x_major_intervals,
                         lz::auto_y_graduations ? 0 : lz::y_major_intervals, lz::x_minor_intervals,
                         lz::y_minor_intervals)
      << '\n';
  out << rf::format_line("(A,4I3)", "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name): ",
                         flag(lmo_grad::write_x_graduations), flag(lmo_grad::write_y_graduations),
                         flag(lumeo_settings::write_Y_negative_graduations), flag(lmo_plot::show_file_names))
      << '\n';
  out << rf::format_line("(A,2I3)", "# GRID (X and Y):          ", flag(lmo_grad::x_grid), flag(lmo_grad::y_grid))
      << '\n';
  const auto& f = lumeo_settings::frame_features;
  // The width and nine features: the full form of ten numbers in setting_of.
  out << rf::format_line("(A,F5.2,9(2X,I3))", "# FRAME FEATURES:          ", lp::frame_width, f[0], f[1], f[2], f[3], f[4],
                         f[5], f[6], f[7], f[8])
      << '\n';
  out << "# DRAW ERROR BARRS       :  " << (lmo_plot::error_bars_on ? "Y" : "N") << '\n';
  for (std::size_t k = 0; k < colour_labels.size(); ++k)
    out << colour_labels[k] << macros::trimmed(macros::get_rgb_color(*colour_settings()[k])) << '\n';
  // Has to stay ahead of the patterns, as the file name font is no longer recognised after the
  // first of them.
  lumeo_settings::write_text_fonts("pgf", out);
  // The patterns in the order the plot draws them, each under its own number.
  const int count = lp::nb_patterns + lp::extra_pattern;
  std::vector<int> shown;
  // A template takes the hidden curves too, a plot file the drawn ones alone.
  for (int k = 1; k <= count; ++k)
    if (template_mode || lp::trace_pattern(k)) shown.push_back(k);
  if (lmo_plot::first_to_last != 1) std::reverse(shown.begin(), shown.end());
  // The reflection texts go last, as a pattern of their own (0 in the list) drawn without marker
  // or line, its labels in its data block.
  const int texts = template_mode ? 0 : reflections_texts_source();
  // Added after the reversal so that it stays last in either drawing order. Since patterns count
  // from 1, 0 is free to mark it.
  if (texts > 0) shown.push_back(0);
  out << "# NUMBER OF PATTERNS:       " << fixed("%6.0f", static_cast<double>(shown.size())) << '\n';
  for (const int k : shown) {
    out << '#' << std::string(128, '-') << '\n';
    // The extra pattern has no number of its own in the store and gets the one after the last.
    out << "# >>>>>>>> PATTERN #: " << fixed("%6.0f", k == 0 ? count + 1 : k) << '\n';
    if (k == 0) {
      const data_block block = reflections_texts_block(texts);
      out << "#  NUMBER OF POINTS : " << fixed("%10.0f", block.points) << '\n'
          << "#            MARKER :      0\n#              SIZE :    0.0\n"
          << "#          RGBCOLOR : RGB(  0,  0,  0)\n#             STYLE :      0\n#         PEN WIDTH :      0\n"
          << block.header << '\n';
      for (int j = 1; j <= block.points; ++j) out << block.line(j) << '\n';
      continue;
    }
    // Loads the marker, size, colour, style and pen width of curve k into the cur_ variables
    // written below, so it has to run before them for each curve.
    lmo_plot::get_plot_features(k);
    const lp::pattern_record& file = lp::data_file_features(k);
    const std::string file_name = macros::trimmed(file.file_name);
    if (!file_name.empty() && !template_mode) out << "#        FILE_NAME  : " << file_name << '\n';
    // The curve's legend, as the plot names the curve.
    const std::string title = lmo_text::curve_legend(k);
    if (!title.empty()) out << "#            TITLE  : " << title << '\n';
    // Written ahead of the data, because the reader needs the count before it meets the DATA line.
    if (!template_mode) out << "#  NUMBER OF POINTS : " << fixed("%10.0f", lp::nombre_de_points(k)) << '\n';
    out << "#            MARKER : " << fixed("%6.0f", lmo_plot::cur_marker) << '\n';
    out << "#              SIZE : " << fixed("%6.1f", lmo_plot::cur_marker_size) << '\n';
    std::string colour = macros::get_rgb_color(lmo_plot::cur_color);
    // Brought to a fixed width of 16 characters, with spaces or by cutting.
    colour.resize(16, ' ');
    out << "#          RGBCOLOR : " << colour << '\n';
    out << "#             STYLE : " << fixed("%6.0f", lmo_plot::cur_style) << '\n';
    out << "#         PEN WIDTH : " << fixed("%6.0f", lmo_plot::cur_pen_width) << '\n';
    if (template_mode) continue;
    const data_block block = pattern_block(k);
    out << block.header << '\n';
    for (int j = 1; j <= block.points; ++j) out << block.line(j) << '\n';
  }
  // The reader refuses a file without this line, in a template as well.
  out << "# END OF FILE\n";
}

// The name of the file to write, asked in the save dialog ("." and the extension appended to a
// name without one); empty when cancelled.
std::string asked_name(const std::string& title, const std::string& filter, const std::string& extension) {
  std::string name;
  // A cancelled dialog gives an empty name. So does a name made of blanks, which gets no
  // extension, and the callers treat both as a cancellation.
  if (!second_kit::get_save_file_name(name, title, lp::last_dir, filter, "*" + extension)) return {};
  name = macros::trimmed(name);
  if (!name.empty()) name = lmo_export_file::with_extension(name, extension);
  return name;
}

}  // namespace

// Writes the plot in one of three ways: "last" goes to a fixed file in the program's folder
// without a dialog or a closing message, a mode beginning with "PRF_template" writes a template,
// and any other asks for a plot file.
void save_as_pgf(const std::string& mode) {
  std::string name;
  const bool template_mode = mode.substr(0, 12) == "PRF_template";
  if (mode == "last") {
    name = lp::join_path(lp::prog_dir, "last.pgf");
  } else if (template_mode) {
    name = asked_name("Select a file name to create a PRF template file:", "PRF template file (*.TPL)", ".TPL");
    if (name.empty()) return;
    // Remembered as the current template, the name that lecture_fichier_pgf opens in its template
    // mode. The other branch does the same for the data file. Both are set before the writing,
    // whatever its result.
    tpl_file_name = name;
  } else {
    name = asked_name("Select a file name to save the plot as Lumeo graphic file:", "Lumeo file (*.PGF)", ".PGF");
    if (name.empty()) return;
    lmo_file::data_file_name = name;
  }
  // write_file gets the writing as a function and supplies the stream. When it reports failure,
  // the message that the file was created is not shown.
  if (!lmo_export_file::write_file(name, [template_mode](std::ostream& out) { write_plot(out, template_mode); }))
    return;
  if (mode != "last") macros::show_message(name + " file has been created", "Lumeo message:", false);
}

}  // namespace lmo_pgf
