// The readers of the refinement program's data formats on a regular grid.
#include "lmo_file.h"
#include "lmo_box0.h"

#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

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

// The first X and the step of the grid as the file gives them; THmin and THstep
// hold them in single reals.
double grid_min = 0.0, grid_step = 0.0;

void set_grid(double first, double step, double last) {
  grid_min = first, grid_step = step;
  THmin = static_cast<float>(first), THstep = static_cast<float>(step), THmax = static_cast<float>(last);
}

// The number of points of the grid THmin, THstep, THmax; 0 when the step is not
// positive.
int grid_points() {
  if (!(THstep > 0.0f)) return 0;
  const double n = (static_cast<double>(THmax) - THmin) / THstep + 1.5;
  return n >= 2.0e9 ? 2000000000 : static_cast<int>(n);
}

// The text after the first three blank-separated fields of the line,
// left-adjusted.
std::string after_three_fields(const std::string& line) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) return {};
    at = line.find(' ', at);
    if (at == std::string::npos) return {};
  }
  return trimmed(macros::left_adjusted(line.substr(at)));
}

// Reads THmin, THstep and THmax in free form from as many lines as they need;
// false (with the message) when they cannot be read.
bool read_grid_triple(const std::string& message) {
  std::vector<double> values;
  std::string line;
  while (values.size() < 3 && data_unit.read(line)) {
    std::vector<std::string> words;
    macros::read_words(line, words);
    for (const std::string& word : words) {
      if (values.size() == 3) break;
      double value = 0.0;
      if (runtime_format::read_list(word, value) != 0 || !lp::real_value(value)) {
        lp::ier = 1;
        macros::gestion_des_erreurs(data_file_name, message + " (line " + std::to_string(data_unit.number()) + ")");
        lp::ok = false;
        return false;
      }
      values.push_back(value);
    }
  }
  if (values.size() < 3) {
    lp::ier = 1;
    macros::gestion_des_erreurs(data_file_name, message);
    lp::ok = false;
    return false;
  }
  set_grid(values[0], values[1], values[2]);
  return true;
}

// The point count of the grid just read, after the checks of the grid; 0 when
// the read fails.
int checked_grid_points(const std::string& order_log) {
  if (!(THmin < THmax)) {
    grid_failure("! THmin <= THmax !", order_log);
    return 0;
  }
  const int n = grid_points();
  if (n > lp::Max_Points) {
    increase_maxpoints(lp::Max_Points);
    return 0;
  }
  if (n < 2) {
    grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return 0;
  }
  return n;
}

// Reports a data line that cannot be read, or the end of the file before the
// last point.
void data_failure(const std::string& what) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, what);
  lp::ok = false;
}

// Stores the grid of n points with the intensities and standard deviations in
// pattern nb_patterns.
void store_grid(const std::vector<double>& y, const std::vector<double>& s) {
  const int p = lp::nb_patterns, n = static_cast<int>(y.size());
  for (int i = 1; i <= n; ++i) {
    lp::X(i, p) = grid_min + (i - 1) * grid_step;
    lp::Y(i, p) = y[i - 1];
    lp::sigma(i, 1) = s[i - 1];
  }
  lp::nombre_de_points(p) = n;
}

// Reads n values in free form (any number per line) into values; false (with
// the message) on a word that is not a number or at the end of the file before
// the last value.
bool read_free_values(int n, const std::string& what, std::vector<double>& values) {
  values.clear();
  values.reserve(n);
  std::string line;
  while (static_cast<int>(values.size()) < n && data_unit.read(line)) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::vector<std::string> words;
    macros::read_words(line, words);
    for (const std::string& word : words) {
      if (static_cast<int>(values.size()) == n) break;
      double value = 0.0;
      if (runtime_format::read_list(word, value) != 0 || !lp::real_value(value)) {
        data_failure("Error reading " + what + " (line " + std::to_string(data_unit.number()) + ")");
        return false;
      }
      values.push_back(value);
    }
  }
  if (static_cast<int>(values.size()) == n) return true;
  data_failure("Error reading " + what + ": " + std::to_string(values.size()) + " of " + std::to_string(n) +
               " values in the file");
  return false;
}

// Reads one record of ten fixed fields of 8 columns in the edit descriptor
// (F8.0 or F8.1) into the values, up to n of them; false (with the message)
// when the record is missing or a field cannot be read.
bool read_ten_fields(const char* descriptor, int n, const std::string& what, std::vector<double>& values) {
  std::string line;
  if (!data_unit.read(line)) {
    data_failure("Error reading the " + what + ": " + std::to_string(values.size()) + " of " + std::to_string(n) +
                 " points in the file");
    return false;
  }
  line.resize(std::max<std::size_t>(line.size(), 80), ' ');
  for (int j = 1; j <= 10 && static_cast<int>(values.size()) < n; ++j) {
    double value = 0.0;
    if (macros::read_fields(line.substr(8 * j - 8, 8), descriptor, value) != 0 || !lp::real_value(value)) {
      data_failure("Error reading the " + what + " (line " + std::to_string(data_unit.number()) + ")");
      return false;
    }
    values.push_back(value);
  }
  return true;
}

// Reads n pairs of counter number c (F2.0) and intensity I (F<width>.0) in
// records of ten pairs; I and c at most 1.0E-5 become 1, and the standard
// deviation is the root of I / c; counters sums c.
bool read_counter_records(int n, int width, std::vector<double>& y, std::vector<double>& s, double& counters) {
  const std::string descriptor = "(F2.0,F" + std::to_string(width) + ".0)";
  const int pair = 2 + width;
  std::string line;
  while (static_cast<int>(y.size()) < n) {
    if (!data_unit.read(line)) {
      data_failure("Error reading the counters and intensities: " + std::to_string(y.size()) + " of " +
                   std::to_string(n) + " points in the file");
      return false;
    }
    line.resize(std::max<std::size_t>(line.size(), 10 * pair), ' ');
    for (int j = 1; j <= 10 && static_cast<int>(y.size()) < n; ++j) {
      double c = 0.0, intensity = 0.0;
      if (macros::read_fields(line.substr(pair * (j - 1), pair), descriptor, c, intensity) != 0 ||
          !lp::real_value(c) || !lp::real_value(intensity)) {
        data_failure("Error reading the counters and intensities (line " + std::to_string(data_unit.number()) + ")");
        return false;
      }
      if (intensity <= 1.0e-5) intensity = 1.0;
      if (c <= 1.0e-5) c = 1.0;
      y.push_back(intensity);
      s.push_back(std::sqrt(std::fabs(intensity) / c));
      counters += c;
    }
  }
  return true;
}

}  // namespace

void lecture_fichier_instrm4() {
  lp::ok = true;
  if (!read_grid_triple("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  const int n = grid_points();
  if (n > lp::Max_Points) return increase_maxpoints(n);
  if (n < 2) return grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  std::vector<double> y, s;
  while (static_cast<int>(y.size()) < n)
    if (!read_ten_fields("(F8.0)", n, "intensities", y) || !read_ten_fields("(F8.1)", n, "standard deviations", s))
      return;
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (y[i] < 1.0e-5 && i > 0) y[i] = y[i - 1];
    if (s[i] < 1.0e-5) s[i] = 1.0;
  }
  store_grid(y, s);
  lp::sigma_kind(lp::nb_patterns) = 1;
}

void lecture_fichier_instrm5() {
  lp::ok = true;
  std::string line;
  if (!data_unit.read(line)) return data_failure("Error reading line 1");
  plot_title = trimmed(line);
  if (!data_unit.read(line) || !data_unit.read(line)) return data_failure("Error reading lines 2 & 3");
  int unused = 0, k = 0;
  float r1 = 0.0f, r2 = 0.0f, monitor_a = 0.0f, monitor_b = 0.0f;
  if (!data_unit.read(line)) return data_failure("Error reading line 4");
  line.resize(std::max<std::size_t>(line.size(), 52), ' ');
  if (macros::read_fields(line, "(I6,1X,2F10.3,I5,2F10.1)", unused, r1, r2, k, monitor_a, monitor_b) != 0 ||
      !std::isfinite(monitor_a) || !std::isfinite(monitor_b))
    return data_failure("Error reading line 4");
  if (!read_grid_triple("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  const int n = checked_grid_points(" => ! THmin <= THmax !");
  if (n == 0) return;
  std::vector<double> y, s;
  if (!read_free_values(n, "the intensities", y)) return;
  if (k != 0) {
    while (static_cast<int>(s.size()) < n)
      if (!read_ten_fields("(F8.2)", n, "standard deviations", s)) return;
    lp::sigma_kind(lp::nb_patterns) = 1;
  } else {
    const float f = monitor_a > 1.0f && monitor_b > 1.0f ? (monitor_a / monitor_b) * (monitor_a / monitor_b) : 1.0f;
    for (const double intensity : y) {
      const double root = std::sqrt(std::fabs(f * intensity));
      s.push_back(root <= 1.0e-5 ? 1.0 : root);
    }
  }
  store_grid(y, s);
}

void lecture_fichier_instrm6() {
  lp::ok = true;
  std::string line;
  if (!data_unit.read(line)) return data_failure("Error reading line 1");
  plot_title = trimmed(line);
  float m1 = 0.0f, m2 = 0.0f;
  const auto fixed = [&](const char* format, const std::string& message, auto&... values) {
    if (data_unit.read(line) && macros::read_fields(line, format, values...) == 0 &&
        (lp::real_value(values) && ...))
      return true;
    data_failure(message);
    return false;
  };
  double first = 0.0, step = 0.0;
  if (!fixed("(16X,F8.3)", "Error reading the \"Step\" parameter", step) ||
      !fixed("(F8.3)", "Error reading the \"2Theta_min\" parameter", first) ||
      !fixed("(2F8.3)", "Error reading the \"Monitor\" parameter", m1, m2))
    return;
  set_grid(first, step, THmax);  // THmax follows from the points read
  float f = 1.0f;
  if (m2 >= 1.0f)
    f = m1 / m2;
  else
    m2 = m1;
  // Records of ten pairs up to the end record, whose first intensity is -1000; the last data
  // record before it is not kept.
  std::vector<std::array<double, 20>> records;
  while (static_cast<int>(records.size()) < lp::Max_Points / 10 && data_unit.read(line)) {
    line.resize(std::max<std::size_t>(line.size(), 80), ' ');
    std::array<double, 20> record{};
    for (int j = 1; j <= 10; ++j)
      if (macros::read_fields(line.substr(8 * j - 8, 8), "(F2.0,F6.0)", record[2 * j - 2],
                                         record[2 * j - 1]) != 0 ||
          !lp::real_value(record[2 * j - 2]) || !lp::real_value(record[2 * j - 1]))
        return data_failure("Error reading the counters and intensities (line " + std::to_string(data_unit.number()) +
                            ")");
    if (std::fabs(record[1] + 1000.0) < 0.001) break;
    records.push_back(record);
  }
  const int n = 10 * static_cast<int>(records.size()) - 10;
  if (n < 2) return grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  std::vector<double> y, s;
  double counters = 0.0;
  for (int i = 0; i < n; ++i) {
    double c = records[i / 10][2 * (i % 10)], intensity = records[i / 10][2 * (i % 10) + 1];
    if (intensity < eps_small) intensity = 1.0;
    if (c < eps_small) c = 1.0;
    y.push_back(intensity);
    s.push_back(std::sqrt(std::fabs(intensity) * f / c));
    counters += c;
  }
  THmax = THmin + static_cast<float>(n - 1) * THstep;
  store_grid(y, s);
  mean_nb_counters = static_cast<float>(counters / n);
  lp::sigma_kind(lp::nb_patterns) = 1;
}

void lecture_fichier_instrm11() {
  // Asked whether the data are to be normalised to the mean counting time; a command line or
  // command file normalises them.
  int normalised = 1;
  if (!batch_mode) {
    lmo_box0::instrm11_data_type(normalised);
    if (!lp::ok) return;
  }
  lp::ok = true;
  std::string line;
  for (int k = 1; k <= 4; ++k)
    if (!data_unit.read(line)) return data_failure("Error reading lines 1-4");
  if (!read_grid_triple("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  const int n = checked_grid_points(" => Problem: ! THmin <= THmax !");
  if (n == 0) return;
  std::vector<double> t, y;
  while (static_cast<int>(y.size()) < n) {
    if (!data_unit.read(line))
      return data_failure("Error reading the times and counts: " + std::to_string(y.size()) + " of " +
                          std::to_string(n) + " points in the file");
    line.resize(std::max<std::size_t>(line.size(), 80), ' ');
    for (int j = 1; j <= 5 && static_cast<int>(y.size()) < n; ++j) {
      double time = 0.0, count = 0.0;
      if (macros::read_fields(line.substr(16 * j - 16, 16), "(F6.0,F10.0)", time, count) != 0 ||
          !lp::real_value(time) || !lp::real_value(count))
        return data_failure("Error reading the times and counts (line " + std::to_string(data_unit.number()) + ")");
      t.push_back(time);
      y.push_back(count);
    }
  }
  std::vector<double> s(n);
  if (normalised == 1) {
    double mean_time = 0.0;
    for (int i = 0; i < n; ++i) {
      if (t[i] < 1.0e-6) {
        macros::show_message(" ! Zero time at " + runtime_format::format_line("(I5)", i + 1) + "point !", "");
        lp::ok = false;
        return;
      }
      mean_time += t[i];
    }
    mean_time /= n;
    for (int i = 0; i < n; ++i) {
      y[i] = mean_time * y[i] / t[i];
      s[i] = std::sqrt(std::fabs(y[i]));
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const double root = std::sqrt(std::fabs(y[i]));
      s[i] = root <= 1.0e-5 ? 1.0 : root;
    }
  }
  store_grid(y, s);
  lp::sigma_kind(lp::nb_patterns) = 1;
}

void lecture_fichier_instrm8() {
  lp::ok = true;
  std::string line;
  if (!data_unit.read(line)) return data_failure("Error reading line 1");
  plot_title = trimmed(line);
  if (!data_unit.read(line)) return data_failure("Error reading line 2");
  if (!read_grid_triple(" Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  const int n = grid_points();
  if (n > lp::Max_Points) return increase_maxpoints(lp::Max_Points);
  if (n < 2) return grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  std::vector<double> y, s;
  if (!read_free_values(n, "the intensities", y) || !read_free_values(n, "the standard deviations", s)) return;
  for (double& sigma : s)
    if (sigma <= 1.0e-5) sigma = 1.0;
  store_grid(y, s);
  lp::sigma_kind(lp::nb_patterns) = 1;
}

void lecture_fichier_instrm1() {
  lp::ok = true;
  if (!read_grid_triple(" Error reading the \"2Theta_min step 2theta_max\" line")) return;
  const int n = checked_grid_points(" => Problem: THmin <= THmax !");
  if (n == 0) return;
  std::vector<double> y, s;
  double counters = 0.0;
  if (!read_counter_records(n, 6, y, s, counters)) return;
  store_grid(y, s);
  mean_nb_counters = static_cast<float>(counters / n);
  lp::sigma_kind(lp::nb_patterns) = 1;
}

void lecture_fichier_instrm3() {
  lp::ok = true;
  std::string line;
  if (!data_unit.read(line)) return data_failure("Error reading line 1");
  if (!data_unit.read(line)) return data_failure("Error reading line 2");
  plot_title = line.size() > 32 ? trimmed(line.substr(32)) : std::string();
  if (!data_unit.read(line)) return data_failure("Error reading line 3");
  std::vector<double> numbers;
  if (!read_free_values(9, "line 4", numbers)) return;
  set_grid(numbers[2], numbers[8], THmax);  // THmax follows from the point count
  if (THmin > 180.0f)
    return grid_failure("! Erroneous format: THmin > 180.00 !", " => ! Erroneous format: THmin > 180.00 !");
  int n = 0;
  if (!data_unit.read(line) ||
      macros::read_fields(line.substr(0, std::min<std::size_t>(line.size(), 4)), "(I4)", n) != 0)
    return data_failure("Error reading line 5");
  if (n > lp::Max_Points) return increase_maxpoints(lp::Max_Points);
  if (n < 2) return grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  std::vector<double> y, s;
  double counters = 0.0;
  if (!read_counter_records(n, 8, y, s, counters)) return;
  THmax = THmin + static_cast<float>(n - 1) * THstep;
  if (THmax > 180.0f)
    return grid_failure("! Erroneous format: THmax > 180.00 !", " => ! Erroneous format: THmax > 180.00 !");
  store_grid(y, s);
  lp::sigma_kind(lp::nb_patterns) = 1;
}

void lecture_fichier_instrm0() {
  lp::ok = true;
  std::string line;
  bool found = false;
  for (int k = 1; k <= 15 && !found; ++k) {
    if (!data_unit.read(line)) break;
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (trimmed(line).empty()) continue;
    const int fields = macros::nombre_de_colonnes(line);
    if (!lp::ok) {
      macros::show_message(grid_message, "Lumeo message: ERROR in file " + trimmed(data_file_name));
      lp::ok = false;
      return;
    }
    double first = 0.0, step = 0.0, last = 0.0;
    std::istringstream words(line);
    std::string w1, w2, w3;
    words >> w1 >> w2 >> w3;
    if (runtime_format::read_list(w1 + " " + w2 + " " + w3, first, step, last) != 0 || w3.empty() ||
        !lp::real_value(first) || !lp::real_value(step) || !lp::real_value(last))
      continue;
    set_grid(first, step, last);
    if (fields >= 4) plot_title = after_three_fields(line);
    found = true;
  }
  if (!found) {
    lp::ier = 1;
    macros::gestion_des_erreurs(data_file_name, grid_message);
    lp::ok = false;
    return;
  }
  const int n = checked_grid_points(" => Problem: ! THmin <= THmax !");
  if (n == 0) return;
  std::vector<double> y;
  if (!read_free_values(n, "the intensities", y)) return;
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    const double root = std::sqrt(std::fabs(y[i]));
    s[i] = root <= 1.0e-5 ? 1.0 : root;
  }
  store_grid(y, s);
}

}  // namespace lmo_file
