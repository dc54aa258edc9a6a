// The readers of the multi-counter instruments (formats 51 to 53: one
// pattern per analyser or counter, the store replaced) and of two laboratory
// scan layouts (formats 54 and 55: one pattern).
#include "lmo_file.h"

#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <cmath>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// The list-directed values of a line: false when a field is not a number.
bool line_values(const std::string& line, std::vector<double>& values) {
  values.clear();
  std::string field;
  const auto take = [&] {
    // An empty field is no error, so runs of separators count as one and a blank line gives no
    // values: "1, 2" holds two values, not three.
    if (field.empty()) return true;
    double v = 0.0;
    if (runtime_format::read_list(field, v) != 0 || !lp::real_value(v)) return false;
    values.push_back(v);
    field.clear();
    return true;
  };
  for (const char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!take()) return false;
    } else {
      field += c;
    }
  }
  return take();
}

// Records of a fixed number of list-directed values, which may span lines, read from data_unit.
struct record_reader {
  // Values read but not yet handed out. They carry over to the next call, which may ask for
  // another record length.
  std::vector<double> pending = {};
  bool skip_hash = false;
  bool failed = false;
  std::size_t failed_line = 0;
  // The next record of n values; false at the end of the file (an incomplete record is dropped)
  // or when a field is not a number (failed set).
  bool next(int n, std::vector<double>& record) {
    std::string line;
    // Lines are added until a record is complete. With n = 5 and lines of 3 and 4 values, the
    // record takes 3 + 2 and the last 2 values wait for the next call.
    while (static_cast<int>(pending.size()) < n) {
      if (!data_unit.read(line)) return false;
      if (skip_hash && !line.empty() && line[0] == '#') continue;
      std::vector<double> values;
      if (!line_values(line, values)) {
        // The line number is kept here so that the caller can name the faulty line in its message
        // after the loop.
        failed = true, failed_line = data_unit.number();
        return false;
      }
      pending.insert(pending.end(), values.begin(), values.end());
    }
    record.assign(pending.begin(), pending.begin() + n);
    pending.erase(pending.begin(), pending.begin() + n);
    return true;
  }
};


// Returns nothing, so that void readers can write "return failure(...)" and those with a result
// "return failure(...), 0".
void failure(const std::string& message) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, message);
  lp::ok = false;
}

void problem(const std::string& text, const std::string& title, const std::string& log) {
  macros::show_message(text, title);
  if (lp::write_log_file) menu_module::write_log_file(log), menu_module::write_log_file(" ");
  lp::ok = false;
}

// The patterns of a multi-counter file: X and Y of each counter, all of the same length.
struct counters {
  // Indexed from 0 as [counter][point], whereas the store is indexed from 1 as (point, pattern).
  std::vector<std::vector<double>> x, y;
};

// Puts the counters in place of the store, its arrays enlarged first when they are smaller than
// the file needs (to the sizes given), as many points of each as the store holds; false, with the
// message, when the store cannot hold the counters.
bool replace_store(const counters& c, int threshold, int patterns, int points) {
  const int n = static_cast<int>(c.y.size());
  // A threshold of 0 leaves the arrays as they are. The enlargement must come before the check on
  // n, which would otherwise refuse a file that the larger store can hold.
  if (threshold > 0 && lp::Max_Patterns < threshold) fresh_store(patterns, points, false);
  if (n > lp::Max_Patterns) {
    macros::show_message("!! " + std::to_string(n) + " counters: Max_Patterns = " + std::to_string(lp::Max_Patterns) +
                             " in Lumeo.set !!",
                         "Lumeo Warning!");
    lp::ok = false;
    return false;
  }
  // The length of the first counter serves for all of them, so a reader must fill every counter
  // equally.
  const int npts = n > 0 ? points_kept(static_cast<int>(c.y[0].size())) : 0;
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= npts; ++i) lp::X(i, k) = c.x[k - 1][i - 1], lp::Y(i, k) = c.y[k - 1][i - 1];
    lp::nombre_de_points(k) = npts;
    lp::sigma_read(k) = 0, lp::sigma_kind(k) = 0;
    lp::data_file_features(k).format_number = numero_format;
    lp::data_file_features(k).file_name = data_file_name;
    lp::trace_pattern(k) = 1;
  }
  lp::nb_patterns = nb_files_on_screen = n;
  num_file_on_screen = 1;
  multi_counter_file = true;
  // The limits are those of the first counter alone; the others may start elsewhere, as when each
  // has its own shift.
  if (npts >= 1) THmin = static_cast<float>(c.x[0][0]), THmax = static_cast<float>(c.x[0][npts - 1]);
  // The step is the mean spacing: 1001 points from 10 to 60 give 50 / 1000 = 0.05. A single point
  // has no spacing and leaves THstep unchanged.
  if (npts >= 2) THstep = (THmax - THmin) / static_cast<float>(npts - 1);
  lp::ok = true;
  return true;
}

// A pattern of format 54 or 55 into the pattern the driver reserved, as far as the store holds it.
bool store_scan(const std::vector<double>& x, const std::vector<double>& y) {
  const int n = static_cast<int>(y.size());
  if (n < 2) {
    problem("! " + std::to_string(n) + " point(s) in the file: too few for a pattern !",
            "Lumeo message: " + trimmed(data_file_name), " => ! Too few points !");
    return false;
  }
  // The values go to column p of X and Y, but the deviations go to column 1 of sigma whatever p
  // is.
  const int p = lp::nb_patterns, kept = points_kept(n);
  for (int i = 1; i <= kept; ++i)
    lp::X(i, p) = x[i - 1], lp::Y(i, p) = y[i - 1], lp::sigma(i, 1) = root_sigma(y[i - 1]);
  lp::nombre_de_points(p) = kept;
  lp::sigma_kind(p) = 0;
  // The upper limit is that of the last point kept, not of the last point in the file, so that the
  // step below matches the stored points.
  THmin = static_cast<float>(x.front()), THmax = static_cast<float>(x[kept - 1]);
  THstep = (THmax - THmin) / static_cast<float>(kept - 1);
  lp::ok = true;
  return true;
}

}  // namespace

void data_esrf_multi_analysers() {
  const std::string message = "Error reading \"ESRF multi analysers\" format";
  std::string line;
  std::vector<double> first;
  // The first record fixes the number of analysers.
  do {
    if (!data_unit.read(line)) return failure(message);
  } while (!line.empty() && line[0] == '#');
  if (!line_values(line, first) || first.size() < 7) return failure(message + " (line " + std::to_string(data_unit.number()) + ")");
  // Six values of a record are not counts: the first four and the last two. A record of 10 values
  // thus means 4 analysers, their counts at indices 4 to 7.
  const int n = static_cast<int>(first.size()) - 6;
  // The line was read only to count its values; stepping back lets the record reader take it again
  // as the first point.
  --data_unit.next;
  record_reader records{.skip_hash = true};
  counters c{std::vector<std::vector<double>>(n), std::vector<std::vector<double>>(n)};
  std::vector<double> record;
  while (records.next(n + 6, record))
    for (int k = 0; k < n; ++k) c.x[k].push_back(record[0]), c.y[k].push_back(record[4 + k]);
  if (records.failed) return failure(message + " (line " + std::to_string(records.failed_line) + ")");
  if (c.y[0].empty()) return failure(message + ": no data record");
  // The store is touched only here, after the whole file has been read, so a reading error above
  // leaves the loaded patterns in place.
  if (!replace_store(c, 0, 0, 0)) return;
  esrf_loaded = true;
}

// Returns the number of counters loaded, or 0 after a failure. The number follows from the shifts
// on the fifth line, which may be fewer than n, and it then fixes the record length of the counts.
int read_7m5(int n) {
  static const char* const texts[] = {" line #1",
                                      " line #2",
                                      " line #3",
                                      " line #4: detectors efficiency",
                                      " line #5: detectors shift",
                                      " line #6: alpha1 divergency",
                                      " line #7: monitor",
                                      " line #8: omega",
                                      " line #9: sample temperature",
                                      " line #10: sample owner",
                                      " line #11: separator",
                                      " line 12: 2Theta_#1"};
  std::string line;
  float lambda = 0.0f;
  bool lambda_read = false;
  std::vector<double> shifts;
  for (int k = 0; k < 12; ++k) {
    if (!data_unit.read(line)) return failure(texts[k]), 0;
    if (k == 1) {
      // "lambda :" and the wavelength after the first ":".
      std::string lower = line;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const auto colon = line.find(':');
      if (lower.find("lambda") != std::string::npos && colon != std::string::npos) {
        std::vector<std::string> words;
        float v = 0.0f;
        // A wavelength that cannot be read is no error: lambda_read stays false and the current
        // wavelength is kept.
        if (macros::read_words(line.substr(colon + 1), words) && !words.empty() &&
            runtime_format::read_list(words[0], v) == 0 && std::isfinite(v))
          lambda = v, lambda_read = true;
      }
    }
    if (k == 4) {
      std::vector<double> values;
      if (!line_values(line, values)) return failure(texts[k]), 0;
      // Either n shifts are taken or, when the line is shorter, 20: with n = 70, a line of 25
      // values gives 20 counters and one of 12 is an error.
      const int count = static_cast<int>(values.size()) >= n ? n : static_cast<int>(values.size()) >= 20 ? 20 : 0;
      if (count == 0) return failure(texts[k]), 0;
      shifts.assign(values.begin(), values.begin() + count);
    }
  }
  const int counters_read = static_cast<int>(shifts.size());
  record_reader records;
  counters c{std::vector<std::vector<double>>(counters_read), std::vector<std::vector<double>>(counters_read)};
  std::vector<double> record;
  // A record holds the position, one count per counter and a final value that is not used. Each
  // counter has its own X: at position 10 with a shift of 0.5, its point lies at 9.5.
  while (records.next(counters_read + 2, record))
    for (int j = 0; j < counters_read; ++j) c.x[j].push_back(record[0] - shifts[j]), c.y[j].push_back(record[1 + j]);
  if (records.failed) return failure("Error reading the counts (line " + std::to_string(records.failed_line) + ")"), 0;
  // The last record of the file is not a point.
  for (int j = 0; j < counters_read; ++j)
    if (!c.y[j].empty()) c.x[j].pop_back(), c.y[j].pop_back();
  // Tested after the last record is dropped, so a file with a single record also ends here.
  if (c.y[0].empty()) return failure("No counts in the file"), 0;
  if (!replace_store(c, 50, 80, 5000)) return 0;
  // Set only once the store has accepted the counters, so that a refused file does not change the
  // wavelength.
  if (lambda_read) wavelength = lambda;
  multi_7m5_loaded = true;
  return counters_read;
}

void read_mpd() {
  const std::string title = "Lumeo message: " + trimmed(data_file_name);
  std::string line;
  for (int k = 0; k < 7; ++k)
    if (!data_unit.read(line)) return failure("");
  record_reader records;
  counters c{std::vector<std::vector<double>>(70), std::vector<std::vector<double>>(70)};
  std::vector<double> angles, counts;
  // Each block is a record of 9 values, whose last seven are the start angles of the groups,
  // followed by one of 70 counts. Both come from the same reader, so the counts may begin on the
  // line where the angles end.
  while (records.next(9, angles)) {
    if (angles[2] > 360.0f)
      return problem("! Erroneous format: 2THETA > 360. !", "Lumeo message:" + trimmed(data_file_name),
                     " => Problem: ! Erroneous format: 2THETA > 360. !");
    // When the file ends inside a block, its angles are dropped and the blocks before it are kept;
    // a field that is not a number also stops here but is reported after the loop.
    if (!records.next(70, counts)) break;
    for (int g = 0; g < 7; ++g)
      for (int j = 0; j < 10; ++j) {
        // Seven groups of ten counters, 2 degrees apart within a group: g = 1, j = 3 is counter 13
        // from 0, at angles[3] + 6.
        c.x[g * 10 + j].push_back(angles[2 + g] + 2.0 * j);
        c.y[g * 10 + j].push_back(counts[g * 10 + j]);
      }
  }
  if (records.failed) return problem("! Problem !", title, " => Problem !");
  if (c.y[0].empty()) return problem("! Problem !", title, " => Problem !");
  if (!replace_store(c, 70, 75, 2500)) return;
  mpd_loaded = true;
}

void data_q84_q24() {
  std::string line;
  if (!data_unit.read(line)) return failure(" ");
  // Held back until the scan is stored, so that a failed reading leaves plot_title alone.
  const std::string title = trimmed(macros::left_adjusted(line.substr(0, 70)));
  const std::size_t first_line = data_unit.number();
  for (int k = 2; k <= 7; ++k)
    if (!data_unit.read(line)) return failure(" ");
  std::vector<double> y;
  while (data_unit.read(line)) {
    if (trimmed(line).empty()) continue;
    int label = 0;
    double v[8] = {};
    if (macros::read_fields(line, "(I3,8F9.0)", label, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) != 0)
      return failure("Error reading the counts (line " + std::to_string(data_unit.number()) + ")");
    // Each line adds eight counts, so the totals tested below mean 50 or 100 lines of data.
    y.insert(y.end(), v, v + 8);
  }
  // The start angle, from the header.
  const auto header = [&](std::size_t k) -> const std::string& { return data_unit.lines[first_line - 1 + k - 1]; };
  double start = 0.0, step = 0.0, v = 0.0;
  // The number of counts alone decides the layout, and with it the step and the place of the start
  // angle in the header.
  if (y.size() == 400) {
    const std::string field = header(7).size() > 18 ? header(7).substr(18, 7) : std::string();
    if (trimmed(field).empty() || runtime_format::read_list(field, v) != 0)
      return failure("Error reading the start value in columns 19 to 25 (line 7)");
    // The field is in hundredths of a degree with an offset: 22957 gives (22957 + 343 - 22300) *
    // 0.01 = 10, and the 400th point lies at 10 + 399 * 0.2 = 89.8.
    step = 0.2, start = (v + 343.0 - 22300.0) * 0.01;
  } else if (y.size() == 800) {
    const std::string mark = "DETEC. MOVE";
    const auto at = header(6).find(mark);
    // The value starts two characters after the mark. The std::min keeps substr within a line that
    // ends sooner, which then gives an empty field and the error below.
    const std::string field = at == std::string::npos ? std::string() : header(6).substr(std::min(header(6).size(), at + mark.size() + 2), 8);
    if (trimmed(field).empty() || runtime_format::read_list(field, v) != 0)
      return failure("Error reading the start value after \"DETEC. MOVE\" (line 6)");
    step = 0.1, start = v * 0.01;
  } else {
    return failure(std::to_string(y.size()) + " counts: neither a Q84 file (400) nor a Q24 file (800)");
  }
  std::vector<double> x(y.size());
  // Each position is computed from its index, so rounding errors do not add up along the scan.
  for (std::size_t i = 0; i < y.size(); ++i) x[i] = start + static_cast<double>(i) * step;
  if (!store_scan(x, y)) return;
  plot_title = title;
}

void read_2m4() {
  std::string line;
  bool found = false;
  // Everything before the first line that starts with "FILE", in capitals, is skipped; six more
  // lines follow it before the data.
  while (data_unit.read(line))
    if (line.substr(0, 4) == "FILE") {
      found = true;
      break;
    }
  if (!found) return problem("=> Erroneous format !", "Lumeo message: 2M4 data", " => Erroneous format !");
  for (int k = 0; k < 6; ++k)
    if (!data_unit.read(line)) return problem("! Problem !", "Lumeo message: " + trimmed(data_file_name), " => ! Problem !");
  record_reader records;
  // Of the five values, the first is the position in hundredths of a degree (1250 gives 12.5) and
  // the last is the intensity.
  std::vector<double> x, y, record;
  while (records.next(5, record)) x.push_back(0.01 * record[0]), y.push_back(record[4]);
  if (records.failed) return problem("! Problem !", "Lumeo message: " + trimmed(data_file_name), " => ! Problem !");
  // The result is not needed here, since store_scan sets lp::ok in both cases.
  store_scan(x, y);
}

}  // namespace lmo_file
