// Detector calibration files of the multi-detector powder instruments: the
// dispatch by instrument, the J4P layout by line position, the free-form J53
// layout and the keyword blocks of J5Q and J8.
#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using runtime_iostat::iostat_ok;

namespace {

constexpr std::size_t calibration_line_width = 512;
constexpr int most_numbers = 6;  // numbers a keyword-block line may hold

// The numbers of a line as getnum reads them: reals, integer parts and count.
struct numbers {
  std::vector<float> reals;
  std::vector<int> ints;
  int count = 0;
};

// The numbers of a line; a line holding more than capacity gives count capacity + 1.
numbers numbers_of(std::string_view line, int capacity) {
  numbers n;
  n.reals.assign(static_cast<std::size_t>(capacity + 1), 0.0f);
  n.ints.assign(static_cast<std::size_t>(capacity + 1), 0);
  lsu::getnum(line, n.reals, n.ints, n.count);
  return n;
}

void reset(Calibration_Type& cal) { cal = Calibration_Type{}; }

// The common start of the line-list readers: record and flags reset, the lines
// loaded, the instrument's sizes and initial tables set. False with the
// message when the file is missing or empty.
bool start_reader(std::string_view filename, Calibration_Type& cal, const char* instrument, int ndet, int npoints,
                  bool initially_used, std::vector<std::string>& lines) {
  reset(cal);
  init_err_instrm();
  cal_loaded = false;
  const std::string name = lsu::trim(filename);
  int n = 0;
  lsu::number_lines(name, n);
  if (n < 1) {
    detail::fail(std::string(" Problems reading Calibration File for ") + instrument + " Instrument");
    return false;
  }
  lines.assign(static_cast<std::size_t>(n), std::string(calibration_line_width, ' '));
  lsu::reading_lines(name, n, lines);
  lsu::assign_text(cal.name, instrument);
  cal.ndet = ndet;
  cal.npoints = npoints;
  cal.positions.allocate(latx::bounds{1, ndet});
  cal.effic.allocate(latx::bounds{1, npoints}, latx::bounds{1, ndet});
  cal.effic.fill(1.0f);
  cal.active.allocate(latx::bounds{1, npoints}, latx::bounds{1, ndet});
  cal.active.fill(initially_used);
  return true;
}

// The common end: negative efficiencies not used, the calibration loaded.
void finish_reader(Calibration_Type& cal) {
  for (int d = 1; d <= cal.ndet; ++d)
    for (int p = 1; p <= cal.npoints; ++p)
      if (cal.effic(p, d) < 0.0f) cal.active(p, d) = false;
  cal_loaded = true;
}

// An error of a keyword block: the arrays released, the message raised; false.
bool block_error(Calibration_Type& cal, const char* message) {
  cal.positions.deallocate();
  cal.effic.deallocate();
  cal.active.deallocate();
  detail::fail(message);
  return false;
}

// The line (from 1) of the first line that contains the keyword; 0 when none.
int keyword_line(const std::vector<std::string>& lines, std::string_view keyword) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find(keyword) != std::string::npos) return static_cast<int>(k) + 1;
  return 0;
}

bool read_j5q_positions(const std::vector<std::string>& lines, Calibration_Type& cal) {
  constexpr const char* message = " Problems reading Angles positions for Detectors in J5Q Instrument";
  const int start = keyword_line(lines, "angles");
  if (start == 0) return block_error(cal, message);
  int stored = 0;
  for (std::size_t k = static_cast<std::size_t>(start); k < lines.size() && stored < cal.ndet; ++k) {
    const numbers n = numbers_of(lines[k], most_numbers);
    if (n.count < 1 || n.count > most_numbers || stored + n.count > cal.ndet) return block_error(cal, message);
    for (int i = 0; i < n.count; ++i) cal.positions(++stored) = n.reals[static_cast<std::size_t>(i)];
  }
  return true;
}

bool read_j5q_zones(const std::vector<std::string>& lines, Calibration_Type& cal) {
  constexpr const char* message = " Problems reading active zones for Detectors in J5Q Instrument";
  const int start = keyword_line(lines, "zones");
  if (start == 0) return block_error(cal, " Problems reading Zones values for Detectors in J5Q Instrument");
  for (int k = 1; k <= 64 && static_cast<std::size_t>(start + k - 1) < lines.size(); ++k) {
    const numbers n = numbers_of(lines[static_cast<std::size_t>(start + k - 1)], most_numbers);
    if (n.count != 4) return block_error(cal, message);
    const int i1 = n.ints[0], i2 = n.ints[1], i3 = n.ints[2], i4 = n.ints[3];
    if (i1 < 1 || i2 > 128 || i3 < 129 || i4 > 256) return block_error(cal, message);
    for (int p = i1; p <= i2; ++p) cal.active(p, 2 * k - 1) = true;
    for (int q = i3; q <= i4; ++q) cal.active(257 - q, 2 * k) = true;
  }
  return true;
}

bool read_j5q_efficiencies(const std::vector<std::string>& lines, Calibration_Type& cal) {
  constexpr const char* message = " Problems reading Efficiencies values for Detectors in J5Q Instrument";
  const int start = keyword_line(lines, "efficiencies");
  if (start == 0) return block_error(cal, message);
  std::vector<float> buffer;
  int closed = 0;
  for (std::size_t k = static_cast<std::size_t>(start); k < lines.size() && closed < cal.ndet; ++k) {
    const numbers n = numbers_of(lines[k], most_numbers);
    if ((n.count != 6 && n.count != 2) || buffer.size() + static_cast<std::size_t>(n.count) > 128)
      return block_error(cal, message);
    buffer.insert(buffer.end(), n.reals.begin(), n.reals.begin() + n.count);
    if (n.count != 2) continue;
    const int d = ++closed;
    buffer.resize(128, 1.0f);
    for (int p = 1; p <= 128; ++p)
      cal.effic(p, d) = buffer[static_cast<std::size_t>(d % 2 == 1 ? p - 1 : 128 - p)];
    buffer.clear();
  }
  return true;
}

// The J8 block lines after the keyword line: left-adjusted, cut to 80,
// empty lines and "#" lines skipped.
std::vector<std::string> j8_block(const std::vector<std::string>& lines, int start) {
  std::vector<std::string> block;
  for (std::size_t k = static_cast<std::size_t>(start); k < lines.size(); ++k) {
    const std::string l = lsu::trim(lsu::adjustl(lines[k]).substr(0, 80));
    if (!l.empty() && l[0] != '#') block.push_back(l);
  }
  return block;
}

bool read_j8_blocks(const std::vector<std::string>& lines, Calibration_Type& cal) {
  constexpr const char* angles_message = " Problems reading Angles positions for Detectors in J8 Instrument";
  constexpr const char* effic_message = " Problems reading Efficiencies values for Detectors in J8 Instrument";
  const int angles = keyword_line(lines, "angles");
  if (angles == 0) return block_error(cal, angles_message);
  int stored = 0;
  for (const std::string& l : j8_block(lines, angles)) {
    if (stored == cal.ndet) break;
    const numbers n = numbers_of(l, most_numbers);
    if (n.count != 2) return block_error(cal, angles_message);
    cal.positions(++stored) = n.reals[1];
  }
  const int effic = keyword_line(lines, "effic");
  if (effic == 0) return block_error(cal, effic_message);
  for (const std::string& l : j8_block(lines, effic)) {
    const numbers n = numbers_of(l, most_numbers);
    const int d = n.ints[0], p = n.ints[1];
    if (n.count != 3 || d < 1 || d > 9 || p < 1 || p > 64) return block_error(cal, effic_message);
    cal.effic(p, d) = n.reals[2];
  }
  return true;
}

}  // namespace

void Read_Calibration_File(std::string_view filename, std::string_view instrm, Calibration_Type& cal) {
  reset(cal);
  init_err_instrm();
  const std::string code = lsu::trim(lsu::u_case(lsu::trim(instrm)));
  if (code == "J4P") Read_Calibration_File_J4P(filename, cal);
  else if (code == "J5Q") Read_Calibration_File_J5Q(filename, cal);
  else if (code == "J8") Read_Calibration_File_J8(filename, cal);
  else if (code == "J53") Read_Calibration_File_J53(filename, cal);
  else detail::fail(" Problems reading Calibration File for " + lsu::trim(instrm) + " Instrument");
}

void Read_Calibration_File_J4P(std::string_view filename, Calibration_Type& cal) {
  std::vector<std::string> lines;
  if (!start_reader(filename, cal, "J4P", 25, 1, true, lines)) return;
  const auto line = [&](std::size_t k) { return k <= lines.size() ? lines[k - 1] : std::string(); };
  const numbers positions = numbers_of(line(2), 25);
  if (positions.count != 25) {
    detail::fail(" Problems reading Positions of Detectors for J4P Instrument");
    return;
  }
  for (int d = 1; d <= 25; ++d) cal.positions(d) = positions.reals[static_cast<std::size_t>(d - 1)];
  const numbers effic = numbers_of(line(3), 25);
  if (effic.count != 25) {
    detail::fail(" Problems reading Efficiency values for Detectors of J4P Instrument");
    return;
  }
  for (int d = 1; d <= 25; ++d) cal.effic(1, d) = effic.reals[static_cast<std::size_t>(d - 1)];
  finish_reader(cal);
}

void Read_Calibration_File_J5Q(std::string_view filename, Calibration_Type& cal) {
  std::vector<std::string> lines;
  if (!start_reader(filename, cal, "J5Q", 128, 128, false, lines)) return;
  if (!read_j5q_positions(lines, cal) || !read_j5q_zones(lines, cal) || !read_j5q_efficiencies(lines, cal)) return;
  finish_reader(cal);
}

void Read_Calibration_File_J8(std::string_view filename, Calibration_Type& cal) {
  std::vector<std::string> lines;
  if (!start_reader(filename, cal, "J8", 9, 64, true, lines) || !read_j8_blocks(lines, cal)) return;
  finish_reader(cal);
}

void Read_Calibration_File_J53(std::string_view filename, Calibration_Type& cal) {
  reset(cal);
  init_err_instrm();
  cal_loaded = false;
  const std::string name = lsu::trim(filename);
  int lun = -1;
  lsu::get_logunit(lun);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  if (lun < 0 || runtime_units::open(lun, name, options) != iostat_ok) {
    detail::fail(" Problems reading Calibration File: " + name + ", for J53 Instrument");
    return;
  }
  const auto fail = [&](const char* message) {
    runtime_units::close(lun);
    detail::fail(message + name);
  };
  std::string first;
  int ndet = 0;
  if (runtime_units::read_line(lun, first) != iostat_ok)
    return fail(" Problem reading the number of points of the J53 detector in calibration file: ");
  first = detail::columns(first, 1, 160);
  const int i = detail::position(first, "(");
  const int j = detail::position(first, ")");
  const std::string inside = i + 1 < j ? detail::columns(first, i + 1, j - 1) : std::string();
  // A count that the free-form positions could not fill is no count of cells.
  // Each position and efficiency takes at least one character of the file.
  std::error_code error;
  const auto bytes = std::filesystem::file_size(runtime_system::native_path(name), error);
  if (inside.empty() || runtime_format::read_list(inside, ndet) != iostat_ok || ndet < 0 || error ||
      2 * static_cast<long long>(ndet) > static_cast<long long>(bytes))
    return fail(" Problem reading the number of points of the J53 detector in calibration file: ");
  lsu::assign_text(cal.name, "J53");
  cal.ndet = ndet;
  cal.npoints = 1;
  cell_order.allocate(latx::bounds{1, ndet});
  cal.positions.allocate(latx::bounds{1, ndet});
  cal.effic.allocate(latx::bounds{1, 1}, latx::bounds{1, ndet});
  cal.effic.fill(1.0f);
  cal.active.allocate(latx::bounds{1, 1}, latx::bounds{1, ndet});
  cal.active.fill(true);
  if (ndet > 0) {
    if (runtime_io::read_list(lun, std::span<float>(cal.positions.data(), cal.positions.size())) != iostat_ok)
      return fail(" Problem reading cell positions of J53 detector in calibration file: ");
    if (runtime_io::read_list(lun, std::span<float>(cal.effic.data(), cal.effic.size())) != iostat_ok)
      return fail(" Problem reading efficiencies of J53 detector in calibration file: ");
  }
  runtime_units::close(lun);
  latx_math_general::sort_r(std::span<const float>(cal.positions.data(), cal.positions.size()), ndet,
                            std::span<int>(cell_order.data(), cell_order.size()));
  for (int d = 1; d <= ndet; ++d) {
    if (cal.effic(1, d) <= 0.0f) cal.active(1, d) = false;
    else cal.effic(1, d) = 1.0f / cal.effic(1, d);
  }
  cal_loaded = true;
}

}  // namespace latx_instrument_data
