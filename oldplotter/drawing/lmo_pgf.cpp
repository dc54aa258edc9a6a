// The reader of lumeo's plot graphic files.
#include "lmo_pgf.h"

#include "lmo_box0.h"
#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "second_kit.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace lmo_pgf {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;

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

}  // namespace

bool lecture_fichier_pgf(const std::string& kind) {
  (void)kind;
  const std::string name = macros::trimmed(lmo_file::data_file_name);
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
    if (starts(line, "END OF FILE")) {
      ended = true;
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

void write_plot(std::ostream& out) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  char date[64];
  std::snprintf(date, sizeof date, "# %02d-%02d-%04d  at %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  out << "# .PGF (Lumeo Graphics file) created by Lumeo:\n" << date << "\n#\n";
  out << "# X SPACE:         " << "  1" << (lp::tof_data ? "  1" : lp::ed_data ? "  2" : "  0") << '\n';
  out << "# Y SCALE:         " << (lp::y_linear ? "LINEAR" : lp::y_log ? "LOG" : lp::y_sqrt ? "SQRT" : "") << '\n';
  out << "# MAIN LEGEND TEXT: " << macros::trimmed(lmo_box0::main_legend) << '\n';
  out << "# X LEGEND TEXT   : " << macros::trimmed(lp::x_legend_text) << '\n';
  out << "# Y LEGEND TEXT   : " << macros::trimmed(lmo_file::y_legend_text) << '\n';
  out << "# XMIN XMAX:           " << fixed("  %15.5f  %15.5f", lz::plot_x_min, lz::plot_x_max)
      << fixed("  %15.5f  %15.5f", lmo_grad::x_first_grad, lmo_grad::x_last_grad) << "   0   0   0\n";
  out << "# YMIN YMAX:           " << fixed("  %15.5f  %15.5f", lz::plot_y_min, lz::plot_y_max)
      << fixed("  %15.5f  %15.5f", lmo_grad::y_first_grad, lmo_grad::y_last_grad) << "   0   0   0\n";
  std::vector<int> shown;
  for (int k = 1; k <= lp::nb_patterns + lp::extra_pattern; ++k)
    if (lp::trace_pattern(k)) shown.push_back(k);
  out << "# NUMBER OF PATTERNS:       " << fixed("%6.0f", static_cast<double>(shown.size())) << '\n';
  int n = 0;
  for (const int k : shown) {
    lmo_plot::get_plot_features(k);
    out << '#' << std::string(128, '-') << '\n';
    out << "# >>>>>>>> PATTERN #: " << fixed("%6.0f", ++n) << '\n';
    const std::string file_name = macros::trimmed(lp::data_file_features(k).file_name);
    if (!file_name.empty()) out << "#        FILE_NAME  : " << file_name << '\n';
    const std::string title = macros::trimmed(lp::data_file_features(k).title);
    if (!title.empty()) out << "#            TITLE  : " << title << '\n';
    out << "#  NUMBER OF POINTS : " << fixed("%10.0f", lp::nombre_de_points(k)) << '\n';
    out << "#            MARKER : " << fixed("%6.0f", lmo_plot::cur_marker) << '\n';
    out << "#              SIZE : " << fixed("%6.1f", lmo_plot::cur_marker_size) << '\n';
    std::string colour = macros::get_rgb_color(lmo_plot::cur_color);
    colour.resize(16, ' ');
    out << "#          RGBCOLOR : " << colour << '\n';
    out << "#             STYLE : " << fixed("%6.0f", lmo_plot::cur_style) << '\n';
    out << "#         PEN WIDTH : " << fixed("%6.0f", lmo_plot::cur_pen_width) << '\n';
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

}  // namespace

void save_as_pgf(const std::string& mode) {
  std::string name;
  if (mode == "last") {
    name = lp::join_path(lp::prog_dir, "last.pgf");
  } else {
    if (!second_kit::get_save_file_name(name, "Select a file name to save the plot as Lumeo graphic file:", lp::last_dir,
                                        "Lumeo file (*.PGF)", "*.PGF"))
      return;
    name = macros::trimmed(name);
    if (name.empty()) return;
    if (name.find('.') == std::string::npos) name = (name + ".PGF").substr(0, 256);
    lmo_file::data_file_name = name;
  }
  if (!lmo_export_file::write_file(name, write_plot)) return;
  if (mode != "last") macros::show_message(name + " file has been created", "Lumeo message:", false);
}

}  // namespace lmo_pgf
