// The editor's reader and writer of control files and the new document.
#include "gcorrinta_document.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace gcorrinta_document {

namespace cc = corrinta_control;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;

namespace {

constexpr int Red_Unit = 21;  // the control file being read or written

// The keys of the lines the editor reads.
constexpr std::string_view Keys[] = {"TITLE", "INPFI", "OUTFI", "CELL ", "SPGR ", "WAVE ", "HKL_T", "TRANS",
                                     "NFRDL", "SCALE", "POWDE", "EPSIL", "KVEC ", "DOMAI", "WARN ", "STATI",
                                     "TWIN "};

// The text after the first blank of the line, leading blanks removed.
std::string after_first_blank(const std::string& line) {
  const std::size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : lsu::adjustl(line.substr(blank));
}

// The nine values of a matrix by rows.
std::array<float, 9> by_rows(const cc::mat3<float>& m) {
  std::array<float, 9> v{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) v[static_cast<std::size_t>(3 * (i - 1) + j - 1)] = m(i, j);
  return v;
}

// The matrix lines of a twin block as read, with the matrices the law holds from them: the
// transformation and UB lines by their items, the domain matrices as TWIN_mat1, TWIN_mat2, ...
// (the items are told apart as the twin-law reader tells them).
void keep_twin_matrix_lines(const std::vector<std::string>& block, const cc::Twin_Law_Type& t) {
  int domain = 0;
  for (const std::string& line : block) {
    const std::string text = lsu::trim(lsu::adjustl(line));
    const std::string item = text.substr(0, std::min<std::size_t>(8, text.size()));
    const auto keep = [&](const std::string& key, const cc::mat3<float>& m) {
      const std::array<float, 9> v = by_rows(m);
      read_values[key] = {std::vector<float>(v.begin(), v.end()), line};
    };
    if (item == "TWIN_trf") keep(item, t.ub_transform);
    else if (item == "TWIN_ubm") keep(item, t.ub_matrix);
    else if (item == "TWIN_mat" && ++domain <= t.domain_count) keep(item + std::to_string(domain), t.domain_direct(domain));
    else if (item == "TWIN_end") break;
  }
}

// Stops the reading with a message and the error flag.
bool reading_failed(const std::string& message) {
  latx_gui_messages::Error_Message(message);
  error_flag = -1;
  return false;
}

}  // namespace

void clear_red_document() {
  Reduction_Control_Type& d = document;
  d = Reduction_Control_Type{};
  lsu::set_text(d.title, "", 80);
  lsu::set_text(d.space_group, "", 60);
  lsu::set_text(d.twin_law.diffractometer, "", 20);
  lsu::set_text(d.twin_law.domain_space_group, "", 40);
  d.hkl_type = 0;
  d.scale = 0.0f;
  d.epsilon = 0.0f;
  d.warn = 0.0f;
  d.twin_law.twin_type = 0;
  d.twin_law.domain_count = 0;
  lsu::set_text(file_name, "", 256);
  lsu::set_text(code, "", 40);
  kept_lines.clear();
  read_values.clear();
}

std::string code_of(const std::string& name) {
  std::string base = lsu::trim(name);
  const std::size_t separator = base.find_last_of("/\\");
  if (separator != std::string::npos) base = base.substr(separator + 1);
  return base.substr(0, base.find('.'));
}

bool read_red_file(const std::string& name) {
  const std::string path = lsu::trim(name);
  if (!ru::inquire_file(path).exists) return reading_failed("Cannot Found the Input Corrinta File!");
  if (ru::open(Red_Unit, path, {.status = "old", .action = "read"}) != 0)
    return reading_failed("Open procedure was impossible for the Input Corrinta File!");
  Reduction_Control_Type& d = document;
  int line_number = 0;
  const cc::line_source next_line = [&](std::string& line) {
    if (ru::read_line(Red_Unit, line) != runtime_iostat::iostat_ok) return false;
    ++line_number;
    if (line.size() > 132) line.resize(132);
    return true;
  };
  // A value that cannot be read: the keyword and the line are named.
  const auto bad_value = [&](const std::string& key) {
    ru::close(Red_Unit);
    return reading_failed("Error reading the value of " + lsu::trim(key) + " in line " + std::to_string(line_number) +
                          " of the Input Corrinta File!");
  };
  std::string line;
  int recognised = 0;
  std::vector<std::string> refused;  // the kept lines that Corrinta stops on
  while (next_line(line)) {
    const std::string text = lsu::trim(lsu::adjustl(line));
    if (text.empty()) continue;
    // Comments and lines of keys the editor does not know are kept as they
    // are and written back: a save loses nothing of the file.
    if (text[0] == '!') {
      kept_lines.push_back(text);
      continue;
    }
    const std::string key = cc::line_key(text);
    if (std::find(std::begin(Keys), std::end(Keys), key) != std::end(Keys))
      ++recognised;
    else
      kept_lines.push_back(text);
    // The values stand from column 6, where the reduction program reads them
    // ("WARN 2" holds its value in column 6).
    const std::string_view at6 = cc::from_column(text, 6);
    const auto keep_text = [&](std::span<const float> values) {
      read_values[key] = {std::vector<float>(values.begin(), values.end()), line};
    };
    if (key == "TITLE") {
      lsu::set_text(d.title, lsu::adjustl(at6), 80);
    } else if (key == "INPFI") {
      lsu::set_text(d.input_file, after_first_blank(text), 256);
    } else if (key == "OUTFI") {
      lsu::set_text(d.output_code, after_first_blank(text), 256);
    } else if (key == "CELL ") {
      std::array<float, 6> p{};
      if (!cc::read_reals(at6, p)) return bad_value(key);
      d.cell_lengths = {p[0], p[1], p[2]};
      d.cell_angles = {p[3], p[4], p[5]};
      d.cell_given = true;
      keep_text(p);
    } else if (key == "SPGR ") {
      lsu::set_text(d.space_group, lsu::adjustl(at6), 60);
    } else if (key == "WAVE ") {
      if (!cc::read_reals(at6, std::span<float>(&d.wavelength, 1))) return bad_value(key);
      d.wavelength_given = true;
      keep_text(std::span<const float>(&d.wavelength, 1));
    } else if (key == "HKL_T") {
      if (!cc::read_integer(at6, d.hkl_type)) return bad_value(key);
    } else if (key == "TRANS") {
      if (!cc::read_matrix(after_first_blank(text), d.trans)) return bad_value(key);
      d.trans_given = true;
      keep_text(by_rows(d.trans));
    } else if (key == "NFRDL") {
      d.friedel = false;
    } else if (key == "SCALE") {
      if (!cc::read_reals(at6, std::span<float>(&d.scale, 1))) return bad_value(key);
      d.scale_given = true;
      keep_text(std::span<const float>(&d.scale, 1));
    } else if (key == "POWDE") {
      d.powder = true;
    } else if (key == "EPSIL") {
      if (!cc::read_reals(at6, std::span<float>(&d.epsilon, 1))) return bad_value(key);
      d.epsilon_given = true;
      keep_text(std::span<const float>(&d.epsilon, 1));
    } else if (key == "KVEC ") {
      if (!cc::read_reals(at6, d.kvec)) {
        ru::close(Red_Unit);
        return reading_failed("Error reading the propagation vector!");
      }
      d.kvec_given = true;
      keep_text(d.kvec);
    } else if (key == "DOMAI") {
      d.k_domains = true;
    } else if (key == "WARN ") {
      // the line is kept as text: a value the editor cannot read does not end the load
      float warn = 0.0f;
      if (cc::read_reals(at6, std::span<float>(&warn, 1)))
        d.warn = warn;
      else
        refused.push_back("Line " + std::to_string(line_number) + " of " + path + ": WARN needs a number (" + text + ")");
      kept_lines.push_back(text);
    } else if (key == "STATI") {
      d.statistics = true;
      kept_lines.push_back(text);
    } else if (key == "TWIN ") {
      std::vector<std::string> block;
      const cc::line_source twin_line = [&](std::string& l) {
        if (!next_line(l)) return false;
        block.push_back(l);
        return true;
      };
      const std::string error = cc::read_twin_law(twin_line, d.twin_law, cc::Reader::editor);
      if (!error.empty()) {
        ru::close(Red_Unit);
        return reading_failed(error);
      }
      d.twin = true;
      keep_twin_matrix_lines(block, d.twin_law);
    }
  }
  ru::close(Red_Unit);
  // Unknown lines are passed over, but a file of none that is known is no control file.
  if (recognised == 0) return reading_failed("No line of the file " + path + " is a line of an Input Corrinta File!");
  if (!refused.empty()) {
    std::string message;
    for (const std::string& r : refused) message += r + "\n";
    latx_gui_messages::Warning_Message(message + (refused.size() == 1
                                                      ? "Corrinta stops on this line; the editor keeps it as it is."
                                                      : "Corrinta stops on these lines; the editor keeps them as they are."));
  }
  return true;
}

namespace {

// The nine values of a matrix by rows in fixed-point fields of width 12 with 4 decimals.
std::string matrix_fields(const cc::mat3<float>& m) { return rf::format_line("(9f12.4)", by_rows(m)); }

// The line of `key`: the line as read while the document holds the values read, else `formatted`.
std::string value_line(const std::string& key, std::span<const float> values, const std::string& formatted) {
  const auto read = read_values.find(key);
  if (read == read_values.end() || !std::equal(values.begin(), values.end(), read->second.values.begin(),
                                               read->second.values.end()))
    return formatted;
  return read->second.text;
}

}  // namespace

bool write_red_file(const std::string& name) {
  const std::string path = lsu::trim(name);
  if (ru::open(Red_Unit, path, {.status = "replace", .action = "write"}) != 0) {
    latx_gui_messages::Error_Message("Save procedure was impossible for the Input Corrinta File!");
    error_flag = -1;
    return false;
  }
  const Reduction_Control_Type& d = document;
  const cc::Twin_Law_Type& t = d.twin_law;
  const auto put = [](const std::string& line) { ru::write_line(Red_Unit, line); };
  put("TITLE " + lsu::trim(d.title));
  put("INPFIL " + lsu::trim(d.input_file));
  put("OUTFIL " + code_of(path));
  if (d.cell_given) {
    const std::array<float, 6> cell{d.cell_lengths[0], d.cell_lengths[1], d.cell_lengths[2],
                                    d.cell_angles[0],  d.cell_angles[1],  d.cell_angles[2]};
    put(value_line("CELL ", cell, "CELL " + lsu::trim(rf::format_line("(3f12.6,3f12.4)", d.cell_lengths, d.cell_angles))));
  }
  if (!lsu::is_blank(d.space_group)) put("SPGR " + lsu::trim(d.space_group));
  if (d.wavelength_given)
    put(value_line("WAVE ", std::span<const float>(&d.wavelength, 1), "WAVE " + rf::format_line("(f12.5)", d.wavelength)));
  put("HKL_T " + rf::format_line("(i4)", d.hkl_type));
  if (d.trans_given) put(value_line("TRANS", by_rows(d.trans), "TRANSF " + matrix_fields(d.trans)));
  if (!d.friedel) put("NFRDL ");
  if (d.scale_given)
    put(value_line("SCALE", std::span<const float>(&d.scale, 1), "SCALE " + rf::format_line("(g12.4)", d.scale)));
  if (d.powder) put("POWDER ");
  if (d.epsilon_given)
    put(value_line("EPSIL", std::span<const float>(&d.epsilon, 1), "EPSIL " + rf::format_line("(f12.4)", d.epsilon)));
  if (d.kvec_given) put(value_line("KVEC ", d.kvec, "KVEC " + rf::format_line("(3f12.4)", d.kvec)));
  if (d.k_domains) put("DOMAIN ");
  for (const std::string& kept : kept_lines) put(kept);
  if (d.twin) {
    put("TWIN ");
    put("TWIN_nam " + lsu::trim(t.twin_name));
    put("TWIN_typ " + rf::format_line("(i4)", t.twin_type));
    if (t.trf_given) put(value_line("TWIN_trf", by_rows(t.ub_transform), "TWIN_trf " + matrix_fields(t.ub_transform)));
    for (int n = 1; n <= t.domain_count; ++n)
      put(value_line("TWIN_mat" + std::to_string(n), by_rows(t.domain_direct(n)),
                     "TWIN_mat " + matrix_fields(t.domain_direct(n))));
    if (t.ub_given) put(value_line("TWIN_ubm", by_rows(t.ub_matrix), "TWIN_ubm " + matrix_fields(t.ub_matrix)));
    put("TWIN_mac " + lsu::trim(t.diffractometer));
    if (t.spg_given) put("TWIN_spg " + lsu::trim(t.domain_space_group));
    put("TWIN_end ");
  }
  std::string message;
  if (ru::close(Red_Unit, "keep", &message) != 0) {
    latx_gui_messages::Error_Message("Save procedure was impossible for the Input Corrinta File!");
    error_flag = -1;
    return false;
  }
  return true;
}

}  // namespace gcorrinta_document
