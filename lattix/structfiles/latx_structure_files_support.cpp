// Shared helpers of the structure-file readers and writers, and the labels
// that a file of a given width keeps apart.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_structure_files::detail {

namespace lsu = latx_string_utilities;

// Columns are counted from 1, both ends included, and the result has the width asked for, with
// blanks for columns past the end: columns 2 to 5 of "abc" give "bc" and two blanks. A start below
// 1 gives blanks throughout; an end before the start gives an empty text.
std::string columns(std::string_view line, int from, int to) {
  const int width = std::max(to - from + 1, 0);
  const int size = static_cast<int>(line.size());
  if (from < 1 || from > size || width == 0) return blanks(width);
  return lsu::fit_width(line.substr(static_cast<std::size_t>(from - 1)), static_cast<std::size_t>(width));
}

std::string columns_from(std::string_view line, int from) {
  return columns(line, from, std::max(static_cast<int>(line.size()), from - 1));
}

int window_end(std::span<const std::string> lines, int last) {
  return std::min(last, static_cast<int>(lines.size()));
}

// Converting a float outside the range of int is undefined, so such values count as 0, and so does
// NaN, which fails the comparison. Others are cut towards zero.
int count_of(float value) { return std::fabs(value) < 2.0e9f ? static_cast<int>(value) : 0; }

// The set holds labels in upper case, so labels that differ only in letter case clash. The label
// returned is entered in it, which keeps the next calls away from it.
std::string free_label(std::string_view stem, int width, std::set<std::string>& taken) {
  const auto first = [&](int n) { return std::string(stem.substr(0, static_cast<std::size_t>(std::max(n, 0)))); };
  std::string label = first(width);
  // Each further digit takes one more character off the stem, as long as one is left. With width 4
  // and "Oxyg" taken, "Oxy1" to "Oxy9" are tried, then "Ox1" to "Ox99".
  for (int digits = 1, limit = 10; taken.contains(lsu::u_case(label)) && digits < width; ++digits, limit *= 10)
    for (int n = 1; n < limit; ++n) {
      label = first(width - digits) + std::to_string(n);
      if (!taken.contains(lsu::u_case(label))) break;
    }
  taken.insert(lsu::u_case(label));
  return label;
}

void set_error(std::string_view message) { latx::raise_error(err_strfiles, err_strfiles_mess, message); }

bool failure(std::string_view message) {
  set_error(message);
  return false;
}

std::array<int, phase_table_size + 1> phase_starts(std::span<const std::string> lines, int nlines) {
  const int n = std::min(nlines, static_cast<int>(lines.size()));
  std::array<int, phase_table_size + 1> ip{};
  ip.fill(n);
  ip[1] = 1;
  int k = 0;
  for (int i = 1; i <= n && k < phase_table_size; ++i) {
    // the keyword stands first on its line, after any white space
    std::string line = lines[i - 1];
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (lsu::l_case(columns(lsu::adjustl(line), 1, 6)) == "phase_") ip[++k] = i;
  }
  return ip;
}

bool valid_phase(int phase) {
  if (phase >= 1 && phase <= max_phases) return true;
  set_error(" => Phase number " + runtime_format::free_form(phase) + " out of range (1 to 20)");
  return false;
}

int open_writer_unit(std::string_view file_name) {
  const std::string name = lsu::trim(file_name);
  const runtime_units::file_inquiry file = runtime_units::inquire_file(name);
  int unit = 61;
  // A file that is already connected is closed first, and its own unit is used again instead of
  // 61.
  if (file.opened) {
    unit = file.unit;
    runtime_units::close(unit);
  }
  runtime_units::open_options options;
  options.status = "unknown";
  options.action = "write";
  options.position = "rewind";
  std::string iomsg;
  if (runtime_units::open(unit, name, options, &iomsg) != runtime_iostat::iostat_ok) {
    set_error(" => The file " + name + " cannot be written: " + lsu::trim(iomsg));
    return -1;
  }
  return unit;
}

bool close_writer_unit(int unit, std::string_view file_name) {
  std::string iomsg;
  if (runtime_units::close(unit, "keep", &iomsg) == runtime_iostat::iostat_ok) return true;
  set_error(" => The file " + lsu::trim(file_name) + " was not written: " + lsu::trim(iomsg));
  return false;
}

void put(int unit, std::string_view text) { runtime_units::write_line(unit, text); }

}  // namespace latx_structure_files::detail

namespace latx_structure_files {

namespace lsu = latx_string_utilities;

// Labels that fit are entered in a first pass, so a shortened label cannot take the name of one
// further down: at width 4, "Oxygen1" before "Oxyg" becomes "Oxy1". Repeats among labels that fit
// stay as they are.
std::vector<std::string> Labels_Unique_At_Width(std::span<const std::string> labels, int width) {
  std::vector<std::string> kept(labels.size());
  std::set<std::string> taken;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    kept[i] = lsu::trim(labels[i]);
    if (static_cast<int>(kept[i].size()) <= width) taken.insert(lsu::u_case(kept[i]));
  }
  for (std::string& label : kept)
    if (static_cast<int>(label.size()) > width) label = detail::free_label(label, width, taken);
  return kept;
}

std::vector<std::string> Labels_Apart(std::span<const std::string> labels, int width) {
  std::vector<std::string> kept = Labels_Unique_At_Width(labels, width);
  std::set<std::string> taken;
  // All labels are entered before one is renamed, so a numbered form is also checked against those
  // further down. Of three "O" at width 4 the later two become "O_2" and "O_3"; a second "Fe12"
  // has no room for "_2" and becomes "Fe11" if that is free.
  for (const std::string& label : kept) taken.insert(lsu::u_case(label));
  std::map<std::string, int> seen;
  for (std::string& label : kept) {
    const int n = ++seen[lsu::u_case(label)];
    if (n == 1) continue;
    const std::string numbered = label + "_" + std::to_string(n);
    if (static_cast<int>(numbered.size()) <= width && !taken.contains(lsu::u_case(numbered))) {
      label = numbered;
      taken.insert(lsu::u_case(label));
    } else {
      label = detail::free_label(label, width, taken);
    }
  }
  return kept;
}

const std::vector<int>& Atom_Lines_Read() { return detail::atom_lines; }

}  // namespace latx_structure_files
