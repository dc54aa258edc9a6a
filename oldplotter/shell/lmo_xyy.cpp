// The reader of multicolumn XYY files.
#include "lmo_xyy.h"

#include "latx_string_utilities.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace lmo_xyy {

namespace lp = lumeo_params;
namespace lf = lmo_file;
using latx_string_utilities::l_case;
using macros::trimmed;

namespace {

// max_runs bounds the patterns of one file and is also the number asked of the new store;
// least_points is the smallest number of points asked for.
constexpr int max_runs = 1000, least_points = 1000;

// Gives exactly ntab + 1 fields whatever the line holds, so callers may index by column without a
// check. With ntab = 3, "1 TAB 2" gives "1", "2", "" and ""; fields beyond the last column are
// dropped, and each is cut to 16 characters.
std::vector<std::string> fields_of(const std::string& line, int ntab) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (int k = 0; k <= ntab; ++k) {
    const auto tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at).substr(0, 16));
    if (tab == std::string::npos) {
      // From here on the search finds no further TAB and substr at the line's size gives an empty
      // field.
      at = line.size();
    } else {
      at = tab + 1;
    }
  }
  return fields;
}

// One future pattern. The three vectors always have the same length, since a point without a
// deviation gets 0 in s; sigmas tells whether s is to be used.
struct run {
  std::string legend;
  std::vector<double> x = {}, y = {}, s = {};
  bool sigmas = false;
};

// Called only while the file is being parsed, before the store is renewed, so the old patterns
// survive.
void failure(const std::string& message) {
  lp::ier = 1;
  macros::gestion_des_erreurs(lf::data_file_name, message);
  lp::ok = false;
}

}  // namespace

// The number of columns is this count plus one.
int get_tab_nb(const std::string& line) { return static_cast<int>(std::count(line.begin(), line.end(), '\t')); }

// Parses the whole file into runs, converts them to the linear scale, and only then renews the
// store and fills it. Nothing that can be refused in the file is left to check after that point.
void lecture_fichier_xyy() {
  const std::string name = trimmed(macros::left_adjusted(lf::data_file_name));
  auto read = lf::file_lines(name);
  if (!read) {
    macros::show_message(" ERROR OPENING THE " + name + " FILE !", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  std::vector<std::string>& lines = *read;
  for (std::string& line : lines) line = macros::left_adjusted(line).substr(0, 512);
  std::size_t next = 0;
  while (next < lines.size() && get_tab_nb(lines[next]) == 0) ++next;
  if (next == lines.size()) return failure("No TAB-separated header line of column labels");
  const int ntab = get_tab_nb(lines[next]);
  std::string header = lines[next++];
  // One leading "!" is taken off, so that it does not become part of the X label.
  if (!header.empty() && header[0] == '!') header.erase(0, 1);
  std::vector<std::string> labels = fields_of(header, ntab);
  for (std::string& label : labels) label = trimmed(macros::left_adjusted(label));
  // Indexed by column number from 1, as the messages count them; labels and fields are indexed
  // from 0, hence the "- 1" in their use.
  std::vector<bool> sigma_column(ntab + 2, false);
  // The case is ignored, so "SIG(I)" marks a column too.
  for (int k = 1; k <= ntab + 1; ++k) sigma_column[k] = l_case(labels[k - 1]).substr(0, 4) == "sig(";
  const bool any_sigma = std::find(sigma_column.begin(), sigma_column.end(), true) != sigma_column.end();

  // The runs: a line belongs to the patterns of its filled Y columns (the sigma columns aside); a
  // line that fills other columns than the line before starts new patterns.
  std::vector<run> runs;
  std::vector<int> previous;  // the columns of the current runs
  // Index in runs of the first pattern of the current group; the pattern of columns[j] is
  // runs[first_run + j].
  std::size_t first_run = 0;
  for (; next < lines.size(); ++next) {
    const std::string& line = lines[next];
    if (trimmed(line).empty()) continue;
    const std::vector<std::string> fields = fields_of(line, ntab);
    // An empty field is accepted and read as 0, which applies to X, Y and the deviations alike.
    const auto number = [&](int column, double& value) {
      value = 0.0;
      const std::string text = trimmed(fields[column - 1]);
      if (text.empty()) return true;
      return runtime_format::read_list(text, value) == 0 && lp::real_value(value);
    };
    std::vector<int> columns;
    // In a table of two columns the second is always the Y, even when empty, so its points all go
    // to one run.
    if (ntab < 2) {
      columns = {2};
    } else {
      for (int c = 2; c <= ntab + 1; ++c)
        if (!sigma_column[c] && !trimmed(fields[c - 1]).empty()) columns.push_back(c);
      // A line that fills no Y column continues the current runs with Y = 0. Before any run exists
      // there is nothing to continue, and the line is skipped.
      if (columns.empty()) columns = previous;
    }
    if (columns.empty()) continue;
    // If columns 2 and 3 are filled, then only 3, then both again, the runs are 0 and 1, then 2,
    // then 3 and 4: earlier runs are not resumed.
    if (columns != previous) {
      if (runs.size() + columns.size() > max_runs)
        return failure("More than " + std::to_string(max_runs) + " patterns (line " + std::to_string(next + 1) + ")");
      first_run = runs.size();
      for (int c : columns) runs.push_back({labels[c - 1]});
      previous = columns;
    }
    double x = 0.0;
    if (!number(1, x)) return failure("Error reading X (line " + std::to_string(next + 1) + ")");
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const int c = columns[j];
      // The reference stays valid because runs does not grow inside this loop.
      run& r = runs[first_run + j];
      double y = 0.0, s = 0.0;
      if (!number(c, y)) return failure("Error reading column " + std::to_string(c) + " (line " +
                                        std::to_string(next + 1) + ")");
      // A deviation belongs to the Y column directly to its left.
      const bool with_sigma = ntab >= 2 && c + 1 <= ntab + 1 && sigma_column[c + 1];
      if (with_sigma && !number(c + 1, s))
        return failure("Error reading column " + std::to_string(c + 1) + " (line " + std::to_string(next + 1) + ")");
      r.x.push_back(x), r.y.push_back(y), r.s.push_back(s);
      r.sigmas = r.sigmas || with_sigma;
    }
  }
  if (runs.empty()) {
    macros::show_message(name + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }

  // Values saved on a non-linear Y scale come back to the linear one.
  if (const lf::written_scale scale = lf::written_y_scale(lines); scale != lf::written_scale::linear)
    for (run& r : runs)
      for (std::size_t i = 0; i < r.x.size(); ++i) {
        r.y[i] = lf::linear_from_written(r.y[i], r.x[i], scale);
        // Receives the Y already made linear by the line above; in the other order it would get
        // the written value.
        r.s[i] = lf::linear_deviation_from_written(r.s[i], r.y[i], r.x[i], scale);
      }

  // A fresh store for the runs.
  std::size_t longest = 0;
  for (const run& r : runs) longest = std::max(longest, r.x.size());
  // A longest run of 250 points asks for 1000, one of 4200 for 4200.
  lf::fresh_store(max_runs, std::max<int>(least_points, static_cast<int>(longest)), true);
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  lp::current_file = name;
  // A bare file name leaves the last directory unchanged.
  if (!trimmed(directory).empty()) lp::last_dir = trimmed(directory);
  lf::nb_files_on_screen = lf::num_file_on_screen = 0;
  lp::nb_patterns = static_cast<int>(runs.size());
  for (int p = 1; p <= lp::nb_patterns; ++p) {
    const run& r = runs[p - 1];
    const int n = static_cast<int>(r.x.size());
    for (int i = 1; i <= n; ++i) {
      lp::X(i, p) = r.x[i - 1], lp::Y(i, p) = r.y[i - 1];
      // The deviations are stored under the pattern's own number, and only for runs that have
      // them.
      if (r.sigmas) lp::sigma(i, p) = r.s[i - 1];
    }
    lp::nombre_de_points(p) = n;
    lp::data_file_features(p).short_name = r.legend;
    lp::data_file_features(p).file_name = name;
    lp::data_file_features(p).format_number = -2;
    lp::sigma_read(p) = r.sigmas ? 1 : 0;
    lp::sigma_kind(p) = r.sigmas ? 1 : 0;
  }
  draw_error_bars = any_sigma;
  lp::x_legend_text = labels[0];
  lf::user_legends = true;
  lp::ok = true;
  if (lp::write_log_file)
    menu_module::write_log_file(" > " + name + " read: " + std::to_string(lp::nb_patterns) + " patterns");
}

}  // namespace lmo_xyy
