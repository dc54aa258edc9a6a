// The reflection-file reader: SHELX .hkl (fixed or free format), CIF with a
// reflection loop, .RAW, .M91, .M95, .INT and .COL files, each stored through
// CHECK_HKL; every type but SHELX also gets a SHELX-format copy.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_cif_values.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

namespace {

using Cosines = std::array<float, 6>;

// The number of the line of the reflection file read last.
int line_number = 0;

// The next line of the reflection file, cut to 256 characters.
bool next_line(std::string& text) {
  if (ru::read_line(hkl_input_unit, text) != 0) return false;
  ++line_number;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.size() > 256) text.resize(256);
  return true;
}
const rf::record_source source = next_line;

// Why the SHELX copy is not written: the first reflection its columns cannot
// hold; empty while every record fits.
std::string copy_refusal;

// A record of the SHELX copy by its layout (the F2 and sigma of the
// reflection given for the refusal): once one does not fit, none is written.
template <class... Items>
void write_copy(int hi, int ki, int li, float f2, float s, std::string_view format, const Items&... items) {
  if (!copy_refusal.empty()) return;
  const std::string record = reflection_record(format, items...);
  if (record.empty()) copy_refusal = unfit_reflection(HKL_SHELX_file, hi, ki, li, f2, s);
  else ru::write_line(hkl_output_unit, record);
}

// Refuses the reflection file at a line that cannot be read: what it holds,
// the file, why and the line.
[[noreturn]] void stop_reading(const std::string& what, const std::string& why) {
  write_screen_and_log("  >> " + what + lsu::trim(cs::hkl_file.name) + " cannot be read: " + why + " (line " +
                       std::to_string(line_number) + ")");
  throw Unreadable_File{};
}

// The same for a reflection: its number, and the field.
[[noreturn]] void stop_on_unreadable(const std::string& iomsg) { refuse_file(iomsg); }

// -------------------------------------------------------------- A. SHELX

// The format a fixed-format SHELX file is read by, and how many values a
// reflection takes of it: h, k, l, F2 and sigma, then the batch and the six
// direction cosines as far as the format holds them. The usual layout of
// HKLF 4, 3I4,2F8.2 (with or without its parentheses), stands for the SHELX
// columns, whose batch and cosines after sigma a line may hold or leave
// blank.
struct Shelx_Layout {
  std::string format;
  int values = 5;
  bool one_line = true;  // a line holds every value of a reflection
};

Shelx_Layout shelx_layout() {
  std::string bare;
  for (const char c : lsu::u_case(lsu::trim(cs::hkl_file.format_text)))
    if (c != ' ') bare += c;
  if (bare.starts_with('(') && bare.ends_with(')')) bare = bare.substr(1, bare.size() - 2);
  Shelx_Layout layout;
  layout.format = lsu::trim(bare == "3I4,2F8.2" ? cs::hkl_file.shelx_format_text : cs::hkl_file.format_text);
  // The fields of one line, read by their columns: a line never lends a
  // value to the reflection before it. A format of fewer than five fields a
  // line takes the rest of a reflection from the lines after it.
  const std::size_t fields = rf::record_fields("", rf::cached_format(layout.format), 12).size();
  layout.values = int(std::clamp<std::size_t>(fields, 5, 12));
  layout.one_line = int(fields) >= layout.values;
  return layout;
}

const char* const shelx_field_names[12] = {"h", "k", "l", "F2", "sigma", "batch", "first cosine", "second cosine",
                                           "third cosine", "fourth cosine", "fifth cosine", "sixth cosine"};

bool read_shelx() {
  std::string first;
  if (!next_line(first)) {
    message(" > Problem reading HKL file in free format !");
    return false;
  }
  int nf = 0;
  calc_shell::count_fields(first, nf);
  const bool free = cs::hkl_file.free_format;
  if (free && nf < 5) {
    message(" > Problem reading HKL file in free format : at least 5 columns have to be present !");
    return false;
  }
  const Shelx_Layout layout = shelx_layout();
  ru::rewind(hkl_input_unit);
  line_number = 0;
  trace(3, free ? "READ (in free format) and CHECK HKL" : "READ (format=" + layout.format + ") and CHECK HKL !!");
  const rf::parsed_format& fmt = rf::cached_format(layout.format);
  // A line is checked against the columns it is read by.
  std::string last_line;
  const rf::record_source kept = [&](std::string& text) {
    if (!next_line(text)) return false;
    last_line = text;
    return true;
  };
  int hi = 0, ki = 0, li = 0, c = 0;
  float f2 = 0.0f, s = 0.0f;
  Cosines cosines{};
  bool first_stored = true;
  for (;;) {
    int status = 0;
    std::string iomsg;
    if (free) {
      status = rf::read_list(source, &iomsg, hi, ki, li, f2, s);
    } else {
      c = 0;
      cosines = {};
      const int n = layout.values;
      status = n == 5 ? rf::read_formatted(kept, fmt, &iomsg, hi, ki, li, f2, s)
                      : rf::read_formatted(kept, fmt, &iomsg, hi, ki, li, f2, s, c,
                                           std::span<float>(cosines.data(), std::size_t(n - 6)));
      // A field of two words says why a line does not read, or reads wrong.
      if (status != runtime_iostat::iostat_end && layout.one_line) {
        const std::string fault = rf::two_word_field(
            last_line, fmt, std::span<const char* const>(shelx_field_names, std::size_t(n)));
        if (!fault.empty()) stop_on_unreadable(fault);
      }
    }
    if (status == runtime_iostat::iostat_end) break;
    if (status != runtime_iostat::iostat_ok) stop_on_unreadable(iomsg);
    if (hi == 0 && ki == 0 && li == 0) break;
    CHECK_HKL(hi, ki, li, f2, s, c, cosines);
    // The cosines of a reflection are signed: six below 0 are cosines all the same.
    if (first_stored) {
      cos_dir_available = std::any_of(cosines.begin(), cosines.end(), [](float x) { return !(std::fabs(x) < 0.000001f); });
      first_stored = false;
    }
  }
  HKL_SHELX_file = cs::hkl_file.name;
  return true;
}

// ---------------------------------------------------------------- B. CIF

// The wavelength, cell, orientation matrix, crystal system, measurement values
// and space-group symbol of a CIF import file, by the import-file readers,
// then the file positioned at its first reflection row.
// The reflection loop of a CIF by its item names (lower case, in loop order),
// the number of the line after them, where its values begin, and that line;
// no names when the file has no loop of _refln_index_h. The unit is left at
// the file's start.
struct Refln_Loop {
  std::vector<std::string> names;
  int first_row_line = 0;
  std::string first_row;
  int column(std::string_view name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
  }
};

Refln_Loop refln_loop_names() {
  Refln_Loop loop;
  ru::rewind(hkl_input_unit);
  line_number = 0;
  std::vector<std::string> names;
  bool in_header = false;
  for (std::string text; next_line(text);) {
    std::vector<latx_cif_values::Cif_Word> words;
    latx_cif_values::cif_words(text, words);
    const std::string w = words.empty() || words[0].quoted ? std::string() : lsu::l_case(words[0].text);
    if (w == "loop_") {
      names.clear();
      in_header = true;
    } else if (in_header && w.starts_with('_')) {
      names.push_back(w);
    } else if (in_header && !words.empty()) {
      if (std::find(names.begin(), names.end(), "_refln_index_h") != names.end()) {
        loop.names = names;
        loop.first_row_line = line_number;
        loop.first_row = text;
        break;
      }
      in_header = false;
    }
  }
  ru::rewind(hkl_input_unit);
  line_number = 0;
  return loop;
}

// Whether the first row of the loop, as its words read, gives other values
// than the fixed columns of the import layout read there: a loop a CIF
// writer wrote (one blank between values, widths of its own).
bool free_layout(const Refln_Loop& loop, const std::string& row) {
  const int ih = loop.column("_refln_index_h"), ik = loop.column("_refln_index_k"), il = loop.column("_refln_index_l"),
            iF = loop.column("_refln_f_squared_meas"), is = loop.column("_refln_f_squared_sigma");
  if (ik < 0 || il < 0 || iF < 0 || is < 0) return false;
  std::vector<latx_cif_values::Cif_Word> words;
  latx_cif_values::cif_words(row, words);
  if (int(words.size()) <= std::max({ih, ik, il, iF, is})) return false;
  int h[3]{};
  float f2 = 0.0f, s = 0.0f;
  if (rf::read_formatted(row, "(I4,2I5,2F9.2)", nullptr, h[0], h[1], h[2], f2, s) != 0) return true;
  int wh[3]{};
  float wf2 = 0.0f, ws = 0.0f;
  if (!calc_shell::read_int(words[std::size_t(ih)].text, wh[0]) || !calc_shell::read_int(words[std::size_t(ik)].text, wh[1]) ||
      !calc_shell::read_int(words[std::size_t(il)].text, wh[2]) || !calc_shell::read_real(words[std::size_t(iF)].text, wf2) ||
      !calc_shell::read_real(words[std::size_t(is)].text, ws))
    return false;
  const auto differ = [](float a, float b) { return std::fabs(a - b) > 1.0e-6f * std::max(1.0f, std::fabs(b)); };
  return h[0] != wh[0] || h[1] != wh[1] || h[2] != wh[2] || differ(f2, wf2) || differ(s, ws);
}

// The rows of a reflection loop read by its item names, whatever the widths
// of its columns; the values run on over lines as CIF has them. The loop
// ends at the next data name, loop or block, at the file's end or at 0 0 0.
void read_cif_free(const Refln_Loop& loop) {
  const std::size_t n = loop.names.size();
  const int ih = loop.column("_refln_index_h"), ik = loop.column("_refln_index_k"), il = loop.column("_refln_index_l"),
            iF = loop.column("_refln_f_squared_meas"), is = loop.column("_refln_f_squared_sigma"),
            ic = loop.column("_refln_scale_group_code");
  static const char* cosine_names[] = {"_refln_nonius_incident_cos_astar",   "_refln_nonius_incident_cos_bstar",
                                       "_refln_nonius_incident_cos_cstar",   "_refln_nonius_diffracted_cos_astar",
                                       "_refln_nonius_diffracted_cos_bstar", "_refln_nonius_diffracted_cos_cstar"};
  std::array<int, 6> icos{};
  for (std::size_t j = 0; j < 6; ++j) icos[j] = loop.column(cosine_names[j]);
  const bool cosines_given = cos_dir_available && std::all_of(icos.begin(), icos.end(), [](int c) { return c >= 0; });
  cos_dir_available = cosines_given;
  std::vector<latx_cif_values::Cif_Word> row;
  std::vector<int> row_lines;
  for (std::string text; next_line(text);) {
    std::vector<latx_cif_values::Cif_Word> words;
    latx_cif_values::cif_words(text, words);
    if (words.empty()) continue;
    if (!words[0].quoted) {
      const std::string w = lsu::l_case(words[0].text);
      if (w.starts_with('_') || w == "loop_" || w.starts_with("data_") || w.starts_with("save_") || w == "global_" ||
          w == "stop_")
        break;
    }
    for (const auto& w : words) {
      row.push_back(w);
      row_lines.push_back(line_number);
    }
    while (row.size() >= n) {
      const auto value = [&](int column, auto& target, const char* what) {
        const latx_cif_values::Cif_Word& w = row[std::size_t(column)];
        const bool ok = calc_shell::read_real(w.text, target);
        if (ok) return;
        line_number = row_lines[std::size_t(column)];
        stop_on_unreadable(std::string("the ") + what + " '" + w.text + "' is not a number");
      };
      int hi = 0, ki = 0, li = 0, c = 0;
      float f2 = 0.0f, s = 0.0f;
      Cosines cosines{};
      const auto index = [&](int column, int& target, const char* what) {
        if (calc_shell::read_int(row[std::size_t(column)].text, target)) return;
        line_number = row_lines[std::size_t(column)];
        stop_on_unreadable(std::string("the ") + what + " '" + row[std::size_t(column)].text + "' is not an integer");
      };
      index(ih, hi, "_refln_index_h");
      index(ik, ki, "_refln_index_k");
      index(il, li, "_refln_index_l");
      value(iF, f2, "_refln_F_squared_meas");
      value(is, s, "_refln_F_squared_sigma");
      if (ic >= 0) index(ic, c, "_refln_scale_group_code");
      if (cosines_given)
        for (std::size_t j = 0; j < 6; ++j) value(icos[j], cosines[j], cosine_names[j]);
      row.erase(row.begin(), row.begin() + std::ptrdiff_t(n));
      row_lines.erase(row_lines.begin(), row_lines.begin() + std::ptrdiff_t(n));
      if (hi == 0 && ki == 0 && li == 0) return;
      if (cosines_given) write_copy(hi, ki, li, f2, s, "(3I4,2F8.2,I4,6F8.5)", hi, ki, li, f2, s, c, cosines);
      else write_copy(hi, ki, li, f2, s, "(3I4,2F8.2,I4)", hi, ki, li, f2, s, c);
      CHECK_HKL(hi, ki, li, f2, s, c, cosines);
    }
  }
  // A row cut short by the loop's end is no reflection.
  if (!row.empty()) {
    line_number = row_lines.back();
    stop_on_unreadable("the loop ends within a row (" + std::to_string(row.size()) + " of " + std::to_string(n) +
                       " values)");
  }
}

bool read_cif() {
  const Refln_Loop loop = refln_loop_names();
  if (!Cif_Import_Header_Reader || !Cif_Import_Header_Reader(hkl_input_unit, cos_dir_available)) return false;
  // A loop of reflections without their intensities or sigmas gives none.
  for (const std::string needed : {"_refln_F_squared_meas", "_refln_F_squared_sigma"})
    if (!loop.names.empty() && loop.column(lsu::l_case(needed)) < 0) {
      message("  >>> The reflection loop of " + lsu::trim(cs::hkl_file.name) + " has no " + needed +
              ": no reflection is read !");
      return false;
    }
  HKL_SHELX_file = cos_dir_available ? "import_cos.hkl" : "import.hkl";
  if (!create_output(hkl_output_unit, HKL_SHELX_file)) return false;
  trace(3, cos_dir_available ? "READ (with dir. cos.) and CHECK HKL" : "READ (without dir. cos.) and CHECK HKL");
  int hi = 0, ki = 0, li = 0, c = 0;
  float f2 = 0.0f, s = 0.0f;
  Cosines cosines{};
  // A loop whose rows are not in the import layout's columns is read by its
  // item names; one in those columns as before, by its fixed fields.
  if (!loop.names.empty() && free_layout(loop, loop.first_row)) {
    ru::rewind(hkl_input_unit);
    line_number = 0;
    for (std::string text; line_number + 1 < loop.first_row_line && next_line(text);) {
    }
    read_cif_free(loop);
    return true;
  }
  for (std::string text; next_line(text);) {
    std::string iomsg;
    // The rows end where the CIF goes on (a data name, a loop, a block or a
    // text field), past blank lines and comments; a row that does not read
    // before then is named, as a line of cosines that does not read.
    if (lsu::is_blank(text) || lsu::adjustl(text).starts_with('#')) continue;
    if (ends_the_rows(text)) break;
    if (rf::read_formatted(text, "(I4,2I5,2F9.2,I5)", &iomsg, hi, ki, li, f2, s, c) != 0) stop_on_unreadable(iomsg);
    if (cos_dir_available && !(hi == 0 && ki == 0 && li == 0)) {
      std::string second;
      if (!next_line(second)) stop_on_unreadable("the file ends before the direction cosines of the reflection");
      if (rf::read_formatted(second, "(F8.5,5F9.5)", &iomsg, cosines) != 0)
        stop_on_unreadable("its direction cosines: " + iomsg);
    }
    if (hi == 0 && ki == 0 && li == 0) break;
    if (cos_dir_available) write_copy(hi, ki, li, f2, s, "(3I4,2F8.2,I4,6F8.5)", hi, ki, li, f2, s, c, cosines);
    else write_copy(hi, ki, li, f2, s, "(3I4,2F8.2,I4)", hi, ki, li, f2, s, c);
    CHECK_HKL(hi, ki, li, f2, s, c, cosines);
  }
  return true;
}

// -------------------------------------------------------------- C. RAW

bool read_raw(int& divisions) {
  HKL_SHELX_file = file_stem(cs::hkl_file.name) + "_raw.hkl";
  if (!create_output(hkl_output_unit, HKL_SHELX_file)) return false;
  // Its lines hold the direction cosines, which its copy and the files
  // sorted or selected from it keep.
  cos_dir_available = true;
  trace(3, "READ .RAW file (with dir. cos.) and CHECK HKL");
  std::string text;
  while (next_line(text)) {
    int hi = 0, ki = 0, li = 0, c = 0;
    float f2 = 0.0f, s = 0.0f;
    Cosines cosines{};
    std::string iomsg;
    if (rf::read_formatted(text, "(3I4)", &iomsg, hi, ki, li) != 0) stop_on_unreadable(iomsg);
    if (hi == 0 && ki == 0 && li == 0) {
      // The conversion of the command line ends at the same line and says the same.
      const int end = line_number;
      int after = 0;
      while (next_line(text)) after += !lsu::is_blank(text);
      if (after > 0)
        message("  > Line " + std::to_string(end) + " of " + lsu::trim(cs::hkl_file.name) +
                ", 0 0 0, ends its reflections: the " + std::to_string(after) + " lines after it are left out.");
      break;
    }
    if (text.size() <= 12) stop_on_unreadable("no F2 and sigma after the indices");
    if (const int status = rf::read_list(text.substr(12), &iomsg, f2, s); status != 0)
      stop_on_unreadable(status == runtime_iostat::iostat_end ? "no F2 and sigma after the indices"
                                                               : "F2 and sigma from column 13: " + iomsg);
    if (text.size() > 28 && rf::read_formatted(text.substr(28), "(I4,6F8.5)", &iomsg, c, cosines) != 0)
      stop_on_unreadable("the batch and cosines from column 29: " + iomsg);
    CHECK_HKL(hi, ki, li, f2, s, c, cosines);
  }
  divisions = 0;
  float m = -std::numeric_limits<float>::max();
  for (int i = 1; i <= n_ref; ++i) m = std::max(m, F2(i));
  while (m > 99999.99f) {
    for (int i = 1; i <= n_ref; ++i) F2(i) /= 10.0f, sig_F2(i) /= 10.0f;
    m /= 10.0f;
    ++divisions;
  }
  for (int i = 1; i <= n_ref; ++i)
    write_copy(h(i), k(i), l(i), F2(i), sig_F2(i), "(3I4,2F8.2,I4,6F8.5)", h(i), k(i), l(i), F2(i), sig_F2(i), code(i),
               cos_dir(i, 1), cos_dir(i, 2), cos_dir(i, 3), cos_dir(i, 4), cos_dir(i, 5), cos_dir(i, 6));
  return true;
}

// ------------------------------------------------------- D. M91, E. M95

void write_divided_copy() {
  for (int i = 1; i <= n_ref; ++i) {
    const float f2 = F2(i) / 10.0f, s = sig_F2(i) / 10.0f;
    write_copy(h(i), k(i), l(i), f2, s, "(3I4,2F8.2)", h(i), k(i), l(i), f2, s);
  }
}

bool read_m91() {
  HKL_SHELX_file = file_stem(cs::hkl_file.name) + "_m91.hkl";
  if (!create_output(hkl_output_unit, HKL_SHELX_file)) return false;
  trace(3, "READ .M91 and CHECK HKL");
  std::string text;
  const Cosines zero{};
  while (next_line(text)) {
    int hi = 0, ki = 0, li = 0;
    float f2 = 0.0f, s = 0.0f;
    std::string rest, iomsg;
    if (rf::read_formatted(text, "(3I4,2F9.1,A)", &iomsg, hi, ki, li, f2, s, rest) != 0) stop_on_unreadable(iomsg);
    if (hi == 999 || (hi == 0 && ki == 0 && li == 0)) break;
    CHECK_HKL(hi, ki, li, f2, s, 0, zero);
    HKL_line(n_ref) = text;
  }
  write_divided_copy();
  return true;
}

bool read_m95() {
  HKL_SHELX_file = file_stem(cs::hkl_file.name) + "_m95.hkl";
  if (!create_output(hkl_output_unit, HKL_SHELX_file)) return false;
  std::string text;
  // An empty file holds no reflection, which the summary says.
  if (!next_line(text)) return true;
  import_report_count = 0;
  if (text.compare(0, 19, "import_report_begin") == 0) {
    for (int i = 1; i <= 8; ++i)
      if (!next_line(import_report[std::size_t(i)])) {
        message(" > " + lsu::trim(cs::hkl_file.name) + " ends within the 8 lines of its import report !");
        return false;
      }
    import_report_count = 9;
  } else {
    ru::backspace(hkl_input_unit);
    --line_number;
  }
  trace(3, "READ .M95 and CHECK HKL");
  const Cosines zero{};
  while (next_line(text)) {
    int p1 = 0, hi = 0, ki = 0, li = 0, p2 = 0, p3 = 0;
    float r[5]{}, f2 = 0.0f, s = 0.0f;
    std::string iomsg;
    if (rf::read_formatted(text, "(I6,3I4,4F7.2,2E15.6,F10.3,2I2)", &iomsg, p1, hi, ki, li, r[0], r[1], r[2], r[3],
                           f2, s, r[4], p2, p3) != 0)
      stop_on_unreadable(iomsg);
    if (hi == 0 && ki == 0 && li == 0) break;
    std::string second;
    if (!next_line(second)) stop_on_unreadable("the file ends before the second line of the reflection");
    CHECK_HKL(hi, ki, li, f2, s, 0, zero);
    HKL_line(n_ref) = second;
    for (int j = 1; j <= 5; ++j) cos_dir(n_ref, j) = r[j - 1];
    HKL_flag(n_ref, 1) = p1, HKL_flag(n_ref, 2) = p2, HKL_flag(n_ref, 3) = p3;
  }
  write_divided_copy();
  return true;
}

// ------------------------------------------------------- F. INT, G. COL

void write_plain_copy() {
  for (int i = 1; i <= n_ref; ++i)
    write_copy(h(i), k(i), l(i), F2(i), sig_F2(i), "(3I4,2F8.2)", h(i), k(i), l(i), F2(i), sig_F2(i));
}

bool read_int() {
  HKL_SHELX_file = file_stem(cs::hkl_file.name) + "_int.hkl";
  if (!create_output(hkl_output_unit, HKL_SHELX_file)) return false;
  std::string& title = int_header[0];
  std::string& format = int_header[1];
  std::string& third = int_header[2];
  if (!next_line(title) || !next_line(format) || !next_line(third)) {
    message(" > Problem reading the header lines of the .INT file !");
    return false;
  }
  // The wavelength the thetas of the file are computed with: a third line
  // that gives none stops the reading.
  float w = 0.0f;
  std::string iomsg;
  if (const int status = rf::read_list(third, &iomsg, w); status != 0 || !(w > 0.0f)) {
    const std::string why = status == runtime_iostat::iostat_end ? std::string("an empty line")
                            : status != 0                        ? iomsg
                                          : "'" + lsu::trim(lsu::adjustl(third)) + "' is no wavelength above 0";
    line_number = 3;
    stop_reading("The header of ", "its third line gives no wavelength (" + why + ")");
  }
  cs::current_wavelength = w;
  trace(3, "READ and CHECK HKL");
  const rf::parsed_format& fmt = rf::parse_format(lsu::trim(lsu::adjustl(format)));
  // A format of no field (a blank second line) reads no reflection.
  if (fmt.iostat != runtime_iostat::iostat_ok || rf::record_fields("", fmt, 1).empty()) {
    const std::string given = lsu::trim(lsu::adjustl(format));
    message(" > Wrong format of data lines in the .INT file" + (given.empty() ? std::string() : ": " + given) +
            " (line 2 of " + lsu::trim(cs::hkl_file.name) +
            (fmt.iostat != runtime_iostat::iostat_ok ? ")" : ": no field of data)"));
    return false;
  }
  std::string text;
  const Cosines zero{};
  while (next_line(text)) {
    int hi = 0, ki = 0, li = 0, c = 0;
    float f2 = 0.0f, s = 0.0f, x[4]{};
    std::string iomsg;
    if (rf::read_formatted(text, fmt, &iomsg, hi, ki, li, f2, s, c, x[0], x[1], x[2], x[3]) > 0) stop_on_unreadable(iomsg);
    if (hi == 0 && ki == 0 && li == 0) break;
    CHECK_HKL(hi, ki, li, f2, s, c, zero);
    HKL_line(n_ref) = text;
  }
  write_plain_copy();
  return true;
}

bool read_col() {
  HKL_SHELX_file = file_stem(cs::hkl_file.name) + "_col.hkl";
  if (!create_output(hkl_output_unit, HKL_SHELX_file)) return false;
  trace(3, "READ .COL and CHECK HKL");
  std::string text;
  const Cosines zero{};
  while (next_line(text)) {
    int n = 0, hi = 0, ki = 0, li = 0;
    float f2 = 0.0f, s = 0.0f, x[4]{};
    std::string iomsg;
    if (rf::read_formatted(text, "(I6,3I4,2F10.2,4F8.2)", &iomsg, n, hi, ki, li, f2, s, x[0], x[1], x[2], x[3]) != 0)
      stop_on_unreadable(iomsg);
    if (hi == 0 && ki == 0 && li == 0) break;
    CHECK_HKL(hi, ki, li, f2, s, 0, zero);
    HKL_line(n_ref) = text;
  }
  write_plain_copy();
  return true;
}

// ------------------------------------------------------------ the summary

void summary() {
  empty_line();
  line(rf::format_line_apart("(A,I8)", "  >> Total number of reflections:          ", n_ref));
  if (n_ref == 0) return;
  line(rf::format_line_apart("(A,I8)", "  >> Number of reflections with I > 2sig.: ", n_ref_2sig));
  line(rf::format_line_apart("(A,I8)", "  >> Number of reflections with I > 3sig.: ", n_ref_3sig));
  line(rf::format_line_apart("(A,I8)", "  >> Number of reflections with I < 0.   : ", n_ref_neg));
  empty_line();
  auto range = [](const latx::barray1<int>& a, int& lo, int& hi) {
    lo = a(1), hi = a(1);
    for (int i = 2; i <= n_ref; ++i) lo = std::min(lo, a(i)), hi = std::max(hi, a(i));
  };
  int lo = 0, hi = 0;
  range(h, lo, hi);
  line(rf::format_line_apart("(A,I4,2X,I4)", "                           . h_min, h_max: ", lo, hi));
  range(k, lo, hi);
  line(rf::format_line_apart("(A,I4,2X,I4)", "                           . k_min, k_max: ", lo, hi));
  range(l, lo, hi);
  line(rf::format_line_apart("(A,I4,2X,I4)", "                           . l_min, l_max: ", lo, hi));
  range(code, lo, hi);
  if (hi != 0) line(rf::format_line_apart("(A,I3)", "                           . number of scans: ", hi));
  empty_line();
  float f_max = F2(1), f_min = F2(1), sum_f = 0.0f, sum_s = 0.0f, sum_r = 0.0f;
  for (int i = 1; i <= n_ref; ++i) {
    f_max = std::max(f_max, F2(i)), f_min = std::min(f_min, F2(i));
    sum_f += F2(i), sum_s += sig_F2(i), sum_r += F2(i) / sig_F2(i);
  }
  const float n = float(n_ref);
  line(rf::format_line_apart("(A,F15.2)", "                           . Max. of intensity: ", f_max));
  line(rf::format_line_apart("(A,F15.2)", "                           . Min. of intensity: ", f_min));
  line(rf::format_line_apart("(A,F15.2)", "                           . <F2>             : ", sum_f / n));
  line(rf::format_line_apart("(A,F15.2)", "                           . <sig>            : ", sum_s / n));
  line(rf::format_line_apart("(A,F15.2)", "                           . <F2/sig>         : ", sum_r / n));
  line(rf::format_line_apart("(A,F15.2)", "                           . <F2>/<sig>       : ", sum_f / sum_s));
  empty_line();
  if (!keyword_CELL()) return;
  auto extremes = [](const latx::barray1<float>& a, float& lo_v, float& hi_v) {
    lo_v = a(1), hi_v = a(1);
    for (int i = 2; i <= n_ref; ++i) lo_v = std::min(lo_v, a(i)), hi_v = std::max(hi_v, a(i));
  };
  float a = 0.0f, b = 0.0f;
  extremes(sinTheta_lambda, a, b);
  line(rf::format_line_apart("(A,F6.3,2X,F6.3)", "                           . STL_min, STL_max (A-1)     :  ", a, b));
  extremes(d_hkl, a, b);
  line(rf::format_line_apart("(A,F6.3,2X,F6.3)", "                           . d_min, d_max (A)           :  ", a, b));
  if (!keyword_WAVE()) return;
  extremes(Theta_hkl, a, b);
  line(rf::format_line_apart("(A,F6.2,2X,F6.2)", "                           . theta_min, theta_max (deg.):  ", a, b));
  empty_line();
}

}  // namespace

void refuse_file(const std::string& why) {
  stop_reading(rf::format_line("(A,I8,A)", "Reflection", n_ref + 1, " of "), why);
}

void READ_DATA_FILE(bool& read_ok, std::string_view mode) {
  trace(2, "READ_DATA_FILE");
  write_screen_and_log(" ");
  write_screen_and_log("  ... Reading data ...");
  write_screen_and_log(" ");
  read_ok = false;
  for (int i = 1; i <= code.extent(1); ++i) code(i) = 0;
  n_ref = n_ref_2sig = n_ref_3sig = n_ref_neg = 0;
  HKL_SHELX_file.clear();
  copy_refusal.clear();
  // What a reader finds in its file (direction cosines, an import report)
  // belongs to that file alone.
  cos_dir_available = false;
  import_report_count = 0;
  line_number = 0;
  hkl_sorted_by_theta = false;
  theta_computed = false;
  const auto& f = cs::hkl_file;
  int divisions = 0;
  bool done = false;
  try {
    if (f.hkl) done = read_shelx();
    else if (f.cif) done = read_cif();
    else if (f.raw) done = read_raw(divisions);
    else if (f.m91) done = read_m91();
    else if (f.m95) done = read_m95();
    else if (f.int_) done = read_int();
    else if (f.col) done = read_col();
    else message("  >>>> Unknown data file format <<<<");
  } catch (const Unreadable_File&) {
    done = false;
  }
  ru::close(hkl_input_unit);
  // A copy cut short, one that would hold a value out of its columns, or one
  // of no reflection, is not put in place.
  const bool whole = done && copy_refusal.empty() && n_ref > 0;
  if (!whole) ru::abandon_unit(hkl_output_unit);
  const bool copied = whole && finish_output(hkl_output_unit, HKL_SHELX_file);
  // The reader said why it failed; the file is not taken and the run ends in failure.
  if (!done) {
    write_screen_and_log("     " + lsu::trim(f.name) + " is not taken.");
    write_screen_and_log(" ");
    return void(calc_shell::count_refused_request());
  }
  if (n_ref == 0) {
    const std::string copy = f.hkl ? std::string() : ": " + lsu::trim(HKL_SHELX_file) + " is not written";
    HKL_SHELX_file.clear();
    return input_error("  >>> No reflection could be read from " + lsu::trim(f.name) + copy + " !");
  }
  read_ok = true;
  hkl_file_read() = true;
  held_file = f;
  if (mode != "no_out") summary();
  if (!copied) {
    // The reflections are held all the same; there is no SHELX copy of them
    // (one that could not be written has been said).
    HKL_SHELX_file.clear();
    if (!copy_refusal.empty()) input_error(copy_refusal);
  } else if (!f.hkl) {
    write_screen_and_log(" ");
    write_screen_and_log("   ==> " + lsu::trim(HKL_SHELX_file) + " FILE has been created (SHELX format)");
    if (divisions > 0) line(rf::format_line("(A,I2)", " >> F2 and sigmas have been divided by 10**", divisions));
    write_screen_and_log(" ");
  }
}

}  // namespace calc_reflections
