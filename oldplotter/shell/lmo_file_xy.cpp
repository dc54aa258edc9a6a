// The generic reader of X,Y columns (data formats 1 and 16).
#include "lmo_file.h"

#include "latx_string_utilities.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// The points of one file as they are read, stored at the end.
struct xy_points {
  std::vector<double> x;
  std::vector<std::vector<double>> y;  // one column per pattern
  std::vector<double> s;
  bool raw_sigma = false;
  int fields = 0;  // numeric fields of the first data line
};

void fail_with(const std::string& text, const std::string& line_text) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, text + " (line " + line_text + ")");
  lp::ok = false;
}

void read_failure(const std::string& text) { fail_with(text, std::to_string(data_unit.number())); }

// Skips n lines; false (with the message) at the end of the file.
bool skip_lines(int n, const std::string& text) {
  std::string line;
  for (int k = 0; k < n; ++k)
    if (!data_unit.read(line)) {
      read_failure(text);
      return false;
    }
  return true;
}

// True when the word reads whole as one number within the range of a real, which is then its
// value: a field of the data is taken whole or not at all ("10.5;200", "1.2.3", "1/0", "3*1", NaN
// and Inf do not read).
bool whole_number(const std::string& word, double& value) {
  double read = std::numeric_limits<double>::quiet_NaN();
  std::string rest;
  if (runtime_format::read_list(word, read, rest) != runtime_iostat::iostat_end || !lp::real_value(read)) return false;
  value = read;
  return true;
}

bool whole_number(const std::string& word) {
  double value = 0.0;
  return whole_number(word, value);
}

// The blank-separated words of a line.
std::vector<std::string> blank_words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The first `count` fields of a data line, each read whole; false when the line holds fewer or
// one of them does not read.
bool read_fields(const std::string& line, int count, std::vector<double>& values) {
  std::vector<std::string> words;
  macros::read_words(line, words);
  if (static_cast<int>(words.size()) < count) return false;
  values.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
    if (!whole_number(words[k], values[k])) return false;
  return true;
}

// True when line 1 of X,Y data is rather the title line that files of the refinement program's
// X, Y, sigma format begin with: its first word does not read whole as a number ("2024-03-12
// scan", "1.2.3 data", "+ data", "E9 data"). A line whose first word begins as a number does
// ("1.2.3", "-e5", NaN, Inf) and which otherwise looks like a point, every other word reading
// whole and as many words as the data line after it (next_words; 0 when none follows), is a
// mistyped point instead ("1.2.3 10", "NaN 10"), refused as such.
bool title_line(const std::string& line, std::size_t next_words) {
  const std::vector<std::string> words = blank_words(line);
  if (words.empty() || whole_number(words.front())) return false;
  if (!latx_string_utilities::begins_as_number(words.front()) || words.size() != next_words) return true;
  return !std::all_of(words.begin() + 1, words.end(), [](const std::string& w) { return whole_number(w); });
}

// The number of words of the first data line after line `first` (0 when there is none): lines
// blank or beginning with "!" or "#" are passed over, as they are after a title.
std::size_t next_data_words(std::size_t first) {
  for (std::size_t k = first + 1; k < data_unit.lines.size(); ++k) {
    const std::string line = macros::left_adjusted(data_unit.lines[k]);
    if (trimmed(line).empty() || line[0] == '!' || line[0] == '#') continue;
    return blank_words(line).size();
  }
  return 0;
}

// The fields of a data line as the read of its points takes them: blanks and commas separate, a
// comma with blanks around it being one separator ("10.0,100", "10.0, 100" and "10.0 , 100" hold
// two fields). The words of the title rule stay blank-separated.
int data_fields(std::string line) {
  std::replace(line.begin(), line.end(), ',', ' ');
  return macros::nombre_de_colonnes(line);
}

// The number (from 1) of the first field of a data line that is left empty, by two commas in a row
// or a comma that begins the line; 0 when there is none.
int empty_field(const std::string& line) {
  std::vector<std::string> words;
  macros::read_words(line, words);
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k].empty()) return static_cast<int>(k) + 1;
  return 0;
}

// The X-space check: a first X beyond 180 is time of flight, which does not mix
// with 2theta.
bool x_space_fits(float first_x, bool multicolumn) {
  const bool first_pattern = multicolumn || lp::nb_patterns <= 1;
  const bool tof = first_x > 180.0f;
  if (first_pattern) {
    lp::tof_data = tof, lp::cw_data = !tof, lp::ed_data = false;
    return true;
  }
  if (tof == lp::tof_data) return true;
  macros::show_message("! Constant wavelength data cannot be mixed with time of flight data !",
                       "Lumeo message: " + trimmed(data_file_name));
  if (lp::write_log_file) {
    menu_module::write_log_file(
        " => ! Problem: constant wavelength data "
        "cannot be mixed with time of flight data !");
    menu_module::write_log_file(" ");
  }
  lp::ok = false;
  return false;
}

// Reads the points of the free layouts from the first data line on.
bool read_columns(std::string line, xy_points& points) {
  const int fields = data_fields(line);
  if (!lp::ok || fields < 1) {
    read_failure("Error reading line 1");
    return false;
  }
  const bool spc = numero_format == 16;
  const int columns = fields >= 4 ? std::min(fields - 1, lp::Max_Patterns) : 1;
  points.y.assign(columns, {});
  points.raw_sigma = fields == 3 && !spc;
  const std::string error = fields == 1          ? "Error reading Y data"
                            : spc && fields == 3 ? "Error reading the X, skipped value and Y data of the .spc file"
                            : fields == 3        ? "Error reading X, Y and sigmas data"
                                                 : "Error reading X and Y data";
  points.fields = fields;
  std::vector<double> values;
  do {
    if (trimmed(line).empty()) continue;
    if (const int empty = empty_field(line)) {
      read_failure(error + ": field " + std::to_string(empty) + " is empty");
      return false;
    }
    if (!read_fields(line, fields >= 4 ? columns + 1 : fields, values)) {
      read_failure(error);
      return false;
    }
    const double x = fields == 1 ? static_cast<double>(points.x.size() + 1) : values[0];
    if (!points.x.empty() && std::fabs(x - points.x.back()) < 1.0e-6) continue;
    if (static_cast<int>(points.x.size()) >= lp::Max_Points) {
      increase_maxpoints(lp::Max_Points + 1);
      return false;
    }
    points.x.push_back(x);
    if (fields >= 4) {
      for (int c = 0; c < columns; ++c) points.y[c].push_back(values[c + 1]);
      continue;
    }
    const double y = fields == 1 ? values[0] : spc && fields == 3 ? values[2] : values[1];
    points.y[0].push_back(y);
    points.s.push_back(points.raw_sigma ? values[2] : root_sigma(y));
  } while (data_unit.read(line));
  return true;
}

}  // namespace

void lecture_fichier_format1() {
  lp::ok = true;
  const std::string ext = extension_of(data_file_name);
  // A TAB counts as a blank on every line, the first included: spreadsheets separate their
  // columns so.
  for (std::size_t k = data_unit.next; k < data_unit.lines.size(); ++k)
    std::replace(data_unit.lines[k].begin(), data_unit.lines[k].end(), '\t', ' ');
  std::string line;
  if (!data_unit.read(line)) return;
  // Header lines that begin with an apostrophe, as some reduction programs write them.
  while (macros::left_adjusted(line).rfind('\'', 0) == 0) {
    get_header_info(macros::left_adjusted(line));
    if (!data_unit.read(line)) {
      macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
      lp::ok = false;
      return;
    }
  }
  const std::size_t first = data_unit.next - 1;
  xy_points points;
  const bool chi = ext == "chi";
  const bool igor = !chi && line.rfind("IGOR", 0) == 0 && ext == "int";
  if (chi) {
    if (!skip_lines(2, "! Error reading header line !")) return;
    int npts = 0;
    if (!data_unit.read(line) || runtime_format::read_list(line, npts) != 0) {
      fail_with(" ! Error reading the number of points (line 4) !", std::to_string(first + 4));
      return;
    }
    if (npts > lp::Max_Points) {
      increase_maxpoints(lp::Max_Points);
      return;
    }
    if (npts < 1) {
      fail_with(" ! Error reading the number of points (line 4) !", std::to_string(first + 4));
      return;
    }
    points.y.assign(1, {});
    for (int i = 0; i < npts; ++i) {
      if (!data_unit.read(line)) {
        fail_with("Error reading X and Y data", std::to_string(data_unit.number() + 1));
        return;
      }
      std::vector<double> xy;
      if (!read_fields(line, 2, xy)) {
        read_failure("Error reading X and Y data");
        return;
      }
      const double x = xy[0], y = xy[1];
      if (!points.x.empty() && std::fabs(x - points.x.back()) < 1.0e-6) {
        macros::show_message(
            "!! Continuous points have same X = " + runtime_format::format_line("(F12.5)", x) + " values !!",
            "Lumeo message:");
        lp::ok = false;
        return;
      }
      points.x.push_back(x);
      points.y[0].push_back(y);
      points.s.push_back(root_sigma(y));
    }
  } else if (igor) {
    if (!skip_lines(2, "Error reading comment line")) return;
    points.y.assign(1, {});
    while (data_unit.read(line) && line.rfind("END", 0) != 0) {
      if (trimmed(line).empty()) continue;
      std::vector<double> xy;
      if (!read_fields(line, 2, xy)) {
        read_failure("Error reading X and Y data");
        return;
      }
      const double x = xy[0], y = xy[1];
      if (!points.x.empty() && std::fabs(x - points.x.back()) < 1.0e-6) continue;
      if (static_cast<int>(points.x.size()) >= lp::Max_Points) {
        increase_maxpoints(lp::Max_Points + 1);
        return;
      }
      points.x.push_back(x);
      points.y[0].push_back(y);
      points.s.push_back(root_sigma(y));
    }
  } else {
    std::string second;
    const bool has_second = data_unit.read(second);
    data_unit.next = first;
    if (line.rfind("XYDATA", 0) == 0) {
      data_unit.read(line);
      if (!data_unit.read(line)) {
        read_failure("Error reading \"XYDATA\" line");
        return;
      }
      plot_title = trimmed(line);
      if (!skip_lines(4, "Error reading comment line")) return;
      while (data_unit.next < data_unit.lines.size() && data_unit.lines[data_unit.next].rfind("!", 0) == 0)
        ++data_unit.next;
    } else if (line.rfind("GENERAL", 0) == 0 && ext == "int") {
      data_unit.next = first + 2;
    } else if (has_second && second.rfind("----------", 0) == 0) {
      data_unit.next = first + 2;
    } else if (numero_format == 1 && title_line(line, next_data_words(first))) {
      // The title, then the comment lines that may follow it.
      plot_title = trimmed(line);
      data_unit.next = first + 1;
      while (data_unit.next < data_unit.lines.size()) {
        const std::string next = macros::left_adjusted(data_unit.lines[data_unit.next]);
        if (!trimmed(next).empty() && next[0] != '!' && next[0] != '#') break;
        get_header_info(next);
        ++data_unit.next;
      }
    }
    if (!data_unit.read(line)) {
      macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
      lp::ok = false;
      return;
    }
    if (!read_columns(line, points)) return;
    multi_column_file = points.y.size() > 1;
  }
  if (points.x.empty()) {
    macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  if (!igor && !x_space_fits(points.x.front(), multi_column_file)) return;
  // The read succeeded: the points go to the store, on the linear scale when the file was saved
  // on another.
  if (const written_scale scale = written_y_scale(data_unit.lines); scale != written_scale::linear) {
    for (std::size_t i = 0; i < points.x.size(); ++i) {
      const double x = points.x[i];
      for (std::vector<double>& column : points.y) column[i] = linear_from_written(column[i], x, scale);
      if (i < points.s.size())
        points.s[i] = points.raw_sigma ? linear_deviation_from_written(points.s[i], points.y[0][i], x, scale)
                                       : root_sigma(points.y[0][i]);
    }
  }
  const int n = static_cast<int>(points.x.size());
  const int first_pattern = multi_column_file ? 1 : lp::nb_patterns;
  for (std::size_t c = 0; c < points.y.size(); ++c) {
    const int p = first_pattern + static_cast<int>(c);
    for (int i = 1; i <= n; ++i) lp::X(i, p) = points.x[i - 1], lp::Y(i, p) = points.y[c][i - 1];
    lp::nombre_de_points(p) = n;
  }
  for (int i = 1; i <= static_cast<int>(points.s.size()); ++i) lp::sigma(i, 1) = points.s[i - 1];
  if (multi_column_file) {
    lp::nb_patterns = static_cast<int>(points.y.size());
    nb_files_on_screen = lp::nb_patterns;
    num_file_on_screen = 1;
  }
  THmin = points.x.front(), THmax = points.x.back();
  if (points.fields == 2 || chi || igor || (points.fields == 3 && numero_format == 1))
    lp::QV_Format(lp::nb_patterns) = 10;
  if (points.raw_sigma) lp::sigma_kind(lp::nb_patterns) = 1;
}

}  // namespace lmo_file
