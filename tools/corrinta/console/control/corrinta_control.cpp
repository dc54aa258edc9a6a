// The key and the free-format values of control-file lines, and the reader
// of a TWIN block.
#include "corrinta_control.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace corrinta_control {

namespace lsu = latx_string_utilities;

// The padding to five gives keys of one fixed width, so a shorter keyword carries its blanks:
// "cell 8.48" yields "CELL ".
std::string line_key(std::string_view line) {
  return lsu::fit_width(lsu::u_case(lsu::adjustl(line).substr(0, std::min<std::size_t>(5, line.size()))), 5);
}

// Column 9 starts at offset 8, and a column below 1 counts as 1. The result is a view into text,
// so the caller's string must outlive it unchanged.
std::string_view from_column(std::string_view text, int column) {
  const std::size_t start = static_cast<std::size_t>(std::max(column, 1) - 1);
  return start < text.size() ? text.substr(start) : std::string_view();
}

bool read_reals(std::string_view text, std::span<float> values) {
  // Any entry the list read leaves unset stays NaN and fails the finite test below, so a skipped
  // value cannot pass as a number. The caller's values are overwritten even on failure.
  std::fill(values.begin(), values.end(), std::nanf(""));
  if (runtime_format::read_list(text, values) != runtime_iostat::iostat_ok) return false;
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool read_integer(std::string_view text, int& value) {
  // Reading into a local leaves value untouched when the read fails.
  int v = 0;
  if (runtime_format::read_list(text, v) != runtime_iostat::iostat_ok) return false;
  value = v;
  return true;
}

mat3<float> matrix_by_rows(std::span<const float, 9> values) {
  mat3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = values[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
  return m;
}

bool read_matrix(std::string_view text, mat3<float>& m) {
  // The buffer keeps m unchanged unless all nine numbers are good.
  std::array<float, 9> v{};
  if (!read_reals(text, v)) return false;
  m = matrix_by_rows(v);
  return true;
}

namespace {

// The messages of the two readers.
std::string read_error(Reader reader, std::string_view item) {
  return std::string(reader == Reader::console ? " => " : "") + "Error reading the TWIN law file, item: " +
         std::string(item);
}
std::string illegal_type(Reader reader) {
  return std::string(reader == Reader::console ? " => " : "") + "Illegal TWIN_typ: It should be 1,2 or 3!";
}

// The next domain of the law, or 0 when it already holds the 24 it can.
int next_domain(Twin_Law_Type& twin) {
  // Domains are numbered from 1, which frees 0 to mean full. The count rises before the matrix is
  // read, so after an error it includes the failed domain.
  if (twin.domain_count >= Max_Domains) return 0;
  return ++twin.domain_count;
}

}  // namespace

std::string read_twin_law(const line_source& next_line, Twin_Law_Type& twin, Reader reader) {
  const bool console = reader == Reader::console;
  // Only the counter is reset; the flags and texts keep what the caller passed in, so they
  // describe this block alone only if the record is fresh.
  twin.domain_count = 0;
  std::string line;
  while (next_line(line)) {
    std::string text = lsu::trim(lsu::adjustl(line));
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    // Item names are compared case-sensitively, and an unknown one is skipped without a message.
    // TWIN_rot is skipped this way in the editor.
    const std::string item = text.substr(0, std::min<std::size_t>(8, text.size()));
    // the editor drops a trailing comment of every item but the name
    if (!console && item != "TWIN_nam") text = text.substr(0, text.find('!'));
    const std::string_view value = from_column(text, 9);
    if (item == "TWIN_nam") {
      lsu::set_text(twin.twin_name, console ? std::string(value) : lsu::adjustl(value), 80);
    } else if (item == "TWIN_typ") {
      int type = 0;
      if (!read_integer(value, type)) return read_error(reader, item);
      twin.twin_type = type;
      // Domain 1 is set aside, so the first TWIN_rot after this fills domain 2 and 23 more fit.
      // TWIN_typ must precede the domain lines, as it would set their count back to 1.
      if (console && type == 4) twin.domain_count = 1;
      if (type < 1 || type > (console ? 4 : 3)) return illegal_type(reader);
    } else if (item == "TWIN_trf") {
      twin.trf_given = true;
      if (!read_matrix(value, twin.ub_transform)) return read_error(reader, item);
    } else if (item == "TWIN_rot" && console) {
      std::array<float, 4> v{};
      const int n = next_domain(twin);
      // Testing n first keeps index 0 from reaching the arrays.
      if (n == 0 || !read_reals(value, v)) return read_error(reader, item);
      twin.rotation_axis(n) = {v[0], v[1], v[2]};
      twin.rotation_angle(n) = v[3];
      twin.domain_rotation(n) = latx_crystal_metrics::rot_matrix(twin.rotation_axis(n), v[3]);
    } else if (item == "TWIN_mat") {
      const int n = next_domain(twin);
      if (n == 0 || !read_matrix(value, twin.domain_direct(n))) return read_error(reader, item);
    } else if (item == "TWIN_ubm") {
      twin.ub_given = true;
      if (!read_matrix(value, twin.ub_matrix)) return read_error(reader, item);
    } else if (item == "TWIN_mac") {
      lsu::set_text(twin.diffractometer, console ? std::string(value) : lsu::adjustl(value), console ? 6 : 20);
    } else if (item == "TWIN_spg") {
      twin.spg_given = true;
      lsu::set_text(twin.domain_space_group, lsu::adjustl(value), console ? 20 : 40);
    } else if (item == "TWIN_end") {
      break;
    }
  }
  // No item is compulsory: even an empty block gets here, so the count and the given-flags tell
  // what was present.
  twin.twin_read = true;
  return std::string();
}

}  // namespace corrinta_control
