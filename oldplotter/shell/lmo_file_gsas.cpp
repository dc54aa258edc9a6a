// The reader of GSAS raw data files (format 11).
#include "lmo_file.h"

#include "lmo_box_xspace.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <cmath>
#include <optional>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

const char* const gsas_title = "Lumeo message: GSAS data";

void gsas_failure(const std::string& text, const std::string& log) {
  macros::show_message(text, gsas_title);
  if (lp::write_log_file) {
    menu_module::write_log_file(log);
    menu_module::write_log_file(" ");
  }
  lp::ok = false;
}

struct bank_header {
  int ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp;
  double bcoef[4] = {};
  std::string type = "STD";
};

struct bank {
  std::vector<double> x, y, s;
  double thmin = 0.0, thstep = 0.0, thmax = 0.0;
  std::string legend;
};

std::string line_text(std::size_t number) { return " (line " + std::to_string(number) + ")"; }

// A fixed-column real of the record (columns first .. first + width - 1).
bool column_real(const std::string& record, std::size_t first, std::size_t width, const char* descriptor,
                 double& value) {
  const std::string text = first - 1 < record.size() ? record.substr(first - 1, width) : std::string();
  value = 0.0;
  return macros::read_fields(text, descriptor, value) == 0 && lp::real_value(value);
}

// The data of a bank end without an error where the file ends or the next
// bank begins (as a short bank ends). Both readers fill n points of their
// fields and return the number read, or -1, with the message, at a field that
// is not a number.

// The message of a data field that is not a number.
int bad_field(const std::string& what) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, "Error reading the data of the bank: " + what + line_text(data_unit.number()));
  lp::ok = false;
  return -1;
}

// The next record of the bank's data; false at the end of the file or at the
// next BANK line, which is left for the bank search.
bool next_record(std::string& record) {
  if (!data_unit.read(record)) return false;
  if (record.compare(0, 4, "BANK") != 0) return true;
  --data_unit.next;
  return false;
}

// n points of per_record groups from the next records, each group's fields at
// their offsets; a record holds the groups that its text reaches.
int read_records(int n, int per_record, std::size_t group_width,
                 const std::vector<std::pair<std::size_t, const char*>>& fields,
                 std::vector<std::vector<double>>& values) {
  values.assign(fields.size(), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  std::string record;
  int read = 0;
  std::vector<double> point(fields.size());
  while (read < n && next_record(record)) {
    const std::size_t text = record.find_last_not_of(' ') + 1;  // 0 for a blank record
    for (int j = 0; j < per_record && read < n && j * group_width < text; ++j, ++read) {
      std::size_t offset = 1 + j * group_width;
      for (std::size_t f = 0; f < fields.size(); ++f) {
        const auto [width, descriptor] = fields[f];
        if (!column_real(record, offset, width, descriptor, point[f]))
          return bad_field("columns " + std::to_string(offset) + "-" + std::to_string(offset + width - 1) + ", \"" +
                           trimmed(macros::left_adjusted(offset - 1 < record.size() ? record.substr(offset - 1, width)
                                                                                     : std::string())) +
                           "\", is not a number");
        offset += width;
      }
      for (std::size_t f = 0; f < fields.size(); ++f) values[f][static_cast<std::size_t>(read)] = point[f];
    }
  }
  return read;
}

// n points of count free-form values each.
int read_free_points(int n, int count, std::vector<std::vector<double>>& values) {
  values.assign(static_cast<std::size_t>(count), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  std::string record;
  std::vector<double> pending;
  int read = 0;
  while (read < n && next_record(record)) {
    std::vector<std::string> words;
    macros::read_words(record, words);
    for (const std::string& word : words) {
      double v = 0.0;
      if (runtime_format::read_list(word, v) != 0 || !lp::real_value(v)) return bad_field("\"" + word + "\" is not a number");
      pending.push_back(v);
      if (static_cast<int>(pending.size()) == count) {
        for (int f = 0; f < count; ++f) values[static_cast<std::size_t>(f)][static_cast<std::size_t>(read)] = pending[f];
        pending.clear();
        if (++read == n) break;
      }
    }
  }
  return read;
}

// A bank has the points it holds, and says so when they are fewer than its
// BANK line announces; false, with the message, when it holds none.
bool points_read(int& n, int read, std::size_t bank_line) {
  if (read < 0) return false;
  if (read > 0 && read < n)
    macros::show_message("The BANK line (line " + std::to_string(bank_line) + ") announces " + std::to_string(n) +
                             " points, its data hold " + std::to_string(read) + ": the " + std::to_string(read) +
                             " points are read",
                         gsas_title, false);
  n = read;
  if (read > 0) return true;
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, "The bank holds no point" + line_text(bank_line));
  lp::ok = false;
  return false;
}

}  // namespace

void read_gsas() {
  const int p0 = lp::nb_patterns;
  // The X space that the kind dialog may change is given back when the file cannot be read.
  struct x_space_kept {
    bool tof = lp::tof_data, cw = lp::cw_data, ed = lp::ed_data;
    ~x_space_kept() {
      if (!lp::ok) lp::tof_data = tof, lp::cw_data = cw, lp::ed_data = ed;
    }
  } kept_space;
  std::vector<bank> banks;
  bank_header h;
  double divisor = 0.0;  // chosen at the first bank that needs it
  while (true) {
    // The bank search: a BANK line within seven lines, comment lines ("#") not counted.
    std::string line;
    bool found = false, end = false;
    for (int k = 0; k < 7;) {
      if (!data_unit.read(line)) {
        end = true;
        break;
      }
      if (line.substr(0, 4) == "BANK") {
        found = true;
        break;
      }
      if (line.rfind('#', 0) != 0) ++k;
    }
    if (end && !found) break;
    if (!found)
      return gsas_failure("=> Error in the input GSAS-file: BANK not found!",
                          "=> Problem: Error in the input GSAS-file: BANK not found!");
    const std::size_t bank_line = data_unit.number();
    std::vector<std::string> words;
    macros::read_words(line.substr(4, 124), words);
    h.type = "STD";
    bool header_ok = true;
    const auto integer = [&](std::size_t w, int& value) {
      if (w < words.size()) header_ok = header_ok && runtime_format::read_list(words[w], value) == 0;
    };
    const auto real = [&](std::size_t w, double& value) {
      if (w < words.size())
        header_ok = header_ok && runtime_format::read_list(words[w], value) == 0 && lp::real_value(value);
    };
    integer(0, h.ibank), integer(1, h.nchan), integer(2, h.nrec);
    if (words.size() > 3) h.bintyp = words[3] == "CONS" ? "CONST" : words[3];  // CONS, as some instruments write it
    for (int c = 0; c < 4; ++c) real(4 + c, h.bcoef[c]);
    if (words.size() > 8) h.type = words[8].substr(0, 5);
    if (!header_ok || h.nchan < 1) {
      lp::ier = 1;
      macros::gestion_des_erreurs(data_file_name, "Error reading the BANK line" + line_text(bank_line));
      lp::ok = false;
      return;
    }
    int n = h.nchan;
    if (n > lp::Max_Points) {
      increase_maxpoints(lp::Max_Points);
      return;
    }
    const std::string& type = h.type;
    const bool standard = type == "STD" || type == "FXYE" || type == "FXY";
    if (!standard && type != "ESD" && type != "ALT")
      return gsas_failure(" !! " + trimmed(type) + " keyword not recognized by Lumeo !!",
                          " !! " + trimmed(type) + " keyword not recognized by Lumeo !!");
    // The FXY and FXYE points give their positions: their bins are constant steps or of a
    // logarithmic time of flight (SLOG), the type the data-reduction programs write.
    const bool own_positions = type == "FXYE" || type == "FXY";
    if ((type == "STD" && h.bintyp != "CONST") || (own_positions && h.bintyp != "CONST" && h.bintyp != "SLOG"))
      return gsas_failure(" => Only BINTYP=CONST is allowed for standard data",
                          " => Problem: Only BINTYP=CONST is allowed for standard data");
    if (type == "ESD" && h.bintyp != "CONST")
      return gsas_failure("=> Only BINTYP=CONST is allowed for ESD data",
                          "=> Problem: only BINTYP=CONST is allowed for ESD data");
    if (type == "ALT" && h.bintyp != "RALF" && h.bintyp != "CONST")
      return gsas_failure(" => Only BINTYP=RALF or CONST is allowed for ALT data",
                          " => Problem: only BINTYP=RALF or CONST is allowed for ALT data");
    if (p0 + static_cast<int>(banks.size()) > lp::Max_Patterns) {
      macros::show_message("!! Max_Patterns = " + std::to_string(lp::Max_Patterns) + " in Lumeo.set !!",
                           gsas_title);
      lp::ok = false;
      return;
    }
    bank b;
    if (type != "ALT") {
      // The kind of data: asked when a window is open (the two kinds are not mixed in the store),
      // else that of the store; the first GSAS file fixes it.
      if (banks.empty() && divisor == 0.0f) {
        if (!batch_mode) {
          lmo_box::read_ok = true;
          lmo_box::dialog_box_2theta_tof();
          if (!lmo_box::read_ok) {
            lp::ok = false;
            return;
          }
          lp::cw_data = !lp::tof_data;
          if (lp::tof_data) lp::ed_data = false;
          if (gsas_data_kind == 0) gsas_data_kind = lp::tof_data ? -1 : 1;
        } else {
          // Without the dialog, the kind that the bank shows: time of flight for bins of times
          // (SLOG), or for constant steps whose first position as hundredths of a degree would lie
          // beyond 180 degrees; else that of the GSAS data read before, constant wavelength at first.
          const bool shown = h.bintyp == "SLOG" || h.bcoef[0] / 100.0 > 180.0;
          const bool tof =
              shown || gsas_data_kind == -1 || (gsas_data_kind == 0 && lp::nb_patterns > 1 && lp::tof_data);
          lmo_box::read_ok = true;
          if (!lmo_box::data_kind_fits(tof)) {
            lp::ok = false;
            return;
          }
          // constant steps that could be either kind follow the time of flight held: say so
          if (tof && !shown)
            macros::show_message("! " + without_directory(data_file_name) +
                                     ": constant steps of no kind of their own, read as time of flight as the GSAS "
                                     "data before them (" + runtime_format::free_form(static_cast<float>(h.bcoef[0])) + " microsec. on) !",
                                 "Lumeo Warning !", false);
          lp::tof_data = tof, lp::cw_data = !tof;
          if (tof) lp::ed_data = false;
          if (gsas_data_kind == 0) gsas_data_kind = tof ? -1 : 1;
          divisor = tof ? 1.0 : 100.0;
        }
      }
      if (divisor == 0.0) divisor = gsas_data_kind == 1 ? 100.0 : 1.0;
      b.thmin = h.bcoef[0] / divisor, b.thstep = h.bcoef[1] / divisor;
      b.thmax = b.thstep * (n - 1) + b.thmin;
    }
    std::vector<std::vector<double>> v;
    if (type == "STD") {
      if (!points_read(n, read_records(n, 10, 8, {{2, "(F2.0)"}, {6, "(F6.0)"}}, v), bank_line)) return;
      for (int i = 0; i < n; ++i) {
        // A blank counter field is one detector cell.
        const double c = v[0][i] < 1.0e-5 ? 1.0 : v[0][i], y = v[1][i];
        b.x.push_back(b.thmin + i * b.thstep), b.y.push_back(y);
        b.s.push_back(root_sigma(y / c));
      }
    } else if (type == "ESD") {
      if (!points_read(n, read_records(n, 5, 16, {{8, "(F8.0)"}, {8, "(F8.0)"}}, v), bank_line)) return;
      for (int i = 0; i < n; ++i)
        b.x.push_back(b.thmin + i * b.thstep), b.y.push_back(v[0][i]), b.s.push_back(v[1][i]);
    } else if (type == "ALT") {
      // The intensity and its deviation are whole numbers where they have no decimal point.
      if (!points_read(n, read_records(n, 4, 20, {{8, "(F8.0)"}, {7, "(F7.0)"}, {5, "(F5.0)"}}, v), bank_line))
        return;
      for (int i = 0; i < n; ++i) b.x.push_back(v[0][i] * 0.03125), b.y.push_back(v[1][i]), b.s.push_back(v[2][i]);
      if (h.bintyp == "RALF") {
        // Each intensity per unit of X: divided by the interval up to the next position, the last
        // by the interval before it; every position is a point.
        if (n < 2) {
          lp::ier = 1;
          macros::gestion_des_erreurs(data_file_name,
                                      "The RALF bank holds a single point, of no interval" + line_text(bank_line));
          lp::ok = false;
          return;
        }
        for (int i = 0; i < n; ++i) {
          const double w = i + 1 < n ? b.x[i + 1] - b.x[i] : b.x[n - 1] - b.x[n - 2];
          if (!(w > 0.0)) {
            lp::ier = 1;
            macros::gestion_des_erreurs(data_file_name,
                                        "The positions of the RALF bank are not ascending" + line_text(bank_line));
            lp::ok = false;
            return;
          }
          b.y[i] = 1000.0 * b.y[i] / w, b.s[i] = 1000.0 * b.s[i] / w;
        }
        b.thmin = h.bcoef[0] / 32.0, b.thstep = h.bcoef[1] / 32.0;
      } else {
        b.thmin = h.bcoef[0], b.thstep = h.bcoef[1];
      }
      b.thmax = b.x[n - 1];
    } else {
      const bool with_sigma = type == "FXYE";
      if (!points_read(n, read_free_points(n, with_sigma ? 3 : 2, v), bank_line)) return;
      // The positions of a bank of constant steps are in the units of its BANK line (hundredths
      // of a degree for constant-wavelength data); those of the other bin types are times of flight.
      const double x_unit = h.bintyp == "CONST" ? divisor : 1.0;
      for (int i = 0; i < n; ++i) {
        b.x.push_back(v[0][i] / x_unit), b.y.push_back(v[1][i]);
        b.s.push_back(with_sigma ? v[2][i] : root_sigma(v[1][i]));
      }
      if (h.ibank >= 0 && h.ibank < 100) b.legend = "BANK_" + std::to_string(h.ibank);
    }
    banks.push_back(std::move(b));
  }
  if (banks.empty()) {
    macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  // The banks into the store, the first into the reserved pattern.
  for (std::size_t k = 0; k < banks.size(); ++k) {
    const bank& b = banks[k];
    const int p = p0 + static_cast<int>(k), n = static_cast<int>(b.x.size());
    const bool last = k + 1 == banks.size();
    for (int i = 1; i <= n; ++i) {
      lp::X(i, p) = b.x[i - 1], lp::Y(i, p) = b.y[i - 1];
      if (last) lp::sigma(i, 1) = b.s[i - 1];
      if (lp::sigma_arrays && !last && p > 1) lp::sigma(i, p) = b.s[i - 1];
    }
    lp::nombre_de_points(p) = n;
    lp::sigma_kind(p) = 1, lp::sigma_read(p) = 1, lp::QV_Format(p) = 12;
    lp::data_file_features(p).format_number = numero_format;
    lp::data_file_features(p).file_name = data_file_name;
    std::string name, directory;
    macros::get_name_directory(data_file_name, name, directory);
    // The last bank's legend is left to the driver, which names the pattern after it.
    lp::data_file_features(p).short_name = last || !b.legend.empty() ? b.legend : name;
    THmin = static_cast<float>(b.thmin), THstep = static_cast<float>(b.thstep), THmax = static_cast<float>(b.thmax);
    if (THmin > 180.0f) lp::cw_data = false, lp::tof_data = true, lp::ed_data = false;
  }
  if (p0 == 1 && banks.size() > 1) {
    // The first pattern as it will be kept: the first bank.
    const bank& b = banks.front();
    saved_nb_points = static_cast<int>(b.x.size());
    for (int i = 1; i <= saved_nb_points; ++i)
      lp::tmp_X(i) = b.x[i - 1], lp::tmp_Y(i) = b.y[i - 1], lp::tmp_sigY(i) = b.s[i - 1];
    saved_file_name = data_file_name;
    saved_tof = lp::tof_data, saved_cw = lp::cw_data;
  }
  lp::nb_patterns = p0 + static_cast<int>(banks.size()) - 1;
  lp::ok = true;
}

}  // namespace lmo_file
