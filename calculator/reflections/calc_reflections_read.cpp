// The reflection-file reader: SHELX .hkl (fixed or free format), CIF with a
// reflection loop, .RAW, .M91, .M95, .INT and .COL files, each stored through
// CHECK_HKL; every type but SHELX also gets a SHELX-format copy.
#include <algorithm>
#include <cmath>
#include <limits>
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

// Stops the run on a reflection line that cannot be read: the file, the
// reflection and the field.
void stop_on_unreadable(const std::string& iomsg) {
  write_screen_and_log(rf::format_line("(A,I8,A)", "  >> Reflection", n_ref + 1, " of ") + lsu::trim(cs::hkl_file.name) +
                       " cannot be read: " + iomsg + " (line " + std::to_string(line_number) + ")");
  write_screen_and_log("     Program will be stopped.");
  write_screen_and_log(" ");
  calc_shell::stop_program(1);
}

// -------------------------------------------------------------- A. SHELX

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
  std::string& format = cs::hkl_file.format_text;
  if (lsu::u_case(format.substr(0, 11)) == "(3I4,2F8.2)") {
    if (nf == 6) format = "(3I4,2F8.4,I4)";
    if (nf == 12) format = cs::hkl_file.shelx_format_text;
  }
  ru::rewind(hkl_input_unit);
  line_number = 0;
  trace(3, free ? "READ (in free format) and CHECK HKL" : "READ (format=" + lsu::trim(format) + ") and CHECK HKL !!");
  const rf::parsed_format& fmt = rf::cached_format(lsu::trim(format));
  int hi = 0, ki = 0, li = 0, c = 0;
  float f2 = 0.0f, s = 0.0f;
  Cosines cosines{};
  bool first_stored = true;
  for (;;) {
    int status = 0;
    std::string iomsg;
    if (free) {
      status = rf::read_list(source, &iomsg, hi, ki, li, f2, s);
      c = 0;
    } else if (nf == 5) {
      status = rf::read_formatted(source, fmt, &iomsg, hi, ki, li, f2, s);
      c = 0;
    } else if (nf == 6) {
      status = rf::read_formatted(source, fmt, &iomsg, hi, ki, li, f2, s, c);
    } else {
      status = rf::read_formatted(source, fmt, &iomsg, hi, ki, li, f2, s, c, cosines[0], cosines[1], cosines[2],
                                  cosines[3], cosines[4], cosines[5]);
    }
    if (status == runtime_iostat::iostat_end) break;
    if (status != runtime_iostat::iostat_ok) stop_on_unreadable(iomsg);
    if (hi == 0 && ki == 0 && li == 0) break;
    CHECK_HKL(hi, ki, li, f2, s, c, cosines);
    if (first_stored) {
      cos_dir_available = std::any_of(cosines.begin(), cosines.end(), [](float x) { return !(x < 0.000001f); });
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
    const int status = rf::read_formatted(text, "(I4,2I5,2F9.2,I5)", &iomsg, hi, ki, li, f2, s, c);
    // A row that does not read ends the rows, as a line of cosines that does
    // not read does; one with a tab in a field is a row out of its columns.
    if (status != 0 && text.find('\t') != std::string::npos) stop_on_unreadable(iomsg);
    if (status != 0) break;
    if (cos_dir_available) {
      std::string second;
      if (!next_line(second) ||
          rf::read_formatted(second, "(F8.5,5F9.5)", nullptr, cosines[0], cosines[1], cosines[2], cosines[3],
                             cosines[4], cosines[5]) != 0)
        break;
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
    // A line whose columns cannot be read is skipped.
    if (rf::read_formatted(text, "(3I4)", nullptr, hi, ki, li) != 0) continue;
    if (text.size() <= 12 || rf::read_list(text.substr(12), f2, s) != 0) continue;
    if (text.size() > 28)
      rf::read_formatted(text.substr(28), "(I4,6F8.5)", nullptr, c, cosines[0], cosines[1], cosines[2], cosines[3],
                         cosines[4], cosines[5]);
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
    std::string rest;
    if (rf::read_formatted(text, "(3I4,2F9.1,A)", nullptr, hi, ki, li, f2, s, rest) != 0) break;
    if (hi == 999) break;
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
  if (!next_line(text)) return false;
  import_report_count = 0;
  if (text.compare(0, 19, "import_report_begin") == 0) {
    for (int i = 1; i <= 8; ++i)
      if (!next_line(import_report[std::size_t(i)])) return false;
    import_report_count = 9;
  } else {
    ru::backspace(hkl_input_unit);
  }
  trace(3, "READ .M95 and CHECK HKL");
  const Cosines zero{};
  while (next_line(text)) {
    int p1 = 0, hi = 0, ki = 0, li = 0, p2 = 0, p3 = 0;
    float r[5]{}, f2 = 0.0f, s = 0.0f;
    if (rf::read_formatted(text, "(I6,3I4,4F7.2,2E15.6,F10.3,2I2)", nullptr, p1, hi, ki, li, r[0], r[1], r[2], r[3],
                           f2, s, r[4], p2, p3) != 0)
      break;
    std::string second;
    if (!next_line(second)) break;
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
  float w = 0.0f;
  if (rf::read_list(third, w) == 0) cs::current_wavelength = w;
  trace(3, "READ and CHECK HKL");
  const rf::parsed_format& fmt = rf::parse_format(lsu::trim(lsu::adjustl(format)));
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    message(" > Wrong format of data lines in the .INT file: " + lsu::trim(format));
    return false;
  }
  std::string text;
  const Cosines zero{};
  while (next_line(text)) {
    int hi = 0, ki = 0, li = 0, c = 0;
    float f2 = 0.0f, s = 0.0f, x[4]{};
    if (rf::read_formatted(text, fmt, nullptr, hi, ki, li, f2, s, c, x[0], x[1], x[2], x[3]) > 0) break;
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
    if (rf::read_formatted(text, "(I6,3I4,2F10.2,4F8.2)", nullptr, n, hi, ki, li, f2, s, x[0], x[1], x[2], x[3]) != 0)
      break;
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
  if (f.hkl) done = read_shelx();
  else if (f.cif) done = read_cif();
  else if (f.raw) done = read_raw(divisions);
  else if (f.m91) done = read_m91();
  else if (f.m95) done = read_m95();
  else if (f.int_) done = read_int();
  else if (f.col) done = read_col();
  else message("  >>>> Unknown data file format <<<<");
  ru::close(hkl_input_unit);
  // A copy cut short, or one that would hold a value out of its columns, is not put in place.
  const bool copied = done && copy_refusal.empty();
  if (copied) ru::close(hkl_output_unit);
  else ru::abandon_unit(hkl_output_unit);
  // The reader said why it failed; the run ends in failure.
  if (!done) return void(calc_shell::count_refused_request());
  if (n_ref == 0) return input_error("  >>> No reflection could be read from " + lsu::trim(f.name) + " !");
  read_ok = true;
  hkl_file_read() = true;
  if (mode != "no_out") summary();
  if (!copied) {
    // The reflections are held all the same; there is no SHELX copy of them.
    HKL_SHELX_file.clear();
    input_error(copy_refusal);
  } else if (!f.hkl) {
    write_screen_and_log(" ");
    write_screen_and_log("   ==> " + lsu::trim(HKL_SHELX_file) + " FILE has been created (SHELX format)");
    if (divisions > 0) line(rf::format_line("(A,I2)", " >> F2 and sigmas have been divided by 10**", divisions));
    write_screen_and_log(" ");
  }
}

}  // namespace calc_reflections
