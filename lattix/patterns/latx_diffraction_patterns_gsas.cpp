// The GSAS powder data reader: one bank of STD, ESD, ALT or FXYE data.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;

namespace {

constexpr std::size_t record_width = 80;
constexpr const char* instr_message = " Error in Intensity file, check your instr parameter!";

// The fields of a bank line: the words of columns 5 to 80, at most nine.
std::vector<std::string> bank_fields(const std::string& line) {
  std::vector<std::string> fields;
  const std::string_view rest = std::string_view(line).substr(4, record_width - 4);
  std::size_t p = 0;
  while (fields.size() < 9) {
    p = rest.find_first_not_of(' ', p);
    if (p == std::string_view::npos) break;
    const std::size_t end = std::min(rest.find(' ', p), rest.size());
    fields.emplace_back(rest.substr(p, end - p));
    p = end;
  }
  return fields;
}

bool is_bank_line(const std::string& line) { return line.compare(0, 4, "BANK") == 0; }

// The number of a field, false when it is not one.
template <class T>
bool field_value(const std::string& field, T& value) {
  return runtime_format::read_list(field, value) == runtime_iostat::iostat_ok && std::isfinite(double(value));
}

// What the selected bank line says.
struct bank_header {
  int line = 0;  // of the file
  int points = 0;
  std::string bin_type;   // first 8 characters of field 4
  float coef[4] = {};     // fields 5 to 8
  std::string data_type;  // first 8 characters of field 9, "STD" when absent
};

// Reads the bank line's fields; false (error raised) when a needed one is missing or no number.
bool read_bank_header(const std::vector<std::string>& f, bank_header& h) {
  int records = 0;
  if (f.size() < 6 || !field_value(f[1], h.points) || !field_value(f[2], records) ||
      !field_value(f[4], h.coef[0]) || !field_value(f[5], h.coef[1]) ||
      (f.size() > 6 && !field_value(f[6], h.coef[2])) || (f.size() > 7 && !field_value(f[7], h.coef[3]))) {
    fail(instr_message);
    return false;
  }
  h.bin_type = f[3].substr(0, 8);
  if (h.bin_type == "CONS") h.bin_type = "CONST";  // as some instruments write it
  h.data_type = f.size() > 8 ? f[8].substr(0, 8) : "STD";
  return true;
}

// The layout of one data record of a bank: how many points it holds, the
// columns one point takes, and the widths of a point's fields, read as Fw.0
// fields: (10(F2.0,F6.0)), (10F8.0), (10F8.0) in pairs, (4(F8.0,F7.0,F5.0)).
struct record_layout {
  int points;
  int columns;
  int values;     // values of one point
  int widths[3];  // of its fields
};

constexpr record_layout std_cw_layout{10, 8, 2, {2, 6, 0}};
constexpr record_layout std_tof_layout{10, 8, 1, {8, 0, 0}};
constexpr record_layout esd_layout{5, 16, 2, {8, 8, 0}};
constexpr record_layout alt_layout{4, 20, 3, {8, 7, 5}};

// A field of leading blanks and then at most seven digits, as the counts of
// most files are written: its Fw.0 value is that integer, exact in a float.
// False for any other text, which the format reader then reads.
template <std::size_t W>
[[gnu::always_inline]] inline bool count_field(const char* field, float& x) {
  // The leading blanks counted without a branch per character, so that the
  // loops of a field of constant width are laid out straight.
  std::size_t i = 0;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < W; ++k) i += i == k && field[k] == ' ';
  if (i == W || W - i > 7) return false;
  std::uint32_t n = 0;
#pragma GCC unroll 8
  for (; i < W; ++i) {
    const std::uint32_t d = static_cast<std::uint32_t>(static_cast<unsigned char>(field[i])) - '0';
    if (d > 9) return false;
    n = 10 * n + d;
  }
  x = static_cast<float>(n);
  return true;
}

// Adds a sentence to what the reader says of its file.
void add_note(const std::string& note) { Pattern_Note += (Pattern_Note.empty() ? "" : "; ") + note; }

// The points that the data of a bank held, got of the npts that its bank line (the file's line
// bank_line) announced: an error when it held none, a note in Pattern_Note when fewer.
int points_held(int got, int npts, int bank_line) {
  if (got == 0) {
    fail(" Error in Intensity file, the bank holds no data");
  } else if (got < npts) {
    add_note("The BANK line (line " + std::to_string(bank_line) + ") announces " + std::to_string(npts) +
             " points, its data hold " + std::to_string(got) + ": the " + std::to_string(got) + " points are read");
  }
  return got;
}

// Reads the data records after the bank line into values, layout.values per
// point, and returns the number of points read: all that the bank line (of
// the file's line bank_line) announced, or those present when the data end
// (the end of the file, a blank line or the next bank) before the points do:
// Pattern_Note then says so, and no missing point stands on the grid with no
// counts. A record holds as many points as its text reaches, and only the
// last one may hold fewer than a record takes. Returns 0 (error raised, with
// the line) when a field is not a number, a record is cut short or the bank
// holds no data.
// The layout is a template argument, so that each field's width is a
// constant of the reading loop.
template <const record_layout& layout>
int read_values(int unit, int npts, int bank_line, std::vector<float>& values) {
  static_assert(static_cast<std::size_t>(layout.points * layout.columns) <= record_width);
  static_assert(layout.widths[0] + layout.widths[1] + layout.widths[2] == layout.columns);
  values.assign(static_cast<std::size_t>(npts) * layout.values, 0.0f);
  int got = 0;
  int short_record = 0;  // the line of a record that held fewer points than a record takes
  int short_points = 0;  // and its points
  std::string line;
  while (got < npts && detail::read_text(unit, line, record_width)) {
    const int width = lsu::len_trim(line);
    if (width == 0 || is_bank_line(line)) break;
    // Only the last record of the bank may hold fewer points than a record takes:
    // data after a short one would stand on the grid points of others.
    if (short_record > 0) {
      detail::fail_at_line(" Error in Intensity file, a record of the bank is cut short", short_record,
                           "it holds " + std::to_string(short_points) + " of its " + std::to_string(layout.points) +
                               " points, and data follow at line " + std::to_string(detail::lines_read));
      return 0;
    }
    // Every field of the record is read, as the whole record's format reads it.
    const int on_line = std::min({layout.points, (width + layout.columns - 1) / layout.columns, npts - got});
    if (on_line < layout.points && got + on_line < npts) {
      short_record = detail::lines_read;
      short_points = on_line;
    }
    // The record's text reaches into the last value of its last point.
    constexpr int last_width = layout.widths[layout.values - 1];
    if (width <= on_line * layout.columns - last_width) {
      detail::fail_at_line(" Error in Intensity file, a record of the bank is cut short", detail::lines_read,
                           "it ends at column " + std::to_string(width) + ", before the last value of point " +
                               std::to_string(on_line));
      return 0;
    }
    const std::string_view record(line);
    float* out = values.data() + static_cast<std::ptrdiff_t>(got) * layout.values;
    const auto field = [&]<std::size_t V, bool Keep>(std::size_t column) {
      constexpr auto w = static_cast<std::size_t>(layout.widths[V]);
      float x = 0.0f;
      // A field with text but no digit (a lone sign or point) holds no number,
      // though a fixed-field read takes it for 0; a blank field is 0.
      const auto holds_number = [](std::string_view text) {
        return text.find_first_not_of(' ') == std::string_view::npos ||
               text.find_first_of("0123456789") != std::string_view::npos;
      };
      if (!count_field<w>(record.data() + column, x) &&
          (!holds_number(record.substr(column, w)) ||
           !runtime_format::read_fixed_real(record.substr(column, w), 0, x))) {
        detail::fail_at_line(" Error in Intensity file, a data field of the bank is not a number", detail::lines_read,
                             "columns " + std::to_string(column + 1) + "-" + std::to_string(column + w) + ", \"" +
                                 detail::shifted(record.substr(column, w)) + "\"");
        return false;
      }
      if constexpr (Keep) *out++ = x;
      return true;
    };
    constexpr auto second = static_cast<std::size_t>(layout.widths[0]);
    constexpr auto third = second + static_cast<std::size_t>(layout.widths[1]);
    // The fields of a point: kept for the points the record holds, read
    // (and so checked) for the others.
    const auto point = [&]<bool Keep>(int k) {
      const auto column = static_cast<std::size_t>(k * layout.columns);
      bool ok = field.template operator()<0, Keep>(column);
      if constexpr (layout.values > 1) ok = ok && field.template operator()<1, Keep>(column + second);
      if constexpr (layout.values > 2) ok = ok && field.template operator()<2, Keep>(column + third);
      return ok;
    };
    for (int k = 0; k < layout.points; ++k)
      if (!(k < on_line ? point.template operator()<true>(k) : point.template operator()<false>(k))) return 0;
    got += on_line;
  }
  return points_held(got, npts, bank_line);
}

void set_grid(Diffraction_Pattern& p, float start, float step) {
  p.xmin = start;
  p.step = step;
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
  for (int i = 1; i <= p.npts; ++i) p.x(i) = p.xmin + static_cast<float>(i - 1) * p.step;
}

// STD data: counter counts and intensities (constant wavelength) or intensities (time of flight).
bool read_std(int unit, Diffraction_Pattern& p, const bank_header& h, bool tof, float divisor) {
  p.constant_step = true;
  if (h.bin_type != "CONST") {
    fail(" => Only BINTYP=CONST is allowed for ESD data");
    return false;
  }
  std::vector<float> v;
  p.npts = tof ? read_values<std_tof_layout>(unit, p.npts, h.line, v)
               : read_values<std_cw_layout>(unit, p.npts, h.line, v);
  if (p.npts == 0) return false;
  for (int i = 1; i <= p.npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    float count = tof ? 1.0f : v[2 * k];
    p.y(i) = tof ? v[k] : v[2 * k + 1];
    if (count == 0.0f) count = 1.0f;
    p.sigma(i) = std::abs(p.y(i)) / count;
  }
  set_grid(p, h.coef[0] / divisor, h.coef[1] / divisor);
  return true;
}

// ESD data: intensities and their standard deviations, five pairs a record.
bool read_esd(int unit, Diffraction_Pattern& p, const bank_header& h, float divisor) {
  if (h.bin_type != "CONST") {
    fail(" => Only BINTYP=CONST is allowed for ESD data");
    return false;
  }
  p.constant_step = true;
  std::vector<float> v;
  p.npts = read_values<esd_layout>(unit, p.npts, h.line, v);
  if (p.npts == 0) return false;
  for (int i = 1; i <= p.npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    p.y(i) = v[2 * k];
    p.sigma(i) = v[2 * k + 1] * v[2 * k + 1];
  }
  set_grid(p, h.coef[0] / divisor, h.coef[1] / divisor);
  return true;
}

// ALT data: positions times 32, intensities and deviations, four triples a record.
bool read_alt(int unit, Diffraction_Pattern& p, const bank_header& h) {
  const bool ralf = h.bin_type == "RALF";
  if (!ralf && h.bin_type != "CONST") {
    // No data are read; the error stands and the extremes of the zero arrays are still set.
    fail(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
    return true;
  }
  p.constant_step = !ralf;
  std::vector<float> v;
  p.npts = read_values<alt_layout>(unit, p.npts, h.line, v);
  if (p.npts == 0) return false;
  for (int i = 1; i <= p.npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    p.x(i) = v[3 * k] / 32.0f;
    p.y(i) = v[3 * k + 1];
    p.sigma(i) = ralf ? v[3 * k + 2] : v[3 * k + 2] * v[3 * k + 2];
  }
  if (ralf) {
    // The positions are bin edges: the last one closes the last bin.
    for (int i = 1; i <= p.npts - 1; ++i) {
      const float d = p.x(i + 1) - p.x(i);
      if (!(d > 0.0f)) {
        fail(" Error in Intensity file, the bin edges of the RALF bank are not ascending");
        return false;
      }
      p.y(i) = 1000.0f * p.y(i) / d;
      const float deviation = 1000.0f * p.sigma(i) / d;
      p.sigma(i) = deviation * deviation;
    }
    --p.npts;
    if (p.npts < 1) {
      fail(instr_message);
      return false;
    }
    p.xmin = h.coef[0] / 32.0f;
    p.step = h.coef[1] / 32.0f;
  } else {
    p.xmin = h.coef[0];
    p.step = h.coef[1];
  }
  p.xmax = p.x(p.npts);
  return true;
}

// FXYE data: a point a line, its position, intensity and standard deviation in free format,
// the positions in hundredths of a degree for constant wavelength; the bin type plays no part.
// The data end as those of the other layouts do; a line that is not three numbers is an error.
bool read_fxye(int unit, Diffraction_Pattern& p, const bank_header& h, float divisor) {
  p.constant_step = false;
  int got = 0;
  std::string line;
  while (got < p.npts && detail::read_whole_line(unit, line)) {
    if (lsu::is_blank(line) || is_bank_line(line)) break;
    float x = 0.0f, y = 0.0f, e = 0.0f;
    if (runtime_format::read_list(line, x, y, e) != runtime_iostat::iostat_ok || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(e)) {
      detail::fail_at_line(" Error in Intensity file, an FXYE data line is not a position, an intensity and a "
                           "deviation",
                           detail::lines_read, "\"" + detail::shifted(line).substr(0, 40) + "\"");
      return false;
    }
    ++got;
    p.x(got) = x / divisor;
    p.y(got) = y;
    p.sigma(got) = e * e;
  }
  p.npts = points_held(got, p.npts, h.line);
  if (p.npts == 0) return false;
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  p.step = p.npts > 1 ? (p.xmax - p.xmin) / static_cast<float>(p.npts - 1) : 0.0f;
  return true;
}

// Reads on to the next BANK line; false at the end of the file.
bool next_bank_line(int unit, std::string& line) {
  while (detail::read_text(unit, line, record_width))
    if (is_bank_line(line)) return true;
  return false;
}

// Reads the file again from its start up to its line n, into line; false when it cannot.
bool back_to_line(int unit, int n, std::string& line) {
  if (runtime_units::rewind(unit) != runtime_iostat::iostat_ok) return false;
  detail::begin_file();
  while (detail::lines_read < n)
    if (!detail::read_text(unit, line, record_width)) return false;
  return true;
}

}  // namespace

void Read_Pattern_Gsas(int unit, Diffraction_Pattern& pattern, std::optional<std::string_view> tof_spec) {
  detail::begin_file();
  Pattern_Note.clear();
  pattern.monitor = 0.0f;
  pattern.t_sample = 0.0f;
  pattern.t_setting = 0.0f;
  int wanted = 1;
  bool named = false;  // a bank asked for by its number; else the first, or the one bank of the file
  float divisor = 100.0f;
  if (tof_spec) {
    divisor = 1.0f;
    const std::string spec = lsu::fit_width(*tof_spec, 4);
    named = lsu::len_trim(spec) > 3 && spec[3] >= '0' && spec[3] <= '9';
    if (named) wanted = spec[3] - '0';
  }

  // The first BANK line: within the first seven lines, the comment lines
  // ("#") of a header not counted.
  std::string line;
  bool found = false;
  for (int n = 1; n <= 7 && !found;) {
    if (!detail::read_text(unit, line, record_width)) break;
    if (detail::lines_read == 1) lsu::assign_text(pattern.title, line);
    found = is_bank_line(line);
    if (detail::lines_read == 1 || line[0] != '#') ++n;
  }
  if (!found) {
    fail(" => Error in the input GSAS-file: BANK not found!");
    return;
  }
  std::vector<std::string> fields = bank_fields(line);
  const int first_bank_line = detail::lines_read;
  int bank = 0, banks = 1;
  while (fields.empty() || !field_value(fields[0], bank) || bank != wanted) {
    if (!next_bank_line(unit, line)) {
      // A file of one bank gives that bank when none is named, whatever its number (data-reduction
      // programs write bank 2 alone so): the file is read again up to its BANK line.
      const bool one_bank = !named && banks == 1 && back_to_line(unit, first_bank_line, line);
      fields = one_bank ? bank_fields(line) : std::vector<std::string>{};
      if (!fields.empty() && field_value(fields[0], bank)) {
        add_note("The file holds one bank, bank " + std::to_string(bank) + " (line " + std::to_string(first_bank_line) +
                 "), and no bank " + std::to_string(wanted) + ": bank " + std::to_string(bank) + " is read");
        break;
      }
      fail(" Error in Intensity file, BANK number: " + runtime_format::format_line("(i2)", wanted) +
           " not found!");
      return;
    }
    ++banks;
    fields = bank_fields(line);
  }

  bank_header h;
  h.line = detail::lines_read;
  if (!read_bank_header(fields, h)) return;
  pattern.npts = h.points;
  if (h.points < 1) {
    fail(instr_message);
    return;
  }
  if (!detail::allocate_points(pattern, h.points, instr_message)) return;

  bool ok = true;
  if (h.data_type == "STD")
    ok = read_std(unit, pattern, h, tof_spec.has_value(), divisor);
  else if (h.data_type == "ESD")
    ok = read_esd(unit, pattern, h, divisor);
  else if (h.data_type == "ALT")
    ok = read_alt(unit, pattern, h);
  else if (h.data_type == "FXYE")
    ok = read_fxye(unit, pattern, h, divisor);
  else
    ok = (fail(" => The bank holds " + lsu::trim(h.data_type) +
               " data, which are not read: only STD, ESD, ALT and FXYE"),
          false);
  if (!ok || !detail::finite_points(pattern)) return;
  detail::set_extremes(pattern);
}

}  // namespace latx_diffraction_patterns
