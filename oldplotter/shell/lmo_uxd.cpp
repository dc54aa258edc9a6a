// The readers of Socabim UXD and BAXS DQL files (format 9, and 56 for every
// scan of a UXD file).
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_drawing.h"
#include "second_kit_windows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// One scan as read from the file, held until all scans are read and only then copied to the store.
// The wavelength and the temperature start afresh with each scan, and their flags tell a value
// found in the header from the default 0, so that a scan without them leaves the pattern's stored
// value alone.
struct uxd_scan {
  std::vector<double> y;
  double thmin = 0.0, thstep = 0.0;
  float time = 0.0f, wl1 = 0.0f, temperature = 0.0f;
  bool has_wl1 = false, has_temperature = false;
};

// Only shows, logs and clears lp::ok. It returns nothing, so a caller must leave by itself, which
// it does with "return erroneous();".
void erroneous() {
  macros::show_message("! Erroneous format !", "Lumeo message: " + trimmed(data_file_name));
  if (lp::write_log_file) {
    menu_module::write_log_file(" => ! Erroneous format !");
    menu_module::write_log_file(" ");
  }
  lp::ok = false;
}

// For a fault tied to one line. Unlike erroneous() it also sets lp::ier and goes through
// gestion_des_erreurs.
void line_failure(const std::string& message, std::size_t line) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, message + " (line " + std::to_string(line) + ")");
  lp::ok = false;
}

// The number of the text, within the range of a real.
template <class Real>
bool number_of(const std::string& text, Real& value) {
  // Read as a double first, so that lp::real_value can test the range before the cast to a
  // narrower type. On failure the target keeps its old value.
  double v = 0.0;
  if (runtime_format::read_list(text, v) != 0 || !lp::real_value(v)) return false;
  value = static_cast<Real>(v);
  return true;
}

}  // namespace

// Reads all scans into a local vector and works on copies of the plot's settings. The store and
// those settings are written only after the reading has ended well, so an early return leaves them
// untouched. The loop runs once per scan in multi mode and a single time otherwise.
void data_socabim(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  // Multi mode fills the patterns from 1 upwards; a single scan goes to the pattern numbered
  // lp::nb_patterns.
  const int first_pattern = multi ? 1 : lp::nb_patterns;
  bool cps_wanted = intensity_per_second;
  // A value given in the settings goes before the current state of the plot, and also suppresses
  // the dialog further down.
  if (lumeo_settings::data_cps_given) cps_wanted = lumeo_settings::data_cps;
  std::vector<uxd_scan> scans;
  std::string title = plot_title, date = date_measured, x_legend = lp::x_legend_text;
  // These copies live outside the scan loop, so a scan whose header omits the start, step or time
  // inherits the value of the scan before it, and the first scan that of the plot.
  double thmin = THmin, thstep = THstep;
  float time = step_time, w2 = lambda2, ratio = ratio_l2_l1;
  int type = plot_type;
  bool cw = lp::cw_data, fixed_legends = user_legends, other_axis = other_scan_axis;
  std::string line;
  bool file_ended = false;  // the end of the file where a further scan could begin
  while (true) {
    if (multi) {
      if (data_unit.next >= data_unit.lines.size()) break;
      // Tested before a scan is read: with Max_Patterns = 3 and three scans held, 1 + 3 > 3 ends
      // the loop. The scans already read are kept and stored.
      if (first_pattern + static_cast<int>(scans.size()) > lp::Max_Patterns) {
        const std::string text =
            "!! Max_Patterns = " + runtime_format::format_line("(I3)", lp::Max_Patterns) + " in Lumeo.set !!";
        macros::show_message(text, "Lumeo warning:", false);
        if (lp::write_log_file) menu_module::write_log_file(" => WARNING: " + text), menu_module::write_log_file(" ");
        break;
      }
    }
    uxd_scan s;
    bool counts = false, two_theta = false, data = false, data_has_equal = false;
    // The header of the scan.
    while (!data) {
      if (!data_unit.read(line)) {
        // The end of the file inside a header is an error for the first scan. In multi mode, once
        // a scan is held, it merely means that nothing more follows.
        if (!multi || scans.empty()) return erroneous();
        file_ended = true;
        break;
      }
      const std::string l = line.substr(0, 512);
      if (trimmed(l).empty()) continue;
      const auto equal = l.find('=');
      const std::string value = equal == std::string::npos ? std::string() : trimmed(l.substr(equal + 1));
      // The key must stand at the very start of the line and in capitals, since the line is
      // neither shifted nor changed in case before the test.
      const auto starts = [&](const char* key) { return l.rfind(key, 0) == 0; };
      // True also for an empty value, which leaves the target as it was. False means that the
      // error has already been reported, so the caller has only to return.
      const auto number = [&](auto& target) {
        if (value.empty()) return true;
        if (!number_of(value, target)) {
          line_failure("Error reading the value", data_unit.number());
          return false;
        }
        return true;
      };
      if (starts("_DRIVE")) {
        std::string drive = trimmed(macros::left_adjusted(value));
        // Keeps the first word and strips a quote at either end, so that 'PHI' and PHI both give
        // plot type 8. A drive that matches none of the three names below changes nothing.
        std::vector<std::string> words;
        if (macros::read_words(drive, words) && !words.empty()) drive = words[0];
        if (!drive.empty() && drive.front() == '\'') drive.erase(0, 1);
        if (!drive.empty() && drive.back() == '\'') drive.pop_back();
        if (drive.rfind("COUPLED", 0) == 0) {
          x_legend = "2 Theta (deg.)", type = 1, cw = true;
        } else if (drive.rfind("PHI", 0) == 0) {
          x_legend = "Phi (deg.)", type = 8, cw = false, fixed_legends = true, other_axis = true;
        } else if (drive.rfind("OMEGA", 0) == 0) {
          x_legend = "Omega (deg.)", type = 6, cw = false, fixed_legends = true, other_axis = true;
        }
      } else if (starts("_DATEMEASURED")) {
        // A line without "=" keeps the date found before.
        date = equal == std::string::npos ? date : l.substr(equal + 1);
      } else if (starts("_COUNTS")) {
        // counts records the unit of the file's values, and data ends the header loop. After a CPS
        // keyword counts stays false, and the conversion below then goes the other way.
        counts = data = true, data_has_equal = equal != std::string::npos;
      } else if (starts("_CPS")) {
        data = true;
      } else if (starts("_2THETACOUNTS")) {
        // two_theta marks lines that begin with an angle, which must not be stored as an
        // intensity.
        two_theta = counts = data = true, data_has_equal = equal != std::string::npos;
      } else if (starts("_2THETACPS")) {
        two_theta = data = true, data_has_equal = equal != std::string::npos;
      } else if (starts("_SAMPLE=")) {
        // The key holds the "=" itself, so the title is everything from the ninth character on.
        title = l.substr(8);
      } else if (starts("_START")) {
        if (!number(thmin)) return;
      } else if (starts("_STEPSIZE")) {
        if (!number(thstep)) return;
      } else if (starts("_STEPTIME")) {
        if (!number(time)) return;
      } else if (starts("_STEPCOUNT")) {
        float declared = 0.0f;
        if (!number(declared)) return;
        // The number of points announced is compared with the room in the store before any data
        // line is read. When it is too large the reading stops here, with no scan stored.
        if (declared > static_cast<float>(lp::Max_Points)) {
          increase_maxpoints(static_cast<int>(declared));
          return;
        }
      } else if (starts("_WL1")) {
        if (!number(s.wl1)) return;
        // A keyword with nothing after "=" passes number() but gives no wavelength, hence the test
        // on the text.
        s.has_wl1 = !value.empty();
      } else if (starts("_WL2")) {
        if (!number(w2)) return;
      } else if (starts("_WLRATIO")) {
        if (!number(ratio)) return;
      } else if (starts("_TEMPERATURE")) {
        if (!number(s.temperature)) return;
        s.has_temperature = !value.empty();
      }
    }
    // Leaves the scan loop as well: the scan just begun has no data and is dropped, and those held
    // go on to be stored.
    if (file_ended) break;
    // A data keyword with "=" on its line: its value line is passed over.
    if (data_has_equal) {
      while (true) {
        if (!data_unit.read(line)) return erroneous();
        if (!trimmed(line).empty()) break;
      }
    }
    // Asked only after the header is read, and not in batch mode or when the settings decide. A
    // dialog that leaves lp::ok false ends the reading before anything is stored.
    if (!batch_mode && !lumeo_settings::data_cps_given) {
      lmo_box0::dialog_box_cps(cps_wanted, without_directory(lp::current_file) + " !");
      if (!lp::ok) return;
    }
    // The wanted counts per second need a division by the time, both for the values and for their
    // deviations, so a time near zero is refused here.
    if (time < eps_small && cps_wanted) {
      macros::show_message(" \"STEP_TIME\" item not defined in the .UXD file !", "Lumeo message: ");
      lp::ok = false;
      return;
    }
    // The data lines, up to a line beginning ";" or the end of the file.
    char separator = 0;
    // The separator is chosen once, on the first data line, and used for the whole scan. A TAB
    // goes before ";" and ";" before ",", so "1;2,3" would be split at the ";". With none of them
    // the fields are the words of the line.
    bool first_line = true;
    while (data_unit.read(line)) {
      if (trimmed(line).empty()) continue;
      // The ";" line belongs to the next scan. In single mode the user is told that the rest is
      // not shown, and the scan read so far is kept.
      if (line[0] == ';') {
        if (!multi)
          macros::show_message(" ! Only the first scan of this multiple scan file can be displayed  !",
                               "Lumeo message: " + trimmed(data_file_name), false);
        break;
      }
      if (first_line) {
        separator = line.find('\t') != std::string::npos   ? '\t'
                    : line.find(';') != std::string::npos  ? ';'
                    : line.find(',') != std::string::npos ? ','
                                                           : 0;
        first_line = false;
      }
      std::vector<std::string> fields;
      if (separator) {
        std::size_t at = 0;
        while (true) {
          // Keeps empty fields: "10;;12;" gives "10", "", "12" and "". The empty ones are skipped
          // further down, leaving two values.
          const auto next = line.find(separator, at);
          fields.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
          if (next == std::string::npos) break;
          at = next + 1;
        }
      } else {
        macros::read_words(line, fields);
      }
      if (fields.empty()) return line_failure("No number in the data line", data_unit.number());
      // The angle is only checked to be a number. The X values are computed later from the start
      // and the step of the header.
      float ignored = 0.0f;
      if (two_theta && !number_of(fields[0], ignored))
        return line_failure(" Error at line #: " + runtime_format::format_line("(I6)", static_cast<int>(s.y.size())),
                            data_unit.number());
      const std::size_t from = two_theta ? 1 : 0;
      // A line may hold any number of intensities; they are appended in reading order, so the
      // position in s.y alone fixes the angle of a point.
      for (std::size_t f = from; f < fields.size(); ++f) {
        if (separator && trimmed(fields[f]).empty()) continue;
        double y = 0.0;
        if (!number_of(fields[f], y))
          return line_failure("n = " + std::to_string(s.y.size() + 1), data_unit.number());
        s.y.push_back(y);
      }
    }
    // A later scan with a header but no values ends the reading without an error; a first one
    // without values makes the file erroneous.
    if (s.y.empty()) {
      if (multi && !scans.empty()) break;
      return erroneous();
    }
    // Counts or counts per second, as the file holds them and as they are wanted.
    s.thmin = thmin, s.thstep = thstep, s.time = time;
    // With a step time of 2 s, 500 counts become 250 per second, and in the other direction 250
    // per second become 500 counts. Nothing is done when the file already holds the wanted unit.
    if (counts && cps_wanted)
      for (double& y : s.y) y /= time;
    if (!counts && !cps_wanted)
      for (double& y : s.y) y *= time;
    scans.push_back(std::move(s));
    if (!multi) break;
    // Multi mode: the header of the next scan follows the ";" line.
    if (line.empty() || line[0] != ';') break;
  }
  // Reached with no scan when multi mode finds no line left to read at the start, or no pattern
  // allowed.
  if (scans.empty()) return erroneous();
  for (std::size_t k = 0; k < scans.size(); ++k) {
    const uxd_scan& s = scans[k];
    // points_kept decides how many points are stored. The loop below reads s.y up to that number,
    // so it must not exceed the size of s.y.
    const int p = first_pattern + static_cast<int>(k), n = points_kept(static_cast<int>(s.y.size()));
    // The limits start reversed, so that the first point sets both the minimum and the maximum.
    float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
    for (int i = 1; i <= n; ++i) {
      const double x = s.thmin + (i - 1) * s.thstep, y = s.y[i - 1];
      // The deviation is the square root of the counts. For 250 per second over 2 s the counts are
      // 500, the root is 22.36, and divided by the time it gives 11.18 per second; for 500 plain
      // counts it stays 22.36.
      double sigma = cps_wanted ? std::sqrt(std::fabs(y) * s.time) / s.time : std::sqrt(std::fabs(y));
      // A point with zero counts gets the deviation 1 instead of 0. Written as a negated
      // comparison, the test catches NaN too.
      if (!(sigma > 1.0e-5)) sigma = 1.0;
      lp::X(i, p) = x, lp::Y(i, p) = y, lp::sigma(i, 1) = sigma;
      xmin = std::min(xmin, static_cast<float>(x)), xmax = std::max(xmax, static_cast<float>(x));
      ymin = std::min(ymin, static_cast<float>(y)), ymax = std::max(ymax, static_cast<float>(y));
    }
    lp::nombre_de_points(p) = n;
    lp::Xmin(p) = xmin, lp::Xmax(p) = xmax, lp::Ymin(p) = ymin, lp::Ymax(p) = ymax;
    lp::Step_size(p) = s.thstep, lp::Moniteur(p) = s.time;
    // Without a _WL1 value the pattern keeps the wavelength it had. In multi mode the plot's own
    // wavelength ends as that of the last scan that gave one.
    if (s.has_wl1) lp::longueur_d_onde(p) = s.wl1, wavelength = s.wl1;
    if (s.has_temperature) lp::Temperature(p) = s.temperature;
    lp::data_file_features(p).format_number = numero_format;
    lp::data_file_features(p).file_name = data_file_name;
    std::string name, directory;
    macros::get_name_directory(data_file_name, name, directory);
    lp::data_file_features(p).short_name = name;
    // Overwritten at each turn, so the last scan's start and step remain.
    THmin = static_cast<float>(s.thmin), THstep = static_cast<float>(s.thstep);
  }
  // The local copies become the plot's settings here, after the last point where the reading can
  // fail.
  plot_title = title, date_measured = date, step_time = time, lambda2 = w2, ratio_l2_l1 = ratio;
  intensity_per_second = cps_wanted;
  lp::x_legend_text = x_legend;
  plot_type = type, lp::cw_data = cw, user_legends = fixed_legends, other_scan_axis = other_axis;
  if (multi) {
    // The number of patterns is replaced, not increased: the scans read make up the whole plot.
    // The common wavelength is that of pattern 1.
    lp::nb_patterns = static_cast<int>(scans.size());
    nb_files_on_screen = lp::nb_patterns;
    same_wavelength = true, common_wavelength = lp::longueur_d_onde(1);
  }
  lp::ok = true;
}

// Reads the points into local vectors and copies them to pattern lp::nb_patterns at the end, so
// that a bad line leaves the pattern as it was.
void data_baxs_dql() {
  const int p = lp::nb_patterns;
  std::string line;
  // Starts from the pattern's present wavelength, which therefore survives a file without an
  // "Alpha1=" line.
  float w = lp::longueur_d_onde(p);
  bool data = false;
  while (data_unit.read(line)) {
    const std::string l = macros::left_adjusted(line.substr(0, 256));
    if (l.rfind("Alpha1=", 0) == 0 && !number_of(l.substr(7), w))
      return line_failure("Error reading the \"Alpha1=\" value", data_unit.number());
    if (l.rfind("[Data]", 0) == 0) {
      data = true;
      break;
    }
  }
  // The read inside the test has an effect of its own: it consumes the line after "[Data]", which
  // is never taken for a point. A file that ends there fails without a message.
  if (!data || !data_unit.read(line)) {
    lp::ok = false;
    return;
  }
  std::vector<double> x, y;
  while (data_unit.read(line)) {
    if (trimmed(line).empty()) continue;
    // Two different commas are required. X stands before the first and Y between the first and the
    // last, so "10.0,125,3" gives X = 10.0 and Y = 125.
    const auto first = line.find(','), last = line.rfind(',');
    double a = 0.0, b = 0.0;
    if (first == std::string::npos || first == last || !number_of(line.substr(0, first), a) ||
        !number_of(line.substr(first + 1, last - first - 1), b))
      return line_failure("Error reading the X and Y of the line", data_unit.number());
    x.push_back(a), y.push_back(b);
  }
  if (x.empty()) {
    macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  const int n = points_kept(static_cast<int>(x.size()));
  for (int i = 1; i <= n; ++i)
    lp::X(i, p) = x[i - 1], lp::Y(i, p) = y[i - 1], lp::sigma(i, 1) = std::sqrt(std::fabs(y[i - 1]));
  lp::nombre_de_points(p) = n;
  lp::longueur_d_onde(p) = w;
  lp::ok = true;
}

}  // namespace lmo_file

namespace lmo_file {

namespace {

// The summary of the file's header in a text window of its own: the column titles, the scans and
// the footer, without their comment marks.
void show_normalisation_summary(const std::string& text, int scans) {
  namespace sk = second_kit;
  // No window is opened while a command file runs.
  if (lp::command_file_run) return;
  // The handle is shared between calls, so the window of an earlier normalization is removed
  // before its handle is overwritten.
  if (sk::window_exists(normalisation_window)) sk::destroy_window(normalisation_window);
  normalisation_window = sk::create_window(
      {.title = numero_format == 56 ? " Constant time normalization of UXD data: "
                                    : " Constant time normalization of XRDML data: ",
       .x = 0.5, .y = 0.05, .width = 0.5, .height = 0.4, .style = sk::WindowScrollingText,
       .icon = sk::load_icon("lumeo_icon"), .font = sk::select_font("courier", 8)});
  std::vector<std::string> lines;
  // The text must end with a newline, as put in the caller ensures. Without it find would return
  // npos, end + 1 would wrap to 0 and the split would begin again for ever.
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
  }
  const auto write = [](const std::string& line) { sk::write_scroll_line(normalisation_window, line); };
  write("");
  write("   Scan number       2Theta_min       2Theta_max             Step        time(sec)     npts      "
        "total_time (min)");
  write("");
  // The caller writes eight lines before the scans, so the first scan is lines[8]. Adding or
  // removing a header line there means changing this number and the one below.
  for (int s = 0; s < scans; ++s) write(" " + lines[8 + s].substr(1));
  write("");
  for (int k = 1; k <= 3; ++k) write("  " + lines[8 + scans + k].substr(2));
}

}  // namespace

// Brings all scans to their mean step time, merges them into one list sorted by X and writes that
// as a text file. With an option beginning "CMD" it stops after the file is written; otherwise the
// file replaces the scans on the plot.
void constant_time_normalization(const std::string& option) {
  const bool command = !trimmed(option).empty() && option.substr(0, 3) == "CMD";
  if (numero_format != 56 && numero_format != 58) {
    macros::show_message("This routine is adapted for multiscans data files !",
                         "Lumeo message: constant time normalization");
    lp::ok = false;
    return;
  }
  const int scans = lp::nb_patterns;
  long long total_points = 0;
  double total_time = 0.0;
  for (int s = 1; s <= scans; ++s) {
    total_points += lp::nombre_de_points(s);
    // Moniteur is the time per point, which data_socabim stores for each scan, so its product with
    // the number of points is the duration of the scan.
    total_time += static_cast<double>(lp::Moniteur(s)) * lp::nombre_de_points(s);
  }
  // Protects the division below. The negated test refuses a NaN as well.
  if (total_points == 0 || !(total_time > 0.0)) {
    macros::show_message("! No counting time or no point in the scans !", "Lumeo message: constant time normalization");
    lp::ok = false;
    return;
  }
  // The mean is weighted by the points: 100 points at 1 s and 300 at 3 s give 1000 s / 400 = 2.5
  // s.
  const float mean_step_time = static_cast<float>(total_time / static_cast<double>(total_points));
  std::string name, directory;
  macros::get_name_directory(data_file_name, name, directory);
  // Cut at the first dot, so "a.b.uxd" gives "a"; a name without a dot is taken whole.
  const std::string base = name.substr(0, name.find('.'));
  // Written beside the data file and read back from there.
  const std::string output = trimmed(directory) + base + "_INSTRM10.dat";
  using runtime_format::format_line;
  // The whole file is built in memory, because the summary window takes its lines from the same
  // text.
  std::string text;
  const auto put = [&text](const std::string& line) { text += line + "\n"; };
  put("! file created from: " + base + (numero_format == 56 ? ".uxd" : ".xrdml"));
  put("! ");
  put("! DATE:              " + trimmed(date_measured));
  put("! SAMPLE:            " + macros::utf8_text(trimmed(plot_title)));
  put("! DIFFRACTOMETER:    " + trimmed(lp::Diffractometer(1)));
  put("! WAVE (A):          " + format_line("(3(2X,F10.5))", wavelength, lambda2, ratio_l2_l1));
  put("! ");
  put("!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    npts      "
      "total_time (min)");
  for (int s = 1; s <= scans; ++s)
    put(format_line("(A7,I3,5X,4(2X,F15.5),I8,10X,F8.0)", std::string("!     #"), s, lp::Xmin(s), lp::Xmax(s),
                    lp::Step_size(s), lp::Moniteur(s), lp::nombre_de_points(s),
                    lp::Moniteur(s) * static_cast<float>(lp::nombre_de_points(s)) / 60.0f));
  put("!");
  put("! data are normalised to a constant acquisition time: " + format_line("(F15.5)", mean_step_time) + " sec.");
  put("! total number of points     : " + format_line("(I8)", static_cast<int>(total_points)));
  put("! total counting time (hours): " + format_line("(F8.1)", static_cast<float>(total_time / 3600.0)));
  put("!");
  put("!" + std::string(120, '-'));
  struct point {
    // X stays a double: near 100 the neighbouring float values are about 7.6e-6 apart, too coarse
    // for the 1e-6 test below.
    double x;
    float y, s;
  };
  std::vector<point> points;
  for (int s = 1; s <= scans; ++s)
    for (int i = 1; i <= lp::nombre_de_points(s); ++i) {
      const float y = lp::Y(i, s), t = lp::Moniteur(s);
      // Value and deviation are scaled by the same factor. With a mean of 2.5 s, 900 counts in 3 s
      // become 750, and their deviation 30 becomes 25.
      points.push_back({lp::X(i, s), mean_step_time * y / t, mean_step_time * std::sqrt(std::fabs(y)) / t});
    }
  // The merge below compares neighbours only and so needs sorted points. The stable sort keeps
  // points of equal X in scan order. A single scan is written in its own order and without
  // merging.
  if (scans >= 2)
    std::stable_sort(points.begin(), points.end(), [](const point& a, const point& b) { return a.x < b.x; });
  const auto put_point = [&](double x, float y, float s) { put(format_line("(3(1X,F15.5))", x, y, s)); };
  if (scans < 2) {
    for (const point& p : points) put_point(p.x, p.y, p.s);
  } else {
    // Points less than 1e-6 apart are one point: the mean of their values.
    std::size_t k = 0;
    while (k < points.size()) {
      // The group runs from k up to, but not including, end. Each point is compared with the one
      // just before it, not with the first of the group.
      std::size_t end = k + 1;
      while (end < points.size() && std::fabs(points[end].x - points[end - 1].x) < 1.0e-6) ++end;
      float y = 0.0f, s = 0.0f;
      for (std::size_t j = k; j < end; ++j) y += points[j].y, s += points[j].s;
      const float m = static_cast<float>(end - k);
      // A group of several points takes the X of its last but one, which for a pair is the first.
      // Values of 750 and 800 give 775, and the deviations are averaged in the same way.
      put_point(points[end - k > 1 ? end - 2 : k].x, y / m, s / m);
      k = end;
    }
  }
  // Shown before the file is written, so the summary appears even when the writing fails.
  show_normalisation_summary(text, scans);
  if (const std::string reason = macros::write_whole_file(output, text); !reason.empty()) {
    macros::report_unwritten_file(output, reason);
    lp::ok = false;
    return;
  }
  if (lp::write_log_file) menu_module::write_log_file(" > " + output + " written");
  lp::ok = true;
  // The scans in memory, their format number and the file name stay as they are for a command.
  if (command) return;
  macros::show_message(" >> The " + base + "_INSTRM10.dat file has been created.", "Lumeo message:", false);
  // lecture_fichier takes no argument: the file name, the format and the emptied pattern count
  // reach it through these globals, so they must be set before the call.
  numero_format = 1;
  lp::nb_patterns = 0, nb_files_on_screen = 0;
  data_file_name = output;
  lecture_fichier();
}

}  // namespace lmo_file
