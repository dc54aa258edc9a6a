// The reader of ISIS normalised multi-bank files (format 14, INSTRM 14).
#include "lmo_file.h"

#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"

#include <cmath>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

void lecture_fichier_instrm14() {
  const int p0 = lp::nb_patterns;
  const auto failure = [](const std::string& message) {
    lp::ier = 1;
    macros::gestion_des_erreurs(data_file_name, message);
    lp::ok = false;
  };
  std::string line;
  if (!data_unit.read(line)) return failure("Error reading line 1");
  struct bank {
    std::vector<double> x, y, s;
    std::size_t line = 0;
  };
  std::vector<bank> banks;
  bool ralf = false;
  while (data_unit.read(line)) {
    const std::string text = line.substr(0, 512);
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    if (text.substr(0, 4) == "BANK") {
      if (!banks.empty() && banks.back().x.empty())
        return failure("BANK without points (line " + std::to_string(banks.back().line) + ")");
      if (p0 + static_cast<int>(banks.size()) > lp::Max_Patterns) {
        macros::show_message("!! Max_Patterns = " + std::to_string(lp::Max_Patterns) + " in Lumeo.set !!",
                             "Lumeo Warning!");
        lp::ok = false;
        return;
      }
      banks.push_back({});
      banks.back().line = data_unit.number();
      ralf = ralf || text.find("RALF") != std::string::npos;
      continue;
    }
    if (trimmed(text).empty()) continue;
    if (banks.empty()) continue;  // lines before the first bank belong to no pattern
    double x = 0.0, y = 0.0, s = 0.0;
    // A line that is no point ends the file: the banks read before it stand, and a bank opened
    // just before it, without points, is left out.
    if (runtime_format::read_list(text, x, y, s) != 0 || !lp::real_value(x) || !lp::real_value(1000.0 * y) ||
        !lp::real_value(1000.0 * s)) {
      if (banks.back().x.empty()) banks.pop_back();
      break;
    }
    // A fourth number: a line of several points, as the banks of other layouts
    // hold, whose first three numbers would make a wrong point.
    if (double fourth = std::nan("");
        runtime_format::read_list(text, x, y, s, fourth) == 0 && !std::isnan(fourth))
      return failure("Line " + std::to_string(data_unit.number()) +
                     " holds more numbers than one point (X, Y and sigma): it is no ISIS file");
    bank& b = banks.back();
    if (static_cast<int>(b.x.size()) == lp::Max_Points) {
      increase_maxpoints(lp::Max_Points + 1);
      return;
    }
    b.x.push_back(x), b.y.push_back(1000.0 * y), b.s.push_back(1000.0 * s);
  }
  if (banks.empty()) {
    macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  if (banks.back().x.empty())
    return failure("BANK without points (line " + std::to_string(banks.back().line) + ")");
  if (ralf) {
    for (bank& b : banks) {
      for (std::size_t i = 0; i + 1 < b.x.size(); ++i) {
        const double w = b.x[i + 1] - b.x[i];
        if (w != 0.0) b.y[i] /= w, b.s[i] /= w;
      }
      b.x.pop_back(), b.y.pop_back(), b.s.pop_back();
    }
  }
  for (std::size_t k = 0; k < banks.size(); ++k) {
    const bank& b = banks[k];
    const int p = p0 + static_cast<int>(k), n = static_cast<int>(b.x.size());
    for (int i = 1; i <= n; ++i) lp::X(i, p) = b.x[i - 1], lp::Y(i, p) = b.y[i - 1], lp::sigma(i, p) = b.s[i - 1];
    lp::nombre_de_points(p) = n;
    lp::QV_Format(p) = 14, lp::sigma_kind(p) = 1, lp::sigma_read(p) = 1;
    lp::data_file_features(p).format_number = numero_format;
    lp::data_file_features(p).file_name = trimmed(data_file_name);
  }
  if (p0 == 1) {
    // The first pattern as it will be kept: the first bank.
    const bank& b = banks.front();
    saved_nb_points = static_cast<int>(b.x.size());
    for (int i = 1; i <= saved_nb_points; ++i)
      lp::tmp_X(i) = b.x[i - 1], lp::tmp_Y(i) = b.y[i - 1], lp::tmp_sigY(i) = b.s[i - 1];
    saved_file_name = data_file_name;
    saved_tof = true, saved_cw = false;
  }
  first_bank_pattern = p0;
  lp::nb_patterns = p0 + static_cast<int>(banks.size()) - 1;
  nb_files_on_screen = lp::nb_patterns;
  lp::cw_data = false, lp::tof_data = true, lp::ed_data = false;
  lp::ok = true;
}

}  // namespace lmo_file
