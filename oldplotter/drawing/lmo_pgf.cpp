// The reader of lumeo's plot graphic files.
#include "lmo_pgf.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "runtime_format.h"
#include "macros.h"
#include "second_kit.h"

#include <array>
#include <cctype>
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
namespace rf = runtime_format;

namespace {

struct pattern_read {
  std::string file_name, title;
  int points = -1;
  lp::style_record style{0, 0, 0.0f, 1, 1};
  std::vector<float> x, y, s;
  bool sigma = false, data = false;
};

struct plot_read {
  std::string main_legend, x_legend, y_legend;
  bool has_main = false, has_x = false, has_y = false;
  std::string y_scale;
  float xmin = 1.0f, xmax = 0.0f, ymin = 1.0f, ymax = 0.0f;
  std::vector<pattern_read> patterns;
  // The other settings met, applied once the whole file has been read.
  std::vector<std::function<void()>> settings;
};

// The line without its leading "#" and ">" characters, left-adjusted.
std::string stripped(std::string line) {
  if (line.size() > 132) line.resize(132);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::size_t i = 0;
  while (i < line.size() && (line[i] == '#' || line[i] == ' ')) ++i;
  while (i < line.size() && (line[i] == '>' || line[i] == ' ')) ++i;
  return line.substr(i);
}

std::string value_of(const std::string& line) {
  const auto colon = line.find(':');
  return macros::trimmed(macros::left_adjusted(colon == std::string::npos ? line : line.substr(colon + 1)));
}

bool starts(const std::string& line, const char* keyword) { return line.rfind(keyword, 0) == 0; }

// What a settings line of the file does: handled, an error, the change to make, the number of
// excluded-region lines that follow.
struct setting_line {
  bool handled = false;
  std::string error;
  std::function<void()> apply;
  int regions = 0;
};

setting_line failed(const std::string& error) {
  setting_line s;
  s.handled = true, s.error = error;
  return s;
}

}  // namespace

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

const std::array<const char*, 9> colour_keywords = {
    "MAIN TITLE COLOR",        "X LEGEND COLOR",        "Y LEGEND COLOR",        "X GRADUATIONS COLOR",
    "Y GRADUATIONS COLOR",     "BACKGROUND SCREEN COLOR", "BACKGROUND TEXT COLOR", "BACKGROUND PLOT COLOR",
    "PLOT FRAME COLOR"};
const std::array<const char*, 9> colour_labels = {
    "# MAIN TITLE COLOR       :  ", "# X LEGEND COLOR         :  ", "# Y LEGEND COLOR         :  ",
    "# X GRADUATIONS COLOR    :  ", "# Y GRADUATIONS COLOR    :  ", "# BACKGROUND SCREEN COLOR:  ",
    "# BACKGROUND TEXT COLOR  :  ", "# BACKGROUND PLOT COLOR  :  ", "# PLOT FRAME COLOR       :  "};

std::array<lp::position_record*, 4> position_settings() {
  return {&lp::x_legend_position, &lp::y_legend_position, &lp::title_position, &lp::file_names_position};
}
const std::array<const char*, 4> position_keywords = {
    "X LEGEND POSITION AND ROTATION", "Y LEGEND POSITION AND ROTATION", "MAIN LEGEND POSITION AND ROTATION",
    "FILENAME POSITION AND ROTATION"};

std::vector<float> reals_of(const std::string& value) {
  std::vector<float> v;
  std::istringstream in(value);
  for (float x = 0.0f; in >> x;) v.push_back(x);
  return v;
}

setting_line setting_of(const std::string& line, const std::string& value, bool in_pattern) {
  setting_line s;
  s.handled = true;
  const std::vector<float> v = reals_of(value);
  const auto flag = [v](std::size_t k) { return k < v.size() && static_cast<int>(v[k]) == 1; };
  for (std::size_t k = 0; k < position_keywords.size(); ++k)
    if (starts(line, position_keywords[k])) {
      if (v.size() < 3) return failed("Error reading a legend position");
      s.apply = [k, v] { *position_settings()[k] = {v[0], v[1], v[2]}; };
      return s;
    }
  if (starts(line, "XMIN XMAX") || starts(line, "YMIN YMAX")) {
    // The graduations and their switches; the range itself is the plot's.
    const bool x = line[0] == 'X';
    if (v.size() != 6 && v.size() != 7) return {};
    s.handled = false;  // the range is read with the patterns' extrema
    s.apply = [x, v, extra = v.size() == 7 && static_cast<int>(v[6]) == 1, seven = v.size() == 7] {
      (x ? lz::first_x_graduation : lz::first_y_graduation) = v[2];
      (x ? lz::last_x_graduation : lz::last_y_graduation) = v[3];
      (x ? lz::first_x_graduation_auto : lz::first_y_graduation_auto) = static_cast<int>(v[4]) == 1;
      (x ? lz::last_x_graduation_auto : lz::last_y_graduation_auto) = static_cast<int>(v[5]) == 1;
      if (seven) (x ? lz::extra_x_minor_tics : lz::extra_y_minor_tics) = extra;
    };
    return s;
  }
  if (starts(line, "NUMBER OF EXCLUDED REGIONS")) {
    if (v.empty() || v[0] < 0) return failed("Error reading the number of excluded regions");
    s.regions = static_cast<int>(v[0]);
    if (s.regions == 0) s.apply = [] { lmo_box::nb_excluded_regions = 0; };
    return s;
  }
  if (starts(line, "X AND Y GRADUATIONS")) {
    if (v.size() != 2 && v.size() != 4) return s;
    s.apply = [v] {
      lz::x_major_intervals = static_cast<int>(v[0]), lz::y_major_intervals = static_cast<int>(v[1]);
      lz::x_minor_intervals = v.size() == 4 ? static_cast<int>(v[2]) : 0;
      lz::y_minor_intervals = v.size() == 4 ? static_cast<int>(v[3]) : 0;
      lz::auto_x_graduations = lz::x_major_intervals == 0, lz::auto_y_graduations = lz::y_major_intervals == 0;
    };
    return s;
  }
  if (starts(line, "WRITE TEXT")) {
    if (v.size() < 4) return failed("Error reading the texts written");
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
    if (v.size() != 1 && v.size() != 6 && v.size() != 10) return failed("Error reading the frame");
    s.apply = [v] {
      auto& f = lumeo_settings::frame_features;
      const auto i = [&](std::size_t k) { return static_cast<int>(v[k]); };
      if (v.size() == 6) f = {i(1), i(2), i(2), i(3), i(3), i(4), i(4), i(5), i(5)};
      if (v.size() == 10) f = {i(1), i(2), i(3), i(4), i(5), i(6), i(7), i(8), i(9)};
      static constexpr std::array<int, 9> defaults = {3, 3, 3, 1, 1, 4, 4, 3, 3};
      for (int k = 0; k < 9; ++k)
        if (f[k] < 0 || f[k] > 9) f[k] = defaults[k];
      lp::frame_width = v[0] > 0.8f || v[0] < 0.2f ? 0.7f : v[0];
      lmo_grad::frame_left = 0.5f - 0.5f * lp::frame_width, lmo_grad::frame_right = 0.5f + 0.5f * lp::frame_width;
    };
    return s;
  }
  if (starts(line, "DRAW ERROR BARRS")) {
    const bool on = !value.empty() && (value[0] == 'Y' || value[0] == 'y');
    s.apply = [on] { lmo_plot::error_bars_on = on; };
    return s;
  }
  for (std::size_t k = 0; k < colour_keywords.size(); ++k)
    if (starts(line, colour_keywords[k])) {
      int colour = 0, decoded = 0;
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
    if (!starts(line, keyword) || (in_pattern && std::string(keyword) == "FILE NAME")) continue;
    if (starts(line, "X LEGEND TEXT") || starts(line, "Y LEGEND TEXT")) break;
    s.apply = [line, font = font, hkl = std::string(keyword) == "(hkl) INDICES",
               dialog = std::string(keyword) == "DIALOG BOXES"] {
      lumeo_settings::read_font_params(line, *font);
      if (hkl) lp::hkl_indices_angle = 90.0f;
      if (dialog) lumeo_settings::font_for_dialog_box();
    };
    return s;
  }
  return {};
}

}  // namespace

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
  const auto fail = [&](const std::string& what) {
    macros::show_message("! " + what + " (" + name + ", line " + std::to_string(line_number) + ") !",
                         "Lumeo message: " + name);
    return false;
  };
  const auto current = [&]() -> pattern_read* { return plot.patterns.empty() ? nullptr : &plot.patterns.back(); };
  bool ended = false;
  for (std::string raw; !ended && std::getline(in, raw);) {
    ++line_number;
    const std::string line = stripped(raw);
    if (line.empty()) continue;
    const std::string value = value_of(line);
    std::istringstream numbers(value);
    const setting_line setting = setting_of(line, value, !plot.patterns.empty());
    if (!setting.handled && setting.apply) plot.settings.push_back(setting.apply);
    if (starts(line, "END OF FILE")) {
      ended = true;
    } else if (setting.handled) {
      if (!setting.error.empty()) return fail(setting.error);
      if (setting.apply) plot.settings.push_back(setting.apply);
      if (setting.regions > 0) {
        // The regions follow, one a line: "EXCLUDED REGION k: min max".
        std::vector<std::pair<float, float>> regions;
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
          const int n = std::min(static_cast<int>(regions.size()), lp::angle_min_zone_exclue.extent(1));
          for (int k = 1; k <= n; ++k)
            lp::angle_min_zone_exclue(k) = regions[k - 1].first, lp::angle_max_zone_exclue(k) = regions[k - 1].second;
          lmo_box::nb_excluded_regions = n;
        });
      }
    } else if (starts(line, "Y SCALE")) {
      std::string scale = value;
      for (char& ch : scale) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (const char* known : {"linear", "log", "sqrt"})
        if (scale.rfind(known, 0) == 0) plot.y_scale = known;
    } else if (starts(line, "MAIN LEGEND TEXT")) {
      plot.main_legend = value, plot.has_main = true;
    } else if (starts(line, "X LEGEND TEXT")) {
      plot.x_legend = value, plot.has_x = true;
    } else if (starts(line, "Y LEGEND TEXT")) {
      plot.y_legend = value, plot.has_y = true;
    } else if (starts(line, "XMIN XMAX") || starts(line, "YMIN YMAX")) {
      float a = 0.0f, b = 0.0f;
      if (!(numbers >> a >> b)) return fail("Error reading the plotted range");
      (line[0] == 'X' ? plot.xmin : plot.ymin) = a;
      (line[0] == 'X' ? plot.xmax : plot.ymax) = b;
    } else if (starts(line, "NUMBER OF PATTERNS")) {
      int count = 0;
      if (!(numbers >> count) || count > lp::Max_Patterns)
        return fail("Increase Max_Patterns to plot all the data files");
    } else if (starts(line, "PATTERN")) {
      if (static_cast<int>(plot.patterns.size()) >= lp::Max_Patterns)
        return fail("Increase Max_Patterns to plot all the data files");
      plot.patterns.emplace_back();
    } else if (starts(line, "FILE_NAME") || starts(line, "TITLE") || starts(line, "NUMBER OF POINTS") ||
               starts(line, "MARKER") || starts(line, "SIZE") || starts(line, "RGBCOLOR") || starts(line, "STYLE") ||
               starts(line, "PEN WIDTH") || starts(line, "DATA:")) {
      pattern_read* p = current();
      if (!p) return fail("PATTERN NUMBER NOT DEFINED");
      if (starts(line, "FILE_NAME")) {
        std::istringstream(value) >> p->file_name;
      } else if (starts(line, "TITLE")) {
        p->title = value;
      } else if (starts(line, "NUMBER OF POINTS")) {
        if (!(numbers >> p->points) || p->points <= 0) return fail("NUMBER OF POINTS = 0");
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
        if (p->points <= 0) return fail("NUMBER OF POINTS NOT DEFINED");
        const bool sigmas = starts(line, "DATA: X Y SIGY");
        for (int j = 0; j < p->points; ++j) {
          std::string point;
          if (!std::getline(in, point)) return fail("Missing data points: " + std::to_string(j) + " of " +
                                                    std::to_string(p->points) + " read");
          ++line_number;
          std::istringstream fields(point);
          float x = 0.0f, y = 0.0f, s = 0.0f;
          if (!(fields >> x >> y) || (sigmas && !(fields >> s))) return fail("Error reading X and Y data");
          p->x.push_back(x), p->y.push_back(y), p->s.push_back(s);
        }
        p->sigma = sigmas, p->data = true;
      }
    }
  }
  if (!ended) return fail("END OF FILE line missing");
  if (plot.patterns.empty()) return fail("No pattern in the file");
  for (const auto& apply : plot.settings) apply();
  if (template_mode) {
    // A template gives the styles of the curves of a result file, and its legends.
    for (std::size_t k = 0; k < plot.patterns.size() && static_cast<int>(k) < lp::PRF_pattern_features.extent(1); ++k)
      lp::PRF_pattern_features(static_cast<int>(k) + 1) = plot.patterns[k].style;
    if (plot.has_main) lmo_box0::main_legend = plot.main_legend;
    if (plot.has_y) lmo_file::y_legend_text = plot.y_legend;
    return true;
  }
  for (const pattern_read& p : plot.patterns)
    if (!p.data) return fail("A pattern without data points");

  // Everything was read: the store takes the plot.
  lp::nb_patterns = lp::extra_pattern = 0;
  float xmin = 3.4e38f, xmax = -3.4e38f, ymin = 3.4e38f, ymax = -3.4e38f;
  for (const pattern_read& p : plot.patterns) {
    const int k = ++lp::nb_patterns;
    lp::data_file_features(k).file_name = p.file_name;
    lp::data_file_features(k).title = p.title;
    lp::data_file_features(k).format_number = 0;
    lp::pattern_features(k) = p.style;
    lp::nombre_de_points(k) = p.points;
    lp::trace_pattern(k) = 1;
    for (int j = 0; j < p.points; ++j) {
      lp::X(j + 1, k) = p.x[j], lp::Y(j + 1, k) = p.y[j];
      if (p.sigma && lp::sigma.allocated() && j + 1 <= lp::sigma.ubound(1) && k <= lp::sigma.ubound(2))
        lp::sigma(j + 1, k) = p.s[j];
      xmin = std::min(xmin, p.x[j]), xmax = std::max(xmax, p.x[j]);
      ymin = std::min(ymin, p.y[j]), ymax = std::max(ymax, p.y[j]);
    }
    if (lp::sigma_read.allocated() && k <= lp::sigma_read.ubound(1)) lp::sigma_read(k) = p.sigma ? 1 : 0;
  }
  lmo_plot::user_markers = lmo_plot::user_colors = lmo_plot::user_styles = lmo_plot::user_pen_widths = true;
  if (!plot.y_scale.empty()) {
    lp::y_linear = plot.y_scale == "linear", lp::y_log = plot.y_scale == "log", lp::y_sqrt = plot.y_scale == "sqrt";
    lp::y_q2 = false;
  }
  if (plot.has_main) lmo_box0::main_legend = plot.main_legend;
  if (plot.has_x) lp::x_legend_text = plot.x_legend;
  if (plot.has_y) lmo_file::y_legend_text = plot.y_legend;
  lz::plot_x_min = plot.xmin <= plot.xmax ? plot.xmin : xmin;
  lz::plot_x_max = plot.xmin <= plot.xmax ? plot.xmax : xmax;
  lz::plot_y_min = plot.ymin <= plot.ymax ? plot.ymin : ymin;
  lz::plot_y_max = plot.ymin <= plot.ymax ? plot.ymax : ymax;
  lmo_file::nb_files_on_screen = lp::nb_patterns;
  return true;
}

namespace {

std::string fixed(const char* format, double a, double b = 0.0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

void write_plot(std::ostream& out, bool template_mode) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  char date[64];
  std::snprintf(date, sizeof date, "# %02d-%02d-%04d  at %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  out << (template_mode ? "# PRF template file created by Lumeo:\n" : "# .PGF (Lumeo Graphics file) created by Lumeo:\n")
      << date << "\n#\n";
  out << "# X SPACE:         " << "  1" << (lp::tof_data ? "  1" : lp::ed_data ? "  2" : "  0") << '\n';
  out << "# Y SCALE:         " << (lp::y_linear ? "LINEAR" : lp::y_log ? "LOG" : lp::y_sqrt ? "SQRT" : "") << '\n';
  out << "# MAIN LEGEND TEXT: " << macros::trimmed(lmo_box0::main_legend) << '\n';
  out << "# X LEGEND TEXT   : " << macros::trimmed(lp::x_legend_text) << '\n';
  out << "# Y LEGEND TEXT   : " << macros::trimmed(lmo_file::y_legend_text) << '\n';
  static const std::array<const char*, 4> position_labels = {
      "#      X LEGEND POSITION AND ROTATION:     ", "#      Y LEGEND POSITION AND ROTATION:     ",
      "#   MAIN LEGEND POSITION AND ROTATION:     ", "#      FILENAME POSITION AND ROTATION:     "};
  for (std::size_t k = 0; k < position_labels.size(); ++k) {
    const lp::position_record& r = *position_settings()[k];
    out << rf::format_line("(A,2(1X,F6.3),1X,F5.1)", position_labels[k], r.x, r.y, r.angle) << '\n';
  }
  const auto flag = [](bool b) { return b ? 1 : 0; };
  out << rf::format_line("(A,4(2X,F15.5),3(2X,I2))", "# XMIN XMAX:           ", lz::plot_x_min, lz::plot_x_max,
                         lmo_grad::x_first_grad, lmo_grad::x_last_grad, flag(lz::first_x_graduation_auto),
                         flag(lz::last_x_graduation_auto), flag(lz::extra_x_minor_tics))
      << '\n';
  out << rf::format_line("(A,4(2X,F15.5),3(2X,I2))", "# YMIN YMAX:           ", lz::plot_y_min, lz::plot_y_max,
                         lmo_grad::y_first_grad, lmo_grad::y_last_grad, flag(lz::first_y_graduation_auto),
                         flag(lz::last_y_graduation_auto), flag(lz::extra_y_minor_tics))
      << '\n';
  if (lmo_box::nb_excluded_regions > 0) {
    const int n = std::min(lmo_box::nb_excluded_regions, lp::angle_min_zone_exclue.extent(1));
    out << rf::format_line("(A,I3)", "# NUMBER OF EXCLUDED REGIONS: ", n) << '\n';
    for (int k = 1; k <= n; ++k)
      out << rf::format_line("(A,I2,A,2F15.5)", "#        EXCLUDED REGION ", k, ": ", lp::angle_min_zone_exclue(k),
                             lp::angle_max_zone_exclue(k))
          << '\n';
  }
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
  out << rf::format_line("(A,F5.2,9(2X,I3))", "# FRAME FEATURES:          ", lp::frame_width, f[0], f[1], f[2], f[3], f[4],
                         f[5], f[6], f[7], f[8])
      << '\n';
  out << "# DRAW ERROR BARRS       :  " << (lmo_plot::error_bars_on ? "Y" : "N") << '\n';
  for (std::size_t k = 0; k < colour_labels.size(); ++k)
    out << colour_labels[k] << macros::trimmed(macros::get_rgb_color(*colour_settings()[k])) << '\n';
  lumeo_settings::write_text_fonts("pgf", out);
  std::vector<int> shown;
  for (int k = 1; k <= lp::nb_patterns + lp::extra_pattern; ++k)
    if (template_mode || lp::trace_pattern(k)) shown.push_back(k);
  out << "# NUMBER OF PATTERNS:       " << fixed("%6.0f", static_cast<double>(shown.size())) << '\n';
  int n = 0;
  for (const int k : shown) {
    lmo_plot::get_plot_features(k);
    out << '#' << std::string(128, '-') << '\n';
    out << "# >>>>>>>> PATTERN #: " << fixed("%6.0f", ++n) << '\n';
    const std::string file_name = macros::trimmed(lp::data_file_features(k).file_name);
    if (!file_name.empty() && !template_mode) out << "#        FILE_NAME  : " << file_name << '\n';
    const std::string title = macros::trimmed(lp::data_file_features(k).title);
    if (!title.empty()) out << "#            TITLE  : " << title << '\n';
    if (!template_mode) out << "#  NUMBER OF POINTS : " << fixed("%10.0f", lp::nombre_de_points(k)) << '\n';
    out << "#            MARKER : " << fixed("%6.0f", lmo_plot::cur_marker) << '\n';
    out << "#              SIZE : " << fixed("%6.1f", lmo_plot::cur_marker_size) << '\n';
    std::string colour = macros::get_rgb_color(lmo_plot::cur_color);
    colour.resize(16, ' ');
    out << "#          RGBCOLOR : " << colour << '\n';
    out << "#             STYLE : " << fixed("%6.0f", lmo_plot::cur_style) << '\n';
    out << "#         PEN WIDTH : " << fixed("%6.0f", lmo_plot::cur_pen_width) << '\n';
    if (template_mode) continue;
    const bool sigmas = lp::sigma_read.allocated() && k <= lp::sigma_read.ubound(1) && lp::sigma_read(k) != 0 &&
                        lp::sigma.allocated() && k <= lp::sigma.ubound(2);
    out << (sigmas ? "#   DATA: X Y SIGY\n" : "#   DATA: X Y \n");
    for (int j = 1; j <= lp::nombre_de_points(k); ++j) {
      out << fixed("%15.7f%15.7f", lp::X(j, k), lp::Y(j, k));
      if (sigmas) out << fixed("%15.7f", j <= lp::sigma.ubound(1) ? lp::sigma(j, k) : 0.0f);
      out << '\n';
    }
  }
  out << "# END OF FILE\n";
}

// The name of the file to write, asked in the save dialog ("." and the extension appended to a
// name without one); empty when cancelled.
std::string asked_name(const std::string& title, const std::string& filter, const std::string& extension) {
  std::string name;
  if (!second_kit::get_save_file_name(name, title, lp::last_dir, filter, "*" + extension)) return {};
  name = macros::trimmed(name);
  if (!name.empty() && name.find('.') == std::string::npos) name = (name + extension).substr(0, 256);
  return name;
}

}  // namespace

void save_as_pgf(const std::string& mode) {
  std::string name;
  const bool template_mode = mode.substr(0, 12) == "PRF_template";
  if (mode == "last") {
    name = lp::join_path(lp::prog_dir, "last.pgf");
  } else if (template_mode) {
    name = asked_name("Select a file name to create a PRF template file:", "PRF template file (*.TPL)", ".TPL");
    if (name.empty()) return;
    tpl_file_name = name;
  } else {
    name = asked_name("Select a file name to save the plot as Lumeo graphic file:", "Lumeo file (*.PGF)", ".PGF");
    if (name.empty()) return;
    lmo_file::data_file_name = name;
  }
  if (!lmo_export_file::write_file(name, [template_mode](std::ostream& out) { write_plot(out, template_mode); }))
    return;
  if (mode != "last") macros::show_message(name + " file has been created", "Lumeo message:", false);
}

}  // namespace lmo_pgf
