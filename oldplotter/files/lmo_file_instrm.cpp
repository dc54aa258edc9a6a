// The readers of the refinement program's data formats on a regular grid.
#include "lmo_file.h"

#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// Loads a file holding one line of start, step and end followed by free-format intensities into
// the current pattern. The grid line is looked for first, then the point count it implies decides
// how many intensities must follow. The intensities are collected in a local vector, and the
// pattern arrays are written only once the full count is there, so a failed read leaves those
// arrays as they were. The grid limits and the title, however, may already have changed by then.
const std::string grid_message = " Error reading the \"2Theta_min step 2Theta_max\" line";

// A failure of the grid: the box titled with the file name and its log line.
void grid_failure(const std::string& text, const std::string& log) {
  macros::show_message(text, "Lumeo message: " + trimmed(data_file_name));
  if (lp::write_log_file) {
    menu_module::write_log_file(log);
    menu_module::write_log_file(" ");
  }
  lp::ok = false;
}

// The number of points of the grid THmin, THstep, THmax; 0 when the step is not positive.
int grid_points() {
  // The negated comparison also turns away a step that is not a number.
  if (!(THstep > 0.0f)) return 0;
  // One is added to count both ends and 0.5 to round before truncation: 10 to 20 by 0.1 gives
  // about 99.9999985 + 1.5, hence 101 points.
  const double n = (static_cast<double>(THmax) - THmin) / THstep + 1.5;
  // The cap comes before the conversion, since converting a double beyond the range of int is
  // undefined.
  return n >= 2.0e9 ? 2000000000 : static_cast<int>(n);
}

// The text after the first three blank-separated fields of the line, left-adjusted.
std::string after_three_fields(const std::string& line) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = line.find_first_not_of(' ', at);
    // A line with fewer than four fields gives an empty text. Tabs must already be blanks, as only
    // blanks separate fields here.
    if (at == std::string::npos) return {};
    at = line.find(' ', at);
    if (at == std::string::npos) return {};
  }
  return trimmed(macros::left_adjusted(line.substr(at)));
}

}  // namespace

void lecture_fichier_instrm0() {
  lp::ok = true;
  std::string line;
  bool found = false;
  // Blank lines and lines without a grid use up the 15 tries too.
  for (int k = 1; k <= 15 && !found; ++k) {
    if (!data_unit.read(line)) break;
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (trimmed(line).empty()) continue;
    const int fields = macros::nombre_de_colonnes(line);
    // The flag was set to true on entry, so false here comes from a call made since.
    if (!lp::ok) {
      macros::show_message(grid_message, "Lumeo message: ERROR in file " + trimmed(data_file_name));
      lp::ok = false;
      return;
    }
    float first = 0.0f, step = 0.0f, last = 0.0f;
    std::istringstream words(line);
    std::string w1, w2, w3;
    words >> w1 >> w2 >> w3;
    // A line whose first three words are not finite numbers is passed over as heading text, not
    // reported as an error.
    if (runtime_format::read_list(w1 + " " + w2 + " " + w3, first, step, last) != 0 || w3.empty() ||
        !std::isfinite(first) || !std::isfinite(step) || !std::isfinite(last))
      continue;
    THmin = first, THstep = step, THmax = last;
    if (fields >= 4) plot_title = after_three_fields(line);
    found = true;
  }
  if (!found) {
    lp::ier = 1;
    macros::gestion_des_erreurs(data_file_name, grid_message);
    lp::ok = false;
    return;
  }
  if (!(THmin < THmax)) return grid_failure("! THmin <= THmax !", " => Problem: ! THmin <= THmax !");
  const int n = grid_points();
  // The size is checked before memory is reserved for the points.
  if (n > lp::Max_Points) return increase_maxpoints(lp::Max_Points);
  // Fewer than 2 points means a step that is not positive or one over twice the range: a range of
  // 1 with step 3 gives 1.
  if (n < 2) return grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  std::vector<float> y;
  y.reserve(n);
  while (static_cast<int>(y.size()) < n && data_unit.read(line)) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::vector<std::string> words;
    macros::read_words(line, words);
    for (const std::string& word : words) {
      float value = 0.0f;
      if (runtime_format::read_list(word, value) != 0 || !std::isfinite(value)) {
        lp::ier = 1;
        macros::gestion_des_erreurs(data_file_name, "Error reading the intensities (line " +
                                                        std::to_string(data_unit.number()) + ")");
        lp::ok = false;
        return;
      }
      // Surplus values on the last line needed are still checked for validity but not stored.
      if (static_cast<int>(y.size()) < n) y.push_back(value);
    }
  }
  if (static_cast<int>(y.size()) < n) {
    lp::ier = 1;
    macros::gestion_des_erreurs(data_file_name, "Error reading the intensities: " + std::to_string(y.size()) +
                                                    " of " + std::to_string(n) + " points in the file");
    lp::ok = false;
    return;
  }
  const int p = lp::nb_patterns;
  for (int i = 1; i <= n; ++i) {
    // Computed from the index, not by repeated addition, so rounding errors do not build up along
    // the pattern.
    lp::X(i, p) = THmin + static_cast<float>(i - 1) * THstep;
    lp::Y(i, p) = y[i - 1];
    const float root = std::sqrt(std::fabs(y[i - 1]));
    // The deviation is the root of the absolute count, with 1 in place of a root near zero: 400
    // gives 20, -9 gives 3 and 0 gives 1.
    lp::sigma(i, 1) = root <= 1.0e-5f ? 1.0f : root;
  }
  lp::nombre_de_points(p) = n;
}

}  // namespace lmo_file
