// The editor's reader and writer of control files and the new document.
#include "gcorrinta_document.h"

#include <algorithm>
#include <array>
#include <functional>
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
  twin_block.clear();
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
  // Each tab a blank: a tab before a keyword or between its values is white space, as a blank is.
  const cc::line_source next_line = [&](std::string& line) {
    if (ru::read_line(Red_Unit, line) != runtime_iostat::iostat_ok) return false;
    ++line_number;
    std::replace(line.begin(), line.end(), '\t', ' ');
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
    } else if (key == "INPFI" || key == "OUTFI") {
      std::string& name = key == "INPFI" ? d.input_file : d.output_code;
      const std::string value = lsu::trim(after_first_blank(text));
      if (value.size() > name.size()) {
        ru::close(Red_Unit);
        return reading_failed("The name in line " + std::to_string(line_number) + " of the Input Corrinta File has " +
                              std::to_string(value.size()) + " characters, more than the " +
                              std::to_string(name.size()) + " it may hold!");
      }
      lsu::set_text(name, value, 256);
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
      std::vector<std::string> block{line};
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
      twin_block = std::move(block);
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

cc::Twin_Law_Type law_as_corrinta_reads() {
  cc::Twin_Law_Type law = document.twin_law;
  if (twin_block.empty()) return law;
  auto line = std::next(twin_block.begin());
  const cc::line_source block_line = [&](std::string& l) {
    if (line == twin_block.end()) return false;
    l = *line++;
    return true;
  };
  cc::read_twin_law(block_line, law, cc::Reader::console);
  return law;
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

// The items of a twin block that the form edits, in the order of the editor's layout.
constexpr std::string_view Twin_Items[] = {"TWIN_nam", "TWIN_typ", "TWIN_trf", "TWIN_mat",
                                           "TWIN_ubm", "TWIN_mac", "TWIN_spg"};

// The line of a twin item in the editor's layout, with the document's value (of the domain for TWIN_mat).
std::string twin_item_line(std::string_view item, int domain) {
  const cc::Twin_Law_Type& t = document.twin_law;
  const std::string key = std::string(item) + " ";
  if (item == "TWIN_nam") return key + lsu::trim(t.twin_name);
  if (item == "TWIN_typ") return key + rf::format_line("(i4)", t.twin_type);
  if (item == "TWIN_trf") return key + matrix_fields(t.ub_transform);
  if (item == "TWIN_mat") return key + matrix_fields(t.domain_direct(domain));
  if (item == "TWIN_ubm") return key + matrix_fields(t.ub_matrix);
  if (item == "TWIN_mac") return key + lsu::trim(t.diffractometer);
  return key + lsu::trim(t.domain_space_group);
}

// Whether the document gives the item, whose line the reduction program takes as given.
bool twin_item_given(std::string_view item) {
  const cc::Twin_Law_Type& t = document.twin_law;
  if (item == "TWIN_trf") return t.trf_given;
  if (item == "TWIN_ubm") return t.ub_given;
  if (item == "TWIN_spg") return t.spg_given;
  return true;
}

// Whether the document holds a value of the item that a block without its line would lose.
bool twin_item_held(std::string_view item) {
  const cc::Twin_Law_Type& t = document.twin_law;
  if (item == "TWIN_nam") return !lsu::is_blank(t.twin_name);
  if (item == "TWIN_typ") return t.twin_type != 0;
  if (item == "TWIN_mac") return !lsu::is_blank(t.diffractometer);
  return twin_item_given(item);
}

// Whether a line of the item, read alone by the editor into `read`, gives the document's value.
bool twin_item_kept(std::string_view item, const cc::Twin_Law_Type& read, int domain) {
  const cc::Twin_Law_Type& t = document.twin_law;
  if (item == "TWIN_nam") return read.twin_name == t.twin_name;
  if (item == "TWIN_typ") return read.twin_type == t.twin_type;
  if (item == "TWIN_trf") return read.ub_transform == t.ub_transform;
  if (item == "TWIN_mat") return read.domain_direct(1) == t.domain_direct(domain);
  if (item == "TWIN_ubm") return read.ub_matrix == t.ub_matrix;
  if (item == "TWIN_mac") return read.diffractometer == t.diffractometer;
  return read.domain_space_group == t.domain_space_group;
}

// The twin law of the document as a block in the editor's layout.
void write_new_twin_block(const std::function<void(const std::string&)>& put) {
  const cc::Twin_Law_Type& t = document.twin_law;
  put("TWIN ");
  for (const std::string_view item : Twin_Items) {
    if (item == "TWIN_mat")
      for (int n = 1; n <= t.domain_count; ++n) put(twin_item_line(item, n));
    else if (twin_item_given(item))
      put(twin_item_line(item, 0));
  }
  put("TWIN_end ");
}

// The value that a line of a twin block gives, read alone as the editor reads it.
cc::Twin_Law_Type twin_line_value(const std::string& line) {
  cc::Twin_Law_Type read;
  bool given = false;
  const cc::line_source alone = [&](std::string& l) {
    if (given) return false;
    l = line;
    given = true;
    return true;
  };
  cc::read_twin_law(alone, read, cc::Reader::editor);
  return read;
}

// The twin block read, line by line: a line as read while the document holds the value that the
// line gives (the domain matrices by their order among the TWIN_mat lines); an item edited in the
// editor's layout in place of its first line, its later lines of another value dropped; a matrix
// beyond the domains and an item no longer given dropped; an item that the block did not give, or
// a domain added, before the block's end. Lines of no item the form edits (TWIN_rot, comments) stay.
void write_read_twin_block(const std::function<void(const std::string&)>& put) {
  const cc::Twin_Law_Type& t = document.twin_law;
  std::vector<std::string> written;  // the items that have a line
  int domain = 0;                    // the TWIN_mat lines met
  const auto has_line = [&](const std::string& item) {
    return std::find(written.begin(), written.end(), item) != written.end();
  };
  const auto added_items = [&] {
    for (const std::string_view item : Twin_Items) {
      if (item == "TWIN_mat")
        for (; domain < t.domain_count; ++domain) put(twin_item_line(item, domain + 1));
      else if (!has_line(std::string(item)) && twin_item_held(item))
        put(twin_item_line(item, 0));
    }
  };
  put(twin_block.front());
  for (auto line = std::next(twin_block.begin()); line != twin_block.end(); ++line) {
    const std::string text = lsu::trim(lsu::adjustl(*line));
    const std::string item = text.substr(0, std::min<std::size_t>(8, text.size()));
    if (item == "TWIN_end") {
      added_items();
      put(*line);
      return;
    }
    if (std::find(std::begin(Twin_Items), std::end(Twin_Items), item) == std::end(Twin_Items)) {
      put(*line);
      continue;
    }
    const cc::Twin_Law_Type read = twin_line_value(*line);
    if (item == "TWIN_mat") {
      if (++domain <= t.domain_count) put(twin_item_kept(item, read, domain) ? *line : twin_item_line(item, domain));
    } else if (twin_item_given(item) && twin_item_kept(item, read, 0)) {
      put(*line);
      written.push_back(item);
    } else if (twin_item_held(item) && !has_line(item)) {
      put(twin_item_line(item, 0));
      written.push_back(item);
    }
  }
  added_items();
  put("TWIN_end ");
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
    if (twin_block.empty())
      write_new_twin_block(put);
    else
      write_read_twin_block(put);
  }
  std::string message;
  if (ru::close(Red_Unit, "keep", &message) != 0) {
    latx_gui_messages::Error_Message("Save procedure was impossible for the Input Corrinta File!");
    error_flag = -1;
    return false;
  }
  // the document holds the output code the file now gives Corrinta
  lsu::set_text(document.output_code, code_of(path), 256);
  return true;
}

}  // namespace gcorrinta_document
