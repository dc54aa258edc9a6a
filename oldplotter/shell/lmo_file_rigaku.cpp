// The readers of CPI files (format 12) and of the Rigaku RINT text exports
// (format 15).
#include "lmo_file.h"

#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

void failure(const std::string& message, std::size_t line) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, message + (line ? " (line " + std::to_string(line) + ")" : ""));
  lp::ok = false;
}

// The number of the text, within the range of a real.
template <class Real>
bool number_of(const std::string& text, Real& value) {
  double v = 0.0;
  if (trimmed(text).empty() || runtime_format::read_list(text, v) != 0 || !lp::real_value(v)) return false;
  value = static_cast<Real>(v);
  return true;
}

// Stores the points in pattern p, as far as the store holds them.
void store(int p, const std::vector<double>& x, const std::vector<double>& y) {
  const int n = points_kept(static_cast<int>(y.size()));
  for (int i = 1; i <= n; ++i)
    lp::X(i, p) = x[i - 1], lp::Y(i, p) = y[i - 1], lp::sigma(i, 1) = root_sigma(y[i - 1]);
  lp::nombre_de_points(p) = n;
  lp::sigma_kind(p) = 0;
}

void grid_failure(const std::string& text, const std::string& log) {
  macros::show_message(text, "Lumeo message: " + trimmed(data_file_name));
  if (lp::write_log_file) menu_module::write_log_file(log), menu_module::write_log_file(" ");
  lp::ok = false;
}

}  // namespace

void data_cpi() {
  const int p = lp::nb_patterns;
  std::string line;
  double thmin = 0.0, thmax = 0.0, step = 0.0;
  float w = lp::longueur_d_onde(p);
  // A line of the header read as a number: false, with the message, when the file ends or the
  // line holds none.
  const auto header_number = [&](const char* message, auto& value) {
    if (!data_unit.read(line)) return failure(std::string(message) + ": the file ends", 0), false;
    if (!number_of(line, value)) return failure(message, data_unit.number()), false;
    return true;
  };
  if (!data_unit.read(line)) return failure(": line 1 (comment)", 0);
  if (!header_number(": line 2 (2Theta_min)", thmin) || !header_number(": line3 (2Theta_max", thmax)) return;
  if (!(thmin < thmax)) return grid_failure("! THmin <= THmax !", " => Problem: ! THmin <= THmax !");
  if (!header_number(": line 4 (2theta_step)", step)) return;
  const double count = step > 0.0 ? (thmax - thmin) / step + 1.5 : 0.0;
  const int n = count > 2.0e9 ? 2000000000 : static_cast<int>(count);
  if (n > lp::Max_Points) return increase_maxpoints(lp::Max_Points);
  if (n < 2)
    return grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  if (!data_unit.read(line)) return failure(": line 5 (target)", 0);
  if (!header_number(": line 6 (wavelength)", w)) return;
  bool scan = false;
  while (data_unit.read(line))
    if (line.substr(0, 8) == "SCANDATA") {
      scan = true;
      break;
    }
  if (!scan) return failure("No SCANDATA line", 0);
  std::vector<double> x, y;
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> words;
    double v = 0.0;
    if (!data_unit.read(line))
      return failure("The file ends after " + std::to_string(i) + " of " + std::to_string(n) + " intensities", 0);
    if (!macros::read_words(line, words) || words.empty() || !number_of(words[0], v))
      return failure("Error reading the intensity", data_unit.number());
    x.push_back(thmin + i * step), y.push_back(v);
  }
  THmin = static_cast<float>(thmin), THmax = static_cast<float>(thmax), THstep = static_cast<float>(step);
  lp::longueur_d_onde(p) = w;
  store(p, x, y);
  lp::ok = true;
}

void data_rigaku_txt() {
  const int p = lp::nb_patterns;
  std::string line, title = plot_title;
  float start = THmin, stop = THmax, step = THstep;
  const std::size_t first = data_unit.next;
  bool header_ended = false;
  while (data_unit.read(line)) {
    const std::string l = macros::left_adjusted(line.substr(0, 256));
    const auto tab = l.find('\t');
    if (trimmed(l).empty() || tab == std::string::npos || tab == 0) continue;
    const std::string key = trimmed(l.substr(0, tab)), value = l.substr(tab + 1);
    if (key == "Sample") {
      title = value;
    } else if (key == "Start" || key == "Stop" || key == "Step") {
      float& target = key == "Start" ? start : key == "Stop" ? stop : step;
      if (!number_of(value, target))
        return failure("Error readind the \"" + key + "\" field", data_unit.number());
      if (key == "Step") {
        header_ended = true;
        break;
      }
    }
  }
  if (!header_ended) data_unit.next = first;
  std::vector<double> x, y;
  while (data_unit.read(line)) {
    const std::string l = trimmed(macros::left_adjusted(line.substr(0, 256)));
    if (l.empty() || l[0] == '!' || l[0] == '#' || std::isalpha(static_cast<unsigned char>(l[0]))) continue;
    auto separator = l.find('\t');
    if (separator == std::string::npos) separator = l.find(',');
    double a = 0.0, b = 0.0;
    if (separator != std::string::npos && separator >= 1) {
      const std::string after = l.substr(separator + 1);
      if (trimmed(after).empty()) break;  // an empty field ends the data
      if (!number_of(l.substr(0, separator), a)) return failure("Error reading X data", data_unit.number());
      if (!number_of(after, b)) return failure("Error reading Y data", data_unit.number());
    } else {
      std::vector<std::string> words;
      macros::read_words(l, words);
      if (words.size() < 2) break;
      if (!number_of(words[0], a) || !number_of(words[1], b))
        return failure("Error reading X and Y data", data_unit.number());
    }
    x.push_back(a), y.push_back(b);
  }
  if (x.size() < 2) {
    macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  plot_title = title;
  store(p, x, y);
  const int n = lp::nombre_de_points(p);
  THmin = static_cast<float>(x.front()), THmax = static_cast<float>(x[n - 1]);
  THstep = (THmax - THmin) / static_cast<float>(n - 1);
  lp::ok = true;
}

void data_rigaku_asc() {
  const int p = lp::nb_patterns;
  std::string line, title = plot_title;
  double start = THmin, stop = THmax, step = THstep;
  float w1 = wavelength, w2 = lambda2;
  int n = -1;
  bool header_ended = false;
  while (data_unit.read(line)) {
    const std::string l = macros::left_adjusted(line.substr(0, 256));
    if (trimmed(l).empty()) continue;
    const auto tab = l.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    if (l.substr(0, 4) == "*END" || l.substr(0, 4) == "*EOF") {
      header_ended = true;
      break;
    }
    const std::string key = trimmed(l.substr(0, tab));
    const auto equal = l.find('=');
    const std::string value = equal == std::string::npos ? std::string() : l.substr(equal + 1);
    const auto number = [&](auto& target) {
      if (number_of(value, target)) return true;
      failure("Error readind the \"" + key + "\" field", data_unit.number());
      return false;
    };
    if (key == "*SAMPLE") {
      title = value;
    } else if (key == "*WAVE_LENGTH1") {
      if (!number(w1)) return;
    } else if (key == "*WAVE_LENGTH2") {
      if (!number(w2)) return;
    } else if (key == "*START") {
      if (!number(start)) return;
    } else if (key == "*STOP") {
      if (!number(stop)) return;
    } else if (key == "*STEP") {
      if (!number(step)) return;
    } else if (key == "*COUNT") {
      if (runtime_format::read_list(value, n) != 0 || n < 1)
        return failure("Error readind the \"*COUNT\" field", data_unit.number());
      if (n >= lp::Max_Points) return increase_maxpoints(n);
      header_ended = true;
      break;
    }
  }
  if (!header_ended || n < 1) return failure("No \"*COUNT\" field in the header", 0);
  std::vector<double> y;
  while (data_unit.read(line) && static_cast<int>(y.size()) < n) {
    std::string l = trimmed(macros::left_adjusted(line));
    if (l.substr(0, 4) == "*END") break;
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    for (char& c : l)
      if (c == ',') c = ' ';
    std::vector<std::string> words;
    macros::read_words(l, words);
    for (const std::string& word : words) {
      double v = 0.0;
      if (!number_of(word, v)) return failure("Error reading Y data", data_unit.number());
      if (static_cast<int>(y.size()) < n) y.push_back(v);
    }
  }
  if (static_cast<int>(y.size()) < n)
    return failure("The file holds " + std::to_string(y.size()) + " of the " + std::to_string(n) + " intensities", 0);
  std::vector<double> x;
  for (int i = 0; i < n; ++i) x.push_back(start + i * step);
  plot_title = title, wavelength = w1, lambda2 = w2;
  lp::longueur_d_onde(p) = w1;
  THmin = static_cast<float>(start), THmax = static_cast<float>(stop), THstep = static_cast<float>(step);
  store(p, x, y);
  lp::ok = true;
}

}  // namespace lmo_file
