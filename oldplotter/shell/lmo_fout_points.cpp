// The writers of the point lists gathered on the plot: the peaks of the
// automatic search (.APS, .PRN), the background points (.BGR) and the
// selected points (.PIC) with their X converted to the other scattering
// variables.
#include "lmo_fout.h"
#include "lmo_fout_internal.h"

#include "lmo_file.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace lmo_fout {

namespace lp = lumeo_params;
namespace lf = lmo_file;
using macros::trimmed;
using runtime_format::format_line;
using namespace detail;

namespace {

// The angstrom sign of the headers.
const std::string angstrom = "Å";

void log_line(const std::string& text) {
  if (lp::write_log_file) menu_module::write_log_file(text);
}

// The pattern that holds the point list: the last one counted.
int list_slot() { return lp::nb_patterns; }

// The list dropped: its slot given back, its counter and mode cleared.
void drop(picked_points list) {
  list.count = 0;
  // The counter is never taken below zero.
  if (lp::nb_patterns > 0) --lp::nb_patterns;
  list.mode = false;
}

// Values in F15.5 fields after their blanks, a field wider where a value would not fit in it.
std::string values_line(std::initializer_list<float> values, int blanks) {
  // One descriptor is fitted to the whole set, so the values of a line share one width. Two values
  // that fit F15.5 after 2 blanks make a line of 34 characters.
  column_range range;
  for (const float v : values) range.add(v);
  const std::string field = "(" + std::to_string(blanks) + "X," + fitted_f(15, 5, range) + ")";
  std::string line;
  for (const float v : values) line += format_line(field, v);
  return line;
}

std::string two_values(float x, float y) { return values_line({x, y}, 2); }

// The header line of a .PIC file for the plot's X kind and the instrument.
std::string pic_header(int plot_type, bool converted) {
  const std::string A = "(" + angstrom + ")", A1 = "(" + angstrom + "-1)";
  // Index into the instrument names below. Time of flight is tested first, so it wins if both
  // flags are set; neither flag means an angle in 2Theta.
  const int kind = lp::tof_data ? 1 : lp::ed_data ? 2 : 0;
  static const char* const instrument[3] = {"2Theta(deg.)", "tof(micrsec)", "Energy(Kev) "};
  switch (plot_type) {
    case 2:
      return "#          Q" + A1 + "        d" + A + "      sinTh/l " + instrument[kind] + " intensity";
    case 3:
      return "#            d" + A + "      Q" + A1 + "      sinTh/l " + instrument[kind] + " intensity";
    case 4:
      return "#         sinTh/l      Q" + A1 + "         d" + A + " " + instrument[kind] + " intensity";
    case 5:
      return "#         sinTh/l      Q" + A1 + "       1/d" + A + " " + instrument[kind] + " intensity";
    default: {
      static const char* const first[3] = {"#     2Theta(deg.)", "#    tof(micrsec.)", "#    Energy (KeV) "};
      return converted ? std::string(first[kind]) + "        d" + A + "       Q" + A1 + "      sinTh/l    intensity"
                       : std::string(first[kind]) + "   intensity";
    }
  }
}

// The values of a .PIC line after the point number.
std::vector<float> pic_values(int plot_type, float x, float intensity, float lambda, float p1) {
  // Q, d and sinTh/l are linked by Q = 2 pi / d and sinTh/l = 1 / (2 d), so the cases below go
  // through d or Q to reach the others. The number of values returned varies: where the instrument
  // constant needed is missing, the values that depend on it are left out.
  constexpr float pi = std::numbers::pi_v<float>;
  const bool tof = lp::tof_data, energy = lp::ed_data, cw = !tof && !energy;
  const bool no_p1 = p1 < eps_small;
  // The instrument variable of a d spacing.
  const auto instrument = [&](float d) {
    // Time of flight is proportional to d, and energy to its reciprocal.
    if (tof) return p1 * d;
    if (energy) return d != 0.0f ? p1 / d : 0.0f;
    // Bragg's law gives sin(theta) = lambda / (2 d). For lambda 1.54 and d 1.54 that is 0.5, hence
    // 2Theta = 60 degrees. A sine of 1 or more has no reflection angle and gives 180; the 2.0 set
    // for a zero d leads there too, so asin never gets an argument above 1.
    const float s = d != 0.0f ? lambda / (2.0f * d) : 2.0f;
    return s >= 1.0f ? 180.0f : 2.0f * std::asin(s) * 180.0f / pi;
  };
  // A d or Q of zero has no reciprocal: its converted values are written as 0.
  const auto inverse = [](float k, float v) { return std::fabs(v) > eps_small ? k / v : 0.0f; };
  switch (plot_type) {
    // x is Q here: 6.2832 gives d = 1 and sinTh/l = 0.5.
    case 2: {
      if (!cw && no_p1) return {x, intensity};
      const float d = inverse(2.0f * pi, x);
      return {x, d, inverse(0.5f, d), instrument(d), intensity};
    }
    // x is already the d spacing, so the other variables follow from it directly.
    case 3:
      if (tof && no_p1) return {x, intensity};
      return {x, inverse(2.0f * pi, x), inverse(0.5f, x), instrument(x), intensity};
    case 4:
    // x is sinTh/l in kind 4 and 1/d in kind 5. A d of 2 is x = 0.25 in the first and x = 0.5 in
    // the second, and both give Q = 3.1416.
    case 5: {
      const float d = plot_type == 4 ? inverse(0.5f, x) : inverse(1.0f, x);
      const float q = plot_type == 4 ? 4.0f * pi * x : 2.0f * pi * x;
      if (tof && no_p1) return {x, q, d, intensity};
      return {x, q, d, instrument(d), intensity};
    }
    default: {
      // This test must stay the opposite of "converted" in save_selected_points, which picks the
      // header with two columns or with five.
      if ((cw && lambda < eps_small) || (!cw && no_p1)) return {x, intensity};
      float d = 0.0f, q = 0.0f, stl = 0.0f;
      // x is 2Theta in degrees, so pi / 360 both halves it and turns it into radians. For x = 60
      // and lambda = 1.54 the sine is 0.5, d is 1.54 and sinTh/l is 0.325.
      if (cw) {
        const float s = std::sin(x * pi / 360.0f);
        d = inverse(lambda / 2.0f, s), q = 4.0f * pi * s / lambda, stl = s / lambda;
      } else if (tof) {
        d = x / p1, q = inverse(2.0f * pi, d), stl = q / (4.0f * pi);
      } else {
        d = inverse(p1, x), q = 2.0f * pi * x / p1, stl = q / (4.0f * pi);
      }
      return {x, d, q, stl, intensity};
    }
  }
}

// Kept between calls: the pattern whose wavelength and P1 served the last conversion, used again
// when no traced pattern is found.
int reference_pattern = 1;

}  // namespace

void save_peak_search_results() {
  const bool prn = peak_results_prn;
  if (!choose_save_file(prn ? prn_file_name : aps_file_name,
                        prn ? "Save results of peak search (*.PRN)" : "Save results of peak search (*.APS)",
                        prn ? "PRN file" : "APS file", prn ? "*.PRN" : "*.APS", prn ? ".prn" : ".aps"))
    return;
  const std::string& name = prn ? prn_file_name : aps_file_name;
  // The three lists are read in parallel, so the shortest one sets the number of peaks.
  const int n = static_cast<int>(std::min({position_pic.size(), intensite_pic.size(), background_pic.size()}));
  std::string text, logged;
  // The comment header belongs to the APS form; a PRN file holds bare columns of numbers.
  if (!prn) {
    const int p = current_pattern(false);
    text += "! data file: " + (p > 0 ? legend_of(p) : std::string()) + "\n";
    text += "! Results of the automatic peaks search:  position   intensity    background\n";
    text += "!" + std::string(76, '-') + "\n";
  }
  for (int i = 0; i < n; ++i)
    text += std::string(10, ' ') + values_line({position_pic[i], intensite_pic[i], background_pic[i]}, 2) +
            "\n";
  // The log is written after the file, so a failed write leaves no peak list in the log.
  if (!append_file(name, text)) return;
  if (!prn) {
    log_line(std::string(10, ' ') + "! " + lp::current_file);
    log_line(std::string(10, ' ') + "! Results of the automatic peaks search:    position   intensity   background");
    log_line(std::string(10, ' ') + "!" + std::string(77, '-'));
  }
  for (int i = 0; i < n; ++i)
    log_line(std::string(10, ' ') + values_line({position_pic[i], intensite_pic[i], background_pic[i]}, 2));
}

void save_background_points(picked_points list) {
  if (list.count == 0) return;
  // The points come from one of two places: the vectors of the list when both are given, or else
  // the last pattern of the store. The accessors x and y below hide the difference.
  const bool found = list.found_x && list.found_y;
  // On a refusal, points from the vectors are left alone, while points held in a pattern give
  // their slot back.
  if (!ask_yes("Save background points ?", "")) return found ? void() : drop(list);
  // A cancelled dialog keeps the points: the question comes again.
  if (!choose_save_file(bgr_file_name, "Save as background file (*.BGR)", "Background file", "*.BGR; *.BF", ".BGR"))
    return;
  const int s = list_slot();
  // The count is limited by both vectors, so the 1-based accessors cannot run past their ends.
  const int n = found ? std::min({list.count, static_cast<int>(list.found_x->size()),
                                  static_cast<int>(list.found_y->size())})
                      : lp::nombre_de_points(s);
  const auto x = [&](int i) { return found ? (*list.found_x)[i - 1] : static_cast<float>(lp::X(i, s)); };
  const auto y = [&](int i) { return found ? (*list.found_y)[i - 1] : static_cast<float>(lp::Y(i, s)); };
  const int p = current_pattern(false);
  std::string text;
  // Without a current pattern the name is left blank and the format number is 0.
  text += "! Data file : " + (p > 0 ? trimmed(lp::data_file_features(p).file_name) : std::string()) + "\n";
  text += "! Format:    " + format_line("(I4)", p > 0 ? lp::data_file_features(p).format_number : 0) + "\n";
  text += "! Number of background points: " + format_line("(I6)", n) + "\n";
  text += "! background:  positions   intensity: \n";
  text += "!" + std::string(38, '-') + "\n";
  for (int i = 1; i <= n; ++i) text += two_values(x(i), y(i)) + "\n";
  const std::string name = bgr_file_name;
  // A failed write returns before the drop, so the points and their slot remain.
  if (!append_file(name, text)) return;
  inform(" The " + lp::current_file + " has been created: it contains " + format_line("(I5)", n) +
         " background points");
  log_line(std::string(10, ' ') + "! background file: " + lp::current_file + ": " + format_line("(I5)", n) +
           " background points");
  log_line(std::string(10, ' ') + "! background:  positions   intensity: ");
  log_line(std::string(10, ' ') + "!" + std::string(38, '-'));
  for (int i = 1; i <= n; ++i) log_line(two_values(x(i), y(i)));
  // Dropped after the last read through x and y, which use the slot.
  if (!found) drop(list);
  if (!lp::command_file_run && ask_yes("Edit background points file ?", "Lumeo message:")) lumeo_outside::edition_fichier(name);
}

void save_selected_points(picked_points list) {
  if (list.count == 0) return;
  // A refusal gives the slot back at once.
  if (!ask_yes("Save selected points ?", "Lumeo message:")) return drop(list);
  const int s = list_slot();
  // The conversion needs the wavelength or P1 of a measured pattern, since the list's slot holds
  // picked points. With one file on screen it is that file, else the first traced pattern below
  // the slot, else the one used last.
  int r = reference_pattern;
  if (lf::nb_files_on_screen == 1) {
    r = std::max(lf::num_file_on_screen, 1);
  } else {
    for (int p = 1; p < s; ++p)
      if (lp::trace_pattern(p) != 0) {
        r = p;
        break;
      }
  }
  reference_pattern = r;
  const float lambda = lp::longueur_d_onde(r), p1 = lp::p1(r);
  const bool chosen = choose_save_file(pic_file_name, "Save selected points (.PIC)", "PIC file", "*.PIC", ".PIC");
  if (chosen) {
    // An X kind outside 1 to 5 is treated as 1, the instrument's own variable.
    const int plot_type = lp::X_space >= 1 && lp::X_space <= 5 ? lp::X_space : 1;
    const bool cw = !lp::tof_data && !lp::ed_data;
    const bool converted = cw ? lambda >= eps_small : p1 >= eps_small;
    const std::string header = padded(pic_header(plot_type, converted), 128);
    std::string text;
    // The wavelength block is written for 2Theta data with a usable wavelength, the case where the
    // conversion from the angle rests on it.
    if (plot_type == 1 && cw && converted) text += "#\n# Wave (A): " + wave_fields(r) + "\n#\n";
    text += header + "\n#" + std::string(80, '-') + "\n";
    // The lines are kept so that the log repeats exactly what went into the file.
    std::vector<std::string> lines;
    for (int i = 1; i <= lp::nombre_de_points(s); ++i) {
      std::string line = " " + format_line("(I3)", i);
      // The values are formatted one by one, so a large one widens its own column and not its
      // neighbours.
      for (const float v : pic_values(plot_type, lp::X(i, s), lp::Y(i, s), lambda, p1))
        line += values_line({v}, 1);
      lines.push_back(trimmed(line));
      text += lines.back() + "\n";
    }
    // The points are kept, and the question comes again, when the file cannot be written.
    if (!append_file(pic_file_name, text)) return;
    log_line("! PIC file: " + lp::current_file);
    log_line(header);
    log_line(std::string(80, '-'));
    for (const std::string& line : lines) log_line(line);
  }
  // Reached after a successful write and also after a cancelled dialog: unlike the background
  // points, the selected ones are not kept on a cancel.
  drop(list);
}

}  // namespace lmo_fout
